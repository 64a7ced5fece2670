#pragma once
// PlacementNetwork, our simulated ad network SDK that shows ads by placement: once initialized
// with a game id it keeps each placement of the game filled on its own (a placement that shows,
// or fails to fill, loads again later), and the game only asks whether a placement is ready.
//
//   if (!placement_network::is_initialized()) placement_network::initialize(game_id, false);
//   if (placement_network::is_ready("rewardedVideo"))
//       placement_network::show("rewardedVideo", {.result_callback = [](ShowResult r) { ... }});
//
// The default placement is the first of the simulation's placement list ("video"); it shows
// as an interstitial card, every other placement as a video that counts down. Results arrive on
// the main loop (AdNetworkSim, kits/ads/ad_network_sim.h).

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/fields.h"

namespace si::placement_network {

enum class ShowResult { Failed, Skipped, Finished };
SI_ENUM_NAMES(ShowResult, "Failed", "Skipped", "Finished")

struct ShowOptions {
    std::function<void(ShowResult)> result_callback;
};

bool is_initialized();
// The game id is configuration, not a secret, but it is not written anywhere. Test mode marks
// the ads as test ads in the trace.
void initialize(std::string game_id, bool test_mode);

// Placements exist only once initialized: before it nothing is ready.
bool is_ready();
bool show();  // false when nothing went up
bool is_ready(std::string_view placement);
// Not ready (or another ad on screen): false, and the callback gets Failed, on the main loop.
bool show(std::string_view placement, ShowOptions options);

}  // namespace si::placement_network
