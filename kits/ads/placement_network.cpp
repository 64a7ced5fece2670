/*
 * Shows ads by placement name on top of the current world's AdNetworkSim, which holds all the
 * state. Initializing starts the placements; showing one uses up its loaded ad, and when that ad
 * ends the next load is requested before the game hears the result.
 */
#include "kits/ads/placement_network.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "kits/ads/ad_network_sim.h"

namespace si::placement_network {

namespace {

AdNetworkSim& sim() {
    return AdNetworkSim::of(World::current());
}

// Shows a placement that is ready; the default placement is a card, the others videos. A shown
// placement loads its next ad on its own.
bool show_ready(AdNetworkSim& s, std::string_view name, std::function<void(ShowResult)> callback) {
    std::shared_ptr<AdSlot> slot = s.placement(name);
    if (!slot || !slot->loaded) return false;
    bool video = name != s.default_placement();
    bool opened = s.open_full_screen(slot, video, [&s, slot, callback = std::move(callback)](bool completed) {
        s.reload_placement(*slot, s.settings.load_delay);
        if (callback) callback(completed ? ShowResult::Finished : ShowResult::Skipped);
    });
    // Cleared only when the ad went up: if another ad holds the screen, this one stays ready for a
    // later try.
    if (opened) slot->loaded = false;
    return opened;
}

}  // namespace

bool is_initialized() {
    return sim().placement_initialized;
}

void initialize(std::string game_id, bool test_mode) {
    AdNetworkSim& s = sim();
    if (game_id.empty()) log_warning("PlacementNetwork: initialized with an empty game id");
    // A repeated call stops here, so the first call's test mode stands.
    if (s.placement_initialized) return;
    s.placement_initialized = true;
    s.placement_test_mode = test_mode;
    if (Trace* t = World::current().trace())
        t->event("ad_init", {{"network", "PlacementNetwork"}, {"test_mode", test_mode}});
    s.start_placements();
}

bool is_ready() {
    return is_ready(sim().default_placement());
}

bool is_ready(std::string_view placement) {
    auto slot = sim().placement(placement);
    return slot && slot->loaded;
}

bool show() {
    AdNetworkSim& s = sim();
    if (show_ready(s, s.default_placement(), nullptr)) return true;
    log_info("PlacementNetwork: placement \"{}\" is not ready; nothing shown", s.default_placement());
    return false;
}

bool show(std::string_view placement, ShowOptions options) {
    AdNetworkSim& s = sim();
    // Passes a copy of the callback, because the original is still needed below if nothing goes
    // up.
    if (show_ready(s, placement, options.result_callback)) return true;
    log_info("PlacementNetwork: placement \"{}\" is not ready; nothing shown", placement);
    // Posted rather than called here, so the caller gets its false before the callback runs.
    if (options.result_callback)
        s.post([cb = std::move(options.result_callback)] { cb(ShowResult::Failed); });
    return false;
}

}  // namespace si::placement_network
