// Hiding and crouch on real physics: the crouch zone that catches a standing player (and not one
// who leaves before standing up, nor anyone in its first second), the hiding place that takes an
// enemy's reach and gives back a fixed one, the P and O keys, the crouch button's flag, the
// steered mover, and the "stealth" trace of hiding and being caught.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/level/game_manager.h"
#include "game/player/crouch_checker.h"
#include "game/player/crouch_event.h"
#include "game/player/player.h"
#include "game/player/player_hide.h"
#include "game/player/player_types.h"
#include "kits/fps/fps_npc.h"
#include "kits/fps/fps_player.h"
#include "kits/fps/fps_walker.h"
#include "stealth_fixture.h"
#include "support/spy.h"

namespace game {
namespace {

using test::StealthLevel;
using Events = std::vector<std::pair<std::string, bool>>;

// A crouch zone 3 m deep whose near face is 3.5 m ahead of the player, and the caught sequence.
std::string zone_at(float z) {
    return fmt::format(R"([
      {{"name": "Zone", "position": [0, 1.5, {}],
        "components": [{{"type": "BoxCollider", "is_trigger": true, "size": [3, 3, 3]}},
                       {{"type": "Crouch_Checker", "In_Game": "Canvas/In_Game", "EnemyCaught": "Caught"}}]}},
      {{"name": "Caught", "active": false}}])",
                       z);
}

struct ZoneRun : StealthLevel {
    using StealthLevel::StealthLevel;
    si::FpsWalker& walker() { return component<si::FpsWalker>("Player"); }
    Crouch_Checker& zone() { return component<Crouch_Checker>("Zone"); }
    bool caught() { return find("Caught").active_self(); }
    bool hud_shown() { return find("Canvas/In_Game").active_self(); }
    float z() { return find("Player").transform().position().z; }
    void walk(float axis) { w().input().axis_override("Vertical", axis); }
    // Walks until the zone has seen the player enter (or gives up after 10 s).
    void walk_in() {
        walk(1);
        for (int i = 0; i < 600 && !zone().Player_Enter; ++i) frames(1);
        ASSERT_TRUE(zone().Player_Enter) << "the player never reached the zone (z = " << z() << ")";
    }
};

TEST(CrouchZone, StandingUpInsideIsCaughtAtTheNextPhysicsStepOnlyOnce) {
    ZoneRun run(zone_at(5), /*start_crouched=*/true);
    ASSERT_TRUE(run.load_errors.empty()) << run.load_errors.front();
    run.walk_in();
    run.walk(0);
    run.seconds(0.5);  // inside and crouched: nothing happens
    EXPECT_FALSE(run.caught());
    EXPECT_TRUE(run.hud_shown());

    run.walker().crouched = false;
    run.frames(2);  // at least one physics step at 60 frames a second
    EXPECT_TRUE(run.caught());
    EXPECT_FALSE(run.hud_shown());
    // Final: crouching again and walking out undo nothing, and the catch is reported once.
    run.walker().crouched = true;
    run.walk(1);
    run.seconds(3);
    EXPECT_GT(run.z(), 7.5f) << "the player walked out of the zone";
    EXPECT_TRUE(run.caught());
    EXPECT_FALSE(run.hud_shown());
    EXPECT_EQ(run.stealth_events(), (Events{{"caught", true}}));
}

