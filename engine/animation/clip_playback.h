#pragma once
// The two halves of playing a clip, shared by legacy animation states and animator states:
// ClipPlayback moves a clip's time and says which events were passed; ClipBinding writes the
// sampled curves onto the animated object and its children.

#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/ref.h"

namespace si {

class Component;
class SceneObject;
struct FieldInfo;
class AnimatedPropertySink;

// Events fire once per pass over their time, in the direction of travel. A pass that starts at a
// start point (a fresh play, a rewind, a loop coming round) includes events at that very time;
// every other stretch of travel takes events after where it starts up to and including where it
// ends. So an event at 0 fires when a clip starts, one at the end fires when a play-once clip
// reaches it, and a ping-pong clip fires its end event once at the turn.
class ClipPlayback {
public:
    double time = 0;             // where the clip is, always within [0, length]
    bool backwards = false;      // ping-pong: on the way back
    bool include_start = true;   // the next stretch also takes events exactly at its start
    bool pending_start = false;  // (re)started at a far end: the first move starts from the other end
    double travelled = 0;        // clip seconds moved since the last restart (animator exit times)

    // Back to time 0 as a fresh pass.
    void restart();
    // Marks a start: when the first move finds the clip at the end it is heading for (a play-once
    // clip that ran out, or a fresh clip played backwards), it starts from the other end.
    void request_start() { pending_start = true; }
    // Moves by delta clip seconds (negative runs backwards) and appends the events passed, in
    // order. wrap must not be Default. True when a play-once clip reached its end (it stays there).
    bool advance(const AnimationClip& clip, WrapMode wrap, double delta,
                 std::vector<const AnimationEvent*>& passed);
    // Travel since the restart over the clip's length (2.5 = half way through the third pass).
    double normalized_travel(const AnimationClip* clip) const;
};

// Where each curve of one clip writes, found on first use below the animated object.
class ClipBinding {
public:
    // Writes every curve at `time`. `owner` (the playing component) names the faults in the log,
    // each once: a missing child, component, field or material property.
    void apply(const AnimationClip& clip, double time, Component& owner);

private:
    struct Target {
        bool resolved = false;
        bool dead = false;  // reported, never written again
        ObjectRef object;
        Ref<Component> component;
        AnimatedPropertySink* sink = nullptr;
        const FieldInfo* field = nullptr;
    };
    bool resolve(const AnimationClip& clip, const AnimationCurve& curve, Target& t, Component& owner);
    void fault(const AnimationClip& clip, const AnimationCurve& curve, Target& t, Component& owner,
               const std::string& what);

    const AnimationClip* bound_to_ = nullptr;
    std::vector<Target> targets_;
};

// Sends each passed event as a message to the owner's object, stopping if the owner goes away or
// `still_same()` says the playback was restarted or stopped by an earlier event.
template <typename StillSame>
void fire_events(Component& owner, const std::vector<const AnimationEvent*>& events, StillSame still_same);

}  // namespace si

#include "engine/scene/scene_object.h"

namespace si {

template <typename StillSame>
void fire_events(Component& owner, const std::vector<const AnimationEvent*>& events, StillSame still_same) {
    Ref<Component> alive(&owner);
    for (const AnimationEvent* e : events) {
        if (!alive || !still_same()) return;
        // A copy: the operation may destroy the owner, and with it the clip the event lives in.
        AnimationEvent event = *e;
        owner.object().send_message(event.operation, event.arg);
    }
}

}  // namespace si
