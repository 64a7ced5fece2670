/*
 * Turns parsed scene and template descriptions into objects in a World, in two phases. create
 * walks the description recursively, makes objects and components, and queues the component data;
 * read_fields fills in the fields once the whole tree exists, so a reference can name an object
 * that comes later in the file. A queued item carries the Scope in which its paths are looked up,
 * which keeps a template's references inside its own copy. Faults are gathered in a list, and the
 * caller then discards or adopts the result. ObjectTemplate uses the same builder to make copies.
 */
#include "engine/scene/scene_builder.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/scene/asset_store.h"
#include "engine/scene/layers.h"
#include "engine/scene/object_template.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/world.h"
#include "engine/scene/world_loading.h"

namespace si {

// Where object paths in field values are looked up: the scene's roots, or a template's root.
struct SceneBuilder::Scope : LoadContext {
    World* world = nullptr;
    std::vector<SceneObject*>* scene_roots = nullptr;  // set for a scene
    SceneObject* template_root = nullptr;              // set for a template ("." is the root)

    // Looks a path up by name. In a scene, "Ship/Engine/Glow" picks a root called "Ship" and asks
    // it for "Engine/Glow"; if several roots share that name, the first one that has the child
    // wins. In a template, the path starts below the root, so the root's own name is not part of
    // it. nullptr means not found.
    SceneObject* resolve_object(std::string_view path) override {
        if (template_root) {
            if (path == "." || path.empty()) return template_root;
            return template_root->find_child(path);
        }
        if (!scene_roots) return nullptr;
        auto slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (SceneObject* r : *scene_roots) {
            if (r->name() != first) continue;
            if (slash == std::string_view::npos) return r;
            if (SceneObject* c = r->find_child(path.substr(slash + 1))) return c;
        }
        return nullptr;
    }
    AssetStore& assets() override { return world->assets(); }
};

struct SceneBuilder::PendingComponent {
    Component* component;
    const Value* data;
    std::string path;
    Scope* scope;
};

SceneBuilder::SceneBuilder(World& world, std::string source) : world_(world), source_(std::move(source)) {}
SceneBuilder::~SceneBuilder() = default;

void SceneBuilder::fault(const std::string& path, const std::string& what) {
    errors_.push_back(path.empty() ? fmt::format("{}: {}", source_, what)
                                   : fmt::format("{}: object \"{}\": {}", source_, path, what));
}

// Returns true only if no fault has been recorded. Even on false, roots_ may hold objects, which
// the caller removes with discard.
bool SceneBuilder::build_scene(const Value& doc) {
    if (!doc.is_object()) {
        fault("", "a scene file holds an object with \"objects\"");
        return false;
    }
    for (auto& [key, v] : doc.as_object())
        if (key != "name" && key != "objects" && key != "settings")
            fault("", fmt::format("unknown key \"{}\"", key));
    const Value* objects = doc.find("objects");
    if (!objects || !objects->is_array()) {
        fault("", "\"objects\" must be an array of objects");
        return false;
    }
    auto scope = std::make_unique<Scope>();
    scope->world = &world_;
    scope->scene_roots = &roots_;
    Scope& s = *scope;
    // Queued components keep raw Scope pointers. Scopes sit behind unique_ptr, so they do not move
    // when templates add more to scopes_.
    scopes_.push_back(std::move(scope));
    for (const Value& o : objects->as_array()) {
        std::string name = o.find("name") && o.find("name")->is_string() ? o.find("name")->as_string() : "";
        if (SceneObject* made = create(o, nullptr, s, name, 0)) roots_.push_back(made);
    }
    read_fields();
    return errors_.empty();
}

SceneObject* SceneBuilder::build_object(const Value& object, SceneObject* parent) {
    template_chain_ = {source_};  // a template that places itself is refused at its first copy
    auto scope = std::make_unique<Scope>();
    scope->world = &world_;
    Scope& s = *scope;
    scopes_.push_back(std::move(scope));
    std::string name =
        object.find("name") && object.find("name")->is_string() ? object.find("name")->as_string() : "";
    SceneObject* root = create(object, parent, s, name, 0);
    // Can be set only now that the root exists. That is early enough, since paths are resolved in
    // read_fields below.
    s.template_root = root;
    // A root with faults is recorded too, so that discard can remove it although the caller gets
    // nullptr.
    if (root) roots_.push_back(root);
    read_fields();
    return errors_.empty() ? root : nullptr;
}

// Makes one object with its components and children, calling itself for children and for the body
// of a template. nullptr is returned only before an object has been made, so a failed call leaves
// nothing behind. Later faults are recorded and the object is still returned, which lets one load
// report them together.
SceneObject* SceneBuilder::create(const Value& v, SceneObject* parent, Scope& scope, const std::string& path,
                                  int depth) {
    // The 50000th object is still made and the next one is refused. The flag keeps the refusal to
    // one message, as callers go on with the remaining siblings.
    if (objects_made_ >= kMaxObjectsPerLoad) {
        if (!over_object_limit_)
            fault(path, fmt::format("more than {} objects in one load", kMaxObjectsPerLoad));
        over_object_limit_ = true;
        return nullptr;
    }
    // Depth 64 passes and 65 is refused, which bounds the recursion. Template steps count as well
    // as child steps.
    if (depth > 64) {
        fault(path, "objects nested too deeply (a template that contains itself?)");
        return nullptr;
    }
    if (!v.is_object()) {
        fault(path, fmt::format("an object description must be a JSON object, got {}", v.kind_name()));
        return nullptr;
    }
    static const char* kKeys[] = {"name",     "tag",   "layer",      "active",   "static",   "position",
                                  "rotation", "scale", "components", "children", "template", "overrides"};
    // A misspelt key is reported instead of being ignored, but the build goes on so that further
    // faults are found.
    for (auto& [key, value] : v.as_object())
        if (std::find_if(std::begin(kKeys), std::end(kKeys),
                         [&key = key](const char* k) { return key == k; }) == std::end(kKeys))
            fault(path, fmt::format("unknown key \"{}\"", key));

    SceneObject* obj = nullptr;
    // Data written in this description, overrides included, resolves in the caller's scope, even
    // when the object itself comes from a template.
    Scope* field_scope = &scope;
    if (const Value* t = v.find("template")) {
        if (!t->is_string()) {
            fault(path, "\"template\": expected the path of a template file");
            return nullptr;
        }
        std::string err;
        TemplateRef tpl = world_.assets().get<ObjectTemplate>(t->as_string(), &err);
        if (!tpl) {
            fault(path, fmt::format("\"template\": {}", err));
            return nullptr;
        }
        // A template that places itself (directly or through others) would never end.
        if (std::find(template_chain_.begin(), template_chain_.end(), tpl->source()) !=
            template_chain_.end()) {
            // If a.json places b.json and b.json places a.json, the message ends with (a.json ->
            // b.json -> a.json).
            std::string chain;
            for (auto& t : template_chain_) chain += t + " -> ";
            fault(path,
                  fmt::format("\"template\": {} places itself ({}{})", tpl->source(), chain, tpl->source()));
            return nullptr;
        }
        // The template's own references resolve inside the copy; the instance's additions in the scene.
        auto inner = std::make_unique<Scope>();
        inner->world = &world_;
        Scope& inner_ref = *inner;
        scopes_.push_back(std::move(inner));
        // While the template's body is created, faults name its file and the chain contains it.
        // Both are put back before the null check below, because the build goes on after a failure
        // and a sibling may use the same template again.
        std::string saved = source_;
        source_ = tpl->source();
        template_chain_.push_back(tpl->source());
        // The body gets the instance's own parent and path, so a template adds no object level:
        // its root becomes the instance.
        obj = create(tpl->object(), parent, inner_ref, path, depth + 1);
        template_chain_.pop_back();
        source_ = saved;
        if (!obj) return nullptr;
        inner_ref.template_root = obj;
    } else {
        obj = &world_.create_object("", parent);
        ++objects_made_;
    }

    // From here on, the instance's values are laid over those the template's root has already
    // received. An absent key leaves the template's value in place, which is also why only a plain
    // object must have a name here.
    if (const Value* n = v.find("name")) {
        if (n->is_string())
            obj->set_name(n->as_string());
        else
            fault(path, "\"name\": expected string");
    } else if (!v.find("template")) {
        fault(path, "an object needs a \"name\"");
    }
    if (const Value* tag = v.find("tag")) {
        if (tag->is_string())
            obj->set_tag(tag->as_string());
        else
            fault(path, "\"tag\": expected string");
    }
    if (const Value* layer = v.find("layer")) {
        if (layer->is_string()) {
            if (auto l = layer_from_name(layer->as_string()))
                obj->set_layer(*l);
            else
                fault(path, fmt::format("\"layer\": unknown layer \"{}\"", layer->as_string()));
        } else if (layer->is_number() && layer->as_number() >= 0 && layer->as_number() < kLayerCount) {
            obj->set_layer(int(layer->as_number()));
        } else {
            fault(path, "\"layer\": expected a layer name or number 0 to 31");
        }
    }
    if (const Value* a = v.find("active")) {
        if (a->is_bool())
            obj->set_active(a->as_bool());
        else
            fault(path, "\"active\": expected boolean");
    }
    if (const Value* st = v.find("static")) {
        if (st->is_bool())
            obj->set_static(st->as_bool());
        else
            fault(path, "\"static\": expected boolean");
    }
    // One buffer serves the three vectors below. It is applied only when read_floats reports no
    // error, so a half-read vector does not reach the transform. Writing through &p.x needs the
    // three floats of Vec3 to lie next to each other.
    Vec3 p;
    if (const Value* pos = v.find("position")) {
        if (auto err = read_floats(&p.x, 3, *pos); err.empty())
            obj->transform().set_local_position(p);
        else
            fault(path, "\"position\": " + err);
    }
    if (const Value* rot = v.find("rotation")) {
        if (auto err = read_floats(&p.x, 3, *rot); err.empty())
            obj->transform().set_local_euler_angles(p);
        else
            fault(path, "\"rotation\": " + err + " (Euler angles in degrees)");
    }
    if (const Value* sc = v.find("scale")) {
        if (auto err = read_floats(&p.x, 3, *sc); err.empty())
            obj->transform().set_local_scale(p);
        else
            fault(path, "\"scale\": " + err);
    }

    if (const Value* comps = v.find("components")) {
        if (!comps->is_array()) {
            fault(path, "\"components\": expected an array");
        } else {
            for (const Value& c : comps->as_array()) {
                const Value* type = c.find("type");
                if (!type || !type->is_string()) {
                    fault(path, "a component needs a \"type\"");
                    continue;
                }
                const TypeInfo* info = TypeRegistry::global().find(type->as_string());
                if (!info) {
                    fault(path, fmt::format("unknown component \"{}\"", type->as_string()));
                    continue;
                }
                if (!info->create) {
                    fault(path, fmt::format("component \"{}\" cannot be placed on its own", info->name));
                    continue;
                }
                Component& made = obj->add_component(*info);
                if (const Value* en = c.find("enabled")) {
                    if (en->is_bool())
                        made.set_enabled(en->as_bool());
                    else
                        fault(path, fmt::format("component {}: \"enabled\": expected boolean", info->name));
                }
                // Fields are not read yet, as they may refer to objects that are created later. A
                // template's body has queued its components before the instance gets here, and
                // read_fields keeps that order.
                pending_.push_back({&made, &c, path, &scope});
            }
        }
    }
    if (const Value* children = v.find("children")) {
        if (!children->is_array()) {
            fault(path, "\"children\": expected an array");
        } else {
            for (const Value& c : children->as_array()) {
                std::string child_name = c.find("name") && c.find("name")->is_string()
                                             ? c.find("name")->as_string()
                                         : c.find("template") ? "(template)"
                                                              : "";
                create(c, obj, scope, path.empty() ? child_name : path + "/" + child_name, depth + 1);
            }
        }
    }
    if (const Value* ov = v.find("overrides")) {
        // {"Child/Path" or ".": {"ComponentType": {field: value}}}
        if (!ov->is_object() || !v.find("template")) {
            fault(path, "\"overrides\": expected an object, on a template instance");
        } else {
            for (auto& [target_path, by_type] : ov->as_object()) {
                SceneObject* target = target_path == "." ? obj : obj->find_child(target_path);
                std::string where = target_path == "." ? path : path + "/" + target_path;
                if (!target) {
                    fault(path, fmt::format("\"overrides\": no child \"{}\" in the template", target_path));
                    continue;
                }
                if (!by_type.is_object()) {
                    fault(where, "\"overrides\": expected {\"ComponentType\": {fields}}");
                    continue;
                }
                for (auto& [type_name, fields] : by_type.as_object()) {
                    Component* found = nullptr;
                    for (auto& c : target->components())
                        if (c->type().name == type_name) found = c.get();
                    if (!found) {
                        fault(where, fmt::format("\"overrides\": no {} component there", type_name));
                        continue;
                    }
                    // Queued behind the template's own data for the same component, so the
                    // override is read second and replaces the value. If the template sets a field
                    // to 5 and the override says 8, it ends as 8; fields not named here keep the
                    // template's values.
                    pending_.push_back({found, &fields, where, field_scope});
                }
            }
        }
    }
    return obj;
}

// Second phase: works through the queue in the order create filled it. The queue is moved out
// first, leaving pending_ empty for a later build.
void SceneBuilder::read_fields() {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) {
        const TypeInfo& type = p.component->type();
        if (!p.data->is_object()) {
            fault(p.path, fmt::format("component {}: expected an object of fields", type.name));
            continue;
        }
        for (auto& [key, value] : p.data->as_object()) {
            if (key == "type" || key == "enabled") continue;
            const FieldInfo* f = type.field(key);
            if (!f) {
                fault(p.path, fmt::format("component {}: unknown field \"{}\"", type.name, key));
                continue;
            }
            void* self = type.cast_to_self(p.component);
            if (auto err = f->read(self, value, *p.scope); !err.empty())
                fault(p.path, fmt::format("component {}: field \"{}\": {}", type.name, key, err));
        }
    }
    // Required references are checked once every value is in (a template's own and its overrides).
    std::vector<const Component*> checked;
    for (auto& p : pending) {
        // An overridden component is in the queue more than once. It is checked once, under the
        // path it was first queued with.
        if (std::find(checked.begin(), checked.end(), p.component) != checked.end()) continue;
        checked.push_back(p.component);
        const TypeInfo& type = p.component->type();
        const void* self = type.cast_to_self(p.component);
        // A field without an is_set function is optional and is passed over.
        for (const FieldInfo& f : type.fields)
            if (f.is_set && !f.is_set(self))
                fault(p.path, fmt::format("component {}: field \"{}\" must be set", type.name, f.name));
    }
}

