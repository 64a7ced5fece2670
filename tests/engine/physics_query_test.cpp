// Ray casts, line casts, all-hits rays and sphere overlaps: what they meet first, layer masks,
// the trigger setting, and shapes the ray starts in.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"

namespace si {
namespace {

SceneObject& box_at(World& w, const char* name, Vec3 at, Vec3 size = Vec3(1), int layer = 0,
                    bool trigger = false) {
    SceneObject& o = w.create_object(name);
    o.transform().set_position(at);
    o.set_layer(layer);
    auto& b = o.add_component<BoxCollider>();
    b.size = size;
    b.is_trigger = trigger;
    return o;
}

TEST(PhysicsQueries, ARayReturnsTheFirstColliderItMeetsWithPointNormalAndDistance) {
    World w;
    box_at(w, "Near", Vec3(5, 0, 0));
    box_at(w, "Far", Vec3(10, 0, 0));
    PhysicsWorld& p = w.system<PhysicsWorld>();
    RaycastHit hit;
    ASSERT_TRUE(p.raycast(Vec3(0), Vec3(2, 0, 0), &hit));  // direction need not be unit
    EXPECT_EQ(hit.object()->name(), "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(glm::length(hit.point - Vec3(4.5f, 0, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hit.collider.get(), hit.object()->get_component<BoxCollider>());
    EXPECT_FALSE(p.raycast(Vec3(0), Vec3(1, 0, 0), &hit, 4.0f));  // too short
    EXPECT_FALSE(p.raycast(Vec3(0), Vec3(0, 1, 0)));
    EXPECT_FALSE(p.raycast(Vec3(0), Vec3(0)));  // no direction, no hit

    std::vector<RaycastHit> all = p.raycast_all(Vec3(0), Vec3(1, 0, 0));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].object()->name(), "Near");
    EXPECT_EQ(all[1].object()->name(), "Far");
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-3f);
}

