/*
 * Switches between hidden and shown by writing straight to other objects: the object lists, a
 * marker, the two buttons, the walker's crouched flag and the enemy's reach. Hide and Show are
 * mirrored sequences, called from the keys here or as operations. No hidden flag is kept, so
 * calling either one twice repeats its writes and its trace.
 */
#include "game/player/player_hide.h"

#include "engine/input/keys.h"
#include "game/level/object_lists.h"
#include "game/player/stealth_trace.h"
#include "kits/fps/fps_npc.h"
#include "kits/fps/fps_walker.h"
#include "kits/touch/touch_input.h"

namespace game {

namespace {

// When require_set returns false only this one switch is skipped; the rest of Hide or Show still
// runs.
void set_active(const si::ObjectRef& ref, bool active, const si::Component& owner, std::string_view field) {
    if (require_set(ref, owner, field)) ref->set_active(active);
}

}  // namespace

void Player_Hide::describe(si::TypeBuilder<Player_Hide>& t) {
    t.required("_AI", &Player_Hide::_AI).about("the enemy whose attack reach Hide removes and Show restores");
    t.required("FPS_RWalker", &Player_Hide::FPS_RWalker)
        .about("the player's walker; its crouched flag is forced");
    t.required("Btn_Hide", &Player_Hide::Btn_Hide).about("the Hide button; hidden by Hide, shown by Show");
    t.required("Btn_Show", &Player_Hide::Btn_Show)
        .about("the Show (leave hiding) button; shown by Hide, hidden by Show");
    t.field("Player_Objects", &Player_Hide::Player_Objects)
        .about("shown outside the hiding place, hidden inside");
    t.field("Hide_Objects", &Player_Hide::Hide_Objects)
        .about("shown inside the hiding place, hidden outside");
    t.required("Inside_Offset", &Player_Hide::Inside_Offset)
        .about("a marker carrying Positions_Offset, switched on by Hide: it puts the player inside");
    t.required("Outside_Offset", &Player_Hide::Outside_Offset)
        .about("a marker carrying Positions_Offset, switched on by Show: it puts the player back outside");
    t.operation("Hide", &Player_Hide::Hide)
        .about("hides the player: crouched, out of the enemy's reach, the hiding-place objects shown");
    t.operation("Show", &Player_Hide::Show)
        .about("leaves the hiding place: the enemy's reach and the player's objects back");
}

void Player_Hide::on_frame() {
    if (si::TouchInput::key_down(si::Key::P)) Hide();
    if (si::TouchInput::key_down(si::Key::O)) Show();
}

void Player_Hide::Hide() {
    set_all_active(Player_Objects, false, *this, "Player_Objects", Unset::Fault);
    set_all_active(Hide_Objects, true, *this, "Hide_Objects", Unset::Fault);
    // No position is written here: the move is left to the marker once it is active.
    set_active(Inside_Offset, true, *this, "Inside_Offset");
    set_active(Btn_Hide, false, *this, "Btn_Hide");
    set_active(Btn_Show, true, *this, "Btn_Show");
    // Sets the flag instead of toggling it, since a toggle would stand up a player who was already
    // crouching.
    if (FPS_RWalker) FPS_RWalker->crouched = true;
    // Overwrites the old reach without saving it, which is why Show needs a constant.
    if (_AI) _AI->attack_range = 0;
    trace_stealth(world(), "hidden", true);
}

void Player_Hide::Show() {
    set_all_active(Player_Objects, true, *this, "Player_Objects", Unset::Fault);
    set_all_active(Hide_Objects, false, *this, "Hide_Objects", Unset::Fault);
    set_active(Outside_Offset, true, *this, "Outside_Offset");
    set_active(Btn_Hide, true, *this, "Btn_Hide");
    set_active(Btn_Show, false, *this, "Btn_Show");
    // Stands the player up even if he was crouching before Hide.
    if (FPS_RWalker) FPS_RWalker->crouched = false;
    // An enemy with a reach of 12 before Hide comes back with 30.
    if (_AI) _AI->attack_range = kShownAttackRange;
    trace_stealth(world(), "hidden", false);
}

}  // namespace game
