// The main of every test program: each process gets its own folders, and never a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TempFolder.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::setenv("PRADELIX_HEADLESS", "1", 0);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    std::string name = argc > 0 ? argv[0] : "";
    name = name.substr(name.find_last_of('/') + 1);
    pxtest::ProcessFolder folder(name);
    return RUN_ALL_TESTS();
}
