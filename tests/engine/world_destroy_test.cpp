// Objects and components destroyed before their first frame: they get no first-frame or frame
// call afterwards, and the frames after it run on (the world no longer holds them as waiting).

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

using test::CallLog;
using test::Spy;

int count(const CallLog& log, const std::string& call) {
    return int(std::count(log.calls.begin(), log.calls.end(), call));
}

TEST(DestroyBeforeStart, AnObjectDestroyedAtOnceBeforeItsFirstFrameIsNeverCalledAgain) {
    World w;
    CallLog log;
    auto& doomed = w.create_object("Doomed");
    doomed.add_component<Spy>().log = &log;
    w.create_object("Child", &doomed).add_component<Spy>().log = &log;
    w.create_object("Stays").add_component<Spy>().log = &log;

    w.destroy_immediate(doomed);  // outside any pass: freed at once
    test::run_frames(w, 3);
    EXPECT_EQ(count(log, "Doomed.first_frame") + count(log, "Child.first_frame"), 0);
    EXPECT_EQ(count(log, "Doomed.frame"), 0);
    EXPECT_EQ(count(log, "Stays.frame"), 3);
    EXPECT_EQ(w.find("Doomed"), nullptr);
}

// Adds a component to its object during a frame and destroys it in the same frame.
class Spawner : public Component {
public:
    static constexpr const char* kTypeName = "TestSpawner";
    CallLog* log = nullptr;
    bool done = false;
    void on_frame() override {
        if (done) return;
        done = true;
        auto& spy = object().add_component<Spy>();
        spy.log = log;
        spy.label = "Brief";
        world().destroy(spy);  // gone at the end of this frame, before the next frame's first-frame calls
    }
};

TEST(DestroyBeforeStart, AComponentAddedAndDestroyedInOneFrameIsNeverStarted) {
    World w;
    TypeRegistry::global().add<Spawner>();
    CallLog log;
    auto& host = w.create_object("Host");
    host.add_component<Spawner>().log = &log;
    test::run_frames(w, 3);
    EXPECT_EQ(count(log, "Brief.first_frame"), 0);
    EXPECT_EQ(count(log, "Brief.frame"), 0);
    EXPECT_EQ(count(log, "Brief.destroyed"), 1);
}

}  // namespace
}  // namespace si
