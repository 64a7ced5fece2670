// The shark: its bite zone bites a player inside every 5 s and stops the pursuit with each bite;
// 3 s after every exit the pursuit resumes, whatever happened in between. Its mover chases only
// a swimming player and otherwise makes for the retreat point.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/trace.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "game/enemies/animal_trigger.h"
#include "game/game_types.h"
#include "game/vehicles/move_towards.h"
#include "game_world_fixture.h"
#include "kits/fps/fps_player.h"
#include "kits/fps/fps_walker.h"
#include "support/spy.h"

namespace game {
namespace {

constexpr double kFrame = 1.0 / 60;

// A bay: water 40 x 6 x 40 round the origin with dry land beyond x = 20, a swimmer, and a shark
// with its bite zone, a child of 1 m radius round the shark's middle.
struct Bay : test::TracedGameWorld {
    si::SceneObject& player = w.create_object("Player");
    si::SceneObject& shark_obj = w.create_object("Shark");
    si::SceneObject& zone = w.create_object("BiteZone", &shark_obj);
    si::SceneObject& retreat = w.create_object("Retreat");
    MoveTowards* shark = nullptr;
    AnimalTrigger* bite = nullptr;
    si::FpsPlayer* health = nullptr;
    si::FpsWalker* walker = nullptr;

    static constexpr si::Vec3 kOutside{0, 0.5f, -8};   // in the water, far from the shark
    static constexpr si::Vec3 kInside{0, 0.5f, 9.5f};  // in the bite zone
    static constexpr si::Vec3 kDry{30, 0, 0};

