/*
 * Answers shader lookups by name from a fixed table built on first use. Shader::find() falls back
 * to a stored placeholder marked unsupported when the table lacks the name, while scene loading
 * uses find_known() and turns the same case into a load error. Shaders are handed out as bare
 * pointers into static storage, so callers own nothing and may compare them by address.
 */
#include "engine/render/shader.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/core/log.h"

namespace si {

namespace {

ShaderDesc desc(std::string name, std::vector<ShaderTag> tags, std::vector<std::string> properties,
                int queue = 2000) {
    ShaderDesc d;
    // Both paths are built before name is moved into the description, since a moved-from string
    // can no longer be relied on. "Unlit/Color" gives "shaders/Unlit/Color.vert", so a slash in
    // the name becomes a subfolder.
    d.vertex_file = "shaders/" + name + ".vert";
    d.fragment_file = "shaders/" + name + ".frag";
    d.name = std::move(name);
    d.tags = std::move(tags);
    d.properties = std::move(properties);
    d.render_queue = queue;
    return d;
}

// The shaders the game and the engine use. Each has shaders/<name>.vert and .frag in the content.
const std::vector<Shader>& known() {
    // The vector is never changed after this initialiser returns. Adding shaders later could move
    // the elements and break every pointer already handed out.
    static const std::vector<Shader> shaders = [] {
        std::vector<Shader> s;
        s.emplace_back(desc("Standard", {{"RenderType", "Opaque"}},
                            {"_Color", "_MainTex", "_Glossiness", "_EmissionColor"}));
        // The sea: waves moved in the vertex shader, see-through, foam where the shore map is shallow.
        s.emplace_back(desc("Water", {{"RenderType", "Transparent"}},
                            {"_Color", "_ShallowColor", "_FoamColor", "_ShoreTex", "_ShoreRect",
                             "_WaveHeight", "_WaveLength", "_WaveSpeed"},
                            3000));
        s.emplace_back(desc("Unlit/Color", {{"RenderType", "Opaque"}}, {"_Color"}));
        s.emplace_back(desc("Unlit/Texture", {{"RenderType", "Opaque"}}, {"_Color", "_MainTex"}));
        s.emplace_back(
            desc("Unlit/Transparent", {{"RenderType", "Transparent"}}, {"_Color", "_MainTex"}, 3000));
        s.emplace_back(desc("Self-Illumin/Diffuse", {{"RenderType", "Opaque"}},
                            {"_Color", "_MainTex", "_Emission", "_Illum"}));
        s.emplace_back(
            desc("Particles/Additive", {{"RenderType", "Transparent"}}, {"_TintColor", "_MainTex"}, 3000));
        s.emplace_back(desc("GUI/Text", {{"RenderType", "Transparent"}}, {"_Color", "_MainTex"}, 3000));
        // View-space depth and normals of what it draws, transparent black elsewhere.
        s.emplace_back(desc("Hidden/Camera-DepthNormalTexture",
                            {{"RenderType", "Opaque"}, {"RenderType", "TransparentCutout"}}, {}));
        // Copies _MainTex; the default material of a blit.
        s.emplace_back(desc("Hidden/BlitCopy", {}, {"_MainTex"}));
        // The wall-vision effect: occluders written as solid depth, then the composite.
        s.emplace_back(desc("Hidden/WallVision/Occluder", {{"RenderType", "Opaque"}}, {}));
        s.emplace_back(
            desc("Hidden/WallVision/Composite", {},
                 {"_MainTex", "_Color", "_Silhouette", "_Occluder", "_PatternTex", "_PatternScale",
                  "_PatternWeight", "_GlowStrength", "_Aspect", "_RampTex", "_CameraDepthNormalsTexture"}));
        return s;
    }();
    return shaders;
}

// The mutex guards by_name. Each Shader sits behind its own pointer, and std::less<> lets a
// string_view be looked up without building a string.
struct Unknown {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Shader>, std::less<>> by_name;
};

Unknown& unknown() {
    static Unknown u;  // placeholders never change once made, so sharing them is harmless
    return u;
}

}  // namespace

// The view points into this shader's description. A missing tag and a tag with an empty value look
// the same here.
std::string_view Shader::tag(std::string_view key) const {
    for (auto& t : desc_.tags)
        if (t.key == key) return t.value;
    return {};
}

// Checks every entry, not just the first with that key. The depth-normals shader thus matches
// "TransparentCutout", although tag("RenderType") gives "Opaque".
bool Shader::has_tag(std::string_view key, std::string_view value) const {
    for (auto& t : desc_.tags)
        if (t.key == key && t.value == value) return true;
    return false;
}

const Shader* Shader::find_known(std::string_view name) {
    for (auto& s : known())
        if (s.name() == name) return &s;
    return nullptr;
}

std::vector<const Shader*> Shader::all_known() {
    std::vector<const Shader*> out;
    for (auto& s : known()) out.push_back(&s);
    return out;
}

const Shader* Shader::find(std::string_view name) {
    if (name.empty()) {
        log_warning("shader lookup with an empty name");
        return nullptr;
    }
    if (const Shader* s = find_known(name)) return s;
    // Logged on every lookup of an unknown name, not only when its placeholder is made.
    log_warning("shader \"{}\" is not known; it is reported as not supported", name);
    Unknown& u = unknown();
    // Held over both the search and the insertion, so two threads asking for the same new name get
    // one placeholder. The table search above needs no lock because the table is constant.
    std::lock_guard lock(u.mutex);
    auto it = u.by_name.find(name);
    if (it == u.by_name.end()) {
        // The placeholder has no source files, tags or properties, and keeps the default queue of
        // 2000.
        ShaderDesc d;
        d.name = std::string(name);
        d.supported = false;
        it = u.by_name.emplace(std::string(name), std::make_unique<Shader>(std::move(d))).first;
    }
    return it->second.get();
}

std::string FieldCodec<const Shader*>::read(const Shader*& out, const Value& v, LoadContext&) {
    if (v.is_null()) {
        out = nullptr;
        return {};
    }
    if (!v.is_string()) return expected("a shader name", v);
    // An unknown name leaves out null as well as returning an error; a value that is not a string
    // leaves it untouched. find() is avoided because its placeholder would let a misspelt name
    // load.
    out = Shader::find_known(v.as_string());
    if (!out) {
        std::string names;
        for (const Shader* s : Shader::all_known())
            names += (names.empty() ? "\"" : ", \"") + s->name() + "\"";
        return fmt::format("unknown shader \"{}\" (known: {})", v.as_string(), names);
    }
    return {};
}

}  // namespace si
