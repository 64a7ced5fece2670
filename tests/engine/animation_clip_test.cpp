// Clip data: what a clip description turns into, how curves are sampled, and the faults a broken
// description reports.

#include "engine/animation/animation_clip.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_data.h"

namespace si {
namespace {

// With the default name left empty, a clip that has no "name" of its own is refused, which the
// first faulty row below relies on. A syntax error in the JSON fails the test here and leaves
// *error untouched, so the rows must be well-formed.
std::shared_ptr<AnimationClip> parse_clip(std::string_view json, std::string* error,
                                          std::string default_name = "") {
    std::string err;
    auto v = parse_json(json, "clip", &err);
    if (!v) {
        ADD_FAILURE() << err;
        return nullptr;
    }
    return AnimationClip::from_value(*v, default_name, error);
}

// One clip carries every form at once: keys written as pairs and as objects, and curves for a
// transform, the active flag, a material value and a component's field. A second, smaller clip
// then covers a given length and a missing wrap.
TEST(AnimationClipData, ReadsCurvesEventsWrapAndLength) {
    std::string err;
    auto clip = parse_clip(R"({"name": "Open", "wrap": "PingPong",
        "curves": [
          {"path": "Lid", "property": "position", "keys": [[0, [0, 0, 0]], [0.8, [0, 2, 0]]]},
          {"path": "Lid/Glow", "property": "active", "keys": [[0, false], {"t": 0.4, "value": true}]},
          {"property": "material._Color", "keys": [[0, "#FF000080"], [0.5, [0, 0, 1]]]},
          {"property": "Light.intensity", "interpolation": "Smooth", "keys": [{"t": 0, "value": 1, "out": 2}, [1, 3]]}
        ],
        "events": [{"time": 1.2, "operation": "Late"},
                   {"time": 0.5, "operation": "First", "int": 3},
                   {"time": 0.5, "operation": "Second", "string": "x"},
                   {"time": 0.0, "operation": "AtStart", "float": 0.25}]})",
                           &err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->name(), "Open");
    EXPECT_EQ(clip->wrap_mode(), WrapMode::PingPong);
    // The last key is at 1 s and the last event at 1.2 s, so the length is the later of the two.
    // Curves alone would cut off the event "Late".
    EXPECT_DOUBLE_EQ(clip->length(), 1.2);  // no "length": the last key or event
    ASSERT_EQ(clip->curves().size(), 4u);
    EXPECT_EQ(clip->curves()[0].label(), "Lid.position");
    EXPECT_EQ(clip->curves()[1].target, CurveTarget::Active);
    EXPECT_TRUE(clip->curves()[1].boolean);
    // The description gives no interpolation for this curve. A flag has nothing between false and
    // true, so it becomes Constant by itself, and asking for Linear is a fault (see the rows
    // below).
    EXPECT_EQ(clip->curves()[1].interpolation, CurveInterpolation::Constant);
    const AnimationCurve& colour = clip->curves()[2];
    EXPECT_EQ(colour.target, CurveTarget::Material);
    EXPECT_EQ(colour.name, "_Color");
    EXPECT_EQ(colour.dimensions, 4);
    // The last two digits of "#FF000080" are the alpha: hex 80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(colour.keys[0].value[3], 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(colour.keys[1].value[3], 1.0f);  // [r, g, b] is opaque
    const AnimationCurve& field = clip->curves()[3];
    EXPECT_EQ(field.target, CurveTarget::Field);
    // A property with a dot that is not a material value is split there into a component and its
    // field: "Light.intensity" gives Light and intensity.
    EXPECT_EQ(field.component, "Light");
    EXPECT_EQ(field.name, "intensity");
    EXPECT_EQ(field.dimensions, 1);
    EXPECT_FLOAT_EQ(field.keys[0].out_tangent[0], 2.0f);

