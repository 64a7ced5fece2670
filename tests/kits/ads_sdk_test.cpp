// The two simulated ad network SDKs: loads after a delay with a fill setting, events on the main
// loop, the overlays and their close buttons, and the test's control in manual mode.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_text.h"
#include "engine/scene/world.h"
#include "engine/ui/click.h"
#include "engine/ui/text.h"
#include "kits/ads/ad_network_sim.h"
#include "kits/ads/placement_network.h"
#include "kits/ads/request_network.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;
namespace rn = request_network;
namespace pn = placement_network;

// Drives two simulated ad SDKs against one world and checks what they leave behind: readiness
// flags, overlay and banner objects, recorded requests, trace lines and event order. Both SDKs
// work through the same AdNetworkSim, so its settings, overlay and counters are shared state that
// a test can change at any moment. A typical test loads, runs frames until the delay has passed,
// shows, then runs at least one more frame, because events and results arrive from the main loop
// and not inside the call. The fixture initializes the request network up front, while tests that
// use placements initialize that network themselves.
struct AdSdk : ::testing::Test {
    // Declared before the world, which keeps a pointer to it: members are built in this order and
    // destroyed in reverse, so the trace outlives its user.
    Trace trace;
    World w{WorldOptions{.trace = &trace}};
    AdNetworkSim& sim = AdNetworkSim::of(w);
    std::vector<std::string> events;  // SDK events in the order they arrived

    // The frame counts in the tests follow from these numbers: at 60 frames a second a 0.5 s load
    // takes 30 frames and a 2 s video takes 120. Changing either setting means recounting them.
    AdSdk() {
        sim.settings.load_delay = 0.5;
        sim.settings.video_seconds = 2;
        rn::initialize("app-1");
    }
    // Parses the whole trace on each call and keeps matching lines in written order, so counts
    // cover everything since the test began. A line without an "ev" key yields null, which equals
    // no string, and is skipped; a malformed line throws and fails the test.
    std::vector<nlohmann::json> traced(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (auto& l : trace.lines()) {
            auto j = nlohmann::json::parse(l);
            if (j["ev"] == ev) out.push_back(j);
        }
        return out;
    }
    // Flattens each event into one string, with any payload after a colon, so a single vector
    // comparison checks kind, order and content. A reward of type Level and amount 1 becomes
    // "rewarded:Level:1".
    void listen(rn::RewardedVideo& v) {
        v.on_loaded.subscribe([this] { events.push_back("loaded"); });
        v.on_failed_to_load.subscribe([this](std::string m) { events.push_back("failed:" + m); });
        v.on_opening.subscribe([this] { events.push_back("opening"); });
        v.on_started.subscribe([this] { events.push_back("started"); });
        v.on_rewarded.subscribe(
            [this](rn::Reward r) { events.push_back(fmt::format("rewarded:{}:{}", r.type, r.amount)); });
        v.on_closed.subscribe([this] { events.push_back("closed"); });
        v.on_left_application.subscribe([this] { events.push_back("left"); });
    }
};

TEST_F(AdSdk, ALoadFillsAfterItsDelayInUnscaledTimeAndAccordingToTheFillSetting) {
    struct Case {
        float fill;
        bool filled;
    };
    for (Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.fill);
        sim.settings.request_fill = c.fill;
        auto ad = std::make_shared<rn::Interstitial>("unit-1");
        w.time().set_time_scale(0);  // ads keep loading while the game is paused
        ad->load(rn::AdRequest::Builder().add_extra("npa", "1").build());
        // 29 frames are about 0.483 s, just short of the 0.5 s delay. The pending count of 1 shows
        // that the load is still waiting and has not already failed.
        run_frames(w, 29);
        EXPECT_FALSE(ad->is_loaded());
        EXPECT_EQ(sim.pending_loads(AdFormat::Interstitial), 1);
        run_frames(w, 1);  // 30 frames of 1/60 s
        EXPECT_EQ(ad->is_loaded(), c.filled);
        // The pending count drops to zero for the unfilled case too, so a load without fill ends
        // instead of waiting on.
        EXPECT_EQ(sim.pending_loads(AdFormat::Interstitial), 0);
    }
    // The trace spans both passes of the loop, hence two requests.
    auto requests = traced("ad_request");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["network"], "RequestNetwork");
    EXPECT_EQ(requests[0]["format"], "interstitial");
    EXPECT_EQ(requests[0]["extras"], "npa=1");
}

