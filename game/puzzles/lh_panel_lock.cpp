/*
 * Runs a plug panel in which plugs are lifted from slots and seated in others within a limited
 * number of moves. `on_frame` casts a ray from the touch or pointer to a slot and starts `PlugOut`
 * or `PlugIn`. Occupancy is kept in the scene tree: a slot is full while it has a "Plug" child, so
 * re-parenting is what makes a move count. `MoveTo` animates, redraws the wires and holds off
 * input through `isMoving`; after seating, `CheckSuccess` picks `Unlock`, `Fail` or neither. Both
 * endings report to the container, wait, and finish in `Exit`, which destroys the panel.
 */
#include "game/puzzles/lh_panel_lock.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game/level/game_manager.h"
#include "game/puzzles/lh_container.h"
#include "game/puzzles/lh_panel_wire.h"
#include "game/puzzles/puzzle_trace.h"

namespace game {

void Plug::describe(si::RecordBuilder<Plug>& r) {
    r.field("connectsFrom", &Plug::connectsFrom);
    r.field("connectsTo", &Plug::connectsTo);
}

void LHPanelLock::describe(si::TypeBuilder<LHPanelLock>& t) {
    t.field("cameraObject", &LHPanelLock::cameraObject)
        .about("the camera through which taps are turned into rays");
    t.field("plugs", &LHPanelLock::plugs).about("the plugs of the panel");
    t.field("colorSlotCorrect", &LHPanelLock::colorSlotCorrect)
        .about("marker colour of a correct slot that holds a plug");
    t.field("colorSlotWrong", &LHPanelLock::colorSlotWrong)
        .about("marker colour of a correct slot whose plug was taken out");
    t.field("movesLeft", &LHPanelLock::movesLeft).about("moves the player may still make");
    t.field("requiredTool", &LHPanelLock::requiredTool).about("tool that the container asks for");
    t.field("soundPlugOut", &LHPanelLock::soundPlugOut).about("played once when a plug is lifted");
    t.field("soundPlugIn", &LHPanelLock::soundPlugIn).about("played once when a plug seats in a slot");
    t.field("soundUnlock", &LHPanelLock::soundUnlock).about("played once when the panel is solved");
    t.field("soundFail", &LHPanelLock::soundFail).about("played once when the moves run out");
    t.field("failCause", &LHPanelLock::failCause)
        .about("the failure cause the level shows when the panel fails; empty: the cause stays as it is");
    t.operation("Exit", &LHPanelLock::Exit)
        .about("leaves the puzzle: the player and the container back on, the puzzle removed");
    // `Unlock` and `Fail` are started elsewhere by these names, so the strings must match.
    // `PlugIn` and `MoveTo` take arguments and are passed as ready-made routines instead.
    t.routine("Unlock", &LHPanelLock::Unlock)
        .about("solves the panel: soundUnlock, reports success to the container, then exits");
    t.routine("Fail", &LHPanelLock::Fail)
        .about("fails the panel: soundFail, reports failure to the container, then exits");
}

void LHPanelLock::on_first_frame() {
    controlsType = "android";
    si::log_info("android");
    for (size_t i = 0; i < plugs.size(); ++i) {
        const Plug& p = plugs[i];
        if (!p.connectsFrom || !p.connectsTo || !p.connectsFrom->find_child("Wire") ||
            !p.connectsTo->find_child("Wire"))
            si::log_warning(
                "LHPanelLock on \"{}\": plugs[{}] needs connectsFrom and connectsTo, each with a child "
                "\"Wire\"; its wire is not drawn",
                object().path(), i);
    }
    if (!cameraObject)
        si::log_warning("LHPanelLock on \"{}\": cameraObject is not set; taps do nothing", object().path());
    UpdateWires();
    // This also paints the markers for the first time. A panel that starts unsolved with
    // `movesLeft` at 0 fails here.
    CheckSuccess();  // a panel that starts solved opens at once
}

void LHPanelLock::on_frame() {
    const si::Input& in = world().input();
    if (in.key_down(si::Key::P)) start_routine("Unlock");
    if (in.key_down(si::Key::O)) start_routine("Fail");
    if (failure || success || isMoving || !cameraObject) return;

    const bool touched = in.touch_count() > 0;
    const si::Vec2 at = touched ? in.touch(0).position : in.pointer_position();
    const si::CameraRay ray = cameraObject->screen_point_to_ray(at);
    si::RaycastHit hit;
    if (!world().system<si::PhysicsWorld>().raycast(ray.origin, ray.direction, &hit, 100)) return;
    si::SceneObject* slot = hit.object();
    if (!slot || !slot->compare_tag("LHslot")) return;
    // Set on hovering, before any press; `PlugOut` reads the slot from here.
    currentSlot.reset(slot);

    const bool press = touched ? in.touch(0).phase == si::TouchPhase::Began : in.button_down("Fire1");
    if (!press) return;
    si::SceneObject* plugInSlot = slot->find_child("Plug");
    // Empty hand and full slot lifts; full hand and empty slot seats. The other two combinations
    // do nothing, so a plug isn't put into a slot that already holds one.
    if (!currentPlug && plugInSlot)
        PlugOut();
    else if (currentPlug && !plugInSlot)
        start_routine("PlugIn", PlugIn(currentSlot));
}

// Called after each movement step because line and collider are derived from the current ends of
// the wire. Pairs lacking an end or its "Wire" child are skipped.
void LHPanelLock::UpdateWires() {
    for (const Plug& p : plugs) {
        si::SceneObject* a = p.connectsFrom ? p.connectsFrom->find_child("Wire") : nullptr;
        si::SceneObject* b = p.connectsTo ? p.connectsTo->find_child("Wire") : nullptr;
        if (!a || !b) continue;
        const si::Vec3 from = a->transform().position();
        const si::Vec3 to = b->transform().position();
        if (auto* line = a->get_component<si::LineRenderer>()) {
            if (line->position_count() != 2) line->set_position_count(2);
            line->set_position(0, from);
            line->set_position(1, to);
        }
        a->transform().look_at(to);
        const float d = glm::length(to - from);
        if (auto* box = a->get_component<si::BoxCollider>()) {
            // The wire object has been turned toward its far end, so length runs along z. For a
            // distance of 2 the box is centred at 1 and is 1.4 long, leaving 0.3 uncovered at each
            // end.
            box->centre = {box->centre.x, box->centre.y, d * 0.5f};
            box->size = {box->size.x, box->size.y, d * 0.7f};
        }
    }
}

// A plug counts when the parent of its `connectsFrom` has a "CorrectSlot" child and its wire isn't
// flagged as intersecting; a wire without the flag component passes. The marker takes the correct
// colour even if the wire intersects.
void LHPanelLock::CheckSuccess() {
    size_t n = 0;
    for (const Plug& p : plugs) {
        if (!p.connectsFrom) continue;
        si::SceneObject* slot = p.connectsFrom->parent();
        si::SceneObject* marker = slot ? slot->find_child("CorrectSlot") : nullptr;
        if (!marker) continue;
        si::SceneObject* wire = p.connectsFrom->find_child("Wire");
        auto* flag = wire ? wire->get_component<LHPanelWire>() : nullptr;
        if (!(flag && flag->isIntersecting)) ++n;
        SetMarkerColour(*marker, colorSlotCorrect);
    }
    // All plugs must count: 2 of 3 isn't enough, and an empty list is solved at once. Success is
    // tested before the moves, so a last move that solves the panel wins.
    if (n == plugs.size()) {
        success = true;
        start_routine("Unlock");
    } else if (movesLeft <= 0) {
        start_routine("Fail");
    }
}

// Needs `currentSlot` to hold a "Plug" child, which `on_frame` has just checked.
void LHPanelLock::PlugOut() {
    PlayOnce(soundPlugOut);
    si::SceneObject* slot = currentSlot.get();
    currentPlug.reset(slot->find_child("Plug"));
    if (si::SceneObject* marker = slot->find_child("CorrectSlot")) SetMarkerColour(*marker, colorSlotWrong);
    // The 0.2 along z is the lifted depth, which `PlugIn` keeps while sliding the plug sideways.
    const si::Vec3 out = currentPlug->transform().position() + si::Vec3(0, 0, 0.2f);
    start_routine("MoveTo", MoveTo(currentPlug, out, 0.2f));
    // Detaching empties the slot as far as `find_child` can tell, so the plug may be put back
    // there.
    currentPlug->set_parent(nullptr);
    trace_puzzle(*this, "plug lifted", "slot", slot->path());
}

// Works on its own references to slot and plug, because `currentSlot` can change with the pointer
// while the routine waits.
si::Routine LHPanelLock::PlugIn(si::ObjectRef slot) {
    si::ObjectRef plug = currentPlug;
    if (!plug || !slot) co_return;
    const si::Vec3 s = slot->transform().position();
    const si::Vec3 p = plug->transform().position();
    // The same slot costs no move; positions came through parent chains, so allow rounding.
    constexpr float kSame = 1e-4f;
    // Only x and y are compared, since a lifted plug differs from its own slot in z. Back over the
    // same slot `movesLeft` stays at 5; over one 0.5 further along x it drops to 4.
    if (std::abs(p.x - s.x) > kSame || std::abs(p.y - s.y) > kSame) {
        movesLeft -= 1;
        start_routine("MoveTo", MoveTo(plug, {s.x, s.y, p.z}, 0.2f));
        // Longer than the 0.2 s slide, so that it is over before the drop starts; two overlapping
        // `MoveTo` routines would pull the plug toward different targets and share one `isMoving`.
        co_await si::wait_seconds(0.3);
        // Either object may have been destroyed during the wait.
        if (!plug || !slot) co_return;
    }
    start_routine("MoveTo", MoveTo(plug, s, 0.2f));
    plug->set_parent(slot.get());
    currentPlug.reset();
    PlayOnce(soundPlugIn);
    trace_puzzle(*this, "plug moved", "slot", slot->path());
    // Gives the plug time to seat before the panel is judged.
    co_await si::wait_seconds(0.2);
    CheckSuccess();
}

si::Routine LHPanelLock::MoveTo(si::ObjectRef object, si::Vec3 target, float moveTime) {
    isMoving = true;
    float timeLeft = moveTime;
    while (timeLeft > 0) {
        const float dt = float(world().time().delta_time());
        timeLeft -= dt;
        co_await si::wait_seconds(dt);
        if (!object) break;
        si::Transform& t = object->transform();
        // The fraction is applied to the current position, not the starting one, so the motion
        // runs ahead of linear. Going from 0 to 1 in 0.2 s with steps of 0.05 s gives 0.25, 0.625,
        // about 0.906 and 1.
        t.set_position(glm::mix(t.position(), target, (moveTime - timeLeft) / moveTime));
        UpdateWires();
    }
    // The last step can pass the end time and push the fraction above 1, so the target is set
    // exactly. A `moveTime` of 0 skips the loop and jumps straight here.
    if (object) object->transform().set_position(target);
    UpdateWires();
    // Reached even if the object vanished midway, otherwise input would stay blocked.
    isMoving = false;
}

si::Routine LHPanelLock::Unlock() {
    PlayOnce(soundUnlock);
    trace_puzzle(*this, "opened", "moves", double(movesLeft));
    co_await si::wait_seconds(1.5);
    if (lockParent) {
        lockParent->set_active(true);
        if (auto* c = lockParent->get_component<LHContainer>()) {
            // Must precede `Activate`, which would otherwise take the locked branch and try to
            // create another puzzle.
            c->locked = false;
            c->Activate();
        }
    }
    GameManager::ReturnFromLock(true);
    co_await si::wait_seconds(2);
    Exit();
}

si::Routine LHPanelLock::Fail() {
    // Raised before the waits, so `on_frame` ignores slots during the 3 s until `Exit`.
    failure = true;
    PlayOnce(soundFail);
    trace_puzzle(*this, "failed", "moves", double(movesLeft));
    co_await si::wait_seconds(1);
    if (lockParent) {
        lockParent->set_active(true);
        if (auto* c = lockParent->get_component<LHContainer>()) c->FailActivate();
    }
    // The cause goes in before the signal, as every other source of a failure does it.
    if (!failCause.empty()) GameManager::shared().LevelFailed_Cause = failCause;
    GameManager::ReturnFromLock(false);
    co_await si::wait_seconds(2);
    Exit();
}

// Undoes the container's switching itself off. Its `activatorDetected` isn't restored here, so
// opening the puzzle again takes a new trigger entry or `ManualActivate`.
void LHPanelLock::Exit() {
    if (activator) activator->set_active(true);
    if (lockParent)
        if (auto* c = lockParent->get_component<LHContainer>()) c->set_enabled(true);
    world().destroy(object());
}

// A missing clip or audio source is passed over silently, without the warning that the container's
// locked sound gives.
void LHPanelLock::PlayOnce(const si::AudioClipRef& sound) {
    if (!sound) return;
    if (auto* audio = get_component<si::AudioSource>()) audio->play_one_shot(sound);
}

void LHPanelLock::SetMarkerColour(si::SceneObject& marker, si::Color colour) {
    if (auto* r = marker.get_component<si::Renderer>()) r->material().set_color(colour);
}

}  // namespace game
