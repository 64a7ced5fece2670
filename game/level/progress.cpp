/*
 * Looks up stored-progress keys, reads how many levels are unlocked and logs the level progression
 * event.
 */
#include "game/level/progress.h"

#include "engine/scene/world.h"
#include "engine/settings/settings.h"
#include "kits/analytics/analytics_logger.h"

namespace game {

const StoredKey* find_stored_key(std::string_view key) {
    for (const StoredKey& k : kStoredKeys)
        if (k.key == key) return &k;
    return nullptr;
}

int levels_unlocked() {
    // With nothing stored yet, level 1 counts as unlocked.
    return si::World::current().settings().get_int(kLevelsUnlocked, 1);
}

void send_level_progression(std::string_view parameter, int number) {
    si::AnalyticsLogger::current().log_event("LevelProgression", parameter, "Level" + std::to_string(number));
}

}  // namespace game
