/*
 * Copies single items from layer to layer and checks what arrives: place, flags, V-cut property,
 * selection and spatial index. Each test draws a source item, calls CopyItem on the target layer
 * and reads the results from the list handed in with tagCOPYITEM. That list is appended to, not
 * cleared, so a test that reuses it has to clear it or count the earlier copies. A true result
 * does not mean that something was added, since items a V-score layer filters out still count as
 * success; the list has to be checked as well. Tests that expect a message box keep an ActiveShell
 * alive while they copy.
 */
#include "LayerFixture.h"
#include "NCTestItems.h"

#include "apertures/Aperture.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/ServicePorts.h"
#include "geom/Polygon.h"
#include "layers/ItemCopy.h"
#include "layers/Layer.h"
#include "model/Browse.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// Registers itself on construction and takes itself out on destruction, so a local at the top of a
// test covers the whole test and leaves no dangling pointer behind. It reports a command as
// active; the other members are there only to fill the interface.
struct ActiveShell final : IShellCommands {
    ActiveShell() { SetShellCommands(this); }
    ~ActiveShell() override { SetShellCommands(nullptr); }
    std::string CommandName(int) const override { return {}; }
    std::vector<std::string> CommandNames() const override { return {}; }
    bool IsCommandActive() const override { return true; }
    void RefreshNestedCommands() override {}
};

// Gives an empty text when there is no property list, no such property, one of another kind or a
// null string, so a comparison with "" covers all four.
std::string VCutText(const CDbItem& item)
{
    const CPropertyList* props = item.GetPropertyList();
    const CUserProp* prop = props ? props->Find(StringId("^VCUT")) : nullptr;
    if (!prop || prop->GetKind() != UPK_STRING)
        return {};
    const char* text = StringPtr(prop->GetString());
    return text ? text : "";
}

}  // namespace

class ItemCopyTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        // D-code 10 has to exist first, since the draws and polygons below all use it. A failed
        // ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1));
        m_vscore = m_table->GetLayer(2);
        ASSERT_TRUE(m_vscore->SetType(LT_VSCORE, false));
    }
    CDbItem* AddDraw(CLayer* layer, TPt<int> a, TPt<int> b)
    {
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(layer->AddDraw(a, b, 10, 0, 0, 0, false));
        return layer->GetLastItem();
    }
    CDbItem* AddPoly(CLayer* layer, const std::vector<TPt<int>>& pts, bool filled)
    {
        CPolygon poly;
        for (const TPt<int>& p : pts)
            poly.AddCrn(p);
        poly.SetFlagBits(0x4, true);
        // Bit 0x20 carries the filled state, which decides whether a V-score layer takes the
        // outline apart into draws or adds nothing.
        poly.SetFlagBits(0x20, filled);
        CDbPoly item(poly);
        item.SetDCode(10);
        EXPECT_TRUE(layer->AddItem(&item, 0, false, false));
        // `item` is a local and ends with this function, so the caller gets the item held by the
        // layer.
        return layer->GetLastItem();
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_vscore = nullptr;
};

TEST_F(ItemCopyTest, APlainCopyLandsAtTheOffsetWithoutDimensionMark)
{
    CLayer* l = m_table->GetLayer(0);
    CDbItem* draw = AddDraw(l, {0, 0}, {100, 0});
    draw->SetFlag(IF_DIMENSION_ANCHOR);
    std::vector<CDbItem*> added;
    // The first flag hands the selection over to the copies and the second says that Shift is
    // held; the tests further down turn them on one at a time.
    ASSERT_TRUE(m_table->GetLayer(1)->CopyItem(draw, {10, 20}, tagCOPYITEM{false, false, &added}));
    ASSERT_EQ(added.size(), 1u);
    const auto* copy = static_cast<const CDbDraw*>(added[0]);
    EXPECT_EQ(copy->GetStart(), TPt<int>(10, 20));
    EXPECT_EQ(copy->GetEnd(), TPt<int>(110, 20));
    EXPECT_FALSE(copy->HasFlag(IF_DIMENSION_ANCHOR));
    // The copy is in the layer's spatial index: a window around it finds it.
    EXPECT_TRUE(m_table->GetLayer(1)->GetSlot(copy->GetStoreIndex())->state & SLOT_INDEXED);
    CDbBrowse browse(m_table->GetLayer(1), true);
    std::vector<CDbItem*> found;
    // The window spans y from 10 to 30 and the copy lies at y = 20, so the search finds it only if
    // it was indexed at its new place.
    browse.CollectInWindow(m_table->GetLayer(1), TRct<int>(0, 10, 120, 30), found);
    EXPECT_EQ(found, std::vector<CDbItem*>{added[0]});
}

