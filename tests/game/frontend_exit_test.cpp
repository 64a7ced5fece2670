// The exit dialog: Escape and the quit button open it once, its flags guard each move, it stops
// and restarts time, asks for the exit interstitial, and only one copy lives through a run.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "game/ads/ads_manager.h"
#include "game/frontend/exit.h"
#include "kits/tween/tween_panel.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;

// Drives one exit dialog in a small world and checks its flags, panel, time scale and ads
// together. The constructor creates the AdsManager and then the dialog with its panel, and steps
// one frame, so each test starts with a dialog that has already run. Tests act through Escape or
// direct calls, then read the component's flags and count ad requests in the trace, which adds up
// over the whole test.
struct ExitDialog : ::testing::Test {
    // Declared before the world, which holds a pointer to it: members are destroyed in reverse
    // order, so the trace outlives the world.
    si::Trace trace;
    si::World w{si::WorldOptions{.trace = &trace}};
    exit* dialog = nullptr;
    si::TweenPanel* panel = nullptr;

    ExitDialog() {
        w.create_object("AdsManager").add_component<AdsManager>();
        dialog = &make("ExitDialog");
        panel = dialog->ExitPanel->get_component<si::TweenPanel>();
        run_frames(w, 1);
    }
    exit& make(const std::string& name) {
        auto& root = w.create_object(name);
        auto& p = w.create_object("ExitPanel", &root);
        p.add_component<si::TweenPanel>();
        auto& e = root.add_component<exit>();
        e.ExitPanel.reset(&p);
        return e;
    }
    // Key down for one frame and up for the next, so that a second call counts as a new press and
    // not as a key still held.
    void press_escape() {
        w.input().key_event(si::Key::Escape, true);
        run_frames(w, 1);
        w.input().key_event(si::Key::Escape, false);
        run_frames(w, 1);
    }
    int exit_ads() const {
        int n = 0;
        for (auto& l : trace.lines()) {
            auto j = nlohmann::json::parse(l);
            // The comparison yields 0 or 1, so n grows by one per matching line: 1 after the first
            // opening, 2 after the second.
            n += j["ev"] == "ad" && j["op"] == "ShowInterstitial" && j["arg"] == 7;
        }
        return n;
    }
};

TEST_F(ExitDialog, EscapeOpensItOnceAndAgainOnlyAfterItWasClosed) {
    press_escape();
    EXPECT_TRUE(panel->is_open());
    EXPECT_TRUE(dialog->exitcall);
    EXPECT_FALSE(dialog->closepanel);
    EXPECT_EQ(w.time().time_scale(), 0.0);
    EXPECT_EQ(exit_ads(), 1);

    press_escape();  // open already: nothing
    dialog->Exit();
    EXPECT_TRUE(panel->is_open());
    EXPECT_EQ(exit_ads(), 1);

    dialog->exitclose();
    EXPECT_FALSE(panel->is_open());
    EXPECT_FALSE(dialog->exitcall);
    EXPECT_TRUE(dialog->closepanel);
    EXPECT_EQ(w.time().time_scale(), 1.0);
    dialog->exitclose();  // closed already: nothing
    EXPECT_FALSE(panel->is_open());

    press_escape();
    EXPECT_TRUE(panel->is_open());
    EXPECT_EQ(exit_ads(), 2);
}

TEST_F(ExitDialog, ClosingBeforeAnyOpeningTogglesThePanelOpenAndRestartsTime) {
    w.time().set_time_scale(0);  // e.g. a paused level
    dialog->exitclose();
    EXPECT_TRUE(panel->is_open());
    EXPECT_EQ(w.time().time_scale(), 1.0);
    dialog->Exit();
    // The earlier close had left the panel open, so this call toggles it shut, while the flag and
    // the time scale change as in a normal opening.
    EXPECT_FALSE(panel->is_open());
    EXPECT_TRUE(dialog->exitcall);
    EXPECT_EQ(w.time().time_scale(), 0.0);
}

TEST_F(ExitDialog, OneDialogPerRunAndTheSurvivorKeepsServingEscape) {
    EXPECT_TRUE(dialog->object().kept_across_loads());
    EXPECT_EQ(exit::shared().instanc.get(), &dialog->object());
    // The object can no longer be found after the next frame, so this reference must not be used
    // beyond it.
    exit& copy = make("ExitDialog2");
    w.input().key_event(si::Key::Escape, true);  // pressed in the copy's first frame
    run_frames(w, 1);
    w.input().key_event(si::Key::Escape, false);
    EXPECT_EQ(w.find("ExitDialog2"), nullptr);
    (void)copy;
    EXPECT_TRUE(panel->is_open());
    // One request, not two: the copy did not answer the same key press.
    EXPECT_EQ(exit_ads(), 1);
}

TEST_F(ExitDialog, YesQuitsTheGame) {
    EXPECT_FALSE(w.app().quit_requested());
    dialog->invoke("Quit");
    EXPECT_TRUE(w.app().quit_requested());
}

}  // namespace
}  // namespace game
