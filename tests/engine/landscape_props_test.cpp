// The generated props: every kind is a closed-enough, coloured, faceted mesh of the size its
// header promises, standing on the ground, and the same seed builds it byte for byte again.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/landscape/prop_meshes.h"
#include "engine/landscape/prop_renderer.h"
#include "engine/scene/world.h"

namespace si {
namespace {

struct Size {
    PropKind kind;
    float min_height, max_height;  // of the top above y = 0
    float max_across;              // the larger of width and depth
    float lowest;                  // how far below the ground it may reach (posts, roots)
};

const Size kSizes[] = {
    {PropKind::Palm, 5.0f, 7.5f, 10.0f, 0.01f},       {PropKind::Bush, 0.8f, 2.2f, 3.0f, 0.3f},
    {PropKind::GrassClump, 0.4f, 0.85f, 1.4f, 0.01f}, {PropKind::Rock, 0.5f, 1.6f, 3.2f, 0.4f},
    {PropKind::Hut, 3.5f, 4.5f, 7.0f, 0.01f},         {PropKind::Fence, 1.0f, 1.4f, 4.3f, 0.01f},
    {PropKind::Crate, 0.99f, 1.01f, 1.01f, 0.01f},    {PropKind::Watchtower, 8.5f, 10.0f, 5.5f, 0.01f},
    {PropKind::Jetty, 0.6f, 1.0f, 12.1f, 3.01f},      {PropKind::Campfire, 0.2f, 0.6f, 1.6f, 0.1f},
};

TEST(Props, EveryKindIsAColouredFacetedMeshOfItsSizeStandingOnTheGround) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(std::string(enum_name(s.kind)));
        auto mesh = build_prop_mesh(s.kind, 1);
        ASSERT_GT(mesh->triangle_count(), 8);
        ASSERT_EQ(mesh->colors.size(), mesh->vertices.size());
        const Bounds& b = mesh->bounds();
        EXPECT_GE(b.max.y, s.min_height);
        EXPECT_LE(b.max.y, s.max_height);
        EXPECT_GE(b.min.y, -s.lowest);
        EXPECT_LE(std::max(b.max.x - b.min.x, b.max.z - b.min.z), s.max_across);
        // Flat shading: a triangle's three corners share its normal, which faces out of its
        // winding (mesh convention: cross(c - a, b - a)).
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            const Vertex& a = mesh->vertices[mesh->indices[i]];
            const Vertex& b2 = mesh->vertices[mesh->indices[i + 1]];
            const Vertex& c = mesh->vertices[mesh->indices[i + 2]];
            ASSERT_NEAR(glm::length(a.normal), 1.0f, 1e-4f);
            ASSERT_EQ(a.normal, b2.normal);
            ASSERT_GT(dot(cross(c.position - a.position, b2.position - a.position), a.normal), 0.0f);
        }
    }
}

TEST(Props, TheSameSeedBuildsTheSameBytesAndSharesOneMeshAnotherSeedADifferentOne) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(std::string(enum_name(s.kind)));
        auto a = build_prop_mesh(s.kind, 5), b = build_prop_mesh(s.kind, 5);
        ASSERT_EQ(a->vertices.size(), b->vertices.size());
        EXPECT_EQ(std::memcmp(a->vertices.data(), b->vertices.data(), a->vertices.size() * sizeof(Vertex)),
                  0);
        EXPECT_EQ(std::memcmp(a->colors.data(), b->colors.data(), a->colors.size() * sizeof(Color)), 0);
        EXPECT_EQ(a->indices, b->indices);
        auto other = build_prop_mesh(s.kind, 6);
        bool differs =
            other->vertices.size() != a->vertices.size() ||
            std::memcmp(other->vertices.data(), a->vertices.data(), a->vertices.size() * sizeof(Vertex)) !=
                0 ||
            std::memcmp(other->colors.data(), a->colors.data(), a->colors.size() * sizeof(Color)) != 0;
        EXPECT_TRUE(differs);
        EXPECT_EQ(prop_mesh(s.kind, 5).get(), prop_mesh(s.kind, 5).get()) << "copies share one mesh";
    }
    // Renderers of one kind and seed draw that shared mesh.
    World w;
    auto& r1 = w.create_object("A").add_component<PropRenderer>();
    auto& r2 = w.create_object("B").add_component<PropRenderer>();
    r1.prop = r2.prop = PropKind::Palm;
    DrawItem i1, i2;
    ASSERT_TRUE(r1.build_draw(i1));
    ASSERT_TRUE(r2.build_draw(i2));
    EXPECT_EQ(i1.mesh.get(), i2.mesh.get());
}

}  // namespace
}  // namespace si
