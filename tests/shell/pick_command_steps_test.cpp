// The steps the picking commands share: which events press, cancel or are the plain U key, and
// the end step that closes the view for them.
#include <gtest/gtest.h>

#include <string>

#include "ShellFixture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ViewCommands.h"

namespace {

using shelltest::ShellTest;

// Checks the small decisions that picking commands rely on, by passing hand-made events to the
// three event tests and by closing a pick that was set up by hand. The event tests depend on the
// event and, for the right button, on the shared context menu setting. Closing works on shared
// state: the view handler, point entry, the pick box, the current command and the prompt.
class PickCommandStepsTest : public ShellTest {};

// Stands in for a picking command's handler. It just has to differ from ProgramDrawingInput, so
// that the test can see it being replaced.
int Handler(const tagVIEWEVENT&) { return 5; }

TEST_F(PickCommandStepsTest, PressCancelAndPlainUKey)
{
    struct Case {
        const char* what;
        int message;
        int key;
        unsigned modifiers;
        int contextMenuDisabled;
        bool press, cancel, plainU;
    };
    // The right button cancels only while the context menu is disabled. U counts in either letter
    // case and with a mouse button held, but not with Shift, Ctrl or Alt, and not on release.
    const Case cases[] = {
        {"left button", kMsgLButtonDown, 0, 0, 0, true, false, false},
        {"typed point", kMsgTypedPoint, 0, 0, 0, true, false, false},
        {"left button up", kMsgLButtonUp, 0, 0, 0, false, false, false},
        {"mouse move", kMsgMouseMove, 0, kModLButton, 0, false, false, false},
        {"escape", kMsgKeyDown, kKeyEscape, 0, 0, false, true, false},
        {"right button with the menu", kMsgRButtonDown, 0, 0, 0, false, false, false},
        {"right button without the menu", kMsgRButtonDown, 0, 0, 1, false, true, false},
        {"U", kMsgKeyDown, 'U', 0, 0, false, false, true},
        {"u", kMsgKeyDown, 'u', 0, 0, false, false, true},
        {"U with a button held", kMsgKeyDown, 'U', kModLButton, 0, false, false, true},
        {"Shift U", kMsgKeyDown, 'U', kModShift, 0, false, false, false},
        {"Ctrl U", kMsgKeyDown, 'U', kModCtrl, 0, false, false, false},
        {"Alt U", kMsgKeyDown, 'U', kModAlt, 0, false, false, false},
        {"U released", kMsgKeyUp, 'U', 0, 0, false, false, false},
        {"V", kMsgKeyDown, 'V', 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for every row, so the one row that disables the menu does not affect those after it.
        GetDesignEnv().ContextMenuDisabled = c.contextMenuDisabled;
        const tagVIEWEVENT e{c.message, c.key, c.modifiers, 10, 20, 1};
        EXPECT_EQ(IsPressEvent(e), c.press);
        EXPECT_EQ(IsCancelEvent(e), c.cancel);
        EXPECT_EQ(IsPlainUKey(e), c.plainU);
    }
}

TEST_F(PickCommandStepsTest, ClosingKeepsThePromptOnlyAfterAFinishedStep)
{
    for (const int argument : {kEndStepFinished, kEndCancelled}) {
        SCOPED_TRACE(argument);
        // Everything that closing takes down is put up again in each pass, since the pass before
        // has removed it.
        SetDrawingWndProc(Handler);
        EnablePointEntry();
        GetEnvironment().ShowPickBox(true);
        SetCurrentCommand(3010);
        SetPrompt("Pick", "select item...");

        ClosePickCommand(argument);

        EXPECT_EQ(CurrentViewInputHandler(), &ProgramDrawingInput);
        EXPECT_FALSE(IsPointEntryEnabled());
        EXPECT_FALSE(GetEnvironment().PickBoxShown);
        // After a finished step the command and its prompt stay for the next pick; a cancel drops
        // both. The handler, point entry and pick box are reset in either case.
        const bool goesOn = argument == kEndStepFinished;
        EXPECT_EQ(CurrentCommand(), goesOn ? 3010 : -1);
        EXPECT_EQ(GetPromptCommand(), goesOn ? "Pick" : "");
    }
}

}  // namespace
