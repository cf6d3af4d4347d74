// The "Paste Layer Report" window on the offscreen platform: the rows and their colours, a
// heading click sorting, a selected row enabling "Quick Convert...", "Save" writing the file, and
// the layer pick button changing the report's layer, and "Print" printing it.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "shell/ShellOperations.h"
#include "support/KeptPorts.h"
#include "shell/MacroShellPort.h"
#include "macro/MacroShell.h"
#include "macro/Macro.h"
#include "layers/LayerTable.h"
#include "appsvc/Env.h"
#include "apertures/ApertureList.h"
#include "app/ExportNcWindow.h"
#include "app/PasteLayerReportWindow.h"
#include "app/PasteReportPrinter.h"
#include "commands/edit/ui/TickListWindow.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/export/plot/PastePrintSetup.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "navigator/PickListRows.h"
#include "platform/UiPort.h"
#include "stencil/PitchRules.h"
#include "stencil/report/PasteLayerReport.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Exercises the report window over a hand-built design: three pads on one paste layer, lambdas in
// place of the real measurements and a single pitch rule, so the expected rows, colours and files
// follow from the fixture's numbers. A test builds the model over the fixture's design and rules,
// puts a window on it, clicks its buttons and reads the outcome from the table, the model, the
// disk or the macro recorder's text. Hooks on the window answer the choosers that would otherwise
// wait for a user. The report session, the recorder and the headless port are global, so they are
// set or cleared before a test relies on them.
ReportPad WindowPad(int dcode, int x, int y)
{
    ReportPad p;
    p.DCode = dcode;
    p.X = x;
    p.Y = y;
    // A square of 10,000 units centred on the pad: a pad at x = 50,000 spans 45,000 to 55,000.
    p.Extents = {x - 5000, y - 5000, x + 5000, y + 5000};
    return p;
}

// The design holds the address of m_top, and the models get the address of m_rules, so both live
// in the fixture and outlast the models built in the test bodies.
class PasteLayerReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is constructed.
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        Options().folders.appData = m_folder.Path();
        // The report state is shared by the whole program; without this a layer picked in one test
        // would still be picked in the next.
        PasteReportSession() = PasteReportState{};
        // Three pads but two D-codes, so the table shows two rows. The D10 pads stand 50,000
        // apart, the pitch of the rule below, and D11 lies far from both.
        m_top = {WindowPad(10, 0, 0), WindowPad(10, 50000, 0), WindowPad(11, 500000, 500000)};
        m_design.Layers = {{"TopPaste", false, true, &m_top}};
        m_design.TopPaste = 0;
        m_design.FileName = "board.pcb";
        // The D-code is ignored: both apertures are the same 30,000 by 60,000 rectangle, so a
        // difference between the rows' ratios comes from the metrics below.
        m_design.Aperture = [](int) {
            ReportAperture a;
            a.Defined = true;
            a.Shape = "Rectangle";
            a.Width = 30000;
            a.Height = 60000;
            a.QuickConvertible = true;
            return a;
        };
        // Wider than the rule's MaxWidth of 30,000, which is what turns the D10 pitch cell red.
        m_design.Width = [](const ReportPad&, const ReportPad&) { return 35000; };
        // D11 gets 0.5, which fails the area ratio limit, and any other D-code gets 1.0, which
        // passes.
        m_design.Metrics.AreaRatio = [](int d, int) { return d == 11 ? 0.5 : 1.0; };
        m_design.Metrics.AspectRatio = [](int, int) { return 2.0; };
        m_design.Metrics.Volume = [](int, int) { return 0.5; };
        m_design.FormatLength = [](int v) { return std::to_string(v); };
        // A string_view need not end in a null character, so it is copied into a string before
        // atoi reads it. Text that is no number gives 0.
        m_design.ParseLength = [](std::string_view t) { return std::atoi(std::string(t).c_str()); };
        CPitchRule rule;
        // 12,700 units are 0.005 inch at 2,540,000 units to the inch, the same thickness the
        // recorded blocks below carry.
        rule.Thickness = 12700;
        rule.Pitch = 50000;
        rule.MinWidth = 25000;
        rule.MaxWidth = 30000;
        rule.PasteWidth = 27500;
        m_rules = {rule};
    }
    void TearDown() override
    {
        ResetSession();
        // Messages stay in the shared port until cleared, and later tests assert that there are
        // none.
        HeadlessUiPort().Clear();
    }
    pxtest::TempFolder m_folder{"paste-report-window"};
    std::vector<ReportPad> m_top;
    PasteReportDesign m_design;
    PitchRuleList m_rules;
};

}  // namespace

