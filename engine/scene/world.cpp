/*
 * Owns the scene objects and takes their components through creation, enabling, the first frame,
 * per-frame calls, disabling and destruction. step() runs one frame: input, first frames, physics,
 * frame calls, routines, animation, after-frame calls, rendering and GUI, then queued destroys and
 * the scene manager's end-of-frame work. Live components stand in one general list and one list
 * per hook; a component that goes dead leaves an empty slot, closed later by compact_live(). While
 * a pass is open, immediate destroys wait for it to end. New objects join in only once adopted,
 * which is held back while a hierarchy is being built.
 */
#include "engine/scene/world.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "engine/app/application.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/settings/memory_settings.h"

namespace si {

namespace {
World* g_current_world = nullptr;

// The type hook each per-hook list stands for.
constexpr uint32_t kListHooks[] = {kHookFrame, kHookPhysicsStep, kHookAfterFrame, kHookGui};

// Every log line also goes to the trace as a "log" event.
class TraceLogSink : public LogSink {
public:
    explicit TraceLogSink(Trace& trace) : trace_(trace) {}
    void write(LogLevel level, std::string_view message) override {
        trace_.event("log", {{"level", to_string(level)}, {"msg", message}});
    }

private:
    Trace& trace_;
};
}  // namespace

World& World::current() {
    assert(g_current_world && "no world is running");
    return *g_current_world;
}
World* World::current_or_null() {
    return g_current_world;
}

// Worlds nest like a stack: the new one becomes current and remembers the world and log it
// replaced, which the destructor puts back. Nested worlds must therefore be destroyed in reverse
// order of creation.
World::World(WorldOptions options) : options_(std::move(options)), random_(options_.seed) {
    previous_world_ = g_current_world;
    g_current_world = this;
    // Lines keep going to stderr as the process log does, unless a test turned that off.
    log_.set_echo(current_log().echo());
    previous_log_ = &current_log();
    set_current_log(&log_);

    trace_ = options_.trace;
    if (trace_) {
        trace_->set_time(&time_);
        trace_log_sink_ = std::make_unique<TraceLogSink>(*trace_);
        log_.add_sink(trace_log_sink_.get());
        time_.set_on_time_scale([this](double v) { trace_->event("timescale", {{"value", v}}); });
    }
    input_ = std::make_unique<Input>();
    if (options_.settings) {
        settings_ = options_.settings;
    } else {
        own_settings_ = std::make_unique<MemorySettings>();
        settings_ = own_settings_.get();
    }
    if (trace_)
        settings_->set_on_write([this](std::string_view key, int value) {
            trace_->event("setting", {{"key", key}, {"value", value}});
        });
    app_ = std::make_unique<Application>(*this);
    assets_ = std::make_unique<AssetStore>(options_.assets_dir);
    scenes_ = std::make_unique<SceneManager>(*this);
}

World::~World() {
    // Objects go away without lifecycle calls: the run is over.
    scenes_.reset();
    // Routines are stopped while their components still exist; the objects are freed only after
    // this loop.
    for (auto& o : objects_) {
        o->destroyed_ = true;
        for (auto& c : o->components_) routines_.stop_all(*c);
    }
    objects_.clear();
    systems_.clear();
    // Settings handed in through the options can outlive this world, and the callback captures
    // this, so it must be taken off here.
    if (settings_) settings_->set_on_write(nullptr);
    if (trace_log_sink_) log_.remove_sink(trace_log_sink_.get());
    set_current_log(previous_log_);
    g_current_world = previous_world_;
}

// ----- objects -----

SceneObject& World::create_object(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *obj;
    objects_.push_back(std::move(obj));
    if (parent) ref.set_parent(parent, false);
    if (adoption_held_ > 0)
        held_.push_back(&ref);
    else
        adopt(ref);
    return ref;
}

void World::adopt(SceneObject& object) {
    if (object.adopted_) return;
    object.adopted_ = true;
    if (object.parent_ && !object.parent_->adopted_) return;  // the parent's adoption reaches it
    object.update_active_in_hierarchy(object.parent_ ? object.parent_->active_in_hierarchy_ : true);
}

// Holds nest, and only the call that brings the count to 0 adopts anything. All held objects are
// marked adopted before the first lifecycle call, so that a call made for one object finds the
// others already adopted.
void World::adopt_held() {
    if (adoption_held_ > 0) --adoption_held_;
    if (adoption_held_ > 0) return;
    auto held = std::move(held_);
    held_.clear();
    for (SceneObject* o : held) o->adopted_ = true;
    // Parents before children: update_active_in_hierarchy walks down from each root.
    for (SceneObject* o : held) {
        if (o->destroyed_) continue;
        // An object whose parent is also in the batch is reached by the walk from that parent;
        // starting from it as well would visit it twice.
        if (o->parent_ && std::find(held.begin(), held.end(), o->parent_) != held.end()) continue;
        o->active_in_hierarchy_ = false;
        o->update_active_in_hierarchy(o->parent_ ? o->parent_->active_in_hierarchy_ : true);
    }
}

void World::on_object_activation(SceneObject& object, bool now_active) {
    auto& comps = object.components_;
    if (now_active) {
        // Walked by index with the size read again each time, since on_created and on_enabled may
        // add components to this object.
        for (size_t i = 0; i < comps.size(); ++i) {
            if (!object.active_in_hierarchy_) break;  // a call switched the object off again
            add_component_lifecycle(*comps[i]);
        }
    } else {
        for (size_t i = 0; i < comps.size(); ++i) {
            Component& c = *comps[i];
            routines_.stop_all(c);
            if (c.live_) component_went_dead(c);
        }
    }
}

// Safe to call repeatedly: created_ is set before on_created runs, so that call is made once per
// component. The conditions are tested again afterwards because on_created may disable the
// component, destroy it or switch its object off, and then it must not go live.
void World::add_component_lifecycle(Component& c) {
    if (c.destroyed_ || !c.object_->adopted_ || !c.object_->active_in_hierarchy_) return;
    if (!c.created_) {
        c.created_ = true;
        c.on_created();
    }
    if (c.enabled_ && !c.live_ && !c.destroyed_ && c.object_->active_in_hierarchy_) component_went_live(c);
}

// The component is entered in every list before on_enabled runs, so a call that disables it again
// finds the slots to clear. One that goes dead and live again before its first frame stands in
// pending_first_frame_ twice; run_first_frames() skips the second entry through started_.
void World::component_went_live(Component& c) {
    c.live_ = true;
    c.list_index_ = int(live_.size());
    live_.push_back(&c);
    for (int h = 0; h < kHookListCount; ++h) {
        if (!(c.type_->hooks & kListHooks[h])) continue;
        c.hook_index_[h] = int(hook_lists_[h].list.size());
        hook_lists_[h].list.push_back(&c);
    }
    if (!c.started_) pending_first_frame_.push_back(&c);
    c.on_enabled();
}

// Slots are emptied, not erased, because a pass may be walking the list by index and erasing would
// shift the components behind. The stored index makes this constant time, and the comparison with
// &c guards against clearing another component's slot.
void World::component_went_dead(Component& c) {
    c.live_ = false;
    if (c.list_index_ >= 0 && size_t(c.list_index_) < live_.size() && live_[c.list_index_] == &c) {
        live_[c.list_index_] = nullptr;
        ++live_holes_;
    }
    c.list_index_ = -1;
    for (int h = 0; h < kHookListCount; ++h) {
        int i = c.hook_index_[h];
        auto& slots = hook_lists_[h];
        if (i >= 0 && size_t(i) < slots.list.size() && slots.list[i] == &c) {
            slots.list[i] = nullptr;
            ++slots.holes;
        }
        c.hook_index_[h] = -1;
    }
    c.on_disabled();
}

// A delay counts in scaled time, so it stands still at a time scale of 0, and the object stays
// unmarked until it is due. Without a delay the object is marked destroyed at once but freed by
// process_destroys(); the time of -1 means ready whatever the clock says.
void World::destroy(SceneObject& object, double delay) {
    if (object.destroyed_) return;
    if (delay > 0) {
        delayed_destroys_.push_back({ObjectRef(&object), {}, time_.time() + delay});
        return;
    }
    object.destroyed_ = true;
    delayed_destroys_.push_back({ObjectRef(&object), {}, -1});
}

// The component is not marked here, so it keeps receiving its calls until process_destroys()
// reaches it.
void World::destroy(Component& component) {
    if (component.destroyed_) return;
    delayed_destroys_.push_back({{}, Ref<Component>(&component), -1});
}

void World::destroy_immediate(SceneObject& object) {
    if (passes_open_ == 0) {
        destroy_now(object);
        return;
    }
    // Freeing it now would pull the object out from under the call that is running.
    if (object.destroyed_) return;
    // Marked now, so that searches pass over it, and freed when the outermost pass closes.
    object.destroyed_ = true;
    deferred_destroys_.emplace_back(&object);
}

World::PassScope::~PassScope() {
    if (--world.passes_open_ == 0) world.run_deferred_destroys();
}

void World::run_deferred_destroys() {
    while (!deferred_destroys_.empty()) {
        // The batch is moved out before the walk, so destroys deferred by the calls below go into
        // a fresh list and cannot disturb it.
        auto due = std::move(deferred_destroys_);
        deferred_destroys_.clear();
        for (auto& ref : due)
            if (ref) destroy_now(*ref);
    }
}

// Tears down a whole hierarchy in fixed stages: mark all, disable all, send on_destroyed, tell the
// systems, unlink, free. Each stage finishes for every object before the next begins, so systems
// hear of an object while its memory is still there.
void World::destroy_now(SceneObject& object) {
    // Collect the hierarchy first: calls below may change it.
    std::vector<SceneObject*> all;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        all.push_back(&o);
        for (SceneObject* c : o.children_) collect(*c);
    };
    collect(object);
    for (SceneObject* o : all) o->destroyed_ = true;
    if (trace_) trace_->event("destroy", {{"path", object.path()}});

