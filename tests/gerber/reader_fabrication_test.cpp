// What real fabrication files hold and the reader must take as written: full circles without
// coordinates, several G codes in a block, negative images, net comments, cut files, D-codes of
// one file met again in the next, macros without modifiers and hostile repetitions.
#include <cmath>
#include <filesystem>
#include <map>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/PolyItem.h"

namespace fs = std::filesystem;

namespace {

constexpr double kInchD = 2540000.0;
constexpr double kPi = 3.14159265358979;

// Items find their own design's apertures, as in the program.
class GerberFabricationTest : public GerberReaderTest {
protected:
    void SetUp() override
    {
        GerberReaderTest::SetUp();
        SetDesignLayers(&LayerTableDesignLayers());
    }
    void TearDown() override
    {
        SetDesignLayers(nullptr);
        GerberReaderTest::TearDown();
    }
    // The layer flattened as every layer tool takes it: its area in square inches.
    double FlatArea(int n = 0)
    {
        SetItemPolygons(&ProgramItemPolygons());
        auto polys = MakePolyList(*Layer(n), PolyListMode{}, false, 0);
        SetItemPolygons(nullptr);
        return polys ? std::fabs(polys->Area()) / (kInchD * kInchD) : 0.0;
    }
    void Fresh()
    {
        TearDown();
        SetUp();
    }
};

TEST_F(GerberFabricationTest, FullCircleArcsWithOrWithoutCoordinatesAreDrawn)
{
    // A multi-quadrant arc that ends where it starts is a full circle: the centre one inch left
    // of the start, the circle drawn whole.
    const char* kCases[] = {
        "G75*X10000Y0D02*G03I-10000J0D01*",  // no X or Y, as Allegro and OrCAD write
        "G75*X10000Y0D02*G02I-10000J0D01*",  // clockwise
        "G75*X10000Y0D02*G03X10000Y0I-10000J0D01*",  // with them
        "X10000Y0D02*G75G03I-10000J0D01*",  // G75 and G03 in one block
    };
    for (const char* c : kCases) {
        SCOPED_TRACE(c);
        Fresh();
        ASSERT_EQ(1, Read(std::string(kInchHeader) + "D10*" + c + "M02*"));
        auto items = Items();
        ASSERT_EQ(1u, items.size());
        auto* arc = dynamic_cast<CDbArc*>(items[0]);
        ASSERT_NE(nullptr, arc);
        EXPECT_EQ(TPt<int>(0, 0), arc->GetCentre());
        EXPECT_EQ(TPt<int>(2540000, 0), arc->GetStart());
        EXPECT_EQ(arc->GetStart(), arc->GetEnd());
        EXPECT_EQ(0, LogCount("open shutter"));
    }
}

// An arc whose ends lie at different distances from its centre keeps the centre the file gives:
// it runs on the start's radius to the end's angle; the next draw starts at the file's end.
TEST_F(GerberFabricationTest, AnArcWhoseRadiiDifferKeepsItsCentre)
{
    ASSERT_EQ(1,
              Read(std::string(kInchHeader) +
                   "D10*G75*X5000Y0D02*G03X3500Y1500I-2500J-500D01*G01X0Y0D01*"
                   "X2500Y2000D02*G02X3500Y3500I2500J-500D01*M02*"));
    auto items = Items();
    ASSERT_EQ(3u, items.size());
    struct Want {
        size_t item;
        TPt<int> start, centre, fileEnd;
    } wants[] = {
        {0, TPt<int>(1270000, 0), TPt<int>(635000, -127000), TPt<int>(889000, 381000)},
        {2, TPt<int>(635000, 508000), TPt<int>(1270000, 381000), TPt<int>(889000, 889000)},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.item);
        auto* arc = dynamic_cast<CDbArc*>(items[w.item]);
        ASSERT_NE(nullptr, arc);
        EXPECT_EQ(w.start, arc->GetStart());
        EXPECT_EQ(w.centre, arc->GetCentre());
        const double r = std::hypot(w.start.x - w.centre.x, w.start.y - w.centre.y);
        const TPt<int> e = arc->GetEnd();
        EXPECT_NEAR(r, std::hypot(e.x - w.centre.x, e.y - w.centre.y), 2.0);
        const double want = std::atan2(w.fileEnd.y - w.centre.y, w.fileEnd.x - w.centre.x);
        EXPECT_NEAR(want, std::atan2(e.y - w.centre.y, e.x - w.centre.x), 1e-5);
    }
    EXPECT_EQ(TPt<int>(889000, 381000), items[1]->GetSegment().p1);
}

