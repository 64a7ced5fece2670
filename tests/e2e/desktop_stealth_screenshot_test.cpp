// The player's stealth means drawn for real under Xvfb: the wall-vision outline of an enemy behind
// a wall (and the same shot without the effect, with none), the flashlight's cone on the floor
// (and the floor after F switched it off), the tree that falls after its fifth hit, the arc a
// thrown stone leaves, and the stealth demo's caught screen.

#include <algorithm>

#include "desktop_shot.h"

namespace si::desktop_shot {
namespace {

// Seen from (0, 1, -6) along +z with a 60 degree vertical view: a wall across the middle, an enemy
// standing 3 m behind it (on the wall-vision layer), and a scout of the same layer in the open
// on the right. Where a point at depth d lands: x = 640 + 623.5 X / d, y = 360 - 623.5 (Y - 1) / d.
std::string wall_scene(bool with_effect) {
    const std::string effect = R"(,
     {"type": "WallVisionOutlineEffect", "shader": "Hidden/WallVision/Composite",
      "occluderShader": "Hidden/WallVision/Occluder", "color": [0.1, 1, 0.2, 1], "glowStrength": 0,
      "occluderLayer": ["Default"], "wallVisionLayer": ["WallVision"]})";
    return std::string(R"({"name": "WallVisionShot", "objects": [
  {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "light_type": "Directional"}]},
  {"name": "Eye", "tag": "MainCamera", "position": [0, 1, -6], "components": [
     {"type": "Camera", "clear_flags": "SolidColor", "background_color": [0.3, 0.4, 0.55, 1]})") +
           (with_effect ? effect : "") + R"(]},
  {"name": "Wall", "position": [0, 1, 0], "scale": [5, 4, 0.3],
   "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": {"shader": "Unlit/Color", "color": [0.5, 0.45, 0.4, 1]}}]},
  {"name": "Enemy", "layer": "WallVision", "position": [0, 1, 3], "scale": [0.8, 1, 0.8],
   "components": [{"type": "MeshRenderer", "mesh": "Capsule", "material": {"shader": "Unlit/Color", "color": [0.8, 0.1, 0.1, 1]}}]},
  {"name": "Scout", "layer": "WallVision", "position": [4, 1, 0],
   "components": [{"type": "MeshRenderer", "mesh": "Capsule", "material": {"shader": "Unlit/Color", "color": [0.8, 0.1, 0.1, 1]}}]}
]})";
}

bool outline_green(Image::Px p) {
    return p.g > 220 && p.r < 90 && p.b < 110;
}

TEST_F(Shot, WallVisionOutlinesTheEnemyBehindTheWallAndNothingWithoutTheEffect) {
    scene(wall_scene(true));
    SHOT_OR_SKIP(with, 0.3, "wall_vision");
    scene(wall_scene(false));
    SHOT_OR_SKIP(without, 0.3, "plain");
    ASSERT_EQ(with->width, kWidth);
    EXPECT_GE(distinct_colours(*with), 4) << "not a blank picture (the scene is flat colours by design)";

    // The enemy: 9 m away, 0.8 wide and 2 tall, so about 56 x 139 pixels around the centre.
    const Box enemy{600, 280, 680, 440};
    const Box inside{630, 330, 650, 390};
    const int outline = count_in(*with, enemy, outline_green);
    EXPECT_GT(outline, 400) << "an outline around the hidden enemy";
    EXPECT_EQ(count_in(*with, {0, 0, kWidth, kHeight}, outline_green), outline) << "and nowhere else";
    // Inside the outline the wall is tinted green; the wall itself stays as it was.
    const Image::Px wall = without->at(500, 200);
    EXPECT_EQ(count_in(*with, inside, [&](Image::Px p) { return p.g > wall.g + 60 && p.r < wall.r; }),
              20 * 60);
    EXPECT_EQ(
        count_in(*with, {420, 150, 560, 250}, [&](Image::Px p) { return p.g == wall.g && p.r == wall.r; }),
        140 * 100);
    // The scout stands in the open: it is drawn as it is, with no outline.
    const Box scout{1000, 250, 1110, 470};
    EXPECT_EQ(count_in(*with, scout, outline_green), 0);
    EXPECT_GT(count_in(*with, scout, [](Image::Px p) { return p.r > 180 && p.g < 60; }), 2000);

    EXPECT_EQ(count_in(*without, {0, 0, kWidth, kHeight}, outline_green), 0);
    EXPECT_EQ(count_in(*without, inside, [&](Image::Px p) { return p.g == wall.g && p.r == wall.r; }),
              20 * 60)
        << "without the effect the wall hides the enemy";
}

