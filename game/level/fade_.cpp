#include "game/level/fade_.h"

#include "engine/ui/image.h"
#include "game/level/game_manager.h"

namespace game {

void Fade_::describe(si::TypeBuilder<Fade_>& t) { t.routine("Start_Fade", &Fade_::Start_Fade); }

void Fade_::on_created() { Screen.reset(object().get_component<si::Image>()); }

void Fade_::on_first_frame() { Screen.reset(object().get_component<si::Image>()); }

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
    // The lists of the latest call: a second call during this fade replaced them.
    for (auto& o : Activate)
        if (o) o->set_active(true);
    for (auto& o : Deactivate)
        if (o) o->set_active(false);
    FadeFromBlack();
    co_await si::wait_seconds(2);
}

void Fade_Call::describe(si::TypeBuilder<Fade_Call>& t) {
    t.field("ObjectToActivate", &Fade_Call::ObjectToActivate);
    t.field("ObjectToDeactivate", &Fade_Call::ObjectToDeactivate);
    t.field("Change_Instructions", &Fade_Call::Change_Instructions);
    t.field("Text_Instruction", &Fade_Call::Text_Instruction);
}

void Fade_Call::on_enabled() {
    GameManager::shared().Fade_Script->Fade_Func(ObjectToActivate, ObjectToDeactivate);
    if (Change_Instructions) GameManager::Change_Task(Text_Instruction);
}

}  // namespace game
