#pragma once
// The project's layer table. Scene data names layers; code uses their numbers and masks.

#include <cstdint>
#include <optional>
#include <string_view>

namespace si {

inline constexpr int kLayerCount = 32;
inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerIgnoreRaycast = 2;

// The name of a layer number, or empty for an unnamed one.
std::string_view layer_name(int layer);
std::optional<int> layer_from_name(std::string_view name);
// A mask of the named layers; unknown names are left out.
uint32_t layer_mask(std::initializer_list<std::string_view> names);
inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr uint32_t kDefaultRaycastMask = ~(1u << kLayerIgnoreRaycast);

}  // namespace si
