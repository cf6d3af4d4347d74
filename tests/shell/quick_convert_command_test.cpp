// Quick Conversion: the flash pop-up's item conversion with its undo step, and the interactive
// command that waits for flash after flash and hands its information list on when it ends.
#include "ShellFixture.h"

#include <memory>
#include <string>

#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Settings.h"
#include "shell/CommandState.h"
#include "shell/QuickConvertCommand.h"
#include "shell/ShellOperations.h"
#include "shell/ViewContextMenu.h"
#include "stencil/dialogs/QuickConvert.h"
#include "stencil/dialogs/QuickConvertDlg.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

using namespace shelltest;

// Covers both ways into the flash conversion: the pop-up menu, which converts the one flash under
// the cursor, and the command, which stays active and converts all matching flashes at each pick.
// A scripted window answers the dialog, and queued answers serve the menu and the question about
// replacing matches; both must be in place before the call that asks. Results are read from the
// layer, the aperture list, the undo steps and the analysis lists. One mil is 2540 units.
constexpr int kQuickMil = 2540;

// The window as the user answers it: counted, its caption kept, an edit made, OK or Cancel.
struct ScriptedQuickConvert final : IQuickConvertWindow {
    // The caption is taken before the optional edit runs, so it is the one the dialog opened with.
    // Returning false stands for Cancel.
    bool ShowQuickConvert(CQuickConvertDlg& dialog) override
    {
        ++shown;
        caption = dialog.Caption();
        if (edit)
            edit(dialog);
        return ok;
    }
    int shown = 0;
    bool ok = true;
    std::string caption;
    std::function<void(CQuickConvertDlg&)> edit;
};

class QuickConvertCommandTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // This global points at the fixture's own list, so TearDown has to reset it once no
        // command can use it any more.
        SetDesignApertureList(m_apertures.get());
        top = m_table->GetLayer(0);
        top->Visibility = 1;
        // The D code of this 40 x 20 mil rectangle doubles as the mark of an unconverted flash:
        // the tests compare against it to see whether a conversion took place.
        rect = m_apertures->FindOrAddShape(ApShapeRectangle, 40 * kQuickMil, 20 * kQuickMil, 0, 0, true);
        SetViewWindowRect(TRct<int>(-1000000, -1000000, 1000000, 1000000));
        GetDesignEnv().Grid.GridX = GetDesignEnv().Grid.GridY = 1000;
        ASSERT_TRUE(SetUndoEnabled(true));
        CurrentSelectFilter().Reset();
        CurrentSelectFilter().SetLayers({0});
        SetQuickConvertWindow(&window);
    }
    void TearDown() override
    {
        // The scripted window is a member of the fixture, so the global pointer to it is cleared
        // before the fixture goes away.
        SetQuickConvertWindow(nullptr);
        if (IsCommandActive())
            EndActiveCommand();
        SetDesignApertureList(nullptr);
        ShellTest::TearDown();
    }
    CDbItem* FlashAt(int x, int dcode)
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and compiles only in
        // void functions.
        EXPECT_TRUE(top->AddFlash({x, 0}, dcode, 0, 0, 0, false));
        return top->GetLastItem();
    }
    // Searches the slots by position each time, so that no test keeps an item pointer across a
    // conversion or an undo. Empty slots and items that are no longer live are skipped; with no
    // match the result is null.
    CDbItem* LiveAt(int x) const
    {
        for (int64_t i = 0; i < top->GetSlotCount(); ++i)
            if (CItemSlot* s = top->GetSlot(i); s && s->HasLiveItem() && s->item->GetLocation() == TPt<int>(x, 0))
                return s->item;
        return nullptr;
    }
    void Pick(int x)
    {
        Type(x, 0);
    }
    void StartCommand()
    {
        CurrentSelectFilter().mode = kSelectItem;
        ASSERT_TRUE(RunCommandOperation(kCmdQuickConvert, 0));
        ASSERT_TRUE(IsCommandActive());
        EXPECT_EQ(GetPrompt(), "select flash...");
    }
    void Escape() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1}); }

    ScriptedQuickConvert window;
    CLayer* top = nullptr;
    int rect = -1;
};

