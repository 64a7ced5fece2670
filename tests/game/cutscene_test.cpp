// Cut-scene steps: when each one switches objects or drives its animator, on a fixed frame time of
// 1/60 s, read from the trace; their handling of missing pieces; and a time scale of 0 holding
// every timed step.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/animation/animation.h"
#include "engine/animation/animation_types.h"
#include "engine/animation/animator.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "game/scripting/activation.h"
#include "game/scripting/cut_scene.h"
#include "game/scripting/cut_scene_animation.h"
#include "game/scripting/scripting_types.h"
#include "kits/kit_types.h"
#include "kits/tween/tween_panel.h"
#include "stage_fixture.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;

using test::Stage;

// Steps that start their wait on their first frame start it one frame after they were enabled.
constexpr double kFirstFrame = si::test::kFrame;

// A graph with one float parameter and a state that only waits.
si::AnimatorControllerRef blend_graph(si::World& w) {
    // The default of 0.5 lets a test tell an untouched Blend from one that a step has set to 1 or
    // 2.
    std::string err;
    auto v = si::parse_json(R"({"parameters": [{"name": "Blend", "type": "Float", "default": 0.5}],
                                "states": [{"name": "Idle"}]})",
                            "graph", &err);
    EXPECT_TRUE(v) << err;
    auto g = si::AnimatorController::from_value(*v, w.assets(), &err);
    EXPECT_TRUE(g) << err;
    return g;
}

// Without the graph there would be no Blend parameter for the steps to set; a fresh one is built
// for each animator.
si::Animator& add_animator(si::SceneObject& o) {
    auto& a = o.add_component<si::Animator>();
    a.controller = blend_graph(o.world());
    return a;
}

// ----- CutSceneFade -----

struct FadeCase {
    const char* name;
    bool with_lists;
    // When true, both fades are on before the step is enabled, and the step has to hide them
    // first.
    bool fades_start_active;
    std::vector<std::string> expected;
};

// Times count from the enabling: FadeIn gives way at 2, and at 4 the step switches off the object
// it sits on. The order at 2 is fixed as well: FadeIn off, the activation list, the deactivation
// list, then FadeOut on.
TEST(CutSceneFade, ShowsFadeInForTwoSecondsSwitchesAsFadeOutComesAndEndsItselfAtFour) {
    const std::vector<FadeCase> cases = {
        {"both lists empty",
         false,
         false,
         {"Cut on 0.00", "FadeIn on 0.00", "FadeIn off 2.00", "FadeOut on 2.00", "Cut off 4.00"}},
        {"lists switched with the fades",
         true,
         false,
         {"Cut on 0.00", "FadeIn on 0.00", "FadeIn off 2.00", "Gate on 2.00", "Door on 2.00", "Wall off 2.00",
          "FadeOut on 2.00", "Cut off 4.00"}},
        {"fades hidden in the enabling frame",
         false,
         true,
         {"Cut on 0.00", "FadeIn off 0.00", "FadeOut off 0.00", "FadeIn on 0.00", "FadeIn off 2.00",
          "FadeOut on 2.00", "Cut off 4.00"}},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        auto& fade_in = s.object("FadeIn", c.fades_start_active);
        auto& fade_out = s.object("FadeOut", c.fades_start_active);
        auto& gate = s.object("Gate", false);
        auto& door = s.object("Door", false);
        auto& wall = s.object("Wall");
        // Built inactive and switched on only once its fields are set, because enabling it starts
        // the sequence at once.
        auto& cut = s.object("Cut", false);
        auto& fade = cut.add_component<CutSceneFade>();
        fade.FadeIn.reset(&fade_in);
        fade.FadeOut.reset(&fade_out);
        if (c.with_lists) {
            fade.ObjectToactivate = {si::ObjectRef(&gate), si::ObjectRef(&door)};
            fade.ObjectToDeactivate = {si::ObjectRef(&wall)};
        }
        // Taken before the activation, so "Cut on 0.00" is part of the expected list.
        size_t from = s.mark();
        cut.set_active(true);
        // One second past the end at 4, so a late or repeated switch would show up in the list.
        s.seconds(5);
        EXPECT_EQ(s.switches(from), c.expected);
        EXPECT_TRUE(fade_out.active_self()) << "FadeOut is left on";
    }
}

