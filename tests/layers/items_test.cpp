#include "LayerFixture.h"
#include "NCTestItems.h"
#include "model/Dimensions.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

#include "apertures/Aperture.h"
#include "model/DbItem.h"
#include "model/DesignExtents.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

// The use count follows the live items: two flashes make it 2, one deletion makes it 1. The
// deleted item stays in its slot, so the same pointer can be handed to DeleteItem again; that call
// also reports success but must not count down a second time.
TEST_F(LayerTest, AddingAFlashCountsItsDCode)
{
    CLayerTable* t = NewTable();
    ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1));
    CLayer* l = t->GetLayer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(5, 5), 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddFlash(TPt<int>(50, 5), 10, 0, 0, 0, false));
    EXPECT_EQ(Apertures().GetUseCount(10), 2);
    CDbItem* first = l->GetItem(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetOwner(), t);
    EXPECT_EQ(first->GetLayerNumber(), 0);
    EXPECT_TRUE(l->DeleteItem(first, false, false, false));
    EXPECT_EQ(Apertures().GetUseCount(10), 1);
    EXPECT_TRUE(l->DeleteItem(first, false, false, false));  // twice changes nothing
    EXPECT_EQ(Apertures().GetUseCount(10), 1);
    EXPECT_EQ(l->CountItems(false, ITEM_LIST_END), 1);
}

// A flash may name a code for which no shape was set. The add then creates the aperture itself,
// with the undefined shape and a width of 254000, and counts the use as for a defined code.
TEST_F(LayerTest, UndefinedDCodesGetTheUndefinedAperture)
{
    CLayerTable* t = NewTable();
    GetDesignEnv().DesignLoaded = 1;
    // The flag is cleared right before each add, so that what IsModified() reports afterwards
    // comes from that add alone.
    Apertures().SetModified(false);
    CLayer* l = t->GetLayer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 5000, 0, 0, 0, false));
    CAperture* ap = Apertures().GetAt(5000);
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->GetShapeType(), ApShapeUndef);
    EXPECT_EQ(ap->GetWidth(), 254000);
    EXPECT_EQ(Apertures().GetUseCount(5000), 1);
    EXPECT_TRUE(Apertures().IsModified());

    // Code 15000 also gets an aperture, but a hidden one, and creating it must leave the table
    // unmodified, unlike code 5000 above.
    Apertures().SetModified(false);
    ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 15000, 0, 0, 0, false));
    ASSERT_NE(Apertures().GetAt(15000), nullptr);
    EXPECT_TRUE(Apertures().GetAt(15000)->HasFlag(kApHiddenFlag));
    EXPECT_FALSE(Apertures().IsModified());
}

// Both adds pass true for undo, so the difference comes from the layer alone: the temporary one
// touches neither the use count nor the recorder, while the table's layer raises the count to 1
// and records one added item in an "Add Flash" frame.
TEST_F(LayerTest, TemporaryLayerCountsNothingAndRecordsNoUndo)
{
    CLayerTable* t = NewTable();
    SetUndoRecorder(&undo);
    ASSERT_TRUE(Apertures().SetShape(11, ApShapeRound, 1000, 1000, 0, -1));
    CLayer temp(LF_TEMPORARY, t, 0);
    temp.Init(false);
    ASSERT_TRUE(temp.AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, true));
    EXPECT_EQ(Apertures().GetUseCount(11), 0);
    EXPECT_TRUE(undo.kinds.empty());
    ASSERT_TRUE(t->GetLayer(0)->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, true));
    EXPECT_EQ(Apertures().GetUseCount(11), 1);
    EXPECT_EQ(undo.kinds, (std::vector<int>{UNDO_ITEM_ADDED}));
    EXPECT_EQ(undo.frames, (std::vector<std::string>{"Add Flash"}));
}

// AddRun must be indistinguishable from the single Add calls. The same five items go one by one to
// layer 0 and as a run to layer 1, and then slots, items, use counts and extents are compared
// pairwise.
TEST_F(LayerTest, ARunStoresWhatTheSingleAddsStore)
{
    CLayerTable* t = NewTable();
    ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1));
    ASSERT_TRUE(Apertures().SetShape(11, ApShapeSquare, 400, 400, 0, -1));
    const STRID tag = StringId("run item");
    std::vector<tagRUNITEM> run(5);
    // The mask sets every other bit, so flags that an add drops, moves to the slot state or keeps
    // on the item would show up as a difference between the two layers.
    run[0].type = ITEM_FLASH, run[0].end = TPt<int>(100, 200), run[0].dcode = 10, run[0].itemFlags = 0xAAAAAAAAu;
    run[1].type = ITEM_DRAW, run[1].start = TPt<int>(-50, 0), run[1].end = TPt<int>(900, 40), run[1].dcode = 11;
    run[1].itemFlags = static_cast<uint32_t>(IF_CLEAR) | SLOT_SELECTED, run[1].net = 42, run[1].userData = tag;
    run[2].type = ITEM_ARC, run[2].start = TPt<int>(5000, 0), run[2].centre = TPt<int>(0, 0);
    run[2].end = TPt<int>(0, 5000), run[2].cw = false, run[2].dcode = 10;
    // The same three points with the direction reversed: counterclockwise from (5000, 0) to (0,
    // 5000) is a quarter circle, clockwise is the other three quarters, so the extents differ if
    // cw is lost.
    run[3] = run[2], run[3].cw = true, run[3].net = 7;
    run[4] = run[0], run[4].itemFlags = 0, run[4].dcode = 11;

    CLayer* single = t->GetLayer(0);
    for (const tagRUNITEM& r : run) {
        if (r.type == ITEM_FLASH)
            ASSERT_TRUE(single->AddFlash(r.end, r.dcode, r.itemFlags, r.net, r.userData, false));
        else if (r.type == ITEM_DRAW)
            ASSERT_TRUE(single->AddDraw(r.start, r.end, r.dcode, r.itemFlags, r.net, r.userData, false));
        else
            ASSERT_TRUE(single->AddArc(r.start, r.centre, r.end, r.cw, r.dcode, r.itemFlags, r.net, r.userData, false));
    }
    // Taken before the run is added. Since the run holds the same codes, it must add the same
    // number again, which is why the later checks expect exactly twice these values.
    const int uses10 = Apertures().GetUseCount(10), uses11 = Apertures().GetUseCount(11);
    CLayer* runLayer = t->GetLayer(1);
    SetUndoRecorder(&undo);
    std::vector<CItemSlot*> recorded;
    undo.onRecord = [&](int, CLayer* layer, CItemSlot* slot) {
        EXPECT_EQ(layer, runLayer);
        recorded.push_back(slot);
    };
    // AddRun has no undo argument, yet with a recorder installed it must report each item as
    // added, once and in run order, with the slot the item ended up in.
    ASSERT_TRUE(runLayer->AddRun(run.data(), run.size()));
    EXPECT_EQ(undo.kinds, std::vector<int>(run.size(), UNDO_ITEM_ADDED));
    ASSERT_EQ(recorded.size(), run.size());
    for (size_t i = 0; i < run.size(); ++i)
        EXPECT_EQ(recorded[i], runLayer->GetSlot(static_cast<int64_t>(i))) << "each item's own slot, in order";
    EXPECT_EQ(Apertures().GetUseCount(10), 2 * uses10);
    EXPECT_EQ(Apertures().GetUseCount(11), 2 * uses11);
    EXPECT_EQ(runLayer->GetExtents(false), single->GetExtents(false));
    ASSERT_EQ(runLayer->GetSlotCount(), single->GetSlotCount());
    for (int64_t i = 0; i < single->GetSlotCount(); ++i) {
        const CItemSlot* a = single->GetSlot(i);
        const CItemSlot* b = runLayer->GetSlot(i);
        ASSERT_NE(b->item, nullptr);
        EXPECT_EQ(b->state, a->state) << i;
        EXPECT_EQ(b->item->GetType(), a->item->GetType()) << i;
        EXPECT_EQ(b->item->GetFlags(), a->item->GetFlags()) << i;
        EXPECT_EQ(b->item->GetNet(), a->item->GetNet()) << i;
        EXPECT_EQ(b->item->GetUserData(), a->item->GetUserData()) << i;
        EXPECT_EQ(b->item->GetDCodeValue(), a->item->GetDCodeValue()) << i;
        EXPECT_EQ(b->item->GetExtents(), a->item->GetExtents()) << i;
        // Index, layer number and owner are compared with fixed values and not with the single
        // layer: slots are numbered from 0 in each layer, and the layer number here is 1.
        EXPECT_EQ(b->item->GetStoreIndex(), i);
        EXPECT_EQ(b->item->GetLayerNumber(), 1);
        EXPECT_EQ(b->item->GetOwner(), t);
    }
    EXPECT_EQ(StringPtr(runLayer->GetItem(1)->GetUserData()), std::string("run item"));
}

