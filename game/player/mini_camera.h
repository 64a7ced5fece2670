#pragma once
// Keeps the top-down mini-map camera above its target: after every frame the camera object takes
// the target's x and z and keeps its own height. Its rotation is left alone.

#include "engine/scene/fields.h"

namespace game {

class miniCameraScript : public si::Component {
public:
    static constexpr const char* kTypeName = "miniCameraScript";

    si::ObjectRef MiniMapTarget;

    static void describe(si::TypeBuilder<miniCameraScript>& t);
    void on_after_frame() override;

private:
    bool warned_ = false;
};

}  // namespace game
