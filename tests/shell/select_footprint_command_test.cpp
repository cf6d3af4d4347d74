// Command 3150 through the dispatcher, driven by typed points and keys: its window of run
// settings, the selection filter it sets up, the prompts as pads are picked, the picks'
// highlight, Escape taking back only the last pad, End making the part and its other instance,
// Insert asking only for the prefix, windows of two corners, Escape on no pad ending it, and the
// report of the pads left when it ends.
#include <gtest/gtest.h>

#include "ShellFixture.h"

#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisView.h"
#include "appsvc/LogList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/HotKeys.h"
#include "appsvc/PromptLine.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/PartCatalog.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/Browse.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"
#include "shell/AnalysisViewPort.h"
#include "shell/CommandKeys.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFootprintCommand.h"
#include "shell/WindowDialogs.h"
#include "assembly/parts/PartDeletion.h"
#include "macro/MacroRecorder.h"
#include "stencil/generation/NonPartPads.h"

namespace {

const TPt<int> kPins[] = {{0, 0}, {190000, 0}, {60000, 220000}};
constexpr int kPad = 21;

class SelectFootprintCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(m_apertures->SetShape(kPad, ApShapeRectangle, 60000, 70000, 0, 0));
        // The run settings come from the command's window, which keeps them per kind.
        AppSettings().PutInt(kPartIdSection, "Select No Prompts", 1);
        for (const TPt<int>& at : {TPt<int>(500000, 500000), TPt<int>(1500000, 500000)})
            for (const TPt<int>& pin : kPins)
                ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(at.x + pin.x, at.y + pin.y), kPad, 0, 0, 0, false));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetSelectFootprintWindowMode(false);
        ShellTest::TearDown();
    }
    void Key(int message, int key) { CurrentViewInputHandler()(tagVIEWEVENT{message, key, 0, 0, 0, 1}); }
    void Pin(int k) { Type(500000 + kPins[k].x, 500000 + kPins[k].y); }
    // The command starts taking windows; the filter bar switches it to picks of one pad.
    void StartPicking()
    {
        ASSERT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
        SetSelectFootprintWindowMode(false);
    }
    std::string Prompt() const { return GetPrompt(); }
};

}  // namespace

TEST_F(SelectFootprintCommandTest, PicksEndAndEscape)
{
    StartPicking();
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), kCmdIdentifySelectFootprint);
    EXPECT_EQ(Prompt(), "select pin 1...");
    Pin(0);
    EXPECT_EQ(Prompt(), "select furthest pin from pin 1...");
    Pin(1);
    EXPECT_EQ(Prompt(), "select/deselect pins...[End] or [Insert] when all pins are selected");
    Pin(2);
    Type(5000000, 5000000);  // no pad there
    EXPECT_EQ(SelectedFootprintPads().size(), 3u);
    Key(kMsgKeyDown, kKeyEscape);
    EXPECT_EQ(SelectedFootprintPads().size(), 2u) << "Escape takes back the last pad only";
    EXPECT_TRUE(IsCommandActive());
    Pin(1);
    EXPECT_EQ(SelectedFootprintPads().size(), 1u) << "a second pick of a pad deselects it";
    Pin(1);
    Pin(2);
    Key(kMsgKeyUp, kKeyEndFootprint);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 2u) << "the picked part and its other instance";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "Found 1 additional instances of \"SMD3_1\".");
    EXPECT_TRUE(SelectedFootprintPads().empty());
    EXPECT_EQ(Prompt(), "select pin 1...");
    EXPECT_TRUE(IsCommandActive()) << "the command stays for the next part";
    Key(kMsgKeyDown, kKeyEscape);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(SelectFootprintCommandTest, InsertAsksOnlyForThePrefix)
{
    HeadlessUiPort().PushStringAnswer(std::string("Q"));
    StartPicking();
    for (int k = 0; k < 3; ++k)
        Pin(k);
    Key(kMsgKeyUp, kKeyInsertFootprint);
    const auto asked = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Device Reference Designator Prefix");
    const std::vector<CPartBlock*> parts = m_table->GetPartBlocks();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->RefDes, "Q1");
}

