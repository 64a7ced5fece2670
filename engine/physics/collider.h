#pragma once
// Colliders: the shapes of the physics world. A collider sits on a scene object and takes that
// object's position, rotation, scale and layer. It belongs to the physics body on its own object
// or on the nearest ancestor (all such colliders form that one body); with no body above it, it is
// static scenery. A trigger collider reports overlaps instead of blocking.
//
// Colliders join the physics world when enabled on an active object and leave it when disabled,
// deactivated or destroyed; leaving ends every overlap it had, with the leave calls.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/fields.h"

namespace si {

class PhysicsWorld;
class PhysicsBody;

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, Mesh };
enum class Axis { X, Y, Z };
SI_ENUM_NAMES(Axis, "X", "Y", "Z")

// Meshes a MeshCollider can be built from, sized as the engine's primitive meshes are:
// Cube 1 x 1 x 1, Sphere of diameter 1, Capsule and Cylinder 2 high and 1 wide (along Y),
// Plane 10 x 10 in XZ facing +Y, Quad 1 x 1 in XY facing -Z. All centred on the origin.
enum class PrimitiveMesh { Cube, Sphere, Capsule, Cylinder, Plane, Quad };
SI_ENUM_NAMES(PrimitiveMesh, "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad")

// A regular grid of heights in a shape's local space (before the object's scale): samples
// (columns + 1) x (rows + 1), row by row along +z, each row along +x, the first at `origin`
// (its x and z), `cell` apart. Each cell is the two triangles (i, j), (i, j+1), (i+1, j+1) and
// (i, j), (i+1, j+1), (i+1, j): the same surface as the shape's triangle list, which stays the
// one the nav mesh and triangle indices are read from.
struct HeightGrid {
    int columns = 0;
    int rows = 0;
    Vec2 origin{0.0f};
    Vec2 cell{1.0f};
    std::vector<float> heights;
};

// A collider's shape in its object's local space, before the object's scale.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 centre{0.0f};
    Vec3 size{1.0f};      // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule, end to end
    Axis axis = Axis::Y;  // capsule
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    // A mesh of its own (three points a triangle, local space, normal = cross(b - a, c - a)),
    // used instead of the primitive when set: terrain.
    std::shared_ptr<const std::vector<Vec3>> triangles;
    // The same triangles as a height grid, when they are one (terrain): the physics world then
    // takes a height field, which needs no tree built when the scene loads.
    std::shared_ptr<const HeightGrid> height_grid;
    friend bool operator==(const ShapeDesc&, const ShapeDesc&) = default;
};

// Where a shape is: its object's world position and rotation, and the object's scale (taken as
// magnitudes) applied to the shape's centre and dimensions.
struct ShapePose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
};

// Dimensions after scale: box half extents; sphere and capsule radius; capsule half height of the
// straight part. Capsules keep a height of at least twice their radius.
struct ScaledShape {
    Vec3 half_extents{0.5f};
    float radius = 0.5f;
    float half_straight = 0.5f;
};
ScaledShape scaled_shape(const ShapeDesc& shape, Vec3 scale);
// The shape's centre in world space.
Vec3 shape_world_centre(const ShapeDesc& shape, const ShapePose& pose);

class Collider : public Component {
public:
    static constexpr const char* kTypeName = "Collider";
    bool is_trigger = false;

    static void describe(TypeBuilder<Collider>& t);
    ~Collider() override;

    virtual ShapeDesc shape() const = 0;
    // Whether shape() gives d now, where d is what this collider's shape() gave before. The physics
    // step asks this of every collider, so the primitives answer from the fields they set.
    virtual bool shape_is(const ShapeDesc& d) const { return shape() == d; }
    // shape_is as a plain function. The physics step asks it of every collider each step and keeps
    // this one from when it built the shape: a call through the collider would read one more of
    // the collider's cache lines.
    using ShapeCheck = bool (*)(const Collider&, const ShapeDesc&);
    virtual ShapeCheck shape_check() const;
    // Where the shape is now, from the object's transform (pose_of it). Only a character mover
    // places its shape otherwise; the physics step reads the other colliders' poses from their
    // objects with pose_of, without a call through the collider.
    virtual ShapePose pose() const;
    static ShapePose pose_of(const Transform& t) {
        return ShapePose{t.position(), t.rotation(), t.lossy_scale()};
    }

    // The body this collider moves with (on its object or the nearest ancestor), or nullptr.
    PhysicsBody* attached_body() const;
    // Whether the physics world holds this collider right now.
    bool registered() const { return physics_ != nullptr; }
    // A number given when the collider first joins the world; pairs are ordered by it.
    uint32_t physics_id() const { return physics_id_; }

    // The shape as world-space triangles (three points each, outward-facing, counter-clockwise
    // seen from outside), appended to out. Round shapes are faceted. Navigation bakes these.
    void append_world_triangles(std::vector<Vec3>& out) const;
    // Whether a world point lies inside the shape (meshes have no inside: always false).
    bool contains_point(Vec3 world_point) const;

    void on_enabled() override;
    void on_disabled() override;
    void on_destroyed() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsRegistry;
    friend struct PhysicsImpl;
    friend class CharacterMover;
    PhysicsWorld* physics_ = nullptr;
    uint32_t physics_id_ = 0;
    void* record_ = nullptr;  // the world's record of this collider
};

class BoxCollider final : public Collider {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    Vec3 centre{0.0f};
    Vec3 size{1.0f};

    static void describe(TypeBuilder<BoxCollider>& t);
    ShapeDesc shape() const override;
    bool shape_is(const ShapeDesc& d) const override;
    ShapeCheck shape_check() const override;
};

class SphereCollider final : public Collider {
public:
    static constexpr const char* kTypeName = "SphereCollider";
    Vec3 centre{0.0f};
    float radius = 0.5f;

    static void describe(TypeBuilder<SphereCollider>& t);
    ShapeDesc shape() const override;
    bool shape_is(const ShapeDesc& d) const override;
    ShapeCheck shape_check() const override;
};

// height is end to end (at least twice the radius); axis is the object's local axis it runs along.
class CapsuleCollider final : public Collider {
public:
    static constexpr const char* kTypeName = "CapsuleCollider";
    Vec3 centre{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    Axis axis = Axis::Y;

    static void describe(TypeBuilder<CapsuleCollider>& t);
    ShapeDesc shape() const override;
    bool shape_is(const ShapeDesc& d) const override;
    ShapeCheck shape_check() const override;
};

// A triangle mesh for static scenery (a mesh cannot be part of a moving body: such a collider is
// left out with a warning). Rays and sweeps meet only its front faces.
class MeshCollider : public Collider {
public:
    static constexpr const char* kTypeName = "MeshCollider";
    PrimitiveMesh mesh = PrimitiveMesh::Cube;

    static void describe(TypeBuilder<MeshCollider>& t);
    ShapeDesc shape() const override;
};

// Triangles of a primitive mesh in its own space (three points each, outward, counter-clockwise
// seen from outside). Round meshes use `segments` around (at least 6).
std::vector<Vec3> primitive_triangles(PrimitiveMesh mesh, int segments = 16);
// A shape's world-space triangles, appended to out.
void shape_world_triangles(const ShapeDesc& shape, const ShapePose& pose, std::vector<Vec3>& out);
bool shape_contains(const ShapeDesc& shape, const ShapePose& pose, Vec3 world_point);

}  // namespace si
