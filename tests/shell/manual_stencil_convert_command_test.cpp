// Manual Stencil Conversion from the view: a window around a pad pair or a pick on one pad gives the
// template, the picked shape replaces every match after the question, and ending the command hands
// the information list on.
#include "ShellFixture.h"

#include <memory>
#include <string>

#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ManualStencilConvertCommand.h"
#include "shell/ShellOperations.h"
#include "stencil/StencilFile.h"
#include "stencil/dialogs/StencilShapesDialog.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

using namespace shelltest;

// Design units in a mil: the 40 by 20 mil test pad measures 101,600 by 50,800 units.
constexpr int kManualMil = 2540;

// Plays the user in the shapes window: it notes how many rows were offered, takes the first, asks
// for the analysis and presses Ok. With ok set to false it returns false without calling the
// dialog's Ok.
struct ScriptedShapes final : IStencilShapesWindow {
    bool ShowStencilShapes(CStencilShapesDialog& dialog) override
    {
        ++shown;
        rows = static_cast<int>(dialog.Rows().size());
        dialog.SelectRow(0);
        dialog.generateAnalysis = true;
        return ok && dialog.Ok();
    }
    int shown = 0;
    int rows = 0;
    bool ok = true;
};

// Sets up one visible layer, a rectangular pad aperture and a saved stencil file with two shapes,
// then drives the command by typed points. The shapes window and the clock are scripted, so no
// test waits on a user or on real time.
class ManualStencilConvertTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetApplicationDataFolder(m_folder.Path());
        SetDesignApertureList(m_apertures.get());
        top = m_table->GetLayer(0);
        top->Visibility = 1;
        rect = m_apertures->FindOrAddShape(ApShapeRectangle, 40 * kManualMil, 20 * kManualMil, 0, 0, true);
        SetViewWindowRect(TRct<int>(-10000000, -10000000, 10000000, 10000000));
        // The points typed in these tests are multiples of 1000, so snapping to this grid leaves
        // them where they are.
        GetDesignEnv().Grid.GridX = GetDesignEnv().Grid.GridY = 1000;
        ASSERT_TRUE(SetUndoEnabled(true));
        CurrentSelectFilter().Reset();
        CurrentSelectFilter().SetLayers({0});
        SetStencilShapesWindow(&window);
        SetClock(&clock);
        CStencilFile file;
        // One shape serves pairs and the other single pads, so either kind of template is offered
        // exactly one row and the scripted choice of row 0 is unambiguous.
        for (auto [name, kind] : {std::pair{"PairShape", kShapeRectangle}, std::pair{"OneShape", kShapeOriginal}}) {
            CStencilShape s;
            s.SetKindDefaults(kind, false, true, true);
            s.name = StringId(name);
            s.Mod(kModHeight).method = kModAmount;
            // The reduction gives converted pads a different size and so another aperture than
            // rect, which is what Converted looks for.
            s.Mod(kModHeight).amount = -2 * kManualMil;
            s.Mod(kModWidth).method = kModAmount;
            s.Mod(kModWidth).amount = -2 * kManualMil;
            file.shapes.push_back(s);
        }
        ASSERT_TRUE(file.Save(DefaultStencilInfoPath()));
    }
    void TearDown() override
    {
        // The window and the clock are members of this fixture, so the global pointers to them are
        // cleared before it is destroyed.
        SetStencilShapesWindow(nullptr);
        SetClock(nullptr);
        if (IsCommandActive())
            EndActiveCommand();
        SetDesignApertureList(nullptr);
        SetApplicationDataFolder("");
        ShellTest::TearDown();
    }
    // Counts the live items on the layer whose aperture is no longer rect. It relies on the tests
    // adding only rect flashes: four untouched pads give 0, four replaced ones 4.
    int Converted() const
    {
        int n = 0;
        for (int64_t i = 0; i < top->GetSlotCount(); ++i)
            if (CItemSlot* s = top->GetSlot(i); s && s->HasLiveItem() && s->item->GetDCodeValue() != rect)
                ++n;
        return n;
    }
    // The select mode has to be set before the command starts, since a select group is converted
    // during the start itself. The menu number starts the command, but the running command reports
    // a different one.
    void Start(std::uint32_t mode)
    {
        CurrentSelectFilter().mode = mode;
        ASSERT_TRUE(RunCommandOperation(kCmdManualStencilConvertMenu, 0));
        ASSERT_TRUE(IsCommandActive());
        EXPECT_EQ(CurrentCommand(), kCmdManualStencilConvert);
    }
    void Escape() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1}); }

    ScriptedShapes window;
    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 4), 1000};
    CLayer* top = nullptr;
    int rect = -1;
};

