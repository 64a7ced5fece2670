#pragma once
// What one frame draws, as the render system records it: an ordered list of passes (camera
// renders and full-screen blits) and the lights. The null backend keeps it for tests; the GL
// front end draws it, in order, when the render system submits it (still inside the frame, so the
// materials and textures it points at are as recorded).

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/render/layer_mask.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace si {

class SceneObject;
class Camera;
class Renderer;
class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
SI_ENUM_NAMES(CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing")

// Extra textures a camera renders beside its picture; flags, combined with |.
enum class DepthTextureMode : uint32_t { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };
constexpr DepthTextureMode operator|(DepthTextureMode a, DepthTextureMode b) {
    return DepthTextureMode(uint32_t(a) | uint32_t(b));
}
constexpr DepthTextureMode operator&(DepthTextureMode a, DepthTextureMode b) {
    return DepthTextureMode(uint32_t(a) & uint32_t(b));
}
constexpr DepthTextureMode& operator|=(DepthTextureMode& a, DepthTextureMode b) {
    return a = a | b;
}
constexpr bool has_mode(DepthTextureMode modes, DepthTextureMode m) {
    return (modes & m) == m && m != DepthTextureMode::None;
}
// Scene data: "None", "Depth", "DepthNormals", "MotionVectors", or a list of them.
template <>
struct FieldCodec<DepthTextureMode> {
    static std::string read(DepthTextureMode& out, const Value& v, LoadContext&);
    static void remap(DepthTextureMode&, const CloneMap&) {}
    static Value write(const DepthTextureMode& v);
    static std::string type_name() { return "depth texture modes"; }
};

enum class DrawKind { Mesh, Line, Text, Particles };

// Where a 3D text's block sits on its object's origin, and how its lines line up within it.
enum class TextMeshAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
SI_ENUM_NAMES(TextMeshAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
enum class TextMeshAlignment { Left, Center, Right };
SI_ENUM_NAMES(TextMeshAlignment, "Left", "Center", "Right")

struct ParticleDraw {
    Vec3 position{0.0f};
    float size = 1.0f;
    Color color;
};

// One thing a camera draws.
struct DrawItem {
    DrawKind kind = DrawKind::Mesh;
    ObjectRef object;
    Mat4 model{1.0f};                          // object to world
    std::shared_ptr<const Material> material;  // the renderer's own material
    const Shader* shader = nullptr;            // what draws it: the material's, or the pass's replacement
    int render_queue = 2000;

    std::shared_ptr<const Mesh> mesh;                       // Mesh
    std::vector<Vec3> points;                               // Line: world points
    float width = 0.1f;                                     // Line
    Color color;                                            // Line, Text
    std::string text;                                       // Text
    float character_size = 1.0f;                            // Text
    int font_size = 0;                                      // Text
    TextMeshAnchor anchor = TextMeshAnchor::UpperLeft;      // Text
    TextMeshAlignment alignment = TextMeshAlignment::Left;  // Text
    std::vector<ParticleDraw> particles;                    // Particles (world space)
};

// The camera's settings as they were when it rendered.
struct CameraView {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Mat4 view{1.0f};        // world to GL view space (looking down -Z)
    Mat4 projection{1.0f};  // GL clip space
    float field_of_view = 60;
    float near_clip = 0.3f;
    float far_clip = 1000;
    bool orthographic = false;
    float orthographic_size = 5;
    Vec4 rect{0, 0, 1, 1};
    int pixel_width = 0;
    int pixel_height = 0;
    CameraClearFlags clear_flags = CameraClearFlags::Skybox;
    Color background;
    LayerMask culling_mask;
    DepthTextureMode depth_texture_mode = DepthTextureMode::None;
};

struct CameraPass {
    Ref<Camera> camera;
    uint64_t camera_id = 0;   // the camera's id(): what a backend keys the camera's own images by
    std::string camera_name;  // the camera object's name
    CameraView view;
    RenderTexture* target = nullptr;  // nullptr: the screen
    const Shader* replacement = nullptr;
    std::string replacement_tag;
    bool on_demand = false;  // render() / render_with_shader(), not the frame's camera loop
    std::vector<DrawItem> items;

    // The item drawn for an object of that name, or nullptr.
    const DrawItem* find(std::string_view object_name) const;
    bool draws(std::string_view object_name) const { return find(object_name) != nullptr; }
};

// A full-screen pass: the material's shader reads `source` as _MainTex and writes `destination`.
struct BlitPass {
    const RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;  // nullptr: the screen
    Material material;                     // as it was at the blit
};

struct LightState {
    ObjectRef object;
    int type = 0;  // LightType
    Vec3 position{0.0f};
    Vec3 direction{0, 0, 1};
    Color color;
    float intensity = 1;
    float range = 10;
    float spot_angle = 30;
};

// The scene's sky, fog and ambient light (its Environment component, or these defaults).
struct EnvironmentState {
    Color sky_top{0.30f, 0.48f, 0.76f, 1};
    Color sky_horizon{0.74f, 0.82f, 0.90f, 1};
    Color sky_ground{0.36f, 0.34f, 0.32f, 1};  // below the horizon
    float sun_size = 2.5f;                     // degrees across the sun's disc; 0: none
    Color sun_color{1.0f, 0.95f, 0.82f, 1};
    // Light from above and from below, blended by which way a face points; no face is left black.
    Color ambient_sky{0.30f, 0.33f, 0.38f, 1};
    Color ambient_ground{0.16f, 0.15f, 0.14f, 1};
    Color fog_color{0.74f, 0.82f, 0.90f, 1};
    float fog_density = 0;       // per unit of distance (exponential squared); 0: no fog
    float shadow_strength = 0;   // 0: the sun casts no shadows; 1: full shade
    float shadow_distance = 60;  // how far from the camera shadows reach
};

struct RenderFrame {
    int64_t frame = 0;
    double time = 0;  // unscaled seconds: water and flames move on while the game is paused
    EnvironmentState environment;
    std::vector<std::variant<CameraPass, BlitPass>> passes;
    std::vector<LightState> lights;
    // How many renderers of objects marked static have stopped drawing (switched off, destroyed)
    // since the world began: a backend that keeps pictures of what stands still, and so cannot
    // tell a caster gone from one merely out of view, draws them again when this changes.
    uint64_t static_removals = 0;

    std::vector<const CameraPass*> camera_passes() const;
    std::vector<const BlitPass*> blits() const;
    // The first pass of the camera object of that name, or nullptr.
    const CameraPass* find_pass(std::string_view camera_name) const;
};

}  // namespace si
