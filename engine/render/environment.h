#pragma once
// A scene's sky, fog and ambient light: one Environment component anywhere in the scene (the
// first enabled one counts). Without one the frame keeps EnvironmentState's defaults: a daylight
// sky, no fog, no shadows.

#include "engine/render/render_frame.h"
#include "engine/scene/fields.h"

namespace si {

class Environment : public Component, public EnvironmentState {
public:
    static constexpr const char* kTypeName = "Environment";
    static void describe(TypeBuilder<Environment>& t);

    void on_enabled() override;
    void on_disabled() override;
};

}  // namespace si
