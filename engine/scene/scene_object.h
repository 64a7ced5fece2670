#pragma once
// A node of the scene: name, tag, layer, active flag, transform, children and components.
// Objects are owned by their World; hold them through ObjectRef in anything that outlives a frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/hot_memory.h"
#include "engine/core/ref.h"
#include "engine/scene/transform.h"
#include "engine/scene/type_info.h"

namespace si {

class Component;
class World;

// Allocated with the other objects the step walks (engine/core/hot_memory.h).
class SceneObject : public HotAllocated {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return world_; }
    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    int child_count() const { return int(children_.size()); }
    SceneObject* child(int index) const;
    // A descendant by relative path ("Panel/Btn_Start"), active or not.
    SceneObject* find_child(std::string_view path) const;
    // Re-parents; keep_world_pose keeps the world position and rotation (and scale as far as it goes).
    void set_parent(SceneObject* parent, bool keep_world_pose = true);
    bool is_descendant_of(const SceneObject& other) const;
    int sibling_index() const;
    // Names from the scene root, joined with "/".
    std::string path() const;

    // Components.
    template <typename T, typename... Args>
    T& add_component(Args&&... args);
    Component& add_component(const TypeInfo& type);
    template <typename T>
    T* get_component() const;
    template <typename T>
    std::vector<T*> get_components() const;
    template <typename T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <typename T>
    T* get_component_in_parent() const;
    template <typename T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Runs the operation on every component of this object that has it; logs when none does.
    void send_message(std::string_view operation, const Arg& arg = {});

    // Static objects are level geometry that never moves (navigation is built from them).
    bool is_static() const { return static_; }
    void set_static(bool s) { static_ = s; }

    bool kept_across_loads() const { return keep_; }
    bool destroyed() const { return destroyed_; }
    const std::shared_ptr<Anchor>& liveness_anchor() const { return anchor_.anchor(); }

private:
    friend class World;
    friend class Component;
    Component& attach(std::unique_ptr<Component> c, const TypeInfo& type);
    void update_active_in_hierarchy(bool parent_active);
    void clear_parent_link() {
        parent_ = nullptr;
        transform_.parent_ = nullptr;
    }

    // What a moving object's every step reads (layer, parent, children, pose) comes first, so
    // that it spans few cache lines.
    World& world_;
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // set when the world adopts the object
    bool keep_ = false;
    bool static_ = false;
    bool destroyed_ = false;  // destroy requested; gone at the end of the frame
    bool adopted_ = false;    // lifecycle calls are made (false while a scene is being built)
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
    AnchorOwner anchor_;
};

using ObjectRef = Ref<SceneObject>;

}  // namespace si

#include "engine/scene/component.h"

namespace si {

template <typename T, typename... Args>
T& SceneObject::add_component(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c), TypeRegistry::global().of<T>());
    return ref;
}

template <typename T>
T* SceneObject::get_component() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T>
T* SceneObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (SceneObject* c : children_)
        if (auto* t = c->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::get_components_in_children(bool include_inactive) const {
    std::vector<T*> out;
    if (!include_inactive && !active_in_hierarchy_) return out;
    for (T* t : get_components<T>()) out.push_back(t);
    for (SceneObject* c : children_)
        for (T* t : c->get_components_in_children<T>(include_inactive)) out.push_back(t);
    return out;
}

template <typename T>
T* SceneObject::get_component_in_parent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (auto* t = o->get_component<T>()) return t;
    return nullptr;
}

}  // namespace si

namespace si {
template <typename T>
T* Component::get_component() const {
    return object_->get_component<T>();
}
}  // namespace si

// Component templates above need the type registry's add<T>(), which lives with the field codecs.
#include "engine/scene/fields.h"
