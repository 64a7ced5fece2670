// The desktop front end drawn for real: the game runs in a window under Xvfb (Mesa's software
// OpenGL), saves the frame with --screenshot, and the PNG is checked for its size, for being a
// real picture (many distinct colours) and for what the scene puts where: UI texts, coloured
// meshes, a camera's picture shown through a render texture, viewports.
//
// Skipped when xvfb-run is not installed or the build has no desktop front end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "e2e/screenshot_support.h"
#include "support/run_game.h"

namespace si {
namespace {

namespace fs = std::filesystem;
using test::Box;
using test::count_in;
using test::distinct_colours;
using test::GameRun;
using test::Image;
using test::TempFolder;

constexpr int kWidth = test::ScreenshotTest::kWidth, kHeight = test::ScreenshotTest::kHeight;

bool near(Image::Px p, int r, int g, int b, int tolerance = 12) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
using test::whitish;

// "#RRGGBB" or "#RRGGBBAA" as 0..255 components.
Image::Px hex_colour(const std::string& hex) {
    auto byte = [&](int i) { return int(std::stoul(hex.substr(size_t(1 + 2 * i), 2), nullptr, 16)); };
    return {byte(0), byte(1), byte(2)};
}

const nlohmann::json* child_named(const nlohmann::json& list, const std::string& name) {
    if (!list.is_array()) return nullptr;
    for (const auto& o : list)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

const nlohmann::json* child_named_in(const nlohmann::json& object, const std::string& name) {
    return object.contains("children") ? child_named(object["children"], name) : nullptr;
}

const nlohmann::json* component(const nlohmann::json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (const auto& c : object["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

// An object of a scene file by its path from the scene root, or nullptr.
const nlohmann::json* find_path(const nlohmann::json& scene, const std::string& path) {
    std::stringstream ss(path);
    const nlohmann::json* o = nullptr;
    for (std::string n; std::getline(ss, n, '/');) {
        o = o ? child_named_in(*o, n) : child_named(scene["objects"], n);
        if (!o) return nullptr;
    }
    return o;
}

// The colour of the Image on the object at `path`.
std::optional<Image::Px> image_colour(const nlohmann::json& scene, const std::string& path) {
    const nlohmann::json* o = find_path(scene, path);
    const nlohmann::json* image = o ? component(*o, "Image") : nullptr;
    if (!image || !image->contains("color") || !(*image)["color"].is_string()) return std::nullopt;
    return hex_colour((*image)["color"].get<std::string>());
}

// Where a UI object of a scene file lands in the window (y from the top); the scenes checked here
// put a Canvas on the path's first object.
Box ui_box(const nlohmann::json& scene, const std::string& path) {
    const std::string root = path.substr(0, path.find('/'));
    const nlohmann::json* o = child_named(scene["objects"], root);
    if (!o) throw std::runtime_error("no object " + root);
    if (!component(*o, "Canvas")) throw std::runtime_error(root + " has no Canvas");
    return test::ui_box(scene["objects"], path);
}

int area(Box b) {
    return (b.x1 - b.x0) * (b.y1 - b.y0);
}

nlohmann::json read_scene(int build_index) {
    fs::path assets = test::assets_dir();
    auto build = nlohmann::json::parse(test::read_file(assets / "build.json"));
    return nlohmann::json::parse(
        test::read_file(assets / build["scenes"][size_t(build_index)].get<std::string>()));
}

class DesktopScreenshot : public test::ScreenshotTest {
protected:
    // The game under Xvfb, asked for a screenshot at `at` seconds; the image, or a failure.
    // `unset`: environment variables the run goes without (the test settings' ones included).
    // `data`: the data folder under the test's folder.
    std::optional<Image> shoot(const std::vector<std::string>& args, double at, const std::string& name,
                               const std::set<std::string>& unset = {}, const std::string& data = "data") {
        return shoot_with(args, at, name, {unset, data});
    }
};

// Whatever the launch scene (build index 0) shows first, it is a real picture the window's size.
TEST_F(DesktopScreenshot, TheLaunchSceneFillsTheWindowWithARealPicture) {
    SHOOT_OR_SKIP(img, {"--build-index", "0"}, 0.5, "launch");
    EXPECT_EQ(img->width, kWidth);
    EXPECT_EQ(img->height, kHeight);
    EXPECT_GE(distinct_colours(*img), 16) << "a blank or flat picture";
}

// The engine's sample scene: a full-screen background colour, the "Status" text and the
// "Btn_Count" button with its label, at their places in the 1280 x 720 window.
TEST_F(DesktopScreenshot, TheSampleSceneShowsItsCanvasTextsAndButtonWhereItPutsThem) {
    const fs::path file = fs::path(test::assets_dir()) / "scenes" / "sample.json";
    SHOOT_OR_SKIP(img, {"--scene", file.string()}, 0.5, "sample");
    EXPECT_EQ(img->width, kWidth);
    EXPECT_EQ(img->height, kHeight);
    EXPECT_GE(distinct_colours(*img), 30) << "a blank or flat picture";

    const nlohmann::json scene = nlohmann::json::parse(test::read_file(file));
    const auto backdrop = image_colour(scene, "Canvas/Background");
    ASSERT_TRUE(backdrop) << "Canvas/Background has no Image with a \"#RRGGBB\" colour";
    const Image::Px bg = *backdrop;
    auto background = [&](Image::Px p) { return near(p, bg.r, bg.g, bg.b, 3); };
    EXPECT_EQ(count_in(*img, {0, 0, 300, 200}, background), 300 * 200)
        << "the background image fills the screen";

    const Box status = ui_box(scene, "Canvas/Status");
    EXPECT_GT(count_in(*img, status, whitish), 150) << "\"Clicks: 0\" in white";
    // Centred in its rectangle: nothing of it at the rectangle's far ends.
    const int quarter = (status.x1 - status.x0) / 4;
    EXPECT_EQ(count_in(*img, {status.x0, status.y0, status.x0 + quarter, status.y1}, whitish), 0);
    EXPECT_EQ(count_in(*img, {status.x1 - quarter, status.y0, status.x1, status.y1}, whitish), 0);

    const Box button = ui_box(scene, "Canvas/Btn_Count");
    const auto counter = image_colour(scene, "Canvas/Btn_Count");
    ASSERT_TRUE(counter) << "Canvas/Btn_Count has no Image with a \"#RRGGBB\" colour";
    const Image::Px blue = *counter;
    auto button_blue = [&](Image::Px p) { return near(p, blue.r, blue.g, blue.b, 3); };
    EXPECT_GT(count_in(*img, button, button_blue), area(button) / 2);
    EXPECT_GT(count_in(*img, button, whitish), 100) << "the button's label \"Press\"";
    EXPECT_EQ(count_in(*img, {0, button.y0, button.x0 - 2, button.y1}, button_blue), 0)
        << "the button keeps to its rectangle";
}

TEST_F(DesktopScreenshot, TheDebugOverlayShowsAtTheTopLeftWhenToggled) {
    auto input = tmp_.write(
        "f3.json", R"([{"at": 0, "key": "F3", "down": true}, {"at": 0.1, "key": "F3", "down": false}])");
    const std::string sample = (fs::path(test::assets_dir()) / "scenes" / "sample.json").string();
    SHOOT_OR_SKIP(with, {"--scene", sample, "--input", input.string()}, 0.3, "overlay");
    SHOOT_OR_SKIP(without, {"--scene", sample}, 0.3, "plain");
    const Box corner{8, 8, 260, 100};
    auto text = [](Image::Px p) { return p.r > 170 && p.g > 170 && p.b > 170; };
    EXPECT_GT(count_in(*with, corner, text), 200) << "frame time and draw counts";
    EXPECT_EQ(count_in(*without, corner, text), 0);
}

// Build index 1 is the first level: it opens on its start panel (a nearly opaque full-screen
// image with the chapter title and a Start button) over the 3D scene.
TEST_F(DesktopScreenshot, BuildIndexOneShowsTheLevelsStartPanelOverThe3DScene) {
    auto build = nlohmann::json::parse(test::read_file(fs::path(test::assets_dir()) / "build.json"));
    ASSERT_TRUE(build.contains("scenes") && build["scenes"].size() >= 2 && !build["scenes"][1].is_null())
        << "assets/build.json has no build index 1";
    SHOOT_OR_SKIP(img, {"--build-index", "1"}, 1.0, "level1");
    EXPECT_EQ(img->width, kWidth);
    EXPECT_EQ(img->height, kHeight);
    EXPECT_GE(distinct_colours(*img), 100);

    const nlohmann::json scene = read_scene(1);
    EXPECT_GT(count_in(*img, ui_box(scene, "Canvas/Level_Start/Txt_Chapter"), whitish), 300)
        << "the chapter title";
    const Box start = ui_box(scene, "Canvas/Level_Start/Btn_Start");
    const auto button = image_colour(scene, "Canvas/Level_Start/Btn_Start");
    ASSERT_TRUE(button) << "Canvas/Level_Start/Btn_Start has no Image with a \"#RRGGBB\" colour";
    const Image::Px green = *button;
    EXPECT_GT(count_in(*img, start, [&](Image::Px p) { return near(p, green.r, green.g, green.b, 3); }),
              area(start) / 2)
        << "the Start button";
    EXPECT_GT(count_in(*img, start, whitish), 50) << "its label";
    // The panel alone over a cleared screen would be one flat colour down the left edge; the sky
    // and the ground showing through make it a gradient.
    std::set<uint32_t> shades;
    for (int y = 150; y < kHeight; ++y) {
        auto p = img->at(4, y);
        shades.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | uint32_t(p.b));
    }
    EXPECT_GE(shades.size(), 5u) << "the 3D scene under the panel";
}

// A shot far into a run steps every frame up to it but draws only the last two (drawing them all
// on the software renderer would take minutes); the picture is still the whole scene under its
// start panel.
TEST_F(DesktopScreenshot, AShotFarIntoARunDrawsOnlyItsLastFrames) {
    SHOOT_OR_SKIP(img, {"--build-index", "1", "--dt", "0.05"}, 40.0, "late");
    EXPECT_GE(distinct_colours(*img), 100);
    EXPECT_NE(last_.err.find(", 2 frames drawn"), std::string::npos) << last_.err;
}

// Shots many seconds into play step 10 frames a second, so that a busy machine draws them in time.
const char* const kLongShotDt = "0.1";

bool near_px(Image::Px p, Image::Px q, int tolerance) {
    return near(p, q.r, q.g, q.b, tolerance);
}

// The end of build index 1, won by walking into the beacon's trigger and lost by walking into the
// tribes' zone: after the fade to black the complete or failed panel is readable, title, buttons
// and labels, over the black.
TEST_F(DesktopScreenshot, TheOutcomePanelsAreReadableAfterAWinAndALoss) {
    struct Case {
        const char* name;
        const char* input;
        std::string panel;
        std::vector<std::string> buttons;
        double at;
        const char* dt;  // the long walk to the grove steps coarser, so a loaded machine shoots it in time
    };
    // The win hides in the driftwood while the watcher passes, creeps crouched under the lookout's
    // tower, then walks on to the palm grove and its ending pages.
    const Case cases[] = {
        {"win",
         R"([{"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"}, {"at": 1.0, "key": "W", "down": true},
             {"at": 4.0, "key": "P", "down": true}, {"at": 4.1, "key": "P", "down": false},
             {"at": 48.0, "key": "O", "down": true}, {"at": 48.1, "key": "O", "down": false},
             {"at": 53.0, "key": "C", "down": true}, {"at": 53.1, "key": "C", "down": false},
             {"at": 60.0, "key": "C", "down": true}, {"at": 60.1, "key": "C", "down": false}])",
         "Canvas/Level_Complete",
         {"Btn_Next", "Btn_Restart", "Btn_MainMenu"},
         82.0,
         "0.2"},
        {"loss",
         R"([{"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"}, {"at": 1.0, "key": "W", "down": true},
             {"at": 1.0, "key": "A", "down": true}, {"at": 4.5, "key": "A", "down": false}])",
         "Canvas/Level_Fail",
         {"Btn_Restart", "Btn_MainMenu"},
         10.0,
         kLongShotDt},
    };
    const nlohmann::json scene = read_scene(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = tmp_.write(std::string(c.name) + ".json", c.input);
        SHOOT_OR_SKIP(img, {"--build-index", "1", "--input", input.string(), "--dt", c.dt}, c.at, c.name);
        EXPECT_GT(count_in(*img, ui_box(scene, c.panel + "/Title"), whitish), 300) << "the panel's title";
        for (const std::string& b : c.buttons) {
            SCOPED_TRACE(b);
            const std::string path = c.panel + "/" + b;
            const Box box = ui_box(scene, path);
            const auto colour = image_colour(scene, path);
            ASSERT_TRUE(colour) << path << " has no Image with a \"#RRGGBB\" colour";
            // A button under the pointer is drawn lighter: either shade counts.
            auto button = [&](Image::Px p) {
                return near_px(p, *colour, 3) || (p.g > colour->g && p.r > colour->r && p.b > colour->b);
            };
            EXPECT_GT(count_in(*img, box, button), area(box) / 2) << "the button";
            EXPECT_GT(count_in(*img, box, whitish), 50) << "its label";
        }
    }
}

// The HUD's mini-map (drawn by the immediate-mode GUI at 0.8 W, 0.05 H, 0.18 W x 0.28 H) lies under
// the canvases' panels. A scene of its own shows it plainly: a camera paints the map's texture solid
// green, and a dark panel covers the screen up to 0.9 W, so the left of the map lies under it.
const char* kMiniMapScene = R"({"name": "MapUnderPanel", "objects": [
  {"name": "Main", "tag": "MainCamera", "position": [0, 1, -5],
   "components": [{"type": "Camera", "clear_flags": "SolidColor", "background_color": [0, 0, 0.5, 1]}]},
  {"name": "MapCam", "position": [0, 50, 0],
   "components": [{"type": "Camera", "depth": -1, "clear_flags": "SolidColor", "background_color": [0, 1, 0, 1],
                   "culling_mask": "Nothing", "target_texture": "textures/minimap.json"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "reference_resolution": [1920, 1080]}], "children": [
    {"name": "MiniMap", "components": [{"type": "GUIManager", "MiniMapTexture": "textures/minimap.json",
                                        "MiniMapMaterial": "materials/MiniMap.json"}]},
    {"name": "Panel", "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0.9, 1]},
                                     {"type": "Image", "color": "#101010E0"}]}]}
]})";

