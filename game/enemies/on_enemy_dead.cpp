/*
 * Counts a death on the level's shared state and carries out what hangs on the new total.
 * EnemyDead raises the counter, apply walks the two object lists and asks fires whether each
 * entry's rule holds, and then the level may be marked complete or failed. The counter belongs to
 * GameManager, so it is common to all OnEnemyDead components, while NoOfEnemies and the lists are
 * each component's own.
 */
#include "game/enemies/on_enemy_dead.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "game/level/game_manager.h"
#include "game/level/object_lists.h"

namespace game {

namespace {

// Equalities, not at-least tests: a rule fires only on the call that makes the count its target.
bool fires(int rule, int killed, int to_kill, int no_of_enemies) {
    // With to_kill 5 and no_of_enemies 3, the third death fires NoOfEnemyKilled and the fifth
    // AllEnemyKilled, while ThisEnemyKilled fires on each call.
    switch (rule) {
        case int(EnabelAfter::AllEnemyKilled):
            return killed == to_kill;
        case int(EnabelAfter::ThisEnemyKilled):
            return true;
        case int(EnabelAfter::NoOfEnemyKilled):
            return killed == no_of_enemies;
        default:
            return false;  // a number outside the enum from scene data: nothing
    }
}

// Rule is EnabelAfter or DisableAfter. Both number their values alike, so the cast to int lets one
// fires serve both; renumbering one enum alone would break the other's rules.
template <typename Rule>
void apply(const OnEnemyDead& c, const std::vector<si::ObjectRef>& list, const std::vector<Rule>& rules,
           bool active, const char* list_field, const char* rule_field) {
    const auto& level = GameManager::shared();
    for (size_t i = 0; i < list.size(); ++i) {
        // A shorter rule list is a fault of the level data: the entries without a rule stay as
        // they are, and the line says which.
        if (i >= rules.size()) {
            si::log_warning("OnEnemyDead on \"{}\": {}[{}] has no rule in {} ({} entr{}); left as it is",
                            c.object().path(), list_field, i, rule_field, rules.size(),
                            rules.size() == 1 ? "y" : "ies");
            continue;
        }
        if (!fires(int(rules[i]), level.EnemiesKilled, level.EnemiesToKill, c.NoOfEnemies)) continue;
        if (list[i])
            list[i]->set_active(active);
        else
            si::log_error("{}: {}[{}] is not set; skipped", describe_owner(c), list_field, i);
    }
}

}  // namespace

void OnEnemyDead::describe(si::TypeBuilder<OnEnemyDead>& t) {
    t.field("NoOfEnemies", &OnEnemyDead::NoOfEnemies)
        .about("the kill count at which `NoOfEnemyKilled` entries fire");
    t.field("ObjectsToActivate", &OnEnemyDead::ObjectsToActivate).about("objects to switch on");
    t.field("ObjectsToDeActivate", &OnEnemyDead::ObjectsToDeActivate).about("objects to switch off");
    t.field("enableAfter", &OnEnemyDead::enableAfter)
        .about("rule for each entry of `ObjectsToActivate`, same index; at least as long as that list");
    t.field("disableAfter", &OnEnemyDead::disableAfter)
        .about("rule for each entry of `ObjectsToDeActivate`, same index; at least as long as that list");
    t.field("WinTrigger", &OnEnemyDead::WinTrigger).about("complete the level");
    t.field("LooseTrigger", &OnEnemyDead::LooseTrigger)
        .about("fail the level (only when `WinTrigger` is false)");
    t.field("LooseCondition", &OnEnemyDead::LooseCondition)
        .about("the failure cause handed to the level state");
    t.field("ToDestroy", &OnEnemyDead::ToDestroy).about("remove the own scene object at the end");
    t.operation("EnemyDead", &OnEnemyDead::EnemyDead)
        .about("counts a death; at NoOfEnemies kills, switches the lists and may end the level");
}

void OnEnemyDead::EnemyDead() {
    GameManager::Shared& level = GameManager::shared();
    // Raised before the lists are walked, because the rules compare against the total that
    // includes this death: a target of 1 must match on the first call.
    level.EnemiesKilled = level.EnemiesKilled + 1;
    apply(*this, ObjectsToActivate, enableAfter, true, "ObjectsToActivate", "enableAfter");
    apply(*this, ObjectsToDeActivate, disableAfter, false, "ObjectsToDeActivate", "disableAfter");
    // Neither flag looks at the kill count, and a set WinTrigger rules out the failure branch.
    if (WinTrigger) {
        level.Level_Complete = true;
    } else if (LooseTrigger) {
        // The cause goes in before the flag, so it is already there when Level_Failed turns true.
        level.LevelFailed_Cause = LooseCondition;
        level.Level_Failed = true;
    }
    if (ToDestroy) world().destroy(object());  // at the end of this frame
}

}  // namespace game
