/*
 * Draws a RenderFrame with OpenGL. submit sorts out the frame's lights, draws a shadow map if one
 * is called for, then runs the camera and blit passes in their given order, so a later pass can
 * read what an earlier one rendered. A camera pass may first draw depth and normals, then its
 * items, with the sky slipped in between opaque and blended ones. Passes share the environment,
 * lighting and named textures that submit resets for the frame. init has to succeed before submit
 * or material_image does anything, and clear_screen starts the statistics afresh.
 */
#include "app/desktop/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/fonts.h"
#include "app/desktop/gl_text.h"
#include "engine/core/log.h"
#include "engine/render/draw_geometry.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"

namespace si::desktop {

namespace {

// Streamed geometry (lines, particles, text, full-screen quads): position, normal, uv, colour.
static_assert(sizeof(StreamVertex) == 12 * sizeof(float), "the stream layout expects the vertex packed");

// The viewport's pixel span along one side, rounded the way the camera model rounds it.
std::pair<int, int> span(float start, float length, int size) {
    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    float a = clamp01(start), b = clamp01(start + length);
    // Rounds both edges rather than the length, so viewports that share an edge neither overlap
    // nor leave a gap. At size 1281 the two halves become 0 to 641 and 641 to 1281.
    int from = int(std::lround(a * float(size)));
    int to = int(std::lround(b * float(size)));
    // At least one pixel, since the viewport size is later divided by for u_texel.
    return {from, std::max(1, to - from)};
}

// Weighs green most and blue least, with weights that add up to 1, so white of intensity 1 scores
// 1. Used to pick the main light and to tell whether it gives any light worth a shadow map.
float luminance(Vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

}  // namespace

// Objects of this class's own are created in init, which needs a GL context. fonts is borrowed, so
// it must outlive the renderer; when it is null, text items draw nothing.
GlRenderer::GlRenderer(std::filesystem::path assets_dir, const FontSet* fonts)
    : resources_(std::move(assets_dir)), fonts_(fonts) {}

// The GL context must still be current here.
GlRenderer::~GlRenderer() {
    if (shadow_.fbo) glDeleteFramebuffers(1, &shadow_.fbo);
    if (shadow_.depth) glDeleteTextures(1, &shadow_.depth);
    if (shadow_.still_fbo) glDeleteFramebuffers(1, &shadow_.still_fbo);
    if (shadow_.still_depth) glDeleteTextures(1, &shadow_.still_depth);
    if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
    glDeleteVertexArrays(1, &stream_vao_);
    glDeleteBuffers(1, &stream_vbo_);
    glDeleteVertexArrays(1, &quad_vao_);
    glDeleteBuffers(1, &quad_vbo_);
}

bool GlRenderer::init(std::string* error) {
    // epoxy reports major * 10 + minor, so 33 means 3.3 and the message splits 21 into "2.1".
    // error must not be null on this path.
    if (epoxy_gl_version() < 33) {
        *error = "OpenGL 3.3 is needed, the driver gives " + std::to_string(epoxy_gl_version() / 10) + "." +
                 std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    if (!resources_.init(error)) return false;
    glGenBuffers(1, &instance_vbo_);

    // Describes the 12 floats of a StreamVertex: position at 0, normal at 3, uv at 6, colour at 8.
    // The pointers are stored in the bound vertex array and refer to the buffer bound at that
    // moment, so both must be bound before the call. A change to StreamVertex has to be matched
    // here.
    auto stream_layout = [] {
        const GLsizei stride = sizeof(StreamVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)(8 * sizeof(float)));
    };
    glGenVertexArrays(1, &stream_vao_);
    glGenBuffers(1, &stream_vbo_);
    glBindVertexArray(stream_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, stream_vbo_);
    stream_layout();

    // Two triangles over the whole view, uv 0 to 1.
    const Vec3 n(0, 0, -1);
    // The corners are already in clip space, so no matrix is needed to cover the viewport. Both
    // triangles run counter-clockwise.
    const StreamVertex quad[] = {
        {{-1, -1, 0}, n, {0, 0}, Color::white}, {{1, -1, 0}, n, {1, 0}, Color::white},
        {{1, 1, 0}, n, {1, 1}, Color::white},   {{-1, -1, 0}, n, {0, 0}, Color::white},
        {{1, 1, 0}, n, {1, 1}, Color::white},   {{-1, 1, 0}, n, {0, 1}, Color::white}};
    glGenVertexArrays(1, &quad_vao_);
    glGenBuffers(1, &quad_vbo_);
    glBindVertexArray(quad_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(quad)), quad, GL_STATIC_DRAW);
    stream_layout();
    glBindVertexArray(0);
    // Set last, so submit and material_image stay idle if init stopped early.
    initialised_ = true;
    return true;
}

// A minimised window can report zero; one pixel is the least kept, so viewports and divisions by
// the size stay valid.
void GlRenderer::set_screen_size(int width, int height) {
    screen_width_ = std::max(1, width);
    screen_height_ = std::max(1, height);
}

// Call it once before a frame's drawing, because the statistics add up until the next call.
// glClear obeys the scissor test and the write masks, so these are reset first or parts of the old
// picture could stay.
void GlRenderer::clear_screen() {
    stats_ = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen_width_, screen_height_);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// ----- textures the UI reads -----

GLuint GlRenderer::image_texture(const std::filesystem::path& file, int* width, int* height) {
    return resources_.image_texture(file, width, height);
}

GLuint GlRenderer::render_texture(const RenderTexture& texture) {
    return resources_.target_for(texture).color;
}

// Binds the texture's framebuffer, or the window's when texture is null, and reports its size.
// Needed again after a step that binds a framebuffer of its own, as draw_depth_normals does.
void GlRenderer::bind_output(const RenderTexture* texture, int* width, int* height) {
    if (texture) {
        GlResourceCache::Target& t = resources_.target_for(*texture);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        *width = t.width;
        *height = t.height;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        *width = screen_width_;
        *height = screen_height_;
    }
}

// ----- the frame -----

GlRenderer::Lighting GlRenderer::lighting_of(const std::vector<LightState>& lights) const {
    // Splits the lights three ways: the strongest directional one becomes the main light, the
    // first spot gets its own slot, and the rest go to extra, where choose_other_lights picks
    // among them per draw.
    Lighting l;
    l.ambient_sky = Vec3(environment_.ambient_sky.r, environment_.ambient_sky.g, environment_.ambient_sky.b);
    l.ambient_ground =
        Vec3(environment_.ambient_ground.r, environment_.ambient_ground.g, environment_.ambient_ground.b);
    // One flat value for shaders that read u_ambient: sky 0.6 and ground 0.2 give 0.4.
    l.ambient = (l.ambient_sky + l.ambient_ground) * 0.5f;
    int main = -1;
    // Starts below zero so that even a directional light of zero strength can be the main one. The
    // strict comparison leaves a tie with the earlier light.
    float best = -1;
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightState& s = lights[i];
        float strength = s.intensity * luminance(Vec3(s.color.r, s.color.g, s.color.b));
        if (s.type == int(LightType::Directional) && strength > best) best = strength, main = int(i);
    }
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightState& s = lights[i];
        Vec3 color = Vec3(s.color.r, s.color.g, s.color.b) * s.intensity;
        // Normalising a zero vector would give NaN and spoil the shading, so a missing direction
        // falls back to +z.
        Vec3 dir = glm::length(s.direction) > 1e-6f ? glm::normalize(s.direction) : Vec3(0, 0, 1);
        if (int(i) == main) {
            // Stored reversed, unlike the directions of the spot and the extra lights below. Code
            // that handles both must keep the two conventions apart.
            l.main_direction = -dir;
            l.main_color = color;
            continue;
        }
        if (s.type == int(LightType::Spot) && !l.has_spot) {
            l.has_spot = true;
            l.spot = {s.position, dir, color, s.range, s.spot_angle};
            continue;
        }
        l.extra.push_back({s.type, s.position, dir, color, s.range, s.spot_angle});
    }
    return l;
}

