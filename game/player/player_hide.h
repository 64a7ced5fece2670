#pragma once
// A hiding place. Hide swaps the player's visible objects for the hiding-place objects, moves him
// in (through the inside marker), forces him crouched and takes away one enemy's attack reach;
// Show undoes it and gives the enemy a fixed reach of 30. The keys P and O do the same as the
// buttons; with both down in one frame the player ends outside (Hide, then Show).

#include <vector>

#include "engine/scene/fields.h"

namespace si {
class FpsNpc;
class FpsWalker;
}  // namespace si

namespace game {

class Player_Hide : public si::Component {
public:
    static constexpr const char* kTypeName = "Player_Hide";

    // The enemy's reach after Show, whatever it was before Hide (world units).
    static constexpr float kShownAttackRange = 30;

    si::Ref<si::FpsNpc> _AI;
    si::Ref<si::FpsWalker> FPS_RWalker;
    si::ObjectRef Btn_Hide;
    si::ObjectRef Btn_Show;
    std::vector<si::ObjectRef> Player_Objects;
    std::vector<si::ObjectRef> Hide_Objects;
    si::ObjectRef Inside_Offset;
    si::ObjectRef Outside_Offset;

    static void describe(si::TypeBuilder<Player_Hide>& t);
    void on_frame() override;

    void Hide();
    void Show();
};

}  // namespace game
