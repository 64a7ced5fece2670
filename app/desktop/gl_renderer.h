#pragma once
// The OpenGL 3.3 back end of the rendering model: draws each recorded frame (camera passes and
// blits, in order) into the window and into render textures.
//
// What it covers: primitive and code-made meshes (with vertex colours) with their materials' GLSL
// shaders (found by the shader's name under the content folder; a shader that is missing or fails
// to build draws in the error colour, magenta, with one log line), the frame's main directional
// light per pixel with a shadow map (gl_shadow_map.cpp), its first spot light per pixel
// (gl_spot_light.h) and up to eight more lights per object, each per pixel (gl_lights.cpp), sky, fog and
// ambient light from the scene's environment (gl_environment.cpp), copies of one mesh and material drawn
// instanced (gl_instancing.cpp), every camera's viewport, clear mode, background and target, replacement
// shaders, blits through a material, particles (camera-facing quads), line strips facing the camera and 3D
// text from the UI font atlas (their geometry from engine/render/draw_geometry.h). What it keeps between
// frames is in gl_resource_cache.h; this file and the gl_*.cpp beside it are the passes.

#include <epoxy/gl.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/gl_program.h"
#include "app/desktop/gl_resource_cache.h"
#include "app/desktop/gl_spot_light.h"
#include "engine/render/draw_geometry.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"
#include "engine/render/texture.h"

namespace si {
class Shader;
class Material;
class Mesh;
struct DrawItem;
struct CameraPass;
struct BlitPass;
struct LightState;
}  // namespace si

namespace si::desktop {

class FontSet;

// The matrix that turns normals as `m` turns points, up to scale: m's cofactors (its inverse
// transposed times its determinant), negated when m mirrors, so faces keep pointing outwards.
glm::mat3 normal_matrix(const glm::mat3& m);

struct RenderStats {
    int camera_passes = 0;
    int blits = 0;
    int items = 0;
    int draw_calls = 0;
    int64_t triangles = 0;
};

class GlRenderer : public RenderBackend {
public:
    GlRenderer(std::filesystem::path assets_dir, const FontSet* fonts);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds the renderer's own programs and buffers; false with a reason when GL lacks something.
    bool init(std::string* error);

    // The window's drawable size in pixels; the screen passes draw into it.
    void set_screen_size(int width, int height);
    // Clears the window (what shows where no camera draws). submit() calls it for the frame.
    void clear_screen();

    void submit(const RenderFrame& frame) override;
    // Stats of the last submitted frame.
    const RenderStats& stats() const { return stats_; }

    // For the UI: the GL texture of an image file (0 when it cannot be read; one warning), with
    // its size, rows bottom first.
    GLuint image_texture(const std::filesystem::path& file, int* width, int* height);
    // The GL colour texture of a render texture (made, blank, if nothing drew into it yet).
    GLuint render_texture(const RenderTexture& texture);
    // `source` drawn through `material` into an image of its own of that size, for a GUI texture
    // drawn with a material; `slot` tells apart several such images in one frame.
    GLuint material_image(const Texture* source, const Material& material, int width, int height, int slot);

    // The colour texture of a camera's depth-normals image (0 before it first draws one).
    GLuint depth_normals_texture(uint64_t camera_id) const {
        return resources_.scratch_texture(GlResourceCache::ScratchUse::DepthNormals, camera_id);
    }

private:
    // The lights besides the main one chosen for a draw (gl_lights.cpp).
    struct OtherLights {
        int count = 0;
        std::array<Vec4, 8> position{}, color{}, spot{};
    };
    struct Light {
        int type = 0;
        Vec3 position{0.0f};
        Vec3 direction{0, 0, 1};  // where it shines
        Vec3 color{1.0f};         // colour x intensity
        float range = 10;
        float spot_angle = 30;
    };
    struct Lighting {
        Vec3 main_direction{0, 1, 0};  // towards the main light
        Vec3 main_color{0.0f};
        Vec3 ambient{0.0f};  // for shaders with one ambient colour
        Vec3 ambient_sky{0.0f};
        Vec3 ambient_ground{0.0f};
        std::vector<Light> extra;
        bool has_spot = false;  // the frame's per-pixel spot light (gl_spot_light.h)
        SpotLight spot;
    };
    // The sun's shadow map of this frame. What stands still (objects marked static) is drawn
    // into a map of its own, kept while the sun and the map's square stay, no still caster comes
    // into view that it lacks and none is switched off; each frame starts from a copy of it and
    // adds the casters that move.
    struct ShadowMap {
        GLuint fbo = 0;
        GLuint depth = 0;
        GLuint still_fbo = 0;
        GLuint still_depth = 0;
        GLuint sampled = 0;  // what the lit shaders read this frame: `depth`, or `still_depth`
        int size = 0;
        Mat4 world_to_map{1.0f};  // world to [0, 1] texture coordinates and depth
        bool valid = false;       // drawn this frame
        // What the kept map of still casters was drawn for.
        bool still_valid = false;
        Mat4 still_light_view_projection{0.0f};
        std::vector<uint64_t> still_drawn;  // each still caster's key (mesh and place), sorted
        uint64_t still_removals = 0;        // the frame's static_removals when it was drawn
        // Where `depth` differs from the kept map (texels, x0 y0 x1 y1, ends excluded): what
        // moving casters drew into it since it was last copied. The whole map when unknown.
        std::array<int, 4> moved{0, 0, 0, 0};
        bool copy_of_still = false;  // `depth` holds the kept map outside `moved`
    };
    struct View {
        Mat4 view{1.0f};
        Mat4 projection{1.0f};
        Facing facing;  // where the camera stands and its axes
        float far_clip = 1000;
        int viewport_width = 1;
        int viewport_height = 1;
        bool replacement = false;
    };
    enum class Blend { Opaque, Alpha, Additive };

