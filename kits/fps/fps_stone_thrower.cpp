#include "kits/fps/fps_stone_thrower.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_player.h"
#include "kits/touch/touch_input.h"

namespace si {

// ----- FpsStoneThrower -----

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

    // A stone leaves the hand with the thrower's own speed added, as a real one would.
    Vec3 v = forward * throw_speed;
    if (auto* mover = get_component<CharacterMover>()) v += mover->velocity();
    body->set_velocity(v);
    last_throw_ = world().time().time();
    log_info("{} throws {}", object().path(), stone->name());
    return stone;
}

// ----- FpsStone -----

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
    bool still = !body || body->is_sleeping() || magnitude(body->velocity()) < rest_speed;
    resting_ = still ? resting_ + dt : 0.0f;
    if (resting_ + Time::kEpsilon >= rest_seconds ||
        (max_lifetime > 0 && age_ + Time::kEpsilon >= max_lifetime)) {
        removing_ = true;
        world().destroy(object());
    }
}

}  // namespace si
