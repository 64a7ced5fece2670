#pragma once
// The first-person player's health. Anything that hurts the player (a knife, a bite, running out
// of breath) goes through apply_damage; a pick-up heals. When health is used up the player dies,
// once, and the death hook runs: the kit knows nothing of levels, so the game installs the hook
// that decides what a death means (failing the level). A health hook hears every change of
// health, so the game can show it (the HUD's health bar).
//
// The hook belongs to the running world (a fresh world starts with none), like every other
// process-wide value. Damage, healing and death are written to the log, and so to the trace.

#include <functional>

#include "engine/scene/fields.h"
#include "engine/scene/world.h"

namespace si {

class FpsPlayer : public Component {
public:
    static constexpr const char* kTypeName = "FpsPlayer";
    using DeathHook = std::function<void(FpsPlayer&)>;
    using HealthHook = std::function<void(FpsPlayer&)>;

    float health = 100;
    float max_health = 100;

    static void describe(TypeBuilder<FpsPlayer>& t);

    // Takes amount from health (not below 0); at 0 the player dies. attacker may be nullptr.
    // A negative or non-finite amount is refused with a warning; a dead player takes no damage.
    void apply_damage(float amount, SceneObject* attacker, bool melee);
    // Adds amount to health, up to max_health. The dead are not healed.
    void heal(float amount);
    bool dead() const { return dead_; }
    bool at_full_health() const { return health >= max_health; }

    // The hook called once when a player dies; replaces the one before (an empty one removes it).
    static void set_death_hook(DeathHook hook);  // for the running world
    static void set_death_hook(World& world, DeathHook hook);
    // The hook called after every change of health (damage or healing), before a death's hook.
    static void set_health_hook(World& world, HealthHook hook);

    // Operations a level can bind: damage with no attacker and no melee, and healing.
    void ApplyDamage(float amount) { apply_damage(amount, nullptr, false); }
    void Heal(float amount) { heal(amount); }

    void on_created() override;

private:
    void health_changed();
    void die(SceneObject* attacker);
    bool dead_ = false;
};

// The world's death and health hooks. Created on first use; live as long as the world.
class FpsPlayerHooks : public WorldSystem {
public:
    explicit FpsPlayerHooks(World&) {}
    FpsPlayer::DeathHook on_death;
    FpsPlayer::HealthHook on_health;
};

}  // namespace si
