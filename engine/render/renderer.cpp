/*
 * Settles which material each renderer draws with, and turns primitives, point lists and strings
 * into draw items and world bounds. Enabling a renderer registers it with the world's RenderSystem
 * and disabling removes it. Material lookups run from the renderer's own copy to the shared
 * material to a common default, and animated properties pass through the same lookup before they
 * may cause a copy. Each kind of renderer pairs world_bounds(), which places the drawing in the
 * world, with build_draw(), which fills the item or returns false when there is nothing to draw.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/trace.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace si {

namespace {
// Built on the first call and then shared by every renderer without a material. It is const
// because a change to it would show on all of them.
const std::shared_ptr<const Material>& default_material() {
    static const std::shared_ptr<const Material> m = [] {
        auto d = std::make_shared<Material>();
        d->name = "Default-Material";
        return std::shared_ptr<const Material>(std::move(d));
    }();
    return m;
}
}  // namespace

// ----- Renderer -----

void Renderer::describe(TypeBuilder<Renderer>& t) {
    t.field("material", &Renderer::material_)
        .about("the material drawn with (file, inline or null); shared by every object naming the same file");
    t.field("draw_distance", &Renderer::draw_distance, at_least(0.0f))
        .about("metres from a perspective camera beyond which it is not drawn; 0: at any distance");
}

// Dropping own_ is what makes the new material visible, since drawn_material() prefers own_.
// Changes made earlier through material() are lost with it.
void Renderer::set_shared_material(MaterialRef m) {
    material_ = std::move(m);
    own_.reset();
}

Material& Renderer::material() {
    // The copy is made once, so later calls return the same object and keep earlier changes. A
    // shared "Rock" gives a copy named "Rock (Instance)".
    if (!own_) {
        own_ = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
        if (material_) own_->name = material_->name + " (Instance)";
    }
    return *own_;
}

// Never null: the default stands in when neither material is set. Asking makes no copy, unlike
// material().
std::shared_ptr<const Material> Renderer::drawn_material() const {
    if (own_) return own_;
    if (material_) return material_;
    return default_material();
}

namespace {
bool shader_reads(const Material& m, std::string_view property) {
    if (!m.shader()) return false;
    for (auto& p : m.shader()->properties())
        if (p == property) return true;
    return false;
}
}  // namespace

bool Renderer::set_animated_float(std::string_view name, float value) {
    // The reference stays valid after the returned pointer is gone, because own_, material_ or the
    // static default still holds the material.
    const Material& now = *drawn_material();
    // Checked before material() is called, so a refused name does not leave the renderer with a
    // copy of its own.
    if (!now.has_float(name) && !shader_reads(now, name)) return false;
    material().set_float(name, value);
    return true;
}

bool Renderer::set_animated_color(std::string_view name, Color value) {
    // Only the exact name "color" is translated. A curve that names "_Color" reaches the same
    // property directly.
    std::string_view property = name == "color" ? std::string_view("_Color") : name;
    const Material& now = *drawn_material();
    if (!now.has_color(property) && !shader_reads(now, property)) return false;
    material().set_color(property, value);
    return true;
}

void Renderer::on_enabled() {
    world().system<RenderSystem>().add_renderer(*this);
}
void Renderer::on_disabled() {
    world().system<RenderSystem>().remove_renderer(*this);
}

// ----- MeshRenderer -----

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.inherit<Renderer>();
    t.field("mesh", &MeshRenderer::primitive)
        .about(
            "the primitive drawn: cube 1 across, sphere 1 across, capsule and cylinder 2 tall, plane 10 x 10 "
            "facing up, quad 1 x 1 facing -Z");
}

std::shared_ptr<const Mesh> MeshRenderer::mesh() const {
    return mesh_ ? mesh_ : primitive_mesh(primitive);
}

Bounds MeshRenderer::world_bounds() const {
    return mesh()->bounds().transformed(transform().local_to_world());
}

bool MeshRenderer::build_draw(DrawItem& item) const {
    item.kind = DrawKind::Mesh;
    item.mesh = mesh();
    // A mesh without indices has no triangles, so the item is refused even though its kind and
    // mesh are already filled in.
    return item.mesh && !item.mesh->indices.empty();
}

// ----- LineRenderer -----

void LineRenderer::describe(TypeBuilder<LineRenderer>& t) {
    t.inherit<Renderer>();
    t.field("positions", &LineRenderer::positions).about("the line's points");
    t.field("use_world_space", &LineRenderer::use_world_space)
        .about("the points are world positions; off: in the object's space");
    t.field("width", &LineRenderer::width).about("line width, metres");
    t.field("color", &LineRenderer::color).about("the line's colour");
}

void LineRenderer::set_position_count(int n) {
    if (n < 0) {
        log_warning("line renderer \"{}\": {} points asked for; none kept", object().path(), n);
        n = 0;
    }
    // Points that remain keep their values: going from 2 to 4 adds two at the origin, going back
    // to 2 drops them.
    positions.resize(size_t(n), Vec3(0.0f));
}

void LineRenderer::set_position(int index, Vec3 p) {
    if (index < 0 || index >= position_count()) {
        log_warning("line renderer \"{}\": point {} set, but it has {} point(s)", object().path(), index,
                    position_count());
        return;
    }
    positions[size_t(index)] = p;
}

Vec3 LineRenderer::position(int index) const {
    if (index < 0 || index >= position_count()) {
        log_warning("line renderer \"{}\": point {} read, but it has {} point(s)", object().path(), index,
                    position_count());
        return Vec3(0.0f);
    }
    return positions[size_t(index)];
}

Bounds LineRenderer::world_bounds() const {
    Bounds b;
    Mat4 m = transform().local_to_world();
    for (Vec3 p : positions) b.add(use_world_space ? p : transform_point(m, p));
    if (!b.empty()) {
        // The strip turns to face the camera, so its half width can point along any axis. A width
        // of 0.1 grows the box by 0.05 on every side. An empty box is left alone so that a line
        // without points stays empty.
        b.min -= Vec3(width * 0.5f);
        b.max += Vec3(width * 0.5f);
    }
    return b;
}

bool LineRenderer::build_draw(DrawItem& item) const {
    // One point gives no segment to draw, so a strip needs at least two.
    if (positions.size() < 2) return false;
    item.kind = DrawKind::Line;
    item.points.clear();
    // Object-space points go through item.model, so the caller must set that matrix before
    // calling. The list is cleared first so that points already in the item do not join this line.
    for (Vec3 p : positions) item.points.push_back(use_world_space ? p : transform_point(item.model, p));
    item.width = width;
    item.color = color;
    return true;
}

// ----- TextMesh -----

void TextMesh::describe(TypeBuilder<TextMesh>& t) {
    t.inherit<Renderer>();
    t.field("text", &TextMesh::text_).about("what the text shows");
    t.field("character_size", &TextMesh::character_size).about("one line's height, metres");
    t.field("font_size", &TextMesh::font_size, between(0, 1024))
        .about("the font's pixel size; 0: the font's own");
    t.field("color", &TextMesh::color).about("the text's colour");
    t.field("anchor", &TextMesh::anchor).about("the point of the text at the object's position");
    t.field("alignment", &TextMesh::alignment).about("how lines line up with each other");
}

void TextMesh::set_text(std::string text) {
    // Setting the same text again ends here, so the trace records changes only.
    if (text == text_) return;
    text_ = std::move(text);
    if (Trace* t = world().trace()) t->event("text", {{"path", object().path()}, {"value", text_}});
}

Bounds TextMesh::world_bounds() const {
    // Generous: a glyph is at most a line high and wide, and the anchor may put the text on
    // either side of the object.
    size_t longest = 0, line = 0, lines = 1;
    for (char c : text_) {
        if (c == '\n') {
            ++lines;
            line = 0;
        } else {
            longest = std::max(longest, ++line);
        }
    }
    float reach = character_size * float(std::max(longest, lines));
    Bounds local;
    local.add(Vec3(-reach, -reach, -0.01f));
    local.add(Vec3(reach, reach, 0.01f));
    return local.transformed(transform().local_to_world());
}

bool TextMesh::build_draw(DrawItem& item) const {
    if (text_.empty()) return false;
    item.kind = DrawKind::Text;
    item.text = text_;
    item.character_size = character_size;
    item.font_size = font_size;
    item.color = color;
    item.anchor = anchor;
    item.alignment = alignment;
    return true;
}

}  // namespace si
