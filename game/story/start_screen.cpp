/*
 * Types a whole story into one label in a single routine, then switches on FadeObj. Enabling
 * copies the chosen story from the GameManager reached through UC; if either link is missing,
 * Story keeps what it held and is typed as it is. The page index is local to the routine, so each
 * run begins with the first page.
 */
#include "game/story/start_screen.h"

#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "game/level/ui_controller.h"
#include "game/story/typing.h"

namespace game {

void Start_Screen::describe(si::TypeBuilder<Start_Screen>& t) {
    t.field("UC", &Start_Screen::UC).about("the level's UIController; its GameManager gives the story");
    t.field("Story", &Start_Screen::Story)
        .about("the pages; set when enabled from the GameManager's Ending_Story (Use_End) or Starting_Story");
    t.required("txt", &Start_Screen::txt).about("the text the pages are typed into");
    t.field("FadeObj", &Start_Screen::FadeObj).about("switched on once every page has been typed");
    t.field("Use_End", &Start_Screen::Use_End).about("types the ending story instead of the starting story");
    t.routine("PlayText", &Start_Screen::PlayText)
        .about("types every page a letter at a time, one under another, then shows FadeObj");
}

void Start_Screen::on_enabled() {
    // The result is ignored on purpose: a missing FadeObj is no reason to hold back the story, and
    // PlayText tests it again before use.
    require_field(FadeObj, *this, "FadeObj");
    if (require_field(UC, *this, "UC") && require_field(UC->GM, *this, "UC.GM"))
        Story = Use_End ? UC->GM->Ending_Story : UC->GM->Starting_Story;
    start_routine("PlayText");
}

si::Routine Start_Screen::PlayText() {
    // The label is never cleared: the story stands line under line below what it already held.
    for (int i = 0; i < int(Story.size()); ++i) {
        if (i > 0) append_to_label(txt.get(), "\n");
        TypedPage page(Story[i], *this, "Story", i);
        while (!page.done()) {
            page.type_next(txt.get());
            co_await si::wait_seconds(kTypingStep);
        }
        // The last page gets this pause too: three pages add 2.25 seconds to the typing time,
        // while an empty Story reaches FadeObj at once.
        co_await si::wait_seconds(kLineStands);
    }
    if (FadeObj) FadeObj->set_active(true);
}

}  // namespace game
