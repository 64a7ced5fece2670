// The radar and the mini-map: the blip pairs and their lists, which blip shows at which distance
// and where a border blip is pinned, the lists shrinking with a switched-off target, a time scale
// of 0 holding the radar, the mini-map camera following its target, and the mini-map's rectangle.

#include "game/player/radar.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/layers.h"
#include "engine/scene/object_template.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/ui/gui.h"
#include "game/player/gui_manager.h"
#include "game/player/mini_camera.h"
#include "game/player/player_types.h"
#include "game/scripting/scripting_types.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;

// The layer numbers are looked up by name before any test runs, and the optionals are dereferenced
// without a check, so both names must be known without a world having been made.
const int kRadarLayer = *si::layer_from_name("Radar");
const int kInvisibleLayer = *si::layer_from_name("Invisible");

// The blip template carries the step that takes a disabled blip out of the lists, and a child whose
// layer the radar must leave alone.
si::TemplateRef blip_template() {
    std::string err;
    auto doc = si::parse_json(R"({"name": "Blip", "components": [{"type": "OnDestroy"}],
                                  "children": [{"name": "Dot"}]})",
                              "blip", &err);
    // A value-returning function cannot use ASSERT, so a parse error is recorded here and an empty
    // template is returned, never a null one.
    EXPECT_TRUE(doc) << err;
    return std::make_shared<si::ObjectTemplate>("blip", doc ? *doc : si::Value());
}

// The world comes first because the members below it are created from it as they are initialised,
// in the order they are declared. The centre lies off the origin so that a blip placed relative to
// the world instead of to the radar gives a wrong position.
struct RadarRig {
    si::World w;
    const si::Vec3 centre{5, 0, 5};
    si::SceneObject& radar_obj = w.create_object("Radar");
    si::SceneObject& help = w.create_object("Help", &radar_obj);
    Radar& radar = radar_obj.add_component<Radar>();

    RadarRig() {
        // The Radar component already exists when this body runs. Registration still has to come
        // before the first frame, when the template's component, known only by its type name, is
        // built.
        register_scripting_types();
        register_radar_types();
        radar_obj.transform().set_position(centre);
        radar.radarTemplate = blip_template();
        radar.switchDistance = 10;
        radar.helpTransform.reset(&help);
    }
    // Targets have to be added before start(), whose first frame reads trackedObjects. The order
    // of the calls is the order of the blips in the lists.
    si::SceneObject& track(const char* name, si::Vec3 at) {
        si::SceneObject& t = w.create_object(name);
        t.transform().set_position(at);
        radar.trackedObjects.emplace_back(&t);
        return t;
    }
    // The first frame makes the blips; at 1/60 s a frame, the second holds the first physics step.
    void start() { run_frames(w, 2); }
    // The lists are reached through a static call that names no radar, so what they hold belongs
    // to this rig only once start() has run.
    Radar::Shared& lists() { return Radar::shared(); }
};

TEST(Radar, FirstFrameGivesEveryTrackedObjectATrueAndABorderBlipInListOrder) {
    RadarRig rig;
    auto& hut = rig.track("Hut", {1, 2, 3});
    // Both targets are in range of the centre (5, 0, 5): Hut is about 4.9 away and Boat about 9.5,
    // against a switchDistance of 10. That is why the border blips are still at their targets
    // after the physics step.
    auto& boat = rig.track("Boat", {-4, 0, 8});
    // Without a turn and a scale on the parent, a blip that wrongly took over its parent's
    // rotation would pass the identity check below.
    boat.transform().set_euler_angles_world({0, 45, 0});
    boat.transform().set_local_scale({2, 2, 2});
    si::SceneObject& stale = rig.w.create_object("Stale");
    rig.lists().radarObjects = {si::ObjectRef(&stale)};  // an earlier radar's lists are replaced
    rig.start();

    auto& radar = rig.lists().radarObjects;
    auto& border = rig.lists().borderObjects;
    ASSERT_EQ(radar.size(), 2u);
    ASSERT_EQ(border.size(), 2u);
    si::SceneObject* targets[] = {&hut, &boat};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(targets[i]->name());
        for (si::SceneObject* blip : {radar[i].get(), border[i].get()}) {
            ASSERT_NE(blip, nullptr);
            EXPECT_EQ(blip->parent(), targets[i]);
            EXPECT_NEAR(si::distance(blip->transform().position(), targets[i]->transform().position()), 0,
                        1e-5);
            EXPECT_NEAR(si::angle_between(blip->transform().rotation(), si::quat_identity()), 0, 1e-3)
                << "made with no rotation, parented keeping its world pose";
        }
        // Both blips come from one template named "Blip", so these names are given after creation,
        // one for each list.
        EXPECT_EQ(radar[i]->name(), "radar");
        EXPECT_EQ(border[i]->name(), "invisible");
    }
}