TEST_F(QuickConvertCommandTest, PopUpConvertsTheOneFlashTurnedUprightAndUndoBringsItBack)
{
    FlashAt(0, rect);
    FlashAt(300000, rect);  // a twin: item mode leaves it alone
    HeadlessUiPort().PushMenuAnswer(std::string("Quick Convert..."));
    // The menu takes a pixel position, so the flash's world point is converted through the view
    // rectangle set in SetUp.
    ShowViewContextMenu(WorldToPixel(TPt<int>(0, 0)));
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(window.caption, "Item Quick Convert");
    CDbItem* converted = LiveAt(0);
    ASSERT_NE(converted, nullptr);
    const int dcode = converted->GetDCodeValue();
    EXPECT_NE(dcode, rect);
    const CAperture* ap = m_apertures->GetAperture(dcode);
    ASSERT_NE(ap, nullptr);
    // 40 x 20 built as 20 wide and 40 high, turned by 90 degrees: the same opening in place
    EXPECT_EQ(ap->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(ap->GetWidth(), 20 * kQuickMil);
    EXPECT_EQ(ap->GetHeight(), 40 * kQuickMil);
    // Rotation is in thousandths of a degree.
    EXPECT_EQ(ap->GetRotation(), 90000);
    EXPECT_EQ(LiveAt(300000)->GetDCodeValue(), rect);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Quick Convert Flash");

    // After the undo the flash must be back on its old D code; the lookup is made anew.
    UndoLast(false);
    ASSERT_NE(LiveAt(0), nullptr);
    EXPECT_EQ(LiveAt(0)->GetDCodeValue(), rect);
}

TEST_F(QuickConvertCommandTest, CancelInItemModeChangesNothing)
{
    FlashAt(0, rect);
    window.ok = false;
    // Counted before the dialog: a cancelled conversion must not leave an empty undo step behind.
    const int steps = GetUndoCount();
    HeadlessUiPort().PushMenuAnswer(std::string("Quick Convert..."));
    ShowViewContextMenu(WorldToPixel(TPt<int>(0, 0)));
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(LiveAt(0)->GetDCodeValue(), rect);
    EXPECT_EQ(GetUndoCount(), steps);
}

TEST_F(QuickConvertCommandTest, ThermalAndDonutFlashesAreRefusedAndTheCommandWaitsOn)
{
    const int thermal = m_apertures->FindOrAddShape(ApShapeThermal, 60 * kQuickMil, 40 * kQuickMil, 0, 0, true);
    const int donut = m_apertures->FindOrAddShape(ApShapeDonut, 60 * kQuickMil, 40 * kQuickMil, 0, 0, true);
    FlashAt(0, thermal);
    FlashAt(300000, donut);
    StartCommand();
    for (int x : {0, 300000}) {
        // Clears the boxes of the previous round, so that exactly one box, this pick's own, is
        // left to check.
        HeadlessUiPort().Clear();
        Pick(x);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << x;
        EXPECT_EQ(boxes[0].request.caption, "Warning");
        EXPECT_EQ(boxes[0].request.text,
                  "The aperture of the selected flash can not be converted,\nonly Round, Square, Rectangle, Oblong, "
                  "Bullet, Ellipse and Custom apertures can be converted.");
        EXPECT_TRUE(IsCommandActive());
        EXPECT_EQ(GetPrompt(), "select flash...");
    }
    // Both flashes were refused before the dialog was ever shown.
    EXPECT_EQ(window.shown, 0);
    // an empty place: nothing at all
    HeadlessUiPort().Clear();
    // The flashes are 60 mil or 152400 units wide, so the one at 300000 ends at 376200 and this
    // point is clear of it.
    Pick(600000);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(GetPrompt(), "select flash...");
    Escape();
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(QuickConvertCommandTest, EndingAfterConversionsLeavesOneInformationList)
{
    for (int x : {0, 200000, 400000})
        FlashAt(x, rect);
    // Lists are compared with this starting count, not with zero.
    const size_t lists = AnalysisResults().lists.size();
    StartCommand();
    window.edit = [](CQuickConvertDlg& dlg) { dlg.SetAnalysisInfo(true); };
    HeadlessUiPort().PushAnswer(IdYes);
    Pick(0);
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(window.caption, "Stencil Quick Convert");
    EXPECT_TRUE(IsCommandActive());
    // One pick at 0 converted all three flashes, because they share the aperture. This differs
    // from the pop-up, which leaves a twin alone.
    for (int x : {0, 200000, 400000}) {
        ASSERT_NE(LiveAt(x), nullptr) << x;
        EXPECT_NE(LiveAt(x)->GetDCodeValue(), rect) << x;
    }
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Stencil Conversion");
    EXPECT_EQ(QuickConvertTotal(), 3);
    // another flash: converted too; the list holds both runs
    FlashAt(600000, rect);
    // Each run asks again, so the second pick needs an answer of its own.
    HeadlessUiPort().PushAnswer(IdYes);
    Pick(600000);
    EXPECT_EQ(AnalysisResults().lists.size(), lists);  // handed on only at the end
    Escape();
    EXPECT_FALSE(IsCommandActive());
    ASSERT_EQ(AnalysisResults().lists.size(), lists + 1);
    EXPECT_STREQ(AnalysisResults().lists.back()->GetName(), "Quick Conversion Information");
    // Entries count runs, not flashes: two picks converted 3 + 1 = 4 flashes and left two entries.
    EXPECT_EQ(AnalysisResults().lists.back()->GetCount(), 2);
}

TEST_F(QuickConvertCommandTest, EndingWithoutEntriesLeavesNoList)
{
    FlashAt(0, rect);
    const size_t lists = AnalysisResults().lists.size();
    StartCommand();
    window.edit = [](CQuickConvertDlg& dlg) { dlg.SetAnalysisInfo(true); };
    HeadlessUiPort().PushAnswer(IdNo);  // the matches are not replaced
    Pick(0);
    EXPECT_EQ(LiveAt(0)->GetDCodeValue(), rect);
    Escape();
    // The information was switched on, but the refused replacement produced no entry, so ending
    // the command adds no empty list.
    EXPECT_EQ(AnalysisResults().lists.size(), lists);
}

}  // namespace
