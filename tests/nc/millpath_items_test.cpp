// Mill path and mill circle items on a real NC layer, with the NC library's rout port.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NcTableFixture.h"
#include "analysis/AnalysisError.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/ItemDrawing.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Keeps only the labels of closed undo frames, and the base class takes care of the rest of the
// interface.
class CUndoFrames : public CNullUndoRecorder {
public:
    // Recorded when a frame closes, so nested frames come before the one around them and the
    // outermost label is last. A null label is stored as an empty string.
    void EndUndoFrame(const char* label) override { frames.emplace_back(label ? label : ""); }
    std::vector<std::string> frames;
};

// Layer 0 has a table with tools 1, 5 and 7 of sizes 500, 1000 and 100; the expected radii,
// offsets and widths in the tests follow from these.
class MillItemsTest : public NcTableTest<CUndoFrames> {
protected:
    MillItemsTest() : NcTableTest("millitems") {}
    void SetUp() override
    {
        NcTableTest::SetUp();
        m_layer = m_table->GetLayer(0);
        m_tools = NcLayerWithTools(m_layer, "Mill", {{1, 500}, {5, 1000}, {7, 100}});
        ASSERT_NE(m_tools, nullptr);
    }

    // The item as stored on the layer.
    template <class T>
    T* Add(T item)
    {
        EXPECT_TRUE(m_layer->AddItem(&item, 0x2, false, false));
        // The argument was only a local of this function, so tests go on with the stored item
        // returned here.
        return static_cast<T*>(m_layer->GetLastItem());
    }

    // A closed square of side 10000 that runs counter-clockwise, so compensation side 2, the
    // right, is its outside and side 1 its inside.
    CDbMillPath Square(int tool, int side) const
    {
        CDbMillPath p(tool, side, 0);
        const TPt<int> c[] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}};
        for (int i = 1; i < 5; ++i)
            p.AddLine(c[i - 1], c[i], false);
        return p;
    }

    CLayer* m_layer = nullptr;
    CNCToolTable* m_tools = nullptr;
};

}  // namespace

// Tool 1 has a radius of 250, so the rout of a circle of radius 1000 runs at 1000 - 250 = 750
// inside it and at 1000 + 250 = 1250 outside.
TEST_F(MillItemsTest, MillCircleRoutRadiusEntryAndExit)
{
    const CDbMillCirc* inside = Add(CDbMillCirc(TPt<int>(0, 0), 1000, false, true, 1));
    const CDbMillCirc* outside = Add(CDbMillCirc(TPt<int>(0, 0), 1000, false, false, 1));
    EXPECT_EQ(inside->GetRoutRadius(), 750);
    EXPECT_EQ(outside->GetRoutRadius(), 1250);
    EXPECT_EQ(inside->GetRoutStart(), TPt<int>(0, 750));
    EXPECT_EQ(outside->GetRoutStart(), TPt<int>(-1250, 0));
    // The extents include the cutter's width: 1250 + 250 = 1500 outside, and 750 + 250 = 1000
    // inside, where the cut just reaches the circle.
    EXPECT_EQ(outside->GetExtents(), TRct<int>(-1500, -1500, 1500, 1500));
    EXPECT_EQ(inside->GetExtents(), TRct<int>(-1000, -1000, 1000, 1000));

    TPt<int> s, c, e;
    // The result tells the shape of the move, true for an arc and false for a straight line; the
    // points are filled in either way. Inside, the arc leads from (-24650, 0) to the top of the
    // rout.
    ASSERT_TRUE(inside->GetEntryMove(s, c, e));
    EXPECT_EQ(e, TPt<int>(0, 750));
    EXPECT_EQ(s, TPt<int>(750 - 25400, 0));
    EXPECT_FALSE(outside->GetEntryMove(s, c, e));
    // The straight entry begins 250 above the rout's start on the left of the circle.
    EXPECT_EQ(s, TPt<int>(-1250, 250));
    EXPECT_FALSE(outside->GetExitMove(s, c, e));
    EXPECT_EQ(outside->GetRoutEnd(), outside->GetRoutStart());

    // The rout of the circle as a mill path: entry, two half circles, exit.
    CDbMillPath path(*inside);
    const CMillPath* rout = MillPathOf(&path);
    ASSERT_NE(rout, nullptr);
    // The circle is split into two halves, as one arc with equal ends would not say how far it
    // turns. The four moves join up, so one plunge is enough.
    EXPECT_EQ(rout->GetSegmentCount(), 4);
    EXPECT_EQ(rout->GetPlungeCount(), 1);
    EXPECT_EQ(path.GetPathStartPoint(), inside->GetEntryStart());
    EXPECT_EQ(path.GetPathEndPoint(), inside->GetRoutEnd());
}

