// The scene-end fade, stepped at 60 frames a second. Its sequence starts on its first frame (the
// first step, frame 1), so a step of 2 s ends 120 frames later.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/engine_types.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/level/fade.h"
#include "game/level/game_manager.h"
#include "game/level/level_timer_types.h"
#include "game/level/timer.h"
#include "game/level/ui_controller.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;

// A world with every object one Fade touches. The world is declared first because members are
// built in order and the references below are created from it.
struct Stage {
    si::World w;
    si::SceneObject& fade_in = w.create_object("FadeIn");
    si::SceneObject& fade_out = w.create_object("FadeOut");
    si::SceneObject& act = w.create_object("Act");
    si::SceneObject& deact = w.create_object("Deact");
    si::SceneObject& holder = w.create_object("Fade");
    si::SceneObject& hud = w.create_object("Hud");
    si::Text& task = w.create_object("Task").add_component<si::Text>();
    Fade* fade = nullptr;

    // The holder stays inactive while its Fade is wired, so nothing runs with references half set;
    // switching it on comes last.
    Stage(bool last, bool cruise, std::string ins) {
        holder.set_active(false);
        hud.set_active(false);  // the HUD's own hooks need a whole level
        auto& uc = hud.add_component<UIController>();
        uc.Txt_Task.reset(&task);
        // The Fade gets no reference to the task text. The only link this stage makes is through
        // the shared GameManager's UC, which outlives a single stage and so is pointed at this
        // one's controller each time.
        GameManager::shared().UC.reset(&uc);
        task.set_text("old task");
        deact.set_active(false);  // switched on at the start
        fade = &holder.add_component<Fade>();
        fade->FadeIn.reset(&fade_in);
        fade->FadeOut.reset(&fade_out);
        fade->ObjectsToActivate = {si::ObjectRef(&act)};
        fade->ObjectsToDeActivate = {si::ObjectRef(&deact)};
        fade->Ins = std::move(ins);
        fade->IsLastScene = last;
        fade->IsCruiseScene = cruise;
        holder.set_active(true);
    }

    // The states as one line: FadeIn, FadeOut, Act, Deact, the fade's own object, the task line.
    std::string state() const {
        auto b = [](const si::SceneObject& o) { return o.active_self() ? '1' : '0'; };
        return std::string{b(fade_in), b(fade_out), b(act), b(deact), b(holder)} + " " + task.text();
    }
};

// A frame number and the state first seen after it; frame 0 is the state before any step.
struct Change {
    int frame;
    std::string state;
    bool operator==(const Change&) const = default;
};
// Lets gtest print a mismatch as readable entries such as 121:10011 old task.
std::ostream& operator<<(std::ostream& os, const Change& c) {
    return os << c.frame << ":" << c.state;
}

// Records a state only when it differs from the last one, so objects switched in the same frame
// give one entry and a quiet stretch gives none. Comparing the whole list therefore also catches a
// switch at an unexpected frame.
std::vector<Change> run_and_watch(Stage& s, int frames) {
    std::vector<Change> seen{{0, s.state()}};
    for (int f = 1; f <= frames; ++f) {
        s.w.step(si::test::kFrame);
        if (s.state() != seen.back().state) seen.push_back({f, s.state()});
    }
    return seen;
}