TEST_F(DesktopScreenshot, TheMiniMapLiesUnderThePanels) {
    fs::path assets = tmp_.path / "assets";
    fs::create_directories(assets / "scenes");
    for (const char* dir : {"shaders", "materials", "textures"})
        fs::copy(fs::path(test::assets_dir()) / dir, assets / dir, fs::copy_options::recursive);
    tmp_.write("assets/build.json", R"({"scenes": ["scenes/map.json"]})");
    tmp_.write("assets/scenes/map.json", kMiniMapScene);
    SHOOT_OR_SKIP(img, {"--assets", assets.string(), "--build-index", "0"}, 0.3, "map");
    const Box map{1024, 36, 1254, 238};
    const int edge = int(0.9 * kWidth);  // where the panel ends
    auto green = [](Image::Px p) { return near(p, 0, 255, 0, 8); };
    const Box free_part{edge + 4, map.y0 + 4, map.x1 - 4, map.y1 - 4};
    const Box covered{map.x0 + 4, map.y0 + 4, edge - 4, map.y1 - 4};
    EXPECT_EQ(count_in(*img, free_part, green), area(free_part)) << "the map beside the panel";
    EXPECT_EQ(count_in(*img, covered, green), 0) << "the mini-map is drawn over the panel";
    EXPECT_EQ(count_in(*img, covered, [](Image::Px p) { return p.g > 20 && p.g < 90 && p.r < 40; }),
              area(covered))
        << "the map seen through the panel's tint";
}

