#pragma once
// An object template: a stored scene object (with children and components) from which copies are
// made at run time. The file holds {"object": { ...an object as in a scene... }}.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/value.h"
#include "engine/math/math.h"
#include "engine/scene/fields.h"

namespace si {

class AssetStore;
class SceneObject;
class World;

class ObjectTemplate {
public:
    [[nodiscard]] static std::shared_ptr<ObjectTemplate> load_asset(const std::filesystem::path& file,
                                                                    AssetStore& store, std::string* error);
    ObjectTemplate(std::string source, Value object)
        : source_(std::move(source)), object_(std::move(object)) {}

    const std::string& source() const { return source_; }
    const Value& object() const { return object_; }

    // A new copy named after the template plus "(Clone)"; nullptr (with log lines) if the template
    // is broken.
    SceneObject* instantiate(World& world, SceneObject* parent = nullptr) const;
    SceneObject* instantiate(World& world, Vec3 position, Quat rotation, SceneObject* parent = nullptr) const;

private:
    std::string source_;
    Value object_;
};

using TemplateRef = std::shared_ptr<const ObjectTemplate>;

// A template field is written as the template file's path inside the content folder.
template <>
struct FieldCodec<TemplateRef> {
    static std::string read(TemplateRef& out, const Value& v, LoadContext& ctx);
    static void remap(TemplateRef&, const CloneMap&) {}
    static Value write(const TemplateRef& v);
    static std::string type_name() { return "template (path)"; }
};

}  // namespace si
