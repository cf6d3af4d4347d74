// The macro developer window on the offscreen platform: its panes and texts, saving and its
// refusals, the debugger stepping through a macro, the watches and a dropped keyword, and a macro
// written, saved and run against the demo design.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include "MainFrameFixture.h"
#include "app/AboutDialog.h"
#include "app/MacroDeveloperWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/KeywordInfo.h"
#include "macro/Keywords.h"
#include "macro/Macro.h"
#include "macro/MacroDeveloper.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/Startup.h"

namespace {

constexpr int kIdCancel = 2;
constexpr int kIdNo = 7;

class MacroDeveloperWindowTest : public MainFrameFixture {
protected:
    MacroDeveloperWindowTest() : MainFrameFixture("macro-developer-window") {}
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // The program's own commands, as the window program registers them.
        m_frame->RegisterCommands(true);
    }
    void TearDown() override
    {
        if (CMacroDeveloperWindow* w = CMacroDeveloperWindow::Instance()) {
            w->TextView()->document()->setModified(false);
            delete w;
        }
        MainFrameFixture::TearDown();
    }
    CMacroDeveloperWindow* Open()
    {
        DispatchCommand(2010);
        CMacroDeveloperWindow* w = CMacroDeveloperWindow::Instance();
        EXPECT_NE(w, nullptr);
        return w;
    }
    static std::string Selected(const CMacroDeveloperWindow& w)
    {
        return w.TextView()->textCursor().selectedText().toStdString();
    }
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            texts.push_back(m.request.caption + "|" + m.request.text);
        return texts;
    }
    // At every pause: look, then act; the presses run from the nested loop as a click would.
    static void WhilePaused(std::function<void(int pause)> act)
    {
        auto* timer = new QTimer(qApp);
        auto count = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [act, count] {
            if (MacroDebugState().paused && !MacroDebugState().continuePressed && !MacroDebugState().stepPressed &&
                !MacroDebugState().stopPressed)
                act((*count)++);
        });
        timer->start(5);
        s_timers.push_back(timer);
    }
    static void StopTimers()
    {
        for (QTimer* t : s_timers)
            delete t;
        s_timers.clear();
    }
    static inline std::vector<QTimer*> s_timers;
};

TEST_F(MacroDeveloperWindowTest, OpensWithItsPanesAndTemplate)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Pradelix Macro Developer");
    EXPECT_EQ(w->Text(), "MACRO MacroName\n\nENDMACRO\n");
    EXPECT_EQ(w->TextView()->textCursor().blockNumber(), 1);
    EXPECT_FALSE(w->TextView()->document()->isModified());
    EXPECT_EQ(w->TextView()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Two rows of two panes each.
    ASSERT_EQ(w->Splitter()->count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(qobject_cast<QSplitter*>(w->Splitter()->widget(i))->count(), 2);
    EXPECT_EQ(w->KeywordList()->topLevelItemCount(), MacroKeywordInfoCount());
    EXPECT_EQ(w->KeywordList()->headerItem()->text(0).toStdString(), "Macro Keyword");
    EXPECT_EQ(w->UserWatch()->topLevelItemCount(), 4);
    ASSERT_GT(w->SystemWatch()->topLevelItemCount(), 5);
    for (int i = 0; i < w->SystemWatch()->topLevelItemCount(); ++i)
        EXPECT_EQ(w->SystemWatch()->topLevelItem(i)->text(1).toStdString(), "(not set)");
    // A second open shows the same window.
    DispatchCommand(2010);
    EXPECT_EQ(CMacroDeveloperWindow::Instance(), w);
}

TEST_F(MacroDeveloperWindowTest, NewSelectsThePlaceholderAndAsksAboutChanges)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->New();
    EXPECT_EQ(w->Text(), "MACRO (Put macro name here)\n\nENDMACRO\n");
    EXPECT_EQ(Selected(*w), "(Put macro name here)");
    EXPECT_EQ(w->StatusPane()->text().toStdString(), "Ln 1, Col 28");
    // Typing replaces it.
    w->TextView()->insertPlainText("Flash");
    EXPECT_EQ(w->Text(), "MACRO Flash\n\nENDMACRO\n");
    // A modified untitled text: Cancel keeps it, No drops it.
    HeadlessUiPort().PushAnswer(kIdCancel);
    w->New();
    EXPECT_EQ(w->Text(), "MACRO Flash\n\nENDMACRO\n");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Pradelix Macro Developer|Save changes to '(Untitled)'?");
    HeadlessUiPort().PushAnswer(kIdNo);
    w->New();
    EXPECT_EQ(w->Text(), "MACRO (Put macro name here)\n\nENDMACRO\n");
}