// Expects init to have succeeded and does nothing otherwise. Resources are told of the new frame
// before any pass uses them, and unused ones are evicted after the last pass, once the frame's
// needs are known.
void GlRenderer::submit(const RenderFrame& frame) {
    if (!initialised_) return;
    resources_.begin_frame(frame.frame);
    time_ = frame.time;
    environment_ = frame.environment;
    // Textures published by last frame's cameras must not reach this frame's materials.
    globals_.clear();
    Lighting lighting = lighting_of(frame.lights);
    // Kept as a member for draw_sky, which is not handed the lighting.
    frame_lighting_ = lighting;
    shadow_.valid = false;
    // One shadow map a frame, around the first camera that draws the scene to the screen.
    if (environment_.shadow_strength > 0 && luminance(lighting.main_color) > 0)
        for (const auto& pass : frame.passes)
            if (auto* camera = std::get_if<CameraPass>(&pass);
                camera && !camera->target && !camera->replacement && !camera->view.orthographic) {
                draw_shadow_map(*camera, lighting, frame.static_removals);
                break;
            }
    for (const auto& pass : frame.passes) {
        if (auto* camera = std::get_if<CameraPass>(&pass)) {
            draw_camera(*camera, lighting);
            ++stats_.camera_passes;
        } else if (auto* blit = std::get_if<BlitPass>(&pass)) {
            draw_blit(*blit);
            ++stats_.blits;
        }
    }
    // Puts back the window framebuffer and neutral state, so that code drawing after the frame
    // does not inherit the last pass's scissor, culling or blending.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen_width_, screen_height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glUseProgram(0);
    glBindVertexArray(0);
    resources_.evict_unused();
}

