#include "game/level/fade.h"

#include "engine/core/log.h"
#include "game/level/game_manager.h"

namespace game {

namespace {

std::string owner(const si::Component& c) {
    return fmt::format("{} on \"{}\"", c.type().name, c.object().path());
}

void set_all(const std::vector<si::ObjectRef>& list, bool active, const si::Component& c, const char* field) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i])
            list[i]->set_active(active);
        else
            si::log_error("{}: {}[{}] refers to no scene object; skipped", owner(c), field, i);
    }
}

constexpr double kStep = 2.0;  // each stage of the fade
constexpr double kLastSceneWait = 5.0;

}  // namespace

void Fade::describe(si::TypeBuilder<Fade>& t) {
    t.field("FadeIn", &Fade::FadeIn);
    t.field("FadeOut", &Fade::FadeOut);
    t.field("ObjectsToActivate", &Fade::ObjectsToActivate);
    t.field("ObjectsToDeActivate", &Fade::ObjectsToDeActivate);
    t.field("Ins", &Fade::Ins);
    t.field("IsLastScene", &Fade::IsLastScene);
    t.field("IsCruiseScene", &Fade::IsCruiseScene);
    t.routine("Activate", &Fade::Activate);
    t.routine("LastScene", &Fade::LastScene);
    t.routine("CruiseScene", &Fade::CruiseScene);
}

void Fade::on_first_frame() {
    // The stage as it stands before the cover: an object in both lists starts switched on.
    set_all(ObjectsToActivate, false, *this, "ObjectsToActivate");
    set_all(ObjectsToDeActivate, true, *this, "ObjectsToDeActivate");
    set(FadeIn, false, "FadeIn");
    set(FadeOut, false, "FadeOut");
    if (IsLastScene)
        start_routine("LastScene");
    else if (IsCruiseScene)
        start_routine("CruiseScene");
    else
        start_routine("Activate");
}

si::Routine Fade::Activate() {
    co_await si::wait_seconds(kStep);
    set(FadeIn, true, "FadeIn");
    co_await si::wait_seconds(kStep);
    uncover();
    co_await si::wait_seconds(kStep);
    object().set_active(false);
}

si::Routine Fade::LastScene() {
    co_await si::wait_seconds(kLastSceneWait);
    set(FadeIn, true, "FadeIn");
    co_await si::wait_seconds(kStep);
    uncover();
    co_await si::wait_seconds(kStep);
    object().set_active(false);
}

si::Routine Fade::CruiseScene() {
    // The cover stays on and the task line is left alone.
    set(FadeIn, true, "FadeIn");
    co_await si::wait_seconds(kStep);
    switch_lists();
    set(FadeOut, true, "FadeOut");
    co_await si::wait_seconds(kStep);
    object().set_active(false);
}

void Fade::uncover() {
    set(FadeIn, false, "FadeIn");
    switch_lists();
    set(FadeOut, true, "FadeOut");
    if (!Ins.empty()) GameManager::Change_Task(Ins);
}

void Fade::switch_lists() {
    set_all(ObjectsToActivate, true, *this, "ObjectsToActivate");
    set_all(ObjectsToDeActivate, false, *this, "ObjectsToDeActivate");
}

void Fade::set(const si::ObjectRef& object, bool active, const char* field) {
    if (object)
        object->set_active(active);
    else
        si::log_error("{}: {} is not set; skipped", owner(*this), field);
}

}  // namespace game
