#pragma once
// Shaders are looked up by name. The engine knows a fixed set (the table in shader.cpp and
// docs/formats/render.md); each names its GLSL sources under the content folder, the material
// inputs it reads, and its tags. Tags let a camera render with a replacement shader only the
// objects whose own shader carries a matching tag (for example "RenderType" = "Opaque").

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/fields.h"

namespace si {

struct ShaderTag {
    std::string key;
    std::string value;
};

struct ShaderDesc {
    std::string name;
    std::string vertex_file;    // relative to the content folder: "shaders/Standard.vert"
    std::string fragment_file;  // "shaders/Standard.frag"
    // A replacement shader may carry one key several times: one value for each kind of object it
    // can draw (its "Hidden/Camera-DepthNormalTexture" draws both "Opaque" and "TransparentCutout").
    std::vector<ShaderTag> tags;
    std::vector<std::string> properties;  // material inputs read: "_Color", "_MainTex", ...
    int render_queue = 2000;              // 2000 opaque geometry, 3000 transparent
    bool supported = true;
};

class Shader {
public:
    explicit Shader(ShaderDesc desc) : desc_(std::move(desc)) {}

    const std::string& name() const { return desc_.name; }
    bool is_supported() const { return desc_.supported; }
    const std::string& vertex_file() const { return desc_.vertex_file; }
    const std::string& fragment_file() const { return desc_.fragment_file; }
    const std::vector<ShaderTag>& tags() const { return desc_.tags; }
    const std::vector<std::string>& properties() const { return desc_.properties; }
    int render_queue() const { return desc_.render_queue; }
    // The first value of a tag, or empty.
    std::string_view tag(std::string_view key) const;
    bool has_tag(std::string_view key, std::string_view value) const;

    // A known shader by name. An unknown name logs a warning and gives a shader of that name that
    // is not supported (the same one on every call), so callers test is_supported() as they
    // would on a device that lacks it. An empty name gives nullptr.
    static const Shader* find(std::string_view name);
    // A known shader, or nullptr; no log line.
    static const Shader* find_known(std::string_view name);
    static std::vector<const Shader*> all_known();

private:
    ShaderDesc desc_;
};

// Scene data names shaders: "shader": "Self-Illumin/Diffuse". An unknown name is a fault.
template <>
struct FieldCodec<const Shader*> {
    static std::string read(const Shader*& out, const Value& v, LoadContext&);
    static void remap(const Shader*&, const CloneMap&) {}
    static Value write(const Shader* const& v) { return v ? Value(v->name()) : Value(); }
    static std::string type_name() { return "shader (name)"; }
};

}  // namespace si
