// Expected values below are worked out by hand from the axis rules: a positive turn about Y takes
// +Z to +X and +X to -Z; about X takes +Z to -Y and +Y to +Z; about Z takes +Y to -X and +X to +Y.

#include "engine/math/math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "engine/core/log.h"

namespace si {
namespace {

constexpr float kTol = 1e-4f;

testing::AssertionResult near3(Vec3 got, Vec3 want, float tol = kTol) {
    if (glm::length(got - want) <= tol) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << to_string(got) << " (" << got.x << ", " << got.y << ", "
                                       << got.z << "), want " << to_string(want);
}

// Same rotation: q and -q both count.
testing::AssertionResult same_rotation(Quat a, Quat b, float tol_degrees = 1e-2f) {
    float angle = angle_between(a, b);
    if (angle <= tol_degrees) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

const Vec3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// ---------------------------------------------------------------------------------------------
// Euler angles

struct AxesCase {
    Vec3 euler;
    Vec3 forward, right, up;
    const char* how;
};

TEST(MathEuler, AxesFollowZThenXThenY) {
    const AxesCase cases[] = {
        {{0, 90, 0}, kX, -kZ, kY, "yaw 90: +Z -> +X, +X -> -Z"},
        {{90, 0, 0}, -kY, kX, kZ, "pitch 90: +Z -> -Y (looks down), +Y -> +Z"},
        {{0, 0, 90}, kZ, kY, -kX, "roll 90: +X -> +Y, +Y -> -X"},
        // X first turns +Z to -Y, then Y leaves -Y; +X is left by X, then Y turns it to -Z;
        // +Y goes to +Z under X, then to +X under Y.
        {{90, 90, 0}, -kY, -kZ, kX, "X then Y"},
        // Z first: +X -> +Y (Y leaves it), +Y -> -X -> +Z; +Z is left by Z, then goes to +X.
        // Were Y applied before Z, right would come out as -Z instead.
        {{0, 90, 90}, kX, kY, kZ, "Z then Y"},
        // Z: +X -> +Y, then X: +Y -> +Z. Z: +Y -> -X, X leaves it. +Z -> -Y under X.
        {{90, 0, 90}, -kY, kZ, -kX, "Z then X"},
    };
    for (const AxesCase& c : cases) {
        SCOPED_TRACE(c.how);
        Quat q = euler(c.euler);
        EXPECT_TRUE(near3(rotate(q, kZ), c.forward));
        EXPECT_TRUE(near3(rotate(q, kX), c.right));
        EXPECT_TRUE(near3(rotate(q, kY), c.up));
    }
}

struct ReadBackCase {
    Vec3 in, out;
    const char* how;
};

TEST(MathEuler, ReadsBackInZeroTo360) {
    const ReadBackCase cases[] = {
        {{30, 45, 60}, {30, 45, 60}, "plain angles come back unchanged"},
        {{-30, -45, -60}, {330, 315, 300}, "negatives + 360"},
        {{0, 450, 0}, {0, 90, 0}, "450 - 360"},
        {{-90, 0, 0}, {270, 0, 0}, "looking straight up: -90 + 360"},
        // Pitch 100 has forward (0, -sin 100, cos 100) = (0, -0.985, -0.174). Pitch 80 turned
        // round by yaw 180 and roll 180 gives the same: Rx(80) takes +Z to (0, -0.985, 0.174),
        // Ry(180) negates x and z. Pitch is read in [-90, 90], so this is the reading.
        {{100, 0, 0}, {80, 180, 180}, "pitch past vertical"},
        // Gimbal lock at pitch +90: Ry Rx(90) Rz has first row (cos(y-z), sin(y-z), 0), so only
        // y - z is known and z reads 0. At pitch -90 the pair is y + z.
        {{90, 30, 0}, {90, 30, 0}, "locked, no roll"},
        {{90, 30, 20}, {90, 10, 0}, "locked at +90: y - z"},
        {{270, 30, 20}, {270, 50, 0}, "locked at -90: y + z"},
    };
    for (const ReadBackCase& c : cases) {
        SCOPED_TRACE(c.how);
        Vec3 e = euler_angles(euler(c.in));
        EXPECT_TRUE(near3(e, c.out, 2e-3f));
        EXPECT_TRUE(same_rotation(euler(e), euler(c.in)));
    }
}

TEST(MathEuler, EveryReadingIsInRangeAndRebuildsTheRotation) {
    // A grid that crosses every wrap point, both poles and the tiny negatives that round to 360.
    const float angles[] = {-360, -270,   -180, -135, -90, -89.99f, -45, -1e-5f,  0,   1e-5f,
                            10,   89.99f, 90,   135,  180, 225,     270, 359.99f, 360, 725};
    for (float x : angles) {
        for (float y : angles) {
            for (float z : {-90.0f, -1e-5f, 0.0f, 33.0f, 180.0f, 359.999f}) {
                Vec3 in(x, y, z);
                Vec3 e = euler_angles(euler(in));
                for (int i = 0; i < 3; ++i) {
                    ASSERT_GE(e[i], 0.0f) << to_string(in);
                    ASSERT_LT(e[i], 360.0f) << to_string(in);
                }
                ASSERT_TRUE(same_rotation(euler(e), euler(in), 5e-3f))
                    << to_string(in) << " read " << to_string(e);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Building rotations

TEST(MathQuat, LookRotationMapsForwardAndKeepsUp) {
    struct Case {
        Vec3 forward, up;
        Vec3 want_forward, want_up;
        const char* how;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {kX, kY, kX, kY, "yaw 90"},
        {{0, 0, 3}, kX, kZ, kX, "rolled so up is +X"},
        // Up closest to +Y and perpendicular to (1,1,0)/sqrt2: Y minus its projection,
        // (0,1,0) - 0.707 * (0.707, 0.707, 0) = (-0.5, 0.5, 0), normalised.
        {{1, 1, 0}, kY, {h, h, 0}, {-h, h, 0}, "up tilted back"},
        {{0, 0, -1}, {0, 5, 0}, -kZ, kY, "turned round, up of any length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Quat q = look_rotation(c.forward, c.up);
        EXPECT_TRUE(near3(rotate(q, kZ), c.want_forward));
        EXPECT_TRUE(near3(rotate(q, kY), c.want_up));
    }
    // Forward (1,1,0) looks 45 degrees up while facing +X: yaw 90, pitch -45 read as 315.
    EXPECT_TRUE(near3(euler_angles(look_rotation({1, 1, 0})), {315, 90, 0}, 1e-3f));
}

TEST(MathQuat, LookRotationDegenerateInputs) {
    EXPECT_TRUE(same_rotation(look_rotation(Vec3(0)), quat_identity(), 0));
    // Forward along up, or no usable up: still a rotation that looks the right way, never NaN.
    for (Vec3 f : {Vec3(0, 1, 0), Vec3(0, -5, 0)}) {
        for (Vec3 up : {kY, Vec3(0)}) {
            Quat q = look_rotation(f, up);
            EXPECT_TRUE(near3(rotate(q, kZ), normalized(f))) << to_string(f) << to_string(up);
            EXPECT_NEAR(glm::length(q), 1.0f, kTol);
        }
    }
}

TEST(MathQuat, FromToRotation) {
    struct Case {
        Vec3 from, to;
        float angle;
    };
    // Opposite directions (the 180 rows, one of them vertical) may turn about any perpendicular.
    const Case cases[] = {
        {kX, {0, 2, 0}, 90}, {kZ, {1, 0, 1}, 45}, {kX, {-3, 0, 0}, 180}, {kY, -kY, 180}, {kZ, kZ, 0},
    };
    for (const Case& c : cases) {
        Quat q = from_to_rotation(c.from, c.to);
        EXPECT_TRUE(near3(rotate(q, normalized(c.from)), normalized(c.to)))
            << to_string(c.from) << " -> " << to_string(c.to);
        EXPECT_NEAR(angle_between(quat_identity(), q), c.angle, 1e-2f);
    }
    EXPECT_TRUE(same_rotation(from_to_rotation(Vec3(0), kX), quat_identity(), 0));
}

TEST(MathQuat, AngleAxisAndAngleBetween) {
    // A non-unit axis means the same axis.
    EXPECT_TRUE(same_rotation(angle_axis(90, {0, 7, 0}), euler({0, 90, 0})));
    EXPECT_TRUE(same_rotation(angle_axis(45, Vec3(0)), quat_identity(), 0));
    EXPECT_NEAR(angle_between(euler({0, 30, 0}), euler({0, 100, 0})), 70, 1e-3f);
    // 350 and 10 are 20 apart the short way.
    EXPECT_NEAR(angle_between(euler({0, 350, 0}), euler({0, 10, 0})), 20, 1e-3f);
    Quat q = euler({10, 20, 30});
    EXPECT_NEAR(angle_between(q, -q), 0, 1e-3f);
}

TEST(MathQuat, RotateTowardsStepsAndStops) {
    Quat target = euler({0, 90, 0});
    Quat step = rotate_towards(quat_identity(), target, 30);
    EXPECT_TRUE(same_rotation(step, euler({0, 30, 0})));
    EXPECT_NEAR(angle_between(step, target), 60, 1e-3f);
    // A step larger than the gap lands exactly on the target, no overshoot.
    EXPECT_TRUE(same_rotation(rotate_towards(quat_identity(), target, 200), target, 1e-3f));
    EXPECT_TRUE(same_rotation(rotate_towards(target, target, 5), target, 0));
}

TEST(MathQuat, SlerpAndLerpBetweenRotations90Apart) {
    Quat a = quat_identity();
    Quat b = euler({0, 90, 0});
    // Halfway both give yaw 45: equal weights point the blend along the bisector either way.
    EXPECT_TRUE(same_rotation(quat_slerp(a, b, 0.5f), euler({0, 45, 0})));
    EXPECT_TRUE(same_rotation(quat_lerp(a, b, 0.5f), euler({0, 45, 0})));
    // At a quarter slerp keeps constant speed (22.5 degrees); lerp lags: b's half-angle is 45,
    // so the blend is 0.75*(1,0,0,0) + 0.25*(cos45, 0, sin45, 0), whose angle is
    // 2*atan2(0.25 sin45, 0.75 + 0.25 cos45) = 21.598 degrees.
    EXPECT_NEAR(angle_between(a, quat_slerp(a, b, 0.25f)), 22.5f, 1e-3f);
    EXPECT_NEAR(angle_between(a, quat_lerp(a, b, 0.25f)), 21.598f, 1e-3f);
    EXPECT_NEAR(glm::length(quat_lerp(a, b, 0.25f)), 1.0f, 1e-5f);
    // The sign of b must not send either the long way round.
    EXPECT_NEAR(angle_between(a, quat_slerp(a, -b, 0.25f)), 22.5f, 1e-3f);
    EXPECT_NEAR(angle_between(a, quat_lerp(a, -b, 0.25f)), 21.598f, 1e-3f);
    // t is clamped, except in the unclamped slerp, which keeps turning to yaw 180.
    EXPECT_TRUE(same_rotation(quat_slerp(a, b, 2), b));
    EXPECT_TRUE(same_rotation(quat_lerp(a, b, -1), a));
    EXPECT_TRUE(same_rotation(quat_slerp_unclamped(a, b, 2), euler({0, 180, 0})));
    EXPECT_TRUE(same_rotation(quat_slerp_unclamped(a, b, -0.5f), euler({0, -45, 0})));
}

// ---------------------------------------------------------------------------------------------
// Moving and turning objects

TEST(MathTransform, RotateAroundAPoint) {
    struct Case {
        Vec3 position, point, axis;
        float degrees;
        Vec3 want_position, want_forward;
        const char* how;
    };
    const Case cases[] = {
        // Offset (1,0,0) from the point; yaw 90 turns it to (0,0,-1); forward +Z turns to +X.
        {{2, 0, 0}, {1, 0, 0}, kY, 90, {1, 0, -1}, kX, "yaw about a point"},
        {{2, 0, 0}, {1, 0, 0}, {0, 3, 0}, 90, {1, 0, -1}, kX, "axis length does not matter"},
        // Offset (0,0,5); pitch 90 turns +Z to -Y.
        {{0, 0, 5}, {0, 0, 0}, kX, 90, {0, -5, 0}, -kY, "pitch about the origin"},
        {{4, 4, 4}, {4, 4, 4}, kY, 90, {4, 4, 4}, kX, "object at the point only turns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Vec3 position = c.position;
        Quat rotation = quat_identity();
        rotate_around(position, rotation, c.point, c.axis, c.degrees);
        EXPECT_TRUE(near3(position, c.want_position));
        EXPECT_TRUE(near3(rotate(rotation, kZ), c.want_forward));
    }
    // The axis is a world axis: an object already yawed 90 and pitched about world X
    // turns its forward (+X) about X, which leaves it.
    Vec3 p(0, 0, 0);
    Quat r = euler({0, 90, 0});
    rotate_around(p, r, {0, 0, 0}, kX, 90);
    EXPECT_TRUE(near3(rotate(r, kZ), kX));
}

TEST(MathTransform, LocalAndWorldRotationDiffer) {
    Quat yawed = euler({0, 90, 0});  // forward +X, right -Z
    // Own space: pitch about the object's right axis, so it looks down: forward -Y, up +X.
    Quat local = rotate_local(yawed, {90, 0, 0});
    EXPECT_TRUE(near3(rotate(local, kZ), -kY));
    EXPECT_TRUE(near3(rotate(local, kY), kX));
    // World space: pitch about world X, which is the object's forward: it rolls, up goes to +Z.
    Quat world = rotate_world(yawed, {90, 0, 0});
    EXPECT_TRUE(near3(rotate(world, kZ), kX));
    EXPECT_TRUE(near3(rotate(world, kY), kZ));
}

TEST(MathTransform, TrsScalesThenRotatesThenMoves) {
    Mat4 m = trs({1, 2, 3}, euler({0, 90, 0}), {2, 2, 2});
    // (1,0,0) scaled to (2,0,0), yaw 90 to (0,0,-2), moved to (1,2,1).
    EXPECT_TRUE(near3(transform_point(m, kX), {1, 2, 1}));
    // Non-uniform scale: (0,1,1) scaled by (1,3,5) to (0,3,5), yaw 90 to (5,3,0), plus (1,2,3).
    Mat4 n = trs({1, 2, 3}, euler({0, 90, 0}), {1, 3, 5});
    EXPECT_TRUE(near3(transform_point(n, {0, 1, 1}), {6, 5, 3}));
    EXPECT_TRUE(near3(transform_direction(euler({0, 90, 0}), kZ), kX));
}

// ---------------------------------------------------------------------------------------------
// Vectors

TEST(MathVector, SlerpTurnsAlongTheArcAndLerpsLength) {
    // (1,0,0) to (0,0,2) halfway: length (1 + 2) / 2 = 1.5, direction 45 degrees between them,
    // so 1.5 * (cos 45, 0, sin 45) = (1.06066, 0, 1.06066).
    Vec3 mid = vec_slerp(kX, {0, 0, 2}, 0.5f);
    EXPECT_TRUE(near3(mid, {1.06066f, 0, 1.06066f}));
    EXPECT_NEAR(magnitude(mid), 1.5f, kTol);
    EXPECT_NEAR(vec_angle(mid, kX), 45, 1e-3f);
    // A quarter: length 1.25, 22.5 degrees from the start.
    Vec3 q = vec_slerp(kX, {0, 0, 2}, 0.25f);
    EXPECT_NEAR(magnitude(q), 1.25f, kTol);
    EXPECT_NEAR(vec_angle(q, kX), 22.5f, 1e-3f);
    // t clamped; unclamped keeps going (t = 2: 180 degrees round, length 1 + 2 * (2 - 1) = 3).
    EXPECT_TRUE(near3(vec_slerp(kX, {0, 0, 2}, 3), {0, 0, 2}));
    EXPECT_TRUE(near3(vec_slerp_unclamped(kX, {0, 0, 2}, 2), {-3, 0, 0}));
}

TEST(MathVector, SlerpDegenerateInputs) {
    // Opposite: halfway is perpendicular to both, with the lerped length, not NaN or zero.
    for (Vec3 a : {kX, kY, Vec3(0, 0, -2)}) {
        Vec3 mid = vec_slerp(a, -a, 0.5f);
        EXPECT_NEAR(magnitude(mid), magnitude(a), kTol) << to_string(a);
        EXPECT_NEAR(dot(mid, a), 0, kTol) << to_string(a);
    }
    // A zero end has no direction: straight lerp.
    EXPECT_TRUE(near3(vec_slerp(Vec3(0), {2, 0, 0}, 0.25f), {0.5f, 0, 0}));
    EXPECT_TRUE(near3(vec_slerp({0, 4, 0}, Vec3(0), 0.25f), {0, 3, 0}));
    // Same direction: only the length changes.
    EXPECT_TRUE(near3(vec_slerp(kY, {0, 3, 0}, 0.5f), {0, 2, 0}));
}

TEST(MathVector, MoveTowardsNeverOvershoots) {
    struct Case {
        Vec3 from, to;
        float step;
        Vec3 want;
    };
    const Case cases[] = {
        {{0, 0, 0}, {3, 4, 0}, 2, {1.2f, 1.6f, 0}},  // 2/5 of the way along (3,4,0)
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},        // exactly the distance
        {{0, 0, 0}, {3, 4, 0}, 50, {3, 4, 0}},       // would overshoot: stops on target
        {{1, 1, 1}, {1, 1, 1}, 1, {1, 1, 1}},        // already there
    };
    for (const Case& c : cases) EXPECT_TRUE(near3(move_towards(c.from, c.to, c.step), c.want));

    struct FloatCase {
        float from, to, step, want;
    };
    const FloatCase fcases[] = {{0, 10, 3, 3}, {0, -10, 3, -3}, {9, 10, 3, 10}, {10, 9, 3, 9}};
    for (const FloatCase& c : fcases) EXPECT_FLOAT_EQ(move_towards(c.from, c.to, c.step), c.want);
}

TEST(MathVector, AnglesLengthsAndPlanes) {
    EXPECT_NEAR(vec_angle(kX, kY), 90, 1e-3f);
    EXPECT_NEAR(vec_angle(kX, {-2, 0, 0}), 180, 1e-3f);
    EXPECT_NEAR(vec_angle(kX, {1, 1, 0}), 45, 1e-3f);
    EXPECT_NEAR(vec_angle(kX, {1, 1e-4f, 0}), 0.0057296f, 1e-5f);  // atan(1e-4) in degrees
    EXPECT_EQ(vec_angle(Vec3(0), kX), 0);

    EXPECT_TRUE(near3(normalized({0, 3, 4}), {0, 0.6f, 0.8f}));
    EXPECT_EQ(normalized(Vec3(0)), Vec3(0));
    EXPECT_EQ(normalized(Vec3(1e-30f)), Vec3(0));
    EXPECT_NEAR(distance({1, 1, 1}, {4, 5, 1}), 5, kTol);

    // Normal need not be unit: the y part is removed.
    EXPECT_TRUE(near3(project_on_plane({1, 2, 3}, {0, 2, 0}), {1, 0, 3}));
    EXPECT_TRUE(near3(project_on_plane({1, 2, 3}, Vec3(0)), {1, 2, 3}));
    EXPECT_TRUE(near3(scale({1, 2, 3}, {4, 5, -1}), {4, 10, -3}));
}

// ---------------------------------------------------------------------------------------------
// Scalars

TEST(MathScalar, RepeatAndPingPong) {
    struct Case {
        float t, length, want;
    };
    // repeat = t - floor(t / length) * length; e.g. -7 - floor(-2.33) * 3 = -7 + 9 = 2.
    const Case repeats[] = {
        {5.5f, 2, 1.5f}, {-0.5f, 2, 1.5f}, {-2, 2, 0},      {4, 2, 0},
        {-7, 3, 2},      {370, 360, 10},   {-10, 360, 350}, {0.25f, 1, 0.25f},
    };
    for (const Case& c : repeats) EXPECT_NEAR(repeat(c.t, c.length), c.want, kTol) << c.t << " " << c.length;
    // A tiny negative must not come back as length itself.
    EXPECT_LT(repeat(-1e-9f, 360), 360.0f);

    // ping_pong = length - |repeat(t, 2 length) - length|. The negatives and the longer length:
    // -0.25: repeat(-0.25, 2) = 1.75, 1 - 0.75 = 0.25; 3.5: repeat(3.5, 4) = 3.5, 2 - 1.5 = 0.5;
    // -3: repeat(-3, 4) = 1, 2 - 1 = 1.
    const Case pongs[] = {
        {0, 1, 0}, {0.5f, 1, 0.5f},    {1, 1, 1},       {1.5f, 1, 0.5f},
        {2, 1, 0}, {-0.25f, 1, 0.25f}, {3.5f, 2, 0.5f}, {-3, 2, 1},
    };
    for (const Case& c : pongs) EXPECT_NEAR(ping_pong(c.t, c.length), c.want, kTol) << c.t << " " << c.length;
}

TEST(MathScalar, NonPositiveLengthWarnsAndReturnsZero) {
    LogCapture log;
    EXPECT_EQ(repeat(3, 0), 0);
    EXPECT_EQ(ping_pong(3, -1), 0);
    EXPECT_EQ(repeat(3, NAN), 0);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.contains("repeat/ping_pong needs a length > 0, got 0"));
}

TEST(MathScalar, AnglesWrapTheShortWay) {
    struct Case {
        float a, b, want;
    };
    const Case deltas[] = {
        {10, 350, -20}, {350, 10, 20},  {0, 180, 180}, {0, -180, 180},
        {0, 540, 180},  {-720, 30, 30}, {90, 90, 0},   {0, 190, -170},
    };
    for (const Case& c : deltas) EXPECT_NEAR(delta_angle(c.a, c.b), c.want, kTol) << c.a << " -> " << c.b;

    // 350 to 10 the short way passes 360, not 180.
    EXPECT_NEAR(lerp_angle(350, 10, 0.5f), 360, kTol);
    EXPECT_NEAR(lerp_angle(350, 10, 2), 370, kTol);  // t clamped: lands on 10 + 360
    EXPECT_NEAR(move_towards_angle(350, 10, 5), 355, kTol);
    EXPECT_NEAR(move_towards_angle(350, 10, 30), 10, kTol);
    EXPECT_NEAR(move_towards_angle(10, 350, 5), 5, kTol);
}

TEST(MathScalar, ClampLerpAndFriends) {
    struct Case {
        float v, lo, hi, want;
    };
    const Case clamps[] = {{5, 0, 1, 1}, {-1, 0, 1, 0}, {0.5f, 0, 1, 0.5f}, {-3, -5, -2, -3}};
    for (const Case& c : clamps) EXPECT_EQ(clamp(c.v, c.lo, c.hi), c.want);
    EXPECT_EQ(clamp01(1.5f), 1);
    EXPECT_EQ(clamp01(-0.5f), 0);

    EXPECT_FLOAT_EQ(lerp(0, 10, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(lerp(0, 10, 1.5f), 10);
    EXPECT_FLOAT_EQ(lerp(0, 10, -1), 0);
    EXPECT_FLOAT_EQ(lerp_unclamped(0, 10, 1.5f), 15);
    EXPECT_FLOAT_EQ(inverse_lerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(inverse_lerp(20, 10, 12), 0.8f);
    EXPECT_FLOAT_EQ(inverse_lerp(10, 20, 30), 1);
    EXPECT_FLOAT_EQ(inverse_lerp(5, 5, 5), 0);
    EXPECT_TRUE(near3(vec_lerp(Vec3(0), {2, 4, 6}, 2), {2, 4, 6}));
    EXPECT_TRUE(near3(vec_lerp_unclamped(Vec3(0), {2, 4, 6}, 2), {4, 8, 12}));

    // 3t^2 - 2t^3 at t = 0.25: 0.1875 - 0.03125 = 0.15625 of the way.
    EXPECT_FLOAT_EQ(smooth_step(0, 10, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(smooth_step(0, 10, 0.5f), 5);
    EXPECT_FLOAT_EQ(smooth_step(2, 4, 7), 4);

    EXPECT_EQ(sign(0.0f), 1);
    EXPECT_EQ(sign(-0.0f), 1);
    EXPECT_EQ(sign(-3), -1);
    EXPECT_NEAR(90 * deg2rad, 1.5707963f, 1e-6f);
    EXPECT_NEAR(pi * rad2deg, 180, 1e-4f);
}

TEST(MathScalar, Approximately) {
    struct Case {
        float a, b;
        bool want;
    };
    const Case cases[] = {
        {1, 1 + 1e-7f, true},      {0, 5e-6f, true},  // under the absolute floor 8e-6
        {0, 1e-5f, false},                            // over it
        {1e6f, 1e6f + 0.5f, true},                    // relative: 1e-6 * 1e6 = 1
        {1e6f, 1e6f + 2, false},   {-1, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(approximately(c.a, c.b), c.want) << c.a << " " << c.b;
}

// ---------------------------------------------------------------------------------------------
// Colour and text

TEST(MathColor, LerpEqualityAndVec4) {
    Color grey = Color::lerp(Color::black, Color::white, 0.5f);
    EXPECT_EQ(grey, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Color::lerp(Color::clear, Color::red, 2), Color::red);  // t clamped
    // Fading alpha only: clear is transparent black, so black to clear keeps rgb at 0.
    EXPECT_EQ(Color::lerp(Color::black, Color::clear, 0.25f), (Color{0, 0, 0, 0.75f}));
    EXPECT_NE(Color::black, Color::clear);
    Color c{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(c.to_vec4(), Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Color::from_vec4(c.to_vec4()), c);
    EXPECT_EQ(Color{}, Color::white);
}

TEST(MathText, Vec3ToString) {
    EXPECT_EQ(to_string(Vec3(1, 2, 3)), "(1.00, 2.00, 3.00)");
    EXPECT_EQ(to_string(Vec3(-0.126f, 10.5f, 1000)), "(-0.13, 10.50, 1000.00)");
}

// ---------------------------------------------------------------------------------------------
// Random numbers

TEST(MathRandom, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t x = a.next_u32();
        EXPECT_EQ(x, b.next_u32());
        differs |= x != c.next_u32();
    }
    EXPECT_TRUE(differs);
    // Reseeding replays from the start.
    Random d(7);
    uint32_t first = d.next_u32();
    d.next_u32();
    d.set_seed(7);
    EXPECT_EQ(d.next_u32(), first);
    // Seed 0 is a usable seed, not a stuck generator.
    Random z(0);
    std::set<uint32_t> seen;
    for (int i = 0; i < 10; ++i) seen.insert(z.next_u32());
    EXPECT_EQ(seen.size(), 10u);
}

TEST(MathRandom, RangesStayInsideAndCoverThemselves) {
    Random r(1234);
    std::set<int> hit;
    double sum = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        int k = r.range_int(-2, 3);
        ASSERT_GE(k, -2);
        ASSERT_LT(k, 3);
        hit.insert(k);
        float f = r.range(-1, 1);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        float u = r.value01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        sum += u;
    }
    EXPECT_EQ(hit, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_NEAR(sum / n, 0.5, 0.01);  // fixed seed: a biased generator would show, a fair one always passes
    // The widest range must not overflow.
    for (int i = 0; i < 100; ++i) {
        int k = r.range_int(INT_MIN, INT_MAX);
        ASSERT_LT(k, INT_MAX);
    }
    EXPECT_EQ(r.range_int(5, 6), 5);
}

TEST(MathRandom, EmptyIntRangeWarnsAndReturnsLow) {
    Random r(1);
    LogCapture log;
    EXPECT_EQ(r.range_int(4, 4), 4);
    EXPECT_EQ(r.range_int(4, 2), 4);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("Random::range_int: empty range [4, 2)"));
}

}  // namespace
}  // namespace si
