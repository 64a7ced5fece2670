#include "engine/physics/character_mover.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_impl.h"
#include "engine/scene/world.h"

namespace si {

void CharacterMover::describe(TypeBuilder<CharacterMover>& t) {
    t.field("centre", &CharacterMover::centre);
    t.field("radius", &CharacterMover::radius);
    t.field("height", &CharacterMover::height);
    t.field("step_offset", &CharacterMover::step_offset);
    t.field("slope_limit", &CharacterMover::slope_limit);
    t.field("skin_width", &CharacterMover::skin_width);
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
    if (is_trigger) log_warning("CharacterMover on \"{}\": a mover cannot be a trigger; is_trigger is ignored",
                                object().path());
    if (object().get_component<PhysicsBody>())
        log_warning("CharacterMover on \"{}\": the object also has a PhysicsBody; the two will fight over it",
                    object().path());
    if (radius <= 0.0f || height <= 0.0f)
        log_warning("CharacterMover on \"{}\": radius {} and height {} must be above 0", object().path(), radius,
                    height);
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
    PhysicsImpl& m = physics_->impl();
    m.ensure_structure();
    ColliderRec* r = m.rec_of(*this);
    if (!r || !r->obj) return kCollisionNone;
    const btConvexShape& capsule = static_cast<const btConvexShape&>(*r->shape);

    const ShapePose p = pose();
    const Vec3 offset = shape_world_centre(shape(), p) - p.position;
    Vec3 c = m.depenetrate(*r, p.position + offset);
    if (getenv("MOVER_DEBUG")) std::fprintf(stderr, "start %.4f after depen %.4f grounded %d\n", (p.position + offset).y, c.y, grounded_);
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
        if (walkable(h.normal)) {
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

    // 3. Down: back down the step height, plus the move's own fall.
    Vec3 down(0.0f, -(step_used + fall), 0.0f);
    for (int i = 0; i < 3 && glm::length(down) > 1e-6f; ++i) {
        float len = glm::length(down);
        Vec3 dir = down / len;
        SweepResult h = m.sweep(*r, capsule, c, c + down);
        if (getenv("MOVER_DEBUG")) std::fprintf(stderr, "down from %.4f len %.4f hit %d frac %.4f n %.2f %.2f %.2f lifted %.4f\n", c.y, len, h.hit, h.fraction, h.normal.x, h.normal.y, h.normal.z, lifted);
        if (!h.hit) {
            c += down;
            break;
        }
        float go = std::max(0.0f, h.fraction * len - skin);
        c += dir * go;
        if (walkable(h.normal)) {
            flags |= kCollisionBelow;
            break;
        }
        flags |= kCollisionSides;
        down = dir * (len - go);
        down -= h.normal * dot(down, h.normal);  // slide down what is too steep to stand on
    }

    Vec3 end = c - offset;
    transform().set_position(end);
    r->rot = quat_identity();
    m.place_own_object(*r, c);
    grounded_ = (flags & kCollisionBelow) != 0;
    flags_ = flags;
    velocity_ = dt > 0 ? (end - start) / float(dt) : Vec3(0.0f);
    return flags;
}

}  // namespace si