TEST_F(ItemCopyTest, DrawsOntoAVScoreLayerStayOnlyWhenHorizontalOrVertical)
{
    CLayer* l = m_table->GetLayer(0);
    struct Case {
        TPt<int> a, b;
        size_t kept;
    };
    // The slanted draw is dropped although the call succeeds. A draw of no length, {5, 5} to {5,
    // 5}, counts as straight and is kept.
    for (const Case& c : {Case{{0, 0}, {100, 0}, 1}, Case{{0, 0}, {0, 100}, 1}, Case{{0, 0}, {100, 100}, 0},
                          Case{{5, 5}, {5, 5}, 1}}) {
        CDbItem* draw = AddDraw(l, c.a, c.b);
        std::vector<CDbItem*> added;
        EXPECT_TRUE(m_vscore->CopyItem(draw, {0, 0}, tagCOPYITEM{false, false, &added}));
        ASSERT_EQ(added.size(), c.kept) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
        if (c.kept) {
            EXPECT_TRUE(added[0]->HasFlag(IF_VSCORE));
            EXPECT_EQ(VCutText(*added[0]), VCutPropertyText(GetDesignEnv().VCut));
        }
    }
    EXPECT_EQ(VCutPropertyText(tagVCUT_PROPERTIES()), "30000 1.00 1.00 4f60 13d8 13d8 0 13d8 13d8");
}

TEST_F(ItemCopyTest, PolygonsOntoAVScoreLayer)
{
    CLayer* l = m_table->GetLayer(0);
    // The outline closes on itself, giving five edges. (100,0) to (150,80) and (150,80) to
    // (100,100) are slanted; the bottom, top and left edges are the three that remain.
    const std::vector<TPt<int>> square = {{0, 0}, {100, 0}, {150, 80}, {100, 100}, {0, 100}, {0, 0}};
    std::vector<CDbItem*> added;
    EXPECT_TRUE(m_vscore->CopyItem(AddPoly(l, square, true), {0, 0}, tagCOPYITEM{false, false, &added}));
    EXPECT_TRUE(added.empty());
    // The polyline: three of its five edges are horizontal or vertical.
    EXPECT_TRUE(m_vscore->CopyItem(AddPoly(l, square, false), {0, 0}, tagCOPYITEM{false, false, &added}));
    ASSERT_EQ(added.size(), 3u);
    for (CDbItem* d : added)
        EXPECT_EQ(d->GetType(), ITEM_DRAW);
}

TEST_F(ItemCopyTest, AVCutDrawLosesItsMarkOnAGerberLayerAndKeepsItOnAVScoreLayer)
{
    CDbItem* source = AddDraw(m_table->GetLayer(0), {0, 0}, {100, 0});
    std::vector<CDbItem*> onVScore;
    ASSERT_TRUE(m_vscore->CopyItem(source, {0, 0}, tagCOPYITEM{false, false, &onVScore}));
    ASSERT_EQ(onVScore.size(), 1u);
    CDbItem* vcut = onVScore[0];
    // The text is made different from the one the copy wrote, so that the last check can tell a
    // property carried over from one written afresh from the settings.
    vcut->EnsurePropertyList()->SetText(StringId("^VCUT"), "45000 1.00 1.00 1 2 3 4 5 6");

    std::vector<CDbItem*> added;
    ASSERT_TRUE(m_table->GetLayer(1)->CopyItem(vcut, {0, 0}, tagCOPYITEM{false, false, &added}));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_FALSE(added[0]->HasFlag(IF_VSCORE));
    EXPECT_EQ(VCutText(*added[0]), "");

    CLayer* other = m_table->GetLayer(3);
    ASSERT_TRUE(other->SetType(LT_VSCORE, false));
    // Without this the copy on layer 1 would still be in the list, and the size check would see 2.
    added.clear();
    ASSERT_TRUE(other->CopyItem(vcut, {0, 0}, tagCOPYITEM{false, false, &added}));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0]->HasFlag(IF_VSCORE));
    EXPECT_EQ(VCutText(*added[0]), "45000 1.00 1.00 1 2 3 4 5 6");
}

TEST_F(ItemCopyTest, IgnoreSkipsTheItemAndTheCopySucceedsWithNothingAdded)
{
    ActiveShell shell;
    CDbItem* draw = AddDraw(m_table->GetLayer(0), {0, 0}, {100, 100});
    HeadlessUiPort().PushAnswer(kBoxSlotIds[1]);  // "Ignore"
    std::vector<CDbItem*> added;
    EXPECT_TRUE(m_vscore->CopyItem(draw, {0, 0}, tagCOPYITEM{false, false, &added}));
    EXPECT_TRUE(added.empty());
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Copy");
    EXPECT_FALSE(CopyConfirmation(kCopyGerberToVScore).answer);
    // The default given is 1, so a missing entry reads as 1 and fails; 0 can only come from an
    // answer that was stored.
    EXPECT_EQ(AppSettings().GetInt("Copy", "Grbr2VScoreCopyOk", 1), 0);
}