TEST(CutSceneFade, DeactivatedMidwayStopsWhereItIsAndEnablingAgainStartsOver) {
    Stage s;
    auto& fade_in = s.object("FadeIn", false);
    auto& fade_out = s.object("FadeOut", false);
    auto& gate = s.object("Gate", false);
    auto& cut = s.object("Cut", false);
    auto& fade = cut.add_component<CutSceneFade>();
    fade.FadeIn.reset(&fade_in);
    fade.FadeOut.reset(&fade_out);
    fade.ObjectToactivate = {si::ObjectRef(&gate)};
    size_t from = s.mark();
    cut.set_active(true);
    // Half-way through FadeIn's two seconds, so Gate, due at 2, has to stay off through the pause
    // that lasts until 3 s.
    s.seconds(1);
    cut.set_active(false);
    s.seconds(2);
    EXPECT_FALSE(gate.active_self()) << "the sequence was cut off before its switch";
    EXPECT_TRUE(fade_in.active_self()) << "it stops where it is";
    cut.set_active(true);  // at 3 s
    s.seconds(5);
    // FadeIn was left on by the first run, so the second hides it and shows it again at 3; the
    // rest follows at 3 + 2 = 5 and 3 + 4 = 7.
    EXPECT_EQ(s.switches(from),
              (std::vector<std::string>{"Cut on 0.00", "FadeIn on 0.00", "Cut off 1.00", "Cut on 3.00",
                                        "FadeIn off 3.00", "FadeIn on 3.00", "FadeIn off 5.00",
                                        "Gate on 5.00", "FadeOut on 5.00", "Cut off 7.00"}));
}

TEST(CutSceneFade, ReEnablingOnlyTheComponentRestartsTheSequenceInsteadOfRunningTwo) {
    Stage s;
    auto& fade_in = s.object("FadeIn", false);
    auto& fade_out = s.object("FadeOut", false);
    auto& cut = s.object("Cut", false);
    auto& fade = cut.add_component<CutSceneFade>();
    fade.FadeIn.reset(&fade_in);
    fade.FadeOut.reset(&fade_out);
    cut.set_active(true);
    s.seconds(1);
    // Both calls fall in the same frame and the object stays active, so only the component's own
    // enabling can restart the sequence.
    fade.set_enabled(false);
    fade.set_enabled(true);  // at 1 s
    // Now at 2.5 s. The first sequence would have hidden FadeIn at 2; the new one, begun at 1,
    // does so at 3.
    s.seconds(1.5);
    EXPECT_TRUE(fade_in.active_self()) << "the first sequence's 2 s are over, but it was replaced";
    s.seconds(0.5);
    EXPECT_FALSE(fade_in.active_self());
    EXPECT_TRUE(fade_out.active_self());
    s.seconds(2);
    EXPECT_FALSE(cut.active_self());
}

// ----- CutSceneActivater and CutSceneAnim -----

TEST(CutSceneActivater, ActivatesItsObjectAfterTimerOnceAndNeverWhenCutOffFirst) {
    Stage s;
    auto& target = s.object("Target", false);
    auto& cut = s.object("Cut", false);
    auto& act = cut.add_component<CutSceneActivater>();
    act.Timer = 1.5f;
    act.ObjectToActivate.reset(&target);
    cut.set_active(true);
    size_t from = s.mark();
    s.seconds(2);
    // kFirstFrame shifts the reading: the wait starts a frame after enabling, so the switch comes
    // at 1.5 + 1/60 s and is read as 1.50.
    EXPECT_EQ(s.switches(from, kFirstFrame), (std::vector<std::string>{"Target on 1.50"}));

    // A second activater, switched off before its wait is over: its first frame is spent, so it
    // never acts, not even when switched on again.
    auto& late = s.object("Late", false);
    auto& cut2 = s.object("Cut2", false);
    auto& act2 = cut2.add_component<CutSceneActivater>();
    act2.Timer = 1;
    act2.ObjectToActivate.reset(&late);
    cut2.set_active(true);
    // Half of the one-second wait. Unlike CutSceneFade, this step does not start over when enabled
    // again, so the last 3 s, three times Timer, pass without a switch.
    s.seconds(0.5);
    cut2.set_active(false);
    s.seconds(1);
    cut2.set_active(true);
    s.seconds(3);
    EXPECT_FALSE(late.active_self());
}

