// Entry point of every test executable: a helper mode when asked, else GoogleTest.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

int main(int argc, char** argv) {
    bool handled = false;
    const int code = testing_support::RunChildModeIfAsked(argc, argv, &handled);
    if (handled) return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
