/*
 * Each frame picks one of two goals from the walker's swimming state and the Move flag, then steps
 * towards it in a straight line and faces it. The walker is looked up once, on the first frame, so
 * a target assigned later is not picked up for the swimming test.
 */
#include "game/vehicles/move_towards.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_walker.h"

namespace game {

void MoveTowards::describe(si::TypeBuilder<MoveTowards>& t) {
    t.field("target", &MoveTowards::target)
        .about(
            "the player, with an FpsWalker");  // the player is outside the shark's template: set by the level
    t.field("speed", &MoveTowards::speed).about("travel speed, metres per second");
    t.field("Move", &MoveTowards::Move).about("chasing is allowed");
    t.required("GoAWayTarget", &MoveTowards::GoAWayTarget).about("the retreat point");
}

void MoveTowards::on_first_frame() {
    InWater.reset(target ? target->get_component<si::FpsWalker>() : nullptr);
    if (!InWater)
        si::log_error(
            "MoveTowards on \"{}\": target \"{}\" carries no FpsWalker; it counts as out of the water",
            object().path(), target ? target->path() : "(none)");
}

void MoveTowards::on_frame() {
    // Without a walker this is false, so the object heads for the retreat point and never chases.
    const bool swimming = InWater && InWater->swimming();
    if (Move && swimming) {
        if (target) head_for(*target);
    } else if (!swimming) {
        if (GoAWayTarget) head_for(*GoAWayTarget);
    }
    // Otherwise (Move clear while the player swims) it stays where it is.
}

void MoveTowards::head_for(const si::SceneObject& goal) {
    const si::Vec3 to = goal.transform().position();
    // Scaled by frame time, so speed 5 covers 0.1 units in a 0.02 s frame.
    const float step = speed * float(world().time().delta_time());
    transform().set_position(si::move_towards(transform().position(), to, step));
    transform().look_at(to);
}

}  // namespace game
