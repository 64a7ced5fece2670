// Throwables and breakables on real physics: stones breaking a Stone_Hit thing and switching its
// lists (other contacts do nothing), the fire after the fifth hit, the tree that falls and is gone
// 4 s after its fifth hit, the flashlight's F key, and the frame-rate readout's smoothing and format.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/render/light.h"
#include "engine/ui/text.h"
#include "game/game_types.h"
#include "game/player/flash_light.h"
#include "game/player/fps_display.h"
#include "game/player/player_key_faults.h"
#include "game/player/stone_damage.h"
#include "game/player/stone_hit.h"
#include "game/player/tree_damage.h"
#include "kits/fps/fps_breakable.h"
#include "kits/fps/fps_stone_thrower.h"
#include "support/spy.h"

namespace game {
namespace {

using si::Vec3;
using si::test::run_frames;

// Each test builds a world, applies hits, dropped balls or key presses, steps it frame by frame
// and reads back the resulting state. Yard registers the game types and lays a floor whose top is
// at y 0. Crate and Grove derive from it, and since a base is constructed before the members of a
// derived struct, the types are registered before either adds its components. Stone contacts go
// through real physics, while the damage counters are called directly, so a test knows the exact
// frame of each hit. The flashlight, key check and readout tests need no floor and use a bare
// world.
struct Yard {
    si::World w;
    Yard() {
        register_game_types();
        auto& floor = w.create_object("Floor");
        floor.transform().set_position({0, -0.5f, 0});
        floor.add_component<si::BoxCollider>().size = Vec3(40, 1, 40);
    }
    // A ball dropped from `height` above `at`.
    si::SceneObject& drop(const char* name, const char* tag, Vec3 at) {
        auto& ball = w.create_object(name);
        // The tag is what the tests vary to make a ball a stone or not; the name serves to find it
        // again.
        ball.set_tag(tag);
        ball.transform().set_position(at);
        ball.add_component<si::SphereCollider>().radius = 0.2f;
        ball.add_component<si::PhysicsBody>().mass = 0.5f;
        return ball;
    }
};

// A breakable box on the floor with one object to switch on and one to switch off. The members are
// initialised in the order written, so crate must stay above the two components that are added to
// it.
struct Crate : Yard {
    si::SceneObject& crate = w.create_object("Crate");
    si::FpsBreakable& breakable = crate.add_component<si::FpsBreakable>();
    Stone_Hit& hit = crate.add_component<Stone_Hit>();
    si::SceneObject& on = w.create_object("Shards");
    si::SceneObject& off = w.create_object("Sign");
    Crate() {
        crate.transform().set_position({0, 0.5f, 0});
        crate.add_component<si::BoxCollider>();
        // 400 leaves room for two stones of 150 each: 400, 250, 100, so the crate is still whole
        // at the end.
        breakable.hit_points = 400;
        hit.Object_To_Activate = {si::ObjectRef(&on)};
        hit.Object_To_Deactivate = {si::ObjectRef(&off)};
        // The one to activate starts off and the one to deactivate stays on, so a hit shows as a
        // change in both.
        on.set_active(false);
    }
};

TEST(StoneHit, EveryStoneContactDealsOneHundredFiftyAndSwitchesTheLists) {
    Crate c;
    c.drop("Stone1", "Stone", {0, 3, 0});
    // At 60 frames a second this is 1.5 s, time for the ball to fall from y 3 and land. The next
    // check also shows that the whole landing is charged once: 400 - 150 = 250.
    run_frames(c.w, 90);
    EXPECT_FLOAT_EQ(c.breakable.hit_points, 250);
    EXPECT_TRUE(c.on.active_self());
    EXPECT_FALSE(c.off.active_self());

    // Both objects are put back by hand, otherwise the checks below would pass on what the first
    // stone left behind.
    c.on.set_active(false);
    c.off.set_active(true);
    // The first stone has to go, or the second would come down on it instead of on the crate.
    c.w.destroy(*c.w.find("Stone1"));
    c.drop("Stone2", "Stone", {0, 3, 0});
    run_frames(c.w, 90);
    EXPECT_FLOAT_EQ(c.breakable.hit_points, 100) << "a second stone, 150 again";
    EXPECT_TRUE(c.on.active_self()) << "the switching is repeated";
    EXPECT_FALSE(c.off.active_self());
    EXPECT_FALSE(c.breakable.broken());
}

TEST(StoneHit, OtherContactsDoNothing) {
    Crate c;
    // The same ball, height and number of frames as for a stone, so the missing tag is what makes
    // the difference.
    c.drop("Ball", "Untagged", {0, 3, 0});
    run_frames(c.w, 90);
    EXPECT_FLOAT_EQ(c.breakable.hit_points, 400);
    EXPECT_FALSE(c.on.active_self());
    EXPECT_TRUE(c.off.active_self());
}

TEST(StoneHit, WithoutABreakableItSaysSoAndStillSwitches) {
    // A plain Yard is used because Crate always brings an FpsBreakable with it.
    Yard y;
    auto& rock = y.w.create_object("Rock");
    rock.transform().set_position({0, 0.5f, 0});
    rock.add_component<si::BoxCollider>();
    auto& on = y.w.create_object("Moss");
    on.set_active(false);
    rock.add_component<Stone_Hit>().Object_To_Activate = {si::ObjectRef(&on)};
    // The capture has to exist before the ball lands, since the contact is what writes the
    // message.
    si::LogCapture log;
    y.drop("Stone", "Stone", {0, 3, 0});
    run_frames(y.w, 90);
    EXPECT_TRUE(log.contains("Stone_Hit on \"Rock\": no FpsBreakable on the same object"));
    // A missing breakable costs the damage only; the lists are still switched.
    EXPECT_TRUE(on.active_self());
}

TEST(StoneDamage, TheFifthHitLightsTheFireAndEveryLaterOneLightsItAgain) {
    si::World w;
    register_game_types();
    auto& hut = w.create_object("Hut");
    auto& fire = w.create_object("Fire");
    fire.set_active(false);
    auto& burn = hut.add_component<StoneDamage>();
    burn.Fire.reset(&fire);
    run_frames(w, 1);
    EXPECT_EQ(burn.health, 100);
    // Each call takes 25, so four bring 100 down to exactly 0. The fire is still out there: it
    // takes a health below 0, which the fifth call reaches with -25.
    for (int i = 0; i < 4; ++i) burn.ApplyCustomDamage();
    EXPECT_EQ(burn.health, 0);
    EXPECT_FALSE(fire.active_self());
    burn.ApplyCustomDamage();
    EXPECT_EQ(burn.health, -25);
    EXPECT_TRUE(fire.active_self());
    // Putting the fire out by hand shows that the sixth call, at -50, lights it again and is not a
    // one-time switch.
    fire.set_active(false);
    burn.ApplyCustomDamage();
    EXPECT_TRUE(fire.active_self());
}

// A standing tree with the two colliders that TreeDamage swaps: the mesh is on while it stands,
// the capsule takes over for the fall. The ref turns false once the tree is destroyed, so it can
// be tested after the references to the tree are no longer usable.
struct Grove : Yard {
    si::SceneObject& tree = w.create_object("Tree");
    si::MeshCollider& mesh = tree.add_component<si::MeshCollider>();
    si::CapsuleCollider& capsule = tree.add_component<si::CapsuleCollider>();
    TreeDamage& damage = tree.add_component<TreeDamage>();
    si::ObjectRef ref{&tree};
    Grove() {
        // A trunk 4 m tall, leaning a little, standing on the floor.
        tree.transform().set_position({0, 2.05f, 0});
        // The lean of 8 degrees gives gravity a side to pull to; a trunk standing exactly upright
        // could stay balanced.
        tree.transform().set_euler_angles_world({0, 0, 8});
        mesh.mesh = si::PrimitiveMesh::Cylinder;
        capsule.radius = 0.3f;
        capsule.height = 4;
        // The capsule starts off so that a test can see the fifth hit switch it on.
        capsule.set_enabled(false);
        run_frames(w, 1);
    }
    // No frame passes between the calls, so all n hits fall on the same moment and the times below
    // count from there.
    void hit(int n) {
        for (int i = 0; i < n; ++i) damage.ApplyCustomDamage();
    }
    // Degrees between the trunk and straight up: about 8 at the start, 90 when it lies flat.
    float tilt() const { return si::vec_angle(tree.transform().up(), Vec3(0, 1, 0)); }
};

TEST(TreeDamage, TheFifthHitDropsTheTreeWhichFallsAndIsGoneFourSecondsLater) {
    Grove g;
    g.hit(4);
    // Four hits of 25 use up the health, yet at 0 nothing has changed: no body, and the mesh
    // collider still on.
    EXPECT_EQ(g.damage.health, 0);
    EXPECT_EQ(g.tree.get_component<si::PhysicsBody>(), nullptr);
    EXPECT_TRUE(g.mesh.enabled());
    g.hit(1);
    // The body is there as soon as the fifth call returns, before any frame has run.
    auto* body = g.tree.get_component<si::PhysicsBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass, 1) << "the engine's default mass";
    EXPECT_TRUE(body->use_gravity);
    EXPECT_FALSE(g.mesh.enabled());
    EXPECT_TRUE(g.capsule.enabled());
    // Kept to show that the drag is untouched until the first second is over.
    const float drag = body->angular_drag;

