// Copies of one mesh that the GL renderer draws instanced are lit as the same mesh drawn on its own:
// a floor of one plane and a floor of several copies of it, under the frame's spot light alone
// (no sun, no ambient light), are bright under the light and dark outside its cone. Drawn in an
// OpenGL 3.3 context on Mesa with no window; skipped where no such context can be made.

#include <gtest/gtest.h>

#ifdef SI_DESKTOP_BUILD
#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/gl_renderer.h"
#include "e2e/offscreen_gl_context.h"
#include "engine/render/light.h"
#include "engine/render/shader.h"
#include "support/run_game.h"

namespace si {
namespace {

using test::DriverAllocations;

class InstancedLights : public test::OffscreenGlContext {
protected:
    void SetUp() override { open_context({.width = 64, .height = 64}); }
};

// A camera 6 m above the origin looking straight down, drawing to the screen.
CameraPass looking_down() {
    CameraPass pass;
    pass.camera_id = 1;
    pass.camera_name = "Eye";
    pass.view.position = Vec3(0, 6, 0);
    pass.view.rotation = glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0));  // +Z turned to -Y
    // As the engine's cameras make it: GL looks down -Z, the engine's cameras along +Z.
    pass.view.view =
        glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) *
        glm::inverse(glm::translate(Mat4(1.0f), pass.view.position) * glm::mat4_cast(pass.view.rotation));
    pass.view.projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.3f, 100.0f);
    pass.view.clear_flags = CameraClearFlags::SolidColor;
    pass.view.background = Color::black;
    return pass;
}

// The red channel of the screen pixel (x, y), bottom-left origin.
int red_at(int x, int y) {
    unsigned char px[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return px[0];
}

TEST_F(InstancedLights, CopiesOfAMeshAreLitByTheSpotLightAsASingleDrawIs) {
    struct Case {
        const char* floor;
        int copies;  // planes of 10 x 10 m side by side along x, the middle one under the camera
    };
    const Case cases[] = {{"one plane", 1}, {"three copies, drawn instanced", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        std::unique_ptr<desktop::GlRenderer> renderer;
        {
            [[maybe_unused]] DriverAllocations outside_our_code;
            renderer = std::make_unique<desktop::GlRenderer>(test::assets_dir(), nullptr);
            std::string error;
            ASSERT_TRUE(renderer->init(&error)) << error;
        }
        renderer->set_screen_size(64, 64);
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

        CameraPass pass = looking_down();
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
        [[maybe_unused]] DriverAllocations outside_our_code;
        renderer.reset();
    }
}

}  // namespace
}  // namespace si
#endif
