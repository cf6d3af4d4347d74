// The pad tools' windows on the offscreen platform: fields from their models, OK handing them to
// the settings, and a refused layer keeping the window open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <string>
#include <vector>

#include "DesignWindowFixture.h"
#include "QtWidgetsApp.h"
#include "app/PadToolWindows.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "stencil/pads/IsolatedPads.h"
#include "stencil/pads/PadUndersize.h"
#include "stencil/pads/StackedPads.h"

namespace {

// Opens the windows for stacked pads, isolated pads and pad undersize over the base fixture's
// layer table. Each test creates a settings record, opens a model on it and builds a window from
// the model. Calling accept passes the fields through the model into the settings, unless a value
// is refused, in which case the window stays up for a correction.
class PadToolWindowsTest : public DesignWindowTest {
protected:
    PadToolWindowsTest() : DesignWindowTest("pad-tool-windows") {}
};

}  // namespace

TEST_F(PadToolWindowsTest, StackedWindowNamesItsModeAndKeepsTheTolerance)
{
    tagPADREMV settings;
    // One window serves both modes and only the title tells them apart. Neither pass accepts, so
    // the settings are unchanged for the edit below.
    for (bool find : {false, true}) {
        CStackedPadDialog model(settings, *m_table, find);
        model.Open();
        CStackedPadWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle().toStdString(), find ? "Find Stacked Pads" : "Stacked Pad Removal");
        EXPECT_EQ(window.ToleranceField().text().toStdString(), FormatCoord(2540));
        EXPECT_FALSE(window.WindowBox().isChecked());
    }
    CStackedPadDialog model(settings, *m_table, false);
    model.Open();
    CStackedPadWindow window(model, nullptr);
    window.ToleranceField().setText(QString::fromStdString(FormatCoord(5080)));
    window.WindowBox().setChecked(true);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(settings.Tolerance, 5080);
    // Only bit 0 belongs to the check box, so the other bits are masked off.
    EXPECT_EQ(settings.Window & 0x1, 1);
    // The tolerance is also kept outside the settings record, where it can be read back later.
    EXPECT_EQ(StoredStackedPadTolerance(), 5080);
}

TEST_F(PadToolWindowsTest, IsolatedWindowTakesItsBoxes)
{
    tagPADREMV settings;
    int thru = -1;
    CIsolatedPadDialog model(settings, *m_table, thru);
    model.Open();
    CIsolatedPadWindow window(model, nullptr);
    // "All" is the text shown when no particular D-code has been chosen.
    EXPECT_EQ(window.DcodeField().text().toStdString(), "All");
    window.DrilledBox().setChecked(true);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(settings.DrilledOnly);
}

TEST_F(PadToolWindowsTest, UndersizeWindowStaysOpenForALayerThatIsNotThere)
{
    tagPADUNDERSIZE settings;
    CPasteUndersizeDialog model(settings, *m_table);
    model.Open();
    CPadUndersizeWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Pad Undersize/Round Corners");
    EXPECT_EQ(window.LayerField().text().toStdString(), "None");
    EXPECT_TRUE(window.PercentButton().isChecked());
    // Shown first, so that being visible after accept really means the window was kept open.
    window.show();
    // The layer field still reads "None", which is not a layer number, so accept reports it and
    // leaves the window open.
    window.accept();
    EXPECT_TRUE(window.isVisible());
    const auto boxes = HeadlessUiPort().Messages();
    // Stops the test if there is no message, since back() on an empty list is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.text, "Layer number not valid.");
    window.LayerField().setText(QStringLiteral("1"));
    window.RoundBox().setChecked(true);
    window.accept();
    EXPECT_FALSE(window.isVisible());
    // The field counts layers from one and the settings from zero, so "1" is stored as 0.
    EXPECT_EQ(settings.layer, 0);
    EXPECT_TRUE(settings.corners.roundingOn);
}
