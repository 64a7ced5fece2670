/*
 * Turns input into the player's looking, walking, jumping, crouching and swimming. In on_frame,
 * look turns the body and head, apply_crouch fits the capsule to the wish in crouched, and move
 * hands one displacement to the CharacterMover, so this frame's view and crouch already count in
 * its movement. Trigger events keep the list water_, which decides between swimming and walking.
 * vertical_speed_ carries falls and jumps from frame to frame. on_created repairs inconsistent
 * scene values first, because the later clamps and capsule sums rely on them.
 */
#include "kits/fps/fps_walker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "kits/fps/fps_player.h"
#include "kits/touch/on_screen_stick.h"
#include "kits/touch/touch_input.h"

namespace si {

namespace {

// Falling faster than this does not happen in air.
constexpr float kMaxFallSpeed = 50;

// Used to keep the walker's own colliders, and those of its children, from counting as a ceiling.
bool owned_by(const Collider& c, const SceneObject& owner) {
    return &c.object() == &owner || c.object().is_descendant_of(owner);
}

// Brings an angle into the range from -180 up to but not including 180, so 350 becomes -10 and 190
// becomes -170. The pitch limits are signed: without this, a head tilted up by 10 degrees and read
// as 350 would be clamped to the lowest look.
float signed_angle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a >= 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

}  // namespace

void FpsWalker::describe(TypeBuilder<FpsWalker>& t) {
    t.field("crouched", &FpsWalker::crouched)
        .about("crouching now; writable at any time (a level start, a hiding place)");
    t.field("head", &FpsWalker::head).about("the camera object, a child; it is pitched, the body is turned");
    t.field("walk_speed", &FpsWalker::walk_speed).about("metres per second at full axis, standing");
    t.field("crouch_speed", &FpsWalker::crouch_speed).about("metres per second at full axis, crouched");
    t.field("swim_speed", &FpsWalker::swim_speed).about("metres per second at full axis, in water");
    t.field("jump_speed", &FpsWalker::jump_speed).about("upward speed at take-off, metres per second");
    t.field("stand_height", &FpsWalker::stand_height)
        .about("the capsule's height standing, metres; the feet stay put");
    t.field("crouch_height", &FpsWalker::crouch_height).about("the capsule's height crouched, metres");
    t.field("eye_below_top", &FpsWalker::eye_below_top).about("metres the head sits under the capsule's top");
    t.field("look_sensitivity", &FpsWalker::look_sensitivity)
        .about("degrees per unit of the Mouse X / Mouse Y axes");
    t.field("touch_look_sensitivity", &FpsWalker::touch_look_sensitivity)
        .about("degrees per pixel of a finger dragged on the right half of the screen");
    t.field("min_pitch", &FpsWalker::min_pitch).about("the highest look, degrees (negative looks up)");
    t.field("max_pitch", &FpsWalker::max_pitch).about("the lowest look, degrees (positive looks down)");
    t.operation("ToggleCrouch", &FpsWalker::ToggleCrouch)
        .about("crouches or stands up (refused under a low ceiling)");
    t.operation("Jump", &FpsWalker::Jump).about("jumps, from the ground and standing");
}

CharacterMover* FpsWalker::mover() const {
    return get_component<CharacterMover>();
}

bool FpsWalker::grounded() const {
    CharacterMover* m = mover();
    return m && m->is_grounded();
}

void FpsWalker::on_created() {
    const std::string where = object().path();
    CharacterMover* m = mover();
    if (!m) {
        log_warning("FpsWalker on \"{}\": no CharacterMover on the object: the walker cannot move", where);
        warned_no_mover_ = true;
    }
    // An upright capsule cannot be shorter than its two round ends: a radius of 0.4 needs at least
    // 0.8.
    float least = m ? 2 * m->radius : 0.0f;
    if (!(stand_height > least)) {
        log_warning("FpsWalker on \"{}\": stand_height {} does not fit the capsule (at least {}); using {}",
                    where, stand_height, least, m ? m->height : 2.0f);
        stand_height = m ? std::max(m->height, least) : 2.0f;
    }
    if (!(crouch_height >= least) || crouch_height > stand_height) {
        // stand_height has been repaired by now, so the bounds are in order. With a radius of 0.4
        // and stand_height 1.8, a crouch_height of 0.5 becomes 0.8 and one of 2 becomes 1.8.
        float fixed = std::clamp(crouch_height, least, stand_height);
        log_warning("FpsWalker on \"{}\": crouch_height {} must lie between {} and stand_height {}; using {}",
                    where, crouch_height, least, stand_height, fixed);
        crouch_height = fixed;
    }
    // std::clamp requires its lower bound not to be above the upper one, and pitch_ is clamped
    // with these two.
    if (min_pitch > max_pitch) {
        log_warning("FpsWalker on \"{}\": min_pitch {} is above max_pitch {}; swapped", where, min_pitch,
                    max_pitch);
        std::swap(min_pitch, max_pitch);
    }
    if (head && !head->is_descendant_of(object()))
        log_warning(
            "FpsWalker on \"{}\": head \"{}\" is not a child of the walker: it will not turn with the body",
            where, head->path());
}

void FpsWalker::on_first_frame() {
    if (head)
        pitch_ = std::clamp(signed_angle(head->transform().local_euler_angles().x), min_pitch, max_pitch);
    // The walker owns the capsule's height from now on; a level may have set crouched already.
    set_capsule(crouched);
}

void FpsWalker::on_frame() {
    CharacterMover* m = mover();
    if (!m) {
        if (!warned_no_mover_)
            log_warning("FpsWalker on \"{}\": no CharacterMover on the object", object().path());
        warned_no_mover_ = true;
        return;
    }
    // Empty references go before move asks swimming(), so water that no longer exists does not
    // hold the walker afloat.
    std::erase_if(water_, [](const Ref<Collider>& r) { return !r; });

    World& w = world();
    // A dead player goes limp (he still falls); while the game is paused nothing turns.
    auto* player = get_component<FpsPlayer>();
    controls_ = !(player && player->dead()) && w.time().time_scale() > 0;
    if (controls_) {
        if (TouchInput::key_down(w, Key::C)) ToggleCrouch();
        if (w.input().button_down("Jump")) jump_requested_ = true;
        look();
    }
    // Runs without controls too, because crouched can also be written from outside.
    apply_crouch();
    move();
    // A jump request lasts for one frame: pressed in mid-air or while crouched, it is dropped and
    // not saved for the landing.
    jump_requested_ = false;
}

void FpsWalker::on_disabled() {
    // Read before the list is cleared, so that the end of swimming is reported just when there was
    // some.
    bool was = swimming();
    water_.clear();
    look_finger_ = -1;
    if (was) water_changed(true);
}

// ----- look -----

void FpsWalker::look() {
    World& w = world();
    const Input& in = w.input();
    // The pointer's axes straight from the engine: the touch kit clamps its axes to [-1, 1].
    float yaw = in.axis("Mouse X") * look_sensitivity;
    float up = in.axis("Mouse Y") * look_sensitivity;

    // A finger on the right half of the screen looks around, unless a stick or the UI took it.
    const auto* sticks = w.system_if_present<TouchSystem>();
    const auto* ui = w.system_if_present<UiSystem>();
    // True for a finger that an on-screen stick holds or that lies on a UI element; such a finger
    // must not turn the view as well.
    auto claimed = [&](const Touch& t) {
        if (sticks)
            for (const OnScreenStick* s : sticks->sticks())
                if (s->finger() == t.finger_id) return true;
        return ui && ui->hit_at(t.position) != nullptr;
    };
    bool finger_seen = false;
    for (const Touch& t : in.touches()) {
        if (t.finger_id == look_finger_) {
            finger_seen = true;
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
                look_finger_ = -1;
            } else {
                yaw += t.delta.x * touch_look_sensitivity;
                up += t.delta.y * touch_look_sensitivity;
            }
        }
    }
    // The finger may vanish from the list without an Ended or Cancelled phase; forgetting it here
    // lets another one take over.
    if (!finger_seen) look_finger_ = -1;
    // A new finger is chosen after the drag loop, so its movement starts to count in the next
    // frame. One finger is followed at a time; others that begin meanwhile are not taken up later,
    // as they are no longer in their Began phase.
    if (look_finger_ == -1) {
        for (const Touch& t : in.touches()) {
            if (t.phase == TouchPhase::Began && t.position.x >= 0.5f * float(in.screen_width()) &&
                !claimed(t)) {
                look_finger_ = t.finger_id;
                break;
            }
        }
    }

