/*
 * Turns touches and pointer drags into named axes and adds them to the engine's own. Enabling a
 * stick lists it in the world's TouchSystem, whose input() updates the sticks in list order. They
 * share one Claims list per frame, so no finger steers two of them. Each update leaves a value in
 * the stick, and TouchInput::axis sums those values for a name. The key queries go straight to the
 * world's input.
 */
#include "kits/touch/touch_input.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "kits/touch/on_screen_stick.h"
#include "kits/touch/stick_knob.h"

namespace si {

// ----- OnScreenStick -----

void OnScreenStick::describe(TypeBuilder<OnScreenStick>& t) {
    t.field("horizontal_axis", &OnScreenStick::horizontal_axis)
        .about("the name of the stick's left-right axis");
    t.field("vertical_axis", &OnScreenStick::vertical_axis).about("the name of the stick's up-down axis");
    t.field("area", &OnScreenStick::area)
        .about(
            "[x, y, w, h] as parts of the screen from the bottom left; used when the object has no "
            "RectTransform");
    t.field("radius", &OnScreenStick::radius)
        .about("drag for full deflection, pixels; 0: half the area's shorter side");
    t.field("dead_zone", &OnScreenStick::dead_zone)
        .about("part of the radius where the axes read 0; they rise from 0 beyond it");
    t.field("fixed_centre", &OnScreenStick::fixed_centre)
        .about("centre at the area's middle instead of where the drag began");
}

float OnScreenStick::axis(std::string_view name) const {
    // Summed, so a stick with one name on both axes answers with the two together;
    // TouchInput::axis clamps the result.
    float v = 0;
    if (name == horizontal_axis) v += value_.x;
    if (name == vertical_axis) v += value_.y;
    return v;
}

bool OnScreenStick::Claims::taken(int finger) const {
    return std::find(fingers.begin(), fingers.end(), finger) != fingers.end();
}

Rect OnScreenStick::screen_area() const {
    if (auto* rt = get_component<RectTransform>()) return rt->screen_rect();
    const Input& in = world().input();
    float w = float(in.screen_width()), h = float(in.screen_height());
    // With the default area, a 1920 by 1080 screen gives a rectangle of 960 by 540 pixels at the
    // bottom left.
    return Rect{area.x * w, area.y * h, area.z * w, area.w * h};
}

float OnScreenStick::effective_radius() const {
    if (radius > 0) return radius;
    Rect r = screen_area();
    // At least 1 pixel, because callers divide by it even when the area is empty.
    return std::max(1.0f, 0.5f * std::min(r.width, r.height));
}

Vec2 OnScreenStick::knob() const {
    Vec2 d = position_ - centre_;
    float r = effective_radius();
    float len = glm::length(d);
    if (len > r) d *= r / len;
    return centre_ + d;
}

// Example: with a radius of 100 and a dead zone of 0.1, a drag of 55 pixels to the right has
// length 0.55 and gives (0.55 - 0.1) / 0.9 = 0.5.
void OnScreenStick::follow(Vec2 position) {
    position_ = position;
    Vec2 d = (position_ - centre_) / effective_radius();
    float len = glm::length(d);
    if (len > 1) {
        d /= len;
        len = 1;
    }
    // Kept below 1 so that 1 - dz is not 0, and at least 0 so that a drag of length 0 returns
    // before the division by len.
    float dz = clamp(dead_zone, 0.0f, 0.99f);
    if (len <= dz) {
        value_ = Vec2(0.0f);
        return;
    }
    value_ = d * ((len - dz) / (1 - dz) / len);
    value_.x = clamp(value_.x, -1.0f, 1.0f);
    value_.y = clamp(value_.y, -1.0f, 1.0f);
}

void OnScreenStick::update(const Input& in, Claims& claims) {
    if (finger_ == kPointer) {
        if (!in.pointer_held(0)) {
            release();
        } else {
            follow(in.pointer_position());
        }
    } else if (finger_ != kNoFinger) {
        const Touch* mine = nullptr;
        for (const Touch& t : in.touches())
            if (t.finger_id == finger_) mine = &t;
        // A touch gone from the list counts as ended, so the stick cannot stay pushed.
        if (!mine || mine->phase == TouchPhase::Ended || mine->phase == TouchPhase::Cancelled) {
            release();
        } else {
            follow(mine->position);
        }
    }
    // Tested afresh, so a stick let go above can take a new touch in the same frame.
    if (finger_ == kNoFinger) {
        Rect r = screen_area();
        auto take = [&](int finger, Vec2 at) {
            finger_ = finger;
            // Set before follow(), which measures from it. A centre at the touch starts the axes
            // at 0; a fixed one may deflect them at once.
            centre_ = fixed_centre ? r.center() : at;
            follow(at);
        };
        for (const Touch& t : in.touches()) {
            // Only a touch that begins inside counts; a finger sliding in from elsewhere does not
            // take the stick.
            if (t.phase == TouchPhase::Began && !claims.taken(t.finger_id) && r.contains(t.position)) {
                take(t.finger_id, t.position);
                break;
            }
        }
        if (finger_ == kNoFinger && in.pointer_down(0) && !claims.taken(kPointer) &&
            r.contains(in.pointer_position()))
            take(kPointer, in.pointer_position());
    }
    if (finger_ != kNoFinger) claims.fingers.push_back(finger_);
}

void OnScreenStick::release() {
    finger_ = kNoFinger;
    value_ = Vec2(0.0f);
    // Puts knob() back on the centre.
    position_ = centre_;
}

void OnScreenStick::on_enabled() {
    world().system<TouchSystem>().add(*this);
}

void OnScreenStick::on_disabled() {
    // Once off the list the stick gets no more updates, so a drag still held has to end here.
    release();
    world().system<TouchSystem>().remove(*this);
}

// ----- TouchSystem -----

void TouchSystem::add(OnScreenStick& stick) {
    // A stick listed twice would count twice in the axis sum.
    if (std::find(sticks_.begin(), sticks_.end(), &stick) == sticks_.end()) sticks_.push_back(&stick);
}

void TouchSystem::remove(OnScreenStick& stick) {
    std::erase(sticks_, &stick);
}

void TouchSystem::input() {
    OnScreenStick::Claims claims;
    // Sticks already held keep their fingers before free sticks look for new ones.
    for (OnScreenStick* s : sticks_)
        if (s->is_held()) claims.fingers.push_back(s->finger());
    for (OnScreenStick* s : sticks_) {
        // Its own claim comes out first, so a finger it lets go is free for later sticks; update()
        // claims it again if still held.
        std::erase(claims.fingers, s->finger());
        s->update(world_.input(), claims);
    }
}

// ----- TouchInput -----

namespace {
bool engine_axis(std::string_view name) {
    return name == "Horizontal" || name == "Vertical" || name == "Mouse X" || name == "Mouse Y";
}
}  // namespace

float TouchInput::axis(World& world, std::string_view name) {
    float sticks = 0;
    bool bound = false;
    if (auto* ts = world.system_if_present<TouchSystem>()) {
        for (OnScreenStick* s : ts->sticks()) {
            if (s->horizontal_axis != name && s->vertical_axis != name) continue;
            bound = true;
            sticks += s->axis(name);
        }
    }
    // A name no stick uses also goes to the engine. A key at 1 and a stick at 0.5 add up to 1.5,
    // clamped to 1.
    float keys = (engine_axis(name) || !bound) ? world.input().axis(name) : 0.0f;
    return clamp(keys + sticks, -1.0f, 1.0f);
}

bool TouchInput::key(World& world, Key key) {
    return world.input().key(key);
}
bool TouchInput::key_down(World& world, Key key) {
    return world.input().key_down(key);
}
bool TouchInput::key_up(World& world, Key key) {
    return world.input().key_up(key);
}

float TouchInput::axis(std::string_view name) {
    return axis(World::current(), name);
}
bool TouchInput::key(Key key) {
    return TouchInput::key(World::current(), key);
}
bool TouchInput::key_down(Key key) {
    return TouchInput::key_down(World::current(), key);
}
bool TouchInput::key_up(Key key) {
    return TouchInput::key_up(World::current(), key);
}

void register_touch_types() {
    TypeRegistry::global().add<OnScreenStick>();
    TypeRegistry::global().add<StickKnob>();
}

}  // namespace si
