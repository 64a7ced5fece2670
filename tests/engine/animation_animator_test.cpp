// The animator: parameters by name, transitions on conditions and exit times, speed and the
// enabled flag, events of the states' clips, and graphs read from data.

#include <gtest/gtest.h>

#include "engine/animation/animation_types.h"
#include "engine/animation/animator.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/scene_manager.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace si {
namespace {

using test::run_frames;

// The knife of an enemy: its attack clip's events switch the blade on and off.
class Knife : public Component {
public:
    static constexpr const char* kTypeName = "TestAnimKnife";
    bool sharp = false;
    std::vector<std::pair<std::string, int64_t>> calls;
    static void describe(TypeBuilder<Knife>& t) {
        // The strings here are what a clip event's "operation" names, so they must match the
        // events of the "attack" clip in kEnemy and of clips/swing.json in the last test. The C++
        // method names play no part in that match.
        t.operation("Knife_Anim_Start", &Knife::Start);
        t.operation("Knife_Anim_End", &Knife::End);
    }
    void Start() {
        sharp = true;
        // The frame number is stored with the call so that a test can check which frame fired the
        // event as well as the order. An event fired twice in one pass would show up as an extra
        // entry.
        calls.emplace_back("start", world().time().frame());
    }
    void End() {
        sharp = false;
        calls.emplace_back("end", world().time().frame());
    }
};

// Held as the first local or member of a test, so that the animation types and Knife are
// registered before a component is created or a scene file names one by its type string.
struct Registered {
    Registered() {
        register_animation_types();
        TypeRegistry::global().add<Knife>();
    }
};

// Turns graph text into a controller in two stages, JSON first and then the graph itself. The
// world's assets are passed along because a state's clip may be a file name that has to be read.
AnimatorControllerRef graph_from(std::string_view json, World& w, std::string* error = nullptr) {
    std::string err;
    auto v = parse_json(json, "graph", &err);
    EXPECT_TRUE(v) << err;
    // A JSON syntax error fails the test even when the caller asked for the error, and returns
    // before *error is written. Callers that expect a fault therefore have to pass well-formed
    // JSON whose content is wrong.
    if (!v) return nullptr;
    auto g = AnimatorController::from_value(*v, w.assets(), &err);
    // Passing `error` means the caller wants to judge the outcome, so a refused graph is handed
    // back as null with its message. Without it, a refused graph is a test failure here.
    if (error)
        *error = err;
    else
        EXPECT_TRUE(g) << err;
    return g;
}

// Patrol loops; "Oye" (a trigger) shouts from any state; "Attack" (a bool) swings the knife, and
// the swing goes back to patrol when its clip has played once.
const char* kEnemy = R"({
  "parameters": [{"name": "Oye", "type": "Trigger"}, {"name": "Attack", "type": "Bool"},
                 {"name": "PlayerDetected", "type": "Float"}, {"name": "Hits", "type": "Int", "default": 2}],
  "default_state": "Patrol",
  "states": [
    {"name": "Shout", "clip": {"name": "shout", "length": 0.5}},
    {"name": "Patrol", "clip": {"name": "walk", "length": 1, "wrap": "Loop"}},
    {"name": "Chase", "clip": {"name": "run", "length": 1, "wrap": "Loop"}, "speed": 2},
    {"name": "Swing", "clip": {"name": "attack", "length": 1, "events": [
        {"time": 0.25, "operation": "Knife_Anim_Start"}, {"time": 0.75, "operation": "Knife_Anim_End"}]}}
  ],
  "transitions": [
    {"from": "Any", "to": "Shout", "conditions": [{"parameter": "Oye"}]},
    {"from": "Shout", "to": "Patrol", "exit_time": 1},
    {"from": "Patrol", "to": "Chase", "conditions": [{"parameter": "PlayerDetected", "greater": 0.5}]},
    {"from": "Chase", "to": "Patrol", "conditions": [{"parameter": "PlayerDetected", "less": 0.5}]},
    {"from": "Chase", "to": "Swing", "conditions": [{"parameter": "Attack"}]},
    {"from": "Swing", "to": "Chase", "has_exit_time": true, "exit_time": 1,
     "conditions": [{"parameter": "Attack", "equals": false}]},
    {"from": "Swing", "to": "Swing", "exit_time": 1, "conditions": [{"parameter": "Attack", "equals": true}]}
  ]})";

