#pragma once
// The level's bookkeeping when an enemy (or another counted thing: a supply crate, a pick-up) is
// done with: one more kill on the level state's counter, objects switched by per-object rules,
// maybe the end of the level, maybe the removal of its own object.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace game {

// When an entry of ObjectsToActivate (EnabelAfter) or ObjectsToDeActivate (DisableAfter) fires.
enum class EnabelAfter : int32_t { AllEnemyKilled = 0, ThisEnemyKilled = 1, NoOfEnemyKilled = 2 };
SI_ENUM_NAMES(EnabelAfter, "AllEnemyKilled", "ThisEnemyKilled", "NoOfEnemyKilled")
enum class DisableAfter : int32_t { AllEnemyKilled = 0, ThisEnemyKilled = 1, NoOfEnemyKilled = 2 };
SI_ENUM_NAMES(DisableAfter, "AllEnemyKilled", "ThisEnemyKilled", "NoOfEnemyKilled")

class OnEnemyDead : public si::Component {
public:
    static constexpr const char* kTypeName = "OnEnemyDead";

    // Editor-set fields, in declared order.
    int32_t NoOfEnemies = 0;
    std::vector<si::ObjectRef> ObjectsToActivate;
    std::vector<si::ObjectRef> ObjectsToDeActivate;
    std::vector<EnabelAfter> enableAfter;    // the rule of each ObjectsToActivate entry, same index
    std::vector<DisableAfter> disableAfter;  // the rule of each ObjectsToDeActivate entry
    bool WinTrigger = false;
    bool LooseTrigger = false;
    std::string LooseCondition;
    bool ToDestroy = false;

    static void describe(si::TypeBuilder<OnEnemyDead>& t);

    // Counts once per call; nothing stops a second call from counting again.
    void EnemyDead();
};

}  // namespace game
