// Breakable things: damage, the single break, its effect, and what switches off.

#include "kits/fps/fps_breakable.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/object_template.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

using test::run_frames;

// A crate with a look and a collision on itself and on a child plank, and an effect child.
struct Crate {
    // The world comes first because the members below are created from it, and initializers run in
    // declaration order.
    World world;
    SceneObject& obj = world.create_object("Crate");
    SceneObject& plank = world.create_object("Plank", &obj);
    SceneObject& debris = world.create_object("Debris", &obj);
    MeshRenderer& look = obj.add_component<MeshRenderer>();
    BoxCollider& box = obj.add_component<BoxCollider>();
    MeshRenderer& plank_look = plank.add_component<MeshRenderer>();
    BoxCollider& plank_box = plank.add_component<BoxCollider>();
    ParticleSystem* sparks = nullptr;
    FpsBreakable* breakable = nullptr;

    Crate() {
        // The effect child is switched off before it gets its particle system, so the flags below
        // are set while it is inactive. Starting inactive also lets the tests tell whether a break
        // switched it on.
        debris.set_active(false);
        sparks = &debris.add_component<ParticleSystem>();
        sparks->play_on_awake = false;
        sparks->loop = false;
        breakable = &obj.add_component<FpsBreakable>();
        breakable->break_effect = ObjectRef(&debris);
    }
};

// Damage is subtracted until nothing is left, and reaching exactly zero already breaks the crate.
// Hit points stop at zero, so 100 minus 150 leaves 0 and not -50, and a second hit of 150 neither
// lowers them further nor breaks it again. Zero damage is accepted and changes nothing.
TEST(FpsBreakableDamage, BreaksOnceWhenTheHitPointsAreUsedUp) {
    struct Case {
        float hit_points;
        std::vector<float> hits;
        bool broken;
        float left;
    };
    const Case cases[] = {
        {100, {40, 40}, false, 20}, {100, {40, 60}, true, 0}, {100, {150}, true, 0},
        {100, {150, 150}, true, 0}, {0.5f, {0.5f}, true, 0},  {100, {0, 0}, false, 100},
    };
    for (const Case& c : cases) {
        // A fresh crate for each case, since a broken one stays broken.
        Crate crate;
        crate.breakable->hit_points = c.hit_points;
        LogCapture log;
        for (float h : c.hits) crate.breakable->apply_damage(h);
        SCOPED_TRACE(testing::Message() << c.hit_points << " hit points, first hit " << c.hits[0]);
        EXPECT_EQ(crate.breakable->broken(), c.broken);
        EXPECT_FLOAT_EQ(crate.breakable->hit_points, c.left);
        int breaks = 0;
        // Each comparison adds 0 or 1, so this counts the lines whose whole message matches, which
        // catches a repeated break as well as an absent one.
        for (auto& l : log.lines()) breaks += l.message == "Crate breaks";
        EXPECT_EQ(breaks, c.broken ? 1 : 0);
        EXPECT_EQ(crate.debris.active_self(), c.broken);
    }
}

TEST(FpsBreakableDamage, BreakingSwitchesOffItsOwnLookAndCollisionAndShowsTheEffect) {
    Crate crate;
    // Gives the effect child a renderer of its own, so the test can tell the crate's own children
    // from the effect when looks are switched off.
    auto& effect_look = crate.debris.add_component<MeshRenderer>();
    // One frame runs before the damage, so the crate is already live in the world when it breaks.
    run_frames(crate.world, 1);
    crate.breakable->apply_damage(100);
    EXPECT_FALSE(crate.look.enabled());
    EXPECT_FALSE(crate.box.enabled());
    EXPECT_FALSE(crate.plank_look.enabled());
    EXPECT_FALSE(crate.plank_box.enabled());
    // No frame has run since the damage: the collider leaves the physics world within the break
    // itself.
    EXPECT_FALSE(crate.box.registered());
    // The effect sits among the crate's children but is not part of its look.
    EXPECT_TRUE(crate.debris.active_in_hierarchy());
    EXPECT_TRUE(effect_look.enabled());
    EXPECT_TRUE(crate.sparks->is_playing());
}

