#pragma once
// A crouch zone: a trigger volume that catches the player when he is inside it without crouching.
// A second after its first frame it learns the level's walker; from then on, the first physics
// step with the player inside and standing hides the in-level HUD and shows the caught sequence,
// once for that stay in the zone. Crouching again or leaving does not undo the catch; an entry
// after leaving may catch again.

#include "engine/scene/fields.h"

namespace si {
class FpsWalker;
}

namespace game {

class Crouch_Checker : public si::Component {
public:
    static constexpr const char* kTypeName = "Crouch_Checker";

    // Fields, in declared order; the first two are set at runtime.
    bool Player_Enter = false;
    si::Ref<si::FpsWalker> FP_Player;
    si::ObjectRef _Enemy;  // kept with the level data; nothing reads it
    si::ObjectRef In_Game;
    si::ObjectRef EnemyCaught;

    static void describe(si::TypeBuilder<Crouch_Checker>& t);
    void on_first_frame() override;
    void on_physics_step() override;
    void on_trigger_enter(si::Collider& other) override;
    void on_trigger_leave(si::Collider& other) override;

    si::Routine Find_Player();

    bool caught() const { return caught_; }

private:
    bool caught_ = false;  // caught during this stay in the zone
};

}  // namespace game
