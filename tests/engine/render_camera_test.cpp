/*
 * Steps a World and reads back the frame its RenderSystem recorded: camera and blit passes in
 * order, with their draw items and the lights held as data, so no pixels are compared. Tests on
 * the RenderScene fixture place objects and cameras through its helpers, step, then inspect the
 * frame; a later change is seen after another step. The tests of copied settings, screen
 * projection and the main camera ask the Camera directly and need no step. The last two run
 * particles and text in worlds of their own.
 */
#include <gtest/gtest.h>

#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

// Dereferences the lookup unchecked, so the name must be that of an existing layer. The result is
// an index, not a mask: callers shift 1 by it to get the layer's bit.
int layer(std::string_view name) {
    return *layer_from_name(name);
}

// A small level: a camera at the origin looking along +Z and objects in front of it.
struct RenderScene : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so no object or camera carries over from one
    // to the next.
    World w;
    // Gives each object a material of its own, so changing one leaves the others alone. No mesh is
    // set here; the first test below expects such a renderer to draw the cube. The shader decides
    // the queue and the RenderType tag.
    SceneObject& add(std::string name, Vec3 at, std::string_view layer_name = "Default",
                     const char* shader = "Standard") {
        SceneObject& o = w.create_object(std::move(name));
        o.transform().set_position(at);
        o.set_layer(layer(layer_name));
        auto& r = o.add_component<MeshRenderer>();
        r.set_shared_material(std::make_shared<Material>(Shader::find_known(shader)));
        return o;
    }
    Camera& camera(std::string name, Vec3 at = Vec3(0.0f)) {
        SceneObject& o = w.create_object(std::move(name));
        o.transform().set_position(at);
        return o.add_component<Camera>();
    }
    // Holds what the latest step recorded, so a test steps first and asks again after each further
    // step.
    const RenderFrame& frame() { return w.system<RenderSystem>().last_frame(); }
    // Keeps the order of the items, so comparing with a list of names checks the drawing order as
    // well as what was drawn.
    static std::vector<std::string> names(const CameraPass& p) {
        std::vector<std::string> out;
        for (auto& i : p.items) out.push_back(i.object->name());
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(RenderScene, EachCameraDrawsOnlyTheLayersOfItsMaskInDepthOrder) {
    add("Rock", Vec3(0, 0, 10));
    add("Blip", Vec3(1, 0, 10), "Radar");
    add("Ghost", Vec3(-1, 0, 10), "Invisible");
    Camera& main = camera("Main");
    // Starts from all layers and clears two bits, which leaves Rock's Default layer visible and
    // hides Blip and Ghost.
    main.culling_mask = LayerMask(kAllLayers & ~(1u << layer("Radar")) & ~(1u << layer("Invisible")));
    main.depth = 0;
    RenderTexture minimap(256, 256, 16);
    // Created after the main camera but given a lower depth, so the expected order can't come from
    // creation order. From z = -5 it sees the objects 15 units ahead.
    Camera& mini = camera("MiniMap", Vec3(0, 0, -5));
    mini.culling_mask = layer_mask({"Radar"});
    mini.target_texture = &minimap;
    mini.depth = -1;  // before the main camera

    w.step(kFrame);
    auto passes = frame().camera_passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0]->camera_name, "MiniMap");
    EXPECT_EQ(passes[0]->target, &minimap);
    EXPECT_EQ(names(*passes[0]), Names{"Blip"});
    // The view takes its pixel size from the target texture, 256 here; with no target, as in the
    // main pass below, it takes the screen's.
    EXPECT_EQ(passes[0]->view.pixel_width, 256);
    EXPECT_EQ(passes[1]->camera_name, "Main");
    EXPECT_EQ(passes[1]->target, nullptr);
    EXPECT_EQ(names(*passes[1]), Names{"Rock"});
    EXPECT_EQ(passes[1]->view.pixel_width, Input::kDefaultScreenWidth);
    EXPECT_EQ(minimap.write_count(), 1u);
    const DrawItem& rock = passes[1]->items[0];
    EXPECT_EQ(rock.kind, DrawKind::Mesh);
    EXPECT_EQ(rock.mesh, primitive_mesh(PrimitiveType::Cube));
    EXPECT_EQ(rock.shader, Shader::find_known("Standard"));
    // glm matrices are indexed by column first, so model[3] is the translation and [2] its z:
    // Rock's 10.
    EXPECT_NEAR(rock.model[3][2], 10.0f, 1e-5f);

    // Moving a blip off the radar layer takes it off the mini-map from the next frame.
    w.find("Blip")->set_layer(layer("Invisible"));
    w.step(kFrame);
    // A camera with nothing to draw still gets its pass: find_pass has to return one here, with an
    // empty item list.
    EXPECT_TRUE(frame().find_pass("MiniMap")->items.empty());
}