    // Yaw turns the whole body about the world's upright axis while pitch goes to the head alone,
    // so looking up or down does not tilt the capsule's object.
    if (yaw != 0) transform().rotate_by(Vec3(0, 1, 0), yaw, Space::World);
    // Positive pitch looks down: moving the pointer up looks up.
    pitch_ = std::clamp(pitch_ - up, min_pitch, max_pitch);
    if (head) head->transform().set_local_rotation(euler(Vec3(pitch_, 0, 0)));
}

// ----- crouch -----

void FpsWalker::ToggleCrouch() {
    // Changes the wish alone; apply_crouch resizes the capsule later.
    if (!crouched) {
        crouched = true;
        return;
    }
    // Room is tested just when the capsule is really low. A crouch that was asked for but not yet
    // applied can be taken back freely.
    if (low_ && !room_to_stand()) {
        log_info("{} cannot stand up here: no room above", object().path());
        return;
    }
    crouched = false;
}

void FpsWalker::apply_crouch() {
    // crouched is what is wanted and low_ is what the capsule has. While they differ for lack of
    // room, the test repeats each frame, so the walker rises by itself once the space is clear;
    // warned_blocked_ keeps the log to one line until he has stood up.
    if (crouched == low_) return;
    if (crouched) {
        set_capsule(true);
        return;
    }
    if (room_to_stand()) {
        set_capsule(false);
        warned_blocked_ = false;
    } else if (!warned_blocked_) {
        warned_blocked_ = true;
        log_info("{} stays crouched until there is room to stand", object().path());
    }
}

