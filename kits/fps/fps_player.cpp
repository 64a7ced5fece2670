/*
 * Keeps the player's health between 0 and its maximum and tells the game when it changes or runs
 * out. Damage and healing take the same path: the amount is checked, health is changed and logged,
 * and the health hook runs; damage that leaves nothing then goes on to die. The hooks sit in one
 * FpsPlayerHooks system per world, so the players of a world share them.
 */
#include "kits/fps/fps_player.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"

namespace si {

void FpsPlayer::describe(TypeBuilder<FpsPlayer>& t) {
    t.field("health", &FpsPlayer::health)
        .about("starts here; above max_health it is lowered to it, with a warning");
    t.field("max_health", &FpsPlayer::max_health).about("healing stops here");
    t.operation("ApplyDamage", &FpsPlayer::ApplyDamage)
        .about("takes this much health (no attacker, not melee); at 0 the player dies, once");
    t.operation("Heal", &FpsPlayer::Heal)
        .about("gives this much health, up to max_health; the dead are not healed");
}

// The maximum is repaired before health is compared with it. With max_health -5 and health 150,
// the maximum becomes 100 and health is then lowered to 100. The negated test also catches NaN,
// for which a plain max_health <= 0 would be false.
void FpsPlayer::on_created() {
    // Scene data may be inconsistent; the editor's maximum wins, so healing has a ceiling.
    if (!(max_health > 0) || !std::isfinite(max_health)) {
        log_warning("FpsPlayer on \"{}\": max_health {} is not a positive number; using 100", object().path(),
                    max_health);
        max_health = 100;
    }
    if (!std::isfinite(health) || health > max_health) {
        log_warning("FpsPlayer on \"{}\": health {} is above max_health {}; starting at {}", object().path(),
                    health, max_health, max_health);
        health = max_health;
    }
}

void FpsPlayer::apply_damage(float amount, SceneObject* attacker, bool melee) {
    if (!std::isfinite(amount) || amount < 0) {
        log_warning("FpsPlayer on \"{}\": damage {} refused (it must be a number of 0 or more)",
                    object().path(), amount);
        return;
    }
    // Damage of 0 ends here too, so it causes no log line and no hook call.
    if (dead_ || amount == 0) return;
    // The floor of 0 matters to the death test below: 50 damage on 30 health leaves 0, not -20.
    health = std::max(0.0f, health - amount);
    log_info("{} takes {:g} damage{}{} (health {:g})", object().path(), amount,
             attacker ? fmt::format(" from {}", attacker->path()) : std::string(), melee ? " in melee" : "",
             health);
    if (Trace* t = world().trace())
        t->event("damage", {{"path", object().path()}, {"amount", amount}, {"health", health}});
    health_changed();
    // Health is read again after the health hook has run, so healing done inside that hook counts.
    if (health <= 0) die(attacker);
}

void FpsPlayer::heal(float amount) {
    if (!std::isfinite(amount) || amount < 0) {
        log_warning("FpsPlayer on \"{}\": healing {} refused (it must be a number of 0 or more)",
                    object().path(), amount);
        return;
    }
    if (dead_ || amount == 0) return;
    float before = health;
    health = std::min(max_health, health + amount);
    // Logs the gain really made: healing 25 at health 90 of 100 logs 10.
    log_info("{} heals {:g} (health {:g})", object().path(), health - before, health);
    if (health != before) health_changed();
}

void FpsPlayer::health_changed() {
    // Asking with system_if_present creates nothing, so a world in which no hook was set simply
    // skips the call.
    auto* hooks = world().system_if_present<FpsPlayerHooks>();
    if (hooks && hooks->on_health) {
        HealthHook hook = hooks->on_health;  // a copy: the hook may replace itself
        hook(*this);
    }
}

void FpsPlayer::die(SceneObject* attacker) {
    // Marked first: a hook that deals more damage must not bring a second death.
    dead_ = true;
    log_info("{} dies{}", object().path(), attacker ? fmt::format(" (killed by {})", attacker->path()) : "");
    auto* hooks = world().system_if_present<FpsPlayerHooks>();
    if (hooks && hooks->on_death) {
        // A copy: the hook may replace itself.
        DeathHook hook = hooks->on_death;
        hook(*this);
    }
}

void FpsPlayer::set_death_hook(DeathHook hook) {
    set_death_hook(World::current(), std::move(hook));
}

void FpsPlayer::set_death_hook(World& world, DeathHook hook) {
    // An empty function may be stored here, since die tests the hook before it calls it.
    world.system<FpsPlayerHooks>().on_death = std::move(hook);
}

void FpsPlayer::set_health_hook(World& world, HealthHook hook) {
    world.system<FpsPlayerHooks>().on_health = std::move(hook);
}

}  // namespace si
