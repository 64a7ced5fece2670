/*
 * Turns a player's tap near a guarded object into either a set of messages or a newly created lock
 * puzzle. The trigger callbacks keep `activatorDetected`, `on_frame` waits for a short tap while
 * it is set, and `Activate` branches on `locked`. A created puzzle receives this object and the
 * player, and the container then switches itself off until the puzzle ends. `on_first_frame` has
 * to run first, because it fills the activator, the lock kind and the required tool that the later
 * steps read.
 */
#include "game/puzzles/lh_container.h"

#include "engine/animation/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "game/level/game_manager.h"
#include "game/puzzles/lh_inventory.h"
#include "game/puzzles/lh_panel_lock.h"
#include "game/puzzles/lock_pick.h"
#include "game/puzzles/puzzle_trace.h"

namespace game {

// The two message records spell their keys differently: `Reciever` and `FunctionName` here,
// lower-case first letters in the failure record. Entries copied from one list to the other need
// their keys changed.
void ActivateFunctions::describe(si::RecordBuilder<ActivateFunctions>& r) {
    r.field("Reciever", &ActivateFunctions::Reciever);
    r.field("FunctionName", &ActivateFunctions::FunctionName);
}

void FailFunctions::describe(si::RecordBuilder<FailFunctions>& r) {
    r.field("reciever", &FailFunctions::reciever);
    r.field("functionName", &FailFunctions::functionName);
}

// `activator`, `requiredTool` and the other runtime fields are left out, since they are filled in
// during play and not set in the editor.
void LHContainer::describe(si::TypeBuilder<LHContainer>& t) {
    t.field("lockObj", &LHContainer::lockObj).about("the lock puzzle to create");
    t.field("locked", &LHContainer::locked).about("locked state");
    t.field("guiSkin", &LHContainer::guiSkin).about("skin for the captions");
    t.field("lockedCaption", &LHContainer::lockedCaption).about("caption while locked");
    t.field("unlockedCaption", &LHContainer::unlockedCaption).about("caption while unlocked");
    t.field("captionWidth", &LHContainer::captionWidth).about("width of each caption box, GUI pixels");
    t.field("captionHeight", &LHContainer::captionHeight).about("height of each caption box, GUI pixels");
    t.field("soundLocked", &LHContainer::soundLocked).about("played when a locked container can't be opened");
    t.field("soundActivate", &LHContainer::soundActivate).about("played by `AnimateContainer`");
    t.field("activateButton", &LHContainer::activateButton).about("button name shown in the hint texts");
    t.field("activateFunctions", &LHContainer::activateFunctions).about("unlock messages");
    t.field("failFunctions", &LHContainer::failFunctions).about("failure messages");
    t.field("activateAnimation", &LHContainer::activateAnimation).about("clip that `AnimateContainer` plays");
    t.field("failCause", &LHContainer::failCause)
        .about("the failure cause handed to the plug panel it opens; empty: the panel's own");
    t.operation("Activate", &LHContainer::Activate).about("runs activateFunctions (the puzzle was solved)");
    t.operation("FailActivate", &LHContainer::FailActivate).about("runs failFunctions (the puzzle failed)");
    t.operation("ManualActivate", &LHContainer::ManualActivate)
        .about("counts as the player having come, as a tap in its volume does");
    t.operation("AnimateContainer", &LHContainer::AnimateContainer)
        .about("plays activateAnimation and soundActivate (the door opens)");
}

// Reads the template's data, not a live object, so the kind and the tool are known before any
// puzzle is created. `required_tool` is written only when a component matches; on `None` the
// caller's string keeps its value.
LockKind find_lock_kind(const si::Value& object, std::string* required_tool) {
    // The dial safe and the second bomb of the toolkit are not part of this game: only the lock
    // pick and the plug panel are recognised, in the toolkit's order of lookup.
    const si::Value* components = object.find("components");
    if (!components || !components->is_array()) return LockKind::None;
    // Names form the outer loop, so their order decides and not the order of the components: a
    // template listing LHPanelLock first and LHLock second still gives `LockPick`.
    for (auto [name, kind] :
         {std::pair{"LHLock", LockKind::LockPick}, std::pair{"LHPanelLock", LockKind::PanelLock}}) {
        for (const si::Value& c : components->as_array()) {
            const si::Value* type = c.find("type");
            if (!type || !type->is_string() || type->as_string() != name) continue;
            // A missing or non-string `requiredTool` becomes an empty string, which
            // `CheckRequiredTool` takes as no tool needed.
            const si::Value* tool = c.find("requiredTool");
            *required_tool = tool && tool->is_string() ? tool->as_string() : std::string();
            return kind;
        }
    }
    return LockKind::None;
}

void LHContainer::on_first_frame() {
    controlsType = "android";
    activator = GameManager::shared()._Player;
    if (lockObj) {
        lockKind_ = find_lock_kind(lockObj->object(), &requiredTool);
        if (lockKind_ == LockKind::None)
            si::log_warning("LHContainer on \"{}\": template \"{}\" carries no LHLock or LHPanelLock",
                            object().path(), lockObj->source());
    }
}

// The match is by tag, not identity, so another object with the player's tag counts as the player
// too.
void LHContainer::on_trigger_enter(si::Collider& other) {
    if (activator && other.object().tag() == activator->tag()) activatorDetected = true;
}

void LHContainer::on_trigger_leave(si::Collider& other) {
    if (activator && other.object().tag() == activator->tag()) activatorDetected = false;
}

void LHContainer::on_frame() {
    if (!activatorDetected) return;
    const si::Input& in = world().input();
    if (in.touch_count() == 0) return;
    const si::Touch& touch = in.touch(0);
    const double now = world().time().time();
    // Despite its name, `timeSinceTap` holds the moment the touch began. Began at 10.0 and ended
    // at 10.2 gives 0.2, a tap; ended at 10.5 gives 0.5, a hold, and nothing happens.
    if (touch.phase == si::TouchPhase::Began) timeSinceTap = now;
    // A tap shorter than 0.3 s, anywhere on the screen.
    if (touch.phase == si::TouchPhase::Ended && now - timeSinceTap < 0.3) Activate();
}

// Reached from a tap and also directly from a solved puzzle, which clears `locked` first so that
// this call sends the messages. Once unlocked, each further call sends them again.
void LHContainer::Activate() {
    if (!locked) {
        for (const ActivateFunctions& f : activateFunctions) {
            if (!f.Reciever) continue;
            trace_puzzle(*this, "message", "op", f.FunctionName);
            f.Reciever->send_message(f.FunctionName);
        }
        return;
    }
    if (!lockObj) {
        si::log_info("This container can't be unlocked");
        PlayLocked();
        return;
    }
    // Cleared before the checks so that captions and taps stop while the puzzle is up. Only the
    // missing-tool path sets it back; after the other exits the player must enter the volume again
    // or `ManualActivate` must be called.
    activatorDetected = false;
    if (!activator || !activator->active_in_hierarchy()) return;
    // Besides testing for the tool, this stores its inventory index for the puzzle class, so it
    // has to come before the puzzle is created.
    if (!CheckRequiredTool()) {
        si::log_info("You don't have any " + requiredTool);
        activatorDetected = true;
        PlayLocked();
        return;
    }
    si::SceneObject* copy = lockObj->instantiate(world(), si::Vec3(0.0f), si::Quat(1, 0, 0, 0));
    if (!copy) return;  // the template's loader has said what is wrong with it
    si::ObjectRef self(&object());
    // LHLock is tried before LHPanelLock, the same precedence as in `find_lock_kind`, so the
    // stored tool index and the puzzle that gets the references agree.
    if (auto* lock = copy->get_component<LHLock>()) {
        lock->lockParent = self;
        lock->activator = activator;
    } else if (auto* panel = copy->get_component<LHPanelLock>()) {
        panel->lockParent = self;
        panel->activator = activator;
        if (!failCause.empty()) panel->failCause = failCause;
    } else {
        si::log_warning("LHContainer on \"{}\": \"{}\" holds no lock puzzle; nothing was handed over",
                        object().path(), copy->path());
    }
    trace_puzzle(*this, "puzzle created", "puzzle", copy->path());
    // The panel's `Exit` enables the component again. Its `Unlock` calls `Activate` before that,
    // which works because a direct call doesn't depend on the enabled state.
    set_enabled(false);
}

// `locked` stays as it is, so a failed puzzle can be opened afresh. Unlike the unlock messages,
// entries with an empty function name are skipped here as well.
void LHContainer::FailActivate() {
    for (const FailFunctions& f : failFunctions) {
        if (!f.reciever || f.functionName.empty()) continue;
        trace_puzzle(*this, "fail message", "op", f.functionName);
        f.reciever->send_message(f.functionName);
    }
}

// Not a pure query: a match also records the tool's index through `SetToolIndex`. A needed tool
// with no template, no activator or no inventory counts as missing.
bool LHContainer::CheckRequiredTool() {
    if (requiredTool.empty()) return true;
    if (!lockObj) return false;
    auto* inventory = activator ? activator->get_component<LHInventory>() : nullptr;
    if (!inventory) return false;
    bool found = false;
    for (size_t i = 0; i < inventory->inventory.size(); ++i) {
        const Inventory& entry = inventory->inventory[i];
        // An entry with count 0 is passed over. With Bobbypins counts of 0, 3 and 1 at indices 0,
        // 1 and 2, index 1 is stored first and then replaced by 2.
        if (entry.tool == requiredTool && entry.count > 0) {
            SetToolIndex(int(i));  // the last matching entry wins
            found = true;
        }
    }
    return found;
}

// The index lives in a static of the puzzle class, shared by all containers of that kind, so it
// reflects whichever container checked last. `None` stores nothing.
void LHContainer::SetToolIndex(int index) {
    if (lockKind_ == LockKind::LockPick) LHLock::requiredToolIndex() = index;
    if (lockKind_ == LockKind::PanelLock) LHPanelLock::toolIndex() = index;
}

// A call while a clip is still playing is dropped, sound included, so repeated unlock messages
// don't restart the animation.
void LHContainer::AnimateContainer() {
    auto* anim = get_component<si::Animation>();
    if (!anim || anim->is_playing()) return;
    if (activateAnimation.empty())
        anim->play();
    else
        anim->play(activateAnimation);
    if (soundActivate)
        if (auto* audio = get_component<si::AudioSource>()) audio->play_one_shot(soundActivate, 1);
}

// Shared by both refusals in `Activate`: no template, and missing tool. The trace is written even
// when no sound is set.
void LHContainer::PlayLocked() {
    trace_puzzle(*this, "locked");
    if (!soundLocked) return;
    if (auto* audio = get_component<si::AudioSource>())
        audio->play_one_shot(soundLocked, 1);
    else
        si::log_warning("LHContainer on \"{}\" has no AudioSource for its locked sound", object().path());
}

void LHContainer::on_gui() {
    si::Gui& gui = si::Gui::current();
    // Set before the detection test, so the skin is applied even on passes that draw no caption.
    gui.skin() = guiSkin;
    if (!activatorDetected) return;
    const si::Input& in = world().input();
    const float w = float(in.screen_width()), h = float(in.screen_height());
    const si::Rect caption{w * 0.5f - captionWidth * 0.5f, h * 0.5f - captionHeight * 0.5f, captionWidth,
                           captionHeight};
    // The hint sits directly under the centred caption. On a 1000 x 800 screen with a 300 x 100
    // box, the caption starts at (350, 350) and the hint at (350, 450).
    const si::Rect hint{caption.x, h * 0.5f + captionHeight * 0.5f, captionWidth, captionHeight};
    if (!locked) {
        gui.label(caption, unlockedCaption);
        // The button name is text only; `on_frame` reacts to touches and doesn't read it.
        if (!activateButton.empty() && lockObj) gui.label(hint, "Press " + activateButton + " to open");
        return;
    }
    gui.label(caption, lockedCaption);
    if (requiredTool.empty()) return;
    if (!activateButton.empty() && lockObj) {
        // Runs on each GUI pass that shows this hint, so the stored tool index follows changes in
        // the inventory.
        if (CheckRequiredTool())
            gui.label(hint, "Press " + activateButton + " to unlock");
        else
            gui.label(hint, "You don't have " + requiredTool);
    }
}

}  // namespace game