// In build index 1 the start panel covers the mini-map, and the pause button stands clear of it
// (a touch on the map must not pause: the headless level test touches it).
TEST_F(DesktopScreenshot, TheLevelsStartPanelCoversTheMiniMapAndThePauseButtonStandsClearOfIt) {
    const Box map{1024, 36, 1254, 238};
    const nlohmann::json scene = read_scene(1);
    const Box pause = ui_box(scene, "Canvas/Btn_Pause");
    EXPECT_TRUE(pause.x1 <= map.x0 || pause.x0 >= map.x1 || pause.y1 <= map.y0 || pause.y0 >= map.y1)
        << "the pause button overlaps the mini-map";
    SHOOT_OR_SKIP(start, {"--build-index", "1"}, 1.0, "start");
    // The map's bright ground would show as it is over the panel; under it, it is dark.
    const Box inner{map.x0 + 4, map.y0 + 4, map.x1 - 4, map.y1 - 4};
    EXPECT_LT(count_in(*start, inner, [](Image::Px p) { return p.r + p.g + p.b > 400; }), area(inner) / 20)
        << "the mini-map is drawn over the start panel";
}

// The exit dialog over the main menu: an opaque box on a dimmed screen, so that nothing of the
// menu shows through its text or stays bright around it. The interstitial it asks for is closed
// first.
TEST_F(DesktopScreenshot, TheExitDialogIsAnOpaqueBoxOverADimmedMenu) {
    for (const char* data : {"data", "plain"}) {
        auto r = test::run_game(
            {"settings", "set", "showConsent", "1", "--data-dir", (tmp_.path / data).string()}, tmp_.path);
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    // Entered directly, the menu scene shows its loading panel for 11 s, then the main menu.
    auto input = tmp_.write("exit.json", R"([
      {"at": 11.5, "key": "Escape", "down": true}, {"at": 11.55, "key": "Escape", "down": false},
      {"at": 11.9, "click": "AdOverlay/Card/Close"}])");
    SHOOT_OR_SKIP(dialog, {"--build-index", "9", "--input", input.string(), "--dt", kLongShotDt}, 12.5,
                  "exit");
    // The same menu without the dialog, from a data folder of its own.
    SHOOT_OR_SKIP(plain, {"--build-index", "9", "--dt", kLongShotDt}, 12.5, "plain", {}, "plain");

    std::ifstream in(fs::path(test::assets_dir()) / "templates" / "frontend" / "exit_dialog.json");
    auto tpl = nlohmann::json::parse(in);
    const nlohmann::json dialog_scene = {{"objects", {tpl["object"]["children"][0]}}};
    const Box box = ui_box(dialog_scene, "Canvas/ExitPanel/Box");
    const auto box_colour = image_colour(dialog_scene, "Canvas/ExitPanel/Box");
    ASSERT_TRUE(box_colour) << "the dialog's Box has no Image with a \"#RRGGBB\" colour";
    // The band between the question and the buttons is the box's own colour, exactly.
    const Box question = ui_box(dialog_scene, "Canvas/ExitPanel/Box/Question");
    const Box buttons = ui_box(dialog_scene, "Canvas/ExitPanel/Box/Quit");
    const Box band{box.x0 + 8, question.y1 + 2, box.x1 - 8, buttons.y0 - 2};
    ASSERT_GT(area(band), 1000);
    EXPECT_EQ(count_in(*dialog, band, [&](Image::Px p) { return near_px(p, *box_colour, 0); }), area(band))
        << "the menu shows through the dialog's box";

    // Beside the box the menu's "Rate us" button is dimmed: its white label is bright without the
    // dialog and grey behind it.
    const Box rate = ui_box(read_scene(9), "Canvas/MainMenuPanel/Rateus");
    const Box beside{rate.x0, rate.y0, std::min(rate.x1, box.x0), rate.y1};
    ASSERT_GT(area(beside), 1000);
    EXPECT_GT(count_in(*plain, beside, whitish), 50) << "the menu was there to be dimmed";
    EXPECT_EQ(count_in(*dialog, beside, whitish), 0) << "the menu around the dialog is not dimmed";
    EXPECT_GT(count_in(*dialog, beside, [](Image::Px p) { return p.r + p.g + p.b > 30; }), 50)
        << "dimmed, not hidden";
}