    // Disabled calls, parent first, as deactivation does.
    for (SceneObject* o : all) {
        if (o->active_in_hierarchy_) {
            o->active_in_hierarchy_ = false;
            on_object_activation(*o, false);
        }
    }
    for (SceneObject* o : all) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            routines_.stop_all(c);
            // A component whose object was never active got no on_created, so it gets no
            // on_destroyed either.
            if (c.created_ && !c.destroyed_) {
                c.destroyed_ = true;
                c.on_destroyed();
            }
            c.destroyed_ = true;
            c.anchor_.cut();
        }
        o->anchor_.cut();
    }
    for (SceneObject* o : all)
        for (auto& [t, s] : systems_) s->object_destroyed(*o);

    // Only the top object needs unlinking from a parent that stays; the links below it go away
    // with the hierarchy.
    if (object.parent_) std::erase(object.parent_->children_, &object);
    object.clear_parent_link();
    const std::unordered_set<const SceneObject*> gone(all.begin(), all.end());
    // Components that never had their first frame must not wait for it once freed.
    std::erase_if(pending_first_frame_, [&](const Component* c) { return gone.count(c->object_) > 0; });
    std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& p) { return gone.count(p.get()) > 0; });
}

// Follows the same order as destroy_now() for one component: routines stopped, on_disabled if
// live, on_destroyed if created. The last line frees it, so c must not be used after this returns.
void World::destroy_component_now(Component& c) {
    if (c.destroyed_) return;
    routines_.stop_all(c);
    if (c.live_) component_went_dead(c);
    if (c.created_) c.on_destroyed();
    c.destroyed_ = true;
    c.anchor_.cut();
    std::erase(pending_first_frame_, &c);
    auto& comps = c.object_->components_;
    std::erase_if(comps, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void World::keep_across_loads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    // Only the root is marked, because unload_scene_objects() looks at roots alone and destroys or
    // spares whole hierarchies.
    root->keep_ = true;
}

void World::process_destroys(bool end_of_frame) {
    if (delayed_destroys_.empty()) return;
    // Destroys requested by the calls below land in the emptied list and wait for the next run, as
    // do entries not yet due. At 1/60 s a frame, a delay of 0.05 is due at the end of the third
    // frame after the request; the slack keeps rounding from making it a fourth.
    auto due = std::move(delayed_destroys_);
    delayed_destroys_.clear();
    for (auto& d : due) {
        bool ready = d.at < 0 || time_.time() + Time::kEpsilon >= d.at;
        if (!ready) {
            delayed_destroys_.push_back(std::move(d));
            continue;
        }
        if (d.object) {
            destroy_now(*d.object);
        } else if (d.component) {
            destroy_component_now(*d.component);
        }
    }
}

// Copies in two rounds: first the objects and components, recorded in the map, then the field
// values. A field may refer to something later in the hierarchy, so the map must be complete
// before any field is copied. Adoption is held throughout, so on_created sees filled fields.
SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent) {
    CloneMap map;
    hold_adoption();
    std::vector<std::pair<const Component*, Component*>> comps;
    std::function<SceneObject&(const SceneObject&, SceneObject*)> copy =
        [&](const SceneObject& src, SceneObject* dst_parent) -> SceneObject& {
        SceneObject& dst = create_object(src.name_, dst_parent);
        map.targets[&src] = &dst;
        dst.tag_ = src.tag_;
        dst.layer_ = src.layer_;
        dst.active_self_ = src.active_self_;
        dst.transform_.set_local_position(src.transform_.local_position());
        dst.transform_.set_local_rotation(src.transform_.local_rotation());
        dst.transform_.set_local_scale(src.transform_.local_scale());
        for (auto& c : src.components_) {
            // A component whose type has no create function is left out of the copy.
            if (!c->type_->create) continue;
            auto made = c->type_->create();
            made->enabled_ = c->enabled_;
            Component& added = dst.attach(std::move(made), *c->type_);
            map.targets[c.get()] = &added;
            comps.emplace_back(c.get(), &added);
        }
        for (SceneObject* child : src.children_) copy(*child, &dst);
        return dst;
    };
    SceneObject& root = copy(original, nullptr);
    root.name_ += "(Clone)";
    // Linked only after copying: if the new parent lies inside the original, linking earlier would
    // make the copy one of the children still to be copied.
    if (parent) root.set_parent(parent, false);
    for (auto& [src, dst] : comps)
        for (auto& f : src->type_->fields)
            f.copy(src->type_->cast_to_self(dst), src->type_->cast_to_self(const_cast<Component*>(src)), map);
    adopt_held();
    return root;
}

