#include "game/player/crouch_checker.h"

#include "engine/physics/collider.h"
#include "game/level/game_manager.h"
#include "game/level/object_lists.h"
#include "game/player/stealth_trace.h"
#include "kits/fps/fps_walker.h"

namespace game {

void Crouch_Checker::describe(si::TypeBuilder<Crouch_Checker>& t) {
    t.field("_Enemy", &Crouch_Checker::_Enemy).about("not used by any operation");
    t.required("In_Game", &Crouch_Checker::In_Game)
        .about("hidden when the player is caught (the in-level HUD)");
    t.required("EnemyCaught", &Crouch_Checker::EnemyCaught)
        .about("shown when the player is caught: the caught sequence, whose content is level data");
    t.routine("Find_Player", &Crouch_Checker::Find_Player)
        .about("waits 1 s, then finds the level's player and its walker");
}

namespace {

// Why the zone can never hold the player, or empty: no trigger volume, or one with no room inside.
std::string volume_fault(const si::SceneObject& zone) {
    const si::Collider* trigger = nullptr;
    for (si::Collider* c : zone.get_components<si::Collider>())
        if (c->is_trigger) trigger = c;
    if (!trigger) return "it has no trigger collider";
    const si::ShapeDesc shape = trigger->shape();
    const si::ScaledShape size = si::scaled_shape(shape, trigger->pose().scale);
    const bool empty = shape.kind == si::ShapeKind::Box
                           ? size.half_extents.x <= 0 || size.half_extents.y <= 0 || size.half_extents.z <= 0
                           : (shape.kind != si::ShapeKind::Mesh && size.radius <= 0);
    return empty ? "its trigger volume has no size" : "";
}

}  // namespace

void Crouch_Checker::on_first_frame() {
    // A zone that can never be entered would let everybody pass without a word.
    if (std::string fault = volume_fault(object()); !fault.empty())
        si::log_warning("{}: {}; nobody is ever caught here", describe_owner(*this), fault);
    start_routine("Find_Player");
}

si::Routine Crouch_Checker::Find_Player() {
    co_await si::wait_seconds(1);
    si::SceneObject* player = GameManager::shared()._Player.get();
    si::FpsWalker* walker = player ? player->get_component<si::FpsWalker>() : nullptr;
    if (!walker)
        si::log_error("{}: the level's player {} carries no FpsWalker; the zone catches nobody",
                      describe_owner(*this), player ? "\"" + player->path() + "\"" : std::string("(none)"));
    FP_Player.reset(walker);
}

void Crouch_Checker::on_trigger_enter(si::Collider& other) {
    if (other.object().compare_tag("Player")) Player_Enter = true;
}

void Crouch_Checker::on_trigger_leave(si::Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    Player_Enter = false;
    caught_ = false;  // a later entry standing up is a new catch
}

void Crouch_Checker::on_physics_step() {
    if (!FP_Player) return;
    // The catch acts once per stay in the zone. Switching the caught sequence on at every step
    // would start it again each time it switches itself off (a flicker, and the level failed
    // over and over).
    if (Player_Enter && !FP_Player->crouched && !caught_) {
        caught_ = true;
        // A reference whose object was destroyed since the load reads as empty: skip it.
        if (In_Game) In_Game->set_active(false);
        if (EnemyCaught) EnemyCaught->set_active(true);
        trace_stealth(world(), "caught", true);
    }
}

}  // namespace game