// Members are built in the order they are declared, and that order matters: registration, then the
// world, then the object, then its components, each needing the one before. The graph is assigned
// in the constructor body, once all of them exist. kEnemy lists Shout first but names Patrol as
// its default state, so every test of this fixture starts in Patrol.
struct AnimatorTest : ::testing::Test {
    Registered reg;
    World w;
    SceneObject& enemy = w.create_object("Enemy");
    Animator& animator = enemy.add_component<Animator>();
    Knife& knife = enemy.add_component<Knife>();
    AnimatorTest() { animator.controller = graph_from(kEnemy, w); }
};

TEST_F(AnimatorTest, ParametersAreSetAndReadByNameAndFaultsAreWarnedOnce) {
    EXPECT_EQ(animator.get_integer("Hits"), 2);  // the graph's default
    EXPECT_FALSE(animator.get_bool("Attack"));
    animator.set_bool("Attack", true);
    animator.set_float("PlayerDetected", 0.25f);
    animator.set_integer("Hits", 5);
    animator.set_trigger("Oye");
    EXPECT_TRUE(animator.get_bool("Attack"));
    EXPECT_FLOAT_EQ(animator.get_float("PlayerDetected"), 0.25f);
    EXPECT_EQ(animator.get_integer("Hits"), 5);
    EXPECT_TRUE(animator.get_trigger("Oye"));
    animator.reset_trigger("Oye");
    EXPECT_FALSE(animator.get_trigger("Oye"));
    EXPECT_TRUE(animator.has_parameter("Oye"));
    EXPECT_FALSE(animator.has_parameter("oye"));

    // The capture starts after the valid calls above, so the counts below cover just the faulty
    // names and types. Attack is still true at this point, which lets the later check show that
    // the Float write left it alone.
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        animator.set_bool("Atack", true);
        animator.set_float("Attack", 1);  // a Bool, not a Float
    }
    EXPECT_FALSE(animator.get_bool("Atack"));
    EXPECT_TRUE(animator.get_bool("Attack"));
    // Counts warnings containing the text. The loop makes each mistake three times and
    // get_bool("Atack") looks the missing name up once more, yet each message must be logged
    // exactly once.
    auto count = [&](const char* text) {
        int n = 0;
        for (auto& l : log.lines())
            n += l.level == LogLevel::Warning && l.message.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("Animator on \"Enemy\": no parameter \"Atack\""), 1);
    EXPECT_EQ(count("parameter \"Attack\" is a Bool; setting it as a Float changes nothing"), 1);
}

// The trace shows what a black-box run needs to follow a chase: every trigger pulled and every
// change of a value, but not a value set again to what it is, nor a float's last-bit wobble.
TEST(AnimatorTrace, ChangesAndTriggersAreWrittenRepeatsAndFloatNoiseAreNot) {
    Registered reg;
    Trace trace;
    // The trace is handed over when the world is built and declared before it, so it outlives the
    // world that writes to it.
    World w{WorldOptions{.trace = &trace}};
    SceneObject& enemy = w.create_object("Enemy");
    Animator& a = enemy.add_component<Animator>();
    a.controller = graph_from(kEnemy, w);
    a.set_trigger("Oye");
    a.set_trigger("Oye");  // pulled again: written again
    a.set_bool("Attack", true);
    a.set_bool("Attack", true);  // no change
    a.set_bool("Attack", false);
    a.set_integer("Hits", 2);  // its default: no change
    a.set_integer("Hits", 3);
    a.set_float("PlayerDetected", 1.0f);
    a.set_float("PlayerDetected", 0.99999994f);  // float noise
    a.set_float("PlayerDetected", 1.0f);
    // The four values are about 0.99996, 0.99992, 0.99988 and 0.99984. Each is only 0.00004 from
    // the one before, so a comparison with the previous set would never report the drift.
    // Comparing with the last value written does: the first two are too close to 1.0, and a single
    // event beginning 0.9998 follows.
    for (int i = 1; i <= 4; ++i)
        a.set_float("PlayerDetected", 1.0f - 0.00004f * float(i));  // a slow drift adds up
    a.set_float("Nope", 1.0f);                                      // no such parameter: a warning, no event
    std::vector<std::string> seen;
    for (const std::string& l : trace.lines()) {
        auto j = nlohmann::json::parse(l);
        // The trace may hold other kinds of event, so only the animator's own are kept, as
        // "parameter=value" with the value in its JSON form.
        if (j["ev"] != "anim") continue;
        EXPECT_EQ(j["path"], "Enemy");
        seen.push_back(j["parameter"].get<std::string>() + "=" + j["value"].dump());
    }
    // Seven is two pulls of Oye, two changes of Attack, one of Hits, the rise of PlayerDetected
    // from 0 to 1, and one event for the whole drift. Checking the size first also keeps the
    // indexing below in range.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0], "Oye=true");
    EXPECT_EQ(seen[1], "Oye=true");
    EXPECT_EQ(seen[2], "Attack=true");
    EXPECT_EQ(seen[3], "Attack=false");
    EXPECT_EQ(seen[4], "Hits=3");
    EXPECT_EQ(seen[5], "PlayerDetected=1.0");
    EXPECT_EQ(seen[6].rfind("PlayerDetected=0.9998", 0), 0u) << seen[6];
}

