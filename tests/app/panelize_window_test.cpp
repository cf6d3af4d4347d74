// The "Panelize" window on the offscreen platform: the controls by method and check boxes, the
// set-up menu's entries and its Add through the layer set dialog, OK storing the fields, Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "QtWidgetsApp.h"
#include "app/PanelizeWindow.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "panel/PanelizeDialog.h"
#include "panel/VirtualPanels.h"
#include "platform/UiPort.h"
#include "shell/LayerSetSetup.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "shell/WindowDialogs.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// The layer set dialog of Add: its first list layer goes into the new set, then OK.
struct PanelizeSetDialogs : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowLayerSetSetup(CLayerSetSetupModel& model) override
    {
        model.DropListOnTree(0, {0, -1});
        model.Ok();
        return true;
    }
};

class PanelizeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        SetWindowDialogs(&dialogs);
        ASSERT_TRUE(GetLayerTable()->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        HeadlessUiPort().Clear();
        ResetSession();
    }
    PanelizeSetDialogs dialogs;

private:
    pxtest::TempFolder m_folder;
};

TEST_F(PanelizeWindowTest, TheControlsFollowTheMethodAndTheCheckBoxes)
{
    CLayerTable& design = *GetLayerTable();
    CPanelizeDlg model(design, 0);
    CPanelizeWindow window(design, model, nullptr);
    EXPECT_TRUE(window.StandardButton().isChecked());
    EXPECT_FALSE(window.PanelList().isEnabled());
    EXPECT_FALSE(window.SetupButton().isEnabled());
    EXPECT_TRUE(window.Field(1975).isEnabled());   // cols
    EXPECT_FALSE(window.Field(1971).isEnabled());  // minimum spacing
    EXPECT_FALSE(window.Field(1981).isEnabled());  // pattern spacing
    window.AutoCopies().click();
    window.AutoVent().click();
    EXPECT_FALSE(window.Field(1975).isEnabled());
    EXPECT_TRUE(window.Field(1971).isEnabled());
    EXPECT_TRUE(window.Field(1985).isEnabled());
    // Virtual without panels: the list is empty and every parameter is off.
    HeadlessUiPort().PushAnswer(IdNo);  // the changed standard panel is not saved
    window.VirtualButton().click();
    EXPECT_TRUE(window.VirtualButton().isChecked());
    EXPECT_EQ(window.PanelList().count(), 0);
    EXPECT_TRUE(window.SetupButton().isEnabled());
    EXPECT_FALSE(window.AutoCopies().isEnabled());
    EXPECT_FALSE(window.PreviewButton().isEnabled());
    window.reject();
}

TEST_F(PanelizeWindowTest, TheSetupMenuAddsAPanelThroughTheLayerSetDialog)
{
    CLayerTable& design = *GetLayerTable();
    CPanelizeDlg model(design, 0);
    CPanelizeWindow window(design, model, nullptr);
    window.VirtualButton().click();
    HeadlessUiPort().PushMenuAnswer(std::string("&Add..."));
    HeadlessUiPort().PushStringAnswer(std::string("Board"));
    window.SetupButton().click();
    ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().PopupMenus()[0].Texts(), std::vector<std::string>{"&Add..."});
    ASSERT_EQ(window.PanelList().count(), 1);
    EXPECT_EQ(window.PanelList().itemText(0).toStdString(), "Board (Inactive)");
    EXPECT_TRUE(window.Field(1975).isEnabled());
    // With a panel selected the menu offers Delete and Modify too.
    window.SetupButton().click();
    ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 2u);
    EXPECT_EQ(HeadlessUiPort().PopupMenus()[1].Texts(),
              (std::vector<std::string>{"&Add...", "&Delete...", "&Modify..."}));
    window.Field(1975).setText(QStringLiteral("2"));
    window.Field(1976).setText(QStringLiteral("3"));
    window.Field(1977).setText(QStringLiteral("1"));
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.Chosen(), 1);
    const tagPANEL& p = GetDesignEnv().Panels[1];
    EXPECT_EQ(p.Columns, 2);
    EXPECT_EQ(p.Rows, 3);
    EXPECT_NE(p.ImageOffsetX, 0);
}

TEST_F(PanelizeWindowTest, CancelUndoesTheAddedPanel)
{
    CLayerTable& design = *GetLayerTable();
    {
        CPanelizeDlg model(design, 0);
        CPanelizeWindow window(design, model, nullptr);
        window.VirtualButton().click();
        HeadlessUiPort().PushMenuAnswer(std::string("&Add..."));
        HeadlessUiPort().PushStringAnswer(std::string("Board"));
        window.SetupButton().click();
        ASSERT_EQ(GetDesignEnv().PanelCount, 1);
        window.reject();
    }
    EXPECT_EQ(GetDesignEnv().PanelCount, 0);
    EXPECT_EQ(design.GetLayerSets()->CountByKind(LSK_PANEL), 0);
}

// Preview puts the window away while the panel is drawn on the design and opens it again; it is
// never minimised, which under a window manager minimises its main window with it.
TEST_F(PanelizeWindowTest, PreviewPutsTheWindowAwayAndBringsItBackWithoutMinimisingAnything)
{
    CLayerTable& design = *GetLayerTable();
    CPanelizeDlg model(design, 0);
    QWidget frame;
    frame.show();
    CPanelizeWindow window(design, model, &frame);
    ASSERT_TRUE(window.PreviewButton().isEnabled());
    int previews = 0;
    bool minimised = true, shownDuring = true, shownAfter = false, mainMinimised = true, mainShown = false;
    window.preview = [&] {
        ++previews;
        minimised = window.isMinimized();
        shownDuring = window.isVisible();
        mainMinimised = frame.isMinimized();
        mainShown = frame.isVisible();
        // Open again after the preview: then Cancel.
        QTimer::singleShot(0, &window, [&window, &shownAfter] {
            shownAfter = window.isVisible();
            window.reject();
        });
    };
    QTimer::singleShot(0, &window, [&window] { window.PreviewButton().click(); });
    EXPECT_EQ(window.Run(), QDialog::Rejected);
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(minimised);
    EXPECT_FALSE(mainMinimised);
    EXPECT_TRUE(mainShown);
    EXPECT_FALSE(shownDuring) << "the window is out of the way while the panel is drawn";
    EXPECT_TRUE(shownAfter) << "the window was open again after the preview";
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(GetDesignEnv().PanelCount, 0) << "Cancel after the preview changed nothing";
}

}  // namespace
