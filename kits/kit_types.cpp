/*
 * Runs the engine's type registration and then each kit's, once per process: a static flag, set
 * before the first of them, makes later calls return at once.
 */
#include "kits/kit_types.h"

#include "engine/engine_types.h"
#include "kits/ads/ad_sdk_types.h"
#include "kits/ai/ai_character_controller.h"
#include "kits/fps/fps_types.h"
#include "kits/touch/touch_input.h"
#include "kits/tween/tween_panel.h"

namespace si {

void register_kit_types() {
    static bool done = false;
    if (done) return;
    done = true;
    register_engine_types();
    register_touch_types();
    register_tween_types();
    register_ai_types();
    register_fps_types();
    register_ad_sdk_types();
}

}  // namespace si