TEST(CutSceneAnim, AnimEndSwitchesOnBeforeOffAndSaysWhichEntryIsMissing) {
    Stage s;
    auto& a = s.object("A", false);
    auto& both = s.object("Both", false);
    auto& b = s.object("B");
    auto& anim = s.object("Anim").add_component<CutSceneAnim>();
    // The unset entry in the middle shows that the list is carried on after it: Both, which stands
    // behind it, is still switched on.
    anim.ObjectToactivate = {si::ObjectRef(&a), si::ObjectRef(), si::ObjectRef(&both)};
    // Both stands in both lists and ends up off, since the deactivations come last.
    anim.ObjectToDeactivate = {si::ObjectRef(&both), si::ObjectRef(&b)};
    size_t from = s.mark();
    si::LogCapture log;
    anim.object().send_message("AnimEnd");  // as an animation event does
    // No frame has run since the message, so the whole work is done inside the call and every time
    // reads 0.00.
    EXPECT_EQ(s.switches(from),
              (std::vector<std::string>{"A on 0.00", "Both on 0.00", "Both off 0.00", "B off 0.00"}));
    EXPECT_TRUE(log.contains("CutSceneAnim on \"Anim\": ObjectToactivate[1] is not set"));
}

// ----- Animator steps -----

TEST(CutSceneAnimator, SetsSpeedOnFirstFrameAndHandsPlaybackOver) {
    Stage s;
    auto& intro = s.object("Intro");
    auto& own = add_animator(intro);
    auto& cutter = intro.add_component<CutSceneAnimator>();
    auto& next_a = add_animator(s.object("NextA"));
    auto& next_b = add_animator(s.object("NextB"));
    // Switched off beforehand, so that finding them on after AnimStop shows that the message did
    // it.
    next_a.set_enabled(false);
    next_b.set_enabled(false);
    cutter.AnimSpeed = 0.5f;
    cutter.AnimToPlay = {si::Ref<si::Animator>(&next_a), si::Ref<si::Animator>(&next_b)};
    // Setting AnimSpeed on the component has no effect yet; it reaches the animator in the step's
    // first frame.
    EXPECT_FLOAT_EQ(own.speed, 1);
    s.seconds(1.0 / 60);
    EXPECT_FLOAT_EQ(own.speed, 0.5f);

    intro.send_message("AnimStop");
    EXPECT_FALSE(own.enabled());
    EXPECT_TRUE(next_a.enabled());
    EXPECT_TRUE(next_b.enabled());
}

TEST(CutSceneAnimator, InitialChangesNothingWithInitialAnimElseDisablesAtAnimSpeed) {
    for (bool initial : {true, false}) {
        SCOPED_TRACE(initial ? "InitialAnim true" : "InitialAnim false");
        Stage s;
        auto& intro = s.object("Intro");
        auto& own = add_animator(intro);
        auto& cutter = intro.add_component<CutSceneAnimator>();
        cutter.InitialAnim = initial;
        cutter.AnimSpeed = 0.25f;
        s.seconds(1.0 / 60);
        // The first frame has already set 0.25, so a 3 makes the message's own effect visible:
        // with InitialAnim the 3 stays, without it Initial writes 0.25 again and disables the
        // animator.
        own.speed = 3;  // something else changed it meanwhile
        intro.send_message("Initial");
        EXPECT_EQ(own.enabled(), initial);
        EXPECT_FLOAT_EQ(own.speed, initial ? 3.0f : 0.25f);
    }
}

