#pragma once
// A navigation mesh baked by Recast from world-space triangles, and the path queries Detour
// answers on it. One tile covers the whole level. Recast and Detour stay in the .cpp files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace si {

// How to bake. Lengths in world units, angles in degrees. Region sizes, edge length and the
// detail values are given as the sizes a designer thinks in and turned into Recast's cells:
// minRegionArea = region_min_size², mergeRegionArea = region_merge_size²,
// maxEdgeLen = edge_max_length / cell_size, detailSampleDist = detail_sample_distance * cell_size,
// detailSampleMaxError = detail_sample_max_error * cell_height.
struct NavMeshBuildSettings {
    float cell_size = 0.3f;
    float cell_height = 0.2f;
    float agent_height = 2.0f;
    float agent_radius = 0.6f;
    float agent_max_climb = 0.9f;
    float agent_max_slope = 45.0f;
    float region_min_size = 8.0f;
    float region_merge_size = 20.0f;
    float edge_max_length = 12.0f;
    float edge_max_error = 1.3f;
    int verts_per_poly = 6;
    float detail_sample_distance = 6.0f;
    float detail_sample_max_error = 1.0f;
    // Recast's span filters (low obstacles become steps, ledges and low ceilings unwalkable).
    bool filter_low_hanging_obstacles = true;
    bool filter_ledge_spans = true;
    bool filter_walkable_low_height_spans = true;

    // "field: what is wrong" for each value out of range; empty when all are usable.
    std::vector<std::string> problems() const;
};

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;  // start, turning points, end (the end of the reachable part if partial)
    float length() const;
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes from triangles (three points each; a face is walkable when it winds counter-clockwise
    // seen from above). Replaces what was there. False, and the reason in error, on failure.
    [[nodiscard]] bool build(const std::vector<Vec3>& triangles, const NavMeshBuildSettings& settings,
                             std::string* error = nullptr);
    // Takes a tile that build() made before (tile_data()), baked with these settings. False, and the
    // reason in error, when Detour refuses it.
    [[nodiscard]] bool load(const std::vector<uint8_t>& tile, int polygons,
                            const NavMeshBuildSettings& settings, std::string* error = nullptr);
    // The baked tile, to keep for load(); empty when nothing is baked.
    std::vector<uint8_t> tile_data() const;
    void clear();
    bool ready() const;
    int polygon_count() const;
    const NavMeshBuildSettings& settings() const;

    // The nearest point of the mesh within `search` (half extents of a box around p).
    std::optional<Vec3> nearest_point(Vec3 p, Vec3 search = Vec3(2.0f, 4.0f, 2.0f)) const;
    // The string-pulled path between the points of the mesh nearest to from and to.
    NavPath find_path(Vec3 from, Vec3 to, Vec3 search = Vec3(2.0f, 4.0f, 2.0f)) const;

    // Detour's objects, for the navigation module's own code (nav_mesh_internal.h).
    struct Detour;
    Detour* detour() const { return detour_.get(); }

private:
    std::unique_ptr<Detour> detour_;
    NavMeshBuildSettings settings_;
};

}  // namespace si
