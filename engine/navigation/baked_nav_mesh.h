#pragma once
// A nav mesh baked ahead of time, kept in a file beside its scene (scenes/x.json ->
// scenes/x.navmesh), so a level loads without running Recast. The file carries the key of the
// geometry and settings it was baked from: a load takes it only when that key is the key of what
// the scene has now, so an edited level never walks on an old mesh. `silent-isle bake-navmesh`
// writes the files again.
//
// Layout (little-endian): the 8 bytes "SINAVM01", the bake key (u64), the polygon count (i32),
// the tile's size (u32), the tile's checksum (u64) and the tile itself (Detour's tile data).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/navigation/nav_mesh.h"

namespace si {

struct BakedNavMesh {
    uint64_t key = 0;
    int polygons = 0;
    std::vector<uint8_t> tile;
};

// The key of a bake: the triangles (rounded to a millimetre, so float noise between builds does
// not count as an edit) and every setting.
uint64_t nav_bake_key(const std::vector<Vec3>& triangles, const NavMeshBuildSettings& settings);

// Where the baked mesh of a scene file lives.
std::filesystem::path baked_nav_mesh_file(const std::filesystem::path& scene_file);

// Reads a baked mesh; nullopt and "what is wrong" (not the file's name) when it is unreadable,
// truncated, of another format or damaged.
[[nodiscard]] std::optional<BakedNavMesh> read_baked_nav_mesh(const std::filesystem::path& file,
                                                              std::string* error);
[[nodiscard]] bool write_baked_nav_mesh(const std::filesystem::path& file, const BakedNavMesh& baked,
                                        std::string* error);

}  // namespace si
