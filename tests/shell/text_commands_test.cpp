// Add Text and Edit Text through scripted view events: the text file's lines placed as one text
// item, or a drilled text per line on an NC layer, in one undo frame; the refusals that start
// nothing; the modeless dialog whose Apply starts placing; Edit Text's modify form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StrokeFont.h"
#include "commands/add/DrilledTextDialog.h"
#include "commands/edit/AddText.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/TextDialogs.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/Text.h"
#include "model/TextItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "netshared/Redline.h"
#include "shell/Dispatcher.h"
#include "shell/TextCommands.h"
#include "shell/WindowDialogs.h"

namespace {

// The modeless dialog shown; Edit Text's modify form gets new text and OK.
struct TextDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool OpenTextDialog(CTextDlg& dialog) override
    {
        opened = &dialog;
        dialog.Text = "ONE\r\nTWO";
        return open;
    }
    void CloseTextDialogWindow() override { closed = true; }
    bool ShowText(CTextDlg& dialog) override
    {
        modifyForm = dialog.Modify();
        shownText = dialog.Text;
        dialog.Text = "NEW1\r\nNEW2";
        return ok;
    }
    bool ShowDrilledText(CNCDrilledTextDlg& dialog) override
    {
        drilledCaption = dialog.Caption();
        drilledShown = dialog.Shown().text;
        dialog.SetText("NEW");
        return ok;
    }
    std::string drilledCaption, drilledShown;
    CTextDlg* opened = nullptr;
    bool open = true;
    bool closed = false;
    bool ok = true;
    bool modifyForm = false;
    std::string shownText;
};

class TextCommandsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterTextCommands();
        SetWindowDialogs(&dialogs);
        side.drawingWindow = true;
        CurrentSelectFilter().Reset();
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().CurrentDcode = 10;
        CNCToolTable* tools = m_table->GetLayer(1)->GetNCToolTable();
        ASSERT_NE(tools, nullptr);
        tools->AddSimpleTool(1, NC_TOOL_BOTH, 2540, NC_USAGE_BOTH, 0);
        GetDesignEnv().CurrentTool = 1;
        ASSERT_TRUE(SetUndoEnabled(true));
        tagTEXT& text = GetDesignEnv().Text;
        text.FontType = TEXT_FONT_NONE;
        text.TempFilePath = m_folder / "lines.txt";
        // The last line has no line end: it keeps every character.
        std::ofstream(text.TempFilePath, std::ios::binary) << "FIRST\r\nSECOND\nTHIRD";
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    std::vector<CDbItem*> Items(int layer, int type)
    {
        std::vector<CDbItem*> out;
        CLayer* l = m_table->GetLayer(layer);
        l->ResetBrowser(false);
        for (CDbItem* item = l->BrowseNext(); item; item = l->BrowseNext())
            if (item->GetType() == type)
                out.push_back(item);
        return out;
    }

    TextDialogs dialogs;
    apptest::FakeWindowSide side;
};

}  // namespace

TEST_F(TextCommandsTest, ThreeLinesAreOneTextItemOnGerberAndThreeDrilledTextsOnNc)
{
    ASSERT_TRUE(StartAddText(true));
    EXPECT_EQ("Add Text", GetPromptCommand());
    EXPECT_EQ("enter insertion point...", GetPrompt());
    EXPECT_EQ(1, GetDesignEnv().Text.Pending);
    const int frames = GetUndoCount();
    Type(kInch, kInch);
    const auto texts = Items(0, ITEM_TEXT);
    ASSERT_EQ(1u, texts.size());
    auto* text = dynamic_cast<CDbText*>(texts[0]);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ((std::vector<std::string>{"FIRST", "SECOND", "THIRD"}), text->GetLines());
    EXPECT_EQ(TPt<int>(kInch, kInch), text->GetLocation());
    EXPECT_EQ(10, text->GetDCode());
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Add Text", GetUndoCaption(GetUndoCount() - 1));

    // The command stays; on the NC layer each line is a drilled text at the point.
    GetDesignEnv().ActiveLayer = 1;
    Type(2 * kInch, kInch);
    const auto drilled = Items(1, ITEM_DRILLED_TEXT);
    ASSERT_EQ(3u, drilled.size());
    for (CDbItem* item : drilled)
        EXPECT_EQ(TPt<int>(2 * kInch, kInch), item->GetLocation());
    EXPECT_EQ(frames + 2, GetUndoCount());
    UndoLast(false);
    EXPECT_TRUE(Items(1, ITEM_DRILLED_TEXT).empty());

    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(0, GetDesignEnv().Text.Pending);
}