TEST_F(SelectFootprintCommandTest, WindowsOfTwoCorners)
{
    // Even after picks the last time: the command starts in window mode.
    SetSelectFootprintWindowMode(false);
    EXPECT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
    EXPECT_EQ(Prompt(), "enter first point...[End] or [Insert] when all pins are selected");
    Type(400000, 400000);
    EXPECT_EQ(Prompt(), "enter second point...[End] or [Insert] when all pins are selected");
    // Escape drops the pending corner and keeps the command.
    Key(kMsgKeyDown, kKeyEscape);
    EXPECT_EQ(Prompt(), "enter first point...[End] or [Insert] when all pins are selected");
    Type(400000, 400000);
    Type(800000, 800000);
    EXPECT_EQ(SelectedFootprintPads().size(), 3u);
    Key(kMsgKeyUp, kKeyEndFootprint);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 2u);
}

// A window's part is recorded as FOOTPRINTID with the window's corners, which makes the same
// parts again once they are gone; single pads and Insert's prefix are not recorded.
TEST_F(SelectFootprintCommandTest, AWindowsPartIsRecordedAndReplays)
{
    SetSelectFootprintWindowMode(false);
    SetMacroRecording(true);
    EXPECT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
    Type(400000, 400000);
    Type(800000, 800000);
    Key(kMsgKeyUp, kKeyEndFootprint);
    SetMacroRecording(false);
    ASSERT_EQ(m_table->GetPartBlocks().size(), 2u);
    const std::string recorded = MacroRecorderState().text;
    EXPECT_EQ(recorded, "FOOTPRINTID\t\t0.1575, 0.1575, 0.315, 0.315\n");

    EndActiveCommand();
    ASSERT_EQ(DeleteAllPartsUndoable(*m_table), 2);
    ASSERT_TRUE(m_table->GetPartBlocks().empty());
    LoadMacroText("MACRO Main\n" + recorded + "ENDMACRO\n", m_folder.Path() + "/replay.mac");
    ASSERT_EQ(RunMacroByName("Main"), 1);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(m_table->GetPartBlocks().size(), 2u);

    // Picked pads: nothing recorded.
    ASSERT_EQ(DeleteAllPartsUndoable(*m_table), 2);
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    StartPicking();
    for (int k = 0; k < 3; ++k)
        Pin(k);
    Key(kMsgKeyUp, kKeyEndFootprint);
    SetMacroRecording(false);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 2u);
    EXPECT_EQ(MacroRecorderState().text, "");
}

TEST_F(SelectFootprintCommandTest, TwoCornersOfTwoRowsSelectBothRows)
{
    // Two columns of four 3 mm away from the other pads: pin 1 and pin 5 are the picks.
    std::vector<TPt<int>> soic;
    for (int k = 0; k < 4; ++k)
        soic.emplace_back(3000000 - 270000, 3000000 + 190500 - 127000 * k);
    for (int k = 0; k < 4; ++k)
        soic.emplace_back(3000000 + 270000, 3000000 - 190500 + 127000 * k);
    for (const TPt<int>& at : soic)
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(at, kPad, 0, 0, 0, false));
    StartPicking();
    Type(soic[0].x, soic[0].y);
    EXPECT_TRUE(PinsPickedInOrder());
    Type(soic[4].x, soic[4].y);
    EXPECT_EQ(SelectedFootprintPads().size(), 8u);
    EXPECT_FALSE(PinsPickedInOrder()) << "completed, not picked one by one";
    Key(kMsgKeyUp, kKeyEndFootprint);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 1u);
}

