// The rotors of the real helicopter template: strikes on things in the blade volume, sparks, the
// engine's spin-down and the vehicle's spin after a strike; blades and blur discs; Propeller.

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/vehicles/propeller.h"
#include "heli_fixture.h"

namespace game {
namespace {

using si::Vec3;
using test::HeliWorld;
using test::kStep;

// Something in the main rotor's blade volume, clear of the cabin and of the solid blades.
struct Obstacle {
    si::SceneObject& object;
    si::PhysicsBody* body = nullptr;
};

Obstacle place_in_main_rotor(HeliWorld& h, float mass) {
    si::SceneObject& o = h.world.create_object("Obstacle");
    o.transform().set_position(h.rotor("MainRotor").transform().position() + Vec3(3, 0.25f, 0));
    o.transform().set_local_scale(Vec3(0.2f));
    o.add_component<si::BoxCollider>();
    Obstacle out{o};
    if (mass > 0) {
        out.body = &o.add_component<si::PhysicsBody>();
        out.body->mass = mass;
        out.body->use_gravity = false;
    }
    return out;
}

// The engine held at a ratio (no spool-up) while the vehicle hovers with its rotors.
HeliWorld& at_ratio(HeliWorld& h, float ratio) {
    h.steps(1);
    h.ctl.stopEngine = true;
    h.ctl.curEngineForce = ratio * h.ctl.maxEngineForce;
    return h;
}

si::ParticleSystem& sparks(HeliWorld& h) {
    return *h.rotor("MainRotor").HitParticles->get_component<si::ParticleSystem>();
}

TEST(HeliRotor, AStrikeSetsTheHitForceByTheMassOfWhatItHits) {
    struct Case {
        const char* name;
        float mass;  // 0: no physics body
        float hit_force;
    };
    const float before = 4;
    const Case cases[] = {
        {"scenery without a body", 0, 10},
        {"a light body", 3, 3},
        {"a heavy body leaves it", 25, before - float(kStep) * 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeliWorld h;
        at_ratio(h, 1);
        simpleHeliPropeller& rotor = h.rotor("MainRotor");
        Obstacle o = place_in_main_rotor(h, c.mass);
        h.steps(1);  // enters the volume
        ASSERT_FALSE(rotor._hit);
        rotor._hitForce = before;
        h.steps(1);  // stays: the strike
        EXPECT_TRUE(rotor._hit);
        EXPECT_NEAR(rotor._hitForce, c.hit_force, 1e-4f);
        if (o.body) {
            h.steps(1);  // the push of the strike's report moves it in the next step
            // Pushed up and against the rotor's right axis, 100 N each at full ratio.
            const Vec3 push = (-rotor.transform().right() + Vec3(0, 1, 0)) * 100.0f;
            EXPECT_NEAR(si::distance(o.body->velocity(), push / c.mass * float(kStep)), 0, 1e-3f);
        }
    }
}

TEST(HeliRotor, SparksShowOnlyFromHalfRatioButTheStrikeCountsFromAThird) {
    struct Case {
        float ratio;
        bool hit, sparks;
    };
    for (const Case& c : {Case{0.25f, false, false}, Case{0.4f, true, false}, Case{0.6f, true, true}}) {
        SCOPED_TRACE(c.ratio);
        HeliWorld h;
        at_ratio(h, c.ratio);
        simpleHeliPropeller& rotor = h.rotor("MainRotor");
        place_in_main_rotor(h, 0);
        h.steps(2);
        EXPECT_EQ(rotor._hit, c.hit);
        EXPECT_EQ(sparks(h).is_emitting(), c.sparks);
        EXPECT_NEAR(rotor._hitForce, c.hit ? 10.0f : 0.0f, 1e-4f);
        h.steps(3);
        if (c.hit) {
            EXPECT_LT(h.body.angular_velocity().y, -0.01f) << "spun about the vertical even without sparks";
        } else {
            EXPECT_NEAR(h.body.angular_velocity().y, 0, 1e-6f);
        }
    }
}

TEST(HeliRotor, WhileHittingTheEngineLoses60PercentASecondDownToThreeQuarters) {
    HeliWorld h;
    at_ratio(h, 1);
    const float full = h.ctl.maxEngineForce;
    place_in_main_rotor(h, 0);
    h.steps(2);
    ASSERT_TRUE(h.rotor("MainRotor")._hit);
    const float start = h.ctl.curEngineForce;
    h.steps(10);
    EXPECT_NEAR(start - h.ctl.curEngineForce, 10 * float(kStep) * 0.6f * full, 1e-2f);
    h.steps(100);
    EXPECT_LE(h.ctl.curEngineForce, 0.75f * full);
    EXPECT_GT(h.ctl.curEngineForce, 0.75f * full - float(kStep) * 0.6f * full) << "stops at three quarters";
}

TEST(HeliRotor, AfterTheStrikeTheSpinGoesOnWhileTheHitForceRunsDownAtSixASecond) {
    HeliWorld h;
    at_ratio(h, 1);
    h.body.angular_drag = 0;
    simpleHeliPropeller& rotor = h.rotor("MainRotor");
    Obstacle o = place_in_main_rotor(h, 0);
    h.steps(2);
    ASSERT_TRUE(sparks(h).is_emitting());
    h.world.destroy(o.object);
    h.steps(1);  // the obstacle is gone: it leaves the volume
    EXPECT_FALSE(rotor._hit);
    EXPECT_FALSE(sparks(h).is_emitting());
    const float force = rotor._hitForce;
    h.steps(25);
    EXPECT_NEAR(rotor._hitForce, force - 25 * float(kStep) * 6, 1e-3f);
    EXPECT_LT(h.body.angular_velocity().y, -0.5f) << "still spinning";
    h.steps(100);
    EXPECT_LE(rotor._hitForce, 0);
    const float spin = h.body.angular_velocity().y;
    h.steps(20);
    EXPECT_NEAR(h.body.angular_velocity().y, spin, 1e-4f) << "no more pushes once the hit force has run out";
}

TEST(HeliRotor, BladesSpinAndBlurDiscsFadeInWithTheEngineRatio) {
    for (float ratio : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(ratio);
        HeliWorld h;
        at_ratio(h, ratio);
        for (const char* name : {"MainRotor", "TailRotor"}) {
            simpleHeliPropeller& rotor = h.rotor(name);
            si::Transform& blades = rotor.HeliBlades->transform();
            const si::Quat before = blades.local_rotation();
            h.steps(1);
            const si::Quat turn = si::inverse(before) * blades.local_rotation();
            EXPECT_NEAR(si::angle_between(before, blades.local_rotation()), ratio * 600 * float(kStep),
                        1e-2f);
            // About its own y for the main rotor, its own z for the tail rotor.
            const Vec3 axis = rotor.RotorType == RotorType::MainRotor ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
            if (ratio > 0) {
                EXPECT_NEAR(std::abs(si::dot(si::normalized(Vec3(turn.x, turn.y, turn.z)), axis)), 1, 1e-3f);
            }
            si::Color blur = rotor.BladesBlur->get_component<si::Renderer>()->material().color();
            EXPECT_EQ(blur.r + blur.g + blur.b, 0);
            EXPECT_NEAR(blur.a, ratio - 0.2f, 1e-5f) << "below 0.2 the alpha is negative: fully clear";
        }
    }
}

TEST(HeliRotor, ContactWithTheBladesMovesTheSparksToTheFirstContactPoint) {
    HeliWorld h;
    at_ratio(h, 1);
    simpleHeliPropeller& rotor = h.rotor("MainRotor");
    // A post whose top reaches just into the solid blades, off the mast.
    si::SceneObject& post = h.world.create_object("Post");
    const Vec3 hub = rotor.transform().position();
    post.transform().set_position(hub + Vec3(2.5f, -1.0f, 0));
    post.transform().set_local_scale(Vec3(0.4f, 2.0f, 0.4f));
    post.add_component<si::BoxCollider>();
    h.steps(3);
    const Vec3 at = rotor.HitParticles->transform().position();
    EXPECT_NEAR(at.x, hub.x + 2.5f, 0.3f);
    EXPECT_NEAR(at.y, hub.y, 0.2f);
}

TEST(Propeller, TurnsItsObjectAboutItsOwnUpAxisAtItsSpeed) {
    si::World w;
    si::SceneObject& fan = w.create_object("Fan");
    fan.transform().set_local_rotation(si::euler(Vec3(90, 0, 0)));  // its own up lies along world +Z
    auto& p = fan.add_component<Propeller>();
    p.speed = 90;
    const Vec3 up = fan.transform().up();
    for (int i = 0; i < 60; ++i) w.step(1.0 / 60);
    EXPECT_NEAR(si::distance(fan.transform().up(), up), 0, 1e-4f) << "about its own up axis";
    EXPECT_NEAR(si::angle_between(fan.transform().rotation(), si::euler(Vec3(90, 0, 0))), 90, 0.05f);
}

}  // namespace
}  // namespace game
