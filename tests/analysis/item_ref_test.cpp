/*
 * Checks that a reference to an item on a layer still finds its target after the layer table has
 * changed. A reference holds positions (layerIndex, itemIndex) beside ids (layerId, itemId); the
 * ids lead back to the target, and a lookup brings the positions up to date. The tests make a
 * reference from an item, from stored ids or from a layer number and position, then move or delete
 * the target and look it up again. Lookups write into the reference, so the order of calls
 * matters.
 */
#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "analysis/AnalysisItemRef.h"
#include "model/DbItem.h"

namespace {

using ItemRefTest = AnalysisTest;

TEST_F(ItemRefTest, ReferenceMadeFromAnItemFindsIt)
{
    // This flash takes position 0, so the item under test sits at index 1 and a lookup that just
    // returned the first item would fail.
    Flash(1, 0, 0);
    CDbItem* item = Flash(1, 100, 200);
    EXPECT_EQ(item->GetPropertyList() ? item->GetPropertyList()->Find(UidPropName()) : nullptr, nullptr);

    CAnalysisItemRef ref;
    const uint32_t uid = SetAnalysisItemRefFromItem(ref, item);
    EXPECT_NE(uid, 0u);  // the item received its $$UID now
    EXPECT_EQ(item->GetUniqueId(), uid);
    EXPECT_EQ(ref.layerIndex, 1);
    EXPECT_EQ(ref.layerId, static_cast<int32_t>(Layer(1)->ID));
    EXPECT_EQ(ref.itemIndex, 1);
    EXPECT_EQ(ref.itemId, static_cast<int32_t>(uid));
    EXPECT_EQ(ResolveItemReference(ref), item);
    EXPECT_EQ(GetAnalysisItemIndex(ref), 1);

    CAnalysisItemRef none;
    EXPECT_EQ(SetAnalysisItemRefFromItem(none, nullptr), 0u);
    EXPECT_EQ(none.layerIndex, -1);
    EXPECT_EQ(none.itemIndex, -1);
    EXPECT_EQ(ResolveItemReference(none), nullptr);
}

TEST_F(ItemRefTest, ReorderedLayersGiveTheNewNumberAndTheItem)
{
    CDbItem* item = Flash(2, 5, 5);
    CAnalysisItemRef ref;
    SetAnalysisItemRefFromItem(ref, item);
    ASSERT_EQ(ref.layerIndex, 2);

    // The reference still says layer 2 here. ResolveItemReference finds the layer by its id and
    // writes the new number 3 back, which is why layerIndex is checked after that call and not
    // before it.
    ASSERT_NE(m_table->InsertLayer(0, false), nullptr);  // every layer moves down by one
    EXPECT_EQ(ResolveItemReference(ref), item);
    EXPECT_EQ(ref.layerIndex, 3);
    EXPECT_EQ(GetAnalysisItemIndex(ref), 0);
}

TEST_F(ItemRefTest, DeletedLayerGivesNoIndexAndNoItem)
{
    CDbItem* item = Flash(1, 5, 5);
    CAnalysisItemRef ref;
    SetAnalysisItemRefFromItem(ref, item);
    // Copied while the layer exists, because the failed lookup below overwrites ref.layerIndex
    // with -1.
    const CAnalysisItemRef before = ref;

    Layer(1)->Clear(false);  // the layer and its id are gone
    Layer(1)->Reset(false);
    EXPECT_EQ(GetAnalysisItemIndex(ref), -1);
    EXPECT_EQ(ref.layerIndex, -1);
    EXPECT_EQ(ResolveItemReference(ref), nullptr);

    // Restoring from the stored ids keeps the layer fields, drops the item fields.
    CAnalysisItemRef restored = before;
    ResolveItemRef(restored, static_cast<uint32_t>(before.layerId), static_cast<uint32_t>(before.itemId));
    EXPECT_EQ(restored.layerIndex, before.layerIndex);
    EXPECT_EQ(restored.layerId, before.layerId);
    EXPECT_EQ(restored.itemIndex, -1);
    EXPECT_EQ(restored.itemId, 0);
}

TEST_F(ItemRefTest, DeletedItemGivesNoneAndKeepsItsId)
{
    CDbItem* item = Flash(1, 5, 5);
    CAnalysisItemRef ref;
    const uint32_t uid = SetAnalysisItemRefFromItem(ref, item);
    ASSERT_TRUE(Layer(1)->DeleteItem(item, false, false, true));

    EXPECT_EQ(ResolveItemReference(ref), nullptr);
    EXPECT_EQ(GetAnalysisItemIndex(ref), -1);
    // A failed lookup drops the position but not the id, unlike the case of a missing layer, where
    // itemId ends as 0.
    EXPECT_EQ(ref.itemId, static_cast<int32_t>(uid));

    CAnalysisItemRef restored;
    ResolveItemRef(restored, Layer(1)->ID, uid);
    EXPECT_EQ(restored.layerIndex, 1);
    EXPECT_EQ(restored.itemIndex, -1);
    EXPECT_EQ(restored.itemId, static_cast<int32_t>(uid));  // kept, to be found again after an undo
}

TEST_F(ItemRefTest, RestoredFromStoredIdsAfterRenumbering)
{
    Flash(3, 1, 1);
    CDbItem* item = Flash(3, 2, 2);
    const uint32_t uid = item->GetUniqueId();
    CAnalysisItemRef ref;
    ResolveItemRef(ref, Layer(3)->ID, uid);
    EXPECT_EQ(ref.layerIndex, 3);
    EXPECT_EQ(ref.itemIndex, 1);
    EXPECT_EQ(ResolveItemReference(ref), item);

    CAnalysisItemRef unknownLayer;
    // No layer has this id. The layer fields are left as they were, so a fresh reference stays at
    // -1 and 0, while the copy in the deleted-layer test kept its old number.
    ResolveItemRef(unknownLayer, 0x7ffffff0u, uid);
    EXPECT_EQ(unknownLayer.layerIndex, -1);
    EXPECT_EQ(unknownLayer.layerId, 0);
    EXPECT_EQ(unknownLayer.itemId, 0);
}

TEST_F(ItemRefTest, ReferenceFromLayerNumberAndPosition)
{
    CDbItem* item = Flash(4, 9, 9);
    // Layer 4 holds one item, so position 0 is found and 1 is just past the end. The other rows
    // try a negative position, a negative layer and a layer number beyond the table; all of them
    // must end with itemIndex -1 and itemId 0.
    struct Case {
        int layer, index;
        bool found;
    } cases[] = {{4, 0, true}, {4, 1, false}, {4, -1, false}, {-1, 0, false}, {100000, 0, false}};
    for (const Case& c : cases) {
        CAnalysisItemRef ref;
        SetAnalysisItemRef(ref, c.layer, c.index);
        EXPECT_EQ(ResolveItemReference(ref) == item, c.found) << c.layer << "/" << c.index;
        if (!c.found) {
            EXPECT_EQ(ref.itemIndex, -1);
            EXPECT_EQ(ref.itemId, 0);
        }
    }
    CAnalysisItemRef layerOnly;
    SetAnalysisItemRefLayer(layerOnly, -1);
    EXPECT_EQ(layerOnly.layerId, 0);
    SetAnalysisItemRefLayer(layerOnly, 4);
    EXPECT_EQ(layerOnly.layerId, static_cast<int32_t>(Layer(4)->ID));
}

TEST_F(ItemRefTest, LayerReferenceFollowsItsId)
{
    CAnalysisLayerRef ref;
    ref.SetIndex(2);
    EXPECT_EQ(ref.id, static_cast<int32_t>(Layer(2)->ID));
    // The new layer at 0 moves layer 2 to 3. Refresh returns the number that belongs to the stored
    // id now, and GetLayer follows it.
    m_table->InsertLayer(0, false);
    EXPECT_EQ(ref.Refresh(), 3);
    EXPECT_EQ(ref.GetLayer(), Layer(3));

    CAnalysisLayerRef byId;
    byId.SetId(Layer(5)->ID);
    EXPECT_EQ(byId.index, 5);
    byId.SetId(0x7ffffff0u);
    EXPECT_EQ(byId.index, -1);
    EXPECT_EQ(byId.id, 0);
}

}  // namespace
