#include <gtest/gtest.h>
#include "fab/tools/Davazi.h"
TEST(Davazi, Placeholder) { EXPECT_EQ(DavaziReportPath("", true, "/x"), ""); }
