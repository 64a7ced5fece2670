#pragma once
// What the GL renderer's tests share, in an OffscreenGlContext: the renderer started and stopped
// the way the game does it, a camera looking straight down, and a pixel read back.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>

#include "app/desktop/gl_renderer.h"
#include "e2e/offscreen_gl_context.h"
#include "engine/render/render_frame.h"
#include "support/run_game.h"

namespace si::test {

// A GlRenderer drawing to the context's window, stopped when it goes out of scope (before the
// fixture closes the context). What the driver allocates as it starts and stops is not ours to
// report.
class StartedGlRenderer {
public:
    StartedGlRenderer(int width, int height) {
        [[maybe_unused]] DriverAllocations outside_our_code;
        renderer_ = std::make_unique<desktop::GlRenderer>(assets_dir(), nullptr);
        started_ = renderer_->init(&error_);
        renderer_->set_screen_size(width, height);
    }
    ~StartedGlRenderer() {
        [[maybe_unused]] DriverAllocations outside_our_code;
        renderer_.reset();
    }
    StartedGlRenderer(const StartedGlRenderer&) = delete;
    StartedGlRenderer& operator=(const StartedGlRenderer&) = delete;

    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    desktop::GlRenderer* operator->() { return renderer_.get(); }

private:
    std::unique_ptr<desktop::GlRenderer> renderer_;
    bool started_ = false;
    std::string error_;
};

// A camera 6 m above the origin looking straight down, drawing to the screen: on a 64 x 64 view
// a point (x, 0, z) of the ground shows at about (32 + 9.24 x, 32 + 9.24 z), bottom-left origin.
inline CameraPass camera_looking_down() {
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
inline int red_at(int x, int y) {
    unsigned char px[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return px[0];
}

}  // namespace si::test
