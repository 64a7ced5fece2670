#pragma once
// The ad placement manager as the rest of the game sees it: one instance for the whole run,
// seven operations, and the ad-scene numbers of the fixed points at which an advert may show.
//
// This version shows nothing yet: every operation is written to the trace as an "ad" event
// (op, arg) and returns at once; ShowRewardedVideo reports that no network began a video. The
// records, the networks taken in turn, fail-over and rewards come with the ad network SDKs.

#include "engine/scene/fields.h"
#include "engine/scene/world.h"

namespace game {

enum class AdScene { Mainmenu, Loading1, Loading2, Pause, Complete, Fail, Rewarded, AppExit, SelectionScene };
SI_ENUM_NAMES(AdScene, "Mainmenu", "Loading1", "Loading2", "Pause", "Complete", "Fail", "Rewarded", "AppExit",
              "SelectionScene")
inline constexpr int kBigBannerScene = 9;  // pause and outcome screens; no enumerator of its own

class AdsManager : public si::Component {
public:
    static constexpr const char* kTypeName = "AdsManager";
    static void describe(si::TypeBuilder<AdsManager>& t);

    // The process-wide instance. The launch scene makes it; a scene started on its own (a test,
    // a level run directly) gets one made on first use, with a warning, so callers never fail.
    static AdsManager& Instance();

    void Initialize(bool usercon);
    void ShowInterstitial(int sceneIndex);
    bool ShowRewardedVideo(int sceneIndex);
    void ShowBanner(int sceneIndex);
    void HideBanner();
    void ShowBigBanner(int sceneIndex);
    void HideBigBanner();

    void on_created() override;
    void on_destroyed() override;

private:
    void trace(std::string_view op, int arg) const;
    void trace(std::string_view op) const;
};

// The process-wide reference to the instance.
struct AdsManagerInstance : si::WorldSystem {
    explicit AdsManagerInstance(si::World&) {}
    si::Ref<AdsManager> instance;
};

}  // namespace game