// A dark yard at night: the camera looks down at the floor with the flashlight on its object.
const char* kTorchScene = R"({"name": "TorchShot", "objects": [
  {"name": "Moon", "rotation": [60, 0, 0], "components": [{"type": "Light", "light_type": "Directional", "intensity": 0.15}]},
  {"name": "Eye", "tag": "MainCamera", "position": [0, 1.7, -4], "rotation": [30, 0, 0],
   "components": [{"type": "Camera", "clear_flags": "SolidColor", "background_color": [0.02, 0.02, 0.05, 1]},
                  {"type": "Light", "light_type": "Spot", "color": [1, 0.95, 0.8, 1], "intensity": 2.5, "range": 14,
                   "spot_angle": 30},
                  {"type": "flashLight", "key": "F"}]},
  {"name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "Plane", "material": {"shader": "Standard", "color": [0.5, 0.5, 0.5, 1]}}]}
]})";

TEST_F(Shot, TheFlashlightLightsAConeOnTheFloorUntilFSwitchesItOff) {
    scene(kTorchScene);
    SHOT_OR_SKIP(on, 1.5, "torch_on");
    // Well before the shot, in case the first frames are slow ones.
    auto f =
        input("f.json", R"([{"at": 0.5, "key": "F", "down": true}, {"at": 0.6, "key": "F", "down": false}])");
    SHOT_OR_SKIP(off, 1.5, "torch_off", f.string());

    // The cone's centre is where the camera looks: the middle of the picture.
    const Box centre{600, 320, 680, 400};
    const Box corner{20, 600, 120, 700};
    auto bright = [](Image::Px p) { return luminance(p) > 100; };
    EXPECT_EQ(count_in(*on, centre, bright), 80 * 80) << "lit by the flashlight";
    EXPECT_EQ(count_in(*on, corner, bright), 0) << "outside the cone";
    EXPECT_EQ(count_in(*off, centre, bright), 0) << "switched off";
    const float lit = luminance(on->at(640, 360)), dark = luminance(off->at(640, 360));
    EXPECT_GT(lit, dark * 2);
    EXPECT_NEAR(luminance(on->at(60, 650)), luminance(off->at(60, 650)), 2)
        << "the rest of the floor is as it was";
}

// A leaning trunk in front of the camera, on a floor; a button whose every press is a hit.
std::string tree_scene() {
    return R"({"name": "TreeShot", "objects": [
  {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "light_type": "Directional"}]},
  {"name": "Eye", "tag": "MainCamera", "position": [0, 2.5, -9],
   "components": [{"type": "Camera", "clear_flags": "SolidColor", "background_color": [0.5, 0.7, 0.9, 1]}]},
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [30, 1, 30],
   "components": [{"type": "BoxCollider"},
                  {"type": "MeshRenderer", "mesh": "Cube", "material": {"shader": "Unlit/Color", "color": [0.2, 0.5, 0.2, 1]}}]},
  {"name": "Tree", "position": [0, 2.55, 0], "rotation": [0, 0, 8], "scale": [0.6, 2.5, 0.6],
   "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "material": {"shader": "Unlit/Color", "color": [0.45, 0.25, 0.1, 1]}},
                  {"type": "MeshCollider", "mesh": "Cylinder"},
                  {"type": "CapsuleCollider", "enabled": false, "radius": 0.5, "height": 2},
                  {"type": "TreeDamage"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "reference_resolution": [1280, 720]}], "children": [
    {"name": "Btn_Chop", "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0],
                                         "offset_min": [20, 20], "offset_max": [120, 70]},
                                        {"type": "Image", "color": "#222222"},
                                        {"type": "Button", "on_click": [{"target": "Tree", "operation": "ApplyCustomDamage"}]}]}]}
]})";
}

TEST_F(Shot, TheTreeFallsOverAfterItsFifthHit) {
    scene(tree_scene());
    SHOT_OR_SKIP(standing, 3, "tree_standing");
    std::string clicks = "[";
    for (int i = 0; i < 5; ++i)
        clicks += (i ? ", " : "") +
                  ("{\"at\": " + std::to_string(0.3 + 0.1 * i) + ", \"click\": \"Canvas/Btn_Chop\"}");
    auto chop = input("chop.json", clicks + "]");
    SHOT_OR_SKIP(fallen, 3, "tree_fallen", chop.string());

    auto bark = [](Image::Px p) { return std::abs(p.r - 115) < 20 && std::abs(p.g - 64) < 20 && p.b < 50; };
    // Standing, the trunk rises well above the camera's height (the top third of the picture).
    const Box high{400, 0, 880, 240};
    const Box low{0, 360, kWidth, kHeight};
    EXPECT_GT(count_in(*standing, high, bark), 2000);
    EXPECT_EQ(count_in(*fallen, high, bark), 0) << "fallen, nothing of it stands up there";
    EXPECT_GT(count_in(*fallen, low, bark), 3000) << "it lies on the ground";
}

