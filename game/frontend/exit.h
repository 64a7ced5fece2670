#pragma once
// The exit dialog. One instance lives for the whole run: the first that starts keeps its object
// across scene loads and any later copy removes itself. Escape or the main menu's quit button
// opens it (time stops, the exit interstitial is asked for); No closes it again, Yes quits.

#include "engine/scene/fields.h"
#include "engine/scene/world.h"

namespace game {

class exit : public si::Component {
public:
    static constexpr const char* kTypeName = "exit";

    // Editor-set fields, in declared order.
    si::ObjectRef ExitPanel;
    bool exitcall = false;    // the dialog is open: a second opening is blocked
    bool closepanel = false;  // the dialog was closed: a second closing is blocked

    // Process-wide: the object of the one surviving dialog.
    struct Shared : si::WorldSystem {
        explicit Shared(si::World&) {}
        si::ObjectRef instanc;
    };
    static Shared& shared() { return si::World::current().system<Shared>(); }

    static void describe(si::TypeBuilder<exit>& t);
    void on_first_frame() override;
    void on_frame() override;

    void Exit();
    void exitclose();
    void Quit();

private:
    bool removed_ = false;  // a later copy, going away at the end of its first frame
};

}  // namespace game
