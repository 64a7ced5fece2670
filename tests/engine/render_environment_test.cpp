// What a frame records of the scene's look besides its objects: the Environment (sky, fog,
// ambient light, shadows) and the time; lights wavering like flames; particles that shrink and
// fade over their life.

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/light_flicker.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

using test::run_frames;

TEST(RenderEnvironment, TheFrameCarriesTheFirstEnabledEnvironmentElseTheDefaultsAndTheUnscaledTime) {
    World w;
    w.create_object("Camera").add_component<Camera>();
    run_frames(w, 1);
    // A default-constructed state is the reference, so the test stays valid if the engine's
    // default fog density changes.
    const EnvironmentState defaults;
    EXPECT_EQ(w.system<RenderSystem>().last_frame().environment.fog_density, defaults.fog_density);
    EXPECT_EQ(w.system<RenderSystem>().last_frame().environment.shadow_strength, 0.0f)
        << "no shadows by default";

    SceneObject& dusk = w.create_object("Dusk");
    auto& e = dusk.add_component<Environment>();
    e.fog_density = 0.02f;
    e.sky_top = Color{0.2f, 0.1f, 0.3f, 1};
    e.shadow_strength = 0.8f;
    // Both environments are enabled and differ in fog density, so reading 0.02 rather than 0.5
    // shows that the earlier one was taken and that the two were not blended.
    auto& second = w.create_object("Noon").add_component<Environment>();
    second.fog_density = 0.5f;
    w.time().set_time_scale(0);  // waves keep moving in a paused game: unscaled time
    run_frames(w, 3);
    const RenderFrame& f = w.system<RenderSystem>().last_frame();
    EXPECT_FLOAT_EQ(f.environment.fog_density, 0.02f);
    EXPECT_EQ(f.environment.sky_top, (Color{0.2f, 0.1f, 0.3f, 1}));
    EXPECT_FLOAT_EQ(f.environment.shadow_strength, 0.8f);
    // One frame ran before the time scale became 0 and three after it. At 1/60 s per frame the
    // unscaled time is 4/60, whereas a scaled clock would have stopped at 1/60.
    EXPECT_NEAR(f.time, 4.0 / 60.0, 1e-9);

    dusk.set_active(false);
    run_frames(w, 1);
    EXPECT_FLOAT_EQ(w.system<RenderSystem>().last_frame().environment.fog_density, 0.5f)
        << "the next one counts";
    second.set_enabled(false);
    run_frames(w, 1);
    EXPECT_EQ(w.system<RenderSystem>().last_frame().environment.fog_density, defaults.fog_density);
}

TEST(LightFlicker, AFlameWaversAroundItsLightsIntensityTheSameWayForTheSameSeed) {
    auto intensities = [](uint32_t seed) {
        // A new World per call keeps the runs apart, so the seed is the one input that differs
        // between them.
        World w;
        SceneObject& fire = w.create_object("Fire");
        // The object stays inactive while its components are set up, so that it goes live with
        // intensity 2, the amount and the seed already in place.
        fire.set_active(false);
        auto& light = fire.add_component<Light>();
        light.intensity = 2;
        auto& flicker = fire.add_component<LightFlicker>();
        flicker.amount = 0.25f;
        flicker.seed = seed;
        fire.set_active(true);
        std::vector<float> out;
        for (int i = 0; i < 120; ++i) {
            run_frames(w, 1);
            out.push_back(light.intensity);
        }
        return out;
    };
    const auto a = intensities(3), b = intensities(3), c = intensities(4);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    float lo = 1e9f, hi = -1e9f;
    for (float v : a) lo = std::min(lo, v), hi = std::max(hi, v);
    // The amount is a fraction of the light's own intensity: 2 with 0.25 may range from 1.5 to
    // 2.5. The 1e-4 allows for float rounding.
    EXPECT_GE(lo, 2.0f * 0.75f - 1e-4f);
    EXPECT_LE(hi, 2.0f * 1.25f + 1e-4f);
    EXPECT_GT(hi - lo, 0.2f) << "it visibly wavers over two seconds";
}

TEST(ParticleSystem, OverTheirLifeParticlesGoFromTheStartSizeAndColourToTheEndOnes) {
    World w;
    SceneObject& o = w.create_object("Flame");
    o.set_active(false);
    auto& ps = o.add_component<ParticleSystem>();
    // With no steady emission and a burst of one there is exactly one particle, so index 0 below
    // means the same particle in the draw item and in the system.
    ps.emission_rate = 0;
    ps.burst_count = 1;
    ps.start_speed = 0;
    ps.start_lifetime = 1;
    ps.start_size = 1;
    ps.start_color = Color{1, 0.5f, 0, 1};
    ps.over_lifetime = true;
    ps.end_size = 0.2f;
    ps.end_color = Color{0.5f, 0, 0, 0};
    o.set_active(true);
    w.create_object("Camera").add_component<Camera>().transform().set_position(Vec3(0, 0, -5));
    ps.simulate(0.5f);
    DrawItem item;
    ASSERT_TRUE(ps.build_draw(item));
    ASSERT_EQ(item.particles.size(), 1u);
    // The fraction is read from the particle instead of being assumed to be 0.5, so the test does
    // not depend on how simulate divides its time. At t = 0.5 the size would be 1 - 0.8 * 0.5 =
    // 0.6, the alpha 0.5 and the green 0.25.
    const float t = ps.particles()[0].age / ps.particles()[0].lifetime;
    EXPECT_NEAR(item.particles[0].size, 1.0f + (0.2f - 1.0f) * t, 1e-5f);
    EXPECT_NEAR(item.particles[0].color.a, 1.0f - t, 1e-5f);
    EXPECT_NEAR(item.particles[0].color.g, 0.5f * (1.0f - t), 1e-5f);
    // Near t = 0 the checks above would pass with the start values alone, so the particle must
    // really have aged.
    EXPECT_GT(t, 0.4f);
}

}  // namespace
}  // namespace si
