// The lock-pick puzzle: the sweet spot and its bands, the two-finger touch scheme, breaking picks,
// the outcomes and the texts. A lock placed in the level with a short intro and a 1 s "Unlock".

#include "game/puzzles/lock_pick.h"

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/gui.h"
#include "game/puzzles/lh_container.h"
#include "game/puzzles/lh_inventory.h"
#include "puzzle_fixture.h"

namespace game::test {
namespace {

using si::TouchPhase;

// Builds the Door, the Lock and its Pick as JSON. lock_fields goes in right behind the last field
// of the CustomLHLock entry, so a non-empty value must start with a comma. A field repeated there
// wins over the one above, since the JSON parser keeps the last value of a duplicate key; that is
// how a test turns randomSweetspot on.
std::string lock_scene(const std::string& lock_fields = "") {
    return R"([
      {"name": "Door", "components": [{"type": "LHContainer",
         "activateFunctions": [{"Reciever": "Spy", "FunctionName": "Opened"}],
         "failFunctions": [{"reciever": "Spy", "functionName": "Alarm"}]}]},
      {"name": "Lock", "components": [
         {"type": "CustomLHLock", "lockpick": "Lock/Pick", "randomSweetspot": false, "lockParent": "Door",
          "activator": "Player", "breakSpeed": 100, "delayAfterBreak": 0.5, "soundFail": "tone:200hz:0.1s",
          "soundTurn": "tone:300hz:0.5s", "soundStuck": "tone:100hz:0.5s")" +
           lock_fields + R"(},
         {"type": "Animation", "clip": {"name": "Intro", "length": 0.1}, "clips": [{"name": "Unlock", "length": 1}]},
         {"type": "AudioSource", "play_on_awake": false, "loop": true}],
       "children": [{"name": "Pick", "components": [{"type": "PhysicsBody", "is_kinematic": true},
                                                    {"type": "BoxCollider"}]}]}
    ])";
}

const si::Vec2 kBottom{640, 100};  // the cylinder's half of the 1280 x 720 screen
const si::Vec2 kTop{640, 600};     // the pick's half

struct LockRun : PuzzleRun {
    explicit LockRun(const std::string& fields = "",
                     const std::string& inventory = R"([{"tool": "Bobbypin", "count": 3}])",
                     uint32_t seed = 1)
        : PuzzleRun(lock_scene(fields), inventory, seed) {
        // Ten frames at 60 a second take about 0.17 s, longer than the 0.1 s Intro clip.
        frames(10);  // the intro is over
    }
    // Looks the lock up afresh on each call and gives null once its object is gone, so a test that
    // expects it to survive must check before it dereferences.
    CustomLHLock* lock() {
        return find_or_null("Lock") ? find("Lock").get_component<CustomLHLock>() : nullptr;
    }
    si::SceneObject& pick() { return find("Lock/Pick"); }
    void set_angle(float degrees) { pick().transform().set_local_euler_angles({0, 0, degrees}); }
    si::AnimationState& unlock_clip() {
        return *find("Lock").get_component<si::Animation>()->state("Unlock");
    }
    // Sets the lock's own share and the clip's time together, because the share is read back from
    // the clip. The Unlock clip is 1 s long, so its time in seconds equals the share of the
    // travel.
    void set_share(float share) {
        lock()->unlockProgress = share;
        unlock_clip().set_time(share);
    }
    Inventory& picks() { return find("Player").get_component<LHInventory>()->inventory[0]; }
    LHContainer& door() { return get<LHContainer>("Door"); }
    MessageSpy& spy() { return get<MessageSpy>("Spy"); }
};

