/*
 * Steps a panel through its pages and carries out an ending when they run out. Btn_Next is the one
 * way forward: enabling the panel, Return, the bound operation and the end of a page's pause all
 * lead to it. It either starts PlayText for the page at CurrentIndex or performs the ending.
 * CurrentIndex is not reset here, so enabling the panel again after the last page goes straight to
 * the ending.
 */
#include "game/story/in_game_instructions.h"

#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "game/story/typing.h"
#include "kits/touch/touch_input.h"

namespace game {

void In_Game_Instructions::describe(si::TypeBuilder<In_Game_Instructions>& t) {
    t.field("Story", &In_Game_Instructions::Story).about("the pages");
    t.required("txt", &In_Game_Instructions::txt).about("the text the pages are typed into");
    t.field("CurrentIndex", &In_Game_Instructions::CurrentIndex, si::at_least(0)).about("the next page");
    t.field("ObjectToActivate", &In_Game_Instructions::ObjectToActivate)
        .about("hidden while the panel shows, shown after the last page");
    t.field("ObjectToDeActivate", &In_Game_Instructions::ObjectToDeActivate)
        .about("hidden after the last page");
    t.field("Level_Instructions", &In_Game_Instructions::Level_Instructions)
        .about("task text for the HUD; empty: none");
    t.field("WinTrigger", &In_Game_Instructions::WinTrigger)
        .about("after the last page, the level is complete");
    t.field("LooseTrigger", &In_Game_Instructions::LooseTrigger)
        .about("after the last page, the level fails (when WinTrigger is off)");
    t.field("FailCause", &In_Game_Instructions::FailCause)
        .about("the failure cause handed to the level state with the failure");
    t.operation("Btn_Next", &In_Game_Instructions::Btn_Next)
        .about("types the next page, or closes the panel after the last (Next button or Return)");
    t.routine("PlayText", &In_Game_Instructions::PlayText).about("types the current page a letter at a time");
}

void In_Game_Instructions::on_enabled() {
    set_list_active(ObjectToActivate, false, *this, "ObjectToActivate", EmptyEntry::Fault);
    Btn_Next();
}

void In_Game_Instructions::on_frame() {
    if (si::TouchInput::key_down(si::Key::Return)) Btn_Next();
}

void In_Game_Instructions::Btn_Next() {
    if (CurrentIndex < int(Story.size())) {
        // Stopping first is what keeps a press during the pause from advancing twice.
        stop_routine("PlayText");
        clear_label(txt.get());
        start_routine("PlayText");
    } else {
        // Brings back what on_enabled hid. An object in both lists ends up hidden, since the
        // second call comes later.
        set_list_active(ObjectToActivate, true, *this, "ObjectToActivate", EmptyEntry::Fault);
        set_list_active(ObjectToDeActivate, false, *this, "ObjectToDeActivate", EmptyEntry::Fault);
        GameManager::Shared& level = GameManager::shared();
        if (WinTrigger) {
            level.Level_Complete = true;
        } else if (LooseTrigger) {
            level.LevelFailed_Cause = FailCause;  // the cause is in place before the flag
            level.Level_Failed = true;
        }
        object().set_active(false);
    }
    // Reached on every call, so the same task text is handed over again for each page and once
    // more at the ending.
    if (!Level_Instructions.empty()) GameManager::Change_Task(Level_Instructions);
}

si::Routine In_Game_Instructions::PlayText() {
    // Btn_Next has checked the index already, but the routine can also be started by its name,
    // without that check.
    if (!page_at(CurrentIndex, Story, *this)) co_return;
    TypedPage page(Story[CurrentIndex], *this, "Story", CurrentIndex);
    // Advanced before typing, so that a press in mid-page moves on instead of restarting the page:
    // with three pages, Return during page 0 finds CurrentIndex at 1 and types page 1.
    ++CurrentIndex;
    while (!page.done()) {
        page.type_next(txt.get());
        co_await si::wait_seconds(kTypingStep);
    }
    co_await si::wait_seconds(kPageStands);
    // Keep this last: while pages remain, the call stops and restarts PlayText, the very routine
    // making it.
    Btn_Next();
}

}  // namespace game
