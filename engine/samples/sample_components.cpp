/*
 * Defines and registers two sample components whose behaviour is reached by name. The names passed
 * to describe are looked up later, so starting "Switch" on the first frame works only while both
 * strings match.
 */
#include "engine/samples/sample_components.h"

namespace si {

void SampleSwitcher::describe(TypeBuilder<SampleSwitcher>& t) {
    t.field("objects", &SampleSwitcher::objects).about("objects switched on and off in turn");
    t.field("interval", &SampleSwitcher::interval).about("seconds between switches");
    t.field("repeats", &SampleSwitcher::repeats).about("how many switches");
    t.routine("Switch", &SampleSwitcher::Switch).about("switches every object every interval, repeats times");
}

void SampleSwitcher::on_first_frame() {
    start_routine("Switch");
}

Routine SampleSwitcher::Switch() {
    for (int i = 0; i < repeats; ++i) {
        // The wait comes before the flip, so interval 2 with repeats 3 switches after about 2, 4
        // and 6 seconds. An odd count leaves objects inverted, and zero or negative repeats ends
        // at once.
        co_await wait_seconds(interval);
        for (auto& o : objects)
            if (o) o->set_active(!o->active_self());
    }
}

void SampleClickCounter::describe(TypeBuilder<SampleClickCounter>& t) {
    t.field("label", &SampleClickCounter::label).about("the text showing the count");
    t.field("prefix", &SampleClickCounter::prefix).about("written before the count");
    t.field("count", &SampleClickCounter::count).about("clicks so far");
    t.operation("Count", &SampleClickCounter::Count).about("counts a click and shows it");
}

void SampleClickCounter::Count() {
    ++count;
    // The count rises even when no label is set.
    if (label) label->set_text(prefix + std::to_string(count));
}

void register_sample_types() {
    TypeRegistry::global().add<SampleSwitcher>();
    TypeRegistry::global().add<SampleClickCounter>();
}

}  // namespace si
