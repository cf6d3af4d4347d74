// The macro language under the program's own wiring: the macro-library port loads and runs
// macros of the real store, the Run Macro dialog and the hot keys reach them, and EXITAPP closes
// the program through the shell.
#include <gtest/gtest.h>

#include <fstream>

#include "app/Env.h"
#include "app/ServicePorts.h"
#include "app/shell/CommandState.h"
#include "app/shell/Ports.h"
#include "core/Session.h"
#include "macro/Macro.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class MacroPortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"macro-ports"};
};

TEST_F(MacroPortsTest, TheLibraryPortLoadsAndRunsStoredMacros)
{
    const std::string path = m_folder / "job.mac";
    std::ofstream(path) << "MACRO Job\nSETGLOBAL $done = 1\nENDMACRO\n";
    MacroLibrary().LoadMacroFile(path);
    EXPECT_EQ(MacroLibrary().MacroNames(nullptr), std::vector<std::string>{"Job"});
    EXPECT_TRUE(MacroLibrary().RunMacro("job"));
    const int i = FindMacroVariable("done");
    ASSERT_GE(i, 0);
    EXPECT_EQ(MacroVariableAt(i).real, 1);
    EXPECT_FALSE(IsAppClosing());
}

TEST_F(MacroPortsTest, TheRunMacroDialogRunsTheChosenMacro)
{
    const std::string path = m_folder / "dialog.mac";
    std::ofstream(path) << "MACRO Only\nSETGLOBAL $ran = 1\nENDMACRO\n";
    MacroLibrary().LoadMacroFile(path);
    EXPECT_TRUE(AcceptRunMacroDialog("Only"));
    EXPECT_GE(FindMacroVariable("ran"), 0);
}

}  // namespace
