#include "engine/ui/text.h"

#include "engine/core/trace.h"
#include "engine/scene/world.h"

namespace si {

void Text::describe(TypeBuilder<Text>& t) {
    t.inherit<Graphic>();
    t.field("text", &Text::text_);
    t.field("font_size", &Text::font_size, between(1, 1024));
    t.field("alignment", &Text::alignment);
    t.field("font", &Text::font);
}

void Text::set_text(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    if (Trace* t = world().trace()) t->event("text", {{"path", object().path()}, {"value", text_}});
}

}  // namespace si
