#pragma once

namespace si {
// Describes the ad network SDKs' component types (AdNetworkSettings) to the type registry.
void register_ad_sdk_types();
}  // namespace si