    // The frames after the fifth hit add up as 59 + 1 + 120 + 59 + 1 = 240, which is 4 s. The drag
    // changes on frame 60 and the tree goes on frame 240.
    run_frames(g.w, 59);
    EXPECT_FLOAT_EQ(body->angular_drag, drag) << "falling freely for the first second";
    run_frames(g.w, 1);
    EXPECT_FLOAT_EQ(body->angular_drag, 2);
    run_frames(g.w, 60 * 2);
    EXPECT_GT(g.tilt(), 45) << "the tree has fallen over";
    run_frames(g.w, 59);
    EXPECT_TRUE(g.ref) << "still there just before 4 s";
    // The body goes with the tree on this frame, so the pointer must not be used from here on.
    run_frames(g.w, 1);
    EXPECT_FALSE(g.ref) << "gone 4 s after the fifth hit";
}

TEST(TreeDamage, ATreeWithABodyKeepsItAndLaterHitsDoNotDelayTheRemoval) {
    Grove g;
    auto& own = g.tree.add_component<si::PhysicsBody>();
    // A mass of 30 tells the tree's own body apart from a newly added one, which would have 1.
    own.mass = 30;
    g.hit(5);
    EXPECT_EQ(g.tree.get_components<si::PhysicsBody>().size(), 1u);
    EXPECT_FLOAT_EQ(g.tree.get_component<si::PhysicsBody>()->mass, 30);
    run_frames(g.w, 60 * 2);
    g.hit(2);  // two more "DropTree" routines; the first one still removes the tree on time
    // Seven hits in all: 100 - 7 * 25 = -75.
    EXPECT_EQ(g.damage.health, -75);
    // This ends at 4 s after the fifth hit. Had the hits at 2 s restarted the wait, the tree would
    // stand until 6 s.
    run_frames(g.w, 60 * 2);
    EXPECT_FALSE(g.ref);
}

// The flashlight's key is L unless the scene gives it another, so that F stays the stone
// thrower's; one press is one switch, and a light that is not there is nothing to switch.
TEST(FlashLight, ItsKeySwitchesTheLightAndDoesNothingWithoutOne) {
    struct Case {
        const char* key;  // nullptr: the default
        si::Key pressed;
        bool switches;
    };
    const Case cases[] = {
        {nullptr, si::Key::L, true}, {nullptr, si::Key::F, false}, {"K", si::Key::K, true},
        {"K", si::Key::L, false},    {"F", si::Key::F, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key ? c.key : "default") + " pressing " +
                     std::string(si::key_name(c.pressed)));
        si::World w;
        register_game_types();
        auto& torch = w.create_object("Torch");
        // The torch stays inactive until its key is set, because the component checks the key when
        // it is switched on.
        torch.set_active(false);
        auto& light = torch.add_component<si::Light>();
        light.light_type = si::LightType::Spot;
        auto& lamp = torch.add_component<flashLight>();
        if (c.key) lamp.key = c.key;
        torch.set_active(true);
        auto& bare = w.create_object("Bare");
        // This one has no Light beside it and gets the same key presses, so its fL stays null
        // throughout.
        auto& no_light = bare.add_component<flashLight>();
        // One full press takes two frames, key down and then key up. Without the release the
        // second press would not be a new one.
        auto press = [&] {
            w.input().key_event(c.pressed, true);
            w.step(si::test::kFrame);
            w.input().key_event(c.pressed, false);
            w.step(si::test::kFrame);
        };
        run_frames(w, 1);
        EXPECT_FALSE(no_light.fL);
        press();
        // The light starts on, so the right key turns it off and a wrong key leaves it on.
        EXPECT_EQ(light.enabled(), !c.switches);
        run_frames(w, 10);
        EXPECT_EQ(light.enabled(), !c.switches) << "holding or not, one press is one switch";
        press();
        // True for every case: the right key has switched twice, a wrong key not at all.
        EXPECT_TRUE(light.enabled());
    }
}

