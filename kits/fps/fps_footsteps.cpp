/*
 * Each frame on_frame adds the horizontal distance moved since the last one to walked_, and when
 * that reaches stride it plays one clip, chosen by surface_underfoot and clip_for. Distance counts
 * only while an FpsWalker on the same object is grounded and not swimming; otherwise the tally
 * goes back to zero. FootstepSurface is plain data, read off whatever the downward ray meets.
 */
#include "kits/fps/fps_footsteps.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_walker.h"

namespace si {

namespace {
// How far below the walker's feet the ground is looked for.
constexpr float kGroundProbe = 0.6f;
}  // namespace

void FootstepSurface::describe(TypeBuilder<FootstepSurface>& t) {
    t.field("surface", &FootstepSurface::surface)
        .about("the ground this collider's object (and its children) is, for the step sounds");
}

void FpsFootsteps::describe(TypeBuilder<FpsFootsteps>& t) {
    t.field("audio", &FpsFootsteps::audio).about("the source that plays the steps");
    t.field("sand", &FpsFootsteps::sand).about("a step on sand");
    t.field("grass", &FpsFootsteps::grass).about("a step on grass");
    t.field("wood", &FpsFootsteps::wood).about("a step on wood");
    t.field("default_surface", &FpsFootsteps::default_surface).about("ground without a FootstepSurface");
    t.field("stride", &FpsFootsteps::stride).about("metres walked between steps");
    t.field("volume", &FpsFootsteps::volume).about("of a step, 0 to 1");
    t.field("crouch_volume", &FpsFootsteps::crouch_volume).about("of a step crouched, 0 to 1");
}

void FpsFootsteps::on_enabled() {
    // Taken afresh, so that movement made while the component was off is not counted as walking.
    last_position_ = transform().position();
    walked_ = 0;
}

GroundSurface FpsFootsteps::surface_underfoot() const {
    auto* physics = world().system_if_present<PhysicsWorld>();
    if (!physics) return default_surface;
    // From a little above the feet, so that the walker's own capsule bottom is not in the way.
    const Vec3 from = transform().position() + Vec3(0, 0.3f, 0);
    // The ray starts 0.3 m up and is 0.9 m long, so it reaches 0.6 m below the object's origin.
    for (const RaycastHit& hit : physics->raycast_all(from, Vec3(0, -1, 0), 0.3f + kGroundProbe,
                                                      kDefaultRaycastMask, QueryTriggers::Ignore)) {
        SceneObject* o = hit.object();
        if (!o || o == &object() || o->is_descendant_of(object())) continue;
        for (SceneObject* at = o; at; at = at->parent())
            if (auto* s = at->get_component<FootstepSurface>()) return s->surface;
        // The first hit that is not the walker settles it: colliders further down the list are not
        // asked, even if they have a FootstepSurface.
        return default_surface;
    }
    return default_surface;
}

AudioClipRef FpsFootsteps::clip_for(GroundSurface s) const {
    switch (s) {
        case GroundSurface::Sand:
            return sand;
        case GroundSurface::Grass:
            return grass;
        case GroundSurface::Wood:
            return wood;
    }
    return sand;
}

void FpsFootsteps::on_frame() {
    const Vec3 now = transform().position();
    Vec3 moved = now - last_position_;
    // Updated ahead of every early return, so that a fall or a teleport is not added to a later
    // frame's distance.
    last_position_ = now;
    moved.y = 0;
    const auto* walker = get_component<FpsWalker>();
    if (!walker || !walker->grounded() || walker->swimming()) {
        walked_ = 0;
        return;
    }
    const float distance = glm::length(moved);
    // A jump in position (a respawn, a teleport) is no walking.
    if (!std::isfinite(distance) || distance > 2.0f) return;
    walked_ += distance;
    // A stride of 0 or less, or NaN, gives no steps and never reaches fmod.
    if (!(stride > 0) || walked_ < stride) return;
    // The remainder carries over: with a stride of 1.6, 1.5 m walked plus 0.3 m gives one step and
    // leaves 0.2 m.
    walked_ = std::fmod(walked_, stride);
    // Counted even when there is no source or clip to play.
    ++steps_;
    AudioSource* out = audio.get();
    AudioClipRef clip = clip_for(surface_underfoot());
    if (out && clip) out->play_one_shot(clip, walker->crouched ? crouch_volume : volume);
}

}  // namespace si
