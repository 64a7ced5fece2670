/*
 * Checks the pool that lends temporary render textures, and the size rules of render textures
 * themselves. The static get_temporary and release_temporary calls work on the pool of the World's
 * RenderSystem, so the pool tests create a World first. Textures move between lent and idle; at
 * the end of a frame those still out are logged. Two small components at the end reproduce a leak
 * through the camera's before-render and post-process steps.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

// Counts matching lines, since contains() could not show that a report appeared once and was not
// repeated.
int lines_with(const LogCapture& logs, std::string_view text) {
    int n = 0;
    for (auto& l : logs.lines())
        if (l.message.find(text) != std::string::npos) ++n;
    return n;
}

TEST(RenderTexturePool, LendsDistinctTexturesAndReusesReturnedOnesOfTheSameKind) {
    World w;
    RenderTexture* a = RenderTexture::get_temporary(320, 200, 16);
    RenderTexture* b = RenderTexture::get_temporary(320, 200, 16);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->is_temporary() && a->is_created());
    EXPECT_EQ(a->width(), 320);
    EXPECT_EQ(a->height(), 200);
    EXPECT_EQ(a->depth(), 16);
    RenderTexture::release_temporary(a);
    // b has the same size and depth but is still lent, so the request must be met with the
    // returned texture a.
    EXPECT_EQ(RenderTexture::get_temporary(320, 200, 16), a);
    // Depth and format are part of a texture's kind, so requests that differ in one of them do not
    // share a texture.
    RenderTexture* other_depth = RenderTexture::get_temporary(320, 200, 24);
    RenderTexture* other_format = RenderTexture::get_temporary(320, 200, 16, RenderTextureFormat::ARGBHalf);
    EXPECT_NE(other_depth, b);
    EXPECT_NE(other_format, b);
    auto& pool = w.system<RenderSystem>().texture_pool();
    // Four are out: a for the second time, b, and the two of other kinds.
    EXPECT_EQ(pool.lent(), 4);
    for (RenderTexture* t : {a, b, other_depth, other_format}) RenderTexture::release_temporary(t);
    EXPECT_EQ(pool.lent(), 0);
    EXPECT_EQ(pool.idle(), 4);

    // Idle textures nobody asks for are dropped after a while.
    run_frames(w, RenderTexturePool::kUnusedFramesKept + 1);
    EXPECT_EQ(pool.idle(), 0);
}

TEST(RenderTexturePool, ReportsEachTextureNotReturnedOnceAtTheEndOfTheFrame) {
    World w;
    LogCapture logs;
    auto& pool = w.system<RenderSystem>().texture_pool();
    RenderTexture* kept = RenderTexture::get_temporary(64, 64, 0);
    // The pointer is dropped on purpose, so this texture stays lent until the test ends.
    RenderTexture::get_temporary(32, 16, 16);
    RenderTexture* returned = RenderTexture::get_temporary(64, 64, 0);
    RenderTexture::release_temporary(returned);
    w.step(kFrame);
    // Both leaks go into one log line, with the returned texture left out of the count.
    EXPECT_TRUE(logs.contains("render texture pool: 2 temporary texture(s) not released this frame"));
    EXPECT_TRUE(logs.contains("32x16 depth 16 ARGB32"));
    EXPECT_EQ(pool.reported_leaks(), 2);

    run_frames(w, 3);  // still out, but already reported
    EXPECT_EQ(lines_with(logs, "not released"), 1);
    // Reporting a leak does not take the texture back, because its borrower may still be using it.
    EXPECT_EQ(pool.lent(), 2);

    // Returned late it is lent again, and a new leak of it is reported again.
    RenderTexture::release_temporary(kept);
    EXPECT_EQ(RenderTexture::get_temporary(64, 64, 0), kept);
    w.step(kFrame);
    // The count is 1 although two textures are out: the 32x16 one was reported earlier, while the
    // other was returned and lent anew.
    EXPECT_EQ(lines_with(logs, "render texture pool: 1 temporary texture(s) not released"), 1);
}

TEST(RenderTexturePool, ReleasingWhatItDidNotLendIsAWarningNotACrash) {
    World w;
    LogCapture logs;
    RenderTexture own(16, 16);
    own.set_name("Mine");
    RenderTexture::release_temporary(&own);
    EXPECT_TRUE(logs.contains("\"Mine\" (16x16 depth 24 ARGB32) was not lent by the pool"));
    RenderTexture* t = RenderTexture::get_temporary(8, 8);
    RenderTexture::release_temporary(t);
    RenderTexture::release_temporary(t);
    EXPECT_TRUE(logs.contains("released twice"));
    RenderTexture::release_temporary(nullptr);
    EXPECT_TRUE(logs.contains("release of a null texture"));
    // The refused releases must not disturb the count, which would go wrong if the second release
    // of t were subtracted as well.
    EXPECT_EQ(w.system<RenderSystem>().texture_pool().lent(), 0);
}

TEST(RenderTexture, BadSizesAreClampedWithAnErrorNamingThem) {
    LogCapture logs;
    // Three values are out of range: width 0 becomes 1, height 20000 becomes the maximum, and a
    // depth of 12 becomes 24.
    RenderTexture t(0, 20000, 12);
    EXPECT_EQ(t.width(), 1);
    EXPECT_EQ(t.height(), RenderTexture::kMaxSize);
    EXPECT_EQ(t.depth(), 24);
    EXPECT_TRUE(logs.contains("render texture of 0x20000"));
    EXPECT_TRUE(logs.contains("depth of 12 bits"));
    t.create();
    EXPECT_FALSE(t.set_size(64, 64));  // not while created
    // The size is fixed between create and release, so the same kind of call succeeds from here
    // on.
    t.release();
    EXPECT_TRUE(t.set_size(64, 32));
    EXPECT_EQ(t.width(), 64);
}

// An effect that forgets to return its texture when the post-process step does not run.
class ForgetfulEffect : public Component {
public:
    static constexpr const char* kTypeName = "TestForgetfulEffect";
    RenderTexture* taken = nullptr;
    void on_before_render(Camera& cam) override {
        if (taken) RenderTexture::release_temporary(taken);  // stale from a frame with no post-process
        // The texture is held from this step until on_post_process in the same frame, which is the
        // stretch a leak can fall into.
        taken = RenderTexture::get_temporary(cam.pixel_width(), cam.pixel_height(), 16);
    }
    void on_post_process(RenderTexture& src, RenderTexture& dst) override {
        // dst has to be written even by an effect that changes nothing, so the image is passed
        // through.
        blit(&src, &dst);
        RenderTexture::release_temporary(taken);
        // Cleared so that the next before-render does not release the same texture a second time.
        taken = nullptr;
    }
};

// Switched off between its two steps: the effect is not called to post-process, so its texture stays
// out for that frame, and is given back at the next before-render.
class SwitchesOffBetween : public Component {
public:
    static constexpr const char* kTypeName = "TestSwitchesOffBetween";
    Ref<Component> target;
    void on_before_render(Camera&) override {
        if (target) target->set_enabled(false);
    }
};

TEST(RenderTexturePool, AnEffectSkippedForAFrameLeaksForThatFrameOnly) {
    World w;
    LogCapture logs;
    SceneObject& cam = w.create_object("Cam");
    cam.add_component<Camera>();
    auto& fx = cam.add_component<ForgetfulEffect>();
    // Added after fx, because the leak needs fx to have taken its texture before this component
    // switches it off.
    auto& off = cam.add_component<SwitchesOffBetween>();
    off.set_enabled(false);
    // With the switch disabled, fx returns its texture in both frames, which shows that it does
    // not leak by itself.
    run_frames(w, 2);
    EXPECT_FALSE(logs.contains("not released"));

    off.target.reset(&fx);
    off.set_enabled(true);
    w.step(kFrame);
    EXPECT_EQ(lines_with(logs, "1 temporary texture(s) not released this frame"), 1);
    // The switch goes off before fx comes back on, or it would disable fx again in the next frame.
    off.set_enabled(false);
    fx.set_enabled(true);
    run_frames(w, 2);
    // Still the one line from the skipped frame: fx first gives back its stale texture, then takes
    // and returns a texture as usual.
    EXPECT_EQ(lines_with(logs, "not released"), 1);
    EXPECT_EQ(w.system<RenderSystem>().texture_pool().lent(), 0);
}

}  // namespace
}  // namespace si
