// Legacy animation: clips played by name, their time, speed and wrap modes, events, curves on the
// object and its children, and clips read from scene data.

#include "engine/animation/animation.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/animation/animated_property_sink.h"
#include "engine/animation/animation_types.h"
#include "engine/animation/object_switch.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/scene_manager.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace si {
namespace {

using test::run_frames;

// Both checks are EXPECTs, so a bad clip marks the test failed but does not end it. Text that is
// no JSON gives a null clip back, and the caller goes on with that.
ClipRef clip_from(std::string_view json) {
    std::string err;
    auto v = parse_json(json, "clip", &err);
    EXPECT_TRUE(v) << err;
    if (!v) return nullptr;
    auto c = AnimationClip::from_value(*v, "", &err);
    EXPECT_TRUE(c) << err;
    return c;
}

// Records every event it is sent, with the frame it came in.
class EventProbe : public Component {
public:
    static constexpr const char* kTypeName = "TestAnimEventProbe";
    struct Hit {
        std::string what;
        int64_t frame;
        // Member-by-member equality lets a test compare a whole list of hits in one EXPECT_EQ, so
        // text, frame and order must all match.
        friend bool operator==(const Hit&, const Hit&) = default;
        // Gives gtest a readable form for a failed comparison, such as mid@2 for "mid" in frame 2.
        friend std::ostream& operator<<(std::ostream& o, const Hit& h) {
            return o << h.what << "@" << h.frame;
        }
    };
    std::vector<Hit> hits;
    // What StopHere does beyond recording. It is empty unless a test sets it, and calling an empty
    // std::function throws, hence the test before the call.
    std::function<void()> on_stop_here;

    // A clip's "operation" text is matched against these names, and the method's parameter decides
    // which argument it needs. The nested struct already uses the name Hit, so the method is Hit_,
    // while clips still ask for "Hit".
    static void describe(TypeBuilder<EventProbe>& t) {
        t.operation("Hit", &EventProbe::Hit_);
        t.operation("Count", &EventProbe::Count);
        t.operation("Amount", &EventProbe::Amount);
        t.operation("StopHere", &EventProbe::StopHere);
    }
    void Hit_(std::string what) { hits.push_back({what, world().time().frame()}); }
    void Count(int n) { hits.push_back({fmt::format("count {}", n), world().time().frame()}); }
    // fmt writes the shortest text that reads back as the same float, so 0.25f is recorded as
    // "amount 0.25".
    void Amount(float f) { hits.push_back({fmt::format("amount {}", f), world().time().frame()}); }
    // The hit is stored before the callback runs, because the callback may destroy the object this
    // probe sits on. Nothing in here may touch a member after that call.
    void StopHere() {
        hits.push_back({"stop", world().time().frame()});
        if (on_stop_here) on_stop_here();
    }
};

// Fields a clip can drive through the type description.
class Lamp : public Component {
public:
    static constexpr const char* kTypeName = "TestAnimLamp";
    float intensity = 0;
    bool lit = false;
    Color tint = Color::black;
    static void describe(TypeBuilder<Lamp>& t) {
        // These names are the part after the dot in a curve's property, as in
        // "TestAnimLamp.intensity". The three field types cover three kinds of key: numbers blend,
        // bools switch at their key, and colours blend channel by channel.
        t.field("intensity", &Lamp::intensity);
        t.field("lit", &Lamp::lit);
        t.field("tint", &Lamp::tint);
    }
};

// Stands in for a renderer: takes animated material values it knows.
class Paint : public Component, public AnimatedPropertySink {
public:
    static constexpr const char* kTypeName = "TestAnimPaint";
    std::map<std::string, Color, std::less<>> colours;
    std::map<std::string, float, std::less<>> floats;
    // The result says whether the value was taken. Returning false for a name this component does
    // not know must leave the map untouched, so a test sees just the values that were accepted.
    bool set_animated_float(std::string_view name, float v) override {
        if (name != "_Glow") return false;
        floats[std::string(name)] = v;
        return true;
    }
    bool set_animated_color(std::string_view name, Color c) override {
        if (name != "_Color") return false;
        // operator[] wants a std::string key, so the view is copied here even though the map's
        // std::less<> could search by view.
        colours[std::string(name)] = c;
        return true;
    }
};

// Fills the global type registry, which outlives a single test. With several tests in one process
// the constructor runs again and again, so registering a type a second time has to be accepted.
// Paint is left out: the tests add it from C++, and its values arrive through AnimatedPropertySink
// instead of described fields.
struct AnimationTypes {
    AnimationTypes() {
        register_animation_types();
        TypeRegistry::global().add<EventProbe>();
        TypeRegistry::global().add<Lamp>();
    }
};

// The pose's x is the clip's time: easy to check against.
const char* kLine = R"({"name": "Line", "length": 1,
    "curves": [{"property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}]})";

// Three events along a one-second clip.
const char* kMarks = R"({"name": "Marks", "length": 1, "events": [
    {"time": 0, "operation": "Hit", "string": "start"},
    {"time": 0.5, "operation": "Hit", "string": "mid"},
    {"time": 1, "operation": "Hit", "string": "end"}]})";

