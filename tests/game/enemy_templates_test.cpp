// The enemy templates every level reuses: a tribal enemy whose parts, animator, knife and vision
// come wired inside each copy and whose feet do not slide at the patrol and chase speeds, and a
// shark with its swim, mover, bite zone and retreat point.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/layers.h"
#include "engine/scene/object_template.h"
#include "engine/scene/world.h"
#include "game/enemies/ai_give_damage.h"
#include "game/enemies/ai_transitions.h"
#include "game/enemies/ai_vision.h"
#include "game/enemies/ai_weapon.h"
#include "game/enemies/animal_trigger.h"
#include "game/game_types.h"
#include "game/vehicles/move_towards.h"
#include "kits/ai/ai_character_controller.h"
#include "kits/fps/fps_player.h"
#include "kits/fps/fps_walker.h"
#include "support/spy.h"

namespace game {
namespace {

struct Content {
    si::World w{[] {
        register_game_types();
        si::WorldOptions o;
        o.assets_dir = SI_ASSETS_DIR;
        return o;
    }()};
    si::SceneObject& copy(const char* path, si::Vec3 at = si::Vec3(0)) {
        std::string err;
        si::TemplateRef t = w.assets().get<si::ObjectTemplate>(path, &err);
        EXPECT_TRUE(t) << err;
        si::LogCapture log;
        si::SceneObject* o = t ? t->instantiate(w, at, si::Quat(1, 0, 0, 0)) : nullptr;
        for (auto& l : log.lines()) ADD_FAILURE() << path << ": " << l.message;
        EXPECT_NE(o, nullptr);
        return o ? *o : w.create_object("missing");
    }
};

TEST(EnemyTemplates, TheTribalEnemyIsAFigureOfSeparatePartsWithItsSensesKnifeAndGraphWired) {
    Content c;
    si::SceneObject& e = c.copy("templates/enemies/tribal_enemy.json");
    EXPECT_EQ(e.tag(), "Enemy");
    for (const char* part : {"Head", "Torso", "LeftArm", "RightArm", "LeftLeg", "RightLeg"})
        EXPECT_NE(e.find_child(part), nullptr) << part;
    auto* ai = e.get_component<AI_Transitions>();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->AI_CC.get(), e.get_component<si::AiCharacterController>());
    EXPECT_EQ(ai->AI_V.get(), e.find_child("Vision")->get_component<AI_Vision>());
    EXPECT_NE(e.get_component<si::NavAgent>(), nullptr);
    EXPECT_NE(e.get_component<si::CharacterMover>(), nullptr);

    // The vision volume contains its own origin (a line from inside a volume does not meet it)
    // and stays out of other enemies' lines.
    si::SceneObject* vision = e.find_child("Vision");
    auto* volume = vision->get_component<si::BoxCollider>();
    ASSERT_TRUE(volume && volume->is_trigger);
    EXPECT_TRUE(volume->contains_point(vision->transform().position()));
    EXPECT_EQ(vision->layer(), si::kLayerIgnoreRaycast);

    // The knife: a switched-off box volume that hurts, switched by AI_Weapon on the animated object.
    auto* weapon = e.get_component<AI_Weapon>();
    ASSERT_NE(weapon, nullptr);
    si::SceneObject* knife = weapon->CurrentWeapon.get();
    ASSERT_NE(knife, nullptr);
    EXPECT_TRUE(knife->is_descendant_of(*e.find_child("RightArm")));
    auto* box = knife->get_component<si::BoxCollider>();
    ASSERT_TRUE(box && box->is_trigger);
    EXPECT_FALSE(box->enabled());
    ASSERT_NE(knife->get_component<AI_Give_Damage>(), nullptr);
    EXPECT_GT(knife->get_component<AI_Give_Damage>()->Damage_Value, 0);

