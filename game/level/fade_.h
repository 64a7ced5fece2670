#pragma once
// The level's screen fader: fade to black, switch objects while the screen is black, fade back.
// Callers reach it through GameManager's Fade_Script. Fade_Call runs it whenever it is enabled.

#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace si {
class Image;
}

namespace game {

class Fade_ : public si::Component {
public:
    static constexpr const char* kTypeName = "Fade_";

    static void describe(si::TypeBuilder<Fade_>& t);
    // The image is taken when the fader is created rather than on its first frame, so that a fade
    // asked for by a Fade_Call that is active when the level loads finds it.
    void on_created() override;
    void on_first_frame() override;

    void Fade_Func(std::vector<si::ObjectRef> Act, std::vector<si::ObjectRef> DeAct);

private:
    si::Routine Start_Fade();
    void FadeToBlack();
    void FadeFromBlack();

    si::Ref<si::Image> Screen;
    std::vector<si::ObjectRef> Activate;
    std::vector<si::ObjectRef> Deactivate;
};

class Fade_Call : public si::Component {
public:
    static constexpr const char* kTypeName = "Fade_Call";
    std::vector<si::ObjectRef> ObjectToActivate;
    std::vector<si::ObjectRef> ObjectToDeactivate;
    bool Change_Instructions = false;
    std::string Text_Instruction;

    static void describe(si::TypeBuilder<Fade_Call>& t);
    void on_enabled() override;
};

}  // namespace game
