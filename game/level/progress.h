#pragma once
// The stored-progress keys, the scene numbering and the one analytics event.

#include <string>
#include <string_view>

namespace game {

// Stored settings keys (integers; read with the defaults below, never deleted).
inline constexpr std::string_view kLevelsUnlocked = "LevelsUnlocked";                // default 1
inline constexpr std::string_view kShowConsent = "showConsent";                      // default 0
inline constexpr std::string_view kSetConsent = "setConsent";                        // default 0
inline constexpr std::string_view kComingFromOtherScene = "Coming_From_OtherScene";  // default 0

// Every key the game reads, with the values play can give it, for tools that write them by hand.
struct StoredKey {
    std::string_view key;
    int default_value;
    int min, max;  // through play; the rewarded video can raise "LevelsUnlocked" past max
};
inline constexpr StoredKey kStoredKeys[] = {
    {kLevelsUnlocked, 1, 1, 8},
    {kShowConsent, 0, 0, 1},
    {kSetConsent, 0, 0, 1},
    {kComingFromOtherScene, 0, 0, 1},
};
const StoredKey* find_stored_key(std::string_view key);  // null for a key the game does not use

// Build indices: level n is scene n; the menu holds the main menu and the level selection.
inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 8;
inline constexpr int kMenuScene = 9;

int levels_unlocked();  // "LevelsUnlocked", default 1

// "LevelProgression" with one parameter whose value is "Level" followed by the number.
void send_level_progression(std::string_view parameter, int number);

}  // namespace game
