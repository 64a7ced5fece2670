#pragma once
// A camera: where the view is taken from, what it sees (layers), how the picture starts (clear)
// and where it goes (the screen or a render texture). Every frame the render system renders each
// enabled camera, lowest depth first; render() and render_with_shader() render one once, now,
// whether it is enabled or not (how effects use their hidden helper cameras).
//
// Screen points are pixels from the bottom left of the screen (or target texture), y up; their
// z is the distance in front of the camera in world units.

#include <string>

#include "engine/render/layer_mask.h"
#include "engine/render/render_frame.h"
#include "engine/scene/fields.h"

namespace si {

class RenderTexture;
class Shader;

struct CameraRay {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1};  // unit
    Vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    static constexpr const char* kTypeName = "Camera";

    float field_of_view = 60;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000;
    bool orthographic = false;
    float orthographic_size = 5;  // half the view's height in world units
    Vec4 rect{0, 0, 1, 1};        // viewport: x, y, width, height as parts of the target (0..1)
    LayerMask culling_mask{kAllLayers};
    CameraClearFlags clear_flags = CameraClearFlags::Skybox;
    Color background_color{0.19f, 0.30f, 0.47f, 0.0f};
    float depth = 0;                          // cameras render lowest depth first
    RenderTexture* target_texture = nullptr;  // nullptr: the screen
    DepthTextureMode depth_texture_mode = DepthTextureMode::None;

    static void describe(TypeBuilder<Camera>& t);

    Camera();
    // Unique in the process, never reused (two cameras may share a name): what a backend keys the
    // camera's own images by.
    uint64_t id() const { return id_; }

    // Size of the camera's picture: the viewport part of the target texture or of the screen.
    int pixel_width() const;
    int pixel_height() const;
    float aspect() const;

    Mat4 view_matrix() const;
    Mat4 projection_matrix() const;
    CameraView view() const;

    Vec3 world_to_screen_point(Vec3 point) const;
    Vec3 world_to_viewport_point(Vec3 point) const;  // 0..1 across the viewport
    Vec3 screen_to_world_point(Vec3 screen) const;
    CameraRay screen_point_to_ray(Vec2 screen) const;

    // Renders once now into the target (recorded as an on-demand pass); no before-render or
    // post-process calls: those belong to the frame's camera loop.
    void render();
    // Renders once now with `shader` in place of every object's own. With a tag, only objects whose
    // shader carries that tag with a value the replacement shader also carries are drawn; the
    // rest are skipped. An empty tag draws every object with the replacement.
    void render_with_shader(const Shader* shader, std::string replacement_tag);

    // Takes every setting of `other`, its object's world position and rotation included.
    void copy_from(const Camera& other);

    // The first enabled camera on an active object tagged "MainCamera", or nullptr.
    static Camera* main();

    void on_enabled() override;
    void on_disabled() override;

private:
    uint64_t id_;
};

}  // namespace si
