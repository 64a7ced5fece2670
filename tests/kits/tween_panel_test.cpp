/*
 * Drives a TweenPanel through a World in steps of 1/60 s and checks the scale, position, progress
 * and active state it leaves on its object. The fixture tests add the component in code and set
 * its fields before the first step or toggle, while the scene test takes them from JSON to check
 * the start state too. Toggles arrive by direct call, by invoke and by send_message. Time moves
 * only when a test steps the world, so the expected values are counts of frames set against a
 * duration.
 */
#include "kits/tween/tween_panel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/trace.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

// The members initialise in this order, each from the one before: the world makes the object and
// the object makes the component. Reordering them would use a member before it exists.
struct Tween : ::testing::Test {
    World w;
    SceneObject& panel = w.create_object("ExitPanel");
    TweenPanel& tween = panel.add_component<TweenPanel>();
    float scale() const { return panel.transform().local_scale().x; }
};

TEST_F(Tween, OpensAndClosesInUnscaledTimeWhileTheGameIsPaused) {
    tween.ease = Ease::Linear;
    tween.open_duration = 0.5f;
    tween.close_duration = 0.25f;
    w.step(kFrame);
    EXPECT_FLOAT_EQ(scale(), 0.0f);  // starts closed
    w.time().set_time_scale(0);
    const double paused_at = w.time().time();

    tween.Toggle();
    EXPECT_TRUE(tween.is_open());
    run_frames(w, 15);  // 0.25 s of real time, none of game time
    EXPECT_NEAR(scale(), 0.5f, 1e-4f);
    EXPECT_TRUE(tween.is_animating());
    run_frames(w, 15);
    // The second 15 frames bring the total to 30/60 = 0.5 s, the whole open duration, so the tween
    // ends exactly on its open scale.
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_FALSE(tween.is_animating());
    EXPECT_EQ(w.time().time(), paused_at);

    EXPECT_TRUE(tween.invoke("Toggle"));  // the way buttons and other components reach it
    EXPECT_FALSE(tween.is_open());
    run_frames(w, 15);  // the close takes 0.25 s
    EXPECT_FLOAT_EQ(scale(), 0.0f);
    EXPECT_FALSE(tween.is_animating());
}

