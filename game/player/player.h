#pragma once
// A plain steered mover for scene objects: every frame the touch input kit's "Horizontal" axis
// turns the object about its own vertical axis and "Vertical" moves it along its own forward axis.

#include "engine/scene/fields.h"

namespace game {

class Player : public si::Component {
public:
    static constexpr const char* kTypeName = "Player";

    float movementSpeed = 10;  // world units per second at full axis
    float turningSpeed = 60;   // degrees per second at full axis

    static void describe(si::TypeBuilder<Player>& t);
    void on_frame() override;
};

}  // namespace game