    // The graph has the three parameters the state machine drives and a state per clip.
    auto* anim = e.get_component<si::Animator>();
    ASSERT_NE(anim, nullptr);
    for (const char* p : {"Oye", "PlayerDetected", "Attack"}) EXPECT_TRUE(anim->has_parameter(p)) << p;
    for (const char* s : {"Idle", "Walk", "Run", "Shout", "Attack"})
        EXPECT_GE(anim->controller->find_state(s), 0) << s;
    // The attack clip's events switch the knife, in that order.
    const auto& attack = anim->controller->states()[size_t(anim->controller->find_state("Attack"))];
    ASSERT_TRUE(attack.clip);
    std::vector<std::string> ops;
    for (auto& ev : attack.clip->events()) ops.push_back(ev.operation);
    EXPECT_EQ(ops, (std::vector<std::string>{"Knife_Anim_Start", "Knife_Anim_End"}));
}

// The tribal enemy on a floor, walking or running, with the world positions of its feet.
struct Walk {
    Content c;
    si::SceneObject& enemy;
    si::SceneObject* player = nullptr;
    Walk(bool chase) : enemy(c.copy("templates/enemies/tribal_enemy.json")) {
        si::SceneObject& floor = c.w.create_object("Floor");
        floor.set_static(true);
        floor.transform().set_position(si::Vec3(0, -0.5f, 0));
        floor.add_component<si::BoxCollider>().size = si::Vec3(60, 1, 60);
        si::SceneObject& end = c.w.create_object("End");
        end.transform().set_position(si::Vec3(0, 0, 20));
        enemy.get_component<AI_Transitions>()->Final_target.reset(&end);
        if (chase) {
            player = &c.w.create_object("Player");
            player->set_tag("Player");
            player->transform().set_position(si::Vec3(0, 0, 11));
            player->add_component<si::CharacterMover>();
            player->add_component<si::FpsPlayer>();
        }
    }
};

TEST(EnemyTemplates, TheFeetDoNotSlideAtThePatrolAndChaseSpeeds) {
    struct Case {
        const char* name;
        bool chase;
        bool gone_within_the_shout;  // the player leaves its sight half a second after being seen
        const char* state;
        float speed;
    };
    const Case cases[] = {
        {"patrol walk", false, false, "Walk", 0.5f},
        {"chase run", true, false, "Run", 1.0f},
        {"patrol after a sighting cut short, \"PlayerDetected\" still 1", true, true, "Walk", 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Walk walk(k.chase);
        if (k.gone_within_the_shout) {
            si::test::run_frames(walk.c.w, 30);
            walk.player->transform().set_position(si::Vec3(25, 0, 0));
        }
        si::test::run_frames(walk.c.w, 60 * 3);  // under way (the chase after its shout)
        if (k.gone_within_the_shout) {
            ASSERT_EQ(walk.enemy.get_component<si::Animator>()->get_float("PlayerDetected"), 1.0f);
        }
        auto* anim = walk.enemy.get_component<si::Animator>();
        ASSERT_EQ(anim->current_state(), k.state);
        si::SceneObject* feet[] = {walk.enemy.find_child("LeftLeg/Foot"),
                                   walk.enemy.find_child("RightLeg/Foot")};
        ASSERT_TRUE(feet[0] && feet[1]);
        auto flat = [](si::Vec3 v) { return si::Vec2(v.x, v.z); };
        si::Vec2 body = flat(walk.enemy.transform().position());
        si::Vec2 was[2] = {flat(feet[0]->transform().position()), flat(feet[1]->transform().position())};
        std::vector<float> planted, body_speed;  // per frame: the slower foot's speed, the body's
        const double dt = 1.0 / 60;
        for (int i = 0; i < 120; ++i) {
            walk.c.w.step(dt);
            si::Vec2 b = flat(walk.enemy.transform().position());
            float v[2];
            for (int f = 0; f < 2; ++f) {
                si::Vec2 p = flat(feet[f]->transform().position());
                v[f] = glm::length(p - was[f]) / float(dt);
                was[f] = p;
            }
            planted.push_back(std::min(v[0], v[1]));
            body_speed.push_back(glm::length(b - body) / float(dt));
            body = b;
        }
        std::sort(planted.begin(), planted.end());
        std::sort(body_speed.begin(), body_speed.end());
        EXPECT_NEAR(body_speed[body_speed.size() / 2], k.speed, 0.02f)
            << "the body moves at the agent's speed";
        // One foot stands on the ground while the body passes over it: at most a tenth of the
        // walking speed, in most frames (the frames where the feet change over are the rest).
        EXPECT_LT(planted[planted.size() * 9 / 10], 0.1f * k.speed);
    }
}

TEST(EnemyTemplates, TheSharkSwimsAndCarriesItsMoverBiteZoneAndRetreatPoint) {
    Content c;
    si::SceneObject& pack = c.copy("templates/enemies/shark.json");
    si::SceneObject* shark = pack.find_child("Shark");
    ASSERT_NE(shark, nullptr);
    auto* mover = shark->get_component<MoveTowards>();
    ASSERT_NE(mover, nullptr);
    EXPECT_GT(mover->speed, 0);
    EXPECT_TRUE(mover->Move);
    ASSERT_NE(mover->GoAWayTarget.get(), nullptr);
    EXPECT_FALSE(mover->GoAWayTarget->is_descendant_of(*shark)) << "a retreat point that swims along is none";
    si::SceneObject* zone = shark->find_child("BiteZone");
    ASSERT_NE(zone, nullptr);
    EXPECT_NE(zone->get_component<AnimalTrigger>(), nullptr);
    auto* sphere = zone->get_component<si::SphereCollider>();
    ASSERT_TRUE(sphere && sphere->is_trigger);
    auto* swim = shark->get_component<si::Animation>();
    ASSERT_NE(swim, nullptr);
    si::SceneObject* tail = shark->find_child("Tail");
    ASSERT_NE(tail, nullptr);
    const si::Quat before = tail->transform().local_rotation();
    si::test::run_frames(c.w, 15);
    EXPECT_TRUE(swim->is_playing());
    EXPECT_NE(tail->transform().local_rotation(), before) << "the tail beats";
}

// Seeing the player, the enemy stands and shouts: the shout clip cues the alarm shout, heard from
// where the enemy stands (a placed source), once.
TEST(EnemyTemplates, TheTribalEnemyShoutsTheAlarmWhenItSeesThePlayer) {
    Walk walk(true);
    auto* voice = walk.enemy.get_component<si::AudioSource>();
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->spatial_blend, 1.0f);
    std::set<uint64_t> shouts;
    for (int i = 0; i < 180; ++i) {
        walk.c.w.step(si::test::kFrame);
        for (const si::AudioVoice& v : walk.c.w.system<si::AudioSystem>().voices())
            if (v.clip && v.clip->name().find("alarm_shout") != std::string::npos) shouts.insert(v.id);
    }
    EXPECT_EQ(shouts.size(), 1u) << "one shout when it sees him";
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// A guard that has seen the player runs at him and strikes once he is in reach: a player standing
// in the open, crouching, pushing into him, or standing with his back to a wall. Against the wall
// the player is off the nav mesh (the mesh keeps an agent's radius off walls): the guard's path
// ends short of him, and stopping there his knife swung at the air.
TEST(EnemyTemplates, AGuardThatReachesThePlayerStrikesHim) {
    struct Case {
        const char* name;
        bool player_pushes;  // walks forward into the guard the whole time
        bool crouched;
        bool wall_behind;  // a wall 5 cm behind the player's back
    };
    const Case cases[] = {
        {"standing in the open", false, false, false},
        {"pushing into him", true, false, false},
        {"crouching", false, true, false},
        {"his back to a wall", false, false, true},
        {"his back to a wall, pushing", true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Content c;
        si::SceneObject& floor = c.w.create_object("Floor");
        floor.set_static(true);
        floor.transform().set_position(si::Vec3(0, -0.5f, 0));
        floor.add_component<si::BoxCollider>().size = si::Vec3(60, 1, 60);
        if (k.wall_behind) {
            si::SceneObject& wall = c.w.create_object("Wall");
            wall.set_static(true);
            wall.transform().set_position(si::Vec3(0, 1, 4.7f));  // its face 0.45 m behind his centre
            wall.add_component<si::BoxCollider>().size = si::Vec3(6, 2, 0.5f);
        }
        si::SceneObject& guard = c.copy("templates/enemies/tribal_enemy.json");
        si::SceneObject& end = c.w.create_object("End");
        end.transform().set_position(si::Vec3(0, 0, 20));
        guard.get_component<AI_Transitions>()->Final_target.reset(&end);
        si::SceneObject& player = c.copy("templates/player.json", si::Vec3(0, 0, 4));
        if (k.crouched) player.get_component<si::FpsWalker>()->crouched = true;
        auto* health = player.get_component<si::FpsPlayer>();
        auto* mover = player.get_component<si::CharacterMover>();
        for (int i = 0; i < 60 * 8 && health->health >= 100; ++i) {
            if (k.player_pushes) (void)mover->move(si::Vec3(0, -0.01f, -2.0f / 60));
            c.w.step(si::test::kFrame);
        }
        const si::Vec3 g = guard.transform().position(), p = player.transform().position();
        EXPECT_LT(health->health, 100) << "the knife never reached him; the guard stands "
                                       << glm::length(si::Vec2(g.x - p.x, g.z - p.z)) << " m from him";
    }
}

}  // namespace
}  // namespace game