// A level whose scene is not in the build yet is shown locked and says "Coming soon" on a second
// line: here the first such level, reached by the stored progress.
TEST_F(DesktopScreenshot, ALevelWithoutItsSceneShowsLockedAsComingSoon) {
    auto build = nlohmann::json::parse(test::read_file(fs::path(test::assets_dir()) / "build.json"));
    int missing = 0;
    for (int i = 8; i >= 2; --i)
        if (build["scenes"][i].is_null()) missing = i;
    if (missing == 0) GTEST_SKIP() << "every level has its scene now";
    for (const char* setting : {"showConsent", "LevelsUnlocked"}) {
        const std::string value = setting == std::string("showConsent") ? "1" : std::to_string(missing);
        auto r = test::run_game(
            {"settings", "set", setting, value, "--data-dir", (tmp_.path / "data").string()}, tmp_.path);
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    // The menu's loading panel stands 11 s; Play leads to the selection.
    auto input = tmp_.write("select.json", R"([
      {"at": 11.5, "click": "Canvas/MainMenuPanel/BtnPlay"},
      {"at": 12.0, "click": "AdOverlay/Card/Close"}, {"at": 14.6, "click": "AdOverlay/Card/Close"}])");
    SHOOT_OR_SKIP(img, {"--build-index", "9", "--input", input.string(), "--dt", kLongShotDt}, 15, "select");
    const nlohmann::json scene = read_scene(9);
    const std::string path = "Canvas/LevelSelectPanel/Level" + std::to_string(missing);
    const Box entry = ui_box(scene, path);
    const auto colour = image_colour(scene, path);
    ASSERT_TRUE(colour);
    EXPECT_LT(count_in(*img, entry, [&](Image::Px p) { return near_px(p, *colour, 12); }), area(entry) / 20)
        << "the entry is not drawn locked";
    // Two lines of text: the bright rows span more than one line's height (48 px at 1080 lines).
    int top = -1, bottom = -1;
    for (int y = entry.y0; y < entry.y1; ++y)
        if (count_in(*img, {entry.x0, y, entry.x1, y + 1}, whitish) > 0) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GE(top, 0) << "no label on the entry";
    EXPECT_GT(bottom - top, 48 * kHeight / 1080 * 3 / 2) << "one line only: no \"Coming soon\"";
}

