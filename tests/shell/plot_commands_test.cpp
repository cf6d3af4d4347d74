// File > Export > IPC-D-350: the name offered from the design's name, the file written where the
// Save dialog points, and nothing written when it is cancelled. File > Export > HPGL, PostScript
// and Bitmap through the dispatcher with their dialogs answered by script; the bitmap export makes
// the toolkit's application object through the hook when there is none. Tools > Layer Spread
// records every non-empty layer's display settings and a SPREAD block while the recorder runs.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "io/export/LayerSpread.h"
#include "io/export/image/BitmapLayout.h"
#include "io/export/plot/PlotDialogs.h"
#include "io/export/ui/GuiApplication.h"
#include "layers/Layer.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/MacroShellPort.h"
#include "shell/PlotCommands.h"
#include "shell/WindowDialogs.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

// The export dialogs as a user answers them: the output file typed, then OK or Cancel.
struct ScriptedPlotDialogs final : IWindowDialogs {
    // The tests in this fixture dispatch no NC export, so this one answers like a cancelled
    // dialog.
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowExportHpgl(CPlotDialogModel& dialog) override { return Plot(dialog, "hpgl"); }
    bool ShowExportPostScript(CPlotDialogModel& dialog) override { return Plot(dialog, "ps"); }
    // The name goes in through EditFile and the other choices straight into the model's values,
    // all before OnOK runs. With answer false the && stops short of OnOK, so a cancelled dialog is
    // left without its OK step.
    bool ShowExportBitmap(CExportBitmapModel& dialog) override
    {
        // Noted before the answer is looked at, so a cancelled dialog counts as shown too.
        shown.push_back("bitmap");
        dialog.EditFile(file);
        dialog.values.format = format;
        dialog.values.batch = false;
        dialog.values.useExtentsFrom = 1;
        dialog.values.dpi = 100;
        return answer && dialog.OnOK(0, std::nullopt, false);
    }
    // Apply runs whatever the answer is; the returned answer alone tells the command whether to go
    // on. The fields are text as typed and layers count from 1, so target layer "4" is the table's
    // index 3.
    bool ShowLayerSpread(CLayerSpreadDialogModel& dialog) override
    {
        shown.push_back("spread");
        dialog.autoMode = false;
        dialog.columns = "2";
        dialog.rows = "1";
        dialog.spacingX = "3";
        dialog.spacingY = "3";
        dialog.targetLayer = "4";
        dialog.Apply();
        return answer;
    }
    // Picks every layer offered, so the result depends only on which layers the command lists.
    bool ShowLayerSpreadChooser(const std::vector<std::string>& entries, std::vector<std::string>& chosen) override
    {
        shown.push_back("chooser");
        chosen = entries;
        return true;
    }
    PlotSpreadEnd ShowPlotSpread(CPlotSpreadModel&) override
    {
        shown.push_back("plot spread");
        return spreadEnd;
    }
    // Shared by HPGL and PostScript; kind is only the label noted in shown. The file and the
    // spread choice must be in the model before Apply, which is skipped when the answer is Cancel.
    bool Plot(CPlotDialogModel& dialog, const char* kind)
    {
        shown.push_back(kind);
        dialog.work.OutFile = file;
        dialog.SetSpread(interactive);
        return answer && dialog.Apply();
    }
    std::vector<std::string> shown;
    std::string file;
    std::string format = "BMP:Windows Bitmap";
    bool answer = true;
    // Takes effect only when interactive is true; otherwise the plot spread window does not come
    // up.
    PlotSpreadEnd spreadEnd = PlotSpreadEnd::Plot;
    bool interactive = false;
};

// Makes the offscreen application object as the batch program's hook does.
struct TestGuiHook final : IGuiApplicationHook {
    // Reports success whether it made the object or found one, so it can be called again in the
    // same process.
    bool MakeGuiApplication() override
    {
        // Counts the calls, not the objects made.
        ++made;
        if (!QGuiApplication::instance()) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // QGuiApplication keeps referring to argc and argv for as long as it lives, so they
            // are static rather than locals of this call.
            static int argc = 1;
            static char name[] = "shell_tests";
            static char* argv[] = {name, nullptr};
            // Kept for the rest of the process, as the program keeps its own.
            new QGuiApplication(argc, argv);
            // On Unix, Qt's application constructor takes the locale from the environment. Numbers
            // are put back to the C locale, or the decimal point in text written and read by the C
            // functions could become a comma.
            std::setlocale(LC_NUMERIC, "C");
        }
        return true;
    }
    int made = 0;
};

