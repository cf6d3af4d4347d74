// Query > Embedded Passive and the embedded-passive report through the dispatcher: the query's
// dialog comes and goes with the command, a pick on a resistor or a bar shows the resistor, Esc
// first clears what is shown and then ends the command; the report is shown over the filled list.
#include "ShellFixture.h"

#include <string>

#include "analysis/passives/PassiveQuery.h"
#include "analysis/passives/PassiveReport.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "layers/Layer.h"
#include "layers/PassiveLinks.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"
#include "view/ItemQuery.h"

namespace {

using shelltest::ShellTest;

// Takes the place of the program's windows and records what the commands ask of them. The query
// dialog is borrowed: the pointer is held from open to close and never freed here.
struct PassiveWindowRecorder final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    void OpenQueryPassive(CEPQueryDialog& d) override
    {
        query = &d;
        ++opened;
    }
    void CloseQueryPassive() override
    {
        // The close call must come while the dialog still exists and must concern the one that was
        // opened. EPQueryDialog() turns null later, once the command has ended.
        EXPECT_EQ(EPQueryDialog(), query);
        query = nullptr;
        ++closed;
    }
    void ShowPassiveReport(CEPReportDialog& d) override
    {
        // Sampled during the call, because the busy state is already over when the dispatch
        // returns.
        busyWhileShown = IsBusy();
        // The designators are copied out, so the test can check them after the dialog is gone.
        for (const tagEPREPORTROW& r : d.Rows())
            reported.push_back(r.refDes);
    }
    CEPQueryDialog* query = nullptr;
    int opened = 0, closed = 0;
    bool busyWhileShown = false;
    std::vector<std::string> reported;
};

// Builds one resistor, R1: a flash at the origin on passive layer 3, linked to two copper bars at
// x -20000 and 20000 on layer 0.
class PassiveQueryCommandTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The previous windows are remembered before being replaced, and TearDown puts them back.
        m_saved = WindowDialogs();
        SetWindowDialogs(&windows);
        CLayer* copper = m_table->GetLayer(0);
        CLayer* passive = m_table->GetLayer(3);
        passive->SetType(LT_PASSIVE_SUB, false);
        passive->SetPassiveCondLayerFrom(*copper);
        copper->Visibility = passive->Visibility = 1;
        ASSERT_TRUE(copper->AddFlash({-20000, 0}, 10, 0, 0, 0, false));
        // GetLastItem has to follow its own AddFlash directly, before the next flash becomes the
        // last item.
        bar = copper->GetLastItem();
        ASSERT_TRUE(copper->AddFlash({20000, 0}, 10, 0, 0, 0, false));
        CDbItem* bar2 = copper->GetLastItem();
        ASSERT_TRUE(passive->AddFlash({0, 0}, 11, 0, 0, 0, false));
        resistor = passive->GetLastItem();
        ASSERT_TRUE(LinkResistor(resistor, bar, bar2, "R1"));
        CurrentSelectFilter().Reset();
        // Both layers are in the filter, so that a pick can land on a bar as well as on the
        // resistor.
        CurrentSelectFilter().SetLayers({0, 3, -1});
    }
    void TearDown() override
    {
        // The command is ended while the recorder is still installed, so that its close call
        // reaches the same object that saw the open.
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(m_saved);
        ShellTest::TearDown();
    }
    static int Send(int message, int key = 0)
    {
        return CurrentViewInputHandler()(tagVIEWEVENT{message, key, 0, 0, 0, 1});
    }
    // The handler reads the point from AbsCoords, so it is stored before the message goes out.
    static void Typed(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        Send(kMsgTypedPoint);
    }

    PassiveWindowRecorder windows;
    CDbItem* bar = nullptr;
    CDbItem* resistor = nullptr;

private:
    IWindowDialogs* m_saved = nullptr;
};

}  // namespace

TEST_F(PassiveQueryCommandTest, PicksShowTheResistorAndEscClearsBeforeItEnds)
{
    EXPECT_TRUE(CanDispatchCommand(2195));
    ASSERT_EQ(DispatchCommand(2195), 1);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), 2195);
    EXPECT_EQ(GetPromptCommand(), "Query Embedded Passive");
    EXPECT_EQ(GetPrompt(), "select Embedded Passive...");
    ASSERT_NE(EPQueryDialog(), nullptr);
    EXPECT_EQ(windows.opened, 1);
    EXPECT_EQ(windows.query, EPQueryDialog());

    struct Pick {
        const char* name;
        TPt<int> at;
        bool shown;
    } picks[] = {
        {"nothing there", {500000, 500000}, false},
        {"the resistor", {0, 0}, true},
        {"a bar", {-20000, 0}, true},
    };
    for (const Pick& p : picks) {
        // Highlight and dialog are both emptied before a pick; otherwise the result of one case
        // could pass for the result of the next.
        ClearQueryHighlight();
        EPQueryDialog()->SetQueryPassive(nullptr);
        Typed(p.at.x, p.at.y);
        EXPECT_EQ(QueryPassiveShown(), p.shown) << p.name;
        // A pick on the bar must lead to the resistor it is linked to, not to the bar itself.
        EXPECT_EQ(EPQueryDialog()->Current(), p.shown ? resistor : nullptr) << p.name;
        EXPECT_EQ(EPQueryDialog()->Search(), p.shown ? "R1" : "") << p.name;
        EXPECT_EQ(GetPrompt(), "select Embedded Passive...") << p.name;
    }
    // The resistor's own properties are listed.
    EXPECT_EQ(PropertiesBar().Value("Embedded Passive"), "R1");

    // Esc with something shown clears it, the command goes on; the next Esc ends it.
    Send(kMsgKeyDown, kKeyEscape);
    EXPECT_FALSE(QueryPassiveShown());
    EXPECT_TRUE(IsCommandActive());
    // Nothing is shown any more, so this time the key ends the command, which also closes its
    // dialog.
    Send(kMsgKeyDown, kKeyEscape);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_EQ(EPQueryDialog(), nullptr);
    EXPECT_EQ(windows.closed, 1);
}

TEST_F(PassiveQueryCommandTest, TheCloseButtonEndsTheCommandAndANewStartClearsTheHighlight)
{
    ASSERT_EQ(DispatchCommand(2195), 1);
    // Shown directly instead of by a pick, since this test is about what happens to the highlight
    // afterwards.
    ShowPassive(resistor);
    EXPECT_TRUE(QueryPassiveShown());
    EPQueryDialog()->Close();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(EPQueryDialog(), nullptr);
    EXPECT_EQ(windows.closed, 1);
    // What the last run highlighted stays until the command starts again.
    EXPECT_TRUE(QueryPassiveShown());
    ASSERT_EQ(DispatchCommand(2195), 1);
    // Starting again clears the highlight, so the new query does not open with the old resistor
    // marked.
    EXPECT_FALSE(QueryPassiveShown());
    EXPECT_EQ(windows.opened, 2);
}

TEST_F(PassiveQueryCommandTest, TheReportIsShownOverTheFilledListWhileBusy)
{
    EXPECT_TRUE(CanDispatchCommand(1235));
    ASSERT_EQ(DispatchCommand(1235), 1);
    EXPECT_EQ(windows.reported, (std::vector<std::string>{"R1"}));
    EXPECT_TRUE(windows.busyWhileShown);
    EXPECT_FALSE(IsBusy());
    // The report runs to its end within the dispatch and leaves no prompt behind, unlike the
    // query, which stays active.
    EXPECT_EQ(GetPromptCommand(), "");
}