// The steps are 0.25 s because that is exact in binary, so state times can be compared as exact
// doubles. Each call runs a single step, since a switch shows up one step at a time.
TEST_F(AnimatorTest, TransitionsFollowConditionsAndExitTimesAndTriggersAreUsedUp) {
    run_frames(w, 1, 0.25);
    EXPECT_TRUE(animator.is_in_state("Patrol"));
    animator.set_float("PlayerDetected", 0.5f);  // not greater than 0.5
    run_frames(w, 1, 0.25);
    EXPECT_TRUE(animator.is_in_state("Patrol"));
    animator.set_float("PlayerDetected", 1);
    run_frames(w, 1, 0.25);  // switched at the end of this step
    EXPECT_EQ(animator.current_state(), "Chase");
    // The step that switches spends its time on the state being left. Chase therefore starts at 0
    // and only gains time from the next step on.
    EXPECT_DOUBLE_EQ(animator.state_time(), 0.0);
    run_frames(w, 1, 0.25);
    EXPECT_DOUBLE_EQ(animator.state_time(), 0.5);  // the state's speed is 2

    // A trigger switches from any state and is used up; the shout plays once, then patrols.
    animator.set_trigger("Oye");
    run_frames(w, 1, 0.25);
    EXPECT_TRUE(animator.is_in_state("Shout"));
    EXPECT_FALSE(animator.get_trigger("Oye"));
    run_frames(w, 1, 0.25);
    EXPECT_TRUE(animator.is_in_state("Shout"));
    // The shout is 0.5 s long and entered at 0, so one step of 0.25 s puts it at 0.25 / 0.5 = 0.5
    // of its length, short of the exit time of 1.
    EXPECT_NEAR(animator.state_normalized_time(), 0.5, 1e-9);
    run_frames(w, 1, 0.25);  // the exit time is reached
    EXPECT_TRUE(animator.is_in_state("Patrol"));
    // Patrol's own condition is tested a step after Patrol is entered, not in the step that
    // entered it. The way from Shout back to Chase therefore takes two steps although
    // PlayerDetected was above 0.5 all along.
    run_frames(w, 1, 0.25);
    EXPECT_TRUE(animator.is_in_state("Chase"));  // PlayerDetected is still 1

    animator.set_float("PlayerDetected", 0);
    run_frames(w, 1, 0.25);
    EXPECT_TRUE(animator.is_in_state("Patrol"));
}

