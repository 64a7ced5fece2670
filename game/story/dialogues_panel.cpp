/*
 * Darkens a panel's image and then switches on the object that comes next. Enabling the panel
 * starts a routine that looks up the image, begins the fade and waits on a timer. The two fades
 * can also be called through operations that take a scene object. Both routes find the image
 * through image_on, whose null result means the fault is logged and the fade skipped.
 */
#include "game/story/dialogues_panel.h"

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "game/story/typing.h"

namespace game {

void Dialogues_Panel::describe(si::TypeBuilder<Dialogues_Panel>& t) {
    t.required("_Instruction", &Dialogues_Panel::_Instruction).about("shown once the panel is black");
    t.operation("FadeToBlack", &Dialogues_Panel::FadeToBlack_Object)
        .about("fades the image on the given object to black");
    t.operation("FadeFromBlack", &Dialogues_Panel::FadeFromBlack_Object)
        .about("fades the image on the given object from black");
    t.routine("FadeToBlack_Wait", &Dialogues_Panel::FadeToBlack_Wait)
        .about("fades its own image to black, then shows _Instruction (started when the panel is enabled)");
}

void Dialogues_Panel::on_enabled() {
    start_routine("FadeToBlack_Wait");
}

si::Routine Dialogues_Panel::FadeToBlack_Wait() {
    // Without its image the panel cannot darken, but it still leads on to the story.
    if (si::Image* image = image_on(&object(), "its own object")) FadeToBlack(*image);
    // The wait is as long as the fade but does not depend on it: with no image it still lasts the
    // full second. Both use kFadeSeconds, so changing that keeps them in step.
    co_await si::wait_seconds(kFadeSeconds);
    // Required at load; only a destroy during the wait can have emptied it.
    if (_Instruction) _Instruction->set_active(true);
}

void Dialogues_Panel::FadeToBlack(si::Image& blackScreen) {
    // Colour and starting alpha are set outright, so the fade runs from 0 to 1 whatever an earlier
    // fade left on the image.
    blackScreen.color = si::Color::black;
    blackScreen.set_drawn_alpha(0);
    blackScreen.cross_fade_alpha(1, float(kFadeSeconds), false);
}

void Dialogues_Panel::FadeFromBlack(si::Image& blackScreen) {
    blackScreen.color = si::Color::black;
    blackScreen.set_drawn_alpha(1);
    blackScreen.cross_fade_alpha(0, float(kFadeSeconds), false);
}

void Dialogues_Panel::FadeToBlack_Object(si::SceneObject* blackScreen) {
    if (si::Image* image = image_on(blackScreen, "the object given to FadeToBlack")) FadeToBlack(*image);
}

void Dialogues_Panel::FadeFromBlack_Object(si::SceneObject* blackScreen) {
    if (si::Image* image = image_on(blackScreen, "the object given to FadeFromBlack")) FadeFromBlack(*image);
}

// The text in what serves only to word the log line, so callers pass a phrase that reads well
// before "is not set".
si::Image* Dialogues_Panel::image_on(si::SceneObject* holder, const char* what) {
    if (!holder) {
        si::log_error("{}: {} is not set; no fade", describe_owner(*this), what);
        return nullptr;
    }
    si::Image* image = holder->get_component<si::Image>();
    if (!image)
        si::log_error("{}: {} \"{}\" has no Image; no fade", describe_owner(*this), what, holder->path());
    return image;
}

}  // namespace game