// border_at counts only when border_shown is true; otherwise the border blip is expected to stay
// at the target's own offset.
struct BlipCase {
    const char* name;
    si::Vec3 offset;  // of the target from the radar's centre
    bool border_shown;
    si::Vec3 border_at;  // from the centre, when shown
};

TEST(Radar, ShowsTheTrueBlipWithinRangeAndPinsTheBorderBlipToTheEdgeBeyondIt) {
    // A pinned position is the offset scaled by switchDistance over its length. For (-30, 0, 40)
    // the length is 50, so the factor is 0.2 and the result (-6, 0, 8). A distance of exactly 10
    // still counts as in range, and the last case shows that height counts towards the distance.
    const std::vector<BlipCase> cases = {
        {"near", {1, 0, 1}, false, {}},
        {"exactly at switchDistance", {0, 0, 10}, false, {}},
        {"0.01 farther", {0, 0, 10.01f}, true, {0, 0, 10}},
        {"0.01 farther, on a diagonal", {6.006f, 0, 8.008f}, true, {6, 0, 8}},
        {"far off, on a diagonal", {-30, 0, 40}, true, {-6, 0, 8}},
        {"straight below, deeper than the range", {0, -10.01f, 0}, true, {0, -10, 0}},
    };
    for (const BlipCase& c : cases) {
        SCOPED_TRACE(c.name);
        RadarRig rig;
        rig.track("Target", rig.centre + c.offset);
        rig.start();
        ASSERT_EQ(rig.lists().radarObjects.size(), 1u);
        si::SceneObject& blip = *rig.lists().radarObjects[0];
        si::SceneObject& border = *rig.lists().borderObjects[0];
        // The blips swap layers: one of the pair is on the Radar layer and the other on Invisible,
        // on either side of the limit.
        EXPECT_EQ(blip.layer(), c.border_shown ? kInvisibleLayer : kRadarLayer);
        EXPECT_EQ(border.layer(), c.border_shown ? kRadarLayer : kInvisibleLayer);
        const si::Vec3 expected_border = c.border_shown ? rig.centre + c.border_at : rig.centre + c.offset;
        EXPECT_NEAR(si::distance(border.transform().position(), expected_border), 0, 1e-4)
            << "in range the border blip is not moved";
        EXPECT_EQ(blip.child(0)->layer(), si::kLayerDefault) << "only the blips' own layers change";
        EXPECT_EQ(border.child(0)->layer(), si::kLayerDefault);
    }
}

TEST(Radar, ASwitchedOffTargetTakesBothBlipsOutAndTheRestKeepTheirPairs) {
    RadarRig rig;
    rig.track("A", rig.centre + si::Vec3(1, 0, 0));
    auto& b = rig.track("B", rig.centre + si::Vec3(2, 0, 0));
    auto& c = rig.track("C", rig.centre + si::Vec3(3, 0, 0));
    rig.start();
    // The blips are children of B, so they are disabled along with it. No frame runs before the
    // checks, so both lists must shrink within this call.
    b.set_active(false);
    auto& radar = rig.lists().radarObjects;
    auto& border = rig.lists().borderObjects;
    ASSERT_EQ(radar.size(), 2u);
    ASSERT_EQ(border.size(), 2u);
    // Blips are paired by index alone, so a removal has to take the same position out of both
    // lists. C moves from index 2 to index 1 in each.
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(radar[i]->parent(), border[i]->parent());
    EXPECT_EQ(radar[1]->parent(), &c);

    // C goes out of range: its own border blip comes up, towards C.
    c.transform().set_position(rig.centre + si::Vec3(0, 0, -20));
    run_frames(rig.w, 2);
    EXPECT_EQ(border[1]->layer(), kRadarLayer);
    // C is 20 away along -z, so its offset is halved to reach the edge at 10.
    EXPECT_NEAR(si::distance(border[1]->transform().position(), rig.centre + si::Vec3(0, 0, -10)), 0, 1e-4);
    EXPECT_EQ(radar[0]->layer(), kRadarLayer);
}

TEST(Radar, NoTrackedObjectsGivesEmptyListsAndNoBlips) {
    RadarRig rig;
    si::SceneObject& stale = rig.w.create_object("Stale");
    rig.lists().borderObjects = {si::ObjectRef(&stale)};
    // Counted after the rig and the stale object are made, so an equal count after start() means
    // that no blip was created.
    const size_t objects = rig.w.objects().size();
    rig.start();
    EXPECT_TRUE(rig.lists().radarObjects.empty());
    EXPECT_TRUE(rig.lists().borderObjects.empty());
    EXPECT_EQ(rig.w.objects().size(), objects);
}

