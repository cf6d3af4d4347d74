// "Stencil Shape Set Name Conflict" on the offscreen platform: the remembered choice checked, the
// name edit and merge modes enabled with their choice, a refused rename keeping the window open,
// and the window reached by an import through the program's ports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "QtWidgetsApp.h"
#include "app/ShapeSetConflictWindow.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "stencil/ShapeSetDialogs.h"
#include "stencil/StencilShapeSet.h"

namespace shape_set_conflict_window_test {

// The recorded messages, the remembered choice and the installed window ports are shared by the
// whole program, so the fixture resets them around its tests.
class ShapeSetConflictWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        HeadlessUiPort().Clear();
        // A default record means Replace with merge mode 0, which is what the first test expects
        // to see checked.
        RememberedShapeSetConflict() = tagSHAPESETCONFLICT();
    }
    void TearDown() override
    {
        // Without this a later test that asks the question would open a real window and wait for
        // an answer.
        InstallWindowPorts({});
        HeadlessUiPort().Clear();
        RememberedShapeSetConflict() = tagSHAPESETCONFLICT();
    }
};

TEST_F(ShapeSetConflictWindowTest, TheChoiceEnablesItsControlsAndARefusedRenameStaysOpen)
{
    CShapeSetConflictDialog model("Stencil Shape Set Name Conflict", "Fine", "Fine1");
    CShapeSetConflictWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Stencil Shape Set Name Conflict");
    // The actions are numbered 0 Replace, 1 Rename and 2 Merge, as the answers further down show.
    EXPECT_TRUE(window.Action(0)->isChecked());
    EXPECT_TRUE(window.MergeMode(0)->isChecked());
    EXPECT_FALSE(window.NewName()->isEnabled());
    // With Replace chosen neither the name edit nor the merge modes apply, although mode 0 keeps
    // its check mark.
    EXPECT_FALSE(window.MergeMode(1)->isEnabled());
    EXPECT_EQ(window.NewName()->text().toStdString(), "Fine1");

    window.Action(2)->click();
    EXPECT_TRUE(window.MergeMode(1)->isEnabled());
    EXPECT_FALSE(window.NewName()->isEnabled());
    window.Action(1)->click();
    EXPECT_TRUE(window.NewName()->isEnabled());
    EXPECT_FALSE(window.MergeMode(1)->isEnabled());

    // The name differs from "Fine" in case alone and is still refused, so the comparison ignores
    // case.
    window.NewName()->setText("FINE");
    // The window must be visible first, or isVisible() could not tell a refused accept from a
    // successful one.
    window.show();
    window.accept();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
              "New shape set name must be different from origianl shape set name.");
    // The same window takes a second accept after the refusal, now with a name that is free.
    window.NewName()->setText("Coarse");
    window.accept();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.Answer().action, tagSHAPESETCONFLICT::Rename);
    EXPECT_EQ(model.Answer().newName, "Coarse");
}

TEST_F(ShapeSetConflictWindowTest, TheProgramsPortsAskThroughTheWindow)
{
    CWindowPorts ports;
    ports.shapeSetConflictDialog = &RunShapeSetConflictWindow;
    InstallWindowPorts(ports);
    // The window answers Merge with the numeric suffix.
    QTimer::singleShot(0, [] {
        // This runs inside the event loop of the window opened by AskShapeSetConflict below. It
        // has to be queued beforehand, because that call does not return until the window is
        // answered.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<CShapeSetConflictWindow*>(w); window && window->isVisible()) {
                // Merge is chosen first, since that enables the merge modes.
                window->Action(2)->click();
                window->MergeMode(2)->setChecked(true);
                window->accept();
            }
    });
    tagSHAPESETCONFLICT answer;
    ASSERT_TRUE(AskShapeSetConflict("Fine", "Fine1", answer));
    EXPECT_EQ(answer.action, tagSHAPESETCONFLICT::Merge);
    EXPECT_EQ(answer.mergeMode, 2);
    // Without a window: the remembered choice.
    InstallWindowPorts({});
    // The variable still holds Merge from the window's answer, so reading Replace afterwards shows
    // that the call filled it in again from the remembered record.
    ASSERT_TRUE(AskShapeSetConflict("Fine", "Fine1", answer));
    EXPECT_EQ(answer.action, tagSHAPESETCONFLICT::Replace);
}

}  // namespace shape_set_conflict_window_test
