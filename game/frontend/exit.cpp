/*
 * Opens and closes the exit dialog and freezes game time while it is open. Exit and exitclose
 * toggle the same panel tween, so exitcall and closepanel must block repeated calls, or a second
 * one would flip the panel the wrong way. The first instance to start records its object in
 * Shared, and on_first_frame uses that record to recognise later copies.
 */
#include "game/frontend/exit.h"

#include "engine/app/application.h"
#include "game/ads/ads_manager.h"
#include "game/frontend/frontend_util.h"
#include "kits/touch/touch_input.h"

namespace game {

void exit::describe(si::TypeBuilder<exit>& t) {
    t.field("ExitPanel", &exit::ExitPanel).about("the dialog panel");
    t.field("exitcall", &exit::exitcall).about("true while the dialog is open; blocks a second opening");
    t.field("closepanel", &exit::closepanel)
        .about("true once the dialog has been closed; blocks a second closing");
    t.operation("Exit", &exit::Exit).about("opens the exit dialog (also the Escape key)");
    t.operation("exitclose", &exit::exitclose).about("closes the dialog (its No button)");
    t.operation("Quit", &exit::Quit).about("ends the game (its Yes button)");
}

void exit::on_first_frame() {
    Shared& s = shared();
    if (!s.instanc) {
        world().keep_across_loads(object());
        s.instanc.reset(&object());
    } else {
        // Destruction waits for the end of the frame, so this flag keeps on_frame from answering
        // Escape until then.
        removed_ = true;
        world().destroy(object());
    }
}

void exit::on_frame() {
    if (removed_) return;
    if (si::TouchInput::key_down(si::Key::Escape) && !exitcall) Exit();
}

void exit::Exit() {
    if (exitcall) return;
    toggle_tween(*this, ExitPanel, "ExitPanel");
    exitcall = true;
    world().time().set_time_scale(0);
    // Re-arms exitclose, which returns early while this is true.
    closepanel = false;
    AdsManager::Instance().ShowInterstitial(int(AdScene::AppExit));
}

void exit::exitclose() {
    if (closepanel) return;
    exitcall = false;
    closepanel = true;
    toggle_tween(*this, ExitPanel, "ExitPanel");
    world().time().set_time_scale(1);
}

void exit::Quit() {
    world().app().quit();
}

}  // namespace game
