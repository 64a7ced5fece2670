#pragma once
// Places copies of templates over a Terrain by density: palms on the grass, rocks on the slopes,
// grass clumps everywhere green. Each item says how many a hundred square metres and where it
// may stand (height band, steepest ground). Placement is drawn from `seed` only: the same scene
// gives the same island every run. The copies are made when the Scatter's object is created, as
// children of it, standing on the ground; circles in `keep_clear` (x, z, radius) stay empty.

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/fields.h"
#include "engine/scene/object_template.h"

namespace si {

class Terrain;

struct ScatterItem {
    TemplateRef prefab;  // "template" in scene data
    float density = 1;   // copies a hundred square metres
    float min_height = 0.5f;
    float max_height = 1000;
    float max_slope = 30;  // degrees from level
    float min_scale = 0.8f;
    float max_scale = 1.2f;
    float sink = 0;  // how far into the ground it stands
    static void describe(RecordBuilder<ScatterItem>& r);
};

struct ScatterPlacement {
    size_t item = 0;  // index into items
    Vec3 position{0.0f};
    float yaw = 0;  // degrees about Y
    float scale = 1;
};

class Scatter : public Component {
public:
    static constexpr const char* kTypeName = "Scatter";
    static void describe(TypeBuilder<Scatter>& t);

    Ref<Terrain> terrain;
    std::vector<ScatterItem> items;
    uint32_t seed = 1;
    Vec2 area_min{-50, -50};  // world x and z
    Vec2 area_max{50, 50};
    std::vector<Vec3> keep_clear;

    // Where the copies go, in world space, in the order they are made.
    std::vector<ScatterPlacement> placements() const;

    void on_created() override;
};

}  // namespace si
