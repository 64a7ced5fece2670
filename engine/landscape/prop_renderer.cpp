/*
 * Draws one generated prop. Bounds and draw items both get their mesh from mesh(), which asks the
 * shared store again only when prop or seed has changed.
 */
#include "engine/landscape/prop_renderer.h"

namespace si {

void PropRenderer::describe(TypeBuilder<PropRenderer>& t) {
    t.inherit<Renderer>();
    t.field("prop", &PropRenderer::prop).about("which generated low-poly mesh it draws");
    t.field("seed", &PropRenderer::seed)
        .about("which variant; copies of one prop and seed share one mesh, drawn instanced");
}

std::shared_ptr<const Mesh> PropRenderer::mesh() const {
    // The fields are public and can change without notice, so each call compares them with the
    // pair the held mesh belongs to.
    if (!mesh_ || mesh_prop_ != prop || mesh_seed_ != seed) {
        mesh_ = prop_mesh(prop, seed);
        mesh_prop_ = prop;
        mesh_seed_ = seed;
    }
    return mesh_;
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
