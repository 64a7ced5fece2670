#include "app/content_check.h"

#include <fmt/format.h>

#include "engine/scene/scene_data.h"
#include "engine/scene/scene_dry_build.h"
#include "game/level/outcome_draw_order.h"
#include "game/player/player_key_faults.h"

namespace si::app {

namespace fs = std::filesystem;

// Faults of one scene or template file; an empty list when it is sound.
std::vector<std::string> content_faults(const fs::path& file, const std::string& assets_dir) {
    std::string error;
    auto doc = read_json_file(file, &error);
    if (!doc) return {error};
    if (doc->find("objects") || doc->find("object")) {
        return dry_build(*doc, file.string(), assets_dir,
                         [&](World& built, std::vector<std::string>& faults) {
                             for (const std::string& fault : game::outcome_panel_draw_order_faults(built))
                                 faults.push_back(file.string() + ": " + fault);
                             for (const std::string& fault : game::player_key_faults(built))
                                 faults.push_back(file.string() + ": " + fault);
                         });
    }
    if (const Value* scenes = doc->find("scenes")) {
        // The build list: every scene it names must exist.
        if (!scenes->is_array()) return {file.string() + ": \"scenes\" must be an array of scene paths"};
        std::vector<std::string> faults;
        for (size_t i = 0; i < scenes->as_array().size(); ++i) {
            const Value& s = scenes->as_array()[i];
            if (s.is_null()) continue;
            if (!s.is_string() || !fs::exists(fs::path(assets_dir) / s.as_string()))
                faults.push_back(fmt::format("{}: scenes[{}]: no such scene file", file.string(), i));
        }
        return faults;
    }
    return {};  // other content (input scripts, clips) is checked where it is used
}

}  // namespace si::app
