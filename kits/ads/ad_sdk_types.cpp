/*
 * Adds the simulation's settings component to the global type registry.
 */
#include "kits/ads/ad_sdk_types.h"

#include "kits/ads/ad_network_sim.h"

namespace si {

void register_ad_sdk_types() {
    TypeRegistry::global().add<AdNetworkSettings>();
}

}  // namespace si
