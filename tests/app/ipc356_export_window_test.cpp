// The IPC-D-356 export options window on the offscreen platform: it shows the model's states and
// hands the edits back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "QtWidgetsApp.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/Ipc356ExportWindow.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives the export options window over a table with a top, a bottom and a top mask layer, and
// checks how the format choice governs the other controls. The output path is put in the first
// netlist record before the model is built on that record, so the window can show it. The test
// then steps through the formats, edits the path and calls Apply, after which the same record
// holds the choices.
class Ipc356ExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        m_table->GetLayer(2)->Type = LT_MASK_TOP;
        GetDesignEnv().Netlists[0].OutFile = m_folder.Path() + "/board.ipc";
    }
    void TearDown() override
    {
        m_table.reset();
        HeadlessUiPort().Clear();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"ipc356-window"};
    // Declared before m_table, which is constructed from its address, so that reverse destruction
    // order also ends the table first.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(Ipc356ExportWindowTest, FormatChoiceRunsTheRulesAndOkStores)
{
    CExport356ADialog model(*m_table, GetDesignEnv().Netlists[0], false);
    CExport356AWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Export IPC-D-356");
    EXPECT_EQ(window.FileName().text().toStdString(), m_folder.Path() + "/board.ipc");
    EXPECT_EQ(window.Format().currentIndex(), 1);
    EXPECT_TRUE(window.SolderMask().isEnabled());
    EXPECT_FALSE(window.ProbePoints().isEnabled());
    EXPECT_FALSE(window.ComponentInfo().isEnabled());  // no parts
    // Fatal, because the unchecking tested next proves nothing unless the box starts out checked.
    ASSERT_TRUE(window.Conductors().isChecked());
    window.Format().setCurrentIndex(0);
    EXPECT_FALSE(window.Conductors().isChecked());
    EXPECT_FALSE(window.Conductors().isEnabled());
    EXPECT_FALSE(window.InnerLayers().isChecked());
    // Index 2 enables the box again but does not bring back the check that index 0 cleared.
    window.Format().setCurrentIndex(2);
    EXPECT_TRUE(window.Conductors().isEnabled());
    EXPECT_FALSE(window.Conductors().isChecked());
    // click() emits clicked as a user's press does, which setChecked would not.
    window.Conductors().click();
    EXPECT_TRUE(window.Fill().isEnabled());
    EXPECT_EQ(window.Fill().text(), "Export Raster Polygons");
    window.FileName().setText(QString::fromStdString(m_folder.Path() + "/Out.IPC"));
    ASSERT_TRUE(window.Apply());
    // Read from the design environment and not from the model, to show that Apply has written the
    // record.
    const tagNETLIST_SETTINGS& r = GetDesignEnv().Netlists[0];
    EXPECT_EQ(r.Ipc.Format, 2);
    EXPECT_EQ(r.Ipc.IncludeConductorInfo, 1);
    EXPECT_EQ(r.OutFile, m_folder.Path() + "/Out.IPC");
}

}  // namespace
