#pragma once
// What a level shows when one of its enemies sees the player: the moment any enemy of `Enemies`
// turns to the chase (it faces the player and shouts), `ObjectsToActivate` are switched on, in
// list order, once for each sighting. The village's warriors show the story's caption this way.

#include <vector>

#include "engine/scene/fields.h"

namespace game {

class OnPlayerSeen : public si::Component {
public:
    static constexpr const char* kTypeName = "OnPlayerSeen";

    // Editor-set fields.
    std::vector<si::ObjectRef> Enemies;  // each carries an AI_Transitions
    std::vector<si::ObjectRef> ObjectsToActivate;

    static void describe(si::TypeBuilder<OnPlayerSeen>& t);
    void on_first_frame() override;
    void on_physics_step() override;

private:
    std::vector<bool> chasing_;  // per entry of Enemies, at the last look
};

}  // namespace game
