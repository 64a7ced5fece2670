#pragma once
// The shark's bite zone, on a child of the shark. While the player is inside it the shark bites
// every 5 s for 10 health, and every bite stops its pursuit; 3 s after the player leaves, the
// pursuit resumes.

#include "engine/scene/fields.h"

namespace si {
class FpsPlayer;
}

namespace game {

class MoveTowards;

class AnimalTrigger : public si::Component {
public:
    static constexpr const char* kTypeName = "AnimalTrigger";

    static constexpr float kBiteDamage = 10;
    static constexpr double kBiteInterval = 5;  // scaled seconds
    static constexpr double kResumeDelay = 3;

    si::Ref<MoveTowards> Shark;  // runtime: the mover on the parent object

    static void describe(si::TypeBuilder<AnimalTrigger>& t);

    void on_first_frame() override;
    void on_trigger_enter(si::Collider& other) override;
    void on_trigger_leave(si::Collider& other) override;

    void GiveDamage(si::FpsPlayer* player);
    void StopShark();
    void MoveShark();
    si::Routine ApplyDamage(si::ObjectRef player);
    si::Routine SharkMove();

private:
    void set_move(bool move);
    void GiveDamageTo(si::SceneObject* player);  // the message form: the player's object
};

}  // namespace game