// Removes what was built through its roots, so it must run while adoption is still held. Clearing
// the list makes a second call do nothing.
void SceneBuilder::discard() {
    for (SceneObject* r : roots_) WorldLoading::discard_unadopted(world_, *r);
    roots_.clear();
}

// ----- templates -----

std::shared_ptr<ObjectTemplate> ObjectTemplate::load_asset(const std::filesystem::path& file, AssetStore&,
                                                           std::string* error) {
    auto doc = read_json_file(file, error);
    if (!doc) return nullptr;
    const Value* object = doc->find("object");
    if (!object || !object->is_object()) {
        if (error) *error = fmt::format("{}: a template file holds {{\"object\": {{...}}}}", file.string());
        return nullptr;
    }
    return std::make_shared<ObjectTemplate>(file.string(), *object);
}

// Builds the copy while adoption is held, so that one with faults can be logged, discarded and
// answered with nullptr before it is adopted. The hold has to be matched by adopt_held on both
// ways out.
SceneObject* ObjectTemplate::instantiate(World& world, SceneObject* parent) const {
    WorldLoading::hold_adoption(world);
    SceneBuilder b(world, source_);
    SceneObject* root = b.build_object(object_, parent);
    if (!root) {
        for (auto& e : b.errors()) log_error("{}", e);
        b.discard();
        WorldLoading::adopt_held(world);
        return nullptr;
    }
    root->set_name(root->name() + "(Clone)");
    WorldLoading::adopt_held(world);
    return root;
}

SceneObject* ObjectTemplate::instantiate(World& world, Vec3 position, Quat rotation,
                                         SceneObject* parent) const {
    // Relies on holds nesting: the inner instantiate releases its own, and the copy is adopted
    // below, once position and rotation are set.
    WorldLoading::hold_adoption(world);
    SceneObject* root = instantiate(world, parent);
    if (root) {
        root->transform().set_position(position);
        root->transform().set_rotation(rotation);
    }
    WorldLoading::adopt_held(world);
    return root;
}

// null clears the reference, and a string loads the template through the asset store. A failed
// load leaves out empty and returns the reason; an empty return value means success.
std::string FieldCodec<TemplateRef>::read(TemplateRef& out, const Value& v, LoadContext& ctx) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    if (!v.is_string()) return expected("the path of a template file", v);
    std::string err;
    out = ctx.assets().get<ObjectTemplate>(v.as_string(), &err);
    if (!out) return err;
    return {};
}

Value FieldCodec<TemplateRef>::write(const TemplateRef& v) {
    return v ? Value(v->source()) : Value();
}

}  // namespace si