// Members are built from top to bottom, and the order matters: the types are registered before the
// world exists, the world before its object, and the object before its components. The last three
// are references into the world, so they are of no use once the object is destroyed.
struct AnimationTest : ::testing::Test {
    AnimationTypes reg;
    World w;
    SceneObject& obj = w.create_object("Door");
    Animation& anim = obj.add_component<Animation>();
    EventProbe& probe = obj.add_component<EventProbe>();

    // Returns the state of the clip just added, which relies on states() listing clips in the
    // order they were added. Callers keep the reference while adding further clips, so a state
    // must not move when the list grows.
    AnimationState& add(const char* json) {
        anim.add_clip(clip_from(json));
        auto states = anim.states();
        return *states.back();
    }
    // With kLine this equals the clip's time as it was last applied to the object, so a test can
    // compare pose and time directly.
    float x() const { return obj.transform().local_position().x; }
};

// One run of the one-second clip kLine: how it is played, and the time and playing flag expected
// afterwards.
struct WrapCase {
    WrapMode wrap;
    float speed;
    int frames;  // of 0.25 s
    double time;
    bool playing;
};

TEST_F(AnimationTest, TimeMovesBySpeedAndWrapsByMode) {
    const WrapCase cases[] = {
        {WrapMode::Once, 1, 2, 0.5, true},
        {WrapMode::Once, 1, 6, 1.0, false},  // stopped at its end
        {WrapMode::Once, 2, 2, 1.0, false},
        {WrapMode::Once, 0, 8, 0.0, true},    // held where it is, still playing
        {WrapMode::Once, -1, 1, 0.75, true},  // backwards from the end
        {WrapMode::Once, -1, 4, 0.0, false},  // ... to the start, and stops there
        {WrapMode::Loop, 1, 5, 0.25, true},
        {WrapMode::Loop, 0.5, 3, 0.375, true},
        {WrapMode::Loop, -1, 5, 0.75, true},
        {WrapMode::PingPong, 1, 5, 0.75, true},
        {WrapMode::PingPong, 1, 9, 0.25, true},
        {WrapMode::PingPong, -1, 5, 0.25, true},
        {WrapMode::ClampForever, 1, 12, 1.0, true},
    };
    AnimationState& s = add(kLine);
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(fmt::format("{} at speed {} for {} frames", enum_name(c.wrap), c.speed, c.frames));
        // All cases share one state, so each must begin from a stopped clip. Without this a
        // looping clip from the previous case would still be playing, and play() would carry on
        // from its time.
        anim.stop();
        s.set_wrap_mode(c.wrap);
        s.set_speed(c.speed);
        ASSERT_TRUE(anim.play("Line"));
        run_frames(w, c.frames, 0.25);
        EXPECT_NEAR(s.time(), c.time, 1e-9);
        // The clip is one second long, so normalized time and time are the same number here.
        EXPECT_NEAR(s.normalized_time(), c.time, 1e-9);
        EXPECT_EQ(anim.is_playing("Line"), c.playing);
        EXPECT_EQ(s.enabled(), c.playing);
        EXPECT_NEAR(x(), c.time, 1e-6);  // the pose shows the time, also where the clip stopped
    }
}

