#include <utility>

#include "LayerFixture.h"
#include "apertures/Aperture.h"
#include "layers/Layer.h"
#include "layers/LayerTextSink.h"
#include "layers/ScratchLayer.h"
#include "model/ItemStore.h"
#include "model/TextFakes.h"
#include "model/TextItem.h"

namespace {

class ScratchLayerTest : public LayerTest {};

TEST_F(ScratchLayerTest, StrokedTextLeavesTheDesignTableAsItIs)
{
    LoadStrokeFont({{'A', {0x0088}}});
    const int pen = Apertures().FindOrAddShape(ApShapeRound, 8000, 0, 0, 0, true);
    CLayerTable* table = NewTable();
    const CLayerTable& design = *table;
    const int slots = design.CountExtraSlots();
    const int layers = design.GetCount();

    CDbText text(pen);
    text.SetOwner(table);
    text.ApplySettings(tagTEXT());
    text.SetHeight(100000);
    text.SetLocation(TPt<int>(0, 0));
    text.AddLine("AA");
    CScratchLayer strokes = StrokeTextToLayer(text, text.GetLocation(), pen, &design);
    ASSERT_TRUE(strokes);
    ASSERT_TRUE(strokes->HasStorage());
    ASSERT_GT(strokes->GetSlotCount(), 0);
    // Nothing joins the design while the strokes live: its layers and extra slots are as they were.
    EXPECT_EQ(design.CountExtraSlots(), slots);
    EXPECT_EQ(design.GetCount(), layers);
    EXPECT_NE(strokes->GetOwner(), table);
    // The strokes are sized by the design's apertures and find their own layer.
    for (int64_t k = 0; k < strokes->GetSlotCount(); ++k) {
        const CItemSlot* s = strokes->GetSlot(k);
        ASSERT_TRUE(s && s->HasLiveItem());
        EXPECT_EQ(s->item->GetDCodeValue(), pen);
        EXPECT_EQ(s->item->GetApertureList(), &Apertures());
        EXPECT_EQ(s->item->GetLayer(), strokes.get());
    }

    // A move hands the layer on with its table; the moved-from one is empty.
    const int64_t count = strokes->GetSlotCount();
    CScratchLayer kept(std::move(strokes));
    EXPECT_FALSE(strokes);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetSlotCount(), count);
    EXPECT_EQ(kept->GetSlot(0)->item->GetLayer(), kept.get());
}

}  // namespace
