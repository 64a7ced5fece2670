// Trigger and contact reports: when they come, to whom, which pairs report at all, and what
// ending an overlap by hand produces.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace si {
namespace {

constexpr double kTriggerStep = 0.02;  // one frame of this length runs exactly one physics step

// Writes every physics report its object gets as "<object> <what> <other object>".
class Recorder : public Component {
public:
    static constexpr const char* kTypeName = "TestPhysicsRecorder";
    std::vector<std::string>* out = nullptr;
    std::function<void(Collider&)> after_enter;
    std::vector<Contact> contacts;

    void note(const char* what, Collider& other) {
        if (out) out->push_back(fmt::format("{} {} {}", object().name(), what, other.object().name()));
    }
    void on_trigger_enter(Collider& o) override {
        note("enter", o);
        if (after_enter) after_enter(o);
    }
    void on_trigger_stay(Collider& o) override { note("stay", o); }
    void on_trigger_leave(Collider& o) override { note("leave", o); }
    void on_contact_enter(const Contact& c) override {
        note("contact", *c.other);
        contacts.push_back(c);
    }
    void on_contact_stay(const Contact& c) override {
        note("touch", *c.other);
        contacts.push_back(c);
    }
};

SceneObject& trigger_box(World& w, const char* name, Vec3 at, Vec3 size, std::vector<std::string>* log) {
    SceneObject& o = w.create_object(name);
    o.transform().set_position(at);
    auto& box = o.add_component<BoxCollider>();
    box.size = size;
    box.is_trigger = true;
    if (log) o.add_component<Recorder>().out = log;
    return o;
}

// A sphere that moves with a kinematic body: placed by the test, untouched by the simulation.
SceneObject& kinematic_ball(World& w, const char* name, Vec3 at, std::vector<std::string>* log) {
    SceneObject& o = w.create_object(name);
    o.transform().set_position(at);
    o.add_component<SphereCollider>().radius = 0.5f;
    o.add_component<PhysicsBody>().is_kinematic = true;
    if (log) o.add_component<Recorder>().out = log;
    return o;
}

std::vector<std::string> drop_stays(const std::vector<std::string>& in) {
    std::vector<std::string> out;
    for (auto& s : in)
        if (s.find(" stay ") == std::string::npos && s.find(" touch ") == std::string::npos) out.push_back(s);
    return out;
}

TEST(PhysicsTriggers, EnterStayAndLeaveFollowTheOverlapStepByStep) {
    World w;
    std::vector<std::string> log;
    trigger_box(w, "Zone", Vec3(0), Vec3(2), &log);  // x in [-1, 1]
    SceneObject& ball = kinematic_ball(w, "Ball", Vec3(-3.1f, 0, 0), nullptr);
    bool was_inside = false;
    for (int k = 1; k <= 26; ++k) {
        // Placed before the step; the step reports what the new place overlaps.
        float x = -3.1f + 0.25f * float(k);
        ball.transform().set_position(Vec3(x, 0, 0));
        log.clear();
        w.step(kTriggerStep);
        bool inside = std::abs(x) < 1.5f;  // the ball's radius 0.5 reaches the box's faces at +-1
        std::vector<std::string> want;
        if (inside && !was_inside) want = {"Zone enter Ball"};
        if (inside && was_inside) want = {"Zone stay Ball"};
        if (!inside && was_inside) want = {"Zone leave Ball"};
        EXPECT_EQ(log, want) << "step " << k << " x " << x;
        was_inside = inside;
    }
}

TEST(PhysicsTriggers, BothSidesHearAndAFallingBodyPassesThrough) {
    World w;
    std::vector<std::string> log;
    trigger_box(w, "Zone", Vec3(0, 0, 0), Vec3(4, 1, 4), &log);
    SceneObject& rock = w.create_object("Rock");
    rock.transform().set_position(Vec3(0, 3, 0));
    rock.add_component<SphereCollider>().radius = 0.25f;
    rock.add_component<PhysicsBody>();
    rock.add_component<Recorder>().out = &log;
    for (int i = 0; i < 60; ++i) w.step(kTriggerStep);
    EXPECT_EQ(drop_stays(log), (std::vector<std::string>{"Zone enter Rock", "Rock enter Zone",
                                                         "Zone leave Rock", "Rock leave Zone"}));
    EXPECT_LT(rock.transform().position().y, -1.0f);  // triggers never block
}

struct EndCase {
    const char* how;
    std::function<void(World&, SceneObject& zone, SceneObject& ball)> act;
    std::vector<std::string> want;  // what the next frame brings
};

TEST(PhysicsTriggers, EndingAnOverlapByHandReportsTheLeaveOnce) {
    const EndCase cases[] = {
        {"ball collider disabled",
         [](World&, SceneObject&, SceneObject& b) { b.get_component<SphereCollider>()->set_enabled(false); },
         {"Zone leave Ball", "Ball leave Zone"}},
        {"zone collider disabled",
         [](World&, SceneObject& z, SceneObject&) { z.get_component<BoxCollider>()->set_enabled(false); },
         {"Zone leave Ball", "Ball leave Zone"}},
        // An inactive object hears nothing, its partner still does.
        {"ball deactivated",
         [](World&, SceneObject&, SceneObject& b) { b.set_active(false); },
         {"Zone leave Ball"}},
        {"ball destroyed", [](World& w, SceneObject&, SceneObject& b) { w.destroy(b); }, {"Zone leave Ball"}},
        {"ball destroyed at once",
         [](World& w, SceneObject&, SceneObject& b) { w.destroy_immediate(b); },
         {"Zone leave Ball"}},
        // Without its body the ball is static scenery, and static against static never reports.
        {"ball body disabled",
         [](World&, SceneObject&, SceneObject& b) { b.get_component<PhysicsBody>()->set_enabled(false); },
         {"Zone leave Ball", "Ball leave Zone"}},
    };
    for (const EndCase& c : cases) {
        World w;
        std::vector<std::string> log;
        SceneObject& zone = trigger_box(w, "Zone", Vec3(0), Vec3(2), &log);
        SceneObject& ball = kinematic_ball(w, "Ball", Vec3(0), &log);
        for (int i = 0; i < 3; ++i) w.step(kTriggerStep);
        log.clear();
        c.act(w, zone, ball);
        for (int i = 0; i < 3; ++i) w.step(kTriggerStep);
        EXPECT_EQ(drop_stays(log), c.want) << c.how;
    }
}

TEST(PhysicsTriggers, EnteringAndLeavingInOneStepReportsBoth) {
    World w;
    std::vector<std::string> log;
    trigger_box(w, "Zone", Vec3(0), Vec3(2), &log);
    SceneObject& ball = kinematic_ball(w, "Ball", Vec3(0), &log);
    // The ball's own enter call switches its collider off.
    ball.get_component<Recorder>()->after_enter = [&](Collider&) {
        ball.get_component<SphereCollider>()->set_enabled(false);
    };
    w.step(kTriggerStep);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Ball", "Ball enter Zone", "Zone leave Ball",
                                             "Ball leave Zone"}));
    log.clear();
    w.step(kTriggerStep);
    EXPECT_TRUE(log.empty());
}

