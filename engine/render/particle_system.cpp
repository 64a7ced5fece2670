/*
 * Emits, moves and retires particles in world space and turns them into one draw item. Play()
 * resets the clock and fires the burst; each simulate() then moves the particles already out,
 * drops the dead ones and emits new ones. emitting_ ends when a non-looping run reaches its
 * duration, while playing_ holds until the last particle has died.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace si {

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
    t.inherit<Renderer>();
    t.field("duration", &ParticleSystem::duration).about("seconds one playing lasts when it does not loop");
    t.field("loop", &ParticleSystem::loop).about("keeps emitting until stopped");
    t.field("play_on_awake", &ParticleSystem::play_on_awake).about("plays whenever the component is enabled");
    t.field("emission_rate", &ParticleSystem::emission_rate).about("particles per second");
    t.field("burst_count", &ParticleSystem::burst_count)
        .about("particles emitted at once when it starts playing");
    t.field("start_lifetime", &ParticleSystem::start_lifetime).about("seconds a particle lives");
    t.field("start_speed", &ParticleSystem::start_speed).about("metres per second at emission");
    t.field("start_size", &ParticleSystem::start_size).about("metres across at emission");
    t.field("start_color", &ParticleSystem::start_color).about("colour at emission");
    t.field("cone_angle", &ParticleSystem::cone_angle)
        .about("spread about the object's forward axis, degrees");
    t.field("gravity_modifier", &ParticleSystem::gravity_modifier)
        .about("share of the world's gravity that pulls particles");
    t.field("max_particles", &ParticleSystem::max_particles).about("the most alive at once");
    t.field("over_lifetime", &ParticleSystem::over_lifetime)
        .about("takes each particle from its start size and colour to end_size and end_color over its life");
    t.field("end_size", &ParticleSystem::end_size)
        .about("metres across at the end of its life (with over_lifetime)");
    t.field("end_color", &ParticleSystem::end_color)
        .about("colour at the end of its life (with over_lifetime)");
    t.operation("Play", &ParticleSystem::Play).about("starts emitting");
    t.operation("Stop", &ParticleSystem::Stop).about("ends emission; particles out live on");
}

void ParticleSystem::on_enabled() {
    Renderer::on_enabled();
    // Enabling it again in the middle of a run neither restarts the clock nor repeats the burst.
    if (play_on_awake && !playing_) Play();
}

void ParticleSystem::Play() {
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    // Particles from an earlier run stay out, and the burst adds to them; only the clock and the
    // fraction owed are reset.
    emit_carry_ = 0;
    if (burst_count > 0) emit(burst_count);
}

void ParticleSystem::Stop() {
    stop(false);
}

void ParticleSystem::stop(bool clear_particles) {
    playing_ = false;
    emitting_ = false;
    if (clear_particles) particles_.clear();
}

void ParticleSystem::emit(int n) {
    Vec3 origin = transform().position();
    Quat rotation = transform().rotation();
    // The angle runs from the axis to the cone's side: 25 spreads 50 degrees across, 180 covers
    // every direction.
    float cos_max = std::cos(clamp(cone_angle, 0.0f, 180.0f) * deg2rad);
    // Particles beyond max_particles are dropped, not owed to a later step.
    for (int i = 0; i < n && int(particles_.size()) < max_particles; ++i) {
        // Uniform over the cone's cap.
        float cos_a = lerp(1.0f, cos_max, random_.value01());
        // Rounding can push the difference just below zero, and the square root would then be NaN.
        float sin_a = std::sqrt(std::max(0.0f, 1 - cos_a * cos_a));
        float b = random_.value01() * 2 * pi;
        Vec3 dir(sin_a * std::cos(b), sin_a * std::sin(b), cos_a);
        Particle p;
        p.position = origin;
        p.velocity = rotate(rotation, dir) * start_speed;
        // Keeps the division by lifetime in build_draw() away from zero.
        p.lifetime = std::max(start_lifetime, 1e-3f);
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    Vec3 gravity(0, -9.81f * gravity_modifier, 0);
    // Velocity is updated before position, so a step already uses the new speed. Emission comes
    // after this loop, so new particles stay at the origin until the next step.
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Done before emitting, so the dead make room under max_particles within the same step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (emitting_) {
        float step = dt;
        float span = std::max(duration, 1e-3f);
        // The last step emits only for the time left: with duration 5, time_ 4.75 and dt 0.5, step
        // is 0.25, which at 10 a second adds 2.5.
        if (!loop && time_ + dt >= span) {
            step = std::max(0.0f, span - time_);
            emitting_ = false;
        }
        time_ += dt;
        if (loop) time_ = std::fmod(time_, span);
        emit_carry_ += emission_rate * step;
        // The fraction is kept for later steps. At 10 a second and dt 0.0625, the first step
        // carries 0.625 and emits none; the second reaches 1.25, emits one and keeps 0.25.
        int n = int(emit_carry_);
        emit_carry_ -= float(n);
        emit(n);
    }
    // Checked after emitting, so particles born in the final step still count as playing.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Bounds ParticleSystem::world_bounds() const {
    Bounds b;
    for (const Particle& p : particles_) b.add(p.position);
    if (!b.empty()) {
        b.min -= Vec3(start_size);
        b.max += Vec3(start_size);
    }
    return b;
}

bool ParticleSystem::build_draw(DrawItem& item) const {
    if (particles_.empty()) return false;
    item.kind = DrawKind::Particles;
    item.particles.clear();
    item.particles.reserve(particles_.size());
    for (const Particle& p : particles_) {
        if (!over_lifetime) {
            item.particles.push_back({p.position, start_size, start_color});
            continue;
        }
        float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        item.particles.push_back(
            {p.position, lerp_unclamped(start_size, end_size, t), Color::lerp(start_color, end_color, t)});
    }
    return true;
}

}  // namespace si
