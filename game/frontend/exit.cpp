#include "game/frontend/exit.h"

#include "engine/app/application.h"
#include "game/ads/ads_manager.h"
#include "game/frontend/frontend_util.h"
#include "kits/touch/touch_input.h"

namespace game {

void exit::describe(si::TypeBuilder<exit>& t) {
    t.field("ExitPanel", &exit::ExitPanel);
    t.field("exitcall", &exit::exitcall);
    t.field("closepanel", &exit::closepanel);
    t.operation("Exit", &exit::Exit);
    t.operation("exitclose", &exit::exitclose);
    t.operation("Quit", &exit::Quit);
}

void exit::on_first_frame() {
    Shared& s = shared();
    if (!s.instanc) {
        world().keep_across_loads(object());
        s.instanc.reset(&object());
    } else {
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
