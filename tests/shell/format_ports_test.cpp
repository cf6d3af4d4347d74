// The program's wiring of the format descriptors: a new design takes the user's saved Gerber and
// drill formats into the environment's descriptors, which the Gerber code owns.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "io/gerber/FileFormat.h"
#include "platform/Settings.h"

namespace {

class FormatPortsTest : public shelltest::ProgramPortsTest {
protected:
    FormatPortsTest() : ProgramPortsTest("formatports") {}
};

TEST_F(FormatPortsTest, ANewDesignReloadsTheSavedFormats)
{
    AppSettings().PutInt("Gerber Import Format", "Dialect", kDialectFire9000);
    AppSettings().PutString("Gerber Export Format", "Terminator", "$\\r\\n");
    AppSettings().PutInt("Drill Import Format", "N", 3);
    AppSettings().PutInt("Drill Export Format", "Metric", 1);
    EXPECT_EQ(EnvFormats().Input(kFormatKindGerber).dialect, kDialectRS274X);
    GetEnvironment().NewDesign();
    EXPECT_EQ(EnvFormats().Input(kFormatKindGerber).dialect, kDialectFire9000);
    EXPECT_EQ(EnvFormats().Output(kFormatKindGerber).Terminator(), "$\r\n");
    EXPECT_EQ(EnvFormats().Input(kFormatKindDrill).decimalDigits, 3);
    EXPECT_EQ(EnvFormats().Output(kFormatKindDrill).metric, 1);
}

}  // namespace
