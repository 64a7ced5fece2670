#pragma once

namespace game {
// Describes the ads components (AdsManager, AdsCall, ConsentScript) to the type registry.
void register_ads_types();
}  // namespace game
