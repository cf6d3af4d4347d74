// The quick-conversion preview on the recording canvas: the source pad in green under the result
// in red, fitted to the picture, and the error marker when no opening can be built.
#include <gtest/gtest.h>

#include "apertures/ApShapes.h"
#include "appsvc/Color.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "stencil/dialogs/QuickConvertDlg.h"
#include "appsvc/Units.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewFixture.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kPreviewMil = 2540;

class QuickConvertPreviewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        SetDesignApertureList(m_apertures.get());
        m_apertures->AddMissingIntrinsics();
        m_apertures->InitDCodeZero();
        Define(10, ApShapeRectangle, 30 * kPreviewMil, 60 * kPreviewMil);
        CLayer* l = Layer(1, viewtest::kIndexBlue);
        ASSERT_TRUE(l->AddFlash(TPt<int>(500000, 500000), 10, 0, 0, 0, false));
        flash = l->GetLastItem();
        // the program's colour file names them; the test table has only the colours
        ProgramColors().entries[viewtest::kIndexRed].name = "red";
        ProgramColors().entries[viewtest::kIndexGreen].name = "green";
        red = ProgramColors().ColorFromIndex(ProgramColors().IndexFromName("red"));
        green = ProgramColors().ColorFromIndex(ProgramColors().IndexFromName("green"));
    }
    void TearDown() override
    {
        SetDesignApertureList(nullptr);
        ViewTest::TearDown();
    }
    CDbItem* flash = nullptr;
    COLORREF red = 0, green = 0;
};

TEST_F(QuickConvertPreviewTest, SmallerOpeningInRedOverTheGreenPad)
{
    ASSERT_NE(red, green);
    const TRct<int> before = ViewWindow();
    CQuickConvertDlg dlg(*m_table, *flash);
    CRecordingDrawPort port(60, 60);
    EXPECT_FALSE(dlg.PaintPreview(port)) << "nothing to paint before the window opens";
    dlg.Open();
    dlg.SetSizeMode(CQuickConvertDlg::kRowHeight, kModPercent);
    dlg.SetRowText(CQuickConvertDlg::kRowHeight, "-50");
    dlg.SetSizeMode(CQuickConvertDlg::kRowWidth, kModPercent);
    dlg.SetRowText(CQuickConvertDlg::kRowWidth, "-50");
    EXPECT_EQ(dlg.AreaText(), "25.000%");
    // both pads at the origin, the window a twentieth larger than the source on each side
    const TRct<int> w = dlg.PreviewWindow();
    EXPECT_EQ(w, TRct<int>(-15 * kPreviewMil - 3 * kPreviewMil / 2, -30 * kPreviewMil - 3 * kPreviewMil, 15 * kPreviewMil + 3 * kPreviewMil / 2,
                           30 * kPreviewMil + 3 * kPreviewMil));
    ASSERT_TRUE(dlg.PaintPreview(port));
    const int r = port.CountPixels(red);
    const int g = port.CountPixels(green);
    EXPECT_GT(r, 0);
    EXPECT_GT(g, 0);
    EXPECT_EQ(port.Pixel(30, 30), red);  // the opening lies over the middle of the pad
    EXPECT_NEAR(static_cast<double>(r) / (r + g), 0.25, 0.08);
    EXPECT_EQ(ViewWindow(), before) << "the board view keeps its own window";
    dlg.Cancel();
}

TEST_F(QuickConvertPreviewTest, AShapeThatCannotBeBuiltShowsTheMarker)
{
    CQuickConvertDlg dlg(*m_table, *flash);
    dlg.Open();
    dlg.SetSizeMode(CQuickConvertDlg::kRowWidth, kModAmount);
    dlg.SetRowText(CQuickConvertDlg::kRowWidth, FormatCoord(-40 * kPreviewMil));
    ASSERT_TRUE(dlg.ResultFailed());
    CRecordingDrawPort port(60, 60);
    ASSERT_TRUE(dlg.PaintPreview(port));
    EXPECT_GT(port.CountPixels(red), 0) << "the marker";
    EXPECT_EQ(dlg.AreaText(), "");
    dlg.Cancel();
}

}  // namespace
