// PARTIDBYLIB: the block's lines fill the run settings, GO identifies the parts of the design's
// footprint library without prompts and sets $$STATUS; a bad tolerance stops the macro.
// FOOTPRINTID: the pads in a window become a part; a short list or an empty window makes nothing.
#include "MacroFixture.h"

#include <string>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

namespace {

// A small design for the identification to match: aperture 10 is a 0.5 mm round, layer 0 is top
// copper, footprint TP has one pin with that aperture, and two flashes of it give two places to
// find. Coordinates here are database units, 100000 to the millimetre, while the macro lines give
// inches, 2540000 units each.
class PartIdBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetDesignLayers(&LayerTableDesignLayers());
        SetPartGeometry(&m_geometry);
        SetPartCatalog(&FootPrintCatalog());
        CLayerTable& design = *GetLayerTable();
        ASSERT_TRUE(design.GetApertureList()->SetShape(10, ApShapeRound, 50000, 50000, 0, 0));
        design.GetLayer(0)->Type = LT_TOP;
        CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
        fp->name = "TP";
        std::vector<CPin> pins(1);
        pins[0].name = StringId("1");
        // The pin carries the code the pads are flashed with below, so TP fits both of them.
        pins[0].aperture = pins[0].placedAperture = 10;
        fp->SetPins(std::move(pins));
        fp->selected = 1;
        // The pads land at x = 100000 and 200000 with y = 100000, that is 1 mm and 2 mm across;
        // the FOOTPRINTID windows further down are chosen around these places.
        for (int k = 0; k < 2; ++k)
            design.GetLayer(0)->AddFlash(TPt<int>(100000 * (k + 1), 100000), 10, 0, 0, 0, false);
    }
    void TearDown() override
    {
        // Cleared before the fixture object goes: m_geometry is a member, and its address left
        // registered would dangle once the test is destroyed.
        SetPartCatalog(nullptr);
        SetPartGeometry(nullptr);
        SetDesignLayers(nullptr);
        MacroTest::TearDown();
    }
    // Wraps one library run at the given tolerance, which stays text so that a test can pass a
    // negative one. $st starts at -1, a value neither success (1) nor failure (0) gives, and takes
    // $$STATUS only after END, so a macro that stops early leaves the -1.
    static std::string Block(const std::string& tolerance)
    {
        return Wrap("SETGLOBAL $st = -1\nPARTIDBYLIB\nRUN2PIN $$NO\nTOLERANCE " + tolerance +
                    "\nREPORTUNIDENTIFIEDPADS $$NO\nGO\nEND\nSET $st = $$STATUS\n");
    }
    // Registered by address in SetUp, so it has to live as long as the fixture does.
    CPartGeometryProvider m_geometry;
};

