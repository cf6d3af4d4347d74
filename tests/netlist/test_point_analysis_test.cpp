// Test-point analysis: each net's test points against its flashes, single- and double-sided, the
// run's reports, the errors' record and the Missing Test Point fix.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/TestPointFix.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/testpoints/TestPointAnalysis.h"
#include "platform/Settings.h"
#include "view/NetlistBitmapDraw.h"
#include "model/ItemStore.h"
#include "model/Netlist.h"

namespace {

// Hands out highlight slots and remembers which list each one holds. Nothing is drawn; the tests
// look at the registrations alone.
class TpaFakeView : public IAnalysisView {
public:
    TRct<int> GetViewRect() override { return {0, 0, 2000000, 2000000}; }
    TPt<int> GetClientSize() override { return {800, 800}; }
    void SetViewWindow(const TRct<int>&) override {}
    void AutoRedraw() override {}
    void InvalidateRect(const TRct<int>&) override {}
    int AddHighlightProc(const CDbSelectedList* items, int*) override
    {
        slots.push_back(items);
        // The slot number is the index in slots. Entries are never erased or reused, so numbers
        // handed out earlier keep their meaning.
        return static_cast<int>(slots.size()) - 1;
    }
    bool IsHighlightProcData(int slot, const void* data) override
    {
        // A removed slot holds null and so no longer matches the list that was registered there.
        return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<size_t>(slot)] == data;
    }
    void CallHighlightProc(int, int, int, int) override {}
    bool RemoveHighlightProc(int slot) override
    {
        if (slot < 0 || slot >= static_cast<int>(slots.size()))
            return false;
        // Cleared in place, since erasing would shift the slots behind it.
        slots[static_cast<size_t>(slot)] = nullptr;
        return true;
    }
    void Beep() override {}
    // Counts the registrations still alive, skipping removed slots.
    int Registered() const
    {
        int n = 0;
        for (const CDbSelectedList* s : slots)
            n += s != nullptr;
        return n;
    }
    std::vector<const CDbSelectedList*> slots;
};

// Installs the services an analysis run reaches through program-wide pointers and gives each side
// its test point layer, 5 for top and 6 for bottom. Tear-down clears the results first, while the
// services and the table are still in place, and then takes the services out.
class TestPointAnalysisTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        // The current table is remembered because the run's table replaces it for the length of
        // the test.
        m_previous = GetLayerTable();
        SetCurrentLayerTable(m_table);
        SetNetlist(&ExternalNetsProvider());
        SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
        SetTestPointFix(&ProgramTestPointFix());
        AppSettings().PutInt("Netlist", "DPI", 1000);
        m_saved = DefaultRecords().TestPoints;
        // The sides are reset before the target layers are set, so nothing from earlier settings
        // is mixed in.
        DefaultRecords().TestPoints.ResetSides();
        DefaultRecords().TestPoints.Top.SetTargetLayer(5);
        DefaultRecords().TestPoints.Bottom.SetTargetLayer(6);
        GetDesignEnv().MacroRunning = 1;
    }
    void TearDown() override
    {
        // Iterates over a copy, because RemoveErrorList changes the list of lists while the loop
        // runs.
        const std::vector<CAnalysisErrorList*> lists = AnalysisResults().lists;
        for (CAnalysisErrorList* list : lists)
            RemoveErrorList(AnalysisResults(), list);
        // Ignored errors are kept apart from the lists. Left behind, they could make a later run
        // count an equal error as ignored.
        AnalysisResults().ignored.DeleteErrors();
        DefaultRecords().TestPoints = m_saved;
        AppSettings().DeleteEntry("Netlist", "DPI");
        SetTestPointFix(nullptr);
        SetNetlistBitmapDraw(nullptr);
        SetNetlist(nullptr);
        SetCurrentLayerTable(m_previous);
        NetlistDesignTest::TearDown();
    }
    // Adds a pad and a test point on it. The pad must be the copper layer's last item when the
    // test point is made, as it is looked up that way. The test point goes to another layer, so
    // the pad is still the last copper item when the helper returns.
    void Tested(CLayer* copper, int x, int y)
    {
        Pad(copper, x, y);
        CLayer* tp = m_table->GetLayer(copper == m_top ? 5 : 6);
        ASSERT_TRUE(tp->AddTestPoint(copper->GetLastItem(), TPt<int>(x, y), 25400));
    }
    // Finds the run's list by its name, skipping lists without one, and returns null when the run
    // added none.
    static CAnalysisErrorList* TpList()
    {
        for (CAnalysisErrorList* list : AnalysisResults().lists)
            if (list->name && std::string(list->GetName()) == "Test Point Analysis")
                return list;
        return nullptr;
    }

    CLayerTable* m_previous = nullptr;
    tagTESTPOINTSETTINGS m_saved;
};