// A caught sequence that ends by switching itself off (as a typed caption does) stays off while
// the player goes on standing in the zone; leaving and coming back standing catches again.
TEST(CrouchZone, TheCaughtSequenceIsSwitchedOnOncePerStayNotAtEveryStep) {
    nlohmann::json extra = nlohmann::json::parse(zone_at(5));
    extra[1]["components"] = nlohmann::json::parse(R"([{"type": "AutoDeactivate", "Time": 0.2}])");
    ZoneRun run(extra.dump(), /*start_crouched=*/true);
    ASSERT_TRUE(run.load_errors.empty()) << run.load_errors.front();
    auto switched_on = [&] {
        int n = 0;
        for (auto& l : run.trace.lines()) {
            auto j = nlohmann::json::parse(l);
            n += j.value("ev", "") == "active" && j.value("path", "") == "Caught" && j.value("value", false);
        }
        return n;
    };
    run.walk_in();
    run.walk(0);
    run.seconds(1);  // the zone knows the walker by now
    run.walker().crouched = false;
    run.seconds(2);  // ten times the sequence's length, standing inside all along
    EXPECT_FALSE(run.caught()) << "the sequence switched itself off and nothing switched it on again";
    EXPECT_EQ(switched_on(), 1);

    run.walk(1);  // out the far side, turn round and come back in, standing
    for (int i = 0; i < 600 && run.zone().Player_Enter; ++i) run.frames(1);
    ASSERT_FALSE(run.zone().Player_Enter);
    run.walk(-1);
    for (int i = 0; i < 600 && !run.zone().Player_Enter; ++i) run.frames(1);
    ASSERT_TRUE(run.zone().Player_Enter);
    run.frames(2);
    EXPECT_EQ(switched_on(), 2);
    EXPECT_EQ(run.stealth_events(), (Events{{"caught", true}, {"caught", true}}));
}

TEST(CrouchZone, LeavingBeforeStandingUpIsNotCaught) {
    ZoneRun run(zone_at(5), /*start_crouched=*/true);
    run.walk_in();
    for (int i = 0; i < 600 && run.zone().Player_Enter; ++i) run.frames(1);
    ASSERT_FALSE(run.zone().Player_Enter) << "the player never left the zone";
    run.walk(0);
    run.walker().crouched = false;
    run.seconds(1);
    EXPECT_FALSE(run.walker().crouched) << "stood up outside";
    EXPECT_FALSE(run.caught());
    EXPECT_TRUE(run.hud_shown());
    EXPECT_TRUE(run.stealth_events().empty());
}

TEST(CrouchZone, DuringItsFirstSecondTheZoneKnowsNoWalkerAndCatchesNobody) {
    ZoneRun run(zone_at(0), /*start_crouched=*/false);  // the player stands inside from the start
    run.frames(1);
    int frames = 1;
    while (!run.zone().FP_Player && frames < 120) {
        EXPECT_FALSE(run.caught()) << "caught at frame " << frames << ", before the zone knew the walker";
        run.frames(1);
        ++frames;
    }
    ASSERT_TRUE(run.zone().FP_Player);
    EXPECT_EQ(run.zone().FP_Player.get(), &run.walker());
    // The routine waits 1 s from the zone's first frame (frame 1): it ends in frame 61.
    EXPECT_EQ(frames, 61);
    EXPECT_TRUE(run.zone().Player_Enter);
    EXPECT_FALSE(run.caught()) << "no check in the frame the walker became known, after its physics";
    run.frames(2);
    EXPECT_TRUE(run.caught());
}

TEST(CrouchZone, APlayerWithoutAWalkerIsReportedAndNothingIsCaught) {
    ZoneRun run(zone_at(0));
    run.w().destroy_immediate(run.find("Player"));  // the level state's player reference goes empty
    si::LogCapture log;
    run.seconds(2);
    EXPECT_TRUE(log.contains("Crouch_Checker on \"Zone\": the level's player (none) carries no FpsWalker"));
    EXPECT_FALSE(run.caught());
}

TEST(CrouchZone, AZoneThatCanHoldNobodyIsReported) {
    struct Case {
        const char* collider;
        const char* message;
    };
    const Case cases[] = {
        {R"({"type": "BoxCollider", "is_trigger": true, "size": [3, 0, 3]})",
         "its trigger volume has no size"},
        {R"({"type": "SphereCollider", "is_trigger": true, "radius": 0})", "its trigger volume has no size"},
        {R"({"type": "BoxCollider", "size": [3, 3, 3]})", "it has no trigger collider"},
    };
    for (const Case& c : cases) {
        auto zone = nlohmann::json::parse(zone_at(5));
        zone[0]["components"][0] = nlohmann::json::parse(c.collider);
        ZoneRun run(zone.dump());
        ASSERT_TRUE(run.load_errors.empty()) << run.load_errors.front();
        si::LogCapture log;
        run.frames(2);
        EXPECT_TRUE(log.contains(std::string("Crouch_Checker on \"Zone\": ") + c.message +
                                 "; nobody is ever caught here"))
            << c.collider;
    }
    ZoneRun fine(zone_at(5));
    si::LogCapture log;
    fine.frames(2);
    EXPECT_FALSE(log.contains("nobody is ever caught"));
}

