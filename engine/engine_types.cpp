/*
 * Runs the registration function of each engine area in a fixed order, once per process.
 */
#include "engine/engine_types.h"

#include "engine/animation/animation_types.h"
#include "engine/audio/audio_types.h"
#include "engine/landscape/landscape_types.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_system.h"
#include "engine/samples/sample_components.h"
#include "engine/ui/ui_types.h"

namespace si {

void register_engine_types() {
    static bool done = false;
    if (done) return;
    // Set before the calls below, so that a nested call during registration returns at once
    // instead of starting over.
    done = true;
    register_ui_types();
    register_render_types();
    register_landscape_types();
    register_physics_types();
    register_navigation_types();
    register_animation_types();
    register_audio_types();
    register_sample_types();
}

}  // namespace si