// A tally gives, for top and bottom, whether the net is on that side, its test points and its
// flash centres, then whether the centres of the two sides coincide. Type 166 is a missing test
// point, 167 too few.
TEST(TestPointClassify, SingleAndDoubleSidedRules)
{
    struct Case {
        const char* what;
        bool doubleSided;
        TestPointTally t;
        std::vector<int> types;
    };
    const STRID net = StringId("N1");
    // Single-sided testing judges each side alone, so a tested top does not excuse an untested
    // bottom. Double-sided testing takes the sides together: one point is enough for one centre,
    // or for one on each side at the same place, but not when these lie apart. Two points were
    // enough for five centres.
    const std::vector<Case> cases = {
        {"single: no test point on top", false, {{true, false}, {0, 0}, {1, 0}, false}, {166}},
        {"single: one point, two centres", false, {{true, false}, {1, 0}, {2, 0}, false}, {167}},
        {"single: one point, one centre", false, {{true, false}, {1, 0}, {1, 0}, false}, {}},
        {"single: tested top, untested bottom", false, {{true, true}, {2, 0}, {2, 1}, false}, {166}},
        {"double: nothing tested", true, {{true, true}, {0, 0}, {1, 1}, false}, {166}},
        {"double: one point, one centre each side, same", true, {{true, true}, {1, 0}, {1, 1}, true}, {}},
        {"double: one point, one centre each side, apart", true, {{true, true}, {1, 0}, {1, 1}, false}, {167}},
        {"double: one point, one centre", true, {{true, false}, {1, 0}, {1, 0}, false}, {}},
        {"double: two points", true, {{true, true}, {1, 1}, {3, 2}, false}, {}},
    };
    for (const Case& c : cases) {
        std::vector<CAnalysisError*> errors = ClassifyTestPoints(c.t, c.doubleSided, net);
        std::vector<int> types;
        for (CAnalysisError* e : errors) {
            types.push_back(e->GetType());
            // Just the missing kind starts out with a fix on offer.
            EXPECT_EQ(e->GetFixState(), e->GetType() == 166 ? 1 : 0) << c.what;
            // The errors come back as plain pointers that belong to the caller.
            delete e;
        }
        EXPECT_EQ(types, c.types) << c.what;
    }
}

TEST_F(TestPointAnalysisTest, NoTestPointsIsReportedAndAddsNoList)
{
    Pad(m_top, 0, 0);
    Pad(m_top, 200000, 0);
    Draw(m_top, 0, 0, 200000, 0);
    // Zero is also the answer for a run without errors, so the log line is what tells the two
    // apart.
    EXPECT_EQ(RunTestPointAnalysis(*m_table), 0);
    EXPECT_TRUE(LogHas("Test Point Analysis: No test points, generate test points before running analysis."));
    EXPECT_EQ(TpList(), nullptr);
}

