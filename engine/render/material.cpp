/*
 * Stores a shader with named colours, floats and textures, and builds such materials from JSON
 * values. A file goes through load_asset and an inline object through the field codec, and both
 * end in from_value, which checks every key and gives up at the first error. Failure yields a null
 * pointer and a message, so a half-filled material never reaches the caller.
 */
#include "engine/render/material.h"

#include "engine/scene/asset_store.h"
#include "engine/scene/scene_data.h"

namespace si {

Material::Material() : Material(Shader::find_known("Standard")) {}

Material::Material(const Shader* shader) : shader_(shader) {
    // A missing colour reads as clear, so the main colour has to be stored from the start for a
    // new material to be white.
    colors_["_Color"] = Color::white;
}

Color Material::get_color(std::string_view property) const {
    // The maps compare with std::less<>, so a string_view is looked up without building a string;
    // the setters do build one, since the map owns its keys.
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::clear : it->second;
}

void Material::set_color(std::string_view property, Color c) {
    colors_[std::string(property)] = c;
}

bool Material::has_color(std::string_view property) const {
    return colors_.find(property) != colors_.end();
}

float Material::get_float(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::set_float(std::string_view property, float f) {
    floats_[std::string(property)] = f;
}

bool Material::has_float(std::string_view property) const {
    return floats_.find(property) != floats_.end();
}

const Texture* Material::get_texture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void Material::set_texture(std::string_view property, const Texture* texture) {
    // Replacing the whole slot also drops the share held in a texture set earlier through the
    // other overload.
    textures_[std::string(property)] = TextureSlot{texture, nullptr};
}

void Material::set_texture(std::string_view property, std::shared_ptr<const Texture> texture) {
    // The raw pointer is taken before the move empties the shared one.
    const Texture* raw = texture.get();
    textures_[std::string(property)] = TextureSlot{raw, std::move(texture)};
}

bool Material::has_texture(std::string_view property) const {
    auto it = textures_.find(property);
    // A slot holding a null texture counts as not set.
    return it != textures_.end() && it->second.texture;
}

int Material::render_queue() const {
    // -1 marks an unset queue, so 0 is a valid queue of its own. With neither an own queue nor a
    // shader the answer is 2000.
    if (render_queue_ >= 0) return render_queue_;
    return shader_ ? shader_->render_queue() : 2000;
}

std::shared_ptr<Material> Material::from_value(const Value& v, AssetStore& store, std::string_view where,
                                               std::string* error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<Material> {
        if (error) *error = fmt::format("{}: {}", where, what);
        return nullptr;
    };
    if (!v.is_object()) return fail(expected("a material object", v));
    ContentContext ctx(store);
    auto m = std::make_shared<Material>();
    const Value* shader = v.find("shader");
    // The default constructor has already put in the Standard shader, so without this check a
    // description that names no shader would pass unnoticed.
    if (!shader) return fail("a material needs a \"shader\"");
    // "color" and a "_Color" entry under "colors" write the same property, so whichever is visited
    // later wins.
    for (auto& [key, value] : v.as_object()) {
        if (key == "shader") {
            if (auto err = FieldCodec<const Shader*>::read(m->shader_, value, ctx); !err.empty())
                return fail("\"shader\": " + err);
            // Null is refused here even if the codec reports no error, although the constructor
            // and set_shader accept it.
            if (!m->shader_) return fail("\"shader\": a material needs a shader");
        } else if (key == "name") {
            if (!value.is_string()) return fail("\"name\": " + expected("string", value));
            m->name = value.as_string();
        } else if (key == "color") {
            Color c;
            if (auto err = FieldCodec<Color>::read(c, value, ctx); !err.empty())
                return fail("\"color\": " + err);
            m->set_color(c);
        } else if (key == "colors" || key == "floats" || key == "textures") {
            if (!value.is_object()) return fail(fmt::format("\"{}\": expected {{\"_Name\": value}}", key));
            for (auto& [prop, pv] : value.as_object()) {
                std::string err;
                if (key == "colors") {
                    Color c;
                    err = FieldCodec<Color>::read(c, pv, ctx);
                    if (err.empty()) m->set_color(prop, c);
                } else if (key == "floats") {
                    float f = 0;
                    err = FieldCodec<float>::read(f, pv, ctx);
                    if (err.empty()) m->set_float(prop, f);
                } else {
                    TextureRef t;
                    err = FieldCodec<TextureRef>::read(t, pv, ctx);
                    if (err.empty()) m->set_texture(prop, std::move(t));
                }
                if (!err.empty()) return fail(fmt::format("\"{}\": \"{}\": {}", key, prop, err));
            }
        } else if (key == "render_queue") {
            int q = 0;
            // One message covers both a wrong type and a number out of range: 5000 passes, 5001
            // and -1 fail. Content therefore can't write the -1 that means unset.
            if (auto err = FieldCodec<int>::read(q, value, ctx); !err.empty() || q < 0 || q > 5000)
                return fail("\"render_queue\": expected a whole number 0 to 5000");
            m->render_queue_ = q;
        } else {
            return fail(fmt::format("unknown key \"{}\"", key));
        }
    }
    return m;
}

std::shared_ptr<Material> Material::load_asset(const std::filesystem::path& file, AssetStore& store,
                                               std::string* error) {
    auto doc = read_json_file(file, error);
    if (!doc) return nullptr;
    auto m = from_value(*doc, store, file.string(), error);
    // A file without a name of its own, or with an empty one, takes its file name less the
    // extension: wire.json becomes "wire".
    if (m && m->name.empty()) m->name = file.stem().string();
    return m;
}

// A string asks the asset store for the material, while an object builds a new one on each read.
// In both cases a failure leaves out null, and the error text is returned only then; an empty
// string means success.
std::string FieldCodec<MaterialRef>::read(MaterialRef& out, const Value& v, LoadContext& ctx) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    std::string err;
    if (v.is_string()) {
        out = ctx.assets().get<Material>(v.as_string(), &err);
        return out ? std::string() : err;
    }
    if (v.is_object()) {
        out = Material::from_value(v, ctx.assets(), "inline material", &err);
        return out ? std::string() : err;
    }
    return expected("the path of a material file, a material object or null", v);
}

// Gives null for no material, otherwise an object with the material's name and its shader's name,
// each left out if there is none.
Value FieldCodec<MaterialRef>::write(const MaterialRef& v) {
    if (!v) return Value();
    Value::Object o;
    if (!v->name.empty()) o.emplace_back("name", Value(v->name));
    if (v->shader()) o.emplace_back("shader", Value(v->shader()->name()));
    return Value(std::move(o));
}

}  // namespace si
