/*
 * Chooses an ad network per ad scene, shows its advert and tries one fallback when the first
 * choice is not ready. A show call finds its record, takes the network at a rotating index and,
 * for interstitials and rewarded videos, ends in show_or_fail_over, which may go round once more
 * with the record's fail network. Ad views, consent and the wanted flags live in the world's
 * Shared system; the fail-over flag belongs to the manager. Until Initialize has run,
 * interstitials and videos are refused and banner wishes are only remembered. Rewards from both
 * networks meet in RewardedAdCompletedCallback.
 */
#include "game/ads/ads_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/settings/settings.h"
#include "game/frontend/home_button_controllers.h"
#include "game/level/progress.h"
#include "kits/ads/placement_network.h"
#include "kits/ads/request_network.h"

namespace game {

namespace rn = si::request_network;
namespace pn = si::placement_network;

namespace {
constexpr const char* kRewardedPlacement = "rewardedVideo";
constexpr double kFailOverHold = 0.5;  // scaled seconds
}  // namespace

void AdPlaceholder::describe(si::RecordBuilder<AdPlaceholder>& r) {
    r.field("adScene", &AdPlaceholder::adScene);
    r.field("interstitialAds", &AdPlaceholder::interstitialAds);
    r.field("interstitialFailAd", &AdPlaceholder::interstitialFailAd);
    // The call indices are scene data too, so a record can begin its rotation at a later network.
    // CallInterstitialAd and CallRewardedAd correct a value that is out of range.
    r.field("interstitialAdCallIndex", &AdPlaceholder::interstitialAdCallIndex);
    r.field("rewardedAds", &AdPlaceholder::rewardedAds);
    r.field("rewardedFailAd", &AdPlaceholder::rewardedFailAd);
    r.field("rewardedAdCallIndex", &AdPlaceholder::rewardedAdCallIndex);
    r.field("bannerAd", &AdPlaceholder::bannerAd);
    r.field("bigBannerAd", &AdPlaceholder::bigBannerAd);
}

void AdsManager::describe(si::TypeBuilder<AdsManager>& t) {
    t.field("adPlaceholdersList", &AdsManager::adPlaceholdersList)
        .about("the per-ad-scene configuration, indexed by ad scene number");
    t.field("RequestNetworkAppId", &AdsManager::RequestNetworkAppId).about("requestNetwork application id");
    t.field("RequestNetworkInterstitialId", &AdsManager::RequestNetworkInterstitialId)
        .about("ad unit id of the interstitial");
    t.field("RequestNetworkBannerId", &AdsManager::RequestNetworkBannerId)
        .about("ad unit id of the top banner");
    t.field("RequestNetworkBigBannerId", &AdsManager::RequestNetworkBigBannerId)
        .about("ad unit id of the big banner");
    t.field("RequestNetworkRewardedVideoId", &AdsManager::RequestNetworkRewardedVideoId)
        .about("ad unit id of the rewarded video");
    t.field("PlacementNetworkGameId", &AdsManager::PlacementNetworkGameId).about("placementNetwork game id");
    t.operation("Initialize", &AdsManager::Initialize)
        .about("starts the ad networks with the consent given (true: personalised ads allowed)");
    t.operation("ShowInterstitial", &AdsManager::ShowInterstitial)
        .about("shows an interstitial for this ad scene, from the networks its record names");
    t.operation("ShowBanner", &AdsManager::ShowBanner).about("shows the top banner for this ad scene");
    t.operation("HideBanner", &AdsManager::HideBanner).about("hides the top banner");
    t.operation("ShowBigBanner", &AdsManager::ShowBigBanner).about("shows the big banner for this ad scene");
    t.operation("HideBigBanner", &AdsManager::HideBigBanner).about("hides the big banner");
    t.operation("RewardedAdCompletedCallback", &AdsManager::RewardedAdCompletedCallback)
        .about("gives the reward of a finished rewarded video (a level unlocked)");
    // show_or_fail_over starts this routine by its name, so the two strings must agree.
    t.routine("waitToCallFail", &AdsManager::waitToCallFail)
        .about("waits 0.5 s after a failed show, then allows the next try");
}

// ----- the one instance -----

AdsManager& AdsManager::Instance() {
    // Makes a manager on first need, so callers get a reference and need no null test. One made
    // here has an empty record list, so its show calls log a warning and show nothing.
    si::World& w = si::World::current();
    Shared& s = w.system<Shared>();
    if (!s.Instance) {
        si::log_warning("no AdsManager in this run; making one with no ad records");
        auto& obj = w.create_object("AdsManager");
        auto& made = obj.add_component<AdsManager>();
        if (!s.Instance) s.Instance.reset(&made);  // its created call may be held back
    }
    return *s.Instance;
}

void AdsManager::on_created() {
    Shared& s = world().system<Shared>();
    if (s.Instance && s.Instance.get() != this) {
        // One manager for the whole run: a copy in a later scene goes away.
        world().destroy(object());
        return;
    }
    s.Instance.reset(this);
    // The rotation indices in its records therefore carry on from scene to scene instead of
    // starting again.
    world().keep_across_loads(object());
    // Nothing is initialized here: Initialize waits for the consent answer.
}

void AdsManager::on_destroyed() {
    Shared& s = world().system<Shared>();
    // A duplicate that on_created destroyed comes through here as well, and must not clear the
    // slot held by the manager that stays.
    if (s.Instance.get() == this) s.Instance.reset();
}

void AdsManager::trace(std::string_view op, int arg) const {
    if (si::Trace* t = world().trace()) t->event("ad", {{"op", op}, {"arg", arg}});
}
void AdsManager::trace(std::string_view op) const {
    if (si::Trace* t = world().trace()) t->event("ad", {{"op", op}});
}

// Finds the record of an ad scene, or warns and returns nullptr; with three records, 0 to 2 are
// valid. op only names the caller in the warning. The pointer leads into the vector, so it must
// not be kept across a change of the list's size.
AdPlaceholder* AdsManager::record(int sceneIndex, const char* op) {
    if (sceneIndex >= 0 && sceneIndex < int(adPlaceholdersList.size()))
        return &adPlaceholdersList[sceneIndex];
    si::log_warning("AdsManager \"{}\": {}({}): adPlaceholdersList holds {} record(s); no ad",
                    object().path(), op, sceneIndex, adPlaceholdersList.size());
    return nullptr;
}

// ----- initialization -----

void AdsManager::Initialize(bool usercon) {
    if (si::Trace* t = world().trace()) t->event("ad", {{"op", "Initialize"}, {"arg", usercon}});
    // Both values must be set before the networks start: createAdRequest reads userConsent while
    // the first requests are built, and before_consent lets calls through once initialized is
    // true.
    shared().initialized = true;
    shared().userConsent = usercon;
    si::log_info(usercon ? "FromAdsTrue" : "FromAdsFalse");
    InitializePlacementNetwork();
    InitializeRequestNetwork();
}

void AdsManager::InitializePlacementNetwork() {
    // This is also the refresh step of a failed PlacementNetwork show, so it can be called many
    // times; the test keeps it to one initialization.
    if (!pn::is_initialized()) pn::initialize(PlacementNetworkGameId, false);
}

void AdsManager::InitializeRequestNetwork() {
    rn::initialize(RequestNetworkAppId);
    RequestInterstitial();
    RequestBanner();
    RequestBigBanner();
    // Must come before the next two calls, which both dereference the pointer. Until this line has
    // run it is null, which is why ShowRequestNetworkRewarded tests it.
    rewardBasedVideo_ = &rn::RewardedVideo::instance();
    RewardedEvents();
    RequestRewardBasedVideo();
}

rn::AdRequest AdsManager::createAdRequest() const {
    // Built anew for each load, so a request follows the consent given to the latest Initialize.
    rn::AdRequest::Builder b;
    // Exactly one extra: the network's colour flag with consent, its non-personalised flag without.
    if (shared().userConsent)
        b.add_extra("color_bg", "9B30FF");
    else
        b.add_extra("npa", "1");
    return b.build();
}

void AdsManager::RequestInterstitial() {
    // The new object replaces the old one at once, so from here on is_loaded() answers for this
    // request and an advert the old one had ready is no longer offered.
    shared().interstitial = std::make_shared<rn::Interstitial>(RequestNetworkInterstitialId);
    shared().interstitial->load(createAdRequest());
}

// A new view replaces the old; a banner asked for (before Initialize, or on the old view) goes on
// showing in the new one, and the old view stays up until the new one has its ad.
void AdsManager::RequestBanner() {
    Shared& s = shared();
    auto old = std::move(s.bannerView);
    s.bannerView =
        std::make_shared<rn::BannerView>(RequestNetworkBannerId, rn::AdSize::Banner, rn::AdPosition::Top);
    // With no banner wanted, the new view stays unloaded and the old one is let go on return.
    // ShowBanner loads the view when it is first needed.
    if (!s.bannerWanted) return;
    if (old) s.retiringBannerView = std::move(old);
    s.bannerView->load(createAdRequest());
    s.bannerView->show();
}

// Follows the steps of RequestBanner with its own view, wanted flag and retiring slot, so the two
// banners come and go independently.
void AdsManager::RequestBigBanner() {
    Shared& s = shared();
    auto old = std::move(s.bigBannerView);
    s.bigBannerView = std::make_shared<rn::BannerView>(RequestNetworkBigBannerId, rn::AdSize::MediumRectangle,
                                                       rn::AdPosition::BottomRight);
    if (!s.bigBannerWanted) return;
    if (old) s.retiringBigBannerView = std::move(old);
    s.bigBannerView->load(createAdRequest());
    s.bigBannerView->show();
}

// Polls for the hand-over between banner views: a retiring view goes in the first frame in which
// its successor has an advert. If the successor never gets one, the old view stays until the
// banner is hidden or replaced again.
void AdsManager::on_frame() {
    Shared& s = shared();
    if (s.retiringBannerView && s.bannerView && s.bannerView->has_ad()) s.retiringBannerView.reset();
    if (s.retiringBigBannerView && s.bigBannerView && s.bigBannerView->has_ad())
        s.retiringBigBannerView.reset();
}

void AdsManager::RewardedEvents() {
    // Our choice: a repeated Initialize (every later start of the consent component) would
    // subscribe again and grant one reward per subscription, so we subscribe once per run. The
    // handlers reach the manager through the instance, so they stay right even if it were
    // replaced.
    Shared& s = shared();
    if (s.rewardedHandlersSubscribed) return;
    s.rewardedHandlersSubscribed = true;
    rn::RewardedVideo& v = *rewardBasedVideo_;
    // Wraps a handler so that the manager is looked up when the event fires and put before the
    // event's own arguments; with no manager the event is dropped. The open argument list lets one
    // wrapper serve events that carry nothing, a string or a Reward.
    auto with = [](auto f) {
        return [f](auto&&... args) {
            if (AdsManager* m = shared().Instance.get()) f(*m, args...);
        };
    };
    v.on_loaded.subscribe(with([](AdsManager& m) { m.HandleRewardBasedVideoLoaded(); }));
    v.on_failed_to_load.subscribe(
        with([](AdsManager& m, const std::string& msg) { m.HandleRewardBasedVideoFailedToLoad(msg); }));
    v.on_opening.subscribe(with([](AdsManager& m) { m.HandleRewardBasedVideoOpened(); }));
    v.on_started.subscribe(with([](AdsManager& m) { m.HandleRewardBasedVideoStarted(); }));
    v.on_rewarded.subscribe(
        with([](AdsManager& m, const rn::Reward& r) { m.HandleRewardBasedVideoRewarded(r.type, r.amount); }));
    v.on_closed.subscribe(with([](AdsManager& m) { m.HandleRewardBasedVideoClosed(); }));
    v.on_left_application.subscribe(with([](AdsManager& m) { m.HandleRewardBasedVideoLeftApplication(); }));
}

void AdsManager::RequestRewardBasedVideo() {
    // The rewarded-video request carries no consent extra.
    rewardBasedVideo_->load(rn::AdRequest::Builder().build(), RequestNetworkRewardedVideoId);
}

// ----- interstitials -----

void AdsManager::ShowInterstitial(int sceneIndex) {
    trace("ShowInterstitial", sceneIndex);
    AdPlaceholder* r = record(sceneIndex, "ShowInterstitial");
    if (!r || r->interstitialAds.empty()) return;
    CallInterstitialAd(sceneIndex, false);
    // The index moves on whether or not an ad showed.
    r->interstitialAdCallIndex += 1;
    // With two networks the index runs 0, 1, 0: after the second call it reaches 2, the list's
    // size, and wraps.
    if (r->interstitialAdCallIndex >= int(r->interstitialAds.size())) r->interstitialAdCallIndex = 0;
}

// Picks the network for one try. With fail false it is the one at the rotating index; with fail
// true it is the record's single fallback, which goes back through the same show methods and is
// kept from failing over again by adfail_.
void AdsManager::CallInterstitialAd(int sceneIndex, bool fail) {
    AdPlaceholder* r = record(sceneIndex, "CallInterstitialAd");
    if (!r) return;
    if (fail) {
        InterstitialCallByEnumIndex(sceneIndex, r->interstitialFailAd);
        return;
    }
    if (r->interstitialAds.empty()) return;
    int i = r->interstitialAdCallIndex;
    // A starting index of 5 with two networks is logged, set to 0 in the record as well, and then
    // moved to 1 by ShowInterstitial, so the warning does not repeat on the next call.
    if (i < 0 || i >= int(r->interstitialAds.size())) {
        si::log_warning(
            "AdsManager \"{}\": interstitialAdCallIndex {} of ad scene {} is outside its {} network(s); "
            "using 0",
            object().path(), i, sceneIndex, r->interstitialAds.size());
        i = r->interstitialAdCallIndex = 0;
    }
    InterstitialCallByEnumIndex(sceneIndex, r->interstitialAds[i]);
}

// True tells the caller to give up. Both methods that dispatch on a network ask this first, so a
// refused call leaves adfail_ untouched and starts no timer.
bool AdsManager::before_consent(const char* op) const {
    if (shared().initialized) return false;
    // Before the consent answer no network is asked (and none is initialized by a fail-over).
    si::log_info("AdsManager: {} before Initialize; no advert before the consent answer", op);
    return true;
}

void AdsManager::InterstitialCallByEnumIndex(int sceneIndex, InterstitialAdNetwork network) {
    if (before_consent("interstitial")) return;
    switch (network) {
        case InterstitialAdNetwork::PlacementNetwork:
            ShowPlacementNetworkInterstitial(sceneIndex);
            break;
        case InterstitialAdNetwork::RequestNetwork:
            ShowRequestNetworkInterstitial(sceneIndex);
            break;
        // Landing here starts no fail-over: such an entry ends the try, even when the record names
        // a usable fail network.
        default:  // None, MediationNetwork, ReservedNetwork show nothing
            break;
    }
}

// Runs one show attempt for any network and returns true only if an advert is known to have been
// shown. Say RequestNetwork is not ready: adfail_ becomes true, the timer starts, a new advert is
// requested and fail_over tries PlacementNetwork. If that one is ready and shows, it clears
// adfail_; if it is not ready either, it finds adfail_ set and returns false, which ends the
// chain.
template <typename Ready, typename Show, typename Refresh, typename FailOver>
bool AdsManager::show_or_fail_over(Ready ready, Show show, Refresh refresh, FailOver fail_over) {
    if (ready()) {
        // A network that refuses (another advert is on screen) showed nothing: say so, and leave
        // the fail-over state as it was, since any other network would be refused as well.
        if (!show()) return false;
        adfail_ = false;
        return true;
    }
    // At most one fail-over per attempt, and none while the last is less than 0.5 s old.
    if (adfail_) return false;
    // Must be set before fail_over(), which re-enters this function for the second network.
    // Otherwise two networks that are both not ready would call each other without end.
    adfail_ = true;
    start_routine("waitToCallFail");
    // Refreshing comes before the fallback, so the network that was not ready is prepared for a
    // later attempt even when the other one shows.
    refresh();
    return fail_over();
}

// Ends the hold after a failed try. Without it, adfail_ would stay set until some advert showed,
// and no attempt in between could fall back.
si::Routine AdsManager::waitToCallFail() {
    co_await si::wait_seconds(kFailOverHold);
    adfail_ = false;
}

void AdsManager::ShowRequestNetworkInterstitial(int sceneIndex) {
    // The lambdas read shared().interstitial when they run, not when they are made, because
    // RequestInterstitial puts a new object there.
    show_or_fail_over([&] { return shared().interstitial && shared().interstitial->is_loaded(); },
                      [&] { return shared().interstitial->show(); }, [&] { RequestInterstitial(); },
                      [&] {
                          CallInterstitialAd(sceneIndex, true);
                          return false;  // interstitials report nothing to their caller
                      });
}

void AdsManager::ShowPlacementNetworkInterstitial(int sceneIndex) {
    // The refresh step asks for no advert here; it only starts the network if that has not
    // happened yet.
    show_or_fail_over([] { return pn::is_ready(); }, [] { return pn::show(); },
                      [&] { InitializePlacementNetwork(); },
                      [&] {
                          CallInterstitialAd(sceneIndex, true);
                          return false;
                      });
}

// ----- rewarded videos -----

bool AdsManager::ShowRewardedVideo(int sceneIndex) {
    trace("ShowRewardedVideo", sceneIndex);
    AdPlaceholder* r = record(sceneIndex, "ShowRewardedVideo");
    if (!r || r->rewardedAds.empty()) return false;
    // True means that a video went on screen, not that it was watched. The reward comes
    // separately, through the network's callback or event, so callers must not grant it on this
    // result.
    bool shown = CallRewardedAd(sceneIndex, false);
    r->rewardedAdCallIndex += 1;
    if (r->rewardedAdCallIndex >= int(r->rewardedAds.size())) r->rewardedAdCallIndex = 0;
    return shown;
}

// Works like CallInterstitialAd but hands the result back up, so that a video shown by the
// fallback network still counts as shown.
bool AdsManager::CallRewardedAd(int sceneIndex, bool fail) {
    AdPlaceholder* r = record(sceneIndex, "CallRewardedAd");
    if (!r) return false;
    if (fail) return RewardedCallByEnumIndex(sceneIndex, r->rewardedFailAd);
    if (r->rewardedAds.empty()) return false;
    int i = r->rewardedAdCallIndex;
    if (i < 0 || i >= int(r->rewardedAds.size())) {
        si::log_warning(
            "AdsManager \"{}\": rewardedAdCallIndex {} of ad scene {} is outside its {} network(s); using 0",
            object().path(), i, sceneIndex, r->rewardedAds.size());
        i = r->rewardedAdCallIndex = 0;
    }
    return RewardedCallByEnumIndex(sceneIndex, r->rewardedAds[i]);
}

bool AdsManager::RewardedCallByEnumIndex(int sceneIndex, RewardedAdNetwork network) {
    if (before_consent("rewarded video")) return false;
    switch (network) {
        case RewardedAdNetwork::PlacementNetwork:
            return ShowPlacementNetworkRewarded(sceneIndex);
        case RewardedAdNetwork::RequestNetwork:
            return ShowRequestNetworkRewarded(sceneIndex);
        default:  // None, MediationNetwork, ReservedNetwork: no video
            return false;
    }
}

bool AdsManager::ShowRequestNetworkRewarded(int sceneIndex) {
    // Unlike the interstitial version, this returns what the fallback reports, so true may stand
    // for a video from the other network.
    return show_or_fail_over([&] { return rewardBasedVideo_ && rewardBasedVideo_->is_loaded(); },
                             [&] { return rewardBasedVideo_->show(); },
                             [&] {
                                 // Before Initialize the manager holds no video to ask for.
                                 if (rewardBasedVideo_) RequestRewardBasedVideo();
                             },
                             [&] { return CallRewardedAd(sceneIndex, true); });
}

bool AdsManager::ShowPlacementNetworkRewarded(int sceneIndex) {
    si::log_info("rewardedvideo");
    pn::ShowOptions options;
    // The callback captures nothing and looks the manager up when the result arrives, so it does
    // not depend on this object still being there; without a manager the result is dropped.
    options.result_callback = [](pn::ShowResult result) {
        if (AdsManager* m = shared().Instance.get()) m->AdCallbackhanler(result);
    };
    return show_or_fail_over([] { return pn::is_ready(kRewardedPlacement); },
                             [&] { return pn::show(kRewardedPlacement, options); },
                             [&] { InitializePlacementNetwork(); },
                             [&] { return CallRewardedAd(sceneIndex, true); });
}

void AdsManager::AdCallbackhanler(pn::ShowResult result) {
    switch (result) {
        case pn::ShowResult::Failed:
            si::log_info("Ad failed");
            break;
        case pn::ShowResult::Skipped:
            si::log_info("Ad Skipped");
            break;
        // Only a finished video grants the reward; skipped and failed ones are just logged.
        case pn::ShowResult::Finished:
            RewardedAdCompletedCallback();
            si::log_info("Ad Finished. Rewarding player...");
            break;
    }
}

// Both networks' reward paths end here. A missing setting counts as 1, so the first reward stores
// 2. The count is stored before the menu is told, so the new value is already in the settings when
// UnlockLevelReward runs.
void AdsManager::RewardedAdCompletedCallback() {
    // No cap at the number of levels: the level selection never reads past its buttons.
    int unlocked = world().settings().get_int(kLevelsUnlocked, 1);
    world().settings().set_int(kLevelsUnlocked, unlocked + 1);
    // The menu need not exist in the current scene; then the stored count is the whole effect.
    if (auto* menu = world().find_component<HomeButtonControllers>()) menu->UnlockLevelReward();
}

// ----- banners -----

void AdsManager::ShowBanner(int sceneIndex) {
    trace("ShowBanner", sceneIndex);
    AdPlaceholder* r = record(sceneIndex, "ShowBanner");
    // Any other network value leaves here before the wanted flag is touched, so a banner that is
    // already up stays up.
    if (!r || r->bannerAd != BannerAdNetwork::RequestNetwork) return;
    shared().bannerWanted = true;  // without a view yet, Initialize shows it
    if (!shared().bannerView) return;
    // Loads on each call, even when the view is already showing, with a request that carries the
    // current consent.
    shared().bannerView->load(createAdRequest());
    shared().bannerView->show();
}

void AdsManager::HideBanner() {
    trace("HideBanner");
    Shared& s = shared();
    // Hiding the view is not enough: with the flag still set, the next Initialize would bring the
    // banner back. The retiring view is dropped too, since it may be the one still on screen.
    s.bannerWanted = false;
    s.retiringBannerView.reset();
    if (s.bannerView) s.bannerView->hide();
}

void AdsManager::ShowBigBanner(int sceneIndex) {
    trace("ShowBigBanner", sceneIndex);
    AdPlaceholder* r = record(sceneIndex, "ShowBigBanner");
    // As with the top banner, only RequestNetwork goes further, and the wish is noted before the
    // view is tested so that it survives until Initialize makes one.
    if (!r || r->bigBannerAd != BigBannerAdNetwork::RequestNetwork) return;
    shared().bigBannerWanted = true;
    if (!shared().bigBannerView) return;
    shared().bigBannerView->load(createAdRequest());
    shared().bigBannerView->show();
}

void AdsManager::HideBigBanner() {
    trace("HideBigBanner");
    Shared& s = shared();
    // Clears the wish, the retiring view and the current view together, for the same reasons as in
    // HideBanner.
    s.bigBannerWanted = false;
    s.retiringBigBannerView.reset();
    if (s.bigBannerView) s.bigBannerView->hide();
}

// ----- RequestNetwork rewarded-video events -----

void AdsManager::HandleRewardBasedVideoLoaded() {
    // Nothing is stored here, because readiness is asked of is_loaded() at the moment of showing.
    si::log_info("HandleRewardBasedVideoLoaded event received");
}

// A failed load is not retried here. The next attempt that finds no video and is free to fail over
// requests one in its refresh step.
void AdsManager::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    si::log_info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void AdsManager::HandleRewardBasedVideoOpened() {
    si::log_info("HandleRewardBasedVideoOpened event received");
}

void AdsManager::HandleRewardBasedVideoStarted() {
    si::log_info("HandleRewardBasedVideoStarted event received");
}

// The type and amount reach only the log: an amount of 10 still unlocks one level.
void AdsManager::HandleRewardBasedVideoRewarded(const std::string& type, double amount) {
    RewardedAdCompletedCallback();
    si::log_info(fmt::format("HandleRewardBasedVideoRewarded event received for {} {}", amount, type));
}

void AdsManager::HandleRewardBasedVideoClosed() {
    // Closing requests no further video; that is left to the refresh step of a later attempt that
    // finds none loaded.
    si::log_info("HandleRewardBasedVideoClosed event received");
}

void AdsManager::HandleRewardBasedVideoLeftApplication() {
    si::log_info("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace game
