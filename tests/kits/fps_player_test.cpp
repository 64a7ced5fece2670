// The first-person player's health: damage, healing, the single death and its per-world hook.

#include "kits/fps/fps_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

// Exercises a player's health directly through its component, without physics and mostly without
// stepping frames, since damage, healing and death take effect within the call. Each fixture owns
// its world, so a death hook set in one test does not reach the next. Tests set health or deal
// damage, then compare the health, the dead flag, the number of hook calls and the log. The
// counting hook is installed only on request, which leaves tests free to set their own.
struct Fixture {
    World world;
    SceneObject& obj = world.create_object("Player");
    FpsPlayer& player = obj.add_component<FpsPlayer>();
    int deaths = 0;
    FpsPlayer* died = nullptr;
    void count_deaths() {
        // The hook captures this fixture, so it must not be called after the fixture is gone; the
        // world that holds it is a member.
        FpsPlayer::set_death_hook(world, [this](FpsPlayer& p) {
            ++deaths;
            died = &p;
        });
    }
};

TEST(FpsPlayerHealth, DamageLowersHealthAndIsLoggedWithAttackerAndMelee) {
    Fixture f;
    // The knife is a child of Enemy, which is why the log names the attacker by its path,
    // Enemy/Knife.
    auto& knife = f.world.create_object("Knife", &f.world.create_object("Enemy"));
    LogCapture log;
    f.player.apply_damage(10, nullptr, false);
    EXPECT_FLOAT_EQ(f.player.health, 90);
    EXPECT_TRUE(log.contains("Player takes 10 damage (health 90)"));
    f.player.apply_damage(2.5f, &knife, true);
    EXPECT_FLOAT_EQ(f.player.health, 87.5f);
    EXPECT_TRUE(log.contains("Player takes 2.5 damage from Enemy/Knife in melee (health 87.5)"));
    EXPECT_FALSE(f.player.dead());
}

TEST(FpsPlayerHealth, DeathComesOnceAtZeroOrBelowAndCallsTheHookOnce) {
    struct Case {
        std::vector<float> hits;
        int deaths;
    };
    const Case cases[] = {
        {{99.9f}, 0},        // alive by a hair
        {{100}, 1},          // exactly used up
        {{60, 60}, 1},       // below zero
        {{100, 10, 50}, 1},  // damage after death changes nothing
        {{0, 0}, 0},         // no damage, no death
    };
    for (const Case& c : cases) {
        Fixture f;
        f.count_deaths();
        LogCapture log;
        for (float h : c.hits) f.player.apply_damage(h, nullptr, false);
        EXPECT_EQ(f.deaths, c.deaths) << "first hit " << c.hits[0];
        EXPECT_EQ(f.player.dead(), c.deaths == 1);
        // Two hits of 60 would come to -20, but health stops at 0.
        EXPECT_GE(f.player.health, 0);
        if (c.deaths) {
            EXPECT_EQ(f.died, &f.player);
            EXPECT_FLOAT_EQ(f.player.health, 0);
            EXPECT_TRUE(log.contains("Player dies"));
        }
    }
}

TEST(FpsPlayerHealth, AHookThatHurtsAgainDoesNotBringASecondDeath) {
    Fixture f;
    FpsPlayer::set_death_hook(f.world, [&](FpsPlayer& p) {
        ++f.deaths;
        // Hits the player again from within the death call. If that counted as a new death, the
        // hook would run again and the count would pass 1.
        p.apply_damage(50, nullptr, false);
    });
    f.player.apply_damage(150, nullptr, false);
    EXPECT_EQ(f.deaths, 1);
}

TEST(FpsPlayerHealth, TheDeathHookBelongsToItsWorld) {
    int first = 0;
    {
        Fixture a;
        FpsPlayer::set_death_hook(a.world, [&](FpsPlayer&) { ++first; });
        // A second world, made while the first runs, starts without a hook.
        Fixture b;
        // This world has no hook, so the death here must leave the count of the other world at 0.
        b.player.apply_damage(100, nullptr, false);
        EXPECT_TRUE(b.player.dead());
        EXPECT_EQ(first, 0);
        a.player.apply_damage(100, nullptr, false);
        EXPECT_EQ(first, 1);
    }
    // The form without a world installs on the running one.
    Fixture c;
    int second = 0;
    // The fixtures above were destroyed at the end of their block, so the running world is the one
    // in c.
    FpsPlayer::set_death_hook([&](FpsPlayer&) { ++second; });
    c.player.apply_damage(100, nullptr, false);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
}

TEST(FpsPlayerHealth, HealingIsClampedAtTheMaximum) {
    struct Case {
        float health, max_health, amount, expected;
    };
    // 90 + 20 would be 110 and is held at 100; 10 + 100 is held at a lower maximum of 40; healing
    // by 0 leaves 30 as it was.
    const Case cases[] = {
        {50, 100, 20, 70}, {90, 100, 20, 100}, {100, 100, 5, 100}, {10, 40, 100, 40}, {30, 100, 0, 30},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.player.max_health = c.max_health;
        f.player.health = c.health;
        f.player.heal(c.amount);
        EXPECT_FLOAT_EQ(f.player.health, c.expected)
            << c.health << " + " << c.amount << " of " << c.max_health;
        EXPECT_EQ(f.player.at_full_health(), c.expected >= c.max_health);
    }
}

TEST(FpsPlayerHealth, TheDeadAreNotHealed) {
    Fixture f;
    f.player.apply_damage(100, nullptr, false);
    f.player.heal(50);
    EXPECT_FLOAT_EQ(f.player.health, 0);
    EXPECT_TRUE(f.player.dead());
}

TEST(FpsPlayerHealth, NegativeOrNonNumericAmountsAreRefusedWithAWarning) {
    // NaN compares false with everything, so a check for amounts below zero would not catch it,
    // and infinity is a positive amount; each needs refusing in its own right.
    const float bad[] = {-5, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float amount : bad) {
        Fixture f;
        f.player.health = 50;
        LogCapture log;
        f.player.apply_damage(amount, nullptr, false);
        f.player.heal(amount);
        EXPECT_FLOAT_EQ(f.player.health, 50) << amount;
        EXPECT_TRUE(log.contains("FpsPlayer on \"Player\": damage")) << amount;
        EXPECT_TRUE(log.contains("FpsPlayer on \"Player\": healing")) << amount;
    }
}

TEST(FpsPlayerHealth, EditorValuesAboveTheMaximumStartAtTheMaximum) {
    World w;
    auto& o = w.create_object("P");
    // Health is compared with the maximum on activation, so both values are set while the object
    // is inactive, as loaded data would be.
    o.set_active(false);
    auto& p = o.add_component<FpsPlayer>();
    p.max_health = 80;
    p.health = 120;
    LogCapture log;
    o.set_active(true);
    EXPECT_FLOAT_EQ(p.health, 80);
    EXPECT_TRUE(log.contains("health 120 is above max_health 80"));
}

TEST(FpsPlayerHealth, LevelDataReachesDamageAndHealingByName) {
    Fixture f;
    // The operations are found by name, with the amount passed as a float argument: 100 - 30 = 70,
    // then + 10 = 80.
    f.obj.send_message("ApplyDamage", 30.0f);
    EXPECT_FLOAT_EQ(f.player.health, 70);
    f.obj.send_message("Heal", 10.0f);
    EXPECT_FLOAT_EQ(f.player.health, 80);
}

}  // namespace
}  // namespace si