TEST_F(RenderScene, SwitchedOffThingsAndThingsOutOfViewAreNotDrawn) {
    add("Shown", Vec3(0, 0, 10));
    add("Inactive", Vec3(0, 0, 10)).set_active(false);
    add("Disabled", Vec3(0, 0, 10)).get_component<MeshRenderer>()->set_enabled(false);
    add("Behind", Vec3(0, 0, -10));
    // Lies beyond the default far plane. The draw distance test below still sees a cube at 500, so
    // that plane is between the two.
    add("TooFar", Vec3(0, 0, 2000));
    // Ten times as far to the side as ahead, about 84 degrees off the axis, so outside the view
    // though its depth is fine.
    add("FarLeft", Vec3(-100, 0, 10));
    camera("Main");
    Camera& off = camera("Off");
    off.set_enabled(false);
    w.step(kFrame);
    // A disabled camera leaves no pass at all, unlike an enabled one that finds nothing to draw.
    ASSERT_EQ(frame().camera_passes().size(), 1u);
    EXPECT_EQ(names(*frame().find_pass("Main")), Names{"Shown"});

    // Turning the camera round brings the one behind into view.
    w.find("Main")->transform().set_rotation(euler(Vec3(0, 180, 0)));
    w.step(kFrame);
    EXPECT_EQ(names(*frame().find_pass("Main")), Names{"Behind"});
}

// A draw distance leaves a renderer out of perspective views from farther away, measured to the
// nearest point of its drawing (the cube reaches half a metre towards the camera); a map's
// orthographic view draws it at any distance.
TEST_F(RenderScene, ADrawDistanceLeavesFarThingsOutOfPerspectiveViewsOnly) {
    auto within = [&](std::string name, float z, float distance) {
        add(std::move(name), Vec3(0, 0, z)).get_component<MeshRenderer>()->draw_distance = distance;
    };
    within("Near", 10, 20);
    // The nearest face is at 20.4 - 0.5 = 19.9, under the limit of 20; for JustOutside it is at
    // 20.6 - 0.5 = 20.1, over it. Measuring to the centres would drop both.
    within("JustInside", 20.4f, 20);
    within("JustOutside", 20.6f, 20);
    // A draw distance of 0 means no limit, not a limit of nothing.
    within("Unlimited", 500, 0);
    Camera& main = camera("Main");
    w.step(kFrame);
    EXPECT_EQ(names(*frame().find_pass("Main")), (Names{"Near", "JustInside", "Unlimited"}));

    main.orthographic = true;
    main.orthographic_size = 50;
    w.step(kFrame);
    EXPECT_EQ(names(*frame().find_pass("Main")), (Names{"Near", "JustInside", "JustOutside", "Unlimited"}));
}