// Reads in binary so that comparisons are byte for byte. A file that can't be opened gives an
// empty string, which is why the tests check that it exists first.
std::string PlotFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The folder is dropped and only the last extension replaced: "c.d.e" gives "c.d.ipc", the dot in
// the folder "/a.b" plays no part, and a name without an extension just gains one.
TEST(PlotCommandNames, IpcD350NameFromTheDesign)
{
    EXPECT_EQ(ProposedIpcD350Name("/jobs/board.pxd", "350"), "board.350");
    EXPECT_EQ(ProposedIpcD350Name("board", "350"), "board.350");
    EXPECT_EQ(ProposedIpcD350Name("/a.b/c.d.e", "ipc"), "c.d.ipc");
}

class PlotCommandsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        RegisterPlotCommands();
        HeadlessUiPort().Clear();
        // The aperture is defined before the flash below refers to it by its number, 12.
        m_apertures->SetShape(12, ApShapeRound, kInch / 20, kInch / 20, 0, -1);
        CLayer* top = m_table->GetLayer(0);
        ASSERT_TRUE(top->AddFlash(TPt<int>(kInch, kInch), 12, 0, 0, 0, false));
        top->Visibility = 1;
        top->GetExtents(true);
    }
    // The dialogs belong to the fixture and a hook may be a local of the test, so the pointers
    // registered for them must not outlive the test. This also runs after a failed ASSERT, so a
    // test that stops early does not leave recording-only on for the next one.
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        SetGuiApplicationHook(nullptr);
        SetRecordingOnly(false);
        shelltest::ShellTest::TearDown();
    }
    std::string Out(const std::string& name) const { return (fs::path(out.Path()) / name).string(); }
    pxtest::TempFolder out{"plotcmd"};
    // GoogleTest builds a new fixture for each test, so shown starts empty and the answer starts
    // as OK.
    ScriptedPlotDialogs dialogs;
};

TEST_F(PlotCommandsTest, ExportIpcD350WritesTheChosenFile)
{
    const std::string path = (fs::path(out.Path()) / "board.350").string();
    // The answer is queued before the command because the Save dialog is asked for while
    // DispatchCommand runs.
    HeadlessUiPort().PushFileAnswer(path);
    DispatchCommand(1730);
    ASSERT_TRUE(fs::exists(path));
    // The file has to be a whole number of 82-byte records: 164 bytes would pass, 165 would not.
    EXPECT_EQ(fs::file_size(path) % 82, 0u);

    const std::string other = (fs::path(out.Path()) / "other.350").string();
    // An empty optional is the Save dialog cancelled.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    DispatchCommand(1730);
    EXPECT_FALSE(fs::exists(other));
}

