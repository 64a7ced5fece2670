#pragma once
// Two small components the engine's sample scene uses to show routines, objects and UI at work.
// They are also handy when checking a new front end by hand.

#include <string>
#include <vector>

#include "engine/scene/fields.h"
#include "engine/ui/text.h"

namespace si {

// Every `interval` scaled seconds flips the active flag of each object in `objects`, `repeats` times.
class SampleSwitcher : public Component {
public:
    static constexpr const char* kTypeName = "SampleSwitcher";
    std::vector<ObjectRef> objects;
    float interval = 1.0f;
    int repeats = 3;

    static void describe(TypeBuilder<SampleSwitcher>& t);
    void on_first_frame() override;
    Routine Switch();
};

// Its operation "Count" adds one and writes the count into `label` using `prefix`.
class SampleClickCounter : public Component {
public:
    static constexpr const char* kTypeName = "SampleClickCounter";
    Ref<Text> label;
    std::string prefix = "Clicks: ";
    int count = 0;

    static void describe(TypeBuilder<SampleClickCounter>& t);
    void Count();
};

void register_sample_types();

}  // namespace si