SceneObject& World::instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                                SceneObject* parent) {
    // This outer hold keeps the inner instantiate() from adopting: its adopt_held() only lowers
    // the count from 2 to 1. The lifecycle calls then run with the final position and rotation in
    // place.
    hold_adoption();
    SceneObject& root = instantiate(original, parent);
    root.transform().set_position(position);
    root.transform().set_rotation(rotation);
    adopt_held();
    return root;
}

// ----- finding -----

SceneObject* World::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        // The first object matching the path decides: if it is inactive the result is nullptr,
        // without looking for another match.
        SceneObject* o = find_including_inactive(name);
        return o && o->active_in_hierarchy() ? o : nullptr;
    }
    for (auto& o : objects_)
        if (!o->destroyed_ && o->active_in_hierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

// For "Canvas/Btn_Start" the root must be named "Canvas" and the rest, "Btn_Start", is looked up
// from it. If that fails, the next root of the same name is tried. A name without a slash matches
// at any depth, in creation order.
SceneObject* World::find_including_inactive(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& o : objects_) {
        if (o->destroyed_ || o->name_ != first) continue;
        if (slash == std::string_view::npos) return o.get();
        if (o->parent_) continue;  // a path starts at a root
        if (SceneObject* c = o->find_child(path.substr(slash + 1))) return c;
    }
    return nullptr;
}