TEST(PhysicsTriggers, ACallbackMayDestroyEitherSideImmediately) {
    struct Case {
        const char* who;
        bool zone_destroys_itself;
        std::vector<std::string> want;
    };
    // An immediate destroy inside a report waits for the step's reports to be delivered (the
    // caller may be on the object itself); then the survivor hears the other side leave.
    const Case cases[] = {
        {"the other side", false, {"Zone enter Ball", "Ball enter Zone", "Zone leave Ball"}},
        {"its own side", true, {"Zone enter Ball", "Ball enter Zone", "Ball leave Zone"}},
    };
    for (const Case& c : cases) {
        World w;
        std::vector<std::string> log;
        SceneObject& zone = trigger_box(w, "Zone", Vec3(0), Vec3(2), &log);
        SceneObject& ball = kinematic_ball(w, "Ball", Vec3(0), &log);
        zone.get_component<Recorder>()->after_enter = [&, self = c.zone_destroys_itself](Collider&) {
            w.destroy_immediate(self ? zone : ball);
        };
        w.step(kTriggerStep);
        w.step(kTriggerStep);
        EXPECT_EQ(log, c.want) << c.who;
    }
}

struct PairCase {
    const char* mover_kind;
    std::function<void(SceneObject&)> make;
    bool reports;
};

