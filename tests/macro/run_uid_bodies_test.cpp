// RUNUID: the function numbers, the aperture measures, arc splitting and arc removal with their
// limits, the part-height queries and the part height report with its file name.
#include "MacroFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartHeights.h"
#include "appsvc/Options.h"
#include "stencil/StencilShapeSet.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/external/ExternalNets.h"

namespace {

// Converts inches to database units, 2540000 to the inch, so Db(0.01) is 25400. It rounds, because
// a product such as 0.05 * 2540000 can fall just under the whole number and a plain cast would
// lose a unit.
int Db(double inches) { return static_cast<int>(std::lround(inches * 2540000.0)); }

// Stands in for the shell so that a test decides the design's path and the outcome of a border
// clip. Tests set path or clipText through the fixture's shell before the run.
struct CDesignNamedShell : CQuietMacroShell {
    std::string path;
    std::string DesignPath() override { return path; }
    // The clip's answer and what it was asked.
    bool ClipToBorderPolygons(bool outside, int size, int border, int clip, int minSize, std::string& text) override
    {
        // Kept in parameter order with the bool as 1 or 0, so a test can compare the whole call
        // with one vector.
        clipAsked = {outside ? 1 : 0, size, border, clip, minSize};
        text = clipText;
        // An empty clipText means success; otherwise the same text is both the failure and its
        // reason.
        return clipText.empty();
    }
    std::string clipText;
    std::vector<int> clipAsked;
};

class RunUidTest : public MacroShellTest<CDesignNamedShell> {
protected:
    void SetUp() override
    {
        MacroShellTest::SetUp();
        // The recorder is installed after the base set-up, so labels holds what the test's own
        // steps and runs record.
        SetUndoRecorder(&undo);
    }
    void TearDown() override
    {
        // The global pointer is cleared first, because undo is a member of this fixture and is
        // destroyed with it.
        SetUndoRecorder(nullptr);
        MacroShellTest::TearDown();
    }
    // Wraps the lines of a test in a whole macro. The three globals start at -1, a value the tests
    // never expect back, so an untouched variable cannot pass for a result of 0. $st takes
    // $$STATUS last, directly after the tested lines.
    static std::string Body(const std::string& lines)
    {
        return Wrap("SETGLOBAL $st = -1\nSETGLOBAL $v = -1\nSETGLOBAL $w = -1\n" + lines + "SET $st = $$STATUS\n");
    }
    // Macros number layers from 1 and the table from 0, so Layer(1) is GetLayer(0).
    static CLayer* Layer(int n) { return GetLayerTable()->GetLayer(n - 1); }
    // Counts the items of one type on a layer. A slot can be null or without a live item, so the
    // slot count alone says nothing about how many items there are.
    static int Live(CLayer* l, int type)
    {
        int n = 0;
        for (std::int64_t i = 0; i < l->GetSlotCount(); ++i)
            if (CItemSlot* s = l->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == type)
                ++n;
        return n;
    }
    // The same filter as Live, returning the items in slot order. The pointers belong to the
    // layer, so tests collect them again after a run that may replace items.
    static std::vector<CDbItem*> Items(CLayer* l, int type)
    {
        std::vector<CDbItem*> out;
        for (std::int64_t i = 0; i < l->GetSlotCount(); ++i)
            if (CItemSlot* s = l->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == type)
                out.push_back(s->item);
        return out;
    }
    // Registers a part with the layer table on the given side. The Id is taken first because the
    // designator is built from it, which keeps the names of several parts distinct.
    static void AddPart(bool top, double heightInches)
    {
        auto* part = new CPartBlock(GetLayerTable());
        part->Id = TakeNextPartId();
        part->RefDes = "U" + std::to_string(part->Id);
        part->Top = top;
        part->Height = Db(heightInches);
        GetLayerTable()->RegisterBlock(part);
    }
    // Every frame's label, nested ones too: the run's own frame holds the function's.
    struct CAllFrames : CNullUndoRecorder {
        // The item updates' own frames inside left out.
        void EndUndoFrame(const char* label) override
        {
            if (std::string(label ? label : "") != "Update Item")
                labels.emplace_back(label ? label : "");
        }
        // Grows over all runs of a test; one that compares the whole list after several runs has
        // to clear it first.
        std::vector<std::string> labels;
    } undo;
};

TEST_F(RunUidTest, UnknownNumbersAnswerZeroAndTheNotAvailableOnesStop)
{
    // The status is set to 1 beforehand, so the 0 read back must come from the unknown number and
    // not from a status that was already 0.
    Run(Body("SET $$STATUS = 1\nRUNUID 999\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    for (const char* code : {"1011", "1016"}) {
        SCOPED_TRACE(code);
        Run(Body(std::string("RUNUID ") + code + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
}

// D10 is a circle 0.1 inch across and D11 a ring of 0.2 outside and 0.1 inside. 1001 gives the
// area, 1002 the outer circumference and 1003 the outer and inner circumferences added, for D11
// about 0.628 + 0.314 = 0.942. A code that is undefined or not whole gives 0 with status 0 and
// does not stop the macro.
TEST_F(RunUidTest, ApertureMeasuresOfDefinedAndUndefinedDCodes)
{
    CApertureList& aps = *GetLayerTable()->GetApertureList();
    aps.SetAperture(10, new CApRound(Db(0.1)));
    aps.SetAperture(11, new CApDonut(Db(0.2), Db(0.1), 0));
    struct Case {
        const char* line;
        double value;  // of $v
        double status;
    };
    const double pi = 3.14159265358979;
    const Case cases[] = {
        {"RUNUID 1001, 10, $v", pi * 0.05 * 0.05, 1},
        {"RUNUID 1002, 10, $v", pi * 0.1, 1},
        {"RUNUID 1003, 11, $v", pi * 0.2 + pi * 0.1, 1},
        {"RUNUID 1002, 11, $v", pi * 0.2, 1},
        {"RUNUID 1001, 55, $v", 0, 0},  // not defined
        {"RUNUID 1001, 10.5, $v", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Body(std::string(c.line) + "\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_NEAR(Number("v"), c.value, 1e-3);
        EXPECT_EQ(Number("st"), c.status);
    }
    // An out variable the line makes is a number.
    Run(Body("RUNUID 1002, 10, $fresh\nSET $w = $fresh\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_NEAR(Number("w"), pi * 0.1, 1e-3);
    // Exactly three values are accepted; one too few and one too many both stop the macro.
    Run(Body("RUNUID 1001, 10\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    Run(Body("RUNUID 1001, 10, $v, 4\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

// An arc of 359 degrees (to the thousandth) stays whole, one just over and a full circle split into
// halves; the polygon's full-circle edge splits the same way.
TEST_F(RunUidTest, SplitArcsByDefaultSplitsOnlyArcsOverThreeHundredFiftyNineDegrees)
{
    CLayer* l = Layer(1);
    const TPt<int> c(0, 0), s(Db(1), 0);
    // Gives the point at an angle on the one-inch circle. At that radius a thousandth of a degree
    // is about 44 units, so rounding to whole units cannot blur 358.999 into 359.002.
    auto at = [&](double degrees) {
        const double a = degrees * 3.14159265358979 / 180.0;
        return TPt<int>(static_cast<int>(std::lround(Db(1) * std::cos(a))),
                        static_cast<int>(std::lround(Db(1) * std::sin(a))));
    };
    ASSERT_TRUE(l->AddArc(s, c, at(358.999), false, 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddArc(s, c, at(359.002), false, 10, 0, 0, 0, false));
    // Start and end coincide, which makes a full circle, here clockwise to cover the other
    // direction as well.
    ASSERT_TRUE(l->AddArc(s, c, s, true, 10, 0, 0, 0, false));
    // A polygon arc is a centre corner, flagged true, between its two end corners. With both ends
    // at x = 3 and the centre at x = 2 this is a full circle of one inch radius.
    CDbPoly circle;
    circle.AddCorner(TPt<int>(Db(3), 0), false, false);
    circle.AddCorner(TPt<int>(Db(2), 0), true, false);
    circle.AddCorner(TPt<int>(Db(3), 0), false, false);
    ASSERT_TRUE(l->AddItem(&circle, 0, false, false));
    Run(Body("RUNUID 1005\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    // The 359-degree arc stays; the others are now halves of about 180 degrees.
    const std::vector<CDbItem*> arcs = Items(l, ITEM_ARC);
    // One arc left whole plus two halves from each of the other two.
    ASSERT_EQ(arcs.size(), 5u);
    int whole = 0;
    long long total = 0;
    for (CDbItem* item : arcs) {
        auto* a = static_cast<CDbArc*>(item);
        // The sweep is in thousandths of a degree. The halves of 359.002 are about 179501, which
        // is why the tolerance around 180000 is 600.
        const int sweep = ArcSweepAngle(a->GetStart(), a->GetCentre(), a->GetEnd(), a->IsClockwise());
        total += sweep;
        if (sweep > 300000)
            ++whole;
        else
            EXPECT_NEAR(sweep, 180000, 600);
    }
    EXPECT_EQ(whole, 1);
    // The sweeps still add up to 1078001, so splitting neither lost nor repeated a piece of an
    // arc; the 20 allows for rounded end points.
    EXPECT_NEAR(total, 358999 + 359002 + 360000, 20);
    const std::vector<CDbItem*> polys = Items(l, ITEM_POLY);
    ASSERT_EQ(polys.size(), 1u);
    // Start, centre, middle point, centre and end: two arc edges in place of one.
    EXPECT_EQ(static_cast<CDbPoly*>(polys[0])->GetOutline()->GetCount(), 5);
    // One step per layer that holds items, inside the run's own.
    EXPECT_EQ(undo.labels, (std::vector<std::string>{"Split Arcs", "Macro Main"}));

    // With an angle of 90 the halves split again; an invalid layer stops the macro.
    Run(Body("RUNUID 1005, 1, 90\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Each of the five arcs is cut once into two. The one of 358.999 degrees becomes halves of
    // about 179.5, still over 90, so a run halves an arc once and does not go on until all pieces
    // fit; cutting down to 90 would have given 12.
    EXPECT_EQ(Live(l, ITEM_ARC), 10);
    Run(Body("RUNUID 1005, 1000\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

TEST_F(RunUidTest, RemoveArcsSweepLimitsAndChords)
{
    struct Case {
        const char* sweep;
        bool stops;
    };
    // The pairs 0.999 and 1, and 179.999 and 180, stand on either side of the two limits. Layer 1
    // is empty here, so an accepted sweep simply ends without an error.
    const Case cases[] = {{"180", true}, {"0", true}, {"0.999", true}, {"1", false}, {"179.999", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sweep);
        Run(Body(std::string("RUNUID 1015, 1, ") + c.sweep + ", $v\n"));
        if (c.stops) {
            EXPECT_EQ(LastMacroError(), kMacroSyntax);
            char text[160];
            // The expected text is formatted with %f as well, so 0.999 appears as 0.999000 in
            // both.
            std::snprintf(text, sizeof text,
                          "RunUID 1015: Invalid maximum arc sweep (%f) specified, sweep must be greater than 0 and "
                          "less than 180 degrees.",
                          std::atof(c.sweep));
            EXPECT_NE(LastMacroErrorMessage().find(text), std::string::npos) << LastMacroErrorMessage();
        } else {
            EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        }
    }
    Run(Body("RUNUID 1015, 0, 45, $v\n"));
    EXPECT_NE(LastMacroErrorMessage().find("RunUID 1015: Invalid layer number (0) specified"), std::string::npos)
        << LastMacroErrorMessage();

    // A full-circle outline with a half-circle void: 45 degrees gives 8 and 4 chords.
    CLayer* l = Layer(2);
    CDbPoly poly;
    poly.AddCorner(TPt<int>(Db(1), 0), false, false);
    poly.AddCorner(TPt<int>(0, 0), true, false);
    poly.AddCorner(TPt<int>(Db(1), 0), false, false);
    // The void runs from x = 0.5 round the centre to x = -0.5 and back along a straight edge, so
    // it has one arc edge and one line.
    CPolygon* hole = poly.AddVoid();
    hole->AddCrn(TPt<int>(Db(0.5), 0));
    hole->AddCrn(TPt<int>(0, 0), true, false);
    hole->AddCrn(TPt<int>(Db(-0.5), 0));
    hole->AddCrn(TPt<int>(Db(0.5), 0));
    ASSERT_TRUE(l->AddItem(&poly, 0, false, false));
    // The runs above have already added their labels, and the list is compared whole below.
    undo.labels.clear();
    Run(Body("RUNUID 1015, 2, 45, $v\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // One polygon changed but the answer is 2, one for the outline's arc and one for the void's.
    EXPECT_EQ(Number("v"), 2);
    EXPECT_EQ(Number("st"), 1);
    const std::vector<CDbItem*> polys = Items(l, ITEM_POLY);
    ASSERT_EQ(polys.size(), 1u);
    const auto* p = static_cast<CDbPoly*>(polys[0]);
    // Eight chords need nine corners, because the closing corner repeats the first.
    EXPECT_EQ(p->GetOutline()->GetCount(), 9);
    for (const CPolyCrn& k : p->GetOutline()->GetCrns()) {
        EXPECT_FALSE(k.IsArc());
        // The chords' ends lie on the old circle, to within rounding, so the outline is inscribed
        // and not moved outwards.
        EXPECT_NEAR(std::hypot(double(k.Loc().x), double(k.Loc().y)), Db(1), 2);
    }
    ASSERT_EQ(p->GetVoidCount(), 1);
    // Four chords over the half circle give five corners, and the straight edge back to the start
    // adds the sixth.
    EXPECT_EQ((*p->GetVoids())[0]->GetCount(), 6);
    EXPECT_EQ(undo.labels, (std::vector<std::string>{"Remove Arcs", "Macro Main"}));
}

TEST_F(RunUidTest, HeightRangeAndOutlineCopyFilterBySide)
{
    AddPart(true, 0.05);
    AddPart(true, 0.2);
    AddPart(false, 0.4);
    struct Case {
        int side;
        double low, high;
    };
    // Side 0 takes all parts, 1 the top and 2 the bottom. With a single part on the bottom, lowest
    // and highest are the same 0.4.
    const Case cases[] = {{0, 0.05, 0.4}, {1, 0.05, 0.2}, {2, 0.4, 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Run(Body("SETGLOBAL $lo = 0.0\nSETGLOBAL $hi = 0.0\nRUNUID 1013, " + std::to_string(c.side) +
                 ", 0, $lo, $hi\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_NEAR(Number("lo"), c.low, 1e-6);
        EXPECT_NEAR(Number("hi"), c.high, 1e-6);
        EXPECT_EQ(Number("st"), 1);
    }
    // The parts are there, so what stops this run is the destination layer 1000, reported by its
    // own text.
    Run(Body("RUNUID 1014, 0, 0, 0, 1, 1000\n"));
    EXPECT_NE(LastMacroErrorMessage().find("Invalid destination layer number."), std::string::npos);
}

TEST_F(RunUidTest, BuildPolylinesOnTheActiveLayerOrOnlyTheSelected)
{
    CLayer* l = Layer(1);
    // Two separate chains of two draws, each joined at its corner, so each can become one
    // polyline.
    for (int x : {0, 1000}) {
        ASSERT_TRUE(l->AddDraw(TPt<int>(x, 0), TPt<int>(x, 100), 10, 0, 0, 0, false));
        ASSERT_TRUE(l->AddDraw(TPt<int>(x, 100), TPt<int>(x + 100, 100), 10, 0, 0, 0, false));
    }
    const std::vector<CDbItem*> draws = Items(l, ITEM_DRAW);
    // Items come back in slot order, so the first two draws are the chain at x = 0.
    for (int i = 0; i < 2; ++i)
        l->SetItemFlag(draws[static_cast<std::size_t>(i)], true, SLOT_SELECTED, false);
    Run(Body("RUNUID 1004, 0.0001, 1, $$YES\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    // $$YES limits the work to the selected chain: its two draws become one polygon and the other
    // two stay as they are.
    EXPECT_EQ(Live(l, ITEM_POLY), 1);
    EXPECT_EQ(Live(l, ITEM_DRAW), 2);
    // The active layer is numbered from 0, so this is Layer(1); the next line names no layer and
    // falls back on it.
    GetDesignEnv().ActiveLayer = 0;
    Run(Body("RUNUID 1004, 0.0001\n"));
    EXPECT_EQ(Live(l, ITEM_POLY), 2);
    EXPECT_EQ(Live(l, ITEM_DRAW), 0);
    for (const char* line : {"RUNUID 1004", "RUNUID 1004, 0.1, 1, 0, 5", "RUNUID 1004, 0.1, 1000"}) {
        SCOPED_TRACE(line);
        Run(Body(std::string(line) + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
}

TEST_F(RunUidTest, ClipToBorderPassesItsValuesAndStopsWithTheReason)
{
    Run(Body("RUNUID 1006, 1, 0.01, 2, 3, 0.001\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    // Sizes arrive in database units, 0.01 inch as 25400 and 0.001 as 2540, and layers 2 and 3
    // arrive as the table's 1 and 2.
    EXPECT_EQ(shell.clipAsked, (std::vector<int>{1, 25400, 1, 2, 2540}));
    struct Case {
        const char* reason;
        const char* shown;
    };
    // The shell's reason has to reach the macro's message. The second case also checks that the
    // function number stands directly before it.
    const Case cases[] = {
        {"Border layer 2 is empty", "Border layer 2 is empty"},
        {"No valid clip areas on border layer 2", "1006: No valid clip areas on border layer 2"},
        {"Invalid clip layer 3", "Invalid clip layer 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        shell.clipText = c.reason;
        Run(Body("RUNUID 1006, 0, 0, 2, 3, 0\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.shown), std::string::npos) << LastMacroErrorMessage();
    }
    Run(Body("RUNUID 1006, 0, 0, 2, 3\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

// Adds what the drill functions work from: a tool library, a 0.02 inch round aperture and a
// one-inch draw made with it.
class NibbleDrillTest : public RunUidTest {
protected:
    void SetUp() override
    {
        RunUidTest::SetUp();
        SetNcTools(&m_tools);
        GetLayerTable()->GetApertureList()->SetAperture(10, new CApRound(Db(0.02)));
        // One inch along x on layer 1.
        ASSERT_TRUE(Layer(1)->AddDraw(TPt<int>(0, 0), TPt<int>(Db(1), 0), 10, 0, 0, 0, false));
    }
    void TearDown() override
    {
        SetNcTools(nullptr);
        RunUidTest::TearDown();
    }
    // The x of each hit in slot order. The source line lies along x, so x alone places a hit, and
    // the order shows which pass made it.
    static std::vector<int> HitXs(CLayer* l)
    {
        std::vector<int> xs;
        for (CDbItem* d : Items(l, ITEM_DRILL))
            xs.push_back(d->GetLocation().x);
        return xs;
    }
    CNcToolLibrary m_tools;
};

// A mill path of a full circle and a quarter circle: only the circle is split.
TEST_F(NibbleDrillTest, SplitArcsSplitsTheArcsOfMillPaths)
{
    SetMillRouts(&ProgramMillRouts());
    CLayer* l = Layer(8);
    l->SetType(LT_NC, false);
    CNCToolTable* tools = GetLayerTable()->NewNCToolTable("Mill", NC_TOOL_BOTH);
    ASSERT_NE(tools, nullptr);
    tools->AddSimpleTool(1, NC_TOOL_MILL, Db(0.1), 0, 0);
    ASSERT_TRUE(l->SetNCToolTable(tools));
    // Counterclockwise from x = 3 about x = 2 to the point above the centre, the second path
    // sweeps 90 degrees, far below the default limit of 359, while the first closes on its own
    // start.
    CDbMillPath circle(TPt<int>(Db(1), 0), TPt<int>(0, 0), TPt<int>(Db(1), 0), false, 1);
    CDbMillPath quarter(TPt<int>(Db(3), 0), TPt<int>(Db(2), 0), TPt<int>(Db(2), Db(1)), false, 1);
    ASSERT_TRUE(l->AddItem(&circle, 0, false, false));
    ASSERT_TRUE(l->AddItem(&quarter, 0, false, false));
    Run(Body("RUNUID 1005, 8\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    std::vector<int> arcs;
    for (CDbItem* item : Items(l, ITEM_MILL_PATH)) {
        int n = 0;
        for (const tagMILLMOVE& m : static_cast<CDbMillPath*>(item)->GetPath()->Moves())
            n += m.arc ? 1 : 0;
        arcs.push_back(n);
    }
    EXPECT_EQ(arcs, (std::vector<int>{2, 1}));
    SetMillRouts(nullptr);
}

TEST_F(NibbleDrillTest, HitsOnePitchApartShortenedToFitInInterleavedPasses)
{
    // A pitch of 0.3 becomes 0.25 over the inch: five hits; a second pass adds the four between.
    Run(Body("RUNUID 1008, 1, 2, 0.3, 1\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    // Layer 2 was empty, and the run turned it into an NC layer with a tool as wide as the draw's
    // aperture, 0.02 inch.
    EXPECT_TRUE(Layer(2)->IsNCLayer());
    EXPECT_EQ(HitXs(Layer(2)), (std::vector<int>{0, Db(0.25), Db(0.5), Db(0.75), Db(1)}));
    ASSERT_NE(Layer(2)->GetNCToolTable(), nullptr);
    const CDbItem* first = Items(Layer(2), ITEM_DRILL).front();
    EXPECT_EQ(Layer(2)->GetNCToolSize(first->GetTool()), Db(0.02));
    Run(Body("RUNUID 1008, 1, 3, 0.5, 2\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The first pass places 0, 0.5 and 1, the second starts half a pitch on and places 0.25 and
    // 0.75. The comparison is unsorted on purpose, since the order shows the passes.
    EXPECT_EQ(HitXs(Layer(3)), (std::vector<int>{0, Db(0.5), Db(1), Db(0.25), Db(0.75)}));
    EXPECT_NE(std::find(undo.labels.begin(), undo.labels.end(), "Nibble Drill"), undo.labels.end());

    // The selected items: their layer is the source.
    Layer(1)->SetItemFlag(Items(Layer(1), ITEM_DRAW).front(), true, SLOT_SELECTED, false);
    Run(Body("RUNUID 1009, 4, 1, 1\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(HitXs(Layer(4)), (std::vector<int>{0, Db(1)}));
    // A source without draws, arcs or polygons: 0, nothing placed.
    Run(Body("RUNUID 1008, 5, 6, 0.1, 1\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    // The destination is left untouched when there is nothing to drill; it does not even become an
    // NC layer.
    EXPECT_FALSE(Layer(6)->IsNCLayer());
}

TEST_F(NibbleDrillTest, ChecksStopWithTheirTexts)
{
    // Gives layer 7 an item, so that it is neither empty nor an NC layer and must be refused as a
    // destination.
    ASSERT_TRUE(Layer(7)->AddDraw(TPt<int>(0, 0), TPt<int>(10, 0), 10, 0, 0, 0, false));
    struct Case {
        const char* line;
        const char* text;
    };
    // Two cases rest on the units: 0.0000001 inch is 0.254 units, below the smallest pitch of 1,
    // while 0.000001 is about 2.54 units, which over one inch and 1000 revolutions comes to
    // hundreds of millions of hits.
    const Case cases[] = {
        {"RUNUID 1008, 0, 2, 0.1, 1", "Nibble Drill: Invalid source layer."},
        {"RUNUID 1008, 1, 1000, 0.1, 1", "Nibble Drill: Invalid destination layer."},
        {"RUNUID 1008, 1, 2, 0.0000001, 1", "Nibble Drill: Pitch less than 1."},
        {"RUNUID 1008, 1, 2, 0.1, 0", "Nibble Drill: Revolutions less than 1."},
        {"RUNUID 1008, 1, 7, 0.1, 1", "Nibble Drill: Destination layer must be an NC layer or an empty layer."},
        {"RUNUID 1008, 1, 2, 0.000001, 1000", "Nibble Drill: more than 1000000 hits."},
        {"RUNUID 1008, 1, 2, 0.1", "parameters required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Body(std::string(c.line) + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.text), std::string::npos) << LastMacroErrorMessage();
    }
    // The refused runs that named layer 2 left no hits behind.
    EXPECT_TRUE(Items(Layer(2), ITEM_DRILL).empty());
}

// A filled inch square; drill hits of 0.1 inch on its edge, inside it and beside it.
TEST_F(NibbleDrillTest, DrillAreaRatioCountsTheHitsOnTheOutline)
{
    CDbPoly square(0, 0, Db(1), Db(1));
    square.SetRaster(true);
    ASSERT_TRUE(Layer(5)->AddItem(&square, 0, false, false));
    CLayer* drills = Layer(6);
    drills->SetType(LT_NC, false);
    CNCToolTable* tools = GetLayerTable()->NewNCToolTable("Ratio", NC_TOOL_BOTH);
    ASSERT_NE(tools, nullptr);
    tools->AddSimpleTool(1, NC_TOOL_DRILL, Db(0.1), 0, 0);
    ASSERT_TRUE(drills->SetNCToolTable(tools));
    // The four results start at -1.0, so a 0 in one of them was written by the run.
    const std::string vars = "SETGLOBAL $a = -1.0\nSETGLOBAL $h = -1.0\nSETGLOBAL $d = -1.0\nSETGLOBAL $r = -1.0\n";
    // No hits yet: the area, the rest 0.
    Run(Body(vars + "RUNUID 1010, 5, 0, 6, $a, $h, $d, $r\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_NEAR(Number("a"), 1.0, 1e-6);
    EXPECT_EQ(Number("h"), 0);
    EXPECT_EQ(Number("st"), 0);
    // One hit on the middle of the left edge, one at the centre of the square and one well outside
    // it.
    for (const TPt<int>& at : {TPt<int>(0, Db(0.5)), TPt<int>(Db(0.5), Db(0.5)), TPt<int>(Db(2), Db(2))})
        ASSERT_TRUE(drills->AddDrill(at, 1, -1, 0, 0, 0, false));
    Run(Body(vars + "RUNUID 1010, 5, 0, 6, $a, $h, $d, $r\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    // The hit inside and the one on the edge (half of it over the square); not the one beside.
    EXPECT_EQ(Number("h"), 2);
    // Half a hit's area, about 0.0039. The inner hit counts with two halves and the edge hit with
    // one, giving 0.0118; the square's area is 1, so the ratio is the same number.
    const double half = 3.14159265358979 * 0.05 * 0.05 / 2;
    EXPECT_NEAR(Number("d"), 3 * half, 2e-4);
    EXPECT_NEAR(Number("r"), 3 * half, 2e-4);
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {"RUNUID 1010, 0, 0, 6, $a, $h, $d, $r", "Drill Area Ratio: Invalid source layer."},
        {"RUNUID 1010, 5, 0, 1000, $a, $h, $d, $r", "Drill Area Ratio: Invalid drill layer."},
        {"RUNUID 1010, 5, 7, 6, $a, $h, $d, $r", "Drill Area Ratio: Invalid source sequence number."},
        {"RUNUID 1010, 5, -1, 6, $a, $h, $d, $r", "Drill Area Ratio: Invalid source sequence number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Body(vars + c.line + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.text), std::string::npos) << LastMacroErrorMessage();
    }
}

TEST_F(RunUidTest, UndersizedShapeSetForEveryFootprintBecomesTheCurrentSet)
{
    // With no footprints the answer is 0 and no empty set is added to the library.
    Run(Body("RUNUID 1007\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    CFootPrintLibrary& library = GetFootPrintLibrary(*GetLayerTable());
    EXPECT_TRUE(library.shapeSets.empty());
    CFootPrint* fp = library.NewFootPrint();
    fp->name = "Chip";
    fp->SetPins({CPin(), CPin()});
    // The plain name is already taken, so the new set must choose another, here with a 2 behind
    // it.
    library.shapeSets.push_back(std::make_unique<CStencilShapeSet>("MacroShapeSet"));
    Run(Body("RUNUID 1007\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    ASSERT_EQ(library.shapeSets.size(), 2u);
    const CStencilShapeSet& set = *library.shapeSets.back();
    EXPECT_EQ(set.name, "MacroShapeSet2");
    // Becoming the current set means that its name is stored in the profile settings.
    EXPECT_EQ(ProfileGetString("Settings", "Stencil Shape Set:"), "MacroShapeSet2");
    ASSERT_EQ(set.shapes.size(), 1u);
    const CStencilShape& shape = *set.shapes[0];
    EXPECT_EQ(std::string(StringPtr(shape.name)), "-5% Original");
    EXPECT_EQ(shape.kind, kShapeOriginal);
    for (int i : {kModHeight, kModWidth}) {
        EXPECT_EQ(shape.Mod(i).method, kModPercent);
        EXPECT_EQ(shape.Mod(i).percent, -5.0);
    }
    // Each pin of the footprint refers to the new shape under the set's name, so the set is usable
    // without further assignment.
    for (int pin = 0; pin < 2; ++pin)
        EXPECT_EQ(fp->pasteShapes.GetShape(pin, StringId(set.name)), shape.name);
}

TEST_F(RunUidTest, ExternalNetPadsCopiedBesideTheirLayers)
{
    Run(Body("RUNUID 1012, 0\n"));
    EXPECT_NE(LastMacroErrorMessage().find("RunUID 1012: No external nets to copy."), std::string::npos)
        << LastMacroErrorMessage();
    const char* names[] = {"TOP", "BOTTOM", "INNER2"};
    const int types[] = {LT_TOP, LT_BOTTOM, LT_INNER};
    for (int i = 0; i < 3; ++i) {
        Layer(i + 1)->SetLyrName(names[i]);
        Layer(i + 1)->SetType(types[i], false);
    }
    CExternalNets* nets = CreateExternalNets();
    // Builds one pad of NET1 and hands it to the nets. The access fields are always filled, but
    // accessPresent says whether they apply; layerId matters for inner pads and holds a layer's
    // ID, not its number.
    auto point = [&](int x, int side, uint32_t layerId, bool access) {
        auto pt = std::make_unique<CExternalNetPt>();
        pt->location = TPt<int>(x, 0);
        pt->side = side;
        pt->layerId = layerId;
        pt->padWidth = Db(0.05);
        pt->accessPresent = access;
        pt->accessSide = ExNetBottom;
        pt->accessLocation = TPt<int>(x, 500);
        nets->AddPt(std::move(pt), StringId("NET1"));
    };
    point(100, ExNetThrough, 0, true);
    point(200, ExNetTop, 0, false);
    point(300, ExNetInner, Layer(3)->ID, false);
    Run(Body("RUNUID 1012, 1\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    // The copies take the first free layers, in the order of the layers they stand beside.
    const struct {
        int layer;
        const char* name;
        int flashes;
    } expected[] = {{4, "ExtNet_TOP", 2}, {5, "ExtNet_BOTTOM", 2}, {6, "ExtNet_INNER2", 2}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(std::string(Layer(e.layer)->GetName()), e.name);
        EXPECT_EQ(Layer(e.layer)->Type, LT_DRAWING);
        EXPECT_EQ(Live(Layer(e.layer), ITEM_FLASH), e.flashes);
    }
    EXPECT_NE(std::find(undo.labels.begin(), undo.labels.end(), "RunUID 1012"), undo.labels.end());
    // Not enough free layers: nothing changes.
    const int count = GetLayerTable()->GetCount();
    // A layer with a name no longer counts as free, so naming all the rest leaves no room for the
    // three copies.
    for (int i = 7; i <= count; ++i)
        Layer(i)->SetLyrName("used");
    Run(Body("RUNUID 1012, 0\n"));
    EXPECT_NE(LastMacroErrorMessage().find("RunUID 1012: Insufficient free layers for external net data."),
              std::string::npos)
        << LastMacroErrorMessage();
    EXPECT_EQ(std::string(Layer(7)->GetName()), "used");
    // The nets are global, and this test begins by expecting none, so they must not stay behind.
    DeleteExternalNets();
}

TEST(PartHeightRanges, TwentyFiveHeightsMergeIntoAtMostTenRanges)
{
    std::vector<std::int32_t> heights;
    // Gaps grow along the list: the nine widest stay, everything before them merges.
    std::int32_t h = 1000;
    // The gaps are 100, 200 and so on to 2400. The nine widest, 1600 to 2400, separate the ranges,
    // so the first holds 16 heights from 1000 to 13000 and the other nine hold one each.
    for (int i = 0; i < 25; ++i) {
        heights.push_back(h);
        h += 100 * (i + 1);
    }
    const auto ranges = PartHeightRanges(heights);
    ASSERT_EQ(ranges.size(), 10u);
    int parts = 0;
    for (const auto& r : ranges)
        parts += r.count;
    EXPECT_EQ(parts, 25);
    EXPECT_EQ(ranges.front().minimum, 1000);
    EXPECT_EQ(ranges.front().count, 16);
    EXPECT_EQ(ranges.back().count, 1);
    // Ten distinct heights (and repeats of them) stay as they are.
    std::vector<std::int32_t> ten;
    // Each height is entered twice: repeats raise a range's count but do not use up one of the ten
    // ranges, so 30 gives minimum 30, maximum 30, count 2.
    for (int i = 0; i < 10; ++i)
        ten.insert(ten.end(), {i * 10, i * 10});
    const auto kept = PartHeightRanges(ten);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept[3], (tagPARTHEIGHTRANGE{30, 30, 2}));
    EXPECT_TRUE(PartHeightRanges({}).empty());
}

TEST_F(RunUidTest, PartHeightReportFileNameAndContents)
{
    Run(Body("RUNUID 1017, $$YES, \"" + std::string(m_folder.Path()) + "\"\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    EXPECT_TRUE(Logged("UIDPartHeightReport: No parts on the Top side."));

    // Squares from 0.01 to 6.25 inches: all distinct with growing gaps, so the report has to merge
    // them into ten ranges with nine gaps between.
    for (int i = 0; i < 25; ++i)
        AddPart(false, 0.01 * (i + 1) * (i + 1));
    // The design's name comes from outside: a folder in it does not lead the report elsewhere.
    shell.path = "/elsewhere/../Board.one.pcb";
    Run(Body("RUNUID 1017, $$NO, \"" + std::string(m_folder.Path()) + "\"\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    const std::filesystem::path file = m_folder / "Board.one_Bottom_PartHeights.txt";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string report = text.str();
    // Searching backwards from position 0 can match nowhere else, so this tests that the report
    // begins with the text. The title keeps "Board.one", as just the last extension is dropped.
    EXPECT_EQ(report.rfind("Part Height Report: Board.one Bottom Parts\n\nRange - Min Height: ", 0), 0u) << report;
    int ranges = 0, gaps = 0;
    // Moving on by one character after each match keeps the search from finding the same place
    // again.
    for (std::size_t at = 0; (at = report.find("Range - Min Height: ", at)) != std::string::npos; ++at)
        ++ranges;
    for (std::size_t at = 0; (at = report.find("Gap - Distance: ", at)) != std::string::npos; ++at)
        ++gaps;
    EXPECT_EQ(ranges, 10);
    EXPECT_EQ(gaps, 9);

    // Other design names: the last component without its extension, whichever slash leads to it.
    const struct {
        const char* design;
        // An empty design name leaves a file name that starts with the underscore, and a name
        // without an extension is kept whole.
        const char* file;
    } names[] = {{"C:\\jobs\\..\\Panel.pcb", "Panel_Bottom_PartHeights.txt"},
                 {"", "_Bottom_PartHeights.txt"},
                 {"../../etc/x", "x_Bottom_PartHeights.txt"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.design);
        shell.path = n.design;
        Run(Body("RUNUID 1017, 0, \"" + std::string(m_folder.Path()) + "\"\n"));
        EXPECT_EQ(Number("st"), 1);
        EXPECT_TRUE(std::filesystem::exists(m_folder / n.file));
    }

    // A folder that is not there: nothing written, 0.
    Run(Body("RUNUID 1017, 0, \"" + m_folder / "no/such" + "\"\n"));
    EXPECT_EQ(Number("st"), 0);
    // The missing parent folder is not created either, so a mistyped path leaves no trace on disk.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "no"));
}

}  // namespace
