/*
 * Checks how CDbBrowse picks stored items, from the text of a filter to the items found. List text
 * and a wanted array, where the index is the number and nonzero means wanted, are converted both
 * ways, and the filter setters keep the two in step. Items are then reached either by walking one
 * layer in store order with GetNext or by scanning a point or window across layers. A window scan
 * marks slots, or fills a list when given one. Tests address slots by the order in which items
 * were added and change their state bits directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FakeDesign.h"
#include "apertures/Aperture.h"
#include "appsvc/PromptLine.h"
#include "model/Browse.h"
#include "model/GerberItems.h"

namespace {

class BrowseTest : public CFakeDesignTest {
protected:
    BrowseTest() : CFakeDesignTest(2) {}
    void SetUp() override
    {
        CFakeDesignTest::SetUp();
        // Codes 10 to 20 are all defined without gaps, so the list texts can form runs from them.
        for (int d = 10; d <= 20; ++d)
            design.apertures.SetShape(d, ApShapeRound, 1000, 0, 0, 0);
    }
};

// Turns a wanted array into the ascending list of its nonzero indices, which makes a mismatch easy
// to read.
std::vector<int> Wanted(const std::vector<int>& a)
{
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(a.size()); ++i)
        if (a[static_cast<size_t>(i)])
            out.push_back(i);
    return out;
}

TEST(ListText, Parse)
{
    // With 100 entries the valid numbers are 0 to 99. The array is reused below without clearing,
    // so each parse must also replace the result of the one before.
    std::vector<int> a(100, 0);
    // The range includes both ends, and the minus then takes 15 out of it, leaving ten numbers.
    ParseListText("10:20,-15", a, false);
    std::vector<int> expect;
    for (int i = 10; i <= 20; ++i)
        if (i != 15)
            expect.push_back(i);
    EXPECT_EQ(Wanted(a), expect);

    ParseListText("all", a, false);
    EXPECT_EQ(Wanted(a).size(), 100u);
    // The last argument says whether "none" may be used as a word.
    ParseListText("none", a, true);
    EXPECT_TRUE(Wanted(a).empty());
    ParseListText("none", a, false);  // N not allowed: nothing readable, every entry cleared
    EXPECT_TRUE(Wanted(a).empty());

    ParseListText("1, 3 ,5", a, false);
    EXPECT_EQ(Wanted(a), (std::vector<int>{1, 3, 5}));
    ParseListText("1:5,- 3", a, false);  // a "-" followed by a space affects nothing
    EXPECT_EQ(Wanted(a), (std::vector<int>{1, 2, 3, 4, 5}));
    ParseListText("5,x,7", a, false);  // reading stops at an empty number
    EXPECT_EQ(Wanted(a), (std::vector<int>{5}));
    ParseListText("98:500,2000", a, false);  // outside the array: ignored
    EXPECT_EQ(Wanted(a), (std::vector<int>{98, 99}));
    ParseListText("", a, false);
    EXPECT_TRUE(Wanted(a).empty());
}

TEST(ListText, FormatRuns)
{
    std::vector<int> cands;
    for (int i = 10; i <= 20; ++i)
        cands.push_back(i);
    std::vector<int> a(30, 0);
    for (int d : {10, 11, 12, 14})
        a[static_cast<size_t>(d)] = 1;
    // Three neighbours in a row become a range, while the two neighbours 10 and 11 in the next
    // case are listed singly.
    EXPECT_EQ(FormatNumberList(cands, a, false), "10:12, 14");
    std::fill(a.begin(), a.end(), 0);
    for (int d : {10, 11, 14})
        a[static_cast<size_t>(d)] = 1;
    EXPECT_EQ(FormatNumberList(cands, a, false), "10, 11, 14");
    std::fill(a.begin(), a.end(), 0);
    EXPECT_EQ(FormatNumberList(cands, a, true), "None");
    // With nothing wanted, the flag decides the text: "None" where an empty choice is allowed,
    // otherwise "All", as no restriction.
    EXPECT_EQ(FormatNumberList(cands, a, false), "All");
    std::fill(a.begin(), a.end(), 1);
    EXPECT_EQ(FormatNumberList(cands, a, true), "All");
}

TEST_F(BrowseTest, FormatDCodeListUsesDefinedCodes)
{
    std::vector<int> a(kFilterDCodes, 0);
    for (int d : {10, 11, 12, 14})
        a[static_cast<size_t>(d)] = 1;
    // The candidates come from the aperture list here. Parsing the text again must give back the
    // same four codes.
    EXPECT_EQ(FormatDCodeList(a, &design.apertures, false), "10:12, 14");
    std::vector<int> back(kFilterDCodes, 0);
    ParseListText("10:12, 14", back, false);
    EXPECT_EQ(Wanted(back), (std::vector<int>{10, 11, 12, 14}));
}

TEST_F(BrowseTest, SetKinds)
{
    CSelectFilter f;
    // The end marker as first entry leaves no kinds named, which selects the default set of
    // twelve; -1 does the same below.
    f.SetKinds({ITEM_LIST_END});
    EXPECT_EQ(Wanted(f.kinds), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16}));
    f.SetKinds({1, 2, 19});
    EXPECT_EQ(Wanted(f.kinds), (std::vector<int>{1, 2}));
    // 19 ends the list, so the 4 after it is never read.
    f.SetKinds({3, 19, 4});
    EXPECT_EQ(Wanted(f.kinds), (std::vector<int>{3}));
    f.SetKinds({-1});
    EXPECT_EQ(Wanted(f.kinds).size(), 12u);
}

TEST_F(BrowseTest, AFilterWithoutLayersTakesTheGivenOneWhenItHasIt)
{
    // Each case holds the wanted layers before, the layer offered and the wanted layers after.
    struct Case {
        const char* what;
        std::vector<int> layers;
        int take;
        std::vector<int> expected;
    } cases[] = {
        {"none: taken", {0, 0, 0, 0}, 2, {0, 0, 1, 0}},
        {"none: the first", {0, 0, 0, 0}, 0, {1, 0, 0, 0}},
        {"none: the last", {0, 0, 0, 0}, 3, {0, 0, 0, 1}},
        {"none: one past the last", {0, 0, 0, 0}, 4, {0, 0, 0, 0}},
        {"none: no layer", {0, 0, 0, 0}, -1, {0, 0, 0, 0}},
        {"one already", {0, 1, 0, 0}, 2, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        CSelectFilter f;
        f.layers = c.layers;
        // The offered layer is taken only if no layer is wanted yet and the index lies inside the
        // array. Both 4 and -1 fall outside four entries and change nothing, and a layer already
        // wanted keeps its place.
        f.TakeLayerWhenNone(c.take);
        EXPECT_EQ(f.layers, c.expected) << c.what;
    }
}

TEST_F(BrowseTest, TextSetters)
{
    CDbBrowse b;
    // "0" means all, yet the array holds only entry 0. The allTools flag is what tells the two
    // readings apart, so the array alone must not be used to decide.
    b.SetToolsFromText("0");
    EXPECT_EQ(b.toolText, "All");
    EXPECT_EQ(Wanted(b.tools), (std::vector<int>{0}));
    EXPECT_TRUE(b.allTools);
    // Empty text also means all, but here every entry of the array is set.
    b.SetDCodesFromText("");
    EXPECT_EQ(b.dcodeText, "All");
    EXPECT_EQ(Wanted(b.dcodes).size(), static_cast<size_t>(kFilterDCodes));
    b.SetDCodesFromText("0");
    EXPECT_TRUE(b.allDCodes);
    b.SetDCodesFromText("10,11");
    EXPECT_EQ(b.dcodeText, "10,11");
    EXPECT_FALSE(b.allDCodes);
}

TEST_F(BrowseTest, GetNextWalksInOrderAndSkipsDeleted)
{
    // The X position equals the store index, so the collected positions show which slots were
    // visited.
    for (int i = 0; i < 5; ++i) {
        CDbFlash f(TPt<int>(i, 0), 10);
        design.Add(0, f);
    }
    // Deleted and unlinked slots stay in the store and keep their indices; the walk has to step
    // over both kinds.
    design.Store(0).SlotAt(2)->state |= SLOT_DELETED;
    design.Store(0).SlotAt(3)->state |= SLOT_UNLINKED;
    CDbBrowse b(design.Layer(0), false);
    std::vector<int> xs;
    for (CDbItem* it; b.GetNext(it);)
        xs.push_back(it->GetLocation().x);
    EXPECT_EQ(xs, (std::vector<int>{0, 1, 4}));
    // The last index is still that of the last item returned, even though the final GetNext found
    // nothing.
    EXPECT_EQ(b.GetLastIndex(), 4);

    b.Rewind();
    b.SetForward(false);
    // The slot at the cursor is itself included, so the backward walk starts with item 4.
    b.SetCursor(4);
    xs.clear();
    for (CDbItem* it; b.GetNext(it);)
        xs.push_back(it->GetLocation().x);
    EXPECT_EQ(xs, (std::vector<int>{4, 1, 0}));
}

TEST_F(BrowseTest, FiltersByKindStatePolarityDCodeUserDataAndNet)
{
    // The four items differ in kind, polarity, D-code, user data, net and dimension flag, so the
    // indices returned show which filter took effect. Flags are set before Add, which copies them
    // into the slot state.
    CDbFlash a(TPt<int>(0, 0), 10);
    CDbFlash clear(TPt<int>(1, 0), 11);
    clear.SetFlags(IF_CLEAR);
    CDbDraw d(TPt<int>(0, 0), TPt<int>(5, 5), 12);
    d.SetUserData(StringId("net-GND-1"));
    d.SetNet(77);
    CDbFlash dim(TPt<int>(2, 0), 10);
    dim.SetFlags(IF_DIMENSION_GRAPHIC);
    design.Add(0, a);
    design.Add(0, clear);
    design.Add(0, d);
    design.Add(0, dim);

    // Runs a browse to its end. Each filter below gets a new browse, so no cursor position carries
    // over.
    auto collect = [&](CDbBrowse& b) {
        std::vector<int64_t> idx;
        for (CDbItem* it; b.GetNext(it);)
            idx.push_back(it->GetStoreIndex());
        return idx;
    };
    CDbBrowse all(design.Layer(0), false);
    EXPECT_EQ(collect(all), (std::vector<int64_t>{0, 1, 2}));  // dimension graphics skipped

    CDbBrowse withDim(design.Layer(0), false);
    withDim.required = SLOT_DIMENSION;  // lets dimension graphics through, does not demand them
    EXPECT_EQ(collect(withDim), (std::vector<int64_t>{0, 1, 2, 3}));

    CDbBrowse draws(design.Layer(0), false);
    draws.SetKinds({ITEM_DRAW, ITEM_LIST_END});
    EXPECT_EQ(collect(draws), (std::vector<int64_t>{2}));

    CDbBrowse dark(design.Layer(0), false);
    // 0 asks for dark items only. Left at its default, as in the first browse, the filter lets
    // both polarities through.
    dark.clearWanted = 0;
    EXPECT_EQ(collect(dark), (std::vector<int64_t>{0, 2}));

    CDbBrowse codes(design.Layer(0), false);
    codes.SetDCodesFromText("11:12");
    EXPECT_EQ(collect(codes), (std::vector<int64_t>{1, 2}));

    CDbBrowse ud(design.Layer(0), false);
    // The pattern is found inside the longer text "net-GND-1"; it needn't match the whole.
    ud.userDataPattern = StringId("GND");
    EXPECT_EQ(collect(ud), (std::vector<int64_t>{2}));

    CDbBrowse net(design.Layer(0), false);
    net.net = 77;
    EXPECT_EQ(collect(net), (std::vector<int64_t>{2}));

    CDbBrowse sel(design.Layer(0), false);
    // The selection stays set for the next browse too, where excluding it removes item 1 and
    // leaves 0 and 2.
    design.Store(0).SlotAt(1)->state |= SLOT_SELECTED;
    sel.required = SLOT_SELECTED;
    EXPECT_EQ(collect(sel), (std::vector<int64_t>{1}));
    CDbBrowse unsel(design.Layer(0), false);
    unsel.excluded = SLOT_SELECTED;
    EXPECT_EQ(collect(unsel), (std::vector<int64_t>{0, 2}));

    CDbBrowse flagged(design.Layer(0), false);
    // Unlike the dimension bit above, this one is demanded: no item carries it, so nothing is
    // found.
    flagged.required = IF_DIMENSION_ANCHOR;
    EXPECT_TRUE(collect(flagged).empty());
}

TEST_F(BrowseTest, WindowScanMarksAndCounts)
{
    // Layer 0 has flashes at X 0, 1000, 2000 and 3000, and layer 1 has one at 500.
    for (int i = 0; i < 4; ++i) {
        CDbFlash f(TPt<int>(i * 1000, 0), 10);
        design.Add(0, f);
    }
    CDbFlash other(TPt<int>(500, 0), 10);
    design.Add(1, other);
    CDbBrowse b;
    // The window ends at 1500, so it meets 0 and 1000 on layer 0 and 500 on layer 1, three in all.
    // No layers were chosen, and both are scanned.
    int n = b.WindowScan(TRct<int>(-10, -10, 1500, 10), nullptr, false);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(design.Store(0).SlotAt(0)->state & SLOT_MARK);
    EXPECT_TRUE(design.Store(0).SlotAt(1)->state & SLOT_MARK);
    EXPECT_FALSE(design.Store(0).SlotAt(2)->state & SLOT_MARK);
    EXPECT_TRUE(design.Store(1).SlotAt(0)->state & SLOT_MARK);
    // A second scan clears the marks of the first.
    CDbBrowse again;
    EXPECT_EQ(again.WindowScan(TRct<int>(2500, -10, 3500, 10), nullptr, false), 1);
    EXPECT_FALSE(design.Store(0).SlotAt(0)->state & SLOT_MARK);
    EXPECT_TRUE(design.Store(0).SlotAt(3)->state & SLOT_MARK);

    CDbSelectedList marked;
    // A null layer means all layers. Only the flash at 3000 is left, since the second scan removed
    // the earlier marks.
    CDbBrowse::CollectMarked(marked, nullptr, SLOT_MARK);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].GetItem()->GetLocation(), TPt<int>(3000, 0));
    // The extents of a flash are its bare location here, without the aperture size, so the
    // rectangle has no width or height.
    EXPECT_EQ(CDbBrowse::ExtentsOfMarked(design.Layer(0), SLOT_MARK), TRct<int>(3000, 0, 3000, 0));
    CDbBrowse::ClearStateBits(nullptr, SLOT_MARK);
    // The list still holds one entry from before; collecting again must empty it first, not
    // append.
    CDbBrowse::CollectMarked(marked, nullptr, SLOT_MARK);
    EXPECT_TRUE(marked.empty());
}

TEST_F(BrowseTest, WindowScanWithListAndLayerChoice)
{
    CDbFlash a(TPt<int>(0, 0), 10), b(TPt<int>(0, 0), 10);
    design.Add(0, a);
    design.Add(1, b);
    CDbBrowse browse;
    // Only layer 1 is named, and -1 adds none. The flash at the same place on layer 0 must not be
    // found.
    browse.SetLayers({1, -1});
    CDbSelectedList list;
    EXPECT_EQ(browse.WindowScan(TRct<int>(-1, -1, 1, 1), &list, false), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].slot, design.Store(1).SlotAt(0));
    EXPECT_FALSE(design.Store(1).SlotAt(0)->state & SLOT_MARK);  // a list collects instead of marking
}

TEST_F(BrowseTest, PickScanCandidates)
{
    CDbFlash a(TPt<int>(0, 0), 10), b(TPt<int>(0, 0), 10);
    design.Add(0, a);
    design.Add(0, b);
    int calls = 0;
    int answer = 0;
    size_t offered = 0;
    // The chooser captures by reference, so changing answer between scans changes its next reply,
    // and calls and offered show what it was asked.
    const CandidateChooser chooser = [&](const std::vector<CDbItem*>& candidates) {
        ++calls;
        offered = candidates.size();
        return answer;
    };
    CDbBrowse withList;
    CDbSelectedList list;
    // With a list, both candidates are collected and there is nothing to choose, so the chooser
    // isn't called.
    EXPECT_EQ(withList.PickScan(TPt<int>(0, 0), &list, false, chooser), 2);
    EXPECT_EQ(calls, 0);

    CDbBrowse dialog;
    answer = 1;
    // The return value is the number of candidates, not the choice: it is 2 here with the second
    // item picked, and 2 again below with the first.
    EXPECT_EQ(dialog.PickScan(TPt<int>(0, 0), nullptr, false, chooser), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(offered, 2u);
    EXPECT_EQ(dialog.GetPickedItem(), design.Store(0).SlotAt(1)->item);

    CDbBrowse cancelled;
    answer = -1;
    // A negative answer cancels the pick: the scan returns -1 and leaves no point to snap.
    EXPECT_EQ(cancelled.PickScan(TPt<int>(0, 0), nullptr, false, chooser), -1);
    TPt<int> snapped;
    EXPECT_FALSE(cancelled.GetSnappedPickPoint(SnapMode::ItemPoints, snapped));

    CDbBrowse noChooser;
    // Without a chooser the first candidate is picked.
    EXPECT_EQ(noChooser.PickScan(TPt<int>(0, 0), nullptr, false), 2);
    EXPECT_EQ(noChooser.GetPickedItem(), design.Store(0).SlotAt(0)->item);
}

// The polygon engine's nearest outline point, at a fixed place.
class COutlinePoints : public CFakeItemPolygons {
public:
    bool NearestOutlinePoint(const CDbItem*, const TPt<int>&, TPt<int>& out) override
    {
        // The point lies off the draw used below, so a snap to it can only have come from this
        // engine.
        out = TPt<int>(7, 7);
        return true;
    }
};

TEST_F(BrowseTest, PickedPointSnapsAsTheCallerAsks)
{
    COutlinePoints engine;
    // Replaces the fixture's engine with a local one, which must be taken out again before it is
    // destroyed at the end of the test.
    SetItemPolygons(&engine);
    CDbDraw d(TPt<int>(0, 0), TPt<int>(1000, 0), 10);
    design.Add(0, d);
    CDbBrowse b;
    TPt<int> snapped;
    EXPECT_FALSE(b.GetSnappedPickPoint(SnapMode::ItemPoints, snapped));  // nothing picked yet
    // 900 is 100 away from the end at 1000 and 900 from the start, so snapping to item points
    // gives (1000, 0).
    ASSERT_EQ(b.PickScan(TPt<int>(900, 0), nullptr, false), 1);
    ASSERT_TRUE(b.GetSnappedPickPoint(SnapMode::ItemPoints, snapped));
    EXPECT_EQ(snapped, TPt<int>(1000, 0));  // the nearer end
    ASSERT_TRUE(b.GetSnappedPickPoint(SnapMode::Outline, snapped));
    EXPECT_EQ(snapped, TPt<int>(7, 7));
    // The window finds the same draw, but the scan also drops the pick made before it.
    EXPECT_EQ(b.WindowScan(TRct<int>(-10, -10, 2000, 10), nullptr, false), 1);
    EXPECT_FALSE(b.GetSnappedPickPoint(SnapMode::ItemPoints, snapped));  // a window scan picks nothing
    SetItemPolygons(&polygons);
}

TEST_F(BrowseTest, ReportedScanRestoresPrompt)
{
    CDbFlash a(TPt<int>(0, 0), 10);
    design.Add(0, a);
    SetPromptText("before");
    CDbBrowse browse;
    CDbSelectedList list;
    // The last argument turns on reporting. Whatever the scan writes to the prompt, the earlier
    // text must be back when it returns.
    EXPECT_EQ(browse.PickScan(TPt<int>(0, 0), &list, true), 1);
    EXPECT_EQ(GetPrompt(), "before");
}

TEST_F(BrowseTest, DCodesForLayer)
{
    CDbBrowse b(design.Layer(0), false);
    std::vector<int> a(kFilterDCodes, 0);
    a[10] = a[11] = a[12] = 1;
    // Sets the array and the text together; the three neighbouring codes show up as one range.
    b.SetDCodesForLayer(a);
    EXPECT_EQ(b.dcodeText, "10:12");
    EXPECT_FALSE(b.allDCodes);
    // Every entry is set, including codes that have no aperture.
    std::vector<int> all(kFilterDCodes, 1);
    b.SetDCodesForLayer(all);
    EXPECT_TRUE(b.allDCodes);
}

TEST_F(BrowseTest, ScanSkipsUnindexedAndDeleted)
{
    CDbFlash a(TPt<int>(0, 0), 10), b(TPt<int>(0, 0), 10), c(TPt<int>(0, 0), 10);
    // Passing 0 replaces the default SLOT_INDEXED, so the item is stored but a scan passes over
    // it. Of three flashes at the same point only the one in slot 1 is left to find.
    design.Add(0, a, 0);  // not spatially indexed
    design.Add(0, b);
    design.Add(0, c);
    design.Store(0).SlotAt(2)->state |= SLOT_DELETED;
    CDbBrowse browse;
    CDbSelectedList list;
    EXPECT_EQ(browse.PickScan(TPt<int>(0, 0), &list, false), 1);
    EXPECT_EQ(list[0].slot, design.Store(0).SlotAt(1));
}

TEST_F(BrowseTest, CountItemsAndCollectInWindow)
{
    for (int i = 0; i < 3; ++i) {
        CDbFlash f(TPt<int>(i * 10, 0), 10);
        design.Add(0, f);
    }
    design.Store(0).SlotAt(0)->state |= SLOT_SELECTED;
    // No required bits counts every item. The null layer in the next call counts over both layers,
    // where one item is selected.
    EXPECT_EQ(CDbBrowse::CountItems(design.Layer(0), 0), 3);
    EXPECT_EQ(CDbBrowse::CountItems(nullptr, SLOT_SELECTED), 1);
    CDbBrowse b;
    std::vector<CDbItem*> items;
    // The window runs from 5 to 25, so it takes the flashes at 10 and 20 and leaves the one at 0.
    EXPECT_EQ(b.CollectInWindow(design.Layer(0), TRct<int>(5, -1, 25, 1), items), 2);
}

TEST_F(BrowseTest, ReferenceItem)
{
    CDbFlash a(TPt<int>(0, 0), 10);
    design.Add(1, a);
    CSelectFilter f;
    EXPECT_TRUE(f.SetReferenceItem(1, 0));
    EXPECT_EQ(f.reference.slot, design.Store(1).SlotAt(0));
    // A failed lookup also clears the reference set before, so a stale item can't go on being
    // used.
    EXPECT_FALSE(f.SetReferenceItem(1, 5));
    EXPECT_EQ(f.reference.slot, nullptr);
    // The design has two layers, so layer 7 is refused before any slot is looked up.
    EXPECT_FALSE(f.SetReferenceItem(7, 0));
}

TEST_F(BrowseTest, ProcessFiltersResetWithSession)
{
    CurrentSelectFilter().SetKinds({1, 19});
    ResetSession();
    // The filter is fetched again after the reset, and it must be back at the default twelve kinds
    // instead of the single kind set above.
    EXPECT_EQ(Wanted(CurrentSelectFilter().kinds).size(), 12u);
}

}  // namespace
