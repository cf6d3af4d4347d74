// The highlight table, its standard procedures, the print colours, ghosts and highlight groups.
#include "ViewFixture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/PromptLine.h"
#include "core/Log.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "view/Highlights.h"
#include "view/LayerDraw.h"

#include <array>
#include <vector>

using namespace viewtest;

namespace {

// Filled in by Recorder. The starting colour is one that no test passes, so a recorder that was
// not called can be told from one called with -1.
struct tagCALLED {
    int count = 0;
    int colour = -100;
    int rop = 0;
};

// Has the signature of a highlight procedure; data is the address given at registration, so
// several entries can share this function and still be counted apart.
void Recorder(void* data, int colour, int, int rop)
{
    auto* c = static_cast<tagCALLED*>(data);
    ++c->count;
    c->colour = colour;
    c->rop = rop;
}

class HighlightsTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        SetHighlights(&ViewHighlights());
        GetDesignEnv().Highlights = 1;
        Define(12, ApShapeRound, 500);  // a pixel each
    }
    void TearDown() override
    {
        SetHighlights(nullptr);
        ViewTest::TearDown();
    }
    // Refers to the item through its slot in the layer's store, the form in which the lists here
    // hold it.
    CDbSelectedItem Selected(CLayer* layer, const CDbItem* item)
    {
        return CDbSelectedItem{0, layer->GetSlot(item->GetStoreIndex())};
    }
    int CountPixels(COLORREF colour)
    {
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                n += Port().Pixel(x, y) == colour;
        return n;
    }
    std::vector<COLORREF> Picture()
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                out.push_back(Port().Pixel(x, y));
        return out;
    }
    IHighlights& Table() { return Highlights(); }
    // Registered by address, so changing it changes the colour of entries already in the table,
    // and a print can write a new value into it.
    int m_colour = kIndexGreen;
};

TEST_F(HighlightsTest, ARegistrationAfterARemovalTakesTheLowestFreeSlot)
{
    tagCALLED a, b, c, d;
    EXPECT_EQ(Table().AddHighlightProc(Recorder, &a, &m_colour), 0);
    EXPECT_EQ(Table().AddHighlightProc(Recorder, &b, &m_colour), 1);
    EXPECT_EQ(Table().AddHighlightProc(Recorder, &c, &m_colour), 2);
    // Slot 2 is freed before slot 0, so reuse in order of removal would hand out 2 first. The next
    // registration is expected to get 0, the lowest.
    Table().RemoveHighlightProc(2);
    Table().RemoveHighlightProc(0);
    EXPECT_FALSE(Table().IsHighlightProcData(0, &a));
    EXPECT_EQ(Table().AddHighlightProc(Recorder, &d, &m_colour), 0);
    EXPECT_TRUE(Table().IsHighlightProcData(0, &d));
    EXPECT_EQ(Table().AddHighlightProc(Recorder, &a, &m_colour), 2);
    EXPECT_EQ(HighlightTable().size(), 3u);
    // Slots outside the table are reported and change nothing.
    const long before = GetLogAssumeCount();
    Table().RemoveHighlightProc(7);
    Table().CallHighlightProc(-1, -2, 1, 13);
    EXPECT_FALSE(Table().IsHighlightProcData(9, &a));
    // Three calls name slots outside the table but the count rises by two, so one of them answers
    // without a report.
    EXPECT_EQ(GetLogAssumeCount(), before + 2);
    EXPECT_EQ(CountHighlightProcs(), 3);
    // No procedure or no colour is not registered.
    EXPECT_EQ(Table().AddHighlightProc(nullptr, &a, &m_colour), -1);
    EXPECT_EQ(Table().AddHighlightProc(Recorder, &a, nullptr), -1);
}

TEST_F(HighlightsTest, ClearHighlightsKeepsTheSelectGroupsSlotOnly)
{
    tagCALLED a, group, b;
    Table().AddHighlightProc(Recorder, &a, &m_colour);
    const int slot = Table().AddHighlightProc(Recorder, &group, &m_colour);
    Table().AddHighlightProc(Recorder, &b, &m_colour);
    Table().SetSelectGroupSlot(slot);
    // The kept entry stays at its own index, 1, although slot 0 in front of it is emptied; a slot
    // number held by the caller would go wrong if the table closed up.
    Table().ClearHighlights();
    EXPECT_EQ(CountHighlightProcs(), 1);
    EXPECT_TRUE(Table().IsHighlightProcData(slot, &group));
    EXPECT_FALSE(Table().IsHighlightProcData(0, &a));
    Table().CallAllHighlightProcs(-2, 1, 13);
    EXPECT_EQ(group.count, 1);
    EXPECT_EQ(a.count + b.count, 0);
    Table().ClearHighlightProcs();
    EXPECT_TRUE(HighlightTable().empty());
}

