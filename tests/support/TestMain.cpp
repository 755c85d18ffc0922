// Entry point of every test executable: a helper mode when asked, else GoogleTest.
#include <gtest/gtest.h>
#include <ole2.h>

#include "tests/support/TestSupport.h"

int main(int argc, char** argv) {
    bool handled = false;
    const int code = testing_support::RunChildModeIfAsked(argc, argv, &handled);
    if (handled) return code;
    ::testing::InitGoogleTest(&argc, argv);
    // Windows, the browser control and script engines want a single-threaded apartment.
    ::OleInitialize(nullptr);
    const int result = RUN_ALL_TESTS();
    ::OleUninitialize();
    return result;
}