namespace {

// The view side of the highlights: which item lists are registered, drawn and taken away.
struct RecordingAnalysisView final : IAnalysisView {
    RecordingAnalysisView() { SetAnalysisView(this); }
    ~RecordingAnalysisView() override { SetAnalysisView(&ProgramAnalysisView()); }
    TRct<int> GetViewRect() override { return TRct<int>(0, 0, 5000000, 5000000); }
    TPt<int> GetClientSize() override { return TPt<int>(800, 800); }
    void SetViewWindow(const TRct<int>&) override {}
    void AutoRedraw() override { ++redraws; }
    void InvalidateRect(const TRct<int>&) override {}
    int AddHighlightProc(const CDbSelectedList* items, int* colour) override
    {
        if (!items || !colour)
            return -1;
        registered.push_back(items);
        return static_cast<int>(registered.size()) - 1;
    }
    bool IsHighlightProcData(int slot, const void* data) override
    {
        return slot >= 0 && slot < static_cast<int>(registered.size()) && registered[static_cast<size_t>(slot)] == data;
    }
    void CallHighlightProc(int, int, int, int) override { ++draws; }
    bool RemoveHighlightProc(int slot) override
    {
        if (slot < 0 || slot >= static_cast<int>(registered.size()) || !registered[static_cast<size_t>(slot)])
            return false;
        registered[static_cast<size_t>(slot)] = nullptr;
        return true;
    }
    void Beep() override {}
    // The lists registered now.
    std::vector<const CDbSelectedList*> Live() const
    {
        std::vector<const CDbSelectedList*> out;
        for (const CDbSelectedList* s : registered)
            if (s)
                out.push_back(s);
        return out;
    }
    std::vector<const CDbSelectedList*> registered;
    int redraws = 0;
    int draws = 0;
};

// The window side of the command: counts the windows and answers as told, the model's OK
// deciding for OK.
struct SelectWindowRecorder final : IWindowDialogs {
    SelectWindowRecorder() : m_before(WindowDialogs()) { SetWindowDialogs(this); }
    ~SelectWindowRecorder() override { SetWindowDialogs(m_before); }
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowPartIdentification(CPartIdDialogModel& model) override
    {
        ++shown;
        caption = model.Caption();
        mode = model.Mode();
        return answer && !model.Ok();
    }
    int shown = 0;
    bool answer = true;
    std::string caption;
    PartIdMode mode = PartIdMode::Library;

private:
    IWindowDialogs* m_before;
};

}  // namespace

TEST_F(SelectFootprintCommandTest, ItsWindowIsTheSelectKindAndCancelStartsNothing)
{
    SelectWindowRecorder windows;
    windows.answer = false;
    EXPECT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
    EXPECT_EQ(windows.shown, 1);
    EXPECT_EQ(windows.caption, "Part Identification (Select Footprint)");
    EXPECT_EQ(windows.mode, PartIdMode::Select);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_NE(CurrentCommand(), kCmdIdentifySelectFootprint);
    windows.answer = true;
    EXPECT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
    EXPECT_EQ(windows.shown, 2);
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), kCmdIdentifySelectFootprint);
}

TEST_F(SelectFootprintCommandTest, TheFilterShowsFlashesOfOneLayerTakenByWindows)
{
    // A second copper layer with pads: the filter still shows the top one alone.
    m_table->GetLayer(2)->Type = LT_BOTTOM;
    ASSERT_TRUE(m_table->GetLayer(2)->AddFlash(TPt<int>(100000, 100000), kPad, 0, 0, 0, false));
    EXPECT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
    const CSelectFilter& filter = CurrentSelectFilter();
    CSelectFilter flashes;
    flashes.SetKinds({ITEM_FLASH});
    EXPECT_EQ(filter.kinds, flashes.kinds);
    EXPECT_EQ(filter.oneLayerOnly, 1);
    ASSERT_GT(filter.layers.size(), 2u);
    EXPECT_NE(filter.layers[0], 0);
    EXPECT_EQ(filter.layers[2], 0);
    EXPECT_NE(filter.mode & kSelectWindow, 0u);
    EXPECT_EQ(Prompt(), "enter first point...[End] or [Insert] when all pins are selected");
    EXPECT_EQ(SelectFilterBar().Caption(), SelectFilterBarCaption("Footprint Identification"));
    // The bar's change to picks restarts the command in pick mode, a pending corner dropped.
    Type(400000, 400000);
    CurrentSelectFilter().mode = kSelectItem;
    RestartSelectFootprint(0);
    EXPECT_EQ(Prompt(), "select pin 1...");
}

