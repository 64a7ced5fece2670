// Activation and lifetime steps: what each switches, moves or removes when its object is enabled,
// disabled, destroyed or unloaded, and when, on a fixed frame time of 1/60 s read from the trace;
// and a time scale of 0 holding the timed ones.

#include "game/scripting/activation.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/trace.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "game/enemies/enemies_types.h"
#include "game/enemies/on_enemy_dead.h"
#include "game/level/game_manager.h"
#include "game/player/radar.h"
#include "game/scripting/scripting_types.h"
#include "stage_fixture.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;

using test::Stage;

using Lines = std::vector<std::string>;

// Counts anything other than Info, so a mere warning is enough for true, and an empty log gives
// false. The tests assert false with it to show that an unset reference is passed over without
// even a warning.
bool has_errors(const si::LogCapture& log) {
    for (auto& l : log.lines())
        if (l.level != si::LogLevel::Info) return true;
    return false;
}

// ----- Timed steps -----

TEST(AutoDeactivate, AfterTimeActivatesItsObjectIfSetThenHidesItselfEachTimeItIsEnabled) {
    // Both runs share one timeline. With Time at 1, enabling at 0.00 acts at 1.00 and enabling at
    // 2.00 acts at 3.00. At equal times the event order matters: Gate on comes before Timer off,
    // so the step switches its target first and hides itself last.
    for (bool with_target : {true, false}) {
        SCOPED_TRACE(with_target ? "ObjectToActivate set" : "ObjectToActivate unset");
        Stage s;
        auto& gate = s.object("Gate", false);
        auto& timer = s.object("Timer", false);
        auto& step = timer.add_component<AutoDeactivate>();
        step.Time = 1;
        if (with_target) step.ObjectToActivate.reset(&gate);
        si::LogCapture log;
        size_t from = s.mark();
        timer.set_active(true);
        s.seconds(2);
        // Gate has to be off again before the second round; still active, it would give no second
        // Gate on event to check.
        gate.set_active(false);
        timer.set_active(true);  // at 2 s
        s.seconds(2);
        Lines expected = with_target
                             ? Lines{"Timer on 0.00", "Gate on 1.00", "Timer off 1.00", "Gate off 2.00",
                                     "Timer on 2.00", "Gate on 3.00", "Timer off 3.00"}
                             : Lines{"Timer on 0.00", "Timer off 1.00", "Timer on 2.00", "Timer off 3.00"};
        EXPECT_EQ(s.events(from), expected);
        EXPECT_FALSE(has_errors(log)) << "an unset ObjectToActivate is allowed";
    }
}

TEST(AutoObject, SwitchesItsListsAfterTimeAndAgainAfterEachEnabling) {
    for (bool deactivate_this : {false, true}) {
        SCOPED_TRACE(deactivate_this ? "Deactivate_This" : "stays active");
        Stage s;
        auto& a = s.object("A", false);
        auto& b = s.object("B");
        auto& auto_obj = s.object("Auto", false);
        auto& step = auto_obj.add_component<AutoObject>();
        step.Time = 2;
        // The unset entry leads one list and ends the other. A step that stopped at the first
        // unset entry would not reach A, so the A on event shows that it skips and carries on.
        step.ObjectToActivate = {si::ObjectRef(), si::ObjectRef(&a)};
        step.ObjectToDeActivate = {si::ObjectRef(&b), si::ObjectRef()};
        step.Deactivate_This = deactivate_this;
        si::LogCapture log;
        size_t from = s.mark();
        auto_obj.set_active(true);
        s.seconds(3);
        EXPECT_EQ(auto_obj.active_self(), !deactivate_this);
        // Put things back, then enable it again at 3 s: the same switch comes 2 s later.
        a.set_active(false);
        b.set_active(true);
        // Disabling first makes the enabling a real change. When the step has already switched
        // itself off this line leaves no event, which is why just the other case gets an Auto off
        // 3.00 below.
        auto_obj.set_active(false);
        auto_obj.set_active(true);
        s.seconds(3);
        Lines first = {"Auto on 0.00", "A on 2.00", "B off 2.00"};
        Lines second = {"A off 3.00", "B on 3.00", "Auto on 3.00", "A on 5.00", "B off 5.00"};
        if (deactivate_this) {
            first.push_back("Auto off 2.00");
            second.push_back("Auto off 5.00");
        } else {
            second.insert(second.begin() + 2, "Auto off 3.00");
        }
        Lines expected = first;
        expected.insert(expected.end(), second.begin(), second.end());
        EXPECT_EQ(s.events(from), expected);
        EXPECT_FALSE(has_errors(log)) << "unset entries are skipped quietly";
    }
}

