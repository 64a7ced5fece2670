#include "engine/math/math.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/log.h"

namespace si {

namespace {

// Below this length a vector has no usable direction.
constexpr float kTinyLength = 1e-12f;

// Any unit vector perpendicular to unit d. World up is preferred, so that turning a horizontal
// direction round by 180 degrees stays in the ground plane.
Vec3 any_perpendicular(Vec3 d) {
    Vec3 pick = std::fabs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return glm::normalize(pick - d * dot(pick, d));
}

// Rotation by radians about a unit axis, without GLM's degree/radian ambiguity.
Quat axis_radians(Vec3 unit_axis, float radians) {
    float h = radians * 0.5f;
    float s = std::sin(h);
    return Quat(std::cos(h), unit_axis.x * s, unit_axis.y * s, unit_axis.z * s);
}

float wrap360(float degrees) {
    float r = repeat(degrees, 360.0f);
    return r == 0.0f ? 0.0f : r;  // no -0 in readings
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scalars

float inverse_lerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return clamp01((v - a) / (b - a));
}

float repeat(float t, float length) {
    if (!(length > 0.0f)) {
        log_warning("math: repeat/ping_pong needs a length > 0, got {}; using 0", length);
        return 0.0f;
    }
    float r = t - std::floor(t / length) * length;
    // Rounding can land a hair outside [0, length); fold it back so callers can rely on the range.
    if (r < 0.0f) r += length;
    if (r >= length) r = 0.0f;
    return r;
}

float ping_pong(float t, float length) {
    if (!(length > 0.0f)) return repeat(t, length);  // same warning, same fallback
    return length - std::fabs(repeat(t, length * 2.0f) - length);
}

float delta_angle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

float lerp_angle(float a, float b, float t) {
    return a + delta_angle(a, b) * clamp01(t);
}

float move_towards(float current, float target, float max_delta) {
    if (std::fabs(target - current) <= max_delta) return target;
    return current + sign(target - current) * max_delta;
}

float move_towards_angle(float current, float target, float max_delta) {
    float d = delta_angle(current, target);
    if (-max_delta < d && d < max_delta) return target;
    return move_towards(current, current + d, max_delta);
}

float smooth_step(float from, float to, float t) {
    t = clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return to * t + from * (1.0f - t);
}

bool approximately(float a, float b) {
    float tolerance = std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
    return std::fabs(b - a) < tolerance;
}

// ---------------------------------------------------------------------------------------------
// Vectors

Vec3 normalized(Vec3 v) {
    float len = glm::length(v);
    if (!(len > kTinyLength)) return Vec3(0.0f);
    return v / len;
}

float vec_angle(Vec3 a, Vec3 b) {
    Vec3 da = normalized(a), db = normalized(b);
    if (da == Vec3(0.0f) || db == Vec3(0.0f)) return 0.0f;
    // atan2 keeps its precision near 0 and 180 degrees, where acos of a dot product does not.
    return std::atan2(glm::length(cross(da, db)), dot(da, db)) * rad2deg;
}

Vec3 project_on_plane(Vec3 v, Vec3 normal) {
    float nn = dot(normal, normal);
    if (!(nn > kTinyLength * kTinyLength)) return v;
    return v - normal * (dot(v, normal) / nn);
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    if (dist <= max_delta || dist == 0.0f) return target;
    return current + d / dist * max_delta;
}

Vec3 vec_slerp_unclamped(Vec3 a, Vec3 b, float t) {
    float la = glm::length(a), lb = glm::length(b);
    if (!(la > kTinyLength) || !(lb > kTinyLength)) return vec_lerp_unclamped(a, b, t);
    Vec3 da = a / la, db = b / lb;
    float len = la + (lb - la) * t;
    Vec3 c = cross(da, db);
    float sin_angle = glm::length(c);
    float cos_angle = dot(da, db);
    float angle = std::atan2(sin_angle, cos_angle);
    if (sin_angle < 1e-6f) {
        // Same direction: nothing to turn. Opposite: every perpendicular axis is a great arc.
        if (cos_angle > 0.0f) return da * len;
        c = any_perpendicular(da);
    } else {
        c /= sin_angle;
    }
    return axis_radians(c, angle * t) * da * len;
}

Vec3 vec_slerp(Vec3 a, Vec3 b, float t) {
    return vec_slerp_unclamped(a, b, clamp01(t));
}

// ---------------------------------------------------------------------------------------------
// Quaternions

Quat euler(Vec3 degrees) {
    Quat qx = axis_radians(Vec3(1, 0, 0), degrees.x * deg2rad);
    Quat qy = axis_radians(Vec3(0, 1, 0), degrees.y * deg2rad);
    Quat qz = axis_radians(Vec3(0, 0, 1), degrees.z * deg2rad);
    return qy * qx * qz;
}

Vec3 euler_angles(Quat qf) {
    // Work in double: the float quaternion is the input, but rounding in the matrix terms would
    // otherwise cost several digits near the poles.
    double w = qf.w, x = qf.x, y = qf.y, z = qf.z;
    double n = std::sqrt(w * w + x * x + y * y + z * z);
    if (!(n > 0.0)) return Vec3(0.0f);
    w /= n, x /= n, y /= n, z /= n;

    // R = Ry * Rx * Rz has, in (row, column) terms:
    //   m12 = -sin(x), m02 = sin(y)cos(x), m22 = cos(y)cos(x), m10 = cos(x)sin(z), m11 = cos(x)cos(z)
    double m00 = 1 - 2 * (y * y + z * z);
    double m02 = 2 * (x * z + w * y);
    double m10 = 2 * (x * y + w * z);
    double m11 = 1 - 2 * (x * x + z * z);
    double m12 = 2 * (y * z - w * x);
    double m20 = 2 * (x * z - w * y);
    double m22 = 1 - 2 * (x * x + y * y);

    double cos_x = std::sqrt(m10 * m10 + m11 * m11);
    double ex = std::atan2(-m12, cos_x);
    double ey, ez;
    // Near the pole y and z each get noisy, but their errors cancel and the rotation rebuilt from
    // them stays right; folding z into y below costs about cos_x * |z| radians. 1e-5 (pitch within
    // about 0.0006 degrees of +-90) keeps that under 0.002 degrees and still catches rotations meant
    // to sit on the pole that carry float rounding (cos_x around 1e-7 there).
    if (cos_x > 1e-5) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: with z = 0 the first column is (cos y, 0, -sin y).
        ez = 0.0;
        ey = std::atan2(-m20, m00);
    }
    constexpr double to_deg = 180.0 / 3.14159265358979323846;
    return Vec3(wrap360(float(ex * to_deg)), wrap360(float(ey * to_deg)), wrap360(float(ez * to_deg)));
}

Quat angle_axis(float degrees, Vec3 axis) {
    Vec3 unit = normalized(axis);
    if (unit == Vec3(0.0f)) return quat_identity();
    return axis_radians(unit, degrees * deg2rad);
}

Quat from_to_rotation(Vec3 from, Vec3 to) {
    Vec3 f = normalized(from), t = normalized(to);
    if (f == Vec3(0.0f) || t == Vec3(0.0f)) return quat_identity();
    float d = dot(f, t);
    if (d < -1.0f + 1e-6f) return axis_radians(any_perpendicular(f), pi);
    // Half-way quaternion: (1 + cos, sin * axis) normalised is the rotation by the full angle.
    Vec3 c = cross(f, t);
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat look_rotation(Vec3 forward, Vec3 up) {
    Vec3 f = normalized(forward);
    if (f == Vec3(0.0f)) return quat_identity();
    // Basis columns are (right, up, forward) = images of +X, +Y, +Z; cross(Y, Z) = X here.
    Vec3 r = cross(normalized(up), f);
    float rl = glm::length(r);
    if (rl < 1e-6f) return from_to_rotation(Vec3(0, 0, 1), f);
    r /= rl;
    Vec3 u = cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

float angle_between(Quat a, Quat b) {
    Quat rel = glm::conjugate(a) * b;
    float s = glm::length(Vec3(rel.x, rel.y, rel.z));
    return 2.0f * std::atan2(s, std::fabs(rel.w)) * rad2deg;
}

Quat quat_slerp_unclamped(Quat a, Quat b, float t) {
    if (dot(a, b) < 0.0f) b = -b;
    // Turn a by the fraction t of the relative rotation: exact for any t, unlike the sin-weight
    // formula's small-angle branch.
    Quat rel = glm::conjugate(a) * b;
    Vec3 v(rel.x, rel.y, rel.z);
    float s = glm::length(v);
    if (s < 1e-7f) return glm::normalize(a);
    float angle = 2.0f * std::atan2(s, rel.w);
    return glm::normalize(a * axis_radians(v / s, angle * t));
}

Quat quat_slerp(Quat a, Quat b, float t) {
    return quat_slerp_unclamped(a, b, clamp01(t));
}

Quat quat_lerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    if (dot(a, b) < 0.0f) b = -b;
    Quat q = a * (1.0f - t) + b * t;
    float len = glm::length(q);
    if (!(len > kTinyLength)) return quat_identity();
    return q / len;
}

Quat rotate_towards(Quat from, Quat to, float max_degrees) {
    float angle = angle_between(from, to);
    if (angle == 0.0f) return to;
    float t = std::fmin(1.0f, max_degrees / angle);
    return quat_slerp_unclamped(from, to, t);
}

// ---------------------------------------------------------------------------------------------
// Transforms

Mat4 trs(Vec3 position, Quat rotation, Vec3 scale) {
    Mat4 m = glm::mat4_cast(glm::normalize(rotation));
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

Vec3 transform_point(const Mat4& m, Vec3 p) {
    return Vec3(m * Vec4(p, 1.0f));
}

Quat rotate_local(Quat current, Vec3 euler_degrees) {
    return glm::normalize(current * euler(euler_degrees));
}

Quat rotate_world(Quat current, Vec3 euler_degrees) {
    return glm::normalize(euler(euler_degrees) * current);
}

void rotate_around(Vec3& position, Quat& rotation, Vec3 point, Vec3 axis, float degrees) {
    Quat turn = angle_axis(degrees, axis);
    position = point + turn * (position - point);
    rotation = glm::normalize(turn * rotation);
}

// ---------------------------------------------------------------------------------------------
// Colour

Color Color::lerp(Color from, Color to, float t) {
    return from_vec4(vec_lerp(from.to_vec4(), to.to_vec4(), t));
}

// ---------------------------------------------------------------------------------------------
// Random numbers

void Random::set_seed(uint64_t seed) {
    // splitmix64 spreads nearby seeds (0, 1, 2...) into unrelated states; xorshift needs a
    // non-zero state, which splitmix64 of any seed gives except for one value we step past.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    state_ = z != 0 ? z : 0x9E3779B97F4A7C15ull;
}

uint32_t Random::next_u32() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return uint32_t((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

float Random::value01() {
    // 24 bits fill a float's mantissa exactly, so every step is representable and 1 is reachable.
    return float(next_u32() >> 8) * (1.0f / 16777215.0f);
}

float Random::range(float lo, float hi) {
    return lo + (hi - lo) * value01();
}

int Random::range_int(int lo, int hi_exclusive) {
    if (hi_exclusive <= lo) {
        log_warning("Random::range_int: empty range [{}, {}); returning {}", lo, hi_exclusive, lo);
        return lo;
    }
    uint64_t span = uint64_t(int64_t(hi_exclusive) - int64_t(lo));
    // Multiply-shift maps 32 random bits onto the span; its bias (span / 2^32) is far below
    // anything a game could notice, and unlike rejection it draws exactly once per call, which
    // keeps the sequence of draws easy to reason about when replaying a seed.
    uint64_t pick = (uint64_t(next_u32()) * span) >> 32;
    return int(int64_t(lo) + int64_t(pick));
}

std::string to_string(Vec3 v) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

}  // namespace si
