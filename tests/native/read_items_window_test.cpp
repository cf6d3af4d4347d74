// Items read from a design file are indexed as items added any other way: a window over their
// layer finds them, in the current layout and in that of designs before version 11.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DesignTableFixture.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "support/TempFolder.h"

namespace {

class ReadItemsWindowTest : public DesignTableFixture {
protected:
    ReadItemsWindowTest() : DesignTableFixture("read-window") {}

    // What a window over the rectangle finds on the layer.
    static std::vector<CDbItem*> InWindow(CLayer* layer, const TRct<int>& r)
    {
        CDbBrowse browse(layer, true);
        std::vector<CDbItem*> items;
        browse.CollectInWindow(layer, r, items);
        return items;
    }

    // Every live item of the layer is indexed; a window around the first finds only it, one around
    // the layer finds them all.
    static void ExpectFound(CLayer* layer, std::size_t count)
    {
        ASSERT_NE(layer, nullptr);
        std::vector<CDbItem*> live;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
            if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem()) {
                EXPECT_NE(s->state & SLOT_INDEXED, 0u) << i;
                live.push_back(s->item);
            }
        ASSERT_EQ(live.size(), count);
        const std::vector<CDbItem*> near = InWindow(layer, live[0]->GetExtents());
        ASSERT_EQ(near.size(), 1u);
        EXPECT_EQ(near[0], live[0]);
        const TRct<int> e = layer->GetExtents(true);
        EXPECT_EQ(InWindow(layer, e), live);
        // A window beside the items finds none.
        EXPECT_TRUE(InWindow(layer, TRct<int>(e.x2 + 100, e.y2 + 100, e.x2 + 200, e.y2 + 200)).empty());
    }
};

TEST_F(ReadItemsWindowTest, ASavedDesignOpenedAgainFindsItsItemsInAWindow)
{
    CLayerTable& design = NewTable();
    CLayer* top = design.GetLayer(0);
    ASSERT_NE(top, nullptr);
    if (!top->HasStorage())
        top->Init(false);
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(254000, 0), TPt<int>(508000, 254000), 10, 0, 0, 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(2540000, 2540000), 10, 0, 0, 0, false));
    // The last one saved selected comes back selected and indexed.
    top->GetSlot(2)->state |= SLOT_SELECTED;
    const std::string text = DesignFileText(NewContext(design));
    ASSERT_FALSE(text.empty());

    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
    ExpectFound(back.GetLayer(0), 3);
    CItemSlot* selected = back.GetLayer(0)->GetSlot(2);
    ASSERT_NE(selected, nullptr);
    EXPECT_NE(selected->state & SLOT_SELECTED, 0u);
}

TEST_F(ReadItemsWindowTest, ADesignBeforeVersionElevenFindsItsItemsInAWindow)
{
    const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t10.2\n$End\n$EndHeader\n") +
        "$ApertureData\n1\nD10 Round 3e8 3e8 ThruHole 0\n$End\n"
        // a flash far away, a flash at the origin and a draw from it to the right
        "$LayerData\nL1\nA10\nD5\n27100 27100\nD5\n0 0\nD6\n7d00 0\n$End\n";
    const std::string path = m_folder.Path() + "/old.prdx";
    std::ofstream(path, std::ios::binary) << text;
    HeadlessUiPort().PushAnswer(6);  // yes to the conversion
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignFile(NewContext(t), path), 1);
    ExpectFound(t.GetLayer(0), 3);
}

}  // namespace
