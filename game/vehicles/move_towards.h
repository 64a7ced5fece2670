#pragma once
// Moves its object straight at the player while he swims (and Move is set), and back to a
// retreat point whenever he is out of the water. The shark uses it; the bite zone sets Move.

#include "engine/scene/fields.h"

namespace si {
class FpsWalker;
}

namespace game {

class MoveTowards : public si::Component {
public:
    static constexpr const char* kTypeName = "MoveTowards";

    si::ObjectRef target;            // the player, with the framework's walker
    float speed = 0;                 // units per second
    bool Move = true;                // chasing is allowed
    si::ObjectRef GoAWayTarget;      // the retreat point
    si::Ref<si::FpsWalker> InWater;  // runtime: the walker of target

    static void describe(si::TypeBuilder<MoveTowards>& t);

    void on_first_frame() override;
    void on_frame() override;

private:
    void head_for(const si::SceneObject& goal);
};

}  // namespace game