// The frame counts the renderers of static objects that stop drawing, so a backend keeping a
// picture of what stands still knows when one is gone; moving things and switching on count
// nothing.
TEST_F(RenderScene, TheFrameCountsStillThingsSwitchedOffOrDestroyed) {
    SceneObject& hut = add("Hut", Vec3(0, 0, 10));
    hut.set_static(true);
    SceneObject& crate = add("Crate", Vec3(1, 0, 10));
    crate.set_static(true);
    SceneObject& walker = add("Walker", Vec3(-1, 0, 10));
    camera("Main");
    w.step(kFrame);
    // Later checks compare with this reading, so they don't depend on what the counter holds after
    // the first step.
    const uint64_t at_start = frame().static_removals;

    walker.set_active(false);
    w.step(kFrame);
    EXPECT_EQ(frame().static_removals, at_start) << "a moving thing counted";
    hut.get_component<MeshRenderer>()->set_enabled(false);
    w.step(kFrame);
    EXPECT_EQ(frame().static_removals, at_start + 1);
    hut.get_component<MeshRenderer>()->set_enabled(true);
    w.step(kFrame);
    EXPECT_EQ(frame().static_removals, at_start + 1) << "switching on counted";
    w.destroy(crate);  // gone at the end of the frame, counted by the next
    run_frames(w, 2);
    // One for Hut and one for Crate: switching Hut on again did not take its removal back.
    EXPECT_EQ(frame().static_removals, at_start + 2);
}

TEST_F(RenderScene, ReplacementShaderDrawsEverythingOrOnlyTheMatchingTags) {
    add("Wall", Vec3(0, 0, 10));                                   // RenderType Opaque
    add("Glass", Vec3(0, 0, 12), "Default", "Unlit/Transparent");  // RenderType Transparent
    add("Screen", Vec3(0, 0, 14), "Default", "Hidden/BlitCopy");   // no RenderType
    Camera& helper = camera("Helper");
    helper.set_enabled(false);  // renders only when asked
    const Shader* depth_normals = Shader::find("Hidden/Camera-DepthNormalTexture");
    // Stops here if the lookup fails; otherwise a null pointer would be compared below as though
    // it were the wanted shader.
    ASSERT_TRUE(depth_normals && depth_normals->is_supported());

    // Requests made before the step are recorded by it in call order, as passes 0, 1 and 2.
    helper.render_with_shader(depth_normals, "");
    helper.render_with_shader(depth_normals, "RenderType");
    helper.render();
    w.step(kFrame);

    auto passes = frame().camera_passes();
    ASSERT_EQ(passes.size(), 3u);  // the disabled camera takes no part in the frame itself
    for (auto* p : passes) EXPECT_TRUE(p->on_demand);
    EXPECT_EQ(names(*passes[0]), (Names{"Wall", "Screen", "Glass"}));  // opaque queue first
    for (auto& i : passes[0]->items) EXPECT_EQ(i.shader, depth_normals);
    EXPECT_EQ(passes[0]->replacement, depth_normals);
    // Matching on RenderType keeps Wall, whose Opaque value the replacement answers to. Glass is
    // Transparent and Screen has no such tag, so both drop out.
    EXPECT_EQ(names(*passes[1]), Names{"Wall"});
    EXPECT_EQ(passes[1]->items[0].shader, depth_normals);
    // The replacement is set on the draw item alone; the material keeps its own shader. Whoever
    // draws the item must therefore take the shader from the item, not from the material.
    EXPECT_EQ(passes[1]->items[0].material->shader(), Shader::find_known("Standard"));
    EXPECT_EQ(passes[2]->replacement, nullptr);
    EXPECT_EQ(passes[2]->items.size(), 3u);
}

