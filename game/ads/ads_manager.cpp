#include "game/ads/ads_manager.h"

#include "engine/core/trace.h"

namespace game {

void AdsManager::describe(si::TypeBuilder<AdsManager>& t) {
    t.operation("Initialize", &AdsManager::Initialize);
    t.operation("ShowInterstitial", &AdsManager::ShowInterstitial);
    t.operation("ShowBanner", &AdsManager::ShowBanner);
    t.operation("HideBanner", &AdsManager::HideBanner);
    t.operation("ShowBigBanner", &AdsManager::ShowBigBanner);
    t.operation("HideBigBanner", &AdsManager::HideBigBanner);
}

AdsManager& AdsManager::Instance() {
    si::World& w = si::World::current();
    auto& holder = w.system<AdsManagerInstance>();
    if (!holder.instance) {
        si::log_warning("no AdsManager in this run; making one");
        auto& obj = w.create_object("AdsManager");
        auto& made = obj.add_component<AdsManager>();
        if (!holder.instance) holder.instance.reset(&made);  // its created call may be held back
    }
    return *holder.instance;
}

void AdsManager::on_created() {
    auto& holder = world().system<AdsManagerInstance>();
    if (holder.instance && holder.instance.get() != this) {
        // One manager for the whole run: a copy in a later scene goes away.
        world().destroy(object());
        return;
    }
    holder.instance.reset(this);
    world().keep_across_loads(object());
}

void AdsManager::on_destroyed() {
    auto& holder = world().system<AdsManagerInstance>();
    if (holder.instance.get() == this) holder.instance.reset();
}

void AdsManager::trace(std::string_view op, int arg) const {
    if (si::Trace* t = world().trace()) t->event("ad", {{"op", op}, {"arg", arg}});
}
void AdsManager::trace(std::string_view op) const {
    if (si::Trace* t = world().trace()) t->event("ad", {{"op", op}});
}

void AdsManager::Initialize(bool usercon) {
    if (si::Trace* t = world().trace()) t->event("ad", {{"op", "Initialize"}, {"arg", usercon}});
}
void AdsManager::ShowInterstitial(int sceneIndex) { trace("ShowInterstitial", sceneIndex); }
bool AdsManager::ShowRewardedVideo(int sceneIndex) {
    trace("ShowRewardedVideo", sceneIndex);
    return false;
}
void AdsManager::ShowBanner(int sceneIndex) { trace("ShowBanner", sceneIndex); }
void AdsManager::HideBanner() { trace("HideBanner"); }
void AdsManager::ShowBigBanner(int sceneIndex) { trace("ShowBigBanner", sceneIndex); }
void AdsManager::HideBigBanner() { trace("HideBigBanner"); }

}  // namespace game
