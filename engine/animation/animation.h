#pragma once
// Legacy animation: clips played by name on the component's object and its children.
//
// Each clip has a state (time, speed, wrap mode, playing or not). play(name) starts a clip and
// stops the others; a clip that is already playing goes on where it is. A play-once clip stops at
// its end and reports not playing; its pose and its time stay at the end, and playing it again
// starts it over. A clip played at a negative speed runs backwards; started from its beginning it
// begins at its end and runs back to the start. stop() stops and rewinds. Time advances in the
// world's animation step.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_system.h"
#include "engine/animation/clip_playback.h"

namespace si {

class Animation;

class AnimationState {
public:
    const std::string& name() const { return name_; }
    const AnimationClip& clip() const { return *clip_; }
    const ClipRef& clip_ref() const { return clip_; }

    double length() const { return clip_->length(); }
    // Clip time in seconds, within [0, length]. Setting it jumps there: no events in between.
    double time() const { return playback_.time; }
    void set_time(double seconds);
    // Time over length (0 for a clip of no length).
    double normalized_time() const;
    void set_normalized_time(double t);
    // Clip seconds per second; 0 holds the clip where it is, negative runs it backwards.
    float speed() const { return speed_; }
    void set_speed(float s) { speed_ = s; }
    // Playing. Switching on starts the clip without stopping the others; off holds it where it is.
    bool enabled() const { return playing_; }
    void set_enabled(bool on);
    // Never Default: a clip without a wrap mode of its own takes the component's, else Once.
    WrapMode wrap_mode() const { return wrap_; }
    void set_wrap_mode(WrapMode w) { wrap_ = w == WrapMode::Default ? WrapMode::Once : w; }

private:
    friend class Animation;
    AnimationState(std::string name, ClipRef clip, WrapMode wrap);
    void start();  // playing from where it is (from the start if it ran out)
    void halt();   // not playing; the time stays
    void new_pass() { ++pass_; }

    std::string name_;
    ClipRef clip_;
    ClipPlayback playback_;
    ClipBinding binding_;
    float speed_ = 1;
    WrapMode wrap_ = WrapMode::Once;
    bool playing_ = false;
    int pass_ = 0;  // changes when the state is stopped, rewound or moved by hand
};

class Animation : public AnimatedComponent {
public:
    static constexpr const char* kTypeName = "Animation";

    ClipRef clip;                            // the default clip; unset means the first of `clips`
    std::vector<ClipRef> clips;              // every other clip, played by name
    bool play_automatically = true;          // play the default clip from its start whenever enabled
    WrapMode wrap_mode = WrapMode::Default;  // for clips without a wrap mode of their own
    AnimationUpdateMode update_mode = AnimationUpdateMode::Scaled;

    static void describe(TypeBuilder<Animation>& t);

    // The default clip, or the clip of that name; false (with a warning, once per name) when there
    // is none. The other clips stop.
    bool play();
    bool play(std::string_view name);
    // Stops and rewinds every clip, or one.
    void stop();
    void stop(std::string_view name);
    bool is_playing() const;
    bool is_playing(std::string_view name) const;
    // Back to time 0 without changing whether they play.
    void rewind();
    void rewind(std::string_view name);
    // Writes the pose of every playing clip at its current time, without moving time or firing events.
    void sample();

    // A clip's state; nullptr (with a warning, once per name) when there is no clip of that name.
    AnimationState* state(std::string_view name);
    AnimationState* default_state();
    std::vector<AnimationState*> states();
    int clip_count();
    // Adds a clip in code, under its own name or another one.
    void add_clip(ClipRef clip, std::string name = {});

    void on_enabled() override;
    void animate(double scaled_dt, double unscaled_dt) override;

private:
    // States follow the clip fields, which scene data or code may fill after the component exists.
    void sync_states();
    AnimationState* find(std::string_view name) const;
    AnimationState* add_state(ClipRef clip, std::string name);
    void warn_once(const std::string& key, const std::string& message);
    void Play(std::string name);  // the "Play" operation: empty means the default clip
    void Stop() { stop(); }

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<const AnimationClip*> synced_;  // the clip fields as last seen
    std::set<std::string> warned_;
    std::vector<const AnimationEvent*> passed_;
};

}  // namespace si
