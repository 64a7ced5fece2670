/*
 * Adds the Fade and Timer component types to the process-wide type registry.
 */
#include "game/level/level_timer_types.h"

#include "engine/scene/fields.h"
#include "game/level/fade.h"
#include "game/level/timer.h"

namespace game {

void register_level_timer_types() {
    auto& r = si::TypeRegistry::global();
    r.add<Fade>();
    r.add<Timer>();
}

}  // namespace game