// Two frames of 0.25 s at half scale move the clip by 0.25. At scale 0 the next two add nothing.
// In Unscaled mode the last two count in full although the scale is still 0, which gives 0.25 +
// 0.5 = 0.75.
TEST_F(AnimationTest, TimeFollowsScaledTimeOrUnscaledTimeByUpdateMode) {
    AnimationState& s = add(kLine);
    s.set_wrap_mode(WrapMode::ClampForever);
    anim.play("Line");
    w.time().set_time_scale(0.5);
    run_frames(w, 2, 0.25);
    EXPECT_NEAR(s.time(), 0.25, 1e-9);
    w.time().set_time_scale(0);
    run_frames(w, 2, 0.25);
    EXPECT_NEAR(s.time(), 0.25, 1e-9);
    anim.update_mode = AnimationUpdateMode::Unscaled;  // menus move while the game is paused
    run_frames(w, 2, 0.25);
    EXPECT_NEAR(s.time(), 0.75, 1e-9);
}

TEST_F(AnimationTest, APlayOnceClipStopsAtItsEndAndPlaysAgainFromTheStart) {
    AnimationState& s = add(kLine);
    anim.play();
    // 59/60 s is just short of the one-second length, so the clip must still be playing. The next
    // frame reaches the end, and the sum of sixty rounded steps has to count as having arrived
    // there.
    run_frames(w, 59);  // frames of 1/60 s
    EXPECT_TRUE(anim.is_playing());
    run_frames(w, 1);
    EXPECT_FALSE(anim.is_playing());
    EXPECT_FALSE(anim.is_playing("Line"));
    // The time rests on the length itself. A stop at the end does not rewind, unlike stop(), and
    // that is why the end pose can stay.
    EXPECT_DOUBLE_EQ(s.time(), 1.0);
    EXPECT_FLOAT_EQ(x(), 1.0f);
    run_frames(w, 10);
    EXPECT_FLOAT_EQ(x(), 1.0f);  // the end pose stays

    // Playing a clip that ran out starts from 0 and not from the end where it rests, so one frame
    // later the time is a single frame's length.
    anim.play();
    EXPECT_TRUE(anim.is_playing());
    run_frames(w, 1);
    EXPECT_NEAR(s.time(), 1.0 / 60, 1e-9);
    EXPECT_NEAR(x(), 1.0 / 60, 1e-6);
}

// Frames in hits are counted from the start of the run, so the first step after play() is frame 1.
struct EventCase {
    WrapMode wrap;
    float speed;
    int frames;  // of 0.25 s
    std::vector<EventProbe::Hit> hits;
};

// Frames of 0.25 s put "mid" in frame 2 and "end" in frame 4. An event at the very start fires in
// the first frame that moves away from it, so Loop gives "end" in frame 4 and "start" in frame 5.
// In PingPong the ends are turning points: "end" fires once in frame 4, and the way back brings
// "mid" in 6 and "start" in 8. The Once and ClampForever runs go on past the end to show that a
// resting clip does not fire again.
TEST_F(AnimationTest, EventsFireOncePerPassInTheDirectionOfTravel) {
    const EventCase cases[] = {
        {WrapMode::Once, 1, 8, {{"start", 1}, {"mid", 2}, {"end", 4}}},
        {WrapMode::Once, -1, 8, {{"end", 1}, {"mid", 2}, {"start", 4}}},
        {WrapMode::ClampForever, 1, 12, {{"start", 1}, {"mid", 2}, {"end", 4}}},
        {WrapMode::Loop,
         1,
         9,
         {{"start", 1}, {"mid", 2}, {"end", 4}, {"start", 5}, {"mid", 6}, {"end", 8}, {"start", 9}}},
        {WrapMode::PingPong,
         1,
         12,
         {{"start", 1}, {"mid", 2}, {"end", 4}, {"mid", 6}, {"start", 8}, {"mid", 10}, {"end", 12}}},
        {WrapMode::PingPong, -1, 8, {{"end", 1}, {"mid", 2}, {"start", 4}, {"mid", 6}, {"end", 8}}},
    };
    AnimationState& s = add(kMarks);
    for (const EventCase& c : cases) {
        SCOPED_TRACE(fmt::format("{} at speed {}", enum_name(c.wrap), c.speed));
        anim.stop();
        // Hits from the case before would otherwise be compared with this case's list.
        probe.hits.clear();
        s.set_wrap_mode(c.wrap);
        s.set_speed(c.speed);
        // The world's frame counter runs on through all cases. It is noted before the first step
        // and subtracted below, so that the expected frames can start from 1 each time.
        int64_t first = w.time().frame();
        anim.play("Marks");
        run_frames(w, c.frames, 0.25);
        for (auto& h : probe.hits) h.frame -= first;
        EXPECT_EQ(probe.hits, c.hits);
    }
}