TEST_F(MacroDeveloperWindowTest, SavingAndItsRefusals)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    // Run on an untitled text whose Save dialog is cancelled.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    w->Run();
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Pradelix Macro Developer|Macro file not saved--not running macro");

    // Save into the test folder takes the path into the title.
    const std::string path = m_folder / "a.mac";
    HeadlessUiPort().PushFileAnswer(path);
    EXPECT_TRUE(w->Save());
    EXPECT_EQ(w->windowTitle().toStdString(), path + " - Pradelix Macro Developer");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "MACRO MacroName\n\nENDMACRO\n");

    // A read-only file is not written.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    w->TextView()->insertPlainText("x");
    EXPECT_FALSE(w->Save());
    EXPECT_FALSE(w->Model().saveSucceeded);
    const std::string box = Boxes().back();
    EXPECT_EQ(box.rfind("Macro Developer|Could not save macro file:  ", 0), 0u) << box;
    EXPECT_GT(box.size(), std::string("Macro Developer|Could not save macro file:  \n").size());
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "MACRO MacroName\n\nENDMACRO\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST_F(MacroDeveloperWindowTest, BeautifyAndLoad)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    const std::string path = m_folder / "b.mac";
    std::ofstream(path, std::ios::binary) << "MACRO B\nIF 1\nSET $a = 1\nELSE\nSET $a = 2\nEND\nENDMACRO\n";
    ASSERT_TRUE(w->LoadFile(path));
    EXPECT_EQ(w->TextView()->textCursor().position(), 0);
    w->Beautify();
    EXPECT_EQ(w->Text(), "MACRO B\n\tIF 1\n\t\tSET $a = 1\n\tELSE\n\t\tSET $a = 2\n\tEND\nENDMACRO\n");
    EXPECT_FALSE(w->TextView()->document()->isModified());
    // A file that cannot be read keeps the text and the path.
    EXPECT_FALSE(w->LoadFile(m_folder / "none.mac"));
    EXPECT_EQ(w->Model().path, path);
    // An empty file gives an empty text.
    std::ofstream(m_folder / "empty.mac", std::ios::binary);
    ASSERT_TRUE(w->LoadFile(m_folder / "empty.mac"));
    EXPECT_EQ(w->Text(), "");
}

TEST_F(MacroDeveloperWindowTest, DroppedAbsGetsItsSyntaxSelected)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    // The text view took the keyword at the caret on the empty middle line.
    w->TextView()->insertPlainText("ABS");
    w->KeywordDropped("ABS");
    EXPECT_EQ(w->Text(), "MACRO MacroName\nABS <numeric variable> = <expression>\nENDMACRO\n");
    EXPECT_EQ(Selected(*w), "<numeric variable> = <expression>");
    // Dropped inside a line: onto a new line above it.
    QTextCursor c = w->TextView()->textCursor();
    c.setPosition(9);  // "MACRO Mac|roName"
    w->TextView()->setTextCursor(c);
    w->TextView()->insertPlainText("SET");
    w->KeywordDropped("SET");
    const std::string syntax = MacroKeywordInfoAt(FindMacroKeywordInfo("SET")).syntax;
    EXPECT_EQ(w->Text().substr(0, 5 + syntax.size()), "SET " + syntax + "\n");
    EXPECT_EQ(w->Text().substr(5 + syntax.size(), 16), "MACRO MacroName\n");
    EXPECT_EQ(Selected(*w), syntax);
}

