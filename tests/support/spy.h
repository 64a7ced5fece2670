#pragma once
// A component that writes every lifecycle call it gets into a shared list, for order tests.

#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace si::test {

struct CallLog {
    std::vector<std::string> calls;
    void add(const std::string& who, const char* what) { calls.push_back(who + "." + what); }
    void clear() { calls.clear(); }
};

class Spy : public Component {
public:
    static constexpr const char* kTypeName = "TestSpy";
    CallLog* log = nullptr;
    // Spies made by scene loading write here (they exist before a test can set log).
    static inline CallLog* global_log = nullptr;
    std::string label;  // defaults to the object's name
    int frames = 0;

    static void describe(TypeBuilder<Spy>& t) {
        t.field("label", &Spy::label).about("the name its calls are written under (the object's by default)");
    }

    std::string who() const { return label.empty() ? object().name() : label; }
    void note(const char* what) {
        if (CallLog* l = log ? log : global_log) l->add(who(), what);
    }
    void on_created() override { note("created"); }
    void on_enabled() override { note("enabled"); }
    void on_first_frame() override { note("first_frame"); }
    void on_frame() override {
        ++frames;
        note("frame");
    }
    void on_physics_step() override { note("physics"); }
    void on_after_frame() override { note("after_frame"); }
    void on_disabled() override { note("disabled"); }
    void on_destroyed() override { note("destroyed"); }
    void on_application_quit() override { note("quit"); }
};

inline constexpr double kFrame = 1.0 / 60.0;

inline void run_frames(World& w, int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) w.step(dt);
}

}  // namespace si::test