// Follows one chain from a parameter to a component: Attack moves Chase to Swing, the swing's clip
// passes its event times, and the events call the Knife on the same object. PlayerDetected must be
// 1 first, because Swing can only be reached from Chase.
TEST_F(AnimatorTest, SettingAttackPlaysTheSwingWhoseEventsCallTheKnife) {
    animator.set_float("PlayerDetected", 1);
    run_frames(w, 1, 0.25);
    ASSERT_TRUE(animator.is_in_state("Chase"));
    animator.set_bool("Attack", true);
    run_frames(w, 1, 0.25);
    ASSERT_TRUE(animator.is_in_state("Swing"));
    // Swing is at time 0 on this frame, so with steps of 0.25 s the frame entered + n stands at n
    // * 0.25 s of the clip. The event at 0.25 s falls on entered + 1 and the one at 0.75 s on
    // entered + 3.
    const int64_t entered = w.time().frame();
    run_frames(w, 1, 0.25);
    EXPECT_TRUE(knife.sharp);
    run_frames(w, 2, 0.25);
    EXPECT_FALSE(knife.sharp);
    // The swing repeats while Attack holds; each pass fires each event once.
    run_frames(w, 4, 0.25);
    EXPECT_TRUE(animator.is_in_state("Swing"));
    // This is frame entered + 7, at 0.75 s of the second pass. The way out to Chase needs both
    // Attack false and the exit time, so the swing still runs to its end on entered + 8. The
    // remaining three steps show that Chase then holds and no further swing begins.
    animator.set_bool("Attack", false);
    run_frames(w, 4, 0.25);
    EXPECT_TRUE(animator.is_in_state("Chase"));
    // Each swing starts over at the end of the last one (entered + 4) and leaves at the end of
    // the one during which Attack went false (entered + 8).
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {"start", entered + 1}, {"end", entered + 3}, {"start", entered + 5}, {"end", entered + 7}};
    EXPECT_EQ(knife.calls, expected);
}

// Without this rule a trigger pulled during the shout would restart it at 0. The normalized time
// of 0.5 shows that it played on, and the trigger still being set shows that a transition not
// taken does not use it up.
TEST_F(AnimatorTest, AnAnyStateTransitionNeverReentersItsOwnTargetAndItsTriggerWaits) {
    animator.set_trigger("Oye");
    run_frames(w, 1, 0.25);
    ASSERT_TRUE(animator.is_in_state("Shout"));
    animator.set_trigger("Oye");  // already shouting: the trigger stays set
    run_frames(w, 1, 0.25);
    EXPECT_TRUE(animator.is_in_state("Shout"));
    EXPECT_NEAR(animator.state_normalized_time(), 0.5, 1e-9);
    EXPECT_TRUE(animator.get_trigger("Oye"));
    // The waiting trigger already satisfies the transition from any state here, yet the step ends
    // in Patrol: one switch is made, and the shout has to wait for the next step.
    run_frames(w, 1, 0.25);  // to Patrol by exit time ...
    EXPECT_TRUE(animator.is_in_state("Patrol"));
    run_frames(w, 1, 0.25);  // ... and the waiting trigger shouts again
    EXPECT_TRUE(animator.is_in_state("Shout"));
    EXPECT_FALSE(animator.get_trigger("Oye"));
}

// Covers the animator's own speed, which scales time in whatever state is current, then what
// switching the component off and on does to the state, and last a direct jump with play().
TEST_F(AnimatorTest, SpeedScalesTimeAndDisablingStopsTheGraphUntilItStartsAgain) {
    animator.speed = 0.5f;
    run_frames(w, 2, 0.25);
    // Two steps of 0.25 s at speed 0.5 give 2 * 0.25 * 0.5 = 0.25 s.
    EXPECT_DOUBLE_EQ(animator.state_time(), 0.25);
    animator.speed = 0;  // the clip holds; parameters still switch states
    run_frames(w, 2, 0.25);
    EXPECT_DOUBLE_EQ(animator.state_time(), 0.25);
    animator.set_float("PlayerDetected", 1);
    run_frames(w, 1, 0.25);
    EXPECT_TRUE(animator.is_in_state("Chase"));

    animator.speed = 1;
    animator.set_enabled(false);
    animator.set_float("PlayerDetected", 0);
    // PlayerDetected is 0, which would take a running graph from Chase to Patrol in the first of
    // these steps. Staying in Chase at time 0 shows that neither transitions nor clip time
    // advance.
    run_frames(w, 3, 0.25);
    EXPECT_TRUE(animator.is_in_state("Chase"));  // nothing runs while disabled
    EXPECT_DOUBLE_EQ(animator.state_time(), 0.0);
    animator.set_enabled(true);  // back at the default state; parameters kept
    // No frame has run since enabling, so the return to Patrol happens in set_enabled itself and
    // not in the next step.
    EXPECT_TRUE(animator.is_in_state("Patrol"));
    EXPECT_FLOAT_EQ(animator.get_float("PlayerDetected"), 0.0f);
    EXPECT_EQ(animator.get_integer("Hits"), 2);

    // play() goes straight to the named state, needing neither a transition nor a frame. An
    // unknown name returns false and logs a warning.
    EXPECT_TRUE(animator.play("Swing"));
    EXPECT_TRUE(animator.is_in_state("Swing"));
    LogCapture log;
    EXPECT_FALSE(animator.play("Dance"));
    EXPECT_TRUE(log.contains("no state \"Dance\""));
}