// A mirror reverses the direction as well as moving the centre, so a second mirror restores both.
TEST_F(MillItemsTest, MillCircleTransforms)
{
    CDbMillCirc circle(TPt<int>(10, 0), 1000, true, true, 1);
    circle.Mirror(TPt<int>(0, 0));
    EXPECT_FALSE(circle.IsClockwise());
    EXPECT_EQ(circle.GetLocation(), TPt<int>(-10, 0));
    circle.Mirror(TPt<int>(0, 0));
    EXPECT_TRUE(circle.IsClockwise());
    circle.Scale(2, 1);
    // A circle stays a circle under unequal factors: the radius grows by their mean, 1000 * (2 +
    // 1) / 2 = 1500, while the centre is scaled along each axis, from 10 to 20.
    EXPECT_EQ(circle.GetRadius(), 1500);
    EXPECT_EQ(circle.GetLocation(), TPt<int>(20, 0));
    std::unique_ptr<CDbItem> copy(circle.Clone());
    EXPECT_TRUE(copy->IsEqual(circle));
    // Not-a-number differs from itself, so a path item with such a feed rate is not even equal to
    // its own clone.
    circle.SetFeedRate(std::nan(""));
    std::unique_ptr<CDbItem> nanCopy(circle.Clone());
    EXPECT_FALSE(nanCopy->IsEqual(circle));
}

// The amount is signed by the side: positive for 2, negative for 1 and zero for 0. Its size is the
// tool's radius, 1000 / 2 = 500, unless the index table says otherwise.
TEST_F(MillItemsTest, CompensationAmountBySideAndIndexTable)
{
    CDbMillPath* path = Add(Square(5, 2));
    EXPECT_EQ(path->CompensationAmount(), 500);
    path->SetCompensation(1);
    EXPECT_EQ(path->CompensationAmount(), -500);
    path->SetCompensation(3);  // ignored
    EXPECT_EQ(path->GetCompensation(), 1);
    path->SetCompensation(0);
    EXPECT_EQ(path->CompensationAmount(), 0);

    m_tools->SetCompensation(3, -1);  // the tool's radius, not one unit
    m_tools->SetCompensation(4, 200);
    m_tools->SetCompensation(5, 300);
    path->SetCompensation(2);
    struct Case {
        int index;
        int amount;
    } cases[] = {{3, 500}, {4, 200}, {-1, 300}, {0, 0}, {100, 0}};
    // Index 3 holds -1 and gives the radius, 500; index 4 gives its own entry, 200. Index -1 falls
    // back to the entry with the tool's number, 5, and so gives 300. Neither 0 nor 100 leads to an
    // entry, and the amount is 0.
    for (const Case& c : cases) {
        path->SetCompensationIndex(c.index);
        EXPECT_EQ(path->CompensationAmount(), c.amount) << c.index;
    }
    // Without a tool table there is nothing to offset by.
    CDbMillPath loose = Square(5, 2);
    EXPECT_EQ(loose.CompensationAmount(), 0);
}

// The offset path is built on request and kept by the item, so it has to be renewed when the view
// settings change and when the item is edited.
TEST_F(MillItemsTest, OffsetPathFollowsTheEnvironmentAndIsDroppedByEdits)
{
    DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    nc.Compensation = 1;
    nc.Tabs = 1;
    CDbMillPath* path = Add(Square(5, 2));
    const IMillRout* off = path->GetOffsetPath();
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(off->IsRoutCompensated());
    // Outside the anticlockwise square by the tool's radius, plus half the tool for the extents.
    EXPECT_EQ(off->RoutExtents(), TRct<int>(-500, -500, 10500, 10500));
    EXPECT_EQ(path->GetExtents(), TRct<int>(-1000, -1000, 11000, 11000));
    EXPECT_EQ(path->GetHitCount(), 1);

    // Nothing tells the item of this change; the next GetOffsetPath has to notice it and build the
    // plain path.
    nc.Compensation = 0;
    off = path->GetOffsetPath();
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->IsRoutCompensated());
    EXPECT_EQ(off->RoutExtents(), TRct<int>(0, 0, 10000, 10000));

    nc.Compensation = 1;
    // Moving the item must move the offset path with it: the left edge goes from -500 to -400 and
    // the right one from 10500 to 10600.
    path->Offset(TPt<int>(100, 0));
    EXPECT_EQ(path->GetOffsetPath()->RoutExtents(), TRct<int>(-400, -500, 10600, 10500));
    // A hit is judged on the compensated cut at x = 10600. The middle of the square is no hit,
    // since a mill path is a stroke and not an area.
    EXPECT_TRUE(path->HitTest(TPt<int>(10600, 5000)));
    EXPECT_FALSE(path->HitTest(TPt<int>(5000, 5000)));

    std::unique_ptr<CDbItem> copy(path->Clone());
    EXPECT_EQ(copy->GetNCValue(), -1);
    EXPECT_TRUE(copy->IsEqual(*path));
    // Only the original is mirrored; the difference shows that the clone has geometry of its own.
    path->Mirror(TPt<int>(0, 0));
    EXPECT_FALSE(copy->IsEqual(*path));
}