TEST_F(GerberFabricationTest, FullCirclesInRegionsAreKept)
{
    // Flattened areas in square inches.
    const struct {
        const char* region;
        double area;
    } kCases[] = {
        // A region of one full circle of radius 1 inch, without and with X/Y.
        {"G75*G36*X10000Y0D02*G03I-10000J0D01*G37*", kPi},
        {"G75*G36*X10000Y0D02*G02X10000Y0I-10000J0D01*G37*", kPi},
        // The format documentation's cut-in: a 10 x 8 inch square with a circle of radius 3 cut
        // in through a line to it.
        {"G75*G36*X20000Y100000D02*G01*X120000D01*Y20000D01*X20000D01*Y60000D01*X50000D01*G03*"
         "X50000Y60000I30000J0D01*G01*X20000D01*Y100000D01*G37*",
         80.0 - 9.0 * kPi},
        // The same circle written without X and Y.
        {"G75*G36*X20000Y100000D02*G01*X120000D01*Y20000D01*X20000D01*Y60000D01*X50000D01*G03*"
         "I30000J0D01*G01*X20000D01*Y100000D01*G37*",
         80.0 - 9.0 * kPi},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.region);
        Fresh();
        ASSERT_EQ(1, Read(std::string(kInchHeader) + "D10*" + c.region + "M02*"));
        EXPECT_NEAR(c.area, FlatArea(), 0.001 * c.area);
    }
}

TEST_F(GerberFabricationTest, EveryGCodeOfABlockIsTaken)
{
    // gEDA pcb writes G75 and the arc's G code in one block: a half circle from the start.
    ASSERT_EQ(1, Read(std::string(kInchHeader) + "D10*X0Y0D02*G75G03X20000Y0I10000J0D01*G01G04 a note*M02*"));
    auto items = Items();
    ASSERT_EQ(1u, items.size());
    auto* arc = dynamic_cast<CDbArc*>(items[0]);
    ASSERT_NE(nullptr, arc);
    EXPECT_EQ(TPt<int>(2540000, 0), arc->GetCentre());
    EXPECT_EQ(TPt<int>(5080000, 0), arc->GetEnd());
    // The comment after G01 is the layer's.
    ASSERT_EQ(1u, Layer()->GetComments().size());
    EXPECT_EQ("anote", Layer()->GetComments()[0]);
}

TEST_F(GerberFabricationTest, DarkFeaturesClearANegativeImage)
{
    ASSERT_EQ(1,
              Read("%FSLAX24Y24*%%MOIN*%%IPNEG*%%ADD10C,0.1*%%LPD*%D10*X0Y0D03*%LPC*%X10000Y0D03*%LPD*%"
                   "X20000Y0D03*M02*"));
    std::map<int, bool> clearAt;  // flash x -> clear
    for (CDbItem* it : Items())
        if (it->GetType() == ITEM_FLASH)
            clearAt[it->GetLocation().x] = it->IsClear();
    ASSERT_EQ(3u, clearAt.size());
    EXPECT_TRUE(clearAt[0]);
    EXPECT_FALSE(clearAt[2540000]);
    EXPECT_TRUE(clearAt[5080000]);
}

TEST_F(GerberFabricationTest, NoNetIsMinusOneAndTheOldMinusReadsAlike)
{
    ASSERT_EQ(1,
              Read(std::string(kInchHeader) +
                   "G04_NETID=1*D10*G04_NGND*X0Y0D03*G04_N-1*X10000Y0D03*G04_NGND*"
                   "X20000Y0D03*G04_N-*X30000Y0D03*M02*"));
    std::map<int, uint64_t> netAt;
    for (CDbItem* it : Items())
        netAt[it->GetLocation().x] = it->GetNet();
    ASSERT_EQ(4u, netAt.size());
    EXPECT_EQ(StringId("GND"), netAt[0]);
    EXPECT_EQ(0u, netAt[2540000]);
    EXPECT_EQ(StringId("GND"), netAt[5080000]);
    EXPECT_EQ(0u, netAt[7620000]);
}

TEST_F(GerberFabricationTest, ACutFileIsWarnedOnceAndItsOpenRegionClosed)
{
    const std::string cut = std::string(kInchHeader) + "D10*X0Y0D03*G36*X0Y0D02*X10000Y0D01*X10000Y10000D01*X0Y10000D01*";
    ASSERT_EQ(1, Read(cut));
    EXPECT_EQ(1, LogCount("Missing end of file code"));
    ASSERT_EQ(2u, Items().size());
    EXPECT_EQ(ITEM_POLY, Items()[1]->GetType());
    // A file that ends as it should is not warned of.
    Fresh();
    ASSERT_EQ(1, Read(std::string(kInchHeader) + "D10*X0Y0D03*M02*"));
    EXPECT_EQ(0, LogCount("Missing end of file code"));
}

