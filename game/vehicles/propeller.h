#pragma once
// Turns its object at a constant rate about its own up axis: decorative propellers, fans.

#include "engine/scene/fields.h"

namespace game {

class Propeller : public si::Component {
public:
    static constexpr const char* kTypeName = "Propeller";
    float speed = 1;  // degrees per second

    static void describe(si::TypeBuilder<Propeller>& t);
    void on_frame() override;
};

}  // namespace game