// A result of 0 means no problem. Here tool 7 gets an amount of 10000 from the index table, as
// large as the side of the square, and the check returns 1.
TEST_F(MillItemsTest, CompensationCheckAndItsWarning)
{
    DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    nc.Compensation = 1;
    CDbMillPath* fine = Add(Square(5, 2));
    EXPECT_EQ(fine->CheckCompensation(), 0);
    m_tools->SetCompensation(2, 10000);
    CDbMillPath grown = Square(7, 2);
    grown.SetCompensationIndex(2);
    CDbMillPath* stored = Add(grown);
    EXPECT_EQ(stored->CheckCompensation(), 1);

    CHeadlessUiPort& ui = HeadlessUiPort();
    ui.Clear();
    // Prepares the answer to the next box with its check box ticked, which is what silences the
    // warning afterwards.
    ui.PushAnswer(6, true);
    stored->ReportCompensationProblem(1, false, false);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].request.caption, "Warning");
    EXPECT_NE(ui.Messages()[0].request.text.find("Compensation Index Table for tool 7."), std::string::npos);
    EXPECT_TRUE(CompensationWarningSilenced());
    stored->ReportCompensationProblem(1, false, false);
    // Still one message: the second report is swallowed.
    EXPECT_EQ(ui.Messages().size(), 1u);
    stored->ReportCompensationProblem(1, false, true);  // Shift shows it again
    EXPECT_EQ(ui.Messages().size(), 2u);
    const std::vector<tagBXLOG> log = LogEntries();
    ASSERT_FALSE(log.empty());
    // A search that may only match at position 0, so this tests how the log line begins.
    EXPECT_EQ(log.back().text.rfind("Mill path at (", 0), 0u);
    // The silence belongs to the session, and a reset lets the warning appear again.
    ResetSession();
    EXPECT_FALSE(CompensationWarningSilenced());
}

// The circle goes through the layer's own command, which has to record a single step. The rout
// radius of 1250 shows that it lies outside, by the radius of tool 1.
TEST_F(MillItemsTest, AddMilledCircleIsOneUndoStep)
{
    ASSERT_TRUE(m_layer->AddMilledCircle(TPt<int>(100, 100), 1000, true, false, 1, -1, 0, 0, 0, true));
    EXPECT_EQ(m_undo.frames, std::vector<std::string>{"Add Milled Circle"});
    const CDbItem* item = m_layer->GetLastItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), ITEM_MILL_CIRCLE);
    EXPECT_EQ(static_cast<const CDbMillCirc*>(item)->GetRoutRadius(), 1250);
    EXPECT_EQ(static_cast<const CDbNC*>(item)->GetPlating(), 2);  // a mill is not plated by default
    // A circle with no radius is refused.
    EXPECT_FALSE(m_layer->AddMilledCircle(TPt<int>(0, 0), 0, true, false, 1, -1, 0, 0, 0, true));
}

// A record is only stored when it is read; its mill path is made when it is first asked for. The
// fourth to sixth numbers of the first record become the tool, the compensation and the overshoot,
// with 100.4 cut down to 100.
TEST_F(MillItemsTest, RoutRecordsMakeOneMillPathEach)
{
    CRoutRecords records;
    ASSERT_TRUE(records.AddRoutRecord(" 1 0 2 5 2 100.4"));
    ASSERT_TRUE(records.AddRoutRecord(" 2 0 3 1 1 0"));
    // There is no record 7, so the result is null and, as the count shows, no item is left on the
    // layer.
    EXPECT_EQ(records.GetRoutPath(m_layer, 7), nullptr);
    EXPECT_EQ(m_layer->CountItems(false, ITEM_LIST_END), 0);

    CDbItem* first = records.GetRoutPath(m_layer, 0);
    ASSERT_NE(first, nullptr);
    const CDbMillPath* path = static_cast<const CDbMillPath*>(first);
    EXPECT_EQ(path->GetTool(), 5);
    EXPECT_EQ(path->GetCompensation(), 2);
    EXPECT_EQ(path->GetOvershoot(), 100);
    EXPECT_EQ(path->GetNCGroup(), 996);  // the orders differ
    // Asking again returns the same item, so lines can be added through either pointer and the
    // layer still has one path.
    EXPECT_EQ(records.GetRoutPath(m_layer, 0), first);
    static_cast<CDbMillPath*>(first)->AddLine(TPt<int>(0, 0), TPt<int>(100, 0), false);
    EXPECT_EQ(path->GetSegmentCount(), 1);
    EXPECT_EQ(m_layer->CountItems(false, ITEM_LIST_END), 1);
}

