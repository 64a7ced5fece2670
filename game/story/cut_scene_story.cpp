#include "game/story/cut_scene_story.h"

#include "engine/ui/text.h"
#include "game/story/typing.h"

namespace game {

void CutSceneStory::describe(si::TypeBuilder<CutSceneStory>& t) {
    t.field("Story", &CutSceneStory::Story).about("the pages, typed one after another");
    t.required("txt", &CutSceneStory::txt).about("the text the pages are typed into");
    t.field("CurrentIndex", &CutSceneStory::CurrentIndex, si::at_least(0))
        .about("the page being typed, or the next one");
    t.field("ObjectsToActivate", &CutSceneStory::ObjectsToActivate).about("switched on after the last page");
    t.field("ObjectsToDeActivate", &CutSceneStory::ObjectsToDeActivate)
        .about("switched off after the last page");
    t.routine("PlayText", &CutSceneStory::PlayText)
        .about("types the current page a letter at a time; with no page left, switches the end lists");
}

void CutSceneStory::on_enabled() {
    start_routine("PlayText");
}

si::Routine CutSceneStory::PlayText() {
    // Enabled with no page left (an empty list, or again after the last page): nothing is typed
    // and the label is left alone, but the end actions run at once, as the instruction panels do,
    // so that a cut scene waiting on these captions still moves on.
    if (CurrentIndex >= int(Story.size())) {
        end_of_story();
        co_return;
    }
    TypedPage page(Story[CurrentIndex], *this, "Story", CurrentIndex);
    while (!page.done()) {
        page.type_next(txt.get());
        co_await si::wait_seconds(kTypingStep);
    }
    ++CurrentIndex;
    if (CurrentIndex >= int(Story.size())) {
        end_of_story();  // the last page stays on the label
        co_return;
    }
    co_await si::wait_seconds(kPageStands);
    clear_label(txt.get());
    start_routine("PlayText");
}

void CutSceneStory::end_of_story() {
    set_list_active(ObjectsToActivate, true, *this, "ObjectsToActivate", EmptyEntry::Fault);
    set_list_active(ObjectsToDeActivate, false, *this, "ObjectsToDeActivate", EmptyEntry::Fault);
}

}  // namespace game