TEST(Radar, MissingPiecesAreNamedAndNothingIsMade) {
    RadarRig rig;
    // The slots are one target out of range at 20, one unset reference, and one target in range at
    // 2.
    rig.track("A", rig.centre + si::Vec3(20, 0, 0));
    rig.radar.trackedObjects.emplace_back();
    rig.track("Near", rig.centre + si::Vec3(2, 0, 0));
    rig.radar.helpTransform.reset();
    // The capture has to exist before start(), since the messages are logged while the frames run.
    si::LogCapture log;
    rig.start();
    run_frames(rig.w, 3);
    EXPECT_TRUE(log.contains("Radar on \"Radar\": trackedObjects[1] is not set"));
    EXPECT_TRUE(log.contains("Radar on \"Radar\": helpTransform is not set; border blips are not shown"));
    // The unset slot gets no pair, so list positions and trackedObjects positions part: "Near" is
    // tracked at index 2 but has its blips at index 1.
    ASSERT_EQ(rig.lists().radarObjects.size(), 2u);
    // Without the aiming helper only the border blip cannot be placed: the far target shows
    // nothing, and the one in range still shows its true blip.
    EXPECT_EQ(rig.lists().radarObjects[0]->layer(), kInvisibleLayer);
    EXPECT_EQ(rig.lists().borderObjects[0]->layer(), kInvisibleLayer);
    EXPECT_EQ(rig.lists().radarObjects[1]->layer(), kRadarLayer);
    EXPECT_EQ(rig.lists().borderObjects[1]->layer(), kInvisibleLayer);

    RadarRig bare;
    bare.track("A", {0, 0, 0});
    // Takes away the template the rig's constructor set; the target stays, so the empty list below
    // is due to the missing template alone.
    bare.radar.radarTemplate.reset();
    si::LogCapture log2;
    bare.start();
    EXPECT_TRUE(log2.contains("Radar on \"Radar\": radarTemplate is not set"));
    EXPECT_TRUE(bare.lists().radarObjects.empty());
}

TEST(Radar, ATimeScaleOfZeroHoldsTheBlipsAsTheyAre) {
    RadarRig rig;
    auto& target = rig.track("Target", rig.centre + si::Vec3(0, 0, 5));
    rig.start();
    si::SceneObject& blip = *rig.lists().radarObjects[0];
    ASSERT_EQ(blip.layer(), kRadarLayer);
    rig.w.time().set_time_scale(0);
    target.transform().set_position(rig.centre + si::Vec3(0, 0, 30));
    // 120 frames are two seconds of unscaled time, ample for a physics step if the time scale did
    // not hold it back. The target is 30 away by now, so such a step would hide the blip.
    run_frames(rig.w, 120);
    EXPECT_EQ(blip.layer(), kRadarLayer) << "no physics step at a time scale of 0";
    rig.w.time().set_time_scale(1);
    run_frames(rig.w, 2);
    EXPECT_EQ(blip.layer(), kInvisibleLayer);
}

TEST(Radar, LevelDataNamesItsFieldsAndItsTemplateByPath) {
    si::test::TempFolder folder;
    folder.write("templates/blip.json",
                 R"({"object": {"name": "Blip", "components": [{"type": "OnDestroy"}]}})");
    folder.write("textures/mini_map.json", R"({"width": 256, "height": 256, "depth": 16})");
    auto scene = folder.write("scenes/level.json", R"({"name": "Level", "objects": [
      {"name": "Hut", "position": [0, 0, 30]},
      {"name": "Player", "children": [{"name": "Help"}],
       "components": [{"type": "Radar", "trackedObjects": ["Hut"], "radarTemplate": "templates/blip.json",
                       "switchDistance": 10, "helpTransform": "Player/Help"}]},
      {"name": "MiniCam", "position": [0, 40, 0], "components": [{"type": "miniCameraScript", "MiniMapTarget": "Player"}]},
      {"name": "HUD", "components": [{"type": "GUIManager", "MiniMapTexture": "textures/mini_map.json",
                                      "MiniMapMaterial": {"shader": "Unlit/Texture"}, "offset": 10}]}
    ]})");
    // The scene names its components by type, so both registrations have to come before the load.
    register_scripting_types();
    register_radar_types();
    si::WorldOptions options;
    options.assets_dir = folder.path.string();
    si::World w(options);
    std::vector<std::string> errors;
    // Ends the test on a failed load, because the lines below dereference objects that only the
    // scene provides.
    ASSERT_TRUE(w.scenes().load_file_now(scene, 1, &errors)) << ::testing::PrintToString(errors);
    run_frames(w, 2);
    ASSERT_EQ(Radar::shared().borderObjects.size(), 1u);
    EXPECT_EQ(Radar::shared().borderObjects[0]->layer(), kRadarLayer);
    // Player has no position and so sits at the origin. Hut is 30 away along z, and 10/30 of that
    // offset gives (0, 0, 10).
    EXPECT_NEAR(si::distance(Radar::shared().borderObjects[0]->transform().position(), {0, 0, 10}), 0, 1e-4);
    auto* gm = w.find("HUD")->get_component<GUIManager>();
    ASSERT_NE(gm->MiniMapTexture, nullptr);
    EXPECT_EQ(gm->MiniMapTexture->width(), 256);
    EXPECT_NE(gm->MiniMapMaterial, nullptr);
}

