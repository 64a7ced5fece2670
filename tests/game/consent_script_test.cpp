// The consent dialog: asked once, the answer stored as integers and handed to the ad manager.

#include "game/ads/consent_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/settings/memory_settings.h"
#include "game/ads/ads_manager.h"
#include "game/level/progress.h"
#include "kits/ads/ad_network_sim.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;

// One start of the game's menu: a fresh run on the given stored settings, with the ad manager
// and the consent component, up to and including the component's first frame.
struct Start {
    // Declared before the world, which holds its address: members are destroyed in reverse order,
    // so the trace outlives the world.
    si::Trace trace;
    std::unique_ptr<si::World> w;
    si::LogCapture* log = nullptr;
    ConsentScript* consent = nullptr;
    si::SceneObject* dialog = nullptr;
    std::vector<std::string> opened;
    std::unique_ptr<si::LogCapture> capture;

    // The store belongs to the test and outlives the run, so a second Start on the same settings
    // stands for the game being started again.
    explicit Start(si::SettingsStore& settings, bool dialog_active_in_scene = false) {
        w = std::make_unique<si::World>(si::WorldOptions{.settings = &settings, .trace = &trace});
        // The opener keeps this, so a Start has to stay at the address where it was built.
        w->app().set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        si::AdNetworkSim::of(*w).settings.manual = true;
        auto& ads = w->create_object("AdsManager").add_component<AdsManager>();
        ads.RequestNetworkAppId = ads.RequestNetworkInterstitialId = ads.RequestNetworkBannerId = "id";
        ads.RequestNetworkBigBannerId = ads.RequestNetworkRewardedVideoId = ads.PlacementNetworkGameId = "id";
        dialog = &w->create_object("Dialog");
        dialog->set_active(dialog_active_in_scene);
        auto& o = w->create_object("Consent");
        consent = &o.add_component<ConsentScript>();
        consent->PrivacyPolicy = "https://example.com/privacy";
        consent->dialog.reset(dialog);
        // Capturing begins only once the objects are built, just before the first frame, so the
        // tests can compare whole lists of lines without messages from the set-up.
        capture = std::make_unique<si::LogCapture>();
        log = capture.get();
        run_frames(*w, 1);
    }
    // The consent answers handed to the ad manager, in order.
    std::vector<bool> initialized() const {
        // One entry per call in this run, since each Start has its own trace. An empty list means
        // Initialize was not called, which differs from {false}, a call that passed a refusal.
        std::vector<bool> out;
        for (auto& l : trace.lines()) {
            auto j = nlohmann::json::parse(l);
            if (j["ev"] == "ad" && j["op"] == "Initialize") out.push_back(j["arg"].get<bool>());
        }
        return out;
    }
    // The answer's steps as they happened, from the trace: the dialog switched, stored values,
    // the ad manager's initialization, the time scale and the answer's own log line.
    std::vector<std::string> steps_since(size_t first) const {
        // first is a count of trace lines taken before the action, so the lines from that index on
        // are what came after it.
        std::vector<std::string> out;
        for (size_t i = first; i < trace.lines().size(); ++i) {
            auto j = nlohmann::json::parse(trace.lines()[i]);
            const std::string ev = j.value("ev", "");
            if (ev == "active" && j["path"] == "Dialog")
                out.push_back(j["value"].get<bool>() ? "dialog on" : "dialog off");
            else if (ev == "setting")
                out.push_back(j["key"].get<std::string>() + "=" + std::to_string(j["value"].get<int>()));
            else if (ev == "ad" && j["op"] == "Initialize")
                out.push_back(j["arg"].get<bool>() ? "Initialize(true)" : "Initialize(false)");
            else if (ev == "timescale")
                out.push_back("timescale " + std::to_string(int(j["value"].get<double>())));
            else if (ev == "log" && j["msg"].get<std::string>().rfind("Consent:", 0) == 0)
                out.push_back("log");
        }
        return out;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (auto& l : log->lines()) out.push_back(l.message);
        return out;
    }
};

TEST(Consent, AFirstStartShowsTheDialogAndStopsTimeWithoutInitializingAds) {
    si::MemorySettings settings;
    Start s(settings);
    EXPECT_TRUE(ConsentScript::showConsent());
    EXPECT_TRUE(s.dialog->active_self());
    EXPECT_EQ(s.w->time().time_scale(), 0.0);
    // Spelled as the game logs it, since the whole text is compared.
    EXPECT_EQ(s.lines(), std::vector<std::string>{"Initailizing start called..."});
    EXPECT_TRUE(s.initialized().empty());
    EXPECT_TRUE(si::AdNetworkSim::of(*s.w).requests().empty());
}

