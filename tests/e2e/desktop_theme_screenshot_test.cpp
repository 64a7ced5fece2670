// The UI theme and the menu's island at dusk, looked at in real frames under Xvfb: the menu over
// its 3D evening scene with shaped, shadowed buttons and the title face; a button under the
// pointer; the exit dialog over the menu; the level selection's back icon; the level's start panel.
//
// Skipped when xvfb-run is not installed or the build has no desktop front end.

#include <gtest/gtest.h>

#include "e2e/screenshot_support.h"
#include "support/run_game.h"

namespace si {
namespace {

namespace fs = std::filesystem;
using test::Box;
using test::Image;

// The fixed frame time of these runs: the menu only opens after its eleven-second loading panel,
// and big steps get there in few frames of the software renderer.
const char* kStep = "0.1";

using test::whitish;
bool near(Image::Px p, Image::Px q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
           std::abs(p.b - q.b) <= tolerance;
}
Image::Px mean_colour(const Image& img, Box b) {
    long r = 0, g = 0, bl = 0, n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x, ++n) {
            auto p = img.at(x, y);
            r += p.r, g += p.g, bl += p.b;
        }
    return {int(r / n), int(g / n), int(bl / n)};
}

class ThemeScreenshot : public test::ScreenshotTest {
protected:
    void SetUp() override {
        test::ScreenshotTest::SetUp();
        if (IsSkipped()) return;
        // The consent question is answered: the menu opens on its loading panel, then the menu.
        auto r = test::run_game(
            {"settings", "set", "showConsent", "1", "--data-dir", (tmp_.path / "data").string()}, tmp_.path);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        menu_ = test::read_json(fs::path(test::assets_dir()) / "scenes" / "menu.json")["objects"];
    }
    std::optional<Image> shoot(std::vector<std::string> args, double at, const std::string& name) {
        auto img = shoot_with(args, at, name);
        if (img) {
            EXPECT_EQ(img->width, 1280);
            EXPECT_EQ(img->height, 720);
        }
        return img;
    }
    std::vector<std::string> menu_args(const std::string& input_json = "") {
        std::vector<std::string> a{"--build-index", "9", "--dt", kStep};
        if (!input_json.empty())
            a.insert(a.end(), {"--input", tmp_.write("input.json", input_json).string()});
        return a;
    }