TEST_F(AnimationTest, EventsWaitWhileTheSpeedIsZeroAndCarryTheirArguments) {
    // Each event carries its argument under the key that fits its operation's parameter: "string"
    // for Hit, "int" for Count and "float" for Amount. Two events share the time 0.5 on purpose,
    // to pin down that they fire in the order in which the clip lists them.
    AnimationState& s = add(R"({"name": "Args", "length": 1, "events": [
        {"time": 0, "operation": "Hit", "string": "start"},
        {"time": 0.5, "operation": "Count", "int": 7},
        {"time": 0.5, "operation": "Amount", "float": 0.25}]})");
    s.set_speed(0);
    anim.play("Args");
    run_frames(w, 5);
    EXPECT_TRUE(probe.hits.empty());  // held at its start: nothing passed yet
    s.set_speed(1);
    // Five frames have already gone by at speed 0, so the expected frames are counted from here.
    // The event at time 0 is still due and comes with the first frame that moves.
    const int64_t first = w.time().frame();
    run_frames(w, 60);
    ASSERT_EQ(probe.hits.size(), 3u);
    EXPECT_EQ(probe.hits[0], (EventProbe::Hit{"start", first + 1}));
    // Thirty frames of 1/60 s reach 0.5 despite rounding.
    EXPECT_EQ(probe.hits[1], (EventProbe::Hit{"count 7", first + 30}));
    EXPECT_EQ(probe.hits[2], (EventProbe::Hit{"amount 0.25", first + 30}));
}

// A frame of 0.25 s covers two and a half passes of this 0.1 s clip. The first frame therefore
// fires a, b, a, b, a, the second b, a, b, a, b, and four frames give 5 x 4 = 20 hits. Firing by
// event instead of by pass would put the two a's next to each other.
TEST_F(AnimationTest, ALoopPassingSeveralTimesInOneFrameFiresEachPassInOrder) {
    AnimationState& s = add(R"({"name": "Buzz", "length": 0.1, "wrap": "Loop", "events": [
        {"time": 0.02, "operation": "Hit", "string": "a"},
        {"time": 0.07, "operation": "Hit", "string": "b"}]})");
    // A clip's own "wrap" becomes the mode of its state, with no call to set_wrap_mode.
    EXPECT_EQ(s.wrap_mode(), WrapMode::Loop);
    anim.play("Buzz");
    run_frames(w, 4, 0.25);  // one second: ten passes
    ASSERT_EQ(probe.hits.size(), 20u);
    for (size_t i = 0; i < probe.hits.size(); ++i) EXPECT_EQ(probe.hits[i].what, i % 2 ? "b" : "a") << i;
    EXPECT_EQ(probe.hits[0].frame, 1);
    EXPECT_EQ(probe.hits[19].frame, 4);
}

TEST_F(AnimationTest, AnEventThatStopsOrDestroysEndsTheStepSafely) {
    add(R"({"name": "Short", "length": 1, "events": [
        {"time": 0.1, "operation": "StopHere"},
        {"time": 0.2, "operation": "Hit", "string": "after"}]})");
    // The callback runs while the clip is still working through the events of this frame. After
    // stop() the remaining ones must be dropped, so "after" at 0.2 is not recorded even though the
    // frame reaches 0.25.
    probe.on_stop_here = [&] { anim.stop(); };
    anim.play("Short");
    run_frames(w, 1, 0.25);  // both times are passed in this one frame
    ASSERT_EQ(probe.hits.size(), 1u);
    EXPECT_EQ(probe.hits[0].what, "stop");
    EXPECT_FALSE(anim.is_playing());

    probe.on_stop_here = [&] { w.destroy_immediate(obj); };
    anim.play("Short");
    run_frames(w, 2, 0.25);  // the object is gone in the middle of its events
    // anim, obj and probe refer to destroyed things from here on, so only the world can be asked.
    // The second frame shows that stepping goes on without the object.
    EXPECT_EQ(w.find("Door"), nullptr);
}

