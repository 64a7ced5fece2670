#pragma once
// A plug panel's wire: glows in the warning colour while its trigger volume overlaps another wire.
// The flag is a single bool, so a wire freed by one of two crossing wires reports no crossing.

#include <string>

#include "engine/physics/collider.h"
#include "engine/scene/fields.h"

namespace game {

class LHPanelWire : public si::Component {
public:
    static constexpr const char* kTypeName = "LHPanelWire";

    std::string panelWireTag = "LHpanelWire";
    si::Color wrongWireColor{1, 0, 0, 1};
    bool isIntersecting = false;
    si::Color defaultWireColor{0, 0, 0, 0};

    static void describe(si::TypeBuilder<LHPanelWire>& t);

    void on_first_frame() override;
    void on_trigger_enter(si::Collider& other) override;
    void on_trigger_leave(si::Collider& other) override;
};

}  // namespace game
