/*
 * Finds an object by path or name and clicks its button, provided each check on the way passes.
 * The first failed check supplies the reason, so the order decides which one is reported.
 */
#include "engine/ui/click.h"

#include <fmt/format.h>

#include "engine/scene/script_actions.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"

namespace si {

bool click_object(World& world, std::string_view path_or_name, std::string* why) {
    auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    std::string not_found;
    // The reason goes to a local string first, because the caller's why may be null.
    SceneObject* target = find_script_target(world, path_or_name, &not_found);
    if (!target) return refuse(not_found);
    if (!target->active_in_hierarchy()) return refuse(fmt::format("\"{}\" is inactive", path_or_name));
    Button* button = target->get_component<Button>();
    if (!button) return refuse(fmt::format("\"{}\" has no button", path_or_name));
    // This is the component's own switch, separate from the object's active state tested above.
    if (!button->enabled()) return refuse(fmt::format("the button of \"{}\" is switched off", path_or_name));
    if (!button->interactable) return refuse(fmt::format("\"{}\" is not interactable", path_or_name));
    button->click();
    return true;
}

}  // namespace si