// A mill path becomes one polygon that is a stroked outline and not a filled area, drawn with an
// aperture as wide as the tool.
TEST_F(MillItemsTest, MillItemsDrawnOnAGerberLayer)
{
    DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    // Compensation and tabs are off so that the corners can be compared with the plain path.
    nc.Compensation = 0;
    nc.Tabs = 0;
    CLayer* art = m_table->GetLayer(1);
    const TPt<int> offset(1000, 0);

    // A closed square: one stroked polygon through its corners, moved by the offset.
    CDbMillPath* square = Add(Square(5, 0));
    EXPECT_EQ(square->GetArea(), 0.0);
    ASSERT_TRUE(square->ConvertTo(art, offset));
    ASSERT_EQ(art->GetSlotCount(), 1);
    const auto* poly = dynamic_cast<const CDbPoly*>(art->GetItem(0));
    ASSERT_NE(poly, nullptr);
    EXPECT_FALSE(poly->IsRaster());
    const CPolygon* outline = poly->GetOutline();
    // Five corners, because the closing one repeats the first.
    ASSERT_EQ(outline->GetCount(), 5);
    const TPt<int> corners[] = {{1000, 0}, {11000, 0}, {11000, 10000}, {1000, 10000}, {1000, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(outline->GetCrn(i).Loc(), corners[i]) << i;
        EXPECT_FALSE(outline->GetCrn(i).IsArc()) << i;
    }
    // The aperture comes from the size of tool 5, so the drawn line is as wide as the cut.
    EXPECT_EQ(m_apertures->GetWidth(poly->GetDCode()), 1000);

    // An arc: its start, its centre as an arc corner with the direction, its end.
    CDbMillPath* arc = Add(CDbMillPath(TPt<int>(0, 0), TPt<int>(500, 0), TPt<int>(1000, 0), true, 1));
    ASSERT_TRUE(arc->ConvertTo(art, offset));
    ASSERT_EQ(art->GetSlotCount(), 2);
    outline = static_cast<const CDbPoly*>(art->GetItem(1))->GetOutline();
    // The arc needs no more than three corners; the middle one is the centre and carries the
    // direction, and it is moved by the offset like the ends.
    ASSERT_EQ(outline->GetCount(), 3);
    EXPECT_EQ(outline->GetCrn(0).Loc(), TPt<int>(1000, 0));
    EXPECT_TRUE(outline->GetCrn(1).IsArc());
    EXPECT_TRUE(outline->GetCrn(1).IsCW());
    EXPECT_EQ(outline->GetCrn(1).Loc(), TPt<int>(1500, 0));
    EXPECT_EQ(outline->GetCrn(2).Loc(), TPt<int>(2000, 0));
    EXPECT_EQ(m_apertures->GetWidth(static_cast<const CDbPoly*>(art->GetItem(1))->GetDCode()), 500);

    // Without a rout there is nothing to draw.
    CDbMillPath empty(1, 0, 0);
    EXPECT_FALSE(empty.ConvertTo(art, offset));
    // A missing destination is reported as a failure, just like an item without a rout.
    EXPECT_FALSE(square->ConvertTo(nullptr, offset));
}

// An inside circle gives three items, with arcs for entry and exit. An outside circle gives two, a
// straight entry and the circle, as it has no exit arc.
TEST_F(MillItemsTest, MillCirclesDrawnOnAGerberLayer)
{
    const TPt<int> offset(1000, 0);
    struct Case {
        bool inside;
        std::vector<int> types;  // entry, circle, exit
    } cases[] = {{true, {ITEM_ARC, ITEM_ARC, ITEM_ARC}}, {false, {ITEM_DRAW, ITEM_ARC}}};
    int layer = 1;
    for (const Case& c : cases) {
        // Each case draws on its own layer, so the item positions count from 0.
        CLayer* art = m_table->GetLayer(layer++);
        CDbMillCirc* circle = Add(CDbMillCirc(TPt<int>(0, 0), 1000, true, c.inside, 1));
        EXPECT_EQ(circle->GetArea(), 0.0);
        ASSERT_TRUE(circle->ConvertTo(art, offset));
        ASSERT_EQ(art->GetSlotCount(), static_cast<int64_t>(c.types.size())) << c.inside;
        for (size_t i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(art->GetItem(static_cast<int>(i))->GetType(), c.types[i]) << c.inside << " " << i;
        TPt<int> s, k, e;
        // The result is not needed, because the points are set for a straight entry as well; the
        // type of the drawn item decides below how its start is read.
        circle->GetEntryMove(s, k, e);
        const CDbItem* entry = art->GetItem(0);
        EXPECT_EQ(entry->IsArc() ? static_cast<const CDbArc*>(entry)->GetStart() : entry->GetSegment().p1, s + offset);
        const auto* rout = static_cast<const CDbArc*>(art->GetItem(1));
        // Start and end are the same point, which for this arc item means the full circle.
        EXPECT_EQ(rout->GetStart(), circle->GetRoutStart() + offset);
        EXPECT_EQ(rout->GetEnd(), circle->GetRoutStart() + offset);
        EXPECT_EQ(rout->GetCentre(), offset);
        EXPECT_TRUE(rout->IsClockwise());
        // True only for the inside circle, which is the case that has a third item to look at.
        if (circle->GetExitMove(s, k, e)) {
            const auto* exit = static_cast<const CDbArc*>(art->GetItem(2));
            EXPECT_EQ(exit->GetStart(), s + offset);
            EXPECT_EQ(exit->GetEnd(), e + offset);
            EXPECT_EQ(exit->GetCentre(), k + offset);
        }
        EXPECT_EQ(m_apertures->GetWidth(static_cast<const CDbGerber*>(art->GetItem(0))->GetDCode()), 500);
    }
}

// While updates are off, the check answers 0 for a path that does have a problem, so a 0 is then
// no verdict.
TEST_F(MillItemsTest, CompensationCheckWaitsWhileNcUpdatesAreOff)
{
    GetDesignEnv().DisplayNC.Compensation = 1;
    m_tools->SetCompensation(2, 10000);
    CDbMillPath grown = Square(7, 2);
    grown.SetCompensationIndex(2);
    CDbMillPath* stored = Add(grown);
    GetEnvironment().NcUpdate = false;
    EXPECT_EQ(stored->CheckCompensation(), 0);
    // The earlier 0 must not be remembered: the same item reports its problem as soon as updates
    // are on again.
    GetEnvironment().NcUpdate = true;
    EXPECT_EQ(stored->CheckCompensation(), 1);
}

// Two lines of 1000000 meet at a right angle, and they are first joined in a way that cannot work
// and then in one that can.
TEST_F(MillItemsTest, CombiningTwoMillPathItemsIsOneUndoFrame)
{
    CDbMillPath* a = Add(CDbMillPath(TPt<int>(0, 0), TPt<int>(1000000, 0), 1));
    CDbMillPath* b = Add(CDbMillPath(TPt<int>(1000000, 0), TPt<int>(1000000, 1000000), 1));
    // A fillet longer than a leg: reported, nothing changes.
    HeadlessUiPort().Clear();
    EXPECT_FALSE(CombineMillPaths(*a, *b, {3, 5000000}));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Unable to combine the two mill paths!");
    EXPECT_TRUE(m_undo.frames.empty());
    // The second path is still the last item, so the failed attempt neither removed nor added one,
    // and it left no undo frame either.
    EXPECT_EQ(m_layer->GetLastItem(), b);

    // On success both paths are replaced by a new item, so a and b must not be used from here on.
    ASSERT_TRUE(CombineMillPaths(*a, *b, {2, 0}));
    // The deletions' own frames nest inside it; the outermost one names the join.
    ASSERT_FALSE(m_undo.frames.empty());
    EXPECT_EQ(m_undo.frames.back(), "Combine Mill Paths");
    const CMillPath* joined = MillPathOf(m_layer->GetLastItem());
    ASSERT_NE(joined, nullptr);
    // One plunge shows that the two lines became a single stroke; it ends where the second path
    // ended.
    EXPECT_EQ(joined->GetPlungeCount(), 1);
    EXPECT_EQ(joined->GetEndPoint(), TPt<int>(1000000, 1000000));
    HeadlessUiPort().Clear();
}

// BeginMillEdit turns off the views that an edit cannot work with and EndMillEdit restores them.
// The cases cover which box is shown, and when none is.
TEST_F(MillItemsTest, TheEditingGuardShowsTheBasePathAndPutsTheViewBack)
{
    // The guard calls take no table, so a visible NC layer with a path is set up in the session's
    // own one.
    CLayerTable& design = *GetLayerTable();
    design.Reset(0);
    design.InitAllLayers(false);
    CLayer* nc = design.GetLayer(0);
    nc->Type = LT_NC;
    nc->Visibility = 1;
    CDbMillPath path(TPt<int>(0, 0), TPt<int>(1000, 0), 1);
    ASSERT_TRUE(nc->AddItem(&path, 0, false, false));
    DisplayNCTag& view = GetDesignEnv().DisplayNC;
    int redraws = 0;
    const auto redraw = [&redraws] { ++redraws; };
    const struct {
        const char* name;
        bool compensation, tabs;  // what the edit asks for, both shown before
        bool macro, shiftOnly, shift;
        const char* box;  // null: no box
    } cases[] = {
        {"both off", false, false, false, false, false,
         "To enable editing of mill paths, compensation\nand tab expansion have been turned off!"},
        {"tabs off", true, false, false, false, false,
         "To enable editing of mill paths tab expansion has been turned off!"},
        {"compensation off", false, true, false, false, false,
         "To enable editing of mill paths compensation has been turned off!"},
        {"nothing changes", true, true, false, false, false, nullptr},
        {"a macro runs", false, false, true, false, false, nullptr},
        {"shift only, no shift", false, false, false, true, false, nullptr},
        {"shift only, shift held", false, false, false, true, true,
         "To enable editing of mill paths, compensation\nand tab expansion have been turned off!"},
    };
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        // Both views start switched on, so whatever the guard changes can be seen, and the
        // restored values must both be 1.
        view.Compensation = view.Tabs = 1;
        GetDesignEnv().MacroRunning = c.macro ? 1 : 0;
        ProfilePutInt("Mill", "BasePathShiftOnly", c.shiftOnly ? 1 : 0);
        redraws = 0;
        BeginMillEdit("Move Vertex", c.compensation, c.tabs, c.shift, redraw);
        BeginMillEdit("Again", false, false, true, redraw);  // a guard is active: nothing
        // A guard is active even when no box appeared, so a Begin needs its End in those cases
        // too.
        EXPECT_TRUE(MillEditActive()) << c.name;
        // The views are switched during a macro and with the Shift-only option as well; those two
        // settings only suppress the box.
        EXPECT_EQ(view.Compensation, c.compensation ? 1 : 0) << c.name;
        EXPECT_EQ(view.Tabs, c.tabs ? 1 : 0) << c.name;
        const auto boxes = HeadlessUiPort().Messages();
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u) << c.name;
        if (c.box) {
            EXPECT_EQ(boxes[0].request.text, c.box) << c.name;
            // The caption is that of the first call, and the count of boxes shows that the second
            // Begin, made while the guard was active, added none.
            EXPECT_EQ(boxes[0].request.caption, "Move Vertex") << c.name;
            EXPECT_TRUE(boxes[0].request.showCheckBox) << c.name;
        }
        EndMillEdit(redraw);
        EndMillEdit(redraw);  // no guard: nothing
        EXPECT_FALSE(MillEditActive()) << c.name;
        EXPECT_EQ(view.Compensation, 1) << c.name;
        EXPECT_EQ(view.Tabs, 1) << c.name;
    }
    // The flag is global and would otherwise carry over into later tests.
    GetDesignEnv().MacroRunning = 0;
    HeadlessUiPort().Clear();
}