// A hiding place beside an enemy, with the player's and the hiding place's look, both buttons and
// both markers (each marker is a position offset that moves the player when switched on).
const char* kHidingPlace = R"([
  {"name": "Enemy", "position": [0, 0, 3], "components": [{"type": "FpsNpc", "attack_range": 2, "walk_on_patrol": false}]},
  {"name": "Hut", "components": [{"type": "Player_Hide", "_AI": "Enemy", "FPS_RWalker": "Player",
      "Btn_Hide": "BtnHide", "Btn_Show": "BtnShow", "Player_Objects": ["Body", "Torch"],
      "Hide_Objects": ["HutInside"], "Inside_Offset": "Inside", "Outside_Offset": "Outside"}]},
  {"name": "Body"}, {"name": "Torch"}, {"name": "HutInside", "active": false},
  {"name": "Inside", "active": false}, {"name": "Outside", "active": false},
  {"name": "BtnHide"}, {"name": "BtnShow", "active": false}
])";

struct Hiding {
    StealthLevel run{kHidingPlace};
    si::SceneObject& btn_hide = run.find("BtnHide");
    si::SceneObject& btn_show = run.find("BtnShow");
    Player_Hide& hut = run.component<Player_Hide>("Hut");
    si::FpsNpc& enemy = run.component<si::FpsNpc>("Enemy");
    si::FpsWalker& walker = run.component<si::FpsWalker>("Player");

    bool active(const char* path) { return run.find(path).active_self(); }
    // Whether the player is inside, by everything Hide and Show switch.
    void expect_inside(bool inside) {
        EXPECT_EQ(active("Body"), !inside);
        EXPECT_EQ(active("Torch"), !inside);
        EXPECT_EQ(active("HutInside"), inside);
        EXPECT_EQ(btn_hide.active_self(), !inside);
        EXPECT_EQ(btn_show.active_self(), inside);
        EXPECT_EQ(walker.crouched, inside);
    }
    void press(si::Key key) {
        run.w().input().key_event(key, true);
        run.frames(1);
        run.w().input().key_event(key, false);
    }
};

TEST(HidingPlace, HideTakesTheEnemysReachAndShowGivesBackThirtyWhateverItWas) {
    Hiding h;
    ASSERT_TRUE(h.run.load_errors.empty()) << h.run.load_errors.front();
    h.run.frames(1);
    h.hut.Hide();
    h.expect_inside(true);
    EXPECT_TRUE(h.active("Inside"));
    EXPECT_FALSE(h.active("Outside"));
    EXPECT_FLOAT_EQ(h.enemy.attack_range, 0);

    h.hut.Show();
    h.expect_inside(false);
    EXPECT_TRUE(h.active("Outside"));
    EXPECT_FLOAT_EQ(h.enemy.attack_range, Player_Hide::kShownAttackRange);
    EXPECT_FLOAT_EQ(h.enemy.attack_range, 30) << "not the 2 it had before Hide";
    // Each may be called again in the state it leads to.
    h.hut.Show();
    h.expect_inside(false);
    EXPECT_EQ(h.run.stealth_events(), (Events{{"hidden", true}, {"hidden", false}, {"hidden", false}}));
}

TEST(HidingPlace, HidingOutOfReachKeepsTheEnemysKnifeAway) {
    Hiding h;
    auto& player = h.run.component<si::FpsPlayer>("Player");
    h.enemy.field_of_view = 360;
    h.run.seconds(0.2);
    h.hut.Hide();
    h.run.seconds(3);
    EXPECT_EQ(h.enemy.strikes(), 0) << "range 0: no strike";
    EXPECT_FLOAT_EQ(player.health, 100);
    h.hut.Show();
    h.run.seconds(0.5);
    EXPECT_GE(h.enemy.strikes(), 1) << "back within reach";
    EXPECT_LT(player.health, 100);
}