TEST(LockPick, TheWindowTurnsFullyTheBandsUpToAFallingShareAndEverythingElseSticks) {
    // Sweet spot 0, window +-20, bands 10 wide. A band allows 1 - (distance into it) / 10 of the travel.
    struct Case {
        const char* name;
        // Degrees, and a share from 0 to 1. At 25 the pick is 5 into the upper band, which allows
        // 1 - 5 / 10 = 0.5, so 0.3 turns and 0.7 sticks. At -27 it is 7 in and 0.3 is allowed, so
        // 0.2 still turns after the frame adds about 0.017.
        float angle, share;
        bool turns;
    } cases[] = {
        {"centre", 0, 0.9f, true},
        {"on hi", 20, 0.9f, true},
        {"on lo", -20, 0.9f, true},
        {"upper band under its share", 25, 0.3f, true},
        {"upper band over its share", 25, 0.7f, false},
        {"lower band under its share", -27, 0.2f, true},
        {"lower band over its share", -27, 0.4f, false},
        {"outer edge allows nothing", 30, 0.0f, false},
        {"beyond the band", -31, 0.0f, false},
        {"far off", 80, 0.0f, false},
    };
    // Each case gets its own level, because a stuck frame wears the pick and would spoil the full
    // health the next case expects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockRun r;
        ASSERT_EQ(r.lock()->lockState, 1);
        r.set_angle(c.angle);
        r.set_share(c.share);
        r.touch(TouchPhase::Began, kBottom);
        r.frames(1);
        // The clip's time has moved on by the frame's own step before the share is read.
        if (c.turns) {
            EXPECT_GT(r.lock()->unlockProgress, c.share);
            EXPECT_FLOAT_EQ(r.lock()->lockpickHealthCount, 100);
        } else {
            EXPECT_LT(r.lock()->lockpickHealthCount, 100);
        }
    }
}

