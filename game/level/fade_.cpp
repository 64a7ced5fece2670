#include "game/level/fade_.h"

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "game/level/game_manager.h"
#include "game/level/object_lists.h"

namespace game {

void Fade_::describe(si::TypeBuilder<Fade_>& t) {
    t.routine("Start_Fade", &Fade_::Start_Fade)
        .about("fades to black, switches the stored objects on and off, fades back: 4 s in all");
}

void Fade_::on_created() {
    Screen.reset(object().get_component<si::Image>());
}

void Fade_::on_first_frame() {
    Screen.reset(object().get_component<si::Image>());
}

void Fade_::Fade_Func(std::vector<si::ObjectRef> Act, std::vector<si::ObjectRef> DeAct) {
    Activate = std::move(Act);
    Deactivate = std::move(DeAct);
    start_routine("Start_Fade");
}

void Fade_::FadeToBlack() {
    Screen->color = si::Color::black;
    Screen->set_drawn_alpha(0);
    Screen->cross_fade_alpha(1, 2, false);
}

void Fade_::FadeFromBlack() {
    Screen->color = si::Color::black;
    Screen->set_drawn_alpha(1);
    Screen->cross_fade_alpha(0, 2, false);
}

si::Routine Fade_::Start_Fade() {
    FadeToBlack();
    co_await si::wait_seconds(2);
    // The lists of the latest call: a second call during this fade replaced them. Each list is
    // copied as its loop begins: switching an object on can run a Fade_Call, whose Fade_Func
    // replaces the lists under the loop; the off list is then already the new call's.
    for (const auto& o : std::vector<si::ObjectRef>(Activate))
        if (o) o->set_active(true);
    for (const auto& o : std::vector<si::ObjectRef>(Deactivate))
        if (o) o->set_active(false);
    FadeFromBlack();
    co_await si::wait_seconds(2);
}

void Fade_Call::describe(si::TypeBuilder<Fade_Call>& t) {
    t.field("ObjectToActivate", &Fade_Call::ObjectToActivate)
        .about("handed to the fader as the objects to switch on");
    t.field("ObjectToDeactivate", &Fade_Call::ObjectToDeactivate)
        .about("handed to the fader as the objects to switch off");
    t.field("Change_Instructions", &Fade_Call::Change_Instructions)
        .about("whether to rewrite the HUD task line as well");
    t.field("Text_Instruction", &Fade_Call::Text_Instruction).about("the new task line");
}

void Fade_Call::on_enabled() {
    // The fader is published when the level's GameManager is created; an object switched on
    // earlier in the scene's creation order (or in a scene without one) finds none.
    if (Fade_* fader = GameManager::shared().Fade_Script.get())
        fader->Fade_Func(ObjectToActivate, ObjectToDeactivate);
    else
        si::log_error("{}: no screen fader is published (GameManager.Fade_Script); no fade",
                      describe_owner(*this));
    if (Change_Instructions) GameManager::Change_Task(Text_Instruction);
}

}  // namespace game