TEST_F(HighlightsTest, TwoTogglesRestoreTheFlagAndEveryEntryFollowsIt)
{
    tagCALLED a, b;
    Table().AddHighlightProc(Recorder, &a, &m_colour);
    Table().ToggleHighlights();
    EXPECT_EQ(GetDesignEnv().Highlights, 0);
    // Added while hidden: enabled, drawn by the next redraw.
    Table().AddHighlightProc(Recorder, &b, &m_colour);
    // The global flag is 0 and this entry is enabled, so the two disagree for now.
    // CallAllHighlightProcs goes by the entry, which is why b is drawn and a is not.
    EXPECT_EQ(HighlightTable()[1].enabled, 1);
    Table().CallAllHighlightProcs(-2, 1, 13);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(b.count, 1);
    Table().ToggleHighlights();
    EXPECT_EQ(GetDesignEnv().Highlights, 1);
    // A toggle flips the flag and gives each entry the flag's new value. Flipping each entry by
    // itself would turn b from 1 to 0 here and leave it opposite to a from then on.
    for (const tagHIGHLIGHTPROC& e : HighlightTable())
        EXPECT_EQ(e.enabled, 1);
    Table().ToggleHighlights();
    Table().ToggleHighlights();
    EXPECT_EQ(GetDesignEnv().Highlights, 1);
    for (const tagHIGHLIGHTPROC& e : HighlightTable())
        EXPECT_EQ(e.enabled, GetDesignEnv().Highlights);
}

TEST_F(HighlightsTest, OwnColourIsReadAtEveryCallAndNothingRunsWhileClosing)
{
    tagCALLED a;
    const int slot = Table().AddHighlightProc(Recorder, &a, &m_colour);
    // Colour -2 asks for the entry's own colour, read through its pointer at the time of the call;
    // -1, further down, is handed to the procedure as it is.
    Table().CallHighlightProc(slot, -2, 1, 13);
    EXPECT_EQ(a.colour, kIndexGreen);
    m_colour = kIndexBlue;
    Table().CallHighlightProc(slot, -2, 1, 13);
    EXPECT_EQ(a.colour, kIndexBlue);
    Table().CallHighlightProc(slot, -1, 1, 7);
    EXPECT_EQ(a.colour, -1);
    EXPECT_EQ(a.rop, 7);
    SetHighlightsClosing(true);
    Table().CallHighlightProc(slot, -2, 1, 13);
    // These are the three calls made before closing. The slot's data no longer matches either,
    // though the entry was not removed.
    EXPECT_EQ(a.count, 3);
    EXPECT_FALSE(Table().IsHighlightProcData(slot, &a));
}

TEST_F(HighlightsTest, AMonochromePrintMakesEveryHighlightBlackAndRestoresIt)
{
    int other = kIndexRed;
    tagCALLED a, b;
    Table().AddHighlightProc(Recorder, &a, &m_colour);
    Table().AddHighlightProc(Recorder, &b, &other);
    const int black = ColorIndexFromName("black");
    // Must come before the print colours are set, because those overwrite the registered variables
    // themselves.
    SaveHighlightColors();
    SetHighlightColorsForPrint(false, true);
    EXPECT_EQ(m_colour, black);
    EXPECT_EQ(other, black);
    RestoreHighlightColors();
    EXPECT_EQ(m_colour, kIndexGreen);
    EXPECT_EQ(other, kIndexRed);
    // Greys: the nearest grey of each; a colour print leaves them.
    SetHighlightColorsForPrint(true, false);
    EXPECT_EQ(other, NearestGrey(kIndexRed));
    // Goes back to the copy saved before the first print; one save serves several restores.
    RestoreHighlightColors();
    SetHighlightColorsForPrint(false, false);
    EXPECT_EQ(other, kIndexRed);
}

TEST_F(HighlightsTest, AThousandItemListPollsTheBreakEveryFourHundredItems)
{
    CLayer* l = Layer(1, kIndexRed);
    CDbSelectedList list;
    // Sixty flashes to a row, one pixel apart, make 17 rows. No two share a pixel, so the pixel
    // count equals the item count.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(l->AddFlash(TPt<int>(1000 + (i % 60) * 1000, 1000 + (i / 60) * 1000), 12, 0, 0, 0, false));
        list.push_back(Selected(l, l->GetLastItem()));
    }
    const int slot = Table().AddHighlightProc(HighlightItemList, &list, &m_colour);
    // A break at the first poll: the items before the 400th are drawn, 400 to 1,000 are not.
    SetPromptText("kept");
    // The break is pending before the first item, but it is noticed at the 400th, before that one
    // is drawn, which leaves 399.
    PressEscape();
    Table().CallHighlightProc(slot, -2, 1, 13);
    EXPECT_EQ(CountPixels(kGreen), 399);
    EXPECT_EQ(GetPrompt(), "kept");
    // The break was used up by the first call, so this one runs to the end of the list.
    Table().CallHighlightProc(slot, -2, 1, 13);
    EXPECT_EQ(CountPixels(kGreen), 1000);
    // A hidden layer's items are not drawn; the switch off draws nothing.
    Table().CallHighlightProc(slot, kIndexBlue, 1, 13);
    // Nothing is repainted between the calls, so a colour not yet on the port is needed to tell
    // what this one drew; the white below serves the same end.
    EXPECT_EQ(CountPixels(kBlue), 1000);
    l->Visibility = 0;
    Table().CallHighlightProc(slot, kIndexWhite, 1, 13);
    EXPECT_EQ(CountPixels(kWhite), 0);
    l->Visibility = 1;
    GetEnvironment().HighlightDrawingSwitch = 0;
    Table().CallHighlightProc(slot, kIndexWhite, 1, 13);
    EXPECT_EQ(CountPixels(kWhite), 0);
}

