/*
 * Keeps the level's state in one shared record, which on_created fills from the editor-set fields
 * and other code reaches through shared(). The end of a level is signalled, not called: code
 * raises Level_Complete or Level_Failed, on_frame turns the flag into a routine, and the routine
 * fades the screen and has the HUD show its panel. The two hooks at the end feed the framework
 * player's death and health into the same state.
 */
#include "game/level/game_manager.h"

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/fade_.h"
#include "game/level/ui_controller.h"
#include "kits/fps/fps_player.h"
#include "kits/fps/fps_walker.h"

namespace game {

void GameManager::describe(si::TypeBuilder<GameManager>& t) {
    t.required("uicontroller", &GameManager::uicontroller)
        .about("the level's HUD; copied to the level state");
    t.required("Player", &GameManager::Player)
        .about("the player, with the framework's walker; copied to the level state");
    t.field("LevelEnemies", &GameManager::LevelEnemies)
        .about("enemy deaths that count as all enemies killed");
    t.field("Txt_Chapter", &GameManager::Txt_Chapter)
        .about("chapter title, shown by the HUD on its first frame");
    t.field("Txt_LvlDescription", &GameManager::Txt_LvlDescription)
        .about("level description, shown by the HUD on its first frame");
    t.field("Txt_Task", &GameManager::Txt_Task)
        .about("the first task text, shown by the HUD on its first frame");
    t.field("Starting_Story", &GameManager::Starting_Story)
        .about("opening story pages, typed by the start screen");
    t.field("Ending_Story", &GameManager::Ending_Story)
        .about("closing story pages, typed by the start screen");
    t.field("Story", &GameManager::Story).about("story pages typed by the instructions panel");
    // on_created dereferences this object and Player without a null test, so both depend on being
    // declared required.
    t.required("Fade_Obj", &GameManager::Fade_Obj).about("the object carrying the level's screen fader");
    t.field("StartCrouch", &GameManager::StartCrouch).about("whether the player begins the level crouched");
    t.operation("Change_Task", &GameManager::Change_Task).about("writes this text into the HUD's task line");
    t.operation("ReturnFromLock", &GameManager::ReturnFromLock)
        .about("ends the level from a lock puzzle: true completes it, false fails it");
    t.operation("UpdateHealthBar", &GameManager::UpdateHealthBar)
        .about("sets the health the HUD's health bar shows, from the next frame");
    t.routine("LevelComplete", &GameManager::LevelComplete)
        .about("ends the level: fades the screen to black over 2 s, then shows the level-complete panel");
    t.routine("LevelFail", &GameManager::LevelFail)
        .about(
            "ends the level: writes the cause, fades the screen to black over 2 s, then shows the "
            "level-failed panel");
}

// Static, so callers need no GameManager reference. While no HUD is published in the shared state,
// the text is dropped silently.
void GameManager::Change_Task(const std::string& task) {
    if (UIController* uc = shared().UC.get()) uc->Txt_Task->set_text(task);
}

// Only raises a flag; the level ends when on_frame next sees it, so the caller carries on normally
// after this returns.
void GameManager::ReturnFromLock(bool Pass) {
    if (Pass)
        shared().Level_Complete = true;
    else
        shared().Level_Failed = true;
}

void GameManager::UpdateHealthBar(float value) {
    auto& hud = UIController::shared();
    hud.CurrentHealth = value;
    // The flag tells the HUD that a new value is waiting. Two calls before the HUD looks leave
    // only the later value.
    hud.UpdateHealth = true;
}

void GameManager::on_created() {
    // The shared record outlives the scene, so whatever must not carry over from the previous
    // level has to be reset here.
    Shared& s = shared();
    s.UC = uicontroller;
    s.EnemiesKilled = 0;
    s.EnemiesToKill = LevelEnemies;
    s.Fade_Script.reset(Fade_Obj->get_component<Fade_>());
    // The level still starts without a fader; code that asks for Fade_Script then finds it empty
    // and has to test for that.
    if (!s.Fade_Script) si::log_error("GameManager: Fade_Obj \"{}\" carries no Fade_", Fade_Obj->path());
    s._Player = Player;
    s.GameOver = false;
    // A signal raised after the last level's final frame (as its scene went down) belongs to that
    // level: left standing, it would end this one on its first frame.
    s.Level_Complete = false;
    s.Level_Failed = false;
    if (auto* walker = Player->get_component<si::FpsWalker>())
        walker->crouched = StartCrouch;
    else
        si::log_error("GameManager: Player \"{}\" carries no FpsWalker", Player->path());
    // The framework knows nothing of the level state; the level tells it what a death means,
    // and has its health drawn on the HUD's bar.
    install_player_death_hook(world());
    install_player_health_hook(world());
}

void GameManager::on_frame() {
    Shared& s = shared();
    if (s.Level_Complete) {
        start_routine("LevelComplete");
        // Cleared as soon as the routine is started; otherwise the next frame would start it
        // again, and so on through the whole fade.
        s.Level_Complete = false;
    }
    if (s.Level_Failed) {
        start_routine("LevelFail");
        s.Level_Failed = false;
    }
}

si::Routine GameManager::LevelComplete() {
    Shared& s = shared();
    // Set before the wait, so code that reads GameOver sees the level as over while the screen is
    // still darkening.
    s.GameOver = true;
    FadeToBlack(*s.UC->Fade_Image);
    co_await si::wait_seconds(2);
    // This is the HUD's own method of the same name, which shows the panel, not a second run of
    // this routine.
    s.UC->LevelComplete();
}

si::Routine GameManager::LevelFail() {
    Shared& s = shared();
    s.GameOver = true;
    // The cause is read when the routine runs, so code that raises Level_Failed has to have stored
    // its text by then.
    s.UC->Txt_Level_Failed->set_text(s.LevelFailed_Cause);
    FadeToBlack(*s.UC->Fade_Image);
    co_await si::wait_seconds(2);
    s.UC->LevelFail();
}

// The alpha is put to 0 first so that the fade starts from clear whatever the image showed before.
// Its 2 s match the waits in LevelComplete and LevelFail; a longer fade would be cut short by the
// panel.
void GameManager::FadeToBlack(si::Image& blackScreen) {
    blackScreen.color = si::Color::black;
    blackScreen.set_drawn_alpha(0);
    blackScreen.cross_fade_alpha(1, 2, false);
}

void GameManager::FadeFromBlack(si::Image& blackScreen) {
    blackScreen.color = si::Color::black;
    blackScreen.set_drawn_alpha(1);
    blackScreen.cross_fade_alpha(0, 2, false);
}

// The hook captures nothing and goes through the shared state, so it holds no pointer to a
// particular GameManager.
void install_player_death_hook(si::World& world) {
    si::FpsPlayer::set_death_hook(world, [](si::FpsPlayer&) {
        GameManager::Shared& s = GameManager::shared();
        // Stored before the flag is raised, as LevelFail copies this text to the HUD.
        s.LevelFailed_Cause = "You have been detected";
        s.Level_Failed = true;
    });
}

// Scales health to a share of 100: 150 out of a maximum of 200 is sent as 75. The maximum must not
// be zero.
void install_player_health_hook(si::World& world) {
    si::FpsPlayer::set_health_hook(world, [](si::FpsPlayer& p) {
        // The bar's full length stands for 100; the player's own maximum may differ.
        GameManager::UpdateHealthBar(p.health / p.max_health * 100);
    });
}

}  // namespace game
