// The desktop front end drawn for real: the game runs in a window under Xvfb (Mesa's software
// OpenGL), saves the frame with --screenshot, and the PNG is checked for its size, for being a
// real picture (many distinct colours) and for what the scene puts where: UI texts, coloured
// meshes, a camera's picture shown through a render texture, viewports.
//
// Skipped when xvfb-run is not installed or the build has no desktop front end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "support/run_game.h"

extern char** environ;

namespace si {
namespace {

namespace fs = std::filesystem;
using test::GameRun;
using test::TempFolder;

constexpr int kWidth = 1280, kHeight = 720;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && ::access((fs::path(d) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// Runs argv[0] (searched on PATH) with extra environment, waiting for it to end.
GameRun spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env_set,
              const std::set<std::string>& env_unset, const fs::path& work_dir) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('='));
        if (!env_set.count(key) && !env_unset.count(key)) env.push_back(kv);
    }
    for (auto& [k, v] : env_set) env.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = args;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    fs::path out = work_dir / "stdout.txt", err = work_dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    GameRun r;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// Leak checking stays with the unit tests: under Xvfb, SDL's D-Bus connection and the GL and X
// libraries it loads and unloads keep allocations to the end that are not the game's to free.
std::map<std::string, std::string> game_env() {
    return {{"SDL_VIDEODRIVER", "x11"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"LIBGL_ALWAYS_SOFTWARE", "1"},
            {"ASAN_OPTIONS", "detect_leaks=0"}};
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    struct Px {
        int r, g, b;
    };
    Px at(int x, int y) const {  // y from the top, as the PNG stores it
        const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
};

std::optional<Image> load_png(const fs::path& file) {
    Image img;
    int channels = 0;
    unsigned char* px = stbi_load(file.c_str(), &img.width, &img.height, &channels, 3);
    if (!px) return std::nullopt;
    img.rgb.assign(px, px + size_t(img.width) * size_t(img.height) * 3);
    stbi_image_free(px);
    return img;
}

int distinct_colours(const Image& img) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < img.rgb.size(); i += 3)
        seen.insert(uint32_t(img.rgb[i]) << 16 | uint32_t(img.rgb[i + 1]) << 8 | img.rgb[i + 2]);
    return int(seen.size());
}

// A rectangle in screenshot pixels, y from the top.
struct Box {
    int x0, y0, x1, y1;
};

template <typename Pred>
int count_in(const Image& img, Box b, Pred pred) {
    int n = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, img.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, img.width); ++x)
            if (pred(img.at(x, y))) ++n;
    return n;
}

bool near(Image::Px p, int r, int g, int b, int tolerance = 12) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
bool whitish(Image::Px p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}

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

// Where a UI object of a scene file lands in the window (y from the top), from the RectTransform
// anchors and offsets on its path and its canvas's reference resolution. Transform scales and
// templates are not followed: the scenes checked here use neither on the way.
Box ui_box(const nlohmann::json& scene, const std::string& path) {
    std::vector<std::string> names;
    std::stringstream ss(path);
    for (std::string n; std::getline(ss, n, '/');) names.push_back(n);
    const nlohmann::json* o = child_named(scene["objects"], names[0]);
    if (!o) throw std::runtime_error("no object " + names[0]);
    const nlohmann::json* canvas = component(*o, "Canvas");
    if (!canvas) throw std::runtime_error(names[0] + " has no Canvas");
    auto ref = canvas->value("reference_resolution", std::vector<float>{1920, 1080});
    float match = canvas->value("match", 0.5f);
    float scale = std::exp2((1 - match) * std::log2(kWidth / ref[0]) + match * std::log2(kHeight / ref[1]));
    float lo_x = 0, lo_y = 0, hi_x = kWidth, hi_y = kHeight;  // bottom-left origin
    for (size_t i = 1; i < names.size(); ++i) {
        o = child_named_in(*o, names[i]);
        if (!o) throw std::runtime_error("no object " + path);
        const nlohmann::json* rt = component(*o, "RectTransform");
        if (!rt) continue;
        auto amin = rt->value("anchor_min", std::vector<float>{0, 0});
        auto amax = rt->value("anchor_max", std::vector<float>{1, 1});
        auto omin = rt->value("offset_min", std::vector<float>{0, 0});
        auto omax = rt->value("offset_max", std::vector<float>{0, 0});
        float w = hi_x - lo_x, h = hi_y - lo_y;
        float nlx = lo_x + amin[0] * w + omin[0] * scale, nly = lo_y + amin[1] * h + omin[1] * scale;
        float nhx = lo_x + amax[0] * w + omax[0] * scale, nhy = lo_y + amax[1] * h + omax[1] * scale;
        lo_x = nlx, lo_y = nly, hi_x = nhx, hi_y = nhy;
    }
    return {int(std::lround(lo_x)), int(std::lround(kHeight - hi_y)), int(std::lround(hi_x)),
            int(std::lround(kHeight - lo_y))};
}

