#include "engine/navigation/nav_mesh_settings.h"

#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/scene/world.h"

namespace si {

void NavMeshSettings::describe(TypeBuilder<NavMeshSettings>& t) {
    t.field("agent_radius", &NavMeshSettings::agent_radius, at_least(0));
    t.field("agent_height", &NavMeshSettings::agent_height, above(0));
    t.field("agent_max_climb", &NavMeshSettings::agent_max_climb, at_least(0));
    t.field("agent_max_slope", &NavMeshSettings::agent_max_slope, at_least(0).below(90));
    t.field("cell_size", &NavMeshSettings::cell_size, above(0));
    t.field("cell_height", &NavMeshSettings::cell_height, above(0));
    t.field("region_min_size", &NavMeshSettings::region_min_size, at_least(0));
    t.field("region_merge_size", &NavMeshSettings::region_merge_size, at_least(0));
    t.field("edge_max_length", &NavMeshSettings::edge_max_length, at_least(0));
    t.field("edge_max_error", &NavMeshSettings::edge_max_error, at_least(0.1));
    t.field("verts_per_poly", &NavMeshSettings::verts_per_poly, between(3, 6));
    t.field("detail_sample_distance", &NavMeshSettings::detail_sample_distance, at_least(0));
    t.field("detail_sample_max_error", &NavMeshSettings::detail_sample_max_error, at_least(0));
    t.field("filter_low_hanging_obstacles", &NavMeshSettings::filter_low_hanging_obstacles);
    t.field("filter_ledge_spans", &NavMeshSettings::filter_ledge_spans);
    t.field("filter_walkable_low_height_spans", &NavMeshSettings::filter_walkable_low_height_spans);
}

void NavMeshSettings::on_enabled() {
    world().system<NavigationWorld>();
}

NavMeshBuildSettings NavMeshSettings::build_settings() const {
    return *this;  // the field rules have held every value in range since load
}

void register_navigation_types() {
    TypeRegistry::global().add<NavMeshSettings>();
    TypeRegistry::global().add<NavAgent>();
}

}  // namespace si