TEST_F(PasteLayerReportWindowTest, RowsColoursSortSelectionAndSave)
{
    // Declared before the window that works on it, so the model is destroyed after the window.
    CPasteLayerReportDlg model(m_design, false, &m_rules);
    CPasteLayerReportWindow window(model, nullptr);
    window.show();
    QTableWidget& table = window.Table();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.item(0, ColDCode)->text(), QStringLiteral("D10"));
    // Too wide for the rule: the pitch in the error colour; D11's ratio fails.
    EXPECT_EQ(table.item(0, ColPitch)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(table.item(1, ColAreaRatio)->foreground().color(), QColor(255, 0, 0));
    // The error colour belongs to the failing cell and not to the row: D11's ratio is red while
    // its D-code stays black.
    EXPECT_EQ(table.item(1, ColDCode)->foreground().color(), QColor(0, 0, 0));

    // Calling the signal directly runs the connected sort without a mouse event.
    table.horizontalHeader()->sectionClicked(ColDCode);  // already the sort column: descending
    EXPECT_EQ(table.item(0, ColDCode)->text(), QStringLiteral("D11"));

    EXPECT_FALSE(window.QuickConvertButton().isEnabled());
    // After the descending sort row 1 is D10, whose two pads give the two markers expected below.
    table.selectRow(1);
    EXPECT_EQ(model.SelectedItem(), 1);
    EXPECT_TRUE(window.QuickConvertButton().isEnabled());
    EXPECT_EQ(model.Markers().size(), 2u);

    const std::string path = m_folder.Path() + "/window.rtf";
    // Answers in place of the file dialog, which would block the test.
    window.chooseFile = [&](const std::string&) { return path; };
    // The column chooser opens modal over the report; OK keeps its ticks.
    bool chooserShown = false;
    // Queued before the click on purpose: the click does not return while the chooser is open, so
    // the chooser's own event loop has to run this.
    QTimer::singleShot(0, [&] {
        // The test holds no pointer to the chooser, so it is looked for among the application's
        // top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* chooser = dynamic_cast<CSelectPrintColumnWindow*>(w); chooser && chooser->isVisible()) {
                // The title is compared here and asserted after the click. If no chooser appears
                // the flag stays false and the test fails.
                chooserShown = chooser->windowTitle() == QStringLiteral("Select Columns to Save");
                chooser->accept();
            }
    });
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Save"))
            b->click();
    EXPECT_TRUE(chooserShown);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(window.windowType(), Qt::Window);
    // The report must not lock the main window while it is open.
    EXPECT_FALSE(window.isModal());
}