TEST(AnimationCurves, DriveChildrenActiveFlagsFieldsAndMaterials) {
    AnimationTypes reg;
    // Declared before the world, which is given a pointer to it, so that it is destroyed after the
    // world.
    Trace trace;
    WorldOptions wo;
    wo.trace = &trace;
    World tw(wo);
    SceneObject& door = tw.create_object("Door");
    SceneObject& lid = tw.create_object("Lid", &door);
    SceneObject& glow = tw.create_object("Glow", &lid);
    // Off before the clip plays, so the "active" curve has a real change to make at 0.5.
    glow.set_active(false);
    Lamp& lamp = lid.add_component<Lamp>();
    Paint& paint = door.add_component<Paint>();
    auto& a = door.add_component<Animation>();
    // A curve's path is looked up from the object that holds the Animation, and a curve without
    // one drives that object itself. The property's form picks the target: a transform value,
    // "active", a component's field as Type.field, or a material value with the prefix
    // "material.".
    a.add_clip(clip_from(R"({"name": "Open", "length": 1, "curves": [
        {"path": "Lid", "property": "position", "keys": [[0, [0, 0, 0]], [1, [0, 2, 0]]]},
        {"path": "Lid", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 270, 0]]]},
        {"property": "scale", "interpolation": "Constant", "keys": [[0, [1, 1, 1]], [0.5, [2, 2, 2]]]},
        {"path": "Lid/Glow", "property": "active", "keys": [[0, false], [0.5, true], [0.75, false]]},
        {"path": "Lid", "property": "TestAnimLamp.intensity", "keys": [[0, 0], [1, 8]]},
        {"path": "Lid", "property": "TestAnimLamp.lit", "keys": [[0, false], [0.25, true]]},
        {"path": "Lid", "property": "TestAnimLamp.tint", "keys": [[0, "#000000"], [1, "#FFFFFF"]]},
        {"property": "material._Color", "keys": [[0, [1, 0, 0, 1]], [1, [0, 0, 1, 0]]]},
        {"property": "material._Glow", "keys": [[0, 0], [1, 1]]}]})"));
    a.play("Open");

    // At 0.25 s the blended curves are a quarter of the way: height 2 x 0.25 = 0.5, intensity 8 x
    // 0.25 = 2, and red and alpha of the material colour 1 - 0.25 = 0.75. The stepped ones hold
    // their last key: scale is still 1, while "lit" is true because a key counts from its exact
    // time.
    run_frames(tw, 1, 0.25);
    EXPECT_NEAR(lid.transform().local_position().y, 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(door.transform().local_scale().x, 1.0f);
    EXPECT_FALSE(glow.active_self());
    EXPECT_FLOAT_EQ(lamp.intensity, 2.0f);
    EXPECT_TRUE(lamp.lit);
    EXPECT_NEAR(lamp.tint.r, 0.25f, 1e-6);
    EXPECT_NEAR(paint.colours["_Color"].r, 0.75f, 1e-6);
    EXPECT_NEAR(paint.colours["_Color"].a, 0.75f, 1e-6);
    EXPECT_NEAR(paint.floats["_Glow"], 0.25f, 1e-6);

    // At 0.5 s the second scale key is reached and the value jumps straight to 2. The rotation is
    // at half of 270, so 135.
    run_frames(tw, 1, 0.25);
    EXPECT_TRUE(glow.active_self());
    EXPECT_FLOAT_EQ(door.transform().local_scale().x, 2.0f);
    // Euler angles are interpolated one by one, so a clip can turn past 180 degrees.
    EXPECT_NEAR(lid.transform().local_euler_angles().y, 135.0f, 1e-3);
    // These two frames go through 0.75, where Glow is switched off again, and finish at the clip's
    // end.
    run_frames(tw, 2, 0.25);
    EXPECT_FALSE(glow.active_self());
    EXPECT_NEAR(lid.transform().local_euler_angles().y, 270.0f, 1e-3);
    EXPECT_NEAR(lid.transform().local_position().y, 2.0f, 1e-6);

    // Each switch of the child is in the trace, at the clip time that switched it.
    std::vector<std::string> switches;
    for (auto& line : trace.lines())  // frame 0 holds the test's own switch-off
        if (line.find("\"ev\":\"active\"") != std::string::npos &&
            line.find("\"frame\":0,") == std::string::npos)
            switches.push_back(line);
    // The "active" curve is applied over four frames, but just two of them change the child.
    // Setting the value it already has, as in frame 1, must leave no line.
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_NE(switches[0].find("\"t\":0.5,"), std::string::npos) << switches[0];
    EXPECT_NE(switches[0].find("\"path\":\"Door/Lid/Glow\",\"value\":true"), std::string::npos)
        << switches[0];
    EXPECT_NE(switches[1].find("\"t\":0.75,"), std::string::npos) << switches[1];
    EXPECT_NE(switches[1].find("\"value\":false"), std::string::npos) << switches[1];
}