// Compares the run with the single adds where the aperture changes along the run. An aperture
// looked up for one stretch must not be applied to the next, and a code without an image or
// without a definition must not disturb its neighbours.
TEST_F(LayerTest, ARunHasTheExtentsOfItsItemsOneByOne)
{
    // True-size extents: each flash or draw grown by its aperture, looked up once for a stretch of
    // one code.
    SetTrueSizeExtents(true);
    CLayerTable* t = NewTable();
    ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1));
    ASSERT_TRUE(Apertures().SetShape(11, ApShapeRectangle, 4000, 600, 0, -1));
    ASSERT_TRUE(Apertures().SetShape(12, ApShapeRound, 0, 0, 0, -1));  // no image: the location alone
    // Each case takes two layers, an even one for the single adds and the odd one after it for the
    // run, so eight cases use layers 0 to 15.
    struct Case {
        const char* name;
        std::vector<int> codes;
        const char* kinds;  // F flash, D draw, one for each code
    } cases[] = {
        {"one code", {10, 10, 10}, "FFF"},
        {"a stretch each", {10, 10, 11, 11, 12, 12}, "FFFFFF"},
        {"codes in turn", {11, 10, 11, 12, 10, 12, 11}, "FFFFFFF"},
        {"no image between", {12, 11, 12, 11}, "FFFF"},
        {"undefined code", {10, 5000, 5000, 10}, "FFFF"},
        {"draws of a stretch each", {10, 10, 11, 11, 12}, "DDDDD"},
        {"draws and flashes in turn", {11, 11, 10, 10, 11, 12, 12}, "FDFDDFD"},
        {"draws of an undefined code", {11, 6000, 6000, 11}, "DDDD"},
    };
    int layer = 0;
    for (const Case& c : cases) {
        std::vector<tagRUNITEM> run(c.codes.size());
        for (size_t i = 0; i < run.size(); ++i) {
            run[i].type = c.kinds[i] == 'D' ? ITEM_DRAW : ITEM_FLASH;
            run[i].start = TPt<int>(static_cast<int>(i) * -3000, 800);
            // The points spread in both axes so that the outermost item differs between cases. For
            // i = 0, 1, 2 the ends are (-9000, 0), (-2000, 5000) and (5000, 10000); grown by the
            // radius 500 of code 10 they span -9500 to 5500 and -500 to 10500, the box expected at
            // the end for layer 1.
            run[i].end = TPt<int>(static_cast<int>(i) * 7000 - 9000, static_cast<int>(i % 3) * 5000);
            run[i].dcode = c.codes[i];
        }
        CLayer* single = t->GetLayer(layer++);
        for (const tagRUNITEM& r : run) {
            if (r.type == ITEM_DRAW)
                ASSERT_TRUE(single->AddDraw(r.start, r.end, r.dcode, r.itemFlags, r.net, r.userData, false)) << c.name;
            else
                ASSERT_TRUE(single->AddFlash(r.end, r.dcode, r.itemFlags, r.net, r.userData, false)) << c.name;
        }
        CLayer* runLayer = t->GetLayer(layer++);
        ASSERT_TRUE(runLayer->AddRun(run.data(), run.size())) << c.name;
        // A union built here from the items gives a value that does not come from either layer's
        // own bookkeeping, so an error common to both ways of adding would still be noticed.
        TRct<int> items = TRct<int>::Empty();
        for (int64_t i = 0; i < single->GetSlotCount(); ++i) {
            const TRct<int> e = single->GetItem(static_cast<int>(i))->GetExtents();
            EXPECT_EQ(runLayer->GetItem(static_cast<int>(i))->GetExtents(), e) << c.name << " " << i;
            items.Union(e);
        }
        EXPECT_EQ(runLayer->GetExtents(false), single->GetExtents(false)) << c.name;
        EXPECT_EQ(runLayer->GetExtents(false), items) << c.name;
    }
    // The round aperture's flash is grown by its radius, the zero-size one's is its location.
    EXPECT_EQ(t->GetLayer(1)->GetExtents(false), TRct<int>(-9500, -500, 5500, 10500));
}

// Growing a box near the int limits cannot be done in plain int arithmetic: INT_MAX - 100 plus a
// radius of 500 would land 400 past the top. The single add and the run must agree on the result
// for these values too.
TEST_F(LayerTest, ARunAtTheCoordinateLimitsHasTheExtentsOfItsItemsOneByOne)
{
    // Flashes and draws whose grown boxes reach past +-INT_MAX (held there), lie on INT_MIN (kept
    // where nothing grows them), and the empty segment, with a growing aperture and one without an
    // image.
    SetTrueSizeExtents(true);
    CLayerTable* t = NewTable();
    ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1));
    ASSERT_TRUE(Apertures().SetShape(12, ApShapeRound, 0, 0, 0, -1));
    // The two limits are not symmetric: -kMax is INT_MIN + 1, so a coordinate on INT_MIN lies one
    // below the lowest value that growing is held to.
    constexpr int kMax = INT_MAX, kMin = INT_MIN;
    struct Case {
        const char* name;
        int type;
        TPt<int> start, end;
    } cases[] = {
        {"flash past the top", ITEM_FLASH, {}, {kMax - 100, kMax}},
        {"flash past the bottom", ITEM_FLASH, {}, {-kMax + 100, -kMax}},
        {"flash on INT_MIN", ITEM_FLASH, {}, {kMin, kMin}},
        {"draw past both ends", ITEM_DRAW, {-kMax, kMax - 10}, {kMax, -kMax + 10}},
        {"draw from INT_MIN", ITEM_DRAW, {kMin, kMin}, {0, 0}},
        {"the empty segment", ITEM_DRAW, {kMax, kMax}, {-kMax, -kMax}},
    };
    int layer = 0;
    // Code 10 grows the boxes by 500, code 12 has size zero and leaves them alone. With six cases
    // for each code and two layers for each case, the loops use layers 0 to 23.
    for (const int code : {10, 12}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " D" + std::to_string(code));
            tagRUNITEM r;
            r.type = c.type;
            r.start = c.start;
            r.end = c.end;
            r.dcode = code;
            CLayer* single = t->GetLayer(layer++);
            if (r.type == ITEM_DRAW)
                ASSERT_TRUE(single->AddDraw(r.start, r.end, r.dcode, r.itemFlags, r.net, r.userData, false));
            else
                ASSERT_TRUE(single->AddFlash(r.end, r.dcode, r.itemFlags, r.net, r.userData, false));
            CLayer* runLayer = t->GetLayer(layer++);
            // A run of one item is valid, and a pointer to a single object is enough. Runs this
            // short make the layer's extents depend on that one item, so nothing else can cover up
            // a wrong box.
            ASSERT_TRUE(runLayer->AddRun(&r, 1));
            EXPECT_EQ(runLayer->GetItem(0)->GetExtents(), single->GetItem(0)->GetExtents());
            EXPECT_EQ(runLayer->GetExtents(false), single->GetExtents(false));
        }
    }
}