SceneObject* World::find_with_tag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->active_in_hierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->active_in_hierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

// ----- systems -----

WorldSystem* World::find_system(std::type_index t) const {
    for (auto& [type, s] : systems_)
        if (type == t) return s.get();
    return nullptr;
}

// Keeps systems_ sorted by order(), with equal orders in the sequence they were added. With 0 and
// 10 present, a 5 goes between them and another 10 goes last.
void World::add_system(std::type_index t, std::unique_ptr<WorldSystem> s) {
    int order = s->order();
    auto it =
        std::find_if(systems_.begin(), systems_.end(), [&](auto& p) { return p.second->order() > order; });
    systems_.insert(it, {t, std::move(s)});
}

void World::for_each_system(const std::function<void(WorldSystem&)>& f) {
    // Systems call components too (trigger reports, clicks, animation events).
    PassScope pass(*this);
    // A system may create another while running; walk by index.
    for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i].second);
}

// ----- the frame -----

void World::run_first_frames() {
    PassScope pass(*this);
    // An on_first_frame call may bring further components to life; the loop gives them their first
    // frame in this same run. The open pass keeps immediate destroys from freeing components that
    // the local list still points to.
    while (!pending_first_frame_.empty()) {
        auto pending = std::move(pending_first_frame_);
        pending_first_frame_.clear();
        for (Component* c : pending) {
            // One that went dead is dropped here without loss: going live again puts it back in
            // the pending list, as started_ is still false.
            if (!c->live_ || c->started_) continue;
            c->started_ = true;
            if (c->type_->hooks & kHookFirstFrame) c->on_first_frame();
        }
    }
}

void World::run_pass(int list, void (Component::*fn)()) {
    PassScope pass(*this);
    // Components that go live during the pass are appended and wait for the next one; the list
    // is indexed afresh each time because an append may move it.
    auto& slots = hook_lists_[list].list;
    const size_t n = slots.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = slots[i];
        // A slot is null when its component went dead since the last compaction. One that went
        // live after this frame's first-frame run is skipped until it has started.
        if (c && c->started_) (c->*fn)();
    }
}