// A file cut short keeps what was read, says what was lost and where, and is marked read with losses.
TEST_F(GerberFabricationTest, ACutFileSaysWhatWasLostAndWhere)
{
    struct Case {
        const char* body;
        const char* says;
        bool lost;
    } cases[] = {
        {"D10*\nX0Y0D03*\nG36*\nX0Y0D02*\nX10000Y0D01*\nX10000Y10000D01*\n",
         "ends at line 9 inside the region begun at line 6: the region is closed from its last point", true},
        {"D10*\nX0Y0D03*\nX10000Y0D03*\n", "ends at line 6 without its end of file code (M02)", true},
        {"D10*\nX0Y0D03*\nM02*\n", nullptr, false},
        // The end code with a last move in one block, as P-CAD ends its files.
        {"D10*\nX0Y0D03*\nD02M02*\n", nullptr, false},
        {"D10*\nX0Y0D03*\nX10000Y0D03*\nD02M02*\n", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Fresh();
        ASSERT_EQ(1, Read(std::string("%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n") + c.body));
        EXPECT_EQ(c.lost, AnyFileReadWithLosses());
        if (c.says) {
            EXPECT_EQ(1, LogCount(c.says));
        }
    }
}

TEST_F(GerberFabricationTest, ASecondFileKeepsTheFirstFilesApertures)
{
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOMM*%%ADD10C,5*%D10*X0Y0D03*M02*", 0));
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOMM*%%ADD10C,0.5*%D10*X0Y0D03*M02*", 1));
    const CDbItem* a = Items(0).at(0);
    const CDbItem* b = Items(1).at(0);
    EXPECT_EQ(10, a->GetDCodeValue());
    EXPECT_EQ(500000, Apertures().GetWidth(a->GetDCodeValue()));
    EXPECT_NE(10, b->GetDCodeValue());
    EXPECT_EQ(50000, Apertures().GetWidth(b->GetDCodeValue()));
    EXPECT_EQ(1, LogCount("Remapping: D10 to D" + std::to_string(b->GetDCodeValue())));
}

TEST_F(GerberFabricationTest, ExtentsOfWhatIsReadHoldTheApertures)
{
    // View All must show whole pads: a 5 mm pad at the origin and a 1 mm draw to x = 10 mm.
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOMM*%%ADD10C,5*%%ADD11C,1*%D10*X0Y0D03*D11*X0Y0D02*X100000Y0D01*M02*"));
    const TRct<int> e = Layer()->GetExtents(false);
    EXPECT_LE(e.x1, -249990);
    EXPECT_GE(e.x2, 1000000 + 49990);
    EXPECT_LE(e.y1, -249990);
    EXPECT_GE(e.y2, 249990);
    EXPECT_EQ(e, Layer()->GetExtents(true));
}

TEST_F(GerberFabricationTest, AMacroUsedWithoutModifiersIsNotWarnedOf)
{
    ASSERT_EQ(1,
              Read("%FSLAX24Y24*%%MOIN*%%AMMACRO21*1,1,0.1,0,0*4,1,3,0,0,0.1,0,0,0.1,0,0,0*%%ADD21MACRO21*%D21*"
                   "X0Y0D03*M02*"));
    EXPECT_EQ(0, LogCount("not complete"));
    EXPECT_TRUE(Apertures().IsShapeDefined(21, true));
    // A standard aperture needs its size.
    Fresh();
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%%ADD22C*%M02*"));
    EXPECT_EQ(1, LogCount("Aperture Macro name not complete for D22."));
}

TEST_F(GerberFabricationTest, ARepeatedMessageIsLoggedABoundedNumberOfTimes)
{
    std::string text = "%FSLAX24Y24*%%MOIN*%";
    for (int k = 0; k < 1000; ++k)
        text += "%ADD30000C,0.1*%";
    ASSERT_EQ(1, Read(text + "M02*"));
    const int shown = LogCount("D30000 lies outside the D-code range; aperture not defined.");
    EXPECT_EQ(21, shown);  // 20 and the count
    EXPECT_EQ(1, LogCount("D30000 lies outside the D-code range; aperture not defined. ... and 980 more"));
    // Reads after it log again.
    Read("%FSLAX24Y24*%%MOIN*%%ADD30000C,0.1*%M02*", 1);
    EXPECT_EQ(22, LogCount("D30000 lies outside the D-code range; aperture not defined."));
}

// The KiCad layer set opened one file after another into one design: each layer flattens as it
// does when opened alone (no file's D-codes overwrite another's).
TEST_F(GerberFabricationTest, KicadLayersOpenedOneAfterAnotherFlattenAsAlone)
{
    const fs::path set = GerberTestdataRoot() / "kicad8-g4-arena-top";
    if (!fs::is_directory(set))
        GTEST_SKIP() << "no " << set;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(set))
        if (e.path().extension() != ".gbrjob")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 5u);
    std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
    auto open = [&](const fs::path& p) {
        FileProbe probe;
        ASSERT_TRUE(CFormatRegistry::Probe(p.string(), probe));
        ASSERT_TRUE(gerber->Read(probe, Design())) << p;
    };
    std::vector<double> alone;
    for (const fs::path& p : files) {
        Fresh();
        open(p);
        alone.push_back(FlatArea(0));
    }
    Fresh();
    for (const fs::path& p : files)
        open(p);
    for (size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(files[k].filename().string() + " " + std::to_string(Items(static_cast<int>(k)).size()));
        ASSERT_EQ(files[k].string(), Layer(static_cast<int>(k))->File);
        if (!Items(static_cast<int>(k)).empty()) {
            EXPECT_GT(alone[k], 0.0);
        }
        EXPECT_NEAR(alone[k], FlatArea(static_cast<int>(k)), 1e-9 * alone[k]);
    }
}

}  // namespace
