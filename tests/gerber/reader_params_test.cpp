// RS-274-X parameters and the polarity layers they start, over a real layer table.
#include "ReaderFixture.h"
#include "apertures/ApMacro.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

constexpr const char* kParamsHeader = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%D10*";

// With composites on, a polarity change after something has been drawn starts a new layer: the
// dark flash stays on layer 2 and the clear one goes to layer 3. Polarity then belongs to the
// layer, 1 for dark and 0 for clear.
TEST_F(GerberReaderTest, PolarityChangesMakeCompositeLayers)
{
    format->createComposites = 1;
    ASSERT_EQ(1, Read(std::string(kParamsHeader) + "X0Y0D03*%LPC*%X10000Y0D03*M02*", 2));
    CLayer* first = Layer(2);
    CLayer* second = Layer(3);
    EXPECT_EQ("DARK3_1", first->LyrName);
    EXPECT_EQ("CLEAR3_2", second->LyrName);
    EXPECT_EQ(LT_COMPOSITE, first->Type);
    EXPECT_EQ(LT_COMPOSITE, second->Type);
    EXPECT_EQ(1, first->Polarity);
    EXPECT_EQ(0, second->Polarity);
    EXPECT_EQ(1u, Items(2).size());
    EXPECT_EQ(1u, Items(3).size());
    EXPECT_NE(first->ID, second->ID);
}

// With composites off, the three flashes share one layer and each item carries its own clear mark.
// The layer's polarity stays 1 even though a clear item lies on it, so a caller has to look at the
// items.
TEST_F(GerberReaderTest, PolarityWithoutCompositesMarksItemsClear)
{
    format->createComposites = 0;
    ASSERT_EQ(1, Read(std::string(kParamsHeader) + "X0Y0D03*%LPC*%X10000Y0D03*%LPD*%X20000Y0D03*M02*"));
    auto items = Items();
    ASSERT_EQ(3u, items.size());
    EXPECT_FALSE(items[0]->IsClear());
    EXPECT_TRUE(items[1]->IsClear());
    EXPECT_FALSE(items[2]->IsClear());
    EXPECT_EQ(1, Layer()->Polarity);
}

// The clear statement comes before any item, so there is nothing to split off: the target layer
// itself turns to polarity 0 and layer 1 stays empty.
TEST_F(GerberReaderTest, ClearFirstStatementInsertsNoLayer)
{
    format->createComposites = 1;
    ASSERT_EQ(1, Read("%LPC*%" + std::string(kParamsHeader) + "X0Y0D03*M02*"));
    EXPECT_EQ(0, Layer()->Polarity);
    EXPECT_TRUE(Layer(1)->IsEmpty(true));
}

