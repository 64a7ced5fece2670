#pragma once
// The arc a thrown stone flies, drawn as a thin line behind it: every physics step from the throw
// to the stone's first contact, its position is added to the LineRenderer on its object (in world
// space), so the flight shows until the stone is removed. At most max_points are kept (the oldest
// go first); points closer than min_spacing to the last one are skipped.

#include "engine/scene/fields.h"

namespace si {

class LineRenderer;

class FpsStoneTrail : public Component {
public:
    static constexpr const char* kTypeName = "FpsStoneTrail";

    int max_points = 120;
    float min_spacing = 0.05f;  // metres

    static void describe(TypeBuilder<FpsStoneTrail>& t);
    void on_first_frame() override;
    void on_physics_step() override;
    void on_contact_enter(const Contact& contact) override;

    bool landed() const { return landed_; }

private:
    void add_point(Vec3 p);
    bool warned_ = false;
    bool landed_ = false;
};

}  // namespace si
