// The island as a player sees it, drawn for real under Xvfb: ground with the sun's shadows on it,
// the sea meeting the shore with its waves moving, a grove of palms, a campfire at dusk, and the
// demo level in play. Each picture is checked for what it must show, not only for being more than
// a blank or single-colour image. The look scenes are assets/scenes/looks/*.json.

#include "e2e/desktop_shot.h"

namespace si {
namespace {

namespace fs = std::filesystem;
using desktop_shot::Image;
using Px = Image::Px;

// Pixels of the whole rectangle [x0, x1) x [y0, y1) for which pred holds.
template <typename Pred>
int count_pixels(const Image& p, int x0, int y0, int x1, int y1, Pred pred) {
    return desktop_shot::count_in(p, {x0, y0, x1, y1}, pred);
}

// A look scene of the game's content, shot with the game's materials beside the shared fixture's
// shaders and templates.
class IslandLook : public desktop_shot::Shot {
protected:
    void SetUp() override {
        Shot::SetUp();
        if (IsSkipped()) return;
        const fs::path real = test::assets_dir();
        fs::copy(real / "materials", assets() / "materials", fs::copy_options::recursive);
    }
    // The look scene, its island's environment changed by `environment` fields if given.
    std::string look(const std::string& file, const std::string& environment = "") {
        std::string text = test::read_file(fs::path(test::assets_dir()) / "scenes" / "looks" / file);
        if (!environment.empty()) {
            const std::string from = R"("template": "templates/island/island.json")";
            auto at = text.find(from);
            EXPECT_NE(at, std::string::npos);
            text.insert(at + from.size(), R"(, "overrides": {".": {"Environment": )" + environment + "}}");
        }
        return text;
    }
    std::optional<Image> shoot_look(const std::string& file, double at, const std::string& name,
                                    const std::string& environment = "") {
        scene(look(file, environment));
        auto img = shoot(at, name);
        if (img) {
            EXPECT_EQ(img->width, kWidth);
            EXPECT_EQ(img->height, kHeight);
            EXPECT_GE(desktop_shot::distinct_colours(*img), 2000) << name << ": a blank or flat picture";
        }
        return img;
    }
    // The game on its own content (the build list as shipped), with an input script.
    std::optional<Image> shoot_game(const std::vector<std::string>& args, const std::string& input_json,
                                    double at, const std::string& name) {
        const fs::path in = input(name + "-input.json", input_json);
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--input", in.string()});
        return test::ScreenshotTest::shoot_with(all, at, name);
    }
};

#define LOOK_OR_SKIP(var, ...)                                           \
    auto var = shoot_look(__VA_ARGS__);                                  \
    if (skipped_) GTEST_SKIP() << "this build has no desktop front end"; \
    ASSERT_TRUE(var)

bool sky_blue(Px p) {
    return p.b > 150 && p.b > p.r + 20;
}
bool grass_green(Px p) {
    return p.g > p.r + 15 && p.g > p.b + 15;
}
// Grass or leaves in shade: green, and darker than the sunlit ground.
bool shaded_green(Px p) {
    return grass_green(p) && p.g < 150;
}
bool sea_blue(Px p) {
    return p.b > 100 && p.b > p.r + 40 && p.b >= p.g;
}
bool sand(Px p) {
    return p.r > 180 && p.g > 160 && p.b > 90 && p.b < 200 && p.r > p.b + 30;
}
bool bark(Px p) {
    return p.r > 40 && p.r < 190 && p.r > p.g + 15 && p.g > p.b + 5;
}

TEST_F(IslandLook, TheSunCastsShadowsOfHillsRocksAndBushesOnTheGround) {
    LOOK_OR_SKIP(lit, "terrain_shadows.json", 0.5, "terrain");
    LOOK_OR_SKIP(flat, "terrain_shadows.json", 0.5, "terrain-no-shadows", R"({"shadow_strength": 0})");
    // The sky above the horizon, the island's grass below it.
    EXPECT_GT(count_pixels(*lit, 0, 0, kWidth, 80, sky_blue), kWidth * 80 * 9 / 10);
    EXPECT_GT(count_pixels(*lit, 0, 300, kWidth, kHeight, grass_green), kWidth * 420 / 2);
    // Shade on the ground: with the sun's shadow map on there is far more of it.
    const int shade_on = count_pixels(*lit, 0, 300, kWidth, kHeight, shaded_green);
    const int shade_off = count_pixels(*flat, 0, 300, kWidth, kHeight, shaded_green);
    EXPECT_GT(shade_on, shade_off + 5000) << "with shadows " << shade_on << ", without " << shade_off;
}

TEST_F(IslandLook, TheSeaMeetsTheSandWithAShoreLineAndItsWavesMove) {
    LOOK_OR_SKIP(early, "sea_shore.json", 0.5, "shore-early");
    LOOK_OR_SKIP(later, "sea_shore.json", 1.5, "shore-later");
    // Open sea in the upper left, a beach below it.
    EXPECT_GT(count_pixels(*early, 0, 120, 500, 260, sea_blue), 500 * 140 * 8 / 10);
    EXPECT_GT(count_pixels(*early, 300, 350, 900, 600, sand), 20000);
    // Between them the shallow water: pale turquoise and foam, lighter than the open sea.
    auto shallow = [](Px p) { return p.g > 150 && p.b > 150 && p.r < p.g; };
    EXPECT_GT(count_pixels(*early, 0, 200, 700, 420, shallow), 3000);
    // The waves move: the sea's pixels change between the two moments, while the sky does not.
    int sea_changed = 0, sky_changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            auto a = early->at(x, y), b = later->at(x, y);
            bool differs = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6;
            if (y >= 120 && y < 260 && x < 500) sea_changed += differs;
            if (y < 60) sky_changed += differs;
        }
    EXPECT_GT(sea_changed, 500 * 140 / 10) << "pixels of the sea that changed";
    EXPECT_EQ(sky_changed, 0);
}

TEST_F(IslandLook, APalmGroveShowsTrunksFrondsAndTheSkyThroughThem) {
    LOOK_OR_SKIP(img, "palm_grove.json", 0.5, "grove");
    const int all = kWidth * kHeight;
    EXPECT_GT(count_pixels(*img, 0, 0, kWidth, kHeight, grass_green), all / 3) << "fronds, grass and bushes";
    EXPECT_GT(count_pixels(*img, 0, 0, kWidth, kHeight, bark), all / 30) << "trunks";
    EXPECT_GT(count_pixels(*img, 0, 0, kWidth, 250, sky_blue), kWidth * 250 / 5) << "sky between the crowns";
    EXPECT_GT(count_pixels(*img, 0, 300, kWidth, kHeight, shaded_green), 30000) << "the crowns' shade";
}

// Build index 1 in play, the start panel and the story's five pages closed: a beach under the sky, green
// hills beyond it, palms, and the sun's shadows on the sand.
TEST_F(IslandLook, TheDemoLevelIsPlayedOnABeachBelowGreenHills) {
    const std::string input = R"([
      {"at": 0.3, "click": "Canvas/Level_Start/Btn_Start"},
      {"at": 2.0, "key": "Return", "down": true}, {"at": 2.0, "key": "Return", "down": false},
      {"at": 2.5, "key": "Return", "down": true}, {"at": 2.5, "key": "Return", "down": false},
      {"at": 3.0, "key": "Return", "down": true}, {"at": 3.0, "key": "Return", "down": false},
      {"at": 3.5, "key": "Return", "down": true}, {"at": 3.5, "key": "Return", "down": false},
      {"at": 4.0, "key": "Return", "down": true}, {"at": 4.0, "key": "Return", "down": false}])";
    auto img = shoot_game({"--build-index", "1"}, input, 4.5, "level1-play");
    if (skipped_) GTEST_SKIP() << "this build has no desktop front end";
    ASSERT_TRUE(img);
    EXPECT_GE(desktop_shot::distinct_colours(*img), 2000);
    auto beach = [](Px p) { return p.r > 150 && p.g > 120 && p.b > 60 && p.r > p.b + 50 && p.g > p.b + 30; };
    EXPECT_GT(count_pixels(*img, 0, 450, kWidth, kHeight, beach), kWidth * 270 / 2) << "sand underfoot";
    EXPECT_GT(count_pixels(*img, 300, 120, 900, 200, sky_blue), 600 * 80 * 8 / 10)
        << "the sky above the hills";
    EXPECT_GT(count_pixels(*img, 0, 220, kWidth, 400, grass_green), 30000) << "green hills";
    EXPECT_GT(count_pixels(*img, 0, 250, 400, 400, bark), 200) << "palm trunks on the left";
    auto sand_in_shade = [&](Px p) { return beach(p) && p.r < 190; };
    EXPECT_GT(count_pixels(*img, 0, 330, kWidth, kHeight, sand_in_shade), 3000) << "shadows on the sand";
}

