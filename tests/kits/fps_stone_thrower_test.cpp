// Throwing stones: the three ways to throw, the cooldown, a stone's flight and hit, and its removal
// once it has lain still.

#include "kits/fps/fps_stone_thrower.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/object_template.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_player.h"
#include "kits/fps/fps_types.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

// Throws stones in a stepped physics world and follows them from the hand to their removal. A
// stone is described as JSON, turned into a template and given to a thrower on the player, which
// makes a copy at each throw and sends it along the view of the head. Tests find the copies by the
// tag Stone, so a template needs that tag for its stones to be counted. Input and flight need
// frames to pass, while a direct call to throw_stone gives its result at once.
const char* kStone = R"({"name": "Stone", "tag": "Stone", "scale": [0.2, 0.2, 0.2], "components": [
    {"type": "SphereCollider"}, {"type": "PhysicsBody", "mass": 0.3, "angular_drag": 4}]})";

// Text that does not parse fails the test with the parser's message, yet a template made from an
// empty value is still returned so that the test can run on.
TemplateRef make_template(const char* json) {
    std::string err;
    auto doc = parse_json(json, "stone", &err);
    EXPECT_TRUE(doc) << err;
    return std::make_shared<ObjectTemplate>("stone", doc ? *doc : Value());
}

// Notes what touched it.
class HitRecorder : public Component {
public:
    static constexpr const char* kTypeName = "TestHitRecorder";
    std::vector<std::string> tags;
    // Adds one entry for each contact that begins, not for each frame it lasts, so a list with a
    // single tag means a single hit.
    void on_contact_enter(const Contact& c) override { tags.push_back(c.other_object().tag()); }
};

struct Range {
    World world;
    SceneObject& ground = world.create_object("Ground");
    SceneObject& player = world.create_object("Player");
    SceneObject& head = world.create_object("Head", &player);
    FpsStoneThrower* thrower = nullptr;

    explicit Range(const char* stone = kStone) {
        // The templates name their components as text, so the types are registered before any
        // stone is made from one.
        register_physics_types();
        register_fps_types();
        auto& g = ground.add_component<BoxCollider>();
        g.size = Vec3(100, 1, 100);
        ground.transform().set_position(Vec3(0, -0.5f, 0));
        head.transform().set_local_position(Vec3(0, 1.6f, 0));
        // The thrower checks its template and key on activation, so it stays inactive until the
        // template and camera are set.
        player.set_active(false);
        thrower = &player.add_component<FpsStoneThrower>();
        thrower->stone_template = make_template(stone);
        thrower->camera = ObjectRef(&head);
        player.set_active(true);
    }
    std::vector<SceneObject*> stones() const { return world.find_all_with_tag("Stone"); }
};

TEST(FpsStoneThrowing, TheKeyTheButtonAndTheOperationThrowAlongTheView) {
    enum class Way { KeyF, ButtonThrow, Operation };
    for (Way way : {Way::KeyF, Way::ButtonThrow, Way::Operation}) {
        Range r;
        // The pitch is on the head and the yaw on its parent, so the throw has the right direction
        // only if it follows the head's combined rotation in the world.
        r.head.transform().set_local_rotation(euler(Vec3(-20, 0, 0)));  // a little upwards
        r.player.transform().set_rotation(euler(Vec3(0, 30, 0)));
        run_frames(r.world, 2);
        LogCapture log;
        switch (way) {
            case Way::KeyF:
                // Key and button events are only fed to the input here; the throw follows in the
                // step below.
                r.world.input().key_event(Key::F, true);
                break;
            case Way::ButtonThrow:
                r.world.input().button_event("Throw", true);
                break;
            case Way::Operation:
                r.player.send_message("Throw");
                break;
        }
        r.world.step(kFrame);
        SCOPED_TRACE(int(way));
        auto stones = r.stones();
        ASSERT_EQ(stones.size(), 1u);
        SceneObject& s = *stones[0];
        EXPECT_EQ(s.name(), "Stone(Clone)");
        EXPECT_TRUE(log.contains("Player throws Stone(Clone)"));
        Vec3 forward = r.head.transform().forward();
        // The stone starts about 0.8 m ahead of the head. One frame at 15 m/s carries it up to
        // 0.25 m further, which the tolerance of 0.3 allows for.
        EXPECT_NEAR(distance(s.transform().position(), r.head.transform().position() + forward * 0.8f), 0,
                    0.3f);
        Vec3 v = s.get_component<PhysicsBody>()->velocity();
        EXPECT_NEAR(magnitude(v), 15, 0.5f);
        EXPECT_GT(dot(normalized(v), forward), 0.99f);
        EXPECT_NE(s.get_component<FpsStone>(), nullptr) << "stones are given their resting rule";
    }
}

