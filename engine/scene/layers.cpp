/*
 * Maps layer numbers to names and back over one fixed table, and folds lists of names into bit
 * masks.
 */
#include "engine/scene/layers.h"

#include <array>

namespace si {

namespace {
// The position is the layer number; entries past the sixteen written here are empty, like the ""
// gaps.
constexpr std::array<std::string_view, kLayerCount> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "",      "Water",      "UI",         "",       "",
    "Radar",   "Invisible",     "Player",         "Enemy", "WallVision", "Helicopter", "Puzzle", "",
};
}

std::string_view layer_name(int layer) {
    return layer >= 0 && layer < kLayerCount ? kNames[layer] : std::string_view();
}

std::optional<int> layer_from_name(std::string_view name) {
    // Without this, an empty name would match the first unnamed slot, 3.
    if (name.empty()) return std::nullopt;
    for (int i = 0; i < kLayerCount; ++i)
        if (kNames[i] == name) return i;
    return std::nullopt;
}

uint32_t layer_mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    // Repeated names set the same bit again; {"Water", "UI"} gives bits 4 and 5, 0x30.
    for (auto n : names)
        if (auto l = layer_from_name(n)) m |= 1u << *l;
    return m;
}

}  // namespace si