    void bind_output(const RenderTexture* texture, int* width, int* height);

    Lighting lighting_of(const std::vector<LightState>& lights) const;
    void draw_camera(const CameraPass& pass, const Lighting& lighting);
    void draw_depth_normals(const CameraPass& pass, const View& view, int width, int height);
    void draw_sky(const View& view);
    void draw_blit(const BlitPass& pass);
    void draw_item(const DrawItem& item, const View& view, const Lighting& lighting);
    // The shader an item draws with, and how it meets what is drawn already.
    static const Shader* drawn_shader(const DrawItem& item, bool replacement);
    static Blend blend_of(const DrawItem& item, const Shader* shader, bool replacement);
    // Up to eight lights besides the main one, the strongest reaching `world` first (gl_lights.cpp).
    OtherLights choose_other_lights(const Bounds& world, const Lighting& lighting);
    void set_other_lights(const GlProgram& p, const OtherLights& lights);
    void set_other_lights(const GlProgram& p, const Bounds& world, const Lighting& lighting) {
        set_other_lights(p, choose_other_lights(world, lighting));
    }
    // Sky, fog, hemisphere light, time and the shadow map (gl_environment.cpp).
    void set_scene_uniforms(const GlProgram& p, const Lighting& lighting, bool shadows);
    // The identity as the per-copy model matrix of a single draw.
    void reset_instance_matrix();
    // Items that can be drawn as copies of one mesh and material, grouped, in first-seen order
    // (gl_instancing.cpp); everything else stays a group of one, in its place.
    std::vector<std::vector<const DrawItem*>> group_copies(const CameraPass& pass, const View& view);
    void draw_copies(const std::vector<const DrawItem*>& items, const View& view, const Lighting& lighting);
    // The opaque groups at the front of the list (render queue by render queue) put nearest to
    // the camera first, by their nearest copy's centre (gl_instancing.cpp).
    static void nearest_first(std::vector<std::vector<const DrawItem*>>& groups, const View& view);
    // Renders the shadow casters of a pass from the sun (gl_shadow_map.cpp).
    void draw_shadow_map(const CameraPass& pass, const Lighting& lighting, uint64_t static_removals);
    // Depth only, from the sun: copies of one mesh in one instanced draw.
    void draw_shadow_casters(const std::vector<const DrawItem*>& casters, GLint model_at);
    void upload_instances(const std::vector<const DrawItem*>& items);
    void set_blend(Blend blend, bool depth_write);
    void set_view_uniforms(const GlProgram& p, const View& view, const Mat4& model);
    void set_light_uniforms(const GlProgram& p, Vec3 direction, Vec3 color, Vec3 ambient);
    // Material values for every `_Name` uniform the program reads; returns the next free texture unit.
    int bind_material(const GlProgram& p, const Material& material, const DrawItem* item, bool emission);
    void draw_stream(const std::vector<StreamVertex>& vertices);
    void draw_fullscreen_quad();

    GlResourceCache resources_;
    const FontSet* fonts_;
    int screen_width_ = 1280;
    int screen_height_ = 720;
    RenderStats stats_;
    bool initialised_ = false;

    ShadowMap shadow_;
    GLuint instance_vbo_ = 0;
    std::vector<float> instance_data_;
    EnvironmentState environment_;
    Lighting frame_lighting_;
    double time_ = 0;
    std::map<std::string, GLuint, std::less<>> globals_;  // textures every shader may read by name
    GLuint stream_vao_ = 0, stream_vbo_ = 0;
    GLuint quad_vao_ = 0, quad_vbo_ = 0;
    std::vector<StreamVertex> scratch_vertices_;
    LaidOutText scratch_text_;
};

}  // namespace si::desktop
