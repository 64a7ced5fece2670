#pragma once
// A material: a shader and the values it reads (colours, floats, textures, each by name).
// Materials are plain values: copying one gives an independent material.
//
// Content: a material file (assets/materials/*.json) or an inline object in a scene field,
//   {"shader": "Self-Illumin/Diffuse", "color": [1, 0, 0], "colors": {"_Emission": "#FF8000"},
//    "floats": {"_Illum": 0.5}, "textures": {"_MainTex": "textures/wire.png"}, "render_queue": 2000}
// See docs/formats/render.md.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/math.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/scene/fields.h"

namespace si {

class AssetStore;

class Material {
public:
    // A "Standard" material, white.
    Material();
    // A white material of that shader (which may be null: the backend shows such a material as an error).
    explicit Material(const Shader* shader);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;

    const Shader* shader() const { return shader_; }
    void set_shader(const Shader* shader) { shader_ = shader; }

    // The main colour "_Color".
    Color color() const { return get_color("_Color"); }
    void set_color(Color c) { set_color("_Color", c); }

    // A property that was never set reads as clear black (colours), 0 (floats) or nullptr (textures).
    Color get_color(std::string_view property) const;
    void set_color(std::string_view property, Color c);
    bool has_color(std::string_view property) const;
    float get_float(std::string_view property) const;
    void set_float(std::string_view property, float f);
    bool has_float(std::string_view property) const;
    const Texture* get_texture(std::string_view property) const;
    // The caller keeps the texture alive (pooled and world-owned textures live long enough)...
    void set_texture(std::string_view property, const Texture* texture);
    // ...or the material shares it.
    void set_texture(std::string_view property, std::shared_ptr<const Texture> texture);
    bool has_texture(std::string_view property) const;
    const Texture* main_texture() const { return get_texture("_MainTex"); }

    // Draw order: the material's own queue if set, else the shader's.
    int render_queue() const;
    void set_render_queue(int queue) { render_queue_ = queue; }

    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    struct TextureSlot {
        const Texture* texture = nullptr;
        std::shared_ptr<const Texture> keep;
    };
    const std::map<std::string, TextureSlot, std::less<>>& textures() const { return textures_; }

    // A material from its description; nullptr and an error text naming where and what if broken.
    [[nodiscard]] static std::shared_ptr<Material> from_value(const Value& v, AssetStore& store,
                                                              std::string_view where, std::string* error);
    [[nodiscard]] static std::shared_ptr<Material> load_asset(const std::filesystem::path& file,
                                                              AssetStore& store, std::string* error);

private:
    const Shader* shader_ = nullptr;
    int render_queue_ = -1;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

// A material field: the path of a material file (shared by everything that names it), an inline
// material object, or null.
using MaterialRef = std::shared_ptr<const Material>;
template <>
struct FieldCodec<MaterialRef> {
    static std::string read(MaterialRef& out, const Value& v, LoadContext& ctx);
    static void remap(MaterialRef&, const CloneMap&) {}
    static Value write(const MaterialRef& v);
    static std::string type_name() { return "material (path or inline)"; }
};

}  // namespace si
