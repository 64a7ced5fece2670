/*
 * Each frame the NPC first walks its waypoints through the NavAgent, then strikes the player if he
 * is alive, in range, in view and the interval has passed. Its place on the round is current_, and
 * heading_set_ tells whether the agent has accepted that waypoint as its destination. halt() stops
 * the agent but keeps both, so a resumed patrol goes on to the same waypoint. Striking does not
 * depend on patrolling: it strikes walking or standing watch.
 */
#include "kits/fps/fps_npc.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_player.h"

namespace si {

void FpsNpc::describe(TypeBuilder<FpsNpc>& t) {
    t.field("waypoints", &FpsNpc::waypoints)
        .about("walked in order, round and round; empty entries are passed over");
    t.field("walk_on_patrol", &FpsNpc::walk_on_patrol).about("patrols while set");
    t.field("stand_watch", &FpsNpc::stand_watch)
        .about("stops and stands while set (wins over walk_on_patrol)");
    t.field("attack_range", &FpsNpc::attack_range)
        .about("strikes the player within this distance, metres; 0 never strikes");
    t.field("damage_per_strike", &FpsNpc::damage_per_strike).about("melee damage, the NPC as attacker");
    t.field("strike_interval", &FpsNpc::strike_interval).about("scaled seconds between two strikes");
    t.field("field_of_view", &FpsNpc::field_of_view)
        .about("the whole cone ahead it sees in, degrees; 360 sees all round");
    t.field("eye_height", &FpsNpc::eye_height)
        .about("where its line of sight starts, metres above its origin");
    t.field("arrive_distance", &FpsNpc::arrive_distance).about("a waypoint this near is reached, metres");
    t.field("target", &FpsNpc::target).about("the player; empty: the object tagged Player with an FpsPlayer");
}

void FpsNpc::on_created() {
    for (size_t i = 0; i < waypoints.size(); ++i)
        if (!waypoints[i])
            log_warning("FpsNpc on \"{}\": waypoint {} is empty; it is skipped", object().path(), i);
    if (attack_range < 0) {
        log_warning("FpsNpc on \"{}\": attack_range {} is below 0; it never strikes", object().path(),
                    attack_range);
        attack_range = 0;
    }
}

void FpsNpc::on_frame() {
    patrol();
    // Needed besides the interval test, which may already have been met when the clock stopped.
    if (world().time().time_scale() <= 0) return;  // no blows while the game stands still
    if (FpsPlayer* p = player(); p && !p->dead() && can_strike(*p) &&
                                 world().time().time() + Time::kEpsilon >= last_strike_ + strike_interval)
        strike(*p);
}

void FpsNpc::on_disabled() {
    // on_frame no longer runs to steer the agent, so it is stopped here.
    halt();
}

FpsPlayer* FpsNpc::player() {
    // A set target decides alone: if neither it nor a parent has an FpsPlayer the result is null,
    // with no search by tag.
    if (target) return target->get_component_in_parent<FpsPlayer>();
    // Looked up again only when the one found before is gone or switched off.
    if (!found_ || !found_->active_and_enabled()) {
        found_.reset();
        for (SceneObject* o : world().find_all_with_tag("Player"))
            if (auto* p = o->get_component<FpsPlayer>(); p && p->active_and_enabled()) {
                found_.reset(p);
                break;
            }
    }
    return found_.get();
}

bool FpsNpc::can_strike(const FpsPlayer& p) const {
    if (!(attack_range > 0)) return false;
    const SceneObject& him = p.object();
    Vec3 eye = transform().position() + Vec3(0, eye_height, 0);
    // Aim at the middle of his capsule when he has one, else a metre above his feet.
    Vec3 aim = him.transform().position() + Vec3(0, 1, 0);
    if (auto* m = him.get_component<CharacterMover>()) aim = him.transform().position() + m->centre;
    Vec3 to = aim - eye;
    Vec3 flat(to.x, 0, to.z);
    // Measured between the two origins, height included, not from eye to aim point.
    if (distance(him.transform().position(), transform().position()) > attack_range) return false;
    // The cone is judged on the horizontal plane; a player straight above or below has no
    // direction there and passes.
    if (field_of_view < 360 && magnitude(flat) > 1e-4f) {
        Vec3 facing = project_on_plane(transform().forward(), Vec3(0, 1, 0));
        // Half to each side: a field_of_view of 120 sees up to 60 degrees left or right of
        // straight ahead.
        if (vec_angle(facing, flat) > 0.5f * field_of_view) return false;
    }
    // A clear line: the first solid thing the line meets, past the NPC's own colliders, is him.
    auto* physics = world().system_if_present<PhysicsWorld>();
    if (!physics) return true;
    float length = magnitude(to);
    if (length < 1e-4f) return true;
    for (const RaycastHit& hit :
         physics->raycast_all(eye, to, length, kDefaultRaycastMask, QueryTriggers::Ignore)) {
        const Collider* c = hit.collider.get();
        if (!c) continue;
        const SceneObject& o = c->object();
        if (&o == &object() || o.is_descendant_of(object())) continue;
        // The first hit that is not the NPC's own gives the answer, so a wall in front of him
        // blocks the blow.
        return &o == &him || o.is_descendant_of(him);
    }
    // Nothing solid on the line: he has no collider there, and nothing stands between.
    return true;
}

void FpsNpc::strike(FpsPlayer& p) {
    last_strike_ = world().time().time();
    ++strikes_;
    log_info("{} strikes {}", object().path(), p.object().path());
    p.apply_damage(damage_per_strike, &object(), true);
}

void FpsNpc::patrol() {
    NavAgent* agent = get_component<NavAgent>();
    bool any = std::any_of(waypoints.begin(), waypoints.end(), [](const ObjectRef& w) { return bool(w); });
    // Checked every frame, so changing either flag starts or stops the patrol on the next one.
    if (!walk_on_patrol || stand_watch || !any || !agent) {
        if (!agent && walk_on_patrol && any && !warned_no_agent_) {
            warned_no_agent_ = true;
            log_warning("FpsNpc on \"{}\": no NavAgent on the object: it cannot walk its patrol",
                        object().path());
        }
        halt();
        return;
    }
    // Runs only on the change from standing to walking; a heading kept from before the halt makes
    // it "walks on".
    if (!patrolling_) {
        patrolling_ = true;
        agent->set_is_stopped(false);
        log_info("{} {}", object().path(), heading_set_ ? "walks on" : "starts its patrol");
    }
    // Empty waypoints (their objects gone) are passed over.
    const int n = int(waypoints.size());
    // At least one waypoint is live here, so the loop ends on it: with only number 0 left and
    // current_ at 1, it goes to 2, then 0. Clearing heading_set_ has the new goal sent to the
    // agent.
    for (int tries = 0; tries < n && !waypoints[size_t(current_ % n)]; ++tries) {
        current_ = (current_ + 1) % n;
        heading_set_ = false;
    }
    // Brings the index back into range if the list has become shorter.
    current_ %= n;
    SceneObject* goal = waypoints[size_t(current_)].get();
    if (!heading_set_) {
        // current_ is left alone, so the same waypoint is tried again each frame until the agent
        // is on the mesh.
        if (!agent->is_on_nav_mesh()) return;  // not placed yet (the mesh bakes after loading)
        heading_set_ = agent->set_destination(goal->transform().position());
        if (!heading_set_) {
            if (!warned_unreachable_)
                log_warning(
                    "FpsNpc on \"{}\": waypoint \"{}\" cannot be reached on the navigation mesh; skipped",
                    object().path(), goal->path());
            warned_unreachable_ = true;
            // One waypoint is tried per frame; the next gets its turn on the following one.
            current_ = (current_ + 1) % n;
        }
        return;
    }
    Vec3 off = goal->transform().position() - transform().position();
    // Height is ignored, so a marker hung above the ground can still be reached.
    off.y = 0;
    // The agent's remaining distance counts too, for a path that ends short of the waypoint
    // itself.
    if (magnitude(off) <= arrive_distance || agent->remaining_distance() <= arrive_distance) {
        // Wraps to the start after the last; a lone waypoint becomes its own successor and is set
        // as the destination again.
        current_ = (current_ + 1) % n;
        heading_set_ = false;
    }
}

void FpsNpc::halt() {
    // patrol() calls this on every idle frame; only the first after walking stops the agent and
    // logs.
    if (!patrolling_) return;
    patrolling_ = false;
    if (auto* agent = get_component<NavAgent>()) agent->set_is_stopped(true);
    log_info("{} {}", object().path(), stand_watch ? "stands watch" : "stops its patrol");
}

}  // namespace si