// One row of the table: a graph with a single parameter P and a single condition from A to B, a
// function that sets P, and whether the graph should then have moved to B.
struct ConditionCase {
    const char* param;      // declaration
    const char* condition;  // on the transition
    std::function<void(Animator&)> set;
    bool moves;
};

// The rows pair tests that pass with tests that must not. They also pin the edges: "less" is
// strict, so -1 is not less than -1, and an Int without a default starts at 0, so "not_equals" 0
// does not hold untouched.
TEST(AnimatorConditions, EachTestComparesItsParameter) {
    Registered reg;
    const ConditionCase cases[] = {
        {R"({"name": "P", "type": "Bool"})", R"({"parameter": "P"})",
         [](Animator& a) { a.set_bool("P", true); }, true},
        {R"({"name": "P", "type": "Bool"})", R"({"parameter": "P"})", [](Animator&) {}, false},
        {R"({"name": "P", "type": "Bool", "default": true})", R"({"parameter": "P", "equals": false})",
         [](Animator& a) { a.set_bool("P", false); }, true},
        {R"({"name": "P", "type": "Bool", "default": true})", R"({"parameter": "P", "equals": false})",
         [](Animator&) {}, false},
        {R"({"name": "P", "type": "Float"})", R"({"parameter": "P", "greater": 0.5})",
         [](Animator& a) { a.set_float("P", 0.51f); }, true},
        {R"({"name": "P", "type": "Float"})", R"({"parameter": "P", "less": -1})",
         [](Animator& a) { a.set_float("P", -1); }, false},
        {R"({"name": "P", "type": "Int"})", R"({"parameter": "P", "equals": 3})",
         [](Animator& a) { a.set_integer("P", 3); }, true},
        {R"({"name": "P", "type": "Int"})", R"({"parameter": "P", "not_equals": 0})", [](Animator&) {},
         false},
        {R"({"name": "P", "type": "Trigger"})", R"({"parameter": "P"})",
         [](Animator& a) { a.set_trigger("P"); }, true},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.condition);
        // A new world for each row, so no parameter or state carries over from the row before.
        World w;
        auto& a = w.create_object("A").add_component<Animator>();
        // The doubled braces are fmt's way of writing a literal brace; the two single pairs take
        // the parameter and the condition. No default state is named, so the graph starts in A,
        // the first one listed.
        a.controller =
            graph_from(fmt::format(R"({{"parameters": [{}], "states": [{{"name": "A"}}, {{"name": "B"}}],
            "transitions": [{{"from": "A", "to": "B", "conditions": [{}]}}]}})",
                                   c.param, c.condition),
                       w);
        ASSERT_TRUE(a.controller);
        c.set(a);
        // One step is enough: the transition has no exit time, so it depends on the condition
        // alone.
        run_frames(w, 1);
        EXPECT_EQ(a.is_in_state("B"), c.moves);
    }
}

// `says` is only a part of the expected message, so a row can pin the place and the reason without
// fixing the full wording.
struct BadGraph {
    const char* json;
    const char* says;
};

