#pragma once
// The level's story pages before play: each page is typed into the label, the Next button (or
// Return) moves on, and after the last page the panel either completes the level or hands over to
// the objects it was holding back.

#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace si {
class Text;
}

namespace game {

class UIController;

class Instructions : public si::Component {
public:
    static constexpr const char* kTypeName = "Instructions";

    // Editor-set fields, in declared order.
    si::Ref<UIController> UC;
    std::vector<std::string> Story;  // replaced by the GameManager's Story when enabled
    si::Ref<si::Text> txt;
    si::ObjectRef NextBtn;
    int CurrentIndex = 0;
    std::vector<si::ObjectRef> ObjectToActivate;
    std::vector<si::ObjectRef> ObjectToDeActivate;
    std::string Current_Task;
    bool WinTrigger = false;

    static void describe(si::TypeBuilder<Instructions>& t);
    void on_enabled() override;
    void on_frame() override;

    void Btn_Next();
    si::Routine PlayText();

private:
    void set_next_interactable(bool interactable);
};

}  // namespace game