TEST_F(AnimationTest, CurvesWithNothingToDriveAreReportedOnceAndTheRestStillPlays) {
    LogCapture log;
    // The first four curves each fail for a different reason: no such child, no such component, no
    // such field, and no component that takes material values. The last one is sound and has to
    // keep working beside them.
    anim.add_clip(clip_from(R"({"name": "Odd", "length": 1, "curves": [
        {"path": "Missing", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 1, 1]]]},
        {"property": "TestAnimLamp.intensity", "keys": [[0, 0], [1, 1]]},
        {"property": "TestAnimEventProbe.speed", "keys": [[0, 0], [1, 1]]},
        {"property": "material._Color", "keys": [[0, "#FF0000"], [1, "#00FF00"]]},
        {"property": "scale", "keys": [[0, [1, 1, 1]], [1, [3, 3, 3]]]}]})"));
    anim.play("Odd");
    run_frames(w, 20);
    // Twenty frames are a third of the second, so the scale is 1 + 2 x 20/60, about 1.667. They
    // also give each broken curve twenty chances to repeat its warning.
    EXPECT_NEAR(obj.transform().local_scale().x, 1 + 2 * 20 / 60.0, 1e-5);
    const char* says[] = {"curve Missing.position: no child \"Missing\" below \"Door\"",
                          "curve TestAnimLamp.intensity: \"Door\" has no TestAnimLamp component",
                          "curve TestAnimEventProbe.speed: TestAnimEventProbe has no field \"speed\"",
                          "curve material._Color: \"Door\" has no component that takes material values"};
    for (const char* s : says) {
        int n = 0;
        // A line adds 1 if it is a warning and holds the text, so n counts how often this curve
        // was reported.
        for (auto& l : log.lines())
            n += l.level == LogLevel::Warning && l.message.find(s) != std::string::npos;
        EXPECT_EQ(n, 1) << s;
    }
    EXPECT_TRUE(log.contains("Animation on \"Door\": clip \"Odd\""));
}

TEST_F(AnimationTest, PlayingByNameStopsTheOthersAndStopRewinds) {
    AnimationState& line = add(kLine);
    AnimationState& marks = add(kMarks);
    EXPECT_EQ(anim.clip_count(), 2);
    EXPECT_EQ(anim.default_state(), &line);  // no default clip set: the first one
    anim.play();
    run_frames(w, 2, 0.25);
    EXPECT_TRUE(anim.is_playing("Line"));
    // Starting another clip by name stops the one that plays and puts its time back to 0.
    anim.play("Marks");
    EXPECT_FALSE(anim.is_playing("Line"));
    EXPECT_DOUBLE_EQ(line.time(), 0.0);
    EXPECT_TRUE(anim.is_playing("Marks"));
    run_frames(w, 1, 0.25);
    anim.play("Marks");  // already playing: goes on where it is
    run_frames(w, 1, 0.25);
    // 0.25 from before the second play() and 0.25 after it. A restart would have left 0.25.
    EXPECT_NEAR(marks.time(), 0.5, 1e-9);

    anim.stop("Marks");
    EXPECT_FALSE(anim.is_playing());
    EXPECT_DOUBLE_EQ(marks.time(), 0.0);

    // Rewinding keeps a clip playing, from its start; set_time jumps; set_enabled(false) holds it.
    anim.play("Line");
    run_frames(w, 2, 0.25);
    anim.rewind();
    EXPECT_TRUE(anim.is_playing("Line"));
    EXPECT_DOUBLE_EQ(line.time(), 0.0);
    line.set_time(0.75);
    // set_time only changes the clock. The object takes the new pose when the clip is next
    // applied, and sample() does that without waiting for a frame.
    anim.sample();  // the pose at once, without moving time
    EXPECT_FLOAT_EQ(x(), 0.75f);
    EXPECT_DOUBLE_EQ(line.time(), 0.75);
    // Disabling differs from stop(): the time stays at 0.75 instead of going back to 0. It can
    // still be moved by hand, as the next calls show.
    line.set_enabled(false);
    run_frames(w, 2, 0.25);
    EXPECT_DOUBLE_EQ(line.time(), 0.75);
    line.set_normalized_time(0.5);
    EXPECT_DOUBLE_EQ(line.time(), 0.5);
    EXPECT_DOUBLE_EQ(line.length(), 1.0);
}

