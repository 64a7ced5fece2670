/*
 * Holds no state of its own: each press writes into the shared GameManager.
 */
#include "game/player/crouch_event.h"

#include "engine/core/log.h"
#include "game/level/game_manager.h"

namespace game {

void Crouch_Event::describe(si::TypeBuilder<Crouch_Event>& t) {
    t.operation("Crouch_Pressed", &Crouch_Event::Crouch_Pressed)
        .about("flips the level's is_Crouched flag and logs it (the walker's crouch is separate)");
}

void Crouch_Event::Crouch_Pressed() {
    // Taken by reference so that the flip lands in the shared state; the log then reads the new
    // value.
    bool& crouched = GameManager::shared().is_Crouched;
    crouched = !crouched;
    si::log_info(crouched ? "True" : "False");
}

}  // namespace game
