/*
 * Runs two self-restarting routines side by side: one shows and counts down the seconds, the other
 * hurts the player at a fixed interval. Both start on enabling and share TimeRemaining only
 * through the interval computed there. Each checks GameOver at the end of its step before starting
 * itself again.
 */
#include "game/player/suffocation_timer.h"

#include <fmt/format.h>

#include <cstdlib>

#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "game/level/object_lists.h"
#include "game/level/ui_controller.h"
#include "kits/fps/fps_player.h"

namespace game {

namespace {

// The "00" number format: at least two digits, a minus sign in front of negative values.
std::string two_digits(int value) {
    // The value is widened before it is negated, since the smallest int has no positive
    // counterpart; -5 gives "-05".
    if (value < 0) return fmt::format("-{:02}", -int64_t(value));
    return fmt::format("{:02}", value);
}

}  // namespace

void Suffocation_Timer::describe(si::TypeBuilder<Suffocation_Timer>& t) {
    t.required("Timer_Text", &Suffocation_Timer::Timer_Text).about("where the remaining time is shown");
    t.field("TimeRemaining", &Suffocation_Timer::TimeRemaining)
        .about("seconds left; the counted-down value stays when the component is disabled");
    // start_routine is given this same string, so the two have to change together.
    t.routine("Timer_", &Suffocation_Timer::Timer_)
        .about("counts TimeRemaining down one second at a time while the level runs");
    t.routine("Give_Damage", &Suffocation_Timer::Give_Damage)
        .about("hurts the player after the time ran out, again and again");
}

std::string Suffocation_Timer::clock_text(int seconds) {
    return two_digits(seconds / 60) + " : " + two_digits(seconds % 60);
}

void Suffocation_Timer::on_enabled() {
    // Whole-number division: 65 seconds left give a step every 6 s. Enabling again computes a new
    // interval from the seconds that remain.
    Damage_Time = TimeRemaining / kDamageSteps;
    start_routine("Timer_");
    start_routine("Give_Damage");
}

// Shows first, then waits, then tests: from 2 it shows 2, 1 and 0 a second apart and hides the HUD
// a second after the 0.
si::Routine Suffocation_Timer::Timer_() {
    if (Timer_Text) Timer_Text->set_text(clock_text(TimeRemaining));
    co_await si::wait_seconds(1);
    if (TimeRemaining <= 0) {
        hide_hud();
        co_return;
    }
    TimeRemaining = TimeRemaining - 1;
    if (!GameManager::shared().GameOver) start_routine("Timer_");
}

// The wait comes first, so enabling the timer does not hurt at once. The player is looked up after
// it, so the step uses the one present then.
si::Routine Suffocation_Timer::Give_Damage() {
    co_await si::wait_seconds(Damage_Time);
    si::SceneObject* player = GameManager::shared()._Player.get();
    si::FpsPlayer* health = player ? player->get_component<si::FpsPlayer>() : nullptr;
    if (health) {
        health->apply_damage(kDamageStep, nullptr, false);
    } else if (!warned_player_) {
        warned_player_ = true;
        si::log_error("{}: the level's player carries no FpsPlayer; the breath timer hurts nobody",
                      describe_owner(*this));
    }
    if (!GameManager::shared().GameOver) start_routine("Give_Damage");
}

void Suffocation_Timer::hide_hud() {
    // Deactivating the own object ends both routines, this one included, once it returns.
    object().set_active(false);
    UIController* hud = GameManager::shared().UC.get();
    if (hud && hud->InGame)
        hud->InGame->set_active(false);
    else
        si::log_error("{}: the level has no HUD with an InGame object to hide", describe_owner(*this));
}

}  // namespace game