TEST(Consent, EachAnswerStoresItsValuesInitializesAdsAndDecidesTheNextStart) {
    struct Case {
        const char* answer;
        int show_consent;  // stored afterwards; -1: not stored
        int set_consent;
        const char* line;
        bool consent;
        bool asked_again;
        const char* next_line;  // logged at the next start; empty when the dialog is asked again
        // Compared as an ordered list, since the three answers order their steps differently: Yes
        // logs last, while No logs before time runs again and initializes ads after that.
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"Yes",
         1,
         1,
         "Consent: Yes pressed Consent Given 1",
         true,
         false,
         "Consent Given as True",
         {"dialog off", "showConsent=1", "setConsent=1", "Initialize(true)", "timescale 1", "log"}},
        {"No",
         1,
         0,
         "Consent: No pressed Consent Given 0",
         false,
         false,
         "Consent Given as False",
         {"dialog off", "showConsent=1", "setConsent=0", "log", "timescale 1", "Initialize(false)"}},
        {"Decline",
         -1,
         0,
         "Consent: Decline pressed Consent Given 0",
         false,
         true,
         "",
         {"dialog off", "setConsent=0", "log", "Initialize(false)", "timescale 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Empty for each answer, so a value stored by Yes cannot hide that Decline stores no
        // showConsent.
        si::MemorySettings settings;
        {
            Start s(settings);
            s.log->clear();
            size_t before = s.trace.lines().size();
            ASSERT_TRUE(s.consent->invoke(c.answer));
            EXPECT_EQ(s.steps_since(before), c.steps);
            EXPECT_FALSE(s.dialog->active_self());
            // has_key tells a missing value from a stored 0: Decline gives -1 here, not 0.
            EXPECT_EQ(settings.has_key(kShowConsent) ? settings.get_int(kShowConsent, 0) : -1,
                      c.show_consent);
            EXPECT_EQ(settings.get_int(kSetConsent, -1), c.set_consent);
            EXPECT_EQ(s.w->time().time_scale(), 1.0);
            // Covers the whole run and not just the steps after the answer, so it also shows that
            // the first frame made no call of its own.
            EXPECT_EQ(s.initialized(), std::vector<bool>{c.consent});
            EXPECT_TRUE(s.log->contains(c.line));
            EXPECT_EQ(AdsManager::shared().userConsent, c.consent);
        }
        // The first run was destroyed with its block, and settings carries the answer over. After
        // Decline, setConsent is 0 but showConsent is missing, so the question comes up again.
        Start next(settings);
        EXPECT_EQ(next.dialog->active_self(), c.asked_again);
        EXPECT_EQ(next.w->time().time_scale(), c.asked_again ? 0.0 : 1.0);
        if (c.asked_again) {
            EXPECT_TRUE(next.initialized().empty());
        } else {
            EXPECT_EQ(next.initialized(), std::vector<bool>{c.consent});
            // Initialize logs first, then the consent line, then the start line.
            auto lines = next.lines();
            // Ends the test on a list of another length, before the indexes below could run past
            // its end.
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[1], c.next_line);
            EXPECT_EQ(lines[2], "Initailizing start called...");
        }
    }
}

TEST(Consent, ThePrivacyPolicyLinkSettlesTheQuestionWithoutAnAnswer) {
    si::MemorySettings settings;
    {
        Start s(settings);
        s.consent->openPrivacyPolicy();
        EXPECT_EQ(s.opened, std::vector<std::string>{"https://example.com/privacy"});
        // Opening the link stores showConsent as 1 and leaves setConsent missing; the next start
        // then treats the missing answer as a refusal and passes false to Initialize.
        EXPECT_EQ(settings.get_int(kShowConsent, 0), 1);
        EXPECT_FALSE(settings.has_key(kSetConsent));
        EXPECT_TRUE(s.dialog->active_self());
        EXPECT_EQ(s.w->time().time_scale(), 0.0);
        EXPECT_TRUE(s.initialized().empty());
        s.w->quit();  // the player leaves without answering
    }
    Start next(settings);
    EXPECT_FALSE(next.dialog->active_self());
    EXPECT_EQ(next.initialized(), std::vector<bool>{false});
    EXPECT_TRUE(next.log->contains("Consent Given as False"));
}

TEST(Consent, ComingFromAnotherSceneSkipsTheStartUpStepsOnce) {
    si::MemorySettings settings;
    settings.set_int(kComingFromOtherScene, 1);
    {
        Start s(settings, /*dialog_active_in_scene=*/false);
        EXPECT_FALSE(s.dialog->active_self());     // left as the scene has it
        EXPECT_EQ(s.w->time().time_scale(), 0.0);  // still set: the question is open
        EXPECT_TRUE(s.initialized().empty());
        EXPECT_TRUE(s.lines().empty());
        // Used up by this one start: the flag drops from 1 to 0, so the next start runs its steps
        // in full.
        EXPECT_EQ(settings.get_int(kComingFromOtherScene, -1), 0);
        s.consent->ShowConsentDialog();
        EXPECT_TRUE(s.dialog->active_self());
    }
    Start next(settings);
    EXPECT_TRUE(next.dialog->active_self());
    EXPECT_TRUE(next.log->contains("Initailizing start called..."));
}

TEST(Consent, QuittingClearsComingFromAnotherScene) {
    si::MemorySettings settings;
    settings.set_int(kShowConsent, 1);
    Start s(settings);
    // Set after the first frame, because a start that finds the flag resets it itself; set any
    // earlier, the check would pass without quit doing anything.
    settings.set_int(kComingFromOtherScene, 1);
    s.w->quit();
    // The default of -1 shows that a 0 was stored and the key not merely removed.
    EXPECT_EQ(settings.get_int(kComingFromOtherScene, -1), 0);
}

}  // namespace
}  // namespace game