// ----- The mini-map -----

TEST(miniCameraScript, FollowsItsTargetAcrossAtItsOwnHeightWithoutTurning) {
    si::World w;
    auto& player = w.create_object("Player");
    auto& cam = w.create_object("MiniCam");
    // The height of 50 differs from the target's 1 and 9, so a camera that copied y as well would
    // fail.
    cam.transform().set_position({0, 50, 0});
    cam.transform().set_euler_angles_world({90, 0, 0});
    const si::Quat looking_down = cam.transform().rotation();
    cam.add_component<miniCameraScript>().MiniMapTarget.reset(&player);
    player.transform().set_position({3, 1, -7});
    run_frames(w, 1);
    // An exact match after a single frame: x and z are taken over at once, with no easing towards
    // the target.
    EXPECT_EQ(cam.transform().position(), si::Vec3(3, 50, -7));
    player.transform().set_position({-2, 9, 4});
    run_frames(w, 1);
    EXPECT_EQ(cam.transform().position(), si::Vec3(-2, 50, 4));
    EXPECT_NEAR(si::angle_between(cam.transform().rotation(), looking_down), 0, 1e-3);
}

TEST(GUIManager, DrawsTheMiniMapOnceAFrameIntoTheTopRightRectangle) {
    si::World w;
    w.system<si::Gui>();
    w.input().set_screen_size(1920, 1080);
    // The component holds a plain pointer to this local, so the texture has to live through each
    // frame run below.
    si::RenderTexture texture(256, 256, 16);
    auto material = std::make_shared<si::Material>();
    auto& gm = w.create_object("HUD").add_component<GUIManager>();
    EXPECT_FLOAT_EQ(gm.offset, 10);
    gm.MiniMapTexture = &texture;
    gm.MiniMapMaterial = material;
    // A frame with pointer and key events: the picture is still drawn once, in the repaint.
    w.input().pointer_button(0, true);
    w.input().key_event(si::Key::Return, true);
    run_frames(w, 1);
    const auto& commands = si::Gui::current().draw_commands();
    ASSERT_EQ(commands.size(), 1u);
    const si::GuiDrawCommand& c = commands[0];
    EXPECT_EQ(c.kind, si::GuiDrawKind::Texture);
    EXPECT_EQ(c.texture, &texture);
    EXPECT_EQ(c.material, material.get());
    EXPECT_EQ(c.layer, si::GuiLayer::BelowCanvases) << "the level's panels must cover the map";
    // As shares of 1920 x 1080 the rectangle is x 0.8, y 0.05, width 0.18 and height 0.28. Its
    // right edge is at 1881.6, which leaves 2% of the width free.
    EXPECT_FLOAT_EQ(c.rect.x, 1536);
    EXPECT_FLOAT_EQ(c.rect.y, 54);
    EXPECT_FLOAT_EQ(c.rect.width, 345.6f);
    EXPECT_FLOAT_EQ(c.rect.height, 302.4f);

    w.input().set_screen_size(1280, 720);
    run_frames(w, 1);
    // The same shares hold at 1280 x 720, for example 0.8 * 1280 = 1024, so no fixed number of
    // pixels enters. Finding the new rectangle at index 0 also shows that the commands of the
    // frame before are gone.
    const si::Rect small = si::Gui::current().draw_commands().at(0).rect;
    EXPECT_FLOAT_EQ(small.x, 1024);
    EXPECT_FLOAT_EQ(small.y, 36);
    EXPECT_FLOAT_EQ(small.width, 230.4f);
    EXPECT_FLOAT_EQ(small.height, 201.6f);
}

}  // namespace
}  // namespace game
