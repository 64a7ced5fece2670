#pragma once
// A timed change of a level's stage behind two fade objects, run once from the first frame: the
// cover comes on, one list of objects is switched on and another off behind it, the uncovering
// object comes on, the task line may change, and the component's own object switches off.
// Unlike Fade_, which draws its fade, this only switches objects that carry their own animation.

#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace game {

class Fade : public si::Component {
public:
    static constexpr const char* kTypeName = "Fade";

    // Editor-set fields, in declared order.
    si::ObjectRef FadeIn;
    si::ObjectRef FadeOut;
    std::vector<si::ObjectRef> ObjectsToActivate;
    std::vector<si::ObjectRef> ObjectsToDeActivate;
    std::string Ins;
    bool IsLastScene = false;
    bool IsCruiseScene = false;

    static void describe(si::TypeBuilder<Fade>& t);
    void on_first_frame() override;

    // Started by name ("Activate", "LastScene", "CruiseScene"); public so others may start them.
    si::Routine Activate();
    si::Routine LastScene();
    si::Routine CruiseScene();

private:
    void set(const si::ObjectRef& object, bool active, const char* field);
    void switch_lists();
    void uncover();  // the last steps "Activate" and "LastScene" share
};

}  // namespace game
