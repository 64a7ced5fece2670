#pragma once
// What a component implements to take animated material values from clips ("material.<name>"
// curves). A renderer component derives from both Component and this interface; the clip finds it
// on the curve's target object and hands it each sampled value. The animation module knows
// nothing else about rendering.
//
//   class MeshRenderer : public Component, public AnimatedPropertySink { ... };

#include <string_view>

#include "engine/math/math.h"

namespace si {

class AnimatedPropertySink {
public:
    virtual ~AnimatedPropertySink() = default;
    // name is what follows "material." in the clip ("color", "_EmissionColor", "glow").
    // Return false when the property is unknown: the clip logs that once and stops writing it.
    virtual bool set_animated_float(std::string_view name, float value) = 0;
    virtual bool set_animated_color(std::string_view name, Color value) = 0;
};

}  // namespace si