    // Events by time; two at one time keep the order they were written in.
    ASSERT_EQ(clip->events().size(), 4u);
    // The description lists Late first and AtStart last, so this order can only come from sorting
    // by time. First and Second share 0.5 s and must not be swapped, which takes a stable sort.
    std::vector<std::string> order;
    for (auto& e : clip->events()) order.push_back(e.operation);
    EXPECT_EQ(order, (std::vector<std::string>{"AtStart", "First", "Second", "Late"}));
    EXPECT_EQ(std::get<float>(clip->events()[0].arg), 0.25f);
    EXPECT_EQ(std::get<int>(clip->events()[1].arg), 3);
    EXPECT_EQ(std::get<std::string>(clip->events()[2].arg), "x");
    // An event without an argument holds the empty alternative, which keeps it distinct from one
    // that passes 0 or an empty string.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(clip->events()[3].arg));

    auto longer =
        parse_clip(R"({"name": "Pad", "length": 2, "events": [{"time": 1, "operation": "X"}]})", &err);
    ASSERT_TRUE(longer) << err;
    // A given length may run past the last event, here 2 s against 1 s, which leaves a pause at
    // the end. The reverse, a length shorter than the last key or event, is refused.
    EXPECT_DOUBLE_EQ(longer->length(), 2.0);
    EXPECT_EQ(longer->wrap_mode(), WrapMode::Default);
}

struct BadClip {
    const char* json;
    const char* says;
};

// Every row must give no clip and a message containing `says`. Where the place matters the row
// includes it: the curve's index with its property, then the key's index, or the event's index,
// all counted from 0.
TEST(AnimationClipData, FaultsSayWhatIsWrongAndWhere) {
    const BadClip cases[] = {
        {R"({"curves": []})", "an inline clip needs a \"name\""},
        {R"({"name": "A", "loop": true})", "unknown key \"loop\""},
        {R"({"name": "A", "wrap": "Forever"})", "\"wrap\": expected one of"},
        {R"({"name": "A", "curves": [{"property": "position", "keys": [[0, [0, 0]]]}]})",
         "curves[0] (position): keys[0]: expected an array of 3 numbers"},
        {R"({"name": "A", "curves": [{"property": "position", "keys": [[1, [0, 0, 0]], [0.5, [1, 1, 1]]]}]})",
         "curves[0] (position): keys[1]: time 0.5 comes before the previous key's time 1"},
        {R"({"name": "A", "curves": [{"property": "position", "keys": [[-1, [0, 0, 0]]]}]})",
         "keys[0]: the time must be a number of seconds, 0 or more"},
        {R"({"name": "A", "curves": [{"property": "position", "keys": []}]})", "needs \"keys\""},
        {R"({"name": "A", "curves": [{"property": "colour", "keys": [[0, 1]]}]})",
         "curves[0] (colour): \"property\": unknown property \"colour\""},
        {R"({"name": "A", "curves": [{"path": "Lid", "property": "active", "keys": [[0, 1]]}]})",
         "curves[0] (active): keys[0]: expected true or false, got number"},
        {R"({"name": "A", "curves": [{"property": "active", "interpolation": "Linear", "keys": [[0, true]]}]})",
         "flags step from key to key"},
        {R"({"name": "A", "curves": [{"property": "scale", "interpolation": "Bouncy", "keys": [[0, [1, 1, 1]]]}]})",
         "\"interpolation\": unknown value \"Bouncy\""},
        {R"({"name": "A", "curves": [{"property": "Light.range", "keys": [{"t": 0, "value": 1, "in": 0}]}]})",
         "keys[0]: \"in\" and \"out\" tangents are only for Smooth curves"},
        {R"({"name": "A", "curves": [{"property": "material.glow", "keys": [[0, true]]}]})",
         "a material value is a number or a colour"},
        {R"({"name": "A", "curves": [{"property": "Light.range", "keys": [[0, 1], [1, [1, 2]]]}]})",
         "curves[0] (Light.range): keys[1]: expected number, got array"},
        {R"({"name": "A", "curves": [{"property": "material._Color", "keys": [[0, "#12345"]]}]})",
         "keys[0]: expected a colour"},
        {R"({"name": "A", "events": [{"time": 0.5}]})", "events[0]: needs an \"operation\""},
        {R"({"name": "A", "events": [{"time": 0.5, "operation": "X"}, {"time": 1, "operation": "Y", "int": 1, "string": "s"}]})",
         "events[1]: an event takes one argument at most"},
        {R"({"name": "A", "events": [{"time": 0.5, "operation": "X", "int": 1.5}]})",
         "events[0]: \"int\": expected a whole number"},
        {R"({"name": "A", "length": 0.5, "events": [{"time": 1, "operation": "X"}]})",
         "\"length\": 0.5 s is shorter than the last key or event (1 s)"},
    };
    for (const BadClip& c : cases) {
        std::string err;
        EXPECT_FALSE(parse_clip(c.json, &err)) << c.json;
        EXPECT_NE(err.find(c.says), std::string::npos) << "got: " << err << "\nwanted: " << c.says;
    }
}

