// Assembly > Associate Parts (3175) while recording: the ASSOCIATEPARTS line it records runs the
// same association when replayed and hands its counts to variables.
#include <gtest/gtest.h>

#include <string>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/PartAssociationCommand.h"

namespace {

class PartAssociationRecordTest : public shelltest::ShellTest {
protected:
    int AssociateLines() const
    {
        int n = 0;
        for (const auto& e : LogEntries())
            n += e.text.rfind("Associate Parts: ", 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(PartAssociationRecordTest, TheRecordedLineReplaysTheAssociation)
{
    RegisterPartAssociationCommands();
    ResetLogList();
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    DispatchCommand(kCmdAssociateParts);
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    EXPECT_EQ(recorded, "ASSOCIATEPARTS\t\t$Associated, $Unassociated, $Additional\n");
    ASSERT_EQ(AssociateLines(), 1);

    LoadMacroText("MACRO Associate\n" + recorded + "ENDMACRO\n", "associate.mac");
    EXPECT_EQ(RunMacroByName("Associate"), 1);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(AssociateLines(), 2);
    // The replay's report is the command's.
    std::string first, second;
    for (const auto& e : LogEntries())
        if (e.text.rfind("Associate Parts: ", 0) == 0)
            (first.empty() ? first : second) = e.text;
    EXPECT_EQ(second, first);

    // Without recording nothing is typed.
    MacroRecorderState().text.clear();
    DispatchCommand(kCmdAssociateParts);
    EXPECT_EQ(MacroRecorderState().text, "");
}

}  // namespace
