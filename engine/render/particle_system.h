#pragma once
// Particles: emitted from the object's position while playing, moving in world space, so moving
// the object moves where new ones appear (sparks at a contact point). Simulated in scaled time in
// the frame's animation step, deterministically.
//
// Playing: from play() until stop(), or, when not looping, until `duration` has passed and the
// last particle has died. stop() ends emission; the particles already out live their lifetime
// (stop(true) removes them at once).

#include <vector>

#include "engine/math/math.h"
#include "engine/render/renderer.h"

namespace si {

class ParticleSystem : public Renderer {
public:
    static constexpr const char* kTypeName = "ParticleSystem";
    static void describe(TypeBuilder<ParticleSystem>& t);

    float duration = 5;
    bool loop = true;
    bool play_on_awake = true;
    float emission_rate = 10;  // particles per second
    int burst_count = 0;       // particles emitted at once when playing starts
    float start_lifetime = 1;  // seconds
    float start_speed = 5;     // units per second
    float start_size = 0.2f;
    Color start_color = Color::white;
    float cone_angle = 25;       // degrees around the object's forward axis
    float gravity_modifier = 0;  // times world gravity (9.81 down)
    int max_particles = 1000;
    // Flames and smoke: with over_lifetime on, each particle's size and colour go from the start
    // values to these over its life.
    bool over_lifetime = false;
    float end_size = 0;
    Color end_color = Color::clear;

    struct Particle {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0;
        float lifetime = 1;
    };

    void Play();
    void Stop();
    void play() { Play(); }
    void stop(bool clear = false);
    void clear() { particles_.clear(); }
    bool is_playing() const { return playing_; }
    bool is_emitting() const { return emitting_; }
    int particle_count() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }  // seconds since play(), wrapped by duration when looping

    // Advances by dt scaled seconds (the render system calls it every frame).
    void simulate(float dt);

    void on_enabled() override;

    Bounds world_bounds() const override;
    bool build_draw(DrawItem& item) const override;

private:
    void emit(int n);
    bool playing_ = false;
    bool emitting_ = false;
    bool started_ = false;
    float time_ = 0;
    float emit_carry_ = 0;
    std::vector<Particle> particles_;
    Random random_{0x5a17};
};

}  // namespace si
