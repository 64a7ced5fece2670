// A clip's material curves reach a real renderer's own material copy, and no other renderer's.

#include <gtest/gtest.h>

#include "engine/engine_types.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace si {
namespace {

// Runs the whole path of an animated colour: a scene loaded from a temporary JSON file, a world
// stepped for 30 frames, then both materials read back through their renderers. Both start white,
// so a tint leaking from Lamp to Other would lower Other's red and green.
TEST(AnimatedMaterials, AColourCurveTintsTheAnimatedRendererOnly) {
    register_engine_types();
    test::TempFolder tmp;
    auto scene = tmp.write("glow.json", R"({"objects": [
      {"name": "Lamp", "components": [
        {"type": "MeshRenderer", "mesh": "Sphere", "material": {"shader": "Standard", "color": [1, 1, 1]}},
        {"type": "Animation", "clip": {"name": "Glow", "length": 1, "curves": [
          {"property": "material._Color", "keys": [[0, [1, 0, 0, 1]], [1, [0, 0, 1, 1]]]}]}}]},
      {"name": "Other", "components": [
        {"type": "MeshRenderer", "mesh": "Cube", "material": {"shader": "Standard", "color": [1, 1, 1]}}]}
    ]})");
    World w;
    std::vector<std::string> errors;
    ASSERT_TRUE(w.scenes().load_file_now(scene, 0, &errors)) << (errors.empty() ? "" : errors[0]);
    test::run_frames(w, 30);  // half a second of the clip
    Color lamp = w.find("Lamp")->get_component<MeshRenderer>()->material().color();
    // Over the one-second clip red falls from 1 to 0 while blue rises from 0 to 1, so both are 0.5
    // halfway. A frame moves them by about 0.017, which the tolerance of 0.02 allows for.
    EXPECT_NEAR(lamp.r, 0.5f, 0.02f);
    EXPECT_NEAR(lamp.b, 0.5f, 0.02f);
    Color other = w.find("Other")->get_component<MeshRenderer>()->material().color();
    EXPECT_FLOAT_EQ(other.r, 1.0f);
    EXPECT_FLOAT_EQ(other.g, 1.0f);
}

}  // namespace
}  // namespace si
