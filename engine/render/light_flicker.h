#pragma once
// Makes the Light on the same object waver like a flame: its intensity goes up and down around
// the one it had when this component was created, by `amount` (a fraction of it), `speed` times a
// second on average. Follows scaled time, and the same seed wavers the same way every run.

#include <cstdint>

#include "engine/scene/fields.h"

namespace si {

class LightFlicker : public Component {
public:
    static constexpr const char* kTypeName = "LightFlicker";
    static void describe(TypeBuilder<LightFlicker>& t);

    float amount = 0.3f;
    float speed = 8;
    uint32_t seed = 1;

    // The factor the light's intensity has at scaled time t.
    float factor_at(double t) const;

    void on_created() override;
    void on_frame() override;

private:
    float base_ = 1;
};

}  // namespace si
