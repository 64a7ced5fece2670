#pragma once
// The player's tools: a plain list of (tool, count) that the lock container and the lock-pick
// puzzle read, and that the lock pick lowers by one per broken pick.

#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace game {

struct Inventory {
    std::string tool;
    int count = 0;
    static void describe(si::RecordBuilder<Inventory>& r);
};

class LHInventory : public si::Component {
public:
    static constexpr const char* kTypeName = "LHInventory";
    std::vector<Inventory> inventory;

    static void describe(si::TypeBuilder<LHInventory>& t);

    // The entry at index, or nullptr (with a warning naming the object) when there is none.
    Inventory* entry(int index);
};

}  // namespace game
