// The sun's shadow map: the opaque meshes a camera draws, rendered for depth only from the main
// light's direction into a square map that covers `shadow_distance` around the camera. Lit
// shaders compare against it (Standard.frag). The square is moved in whole texels, so shadow edges
// do not crawl as the camera moves.
//
// Casters are the meshes of that camera's pass: something outside the camera's view casts no
// shadow into it.

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "app/desktop/gl_renderer.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"

namespace si::desktop {

namespace {
constexpr int kShadowMapSize = 1024;
}

void GlRenderer::draw_shadow_map(const CameraPass& pass, const Lighting& lighting) {
    if (!shadow_.fbo) {
        shadow_.size = kShadowMapSize;
        glGenTextures(1, &shadow_.depth);
        glBindTexture(GL_TEXTURE_2D, shadow_.depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_.size, shadow_.size, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadow_.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_.depth, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log_error("the shadow map's frame buffer is incomplete; the sun casts no shadows");
            return;
        }
    }
    if (pass.items.empty()) return;

    const CameraView& cv = pass.view;
    const float reach = std::max(environment_.shadow_distance, 1.0f);
    const Vec3 forward = glm::normalize(cv.rotation * Vec3(0, 0, 1));
    Vec3 to_light = glm::normalize(lighting.main_direction);
    Vec3 up = std::abs(to_light.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // The square's centre half way out along the view, so most of it lies in front of the camera.
    Vec3 centre = cv.position + forward * (reach * 0.5f);
    Mat4 look = glm::lookAt(Vec3(0.0f), -to_light, up);
    // Whole texels in the light's view plane.
    const float half = reach * 0.65f;
    const float texel = 2.0f * half / float(shadow_.size);
    Vec4 in_light = look * Vec4(centre, 1.0f);
    in_light.x = std::floor(in_light.x / texel) * texel;
    in_light.y = std::floor(in_light.y / texel) * texel;
    const float depth_reach = reach * 3.0f;
    Mat4 projection = glm::ortho(in_light.x - half, in_light.x + half, in_light.y - half, in_light.y + half,
                                 -in_light.z - depth_reach, -in_light.z + depth_reach);
    Mat4 light_view_projection = projection * look;
    const Mat4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f);
    shadow_.world_to_map = bias * light_view_projection;

    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
    glViewport(0, 0, shadow_.size, shadow_.size);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Leaves and blades have two sides; pushing depth back a little keeps faces from shading
    // themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    const GlProgram& depth_only = resources_.shadow_program();
    glUseProgram(depth_only.id());
    if (GLint at = depth_only.location("u_light_view_projection"); at >= 0)
        glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(light_view_projection));
    const GLint model_at = depth_only.location("u_model");
    const Mat4 identity(1.0f);

    // Copies of one mesh go in one instanced draw.
    std::map<const Mesh*, std::vector<const DrawItem*>> by_mesh;
    std::vector<const Mesh*> order;
    for (const DrawItem& item : pass.items) {
        if (item.kind != DrawKind::Mesh || !item.mesh || item.mesh->indices.empty() ||
            item.render_queue >= 2500)
            continue;
        // Only what lies inside the map's box can land in it: the far hills and props the camera
        // sees are left out (the projection is affine, so the box of the box is exact enough).
        const Bounds in_map = item.mesh->bounds().transformed(light_view_projection * item.model);
        if (in_map.max.x < -1 || in_map.min.x > 1 || in_map.max.y < -1 || in_map.min.y > 1 ||
            in_map.max.z < -1 || in_map.min.z > 1)
            continue;
        auto& list = by_mesh[item.mesh.get()];
        if (list.empty()) order.push_back(item.mesh.get());
        list.push_back(&item);
    }
    for (const Mesh* mesh : order) {
        const auto& items = by_mesh[mesh];
        const GlResourceCache::GpuMesh& m = resources_.gpu_mesh(items.front()->mesh);
        glBindVertexArray(m.vao);
        if (items.size() == 1) {
            glUniformMatrix4fv(model_at, 1, GL_FALSE, glm::value_ptr(items.front()->model));
            reset_instance_matrix();
            glDrawElements(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr);
        } else {
            glUniformMatrix4fv(model_at, 1, GL_FALSE, glm::value_ptr(identity));
            upload_instances(items);
            glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(items.size()));
            for (GLuint a = 4; a < 8; ++a) {
                glVertexAttribDivisor(a, 0);
                glDisableVertexAttribArray(a);
            }
        }
        ++stats_.draw_calls;
        stats_.triangles += int64_t(m.index_count / 3) * int64_t(items.size());
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    shadow_.valid = true;
}

}  // namespace si::desktop
