#pragma once
// Wall vision: on a camera, it shows the objects of chosen layers through walls as coloured,
// patterned outlines. Before the camera renders, two hidden helper cameras take the camera's exact
// view: "SilhouetteCamera" renders the wall-vision layers with the depth-and-normals shader into a
// pooled texture, "OccluderCamera" renders the occluder layers with `occluderShader` into another.
// After the camera has rendered, the composite shader combines its picture with the two images.
// The pooled textures live for one frame; the helper cameras live until the effect is disabled.

#include <vector>

#include "engine/render/layer_mask.h"
#include "engine/render/texture.h"
#include "game/player/post_effects_base.h"

namespace si {
class Camera;
}

namespace game {

class WallVisionOutlineEffect : public PostEffectsBase {
public:
    static constexpr const char* kTypeName = "WallVisionOutlineEffect";

    // The engine's view-space depth-and-normals shader, drawn by the silhouette camera.
    static constexpr const char* kDepthNormalsShader = "Hidden/Camera-DepthNormalTexture";
    static constexpr int kTextureDepthBits = 16;

    // A key of the visibility curve (no operation reads the curve; it is kept with the level data).
    struct CurveKey {
        float time = 0;
        float value = 0;
        static void describe(si::RecordBuilder<CurveKey>& r);
    };

    const si::Shader* occluderShader = nullptr;
    si::Color color = si::Color::white;
    float glowStrength = 0;
    si::TextureRef patternTexture;
    float patternScale = 1;
    float patternWeight = 1;
    si::LayerMask occluderLayer;
    si::LayerMask wallVisionLayer;
    std::vector<CurveKey> visibilityCurve{{0, 1}, {1, 0}};  // ease in and out, flat at both ends
    si::TextureRef rampTexture;
    // Runtime.
    si::RenderTexture* _silhouetteTexture = nullptr;
    si::RenderTexture* _occluderTexture = nullptr;
    si::ObjectRef _silhouetteCamObject;
    si::ObjectRef _occluderCamObject;

    static void describe(si::TypeBuilder<WallVisionOutlineEffect>& t);
    void on_first_frame() override;
    void on_before_render(si::Camera& camera) override;
    void on_post_process(si::RenderTexture& source, si::RenderTexture& destination) override;
    void on_disabled() override;

private:
    void release_textures();
    si::Camera& helper_camera(si::ObjectRef& holder, const char* name);
    void render_silhouettes(si::Camera& camera);
    void render_occluders(si::Camera& camera);
    bool warned_occluder_shader_ = false;
};

}  // namespace game