TEST(CutSceneAnimEvent, ParameterKeepsItsValueForWaitTimeThenHoldsValue) {
    Stage s;
    auto& o = s.object("Boat", false);
    auto& animator = add_animator(o);
    auto& ev = o.add_component<CutSceneAnimEvent>();
    ev.EventName = "Blend";
    ev.Value = 2;
    ev.WaitTime = 3;
    o.set_active(true);
    // The sum is 3 s, one frame short of the change: the wait begins after the first frame and
    // ends at 3 + 1/60 s.
    s.seconds(kFirstFrame + 3 - 1.0 / 60);
    EXPECT_FLOAT_EQ(animator.get_float("Blend"), 0.5f);
    s.seconds(1.0 / 60);
    EXPECT_FLOAT_EQ(animator.get_float("Blend"), 2);
}

TEST(CutSceneStopAnim, FreezesTheAnimatorAtTimeToStopAndItStaysFrozen) {
    Stage s;
    auto& o = s.object("Flag", false);
    auto& animator = add_animator(o);
    o.add_component<CutSceneStopAnim>().TimeToStop = 1;
    o.set_active(true);
    // Stops at 1 s, a frame before the due time of 1 + 1/60 s, so the two checks pin the freeze to
    // one frame.
    s.seconds(kFirstFrame + 1 - 1.0 / 60);
    EXPECT_FLOAT_EQ(animator.speed, 1);
    s.seconds(1.0 / 60);
    EXPECT_FLOAT_EQ(animator.speed, 0);
    s.seconds(3);
    EXPECT_FLOAT_EQ(animator.speed, 0);
}

TEST(CutSceneAnimationSteps, MissingOwnComponentIsNamedAndNothingElseHappens) {
    Stage s;
    // Holds none of the Animator, TweenPanel and Animation that the five steps look for on their
    // own object. Each message has to name the step, the object and the missing component, and one
    // step's failure must not silence the others.
    auto& o = s.object("Bare");
    auto& ev = o.add_component<CutSceneAnimEvent>();
    ev.EventName = "Blend";
    o.add_component<CutSceneStopAnim>();
    o.add_component<CutSceneAnimator>();
    auto& delay = o.add_component<AnimDelay>();
    o.add_component<animSpeed>().clipName = "Intro";
    si::LogCapture log;
    s.seconds(0.5);
    // AnimDelay's routine does not start by itself, so its message needs this call, unlike those
    // of the other four.
    delay.start_routine("StartAnim");
    s.seconds(0.5);
    EXPECT_TRUE(log.contains("CutSceneAnimEvent on \"Bare\": no Animator on its object"));
    EXPECT_TRUE(log.contains("CutSceneStopAnim on \"Bare\": no Animator on its object"));
    EXPECT_TRUE(log.contains("CutSceneAnimator on \"Bare\": no Animator on its object"));
    EXPECT_TRUE(log.contains("AnimDelay on \"Bare\": no TweenPanel on its object"));
    EXPECT_TRUE(log.contains("animSpeed on \"Bare\": no Animation on its object"));
}

// ----- AnimDelay and animSpeed -----

TEST(AnimDelay, TogglesItsTweenDelayAfterTheMenuStartedItAndNeverByItself) {
    Stage s;
    auto& item = s.object("Btn_Play");
    auto& tween = item.add_component<si::TweenPanel>();
    auto& d = item.add_component<AnimDelay>();
    d.delay = 0.5f;
    // Four times the delay, so a routine that started on its own would have opened the panel by
    // now.
    s.seconds(2);
    EXPECT_FALSE(tween.is_open()) << "nothing starts StartAnim but the menu";
    d.start_routine("StartAnim");  // at 2 s
    // No first frame is added here: start_routine begins the wait at the call, so the panel opens
    // 0.5 s after it, at 2.5 s.
    s.seconds(0.5 - 1.0 / 60);
    EXPECT_FALSE(tween.is_open());
    s.seconds(1.0 / 60);
    EXPECT_TRUE(tween.is_open());
}