TEST(FpsStoneThrowing, ACooldownSpacesTheThrows) {
    Range r;
    r.thrower->cooldown = 0.5f;
    run_frames(r.world, 2);
    Input& in = r.world.input();
    // The release gets a frame of its own, so that the next call counts as a new press. One call
    // therefore takes two frames.
    auto press_f = [&] {
        in.key_event(Key::F, true);
        r.world.step(kFrame);
        in.key_event(Key::F, false);
        r.world.step(kFrame);
    };
    press_f();
    press_f();  // 2 frames later: too soon
    EXPECT_EQ(r.stones().size(), 1u);
    // The first throw comes on frame 1 of the presses and the third press on frame 35, so 34
    // frames, about 0.57 s, lie between them, more than the cooldown of 0.5 s.
    run_frames(r.world, 30);  // 0.5 s after the first
    press_f();
    EXPECT_EQ(r.stones().size(), 2u);
}

TEST(FpsStoneThrowing, AStoneFliesHitsAWallAndIsRemovedAfterLyingStill) {
    Range r;
    auto& wall = r.world.create_object("Wall");
    wall.transform().set_position(Vec3(0, 1.5f, 8));
    wall.add_component<BoxCollider>().size = Vec3(10, 3, 1);
    auto& hits = wall.add_component<HitRecorder>();
    run_frames(r.world, 2);
    r.thrower->throw_stone();
    // A reference turns false when its object is removed, so the checks below can ask whether the
    // stone still exists without touching a dead pointer.
    ObjectRef stone(r.stones().at(0));
    auto* rest = stone->get_component<FpsStone>();
    rest->rest_seconds = 1;

    // Out of the hand it flies forward...
    run_frames(r.world, 15);
    ASSERT_TRUE(stone);
    // A quarter of a second at 15 m/s is about 3.75 m, added to the start just ahead of the head.
    EXPECT_GT(stone->transform().position().z, 3);
    // ...hits the wall (which stops it) and falls to lie at its foot.
    run_frames(r.world, 60);
    ASSERT_TRUE(stone);
    EXPECT_EQ(hits.tags, std::vector<std::string>{"Stone"});
    // The wall is 1 thick around z = 8, so its near face is at 7.5; a stone beyond that would be
    // inside or past it.
    EXPECT_LT(stone->transform().position().z, 7.5f);
    EXPECT_LT(stone->transform().position().y, 0.5f);
    // Lying still for a second removes it.
    run_frames(r.world, 180);
    EXPECT_FALSE(stone);
}

