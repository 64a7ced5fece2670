// Footsteps: a step sound each stride walked, chosen by the FootstepSurface of the ground under
// the walker (found on the collider's object or a parent), none while standing, quieter crouched.

#include "kits/fps/fps_footsteps.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_walker.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;

AudioClipRef clip_named(const char* name) {
    return std::make_shared<AudioClip>(name, 1, 1000, std::vector<float>(300, 0.1f));
}

// A beach (no surface: the default, sand) up to z = 5, a meadow whose parent object says grass up
// to z = 15, then a jetty of wood; the player stands at the origin facing +Z.
struct Shore {
    World world;
    SceneObject& player = world.create_object("Player");
    FpsWalker* walker = nullptr;
    FpsFootsteps* steps = nullptr;
    AudioClipRef sand = clip_named("sand"), grass = clip_named("grass"), wood = clip_named("wood");

    Shore() {
        ground("Beach", 0, nullptr);
        auto& meadow = world.create_object("Meadow");
        meadow.add_component<FootstepSurface>().surface = GroundSurface::Grass;
        ground("Turf", 10, &meadow);
        ground("Jetty", 20, nullptr).add_component<FootstepSurface>().surface = GroundSurface::Wood;
        auto& head = world.create_object("Head", &player);
        head.transform().set_local_position(Vec3(0, 1.8f, 0));
        player.set_active(false);
        player.add_component<CharacterMover>();
        walker = &player.add_component<FpsWalker>();
        walker->head = ObjectRef(&head);
        auto& audio = player.add_component<AudioSource>();
        audio.play_on_awake = false;
        steps = &player.add_component<FpsFootsteps>();
        steps->audio.reset(&audio);
        steps->sand = sand, steps->grass = grass, steps->wood = wood;
        player.set_active(true);
    }
    SceneObject& ground(const char* name, float centre_z, SceneObject* parent) {
        auto& o = world.create_object(name, parent);
        o.transform().set_position(Vec3(0, -0.5f, centre_z));
        o.add_component<BoxCollider>().size = Vec3(40, 1, 10);
        return o;
    }
    // Runs frames and returns every step sound started meanwhile, in order, with its volume.
    std::vector<std::pair<std::string, float>> run(int frames) {
        std::vector<std::pair<std::string, float>> heard;
        for (int i = 0; i < frames; ++i) {
            world.step(kFrame);
            for (const AudioVoice& v : world.system<AudioSystem>().voices())
                if (seen_.insert(v.id).second) heard.emplace_back(v.clip->name(), v.volume);
        }
        return heard;
    }

private:
    std::set<uint64_t> seen_;
};

TEST(FpsFootsteps, EachStrideSoundsTheSurfaceUnderfootInTheOrderWalked) {
    Shore s;
    EXPECT_TRUE(s.run(30).empty()) << "no steps while standing";
    s.world.input().axis_override("Vertical", 1);
    auto heard = s.run(360);  // 6 s at 4 m/s: about 24 m
    const float walked = s.player.transform().position().z;
    ASSERT_GT(walked, 20.0f);
    EXPECT_NEAR(double(heard.size()), walked / s.steps->stride, 1.0) << "one step a stride";
    EXPECT_EQ(s.steps->steps_taken(), int(heard.size()));
    std::map<std::string, int> count;
    std::string order;
    for (auto& [name, volume] : heard) {
        ++count[name];
        if (order.empty() || order.substr(order.rfind(' ') + 1) != name)
            order += (order.empty() ? "" : " ") + name;
        EXPECT_FLOAT_EQ(volume, s.steps->volume);
    }
    EXPECT_EQ(order, "sand grass wood");
    EXPECT_GE(count["sand"], 2);
    EXPECT_GE(count["grass"], 5);
    EXPECT_GE(count["wood"], 2);
    EXPECT_EQ(s.steps->surface_underfoot(), GroundSurface::Wood);
}

TEST(FpsFootsteps, CrouchedStepsAreQuieterAndStoppingEndsThem) {
    Shore s;
    s.walker->crouched = true;
    s.run(10);
    s.world.input().axis_override("Vertical", 1);
    auto heard = s.run(120);  // 2 s at 2 m/s
    ASSERT_GE(heard.size(), 2u);
    for (auto& [name, volume] : heard) {
        EXPECT_EQ(name, "sand");
        EXPECT_FLOAT_EQ(volume, s.steps->crouch_volume);
    }
    s.world.input().axis_override("Vertical", 0);
    s.run(20);  // comes to a halt
    EXPECT_TRUE(s.run(60).empty());
}

}  // namespace
}  // namespace si
