/*
 * Turns a prop kind and a seed into a mesh. build_prop_mesh() seeds one Random and passes it with
 * a LowPolyBuilder to the function that shapes that kind, and prop_mesh() keeps the results behind
 * a lock. Within a prop all variation comes from that one random stream, so adding, removing or
 * moving a draw changes what the later draws give, and with them the look of existing seeds.
 */
#include "engine/landscape/prop_meshes.h"

#include <cmath>
#include <map>
#include <mutex>

#include "engine/landscape/low_poly_builder.h"

namespace si {

namespace {

const Color kBark{0.45f, 0.32f, 0.20f, 1};
const Color kFrond{0.25f, 0.55f, 0.20f, 1};
const Color kLeaf{0.22f, 0.45f, 0.18f, 1};
const Color kBlade{0.40f, 0.62f, 0.24f, 1};
const Color kStone{0.52f, 0.50f, 0.47f, 1};
const Color kWood{0.58f, 0.42f, 0.26f, 1};
const Color kDarkWood{0.38f, 0.27f, 0.17f, 1};
const Color kThatch{0.80f, 0.66f, 0.38f, 1};
const Color kBamboo{0.72f, 0.62f, 0.38f, 1};

// Angle 0 points along +x and 90 along +z; y is passed through unscaled.
Vec3 on_circle(float angle_deg, float radius, float y = 0) {
    return {std::cos(angle_deg * deg2rad) * radius, y, std::sin(angle_deg * deg2rad) * radius};
}

// Trunk first, then fronds and nuts placed from the point where the trunk ended.
void palm(LowPolyBuilder& b, Random& r) {
    const float height = r.range(5.0f, 7.0f);
    const float lean_angle = r.range(0.0f, 360.0f);
    // How far the trunk's top ends up sideways from its foot; halfway up, only a quarter of it
    // applies.
    const Vec3 lean = on_circle(lean_angle, 1.0f) * r.range(0.6f, 1.4f);
    const int segments = 6;
    Vec3 prev(0.0f);
    for (int s = 1; s <= segments; ++s) {
        float t = float(s) / float(segments);
        // A curve: the lean grows with the square of the height.
        Vec3 p = Vec3(0, height * t, 0) + lean * (t * t);
        // Each segment starts with the radius the one below ended with, so the trunk tapers from
        // 0.24 to 0.13 without steps.
        float r0 = lerp_unclamped(0.24f, 0.13f, float(s - 1) / float(segments));
        float r1 = lerp_unclamped(0.24f, 0.13f, t);
        b.prism(prev, p, r0, r1, 6, shade(kBark, s % 2 ? 1.0f : 0.85f));
        prev = p;
    }
    const Vec3 top = prev;
    const int fronds = r.range_int(7, 10);
    for (int f = 0; f < fronds; ++f) {
        // Even spacing with a jitter smaller than the gap: 8 fronds stand 45 degrees apart, and
        // two neighbours can close to no less than 21.
        float angle = 360.0f * float(f) / float(fronds) + r.range(-12.0f, 12.0f);
        Vec3 out = on_circle(angle, 1.0f);
        // The outward direction turned a quarter in the ground plane, so a frond's width lies
        // level.
        Vec3 side = Vec3(-out.z, 0, out.x);
        float length = r.range(2.4f, 3.2f);
        float rise = r.range(0.3f, 0.8f);
        Color green = shade(kFrond, r.range(0.85f, 1.15f));
        // Four segments arching up and then down, widest in the middle.
        const float widths[] = {0.15f, 0.5f, 0.45f, 0.25f, 0.0f};
        // widths holds half widths at the five joints, so segment k runs from widths[k] to
        // widths[k + 1].
        for (int k = 0; k < 4; ++k) {
            float t0 = float(k) / 4.0f, t1 = float(k + 1) / 4.0f;
            auto point = [&](float t) {
                // The rise is linear and the droop quadratic: with rise 0.8 the frond peaks near t
                // = 0.18 and its tip ends 1.4 below the trunk's top.
                return top + out * (length * t) + Vec3(0, rise * t - 2.2f * t * t, 0);
            };
            Vec3 a = point(t0), c = point(t1);
            Vec3 a_l = a + side * widths[k], a_r = a - side * widths[k];
            Vec3 c_l = c + side * widths[k + 1], c_r = c - side * widths[k + 1];
            b.two_sided_triangle(a_l, a_r, c_r, green);
            // The last segment ends in a point, so its first triangle already covers it.
            if (widths[k + 1] > 0) b.two_sided_triangle(a_l, c_r, c_l, green);
        }
    }
    const int nuts = r.range_int(2, 5);
    for (int n = 0; n < nuts; ++n) {
        Vec3 at = top + on_circle(r.range(0.0f, 360.0f), 0.22f, -0.2f);
        b.lump(at, Vec3(0.13f), 0.1f, r, Color{0.35f, 0.26f, 0.12f, 1});
    }
}

void bush(LowPolyBuilder& b, Random& r) {
    const int lumps = r.range_int(3, 6);
    for (int i = 0; i < lumps; ++i) {
        float size = r.range(0.45f, 0.8f);
        // The centre sits at 0.7 of the size and the vertical radius is 0.85, so each lump dips
        // into the ground rather than resting on one corner.
        Vec3 at = on_circle(r.range(0.0f, 360.0f), r.range(0.0f, 0.5f), size * 0.7f);
        b.lump(at, Vec3(size, size * 0.85f, size), 0.25f, r, shade(kLeaf, r.range(0.85f, 1.2f)));
    }
}

void grass(LowPolyBuilder& b, Random& r) {
    const int blades = r.range_int(7, 13);
    for (int i = 0; i < blades; ++i) {
        float angle = r.range(0.0f, 360.0f);
        Vec3 base = on_circle(angle, r.range(0.0f, 0.25f));
        // At right angles to the direction the blade leans, giving a foot 0.1 wide.
        Vec3 side = on_circle(angle + 90.0f, 0.05f);
        Vec3 tip = base + on_circle(angle, r.range(0.1f, 0.35f), r.range(0.4f, 0.8f));
        b.two_sided_triangle(base - side, base + side, tip, shade(kBlade, r.range(0.8f, 1.2f)));
    }
}

void rock(LowPolyBuilder& b, Random& r) {
    Vec3 radii(r.range(0.9f, 1.3f), r.range(0.5f, 0.8f), r.range(0.8f, 1.2f));
    // Centred at 0.6 of its height radius, so the rock is partly buried: a radius of 0.5 reaches
    // about 0.2 below ground before roughness.
    b.lump(Vec3(0, radii.y * 0.6f, 0), radii, 0.22f, r, shade(kStone, r.range(0.9f, 1.1f)));
}

void hut(LowPolyBuilder& b, Random& r) {
    const float half = 2.0f, wall = 2.2f;
    // The floor slab fills y = 0 to 0.3, which is why the poles and the roof add 0.3 to their
    // heights.
    b.box(Vec3(0, 0.15f, 0), Vec3(half + 0.2f, 0.15f, half + 0.2f), kDarkWood);
    // Walls of upright poles, a door gap in the front (-z) wall.
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 9; ++k) {
            float along = -half + 0.25f + float(k) * 0.44f;
            // Poles stand at -1.75, -1.31 and so on up to 1.77. This skips those at -0.43, 0.01
            // and 0.45, leaving about 1.76 between the centres of the door's two poles.
            if (side == 0 && std::abs(along) < 0.5f) continue;
            Vec3 at = side == 0   ? Vec3(along, 0, -half)
                      : side == 1 ? Vec3(along, 0, half)
                      : side == 2 ? Vec3(-half, 0, along)
                                  : Vec3(half, 0, along);
            b.prism(at + Vec3(0, 0.3f, 0), at + Vec3(0, 0.3f + wall + r.range(-0.05f, 0.05f), 0), 0.12f,
                    0.11f, 5, shade(kBamboo, r.range(0.85f, 1.1f)));
        }
    // A thatched roof: a low four-sided cone over the walls, its eaves hanging out.
    b.cone(Vec3(0, 0.3f + wall - 0.1f, 0), half * 1.55f, Vec3(0, 0.3f + wall + 1.7f, 0), 4, kThatch);
}

void fence(LowPolyBuilder& b, Random& r) {
    for (int p = 0; p < 3; ++p) {
        // Posts at -2, 0 and 2, so sections set 4 apart in a row meet post on post.
        float x = -2.0f + 2.0f * float(p);
        b.prism(Vec3(x, 0, 0), Vec3(x, 1.3f + r.range(-0.05f, 0.05f), 0), 0.09f, 0.07f, 5, kDarkWood);
    }
    b.box(Vec3(0, 0.45f, 0), Vec3(2.0f, 0.05f, 0.04f), kWood);
    b.box(Vec3(0, 0.95f, 0), Vec3(2.0f, 0.05f, 0.04f), kWood);
    // Pickets run from -1.75 to 1.75 in steps of 0.5, which keeps them clear of the posts. They
    // stand at z = 0.06, against the face of the rails.
    for (int s = 0; s < 8; ++s) {
        float x = -1.75f + 0.5f * float(s);
        // The full height with the point: for 1.1 the shaft stops at 0.95 and the cone fills the
        // last 0.15.
        float top = r.range(1.0f, 1.2f);
        b.prism(Vec3(x, 0, 0.06f), Vec3(x, top - 0.15f, 0.06f), 0.05f, 0.05f, 4,
                shade(kWood, r.range(0.9f, 1.1f)));
        b.cone(Vec3(x, top - 0.15f, 0.06f), 0.05f, Vec3(x, top, 0.06f), 4, kWood);
    }
}

void crate(LowPolyBuilder& b, Random& r) {
    Color c = shade(kWood, r.range(0.9f, 1.1f));
    // The panels reach 0.47 from the middle and the frame 0.5, so the boards stand 0.03 proud.
    b.box(Vec3(0, 0.5f, 0), Vec3(0.47f), c);
    // A frame of darker boards round the edges.
    const float e = 0.5f, t = 0.04f;
    // Uprights are centred at e - t = 0.46, which puts their outer faces exactly at 0.5.
    for (int sx : {-1, 1})
        for (int sz : {-1, 1})
            b.box(Vec3(float(sx) * (e - t), 0.5f, float(sz) * (e - t)), Vec3(t, e, t), kDarkWood);
    // sy picks the bottom or top edge, and the shift by t moves the board inside it: the bottom
    // ones fill y = 0 to 0.08, the top ones 0.92 to 1.
    for (int sy : {0, 1})
        for (int sz : {-1, 1})
            b.box(Vec3(0, float(sy), float(sz) * (e - t)) + Vec3(0, sy ? -t : t, 0), Vec3(e, t, t),
                  kDarkWood);
    for (int sy : {0, 1})
        for (int sx : {-1, 1})
            b.box(Vec3(float(sx) * (e - t), float(sy), 0) + Vec3(0, sy ? -t : t, 0), Vec3(t, t, e),
                  kDarkWood);
}

void watchtower(LowPolyBuilder& b, Random& r) {
    const float deck = 6.0f, half = 1.5f;
    // The legs lean inwards, from 1.8 off the middle at the ground to 1.4 at y = 8.2, where the
    // roof starts. At brace height they are about 1.65 out, so the braces at 1.6 run into them.
    for (int sx : {-1, 1})
        for (int sz : {-1, 1})
            b.prism(Vec3(float(sx) * (half + 0.3f), 0, float(sz) * (half + 0.3f)),
                    Vec3(float(sx) * (half - 0.1f), deck + 2.2f, float(sz) * (half - 0.1f)), 0.14f, 0.11f, 5,
                    shade(kDarkWood, r.range(0.9f, 1.1f)));
    // Cross braces half way up.
    b.box(Vec3(0, deck * 0.5f, -half - 0.1f), Vec3(half + 0.1f, 0.06f, 0.06f), kWood);
    b.box(Vec3(0, deck * 0.5f, half + 0.1f), Vec3(half + 0.1f, 0.06f, 0.06f), kWood);
    b.box(Vec3(-half - 0.1f, deck * 0.5f, 0), Vec3(0.06f, 0.06f, half + 0.1f), kWood);
    b.box(Vec3(half + 0.1f, deck * 0.5f, 0), Vec3(0.06f, 0.06f, half + 0.1f), kWood);
    b.box(Vec3(0, deck, 0), Vec3(half + 0.2f, 0.12f, half + 0.2f), kWood);
    // Railing.
    for (int side = 0; side < 4; ++side) {
        Vec3 centre = side == 0   ? Vec3(0, deck + 0.9f, -half)
                      : side == 1 ? Vec3(0, deck + 0.9f, half)
                      : side == 2 ? Vec3(-half, deck + 0.9f, 0)
                                  : Vec3(half, deck + 0.9f, 0);
        // Sides 0 and 1 are the -z and +z rails and run along x; the other two run along z.
        Vec3 extent = side < 2 ? Vec3(half, 0.05f, 0.05f) : Vec3(0.05f, 0.05f, half);
        b.box(centre, extent, kWood);
    }
    b.cone(Vec3(0, deck + 2.2f, 0), half * 1.6f, Vec3(0, deck + 3.6f, 0), 4, kThatch);
    // A ladder up the front.
    for (int sx : {-1, 1})
        b.box(Vec3(float(sx) * 0.35f, deck * 0.5f, -half - 0.6f), Vec3(0.05f, deck * 0.5f, 0.05f), kWood);
    // Eleven rungs, 0.5 apart from y = 0.5 to 5.5; ground and deck level need none.
    for (int k = 1; k < 12; ++k)
        b.box(Vec3(0, float(k) * deck / 12.0f, -half - 0.6f), Vec3(0.35f, 0.03f, 0.04f), kWood);
}

void jetty(LowPolyBuilder& b, Random& r) {
    const float length = 12.0f, deck = 0.6f;
    // Planks are centred every 0.5 and are 0.44 wide, leaving gaps of 0.06. The small sideways
    // shifts keep their ends from lining up.
    for (int p = 0; p < 24; ++p) {
        float z = 0.25f + float(p) * 0.5f;
        b.box(Vec3(r.range(-0.04f, 0.04f), deck, z), Vec3(1.0f, 0.05f, 0.22f),
              shade(kWood, r.range(0.8f, 1.1f)));
    }
    for (int p = 0; p <= 4; ++p) {
        // The pairs of piles stand at z = 0.2, 2.9, 5.9, 8.9 and 11.9: the first is moved in from
        // the shore end and the others are drawn back a little. All reach 3 below the origin.
        float z = float(p) * length / 4.0f + (p == 0 ? 0.2f : -0.1f);
        for (int sx : {-1, 1})
            b.prism(Vec3(float(sx) * 0.9f, -3.0f, z), Vec3(float(sx) * 0.9f, deck + 0.3f, z), 0.12f, 0.11f, 5,
                    kDarkWood);
    }
}

void campfire(LowPolyBuilder& b, Random& r) {
    for (int s = 0; s < 9; ++s) {
        // Nine stones at 40 degrees close the circle.
        Vec3 at = on_circle(40.0f * float(s), 0.55f, 0.08f);
        b.lump(at, Vec3(0.15f, 0.1f, 0.13f), 0.2f, r, shade(kStone, r.range(0.8f, 1.1f)));
    }
    for (int l = 0; l < 4; ++l) {
        float angle = 45.0f * float(l) + r.range(-10.0f, 10.0f);
        Vec3 out = on_circle(angle, 0.45f, 0.05f);
        // Each log climbs from the ring to just past the middle, ending about 0.35 up, so the four
        // cross there in a pile.
        b.prism(out, Vec3(0, 0.35f, 0) - out * 0.1f, 0.07f, 0.06f, 5, kDarkWood);
    }
}

}  // namespace

