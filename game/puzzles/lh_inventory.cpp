/*
 * Registers the tool list and gives bounds-checked access to it by index.
 */
#include "game/puzzles/lh_inventory.h"

#include "engine/core/log.h"

namespace game {

void Inventory::describe(si::RecordBuilder<Inventory>& r) {
    r.field("tool", &Inventory::tool);
    r.field("count", &Inventory::count);
}

void LHInventory::describe(si::TypeBuilder<LHInventory>& t) {
    t.field("inventory", &LHInventory::inventory)
        .about("the tools carried, each a name and a count (a lock pick uses up Bobbypins)");
}

// The pointer leads into the vector's own storage, so don't keep it across code that adds or
// removes entries.
Inventory* LHInventory::entry(int index) {
    if (index >= 0 && index < int(inventory.size())) return &inventory[size_t(index)];
    si::log_warning("LHInventory on \"{}\" has no entry {} ({} entries)", object().path(), index,
                    inventory.size());
    return nullptr;
}

}  // namespace game
