/*
 * Makes a scene's nav mesh settings a component: its fields are listed with their allowed ranges
 * so that scene data can fill them, and enabling it brings the navigation system into the world.
 * That system asks for the values as a plain settings object each time it rebuilds with the
 * scene's own settings, so a later change to a field waits for the next such rebuild.
 */
#include "engine/navigation/nav_mesh_settings.h"

#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/scene/world.h"

namespace si {

// The fields belong to the base NavMeshBuildSettings; one added there needs a line here before
// scene data can set it.
void NavMeshSettings::describe(TypeBuilder<NavMeshSettings>& t) {
    t.field("agent_radius", &NavMeshSettings::agent_radius, at_least(0))
        .about(
            "how close to walls agents walk, metres (Recast walkableRadius = radius / cell_size, rounded "
            "up)");
    t.field("agent_height", &NavMeshSettings::agent_height, above(0))
        .about("the headroom an agent needs, metres (walkableHeight = height / cell_height, rounded up)");
    t.field("agent_max_climb", &NavMeshSettings::agent_max_climb, at_least(0))
        .about(
            "the highest ledge an agent steps up, metres (walkableClimb = climb / cell_height, rounded "
            "down)");
    // Zero is allowed but 90 is not, so the limit stops short of a vertical wall.
    t.field("agent_max_slope", &NavMeshSettings::agent_max_slope, at_least(0).below(90))
        .about("the steepest walkable ground, degrees (0 to 90)");
    // Both cell sizes must be above 0, because other settings are divided by them to get cell
    // counts.
    t.field("cell_size", &NavMeshSettings::cell_size, above(0))
        .about("the bake's grid across, metres (Recast cs)");
    t.field("cell_height", &NavMeshSettings::cell_height, above(0))
        .about("the bake's grid upwards, metres (Recast ch)");
    // The size is squared into an area: 8 asks for 64 cells, and doubling it to 16 asks for 256.
    t.field("region_min_size", &NavMeshSettings::region_min_size, at_least(0))
        .about("smaller islands of mesh are dropped, in cells across (minRegionArea = size squared)");
    t.field("region_merge_size", &NavMeshSettings::region_merge_size, at_least(0))
        .about(
            "regions smaller than this merge with their neighbours, in cells across (mergeRegionArea = size "
            "squared)");
    t.field("edge_max_length", &NavMeshSettings::edge_max_length, at_least(0))
        .about("the longest polygon edge along a wall, metres (maxEdgeLen = length / cell_size)");
    t.field("edge_max_error", &NavMeshSettings::edge_max_error, at_least(0.1))
        .about("how far a simplified wall edge may stray from the voxels, in cells (maxSimplificationError)");
    // A polygon needs 3 corners, and 6 is the most that Detour stores for one.
    t.field("verts_per_poly", &NavMeshSettings::verts_per_poly, between(3, 6))
        .about("corners per nav mesh polygon, 3 to 6");
    t.field("detail_sample_distance", &NavMeshSettings::detail_sample_distance, at_least(0))
        .about("spacing of the height detail samples, in cells across (times cell_size)");
    t.field("detail_sample_max_error", &NavMeshSettings::detail_sample_max_error, at_least(0))
        .about("how far the detail mesh may stray from the ground, in cells upwards (times cell_height)");
    t.field("filter_low_hanging_obstacles", &NavMeshSettings::filter_low_hanging_obstacles)
        .about("Recast's filter that lets agents walk over low obstacles");
    t.field("filter_ledge_spans", &NavMeshSettings::filter_ledge_spans)
        .about("Recast's filter that removes ledges from the walkable area");
    t.field("filter_walkable_low_height_spans", &NavMeshSettings::filter_walkable_low_height_spans)
        .about("Recast's filter that removes ground with too little headroom");
}

void NavMeshSettings::on_enabled() {
    // The result is dropped on purpose: asking for the system is what creates it.
    world().system<NavigationWorld>();
}

NavMeshBuildSettings NavMeshSettings::build_settings() const {
    // Copies the NavMeshBuildSettings part alone, so the caller's settings do not depend on the
    // component's lifetime.
    return *this;  // the field rules have held every value in range since load
}

void register_navigation_types() {
    TypeRegistry::global().add<NavMeshSettings>();
    TypeRegistry::global().add<NavAgent>();
}

}  // namespace si
