#pragma once
// The flashlight: its key (L unless set; read from the engine's keys, not the touch kit) or the
// operation Toggle (a HUD button) switches the light on the same object on and off. Its key is
// not F, the stone thrower's, so that a throw never switches the light.

#include <string>

#include "engine/input/keys.h"
#include "engine/scene/fields.h"

namespace si {
class Light;
}

namespace game {

class flashLight : public si::Component {
public:
    static constexpr const char* kTypeName = "flashLight";

    si::Ref<si::Light> fL;  // taken on the first frame
    std::string key = "L";

    static void describe(si::TypeBuilder<flashLight>& t);
    void on_created() override;
    void on_first_frame() override;
    void on_frame() override;
    void Toggle();

private:
    si::Key key_ = si::Key::L;
};

}  // namespace game
