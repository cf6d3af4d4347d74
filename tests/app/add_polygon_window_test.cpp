// The "Add Polygon" window over its model: a left field is put right, the pattern chooses which
// parameter group shows and which fields take input, Raster selects Solid, OK writes the record.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/AddPolygonWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "commands/add/AddPolygonDialog.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Fixes the units and decimals after the session is reset, because the texts of the length fields
// depend on them.
class AddPolygonWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().Precision = 4;
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"add-polygon-window"};
};

}  // namespace

TEST_F(AddPolygonWindowTest, FieldsArePutRightAndThePatternChoosesTheGroup)
{
    tagAP_POUR s;
    // Set before the model and the window are made, as both are built on this record. The window
    // then opens with the D-code field enabled and the minimum size disabled.
    s.FillType = 1;
    CAddPolygonDlg model(s);
    CAddPolygonWindow window(model, s, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Add Polygon");
    EXPECT_FALSE(window.MinimumSize().isEnabled());
    EXPECT_TRUE(window.FillDcode().isEnabled());

    window.HatchAngle(0).setText(QStringLiteral("270"));
    // setText doesn't emit editingFinished, so the test emits it to have the field checked. The
    // 270 typed comes back as 90.0.
    emit window.HatchAngle(0).editingFinished();
    EXPECT_EQ(window.HatchAngle(0).text().toStdString(), "90.0");

    window.Pattern(3).setChecked(true);
    // The window is never shown, so isVisible would be false for both groups; isHidden tells which
    // one was hidden explicitly.
    EXPECT_TRUE(window.HatchGroup().isHidden());
    EXPECT_FALSE(window.DotGroup().isHidden());
    EXPECT_FALSE(window.FillDcode().isEnabled());

    window.FillType(0).setChecked(true);
    // Choosing this fill type moves the pattern from 3 back to 1 and swaps the fields: the minimum
    // size now takes input.
    EXPECT_TRUE(window.Pattern(1).isChecked());
    EXPECT_TRUE(window.MinimumSize().isEnabled());
    window.MinimumSize().setText(QStringLiteral("-5"));
    emit window.MinimumSize().editingFinished();
    // A negative size is replaced by the 0.004 inch value, compared as text in the current units.
    EXPECT_EQ(window.MinimumSize().text().toStdString(), FormatCoord(envlen::k0_004in));

    // Called directly, with no event loop. The record must now hold the corrected values, not the
    // typed ones: 90 for 270, and 0.004 inch for -5.
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(s.FillType, 0);
    EXPECT_EQ(s.VectorPattern, 1);
    EXPECT_EQ(s.MinimumSize, envlen::k0_004in);
    EXPECT_DOUBLE_EQ(s.Hatch[0].Angle, 90.0);
}

TEST_F(AddPolygonWindowTest, RasterToVectorFormShowsItsGroupsAndNoneClearsTheCheck)
{
    tagAP_POUR s;
    // The check starts ticked with a tolerance, so that the test can see pattern 0 untick it and
    // disable both fields.
    s.CheckDifferences = true;
    s.DifferenceTolerance = 2540;
    CRasterToVectorDialog model(s);
    CAddPolygonWindow window(model, s, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Raster To Vector Polygon Conversion");
    EXPECT_TRUE(window.CheckDifferences().isChecked());
    EXPECT_TRUE(window.Tolerance().isEnabled());
    window.Pattern(0).setChecked(true);
    EXPECT_FALSE(window.CheckDifferences().isChecked());
    EXPECT_FALSE(window.CheckDifferences().isEnabled());
    EXPECT_FALSE(window.Tolerance().isEnabled());
}
