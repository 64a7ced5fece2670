/*
 * Adds the three ad component types to the global type registry, in one call for the group.
 */
#include "game/ads/ads_types.h"

#include "engine/scene/fields.h"
#include "game/ads/ads_call.h"
#include "game/ads/ads_manager.h"
#include "game/ads/consent_script.h"

namespace game {

void register_ads_types() {
    auto& r = si::TypeRegistry::global();
    r.add<AdsManager>();
    r.add<AdsCall>();
    r.add<ConsentScript>();
}

}  // namespace game