// A scene made for the renderer: a camera with a solid background, an unlit red cube in the
// middle, a white lit cube on the left under an orange directional light, on the right a quad
// showing a second camera's picture (solid green) through a render texture, a white line below,
// a 3D text above, additive yellow particles bottom left, a small cube bottom right lit by the sun
// and a blue point light in front of it, and a third camera drawing yellow into a viewport at the
// top right.
const char* kRenderScene = R"({"name": "RenderCheck", "objects": [
  {"name": "Main", "tag": "MainCamera", "position": [0, 1, -5],
   "components": [{"type": "Camera", "clear_flags": "SolidColor", "background_color": [0, 0, 0.5, 1]}]},
  {"name": "Corner", "position": [0, 100, 0],
   "components": [{"type": "Camera", "depth": 1, "rect": [0.75, 0.75, 0.25, 0.25], "clear_flags": "SolidColor",
                   "background_color": [1, 1, 0, 1], "culling_mask": "Nothing"}]},
  {"name": "MapCam", "position": [0, 50, 0],
   "components": [{"type": "Camera", "depth": -1, "clear_flags": "SolidColor", "background_color": [0, 1, 0, 1],
                   "culling_mask": "Nothing", "target_texture": "textures/map.json"}]},
  {"name": "Sun", "components": [{"type": "Light", "light_type": "Directional", "color": [1, 0.5, 0, 1]}]},
  {"name": "Red", "position": [0, 1, 0], "scale": [1.5, 1.5, 1.5],
   "components": [{"type": "MeshRenderer", "mesh": "Cube",
                   "material": {"shader": "Unlit/Color", "color": [1, 0, 0, 1]}}]},
  {"name": "Lit", "position": [-2.5, 1, 0], "scale": [1.5, 1.5, 1.5],
   "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": {"shader": "Standard", "color": [1, 1, 1, 1]}}]},
  {"name": "Screen", "position": [2.5, 1, 0], "scale": [1.5, 1.5, 1.5],
   "components": [{"type": "MeshRenderer", "mesh": "Quad",
                   "material": {"shader": "Unlit/Texture", "textures": {"_MainTex": "textures/map.json"}}}]},
  {"name": "Sign", "position": [0, 2.4, 0],
   "components": [{"type": "TextMesh", "text": "AB", "character_size": 0.6, "anchor": "MiddleCenter",
                   "color": [1, 1, 1, 1], "material": {"shader": "GUI/Text", "color": [1, 1, 1, 1]}}]},
  {"name": "Sparks", "position": [-2.5, -1.4, 0],
   "components": [{"type": "ParticleSystem", "burst_count": 40, "emission_rate": 0, "start_speed": 0,
                   "start_size": 0.6, "start_lifetime": 10, "duration": 10, "loop": false,
                   "start_color": [1, 1, 0, 1], "material": {"shader": "Particles/Additive",
                   "colors": {"_TintColor": [0.5, 0.5, 0.5, 0.5]}}}]},
  {"name": "Lamp", "position": [2.5, -1.4, -1.5],
   "components": [{"type": "Light", "light_type": "Point", "color": [0, 0, 1, 1], "intensity": 2, "range": 3}]},
  {"name": "LampLit", "position": [2.5, -1.4, 0], "scale": [0.8, 0.8, 0.8],
   "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": {"shader": "Standard", "color": [1, 1, 1, 1]}}]},
  {"name": "Wire", "components": [{"type": "LineRenderer", "positions": [[-3, -0.5, 0], [3, -0.5, 0]], "width": 0.2,
                                   "material": {"shader": "Unlit/Color", "color": [1, 1, 1, 1]}}]}
]})";

