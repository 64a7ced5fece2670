#include "game/player/post_effects_base.h"

#include "engine/core/log.h"
#include "game/level/object_lists.h"

namespace game {

void PostEffectsBase::describe(si::TypeBuilder<PostEffectsBase>& t) {
    t.field("shader", &PostEffectsBase::shader).about("the composite shader (Hidden/WallVision/Composite)");
}

void PostEffectsBase::on_first_frame() {
    // Every render backend of ours (the GL one and the headless model) runs post-processing, so
    // only the shader can be missing.
    if (!shader || !shader->is_supported()) {
        si::log_warning("{}: the composite shader {} is {}; the effect switches itself off",
                        describe_owner(*this), shader ? "\"" + shader->name() + "\"" : std::string("(none)"),
                        shader ? "not supported" : "not set");
        set_enabled(false);
    }
}

void PostEffectsBase::on_disabled() {
    m_Material.reset();
}

si::Material& PostEffectsBase::material() {
    if (!m_Material) {
        m_Material = std::make_shared<si::Material>(shader);
        m_Material->name = shader ? shader->name() + " (effect)" : "effect";
    }
    return *m_Material;
}

}  // namespace game
