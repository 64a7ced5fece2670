// The `silent-isle` command as a player or tester uses it: settings across processes, a damaged
// settings file, the validator, and bad command lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace si {
namespace {

using test::run_game;
using test::TempFolder;
namespace fs = std::filesystem;

// Each test runs the command through run_game and judges it by its exit code, its standard output
// and its error output alone. A TempFolder holds the settings store, passed as --data-dir, and the
// files a test writes, so nothing carries over from one test to the next. Within a test the order
// of runs matters, because a later run reads what an earlier one left in the folder. Output of
// settings get and list is mostly compared whole, while messages are searched for as parts of a
// longer text.
TEST(SettingsCommand, ValuesRoundTripAcrossProcesses) {
    TempFolder tmp;
    // Only the path is formed here. Nothing in the test creates the folder, so the first set must
    // do it.
    std::string dir = (tmp.path / "data").string();
    EXPECT_EQ(run_game({"settings", "set", "LevelsUnlocked", "4", "--data-dir", dir}, tmp.path).exit_code, 0);
    EXPECT_EQ(run_game({"settings", "set", "showConsent", "1", "--data-dir", dir}, tmp.path).exit_code, 0);
    auto got = run_game({"settings", "get", "LevelsUnlocked", "--data-dir", dir}, tmp.path);
    EXPECT_EQ(got.exit_code, 0);
    EXPECT_EQ(got.out, "4\n");
    auto list = run_game({"settings", "list", "--data-dir", dir}, tmp.path);
    // One line per stored key. This order is both the order of setting and byte order ("L" sorts
    // before "s"), so the test does not settle which of the two the command follows.
    EXPECT_EQ(list.out, "LevelsUnlocked 4\nshowConsent 1\n");
    // setConsent is a key the game uses, but it was never set here: get must fail instead of
    // printing a default.
    auto missing = run_game({"settings", "get", "setConsent", "--data-dir", dir}, tmp.path);
    EXPECT_NE(missing.exit_code, 0);
    EXPECT_NE(missing.err.find("\"setConsent\" is not stored"), std::string::npos);
}

TEST(SettingsCommand, AnUnknownKeyOrAnUnplayableValueIsWarnedAboutAndStoredAnyway) {
    struct Case {
        std::vector<std::string> set;  // key, value
        std::string warning;           // empty: none
    };
    // Keys are compared with their case, so levelsunlocked is foreign to the game. LevelsUnlocked
    // is tried past its range (99) and on its upper edge (8), where no warning may appear.
    const std::vector<Case> cases = {
        {{"Foo", "1"},
         "warning: the game does not use the key \"Foo\" (it uses LevelsUnlocked, showConsent, "
         "setConsent, Coming_From_OtherScene); stored anyway"},
        {{"levelsunlocked", "2"}, "does not use the key \"levelsunlocked\""},
        {{"LevelsUnlocked", "99"},
         "warning: LevelsUnlocked 99 is outside what play stores (1 to 8); stored anyway"},
        {{"setConsent", "2"}, "warning: setConsent 2 is outside what play stores (0 to 1)"},
        {{"LevelsUnlocked", "8"}, ""},
        {{"Coming_From_OtherScene", "1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set[0] + " " + c.set[1]);
        // A new folder for each case: LevelsUnlocked comes up twice, and a value kept from the
        // earlier case could hide a set that stored nothing.
        TempFolder tmp;
        std::string dir = (tmp.path / "data").string();
        auto set = run_game({"settings", "set", c.set[0], c.set[1], "--data-dir", dir}, tmp.path);
        EXPECT_EQ(set.exit_code, 0);
        // An empty text is found at position 0 of any string, so a case without a warning needs
        // its own check: the word must not occur at all.
        if (c.warning.empty())
            EXPECT_EQ(set.err.find("warning"), std::string::npos) << set.err;
        else
            EXPECT_NE(set.err.find(c.warning), std::string::npos) << set.err;
        // The warning changes nothing in what is stored: the value comes back exactly as it was
        // typed.
        EXPECT_EQ(run_game({"settings", "get", c.set[0], "--data-dir", dir}, tmp.path).out, c.set[1] + "\n");
    }
}

TEST(SettingsCommand, AnEmptyStoreSaysSo) {
    TempFolder tmp;
    // The data folder does not exist yet. Reading it counts as an empty store, not as an error.
    auto list = run_game({"settings", "list", "--data-dir", (tmp.path / "data").string()}, tmp.path);
    EXPECT_EQ(list.exit_code, 0);
    EXPECT_EQ(list.out, "no stored settings\n");
}

TEST(SettingsCommand, ADamagedFileIsReportedMovedAsideAndReplaced) {
    TempFolder tmp;
    fs::path dir = tmp.path / "data";
    // An SQLite database starts with a fixed header, so a file of nothing but "x" cannot be opened
    // as one.
    tmp.write("data/settings.sqlite3", std::string(4096, 'x'));
    // Even a command that only reads has to recover: it succeeds, and the damage is told on the
    // error output.
    auto r = run_game({"settings", "list", "--data-dir", dir.string()}, tmp.path);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.err.find("settings.sqlite3"), std::string::npos) << r.err;
    // The name is matched by its start only (found at position 0), since what follows "corrupt-"
    // is left open. Exactly one such file may exist: none would mean the damaged data was lost.
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("settings.sqlite3.corrupt-") == 0) ++aside;
    EXPECT_EQ(aside, 1);
    // The store must be usable again under its usual name, and the value must survive into the
    // next process.
    EXPECT_EQ(
        run_game({"settings", "set", "LevelsUnlocked", "2", "--data-dir", dir.string()}, tmp.path).exit_code,
        0);
    EXPECT_EQ(run_game({"settings", "get", "LevelsUnlocked", "--data-dir", dir.string()}, tmp.path).out,
              "2\n");
}

// A value that reached only memory is lost when the command ends: set fails, and says why.
TEST(SettingsCommand, ASetThatCannotBeKeptFailsWithAnErrorLine) {
    struct Case {
        const char* name;
        // Sets up the obstacle inside the case's folder and returns the path to pass as
        // --data-dir. In the first case that path is itself a plain file.
        std::function<fs::path(TempFolder&)> make;  // the data folder
        const char* message;
    };
    const Case cases[] = {
        {"the data folder is a file", [](TempFolder& t) { return t.write("data", "not a folder"); }, "data"},
        {"the file is a link",
         [](TempFolder& t) {
             fs::create_directories(t.path / "data");
             // The link's target does not exist. Creating a link does not need it to, and a store
             // opened through the link would make the file there.
             fs::create_symlink(t.path / "elsewhere.sqlite3", t.path / "data" / "settings.sqlite3");
             return t.path / "data";
         },
         "symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        fs::path dir = c.make(tmp);
        auto r = run_game({"settings", "set", "LevelsUnlocked", "4", "--data-dir", dir.string()}, tmp.path);
        EXPECT_NE(r.exit_code, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("LevelsUnlocked not stored"), std::string::npos) << r.err;
        // Shows that the link was not followed. In the first case nothing could create this file,
        // so there the check holds by itself.
        EXPECT_FALSE(fs::exists(tmp.path / "elsewhere.sqlite3"));
    }
}

// Files that once ended the validator with a signal: each is refused with its fault named.
TEST(ValidateCommand, FilesThatOnceCrashedItAreRefused) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Each text is well-formed JSON with one fault. 1e400 is beyond the largest double, about
    // 1.8e308, and the 19000 opening brackets are all closed again, so depth alone is wrong there.
    const Case cases[] = {
        {"a number too large", R"({"objects": [{"name": "A", "position": [-1, 1e400, 4]}]})",
         "a number out of range"},
        {"deeply nested arrays", std::string(19000, '[') + std::string(19000, ']'), "nested more than"},
        {"deeply nested children",
         [] {
             // Each round opens an object and an array, so 10000 rounds make 20000 levels, and the
             // outer object with its list makes 20002. The closing loop mirrors them.
             std::string t = R"({"objects": [)";
             for (int i = 0; i < 10000; ++i) t += R"({"name": "N", "children": [)";
             for (int i = 0; i < 10000; ++i) t += "]}";
             return t + "]}";
         }(),
         "nested more than"},
        {"an enum number past its names",
         R"({"objects": [{"name": "A", "components": [{"type": "CapsuleCollider", "axis": 7}]}]})",
         "field \"axis\": 7 is not one of the values 0 to 2"},
        {"a template outside the assets", R"({"objects": [{"name": "A", "template": "/etc/shadow"}]})",
         "/etc/shadow: outside the assets folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        auto file = tmp.write("bad.json", c.text);
        auto r = run_game({"validate", file.string()}, tmp.path);
        // Exactly 1, not just non-zero, so that a run ending with another failing status does not
        // pass as a refusal.
        EXPECT_EQ(r.exit_code, 1) << r.err;
        // The validator's findings go to standard output, whereas the settings commands and bad
        // options report on the error output.
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

TEST(ValidateCommand, ShippedContentIsSoundAndABrokenFileIsRejectedWithWhereAndWhat) {
    TempFolder tmp;
    // Without a file argument the command checks the shipped content.
    auto all = run_game({"validate"}, tmp.path);
    EXPECT_EQ(all.exit_code, 0) << all.out;
    auto bad = tmp.write("bad.json", R"({"objects": [{"name": "Root", "children": [
        {"name": "Panel", "components": [{"type": "SampleClickCounter", "label": "Root/Missing"}]}]}]})");
    auto r = run_game({"validate", bad.string()}, tmp.path);
    EXPECT_NE(r.exit_code, 0);
    // One search for the whole sentence, so file, object path, component, field and reason must
    // stand together in this order.
    EXPECT_NE(
        r.out.find(bad.string() + ": object \"Root/Panel\": component SampleClickCounter: field \"label\": "
                                  "reference to nothing: no object \"Root/Missing\""),
        std::string::npos)
        << r.out;
}

