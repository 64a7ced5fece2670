// libFuzzer target: one scene or template file through the loader, and a few frames of what it
// made. Templates it names are read from the real assets folder.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/world.h"
#include "engine/scene/world_loading.h"
#include "game/game_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        game::register_game_types();
        si::current_log().set_echo(false);
        return true;
    }();
    (void)ready;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto doc = si::parse_json(text, "fuzz.json", &error);
    if (!doc) return 0;

    si::WorldOptions wo;
    wo.assets_dir = SI_ASSETS_DIR;
    si::World world(wo);
    si::WorldLoading::hold_adoption(world);
    si::SceneBuilder builder(world, "fuzz.json");
    bool built = false;
    if (doc->find("objects"))
        built = builder.build_scene(*doc);
    else if (const si::Value* object = doc->find("object"))
        built = builder.build_object(*object, nullptr) != nullptr;
    if (!built) builder.discard();
    si::WorldLoading::adopt_held(world);
    if (!built) return 0;
    si::WorldLoading::notify_scene_loaded(world);
    for (int frame = 0; frame < 5; ++frame) world.step(1.0 / 60.0);
    return 0;
}