TEST(Destroy_OnEnable, DestroysItsObjectThreeSecondsAfterTheLastEnabling) {
    Stage s;
    auto& crate = s.object("Crate", false);
    crate.add_component<Destroy_OnEnable>();
    auto& kept = s.object("Kept", false);
    kept.add_component<Destroy_OnEnable>();
    size_t from = s.mark();
    crate.set_active(true);
    kept.set_active(true);
    s.seconds(1);
    crate.set_active(false);
    kept.set_active(false);  // for good
    s.seconds(0.5);
    // The first wait would have ended at 3.00, but disabling at 1.00 drops it. The new one starts
    // from nothing, so the crate goes at 1.5 + 3 = 4.50, and not at 3.50 as it would if the second
    // already waited were credited. Kept is not enabled again, so it stays.
    crate.set_active(true);  // at 1.5 s
    s.seconds(5);
    EXPECT_EQ(s.events(from), (Lines{"Crate on 0.00", "Kept on 0.00", "Crate off 1.00", "Kept off 1.00",
                                     "Crate on 1.50", "Crate destroyed 4.50"}));
    EXPECT_NE(s.w.find_including_inactive("Kept"), nullptr);
}

// ----- Steps on enabling and disabling -----

TEST(Enable_Disable, SwitchesOnBeforeOffWhenEnabledAndWhenDisabled) {
    Stage s;
    auto& a = s.object("A", false);
    auto& b = s.object("B");
    auto& c = s.object("C", false);
    auto& d = s.object("D");
    auto& holder = s.object("Holder", false);
    auto& step = holder.add_component<Enable_Disable>();
    // B is already active and stands in both enable lists. Switching on first does nothing to it,
    // and then it is turned off, which gives the single event B off. The opposite order would give
    // B off and then B on, leaving it active. D plays the same part in the disable lists.
    step.Activate_On_Enable = {si::ObjectRef(&a), si::ObjectRef(&b)};
    step.Deactivate_On_Enable = {si::ObjectRef(&b)};
    step.Activate_On_Disable = {si::ObjectRef(), si::ObjectRef(&c), si::ObjectRef(&d)};
    step.Deactivate_On_Disable = {si::ObjectRef(&d), si::ObjectRef()};
    si::LogCapture log;
    size_t from = s.mark();
    holder.set_active(true);
    holder.set_active(false);
    EXPECT_EQ(s.events(from), (Lines{"Holder on 0.00", "A on 0.00", "B off 0.00", "Holder off 0.00",
                                     "C on 0.00", "D off 0.00"}));
    EXPECT_FALSE(has_errors(log)) << "unset entries of the disable lists are skipped quietly";

    // The lists treat a gap differently: an unset entry in a disable list passes without a word,
    // while one in Activate_On_Enable is named with its index. The list held A and B, so the added
    // entry is number 2.
    step.Activate_On_Enable.push_back(si::ObjectRef());
    holder.set_active(true);
    EXPECT_TRUE(log.contains("Enable_Disable on \"Holder\": Activate_On_Enable[2] is not set"));
}