// The store runs full in the middle of a run. With three slots left in the only allowed block,
// items 0, 1 and 2 of the ten go in and AddRun returns false without taking them out again.
TEST_F(LayerTest, ARunThatFillsTheStoreKeepsWhatItStoredAndFails)
{
    CLayerTable* t = NewTable();
    ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1));
    CLayer* l = t->GetLayer(0);
    for (int i = 0; i < CItemStore::kBlockSlots - 3; ++i)
        ASSERT_TRUE(l->AddFlash(TPt<int>(i, 0), 10, 0, 0, 0, false));
    std::vector<tagRUNITEM> run(10);
    for (int i = 0; i < 10; ++i) {
        run[i].type = i % 2 ? ITEM_DRAW : ITEM_FLASH;
        run[i].start = TPt<int>(0, i);
        run[i].end = TPt<int>(100, i);
        run[i].dcode = 10;
    }
    // The block limit is static and would outlast this test, so it is put back directly after the
    // call and before the first check that follows.
    const int saved = CItemStore::GetMaxBlockCount();
    CItemStore::SetMaxBlockCount(1);
    const bool ok = l->AddRun(run.data(), run.size());
    CItemStore::SetMaxBlockCount(saved);
    EXPECT_FALSE(ok);
    EXPECT_EQ(l->GetSlotCount(), CItemStore::kBlockSlots);
    // The use count covers the flashes stored before and the three run items that fitted, which
    // fills the block exactly; the seven that found no slot must not be counted.
    EXPECT_EQ(Apertures().GetUseCount(10), CItemStore::kBlockSlots);
    // Even positions of the run are flashes, so the last stored item, number 2, is a flash and
    // lies at y = 2. The extents must end at that same 2, not at the 9 of the last item offered.
    EXPECT_EQ(l->GetItem(CItemStore::kBlockSlots - 1)->GetType(), ITEM_FLASH);
    EXPECT_EQ(l->GetExtents(false).y2, 2) << "the stored part of the run is in the extents";
    // Other messages may stand in the log as well, so the entries are searched for the text and
    // not compared by position.
    bool logged = false;
    for (const tagBXLOG& entry : LogEntries())
        logged = logged || entry.text.find("Configured max database size exceeded.") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Replacing an item's contents has to release the old D code and count the new one. If only one
// half were done, the counts of 0 for code 10 and 1 for code 11 would not both hold.
TEST_F(LayerTest, UpdateMovesTheUseBetweenDCodes)
{
    CLayerTable* t = NewTable();
    Apertures().SetShape(10, ApShapeRound, 100, 100, 0, -1);
    Apertures().SetShape(11, ApShapeRound, 200, 200, 0, -1);
    CLayer* l = t->GetLayer(0);
    ASSERT_TRUE(l->AddDraw(TPt<int>(0, 0), TPt<int>(10, 0), 10, 0, 0, 0, false));
    CDbItem* item = l->GetItem(0);
    // The clone belongs to the test and is freed at the end of it, so UpdateItem may read from it
    // but the layer must not keep the pointer.
    std::unique_ptr<CDbItem> changed(item->Clone());
    static_cast<CDbGerber*>(changed.get())->SetDCode(11);
    ASSERT_TRUE(l->UpdateItem(item, changed.get(), false, false, false));
    EXPECT_EQ(Apertures().GetUseCount(10), 0);
    EXPECT_EQ(Apertures().GetUseCount(11), 1);
    EXPECT_EQ(l->GetItem(0)->GetDCodeValue(), 11);
}

// Setting the flag twice counts one selected item, and clearing it twice goes back to 0. The count
// may therefore change only when the slot's bit really changes, not on each call.
TEST_F(LayerTest, SelectionCountNeverGoesBelowZero)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    CDbItem* item = l->GetItem(0);
    l->SetItemFlag(item, true, SLOT_SELECTED, false);
    l->SetItemFlag(item, true, SLOT_SELECTED, false);
    EXPECT_EQ(GetSelectedItemCount(), 1);
    l->SetItemFlag(item, false, SLOT_SELECTED, false);
    l->SetItemFlag(item, false, SLOT_SELECTED, false);
    EXPECT_EQ(GetSelectedItemCount(), 0);
}

// Selection lives in the slot's state and not in the item, so exchanging the item must leave it
// alone. If the bit were lost while the count stayed at 1, the later deselect would find nothing
// to clear and the count would never return to 0.
TEST_F(LayerTest, AReplacementKeepsTheSlotsSelectGroupState)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    CDbItem* item = l->GetItem(0);
    l->SetItemFlag(item, true, SLOT_SELECTED, false);
    ASSERT_EQ(GetSelectedItemCount(), 1);
    // The new contents carry no select-group bit of their own: the slot's stays, and the count.
    std::unique_ptr<CDbItem> moved(item->Clone());
    moved->Offset(TPt<int>(100, 0));
    ASSERT_TRUE(l->UpdateItem(item, moved.get(), false, false, false));
    EXPECT_EQ(GetSelectedItemCount(), 1);
    EXPECT_TRUE(l->GetSlot(0)->state & SLOT_SELECTED);
    // The item is fetched again through its slot, since the update may have put another object
    // there.
    l->SetItemFlag(l->GetItem(0), false, SLOT_SELECTED, false);
    EXPECT_EQ(GetSelectedItemCount(), 0);
}

// The flag follows the layer and not the item: a draw added with flags 0 gains it on a V-score
// layer, and a copy that carries it loses it when added to a layer of another type.
TEST_F(LayerTest, VScoreDrawsCarryTheirFlag)
{
    CLayerTable* t = NewTable();
    CLayer* v = t->GetLayer(0);
    v->Type = LT_VSCORE;
    ASSERT_TRUE(v->AddDraw(TPt<int>(0, 0), TPt<int>(10, 0), 10, 0, 0, 0, false));
    EXPECT_TRUE(v->GetItem(0)->HasFlag(IF_VSCORE));
    std::unique_ptr<CDbItem> copy(v->GetItem(0)->Clone());
    ASSERT_TRUE(t->GetLayer(1)->AddItem(copy.get(), SLOT_INDEXED, false, false));
    EXPECT_FALSE(t->GetLayer(1)->GetItem(0)->HasFlag(IF_VSCORE));
}

// Bare quotes get a backslash, while a quote that already has one is left as it is. A backslash at
// the very end gets a space behind it, so that it cannot escape whatever is written next.
TEST_F(LayerTest, CommentsAreEscapedOnce)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    l->AddComment("say \"hi\" and \\\"keep\\");
    ASSERT_EQ(l->GetComments().size(), 1u);
    EXPECT_EQ(l->GetComments()[0], "say \\\"hi\\\" and \\\"keep\\ ");
}

// ---------------------------------------------------------------------------------------
// extents and grid

TEST_F(LayerTest, GridCellsAndMasks)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    // The extents are written directly here, so BuildGrid has to follow before the cells or masks
    // mean anything.
    l->extents = TRct<int>(0, 0, 799, 79);
    l->BuildGrid();
    EXPECT_EQ(l->GetGrid()[0], TRct<int>(0, 0, 100, 10));
    EXPECT_EQ(l->GetCellMask(TPt<int>(150, 5)), uint64_t(1) << 1 | 0);
    EXPECT_EQ(l->GetCellMask(TPt<int>(50, 75)), uint64_t(1) << 56);
    // Neighbouring cells share their edge: x = 100 ends column 0 and begins column 1, so the point
    // sets bits 0 and 1.
    EXPECT_EQ(l->GetCellMask(TPt<int>(100, 5)), uint64_t(3));
    EXPECT_EQ(l->GetCellMask(TRct<int>::Empty()), 0u);
    // A polyline's mask follows its segments and not its bounding box. The line from corner to
    // corner touches cells 0 and 63, but not the other two corners, cells 7 and 56, which the box
    // would include.
    TPoly<int> diagonal;
    diagonal.Add(0, 0);
    diagonal.Add(799, 79);
    uint64_t m = l->GetCellMask(diagonal);
    EXPECT_TRUE(m & 1);
    EXPECT_TRUE(m & (uint64_t(1) << 63));
    EXPECT_FALSE(m & (uint64_t(1) << 7));
    EXPECT_FALSE(m & (uint64_t(1) << 56));
}

