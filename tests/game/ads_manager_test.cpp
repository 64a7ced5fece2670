// The ad placement manager: records by ad-scene number, networks in turn, one fail-over per
// attempt, adfail held for 0.5 s of scaled time, consent extras, banners, rewards.

#include "game/ads/ads_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_manager.h"
#include "engine/settings/memory_settings.h"
#include "engine/ui/button.h"
#include "game/ads/ads_call.h"
#include "game/frontend/home_button_controllers.h"
#include "game/level/progress.h"
#include "kits/ads/ad_network_sim.h"
#include "kits/ads/placement_network.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;
using IN = InterstitialAdNetwork;
using RN = RewardedAdNetwork;

// The list is taken by value and moved into the record. The call index is not set here; it starts
// at 0, so the first attempt uses the first entry of the list.
AdPlaceholder interstitials(std::vector<IN> list, IN fail) {
    AdPlaceholder p;
    p.interstitialAds = std::move(list);
    p.interstitialFailAd = fail;
    return p;
}

AdPlaceholder rewarded(std::vector<RN> list, RN fail) {
    AdPlaceholder p;
    p.rewardedAds = std::move(list);
    p.rewardedFailAd = fail;
    return p;
}

// Log lines and stored-setting writes in the order they happened.
struct Sequence : si::LogSink {
    std::vector<std::string> lines;
    void write(si::LogLevel, std::string_view m) override { lines.emplace_back(m); }
};

// The world is given pointers to settings and trace, so both are declared before it and, as
// members are destroyed in reverse order, outlive it. ads is a plain pointer to a component that
// belongs to an object in that world. The test framework builds a new fixture for each test, so
// records and stored settings do not carry over.
struct Ads : ::testing::Test {
    si::Trace trace;
    si::MemorySettings settings;
    si::test::TempFolder content;  // a build list with every level, for the menu's level buttons
    si::World w{
        si::WorldOptions{.settings = &settings, .trace = &trace, .assets_dir = content.path.string()}};
    si::AdNetworkSim& sim = si::AdNetworkSim::of(w);
    AdsManager* ads = nullptr;

    Ads() {
        content.write("build.json", R"({"scenes": ["l.json", "l.json", "l.json", "l.json", "l.json", "l.json",
                                                   "l.json", "l.json", "l.json", "l.json"]})");
        std::string error;
        EXPECT_TRUE(w.scenes().load_build_list(&error)) << error;
        sim.settings.manual = true;  // the tests decide what is ready
        auto& o = w.create_object("AdsManager");
        ads = &o.add_component<AdsManager>();
        ads->RequestNetworkAppId = "app";
        ads->RequestNetworkInterstitialId = "inter";
        ads->RequestNetworkBannerId = "banner";
        ads->RequestNetworkBigBannerId = "big";
        ads->RequestNetworkRewardedVideoId = "video";
        ads->PlacementNetworkGameId = "game";
        ads->adPlaceholdersList.resize(10);
    }
    // Initialize, with every first load decided.
    void initialize(bool consent, bool interstitial_fills, bool placements_ready, bool video_fills = true) {
        // Initialize makes the first interstitial and video requests, and with the simulator on
        // manual they stay open until complete_loads settles them, so the order matters. The
        // placement network's two placements are set separately. The frame at the end lets the
        // results reach the manager before a test goes on.
        ads->Initialize(consent);
        sim.complete_loads(si::AdFormat::Interstitial, interstitial_fills);
        sim.complete_loads(si::AdFormat::RewardedVideo, video_fills);
        sim.set_placement_ready("video", placements_ready);
        sim.set_placement_ready("rewardedVideo", placements_ready);
        run_frames(w, 1);
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (auto& s : sim.shows()) out.push_back(s.network);
        return out;
    }
    int interstitial_requests() const {
        int n = 0;
        for (auto& r : sim.requests()) n += r.format == si::AdFormat::Interstitial;
        return n;
    }
    void close_ad() {
        // While the overlay is up another show is refused, so a test that wants two adverts in a
        // row closes the first one.
        sim.close_overlay();
        run_frames(w, 1);
    }
    int ad_events(const std::string& op) const {
        int n = 0;
        for (auto& l : trace.lines()) {
            auto j = nlohmann::json::parse(l);
            n += j["ev"] == "ad" && j["op"] == op;
        }
        return n;
    }
};

