/*
 * Checks how scene and template JSON becomes objects in a World, and that refused content leaves
 * the world as it was. Tests write small files into a temporary folder, point the World's
 * assets_dir at it where build lists or templates need it, and load through the scene manager,
 * load_scene_text or dry_build. The Fixture component has fields of many kinds plus value rules,
 * so both good and bad values have somewhere to land. test::Spy reports lifecycle calls to a log
 * shared through a static pointer, which tests set just before the load they watch and clear
 * straight after it. Immediate loads finish inside the call, while build-list loads take effect
 * during later steps.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/trace.h"
#include "engine/engine_types.h"
#include "engine/scene/object_template.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/scene_dry_build.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_text.h"
#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

namespace fs = std::filesystem;
using test::kFrame;

enum class Mood { Calm, Alert, Hunting };
// The names stand in enumerator order, because a scene may give a mood by name or by number; three
// names make 0 to 2 the accepted numbers.
SI_ENUM_NAMES(Mood, "Calm", "Alert", "Hunting")

struct Entry {
    std::string key;
    int value = 0;
    // Only keys registered here are accepted in a record, so a misspelt "valu" is reported as an
    // unknown field along with its index in the list.
    static void describe(RecordBuilder<Entry>& r) {
        r.field("key", &Entry::key);
        r.field("value", &Entry::value);
    }
};

class Fixture : public Component {
public:
    // This is the string a scene puts in "type", and the one that error messages show after
    // "component".
    static constexpr const char* kTypeName = "TestFixture";
    int count = 0;
    float speed = 1.5f;
    Mood mood = Mood::Calm;
    std::string title;
    std::vector<std::string> pages;
    // Both references are written as object paths in JSON. target takes the object itself, while
    // spy takes the Spy component found on the named object and is refused if that object has
    // none.
    ObjectRef target;
    Ref<test::Spy> spy;
    std::vector<Entry> entries;
    Color tint;
    TemplateRef stone;
    // The defaults of ratio, laps and names satisfy their own rules below, so a scene that leaves
    // these fields out starts from valid values.
    float ratio = 0.5f;
    int laps = 1;
    std::vector<std::string> names{"x"};
    static void describe(TypeBuilder<Fixture>& t) {
        // The rule after the member pointer is checked when a scene is loaded: 1.5 for ratio, 0
        // for laps and an empty list for names are each refused with a message that states the
        // rule.
        t.field("ratio", &Fixture::ratio, between(0, 1));
        t.field("laps", &Fixture::laps, at_least(1));
        t.field("names", &Fixture::names, non_empty());
        t.field("count", &Fixture::count);
        t.field("speed", &Fixture::speed);
        t.field("mood", &Fixture::mood);
        t.field("title", &Fixture::title);
        t.field("pages", &Fixture::pages);
        t.field("target", &Fixture::target);
        t.field("spy", &Fixture::spy);
        t.field("entries", &Fixture::entries);
        t.field("tint", &Fixture::tint);
        t.field("stone", &Fixture::stone);
    }
};

// A temporary assets folder that lives as long as the object. The destructor deletes the whole
// tree, so paths returned by write must not be used after that.
struct SceneDir {
    fs::path path;
    SceneDir() {
        // The process id keeps test processes running at the same time apart, and the counter
        // keeps apart several folders made by one process.
        path = fs::temp_directory_path() / fmt::format("si-scene-{}-{}", ::getpid(), counter()++);
        fs::create_directories(path);
    }
    ~SceneDir() { fs::remove_all(path); }
    static int& counter() {
        // A function-local static gives one count for the whole process, so a SceneDir made inside
        // a test gets a different folder from the fixture's own.
        static int c = 0;
        return c;
    }
    fs::path write(const std::string& name, const std::string& text) const {
        fs::path p = path / name;
        // Names may contain folders, such as "scenes/good.json", and an ofstream does not create
        // missing directories.
        fs::create_directories(p.parent_path());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller can load it.
        std::ofstream(p) << text;
        return p;
    }
};

// The registry is global but this constructor runs anew for each test, so adding the same type
// again has to be harmless.
struct Registered {
    Registered() {
        TypeRegistry::global().add<test::Spy>();
        TypeRegistry::global().add<Fixture>();
        register_engine_types();
    }
};

struct SceneLoading : ::testing::Test {
    // Being a member of the fixture, this registers the types before a test body runs, and so
    // before a loader looks up a "type" string.
    Registered reg;
    SceneDir dir;
};

// Holder comes first yet refers to Panel and Panel/Inner, which are defined after it, so
// references can be resolved only once the objects of the scene exist. Panel is inactive, which
// also shows that references reach inactive objects.
const char* kGoodScene = R"({
  "name": "Good",
  "objects": [
    {"name": "Holder", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "TestFixture", "count": 4, "speed": 2.5, "mood": "Hunting", "title": "Hi",
                     "pages": ["a", "b"], "target": "Panel/Inner", "spy": "Panel",
                     "entries": [{"key": "x", "value": 9}], "tint": "#FF000080", "stone": "templates/stone.json"}]},
    {"name": "Panel", "active": false,
     "components": [{"type": "TestSpy"}],
     "children": [{"name": "Inner", "tag": "Player", "layer": "Radar"}]}
  ]
})";

// "Core" is a path from the template's own root, not from the scene's, so each copy can point at
// its own child.
const char* kStoneTemplate = R"({"object": {"name": "Stone", "tag": "Stone",
  "components": [{"type": "TestFixture", "target": "Core"}], "children": [{"name": "Core"}]}})";

TEST_F(SceneLoading, ReadsEveryFieldKindAndResolvesReferences) {
    dir.write("templates/stone.json", kStoneTemplate);
    auto file = dir.write("scenes/good.json", kGoodScene);
    WorldOptions wo;
    // Template paths such as "templates/stone.json" are taken relative to this folder, not to the
    // folder of the scene file that names them.
    wo.assets_dir = dir.path.string();
    World w(wo);
    std::vector<std::string> errors;
    // The build index 3 is simply handed in by the caller; no build list is read here, and the
    // scene manager reports the number back.
    ASSERT_TRUE(w.scenes().load_file_now(file, 3, &errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(w.scenes().active_build_index(), 3);
    EXPECT_EQ(w.scenes().active_name(), "Good");

    auto* f = w.find("Holder")->get_component<Fixture>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->count, 4);
    EXPECT_FLOAT_EQ(f->speed, 2.5f);
    EXPECT_EQ(f->mood, Mood::Hunting);
    EXPECT_EQ(f->pages, (std::vector<std::string>{"a", "b"}));
    // Panel starts inactive, so it and its child are looked up with the variant that includes
    // inactive objects.
    SceneObject* inner = w.find_including_inactive("Panel/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(f->target.get(), inner);
    // The scene gives the layer by name, and "Radar" resolves to layer number 8.
    EXPECT_EQ(inner->layer(), 8);
    EXPECT_EQ(f->spy.get(), w.find_including_inactive("Panel")->get_component<test::Spy>());
    ASSERT_EQ(f->entries.size(), 1u);
    EXPECT_EQ(f->entries[0].value, 9);
    // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(f->tint.a, 128 / 255.f, 1e-6);
    // A turn of 90 degrees about the y axis points the forward direction along +x; the tolerance
    // absorbs rounding in the rotation.
    EXPECT_NEAR(w.find("Holder")->transform().forward().x, 1.0f, 1e-5);
    EXPECT_FALSE(w.find_including_inactive("Panel")->active_self());

    // The template makes copies whose inner reference points into each copy.
    ASSERT_TRUE(f->stone);
    // Two copies are made because with one alone, a reference shared between copies would go
    // unnoticed.
    SceneObject* a = f->stone->instantiate(w);
    SceneObject* b = f->stone->instantiate(w);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Stone(Clone)");
    EXPECT_EQ(a->get_component<Fixture>()->target.get(), a->child(0));
    EXPECT_EQ(b->get_component<Fixture>()->target.get(), b->child(0));
}

// One refused scene. name selects the test name and, for two cases, the text built in the test
// body; message is matched as a substring, so it may leave out the file name and other leading
// parts.
struct BrokenCase {
    const char* name;
    std::string scene;
    const char* message;  // must appear in the one reported fault
};

// A scene of one object with one component: `fields` are the component's fields as JSON members.
std::string one_component(std::string_view type, std::string_view fields, std::string_view object = "A") {
    // The arguments are pasted in without escaping, so fields has to be valid JSON members already
    // and the names must not contain quotes.
    std::string component = "{\"type\": \"" + std::string(type) + "\"";
    // The comma is added only when there are fields: type "Nope" with none gives {"type": "Nope"},
    // with no trailing comma to cause a different error.
    if (!fields.empty()) component += ", " + std::string(fields);
    return "{\"objects\": [{\"name\": \"" + std::string(object) + "\", \"components\": [" + component +
           "}]}]}";
}

// Each case runs as a test of its own, with a fresh folder and world.
class BrokenScenes : public SceneLoading, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenScenes, AreRefusedWithFileObjectPathAndFieldAndLeaveTheCurrentSceneAlone) {
    const BrokenCase& c = GetParam();
    std::string text = c.scene;
    // These two texts are built here because they do not fit the table well: this one is 19000
    // nested arrays, far past the limit of 256 levels that the expected message names.
    if (std::string_view(c.name) == "NestedTooDeeply")
        text = std::string(19000, '[') + std::string(19000, ']');
    // The zero byte is appended as a char so that the std::string keeps it and the bytes behind
    // it. What precedes it is a complete scene, so only the trailing bytes can cause the refusal.
    if (std::string_view(c.name) == "TrailingBytesAfterANul")
        text = std::string(R"({"objects": []})") + '\0' + "junk";
    auto file = dir.write("broken.json", text);
    WorldOptions wo;
    wo.assets_dir = dir.path.string();
    World w(wo);
    // Stands for the current scene. A load that cleared the world before it had checked the file
    // would lose this object.
    w.create_object("Survivor");
    std::vector<std::string> errors;
    EXPECT_FALSE(w.scenes().load_file_now(file, 1, &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    EXPECT_NE(w.find("Survivor"), nullptr);
    // A count of one means that objects built before the error was found are gone too, not merely
    // that Survivor is still there.
    EXPECT_EQ(w.objects().size(), 1u);
}

// The last argument turns each name into part of a test name, so names must be unique and made of
// letters, digits or underscores. Several numbers sit just past a type's limit: 3000000000 exceeds
// the 2147483647 of a 32-bit int, and 1e39 exceeds the roughly 3.4e38 of a float, so both are
// field errors. 1e400 is too large even for a double, so it is already refused as bad JSON. Where
// a field has its own range, as font_size does, the message gives that range instead.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenScenes,
    ::testing::Values(
        BrokenCase{"UnknownComponent", one_component("Nope", ""), "object \"A\": unknown component \"Nope\""},
        BrokenCase{
            "UnknownField",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestFixture", "cuont": 1}]}]}]})",
            "object \"A/B\": component TestFixture: unknown field \"cuont\""},
        BrokenCase{"WrongType", one_component("TestFixture", R"("count": "four")"),
                   "field \"count\": expected number, got string"},
        BrokenCase{"NotAWholeNumber", one_component("TestFixture", R"("count": 1.5)"),
                   "field \"count\": expected a whole number"},
        BrokenCase{"ReferenceToNothing", one_component("TestFixture", R"("target": "Ghost")"),
                   "field \"target\": reference to nothing: no object \"Ghost\""},
        BrokenCase{"ComponentMissingOnTarget", one_component("TestFixture", R"("spy": "A")"),
                   "field \"spy\": object \"A\" has no TestSpy component"},
        BrokenCase{"BadEnum", one_component("TestFixture", R"("mood": "Angry")"),
                   "unknown value \"Angry\" (one of \"Calm\", \"Alert\", \"Hunting\")"},
        BrokenCase{"BadRecordField", one_component("TestFixture", R"("entries": [{"key": "k", "valu": 1}])"),
                   "field \"entries\": [0]: unknown field \"valu\""},
        BrokenCase{"UnknownLayer", R"({"objects": [{"name": "A", "layer": "Nowhere"}]})",
                   "unknown layer \"Nowhere\""},
        BrokenCase{"MissingTemplate", R"({"objects": [{"name": "A", "template": "templates/none.json"}]})",
                   "cannot read the file"},
        BrokenCase{"BadJson", "{\n  \"objects\": [\n    {\"name\": \"A\",,}\n  ]\n}", "line 3: bad JSON"},
        BrokenCase{"NoObjects", R"({"name": "x"})", "\"objects\" must be an array"},
        // Values the field descriptions' rules and types refuse.
        BrokenCase{"OutsideItsRange", one_component("TestFixture", R"("ratio": 1.5)"),
                   "object \"A\": component TestFixture: field \"ratio\": 1.5 is outside 0 to 1"},
        BrokenCase{"BelowItsMinimum", one_component("TestFixture", R"("laps": 0)"),
                   "field \"laps\": 0 is below 1"},
        BrokenCase{"EmptyWhereAValueIsNeeded", one_component("TestFixture", R"("names": [])"),
                   "field \"names\": must not be empty"},
        BrokenCase{"WholeNumberTooLargeForTheField", one_component("TestFixture", R"("count": 3000000000)"),
                   "field \"count\": 3000000000 is out of range"},
        BrokenCase{"EnumNumberPastItsNames", one_component("TestFixture", R"("mood": 7)"),
                   "field \"mood\": 7 is not one of the values 0 to 2"},
        BrokenCase{"EnumNumberNotWhole", one_component("TestFixture", R"("mood": 1.5)"),
                   "field \"mood\": 1.5 is not one of the values 0 to 2"},
        BrokenCase{"CapsuleAxisPastItsNames", one_component("CapsuleCollider", R"("axis": 7)"),
                   "component CapsuleCollider: field \"axis\": 7 is not one of the values 0 to 2"},
        BrokenCase{"TextAlignmentNotWhole", one_component("Text", R"("alignment": 1.5)"),
                   "field \"alignment\": 1.5 is not one of the values"},
        BrokenCase{"FontSizePastAnInt", one_component("Text", R"("font_size": 3000000000)"),
                   "field \"font_size\": 3000000000 is outside 1 to 1024"},
        BrokenCase{"NavMeshPolygonOfTooManyCorners",
                   one_component("NavMeshSettings", R"("verts_per_poly": 99)", "N"),
                   "component NavMeshSettings: field \"verts_per_poly\": 99 is outside 3 to 6"},
        BrokenCase{"NavMeshCellOfNoSize", one_component("NavMeshSettings", R"("cell_size": 0)", "N"),
                   "field \"cell_size\": 0 is not above 0"},
        BrokenCase{"CanvasMatchOutsideItsRange", one_component("Canvas", R"("match": 2)", "C"),
                   "component Canvas: field \"match\": 2 is outside 0 to 1"},
        BrokenCase{"CanvasOfNoSize", one_component("Canvas", R"("reference_resolution": [800, 0])", "C"),
                   "field \"reference_resolution\": [1]: 0 is not above 0"},
        BrokenCase{"PositionTooLargeForAFloat", R"({"objects": [{"name": "A", "position": [1, 1e39, 0]}]})",
                   "object \"A\": \"position\": [1]: 1e+39 is out of range"},
        // Files that once ended the process.
        BrokenCase{"NumberTooLargeForADouble", R"({"objects": [{"name": "A", "position": [-1, 1e400, 4]}]})",
                   "bad JSON: a number out of range"},
        BrokenCase{"NestedTooDeeply", "", "line 1: bad JSON: nested more than 256 levels deep"},
        BrokenCase{"TrailingBytesAfterANul", "", "line 1: bad JSON: a NUL byte"},
        BrokenCase{"AbsoluteTemplatePath", R"({"objects": [{"name": "A", "template": "/dev/zero"}]})",
                   "object \"A\": \"template\": /dev/zero: outside the assets folder"},
        BrokenCase{"TemplatePathOutOfTheFolder",
                   R"({"objects": [{"name": "A", "template": "../../etc/shadow"}]})",
                   "\"template\": ../../etc/shadow: outside the assets folder"},
        BrokenCase{"TemplatePathThatIsAFolder", R"({"objects": [{"name": "A", "template": "."}]})",
                   "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Templates that place copies of themselves, or of each other many times over, are refused with
// the file and the object path before memory runs out.
// Scene data given as text joins the world beside what is there, whole or not at all.
TEST_F(SceneLoading, SceneTextIsAddedWholeOrRefusedWithItsFaultsNamed) {
    struct Case {
        const char* name;
        const char* text;
        const char* fault;  // empty: accepted
    };
    // In the second case A is valid and comes before the bad C, so it shows whether anything of A
    // survives or runs when a later object is refused.
    const Case cases[] = {
        {"accepted",
         R"({"objects": [{"name": "A", "components": [{"type": "TestSpy"}], "children": [{"name": "B"}]}]})",
         ""},
        {"a bad field",
         R"({"objects": [{"name": "A", "components": [{"type": "TestSpy"}]},
                         {"name": "C", "components": [{"type": "TestFixture", "laps": 0}]}]})",
         "text.json: object \"C\": component TestFixture: field \"laps\""},
        {"not JSON", R"({"objects": [)", "text.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps objects accepted in one from affecting the count in the
        // next.
        World w;
        w.create_object("Survivor");
        test::CallLog log;
        test::Spy::global_log = &log;
        auto result = load_scene_text(w, c.text, "text.json");
        // log is local to this iteration, so the static pointer must be cleared before it goes out
        // of scope, and before the world destroys its objects.
        test::Spy::global_log = nullptr;
        EXPECT_NE(w.find("Survivor"), nullptr);
        if (*c.fault == '\0') {
            // The streamed text is evaluated only if the check fails, so errors[0] is not read
            // while the list is empty.
            EXPECT_TRUE(result.ok()) << result.errors[0];
            EXPECT_NE(w.find("A/B"), nullptr);
            // Only A carries a Spy, so its two calls are the whole log and child B adds none.
            EXPECT_EQ(log.calls, (std::vector<std::string>{"A.created", "A.enabled"}));
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_NE(result.errors[0].find(c.fault), std::string::npos) << result.errors[0];
            EXPECT_EQ(w.objects().size(), 1u) << "nothing of the refused scene stays";
            // An empty log shows that the text is checked in full before any object is created or
            // enabled in the lifecycle sense; A would otherwise have reported itself.
            EXPECT_TRUE(log.calls.empty());
        }
    }
}

// Content checked without running it: scenes and templates are built (the inspection sees the
// objects) but no object's lifecycle runs, and the faults are the loader's own.
TEST_F(SceneLoading, ADryBuildNamesTheFaultsAndRunsNothingOfTheContent) {
    struct Case {
        const char* name;
        const char* doc;
        // In the faulty scene this is A, the sound object, which must be there for the inspection
        // even though C is refused.
        const char* built;  // the object the inspection finds
        const char* fault;  // empty: sound
    };
    const Case cases[] = {
        {"a sound scene", R"({"objects": [{"name": "A", "components": [{"type": "TestSpy"}]}]})", "A", ""},
        {"a sound template", R"({"object": {"name": "T", "components": [{"type": "TestSpy"}]}})", "T", ""},
        {"a scene with a bad field",
         R"({"objects": [{"name": "A", "components": [{"type": "TestSpy"}]},
                         {"name": "C", "components": [{"type": "TestFixture", "laps": 0}]}]})",
         "A", "check.json: object \"C\": component TestFixture: field \"laps\": 0 is below 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto doc = parse_json(c.doc, "check.json", &error);
        // This must be an ASSERT, because doc is dereferenced below.
        ASSERT_TRUE(doc) << error;
        test::CallLog log;
        test::Spy::global_log = &log;
        bool found = false;
        // dry_build builds in a world of its own and hands it to the callback, together with the
        // list to which the callback may add faults. The callback runs even if the builder found
        // faults, so found has to be true in each case.
        auto faults =
            dry_build(*doc, "check.json", dir.path.string(), [&](World& w, std::vector<std::string>& more) {
                found = w.find_including_inactive(c.built) != nullptr;
                // A marker entry: its place in the returned list shows the order in which faults
                // are gathered.
                more.push_back("inspected");
            });
        test::Spy::global_log = nullptr;
        EXPECT_TRUE(found);
        EXPECT_TRUE(log.calls.empty()) << log.calls[0];
        ASSERT_FALSE(faults.empty());
        EXPECT_EQ(faults.back(), "inspected") << "the inspection's faults come after the builder's";
        if (*c.fault == '\0') {
            // For sound content the marker is the only entry, so a size of one means that the
            // builder itself reported nothing.
            EXPECT_EQ(faults.size(), 1u) << faults[0];
        } else {
            EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
        }
    }
}

TEST_F(SceneLoading, TemplatesThatMultiplyWithoutEndAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> templates;
        const char* message;
    };
    // Eight copies of the next template at each of six levels: 8^6 objects.
    std::vector<std::pair<std::string, std::string>> wide;
    // Writes t0.json to t5.json, each placing the next one eight times. The lowest level alone
    // would have 8 * 8 * 8 * 8 * 8 * 8 = 262144 objects, well above the limit of 50000.
    for (int level = 0; level < 6; ++level) {
        std::string children;
        for (int i = 0; i < 8; ++i)
            children += fmt::format("{}{{\"template\": \"t{}.json\", \"name\": \"C{}\"}}", i ? ", " : "",
                                    level + 1, i);
        // Doubled braces are how fmt writes a literal brace; the single pairs are the places for
        // the level and the children.
        wide.emplace_back(
            fmt::format("t{}.json", level),
            fmt::format(R"({{"object": {{"name": "L{}", "children": [{}]}}}})", level, children));
    }
    // t6.json places nothing, so the chain ends and only the object limit, not the check for
    // cycles, can refuse it.
    wide.emplace_back("t6.json", R"({"object": {"name": "Leaf"}})");
    // The first two cases are cycles, one direct and one from t0.json through t1.json and back,
    // and both are reported against t0.json. The third has no cycle and has to be stopped by
    // counting.
    const Case cases[] = {
        {"itself twice",
         {{"t0.json",
           R"({"object":{"name":"T","children":[{"template":"t0.json","name":"L"},{"template":"t0.json","name":"R"}]}})"}},
         "t0.json places itself ("},
        {"through another",
         {{"t0.json", R"({"object":{"name":"A","children":[{"template":"t1.json","name":"B"}]}})"},
          {"t1.json", R"({"object":{"name":"B","children":[{"template":"t0.json","name":"A"}]}})"}},
         "t0.json places itself ("},
        {"wide without a cycle", wide, "more than 50000 objects in one load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own folder, because all of them define a different t0.json.
        SceneDir d;
        for (auto& [name, text] : c.templates) d.write(name, text);
        auto file = d.write("scene.json", R"({"objects": [{"name": "Top", "template": "t0.json"}]})");
        WorldOptions wo;
        wo.assets_dir = d.path.string();
        World w(wo);
        std::vector<std::string> errors;
        EXPECT_FALSE(w.scenes().load_file_now(file, 1, &errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        // The closing quote is left out of the pattern on purpose, so it matches Top itself as
        // well as a deeper path such as Top/L.
        EXPECT_NE(errors[0].find("object \"Top"), std::string::npos) << errors[0];
        // The world began empty, so nothing built before the refusal may remain in it.
        EXPECT_TRUE(w.objects().empty());
    }
}

TEST_F(SceneLoading, BuildListLoadsByIndexAndNameAtTheEndOfTheFrameReplacingAllButKeptObjects) {
    dir.write("build.json", R"({"scenes": ["scenes/zero.json", "scenes/one.json"]})");
    dir.write("scenes/zero.json", R"({"name": "Launch", "objects": [{"name": "Splash"}]})");
    dir.write("scenes/one.json",
              R"({"name": "Level1", "objects": [{"name": "Hero", "components": [{"type": "TestSpy"}]}]})");
    Trace trace;
    WorldOptions wo;
    wo.assets_dir = dir.path.string();
    wo.trace = &trace;
    World w(wo);
    std::string error;
    ASSERT_TRUE(w.scenes().load_build_list(&error)) << error;
    // load only asks for the scene; the change happens during the next step, so running code does
    // not lose its objects in the middle of a frame.
    w.scenes().load(0);
    w.step(kFrame);
    ASSERT_NE(w.find("Splash"), nullptr);
    auto& kept = w.create_object("Ads");
    // Marks the object to outlive scene changes. Splash has no such mark and is gone after the
    // second load.
    w.keep_across_loads(kept);

    // Takes the name from the build list's scenes instead of an index. The returned operation
    // stays readable across steps, which is how progress is followed.
    auto op = w.scenes().load_async("Level1");
    w.step(kFrame);
    EXPECT_FALSE(op->is_done());  // a background load shows its progress for a frame
    EXPECT_EQ(op->progress(), 0.0f);
    EXPECT_NE(w.find("Splash"), nullptr);
    // The second step does the replacement, one step later than a plain load would.
    w.step(kFrame);
    EXPECT_TRUE(op->is_done());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(w.find("Splash"), nullptr);
    EXPECT_NE(w.find("Hero"), nullptr);
    EXPECT_NE(w.find("Ads"), nullptr);
    EXPECT_EQ(w.scenes().active_build_index(), 1);

    std::vector<std::string> scene_lines;
    // Only scene events are kept, so other trace lines cannot shift the positions checked below.
    for (auto& l : trace.lines())
        if (l.find("\"ev\":\"scene\"") != std::string::npos) scene_lines.push_back(l);
    // The two loads account for four lines, a request and a completion each, so positions 2 and 3
    // belong to Level1.
    ASSERT_EQ(scene_lines.size(), 4u);
    EXPECT_NE(scene_lines[2].find("\"op\":\"load\",\"index\":1,\"name\":\"Level1\",\"async\":true"),
              std::string::npos);
    EXPECT_NE(scene_lines[3].find("\"op\":\"loaded\",\"index\":1"), std::string::npos);
}

TEST_F(SceneLoading, ABrokenSceneInTheBuildListIsRefusedAtRunTimeAndTheGameGoesOn) {
    dir.write("build.json", R"({"scenes": ["scenes/zero.json", "scenes/bad.json"]})");
    dir.write("scenes/zero.json", R"({"objects": [{"name": "Splash"}]})");
    // The file is valid JSON and the component type is what is unknown, so the refusal comes while
    // building and not while parsing.
    dir.write("scenes/bad.json", R"({"objects": [{"name": "X", "components": [{"type": "Ghost"}]}]})");
    WorldOptions wo;
    wo.assets_dir = dir.path.string();
    World w(wo);
    // A null pointer is accepted here when the caller does not want the error text.
    ASSERT_TRUE(w.scenes().load_build_list(nullptr));
    w.scenes().load(0);
    w.step(kFrame);
    LogCapture cap;
    w.scenes().load(1);
    w.step(kFrame);
    EXPECT_TRUE(cap.contains("unknown component \"Ghost\""));
    // The refused load happened during the step above, and the scene that was running is still in
    // place.
    EXPECT_NE(w.find("Splash"), nullptr);
    w.scenes().load(7);
    // An index outside the list is reported by the call itself, with no step needed.
    EXPECT_TRUE(cap.contains("no scene with build index 7"));
}

// A background load that cannot start or fails on the way says so: done, failed and why, with the
// current scene kept; one that works is done and not failed.
TEST_F(SceneLoading, ABackgroundLoadThatFailsIsDoneFailedAndSaysWhy) {
    // The null entry keeps its position, so index 3 exists but has no scene and the entries after
    // it keep their numbers. Index 4 names a file that is not written, and 12 is past the end of
    // the six entries.
    dir.write("build.json", R"({"scenes": ["scenes/zero.json", "scenes/bad.json", "scenes/torn.json",
                                           null, "scenes/gone.json", "scenes/one.json"]})");
    dir.write("scenes/zero.json", R"({"name": "Launch", "objects": [{"name": "Splash"}]})");
    dir.write("scenes/bad.json",
              R"({"name": "Bad", "objects": [{"name": "X", "components": [{"type": "Ghost"}]}]})");
    dir.write("scenes/torn.json", R"({"name": "Torn", "objects": [)");
    dir.write("scenes/one.json", R"({"name": "One", "objects": [{"name": "Hero"}]})");
    struct Case {
        int index;
        bool fails;
        std::string why;
    };
    // The messages differ with how far the load gets. "Bad" is the name inside the JSON, which
    // could be parsed, while "torn" and "gone" are the file names without extension, since no
    // scene name could be read from those files.
    const Case cases[] = {
        {3, true, "no scene with build index 3 in the build list"},
        {12, true, "no scene with build index 12 in the build list"},
        {1, true, "scene \"Bad\" refused: 1 fault(s)"},
        {2, true, "scene \"torn\" not loaded"},
        {4, true, "scene \"gone\" not loaded"},
        {5, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        WorldOptions wo;
        wo.assets_dir = dir.path.string();
        World w(wo);
        ASSERT_TRUE(w.scenes().load_build_list(nullptr));
        w.scenes().load(0);
        w.step(kFrame);
        LogCapture cap;
        auto op = w.scenes().load_async(c.index);
        // A background load that works needs two steps, as the build list test shows; the third
        // leaves a spare frame.
        for (int i = 0; i < 3; ++i) w.step(kFrame);
        EXPECT_TRUE(op->is_done());
        EXPECT_EQ(op->failed(), c.fails);
        EXPECT_NE(op->error().find(c.why), std::string::npos) << op->error();
        // Splash must be present exactly when the load fails; in the one case that works, Hero's
        // scene has replaced it.
        EXPECT_EQ(w.find("Splash") != nullptr, c.fails) << "a failed load keeps the current scene";
    }
}

TEST_F(SceneLoading, ObjectsOfALoadedSceneGetCreatedAndEnabledInOrderAfterTheOldSceneIsGone) {
    test::CallLog log;
    dir.write("a.json", R"({"objects": [{"name": "Old", "components": [{"type": "TestSpy"}]}]})");
    auto b = dir.write("b.json", R"({"objects": [{"name": "New1", "components": [{"type": "TestSpy"}]},
                                              {"name": "New2", "components": [{"type": "TestSpy"}]}]})");
    World w;
    // Loaded before the log is attached, so the creation and enabling of Old do not appear in the
    // expected list.
    ASSERT_TRUE(w.scenes().load_file_now(dir.path / "a.json", 0, nullptr));
    test::Spy::global_log = &log;
    ASSERT_TRUE(w.scenes().load_file_now(b, 1, nullptr));
    test::Spy::global_log = nullptr;
    // The old object is disabled and destroyed before a new one is created, and New1 is fully
    // enabled before New2 is created, so the calls are not grouped by kind.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Old.disabled", "Old.destroyed", "New1.created",
                                                   "New1.enabled", "New2.created", "New2.enabled"}));
    EXPECT_NE(w.find("New1"), nullptr);
    EXPECT_NE(w.find("New2"), nullptr);
}

}  // namespace
}  // namespace si
