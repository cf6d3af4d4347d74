// The "Advanced Panelization" and "Promote Image Data to Panel" windows on the offscreen
// platform: OK runs the regeneration and Cancel does not; the image and layer rows follow the
// model's states as rows are clicked, Select All flips its text, OK takes the checked rows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

#include "QtWidgetsApp.h"
#include "app/AdvancedPanelWindows.h"
#include "app/MainMenu.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelSetupDlg.h"
#include "panel/PromoteImageData.h"
#include "panel/VTPattern.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class AdvancedPanelWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        Design().GetLayer(0)->Type = LT_TOP;
        Design().GetLayer(1)->Type = LT_BOTTOM;
        SetPanelData(Design(), std::make_unique<CPanelData>(&Design()));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        Design().DeleteAllBlocks(0);
        ResetSession();
    }
    static CLayerTable& Design() { return *GetLayerTable(); }
    pxtest::TempFolder m_folder{"advanced-panel-windows"};
};

TEST_F(AdvancedPanelWindowsTest, TheMenuItemsAreOn)
{
    EXPECT_TRUE(MenuCommandAvailable(33158)) << "Tools > Panelize > Advanced...";
    EXPECT_TRUE(MenuCommandAvailable(33309)) << "Tools > Panelize > Promote Image Data...";
}

TEST_F(AdvancedPanelWindowsTest, OkRegeneratesAndCancelDoesNot)
{
    ASSERT_TRUE(Design().GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, kPanelGeneratedFlag, 0, 0, false));
    struct Case {
        bool ok;
        int generatedLeft;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        CPanelData working;
        working.LoadFrom(*GetPanelData(Design()), Design());
        CPanelSetupDlg model(working, Design());
        CPanelSetupWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle(), "Advanced Panelization");
        EXPECT_TRUE(window.Summary().text().contains("0 image(s), 0 layer set(s)"));
        if (c.ok)
            window.accept();
        else
            window.reject();
        EXPECT_EQ(Design().GetLayer(0)->CountItems(true, ITEM_FLASH), c.generatedLeft) << c.ok;
        EXPECT_EQ(CPanelSetupDlg::StoredRect().has_value(), c.ok) << "only OK keeps the place";
    }
}

TEST_F(AdvancedPanelWindowsTest, TheRowsFollowTheClicks)
{
    auto* block = new CPanelBlock(&Design());
    block->GetImage().FileName = "/boards/board.pxd";
    Design().RegisterBlock(block);
    CImageLyr l;
    l.number = 0;
    l.type = LT_TOP;
    block->GetImage().LayerMap.Add(l);
    block->GetImage().LayerMap.MapLayer(&Design(), 1, 0);
    std::unique_ptr<CPanelData> working = MakePanelWorkingCopy(Design());
    CPromoteImageDataDlg model(*working, Design());
    CPromoteImageDataWindow window(model, nullptr);
    ASSERT_EQ(window.Images().topLevelItemCount(), 1);
    EXPECT_EQ(window.Images().topLevelItem(0)->text(0), "board.pxd");
    EXPECT_EQ(window.Images().headerItem()->text(0), "Images to Promote Data From");
    EXPECT_EQ(window.Layers().headerItem()->text(1), "Type");
    ASSERT_EQ(window.Layers().topLevelItemCount(), static_cast<int>(model.LayerRows().size()));
    EXPECT_EQ(window.SelectAll().text(), "Select All");

    emit window.Images().itemClicked(window.Images().topLevelItem(0), 0);
    EXPECT_EQ(window.Images().topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(window.SelectAll().text(), "Unselect All");
    int mapped = -1;
    for (int i = 0; i < static_cast<int>(model.LayerRows().size()); ++i)
        if (model.LayerRows()[static_cast<std::size_t>(i)].layer == 1)
            mapped = i;
    ASSERT_GE(mapped, 0);
    EXPECT_EQ(model.LayerRows()[static_cast<std::size_t>(mapped)].state, kRowUnchecked);
    emit window.Layers().itemClicked(window.Layers().topLevelItem(mapped), 0);
    EXPECT_EQ(window.Layers().topLevelItem(mapped)->checkState(0), Qt::Checked);
    window.Layers().setColumnWidth(0, 150);
    window.Layers().setColumnWidth(1, 60);
    window.accept();
    EXPECT_EQ(CPromoteImageDataDlg::StoredLayerColumnWidths(), (std::vector<int>{150, 60})) << "OK keeps the columns";
    ASSERT_TRUE(CPromoteImageDataDlg::StoredRect().has_value());
    ASSERT_EQ(model.ChosenImages().size(), 1u);
    EXPECT_EQ(model.ChosenLayers(), std::vector<int>{1});

    window.SelectAll().click();
    EXPECT_EQ(window.Images().topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(window.SelectAll().text(), "Select All");

    // A second window opens with the kept columns; its Cancel stores nothing.
    CPromoteImageDataWindow again(model, nullptr);
    EXPECT_EQ(again.Layers().columnWidth(0), 150);
    again.Layers().setColumnWidth(0, 90);
    again.reject();
    EXPECT_EQ(CPromoteImageDataDlg::StoredLayerColumnWidths(), (std::vector<int>{150, 60}));
}

}  // namespace