// Extras are joined as key=value pairs with "&" between them, and a request without extras records
// an empty string. No frame runs here: a request is recorded by the load call itself, before it is
// known whether it fills.
TEST_F(AdSdk, RequestsRecordTheirExtrasInOrder) {
    auto banner = std::make_shared<rn::BannerView>("unit-b", rn::AdSize::Banner, rn::AdPosition::Top);
    banner->load(rn::AdRequest::Builder().add_extra("color_bg", "9B30FF").add_extra("k", "v").build());
    rn::RewardedVideo::instance().load(rn::AdRequest::Builder().build(), "unit-r");
    ASSERT_EQ(sim.requests().size(), 2u);
    EXPECT_EQ(sim.requests()[0].extras, "color_bg=9B30FF&k=v");
    EXPECT_EQ(sim.requests()[0].format, AdFormat::Banner);
    EXPECT_EQ(sim.requests()[1].extras, "");
    EXPECT_EQ(sim.requests()[1].format, AdFormat::RewardedVideo);
}

TEST_F(AdSdk, AnInterstitialIsACardWhoseCloseButtonEndsItAndItShowsOncePerLoad) {
    auto ad = std::make_shared<rn::Interstitial>("unit-1");
    ad->load(rn::AdRequest());
    run_frames(w, 30);
    ASSERT_TRUE(ad->is_loaded());
    ad->show();
    // Showing uses up the load at once, and the overlay opens within the same call, so no frame is
    // needed before these checks.
    EXPECT_FALSE(ad->is_loaded());
    ASSERT_TRUE(sim.overlay_open());
    ASSERT_NE(w.find("AdOverlay/Card/Close"), nullptr);
    EXPECT_TRUE(w.find("AdOverlay")->kept_across_loads());

    ad->show();  // used up: nothing more
    EXPECT_EQ(sim.shows().size(), 1u);

    std::string why;
    ASSERT_TRUE(click_object(w, "AdOverlay/Card/Close", &why)) << why;
    // The overlay counts as closed immediately, but its objects are looked up only after another
    // frame has run.
    EXPECT_FALSE(sim.overlay_open());
    run_frames(w, 1);
    EXPECT_EQ(w.find("AdOverlay"), nullptr);
    auto ends = traced("ad_end");
    ASSERT_EQ(ends.size(), 1u);
    // A closed card ends as "closed"; a video closed before its end is traced as "skipped"
    // instead.
    EXPECT_EQ(ends[0]["result"], "closed");
}

TEST_F(AdSdk, ARewardedVideoCountsDownThenRewardsAndClosesWithEveryEventOnTheMainLoop) {
    auto& video = rn::RewardedVideo::instance();
    EXPECT_EQ(&video, &rn::RewardedVideo::instance());  // a single instance
    listen(video);
    video.load(rn::AdRequest(), "unit-r");
    EXPECT_TRUE(events.empty());
    run_frames(w, 30);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    ASSERT_TRUE(video.is_loaded());

    video.show();
    EXPECT_EQ(events.size(), 1u);  // nothing inside the call itself
    Text* countdown = w.find("AdOverlay/Card/Countdown")->get_component<Text>();
    EXPECT_EQ(countdown->text(), "Reward in 2");
    run_frames(w, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "started"}));
    // Together with the frame above this makes 59 frames, about 0.983 s, so slightly more than one
    // second remains and the label still says 2. The next frame completes the first second and
    // turns it to 1.
    run_frames(w, 58);
    EXPECT_EQ(countdown->text(), "Reward in 2");
    run_frames(w, 1);  // 1 s of its 2 s
    EXPECT_EQ(countdown->text(), "Reward in 1");
    w.time().set_time_scale(0);  // the video runs in real time
    // 60 frames have run already, so these bring the total to 119 of 120. The overlay must survive
    // until the very last frame, even with the time scale at zero.
    run_frames(w, 59);
    EXPECT_TRUE(sim.overlay_open());
    run_frames(w, 1);
    EXPECT_FALSE(sim.overlay_open());
    // The reward comes before the close, and both arrive in the same frame that ends the overlay.
    EXPECT_EQ(events,
              (std::vector<std::string>{"loaded", "opening", "started", "rewarded:Level:1", "closed"}));
}

