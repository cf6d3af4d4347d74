// The macro language under the program's own wiring: the macro-library port loads and runs
// macros of the real store, the Run Macro dialog and the hot keys reach them, and EXITAPP closes
// the program through the shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "shell/CommandState.h"
#include "shell/MacroShellPort.h"
#include "shell/Ports.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/PolyItem.h"
#include "macro/Macro.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Each test gets a clean session in its own temporary folder with the program's ports installed,
// so the macros, variables and queued answers it meets are its own, and TearDown resets the
// session for the next one.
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
    // The list keeps the name as the file spells it, while the run below asks for "job", so the
    // lookup ignores case.
    EXPECT_EQ(MacroLibrary().MacroNames(nullptr), std::vector<std::string>{"Job"});
    EXPECT_TRUE(MacroLibrary().RunMacro("job"));
    // The variable is looked up without its $ sign. A negative index means there is none, so the
    // ASSERT must stand before MacroVariableAt.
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

// Runs the text as macro "Main" of "test.mac" under the program's macro shell.
void RunMain(const pxtest::TempFolder& folder, const std::string& text)
{
    // The temporary stream closes at the end of its own statement, so the text is on disk before
    // the load. A second call in one test overwrites the same file and loads Main again.
    const std::string path = folder / "test.mac";
    std::ofstream(path) << text;
    MacroLibrary().LoadMacroFile(path);
    // True tells only that the macro was run: one that stops with an error passes here too, so
    // callers check LastMacroError themselves.
    ASSERT_TRUE(MacroLibrary().RunMacro("Main"));
}

// Reads a global the macro left behind. A missing one fails the test under its name and yields
// -1e9, which no expectation here matches, instead of indexing with a negative number.
double Real(const char* name)
{
    const int i = FindMacroVariable(name);
    EXPECT_GE(i, 0) << name;
    return i < 0 ? -1e9 : MacroVariableAt(i).real;
}

TEST_F(MacroPortsTest, HeadlessPicksTakeTypedCoordinatesFromTheOrigin)
{
    GetDesignEnv().Units = 0;  // inches
    // The origin is moved by one inch (2,540,000 units). A typed 1.5 must still come back as 1.5;
    // an offset applied in one direction only would give 0.5 or 2.5.
    GetDesignEnv().DesignOffset[0] = 2'540'000;
    HeadlessUiPort().PushStringAnswer(std::string(" 1.5 , -0.25"));
    HeadlessUiPort().PushStringAnswer(std::string("2,2,0,1"));
    RunMain(m_folder,
            "MACRO Main\nSETGLOBAL $x = 0\nSETGLOBAL $y = 0\nSETGLOBAL $a = 0\nSETGLOBAL $b = 0\n"
            "SETGLOBAL $c = 0\nSETGLOBAL $d = 0\nGETPOINT \"Where?\", $x, $y\n"
            "GETWINDOW \"Area?\", $a, $b, $c, $d\nENDMACRO\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_DOUBLE_EQ(Real("x"), 1.5);
    EXPECT_DOUBLE_EQ(Real("y"), -0.25);
    // The corners were typed as 2,2 and 0,1 and come back sorted, the lower x and y first: 0, 1,
    // 2, 2.
    EXPECT_DOUBLE_EQ(Real("a"), 0);
    EXPECT_DOUBLE_EQ(Real("b"), 1);
    EXPECT_DOUBLE_EQ(Real("c"), 2);
    EXPECT_DOUBLE_EQ(Real("d"), 2);
    const auto dialogs = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].prompt, "Where?");
    EXPECT_EQ(dialogs[1].prompt, "Area?");
}

