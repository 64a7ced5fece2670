#include "game/frontend/frontend_util.h"

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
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

void open_link(const si::Component& who, const std::string& url, std::string_view field) {
    if (url.empty()) {
        si::log_warning("{} on \"{}\": {} is empty; no link to open", who.type().name, who.object().path(),
                        field);
        return;
    }
    who.world().app().open_url(url);
}

}  // namespace game