TEST(PhysicsTriggers, OnlyPairsWithABodyOrAMoverReport) {
    const PairCase cases[] = {
        {"static collider", [](SceneObject& o) { o.add_component<SphereCollider>(); }, false},
        {"kinematic body",
         [](SceneObject& o) {
             o.add_component<SphereCollider>();
             o.add_component<PhysicsBody>().is_kinematic = true;
         },
         true},
        {"dynamic body without gravity",
         [](SceneObject& o) {
             o.add_component<SphereCollider>();
             o.add_component<PhysicsBody>().use_gravity = false;
         },
         true},
        {"character mover", [](SceneObject& o) { o.add_component<CharacterMover>().centre = Vec3(0); }, true},
        {"static trigger", [](SceneObject& o) { o.add_component<SphereCollider>().is_trigger = true; },
         false},
        {"trigger on a kinematic body",
         [](SceneObject& o) {
             o.add_component<SphereCollider>().is_trigger = true;
             o.add_component<PhysicsBody>().is_kinematic = true;
         },
         true},
    };
    for (const PairCase& c : cases) {
        World w;
        std::vector<std::string> log;
        trigger_box(w, "Zone", Vec3(0), Vec3(2), &log);
        SceneObject& other = w.create_object("Other");
        c.make(other);
        for (int i = 0; i < 3; ++i) w.step(kTriggerStep);
        if (c.reports)
            EXPECT_EQ(log,
                      (std::vector<std::string>{"Zone enter Other", "Zone stay Other", "Zone stay Other"}))
                << c.mover_kind;
        else
            EXPECT_TRUE(log.empty()) << c.mover_kind;
    }
}

TEST(PhysicsTriggers, EachColliderReportsOnItsOwnAndChildrenAlsoReportToTheirBody) {
    World w;
    std::vector<std::string> log;
    trigger_box(w, "Zone", Vec3(0), Vec3(2), &log);
    SceneObject& body = kinematic_ball(w, "Body", Vec3(0), &log);
    SceneObject& arm = w.create_object("Arm", &body);
    arm.transform().set_local_position(Vec3(0, 0.6f, 0));
    arm.add_component<SphereCollider>().radius = 0.3f;
    arm.add_component<Recorder>().out = &log;
    w.step(kTriggerStep);
    // Two colliders in the zone: two enters on each side; the arm's report also reaches its body.
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Body", "Body enter Zone", "Zone enter Arm",
                                             "Arm enter Zone", "Body enter Zone"}));
    // Up and out: both colliders leave, each on its own.
    log.clear();
    body.transform().set_position(Vec3(0, 1.75f, 0));  // body sphere spans y 1.25..2.25, arm 2.05..2.65
    w.step(kTriggerStep);
    EXPECT_EQ(drop_stays(log),
              (std::vector<std::string>{"Zone leave Body", "Body leave Zone", "Zone leave Arm",
                                        "Arm leave Zone", "Body leave Zone"}));
    log.clear();
    // Back down so that only the body's own sphere reaches in (0.7..1.7); the arm (1.5..2.1) stays out.
    body.transform().set_position(Vec3(0, 1.2f, 0));
    w.step(kTriggerStep);
    EXPECT_EQ(drop_stays(log), (std::vector<std::string>{"Zone enter Body", "Body enter Zone"}));
}