TEST_F(HighlightsTest, EveryRedrawDrawsTheEnabledEntriesOverTheLayers)
{
    CLayer* l = Layer(1, kIndexRed);
    ASSERT_TRUE(l->AddFlash(TPt<int>(10000, 10000), 12, 0, 0, 0, false));
    ASSERT_TRUE(l->AddFlash(TPt<int>(20000, 10000), 12, 0, 0, 0, false));
    // Lists one of the two flashes. The repaint draws both in red and then the entry over the
    // first, so one green and one red pixel are left.
    CDbSelectedList list{Selected(l, l->GetItem(0))};
    Table().AddHighlightProc(HighlightItemList, &list, &m_colour);
    PaintView(m_table.get(), Port(), nullptr);
    EXPECT_EQ(CountPixels(kGreen), 1);
    EXPECT_EQ(CountPixels(kRed), 1);
    Table().ToggleHighlights();
    PaintView(m_table.get(), Port(), nullptr);
    EXPECT_EQ(CountPixels(kGreen), 0);
    EXPECT_EQ(CountPixels(kRed), 2);
}

TEST_F(HighlightsTest, AGhostDrawnTwiceLeavesNoTrace)
{
    // An XOR with black would change nothing; white inverts what is under it and makes the ghost
    // visible.
    ProgramColors().entries[0].rgb = kWhite;  // ghosts draw in colour 0
    CLayer* l = Layer(1, kIndexRed);
    ASSERT_TRUE(l->AddDraw(TPt<int>(5000, 5000), TPt<int>(20000, 5000), 12, 0, 0, 0, false));
    PaintView(m_table.get(), Port(), nullptr);
    const std::vector<COLORREF> before = Picture();
    CDbItem* draw = l->GetItem(0);
    EXPECT_TRUE(DrawItemGhost(*draw, 32, 32, 5000, 5000));
    EXPECT_NE(Picture(), before);
    EXPECT_TRUE(DrawItemGhost(*draw, 32, 32, 5000, 5000));
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(GetDesignEnv().SketchMode, 0);
    // An offset left over from the ghost would shift whatever is painted next.
    EXPECT_EQ(GetDrawOffset(), TPt<int>(0, 0));
    // The counted forms stop at the limit; -1 draws everything and answers -1.
    ASSERT_TRUE(l->AddDraw(TPt<int>(5000, 8000), TPt<int>(20000, 8000), 12, 0, 0, 0, false));
    // Ghost calls come in pairs so that the second takes the first away again. The new draw is not
    // painted itself, so the picture must end equal to the one taken before it was added.
    EXPECT_EQ(DrawLayerGhost(l, 32, 32, 0, 0, 1), 1);
    EXPECT_EQ(DrawLayerGhost(l, 32, 32, 0, 0, 1), 1);
    EXPECT_EQ(DrawLayerGhost(l, 32, 32, 0, 0, -1), -1);
    EXPECT_EQ(DrawLayerGhost(l, 32, 32, 0, 0, -1), -1);
    EXPECT_EQ(Picture(), before);
    CDbSelectedList list{Selected(l, l->GetItem(0)), Selected(l, l->GetItem(1))};
    EXPECT_EQ(DrawListGhost(list, 32, 32, 0, 0, 5), 2);
    EXPECT_EQ(DrawListGhost(list, 32, 32, 0, 0, 5), 2);
    EXPECT_EQ(Picture(), before);
}

