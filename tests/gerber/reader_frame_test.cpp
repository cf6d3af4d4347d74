// The reader's frame over real layers and apertures: coordinates and their formats, parameters
// outside '%', D-code selection, arcs, exposures and the messages a read leaves in the log.
#include <fstream>
#include <iterator>
#include <string>

#include "ReaderFixture.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

// Binary mode writes the bytes as given, with no newline translation, and trunc replaces a file of
// the same name. The stream closes as the function returns, so the caller can open the path at
// once.
std::string GerberReaderTest::WriteFile(std::string_view name, std::string_view content) const
{
    const std::string path = m_folder / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

namespace {


TEST_F(GerberReaderTest, FlashInInchesLandsInDatabaseUnits)
{
    // In 2.4 format X10000 is 1.0000 inch and Y-5000 is -0.5 inch; at 2540000 units to the inch
    // that is (2540000, -1270000). The text selects no D-code and has no M02, yet the read returns
    // 1 and keeps the flash.
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%X10000Y-5000D03*"));
    auto items = Items();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(ITEM_FLASH, items[0]->GetType());
    EXPECT_EQ(TPt<int>(2540000, -1270000), items[0]->GetLocation());
}

TEST_F(GerberReaderTest, CoordinateTextByFormat)
{
    // One millimetre is 100000 database units. With leading zeros omitted, X15 counts from the
    // right: 0.0015 mm, 150 units. With trailing zeros omitted it counts from the left, as 150000:
    // 15 mm, 1500000 units. X1234567 has one digit more than 2.4 holds, and its last digit is
    // dropped.
    struct Case {
        const char* fs;
        const char* x;
        int expected;  // database units
    } cases[] = {
        {"%FSLAX24Y24*%%MOMM*%", "X15", 150},  // 0.0015 mm
        {"%FSTAX24Y24*%%MOMM*%", "X15", 1500000},  // trailing: 15.0 mm
        {"%FSTAX24Y24*%%MOMM*%", "X1234567", 1234560},  // 12.3456 mm, digits over M.N
        {"%FSLAX24Y24*%%MOMM*%", "X-25000", -250000},
        {"%FSLAX24Y24*%%MOMM*%", "X1.5", 150000},  // a decimal point reads as it is
        {"%FSLAX34Y34*%%MOIN*%", "X10000", 2540000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fs) + c.x);
        // The cases share one design, so the layer is emptied before each; otherwise items of an
        // earlier case would still be there when the next is checked.
        Design().GetLayer(0)->Clear(false);
        CGerberReader r;
        CLayer* l = Layer();
        l->importFormat = format;
        const std::string text = std::string(c.fs) + "%ADD10C,0.1*%D10*" + c.x + "Y0D03*M02*";
        CMemoryByteSource source(text);
        ASSERT_EQ(1, r.Read(source, l, nullptr, false, 0, "t.gbr"));
        auto items = Items();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(c.expected, items.back()->GetLocation().x);
    }
    // The log gathers over all the cases, so one line in total is expected; X1234567 is the only
    // text with more digits than its format.
    EXPECT_EQ(1, LogCount("M.N format specified does not match input."));
}

TEST_F(GerberReaderTest, MissingStarBeforePercentIsLogged)
{
    // The block ends at '%' with no '*' before it. The message quotes the block without its
    // percent signs.
    Read("%FSLAX24Y24%");
    EXPECT_EQ(1, LogCount("Missing '*' line terminator inside '%' delimited RS-274X parameter block: \"FSLAX24Y24\""));
}

TEST_F(GerberReaderTest, UndefinedDCodeReportedOnce)
{
    // D11 is selected twice and flashed after each selection. Both flashes become items although
    // the aperture has no definition, while the log line and the reader's count stay at one.
    ASSERT_EQ(1, Read(std::string(kInchHeader) + "D11*X0Y0D03*D11*X10000Y0D03*M02*"));
    EXPECT_EQ(1, LogCount("D11 is undefined."));
    EXPECT_EQ(2u, Items().size());
    EXPECT_EQ(1, reader.UndefinedCount());
}

TEST_F(GerberReaderTest, AReaderReadsAgainFromAFreshStartAfterM02)
{
    const std::string text = std::string(kInchHeader) + "D10*X0Y0D03*X10000Y0D03*M02*";
    // The end state set by the first M02 must not outlive that read: if it did, the second read
    // would log its data as lying past M02.
    ASSERT_EQ(1, Read(text, 0));
    ASSERT_EQ(1, Read(text, 1));
    EXPECT_EQ(2u, Items(0).size());
    EXPECT_EQ(2u, Items(1).size());
    EXPECT_EQ(0, LogCount("Data encountered past M02"));
}

TEST_F(GerberReaderTest, ZeroLengthDrawBecomesFlash)
{
    // D02 only moves, so the two items come from the two D01 blocks, both ending where they start.
    // The log line covers the whole read, not each converted draw.
    ASSERT_EQ(1, Read(std::string(kInchHeader) + "D10*X100Y100D02*X100Y100D01*X100Y100D01*M02*"));
    auto items = Items();
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(ITEM_FLASH, items[0]->GetType());
    EXPECT_EQ(1, LogCount("One or more zero length draws converted to flashes."));
}

TEST_F(GerberReaderTest, DrawStartsAtPreviousPointAndAfterAFlash)
{
    // The flash at X20000 also moves the current point, so the last draw starts there and not at
    // the end of the first draw. Items keep file order: draw, flash, draw, hence indexes 0 and 2.
    ASSERT_EQ(1, Read(std::string(kInchHeader) + "D10*X0Y0D02*X10000Y0D01*X20000Y0D03*X20000Y10000D01*M02*"));
    auto items = Items();
    ASSERT_EQ(3u, items.size());
    auto* d1 = dynamic_cast<CDbDraw*>(items[0]);
    auto* d2 = dynamic_cast<CDbDraw*>(items[2]);
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(TPt<int>(0, 0), d1->GetStart());
    EXPECT_EQ(TPt<int>(2540000, 0), d1->GetEnd());
    EXPECT_EQ(TPt<int>(5080000, 0), d2->GetStart());
    EXPECT_EQ(TPt<int>(5080000, 2540000), d2->GetEnd());
}

TEST_F(GerberReaderTest, MultiQuadrantArcWithEqualEndsIsAFullCircle)
{
    ASSERT_EQ(1, Read(std::string(kInchHeader) + "D10*G75*X10000Y0D02*G03X10000Y0I-10000J0D01*M02*"));
    auto items = Items();
    ASSERT_EQ(1u, items.size());
    auto* arc = dynamic_cast<CDbArc*>(items[0]);
    ASSERT_NE(nullptr, arc);
    EXPECT_EQ(TPt<int>(0, 0), arc->GetCentre());
    // Angles are in thousandths of a degree. With equal ends the sweep may come out as 0 or as
    // 360000; both count as the full circle, and a partial sweep fails.
    EXPECT_EQ(360000,
              ArcSweepAngle(arc->GetStart(), arc->GetCentre(), arc->GetEnd(), arc->IsClockwise()) == 0
                  ? 360000
                  : ArcSweepAngle(arc->GetStart(), arc->GetCentre(), arc->GetEnd(), arc->IsClockwise()));
}

TEST_F(GerberReaderTest, ArcWithoutOffsetsIsDrawnAsLine)
{
    // I0J0 puts the centre on the start point, which leaves no radius to turn on, so the block
    // gives a straight draw to X10000.
    ASSERT_EQ(1, Read(std::string(kInchHeader) + "D10*X0Y0D02*G02X10000Y0I0J0D01*M02*"));
    auto items = Items();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(ITEM_DRAW, items[0]->GetType());
}

TEST_F(GerberReaderTest, SelectionBlockReadsNoCoordinates)
{
    // The coordinates in the block that selects D10 make no item of their own; the one flash is
    // that of the next block.
    ASSERT_EQ(1, Read(std::string(kInchHeader) + "X100Y200D10*X0Y0D03*M02*"));
    auto items = Items();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(TPt<int>(0, 0), items[0]->GetLocation());
}

TEST_F(GerberReaderTest, CommentsGoToTheLayer)
{
    // G04, G4 and G41 each yield a comment. The space after the code is kept here, unlike in a
    // block where the comment follows another G code.
    ASSERT_EQ(1, Read("G04 first*G4 second*G41 third*M02*"));
    const auto& c = Layer()->GetComments();
    ASSERT_EQ(3u, c.size());
    EXPECT_EQ(" first", c[0]);
    EXPECT_EQ(" second", c[1]);
}

TEST_F(GerberReaderTest, OverlongCoordinateStopsTheRead)
{
    // The number has 27 digits. The message shows the first 24 and then dots, and the read returns
    // 0 instead of going on.
    EXPECT_EQ(0, Read(std::string(kInchHeader) + "D10*X123456789012345678901234567Y0D03*"));
    EXPECT_EQ(1, LogCount("Improperly formatted coordinate data: 123456789012345678901234..."));
}

TEST_F(GerberReaderTest, OriginShiftBeyondTheUnitsKeepsItemsInRange)
{
    // The second flash lies 22 km out: the origin moves to it, and the first flash moves as far
    // as the int range lets it, never wrapping round to the other side.
    ASSERT_EQ(1,
              Read("%FSLAX66Y66*%%MOIN*%%ADD10C,0.010*%D10*X-5000000Y0D03*X900000000000Y0D03*"
                   "G75*X-1000000Y0D02*G03X-1000000Y0I-99000000J0D01*M02*"));
    auto items = Items();
    ASSERT_EQ(3u, items.size());
    // X900000000000 in 6.6 format is 900000 inches, about 2.29e12 units, far beyond an int. Seen
    // from an origin moved there, the first flash belongs near -2.29e12, so it must stop close to
    // the lowest int; a wrapped value could come out anywhere.
    EXPECT_LT(items[0]->GetLocation().x, -2000000000);
    EXPECT_EQ(0, items[1]->GetLocation().x);
    for (CDbItem* item : items) {
        const TRct<int> e = item->GetExtents();
        // The full circle has a radius of 99 inches, about 251 million units. Taken from a
        // position already near the lowest int, its left edge would wrap and turn the rectangle
        // inside out.
        EXPECT_LE(e.x1, e.x2);
    }
}

TEST_F(GerberReaderTest, DCodeOutsideTableIsRefused)
{
    // The refused selection does not stop the read, which still returns 1.
    ASSERT_EQ(1, Read(std::string(kInchHeader) + "D99999*X0Y0D03*M02*"));
    EXPECT_EQ(1, LogCount("D99999 is outside D10-D29999"));
}

TEST_F(GerberReaderTest, ParameterOutsidePercentIsTakenWithALogLine)
{
    // The first pair of '%' encloses only the format, so MOIN stands between two blocks. The flash
    // at 2540000 shows that the unit was applied; in millimetres X10000 would be 100000.
    ASSERT_EQ(1, Read("%FSLAX24Y24*%MOIN*%ADD10C,0.01*%D10*X10000Y0D03*M02*"));
    EXPECT_EQ(1, LogCount("RS-274X parameter found outside of a '%' delimited block: \"MOIN\""));
    auto items = Items();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(2540000, items[0]->GetLocation().x);
}

TEST_F(GerberReaderTest, RegionBecomesAFilledPolygon)
{
    ASSERT_EQ(
        1,
        Read(std::string(kInchHeader) + "D10*G36*X0Y0D02*X10000Y0D01*X10000Y10000D01*X0Y10000D01*X0Y0D01*G37*M02*"));
    auto items = Items();
    ASSERT_EQ(1u, items.size());
    auto* p = dynamic_cast<CDbPoly*>(items[0]);
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(p->IsRaster());
    EXPECT_EQ(TRct<int>(0, 0, 2540000, 2540000), p->GetOutline()->GetExtents());
}

TEST_F(GerberReaderTest, RegionContoursAreClosedAndLoseTheirZeroLengthArcs)
{
    // Each region gives one closed polygon: corners with the closing one, none an arc centre.
    const struct {
        const char* region;
        // Counts the closing corner too: three distinct points give 4, four give 5. A contour
        // already closed on its start gets no second closing corner, and a repeated point counts
        // once.
        int corners;
    } kCases[] = {
        {"G36*X0Y0D02*X10000Y0D01*X10000Y10000D01*G37*", 4},                          // left open
        {"G36*X0Y0D02*X10000Y0D01*X10000Y10000D01*X0Y0D01*G37*", 4},                  // closed on its start
        {"G36*X0Y0D02*X10000Y0D01*X10000Y0D01*X10000Y10000D01*X0Y10000D01*G37*", 5},  // a corner repeated
        // Single quadrant: an arc that ends where it starts has no length (in multi-quadrant mode
        // it is a full circle).
        {"G74*G36*X0Y0D02*X10000Y0D01*G03X10000Y0I0J5000D01*G01*X10000Y10000D01*X0Y0D01*G37*", 4},
        {"G74*G36*X0Y0D02*X10000Y0D01*G03X10000Y0I0J5000D01*G03X10000Y0I0J5000D01*G01*X10000Y10000D01*"
         "X0Y10000D01*G37*",
         5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.region);
        // In this order the fixture is left set up, so the framework's own TearDown after the test
        // still has a SetUp to match.
        TearDown();  // a fresh design for each
        SetUp();
        ASSERT_EQ(1, Read(std::string(kInchHeader) + "D10*" + c.region + "M02*"));
        auto items = Items();
        ASSERT_EQ(1u, items.size());
        auto* p = dynamic_cast<CDbPoly*>(items[0]);
        ASSERT_NE(nullptr, p);
        const CPolygon* outline = p->GetOutline();
        ASSERT_NE(nullptr, outline);
        EXPECT_EQ(c.corners, outline->GetCount());
        EXPECT_TRUE(outline->IsClosed());
        EXPECT_EQ(outline->GetCrns().front().Loc(), outline->GetCrns().back().Loc());
        // The extents below could not reveal a leftover arc centre: J5000 from X10000Y0 puts it at
        // (1, 0.5) inch, on the edge of the square.
        for (const CPolyCrn& crn : outline->GetCrns())
            EXPECT_FALSE(crn.IsArc());
        EXPECT_EQ(TRct<int>(0, 0, 2540000, 2540000), outline->GetExtents());
    }
}

TEST_F(GerberReaderTest, TwoPointRegionIsDiscardedWithAWarning)
{
    // The read itself succeeds; only the region is dropped, as its two points enclose no area.
    ASSERT_EQ(1, Read(std::string(kInchHeader) + "D10*G36*X0Y0D02*X10000Y0D01*G37*M02*"));
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(1, LogCount("Raster filled polygons with less than the minimum of 3 unique points detected."));
}

// The second layer's draw colour is palette slot 7, black: once the layer is read it shows in
// colours of its own, none of them the black background's; the other slots stay as they were.
TEST_F(GerberReaderTest, ALoadedLayerNeverDrawsInTheBackgroundsColour)
{
    std::ifstream in(PRADELIX_TEST_DATA "/../../resources/color.rgb");
    const std::string rgb{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(rgb.empty());
    // The colour table must be loaded before black is looked up by name.
    ProgramColors().Read(rgb, "color.rgb");
    const int black = ProgramColors().IndexFromName("black");
    GetDesignEnv().BkColor = black;
    Design().AssignDefaultColors(0);
    // Precondition of the test: the second layer starts out with the slot that clashes with the
    // background.
    ASSERT_EQ(Layer(1)->DrawColor, static_cast<uint32_t>(GetPaletteColor(7, true)));
    // Taken before the reads, to show afterwards that only the clashing colour was replaced.
    const uint32_t firstFlash = Layer(0)->FlashColor, firstDraw = Layer(0)->DrawColor;
    const uint32_t secondFlash = Layer(1)->FlashColor;
    const std::string text = std::string(kInchHeader) + "D10*X0Y0D02*X10000Y0D01*X0Y10000D03*M02*";
    ASSERT_EQ(Read(text, 0), 1);
    ASSERT_EQ(Read(text, 1), 1);
    EXPECT_EQ(Layer(1)->Visibility, 1);
    // Compares the colours themselves, since two different indexes can stand for the same colour.
    EXPECT_NE(ColorFromIndex(static_cast<int>(Layer(1)->DrawColor)), ColorFromIndex(black));
    // The replacement is the next palette slot, 8 in place of 7.
    EXPECT_EQ(Layer(1)->DrawColor, static_cast<uint32_t>(GetPaletteColor(8, true)));
    EXPECT_EQ(Layer(1)->FlashColor, secondFlash);
    EXPECT_EQ(Layer(0)->FlashColor, firstFlash);
    EXPECT_EQ(Layer(0)->DrawColor, firstDraw);
}

}  // namespace
