#pragma once
// A behaviour attached to a scene object. The world calls the hooks below at fixed points of the
// frame (see World::step for the order). Override only what the component needs: the type
// description notes which hooks a type overrides and the world calls only those.

#include <string>
#include <string_view>

#include "engine/core/hot_memory.h"
#include "engine/core/ref.h"
#include "engine/scene/routine.h"
#include "engine/scene/type_info.h"

namespace si {

class SceneObject;
class World;
class Transform;
class Collider;
struct Contact;
class Camera;
class RenderTexture;

// Allocated with the other objects the step walks (engine/core/hot_memory.h).
class Component : public HotAllocated {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    World& world() const;
    Transform& transform() const;
    const TypeInfo& type() const { return *type_; }

    // A component's own switch; it runs only while enabled and its object is active in the hierarchy.
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool active_and_enabled() const;

    // Lifecycle.
    virtual void on_created() {}  // once, when the object is first active
    virtual void on_enabled() {}
    virtual void on_first_frame() {}  // before the first on_frame
    virtual void on_frame() {}
    virtual void on_physics_step() {}
    virtual void on_after_frame() {}
    virtual void on_disabled() {}
    virtual void on_destroyed() {}
    virtual void on_application_quit() {}
    // Physics reports (after each physics step).
    virtual void on_trigger_enter(Collider& other) {}
    virtual void on_trigger_stay(Collider& other) {}
    virtual void on_trigger_leave(Collider& other) {}
    virtual void on_contact_enter(const Contact& contact) {}
    virtual void on_contact_stay(const Contact& contact) {}
    // Rendering hooks, called by the render model per camera, and the immediate-mode GUI pass.
    virtual void on_before_render(Camera& camera) {}
    virtual void on_post_process(RenderTexture& source, RenderTexture& destination) {}
    virtual void on_gui() {}

    // Timed routines. start_routine(name, routine) runs the first step at once; start by name
    // looks the routine up in the type description. Stop by name ends every routine of that name.
    bool start_routine(std::string name, Routine routine);
    bool start_routine(std::string_view name, const Arg& arg = {});
    void stop_routine(std::string_view name);
    void stop_all_routines();
    bool routine_running(std::string_view name) const;

    // Runs a named operation of this component (from the type description). False if it has none.
    bool invoke(std::string_view operation, const Arg& arg = {});

    const std::shared_ptr<Anchor>& liveness_anchor() const { return anchor_.anchor(); }

    // Shortcuts to the object.
    template <typename T>
    T* get_component() const;

private:
    friend class World;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;  // on_created has run
    bool started_ = false;  // on_first_frame has run
    bool live_ = false;     // on_enabled has run and on_disabled has not
    bool destroyed_ = false;
    int list_index_ = -1;                   // slot in the world's list of live components
    int hook_index_[4] = {-1, -1, -1, -1};  // slots in the world's per-hook lists
    AnchorOwner anchor_;
};

}  // namespace si