TEST_F(MacroDeveloperWindowTest, DroppedCommandBlockWithParameterDialogs)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    const int row = FindMacroKeywordInfo("EXPORTGERBER");
    ASSERT_GE(row, 0);
    ASSERT_NE(MacroKeywordInfoAt(row).commandId, 0);
    const tagDESIGNENV before = GetDesignEnv();
    w->TextView()->insertPlainText("EXPORTGERBER");
    w->KeywordDropped("EXPORTGERBER");
    // The keyword's block replaces the dropped word: its line, the settings, END.
    const std::string text = w->Text();
    EXPECT_EQ(text.rfind("MACRO MacroName\nEXPORTGERBER\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nEND\n", 28), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 10), "\nENDMACRO\n");
    // Nothing was exported and the design's record is as it was.
    EXPECT_EQ(GetDesignEnv().DesignName, before.DesignName);
    EXPECT_EQ(GetDesignEnv().Modified, before.Modified);
    EXPECT_EQ(GetDesignEnv().MacroRunning, 0);
}

TEST_F(MacroDeveloperWindowTest, DroppedAutoDrawnPadsWritesItsSettings)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->TextView()->insertPlainText("AUTODRAWNPADS");
    w->KeywordDropped("AUTODRAWNPADS");
    const std::string text = w->Text();
    EXPECT_EQ(text.rfind("MACRO MacroName\nAUTODRAWNPADS\n", 0), 0u) << text;
    for (const char* line : {"ControlLayer\t", "ConversionLayers\n", "EndConversionLayers\n", "UseCustom\t"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.substr(text.size() - 10), "\nENDMACRO\n");
}

TEST_F(MacroDeveloperWindowTest, GoToMovesTheCaretToAnExistingLine)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    HeadlessUiPort().PushStringAnswer(std::string("3"));
    w->Action("goTo")->trigger();
    EXPECT_EQ(w->TextView()->textCursor().blockNumber(), 2);
    EXPECT_EQ(w->TextView()->textCursor().positionInBlock(), 0);
    // A line past the end, and a number out of the dialog's range, leave the caret.
    HeadlessUiPort().PushStringAnswer(std::string("9"));
    w->Action("goTo")->trigger();
    EXPECT_EQ(w->TextView()->textCursor().blockNumber(), 2);
    HeadlessUiPort().PushStringAnswer(std::string("0"));
    w->Action("goTo")->trigger();
    EXPECT_EQ(w->TextView()->textCursor().blockNumber(), 2);
    HeadlessUiPort().PushStringAnswer(std::string("1"));
    w->Action("goTo")->trigger();
    EXPECT_EQ(w->TextView()->textCursor().blockNumber(), 0);
}

TEST_F(MacroDeveloperWindowTest, RecordingShowsInTheTitleAndTheText)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetText("", false);
    SetMacroRecording(true);
    MacroRecorderState().text += "ZOOMALL\n";
    w->Sync();
    EXPECT_EQ(w->windowTitle().toStdString(), "Pradelix Macro Developer (Recording)");
    EXPECT_EQ(w->Text(), "ZOOMALL\n");
    // Run, Step and Beautify wait until recording ends.
    EXPECT_FALSE(w->Action("run")->isEnabled());
    EXPECT_FALSE(w->Action("step")->isEnabled());
    EXPECT_FALSE(w->Action("beautify")->isEnabled());
    SetMacroRecording(false);
    w->Sync();
    EXPECT_EQ(w->windowTitle().toStdString(), "Pradelix Macro Developer");
    EXPECT_TRUE(w->Action("run")->isEnabled());
}

int KeywordId(const char* keyword) { return MacroKeywordAt(FindKeywordIndexByName(keyword, true)).id; }

TEST_F(MacroDeveloperWindowTest, RecordOpensTheDeveloperMinimisedAndRecordAgainEndsTheOpenCommand)
{
    ASSERT_EQ(CMacroDeveloperWindow::Instance(), nullptr);
    DispatchCommand(504);
    CMacroDeveloperWindow* w = CMacroDeveloperWindow::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(MacroRecorderState().recording);
    EXPECT_EQ(w->windowTitle().toStdString(), "Pradelix Macro Developer (Recording)");
    // The recorder types at the caret: here the empty middle line of the open template.
    RecordMacroPoint(KeywordId("VIEWPAN"), false, 2540000, 5080000, 10);
    w->Sync();
    EXPECT_EQ(w->Text(), "MACRO MacroName\nVIEWPAN\t\t1, 2\nENDMACRO\n");
    // Record again: the open command ends (its line break) and recording stops.
    DispatchCommand(504);
    EXPECT_FALSE(MacroRecorderState().recording);
    EXPECT_EQ(MacroRecorderState().openKeyword, -1);
    EXPECT_EQ(w->Text(), "MACRO MacroName\nVIEWPAN\t\t1, 2\n\nENDMACRO\n");
    EXPECT_EQ(w->windowTitle().toStdString(), "Pradelix Macro Developer");
    // With the developer open, Record does not open another one and leaves its state alone.
    DispatchCommand(504);
    EXPECT_EQ(CMacroDeveloperWindow::Instance(), w);
    EXPECT_TRUE(MacroRecorderState().recording);
    EXPECT_EQ(w->windowTitle().toStdString(), "Pradelix Macro Developer (Recording)");
    DispatchCommand(504);
}

