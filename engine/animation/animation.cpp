/*
 * Plays named clips on a scene object, with one state per clip name holding its time, speed and
 * wrap. The clip fields are turned into states lazily: the calls that need an up-to-date list go
 * through sync_states() first, so edits to the fields take effect at the next such call. Each
 * animate() moves the playing states on, writes their poses, and only then fires the events they
 * passed. A pass number in each state ties those events to the playback that produced them, so
 * halting, stopping, rewinding or seeking in between drops them.
 */
#include "engine/animation/animation.h"

#include <algorithm>

#include "engine/core/log.h"

namespace si {

// ----- AnimationState -----

AnimationState::AnimationState(std::string name, ClipRef clip, WrapMode wrap)
    : name_(std::move(name)), clip_(std::move(clip)) {
    set_wrap_mode(wrap);
}

// Clamps to the clip, so with a length of 2 s a request for 3 s lands on 2. The pending start is
// cleared too, so that the next advance goes on from this time, and the new pass drops events
// still waiting from the old position.
void AnimationState::set_time(double seconds) {
    playback_.time = std::clamp(seconds, 0.0, clip_->length());
    playback_.include_start = false;
    playback_.pending_start = false;
    playback_.backwards = false;
    new_pass();
}

// A clip of zero length reports 0 rather than dividing by zero.
double AnimationState::normalized_time() const {
    return clip_->length() > 0 ? playback_.time / clip_->length() : 0.0;
}

void AnimationState::set_normalized_time(double t) {
    set_time(t * clip_->length());
}

void AnimationState::set_enabled(bool on) {
    if (on)
        start();
    else
        halt();
}

// Does nothing while already playing, so playing a running clip again does not restart it.
void AnimationState::start() {
    if (playing_) return;
    playing_ = true;
    playback_.request_start();
}

// Keeps the current time; callers that also want a rewind restart the playback themselves.
void AnimationState::halt() {
    if (!playing_) return;
    playing_ = false;
    new_pass();
}

// ----- Animation -----

void Animation::describe(TypeBuilder<Animation>& t) {
    t.field("clip", &Animation::clip).about("the default clip (path or inline); empty: the first of clips");
    t.field("clips", &Animation::clips).about("the other clips, played by name");
    t.field("play_automatically", &Animation::play_automatically)
        .about("plays the default clip from its start whenever the component is enabled");
    t.field("wrap_mode", &Animation::wrap_mode).about("for clips whose wrap is Default (and then Once)");
    t.field("update_mode", &Animation::update_mode).about("Scaled or Unscaled time");
    t.operation("Play", &Animation::Play)
        .about("plays the named clip (empty: the default one), stopping the others");
    t.operation("Stop", &Animation::Stop).about("stops and rewinds every clip");
}

void Animation::warn_once(const std::string& key, const std::string& message) {
    // insert() reports true only for a key not yet in the set, so a problem met every frame is
    // logged once per component.
    if (warned_.insert(key).second) log_warning("Animation on \"{}\": {}", object().path(), message);
}

AnimationState* Animation::find(std::string_view name) const {
    for (auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

// Names are unique among the states: a second clip under a taken name is not added, and the caller
// gets the first one's state. A null clip adds nothing.
AnimationState* Animation::add_state(ClipRef c, std::string name) {
    if (!c) return nullptr;
    if (name.empty()) name = c->name();
    if (AnimationState* existing = find(name)) {
        if (existing->clip_ref() != c)
            warn_once("dup:" + name, fmt::format("two clips are named \"{}\"; the second is left out", name));
        return existing;
    }
    // Settled once, when the state is made, and before c is moved from below. The clip's own mode
    // wins over the component's.
    WrapMode wrap = c->wrap_mode() != WrapMode::Default ? c->wrap_mode() : wrap_mode;
    states_.push_back(
        std::unique_ptr<AnimationState>(new AnimationState(std::move(name), std::move(c), wrap)));
    return states_.back().get();
}

void Animation::sync_states() {
    // Cheap when nothing changed: one pointer compare per clip field entry.
    size_t want = 1 + clips.size();
    // Slot 0 stands for the default clip even when it is null, and the list follows from slot 1: a
    // default A with clips B and C gives A, B, C, so three entries. A changed list only adds
    // states; those of clips taken out of the fields stay.
    bool same = synced_.size() == want && synced_[0] == clip.get();
    for (size_t i = 0; same && i < clips.size(); ++i) same = synced_[i + 1] == clips[i].get();
    if (same) return;
    synced_.clear();
    synced_.push_back(clip.get());
    for (auto& c : clips) synced_.push_back(c.get());
    add_state(clip, {});
    for (auto& c : clips) add_state(c, {});
}

void Animation::add_clip(ClipRef c, std::string name) {
    sync_states();
    if (!c) {
        warn_once("null-clip", "add_clip was given no clip");
        return;
    }
    add_state(std::move(c), std::move(name));
}

AnimationState* Animation::default_state() {
    sync_states();
    if (clip) return find(clip->name());
    for (auto& c : clips)
        if (c) return find(c->name());
    // Reached when the fields hold no clip, so only states made through add_clip() or kept from
    // earlier fields can be left.
    return states_.empty() ? nullptr : states_.front().get();
}

AnimationState* Animation::state(std::string_view name) {
    sync_states();
    AnimationState* s = find(name);
    if (!s) warn_once("no:" + std::string(name), fmt::format("no clip \"{}\"", name));
    return s;
}

std::vector<AnimationState*> Animation::states() {
    sync_states();
    std::vector<AnimationState*> out;
    for (auto& s : states_) out.push_back(s.get());
    return out;
}

int Animation::clip_count() {
    sync_states();
    return int(states_.size());
}

bool Animation::play() {
    AnimationState* s = default_state();
    if (!s) {
        warn_once("no-default", "no default clip to play");
        return false;
    }
    return play(s->name());
}

bool Animation::play(std::string_view name) {
    AnimationState* s = state(name);
    if (!s) return false;
    for (auto& other : states_)
        if (other.get() != s && other->playing_) {
            // The others are rewound as well as halted. A state that is not playing is passed over
            // and keeps its time.
            other->halt();
            other->playback_.restart();
        }
    s->start();
    return true;
}

void Animation::Play(std::string name) {
    if (name.empty())
        play();
    else
        play(name);
}

void Animation::stop() {
    sync_states();
    for (auto& s : states_) {
        s->halt();
        s->playback_.restart();
        // Needed besides halt(), which returns early for a state that is not playing: a clip that
        // ended in this step may still have events waiting, and they must be dropped too.
        s->new_pass();
    }
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = state(name)) {
        s->halt();
        s->playback_.restart();
        s->new_pass();
    }
}

bool Animation::is_playing() const {
    for (auto& s : states_)
        if (s->playing_) return true;
    return false;
}

// Looks only at existing states, without syncing, and an unknown name is simply not playing, with
// no warning.
bool Animation::is_playing(std::string_view name) const {
    AnimationState* s = find(name);
    return s && s->playing_;
}

namespace {
void rewind_state(ClipPlayback& p, bool playing) {
    p.restart();
    // A playing clip at a negative speed goes on from its end, as a fresh play would.
    if (playing) p.request_start();
}
}  // namespace

void Animation::rewind() {
    sync_states();
    for (auto& s : states_) {
        rewind_state(s->playback_, s->playing_);
        s->new_pass();
    }
}

void Animation::rewind(std::string_view name) {
    if (AnimationState* s = state(name)) {
        rewind_state(s->playback_, s->playing_);
        s->new_pass();
    }
}

// Writes the playing states' poses at their current times, without moving time on or firing
// events.
void Animation::sample() {
    sync_states();
    Ref<Component> alive(this);
    for (size_t i = 0; i < states_.size() && alive; ++i) {
        AnimationState& s = *states_[i];
        if (s.playing_) s.binding_.apply(*s.clip_, s.playback_.time, *this);
    }
}

void Animation::on_enabled() {
    AnimatedComponent::on_enabled();
    if (!play_automatically) return;
    sync_states();
    AnimationState* s = default_state();
    if (!s) return;
    // Every time it is enabled the default clip plays from its start.
    stop();
    // This start takes effect because stop() has just cleared the playing flag; otherwise start()
    // would return early and a clip still marked as playing would go on from its old time.
    play(s->name());
}

void Animation::animate(double scaled_dt, double unscaled_dt) {
    sync_states();
    const double dt = update_mode == AnimationUpdateMode::Unscaled ? unscaled_dt : scaled_dt;
    Ref<Component> alive(this);
    // A slice of passed_ by index, since growth of that vector may move its elements. If the first
    // state passes 2 events and the second 3, the slices are (0, 2) and (2, 3).
    struct Passed {
        AnimationState* state;
        int pass;
        size_t first, count;
    };
    std::vector<Passed> fired;
    passed_.clear();
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = *states_[i];
        if (!s.playing_) continue;
        size_t first = passed_.size();
        bool ended = s.playback_.advance(*s.clip_, s.wrap_, dt * s.speed_, passed_);
        // Applied before the ended flag is acted on, so that a finishing clip still writes its
        // last pose. Writing may destroy this component, hence the check before its members are
        // touched again.
        s.binding_.apply(*s.clip_, s.playback_.time, *this);
        if (!alive) return;
        if (ended) s.playing_ = false;
        if (passed_.size() > first) fired.push_back({&s, s.pass_, first, passed_.size() - first});
    }
    // Events run after the poses are written, state by state; an event that stops or restarts a
    // state drops what that state had still to fire in this step.
    auto events = passed_;
    for (const Passed& p : fired) {
        if (!alive) return;
        std::vector<const AnimationEvent*> part(events.begin() + p.first, events.begin() + p.first + p.count);
        AnimationState* st = p.state;
        int pass = p.pass;
        // The test turns false once the state's pass differs from the one noted when its events
        // were collected.
        fire_events(*this, part, [&] { return st->pass_ == pass; });
    }
}

}  // namespace si