// A post-process effect as the game writes one: helper cameras rendered before the camera,
// pooled textures for them, and a composite blit after it.
class OutlineEffect : public Component {
public:
    static constexpr const char* kTypeName = "TestOutlineEffect";
    // Must be set before the first step, since on_before_render uses it without a check.
    Ref<Camera> helper;
    // Lent by the pool from on_before_render until on_post_process gives it back. The pointer is
    // not cleared then, and the test compares it afterwards to recognise the texture.
    RenderTexture* silhouette = nullptr;
    Material composite{Shader::find_known("Hidden/WallVision/Composite")};
    void on_before_render(Camera& cam) override {
        silhouette = RenderTexture::get_temporary(cam.pixel_width(), cam.pixel_height(), 16);
        // Has to come before the next two lines: copy_from also copies the mask and the target, so
        // it would overwrite them and the helper would draw the main camera's layers into the main
        // camera's target. It leaves the enabled switch alone, so the helper stays off.
        helper->copy_from(cam);
        helper->culling_mask = layer_mask({"WallVision"});
        helper->target_texture = silhouette;
        helper->render_with_shader(Shader::find("Hidden/Camera-DepthNormalTexture"), "");
    }
    void on_post_process(RenderTexture& src, RenderTexture& dst) override {
        composite.set_texture("_Silhouette", silhouette);
        // Both sides are cast before dividing; whole-number division would turn 800 / 600 into 1.
        composite.set_float("_Aspect", float(src.width()) / float(src.height()));
        blit(&src, &dst, &composite);
        // Given back after the blit that reads it has been issued. Each get_temporary needs one
        // release, or the pool would still count a texture as lent at the end of the frame.
        RenderTexture::release_temporary(silhouette);
    }
};

TEST_F(RenderScene, PostProcessingChainsThroughPooledTexturesAndEndsOnTheTarget) {
    add("Enemy", Vec3(0, 0, 10), "WallVision");
    add("Wall", Vec3(0, 0, 5));
    Camera& main = camera("Main");
    main.culling_mask = LayerMask(kAllLayers);
    Camera& helper = camera("Helper");
    helper.set_enabled(false);
    auto& fx = main.object().add_component<OutlineEffect>();
    fx.helper.reset(&helper);
    // Set up before the step, so that a complaint about an unreleased texture during it would be
    // caught by the check below.
    LogCapture logs;

    w.step(kFrame);
    const RenderFrame& f = frame();
    // In order: the helper's silhouette, the main camera's own view, the effect's composite and a
    // final copy to the screen.
    ASSERT_EQ(f.passes.size(), 4u);
    auto* aux = std::get_if<CameraPass>(&f.passes[0]);
    auto* own = std::get_if<CameraPass>(&f.passes[1]);
    auto* composite = std::get_if<BlitPass>(&f.passes[2]);
    auto* copy = std::get_if<BlitPass>(&f.passes[3]);
    // get_if gives null when a pass is of the other kind, so this checks the kinds in their order
    // and guards the dereferences that follow.
    ASSERT_TRUE(aux && own && composite && copy);
    EXPECT_EQ(names(*aux), Names{"Enemy"});
    EXPECT_EQ(aux->target, fx.silhouette);
    // The expected order is the one they were added in, not nearest first: Wall at 5 is closer
    // than Enemy at 10.
    EXPECT_EQ(names(*own), (Names{"Enemy", "Wall"}));
    // The camera has no target of its own, yet it draws into a pooled texture, because the effect
    // needs its picture as a source.
    ASSERT_NE(own->target, nullptr);
    EXPECT_TRUE(own->target->is_temporary());
    EXPECT_EQ(composite->source, own->target);
    ASSERT_NE(composite->destination, nullptr);
    EXPECT_EQ(composite->material.shader(), Shader::find_known("Hidden/WallVision/Composite"));
    EXPECT_EQ(composite->material.get_texture("_Silhouette"), fx.silhouette);
    EXPECT_EQ(composite->material.main_texture(), own->target);
    EXPECT_EQ(copy->source, composite->destination);
    EXPECT_EQ(copy->destination, nullptr);  // the screen
    EXPECT_EQ(w.system<RenderSystem>().texture_pool().lent(), 0);
    EXPECT_FALSE(logs.contains("not released"));

    // Switched off, the effect takes no part: the camera draws straight to the screen.
    fx.set_enabled(false);
    w.step(kFrame);
    // The helper's pass goes too, since it was requested from the effect's on_before_render hook.
    ASSERT_EQ(frame().passes.size(), 1u);
    EXPECT_EQ(frame().camera_passes()[0]->target, nullptr);
}

