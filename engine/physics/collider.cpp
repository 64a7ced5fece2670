/*
 * Turns collider components into plain shape descriptions, and those into scaled sizes, world
 * triangles and point tests. A collider supplies shape() and pose(); the free functions do the
 * geometry from these two alone, so they work without a component. Round shapes are built as a
 * profile spun about +Y, then turned to their axis, scaled or placed as needed, with the winding
 * kept outward. The lifecycle methods enter colliders in the physics world and take them out
 * again, and the hit records at the end lead from a collider back to its object and body.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/character_mover.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_registry.h"
#include "engine/physics/shape_tests.h"
#include "engine/scene/world.h"

namespace si {

// ----- shapes -----

ScaledShape scaled_shape(const ShapeDesc& d, Vec3 scale) {
    // Sizes ignore the sign of the scale, so a mirrored object keeps positive extents.
    Vec3 s = glm::abs(scale);
    ScaledShape out;
    switch (d.kind) {
        case ShapeKind::Box:
            out.half_extents = glm::abs(d.size) * s * 0.5f;
            break;
        case ShapeKind::Sphere:
            // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
            // becomes 1.5.
            out.radius = std::abs(d.radius) * std::max({s.x, s.y, s.z});
            break;
        case ShapeKind::Capsule: {
            int a = int(d.axis);
            // The two axes other than a, found by wrapping round: for a = 1 they are 2 and 0.
            float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            out.radius = std::abs(d.radius) * across;
            // The height is raised to at least two radii, so half_straight is not negative. Radius
            // 0.5 and height 2 along Y at scale (1, 2, 3) give radius 1.5, height 4 and
            // half_straight 0.5; at scale (3, 1, 1) the height 2 is raised to 3 and the capsule
            // becomes a sphere.
            float h = std::max(std::abs(d.height) * s[a], 2.0f * out.radius);
            out.half_straight = h * 0.5f - out.radius;
            break;
        }
        case ShapeKind::Mesh:
            out.half_extents = s;  // meshes scale their vertices
            break;
    }
    return out;
}

Vec3 shape_world_centre(const ShapeDesc& d, const ShapePose& pose) {
    // Most shapes sit on their object's origin: the physics sync asks this for every moved one.
    if (d.centre == Vec3(0.0f)) return pose.position;
    // Scaled before it is rotated, since the centre is in the object's space. The sign of the
    // scale counts here, so mirroring moves an offset centre to the other side.
    return pose.position + rotate(pose.rotation, d.centre * pose.scale);
}

namespace {

// Appends a triangle in the order given, which sets the side it faces. The length tested is twice
// the area, and the limit is absolute, so it does not grow with the shape.
void add_tri(std::vector<Vec3>& out, Vec3 a, Vec3 b, Vec3 c) {
    // Poles of round meshes make slivers with no area; they only cost the baker time.
    if (glm::length(glm::cross(b - a, c - a)) < 1e-9f) return;
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

void box_triangles(Vec3 h, std::vector<Vec3>& out) {
    // Each face: centre c and axes u, v with cross(u, v) along the outward normal.
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        // The products go component by component, so each axis picks out its own half extent. With
        // h = (1, 0, 2) the side faces have no area and are dropped, which leaves the top and
        // bottom in one plane.
        Vec3 c = f.n * h, u = f.u * h, v = f.v * h;
        Vec3 p0 = c - u - v, p1 = c + u - v, p2 = c + u + v, p3 = c - u + v;
        add_tri(out, p0, p1, p2);
        add_tri(out, p0, p2, p3);
    }
}

// A surface of revolution about +Y from a profile (radius, y) running bottom to top.
void lathe(const std::vector<Vec2>& profile, int segments, std::vector<Vec3>& out) {
    // Column j = segments is at a full turn and meets column 0 again, which closes the surface.
    auto at = [&](size_t i, int j) {
        float a = 2.0f * pi * float(j) / float(segments);
        return Vec3(profile[i].x * std::cos(a), profile[i].y, profile[i].x * std::sin(a));
    };
    for (size_t i = 0; i + 1 < profile.size(); ++i)
        for (int j = 0; j < segments; ++j) {
            // The ring above comes second in the first triangle, which makes the faces point away
            // from the axis when the profile runs upwards. A profile listed from top to bottom
            // would turn the surface inside out.
            Vec3 p00 = at(i, j), p01 = at(i, j + 1), p10 = at(i + 1, j), p11 = at(i + 1, j + 1);
            add_tri(out, p00, p10, p11);
            add_tri(out, p00, p11, p01);
        }
}

void capsule_profile(float r, float half_straight, int segments, std::vector<Vec2>& profile) {
    // At least two steps per cap, so that even a coarse one has a ring between pole and equator.
    int quarter = std::max(2, segments / 4);
    for (int k = 0; k <= quarter; ++k) {  // bottom cap, pole first
        float a = -0.5f * pi + 0.5f * pi * float(k) / float(quarter);
        profile.emplace_back(r * std::cos(a), -half_straight + r * std::sin(a));
    }
    // The equator is added again, at the top of the straight part. For a sphere both rings
    // coincide, and add_tri() drops the empty band between them. With 16 segments each cap has 5
    // points, so the profile has 10.
    for (int k = 0; k <= quarter; ++k) {
        float a = 0.5f * pi * float(k) / float(quarter);
        profile.emplace_back(r * std::cos(a), half_straight + r * std::sin(a));
    }
}

// Turns a shape built along +Y so that it runs along the given axis (proper rotations only,
// so the winding stays outward).
Vec3 to_axis(Vec3 p, Axis axis) {
    // Swapping two coordinates alone would mirror the shape and turn its faces inward; the minus
    // sign makes it a quarter turn.
    switch (axis) {
        case Axis::X:
            return Vec3(p.y, -p.x, p.z);
        case Axis::Z:
            return Vec3(p.x, -p.z, p.y);
        default:
            return p;
    }
}

}  // namespace

std::vector<Vec3> primitive_triangles(PrimitiveMesh mesh, int segments) {
    // Fewer segments would leave round shapes too crude; smaller, zero and negative counts become
    // 6.
    segments = std::max(6, segments);
    std::vector<Vec3> out;
    std::vector<Vec2> profile;
    switch (mesh) {
        case PrimitiveMesh::Cube:
            box_triangles(Vec3(0.5f), out);
            break;
        case PrimitiveMesh::Sphere:
            capsule_profile(0.5f, 0.0f, segments, profile);
            lathe(profile, segments, out);
            break;
        case PrimitiveMesh::Capsule:
            // Radius 0.5 and half_straight 0.5 make a capsule 2 high from end to end.
            capsule_profile(0.5f, 0.5f, segments, profile);
            lathe(profile, segments, out);
            break;
        case PrimitiveMesh::Cylinder:
            // Starting and ending at radius 0 closes both ends. At those centres one triangle of
            // each pair is empty and dropped, so 16 segments give 16 + 32 + 16 = 64 triangles.
            profile = {{0.0f, -1.0f}, {0.5f, -1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}};
            lathe(profile, segments, out);
            break;
        case PrimitiveMesh::Plane:
            // Wound to face +Y, so the front of the plane is its upper side.
            add_tri(out, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5});
            add_tri(out, {-5, 0, -5}, {5, 0, 5}, {5, 0, -5});
            break;
        case PrimitiveMesh::Quad:
            // Wound to face -Z.
            add_tri(out, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0});
            add_tri(out, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
            break;
    }
    return out;
}

void shape_world_triangles(const ShapeDesc& d, const ShapePose& pose, std::vector<Vec3>& out) {
    // The primitives are built at their scaled size, while mesh points are scaled in the last
    // loop.
    ScaledShape dims = scaled_shape(d, pose.scale);
    std::vector<Vec3> local;
    std::vector<Vec2> profile;
    switch (d.kind) {
        case ShapeKind::Box:
            box_triangles(dims.half_extents, local);
            break;
        case ShapeKind::Sphere:
            // The points lie on the true sphere, so the flat faces between them run slightly
            // inside it.
            capsule_profile(dims.radius, 0.0f, 16, profile);
            lathe(profile, 16, local);
            break;
        case ShapeKind::Capsule:
            capsule_profile(dims.radius, dims.half_straight, 16, profile);
            lathe(profile, 16, local);
            for (Vec3& p : local) p = to_axis(p, d.axis);
            break;
        case ShapeKind::Mesh:
            if (!d.triangles) local = primitive_triangles(d.mesh);
            break;
    }
    // A terrain's list is read where it is, not copied.
    const std::vector<Vec3>& points = d.kind == ShapeKind::Mesh && d.triangles ? *d.triangles : local;
    // Without a sign the scale cannot mirror the mesh, which would reverse its winding.
    const Vec3 mesh_scale = glm::abs(pose.scale);
    const Vec3 c = shape_world_centre(d, pose);
    // Callers append many shapes to one list: grow it by doubling, not to each shape's exact end
    // (which copies the whole list again for every shape).
    const size_t need = out.size() + points.size();
    // With 90 points in a capacity of 100, a box's 36 more need 126, and the list grows to 200.
    if (out.capacity() < need) out.reserve(std::max(need, 2 * out.capacity()));
    for (Vec3 p : points) {
        if (d.kind == ShapeKind::Mesh) p *= mesh_scale;
        out.push_back(c + rotate(pose.rotation, p));
    }
}

bool shape_contains(const ShapeDesc& d, const ShapePose& pose, Vec3 world_point) {
    // A mesh is treated as a surface with no inside, so this test finds no point in it.
    if (d.kind == ShapeKind::Mesh) return false;
    const WorldShape w =
        placed_shape(d.kind, d.axis, scaled_shape(d, pose.scale), shape_world_centre(d, pose), pose.rotation);
    return point_inside(w, world_point);
}

// ----- Collider -----

void Collider::describe(TypeBuilder<Collider>& t) {
    t.field("is_trigger", &Collider::is_trigger).about("reports overlaps instead of blocking");
}

Collider::~Collider() {
    // Only when the world itself goes away without lifecycle calls.
    if (physics_) PhysicsRegistry::forget_collider(*physics_, *this);
}

ShapePose Collider::pose() const {
    return pose_of(transform());
}

// Searches from the collider's own object upwards and takes the nearest body in use. A disabled
// body does not end the search, so an enabled one further up can still be found.
PhysicsBody* Collider::attached_body() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        if (auto* b = o->get_component<PhysicsBody>(); b && b->active_and_enabled()) return b;
    return nullptr;
}

void Collider::append_world_triangles(std::vector<Vec3>& out) const {
    shape_world_triangles(shape(), pose(), out);
}

bool Collider::contains_point(Vec3 world_point) const {
    return shape_contains(shape(), pose(), world_point);
}

void Collider::on_enabled() {
    // Asking for the system creates the physics world when this is the first collider to need it.
    PhysicsRegistry::add_collider(world().system<PhysicsWorld>(), *this);
}

void Collider::on_disabled() {
    // A collider that is not in a physics world has nothing to leave.
    if (physics_) PhysicsRegistry::remove_collider(*physics_, *this);
}

void Collider::on_destroyed() {
    if (physics_) PhysicsRegistry::remove_collider(*physics_, *this);
    // Told even when the collider was not registered at the time, but without creating a physics
    // world just for that.
    if (auto* p = world().system_if_present<PhysicsWorld>()) PhysicsRegistry::collider_destroyed(*p, *this);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.inherit<Collider>();
    t.field("centre", &BoxCollider::centre).about("the box's centre in the object's space");
    t.field("size", &BoxCollider::size).about("edge lengths, scaled per axis by the object's scale");
}

Collider::ShapeCheck Collider::shape_check() const {
    // Goes through the virtual shape_is(), so it suits a collider of any class.
    return [](const Collider& c, const ShapeDesc& d) { return c.shape_is(d); };
}

// The rest of a primitive's description is always as a fresh one has it.
bool BoxCollider::shape_is(const ShapeDesc& d) const {
    // Compares exactly, with no tolerance. A field that shape() starts to fill in must be compared
    // here too, or a change to it would pass unnoticed; the sphere and capsule follow the same
    // rule.
    return d.kind == ShapeKind::Box && d.centre == centre && d.size == size;
}

bool SphereCollider::shape_is(const ShapeDesc& d) const {
    return d.kind == ShapeKind::Sphere && d.centre == centre && d.radius == radius;
}

bool CapsuleCollider::shape_is(const ShapeDesc& d) const {
    return d.kind == ShapeKind::Capsule && d.centre == centre && d.radius == radius && d.height == height &&
           d.axis == axis;
}

namespace {
// The primitives are final, so a collider that gives one of these is exactly of its class.
template <typename Primitive>
Collider::ShapeCheck own_shape_check() {
    return [](const Collider& c, const ShapeDesc& d) {
        // Naming the class skips the virtual call. The cast is valid only for a collider of that
        // class, so a check must be used with the kind of collider that gave it.
        return static_cast<const Primitive&>(c).Primitive::shape_is(d);
    };
}
}  // namespace

Collider::ShapeCheck BoxCollider::shape_check() const {
    return own_shape_check<BoxCollider>();
}

Collider::ShapeCheck SphereCollider::shape_check() const {
    return own_shape_check<SphereCollider>();
}

Collider::ShapeCheck CapsuleCollider::shape_check() const {
    return own_shape_check<CapsuleCollider>();
}

ShapeDesc BoxCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.centre = centre;
    d.size = size;
    return d;
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.inherit<Collider>();
    t.field("centre", &SphereCollider::centre).about("the sphere's centre in the object's space");
    t.field("radius", &SphereCollider::radius).about("scaled by the object's largest axis scale");
}

ShapeDesc SphereCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.centre = centre;
    d.radius = radius;
    return d;
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.inherit<Collider>();
    t.field("centre", &CapsuleCollider::centre).about("the capsule's centre in the object's space");
    t.field("radius", &CapsuleCollider::radius).about("scaled by the larger scale across the axis");
    t.field("height", &CapsuleCollider::height)
        .about("end to end, at least twice the radius; scaled by the scale along the axis");
    t.field("axis", &CapsuleCollider::axis).about("the axis the capsule lies along");
}

ShapeDesc CapsuleCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.centre = centre;
    d.radius = radius;
    d.height = height;
    d.axis = axis;
    return d;
}

void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
    t.inherit<Collider>();
    t.field("mesh", &MeshCollider::mesh)
        .about(
            "the primitive whose triangles collide (sizes as the renderer's), scaled per axis; static "
            "scenery only (under a body it is left out with a warning); rays meet its front faces");
}

ShapeDesc MeshCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Mesh;
    // Only the primitive is named; shape_world_triangles() builds its triangles when the
    // description carries no list.
    d.mesh = mesh;
    return d;
}

// ----- hit records -----

SceneObject* RaycastHit::object() const {
    // The handle can be empty, and the hit then has no object.
    Collider* c = collider.get();
    return c ? &c->object() : nullptr;
}

PhysicsBody* RaycastHit::body() const {
    Collider* c = collider.get();
    // Looked up at the time of the call, so a body enabled or disabled since the hit changes the
    // answer.
    return c ? c->attached_body() : nullptr;
}

SceneObject& Contact::other_object() const {
    // Returns a reference, so other must still lead to a collider when this is called.
    return other->object();
}

}  // namespace si
