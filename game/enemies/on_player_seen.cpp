#include "game/enemies/on_player_seen.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "game/enemies/ai_transitions.h"
#include "game/level/object_lists.h"

namespace game {

namespace {
bool is_chasing(const si::ObjectRef& enemy) {
    const AI_Transitions* ai = enemy ? enemy->get_component<AI_Transitions>() : nullptr;
    return ai && ai->states == States::Chase;
}
}  // namespace

void OnPlayerSeen::describe(si::TypeBuilder<OnPlayerSeen>& t) {
    t.field("Enemies", &OnPlayerSeen::Enemies).about("the enemies watched, each with an AI_Transitions");
    t.field("ObjectsToActivate", &OnPlayerSeen::ObjectsToActivate)
        .about("switched on, in order, each time one of the enemies sees the player");
}

void OnPlayerSeen::on_first_frame() {
    chasing_.assign(Enemies.size(), false);
    for (size_t i = 0; i < Enemies.size(); ++i) {
        if (!Enemies[i] || !Enemies[i]->get_component<AI_Transitions>())
            si::log_error(
                "OnPlayerSeen on \"{}\": Enemies[{}] {}; it is not watched", object().path(), i,
                Enemies[i] ? "\"" + Enemies[i]->path() + "\" carries no AI_Transitions" : "is not set");
        // An enemy that starts in the chase has seen nobody yet.
        chasing_[i] = is_chasing(Enemies[i]);
    }
}

void OnPlayerSeen::on_physics_step() {
    // The state machine turns to the chase in its own physics step; this sees it in the same
    // step or the next, whichever runs first.
    bool seen = false;
    for (size_t i = 0; i < Enemies.size() && i < chasing_.size(); ++i) {
        const bool now = is_chasing(Enemies[i]);
        if (now && !chasing_[i]) seen = true;
        chasing_[i] = now;
    }
    if (seen) set_all_active(ObjectsToActivate, true, *this, "ObjectsToActivate", Unset::Fault);
}

}  // namespace game