TEST_F(TestPointAnalysisTest, SingleSidedOneTestPointTwoCentresIsTooFew)
{
    Tested(m_top, 0, 0);
    Pad(m_top, 200000, 0);
    // The draw joins both pads into one net, which then has two centres and a single test point.
    // Without it the second pad would be a net of its own with its test point missing.
    Draw(m_top, 0, 0, 200000, 0);
    EXPECT_EQ(RunTestPointAnalysis(*m_table), 1);
    CAnalysisErrorList* list = TpList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    // The class is checked as well as the type number, since the fields read below belong to this
    // class.
    auto* e = dynamic_cast<CTPTooFew*>(list->GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetType(), 167);
    EXPECT_TRUE(e->missingTop);
    EXPECT_FALSE(e->missingBottom);
    EXPECT_EQ(e->GetRuleText(), "Single sided testing");
    EXPECT_TRUE(LogHas("Test Point Analysis: 1 errors found."));
    const std::string text = e->GetDescription(0);
    EXPECT_NE(text.find("has test points missing on the\nTop layer, it has flashes at:\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find(") with test point\n"), std::string::npos) << text;
}

TEST_F(TestPointAnalysisTest, DoubleSidedThroughHoleWithOneTestPointIsEnough)
{
    // Added to the other options with an or; tear-down restores the whole record.
    DefaultRecords().TestPoints.Options |= kTestPointDoubleSided;
    Tool(1, 20000);
    Tested(m_top, 0, 0);
    Pad(m_bottom, 0, 0);
    // The hole at the common centre joins the top and bottom pads into one net, with one centre on
    // each side at the same place. That is the case in which a single test point will do.
    Drill(0, 0);
    EXPECT_EQ(RunTestPointAnalysis(*m_table), 0);
    EXPECT_TRUE(LogHas("Test Point Analysis: No errors found."));
    EXPECT_EQ(TpList(), nullptr);
}

TEST_F(TestPointAnalysisTest, SingleFlashMissingTestPointFixLeavesStateZero)
{
    Tested(m_top, 0, 0);
    Tested(m_top, 200000, 0);
    Draw(m_top, 0, 0, 200000, 0);
    // A net of one flash without a test point. The first net has two points for its two centres,
    // so this is the single error.
    Pad(m_top, 600000, 0);
    EXPECT_EQ(RunTestPointAnalysis(*m_table), 1);
    CAnalysisErrorList* list = TpList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    auto* e = dynamic_cast<CTPMissing*>(list->GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetFixState(), 1);
    EXPECT_TRUE(e->IsValid());
    const int before = static_cast<int>(m_table->GetLayer(5)->GetSlotCount());
    // The error offers a fix, yet for this lone flash it returns 0 and the test point layer gains
    // no slot.
    EXPECT_EQ(e->Fix(), 0);
    EXPECT_EQ(static_cast<int>(m_table->GetLayer(5)->GetSlotCount()), before);
}

TEST_F(TestPointAnalysisTest, MissingTestPointFixPlacesOnEveryFlash)
{
    Tested(m_top, 0, 0);
    Tested(m_top, 200000, 0);
    Draw(m_top, 0, 0, 200000, 0);
    Pad(m_top, 600000, 0);
    Pad(m_top, 800000, 0);
    // This time the untested net has two flashes, joined by the draw.
    Draw(m_top, 600000, 0, 800000, 0);
    ASSERT_EQ(RunTestPointAnalysis(*m_table), 1);
    auto* e = dynamic_cast<CTPMissing*>(TpList()->GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Fix(), 2);
    // None of this net's flashes had a test point before, so the words can appear only because of
    // the fix.
    EXPECT_NE(e->GetDescription(0).find(") with test point\n"), std::string::npos);
}

TEST_F(TestPointAnalysisTest, AllIgnoredAddsTheEmptyList)
{
    Tested(m_top, 0, 0);
    Pad(m_top, 200000, 0);
    Draw(m_top, 0, 0, 200000, 0);
    ASSERT_EQ(RunTestPointAnalysis(*m_table), 1);
    CAnalysisErrorList* first = TpList();
    CAnalysisError* e = first->GetAt(0);
    // The error has to leave its list before it is ignored: it is still used afterwards, while the
    // list itself is removed two lines down.
    ASSERT_TRUE(first->RemoveError(e, true));
    ASSERT_TRUE(IgnoreError(AnalysisResults(), e));
    RemoveErrorList(AnalysisResults(), first);
    // The same error is found again but matches the ignored one, so the result is 0. Unlike a run
    // that finds nothing, this one still adds its list, empty.
    EXPECT_EQ(RunTestPointAnalysis(*m_table), 0);
    CAnalysisErrorList* list = TpList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_TRUE(LogHas("Test Point Analysis: 0 errors found, 1 errors ignored."));
}

TEST_F(TestPointAnalysisTest, RecordReadsBackAndCloneDropsASideWithoutItems)
{
    Pad(m_top, 100000, 50000);
    // A quote and a backslash in the net name test the record's quoting, as either could end or
    // garble the field when it is read back.
    const STRID net = StringId("N\"1\\");
    m_top->GetLastItem()->SetNet(net);
    // Both sides are asked for, but the net has an item on top only, so the constructor clears the
    // bottom flag.
    CTPMissing e(true, true, net);
    EXPECT_TRUE(e.missingTop);
    EXPECT_FALSE(e.missingBottom) << "no item of the net on Bottom";
    // The form with true is the one ReadData understands; the display form differs in how it
    // writes numbers.
    const std::string text = e.FormatData(true);
    CTPMissing back;
    back.ReadData(text.c_str());
    EXPECT_EQ(back.net, net) << text;
    EXPECT_EQ(back.missingTop, 1);
    EXPECT_EQ(back.missingBottom, 0);
    EXPECT_EQ(back.StoredExtents().x1, e.StoredExtents().x1);
    EXPECT_EQ(back.StoredExtents().y2, e.StoredExtents().y2);
    // The display form writes the extents in hex.
    EXPECT_NE(e.FormatData(false).find("186a0, c350, "), std::string::npos) << e.FormatData(false);
    EXPECT_NE(text.find("100000, 50000, "), std::string::npos) << text;
    // The two side flags lead the record, top first.
    EXPECT_EQ(e.FormatData(true).substr(0, 6), "1, 0, ");
    // Clone hands over a new object; the temporary unique_ptr keeps it alive until Matches has
    // returned and then deletes it.
    EXPECT_TRUE(e.Matches(*std::unique_ptr<CAnalysisError>(e.Clone())));
}

// The markers: an X through a flash with a test point, a circle of the aperture's size round one
// without, on one marker layer that the last clean-up takes away.
TEST_F(TestPointAnalysisTest, HighlightMarksEachFlashAndCleanupDropsTheMarkerLayer)
{
    // Declared outside the inner block, so it outlives the errors, whose destructors still remove
    // their registrations from it.
    TpaFakeView view;
    SetAnalysisView(&view);
    const STRID net = StringId("M1");
    Tested(m_top, 100000, 100000);
    // The last item on top is still the pad, because its test point went to layer 5. The net is
    // set by hand, as no analysis run assigns it here.
    m_top->GetLastItem()->SetNet(net);
    Pad(m_top, 500000, 100000);
    m_top->GetLastItem()->SetNet(net);
    Draw(m_top, 100000, 100000, 500000, 100000);
    m_top->GetLastItem()->SetNet(net);
    ASSERT_EQ(CTPError::MarkerLayer(), nullptr);
    {
        CTPTooFew e(true, false, net);
        CTPTooFew other(true, false, net);
        const int slot = e.CreateHighlight();
        ASSERT_GE(slot, 0);
        EXPECT_GE(e.GetMarkerSlot(), 0);
        EXPECT_NE(e.GetMarkerSlot(), slot);
        // One registration is for the net's own items and one for the markers.
        EXPECT_EQ(view.Registered(), 2);
        EXPECT_EQ(e.CreateHighlight(), slot) << "registered once";
        CLayer* markers = CTPError::MarkerLayer();
        ASSERT_NE(markers, nullptr);
        // Two draws for the X on the tested flash and one arc for the circle on the other.
        ASSERT_EQ(e.Markers().size(), 3u);
        // The arms reach the pad's radius of 60000 along the diagonals: 60000 * 0.7071 = 42426, so
        // the first line runs from (57574, 142426) to (142426, 57574).
        const int d = static_cast<int>(std::lround(60000 * std::sqrt(0.5)));
        std::vector<TLine<int>> lines;
        int circles = 0;
        for (int64_t i = 0; i < markers->GetSlotCount(); ++i) {
            const CItemSlot* slotItem = markers->GetSlot(i);
            if (!slotItem || !slotItem->item || slotItem->IsDeleted())
                continue;
            CDbItem* item = slotItem->item;
            EXPECT_EQ(item->GetDCodeValue(), 0);
            if (item->GetType() == ITEM_DRAW) {
                lines.push_back(static_cast<CDbDraw*>(item)->GetSegmentLine());
            } else if (item->GetType() == ITEM_ARC) {
                auto* arc = static_cast<CDbArc*>(item);
                EXPECT_EQ(arc->GetCentre(), TPt<int>(500000, 100000));
                // Start and end coincide at the top of the circle, 60000 above the centre, which
                // makes the arc a full turn.
                EXPECT_EQ(arc->GetSegmentLine().p1, TPt<int>(500000, 160000));
                EXPECT_EQ(arc->GetSegmentLine().p2, TPt<int>(500000, 160000));
                ++circles;
            }
        }
        EXPECT_EQ(circles, 1);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].p1, TPt<int>(100000 - d, 100000 + d));
        EXPECT_EQ(lines[0].p2, TPt<int>(100000 + d, 100000 - d));
        EXPECT_EQ(lines[1].p1, TPt<int>(100000 - d, 100000 - d));
        EXPECT_EQ(lines[1].p2, TPt<int>(100000 + d, 100000 + d));
        // A second error shares the layer; the first clean-up leaves it to the second's markers.
        ASSERT_GE(other.CreateHighlight(), 0);
        EXPECT_EQ(CTPError::MarkerLayer(), markers);
        e.Unhighlight();
        EXPECT_EQ(e.GetMarkerSlot(), -1);
        EXPECT_EQ(e.GetHighlightSlot(), -1);
        // The two registrations left are those of the second error.
        EXPECT_EQ(view.Registered(), 2);
        e.Cleanup();
        EXPECT_TRUE(e.Markers().empty());
        EXPECT_EQ(CTPError::MarkerLayer(), markers);
    }
    // Both errors are gone at the end of the block, and with the last markers the shared layer
    // goes too.
    EXPECT_EQ(CTPError::MarkerLayer(), nullptr) << "the destructor cleans up";
    EXPECT_EQ(view.Registered(), 0);
    // The view lives on the stack, so the program must let go of it before the test returns.
    SetAnalysisView(nullptr);
}

}  // namespace
