#include "engine/physics/character_mover.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_impl.h"
#include "engine/physics/physics_registry.h"
#include "engine/scene/world.h"

namespace si {

void CharacterMover::describe(TypeBuilder<CharacterMover>& t) {
    t.field("centre", &CharacterMover::centre)
        .about("the capsule's centre from the object's origin (keep the origin at the feet)");
    t.field("radius", &CharacterMover::radius).about("of the capsule, metres");
    t.field("height", &CharacterMover::height).about("of the capsule end to end, metres");
    t.field("step_offset", &CharacterMover::step_offset).about("the highest step it climbs, metres");
    t.field("slope_limit", &CharacterMover::slope_limit).about("steeper ground is a wall, degrees");
    t.field("skin_width", &CharacterMover::skin_width).about("the gap it keeps to surfaces, metres");
}

ShapeDesc CharacterMover::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.centre = centre;
    d.radius = radius;
    d.height = height;
    d.axis = Axis::Y;
    return d;
}

ShapePose CharacterMover::pose() const {
    const Transform& t = transform();
    return ShapePose{t.position(), quat_identity(), t.lossy_scale()};
}

void CharacterMover::on_enabled() {
    if (is_trigger)
        log_warning("CharacterMover on \"{}\": a mover cannot be a trigger; is_trigger is ignored",
                    object().path());
    if (object().get_component<PhysicsBody>())
        log_warning("CharacterMover on \"{}\": the object also has a PhysicsBody; the two will fight over it",
                    object().path());
    if (radius <= 0.0f || height <= 0.0f)
        log_warning("CharacterMover on \"{}\": radius {} and height {} must be above 0", object().path(),
                    radius, height);
    Collider::on_enabled();
}

uint32_t CharacterMover::move(Vec3 delta) {
    const Vec3 start = transform().position();
    const double dt = world().time().delta_time();
    if (!registered()) {
        // Not in the world (disabled): nothing to meet.
        transform().set_position(start + delta);
        velocity_ = dt > 0 ? delta / float(dt) : Vec3(0.0f);
        flags_ = kCollisionNone;
        grounded_ = false;
        return flags_;
    }
    PhysicsImpl& m = PhysicsRegistry::impl(*physics_);
    ColliderRec* r = m.rec_of(*this);
    // A new size (a crouch) counts from this move on, not from the next physics step.
    if (r && (!(shape() == r->desc) || pose().scale != r->scale)) {
        r->rehome_pending = true;
        m.structure_dirty = true;
    }
    m.ensure_structure();
    r = m.rec_of(*this);
    if (!r || !r->obj) return kCollisionNone;
    const btConvexShape& capsule = static_cast<const btConvexShape&>(*r->shape);

    const ShapePose p = pose();
    const Vec3 offset = shape_world_centre(shape(), p) - p.position;
    Vec3 c = m.depenetrate(*r, p.position + offset);
    const float skin = std::max(skin_width, 1e-4f);
    const float min_walkable_y = std::cos(clamp(slope_limit, 0.0f, 90.0f) * deg2rad) - 1e-4f;
    auto walkable = [&](Vec3 n) { return n.y >= min_walkable_y && n.y > 0.0f; };
    uint32_t flags = kCollisionNone;

    const Vec3 horizontal(delta.x, 0.0f, delta.z);
    const float rise = std::max(delta.y, 0.0f), fall = std::max(-delta.y, 0.0f);
    const bool walking = glm::length(horizontal) > 1e-6f;
    const float step = grounded_ && walking ? std::max(step_offset, 0.0f) : 0.0f;

    // 1. Up: the move's own rise, plus the step height so that low edges pass below.
    float lifted = 0.0f;
    if (rise + step > 0.0f) {
        SweepResult h = m.sweep(*r, capsule, c, c + Vec3(0, rise + step, 0));
        lifted = h.hit ? std::max(0.0f, h.fraction * (rise + step) - skin) : rise + step;
        if (h.hit && lifted < rise) flags |= kCollisionAbove;
        c.y += lifted;
    }
    const float step_used = std::max(0.0f, lifted - rise);

    // 2. Across, sliding along what stops us.
    Vec3 left = horizontal;
    for (int i = 0; i < 4 && glm::length(left) > 1e-6f; ++i) {
        float len = glm::length(left);
        Vec3 dir = left / len;
        SweepResult h = m.sweep(*r, capsule, c, c + left);
        if (!h.hit) {
            c += left;
            break;
        }
        float go = std::max(0.0f, h.fraction * len - skin);
        c += dir * go;
        left = dir * (len - go);
        // A slope goes on under the capsule at about the touched height; the top edge of a
        // block has a leaning contact normal too, but nothing under it on our side.
        Vec3 inward = normalized(Vec3(c.x - h.point.x, 0.0f, c.z - h.point.z)) * 0.02f;
        PhysicsImpl::Surface near_side = m.surface_below(*r, h.point, inward);
        bool slope = near_side.hit && near_side.height > h.point.y - 0.05f;
        if (walkable(h.normal) && slope) {
            flags |= kCollisionBelow;
            left -= h.normal * dot(left, h.normal);  // up the slope
        } else {
            flags |= h.normal.y < -0.7f ? kCollisionAbove : kCollisionSides;
            // A wall or a too-steep slope: slide along it, never up it.
            Vec3 nh = normalized(Vec3(h.normal.x, 0.0f, h.normal.z));
            if (nh == Vec3(0.0f)) break;
            left -= nh * dot(left, nh);
            left.y = 0.0f;
        }
    }

    // 3. Down: back down the step height, plus the move's own fall. The first sweep looks a
    // little further (two skins) so that ground within the gap we keep still counts as ground.
    Vec3 down(0.0f, -(step_used + fall), 0.0f);
    // Nothing higher than a step above where the feet were before the lift is ground: that is
    // the top of a block too tall to climb, whatever its edge's contact normal says.
    const float feet = c.y - step_used - (r->dims.half_straight + r->dims.radius);
    const float ground_limit = feet - skin + std::max(step_offset, 0.0f) + 1e-3f;
    for (int i = 0; i < 3 && glm::length(down) > 1e-6f; ++i) {
        const float len = glm::length(down);
        const Vec3 dir = down / len;
        const float probe = i == 0 ? 2.0f * skin : 0.0f;
        SweepResult h = m.sweep(*r, capsule, c, c + dir * (len + probe));
        const float hit_at = h.fraction * (len + probe);
        if (!h.hit || (hit_at > len && !walkable(h.normal))) {
            c += down;
            break;
        }
        float go = std::min(len, std::max(0.0f, hit_at - skin));
        c += dir * go;
        // Resting on an edge (of a step just climbed) counts when the face beyond it is walkable.
        Vec3 outward = normalized(Vec3(h.point.x - c.x, 0.0f, h.point.z - c.z)) * 0.01f;
        PhysicsImpl::Surface beyond = m.surface_below(*r, h.point, outward);
        if ((walkable(h.normal) || (beyond.hit && walkable(beyond.normal))) && h.point.y <= ground_limit) {
            flags |= kCollisionBelow;
            break;
        }
        flags |= kCollisionSides;
        down = dir * (len - go);
        down -= h.normal * dot(down, h.normal);  // slide down what is too steep to stand on
    }

    Vec3 end = c - offset;
    transform().set_position(end);
    m.place_own_object(*r, c, quat_identity());
    grounded_ = (flags & kCollisionBelow) != 0;
    flags_ = flags;
    velocity_ = dt > 0 ? (end - start) / float(dt) : Vec3(0.0f);
    return flags;
}

}  // namespace si
