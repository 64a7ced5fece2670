#pragma once
// Switches a list of objects on or off when one of its operations is called: the usual receiver
// of an animation event, a button or a message that should show or hide something.

#include <vector>

#include "engine/scene/fields.h"

namespace si {

class ObjectSwitch : public Component {
public:
    static constexpr const char* kTypeName = "ObjectSwitch";
    std::vector<ObjectRef> targets;

    static void describe(TypeBuilder<ObjectSwitch>& t);

    void switch_on() { set_all(true); }
    void switch_off() { set_all(false); }
    void toggle();

private:
    void set_all(bool active);
};

}  // namespace si