TEST_F(Tween, AScaledTweenStandsStillWhileTheGameIsPaused) {
    tween.unscaled_time = false;
    w.step(kFrame);
    w.time().set_time_scale(0);
    tween.Toggle();
    // A full second of frames, far more than the opening needs, so a tween that read unscaled time
    // would be open by now.
    run_frames(w, 60);
    EXPECT_FLOAT_EQ(scale(), 0.0f);
    w.time().set_time_scale(1);
    // The durations are left at their defaults here, so this needs a default opening of no more
    // than 0.3 s.
    run_frames(w, 18);  // 0.3 s
    EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_F(Tween, ToggleMidwayTurnsBackFromWhereItIsWithoutAJump) {
    tween.ease = Ease::OutBack;  // not symmetric: a jump would show
    tween.animate_position = true;
    tween.closed_position = Vec3(0, -300, 0);
    tween.open_position = Vec3(0, 0, 0);
    tween.open_duration = tween.close_duration = 0.3f;
    w.step(kFrame);
    tween.Toggle();
    // 6 frames are 0.1 s, and 0.1 of 0.3 s gives the progress of 1/3 checked next.
    run_frames(w, 6);  // a third of the way
    EXPECT_NEAR(tween.progress(), 1.0f / 3, 1e-4f);
    Vec3 before = panel.transform().local_position();
    float scale_before = scale();

    tween.Toggle();
    EXPECT_FALSE(tween.is_open());
    // No step has run since the toggle, so turning round must not move the panel by itself.
    EXPECT_EQ(panel.transform().local_position(), before);
    w.step(kFrame);
    // One frame is (1/60) / 0.3 = 1/18 of the way, so progress falls from 6/18 to 5/18.
    EXPECT_NEAR(tween.progress(), 1.0f / 3 - 1.0f / 18, 1e-4f);
    EXPECT_LT(scale(), scale_before);
    EXPECT_LT(panel.transform().local_position().y, before.y);
    // With the single step above this makes 6 frames back, matching the 6 frames out.
    run_frames(w, 5);  // back at the start after as long as it went out
    EXPECT_FLOAT_EQ(tween.progress(), 0.0f);
    EXPECT_EQ(panel.transform().local_position(), Vec3(0, -300, 0));
    EXPECT_FLOAT_EQ(scale(), 0.0f);
}

TEST_F(Tween, DeactivatesWhenClosedAndComesBackWhenOpened) {
    tween.deactivate_when_closed = true;
    tween.open_duration = tween.close_duration = 0.1f;
    // The panel was created before the field was set (a scene sets it first: see the scene test), so
    // closing the closed panel is what switches it off here.
    tween.Close();
    EXPECT_FALSE(panel.active_self());

    tween.Toggle();
    // Checked before any step: opening has to switch the object on at once.
    EXPECT_TRUE(panel.active_self());
    run_frames(w, 6);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    tween.Toggle();
    // 3 frames are 0.05 s, half of the 0.1 s close; the object may go inactive only when the other
    // half is done.
    run_frames(w, 3);
    EXPECT_TRUE(panel.active_self());  // still closing
    run_frames(w, 3);
    EXPECT_FALSE(panel.active_self());
}

using TempDir = test::TempFolder;

TEST(TweenScene, StartStateComesFromSceneData) {
    register_tween_types();
    TempDir dir;
    auto file = dir.path / "menu.json";
    std::ofstream(file) << R"({"name": "Menu", "objects": [
      {"name": "MainMenu", "components": [{"type": "TweenPanel", "start_open": true, "ease": "Linear"}]},
      {"name": "Exit", "scale": [1, 1, 1], "components": [
        {"type": "TweenPanel", "deactivate_when_closed": true, "open_scale": [2, 2, 1], "open_duration": 0.2}]},
      {"name": "Hidden", "active": false, "components": [
        {"type": "TweenPanel", "animate_scale": false, "animate_position": true,
         "closed_position": [0, -100, 0], "open_position": [0, 50, 0], "ease": "Linear"}]}
    ]})";
    Trace trace;
    // The world gets the trace when it is constructed, so the toggles further down are recorded
    // for the count at the end.
    WorldOptions opt;
    opt.trace = &trace;
    World w(opt);
    std::vector<std::string> errors;
    ASSERT_TRUE(w.scenes().load_file_now(file, 9, &errors)) << (errors.empty() ? "" : errors[0]);
    w.step(kFrame);

    SceneObject* main = w.find("MainMenu");
    ASSERT_TRUE(main);
    auto* main_tween = main->get_component<TweenPanel>();
    EXPECT_TRUE(main_tween->is_open());
    EXPECT_EQ(main->transform().local_scale(), Vec3(1.0f));

    // The plain find used for MainMenu would not do here, since this object is expected to be
    // inactive already.
    SceneObject* exit = w.find_including_inactive("Exit");
    EXPECT_FALSE(exit->active_self());  // starts closed and switched off
    EXPECT_EQ(exit->transform().local_scale(), Vec3(0.0f));
    exit->send_message("Toggle");
    EXPECT_TRUE(exit->active_self());
    // 12 frames are 0.2 s, the open_duration given in the scene.
    run_frames(w, 12);
    EXPECT_EQ(exit->transform().local_scale(), Vec3(2, 2, 1));

    // An object switched off in the scene is opened by its first toggle, from its closed pose.
    SceneObject* hidden = w.find_including_inactive("Hidden");
    auto* hidden_tween = hidden->get_component<TweenPanel>();
    hidden_tween->Toggle();
    EXPECT_TRUE(hidden->active_self());
    EXPECT_EQ(hidden->transform().local_position(), Vec3(0, -100, 0));
    // 9 frames are 0.15 s. The way from -100 to 50 is 150 long, and -25 is 75 along it, so the
    // default open duration must be 0.3 s.
    run_frames(w, 9);
    EXPECT_NEAR(hidden->transform().local_position().y, -25.0f, 1e-3f);
    // With animate_scale off, the tween must leave the scale alone even while it moves the
    // position.
    EXPECT_EQ(hidden->transform().local_scale(), Vec3(1.0f));

    // Only the toggles of Exit and Hidden may be traced; taking up a start state, as MainMenu does
    // when it starts open, must add no event.
    int toggles = 0;
    for (auto& line : trace.lines())
        if (line.find("\"ev\":\"tween\"") != std::string::npos) ++toggles;
    EXPECT_EQ(toggles, 2);
}

}  // namespace
}  // namespace si
