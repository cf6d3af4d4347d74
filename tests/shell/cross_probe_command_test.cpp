// The cross-probe link in the program's wiring: command 2701 and the X key, the view's window sent
// by the view operation, the context menu's probes of an item and its net, a part found by Query
// Part, the start when a design was opened, and a new design stopping the poll.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/parts/CrossProbeLayerMap.h"
#include "assembly/parts/CrossProbeLink.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "parts/PartHighlight.h"
#include "parts/QueryPartDialog.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/CommandTable.h"
#include "shell/CrossProbeCommands.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewContextMenu.h"
#include "view/ItemQuery.h"
#include "view/NetQuery.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

// Switches the cross-probe link on and off and checks both directions: what a query, a menu choice
// or the view operation writes to the request file, and what a reply file does to the view and the
// part highlights. The fixture maps one layer to one CAD name and puts a flash of net GND at the
// origin, so a request has a predictable layer line, window line and final line naming the thing
// probed. This window only counts timer starts and stops; the tests trigger the poll themselves.
struct CountingWindow final : ICrossProbeWindow {
    void StartPollTimer() override { ++starts; }
    void StopPollTimer() override { ++stops; }
    int starts = 0, stops = 0;
};

class CrossProbeCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The program's own view operation, not the fixture's recorder.
        RegisterCrossProbeViewOperation();
        // The link keeps using this member of the fixture until TearDown withdraws it.
        SetCrossProbeWindow(&m_window);
        CLayer* top = m_table->GetLayer(0);
        top->Visibility = 1;
        top->LyrName = "TOP";
        // This flash is what the context menu finds at (0, 0), and its net is the one probed by
        // name.
        ASSERT_TRUE(top->AddFlash({0, 0}, 10, 0, StringId("GND"), 0, false));
        SetViewWindowRect(TRct<int>(-100000, -100000, 100000, 100000));
        // The map ties the layer's ID, not its name, to the CAD names; requests then list
        // ETCH/TOP.
        DesignCrossProbeMap() = {{static_cast<uint32_t>(top->ID), false, {"ETCH/TOP"}}};
        // Some tests take a missing request file as proof that nothing was sent, so one left by an
        // earlier test must go first.
        std::remove(CrossProbeExchange().RequestPath().c_str());
    }
    void TearDown() override
    {
        CrossProbeEnvironmentReset();
        SetCrossProbeWindow(nullptr);
        ShellTest::TearDown();
    }
    // Read in binary so that line ends compare exactly. A missing file gives an empty string.
    static std::string Request()
    {
        std::ifstream in(CrossProbeExchange().RequestPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Drops the layer line and the window line and returns the rest, such as "NET" "GND" with its
    // line end. With fewer than two line ends the result is empty; for an empty request the inner
    // find gives npos, and npos + 1 wraps to 0, so the search simply starts over and fails again.
    static std::string ThingLine()
    {
        const std::string r = Request();
        const std::size_t second = r.find('\n', r.find('\n') + 1);
        return second == std::string::npos ? std::string() : r.substr(second + 1);
    }

    // An unassociated top part at the origin, placed with one instance.
    CPartBlock* AddPart(const std::string& refDes)
    {
        auto* part = new CPartBlock(m_table.get());
        const std::vector<std::string> lines = {"Id 1", "Top Y", "Location 0 0", "Unassociated Y", "$End"};
        std::size_t next = 0;
        // Read pulls its text one line at a time through this callback; false tells it that there
        // are no more lines.
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        part->RefDes = refDes;
        m_table->RegisterBlock(part);
        CDbInstance instance(part);
        m_table->AddInstanceItem(part, instance);
        return part;
    }

    CountingWindow m_window;
};

TEST_F(CrossProbeCommandTest, TheCommandAndTheHotKeySwitchTheLink)
{
    // The same command switches the link on and off, and the hot key below acts on the same state:
    // it turns off what the command turned on.
    ASSERT_TRUE(RunCommandOperation(2701, 0));
    EXPECT_TRUE(CrossProbeActive());
    EXPECT_TRUE(LogHas("Cross-Probing: On"));
    EXPECT_EQ(m_window.starts, 1);
    RunHotKeyOperation(8);
    EXPECT_FALSE(CrossProbeActive());
    EXPECT_EQ(m_window.stops, 1);
}

TEST_F(CrossProbeCommandTest, TheMacroKeywordNamesTheCommand)
{
    ASSERT_EQ(FindNamedCommand("ViewCrossProbeEnable"), 2701);
    DispatchCommand(FindNamedCommand("ViewCrossProbeEnable"));
    EXPECT_TRUE(CrossProbeActive());
}

TEST_F(CrossProbeCommandTest, ANetHighlightedByNameGoesToTheCadSide)
{
    QueryNetByName("GND");
    EXPECT_FALSE(std::ifstream(CrossProbeExchange().RequestPath()).good());  // the link is off
    RunCommandOperation(2701, 0);
    // Found both times, but only now sent: the query works the same with the link off.
    ASSERT_EQ(QueryNetByName("GND"), 1);
    // The window as the highlight left the view.
    const TRct<int> w = NormalizedRect(ViewWindow());
    // Four ints of at most 11 characters, 8 fixed characters and the terminator come to 53, so 96
    // is enough.
    char line[96];
    std::snprintf(line, sizeof line, "(%d %d) (%d %d)\n", w.x1, w.y1, w.x2, w.y2);
    EXPECT_EQ(Request(), std::string("(\"ETCH/TOP\" \"Yes\") \n") + line + "\"NET\" \"GND\"\n");
}

TEST_F(CrossProbeCommandTest, TheViewOperationSendsTheViewsWindow)
{
    // The link was never switched on here, so this operation sends regardless of its state, unlike
    // a net or part query.
    ASSERT_TRUE(RunViewOperation(ViewOp::CrossProbeSend));
    EXPECT_EQ(Request(), "(\"ETCH/TOP\" \"Yes\") \n(-100000 -100000) (100000 100000)\n\"GRAPHIC\" \"<NONE>\"\n");
}

TEST_F(CrossProbeCommandTest, TheContextMenuProbesAnItemAndItsNet)
{
    RunCommandOperation(2701, 0);
    // The answer must be queued before the menu opens, because the headless port takes it from
    // there.
    HeadlessUiPort().PushMenuAnswer(std::string("Cross-Probe Net"));
    ShowViewContextMenu(WorldToPixel(TPt<int>(0, 0)));
    EXPECT_EQ(ThingLine(), "\"NET\" \"GND\"\n");
    HeadlessUiPort().PushMenuAnswer(std::string("Cross-Probe"));
    ShowViewContextMenu(WorldToPixel(TPt<int>(0, 0)));
    // The new request replaces the old one in the file. The flash belongs to no part, so the plain
    // probe names no component.
    EXPECT_EQ(ThingLine(), "\"GRAPHIC\" \"<NONE>\"\n");
    EXPECT_TRUE(CrossProbeActive());
}

TEST_F(CrossProbeCommandTest, APartFoundByQueryPartGoesToTheCadSide)
{
    AddPart("U7");
    CQueryPartDialog query;
    query.SetKey(PartSearchKey::RefDes);
    ASSERT_EQ(query.Find("U7"), 1);
    EXPECT_FALSE(std::ifstream(CrossProbeExchange().RequestPath()).good());  // the link is off
    RunCommandOperation(2701, 0);
    ASSERT_EQ(query.Find("U7"), 1);
    EXPECT_EQ(ThingLine(), "\"COMPONENT\" \"U7\"\n");
    EXPECT_TRUE(CrossProbeActive());
    query.ClearHighlights();
}

TEST_F(CrossProbeCommandTest, TheCadSidesPinProbeHighlightsThePartInTheView)
{
    // A fixed clock lets the test move the poll's time forward without waiting.
    CFixedClock clock(CFixedClock::MakeTime(2027, 1, 1), 1000);
    SetClock(&clock);
    CPartBlock* part = AddPart("U7");
    RunCommandOperation(2701, 0);
    // The temporary stream closes at the end of this statement, so the reply is complete on disk
    // before the tick reads it.
    std::ofstream(CrossProbeExchange().ReplyPath(), std::ios::binary) << "\n(1000.9 -5.9) (20 30)\n\"PIN\" \"U7:12\"\n";
    clock.AdvanceMs(500);
    ASSERT_TRUE(CrossProbeTimerTick(*m_table));
    // Fractions are cut toward zero, 1000.9 to 1000 and -5.9 to -5, and the corners, given right
    // to left, are put in order: x runs from 20 to 1000.
    EXPECT_EQ(NormalizedRect(ViewWindow()), TRct<int>(20, -5, 1000, 30));
    const int slot = PartHighlights().SlotOf(part->Id);
    EXPECT_GE(slot, 0);
    // The poll remembers the slots it took, which lets switching off release its own highlight.
    EXPECT_EQ(CrossProbeLinkPoll().HighlightSlots(), (std::vector<int>{slot}));
    EXPECT_EQ(PropertiesBar().Title(), "Item Properties(Part Instance)");
    // What the probe changed sent nothing back.
    EXPECT_EQ(Request(), "\"!\" \"SendOnZoom\" \"Yes\"\n\"!\" \"StrictLayerControl\" \"No\"\n");
    // Switched off: the poll's highlight goes.
    RunCommandOperation(2701, 0);
    EXPECT_LT(PartHighlights().SlotOf(part->Id), 0);
    SetClock(nullptr);
}

TEST_F(CrossProbeCommandTest, ANewDesignStopsThePoll)
{
    RunCommandOperation(2701, 0);
    // Checked first, so that the stopped poll below is a real change.
    ASSERT_TRUE(CrossProbeLinkPoll().Running());
    GetEnvironment().NewDesign();
    EXPECT_FALSE(CrossProbeActive());
    EXPECT_FALSE(CrossProbeLinkPoll().Running());
    EXPECT_EQ(m_window.stops, 1);
    // The map belongs to the design, so it goes with the old one.
    EXPECT_TRUE(DesignCrossProbeMap().empty());
}

TEST_F(CrossProbeCommandTest, AnOpenedDesignStartsTheLinkWhenAsked)
{
    GetDesignEnv().CrossProbe.EnableOnStartup = true;
    CrossProbeAfterOpen(*m_table);
    EXPECT_TRUE(CrossProbeActive());
    EXPECT_EQ(m_window.starts, 1);
}

}  // namespace
