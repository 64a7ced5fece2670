#include "engine/samples/sample_components.h"

namespace si {

void SampleSwitcher::describe(TypeBuilder<SampleSwitcher>& t) {
    t.field("objects", &SampleSwitcher::objects);
    t.field("interval", &SampleSwitcher::interval);
    t.field("repeats", &SampleSwitcher::repeats);
    t.routine("Switch", &SampleSwitcher::Switch);
}

void SampleSwitcher::on_first_frame() { start_routine("Switch"); }

Routine SampleSwitcher::Switch() {
    for (int i = 0; i < repeats; ++i) {
        co_await wait_seconds(interval);
        for (auto& o : objects)
            if (o) o->set_active(!o->active_self());
    }
}

void SampleClickCounter::describe(TypeBuilder<SampleClickCounter>& t) {
    t.field("label", &SampleClickCounter::label);
    t.field("prefix", &SampleClickCounter::prefix);
    t.field("count", &SampleClickCounter::count);
    t.operation("Count", &SampleClickCounter::Count);
}

void SampleClickCounter::Count() {
    ++count;
    if (label) label->set_text(prefix + std::to_string(count));
}

void register_sample_types() {
    TypeRegistry::global().add<SampleSwitcher>();
    TypeRegistry::global().add<SampleClickCounter>();
}

}  // namespace si