TEST_F(DesktopScreenshot, CamerasMeshesLightsRenderTexturesAndLinesLandWhereTheSceneSaysSo) {
    fs::path assets = tmp_.path / "assets";
    fs::create_directories(assets / "scenes");
    fs::copy(fs::path(test::assets_dir()) / "shaders", assets / "shaders", fs::copy_options::recursive);
    tmp_.write("assets/build.json", R"({"scenes": ["scenes/render.json"]})");
    tmp_.write("assets/textures/map.json", R"({"width": 64, "height": 64, "depth": 16})");
    tmp_.write("assets/scenes/render.json", kRenderScene);
    SHOOT_OR_SKIP(img, {"--assets", assets.string(), "--build-index", "0"}, 0.2, "render");
    ASSERT_EQ(img->width, kWidth);
    ASSERT_EQ(img->height, kHeight);

    // Where points at z = 0 land, seen from (0, 1, -5) with a 60 degree vertical view at 16:9.
    auto project = [](float x, float y) {
        const float half_h = 5.0f * std::tan(30.0f * 3.14159265f / 180.0f), half_w = half_h * 16.0f / 9.0f;
        return std::pair<int, int>{int((x / half_w + 1) * 0.5f * kWidth),
                                   int((1 - (y - 1) / half_h) * 0.5f * kHeight)};
    };
    auto around = [](std::pair<int, int> c, int r) {
        return Box{c.first - r, c.second - r, c.first + r, c.second + r};
    };
    const int square = 20 * 20;
    auto red = [](Image::Px p) { return near(p, 255, 0, 0); };
    auto green = [](Image::Px p) { return near(p, 0, 255, 0); };
    auto navy = [](Image::Px p) { return near(p, 0, 0, 128, 2); };
    auto yellow = [](Image::Px p) { return near(p, 255, 255, 0); };
    // The orange sun on a white face turned to it: strong red, some green, little blue; far
    // brighter than the ambient light alone would make it.
    auto lit_orange = [](Image::Px p) { return p.r > 200 && p.g > 120 && p.g < 230 && p.b < 120; };

    EXPECT_EQ(count_in(*img, around(project(0, 1), 10), red), square) << "the unlit red cube";
    EXPECT_EQ(count_in(*img, around(project(-2.5f, 1), 10), lit_orange), square) << "the lit cube";
    EXPECT_EQ(count_in(*img, around(project(2.5f, 1), 10), green), square) << "the second camera's picture";
    EXPECT_EQ(count_in(*img, around(project(0, -0.5f), 4), whitish), 8 * 8) << "the line";
    EXPECT_GT(count_in(*img, around(project(0, 2.4f), 30), whitish), 200) << "the 3D text";
    EXPECT_EQ(count_in(*img, around(project(0, 2.4f), 30), red), 0);
    EXPECT_EQ(
        count_in(*img, around(project(-2.5f, -1.4f), 5), [](Image::Px p) { return p.r > 150 && p.g > 150; }),
        10 * 10)
        << "the particles, added onto the background";
    auto sun_and_lamp = [](Image::Px p) { return p.r > 200 && p.b > 200; };
    EXPECT_EQ(count_in(*img, around(project(2.5f, -1.4f), 8), sun_and_lamp), 16 * 16) << "the point light";
    EXPECT_EQ(count_in(*img, around(project(-2.5f, 1), 10), sun_and_lamp), 0)
        << "out of the point light's range";
    EXPECT_EQ(count_in(*img, around(project(0, -1.5f), 4), navy), 8 * 8) << "background below the line";
    EXPECT_EQ(count_in(*img, {970, 10, 1270, 170}, yellow), 300 * 160) << "the corner camera's viewport";
    EXPECT_EQ(count_in(*img, {970, 190, 1270, 230}, navy), 300 * 40) << "below the corner viewport";
    EXPECT_EQ(count_in(*img, {10, 10, 300, 100}, navy), 290 * 90);
}