TEST(Enable_Disable, DisableListsAreAppliedWhenItsSceneIsUnloaded) {
    si::test::TempFolder folder;
    auto next = folder.write("next.json", R"({"name": "Next", "objects": [{"name": "Shore"}]})");
    Stage s;
    auto& lamp = s.object("Lamp", false);
    auto& flag = s.object("Flag");
    // Lamp and Flag must outlive the load, since their states are read after Holder has gone;
    // Holder is not kept and so goes with its scene.
    s.w.keep_across_loads(lamp);
    s.w.keep_across_loads(flag);
    auto& holder = s.object("Holder", false);
    auto& step = holder.add_component<Enable_Disable>();
    step.Activate_On_Disable = {si::ObjectRef(&lamp)};
    step.Deactivate_On_Disable = {si::ObjectRef(&flag)};
    holder.set_active(true);
    std::vector<std::string> errors;
    ASSERT_TRUE(s.w.scenes().load_file_now(next, 2, &errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(s.w.find_including_inactive("Holder"), nullptr) << "unloaded";
    EXPECT_TRUE(lamp.active_self());
    EXPECT_FALSE(flag.active_self());
}

TEST(ObjectActivater, HidesEveryItemThenShowsItsObjectSoOneInBothEndsActive) {
    Stage s;
    auto& a = s.object("A");
    auto& b = s.object("B");
    auto& c = s.object("C", false);
    auto& menu = s.object("Menu", false);
    auto& step = menu.add_component<ObjectActivater>();
    // C is already inactive, so hiding it leaves no event. B is both an item and the object to
    // show: it goes off with the items and comes on afterwards, which the event order pins down.
    step.Items = {si::ObjectRef(&a), si::ObjectRef(&b), si::ObjectRef(&c)};
    step.ObjectToActivate.reset(&b);
    size_t from = s.mark();
    menu.set_active(true);
    EXPECT_EQ(s.events(from), (Lines{"Menu on 0.00", "A off 0.00", "B off 0.00", "B on 0.00"}));

    // Unset ObjectToActivate is skipped; an unset item is a fault that is named.
    step.ObjectToActivate.reset();
    // With the gap in front, B can end inactive only if the pass goes on after reporting Items[0].
    // The first enabling left B active, so its state does tell.
    step.Items.insert(step.Items.begin(), si::ObjectRef());
    si::LogCapture log;
    menu.set_active(false);
    menu.set_active(true);
    EXPECT_FALSE(b.active_self());
    EXPECT_TRUE(log.contains("ObjectActivater on \"Menu\": Items[0] is not set"));
}

TEST(OnDestroy, TakesItsObjectOutOfBothRadarListsWhenDisabledOrDestroyed) {
    Stage s;
    auto& blip = s.object("Blip");
    blip.add_component<OnDestroy>();
    auto& other = s.object("Other");
    auto& border_only = s.object("BorderOnly");
    border_only.add_component<OnDestroy>();
    auto& neither = s.object("Neither");
    neither.add_component<OnDestroy>();
    Radar::Shared& lists = Radar::shared();
    lists.radarObjects = {si::ObjectRef(&other), si::ObjectRef(&blip)};
    lists.borderObjects = {si::ObjectRef(&blip), si::ObjectRef(&border_only), si::ObjectRef(&other)};

    neither.set_active(false);
    EXPECT_EQ(lists.radarObjects.size(), 2u);
    EXPECT_EQ(lists.borderObjects.size(), 3u);

    // Blip stands second in one list and first in the other. Both entries go, and the rest keep
    // their order: BorderOnly still comes before Other.
    blip.set_active(false);
    EXPECT_EQ(lists.radarObjects, (std::vector<si::ObjectRef>{si::ObjectRef(&other)}));
    EXPECT_EQ(lists.borderObjects,
              (std::vector<si::ObjectRef>{si::ObjectRef(&border_only), si::ObjectRef(&other)}));

    s.w.destroy(border_only);
    // A frame is run after destroy so that the destruction has taken effect when the list is read.
    // BorderOnly was in just one of the lists, which is no hindrance to its removal.
    s.seconds(1.0 / 60);
    EXPECT_EQ(lists.borderObjects, (std::vector<si::ObjectRef>{si::ObjectRef(&other)}));
}

TEST(SuppliesDiasable, WithoutOnEnemyDeadDisablingDoesNothing) {
    Stage s;
    auto& crate = s.object("Supplies");
    crate.add_component<SuppliesDiasable>();
    si::LogCapture log;
    crate.set_active(false);
    s.w.destroy(crate);
    s.seconds(1.0 / 60);
    // The message after << is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
}

TEST(SuppliesDiasable, DisablingOrDestroyingCountsOneMoreKillExactlyAsTheEnemysDeathWould) {
    for (const char* way : {"EnemyDead called", "disabled", "destroyed"}) {
        SCOPED_TRACE(way);
        Stage s;
        GameManager::Shared& level = GameManager::shared();
        // One kill is missing: 1 + 1 = 2 reaches EnemiesToKill and opens the gate. The exact count
        // matters for the destroyed case, where going inactive and being destroyed must together
        // add one; adding two would give 3.
        level.EnemiesToKill = 2;
        level.EnemiesKilled = 1;
        auto& gate = s.object("Gate", false);
        auto& crate = s.object("Supplies");
        auto& dead = crate.add_component<OnEnemyDead>();
        dead.ObjectsToActivate = {si::ObjectRef(&gate)};
        dead.enableAfter = {EnabelAfter::AllEnemyKilled};
        crate.add_component<SuppliesDiasable>();
        if (way == std::string("EnemyDead called")) {
            dead.EnemyDead();
        } else if (way == std::string("disabled")) {
            crate.set_active(false);
        } else {
            s.w.destroy(crate);
            s.seconds(1.0 / 60);
        }
        EXPECT_EQ(level.EnemiesKilled, 2);
        EXPECT_TRUE(gate.active_self());
    }
}

// Supplies still standing when the level is left were never broken: the teardown counts nothing,
// switches nothing and raises no outcome that the next scene would meet.
TEST(SuppliesDiasable, SuppliesStandingWhenTheirSceneUnloadsCountNothing) {
    struct Case {
        const char* name;
        bool win;
    };
    for (const Case c : {Case{"a losing crate", false}, Case{"a winning crate", true}}) {
        SCOPED_TRACE(c.name);
        si::test::TempFolder folder;
        // fmt turns doubled braces into single ones and writes a bool as true or false, which JSON
        // accepts unquoted. WinTrigger gets c.win and LooseTrigger its opposite, so each run has
        // one kind of outcome that could be raised by mistake.
        auto level = folder.write("level.json", fmt::format(R"({{"name": "Camp", "objects": [
          {{"name": "Crate", "components": [{{"type": "SuppliesDiasable"}},
            {{"type": "OnEnemyDead", "WinTrigger": {0}, "LooseTrigger": {1}, "LooseCondition": "Found"}}]}}
        ]}})",
                                                            c.win, !c.win));
        auto next = folder.write("next.json", R"({"name": "Next", "objects": [{"name": "Shore"}]})");
        Stage s;
        register_enemies_types();
        auto& search = s.object("Search", false);
        s.w.keep_across_loads(search);
        std::vector<std::string> errors;
        ASSERT_TRUE(s.w.scenes().load_file_now(level, 1, &errors)) << ::testing::PrintToString(errors);
        GameManager::Shared& state = GameManager::shared();
        // With 0 of 1 killed, a single count during teardown would already meet the goal. Starting
        // this close to the limit makes the smallest miscount visible, both in the number and in
        // the search being started.
        state.EnemiesToKill = 1;
        state.EnemiesKilled = 0;
        state.LevelFailed_Cause = "before";
        auto* dead = s.w.find("Crate")->get_component<OnEnemyDead>();
        dead->ObjectsToActivate = {si::ObjectRef(&search)};
        dead->enableAfter = {EnabelAfter::AllEnemyKilled};
        ASSERT_TRUE(s.w.scenes().load_file_now(next, 2, &errors)) << ::testing::PrintToString(errors);
        EXPECT_EQ(s.w.find_including_inactive("Crate"), nullptr) << "unloaded";
        EXPECT_EQ(state.EnemiesKilled, 0);
        EXPECT_FALSE(search.active_self()) << "the search was not started";
        EXPECT_FALSE(state.Level_Complete);
        EXPECT_FALSE(state.Level_Failed);
        EXPECT_EQ(state.LevelFailed_Cause, "before");
    }
}

