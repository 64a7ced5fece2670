#pragma once
// Tells what a watched run shows: every text on the level's canvas once it has been typed out
// (the chapter, the task, the story pages, captions, the outcome and its cause), one line each on
// standard output, and whether the level's outcome panel is up.

#include <map>
#include <string>

namespace si {
class World;
}

namespace si::app {

class Narrator {
public:
    // Looks at the canvas after a frame; prints texts that have stood still for a moment.
    void observe(World& world);
    // "complete" or "failed" once the level's outcome panel shows, else empty.
    const std::string& outcome() const { return outcome_; }

private:
    struct Seen {
        std::string text;
        double since = 0;
        std::string printed;
        bool here = false;
    };
    static void tell(Seen& s);
    std::map<std::string, Seen> seen_;
    std::string outcome_;
};

}  // namespace si::app