// The mask of a box is every cell it touches, edges and corners included, whatever the extents:
// each cell tested on its own gives the same bits.
TEST_F(LayerTest, CellMaskOfABoxIsEveryCellItTouches)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    // The slow reference: one overlap test for each cell, with edges counted as touching.
    // Comparisons only, so it cannot overflow even for boxes that reach INT_MIN and INT_MAX.
    const auto byCell = [l](const TRct<int>& r) {
        uint64_t mask = 0;
        for (int i = 0; i < kGridCells; ++i) {
            const TRct<int>& c = l->GetGrid()[i];
            if (!c.IsEmpty() && !r.IsEmpty() && c.x1 <= r.x2 && r.x1 <= c.x2 && c.y1 <= r.y2 && r.y1 <= c.y2)
                mask |= uint64_t(1) << i;
        }
        return mask;
    };
    // The list holds points on cell corners, boxes outside the extents, boxes that just touch
    // them, the whole int range, and two boxes with one pair of sides reversed, which stand for an
    // empty box.
    const TRct<int> boxes[] = {
        {0, 0, 0, 0},         {100, 10, 100, 10}, {99, 9, 101, 11},   {-50, -50, -1, -1}, {-50, -50, 0, 0},
        {799, 79, 900, 900},  {800, 80, 900, 900}, {250, 0, 260, 79}, {0, 35, 799, 36},   {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {300, 20, 200, 30},   {300, 30, 400, 20},  {701, 71, 702, 72}, {-5, 40, 5, 40}};
    // The second extents are only 12 units wide but a million high. The third span almost the
    // whole int range, so their width does not fit in an int.
    const TRct<int> extents[] = {{0, 0, 799, 79}, {-7, 3, 5, 1000000}, {INT_MIN + 1, INT_MIN + 1, INT_MAX - 1, INT_MAX - 1}};
    for (const TRct<int>& e : extents) {
        l->extents = e;
        l->BuildGrid();
        for (const TRct<int>& b : boxes)
            EXPECT_EQ(l->GetCellMask(b), byCell(b)) << b.x1 << "," << b.y1 << " " << b.x2 << "," << b.y2;
    }
    l->extents = TRct<int>(0, 0, 799, 79);
    l->BuildGrid();
    // Each byte of the mask is one row. The box from 250 to 260 lies in column 2, which runs from
    // 200 to 300, so bit 2 is set in all eight bytes. The point (100, 10) below touches columns 0
    // and 1 of rows 0 and 1, bits 0, 1, 8 and 9, which is 0x303.
    EXPECT_EQ(l->GetCellMask(TRct<int>(250, 0, 260, 79)), 0x0404040404040404u);  // one column, every row
    EXPECT_EQ(l->GetCellMask(TRct<int>(100, 10, 100, 10)), 0x303u);             // a corner of four cells
    // With empty extents there is no cell to touch, so even the box over the whole int range must
    // give 0.
    l->extents = TRct<int>::Empty();
    l->BuildGrid();
    for (const TRct<int>& b : boxes)
        EXPECT_EQ(l->GetCellMask(b), 0u);
}

// A deletion does not shrink the extents at once; it only sets extentsDirty. GetExtents(false)
// hands out the kept box, and GetExtents(true) recomputes it, here to empty because the only item
// is gone.
TEST_F(LayerTest, DeletingLeavesExtentsUntilRecompute)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    ASSERT_TRUE(l->AddDraw(TPt<int>(0, 0), TPt<int>(1000, 0), 0, 0, 0, 0, false));
    const TRct<int> before = l->GetExtents(false);
    EXPECT_FALSE(before.IsEmpty());
    l->DeleteItem(l->GetItem(0), false, false, false);
    EXPECT_EQ(l->GetExtents(false), before);
    EXPECT_EQ(l->extentsDirty, 1);
    EXPECT_TRUE(l->GetExtents(true).IsEmpty());
}

// Runs the extents worker against a main thread that goes on storing items in one of the layers
// being measured, so the reading and adding paths have to work side by side.
TEST_F(LayerTest, ExtentsWorkerRecomputesWhileItemsAreAdded)
{
    CLayerTable* t = NewTable();
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < 200; ++i)
            t->GetLayer(n)->AddDraw(TPt<int>(i, 0), TPt<int>(i + 10, 5), 0, 0, 0, 0, false);
    // The layers are marked dirty by hand so that the worker has something to recompute in each of
    // them.
    for (int n = 0; n < 4; ++n)
        t->GetLayer(n)->extentsDirty = 1;
    t->StartExtentsWorker();
    // The main thread keeps adding while the worker reads.
    for (int i = 0; i < 5000; ++i)
        t->GetLayer(1)->AddDraw(TPt<int>(i, 100), TPt<int>(i + 1, 100), 0, 0, 0, 0, false);
    // Asking layer 0 for up-to-date extents has to see the worker through: afterwards the table is
    // no longer busy, and layer 2 is clean as well although nothing asked for it by name.
    TRct<int> r = t->GetLayer(0)->GetExtents(true);
    EXPECT_FALSE(t->IsBusy());
    EXPECT_EQ(r.x1, 0);
    EXPECT_EQ(t->GetLayer(2)->extentsDirty, 0);
}

// ---------------------------------------------------------------------------------------
// NC order walk

TEST_F(LayerTest, OrderWalkTakesItemsAndInstancesInOrder)
{
    CLayerTable* t = NewTable();
    CLayer* nc = t->GetLayer(2);
    nc->Type = LT_NC;
    for (int order : {1, 2, 4, -1}) {
        CTestNC hit(order, 1);
        ASSERT_TRUE(nc->AddItem(&hit, SLOT_INDEXED, false, false));
    }
    CTestInstance inst;
    ASSERT_TRUE(t->GetWorkLayer()->AddItem(&inst, SLOT_INDEXED, false, false));
    CDbItem* placed = t->GetWorkLayer()->GetItem(0);
    // The last argument is the order number, as the next line reads back. The order is kept on the
    // NC layer, although the instance itself lives on the work layer.
    nc->AddNCOrder(*placed, 999, 3);
    EXPECT_EQ(nc->GetNCOrder(*placed), 3);

    std::vector<int> seen;
    // A null item and an order of -1 begin the walk; each later call passes the item just
    // returned.
    int order = -1;
    CDbItem* current = nullptr;
    // The bound keeps a walk that never returns null from hanging the test; the comparison with
    // the expected list then fails instead.
    for (int guard = 0; guard < 10; ++guard) {
        current = nc->GetNextInOrder(current, order);
        if (!current)
            break;
        seen.push_back(current->GetType() == ITEM_INSTANCE ? 100 : current->GetNCValue());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 100, 4, -1}));
}

// Order numbers need not rise with the slots, and two items may share one: every ordered item
// comes once, by its number, ties in slot order.
TEST_F(LayerTest, OrderWalkVisitsEveryOrderedItemOnce)
{
    CLayerTable* t = NewTable();
    CLayer* nc = t->GetLayer(2);
    nc->Type = LT_NC;
    const int orders[] = {3, 1, -1, 2, 2, 5, 0};
    for (int order : orders) {
        CTestNC hit(order, 1);
        ASSERT_TRUE(nc->AddItem(&hit, SLOT_INDEXED, false, false));
    }
    std::vector<int64_t> seen;
    int order = -1;
    CDbItem* current = nullptr;
    for (int guard = 0; guard < 20; ++guard) {
        current = nc->GetNextInOrder(current, order);
        if (!current)
            break;
        seen.push_back(current->GetStoreIndex());
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{6, 1, 3, 4, 0, 5, 2}));
}