// Moves the remaining components forward in order and updates their stored indexes: a, null, b
// becomes a, b, and b's index drops from 2 to 1. Must not run inside a pass, whose index would
// then point at a different component.
void World::compact_live() {
    for (int h = 0; h < kHookListCount; ++h) {
        auto& slots = hook_lists_[h];
        if (slots.holes == 0) continue;
        size_t j = 0;
        for (size_t i = 0; i < slots.list.size(); ++i) {
            Component* c = slots.list[i];
            if (!c) continue;
            slots.list[j] = c;
            c->hook_index_[h] = int(j);
            ++j;
        }
        slots.list.resize(j);
        slots.holes = 0;
    }
    if (live_holes_ == 0) return;
    size_t j = 0;
    for (size_t i = 0; i < live_.size(); ++i) {
        if (!live_[i]) continue;
        live_[j] = live_[i];
        live_[j]->list_index_ = int(j);
        ++j;
    }
    live_.resize(j);
    live_holes_ = 0;
}

void World::step(double unscaled_dt) {
    time_.advance(unscaled_dt);
    input_->begin_frame();
    for_each_system([](WorldSystem& s) { s.input(); });

    run_first_frames();

    // Unspent time carries over to later frames. At 1/60 s a frame the first frame makes no step
    // and each of the next five makes one, so six frames give five steps of 0.02 s.
    physics_accumulator_ += time_.delta_time();
    while (physics_accumulator_ + Time::kEpsilon >= Time::kPhysicsStep) {
        physics_accumulator_ -= Time::kPhysicsStep;
        // While this is set, delta_time() returns the physics step instead of the frame's own
        // length.
        time_.set_in_physics_step(true);
        run_pass(kHookListPhysicsStep, &Component::on_physics_step);
        for_each_system([](WorldSystem& s) { s.physics_step(Time::kPhysicsStep); });
        time_.set_in_physics_step(false);
    }
    // The slack can allow a step slightly early and leave a tiny negative remainder.
    if (physics_accumulator_ < 0) physics_accumulator_ = 0;

    run_pass(kHookListFrame, &Component::on_frame);
    {
        PassScope pass(*this);
        routines_.resume_due();
    }
    for_each_system([&](WorldSystem& s) { s.animate(time_.delta_time()); });
    run_pass(kHookListAfterFrame, &Component::on_after_frame);
    for_each_system([](WorldSystem& s) { s.render(); });
    for_each_system([](WorldSystem& s) { s.gui(); });
    if (gui_driver_)
        gui_driver_();
    else
        run_gui_components();

    process_destroys(true);
    compact_live();
    scenes_->end_of_frame();
    for_each_system([](WorldSystem& s) { s.end_of_frame(); });
    // The scene manager and the systems may have left new empty slots since the compaction above.
    compact_live();
}

void World::quit() {
    if (quit_called_) return;
    quit_called_ = true;
    // The size is read again each round, so components that go live during these calls are told
    // too.
    for (size_t i = 0; i < live_.size(); ++i)
        if (Component* c = live_[i]) c->on_application_quit();
}

void World::unload_scene_objects() {
    // Roots are collected as references first, because destroy_now() removes entries from objects_
    // and its calls may destroy another root on the list. Kept roots, those already marked
    // destroyed and those not yet adopted are passed over.
    std::vector<ObjectRef> roots;
    for (auto& o : objects_)
        if (!o->parent_ && !o->keep_ && !o->destroyed_ && o->adopted_) roots.emplace_back(o.get());
    unloading_scene_ = true;
    for (auto& r : roots)
        if (r) destroy_now(*r);
    unloading_scene_ = false;
    compact_live();
}

// Frees a hierarchy that never took part in the world, so no lifecycle calls are made and systems
// are not told. Its objects also leave held_, or adopt_held() would later touch freed memory.
void World::discard_unadopted(SceneObject& root) {
    std::vector<SceneObject*> all;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        all.push_back(&o);
        for (SceneObject* c : o.children_) collect(*c);
    };
    collect(root);
    for (SceneObject* o : all) {
        assert(!o->adopted_ && "only objects that never went live can be discarded");
        std::erase(held_, o);
    }
    if (root.parent_) std::erase(root.parent_->children_, &root);
    root.clear_parent_link();
    std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& p) {
        return std::find(all.begin(), all.end(), p.get()) != all.end();
    });
}

void World::notify_scene_loaded() {
    for_each_system([](WorldSystem& s) { s.scene_loaded(); });
}

void World::trace_active(const SceneObject& object, bool value) {
    if (trace_) trace_->event("active", {{"path", object.path()}, {"value", value}});
}

}  // namespace si