// Covers the two ways to get no reward: a load that fails, after which show does nothing, and a
// video closed at 0.5 s of its 2 s. The same video instance can load again after the failure.
TEST_F(AdSdk, SkippingARewardedVideoClosesItWithoutAReward) {
    auto& video = rn::RewardedVideo::instance();
    listen(video);
    sim.settings.request_fill = 0;
    video.load(rn::AdRequest(), "unit-r");
    run_frames(w, 30);
    EXPECT_EQ(events, std::vector<std::string>{"failed:No fill"});
    video.show();  // not loaded: nothing
    EXPECT_FALSE(sim.overlay_open());

    sim.settings.request_fill = 1;
    // Drops the failure from the first half, so the final comparison sees just the second load and
    // its show.
    events.clear();
    video.load(rn::AdRequest(), "unit-r");
    run_frames(w, 30);
    video.show();
    run_frames(w, 30);
    sim.close_overlay();
    run_frames(w, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "started", "closed"}));
    EXPECT_EQ(traced("ad_end").back()["result"], "skipped");
}

TEST_F(AdSdk, PlacementsFillAfterInitializeAndReportTheirResultOnTheMainLoop) {
    EXPECT_FALSE(pn::is_initialized());
    EXPECT_FALSE(pn::is_ready());
    pn::initialize("game-1", false);
    EXPECT_TRUE(pn::is_initialized());
    // No load call is made for placements: initialize starts their loads, and they fill after the
    // same 0.5 s delay.
    run_frames(w, 30);
    EXPECT_TRUE(pn::is_ready());
    EXPECT_TRUE(pn::is_ready("rewardedVideo"));
    EXPECT_FALSE(pn::is_ready("noSuchPlacement"));

    std::vector<pn::ShowResult> results;
    // The callback holds a reference to the results vector and runs on a later frame, so the
    // vector has to live until the frames have run.
    pn::ShowOptions options{[&](pn::ShowResult r) { results.push_back(r); }};
    pn::show("noSuchPlacement", options);
    EXPECT_TRUE(results.empty());  // even a failure waits for the main loop
    run_frames(w, 1);
    EXPECT_EQ(results, std::vector<pn::ShowResult>{pn::ShowResult::Failed});

    pn::show("rewardedVideo", options);
    // Showing a placement uses up its ad at once, as it does for the request network.
    EXPECT_FALSE(pn::is_ready("rewardedVideo"));
    ASSERT_NE(w.find("AdOverlay/Card/Countdown"), nullptr);  // a video
    run_frames(w, 120);
    // The results accumulate across the shows, with Failed still in front, so the newest one is
    // read from the back.
    EXPECT_EQ(results.back(), pn::ShowResult::Finished);
    run_frames(w, 30);
    EXPECT_TRUE(pn::is_ready("rewardedVideo"));  // loads its next ad on its own

    pn::show("rewardedVideo", options);
    // Closes in the same frame as the show; the result still waits for the next frame and is
    // Skipped, not Finished.
    sim.close_overlay();
    run_frames(w, 1);
    EXPECT_EQ(results.back(), pn::ShowResult::Skipped);

    pn::show();  // the default placement is a card
    EXPECT_TRUE(sim.overlay_open());
    EXPECT_EQ(w.find("AdOverlay/Card/Countdown"), nullptr);
}

