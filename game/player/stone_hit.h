#pragma once
// A breakable thing that stones break: every contact with an object tagged "Stone" hands 150
// damage to the framework breakable on the same object, then switches its two lists.

#include <vector>

#include "engine/scene/fields.h"

namespace game {

class Stone_Hit : public si::Component {
public:
    static constexpr const char* kTypeName = "Stone_Hit";

    static constexpr float kStoneDamage = 150;

    std::vector<si::ObjectRef> Object_To_Activate;
    std::vector<si::ObjectRef> Object_To_Deactivate;

    static void describe(si::TypeBuilder<Stone_Hit>& t);
    void on_contact_enter(const si::Contact& contact) override;

private:
    bool warned_breakable_ = false;
};

}  // namespace game
