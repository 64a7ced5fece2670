#pragma once

namespace si {

// Describes Terrain, TerrainCollider, Scatter, Water and the generated props to the type registry.
void register_landscape_types();

}  // namespace si
