// Many copies of one mesh with one material (the palms of a grove, the grass of a field) go to GL
// in one instanced draw: each copy's model matrix rides in a buffer as a per-instance attribute
// (a_instance0..3). Only opaque meshes whose shader reads that attribute are grouped; the group
// takes the place of its first copy, and the lights chosen for it are the ones reaching all of
// its copies together. The groups of opaque draws are then put nearest first.

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <map>
#include <tuple>

#include "app/desktop/gl_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"
#include "engine/render/shader.h"

namespace si::desktop {

void GlRenderer::reset_instance_matrix() {
    glVertexAttrib4f(4, 1, 0, 0, 0);
    glVertexAttrib4f(5, 0, 1, 0, 0);
    glVertexAttrib4f(6, 0, 0, 1, 0);
    glVertexAttrib4f(7, 0, 0, 0, 1);
}

std::vector<std::vector<const DrawItem*>> GlRenderer::group_copies(const CameraPass& pass, const View& view) {
    std::vector<std::vector<const DrawItem*>> groups;
    std::map<std::tuple<const Mesh*, const Material*, const Shader*>, size_t> index;
    for (const DrawItem& item : pass.items) {
        bool copyable = !view.replacement && item.kind == DrawKind::Mesh && item.mesh && item.material &&
                        item.render_queue < 2500 && resources_.entry(item.shader).instanced;
        if (!copyable) {
            groups.push_back({&item});
            continue;
        }
        auto key = std::make_tuple(item.mesh.get(), item.material.get(), item.shader);
        auto [it, fresh] = index.emplace(key, groups.size());
        if (fresh)
            groups.push_back({&item});
        else
            groups[it->second].push_back(&item);
    }
    return groups;
}

// A software renderer shades a pixel only when it passes the depth test, so drawing what is near
// first saves shading the ground and the hills behind it. Only the opaque draws at the front move
// (they come first, sorted by render queue); what blends keeps its order.
void GlRenderer::nearest_first(std::vector<std::vector<const DrawItem*>>& groups, const View& view) {
    if (view.replacement) return;
    size_t opaque = 0;
    while (opaque < groups.size() &&
           blend_of(*groups[opaque].front(), drawn_shader(*groups[opaque].front(), false), false) ==
               Blend::Opaque)
        ++opaque;
    struct Key {
        int queue;
        float distance;
    };
    std::vector<Key> keys(opaque);
    for (size_t g = 0; g < opaque; ++g) {
        keys[g] = {groups[g].front()->render_queue, std::numeric_limits<float>::max()};
        for (const DrawItem* item : groups[g]) {
            const Vec3 centre = item->kind == DrawKind::Mesh && item->mesh
                                    ? transform_point(item->model, item->mesh->bounds().center())
                                    : Vec3(item->model[3]);
            keys[g].distance = std::min(keys[g].distance, glm::length(centre - view.facing.position));
        }
    }
    std::vector<size_t> order(opaque);
    for (size_t g = 0; g < opaque; ++g) order[g] = g;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return keys[a].queue != keys[b].queue ? keys[a].queue < keys[b].queue
                                              : keys[a].distance < keys[b].distance;
    });
    std::vector<std::vector<const DrawItem*>> sorted;
    sorted.reserve(groups.size());
    for (size_t g : order) sorted.push_back(std::move(groups[g]));
    for (size_t g = opaque; g < groups.size(); ++g) sorted.push_back(std::move(groups[g]));
    groups = std::move(sorted);
}

void GlRenderer::upload_instances(const std::vector<const DrawItem*>& items) {
    instance_data_.resize(items.size() * 16);
    for (size_t i = 0; i < items.size(); ++i)
        std::copy_n(glm::value_ptr(items[i]->model), 16, instance_data_.begin() + ptrdiff_t(i * 16));
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instance_data_.size() * sizeof(float)), instance_data_.data(),
                 GL_STREAM_DRAW);
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(4 + a);
        glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                              (void*)(a * 4 * sizeof(float)));
        glVertexAttribDivisor(4 + a, 1);
    }
}

void GlRenderer::draw_copies(const std::vector<const DrawItem*>& items, const View& view,
                             const Lighting& lighting) {
    const DrawItem& first = *items.front();
    GlResourceCache::ProgramEntry& e = resources_.entry(first.shader);
    Bounds all;
    for (const DrawItem* item : items) all.add(item->mesh->bounds().transformed(item->model));
    OtherLights others;
    if (e.lit) others = choose_other_lights(all, lighting);
    unsigned skips = others.count == 0 ? unsigned(GlResourceCache::kSkipOtherLights) : 0u;
    if (!lighting.has_spot) skips |= GlResourceCache::kSkipSpotLight;
    if (first.material->get_float("_Glossiness") == 0) skips |= GlResourceCache::kSkipHighlight;
    if (!first.material->has_texture("_MainTex")) skips |= GlResourceCache::kSkipTexture;
    const GlProgram& p = resources_.lean_program(e, skips);
    set_blend(Blend::Opaque, true);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glUseProgram(p.id());
    set_view_uniforms(p, view, Mat4(1.0f));
    set_light_uniforms(p, lighting.main_direction, lighting.main_color, lighting.ambient);
    set_spot_uniforms(p, lighting.has_spot ? &lighting.spot : nullptr);
    set_scene_uniforms(p, lighting, true);
    bind_material(p, *first.material, &first, true);
    if (e.lit) set_other_lights(p, others);

    const GlResourceCache::GpuMesh& m = resources_.gpu_mesh(first.mesh);
    glBindVertexArray(m.vao);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    upload_instances(items);
    glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, GLsizei(items.size()));
    for (GLuint a = 4; a < 8; ++a) {
        glVertexAttribDivisor(a, 0);
        glDisableVertexAttribArray(a);
    }
    stats_.items += int(items.size());
    ++stats_.draw_calls;
    stats_.triangles += int64_t(m.index_count / 3) * int64_t(items.size());
}

}  // namespace si::desktop