TEST_F(Ads, InterstitialNetworksAlternateAndTheIndexMovesOnWhetherOrNotAnAdShowed) {
    ads->adPlaceholdersList[4] = interstitials({IN::RequestNetwork, IN::PlacementNetwork}, IN::None);
    // The reference stays good because the list is not resized during the test. The index goes 0,
    // 1, 0, 1 over the three attempts, and as it moves on even when nothing showed, a network with
    // no advert cannot hold up the other.
    AdPlaceholder& r = ads->adPlaceholdersList[4];
    initialize(true, true, true);

    ads->ShowInterstitial(4);
    EXPECT_EQ(shown(), std::vector<std::string>{"RequestNetwork"});
    EXPECT_EQ(r.interstitialAdCallIndex, 1);
    close_ad();
    ads->ShowInterstitial(4);
    EXPECT_EQ(shown(), (std::vector<std::string>{"RequestNetwork", "PlacementNetwork"}));
    EXPECT_EQ(r.interstitialAdCallIndex, 0);
    close_ad();

    // The shown interstitial is used up and nothing asked for another: this attempt fails over
    // (to None), which asks for a new one, and the index still moves on.
    ads->ShowInterstitial(4);
    EXPECT_EQ(sim.shows().size(), 2u);
    EXPECT_EQ(r.interstitialAdCallIndex, 1);
    EXPECT_EQ(ad_events("ShowInterstitial"), 3);  // every call is traced, as the level core counts
}

TEST_F(Ads, AFailOverShowsTheReadyFailOverNetworkAndRequestsAReplacement) {
    ads->adPlaceholdersList[3] = interstitials({IN::RequestNetwork}, IN::PlacementNetwork);
    initialize(false, /*interstitial_fills=*/false, /*placements_ready=*/true);
    // Counted after initialize, whose own request failed. The fail-over must add exactly one on
    // top, even though PlacementNetwork did have an advert to show.
    int requests = interstitial_requests();

    ads->ShowInterstitial(3);
    EXPECT_EQ(shown(), std::vector<std::string>{"PlacementNetwork"});
    EXPECT_EQ(interstitial_requests(), requests + 1);
    EXPECT_FALSE(ads->adfail());                                       // the fail-over network showed an ad
    EXPECT_EQ(ads->adPlaceholdersList[3].interstitialAdCallIndex, 0);  // a one-entry list wraps to 0
}

TEST_F(Ads, WithNothingReadyAdfailBlocksFurtherFailOversForHalfASecondOfScaledTime) {
    ads->adPlaceholdersList[5] = interstitials({IN::RequestNetwork}, IN::PlacementNetwork);
    initialize(false, false, false);

    ads->ShowInterstitial(5);
    EXPECT_TRUE(sim.shows().empty());
    EXPECT_TRUE(ads->adfail());
    // The first attempt already asked for a replacement, and that request is still open. It is the
    // one completed below, so the third attempt can show RequestNetwork although the hold has not
    // run out: no frame is run in between.
    int requests = interstitial_requests();

    // Inside the 0.5 s: no second fail-over and no refresh; only a ready chosen network shows.
    ads->ShowInterstitial(5);
    EXPECT_EQ(interstitial_requests(), requests);
    EXPECT_TRUE(sim.shows().empty());
    sim.complete_loads(si::AdFormat::Interstitial, true);
    ads->ShowInterstitial(5);
    EXPECT_EQ(shown(), std::vector<std::string>{"RequestNetwork"});
    EXPECT_FALSE(ads->adfail());
}

TEST_F(Ads, AdfailIsHeldWhileScaledTimeStands) {
    ads->adPlaceholdersList[7] = interstitials({IN::RequestNetwork}, IN::PlacementNetwork);
    initialize(true, false, false);
    w.time().set_time_scale(0);  // the exit dialog stops time before it asks for its interstitial
    ads->ShowInterstitial(7);
    ASSERT_TRUE(ads->adfail());
    // 600 frames are 10 s of unscaled time, far beyond the hold, so a wait counted in unscaled
    // time would have ended here. With the scale back at 1 the hold needs 0.5 x 60 = 30 frames:
    // still up after 29, gone after one more.
    run_frames(w, 600);
    EXPECT_TRUE(ads->adfail());
    w.time().set_time_scale(1);
    run_frames(w, 29);
    EXPECT_TRUE(ads->adfail());
    run_frames(w, 1);  // 0.5 s of running time
    EXPECT_FALSE(ads->adfail());
}

