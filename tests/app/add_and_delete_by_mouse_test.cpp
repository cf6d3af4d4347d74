// The main window on the demo design, as a user works it with the mouse: Add Rectangle by two
// clicks, Delete the rectangle by a window, Undo twice, and the layer is as before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "MainFrameFixture.h"
#include "appsvc/Env.h"
#include "commands/edit/Erase.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "platform/Clock.h"
#include "shell/AddRectangleCommand.h"
#include "shell/CommandState.h"
#include "shell/Document.h"
#include "shell/EraseCommands.h"
#include "shell/ShellOperations.h"
#include "shell/Startup.h"

namespace {

// Adds a clock moved by hand and mouse clicks sent straight to the main view.
class AddAndDeleteByMouseTest : public MainFrameFixture {
protected:
    AddAndDeleteByMouseTest() : MainFrameFixture("add-delete-mouse") {}
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        SetClock(&m_clock);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test with its command still active; it is ended here while
        // the window and session still exist.
        if (IsCommandActive())
            EndActiveCommand();
        // The clock is a member of the fixture, so it is taken out before the fixture goes.
        SetClock(nullptr);
        MainFrameFixture::TearDown();
    }
    void Click(QPoint at)
    {
        CDrawingWidget& view = m_frame->MainView();
        QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        // The buttons argument is the state after the event: left held at the press, none at the
        // release.
        QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
        // Moves the test clock on, so that successive clicks are 700 ms apart.
        m_clock.AdvanceMs(700);
    }
    static std::vector<int> ItemKinds(CLayer& layer)
    {
        std::vector<int> kinds;
        // The browse position is kept in the layer, so it is rewound before each pass. The kinds
        // come in browse order, which lets two passes be compared.
        layer.ResetBrowser(false);
        for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
            kinds.push_back(item->GetType());
        return kinds;
    }

    CFixedClock m_clock{CFixedClock::MakeTime(2026, 12, 31), 1000};
};

}  // namespace

TEST_F(AddAndDeleteByMouseTest, ARectangleAddedAndDeletedThenUndoneTwiceLeavesTheLayer)
{
    ASSERT_TRUE(InitializeProgram());
    const std::string demo = std::string(PRADELIX_RESOURCE_DIR) + "/demo/arena_top_12-12-F_Mask.gts";
    ASSERT_EQ(OpenDocument(demo, *GetLayerTable()), DocumentOpen::Opened);
    m_frame->resize(900, 700);
    m_frame->show();
    CLayer* layer = GetLayerTable()->GetLayer(GetDesignEnv().ActiveLayer);
    ASSERT_NE(layer, nullptr);
    const std::vector<int> before = ItemKinds(*layer);
    ASSERT_FALSE(before.empty());
    // Switched on ahead of the first edit, as both edits are to be undone.
    ASSERT_TRUE(SetUndoEnabled(true));

    // Two clicks inside the view give the rectangle.
    CDrawingWidget& view = m_frame->MainView();
    const QPoint centre(view.width() / 2, view.height() / 2);
    ASSERT_TRUE(RunCommandOperation(kCmdAddRectangle, 0));
    // Opposite corners of a rectangle of 80 by 60 pixels round the centre of the view.
    Click(centre - QPoint(40, 30));
    Click(centre + QPoint(40, 30));
    std::vector<int> added = ItemKinds(*layer);
    ASSERT_EQ(before.size() + 1, added.size());
    // The new item is expected last in browse order.
    EXPECT_EQ(ITEM_POLY, added.back());
    EndActiveCommand();

    // A window round the rectangle, of polygons only, deletes it.
    CSelectFilter& filter = CurrentSelectFilter();
    filter.mode = kSelectWindow;
    filter.SetKinds({ITEM_POLY});
    ErasePrompts().prompts = false;
    ASSERT_TRUE(StartDelete(0));
    // This window is 120 by 100 pixels, 20 beyond the rectangle on each side, so it encloses it
    // whole.
    Click(centre - QPoint(60, 50));
    Click(centre + QPoint(60, 50));
    EndActiveCommand();
    // Only a smaller count is asked for, since other polygons inside the window may be deleted
    // too.
    EXPECT_LT(ItemKinds(*layer).size(), added.size());

    // The first undo brings back what was deleted, the second takes away the added rectangle. The
    // comparison covers the kinds of the items and their order, not their positions.
    UndoLast(true);
    UndoLast(true);
    EXPECT_EQ(before, ItemKinds(*layer));
}
