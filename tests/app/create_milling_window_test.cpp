// The "Create Mill Path From" window over its model: the fields it opens with, the enables that
// follow the mode, the arc switch and the side switch, and OK kept open by a refusal.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "app/CreateMillingWindow.h"
#include "app/MillFromTabsWindow.h"
#include "nc/millpath/MillFromTabs.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "nc/millpath/CreateMillingDialog.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"

namespace {

// Returns the first descendant of type W with exactly this text, or null when there is none, so
// callers have to check before use.
template <class W>
W* Named(QWidget& window, const char* text)
{
    for (W* w : window.findChildren<W*>())
        if (w->text() == text)
            return w;
    return nullptr;
}

// Prepares a design whose layer index 2 is an NC layer with one mill tool, plus known milling
// settings for the window to open with.
class CreateMillingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The ports are handed to Keep before they are replaced, so that Restore in TearDown can
        // put the earlier values back.
        m_ports.Keep(DesignLayers, SetDesignLayers);
        m_ports.Keep(NcTools, SetNcTools);
        SetDesignLayers(&LayerTableDesignLayers());
        SetNcTools(&m_library);
        m_design.Reset(0);
        m_design.InitAllLayers(false);
        m_design.GetLayer(2)->Type = LT_NC;
        m_design.GetLayer(2)->GetNCToolTable()->AddSimpleTool(3, NC_TOOL_MILL, 100000, NC_USAGE_BOTH, 0);
        GetDesignEnv().Milling.Layer = 2;
        // Compensation and arc conversion start off, which is why the test finds the skip box and
        // the arc setup button disabled.
        GetDesignEnv().Milling.Compensate = 0;
        GetDesignEnv().Milling.ConvArcs = 0;
        GetDesignEnv().Milling.Length = 12700;
        GetDesignEnv().Milling.PlungeLength = 0;
        GetDesignEnv().Milling.OverShoot = 0;
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        ResetSession();
        m_ports.Restore();
    }
    pxtest::TempFolder m_folder{"create-milling-window"};
    pxtest::CKeptPorts m_ports;
    CNcToolLibrary m_library;
    CApertureList m_apertures{false};
    // Declared after m_apertures because it is built with that list's address.
    CLayerTable m_design{&m_apertures};
};

}  // namespace

TEST_F(CreateMillingWindowTest, EnablesFollowTheSwitchesAndARefusalKeepsItOpen)
{
    CCreateMillingDialog model(m_design);
    CCreateMillingWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Create Mill Path From");
    auto* skip = Named<QCheckBox>(window, "Skip slots less than tool size");
    auto* specify = Named<QCheckBox>(window, "Specify Compensation Side");
    auto* arcs = Named<QCheckBox>(window, "Convert Segmented Arcs to True Arcs");
    auto* setup = Named<QPushButton>(window, "Arc Conversion Setup...");
    auto* interactive = Named<QRadioButton>(window, "Interactive");
    ASSERT_TRUE(skip && specify && arcs && setup && interactive);
    EXPECT_FALSE(skip->isEnabled());
    EXPECT_FALSE(setup->isEnabled());
    // Ticking the side switch does two things to the skip box: it enables it and ticks it.
    specify->setChecked(true);
    EXPECT_TRUE(skip->isEnabled());
    EXPECT_TRUE(skip->isChecked());
    arcs->setChecked(true);
    EXPECT_TRUE(setup->isEnabled());
    QLineEdit* gap = nullptr;
    // The gap field is recognised by holding the model's gap text; among several equal fields the
    // last would be used.
    for (QLineEdit* e : window.findChildren<QLineEdit*>())
        if (e->text() == QString::fromStdString(model.gapText))
            gap = e;
    ASSERT_NE(gap, nullptr);
    EXPECT_TRUE(gap->isEnabled());
    // Interactive mode has no use for the gap, so its field goes off. The mode stays chosen until
    // OK and is stored as 1.
    interactive->setChecked(true);
    EXPECT_FALSE(gap->isEnabled());

    // Relies on the layer field being the first line edit among the window's children. The stored
    // layer index 2 is shown as "3".
    QLineEdit* layer = window.findChildren<QLineEdit*>().front();
    EXPECT_EQ(layer->text().toStdString(), "3");
    // The layer and the tool field have their pick buttons; the tools listed are those of the
    // NC layer the field names.
    EXPECT_EQ(window.findChildren<QToolButton*>().size(), 2);
    EXPECT_EQ(model.DestinationTools(), m_design.GetLayer(2)->GetNCToolTable());
    // The lookup gives no tool table for a layer that is not NC, as with "1", or for text that is
    // not a number, as with "x".
    for (const char* text : {"1", "x", "99", ""}) {
        model.layerText = text;
        EXPECT_EQ(model.DestinationTools(), nullptr) << text;
    }
    // The loop wrote to the model directly, past the field, so the model's text is put back before
    // the window is used again.
    model.layerText = "3";
    layer->setText("1");
    window.accept();
    // A refused OK leaves the result at 0, so the dialog has not finished and the same window can
    // be corrected and accepted below.
    EXPECT_EQ(window.result(), 0);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Invalid layer: NC layers only.");
    layer->setText("3");
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The settings reach the design environment on the accepted OK: Mode 1 from the Interactive
    // button and Compensate 1 from the side switch.
    EXPECT_EQ(GetDesignEnv().Milling.Mode, 1);
    EXPECT_EQ(GetDesignEnv().Milling.Compensate, 1);
}

TEST_F(CreateMillingWindowTest, TheTabsWindowShowsAndReturnsOneBasedLayers)
{
    CCreateMillPathsFromTabsDlg model(m_design);
    // The model counts layers from zero and the fields from one, so 2 and 4 are shown as "3" and
    // "5".
    model.source = 2;
    model.destination = 4;
    CMillFromTabsWindow window(model, m_design, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Create Mill Paths from Tabs");
    const QList<QLineEdit*> edits = window.findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits[0]->text().toStdString(), "3");
    EXPECT_EQ(edits[1]->text().toStdString(), "5");
    edits[0]->setText("6");
    edits[1]->setText("x");
    window.accept();
    // On OK the shift is undone: "6" becomes 5. Text that is no number becomes -1, and the window
    // still writes it to the model.
    EXPECT_EQ(model.source, 5);
    EXPECT_EQ(model.destination, -1);
}
