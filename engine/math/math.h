#pragma once
// The engine's math: GLM types with the game's conventions written down once.
//
// Axes: Y up, +Z forward, +X right. forward = q * (0,0,1), right = q * (1,0,0), up = q * (0,1,0).
// A positive angle about Y turns +Z towards +X (yaw right), about X turns +Z towards -Y (pitch
// down), about Z turns +Y towards -X (roll). These are plain right-hand-rule rotations, so GLM's
// quaternion maths is used as it stands; only the Euler order and ranges are ours.
//
// Every angle in this interface is in degrees. Euler angles (x, y, z) compose as Z first, then X,
// then Y: euler(e) == qY * qX * qZ. Reading them back gives each component in [0, 360).

#include <cstdint>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

namespace si {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // constructed as Quat(w, x, y, z)
using Mat4 = glm::mat4;

inline constexpr float pi = 3.14159265358979323846f;
inline constexpr float deg2rad = pi / 180.0f;
inline constexpr float rad2deg = 180.0f / pi;

// ---------------------------------------------------------------------------------------------
// Scalars

// v limited to [lo, hi]. With lo > hi the result is lo for v < lo, else hi (no reordering).
inline float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}
inline float lerp_unclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float lerp(float a, float b, float t) {
    return lerp_unclamped(a, b, clamp01(t));
}
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
float inverse_lerp(float a, float b, float v);
// The same rotation bit for bit (0 and -0 differ): a value made from a rotation stays valid
// exactly while this holds.
inline bool same_bits(const Quat& a, const Quat& b) {
    return std::memcmp(&a, &b, sizeof(Quat)) == 0;
}
// t wrapped into [0, length). length <= 0 is a fault: logs a warning and returns 0.
float repeat(float t, float length);
// Triangle wave: 0 at t = 0, length at t = length, back to 0 at 2 * length. Same fault as repeat.
float ping_pong(float t, float length);
// Shortest signed turn from current to target, in (-180, 180].
float delta_angle(float current, float target);
// Lerp of angles the short way round; t clamped. The result is not wrapped.
float lerp_angle(float a, float b, float t);
// Turns current towards target the short way by at most max_delta; lands exactly on target.
float move_towards_angle(float current, float target, float max_delta);
// Moves current towards target by at most max_delta, without overshooting.
float move_towards(float current, float target, float max_delta);
// Ease-in-out (3t^2 - 2t^3) from `from` to `to`; t clamped.
float smooth_step(float from, float to, float t);
// Equal within 1e-6 of the larger magnitude, and never stricter than 8e-6 absolute.
bool approximately(float a, float b);
// 1 for f >= 0 (including -0), -1 otherwise.
inline float sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

// ---------------------------------------------------------------------------------------------
// Vectors

using glm::cross;
using glm::dot;

