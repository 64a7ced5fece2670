/*
 * Checks the built-in primitive meshes for valid indices, unit normals, texture coordinates in
 * range, expected size and consistent winding. Each shape is described by a PrimitiveCase, and one
 * parameterised test runs through them all. Separate tests then show that the closed shapes have
 * no gaps and that bounds stay correct under a transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/render/mesh.h"

namespace si {
namespace {

struct PrimitiveCase {
    PrimitiveType type;
    // The expected corners of the bounds in the mesh's own space, compared to within 1e-4.
    Vec3 min, max;
    bool convex_closed;  // every vertex lies behind every triangle's plane
    Vec3 facing;         // for open shapes: the side every triangle faces
};

class PrimitiveMeshes : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveMeshes, HaveSoundDataOfTheDocumentedSizeAndWindOutwards) {
    const PrimitiveCase& c = GetParam();
    auto mesh = primitive_mesh(c.type);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name, enum_name(c.type));
    ASSERT_GT(mesh->triangle_count(), 0);
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    // ASSERT rather than EXPECT, because the triangle loop below uses these indices without
    // checking them again.
    for (uint32_t i : mesh->indices) ASSERT_LT(i, mesh->vertices.size());
    for (const Vertex& v : mesh->vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        EXPECT_TRUE(v.uv.x >= -1e-6f && v.uv.x <= 1 + 1e-6f && v.uv.y >= -1e-6f && v.uv.y <= 1 + 1e-6f);
    }
    const Bounds& b = mesh->bounds();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b.min[k], c.min[k], 1e-4f) << "axis " << k;
        EXPECT_NEAR(b.max[k], c.max[k], 1e-4f) << "axis " << k;
    }

    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
        Vec3 a = mesh->vertices[mesh->indices[t]].position;
        Vec3 p = mesh->vertices[mesh->indices[t + 1]].position;
        Vec3 q = mesh->vertices[mesh->indices[t + 2]].position;
        // The order of the factors matters. With a at the origin, p = (0, 1, 0) and q = (1, 0, 0)
        // it gives (0, 0, 1); swapping p and q would turn it round.
        Vec3 outward = cross(q - a, p - a);  // the documented winding
        // A triangle without area has a zero cross product, which could not be normalised in the
        // next step.
        ASSERT_GT(glm::length(outward), 0.0f) << "degenerate triangle " << t / 3;
        outward = glm::normalize(outward);
        // On a convex shape no vertex may lie in front of a triangle's plane, so one inward-facing
        // triangle leaves other vertices in front of it and fails. Flat shapes have no inside, so
        // their triangles are compared with a given direction; 0.99 allows about 8 degrees.
        if (c.convex_closed) {
            for (const Vertex& v : mesh->vertices)
                ASSERT_LE(dot(v.position - a, outward), 1e-4f) << "triangle " << t / 3 << " faces inwards";
        } else {
            ASSERT_GT(dot(outward, c.facing), 0.99f) << "triangle " << t / 3;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Render, PrimitiveMeshes,
    ::testing::Values(
        PrimitiveCase{PrimitiveType::Cube, Vec3(-0.5f), Vec3(0.5f), true, {}},
        PrimitiveCase{PrimitiveType::Sphere, Vec3(-0.5f), Vec3(0.5f), true, {}},
        PrimitiveCase{PrimitiveType::Capsule, Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f), true, {}},
        PrimitiveCase{PrimitiveType::Cylinder, Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f), true, {}},
        PrimitiveCase{PrimitiveType::Plane, Vec3(-5, 0, -5), Vec3(5, 0, 5), false, Vec3(0, 1, 0)},
        PrimitiveCase{PrimitiveType::Quad, Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, 0.5f, 0), false,
                      Vec3(0, 0, -1)}),
    [](const auto& info) { return std::string(enum_name(info.param.type)); });

TEST(RenderMesh, ClosedShapesAreWatertight) {
    // Every edge of a closed shape is shared by exactly two triangles, once in each direction, once
    // vertices at the same place are taken as one (seams duplicate them for their uvs).
    for (PrimitiveType type :
         {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder}) {
        auto mesh = primitive_mesh(type);
        auto key = [&](uint32_t i) {
            // Scaling by 1000 and rounding makes a grid of a thousandth of a unit, so 0.5 becomes
            // 500 and copies of a vertex that differ by float rounding get the same key.
            Vec3 p = mesh->vertices[i].position * 1000.0f;
            return std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
        };
        // Edges are counted by direction. A triangle 0, 1, 2 adds 0-1, 1-2 and 2-0, and its
        // neighbour across the first edge must add 1-0.
        std::map<std::pair<decltype(key(0)), decltype(key(0))>, int> edges;
        for (size_t t = 0; t < mesh->indices.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                auto from = key(mesh->indices[t + e]), to = key(mesh->indices[t + (e + 1) % 3]);
                ++edges[{from, to}];
            }
        for (auto& [edge, n] : edges) {
            auto back = edges.find({edge.second, edge.first});
            // Two uses in the same direction mean that neighbouring triangles are wound against
            // each other or that one is doubled.
            ASSERT_EQ(n, 1) << enum_name(type) << ": an edge is used twice the same way";
            ASSERT_TRUE(back != edges.end() && back->second == 1) << enum_name(type) << ": an open edge";
        }
    }
}

TEST(RenderMesh, BoundsFollowATransform) {
    Bounds b = primitive_mesh(PrimitiveType::Cube)
                   ->bounds()
                   .transformed(trs(Vec3(10, 0, 0), angle_axis(45, Vec3(0, 1, 0)), Vec3(2)));
    // The scaled cube reaches 1 from its centre, and its turned corner reaches the square root of
    // 2, about 1.414. So the smallest x is about 8.586, while the height is untouched by a turn
    // about y.
    float half_diagonal = std::sqrt(2.0f);  // a 2-wide square turned by 45 degrees
    EXPECT_NEAR(b.min.x, 10 - half_diagonal, 1e-4f);
    EXPECT_NEAR(b.max.z, half_diagonal, 1e-4f);
    EXPECT_NEAR(b.max.y, 1, 1e-4f);
    // Bounds that hold nothing must stay empty rather than become a box around some point.
    EXPECT_TRUE(Bounds().transformed(Mat4(1.0f)).empty());
}

}  // namespace
}  // namespace si
