#pragma once
// The crouch button's extra handler: flips the level state's is_Crouched and logs the new value
// as True or False. Nothing else reads is_Crouched; the walker's own crouched flag is separate.

#include "engine/scene/fields.h"

namespace game {

class Crouch_Event : public si::Component {
public:
    static constexpr const char* kTypeName = "Crouch_Event";

    static void describe(si::TypeBuilder<Crouch_Event>& t);
    void Crouch_Pressed();
};

}  // namespace game
