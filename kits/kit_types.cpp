#include "kits/kit_types.h"

#include "engine/engine_types.h"

namespace si {

void register_kit_types() {
    register_engine_types();
}

}  // namespace si