TEST_F(RenderScene, ComponentsThatDrawNothingAfterTheCameraLeaveItsPassAlone) {
    add("Rock", Vec3(0, 0, 10));
    RenderTexture target(128, 64);
    Camera& main = camera("Main");
    main.target_texture = &target;
    test::CallLog calls;
    main.object().add_component<test::Spy>().log = &calls;  // gets the hooks, draws nothing
    w.step(kFrame);
    ASSERT_EQ(frame().passes.size(), 1u);
    EXPECT_EQ(frame().camera_passes()[0]->target, &target);
    // One write means the camera drew straight into its target, with no blit into it afterwards.
    EXPECT_EQ(target.write_count(), 1u);
    EXPECT_EQ(w.system<RenderSystem>().texture_pool().lent(), 0);
    // The aspect follows the target's 128 x 64, not the screen.
    EXPECT_FLOAT_EQ(main.aspect(), 2.0f);
}

TEST_F(RenderScene, CopyFromTakesEverySettingAndThePose) {
    Camera& a = camera("A", Vec3(1, 2, 3));
    a.transform().set_rotation(euler(Vec3(10, 20, 0)));
    a.field_of_view = 35;
    a.near_clip = 0.5f;
    a.far_clip = 80;
    a.orthographic = true;
    a.orthographic_size = 7;
    a.rect = Vec4(0.1f, 0.2f, 0.5f, 0.5f);
    a.culling_mask = layer_mask({"Player"});
    a.clear_flags = CameraClearFlags::SolidColor;
    a.background_color = Color::red;
    a.depth = 3;
    RenderTexture rt(64, 64);
    a.target_texture = &rt;
    a.depth_texture_mode = DepthTextureMode::Depth;
    SceneObject& parent = w.create_object("Rig");
    // An offset parent tells world from local pose: copying A's position as a local one would put
    // B at (51, 2, 3) instead of (1, 2, 3).
    parent.transform().set_position(Vec3(50, 0, 0));
    SceneObject& bo = w.create_object("B", &parent);
    Camera& b = bo.add_component<Camera>();
    // Switched off before the copy while A is on, so the check on enabled() would notice the
    // switch being copied.
    b.set_enabled(false);

    b.copy_from(a);
    CameraView va = a.view(), vb = b.view();
    EXPECT_NEAR(glm::length(vb.position - va.position), 0.0f, 1e-4f);
    EXPECT_NEAR(angle_between(vb.rotation, va.rotation), 0.0f, 1e-2f);
    EXPECT_EQ(vb.field_of_view, 35);
    EXPECT_EQ(vb.near_clip, 0.5f);
    EXPECT_EQ(vb.far_clip, 80);
    EXPECT_TRUE(vb.orthographic);
    EXPECT_EQ(vb.orthographic_size, 7);
    EXPECT_EQ(vb.rect, a.rect);
    EXPECT_EQ(vb.culling_mask, a.culling_mask);
    EXPECT_EQ(vb.clear_flags, CameraClearFlags::SolidColor);
    EXPECT_EQ(vb.background, Color::red);
    EXPECT_EQ(b.depth, 3);
    EXPECT_EQ(b.target_texture, &rt);
    EXPECT_EQ(vb.depth_texture_mode, DepthTextureMode::Depth);
    EXPECT_FALSE(b.enabled());      // the switch is the camera's own
    EXPECT_EQ(vb.pixel_width, 32);  // half of the 64-pixel target
}

