#pragma once
// Ground shaped from a heightmap: a grey PNG in the content folder (`heightmap`), or, when none is
// named, an island generated from noise with the shape fields below. It draws as one mesh
// coloured by height and slope (sand, grass, rock); a TerrainCollider on the same object makes it
// solid, and marked "static" the nav mesh is baked from it.
//
// The grid spans `size` (x by z) centred on the object; the object's position, rotation and scale
// place it like any mesh. Built once, when first needed; a heightmap that cannot be read is
// reported (object and file) and the ground is flat.

#include <memory>
#include <string>
#include <vector>

#include "engine/landscape/heightmap.h"
#include "engine/landscape/terrain_mesh.h"
#include "engine/render/renderer.h"

namespace si {

struct HeightGrid;

// The shape and colour fields come from IslandShape and TerrainColours.
class Terrain : public Renderer, public IslandShape, public TerrainColours {
public:
    static constexpr const char* kTypeName = "Terrain";
    static void describe(TypeBuilder<Terrain>& t);

    Vec2 size{200, 200};
    int cells = 128;
    std::string heightmap;  // "textures/island.png"; empty: generated
    float low = -6;         // height of black in the image
    float high = 20;        // of white

    const Heightmap& heights() const;
    std::shared_ptr<const Mesh> mesh() const;
    // In the object's own space, three points a triangle, facing up.
    std::shared_ptr<const std::vector<Vec3>> collision_triangles() const;
    // The same surface as a height grid.
    std::shared_ptr<const HeightGrid> collision_grid() const;

    // The ground's world height below or above a world point (its x and z), and whether the point
    // lies over the terrain at all.
    float height_at(Vec3 world_point) const;
    Vec3 normal_at(Vec3 world_point) const;
    bool covers(Vec3 world_point) const;

    void on_created() override;

    Bounds world_bounds() const override;
    bool build_draw(DrawItem& item) const override;
    // Drawn in square tiles of the mesh (terrain_tiles.h), each culled and lit on its own.
    int piece_count() const override;
    Bounds piece_bounds(int piece) const override;
    bool build_piece(int piece, DrawItem& item) const override;
    // Tiles farther than kFarTileDistance from a perspective view are drawn from a far copy with
    // a coarser grid inside (terrain_tiles.h): at that range its cells are a few pixels across,
    // and a software renderer pays for every triangle all the same.
    static constexpr float kFarTileDistance = 60;
    bool build_piece_seen_from(int piece, float distance, DrawItem& item) const override;

private:
    void build() const;
    mutable std::vector<std::shared_ptr<const Mesh>> tiles_;
    mutable std::vector<std::shared_ptr<const Mesh>> far_tiles_;
    mutable bool built_ = false;
    mutable Heightmap heights_;
    mutable std::shared_ptr<const Mesh> mesh_;
    mutable std::shared_ptr<const std::vector<Vec3>> triangles_;
    mutable std::shared_ptr<const HeightGrid> grid_;
};

}  // namespace si
