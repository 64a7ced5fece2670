/*
 * Keeps a point on the nav mesh in a Detour path corridor and walks the object along it. place()
 * is the gate: it binds the agent to the current bake and must succeed before the corridor is
 * used. plan() fills the corridor with polygons, and steer() turns it into corners, remaining
 * distance and desired velocity. on_frame() first takes in where the object went, then steers,
 * accelerates, moves the corridor and finally the object. State lives in NavAgentState, so Detour
 * types stay out of the header; whatever changes the path or position calls steer() afterwards to
 * refresh the cached results.
 */
#include "engine/navigation/nav_agent.h"

#include <DetourPathCorridor.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/navigation/nav_mesh_internal.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/character_mover.h"
#include "engine/scene/world.h"

namespace si {

namespace {
const Vec3 kSearch(2.0f, 4.0f, 2.0f);         // how far off the mesh an agent or a target may be
const Vec3 kWideSearch(10.0f, 20.0f, 10.0f);  // a target on a roof or a rock: the nearest floor
// Infinity makes a test such as "remaining_distance() < 1" false while there is no path, where 0
// would read as arrived.
constexpr float kNoPath = std::numeric_limits<float>::infinity();

// Height is left out because the object may stand on real ground a little above or below the mesh.
float flat_distance(Vec3 a, Vec3 b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}
}  // namespace

struct NavAgentState {
    NavigationWorld* nav = nullptr;
    dtPathCorridor corridor;
    bool placed = false;
    // The bake the corridor's polygon refs belong to; refs from one bake mean nothing in another.
    uint64_t version = 0;
    Vec3 pos{0.0f};  // on the mesh
    bool has_path = false;
    NavPathStatus status = NavPathStatus::Invalid;
    // The caller's raw target, kept apart from destination (snapped, and cut short on a partial
    // path) so that a new bake can plan for the full target again.
    Vec3 requested{0.0f};
    Vec3 destination{0.0f};
    Vec3 desired{0.0f};
    Vec3 velocity{0.0f};
    float remaining = kNoPath;
    std::vector<Vec3> corners;
    bool stopped = false;
    bool warned = false;

    // Asked for afresh by each method, not stored, because every bake replaces the Detour object.
    const NavMesh::Detour* detour() const { return nav && nav->ready() ? nav->nav_mesh().detour() : nullptr; }

