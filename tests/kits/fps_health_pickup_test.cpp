// Health pick-ups: used by a hurt player (healed, removed, then counted), left alone at full health.

#include "kits/fps/fps_health_pickup.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_player.h"
#include "support/spy.h"

namespace si {
namespace {

using test::run_frames;

// Stands in for the game's kill counter: takes "EnemyDead" and notes what it saw, in a record
// that outlives the pick-up.
struct CountRecord {
    int calls = 0;
    bool destroyed_when_called = false;
    float player_health_when_called = -1;
};

class DeadCounter : public Component {
public:
    static constexpr const char* kTypeName = "TestDeadCounter";
    CountRecord* record = nullptr;
    FpsPlayer* player = nullptr;
    static void describe(TypeBuilder<DeadCounter>& t) { t.operation("EnemyDead", &DeadCounter::EnemyDead); }
    void EnemyDead() {
        ++record->calls;
        record->destroyed_when_called = object().destroyed();
        record->player_health_when_called = player->health;
    }
};

struct PickupScene {
    World world;
    SceneObject& player_obj = world.create_object("Player");
    CharacterMover& mover = player_obj.add_component<CharacterMover>();
    FpsPlayer& player = player_obj.add_component<FpsPlayer>();
    SceneObject& pickup_obj = world.create_object("Medkit");
    FpsHealthPickup& pickup = pickup_obj.add_component<FpsHealthPickup>();
    ObjectRef pickup_ref{&pickup_obj};
    CountRecord count;

    explicit PickupScene(bool counter = true) {
        auto& box = pickup_obj.add_component<BoxCollider>();
        box.is_trigger = true;
        pickup_obj.transform().set_position(Vec3(0, 1, 5));
        pickup.amount = 30;
        if (counter) {
            auto& c = pickup_obj.add_component<DeadCounter>();
            c.player = &player;
            c.record = &count;
        }
    }
    // Walks the player's capsule into the middle of the pick-up over a few frames, and stays.
    void walk_in() {
        for (int i = 0; i < 20 && pickup_ref; ++i) {
            if (player_obj.transform().position().z < 5) mover.move(Vec3(0, 0, 0.5f));
            world.step(test::kFrame);
        }
    }
};

TEST(FpsHealthPickupUse, AHurtPlayerIsHealedThenItIsRemovedAndCounted) {
    struct Case {
        float health, healed_to;
    };
    const Case cases[] = {{50, 80}, {90, 100}, {99.5f, 100}};
    for (const Case& c : cases) {
        PickupScene s;
        s.player.health = c.health;
        LogCapture log;
        s.walk_in();
        SCOPED_TRACE(c.health);
        EXPECT_FLOAT_EQ(s.player.health, c.healed_to);
        EXPECT_FALSE(s.pickup_ref) << "the pick-up is removed";
        EXPECT_TRUE(log.contains("Player picks up Medkit"));
    }
}

TEST(FpsHealthPickupUse, TheCountComesOnceAfterHealingAndRemoval) {
    PickupScene s;
    s.player.health = 40;
    s.walk_in();
    ASSERT_FALSE(s.pickup_ref);
    run_frames(s.world, 10);
    EXPECT_EQ(s.count.calls, 1);
    EXPECT_TRUE(s.count.destroyed_when_called);
    EXPECT_FLOAT_EQ(s.count.player_health_when_called, 70);
}

TEST(FpsHealthPickupUse, AtFullHealthNothingHappensAndItStays) {
    PickupScene s;
    s.walk_in();
    run_frames(s.world, 30);  // standing inside
    EXPECT_TRUE(s.pickup_ref);
    EXPECT_FALSE(s.pickup.used());
    EXPECT_EQ(s.count.calls, 0);
    EXPECT_FLOAT_EQ(s.player.health, 100);

    // Hurt while still standing in it, the player takes it.
    s.player.apply_damage(10, nullptr, false);
    run_frames(s.world, 3);
    EXPECT_FALSE(s.pickup_ref);
    EXPECT_FLOAT_EQ(s.player.health, 100);
}

TEST(FpsHealthPickupUse, WithoutACounterNothingIsSentAndNothingComplains) {
    PickupScene s(false);
    s.player.health = 10;
    LogCapture log;
    s.walk_in();
    EXPECT_FALSE(s.pickup_ref);
    EXPECT_FLOAT_EQ(s.player.health, 40);
    EXPECT_FALSE(log.contains("taken by no component"));
}

TEST(FpsHealthPickupUse, OtherThingsAndTheDeadDoNotUseIt) {
    PickupScene s;
    s.player.apply_damage(100, nullptr, false);
    ASSERT_TRUE(s.player.dead());
    s.walk_in();
    EXPECT_TRUE(s.pickup_ref);

    // A player whose component is switched off is not a player.
    PickupScene t;
    t.player.set_enabled(false);
    t.player.health = 10;
    t.walk_in();
    EXPECT_TRUE(t.pickup_ref);
}

}  // namespace
}  // namespace si
