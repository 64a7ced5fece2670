#include "app/narrator.h"

#include <cstdio>

#include "engine/scene/world.h"
#include "engine/ui/text.h"

namespace si::app {

namespace {
// A typed page is whole once it has not changed for this long.
constexpr double kSettled = 0.3;

bool skipped(const SceneObject& o) {
    // Button labels and the ticking timer say nothing about the story.
    return o.name() == "Label" || o.name() == "Txt_Timer" || o.name() == "Progress";
}
}  // namespace

void Narrator::tell(Seen& s) {
    if (s.text.empty() || s.text == s.printed) return;
    std::printf("%s\n", s.text.c_str());
    std::fflush(stdout);
    s.printed = s.text;
}

void Narrator::observe(World& world) {
    SceneObject* canvas = world.find("Canvas");
    if (!canvas) return;
    const double now = world.time().unscaled_time();
    for (auto& [path, s] : seen_) s.here = false;
    for (Text* t : canvas->get_components_in_children<Text>()) {
        const SceneObject& o = t->object();
        if (skipped(o)) continue;
        Seen& s = seen_[o.path()];
        s.here = true;
        if (t->text() != s.text) {
            // A page that gives way to another one (not its own next letter) was whole.
            if (t->text().rfind(s.text, 0) != 0) tell(s);
            s.text = t->text();
            s.since = now;
            continue;
        }
        if (now - s.since >= kSettled) tell(s);
    }
    // A caption hidden before it stood still long enough is told as it went.
    for (auto& [path, s] : seen_)
        if (!s.here) {
            tell(s);
            s.text.clear();
        }
    if (outcome_.empty()) {
        auto shown = [&](const char* path) {
            SceneObject* p = world.find(path);
            return p && p->active_in_hierarchy();
        };
        if (shown("Canvas/Level_Complete")) outcome_ = "complete";
        if (shown("Canvas/Level_Fail")) outcome_ = "failed";
        if (!outcome_.empty()) {
            std::printf("Outcome: level %s\n", outcome_.c_str());
            std::fflush(stdout);
        }
    }
}

}  // namespace si::app
