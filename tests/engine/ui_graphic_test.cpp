/*
 * Steps a World frame by frame and checks how an Image's renderer alpha fades and when a Text
 * writes trace events. The fade tests keep two alphas apart: the one in the graphic's own colour,
 * and a renderer alpha that cross_fade_alpha moves over time and set_drawn_alpha sets at once.
 * Fades advance inside the world's step, so run_frames stands between starting one and reading it,
 * except where a change must show at once. The text test loads its scene from JSON and reads the
 * events back from a Trace handed to the World through WorldOptions.
 */
#include <gtest/gtest.h>

#include "engine/core/trace.h"
#include "engine/scene/scene_text.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

// The game's fader: on its first frame, opaque black at drawn alpha 0, then a cross-fade to 1.
class Fader : public Component {
public:
    static constexpr const char* kTypeName = "TestUiFader";
    // Must be set before the first step: on_first_frame dereferences it unchecked.
    Image* screen = nullptr;
    float duration = 2.0f;
    bool unscaled = false;
    void on_first_frame() override {
        screen->color = Color::black;
        // Has to come before the fade, which starts from the current renderer alpha. A fresh image
        // stands at 1, so without this line the fade would run from 1 to 1 and show nothing.
        screen->set_drawn_alpha(0.0f);
        screen->cross_fade_alpha(1.0f, duration, unscaled);
    }
};

// Gives each image a canvas of its own, called name + "Canvas", so two images in one world do not
// share one.
Image& make_image(World& w, const char* name) {
    auto& canvas = w.create_object(std::string(name) + "Canvas");
    canvas.add_component<Canvas>();
    return w.create_object(name, &canvas).add_component<Image>();
}

TEST(UiCrossFade, MovesLinearlyOverTheDurationCountingTheFrameThatStartedIt) {
    World w;
    Image& img = make_image(w, "Screen");
    auto& f = w.create_object("Fader").add_component<Fader>();
    f.screen = &img;

    struct Probe {
        int frames;  // total frames stepped at 1/60 s
        float alpha;
        bool fading;
    };
    // Started in frame 1's first-frame call, moved by frame 1's own delta: k frames give k/120.
    const Probe probes[] = {{1, 1.0f / 120, true},
                            {60, 0.5f, true},
                            {119, 119.0f / 120, true},
                            {120, 1.0f, false},
                            {150, 1.0f, false}};
    int stepped = 0;
    for (const Probe& p : probes) {
        // The probes hold totals, so just the difference is stepped: 1, 59, 59, 1 and 30 frames.
        // They must stay in ascending order.
        run_frames(w, p.frames - stepped);
        stepped = p.frames;
        EXPECT_NEAR(img.renderer_alpha(), p.alpha, 1e-5f) << "after " << p.frames << " frames";
        EXPECT_EQ(img.cross_fading(), p.fading) << "after " << p.frames << " frames";
    }
    EXPECT_EQ(img.renderer_alpha(), 1.0f);  // lands exactly on the target
    EXPECT_EQ(img.color, Color::black);     // the colour is not touched
}

TEST(UiCrossFade, StandsStillAtTimeScaleZeroUnlessItIgnoresTheTimeScale) {
    World w;
    Image& scaled = make_image(w, "Scaled");
    Image& unscaled = make_image(w, "Unscaled");
    scaled.set_drawn_alpha(0);
    unscaled.set_drawn_alpha(0);
    w.time().set_time_scale(0);
    scaled.cross_fade_alpha(1, 0.5f, false);
    unscaled.cross_fade_alpha(1, 0.5f, true);

    // 15 frames are 0.25 s, half of the 0.5 s fade. The unscaled fade reaches 0.5; the scaled one
    // has gained no time but still counts as running.
    run_frames(w, 15);
    EXPECT_EQ(scaled.renderer_alpha(), 0.0f);
    EXPECT_TRUE(scaled.cross_fading());
    EXPECT_NEAR(unscaled.renderer_alpha(), 0.5f, 1e-5f);
    run_frames(w, 15);
    EXPECT_EQ(unscaled.renderer_alpha(), 1.0f);
    EXPECT_FALSE(unscaled.cross_fading());

    // Time resumes: the scaled fade picks up where it stood.
    w.time().set_time_scale(1);
    run_frames(w, 15);
    EXPECT_NEAR(scaled.renderer_alpha(), 0.5f, 1e-5f);
    w.time().set_time_scale(0.5);
    run_frames(w, 15);  // 0.125 s of scaled time: a quarter of the fade
    EXPECT_NEAR(scaled.renderer_alpha(), 0.75f, 1e-5f);
}

