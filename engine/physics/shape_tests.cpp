/*
 * Answers overlap, point-inside and ray-entry questions about boxes, spheres and capsules by
 * direct geometry. placed_shape turns scaled sizes and a pose into a WorldShape, and the tests
 * work from that and their arguments alone, so they share no state. For overlaps, spheres and
 * capsules are both a segment with a radius, which leaves a squared distance to compare with a
 * squared radius; two boxes go through separating axes instead. Boundaries differ: overlap
 * excludes touching, while point_inside includes the surface.
 */
#include "engine/physics/shape_tests.h"

#include <algorithm>
#include <cmath>

namespace si {

namespace {

// Squared distance between segments [p1, q1] and [p2, q2] (closest points, clamped).
float segment_segment_sq(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    float s = 0, t = 0;
    const float eps = 1e-12f;
    if (a <= eps && e <= eps) return dot(r, r);
    if (a <= eps) {
        t = clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = dot(d1, r);
        if (e <= eps) {
            s = clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = dot(d1, d2), denom = a * e - b * b;
            // Parallel segments give a zero denom and no single best s, so s starts at 0 and the
            // clamping of t corrects it. For (0,0,0)-(2,0,0) against (3,1,0)-(5,1,0), a = e = b =
            // 4 and c = f = -6: t becomes -1.5, is clamped to 0, and s is worked out again as 1,
            // giving a squared distance of 2.
            s = denom > eps ? clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    Vec3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return dot(c1 - c2, c1 - c2);
}

// Squared distance from a point to a box (in the box's frame).
float point_box_sq(Vec3 local, Vec3 h) {
    Vec3 q = glm::max(glm::abs(local) - h, Vec3(0.0f));
    return dot(q, q);
}

Vec3 to_local(const WorldShape& box, Vec3 p) {
    return rotate(inverse(box.rotation), p - box.centre);
}

// Squared distance from a segment to a box: the distance to a convex set is convex along the
// segment, so a golden-section search finds its least value.
float segment_box_sq(const WorldShape& box, Vec3 p, Vec3 q) {
    Vec3 a = to_local(box, p), b = to_local(box, q);
    auto f = [&](float t) { return point_box_sq(a + (b - a) * t, box.half_extents); };
    const float g = 0.6180339887f;
    float lo = 0.0f, hi = 1.0f;
    float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    float f1 = f(x1), f2 = f(x2);
    // Each round drops about 38% of the range and keeps one probe with its value, so f is called
    // once per round; about 29 rounds reach 1e-6. On a tie the least value lies between the
    // probes, and the part kept still holds it.
    for (int i = 0; i < 40 && hi - lo > 1e-6f; ++i) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = f(x2);
        }
    }
    // The probes stay inside the range, so both ends are measured too, for a segment whose nearest
    // point is an end.
    return std::min({f(0.0f), f(1.0f), f1, f2});
}

bool box_box(const WorldShape& a, const WorldShape& b) {
    // Separating axes: three faces of each, and the nine edge pairs.
    Vec3 ax[3] = {rotate(a.rotation, Vec3(1, 0, 0)), rotate(a.rotation, Vec3(0, 1, 0)),
                  rotate(a.rotation, Vec3(0, 0, 1))};
    Vec3 bx[3] = {rotate(b.rotation, Vec3(1, 0, 0)), rotate(b.rotation, Vec3(0, 1, 0)),
                  rotate(b.rotation, Vec3(0, 0, 1))};
    Vec3 d = b.centre - a.centre;
    auto separated = [&](Vec3 axis) {
        float len = glm::length(axis);
        if (len < 1e-6f) return false;  // parallel edges: covered by the face axes
        axis /= len;
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.half_extents[i] * std::abs(dot(ax[i], axis));
            rb += b.half_extents[i] * std::abs(dot(bx[i], axis));
        }
        // The boxes are apart along an axis when their centres, projected on it, lie at least as
        // far apart as the two projected half sizes together. Two boxes of half size 0.5 set side
        // by side 1 apart give 1 >= 0.5 + 0.5, so touching counts as separated.
        return std::abs(dot(d, axis)) >= ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(ax[i]) || separated(bx[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(ax[i], bx[j]))) return false;
    return true;
}

// Any shape but a box is a segment swept by a sphere (a sphere's segment has no length).
void as_segment(const WorldShape& s, Vec3& p, Vec3& q, float& r) {
    p = s.centre - s.axis_half;
    q = s.centre + s.axis_half;
    r = s.radius;
}

// Needs a unit d, which makes the quadratic's leading term 1. Only the nearer root is taken: from
// (0,0,-5) along +z to a unit sphere at zero, b = -5, cc = 24, h = 1 and t = 4. An origin inside
// makes that root negative, which reports a miss.
bool ray_sphere(Vec3 o, Vec3 d, Vec3 c, float r, float& t) {
    Vec3 oc = o - c;
    float b = dot(oc, d), cc = dot(oc, oc) - r * r;
    float h = b * b - cc;
    if (h < 0.0f) return false;
    t = -b - std::sqrt(h);
    return t >= 0.0f;
}

}  // namespace

WorldShape placed_shape(ShapeKind kind, Axis axis, const ScaledShape& dims, Vec3 centre, Quat rotation) {
    WorldShape w;
    w.kind = kind;
    w.centre = centre;
    w.rotation = rotation;
    w.half_extents = dims.half_extents;
    w.radius = dims.radius;
    // axis_half stays zero for the other kinds; as_segment relies on that to turn a sphere into a
    // point.
    if (kind == ShapeKind::Capsule) {
        Vec3 along(0.0f);
        along[int(axis)] = dims.half_straight;
        w.axis_half = rotate(rotation, along);
    }
    return w;
}

bool point_inside(const WorldShape& s, Vec3 p) {
    switch (s.kind) {
        case ShapeKind::Box: {
            Vec3 a = glm::abs(to_local(s, p));
            return a.x <= s.half_extents.x && a.y <= s.half_extents.y && a.z <= s.half_extents.z;
        }
        case ShapeKind::Sphere:
            return glm::length(p - s.centre) <= s.radius;
        case ShapeKind::Capsule: {
            // Distance to the straight part, a segment through the centre.
            const float len2 = dot(s.axis_half, s.axis_half);
            const Vec3 d = p - s.centre;
            const float t = len2 > 0.0f ? clamp(dot(d, s.axis_half) / len2, -1.0f, 1.0f) : 0.0f;
            return glm::length(d - s.axis_half * t) <= s.radius;
        }
        case ShapeKind::Mesh:
            return false;
    }
    return false;
}

bool shapes_overlap(const WorldShape& a, const WorldShape& b) {
    if (a.kind == ShapeKind::Mesh || b.kind == ShapeKind::Mesh) return false;
    if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) return box_box(a, b);
    if (a.kind == ShapeKind::Box || b.kind == ShapeKind::Box) {
        const WorldShape& box = a.kind == ShapeKind::Box ? a : b;
        const WorldShape& round = a.kind == ShapeKind::Box ? b : a;
        Vec3 p, q;
        float r;
        as_segment(round, p, q, r);
        float d2 = round.kind == ShapeKind::Sphere ? point_box_sq(to_local(box, p), box.half_extents)
                                                   : segment_box_sq(box, p, q);
        return d2 < r * r;
    }
    Vec3 p1, q1, p2, q2;
    float r1, r2;
    as_segment(a, p1, q1, r1);
    as_segment(b, p2, q2, r2);
    float d2 = segment_segment_sq(p1, q1, p2, q2);
    return d2 < (r1 + r2) * (r1 + r2);
}

