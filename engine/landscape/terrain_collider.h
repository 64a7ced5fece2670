#pragma once
// The solid surface of the Terrain on the same object: a triangle mesh for static ground (rays,
// walkers and bodies meet its top side). Marked "static", the nav mesh is baked from it.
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
