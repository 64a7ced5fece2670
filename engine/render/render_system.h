#pragma once
// The rendering model's part in the frame.
//
// Every frame, in the render step, for each enabled camera on an active object, lowest depth
// first (ties in the order the cameras were enabled):
//   1. every enabled component of the camera's object gets on_before_render(camera);
//   2. the camera renders: a CameraPass lists each renderer that is enabled on an active object,
//      on a layer of the camera's culling mask, and inside its view;
//   3. if components of the camera's object are left, each gets on_post_process(source,
//      destination) in turn, with textures from the pool: the camera then renders into a pooled
//      texture, each component that draws into its destination (a blit) hands that on as the next
//      source, and the last picture is copied to the camera's target. When none draws, the camera
//      renders straight into its target and nothing is copied.
// On-demand renders and blits made at any time are recorded in the order they happen; at the end
// of the render step the frame goes to the backend and becomes last_frame(). Particles advance in
// the animation step. The texture pool checks for unreturned textures at the end of the frame.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"

namespace si {

class Camera;
class Renderer;
class Light;
class ParticleSystem;
class Environment;

class RenderSystem : public WorldSystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    int order() const override { return 100; }
    void animate(double dt) override;
    void render() override;
    void end_of_frame() override;

    // Not owned; nullptr goes back to the null backend.
    void set_backend(RenderBackend* backend) { backend_ = backend ? backend : &null_backend_; }
    RenderBackend& backend() { return *backend_; }
    const NullRenderBackend& null_backend() const { return null_backend_; }

    // The frame submitted by the latest render step, and the one being recorded now.
    const RenderFrame& last_frame() const { return last_; }
    const RenderFrame& current_frame() const { return building_; }

    RenderTexturePool& texture_pool() { return pool_; }

    // Records a camera pass now (what Camera::render and render_with_shader call).
    void render_camera(Camera& camera, const Shader* replacement, const std::string& tag, bool on_demand,
                       RenderTexture* target);
    // Records a full-screen pass from source to destination (nullptr: the screen) through the
    // material (nullptr: a plain copy).
    void blit(const RenderTexture* source, RenderTexture* destination, const Material* material);

    // Enabled cameras on active objects, in the order the frame renders them.
    std::vector<Camera*> cameras() const;

    // Registration, by the components themselves.
    void add_camera(Camera& c);
    void remove_camera(Camera& c);
    void add_renderer(Renderer& r);
    void remove_renderer(Renderer& r);
    void add_light(Light& l);
    void remove_light(Light& l);
    void add_environment(Environment& e);
    void remove_environment(Environment& e);

private:
    void render_with_effects(Camera& camera);

    World& world_;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    uint64_t static_removals_ = 0;
    std::vector<Light*> lights_;
    std::vector<Environment*> environments_;
    RenderFrame building_;
    RenderFrame last_;
    NullRenderBackend null_backend_;
    RenderBackend* backend_ = &null_backend_;
    RenderTexturePool pool_;
    std::shared_ptr<const Material> copy_material_;
};

// Full-screen pass in the running world: draws `source` into `destination` (nullptr: the screen)
// through `material` (nullptr: a plain copy). The material reads the source as "_MainTex".
void blit(const RenderTexture* source, RenderTexture* destination, const Material* material = nullptr);

// Describes the rendering components to the type registry.
void register_render_types();

}  // namespace si
