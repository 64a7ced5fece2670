/*
 * Runs the lock-pick puzzle as a state machine stepped by on_frame. Input becomes either a pick
 * angle or a push on the cylinder, and the resulting unlockProgress is written as the time of the
 * "Unlock" clip, so the clip both shows and measures how far the lock has turned. Input counts
 * only while lockState is 1; states 2 and 3 hold it off while the BreakLockpick and Unlock
 * routines work. Unlock and Fail report the outcome and finish in Exit, which wakes the player and
 * destroys this object. The two derived classes supply the tool index, the texts and the pointer
 * handling.
 */
#include "game/puzzles/lock_pick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/world.h"
#include "engine/ui/gui.h"
#include "game/level/game_manager.h"
#include "game/puzzles/lh_container.h"
#include "game/puzzles/lh_inventory.h"
#include "game/puzzles/puzzle_trace.h"

namespace game {

namespace {
si::Rect rect_of(si::Vec4 r) {
    return {r.x, r.y, r.z, r.w};
}
// A cancelled touch counts as over too, so a touch the system interrupts does not keep the
// cylinder held.
bool touch_over(const si::Touch& t) {
    return t.phase == si::TouchPhase::Ended || t.phase == si::TouchPhase::Cancelled;
}
}  // namespace

void LockPickPuzzle::describe(si::TypeBuilder<LockPickPuzzle>& t) {
    t.field("lockpick", &LockPickPuzzle::lockpick).about("the pick");
    t.field("lockpickHealth", &LockPickPuzzle::lockpickHealth).about("health of a new pick");
    t.field("breakSpeed", &LockPickPuzzle::breakSpeed)
        .about("health lost per second of scaled time while the cylinder is stuck");
    t.field("rotateRange", &LockPickPuzzle::rotateRange)
        .about("the pick turns from −`rotateRange` to +`rotateRange`");
    t.field("sweetspot", &LockPickPuzzle::sweetspot).about("centre of the sweet spot");
    t.field("sweetspotRange", &LockPickPuzzle::sweetspotRange)
        .about("half-width of the window in which the cylinder turns fully");
    t.field("sweetspotFalloff", &LockPickPuzzle::sweetspotFalloff)
        .about("width of the band of partial turning on each side of that window");
    t.field("unlockSpeed", &LockPickPuzzle::unlockSpeed)
        .about("cylinder progress gained or lost per second, in seconds of the 'Unlock' clip");
    t.field("delayAfterBreak", &LockPickPuzzle::delayAfterBreak).about("pause after a pick breaks");
    t.field("jitter", &LockPickPuzzle::jitter).about("how far the pick shakes while the cylinder is stuck");
    t.field("randomSweetspot", &LockPickPuzzle::randomSweetspot)
        .about("choose the sweet spot at random on the first frame");
    t.field("soundTurn", &LockPickPuzzle::soundTurn).about("played while the cylinder turns");
    t.field("soundStuck", &LockPickPuzzle::soundStuck).about("played while the cylinder sticks");
    t.field("soundBreak", &LockPickPuzzle::soundBreak).about("played once when a pick breaks");
    t.field("soundUnlock", &LockPickPuzzle::soundUnlock).about("played once when the lock opens");
    t.field("soundFail", &LockPickPuzzle::soundFail).about("played once when the last pick is gone");
    t.field("abortRect", &LockPickPuzzle::abortRect)
        .about("the Abort button, GUI pixels (x, y, width, height from the top left)");
    t.field("abortText", &LockPickPuzzle::abortText).about("abort button caption");
    t.field("pickHealthRect", &LockPickPuzzle::pickHealthRect).about("the pick-health label, GUI pixels");
    t.field("pickHealthText", &LockPickPuzzle::pickHealthText).about("pick-health caption");
    t.field("picksLeftRect", &LockPickPuzzle::picksLeftRect).about("the picks-left label, GUI pixels");
    t.field("picksLeftText", &LockPickPuzzle::picksLeftText).about("picks-left caption");
    t.field("descriptionMobile", &LockPickPuzzle::descriptionMobile).about("the instruction strip's text");
    t.field("lockParent", &LockPickPuzzle::lockParent).about("carries the lock container this lock guards");
    t.field("activator", &LockPickPuzzle::activator)
        .about("the player; switched on again when the puzzle ends, carries the LHInventory with the picks");
    t.operation("Exit", &LockPickPuzzle::Exit)
        .about("leaves the puzzle (the Abort button): the player and the container back on");
    // start_routine is given these names as strings, so a name changed here must change at its
    // calls as well.
    t.routine("BreakLockpick", &LockPickPuzzle::BreakLockpick)
        .about("breaks the pick: a falling copy, soundBreak, then a new pick or, with none left, Fail");
    t.routine("Unlock", &LockPickPuzzle::Unlock)
        .about("opens the lock: soundUnlock, reports success to the container, then exits");
    t.routine("Fail", &LockPickPuzzle::Fail)
        .about("fails the lock: soundFail, reports failure to the container, then exits");
}

void CustomLHLock::describe(si::TypeBuilder<CustomLHLock>& t) {
    t.inherit<LockPickPuzzle>();
}

void LHLock::describe(si::TypeBuilder<LHLock>& t) {
    t.inherit<LockPickPuzzle>();
    t.field("requiredTool", &LHLock::requiredTool)
        .about("the tool the puzzle needs, read from the puzzle template on the first frame");
    t.field("Txt_PinLeft", &LHLock::Txt_PinLeft).about("receives the picks left");
    t.field("Txt_PinHealth", &LHLock::Txt_PinHealth).about("receives the pick's health");
    t.field("Txt_Instruction", &LHLock::Txt_Instruction).about("receives the instruction strip");
}

// --- First frame -------------------------------------------------------------------------------

void LockPickPuzzle::on_first_frame() {
    controlsType = "android";
    FirstFramePresentation();
    lockpickHealthCount = lockpickHealth;
    if (randomSweetspot) {
        // The room left for the centre: with the defaults 90 - 20 - 10 = 60, so a centre within
        // ±60 keeps the window and both bands inside the pick's travel. At 0 or below the
        // editor-set sweetspot stays in use.
        const float m = rotateRange - sweetspotRange - sweetspotFalloff;
        if (m > 0)
            sweetspot = world().random().range(-1, 1) * m;
        else
            si::log_warning("Rotate range must not be larger than Sweet Spot Range + Sweet Spot Falloff");
    }
    if (!lockpick) si::log_warning("{} on \"{}\": lockpick is not set", type().name, object().path());
    if (!get_component<si::Animation>())
        si::log_warning("{} on \"{}\" has no Animation with \"Intro\" and \"Unlock\"", type().name,
                        object().path());
    trace_puzzle(*this, "started", "sweetspot", double(sweetspot));
}

void CustomLHLock::FirstFramePresentation() {
    si::log_info("android");
    // The pointer stays locked during the intro; on_frame releases it when picking starts.
    world().input().set_pointer_locked(true);
}

void LHLock::FirstFramePresentation() {
    world().input().set_pointer_visible(false);
}

// --- Every frame -------------------------------------------------------------------------------

void LockPickPuzzle::on_frame() {
    si::Input& in = world().input();
    const float dt = float(world().time().delta_time());
    si::Animation* anim = get_component<si::Animation>();
    si::Animation* pickAnim = lockpick ? lockpick->get_component<si::Animation>() : nullptr;

    // Comes first so that a finger landing in this frame is already registered when the branches
    // below choose between steering the pick and turning the cylinder.
    CheckTouch();
    // The pick's own animation holds input back until it ends; a pick without an Animation does
    // not.
    if (lockState == 1 && !(pickAnim && pickAnim->is_playing())) {
        if (touchUnlockIndex < 0) {
            // The horizontal axis turns the cylinder without a finger on the bottom half, and the
            // pick keeps its angle meanwhile.
            if (in.axis("Horizontal") != 0) {
                RotateCylinder();
            } else {
                const int n = in.touch_count();
                // With no finger registered for the pick, the pointer position steers it.
                // Otherwise only a finger that moved this frame changes rotateTarget, so a resting
                // finger leaves the angle alone.
                if (touchLockpickIndex < 0)
                    rotateTarget = RotateTargetFrom(in.pointer_position().x);
                else if (n == 1 && in.touch(0).phase == si::TouchPhase::Moved)
                    rotateTarget = RotateTargetFrom(in.touch(0).position.x);
                else if (n == 2 && touchLockpickIndex < 2 &&
                         in.touch(touchLockpickIndex).phase == si::TouchPhase::Moved)
                    rotateTarget = RotateTargetFrom(in.touch(touchLockpickIndex).position.x);
                // The angle stops 0.1 short of each end, ±89.9 with the default range.
                // rotateTarget itself is left unclamped, and the x and y tilt are carried over.
                if (lockpick) {
                    const si::Vec3 e = lockpick->transform().local_euler_angles();
                    SetPickRotation(
                        {e.x, e.y, std::clamp(rotateTarget, 0.1f - rotateRange, rotateRange - 0.1f)});
                }
                // Nobody is turning, so the cylinder falls back at the speed it advances: at
                // unlockSpeed 1, one second of clip per second. The clamp further down stops it at
                // 0.
                unlockProgress -= unlockSpeed * dt;
                if (si::AudioSource* audio = Audio(); audio && audio->is_playing()) audio->stop();
            }
        } else {
            const int n = in.touch_count();
            // A registered finger that moves this frame neither turns the cylinder nor lets it fall back.
            if (n == 1) {
                // A lone touch is taken as the turning finger whatever index was registered,
                // because lifting the other finger can change its place in the list.
                if (touch_over(in.touch(0)))
                    touchUnlockIndex = -1;
                else if (in.touch(0).phase != si::TouchPhase::Moved)
                    RotateCylinder();
            } else if (n == 2 && touchUnlockIndex < 2) {
                // The condition above has already limited the index to the two touches that exist.
                const si::Touch& t = in.touch(touchUnlockIndex);
                if (touch_over(t))
                    touchUnlockIndex = -1;
                else if (t.phase != si::TouchPhase::Moved)
                    RotateCylinder();
            }
        }
    }
    // Turning, falling back and the stuck tremble can all overshoot. Without an "Unlock" clip the
    // upper limit is 0, which pins the progress there.
    unlockProgress = std::clamp(unlockProgress, 0.0f, float(UnlockLength()));
    // The end of the intro opens the puzzle to input. Without an Animation lockState stays 0 and
    // picking does not begin.
    if (anim && !anim->is_playing("Intro") && lockState == 0) {
        anim->play("Unlock");
        lockState = 1;
        in.set_pointer_locked(false);
    }
    // Set again every frame so that the clip follows unlockProgress instead of running on by its
    // own clock.
    if (anim)
        if (si::AnimationState* unlock = anim->state("Unlock")) unlock->set_time(unlockProgress);
    ShowTexts();
}

void LockPickPuzzle::CheckTouch() {
    const si::Input& in = world().input();
    // With three or more fingers down, the registered indices stay as they were.
    if (in.touch_count() > 2) return;
    const float middle = float(in.screen_height()) * 0.5f;
    for (int i = 0; i < in.touch_count(); ++i) {
        const si::Touch& t = in.touch(i);
        if (t.phase == si::TouchPhase::Began) {
            // Touch y grows upward, so the larger values are the top half. A finger landing
            // exactly on the middle line is registered for neither job.
            if (t.position.y > middle) touchLockpickIndex = i;
            if (t.position.y < middle) touchUnlockIndex = i;
        }
        if (t.phase == si::TouchPhase::Ended) {
            if (i == touchLockpickIndex) touchLockpickIndex = -1;
            if (i == touchUnlockIndex) touchUnlockIndex = -1;
        }
    }
}

float LockPickPuzzle::RotateTargetFrom(float x) const {
    const float half = float(world().input().screen_width()) * 0.5f;
    // Maps the screen's width onto the pick's range, with the centre at 0: on a screen 1000 wide
    // with range 90, x = 750 gives 90 * 250 / 500 = 45.
    return rotateRange * (x - half) / half;
}

void LockPickPuzzle::RotateCylinder() {
    if (!lockpick) return;
    // Euler angles come back from a rotation with rounding: snap them so that a pick set exactly
    // on an edge of the window or a band counts as being on it.
    const float a = std::round(lockpick->transform().local_euler_angles().z * 1e4f) / 1e4f;
    // Angles read back from the transform run from 0 to 360, while the sweet spot is signed: a
    // pick at -30 reads as 330, and 330 - 360 gives -30 again.
    angleFix = a < 180 ? 0 : 360;
    const float s = a - float(angleFix);
    const float lo = sweetspot - sweetspotRange;
    const float hi = sweetspot + sweetspotRange;
    const float f = sweetspotFalloff;
    // With the sweet spot at 0 and the default widths, the window is -20 to 20, the bands reach to
    // ±30, and beyond them the cylinder sticks at once.
    if (s < lo - f || s > hi + f) {
        BreakProgress();
    } else if (s >= lo && s <= hi) {
        UnlockProgress();
    } else {
        // The share of the clip the cylinder may reach, falling from 1 at the window to 0 at the
        // band's outer edge. With those defaults a pick at 25 gets 1 - 5 / 10 = 0.5, so it turns
        // halfway and then sticks. A falloff of 0 leaves no band, so this division is not reached.
        const float allowed = s < lo ? 1 - (lo - s) / f : 1 - (s - hi) / f;
        si::Animation* anim = get_component<si::Animation>();
        si::AnimationState* unlock = anim ? anim->state("Unlock") : nullptr;
        const double share = unlock && unlock->length() > 0 ? unlock->time() / unlock->length() : 0;
        if (share < allowed)
            UnlockProgress();
        else
            BreakProgress();
    }
}

void LockPickPuzzle::UnlockProgress() {
    PlayLoop(soundTurn);
    unlockProgress += unlockSpeed * float(world().time().delta_time());
    si::Animation* anim = get_component<si::Animation>();
    // An animation that has stopped playing is taken as the clip having run out, meaning the lock
    // is open. State 3 keeps on_frame from turning further and from starting Unlock a second time.
    if (anim && !anim->is_playing()) {
        lockState = 3;
        start_routine("Unlock");
    }
}

void LockPickPuzzle::BreakProgress() {
    PlayLoop(soundStuck);
    const float dt = float(world().time().delta_time());
    si::Random& random = world().random();
    // With the default health of 100 and breakSpeed 1, a pick lasts 100 seconds of sticking in
    // total; letting go does not restore it.
    lockpickHealthCount -= dt * breakSpeed;
    // The cylinder trembles by a random step either way, at most as fast as it normally turns.
    unlockProgress += random.range(-unlockSpeed, unlockSpeed) * dt;
    const float x = random.range(-jitter, jitter);
    const float y = random.range(-jitter, jitter);
    // Only x and y shake. z must stay, because RotateCylinder reads the pick's angle from it.
    if (lockpick) SetPickRotation({x, y, lockpick->transform().local_euler_angles().z});
    if (lockpickHealthCount <= 0) {
        // Held at 0 so the health label shows no negative value; state 2 then keeps the next frame
        // from breaking the same pick again.
        lockpickHealthCount = 0;
        lockState = 2;
        start_routine("BreakLockpick");
    }
}

// --- Routines ----------------------------------------------------------------------------------

si::Routine LockPickPuzzle::BreakLockpick() {
    si::Input& in = world().input();
    if (si::AudioSource* audio = Audio()) audio->stop();
    in.set_pointer_locked(true);
    if (lockpick) {
        si::Transform& pick = lockpick->transform();
        // Copied before the pick is hidden, so the broken one appears exactly where it was. The
        // original is kept to serve as the next pick.
        si::SceneObject& broken = world().instantiate(*lockpick, pick.position(), pick.rotation());
        if (auto* body = broken.get_component<si::PhysicsBody>()) {
            // The fitted pick is steered by hand and held kinematic so nothing knocks it; its
            // broken copy falls.
            body->is_kinematic = false;
            body->use_gravity = true;
            body->add_force(si::Vec3(0, 1, 0) * 50.0f);
            body->add_force(si::Vec3(0, 0, 1) * 20.0f);
            // The sideways push and the spin grow with the pick's angle: a rotateTarget of 40
            // gives a force of -40 along x and a torque of 200 about z.
            body->add_force(si::Vec3(1, 0, 0) * -rotateTarget);
            body->add_torque(si::Vec3(0, 0, 1) * rotateTarget * 5.0f);
        }
        if (auto* a = broken.get_component<si::Animation>()) a->stop();
        world().destroy(broken, 3);
        lockpick->set_active(false);
    }
    if (si::AudioSource* audio = Audio()) audio->play_one_shot(soundBreak);
    // Traced before the deduction below, so the number still includes the pick that just broke.
    trace_puzzle(*this, "pick broken", "picks", double(PicksLeft()));
    // lockState is still 2 during the pause, so the player cannot turn or steer anything.
    co_await si::wait_seconds(delayAfterBreak);
    in.set_pointer_locked(false);
    Inventory* entry = ToolEntry();
    // The count includes the pick in the lock: 3 drops to 2 and play goes on, while 1 drops to 0
    // and the lock fails. lockState stays 2 on that path, which keeps input off while Fail waits.
    if (entry && entry->count > 0) {
        entry->count -= 1;
        if (entry->count <= 0) {
            if (lockpick) world().destroy(*lockpick);
            start_routine("Fail");
            co_return;
        }
    }
    if (lockpick) lockpick->set_active(true);
    lockpickHealthCount = lockpickHealth;
    lockState = 1;
    // Fingers are registered only when they land, so one held through the break has to be lifted
    // and put down again before it turns the cylinder.
    touchLockpickIndex = -1;
    touchUnlockIndex = -1;
}

si::Routine LockPickPuzzle::Unlock() {
    if (LogsWin()) si::log_info("Win");
    if (si::AudioSource* audio = Audio()) {
        // Cuts off the turning sound, which would otherwise carry on under the unlock sound.
        audio->stop();
        if (soundUnlock) audio->play_one_shot(soundUnlock);
    }
    trace_puzzle(*this, "opened");
    co_await si::wait_seconds(1);
    if (lockParent) {
        // The container's object is switched on before the container is called, and `locked` is
        // cleared before Activate so that the call meets an open lock.
        lockParent->set_active(true);
        if (LHContainer* c = Container()) {
            c->locked = false;
            c->Activate();
        }
    }
    GameManager::ReturnFromLock(true);
    Exit();
}

// Mirrors Unlock, but leaves the container's `locked` as it is and calls FailActivate instead.
si::Routine LockPickPuzzle::Fail() {
    if (si::AudioSource* audio = Audio()) audio->play_one_shot(soundFail);
    trace_puzzle(*this, "failed");
    co_await si::wait_seconds(1);
    if (lockParent) {
        lockParent->set_active(true);
        if (LHContainer* c = Container()) c->FailActivate();
    }
    GameManager::ReturnFromLock(false);
    Exit();
}

// Shared ending for Unlock, Fail and the Abort button. The object goes at once for CustomLHLock
// and after 2 seconds for LHLock.
void LockPickPuzzle::Exit() {
    if (activator) activator->set_active(true);
    if (LHContainer* c = Container()) c->set_enabled(true);
    world().destroy(object(), DestroyDelay());
}

// --- Texts -------------------------------------------------------------------------------------

int LockPickPuzzle::HealthPercent() const {
    // A full health of 0 would divide by zero below.
    if (lockpickHealth == 0) return 0;
    // For example, 12.5 shows as 12 and 37.5 as 38, so a pick with half a percent left already
    // reads 0.
    return int(std::nearbyint(double(lockpickHealthCount) / double(lockpickHealth) * 100.0));
}

int LockPickPuzzle::PicksLeft() {
    Inventory* entry = ToolEntry();
    return entry ? entry->count : 0;
}

void CustomLHLock::on_gui() {
    si::Gui& gui = si::Gui::current();
    const si::Input& in = world().input();
    if (gui.button(rect_of(abortRect), abortText)) {
        trace_puzzle(*this, "aborted");
        Exit();
    }
    gui.label(rect_of(pickHealthRect), pickHealthText + "\n" + std::to_string(HealthPercent()));
    gui.label(rect_of(picksLeftRect), picksLeftText + std::to_string(PicksLeft()));
    // A strip 80 pixels high along the bottom edge: on a screen 720 high it starts at y = 640.
    gui.label({0, float(in.screen_height()) - 80, float(in.screen_width()), 80}, descriptionMobile);
}

// Called at the end of on_frame, so the numbers include this frame's wear. Each text is optional.
void LHLock::ShowTexts() {
    if (Txt_PinLeft) Txt_PinLeft->set_text(picksLeftText + std::to_string(PicksLeft()));
    if (Txt_PinHealth) Txt_PinHealth->set_text(pickHealthText + std::to_string(HealthPercent()));
    if (Txt_Instruction) Txt_Instruction->set_text(descriptionMobile);
}

// --- Helpers -----------------------------------------------------------------------------------

void LockPickPuzzle::PlayLoop(const si::AudioClipRef& sound) {
    si::AudioSource* audio = Audio();
    if (!audio) return;
    // A new clip replaces the one sounding, as assigning a source's clip does.
    if (audio->clip != sound) {
        audio->stop();
        audio->clip = sound;
    }
    // Called on every frame of turning or sticking, so a clip already sounding is left alone;
    // starting it each time would keep it at its beginning.
    if (!audio->is_playing()) audio->play();
}

// Callers check `lockpick` first; this does not.
void LockPickPuzzle::SetPickRotation(si::Vec3 euler) {
    lockpick->transform().set_local_euler_angles(euler);
}

double LockPickPuzzle::UnlockLength() {
    si::Animation* anim = get_component<si::Animation>();
    si::AnimationState* unlock = anim ? anim->state("Unlock") : nullptr;
    return unlock ? unlock->length() : 0;
}

// Finds the activator's entry for the picks, or null when the activator, its LHInventory or the
// index is missing. The pointer leads into the inventory's vector, so use it at once and do not
// keep it. The labels ask for it continually, hence the flag that limits the warning to one.
Inventory* LockPickPuzzle::ToolEntry() {
    if (!activator) return nullptr;
    auto* inventory = activator->get_component<LHInventory>();
    if (!inventory) {
        if (warnedInventory_) return nullptr;
        warnedInventory_ = true;
        si::log_warning("{} on \"{}\": the activator \"{}\" carries no LHInventory", type().name,
                        object().path(), activator->path());
        return nullptr;
    }
    const int index = RequiredToolIndex();
    if (index >= 0 && index < int(inventory->inventory.size())) return &inventory->inventory[size_t(index)];
    if (!warnedInventory_) inventory->entry(index);  // names the missing entry, once
    warnedInventory_ = true;
    return nullptr;
}

LHContainer* LockPickPuzzle::Container() const {
    return lockParent ? lockParent->get_component<LHContainer>() : nullptr;
}

// PlayLoop comes here every frame, so a missing source is reported once and callers simply get
// null.
si::AudioSource* LockPickPuzzle::Audio() {
    si::AudioSource* audio = get_component<si::AudioSource>();
    if (!audio && !warnedAudio_) {
        warnedAudio_ = true;
        si::log_warning("{} on \"{}\" has no AudioSource: its sounds are not played", type().name,
                        object().path());
    }
    return audio;
}

}  // namespace game
