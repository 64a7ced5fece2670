#pragma once
// Navigation for a running game: when a scene has loaded, a nav mesh is baked from its static
// geometry (the solid colliders on objects marked "static"), with the settings of the scene's
// NavMeshSettings component or the defaults. Navigation agents walk on it.
//
// Created on first use (agents and NavMeshSettings create it). rebuild() bakes again on demand.

#include <cstdint>
#include <optional>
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
    World& world_;
    NavMesh mesh_;
    uint64_t version_ = 0;
    bool built_once_ = false;
};

// Describes the navigation module's component types to the type registry. Safe to call more than once.
void register_navigation_types();

}  // namespace si