TEST(PhysicsQueries, ALinecastStopsAtItsEndAndSkipsTheShapeItStartsIn) {
    World w;
    box_at(w, "Wall", Vec3(5, 0, 0), Vec3(1, 4, 4));
    SceneObject& me = w.create_object("Me");
    me.add_component<SphereCollider>().radius = 0.5f;
    PhysicsWorld& p = w.system<PhysicsWorld>();
    RaycastHit hit;
    EXPECT_FALSE(p.linecast(Vec3(0), Vec3(4, 0, 0), &hit));
    ASSERT_TRUE(p.linecast(Vec3(0), Vec3(6, 0, 0), &hit));
    EXPECT_EQ(hit.object()->name(), "Wall");  // not "Me", whose sphere holds the start
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

struct MaskCase {
    const char* what;
    uint32_t mask;
    QueryTriggers triggers;
    bool global_hits_triggers;
    const char* first;  // nullptr: no hit
};

TEST(PhysicsQueries, MasksAndTheTriggerSettingDecideWhatARayMeets) {
    // Along +X: a trigger at 2, an Ignore Raycast box at 4, a "Player" box at 6, a Default box at 8.
    const int player = *layer_from_name("Player");
    const MaskCase cases[] = {
        {"defaults: triggers hit, Ignore Raycast skipped", kDefaultRaycastMask, QueryTriggers::UseGlobal,
         true, "Zone"},
        {"global setting off", kDefaultRaycastMask, QueryTriggers::UseGlobal, false, "Hero"},
        {"query overrides the setting: ignore", kDefaultRaycastMask, QueryTriggers::Ignore, true, "Hero"},
        {"query overrides the setting: collide", kDefaultRaycastMask, QueryTriggers::Collide, false, "Zone"},
        {"everything", kAllLayers, QueryTriggers::Ignore, true, "Hidden"},
        {"only Default", 1u, QueryTriggers::Ignore, true, "Crate"},
        {"only Player", 1u << player, QueryTriggers::Collide, true, "Hero"},
        {"nothing", 0u, QueryTriggers::Collide, true, nullptr},
    };
    for (const MaskCase& c : cases) {
        World w;
        box_at(w, "Zone", Vec3(2, 0, 0), Vec3(1), 0, true);
        box_at(w, "Hidden", Vec3(4, 0, 0), Vec3(1), kLayerIgnoreRaycast);
        box_at(w, "Hero", Vec3(6, 0, 0), Vec3(1), player);
        box_at(w, "Crate", Vec3(8, 0, 0));
        PhysicsWorld& p = w.system<PhysicsWorld>();
        p.set_queries_hit_triggers(c.global_hits_triggers);
        RaycastHit hit;
        bool got = p.raycast(Vec3(0), Vec3(1, 0, 0), &hit, kInfinity, c.mask, c.triggers);
        if (!c.first) {
            EXPECT_FALSE(got) << c.what;
            continue;
        }
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(hit.object()->name(), c.first) << c.what;
    }
}

TEST(PhysicsQueries, HitsOnABodyNameTheChildColliderTheyMet) {
    World w;
    SceneObject& body = w.create_object("Body");
    body.add_component<PhysicsBody>().use_gravity = false;
    body.add_component<SphereCollider>().radius = 0.5f;
    SceneObject& head = w.create_object("Head", &body);
    head.transform().set_local_position(Vec3(0, 2, 0));
    head.add_component<SphereCollider>().radius = 0.5f;
    head.set_layer(kLayerIgnoreRaycast);
    PhysicsWorld& p = w.system<PhysicsWorld>();
    w.step(0.02);
    RaycastHit hit;
    ASSERT_TRUE(p.raycast(Vec3(-5, 2, 0), Vec3(1, 0, 0), &hit, kInfinity, kAllLayers));
    EXPECT_EQ(hit.object(), &head);
    EXPECT_EQ(hit.body(), body.get_component<PhysicsBody>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // Each child keeps its own layer for queries.
    EXPECT_FALSE(p.raycast(Vec3(-5, 2, 0), Vec3(1, 0, 0), &hit));
    ASSERT_TRUE(p.raycast(Vec3(-5, 0, 0), Vec3(1, 0, 0), &hit));
    EXPECT_EQ(hit.object(), &body);
    // A child moved on its body is met where it went, the body staying where it was.
    head.transform().set_local_position(Vec3(0, 4, 0));
    w.step(0.02);
    EXPECT_FALSE(p.raycast(Vec3(-5, 2, 0), Vec3(1, 0, 0), &hit, kInfinity, kAllLayers));
    ASSERT_TRUE(p.raycast(Vec3(-5, 4, 0), Vec3(1, 0, 0), &hit, kInfinity, kAllLayers));
    EXPECT_EQ(hit.object(), &head);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST(PhysicsQueries, MeshCollidersAreMetOnTheirFrontFacesOnly) {
    World w;
    SceneObject& floor = w.create_object("Floor");
    floor.add_component<MeshCollider>().mesh = PrimitiveMesh::Plane;  // 10 x 10, facing up
    PhysicsWorld& p = w.system<PhysicsWorld>();
    RaycastHit hit;
    ASSERT_TRUE(p.raycast(Vec3(1, 5, 1), Vec3(0, -1, 0), &hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_GE(hit.triangle_index, 0);
    EXPECT_FALSE(p.raycast(Vec3(1, -5, 1), Vec3(0, 1, 0)));  // from below: the back face
}

TEST(PhysicsQueries, OverlapSphereListsEveryColliderItTouchesInIdOrder) {
    World w;
    box_at(w, "A", Vec3(0, 0, 0));
    box_at(w, "B", Vec3(1.5f, 0, 0));
    box_at(w, "Far", Vec3(10, 0, 0));
    box_at(w, "Zone", Vec3(-1.5f, 0, 0), Vec3(1), 0, true);
    box_at(w, "Hidden", Vec3(0, 1.5f, 0), Vec3(1), kLayerIgnoreRaycast);
    PhysicsWorld& p = w.system<PhysicsWorld>();
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->object().name());
        return out;
    };
    EXPECT_EQ(names(p.overlap_sphere(Vec3(0), 1.2f)), (std::vector<std::string>{"A", "B", "Zone"}));
    EXPECT_EQ(names(p.overlap_sphere(Vec3(0), 1.2f, kDefaultRaycastMask, QueryTriggers::Ignore)),
              (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(p.overlap_sphere(Vec3(0), 1.2f, kAllLayers, QueryTriggers::Ignore)),
              (std::vector<std::string>{"A", "B", "Hidden"}));
    EXPECT_TRUE(p.overlap_sphere(Vec3(0, 20, 0), 1.0f).empty());
}

TEST(PhysicsQueries, QueriesSeeObjectsMovedByHandAfterASyncOrAStep) {
    World w;
    SceneObject& target = box_at(w, "Target", Vec3(5, 0, 0));
    PhysicsWorld& p = w.system<PhysicsWorld>();
    RaycastHit hit;
    ASSERT_TRUE(p.raycast(Vec3(0), Vec3(1, 0, 0), &hit));
    target.transform().set_position(Vec3(0, 0, 5));
    EXPECT_TRUE(p.raycast(Vec3(0), Vec3(1, 0, 0), &hit));  // still where the physics last saw it
    p.sync_transforms();
    EXPECT_FALSE(p.raycast(Vec3(0), Vec3(1, 0, 0), &hit));
    EXPECT_TRUE(p.raycast(Vec3(0), Vec3(0, 0, 1), &hit));
    p.set_auto_sync_transforms(true);
    target.transform().set_position(Vec3(-5, 0, 0));
    EXPECT_TRUE(p.raycast(Vec3(0), Vec3(-1, 0, 0), &hit));
    // Disabled colliders are gone at once.
    target.get_component<BoxCollider>()->set_enabled(false);
    EXPECT_FALSE(p.raycast(Vec3(0), Vec3(-1, 0, 0), &hit));
}

// A collider's shape fields may change between steps, on its own or on a body: the next step
// (and the queries after it) use the new shape. Each case starts with a shape the probe ray misses.
TEST(PhysicsQueries, ShapeFieldsChangedBetweenStepsAreTheShapeOfTheNextStep) {
    struct ShapeChange {
        const char* what;
        std::function<Collider&(SceneObject&)> add;  // the shape, which the ray misses
        std::function<void(Collider&)> change;       // after which it meets it
        Vec3 from, direction;
    };
    const Vec3 down_beside(0.8f, 5, 0), across_above(5, 1.3f, 0);
    const ShapeChange changes[] = {
        {"box size", [](SceneObject& o) -> Collider& { return o.add_component<BoxCollider>(); },
         [](Collider& c) { static_cast<BoxCollider&>(c).size = Vec3(2); }, down_beside, Vec3(0, -1, 0)},
        {"box centre", [](SceneObject& o) -> Collider& { return o.add_component<BoxCollider>(); },
         [](Collider& c) { static_cast<BoxCollider&>(c).centre = Vec3(0.6f, 0, 0); }, down_beside,
         Vec3(0, -1, 0)},
        {"sphere radius", [](SceneObject& o) -> Collider& { return o.add_component<SphereCollider>(); },
         [](Collider& c) { static_cast<SphereCollider&>(c).radius = 1.0f; }, down_beside, Vec3(0, -1, 0)},
        {"sphere centre", [](SceneObject& o) -> Collider& { return o.add_component<SphereCollider>(); },
         [](Collider& c) { static_cast<SphereCollider&>(c).centre = Vec3(0.6f, 0, 0); }, down_beside,
         Vec3(0, -1, 0)},
        {"capsule radius", [](SceneObject& o) -> Collider& { return o.add_component<CapsuleCollider>(); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).radius = 0.9f; }, down_beside, Vec3(0, -1, 0)},
        {"capsule height", [](SceneObject& o) -> Collider& { return o.add_component<CapsuleCollider>(); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 3.0f; }, across_above, Vec3(-1, 0, 0)},
        {"capsule axis", [](SceneObject& o) -> Collider& { return o.add_component<CapsuleCollider>(); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).axis = Axis::X; }, down_beside, Vec3(0, -1, 0)},
    };
    for (bool on_body : {false, true}) {
        for (const ShapeChange& ch : changes) {
            SCOPED_TRACE(std::string(ch.what) + (on_body ? " on a body" : " on its own"));
            World w;
            PhysicsWorld& p = w.system<PhysicsWorld>();
            SceneObject& o = w.create_object("Shape");
            Collider& c = ch.add(o);
            if (on_body) o.add_component<PhysicsBody>().is_kinematic = true;
            w.step(Time::kPhysicsStep);
            EXPECT_FALSE(p.raycast(ch.from, ch.direction));
            ch.change(c);
            w.step(Time::kPhysicsStep);
            RaycastHit hit;
            ASSERT_TRUE(p.raycast(ch.from, ch.direction, &hit));
            EXPECT_EQ(hit.object(), &o);
        }
    }
}

// A layer that collides with nothing keeps its colliders out of the pair search and out of
// Bullet's step; queries must still find them where they are, and bodies keep their velocity.
TEST(PhysicsQueries, CollidersOnALayerThatMeetsNothingAreFoundWhereTheyMoved) {
    for (bool meets_nothing : {false, true}) {
        SCOPED_TRACE(meets_nothing ? "layer meets nothing" : "layer meets every layer");
        World w;
        PhysicsWorld& p = w.system<PhysicsWorld>();
        const int lonely = 12;
        if (meets_nothing)
            for (int l = 0; l < kLayerCount; ++l) p.set_layer_collision(lonely, l, false);
        SceneObject& walker = w.create_object("Walker");
        walker.set_layer(lonely);
        walker.add_component<SphereCollider>().radius = 0.5f;
        auto& body = walker.add_component<PhysicsBody>();
        body.is_kinematic = true;
        SceneObject& post = box_at(w, "Post", Vec3(0, 0, 5), Vec3(1), lonely);
        w.step(Time::kPhysicsStep);

        for (int i = 0; i < 10; ++i) {  // 1 unit a second along +X, one physics step a frame
            walker.transform().translate(Vec3(0.02f, 0, 0), Space::World);
            w.step(Time::kPhysicsStep);
        }
        EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f);
        RaycastHit hit;
        ASSERT_TRUE(p.raycast(Vec3(0.6f, 5, 0), Vec3(0, -1, 0), &hit));  // it stood at 0: this missed it
        EXPECT_EQ(hit.object(), &walker);
        EXPECT_FALSE(p.raycast(Vec3(-0.45f, 5, 0), Vec3(0, -1, 0), &hit));
        const auto near = p.overlap_sphere(Vec3(0.75f, 0, 0), 0.1f);
        ASSERT_EQ(near.size(), 1u);
        EXPECT_EQ(&near[0]->object(), &walker);

        post.transform().set_position(Vec3(3, 0, 5));
        p.sync_transforms();
        ASSERT_TRUE(p.raycast(Vec3(3, 5, 5), Vec3(0, -1, 0), &hit));
        EXPECT_EQ(hit.object(), &post);

        // Standing still, it is at rest after one step.
        w.step(Time::kPhysicsStep);
        EXPECT_EQ(body.velocity(), Vec3(0));
        EXPECT_FALSE(body.is_sleeping());
    }
}

// Guards on a layer that meets nothing (their bodies and views are held back from the physics
// library between queries) walk a step at a time, and each round asks rays and overlaps whose masks
// take some of them and not others, in changing orders: every query finds each thing its mask takes
// where it is now, whatever the queries before it left waiting. One guard carries an arm on a layer
// of its own, which only a query for the arm's layer takes; one view is on a layer of its own too.
TEST(PhysicsQueries, EachQueryFindsWhatItsMaskTakesWhereItIsNowWhateverTheQueriesBeforeLeftWaiting) {
    World w;
    PhysicsWorld& p = w.system<PhysicsWorld>();
    const int guards = 11, views = 12, targets = 13, arms = 14, posts = 15, far_views = 16;
    for (int l = 0; l < kLayerCount; ++l)
        for (int g : {guards, views, arms, far_views}) p.set_layer_collision(g, l, false);
    p.set_layer_collision(views, targets, true);
    p.set_layer_collision(far_views, targets, true);
    box_at(w, "Post", Vec3(0, 0, -20), Vec3(1), posts);
    std::vector<SceneObject*> walkers;
    std::vector<SceneObject*> eyes;
    for (int i = 0; i < 3; ++i) {
        SceneObject& g = w.create_object("Guard" + std::to_string(i));
        g.set_layer(guards);
        g.transform().set_position(Vec3(0, 0.9f, 10.0f * float(i)));
        auto& shape = g.add_component<CapsuleCollider>();
        shape.radius = 0.4f;
        shape.height = 1.8f;
        g.add_component<PhysicsBody>().is_kinematic = true;
        SceneObject& eye = w.create_object("Eye" + std::to_string(i), &g);
        eye.set_layer(i == 2 ? far_views : views);
        auto& view = eye.add_component<SphereCollider>();
        view.radius = 3.0f;
        view.is_trigger = true;
        walkers.push_back(&g);
        eyes.push_back(&eye);
    }
    SceneObject& arm = w.create_object("Arm", walkers[1]);
    arm.set_layer(arms);
    arm.transform().set_local_position(Vec3(0, 0, 1));
    arm.add_component<BoxCollider>().size = Vec3(0.2f);
    w.step(Time::kPhysicsStep);

    enum class Ask { Post, Guards, Views, FarView, Arm, Overlap };
    const std::vector<std::vector<Ask>> orders = {
        {Ask::Post, Ask::Guards, Ask::Views, Ask::Arm, Ask::Overlap},
        {Ask::Views, Ask::Arm, Ask::Post, Ask::Overlap, Ask::Guards},
        {Ask::Arm, Ask::Overlap, Ask::Views, Ask::Guards, Ask::Post},
        {Ask::Guards},
        {Ask::Views, Ask::FarView, Ask::Views},
    };
    float x = 0.0f;
    for (int round = 0; round < 15; ++round) {
        for (Ask ask : orders[size_t(round) % orders.size()]) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", ask " << int(ask));
            // 5 cm a step (a view stays inside its leaf for a few): each check below tells where a
            // shape is now from where it was a step before.
            x += 0.05f;
            for (SceneObject* g : walkers) {
                Vec3 at = g->transform().position();
                g->transform().set_position(Vec3(x, at.y, at.z));
            }
            w.step(Time::kPhysicsStep);
            RaycastHit hit;
            switch (ask) {
                case Ask::Post:
                    ASSERT_TRUE(p.raycast(Vec3(0, 5, -20), Vec3(0, -1, 0), &hit, kInfinity, 1u << posts));
                    EXPECT_EQ(hit.object()->name(), "Post");
                    break;
                case Ask::Guards:
                    for (int i = 0; i < 3; ++i) {
                        // 35 cm off the axis: onto the top of the capsule's upper half-sphere.
                        ASSERT_TRUE(p.raycast(Vec3(x + 0.35f, 5, 10.0f * float(i)), Vec3(0, -1, 0), &hit,
                                              kInfinity, 1u << guards));
                        EXPECT_EQ(hit.object(), walkers[size_t(i)]);
                        EXPECT_NEAR(hit.point.y, 1.4f + std::sqrt(0.4f * 0.4f - 0.35f * 0.35f), 1e-3f);
                    }
                    break;
                case Ask::Views:
                case Ask::FarView:
                    for (int i = 0; i < 3; ++i) {
                        // 0.1 m inside the view's far edge along x.
                        const int layer = ask == Ask::Views ? views : far_views;
                        const bool taken = (i == 2) == (ask == Ask::FarView);
                        const bool met = p.raycast(Vec3(x + 2.9f, 5, 10.0f * float(i)), Vec3(0, -1, 0), &hit,
                                                   kInfinity, 1u << layer, QueryTriggers::Collide);
                        EXPECT_EQ(met, taken) << "view " << i;
                        if (!met) continue;
                        EXPECT_EQ(hit.object(), eyes[size_t(i)]);
                        EXPECT_NEAR(hit.point.y, 0.9f + std::sqrt(9.0f - 2.9f * 2.9f), 2e-3f);
                    }
                    break;
                case Ask::Arm:
                    // 8 cm along x from its centre: inside the 20 cm box, outside it a step before.
                    ASSERT_TRUE(
                        p.raycast(Vec3(x + 0.08f, 5, 11), Vec3(0, -1, 0), &hit, kInfinity, 1u << arms));
                    EXPECT_EQ(hit.object(), &arm);
                    EXPECT_FALSE(p.raycast(Vec3(x, 5, 10), Vec3(0, -1, 0), &hit, kInfinity, 1u << arms));
                    break;
                case Ask::Overlap: {
                    // 3 cm into the capsule's side; 2 cm clear of where it was a step before.
                    const auto near = p.overlap_sphere(Vec3(x + 0.47f, 0.9f, 20), 0.1f, 1u << guards);
                    ASSERT_EQ(near.size(), 1u);
                    EXPECT_EQ(&near[0]->object(), walkers[2]);
                    break;
                }
            }
        }
    }
}

}  // namespace
}  // namespace si