// The helicopter demo 6 s into its flight (the headless run traces it some 20 m up, over the
// ridge): the trailing camera shows the red cabin from behind, under the dark rotor disc, with
// the two stick pads in the bottom corners.
TEST_F(DesktopScreenshot, TheHelicopterFliesWithItsRotorDiscInViewOfTheChaseCamera) {
    auto input = tmp_.write("flight.json", R"([{"at": 0.5, "key": "Y", "down": true},
        {"at": 2.0, "key": "W", "down": true}, {"at": 4.0, "key": "Y", "down": false}])");
    const std::string scene = (fs::path(test::assets_dir()) / "scenes" / "heli_demo.json").string();
    SHOOT_OR_SKIP(img, {"--scene", scene, "--input", input.string()}, 6, "heli");
    ASSERT_EQ(img->width, kWidth);
    ASSERT_EQ(img->height, kHeight);
    EXPECT_GE(distinct_colours(*img), 30) << "a blank or flat picture";

    auto rotor_dark = [](Image::Px p) { return std::max({p.r, p.g, p.b}) < 50; };
    auto cabin_red = [](Image::Px p) { return p.r > 120 && p.g < 70 && p.b < 70; };
    auto sky = [](Image::Px p) { return p.b > 180 && p.b > p.r + 30; };
    // The vehicle sits in the middle of the picture, wherever the trailing camera has it just now.
    const Box middle{320, 120, 960, 480};
    EXPECT_GT(count_in(*img, middle, rotor_dark), 5000) << "the rotor disc";
    EXPECT_GT(count_in(*img, middle, cabin_red), 2000) << "the cabin";
    EXPECT_GT(count_in(*img, {0, 0, kWidth, 120}, sky), kWidth * 120 * 9 / 10) << "sky above";
    // The pads lighten whatever lies under them, in both bottom corners.
    auto pad = [](Image::Px p) { return std::min({p.r, p.g, p.b}) > 100; };
    EXPECT_GT(count_in(*img, {60, 480, 240, 660}, pad), 180 * 180 / 2) << "the left stick";
    EXPECT_GT(count_in(*img, {1040, 480, 1220, 660}, pad), 180 * 180 / 2) << "the right stick";
}

// Without a sound card SDL's first choice, ALSA, fills stderr with its own errors before failing;
// the game goes quietly to a driver that works and says in one line which it uses.
TEST_F(DesktopScreenshot, SoundOpensQuietlyAndSaysInOneLineWhichDriverPlays) {
    SHOOT_OR_SKIP(img, {"--build-index", "1"}, 0.3, "sound", {"SDL_AUDIODRIVER"});
    EXPECT_EQ(last_.err.find("ALSA lib"), std::string::npos) << last_.err;
    int sound_lines = 0;
    std::stringstream lines(last_.err);
    for (std::string line; std::getline(lines, line);)
        sound_lines += line.find("sound:") != std::string::npos;
    EXPECT_EQ(sound_lines, 1) << last_.err;
}