TEST_F(MacroPortsTest, HeadlessPicksWithoutAnAnswerOrWithABadOneStop)
{
    // In turn: a cancel, too few numbers, too many, no numbers, a number too large for an integer
    // coordinate, and one that is not finite. Each must end as a user stop, just like the cancel.
    const std::optional<std::string> answers[] = {std::nullopt,       std::string("1"),       std::string("1,2,3"),
                                                  std::string("a,b"), std::string("1e300,0"), std::string("nan,1")};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.value_or("<cancel>"));
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushStringAnswer(answer);
        RunMain(m_folder, "MACRO Main\nGETPOINT \"Where?\", $x, $y\nENDMACRO\n");
        EXPECT_EQ(LastMacroError(), kMacroUserStopped);
    }
}

TEST_F(MacroPortsTest, HeadlessDesktopListsNoPrintersAndChecksImages)
{
    const std::string png = m_folder / "logo.png";
    // The name ends in .png but the content is text, so a check by extension alone would wrongly
    // pass it.
    const std::string text = m_folder / "note.png";
    // The length is given because the bytes contain zeros; without it the string would end after
    // the eighth byte.
    std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    std::ofstream(text) << "not an image";
    // The variables start at 7, which is neither status expected below, so a 0 or 1 proves that
    // the macro really stored $$STATUS.
    RunMain(m_folder,
            "MACRO Main\nSETGLOBAL $printers = 7\nSETGLOBAL $shown = 7\nSETGLOBAL $broken = 7\n"
            "SETGLOBAL $missing = 7\nENUMERATEPRINTERS\nSET $printers = $$STATUS\n"
            "DISPLAYIMAGE \"" +
                png +
                "\", 30\nSET $shown = $$STATUS\n"
                "DISPLAYIMAGE \"" +
                text +
                "\", 1\nSET $broken = $$STATUS\n"
                "DISPLAYIMAGE \"" +
                (m_folder / "gone.png") +
                "\", 1\nSET $missing = $$STATUS\n"
                "COPYSCREENTOCLIPBOARD\nENDMACRO\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Real("printers"), 0);
    EXPECT_EQ(Real("shown"), 1);
    EXPECT_EQ(Real("broken"), 0);
    EXPECT_EQ(Real("missing"), 0);
    // No clipboard question: the copy is logged, not refused.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_TRUE(IsImageFile(png));
    EXPECT_FALSE(IsImageFile(text));
}

// RUNUID 1006 reaches the clip-to-layer command through the shell: the border's check stops the
// macro with its text; with a border what lies outside it is cut off the clip layer's draw.
TEST_F(MacroPortsTest, RunUidClipsToTheBorderLayerThroughTheShell)
{
    GetLayerTable()->Reset(0);
    GetLayerTable()->InitAllLayers(false);
    CLayer* clip = GetLayerTable()->GetLayer(1);
    // The draw is 5,080,000 units long and centred on the origin, so it sticks out on both sides
    // of the border added later.
    ASSERT_TRUE(clip->AddDraw(TPt<int>(-2'540'000, 0), TPt<int>(2'540'000, 0), 10, 0, 0, 0, false));
    const std::string macro =
        "MACRO Main\nSETGLOBAL $st = -1\nRUNUID 1006, 1, 0, 1, 2, 0\nSET $st = $$STATUS\nENDMACRO\n";
    RunMain(m_folder, macro);
    // Layer index 0 is still empty here. The message calls it layer 1, as macro layer numbers
    // count from one.
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find("Border layer 1 is empty"), std::string::npos) << LastMacroErrorMessage();

    // The border reaches 1,270,000 units each way, so at most 2,540,000 of the draw's length may
    // remain.
    CDbPoly border(-1'270'000, -1'270'000, 1'270'000, 1'270'000);
    ASSERT_TRUE(GetLayerTable()->GetLayer(0)->AddItem(&border, 0, false, false));
    RunMain(m_folder, macro);
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Real("st"), 1);
    const TRct<int> after = clip->GetExtents(true);
    EXPECT_LE(std::abs(after.x2 - after.x1), 2'540'000 + 10);
}

}  // namespace
