#pragma once
// The level state. Every level scene carries one GameManager; its process-wide values are where
// the rest of the game raises success or failure, counts killed enemies and reaches the HUD, the
// player and the screen fader. Once a frame it turns a raised signal into the end of the level.

#include <string>
#include <vector>

#include "engine/scene/fields.h"
#include "engine/scene/world.h"

namespace si {
class Image;
}

namespace game {

class UIController;
class Fade_;

class GameManager : public si::Component {
public:
    static constexpr const char* kTypeName = "GameManager";

    // Editor-set fields, in declared order.
    si::Ref<UIController> uicontroller;
    si::ObjectRef Player;
    int LevelEnemies = 0;
    std::string Txt_Chapter;
    std::string Txt_LvlDescription;
    std::string Txt_Task;
    std::vector<std::string> Starting_Story;
    std::vector<std::string> Ending_Story;
    std::vector<std::string> Story;
    si::ObjectRef Fade_Obj;
    bool StartCrouch = false;

    // The process-wide values: they live for the whole run and survive scene loads.
    struct Shared : si::WorldSystem {
        explicit Shared(si::World&) {}
        si::Ref<UIController> UC;
        si::ObjectRef _Player;
        std::string MenuScreen;
        bool Level_Complete = false;
        bool Level_Failed = false;
        bool GameOver = false;
        int EnemiesKilled = 0;
        int EnemiesToKill = 0;
        bool is_Crouched = false;
        si::Ref<Fade_> Fade_Script;
        std::string LevelFailed_Cause;
    };
    static Shared& shared() { return si::World::current().system<Shared>(); }

    // Operations of the class.
    static void Change_Task(const std::string& task);
    static void ReturnFromLock(bool Pass);
    static void UpdateHealthBar(float value);

    static void describe(si::TypeBuilder<GameManager>& t);
    void on_created() override;
    void on_frame() override;

    si::Routine LevelComplete();
    si::Routine LevelFail();

private:
    void FadeToBlack(si::Image& blackScreen);
    void FadeFromBlack(si::Image& blackScreen);
};

// Installs the first-person framework's death hook: the player's death fails the level with the
// cause "You have been detected".
void install_player_death_hook(si::World& world);
// Installs the framework's health hook: every change of the player's health reaches the HUD's
// health bar through UpdateHealthBar, as a share of his maximum times 100.
void install_player_health_hook(si::World& world);

}  // namespace game