// An entry is order, sequence and the uid of an instance, here 5, 999 and 77. The list number
// counts from 1, so list 3 belongs to GetLayer(2). The entry with an unknown uid and the junk line
// are dropped, and the list for layer 5000 is read past without storing it.
TEST_F(LayerTest, OrderListsRoundTripAndSkipForeignLayers)
{
    CLayerTable* t = NewTable();
    CTestInstance inst;
    inst.EnsurePropertyList()->SetInteger(UidPropName(), 77);
    ASSERT_TRUE(t->GetWorkLayer()->AddItem(&inst, SLOT_INDEXED, false, false));
    std::vector<std::string> lines = {"\t$NCOrderList 3",    "\t\t5 999 77", "\t\tjunk", "\t\t6 1 12345", "\t$End",
                                      "\t$NCOrderList 5000", "\t\t1 2 77",   "\t$End",   "next"};
    size_t at = 0;
    auto next = [&](std::string& out) {
        if (at >= lines.size())
            return false;
        out = lines[at++];
        return true;
    };
    EXPECT_TRUE(t->ReadNCOrderLists(next));
    // Reading must stop behind the last list, leaving the following line for whoever reads on from
    // there.
    EXPECT_EQ(lines[at], "next");
    ASSERT_EQ(t->GetLayer(2)->NCOrderList().size(), 1u);
    EXPECT_EQ(t->GetLayer(2)->NCOrderList()[0].order, 5);
    EXPECT_EQ(t->GetLayer(2)->NCOrderList()[0].sequence, 999);
}

// ---------------------------------------------------------------------------------------
// sequence range of an NC layer

TEST_F(LayerTest, SequenceRangeTakesTheWorkLayerInstances)
{
    CLayerTable* t = NewTable();
    CLayer* nc = t->GetLayer(2);
    nc->Type = LT_NC;
    // With nothing to look at, the maximum is INT_MIN and the minimum INT_MAX, the values that any
    // real sequence number replaces in a comparison.
    EXPECT_EQ(nc->GetMaxSequence(-1), INT_MIN);
    EXPECT_EQ(nc->GetMinSequence(-1), INT_MAX);
    CTestNC drill(-1, 1, ITEM_DRILL, 10);
    CTestNC path(-1, 2, ITEM_MILL_PATH, 50);
    ASSERT_TRUE(nc->AddItem(&drill, SLOT_INDEXED, false, false));
    ASSERT_TRUE(nc->AddItem(&path, SLOT_INDEXED, false, false));
    EXPECT_EQ(nc->GetMaxSequence(1), 10);
    EXPECT_EQ(nc->GetMinSequence(2), 50);
    EXPECT_EQ(nc->GetMaxSequence(-1), 50);
    EXPECT_EQ(nc->GetMinSequence(-1), 10);

    for (int orderNumber : {70, 5}) {
        CTestInstance inst(orderNumber);
        ASSERT_TRUE(t->GetWorkLayer()->AddItem(&inst, SLOT_INDEXED, false, false));
    }
    // Blocks that place items on one layer only.
    int blockLayer = 2;
    // Answers whether the block has items on one of the layers asked for. blockLayer is captured
    // by reference, so changing it later changes the answer without installing the links again.
    parts.blockLayers = [&](const std::vector<int>& layers) {
        return std::find(layers.begin(), layers.end(), blockLayer) != layers.end();
    };
    SetPartLinks(&parts);
    EXPECT_EQ(nc->GetMaxSequence(-1), 70);
    EXPECT_EQ(nc->GetMinSequence(-1), 5);
    // Instances count whichever tool is asked for: tool 1 alone has a maximum of 10 and tool 2
    // alone a minimum of 50, yet the results are 70 and 5.
    EXPECT_EQ(nc->GetMaxSequence(1), 70);
    EXPECT_EQ(nc->GetMinSequence(2), 5);
    // The blocks now place items on another layer, so the instances drop out and the range falls
    // back to the items' own 10 to 50.
    blockLayer = 3;
    EXPECT_EQ(nc->GetMaxSequence(-1), 50);
    EXPECT_EQ(nc->GetMinSequence(-1), 10);
    // Without part links there is no block test and the instances count again. Deleting the first
    // one, number 70, leaves a maximum of 50 from the mill path and a minimum of 5 from the other
    // instance.
    SetPartLinks(nullptr);
    t->GetWorkLayer()->DeleteItem(t->GetWorkLayer()->GetItem(0), false, false, true);
    EXPECT_EQ(nc->GetMaxSequence(-1), 50);  // deleted instances do not count
    EXPECT_EQ(nc->GetMinSequence(-1), 5);
}

// ---------------------------------------------------------------------------------------
// tab items

namespace {

// A tab item (or, without the tab flag, a plain drill) carrying a tab id.
void AddTabItem(CLayer* layer, const char* tabId, bool tabFlag)
{
    CTestNC hit(-1, 1);
    if (tabFlag)
        hit.SetFlags(IF_PERFORATION_HOLE);
    if (tabId)
        hit.EnsurePropertyList()->SetString(StringId("$$TAB_ID"), StringId(tabId));
    ASSERT_TRUE(layer->AddItem(&hit, SLOT_INDEXED, false, false));
}

bool IsLive(CLayer* layer, int index) { return layer->GetSlot(index)->HasLiveItem(); }

}  // namespace

// An item goes only if it has both the tab flag and the id asked for. Of the five, slots 0 and 3
// qualify; slot 1 has another id, slot 2 lacks the flag and slot 4 has no id.
TEST_F(LayerTest, DeleteTabItemsTakesTheTabsOfOneIdWithoutUndo)
{
    CLayerTable* t = NewTable();
    CLayer* nc = t->GetLayer(2);
    nc->Type = LT_NC;
    AddTabItem(nc, "T1", true);
    AddTabItem(nc, "T2", true);
    AddTabItem(nc, "T1", false);  // not a tab item
    AddTabItem(nc, "T1", true);
    AddTabItem(nc, nullptr, true);
    GetDesignEnv().Undo = 1;
    std::vector<int> undoWhileRecording;
    // Notes the Undo setting at the moment of each record. Two zeros show that undo was switched
    // off for both deletions, and the check at the end that the caller's value 1 was put back.
    undo.onRecord = [&](int, CLayer*, CItemSlot*) { undoWhileRecording.push_back(GetDesignEnv().Undo); };
    SetUndoRecorder(&undo);
    nc->DeleteTabItems(StringId("T1"), true);
    EXPECT_FALSE(IsLive(nc, 0));
    EXPECT_TRUE(IsLive(nc, 1));
    EXPECT_TRUE(IsLive(nc, 2));
    EXPECT_FALSE(IsLive(nc, 3));
    EXPECT_TRUE(IsLive(nc, 4));
    EXPECT_EQ(undoWhileRecording, (std::vector<int>{0, 0}));
    EXPECT_EQ(GetDesignEnv().Undo, 1);
}

// The layer sorts its items and passes them on: tab items in one list, mill paths in the other.
// The plain drill carries a tab id but no tab flag, so it is in neither.
TEST_F(LayerTest, RelinkTabItemsHandsTabsAndPathsOver)
{
    CLayerTable* t = NewTable();
    CLayer* nc = t->GetLayer(2);
    nc->Type = LT_NC;
    AddTabItem(nc, "T1", true);
    CTestNC path(-1, 2, ITEM_MILL_PATH);
    ASSERT_TRUE(nc->AddItem(&path, SLOT_INDEXED, false, false));
    AddTabItem(nc, "T1", false);
    int calls = 0;
    size_t tabs = 0, paths = 0;
    GetEnvironment().GenAutoDrills = false;
    // The local nc is the layer and hides the fixture's member of the same name, which therefore
    // has to be written with this->.
    this->nc.onRelink = [&](CLayer* l, const std::vector<CDbItem*>& ts, const std::vector<CDbItem*>& ps) {
        EXPECT_EQ(l, nc);
        ++calls;
        tabs = ts.size();
        paths = ps.size();
    };
    SetNcItems(&this->nc);
    nc->RelinkTabItems();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tabs, 1u);
    EXPECT_EQ(paths, 1u);
    // Two conditions block the handover, and each is tried alone: first automatic drills switched
    // on, then, with that off again, a layer that is not of the NC type. The call count has to
    // stay at 1.
    GetEnvironment().GenAutoDrills = true;
    nc->RelinkTabItems();
    GetEnvironment().GenAutoDrills = false;
    nc->Type = LT_TOP;
    nc->RelinkTabItems();
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------------------------------
// polylines