TEST(HidingPlace, PAndOInOneFrameHideThenShowAndEndOutside) {
    Hiding h;
    h.run.frames(1);
    h.press(si::Key::P);
    h.expect_inside(true);
    h.press(si::Key::O);
    h.expect_inside(false);

    h.run.w().input().key_event(si::Key::P, true);
    h.run.w().input().key_event(si::Key::O, true);
    h.run.frames(1);
    h.expect_inside(false);
    EXPECT_FLOAT_EQ(h.enemy.attack_range, 30);
    EXPECT_EQ(h.run.stealth_events(),
              (Events{{"hidden", true}, {"hidden", false}, {"hidden", true}, {"hidden", false}}));
}

TEST(HidingPlace, HidingLowersThePlayersViewAndLeavingRaisesIt) {
    Hiding h;
    h.run.seconds(0.5);
    auto head_y = [&] { return h.run.find("Player/Head").transform().position().y; };
    const float standing = head_y();
    h.hut.Hide();
    h.run.seconds(0.5);
    const float hidden = head_y();
    EXPECT_LT(hidden, standing - 0.5f) << "crouched view";
    h.hut.Show();
    h.run.seconds(0.5);
    EXPECT_NEAR(head_y(), standing, 0.01f);
}

TEST(HidingPlace, AHidingPlaceWithoutItsEnemyIsRefusedAtLoadNamingTheField) {
    auto list = nlohmann::json::parse(kHidingPlace);
    list[1]["components"][0].erase("_AI");
    StealthLevel run(list.dump());
    EXPECT_FALSE(run.loaded);
    ASSERT_FALSE(run.load_errors.empty());
    EXPECT_NE(run.load_errors.front().find("Hut"), std::string::npos) << run.load_errors.front();
    EXPECT_NE(run.load_errors.front().find("_AI"), std::string::npos) << run.load_errors.front();
}

TEST(CrouchButton, EachPressFlipsTheLevelsCrouchFlagAndLogsIt) {
    StealthLevel run(R"([{"name": "CrouchBtn", "components": [{"type": "Crouch_Event"}]}])", true);
    run.frames(1);
    auto& button = run.component<Crouch_Event>("CrouchBtn");
    auto& walker = run.component<si::FpsWalker>("Player");
    si::LogCapture log;
    bool& flag = GameManager::shared().is_Crouched;
    ASSERT_FALSE(flag);
    button.Crouch_Pressed();
    EXPECT_TRUE(flag);
    button.Crouch_Pressed();
    EXPECT_FALSE(flag);
    std::vector<std::string> lines;
    for (auto& l : log.lines()) lines.push_back(l.message);
    EXPECT_EQ(lines, (std::vector<std::string>{"True", "False"}));
    EXPECT_TRUE(walker.crouched) << "the walker's own flag is another thing";
}

TEST(SteeredMover, TurnsAndMovesAlongItsOwnAxesByTheTwoAxes) {
    struct Case {
        float h, v;
        float yaw;  // degrees after 1 s
        si::Vec3 at;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0}},
        {0, 1, 0, {0, 0, 10}},
        {1, 0, 60, {0, 0, 0}},
        {0, -0.5f, 0, {0, 0, -5}},
    };
    for (const Case& c : cases) {
        si::World w;
        register_player_types();
        auto& o = w.create_object("Boat");
        o.add_component<Player>();
        w.input().axis_override("Horizontal", c.h);
        w.input().axis_override("Vertical", c.v);
        si::test::run_frames(w, 60);
        EXPECT_NEAR(o.transform().euler_angles_world().y, c.yaw, 0.01f) << c.h << ", " << c.v;
        EXPECT_NEAR(si::distance(o.transform().position(), c.at), 0, 1e-3f) << c.h << ", " << c.v;
    }
}

}  // namespace
}  // namespace game
