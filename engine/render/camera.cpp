/*
 * Turns a camera's settings and its object's pose into matrices, pixel sizes and conversions
 * between world and screen points, and hands rendering to the world's RenderSystem. The viewport's
 * pixel size comes from span, and the aspect ratio from that size, so projection and point
 * conversion agree on the same rounded viewport. No matrix or size is cached: each call reads the
 * fields, transform and target size afresh. Enabling a camera adds it to the render system, whose
 * list is also where main() looks.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"

namespace si {

namespace {
// Starts at 1 and only counts up; the atomic add gives cameras made on different threads different
// ids.
std::atomic<uint64_t> g_next_camera_id{1};
}  // namespace

Camera::Camera() : id_(g_next_camera_id.fetch_add(1)) {}

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("field_of_view", &Camera::field_of_view).about("vertical, degrees");
    t.field("near_clip", &Camera::near_clip).about("nearest distance drawn, metres");
    t.field("far_clip", &Camera::far_clip).about("farthest distance drawn, metres");
    t.field("orthographic", &Camera::orthographic).about("parallel projection");
    t.field("orthographic_size", &Camera::orthographic_size)
        .about("half the view's height, metres (orthographic)");
    t.field("rect", &Camera::rect).about("viewport [x, y, w, h] as parts of the target");
    t.field("culling_mask", &Camera::culling_mask).about("the layers drawn");
    t.field("clear_flags", &Camera::clear_flags)
        .about("how the picture starts: the sky, a solid colour, depth only or nothing");
    t.field("background_color", &Camera::background_color).about("the colour for SolidColor");
    t.field("depth", &Camera::depth)
        .about("cameras render lowest depth first (ties: the order they were enabled)");
    t.field("target_texture", &Camera::target_texture)
        .about("render texture the picture goes to; null: the screen");
    t.field("depth_texture_mode", &Camera::depth_texture_mode)
        .about("extra textures rendered for effects: Depth, DepthNormals, MotionVectors");
}

namespace {
// The viewport's pixel span along one side of a target `size` pixels long.
std::pair<int, int> span(float start, float length, int size) {
    // Both edges are rounded, not the length, so neighbouring viewports meet without a gap or
    // overlap. On 101 pixels the two halves run 0 to 51 and 51 to 101, giving widths of 51 and 50.
    float a = clamp01(start), b = clamp01(start + length);
    int from = int(std::lround(a * float(size)));
    int to = int(std::lround(b * float(size)));
    // At least one pixel, so that aspect() never divides by zero.
    return {from, std::max(1, to - from)};
}
}  // namespace

int Camera::pixel_width() const {
    int w = target_texture ? target_texture->width() : world().input().screen_width();
    return span(rect.x, rect.z, w).second;
}

int Camera::pixel_height() const {
    int h = target_texture ? target_texture->height() : world().input().screen_height();
    return span(rect.y, rect.w, h).second;
}

float Camera::aspect() const {
    return float(pixel_width()) / float(pixel_height());
}

// The scale is fixed at 1 so that a scaled object does not stretch the picture.
Mat4 Camera::view_matrix() const {
    // GL looks down -Z; the engine's cameras look along +Z.
    Mat4 camera_to_world = trs(transform().position(), transform().rotation(), Vec3(1.0f));
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(camera_to_world);
}

Mat4 Camera::projection_matrix() const {
    // Perspective needs a near distance above zero and a far one beyond it: a near_clip of 0
    // becomes 0.0001, and a far_clip at or below near becomes near + 0.001.
    float near = std::max(near_clip, 1e-4f);
    float far = std::max(far_clip, near + 1e-3f);
    if (orthographic) {
        float h = orthographic_size, w = orthographic_size * aspect();
        return glm::ortho(-w, w, -h, h, near, far);
    }
    return glm::perspective(clamp(field_of_view, 1e-3f, 179.0f) * deg2rad, aspect(), near, far);
}

CameraView Camera::view() const {
    CameraView v;
    v.position = transform().position();
    v.rotation = transform().rotation();
    v.view = view_matrix();
    v.projection = projection_matrix();
    // The angle and clip distances go out as set, while the projection above was built from their
    // clamped values.
    v.field_of_view = field_of_view;
    v.near_clip = near_clip;
    v.far_clip = far_clip;
    v.orthographic = orthographic;
    v.orthographic_size = orthographic_size;
    v.rect = rect;
    v.pixel_width = pixel_width();
    v.pixel_height = pixel_height();
    v.clear_flags = clear_flags;
    v.background = background_color;
    v.culling_mask = culling_mask;
    v.depth_texture_mode = depth_texture_mode;
    return v;
}

Vec3 Camera::world_to_viewport_point(Vec3 point) const {
    Vec4 clip = projection_matrix() * view_matrix() * Vec4(point, 1.0f);
    float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    Vec3 ndc = Vec3(clip) / w;
    // z is the distance along the camera's forward, not the depth that ndc.z holds. It is negative
    // behind the camera, which is how a caller can tell such points, whose x and y come out
    // mirrored in perspective.
    float z = dot(point - transform().position(), transform().forward());
    return Vec3((ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, z);
}

Vec3 Camera::world_to_screen_point(Vec3 point) const {
    Vec3 vp = world_to_viewport_point(point);
    int tw = target_texture ? target_texture->width() : world().input().screen_width();
    int th = target_texture ? target_texture->height() : world().input().screen_height();
    auto [x0, w] = span(rect.x, rect.z, tw);
    auto [y0, h] = span(rect.y, rect.w, th);
    return Vec3(float(x0) + vp.x * float(w), float(y0) + vp.y * float(h), vp.z);
}

Vec3 Camera::screen_to_world_point(Vec3 screen) const {
    int tw = target_texture ? target_texture->width() : world().input().screen_width();
    int th = target_texture ? target_texture->height() : world().input().screen_height();
    auto [x0, w] = span(rect.x, rect.z, tw);
    auto [y0, h] = span(rect.y, rect.w, th);
    float nx = (screen.x - float(x0)) / float(w) * 2 - 1;
    float ny = (screen.y - float(y0)) / float(h) * 2 - 1;
    // In perspective the visible half height grows with distance: at 60 degrees and z = 10 it is
    // tan(30 degrees) * 10, about 5.77. In an orthographic view z only moves the point along
    // forward.
    float half_h = orthographic ? orthographic_size : std::tan(field_of_view * 0.5f * deg2rad) * screen.z;
    Vec3 local(nx * half_h * aspect(), ny * half_h, screen.z);
    return transform().position() + rotate(transform().rotation(), local);
}

CameraRay Camera::screen_point_to_ray(Vec2 screen) const {
    CameraRay ray;
    ray.origin = screen_to_world_point(Vec3(screen, near_clip));
    // Perspective rays fan out from the camera's position through the point on the near plane, so
    // near_clip must be above zero to give that offset a length; orthographic rays all run
    // parallel.
    ray.direction = orthographic ? transform().forward() : normalized(ray.origin - transform().position());
    return ray;
}

void Camera::render() {
    world().system<RenderSystem>().render_camera(*this, nullptr, {}, true, target_texture);
}

void Camera::render_with_shader(const Shader* shader, std::string replacement_tag) {
    if (!shader) {
        log_warning("camera \"{}\": render with a replacement shader of null; rendered normally",
                    object().path());
        render();
        return;
    }
    world().system<RenderSystem>().render_camera(*this, shader, replacement_tag, true, target_texture);
}

void Camera::copy_from(const Camera& other) {
    field_of_view = other.field_of_view;
    near_clip = other.near_clip;
    far_clip = other.far_clip;
    orthographic = other.orthographic;
    orthographic_size = other.orthographic_size;
    rect = other.rect;
    culling_mask = other.culling_mask;
    clear_flags = other.clear_flags;
    background_color = other.background_color;
    depth = other.depth;
    // Only the pointer is copied, so both cameras then draw into the same texture. id_ is left
    // alone: each camera keeps its own.
    target_texture = other.target_texture;
    depth_texture_mode = other.depth_texture_mode;
    transform().set_position(other.transform().position());
    transform().set_rotation(other.transform().rotation());
}

Camera* Camera::main() {
    World* w = World::current_or_null();
    if (!w) return nullptr;
    // Looks without creating the render system: with no world, no system or no tagged camera the
    // result is null.
    auto* rs = w->system_if_present<RenderSystem>();
    if (!rs) return nullptr;
    for (Camera* c : rs->cameras())
        if (c->object().compare_tag("MainCamera")) return c;
    return nullptr;
}

void Camera::on_enabled() {
    world().system<RenderSystem>().add_camera(*this);
}
void Camera::on_disabled() {
    world().system<RenderSystem>().remove_camera(*this);
}

}  // namespace si
