// The lock puzzles drawn for real under Xvfb, each in its demo scene: the door's caption when the
// player stands at it, the lock pick's close-up with its labels, the bomb with its countdown and
// coloured wires, and the plug panel with its wires drawn as lines.

#include "desktop_shot.h"

namespace si::desktop_shot {
namespace {

class PuzzleShot : public Shot {
protected:
    std::optional<Image> puzzle(const std::string& scene, const std::string& input, double at,
                                const std::string& name) {
        const fs::path in = tmp_.write(name + ".json", input);
        return shoot_with(
            {"--assets", test::assets_dir(), "--scene", test::assets_dir() + "/scenes/" + scene + ".json",
             "--input", in.string(), "--seed", "3"},
            at, name);
    }
};

#define PUZZLE_SHOT_OR_SKIP(var, ...)                                    \
    auto var = puzzle(__VA_ARGS__);                                      \
    if (skipped_) GTEST_SKIP() << "this build has no desktop front end"; \
    ASSERT_TRUE(var)

const char* kStart = R"({"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"})";
bool light_text(Image::Px p) {
    return p.r > 200 && p.g > 190 && p.b > 150;
}

TEST_F(PuzzleShot, TheDoorShowsItsCaptionWhileThePlayerStandsAtIt) {
    // After the start button's dark backdrop has gone (1 s).
    PUZZLE_SHOT_OR_SKIP(img, "puzzle_panel", std::string("[") + kStart + "]", 2.0, "door");
    EXPECT_GE(distinct_colours(*img), 16) << "a blank or flat picture";
    // "Locked Door" in the caption box in the middle of the screen (300 x 100, text at its top left).
    EXPECT_GT(count_in(*img, {490, 310, 790, 345}, light_text), 150);
    EXPECT_EQ(count_in(*img, {490, 410, 790, 510}, light_text), 0) << "the panel needs no tool: no hint line";
}

TEST_F(PuzzleShot, TheLockPickShowsTheLockThePickAndItsLabels) {
    PUZZLE_SHOT_OR_SKIP(img, "puzzle_lockpick",
                        std::string("[") + kStart + R"(, {"at": 3.5, "pointer": [900, 500]}])", 4.2,
                        "lock_pick");  // the lock trigger's fade is over
    EXPECT_GE(distinct_colours(*img), 40) << "a blank or flat picture";
    // The brass housing around the middle, and the steel pick over it.
    auto brass = [](Image::Px p) { return p.r > 180 && p.g > 130 && p.g < 200 && p.b < 90; };
    EXPECT_GT(count_in(*img, {440, 200, 840, 600}, brass), 40000);
    auto steel = [](Image::Px p) { return std::abs(p.r - p.b) < 40 && p.b > 90 && p.b < 200 && p.g > 80; };
    EXPECT_GT(count_in(*img, {560, 80, 880, 640}, steel), 1500);
    // The labels at the top right and the instruction strip at the bottom.
    EXPECT_GT(count_in(*img, {1000, 25, 1270, 100}, light_text), 400);
    EXPECT_GT(count_in(*img, {240, 630, 1040, 685}, light_text), 1500);
}

TEST_F(PuzzleShot, TheBombShowsItsCountdownColouredWiresAndTheCutter) {
    PUZZLE_SHOT_OR_SKIP(img, "puzzle_bomb",
                        std::string("[") + kStart + R"(, {"at": 1.6, "pointer": [640, 400]}])", 2, "bomb");
    EXPECT_GE(distinct_colours(*img), 40) << "a blank or flat picture";
    auto display_red = [](Image::Px p) { return p.r > 180 && p.g < 80 && p.b < 80; };
    EXPECT_GT(count_in(*img, {530, 185, 750, 245}, display_red), 800) << "the countdown digits";
    // Six wires in three colours over the casing.
    auto red = [](Image::Px p) { return p.r > 200 && p.g < 140 && p.b < 140; };
    auto yellow = [](Image::Px p) { return p.r > 200 && p.g > 200 && p.b < 120; };
    auto green = [](Image::Px p) { return p.g > 170 && p.r < 160 && p.b < 160; };
    const Box wires{430, 255, 850, 560};
    EXPECT_GT(count_in(*img, wires, red), 1500);
    EXPECT_GT(count_in(*img, wires, yellow), 1500);
    EXPECT_GT(count_in(*img, wires, green), 1500);
    auto orange = [](Image::Px p) { return p.r > 180 && p.g > 60 && p.g < 150 && p.b < 60; };
    EXPECT_GT(count_in(*img, {0, 0, 1280, 720}, orange), 300) << "the cutter's handles";
    EXPECT_GT(count_in(*img, {0, 660, 760, 700}, light_text), 1500) << "the instruction strip";
}

TEST_F(PuzzleShot, ThePlugPanelShowsItsSlotsPlugsAndCrossedWires) {
    const std::string input = std::string("[") + kStart +
                              R"(, {"at": 1.3, "touch": {"index": 0, "phase": "began", "x": 640, "y": 360}},
        {"at": 1.35, "touch": {"index": 0, "phase": "ended", "x": 640, "y": 360}}])";
    PUZZLE_SHOT_OR_SKIP(img, "puzzle_panel", input, 1.8, "plug_panel");
    EXPECT_GE(distinct_colours(*img), 30) << "a blank or flat picture";
    // The board fills the middle; three plugs sit in the top row and their wires run down to the
    // terminals, glowing red where they cross.
    auto board = [](Image::Px p) { return p.b > p.r + 15 && p.b > 60 && p.b < 110; };
    EXPECT_GT(count_in(*img, {240, 110, 1040, 610}, board), 150000);
    auto plug_yellow = [](Image::Px p) { return p.r > 200 && p.g > 170 && p.b < 100; };
    auto plug_blue = [](Image::Px p) { return p.b > 200 && p.r < 120 && p.g > 90 && p.g < 190; };
    EXPECT_GT(count_in(*img, {280, 160, 380, 250}, plug_yellow), 500);
    EXPECT_GT(count_in(*img, {590, 160, 690, 250}, plug_blue), 500);
    auto glowing = [](Image::Px p) { return p.r > 200 && p.b < 120; };
    EXPECT_GT(count_in(*img, {300, 260, 980, 520}, glowing), 1500) << "the crossing wires";
}

}  // namespace
}  // namespace si::desktop_shot
