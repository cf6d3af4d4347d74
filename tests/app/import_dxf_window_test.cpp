// The "Import DXF" window on the offscreen platform: the scanned layers and the design's layers,
// a source layer dropped on a design layer, the polyline choices, and OK's check.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/ImportDxfWindow.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/dxf/read/ImportDxfDialog.h"
#include "layers/LayerTable.h"
#include "navigator/ui/DestLayerTreeView.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Feeds a small DXF file through the import model and its window, then checks which choices reach
// the settings. The fixture writes the file and builds a layer table; each test opens the model on
// both before making the window. Mapping is done either by dropping a source row on a design layer
// or by the mapping buttons, and OK writes the result into the fixture's settings. A refused OK
// must leave those settings' layer map empty.
class ImportDxfWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_path = m_folder / "board.dxf";
        // The file has two entries in its layer table, "0" with colour 7 and "OUTLINE" with colour
        // 3, and an empty entities section, so the source rows can come only from the table. The
        // stream is a temporary that closes at the end of this statement, which completes the file
        // before a model scans it.
        std::ofstream(m_path, std::ios::binary)
            << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n62\n7\n0\nLAYER\n2\nOUTLINE\n62\n3\n"
               "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
        m_settings.FileName = m_path;
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"import-dxf-window"};
    // Declared before m_table, which is given its address, so that it is destroyed after the
    // table.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
    std::string m_path;
    tagDXFIMPORT m_settings;
};

}  // namespace

TEST_F(ImportDxfWindowTest, ShowsTheScannedLayersAndMapsADroppedOne)
{
    CLayerTable* design = m_table.get();
    // The tests use design rows 1 and 2, so a shorter table must stop them here.
    ASSERT_GE(design->GetCount(), 3);
    CImportDXFDialog model(m_settings, {design->GetCount(), 0, 0}, true);
    model.Open();
    CImportDxfWindow window(model, design, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Import DXF");
    EXPECT_EQ(window.InputFile().text().toStdString(), m_path);
    ASSERT_EQ(window.SourceLayers().count(), 2);
    // A source row is the layer name, a tab and its colour number.
    EXPECT_EQ(window.SourceLayers().item(1)->text().toStdString(), "OUTLINE\t3");
    EXPECT_EQ(window.DestinationLayers().topLevelItemCount(), design->GetCount());
    EXPECT_FALSE(window.MapBlocks().isEnabled());
    EXPECT_FALSE(window.Settings().isEnabled());

    // OK without a mapped layer keeps the window and says why.
    window.Accept();
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Must map at least one DXF layer");
    // The refusal comes before anything is written to the map.
    EXPECT_EQ(m_settings.LayerMap.Count(), 0);

    // Puts source row 1, OUTLINE, on the second design layer; it then appears there as a child
    // item.
    ASSERT_TRUE(window.DropSourceRow(1, {1, -1}));
    QTreeWidgetItem* second = window.DestinationLayers().topLevelItem(1);
    ASSERT_EQ(second->childCount(), 1);
    EXPECT_EQ(second->child(0)->text(0).toStdString(), "OUTLINE");

    // The width box follows the polyline choice: the "less" choice opens it and "none" closes it
    // again. None is the last choice, which is why the stored limit is 0 at the end.
    window.PolyLess().click();
    EXPECT_TRUE(window.PolyWidth().isEnabled());
    window.PolyNone().click();
    EXPECT_FALSE(window.PolyWidth().isEnabled());
    window.AdvancedSmoothing().click();
    EXPECT_TRUE(window.Settings().isEnabled());

    window.Accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The map has an entry for both source layers although only one was dropped.
    ASSERT_EQ(m_settings.LayerMap.Count(), 2);
    // Stored layer numbers start at 1: design row 1 is kept as 2.
    EXPECT_EQ(m_settings.LayerMap.layers[1], std::vector<int>{2});
    EXPECT_EQ(m_settings.PolylineWidthLimit, 0.0);
    EXPECT_EQ(m_settings.AdvancedSmoothing, 1);
}

TEST_F(ImportDxfWindowTest, MappingButtonsAndMapByColour)
{
    CLayerTable* design = m_table.get();
    ASSERT_GE(design->GetCount(), 3);
    // The second number in the braces is 2 here, and MapAll puts both source layers on design row
    // 2.
    CImportDXFDialog model(m_settings, {design->GetCount(), 2, 0}, true);
    model.Open();
    CImportDxfWindow window(model, design, nullptr);
    window.MapAll().click();
    EXPECT_EQ(window.DestinationLayers().topLevelItem(2)->childCount(), 2);
    window.ClearMap().click();
    EXPECT_EQ(window.DestinationLayers().topLevelItem(2)->childCount(), 0);
    window.MapByColour().click();
    EXPECT_FALSE(window.SourceLayers().isEnabled());
    EXPECT_FALSE(window.DestinationLayers().isEnabled());
    // ClearMap has left no layer mapped, yet this OK is accepted: mapping by colour does not need
    // the mapped layer that the other test's first OK was refused for.
    window.Accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(m_settings.MapByColour, 1);
}
