// Copies of one mesh that the GL renderer draws instanced are lit as the same mesh drawn on its own:
// a floor of one plane and a floor of several copies of it, under the frame's spot light alone
// (no sun, no ambient light), are bright under the light and dark outside its cone. Drawn in an
// OpenGL 3.3 context on Mesa with no window; skipped where no such context can be made.

#include <gtest/gtest.h>

#ifdef SI_DESKTOP_BUILD
#include <epoxy/gl.h>

#include "e2e/gl_renderer_fixture.h"
#include "engine/render/light.h"
#include "engine/render/shader.h"

namespace si {
namespace {

using test::camera_looking_down;
using test::red_at;

class InstancedLights : public test::OffscreenGlContext {
protected:
    void SetUp() override { open_context({.width = 64, .height = 64}); }
};

TEST_F(InstancedLights, CopiesOfAMeshAreLitByTheSpotLightAsASingleDrawIs) {
    struct Case {
        const char* floor;
        int copies;  // planes of 10 x 10 m side by side along x, the middle one under the camera
    };
    const Case cases[] = {{"one plane", 1}, {"three copies, drawn instanced", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        test::StartedGlRenderer renderer(64, 64);
        ASSERT_TRUE(renderer.started()) << renderer.error();
        RenderFrame frame;
        frame.frame = 1;
        frame.environment.ambient_sky = Color::black;
        frame.environment.ambient_ground = Color::black;
        // A narrow cone straight down from 4 m: it lights the floor round the middle only.
        LightState spot;
        spot.type = int(LightType::Spot);
        spot.position = Vec3(0, 4, 0);
        spot.direction = Vec3(0, -1, 0);
        spot.color = Color::white;
        spot.intensity = 2;
        spot.range = 10;
        spot.spot_angle = 30;
        frame.lights.push_back(spot);

        CameraPass pass = camera_looking_down();
        auto material = std::make_shared<Material>(Shader::find_known("Standard"));
        for (int i = 0; i < c.copies; ++i) {
            DrawItem item;
            item.mesh = primitive_mesh(PrimitiveType::Plane);
            item.material = material;
            item.shader = material->shader();
            item.model = glm::translate(Mat4(1.0f), Vec3(10.0f * float(i - c.copies / 2), 0, 0));
            pass.items.push_back(std::move(item));
        }
        frame.passes.emplace_back(std::move(pass));
        renderer->clear_screen();
        renderer->submit(frame);
        EXPECT_GT(red_at(32, 32), 100) << "under the spot light";
        EXPECT_LT(red_at(2, 2), 20) << "outside its cone";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

}  // namespace
}  // namespace si
#endif
