#pragma once
// The flashlight: the key F (read from the engine's keys, not the touch kit) or the operation
// Toggle (a HUD button) switches the light on the same object on and off.

#include "engine/scene/fields.h"

namespace si {
class Light;
}

namespace game {

class flashLight : public si::Component {
public:
    static constexpr const char* kTypeName = "flashLight";

    si::Ref<si::Light> fL;  // taken on the first frame

    static void describe(si::TypeBuilder<flashLight>& t);
    void on_first_frame() override;
    void on_frame() override;
    void Toggle();
};

}  // namespace game
