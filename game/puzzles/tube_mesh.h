#pragma once
// Generated geometry for the puzzles' bent parts (a bobby pin, a bomb's wires, a cutter's
// handles): a round tube through a list of points in the object's own space, smoothed into a
// curve, handed to the MeshRenderer on the same object.

#include <memory>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/scene/fields.h"

namespace game {

class TubeMesh : public si::Component {
public:
    static constexpr const char* kTypeName = "TubeMesh";
    std::vector<si::Vec3> points;  // at least two
    float radius = 0.02f;
    int sides = 10;        // around the tube, at least 3
    int subdivisions = 6;  // curve steps between two points; 1 keeps straight segments

    static void describe(si::TypeBuilder<TubeMesh>& t);
    void on_created() override;

    // The tube as a mesh; nullptr for fewer than two points.
    static std::shared_ptr<si::Mesh> build(const std::vector<si::Vec3>& points, float radius, int sides,
                                           int subdivisions);
};

}  // namespace game