TEST(LockPick, ThePointerSetsThePickAngleWithinThePickRange) {
    struct Case {
        // The centre of the 1280 wide screen is 0 and each half spans 90 degrees: 960 gives (960 -
        // 640) / 640 * 90 = 45. At the two edges the result stops at 89.9.
        float x, angle;
    } cases[] = {{640, 0}, {960, 45}, {320, -45}, {1280, 89.9f}, {0, -89.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        LockRun r;
        r.input().pointer_position({c.x, 500});
        r.frames(1);
        float z = r.pick().transform().local_euler_angles().z;
        // Euler angles can come back between 0 and 360, so a pick at -45 may read 315 and has to
        // be brought below zero before the comparison.
        if (z >= 180) z -= 360;
        EXPECT_NEAR(z, c.angle, 1e-3);
    }
}

TEST(LockPick, ACylinderFingerThatMovesDoesNothingThatFrameAndLettingGoRunsTheCylinderBack) {
    LockRun r;
    r.set_angle(0);
    r.touch(TouchPhase::Began, kBottom);
    r.frames(30);  // half the travel
    const float progress = r.lock()->unlockProgress;
    EXPECT_NEAR(progress, 0.5f, 0.02f);
    EXPECT_TRUE(r.get<si::AudioSource>("Lock").is_playing());

    r.touch(TouchPhase::Moved, kBottom + si::Vec2(5, 0));
    r.frames(1);
    EXPECT_FLOAT_EQ(r.lock()->unlockProgress, progress);  // neither turned nor fell back
    EXPECT_EQ(r.lock()->touchUnlockIndex, 0);

    r.touch(TouchPhase::Ended, kBottom);
    r.frames(1);
    EXPECT_EQ(r.lock()->touchUnlockIndex, -1);  // let go in this frame: it already runs back
    r.frames(6);
    // Seven frames have run since the finger lifted, the one with the Ended event and six more, so
    // about 0.117 of the travel is lost: roughly 0.5 goes down to 0.38.
    EXPECT_NEAR(r.lock()->unlockProgress, progress - 7.0f / 60, 1e-3);  // at unlockSpeed
    EXPECT_FALSE(r.get<si::AudioSource>("Lock").is_playing());
    // Sixty frames would take off a whole travel, more than is left, so the value has to stop at 0
    // rather than go negative.
    r.frames(60);
    EXPECT_FLOAT_EQ(r.lock()->unlockProgress, 0);  // held at closed
}

TEST(LockPick, TouchesAreSortedByHalfAndAThirdFingerStopsEverything) {
    LockRun r;
    r.set_angle(0);
    r.touch(TouchPhase::Began, kTop, 0);
    r.touch(TouchPhase::Began, kBottom, 1);
    r.frames(1);
    EXPECT_EQ(r.lock()->touchLockpickIndex, 0);
    EXPECT_EQ(r.lock()->touchUnlockIndex, 1);
    r.frames(5);
    const float progress = r.lock()->unlockProgress;
    EXPECT_GT(progress, 0);

    // A finger exactly on the middle line is not assigned; with three fingers nothing is
    // assigned and the registered cylinder finger does nothing.
    r.touch(TouchPhase::Began, {100, 360}, 2);
    r.frames(1);
    EXPECT_EQ(r.lock()->touchLockpickIndex, 0);
    EXPECT_EQ(r.lock()->touchUnlockIndex, 1);
    // Ten turning frames would add about 0.17, so an unchanged share shows that the held cylinder
    // finger is ignored while three fingers are down.
    r.frames(10);
    EXPECT_FLOAT_EQ(r.lock()->unlockProgress, progress);
}

// Going from 1 to 0 is what fails the lock: a count that starts at 0 or -1 stays as it is, and the
// pick comes back as if one were left.
TEST(LockPick, EachBreakUsesAPickAndTheLastOneFailsTheLock) {
    struct Case {
        const char* name;
        int count;
        bool fails;
        int left;
    } cases[] = {
        {"the last pick fails", 1, true, 0},
        {"three picks leave two", 3, false, 2},
        {"a count of 0 is never lowered", 0, false, 0},
        {"a negative count is never lowered", -1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockRun r("", R"([{"tool": "Bobbypin", "count": )" + std::to_string(c.count) + "}]");
        r.set_angle(60);  // sticks: 100 health at 100 a second
        r.touch(TouchPhase::Began, kBottom);
        // Sixty frames use up the 100 health on paper; one more gives room for rounding in the
        // float sum.
        r.frames(61);
        EXPECT_EQ(r.lock()->lockState, 2);
        EXPECT_FALSE(r.pick().active_self());
        EXPECT_EQ(r.puzzle_events("pick broken", "Lock"), 1);
        // The finger lifts before the new pick appears, because a cylinder still held could wear
        // it and the check for full health below would not hold.
        r.touch(TouchPhase::Ended, kBottom);
        r.seconds(0.6);  // delayAfterBreak
        EXPECT_EQ(r.picks().count, c.left);
        if (c.fails) {
            EXPECT_EQ(r.puzzle_events("failed", "Lock"), 1);
            r.seconds(1.1);
            EXPECT_EQ(r.find_or_null("Lock"), nullptr);
            EXPECT_EQ(r.spy().alarms, 1);
            EXPECT_EQ(r.spy().opened, 0);
            EXPECT_TRUE(r.door().locked);
            EXPECT_TRUE(r.door().enabled());
            EXPECT_TRUE(r.find("Player").active_self());
        } else {
            ASSERT_NE(r.lock(), nullptr);
            EXPECT_EQ(r.lock()->lockState, 1);
            EXPECT_TRUE(r.pick().active_self());
            EXPECT_FLOAT_EQ(r.lock()->lockpickHealthCount, 100);
            EXPECT_EQ(r.lock()->touchUnlockIndex, -1);
        }
    }
}

TEST(LockPick, TheLastPickFailsTheLevelAndOpeningCompletesIt) {
    {
        LockRun r("", R"([{"tool": "Bobbypin", "count": 1}])");
        r.set_angle(-70);
        r.touch(TouchPhase::Began, kBottom);
        // Time for the pick to break at 100 health a second, then for delayAfterBreak, then for
        // the failure to run out; the two 1.1 s parts carry the margin.
        r.seconds(1.1 + 0.5 + 1.1);
        EXPECT_TRUE(r.level().GameOver);  // GameManager took Level_Failed and started the failure
        EXPECT_EQ(r.count("log", {{"message", "Win"}}), 0);
    }
    {
        LockRun r;
        r.set_angle(10);
        r.touch(TouchPhase::Began, kBottom);
        r.seconds(1.1);  // a full turn of the 1 s clip
        EXPECT_EQ(r.lock()->lockState, 3);
        EXPECT_EQ(r.puzzle_events("opened", "Lock"), 1);
        EXPECT_TRUE(r.log->contains("Win"));
        r.seconds(1.1);
        EXPECT_EQ(r.find_or_null("Lock"), nullptr);
        EXPECT_FALSE(r.door().locked);
        EXPECT_EQ(r.spy().opened, 1);
        EXPECT_TRUE(r.level().GameOver);
        EXPECT_EQ(r.picks().count, 3);
    }
}

TEST(LockPick, AbortLeavesTheLockClosedTheLevelRunningAndUsedPicksUsed) {
    LockRun r;
    r.set_angle(60);
    r.touch(TouchPhase::Began, kBottom);
    r.frames(61);
    r.touch(TouchPhase::Ended, kBottom);
    r.seconds(0.6);
    ASSERT_EQ(r.picks().count, 2);
    // The Abort button at (0, 0, 100, 50) from the top left of the GUI.
    r.input().pointer_position({50, 720 - 25});
    // The pointer's y counts up and the GUI's down, so the button's centre, 25 below the top, is
    // at 695. The button goes down for one frame and is up in the next to make a click.
    r.input().pointer_button(0, true);
    r.frames(1);
    r.input().pointer_button(0, false);
    r.frames(2);
    EXPECT_EQ(r.find_or_null("Lock"), nullptr);
    EXPECT_EQ(r.puzzle_events("aborted", "Lock"), 1);
    EXPECT_TRUE(r.door().locked);
    EXPECT_TRUE(r.door().enabled());
    EXPECT_EQ(r.spy().opened + r.spy().alarms, 0);
    EXPECT_FALSE(r.level().GameOver);
    EXPECT_EQ(r.picks().count, 2);
}

TEST(LockPick, LabelsShowTheRoundedHealthAndThePicksLeft) {
    LockRun r;
    auto labels = [&] {
        std::vector<std::string> out;
        for (auto& c : si::Gui::current().draw_commands()) out.push_back(c.text);
        return out;
    };
    auto l = labels();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "Abort");
    EXPECT_EQ(l[1], "Bobbypin Health: \n100");
    EXPECT_EQ(l[2], "Bobbypins Left: 3");
    EXPECT_EQ(l[3], r.lock()->descriptionMobile);
    // Halves go to the even number.
    struct Case {
        float health;
        int shown;
    } cases[] = {{62.5f, 62}, {63.5f, 64}, {0.4f, 0}, {99.6f, 100}};
    for (const Case& c : cases) {
        // The field is set directly and no frame runs, so the rounding is tested alone. A health
        // of 0.4 shows as 0 although some is left.
        r.lock()->lockpickHealthCount = c.health;
        EXPECT_EQ(r.lock()->HealthPercent(), c.shown) << c.health;
    }
}

TEST(LockPick, TheSweetSpotComesFromTheSeedAndStaysWithinItsRoom) {
    auto spot = [](uint32_t seed) {
        LockRun r(R"(, "randomSweetspot": true)", R"([{"tool": "Bobbypin", "count": 3}])", seed);
        return r.lock()->sweetspot;
    };
    const float a = spot(11), b = spot(11), c = spot(12);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (float s : {a, c}) {
        // A limit of 60 leaves the window's 20 and the band's 10 before the pick's own limit near
        // 90.
        EXPECT_GE(s, -60);
        EXPECT_LE(s, 60);
    }
    // No room for the bands: a warning, and the sweet spot as set.
    LockRun narrow(R"(, "randomSweetspot": true, "rotateRange": 30, "sweetspot": 7)");
    // A range of 30 is used up by the window's 20 plus the band's 10, so nothing is left to draw
    // from and the set value 7 stays.
    EXPECT_TRUE(
        narrow.log->contains("Rotate range must not be larger than Sweet Spot Range + Sweet Spot Falloff"));
    EXPECT_FLOAT_EQ(narrow.lock()->sweetspot, 7);
    EXPECT_TRUE(narrow.log->contains("android"));
}

}  // namespace
}  // namespace game::test
