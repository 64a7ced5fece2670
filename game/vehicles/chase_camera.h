#pragma once
// A small chase rig for the helicopter's camera: it keeps its own world pose, trails `target`
// (usually its parent) `distance` behind and `height` above along the target's heading, with a
// lag of `damping` per second, and looks at the target. The vehicle's tilts and rolls do not
// shake it, since only the heading is followed.

#include "engine/math/math.h"
#include "engine/scene/fields.h"

namespace game {

class ChaseCamera : public si::Component {
public:
    static constexpr const char* kTypeName = "ChaseCamera";
    si::ObjectRef target;
    float distance = 12;
    float height = 5;
    float damping = 3;
    float look_height = 1;  // the point looked at, above the target's origin

    static void describe(si::TypeBuilder<ChaseCamera>& t);
    void on_first_frame() override;
    void on_after_frame() override;

    // Where the rig wants to be for the target's pose now.
    si::Vec3 Wanted() const;

private:
    void Place();
    si::Vec3 position_{0.0f};
};

}  // namespace game