TEST_F(PlotCommandsTest, HpglAndPostScriptPlotWhereTheDialogSays)
{
    SetWindowDialogs(&dialogs);
    const struct {
        int command;
        const char* kind;
        const char* file;
        const char* start;
    } cases[] = {{1720, "hpgl", "board.plt", "PU;SP;"}, {1750, "ps", "board.ps", "%!PS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        dialogs.shown.clear();
        dialogs.file = Out(c.file);
        DispatchCommand(c.command);
        ASSERT_EQ(dialogs.shown, std::vector<std::string>{c.kind});
        ASSERT_TRUE(fs::exists(dialogs.file));
        // rfind with position 0 can match only at the very start, so this is a prefix test: 0 if
        // the file begins with the text, npos otherwise.
        EXPECT_EQ(PlotFileText(dialogs.file).rfind(c.start, 0), 0u) << PlotFileText(dialogs.file).substr(0, 40);
        // The dialog's choices are the design's.
        const int kind = c.command == 1720 ? kPlotHpgl : kPlotPostScript;
        EXPECT_EQ(GetDesignEnv().Plots[static_cast<size_t>(kind)].OutFile, dialogs.file);
    }
}

TEST_F(PlotCommandsTest, CancelOrRecordingOnlyWritesNoPlot)
{
    SetWindowDialogs(&dialogs);
    for (const int command : {1720, 1750, 1759}) {
        SCOPED_TRACE(command);
        // The command number in the name keeps the three cases from seeing each other's files.
        dialogs.file = Out("cancelled" + std::to_string(command));
        dialogs.answer = false;
        DispatchCommand(command);
        EXPECT_FALSE(fs::exists(dialogs.file));
        // Capturing the settings for the macro editor shows the dialog and writes nothing.
        dialogs.answer = true;
        // The answer is OK now, so only the recording-only switch can keep the file from being
        // written.
        SetRecordingOnly(true);
        DispatchCommand(command);
        SetRecordingOnly(false);
        EXPECT_FALSE(fs::exists(dialogs.file));
    }
    // Three commands, each dispatched once cancelled and once recording only, make 6: the dialog
    // comes up in both cases.
    EXPECT_EQ(dialogs.shown.size(), 6u);
    // Without the window's dialogs every one counts as cancelled.
    SetWindowDialogs(nullptr);
    dialogs.file = Out("nowindow.plt");
    DispatchCommand(1720);
    EXPECT_FALSE(fs::exists(dialogs.file));
}

TEST_F(PlotCommandsTest, ExportBitmapWritesTheImageTheDialogStored)
{
    // The hook has to be registered before the export is dispatched, as the export may need the
    // application object.
    TestGuiHook hook;
    SetGuiApplicationHook(&hook);
    SetWindowDialogs(&dialogs);
    dialogs.file = Out("board.bmp");
    DispatchCommand(1759);
    ASSERT_EQ(dialogs.shown, std::vector<std::string>{"bitmap"});
    ASSERT_TRUE(fs::exists(dialogs.file));
    // A Windows bitmap file starts with the letters BM.
    EXPECT_EQ(PlotFileText(dialogs.file).substr(0, 2), "BM");
    // Zero is right too: the application object stays for the rest of the process, so an earlier
    // test may have made it already.
    EXPECT_LE(hook.made, 1);
    // The dialog stored what the export used.
    EXPECT_EQ(tagBITMAPSETTINGS::Load().fileName, dialogs.file);
    EXPECT_FALSE(tagBITMAPSETTINGS::Load().batch);
}

TEST_F(PlotCommandsTest, ExportBitmapFailsWithoutAGraphicsSystem)
{
    // No application object and no hook to make one: refused and logged, no file.
    if (QGuiApplication::instance())
        GTEST_SKIP() << "an application object exists already in this process";
    // The checks run only in a process where nothing has made the application object yet, such as
    // one started for this test alone.
    SetWindowDialogs(&dialogs);
    dialogs.file = Out("none.bmp");
    DispatchCommand(1759);
    EXPECT_FALSE(fs::exists(dialogs.file));
    EXPECT_TRUE(LogHas("Export Bitmap failed."));
}

TEST_F(PlotCommandsTest, LayerSpreadCopiesTheChosenLayersOntoTheTarget)
{
    SetWindowDialogs(&dialogs);
    GetDesignEnv().FilmBox.Width = 20 * kInch;
    GetDesignEnv().FilmBox.Height = 10 * kInch;
    CLayer* second = m_table->GetLayer(1);
    // With the fixture's flash on the first layer, this gives two source layers of one item each.
    ASSERT_TRUE(second->AddFlash(TPt<int>(2 * kInch, kInch), 12, 0, 0, 0, false));
    CLayer* target = m_table->GetLayer(3);
    ASSERT_TRUE(target->IsEmpty(true));
    // Must be queued before the dispatch, which asks the question while it runs.
    HeadlessUiPort().PushAnswer(IdYes);  // "Continue?"
    DispatchCommand(2390);
    EXPECT_EQ((dialogs.shown), (std::vector<std::string>{"spread", "chooser"}));
    EXPECT_EQ(GetDesignEnv().LayerSpread.Columns, 2);
    // One flash from each of the two layers: 1 + 1 = 2.
    EXPECT_EQ(target->CountItems(true, ITEM_LIST_END), 2);
    EXPECT_EQ(target->Visibility, 1);

    // Cancel in the settings ends the command before the chooser.
    dialogs.shown.clear();
    dialogs.answer = false;
    // No second Yes is queued, as the cancelled command ends before it asks.
    DispatchCommand(2390);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"spread"});
    EXPECT_EQ(target->CountItems(true, ITEM_LIST_END), 2);
}

