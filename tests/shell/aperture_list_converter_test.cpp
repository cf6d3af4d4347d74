// Foreign aperture lists as the program wires it: the aperture list's converter port is the
// converter engine, which finds a shipped description that accepts the file and converts it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ProgramFixture.h"
#include "apertures/ApListFile.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "platform/Paths.h"

namespace {

class ApertureListConverterTest : public shelltest::ProgramPortsTest {
protected:
    ApertureListConverterTest() : ProgramPortsTest("aplist-convert") {}
};

TEST_F(ApertureListConverterTest, AForeignListIsFoundConvertedAndRead)
{
    // A CAM350 aperture file: sizes in mils, then in millimetres.
    const std::string path = m_folder / "board.gap";
    std::ofstream(path) << "! GAPFile Version 1.0\n"
                           "D10 ROUND       4.00 0.102  0.00 0.000   0   0.00  0.00  D10   0   0.00  0.00 D0\n"
                           "D71 SQUARE     24.00 0.610  0.00 0.000   0   0.00  0.00  D71   0   0.00  0.00 D0\n";
    CApertureList list(false);
    int count = 0;
    ASSERT_EQ(ReadApertureListInto(list, path, kApListFindConverter, 0, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list.GetShape(10), ApShapeRound);
    EXPECT_EQ(list.GetWidth(10), 10160);  // 4 mils
    EXPECT_EQ(list.GetShape(71), ApShapeSquare);
    // The converter that accepted it counts one more use; its temporary files are gone.
    int uses = 0;
    for (const ApConverterEntry& e : Options().apConverters)
        uses += e.number;
    EXPECT_EQ(uses, 1);
    EXPECT_FALSE(FileExists(SessionTempPath("$AcrTmp$.map")));
    EXPECT_FALSE(FileExists(SessionTempPath("$AcrTmp$.log")));
}

}  // namespace
