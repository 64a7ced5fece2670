#include "app/content_check.h"

#include <fmt/format.h>

#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/world.h"
#include "engine/scene/world_loading.h"
#include "game/level/outcome_draw_order.h"

namespace si::app {

namespace fs = std::filesystem;

// Faults of one scene or template file; an empty list when it is sound.
std::vector<std::string> content_faults(const fs::path& file, const std::string& assets_dir) {
    std::string error;
    auto doc = read_json_file(file, &error);
    if (!doc) return {error};
    WorldOptions wo;
    wo.assets_dir = assets_dir;
    World scratch(wo);
    WorldLoading::hold_adoption(scratch);
    SceneBuilder b(scratch, file.string());
    // Accepted or refused, what the file holds is the builder's list of faults, read below.
    if (doc->find("objects")) {
        (void)b.build_scene(*doc);
    } else if (const Value* object = doc->find("object")) {
        (void)b.build_object(*object, nullptr);
    } else if (doc->find("scenes")) {
        // The build list: every scene it names must exist.
        std::vector<std::string> faults;
        const Value* scenes = doc->find("scenes");
        if (!scenes->is_array()) return {file.string() + ": \"scenes\" must be an array of scene paths"};
        for (size_t i = 0; i < scenes->as_array().size(); ++i) {
            const Value& s = scenes->as_array()[i];
            if (s.is_null()) continue;
            if (!s.is_string() || !fs::exists(fs::path(assets_dir) / s.as_string()))
                faults.push_back(fmt::format("{}: scenes[{}]: no such scene file", file.string(), i));
        }
        return faults;
    } else {
        return {};  // other content (input scripts, clips) is checked where it is used
    }
    auto errors = b.errors();
    for (const std::string& fault : game::outcome_panel_draw_order_faults(scratch))
        errors.push_back(file.string() + ": " + fault);
    b.discard();
    WorldLoading::adopt_held(scratch);
    return errors;
}

}  // namespace si::app
