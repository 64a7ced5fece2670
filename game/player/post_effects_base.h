#pragma once
// The small base of the game's post-processing effects: the composite shader (editor-set) and the
// material made from it on first use. On its first frame an effect whose shader is missing or not
// supported switches itself off, and the camera renders as it would without it. Disabling the
// effect drops the material.

#include <memory>

#include "engine/render/material.h"
#include "engine/scene/fields.h"

namespace game {

class PostEffectsBase : public si::Component {
public:
    static constexpr const char* kTypeName = "PostEffectsBase";

    const si::Shader* shader = nullptr;
    std::shared_ptr<si::Material> m_Material;  // runtime

    static void describe(si::TypeBuilder<PostEffectsBase>& t);
    void on_first_frame() override;
    void on_disabled() override;

    // The material of `shader`, made the first time it is asked for.
    si::Material& material();
};

}  // namespace game
