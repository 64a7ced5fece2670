#pragma once
// A trigger volume in front of a lock: when the player walks in, the level's fader fades out,
// switches the two lists and fades back in; 2 s after the entry the lock container is activated
// (no tap needed) and the trigger removes itself. It works once.

#include <vector>

#include "engine/physics/collider.h"
#include "engine/scene/fields.h"

namespace game {

class LHContainer;

class Open_Lock_Trigger : public si::Component {
public:
    static constexpr const char* kTypeName = "Open_Lock_Trigger";
    std::vector<si::ObjectRef> ObjectsToActivate;
    std::vector<si::ObjectRef> ObjectsToDeactivate;
    si::Ref<LHContainer> DoorObj;

    static void describe(si::TypeBuilder<Open_Lock_Trigger>& t);
    void on_trigger_enter(si::Collider& other) override;
    si::Routine WaitToFade();
};

}  // namespace game