    nlohmann::json menu_;
};

// A shot at the window's full width.
#define THEME_SHOT_OR_SKIP(var, ...) \
    SHOOT_OR_SKIP(var, __VA_ARGS__); \
    ASSERT_EQ(var->width, 1280)

TEST_F(ThemeScreenshot, TheMainMenuStandsOverTheIslandAtDuskInTheThemesShapes) {
    THEME_SHOT_OR_SKIP(img, menu_args(), 13, "menu");
    EXPECT_GE(test::distinct_colours(*img), 500) << "a blank or flat picture";

    // The evening sky: warm towards the sun low on the right, darker high up, over a darker sea.
    const Image::Px glow = mean_colour(*img, {1060, 300, 1270, 390});
    EXPECT_GT(glow.r, glow.b + 50) << "no sunset glow: " << glow.r << "," << glow.g << "," << glow.b;
    EXPECT_GT(test::mean_luma(*img, {1060, 300, 1270, 390}),
              test::mean_luma(*img, {1060, 110, 1270, 140}) + 15)
        << "the sky does not brighten towards the horizon";
    EXPECT_LT(test::mean_luma(*img, {0, 620, 250, 720}), test::mean_luma(*img, {1060, 300, 1270, 390}) - 30)
        << "the sea is not darker than the sky at the horizon";

    EXPECT_GT(test::count_in(*img, test::ui_box(menu_, "Canvas/MainMenuPanel/Title"), whitish), 2000)
        << "the title";

    // The Play button: its fill in the middle, the background in its rounded corner.
    const Box play = test::ui_box(menu_, "Canvas/MainMenuPanel/BtnPlay");
    const Image::Px fill = img->at((play.x0 + play.x1) / 2, play.y0 + 12);
    EXPECT_FALSE(near(img->at(play.x0 + 1, play.y0 + 1), fill, 12)) << "a square corner";
    EXPECT_TRUE(near(img->at(play.x0 + 20, play.y0 + 12), fill, 12));
    // The Quit button over the open sea: its shadow darkens the water just below it, compared
    // with the water at the same height beside it.
    const Box quit = test::ui_box(menu_, "Canvas/MainMenuPanel/Quit");
    const int quarter = (quit.x1 - quit.x0) / 4;
    EXPECT_LT(test::mean_luma(*img, {quit.x0 + quarter, quit.y1 + 5, quit.x1 - quarter, quit.y1 + 9}),
              test::mean_luma(*img, {quit.x0 - 70, quit.y1 + 5, quit.x0 - 30, quit.y1 + 9}) - 3)
        << "no drop shadow under the button";
}

TEST_F(ThemeScreenshot, AButtonUnderThePointerLightensAndGetsAWarmOutline) {
    const Box play = test::ui_box(menu_, "Canvas/MainMenuPanel/BtnPlay");
    const int cx = (play.x0 + play.x1) / 2, cy_up = 720 - (play.y0 + play.y1) / 2;  // pointer y is up
    THEME_SHOT_OR_SKIP(hovered,
                       menu_args(R"([{"at": 12.5, "pointer": [)" + std::to_string(cx) + ", " +
                                 std::to_string(cy_up) + "]}]"),
                       13, "hover");
    THEME_SHOT_OR_SKIP(plain, menu_args(), 13, "plain");
    auto warm = [](Image::Px p) { return p.r > 200 && p.g > 140 && p.b < 160; };
    const Box frame_top{play.x0, play.y0 - 4, play.x1, play.y0 + 1};
    EXPECT_GT(test::count_in(*hovered, frame_top, warm), (play.x1 - play.x0) / 2) << "the warm outline";
    EXPECT_EQ(test::count_in(*plain, frame_top, warm), 0);
    const Box inside{play.x0 + 20, play.y0 + 12, play.x0 + 60, play.y0 + 20};
    EXPECT_GT(test::mean_luma(*hovered, inside), test::mean_luma(*plain, inside) + 10)
        << "lighter under the pointer";
}

TEST_F(ThemeScreenshot, TheExitDialogStandsOverTheMenuAsAShapedPanel) {
    // Quit opens the dialog and asks for an interstitial; the advert is closed first.
    THEME_SHOT_OR_SKIP(img, menu_args(R"([{"at": 12, "click": "Canvas/MainMenuPanel/Quit"},
                               {"at": 12.5, "click": "AdOverlay/Card/Close"}])"),
                       13.5, "exit");
    const nlohmann::json dialog = nlohmann::json::array({test::read_json(
        fs::path(test::assets_dir()) / "templates" / "frontend" / "exit_dialog.json")["object"]});
    const Box panel = test::ui_box(dialog, "ExitDialog/Canvas/ExitPanel/Box");
    EXPECT_GT(test::count_in(*img, test::ui_box(dialog, "ExitDialog/Canvas/ExitPanel/Box/Question"), whitish),
              800)
        << "the question in the title face";
    const Box yes = test::ui_box(dialog, "ExitDialog/Canvas/ExitPanel/Box/Quit");
    const Box no = test::ui_box(dialog, "ExitDialog/Canvas/ExitPanel/Box/exitclose");
    const Image::Px yes_fill = mean_colour(*img, {yes.x0 + 10, yes.y0 + 15, yes.x1 - 10, yes.y0 + 25});
    const Image::Px no_fill = mean_colour(*img, {no.x0 + 10, no.y0 + 15, no.x1 - 10, no.y0 + 25});
    EXPECT_GT(yes_fill.r, yes_fill.b + 40) << "Yes is red";
    EXPECT_GT(no_fill.b, no_fill.r) << "No is slate";
    // A shaped panel: its corner shows what is behind; its shadow falls below it; the menu still
    // shows around it.
    const Image::Px inside = img->at(panel.x0 + 30, panel.y0 + 30);
    EXPECT_FALSE(near(img->at(panel.x0 + 1, panel.y0 + 1), inside, 8)) << "a square corner";
    EXPECT_GE(test::distinct_colours(*img), 300) << "the menu behind the dialog";
    // Behind a modal dialog the screen is dimmed: the bright sky by the sun is dark now, but there.
    const double glow = test::mean_luma(*img, {1060, 300, 1270, 390});
    EXPECT_LT(glow, 80) << "no dimmed backdrop behind the dialog";
    EXPECT_GT(glow, 5) << "the menu does not show through the backdrop";
}

