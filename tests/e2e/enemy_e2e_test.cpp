// Enemies played headless through the real binary. A patrolling tribal enemy sees the player
// walk into its sight, shouts, chases and stabs him until he dies and the level fails; and a
// shark chases a swimming player, bites him while he stays, and resumes 3 s after he swims off.

#include <gtest/gtest.h>

#include "support/run_game.h"

namespace si {
namespace {

using nlohmann::json;

std::vector<json> play(const test::TempFolder& tmp, const std::string& scene, const std::string& input,
                       double seconds) {
    auto [r, trace] = test::play_headless(tmp, "input", {"--scene", test::assets_dir() + "/scenes/" + scene},
                                          std::to_string(seconds), input);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return trace;
}

TEST(EnemyLevel, ThePatrolSeesThePlayerShoutsChasesAndStabsHimToDeathAndTheLevelFails) {
    test::TempFolder tmp;
    // The player walks up from the beach into the patrol's path and stands there.
    auto trace = play(tmp, "enemy_patrol.json", R"([
      {"at": 0.2, "click": "Canvas/Level_Start/Btn_Start"},
      {"at": 0.5, "key": "W", "down": true},
      {"at": 2.25, "key": "W", "down": false}
    ])",
                      16);
    int i = test::find_from(trace, 0, "ai_state", {{"path", "Tribal"}, {"state", "Patrol"}});
    ASSERT_GE(i, 0);
    i = test::find_from(trace, i, "ai_state", {{"path", "Tribal"}, {"state", "Chase"}});
    ASSERT_GE(i, 0) << "the enemy saw him";
    const double seen = trace[i]["t"];
    int oye = test::find_from(trace, i, "anim", {{"path", "Tribal"}, {"parameter", "Oye"}, {"value", true}});
    ASSERT_GE(oye, 0);
    EXPECT_EQ(trace[oye]["t"].get<double>(), seen) << "the shout starts with the chase";
    int detected = test::find_from(trace, oye, "anim",
                                   {{"path", "Tribal"}, {"parameter", "PlayerDetected"}, {"value", 1.0}});
    ASSERT_GE(detected, 0);
    EXPECT_NEAR(trace[detected]["t"].get<double>() - seen, 1.0, 1.0 / 60 + 1e-6) << "one second of shouting";
    int attack = test::find_from(trace, detected, "anim",
                                 {{"path", "Tribal"}, {"parameter", "Attack"}, {"value", true}});
    ASSERT_GE(attack, 0);

    // One hit per strike of the knife, each taking 25 of his 100, then death and the fail panel.
    std::vector<json> hits;
    for (int k = attack; k < int(trace.size()); ++k)
        if (trace[k]["ev"] == "damage") hits.push_back(trace[k]);
    ASSERT_EQ(hits.size(), 4u);
    for (size_t k = 0; k < hits.size(); ++k) {
        EXPECT_EQ(hits[k]["path"], "Player");
        EXPECT_EQ(hits[k]["amount"], 25.0);
        EXPECT_EQ(hits[k]["health"], 75.0 - 25.0 * double(k));
        if (k) {
            EXPECT_NEAR(hits[k]["t"].get<double>() - hits[k - 1]["t"].get<double>(), 0.8, 0.1)
                << "a swing each";
        }
    }
    EXPECT_EQ(test::find_from(trace, 0, "damage", {}), test::find_from(trace, attack, "damage", {}))
        << "no hit before the attack";
    int cause = test::find_from(trace, attack, "text",
                                {{"path", "Canvas/Level_Fail/Cause"}, {"value", "You have been detected"}});
    ASSERT_GE(cause, 0);
    int panel = test::find_from(trace, cause, "active", {{"path", "Canvas/Level_Fail"}, {"value", true}});
    ASSERT_GE(panel, 0);
    EXPECT_NEAR(trace[panel]["t"].get<double>() - hits.back()["t"].get<double>(), 2.0, 0.05)
        << "the fade to black, then the panel";
    EXPECT_GE(test::find_from(trace, panel, "analytics", {{"param", "Failed"}}), 0);
    EXPECT_EQ(test::find_from(trace, 0, "active", {{"path", "Canvas/Level_Complete"}, {"value", true}}), -1);
}

TEST(SharkWater, TheSharkChasesTheSwimmerBitesEveryFiveSecondsAndResumesThreeSecondsAfterHeSwimsOff) {
    test::TempFolder tmp;
    // He floats where he starts; at 15 s he swims backwards, away from the shark, faster than it.
    auto trace = play(tmp, "shark_water.json", R"([
      {"at": 0.2, "click": "Canvas/Level_Start/Btn_Start"},
      {"at": 15.0, "key": "S", "down": true}
    ])",
                      21);
    EXPECT_GE(test::find_from(trace, 0, "log", {{"msg", "Player starts swimming"}}), 0);
    auto bites = test::events(trace, "damage", {{"path", "Player"}});
    ASSERT_EQ(bites.size(), 3u) << "at the shark's arrival, then every 5 s until he leaves";
    EXPECT_GT(bites[0]["t"].get<double>(), 1.0) << "the shark had to swim to him first";
    for (size_t k = 0; k < bites.size(); ++k) {
        EXPECT_EQ(bites[k]["amount"], 10.0);
        EXPECT_EQ(bites[k]["health"], 90.0 - 10.0 * double(k));
        if (k) {
            EXPECT_NEAR(bites[k]["t"].get<double>() - bites[k - 1]["t"].get<double>(), 5.0, 1.0 / 60 + 1e-6);
        }
    }
    auto pursuit = test::events(trace, "pursuit", {{"path", "Sharks/Shark"}});
    ASSERT_EQ(pursuit.size(), 2u);
    EXPECT_EQ(pursuit[0]["move"], false);
    EXPECT_EQ(pursuit[0]["t"], bites[0]["t"]) << "the first bite stops the pursuit";
    EXPECT_EQ(pursuit[1]["move"], true);
    // He is out of the bite zone within a few frames of swimming off; 3 s later the shark goes on.
    EXPECT_NEAR(pursuit[1]["t"].get<double>(), 15.0 + 3.0, 0.2);
}

}  // namespace
}  // namespace si
