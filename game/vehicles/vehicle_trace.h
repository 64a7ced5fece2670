#pragma once
// Records where a vehicle flies: a "vehicle" trace event with its path and position every
// `interval` seconds of game time, from its first frame on, so a black-box run can check a route.

#include "engine/scene/fields.h"

namespace game {

class VehicleTrace : public si::Component {
public:
    static constexpr const char* kTypeName = "VehicleTrace";
    float interval = 0.5f;  // scaled seconds

    static void describe(si::TypeBuilder<VehicleTrace>& t);
    void on_first_frame() override;
    void on_frame() override;

private:
    void Record();
    double next_at_ = 0;
};

}  // namespace game