// The full-screen slot is shared by both networks: while a placement is up, another placement, an
// interstitial and a rewarded video are all turned away. A refusal returns false and keeps the
// loaded ad, so it can be shown later.
TEST_F(AdSdk, OnlyOneFullScreenAdAtATimeAndARefusedShowSaysSo) {
    pn::initialize("game-1", false);
    auto ad = std::make_shared<rn::Interstitial>("unit-1");
    ad->load(rn::AdRequest());
    auto& video = rn::RewardedVideo::instance();
    video.load(rn::AdRequest(), "unit-r");
    run_frames(w, 30);
    std::vector<pn::ShowResult> results;
    EXPECT_TRUE(pn::show());
    // The refused show reports twice: false right away, and Failed through the callback on the
    // next frame.
    EXPECT_FALSE(pn::show("rewardedVideo", pn::ShowOptions{[&](pn::ShowResult r) { results.push_back(r); }}));
    EXPECT_FALSE(ad->show());
    EXPECT_FALSE(video.show());
    run_frames(w, 1);
    EXPECT_EQ(results, std::vector<pn::ShowResult>{pn::ShowResult::Failed});
    EXPECT_TRUE(pn::is_ready("rewardedVideo"));  // not used up
    EXPECT_TRUE(ad->is_loaded());
    EXPECT_TRUE(video.is_loaded());
    EXPECT_EQ(sim.shows().size(), 1u);

    sim.close_overlay();
    // The slot is free as soon as the overlay closes, without a frame in between.
    EXPECT_TRUE(ad->show());
}

TEST_F(AdSdk, BeforeInitializeLoadsAreRefusedAndNothingIsReady) {
    // Undoes the initialize call in the fixture's constructor, which has already run by now.
    sim.request_initialized = false;  // this run's RequestNetwork has not been initialized
    auto& video = rn::RewardedVideo::instance();
    listen(video);
    LogCapture log;
    auto ad = std::make_shared<rn::Interstitial>("unit-1");
    ad->load(rn::AdRequest());
    auto banner = std::make_shared<rn::BannerView>("unit-b", rn::AdSize::Banner, rn::AdPosition::Top);
    banner->load(rn::AdRequest());
    banner->show();
    video.load(rn::AdRequest(), "unit-r");
    // Twice the load delay, so a load that had been accepted by mistake would have filled by now.
    run_frames(w, 60);
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_FALSE(ad->is_loaded());
    EXPECT_FALSE(ad->show());
    EXPECT_FALSE(video.is_loaded());
    EXPECT_EQ(events, std::vector<std::string>{"failed:Not initialized"});
    EXPECT_EQ(w.find("AdBanner_Top"), nullptr);
    EXPECT_TRUE(log.contains("RequestNetwork: interstitial load before initialize; refused"));
    // The placement network has an initialized state of its own, and this test leaves it unset.
    EXPECT_FALSE(pn::is_ready());
    EXPECT_FALSE(pn::show());
    EXPECT_FALSE(sim.overlay_open());

    rn::initialize("app-1");
    // The interstitial refused earlier loads normally now; a refusal does not spoil the object.
    ad->load(rn::AdRequest());
    run_frames(w, 30);
    EXPECT_TRUE(ad->is_loaded());
}

TEST_F(AdSdk, ABannerStripShowsWhileShownAndFilledAndGoesWithItsView) {
    auto banner =
        std::make_shared<rn::BannerView>("unit-b", rn::AdSize::MediumRectangle, rn::AdPosition::BottomRight);
    // Showing before anything has loaded is remembered: the strip appears after the fill below
    // without a second show call.
    banner->show();
    run_frames(w, 1);
    EXPECT_EQ(w.find("AdBanner_BottomRight"), nullptr);  // nothing loaded yet
    banner->load(rn::AdRequest());
    run_frames(w, 30);
    ASSERT_NE(w.find("AdBanner_BottomRight/Strip"), nullptr);
    banner->hide();
    run_frames(w, 1);
    EXPECT_EQ(w.find("AdBanner_BottomRight"), nullptr);
    // Hiding deactivates the strip's object but keeps it in the world, so the plain lookup misses
    // it and the inclusive one finds it.
    EXPECT_NE(w.find_including_inactive("AdBanner_BottomRight"), nullptr);
    banner->show();
    run_frames(w, 1);
    EXPECT_NE(w.find("AdBanner_BottomRight"), nullptr);

    banner.reset();  // the game replaced its view
    run_frames(w, 2);
    EXPECT_EQ(w.find_including_inactive("AdBanner_BottomRight"), nullptr);
    auto changes = traced("ad_banner");
    // Shown, hidden, shown again. Neither the early show without an ad nor the removal of the view
    // adds a line.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0]["size"], "medium_rectangle");
    EXPECT_EQ(changes[0]["visible"], true);
    EXPECT_EQ(changes[1]["visible"], false);
}

