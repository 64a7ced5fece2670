/*
 * Ties a label's fields to scene data, after those it inherits, and changes its text at run time
 * through a setter that compares before it stores.
 */
#include "engine/ui/text.h"

#include "engine/core/trace.h"
#include "engine/scene/world.h"

namespace si {

void Text::describe(TypeBuilder<Text>& t) {
    t.inherit<Graphic>();
    t.field("text", &Text::text_).about("what the text shows");
    t.field("font_size", &Text::font_size, between(1, 1024)).about("height of a line in reference pixels");
    t.field("alignment", &Text::alignment).about("where the text sits in its rectangle");
    t.field("font", &Text::font).about("the UI theme's face: headings or body text");
}

void Text::set_text(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    // The event reads text_, since value has been moved from by now.
    if (Trace* t = world().trace()) t->event("text", {{"path", object().path()}, {"value", text_}});
}

}  // namespace si
