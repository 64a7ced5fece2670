#pragma once
// The dark backdrop between a level's start screen and its story: it fades its own image to black
// over a second, then shows the instruction object (the story panel).

#include "engine/scene/fields.h"

namespace si {
class Image;
}

namespace game {

class Dialogues_Panel : public si::Component {
public:
    static constexpr const char* kTypeName = "Dialogues_Panel";

    si::ObjectRef _Instruction;  // editor-set

    static constexpr double kFadeSeconds = 1.0;

    static void describe(si::TypeBuilder<Dialogues_Panel>& t);
    void on_enabled() override;

    void FadeToBlack(si::Image& blackScreen);
    void FadeFromBlack(si::Image& blackScreen);
    si::Routine FadeToBlack_Wait();

private:
    // The same two fades for a button binding, which names the object carrying the image.
    void FadeToBlack_Object(si::SceneObject* blackScreen);
    void FadeFromBlack_Object(si::SceneObject* blackScreen);
    si::Image* image_on(si::SceneObject* holder, const char* what);
};

}  // namespace game
