// The dialogue backdrop: black over one second, then the story panel.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "game/story/dialogues_panel.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;

// Checks the backdrop that fades to black and then brings up the story panel. Each fixture builds
// a panel with an Image and a Dialogues_Panel whose _Instruction points at an inactive story
// object. A test enables the panel, steps the world frame by frame, and reads the image's alpha
// and the story's active flag. Sixty scaled frames make up the one second.
struct Backdrop {
    si::World w;
    si::SceneObject& panel = w.create_object("Dialogue");
    si::Image* image = nullptr;
    Dialogues_Panel* dialogue = nullptr;
    si::SceneObject& story = w.create_object("Story");

    Backdrop() {
        // Switched off before the components are added, so enabling first happens in a test, when
        // _Instruction is already set.
        panel.set_active(false);
        story.set_active(false);
        image = &panel.add_component<si::Image>();
        // White at first, so a black image after enabling shows that the panel set the colour
        // itself.
        image->color = si::Color::white;
        dialogue = &panel.add_component<Dialogues_Panel>();
        dialogue->_Instruction.reset(&story);
    }
};

TEST(StoryDialogue, TheStoryPanelComesAfterOneSecondWhenTheFadeReachesBlack) {
    Backdrop b;
    b.panel.set_active(true);
    EXPECT_EQ(b.image->color, si::Color::black);
    EXPECT_FLOAT_EQ(b.image->drawn_alpha(), 0.0f);  // every enabling starts transparent
    run_frames(b.w, 30);
    EXPECT_NEAR(b.image->drawn_alpha(), 0.5f, 1e-4f);
    // 30 + 29 = 59 frames, one short of the second.
    run_frames(b.w, 29);
    EXPECT_FALSE(b.story.active_self());
    run_frames(b.w, 1);
    EXPECT_TRUE(b.story.active_self());
    EXPECT_FLOAT_EQ(b.image->drawn_alpha(), 1.0f);
    run_frames(b.w, 120);
    EXPECT_TRUE(b.panel.active_self());  // it stays, black
    EXPECT_FLOAT_EQ(b.image->drawn_alpha(), 1.0f);
}

TEST(StoryDialogue, DeactivatedDuringTheWaitItNeverShowsTheStoryAndRestartsTransparent) {
    Backdrop b;
    b.panel.set_active(true);
    run_frames(b.w, 40);
    b.panel.set_active(false);
    // Only 20 frames of the wait were left, so a wait that outlived the deactivation would show
    // the story here.
    run_frames(b.w, 120);
    EXPECT_FALSE(b.story.active_self());
    b.panel.set_active(true);
    EXPECT_FLOAT_EQ(b.image->drawn_alpha(), 0.0f);
    // The 40 frames from the first run must not count, or the story would come at frame 20.
    run_frames(b.w, 59);
    EXPECT_FALSE(b.story.active_self());
    run_frames(b.w, 1);
    EXPECT_TRUE(b.story.active_self());
}

TEST(StoryDialogue, AtTimeScaleZeroTheFadeAndTheWaitStandStill) {
    Backdrop b;
    b.w.time().set_time_scale(0);
    b.panel.set_active(true);
    run_frames(b.w, 300);
    EXPECT_FLOAT_EQ(b.image->drawn_alpha(), 0.0f);
    EXPECT_FALSE(b.story.active_self());
    b.w.time().set_time_scale(1);  // what the start button does
    // None of the 300 frozen frames counts towards the second, so a full 60 are still needed.
    run_frames(b.w, 60);
    EXPECT_TRUE(b.story.active_self());
}

TEST(StoryDialogue, FadeFromBlackIsBindableWithTheImageObjectAndABadArgumentIsNamed) {
    Backdrop b;
    b.panel.set_active(true);
    auto& other = b.w.create_object("Cover");
    auto& cover = other.add_component<si::Image>();
    // The message goes to the panel but the fade acts on the argument's image, which starts opaque
    // black and clears over 60 frames.
    b.panel.send_message("FadeFromBlack", si::Arg(si::ObjectRef(&other)));
    EXPECT_EQ(cover.color, si::Color::black);
    EXPECT_FLOAT_EQ(cover.drawn_alpha(), 1.0f);
    run_frames(b.w, 60);
    EXPECT_FLOAT_EQ(cover.drawn_alpha(), 0.0f);

    si::LogCapture log;
    b.panel.send_message("FadeToBlack", si::Arg(si::ObjectRef(&b.story)));
    EXPECT_TRUE(log.contains(
        "Dialogues_Panel on \"Dialogue\": the object given to FadeToBlack \"Story\" has no Image"));
}

TEST(StoryDialogue, WithoutAnImageItSaysSoAndStillLeadsToTheStory) {
    si::World w;
    auto& panel = w.create_object("Dialogue");
    panel.set_active(false);
    auto& story = w.create_object("Story");
    story.set_active(false);
    panel.add_component<Dialogues_Panel>()._Instruction.reset(&story);
    si::LogCapture log;
    panel.set_active(true);
    EXPECT_TRUE(log.contains("has no Image"));
    run_frames(w, 60);
    EXPECT_TRUE(story.active_self());
}

}  // namespace
}  // namespace game
