#include <gtest/gtest.h>

#include "engine/core/log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests read the log through captures; echoing every line would bury the failures.
    si::current_log().set_echo(false);
    return RUN_ALL_TESTS();
}