void FpsWalker::set_capsule(bool low) {
    CharacterMover* m = mover();
    if (!m) return;
    // The first call, from on_first_frame, may find nothing changed and then sets the sizes
    // without a log line.
    if (low != low_) log_info("{} {}", object().path(), low ? "crouches" : "stands up");
    low_ = low;
    // The feet stay where they are; the capsule grows or shrinks from them.
    float bottom = m->centre.y - 0.5f * m->height;
    // With centre.y 0.9 and height 1.8 the bottom is at 0. A new height of 1.0 puts the centre at
    // 0.5 and the head at 1.0 less eye_below_top. The bottom must be worked out before the height
    // is overwritten.
    float h = current_height();
    m->height = h;
    m->centre.y = bottom + 0.5f * h;
    if (head) {
        Vec3 p = head->transform().local_position();
        p.y = bottom + h - eye_below_top;
        head->transform().set_local_position(p);
    }
    // The next move sweeps the new capsule, not the one of the last physics step.
    if (auto* physics = world().system_if_present<PhysicsWorld>()) physics->sync_transforms();
}

// Tells whether the standing capsule would fit above the present feet. It answers true when there
// is nothing to test: no mover, a capsule that is not low, or no physics world.
bool FpsWalker::room_to_stand() const {
    CharacterMover* m = mover();
    if (!m || !low_) return true;
    auto* physics = world().system_if_present<PhysicsWorld>();
    if (!physics) return true;

    // The mover's capsule stays upright; its centre is offset in world axes.
    Vec3 centre = transform().position() + m->centre;
    float bottom = centre.y - 0.5f * m->height;
    float top = bottom + stand_height;
    float r = m->radius;
    auto blocked_by = [&](const Collider* c) { return c && !c->is_trigger && !owned_by(*c, object()); };

    // Casts from the middle of the low capsule up to where the standing head would be, along the
    // axis and around its rim, so that a beam over one shoulder counts too.
    const Vec3 offsets[] = {
        {0, 0, 0}, {0.7f * r, 0, 0}, {-0.7f * r, 0, 0}, {0, 0, 0.7f * r}, {0, 0, -0.7f * r}};
    // With the feet at 0, a low height of 1.0 and stand_height 1.8, the casts start at 0.5 and
    // reach 1.3 up, plus the skin.
    float reach = top - centre.y + m->skin_width;
    for (Vec3 o : offsets) {
        for (const RaycastHit& hit : physics->raycast_all(centre + o, Vec3(0, 1, 0), reach,
                                                          kDefaultRaycastMask, QueryTriggers::Ignore))
            if (blocked_by(hit.collider.get())) return false;
    }
    // And the standing capsule's top, which the casts may pass beside.
    Vec3 top_sphere(centre.x, top - r, centre.z);
    // The sphere is smaller than the capsule by the skin width, so a wall the walker merely stands
    // against does not count as blocking; the 0.01 keeps its radius above zero.
    for (Collider* c : physics->overlap_sphere(top_sphere, std::max(0.01f, r - m->skin_width),
                                               kDefaultRaycastMask, QueryTriggers::Ignore))
        if (blocked_by(c)) return false;
    return true;
}

// ----- moving -----

