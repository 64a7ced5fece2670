#include "engine/navigation/nav_mesh_settings.h"

#include "engine/core/log.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/scene/world.h"

namespace si {

void NavMeshSettings::describe(TypeBuilder<NavMeshSettings>& t) {
    t.field("agent_radius", &NavMeshSettings::agent_radius);
    t.field("agent_height", &NavMeshSettings::agent_height);
    t.field("agent_max_climb", &NavMeshSettings::agent_max_climb);
    t.field("agent_max_slope", &NavMeshSettings::agent_max_slope);
    t.field("cell_size", &NavMeshSettings::cell_size);
    t.field("cell_height", &NavMeshSettings::cell_height);
    t.field("region_min_size", &NavMeshSettings::region_min_size);
    t.field("region_merge_size", &NavMeshSettings::region_merge_size);
    t.field("edge_max_length", &NavMeshSettings::edge_max_length);
    t.field("edge_max_error", &NavMeshSettings::edge_max_error);
    t.field("verts_per_poly", &NavMeshSettings::verts_per_poly);
    t.field("detail_sample_distance", &NavMeshSettings::detail_sample_distance);
    t.field("detail_sample_max_error", &NavMeshSettings::detail_sample_max_error);
    t.field("filter_low_hanging_obstacles", &NavMeshSettings::filter_low_hanging_obstacles);
    t.field("filter_ledge_spans", &NavMeshSettings::filter_ledge_spans);
    t.field("filter_walkable_low_height_spans", &NavMeshSettings::filter_walkable_low_height_spans);
}

void NavMeshSettings::on_enabled() {
    world().system<NavigationWorld>();
}

NavMeshBuildSettings NavMeshSettings::build_settings() const {
    NavMeshBuildSettings s = *this;

    // Each bad value alone falls back to its default, so one slip does not lose the rest.
    const NavMeshBuildSettings defaults;
    auto fix = [&](auto& field, auto fallback, bool ok, const char* name) {
        if (ok) return;
        log_warning("NavMeshSettings on \"{}\": field \"{}\": {} is out of range; {} is used",
                    object().path(), name, field, fallback);
        field = fallback;
    };
    fix(s.cell_size, defaults.cell_size, s.cell_size > 0.0f, "cell_size");
    fix(s.cell_height, defaults.cell_height, s.cell_height > 0.0f, "cell_height");
    fix(s.agent_height, defaults.agent_height, s.agent_height > 0.0f, "agent_height");
    fix(s.agent_radius, defaults.agent_radius, s.agent_radius >= 0.0f, "agent_radius");
    fix(s.agent_max_climb, defaults.agent_max_climb, s.agent_max_climb >= 0.0f, "agent_max_climb");
    fix(s.agent_max_slope, defaults.agent_max_slope, s.agent_max_slope >= 0.0f && s.agent_max_slope < 90.0f,
        "agent_max_slope");
    fix(s.region_min_size, defaults.region_min_size, s.region_min_size >= 0.0f, "region_min_size");
    fix(s.region_merge_size, defaults.region_merge_size, s.region_merge_size >= 0.0f, "region_merge_size");
    fix(s.edge_max_length, defaults.edge_max_length, s.edge_max_length >= 0.0f, "edge_max_length");
    fix(s.edge_max_error, defaults.edge_max_error, s.edge_max_error >= 0.1f, "edge_max_error");
    fix(s.verts_per_poly, defaults.verts_per_poly, s.verts_per_poly >= 3 && s.verts_per_poly <= 6,
        "verts_per_poly");
    fix(s.detail_sample_distance, defaults.detail_sample_distance, s.detail_sample_distance >= 0.0f,
        "detail_sample_distance");
    fix(s.detail_sample_max_error, defaults.detail_sample_max_error, s.detail_sample_max_error >= 0.0f,
        "detail_sample_max_error");
    return s;
}

void register_navigation_types() {
    TypeRegistry::global().add<NavMeshSettings>();
    TypeRegistry::global().add<NavAgent>();
}

}  // namespace si