// One key for the flashlight and the throw would switch the light at every throw: the scene is
// refused with both objects named.
TEST(ValidateCommand, AFlashlightOnTheThrowKeyIsRefusedNamingBothObjects) {
    TempFolder tmp;
    // The thrower is given no throw_key, yet the report below names "F": the clash is found
    // against the component's default, not only against keys written in the file.
    auto bad = tmp.write("torch.json",
                         R"({"objects": [{"name": "Player", "components": [{"type": "FpsStoneThrower"}],
        "children": [{"name": "Torch", "components": [{"type": "flashLight", "key": "F"}]}]}]})");
    auto r = run_game({"validate", bad.string()}, tmp.path);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.out.find(bad.string() +
                         ": flashLight on \"Player/Torch\" (key \"F\") and FpsStoneThrower on \"Player\" "
                         "(throw_key \"F\") use the same key"),
              std::string::npos)
        << r.out;
}

// The level's faders must draw below its outcome panels, or the fade to black at the end of the
// level hides them. The shipped level, with its faders moved to the end of the canvas, shows it.
TEST(ValidateCommand, AFaderDrawnAboveAnOutcomePanelIsReported) {
    TempFolder tmp;
    std::ifstream in(fs::path(test::assets_dir()) / "scenes" / "demo_level.json");
    auto scene = nlohmann::json::parse(in);
    // Points into scene, so the edits made through it below end up in the text that is dumped.
    nlohmann::json* canvas = nullptr;
    for (auto& o : scene["objects"])
        if (o["name"] == "Canvas") canvas = &o;
    ASSERT_NE(canvas, nullptr);
    auto& children = (*canvas)["children"];
    nlohmann::json fade_image;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]["name"] == "Fade_Image") {
            // The copy comes first because erase destroys the element. The loop then stops, as the
            // next child has slid into index i and going on would skip it.
            fade_image = children[i];
            children.erase(i);
            break;
        }
    // A json value that was never assigned is null, which here means that no child had the name.
    ASSERT_FALSE(fade_image.is_null()) << "the level has no Canvas/Fade_Image";
    // Later children draw above earlier ones, so the last place puts the image over all three
    // panels.
    children.push_back(fade_image);
    auto bad = tmp.write("faded.json", scene.dump());

    auto r = run_game({"validate", bad.string()}, tmp.path);
    EXPECT_NE(r.exit_code, 0);
    // One misplaced fader has to give three reports, one for each panel it covers.
    for (const char* panel : {"Level_Complete", "Level_Fail", "LastPanel"})
        EXPECT_NE(r.out.find(bad.string() +
                             ": object \"Canvas/Fade_Image\": the Fade_Image draws above the outcome "
                             "panel \"Canvas/" +
                             std::string(panel) + "\""),
                  std::string::npos)
            << r.out;
}