TEST_F(Ads, RequestsCarryTheConsentExtraButTheRewardedVideoRequestDoesNot) {
    struct Case {
        bool consent;
        std::string extras;
    };
    for (const Case& c : {Case{true, "color_bg=9B30FF"}, Case{false, "npa=1"}}) {
        SCOPED_TRACE(c.consent);
        ads->adPlaceholdersList[8].bannerAd = BannerAdNetwork::RequestNetwork;
        ads->adPlaceholdersList[9].bigBannerAd = BigBannerAdNetwork::RequestNetwork;
        ads->HideBanner();  // as a level does: no banner is carried into the next Initialize
        ads->HideBigBanner();
        // The request log keeps growing over both rounds, so each round looks at the part after
        // this size. The order checked is also the order of the calls: Initialize asks for the
        // interstitial and then the video, followed by the two banners.
        size_t first = sim.requests().size();
        ads->Initialize(c.consent);
        ads->ShowBanner(8);
        ads->ShowBigBanner(9);
        std::vector<std::pair<si::AdFormat, std::string>> got;
        for (size_t i = first; i < sim.requests().size(); ++i)
            got.emplace_back(sim.requests()[i].format, sim.requests()[i].extras);
        EXPECT_EQ(got,
                  (std::vector<std::pair<si::AdFormat, std::string>>{{si::AdFormat::Interstitial, c.extras},
                                                                     {si::AdFormat::RewardedVideo, ""},
                                                                     {si::AdFormat::Banner, c.extras},
                                                                     {si::AdFormat::Banner, c.extras}}));
    }
}

TEST_F(Ads, BannersShowOnlyWhereTheRecordAsksAndHidingBeforeInitializeDoesNothing) {
    si::LogCapture log;
    ads->HideBanner();
    ads->HideBigBanner();
    ads->ShowBanner(8);  // before Initialize there is no view
    ads->adPlaceholdersList[8].bannerAd = BannerAdNetwork::RequestNetwork;
    ads->ShowBanner(8);
    EXPECT_TRUE(sim.requests().empty());

    initialize(true, true, true);
    // A banner asked for before Initialize is requested once the view exists, so the count is
    // taken afterwards; the two calls below must then add nothing.
    size_t before = sim.requests().size();
    ads->ShowBanner(3);     // the record asks for no banner
    ads->ShowBigBanner(8);  // nor for a big one
    EXPECT_EQ(sim.requests().size(), before);
    ads->ShowBanner(8);
    sim.complete_loads(si::AdFormat::Banner, true);
    run_frames(w, 1);
    EXPECT_NE(w.find("AdBanner_Top"), nullptr);
    ads->HideBanner();
    run_frames(w, 1);
    EXPECT_EQ(w.find("AdBanner_Top"), nullptr);
    for (auto& l : log.lines()) EXPECT_NE(l.level, si::LogLevel::Warning) << l.message;
    // One call came before Initialize and one after. Both are traced, so the trace records the
    // call and not whether a banner was there to hide.
    EXPECT_EQ(ad_events("HideBanner"), 2);
}

