// The "Davazi" window over its model: the fields as the settings give them, OK storing them, and
// a field the model refuses keeping the window open with the settings as they were.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "DesignWindowFixture.h"
#include "QtWidgetsApp.h"
#include "app/DavaziWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "fab/tools/DavaziDialog.h"
#include "layers/LayerTable.h"

namespace {

class DavaziWindowTest : public DesignWindowTest {
protected:
    DavaziWindowTest() : DesignWindowTest("davazi-window") {}
};

}  // namespace

TEST_F(DavaziWindowTest, TheFieldsShowTheSettingsAndOkStoresThem)
{
    tagDAVAZI& settings = GetDesignEnv().Davazi;
    settings.Reset();
    CDavaziDialog model(settings, *m_table, 2);
    model.Open();
    CDavaziWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Davazi");
    EXPECT_EQ(window.FromLayerField().text().toStdString(), "All");
    // No destination stored: the current layer.
    EXPECT_EQ(window.ToLayerField().text().toStdString(), "3");
    EXPECT_EQ(window.DcodeField().text().toStdString(), "All");
    EXPECT_EQ(window.PadToPadField().text().toStdString(), FormatCoord(15240));
    EXPECT_EQ(window.OffsetField().text().toStdString(), FormatCoord(-12700));
    EXPECT_EQ(window.MinPercentField().text().toStdString(), "60.00 ");
    EXPECT_EQ(window.MaxPercentField().text().toStdString(), "80.00 ");
    EXPECT_FALSE(window.WindowBox().isChecked());

    const std::string report = m_folder / "heads.rep";
    window.ReportField().setText(QString::fromStdString(report));
    window.DcodeField().setText(QStringLiteral("10:12"));
    window.ToLayerField().setText(QStringLiteral("2"));
    window.MaxPercentField().setText(QStringLiteral("75"));
    window.WindowBox().setChecked(true);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(settings.ReportFile, report);
    EXPECT_EQ(settings.ConfirmedReport, report);
    EXPECT_EQ(settings.Filter.DcodesText(), "10:12");
    EXPECT_EQ(settings.DestLayer, 1);
    EXPECT_DOUBLE_EQ(settings.MaxPercent, 0.75);
    EXPECT_EQ(settings.Window, 1);
}

TEST_F(DavaziWindowTest, ARefusedFieldKeepsTheWindowOpen)
{
    tagDAVAZI& settings = GetDesignEnv().Davazi;
    settings.Reset();
    CDavaziDialog model(settings, *m_table, 0);
    model.Open();
    CDavaziWindow window(model, nullptr);
    window.ReportField().setText(QString::fromStdString(m_folder / "heads.rep"));
    window.DcodeField().setText(QStringLiteral("ten"));
    window.accept();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(settings.Filter.DcodesText(), "All");
    EXPECT_TRUE(settings.ConfirmedReport.empty());
}
