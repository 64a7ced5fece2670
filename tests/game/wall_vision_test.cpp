// Wall vision in the headless frame description: the two helper cameras' on-demand passes (their
// layers, replacement shaders, pooled targets and copied view), the composite blit with every
// named input, the camera's own depth-and-normals, helpers destroyed on disable and rebuilt on
// enable, a missing composite shader, the screen size followed every frame, and no pooled texture
// kept past its frame, over 1,000 frames and when the effect is switched off mid-frame.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_manager.h"
#include "game/game_types.h"
#include "game/player/wall_vision_outline_effect.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;

// A camera with the effect, looking along +z at a wall with an enemy behind it.
const char* kScene = R"({"name": "WallVisionCheck", "objects": [
  {"name": "Eye", "position": [0, 1, -5], "components": [
     {"type": "Camera", "field_of_view": 50, "clear_flags": "SolidColor"},
     {"type": "WallVisionOutlineEffect", "shader": "Hidden/WallVision/Composite",
      "occluderShader": "Hidden/WallVision/Occluder", "color": [1, 0.2, 0, 1], "glowStrength": 2,
      "patternTexture": "textures/stripes.png", "patternScale": 4, "patternWeight": 0.5,
      "occluderLayer": ["Default"], "wallVisionLayer": ["WallVision"], "rampTexture": "textures/ramp.png"}]},
  {"name": "Wall", "position": [0, 1, 0], "scale": [6, 3, 0.3], "components": [{"type": "MeshRenderer", "mesh": "Cube"}]},
  {"name": "Enemy", "layer": "WallVision", "position": [0, 1, 3], "scale": [0.8, 1.8, 0.8],
   "components": [{"type": "MeshRenderer", "mesh": "Capsule"}]}
]})";

// Loads the scene above into a world and gives the tests the effect, its camera, the last frame
// description and the texture pool. The folder is declared before the world because the world's
// options take their path from it. A test steps the world first and then reads the frame, in which
// the passes are listed in the order they ran.
struct WallVision {
    si::test::TempFolder folder;
    si::World w;
    std::vector<std::string> errors;
    WallVisionOutlineEffect* fx = nullptr;
    si::Camera* eye = nullptr;