TEST_F(AnimationTest, UnknownClipsAreAWarningOncePerName) {
    LogCapture log;
    // With no clip there is nothing to fall back on, so play() returns false and logs its own
    // message, separate from the one for unknown names.
    EXPECT_FALSE(anim.play());  // no clips at all
    EXPECT_FALSE(anim.play("Intro"));
    // Asked for twice on purpose: the call fails again, but the warning must not be repeated.
    EXPECT_FALSE(anim.play("Intro"));
    EXPECT_EQ(anim.state("Intro"), nullptr);
    int n = 0;
    for (auto& l : log.lines()) n += l.message.find("no clip \"Intro\"") != std::string::npos;
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(log.contains("Animation on \"Door\": no default clip to play"));
}

TEST(AnimationAutoPlay, TheDefaultClipPlaysFromItsStartWheneverEnabled) {
    AnimationTypes reg;
    World w;
    SceneObject& o = w.create_object("Lock");
    // The object is inactive while it is set up, so its clips and default are in place when
    // set_active(true) enables the component and playing starts by itself.
    o.set_active(false);
    auto& a = o.add_component<Animation>();
    a.clips = {clip_from(kLine), clip_from(kMarks)};
    // The second clip is chosen so that the test can tell a default that was set from the fallback
    // to the first clip.
    a.clip = a.clips[1];  // the default: Marks
    auto& quiet_obj = w.create_object("Quiet");
    quiet_obj.set_active(false);
    auto& quiet = quiet_obj.add_component<Animation>();
    quiet.clip = clip_from(kLine);
    quiet.play_automatically = false;

    o.set_active(true);
    quiet_obj.set_active(true);
    EXPECT_TRUE(a.is_playing("Marks"));
    EXPECT_FALSE(a.is_playing("Line"));
    EXPECT_FALSE(quiet.is_playing());
    run_frames(w, 2, 0.25);
    EXPECT_NEAR(a.state("Marks")->time(), 0.5, 1e-9);

    // Marks stood at 0.5 s. Switching the object off and on again starts it from 0 and does not
    // resume it.
    o.set_active(false);
    o.set_active(true);
    EXPECT_TRUE(a.is_playing("Marks"));
    EXPECT_DOUBLE_EQ(a.state("Marks")->time(), 0.0);
}

// Tests that read clips through scene files. The temporary folder serves as the assets folder, so
// a path like "clips/door_open.json" is found there. It is declared before the world and therefore
// removed after it.
struct AnimationScenes : ::testing::Test {
    AnimationTypes reg;
    test::TempFolder dir;
    std::unique_ptr<World> w;

    // Writes the scene text to a file and loads it into a new world. The result is false if the
    // scene is refused, with the reasons in errors. Pointers from an earlier load are invalid
    // afterwards.
    bool load(const std::string& scene, std::vector<std::string>* errors) {
        WorldOptions wo;
        wo.assets_dir = dir.path.string();
        w.reset();  // worlds nest: the old one goes before the next one starts
        w = std::make_unique<World>(wo);
        return w->scenes().load_file_now(dir.write("scenes/s.json", scene), -1, errors);
    }
};

