// The village (level 2) shows the story's caption when one of its warriors sees the player: each
// warrior of the level is watched, and a player who walks into one's sight reads "He has seen you.
// Run, or hide." typed on the HUD.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/input.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/settings/memory_settings.h"
#include "engine/ui/text.h"
#include "game/enemies/ai_transitions.h"
#include "game/enemies/on_player_seen.h"
#include "game/game_types.h"
#include "game/level/ui_controller.h"
#include "support/spy.h"

namespace game {
namespace {

TEST(VillageAlarm, EveryWarriorIsWatchedAndOneThatSeesThePlayerTypesTheStorysCaption) {
    register_game_types();
    si::MemorySettings settings;
    si::WorldOptions options;
    options.assets_dir = SI_ASSETS_DIR;
    options.settings = &settings;
    si::World w(options);
    std::vector<std::string> errors;
    ASSERT_TRUE(
        w.scenes().load_file_now(std::string(SI_ASSETS_DIR) + "/scenes/village_level.json", 2, &errors))
        << (errors.empty() ? "" : errors.front());

    const auto alarms = w.find_components<OnPlayerSeen>(true);
    ASSERT_EQ(alarms.size(), 1u);
    std::vector<si::SceneObject*> watched, warriors;
    for (const si::ObjectRef& e : alarms[0]->Enemies) watched.push_back(e.get());
    for (AI_Transitions* ai : w.find_components<AI_Transitions>(true)) warriors.push_back(&ai->object());
    std::sort(watched.begin(), watched.end());
    std::sort(warriors.begin(), warriors.end());
    EXPECT_EQ(watched, warriors) << "every warrior of the village, and nothing else";

    si::test::run_frames(w, 2);
    w.find_including_inactive("Canvas")->get_component<UIController>()->Btn_Start();
    si::SceneObject* warrior = w.find("Warrior_West");
    si::SceneObject* player = w.find_with_tag("Player");
    ASSERT_TRUE(warrior && player);
    // Through the story panel's pages (Return) into play: the HUD is hidden while they show.
    si::SceneObject* hud = w.find_including_inactive("Canvas/In_Game");
    si::test::run_frames(w, 90);
    ASSERT_FALSE(hud->active_in_hierarchy()) << "the story panel is up";
    for (int i = 0; i < 40 && !hud->active_in_hierarchy(); ++i) {
        si::test::run_frames(w, 30);
        w.input().key_event(si::Key::Return, true);
        w.step(si::test::kFrame);
        w.input().key_event(si::Key::Return, false);
    }
    ASSERT_TRUE(hud->active_in_hierarchy()) << "the story panel never gave way to play";
    si::test::run_frames(w, 30);
    si::Text* caption = w.find_including_inactive("Canvas/In_Game/Caption_Seen")->get_component<si::Text>();
    EXPECT_FALSE(caption->object().active_in_hierarchy()) << "unseen, no caption";
    // Four metres in front of him, in his sight.
    player->transform().set_position(warrior->transform().position() + warrior->transform().forward() * 4.0f);
    const std::string line = "He has seen you. Run, or hide.";
    int frames = 0;
    while (caption->text() != line && frames++ < 60 * 6) w.step(si::test::kFrame);
    EXPECT_EQ(caption->text(), line);
    EXPECT_EQ(warrior->get_component<AI_Transitions>()->states, States::Chase);
}

}  // namespace
}  // namespace game