TEST(FpsBreakableDamage, ATemplateEffectIsCopiedWhereTheThingStands) {
    register_render_types();  // the template names its component
    Crate crate;
    // Clears the child effect set by the fixture, so the effect can come from the template alone.
    crate.breakable->break_effect.reset();
    std::string err;
    auto doc = parse_json(R"({"name": "Splinters", "components": [
        {"type": "ParticleSystem", "play_on_awake": false, "loop": false, "burst_count": 8}]})",
                          "splinters", &err);
    ASSERT_TRUE(doc) << err;
    crate.breakable->break_effect_template = std::make_shared<ObjectTemplate>("splinters", *doc);
    // Position and rotation both differ from the defaults, so a copy left at the origin or
    // unturned would fail the checks below.
    crate.obj.transform().set_position(Vec3(3, 0, 7));
    crate.obj.transform().set_rotation(euler(Vec3(0, 90, 0)));

    crate.breakable->apply_damage(500);
    SceneObject* copy = crate.breakable->spawned_effect();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Splinters(Clone)");
    EXPECT_NEAR(distance(copy->transform().position(), Vec3(3, 0, 7)), 0, 1e-5);
    EXPECT_NEAR(angle_between(copy->transform().rotation(), euler(Vec3(0, 90, 0))), 0, 1e-3);
    // The template turns play_on_awake off, so it is the break that starts the particles.
    EXPECT_TRUE(copy->get_component<ParticleSystem>()->is_playing());
    // A second break would make a second copy; there is none.
    crate.breakable->Break();
    int copies = 0;
    for (auto& o : crate.world.objects()) copies += o->name() == "Splinters(Clone)";
    EXPECT_EQ(copies, 1);
}

// A NaN needs a case of its own because every ordered comparison with it is false, so a plain test
// for amounts below zero would let it through. Refused damage leaves the default 100 hit points
// unchanged.
TEST(FpsBreakableDamage, BadAmountsAreRefusedWithAWarning) {
    const float bad[] = {-1, std::numeric_limits<float>::quiet_NaN()};
    for (float amount : bad) {
        Crate crate;
        LogCapture log;
        crate.breakable->apply_damage(amount);
        EXPECT_FLOAT_EQ(crate.breakable->hit_points, 100);
        EXPECT_TRUE(log.contains("FpsBreakable on \"Crate\": damage")) << amount;
    }
}

// The message name is matched at run time and its float argument arrives as the damage: 150
// against the default 100 breaks the crate.
TEST(FpsBreakableDamage, LevelDataReachesItByName) {
    Crate crate;
    crate.obj.send_message("ApplyDamage", 150.0f);
    EXPECT_TRUE(crate.breakable->broken());
}

// A ball dropped on a breakable with stone_damage set: stones hurt it on contact, other things do not.
TEST(FpsBreakableStones, ContactsWithStonesDamageItAndOthersDoNot) {
    struct Case {
        const char* tag;
        float expected;
    };
    // A stone takes 60 from the default 100 and leaves 40. The expected value also shows that one
    // landing counts once: a second hit would take the remaining 40 and leave 0.
    const Case cases[] = {{"Stone", 40}, {"Untagged", 100}};
    for (const Case& c : cases) {
        World w;
        auto& crate = w.create_object("Crate");
        crate.add_component<BoxCollider>().size = Vec3(2, 1, 2);
        auto& b = crate.add_component<FpsBreakable>();
        b.stone_damage = 60;
        auto& ball = w.create_object("Ball");
        ball.set_tag(c.tag);
        ball.transform().set_position(Vec3(0, 2, 0));
        ball.add_component<SphereCollider>().radius = 0.2f;
        ball.add_component<PhysicsBody>();
        // 90 frames are 1.5 s, enough for the ball to fall from a height of 2 and then lie on the
        // crate, so lasting contact is covered as well as the impact.
        run_frames(w, 90);
        EXPECT_FLOAT_EQ(b.hit_points, c.expected) << c.tag;
    }
}

}  // namespace
}  // namespace si