TEST_F(PlotCommandsTest, InteractiveHpglGoesThroughThePlotSpread)
{
    SetWindowDialogs(&dialogs);
    dialogs.interactive = true;
    dialogs.file = Out("spread.plt");
    // Keep closes the window without plotting, but the spread stays in the design's plot settings,
    // as the checks below show.
    dialogs.spreadEnd = PlotSpreadEnd::Keep;
    DispatchCommand(1720);
    EXPECT_EQ((dialogs.shown), (std::vector<std::string>{"hpgl", "plot spread"}));
    EXPECT_FALSE(fs::exists(dialogs.file));
    // ASSERT rather than EXPECT, because the next line reads element 0.
    ASSERT_FALSE(GetDesignEnv().Plots[kPlotHpgl].Spreads.empty());
    EXPECT_EQ(GetDesignEnv().Plots[kPlotHpgl].Spreads[0].Used, 1);
    dialogs.spreadEnd = PlotSpreadEnd::Plot;
    DispatchCommand(1720);
    EXPECT_TRUE(fs::exists(dialogs.file));
}

TEST_F(PlotCommandsTest, ARecordedLayerSpreadIsASpreadBlockThatTheMacroRuns)
{
    SetWindowDialogs(&dialogs);
    GetDesignEnv().FilmBox.Width = 20 * kInch;
    GetDesignEnv().FilmBox.Height = 10 * kInch;
    ASSERT_TRUE(m_table->GetLayer(1)->AddFlash(TPt<int>(2 * kInch, kInch), 12, 0, 0, 0, false));
    HeadlessUiPort().PushAnswer(IdYes);  // "Continue?"
    SetMacroRecording(true);
    // The recorder's text is shared state, so it is emptied to leave only what this command
    // records.
    MacroRecorderState().text.clear();
    DispatchCommand(2390);
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    // The order check below relies on this one. A missing text is found at npos, the largest
    // value, so without SPREAD in the text "layer before SPREAD" would hold for nothing.
    EXPECT_NE(recorded.find("SPREAD"), std::string::npos) << recorded;
    // Every layer with items has its display settings recorded before the block.
    EXPECT_LT(recorded.find("LAYERN\t\t1\n\tVisibility\t\"On\"\n\tFlashColor\t"), recorded.find("SPREAD")) << recorded;
    // The pattern stops at the opening quote because the test does not set this layer's
    // visibility. LAYERN counts from 1, so 2 is index 1.
    EXPECT_NE(recorded.find("LAYERN\t\t2\n\tVisibility\t\""), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("LAYERN\t\t3\n"), std::string::npos) << "an empty layer has none: " << recorded;
    EXPECT_NE(recorded.find("\tCols\t\t2\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO\n"), std::string::npos) << recorded;

    // The block's GO spreads the visible layers with the same settings.
    CLayer* target = m_table->GetLayer(GetDesignEnv().LayerSpread.Layer);
    // The recorded command has already put items on the target, so growth is checked rather than a
    // fixed count.
    const long long before = target->CountItems(true, ITEM_LIST_END);
    CProgramMacroShell shell;
    EXPECT_TRUE(shell.SpreadVisibleLayers());
    EXPECT_GT(target->CountItems(true, ITEM_LIST_END), before);
}