// Without a display the game says so in one line and plays headless; a screenshot cannot be taken.
// SDL itself would pick its invisible "offscreen" driver when no display is set or the one set is
// not there.
TEST(DesktopFallback, WithoutADisplayTheGameRunsHeadlessAndSaysSo) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> set;
        std::set<std::string> unset;
    };
    const Case cases[] = {
        {"no display, x11 asked for", {}, {"DISPLAY", "WAYLAND_DISPLAY"}},
        {"no display, no driver asked for", {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
        {"a display that is not there", {{"DISPLAY", ":987"}}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        test::RunEnv env = test::desktop_env();
        for (auto& key : c.unset) env.set.erase(key);
        for (auto& [k, v] : c.set) env.set[k] = v;
        env.unset = c.unset;
        auto trace = tmp.path / "t.jsonl";
        // A run that wrongly opens an invisible window would go on for ever.
        auto r = test::run_game({"--build-index", "0", "--seconds", "0.5", "--trace", trace.string(),
                                 "--data-dir", (tmp.path / "data").string()},
                                tmp.path, env, std::chrono::seconds(60));
        if (r.err.find("this build has no desktop window") != std::string::npos)
            GTEST_SKIP() << "this build has no desktop front end";
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find("silent-isle: no display: running headless"), std::string::npos) << r.err;
        auto loaded = test::events(test::read_trace(trace), "scene", {{"op", "loaded"}, {"index", 0}});
        EXPECT_EQ(loaded.size(), 1u) << "the headless run played the launch scene";
    }

    TempFolder tmp;
    test::RunEnv env = test::desktop_env();
    env.unset = {"DISPLAY", "WAYLAND_DISPLAY"};

    auto shot = test::run_game(
        {"--screenshot", (tmp.path / "x.png").string(), "--data-dir", (tmp.path / "data").string()}, tmp.path,
        env);
    EXPECT_EQ(shot.exit_code, 1);
    EXPECT_NE(shot.err.find("no display: cannot take a screenshot"), std::string::npos) << shot.err;
    EXPECT_FALSE(fs::exists(tmp.path / "x.png"));
}

TEST(DesktopArguments, BadScreenshotOptionsAreRefusedWithAClearLine) {
    TempFolder tmp;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--at", "1"}, "--at requires --screenshot"},
        {{"--at=1"}, "--at requires --screenshot"},
        {{"--screenshot", "a.png", "--at", "-1"}, "--at: expected seconds from 0 to 3600, got \"-1\""},
        {{"--screenshot", "a.png", "--at", "soon"}, "--at: expected seconds from 0 to 3600, got \"soon\""},
        {{"--screenshot", "a.png", "--at", "inf"}, "--at: expected seconds from 0 to 3600, got \"inf\""},
        {{"--screenshot"}, "--screenshot: 1 required FILE missing"},
        {{"--headless", "--screenshot", "a.png"}, "--headless excludes --screenshot"},
        {{"--screenshot", "a.png", "--headless"}, "--headless excludes --screenshot"},
        {{"--fullscreen", "--windowed", "--screenshot", "a.png"}, "--fullscreen excludes --windowed"},
    };
    for (const Case& c : cases) {
        auto r = test::run_game(c.args, tmp.path);
        EXPECT_EQ(r.exit_code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(tmp.path / "a.png"));
    }
}

}  // namespace
}  // namespace si

namespace si {
namespace {

// A tribal enemy seen from the side as it strikes at the player in front of it: the figure stands
// out against sand and sky, and its knife arm is raised above its head.
TEST_F(DesktopScreenshot, ATribalEnemyInItsAttackPoseIsDrawnWithItsKnifeArmRaised) {
    const std::string scene = (fs::path(test::assets_dir()) / "scenes" / "enemy_attack.json").string();
    // It sees the player at once, shouts for 1 s, steps up and swings: the arm is up at 2.5 s.
    SHOOT_OR_SKIP(img, {"--scene", scene}, 2.5, "enemy_attack");
    EXPECT_GE(distinct_colours(*img), 30) << "a blank or flat picture";
    // Its brown skin: redder than sand by far, darker than it, and not the blue sky.
    auto skin = [](Image::Px p) { return p.r < 170 && p.r > p.g + 25 && p.g > p.b && p.b < 100; };
    const int figure = count_in(*img, {kWidth / 3, 0, 2 * kWidth / 3, kHeight}, skin);
    EXPECT_GT(figure, 8000) << "the figure in the middle of the picture";
    EXPECT_EQ(count_in(*img, {0, 0, kWidth / 4, kHeight}, skin), 0) << "and nothing of it at the left";
    // Head, torso and legs span most of the height.
    int top = kHeight, bottom = 0;
    for (int y = 0; y < kHeight; ++y)
        if (count_in(*img, {kWidth / 3, y, 2 * kWidth / 3, y + 1}, skin) > 3)
            top = std::min(top, y), bottom = y;
    EXPECT_GT(bottom - top, kHeight / 2) << "rows " << top << " to " << bottom;
    // The yellow feather stands on its head; the raised arm and the knife reach above the head.
    auto feather = [](Image::Px p) { return p.r > 180 && p.g > 140 && p.b < 80; };
    int head_top = -1;
    for (int y = 0; y < kHeight; ++y)
        if (count_in(*img, {kWidth / 3, y, 2 * kWidth / 3, y + 1}, feather) > 0) head_top = y;
    ASSERT_GT(head_top, 0) << "the feather";
    const Box above_head{kWidth / 3, 0, 2 * kWidth / 3, head_top - 5};
    EXPECT_GT(count_in(*img, above_head, skin), 500)
        << "the arm above the head (head top at row " << head_top << ")";
    auto blade = [](Image::Px p) { return p.r > 190 && p.g > 190 && p.b > 200; };
    EXPECT_GT(count_in(*img, above_head, blade), 200) << "the knife held high";
}

}  // namespace
}  // namespace si
