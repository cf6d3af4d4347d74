// Which items a window takes: the select filter's "Window" and "Window +Xing" modes through the
// browser every window command goes by, with and without the outside bit, next to the browser's
// own crossing bit that internal scans set directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "apertures/ApShapes.h"
#include "commands/edit/SelectFilter.h"
#include "layers/Layer.h"
#include "model/Browse.h"
#include "model/DbItem.h"

namespace {

// The draws in SetUp are placed against this square: x 100 to 900 lies within it, 500 to 1500
// passes its right edge at 1000, and 2000 to 3000 starts beyond that edge.
const TRct<int> kWindow(0, 0, 1000, 1000);

class WindowModesTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        // Size 0 adds no width to the draws, so their extents begin exactly at x 100, 500 and
        // 2000, the values that Names tells them apart by.
        Apertures().SetAperture(10, new CApRound(0));
        Layer(0)->Visibility = 1;
        ASSERT_TRUE(Layer(0)->AddDraw({100, 500}, {900, 500}, 10, 0, 0, 0, false));    // inside
        ASSERT_TRUE(Layer(0)->AddDraw({500, 200}, {1500, 200}, 10, 0, 0, 0, false));   // crossing
        ASSERT_TRUE(Layer(0)->AddDraw({2000, 500}, {3000, 500}, 10, 0, 0, 0, false));  // outside
        RefreshAllGrids(m_table.get());
        // The tests write their modes into this shared filter, so each one starts from the reset
        // state.
        CurrentSelectFilter().Reset();
    }
    // The names of the items, in the order inside, crossing, outside.
    static std::string Names(const std::vector<CDbItem*>& items)
    {
        std::vector<int> starts;
        for (const CDbItem* item : items)
            starts.push_back(item->GetExtents().x1);
        // Sorting by the left edge makes the text independent of the order in which a scan finds
        // the items.
        std::sort(starts.begin(), starts.end());
        std::string out;
        // Any left edge other than 100 or 500 reads as "outside", so a further draw in SetUp would
        // need a name of its own here.
        for (int x : starts)
            out += std::string(out.empty() ? "" : " ") + (x == 100 ? "inside" : x == 500 ? "crossing" : "outside");
        return out;
    }
    // Runs the browser over the whole table and returns the items it found. The caller sets the
    // mode bits first; the owner is overwritten here.
    std::vector<CDbItem*> Scan(CDbBrowse& browse)
    {
        browse.owner = m_table.get();
        CDbSelectedList found;
        browse.WindowScan(kWindow, &found, false);
        std::vector<CDbItem*> items;
        for (const CDbSelectedItem& s : found)
            items.push_back(s.GetItem());
        return items;
    }
};

TEST_F(WindowModesTest, AWindowTakesWhatTheFilterModeSays)
{
    const struct {
        const char* what;
        uint32_t mode;
        bool outside;
        const char* taken;
    } cases[] = {
        {"Window: only what lies inside", kSelectWindow, false, "inside"},
        {"Window +Xing: inside or crossing", kSelectWindowXing, false, "inside crossing"},
        {"Window outside: only what does not touch", kSelectWindow, true, "outside"},
        {"Window +Xing outside: all but what lies inside", kSelectWindowXing, true, "crossing outside"},
    };
    for (const auto& c : cases) {
        CurrentSelectFilter().mode = c.mode;
        // The outside bit is no filter mode, so those rows build a browser from the filter and add
        // the bit to it. The other rows take the path through FilteredItemsIn.
        if (!c.outside) {
            EXPECT_EQ(Names(FilteredItemsIn(*m_table, kWindow)), c.taken) << c.what;
        } else {
            CDbBrowse browse(CurrentSelectFilter());
            browse.mode |= FILTER_MODE_OUTSIDE;
            EXPECT_EQ(Names(Scan(browse)), c.taken) << c.what;
        }
        // Neither path may write back: a crossing or outside bit worked out for one browser must
        // not stay in the shared filter.
        EXPECT_EQ(CurrentSelectFilter().mode, c.mode) << c.what;
    }
}

TEST_F(WindowModesTest, TheBrowsersOwnCrossingBitStillCounts)
{
    // Outside turns the choice round. Alone it drops whatever touches the window and leaves
    // "outside"; with crossing it drops just what lies inside and leaves "crossing outside".
    const struct {
        const char* what;
        uint32_t filterMode, browseBits;
        const char* taken;
    } cases[] = {
        {"a plain browser: inside", kSelectItem, 0, "inside"},
        {"crossing set on a plain browser", kSelectItem, FILTER_MODE_CROSSING, "inside crossing"},
        {"crossing added to a Window filter's browser", kSelectWindow, FILTER_MODE_CROSSING, "inside crossing"},
        {"crossing and outside", kSelectItem, FILTER_MODE_CROSSING | FILTER_MODE_OUTSIDE, "crossing outside"},
        {"outside alone: what does not touch", kSelectItem, FILTER_MODE_OUTSIDE, "outside"},
    };
    for (const auto& c : cases) {
        CurrentSelectFilter().mode = c.filterMode;
        CDbBrowse browse(CurrentSelectFilter());
        browse.mode |= c.browseBits;
        EXPECT_EQ(Names(Scan(browse)), c.taken) << c.what;
        std::vector<CDbItem*> collected;
        // The one-layer collection is compared for the rows without the outside bit, where it must
        // agree with the table scan.
        if (!(c.browseBits & FILTER_MODE_OUTSIDE)) {
            browse.CollectInWindow(Layer(0), kWindow, collected);
            EXPECT_EQ(Names(collected), c.taken) << c.what << " (one layer)";
        }
    }
}

// A layer whose grid was never refreshed: the one-layer collection refreshes it as a scan does.
TEST_F(WindowModesTest, OneLayerCollectionRefreshesTheGrid)
{
    ASSERT_TRUE(Layer(1)->AddDraw({100, 600}, {900, 600}, 10, 0, 0, 0, false));
    CDbBrowse browse(CurrentSelectFilter());
    std::vector<CDbItem*> collected;
    // The count is 1 although layer 0 also has a draw inside the window, so the collection keeps
    // to the layer it is given.
    EXPECT_EQ(browse.CollectInWindow(Layer(1), kWindow, collected), 1);
}

}  // namespace