TEST(UiCrossFade, StartsFromTheCurrentValueReplacesARunningFadeAndMultipliesTheColourAlpha) {
    World w;
    Image& img = make_image(w, "Img");
    img.color.a = 0.5f;
    img.cross_fade_alpha(0, 1, false);  // from 1
    run_frames(w, 30);
    EXPECT_NEAR(img.renderer_alpha(), 0.5f, 1e-5f);
    // Colour alpha times renderer alpha: 0.5 x 0.5 = 0.25.
    EXPECT_NEAR(img.drawn_alpha(), 0.25f, 1e-5f);
    EXPECT_EQ(img.color.a, 0.5f);

    img.cross_fade_alpha(1, 0.5f, false);  // from 0.5, not from 0 or 1
    // 0.25 s of 0.5 s is half the way from 0.5 to 1, so 0.75. A start at 0 would give 0.5 here,
    // and a start at 1 would give 1.
    run_frames(w, 15);
    EXPECT_NEAR(img.renderer_alpha(), 0.75f, 1e-5f);

    img.set_drawn_alpha(0.2f);  // at once, and the fade is over
    EXPECT_FALSE(img.cross_fading());
    run_frames(w, 5);
    EXPECT_EQ(img.renderer_alpha(), 0.2f);

    img.cross_fade_alpha(0.9f, 0, false);  // no duration: at once
    EXPECT_EQ(img.renderer_alpha(), 0.9f);
    EXPECT_FALSE(img.cross_fading());
}

TEST(UiCrossFade, DeactivatingEndsItWhereItStandsAndAnInactiveGraphicJumpsToTheTarget) {
    World w;
    Image& img = make_image(w, "Img");
    img.set_drawn_alpha(0);
    img.cross_fade_alpha(1, 1, false);
    run_frames(w, 30);
    // Off and on again with no frame between. If the fade resumed, the next 30 frames would carry
    // it from 0.5 to 1.
    img.object().set_active(false);
    img.object().set_active(true);
    run_frames(w, 30);
    EXPECT_NEAR(img.renderer_alpha(), 0.5f, 1e-5f);
    EXPECT_FALSE(img.cross_fading());

    img.object().set_active(false);
    img.cross_fade_alpha(0.1f, 1, false);
    EXPECT_EQ(img.renderer_alpha(), 0.1f);
    EXPECT_FALSE(img.cross_fading());
}

// ----- text -----

std::vector<std::string> text_events(const Trace& t) {
    // Matches the raw line, so it relies on the trace writing the key and value without a space
    // between them. Events keep the order in which they were written.
    std::vector<std::string> out;
    for (auto& line : t.lines())
        if (line.find("\"ev\":\"text\"") != std::string::npos) out.push_back(line);
    return out;
}

TEST(UiText, WritesATraceEventOnlyWhenTheTextChangesAndNotForSceneData) {
    // The JSON names its components by type string, so the types must be registered before the
    // load.
    register_ui_types();
    Trace trace;
    WorldOptions wo;
    wo.trace = &trace;
    World w(wo);
    auto errors = load_scene_text(w, R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
        "children": [{"name": "Txt_Task", "components": [{"type": "Text", "text": "Find the key",
                      "font_size": 32, "alignment": "MiddleCenter", "color": [1, 0, 0, 0.5]}]}]}]})",
                                  "ui_test.json")
                      .errors;
    ASSERT_TRUE(errors.empty()) << errors[0];
    run_frames(w, 2);
    Text* txt = w.find("Canvas/Txt_Task")->get_component<Text>();
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->text(), "Find the key");
    EXPECT_EQ(txt->font_size, 32);
    EXPECT_EQ(txt->alignment, UiTextAlignment::MiddleCenter);
    EXPECT_EQ(txt->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE(text_events(trace).empty());

    txt->set_text("Find the key");
    EXPECT_TRUE(text_events(trace).empty());
    txt->set_text("Open the door");
    txt->set_text("Open the door");
    txt->set_text("");
    auto events = text_events(trace);
    // Of the four set_text calls, the first and the third repeat the text already there, which
    // leaves two events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find(R"("path":"Canvas/Txt_Task","value":"Open the door")"), std::string::npos)
        << events[0];
    EXPECT_NE(events[1].find(R"("value":"")"), std::string::npos) << events[1];
}

}  // namespace
}  // namespace si
