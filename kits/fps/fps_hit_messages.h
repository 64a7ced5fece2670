#pragma once
// Turns hits into messages: each contact of an object with the given tag (a thrown stone by
// default) is logged ("Tree is hit by Stone(Clone)") and runs the on_hit bindings in order, the way a button
// runs its on_click. Level data uses it to say what counts as a hit on something that takes hits by
// operation, such as a tree that falls after so many blows.
//
// In scene data:
//   {"type": "FpsHitMessages", "tag": "Stone", "on_hit": [{"target": "Tree", "operation":
//   "ApplyCustomDamage"}]}

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"

namespace si {

class FpsHitMessages : public Component {
public:
    static constexpr const char* kTypeName = "FpsHitMessages";

    std::string tag = "Stone";
    std::vector<ButtonBinding> on_hit;

    static void describe(TypeBuilder<FpsHitMessages>& t);

    // Runs on_hit once; a binding whose target is gone, or that no component of the target takes,
    // is a log warning and the rest still run.
    void hit();

    void on_contact_enter(const Contact& contact) override;
};

}  // namespace si