TEST_F(ManualStencilConvertTest, AWindowAroundAPairConvertsEveryPairAndTheEndPublishesTheList)
{
    // Two equal pairs, 500,000 units apart. The window typed below holds only the first, so the
    // second can be converted only by matching the template.
    for (int x : {0, 500000}) {
        top->AddFlash({x, 0}, rect, 0, 0, 0, false);
        top->AddFlash({x, 254000}, rect, 0, 0, 0, false);
    }
    const size_t lists = AnalysisResults().lists.size();
    Start(kSelectWindow);
    EXPECT_EQ(GetPrompt(), "enter first point...");
    Type(-100000, -100000);
    EXPECT_EQ(GetPrompt(), "enter second point...");
    // within the drag delay, or at the anchor, a second point is not taken
    clock.AdvanceMs(499);
    Type(100000, 354000);
    EXPECT_EQ(window.shown, 0);
    // That makes 500 ms since the first point, so the delay is over and the next point is dropped
    // only because it equals the anchor.
    clock.AdvanceMs(1);
    Type(-100000, -100000);
    EXPECT_EQ(window.shown, 0);
    // The question is asked while the second point is being handled, so its answer must be queued
    // first.
    HeadlessUiPort().PushAnswer(IdYes);
    Type(100000, 354000);
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(window.rows, 1);  // a pair: the directional shapes only
    EXPECT_EQ(Converted(), 4);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Stencil Conversion");
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "enter first point...");
    // The command is back at its first point after the conversion, so a single Escape ends it.
    Escape();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
    ASSERT_EQ(AnalysisResults().lists.size(), lists + 1);
    EXPECT_STREQ(AnalysisResults().lists.back()->GetName(), "Stencil Conversion Information");
    // the template is a rule of the information file now
    CStencilFile file;
    ASSERT_TRUE(file.Read(DefaultStencilInfoPath()));
    EXPECT_EQ(file.criteria.size(), 1u);
}

TEST_F(ManualStencilConvertTest, APickTakesOnePadAndEscapeEndsTheCommand)
{
    for (int x : {0, 300000, 600000})
        top->AddFlash({x, 0}, rect, 0, 0, 0, false);
    Start(kSelectItem);
    EXPECT_EQ(GetPrompt(), "select item...");
    // Answering No leaves all three pads alone and the command running, so the next pick can ask
    // again.
    HeadlessUiPort().PushAnswer(IdNo);
    Type(0, 0);
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(window.rows, 1);  // one pad: the single shapes only
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.text, "3 matching pads found.\nReplace?");
    EXPECT_EQ(Converted(), 0);
    HeadlessUiPort().PushAnswer(IdYes);
    Type(300000, 0);
    EXPECT_EQ(Converted(), 3);
    Escape();
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(ManualStencilConvertTest, TheSelectGroupConvertsAtOnceAndTheCommandGoesOnByWindow)
{
    top->AddFlash({0, 0}, rect, 0, 0, 0, false);
    top->AddFlash({300000, 0}, rect, 0, 0, 0, false);
    // Only the first pad is selected. It is the template, and the second pad converts because it
    // matches.
    top->SetItemFlag(top->GetSlot(0)->item, true, SLOT_SELECTED, false);
    HeadlessUiPort().PushAnswer(IdYes);
    Start(kSelectGroup);
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(Converted(), 2);
    // The mode is a set of bits, so only the window bit is tested.
    EXPECT_EQ(CurrentSelectFilter().mode & kSelectWindow, kSelectWindow);
    EXPECT_EQ(GetPrompt(), "enter first point...");
}

TEST_F(ManualStencilConvertTest, TheMacroBlockConvertsWithItsNamedShapeWithoutAsking)
{
    for (int x : {0, 300000, 600000})
        top->AddFlash({x, 0}, rect, 0, 0, 0, false);
    // Read as inches, the GO window reaches 127,000 units each way from the origin. It encloses
    // the first pad, while the next one, at 300,000, lies outside and is converted as a match.
    LoadMacroText("MACRO Main\nCONVERTSTENCILS\nNAME \"OneShape\"\nBY 1\nGO -0.05, -0.05, 0.05, 0.05\nEND\n"
                  "ENDMACRO\n",
                  m_folder / "stencil.mac");
    RunMacroByName("Main");
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The shape comes from NAME, so neither the shapes window nor the replace question appears,
    // and no answer was queued.
    EXPECT_EQ(window.shown, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Converted(), 3);
}

}  // namespace
