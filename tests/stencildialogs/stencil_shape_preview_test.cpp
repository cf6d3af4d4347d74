// The new stencil shape preview on the recording canvas: sample pads green and replacements red on
// two temporary layers (one of each for a kind without direction, two for the others), a shape that
// cannot replace the pad warning, and the design's aperture list as it was once the preview goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "apertures/ApertureList.h"
#include "appsvc/ServicePorts.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "stencil/NewStencilShapeDialog.h"
#include "stencil/StencilFile.h"
#include "stencil/dialogs/StencilShapePreview.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewFixture.h"

namespace stencil_shape_preview_test {

class StencilShapePreviewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        SetDesignApertureList(m_apertures.get());
        m_apertures->AddMissingIntrinsics();
        m_apertures->InitDCodeZero();
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        SetDesignApertureList(nullptr);
        ViewTest::TearDown();
    }
    static int Flashes(const CLayer* layer)
    {
        int n = 0;
        for (int64_t i = 0; layer && i < layer->GetSlotCount(); ++i)
            if (const CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
                ++n;
        return n;
    }
    int Apertures() const
    {
        int n = 0;
        for (int d = 1; d < 10000; ++d)
            if (m_apertures->GetAperture(d))
                ++n;
        return n;
    }
    CStencilFile m_file;
};

TEST_F(StencilShapePreviewTest, OnePadForAKindWithoutDirectionTwoForTheOthers)
{
    const int before = Apertures();
    struct Case {
        StencilShapeKind kind;
        int pads;
    };
    for (const Case c : {Case{kShapeDogBone, 1}, Case{kShapeHomePlate, 2}, Case{kShapeRectangle, 2}}) {
        SCOPED_TRACE(c.kind);
        CStencilShape shape;
        shape.SetKindDefaults(c.kind, true, true, true);
        shape.name = StringId("Pad");
        for (const bool cancelled : {false, true}) {
            {
                CNewStencilShapeDialog dialog(shape, 0, false, m_file);
                CStencilShapePreview preview(*m_table);
                preview.Rebuild(dialog);
                EXPECT_EQ(Flashes(preview.SampleLayer()), c.pads);
                EXPECT_EQ(Flashes(preview.ReplacementLayer()), c.pads);
                EXPECT_EQ(preview.SampleLayer()->FlashColor, static_cast<uint32_t>(ColorIndexFromName("green")));
                EXPECT_EQ(preview.ReplacementLayer()->FlashColor, static_cast<uint32_t>(ColorIndexFromName("red")));
                const TRct<int> view = preview.ViewWindow();
                EXPECT_LT(view.y1, c.pads == 1 ? -dialog.Sample().height / 2 : -dialog.Sample().offset);
                EXPECT_GT(view.y2, c.pads == 1 ? 0 : dialog.Sample().offset);
                CRecordingDrawPort port(120, 120, 0);
                EXPECT_TRUE(preview.Paint(port, false));
                EXPECT_FALSE(port.Calls().empty());
                if (!cancelled)
                    dialog.Ok();
            }
            // The sample and replacement apertures leave with the preview, OK or Cancel.
            EXPECT_EQ(Apertures(), before);
        }
    }
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(StencilShapePreviewTest, TheSamplePadGrowsForAShrinkThatWouldLeaveNothing)
{
    CStencilShape shape;
    shape.SetKindDefaults(kShapeRectangle, false, true, true);
    shape.name = StringId("Pad");
    shape.Mod(kModHeight).method = kModAmount;
    shape.Mod(kModHeight).amount = -600000;
    CNewStencilShapeDialog dialog(shape, 0, false, m_file);
    CStencilShapePreview preview(*m_table);
    preview.Rebuild(dialog);
    // Two pads 1,108,000 high about +-offset: the view spans both and a twentieth more each side.
    const int offset = 1108000 / 8 + 1108000 / 2;
    const int span = 2 * offset + 1108000;
    const TRct<int> view = preview.ViewWindow();
    EXPECT_NEAR(view.y2 - view.y1, span + 2 * (span / 20), 2);
}

}  // namespace stencil_shape_preview_test
