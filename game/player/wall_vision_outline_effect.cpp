/*
 * Fills two pooled textures before the camera renders and mixes them into its picture afterwards.
 * The texture pointers carry the images from on_before_render to on_post_process, so the two steps
 * have to run in that order within a frame. Helper cameras are made on first use and reused from
 * frame to frame, taking over the main camera's settings each time. Disabling gives back both
 * textures and helpers, and the next pre-render builds them anew.
 */
#include "game/player/wall_vision_outline_effect.h"

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "engine/scene/world.h"
#include "game/level/object_lists.h"

namespace game {

void WallVisionOutlineEffect::CurveKey::describe(si::RecordBuilder<CurveKey>& r) {
    r.field("time", &CurveKey::time);
    r.field("value", &CurveKey::value);
}

void WallVisionOutlineEffect::describe(si::TypeBuilder<WallVisionOutlineEffect>& t) {
    t.inherit<PostEffectsBase>();
    t.field("occluderShader", &WallVisionOutlineEffect::occluderShader)
        .about("replacement shader the occluder camera renders with (Hidden/WallVision/Occluder)");
    t.field("color", &WallVisionOutlineEffect::color).about("passed as '_Color'");
    t.field("glowStrength", &WallVisionOutlineEffect::glowStrength).about("passed as '_GlowStrength'");
    t.field("patternTexture", &WallVisionOutlineEffect::patternTexture).about("passed as '_PatternTex'");
    t.field("patternScale", &WallVisionOutlineEffect::patternScale).about("passed as '_PatternScale'");
    t.field("patternWeight", &WallVisionOutlineEffect::patternWeight).about("passed as '_PatternWeight'");
    t.field("occluderLayer", &WallVisionOutlineEffect::occluderLayer)
        .about("what the occluder camera renders");
    t.field("wallVisionLayer", &WallVisionOutlineEffect::wallVisionLayer)
        .about("what the silhouette camera renders (the objects to see through walls)");
    t.field("visibilityCurve", &WallVisionOutlineEffect::visibilityCurve)
        .about("keys {time, value}; no operation reads it");
    t.field("rampTexture", &WallVisionOutlineEffect::rampTexture).about("passed as '_RampTex'");
}

void WallVisionOutlineEffect::on_first_frame() {
    PostEffectsBase::on_first_frame();
    // Effects run in their camera's frame: on an object without one, nothing would ever draw.
    if (enabled() && !get_component<si::Camera>())
        si::log_warning("{}: no Camera on this object; the effect has nothing to draw on",
                        describe_owner(*this));
}

void WallVisionOutlineEffect::on_before_render(si::Camera& camera) {
    // Stale textures of a frame whose post-process step did not run go back first.
    release_textures();
    const int width = camera.pixel_width(), height = camera.pixel_height();
    // Both textures take the camera's pixel size, so a point of the picture and the same point of
    // each image match.
    _silhouetteTexture = si::RenderTexture::get_temporary(width, height, kTextureDepthBits);
    _occluderTexture = si::RenderTexture::get_temporary(width, height, kTextureDepthBits);
    render_silhouettes(camera);
    render_occluders(camera);
    // The camera's own render then gives the composite its depth and normals too.
    camera.depth_texture_mode = si::DepthTextureMode::DepthNormals;
}

// Returns the camera kept in the holder, creating it when the holder is empty or its object was
// destroyed. The result is dereferenced unchecked, so the Camera must stay on that object for as
// long as the object lives.
si::Camera& WallVisionOutlineEffect::helper_camera(si::ObjectRef& holder, const char* name) {
    if (!holder || holder->destroyed()) {
        si::SceneObject& o = world().create_object(name);
        auto& cam = o.add_component<si::Camera>();
        cam.set_enabled(false);  // it renders only when asked
        holder.reset(&o);
    }
    return *holder->get_component<si::Camera>();
}

void WallVisionOutlineEffect::render_silhouettes(si::Camera& camera) {
    si::Camera& cam = helper_camera(_silhouetteCamObject, "SilhouetteCamera");
    // The copy has to come first: it brings in the main camera's settings, and the lines below
    // replace the ones that must differ. Repeating it each frame keeps the helper on the current
    // view.
    cam.copy_from(camera);
    // Clearing to zero in all four channels leaves pixels without a silhouette empty for the
    // composite.
    cam.background_color = si::Color{0, 0, 0, 0};
    cam.clear_flags = si::CameraClearFlags::SolidColor;
    cam.culling_mask = wallVisionLayer;
    cam.target_texture = _silhouetteTexture;
    // This renders at once, so the mask, the clear settings and the target must already be set.
    cam.render_with_shader(si::Shader::find(kDepthNormalsShader), "");
    cam.depth_texture_mode |= si::DepthTextureMode::DepthNormals;
}

void WallVisionOutlineEffect::render_occluders(si::Camera& camera) {
    si::Camera& cam = helper_camera(_occluderCamObject, "OccluderCamera");
    cam.copy_from(camera);
    cam.background_color = si::Color{0, 0, 0, 0};
    cam.clear_flags = si::CameraClearFlags::SolidColor;
    // Same steps as for the silhouettes, with another mask, target and shader.
    cam.culling_mask = occluderLayer;
    cam.target_texture = _occluderTexture;
    // The flag keeps this to one warning, as the method runs every frame; rendering goes on with
    // the null shader.
    if (!occluderShader && !warned_occluder_shader_) {
        warned_occluder_shader_ = true;
        si::log_warning("{}: occluderShader is not set; occluders render with their own shaders",
                        describe_owner(*this));
    }
    cam.render_with_shader(occluderShader, "");
    cam.depth_texture_mode = si::DepthTextureMode::Depth;
}

// Hands the two images and the editor-set values to the material, then draws the source through it
// into the destination. The property names must match those the composite shader declares.
void WallVisionOutlineEffect::on_post_process(si::RenderTexture& source, si::RenderTexture& destination) {
    si::Material& m = material();
    m.set_color("_Color", color);
    m.set_texture("_Silhouette", _silhouetteTexture);
    m.set_texture("_Occluder", _occluderTexture);
    m.set_texture("_PatternTex", patternTexture);
    m.set_float("_PatternScale", patternScale);
    m.set_float("_PatternWeight", patternWeight);
    m.set_float("_GlowStrength", glowStrength);
    const si::Camera* camera = get_component<si::Camera>();
    // Without a camera the ratio comes from the source picture: 1920 by 1080 gives about 1.78.
    m.set_float("_Aspect", camera ? camera->aspect() : float(source.width()) / float(source.height()));
    m.set_texture("_RampTex", rampTexture);
    si::blit(&source, &destination, &m);
    // The textures go back only after the blit, which still reads them.
    release_textures();
}

// Can be called at any time and repeatedly: clearing each pointer after its release keeps a
// texture from being returned to the pool twice.
void WallVisionOutlineEffect::release_textures() {
    if (_silhouetteTexture) {
        si::RenderTexture::release_temporary(_silhouetteTexture);
        _silhouetteTexture = nullptr;
    }
    if (_occluderTexture) {
        si::RenderTexture::release_temporary(_occluderTexture);
        _occluderTexture = nullptr;
    }
}

void WallVisionOutlineEffect::on_disabled() {
    // Switched off between its pre-render and its post-process step, the effect would otherwise
    // keep this frame's textures from the pool until it is enabled again.
    release_textures();
    // The loop goes over pointers to the members, so the reset clears the members themselves and
    // helper_camera sees empty holders next time.
    for (si::ObjectRef* holder : {&_silhouetteCamObject, &_occluderCamObject}) {
        if (*holder && !(*holder)->destroyed()) world().destroy_immediate(**holder);
        holder->reset();
    }
    PostEffectsBase::on_disabled();
}

}  // namespace game
