// The reference point and custom corner windows on the offscreen platform: clicks on the preview
// tick the model's markers, the text and OK follow, and OK stores what the model says.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "appsvc/Options.h"
#include "commands/edit/ShapePointDialogs.h"
#include "commands/edit/ui/ShapePointWindows.h"
#include "core/Session.h"
#include "editui/OffscreenApplication.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class ShapePointWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureOffscreenApplication();
        pxtest::StartCleanSession(m_folder);
        // The port is reached through a global function, so messages and answers left over from
        // before are dropped here.
        HeadlessUiPort().Clear();
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"shape-point-windows"};
};

// Takes the centre and half the side. The corners go round in order from the lowest x and y, so
// that closing joins the last one to the first.
CPolygon Square(int x, int y, int half)
{
    CPolygon p;
    p.AddCrn({x - half, y - half});
    p.AddCrn({x + half, y - half});
    p.AddCrn({x + half, y + half});
    p.AddCrn({x - half, y + half});
    p.Close(true);
    return p;
}

TEST_F(ShapePointWindowsTest, ClicksOnThePreviewTickTwoPointsAndEnableOk)
{
    // The rectangle spans both squares: 2540000 + 100000 = 2640000 to the right and 500000 +
    // 100000 = 600000 at the top.
    CReferencePtModel model({Square(0, 0, 100000), Square(2540000, 500000, 100000)},
                            TRct<int>(-100000, -100000, 2640000, 600000));
    model.Open();
    CReferencePtWindow w(model, nullptr);
    EXPECT_EQ("Select Reference Points", w.windowTitle().toStdString());
    EXPECT_EQ("Select two reference points.", w.Instruction().text().toStdString());
    EXPECT_FALSE(w.OkButton().isEnabled());
    ASSERT_EQ(8u, model.Markers().size());
    // Two squares with four corners each give eight markers. Index 0 is a corner of the first
    // square and index 4 begins the second.
    const TPt<int> a = model.Markers()[0].pixel, b = model.Markers()[4].pixel;
    // The first click misses the marker by 3 pixels in x and y, so it shows that a near hit
    // counts.
    w.ClickAt(QPoint(a.x + 3, a.y - 3));
    w.ClickAt(QPoint(b.x, b.y));
    EXPECT_TRUE(w.OkButton().isEnabled());
    EXPECT_NE(std::string::npos, w.Instruction().text().toStdString().find("counter-clockwise"));
    w.accept();
    EXPECT_EQ(QDialog::Accepted, w.result());
    EXPECT_FALSE(ProfileGetString("Settings", kRefPtDialogPosKey).empty());
}

TEST_F(ShapePointWindowsTest, ACornerClickedOffOnARectangleStoresTheOtherThree)
{
    CCustomCornerModel model(10, 255);
    CCustomCornerWindow w(model, nullptr);
    EXPECT_EQ("Custom Corner Rounding", w.windowTitle().toStdString());
    ASSERT_EQ(4, model.CornerCount());
    const TPt<int> c = model.Corners()[0];
    w.ClickAt(QPoint(c.x, c.y));
    w.accept();
    // Each corner has one bit. Four corners use the lowest four bits of 255, which is 15, and
    // clicking off corner 0 removes bit 1 and leaves 14.
    EXPECT_EQ(14u, w.Stored());
    EXPECT_FALSE(ProfileGetString("Settings", kCustomCornerDialogPosKey).empty());
}

}  // namespace
