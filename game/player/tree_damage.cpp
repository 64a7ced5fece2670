/*
 * Takes health per hit and, once it is negative, turns the standing tree into a falling body that
 * a routine later removes. The body and colliders are prepared before that routine starts.
 */
#include "game/player/tree_damage.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/world.h"
#include "game/level/object_lists.h"

namespace game {

void TreeDamage::describe(si::TypeBuilder<TreeDamage>& t) {
    t.operation("ApplyCustomDamage", &TreeDamage::ApplyCustomDamage)
        .about("takes health from the tree; at the fifth hit it falls");
    t.routine("DropTree", &TreeDamage::DropTree)
        .about("lets the tree fall for 1 s, slows its spin, destroys it 3 s later");
}

void TreeDamage::on_first_frame() {
    health = kStartHealth;
}

void TreeDamage::ApplyCustomDamage() {
    health = health - kHitCost;
    // Hits leave 75, 50, 25 and 0, which all stop here; the fifth gives -25 and goes on.
    if (health >= 0) return;
    // A body already on the tree is kept, so its settings stay.
    if (!get_component<si::PhysicsBody>()) object().add_component<si::PhysicsBody>();
    if (auto* mesh = get_component<si::MeshCollider>())
        mesh->set_enabled(false);
    else
        si::log_warning("{}: no MeshCollider to switch off", describe_owner(*this));
    if (auto* capsule = get_component<si::CapsuleCollider>())
        capsule->set_enabled(true);
    else
        si::log_warning("{}: no CapsuleCollider to fall on; the tree falls through the ground",
                        describe_owner(*this));
    start_routine("DropTree");
}

si::Routine TreeDamage::DropTree() {
    co_await si::wait_seconds(kFreeFallSeconds);
    // The body is looked up again because it may have gone during the wait.
    if (auto* body = get_component<si::PhysicsBody>()) body->angular_drag = kFallingAngularDrag;
    co_await si::wait_seconds(kRemoveAfterSeconds);
    // This comes 4 s after the routine began: 1 s of free fall plus 3 s.
    world().destroy(object());
}

}  // namespace game
