#pragma once
// The solid surface of the Terrain on the same object: static ground that rays, walkers and
// bodies meet on its top side. The physics world takes it as a height field (nothing to build when
// the scene loads); the nav mesh is baked from its triangle list, the same surface, when marked
// "static".
// Without a Terrain beside it the collider logs one error and stays out of the physics world.

#include "engine/physics/collider.h"

namespace si {

class Terrain;

class TerrainCollider : public Collider {
public:
    static constexpr const char* kTypeName = "TerrainCollider";
    static void describe(TypeBuilder<TerrainCollider>& t);

    ShapeDesc shape() const override;
    void on_enabled() override;

private:
    const Terrain* terrain() const;
};

}  // namespace si
