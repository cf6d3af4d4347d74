// The view keywords against a shell that notes what it is asked: the view window of exactly four
// values, the fits, the redraw, and the saved views in slots 0 to 7.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "macro/MacroShell.h"

namespace {

// Writes every view request down as a short text in the order it comes, so a test compares plain
// lists of strings.
class CViewShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    void ZoomViewTo(const TRct<int>& w) override { calls.push_back("window " + Text(w)); }
    // The enum value is the index into the names, so their order has to follow MacroViewAction; a
    // new action needs its name at the matching place.
    void ChangeView(MacroViewAction a) override
    {
        const char* names[] = {"all", "filmbox", "redraw", "previous"};
        calls.push_back(names[static_cast<int>(a)]);
    }
    void SaveViewSlot(int slot) override { calls.push_back("save " + std::to_string(slot)); }
    void RecallViewSlot(int slot) override { calls.push_back("recall " + std::to_string(slot)); }
    // Answers with the setting from before the call, as the test planted it in unusedBefore; the
    // new state is only noted in calls.
    int ShowUnusedLayers(bool show) override
    {
        calls.push_back(show ? "unused on" : "unused off");
        return unusedBefore;
    }
    static std::string Text(const TRct<int>& w)
    {
        return std::to_string(w.x1) + "," + std::to_string(w.y1) + "," + std::to_string(w.x2) + "," +
            std::to_string(w.y2);
    }
    std::vector<std::string> calls;
    int unusedBefore = -1;  // no colour bar
};

class ViewBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        // The session must let go of the shell before the fixture that owns it is destroyed.
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CViewShell shell;
};

}  // namespace

TEST_F(ViewBodiesTest, EachLineAsksTheShellOrNothing)
{
    struct Case {
        const char* line;
        std::vector<std::string> calls;
    };
    // An empty list means the line is ignored: a slot outside 0 to 7 or a wrong number of values
    // asks the shell nothing and is no error. In the window row, 2, 1, 0, 0.5 inches is sorted
    // into low corner (0, 0.5) and high corner (2, 1), then multiplied by 2540000.
    const Case cases[] = {
        {"VIEWSAVE 0", {"save 0"}},
        {"VIEWSAVE 7", {"save 7"}},
        {"VIEWSAVE 8", {}},
        {"VIEWSAVE -1", {}},
        {"VIEWSAVE", {}},
        {"VIEWRECALL 1 + 1", {"recall 2"}},
        {"VIEWRECALL 8", {}},
        // Corners in any order, in database units from the origin.
        {"VIEWWINDOW 2, 1, 0, 0.5", {"window 0,1270000,5080000,2540000"}},
        {"VIEWWINDOW 1, 2, 3", {}},
        {"VIEWWINDOW 1, 2, 3, 4, 5", {}},
        {"VIEWWINDOW", {}},
        {"VIEWALL", {"all"}},
        {"VIEWFILMBOX", {"filmbox"}},
        {"REDRAW", {"redraw"}},
        {"VIEWPREVIOUS", {"previous"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // One shell serves all the rows, so the calls of the row before must go first.
        shell.calls.clear();
        Run(Wrap(std::string(c.line) + "\n"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(shell.calls, c.calls);
    }
}

// A wrong count of values is passed over, but a value that cannot be worked out, here a variable
// never set, stops the macro before the shell is asked.
TEST_F(ViewBodiesTest, ABadValueInTheWindowStopsTheMacro)
{
    Run(Wrap("VIEWWINDOW 1, 2, $nothing, 4\n"));
    EXPECT_NE(LastMacroError(), 0);
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(ViewBodiesTest, ShowUnusedLayersReportsTheBarsSettingBefore)
{
    struct Case {
        const char* argument;
        int before;
        const char* call;
        double status;
    };
    // The status is the state before the line, whatever the line asks for: 0 gives 0 and 1 gives
    // 1, even when $$YES changes nothing. With no bar the shell's -1 is reported as 0.
    for (const Case& c : {Case{"$$YES", 0, "unused on", 0}, Case{"$$NO", 1, "unused off", 1},
                          Case{"$$YES", 1, "unused on", 1}, Case{"$$NO", -1, "unused off", 0}}) {
        SCOPED_TRACE(std::string(c.argument) + " " + std::to_string(c.before));
        shell.calls.clear();
        shell.unusedBefore = c.before;
        // $s starts at -1, which no row expects, so a status that was never copied would show.
        Run(Wrap(std::string("SETGLOBAL $s = -1\nSHOWUNUSEDLAYERS ") + c.argument + "\nSET $s = $$STATUS\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(shell.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(Number("s"), c.status);
    }
}
