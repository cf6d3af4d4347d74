// The main view as "Part Information" moves it: centred on a box, zoomed by 2 about its centre
// either way, panned by a quarter of its width or height.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "shell/PartInfoPreviewPort.h"
#include "view/ViewWindow.h"

namespace {

class PartInfoPreviewTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetViewWindowRect(TRct<int>(0, 0, 400000, 200000));
    }
    static TRct<int> Window() { return NormalizedRect(ViewWindow()); }
};

TEST_F(PartInfoPreviewTest, TheViewButtonsZoomAndPanAboutTheViewCentre)
{
    CPartInfoPreviewPort& port = ProgramPartInfoPreview();
    struct Case {
        PartInfoView step;
        TRct<int> expected;
    } cases[] = {
        {PartInfoView::PanRight, TRct<int>(100000, 0, 500000, 200000)},
        {PartInfoView::PanLeft, TRct<int>(-100000, 0, 300000, 200000)},
        {PartInfoView::PanUp, TRct<int>(0, 50000, 400000, 250000)},
        {PartInfoView::PanDown, TRct<int>(0, -50000, 400000, 150000)},
        {PartInfoView::ZoomIn, TRct<int>(100000, 50000, 300000, 150000)},
        {PartInfoView::ZoomOut, TRct<int>(-200000, -100000, 600000, 300000)},
    };
    for (const Case& c : cases) {
        SetViewWindowRect(TRct<int>(0, 0, 400000, 200000));
        port.Move(c.step);
        EXPECT_EQ(Window(), c.expected) << static_cast<int>(c.step);
    }
    SetViewWindowRect(TRct<int>(0, 0, 400000, 200000));
    port.CentreOn(TRct<int>(1000000, 1000000, 1100000, 1100000));
    EXPECT_EQ(Window(), TRct<int>(850000, 950000, 1250000, 1150000));
}

}  // namespace