TEST_F(SelectFootprintCommandTest, ThePicksAreHighlightedInOneSlotUntilNoneIsLeft)
{
    RecordingAnalysisView view;
    StartPicking();
    EXPECT_TRUE(view.Live().empty()) << "nothing picked, nothing highlighted";
    Pin(0);
    ASSERT_EQ(view.Live().size(), 1u);
    const CDbSelectedList* list = view.Live().front();
    ASSERT_EQ(list->size(), 1u);
    // A copy of the pad on a layer of its own: the design's pad is not touched.
    const CDbItem* copy = (*list)[0].GetItem();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetLayer(), m_table->GetLayer(0));
    ASSERT_EQ(copy->GetType(), ITEM_FLASH);
    EXPECT_EQ(static_cast<const CDbFlash*>(copy)->GetLocation(), TPt<int>(500000, 500000));
    Pin(1);
    EXPECT_EQ(view.registered.size(), 1u) << "registered once";
    EXPECT_EQ(list->size(), 2u);
    const int redraws = view.redraws;
    Key(kMsgKeyDown, kKeyEscape);
    EXPECT_EQ(list->size(), 1u);
    EXPECT_GT(view.redraws, redraws) << "a smaller selection redraws the view";
    Pin(1);
    Pin(2);
    EXPECT_EQ(list->size(), 3u);
    Key(kMsgKeyUp, kKeyEndFootprint);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 2u);
    EXPECT_TRUE(view.Live().empty()) << "the part made, the highlight and its slot go";
    // Picked again and the command ended with it: the slot is given back.
    Pin(0);
    ASSERT_EQ(view.Live().size(), 1u);
    EndActiveCommand();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(view.Live().empty());
}

TEST_F(SelectFootprintCommandTest, PadsOfVanishedPartsAreFreedOnEntry)
{
    CLayer& top = *m_table->GetLayer(0);
    ASSERT_TRUE(top.AddFlash(TPt<int>(3000000, 3000000), kPad, 0, 0, 0, false));
    CItemSlot* slot = top.GetSlot(top.GetSlotCount() - 1);
    ASSERT_TRUE(slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH);
    auto* stale = static_cast<CDbFlash*>(slot->item);
    stale->SetPartId(4711);  // no such part
    EXPECT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
    EXPECT_EQ(stale->GetPartId(), -1);
}

TEST_F(SelectFootprintCommandTest, TheEndReportsThePadsLeftWhenAsked)
{
    struct Case {
        int report;
        size_t listed;  // errors of the non-part pad list; 0: no list
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.report);
        // A lone pad no part takes.
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(3000000 + 1000000 * c.report, 3000000), kPad, 0, 0, 0, false));
        AppSettings().PutInt(kPartIdSection, "Select Find Non-Part Pads", c.report);
        if (CAnalysisErrorList* old = FindErrorList(AnalysisResults(), kNonPartPadListName))
            old->name = StringId("earlier");
        StartPicking();
        Pin(0);
        Pin(1);
        Pin(2);
        Key(kMsgKeyUp, kKeyEndFootprint);
        Key(kMsgKeyDown, kKeyEscape);
        ASSERT_FALSE(IsCommandActive());
        CAnalysisErrorList* list = FindErrorList(AnalysisResults(), kNonPartPadListName);
        if (c.listed == 0) {
            EXPECT_EQ(list, nullptr);
        } else {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(static_cast<size_t>(list->GetCount()), c.listed);
        }
        m_table->DeleteAllPartBlocks();
    }
}