    explicit Bay(float speed = 0) {
        si::SceneObject& floor = w.create_object("Floor");
        floor.set_static(true);
        floor.transform().set_position(si::Vec3(0, -2.5f, 0));
        floor.add_component<si::BoxCollider>().size = si::Vec3(80, 1, 80);
        si::SceneObject& land = w.create_object("Land");
        land.set_static(true);
        land.transform().set_position(si::Vec3(30, -0.5f, 0));
        land.add_component<si::BoxCollider>().size = si::Vec3(18, 1, 18);
        si::SceneObject& sea = w.create_object("Sea");
        sea.transform().set_position(si::Vec3(0, 1, 0));
        sea.add_component<si::BoxCollider>().is_trigger = true;
        sea.get_component<si::BoxCollider>()->size = si::Vec3(40, 6, 40);
        sea.add_component<si::WaterVolume>();

        player.set_tag("Player");
        player.transform().set_position(kOutside);
        player.add_component<si::CharacterMover>();
        health = &player.add_component<si::FpsPlayer>();
        walker = &player.add_component<si::FpsWalker>();
        walker->head.reset(&w.create_object("Head", &player));

        retreat.transform().set_position(si::Vec3(0, 1, 18));
        shark_obj.set_active(false);
        shark_obj.transform().set_position(si::Vec3(0, 1, 10));
        shark = &shark_obj.add_component<MoveTowards>();
        shark->target.reset(&player);
        shark->GoAWayTarget.reset(&retreat);
        shark->speed = speed;
        zone.add_component<si::SphereCollider>().is_trigger = true;
        bite = &zone.add_component<AnimalTrigger>();
        shark_obj.set_active(true);
        frames(3);
    }
    void frames(int n) { si::test::run_frames(w, n); }
    double now() const { return w.time().time(); }
    void put_player(si::Vec3 at) { player.transform().set_position(at); }
    // Frames until pred holds; false after max_seconds.
    bool run_until(const std::function<bool()>& pred, double max_seconds) {
        const double until = now() + max_seconds;
        while (!pred() && now() < until) w.step(kFrame);
        return pred();
    }
    std::vector<double> bite_times() const {
        std::vector<double> out;
        for (auto& l : trace.lines()) {
            auto j = nlohmann::json::parse(l);
            if (j["ev"] == "damage") out.push_back(j["t"]);
        }
        return out;
    }
};

TEST(AnimalTrigger, APlayerInsideIsBittenAtOnceAndEveryFiveSecondsAndLeavingBeforeTheNextBiteEndsTheChain) {
    Bay b;
    ASSERT_TRUE(b.walker->swimming());
    b.put_player(Bay::kInside);
    ASSERT_TRUE(b.run_until([&] { return !b.bite_times().empty(); }, 0.2));
    const double first = b.bite_times()[0];
    EXPECT_FLOAT_EQ(b.health->health, 90);
    EXPECT_FALSE(b.shark->Move) << "the first bite stops the pursuit";
    // Two more bites while he stays, 5 s apart; the shark stays stopped.
    b.run_until([&] { return b.bite_times().size() == 3; }, 11);
    auto bites = b.bite_times();
    ASSERT_EQ(bites.size(), 3u);
    EXPECT_NEAR(bites[1] - first, 5.0, kFrame + 1e-9);
    EXPECT_NEAR(bites[2] - first, 10.0, kFrame + 1e-9);
    EXPECT_FALSE(b.shark->Move);
    // He leaves 4.9 s after the third bite: no fourth.
    b.run_until([&] { return b.now() >= bites[2] + 4.9; }, 6);
    b.put_player(Bay::kOutside);  // the exit is reported at the next physics step
    const double left = b.now();
    b.run_until([&] { return b.shark->Move; }, 4);
    EXPECT_NEAR(b.now() - left, 3.03, 0.035) << "the pursuit resumes 3 s after the exit";
    b.run_until([] { return false; }, 5);
    EXPECT_EQ(b.bite_times().size(), 3u);
    EXPECT_FLOAT_EQ(b.health->health, 70);
}

TEST(AnimalTrigger, ReEnteringWithinThreeSecondsIsBittenAndThePendingResumeStillSetsMove) {
    Bay b;
    b.put_player(Bay::kInside);
    b.run_until([&] { return b.bite_times().size() == 1; }, 0.2);
    b.run_until([] { return false; }, 1);
    b.put_player(Bay::kOutside);
    const double left = b.now();
    b.run_until([] { return false; }, 1.0);
    b.put_player(Bay::kInside);  // back 1 s after the exit
    ASSERT_TRUE(b.run_until([&] { return b.bite_times().size() == 2; }, 0.2)) << "bitten at re-entry";
    const double reentry = b.bite_times()[1];
    EXPECT_FALSE(b.shark->Move);
    // 3 s after the exit: pursuit on, although he is inside.
    ASSERT_TRUE(b.run_until([&] { return b.shark->Move; }, 3));
    EXPECT_NEAR(b.now() - left, 3.03, 0.035);
    // The next bite, 5 s after the re-entry, stops it again.
    ASSERT_TRUE(b.run_until([&] { return b.bite_times().size() == 3; }, 5));
    EXPECT_NEAR(b.bite_times()[2] - reentry, 5.0, kFrame + 1e-9);
    EXPECT_FALSE(b.shark->Move);
}

TEST(AnimalTrigger, TwoExitsWithinThreeSecondsSetMoveTwice) {
    Bay b;
    b.put_player(Bay::kInside);
    b.run_until([&] { return b.bite_times().size() == 1; }, 0.2);
    b.put_player(Bay::kOutside);
    const double first_exit = b.now();
    b.run_until([] { return false; }, 0.5);
    b.put_player(Bay::kInside);
    b.run_until([] { return false; }, 0.5);
    b.put_player(Bay::kOutside);
    ASSERT_TRUE(b.run_until([&] { return b.shark->Move; }, 3));
    EXPECT_NEAR(b.now() - first_exit, 3.03, 0.035);
    b.shark->Move = false;  // as a level's StopShark would
    ASSERT_TRUE(b.run_until([&] { return b.shark->Move; }, 2));
    EXPECT_NEAR(b.now() - first_exit, 4.03, 0.035) << "the second exit's own resume";
}

TEST(AnimalTrigger, TheOperationsLevelDataMayBind) {
    Bay b;
    b.zone.send_message("StopShark");
    EXPECT_FALSE(b.shark->Move);
    b.zone.send_message("MoveShark");
    EXPECT_TRUE(b.shark->Move);
    b.zone.send_message("GiveDamage", si::Arg(si::ObjectRef(&b.player)));
    EXPECT_FLOAT_EQ(b.health->health, 90);
    EXPECT_FALSE(b.shark->Move);
    // An object tagged "Player" that is not the player is bitten for nothing, and said so.
    si::LogCapture log;
    b.bite->GiveDamage(nullptr);
    EXPECT_TRUE(log.contains(
        "AnimalTrigger on \"Shark/BiteZone\": the bitten object carries no FpsPlayer; no damage"));
}

TEST(MoveTowards, ChasesOnlyASwimmingPlayerAndOtherwiseMakesForTheRetreatPoint) {
    struct Case {
        const char* name;
        bool swimming, move;
        enum { Player, Retreat, Stays } goes;
    };
    const Case cases[] = {
        {"swimming, allowed: at the player", true, true, Case::Player},
        {"swimming, not allowed: stays", true, false, Case::Stays},
        {"on land: the retreat point", false, true, Case::Retreat},
        {"on land with Move clear: the retreat point all the same", false, false, Case::Retreat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bay b(3);
        b.put_player(c.swimming ? si::Vec3(0, 1, 0) : Bay::kDry);
        b.frames(3);
        ASSERT_EQ(b.walker->swimming(), c.swimming);
        b.shark->Move = c.move;
        const si::Vec3 from = b.shark_obj.transform().position();
        b.frames(30);  // half a second: 1.5 m at 3 m/s
        const si::Vec3 to = b.shark_obj.transform().position();
        if (c.goes == Case::Stays) {
            EXPECT_EQ(to, from);
            continue;
        }
        const si::Vec3 goal =
            c.goes == Case::Player ? b.player.transform().position() : b.retreat.transform().position();
        EXPECT_NEAR(si::distance(from, to), 1.5f, 1e-3f);
        EXPECT_NEAR(si::distance(to, goal), si::distance(from, goal) - 1.5f, 1e-3f) << "straight at it";
        EXPECT_GT(glm::dot(b.shark_obj.transform().forward(), glm::normalize(goal - to)), 0.9999f)
            << "facing it";
    }
}

TEST(MoveTowards, ArrivesWithoutOvershooting) {
    Bay b(50);
    b.put_player(Bay::kDry);
    b.frames(60);
    EXPECT_EQ(b.shark_obj.transform().position(), b.retreat.transform().position());
}

}  // namespace
}  // namespace game