// One sample of one curve: `what` names the case in a failure, `curve` is its JSON, and `expected`
// is the value at `t` seconds.
struct CurveCase {
    const char* what;
    const char* curve;
    double t;
    float expected;
};

// The Smooth values follow from the cubic Hermite form. With flat ends, 0 to 1 at 0.25 gives 3 *
// 0.0625 - 2 * 0.015625 = 0.15625. With an outgoing tangent of 4 between two zeros, the middle
// gives 4 * 0.125 = 0.5. The linear row is 4 * 0.5 / 2 = 1.
TEST(AnimationClipData, CurvesSampleByTheirInterpolation) {
    const CurveCase cases[] = {
        {"linear between keys", R"({"property": "F.x", "keys": [[0, 0], [2, 4]]})", 0.5, 1.0f},
        {"before the first key", R"({"property": "F.x", "keys": [[1, 5], [2, 7]]})", 0.2, 5.0f},
        {"after the last key", R"({"property": "F.x", "keys": [[1, 5], [2, 7]]})", 9.0, 7.0f},
        {"constant holds the earlier key",
         R"({"property": "F.x", "interpolation": "Constant", "keys": [[0, 1], [1, 2]]})", 0.99, 1.0f},
        {"constant takes a key reached within rounding",
         R"({"property": "F.x", "interpolation": "Constant", "keys": [[0, 1], [0.5, 2]]})", 30 * (1.0 / 60),
         2.0f},
        {"two keys at one time jump", R"({"property": "F.x", "keys": [[0, 0], [1, 0], [1, 10], [2, 10]]})",
         1.0, 10.0f},
        {"smooth with flat ends eases",
         R"({"property": "F.x", "interpolation": "Smooth", "keys": [[0, 0], [1, 1]]})", 0.25, 0.15625f},
        {"smooth passes through its keys",
         R"({"property": "F.x", "interpolation": "Smooth", "keys": [[0, 0], [1, 3], [2, 1]]})", 1.0, 3.0f},
        {"smooth with a given tangent",
         R"({"property": "F.x", "interpolation": "Smooth", "keys": [{"t": 0, "value": 0, "out": 4}, [1, 0]]})",
         0.5, 0.5f},
    };
    for (const CurveCase& c : cases) {
        std::string err;
        // "F.x" is taken as written, so sampling needs no component of that name. The clip's name
        // is there only because an inline clip must have one.
        auto clip = parse_clip(fmt::format(R"({{"name": "C", "curves": [{}]}})", c.curve), &err);
        ASSERT_TRUE(clip) << c.what << ": " << err;
        // The curve is sampled directly, without the clip's wrap mode, so a time past the last key
        // holds that key's value: 9 s on a curve that ends at 2 s still gives 7. Index 0 is the
        // single number of a one-dimensional field.
        EXPECT_NEAR(clip->curves()[0].evaluate(c.t)[0], c.expected, 1e-5) << c.what;
    }
}

}  // namespace
}  // namespace si