TEST_F(ThemeScreenshot, TheLevelSelectionsBackButtonShowsItsArrowBesideItsLabel) {
    // The selection fades in by 14 s; an interstitial comes up at 15.
    THEME_SHOT_OR_SKIP(img, menu_args(R"([{"at": 12, "click": "Canvas/MainMenuPanel/BtnPlay"}])"), 14.8,
                       "select");
    const Box back = test::ui_box(menu_, "Canvas/LevelSelectPanel/BtnBack");
    const int w = back.x1 - back.x0;
    const Box icon{back.x0 + w * 8 / 100, back.y0, back.x0 + w * 26 / 100, back.y1};
    EXPECT_GT(test::count_in(*img, icon, whitish), 100) << "the back arrow";
    // An arrow to the left: its head, at the left, stands taller than its shaft at the right.
    auto column_height = [&](int x) { return test::count_in(*img, {x, back.y0, x + 1, back.y1}, whitish); };
    int head = 0;
    for (int x = back.x0 + w * 10 / 100; x < back.x0 + w * 20 / 100; ++x)
        head = std::max(head, column_height(x));
    EXPECT_GT(head, column_height(back.x0 + w * 27 / 100) + 8);
    EXPECT_GT(test::count_in(*img, {back.x0 + w * 45 / 100, back.y0, back.x1, back.y1}, whitish), 150)
        << "the label \"Back\"";
}

TEST_F(ThemeScreenshot, TheLevelsStartPanelHasItsTitleFaceAndAThemedButtonOverTheScene) {
    const nlohmann::json level =
        test::read_json(fs::path(test::assets_dir()) / "scenes" / "demo_level.json")["objects"];
    THEME_SHOT_OR_SKIP(img, {"--build-index", "1"}, 1.0, "start");
    EXPECT_GE(test::distinct_colours(*img), 100);
    EXPECT_GT(test::count_in(*img, test::ui_box(level, "Canvas/Level_Start/Txt_Chapter"), whitish), 500)
        << "the chapter title";
    const Box start = test::ui_box(level, "Canvas/Level_Start/Btn_Start");
    const Image::Px fill = img->at((start.x0 + start.x1) / 2, start.y0 + 8);
    EXPECT_GT(fill.g, fill.r + 40) << "Start keeps its green fill";
    EXPECT_FALSE(near(img->at(start.x0, start.y0), fill, 12)) << "a square corner";
    EXPECT_GT(test::count_in(*img, start, whitish), 80) << "its label";
    const int quarter = (start.x1 - start.x0) / 4;
    EXPECT_LT(test::mean_luma(*img, {start.x0 + quarter, start.y1 + 5, start.x1 - quarter, start.y1 + 9}),
              test::mean_luma(*img, {start.x0 - 70, start.y1 + 5, start.x0 - 30, start.y1 + 9}) - 3)
        << "no drop shadow under the button";
}

}  // namespace
}  // namespace si
