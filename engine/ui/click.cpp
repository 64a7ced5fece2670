#include "engine/ui/click.h"

#include <fmt/format.h>

#include "engine/scene/world.h"
#include "engine/ui/button.h"

namespace si {

bool click_object(World& world, std::string_view path_or_name, std::string* why) {
    auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    SceneObject* target = nullptr;
    if (path_or_name.find('/') != std::string_view::npos) {
        target = world.find_including_inactive(path_or_name);
    } else {
        int count = 0;
        for (auto& o : world.objects()) {
            if (o->destroyed() || o->name() != path_or_name) continue;
            if (++count == 1) target = o.get();
        }
        if (count > 1)
            return refuse(fmt::format("the name \"{}\" is not unique ({} objects)", path_or_name, count));
    }
    if (!target || target->destroyed()) return refuse(fmt::format("no object \"{}\"", path_or_name));
    if (!target->active_in_hierarchy()) return refuse(fmt::format("\"{}\" is inactive", path_or_name));
    Button* button = target->get_component<Button>();
    if (!button) return refuse(fmt::format("\"{}\" has no button", path_or_name));
    if (!button->enabled()) return refuse(fmt::format("the button of \"{}\" is switched off", path_or_name));
    if (!button->interactable) return refuse(fmt::format("\"{}\" is not interactable", path_or_name));
    button->click();
    return true;
}

}  // namespace si