TEST_F(PartIdBodiesTest, GoMakesThePartsAndTakesTheTolerance)
{
    Run(Block("0.001"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(GetLayerTable()->GetPartBlocks().size(), 2u);
    // 0.001 inch times 2540000 units per inch is 2540: the line's value is kept in database units,
    // not as typed.
    EXPECT_EQ(LastPartIdSettings().tolerance, 2540);
    EXPECT_TRUE(LastPartIdSettings().doNotPrompt);
}

// Nobody picks footprints in a macro: a footprint left unselected (as a loaded library leaves its
// footprints) is searched all the same.
TEST_F(PartIdBodiesTest, GoSearchesEveryFootprintOfTheLibrary)
{
    // Undoes the selection made in SetUp; the count of two parts below then shows that GO does not
    // depend on the flag.
    for (const auto& fp : GetFootPrintLibrary(*GetLayerTable()).footprints)
        fp->selected = 0;
    Run(Block("0.001"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(GetLayerTable()->GetPartBlocks().size(), 2u);
}

TEST_F(PartIdBodiesTest, ReportUnidentifiedPadsDecidesWhetherGoEndsWithTheReport)
{
    const std::pair<const char*, int> cases[] = {{"$$NO", 0}, {"$$YES", 1}};
    for (const auto& [value, calls] : cases) {
        SCOPED_TRACE(value);
        // A fresh counter per case, which the installed callback raises through a reference.
        int made = 0;
        InstallUnidentifiedPadsReport([&](CLayerTable&, bool, bool) { ++made; });
        // Written out here because Block fixes REPORTUNIDENTIFIEDPADS to $$NO, the very value this
        // test varies.
        Run(Wrap(std::string("SETGLOBAL $st = -1\nPARTIDBYLIB\nRUN2PIN $$NO\nTOLERANCE 0.001\nREPORTUNIDENTIFIEDPADS ") +
                 value + "\nGO\nEND\nSET $st = $$STATUS\n"));
        // Uninstalled before the first ASSERT: a failing one returns from the test, and the
        // callback would then refer to a counter that no longer exists.
        InstallUnidentifiedPadsReport({});
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(made, calls);
        EXPECT_EQ(LastPartIdSettings().reportUnidentifiedPads, calls == 1);
    }
}

TEST_F(PartIdBodiesTest, ANegativeToleranceStopsTheMacroBeforeAnyPart)
{
    Run(Block("-0.001"));
    EXPECT_NE(LastMacroError(), 0);
    // The same block with a positive tolerance makes two parts, so an empty list shows that the
    // stop came before any were placed.
    EXPECT_TRUE(GetLayerTable()->GetPartBlocks().empty());
}

// Pads 1.25 mm apart with 1.00 and 1.27 mm footprints, both within 0.3 mm: the plain run takes the
// smaller pitch first, the two-pin check the nearer pin distance.
TEST_F(PartIdBodiesTest, Run2PinDecidesBetweenFootprintsOfOnePadPair)
{
    struct Case {
        const char* flag;
        const char* footprint;
    } cases[] = {{"$$NO", "C1000"}, {"$$YES", "C1270"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Runs the fixture's own teardown and setup by hand so that the second case starts without
        // the first one's footprints, pads and parts. The framework's final TearDown then matches
        // the last SetUp.
        TearDown();
        SetUp();
        // Fetched after SetUp in each round, as a reference taken before it could belong to the
        // previous design.
        CLayerTable& design = *GetLayerTable();
        // A code of its own, 0.6 by 0.7 mm, keeps these pads apart from the round ones that TP
        // matches.
        ASSERT_TRUE(design.GetApertureList()->SetShape(11, ApShapeRectangle, 60000, 70000, 0, 0));
        for (const auto& [name, distance] : {std::pair<const char*, int>{"C1000", 100000}, {"C1270", 127000}}) {
            CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
            fp->name = name;
            std::vector<CPin> pins(2);
            for (size_t i = 0; i < pins.size(); ++i) {
                pins[i].name = StringId(std::to_string(i + 1));
                // Pin 1 sits at the origin and pin 2 at the footprint's pitch: 100000 for C1000,
                // 127000 for C1270.
                pins[i].location = TPt<int>(static_cast<int>(i) * distance, 0);
                pins[i].aperture = pins[i].placedAperture = 11;
            }
            fp->SetPins(std::move(pins));
            fp->selected = 1;
        }
        design.GetLayer(0)->AddFlash(TPt<int>(0, 500000), 11, 0, 0, 0, false);
        design.GetLayer(0)->AddFlash(TPt<int>(125000, 500000), 11, 0, 0, 0, false);
        // 0.0118 inch is 29972 units. The pads are 125000 apart, so C1000 is off by 25000 and
        // C1270 by 2000: both pass, and only the RUN2PIN flag decides.
        Run(Wrap(std::string("PARTIDBYLIB\nRUN2PIN ") + c.flag + "\nTOLERANCE 0.0118\nGO\nEND\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        const CFootPrint* expected = GetFootPrintLibrary(design).FindFootPrintByName(c.footprint);
        ASSERT_NE(expected, nullptr);
        // The fixture's two round pads become TP parts in the same run; they are left out by
        // footprint number so that only the part on the new pair is judged.
        const auto testPoint = static_cast<uint32_t>(GetFootPrintLibrary(design).FindFootPrintByName("TP")->number);
        int onPair = 0;
        for (const CPartBlock* part : design.GetPartBlocks())
            if (part->FootPrintId != testPoint) {
                ++onPair;
                EXPECT_EQ(part->FootPrintId, static_cast<uint32_t>(expected->number));
            }
        // Exactly one: a second part on the same two pads would mean that both footprints had been
        // placed.
        EXPECT_EQ(onPair, 1);
    }
}

// True only when one entry equals the text in full; a message that merely contains it does not
// count.
bool LoggedLine(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text == text)
            return true;
    return false;
}

TEST_F(PartIdBodiesTest, FootprintIdMakesThePartOfThePadsInTheWindow)
{
    struct Case {
        // In inches: the first window spans 76200 to 228600 by 76200 to 127000 units and holds
        // both round pads, while the last one starts at 2540000, far beyond them.
        const char* window;
        int status;
        size_t parts;
        const char* logged;
    } cases[] = {
        {"0.03, 0.03, 0.09, 0.05", 1, 1, nullptr},
        {"0.03, 0.03, 0.09", 0, 0, "FOOTPRINTID: a window needs four values (x1, y1, x2, y2); nothing is identified."},
        {"1, 1, 2, 2", 0, 0, "FOOTPRINTID: no pads of the top or bottom copper in the window; nothing is identified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        TearDown();
        SetUp();
        Run(Wrap(std::string("SETGLOBAL $st = -1\nFOOTPRINTID ") + c.window + "\nSET $st = $$STATUS\n"));
        // The refused windows are not errors: the macro runs on, and only $$STATUS 0 and the log
        // tell that nothing was made.
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("st"), c.status);
        EXPECT_EQ(GetLayerTable()->GetPartBlocks().size(), c.parts);
        // The successful case has no message, and building a std::string from its null pointer
        // would be undefined behaviour.
        if (c.logged) {
            EXPECT_TRUE(LoggedLine(c.logged));
        }
    }
    // The pads of the window (two 0.5 mm rounds 1 mm apart) made a footprint of their own.
    TearDown();
    // Starts over so that the library holds TP alone before the run, which makes the count of 2
    // below mean one new footprint.
    SetUp();
    Run(Wrap("FOOTPRINTID 0.03, 0.03, 0.09, 0.05\n"));
    const CFootPrintLibrary& library = GetFootPrintLibrary(*GetLayerTable());
    ASSERT_EQ(library.GetCount(), 2u);
    int twoPins = 0;
    // TP has a single pin, so the one footprint with two pins must be the new one.
    for (const auto& fp : library.footprints)
        twoPins += fp->GetPinCount() == 2 ? 1 : 0;
    EXPECT_EQ(twoPins, 1);
}

// The shipped definitions find a pair of 0603 pads; the round pads of the fixture are no chip.
TEST_F(PartIdBodiesTest, ByPackageGoUsesThePackageDefinitions)
{
    pxtest::TempFolder own("partidbypackage");
    SetApplicationDataFolder(own.Path());
    CLayerTable& design = *GetLayerTable();
    // 35 by 32 thousandths of an inch, 88900 by 81280 units; the second pad follows 62 thousandths
    // (157480 units) further up.
    ASSERT_TRUE(design.GetApertureList()->SetShape(11, ApShapeRectangle, 35 * 2540, 32 * 2540, 0, 0));
    design.GetLayer(0)->AddFlash(TPt<int>(500000, 500000), 11, 0, 0, 0, false);
    design.GetLayer(0)->AddFlash(TPt<int>(500000, 500000 + 62 * 2540), 11, 0, 0, 0, false);
    Run(Wrap("SETGLOBAL $st = -1\nPARTIDBYPACKAGE\nRUN2PIN $$NO\nTOLERANCE 0.001\nGO\nEND\nSET $st = $$STATUS\n"));
    // Put back before the asserts, because a failing ASSERT leaves the test at once and later
    // tests would keep the temporary folder.
    SetApplicationDataFolder({});
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    // One part for the rectangular pair; were the two round pads taken for a chip as well, there
    // would be two.
    ASSERT_EQ(design.GetPartBlocks().size(), 1u);
    EXPECT_TRUE(LastPartIdSettings().doNotPrompt);
}

}  // namespace
