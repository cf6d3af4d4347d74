// A layer's lookup of an item by its unique id stays right while items are added, deleted,
// undone and replaced in their slots.
#include <gtest/gtest.h>

#include <memory>

#include "LayerFixture.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"

namespace {

class UidLookupTest : public LayerTest {};

TEST_F(UidLookupTest, FollowsAddsDeletesAndReplacements)
{
    CLayerTable* table = NewTable();
    CLayer* layer = table->GetLayer(0);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(layer->AddFlash(TPt<int>(i * 1000, 0), 10, 0, 0, 0, false));
        ids.push_back(layer->GetItem(i)->GetUniqueId());
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(layer->FindItemByUID(static_cast<int>(ids[i])), i);
    EXPECT_EQ(layer->FindItemByUID(-5), -1);
    // Deleted: not found; a later item still is.
    ASSERT_TRUE(layer->DeleteItem(layer->GetItem(1), false, false, true));
    EXPECT_EQ(layer->FindItemByUID(static_cast<int>(ids[1])), -1);
    EXPECT_EQ(layer->FindItemByUID(static_cast<int>(ids[3])), 3);
    // An item added after the index was built.
    ASSERT_TRUE(layer->AddFlash(TPt<int>(9000, 0), 10, 0, 0, 0, false));
    const uint32_t added = layer->GetItem(4)->GetUniqueId();
    EXPECT_EQ(layer->FindItemByUID(static_cast<int>(added)), 4);
    // A replacement in place keeps its id and slot.
    std::unique_ptr<CDbItem> moved(layer->GetItem(2)->Clone());
    moved->Offset(TPt<int>(5, 5));
    ASSERT_TRUE(layer->UpdateItem(layer->GetItem(2), moved.get(), false, false, true));
    EXPECT_EQ(layer->FindItemByUID(static_cast<int>(ids[2])), 2);
    // A cleared layer holds none.
    layer->Clear(false);
    EXPECT_EQ(layer->FindItemByUID(static_cast<int>(ids[0])), -1);
}

}  // namespace