TEST(FlashLight, AKeyThatIsNoKeyIsNamedAndLFallsIn) {
    si::World w;
    register_game_types();
    auto& torch = w.create_object("Torch");
    torch.set_active(false);
    auto& light = torch.add_component<si::Light>();
    torch.add_component<flashLight>().key = "Lamp";
    // Set up before the torch is switched on, as that is when the bad key is reported.
    si::LogCapture log;
    torch.set_active(true);
    EXPECT_TRUE(log.contains("flashLight on \"Torch\": key \"Lamp\" is not a key; using L"));
    run_frames(w, 1);
    w.input().key_event(si::Key::L, true);
    w.step(si::test::kFrame);
    EXPECT_FALSE(light.enabled());
}

// One key for the light and the throw would switch the light at every throw: the check names
// both objects and both fields. Inactive objects count (a player switched on later).
TEST(PlayerKeys, AFlashlightOnTheStoneThrowersKeyIsAFaultNamingBoth) {
    struct Case {
        const char* light_key;  // nullptr: the default
        const char* throw_key;  // nullptr: the default
        bool fault;
    };
    // The light defaults to L and the thrower to F, so a light on F clashes with an unset throw
    // key. "K" against "k" is a clash too: letter case does not make a different key.
    const Case cases[] = {
        {nullptr, nullptr, false},
        {"F", nullptr, true},
        {"K", "k", true},
        {"F", "G", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.light_key ? c.light_key : "-") + "/" + (c.throw_key ? c.throw_key : "-"));
        si::World w;
        register_game_types();
        auto& player = w.create_object("Player");
        player.set_active(false);
        auto& thrower = player.add_component<si::FpsStoneThrower>();
        if (c.throw_key) thrower.throw_key = c.throw_key;
        // As a child of the player the torch is reported by its path, "Player/Torch".
        auto& torch = w.create_object("Torch", &player);
        auto& lamp = torch.add_component<flashLight>();
        if (c.light_key) lamp.key = c.light_key;
        const auto faults = player_key_faults(w);
        if (!c.fault) {
            // The streamed part is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        // The keys are quoted as they were written, so "k" stays small. Every fault case sets
        // light_key, which is why it needs no fallback here.
        EXPECT_EQ(faults[0],
                  fmt::format("flashLight on \"Player/Torch\" (key \"{}\") and FpsStoneThrower on "
                              "\"Player\" (throw_key \"{}\") use the same key: give one of them another",
                              c.light_key, c.throw_key ? c.throw_key : "F"));
    }
}