namespace {

// Every item drawn through the item drawing, with its colour.
class CRecordedDraws : public IItemDrawing {
public:
    // Notes the item and its colour and paints nothing; the other arguments are not recorded.
    void DrawItem(const CDbItem& item, CLayer*, int colour, int, CViewport*) override
    {
        draws.push_back({&item, colour});
    }
    // The items are not owned and may be deleted after they are drawn, so afterwards a pointer is
    // good only for comparing addresses.
    std::vector<std::pair<const CDbItem*, int>> draws;
};

// Collects the live items in slot order. Given two flags joined by |, it finds items that have
// either one, which is how the tests below count pilot drills and holes together.
std::vector<CDbItem*> Flagged(CLayer& layer, uint32_t flag)
{
    std::vector<CDbItem*> out;
    // A slot can remain after its item is gone, so the slot and its live item are both checked
    // first.
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem() && s->item->HasFlag(flag))
            out.push_back(s->item);
    return out;
}

}  // namespace

// Building the offset path of a stored item also puts its drills on the layer, and dropping that
// path removes them. The drills therefore have to follow the path through rebuilding, discarding,
// copying and deletion.
TEST_F(MillItemsTest, AnOffsetPathBringsItsGeneratedDrillsAndTakesThemAway)
{
    constexpr int kCutter = 317500;
    // Tool 9 names tool 7 as its pilot tool, which is why the pilot drills are expected to have
    // tool 7.
    m_tools->AddSimpleTool(9, NC_TOOL_MILL, kCutter, NC_USAGE_BOTH, 0)->pilotTool = 7;
    auto stitched = std::make_unique<CMillTab>(TAB_STITCHED_BREAK);
    stitched->Name = StringId("S3");
    m_table->AddMillTab(std::move(stitched));
    // Without this setting the offset path is built but brings no drills, as shown further down.
    GetEnvironment().GenAutoDrills = true;
    DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    nc.Compensation = 0;
    nc.Tabs = 1;
    CRecordedDraws drawn;
    // The recorder is a local of this test, so the global pointer to it has to be cleared before
    // the end.
    SetItemDrawing(&drawn);

    // A straight rout with one stitched tab in its middle and merge data set on the item.
    CDbMillPath made(TPt<int>(0, 0), TPt<int>(4000000, 0), 9);
    made.SetFlag(IF_NC_MERGE);
    // Position 1 lies between the two ends of the line, and the path takes over the new tab.
    MillPathOf(&made)->InsertAt(1, new CMPTab(TPt<int>(2000000, 0), StringId("S3")));
    CDbMillPath* path = Add(std::move(made));
    ASSERT_NE(path, nullptr);

    // The request itself creates the drills, so they can only be looked for after it.
    const IMillRout* off = path->GetOffsetPath();
    ASSERT_NE(off, nullptr);
    // The gap splits the stroke: a pilot drill of the pilot tool at each plunge, and three holes.
    std::vector<TPt<int>> plunges;
    for (const tagMILLMOVE& m : off->Moves())
        if (m.kind == tagMILLMOVE::Plunge)
            plunges.push_back(m.pt);
    ASSERT_EQ(plunges.size(), 2u);
    std::vector<CDbItem*> pilots = Flagged(*m_layer, IF_NC_PILOT_HOLE);
    ASSERT_EQ(pilots.size(), 2u);
    for (size_t i = 0; i < pilots.size(); ++i) {
        EXPECT_EQ(pilots[i]->GetLocation(), plunges[i]);
        EXPECT_EQ(pilots[i]->GetTool(), 7);
        EXPECT_TRUE(pilots[i]->HasFlag(IF_NC_MERGE));
        // The generated drills are stored in slots but kept out of the index.
        EXPECT_FALSE(m_layer->GetSlot(pilots[i]->GetStoreIndex())->state & SLOT_INDEXED);
    }
    const std::vector<CDbItem*> holes = Flagged(*m_layer, IF_NC_PERFORATION_HOLE);
    ASSERT_EQ(holes.size(), 3u);
    // The number of the tab's use in this path. Each hole carries it, which ties the hole to the
    // gap it belongs to.
    const int use = dynamic_cast<const CMillRout*>(off)->Path().FirstTabUse();
    EXPECT_GT(use, 0);
    for (const CDbItem* h : holes) {
        EXPECT_TRUE(HasTabId(*h, use));
        // The holes are marked 2 if the path is, and 1 for any other plating of the path.
        EXPECT_EQ(static_cast<const CDbNC*>(h)->GetPlating(), path->GetPlating() == 2 ? 2 : 1);
    }

    // Asking again builds nothing twice; the stitched holes draw again in a colour.
    path->GetOffsetPath();
    path->GetExtents();
    EXPECT_EQ(Flagged(*m_layer, IF_NC_PILOT_HOLE).size(), 2u);
    EXPECT_EQ(Flagged(*m_layer, IF_NC_PERFORATION_HOLE).size(), 3u);
    dynamic_cast<const CMillRout*>(off)->Path().DrawTabDrills(nullptr, 0, 4, *m_layer);
    // Three draws, not five: the pilot drills do not belong to a tab and are left out.
    ASSERT_EQ(drawn.draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(drawn.draws[i], std::make_pair(static_cast<const CDbItem*>(holes[i]), 4));

    // Dropping the path erases and deletes them; kept on screen only when asked.
    const struct {
        const char* name;
        bool keepScreen;
        size_t erased;
    } drops[] = {{"erased", false, 5}, {"kept on screen", true, 0}};
    for (const auto& d : drops) {
        SCOPED_TRACE(d.name);
        // The previous round dropped the path, so it is built again here, with two pilot drills
        // and three holes.
        path->GetOffsetPath();
        ASSERT_EQ(Flagged(*m_layer, IF_NC_PILOT_HOLE | IF_NC_PERFORATION_HOLE).size(), 5u);
        drawn.draws.clear();
        path->DiscardOffsetPath(d.keepScreen);
        // Keeping the screen affects only the drawing; the items are deleted in both cases.
        EXPECT_TRUE(Flagged(*m_layer, IF_NC_PILOT_HOLE | IF_NC_PERFORATION_HOLE).empty());
        EXPECT_EQ(drawn.draws.size(), d.erased);
        // The drawn items are deleted by now, so only the colours are looked at. Painting in the
        // background colour is what erases them.
        for (const auto& [item, colour] : drawn.draws)
            EXPECT_EQ(colour, GetDesignEnv().BkColor);
    }

    // A copy that no layer holds makes no drills; neither does the item without "GenAutoDrills".
    std::unique_ptr<CDbItem> copy(path->Clone());
    static_cast<CDbMillPath*>(copy.get())->GetOffsetPath();
    EXPECT_TRUE(Flagged(*m_layer, IF_NC_PILOT_HOLE | IF_NC_PERFORATION_HOLE).empty());
    GetEnvironment().GenAutoDrills = false;
    path->GetOffsetPath();
    EXPECT_TRUE(Flagged(*m_layer, IF_NC_PILOT_HOLE | IF_NC_PERFORATION_HOLE).empty());
    // This path was built without drills and would be reused as it is; dropping it makes the next
    // request build one with drills.
    path->DiscardOffsetPath();
    GetEnvironment().GenAutoDrills = true;

    // Deleting the item takes its drills with it.
    path->GetOffsetPath();
    ASSERT_EQ(Flagged(*m_layer, IF_NC_PILOT_HOLE | IF_NC_PERFORATION_HOLE).size(), 5u);
    // After this the path is gone as well, so its pointer must not be used again.
    ASSERT_TRUE(m_layer->DeleteItem(path, false, false, true));
    EXPECT_TRUE(Flagged(*m_layer, IF_NC_PILOT_HOLE | IF_NC_PERFORATION_HOLE).empty());
    // Removes the pointer to the local recorder.
    SetItemDrawing(nullptr);
}

// Overlapping holes are a problem found while they are made, so it can be reported only by a build
// that has an error list.
TEST_F(MillItemsTest, PerforationProblemsOfAnOffsetPathGoIntoTheGivenList)
{
    constexpr int kCutter = 317500;
    m_tools->AddSimpleTool(9, NC_TOOL_MILL, kCutter, NC_USAGE_BOTH, 0);
    // Both rows on the centre line: the holes of the two rows meet.
    auto crowded = std::make_unique<CMillTab>(TAB_DOUBLE_STITCHED_BREAK);
    crowded->Name = StringId("Crowded");
    // Measured from the edge of the cut, this offset puts the middle of a hole half the cutter's
    // width in, on the centre line. Both rows land there.
    crowded->BorderOffset = kCutter / 2 - crowded->PerfSize / 2;
    m_table->AddMillTab(std::move(crowded));
    GetEnvironment().GenAutoDrills = true;
    GetDesignEnv().DisplayNC.Tabs = 1;
    CDbMillPath made(TPt<int>(0, 0), TPt<int>(4000000, 0), 9);
    MillPathOf(&made)->InsertAt(1, new CMPTab(TPt<int>(2000000, 0), StringId("Crowded")));
    CDbMillPath* path = Add(std::move(made));
    path->GetOffsetPath();
    // Two rows of three holes; the first build had no list, so nothing was reported.
    EXPECT_EQ(Flagged(*m_layer, IF_NC_PERFORATION_HOLE).size(), 6u);
    // With a list the path is built again: the old holes go, the new ones report once.
    CAnalysisErrorList errors;
    ASSERT_NE(path->GetOffsetPath(&errors), nullptr);
    // Still six and not twelve, which shows that the holes of the first build were removed before
    // the new ones were made.
    EXPECT_EQ(Flagged(*m_layer, IF_NC_PERFORATION_HOLE).size(), 6u);
    // The crowded rows are one finding for the tab and not one for each pair of holes.
    ASSERT_EQ(errors.GetCount(), 1);
    EXPECT_EQ(errors.GetAt(0)->GetType(), 178);
}

// Tab use numbers are given out afresh each time a path is cut, so holes that outlive their cut
// carry an outdated number. RelinkTabItems brings the two together again.
TEST_F(MillItemsTest, SavedPerforationHolesAreTiedToTheTabUsesOfTheirPath)
{
    constexpr int kCutter = 317500;
    m_tools->AddSimpleTool(9, NC_TOOL_MILL, kCutter, NC_USAGE_BOTH, 0);
    auto stitched = std::make_unique<CMillTab>(TAB_STITCHED_BREAK);
    stitched->Name = StringId("S3");
    m_table->AddMillTab(std::move(stitched));
    DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    nc.Compensation = 1;
    nc.Tabs = 1;
    // A closed square cut on its right side, one stitched tab on its bottom edge.
    CDbMillPath made(9, 2, 0);
    const TPt<int> c[] = {{0, 0}, {4000000, 0}, {4000000, 4000000}, {0, 4000000}, {0, 0}};
    for (int i = 1; i < 5; ++i)
        made.AddLine(c[i - 1], c[i], false);
    // Position 1 is right after the start, so the tab stands on the bottom edge, between (0, 0)
    // and (4000000, 0).
    MillPathOf(&made)->InsertAt(1, new CMPTab(TPt<int>(2000000, 0), StringId("S3")));
    CDbMillPath* path = Add(std::move(made));
    GetEnvironment().GenAutoDrills = true;
    ASSERT_NE(path->GetOffsetPath(), nullptr);
    // These pointers are used to the end of the test, so the holes must stay on the layer when the
    // path is discarded.
    const std::vector<CDbItem*> holes = Flagged(*m_layer, IF_NC_PERFORATION_HOLE);
    ASSERT_EQ(holes.size(), 3u);
    const int saved = dynamic_cast<const CMillRout*>(path->GetOffsetPath())->Path().FirstTabUse();

    // As after reading a design that keeps its holes: the path's new cut numbers its tab anew.
    GetEnvironment().GenAutoDrills = false;
    path->DiscardOffsetPath();
    // Asks for the offset path each time, which builds it if it was discarded, and reads the
    // number of its tab.
    auto cutUse = [&] { return dynamic_cast<const CMillRout*>(path->GetOffsetPath())->Path().FirstTabUse(); };
    ASSERT_NE(cutUse(), saved);
    m_layer->RelinkTabItems();
    // Here the path gives way: its tab takes the number that the holes already carry.
    EXPECT_EQ(cutUse(), saved);

    // Holes without their numbers take the use they lie in and the path's compensation side.
    for (CDbItem* h : holes)
        h->GetPropertyList()->Remove(StringId("$$TAB_ID"));
    // A new cut with a new number, so the match made above cannot help the holes that have just
    // lost theirs.
    path->DiscardOffsetPath();
    const int fresh = cutUse();
    m_layer->RelinkTabItems();
    for (CDbItem* h : holes) {
        // This time the holes give way and take the path's number, found from where they lie.
        EXPECT_TRUE(HasTabId(*h, fresh));
        EXPECT_EQ(static_cast<CDbDrill*>(h)->GetCompensationSide(), 2);
    }
    // Restores the setting that was switched off for the saved holes.
    GetEnvironment().GenAutoDrills = true;
}