TEST_F(TextCommandsTest, TheRefusalsStartNothing)
{
    tagTEXT& text = GetDesignEnv().Text;
    const std::string path = text.TempFilePath;
    const struct {
        int fontType;
        std::string path;
        std::string warning;
    } cases[] = {
        {TEXT_FONT_STROKE, path, "stroke font not loaded..."},
        {TEXT_FONT_NONE, "", "Text string/file not specified"},
        {TEXT_FONT_NONE, path + ".missing", "Can't open text file '" + path + ".missing'"},
    };
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        text.FontType = c.fontType;
        text.TempFilePath = c.path;
        EXPECT_FALSE(StartAddText(false));
        EXPECT_FALSE(IsCommandActive());
        ASSERT_EQ(1u, Boxes().size());
        EXPECT_EQ("Warning", Boxes()[0].request.caption);
        EXPECT_EQ(c.warning, Boxes()[0].request.text);
    }
}

TEST_F(TextCommandsTest, TheDialogsApplyStartsPlacingAndCloseEndsIt)
{
    GetDesignEnv().Text.TempFilePath.clear();
    ASSERT_EQ(1, RunCommandOperation(kCmdAddTextItem, 0) ? 1 : 0);
    ASSERT_NE(nullptr, dialogs.opened);
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ("Add Text", GetPromptCommand());
    Type(0, 0);
    const auto texts = Items(0, ITEM_TEXT);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ((std::vector<std::string>{"ONE", "TWO"}), dynamic_cast<CDbText*>(texts[0])->GetLines());
    CloseTextDialog();
    EXPECT_TRUE(dialogs.closed);
    EXPECT_FALSE(IsCommandActive());
    // A dialog that cannot be shown starts nothing.
    dialogs.open = false;
    EXPECT_EQ(2, AddTextCommand());
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(TextCommandsTest, EditTextWaitsForAPickAndRestarts)
{
    ASSERT_TRUE(RunCommandOperation(kCmdEditText, 0));
    EXPECT_EQ("Edit Text", GetPromptCommand());
    EXPECT_EQ("select text...", GetPrompt());
    EXPECT_TRUE(ActiveCommandRestarts());
    // Nothing there: nothing asked, still waiting.
    Type(5 * kInch, 5 * kInch);
    EXPECT_TRUE(dialogs.shownText.empty());
    EXPECT_TRUE(IsCommandActive());
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(TextCommandsTest, EditTextChangesThePickedTextThroughTheModifyForm)
{
    ASSERT_TRUE(LoadStrokeFont(std::string(PRADELIX_TEST_DATA) + "/../../resources/Stroke-Standard.fnt"));
    m_table->GetLayer(0)->SetVisible(1, false);
    CDbText item(10);
    item.AddLine("OLD");
    item.SetFontKind(TEXT_FONT_STROKE);
    item.SetHeight(kInch / 10);
    item.SetTextWidth(kInch / 10);
    item.SetLocation(TPt<int>(kInch, kInch));
    ASSERT_TRUE(m_table->GetLayer(0)->AddItem(&item, SLOT_INDEXED, false, false));
    const TPt<int> inside = Items(0, ITEM_TEXT).at(0)->GetExtents().GetCenter();
    ASSERT_EQ(1, StartEditText(0));
    const int frames = GetUndoCount();
    Type(inside.x, inside.y);
    EXPECT_TRUE(dialogs.modifyForm);
    EXPECT_EQ("OLD", dialogs.shownText);
    auto texts = Items(0, ITEM_TEXT);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ((std::vector<std::string>{"NEW1", "NEW2"}), dynamic_cast<CDbText*>(texts[0])->GetLines());
    EXPECT_EQ(frames + 1, GetUndoCount());
    // Cancel changes nothing; Undo brings the old text back.
    dialogs.ok = false;
    Type(inside.x, inside.y);
    EXPECT_EQ(frames + 1, GetUndoCount());
    UndoLast(false);
    texts = Items(0, ITEM_TEXT);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ((std::vector<std::string>{"OLD"}), dynamic_cast<CDbText*>(texts[0])->GetLines());
}

TEST_F(TextCommandsTest, EditTextChangesADrilledTextThroughItsOwnDialog)
{
    CLayer* nc = m_table->GetLayer(1);
    nc->SetVisible(1, false);
    ASSERT_TRUE(nc->AddDrilledText(TPt<int>(kInch, kInch), "OLD", false, 1, -1, 0, 0, 0, false));
    const TPt<int> inside = Items(1, ITEM_DRILLED_TEXT).at(0)->GetExtents().GetCenter();
    ASSERT_EQ(1, StartEditText(0));
    const int frames = GetUndoCount();
    Type(inside.x, inside.y);
    EXPECT_EQ("OLD", dialogs.drilledShown);
    const auto texts = Items(1, ITEM_DRILLED_TEXT);
    ASSERT_EQ(1u, texts.size());
    EXPECT_STREQ("NEW", dynamic_cast<CDbDrilledText*>(texts[0])->GetText());
    EXPECT_EQ(frames + 1, GetUndoCount());
}

TEST_F(TextCommandsTest, ThePreviewBoxIsMeasuredAgainWhenTheBandIsSetUpAnew)
{
    GetDesignEnv().Text.Height = kInch;
    ASSERT_TRUE(StartAddText(true));
    ASSERT_NE(nullptr, AddTextPreview());
    const TRct<int> before = AddTextPreview()->GetExtents();
    EXPECT_EQ(3 * kInch, before.y2 - before.y1);
    // The settings change while the command runs; the band set up anew measures again.
    GetDesignEnv().Text.Height = 2 * kInch;
    DrawRubberBands(nullptr, 0, 0, kRubberToPixels);
    ASSERT_NE(nullptr, AddTextPreview());
    const TRct<int> after = AddTextPreview()->GetExtents();
    EXPECT_EQ(6 * kInch, after.y2 - after.y1);
    // A text file that cannot be read any more keeps the box there was.
    std::filesystem::remove(GetDesignEnv().Text.TempFilePath);
    DrawRubberBands(nullptr, 0, 0, kRubberToPixels);
    ASSERT_NE(nullptr, AddTextPreview());
    EXPECT_EQ(after, AddTextPreview()->GetExtents());
}

TEST_F(TextCommandsTest, RedlineTextIsTheTextBlockOnTheShadowLayerWithoutUndo)
{
    CLayer* shadow = m_table->GetLayer(0)->GetRedlineLayer();
    ASSERT_NE(nullptr, shadow);
    const int frames = GetUndoCount();
    ASSERT_TRUE(AddRedlineText(kInch, 2 * kInch, shadow));
    std::vector<CDbItem*> items;
    for (int64_t i = 0; i < shadow->GetSlotCount(); ++i)
        if (CDbItem* item = shadow->GetItem(static_cast<int>(i)))
            items.push_back(item);
    ASSERT_EQ(1u, items.size());
    auto* text = dynamic_cast<CDbText*>(items[0]);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ((std::vector<std::string>{"FIRST", "SECOND", "THIRD"}), text->GetLines());
    EXPECT_EQ(TPt<int>(kInch, 2 * kInch), text->GetLocation());
    EXPECT_EQ(GetRedlineDCode(*m_table, 0), text->GetDCode());
    EXPECT_NE(10, text->GetDCode());
    EXPECT_EQ(frames, GetUndoCount());
    // On the layer itself the block takes the current D-code and is one undo step.
    ASSERT_TRUE(AddRedlineTextBlock(3 * kInch, kInch, *m_table->GetLayer(0)));
    const auto texts = Items(0, ITEM_TEXT);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(10, texts[0]->GetDCodeValue());
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Add Text", GetUndoCaption(GetUndoCount() - 1));
    // Without lines nothing is added.
    GetDesignEnv().Text.TempFilePath = m_folder / "none.txt";
    EXPECT_FALSE(AddRedlineText(0, 0, shadow));
    EXPECT_EQ(1, shadow->GetSlotCount());
}

TEST_F(TextCommandsTest, TheBalloonMeasuresTheTextBlockWithItsMargin)
{
    const std::vector<std::string> lines = {"FIRST", "SECOND", "THIRD"};
    const tagTEXTMEASURE plain = MeasureTextLines(lines, GetDesignEnv().Text, false);
    const tagTEXTMEASURE wide = MeasureTextLines(lines, GetDesignEnv().Text, true);
    ASSERT_GT(wide.width, plain.width);
    TPt<int> outline[5];
    long width = 0, height = 0;
    ASSERT_TRUE(GetTextBlockExtent(outline, false, width, height));
    EXPECT_EQ(plain.width, width);
    EXPECT_EQ(plain.height, height);
    const tagBALLOONTEXTEXTENT& e = ComputeBalloonTextExtent(0, outline);
    EXPECT_EQ(wide.width, e.width);
    EXPECT_EQ(wide.height, e.height);
    EXPECT_EQ(outline[0], TPt<int>(0, 0));
    // No text file: nothing to measure.
    GetDesignEnv().Text.TempFilePath.clear();
    EXPECT_FALSE(GetTextBlockExtent(outline, true, width, height));
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, ComputeBalloonTextExtent(0, outline).halfWidth);
}

TEST_F(TextCommandsTest, RedlineAddTextPlacesOnTheShadowLayerUntilTheCommandEnds)
{
    Options().redlining.SetInt("Show Redlining", 0);
    ASSERT_TRUE(RunCommandOperation(kCmdAddRedlineText, 0));
    EXPECT_TRUE(GetEnvironment().RedlineMode);
    EXPECT_EQ(1, Options().redlining.Int("Show Redlining"));
    ASSERT_NE(nullptr, dialogs.opened);
    EXPECT_EQ("Add Redline Text Settings", dialogs.opened->GetSettingsSection());
    ASSERT_TRUE(IsCommandActive());
    const int frames = GetUndoCount();
    Type(kInch, kInch);
    CLayer* shadow = m_table->GetLayer(0)->GetRedlineLayer();
    ASSERT_TRUE(shadow->HasStorage());
    ASSERT_EQ(1, shadow->GetSlotCount());
    auto* text = dynamic_cast<CDbText*>(shadow->GetItem(0));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ((std::vector<std::string>{"ONE", "TWO"}), text->GetLines());
    EXPECT_EQ(GetRedlineDCode(*m_table, 0), text->GetDCode());
    EXPECT_TRUE(Items(0, ITEM_TEXT).empty());
    EXPECT_EQ(frames, GetUndoCount());
    // Escape ends the command and the redline step.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_FALSE(GetEnvironment().RedlineMode);
    // A dialog that does not open ends the step at once; plain Add Text then places on the layer.
    dialogs.open = false;
    RunCommandOperation(kCmdAddRedlineText, 0);
    EXPECT_FALSE(GetEnvironment().RedlineMode);
    EXPECT_FALSE(IsCommandActive());
}
