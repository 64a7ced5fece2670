#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests read the log through captures; echoing every line would bury the failures.
    si::current_log().set_echo(false);
    // The software renderer of the screenshot tests starts a thread per core by default; with
    // ctest running many of them side by side that swamps the machine.
    setenv("LP_NUM_THREADS", "2", 0);
    return RUN_ALL_TESTS();
}
