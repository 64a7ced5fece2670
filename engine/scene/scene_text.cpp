/*
 * Parses scene text and builds it into a world while adoption is held; a parse error returns
 * before the world is touched.
 */
#include "engine/scene/scene_text.h"

#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/world_loading.h"

namespace si {

SceneTextResult load_scene_text(World& world, std::string_view text, std::string source) {
    std::string error;
    auto doc = parse_json(text, source, &error);
    if (!doc) return {{error}};
    WorldLoading::hold_adoption(world);
    SceneBuilder builder(world, std::move(source));
    const bool built = builder.build_scene(*doc);
    // Discarding comes first, so that adopt_held finds nothing of a refused scene.
    if (!built) builder.discard();
    WorldLoading::adopt_held(world);
    if (built) WorldLoading::notify_scene_loaded(world);
    return {builder.errors()};
}

}  // namespace si