TEST_F(MacroDeveloperWindowTest, ClosingWithACommandOpenTypesItsEndFirst)
{
    DispatchCommand(504);
    CMacroDeveloperWindow* w = CMacroDeveloperWindow::Instance();
    ASSERT_NE(w, nullptr);
    w->SetText("", false);
    // A command whose settings block is written stays open until something ends it.
    RecordMacroCommand(KeywordId("SELECTGROUP"));
    RecordMacroSettingsBlock(KeywordId("SELECTGROUP"), KeywordId("ACTIVELAYER"));
    ASSERT_TRUE(MacroRecorderState().lineOpen);
    w->Sync();
    const std::string open = w->Text();
    ASSERT_EQ(open.rfind("SELECTGROUP\n", 0), 0u) << open;
    EXPECT_EQ(open.find("END"), std::string::npos);
    // The save question is answered No: the window goes, and the text it asked about had END.
    HeadlessUiPort().PushAnswer(kIdNo);
    EXPECT_TRUE(w->close());
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Pradelix Macro Developer|Save changes to '(Untitled)'?");
    EXPECT_EQ(w->Text(), open + "END\n");
    EXPECT_FALSE(MacroRecorderState().lineOpen);
    delete w;
    EXPECT_EQ(CMacroDeveloperWindow::Instance(), nullptr);
    // The window gone, recording is off: nothing is typed any more.
    EXPECT_FALSE(MacroRecorderState().recording);
    const size_t before = MacroRecorderState().text.size();
    RecordMacroCommand(KeywordId("VIEWALL"));
    EXPECT_EQ(MacroRecorderState().text.size(), before);
}