namespace {
// Counts live polylines. The optional results describe the last one found and are left untouched
// when there is none, so callers must set them beforehand.
int CountPolys(CLayer* l, int* corners = nullptr, bool* closed = nullptr)
{
    int n = 0;
    for (int64_t i = 0; i < l->GetSlotCount(); ++i) {
        CItemSlot* s = l->GetSlot(i);
        // The liveness check has to come first, as the type is read through the slot's item.
        if (!s->IsLive() || s->item->GetType() != ITEM_POLY)
            continue;
        ++n;
        const CPolygon* p = GetBasePoly(s->item)->GetOutline();
        if (corners)
            *corners = p->GetCount();
        if (closed)
            *closed = p->IsClosed();
    }
    return n;
}
}  // namespace

// The shared point (100, 0) is stored once, so two draws give three corners. The return value is
// the share of items saved in percent: two became one, so 50.
TEST_F(LayerTest, TwoTouchingDrawsJoinIntoThreeCorners)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    l->AddDraw(TPt<int>(0, 0), TPt<int>(100, 0), 10, 0, 0, 0, false);
    l->AddDraw(TPt<int>(100, 0), TPt<int>(100, 100), 10, 0, 0, 0, false);
    const double pct = l->BuildPolylines(0, false, nullptr, 0);
    int corners = 0;
    EXPECT_EQ(CountPolys(l, &corners), 1);
    EXPECT_EQ(corners, 3);
    EXPECT_DOUBLE_EQ(pct, 50.0);
    EXPECT_EQ(l->CountItems(false, ITEM_LIST_END), 1);
}

// The second argument allows joining across D codes. Without it the touching draws stay as they
// are and 0 is returned, which also leaves them in place for the second attempt.
TEST_F(LayerTest, DifferentDCodesJoinOnlyAcrossDCodes)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    l->AddDraw(TPt<int>(0, 0), TPt<int>(100, 0), 10, 0, 0, 0, false);
    l->AddDraw(TPt<int>(100, 0), TPt<int>(100, 100), 11, 0, 0, 0, false);
    EXPECT_EQ(l->BuildPolylines(0, false, nullptr, 0), 0.0);
    EXPECT_EQ(CountPolys(l), 0);
    EXPECT_EQ(l->BuildPolylines(0, true, nullptr, 0), 50.0);
    EXPECT_EQ(CountPolys(l), 1);
}

// Two limits are checked that treat equality differently: draws join when their ends are at most
// the tolerance apart, but a polyline is closed only when its free ends are nearer than the
// tolerance.
TEST_F(LayerTest, GapTolerances)
{
    struct Case {
        int tolerance;
        int polys;
        bool closed;
    };
    // The other three corners meet exactly, so one polyline results either way. Only the gap of 3
    // between (0, 3) and (0, 0) decides: a tolerance of 5 closes it and 2 leaves it open.
    for (const Case& c : {Case{5, 1, true}, Case{2, 1, false}}) {
        CLayerTable* t = NewTable();
        CLayer* l = t->GetLayer(0);
        // A square with a gap of 3 units at its first corner.
        l->AddDraw(TPt<int>(0, 3), TPt<int>(0, 1000), 10, 0, 0, 0, false);
        l->AddDraw(TPt<int>(0, 1000), TPt<int>(1000, 1000), 10, 0, 0, 0, false);
        l->AddDraw(TPt<int>(1000, 1000), TPt<int>(1000, 0), 10, 0, 0, 0, false);
        l->AddDraw(TPt<int>(1000, 0), TPt<int>(0, 0), 10, 0, 0, 0, false);
        l->BuildPolylines(c.tolerance, false, nullptr, 0);
        bool closed = false;
        EXPECT_EQ(CountPolys(l, nullptr, &closed), c.polys) << c.tolerance;
        EXPECT_EQ(closed, c.closed) << c.tolerance;
    }
    // The gap from 100 to 103 is exactly 3, so a tolerance of 3 still joins and 2 does not.
    for (int tol : {3, 2}) {
        CLayerTable* t = NewTable();
        CLayer* l = t->GetLayer(0);
        l->AddDraw(TPt<int>(0, 0), TPt<int>(100, 0), 10, 0, 0, 0, false);
        l->AddDraw(TPt<int>(103, 0), TPt<int>(200, 0), 10, 0, 0, 0, false);
        l->BuildPolylines(tol, false, nullptr, 0);
        EXPECT_EQ(CountPolys(l), tol == 3 ? 1 : 0) << tol;
    }
    {
        // Free ends exactly the tolerance apart stay open.
        CLayerTable* t = NewTable();
        CLayer* l = t->GetLayer(0);
        l->AddDraw(TPt<int>(0, 0), TPt<int>(100, 0), 10, 0, 0, 0, false);
        l->AddDraw(TPt<int>(100, 0), TPt<int>(0, 4), 10, 0, 0, 0, false);
        l->BuildPolylines(4, false, nullptr, 0);
        // Starts as true so that the final check can pass only if the polyline was found and
        // reported open.
        bool closed = true;
        EXPECT_EQ(CountPolys(l, nullptr, &closed), 1);
        EXPECT_FALSE(closed);
    }
}

// The draw touches the filled polygon at (0, 0), and both the tolerance of 10 and joining across D
// codes would favour a join, so it is the fill alone that prevents it.
TEST_F(LayerTest, FilledPolygonsAreNeverJoined)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(0);
    CDbPoly filled(0, 0, 100, 100);
    filled.SetRaster(true);
    ASSERT_TRUE(l->AddItem(&filled, SLOT_INDEXED, false, false));
    l->AddDraw(TPt<int>(0, 0), TPt<int>(-100, 0), 10, 0, 0, 0, false);
    EXPECT_EQ(l->BuildPolylines(10, true, nullptr, 0), 0.0);
}

namespace {
// The live items in drawing order: D a draw, F a flash, P a polyline; + dark, - clear.
std::string DrawingOrder(const CLayer* l)
{
    std::string out;
    for (int64_t i = 0; i < l->GetSlotCount(); ++i) {
        CItemSlot* s = l->GetSlot(i);
        if (!s->HasLiveItem())
            continue;
        const int type = s->item->GetType();
        out += type == ITEM_POLY ? 'P' : type == ITEM_FLASH ? 'F' : 'D';
        out += s->item->IsClear() ? '-' : '+';
    }
    return out;
}
}  // namespace