TEST(FPSDisplay, TheReadoutStartsAtTenTimesTheRateAndComesWithinOnePercentAtFrame44) {
    si::World w;
    register_game_types();
    auto& hud = w.create_object("Hud");
    auto& text = hud.add_component<si::Text>();
    auto& fps = hud.add_component<FPSDisplay>();
    fps.DisplayText.reset(&text);
    w.step(1.0 / 60);
    // The expected values are those of a smoothed frame time that starts at 0 and moves a tenth of
    // the way to the real one each frame. After one frame it is a tenth of 1/60 s, which reads as
    // 600.
    EXPECT_NEAR(fps.fps, 600, 0.01f);
    EXPECT_EQ(text.text(), "FPS is : " + fmt::format("{:.7g}", fps.fps));
    for (int frame = 2; frame <= 44; ++frame) {
        w.step(1.0 / 60);
        const float off = std::abs(fps.fps - 60) / 60;
        // After n frames the reading is 60 / (1 - 0.9^n): about 1.09 percent too high at 43 and
        // 0.98 percent at 44.
        if (frame == 43) {
            EXPECT_GT(off, 0.01f) << "not yet at frame 43";
        }
        if (frame == 44) {
            EXPECT_LT(off, 0.01f) << "within 1 percent at frame 44";
        }
    }
    // A pause does not stop the readout: it measures real frame time.
    w.time().set_time_scale(0);
    // 200 steps are plenty for the old rate to fade, as 0.9^200 is far below the tolerance.
    for (int i = 0; i < 200; ++i) w.step(1.0 / 30);
    EXPECT_NEAR(fps.fps, 30, 0.01f);
}

TEST(FPSDisplay, TheNumberIsWrittenInTheGeneralSevenDigitFormat) {
    // Seven significant digits, with no trailing zeros. A whole part of more than seven digits
    // turns to exponent form, so 12345678 is rounded to 1.234568e+07.
    EXPECT_EQ(FPSDisplay::readout(59.88024f), "FPS is : 59.88024");
    EXPECT_EQ(FPSDisplay::readout(600), "FPS is : 600");
    EXPECT_EQ(FPSDisplay::readout(1.0f / 3), "FPS is : 0.3333333");
    EXPECT_EQ(FPSDisplay::readout(12345678), "FPS is : 1.234568e+07");
}

}  // namespace
}  // namespace game
