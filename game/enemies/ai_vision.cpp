#include "game/enemies/ai_vision.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace game {

void AI_Vision::on_trigger_enter(si::Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    _Player.reset(&other.object());
    Enemy_In_Range = true;
}

void AI_Vision::on_trigger_leave(si::Collider& other) {
    // Any one of the player's colliders leaving counts, even while another is still inside.
    if (!other.object().compare_tag("Player")) return;
    _Player.reset();
    Enemy_Detected = false;
    Enemy_In_Range = false;
}

void AI_Vision::on_physics_step() {
    if (!_Player || !Enemy_In_Range || Enemy_Detected) return;
    R_Hit = si::RaycastHit{};
    auto& physics = world().system<si::PhysicsWorld>();
    // Every layer but "Ignore Raycast"; triggers as the world's query setting says.
    const bool hit = physics.linecast(transform().position(), _Player->transform().position(), &R_Hit,
                                      si::kDefaultRaycastMask, si::QueryTriggers::UseGlobal);
    // Only the hit collider's own object counts, not a parent of it.
    if (hit && R_Hit.object() && R_Hit.object()->compare_tag("Player")) Enemy_Detected = true;
}

}  // namespace game
