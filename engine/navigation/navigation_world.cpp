#include "engine/navigation/navigation_world.h"

#include "engine/core/log.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh_settings.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"

namespace si {

NavigationWorld::NavigationWorld(World& world) : world_(world) {}
NavigationWorld::~NavigationWorld() = default;

void NavigationWorld::scene_loaded() {
    // A scene with no agents and no settings (a menu) needs no nav mesh and gets no warning.
    if (!world_.find_component<NavAgent>() && !world_.find_component<NavMeshSettings>()) {
        mesh_.clear();
        ++version_;
        built_once_ = true;
        return;
    }
    rebuild();
}

NavMeshBuildSettings NavigationWorld::scene_settings() const {
    if (auto* s = world_.find_component<NavMeshSettings>()) return s->build_settings();
    return NavMeshBuildSettings{};
}

bool NavigationWorld::rebuild() {
    return rebuild(scene_settings());
}

bool NavigationWorld::rebuild(const NavMeshBuildSettings& settings) {
    built_once_ = true;
    ++version_;
    std::vector<Vec3> tris = static_geometry();
    if (tris.empty()) {
        mesh_.clear();
        log_warning(
            "navigation: no static colliders to bake a nav mesh from (mark level geometry \"static\")");
        return false;
    }
    std::string error;
    if (!mesh_.build(tris, settings, &error)) {
        log_error("navigation: the nav mesh was not baked: {}", error);
        return false;
    }
    log_info("navigation: nav mesh baked: {} polygons from {} triangles", mesh_.polygon_count(),
             tris.size() / 3);
    return true;
}

void NavigationWorld::ensure_built() {
    if (!built_once_) rebuild();
}

std::vector<Vec3> NavigationWorld::static_geometry() const {
    std::vector<Vec3> out;
    auto* physics = world_.system_if_present<PhysicsWorld>();
    if (!physics) return out;
    for (Collider* c : physics->colliders()) {
        if (!c->object().is_static() || c->is_trigger || dynamic_cast<CharacterMover*>(c) ||
            c->attached_body())
            continue;
        c->append_world_triangles(out);
    }
    return out;
}

std::optional<Vec3> NavigationWorld::nearest_point(Vec3 p, float max_distance) const {
    return mesh_.nearest_point(p, Vec3(max_distance));
}

NavPath NavigationWorld::find_path(Vec3 from, Vec3 to) const {
    return mesh_.find_path(from, to);
}

}  // namespace si
