// The Visible Toolbars dialog: its nineteen rows as the window shows them, All On, Cancel and OK.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include "MainFrameFixture.h"
#include "QtWidgetsApp.h"
#include "appsvc/VisibleToolbars.h"
#include "shell/Dispatcher.h"
#include "shell/Ports.h"
#include "app/MainFrame.h"
#include "app/VisibleToolbarsWindow.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ui/DrawingWidget.h"

namespace {

class VisibleToolbarsTest : public MainFrameFixture {
protected:
    VisibleToolbarsTest() : MainFrameFixture("visiblebars") {}
};

}  // namespace

TEST_F(VisibleToolbarsTest, RowsFollowTheWindowAndOkShowsAndHidesTheBars)
{
    m_frame->ShowBar(59406, false);  // the Drill Bar
    CVisibleToolbars model([this](int id) { return m_frame->BarShown(id); });
    ASSERT_EQ(model.Rows().size(), 19u);
    EXPECT_STREQ(model.Rows().front().name, "Main Bar");
    EXPECT_STREQ(model.Rows().back().name, "Parts Bar");
    for (const tagVISIBLEBAR& row : model.Rows()) {
        // The row with id 59393 is let through by number because it need be neither a tool bar nor
        // a pane; each other row must resolve to one of the two.
        EXPECT_TRUE(m_frame->ToolBar(row.barId) || m_frame->Pane(row.barId) || row.barId == 59393) << row.name;
        EXPECT_EQ(row.visible, m_frame->BarShown(row.barId)) << row.name;
    }

    {
        // All On, then Cancel: nothing changes.
        CVisibleToolbarsWindow window(model);
        // AllOn() ticks rows in the window alone. The model is asked after reject(), and row 15
        // still has to be hidden there.
        window.AllOn();
        window.reject();
        EXPECT_FALSE(model.Rows()[15].visible) << "Drill Bar";
    }
    // The second window is built from the same model, so an unticked row 15 also shows that the
    // cancelled window left nothing behind.
    CVisibleToolbarsWindow window(model);
    EXPECT_EQ(window.List().topLevelItem(15)->checkState(0), Qt::Unchecked);
    window.List().topLevelItem(0)->setCheckState(0, Qt::Unchecked);  // Main Bar
    window.List().topLevelItem(15)->setCheckState(0, Qt::Checked);
    window.List().topLevelItem(1)->setCheckState(0, Qt::Unchecked);  // Status Bar
    // The ticks travel in two steps: accept() puts them into the model, then ApplyVisibleToolbars
    // carries the model to the frame.
    window.accept();
    m_frame->ApplyVisibleToolbars(model);
    EXPECT_FALSE(m_frame->BarShown(59392));
    EXPECT_TRUE(m_frame->BarShown(59406));
    EXPECT_TRUE(m_frame->statusBar()->isHidden());

    // Called on the model itself, with no window. It has to bring back the bars hidden above as
    // well as those already shown.
    model.AllOn();
    m_frame->ApplyVisibleToolbars(model);
    for (const tagVISIBLEBAR& row : model.Rows())
        EXPECT_TRUE(m_frame->BarShown(row.barId)) << row.name;
}

TEST_F(VisibleToolbarsTest, TheCommandIsThereWhileTheWindowRunsAndChangesNothingOffscreen)
{
    // Command 502 can be dispatched between RegisterCommands(true) and RegisterCommands(false),
    // and not before or after.
    EXPECT_FALSE(CanDispatchCommand(502));
    m_frame->RegisterCommands(true);
    EXPECT_TRUE(CanDispatchCommand(502));
    const bool drill = m_frame->BarShown(59406);
    DispatchCommand(502);
    EXPECT_EQ(m_frame->BarShown(59406), drill);
    m_frame->RegisterCommands(false);
    EXPECT_FALSE(CanDispatchCommand(502));
}