TEST_F(AnimationScenes, ClipsComeFromFilesOrInlineAndEventsReachTheObject) {
    dir.write("clips/door_open.json", R"({"length": 0.5, "wrap": "Once",
        "curves": [{"path": "Leaf", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 0, 3]]]}],
        "events": [{"time": 0.25, "operation": "SwitchOn"}]})");
    std::vector<std::string> errors;
    ASSERT_TRUE(load(R"({"objects": [
        {"name": "Door", "components": [
            {"type": "Animation", "clip": "clips/door_open.json",
             "clips": [{"name": "Shut", "length": 1, "curves": [
                 {"path": "Leaf", "property": "position", "keys": [[0, [0, 0, 3]], [1, [0, 0, 0]]]}]}]},
            {"type": "ObjectSwitch", "targets": ["Lamp"]}],
         "children": [{"name": "Leaf"}]},
        {"name": "Lamp", "active": false}]})",
                     &errors))
        << errors[0];
    auto* a = w->find("Door")->get_component<Animation>();
    ASSERT_NE(a, nullptr);
    // One clip from the file under "clip" and one inline clip from "clips": the default counts as
    // a clip of its own even though the list does not name it.
    EXPECT_EQ(a->clip_count(), 2);
    EXPECT_TRUE(a->is_playing("door_open"));  // a file clip without "name" is named after its file
    // Fourteen frames are 0.233 s, just before the event at 0.25. The lamp is looked up including
    // inactive objects because it starts switched off.
    run_frames(*w, 14);
    EXPECT_FALSE(w->find_including_inactive("Lamp")->active_self());
    run_frames(*w, 1);  // 15 frames of 1/60 s: 0.25 s
    EXPECT_TRUE(w->find_including_inactive("Lamp")->active_self());
    // 35 frames in all are 0.583 s, past the clip's 0.5 s, so it has stopped with Leaf resting at
    // z = 3. "Shut" then brings it back to 0 in 60 frames.
    run_frames(*w, 20);
    EXPECT_FALSE(a->is_playing());
    EXPECT_FLOAT_EQ(w->find("Door/Leaf")->transform().local_position().z, 3.0f);
    a->play("Shut");
    run_frames(*w, 60);
    EXPECT_FLOAT_EQ(w->find("Door/Leaf")->transform().local_position().z, 0.0f);
}

TEST_F(AnimationScenes, ABrokenClipRefusesTheSceneNamingFileObjectAndField) {
    // The position key has two numbers where three are needed. The file itself is valid JSON, so
    // the fault is found only when the clip is built.
    dir.write("clips/bad.json", R"({"curves": [{"property": "position", "keys": [[0, [1, 2]]]}]})");
    struct Case {
        const char* component;
        const char* says;
    };
    const Case cases[] = {
        {R"({"type": "Animation", "clip": "clips/bad.json"})",
         "object \"Door\": component Animation: field \"clip\": "},
        {R"({"type": "Animation", "clip": "clips/none.json"})", "clips/none.json: cannot read the file"},
        {R"({"type": "Animation", "clips": [{"length": 1}]})",
         "object \"Door\": component Animation: field \"clips\": [0]: an inline clip needs a \"name\""},
        {R"({"type": "Animation", "clip": 5})", "expected the path of a clip file or an inline clip object"},
        {R"({"type": "Animation", "wrap_mode": "Sometimes"})",
         "field \"wrap_mode\": unknown value \"Sometimes\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        // The doubled braces are fmt's way to write a single brace. Only the {} in the middle is
        // replaced, by the component under test.
        EXPECT_FALSE(load(
            fmt::format(R"({{"objects": [{{"name": "Door", "components": [{}]}}]}})", c.component), &errors))
            << c.component;
        // One fault must give exactly one message, and the size is asserted because errors[0] is
        // read next.
        ASSERT_EQ(errors.size(), 1u) << c.component;
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("s.json"), std::string::npos) << errors[0];
    }
    // Loads the first case once more to look at the inner part of the message, which leads from
    // the clip's file to the curve by index and property, and then to the key.
    std::vector<std::string> errors;
    load(
        R"({"objects": [{"name": "Door", "components": [{"type": "Animation", "clip": "clips/bad.json"}]}]})",
        &errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad.json: curves[0] (position): keys[0]: expected an array of 3 numbers"),
              std::string::npos)
        << errors[0];
}

}  // namespace
}  // namespace si