// In the ordinary mode each of three steps lasts 2 s, or 120 frames: the cover comes on at 1 + 120
// = 121, the swap and task line follow at 241, and the fade's own object goes off at 361.
TEST(FadeEndModes, EachModeRunsItsTimelineFromTheFirstFrame) {
    struct Case {
        const char* name;
        bool last, cruise;
        std::vector<Change> expected;
    };
    // Columns of the state: FadeIn FadeOut Act Deact own-object, then the task line.
    const std::vector<Change> six_seconds = {{0, "11101 old task"},
                                             {1, "00011 old task"},
                                             {121, "10011 old task"},
                                             {241, "01101 Go north"},
                                             {361, "01100 Go north"}};
    // Only the first wait differs from the ordinary mode: 5 s is 300 frames, so the cover comes on
    // at 301, and the two 2 s steps end at 421 and 541.
    const std::vector<Change> nine_seconds = {{0, "11101 old task"},
                                              {1, "00011 old task"},
                                              {301, "10011 old task"},
                                              {421, "01101 Go north"},
                                              {541, "01100 Go north"}};
    const Case cases[] = {
        {"ordinary", false, false, six_seconds},
        {"last scene", true, false, nine_seconds},
        {"both flags: last scene", true, true, nine_seconds},
        // The cover stays on and the task line is untouched.
        {"cruise",
         false,
         true,
         {{0, "11101 old task"}, {1, "10011 old task"}, {121, "11101 old task"}, {241, "11100 old task"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s(c.last, c.cruise, "Go north");
        // 700 frames run well past the longest timeline, which ends at 541, so a late extra change
        // would show up as an additional entry.
        EXPECT_EQ(run_and_watch(s, 700), c.expected);
        EXPECT_FALSE(s.fade->routine_running("Activate") || s.fade->routine_running("LastScene") ||
                     s.fade->routine_running("CruiseScene"));
    }
}

TEST(FadeEndModes, AnEmptyTaskLineLeavesTheTaskAlone) {
    Stage s(false, false, "");
    // 400 frames is past 361, the end of the ordinary sequence.
    run_frames(s.w, 400);
    EXPECT_EQ(s.task.text(), "old task");
    // FadeOut starts the sequence off and comes on in the step that would write the task, so this
    // shows that step was reached.
    EXPECT_TRUE(s.fade_out.active_self());
}

TEST(FadeEndModes, AnObjectInBothListsStartsOnAndEndsOff) {
    Stage s(false, false, "");
    // No frame has been stepped yet, so the sequence has not begun and the lists can still be
    // changed.
    s.holder.set_active(false);
    auto& both = s.w.create_object("Both");
    both.set_active(false);
    s.fade->ObjectsToActivate.push_back(si::ObjectRef(&both));
    s.fade->ObjectsToDeActivate.push_back(si::ObjectRef(&both));
    s.holder.set_active(true);
    run_frames(s.w, 1);
    // At the start the ObjectsToActivate are switched off and the ObjectsToDeActivate on; for an
    // object in both, the second must win.
    EXPECT_TRUE(both.active_self());
    // 1 + 240 reaches frame 241, the swap, where the ObjectsToDeActivate again have the last word
    // and leave it off.
    run_frames(s.w, 240);
    EXPECT_FALSE(both.active_self());
}

TEST(FadeEndModes, ItRunsOnceAndStopsWhenItsObjectIsSwitchedOff) {
    Stage s(false, false, "Go north");
    // Frame 130 lies between the cover at 121 and the swap at 241.
    run_frames(s.w, 130);  // the cover is on
    s.holder.set_active(false);
    run_frames(s.w, 400);
    // The state is frozen at the point of the switch-off: cover on, swap not done.
    EXPECT_TRUE(s.fade_in.active_self());
    EXPECT_FALSE(s.act.active_self());
    EXPECT_EQ(s.task.text(), "old task");
    s.holder.set_active(true);  // activating again does not repeat the sequence
    run_frames(s.w, 400);
    // A restart would have taken the cover off on its first frame, and a resumed sequence would
    // have done the swap and switched the holder off.
    EXPECT_TRUE(s.fade_in.active_self());
    EXPECT_FALSE(s.act.active_self());
    EXPECT_TRUE(s.holder.active_self());
}

TEST(FadeEndModes, AtTimeScaleZeroTheSequenceStandsStill) {
    Stage s(false, false, "Go north");
    run_frames(s.w, 1);
    s.w.time().set_time_scale(0);
    // Over 16 s of real frames, yet none of it counts towards the 2 s wait.
    run_frames(s.w, 1000);
    EXPECT_FALSE(s.fade_in.active_self());
    s.w.time().set_time_scale(1);
    // The wait still needs its full 120 frames at normal scale: after 119 the cover is off, and
    // one more brings it on.
    run_frames(s.w, 119);
    EXPECT_FALSE(s.fade_in.active_self());
    run_frames(s.w, 1);
    EXPECT_TRUE(s.fade_in.active_self());
}

TEST(FadeEndModes, UnsetReferencesAreNamedAndTheRestStillRuns) {
    si::World w;
    si::LogCapture log;  // after the world: it captures the world's log
    auto& holder = w.create_object("Fader");
    holder.set_active(false);
    auto& fade = holder.add_component<Fade>();
    auto& act = w.create_object("Act");
    act.set_active(false);
    // The unset entry comes first, so Act coming on proves the list is walked past it.
    fade.ObjectsToActivate = {si::ObjectRef(), si::ObjectRef(&act)};
    fade.IsCruiseScene = true;
    holder.set_active(true);
    // The cruise sequence ends at frame 241, when the holder switches itself off.
    run_frames(w, 250);
    EXPECT_TRUE(log.contains("Fade on \"Fader\": FadeIn is not set"));
    EXPECT_TRUE(log.contains("Fade on \"Fader\": ObjectsToActivate[0] is not set"));
    EXPECT_TRUE(act.active_self());
    EXPECT_FALSE(holder.active_self());
}

TEST(FadeEndModes, SceneDataSetsTheFadeAndTheTimerByName) {
    si::register_engine_types();
    register_level_timer_types();
    si::test::TempFolder folder;
    auto file = folder.write("scenes/s.json", R"({"name": "S", "objects": [
      {"name": "In"}, {"name": "Out"}, {"name": "Boat", "active": false}, {"name": "Raft"}, {"name": "Flare", "active": false},
      {"name": "Clock", "components": [{"type": "Text"}]},
      {"name": "Cruise", "components": [{"type": "Fade", "FadeIn": "In", "FadeOut": "Out",
         "ObjectsToActivate": ["Boat"], "ObjectsToDeActivate": ["Raft"], "Ins": "", "IsLastScene": false,
         "IsCruiseScene": true}]},
      {"name": "Countdown", "components": [{"type": "Timer", "text": "Clock", "startTime": 2,
         "ObjectsToActivate": ["Flare"], "ObjectsToDeActivate": []}]}]})");
    si::WorldOptions wo;
    wo.assets_dir = folder.path.string();
    si::World w(wo);
    std::vector<std::string> errors;
    ASSERT_TRUE(w.scenes().load_file_now(file, 1, &errors)) << (errors.empty() ? "" : errors.front());
    auto& clock = *w.find("Clock")->get_component<si::Text>();
    // Boat starts inactive, so it is looked up with the search that includes inactive objects.
    auto* boat = w.find_including_inactive("Boat");
    // Fade and Timer both begin on this frame, which is why their 2 s run out together at frame
    // 121.
    run_frames(w, 1);
    EXPECT_EQ(clock.text(), "0:1");
    EXPECT_TRUE(w.find("In")->active_self());
    auto* flare = w.find_including_inactive("Flare");
    run_frames(w, 119);
    // A clock at 0:0 is not yet time up: at frame 120 the flare is still off.
    EXPECT_EQ(clock.text(), "0:0");
    EXPECT_FALSE(boat->active_self());
    EXPECT_FALSE(flare->active_self());
    run_frames(w, 1);  // 2 s after the first frame: the boat behind the cover, the flare at time up
    EXPECT_TRUE(boat->active_self());
    EXPECT_FALSE(w.find_including_inactive("Raft")->active_self());
    EXPECT_TRUE(flare->active_self());
}

}  // namespace
}  // namespace game