// A campfire at dusk: a bright flame, its light on the ground, a hut and a crate round it, and the
// light wavering from one moment to the next.
TEST_F(IslandLook, ACampfireAtDuskLightsTheGroundAroundItAndFlickers) {
    LOOK_OR_SKIP(early, "campfire_dusk.json", 1.0, "fire-early");
    LOOK_OR_SKIP(later, "campfire_dusk.json", 1.5, "fire-later");
    auto flame = [](Px p) { return p.r > 230 && p.g > 140 && p.b < 160; };
    EXPECT_GT(count_pixels(*early, 500, 280, 660, 450, flame), 300) << "the flame";
    auto brightness = [](const Image& img, desktop_shot::Box b) {
        double sum = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) sum += desktop_shot::luminance(img.at(x, y));
        return sum / double((b.x1 - b.x0) * (b.y1 - b.y0));
    };
    const desktop_shot::Box near_fire{440, 440, 720, 470}, far_ground{440, 660, 720, 700};
    EXPECT_GT(brightness(*early, near_fire), 2.0 * brightness(*early, far_ground))
        << "the fire lights the ground";
    EXPECT_GT(std::abs(brightness(*early, near_fire) - brightness(*later, near_fire)), 1.0) << "and wavers";
}

}  // namespace
}  // namespace si
