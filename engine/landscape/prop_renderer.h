#pragma once
// Draws one of the generated props (see prop_meshes.h) with its material, usually the shared
// "materials/Prop.json" that takes the mesh's own colours.

#include <cstdint>

#include "engine/landscape/prop_meshes.h"
#include "engine/render/renderer.h"

namespace si {

class PropRenderer : public Renderer {
public:
    static constexpr const char* kTypeName = "PropRenderer";
    static void describe(TypeBuilder<PropRenderer>& t);

    PropKind prop = PropKind::Crate;
    uint32_t seed = 1;

    std::shared_ptr<const Mesh> mesh() const;

    Bounds world_bounds() const override;
    bool build_draw(DrawItem& item) const override;

private:
    // Looked up once: every frame asks each copy for its mesh and bounds.
    mutable std::shared_ptr<const Mesh> mesh_;
    mutable PropKind mesh_prop_ = PropKind::Crate;
    mutable uint32_t mesh_seed_ = 0;
};

}  // namespace si
