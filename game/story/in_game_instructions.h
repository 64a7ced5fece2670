#pragma once
// Instruction pages during play: each page is typed, stands for a second and gives way to the
// next by itself (Return skips ahead). After the last page the panel switches its objects, may
// end the level in a win or a loss, and hides itself.

#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace si {
class Text;
}

namespace game {

class In_Game_Instructions : public si::Component {
public:
    static constexpr const char* kTypeName = "In_Game_Instructions";

    // Editor-set fields, in declared order.
    std::vector<std::string> Story;
    si::Ref<si::Text> txt;
    int CurrentIndex = 0;
    std::vector<si::ObjectRef> ObjectToActivate;
    std::vector<si::ObjectRef> ObjectToDeActivate;
    std::string Level_Instructions;
    bool WinTrigger = false;
    bool LooseTrigger = false;
    std::string FailCause;

    static constexpr double kPageStands = 1.0;  // seconds a finished page stays before the next

    static void describe(si::TypeBuilder<In_Game_Instructions>& t);
    void on_enabled() override;
    void on_frame() override;

    void Btn_Next();
    si::Routine PlayText();
};

}  // namespace game
