// The GL renderer's own images for a camera are the camera's: two cameras that share a name (two
// copies of one template) each keep their depth-normals image, at their own size, from frame to
// frame. Drawn in an OpenGL 3.3 context on Mesa with no window (SDL's offscreen driver on EGL);
// skipped where no such context can be made.

#include <gtest/gtest.h>

#ifdef SI_DESKTOP_BUILD
#include "e2e/gl_renderer_fixture.h"

namespace si {
namespace {

class GlContext : public test::OffscreenGlContext {
protected:
    void SetUp() override { open_context({SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 64, 32, "OpenGL 3.3"}); }
};

CameraPass depth_normals_camera(uint64_t id, Vec4 rect) {
    CameraPass pass;
    pass.camera_id = id;
    pass.camera_name = "Eye";  // both cameras: copies of one template
    pass.view.rect = rect;
    pass.view.clear_flags = CameraClearFlags::SolidColor;
    pass.view.depth_texture_mode = DepthTextureMode::DepthNormals;
    return pass;
}

int texture_width(GLuint texture) {
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

TEST_F(GlContext, TwoCamerasOfOneNameKeepDepthNormalsImagesOfTheirOwn) {
    test::StartedGlRenderer renderer(64, 32);
    ASSERT_TRUE(renderer.started()) << renderer.error();
    RenderFrame frame;
    frame.passes.emplace_back(depth_normals_camera(7, {0, 0, 0.5f, 1}));      // 32 pixels wide
    frame.passes.emplace_back(depth_normals_camera(8, {0.5f, 0, 0.25f, 1}));  // 16 pixels wide

    frame.frame = 1;
    renderer->submit(frame);
    const GLuint first = renderer->depth_normals_texture(7), second = renderer->depth_normals_texture(8);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second) << "the two cameras share one image";
    EXPECT_EQ(texture_width(first), 32);
    EXPECT_EQ(texture_width(second), 16);

    frame.frame = 2;
    renderer->submit(frame);
    EXPECT_EQ(renderer->depth_normals_texture(7), first) << "remade every frame";
    EXPECT_EQ(renderer->depth_normals_texture(8), second);
    EXPECT_EQ(texture_width(renderer->depth_normals_texture(7)), 32);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace si
#endif