int area(Box b) {
    return (b.x1 - b.x0) * (b.y1 - b.y0);
}

nlohmann::json read_scene(int build_index) {
    fs::path assets = test::assets_dir();
    auto build = nlohmann::json::parse(slurp(assets / "build.json"));
    return nlohmann::json::parse(slurp(assets / build["scenes"][size_t(build_index)].get<std::string>()));
}

class DesktopScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb)";
        if (!on_path("timeout")) GTEST_SKIP() << "timeout (coreutils) is not installed";
    }

    // The game under Xvfb, asked for a screenshot at `at` seconds; the image, or a failure.
    // `unset`: environment variables the run goes without (the test settings' ones included).
    // `data`: the data folder under the test's folder.
    std::optional<Image> shoot(const std::vector<std::string>& args, double at, const std::string& name,
                               const std::set<std::string>& unset = {}, const std::string& data = "data") {
        fs::path png = tmp_.path / (name + ".png");
        // Test cases run side by side: each looks for a free X server number from its own start,
        // and starts again if another took that number in the meantime. A hung run is ended.
        const std::string server = std::to_string(100 + ::getpid() % 800);
        std::vector<std::string> all{"timeout", "-k", "5",    "300", "xvfb-run",
                                     "-a",      "-n", server, "-s",  "-screen 0 1280x720x24",
                                     SI_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), {"--screenshot", png.string(), "--at", std::to_string(at), "--data-dir",
                               (tmp_.path / data).string()});
        auto env = game_env();
        for (const std::string& key : unset) env.erase(key);
        for (int attempt = 0; attempt < 3; ++attempt) {
            last_ = spawn(all, env, unset, tmp_.path);
            if (last_.err.find("Xvfb failed to start") == std::string::npos) break;
        }
        if (last_.err.find("this build has no desktop window") != std::string::npos) {
            skipped_ = true;
            return std::nullopt;
        }
        EXPECT_EQ(last_.exit_code, 0) << last_.err;
        auto img = load_png(png);
        EXPECT_TRUE(img) << png << " was not written; the game said:\n" << last_.err;
        return img;
    }

    TempFolder tmp_;
    GameRun last_;
    bool skipped_ = false;
};