std::shared_ptr<const Mesh> build_prop_mesh(PropKind kind, uint32_t seed) {
    // The kind goes into the seed so that two kinds with the same seed draw different numbers. The
    // sum is done in 64 bits, where no 32-bit seed can overflow it. Changing any of these
    // constants changes every prop.
    Random r(uint64_t(seed) * 2654435761ull + uint64_t(kind) * 97u + 3);
    LowPolyBuilder b(fmt::format("{} {}", enum_name(kind), seed));
    // A value outside the enum matches no case and gives an empty mesh, not a null pointer.
    switch (kind) {
        case PropKind::Palm:
            palm(b, r);
            break;
        case PropKind::Bush:
            bush(b, r);
            break;
        case PropKind::GrassClump:
            grass(b, r);
            break;
        case PropKind::Rock:
            rock(b, r);
            break;
        case PropKind::Hut:
            hut(b, r);
            break;
        case PropKind::Fence:
            fence(b, r);
            break;
        case PropKind::Crate:
            crate(b, r);
            break;
        case PropKind::Watchtower:
            watchtower(b, r);
            break;
        case PropKind::Jetty:
            jetty(b, r);
            break;
        case PropKind::Campfire:
            campfire(b, r);
            break;
    }
    return b.done();
}

std::shared_ptr<const Mesh> prop_mesh(PropKind kind, uint32_t seed) {
    // Shared like the primitive meshes: made once, never changed.
    static std::mutex mutex;
    static std::map<std::pair<int, uint32_t>, std::shared_ptr<const Mesh>> made;
    // Held while building too, so two threads asking for one prop can't both make it; the price is
    // that requests for other props wait meanwhile.
    std::lock_guard lock(mutex);
    // Indexing adds an empty slot for a new pair, which the next line fills. Entries are never
    // removed, so each distinct kind and seed holds its mesh until the program ends.
    auto& slot = made[{int(kind), seed}];
    if (!slot) slot = build_prop_mesh(kind, seed);
    return slot;
}

}  // namespace si
