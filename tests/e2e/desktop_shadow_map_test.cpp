// The sun's shadow map keeps what stands still between frames and draws what moves every frame:
// a block above the ground casts its shadow where it is in each frame, whether it is marked static
// or not, and the still casters are not drawn again while nothing about them changes. Drawn in an
// OpenGL 3.3 context on Mesa with no window; skipped where no such context can be made.

#include <gtest/gtest.h>

#ifdef SI_DESKTOP_BUILD
#include <epoxy/gl.h>

#include "e2e/gl_renderer_fixture.h"
#include "engine/render/light.h"
#include "engine/render/shader.h"
#include "engine/scene/world.h"

namespace si {
namespace {

using test::camera_looking_down;
using test::red_at;

class ShadowMap : public test::OffscreenGlContext {
protected:
    void SetUp() override { open_context({.width = 64, .height = 64}); }
};

TEST_F(ShadowMap, ABlockCastsItsShadowWhereItIsInEveryFrameMovingOrStatic) {
    World world;
    SceneObject& ground = world.create_object("Ground");
    ground.set_static(true);
    SceneObject& walker = world.create_object("Walker");  // moves: not static
    SceneObject& crate = world.create_object("Crate");
    crate.set_static(true);

    test::StartedGlRenderer renderer(64, 64);
    ASSERT_TRUE(renderer.started()) << renderer.error();
    auto material = std::make_shared<Material>(Shader::find_known("Standard"));
    auto mesh_item = [&](SceneObject& object, PrimitiveType type, Mat4 model) {
        DrawItem item;
        item.object = ObjectRef(&object);
        item.mesh = primitive_mesh(type);
        item.material = material;
        item.shader = material->shader();
        item.model = model;
        return item;
    };
    // The sun shines down at 45 degrees towards +x: a 1 m block with its centre 1.5 m up throws
    // its shadow from 0.5 to 2.5 m to the +x side of it.
    auto draw = [&](int64_t frame_number, float walker_x, float crate_x, bool crate_in_view = true,
                    uint64_t static_removals = 0) {
        RenderFrame frame;
        frame.frame = frame_number;
        frame.static_removals = static_removals;
        frame.environment.ambient_sky = Color{0.1f, 0.1f, 0.1f, 1};
        frame.environment.ambient_ground = Color{0.1f, 0.1f, 0.1f, 1};
        frame.environment.shadow_strength = 1;
        frame.environment.shadow_distance = 20;
        LightState sun;
        sun.type = int(LightType::Directional);
        sun.direction = glm::normalize(Vec3(1, -1, 0));
        sun.color = Color::white;
        frame.lights.push_back(sun);
        CameraPass pass = camera_looking_down();
        pass.items.push_back(mesh_item(ground, PrimitiveType::Plane, Mat4(1.0f)));
        pass.items.push_back(
            mesh_item(walker, PrimitiveType::Cube, glm::translate(Mat4(1.0f), Vec3(walker_x, 1.5f, 1.2f))));
        if (crate_in_view)
            pass.items.push_back(mesh_item(crate, PrimitiveType::Cube,
                                           glm::translate(Mat4(1.0f), Vec3(crate_x, 1.5f, -1.2f))));
        frame.passes.emplace_back(std::move(pass));
        renderer->clear_screen();
        renderer->submit(frame);
    };
    // The ground's pixel at world (x, 0, z).
    auto ground_at = [](float x, float z) {
        return red_at(int(std::lround(32.0f + 9.24f * x)), int(std::lround(32.0f + 9.24f * z)));
    };
    struct Step {
        const char* what;
        float walker_x, crate_x;
    };
    const Step steps[] = {
        {"both on the left", -2.5f, -2.5f},
        {"the walker moved right", 1.0f, -2.5f},
        {"the crate moved right too", 1.0f, 1.0f},
        {"both back on the left", -2.5f, -2.5f},
    };
    int64_t n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        draw(++n, s.walker_x, s.crate_x);
        for (auto [x, z, name] :
             {std::tuple{s.walker_x, 1.2f, "walker"}, std::tuple{s.crate_x, -1.2f, "crate"}}) {
            const float other = x < 0 ? 1.0f : -2.5f;  // where the block is not
            EXPECT_LT(ground_at(x + 2.0f, z), 60) << "the " << name << "'s shadow";
            EXPECT_GT(ground_at(other + 2.0f, z), 120) << "sunlit ground where the " << name << " is not";
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The same frame again: the still casters' map is kept, only the walker is drawn into it;
    // once a still caster moves, they are all drawn again.
    draw(++n, -2.5f, -2.5f);
    const int kept = renderer->stats().draw_calls;
    draw(++n, -2.5f, 1.0f);
    EXPECT_GT(renderer->stats().draw_calls, kept) << "a still caster moved, and its map was not drawn again";

    // A still caster that leaves the camera's pass (the view turned from it) still stands there:
    // the map keeps its shadow and is not drawn again, nor when it comes back into view.
    draw(++n, -2.5f, 1.0f);
    const int steady = renderer->stats().draw_calls;
    draw(++n, -2.5f, 1.0f, false);
    // (Out of view it is one copy fewer in the scene's own instanced draw of the two blocks.)
    EXPECT_LE(renderer->stats().draw_calls, steady) << "the map was drawn again for a caster out of view";
    EXPECT_LT(ground_at(3.0f, -1.2f), 60) << "the crate out of view lost its shadow";
    draw(++n, -2.5f, 1.0f);
    EXPECT_EQ(renderer->stats().draw_calls, steady) << "the map was drawn again for a caster it holds";

    // Switched off or destroyed, it takes its shadow with it.
    draw(++n, -2.5f, 1.0f, false, 1);
    EXPECT_GT(ground_at(3.0f, -1.2f), 120) << "a switched-off crate still casts its shadow";
}

}  // namespace
}  // namespace si
#endif