// A clear item erases what lies beneath it, so joining must not carry a draw past an item of the
// other polarity. Draws join only within an unbroken run of one polarity, and the polyline stays
// in that run's place.
TEST_F(LayerTest, PolylinesJoinWithinOnePolarityRunInItsPlace)
{
    constexpr uint32_t kClear = IF_CLEAR;
    struct Item {
        char type;  // 'D' draw, 'F' flash
        TPt<int> a, b;
        uint32_t flags;
    };
    // Corners of a square, so that draws named by two of them touch exactly and a tolerance of 0
    // is enough.
    const TPt<int> o(0, 0), x(1000, 0), xy(1000, 1000), up(0, 1000);
    const struct {
        const char* name;
        std::vector<Item> items;
        // The polyline goes to the end of its run, not to the place of its first draw: draw,
        // flash, draw of one polarity becomes F+P+. In the case of two runs the first dark draw
        // also ends at (1000, 1000), where the last one ends, but the clear draws between them
        // keep the two apart.
        const char* order;
    } cases[] = {
        // A clear run joins into a clear polyline between the dark items around it.
        {"clear run", {{'F', o, o, 0}, {'D', o, x, kClear}, {'D', x, xy, kClear}, {'F', xy, xy, 0}}, "F+P-F+"},
        // Touching dark draws on both sides of a clear one stay apart.
        {"across a run", {{'D', o, x, 0}, {'D', up, o, kClear}, {'D', x, xy, 0}}, "D+D-D+"},
        // A dark run before a clear item: its polyline stays under the clear item.
        {"dark first", {{'D', o, x, 0}, {'D', x, xy, 0}, {'D', up, o, kClear}, {'D', xy, up, 0}}, "P+D-D+"},
        // Two runs of one polarity each join; items after the first join keep their order.
        {"two runs",
         {{'D', up, xy, 0}, {'D', o, x, kClear}, {'D', x, xy, kClear}, {'F', up, up, 0}, {'D', o, x, 0},
          {'D', x, xy, 0}},
         "D+P-F+P+"},
        // Only dark items: joined as before.
        {"one polarity", {{'D', o, x, 0}, {'F', up, up, 0}, {'D', x, xy, 0}}, "F+P+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerTable* t = NewTable();
        CLayer* l = t->GetLayer(0);
        for (const Item& i : c.items) {
            if (i.type == 'F')
                l->AddFlash(i.a, 10, i.flags, 0, 0, false);
            else
                l->AddDraw(i.a, i.b, 10, i.flags, 0, 0, false);
        }
        l->BuildPolylines(0, true, nullptr, 0);
        EXPECT_EQ(DrawingOrder(l), c.order);
    }
}

// Among several border layers the one named "panelprofile" wins over one with a lower number.
// Without that name the first border layer is taken, here layer 1.
TEST_F(LayerTest, OutlineLayerPrefersPanelProfile)
{
    CLayerTable* t = NewTable();
    t->GetLayer(1)->Type = LT_BORDER;
    t->GetLayer(3)->Type = LT_BORDER;
    t->GetLayer(3)->SetLyrName("panelprofile");
    EXPECT_EQ(FindOutlineLayer(t), t->GetLayer(3));
    t->GetLayer(3)->SetLyrName("other");
    EXPECT_EQ(FindOutlineLayer(t), t->GetLayer(1));
}

// An arc that ends where it starts is a full circle. Its first corner lies at the radius of 50000,
// and half of the 1000 wide aperture moves it out to 50500 unless the second argument asks for the
// plain outline.
TEST_F(LayerTest, FullCircleOutlineGrowsByHalfTheAperture)
{
    CLayerTable* t = NewTable();
    Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
    CLayer* b = t->GetLayer(0);
    b->Type = LT_BORDER;
    ASSERT_TRUE(b->AddArc(TPt<int>(50000, 0), TPt<int>(0, 0), TPt<int>(50000, 0), false, 10, 0, 0, 0, false));
    // The caller owns the polygon that GetBoardOutline returns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<CPolygon> grown(GetBoardOutline(t, false));
    std::unique_ptr<CPolygon> plain(GetBoardOutline(t, true));
    ASSERT_TRUE(grown && plain);
    EXPECT_EQ(grown->GetCrn(0).Loc(), TPt<int>(50500, 0));
    EXPECT_EQ(plain->GetCrn(0).Loc(), TPt<int>(50000, 0));
    EXPECT_TRUE(plain->IsClosed());
}

// The offset is added to the coordinates: (10, 20) with (5, -5) becomes (15, 15), and the draw's
// end (100, 0) becomes (105, -5). Items on two layers move, but only a single undo frame is
// written.
TEST_F(LayerTest, ChangeOriginMovesEveryLayer)
{
    CLayerTable* t = NewTable();
    t->GetLayer(0)->AddFlash(TPt<int>(10, 20), 10, 0, 0, 0, false);
    t->GetLayer(5)->AddDraw(TPt<int>(0, 0), TPt<int>(100, 0), 10, 0, 0, 0, false);
    SetUndoRecorder(&undo);
    ChangeOrigin(t, TPt<int>(5, -5), true);
    EXPECT_EQ(t->GetLayer(0)->GetItem(0)->GetLocation(), TPt<int>(15, 15));
    EXPECT_EQ(t->GetLayer(5)->GetItem(0)->GetSegment().p2, TPt<int>(105, -5));
    EXPECT_EQ(undo.frames, (std::vector<std::string>{"Change Origin"}));
    // With this answer from the part links the second change is refused, and it must then have no
    // effect at all: the flash stays at (15, 15) and does not move to (20, 20).
    parts.releaseAnswer = -1;
    SetPartLinks(&parts);
    ChangeOrigin(t, TPt<int>(5, 5), true);
    EXPECT_EQ(t->GetLayer(0)->GetItem(0)->GetLocation(), TPt<int>(15, 15));
}

// A change of origin moves the dimensions' base points with the items, inside the same frame,
// and then regenerates them; without undo nothing is recorded.
TEST_F(LayerTest, ChangeOriginShiftsTheDimensions)
{
    // Notes the calls in order, together with the number of frames the undo recorder held at that
    // moment, which tells whether the shift came before or after the frame was finished.
    struct CDims final : CNullDimensions {
        explicit CDims(CFakeUndo& u) : undo(u) {}
        void ShiftDimensions(CLayerTable*, const TPt<int>& d, bool record) override
        {
            calls.push_back("shift " + std::to_string(d.x) + "," + std::to_string(d.y) + (record ? " recorded" : "") +
                            " after " + std::to_string(undo.frames.size()) + " frames");
        }
        void RegenerateDimensions(CLayerTable*) override { calls.push_back("regenerate"); }
        CFakeUndo& undo;
        std::vector<std::string> calls;
    } dims(undo);
    CLayerTable* t = NewTable();
    t->GetLayer(0)->AddFlash(TPt<int>(10, 20), 10, 0, 0, 0, false);
    SetUndoRecorder(&undo);
    SetDimensions(&dims);
    ChangeOrigin(t, TPt<int>(5, -5), true);
    ChangeOrigin(t, TPt<int>(-1, 2), false);
    // The object is a local of this test, so the global pointer to it is taken back before it goes
    // out of scope.
    SetDimensions(nullptr);
    // No frame is finished yet when the first shift arrives, so it falls inside the frame. The
    // second call runs without undo, so it still sees the one frame of the first and adds none.
    EXPECT_EQ(dims.calls,
              (std::vector<std::string>{"shift 5,-5 recorded after 0 frames", "regenerate", "shift -1,2 after 1 frames",
                                        "regenerate"}));
    EXPECT_EQ(undo.frames, (std::vector<std::string>{"Change Origin"}));
}

// Deleting a pad that belongs to a part needs the user's consent. When it is refused, DeleteItem
// returns false and the item stays live.
TEST_F(LayerTest, DeclinedPartConsentKeepsTheFlash)
{
    CLayerTable* t = NewTable();
    CDbFlash pad(TPt<int>(0, 0), 10);
    pad.SetPartId(3);
    ASSERT_TRUE(t->GetLayer(0)->AddItem(&pad, SLOT_INDEXED, false, false));
    parts.partAffected = true;
    SetPartLinks(&parts);
    // The queue is cleared first so that the Cancel pushed next is the answer the question
    // receives.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(2);  // Cancel
    EXPECT_FALSE(t->GetLayer(0)->DeleteItem(t->GetLayer(0)->GetItem(0), false, false, false));
    EXPECT_EQ(t->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
}

// The new number comes first, then the old one: 1 becomes 2 and 2 becomes 3. Marking and applying
// are separate steps, because renumbering directly would turn 1 into 2 and then, with the second
// change, into 3. The tools 1, 2, 1 must end as 2, 3, 2.
TEST_F(LayerTest, ToolRenumberingChainsDoNotRunTogether)
{
    CLayerTable* t = NewTable();
    SetNcItems(&this->nc);
    CLayer* nc = t->GetLayer(2);
    nc->Type = LT_NC;
    for (int tool : {1, 2, 1}) {
        CTestNC hit(-1, tool);
        ASSERT_TRUE(nc->AddItem(&hit, SLOT_INDEXED, false, false));
    }
    nc->MarkToolRenumber(2, 1);
    nc->MarkToolRenumber(3, 2);
    nc->RestoreToolNumbers();
    EXPECT_EQ(nc->GetItem(0)->GetTool(), 2);
    EXPECT_EQ(nc->GetItem(1)->GetTool(), 3);
    EXPECT_EQ(nc->GetItem(2)->GetTool(), 2);
}

namespace {
// The layer's extents are the union of its items' and each slot's mask is its own item's; the
// union is returned.
TRct<int> ExpectExtentsAndMasksOfItsItems(const CLayer& l, int n)
{
    TRct<int> all = TRct<int>::Empty();
    for (int64_t i = 0; i < l.GetSlotCount(); ++i)
        UnionExtents(all, l.GetSlot(i)->item->GetExtents());
    EXPECT_EQ(l.extents, all) << n;
    for (int64_t i = 0; i < l.GetSlotCount(); ++i) {
        const CItemSlot* s = l.GetSlot(i);
        // The 64 cell bits are kept in the slot as two 32-bit halves, the low one in cells[0].
        const uint64_t m = l.GetCellMask(s->item->GetExtents());
        EXPECT_EQ(s->cells[0], static_cast<uint32_t>(m)) << n << " " << i;
        EXPECT_EQ(s->cells[1], static_cast<uint32_t>(m >> 32)) << n << " " << i;
        // Stops at the first wrong slot; a layer here can have several hundred thousand, and each
        // would print its own failure.
        if (s->cells[0] != static_cast<uint32_t>(m) || s->cells[1] != static_cast<uint32_t>(m >> 32))
            break;
    }
    return all;
}
}  // namespace

TEST_F(LayerTest, ALargeLayersFlashesOfAperturesNotYetDrawnAreMeasuredAsInOrder)
{
    // Code 10's picture is drawn by its first flash measured, after which its flashes go back to the
    // threads; code 12 (custom, without a definition) never has one, so each of its flashes logs an
    // assumption, as many times as the serial measure logs. Below the size where the layer is
    // measured side by side and above it, with fewer flashes given back than are handed to the
    // threads again and more.
    SetTrueSizeExtents(true);
    ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1));
    ASSERT_TRUE(Apertures().SetShape(11, ApShapeRectangle, 400, 2000, 0, -1));
    ASSERT_TRUE(Apertures().SetShape(12, ApShapeCustom, 800, 800, 0, -1));
    // Slots, and the flashes at their end.
    const int64_t counts[][2] = {{100, 30}, {70000, 5000}, {300000, 100000}};
    for (int n = 0; n < 3; ++n) {
        // A table of its own each: no other layer's measure draws code 10 first.
        CLayerTable* t = NewTable();
        // The picture of code 10 may remain from the layer of the round before, as apertures are
        // not part of the table. It is dropped here so that the measure under test has to draw it
        // again; PeekGraphic looks without drawing.
        Apertures().GetAt(10)->FreeGraphic();
        ASSERT_EQ(Apertures().GetAt(10)->PeekGraphic(), nullptr);
        CLayer* l = t->GetLayer(0);
        std::vector<tagRUNITEM> run(static_cast<size_t>(counts[n][0]));
        int64_t logging = 0;
        for (size_t i = 0; i < run.size(); ++i) {
            // Spreads the points in a fixed pattern, the same on each run. The product is taken as
            // size_t because it outgrows an int, with about 31 billion for the largest i, and only
            // the remainder is narrowed.
            const int x = static_cast<int>((i * 7919) % 400000), y = static_cast<int>((i * 104729) % 300000);
            tagRUNITEM& r = run[i];
            // The flashes gathered at the layer's end, as a layer read often has them.
            const bool flash = static_cast<int64_t>(i) >= counts[n][0] - counts[n][1];
            r.type = flash ? ITEM_FLASH : ITEM_DRAW;
            // Few flashes get code 12: none among the 30 of the smallest layer, 5 in the middle
            // one (i = 65592 to 69628) and 99 in the largest, so 0, 10 and 198 messages are
            // expected below.
            r.dcode = flash ? (i % 1009 == 7 ? 12 : 10) : 11;
            logging += flash && r.dcode == 12;
            r.start = TPt<int>(x, y);
            r.end = flash ? r.start : TPt<int>(x + static_cast<int>(i % 5000), y);
        }
        ASSERT_TRUE(l->AddRun(run.data(), run.size()));
        // Read after AddRun, so that messages logged while adding are not counted with those of
        // the refresh.
        const long before = GetLogAssumeCount();
        t->RefreshAllLayers(true);
        // The measure, then the masks (on one thread once the measure logged), each once an item.
        EXPECT_EQ(GetLogAssumeCount() - before, 2 * logging) << n;
        EXPECT_FALSE(ExpectExtentsAndMasksOfItsItems(*l, n).IsEmpty()) << n;
    }
    SetTrueSizeExtents(false);
}