// Takes a plain triangle list, three vertices per triangle, and leaves program, uniforms and
// blending to the caller. glBufferData replaces the whole store, so the data of an earlier draw
// does not have to be preserved.
void GlRenderer::draw_stream(const std::vector<StreamVertex>& vertices) {
    if (vertices.empty()) return;
    glBindVertexArray(stream_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, stream_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(StreamVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    const GLsizei count = GLsizei(vertices.size());
    glDrawArrays(GL_TRIANGLES, 0, count);
    ++stats_.draw_calls;
    stats_.triangles += count / 3;
}

// The caller sets the program, depth state and culling; this binds just the geometry.
void GlRenderer::draw_fullscreen_quad() {
    glBindVertexArray(quad_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.draw_calls;
    stats_.triangles += 2;
}

// Draws one camera into its target or the window. The order matters: depth and normals first, then
// the clear, opaque items, sky and blended items.
void GlRenderer::draw_camera(const CameraPass& pass, const Lighting& lighting) {
    const CameraView& cv = pass.view;
    View view;
    view.view = cv.view;
    view.projection = cv.projection;
    view.facing.position = cv.position;
    view.facing.forward = glm::normalize(cv.rotation * Vec3(0, 0, 1));
    view.facing.right = glm::normalize(cv.rotation * Vec3(1, 0, 0));
    view.facing.up = glm::normalize(cv.rotation * Vec3(0, 1, 0));
    view.far_clip = cv.far_clip;
    view.replacement = pass.replacement != nullptr;

    int width = 0, height = 0;
    bind_output(pass.target, &width, &height);
    // The camera's rectangle is given in fractions, x and y as the start and z and w as the size.
    // A rect of (0.5, 0, 0.5, 1) on a target 800 wide starts at pixel 400 and is 400 wide.
    auto [vx, vw] = span(cv.rect.x, cv.rect.z, width);
    auto [vy, vh] = span(cv.rect.y, cv.rect.w, height);
    view.viewport_width = vw;
    view.viewport_height = vh;

    // Done before the main draws because their materials may sample the result. It binds a scratch
    // framebuffer, hence the second bind_output. Replacement passes go without it.
    if (has_mode(cv.depth_texture_mode, DepthTextureMode::DepthNormals) && !pass.replacement) {
        draw_depth_normals(pass, view, vw, vh);
        bind_output(pass.target, &width, &height);
    }

    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor, so without this a camera covering half
    // the window would wipe the other half too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    bool sky_due = false;
    switch (cv.clear_flags) {
        case CameraClearFlags::Skybox:
            // Colour need not be cleared, as the sky fills the pixels that no opaque draw covered.
            glClear(GL_DEPTH_BUFFER_BIT);
            sky_due = true;
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(cv.background.r, cv.background.g, cv.background.b, cv.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        // Keeps the colours already in the target, so this camera's items are laid over the
        // earlier picture whatever their depth.
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    // The sky goes in after the opaque draws, only where they left the far plane, so none of it
    // is shaded under the ground; whatever blends comes after it, over it.
    std::vector<std::vector<const DrawItem*>> groups = group_copies(pass, view);
    nearest_first(groups, view);
    for (const auto& group : groups) {
        const DrawItem& first = *group.front();
        // Tests lone items only, so it counts on group_copies leaving blended items ungrouped.
        // Clearing sky_due makes sure the sky is drawn once.
        if (sky_due && group.size() == 1 &&
            blend_of(first, drawn_shader(first, view.replacement), view.replacement) != Blend::Opaque) {
            draw_sky(view);
            sky_due = false;
        }
        if (group.size() == 1)
            draw_item(first, view, lighting);
        else
            draw_copies(group, view, lighting);
    }
    // No lone blended item came up, so the sky goes in after everything else.
    if (sky_due) draw_sky(view);
    glDisable(GL_SCISSOR_TEST);
}

// Renders the camera's meshes with the depth-normals shader into a scratch target and publishes
// the texture under the name bind_material looks for. The target is keyed by camera id as well as
// size, so cameras do not have to share one.
void GlRenderer::draw_depth_normals(const CameraPass& pass, const View& view, int width, int height) {
    GlResourceCache::Target& t =
        resources_.scratch_target(GlResourceCache::ScratchUse::DepthNormals, pass.camera_id, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    // Must precede the clear: a depth write mask left off by an earlier draw would keep old depths
    // in place.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GlProgram* p = resources_.program(Shader::find_known("Hidden/Camera-DepthNormalTexture"));
    glUseProgram(p->id());
    set_blend(Blend::Opaque, true);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    for (const DrawItem& item : pass.items) {
        // From queue 2500 up, blend_of treats items with a shader as blended; they write no depth
        // in the main pass and are left out here too. A mesh item at 2000 goes in, one at 3000
        // does not.
        if (item.kind != DrawKind::Mesh || !item.mesh || item.render_queue >= 2500) continue;
        set_view_uniforms(*p, view, item.model);
        const GlResourceCache::GpuMesh& m = resources_.gpu_mesh(item.mesh);
        glBindVertexArray(m.vao);  // gpu_mesh binds it only when it uploads
        glDrawElements(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr);
        ++stats_.draw_calls;
        stats_.triangles += m.index_count / 3;
    }
    glDisable(GL_CULL_FACE);
    // Stays in force until another camera replaces it or the next submit clears the map.
    globals_["_CameraDepthNormalsTexture"] = t.color;
}

// Covers the viewport with one quad. Expects the camera's viewport and framebuffer to be bound and
// frame_lighting_ to be set by submit.
void GlRenderer::draw_sky(const View& view) {
    glUseProgram(resources_.sky_program().id());
    // Takes clip-space positions back to world space, from which a view ray per pixel can be
    // worked out.
    Mat4 inverse = glm::inverse(view.projection * view.view);
    if (GLint l = resources_.sky_program().location("u_inverse_view_projection"); l >= 0)
        glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(inverse));
    if (GLint l = resources_.sky_program().location("u_camera_position"); l >= 0)
        glUniform3fv(l, 1, glm::value_ptr(view.facing.position));
    set_scene_uniforms(resources_.sky_program(), frame_lighting_, false);
    // At the far plane: it shows only where nothing has drawn.
    glEnable(GL_DEPTH_TEST);
    // Cleared depth is 1, and so is the depth of the far plane. A strict less-than test would
    // reject the sky even where nothing has drawn.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    draw_fullscreen_quad();
    // With the mask left off, the next depth clear would have no effect.
    glDepthMask(GL_TRUE);
}

const Shader* GlRenderer::drawn_shader(const DrawItem& item, bool replacement) {
    // Glyphs need a shader that takes coverage from the atlas; outside replacement passes a text
    // with some other material is drawn as GUI/Text in its colour.
    if (item.kind == DrawKind::Text && !replacement && (!item.shader || item.shader->name() != "GUI/Text"))
        return Shader::find_known("GUI/Text");
    // This may be null, which blend_of allows for.
    return item.shader;
}

// The additive shader is checked first, so its queue cannot turn it into plain alpha blending.
// Otherwise a Transparent tag or a queue of 2500 and up is enough by itself: an untagged shader at
// 3000 blends, and so does a tagged one at 2000. Without a shader an item counts as opaque, text
// outside replacement passes excepted.
GlRenderer::Blend GlRenderer::blend_of(const DrawItem& item, const Shader* shader, bool replacement) {
    Blend blend = Blend::Opaque;
    if (shader && shader->name() == "Particles/Additive")
        blend = Blend::Additive;
    else if (shader && (shader->tag("RenderType") == "Transparent" || item.render_queue >= 2500))
        blend = Blend::Alpha;
    if (item.kind == DrawKind::Text && blend == Blend::Opaque && !replacement) blend = Blend::Alpha;
    return blend;
}

// Draws one item: picks shader, lights and program copy, sets state and uniforms, then sends the
// geometry by kind. Uniforms go in after glUseProgram because glUniform writes to the program in
// use.
void GlRenderer::draw_item(const DrawItem& item, const View& view, const Lighting& lighting) {
    static const Material kDefaultMaterial;
    const Material& material = item.material ? *item.material : kDefaultMaterial;
    const Shader* shader = drawn_shader(item, view.replacement);
    GlResourceCache::ProgramEntry& e = resources_.entry(shader);
    // The lights are chosen before the program: a draw that no other light reaches, in a frame
    // without a spot light, takes a leaner copy of it.
    const bool mesh = item.kind == DrawKind::Mesh && item.mesh && !item.mesh->indices.empty();
    // Stays at a count of zero for unlit shaders and replacement passes, which then take the copy
    // without other lights as well.
    OtherLights others;
    if (mesh && e.lit && !view.replacement)
        others = choose_other_lights(item.mesh->bounds().transformed(item.model), lighting);
    // Each flag names a part of the shader this draw can do without. The flags must agree with the
    // uniforms set below; for instance, the spot flag and the null spot come from the same
    // condition.
    unsigned skips = 0;
    if (!lighting.has_spot || view.replacement) skips |= GlResourceCache::kSkipSpotLight;
    if (mesh && others.count == 0) skips |= GlResourceCache::kSkipOtherLights;
    if (material.get_float("_Glossiness") == 0) skips |= GlResourceCache::kSkipHighlight;
    // With no texture of its own the material would usually get plain white from bind_material,
    // which changes nothing when multiplied in.
    if (mesh && !material.has_texture("_MainTex")) skips |= GlResourceCache::kSkipTexture;
    const GlProgram& p = resources_.lean_program(e, skips);

    const Blend blend = blend_of(item, shader, view.replacement);
    // Blended items test depth but do not write it, so one transparent surface does not cut away
    // another drawn later behind it.
    set_blend(blend, blend == Blend::Opaque);
    if (item.kind == DrawKind::Mesh) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
    } else {
        // Lines, particles and text are flat strips and quads, so they are drawn whichever way
        // they face.
        glDisable(GL_CULL_FACE);
    }

    glUseProgram(p.id());
    // Lines and particles are built from view.facing in world space, and a model matrix would move
    // them a second time. Text quads are built without the camera and still need theirs.
    const bool world_space = item.kind == DrawKind::Line || item.kind == DrawKind::Particles;
    set_view_uniforms(p, view, world_space ? Mat4(1.0f) : item.model);
    set_light_uniforms(p, lighting.main_direction, lighting.main_color, lighting.ambient);
    set_spot_uniforms(p, lighting.has_spot && !view.replacement ? &lighting.spot : nullptr);
    set_scene_uniforms(p, lighting, !view.replacement);
    bind_material(p, material, &item, true);
    ++stats_.items;

    switch (item.kind) {
        case DrawKind::Mesh: {
            // A mesh item without a mesh or without indices ends here, though it has already been
            // counted in stats_.items.
            if (!mesh) break;
            if (e.lit) set_other_lights(p, others);
            const GlResourceCache::GpuMesh& m = resources_.gpu_mesh(item.mesh);
            glBindVertexArray(m.vao);
            // A constant white for slot 3, read when the mesh's vertex array has no colour array
            // enabled. Without it, shaders that multiply by vertex colour could pick up some other
            // value.
            glVertexAttrib4f(3, 1, 1, 1, 1);
            reset_instance_matrix();
            glDrawElements(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr);
            ++stats_.draw_calls;
            stats_.triangles += m.index_count / 3;
            break;
        }
        case DrawKind::Line:
            // The vector is shared by the line, particle and text cases, so it must be emptied
            // before each use. Clearing keeps its memory for the next item.
            scratch_vertices_.clear();
            build_line_strip(item.points, item.width, item.color, view.facing, scratch_vertices_);
            draw_stream(scratch_vertices_);
            break;
        case DrawKind::Particles:
            scratch_vertices_.clear();
            build_particle_quads(item.particles, view.facing, scratch_vertices_);
            draw_stream(scratch_vertices_);
            break;
        case DrawKind::Text:
            scratch_vertices_.clear();
            // Without fonts, or when the layout yields nothing, the list stays empty and
            // draw_stream returns at once.
            if (fonts_ && lay_out_text(*fonts_, item, scratch_text_))
                build_text_quads(scratch_text_, item.character_size, item.anchor, item.alignment,
                                 scratch_vertices_);
            draw_stream(scratch_vertices_);
            break;
    }
}

// Runs a material over the whole destination. pass.source serves here for its size alone; the
// image that is sampled has to be in pass.material already.
void GlRenderer::draw_blit(const BlitPass& pass) {
    int width = 0, height = 0;
    bind_output(pass.destination, &width, &height);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    const Shader* shader =
        pass.material.shader() ? pass.material.shader() : Shader::find_known("Hidden/BlitCopy");
    const GlProgram* p = resources_.program(shader);
    glUseProgram(p->id());
    // No depth test and no blending, so each destination pixel is simply overwritten.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    bind_material(*p, pass.material, nullptr, true);
    // One texel of the source, not of the destination, because the shader steps between source
    // pixels: a source 256 wide gives 1/256. With no source the destination's size is used.
    if (GLint l = p->location("u_texel"); l >= 0) {
        int sw = pass.source ? pass.source->width() : width,
            sh = pass.source ? pass.source->height() : height;
        glUniform2f(l, 1.0f / float(std::max(sw, 1)), 1.0f / float(std::max(sh, 1)));
    }
    draw_fullscreen_quad();
    glDepthMask(GL_TRUE);
}

// Draws a material flat into a scratch image and returns its texture, or 0 before init. The
// texture belongs to the resource cache, so the caller must not delete it. slot keys the target:
// images needed at the same time should use different slots, or a later call may draw over an
// earlier result.
GLuint GlRenderer::material_image(const Texture* source, const Material& material, int width, int height,
                                  int slot) {
    if (!initialised_) return 0;
    // Keeps a zero, negative or oversized request within what a render texture may be.
    width = std::clamp(width, 1, RenderTexture::kMaxSize);
    height = std::clamp(height, 1, RenderTexture::kMaxSize);
    GlResourceCache::Target& t =
        resources_.scratch_target(GlResourceCache::ScratchUse::GuiMaterial, uint64_t(slot), width, height);
    // Works on a copy, so setting _MainTex does not alter the caller's material.
    Material m = material;
    if (source) m.set_texture("_MainTex", source);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    // Starts from transparent black, so pixels the shader discards stay see-through.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const Shader* shader = m.shader() ? m.shader() : Shader::find_known("Hidden/BlitCopy");
    const GlProgram* p = resources_.program(shader);
    glUseProgram(p->id());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Mesh shaders drawn flat: identity matrices put the quad over the whole image.
    View flat;
    flat.viewport_width = width;
    flat.viewport_height = height;
    set_view_uniforms(*p, flat, Mat4(1.0f));
    // One white light with no ambient. Its direction equals the quad's normal (0, 0, -1), so a
    // diffuse term that multiplies the two gives 1 and the material appears at full brightness.
    set_light_uniforms(*p, Vec3(0, 0, -1), Vec3(1.0f), Vec3(0.0f));
    // Uniform values persist in a program between draws. Without this and the light calls below,
    // spot, scene and extra lights from the last item drawn with the same shader would show up in
    // the image.
    set_spot_uniforms(*p, nullptr);
    Lighting flat_light;
    flat_light.main_direction = Vec3(0, 0, -1);
    flat_light.main_color = Vec3(1.0f);
    set_scene_uniforms(*p, flat_light, false);
    set_other_lights(*p, Bounds(), flat_light);
    reset_instance_matrix();
    bind_material(*p, m, nullptr, true);
    draw_fullscreen_quad();
    // Returns to the window's framebuffer and viewport, so this can be called in between other
    // drawing to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen_width_, screen_height_);
    glUseProgram(0);
    glBindVertexArray(0);
    return t.color;
}

}  // namespace si::desktop