TEST(Get_Position, MovesLookingToItsWorldPositionWhenDisabledOrDestroyedKeepingRotation) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disabled");
        Stage s;
        auto& looking = s.object("Looking");
        looking.transform().set_euler_angles_world({0, 90, 0});
        auto& base = s.object("Base");
        base.transform().set_position({10, 0, 0});
        base.transform().set_euler_angles_world({0, 90, 0});
        auto& spot = s.object("Spot", true, &base);
        // Base is turned 90 degrees about y, which carries local z to world x: the offset (0, 1,
        // 2) becomes (2, 1, 0), and adding (10, 0, 0) gives (12, 1, 0). A step that copied the
        // local position would therefore be caught.
        spot.transform().set_local_position({0, 1, 2});  // world (12, 1, 0)
        spot.add_component<Get_Position>().Looking.reset(&looking);
        // Both values are copied beforehand, because the spot no longer exists to be asked once
        // its parent has been destroyed.
        const si::Quat rotation = looking.transform().rotation();
        const si::Vec3 at = spot.transform().position();
        EXPECT_EQ(looking.transform().position(), si::Vec3(0));
        if (destroy) {
            s.w.destroy(base);
            s.seconds(1.0 / 60);
        } else {
            spot.set_active(false);
        }
        EXPECT_NEAR(si::distance(looking.transform().position(), at), 0, 1e-5);
        EXPECT_NEAR(si::distance(at, {12, 1, 0}), 0, 1e-5);
        EXPECT_NEAR(si::angle_between(looking.transform().rotation(), rotation), 0, 1e-3);
    }
}