TEST_F(MacroDeveloperWindowTest, StepsThroughAMacroAndRunsIt)
{
    ASSERT_TRUE(InitializeProgram());
    const std::string demo = std::string(PRADELIX_RESOURCE_DIR) + "/demo/arena_top_12-12-F_Mask.gts";
    ASSERT_EQ(OpenDocument(demo, *GetLayerTable()), DocumentOpen::Opened);
    CLayer* layer = GetLayerTable()->GetLayer(GetDesignEnv().ActiveLayer);
    ASSERT_NE(layer, nullptr);
    auto count = [layer] {
        int n = 0;
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            n += item->GetType() == ITEM_FLASH;
        return n;
    };
    const int before = count();

    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetText("MACRO AddOne\nADDFLASH 0.5, 0.5\nENDMACRO\n", true);
    const std::string path = m_folder / "flash.mac";
    HeadlessUiPort().PushFileAnswer(path);
    w->Run();
    EXPECT_EQ(count(), before + 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    w->Sync();
    EXPECT_FALSE(w->TextView()->isReadOnly());

    // A watch on $STATUS typed into the first user row (the edit gets its "$").
    w->UserWatch()->topLevelItem(0)->setText(0, "$$STATUS");
    w->Sync();
    EXPECT_EQ(w->UserWatch()->topLevelItem(0)->text(0).toStdString(), "$$STATUS");
    EXPECT_EQ(w->UserWatch()->topLevelItemCount(), 4);

    // Step: every line paused at with it selected, the watch showing the status so far.
    std::vector<std::string> lines;
    std::vector<std::string> status;
    WhilePaused([&](int) {
        lines.push_back(Selected(*w));
        status.push_back(w->UserWatch()->topLevelItem(0)->text(1).toStdString() + "=" +
                         QString::number(MacroStatus()).toStdString());
        w->Step();
    });
    w->Step();
    StopTimers();
    EXPECT_EQ(lines, (std::vector<std::string>{"MACRO AddOne", "ADDFLASH 0.5, 0.5", "ENDMACRO"}));
    // The watch shows the status as it stands at each pause.
    EXPECT_EQ(status, (std::vector<std::string>{"0=0", "0=0", "0=0"}));
    EXPECT_EQ(count(), before + 2);
    w->Sync();
    EXPECT_FALSE(MacroDebugState().stepMode);

    // Run while paused: the rest runs without stopping.
    WhilePaused([&](int) { w->Run(); });
    w->Step();
    StopTimers();
    EXPECT_EQ(count(), before + 3);
    w->Sync();

    // Stop while paused before ADDFLASH: no flash.
    WhilePaused([&](int pause) {
        if (pause == 0)
            w->Step();
        else
            w->Stop();
    });
    w->Step();
    StopTimers();
    EXPECT_EQ(count(), before + 3);
    EXPECT_EQ(LastMacroError(), kMacroUserStopped);
    w->Sync();

    // A quit during a pause stops the macro.
    WhilePaused([&](int) { QCoreApplication::exit(0); });
    w->Step();
    StopTimers();
    EXPECT_EQ(count(), before + 3);
    EXPECT_EQ(LastMacroError(), kMacroStopped);
    EXPECT_EQ(GetDesignEnv().MacroRunning, 0);
    // That quit was the application's: an application loop takes it here, or every later modal
    // loop of this test process would end at once.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(MacroDeveloperWindowTest, PrintsTheTextIntoAPdfFile)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetText("MACRO Tabs\n\tIF 1\n\t\tABS $a = 1\n\tEND\nENDMACRO\n", false);
    const std::string pdf = m_folder / "macro.pdf";
    EXPECT_TRUE(w->Print(pdf));
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    // The text and its modified flag are left as they were.
    EXPECT_EQ(w->Text(), "MACRO Tabs\n\tIF 1\n\t\tABS $a = 1\n\tEND\nENDMACRO\n");
    EXPECT_FALSE(w->TextView()->document()->isModified());

    // A folder that is not there: no file, false.
    const std::string nowhere = m_folder / "missing/macro.pdf";
    EXPECT_FALSE(w->Print(nowhere));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    ASSERT_NE(w->Action("print"), nullptr);
    EXPECT_TRUE(w->Action("print")->isEnabled());
}

TEST_F(MacroDeveloperWindowTest, FindNextSelectsMatchesAndWraps)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    // 0 abc, 4 ABC, 8 abcd, 13 abc (line two)
    const std::string text = "abc ABC abcd\nabc";
    struct Case {
        const char* name;
        tagMACROFIND find;
        std::vector<int> starts;  // the selection's start after each Find Next; -1 none found
    };
    const std::vector<Case> cases = {
        {"any case, any word", {"abc", false, false}, {0, 4, 8, 13, 0}},
        {"case", {"abc", true, false}, {0, 8, 13, 0}},
        {"case, whole words", {"abc", true, true}, {0, 13, 0}},
        {"upper, whole words", {"ABC", true, true}, {4, 4}},
        {"nowhere", {"xyz", false, false}, {-1}},
        {"nothing to find", {"", false, false}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->SetText(text, false);
        QTextCursor start = w->TextView()->textCursor();
        start.setPosition(0);
        w->TextView()->setTextCursor(start);
        for (const int expected : c.starts) {
            EXPECT_EQ(w->FindNext(c.find), expected >= 0);
            const QTextCursor at = w->TextView()->textCursor();
            if (expected >= 0) {
                EXPECT_EQ(at.selectionStart(), expected);
                EXPECT_EQ(at.selectedText().toStdString().size(), c.find.what.size());
            } else {
                EXPECT_FALSE(at.hasSelection());
                EXPECT_EQ(at.position(), 0);
            }
        }
        EXPECT_EQ(w->Text(), text);
    }
}

TEST_F(MacroDeveloperWindowTest, ReplaceOneAndAll)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    const tagMACROFIND find{"abc", true, true};

    // Replace with a selection that is no match only finds; on a match it replaces and goes on.
    w->SetText("abc abcd abc", false);
    QTextCursor c = w->TextView()->textCursor();
    c.setPosition(0);
    w->TextView()->setTextCursor(c);
    EXPECT_TRUE(w->ReplaceNext(find, "x"));
    EXPECT_EQ(w->Text(), "abc abcd abc");
    EXPECT_EQ(w->TextView()->textCursor().selectionStart(), 0);
    EXPECT_TRUE(w->ReplaceNext(find, "x"));
    EXPECT_EQ(w->Text(), "x abcd abc");
    EXPECT_EQ(w->TextView()->textCursor().selectionStart(), 7);

    // Replace All: a replacement that holds what it replaces ends; one undo puts everything back.
    w->SetText("abc abcd\nabc", false);
    EXPECT_EQ(w->ReplaceAll(find, "abc abc"), 2);
    EXPECT_EQ(w->Text(), "abc abc abcd\nabc abc");
    EXPECT_TRUE(w->TextView()->document()->isModified());
    w->TextView()->undo();
    EXPECT_EQ(w->Text(), "abc abcd\nabc");
    EXPECT_EQ(w->ReplaceAll({"zzz", false, false}, "y"), 0);
    EXPECT_EQ(w->Text(), "abc abcd\nabc");
}

