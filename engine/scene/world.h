#pragma once
// The running game: every loaded scene object, time, input, stored settings, the log, the trace,
// scene loading, and the engine's systems (physics, animation, rendering) that hook into the frame.
//
// One frame (World::step):
//   input for the frame -> first-frame calls -> zero or more physics steps (per step: every-step
//   calls, then each system's physics step, which also reports triggers and contacts) ->
//   every-frame calls -> timed routines whose wait is over -> systems' animation -> after-every-frame
//   calls -> systems' render (before-render, render, post-process per camera) -> immediate-mode GUI
//   pass -> end of frame (delayed destroys, finished scene loads).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/routine_scheduler.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

namespace si {

class World;
class Input;
class SettingsStore;
class Trace;
class SceneManager;
class Application;
class AssetStore;
class Gui;

// An engine module with a part in the frame. Systems are created on first use and live as long
// as the world.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual int order() const { return 0; }  // lower runs first within each hook
    virtual void input() {}                  // right after the frame's input is latched (UI pointer handling)
    virtual void physics_step(double step) {}
    virtual void animate(double dt) {}
    virtual void render() {}
    virtual void gui() {}
    virtual void end_of_frame() {}
    virtual void scene_loaded() {}
    virtual void object_destroyed(SceneObject& object) {}
};

struct WorldOptions {
    SettingsStore* settings = nullptr;  // defaults to an in-memory store
    Trace* trace = nullptr;             // none by default
    std::string assets_dir{};           // where scenes, templates and other content live
    uint32_t seed = 1;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the running game, for code that reads like the game's own (process-wide values).
    static World& current();
    static World* current_or_null();

    // Objects.
    SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
    // Destroyed at the end of this frame, or after a delay in scaled seconds.
    void destroy(SceneObject& object, double delay = 0);
    void destroy(Component& component);
    // At once; but while a pass is calling components (the caller may be one of the object's own),
    // it waits for the end of that pass.
    void destroy_immediate(SceneObject& object);
    void keep_across_loads(SceneObject& object);
    // A copy of an object and its children; references inside the copy point into the copy.
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);

    // Finding among loaded objects (active ones unless said otherwise), in creation order.
    SceneObject* find(std::string_view name) const;  // a name, or a path "Canvas/Btn_Start"
    SceneObject* find_with_tag(std::string_view tag) const;
    std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
    SceneObject* find_including_inactive(std::string_view name_or_path) const;
    template <typename T>
    T* find_component() const;
    template <typename T>
    std::vector<T*> find_components(bool include_inactive = false) const;
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    // Systems.
    template <typename S>
    S& system();
    template <typename S>
    S* system_if_present() const;

    // Services.
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return *input_; }
    SettingsStore& settings() { return *settings_; }
    Log& log() { return log_; }
    Trace* trace() const { return trace_; }
    SceneManager& scenes() { return *scenes_; }
    Application& app() { return *app_; }
    AssetStore& assets() { return *assets_; }
    RoutineScheduler& routines() { return routines_; }
    Random& random() { return random_; }
    const std::string& assets_dir() const { return options_.assets_dir; }

    // One frame of unscaled_dt seconds (capped at Time::kMaxFrameDelta).
    void step(double unscaled_dt);
    // Calls every component's application-quit hook (once).
    void quit();
    bool quitting() const { return quit_called_; }
    // True while a scene load takes the previous scene's objects down: their disabled calls come
    // from the teardown, not from play.
    bool unloading_scene() const { return unloading_scene_; }

    // The immediate-mode GUI pass. By default every frame calls each component's on_gui once;
    // the UI module installs a driver that calls run_gui_components once per GUI event.
    void set_gui_driver(std::function<void()> driver) { gui_driver_ = std::move(driver); }
    void run_gui_components() { run_pass(kHookListGui, &Component::on_gui); }

private:
    friend class SceneObject;
    friend class Component;
    friend struct WorldLoading;  // scene loading's plumbing (world_loading.h)

    void hold_adoption() { ++adoption_held_; }
    void adopt_held();
    void discard_unadopted(SceneObject& root);
    void unload_scene_objects();
    void notify_scene_loaded();
    void trace_active(const SceneObject& object, bool value);

    void adopt(SceneObject& object);
    void on_object_activation(SceneObject& object, bool now_active);
    void component_went_live(Component& c);
    void component_went_dead(Component& c);
    void add_component_lifecycle(Component& c);
    void destroy_now(SceneObject& object);
    // Open while the frame walks components or systems; the last one to close carries out the
    // immediate destroys asked for meanwhile.
    struct PassScope {
        explicit PassScope(World& w) : world(w) { ++world.passes_open_; }
        ~PassScope();
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;
        World& world;
    };
    void run_deferred_destroys();
    void destroy_component_now(Component& c);
    void run_first_frames();
    // The per-hook lists: a pass walks only the components whose type has that hook.
    enum HookList { kHookListFrame, kHookListPhysicsStep, kHookListAfterFrame, kHookListGui, kHookListCount };
    void run_pass(int list, void (Component::*fn)());
    void compact_live();
    void process_destroys(bool end_of_frame);
    void for_each_system(const std::function<void(WorldSystem&)>& f);
    WorldSystem* find_system(std::type_index t) const;
    void add_system(std::type_index t, std::unique_ptr<WorldSystem> s);

    WorldOptions options_;
    Log log_;
    Log* previous_log_ = nullptr;
    World* previous_world_ = nullptr;
    Time time_;
    RoutineScheduler routines_{time_};
    Random random_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<SettingsStore> own_settings_;
    SettingsStore* settings_ = nullptr;
    Trace* trace_ = nullptr;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<AssetStore> assets_;
    std::unique_ptr<LogSink> trace_log_sink_;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; children included
    std::vector<Component*> live_;                       // enabled components on active objects
    size_t live_holes_ = 0;
    // Live components with each hook, in the order they went live (a subsequence of live_).
    struct HookListSlots {
        std::vector<Component*> list;
        size_t holes = 0;
    };
    HookListSlots hook_lists_[kHookListCount];
    std::vector<Component*> pending_first_frame_;
    struct DelayedDestroy {
        ObjectRef object;
        Ref<Component> component;
        double at;  // scaled time
    };
    std::vector<DelayedDestroy> delayed_destroys_;
    std::vector<SceneObject*> held_;
    int adoption_held_ = 0;
    bool unloading_scene_ = false;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;  // in order()
    double physics_accumulator_ = 0;
    std::function<void()> gui_driver_;
    bool quit_called_ = false;
    int passes_open_ = 0;
    std::vector<ObjectRef> deferred_destroys_;  // destroy_immediate during a pass
};

template <typename T>
T* World::find_component() const {
    for (auto& o : objects_)
        if (o->active_in_hierarchy() && !o->destroyed())
            if (T* c = o->get_component<T>()) return c;
    return nullptr;
}

template <typename T>
std::vector<T*> World::find_components(bool include_inactive) const {
    std::vector<T*> out;
    for (auto& o : objects_)
        if ((include_inactive || o->active_in_hierarchy()) && !o->destroyed())
            for (T* c : o->get_components<T>()) out.push_back(c);
    return out;
}

template <typename S>
S& World::system() {
    if (auto* s = find_system(typeid(S))) return static_cast<S&>(*s);
    auto s = std::make_unique<S>(*this);
    S& ref = *s;
    add_system(typeid(S), std::move(s));
    return ref;
}

template <typename S>
S* World::system_if_present() const {
    return static_cast<S*>(find_system(typeid(S)));
}

}  // namespace si
