// A layer's life cycle over the real layer table: clearing keeps the layer's identity, resetting
// frees the storage the record owns (and only that), and extents keep items at the origin.
#include "LayerFixture.h"
#include "apertures/Aperture.h"
#include "layers/LayerDesignExtents.h"
#include "model/DesignExtents.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

class LayerLifeTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
        Apertures().SetShape(11, ApShapeRound, 0, 0, 0, -1);
    }
};

// Clearing empties a layer; the layer stays the same layer: its id (which undo records, layer
// sets and passive links name it by), its comments and its netlist record.
TEST_F(LayerLifeTest, ClearKeepsTheLayersIdentity)
{
    enum How { ClearThenInit, CopyFromAnother };
    for (How how : {ClearThenInit, CopyFromAnother}) {
        CLayerTable* t = NewTable();
        CLayer* l = t->GetLayer(0);
        ASSERT_TRUE(l->AddFlash(TPt<int>(5, 5), 10, 0, 0, 0, false));
        l->AddComment("from the film");
        int netRecord = 0;
        l->netlistData = &netRecord;
        const uint32_t id = l->ID;
        ASSERT_NE(id, 0u);
        if (how == ClearThenInit) {
            l->Clear(false);
            EXPECT_FALSE(l->HasStorage());
            EXPECT_EQ(Apertures().GetUseCount(10), 0);
            l->Init(false);
            EXPECT_EQ(l->GetComments(), std::vector<std::string>{"from the film"}) << how;
            EXPECT_EQ(l->netlistData, &netRecord) << how;
        } else {
            CLayer* other = t->GetLayer(1);
            ASSERT_TRUE(other->AddFlash(TPt<int>(7, 7), 10, 0, 0, 0, false));
            l->CopyFrom(*other);
            EXPECT_EQ(l->CountItems(false, ITEM_LIST_END), 1) << how;
            l->netlistData = nullptr;
        }
        EXPECT_EQ(l->ID, id) << how;
        EXPECT_EQ(t->FindLayerById(id), l) << how;
    }
}

// Reset frees the storage its record owns: the items are unhooked (their D-code uses go). A
// record whose storage another record took over, or a layer of a table in its layer edit (the
// backup records hold the same storage), only drops it.
TEST_F(LayerLifeTest, ResetFreesOnlyWhatItsRecordOwns)
{
    CLayerTable* t = NewTable();
    ASSERT_TRUE(t->GetLayer(0)->AddFlash(TPt<int>(1, 1), 10, 0, 0, 0, false));
    ASSERT_TRUE(t->GetLayer(2)->AddFlash(TPt<int>(2, 2), 10, 0, 0, 0, false));
    ASSERT_EQ(Apertures().GetUseCount(10), 2);

    t->GetLayer(2)->Reset(false);
    EXPECT_FALSE(t->GetLayer(2)->HasStorage());
    EXPECT_EQ(t->GetLayer(2)->ID, 0u);
    EXPECT_EQ(Apertures().GetUseCount(10), 1);

    // Inserting a layer moves the records up: layer 0's storage now belongs to layer 1.
    t->GetLayer(0)->SetLyrName("moved");
    ASSERT_NE(t->InsertLayer(0, false), nullptr);
    EXPECT_EQ(t->GetLayer(1)->LyrName, "moved");
    ASSERT_TRUE(t->GetLayer(1)->HasStorage());
    EXPECT_EQ(t->GetLayer(1)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(Apertures().GetUseCount(10), 1);

    // In a layer edit the dropped layer keeps its items until the edit is committed.
    t->BeginLayerEdit();
    t->GetLayer(1)->Reset(false);
    EXPECT_EQ(Apertures().GetUseCount(10), 1);
    t->CommitLayerEdit();
    EXPECT_EQ(Apertures().GetUseCount(10), 0);
}

// Extents hold every item, also a point item at the origin (a flash extents without true size is
// its location; a zero-size aperture flashed there has the point extents even with true size).
TEST_F(LayerLifeTest, ExtentsKeepItemsAtTheOrigin)
{
    struct Case {
        const char* name;
        std::vector<TPt<int>> flashes;
        int dcode;
        bool trueSize;
        TRct<int> expected;
    } cases[] = {
        {"origin first", {{0, 0}, {100, 50}}, 10, false, {0, 0, 100, 50}},
        {"origin last", {{100, 50}, {0, 0}}, 10, false, {0, 0, 100, 50}},
        {"origin between", {{-10, 20}, {0, 0}, {30, 40}}, 10, false, {-10, 0, 30, 40}},
        {"zero-size aperture at the origin", {{0, 0}, {100, 50}}, 11, true, {0, 0, 100, 50}},
        {"true size", {{0, 0}, {100, 50}}, 10, true, {-500, -500, 600, 550}},
    };
    for (const Case& c : cases) {
        SetTrueSizeExtents(c.trueSize);
        CLayerTable* t = NewTable();
        CLayer* l = t->GetLayer(0);
        for (const TPt<int>& p : c.flashes)
            ASSERT_TRUE(l->AddFlash(p, c.dcode, 0, 0, 0, false)) << c.name;
        // Grown item by item while adding, and recomputed from the items.
        EXPECT_EQ(l->extents, c.expected) << c.name;
        EXPECT_EQ(l->GetExtents(true), c.expected) << c.name;
        EXPECT_EQ(t->GetExtents(true), c.expected) << c.name;
        EXPECT_EQ(GetDesignExtents(t, kAllLayers, false), c.expected) << c.name;
        std::vector<CDbItem*> items;
        for (int64_t i = 0; i < l->GetSlotCount(); ++i)
            items.push_back(l->GetItem(i));
        EXPECT_EQ(ExtentsOfItems(items), c.expected) << c.name;
    }
    SetTrueSizeExtents(false);
}

// The helper itself: only an empty target takes the argument whole.
TEST(UnionExtentsTest, AnAllZeroTargetIsAPoint)
{
    const struct {
        TRct<int> into, add, expected;
    } cases[] = {
        {TRct<int>(0, 0, 0, 0), TRct<int>(10, 10, 20, 20), TRct<int>(0, 0, 20, 20)},
        {TRct<int>::Empty(), TRct<int>(10, 10, 20, 20), TRct<int>(10, 10, 20, 20)},
        {TRct<int>(1, 1, 2, 2), TRct<int>::Empty(), TRct<int>(1, 1, 2, 2)},
        {TRct<int>(-5, 3, 4, 9), TRct<int>(0, 0, 0, 0), TRct<int>(-5, 0, 4, 9)},
    };
    for (const auto& c : cases) {
        TRct<int> r = c.into;
        UnionExtents(r, c.add);
        EXPECT_EQ(r, c.expected);
    }
}

}  // namespace
