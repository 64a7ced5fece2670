// The sun's shadow map: the opaque meshes a camera draws, rendered for depth only from the main
// light's direction into a square map that covers `shadow_distance` around the camera. Lit
// shaders compare against it (Standard.vert, Standard.frag).
//
// Casters are the meshes of that camera's pass: something outside the camera's view casts no
// shadow into it.
//
// Most casters stand still (the ground, the vegetation, the huts: objects marked static), and a
// software renderer pays for every one of their triangles each time the map is drawn. So they go
// into a map of their own that is kept while the sun and the map's square stay as they were; a
// frame draws only the moving casters (the player, the watchers) over a copy of it. Only the
// texels the moving casters covered the frame before are copied again, the rest still holding the
// kept map: a software renderer pays for every texel copied too. The still casters are those the
// camera sees, so they come and go at the edges of its view as the view bobs: one that leaves
// keeps its shadow in the map (it still stands there, and its shadow may well fall into view), one
// that comes in that the map lacks has the map drawn again, and so does any still caster being
// switched off or destroyed, since its shadow must go with it. The square moves in steps of an
// eighth of its reach, so walking about redraws the still casters only now and then; it is made
// larger by that step, so it still covers the whole distance ahead wherever it stands in its step.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "app/desktop/gl_renderer.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"
#include "engine/scene/scene_object.h"

namespace si::desktop {

namespace {

constexpr int kShadowMapSize = 1152;
// The square's steps, a fraction of the shadow distance.
constexpr float kStepOfReach = 1.0f / 8.0f;

bool make_depth_map(int size, GLuint* fbo, GLuint* depth) {
    glGenTextures(1, depth);
    glBindTexture(GL_TEXTURE_2D, *depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *depth, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Each still caster's key, what it draws and where: a caster moved or given another mesh is
// another key. Sorted.
std::vector<uint64_t> keys_of(const std::vector<const DrawItem*>& casters) {
    std::vector<uint64_t> keys;
    keys.reserve(casters.size());
    for (const DrawItem* item : casters) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        auto add = [&h](const void* data, size_t size) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
        };
        const Mesh* mesh = item->mesh.get();
        add(&mesh, sizeof(mesh));
        add(glm::value_ptr(item->model), sizeof(Mat4));
        keys.push_back(h);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

}  // namespace

void GlRenderer::draw_shadow_map(const CameraPass& pass, const Lighting& lighting, uint64_t static_removals) {
    if (!shadow_.fbo) {
        shadow_.size = kShadowMapSize;
        if (!make_depth_map(shadow_.size, &shadow_.fbo, &shadow_.depth) ||
            !make_depth_map(shadow_.size, &shadow_.still_fbo, &shadow_.still_depth)) {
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
    // In whole steps in the light's view (and so in whole texels: shadow edges do not crawl).
    const float step = reach * kStepOfReach;
    const float half = reach * 0.65f + step * 0.5f;
    Vec4 in_light = look * Vec4(centre, 1.0f);
    in_light.x = std::round(in_light.x / step) * step;
    in_light.y = std::round(in_light.y / step) * step;
    in_light.z = std::round(in_light.z / step) * step;
    const float depth_reach = reach * 3.0f;
    Mat4 projection = glm::ortho(in_light.x - half, in_light.x + half, in_light.y - half, in_light.y + half,
                                 -in_light.z - depth_reach, -in_light.z + depth_reach);
    Mat4 light_view_projection = projection * look;
    const Mat4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f);
    shadow_.world_to_map = bias * light_view_projection;

    std::vector<const DrawItem*> still, moving;
    // The texels the moving casters cover, so that next frame only those need the kept map again.
    std::array<int, 4> moved{shadow_.size, shadow_.size, 0, 0};
    auto texel = [&](float ndc) { return (ndc + 1.0f) * 0.5f * float(shadow_.size); };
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
        const SceneObject* object = item.object.get();
        if (object && object->is_static()) {
            still.push_back(&item);
            continue;
        }
        moving.push_back(&item);
        // A texel of margin round the box, for the rasteriser's rounding at its edges.
        moved[0] = std::min(moved[0], std::max(0, int(std::floor(texel(in_map.min.x))) - 1));
        moved[1] = std::min(moved[1], std::max(0, int(std::floor(texel(in_map.min.y))) - 1));
        moved[2] = std::max(moved[2], std::min(shadow_.size, int(std::ceil(texel(in_map.max.x))) + 1));
        moved[3] = std::max(moved[3], std::min(shadow_.size, int(std::ceil(texel(in_map.max.y))) + 1));
    }

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, shadow_.size, shadow_.size);
    const GlProgram& depth_only = resources_.shadow_program();
    glUseProgram(depth_only.id());
    if (GLint at = depth_only.location("u_light_view_projection"); at >= 0)
        glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(light_view_projection));
    const GLint model_at = depth_only.location("u_model");

    std::vector<uint64_t> still_now = keys_of(still);
    if (!shadow_.still_valid || static_removals != shadow_.still_removals ||
        light_view_projection != shadow_.still_light_view_projection ||
        !std::includes(shadow_.still_drawn.begin(), shadow_.still_drawn.end(), still_now.begin(),
                       still_now.end())) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_.still_fbo);
        glClear(GL_DEPTH_BUFFER_BIT);
        draw_shadow_casters(still, model_at);
        shadow_.still_valid = true;
        shadow_.still_drawn = std::move(still_now);
        shadow_.still_removals = static_removals;
        shadow_.still_light_view_projection = light_view_projection;
        shadow_.copy_of_still = false;
    }
    if (moving.empty()) {
        shadow_.sampled = shadow_.still_depth;
    } else {
        // Copied from the kept map: the whole of it when it was drawn again, else only what the
        // moving casters covered last time (a software renderer pays for every texel copied).
        std::array<int, 4> r = shadow_.moved;
        if (!shadow_.copy_of_still) r = {0, 0, shadow_.size, shadow_.size};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, shadow_.still_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_.fbo);
        if (r[2] > r[0] && r[3] > r[1])
            glBlitFramebuffer(r[0], r[1], r[2], r[3], r[0], r[1], r[2], r[3], GL_DEPTH_BUFFER_BIT,
                              GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
        draw_shadow_casters(moving, model_at);
        shadow_.copy_of_still = true;
        shadow_.moved = moved;
        shadow_.sampled = shadow_.depth;
    }
    glBindVertexArray(0);
    shadow_.valid = true;
}

void GlRenderer::draw_shadow_casters(const std::vector<const DrawItem*>& casters, GLint model_at) {
    // Leaves and blades have two sides; pushing depth back a little keeps faces from shading
    // themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    const Mat4 identity(1.0f);
    // Copies of one mesh go in one instanced draw.
    std::map<const Mesh*, std::vector<const DrawItem*>> by_mesh;
    std::vector<const Mesh*> order;
    for (const DrawItem* item : casters) {
        auto& list = by_mesh[item->mesh.get()];
        if (list.empty()) order.push_back(item->mesh.get());
        list.push_back(item);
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
}

}  // namespace si::desktop
