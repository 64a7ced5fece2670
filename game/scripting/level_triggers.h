#pragma once
// Trigger volumes that end a level, fail it or switch objects when something walks (or flies) in.
// They only raise the level state's flags; GameManager runs the outcome.

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/scene/fields.h"

namespace game {

class TriggerSystem : public si::Component {
public:
    static constexpr const char* kTypeName = "TriggerSystem";
    std::vector<si::ObjectRef> ObjectsToActivate;
    std::vector<si::ObjectRef> ObjectsToDeactivate;
    std::string Tag;
    bool ToDestroy = false;
    bool WinTrigger = false;
    bool LooseTrigger = false;
    std::string LooseCondition;

    static void describe(si::TypeBuilder<TriggerSystem>& t);
    void on_trigger_enter(si::Collider& other) override;
};

class CruiseTrigger : public si::Component {
public:
    static constexpr const char* kTypeName = "CruiseTrigger";
    std::vector<si::ObjectRef> ObjectsToActivate;
    std::vector<si::ObjectRef> ObjectsToDeActivate;

    static void describe(si::TypeBuilder<CruiseTrigger>& t);
    void on_trigger_enter(si::Collider& other) override;
};

// Fails the level when the player walks in. Its cause is written first when it has one; without
// one the cause set last stays, which may be none at all (an empty failed panel) or another
// level's, so a level gives its tribes' zone a cause.
class TribesTrigger : public si::Component {
public:
    static constexpr const char* kTypeName = "TribesTrigger";
    std::string LooseCondition;

    static void describe(si::TypeBuilder<TribesTrigger>& t);
    void on_trigger_enter(si::Collider& other) override;
};

class EdgeClimbTriggerActivate : public si::Component {
public:
    static constexpr const char* kTypeName = "EdgeClimbTriggerActivate";
    si::Ref<si::BoxCollider> triggerToActivate;

    static void describe(si::TypeBuilder<EdgeClimbTriggerActivate>& t);
    void on_trigger_enter(si::Collider& other) override;
};

}  // namespace game