// The menu asks for its top banner before the consent component has initialized anything, and
// every later arrival initializes again one frame after asking; pause asks for the big banner.
TEST_F(Ads, ABannerAskedForBeforeItsViewExistsShowsOnceInitializedAndOutlivesARepeatedInitialize) {
    ads->adPlaceholdersList[8].bannerAd = BannerAdNetwork::RequestNetwork;
    ads->adPlaceholdersList[9].bigBannerAd = BigBannerAdNetwork::RequestNetwork;
    ads->ShowBanner(8);
    ads->ShowBigBanner(9);
    ads->ShowBigBanner(3);  // a record that asks for none leaves the big banner wanted
    EXPECT_TRUE(sim.requests().empty()) << "no request before Initialize";
    initialize(true, true, true);
    sim.complete_loads(si::AdFormat::Banner, true);
    run_frames(w, 1);
    ASSERT_NE(w.find("AdBanner_Top"), nullptr);
    ASSERT_NE(w.find("AdBanner_BottomRight"), nullptr);

    // A repeated Initialize replaces the views: what is on screen stays until the new views
    // have their ads, then the new ones carry on.
    ads->Initialize(true);
    // The new views have asked for adverts that are still undecided, so three frames pass with the
    // old banners in place. Taking those down at once would leave a gap here.
    run_frames(w, 3);
    EXPECT_NE(w.find("AdBanner_Top"), nullptr);
    EXPECT_NE(w.find("AdBanner_BottomRight"), nullptr);
    sim.complete_loads(si::AdFormat::Banner, true);
    run_frames(w, 3);
    // find would be satisfied by one banner and could not tell of a second with the same name.
    // Counting live, active objects shows that the old view went when the new one came up.
    auto count = [&](const char* name) {
        int n = 0;
        for (auto& o : w.objects()) n += !o->destroyed() && o->active_in_hierarchy() && o->name() == name;
        return n;
    };
    EXPECT_EQ(count("AdBanner_Top"), 1);
    EXPECT_EQ(count("AdBanner_BottomRight"), 1);
    // Hiding withdraws the wish as well as the view; were it still remembered, the Initialize
    // further down would ask for the banner again and bring it up.
    ads->HideBanner();
    ads->HideBigBanner();
    run_frames(w, 1);
    EXPECT_EQ(w.find("AdBanner_Top"), nullptr);
    EXPECT_EQ(w.find("AdBanner_BottomRight"), nullptr);

    // Hidden before Initialize: nothing comes up.
    ads->Initialize(true);
    sim.complete_loads(si::AdFormat::Banner, true);
    run_frames(w, 2);
    EXPECT_EQ(w.find("AdBanner_Top"), nullptr);
}

TEST_F(Ads, NoAdvertAndNoNetworkIsAskedBeforeTheConsentAnswer) {
    ads->adPlaceholdersList[7] = interstitials({IN::RequestNetwork}, IN::PlacementNetwork);
    ads->adPlaceholdersList[6] = rewarded({RN::RequestNetwork}, RN::PlacementNetwork);
    si::LogCapture log;
    ads->ShowInterstitial(7);  // Escape while the consent question is open
    EXPECT_FALSE(ads->ShowRewardedVideo(6));
    // 120 frames are two seconds, longer than the adfail hold, so the second attempt shows that
    // waiting does not open the way: Initialize does.
    run_frames(w, 120);
    ads->ShowInterstitial(7);
    EXPECT_TRUE(sim.shows().empty());
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_FALSE(si::placement_network::is_initialized())
        << "a fail-over initialized a network before consent";
    // A refused attempt must not set adfail, or the first attempt after the consent answer could
    // find its fail-over blocked.
    EXPECT_FALSE(ads->adfail());
    EXPECT_TRUE(
        log.contains("AdsManager: interstitial before Initialize; no advert before the consent answer"));

    initialize(false, true, true);
    ads->ShowInterstitial(7);
    EXPECT_EQ(shown(), std::vector<std::string>{"RequestNetwork"});
}

TEST_F(Ads, AShowRefusedBecauseAnotherAdvertIsUpIsReportedAsNotShown) {
    ads->adPlaceholdersList[4] = interstitials({IN::RequestNetwork}, IN::None);
    ads->adPlaceholdersList[6] = rewarded({RN::PlacementNetwork}, RN::RequestNetwork);
    initialize(true, true, true);
    ads->ShowInterstitial(4);
    ASSERT_TRUE(sim.overlay_open());

    // PlacementNetwork is ready, but the open interstitial stands in the way. The return value has
    // to follow what was really shown, since a caller told true would take a video to be playing.
    // The show count stays at 1, so the fail-over network did not get through either.
    EXPECT_FALSE(ads->ShowRewardedVideo(6)) << "the kit refused it";
    EXPECT_EQ(sim.shows().size(), 1u);
    // The refusal does not use up the loaded video, which is why the same call works once the
    // overlay is closed.
    EXPECT_TRUE(si::placement_network::is_ready("rewardedVideo"));
    close_ad();
    EXPECT_TRUE(ads->ShowRewardedVideo(6));
}

