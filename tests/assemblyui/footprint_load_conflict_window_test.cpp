// "Footprint Library Load Conflict Resolution" offscreen: the buttons' texts from the model, the
// conflict buttons enabled only while merging with conflicts, OK handing the checked answers to
// the model (which stores them), Cancel storing nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "AssemblyUiApp.h"
#include "assembly/footprints/FootPrintLoadConflict.h"
#include "assembly/footprints/ui/FootPrintLoadConflictWindow.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Covers the window's widgets and the way the dialog is run. The first test builds the window
// directly and clicks its buttons. The second registers a window port and goes through
// RunFootPrintLoadConflictDialog, which blocks until the window is answered, so the answer is
// scheduled beforehand. Accepted answers are stored in the settings, where later models find them,
// and this is why each test starts with a clean session.
class FootPrintLoadConflictWindowTest : public assemblyuitest::AssemblyUiApp, public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override
    {
        // The port is a local of the test that registers it. Dropping it here covers a test that
        // stops early at a failed ASSERT, which would otherwise leave a pointer to a destroyed
        // object for the next run of the dialog.
        SetFootPrintLoadConflictWindow(nullptr);
        ResetSession();
    }
    pxtest::TempFolder m_folder{"fploadconflictwindow"};
};

TEST_F(FootPrintLoadConflictWindowTest, TextsAndTheConflictButtonsFollowTheModel)
{
    struct Case {
        bool parts, conflicts;
        const char* deleteStart;
        const char* mergeStart;
    };
    const Case cases[] = {
        {true, true, "Delete existing library - Warning", "Merge with existing library - resolve"},
        {false, false, "Delete existing library", "Merge with existing library - no conflicts"},
    };
    for (const Case& c : cases) {
        CFootPrintLoadConflictModel model(c.parts, c.conflicts);
        CFootPrintLoadConflictWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle().toStdString(), "Footprint Library Load Conflict Resolution");
        // The table holds the start of each text, enough to tell the variants apart; the next
        // check compares the full text with the model's.
        EXPECT_TRUE(window.DeleteButton().text().startsWith(QString::fromLatin1(c.deleteStart)));
        EXPECT_EQ(window.DeleteButton().text().toStdString(), model.DeleteText());
        EXPECT_TRUE(window.MergeButton().text().startsWith(QString::fromLatin1(c.mergeStart)));
        EXPECT_TRUE(window.DeleteButton().isChecked()) << "FP Delete 0: delete";
        // Delete is the starting choice, so the conflict buttons are off even in the case that has
        // conflicts.
        EXPECT_FALSE(window.DeviceButton(0).isEnabled());
        window.MergeButton().click();
        // Merging alone is not enough: the buttons come on in the first case and stay off in the
        // second, which has no conflicts to resolve.
        EXPECT_EQ(window.DeviceButton(3).isEnabled(), c.conflicts);
        EXPECT_EQ(window.FootPrintButton(1).isEnabled(), c.conflicts);
        // Going back to delete must switch them off again, since the conflict answers mean nothing
        // there.
        window.DeleteButton().click();
        EXPECT_FALSE(window.FootPrintButton(0).isEnabled());
    }
}

TEST_F(FootPrintLoadConflictWindowTest, OkStoresTheCheckedAnswersCancelNothing)
{
    CQtFootPrintLoadConflictWindow port(nullptr);
    SetFootPrintLoadConflictWindow(&port);
    const auto answer = [](bool ok) {
        // The zero timer waits until the dialog's own event loop runs, by which time the window is
        // up. The flag is captured by value because the outer lambda has returned by then.
        QTimer::singleShot(0, [ok] {
            // Other top-level widgets may exist, so the window is picked by its type and by being
            // visible.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = dynamic_cast<CFootPrintLoadConflictWindow*>(w); window && window->isVisible()) {
                    // Merge has to come first: the conflict buttons are disabled until then, and
                    // click() on a disabled button does nothing.
                    window->MergeButton().click();
                    window->FootPrintButton(1).click();
                    window->DeviceButton(2).click();
                    (ok ? window->Ok() : window->Cancel()).click();
                }
        });
    };
    {
        CFootPrintLoadConflictModel model(false, true);
        answer(false);
        EXPECT_FALSE(RunFootPrintLoadConflictDialog(model));
        // The -1 is the fallback for a missing entry. A stored answer would be 0 for delete or 1
        // for merge, so -1 shows that nothing was written.
        EXPECT_EQ(AppSettings().GetInt("Settings", "FP Delete", -1), -1) << "Cancel stores nothing";
    }
    // A fresh model, so that the answers clicked before the Cancel cannot carry over.
    CFootPrintLoadConflictModel model(false, true);
    answer(true);
    ASSERT_TRUE(RunFootPrintLoadConflictDialog(model));
    EXPECT_TRUE(model.Merge());
    EXPECT_EQ(model.FootPrintConflict(), 1);
    EXPECT_EQ(model.DeviceConflict(), 2);
    EXPECT_EQ(AppSettings().GetInt("Settings", "FP Delete", -1), 1);
    EXPECT_EQ(AppSettings().GetInt("Settings", "FP Conflict", -1), 1);
    EXPECT_EQ(AppSettings().GetInt("Settings", "Dev Conflict", -1), 2);

    SetFootPrintLoadConflictWindow(nullptr);
    // This model is new and no window can answer it, so the run returns true at once and the
    // device answer 2 comes from the settings stored above.
    CFootPrintLoadConflictModel remembered(false, true);
    EXPECT_TRUE(RunFootPrintLoadConflictDialog(remembered)) << "without a window the remembered answers";
    EXPECT_EQ(remembered.DeviceConflict(), 2);
}

}  // namespace