TEST_F(AdSdk, InManualModeTheTestDecidesLoadsAndVideos) {
    sim.settings.manual = true;
    auto& video = rn::RewardedVideo::instance();
    listen(video);
    auto ad = std::make_shared<rn::Interstitial>("unit-1");
    ad->load(rn::AdRequest());
    video.load(rn::AdRequest(), "unit-r");
    // 600 frames are 10 s, twenty times the load delay, so elapsed time alone completes nothing in
    // manual mode.
    run_frames(w, 600);
    EXPECT_FALSE(ad->is_loaded());
    EXPECT_EQ(sim.pending_loads(AdFormat::Interstitial), 1);
    // Settles the loads of one format and takes effect within the call; the rewarded video's load
    // stays pending.
    sim.complete_loads(AdFormat::Interstitial, false);
    EXPECT_FALSE(ad->is_loaded());
    EXPECT_EQ(sim.pending_loads(AdFormat::RewardedVideo), 1);
    sim.complete_loads(AdFormat::RewardedVideo, true);
    EXPECT_TRUE(video.is_loaded());
    video.show();
    run_frames(w, 600);
    EXPECT_TRUE(sim.overlay_open());  // no countdown in manual mode
    sim.finish_video();
    run_frames(w, 1);
    EXPECT_EQ(events,
              (std::vector<std::string>{"loaded", "opening", "started", "rewarded:Level:1", "closed"}));

    pn::initialize("game-1", true);
    EXPECT_FALSE(pn::is_ready());
    // Readies one placement by name. The unnamed query turns true with it, since "video" is the
    // default placement, while the other stays unready.
    sim.set_placement_ready("video", true);
    EXPECT_TRUE(pn::is_ready());
    EXPECT_FALSE(pn::is_ready("rewardedVideo"));
}

TEST_F(AdSdk, SettingsFromSceneDataAreCheckedAtLoadAndApplied) {
    // The scene text names this component by type, so the type has to be registered before the
    // first build.
    TypeRegistry::global().add<AdNetworkSettings>();
    // Wraps the given field text in a scene with one object, loads it into the fixture's world and
    // returns just the load errors.
    auto build = [&](const std::string& fields) {
        return load_scene_text(
                   w,
                   R"({"objects": [{"name": "Ads", "components": [{"type": "AdNetworkSettings", )" + fields +
                       "}]}]}",
                   "ads.json")
            .errors;
    };
    struct Bad {
        const char* fields;
        const char* message;
    };
    // Each case breaks a single field, so exactly one error is expected, and it has to name the
    // field and the problem.
    for (const Bad& c : {Bad{R"("request_fill": 1.5)", "field \"request_fill\": 1.5 is outside 0 to 1"},
                         Bad{R"("load_delay": -3)", "field \"load_delay\": -3 is below 0"},
                         Bad{R"("placements": [])", "field \"placements\": must not be empty"}}) {
        auto errors = build(c.fields);
        ASSERT_EQ(errors.size(), 1u) << c.fields;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
    // A test that drives the loads by hand keeps doing so when a scene brings its settings.
    sim.settings.manual = true;
    auto errors = build(R"("request_fill": 0.25, "load_delay": 2, "placements": ["video"], "video_seconds": 3,
                           "reward_type": "Coins", "reward_amount": 5)");
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_FLOAT_EQ(sim.settings.request_fill, 0.25f);
    EXPECT_DOUBLE_EQ(sim.settings.load_delay, 2.0);
    EXPECT_EQ(sim.settings.placements, std::vector<std::string>{"video"});
    EXPECT_DOUBLE_EQ(sim.settings.video_seconds, 3.0);
    EXPECT_EQ(sim.settings.reward_type, "Coins");
    EXPECT_DOUBLE_EQ(sim.settings.reward_amount, 5.0);
    EXPECT_FLOAT_EQ(sim.settings.placement_fill, 1.0f) << "a field the scene leaves out keeps its default";
    EXPECT_TRUE(sim.settings.manual);
}

}  // namespace
}  // namespace si