TEST_F(Ads, AnAdSceneWithoutARecordIsAWarningAndNoAd) {
    si::LogCapture log;
    // With 3 records the valid numbers are 0 to 2, so 9 tests the upper end and -1 the lower. The
    // networks are ready, so the missing record is what keeps the advert away.
    ads->adPlaceholdersList.resize(3);
    initialize(true, true, true);
    ads->ShowInterstitial(9);
    EXPECT_FALSE(ads->ShowRewardedVideo(-1));
    EXPECT_TRUE(log.contains("ShowInterstitial(9): adPlaceholdersList holds 3 record(s); no ad"));
    EXPECT_TRUE(log.contains("ShowRewardedVideo(-1)"));
    EXPECT_TRUE(sim.shows().empty());
}

TEST_F(Ads, RewardedVideosGiveFalseForNetworksThatShowNothingAndStillAdvance) {
    struct Case {
        std::vector<RN> list;
        int index_after;
    };
    initialize(true, true, true);
    // The record is replaced in each round, so the index starts at 0. An empty list has no entry
    // to pick and the index stays at 0; with one entry it wraps back to 0; with two it moves on to
    // 1.
    for (const Case& c :
         {Case{{}, 0}, Case{{RN::MediationNetwork}, 0}, Case{{RN::None, RN::ReservedNetwork}, 1}}) {
        ads->adPlaceholdersList[6] = rewarded(c.list, RN::None);
        EXPECT_FALSE(ads->ShowRewardedVideo(6));
        EXPECT_EQ(ads->adPlaceholdersList[6].rewardedAdCallIndex, c.index_after);
    }
    EXPECT_TRUE(sim.shows().empty());
}

TEST_F(Ads, AFinishedPlacementVideoRaisesLevelsUnlockedByOneBeforeItsLogLine) {
    Sequence seq;
    w.log().add_sink(&seq);
    settings.set_on_write(
        [&](std::string_view key, int value) { seq.lines.push_back(fmt::format("{}={}", key, value)); });
    settings.set_int(kLevelsUnlocked, 3);
    ads->adPlaceholdersList[6] = rewarded({RN::PlacementNetwork}, RN::None);
    initialize(true, true, true);
    // Removes the write of 3 just above and whatever starting up logged, so the comparison begins
    // at the show call.
    seq.lines.clear();

    EXPECT_TRUE(ads->ShowRewardedVideo(6));
    sim.finish_video();
    run_frames(w, 1);
    EXPECT_EQ(settings.get_int(kLevelsUnlocked, 1), 4);
    EXPECT_EQ(seq.lines, (std::vector<std::string>{"rewardedvideo", "LevelsUnlocked=4",
                                                   "Ad Finished. Rewarding player..."}));
    // The log holds a pointer to seq, a local that ends with this test body, whereas the world
    // lives until the fixture goes.
    w.log().remove_sink(&seq);
}

TEST_F(Ads, ASkippedOrFailedPlacementVideoChangesNothing) {
    si::LogCapture log;
    ads->adPlaceholdersList[6] = rewarded({RN::PlacementNetwork}, RN::None);
    initialize(true, true, true);
    EXPECT_TRUE(ads->ShowRewardedVideo(6));
    sim.close_overlay();
    run_frames(w, 1);
    EXPECT_TRUE(log.contains("Ad Skipped"));
    ads->AdCallbackhanler(si::placement_network::ShowResult::Failed);
    EXPECT_TRUE(log.contains("Ad failed"));
    // has_key is stricter than reading the value: it also rules out a write of 1, the value that
    // the other tests use as the default.
    EXPECT_FALSE(settings.has_key(kLevelsUnlocked));
}