#define SHOOT_OR_SKIP(var, ...)                                          \
    auto var = shoot(__VA_ARGS__);                                       \
    if (skipped_) GTEST_SKIP() << "this build has no desktop front end"; \
    ASSERT_TRUE(var)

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

    const nlohmann::json scene = nlohmann::json::parse(slurp(file));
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
    auto build = nlohmann::json::parse(slurp(fs::path(test::assets_dir()) / "build.json"));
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
    // The win creeps crouched under the lookout's tower, then walks on to the palm grove.
    const Case cases[] = {
        {"win",
         R"([{"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"}, {"at": 1.0, "key": "W", "down": true},
             {"at": 1.5, "key": "C", "down": true}, {"at": 1.6, "key": "C", "down": false},
             {"at": 16.0, "key": "C", "down": true}, {"at": 16.1, "key": "C", "down": false}])",
         "Canvas/Level_Complete",
         {"Btn_Next", "Btn_Restart", "Btn_MainMenu"},
         24.0,
         "0.2"},
        {"loss",
         R"([{"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"}, {"at": 1.0, "key": "W", "down": true},
             {"at": 1.0, "key": "A", "down": true}])",
         "Canvas/Level_Fail",
         {"Btn_Restart", "Btn_MainMenu"},
         9.0,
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
    EXPECT_EQ(count_in(*img, covered, [](Image::Px p) { return p.g > 20 && p.g < 90 && p.r < 40; }), area(covered))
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
        auto r = test::run_game({"settings", "set", "showConsent", "1", "--data-dir", (tmp_.path / data).string()},
                                tmp_.path);
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    // Entered directly, the menu scene shows its loading panel for 11 s, then the main menu.
    auto input = tmp_.write("exit.json", R"([
      {"at": 11.5, "key": "Escape", "down": true}, {"at": 11.55, "key": "Escape", "down": false},
      {"at": 11.9, "click": "AdOverlay/Card/Close"}])");
    SHOOT_OR_SKIP(dialog, {"--build-index", "9", "--input", input.string(), "--dt", kLongShotDt}, 12.5, "exit");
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
// line: here level 2, reached by the stored progress.
TEST_F(DesktopScreenshot, ALevelWithoutItsSceneShowsLockedAsComingSoon) {
    for (const char* setting : {"showConsent", "LevelsUnlocked"}) {
        auto r = test::run_game({"settings", "set", setting, setting == std::string("showConsent") ? "1" : "2",
                                 "--data-dir", (tmp_.path / "data").string()},
                                tmp_.path);
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    auto build = nlohmann::json::parse(slurp(fs::path(test::assets_dir()) / "build.json"));
    if (!build["scenes"][2].is_null()) GTEST_SKIP() << "level 2 has its scene now";
    // The menu's loading panel stands 11 s; Play leads to the selection, which opens on level 2.
    auto input = tmp_.write("select.json", R"([
      {"at": 11.5, "click": "Canvas/MainMenuPanel/BtnPlay"},
      {"at": 12.0, "click": "AdOverlay/Card/Close"}, {"at": 14.6, "click": "AdOverlay/Card/Close"}])");
    SHOOT_OR_SKIP(img, {"--build-index", "9", "--input", input.string(), "--dt", kLongShotDt}, 15, "select");
    const nlohmann::json scene = read_scene(9);
    const Box entry = ui_box(scene, "Canvas/LevelSelectPanel/Level2");
    const auto colour = image_colour(scene, "Canvas/LevelSelectPanel/Level2");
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
    for (std::string line; std::getline(lines, line);) sound_lines += line.find("sound:") != std::string::npos;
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
        std::map<std::string, std::string> env = game_env();
        for (auto& key : c.unset) env.erase(key);
        for (auto& [k, v] : c.set) env[k] = v;
        auto trace = tmp.path / "t.jsonl";
        // A run that wrongly opens an invisible window would go on for ever.
        auto r = spawn({"timeout", "-k", "5", "60", SI_BINARY, "--build-index", "0", "--seconds", "0.5", "--trace",
                        trace.string(), "--data-dir", (tmp.path / "data").string()},
                       env, c.unset, tmp.path);
        if (r.err.find("this build has no desktop window") != std::string::npos)
            GTEST_SKIP() << "this build has no desktop front end";
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find("silent-isle: no display: running headless"), std::string::npos) << r.err;
        auto loaded = test::events(test::read_trace(trace), "scene", {{"op", "loaded"}, {"index", 0}});
        EXPECT_EQ(loaded.size(), 1u) << "the headless run played the launch scene";
    }

    TempFolder tmp;
    std::map<std::string, std::string> env = game_env();
    std::set<std::string> unset{"DISPLAY", "WAYLAND_DISPLAY"};

    auto shot = spawn({SI_BINARY, "--screenshot", (tmp.path / "x.png").string(), "--data-dir",
                       (tmp.path / "data").string()},
                      env, unset, tmp.path);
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
        if (count_in(*img, {kWidth / 3, y, 2 * kWidth / 3, y + 1}, skin) > 3) top = std::min(top, y), bottom = y;
    EXPECT_GT(bottom - top, kHeight / 2) << "rows " << top << " to " << bottom;
    // The yellow feather stands on its head; the raised arm and the knife reach above the head.
    auto feather = [](Image::Px p) { return p.r > 180 && p.g > 140 && p.b < 80; };
    int head_top = -1;
    for (int y = 0; y < kHeight; ++y)
        if (count_in(*img, {kWidth / 3, y, 2 * kWidth / 3, y + 1}, feather) > 0) head_top = y;
    ASSERT_GT(head_top, 0) << "the feather";
    const Box above_head{kWidth / 3, 0, 2 * kWidth / 3, head_top - 5};
    EXPECT_GT(count_in(*img, above_head, skin), 500) << "the arm above the head (head top at row " << head_top << ")";
    auto blade = [](Image::Px p) { return p.r > 190 && p.g > 190 && p.b > 200; };
    EXPECT_GT(count_in(*img, above_head, blade), 200) << "the knife held high";
}

}  // namespace
}  // namespace si