TEST_F(SelectFootprintCommandTest, ThePopUpMenuOffersTheEnd)
{
    StartPicking();
    const std::vector<PopupMenuEntry> keys = CommandKeyMenuEntries(ProgramHotKeys());
    ASSERT_EQ(keys.size(), 2u);  // a separator, then the one key
    EXPECT_EQ(keys[1].text, "Footprint Identification Complete\tEnd");
    // It sends End as released, which makes the part and its other instance.
    const CHotKeyMap entry = ProgramHotKeys().Entries().back();
    EXPECT_EQ(entry.value2, kMsgKeyUp);
    EXPECT_EQ(entry.key, kKeyEndFootprint);
    for (int k = 0; k < 3; ++k)
        Pin(k);
    Key(entry.value2, entry.key);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 2u);
    EXPECT_TRUE(IsCommandActive());
    EndActiveCommand();
    EXPECT_TRUE(CommandKeyMenuEntries(ProgramHotKeys()).empty());
}

// FOOTPRINTID sets the filter up as the command does (flashes of one layer, a window, the bar under
// the command's caption) and takes the window's pads from the layer the filter shows: with the top
// copper shown a window over bottom pads makes nothing; with it hidden the bottom is shown and the
// part is made there.
TEST_F(SelectFootprintCommandTest, TheMacroTakesItsWindowThroughTheCommandsFilter)
{
    CLayer* bottom = m_table->GetLayer(2);
    bottom->Type = LT_BOTTOM;
    bottom->Visibility = 1;
    for (const TPt<int>& pin : kPins)
        ASSERT_TRUE(bottom->AddFlash(TPt<int>(500000 + pin.x, 2540000 + pin.y), kPad, 0, 0, 0, false));
    CSelectFilter& filter = CurrentSelectFilter();
    struct Case {
        bool topShown;
        int status;
        size_t layerShown;
        bool logged;
    } cases[] = {{true, 0, 0, true}, {false, 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topShown);
        m_table->GetLayer(0)->Visibility = c.topShown ? 1 : 0;
        filter.mode = kSelectItem;
        filter.SetKinds({ITEM_DRAW});
        ResetLogList();
        // x 0.15 to 0.32 and y 0.98 to 1.12 inches: the bottom pads alone.
        LoadMacroText("MACRO Main\nSETGLOBAL $st = -1\nFOOTPRINTID 0.15, 0.98, 0.32, 1.12\nSET $st = $$STATUS\n"
                      "ENDMACRO\n",
                      m_folder.Path() + "/footprintid.mac");
        ASSERT_EQ(RunMacroByName("Main"), 1);
        GetDesignEnv().MacroRunning = 0;
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(MacroVariableAt(FindMacroVariable("st")).real, c.status);
        CSelectFilter flashes;
        flashes.SetKinds({ITEM_FLASH});
        EXPECT_EQ(filter.kinds, flashes.kinds);
        EXPECT_EQ(filter.oneLayerOnly, 1);
        EXPECT_NE(filter.mode & kSelectWindow, 0u);
        EXPECT_EQ(filter.mode & kSelectItem, 0u);
        ASSERT_GT(filter.layers.size(), 2u);
        for (size_t n = 0; n < 3; ++n)
            EXPECT_EQ(filter.layers[n] != 0, n == c.layerShown) << n;
        EXPECT_EQ(SelectFilterBar().Caption(), SelectFilterBarCaption("Footprint Identification"));
        bool logged = false;
        for (const tagBXLOG& line : LogEntries())
            logged = logged || line.text.find("FOOTPRINTID: no pads of the select filter's layer in the window; "
                                              "nothing is identified.") != std::string::npos;
        EXPECT_EQ(logged, c.logged);
        size_t onBottom = 0;
        for (const CPartBlock* part : m_table->GetPartBlocks())
            onBottom += part->Top ? 0 : 1;
        EXPECT_EQ(onBottom, c.status == 1 ? 1u : 0u);
    }
}