// A throw seen from the side: the hand throws the real stone template up and to the left (+z is
// to the left for a camera looking along +x), and its trail draws the arc.
const char* kArcScene = R"({"name": "ArcShot", "objects": [
  {"name": "Eye", "tag": "MainCamera", "position": [-14, 3, 8], "rotation": [0, 90, 0],
   "components": [{"type": "Camera", "clear_flags": "SolidColor", "background_color": [0.2, 0.3, 0.45, 1]}]},
  {"name": "Ground", "position": [0, -0.5, 8], "scale": [10, 1, 30],
   "components": [{"type": "BoxCollider"},
                  {"type": "MeshRenderer", "mesh": "Cube", "material": {"shader": "Unlit/Color", "color": [0.2, 0.4, 0.2, 1]}}]},
  {"name": "Hand", "position": [0, 1.5, 0], "rotation": [-35, 0, 0],
   "components": [{"type": "FpsStoneThrower", "stone_template": "templates/stone.json", "throw_speed": 12}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "reference_resolution": [1280, 720]}], "children": [
    {"name": "Btn_Throw", "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0],
                                          "offset_min": [20, 20], "offset_max": [120, 70]},
                                         {"type": "Image", "color": "#222222"},
                                         {"type": "Button", "on_click": [{"target": "Hand", "operation": "Throw"}]}]}]}
]})";

TEST_F(Shot, AThrownStoneLeavesAVisibleArc) {
    scene(kArcScene);
    SHOT_OR_SKIP(before, 2.5, "no_throw");
    auto click = input("throw.json", R"([{"at": 0.3, "click": "Canvas/Btn_Throw"}])");
    SHOT_OR_SKIP(after, 2.5, "arc", click.string());

    auto trail = [](Image::Px p) { return p.r > 150 && p.g > 150 && p.b > 120; };
    const Box sky{0, 0, kWidth, 450};
    EXPECT_EQ(count_in(*before, sky, trail), 0) << "no throw, no trail";
    // The highest trail pixel in each column across the flight.
    std::vector<std::pair<int, int>> top;  // column, row
    for (int x = 0; x < kWidth; x += 8)
        for (int y = 0; y < 450; ++y)
            if (trail(after->at(x, y))) {
                top.emplace_back(x, y);
                break;
            }
    ASSERT_GE(top.size(), 40u) << "a trail across a good part of the picture";
    auto peak =
        std::min_element(top.begin(), top.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_GT(peak - top.begin(), 5) << "the top of the arc lies between its ends";
    EXPECT_LT(top.end() - peak, long(top.size()) - 5);
    EXPECT_GT(top.front().second - peak->second, 80) << "it rose from where it came down";
    EXPECT_GT(top.back().second - peak->second, 40) << "and from where it left the hand";
}

// The stealth demo played to its end: standing up under the watchtower shows the caught text over
// the scene, and the HUD's health bar has gone with the HUD.
TEST_F(Shot, TheStealthDemoEndsOnTheCaughtTextOverTheScene) {
    const std::string scene = test::assets_dir() + "/scenes/stealth_demo.json";
    const std::string input = std::string(SI_TESTS_DIR) + "/e2e/data/stealth_demo_input.json";
    SHOT_WITH_OR_SKIP(before, {"--scene", scene, "--input", input}, 1.0, "demo_start");
    SHOT_WITH_OR_SKIP(caught, {"--scene", scene, "--input", input}, 6.5, "demo_caught");
    EXPECT_GE(distinct_colours(*caught), 50) << "the 3D scene under the text";
    auto caught_red = [](Image::Px p) { return p.r > 200 && p.g > 50 && p.g < 120 && p.b < 100; };
    auto health_red = [](Image::Px p) { return p.r > 170 && p.g < 60 && p.b < 50; };
    const Box middle{340, 320, 940, 400};
    const Box health{20, 20, 220, 40};
    EXPECT_GT(count_in(*caught, middle, caught_red), 500) << "\"The watchtower saw you\"";
    EXPECT_EQ(count_in(*before, middle, caught_red), 0);
    EXPECT_GT(count_in(*before, health, health_red), 3000) << "the HUD while playing";
    EXPECT_EQ(count_in(*caught, health, health_red), 0) << "the HUD is hidden when caught";
}

}  // namespace
}  // namespace si::desktop_shot
