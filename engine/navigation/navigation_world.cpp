/*
 * Keeps one nav mesh for a world and answers path and nearest point queries from it. A loaded
 * scene, or the first ensure_built(), leads to rebuild(), which collects the static triangles,
 * derives a key from them and the settings, and then takes a baked file with the same key or bakes
 * afresh. Each attempt raises the version, which tells agents to look up their place again, and
 * the key is kept so that the mesh can be written out for a later run.
 */
#include "engine/navigation/navigation_world.h"

#include "engine/core/log.h"
#include "engine/navigation/baked_nav_mesh.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh_settings.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"

namespace si {

NavigationWorld::NavigationWorld(World& world) : world_(world) {}
NavigationWorld::~NavigationWorld() = default;

void NavigationWorld::scene_loaded() {
    // A scene with no agents and no settings (a menu) needs no nav mesh and gets no warning.
    if (!world_.find_component<NavAgent>() && !world_.find_component<NavMeshSettings>()) {
        mesh_.clear();
        ++version_;
        // Counts as built, so ensure_built() does not bake later for a scene that wanted no mesh.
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
    const std::filesystem::path& scene = world_.scenes().active_file();
    // An empty path means there is no baked file to try, and the rebuild goes straight to baking.
    return rebuild(settings, scene.empty() ? std::filesystem::path() : baked_nav_mesh_file(scene));
}

bool NavigationWorld::rebuild(const NavMeshBuildSettings& settings, const std::filesystem::path& baked_file) {
    built_once_ = true;
    from_baked_file_ = false;
    // Raised before the outcome is known, so agents also notice a rebuild that failed or found no
    // geometry.
    ++version_;
    std::vector<Vec3> tris = static_geometry();
    if (tris.empty()) {
        mesh_.clear();
        log_warning(
            "navigation: no static colliders to bake a nav mesh from (mark level geometry \"static\")");
        return false;
    }
    // Set before the mesh is filled either way, because write_baked_file() stores this key beside
    // the mesh and a later load compares it.
    key_ = nav_bake_key(tris, settings);
    if (!baked_file.empty() && load_baked_file(baked_file, key_, settings)) return true;
    return bake(tris, settings);
}

bool NavigationWorld::bake(const std::vector<Vec3>& tris, const NavMeshBuildSettings& settings) {
    std::string error;
    if (!mesh_.build(tris, settings, &error)) {
        log_error("navigation: the nav mesh was not baked: {}", error);
        return false;
    }
    log_info("navigation: nav mesh baked: {} polygons from {} triangles", mesh_.polygon_count(),
             tris.size() / 3);
    return true;
}

bool NavigationWorld::load_baked_file(const std::filesystem::path& file, uint64_t key,
                                      const NavMeshBuildSettings& settings) {
    // With an error code, a path that cannot be queried counts as absent instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;  // a level without one bakes at load
    std::string error;
    std::optional<BakedNavMesh> baked = read_baked_nav_mesh(file, &error);
    // Compared before the tile is loaded, so a mesh of other geometry never gets into mesh_.
    if (baked && baked->key != key) {
        log_warning(
            "navigation: {} was baked from other geometry or settings than the scene has now; baking at "
            "load instead (silent-isle bake-navmesh bakes it again)",
            file.string());
        return false;
    }
    // Dropping the result here lets one warning serve both an unreadable file and a tile the mesh
    // refuses.
    if (baked && !mesh_.load(baked->tile, baked->polygons, settings, &error)) baked.reset();
    if (!baked) {
        log_warning("navigation: {} {}; baking at load instead (silent-isle bake-navmesh bakes it again)",
                    file.string(), error);
        return false;
    }
    from_baked_file_ = true;
    log_info("navigation: nav mesh loaded from {}: {} polygons", file.string(), mesh_.polygon_count());
    return true;
}

bool NavigationWorld::write_baked_file(const std::filesystem::path& file, std::string* error) const {
    if (!mesh_.ready()) {
        if (error) *error = "there is no nav mesh to write";
        return false;
    }
    std::string why;
    if (write_baked_nav_mesh(file, {key_, mesh_.polygon_count(), mesh_.tile_data()}, &why)) return true;
    if (error) *error = file.string() + " " + why;
    return false;
}

void NavigationWorld::ensure_built() {
    // A failed attempt counts too, so geometry added after it needs a direct call to rebuild().
    if (!built_once_) rebuild();
}

std::vector<Vec3> NavigationWorld::static_geometry() const {
    std::vector<Vec3> out;
    auto* physics = world_.system_if_present<PhysicsWorld>();
    // Without a physics world the list is empty, which rebuild() reports as no static colliders.
    if (!physics) return out;
    for (Collider* c : physics->colliders()) {
        // Leaves out what does not block or may move. The cast is needed because a CharacterMover
        // is a Collider too, and one on a static object would be baked in as an obstacle.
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
