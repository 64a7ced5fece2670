#include "kits/fps/fps_stone_thrower.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_player.h"
#include "kits/touch/touch_input.h"

namespace si {

// ----- FpsStoneThrower -----

namespace {
// Half the stone's smallest size across (metres, after scale): the sphere swept along a fast step
// must fit inside it. 0 when it has no solid collider.
float smallest_half_size(SceneObject& stone) {
    float r = 0.0f;
    for (Collider* c : stone.get_components_in_children<Collider>()) {
        if (c->is_trigger) continue;
        const ShapeDesc shape = c->shape();
        const ScaledShape s = scaled_shape(shape, c->pose().scale);
        float half = 0.0f;
        switch (shape.kind) {
            case ShapeKind::Box:
                half = std::min({s.half_extents.x, s.half_extents.y, s.half_extents.z});
                break;
            case ShapeKind::Sphere:
            case ShapeKind::Capsule:
                half = s.radius;
                break;
            case ShapeKind::Mesh:
                continue;
        }
        if (half > 0.0f && (r == 0.0f || half < r)) r = half;
    }
    return r;
}
}  // namespace

void FpsStoneThrower::describe(TypeBuilder<FpsStoneThrower>& t) {
    t.field("stone_template", &FpsStoneThrower::stone_template)
        .about("the stone: tagged Stone, with a PhysicsBody on its root");
    t.field("camera", &FpsStoneThrower::camera).about("where throws start and point; empty: this object");
    t.field("throw_speed", &FpsStoneThrower::throw_speed)
        .about("metres per second along the view, plus the thrower's own velocity");
    t.field("spawn_distance", &FpsStoneThrower::spawn_distance)
        .about("metres ahead of the camera where the stone appears");
    t.field("cooldown", &FpsStoneThrower::cooldown).about("scaled seconds between throws");
    t.field("throw_key", &FpsStoneThrower::throw_key).about("the key that throws");
    t.operation("Throw", &FpsStoneThrower::Throw)
        .about("throws a stone now (a HUD button), unless cooling down");
}

void FpsStoneThrower::on_created() {
    if (auto k = key_from_name(throw_key); k && *k != Key::None) {
        key_ = *k;
    } else {
        log_warning("FpsStoneThrower on \"{}\": throw_key \"{}\" is not a key; using F", object().path(),
                    throw_key);
        key_ = Key::F;
    }
    if (!stone_template)
        log_warning("FpsStoneThrower on \"{}\": no stone_template: it cannot throw", object().path());
}

bool FpsStoneThrower::cooling_down() const {
    return world().time().time() < last_throw_ + cooldown - Time::kEpsilon;
}

void FpsStoneThrower::on_frame() {
    World& w = world();
    if (w.time().time_scale() <= 0) return;  // not from behind a pause screen
    if (TouchInput::key_down(w, key_) || w.input().button_down("Throw")) throw_stone();
}

SceneObject* FpsStoneThrower::throw_stone() {
    if (!stone_template || cooling_down()) return nullptr;
    if (auto* player = get_component<FpsPlayer>(); player && player->dead()) return nullptr;

    const Transform& from = camera ? camera->transform() : transform();
    Vec3 forward = from.forward();
    Vec3 at = from.position() + forward * spawn_distance;
    SceneObject* stone = stone_template->instantiate(world(), at, from.rotation());
    if (!stone) return nullptr;  // the template's faults are in the log
    auto* body = stone->get_component<PhysicsBody>();
    if (!body) {
        log_error(
            "FpsStoneThrower on \"{}\": stone template \"{}\" has no PhysicsBody on its root; nothing thrown",
            object().path(), stone_template->source());
        world().destroy(*stone);
        return nullptr;
    }
    if (!stone->compare_tag("Stone") && !warned_tag_) {
        warned_tag_ = true;
        log_warning(
            "FpsStoneThrower on \"{}\": stone template \"{}\" is tagged \"{}\", not \"Stone\": what it hits "
            "will not know it for a stone",
            object().path(), stone_template->source(), stone->tag());
    }
    if (!stone->get_component<FpsStone>()) stone->add_component<FpsStone>();
    stone->get_component<FpsStone>()->sweep_radius = smallest_half_size(*stone);

    // A stone leaves the hand with the thrower's own speed added, as a real one would.
    Vec3 v = forward * throw_speed;
    if (auto* mover = get_component<CharacterMover>()) v += mover->velocity();
    body->set_velocity(v);
    last_throw_ = world().time().time();
    log_info("{} throws {}", object().path(), stone->name());
    return stone;
}

// ----- FpsStone -----

void FpsStone::sweep(PhysicsBody& body, float dt) {
    // Bullet's own continuous collision skips bodies made of several shapes, which every body here
    // is; so the stone looks ahead itself. Moving further than its own size in the coming step, it
    // would be on one side of a thin collider (one face of a mesh, a tree's bark) before the step
    // and on the other after it, never touching: it is put just short of what lies in its way,
    // keeping its speed, and the step then meets it there.
    if (sweep_radius <= 0.0f || body.is_kinematic) return;
    const Vec3 v = body.velocity();
    const float travel = magnitude(v) * dt;
    if (travel <= sweep_radius) return;
    const Vec3 dir = v / magnitude(v);
    const Vec3 from = transform().position();
    PhysicsWorld& physics = world().system<PhysicsWorld>();
    const Vec3 to = from + dir * travel;
    // A millimetre more, so that a step ending with the centre right on a face counts as crossing.
    const float reach = travel + 1e-3f;
    float nearest = reach;
    bool crosses = false;
    for (const RaycastHit& hit : physics.raycast_all(from, dir, reach, kAllLayers, QueryTriggers::Ignore)) {
        if (hit.body() == &body || !hit.collider) continue;  // its own shape
        // Only what the stone would collide with can stop it; it flies on through the rest.
        if (!physics.layers_collide(object().layer(), hit.collider->object().layer())) continue;
        // Ending the step inside a solid (a crate, a wall of some thickness), the stone is met
        // there by the step as it always has been. A surface with nothing behind it (one face of
        // a mesh) would have the stone's centre past it, and the step would push it on through.
        if (hit.collider->contains_point(to)) return;
        crosses = true;
        nearest = std::min(nearest, hit.distance);
    }
    if (!crosses) return;
    transform().set_position(from + dir * std::max(0.0f, nearest - sweep_radius));
}

void FpsStone::describe(TypeBuilder<FpsStone>& t) {
    t.field("rest_speed", &FpsStone::rest_speed)
        .about("metres per second below which the stone counts as resting");
    t.field("rest_seconds", &FpsStone::rest_seconds).about("a stone resting this long is destroyed");
    t.field("max_lifetime", &FpsStone::max_lifetime)
        .about("seconds after which the stone is destroyed anyway; 0: never");
}

void FpsStone::on_physics_step() {
    if (removing_) return;
    float dt = float(world().time().delta_time());
    age_ += dt;
    auto* body = get_component<PhysicsBody>();
    if (body) sweep(*body, dt);
    bool still = !body || body->is_sleeping() || magnitude(body->velocity()) < rest_speed;
    resting_ = still ? resting_ + dt : 0.0f;
    if (resting_ + Time::kEpsilon >= rest_seconds ||
        (max_lifetime > 0 && age_ + Time::kEpsilon >= max_lifetime)) {
        removing_ = true;
        world().destroy(object());
    }
}

}  // namespace si
