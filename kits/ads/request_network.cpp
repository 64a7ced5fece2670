/*
 * Implements the request-based ad formats as thin handles on slots that the AdNetworkSim of their
 * world fills. A load before initialization is refused; otherwise the request's extras go to the
 * simulation with the slot. Interstitials and the rewarded video need a loaded slot to show and
 * use it up, while showing or hiding a banner only flips a flag on its slot.
 */
#include "kits/ads/request_network.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "kits/ads/ad_network_sim.h"

namespace si::request_network {

namespace {
constexpr const char* kNetwork = "RequestNetwork";

AdNetworkSim& sim(World& w) {
    return AdNetworkSim::of(w);
}

// Returns true when the load must be dropped, so callers leave at once.
bool refused_before_initialize(World& w, const char* what) {
    if (sim(w).request_initialized) return false;
    log_info("RequestNetwork: {} load before initialize; refused", what);
    return true;
}
}  // namespace

void initialize(std::string app_id) {
    World& w = World::current();
    if (app_id.empty()) log_warning("RequestNetwork: initialized with an empty application id");
    sim(w).request_initialized = true;
    if (Trace* t = w.trace()) t->event("ad_init", {{"network", kNetwork}});
}

bool is_initialized() {
    return sim(World::current()).request_initialized;
}

std::string AdRequest::extras_text() const {
    std::string out;
    // The separator goes in front of each pair but the first: npa=1 followed by a=b gives
    // "npa=1&a=b".
    for (auto& [k, v] : extras_) out += (out.empty() ? "" : "&") + k + "=" + v;
    return out;
}

// ----- Interstitial -----

Interstitial::Interstitial(std::string ad_unit_id)
    : world_(&World::current()),
      unit_(std::move(ad_unit_id)),
      slot_(sim(*world_).make_slot(kNetwork, AdFormat::Interstitial)) {
    if (unit_.empty()) log_warning("RequestNetwork: interstitial made with an empty ad unit id");
}

Interstitial::~Interstitial() = default;

void Interstitial::load(const AdRequest& request) {
    if (refused_before_initialize(*world_, "interstitial")) return;
    sim(*world_).load(slot_, request.extras_text());
}

bool Interstitial::is_loaded() const {
    return slot_->loaded;
}

bool Interstitial::show() {
    if (!slot_->loaded) {
        log_info("RequestNetwork: interstitial shown before it loaded; nothing to show");
        return false;
    }
    // Without an end callback, nothing is reported when the card closes. If another ad is up, the
    // slot stays loaded and can be shown later.
    if (!sim(*world_).open_full_screen(slot_, false, nullptr)) return false;
    slot_->loaded = false;  // one load, one show
    return true;
}

// ----- BannerView -----

BannerView::BannerView(std::string ad_unit_id, AdSize size, AdPosition position)
    : world_(&World::current()),
      unit_(std::move(ad_unit_id)),
      slot_(sim(*world_).make_slot(kNetwork, AdFormat::Banner)) {
    if (unit_.empty()) log_warning("RequestNetwork: banner view made with an empty ad unit id");
    slot_->size = size;
    slot_->position = position;
    // Size and position are set first, so the simulation has the final values from the moment it
    // watches the slot.
    sim(*world_).watch_banner(slot_);
}

// Needs no call to the simulation: it watches the slot weakly, so releasing slot_ is what ends the
// strip.
BannerView::~BannerView() = default;

void BannerView::load(const AdRequest& request) {
    if (refused_before_initialize(*world_, "banner")) return;
    sim(*world_).load(slot_, request.extras_text());
}
void BannerView::show() {
    // May come before the ad has loaded; the strip is drawn once both hold.
    slot_->shown = true;
}
void BannerView::hide() {
    slot_->shown = false;
}
bool BannerView::shown() const {
    return slot_->shown;
}
bool BannerView::has_ad() const {
    return slot_->loaded;
}

// ----- RewardedVideo -----

RewardedVideo& RewardedVideo::instance() {
    return sim(World::current()).rewarded();
}

RewardedVideo::RewardedVideo(World& world)
    : world_(world), slot_(sim(world).make_slot(kNetwork, AdFormat::RewardedVideo)) {}

RewardedVideo::~RewardedVideo() = default;

void RewardedVideo::load(const AdRequest& request, const std::string& ad_unit_id) {
    if (ad_unit_id.empty()) log_warning("RequestNetwork: rewarded video loaded with an empty ad unit id");
    if (refused_before_initialize(world_, "rewarded video")) {
        // Goes through the queue, so a handler does not run inside load() itself.
        sim(world_).post([this] { on_failed_to_load.fire(std::string("Not initialized")); });
        return;
    }
    sim(world_).load(slot_, request.extras_text());
}

bool RewardedVideo::is_loaded() const {
    return slot_->loaded;
}

bool RewardedVideo::show() {
    if (!slot_->loaded) {
        log_info("RequestNetwork: rewarded video shown before it loaded; nothing to show");
        return false;
    }
    AdNetworkSim& s = sim(world_);
    // A skipped video fires only on_closed. A finished one fires on_rewarded first, with the
    // reward settings read at that moment, by default 1 of type "Level".
    bool opened = s.open_full_screen(slot_, true, [this, &s](bool finished) {
        if (finished) on_rewarded.fire(Reward{s.settings.reward_type, s.settings.reward_amount});
        on_closed.fire();
    });
    if (!opened) return false;
    // Cleared before the events below are delivered, so their handlers already see the ad as used
    // up.
    slot_->loaded = false;
    s.post([this] { on_opening.fire(); });
    s.post([this] { on_started.fire(); });
    return true;
}

}  // namespace si::request_network
