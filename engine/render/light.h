#pragma once
// Lights, recorded with each frame for the backend to shade with.

#include "engine/math/math.h"
#include "engine/scene/fields.h"

namespace si {

enum class LightType { Directional, Point, Spot };
SI_ENUM_NAMES(LightType, "Directional", "Point", "Spot")

// A light lights while enabled on an active object. Directional lights shine along the object's
// forward axis.
class Light : public Component {
public:
    static constexpr const char* kTypeName = "Light";
    static void describe(TypeBuilder<Light>& t);

    LightType light_type = LightType::Point;
    Color color = Color::white;
    float intensity = 1;
    float range = 10;
    float spot_angle = 30;

    void on_enabled() override;
    void on_disabled() override;
};

}  // namespace si
