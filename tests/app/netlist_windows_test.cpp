// The netlist dialogs' windows on the offscreen platform: they show the models' values and hand
// the edits back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include "QtWidgetsApp.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/NetlistWindows.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "netlist/aot/AotExport.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/testpoints/NetTypes.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs four netlist windows over a small layer table made by the fixture rather than the session's
// own. Each test prepares the design data first, builds the model from it and then the window from
// the model. Edits travel back in two steps: Apply checks the widgets and passes their values to
// the model, and the model's Ok writes them to the design settings. Messages go to the headless
// port, where a test can search them.
class NetlistWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        // The flashes in the tests use aperture 11, so it is defined before the table receives the
        // list's address.
        m_apertures.SetAperture(11, new CApRound(60000));
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_INNER;
    }
    void TearDown() override
    {
        // The table holds a pointer to the aperture list, so it goes first, while the list and the
        // session still exist.
        m_table.reset();
        HeadlessUiPort().Clear();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"netlist-windows"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(NetlistWindowsTest, GenerationWindowShowsAndAppliesTheChecks)
{
    // Set before the model is built, since the model takes its starting checks from these flags.
    GetDesignEnv().Netlists[0].Flags = kNetOptSinglePointNets;
    CNetlistGenerationModel model(*m_table);
    CNetlistGenerationWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Netlist Generation");
    EXPECT_EQ(window.Technology().text(), "Technology: Conventional");
    EXPECT_TRUE(window.SinglePointNets().isChecked());
    EXPECT_FALSE(window.PreserveTypes().isChecked());
    EXPECT_EQ(window.DrillLayer().text(), "None");
    window.PreserveTypes().setChecked(true);
    window.SinglePointNets().setChecked(false);
    window.Apply();
    model.Ok();
    // An exact comparison: the bit for single-point nets must be gone, the bit for types set, and
    // no other bit added.
    EXPECT_EQ(GetDesignEnv().Netlists[0].Flags, kNetOptPreserveTypes);
}

TEST_F(NetlistWindowsTest, SaveWindowRefusesABadFormat)
{
    CNetlistSaveModel model;
    CNetlistSaveWindow window(model, nullptr);
    EXPECT_EQ(window.Format().text(), "2.3");
    EXPECT_FALSE(window.UserData().isChecked());
    window.FileName().setText(QString::fromStdString(m_folder / "a.net"));
    // A format needs both digit counts. "2" has no decimal part, so Apply refuses it and the test
    // can correct the field and try again.
    window.Format().setText("2");
    EXPECT_FALSE(window.Apply());
    window.Format().setText("3.4");
    window.Metric().setChecked(true);
    window.UserData().setChecked(true);
    EXPECT_TRUE(window.Apply());
    ASSERT_TRUE(model.Ok());
    const tagNETLIST_SETTINGS& s = GetDesignEnv().Netlists[0];
    // "3.4" is split at the point into 3 integer and 4 decimal digits.
    EXPECT_EQ(s.IntDigits, 3);
    EXPECT_EQ(s.DecDigits, 4);
    EXPECT_EQ(s.Metric, 1);
    EXPECT_TRUE(s.Flags & kNetOptSaveUserData);
}

TEST_F(NetlistWindowsTest, NetTypesWindowSortsByTheHeader)
{
    CLayer* top = m_table->GetLayer(0);
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 11, 0, StringId("N10"), 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(200000, 0), 11, 0, StringId("N2"), 0, false));
    // The nets come from the flashes just added, so the scan has to run before the model collects
    // its rows.
    GetNets(*m_table).Scan(false);
    CNetTypesModel model(*m_table);
    CNetTypesWindow window(model, nullptr);
    ASSERT_EQ(window.List().rowCount(), 2);
    emit window.List().horizontalHeader()->sectionClicked(0);
    // In ascending plain text order N10 would come first, because '1' sorts before '2'. N2 on top
    // rules that order out.
    EXPECT_EQ(window.List().item(0, 0)->text(), "N2");
    EXPECT_EQ(window.List().item(0, 1)->text(), "Signal");
}

TEST_F(NetlistWindowsTest, AotWindowListsTheCopperLayersChecked)
{
    CLayer* top = m_table->GetLayer(0);
    top->SetLyrName("top");
    // The inner layer gets no data, and the list has one row only, for this layer. Its file name
    // is the layer name with ".aot" added.
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    CAotExportModel model(*m_table);
    CAotExportWindow window(model, nullptr);
    ASSERT_EQ(window.Layers().rowCount(), 1);
    EXPECT_EQ(window.Layers().item(0, 0)->text(), "top.aot");
    EXPECT_EQ(window.Layers().item(0, 0)->checkState(), Qt::Checked);
    // With its only row unchecked nothing is left to export, so Apply has to fail and tell the
    // user why.
    window.Layers().item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(window.Apply());
    bool told = false;
    // Searches all messages, so the check does not depend on how many others were shown or in
    // which order.
    for (const auto& m : HeadlessUiPort().Messages())
        told |= m.request.text == "No layers are selected for export.";
    EXPECT_TRUE(told);
}

}  // namespace