TEST(PhysicsTriggers, IgnoredLayerPairsNeverMeetUntilAllowedAgain) {
    World w;
    std::vector<std::string> log;
    SceneObject& zone = trigger_box(w, "Zone", Vec3(0), Vec3(2), &log);
    zone.set_layer(11);
    SceneObject& ball = kinematic_ball(w, "Ball", Vec3(0), nullptr);
    ball.set_layer(10);
    PhysicsWorld& p = w.system<PhysicsWorld>();
    p.set_layer_collision(10, 11, false);
    EXPECT_FALSE(p.layers_collide(11, 10));
    for (int i = 0; i < 3; ++i) w.step(kTriggerStep);
    EXPECT_TRUE(log.empty());
    p.set_layer_collision(11, 10, true);
    w.step(kTriggerStep);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Ball"}));
    // Changing an object's layer at run time counts from the next step.
    log.clear();
    p.set_layer_collision(12, 11, false);
    ball.set_layer(12);
    w.step(kTriggerStep);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone leave Ball"}));
}

// A trigger carried by a moving body (a guard's view) meets what stands still in the step its
// sphere first overlaps it, and leaves it in the step it no longer does; between steps queries
// that take triggers find it where it was carried.
TEST(PhysicsTriggers, ATriggerCarriedByAMovingBodyMeetsAStillOneStepByStep) {
    World w;
    std::vector<std::string> log;
    SceneObject& guard = w.create_object("Guard");
    guard.transform().set_position(Vec3(0.1f, 0, 0));
    guard.add_component<SphereCollider>().radius = 0.25f;
    guard.add_component<PhysicsBody>().is_kinematic = true;
    SceneObject& eye = w.create_object("Eye", &guard);
    auto& view = eye.add_component<SphereCollider>();
    view.radius = 1.0f;
    view.is_trigger = true;
    eye.add_component<Recorder>().out = &log;
    kinematic_ball(w, "Target", Vec3(3, 0, 0), nullptr);
    PhysicsWorld& p = w.system<PhysicsWorld>();
    std::vector<int> enters, leaves;
    for (int k = 1; k <= 20; ++k) {  // the view's centre at 0.1 + 0.25 k; it overlaps for 1.5 < x < 4.5
        guard.transform().translate(Vec3(0.25f, 0, 0), Space::World);
        log.clear();
        w.step(kTriggerStep);
        for (const std::string& s : log) {
            if (s == "Eye enter Target") enters.push_back(k);
            if (s == "Eye leave Target") leaves.push_back(k);
        }
    }
    EXPECT_EQ(enters, std::vector<int>{6});
    EXPECT_EQ(leaves, std::vector<int>{18});
    RaycastHit hit;
    const Vec3 at = guard.transform().position();
    ASSERT_TRUE(p.raycast(at + Vec3(0, 5, 0), Vec3(0, -1, 0), &hit, kInfinity, kDefaultRaycastMask,
                          QueryTriggers::Collide));
    EXPECT_EQ(hit.object(), &eye);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
}