inline Vec2 vec_lerp_unclamped(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}
inline Vec3 vec_lerp_unclamped(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline Vec4 vec_lerp_unclamped(Vec4 a, Vec4 b, float t) {
    return a + (b - a) * t;
}
inline Vec2 vec_lerp(Vec2 a, Vec2 b, float t) {
    return vec_lerp_unclamped(a, b, clamp01(t));
}
inline Vec3 vec_lerp(Vec3 a, Vec3 b, float t) {
    return vec_lerp_unclamped(a, b, clamp01(t));
}
inline Vec4 vec_lerp(Vec4 a, Vec4 b, float t) {
    return vec_lerp_unclamped(a, b, clamp01(t));
}

// Direction along the great arc from a to b, length linear from |a| to |b|. t clamped.
// Opposite directions turn about a perpendicular axis (world up when a is not vertical);
// a zero vector on either side falls back to a straight lerp.
Vec3 vec_slerp(Vec3 a, Vec3 b, float t);
Vec3 vec_slerp_unclamped(Vec3 a, Vec3 b, float t);

// Moves current towards target by at most max_delta (a distance), without overshooting.
Vec3 move_towards(Vec3 current, Vec3 target, float max_delta);

inline float magnitude(Vec3 v) {
    return glm::length(v);
}
inline float distance(Vec3 a, Vec3 b) {
    return glm::length(b - a);
}
// Unit vector; zero (or too small to normalise, or NaN) gives zero, never NaN.
Vec3 normalized(Vec3 v);
// Unsigned angle between two directions in [0, 180]; 0 if either is zero.
float vec_angle(Vec3 a, Vec3 b);
// v without its component along normal (which need not be unit). A zero normal returns v.
Vec3 project_on_plane(Vec3 v, Vec3 normal);
inline Vec3 scale(Vec3 a, Vec3 b) {
    return a * b;
}

// ---------------------------------------------------------------------------------------------
// Quaternions

inline Quat quat_identity() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}
// Rotation by the Euler angles in degrees: Z first, then X, then Y (qY * qX * qZ).
Quat euler(Vec3 degrees);
// Euler angles of q, each in [0, 360), such that euler(euler_angles(q)) is q again (up to sign).
// x is read in [-90, 90] before wrapping, so a pitch past vertical comes back as (180 - x) with
// y and z turned by 180. At gimbal lock (x within about 0.0006 degrees of +-90) only y and z
// together are known: z is reported as 0 and the whole turn is put in y.
Vec3 euler_angles(Quat q);
// Rotation about axis (need not be unit) by degrees. A zero axis gives identity.
Quat angle_axis(float degrees, Vec3 axis);
// Rotation that takes +Z to forward and +Y as close to up as it can. Zero forward gives identity;
// forward parallel to up (or a zero up) gives the shortest turn from +Z to forward.
Quat look_rotation(Vec3 forward, Vec3 up = Vec3(0.0f, 1.0f, 0.0f));
// Shortest rotation taking the direction of from to the direction of to. Opposite directions
// turn 180 degrees about a perpendicular axis (world up when from is not vertical). Zero → identity.
Quat from_to_rotation(Vec3 from, Vec3 to);
// Angle in degrees [0, 180] of the rotation taking a to b.
float angle_between(Quat a, Quat b);
// Turns from towards to by at most max_degrees and stops on to. A negative step turns away.
Quat rotate_towards(Quat from, Quat to, float max_degrees);
// Normalised linear interpolation, the short way round. t clamped to [0, 1].
Quat quat_lerp(Quat a, Quat b, float t);
// Spherical interpolation at constant angular speed, the short way round. t clamped to [0, 1].
Quat quat_slerp(Quat a, Quat b, float t);
// As quat_slerp, but t outside [0, 1] keeps turning past the ends.
Quat quat_slerp_unclamped(Quat a, Quat b, float t);
inline Quat inverse(Quat q) {
    return glm::inverse(q);
}
inline Vec3 rotate(Quat q, Vec3 v) {
    return q * v;
}

// ---------------------------------------------------------------------------------------------
// Transforms

// Translation * rotation * scale: scale first, then rotate, then move.
Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);
// Affine transform of a point (w = 1, and no divide by w afterwards).
Vec3 transform_point(const Mat4& m, Vec3 p);
inline Vec3 transform_direction(Quat rotation, Vec3 d) {
    return rotation * d;
}

// current * euler(e): the turn is about the object's own axes.
Quat rotate_local(Quat current, Vec3 euler_degrees);
// euler(e) * current: the turn is about the world axes.
Quat rotate_world(Quat current, Vec3 euler_degrees);
// Turns position about point, and rotation with it, by degrees about the world axis.
void rotate_around(Vec3& position, Quat& rotation, Vec3 point, Vec3 axis, float degrees);

// ---------------------------------------------------------------------------------------------
// Colour

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    static const Color white, black, clear, red, green, blue, yellow;

    friend bool operator==(const Color&, const Color&) = default;
    // Component-wise, t clamped to [0, 1].
    static Color lerp(Color from, Color to, float t);
    Vec4 to_vec4() const { return Vec4(r, g, b, a); }
    static Color from_vec4(Vec4 v) { return Color{v.x, v.y, v.z, v.w}; }
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 1.0f, 0.0f, 1.0f};

// ---------------------------------------------------------------------------------------------
// Random numbers

// Small deterministic generator (xorshift64*, seeded through splitmix64) so that a seed given on
// the command line replays a run exactly, on any platform. Not for anything secret.
class Random {
public:
    explicit Random(uint64_t seed = 0) { set_seed(seed); }
    void set_seed(uint64_t seed);

    uint32_t next_u32();
    // Uniform in [0, 1], both ends reachable.
    float value01();
    // Uniform in [lo, hi], both ends reachable; lo > hi is allowed and mirrors the range.
    float range(float lo, float hi);
    // Uniform integer in [lo, hi_exclusive). An empty range logs a warning and returns lo.
    int range_int(int lo, int hi_exclusive);

private:
    uint64_t state_ = 0;
};

// "(1.00, 2.00, 3.00)" for log lines.
std::string to_string(Vec3 v);

}  // namespace si
