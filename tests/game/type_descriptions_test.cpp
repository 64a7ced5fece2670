// Every registered component type tells a level designer what each of its fields, operations and
// routines is: the type reference (`silent-isle types`, docs/types.md) has no blank lines to guess.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/routine.h"
#include "engine/scene/type_info.h"
#include "game/game_types.h"

namespace game {
namespace {

// What a type declares itself; inherited entries are the base type's to describe.
template <typename List>
void note_blank(const si::TypeInfo& t, const char* kind, const List& list,
                std::vector<std::string>& missing) {
    for (const auto& e : list)
        if (e.description.empty()) missing.push_back(t.name + " " + kind + " " + e.name);
}

TEST(TypeDescriptions, EveryRegisteredFieldOperationAndRoutineIsDescribed) {
    register_game_types();
    std::vector<std::string> missing;
    for (const si::TypeInfo* t : si::TypeRegistry::global().all()) {
        note_blank(*t, "field", t->fields, missing);
        note_blank(*t, "operation", t->operations, missing);
        note_blank(*t, "routine", t->routines, missing);
    }
    std::string list;
    for (const std::string& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "give these a one-line .about(...) where the type is described:" << list;
}

// A description lands on what was added just before it, whichever kind that was.
struct Described : si::Component {
    static constexpr const char* kTypeName = "DescribedForTest";
    float speed = 1;
    void Go() {}
    si::Routine Wander();
    static void describe(si::TypeBuilder<Described>& t) {
        t.field("speed", &Described::speed).about("metres per second");
        t.operation("Go", &Described::Go).about("sets off");
        t.routine("Wander", &Described::Wander).about("walks about until stopped");
    }
};
si::Routine Described::Wander() {
    co_return;
}

TEST(TypeDescriptions, AboutDescribesTheFieldOperationOrRoutineAddedLast) {
    const si::TypeInfo& t = si::TypeRegistry::global().of<Described>();
    ASSERT_EQ(t.fields.size(), 1u);
    ASSERT_EQ(t.operations.size(), 1u);
    ASSERT_EQ(t.routines.size(), 1u);
    EXPECT_EQ(t.fields[0].description, "metres per second");
    EXPECT_EQ(t.operations[0].description, "sets off");
    EXPECT_EQ(t.routines[0].description, "walks about until stopped");
}

}  // namespace
}  // namespace game
