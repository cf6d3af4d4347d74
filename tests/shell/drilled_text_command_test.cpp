// Add Drilled Text through the dispatcher: the dialog (a scripted window), the preview that
// follows the cursor, one undoable item per point on the NC layer, the refusals that add nothing,
// and the end.
#include "ShellFixture.h"

#include "appsvc/PromptLine.h"
#include "commands/add/DrilledTextDialog.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "nc/NcDialogs.h"
#include "nc/tools/NCToolTable.h"
#include "shell/Dispatcher.h"
#include "shell/DrilledTextCommand.h"
#include "shell/WindowDialogs.h"

namespace {

using shelltest::ShellTest;

constexpr int kEsc = 27;

// The dialog as a user fills it: the text and orientation typed, then OK (or Cancel).
struct ScriptedDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowDrilledText(CNCDrilledTextDlg& dialog) override
    {
        // Noted before the answer is looked at, so a cancelled window is counted as well.
        captions.push_back(dialog.Caption());
        if (!ok)
            return false;
        // Reached only on OK. A cancelled dialog returns with the model exactly as it was opened,
        // which is what lets the old text survive.
        dialog.SetText(text);
        dialog.SetVertical(vertical);
        return true;
    }
    bool ok = true;
    // Two lines parted by CR LF. The tests expect the pair to reach the preview, the settings and
    // the item unchanged.
    std::string text = "AB\r\nC";
    bool vertical = true;
    std::vector<std::string> captions;
};

// Prepares layer index 1 as the active NC layer with two tools: tool 1 drills and can be used at
// once, tool 2 mills and makes the command ask first.
class DrilledTextCommandTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetWindowDialogs(&m_dialogs);
        m_tools = m_table->GetLayer(1)->GetNCToolTable();
        ASSERT_NE(m_tools, nullptr);
        m_tools->SetTableType(NC_TOOL_DRILL);
        m_tools->AddSimpleTool(1, NC_TOOL_DRILL, 2540, NC_USAGE_BOTH, 0);
        m_tools->AddSimpleTool(2, NC_TOOL_MILL, 5080, NC_USAGE_BOTH, 0);
        GetDesignEnv().ActiveLayer = 1;
        GetDesignEnv().CurrentTool = 1;
        // The tests count undo frames, so undo has to be on before the first point.
        ASSERT_TRUE(SetUndoEnabled(true));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    // The point travels in the shared AbsCoords and the event's own position stays zero, so the
    // coordinates have to be set before the handler is called. A command must be active to receive
    // it.
    static void Typed(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    }
    // Walks the slots in order and skips those without a live item, so an undone text drops out
    // and the rest come back in the order they were added. The pointers belong to the layer; fetch
    // them again after a change.
    std::vector<const CDbDrilledText*> Texts() const
    {
        std::vector<const CDbDrilledText*> out;
        CLayer* nc = m_table->GetLayer(1);
        for (int64_t i = 0; i < nc->GetSlotCount(); ++i)
            if (CItemSlot* s = nc->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_DRILLED_TEXT)
                out.push_back(static_cast<const CDbDrilledText*>(s->item));
        return out;
    }

    ScriptedDialogs m_dialogs;
    CNCToolTable* m_tools = nullptr;
};

}  // namespace

TEST_F(DrilledTextCommandTest, EachPointAddsOneUndoableItemUntilCancelled)
{
    EXPECT_TRUE(CanDispatchCommand(1292));
    const int undoBefore = GetUndoCount();
    ASSERT_EQ(DispatchCommand(1292), 1);
    EXPECT_EQ(m_dialogs.captions, (std::vector<std::string>{"Add Drilled Text"}));
    ASSERT_TRUE(IsCommandActive());
    // The menu number 1292 starts the command that runs under 1360. Dispatching 1360 itself on an
    // NC layer ends in the same command, as the next test shows.
    EXPECT_EQ(CurrentCommand(), 1360);
    EXPECT_EQ(GetPromptCommand(), "Add Drilled Text");
    EXPECT_EQ(GetPrompt(), "enter insertion point...");
    EXPECT_EQ(RubberBandCount(), 1);
    ASSERT_NE(DrilledTextPreview(), nullptr);
    EXPECT_STREQ(static_cast<const CDbDrilledText*>(DrilledTextPreview())->GetText(), "AB\r\nC");
    // The dialog's values are kept for the next time.
    EXPECT_EQ(DrilledTextSettings().text, "AB\r\nC");
    EXPECT_TRUE(DrilledTextSettings().vertical);

    Typed(100000, 200000);
    Typed(300000, 200000);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->GetLocation(), TPt<int>(100000, 200000));
    EXPECT_EQ(texts[1]->GetLocation(), TPt<int>(300000, 200000));
    EXPECT_STREQ(texts[0]->GetText(), "AB\r\nC");
    EXPECT_TRUE(texts[0]->IsVertical());
    EXPECT_EQ(texts[0]->GetTool(), 1);
    // One frame for each point, so a single undo takes back one text and not the whole run of the
    // command.
    ASSERT_EQ(GetUndoCount(), undoBefore + 2);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Drilled Text");
    // The last point is the reference of relative entry.
    EXPECT_EQ(GetDesignEnv().AbsCoords.x, 300000);
    EXPECT_TRUE(IsCommandActive());

    // Undo removes only the second text and does not end the command; Escape does that below.
    UndoLast(false);
    EXPECT_EQ(Texts().size(), 1u);

    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, kEsc, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(RubberBandCount(), 0);
    EXPECT_EQ(DrilledTextPreview(), nullptr);
    EXPECT_EQ(GetPrompt(), "");
    // -1 means that no command is current.
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(DrilledTextCommandTest, AddTextOnAnNcLayerRunsIt)
{
    ASSERT_EQ(DispatchCommand(1360), 1);
    EXPECT_EQ(m_dialogs.captions.size(), 1u);
    EXPECT_TRUE(IsCommandActive());
}

