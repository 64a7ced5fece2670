/*
 * Keeps the object tree, component lists and active states in step, and tells the World when a
 * change calls for lifecycle calls. Active state flows downwards: set_active and set_parent both
 * end in update_active_in_hierarchy, which caches the result in each object. Until adopted_ is
 * set, changes are stored but cause no lifecycle calls. Messages go from send_message to each
 * component's invoke, which runs an operation or starts a routine.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace si {

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), transform_(*this), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // components_ is freed only after this body ends, so every anchor is cut before the first
    // component's destructor runs.
    for (auto& c : components_) c->anchor_.cut();
    anchor_.cut();
}

void SceneObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (!adopted_) return;
    world_.trace_active(*this, active);
    // A destroyed object still has the change traced, but passes nothing down to its children.
    if (destroyed_) return;
    update_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

void SceneObject::update_active_in_hierarchy(bool parent_active) {
    bool now = parent_active && active_self_ && !destroyed_;
    // Children depend only on this value from above, so an unchanged one ends the walk here.
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    world_.on_object_activation(*this, now);
    // A call above may have changed this object's state again; children follow what it is now.
    auto children = children_;
    // The loop walks a copy since a call may re-parent a child; the parent_ test skips one that
    // has moved away.
    for (SceneObject* c : children)
        if (c->parent_ == this && c->adopted_) c->update_active_in_hierarchy(active_in_hierarchy_);
}

SceneObject* SceneObject::child(int index) const {
    return index >= 0 && index < int(children_.size()) ? children_[index] : nullptr;
}

SceneObject* SceneObject::find_child(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* c : children_) {
        if (c->destroyed_ || c->name_ != first) continue;
        if (slash == std::string_view::npos) return c;
        // A miss goes on to the next sibling of the same name: for "Panel/Btn" with two "Panel"
        // children, the second is searched when the first has no "Btn".
        if (SceneObject* deeper = c->find_child(path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

bool SceneObject::is_descendant_of(const SceneObject& other) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

int SceneObject::sibling_index() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return int(it - parent_->children_.begin());
}

void SceneObject::set_parent(SceneObject* parent, bool keep_world_pose) {
    if (parent == parent_) return;
    // is_descendant_of starts at the parent, so an object is not its own descendant and needs the
    // separate test.
    if (parent == this || (parent && parent->is_descendant_of(*this))) {
        log_warning("\"{}\" cannot become a child of \"{}\": that would make a cycle", name_, parent->name_);
        return;
    }
    // The world pose is read before the links change, as it depends on the old parent chain.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 scale = transform_.lossy_scale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    transform_.parent_ = parent_ ? &parent_->transform_ : nullptr;
    if (parent_) parent_->children_.push_back(this);
    transform_.changed(true);  // the world pose now comes from another chain
    if (keep_world_pose) {
        transform_.set_position(pos);
        transform_.set_rotation(rot);
        Vec3 ps = parent_ ? parent_->transform_.lossy_scale() : Vec3(1);
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        // Per axis, a world scale of 6 under a parent scale of 2 gives a local 3; under a parent
        // scale of 0 it stays 6.
        transform_.set_local_scale(Vec3(div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)));
    }
    if (adopted_ && !destroyed_) update_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

std::string SceneObject::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

Component& SceneObject::add_component(const TypeInfo& type) {
    return attach(type.create(), type);
}

Component& SceneObject::attach(std::unique_ptr<Component> c, const TypeInfo& type) {
    Component& ref = *c;
    // Both links are set before the world hears of the component, since the component's own
    // methods work through them.
    ref.object_ = this;
    ref.type_ = &type;
    components_.push_back(std::move(c));
    if (adopted_) world_.add_component_lifecycle(ref);
    return ref;
}

void SceneObject::send_message(std::string_view operation, const Arg& arg) {
    bool taken = false;
    // Components may be added or removed by the operation; walk by index over a snapshot.
    std::vector<Ref<Component>> comps;
    // A Ref turns null when its component goes, so removed ones are skipped; ones added meanwhile
    // are not called.
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& c : comps) {
        if (!c) continue;
        if (c->invoke(operation, arg)) taken = true;
    }
    if (!taken) log_warning("message \"{}\" sent to \"{}\" was taken by no component", operation, path());
}

// ----- Component -----

Component::~Component() = default;

World& Component::world() const {
    return object_->world();
}
Transform& Component::transform() const {
    return object_->transform();
}

bool Component::active_and_enabled() const {
    return enabled_ && !destroyed_ && object_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!object_ || !object_->adopted_ || !object_->active_in_hierarchy()) return;
    if (enabled)
        world().add_component_lifecycle(*this);
    else if (live_)
        world().component_went_dead(*this);
}

bool Component::start_routine(std::string name, Routine routine) {
    // enabled_ is not part of this test, unlike in active_and_enabled.
    if (!object_ || !object_->active_in_hierarchy() || destroyed_) {
        log_warning("routine \"{}\" not started: \"{}\" is inactive", name, object_ ? object_->path() : "?");
        return false;
    }
    return world().routines().start(*this, std::move(name), std::move(routine));
}

bool Component::start_routine(std::string_view name, const Arg& arg) {
    const RoutineInfo* info = type_->routine(name);
    if (!info) {
        log_warning("{} on \"{}\" has no routine \"{}\"", type_->name, object_->path(), name);
        return false;
    }
    // Tested before info->make, so that no routine is built for a refused start.
    if (!object_->active_in_hierarchy() || destroyed_) {
        log_warning("routine \"{}\" not started: \"{}\" is inactive", name, object_->path());
        return false;
    }
    return world().routines().start(*this, std::string(name), info->make(*this, arg));
}

void Component::stop_routine(std::string_view name) {
    world().routines().stop(*this, name);
}
void Component::stop_all_routines() {
    world().routines().stop_all(*this);
}
bool Component::routine_running(std::string_view name) const {
    return world().routines().is_running(*this, name);
}

bool Component::invoke(std::string_view operation, const Arg& arg) {
    if (const OperationInfo* op = type_->operation(operation)) {
        op->invoke(*this, arg);
        return true;
    }
    // A routine may be the target of a message as well (it is started).
    if (type_->routine(operation)) {
        // The result is dropped: the message counts as taken even when the start was refused, and
        // start_routine has logged why.
        start_routine(operation, arg);
        return true;
    }
    return false;
}

}  // namespace si
