#pragma once
// The first-person walker: moves the player's character mover and turns his view.
//
//  - Move: the touch input kit's "Horizontal" and "Vertical" axes (keys, sticks, scripts), along
//    the body's facing; walk_speed standing, crouch_speed crouched. Gravity is the physics world's.
//  - Look: "Mouse X" / "Mouse Y" (look_sensitivity degrees per unit), or a finger dragged on the
//    right half of the screen that no on-screen stick or UI element took (touch_look_sensitivity
//    degrees per pixel). The body turns left and right, the head (the camera object) up and down.
//  - Jump: the "Jump" button (Space) or the operation "Jump", from the ground, standing.
//  - Crouch: `crouched` is public and writable (a level sets it at its start, a hiding place
//    forces it); the key C and the operation "ToggleCrouch" (a crouch button) flip it. Crouched,
//    the capsule is crouch_height tall and the head lower. Standing up needs room: the toggle is
//    refused under a low ceiling (a cast upwards), and a `crouched = false` written from outside
//    waits, crouched, until there is room.
//  - Swim: swimming() is true while the mover is inside a water volume (a trigger collider whose
//    object carries WaterVolume). Swimming moves along the view in three dimensions at swim_speed,
//    with "Jump" held rising, and without gravity.
//  - A dead player (FpsPlayer on the same object) takes no more input, and while the time scale
//    is 0 (a pause screen) the view does not turn.

#include <vector>

#include "engine/scene/fields.h"

namespace si {

class CharacterMover;

// Marks a trigger collider on the same object as water.
class WaterVolume : public Component {
public:
    static constexpr const char* kTypeName = "WaterVolume";
};

class FpsWalker : public Component {
public:
    static constexpr const char* kTypeName = "FpsWalker";

    bool crouched = false;

    ObjectRef head;  // the camera object, a child of the walker's object; pitched by look
    float walk_speed = 4;
    float crouch_speed = 2;
    float swim_speed = 3;
    float jump_speed = 5;  // upward speed at take-off, metres per second
    float stand_height = 2;
    float crouch_height = 1.2f;
    float eye_below_top = 0.2f;           // the head sits this far under the top of the capsule
    float look_sensitivity = 2;           // degrees per unit of "Mouse X" / "Mouse Y"
    float touch_look_sensitivity = 0.2f;  // degrees per pixel of a drag
    float min_pitch = -80;
    float max_pitch = 80;

    static void describe(TypeBuilder<FpsWalker>& t);

    bool swimming() const { return !water_.empty(); }
    bool grounded() const;
    // The capsule's height now: stand_height, or crouch_height while crouched or waiting for room.
    float current_height() const { return low_ ? crouch_height : stand_height; }
    // Whether a standing capsule fits where the walker is now.
    bool room_to_stand() const;
    float pitch() const { return pitch_; }
    float vertical_speed() const { return vertical_speed_; }

    void ToggleCrouch();
    void Jump() { jump_requested_ = true; }

    void on_created() override;
    void on_first_frame() override;
    void on_frame() override;
    void on_disabled() override;
    void on_trigger_enter(Collider& other) override;
    void on_trigger_stay(Collider& other) override;
    void on_trigger_leave(Collider& other) override;

private:
    CharacterMover* mover() const;
    void look();
    void apply_crouch();
    void set_capsule(bool low);
    void move();
    void water_changed(bool was_swimming);

    std::vector<Ref<Collider>> water_;
    bool low_ = false;  // the capsule is crouch-sized
    bool jump_requested_ = false;
    bool controls_ = true;  // the player's input is taken this frame
    bool warned_no_mover_ = false;
    bool warned_blocked_ = false;
    float pitch_ = 0;
    float vertical_speed_ = 0;
    int look_finger_ = -1;
};

}  // namespace si