void FpsWalker::move() {
    CharacterMover* m = mover();
    World& w = world();
    float dt = float(w.time().delta_time());
    // No time has passed, so there is nothing to move, and the speed is left as it was.
    if (dt <= 0) return;
    float h = controls_ ? TouchInput::axis(w, "Horizontal") : 0.0f;
    float v = controls_ ? TouchInput::axis(w, "Vertical") : 0.0f;

    Vec3 velocity(0.0f);
    if (swimming()) {
        // Along the view, up and down included; "Jump" held rises. No gravity in water.
        const Transform& view = head ? head->transform() : transform();
        Vec3 dir = view.forward() * v + view.right() * h;
        if (controls_ && w.input().button("Jump")) dir += Vec3(0, 1, 0);
        // Both axes at 1 would give a length of about 1.41 and make diagonals faster. Shorter
        // input keeps its length, so a half-pushed stick moves at half speed.
        if (magnitude(dir) > 1) dir = normalized(dir);
        velocity = dir * swim_speed;
        vertical_speed_ = 0;
    } else {
        // Flattened onto the ground plane and brought back to length 1, so a tilted body does not
        // walk more slowly or into the ground.
        Vec3 forward = normalized(project_on_plane(transform().forward(), Vec3(0, 1, 0)));
        Vec3 right = normalized(project_on_plane(transform().right(), Vec3(0, 1, 0)));
        Vec3 dir = forward * v + right * h;
        if (magnitude(dir) > 1) dir = normalized(dir);
        velocity = dir * (low_ ? crouch_speed : walk_speed);

        float g = 0;
        if (auto* physics = w.system_if_present<PhysicsWorld>()) g = physics->gravity().y;
        // The mover may still report ground just after take-off; without the speed test the rise
        // would be taken for standing and cancelled.
        bool on_ground = m->is_grounded() && vertical_speed_ <= 0;
        if (on_ground) {
            // Starts again from one frame of gravity instead of adding up, so stepping off an edge
            // begins a slow fall and not one at the speed gathered while standing.
            vertical_speed_ = g * dt;
            if (jump_requested_ && !low_) {
                vertical_speed_ = jump_speed;
                // Skips the downward press below, which would swallow the take-off.
                on_ground = false;
            }
        } else {
            // Gravity's y is negative: at -9.81 and a frame of 0.02 s, about 0.2 is taken off per
            // frame until the limit of -50.
            vertical_speed_ = std::max(-kMaxFallSpeed, vertical_speed_ + g * dt);
        }
        velocity.y = vertical_speed_;
        if (on_ground) {
            // Pressed down by more than the mover's skin, so it finds the ground again every move
            // (and follows it down slopes and steps); off an edge it then falls.
            Vec3 delta = velocity * dt;
            // With a skin of 0.08 this moves down at least 0.17, while one frame of gravity alone
            // would give only about 0.004 at 0.02 s.
            delta.y = std::min(delta.y, -(2 * m->skin_width + 0.01f));
            m->move(delta);
            return;
        }
    }

    uint32_t flags = m->move(velocity * dt);
    // Without this the walker would hang under a ceiling until gravity had used up the rest of the
    // jump.
    if ((flags & kCollisionAbove) && vertical_speed_ > 0) vertical_speed_ = 0;
}

// ----- water -----

void FpsWalker::on_trigger_enter(Collider& other) {
    if (!other.object().get_component<WaterVolume>()) return;
    // Stay events repeat for the same collider, so each one is listed once.
    if (std::find(water_.begin(), water_.end(), Ref<Collider>(&other)) != water_.end()) return;
    bool was = swimming();
    water_.emplace_back(&other);
    // Entering a second, overlapping volume is no new start, so the vertical speed and the log are
    // left alone.
    if (!was) water_changed(false);
}

// Stays come every step: a walker switched on again inside the water finds it this way.
void FpsWalker::on_trigger_stay(Collider& other) {
    on_trigger_enter(other);
}

void FpsWalker::on_trigger_leave(Collider& other) {
    bool was = swimming();
    std::erase_if(water_, [&](const Ref<Collider>& r) { return !r || r.get() == &other; });
    // Leaving one of two overlapping volumes keeps the other in the list, and the swim goes on.
    if (was && !swimming()) water_changed(true);
}

void FpsWalker::water_changed(bool was_swimming) {
    log_info("{} {}", object().path(), was_swimming ? "stops swimming" : "starts swimming");
    // A fall is not carried into the water, and gravity starts from zero on the way out.
    vertical_speed_ = 0;
}

}  // namespace si