TEST_F(MacroDeveloperWindowTest, FindAndReplaceBoxes)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetText("ABS $a = 1\nABS $b = 2\n", false);
    QTextCursor c = w->TextView()->textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    w->TextView()->setTextCursor(c);

    // Ctrl+F: the Find box, what is selected to look for, no replace row.
    ASSERT_NE(w->Action("find"), nullptr);
    EXPECT_EQ(w->Action("find")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(w->Action("replace")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    w->Action("find")->trigger();
    CMacroFindDialog* box = w->FindDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle().toStdString(), "Find");
    EXPECT_EQ(box->FindEdit()->text().toStdString(), "ABS");
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->ReplaceEdit()->isVisible());
    EXPECT_FALSE(box->ReplaceAllButton()->isVisible());
    box->FindNextButton()->click();
    EXPECT_EQ(w->TextView()->textCursor().selectionStart(), 11);

    // Ctrl+H: the same box with the replace row; an empty text disables its buttons.
    w->Action("replace")->trigger();
    EXPECT_EQ(w->FindDialog(), box);
    EXPECT_EQ(box->windowTitle().toStdString(), "Replace");
    EXPECT_TRUE(box->ReplaceEdit()->isVisible());
    box->FindEdit()->setText("$");
    box->ReplaceEdit()->setText("$$");
    box->ReplaceAllButton()->click();
    EXPECT_EQ(w->Text(), "ABS $$a = 1\nABS $$b = 2\n");
    box->FindEdit()->clear();
    EXPECT_FALSE(box->FindNextButton()->isEnabled());
    EXPECT_FALSE(box->ReplaceAllButton()->isEnabled());
}

TEST_F(MacroDeveloperWindowTest, CtrlFAndCtrlHInTheTextOpenTheBox)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    w->show();
    w->activateWindow();
    w->TextView()->setFocus();
    QApplication::processEvents();
    w->SetText("abc", false);
    QTest::keyClick(w->TextView(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(w->FindDialog(), nullptr);
    EXPECT_TRUE(w->FindDialog()->isVisible());
    EXPECT_EQ(w->FindDialog()->windowTitle().toStdString(), "Find");
    w->FindDialog()->hide();
    w->TextView()->setFocus();
    QTest::keyClick(w->TextView(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(w->FindDialog()->isVisible());
    EXPECT_EQ(w->FindDialog()->windowTitle().toStdString(), "Replace");
    // Backspace without Ctrl stays an edit of the text.
    w->FindDialog()->hide();
    w->TextView()->setFocus();
    w->TextView()->moveCursor(QTextCursor::End);
    QTest::keyClick(w->TextView(), Qt::Key_Backspace);
    EXPECT_EQ(w->Text(), "ab");
}

TEST_F(MacroDeveloperWindowTest, AboutShowsTheProgramsBox)
{
    CMacroDeveloperWindow* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->Action("about"), nullptr);
    EXPECT_TRUE(w->Action("about")->isEnabled());
    // The program's own box, titled after the developer and with the program's version text.
    const std::unique_ptr<CAboutDialog> box = MakeAboutBox(kMacroDeveloperName, w);
    EXPECT_EQ(box->windowTitle().toStdString(), "About Pradelix Macro Developer");
    EXPECT_EQ(box->VersionLabel()->text().toStdString().rfind(GetTitleText() + "\n", 0), 0u);
}

}  // namespace