struct BadCommandLine {
    std::vector<std::string> args;
    // Text that the error line must contain, in most cases the offending argument itself.
    const char* says;
};

TEST(CommandLine, BadOptionsGetOneClearLineAndANonZeroExit) {
    TempFolder tmp;
    // The last case has no bad value: --seconds and --frames are each fine alone, and only the
    // pair is refused.
    const BadCommandLine cases[] = {
        {{"--headless", "--frobnicate"}, "--frobnicate"},
        {{"--headless", "--build-index", "12"}, "12"},
        {{"--headless", "--scene", "/no/such/scene.json"}, "/no/such/scene.json"},
        {{"--headless", "--input", "/no/such/input.json"}, "/no/such/input.json"},
        {{"--headless", "--dt", "fast"}, "fast"},
        {{"--headless", "--seconds", "1", "--frames", "3"}, "excludes"},
    };
    for (const auto& c : cases) {
        auto r = run_game(c.args, tmp.path);
        EXPECT_NE(r.exit_code, 0) << c.args.back();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // One line break means one line: no usage text may follow the message.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(CommandLine, ABrokenInputScriptIsRefusedBeforeTheRunStarts) {
    TempFolder tmp;
    // The script is well-formed apart from the misspelt key name, so that name is the only reason
    // to refuse it.
    auto input = tmp.write("input.json", R"([{"at": 0, "key": "Retrun", "down": true}])");
    auto r =
        run_game({"--headless", "--frames", "1", "--input", input.string(), "--data-dir", tmp.path.string()},
                 tmp.path);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("Retrun"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace si