// A scene change takes the level's objects down one after another: a `Looking` that went first is
// simply gone, while one that is kept across the load is still moved; an unset one is still named.
TEST(Get_Position, SceneUnloadMovesALookingThatIsLeftAndSaysNothingOfOneAlreadyGone) {
    si::test::TempFolder folder;
    auto level = folder.write("level.json", R"({"name": "Level", "objects": [
      {"name": "Player"},
      {"name": "Spot", "position": [7, 0, 7], "components": [{"type": "Get_Position", "Looking": "Player"}]},
      {"name": "Seat", "position": [2, 3, 4], "components": [{"type": "Get_Position"}]},
      {"name": "Unset", "components": [{"type": "Get_Position"}]}
    ]})");
    auto next = folder.write("next.json", R"({"name": "Next", "objects": [{"name": "Shore"}]})");
    Stage s;
    auto& camera = s.object("Camera");
    s.w.keep_across_loads(camera);
    std::vector<std::string> errors;
    ASSERT_TRUE(s.w.scenes().load_file_now(level, 1, &errors)) << ::testing::PrintToString(errors);
    // Camera is not in level.json, so Seat's reference is set after the load. Camera is kept and
    // must end at Seat's position (2, 3, 4).
    s.w.find("Seat")->get_component<Get_Position>()->Looking.reset(&camera);
    si::LogCapture log;
    // Plain disabling covers the unset reference, apart from the case of one that was set and
    // whose object has since gone: the first is reported, the second is not.
    s.w.find("Unset")->set_active(false);
    EXPECT_TRUE(log.contains("Get_Position on \"Unset\": Looking is not set"));
    ASSERT_TRUE(s.w.scenes().load_file_now(next, 2, &errors)) << ::testing::PrintToString(errors);
    EXPECT_NEAR(si::distance(camera.transform().position(), {2, 3, 4}), 0, 1e-5);
    EXPECT_FALSE(log.contains("Get_Position on \"Spot\"")) << "Player went down before Spot";
}