TEST_F(RenderScene, ScreenPointsAndRaysAgreeWithTheView) {
    Camera& c = camera("Eye", Vec3(0, 1, -10));
    c.transform().set_rotation(euler(Vec3(0, 30, 0)));
    w.input().set_screen_size(800, 600);
    // A point on the forward axis lands at the middle of the 800 x 600 screen however the camera
    // is turned. The z returned is the distance along the view direction, here 5.
    Vec3 centre = c.world_to_screen_point(c.transform().position() + c.transform().forward() * 5.0f);
    EXPECT_NEAR(centre.x, 400, 1e-2f);
    EXPECT_NEAR(centre.y, 300, 1e-2f);
    EXPECT_NEAR(centre.z, 5, 1e-4f);
    // Straight up the screen's middle column is up in the camera's view.
    Vec3 above =
        c.world_to_screen_point(c.transform().position() + c.transform().forward() * 5.0f + Vec3(0, 1, 0));
    EXPECT_NEAR(above.x, 400, 1e-2f);
    // Screen y grows upwards, so a higher point has a larger y.
    EXPECT_GT(above.y, 300);
    Vec3 right = c.world_to_screen_point(c.transform().position() + c.transform().forward() * 5.0f +
                                         c.transform().right());
    EXPECT_GT(right.x, 400);

    // A corner, a pixel at the right edge and one inside, each at a different depth. Going to the
    // world and back must return the same pixel and depth.
    for (Vec3 screen : {Vec3(0, 0, 3), Vec3(799, 10, 12), Vec3(123, 456, 0.5f)}) {
        Vec3 world_point = c.screen_to_world_point(screen);
        Vec3 back = c.world_to_screen_point(world_point);
        EXPECT_NEAR(back.x, screen.x, 1e-2f);
        EXPECT_NEAR(back.y, screen.y, 1e-2f);
        EXPECT_NEAR(back.z, screen.z, 1e-3f);
        CameraRay ray = c.screen_point_to_ray(Vec2(screen));
        // Any point along the ray should project to the pixel it was cast through. Only x and y
        // are compared, as 7 units along a slanted ray are not 7 units of depth.
        Vec3 on_ray = ray.origin + ray.direction * 7.0f;
        Vec3 hit = c.world_to_screen_point(on_ray);
        EXPECT_NEAR(hit.x, screen.x, 1e-2f);
        EXPECT_NEAR(hit.y, screen.y, 1e-2f);
    }
}

TEST_F(RenderScene, MainCameraIsTheEnabledOneTaggedSo) {
    camera("Other");
    Camera& m = camera("Eye");
    // A camera without the tag is not used as a fallback, even when it is enabled. Tag and switch
    // take effect at once, with no step between change and check.
    EXPECT_EQ(Camera::main(), nullptr);
    m.object().set_tag("MainCamera");
    EXPECT_EQ(Camera::main(), &m);
    m.set_enabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderScene, LinesTextsParticlesAndLightsAreRecorded) {
    camera("Main");
    SceneObject& wire = w.create_object("Wire");
    auto& line = wire.add_component<LineRenderer>();
    line.set_position_count(2);
    line.set_position(0, Vec3(0, 0, 5));
    line.set_position(1, Vec3(1, 0, 6));
    {
        LogCapture logs;
        // With two positions the valid indices are 0 and 1. The call logs a message and changes
        // nothing, as the recorded points further down are still the two set before.
        line.set_position(2, Vec3(9));
        EXPECT_TRUE(logs.contains("point 2 set, but it has 2 point(s)"));
    }
    SceneObject& timer = w.create_object("Timer");
    timer.transform().set_position(Vec3(0, 0, 8));
    auto& text = timer.add_component<TextMesh>();
    text.set_text("00:10:5");
    SceneObject& lamp = w.create_object("Lamp");
    auto& light = lamp.add_component<Light>();
    light.color = Color::yellow;
    SceneObject& sparks = w.create_object("Sparks");
    sparks.transform().set_position(Vec3(0, 0, 10));
    sparks.add_component<ParticleSystem>().emission_rate = 60;

    // At 60 particles a second, three frames of 1/60 s are time for about three, enough for Sparks
    // to have something to draw.
    run_frames(w, 3);
    const CameraPass* p = frame().find_pass("Main");
    ASSERT_TRUE(p);
    const DrawItem* l = p->find("Wire");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->kind, DrawKind::Line);
    EXPECT_EQ(l->points, (std::vector<Vec3>{Vec3(0, 0, 5), Vec3(1, 0, 6)}));
    const DrawItem* t = p->find("Timer");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "00:10:5");
    const DrawItem* s = p->find("Sparks");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, DrawKind::Particles);
    EXPECT_FALSE(s->particles.empty());
    ASSERT_EQ(frame().lights.size(), 1u);
    EXPECT_EQ(frame().lights[0].color, Color::yellow);

    light.set_enabled(false);
    w.step(kFrame);
    // The list holds the lights of the current frame, so one switched off is gone after the next
    // step.
    EXPECT_TRUE(frame().lights.empty());
}

