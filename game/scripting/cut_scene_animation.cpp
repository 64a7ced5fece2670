/*
 * Drives the animator, legacy animation or tween panel that sits on the same object as the step.
 * Each step looks its component up through own at the moment of use, so a missing one is logged
 * and that action skipped. Three steps wait in a routine before they act: two start it on their
 * first frame, while AnimDelay leaves the start to its caller. The others act on the first frame
 * or when Initial and AnimStop are called.
 */
#include "game/scripting/cut_scene_animation.h"

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "game/level/object_lists.h"
#include "kits/tween/tween_panel.h"

namespace game {

namespace {

// The level data must put the component a step drives on the step's own object; when it does not,
// the step does nothing and says so.
template <typename C>
C* own(const si::Component& step, const char* what) {
    // The type C alone selects the component; the text in what only names it in the log. Callers
    // must test the result, which is null after the error.
    C* c = step.object().get_component<C>();
    if (!c) si::log_error("{}: no {} on its object", describe_owner(step), what);
    return c;
}

}  // namespace

// ----- CutSceneAnimator -----

void CutSceneAnimator::describe(si::TypeBuilder<CutSceneAnimator>& t) {
    t.field("AnimToPlay", &CutSceneAnimator::AnimToPlay).about("the animators enabled when this one stops");
    t.field("InitialAnim", &CutSceneAnimator::InitialAnim)
        .about("whether the own animator plays from the start");
    t.field("AnimSpeed", &CutSceneAnimator::AnimSpeed).about("playback speed factor of the own animator");
    t.operation("Initial", &CutSceneAnimator::Initial)
        .about("disables the own animator and sets its speed (unless InitialAnim)");
    t.operation("AnimStop", &CutSceneAnimator::AnimStop)
        .about("disables the own animator and enables every one of AnimToPlay");
}

void CutSceneAnimator::on_first_frame() {
    // The speed is set whatever InitialAnim says, and the animator's enabled state is left alone.
    if (auto* animator = own<si::Animator>(*this, "Animator")) animator->speed = AnimSpeed;
}

void CutSceneAnimator::Initial() {
    // With InitialAnim set the call changes nothing, so an animator that is already playing
    // carries on.
    if (InitialAnim) return;
    if (auto* animator = own<si::Animator>(*this, "Animator")) {
        animator->set_enabled(false);
        animator->speed = AnimSpeed;
    }
}

void CutSceneAnimator::AnimStop() {
    // The own animator is disabled before the list is walked, so if it is also in AnimToPlay it
    // ends enabled. A missing own animator does not stop the hand-over to the others.
    if (auto* animator = own<si::Animator>(*this, "Animator")) animator->set_enabled(false);
    for (size_t i = 0; i < AnimToPlay.size(); ++i) {
        if (si::Animator* next = AnimToPlay[i].get())
            next->set_enabled(true);
        else
            si::log_error("{}: AnimToPlay[{}] is not set; skipped", describe_owner(*this), i);
    }
}

// ----- CutSceneAnimEvent -----

void CutSceneAnimEvent::describe(si::TypeBuilder<CutSceneAnimEvent>& t) {
    t.field("EventName", &CutSceneAnimEvent::EventName).about("a float parameter of the own animator");
    t.field("Value", &CutSceneAnimEvent::Value).about("the value it gets");
    t.field("WaitTime", &CutSceneAnimEvent::WaitTime).about("seconds before it is set");
    t.routine("ChangeEvent", &CutSceneAnimEvent::ChangeEvent)
        .about("waits WaitTime, then sets the parameter EventName to Value");
}

void CutSceneAnimEvent::on_first_frame() {
    start_routine("ChangeEvent");
}

si::Routine CutSceneAnimEvent::ChangeEvent() {
    co_await si::wait_seconds(WaitTime);
    // The animator is looked up after the wait, so what counts is the component present at that
    // time.
    if (auto* animator = own<si::Animator>(*this, "Animator")) animator->set_float(EventName, Value);
}

// ----- CutSceneStopAnim -----

void CutSceneStopAnim::describe(si::TypeBuilder<CutSceneStopAnim>& t) {
    t.field("TimeToStop", &CutSceneStopAnim::TimeToStop).about("seconds before the own animator stops");
    t.routine("StopAnim", &CutSceneStopAnim::StopAnim)
        .about("waits TimeToStop, then sets the own animator's speed to 0");
}

void CutSceneStopAnim::on_first_frame() {
    start_routine("StopAnim");
}

si::Routine CutSceneStopAnim::StopAnim() {
    co_await si::wait_seconds(TimeToStop);
    // Speed 0 leaves the animator enabled, unlike AnimStop, so setting a speed again is enough to
    // resume it.
    if (auto* animator = own<si::Animator>(*this, "Animator")) animator->speed = 0;
}

// ----- AnimDelay -----

void AnimDelay::describe(si::TypeBuilder<AnimDelay>& t) {
    t.field("delay", &AnimDelay::delay).about("seconds before the tween plays");
    t.routine("StartAnim", &AnimDelay::StartAnim)
        .about("waits delay, then plays the tween panel on this object (started by the main menu)");
}

si::Routine AnimDelay::StartAnim() {
    co_await si::wait_seconds(delay);
    // Toggle is called once per run of the routine, so starting the routine twice toggles the
    // panel twice.
    if (auto* tween = own<si::TweenPanel>(*this, "TweenPanel")) tween->Toggle();
}

// ----- animSpeed -----

void animSpeed::describe(si::TypeBuilder<animSpeed>& t) {
    t.field("s", &animSpeed::s).about("playback speed of the clip");
    t.field("clipName", &animSpeed::clipName)
        .about("the legacy animation clip whose speed is set on the first frame");
}

void animSpeed::on_first_frame() {
    // A missing Animation is already logged by own, so the plain return adds no second message.
    auto* animation = own<si::Animation>(*this, "Animation");
    if (!animation) return;
    // The animation warns about a missing clip itself; say which step asked for it.
    if (si::AnimationState* clip = animation->state(clipName))
        clip->set_speed(s);
    else
        si::log_error("{}: its Animation has no clip \"{}\"", describe_owner(*this), clipName);
}

}  // namespace game
