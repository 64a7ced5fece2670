// Scatter: copies of templates placed over a terrain by density, only where each item may stand,
// the same every run for the same seed.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/landscape/scatter.h"
#include "engine/landscape/terrain.h"
#include "engine/scene/world.h"
#include "support/run_game.h"

namespace si {
namespace {

// Builds a small world in a temporary folder, scatters trees and stones over a generated island,
// and checks the reported placements against the terrain and the scene. The fixture writes the
// templates first, since loading reads them from that folder, then brings up the ground that the
// scatters stand on. Both tests fill in a Scatter through a callback while its object is off, and
// read placements() once it is on. One test checks limits and child objects, the other compares
// runs by seed.
struct ScatterWorld {
    // Declared before the world so that it is destroyed after it: the assets folder outlasts
    // everything that loads from it.
    test::TempFolder dir;
    std::unique_ptr<World> world;
    Terrain* terrain = nullptr;

    ScatterWorld() {
        dir.write("templates/tree.json", R"({"object": {"name": "Tree", "scale": [1, 2, 1]}})");
        dir.write("templates/stone.json", R"({"object": {"name": "Stone"}})");
        WorldOptions wo;
        wo.assets_dir = dir.path.string();
        world = std::make_unique<World>(wo);
        SceneObject& ground = world->create_object("Ground");
        ground.set_active(false);
        terrain = &ground.add_component<Terrain>();
        terrain->size = Vec2(100, 100);
        terrain->cells = 50;
        terrain->seed = 4;
        terrain->island_radius = 45;
        terrain->hill_height = 12;
        ground.set_active(true);
    }

    // A failed load is reported with its error text, but the empty reference is still returned and
    // the test goes on.
    TemplateRef load(const char* file) {
        std::string error;
        auto t = ObjectTemplate::load_asset(dir.path / file, world->assets(), &error);
        EXPECT_TRUE(t) << error;
        return t;
    }

    // A Scatter made inactive, filled by `fill`, then switched on (which places the copies).
    template <typename F>
    Scatter& scatter(const char* name, F fill) {
        SceneObject& o = world->create_object(name);
        o.set_active(false);
        auto& s = o.add_component<Scatter>();
        s.terrain = Ref<Terrain>(terrain);
        // Matches the terrain's 100 x 100 size about the origin, so the area is 10,000 square
        // metres.
        s.area_min = Vec2(-50, -50);
        s.area_max = Vec2(50, 50);
        fill(s);
        o.set_active(true);
        return s;
    }
};

ScatterItem item(TemplateRef prefab, float density) {
    ScatterItem i;
    i.prefab = std::move(prefab);
    i.density = density;
    return i;
}

TEST(Scatter, CopiesStandOnTheGroundOnlyWhereTheirItemAllowsAndClearCirclesStayEmpty) {
    ScatterWorld sw;
    ScatterItem trees = item(sw.load("templates/tree.json"), 2);
    trees.min_height = 2;
    trees.max_height = 8;
    trees.max_slope = 15;
    trees.min_scale = 0.5f;
    trees.max_scale = 1.5f;
    ScatterItem stones = item(sw.load("templates/stone.json"), 1);
    stones.min_height = -100;
    stones.max_slope = 90;
    stones.sink = 0.25f;
    Scatter& s = sw.scatter("Vegetation", [&](Scatter& s) {
        // The order matters: a placement's item is an index into this list, 0 for trees and 1 for
        // stones.
        s.items = {trees, stones};
        // Centre x, centre z, then radius.
        s.keep_clear = {Vec3(0, 0, 15)};
    });

    const auto placed = s.placements();
    int tree_count = 0, stone_count = 0;
    for (const ScatterPlacement& p : placed) {
        EXPECT_GE(glm::length(Vec2(p.position.x, p.position.z)), 15.0f) << "inside the clear circle";
        const float ground = sw.terrain->height_at(p.position);
        if (p.item == 0) {
            ++tree_count;
            EXPECT_NEAR(p.position.y, ground, 1e-4f);
            EXPECT_GE(ground, 2.0f);
            EXPECT_LE(ground, 8.0f);
            // The y of a unit normal is the cosine of the slope, so 15 degrees means y of about
            // 0.966 or more.
            EXPECT_LE(std::acos(sw.terrain->normal_at(p.position).y) * rad2deg, 15.0f + 1e-3f);
            EXPECT_GE(p.scale, 0.5f);
            EXPECT_LE(p.scale, 1.5f);
        } else {
            ++stone_count;
            // The sink grows with the copy: at scale 0.8 a stone sits 0.2 below the ground.
            EXPECT_NEAR(p.position.y, ground - 0.25f * p.scale, 1e-4f) << "sunk into the ground";
        }
    }
    // Stones may go anywhere outside the circle: nearly all of their 100 find a place.
    EXPECT_GE(stone_count, 90);
    // Density counts copies per 100 square metres, so 1 gives at most 100 here and the trees' 2 at
    // most 200. The clear circle covers about 707 of the 10,000, roughly 7 stones' worth.
    EXPECT_LE(stone_count, 100);
    EXPECT_GT(tree_count, 5) << "the island has some gentle ground between 2 and 8 m";
    EXPECT_LE(tree_count, 200);

    // The copies are children of the Scatter's object, where the placements say, their template's
    // own scale times the drawn one.
    const auto& children = s.object().children();
    // Stops the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(children.size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const Transform& c = children[i]->transform();
        EXPECT_NEAR(glm::length(c.position() - placed[i].position), 0.0f, 1e-3f);
        if (placed[i].item == 0) {
            // The tree template's y scale is 2, so a drawn 1.5 must give 3; x and z are 1 and
            // could not show the multiplication.
            EXPECT_NEAR(c.local_scale().y, 2.0f * placed[i].scale, 1e-5f);
        }
    }
}

TEST(Scatter, TheSameSeedPlacesTheSameAndAnotherSeedElsewhere) {
    ScatterWorld sw;
    TemplateRef stone = sw.load("templates/stone.json");
    auto with_seed = [&](const char* name, uint32_t seed) -> Scatter& {
        return sw.scatter(name, [&](Scatter& s) {
            ScatterItem i = item(stone, 0.5f);
            i.min_height = -100;
            i.max_slope = 90;
            s.items = {i};
            s.seed = seed;
        });
    };
    // Each auto takes its own copy of the list, and the differing object names show that only the
    // seed matters.
    auto a = with_seed("A", 8).placements(), b = with_seed("B", 8).placements(),
         c = with_seed("C", 9).placements();
    ASSERT_EQ(a.size(), b.size());
    // With no placements the loop would compare nothing and a.front() would be undefined.
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        // Compared exactly, without a tolerance: the same seed must repeat the same arithmetic.
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].yaw, b[i].yaw);
        EXPECT_EQ(a[i].scale, b[i].scale);
    }
    EXPECT_NE(a.front().position, c.front().position);
}

}  // namespace
}  // namespace si