bool ray_shape(const WorldShape& s, Vec3 origin, Vec3 dir, float max_t, ShapeRayHit* hit) {
    float best = max_t;
    Vec3 normal(0.0f);
    bool found = false;
    switch (s.kind) {
        case ShapeKind::Box: {
            Vec3 o = to_local(s, origin), d = rotate(inverse(s.rotation), dir);
            float t_in = -1e30f, t_out = 1e30f;
            int enter_axis = -1;
            for (int i = 0; i < 3; ++i) {
                // A ray parallel to this pair of faces never crosses them: it misses if it runs
                // outside them, and otherwise this axis sets no limit. Skipping also avoids
                // dividing by zero.
                if (std::abs(d[i]) < 1e-12f) {
                    if (std::abs(o[i]) > s.half_extents[i]) return false;
                    continue;
                }
                float t1 = (-s.half_extents[i] - o[i]) / d[i], t2 = (s.half_extents[i] - o[i]) / d[i];
                if (t1 > t2) std::swap(t1, t2);
                // The ray is inside the box from its last entry into a slab until its first exit
                // from one, so the latest entry and earliest exit count, and the axis of the
                // latest entry names the face hit.
                if (t1 > t_in) {
                    t_in = t1;
                    enter_axis = i;
                }
                t_out = std::min(t_out, t2);
                if (t_in > t_out) return false;
            }
            // A negative t_in means the origin is inside or the box lies behind; enter_axis stays
            // -1 when a zero direction skipped every axis.
            if (enter_axis < 0 || t_in < 0.0f || t_in > best) return false;
            Vec3 n(0.0f);
            n[enter_axis] = d[enter_axis] > 0.0f ? -1.0f : 1.0f;
            best = t_in;
            normal = rotate(s.rotation, n);
            found = true;
            break;
        }
        case ShapeKind::Sphere: {
            float t;
            if (ray_sphere(origin, dir, s.centre, s.radius, t) && t <= best) {
                best = t;
                normal = (origin + dir * t - s.centre) / s.radius;
                found = true;
            }
            break;
        }
        case ShapeKind::Capsule: {
            Vec3 pa = s.centre - s.axis_half, pb = s.centre + s.axis_half;
            Vec3 ba = pb - pa, oa = origin - pa;
            float baba = dot(ba, ba), bard = dot(ba, dir), baoa = dot(ba, oa), rdoa = dot(dir, oa),
                  oaoa = dot(oa, oa);
            // The straight part: an infinite cylinder cut to the segment.
            float qa = baba - bard * bard, qb = baba * rdoa - baoa * bard,
                  qc = baba * oaoa - baoa * baoa - s.radius * s.radius * baba;
            float h = qb * qb - qa * qc;
            // qa falls to zero when the ray runs along the axis or the capsule has no straight
            // part; then the caps alone decide.
            if (qa > 1e-12f && h >= 0.0f) {
                float t = (-qb - std::sqrt(h)) / qa;
                // y is the hit's distance along the axis times the segment's length, so 0 to baba
                // covers the straight part. With ends (0,-1,0) and (0,1,0), radius 0.5 and a ray
                // from (-3,0,0) along +x, t = (12 - 2) / 4 = 2.5 and y = 2 of 4, so the side is
                // hit.
                float y = baoa + t * bard;
                if (t >= 0.0f && y > 0.0f && y < baba && t <= best) {
                    best = t;
                    Vec3 p = origin + dir * t;
                    normal = normalized((p - pa) - ba * (dot(p - pa, ba) / baba));
                    found = true;
                }
            }
            for (Vec3 end : {pa, pb}) {
                float t;
                if (ray_sphere(origin, dir, end, s.radius, t) && t <= best) {
                    // A cap counts only where it bulges out of the cylinder.
                    Vec3 p = origin + dir * t;
                    // With no straight part both ends coincide and the division would be by zero;
                    // the baba test below then accepts the cap as a plain sphere.
                    float y = baba > 0.0f ? dot(p - pa, ba) : (end == pa ? -1.0f : 1.0f);
                    if ((end == pa && y <= 0.0f) || (end == pb && y >= baba) || baba <= 0.0f) {
                        best = t;
                        normal = (p - end) / s.radius;
                        found = true;
                    }
                }
            }
            break;
        }
        case ShapeKind::Mesh:
            return false;
    }
    if (found && hit) *hit = ShapeRayHit{best, normal};
    return found;
}

}  // namespace si
