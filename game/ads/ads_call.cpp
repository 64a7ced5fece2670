/*
 * Forwards three operations that scene data can name to the run's one AdsManager, passing the
 * ad-scene number on unchanged; the manager checks its range, and Instance() makes a manager if
 * there is none.
 */
#include "game/ads/ads_call.h"

#include "game/ads/ads_manager.h"

namespace game {

void AdsCall::describe(si::TypeBuilder<AdsCall>& t) {
    t.operation("Addscall", &AdsCall::Addscall).about("shows the interstitial of this ad scene");
    t.operation("AddsBanner", &AdsCall::AddsBanner).about("shows the banner of this ad scene");
    t.operation("BigBannerCall", &AdsCall::BigBannerCall).about("shows the big banner of this ad scene");
}

void AdsCall::Addscall(int ad) {
    AdsManager::Instance().ShowInterstitial(ad);
}
void AdsCall::AddsBanner(int ad) {
    AdsManager::Instance().ShowBanner(ad);
}
void AdsCall::BigBannerCall(int ad) {
    AdsManager::Instance().ShowBigBanner(ad);
}

}  // namespace game