TEST(animSpeed, DefaultSpeedPlaysTheNamedClipAtOneFifthFromItsFirstFrame) {
    Stage s;
    auto& o = s.object("Palm", false);
    auto& anim = o.add_component<si::Animation>();
    std::string err;
    // Ten seconds long, so that one second of play stays far from the clip's end.
    auto sway = si::AnimationClip::from_value(
        *si::parse_json(R"({"name": "Sway", "length": 10})", "clip", &err), "", &err);
    ASSERT_TRUE(sway) << err;
    auto other = si::AnimationClip::from_value(
        *si::parse_json(R"({"name": "Other", "length": 10})", "clip", &err), "", &err);
    anim.clip = sway;
    anim.clips = {other};
    auto& speed = o.add_component<animSpeed>();
    EXPECT_FLOAT_EQ(speed.s, 0.2f);
    speed.clipName = "Sway";
    o.set_active(true);
    s.seconds(1);
    // One second at 0.2 gives 0.2. Had the first frame still run at full speed, the time would be
    // 1/60 + 59/60 * 0.2, about 0.213, far outside the tolerance.
    EXPECT_NEAR(anim.state("Sway")->time(), 0.2, 1e-6);
    EXPECT_FLOAT_EQ(anim.state("Other")->speed(), 1);
}

// ----- Scene data -----

// Level data names every field and routine as the levels write them; a misspelt name would be
// refused by the loader.
TEST(ScriptingSceneData, EveryStepLoadsWithItsFieldsByTheirLevelNames) {
    si::test::TempFolder folder;
    // References are written as object names, also where a field wants a component: "Anim" in
    // AnimToPlay becomes the Animator on that object. Null is accepted for a reference, alone or
    // inside a list.
    auto file = folder.write("intro.json", R"({"name": "Intro", "objects": [
      {"name": "A"}, {"name": "B"},
      {"name": "Anim", "components": [{"type": "Animator"}, {"type": "TweenPanel"}, {"type": "Animation"},
        {"type": "CutSceneActivater", "Timer": 1.5, "ObjectToActivate": "A"},
        {"type": "CutSceneAnim", "ObjectToactivate": ["A"], "ObjectToDeactivate": ["B"]},
        {"type": "CutSceneAnimator", "AnimToPlay": ["Anim"], "InitialAnim": true, "AnimSpeed": 0.5},
        {"type": "CutSceneAnimEvent", "EventName": "Blend", "Value": 1, "WaitTime": 3},
        {"type": "CutSceneStopAnim", "TimeToStop": 2},
        {"type": "AnimDelay", "delay": 0.5},
        {"type": "animSpeed", "s": 0.4, "clipName": "Sway"}]},
      {"name": "Fade", "active": false, "components": [
        {"type": "CutSceneFade", "FadeIn": "A", "FadeOut": "B", "ObjectToactivate": ["A"], "ObjectToDeactivate": []},
        {"type": "AutoDeactivate", "Time": 1, "ObjectToActivate": null},
        {"type": "AutoObject", "Time": 2, "ObjectToActivate": ["A"], "ObjectToDeActivate": [null], "Deactivate_This": true},
        {"type": "Destroy_OnEnable"},
        {"type": "Enable_Disable", "Activate_On_Enable": ["A"], "Deactivate_On_Enable": ["B"],
         "Activate_On_Disable": [], "Deactivate_On_Disable": []},
        {"type": "ObjectActivater", "Items": ["B"], "ObjectToActivate": "A"},
        {"type": "OnDestroy"}, {"type": "SuppliesDiasable"},
        {"type": "Get_Position", "Looking": "A"}, {"type": "Positions_Offset", "Player": "B"}]}
    ]})");
    Stage s;
    std::vector<std::string> errors;
    ASSERT_TRUE(s.w.scenes().load_file_now(file, 1, &errors)) << ::testing::PrintToString(errors);
    si::SceneObject* anim = s.w.find("Anim");
    ASSERT_NE(anim, nullptr);
    EXPECT_FLOAT_EQ(anim->get_component<CutSceneActivater>()->Timer, 1.5f);
    EXPECT_EQ(anim->get_component<CutSceneAnimator>()->AnimToPlay.at(0).get(),
              anim->get_component<si::Animator>());
    EXPECT_EQ(anim->get_component<animSpeed>()->clipName, "Sway");
    // Fade is written as inactive, hence the lookup that also covers inactive objects.
    si::SceneObject* fade = s.w.find_including_inactive("Fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->get_component<AutoObject>()->Deactivate_This);
    EXPECT_EQ(fade->get_component<CutSceneFade>()->FadeOut.get(), s.w.find("B"));
    // Routines are started by name, as in start_routine("StartAnim"), so the compiler cannot catch
    // a renamed one. Each name has to turn up on at least one component of the object.
    for (const char* routine : {"Disable", "ChangeEvent", "StopAnim", "StartAnim"}) {
        bool found = false;
        for (auto& c : anim->components()) found = found || c->type().routine(routine) != nullptr;
        EXPECT_TRUE(found) << routine;
    }
    for (const char* routine : {"Activate", "Deactivate", "Wait_To_Disable"}) {
        bool found = false;
        for (auto& c : fade->components()) found = found || c->type().routine(routine) != nullptr;
        EXPECT_TRUE(found) << routine;
    }
}

