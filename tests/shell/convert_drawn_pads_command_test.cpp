// Convert Drawn Pads through scripted view events: a window around one flash makes it the
// example, a second corner at the anchor or within the click interval is ignored, every equal
// flash becomes a flash of the chosen D-code at its own centre in one undo frame, and the total
// since the start is the macro status at the end.
#include <gtest/gtest.h>

#include <vector>

#include "support/KeptPorts.h"
#include "support/Units.h"

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "fab/drawn/DpConvertDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "model/Browse.h"
#include "model/GerberItems.h"
#include "platform/Clock.h"
#include "shell/ConvertDrawnPadsCommand.h"
#include "shell/Dispatcher.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

// The dialog answered OK (or Cancel) as it stands.
class CDpcWindowFake final : public IDpConvertWindow {
public:
    // Counts the call and keeps the method the dialog opened with, before the answer is given, so
    // a cancelled run is visible as well. With ok false Accept is not called.
    bool Run(CDpConvertDialog& dialog) override
    {
        ++runs;
        method = dialog.method;
        return ok && dialog.Accept();
    }
    int runs = 0;
    // -1 until the window has run once, so it cannot be mistaken for the method 2 set up below.
    int method = -1;
    bool ok = true;
};

class ConvertDrawnPadsCommandTest : public shelltest::ShellTest {
protected:
    // Lays out the scene for all the tests: three equal D10 flashes at 0, 1/4 and 1/2 inch, and
    // one D12 square at 1 inch that must survive every conversion. The chosen D-code is 11, which
    // no flash has at the start, so counting D11 counts the conversions.
    void SetUp() override
    {
        ShellTest::SetUp();
        SetClock(&clock);
        // Mouse turns world points into pixels through the view, so the view needs a known
        // rectangle, here one that takes in all four flashes.
        SetViewWindowRect(TRct<int>(-2 * kInch, -2 * kInch, 6 * kInch, 2 * kInch));
        GetDesignEnv().Grid.GridX = GetDesignEnv().Grid.GridY = 1000;
        CurrentSelectFilter().Reset();
        ASSERT_TRUE(SetUndoEnabled(true));
        m_apertures->SetShape(12, ApShapeSquare, 2000, 2000, 0, -1);
        SetDpConvertWindow(&window);
        tagDPC& s = GetDesignEnv().DrawToFlash;
        // Reset as a whole first, so fields not set below hold their defaults and nothing from an
        // earlier test.
        s = tagDPC();
        s.Method = 2;
        s.SpecifiedDcode = 11;
        s.ReplaceRotated = 0;
        s.Tolerance = 0;
        CLayer& layer = *m_table->GetLayer(0);
        layer.SetVisible(1, false);
        for (int x : {0, kInch / 4, kInch / 2})
            layer.AddFlash(TPt<int>(x, 0), 10, 0, 0, 0, false);
        layer.AddFlash(TPt<int>(kInch, 0), 12, 0, 0, 0, false);
        // Comes last, so the boxes a test sees were raised by the test itself.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetDpConvertWindow(nullptr);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    // Mouse events carry pixels, unlike typed points, so the world point is converted before it is
    // sent.
    void Mouse(int message, int x, int y)
    {
        const CPoint p = WorldToPixel(TPt<int>(x, y));
        CurrentViewInputHandler()(tagVIEWEVENT{message, 0, 0, p.x, p.y, 1});
    }
    // Returns copies of place and D-code, not item pointers, so a result stays valid when a
    // conversion changes the layer. The browser is rewound first; otherwise the walk could start
    // part way through.
    std::vector<std::pair<TPt<int>, int>> Flashes()
    {
        std::vector<std::pair<TPt<int>, int>> out;
        CLayer& layer = *m_table->GetLayer(0);
        layer.ResetBrowser(false);
        for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
            if (item->GetType() == ITEM_FLASH)
                out.push_back({item->GetLocation(), item->GetDCodeValue()});
        return out;
    }
    int CountOf(int dcode)
    {
        int n = 0;
        // The comparison adds 1 for each match and 0 otherwise.
        for (const auto& f : Flashes())
            n += f.second == dcode;
        return n;
    }

    // Time moves only through AdvanceMs, so the click interval does not depend on how fast the
    // test runs.
    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    CDpcWindowFake window;
};

}  // namespace

