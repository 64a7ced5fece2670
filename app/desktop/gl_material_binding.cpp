// How a draw's values reach its program: blending and depth writes, the view's matrices, the main
// light, and the material's `_Name` uniforms (colours, floats and textures, with the defaults a
// shader may count on when the material sets none).

#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/fonts.h"
#include "app/desktop/gl_renderer.h"
#include "engine/render/material.h"
#include "engine/render/render_frame.h"

namespace si::desktop {

namespace {

bool is_emission(std::string_view name) {
    return name == "_EmissionColor" || name == "_Emission";
}

// Sent for a colour the shader reads but the material lacks. White leaves a multiplied colour as
// it is, while names not listed here get clear.
Color default_color(std::string_view name) {
    if (name == "_Color") return Color::white;
    if (name == "_TintColor") return {0.5f, 0.5f, 0.5f, 0.5f};
    return Color::clear;
}

}  // namespace

// Uses cofactors instead of an inverse transpose: they differ only by the determinant's factor,
// and no division means a flattened model cannot cause a divide by zero. A scale of (2, 1, 1)
// gives (1, 2, 2), the same direction as (0.5, 1, 1). The dot product is the determinant; it is
// negative for a mirrored model, and the sign flip then keeps normals on their proper side.
// Results are not unit length.
glm::mat3 normal_matrix(const glm::mat3& m) {
    glm::mat3 cofactors(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
    return glm::dot(m[0], cofactors[0]) < 0 ? -cofactors : cofactors;
}

// Turns the depth test back on each time because draw_blit and material_image switch it off. The
// mask set here also governs glClear, so code that clears depth has to enable it again first.
void GlRenderer::set_blend(Blend blend, bool depth_write) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(depth_write ? GL_TRUE : GL_FALSE);
    switch (blend) {
        case Blend::Opaque:
            glDisable(GL_BLEND);
            break;
        case Blend::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage builds up in the target: 0.5 over 0.5
            // gives 0.5 + 0.5 * 0.5 = 0.75. Using the colour factors for it would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Additive:
            glEnable(GL_BLEND);
            // Source alpha plays no part here, so a fragment fades out only by its colour going to
            // black.
            glBlendFunc(GL_ONE, GL_ONE);
            break;
    }
}

// Expects p to be in use. Uniforms the program does not read have location -1 and are skipped,
// which also saves working out their values.
void GlRenderer::set_view_uniforms(const GlProgram& p, const View& view, const Mat4& model) {
    if (GLint l = p.location("u_model"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(model));
    // Worked out once a draw, not once a vertex (Standard.vert).
    if (GLint l = p.location("u_model_normals"); l >= 0) {
        const glm::mat3 normals = normal_matrix(glm::mat3(model));
        glUniformMatrix3fv(l, 1, GL_FALSE, glm::value_ptr(normals));
    }
    if (GLint l = p.location("u_view_projection"); l >= 0) {
        const Mat4 view_projection = view.projection * view.view;
        glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(view_projection));
    }
    if (GLint l = p.location("u_view"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(view.view));
    if (GLint l = p.location("u_projection"); l >= 0)
        glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(view.projection));
    if (GLint l = p.location("u_view_dir"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(view.facing.forward));
    if (GLint l = p.location("u_camera_position"); l >= 0)
        glUniform3fv(l, 1, glm::value_ptr(view.facing.position));
    if (GLint l = p.location("u_far_clip"); l >= 0) glUniform1f(l, view.far_clip);
    // The size of one viewport pixel in 0 to 1 coordinates, 1/1920 across for a width of 1920.
    // Both sizes must be above zero.
    if (GLint l = p.location("u_texel"); l >= 0)
        glUniform2f(l, 1.0f / float(view.viewport_width), 1.0f / float(view.viewport_height));
}

void GlRenderer::set_light_uniforms(const GlProgram& p, Vec3 direction, Vec3 color, Vec3 ambient) {
    if (GLint l = p.location("u_light_dir"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(direction));
    if (GLint l = p.location("u_light_color"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(color));
    if (GLint l = p.location("u_ambient"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(ambient));
}

// Walks the program's uniforms rather than the material's properties, so a value the material
// lacks still gets a default instead of keeping what an earlier draw left. The program must be in
// use; item is null for blits and flat images. Returns the number of texture units taken.
int GlRenderer::bind_material(const GlProgram& p, const Material& material, const DrawItem* item,
                              bool emission) {
    int unit = 0;
    for (const GlProgram::Uniform& u : p.uniforms()) {
        // Names without the underscore belong to the engine and are set by the set_* methods.
        if (u.name.empty() || u.name[0] != '_') continue;
        switch (u.type) {
            case GL_FLOAT_VEC4:
            case GL_FLOAT_VEC3: {
                Color c = material.has_color(u.name) ? material.get_color(u.name) : default_color(u.name);
                if (!emission && is_emission(u.name)) c = Color::clear;
                // Lines and text carry their own colour, which multiplies the material's: 0.5
                // times 0.5 gives 0.25 in a channel.
                if (item && u.name == "_Color" &&
                    (item->kind == DrawKind::Line || item->kind == DrawKind::Text))
                    c = Color{c.r * item->color.r, c.g * item->color.g, c.b * item->color.b,
                              c.a * item->color.a};
                if (u.type == GL_FLOAT_VEC4)
                    glUniform4f(u.location, c.r, c.g, c.b, c.a);
                else
                    glUniform3f(u.location, c.r, c.g, c.b);
                break;
            }
            case GL_FLOAT: {
                float f = material.get_float(u.name);
                if (!emission && u.name == "_Illum") f = 0;
                glUniform1f(u.location, f);
                break;
            }
            case GL_SAMPLER_2D: {
                // The first match wins: the glyph atlas for text, the material's texture, one
                // published in globals_ this frame, then a default by name. Moving the atlas test
                // down would let a material's _MainTex replace the glyphs.
                GLuint tex = 0;
                if (item && item->kind == DrawKind::Text && u.name == "_MainTex") {
                    tex = FontSet::atlas_texture();
                } else if (material.has_texture(u.name)) {
                    tex = resources_.texture_of(material.get_texture(u.name));
                } else if (auto g = globals_.find(u.name); g != globals_.end()) {
                    tex = g->second;
                } else if (u.name == "_CameraDepthNormalsTexture") {
                    // Reached while no camera has published its depth and normals in globals_ this
                    // frame.
                    tex = resources_.far_depth();
                } else if (u.name == "_Silhouette" || u.name == "_Occluder") {
                    tex = resources_.black();
                } else if (item && item->kind == DrawKind::Particles && u.name == "_MainTex") {
                    tex = resources_.particle();
                } else {
                    tex = resources_.white();
                }
                glActiveTexture(GL_TEXTURE0 + unit);
                // A texture that came back as 0 is replaced by white, so the sampler does not read
                // an unbound unit.
                glBindTexture(GL_TEXTURE_2D, tex ? tex : resources_.white());
                glUniform1i(u.location, unit);
                // Advances per sampler, so two textures of one draw do not share a unit.
                ++unit;
                break;
            }
            default:
                break;
        }
    }
    // Code that binds a texture without choosing a unit then works on unit 0, not on the last one
    // used here.
    glActiveTexture(GL_TEXTURE0);
    return unit;
}

}  // namespace si::desktop
