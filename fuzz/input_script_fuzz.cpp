// libFuzzer target: the headless runner's input-script reader, and every event it accepts applied
// to an input state.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/input/input.h"
#include "engine/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = si::InputScript::parse(text, "fuzz.json", &error);
    if (!script) return 0;
    si::Input input;
    for (const auto& event : script->take_due(1e300)) si::apply(event, input);
    return 0;
}
