// The test-point dialogs' windows on the offscreen platform: the enable rules follow the clicks,
// OK hands the controls to the models, the probe lists show and store their cells.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "QtWidgetsApp.h"
#include "app/TestPointSetupWindows.h"
#include "commands/add/AddTestPoint.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/TestPointItems.h"
#include "macro/MacroRecorder.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class TestPointSetupWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        m_design = GetLayerTable();
        ASSERT_NE(m_design, nullptr);
        ASSERT_GE(m_design->GetCount(), 8);
        m_design->GetLayer(0)->Type = LT_TOP;
        m_design->GetLayer(1)->Type = LT_BOTTOM;
        m_design->GetLayer(2)->Type = LT_MASK_TOP;
    }
    // The sides through the setup model: the top on layer 6, the bottom on 7 or inactive.
    void Sides(bool bottom, bool flying)
    {
        CTestSetupDialog setup(*m_design, CurrentTestPointSettings());
        setup.flyingProbe = flying;
        setup.top = true;
        setup.topLayerText = "6";
        setup.bottom = bottom;
        setup.bottomLayerText = bottom ? "7" : "None";
        ASSERT_TRUE(setup.Ok()) << setup.Refusal();
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"tpsetupwindow"};
    CLayerTable* m_design = nullptr;
};

TEST_F(TestPointSetupWindowsTest, SetupEnablesFollowTheClicksAndOkStores)
{
    Sides(false, true);
    CTestSetupDialog model(*m_design, CurrentTestPointSettings());
    CTestSetupWindow w(model, *m_design, nullptr);
    EXPECT_EQ(w.windowTitle(), "Test Setup");
    EXPECT_TRUE(w.FlyingProbe().isChecked());
    EXPECT_FALSE(w.Grid().isEnabled());
    EXPECT_FALSE(w.ProbeSetup().isEnabled());
    EXPECT_TRUE(w.TopSide().isChecked());
    EXPECT_EQ(w.TopLayer().text(), "6");
    EXPECT_TRUE(w.TopMask().isEnabled()) << "a Mask Top layer exists";
    EXPECT_FALSE(w.BottomSide().isChecked());
    EXPECT_EQ(w.BottomLayer().text(), "None");
    EXPECT_FALSE(w.BottomLayer().isEnabled());
    EXPECT_FALSE(w.BottomMask().isEnabled()) << "no Mask Bot layer";
    w.BedOfNails().click();
    EXPECT_TRUE(w.Grid().isEnabled());
    EXPECT_TRUE(w.ProbeSetup().isEnabled());
    w.BottomSide().click();
    EXPECT_TRUE(w.BottomLayer().isEnabled());
    EXPECT_FALSE(w.BottomMask().isEnabled());
    w.TopSide().click();
    EXPECT_FALSE(w.TopLayer().isEnabled());
    EXPECT_FALSE(w.TopMask().isEnabled());
    w.TopSide().click();
    w.TopMask().setChecked(true);
    w.BottomLayer().setText("7");
    w.OkButton().click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const CTestSetupDialog again(*m_design, CurrentTestPointSettings());
    EXPECT_FALSE(again.flyingProbe);
    EXPECT_TRUE(again.topMask);
    EXPECT_TRUE(again.bottom);
    EXPECT_EQ(again.bottomLayerText, "7");
}

TEST_F(TestPointSetupWindowsTest, GenerationSideOptionsFollowEndsOnly)
{
    Sides(true, false);
    {
        CTPGenerateDlg start(*m_design, CurrentTestPointSettings());
        start.endsOnly = true;
        start.doubleSided = false;
        start.throughBarrels = true;
        start.drillOffset = false;
        ASSERT_TRUE(start.Ok());
    }
    CTPGenerateDlg model(*m_design, CurrentTestPointSettings());
    CTPGenerateWindow w(model, *m_design, nullptr);
    EXPECT_EQ(w.windowTitle(), "Test Point Generation");
    EXPECT_TRUE(w.EndsOnly().isChecked());
    EXPECT_TRUE(w.ThroughBarrels().isChecked());
    EXPECT_TRUE(w.DoubleSided().isEnabled());
    w.All().click();
    EXPECT_FALSE(w.DoubleSided().isEnabled());
    EXPECT_FALSE(w.ThroughBarrels().isEnabled());
    w.DrillOffset().setChecked(true);
    w.OkButton().click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const CTPGenerateDlg again(*m_design, CurrentTestPointSettings());
    EXPECT_FALSE(again.endsOnly);
    EXPECT_TRUE(again.throughBarrels) << "kept with All";
    EXPECT_FALSE(again.doubleSided);
    EXPECT_TRUE(again.drillOffset);
}