    // Plans from the corridor's first polygon, so place() must have run. The corridor and path
    // fields change only after the search succeeds, so a failure leaves the old path in use.
    bool plan(Vec3 target) {
        const NavMesh::Detour* d = detour();
        if (!d || !placed) return false;
        Vec3 end;
        dtPolyRef end_ref = nearest_poly(*d, target, kSearch, &end);
        if (!end_ref) end_ref = nearest_poly(*d, target, kWideSearch, &end);
        if (!end_ref) return false;
        // Saves a search when a caller sets the same target every frame. On a partial path
        // destination is the shortened end, so an unreachable target normally gets planned again.
        if (has_path && glm::length(end - destination) < 1e-4f) return true;  // the same place again
        std::vector<dtPolyRef> polys(kMaxPathPolys);
        int n = 0;
        const float sp[3] = {pos.x, pos.y, pos.z};
        float ep[3] = {end.x, end.y, end.z};
        dtStatus st = d->query->findPath(corridor.getFirstPoly(), end_ref, sp, ep, &d->filter, polys.data(),
                                         &n, kMaxPathPolys);
        if (dtStatusFailed(st) || n == 0) return false;
        // findPath succeeds even when it can't reach the target, ending at the closest polygon it
        // found; the last polygon tells the two cases apart.
        bool partial = polys[n - 1] != end_ref;
        if (partial) {
            float closest[3];
            d->query->closestPointOnPoly(polys[n - 1], ep, closest, nullptr);
            dtVcopy(ep, closest);
        }
        corridor.setCorridor(ep, polys.data(), n);
        has_path = true;
        destination = Vec3(ep[0], ep[1], ep[2]);
        status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
        return true;
    }
};

void NavAgent::describe(TypeBuilder<NavAgent>& t) {
    t.field("speed", &NavAgent::speed).about("top speed along the path, metres per second");
    t.field("acceleration", &NavAgent::acceleration)
        .about("the most the speed changes, metres per second squared");
    t.field("angular_speed", &NavAgent::angular_speed)
        .about("how fast it turns towards where it goes, degrees per second");
    t.field("stopping_distance", &NavAgent::stopping_distance)
        .about("stops this far (along the path) before the destination, metres");
    t.field("auto_braking", &NavAgent::auto_braking)
        .about("slows down for the end of the path instead of running past it");
    t.field("base_offset", &NavAgent::base_offset)
        .about("height of the object's origin above the nav mesh, metres");
    t.field("update_position", &NavAgent::update_position)
        .about("whether the agent moves its object itself (through its CharacterMover if it has one)");
    t.field("update_rotation", &NavAgent::update_rotation)
        .about("whether the agent turns its object towards where it goes");
}

NavAgent::NavAgent() : s_(std::make_unique<NavAgentState>()) {
    // The corridor allocates its polygon buffer here, and reset() and setCorridor() need it.
    s_->corridor.init(kMaxPathPolys);
}
NavAgent::~NavAgent() = default;

void NavAgent::on_enabled() {
    s_->nav = &world().system<NavigationWorld>();
    s_->placed = false;
}

// The stopped flag and the requested target survive, so an agent stopped before being disabled is
// still stopped when enabled again.
void NavAgent::on_disabled() {
    s_->placed = false;
    s_->has_path = false;
    s_->remaining = kNoPath;
    s_->desired = s_->velocity = Vec3(0.0f);
    s_->corners.clear();
}

// Cheap when nothing changed: it searches the mesh only if the agent is unplaced or the version
// moved on.
bool NavAgent::place() {
    NavAgentState& s = *s_;
    if (!s.nav) s.nav = &world().system<NavigationWorld>();
    s.nav->ensure_built();
    const NavMesh::Detour* d = s.detour();
    if (!d) return false;
    if (s.placed && s.version == s.nav->version()) return true;
    Vec3 feet = transform().position() - Vec3(0.0f, base_offset, 0.0f);
    Vec3 on;
    dtPolyRef ref = nearest_poly(*d, feet, kSearch, &on);
    if (!ref) {
        // Warns once per spell off the mesh, since on_frame() retries every frame; a successful
        // placement arms the warning again.
        if (!s.warned)
            log_warning("NavAgent on \"{}\": not on the nav mesh (nothing walkable near {})", object().path(),
                        to_string(feet));
        s.warned = true;
        s.placed = false;
        return false;
    }
    const float p[3] = {on.x, on.y, on.z};
    s.corridor.reset(ref, p);
    s.pos = on;
    s.placed = true;
    s.warned = false;
    // has_path is cleared before planning, otherwise plan() could take its "same place" shortcut
    // and keep a corridor that reset() has just emptied.
    bool had_path = s.has_path;
    s.has_path = false;
    s.version = s.nav->version();
    // A new bake: walk on to where we were going.
    if (had_path) s.plan(s.requested);
    return true;
}

// Safe to call at any time: without a path, a placement or a mesh it reports no path and asks for
// no velocity.
void NavAgent::steer() {
    NavAgentState& s = *s_;
    s.corners.clear();
    const NavMesh::Detour* d = s.detour();
    if (!s.has_path || !s.placed || !d) {
        s.remaining = kNoPath;
        s.desired = Vec3(0.0f);
        return;
    }
    std::vector<float> pts(size_t(kMaxPathCorners) * 3);
    std::vector<unsigned char> flags(kMaxPathCorners);
    std::vector<dtPolyRef> refs(kMaxPathCorners);
    int n =
        s.corridor.findCorners(pts.data(), flags.data(), refs.data(), kMaxPathCorners, d->query, &d->filter);
    float remaining = 0.0f;
    Vec3 prev = s.pos;
    for (int i = 0; i < n; ++i) {
        Vec3 c(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
        remaining += glm::length(c - prev);
        prev = c;
        s.corners.push_back(c);
    }
    s.remaining = remaining;
    if (s.stopped || speed <= 0.0f || s.corners.empty() || remaining <= std::max(stopping_distance, 0.0f)) {
        s.desired = Vec3(0.0f);
        return;
    }
    float target_speed = speed;
    // Braking uses v = sqrt(2 * a * d), the speed from which deceleration a stops within d. With
    // acceleration 8 and 0.25 left, that is sqrt(4) = 2; at speed 3.5 braking begins about 0.77
    // before the stop.
    if (auto_braking)
        target_speed =
            std::min(speed, std::sqrt(2.0f * std::max(acceleration, 1e-3f) *
                                      std::max(0.0f, remaining - std::max(stopping_distance, 0.0f))));
    s.desired = normalized(s.corners[0] - s.pos) * target_speed;
}

void NavAgent::put_object(Vec3 on_mesh) {
    Vec3 target = on_mesh + Vec3(0.0f, base_offset, 0.0f);
    Vec3 now = transform().position();
    CharacterMover* mover = object().get_component<CharacterMover>();
    // The downward push is at least 0.1, so the mover follows slopes and steps down instead of
    // floating. Walls may hold it short of the target; on_frame() then pulls the corridor back to
    // the object.
    if (mover && mover->registered()) {
        // The mover keeps to the real ground: across as the path says, and down onto the floor.
        mover->move(Vec3(target.x - now.x, -std::max(mover->step_offset, 0.1f), target.z - now.z));
    } else {
        transform().set_position(target);
    }
}

void NavAgent::on_frame() {
    NavAgentState& s = *s_;
    if (!place()) return;
    const NavMesh::Detour* d = s.detour();
    const float dt = float(world().time().delta_time());
    // Follow the object wherever it went since (by hand, by a controller, or held back by a wall).
    Vec3 feet = transform().position() - Vec3(0.0f, base_offset, 0.0f);
    if (flat_distance(feet, s.pos) > 1e-5f) {
        const float p[3] = {feet.x, feet.y, feet.z};
        s.corridor.movePosition(p, d->query, &d->filter);
        const float* q = s.corridor.getPos();
        s.pos = Vec3(q[0], q[1], q[2]);
    }
    steer();
    // At acceleration 8 and a frame of 0.05 s the velocity changes by at most 0.4.
    s.velocity = move_towards(s.velocity, s.desired, std::max(acceleration, 0.0f) * dt);
    if (update_position && dt > 0.0f) {
        Vec3 step = s.velocity * dt;
        bool at_end = false;
        // A single corner left means it is the path's end. With 0.1 to go and a step of 0.17, the
        // step is cut to 0.1; at earlier corners no cut is made.
        if (s.has_path && s.corners.size() == 1 && glm::length(step) >= glm::length(s.corners[0] - s.pos)) {
            step = s.corners[0] - s.pos;  // never past the end
            at_end = true;
        }
        if (glm::length(step) > 0.0f) {
            Vec3 next = s.pos + step;
            const float p[3] = {next.x, next.y, next.z};
            // movePosition() slides along the surface and stops at mesh borders, so the position
            // is read back rather than taken from next.
            s.corridor.movePosition(p, d->query, &d->filter);
            const float* q = s.corridor.getPos();
            s.pos = Vec3(q[0], q[1], q[2]);
            put_object(s.pos);
        }
        if (at_end) s.velocity = Vec3(0.0f);
        Vec3 flat(s.velocity.x, 0.0f, s.velocity.z);
        // Below 0.01 the direction is mostly noise, so the object keeps its heading. Only the flat
        // part counts, which keeps it upright on slopes.
        if (update_rotation && glm::length(flat) > 0.01f)
            transform().set_rotation(
                rotate_towards(transform().rotation(), look_rotation(flat), angular_speed * dt));
        // Steered again so that corners and remaining distance describe the position after the
        // move.
        steer();
    }
}

bool NavAgent::set_destination(Vec3 target) {
    if (!place()) return false;
    s_->requested = target;
    if (!s_->plan(target)) return false;
    steer();
    return true;
}

Vec3 NavAgent::destination() const {
    return s_->has_path ? s_->destination : s_->requested;
}
bool NavAgent::has_path() const {
    return s_->has_path;
}
NavPathStatus NavAgent::path_status() const {
    return s_->has_path ? s_->status : NavPathStatus::Invalid;
}
float NavAgent::remaining_distance() const {
    return s_->remaining;
}
Vec3 NavAgent::desired_velocity() const {
    return s_->desired;
}
Vec3 NavAgent::velocity() const {
    return s_->velocity;
}
bool NavAgent::is_stopped() const {
    return s_->stopped;
}

void NavAgent::set_is_stopped(bool stopped) {
    s_->stopped = stopped;
    steer();
}

void NavAgent::reset_path() {
    s_->has_path = false;
    steer();
}

// Doesn't go through place(), which would demand that the object's present position be near the
// mesh. Nothing changes when no polygon is near the target.
bool NavAgent::warp(Vec3 position) {
    NavAgentState& s = *s_;
    if (!s.nav) s.nav = &world().system<NavigationWorld>();
    s.nav->ensure_built();
    const NavMesh::Detour* d = s.detour();
    if (!d) return false;
    Vec3 on;
    dtPolyRef ref = nearest_poly(*d, position, kSearch, &on);
    if (!ref) return false;
    const float p[3] = {on.x, on.y, on.z};
    s.corridor.reset(ref, p);
    s.pos = on;
    s.placed = true;
    s.version = s.nav->version();
    s.has_path = false;
    s.velocity = Vec3(0.0f);
    // Set directly even with a CharacterMover, as a sweep would stop at whatever lies between.
    transform().set_position(on + Vec3(0.0f, base_offset, 0.0f));
    steer();
    return true;
}

// Keeps the path: the corridor's start shifts with the agent, and steer() finds the corners from
// there.
void NavAgent::move(Vec3 offset) {
    NavAgentState& s = *s_;
    if (!place()) return;
    const NavMesh::Detour* d = s.detour();
    Vec3 next = s.pos + offset;
    const float p[3] = {next.x, next.y, next.z};
    s.corridor.movePosition(p, d->query, &d->filter);
    const float* q = s.corridor.getPos();
    s.pos = Vec3(q[0], q[1], q[2]);
    put_object(s.pos);
    steer();
}

// Tells the result of the last placement; it doesn't search the mesh again.
bool NavAgent::is_on_nav_mesh() const {
    return s_->placed && s_->detour();
}
std::vector<Vec3> NavAgent::path_corners() const {
    return s_->corners;
}

}  // namespace si
