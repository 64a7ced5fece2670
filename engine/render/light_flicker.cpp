/*
 * Rewrites the light's intensity each frame as the stored starting value times a noise factor.
 * Working from the stored value keeps the wavering from building up, but also overwrites intensity
 * changes made elsewhere.
 */
#include "engine/render/light_flicker.h"

#include <algorithm>
#include <cmath>

#include "engine/math/noise.h"
#include "engine/render/light.h"
#include "engine/scene/world.h"

namespace si {

void LightFlicker::describe(TypeBuilder<LightFlicker>& t) {
    t.field("amount", &LightFlicker::amount).about("how far the intensity wavers, a fraction of it");
    t.field("speed", &LightFlicker::speed).about("how fast it wavers");
    t.field("seed", &LightFlicker::seed)
        .about("which flicker pattern; lights with different seeds waver apart");
}

float LightFlicker::factor_at(double t) const {
    // Time wrapped to an hour keeps the noise's input small enough for float steps.
    float x = float(std::fmod(t, 3600.0)) * speed;
    // An amount above 1 could push the factor below zero, so it stops at 0, a dark light.
    return std::max(0.0f, 1.0f + amount * fractal_noise(seed, x, 0.37f, 3));
}

void LightFlicker::on_created() {
    // Without a Light at creation, base_ stays 1.
    if (auto* light = object().get_component<Light>()) base_ = light->intensity;
}

void LightFlicker::on_frame() {
    if (auto* light = object().get_component<Light>())
        light->intensity = base_ * factor_at(world().time().time());
}

}  // namespace si