// While recording, a saved report leaves its SAVEPASTELAYERREPORT block: the layer, the limits,
// the file, and every column the chooser left unticked (and the never offered last one) hidden.
TEST_F(PasteLayerReportWindowTest, SaveWhileRecordingWritesItsBlock)
{
    CPasteLayerReportDlg model(m_design, false, &m_rules);
    CPasteLayerReportWindow window(model, nullptr);
    window.show();
    const std::string path = m_folder.Path() + "/recorded.rtf";
    window.chooseFile = [&](const std::string&) { return path; };
    // Takes the place of the column chooser: the ticks are changed in place, and returning true
    // means OK.
    window.chooseColumns = [](std::vector<bool>& ticks) {
        // Keeps the vector's length and ticks all of it, so ColDevice is the one column unticked
        // by hand.
        ticks.assign(ticks.size(), true);
        ticks[ColDevice] = false;
        return true;
    };
    // Session layers count from 0 and the block's from 1, so this is recorded as "Layer 1".
    PasteReportSession().Layer = 0;
    // Recorded text accumulates in a global, and the check below wants the block at its very
    // start.
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Save"))
            b->click();
    // Switched off before the first assertion, because a failing ASSERT leaves the test at once
    // and recording would stay on for the tests after it.
    SetMacroRecording(false);
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string recorded = MacroRecorderState().text;
    // Searching backwards from position 0 can match only there, which makes rfind a "starts with"
    // test.
    ASSERT_EQ(recorded.rfind("SAVEPASTELAYERREPORT\n", 0), 0u) << recorded;
    // The fragments are searched one by one, so other lines may stand between them. The last
    // fragment is stricter: column 7, the unticked ColDevice, then column 15, then GO and END must
    // follow one another directly.
    for (const std::string& line : std::vector<std::string>{"\tLayer\t1\n", "\tThickness\t0.005\n", "\tIgnore2PinParts\t$$NO\n",
          "\tColumnOrder\t1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15\n", "\tFileName\t\"" + path + "\"\n",
          "\tHideColumn\t7\n\tHideColumn\t15\n\tGO\nEND\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
    // Columns count from 1 in the block. The first one kept its tick, so it must not be listed as
    // hidden.
    EXPECT_EQ(recorded.find("\tHideColumn\t1\n"), std::string::npos) << recorded;
    // The limit is read from the model, so a different default does not break this check.
    EXPECT_NE(recorded.find("\tAreaRatio\t" + model.areaLimitText + "\n"), std::string::npos) << recorded;

    // Not recording: the save records nothing.
    MacroRecorderState().text.clear();
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Save"))
            b->click();
    EXPECT_EQ(MacroRecorderState().text, "");
}

TEST_F(PasteLayerReportWindowTest, PortShowsTheWindowAndItsCloseEndsTheReport)
{
    // Not initialised by the test; showing it through the port has to do that, as the check on
    // Initialised() proves.
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    QWidget parent;
    CQtWindowDialogs dialogs(&parent);
    int closed = 0;
    dialogs.ShowPasteLayerReport(model, [&] { ++closed; });
    EXPECT_TRUE(model.Initialised());
    // The window is created as a child of the parent given to the port, which is how the test gets
    // hold of it.
    CPasteLayerReportWindow* window = parent.findChild<CPasteLayerReportWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Table().rowCount(), 2);
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Close"))
            b->click();
    EXPECT_EQ(closed, 1);
    // Close hides the window and reports back once but does not delete it, so the pointer may
    // still be used here.
    EXPECT_FALSE(window->isVisible());
    // Closing also stores the window's position in the profile.
    EXPECT_FALSE(ProfileGetString("Paste Layer Report", "PasteLyrRptDlgPos").empty());
    dialogs.ClosePasteLayerReport();
    // Deferred deletion waits for an event loop, and none is running here, so the pending delete
    // events are sent by hand before looking for the window again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(parent.findChild<CPasteLayerReportWindow*>(), nullptr);
}

TEST_F(PasteLayerReportWindowTest, TheLayerPickButtonChangesTheReportLayer)
{
    // The design keeps the address of this vector, so it is declared before the model and outlives
    // it.
    std::vector<ReportPad> other = {WindowPad(12, 0, 0)};
    m_design.Layers.push_back({"Drawing", false, true, &other});
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    CPasteLayerReportWindow window(model, nullptr);
    window.show();
    ASSERT_EQ(window.Table().rowCount(), 2);
    int pick = 2;  // the second layer
    int asked = 0;
    // Captures pick by reference, so changing the variable between clicks changes the answer. 0
    // stands for all paste layers, 1 and up for a layer counted from 1, and -1 for no choice.
    window.pickLayer = [&](QAbstractButton& button) {
        EXPECT_EQ(&button, &window.LayerPickButton());
        ++asked;
        return pick;
    };
    window.LayerPickButton().click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(model.LayerText(), "2");
    ASSERT_EQ(window.Table().rowCount(), 1);
    // The table was refilled from the second layer, whose single pad is D12.
    EXPECT_EQ(window.Table().item(0, ColDCode)->text(), QStringLiteral("D12"));
    pick = -1;  // nothing picked
    window.LayerPickButton().click();
    // A pick that was given up leaves the earlier choice alone.
    EXPECT_EQ(model.LayerText(), "2");
    pick = 0;  // "All Paste"
    window.LayerPickButton().click();
    EXPECT_EQ(model.LayerText(), "All Paste");
    // D10 and D11 again: the "Drawing" layer is no paste layer, so its D12 does not count under
    // "All Paste".
    EXPECT_EQ(window.Table().rowCount(), 2);
}

TEST_F(PasteLayerReportWindowTest, PrintWritesThePdfFileWithoutADisplay)
{
    PasteReportSession().Layer = 0;
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    CPasteLayerReportWindow window(model, nullptr);
    const std::string path = m_folder.Path() + "/printed.pdf";
    // Starts with a value that is no layer index, so the check below fails if the hook never runs.
    std::vector<int> layers{-2};
    // Runs after the window has filled in the printer and before printing starts, so it can both
    // read the layer list and redirect the output to a file.
    window.preparePrint = [&](CPasteReportPrinter& printer) {
        printer.pdfPath = path;
        layers = printer.layerList;
    };
    window.PrintButton().click();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(layers, std::vector<int>{0});  // the report's layer
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

// While recording, a confirmed print set-up leaves its PRINTPASTELAYERREPORT block; a cancelled
// one records nothing and prints nothing.
TEST_F(PasteLayerReportWindowTest, PrintWhileRecordingWritesItsBlock)
{
    // Plays the print set-up window: it fills in the settings as a user would, and ok decides
    // between OK and Cancel.
    struct SetupWindow final : IPastePrintWindow {
        bool ShowPastePrintSetup(CPasteLayerReportPrintDlg& dialog) override
        {
            // The quotes inside the title show that the recorder escapes them and that the replay
            // takes the escapes out again.
            dialog.title = "Stencil \"A\"";
            dialog.optionalLeft = "left";
            dialog.printIn = 0;  // colour
            return ok;
        }
        bool ok = true;
    } setup;
    SetPastePrintWindow(&setup);
    PasteReportSession().Layer = 0;
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    CPasteLayerReportWindow window(model, nullptr);
    const std::string path = m_folder.Path() + "/recorded.pdf";
    window.preparePrint = [&](CPasteReportPrinter& printer) { printer.pdfPath = path; };
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    window.PrintButton().click();
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    ASSERT_EQ(recorded.rfind("PRINTPASTELAYERREPORT\n\tLayer\t1\n\tThickness\t0.005\n", 0), 0u) << recorded;
    // In C++ source the escapes are doubled; the recorded line itself reads PrintTitle, a tab,
    // then "Stencil \"A\"".
    for (const std::string& line :
         std::vector<std::string>{"\tPrintTitle\t\"Stencil \\\"A\\\"\"\n", "\tOptionalTextLeft\t\"left\"\n",
                                  "\tColumnOrder\t1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15\n",
                                  "\tPrintInColor\t$$YES\n", "\tGO\nEND\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
    EXPECT_NE(recorded.find("\tAreaRatio\t" + model.areaLimitText + "\n"), std::string::npos) << recorded;
    EXPECT_TRUE(std::filesystem::exists(path));

    // Replayed, the block sets the print settings back (the print itself needs the program's
    // window, which this test has not).
    {
        CProgramMacroShell shell;
        pxtest::CKeptPorts ports;
        ports.Keep(MacroShell, SetMacroShell);
        SetMacroShell(&shell);
        CApertureList apertures(false);
        CLayerTable table(&apertures);
        table.Reset(0);
        table.InitAllLayers(false);
        // The block names layer 1, index 0 in the table, so that layer is made a paste layer for
        // the replay to find.
        table.GetLayer(0)->Type = LT_PASTE_TOP;
        SetCurrentLayerTable(&table);
        // Cleared first, so the values checked below can have come from the replay alone.
        PasteReportMacro() = PasteReportMacroSettings{};
        // The recorder writes the bare command block; it needs the MACRO and ENDMACRO lines around
        // it to be loaded as a macro.
        LoadMacroText("MACRO Print\n" + recorded + "ENDMACRO\n", m_folder.Path() + "/print.mac");
        RunMacroByName("Print");
        GetDesignEnv().MacroRunning = 0;
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
        const PasteReportMacroSettings& replayed = PasteReportMacro();
        EXPECT_EQ(replayed.Title, "Stencil \"A\"");
        EXPECT_EQ(replayed.OptionalLeft, "left");
        EXPECT_TRUE(replayed.PrintInColor);
        // Recorded as 1 and read back as index 0; the column order is shifted by one in the same
        // way.
        EXPECT_EQ(replayed.Layer, 0);
        EXPECT_EQ(replayed.ColumnPositions[0], 0);
        EXPECT_EQ(replayed.ColumnPositions[14], 14);
        // The table is local to this block, so the global pointer to it is dropped before it goes
        // away.
        SetCurrentLayerTable(nullptr);
    }

    setup.ok = false;
    // The confirmed print above left this file, which would hide whether the cancelled one prints.
    std::filesystem::remove(path);
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    window.PrintButton().click();
    SetMacroRecording(false);
    EXPECT_EQ(MacroRecorderState().text, "");
    EXPECT_FALSE(std::filesystem::exists(path));
    // The set-up object is local to the test, so the global pointer must not keep it.
    SetPastePrintWindow(nullptr);
}

TEST(PasteReportLayerPick, FlagsTakeNonEmptyLayersButNotDrillPassiveVScoreOrNetLayers)
{
    // Both kinds of pick accept and refuse the same layer types; just the "all paste layers"
    // choice depends on the argument.
    for (bool paste : {false, true}) {
        const std::uint64_t flags = PasteReportLayerPickFlags(paste);
        EXPECT_EQ((flags & kPickAllPasteLayers) != 0, paste);
        EXPECT_NE(flags & LFM_NON_EMPTY, 0u);
        // The layer type bits are compared in the low 32 bits of the flags, so the upper half is
        // cut off first.
        const std::uint32_t mask = std::uint32_t(flags & 0xFFFFFFFFu);
        for (int t : {LT_PASTE_TOP, LT_PASTE_BOT, LT_TOP, LT_BOTTOM})
            EXPECT_NE(mask & LayerTypeFilterBits(t), 0u) << t;
        for (int t : {LT_NC, LT_PASSIVE_SUB, LT_PASSIVE_ADD, LT_VSCORE, LT_EXTERNAL_NET})
            EXPECT_EQ(mask & LayerTypeFilterBits(t), 0u) << t;
    }
}
