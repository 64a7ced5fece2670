#pragma once
// The ad placement manager: one persistent instance that shows adverts at the game's fixed points
// (ad scenes). For each ad scene a record in adPlaceholdersList names the networks that serve
// interstitials and rewarded videos (taken in turn), the fail-over network for each, and whether
// the top banner and the big banner show there. RequestNetwork and PlacementNetwork
// (kits/ads/) do the work; the manager initializes them once the consent answer is known and
// passes that answer in every ad request it builds. A finished rewarded video unlocks a level.
//
// Callers reach it only through Instance() and its seven operations. Each operation is also
// written to the trace as an "ad" event {op, arg} when it is called, whatever it then shows.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/fields.h"
#include "engine/scene/world.h"

namespace si::request_network {
class Interstitial;
class BannerView;
class RewardedVideo;
class AdRequest;
}  // namespace si::request_network
namespace si::placement_network {
enum class ShowResult;
}

namespace game {

enum class AdScene { Mainmenu, Loading1, Loading2, Pause, Complete, Fail, Rewarded, AppExit, SelectionScene };
SI_ENUM_NAMES(AdScene, "Mainmenu", "Loading1", "Loading2", "Pause", "Complete", "Fail", "Rewarded", "AppExit",
              "SelectionScene")
inline constexpr int kBigBannerScene = 9;  // pause and outcome screens; no enumerator of its own
SI_ENUM_NUMBERS(AdScene, kBigBannerScene + 1)

// One enum per ad format. Only RequestNetwork and PlacementNetwork show anything; note that
// PlacementNetwork and MediationNetwork swap places between interstitials and rewarded videos.
enum class InterstitialAdNetwork {
    None,
    RequestNetwork,
    MediationNetwork,
    PlacementNetwork,
    ReservedNetwork
};
SI_ENUM_NAMES(InterstitialAdNetwork, "None", "RequestNetwork", "MediationNetwork", "PlacementNetwork",
              "ReservedNetwork")
enum class RewardedAdNetwork { None, RequestNetwork, PlacementNetwork, MediationNetwork, ReservedNetwork };
SI_ENUM_NAMES(RewardedAdNetwork, "None", "RequestNetwork", "PlacementNetwork", "MediationNetwork",
              "ReservedNetwork")
enum class BannerAdNetwork { None, RequestNetwork };
SI_ENUM_NAMES(BannerAdNetwork, "None", "RequestNetwork")
enum class BigBannerAdNetwork { None, RequestNetwork };
SI_ENUM_NAMES(BigBannerAdNetwork, "None", "RequestNetwork")

// The configuration of one ad scene; adPlaceholdersList is indexed by ad-scene number.
struct AdPlaceholder {
    AdScene adScene = AdScene::Mainmenu;  // a label only: lookups go by list position
    std::vector<InterstitialAdNetwork> interstitialAds;
    InterstitialAdNetwork interstitialFailAd = InterstitialAdNetwork::None;
    int interstitialAdCallIndex = 0;
    std::vector<RewardedAdNetwork> rewardedAds;
    RewardedAdNetwork rewardedFailAd = RewardedAdNetwork::None;
    int rewardedAdCallIndex = 0;
    BannerAdNetwork bannerAd = BannerAdNetwork::None;
    BigBannerAdNetwork bigBannerAd = BigBannerAdNetwork::None;

    static void describe(si::RecordBuilder<AdPlaceholder>& r);
};

class AdsManager : public si::Component {
public:
    static constexpr const char* kTypeName = "AdsManager";

    // Editor-set fields, in declared order. The ids are configuration, not secrets; they are
    // never logged.
    std::vector<AdPlaceholder> adPlaceholdersList;
    std::string RequestNetworkAppId;
    std::string RequestNetworkInterstitialId;
    std::string RequestNetworkBannerId;
    std::string RequestNetworkBigBannerId;
    std::string RequestNetworkRewardedVideoId;
    std::string PlacementNetworkGameId;

    // Process-wide values: the run's one manager, the consent answer and the RequestNetwork ads.
    struct Shared : si::WorldSystem {
        explicit Shared(si::World&) {}
        si::Ref<AdsManager> Instance;
        bool userConsent = false;
        std::shared_ptr<si::request_network::Interstitial> interstitial;
        std::shared_ptr<si::request_network::BannerView> bannerView;
        std::shared_ptr<si::request_network::BannerView> bigBannerView;
        bool rewardedHandlersSubscribed = false;
        // Our additions: whether Initialize has run (no advert before the consent answer); a
        // banner asked for and not hidden since, so that one asked for before its view existed
        // shows once Initialize makes it; and a replaced view kept on screen until its
        // successor has an ad.
        bool initialized = false;
        bool bannerWanted = false;
        bool bigBannerWanted = false;
        std::shared_ptr<si::request_network::BannerView> retiringBannerView;
        std::shared_ptr<si::request_network::BannerView> retiringBigBannerView;
    };
    static Shared& shared() { return si::World::current().system<Shared>(); }

    static void describe(si::TypeBuilder<AdsManager>& t);

    // The process-wide instance. The launch scene makes it; a scene started on its own (a test,
    // a level run directly) gets one made on first use, with a warning and no records, so
    // callers never fail.
    static AdsManager& Instance();

    void Initialize(bool usercon);
    void ShowInterstitial(int sceneIndex);
    bool ShowRewardedVideo(int sceneIndex);
    void ShowBanner(int sceneIndex);
    void HideBanner();
    void ShowBigBanner(int sceneIndex);
    void HideBigBanner();

    // Inner steps, public for scene data and tests.
    void CallInterstitialAd(int sceneIndex, bool fail);
    bool CallRewardedAd(int sceneIndex, bool fail);
    void AdCallbackhanler(si::placement_network::ShowResult result);
    void RewardedAdCompletedCallback();
    bool adfail() const { return adfail_; }

    void on_created() override;
    void on_frame() override;
    void on_destroyed() override;

    si::Routine waitToCallFail();

private:
    AdPlaceholder* record(int sceneIndex, const char* op);
    void InitializePlacementNetwork();
    void InitializeRequestNetwork();
    si::request_network::AdRequest createAdRequest() const;
    void RequestInterstitial();
    void RequestBanner();
    void RequestBigBanner();
    void RewardedEvents();
    void RequestRewardBasedVideo();
    void InterstitialCallByEnumIndex(int sceneIndex, InterstitialAdNetwork network);
    bool RewardedCallByEnumIndex(int sceneIndex, RewardedAdNetwork network);
    void ShowRequestNetworkInterstitial(int sceneIndex);
    void ShowPlacementNetworkInterstitial(int sceneIndex);
    bool ShowRequestNetworkRewarded(int sceneIndex);
    bool ShowPlacementNetworkRewarded(int sceneIndex);
    // The fail-over pattern shared by the four network routines above: show when ready, else
    // (once per attempt) refresh the network and hand over to the record's fail-over network.
    // `show` returns whether the network put the ad up (it refuses while another is on screen).
    template <typename Ready, typename Show, typename Refresh, typename FailOver>
    bool show_or_fail_over(Ready ready, Show show, Refresh refresh, FailOver fail_over);
    bool before_consent(const char* op) const;

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const std::string& type, double amount);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    void trace(std::string_view op, int arg) const;
    void trace(std::string_view op) const;

    bool adfail_ = false;
    si::request_network::RewardedVideo* rewardBasedVideo_ = nullptr;
};

}  // namespace game
