#include "game/frontend/level_selection.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "game/frontend/frontend_util.h"
#include "game/level/progress.h"

namespace game {

void LevelChecker::describe(si::TypeBuilder<LevelChecker>& t) {
    t.field("Levels", &LevelChecker::Levels)
        .about("one level entry per level, level 1 first; the unlocked ones are shown");
}

void LevelChecker::on_enabled() {
    for (size_t i = 0; i < Levels.size(); ++i)
        set_active(*this, Levels[i], fmt::format("Levels[{}]", i), false);
    if (Levels.empty()) {
        si::log_warning("LevelChecker on \"{}\": Levels is empty", object().path());
        return;
    }
    // The stored value is read again at each step; the loop stops at the last entry when
    // rewarded videos have raised it past the levels there are.
    for (int i = 0; i < levels_unlocked() && i < int(Levels.size()); ++i) {
        if (!Levels[i]) continue;  // reported above
        if (auto* button = Levels[i]->get_component<si::Button>())
            button->set_interactable(true);
        else
            si::log_warning("LevelChecker on \"{}\": Levels[{}] \"{}\" has no Button", object().path(), i,
                            Levels[i]->path());
    }
    // Our addition: a level whose scene is not in the build list yet cannot be started, whatever
    // the progress says; it shows as coming soon instead of loading for ever.
    for (size_t i = 0; i < Levels.size(); ++i)
        if (Levels[i] && !level_scene_exists(kFirstLevel + int(i))) show_coming_soon(*Levels[i]);
    // The selection opens on the highest unlocked level; past the end, on the last entry. A
    // stored value below 1 is damaged data: open on the first entry.
    int unlocked = levels_unlocked();
    if (unlocked < 1)
        si::log_warning("LevelChecker on \"{}\": stored \"{}\" is {}; showing the first entry",
                        object().path(), kLevelsUnlocked, unlocked);
    int shown = std::clamp(unlocked - 1, 0, int(Levels.size()) - 1);
    set_active(*this, Levels[shown], fmt::format("Levels[{}]", shown), true);
}

void Level_s::describe(si::TypeBuilder<Level_s>& t) {
    t.field("Next_Levels", &Level_s::Next_Levels).about("the next level entry");
    t.field("Previous", &Level_s::Previous).about("the previous level entry");
    t.operation("Btn_Next", &Level_s::Btn_Next).about("shows Next_Levels and hides this entry");
    t.operation("Btn_Previous", &Level_s::Btn_Previous).about("shows Previous and hides this entry");
}

// Without a neighbour to show (a fault of the level data) the entry stays, rather than leaving
// the selection empty.
void Level_s::Btn_Next() {
    if (!Next_Levels) {
        si::log_warning("Level_s on \"{}\": Next_Levels is not set", object().path());
        return;
    }
    Next_Levels->set_active(true);
    object().set_active(false);
}

void Level_s::Btn_Previous() {
    if (!Previous) {
        si::log_warning("Level_s on \"{}\": Previous is not set", object().path());
        return;
    }
    Previous->set_active(true);
    object().set_active(false);
}

}  // namespace game