// Three draws end to end along x: (0)-(10), (10)-(20) reversed, (20)-(30) (thousands of units).
class HighlightChainTest : public HighlightsTest {
protected:
    // Store indexes follow the order of adding, 0 to 2. The middle draw runs backwards, so a chain
    // has to match either end of a draw to get past it.
    void SetUp() override
    {
        HighlightsTest::SetUp();
        m_layer = Layer(1, kIndexRed);
        Add(TPt<int>(10000, 30000), TPt<int>(20000, 30000));
        Add(TPt<int>(30000, 30000), TPt<int>(20000, 30000));
        Add(TPt<int>(30000, 30000), TPt<int>(40000, 30000));
    }
    // A failed ASSERT leaves this helper and not the test that called it; the macro also requires
    // a function returning void.
    void Add(TPt<int> a, TPt<int> b) { ASSERT_TRUE(m_layer->AddDraw(a, b, 12, 0, 0, 0, false)); }
    std::vector<int> Order(const CHighlightGroup& g)
    {
        std::vector<int> out;
        for (const CDbSelectedItem& s : g.GetItems())
            out.push_back(s.GetItem()->GetStoreIndex());
        return out;
    }
    CLayer* m_layer = nullptr;
};

TEST_F(HighlightChainTest, AChainRunsEndToEndWhicheverDrawWasPicked)
{
    for (int x : {15000, 25000, 35000}) {
        CHighlightGroup group;
        // The point is 100 units off the centre line and the tolerance is 10: the tolerance is for
        // joining ends, not for the pick.
        ASSERT_TRUE(group.SelectChain(TPt<int>(x, 30100), 10, -1, kPickDraws | kPickArcs));
        const std::vector<int> order = Order(group);
        // The chain may come out in either direction, so both are accepted; the reversed draw has
        // to be in the middle.
        EXPECT_TRUE(order == (std::vector<int>{0, 1, 2}) || order == (std::vector<int>{2, 1, 0})) << x;
        EXPECT_EQ(group.GetCount(), 0) << "the chain does not count";
        EXPECT_NE(group.GetSlot(), -1);
    }
    // Kinds not asked for find nothing.
    CHighlightGroup none;
    EXPECT_FALSE(none.SelectChain(TPt<int>(15000, 30000), 10, -1, kPickPolygons));
    EXPECT_FALSE(none.SelectNearest(TPt<int>(15000, 30000), -1, kPickArcs));
}

TEST_F(HighlightChainTest, AnEndAtTheToleranceJoinsOneUnitBeyondDoesNot)
{
    Add(TPt<int>(40050, 30000), TPt<int>(50000, 30000));  // 50 units from the third draw's end
    Add(TPt<int>(9949, 30000), TPt<int>(1000, 30000));  // 51 units from the first draw's start
    CHighlightGroup group;
    // With a tolerance of 50, the gap 40050 - 40000 = 50 joins and 10000 - 9949 = 51 does not, so
    // index 3 is in the chain and index 4 is left out.
    ASSERT_TRUE(group.SelectChain(TPt<int>(25000, 30000), 50, 1, kPickDraws));
    std::vector<int> order = Order(group);
    EXPECT_EQ(order.size(), 4u);
    EXPECT_TRUE(order == (std::vector<int>{0, 1, 2, 3}) || order == (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(HighlightChainTest, AGroupShowsItsItemsAndTakesItsEntryWithIt)
{
    int slot = -1;
    {
        CHighlightGroup group;
        // 500 units above the centre line is beyond the draw's half width of 250, and the draw is
        // still found.
        ASSERT_TRUE(group.SelectNearest(TPt<int>(15000, 30500), -1, kPickDraws));
        ASSERT_EQ(group.GetItems().size(), 1u);
        EXPECT_EQ(group.GetItems()[0].GetItem()->GetStoreIndex(), 0);
        EXPECT_EQ(group.GetCount(), 1);
        slot = group.GetSlot();
        ASSERT_NE(slot, -1);
        // The entry points at the query colour itself, so a later change of that colour shows at
        // the next call.
        EXPECT_EQ(HighlightTable()[static_cast<size_t>(slot)].colour, &QueryHighlightColor());
        // Shown while highlights were hidden: they are shown again.
        GetDesignEnv().Highlights = 0;
        group.Show(true);
        EXPECT_EQ(GetDesignEnv().Highlights, 1);
    }
    EXPECT_EQ(CountHighlightProcs(), 0);
    // A group whose slot a clear took over does not remove the new owner's entry.
    tagCALLED other;
    CHighlightGroup group;
    group.AddItem(m_layer->GetItem(1));
    group.Show(false);
    // Takes the entry away without telling the group, which still holds the slot number that the
    // next registration then reuses. Clear must notice that the slot's data is no longer its own
    // before it removes anything.
    Table().ClearHighlights();
    const int taken = Table().AddHighlightProc(Recorder, &other, &m_colour);
    EXPECT_EQ(taken, group.GetSlot());
    group.Clear(false);
    EXPECT_TRUE(Table().IsHighlightProcData(taken, &other));
    EXPECT_EQ(group.GetSlot(), -1);
    EXPECT_TRUE(group.GetItems().empty());
}

}  // namespace
