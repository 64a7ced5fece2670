#pragma once
// A world with the game's component types and a trace, for tests that build their scene in code.

#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "game/game_types.h"

namespace game::test {

struct TracedGameWorld {
    si::Trace trace;
    si::World w{[this] {
        register_game_types();
        si::WorldOptions o;
        o.trace = &trace;
        return o;
    }()};
};

}  // namespace game::test