    explicit WallVision(const std::string& scene = kScene) : w(options(folder)) {
        register_game_types();
        // Two 1 x 1 PNGs for the pattern and the ramp.
        static const unsigned char png[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9c, 0x63, 0xf8, 0xff, 0xff, 0x3f, 0x00, 0x05, 0xfe, 0x02, 0xfe, 0xa7, 0x35, 0x81,
            0x84, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        const std::string bytes(reinterpret_cast<const char*>(png), sizeof(png));
        // The pictures and the scene file must be on disk before the load below, since the scene
        // refers to them by path.
        folder.write("textures/stripes.png", bytes);
        folder.write("textures/ramp.png", bytes);
        auto file = folder.write("scenes/check.json", scene);
        (void)w.scenes().load_file_now(file, 0, &errors);  // each test looks at `errors`
        // The effect's targets and the aspect follow this size, hence the 1280x720 in the checks.
        w.input().set_screen_size(1280, 720);
        // If the scene did not load there is no Eye and both pointers stay null.
        if (auto* o = w.find("Eye")) {
            fx = o->get_component<WallVisionOutlineEffect>();
            eye = o->get_component<si::Camera>();
        }
    }
    static si::WorldOptions options(const si::test::TempFolder& f) {
        si::WorldOptions o;
        o.assets_dir = f.path.string();
        return o;
    }
    const si::RenderFrame& frame() { return w.system<si::RenderSystem>().last_frame(); }
    si::RenderTexturePool& pool() { return w.system<si::RenderSystem>().texture_pool(); }
    // The names keep the order of the pass's items, so comparing them checks the order too.
    static std::vector<std::string> names(const si::CameraPass& p) {
        std::vector<std::string> out;
        for (auto& i : p.items) out.push_back(i.object->name());
        return out;
    }
};

using Names = std::vector<std::string>;

TEST(WallVisionOutline, EachFrameRendersSilhouettesAndOccludersThenCompositesWithEveryInput) {
    WallVision v;
    ASSERT_TRUE(v.errors.empty()) << v.errors.front();
    ASSERT_TRUE(v.fx && v.eye);
    si::LogCapture log;
    run_frames(v.w, 2);
    const si::RenderFrame& f = v.frame();
    ASSERT_EQ(f.passes.size(), 5u) << "silhouettes, occluders, the camera, the composite, the copy out";
    // get_if gives null when the pass at that place is of the other kind, so the one check after
    // these lines settles the kinds and their order.
    auto* silhouettes = std::get_if<si::CameraPass>(&f.passes[0]);
    auto* occluders = std::get_if<si::CameraPass>(&f.passes[1]);
    auto* own = std::get_if<si::CameraPass>(&f.passes[2]);
    auto* composite = std::get_if<si::BlitPass>(&f.passes[3]);
    auto* out = std::get_if<si::BlitPass>(&f.passes[4]);
    ASSERT_TRUE(silhouettes && occluders && own && composite && out);

    EXPECT_EQ(silhouettes->camera_name, "SilhouetteCamera");
    EXPECT_TRUE(silhouettes->on_demand);
    // Each helper draws only its own layer: the enemy on WallVision here, the wall on Default in
    // the other pass.
    EXPECT_EQ(WallVision::names(*silhouettes), Names{"Enemy"});
    EXPECT_EQ(silhouettes->replacement, si::Shader::find_known("Hidden/Camera-DepthNormalTexture"));
    EXPECT_EQ(silhouettes->replacement_tag, "");
    EXPECT_EQ(silhouettes->view.clear_flags, si::CameraClearFlags::SolidColor);
    // Transparent black, so where no enemy is drawn the image stays empty.
    EXPECT_EQ(silhouettes->view.background, (si::Color{0, 0, 0, 0}));
    ASSERT_NE(silhouettes->target, nullptr);
    EXPECT_TRUE(silhouettes->target->is_temporary());
    EXPECT_EQ(silhouettes->target->describe(), "1280x720 depth 16 ARGB32");

    EXPECT_EQ(occluders->camera_name, "OccluderCamera");
    EXPECT_EQ(WallVision::names(*occluders), Names{"Wall"});
    EXPECT_EQ(occluders->replacement, si::Shader::find_known("Hidden/WallVision/Occluder"));
    ASSERT_NE(occluders->target, nullptr);
    // Both images are needed together by the composite, so they cannot share one target.
    EXPECT_NE(occluders->target, silhouettes->target);
    EXPECT_EQ(occluders->target->describe(), "1280x720 depth 16 ARGB32");

    // The helpers see exactly what the camera sees.
    for (auto* helper : {silhouettes, occluders}) {
        EXPECT_EQ(helper->view.position, own->view.position);
        EXPECT_EQ(helper->view.field_of_view, 50);
        EXPECT_EQ(helper->view.projection, own->view.projection);
    }
    EXPECT_EQ(own->view.depth_texture_mode, si::DepthTextureMode::DepthNormals);
    // The camera itself still draws both layers; the effect takes nothing out of its picture.
    EXPECT_EQ(WallVision::names(*own), (Names{"Wall", "Enemy"}));

    const si::Material& m = composite->material;
    EXPECT_EQ(m.shader(), si::Shader::find_known("Hidden/WallVision/Composite"));
    // The composite reads the camera's finished picture and the two helper images, so all three
    // passes have to come before it.
    EXPECT_EQ(m.main_texture(), own->target);
    EXPECT_EQ(m.get_color("_Color"), (si::Color{1, 0.2f, 0, 1}));
    EXPECT_EQ(m.get_texture("_Silhouette"), silhouettes->target);
    EXPECT_EQ(m.get_texture("_Occluder"), occluders->target);
    ASSERT_NE(m.get_texture("_PatternTex"), nullptr);
    EXPECT_EQ(m.get_texture("_PatternTex")->name(), v.fx->patternTexture->name());
    EXPECT_EQ(m.get_texture("_RampTex"), v.fx->rampTexture.get());
    EXPECT_FLOAT_EQ(m.get_float("_PatternScale"), 4);
    EXPECT_FLOAT_EQ(m.get_float("_PatternWeight"), 0.5f);
    EXPECT_FLOAT_EQ(m.get_float("_GlowStrength"), 2);
    // Width over height, about 1.78 here.
    EXPECT_FLOAT_EQ(m.get_float("_Aspect"), 1280.0f / 720.0f);
    EXPECT_EQ(out->destination, nullptr) << "the picture ends on the screen";

    // Both textures are back in the pool when the frame is over, and the effect has let go of its
    // pointers to them.
    EXPECT_EQ(v.pool().lent(), 0);
    EXPECT_FALSE(log.contains("not released"));
    EXPECT_EQ(v.fx->_silhouetteTexture, nullptr);
    EXPECT_EQ(v.fx->_occluderTexture, nullptr);
}

TEST(WallVisionOutline, TheHelpersFollowTheCameraAndTheScreenSizeEveryFrame) {
    WallVision v;
    run_frames(v.w, 1);
    // The view and the screen size change after a frame has already been rendered, so a helper
    // that copied them only when it was created would fail here.
    v.eye->field_of_view = 80;
    v.eye->far_clip = 40;
    v.eye->object().transform().set_position({1, 2, -6});
    v.w.input().set_screen_size(640, 480);
    run_frames(v.w, 1);
    auto* silhouettes = v.frame().find_pass("SilhouetteCamera");
    auto* occluders = v.frame().find_pass("OccluderCamera");
    ASSERT_TRUE(silhouettes && occluders);
    for (auto* p : {silhouettes, occluders}) {
        EXPECT_EQ(p->view.field_of_view, 80);
        EXPECT_EQ(p->view.far_clip, 40);
        EXPECT_EQ(p->view.position, si::Vec3(1, 2, -6));
        EXPECT_EQ(p->target->describe(), "640x480 depth 16 ARGB32");
    }
    // The first blit is the composite; the copy to the screen comes after it. 640 / 480 is about
    // 1.33.
    EXPECT_FLOAT_EQ(v.frame().blits()[0]->material.get_float("_Aspect"), 640.0f / 480.0f);
}

TEST(WallVisionOutline, DisablingDestroysTheHelpersAndTheMaterialAndEnablingRebuildsThem) {
    WallVision v;
    run_frames(v.w, 2);
    // ObjectRefs turn false when their object is destroyed, which a plain pointer could not tell.
    si::ObjectRef silhouette_cam(v.w.find("SilhouetteCamera"));
    si::ObjectRef occluder_cam(v.w.find("OccluderCamera"));
    ASSERT_TRUE(silhouette_cam && occluder_cam);
    EXPECT_EQ(v.fx->_silhouetteCamObject.get(), silhouette_cam.get());
    ASSERT_TRUE(v.fx->m_Material);
    EXPECT_FALSE(silhouette_cam->get_component<si::Camera>()->enabled()) << "it renders only when asked";
    // The two helpers and the camera itself.
    EXPECT_EQ(v.frame().camera_passes().size(), 3u);

    si::LogCapture log;
    // The checks that follow run before any further frame, so the clean-up has to happen inside
    // this call.
    v.fx->set_enabled(false);
    EXPECT_FALSE(silhouette_cam) << "destroyed at once";
    EXPECT_FALSE(occluder_cam);
    EXPECT_FALSE(v.fx->_silhouetteCamObject);
    EXPECT_FALSE(v.fx->m_Material);
    run_frames(v.w, 1);
    // What is left is the camera's own pass: no helpers, no composite and no copy out.
    EXPECT_EQ(v.frame().passes.size(), 1u) << "the camera renders as it would without the effect";

    v.fx->set_enabled(true);
    run_frames(v.w, 1);
    EXPECT_NE(v.w.find("SilhouetteCamera"), nullptr);
    EXPECT_NE(v.w.find("OccluderCamera"), nullptr);
    EXPECT_EQ(v.frame().passes.size(), 5u);
    EXPECT_TRUE(v.fx->m_Material);
    // Switched on and off again and again: never more than one helper of each.
    for (int i = 0; i < 5; ++i) {
        // Off and on without a frame in between. If either step left its helpers behind, the count
        // below would be more than 2.
        v.fx->set_enabled(false);
        v.fx->set_enabled(true);
        run_frames(v.w, 1);
    }
    int helpers = 0;
    // Objects already destroyed may still be in the list, so they are left out of the count.
    for (auto& o : v.w.objects())
        if (!o->destroyed() && (o->name() == "SilhouetteCamera" || o->name() == "OccluderCamera")) ++helpers;
    EXPECT_EQ(helpers, 2);
    // Only errors fail the test; other messages are allowed.
    for (auto& l : log.lines()) EXPECT_NE(l.level, si::LogLevel::Error) << l.message;
}

TEST(WallVisionOutline, NoPooledTextureOutlivesItsFrameOver1000Frames) {
    WallVision v;
    si::LogCapture log;
    for (int i = 0; i < 1000; ++i) {
        v.w.step(si::test::kFrame);
        // Asserted on each frame, so the test stops at the first one that keeps a texture.
        ASSERT_EQ(v.pool().lent(), 0) << "frame " << i;
    }
    EXPECT_EQ(v.pool().reported_leaks(), 0);
    // A pool that made new textures for each frame would hold far more than 4 after 1000 frames.
    EXPECT_LE(v.pool().idle(), 4) << "the same few textures are lent again and again";
    EXPECT_FALSE(log.contains("not released"));
}

TEST(WallVisionOutline, TexturesTakenBeforeARenderWithoutItsPostProcessGoBack) {
    WallVision v;
    run_frames(v.w, 1);
    // A pre-render whose post-process step never comes: the next pre-render returns them first...
    v.fx->on_before_render(*v.eye);
    // One texture for the silhouettes and one for the occluders.
    EXPECT_EQ(v.pool().lent(), 2);
    // A full frame: its pre-render gives the two old textures back and takes new ones, and its
    // post-process step returns those.
    run_frames(v.w, 1);
    EXPECT_EQ(v.pool().lent(), 0);
    // ...and switching the effect off in between returns them at once.
    v.fx->on_before_render(*v.eye);
    v.fx->set_enabled(false);
    EXPECT_EQ(v.pool().lent(), 0);
    // Later frames run so that a leak would have time to be reported.
    run_frames(v.w, 3);
    EXPECT_EQ(v.pool().reported_leaks(), 0);
}

TEST(WallVisionOutline, AnEmptyWallVisionLayerGivesAnEmptySilhouettePass) {
    std::string scene = kScene;
    // 33 is the length of the text being replaced, and must be changed with it if that part of the
    // scene is edited.
    scene.replace(scene.find(R"("wallVisionLayer": ["WallVision"])"), 33, R"("wallVisionLayer": "Nothing")");
    WallVision v(scene);
    ASSERT_TRUE(v.errors.empty()) << v.errors.front();
    run_frames(v.w, 1);
    auto* silhouettes = v.frame().find_pass("SilhouetteCamera");
    ASSERT_NE(silhouettes, nullptr);
    // The pass is still made when it has nothing to draw, so the composite gets a cleared image
    // and not a missing one.
    EXPECT_TRUE(silhouettes->items.empty());
    EXPECT_EQ(silhouettes->view.background, (si::Color{0, 0, 0, 0})) << "a fully transparent image";
}

TEST(WallVisionOutline, WithoutItsCompositeShaderTheEffectSwitchesItselfOff) {
    // The second value is the scene's own shader, run as a control: the same checks must come out
    // the other way round.
    for (const char* shader : {"null", "\"Hidden/WallVision/Composite\""}) {
        std::string scene = kScene;
        const std::string key = R"("shader": "Hidden/WallVision/Composite")";
        // null goes in without quotes as JSON's null, while the shader's name brings its own
        // quotes.
        scene.replace(scene.find(key), key.size(), std::string("\"shader\": ") + shader);
        WallVision v(scene);
        ASSERT_TRUE(v.errors.empty()) << v.errors.front();
        const bool missing = std::string(shader) == "null";
        si::LogCapture log;
        run_frames(v.w, 2);
        EXPECT_EQ(v.fx->enabled(), !missing) << shader;
        EXPECT_EQ(log.contains("WallVisionOutlineEffect on \"Eye\": the composite shader (none) is not set"),
                  missing);
        // Without the shader only the camera's own pass remains; with it there are the usual five.
        EXPECT_EQ(v.frame().passes.size(), missing ? 1u : 5u) << shader;
        EXPECT_EQ(v.w.find("SilhouetteCamera") != nullptr, !missing);
    }
}

TEST(WallVisionOutline, OnAnObjectWithoutACameraItSaysSoAndNothingBreaks) {
    std::string scene = kScene;
    const std::string camera = R"({"type": "Camera", "field_of_view": 50, "clear_flags": "SolidColor"},)";
    // The text includes the comma after the camera, so the component list stays valid JSON. It
    // must match the scene letter for letter, otherwise find fails and erase throws.
    scene.erase(scene.find(camera), camera.size());
    WallVision v(scene);
    ASSERT_TRUE(v.errors.empty()) << v.errors.front();
    si::LogCapture log;
    // The effect is still on the object but eye is null here, so this test must not use it.
    run_frames(v.w, 3);
    EXPECT_TRUE(log.contains("WallVisionOutlineEffect on \"Eye\": no Camera on this object"));
    // With no camera to copy from, no helper is created and no texture is taken.
    EXPECT_EQ(v.w.find("SilhouetteCamera"), nullptr);
    EXPECT_EQ(v.pool().lent(), 0);
}

}  // namespace
}  // namespace game
