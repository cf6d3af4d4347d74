// The set-up's panel preview painted through the view onto the recording canvas: the layers in
// their order and colours over exactly the preview's world rectangle, the background first, and
// the view's own window left as it was.
#include <memory>
#include <vector>

#include "ViewFixture.h"
#include "panel/PanelData.h"
#include "panel/PanelPreview.h"
#include "panel/PanelSetupDlg.h"
#include "view/PreviewDraw.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewWindow.h"

using namespace viewtest;

class PanelPreviewDrawTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The preview's layers ask for their colours by name.
        CColorTable& colours = ProgramColors();
        colours.entries[kIndexRed].name = "red";
        colours.entries[kIndexGreen].name = "green";
        colours.entries[kIndexWhite].name = "gray";
        ASSERT_TRUE(m_apertures->SetShape(10, ApShapeRound, 10000, 10000, 0, -1));
    }
};

TEST_F(PanelPreviewDrawTest, LayersDrawInOrderOverTheWindowAndTheViewKeepsItsOwn)
{
    CLayer first(LF_TEMPORARY, m_table.get(), -1), second(LF_TEMPORARY, m_table.get(), -1);
    for (CLayer* l : {&first, &second})
        l->Init(false);
    ASSERT_TRUE(first.AddFlash(TPt<int>(5000, 5000), 10, 0, 0, 0, false));
    ASSERT_TRUE(second.AddFlash(TPt<int>(5000, 5000), 10, 0, 0, 0, false));
    first.FlashColor = first.DrawColor = kIndexRed;
    second.FlashColor = second.DrawColor = kIndexGreen;
    const TRct<int> before = ViewWindow();
    CRecordingDrawPort port(20, 20, 0);
    ASSERT_TRUE(DrawLayersInWindow({&first, &second}, port, TRct<int>(0, 0, 10000, 10000), kBlue));
    EXPECT_EQ(port.Pixel(10, 10), kGreen) << "the later layer on top";
    EXPECT_EQ(port.Pixel(2, 2), kBlue) << "the background under everything";
    EXPECT_EQ(ViewWindow(), before);
    EXPECT_FALSE(DrawLayersInWindow({}, port, TRct<int>(0, 0, 10000, 10000), kBlue));
}

TEST_F(PanelPreviewDrawTest, ThePanelOutlineShowsInItsPreview)
{
    CPanelData working(m_table.get());
    working.sizeX = 6000000;
    working.sizeY = 6000000;
    working.createBorder = true;
    CPanelSetupDlg dialog(working, *m_table);
    dialog.OnInitDialog(std::vector<std::unique_ptr<CTabDialog>>{});
    dialog.OnIdle();
    CPanelPreview& preview = dialog.Preview();
    CRecordingDrawPort port(100, 100, 0);
    ASSERT_TRUE(DrawLayersInWindow({preview.DrawLayer(), preview.SelectionLayer(), preview.MarksLayer()}, port,
                                   preview.View(), kBlack));
    // The outline's left edge runs through the pixel column of x = 0 at mid height.
    const TPt<int> left = preview.WorldToPixel(TPt<int>(0, 3000000), 100, 100);
    bool red = false;
    for (int dx = -1; dx <= 1; ++dx)
        red = red || port.Pixel(left.x + dx, left.y) == kRed;
    EXPECT_TRUE(red);
    const TPt<int> middle = preview.WorldToPixel(TPt<int>(3000000, 2000000), 100, 100);
    EXPECT_EQ(port.Pixel(middle.x, middle.y), kBlack) << "an empty panel's inside";
}