TEST(RenderParticles, PlayStopLoopAndEmitWhereTheObjectIs) {
    World w;
    SceneObject& o = w.create_object("Sparks");
    auto& ps = o.add_component<ParticleSystem>();
    EXPECT_TRUE(ps.is_playing());  // plays on awake
    // Stops the system that started by itself and clears its particles, so the run below begins
    // from nothing with the new settings.
    ps.stop(true);
    ps.loop = false;
    ps.duration = 0.5f;
    ps.emission_rate = 20;
    ps.start_lifetime = 0.25f;
    // With no speed a particle stays where it was emitted, so its position tells where the emitter
    // was.
    ps.start_speed = 0;
    o.transform().set_position(Vec3(3, 0, 0));
    ps.play();
    run_frames(w, 15);  // 0.25 s
    EXPECT_TRUE(ps.is_emitting());
    ASSERT_GT(ps.particle_count(), 0);
    for (auto& p : ps.particles()) EXPECT_NEAR(glm::length(p.position - Vec3(3, 0, 0)), 0.0f, 1e-5f);
    // The emitter moves with its object; particles already out stay where they were.
    o.transform().set_position(Vec3(-3, 0, 0));
    // Six frames are 0.1 s, time for about two new particles at 20 a second. The newest is at the
    // back of the list.
    run_frames(w, 6);
    EXPECT_NEAR(ps.particles().back().position.x, -3.0f, 1e-5f);
    // Non-looping: emission ends at 0.5 s, playing ends when the last particle dies.
    run_frames(w, 12);  // 0.55 s
    // Emission ended at 0.5 s, but particles born shortly before live for another 0.25 s, so the
    // system still counts as playing.
    EXPECT_FALSE(ps.is_emitting());
    EXPECT_TRUE(ps.is_playing());
    // Brings the run to 51 frames, 0.85 s, past the 0.75 s at which the last particle can still be
    // alive.
    run_frames(w, 18);
    EXPECT_EQ(ps.particle_count(), 0);
    EXPECT_FALSE(ps.is_playing());
    // Stop ends emission at once and keeps the particles unless told to clear them.
    ps.loop = true;
    ps.play();
    run_frames(w, 6);
    int n = ps.particle_count();
    ASSERT_GT(n, 0);
    ps.stop();
    // Unlike running out, an explicit stop ends playing at once, even with particles left.
    EXPECT_FALSE(ps.is_playing());
    EXPECT_EQ(ps.particle_count(), n);
    // Half a second is twice the lifetime: particles go on ageing after the stop, until none are
    // left.
    run_frames(w, 30);
    EXPECT_EQ(ps.particle_count(), 0);
}

TEST(RenderText, TextChangesGoToTheTrace) {
    // Declared before the world that is given its address, so it is destroyed after it.
    Trace trace;
    WorldOptions opt;
    opt.trace = &trace;
    World w(opt);
    auto& t = w.create_object("Bomb").add_component<TextMesh>();
    t.set_text("00:09:9");
    t.set_text("00:09:9");  // unchanged: no event
    t.set_text("00:09:8");
    int events = 0;
    for (auto& line : trace.lines())
        if (line.find("\"ev\":\"text\"") != std::string::npos) {
            ++events;
            EXPECT_NE(line.find("\"path\":\"Bomb\""), std::string::npos) << line;
        }
    // Three calls but two changes: the first from the initial text, and the last.
    EXPECT_EQ(events, 2);
}

}  // namespace
}  // namespace si
