/*
 * Holds the guarded steps that menu components call on their editor-set fields. The helpers that
 * take `who` and `field` use them to say in a warning which component and field is unset, and then
 * return, so callers can go on without checks of their own. The other two deal with levels whose
 * scene is not in the build list.
 */
#include "game/frontend/frontend_util.h"

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "kits/tween/tween_panel.h"

namespace game {

void toggle_tween(const si::Component& who, const si::ObjectRef& target, std::string_view field) {
    if (!target) {
        si::log_warning("{} on \"{}\": {} is not set; no tween to toggle", who.type().name,
                        who.object().path(), field);
        return;
    }
    auto* tween = target->get_component<si::TweenPanel>();
    if (!tween) {
        si::log_warning("{} on \"{}\": {} \"{}\" has no TweenPanel to toggle", who.type().name,
                        who.object().path(), field, target->path());
        return;
    }
    tween->Toggle();
}

void set_active(const si::Component& who, const si::ObjectRef& target, std::string_view field, bool active) {
    if (!target) {
        si::log_warning("{} on \"{}\": {} is not set", who.type().name, who.object().path(), field);
        return;
    }
    target->set_active(active);
}

bool level_scene_exists(int level) {
    return si::World::current().scenes().entry(level) != nullptr;
}

void show_coming_soon(si::SceneObject& entry) {
    static constexpr std::string_view kComingSoon = "Coming soon";
    // Locked before the label is looked up, so an entry without a Label text still cannot be
    // pressed.
    if (auto* button = entry.get_component<si::Button>()) button->set_interactable(false);
    si::SceneObject* label = entry.find_child("Label");
    si::Text* text = label ? label->get_component<si::Text>() : nullptr;
    if (!text) {
        si::log_warning("level entry \"{}\" has no Label text to say \"Coming soon\"", entry.path());
        return;
    }
    // Keeps a repeated call from adding the phrase twice: "Level 7" becomes "Level 7" with "Coming
    // soon" below it, and the next call stops here.
    if (text->text().ends_with(kComingSoon)) return;
    // An empty label gets the phrase alone, without a blank first line.
    text->set_text(text->text().empty() ? std::string(kComingSoon)
                                        : text->text() + "\n" + std::string(kComingSoon));
}

void open_link(const si::Component& who, const std::string& url, std::string_view field) {
    if (url.empty()) {
        si::log_warning("{} on \"{}\": {} is empty; no link to open", who.type().name, who.object().path(),
                        field);
        return;
    }
    who.world().app().open_url(url);
}

}  // namespace game
