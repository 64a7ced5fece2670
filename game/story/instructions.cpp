#include "game/story/instructions.h"

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "game/level/ui_controller.h"
#include "game/story/typing.h"
#include "kits/touch/touch_input.h"

namespace game {

void Instructions::describe(si::TypeBuilder<Instructions>& t) {
    t.field("UC", &Instructions::UC).about("the level's UIController; its GameManager gives the pages");
    t.field("Story", &Instructions::Story)
        .about("the pages; replaced when enabled by the GameManager's Story");
    t.required("txt", &Instructions::txt).about("the text the pages are typed into");
    t.field("NextBtn", &Instructions::NextBtn)
        .about("the Next button; not interactable while a page is being typed");
    t.field("CurrentIndex", &Instructions::CurrentIndex, si::at_least(0)).about("the next page");
    t.field("ObjectToActivate", &Instructions::ObjectToActivate)
        .about("hidden while the panel shows, shown when it closes");
    t.field("ObjectToDeActivate", &Instructions::ObjectToDeActivate).about("hidden when the panel closes");
    t.field("Current_Task", &Instructions::Current_Task).about("task text for the HUD; empty: none");
    t.field("WinTrigger", &Instructions::WinTrigger)
        .about("after the last page, completes the level instead of closing the panel");
    t.operation("Btn_Next", &Instructions::Btn_Next)
        .about("types the next page, or closes the panel after the last (Next button or Return)");
    t.routine("PlayText", &Instructions::PlayText).about("types the current page a letter at a time");
}

void Instructions::on_enabled() {
    // Faults of the scene data are named here; the panel goes on with what it has.
    if (require_field(NextBtn, *this, "NextBtn") && !NextBtn->get_component<si::Button>())
        si::log_error("{}: NextBtn \"{}\" has no Button", describe_owner(*this), NextBtn->path());

    if (require_field(UC, *this, "UC") && require_field(UC->GM, *this, "UC.GM")) Story = UC->GM->Story;
    set_list_active(ObjectToActivate, false, *this, "ObjectToActivate", EmptyEntry::Skip);
    set_next_interactable(false);
    Btn_Next();
}

void Instructions::on_frame() {
    // Not held back by the Next button: Return abandons a page that is still being typed.
    if (si::TouchInput::key_down(si::Key::Return)) Btn_Next();
}

void Instructions::Btn_Next() {
    if (CurrentIndex < int(Story.size())) {
        stop_routine("PlayText");
        clear_label(txt.get());
        start_routine("PlayText");
        // Kept in this order: an empty page is finished inside start_routine, so the button ends
        // up not interactable until the next page (Return still moves on).
        set_next_interactable(false);
    } else if (WinTrigger) {
        // The panel stays with its last page; every further press raises the flag again.
        GameManager::shared().Level_Complete = true;
    } else {
        set_list_active(ObjectToActivate, true, *this, "ObjectToActivate", EmptyEntry::Skip);
        set_list_active(ObjectToDeActivate, false, *this, "ObjectToDeActivate", EmptyEntry::Skip);
        object().set_active(false);
    }
    if (!Current_Task.empty()) GameManager::Change_Task(Current_Task);
}

si::Routine Instructions::PlayText() {
    if (!page_at(CurrentIndex, Story, *this)) co_return;
    TypedPage page(Story[CurrentIndex], *this, "Story", CurrentIndex);
    ++CurrentIndex;
    while (!page.done()) {
        page.type_next(txt.get());
        co_await si::wait_seconds(kTypingStep);
    }
    set_next_interactable(true);
}

void Instructions::set_next_interactable(bool interactable) {
    if (!NextBtn) return;  // reported when the panel was enabled
    if (auto* button = NextBtn->get_component<si::Button>()) button->set_interactable(interactable);
}

}  // namespace game