// A wall of one mesh face has no thickness: a stone moving 0.25 m or more per physics step would
// be on one side of it at one step and on the other at the next. Thrown stones look ahead along
// their steps, so each of them stops at the face, at any throwing speed; a wall on a layer the
// stone does not collide with lets it fly on.
TEST(FpsStoneThrowing, AFastStoneStopsAtAWallOfOneFaceInsteadOfPassingThrough) {
    struct Case {
        float speed;
        bool wall_collides;
    };
    // At 60 steps a second these speeds cover 0.25, 0.67 and 1.33 m per step. The last case uses
    // 40 again, so that only the layer setting differs from the second.
    for (const Case& c : {Case{15, true}, Case{40, true}, Case{80, true}, Case{40, false}}) {
        SCOPED_TRACE(::testing::Message() << c.speed << (c.wall_collides ? "" : ", a wall it passes"));
        Range r;
        r.thrower->throw_speed = c.speed;
        auto& wall = r.world.create_object("Wall");
        wall.transform().set_position(Vec3(0, 1.6f, 8));
        wall.transform().set_local_scale(Vec3(10, 3, 1));
        wall.add_component<MeshCollider>().mesh = PrimitiveMesh::Quad;  // faces the thrower
        if (!c.wall_collides) {
            constexpr int kWallLayer = 9;
            wall.set_layer(kWallLayer);
            // Turns off collisions between layer 0 and the wall's layer, in this world's physics.
            r.world.system<PhysicsWorld>().set_layer_collision(0, kWallLayer, false);
        }
        auto& hits = wall.add_component<HitRecorder>();
        run_frames(r.world, 2);
        ASSERT_NE(r.thrower->throw_stone(), nullptr);
        ObjectRef stone(r.stones().at(0));
        float furthest = 0;
        for (int i = 0; i < 90 && stone; ++i) {
            r.world.step(kFrame);
            // Keeps the largest z over the whole flight, since a stone that went through and came
            // back would look right at the end. The stone is tested again because the step may
            // have removed it.
            if (stone) furthest = std::max(furthest, stone->transform().position().z);
        }
        if (c.wall_collides) {
            EXPECT_LT(furthest, 8.0f) << "the stone went through the wall";
            EXPECT_EQ(hits.tags, std::vector<std::string>{"Stone"});
        } else {
            // A metre beyond the wall's plane at z = 8 shows that the stone really flew on, and
            // the empty list that no contact was reported.
            EXPECT_GT(furthest, 9.0f) << "held up by a wall it does not collide with";
            EXPECT_TRUE(hits.tags.empty());
        }
    }
}

TEST(FpsStoneThrowing, AStoneThatNeverRestsIsRemovedAtItsLifetime) {
    Range r;
    r.ground.set_active(false);  // nothing to land on
    run_frames(r.world, 2);
    r.thrower->throw_stone();
    ObjectRef stone(r.stones().at(0));
    stone->get_component<FpsStone>()->max_lifetime = 1;
    // 55 frames are about 0.92 s, just short of the lifetime of 1 s; ten more make 1.08 s, just
    // past it.
    run_frames(r.world, 55);
    EXPECT_TRUE(stone);
    run_frames(r.world, 10);
    EXPECT_FALSE(stone);
}

TEST(FpsStoneThrowing, NothingIsThrownWithoutABodyByTheDeadOrWithoutATemplate) {
    {
        // The pebble has no body but does carry the tag, so the search by tag would find it if one
        // were left in the world.
        Range r(R"({"name": "Pebble", "tag": "Stone", "components": [{"type": "SphereCollider"}]})");
        LogCapture log;
        EXPECT_EQ(r.thrower->throw_stone(), nullptr);
        run_frames(r.world, 1);
        EXPECT_TRUE(r.stones().empty());
        EXPECT_TRUE(log.contains("stone template \"stone\" has no PhysicsBody"));
    }
    {
        Range r;
        // The health component sits on the same object as the thrower, and its death is what
        // blocks the throw.
        auto& p = r.player.add_component<FpsPlayer>();
        p.apply_damage(100, nullptr, false);
        EXPECT_EQ(r.thrower->throw_stone(), nullptr);
        EXPECT_TRUE(r.stones().empty());
    }
    {
        World w;
        auto& o = w.create_object("Player");
        // The bad key name has to be in place before activation, when it is checked and replaced
        // by F. The missing template is reported then too.
        o.set_active(false);
        auto& t = o.add_component<FpsStoneThrower>();
        t.throw_key = "Kay";
        LogCapture log;
        o.set_active(true);
        EXPECT_TRUE(log.contains("throw_key \"Kay\" is not a key; using F"));
        EXPECT_TRUE(log.contains("no stone_template"));
        EXPECT_EQ(t.throw_stone(), nullptr);
    }
}

TEST(FpsStoneThrowing, AStoneNotTaggedStoneIsThrownWithOneWarning) {
    Range r(R"({"name": "Rock", "components": [{"type": "SphereCollider"}, {"type": "PhysicsBody"}]})");
    // Without a cooldown both throws go out in the same frame. Otherwise the second would be held
    // back, and a single warning would prove nothing.
    r.thrower->cooldown = 0;
    LogCapture log;
    r.thrower->throw_stone();
    r.thrower->throw_stone();
    int warnings = 0;
    // Each comparison adds 1 when the text is found and 0 when not.
    for (auto& l : log.lines()) warnings += l.message.find("not \"Stone\"") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace si
