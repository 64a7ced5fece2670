#include "engine/landscape/prop_renderer.h"

namespace si {

void PropRenderer::describe(TypeBuilder<PropRenderer>& t) {
    t.inherit<Renderer>();
    t.field("prop", &PropRenderer::prop);
    t.field("seed", &PropRenderer::seed);
}

Bounds PropRenderer::world_bounds() const {
    return mesh()->bounds().transformed(transform().local_to_world());
}

bool PropRenderer::build_draw(DrawItem& item) const {
    item.kind = DrawKind::Mesh;
    item.mesh = mesh();
    return !item.mesh->indices.empty();
}

}  // namespace si
