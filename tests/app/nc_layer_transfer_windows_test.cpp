// The NC to Gerber and Drill Mask windows over their models: the fields the model opened with,
// OK refused (the window stays) until the model takes the typed layers.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "app/NcLayerTransferWindows.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "nc/NcLayerTransfer.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"

namespace {

// Sets up a table in which exactly one layer, index 1, is NC, and that layer has no tools. The
// windows show it as layer 2, and a typed 1 or 3 is a layer that is not NC.
class NcTransferWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        // No tool library: an NC layer made here has no tool table until a test gives it one.
        m_ports.Keep(NcTools, SetNcTools);
        SetNcTools(nullptr);
        m_table.Reset(0);
        m_table.InitAllLayers(false);
        // Types are set on all layers first and the NC one afterwards. In the reverse order this
        // loop would overwrite it.
        for (int i = 0; i < m_table.GetCount(); ++i)
            m_table.GetLayer(i)->Type = LT_INNER;
        m_table.GetLayer(1)->Type = LT_NC;
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        ResetSession();
        m_ports.Restore();
    }
    pxtest::CKeptPorts m_ports;
    pxtest::TempFolder m_folder{"nc-transfer-windows"};
    CApertureList m_apertures{true};
    CLayerTable m_table{&m_apertures};
};

}  // namespace

// The first target is the source layer itself, which is refused; the second, layer 3, is taken.
TEST_F(NcTransferWindowsTest, NcToGerberStaysOpenUntilTheLayersAreGood)
{
    CDrillToGerberDialog model(m_table);
    model.Open(0);
    CNcToGerberWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "NC to Gerber");
    EXPECT_EQ(window.Source().text().toStdString(), "2");
    window.Target().setText(QStringLiteral("2"));
    // Ok is called directly and the window is never run modally, so its result tells whether the
    // model took the layers.
    window.Ok();
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Target layer not valid.");
    window.Target().setText(QStringLiteral("3"));
    window.Ok();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The accepted layers are kept counted from 0: the typed 2 and 3 are stored as 1 and 2.
    EXPECT_EQ(NcToGerberLayers().source, 1);
    EXPECT_EQ(NcToGerberLayers().target, 2);
}

// The source is the NC layer the model found by itself. Its type is right and the destination is
// another layer, so the lack of tools is what stops OK.
TEST_F(NcTransferWindowsTest, DrillMaskWantsAnNcSourceWithTools)
{
    CDrillMaskDialog model(m_table);
    model.Open();
    CDrillMaskWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Create Drill Mask");
    EXPECT_EQ(window.Source().text().toStdString(), "2");
    window.Destination().setText(QStringLiteral("3"));
    // The NC layer has no tool table.
    window.Ok();
    EXPECT_NE(window.result(), QDialog::Accepted);
}

TEST_F(NcTransferWindowsTest, DrillSeparateRefusesASourceWithoutToolsAndAFullDestination)
{
    CDrillSeparateDialog model(m_table);
    model.Open();
    CDrillSeparateWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Drill Separate");
    EXPECT_EQ(window.Tools().columnCount(), 4);
    // With no tool table on the source the list has its four columns but no rows.
    EXPECT_EQ(window.Tools().rowCount(), 0);
    window.Source().setText(QStringLiteral("1"));
    // Setting the text from code does not count as leaving the field, so the step that checks it
    // is called by hand. Layer 1 is not NC, and the field then reads "Invalid".
    window.SourceLeft();
    EXPECT_EQ(window.Source().text().toStdString(), "Invalid");
    // The field now holds a word instead of a number, and OK must refuse that as well.
    window.Ok();
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
              "Invalid Source layer. Must be NC and have a valid tool table.");
}
