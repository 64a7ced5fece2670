#pragma once
// A one-shot volume: the first enemy that walks in makes one patrolling NPC of the first-person
// framework stop and stand watch for 10 s; then the NPC patrols again and the volume is gone.

#include "engine/scene/fields.h"

namespace si {
class FpsNpc;
}

namespace game {

class Enemy_ : public si::Component {
public:
    static constexpr const char* kTypeName = "Enemy_";

    si::Ref<si::FpsNpc> AI_Enemy;
    si::ObjectRef Way;  // kept for the level data; nothing uses it

    static void describe(si::TypeBuilder<Enemy_>& t);

    void on_trigger_enter(si::Collider& other) override;
    si::Routine Wait();
};

}  // namespace game
