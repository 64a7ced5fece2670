// Hits turned into messages: a ball dropped on a post with FpsHitMessages, its bindings aimed at a
// breakable elsewhere, so each counted hit shows as damage taken.

#include "kits/fps/fps_hit_messages.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_breakable.h"
#include "support/spy.h"

namespace si {
namespace {

using test::run_frames;

struct Post {
    World world;
    SceneObject& post = world.create_object("Post");
    SceneObject& target = world.create_object("Target");
    FpsHitMessages& hits = post.add_component<FpsHitMessages>();
    FpsBreakable& breakable = target.add_component<FpsBreakable>();

    Post() {
        post.add_component<BoxCollider>().size = Vec3(2, 1, 2);
        breakable.hit_points = 100;
        hits.on_hit.push_back({ObjectRef(&target), "ApplyDamage", Arg(30.0f)});
    }
    void drop(const char* tag) {
        auto& ball = world.create_object("Ball");
        ball.set_tag(tag);
        ball.transform().set_position(Vec3(0, 2, 0));
        ball.add_component<SphereCollider>().radius = 0.2f;
        ball.add_component<PhysicsBody>();
    }
};

TEST(FpsHitMessages, AContactWithTheTaggedThingRunsTheBindingsOnce) {
    struct Case {
        const char* tag_field;  // what the component counts
        const char* ball_tag;
        float left;
    };
    const Case cases[] = {
        {"Stone", "Stone", 70},      // the default: a thrown stone
        {"Stone", "Untagged", 100},  // anything else is no hit
        {"Log", "Log", 70},          // another tag the level chose
        {"Log", "Stone", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag_field << " hit by " << c.ball_tag);
        Post p;
        p.hits.tag = c.tag_field;
        p.drop(c.ball_tag);
        run_frames(p.world, 90);  // falls, lands and lies still: one contact, however long it lasts
        EXPECT_FLOAT_EQ(p.breakable.hit_points, c.left);
    }
}

TEST(FpsHitMessages, ABindingWhoseTargetIsGoneOrTakesNothingIsAWarningAndTheRestStillRun) {
    Post p;
    SceneObject& gone = p.world.create_object("Gone");
    SceneObject& deaf = p.world.create_object("Deaf");
    std::vector<ButtonBinding> bindings = {{ObjectRef(&gone), "ApplyDamage", Arg(5.0f)},
                                           {ObjectRef(&deaf), "ApplyDamage", Arg(5.0f)}};
    bindings.push_back(p.hits.on_hit.front());
    p.hits.on_hit = bindings;
    p.world.destroy(gone);
    run_frames(p.world, 1);
    LogCapture log;
    p.hits.hit();
    EXPECT_FLOAT_EQ(p.breakable.hit_points, 70);
    std::vector<std::string> warnings;
    for (auto& l : log.lines())
        if (l.level == LogLevel::Warning) warnings.push_back(l.message);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "FpsHitMessages on \"Post\": the target of \"ApplyDamage\" is gone");
    EXPECT_EQ(warnings[1],
              "FpsHitMessages on \"Post\": no component on \"Deaf\" has the operation \"ApplyDamage\"");
}

}  // namespace
}  // namespace si
