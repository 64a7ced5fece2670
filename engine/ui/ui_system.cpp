/*
 * Turns pointer and touch input into button clicks and advances cross-fades. Each frame input()
 * updates the hover, then feeds presses and releases to slots that remember which button went
 * down, one for the pointer and one per finger. A release clicks only if the hit test finds the
 * remembered button again. The pressed flags are rebuilt from the slots at the end, so the slots
 * are the single source for them.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_layout.h"

namespace si {

namespace {
bool is_raycast_target(const SceneObject& o) {
    for (auto& c : o.components()) {
        if (auto* g = dynamic_cast<const Graphic*>(c.get());
            g && g->raycast_target && g->active_and_enabled())
            return true;
        if (auto* b = dynamic_cast<const Button*>(c.get()); b && b->active_and_enabled()) return true;
    }
    return false;
}
}  // namespace

const SceneObject* UiSystem::hit_at(Vec2 p) const {
    const SceneObject* top = nullptr;  // the walk goes back to front: the last hit is on top
    walk_ui(world_, [&](const SceneObject& o, const UiPlacement& place) {
        if (is_raycast_target(o) && place.screen().contains(p)) top = &o;
    });
    return top;
}

Button* UiSystem::button_at(Vec2 p) const {
    const SceneObject* hit = hit_at(p);
    for (const SceneObject* o = hit; o; o = o->parent()) {
        // The first enabled button ends the climb either way: one that is not interactable gives
        // nullptr rather than passing the press to a button further up.
        for (Button* b : o->get_components<Button>())
            if (b->active_and_enabled()) return b->interactable ? b : nullptr;
    }
    return nullptr;
}

void UiSystem::press(Ref<Button>& slot, Vec2 at) {
    slot.reset(button_at(at));
}

void UiSystem::release(Ref<Button>& slot, Vec2 at) {
    Button* b = slot.get();
    // The slot is emptied before click() runs, so whatever the click sets off finds this press
    // already finished.
    slot.reset();
    if (b && button_at(at) == b) b->click();
}

void UiSystem::input() {
    Input& in = world_.input();
    Vec2 pointer = in.pointer_position();

    Button* over = button_at(pointer);
    if (Button* was = hovered_.get(); was && was != over) was->hovered_ = false;
    hovered_.reset(over);
    if (over) over->hovered_ = true;

    // Down before up: a press and release within one frame is still a click.
    if (in.pointer_down(0)) press(pointer_pressed_, pointer);
    if (in.pointer_up(0)) release(pointer_pressed_, pointer);

    for (const Touch& t : in.touches()) {
        switch (t.phase) {
            case TouchPhase::Began:
                // A press that hits no button still stores an empty Ref under the finger, which
                // replaces any older press and is skipped when flags are set.
                press(touch_pressed_[t.finger_id], t.position);
                break;
            case TouchPhase::Ended: {
                auto it = touch_pressed_.find(t.finger_id);
                if (it == touch_pressed_.end()) break;
                // The Ref is copied out because erase destroys the one in the map.
                Ref<Button> slot = it->second;
                touch_pressed_.erase(it);
                release(slot, t.position);
                break;
            }
            case TouchPhase::Cancelled:
                touch_pressed_.erase(t.finger_id);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                break;
        }
    }
    // Runs after all presses and releases, so a button pressed and let go within this frame ends
    // it unflagged.
    refresh_pressed_flags();
}

void UiSystem::refresh_pressed_flags() {
    // Clear every flag this system set, then set those still held.
    for (auto& b : flagged_)
        if (b) b->pressed_ = false;
    flagged_.clear();
    auto flag = [&](const Ref<Button>& b) {
        if (!b) return;
        b->pressed_ = true;
        flagged_.push_back(b);
    };
    flag(pointer_pressed_);
    for (auto& [finger, b] : touch_pressed_) flag(b);
}

void UiSystem::track_fade(Graphic& graphic) {
    // A second entry for the same graphic would advance its fade twice per frame.
    for (auto& g : fading_)
        if (g.get() == &graphic) return;
    fading_.emplace_back(&graphic);
}

void UiSystem::animate(double dt) {
    double unscaled = world_.time().unscaled_delta_time();
    // Fades of destroyed or disabled graphics are dropped first, so the loop below can dereference
    // each entry. The second sweep removes those that finished in this step.
    std::erase_if(fading_,
                  [](const Ref<Graphic>& g) { return !g || !g->cross_fading() || !g->active_and_enabled(); });
    for (auto& g : fading_) g->advance_fade(dt, unscaled);
    std::erase_if(fading_, [](const Ref<Graphic>& g) { return !g->cross_fading(); });
}

}  // namespace si
