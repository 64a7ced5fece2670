#pragma once
// Captions of a cut scene: page after page, a second apart, then objects switch at once and the
// last caption stays on the label.

#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace si {
class Text;
}

namespace game {

class CutSceneStory : public si::Component {
public:
    static constexpr const char* kTypeName = "CutSceneStory";

    // Editor-set fields, in declared order.
    std::vector<std::string> Story;
    si::Ref<si::Text> txt;
    int CurrentIndex = 0;
    std::vector<si::ObjectRef> ObjectsToActivate;
    std::vector<si::ObjectRef> ObjectsToDeActivate;

    static constexpr double kPageStands = 1.0;

    static void describe(si::TypeBuilder<CutSceneStory>& t);
    void on_enabled() override;

    si::Routine PlayText();

private:
    void end_of_story();
};

}  // namespace game