TEST_F(LayerTest, ALargeLayersMasksMadeOnThreadsAreEachItemsOwn)
{
    // Below the size where the masks are made side by side and above it, with every kind the
    // threads take: flashes, draws and arcs of two apertures, and a polygon.
    SetTrueSizeExtents(true);
    CLayerTable* t = NewTable();
    ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1));
    ASSERT_TRUE(Apertures().SetShape(11, ApShapeRectangle, 400, 2000, 0, -1));
    const int64_t counts[] = {100, 70000, 200000};
    for (int n = 0; n < 3; ++n) {
        // The three layers share one table and are refreshed by a single call, so small and large
        // layers are handled in the same pass.
        CLayer* l = t->GetLayer(n);
        std::vector<tagRUNITEM> run(static_cast<size_t>(counts[n]));
        for (size_t i = 0; i < run.size(); ++i) {
            const int x = static_cast<int>((i * 7919) % 400000), y = static_cast<int>((i * 104729) % 300000);
            tagRUNITEM& r = run[i];
            // The kind repeats every three items and the code every two, so six items in a row
            // cover each kind with both apertures.
            r.type = i % 3 == 0 ? ITEM_FLASH : (i % 3 == 1 ? ITEM_DRAW : ITEM_ARC);
            r.dcode = i % 2 ? 10 : 11;
            r.start = TPt<int>(x, y);
            // An arc runs from the left of its centre (x + 3000, y) to the point 3000 above it.
            // Both ends are 3000 from the centre, so the three points fit one circle.
            r.end = r.type == ITEM_ARC ? TPt<int>(x + 3000, y + 3000) : TPt<int>(x + static_cast<int>(i % 50000), y);
            r.centre = TPt<int>(x + 3000, y);
        }
        ASSERT_TRUE(l->AddRun(run.data(), run.size()));
        // The points above all have x and y of 0 or more. This box lies left of them and reaches
        // up to 700000, well beyond their highest start at 299999, so the extents and hence the
        // grid depend on the polygon as well.
        TRct<int> box(-9000, -500, -100, 700000);
        ASSERT_TRUE(l->AddRectangle(box, 10, 0, 0, 0, false));
    }
    t->RefreshAllLayers(true);
    for (int n = 0; n < 3; ++n) {
        CLayer* l = t->GetLayer(n);
        ExpectExtentsAndMasksOfItsItems(*l, n);
    }
    SetTrueSizeExtents(false);
}
