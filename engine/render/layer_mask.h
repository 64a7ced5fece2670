#pragma once
// A set of layers, as cameras cull by and effects choose what to draw. Scene data writes one as a
// list of layer names (["Radar", "Player"]), "Everything", "Nothing", or a number (the bits).

#include <cstdint>

#include "engine/scene/fields.h"
#include "engine/scene/layers.h"

namespace si {

struct LayerMask {
    uint32_t bits = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t b) : bits(b) {}  // NOLINT: a mask is its bits

    constexpr bool contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && ((bits >> layer) & 1u) != 0;
    }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

template <>
struct FieldCodec<LayerMask> {
    static std::string read(LayerMask& out, const Value& v, LoadContext&);
    static void remap(LayerMask&, const CloneMap&) {}
    static Value write(const LayerMask& v);
    static std::string type_name() { return "layer mask (layer names)"; }
};

}  // namespace si