// ----- A time scale of 0 -----

// Each case builds a step that acts once, `at` scaled seconds after it was enabled (or after its
// first frame), and tells whether it has acted.
struct FreezeCase {
    const char* name;
    double at;
    // Picks the moment from which at counts: true for steps that begin their wait in their first
    // frame, which adds 1/60 s to the expected time.
    bool from_first_frame;
    // Builds the step in the given Stage and returns the check. That check refers to objects
    // living in the Stage, so it may be called only while the Stage exists.
    std::function<std::function<bool()>(Stage&)> build;
};

TEST(CutSceneTimeScale, ZeroHoldsEveryTimedStepAndTheWaitGoesOnAfterwards) {
    const std::vector<FreezeCase> cases = {
        {"CutSceneActivater", 1.5, true,
         [](Stage& s) -> std::function<bool()> {
             auto& target = s.object("Target", false);
             auto& a = s.object("Cut").add_component<CutSceneActivater>();
             a.Timer = 1.5f;
             a.ObjectToActivate.reset(&target);
             return [&target] { return target.active_self(); };
         }},
        {"CutSceneAnimEvent", 2, true,
         [](Stage& s) -> std::function<bool()> {
             auto& o = s.object("Boat");
             auto& animator = add_animator(o);
             auto& e = o.add_component<CutSceneAnimEvent>();
             e.EventName = "Blend";
             e.Value = 1;
             e.WaitTime = 2;
             return [&animator] { return animator.get_float("Blend") == 1; };
         }},
        {"CutSceneFade", 4, false,
         [](Stage& s) -> std::function<bool()> {
             auto& in = s.object("FadeIn", false);
             auto& out = s.object("FadeOut", false);
             auto& cut = s.object("Cut", false);
             auto& f = cut.add_component<CutSceneFade>();
             f.FadeIn.reset(&in);
             f.FadeOut.reset(&out);
             // Switched on before the check is handed out; while Cut is still inactive the check
             // would already say that the step has ended.
             cut.set_active(true);
             return [&cut] { return !cut.active_self(); };
         }},
        {"CutSceneStopAnim", 2, true,
         [](Stage& s) -> std::function<bool()> {
             auto& o = s.object("Flag");
             auto& animator = add_animator(o);
             o.add_component<CutSceneStopAnim>().TimeToStop = 2;
             return [&animator] { return animator.speed == 0; };
         }},
        {"AnimDelay", 1.5, false,
         [](Stage& s) -> std::function<bool()> {
             auto& o = s.object("Btn_Play");
             auto& tween = o.add_component<si::TweenPanel>();
             auto& d = o.add_component<AnimDelay>();
             d.delay = 1.5f;
             // Started here, since nothing else would; the wait counts from this call, which is
             // why the case adds no first frame.
             d.start_routine("StartAnim");
             return [&tween] { return tween.is_open(); };
         }},
    };
    for (const FreezeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.stand_still_for_five_seconds_then_run_until(c.build(s));
        const double at = c.at + (c.from_first_frame ? kFirstFrame : 0);
        // For CutSceneActivater the scaled time is 1.5 + 1/60, about 1.517 s, and the unscaled
        // time 6.517 s. Every at is below 5, so a wait that counted unscaled time would end during
        // the five still seconds, with the scaled time short of the expected value.
        EXPECT_NEAR(s.w.time().time(), at, 1e-6);
        EXPECT_NEAR(s.w.time().unscaled_time(), at + 5, 1e-6);
    }
}

}  // namespace
}  // namespace game
