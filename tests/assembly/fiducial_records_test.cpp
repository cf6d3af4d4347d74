// The fiducial records: rebuilt from the outer copper by unique id, found again after the slot
// guess fails, filtered by type and side, toggled on both sides of half shown, shown by visible
// side, and deleted by unmarking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PartDesignFixture.h"
#include "assembly/parts/FiducialRecords.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"

namespace {

class CCountingFiducialView final : public IFiducialView {
public:
    // The test sets the answer: false lets a show with zoom call ZoomTo, true holds it back.
    bool FillsView(const TRct<int>&) override { return fills; }
    void ZoomTo(const TRct<int>& box) override { zoomed.push_back(box); }
    void Redraw() override { ++redraws; }
    void LayersShownChanged() override { ++colourBar; }
    bool fills = false;
    std::vector<TRct<int>> zoomed;
    int redraws = 0;
    int colourBar = 0;
};

class FiducialRecordsTest : public assemblytest::PartDesignTest {
protected:
    FiducialRecordsTest() : PartDesignTest("fidrecords", {.geometry = false, .catalog = false}) {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        // Layer 0 is the top copper, 1 the bottom and 2 an inner one; the tests use these indexes
        // throughout.
        TypeLayers({LT_TOP, LT_BOTTOM, LT_INNER});
        // A fiducial on a hidden layer does not count as shown, so all layers start visible.
        for (CLayer* l : m_layers)
            l->Visibility = 1;
        SetFiducialView(&m_view);
    }
    void TearDown() override
    {
        RebuildFiducialList(*m_table);  // the records go with this design's flashes
        // Any record still left may hold a highlight. It is given up here, while the design and
        // the view still exist.
        for (CFiducial* f : FiducialRecords())
            HideFiducial(*f, false);
        // The view is a member of this fixture, so the pointer must not outlive it.
        SetFiducialView(nullptr);
        PartDesignTest::TearDown();
    }
    CDbFlash* Board(int layer, const char* name)
    {
        // Each flash gets its own place, 1000, 2000 and so on, from the counter shared with
        // PartFid, so no two lie on top of each other.
        CDbFlash* f = Flash(layer, {1000 * static_cast<int>(m_next++), 0}, 10);
        f->SetBoardFiducial(name);
        return f;
    }
    CDbFlash* PartFid(int layer, const char* refDes)
    {
        CDbFlash* f = Flash(layer, {1000 * static_cast<int>(m_next++), 0}, 10);
        f->SetPartFiducial(refDes);
        return f;
    }
    int Matching(int type, int side)
    {
        std::vector<CFiducial*> out;
        FilterFiducials(*m_table, type, side, out);
        // Takes the size of the list because FilterFiducials returns how many of the matches are
        // shown, not how many there are.
        return static_cast<int>(out.size());
    }
    CCountingFiducialView m_view;
    unsigned m_next = 1;
};

TEST_F(FiducialRecordsTest, RebuildTakesTopThenBottomAndFiltersByTypeAndSide)
{
    // The bottom one is made first, so a list with the top ones in front cannot come from the
    // order of creation.
    CDbFlash* bottomBoard = Board(1, "BRD_2");
    Board(0, "BRD_1");
    PartFid(0, "U3");
    Flash(0, {9000, 0}, 10);  // not a fiducial
    Board(2, "BRD_9");  // inner copper: not listed
    RebuildFiducialList(*m_table);
    ASSERT_EQ(FiducialRecords().size(), 3u);
    EXPECT_TRUE(FiducialRecords()[0]->top);
    EXPECT_FALSE(FiducialRecords()[2]->top);
    EXPECT_EQ(FiducialRecords()[2]->GetFlash(*m_table), bottomBoard);
    // Type 1 is a board fiducial and 2 a part's; side 1 is the top and 2 the bottom. Zero means no
    // restriction, and so do values out of range: 7,9 gives all three.
    const struct {
        int type, side, count;
    } cases[] = {{0, 0, 3}, {1, 0, 2}, {2, 0, 1}, {1, 1, 1}, {1, 2, 1}, {2, 2, 0}, {7, 9, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(Matching(c.type, c.side), c.count) << c.type << "," << c.side;
    EXPECT_TRUE(IsBoardFiducial(*m_table, *FiducialRecords()[0]));
    EXPECT_FALSE(IsBoardFiducial(*m_table, *FiducialRecords()[1]));
}

TEST_F(FiducialRecordsTest, AStaleSlotFindsTheFlashByItsIdAndAGoneFlashNeverMatches)
{
    CDbFlash* a = Board(0, "BRD_1");
    RebuildFiducialList(*m_table);
    CFiducial* record = FiducialRecords()[0];
    // The slot is only a hint for finding the flash quickly. When it fails, the flash is searched
    // for by its unique id.
    record->slot = 999;  // a wrong guess
    EXPECT_EQ(record->GetFlash(*m_table), a);
    EXPECT_EQ(FindOrAddFiducial(*m_table, *a), record);
    CDbFlash* b = Board(1, "BRD_2");
    // The list holds pointers, so adding a record leaves the earlier one where it is.
    CFiducial* added = FindOrAddFiducial(*m_table, *b);
    EXPECT_EQ(FiducialRecords().size(), 2u);
    EXPECT_FALSE(added->top);
    // The record stays in the list without a flash. Filters pass over it, so one of the two
    // records matches.
    m_layers[0]->DeleteItem(a, false, false, false);
    EXPECT_EQ(record->GetFlash(*m_table), nullptr);
    EXPECT_EQ(Matching(0, 0), 1);
    EXPECT_FALSE(IsBoardFiducial(*m_table, *record));
}

TEST_F(FiducialRecordsTest, ToggleShowsAllAtHalfShownAndHidesAllAboveHalf)
{
    for (const char* n : {"BRD_1", "BRD_2", "BRD_3", "BRD_4"})
        Board(0, n);
    RebuildFiducialList(*m_table);
    const auto& r = FiducialRecords();
    ShowFiducial(*m_table, *r[0], false);
    ShowFiducial(*m_table, *r[1], false);
    // Two of four are shown, and most means more than half, so the toggle shows the rest instead
    // of hiding these.
    EXPECT_FALSE(MostFiducialsShown(*m_table, 0, 0));  // exactly half
    ToggleFiducials(*m_table, 0, 0);
    for (const CFiducial* f : r)
        EXPECT_TRUE(f->shown);
    HideFiducial(*r[3], false);
    EXPECT_EQ(r[3]->highlight, -1);
    EXPECT_TRUE(MostFiducialsShown(*m_table, 0, 0));  // three of four
    // Hiding four records one by one could redraw four times; the toggle must redraw just once.
    const int redraws = m_view.redraws;
    ToggleFiducials(*m_table, 0, 0);
    for (const CFiducial* f : r)
        EXPECT_FALSE(f->shown);
    EXPECT_EQ(m_view.redraws, redraws + 1);  // once for the list
    // A shown one on a hidden layer does not count as shown.
    ShowFiducial(*m_table, *r[0], false);
    m_layers[0]->Visibility = 0;
    // The record is still marked as shown, but its layer is hidden, so the count is 0.
    std::vector<CFiducial*> out;
    EXPECT_EQ(FilterFiducials(*m_table, 0, 0, out), 0);
    EXPECT_FALSE(MostFiducialsShown(*m_table, 0, 0));
}

TEST_F(FiducialRecordsTest, ShowingMakesTheLayerVisibleAndZoomsAroundTheFlash)
{
    CDbFlash* flash = Board(1, "BRD_1");
    RebuildFiducialList(*m_table);
    m_layers[1]->Visibility = 0;
    // The last argument asks for the zoom. The hidden layer is switched on first, and the view is
    // told once that the layers changed.
    ShowFiducial(*m_table, *FiducialRecords()[0], true);
    EXPECT_NE(m_layers[1]->Visibility, 0);
    EXPECT_EQ(m_view.colourBar, 1);
    ASSERT_EQ(m_view.zoomed.size(), 1u);
    const TRct<int> box = flash->GetExtents();
    const int w = box.x2 - box.x1, h = box.y2 - box.y1;
    // Five widths and heights are added on each side, so the view is eleven times the flash: a box
    // from 990 to 1010 becomes 890 to 1110.
    EXPECT_EQ(m_view.zoomed[0], TRct<int>(box.x1 - 5 * w, box.y1 - 5 * h, box.x2 + 5 * w, box.y2 + 5 * h));
    // The zoom is skipped now, so the count stays at one.
    m_view.fills = true;
    ShowFiducial(*m_table, *FiducialRecords()[0], true);
    EXPECT_EQ(m_view.zoomed.size(), 1u);
}

TEST_F(FiducialRecordsTest, VisibleSidesDecideWhichAreShown)
{
    Board(0, "BRD_1");
    Board(1, "BRD_2");
    const struct {
        int top, bottom;
        bool topShown, bottomShown;
    } cases[] = {{1, 1, true, true}, {1, 0, true, false}, {0, 1, false, true}, {0, 0, false, false}};
    for (const auto& c : cases) {
        RebuildFiducialList(*m_table);
        m_layers[0]->Visibility = c.top;
        m_layers[1]->Visibility = c.bottom;
        // Goes by the layers' visibility at this moment, so both must be set before the call.
        // Index 0 is the top record, as the rebuild lists that side first.
        ShowVisibleSideFiducials(*m_table);
        EXPECT_EQ(FiducialRecords()[0]->shown, c.topShown) << c.top << c.bottom;
        EXPECT_EQ(FiducialRecords()[1]->shown, c.bottomShown) << c.top << c.bottom;
    }
}

TEST_F(FiducialRecordsTest, DeletingUnmarksTheFlashesAndDropsTheirRecords)
{
    CDbFlash* part = PartFid(0, "U3");
    EXPECT_STREQ(part->GetFiducialName(), "U3");
    CDbFlash* board = Board(1, "BRD_1");
    RebuildFiducialList(*m_table);
    // Deleted while shown, so that a highlighted record is covered too.
    ShowFiducial(*m_table, *FiducialRecords()[0], false);
    // Returns the number of fiducials deleted. Only the mark goes: the flash stays in the layer,
    // with part id -1 and no fiducial name.
    EXPECT_EQ(DeleteFiducials(*m_table, 2, 0), 1);
    EXPECT_EQ(part->GetPartId(), -1);
    EXPECT_EQ(part->GetFiducialName(), nullptr);
    EXPECT_EQ(FiducialRecords().size(), 1u);
    EXPECT_EQ(board->GetPartId(), CDbFlash::kBoardFiducial);
    EXPECT_EQ(DeleteFiducials(*m_table, 1, 1), 0);  // the board one is on the bottom
    EXPECT_EQ(DeleteFiducials(*m_table, 0, 0), 1);
    EXPECT_TRUE(FiducialRecords().empty());
}

}  // namespace
