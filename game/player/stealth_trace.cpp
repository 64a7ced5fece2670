/*
 * Writes a stealth change to the world's trace, or does nothing when there is none.
 */
#include "game/player/stealth_trace.h"

#include "engine/core/trace.h"
#include "engine/scene/world.h"

namespace game {

void trace_stealth(si::World& world, std::string_view what, bool value) {
    if (si::Trace* t = world.trace()) t->event("stealth", {{"what", what}, {"value", value}});
}

}  // namespace game
