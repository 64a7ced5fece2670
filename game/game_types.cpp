#include "game/game_types.h"

#include "kits/kit_types.h"

namespace game {

void register_game_types() {
    si::register_kit_types();
}

}  // namespace game
