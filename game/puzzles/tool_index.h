#pragma once
// A process-wide tool index of one puzzle class: which entry of the player's LHInventory holds
// the tool that puzzle needs. It lives with the running game, so each test starts from 0.

#include "engine/scene/world.h"

namespace game {

template <typename Puzzle>
struct ToolIndex : si::WorldSystem {
    explicit ToolIndex(si::World&) {}
    int value = 0;
    static int& of_current() { return si::World::current().system<ToolIndex<Puzzle>>().value; }
};

}  // namespace game