TEST(Positions_Offset, MovesPlayerToTheMarkerAndHidesTheMarkerInTheFrameItIsEnabled) {
    Stage s;
    auto& player = s.object("Player");
    auto& marker = s.object("Marker", false);
    marker.transform().set_position({3, 0, 4});
    marker.add_component<Positions_Offset>().Player.reset(&player);
    // No frame is run between the enabling and the checks, so the move and the hiding must both
    // happen inside set_active. Comparing the frame number confirms it.
    const auto frame = s.w.time().frame();
    marker.set_active(true);
    EXPECT_EQ(player.transform().position(), si::Vec3(3, 0, 4));
    EXPECT_FALSE(marker.active_self());
    EXPECT_EQ(s.w.time().frame(), frame);

    // Each enabling moves the player again; so does Player_Pos by name.
    marker.transform().set_position({-1, 2, 0});
    marker.set_active(true);
    EXPECT_EQ(player.transform().position(), si::Vec3(-1, 2, 0));
    player.transform().set_position({0, 0, 0});
    // The player is put back at the origin first, so the move can come from this call alone. The
    // marker is inactive by now, and the call by name works all the same.
    marker.get_component<Positions_Offset>()->invoke("Player_Pos");
    EXPECT_EQ(player.transform().position(), si::Vec3(-1, 2, 0));
}

TEST(Positions_Offset, AnUnsetPlayerIsNamedAndTheMarkerStillHidesItself) {
    Stage s;
    auto& marker = s.object("Marker", false);
    marker.add_component<Positions_Offset>();
    si::LogCapture log;
    marker.set_active(true);
    EXPECT_FALSE(marker.active_self());
    EXPECT_TRUE(log.contains("Positions_Offset on \"Marker\": Player is not set"));
}

// ----- A time scale of 0 -----

TEST(ActivationTimeScale, ZeroHoldsEveryTimedStepAndTheWaitGoesOnAfterwards) {
    struct Case {
        const char* name;
        double at;
        std::function<std::function<bool()>(Stage&)> build;  // enables the step; tells if it has acted
    };
    const std::vector<Case> cases = {
        {"AutoDeactivate", 2,
         [](Stage& s) -> std::function<bool()> {
             auto& o = s.object("Timer", false);
             o.add_component<AutoDeactivate>().Time = 2;
             o.set_active(true);
             // The captured name refers to an object of the stage, so the returned function stays
             // valid after this one has returned, for as long as that object lives.
             return [&o] { return !o.active_self(); };
         }},
        {"AutoObject", 1.5,
         [](Stage& s) -> std::function<bool()> {
             auto& a = s.object("A", false);
             auto& o = s.object("Auto", false);
             auto& step = o.add_component<AutoObject>();
             step.Time = 1.5f;
             step.ObjectToActivate = {si::ObjectRef(&a)};
             o.set_active(true);
             return [&a] { return a.active_self(); };
         }},
        {"Destroy_OnEnable", 3,
         [](Stage& s) -> std::function<bool()> {
             // The crate starts active, so the wait begins as soon as the step is added. The probe
             // below looks it up by name, since a reference held to the crate would dangle once it
             // was destroyed.
             s.object("Crate").add_component<Destroy_OnEnable>();
             return [&s] { return s.w.find_including_inactive("Crate") == nullptr; };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.stand_still_for_five_seconds_then_run_until(c.build(s));
        // Scaled time stands at the step's own wait while unscaled time is 5 s ahead: AutoObject
        // acts at 1.5 s scaled and 6.5 s unscaled. A step counting unscaled time would have acted
        // during the standstill.
        EXPECT_NEAR(s.w.time().time(), c.at, 1e-6);
        EXPECT_NEAR(s.w.time().unscaled_time(), c.at + 5, 1e-6);
    }
}

}  // namespace
}  // namespace game
