#pragma once
// The nav mesh settings of a scene, written once in its data on any object (one per scene).
// The defaults suit a person-sized agent; see NavMeshBuildSettings for what each value means.

#include "engine/navigation/nav_mesh.h"
#include "engine/scene/fields.h"

namespace si {

class NavMeshSettings : public Component {
public:
    static constexpr const char* kTypeName = "NavMeshSettings";
    float agent_radius = 0.6f;
    float agent_height = 2.0f;
    float agent_max_climb = 0.9f;
    float agent_max_slope = 45.0f;
    float cell_size = 0.3f;
    float cell_height = 0.2f;
    float region_min_size = 8.0f;
    float region_merge_size = 20.0f;
    float edge_max_length = 12.0f;
    float edge_max_error = 1.3f;
    int verts_per_poly = 6;
    float detail_sample_distance = 6.0f;
    float detail_sample_max_error = 1.0f;
    bool filter_low_hanging_obstacles = true;
    bool filter_ledge_spans = true;
    bool filter_walkable_low_height_spans = true;

    static void describe(TypeBuilder<NavMeshSettings>& t);
    void on_enabled() override;  // makes sure navigation runs in this scene

    // The values as bake settings. Values out of range are logged (naming this object and the
    // field) and replaced by their defaults.
    NavMeshBuildSettings build_settings() const;
};

}  // namespace si
