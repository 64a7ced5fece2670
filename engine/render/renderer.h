#pragma once
// Things cameras draw. A renderer draws while it is enabled on an active object, on its object's
// layer, with its material.
//
// A renderer with a `draw_distance` is left out of perspective views whose camera stands farther
// than that from its drawing: small things repeated over a whole island (grass, bushes) are a few
// pixels at that range and cost the software renderer their triangles all the same. Orthographic
// views (maps) still draw them.
//
// Materials: `material` in scene data is the shared one (a material file many objects name, or
// an inline one). material() gives the renderer a copy of its own on first use, so changing a
// colour or shader there changes this object only; set_shared_material() goes back to sharing.

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animated_property_sink.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"
#include "engine/scene/fields.h"

namespace si {

// Clips animate a renderer's material through "material.<name>" curves: "color" is the main
// colour "_Color", any other name the property of that name (a copy of its own is made, as
// material() does). A name the material has not set and its shader does not read is refused.
class Renderer : public Component, public AnimatedPropertySink {
public:
    static constexpr const char* kTypeName = "Renderer";
    static void describe(TypeBuilder<Renderer>& t);

    MaterialRef shared_material() const { return material_; }
    void set_shared_material(MaterialRef m);
    // This renderer's own material (a copy of the shared one, or a "Standard" one if it has none).
    Material& material();
    // What it draws with now: its own material, else the shared one, else the engine's default.
    std::shared_ptr<const Material> drawn_material() const;

    // Where the drawing lies in the world (empty when there is nothing to draw).
    virtual Bounds world_bounds() const = 0;
    // Fills the kind-specific part of a draw item; false when there is nothing to draw.
    virtual bool build_draw(DrawItem& item) const = 0;

    // A large drawing (the ground, the sea) comes in pieces that cameras cull and light one by
    // one; everything else is one piece, the whole drawing.
    virtual int piece_count() const { return 1; }
    virtual Bounds piece_bounds(int piece) const { return world_bounds(); }
    virtual bool build_piece(int piece, DrawItem& item) const { return build_draw(item); }
    // The piece as a perspective view `distance` metres from it draws it (0 for orthographic
    // views and for views inside its bounds): a large drawing may give far views a lighter copy.
    virtual bool build_piece_seen_from(int piece, float distance, DrawItem& item) const {
        return build_piece(piece, item);
    }

    float draw_distance = 0;  // metres; 0: drawn at any distance

    bool set_animated_float(std::string_view name, float value) override;
    bool set_animated_color(std::string_view name, Color value) override;

    void on_enabled() override;
    void on_disabled() override;

protected:
    MaterialRef material_;
    std::shared_ptr<Material> own_;
};

class MeshRenderer : public Renderer {
public:
    static constexpr const char* kTypeName = "MeshRenderer";
    static void describe(TypeBuilder<MeshRenderer>& t);

    PrimitiveType primitive = PrimitiveType::Cube;

    // The primitive, unless a mesh was set from code.
    std::shared_ptr<const Mesh> mesh() const;
    void set_mesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

    Bounds world_bounds() const override;
    bool build_draw(DrawItem& item) const override;

private:
    std::shared_ptr<const Mesh> mesh_;
};

// A strip through points, `width` wide, facing the camera (the backend builds the strip).
class LineRenderer : public Renderer {
public:
    static constexpr const char* kTypeName = "LineRenderer";
    static void describe(TypeBuilder<LineRenderer>& t);

    std::vector<Vec3> positions;
    bool use_world_space = true;  // else the points are in the object's own space
    float width = 0.1f;
    Color color = Color::white;

    int position_count() const { return static_cast<int>(positions.size()); }
    // Grows or shrinks the list (new points at the origin).
    void set_position_count(int n);
    // An index outside the list logs a warning and changes nothing.
    void set_position(int index, Vec3 p);
    Vec3 position(int index) const;

    Bounds world_bounds() const override;
    bool build_draw(DrawItem& item) const override;
};

// Text standing in the world (a countdown on a bomb). Changes of the text go to the trace as
// "text" events.
class TextMesh : public Renderer {
public:
    static constexpr const char* kTypeName = "TextMesh";
    static void describe(TypeBuilder<TextMesh>& t);

    float character_size = 1.0f;  // height of one line in the object's units
    int font_size = 0;            // glyph resolution for the backend; 0: the font's own
    Color color = Color::white;
    TextMeshAnchor anchor = TextMeshAnchor::UpperLeft;
    TextMeshAlignment alignment = TextMeshAlignment::Left;

    const std::string& text() const { return text_; }
    void set_text(std::string text);

    Bounds world_bounds() const override;
    bool build_draw(DrawItem& item) const override;

private:
    std::string text_;
};

}  // namespace si
