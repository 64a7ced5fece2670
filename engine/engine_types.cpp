#include "engine/engine_types.h"

#include "engine/scene/fields.h"

namespace si {

void register_ui_types();
void register_sample_types();

void register_engine_types() {
    static bool done = false;
    if (done) return;
    done = true;
    register_ui_types();
    register_sample_types();
}

}  // namespace si
