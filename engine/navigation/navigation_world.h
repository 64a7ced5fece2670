#pragma once
// Navigation for a running game: when a scene has loaded, a nav mesh is baked from its static
// geometry (the solid colliders on objects marked "static"), with the settings of the scene's
// NavMeshSettings component or the defaults. Navigation agents walk on it.
//
// A scene loaded from a file takes the mesh baked beside it (baked_nav_mesh.h) when that was baked
// from the geometry and settings the scene has now, and bakes at load otherwise.
//
// Created on first use (agents and NavMeshSettings create it). rebuild() bakes again on demand.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/navigation/nav_mesh.h"
#include "engine/scene/world.h"

namespace si {

class NavigationWorld : public WorldSystem {
public:
    explicit NavigationWorld(World& world);
    ~NavigationWorld() override;

    void scene_loaded() override;

    // Bakes from the static colliders now; logs and returns false when there is nothing to walk on.
    bool rebuild();
    bool rebuild(const NavMeshBuildSettings& settings);
    // As rebuild(settings), taking the mesh in `baked_file` when it was baked from this geometry and
    // these settings (a world built in code that keeps its own bake).
    bool rebuild(const NavMeshBuildSettings& settings, const std::filesystem::path& baked_file);
    // Whether the mesh came from the scene's baked file rather than a bake at load.
    bool from_baked_file() const { return from_baked_file_; }
    // Writes the mesh in use, with the key of what it was baked from, for a later rebuild to take;
    // false with the reason when there is no mesh or the file cannot be written.
    [[nodiscard]] bool write_baked_file(const std::filesystem::path& file, std::string* error) const;
    // Bakes once if nothing was baked yet (worlds built in code rather than loaded).
    void ensure_built();
    bool ready() const { return mesh_.ready(); }
    // Grows at every bake, so agents know to find their place again.
    uint64_t version() const { return version_; }

    const NavMesh& nav_mesh() const { return mesh_; }
    // The settings of the scene's NavMeshSettings (checked, bad values replaced by defaults), or the
    // defaults.
    NavMeshBuildSettings scene_settings() const;
    // World-space triangles of the static colliders, three points each.
    std::vector<Vec3> static_geometry() const;

    std::optional<Vec3> nearest_point(Vec3 p, float max_distance = 2.0f) const;
    NavPath find_path(Vec3 from, Vec3 to) const;

private:
    // Takes the baked file when its key is `key`; says why not when it is there but cannot be used.
    bool load_baked_file(const std::filesystem::path& file, uint64_t key,
                         const NavMeshBuildSettings& settings);
    bool bake(const std::vector<Vec3>& tris, const NavMeshBuildSettings& settings);

    World& world_;
    NavMesh mesh_;
    uint64_t version_ = 0;
    bool built_once_ = false;
    bool from_baked_file_ = false;
    uint64_t key_ = 0;  // of the geometry and settings the mesh in use was baked from
};

// Describes the navigation module's component types to the type registry. Safe to call more than once.
void register_navigation_types();

}  // namespace si
