/*
 * Converts layer masks and depth texture modes to and from scene data, and searches a recorded
 * frame for passes and items. Both read functions return an empty string on success and an error
 * message otherwise, and set out only once the whole value is accepted, so a failed read leaves it
 * as it was. The searches return pointers into the frame's own vectors, which hold only while
 * those vectors are unchanged.
 */
#include "engine/render/render_frame.h"

#include "engine/render/layer_mask.h"

namespace si {

std::string FieldCodec<LayerMask>::read(LayerMask& out, const Value& v, LoadContext&) {
    if (v.is_number()) {
        double d = v.as_number();
        // The range is tested first because casting an out-of-range double to uint32_t is
        // undefined. The last test refuses fractions: 2.5 casts to 2, which differs.
        if (d < 0 || d > double(kAllLayers) || d != double(uint32_t(d)))
            return fmt::format("expected a layer mask (0 to {}), got {}", kAllLayers, d);
        out = LayerMask(uint32_t(d));
        return {};
    }
    if (v.is_string()) {
        if (v.as_string() == "Everything") return out = LayerMask(kAllLayers), std::string();
        if (v.as_string() == "Nothing") return out = LayerMask(0), std::string();
        return fmt::format("expected a list of layer names, \"Everything\" or \"Nothing\", got \"{}\"",
                           v.as_string());
    }
    if (!v.is_array()) return expected("a list of layer names", v);
    // Names are ORed in, so repeats do no harm, and an empty list gives the same mask as
    // "Nothing".
    uint32_t bits = 0;
    for (const Value& n : v.as_array()) {
        if (!n.is_string()) return expected("a layer name", n);
        auto layer = layer_from_name(n.as_string());
        if (!layer) return fmt::format("unknown layer \"{}\"", n.as_string());
        bits |= 1u << *layer;
    }
    out = LayerMask(bits);
    return {};
}

std::string FieldCodec<DepthTextureMode>::read(DepthTextureMode& out, const Value& v, LoadContext&) {
    // Adds the flag of one name to m; the single and the list form both go through it. "None" adds
    // no bits, so beside other names in a list it has no effect.
    auto one = [](const Value& n, DepthTextureMode& m) -> std::string {
        static const std::pair<const char*, DepthTextureMode> names[] = {
            {"None", DepthTextureMode::None},
            {"Depth", DepthTextureMode::Depth},
            {"DepthNormals", DepthTextureMode::DepthNormals},
            {"MotionVectors", DepthTextureMode::MotionVectors}};
        if (!n.is_string()) return expected("\"None\", \"Depth\", \"DepthNormals\" or \"MotionVectors\"", n);
        for (auto& [name, mode] : names)
            if (n.as_string() == name) return m = m | mode, std::string();
        return fmt::format("unknown depth texture mode \"{}\" (None, Depth, DepthNormals, MotionVectors)",
                           n.as_string());
    };
    DepthTextureMode m = DepthTextureMode::None;
    if (v.is_array()) {
        for (const Value& n : v.as_array())
            if (auto err = one(n, m); !err.empty()) return err;
    } else if (auto err = one(v, m); !err.empty()) {
        return err;
    }
    out = m;
    return {};
}

// An object drawn in several pieces has several items; the first in draw order is returned.
const DrawItem* CameraPass::find(std::string_view object_name) const {
    for (const DrawItem& i : items)
        if (i.object && i.object->name() == object_name) return &i;
    return nullptr;
}

std::vector<const CameraPass*> RenderFrame::camera_passes() const {
    std::vector<const CameraPass*> out;
    for (auto& p : passes)
        if (auto* c = std::get_if<CameraPass>(&p)) out.push_back(c);
    return out;
}

std::vector<const BlitPass*> RenderFrame::blits() const {
    std::vector<const BlitPass*> out;
    for (auto& p : passes)
        if (auto* b = std::get_if<BlitPass>(&p)) out.push_back(b);
    return out;
}

// Passes rendered on demand count too, so one recorded before the camera's regular pass is the one
// found.
const CameraPass* RenderFrame::find_pass(std::string_view camera_name) const {
    for (auto& p : passes)
        if (auto* c = std::get_if<CameraPass>(&p); c && c->camera_name == camera_name) return c;
    return nullptr;
}

Value FieldCodec<LayerMask>::write(const LayerMask& v) {
    // Tested before the names, so a full mask is written as the word even when some layers have no
    // name.
    if (v.bits == kAllLayers) return Value("Everything");
    Value::Array names;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (!v.contains(layer)) continue;
        // A list without the unnamed layer would lose its bit, so the whole mask becomes a number:
        // layers 0 and 5, with 5 unnamed, give 33.
        if (layer_name(layer).empty()) return Value(double(v.bits));  // an unnamed layer: the bits
        names.push_back(Value(std::string(layer_name(layer))));
    }
    return Value(std::move(names));
}

Value FieldCodec<DepthTextureMode>::write(const DepthTextureMode& v) {
    Value::Array names;
    if (has_mode(v, DepthTextureMode::Depth)) names.push_back(Value("Depth"));
    if (has_mode(v, DepthTextureMode::DepthNormals)) names.push_back(Value("DepthNormals"));
    if (has_mode(v, DepthTextureMode::MotionVectors)) names.push_back(Value("MotionVectors"));
    // A single flag is still written as a list of one; the bare word is kept for no flags.
    return names.empty() ? Value("None") : Value(std::move(names));
}

}  // namespace si
