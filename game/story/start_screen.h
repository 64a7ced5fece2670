#pragma once
// The opening (or ending) story of a level, typed line under line; once every line has stood for
// a moment the fade object takes over.

#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace si {
class Text;
}

namespace game {

class UIController;

class Start_Screen : public si::Component {
public:
    static constexpr const char* kTypeName = "Start_Screen";

    // Editor-set fields, in declared order.
    si::Ref<UIController> UC;
    std::vector<std::string> Story;  // set from the GameManager when enabled
    si::Ref<si::Text> txt;
    si::ObjectRef FadeObj;
    bool Use_End = false;

    static constexpr double kLineStands = 0.75;  // seconds after each page before the next

    static void describe(si::TypeBuilder<Start_Screen>& t);
    void on_enabled() override;

    si::Routine PlayText();
};

}  // namespace game
