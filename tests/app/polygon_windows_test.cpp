// The "Polygon Oversize/Undersize" window over its model: the group title and the fields that
// take input follow the choices, a value not above 0 is refused and put back, OK stores them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/PolygonWindows.h"
#include "commands/add/Join.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "fab/PolyOverUnder.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class PolygonWindowsTest : public ::testing::Test {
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
    pxtest::TempFolder m_folder{"polygon-windows"};
};

}  // namespace

TEST_F(PolygonWindowsTest, OverUndersizeWindowFollowsTheChoicesAndStoresThem)
{
    tagPOLYOVERUNDER s;
    CPolyOverUnderDlg model(s);
    CPolyOverUnderWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Polygon Oversize/Undersize");
    EXPECT_EQ(window.SizeGroup().title().toStdString(), "Oversize by");
    EXPECT_TRUE(window.AmountField().isEnabled());
    EXPECT_FALSE(window.PercentField().isEnabled());
    EXPECT_FALSE(window.Basis(1).isEnabled());

    window.Outer(false).setChecked(true);
    EXPECT_EQ(window.SizeGroup().title().toStdString(), "Undersize by");
    window.ByPercent().setChecked(true);
    EXPECT_FALSE(window.AmountField().isEnabled());
    EXPECT_TRUE(window.PercentField().isEnabled());
    EXPECT_TRUE(window.Basis(2).isEnabled());

    const QString shown = window.AmountField().text();
    window.AmountField().setText(QStringLiteral("-5"));
    emit window.AmountField().editingFinished();
    EXPECT_EQ(window.AmountField().text(), shown);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
              "The Oversize/Undersize amount must be a positive value.");

    window.PercentField().setText(QStringLiteral("12.5"));
    window.Basis(1).setChecked(true);
    window.Voids(true).setChecked(true);
    window.accept();
    const tagPOLYOVERUNDER taken = model.Accept();
    EXPECT_EQ(taken.outerOversize, 0);
    EXPECT_EQ(taken.voidOversize, 1);
    EXPECT_EQ(taken.byAmount, 0);
    EXPECT_EQ(taken.basis, 1);
    EXPECT_EQ(taken.percent, 12.5);
    EXPECT_EQ(taken.amount, 25400);
}

TEST_F(PolygonWindowsTest, JoinWindowEnablesTrimInNormalAndSizeOtherwise)
{
    tagJOINSETTINGS s;
    s.mode = kJoinFillet;
    s.trimSecondOnly = 1;
    CJoinDialog model(s);
    CJoinWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Join");
    EXPECT_TRUE(window.Mode(kJoinFillet).isChecked());
    EXPECT_FALSE(window.Trim().isEnabled());
    EXPECT_TRUE(window.Size().isEnabled());
    window.Mode(kJoinNormal).setChecked(true);
    EXPECT_TRUE(window.Trim().isEnabled());
    EXPECT_FALSE(window.Size().isEnabled());
    window.Mode(kJoinChamfer).setChecked(true);
    window.Size().setText(QString::fromStdString(FormatCoord(50800)));
    window.accept();
    const tagJOINSETTINGS out = model.Accept();
    EXPECT_EQ(out.mode, kJoinChamfer);
    EXPECT_EQ(out.size, 50800);
    EXPECT_EQ(out.trimSecondOnly, 0);  // kept only in Normal mode
}