TEST_F(DrilledTextCommandTest, CancelledDialogStartsNothingAndKeepsTheOldText)
{
    // Set in the stored settings, not in the dialog. Had the cancelled dialog been stored, this
    // would have become the scripted text.
    DrilledTextSettings().text = "OLD";
    m_dialogs.ok = false;
    // The dispatcher still returns 1: the command was handled, even though the user backed out.
    ASSERT_EQ(DispatchCommand(1292), 1);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(RubberBandCount(), 0);
    EXPECT_EQ(DrilledTextSettings().text, "OLD");
}

TEST_F(DrilledTextCommandTest, ANonNcLayerIsRefusedAndTheCommandGoesOn)
{
    ASSERT_EQ(DispatchCommand(1292), 1);
    // The layer changes after the command has started, so the refusal has to come from a check
    // made at each point.
    GetDesignEnv().ActiveLayer = 0;
    Typed(0, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.caption, "Warning");
    EXPECT_EQ(Boxes()[0].request.text, "Active layer is not \"Drill\" type.");
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(m_table->GetLayer(0)->GetLastItem() == nullptr);
    EXPECT_TRUE(IsCommandActive());
}

TEST_F(DrilledTextCommandTest, AMillToolIsMadeBothOnlyAfterYes)
{
    ASSERT_EQ(DispatchCommand(1292), 1);
    GetDesignEnv().CurrentTool = 2;
    // The question is asked inside the Typed call, so its answer has to be queued beforehand.
    HeadlessUiPort().PushAnswer(IdNo);
    Typed(0, 0);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(m_tools->FindTool(2)->type, NC_TOOL_MILL);

    HeadlessUiPort().PushAnswer(IdYes);
    Typed(0, 0);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0]->GetTool(), 2);
    // Yes widens the tool and also the table, which was set up as a drill table. After No the tool
    // was still a mill.
    EXPECT_EQ(m_tools->FindTool(2)->type, NC_TOOL_BOTH);
    EXPECT_EQ(m_tools->GetType(), NC_TOOL_BOTH);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].request.caption, "Confirm");
}

TEST_F(DrilledTextCommandTest, AnEmptyTextPreviewsAsAQuestionMarkAndAddsEmpty)
{
    m_dialogs.text = "";
    ASSERT_EQ(DispatchCommand(1292), 1);
    ASSERT_NE(DrilledTextPreview(), nullptr);
    // The question mark belongs to the preview alone, giving the cursor something to carry; the
    // item placed below has an empty text.
    EXPECT_STREQ(static_cast<const CDbDrilledText*>(DrilledTextPreview())->GetText(), "?");
    Typed(0, 0);
    ASSERT_EQ(Texts().size(), 1u);
    const char* text = Texts()[0]->GetText();
    EXPECT_TRUE(text == nullptr || *text == '\0');
}

TEST_F(DrilledTextCommandTest, ThePreviewTakesANewToolWhenTheToolChanges)
{
    ASSERT_EQ(DispatchCommand(1292), 1);
    EXPECT_EQ(DrilledTextPreview()->GetTool(), 1);
    GetDesignEnv().CurrentTool = 2;
    // Setting CurrentTool does not touch the preview by itself. The next mouse move makes it
    // follow.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgMouseMove, 0, 0, 10, 10, 1});
    EXPECT_EQ(DrilledTextPreview()->GetTool(), 2);
}
