// The line-list editor and typing into an edit window.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/edit/EditWindow.h"
#include "commands/edit/LineList.h"
#include "core/Session.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "support/TempFolder.h"

namespace {

using Lines = std::vector<std::string>;

TEST(LineListText, SplitKeepsEveryLineWhateverItsEnd)
{
    struct Case {
        const char* text;
        Lines lines;
    };
    const Case cases[] = {
        {"a\r\nb\nc\r\r\nd", {"a", "b", "c", "d"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"abc", {"abc"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},  // a blank G04 comment stays
        {"\n\n", {"", ""}},
        {"a\r\n\r\r\nb", {"a", "", "b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Lines lines = {"old"};
        EXPECT_EQ(SplitLines(lines, c.text), static_cast<int>(c.lines.size()));
        EXPECT_EQ(lines, c.lines);
    }
    Lines kept = {"kept"};
    EXPECT_EQ(SplitLines(kept, static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(kept, Lines{"kept"});
}

TEST(LineListText, JoinAndSplitGiveTheSameLines)
{
    const Lines lines = {"G04 first*", "", "G04 third*", "  ", ""};
    const std::string text = JoinLines(lines);
    EXPECT_EQ(text, "G04 first*\r\n\r\nG04 third*\r\n  \r\n\r\n");
    Lines back;
    EXPECT_EQ(SplitLines(back, text), 5);
    EXPECT_EQ(back, lines);
    // A line with breaks of its own gives a line per piece; no break stays inside a line.
    EXPECT_EQ(JoinLines({"a\nb", "c\r\nd"}), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(JoinLines({}), "");
}

class LineListEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        SetLineListEditorView(nullptr);
        HeadlessUiPort().Clear();
        ResetSession();
    }
};

// A window that plays the user's part: its steps run on the edit control and the editor.
class ScriptedView : public ILineListEditorView {
public:
    using Step = std::function<void(CLineListEditor&, CEditBuffer&)>;
    std::vector<Step> steps;
    std::vector<std::string> printed;
    int runs = 0;

    void Run(CLineListEditor& editor) override
    {
        ++runs;
        CEditBuffer edit;
        editor.Init(edit);
        EXPECT_EQ(edit.GetText(), editor.Text());
        for (const Step& s : steps) {
            if (editor.GetState() != CLineListEditor::State::Running)
                break;
            s(editor, edit);
        }
    }
    void PrintEditText(const std::string& title, const std::string& text) override { printed.push_back(title + text); }
};

ScriptedView::Step Typed(std::string text)
{
    return [text](CLineListEditor& e, CEditBuffer& w) {
        w.SetSelection(static_cast<long>(w.GetText().size()), -1);
        TypeText(w, text);
        e.OnChange();
    };
}
ScriptedView::Step Command(int id)
{
    return [id](CLineListEditor& e, CEditBuffer&) { e.OnCommand(id); };
}
ScriptedView::Step Close()
{
    return [](CLineListEditor& e, CEditBuffer&) { e.OnClose(); };
}

TEST_F(LineListEditorTest, ListModeEndsBySaveOrLeavesTheList)
{
    struct Case {
        const char* name;
        std::vector<ScriptedView::Step> steps;
        std::vector<int> answers;
        int result;
        Lines lines;
        int questions;
    };
    const Lines start = {"G04 one*", "", "G04 three*"};
    const std::vector<Case> cases = {
        {"save unchanged keeps the empty line", {Command(kEditorSave)}, {}, 3, start, 0},
        {"typed lines",
         {Typed("G04 four*\n\nlast"), Command(kEditorSave)},
         {},
         6,
         {"G04 one*", "", "G04 three*", "G04 four*", "", "last"},
         0},
        {"cancel unchanged asks nothing", {Command(kEditorCancel)}, {}, -1, start, 0},
        {"cancel modified, OK", {Typed("x"), Command(kEditorCancel)}, {IdOk}, -1, start, 1},
        {"cancel modified, Cancel, then save",
         {Typed("x"), Command(kEditorCancel), Command(kEditorSave)},
         {IdCancel},
         4,
         {"G04 one*", "", "G04 three*", "x"},
         1},
        {"close modified, Yes", {Typed("x"), Close()}, {IdYes}, -1, start, 1},
        {"close modified, No, then save",
         {Typed("x"), Close(), Command(kEditorSave)},
         {IdNo},
         4,
         {"G04 one*", "", "G04 three*", "x"},
         1},
        {"restore, OK, then save", {Typed("x"), Command(kEditorRestore), Command(kEditorSave)}, {IdOk}, 3, start, 1},
        {"cut all, undo, save",
         {[](CLineListEditor& e, CEditBuffer& w) {
              w.SetSelection(0, -1);
              e.OnCommand(kEditorCut);
              e.OnChange();
              e.OnCommand(kEditorUndo);
          },
          Command(kEditorSave)},
         {},
         3,
         start,
         0},
        {"copy and paste at the end",
         {[](CLineListEditor& e, CEditBuffer& w) {
              w.SetSelection(0, 8);
              e.OnCommand(kEditorCopy);
              w.SetSelection(static_cast<long>(w.GetText().size()), -1);
              e.OnCommand(kEditorPaste);
              e.OnChange();
          },
          Command(kEditorSave)},
         {},
         4,
         {"G04 one*", "", "G04 three*", "G04 one*"},
         0},
        {"clear the selection",
         {[](CLineListEditor& e, CEditBuffer& w) {
              w.SetSelection(0, 12);
              e.OnCommand(kEditorClear);
              e.OnChange();
          },
          Command(kEditorSave)},
         {},
         1,
         {"G04 three*"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUiPort().Clear();
        for (int a : c.answers)
            HeadlessUiPort().PushAnswer(a);
        ScriptedView view;
        view.steps = c.steps;
        SetLineListEditorView(&view);
        Lines lines = start;
        EXPECT_EQ(EditLineList("Edit G04 Comments - Layer 1", lines, false), c.result);
        EXPECT_EQ(lines, c.lines);
        const auto boxes = HeadlessUiPort().Messages();
        ASSERT_EQ(static_cast<int>(boxes.size()), c.questions);
        for (const auto& b : boxes) {
            EXPECT_EQ(b.request.caption, "Confirm");
            EXPECT_EQ(b.request.text, "Discard edits?");
            EXPECT_EQ(b.request.icon, MsgIcon::Warning);
        }
    }
}

TEST_F(LineListEditorTest, WithoutAWindowTheListStays)
{
    Lines lines = {"a", "", "b"};
    EXPECT_EQ(EditLineList("Copper Area", lines, false), -1);
    EXPECT_EQ(lines, (Lines{"a", "", "b"}));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(LineListEditorTest, FileModeSavesEveryLineAndRemembersTheFile)
{
    pxtest::TempFolder folder("line-list");
    const std::string path = (folder / "report.txt");
    HeadlessUiPort().PushFileAnswer(path);
    HeadlessUiPort().PushFileAnswer(folder / "missing/x.txt");
    ScriptedView view;
    view.steps = {Command(kEditorSave), Command(kEditorPrint), Command(kEditorSave), Command(kEditorCancel)};
    SetLineListEditorView(&view);
    Lines lines = {"Copper Area", "", "Layer 1: 12.5%"};
    EXPECT_EQ(EditLineList("Copper Area", lines, true), -1);
    EXPECT_EQ(lines.size(), 3u);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "Copper Area\n\nLayer 1: 12.5%\n");
    ASSERT_EQ(view.printed.size(), 1u);
    EXPECT_EQ(view.printed[0], "Copper AreaCopper Area\r\n\r\nLayer 1: 12.5%\r\n");
    const auto dialogs = HeadlessUiPort().FileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, "Save File");
    EXPECT_EQ(dialogs[1].folder, folder.Path());
    EXPECT_EQ(dialogs[1].fileName, "report.txt");
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "Can't open " + (folder / "missing/x.txt"));
}

TEST(EditWindowTyping, KeysReachTheWindowAsTheKeyboardSendsThem)
{
    class Recorder : public CEditBuffer {
    public:
        std::string log;
        void KeyDown(EditKey k, int repeat) override
        {
            log += "down" + std::to_string(static_cast<int>(k)) + "x" + std::to_string(repeat) + " ";
            CEditBuffer::KeyDown(k, repeat);
        }
        void KeyUp(EditKey k) override { log += "up" + std::to_string(static_cast<int>(k)) + " "; }
        void Char(char c) override
        {
            log += std::string("char:") + c + " ";
            CEditBuffer::Char(c);
        }
    };
    Recorder w;
    TypeText(w, "a\nb");
    EXPECT_EQ(w.log, "char:a down0x1 up0 char:b ");
    EXPECT_EQ(w.GetText(), "a\r\nb");
    w.log.clear();
    TypeTabs(w, 2);
    TypeBackspace(w, 1);
    EXPECT_EQ(w.log, "char:\t char:\t down1x1 up1 ");
    EXPECT_EQ(w.GetText(), "a\r\nb\t");
}

TEST(EditWindowTyping, CaretLinesColumnsAndSelections)
{
    CEditBuffer w;
    w.SetText("first\r\nsecond line\r\nend");
    SelectInLine(w, 3, 1);
    long column = 0, line = 0;
    GetCaretLineColumn(w, column, line);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 3);
    bool atEnd = false;
    IsCaretAtLineEnd(w, column, line, atEnd);
    EXPECT_FALSE(atEnd);
    GetCaretLineColumn(w, column, line);
    EXPECT_EQ(column, 3);  // stepped back
    TypeEnd(w);
    IsCaretAtLineEnd(w, column, line, atEnd);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(column, 11);
    GetCaretLineColumn(w, column, line);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 11);
    TypeUp(w, 1);
    GetCaretLineColumn(w, column, line);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 5);  // the line above is shorter
    SelectInLine(w, 3, 2);
    TypeEnd(w);
    IsCaretAtLineEnd(w, column, line, atEnd);
    EXPECT_TRUE(atEnd);  // the end of the text
    EXPECT_EQ(line, 2);
    SelectRange(w, 7, 13);
    SelectFromCaret(w, 1, 3);
    long s = 0, e = 0;
    w.GetSelection(s, e);
    EXPECT_EQ(s, 8);
    EXPECT_EQ(e, 10);
    TypeLeft(w, 1);
    TypeRight(w, 2);
    w.GetSelection(s, e);
    EXPECT_EQ(s, 10);
}

TEST(EditWindowTyping, MacroConstants)
{
    struct Case {
        int kind;
        const char* text;
    };
    const Case cases[] = {{0, "$$SSHOMEPLATE"}, {3, "$$SSBULLET"},      {7, "$$SSAPERTURE"}, {18, "$$SSCNOTCH"},
                          {19, "$$SSBULLET"},   {20, "$$SSFIXEDARRAY"}, {21, "$$SSBULLET"},  {-1, "$$SSBULLET"}};
    for (const Case& c : cases) {
        CEditBuffer w;
        TypeStencilShapeKind(w, c.kind, c.kind == 3);
        EXPECT_EQ(w.GetText(), std::string(c.text) + (c.kind == 3 ? "\r\n" : "")) << c.kind;
    }
    CEditBuffer w;
    TypeYesNo(w, true, true);
    TypeYesNo(w, false, false);
    EXPECT_EQ(w.GetText(), "$$YES\r\n$$NO");
}

}  // namespace
