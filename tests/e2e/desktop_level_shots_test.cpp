// The story levels under Xvfb: each one's start panel, and two moments of play along its winning
// walkthrough (tests/walkthroughs/levelN_win.json), each a real picture: the HUD's task and the
// on-screen controls drawn over the island, or a lock puzzle's close-up with its instructions.

#include "desktop_shot.h"

namespace si::desktop_shot {
namespace {

struct Moment {
    double at;    // seconds into the walkthrough, stepped at 5 frames a second to stay cheap
    bool puzzle;  // a lock puzzle fills the screen instead of the HUD
};

struct Level {
    int level;
    const char* chapter;
    Moment moments[2];
};

// Level 1: at the driftwood with its caption and the Hide button; beside the lookout's tower,
// the palm grove ahead. Level 2: behind the west warrior's back, the chief's hut and its door
// ahead; the lock pick at the hut's door, the door's caption typed over it.
const Level kLevels[] = {
    {1, "Chapter 1: The Shore", {{19.5, false}, {56, false}}},
    {2, "Chapter 2: The Village", {{24, false}, {37, true}}},
    // Level 3: the first supply crate taking its first stone; at the old tree on the gorge's edge.
    {3, "Chapter 3: The Supply Camp", {{26.6, false}, {61, false}}},
    // Level 4: the hut ahead, the guard behind it outlined through its walls; inside at the radio
    // cabinet once the fade inside has cleared, the guard on his round seen through the north wall.
    {4, "Chapter 4: The Radio Hut", {{17.4, false}, {42.4, false}}},
};

using test::whitish;

void PrintTo(const Level& l, std::ostream* os) {
    *os << l.chapter;
}

// A case a level, each added by its row in the table above: the pictures of one level take a
// minute or more on the software renderer, and the cases run side by side.
class StoryLevelShots : public Shot, public testing::WithParamInterface<Level> {};

TEST_P(StoryLevelShots, TheStartPanelAndTwoMomentsOfTheWinningWalkthroughAreRealPictures) {
    const Level& l = GetParam();
    const std::string index = std::to_string(l.level);
    SHOT_WITH_OR_SKIP(start, {"--build-index", index}, 1.0, "level" + index + "_start");
    EXPECT_GE(distinct_colours(*start), 100) << "a blank or flat picture";
    // The chapter title, large and white, in the panel's upper middle.
    EXPECT_GT(count_in(*start, {340, 110, 940, 200}, whitish), 800) << "the chapter title";

    const std::string walkthrough =
        (fs::path(SI_TESTS_DIR) / "walkthroughs" / ("level" + index + "_win.json")).string();
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        SHOT_WITH_OR_SKIP(play, {"--build-index", index, "--input", walkthrough, "--dt", "0.2"},
                          l.moments[m].at, "level" + index + "_play" + std::to_string(m));
        EXPECT_GE(distinct_colours(*play), 100) << "a blank or flat picture";
        if (l.moments[m].puzzle) {
            // The puzzle's two lines of instructions along the bottom of the screen.
            EXPECT_GT(count_in(*play, {200, 630, 1080, 690}, whitish), 1500) << "the puzzle's instructions";
            continue;
        }
        // The task at the HUD's top left, and the crouch button's label at the bottom right.
        EXPECT_GT(count_in(*play, {20, 20, 420, 60}, whitish), 150) << "the task on the HUD";
        EXPECT_GT(count_in(*play, {1134, 575, 1239, 680}, whitish), 60) << "the crouch button";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, StoryLevelShots, testing::ValuesIn(kLevels),
                         [](const testing::TestParamInfo<Level>& i) {
                             return "level" + std::to_string(i.param.level);
                         });

// Moments of one level, beyond the table's.
class LevelShots : public Shot {};

// Level 2 along its losing walkthrough: the west warrior has seen the player, and the story's
// caption stands typed out above the controls while he runs at him.
TEST_F(LevelShots, TheVillageTypesItsCaptionWhenAWarriorSeesThePlayer) {
    const std::string walkthrough = (fs::path(SI_TESTS_DIR) / "walkthroughs" / "level2_lose.json").string();
    SHOT_WITH_OR_SKIP(seen, {"--build-index", "2", "--input", walkthrough, "--dt", "0.2"}, 40.0,
                      "level2_seen");
    EXPECT_GE(distinct_colours(*seen), 100) << "a blank or flat picture";
    // "He has seen you. Run, or hide.", white, across the lower middle.
    EXPECT_GT(count_in(*seen, {480, 522, 800, 560}, whitish), 400) << "the caption";
}

}  // namespace
}  // namespace si::desktop_shot