TEST_F(ItemCopyTest, ATickedAnswerStandsUntilShiftIsHeld)
{
    ActiveShell shell;
    CLayer* l = m_table->GetLayer(0);
    // The second argument ticks the box that makes the answer stand. One answer is queued for the
    // first two copies, and only the first of them asks.
    HeadlessUiPort().PushAnswer(kBoxSlotIds[0], true);
    std::vector<CDbItem*> added;
    EXPECT_TRUE(m_vscore->CopyItem(AddDraw(l, {0, 0}, {9, 0}), {0, 0}, tagCOPYITEM{false, false, &added}));
    EXPECT_TRUE(m_vscore->CopyItem(AddDraw(l, {0, 0}, {9, 0}), {0, 0}, tagCOPYITEM{false, false, &added}));
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(added.size(), 2u);
    // With the Shift flag set the standing answer is passed over and the box appears again, which
    // makes two messages.
    EXPECT_TRUE(m_vscore->CopyItem(AddDraw(l, {0, 0}, {9, 0}), {0, 0}, tagCOPYITEM{false, true, &added}));
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 2u);
    // Reads the confirmations back from the settings, which shows that the tick was stored and not
    // just held in memory.
    LoadCopyConfirmations();
    EXPECT_TRUE(CopyConfirmation(kCopyGerberToVScore).shiftOnly);
}

namespace {
// An item of neither family, as part and panel instances are.
struct COtherItem : CTestNC {
    using CTestNC::CTestNC;
    PX_ITEM_STORAGE(COtherItem)
    bool IsNC() const override { return false; }
    // Clones as its own type, so the layer's copy keeps the IsNC answer given above; a clone made
    // as CTestNC would go by that class instead.
    CDbItem* Clone() const override { return new COtherItem(*this); }
};
}  // namespace

TEST_F(ItemCopyTest, OtherItemsAreRefusedByAVScoreLayer)
{
    ActiveShell shell;
    CLayer* l = m_table->GetLayer(0);
    COtherItem other(0, 1);
    ASSERT_TRUE(l->AddItem(&other, 0, false, false));
    std::vector<CDbItem*> added;
    // A refusal, unlike a filtered draw: the call itself returns false and a message says why.
    EXPECT_FALSE(m_vscore->CopyItem(l->GetLastItem(), {0, 0}, tagCOPYITEM{false, false, &added}));
    EXPECT_TRUE(added.empty());
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Can not copy this data to a VScore layer.");
}

TEST_F(ItemCopyTest, MoveGroupHandsTheSelectGroupToTheCopies)
{
    CLayer* l = m_table->GetLayer(0);
    CDbItem* draw = AddDraw(l, {0, 0}, {100, 0});
    l->SetItemFlag(draw, true, SLOT_SELECTED, false);
    std::vector<CDbItem*> added;
    ASSERT_TRUE(l->CopyItem(draw, {0, 50}, tagCOPYITEM{true, false, &added}));
    ASSERT_EQ(added.size(), 1u);
    // Selection is kept in the slot and not in the item, so both ends are looked up through their
    // store index.
    EXPECT_FALSE(l->GetSlot(draw->GetStoreIndex())->state & SLOT_SELECTED);
    EXPECT_TRUE(l->GetSlot(added[0]->GetStoreIndex())->state & SLOT_SELECTED);
}

TEST_F(ItemCopyTest, AMirroredDrilledTextBecomesDrillsAtTheMirroredHits)
{
    CLayer* nc = m_table->GetLayer(4);
    ASSERT_TRUE(nc->SetType(LT_NC, false));
    for (int axis : {1, 2}) {
        ASSERT_TRUE(nc->AddDrilledText(TPt<int>(10, 20), "T1", false, 1, 0, 0, 0, 0, false));
        auto* text = static_cast<CDbDrilledText*>(nc->GetLastItem());
        std::vector<TPt<int>> hits;
        // The hits are read before mirroring, because the text is gone from the layer afterwards.
        ASSERT_TRUE(text->GetDrillHits(true, hits));
        std::vector<CDbItem*> added;
        ASSERT_TRUE(nc->MirrorDrilledText(text, axis, TPt<int>(0, 0), &added));
        ASSERT_EQ(added.size(), hits.size());
        for (std::size_t i = 0; i < hits.size(); ++i) {
            // Axis 1 turns x around and axis 2 turns y: about (0, 0) a hit at (10, 20) goes to
            // (-10, 20) or to (10, -20). The drills come in the order of the hits, so index i
            // matches on both sides.
            const TPt<int> expected = axis == 1 ? TPt<int>(-hits[i].x, hits[i].y) : TPt<int>(hits[i].x, -hits[i].y);
            EXPECT_EQ(added[i]->GetType(), ITEM_DRILL);
            EXPECT_EQ(added[i]->GetLocation(), expected) << axis << " hit " << i;
        }
        EXPECT_EQ(nc->CountItems(false, ITEM_DRILLED_TEXT), 0);
    }
    // An empty text leaves no hits and goes.
    ASSERT_TRUE(nc->AddDrilledText(TPt<int>(10, 20), "", false, 1, 0, 0, 0, 0, false));
    std::vector<CDbItem*> added;
    EXPECT_TRUE(nc->MirrorDrilledText(nc->GetLastItem(), 1, TPt<int>(0, 0), &added));
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(nc->CountItems(false, ITEM_DRILLED_TEXT), 0);
}