TEST_F(TestPointSetupWindowsTest, ProbeListsShowAndStoreTheirCells)
{
    // While recording, each accepted list records its block; a refused OK records nothing.
    SetMacroRecording(true);
    CProbeTableDlg table;
    CProbeTableWindow t(table, nullptr);
    EXPECT_EQ(t.windowTitle(), "Probe Properties");
    ASSERT_EQ(t.List().rowCount(), 12);
    ASSERT_EQ(t.List().columnCount(), 4);
    EXPECT_EQ(t.List().horizontalHeaderItem(2)->text(), "Max Deflection");
    EXPECT_EQ(t.List().item(0, 0)->text(), "1");
    EXPECT_FALSE(t.List().item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(t.List().item(0, 3)->flags() & Qt::ItemIsEditable);
    t.List().item(1, 1)->setText("abc");
    t.OkButton().click();
    EXPECT_EQ(t.result(), QDialog::Accepted);
    tagPROBEENTRY e;
    ASSERT_TRUE(GetProbeEntry(2, e));
    EXPECT_EQ(e.Diameter, 0);
    EXPECT_EQ(MacroRecorderState().text.rfind("TESTPOINTPROBETABLE\n\tProbeInfo\t1, ", 0), 0u);
    EXPECT_NE(MacroRecorderState().text.find("\tProbeInfo\t2, 0, "), std::string::npos);
    MacroRecorderState().text.clear();

    const CApertureList* apertures = m_design->GetApertureList();
    ASSERT_NE(apertures, nullptr);
    CProbeSetupDialog setup(*apertures);
    setup.rows = {{10, "1"}, {11, "1"}};
    CProbeSetupWindow s(setup, nullptr);
    EXPECT_EQ(s.windowTitle(), "Probe Setup");
    ASSERT_EQ(s.List().rowCount(), 2);
    EXPECT_EQ(s.List().item(1, 0)->text(), "D11");
    s.List().item(0, 1)->setText("3");
    s.List().item(1, 1)->setText("13");
    s.OkButton().click();
    EXPECT_NE(s.result(), QDialog::Accepted) << "13 is refused";
    EXPECT_EQ(GetProbeCode(10), 3);
    EXPECT_EQ(MacroRecorderState().text, "");
    s.List().item(1, 1)->setText("12");
    s.OkButton().click();
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_EQ(GetProbeCode(11), 12);
    EXPECT_EQ(MacroRecorderState().text.rfind("TESTPOINTPROBESETUP\n", 0), 0u);
    SetMacroRecording(false);
}

TEST_F(TestPointSetupWindowsTest, AddTestPointsStoresMethodAndSide)
{
    Sides(true, false);
    tagTESTPOINTSETTINGS& settings = CurrentTestPointSettings();
    settings.Options |= kTestPointByFlash;
    {
        CTPAddDlg model(*m_design);
        CTPAddWindow w(model, nullptr);
        EXPECT_EQ(w.windowTitle(), "Add Test Points");
        EXPECT_TRUE(w.ByFlash().isChecked());
        EXPECT_TRUE(w.Top().isChecked()) << "the setup made the top's layer current";
        EXPECT_EQ(w.TopLayer().text().left(3), "L6:");
        EXPECT_TRUE(w.BottomLayer().isEnabled());
        w.ByNet().click();
        w.Bottom().click();
        w.OkButton().click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    EXPECT_EQ(settings.Options & kTestPointByFlash, 0u);
    EXPECT_EQ(settings.Layer, 6) << "the bottom side's test layer is current";
    EXPECT_FALSE(AddTestPointsOnTop());

    // A side without a test layer shows "Undefined", disabled; with no current test layer and
    // no active side, no side is checked.
    settings.Bottom.SetTargetLayer(-1);
    settings.Top.Active = false;
    settings.Layer = -1;
    CTPAddDlg model(*m_design);
    CTPAddWindow w(model, nullptr);
    EXPECT_TRUE(w.ByNet().isChecked());
    EXPECT_EQ(w.BottomLayer().text(), "Undefined");
    EXPECT_FALSE(w.BottomLayer().isEnabled());
    EXPECT_FALSE(w.Top().isChecked());
    EXPECT_FALSE(w.Bottom().isChecked());
}

}  // namespace