// A guard on a layer that meets nothing walks a few centimetres a step, its view meeting only the
// target's layer, and nothing asks the world anything for many steps: the view still meets the
// target in the step its sphere first overlaps it and leaves it in the step it no longer does, and
// queries and the guard's velocity, when asked, see where it walked. A small view and one as large
// as a patrolling guard's (whose bounds the broadphase fattens more).
TEST(PhysicsTriggers, ASlowGuardsViewMeetsItsTargetInTheRightStepThoughNothingAsksBetween) {
    for (float radius : {2.0f, 8.0f}) {
        SCOPED_TRACE(radius);
        World w;
        PhysicsWorld& p = w.system<PhysicsWorld>();
        const int guards = 11, views = 12, targets = 13;
        for (int l = 0; l < kLayerCount; ++l) {
            p.set_layer_collision(guards, l, false);
            p.set_layer_collision(views, l, false);
        }
        p.set_layer_collision(views, targets, true);
        std::vector<std::string> log;
        SceneObject& guard = w.create_object("Guard");
        guard.set_layer(guards);
        auto& body_shape = guard.add_component<CapsuleCollider>();
        body_shape.radius = 0.4f;
        body_shape.height = 1.8f;
        PhysicsBody& body = guard.add_component<PhysicsBody>();
        body.is_kinematic = true;
        SceneObject& eye = w.create_object("Eye", &guard);
        eye.set_layer(views);
        auto& view = eye.add_component<SphereCollider>();
        view.radius = radius;
        view.is_trigger = true;
        eye.add_component<Recorder>().out = &log;
        kinematic_ball(w, "Target", Vec3(5, 0, 0), nullptr).set_layer(targets);

        // Out 3 m and back, 3 cm a step; the spheres overlap while x > 4.5 - radius, which the
        // guard is 5 mm short of at step 83 on the way out and again at step 117 on the way back.
        const float edge = 4.5f - radius;
        auto guard_x = [&](int k) { return edge - 2.495f + 0.03f * float(std::min(k, 200 - k)); };
        std::vector<int> enters, leaves;
        for (int k = 1; k <= 160; ++k) {
            guard.transform().set_position(Vec3(guard_x(k), 0, 0));
            log.clear();
            w.step(kTriggerStep);
            for (const std::string& s : log) {
                if (s == "Eye enter Target") enters.push_back(k);
                if (s == "Eye leave Target") leaves.push_back(k);
            }
            if (k == 40 || k == 150) {
                SCOPED_TRACE(k);
                const float x = guard_x(k);
                EXPECT_NEAR(body.velocity().x, k < 100 ? 1.5f : -1.5f, 1e-3f);
                RaycastHit hit;
                ASSERT_TRUE(p.raycast(Vec3(x, 5, 0), Vec3(0, -1, 0), &hit, kInfinity, 1u << guards));
                EXPECT_EQ(hit.object(), &guard);
                EXPECT_NEAR(hit.point.y, 0.9f, 1e-4f);
                // 0.1 m inside the view's edge along x.
                ASSERT_TRUE(p.raycast(Vec3(x - radius + 0.1f, 20, 0), Vec3(0, -1, 0), &hit, kInfinity,
                                      1u << views, QueryTriggers::Collide));
                EXPECT_EQ(hit.object(), &eye);
                EXPECT_NEAR(hit.point.y, std::sqrt(radius * radius - (radius - 0.1f) * (radius - 0.1f)),
                            2e-3f);
            }
        }
        EXPECT_EQ(enters, std::vector<int>{84});
        EXPECT_EQ(leaves, std::vector<int>{117});
    }
}

// A kinematic body on a layer that meets nothing sits out the simulation; once the matrix lets
// its layer meet a trigger it must take part again, with the overlap it has where it moved.
TEST(PhysicsTriggers, AKinematicBodyOnALayerThatMetNothingMeetsTriggersOnceAllowed) {
    World w;
    std::vector<std::string> log;
    PhysicsWorld& p = w.system<PhysicsWorld>();
    const int lonely = 12;
    for (int l = 0; l < kLayerCount; ++l) p.set_layer_collision(lonely, l, false);
    SceneObject& zone = trigger_box(w, "Zone", Vec3(0), Vec3(2), &log);
    zone.set_layer(11);
    SceneObject& ball = kinematic_ball(w, "Ball", Vec3(5, 0, 0), nullptr);
    ball.set_layer(lonely);
    w.step(kTriggerStep);
    ball.transform().set_position(Vec3(0.5f, 0, 0));
    for (int i = 0; i < 3; ++i) w.step(kTriggerStep);
    EXPECT_TRUE(log.empty());
    p.set_layer_collision(lonely, 11, true);
    w.step(kTriggerStep);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Ball"}));
    log.clear();
    p.set_layer_collision(lonely, 11, false);
    w.step(kTriggerStep);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone leave Ball"}));
    // Moved while it met nothing, it is found where it went when allowed again.
    log.clear();
    ball.transform().set_position(Vec3(5, 0, 0));
    w.step(kTriggerStep);
    ball.transform().set_position(Vec3(-0.5f, 0, 0));
    w.step(kTriggerStep);
    p.set_layer_collision(lonely, 11, true);
    w.step(kTriggerStep);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone enter Ball"}));
    // And the simulation moves it again: its velocity follows its moves.
    const PhysicsBody& body = *ball.get_component<PhysicsBody>();
    EXPECT_EQ(body.velocity(), Vec3(0));
    ball.transform().translate(Vec3(0.02f, 0, 0), Space::World);
    w.step(kTriggerStep);
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f);
}

