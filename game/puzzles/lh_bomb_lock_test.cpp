/*
 * Runs a bomb puzzle in which the player holds a button to cut wires. The first frame shuffles the
 * wires and gives them roles, stored as object names that CutWire reads later. Each frame then
 * counts down, beeps, turns the view, picks a wire and measures the hold; currentWire links the
 * picking to the cutting. A cut, an expired countdown or turning too fast can lead to Unlock or
 * Fail. Both set a flag that ends the countdown and picking, wait, report to the container and
 * call Exit, which destroys the puzzle.
 */
#include "game/puzzles/lh_bomb_lock_test.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/animation/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game/puzzles/lh_container.h"
#include "game/puzzles/puzzle_trace.h"

namespace game {

void LHbombLockTest::describe(si::TypeBuilder<LHbombLockTest>& t) {
    t.field("cameraObject", &LHbombLockTest::cameraObject).about("the puzzle's camera");
    t.field("cutterObject", &LHbombLockTest::cutterObject).about("the wire cutter");
    t.field("cutterAnimation", &LHbombLockTest::cutterAnimation).about("name of the cutter's clip");
    t.field("timerObject", &LHbombLockTest::timerObject)
        .about("carries the 3D text that shows the countdown");
    t.field("beeperObject", &LHbombLockTest::beeperObject).about("the beeper light");
    t.field("wires", &LHbombLockTest::wires).about("the cuttable wires");
    t.field("winWiresCount", &LHbombLockTest::winWiresCount).about("how many wires get each role");
    t.field("failWiresCount", &LHbombLockTest::failWiresCount).about("how many wires get each role");
    t.field("timerWiresCount", &LHbombLockTest::timerWiresCount).about("how many wires get each role");
    t.field("cutsToWin", &LHbombLockTest::cutsToWin).about("win-wire cuts still needed to defuse");
    t.field("cutsToFail", &LHbombLockTest::cutsToFail).about("fail-wire cuts still needed to explode");
    t.field("timerSpeedChange", &LHbombLockTest::timerSpeedChange)
        .about("factor applied to the countdown speed per timer-wire cut");
    t.field("timeLeft", &LHbombLockTest::timeLeft).about("countdown");
    t.field("timerSpeed", &LHbombLockTest::timerSpeed).about("countdown seconds per second of scaled time");
    t.field("wireColors", &LHbombLockTest::wireColors).about("at least 3");
    t.field("wireSymbols", &LHbombLockTest::wireSymbols)
        .about(
            "one symbol per entry of wireColors, written into each wire's Symbol text (colours and symbols "
            "shuffle as pairs)");
    t.field("rotateSpeed", &LHbombLockTest::rotateSpeed)
        .about("view-turning factor: a turn in degrees = axis value × frame time × `rotateSpeed`");
    t.field("rotateFailSpeed", &LHbombLockTest::rotateFailSpeed)
        .about("largest turn per frame (on either axis) that is still safe");
    t.field("rotateFailTime", &LHbombLockTest::rotateFailTime).about("time budget for turning too fast");
    t.field("wireCutTime", &LHbombLockTest::wireCutTime)
        .about("how long the main button must be held to cut a wire");
    t.field("lockParent", &LHbombLockTest::lockParent).about("carries the lock container");
    t.field("activator", &LHbombLockTest::activator).about("the player");
    t.field("soundCut", &LHbombLockTest::soundCut).about("played once when a wire is cut");
    t.field("soundBeep", &LHbombLockTest::soundBeep).about("played once with each beep of the countdown");
    t.field("soundFail", &LHbombLockTest::soundFail).about("played once when the bomb goes off");
    t.field("soundUnlock", &LHbombLockTest::soundUnlock).about("played once when the bomb is defused");
    t.field("GUISkin", &LHbombLockTest::GUISkin).about("skin for the instruction strip");
    t.operation("Exit", &LHbombLockTest::Exit)
        .about("leaves the puzzle: the player and the container back on, the puzzle removed");
    t.routine("StopCutting", &LHbombLockTest::StopCutting)
        .about("opens the cutter again after a delay, seconds");
    t.routine("Unlock", &LHbombLockTest::Unlock)
        .about("defuses the bomb: plays soundUnlock, reports success to the container, then exits");
    t.routine("Fail", &LHbombLockTest::Fail)
        .about("sets the bomb off: BYE BYE, soundFail, reports failure to the container, then exits");
}

namespace {
// Keeps a symbol with its colour through the shuffle.
struct ColourAndSymbol {
    si::Color colour;
    std::string symbol;
};
}  // namespace

void LHbombLockTest::on_first_frame() {
    controlsType = "android";
    si::log_info("android");
    thisTransform.reset(&object());
    if (activator) activator->set_active(false);
    // Setup goes on after the warning, and the later roles go short: with counts of 2, 2 and 2 but
    // five wires, only one timer wire is dealt.
    if (int(wires.size()) < winWiresCount + failWiresCount + timerWiresCount)
        si::log_warning(
            "The number of win/fail/timer wires is larger than the total number of wires available");

    si::Random& random = world().random();
    // Roles are dealt in list order below, so this shuffle is what makes them random.
    RandomizeBuiltinArray(wires, random);
    // Colours and their symbols are shuffled as pairs: the same draws as shuffling the colours alone.
    const bool withSymbols = wireSymbols.size() == wireColors.size();
    // An empty symbol list is allowed and passes silently; only a filled list of the wrong length
    // is reported.
    if (!wireSymbols.empty() && !withSymbols)
        si::log_warning(
            "LHbombLockTest on \"{}\": {} wire symbols for {} wire colours; symbols are not shown",
            object().path(), wireSymbols.size(), wireColors.size());
    std::vector<ColourAndSymbol> colours;
    for (size_t i = 0; i < wireColors.size(); ++i)
        colours.push_back({wireColors[i], withSymbols ? wireSymbols[i] : ""});
    RandomizeBuiltinArray(colours, random);
    // Only the colours are written back. wireSymbols keeps its editor order, so a role's symbol
    // must be read from the shuffled pairs.
    for (size_t i = 0; i < colours.size(); ++i) wireColors[i] = colours[i].colour;

    // The roles index the colours 0 to 2, so a shorter list would be read past its end.
    if (wireColors.size() < 3) {
        si::log_warning("Must have at least 3 wire colors");
    } else {
        for (const si::ObjectRef& wire : wires) {
            // An empty entry is skipped before the dealing, so it uses up no role.
            if (!wire) continue;
            si::SceneObject* cut = wire->find_child("WireCut");
            if (cut) cut->set_active(false);
            int role = -1;
            // The counts are used up as roles are dealt: with 2, 1 and 1 and six wires, the first
            // two are win wires, the third a fail wire, the fourth a timer wire. The last two keep
            // their name and colour.
            if (winWiresCount > 0) {
                --winWiresCount;
                role = 0;
            } else if (failWiresCount > 0) {
                --failWiresCount;
                role = 1;
            } else if (timerWiresCount > 0) {
                --timerWiresCount;
                role = 2;
            }
            if (role < 0) continue;
            static constexpr const char* kRoles[] = {"winWire", "failWire", "timerWire"};
            // The old name is kept for the trace, as the next line overwrites it.
            const std::string was = wire->name();
            // CutWire compares this name with the same three strings, so a change here needs one
            // there.
            wire->set_name(kRoles[role]);
            // The hidden cut ends are painted too, so they match the wire when they replace it.
            for (si::SceneObject* part : {wire.get(), cut})
                if (auto* r = part ? part->get_component<si::Renderer>() : nullptr)
                    r->material().set_color(wireColors[size_t(role)]);
            if (withSymbols)
                if (si::SceneObject* mark = wire->find_child("Symbol"))
                    if (auto* text = mark->get_component<si::TextMesh>())
                        text->set_text(colours[size_t(role)].symbol);
            trace_puzzle(*this, "wire role", "wire", was + "=" + kRoles[role]);
        }
    }
    highlightShader = si::Shader::find("Self-Illumin/Diffuse");
    // The shader of the puzzle's own renderer serves as the normal one that wires and the beeper
    // return to after a highlight.
    if (auto* r = get_component<si::Renderer>())
        tempShader = r->material().shader();
    else
        si::log_warning("LHbombLockTest on \"{}\" has no renderer: wires go back to no shader",
                        object().path());
    if (cutterObject) {
        PlayCutter(0);  // the cutter is held open
    }
    trace_puzzle(*this, "started", "time", double(timeLeft));
}

void LHbombLockTest::on_frame() {
    const float dt = float(world().time().delta_time());
    // Once the bomb is defused or has gone off, only Cutting below still runs.
    if (!success && !failure) {
        Countdown(dt);
        if (timeLeft <= 10) Beeper(dt);
        if (timeLeft <= 0) start_routine("Fail");
        if (world().input().button("Fire3")) TurnView(dt);
        // Picking pauses during a cut, so the chosen wire cannot change while the button is held.
        if (!isCuttingWire) Point(dt);
        si::log_info(fmt::format("{}", wireCutTimeCount));
    }
    Cutting(dt);
}

// Rounds down at each place: 65.37 seconds give 1 minute, 5 seconds and 3 tenths, shown as
// "01:05:3".
std::string LHbombLockTest::CountdownText(float timeLeft) {
    const int minutes = int(std::floor(timeLeft / 60));
    const int seconds = int(std::floor(timeLeft - float(minutes) * 60));
    const int tenths = int(std::floor(std::fmod(timeLeft, 1.0f) * 10));
    return fmt::format("{:02}:{:02}:{}", minutes, seconds, tenths);
}

void LHbombLockTest::Countdown(float dt) {
    // At speed 2, a frame of 0.02 s takes 0.04 from the countdown; at speed 0 it stands still.
    timeLeft -= dt * timerSpeed;
    minutes = int(std::floor(timeLeft / 60));
    seconds = int(std::floor(timeLeft - float(minutes) * 60));
    SetTimerText(CountdownText(timeLeft));
}

// Adds up scaled time and beeps when it reaches a threshold: 1 normally, 0.5 once 5 seconds or
// less remain, and none in the last 2. With timerSpeedChange at 2, the first threshold is reached
// after half a second.
void LHbombLockTest::Beeper(float dt) {
    beeperCount += dt * timerSpeedChange;
    float flash = 0;
    if (beeperCount >= 1)
        flash = 0.2f;
    else if (timeLeft <= 5 && beeperCount >= 0.5f)
        flash = 0.2f;
    else if (timeLeft <= 2 && beeperCount >= 0)
        flash = 0.5f;
    // A flash of zero means no threshold was reached, so the count keeps growing.
    if (flash == 0) return;
    beeperCount = 0;
    start_routine("HighlightObject", HighlightObject(beeperObject, flash));
}

// Swings the camera about the puzzle's position. With an axis value of 0.5, rotateSpeed 100 and a
// frame of 0.02 s, the turn is 1 degree.
void LHbombLockTest::TurnView(float dt) {
    if (!cameraObject) return;
    const si::Input& in = world().input();
    si::Transform& cam = cameraObject->transform();
    const si::Vec3 centre = object().transform().position();
    const float pitch = -(rotateSpeed * in.axis("Mouse Y") * dt);
    cam.rotate_around(centre, cam.right(), pitch);
    const float yaw = in.axis("Mouse X") * dt * rotateSpeed;
    // The up axis is read after the pitch, so the yaw follows the camera's new tilt.
    cam.rotate_around(centre, cam.up(), yaw);
    if (std::abs(pitch) > rotateFailSpeed || std::abs(yaw) > rotateFailSpeed) {
        // Only frames that turn too fast use up the budget, and slow ones do not refill it here:
        // 0.5 s lasts for about 25 fast frames of 0.02 s.
        rotateFailTime -= dt;
        start_routine("HighlightObject", HighlightObject(beeperObject, 0.1f));
        if (rotateFailTime <= 0) {
            trace_puzzle(*this, "turned too fast");
            start_routine("Fail");
        }
    }
}

// Picks the wire under the pointer, up to 100 units away, and sends the cutter to it. A miss
// leaves currentWire as it was, so the last wire stays chosen until StopCutting clears it.
void LHbombLockTest::Point(float dt) {
    auto* cam = cameraObject ? cameraObject->get_component<si::Camera>() : nullptr;
    if (cam) {
        const si::CameraRay ray = cam->screen_point_to_ray(world().input().pointer_position());
        si::RaycastHit hit;
        if (world().system<si::PhysicsWorld>().raycast(ray.origin, ray.direction, &hit, 100) &&
            hit.object() && hit.object()->compare_tag("LHwire")) {
            si::SceneObject* wire = hit.object();
            // The old wire's icon comes back before the new one's is hidden; when both are the
            // same wire, its icon ends up hidden.
            if (currentWire)
                if (si::SceneObject* icon = currentWire->find_child("IconCut")) icon->set_active(true);
            currentWire.reset(wire);
            SetShader(*wire, highlightShader);
            if (si::SceneObject* icon = wire->find_child("IconCut")) icon->set_active(false);
            if (cutterObject) {
                si::Transform& cutter = cutterObject->transform();
                const si::Vec3 bomb = object().transform().position();
                // The point looked at lies beyond the cutter as seen from the bomb: with the bomb
                // at 0 and the cutter at z = -2, it is z = -4, so the cutter faces away from the
                // bomb.
                cutter.look_at(cutter.position() + (cutter.position() - bomb));
                const auto* sphere = wire->get_component<si::SphereCollider>();
                // The collider's centre is taken as an offset from the bomb, and the wire's own
                // position is not used: centre (1, 0, 0) with the bomb at (5, 0, 0) gives (6, 0,
                // 0).
                const si::Vec3 target = (sphere ? sphere->centre : si::Vec3(0.0f)) + bomb;
                start_routine("MoveTo", MoveTo(cutterObject, target, 0.2f));
            }
        }
    }
    // This also takes the highlight off the wire chosen before. Cut wires may still be in the
    // list, hence the check for destroyed ones.
    for (const si::ObjectRef& wire : wires)
        if (wire && !wire->destroyed() && wire != currentWire) SetShader(*wire, tempShader);
    auto* cutterAnim = cutterObject ? cutterObject->get_component<si::Animation>() : nullptr;
    if (cutterAnim && cutterAnim->is_playing() && wireCutTimeCount > 0)
        wireCutTimeCount -= dt;  // the progress runs back while the cutter opens
    else
        wireCutTimeCount = 0;
}

// Starts a cut on the press, adds up the frame times while it lasts and cuts when they reach
// wireCutTime: for 1 s, about 50 frames of 0.02 s.
void LHbombLockTest::Cutting(float dt) {
    const si::Input& in = world().input();
    if (currentWire && !currentWire->destroyed()) {
        if (in.button_down("Fire1")) StartCutting();
        if (isCuttingWire) {
            wireCutTimeCount += dt;
            if (wireCutTimeCount >= wireCutTime) CutWire(*currentWire);
        }
    }
    // Stands outside the wire check, so letting go ends a cut even when no wire is chosen any
    // more.
    if (in.button_up("Fire1")) start_routine("StopCutting", StopCutting(0));
}

// Ends the hold, applies the wire's role and swaps the wire for its cut ends. A wire that was
// dealt no role changes neither the counts nor the speed.
void LHbombLockTest::CutWire(si::SceneObject& wire) {
    start_routine("StopCutting", StopCutting(1));
    const std::string role = wire.name();
    trace_puzzle(*this, "wire cut", "role", role);
    if (role == "winWire") {
        // The count drops before the test: from 2, the first cut leaves 1 and the second starts
        // Unlock.
        if (--cutsToWin <= 0) start_routine("Unlock");
    } else if (role == "failWire") {
        if (--cutsToFail <= 0 && !failure) start_routine("Fail");
    } else if (role == "timerWire") {
        // The factor builds up: two cuts at 1.5 turn a speed of 1 into 2.25.
        timerSpeed *= timerSpeedChange;
    }
    if (si::SceneObject* cut = wire.find_child("WireCut")) {
        cut->set_active(true);
        cut->set_parent(wire.parent());  // the cut ends stay when the wire goes
    }
    PlayOnce(soundCut);
    // Comes last, since the lines above still use the wire and its children.
    world().destroy(wire);
}

void LHbombLockTest::StartCutting() {
    isCuttingWire = true;
    PlayCutter(1);
}

// The flag falls before the wait, so the hold stops counting at once, while the wire stays chosen
// and the cutter closed for the delay. That is 0 on letting go and 1 s after a cut.
si::Routine LHbombLockTest::StopCutting(float delay) {
    isCuttingWire = false;
    co_await si::wait_seconds(delay);
    currentWire.reset();
    PlayCutter(-1);  // the cutter opens again
}

// The reference is taken by value because the routine outlives its caller, and it is tested again
// after the wait, as the object may be gone by then.
si::Routine LHbombLockTest::HighlightObject(si::ObjectRef target, float beepTime) {
    if (target) SetShader(*target, highlightShader);
    PlayOnce(soundBeep);
    co_await si::wait_seconds(beepTime);
    if (target) SetShader(*target, tempShader);
}

si::Routine LHbombLockTest::MoveTo(si::ObjectRef movedObject, si::Vec3 targetPosition, float moveTime) {
    float left = moveTime;
    while (left > 0) {
        const float dt = float(world().time().delta_time());
        left -= dt;
        co_await si::wait_seconds(dt);
        if (!movedObject) co_return;
        si::Transform& t = movedObject->transform();
        // Each step mixes from the current position, not the starting one, so the move runs ahead
        // of an even pace. With 0.2 s and steps of 0.05 s the fractions are 0.25, 0.5, 0.75 and 1,
        // which cover 25, 62.5, about 91 and 100 percent of the way.
        t.set_position(glm::mix(t.position(), targetPosition, (moveTime - left) / moveTime));
    }
    // A last step longer than the time left gives a fraction above 1; this puts the object exactly
    // on the target.
    if (movedObject) movedObject->transform().set_position(targetPosition);
}

si::Routine LHbombLockTest::Unlock() {
    // Set before the wait, so on_frame stops counting down and cannot start Fail in these 2
    // seconds.
    success = true;
    timerSpeed = 0;
    // The source is stopped before the unlock sound, which plays through the same one.
    if (auto* audio = get_component<si::AudioSource>()) audio->stop();
    PlayOnce(soundUnlock);
    trace_puzzle(*this, "opened");
    co_await si::wait_seconds(2);
    if (lockParent) lockParent->set_active(true);
    if (LHContainer* c = Container()) {
        // The container is unlocked before it is activated, so Activate finds it open.
        c->locked = false;
        c->Activate();
    }
    Exit();
}

si::Routine LHbombLockTest::Fail() {
    // Set before the text changes: with it, on_frame no longer calls Countdown, which would write
    // the time over "BYE BYE".
    failure = true;
    timerSpeed = 0;
    SetTimerText("BYE BYE");
    PlayOnce(soundFail);
    trace_puzzle(*this, "failed");
    co_await si::wait_seconds(1);
    // The container's object is switched on before the failure is reported to it.
    if (lockParent) lockParent->set_active(true);
    if (LHContainer* c = Container()) c->FailActivate();
    Exit();
}

// Shared ending of Unlock and Fail. Called directly, it leaves the puzzle without reporting
// success or failure.
void LHbombLockTest::Exit() {
    if (activator) activator->set_active(true);
    if (LHContainer* c = Container()) c->set_enabled(true);
    world().destroy(object());
}

void LHbombLockTest::on_gui() {
    si::Gui& gui = si::Gui::current();
    gui.skin() = GUISkin;
    const si::Input& in = world().input();
    // The strip fills the bottom 60 pixels: on a screen 1080 high it starts at 1020.
    gui.label({0, float(in.screen_height()) - 60, float(in.screen_width()), 60}, kInstruction);
}

void LHbombLockTest::SetTimerText(const std::string& text) {
    auto* mesh = timerObject ? timerObject->get_component<si::TextMesh>() : nullptr;
    if (mesh) mesh->set_text(text);
}

// A null shader is ignored, so the object keeps the one it has.
void LHbombLockTest::SetShader(si::SceneObject& target, const si::Shader* shader) {
    if (!shader) return;
    if (auto* r = target.get_component<si::Renderer>()) r->material().set_shader(shader);
}

void LHbombLockTest::PlayOnce(const si::AudioClipRef& sound) {
    if (!sound) return;
    if (auto* audio = get_component<si::AudioSource>()) audio->play_one_shot(sound);
}

// Sets the clip's speed and plays it: 1 closes the cutter, -1 opens it and 0 holds it still.
// Without a cutter or an Animation on it, nothing happens.
void LHbombLockTest::PlayCutter(float speed) {
    auto* anim = cutterObject ? cutterObject->get_component<si::Animation>() : nullptr;
    if (!anim) return;
    // The speed first: a clip started at a negative speed starts from its end.
    if (si::AnimationState* s = anim->state(cutterAnimation)) s->set_speed(speed);
    anim->play();
}

// Looked up on each call and null when lockParent is unset or carries no container, so callers
// test the result.
LHContainer* LHbombLockTest::Container() const {
    return lockParent ? lockParent->get_component<LHContainer>() : nullptr;
}

}  // namespace game