// Each graph is well-formed JSON with one thing wrong. The places are counted from 0, so the
// second state is states[1], and a fault in a transition also names its two ends.
TEST(AnimatorGraphs, FaultsSayWhatIsWrongAndWhere) {
    Registered reg;
    World w;
    const BadGraph cases[] = {
        {R"({"states": []})", "\"states\": expected a non-empty array of states"},
        {R"({"states": [{"name": "A"}], "default_state": "B"})", "\"default_state\": no state \"B\""},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1]: a second state named \"A\""},
        {R"({"states": [{"name": "Any"}]})", "states[0]: \"Any\" is the name transitions use for any state"},
        {R"({"states": [{"name": "A", "clip": {"length": 1}}]})",
         "states[0]: state \"A\": \"clip\": an inline clip needs a \"name\""},
        {R"({"states": [{"name": "A", "clip": "clips/none.json"}]})",
         "clips/none.json: cannot read the file"},
        {R"({"parameters": [{"name": "P", "type": "Number"}], "states": [{"name": "A"}]})",
         "parameters[0]: \"type\": expected \"Float\", \"Int\", \"Bool\" or \"Trigger\""},
        {R"({"parameters": [{"name": "P", "type": "Trigger", "default": true}], "states": [{"name": "A"}]})",
         "parameters[0]: \"default\": a trigger starts unset"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exit_time": 1}]})",
         "transitions[0]: \"to\": no state \"B\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "transitions[0]: (\"A\" -> \"A\"): a transition needs conditions, an exit time, or both"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "Any", "to": "A", "conditions": [{"parameter": "Go"}]}]})",
         "transitions[0]: (\"Any\" -> \"A\"): conditions[0]: no parameter \"Go\""},
        {R"({"parameters": [{"name": "F", "type": "Float"}], "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "F", "equals": 1}]}]})",
         "parameter \"F\" is a Float: test it with \"greater\" or \"less\" and a number"},
        {R"({"parameters": [{"name": "T", "type": "Trigger"}], "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "T", "equals": true}]}]})",
         "parameter \"T\" is a Trigger: its condition is only that it is set"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exit_time": 1, "blend": 0.2}]})",
         "transitions[0]: unknown key \"blend\""},
    };
    for (const BadGraph& c : cases) {
        std::string err;
        EXPECT_FALSE(graph_from(c.json, w, &err)) << c.json;
        EXPECT_NE(err.find(c.says), std::string::npos) << "got: " << err << "\nwanted: " << c.says;
    }
}

// The whole path from files: the scene names a graph file, the graph names a clip file, and both
// names are resolved against the assets folder. The clip file carries no "name", which only an
// inline clip must have.
TEST(AnimatorGraphs, AGraphFileWithClipFilesLoadsFromSceneData) {
    Registered reg;
    test::TempFolder dir;
    dir.write("clips/swing.json",
              R"({"length": 0.5, "events": [{"time": 0.25, "operation": "Knife_Anim_Start"}]})");
    dir.write("clips/enemy.json", R"({"parameters": [{"name": "Attack", "type": "Trigger"}],
        "states": [{"name": "Idle"}, {"name": "Swing", "clip": "clips/swing.json"}],
        "transitions": [{"from": "Idle", "to": "Swing", "conditions": [{"parameter": "Attack"}]}]})");
    WorldOptions wo;
    wo.assets_dir = dir.path.string();
    World w(wo);
    std::vector<std::string> errors;
    ASSERT_TRUE(
        w.scenes().load_file_now(dir.write("scenes/s.json", R"({"objects": [{"name": "Enemy", "components": [
        {"type": "Animator", "controller": "clips/enemy.json", "speed": 2}, {"type": "TestAnimKnife"}]}]})"),
                                 -1, &errors))
        << errors[0];
    auto* a = w.find("Enemy")->get_component<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->speed, 2.0f);
    EXPECT_TRUE(a->is_in_state("Idle"));
    a->set_trigger("Attack");
    // This step only takes the trigger's transition and leaves Swing at time 0, so the clip time
    // counted below starts with the next step.
    run_frames(w, 1, 0.0625);
    EXPECT_TRUE(a->is_in_state("Swing"));
    run_frames(w, 2, 0.0625);  // 0.125 s at speed 2 is 0.25 s of the clip
    EXPECT_TRUE(w.find("Enemy")->get_component<Knife>()->sharp);

    // Cleared so that the count below covers the second load alone.
    errors.clear();
    dir.write("clips/broken.json",
              R"({"states": [{"name": "A"}], "transitions": [{"from": "B", "to": "A", "exit_time": 1}]})");
    EXPECT_FALSE(w.scenes().load_file_now(
        dir.write(
            "scenes/bad.json",
            R"({"objects": [{"name": "Enemy", "components": [{"type": "Animator", "controller": "clips/broken.json"}]}]})"),
        -1, &errors));
    // One fault deep in a file gives one error, not one per level. The text strings the places
    // together, from scene file, object, component and field down to the graph file and its
    // transition, so the author can find it from the scene.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad.json: object \"Enemy\": component Animator: field \"controller\": "),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("broken.json: transitions[0]: \"from\": no state \"B\""), std::string::npos)
        << errors[0];
}

}  // namespace
}  // namespace si