TEST_F(Ads, RequestNetworkVideoEventsAreLoggedAndTheRewardIsGrantedOncePerRun) {
    si::LogCapture log;
    ads->adPlaceholdersList[6] = rewarded({RN::RequestNetwork}, RN::PlacementNetwork);
    initialize(false, true, false);
    ads->Initialize(false);  // a second start of the consent component: no second subscription
    sim.complete_loads(si::AdFormat::RewardedVideo, true);
    run_frames(w, 1);
    EXPECT_TRUE(log.contains("HandleRewardBasedVideoLoaded event received"));

    EXPECT_TRUE(ads->ShowRewardedVideo(6));
    run_frames(w, 1);
    sim.finish_video();
    run_frames(w, 1);
    // Nothing was stored, so the count starts from the default 1 and one reward makes 2. Handlers
    // subscribed twice would have granted it twice and given 3.
    EXPECT_EQ(settings.get_int(kLevelsUnlocked, 1), 2);
    for (const char* line :
         {"HandleRewardBasedVideoOpened event received", "HandleRewardBasedVideoStarted event received",
          "HandleRewardBasedVideoRewarded event received for 1 Level",
          "HandleRewardBasedVideoClosed event received"})
        EXPECT_TRUE(log.contains(line)) << line;

    // Nothing asked for another video: the next attempt fails over, asks for one, and fails.
    EXPECT_FALSE(ads->ShowRewardedVideo(6));
    sim.complete_loads(si::AdFormat::RewardedVideo, false);
    run_frames(w, 1);
    EXPECT_TRUE(log.contains("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
}

TEST_F(Ads, TheRewardMakesTheMenuLevelButtonsSelectableAtOnce) {
    auto& menu_obj = w.create_object("Menu");
    auto& menu = menu_obj.add_component<HomeButtonControllers>();
    for (int i = 0; i < 3; ++i) {
        auto& b = w.create_object("Level" + std::to_string(i + 1)).add_component<si::Button>();
        b.interactable = i == 0;
        menu.levels.emplace_back(&b);
    }
    // The reward raises the count from 3 to 4 while there are three buttons, so the update has to
    // stop at the end of levels. No frame is run before the check: the buttons change within the
    // callback itself.
    settings.set_int(kLevelsUnlocked, 3);  // a reward may go past the buttons there are
    ads->RewardedAdCompletedCallback();
    EXPECT_EQ(settings.get_int(kLevelsUnlocked, 1), 4);
    for (auto& b : menu.levels) EXPECT_TRUE(b->interactable);
}

TEST_F(Ads, AdsCallForwardsEachOperationByNameToTheManagerWithItsAdScene) {
    // Scene data reaches these by name, so the name-to-operation binding is what matters.
    struct Case {
        const char* operation;
        const char* forwarded;
        int ad;
    };
    auto& call = w.create_object("Buttons").add_component<AdsCall>();
    for (const Case& c : {Case{"Addscall", "ShowInterstitial", 4}, Case{"AddsBanner", "ShowBanner", 8},
                          Case{"BigBannerCall", "ShowBigBanner", 9}}) {
        SCOPED_TRACE(c.operation);
        // The world keeps the address of trace, so assigning an empty one in place clears it
        // without breaking that link. The manager is not initialized here, yet the forwarded call
        // still leaves its line.
        trace = si::Trace();
        ASSERT_TRUE(call.invoke(c.operation, si::Arg(c.ad)));
        ASSERT_EQ(trace.lines().size(), 1u);
        auto j = nlohmann::json::parse(trace.lines()[0]);
        EXPECT_EQ(j["op"], c.forwarded);
        EXPECT_EQ(j["arg"], c.ad);
    }
}

TEST_F(Ads, OneManagerPerRun) {
    EXPECT_EQ(&AdsManager::Instance(), ads);
    EXPECT_TRUE(ads->object().kept_across_loads());
    // The second manager does not take over: Instance stays with the first, and the copy's object
    // is gone after a frame.
    auto& copy = w.create_object("AdsManager2").add_component<AdsManager>();
    EXPECT_EQ(&AdsManager::Instance(), ads);
    run_frames(w, 1);
    EXPECT_EQ(w.find("AdsManager2"), nullptr);
    (void)copy;

    // Instance follows the newest world, although the fixture's own is still alive, so it finds no
    // manager here and makes one.
    si::World fresh;  // a run with no manager gets one made on first use
    si::LogCapture log;
    AdsManager& made = AdsManager::Instance();
    EXPECT_EQ(&made.world(), &fresh);
    EXPECT_TRUE(log.contains("no AdsManager in this run"));
    made.ShowInterstitial(4);  // no records: a warning, nothing else
    EXPECT_TRUE(log.contains("holds 0 record(s)"));
}

}  // namespace
}  // namespace game