TEST_F(GerberReaderTest, ScaleFactorCases)
{
    // A refused factor leaves the flash at 2540000, one inch; only the equal, positive pair 0.5
    // and 0.5 halves it to 1270000. A statement with A alone counts as unequal scaling, not as the
    // same factor for both axes.
    struct Case {
        const char* sf;
        const char* log;
    } cases[] = {
        {"%SFA2B3*%", "Independent X/Y scaling not supported. Scaling disabled."},
        {"%SFA2*%", "Independent X/Y scaling not supported. Scaling disabled."},
        {"%SFA0B0*%", "Scaling factor of <= 0.0 not supported. Scaling disabled."},
        {"%SFA0.5B0.5*%", "Scaling enabled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sf);
        // Each case expects its message exactly once, so lines logged by earlier cases must go
        // first.
        ResetLogList();
        CGerberReader r;
        CLayer* l = Layer();
        // Items().back() has to be this case's flash, so the layer is emptied before each read.
        l->Clear(false);
        l->importFormat = format;
        const std::string text = std::string(kParamsHeader) + c.sf + "X10000Y0D03*M02*";
        CMemoryByteSource source(text);
        ASSERT_EQ(1, r.Read(source, l, nullptr, false, 0, "t.gbr"));
        EXPECT_EQ(1, LogCount(c.log));
        const bool scaled = std::string(c.sf) == "%SFA0.5B0.5*%";
        EXPECT_EQ(scaled ? 1270000 : 2540000, Items().back()->GetLocation().x);
    }
}

TEST_F(GerberReaderTest, ImageRotationMirrorAndOffset)
{
    // The flash starts at (1, 0) inch. IR turns it counter-clockwise by quarter turns, and 45
    // degrees leaves it in place. MI with A1 negates x. OF and IO add inches: 0.5 gives 1270000
    // and 0.25 gives 635000. ASAYBX swaps the axes, so the X data lands on y.
    struct Case {
        const char* params;
        TPt<int> at;
    } cases[] = {
        {"%IR90*%", TPt<int>(0, 2540000)},
        {"%IR45*%", TPt<int>(2540000, 0)},
        {"%IR270*%", TPt<int>(0, -2540000)},
        {"%MIA1B0*%", TPt<int>(-2540000, 0)},
        {"%OFA0.5B0.25*%", TPt<int>(2540000 + 1270000, 635000)},
        {"%IOA1B0*%", TPt<int>(5080000, 0)},
        {"%ASAYBX*%", TPt<int>(0, 2540000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        CGerberReader r;
        CLayer* l = Layer();
        l->Clear(false);
        l->importFormat = format;
        const std::string text = std::string(kParamsHeader) + c.params + "X10000Y0D03*M02*";
        CMemoryByteSource source(text);
        ASSERT_EQ(1, r.Read(source, l, nullptr, false, 0, "t.gbr"));
        EXPECT_EQ(c.at, Items().back()->GetLocation());
    }
}

// RO turns the layer counter-clockwise about the origin by any angle, on top of IR.
TEST_F(GerberReaderTest, LayerRotationTurnsByAnyAngle)
{
    // At 45 degrees both coordinates are 2540000 * 0.70710678 = 1796051.2, rounded to 1796051.
    // IR90 followed by RO90 adds up to a half turn, which puts the flash at -2540000 on x.
    struct Case {
        const char* params;
        TPt<int> at;
    } cases[] = {
        {"%RO45*%", TPt<int>(1796051, 1796051)}, {"%RO90*%", TPt<int>(0, 2540000)},
        {"%RO-90*%", TPt<int>(0, -2540000)},     {"%IR90*%%RO90*%", TPt<int>(-2540000, 0)},
        {"%RO0*%", TPt<int>(2540000, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        CGerberReader r;
        CLayer* l = Layer();
        l->Clear(false);
        l->importFormat = format;
        const std::string text = std::string(kInchHeader) + c.params + "X10000Y0D03*M02*";
        CMemoryByteSource source(text);
        ASSERT_EQ(1, r.Read(source, l, nullptr, false, 0, "t.gbr"));
        EXPECT_EQ(c.at, Items().back()->GetLocation());
    }
}

// IJ moves the whole image once it is read: lower left (L, or an axis left out) to the axis, an
// offset to that distance from it, centred (C) by half the image's size.
TEST_F(GerberReaderTest, ImageJustifyMovesTheWholeImage)
{
    // Flashes at (1, 1) and (3, 2) inches of a 0.010 inch circle; their sizes count, so the
    // items must find their apertures through their layers.
    SetDesignLayers(&LayerTableDesignLayers());
    // The circle's radius is 12700, so an image whose lower left touches an axis has its first
    // centre at 12700. B.5 adds 1270000 to that. The image measures 5105400 by 2565400; centring
    // adds half of it to the flash's own 2540000: 2540000 + 2552700 = 5092700 and 2540000 +
    // 1282700 = 3822700.
    struct Case {
        const char* params;
        TPt<int> first;
    } cases[] = {
        {"%IJAL*%", TPt<int>(12700, 12700)},
        {"%IJB.5*%", TPt<int>(12700, 1282700)},
        {"%IJACBC*%", TPt<int>(5092700, 3822700)},
        {"%IJA0.25BL*%", TPt<int>(635000 + 12700, 12700)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        CGerberReader r;
        CLayer* l = Layer();
        l->Clear(false);
        l->importFormat = format;
        const std::string text = std::string(kInchHeader) + c.params + "X10000Y10000D03*X30000Y20000D03*M02*";
        CMemoryByteSource source(text);
        ASSERT_EQ(1, r.Read(source, l, nullptr, false, 0, "t.gbr"));
        auto items = Items();
        ASSERT_EQ(2u, items.size());
        EXPECT_EQ(c.first, items[0]->GetLocation());
        // The distance between the flashes, two inches by one, must survive: justification shifts
        // the image and never stretches it.
        EXPECT_EQ(c.first + TPt<int>(5080000, 2540000), items[1]->GetLocation());
    }
    SetDesignLayers(nullptr);
}

// Units may change in the middle of a file: each aperture takes the units in force where it is
// defined, each coordinate those in force where it is read.
TEST_F(GerberReaderTest, UnitsChangedInTheMiddleOfTheFile)
{
    // With three decimals X1000 is 1.000, which is 2540000 in inches and 100000 in millimetres.
    // G70 and G71 switch units just as MO does. D11 keeps its 1.25 mm, 125000, although inches are
    // in force again by the time it is flashed.
    ASSERT_EQ(1,
              Read("%FSLAX23Y23*%%MOIN*%%ADD10C,0.050*%%MOMM*%%ADD11C,1.250*%%MOIN*%%ADD12C,0.025*%"
                   "%AMDISC*1,1,0.1,0,0*%%ADD13DISC*%"
                   "D10*X1000Y0D03*G71*D11*X1000Y0D03*G70*D12*X1000Y0D03*D13*X2000Y0D03*M02*"));
    EXPECT_EQ(127000, Apertures().GetAt(10)->GetWidth());
    EXPECT_EQ(125000, Apertures().GetAt(11)->GetWidth());
    EXPECT_EQ(63500, Apertures().GetAt(12)->GetWidth());
    EXPECT_EQ(254000, Apertures().GetAt(13)->GetWidth());
    auto items = Items();
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ(2540000, items[0]->GetLocation().x);
    EXPECT_EQ(100000, items[1]->GetLocation().x);
    EXPECT_EQ(2540000, items[2]->GetLocation().x);
}

TEST_F(GerberReaderTest, FormatStatementFields)
{
    ASSERT_EQ(1, Read("%FSTIX34Y34*%M02*"));
    EXPECT_EQ(kModeIncremental, format->mode);
    EXPECT_EQ(kZeroTrailing, format->zeroSuppression);
    EXPECT_EQ(3, format->integerDigits);
    EXPECT_EQ(4, format->decimalDigits);
}

TEST_F(GerberReaderTest, DuplicateMacroKeepsTheFirstWithTheConfigurationBit)
{
    // The two BOX macros differ in their primitive, 21 and then 1, so the code that is left tells
    // which definition won. The duplicate is logged but does not fail the read.
    GetEnvironment().Flags |= kCfgFirstMacroWins;
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%%AMBOX*21,1,0.1,0.1,0,0,0*%%AMBOX*1,1,0.5,0,0*%M02*"));
    EXPECT_EQ(1, LogCount("Duplicate Aperture Macro name: \"BOX\". Secondary definition(s) discarded."));
    tagAPMACRO* m = Apertures().FindOrAddMacro("BOX", 0);
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(1u, m->prims.size());
    EXPECT_EQ(21, m->prims[0].code);
}

TEST_F(GerberReaderTest, OverlongMacroNameIsRefused)
{
    // A name of 300 characters is too long. The macro is dropped with a message, and the read
    // still succeeds.
    const std::string name(300, 'M');
    ASSERT_EQ(1, Read("%AM" + name + "*1,1,0.5,0,0*%M02*"));
    EXPECT_EQ(1, LogCount("Aperture macro name refused"));
    EXPECT_EQ(nullptr, Apertures().FindOrAddMacro(name, 0));
}

// The lowest and the highest D-code a file may define, each flashed with its own aperture; the
// design's other layers, left empty, hold no arena.
TEST_F(GerberReaderTest, LowestAndHighestDCodesFlashTheirOwnApertures)
{
    ASSERT_EQ(1, Read(std::string(kInchHeader) +
                      "%ADD29999R,0.020X0.030*%D10*X10000Y10000D03*D29999*X20000Y20000D03*D10*X30000Y30000D03*M02*"));
    auto items = Items();
    ASSERT_EQ(3u, items.size());
    // D10 is 0.010 inch, 25400; D29999 is 0.020 by 0.030 inch, 50800 by 76200. The third flash
    // returns to D10, so a selection stuck on the high code would show.
    const int widths[] = {25400, 50800, 25400}, heights[] = {25400, 76200, 25400};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const CAperture* ap = Apertures().GetAt(items[i]->GetDCodeValue());
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetWidth(), widths[i]);
        EXPECT_EQ(ap->GetHeight(), heights[i]);
    }
    EXPECT_EQ(items[0]->GetDCodeValue(), 10);
    EXPECT_EQ(0, LogCount("outside the D-code range"));
    // The empty layer has a store but no arena, so arenas are only taken once items need them.
    ASSERT_NE(Layer(1)->GetStore(), nullptr);
    EXPECT_EQ(Layer(1)->GetStore()->GetArenaCount(), 0);
    EXPECT_GE(Layer(0)->GetStore()->GetArenaCount(), 1);
}

TEST_F(GerberReaderTest, MacroApertureFlashes)
{
    // $1 takes the first value of the aperture definition, here 0.05, so the macro only has a size
    // once D11 is defined from it.
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%%AMDOT*1,1,$1,0,0*%%ADD11DOT,0.05*%D11*X10000Y10000D03*M02*"));
    auto items = Items();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(11, items[0]->GetDCodeValue());
    EXPECT_TRUE(Apertures().IsShapeDefined(11));
}

// The rectangular thermal macro of FreePCB's Gerber output (testdata freepcb-fcpoly-test): its
// centres are written as "0-$1/2-$4", which only the format's precedence reads right.
TEST_F(GerberReaderTest, MacroExpressionsTakeTheFormatsPrecedence)
{
    // For 0.1X0.08X0.02, $4 is 0.02 / 2 = 0.01. The x centre 0-$1/2-$4 is then 0 - 0.05 - 0.01 =
    // -0.06 and each pad is 0.1 - 0.02 = 0.08 wide, so the outer edges lie at +-0.1.
    ASSERT_EQ(1,
              Read("%FSLAX24Y24*%%MOIN*%%AMRECTHERM*\n$4=$3/2*\n"
                   "21,1,$1-$3,$2-$3,0-$1/2-$4,0-$2/2-$4,0*\n21,1,$1-$3,$2-$3,0-$1/2-$4,$2/2+$4,0*\n"
                   "21,1,$1-$3,$2-$3,$1/2+$4,0-$2/2-$4,0*\n21,1,$1-$3,$2-$3,$1/2+$4,$2/2+$4,0*%\n"
                   "%ADD15RECTHERM,0.1X0.08X0.02*%D15*X0Y0D03*M02*"));
    EXPECT_EQ(0, LogCount("only one operator is evaluated"));
    // Four 0.08 x 0.06 in pads centred at (+-0.06, +-0.05) in: 0.2 x 0.16 in in all.
    EXPECT_EQ(508000, Apertures().GetWidth(15));
    EXPECT_EQ(406400, Apertures().GetHeight(15));
}

// Only the plain name inc.gbr is read, from the folder of the layer's file; a name with a path,
// relative or absolute, is refused. The including message appears for all three, so it does not
// show that a file was read.
TEST_F(GerberReaderTest, IncludeFileReadsBesideTheFileOnly)
{
    WriteFile("inc.gbr", "%ADD12C,0.02*%");
    WriteFile("self.gbr", "%IFself.gbr*%");
    const std::string main = std::string(kParamsHeader) + "%IFinc.gbr*%%IF../inc.gbr*%%IF/etc/passwd*%D12*X0Y0D03*M02*";
    Layer()->SetFile((Folder() + "/main.gbr").c_str());
    ASSERT_EQ(1, Read(main));
    EXPECT_TRUE(Apertures().IsShapeDefined(12));
    EXPECT_EQ(2, LogCount("Include file refused (not a plain file name)"));
    EXPECT_EQ(3, LogCount("Including file"));
}

TEST_F(GerberReaderTest, SelfIncludeIsRefused)
{
    // The text comes from memory, so the layer's file name is what makes self.gbr an include of
    // itself.
    Layer()->SetFile((Folder() + "/self.gbr").c_str());
    ASSERT_EQ(1, Read("%IFself.gbr*%M02*"));
    EXPECT_EQ(1, LogCount("Include file refused (the file includes itself)"));
}

TEST_F(GerberReaderTest, NestedIncludeIsRefused)
{
    // Includes go one level deep. The statement for b.gbr is refused, but the rest of a.gbr is
    // still read: D13 gets defined and D14 does not.
    WriteFile("a.gbr", "%IFb.gbr*%%ADD13C,0.02*%");
    WriteFile("b.gbr", "%ADD14C,0.02*%");
    Layer()->SetFile((Folder() + "/main.gbr").c_str());
    ASSERT_EQ(1, Read("%IFa.gbr*%M02*"));
    EXPECT_TRUE(Apertures().IsShapeDefined(13));
    EXPECT_FALSE(Apertures().IsShapeDefined(14));
    EXPECT_EQ(1, LogCount("Include file refused (inside an include file)"));
}

TEST_F(GerberReaderTest, CtrlZInIncludeEndsOnlyTheInclude)
{
    // The byte 0x1a ends the include, so D16 after it is not read, while the main file goes on to
    // select and flash D15. The % after the escape is no hex digit and so cannot become part of
    // it.
    WriteFile("z.gbr", std::string("%ADD15C,0.02*%\x1a%ADD16C,0.02*%"));
    Layer()->SetFile((Folder() + "/main.gbr").c_str());
    ASSERT_EQ(1, Read(std::string(kParamsHeader) + "%IFz.gbr*%D15*X0Y0D03*M02*"));
    EXPECT_TRUE(Apertures().IsShapeDefined(15));
    EXPECT_FALSE(Apertures().IsShapeDefined(16));
    EXPECT_EQ(1u, Items().size());
}

}  // namespace

namespace {

TEST_F(GerberReaderTest, Fire9000HeaderDefinesApertures)
{
    // This text has no format statement, so the number format must be set before the read. The
    // apertures are defined inside G04 statements.
    format->dialect = kDialectFire9000;
    format->integerDigits = 2;
    format->decimalDigits = 4;
    format->zeroSuppression = kZeroLeading;
    format->mode = kModeAbsolute;
    ASSERT_EQ(1, Read("G04%APR,100.*G04%A10:CIR,50,X0,Y0:EOA.*D10*X10000Y0D03*M02*"));
    ASSERT_TRUE(Apertures().IsShapeDefined(10));
    // A size of 50 at 100 to the inch is 0.5 inch, 1270000.
    EXPECT_EQ(1270000, Apertures().GetWidth(10));
    auto items = Items();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(10, items[0]->GetDCodeValue());
}

TEST_F(GerberReaderTest, EieStatementsSetTheFormatAndDefineApertures)
{
    // Only the dialect is set beforehand; digits, zero suppression and units must come from the DF
    // statement. With its 2.4 format X10000 is one inch again.
    format->dialect = kDialectEIE;
    ASSERT_EQ(1, Read("%DF24LAE*%%LAD10C0.05*%D10*X10000Y10000D03*M02*"));
    EXPECT_EQ(2, format->integerDigits);
    EXPECT_EQ(4, format->decimalDigits);
    EXPECT_EQ(kZeroLeading, format->zeroSuppression);
    EXPECT_EQ(0, format->metric);
    auto items = Items();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(TPt<int>(2540000, 2540000), items[0]->GetLocation());
    EXPECT_TRUE(Apertures().IsShapeDefined(items[0]->GetDCodeValue()));
}

}  // namespace