// The window reaches 10000 units to each side of the origin and holds just the flash at 0; the
// flashes at 1/4 and 1/2 inch are found because they equal it, not because they were picked.
TEST_F(ConvertDrawnPadsCommandTest, AWindowAroundOneFlashReplacesEveryEqualFlashAtItsCentre)
{
    CurrentSelectFilter().mode = kSelectWindow;
    ASSERT_TRUE(RunCommandOperation(kCmdConvertDrawnPads, 0));
    EXPECT_EQ(GetPromptCommand(), "Convert Drawn Pads");
    EXPECT_EQ(GetPrompt(), "enter first point...");
    Mouse(kMsgLButtonDown, -10000, -10000);
    EXPECT_EQ(GetPrompt(), "enter second point...");
    // within the click interval: the same click
    clock.AdvanceMs(200);
    Mouse(kMsgLButtonUp, 10000, 10000);
    EXPECT_EQ(window.runs, 0);
    // Now 800 ms after the first corner, so the next click is no longer too early. Its place at
    // the anchor is the only reason left for ignoring it, which keeps the two rules apart.
    clock.AdvanceMs(600);
    // at the anchor: no window either
    Mouse(kMsgLButtonDown, -10000, -10000);
    EXPECT_EQ(window.runs, 0);
    // The question is asked while the next click is being handled, so its answer must be queued
    // beforehand.
    HeadlessUiPort().PushAnswer(IdYes);
    Mouse(kMsgLButtonDown, 10000, 10000);
    EXPECT_EQ(window.runs, 1);
    EXPECT_EQ(window.method, 2);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.caption, "Confirm");
    // The 3 includes the example itself; the D12 square does not match.
    EXPECT_EQ(Boxes().back().request.text, "3 matching pads found.\nReplace?");
    EXPECT_EQ(CountOf(10), 0);
    EXPECT_EQ(CountOf(11), 3);
    EXPECT_EQ(CountOf(12), 1);
    // The order of the flashes on the layer is left open, so each D11 is compared with all three
    // original centres.
    for (const auto& f : Flashes())
        if (f.second == 11) {
            EXPECT_TRUE(f.first == TPt<int>(0, 0) || f.first == TPt<int>(kInch / 4, 0) ||
                        f.first == TPt<int>(kInch / 2, 0));
        }
    // Frames count from 0, so the newest is at the count less one.
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Drawn Pad Conversion");
    EXPECT_EQ(GetPrompt(), "enter first point...");
    EndActiveCommand();
    // Read after the command has ended, since the end is what hands the total over as the status.
    EXPECT_EQ(MacroStatus(), 3);
    EXPECT_EQ(CurrentCommand(), -1);
}

// The first pick is cancelled and leaves all three D10 in place. The second picks a different
// flash of the same kind and still converts all three, so any of them serves as the example. Only
// this pick needs an answer queued.
TEST_F(ConvertDrawnPadsCommandTest, CancelInTheDialogConvertsNothingAndTheRestartResetsTheTotal)
{
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(kCmdConvertDrawnPads, 0));
    EXPECT_EQ(GetPrompt(), "select item...");
    window.ok = false;
    Type(0, 0);
    EXPECT_EQ(window.runs, 1);
    EXPECT_EQ(CountOf(10), 3);
    EXPECT_EQ(ConvertDrawnPadsTotal(), 0);
    window.ok = true;
    HeadlessUiPort().PushAnswer(IdYes);
    Type(kInch / 4, 0);
    EXPECT_EQ(CountOf(11), 3);
    EXPECT_EQ(ConvertDrawnPadsTotal(), 3);
    // the select filter's types are the program's again after each conversion
    StartConvertDrawnPads(1);
    // Starting again drops the 3 counted so far, so the status at the end is 0 although pads were
    // converted earlier.
    EXPECT_EQ(ConvertDrawnPadsTotal(), 0);
    EndActiveCommand();
    EXPECT_EQ(MacroStatus(), 0);
}

// One selected flash is the example for the whole layer. No answer is queued and the window must
// not run, so the conversion has to finish inside RunCommandOperation, while MacroRunning is still
// set.
TEST_F(ConvertDrawnPadsCommandTest, InAMacroTheSelectGroupConvertsAtOnceWithoutAsking)
{
    CLayer& layer = *m_table->GetLayer(0);
    layer.ResetBrowser(false);
    CDbItem* first = layer.BrowseNext();
    ASSERT_NE(first, nullptr);
    // The counts expected below rely on the first item browsed being one of the D10 flashes and
    // not the D12 square.
    layer.SetItemFlag(first, true, SLOT_SELECTED, false);
    CurrentSelectFilter().mode = kSelectGroup;
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunCommandOperation(kCmdConvertDrawnPads, 0));
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(window.runs, 0);
    EXPECT_EQ(CountOf(10), 0);
    EXPECT_EQ(CountOf(11), 3);
    // the group done, the command waits for windows
    EXPECT_NE(CurrentSelectFilter().mode & kSelectWindow, 0u);
    EXPECT_EQ(GetPrompt(), "enter first point...");
    EXPECT_EQ(ConvertDrawnPadsTotal(), 0) << "the restart begins a new total";
    EndActiveCommand();
}
