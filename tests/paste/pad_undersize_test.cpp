// Pad undersize: the new D-codes of a layer's flashes, the ones that keep theirs, the dialog's
// fields and its refusal of a layer that is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "stencil/pads/PadUndersize.h"

namespace {

// Gives the tests two apertures, one on each side of the default amount of 15,240: the round one
// is smaller, while both sides of the rectangle are larger.
class PadUndersizeTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        m_table = NewTable();
        round = Apertures().FindOrAddShape(ApShapeRound, 10000, 0, 0, 0, true);  // 0.1 mm
        rect = Apertures().FindOrAddShape(ApShapeRectangle, 50000, 30000, 0, 0, true);  // 0.5 x 0.3 mm
    }
    CLayer& L(int n) { return *m_table->GetLayer(n); }
    // Returns the live items in slot order, which lets a test match the results with its flashes
    // by position.
    std::vector<CDbItem*> Live(int n)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    CLayerTable* m_table = nullptr;
    int round = -1, rect = -1;
};

TEST_F(PadUndersizeTest, FlashesOfOneDcodeShareTheUndersizedOneAndTooSmallPadsKeepTheirs)
{
    L(1).AddFlash(TPt<int>(0, 0), round, 0, 0, 0, false);
    L(1).AddFlash(TPt<int>(100000, 0), rect, 0, 0, 0, false);
    L(1).AddFlash(TPt<int>(200000, 0), rect, 0, 0, 0, false);
    L(2).AddFlash(TPt<int>(0, 0), rect, 0, 0, 0, false);  // another layer: untouched
    tagPADUNDERSIZE settings;
    EXPECT_EQ(settings.amount, 15240);
    settings.layer = 1;
    settings.corners.roundingOn = false;
    // The amount comes off the full width and height once, not off each side: 50,000 - 15,240 =
    // 34,760 and 30,000 - 15,240 = 14,760. Of the round pad's 10,000 nothing would be left, so it
    // counts as kept.
    const tagUNDERSIZERUN run = UndersizePads(*m_table, settings);
    EXPECT_EQ(run.changed, 2);
    EXPECT_EQ(run.kept, 1);
    const auto live = Live(1);
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0]->GetDCodeValue(), round);
    const int made = live[1]->GetDCodeValue();
    EXPECT_NE(made, rect);
    EXPECT_EQ(live[2]->GetDCodeValue(), made);
    const CAperture* ap = Apertures().GetAperture(made);
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->GetWidth(), 34760);
    EXPECT_EQ(ap->GetHeight(), 14760);
    EXPECT_EQ(live[1]->GetLocation(), TPt<int>(100000, 0));
    // The undersized shape gets a D-code of its own instead of altering the old one, so flashes
    // elsewhere that use the old one keep their size.
    EXPECT_EQ(Live(2)[0]->GetDCodeValue(), rect);
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Dcode Undersize");
    const size_t frames = undo.frames.size();

    // An invalid layer changes nothing and opens no frame.
    settings.layer = -1;
    EXPECT_EQ(UndersizePads(*m_table, settings).changed, 0);
    EXPECT_EQ(undo.frames.size(), frames);
}

TEST_F(PadUndersizeTest, DialogRefusesALayerThatIsNotThereAndReadsItsFields)
{
    tagPADUNDERSIZE settings;
    CPasteUndersizeDialog dialog(settings, *m_table);
    dialog.Open();
    // The default layer of -1 is shown as "None".
    EXPECT_EQ(dialog.layer, "None");
    EXPECT_EQ(dialog.amount, FormatCoord(15240));
    EXPECT_EQ(dialog.size, "10");
    EXPECT_EQ(dialog.sizeMode, CPasteUndersizeDialog::kPercent);
    EXPECT_FALSE(dialog.roundCorners);
    // The text "0" would become index -1, and "99" is the number of no layer here. Each refusal
    // shows its own box, which makes the three counted below.
    for (const char* bad : {"None", "0", "99"}) {
        dialog.layer = bad;
        EXPECT_FALSE(dialog.Accept()) << bad;
    }
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].request.caption, "Warning");
    EXPECT_EQ(boxes[0].request.text, "Layer number not valid.");
    // Shown numbers are one more than the index, so "2" is stored as 1.
    dialog.layer = "2";
    dialog.roundCorners = true;
    dialog.sizeMode = CPasteUndersizeDialog::kAmount;
    // The size field serves both modes: under kPercent it holds the percentage, under kAmount a
    // length that goes to fixedSize.
    dialog.size = FormatCoord(5080);
    dialog.amount = FormatCoord(2540);
    ASSERT_TRUE(dialog.Accept());
    EXPECT_EQ(settings.layer, 1);
    EXPECT_EQ(settings.amount, 2540);
    EXPECT_TRUE(settings.corners.roundingOn);
    EXPECT_FALSE(settings.corners.byPercentage);
    EXPECT_EQ(settings.corners.fixedSize, 5080);
    // A second dialog on the same settings reads what Accept stored and, with byPercentage now
    // off, shows the length in the size field.
    CPasteUndersizeDialog again(settings, *m_table);
    again.Open();
    EXPECT_EQ(again.layer, "2");
    EXPECT_EQ(again.size, FormatCoord(5080));
}

TEST_F(PadUndersizeTest, TheSettingsLastUntilTheSessionIsReset)
{
    PadUndersizeSettings().amount = 1000;
    PadUndersizeSettings().layer = 3;
    // The amount and layer were moved off their defaults first, so the checks on them pass only if
    // the reset restores both. The settings are one shared object, and without a reset a change
    // would carry over to whoever reads them next.
    ResetSession();
    EXPECT_EQ(PadUndersizeSettings().amount, 15240);
    EXPECT_EQ(PadUndersizeSettings().layer, -1);
    EXPECT_TRUE(PadUndersizeSettings().corners.byPercentage);
    EXPECT_EQ(PadUndersizeSettings().corners.percentage, 10);
    EXPECT_EQ(PadUndersizeSettings().corners.fixedSize, 12700);
}

}  // namespace
