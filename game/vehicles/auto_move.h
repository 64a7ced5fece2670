#pragma once
// Bobs an object sideways or up and down while the helicopter (the object named "Helicopter") is
// inside this object's trigger volume. The offsets add up frame by frame, so the drift depends on
// the frame rate; when the helicopter leaves, the object jumps to local (0, 0, 0).

#include "engine/scene/fields.h"

namespace game {

class autoMove : public si::Component {
public:
    static constexpr const char* kTypeName = "autoMove";

    si::ObjectRef moveObj;  // moved by its local position
    bool moveFlag = false;  // moving is allowed at all
    bool upDownFlag = false;
    bool rightLeftFlag = false;
    bool noticeTrigger = false;  // runtime: the helicopter is inside
    si::Vec3 _position{0.0f};    // runtime: written to moveObj every frame

    static void describe(si::TypeBuilder<autoMove>& t);

    void on_first_frame() override;
    void on_frame() override;
    void on_trigger_enter(si::Collider& other) override;
    void on_trigger_leave(si::Collider& other) override;
};

}  // namespace game
