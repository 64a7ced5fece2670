/*
 * Turns stick and key input into forces on the vehicle's physics body, while a separate visual
 * body is tilted for show. The first frame sets the centre of mass, the world's gravity and a full
 * engine force. Each physics step then runs FlightStep unless dead is set, damps the velocity and
 * clears the per-step turn flags. The engine force is shared state: thrust reads it, climbing,
 * descending and spool-up change it, and the rotors read it and wind it down.
 */
#include "game/vehicles/simple_heli_controller.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "game/level/object_lists.h"
#include "kits/touch/on_screen_stick.h"
#include "kits/touch/touch_input.h"

namespace game {

namespace {

constexpr float kGravity = 9.8f;
const si::Vec3 kUp{0.0f, 1.0f, 0.0f};

// A stick counts as pushed beyond half way, strictly.
bool above(float axis) {
    return axis > 0.5f;
}
bool below(float axis) {
    return axis < -0.5f;
}

}  // namespace

void simpleHeliController::describe(si::TypeBuilder<simpleHeliController>& t) {
    t.required("left_touch_controller", &simpleHeliController::left_touch_controller)
        .about("the OnScreenStick for climbing, descending and sideways movement");
    t.required("right_touch_controller", &simpleHeliController::right_touch_controller)
        .about("the OnScreenStick for forward, backward and turning");
    t.required("helibody", &simpleHeliController::helibody).about("the visual body, a child of the vehicle");
    t.field("maxEngineForce", &simpleHeliController::maxEngineForce, si::above(0)).about("full engine force");
    t.field("maxAngle", &simpleHeliController::maxAngle).about("pitch tilt of the visual body, degrees");
    t.required("heliCenter", &simpleHeliController::heliCenter)
        .about("its position becomes the physics body's centre of mass");
    t.field("maxHeight", &simpleHeliController::maxHeight).about("ceiling for the first physics step only");
    t.field("param", &simpleHeliController::param).about("multiplier of the gravity-cancelling force");
    t.field("dead", &simpleHeliController::dead)
        .about("while set, the physics step applies only velocity damping");
    t.field("stopEngine", &simpleHeliController::stopEngine)
        .about("while set, the engine force is not spooled up");
    t.field("initStateFlag", &simpleHeliController::initStateFlag)
        .about("while set, the vehicle is held still");
    t.operation("EngineSlowDown", &simpleHeliController::EngineSlowDown)
        .about("lowers the engine force by this share of the full force per second, down to three quarters");
}

float simpleHeliController::GetEngineForceValue() const {
    // An unset full force would make every ratio infinite; it is reported on the first frame.
    if (maxEngineForce <= 0) return 0;
    return curEngineForce / maxEngineForce;
}

void simpleHeliController::RotateAround(float force) {
    si::PhysicsBody* body = Body();
    if (!body || curEngineForce <= 0) return;
    const float step = float(world().time().fixed_delta_time());
    si::Vec3 w = body->angular_velocity();
    // x and z keep their current values, so the blend changes only the spin about y. At full
    // engine force with force 10 the goal is -10, and one 0.02 s step from rest reaches -0.2.
    si::Vec3 wanted{w.x, -(GetEngineForceValue() * force), w.z};
    body->set_angular_velocity(si::vec_lerp(w, wanted, step));
}

void simpleHeliController::EngineSlowDown(float value) {
    // The limit is tested before the subtraction, so the last call can land slightly under three
    // quarters. The loss uses the frame's delta time and is a per-second rate only when this is
    // called once a frame.
    if (curEngineForce > maxEngineForce * 0.75f)
        curEngineForce -= float(world().time().delta_time()) * maxEngineForce * value;
}

si::PhysicsBody* simpleHeliController::Body() {
    return get_component<si::PhysicsBody>();
}

void simpleHeliController::on_first_frame() {
    if (maxEngineForce <= 0)
        si::log_error("{}: maxEngineForce must be greater than 0, got {}", describe_owner(*this),
                      maxEngineForce);
    PlayerAnimator.reset(object().get_component_in_children<si::Animator>());
    if (!PlayerAnimator)
        si::log_warning("{}: no rider animator on the vehicle or its children", describe_owner(*this));
    // The engine starts at full force, so the first climb needs no spool-up.
    curEngineForce = maxEngineForce;
    if (si::PhysicsBody* body = Body())
        body->set_world_centre_of_mass(heliCenter->transform().position());
    else
        si::log_error("{}: the vehicle has no PhysicsBody", describe_owner(*this));
    // This is the gravity of the whole physics world, so other bodies fall by it too. The hover
    // force uses the same constant; the two must stay equal for hovering to cancel the weight.
    world().system<si::PhysicsWorld>().set_gravity(si::Vec3(0.0f, -kGravity, 0.0f));
}

void simpleHeliController::on_frame() {
    // The hold lasts until a climb in FlightStep clears the flag.
    if (!initStateFlag) return;
    if (si::PhysicsBody* body = Body()) {
        body->set_velocity(si::Vec3(0.0f));
        body->set_angular_velocity(si::Vec3(0.0f));
    }
}

void simpleHeliController::on_physics_step() {
    si::PhysicsBody* body = Body();
    if (!body) return;
    const float step = float(world().time().fixed_delta_time());
    if (!dead) FlightStep(*body, step);

    // A 0.02 s step takes away 2% of the velocity, so under steady thrust the speed levels off
    // instead of growing without end. A kinematic body is left alone.
    if (!body->is_kinematic) body->set_velocity(si::vec_lerp(body->velocity(), si::Vec3(0.0f), step));
    maxHeight = kCeiling;
    // The turn flags live for one step: FlightStep sets them while a turn is held, so that the
    // carried-on turning is not added on top of it.
    rightRotateFlag = false;
    leftRotateFlag = false;
}

void simpleHeliController::TiltTowards(si::Vec3 angles, float step) {
    si::Transform& visual = helibody->transform();
    // Each call closes only a share of the gap, 2% at a 0.02 s step, so the tilt builds up while
    // the input is held.
    visual.set_local_rotation(si::quat_lerp(visual.local_rotation(), si::euler(angles), step));
}

void simpleHeliController::FlightStep(si::PhysicsBody& body, float step) {
    using si::Key;
    si::World& w = world();
    si::Transform& t = transform();
    const float leftV = left_touch_controller->vertical();
    const float leftH = left_touch_controller->horizontal();
    const float rightV = right_touch_controller->vertical();
    const float rightH = right_touch_controller->horizontal();
    auto key = [&w](Key k) { return si::TouchInput::key(w, k); };

    // 1. Sink boost: a vehicle that sank since the last step pushes harder.
    const float height = t.position().y;
    // Compares with the height stored at the end of the last FlightStep. Sinking by 0.1 gives 12 *
    // 0.1 = 1.2 extra force for each thrust below; level or rising flight gives 0.
    const float s = height > _lastPos.y ? 0.0f : 12.0f * (_lastPos.y - height);

    // 2. Hover.
    body.add_force(kUp * body.mass * kGravity * float(param));

    // 3. Climb.
    if (above(leftV) || key(Key::Y)) {
        // The raised force already counts in this step's thrust; unless stopEngine is set, the
        // engine part at the end caps it at the full force again.
        curEngineForce += step * 10;
        // Climbing is the one input that releases a held vehicle: it makes the body dynamic and
        // ends the hold in on_frame.
        body.is_kinematic = false;
        initStateFlag = false;
        body.add_force(kUp * (s + curEngineForce) * 1.3f);
    }
    // 4. Descend, always on the full force.
    if (below(leftV) || key(Key::H)) {
        body.add_force(-kUp * (s + maxEngineForce) * 1.3f);
        curEngineForce -= step * 10;
    }
    // 5. Sideways right.
    if (above(leftH) || key(Key::J)) {
        body.add_force(t.right() * (s + curEngineForce) * 2.3f * 0.5f);
        // With maxAngle 10 the roll goal is -25 degrees.
        TiltTowards(si::Vec3(0.0f, 0.0f, maxAngle * -2.5f), step);
    }
    // 6. Sideways left.
    if (below(leftH) || key(Key::G)) {
        body.add_force(-t.right() * (s + curEngineForce) * 2.3f * 0.5f);
        TiltTowards(si::Vec3(0.0f, 0.0f, maxAngle * 2.5f), step);
    }
    // 7. Forward, else backward, else level out.
    if (above(rightV) || key(Key::W)) {
        body.add_force(t.forward() * (s + curEngineForce) * 1.3f);
        TiltTowards(si::Vec3(maxAngle, 0.0f, 0.0f), step);
    } else if (below(rightV) || key(Key::S)) {
        body.add_force(-t.forward() * (s + curEngineForce) * 1.3f);
        TiltTowards(si::Vec3(-maxAngle, 0.0f, 0.0f), step);
    } else {
        si::Transform& visual = helibody->transform();
        // This also runs during purely sideways flight and works against the roll. Tilting at rate
        // 1 and levelling at rate 1.5 balance at about 1 / 2.5 of the roll goal, so the body leans
        // by roughly maxAngle.
        visual.set_rotation(si::quat_slerp(visual.rotation(), t.rotation(), step * 1.5f));
    }
    // 8. Turn right: 23 degrees per second.
    const float d = step * 20 * 2.3f * 0.5f;
    if (above(rightH) || key(Key::D)) {
        // The carried-on rate grows with the time the turn is held: half a second gives 11.5
        // degrees per second, and a full second reaches the limit of 23.
        rightRotateAngle = std::min(rightRotateAngle + d, 23.0f);
        t.rotate_by(si::Vec3(0.0f, d, 0.0f));
        rightRotateFlag = true;
    }
    // 9. Turn left. Above 20 the carried-on rate jumps to 23: not a clamp.
    if (below(rightH) || key(Key::A)) {
        leftRotateAngle += d;
        if (leftRotateAngle > 20) leftRotateAngle = 23;
        t.rotate_by(si::Vec3(0.0f, -d, 0.0f));
        leftRotateFlag = true;
    }
    // 10. Carried-on turning after release.
    if (rightRotateAngle > 0 && !rightRotateFlag) {
        // The rate loses a share equal to step each time, 2% at 0.02 s, so after one second about
        // 37% of it is left.
        rightRotateAngle = rightRotateAngle + (0 - rightRotateAngle) * step;
        t.rotate_by(si::Vec3(0.0f, step * rightRotateAngle, 0.0f));
    }
    if (leftRotateAngle > 0 && !leftRotateFlag) {
        leftRotateAngle = leftRotateAngle + (0 - leftRotateAngle) * step;
        t.rotate_by(si::Vec3(0.0f, -(step * leftRotateAngle), 0.0f));
    }
    if (rightRotateAngle < 0) rightRotateAngle = 0;
    // 11. The rider paddles while the right stick alone is pushed; the keys do not count.
    if (si::Animator* rider = PlayerAnimator.get())
        rider->set_bool("IsPaddling", below(rightH) || above(rightH) || below(rightV) || above(rightV));
    // 12. Engine, position and ceiling.
    if (!stopEngine) {
        // A running engine never stays below half force. With a full force of 100, a value of 30
        // is lifted to 50 and then gains 2% of the missing 50, giving 51.
        if (curEngineForce < maxEngineForce * 0.5f) curEngineForce = maxEngineForce * 0.5f;
        curEngineForce = curEngineForce + (maxEngineForce - curEngineForce) * step;
        curEngineForce = std::min(curEngineForce, maxEngineForce);
    }
    // Matters while stopEngine is set: descending keeps taking force away and no spool-up restores
    // it.
    if (curEngineForce < 0) curEngineForce = 0;
    _lastPos = t.position();
    // The overshoot is the pull-down speed: 5 units above the ceiling aims for 5 units per second
    // along the vehicle's own down axis, approached by 4% in a 0.02 s step.
    if (height > maxHeight && !body.is_kinematic)
        body.set_velocity(si::vec_slerp(body.velocity(), -t.up() * (height - maxHeight), 2 * step));
}

}  // namespace game
