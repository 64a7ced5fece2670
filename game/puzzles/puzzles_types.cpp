/*
 * Adds nine puzzle types to the process-wide registry in one call. Each add needs the complete
 * class, so a new type needs both its header among the includes and its own line in the function.
 */
#include "game/puzzles/puzzles_types.h"

#include "engine/scene/fields.h"
#include "game/puzzles/lh_bomb_lock_test.h"
#include "game/puzzles/lh_container.h"
#include "game/puzzles/lh_inventory.h"
#include "game/puzzles/lh_panel_lock.h"
#include "game/puzzles/lh_panel_wire.h"
#include "game/puzzles/lock_pick.h"
#include "game/puzzles/open_lock_trigger.h"
#include "game/puzzles/tube_mesh.h"

namespace game {

void register_puzzles_types() {
    auto& r = si::TypeRegistry::global();
    r.add<LHInventory>();
    r.add<LHContainer>();
    r.add<CustomLHLock>();
    r.add<LHLock>();
    r.add<Open_Lock_Trigger>();
    r.add<LHbombLockTest>();
    r.add<LHPanelLock>();
    r.add<LHPanelWire>();
    r.add<TubeMesh>();
}

}  // namespace game