TEST(PhysicsContacts, ALandingReportsEnterThenStayWithPointsNormalAndImpactSpeed) {
    World w;
    std::vector<std::string> log;
    SceneObject& ground = w.create_object("Ground");
    ground.transform().set_position(Vec3(0, -0.5f, 0));
    ground.add_component<BoxCollider>().size = Vec3(20, 1, 20);
    auto& ground_rec = ground.add_component<Recorder>();
    ground_rec.out = &log;
    SceneObject& crate = w.create_object("Crate");
    crate.transform().set_position(Vec3(0, 2.5f, 0));
    crate.add_component<BoxCollider>();
    crate.add_component<PhysicsBody>();
    auto& crate_rec = crate.add_component<Recorder>();
    crate_rec.out = &log;

    int first = -1;
    for (int i = 0; i < 100 && first < 0; ++i) {
        w.step(kTriggerStep);
        if (!crate_rec.contacts.empty()) first = i;
    }
    ASSERT_GE(first, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Ground contact Crate", "Crate contact Ground"}));
    const Contact& hit = crate_rec.contacts.front();
    EXPECT_EQ(hit.this_collider, crate.get_component<BoxCollider>());
    EXPECT_EQ(hit.other, ground.get_component<BoxCollider>());
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);  // pushes the crate up, away from the ground
    EXPECT_NEAR(ground_rec.contacts.front().normal.y, -1.0f, 1e-3f);
    for (const ContactPoint& p : hit.points) {
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        EXPECT_LE(std::abs(p.point.x), 0.51f);
    }
    // A 2 m drop: about sqrt(2 g h) = 6.3 m/s downwards relative to the ground, as seen from the crate.
    EXPECT_NEAR(hit.relative_velocity.y, -std::sqrt(2 * 9.81f * 2.0f), 0.5f);
    EXPECT_NEAR(ground_rec.contacts.front().relative_velocity.y, -hit.relative_velocity.y, 1e-4f);

    log.clear();
    for (int i = 0; i < 20; ++i) w.step(kTriggerStep);
    EXPECT_EQ(log.size(), 40u);
    EXPECT_EQ(drop_stays(log), std::vector<std::string>{});
}

// A pile of bodies with a trigger: two runs of the same world give the same reports and poses.
std::vector<std::string> pile_run() {
    World w;
    std::vector<std::string> log;
    SceneObject& ground = w.create_object("Ground");
    ground.transform().set_position(Vec3(0, -0.5f, 0));
    ground.add_component<BoxCollider>().size = Vec3(20, 1, 20);
    trigger_box(w, "Zone", Vec3(0, 1, 0), Vec3(3, 2, 3), &log);
    for (int i = 0; i < 12; ++i) {
        SceneObject& b = w.create_object(fmt::format("B{}", i));
        b.transform().set_position(Vec3(0.3f * float(i % 3), 1.0f + 1.1f * float(i), 0.2f * float(i % 2)));
        b.transform().set_euler_angles_world(Vec3(0, 17.0f * float(i), 0));
        if (i % 2)
            b.add_component<BoxCollider>();
        else
            b.add_component<SphereCollider>();
        b.add_component<PhysicsBody>();
        b.add_component<Recorder>().out = &log;
    }
    for (int i = 0; i < 150; ++i) w.step(kTriggerStep);
    for (auto& o : w.objects())
        log.push_back(fmt::format("{} {}", o->name(), to_string(o->transform().position())));
    return log;
}

TEST(PhysicsContacts, TheSameWorldGivesTheSameReportsAndPosesEveryRun) {
    auto a = pile_run();
    auto b = pile_run();
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace si
