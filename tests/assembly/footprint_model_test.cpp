// The footprint library model: numbers, name order, lookups and the small operations on
// footprints, devices, pins and paste-shape tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class FootPrintModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_apertures);
    }
    void TearDown() override
    {
        SetDesignApertureList(nullptr);
        ResetSession();
    }

    pxtest::TempFolder m_folder{"fpmodel"};
    CApertureList m_apertures;
};

// After a session reset the first footprint is FP_1 with number 1 and the default tolerance.
TEST_F(FootPrintModelTest, FirstFootPrintOfASessionIsFP1)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp->name, "FP_1");
    EXPECT_EQ(fp->number, 1);
    EXPECT_EQ(fp->tolerance, 2540);
    EXPECT_EQ(fp->library, &library);
}

}  // namespace
