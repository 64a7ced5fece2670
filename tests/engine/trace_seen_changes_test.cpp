// The trace events for what a player sees change: a button's interactable flag, an image's alpha
// and fill amount, a background load's progress; and how the trace writes numbers.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/trace.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace si {
namespace {

using json = nlohmann::json;
using test::kFrame;
using test::run_frames;

// The values of every event of one kind, in order.
std::vector<json> values(const Trace& trace, const std::string& ev) {
    std::vector<json> out;
    for (auto& line : trace.lines()) {
        json j = json::parse(line);
        if (j["ev"] == ev) out.push_back(j["value"]);
    }
    return out;
}

struct Ui {
    Trace trace;
    World world;
    SceneObject& canvas;
    Image& image;
    Button& button;
    Ui()
        : world([this] {
              WorldOptions wo;
              wo.trace = &trace;
              return wo;
          }()),
          canvas(world.create_object("Canvas")),
          image(world.create_object("Btn", &canvas).add_component<Image>()),
          button(image.object().add_component<Button>()) {
        canvas.add_component<Canvas>();
        run_frames(world, 1);
    }
};

TEST(TraceOfSeenChanges, InteractableAndFillShowOnlyChangesAlphaEverySetAndTheEndOfAFade) {
    Ui ui;
    ui.button.set_interactable(true);  // no change
    ui.button.set_interactable(false);
    ui.button.set_interactable(false);
    ui.button.set_interactable(true);
    EXPECT_EQ(values(ui.trace, "interactable"), (std::vector<json>{false, true}));

    ui.image.set_fill_amount(1.0f);  // no change
    ui.image.set_fill_amount(0.3f);
    ui.image.set_fill_amount(0.3f);
    ui.image.set_fill_amount(7.0f);  // clamped to 1
    EXPECT_EQ(values(ui.trace, "fill"), (std::vector<json>{0.3, 1}));

    // Opaque black, then set to 0 and faded to 1 over three frames: an event when set, none on
    // the way, one when the fade ends; half the colour's alpha halves what shows.
    ui.image.color = Color{0, 0, 0, 1};
    ui.image.set_drawn_alpha(0.0f);
    ui.image.cross_fade_alpha(1.0f, 0.05f, false);
    run_frames(ui.world, 2);
    EXPECT_EQ(values(ui.trace, "alpha"), (std::vector<json>{0}));
    run_frames(ui.world, 1);
    EXPECT_EQ(values(ui.trace, "alpha"), (std::vector<json>{0, 1}));
    ui.image.color.a = 0.5f;
    ui.image.set_drawn_alpha(0.6f);
    EXPECT_EQ(values(ui.trace, "alpha"), (std::vector<json>{0, 1, 0.3}));

    for (auto& line : ui.trace.lines()) {
        json j = json::parse(line);
        if (j["ev"] == "alpha" || j["ev"] == "fill" || j["ev"] == "interactable") {
            EXPECT_EQ(j["path"], "Canvas/Btn");
        }
    }
}

TEST(TraceOfSeenChanges, ABackgroundLoadShowsItsProgressEachFrameEndItChanges) {
    test::TempFolder dir;
    dir.write("build.json", R"({"scenes": ["a.json", "b.json"]})");
    dir.write("a.json", R"({"name": "A", "objects": []})");
    dir.write("b.json", R"({"name": "B", "objects": []})");
    Trace trace;
    WorldOptions wo;
    wo.trace = &trace;
    wo.assets_dir = dir.path.string();
    World w(wo);
    std::string error;
    ASSERT_TRUE(w.scenes().load_build_list(&error)) << error;
    w.scenes().load(0);
    run_frames(w, 3);
    EXPECT_TRUE(values(trace, "progress").empty());  // a load at once has no progress to show
    w.scenes().load_async(1);
    run_frames(w, 1);
    EXPECT_EQ(values(trace, "progress"), (std::vector<json>{0}));
    run_frames(w, 3);
    EXPECT_EQ(values(trace, "progress"), (std::vector<json>{0, 1}));
    const json last = json::parse(trace.lines().back());
    EXPECT_EQ(last["ev"], "progress");
    EXPECT_EQ(last["name"], "B");
    EXPECT_EQ(last["index"], 1);
}

TEST(TraceOfSeenChanges, NumbersAreRoundedToSixPlacesWithoutNegativeZero) {
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {
        {double(0.3f), 0.3}, {1.23456789, 1.234568}, {-1e-9, 0.0}, {-2.5, -2.5}, {1e12 + 0.25, 1e12 + 0.25}};
    for (const Case& c : cases) {
        Trace trace;
        trace.event("probe", {{"value", c.in}});
        const std::string line = trace.lines().back();
        EXPECT_EQ(json::parse(line)["value"].get<double>(), c.out) << line;
        EXPECT_EQ(line.find("-0.0"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace si