// Export HPGL records a PLOTHPGL block of the settings its dialog left; the block sets them again
// and plots the same file.
TEST_F(PlotCommandsTest, ARecordedHpglPlotReplaysFromItsBlock)
{
    SetWindowDialogs(&dialogs);
    dialogs.file = Out("board.plt");
    // A reference into the design, so the checks at the end see what the replayed macro set.
    tagPLOT& plot = GetDesignEnv().Plots[kPlotHpgl];
    // The values from here on differ from those put in before the replay, such as scale 1.5
    // against 1 and pen speed 30 against 60, so only the block can bring them back.
    plot.Scale = 1.5;
    plot.MediaWidth = 17 * kInch;
    plot.MediaHeight = 11 * kInch;
    plot.OffsetX = kInch / 4;
    plot.OffsetY = kInch / 8;
    plot.PenWidth = kInch / 100;
    plot.PenSpeed = 30;
    plot.Rotate = 1;
    plot.PadsOnly = 0;
    // Replaces the two lowest bits with 1 and keeps the rest: 6 becomes 4, then 5.
    plot.Options = (plot.Options & ~0x3u) | 1u;
    // One pen entry for each layer; the resize must come before element 0 is written.
    plot.Pens.resize(static_cast<size_t>(m_table->GetCount()));
    plot.Pens[0] = tagPLOTPEN{3, 4};
    // Emptied so that the block can be expected at position 0 of the text.
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    DispatchCommand(1720);
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    ASSERT_TRUE(fs::exists(dialogs.file))
        << (HeadlessUiPort().Messages().empty() ? std::string("-") : HeadlessUiPort().Messages()[0].request.text);
    const std::string first = PlotFileText(dialogs.file);
    ASSERT_EQ(recorded.rfind("PLOTHPGL\n", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("\tGO\nEND\n"), std::string::npos) << recorded;
    // Layer 1, which is index 0, with the pen 3 set above.
    EXPECT_NE(recorded.find("\tFlashPen\t1, 3\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("Unhandled"), std::string::npos) << recorded;

    // A copy, not a reference, so the changes below leave it alone.
    const tagPLOT before = plot;
    // With the first file gone, the one found at the end must come from the replay.
    fs::remove(dialogs.file);
    plot.OutFile = Out("other.plt");
    plot.Scale = 1;
    plot.OffsetX = plot.OffsetY = 0;
    plot.MediaWidth = plot.MediaHeight = 40 * kInch;
    plot.PenWidth = kInch / 50;
    plot.PenSpeed = 60;
    plot.Rotate = 0;
    plot.Border = 0;
    plot.Options &= ~0x3u;
    plot.Pens[0] = tagPLOTPEN{};
    // The status starts at -1 and is overwritten after the block with the block's own result, so
    // the 1 expected at the end shows that the macro got past the plot.
    LoadMacroText("MACRO Main\nSETGLOBAL $status = -1\n" + recorded + "SET $status = $$STATUS\nENDMACRO\n",
                  Out("replay.mac"));
    ASSERT_EQ(1, RunMacroByName("Main"));
    EXPECT_EQ(0, LastMacroError()) << LastMacroErrorMessage();
    EXPECT_EQ(plot.OutFile, before.OutFile);
    EXPECT_EQ(plot.Scale, before.Scale);
    EXPECT_EQ(plot.OffsetX, before.OffsetX);
    EXPECT_EQ(plot.OffsetY, before.OffsetY);
    EXPECT_EQ(plot.MediaWidth, before.MediaWidth);
    EXPECT_EQ(plot.MediaHeight, before.MediaHeight);
    EXPECT_EQ(plot.PenWidth, before.PenWidth);
    EXPECT_EQ(plot.PenSpeed, before.PenSpeed);
    EXPECT_EQ(plot.Rotate, before.Rotate);
    EXPECT_EQ(plot.Border, before.Border);
    // Only the two bits the test set are compared; they were cleared before the replay.
    EXPECT_EQ(plot.Options & 0x3u, 1u);
    EXPECT_EQ(plot.Pens[0].Pen, 3);
    EXPECT_EQ(plot.Pens[0].Speed, 4);
    ASSERT_TRUE(fs::exists(before.OutFile));
    // The same settings on an unchanged design must give the same bytes.
    EXPECT_EQ(PlotFileText(before.OutFile), first);
    // A negative index means there is no such variable, so this is asserted before the index is
    // used.
    ASSERT_GE(FindMacroVariable("status"), 0);
    EXPECT_EQ(GetNumericVariable(FindMacroVariable("status")), 1);
}
