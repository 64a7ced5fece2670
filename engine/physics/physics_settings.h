#pragma once
// Scene-wide physics settings, written once in a scene's data: gravity, whether queries meet
// trigger volumes, and the pairs of layers that never collide. Applied when the component is
// enabled (a scene's settings apply when it loads); the values stay after it goes.

#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/fields.h"

namespace si {

struct LayerPair {
    std::string a;
    std::string b;
    static void describe(RecordBuilder<LayerPair>& r) {
        r.field("a", &LayerPair::a);
        r.field("b", &LayerPair::b);
    }
};

class PhysicsSettings : public Component {
public:
    static constexpr const char* kTypeName = "PhysicsSettings";
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queries_hit_triggers = true;
    std::vector<LayerPair> ignore_collisions;  // layer names, e.g. {"a": "Enemy", "b": "Enemy"}

    static void describe(TypeBuilder<PhysicsSettings>& t);
    void on_enabled() override;
};

}  // namespace si
