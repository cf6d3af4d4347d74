// The fabrication report printed without a display into a PDF file, its texts recorded as drawn:
// the header and the blocks in the dialog's order, one table row per stack-up layer, ten notes
// numbered in a column three nines wide, five impedance boxes in lines of three numbered 1 to 5; a
// cancelled printer set-up and a cancelled fit question only logged; the multiple-pages answer
// repeating the header row; the real consortium stack-up printed row by row.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/StackupPrintWindow.h"
#include "app/StackupReportPrinter.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/export/plot/StackupPrintSetup.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/KeptPorts.h"
#include "support/CleanSession.h"
#include "support/PdfPages.h"
#include "support/TempFolder.h"

namespace {

// Looks for the text anywhere within an entry, so a test can name just a part of the logged line.
bool StackupLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// The set-up dialog as a test answers it.
class CScriptedPrintSetup final : public IStackupPrintWindow {
public:
    // Takes the place of the user: it counts the call, lets the script change the dialog's fields
    // and then presses OK. The model's own verdict on those fields is passed back as the answer.
    bool ShowStackupPrintSetup(CStackupPrintDlg& dialog) override
    {
        ++shown;
        // Calling an empty std::function throws, so a test without a script accepts the defaults.
        if (script)
            script(dialog);
        return dialog.OnOK();
    }
    std::function<void(CStackupPrintDlg&)> script;
    int shown = 0;
};

// Sets up a board of three layers with a matching stack-up row for each, and makes it the
// program's current design. The printer reads both, so the names and layer numbers in the two have
// to agree.
class StackupReportPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        // The port in use is kept before it is replaced, so TearDown can restore it.
        m_kept.Keep(DesignLayers, SetDesignLayers);
        SetDesignLayers(&LayerTableDesignLayers());
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        // All layers are cleared of their type first, leaving the three named below as the ones in
        // use.
        for (int i = 0; i < m_design->GetCount(); ++i)
            m_design->GetLayer(i)->Type = LT_UNDEFINED;
        // The three arrays are read with the same index: entry 1 is the insulating CORE between
        // the two copper layers.
        const char* names[] = {"TOP", "CORE", "BOT"};
        const int types[] = {LT_TOP, LT_INSULATOR, LT_BOTTOM};
        const int functions[] = {17, 6, 17};
        for (int i = 0; i < 3; ++i) {
            m_design->GetLayer(i)->SetLyrName(names[i]);
            m_design->GetLayer(i)->Type = types[i];
            AddRow(i, names[i], functions[i]);
        }
        SetStackupPrintWindow(&m_setup);
    }
    void TearDown() override
    {
        SetStackupPrintWindow(nullptr);
        // The rows hold plain pointers to the stack-up layers, so the rows go first.
        m_data.reset();
        // The current table is unset before the table itself is destroyed, so no one is left with
        // a dead pointer.
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ResetDesignStackup();
        ResetSession();
        m_kept.Restore();
        HeadlessUiPort().Clear();
    }
    // Adds one row and the stack-up layer it refers to. The layer belongs to m_stackupLayers and
    // the row has just a pointer to it. Both vectors hold their elements through unique_ptr, so
    // the pointer and the returned reference stay valid when the vectors grow. A layer of -1 makes
    // a row without a design layer.
    CSUEStackupData& AddRow(int layer, const std::string& name, int function)
    {
        auto row = std::make_unique<CSUEStackupData>();
        row->layerNumber = layer;
        row->layerName = name;
        row->layerFunction = function;
        row->thickness = 140000;
        // The size is read before the element is added, so the numbers run from 1.
        m_stackupLayers.push_back(std::make_unique<pxdb::CStackupLayer>(name.c_str(), 1400, 0, 0,
                                                                        int(m_stackupLayers.size()) + 1, nullptr));
        row->stackupLayer = m_stackupLayers.back().get();
        m_data->rows.push_back(std::move(row));
        return *m_data->rows.back();
    }
    // Compares whole texts: counting "1." does not pick up "10." or a longer line that contains
    // it.
    int Count(const CStackupReport& report, const std::string& text) const
    {
        const auto& p = report.Printed();
        return int(std::count_if(p.begin(), p.end(), [&](const CStackupReport::tagPRINTED& t) { return t.text == text; }));
    }
    bool Has(const CStackupReport& report, const std::string& text) const { return Count(report, text) > 0; }
    std::string Pdf(const char* name) const { return m_folder.Path() + "/" + name; }

    pxtest::TempFolder m_folder{"stackup-report-print"};
    pxtest::CKeptPorts m_kept;
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_design;
    // Declared before m_data and therefore destroyed after it, which keeps the rows' pointers good
    // to the end.
    std::vector<std::unique_ptr<pxdb::CStackupLayer>> m_stackupLayers;
    std::unique_ptr<CStackupEditorData> m_data = std::make_unique<CStackupEditorData>();
    DrillLanes m_lanes;
    CScriptedPrintSetup m_setup;
};

}  // namespace

TEST_F(StackupReportPrinterTest, ACancelledPrinterSetupIsOnlyLogged)
{
    CStackupReport report(*m_data, m_lanes, *m_design);
    // Replaces the printer set-up with one the user cancels, so no printer is needed.
    report.setup = [](QWidget*) { return false; };
    EXPECT_FALSE(report.PrintStackupReport());
    // The report's own dialog was shown and accepted, so the cancel comes from the printer set-up
    // and not from there.
    EXPECT_EQ(m_setup.shown, 1);
    EXPECT_TRUE(StackupLogHas("Report cancelled"));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(StackupReportPrinterTest, ACancelledDialogPrintsNothing)
{
    struct CCancel final : IStackupPrintWindow {
        // Answers as a user who closes the dialog with Cancel, without touching the model.
        bool ShowStackupPrintSetup(CStackupPrintDlg&) override { return false; }
    } cancel;
    SetStackupPrintWindow(&cancel);
    CStackupReport report(*m_data, m_lanes, *m_design);
    report.pdfPath = Pdf("cancelled.pdf");
    EXPECT_FALSE(report.PrintStackupReport());
    // A cancelled dialog must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(report.pdfPath));
    // Unlike a cancelled printer set-up, a cancelled dialog is not logged.
    EXPECT_TRUE(LogEntries().empty() || !StackupLogHas("Report cancelled"));
}

TEST_F(StackupReportPrinterTest, TheWholeReportIntoItsPdfFile)
{
    m_data->rows[1]->dk = 4.5;
    // A zero loss tangent would be left blank by default. The script below turns that off, so "0"
    // has to appear in the table.
    m_data->rows[1]->df = 0;
    m_data->rows[0]->impedanceText = "S50";
    // Ten notes take the numbering to two digits, which is what the column width check is about.
    for (int i = 0; i < 10; ++i) {
        auto note = std::make_unique<CSUENote>(0);
        note->property.text = StringId(("Designer note " + std::to_string(i + 1)).c_str());
        m_data->designerNotes.push_back(std::move(note));
    }
    auto* def = new CSUEImpDef;
    // The name ties the parts together: the references below are made with it, and the row's
    // impedance text repeats it.
    def->name = StringId("S50");
    def->transmission = 1;
    m_data->impDefs.push_back(def);
    for (int i = 0; i < 5; ++i) {
        auto ref = std::make_unique<CSUEImpRef>(def->name);
        // Zero-based: layer 2 is BOT, printed as "L3:BOT".
        ref->refLayer1 = 2;
        m_data->rows[0]->impRefs.push_back(std::move(ref));
    }
    m_lanes[0] = {{1, 3}};
    // The script fills in the first header line, which is printed as label, colon and text.
    m_setup.script = [](CStackupPrintDlg& dialog) {
        dialog.label1 = "Design Name";
        dialog.text1 = "board";
        dialog.blankIfZero = false;
    };
    CStackupReport report(*m_data, m_lanes, *m_design);
    // With a path set, the pages go into this file and no printer set-up has to be answered.
    report.pdfPath = Pdf("fabrication.pdf");
    ASSERT_TRUE(report.PrintStackupReport());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_GE(PdfPageCount(report.pdfPath), 1);
    // The header.
    EXPECT_TRUE(Has(report, "Fabrication Report"));
    EXPECT_TRUE(Has(report, "Design Name: board"));
    EXPECT_TRUE(Has(report, "Pradelix 16.9"));
    // Three rows but two layers: the insulator between TOP and BOT is not counted here.
    EXPECT_TRUE(Has(report, "Total Layers: 2"));
    // The stack-up table: one row per stack-up layer, Df 0 shown with blank-if-zero off.
    EXPECT_EQ(report.TableRowsPrinted(), 3);
    EXPECT_TRUE(Has(report, "Dk"));
    EXPECT_TRUE(Has(report, "4.5"));
    EXPECT_TRUE(Has(report, "0"));
    EXPECT_TRUE(Has(report, "Yes"));
    // Board information, the designer notes numbered in a column three nines wide.
    EXPECT_TRUE(Has(report, "Board Information:"));
    EXPECT_TRUE(Has(report, "Minimum Trace Spacing:"));
    EXPECT_TRUE(Has(report, "Designer Notes:"));
    // The number of the tenth note, printed apart from its text.
    EXPECT_TRUE(Has(report, "10"));
    EXPECT_EQ(report.NoteNumberColumn(), "999");
    // Controlled impedance: the layer bar and five boxes numbered 1 to 5.
    EXPECT_TRUE(Has(report, "Controlled Impedance Required:"));
    // The thickness is formatted by the same function as the table's cells, so this line and the
    // table have to agree.
    EXPECT_TRUE(Has(report, "Layer: TOP  " + std::string(CLayerFunctionName(17)) + "    Thickness: " +
                                StackupCellText(*m_data->rows[0], kSutThickness, {}, *m_design)));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Count(report, std::to_string(i) + "."), 1) << i;
    // In lines of three: 1 to 3 side by side, 4 and 5 on the line below.
    const auto topOf = [&report](const std::string& text) {
        // Gives the top of the first text that matches, or -1 if there is none. Two missing texts
        // would compare equal, but the counts above have already shown that each number was
        // printed once.
        for (const auto& t : report.Printed())
            if (t.text == text)
                return t.top;
        return -1;
    };
    EXPECT_EQ(topOf("1."), topOf("3."));
    EXPECT_GT(topOf("4."), topOf("3."));
    EXPECT_EQ(topOf("4."), topOf("5."));
    // One per box: all five references lead to the same definition.
    EXPECT_EQ(Count(report, "SINGLE_ENDED"), 5);
    EXPECT_EQ(Count(report, "Reference Plane:"), 5);
    EXPECT_TRUE(Has(report, "L3:BOT"));
    // The blocks came in their numbered order.
    const auto& p = report.Printed();
    // Gives the place of a text in the order of printing. A text that is missing gets the length
    // of the list, so a missing "Layer" would fail the first comparison below.
    const auto at = [&p](const std::string& text) {
        return std::find_if(p.begin(), p.end(), [&](const CStackupReport::tagPRINTED& t) { return t.text == text; }) -
               p.begin();
    };
    EXPECT_LT(at("Layer"), at("Board Information:"));
    EXPECT_LT(at("Board Information:"), at("Controlled Impedance Required:"));
    EXPECT_LT(at("Controlled Impedance Required:"), at("Designer Notes:"));
}

TEST_F(StackupReportPrinterTest, AHoleChartPageOnAScratchLayerThatIsGivenBack)
{
    CGraphic g;
    auto* c = new tagADCIRCLE;
    c->diameter = 100000;
    g.Append(c);
    // The custom aperture holds a single circle. It is the one hole chart the scan is expected to
    // find.
    const int def = m_apertures.AddCustomAp("HoleChart7", g);
    ASSERT_TRUE(m_apertures.SetAperture(30, new CApCustom(def, ApTypeThruHole, &m_apertures, 0)));
    CLayer* drawing = m_design->GetLayer(5);
    drawing->Type = LT_DRAWING;
    drawing->SetLyrName("FAB");
    // The flash puts aperture 30 on the FAB layer. Without it the layer would be empty and the
    // chart not in use.
    ASSERT_TRUE(drawing->AddFlash(TPt<int>(0, 0), 30, 0, 0, 0, false));
    // The layer types are noted before printing, because the chart is drawn on a layer borrowed
    // from the design.
    std::vector<int> types;
    for (int n = 0; n < m_design->GetCount(); ++n)
        types.push_back(m_design->GetLayer(n)->Type);
    CStackupReport report(*m_data, m_lanes, *m_design);
    report.pdfPath = Pdf("holechart.pdf");
    ASSERT_TRUE(report.PrintStackupReport());
    // Exactly one chart, although the aperture is both defined in the list and flashed on a layer.
    ASSERT_EQ(report.Scan().holeCharts.size(), 1u);
    EXPECT_TRUE(Has(report, "L6:FAB - Hole Chart:"));
    // The fitted table fills the first page, board information the second, then the chart's
    // page and the drawing layer's page of the default list.
    EXPECT_EQ(PdfPageCount(report.pdfPath), 4);
    const auto& p = report.Printed();
    const auto chart = std::find_if(p.begin(), p.end(), [](const auto& t) { return t.text == "L6:FAB - Hole Chart:"; });
    // Stops the test here if the heading is missing, since the iterator is dereferenced next.
    ASSERT_NE(chart, p.end());
    EXPECT_EQ(chart->page, 3);
    // Every layer as it was: the scratch layer is empty and unused again.
    ASSERT_EQ(int(types.size()), m_design->GetCount());
    for (int n = 0; n < m_design->GetCount(); ++n) {
        EXPECT_EQ(m_design->GetLayer(n)->Type, types[std::size_t(n)]) << n;
        // Layer 5 holds the flash made above, so it is the one layer that is rightly not empty.
        if (n != 5) {
            EXPECT_TRUE(m_design->GetLayer(n)->IsEmpty(true)) << n;
        }
    }
}

TEST_F(StackupReportPrinterTest, TheBlockOrderOfTheDialog)
{
    m_setup.script = [](CStackupPrintDlg& dialog) {
        // Clearing the box gives up the block's place, and checking it again does not give the old
        // one back.
        dialog.OnBlockClicked(kBlockStackupTable, false);
        // Board information first, the stack-up table again after it.
        dialog.OnBlockClicked(kBlockStackupTable, true);
    };
    CStackupReport report(*m_data, m_lanes, *m_design);
    report.pdfPath = Pdf("order.pdf");
    ASSERT_TRUE(report.PrintStackupReport());
    // The two entries are read by index below, so fewer than two must stop the test.
    ASSERT_GE(report.BlockOrder().size(), 2u);
    EXPECT_EQ(report.BlockOrder()[0], kBlockBoardInfo);
    EXPECT_EQ(report.BlockOrder()[1], kBlockStackupTable);
    // Fitted and not first: the table starts a page of its own.
    const auto& p = report.Printed();
    // Both searches find the first match, so they tell the page on which each block begins.
    const auto board = std::find_if(p.begin(), p.end(), [](const auto& t) { return t.text == "Board Information:"; });
    const auto layer = std::find_if(p.begin(), p.end(), [](const auto& t) { return t.text == "Layer"; });
    ASSERT_NE(board, p.end());
    ASSERT_NE(layer, p.end());
    EXPECT_EQ(board->page, 1);
    EXPECT_EQ(layer->page, 2);
}

TEST_F(StackupReportPrinterTest, AFitQuestionCancelledAbortsQuietly)
{
    // With the three rows of the fixture this makes 303, more than can be fitted on a page, so the
    // report has to ask. The rows use -1 because they have no layer in the design.
    for (int i = 0; i < 300; ++i)
        AddRow(-1, "EXTRA" + std::to_string(i), 6);
    // The answer is queued before printing starts, as the question is asked and answered within
    // PrintStackupReport.
    HeadlessUiPort().PushAnswer(IdCancel);
    CStackupReport report(*m_data, m_lanes, *m_design);
    report.pdfPath = Pdf("aborted.pdf");
    EXPECT_FALSE(report.PrintStackupReport());
    // The reason is logged, so the abort leaves a trace though no further box is shown.
    EXPECT_TRUE(StackupLogHas(CStackupReport::kWontFit));
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 1u);  // the question, no box after it
    EXPECT_EQ(messages[0].request.text, CStackupReport::kPagesQuestion);
    EXPECT_FALSE(std::filesystem::exists(report.pdfPath));
}

TEST_F(StackupReportPrinterTest, MultiplePagesRepeatTheHeaderRow)
{
    for (int i = 0; i < 300; ++i)
        AddRow(-1, "EXTRA" + std::to_string(i), 6);
    // The same table as in the cancelled case, but now the user agrees to several pages.
    HeadlessUiPort().PushAnswer(IdOk);
    CStackupReport report(*m_data, m_lanes, *m_design);
    report.pdfPath = Pdf("pages.pdf");
    ASSERT_TRUE(report.PrintStackupReport());
    // 3 rows of the fixture and 300 extra: none is lost or printed twice where a page ends.
    EXPECT_EQ(report.TableRowsPrinted(), 303);
    // "Layer" is the heading of a table column, so its count is the number of times the header row
    // was printed.
    const int headers = Count(report, "Layer");
    EXPECT_GE(headers, 2);
    // The header row is repeated once on a new page, so there cannot be fewer pages than header
    // rows.
    EXPECT_GE(PdfPageCount(report.pdfPath), headers);
}

TEST_F(StackupReportPrinterTest, TheTableFittedBelowTheHeaderFillsThePage)
{
    // Fitted and first: the spare height is shared out so that the table ends at the bottom.
    CStackupReport report(*m_data, m_lanes, *m_design);
    report.pdfPath = Pdf("fitted.pdf");
    ASSERT_TRUE(report.PrintStackupReport());
    const tagSTACKUPTABLESIZE& size = report.TableSize();
    EXPECT_GT(size.rowHeight, 0);
    // The header row may be taller than the others but must not be squeezed below them.
    EXPECT_GE(size.headerHeight, size.rowHeight);
    // The printed texts are kept in order, so the first one tells where the report begins.
    EXPECT_EQ(report.Printed().front().page, 1);
}

TEST_F(StackupReportPrinterTest, TheDialogWindowFollowsItsModel)
{
    std::array<bool, kStackupReportBlocks> available{};
    // All blocks are offered, so the places in the order run from 1 to 9.
    available.fill(true);
    CStackupPrintDlg model(available, m_design.get());
    // The model is filled before the window is built on it; the list gives the fonts to choose
    // from.
    model.OnInitDialog({"Arial"});
    CStackupPrintWindow window(model);
    EXPECT_EQ(window.ColumnBox(kSutDk)->text(), "Dk (Dielectric Constant)");
    EXPECT_EQ(window.ColumnBox(kSutDf)->text(), "Df (Loss Tangent)");
    EXPECT_EQ(window.BlockOrder(kBlockLayers)->currentText(), "9");
    // One click has three effects checked below: the model drops the block, the table's column
    // boxes are disabled, and the places behind it close up, so 9 becomes 8.
    window.BlockBox(kBlockStackupTable)->click();
    EXPECT_FALSE(model.blockChecked[kBlockStackupTable]);
    EXPECT_FALSE(window.ColumnBox(0)->isEnabled());
    EXPECT_EQ(window.BlockOrder(kBlockLayers)->currentText(), "8");
    // The list of places shrinks too, so a place beyond the last checked block cannot be picked.
    EXPECT_EQ(window.BlockOrder(kBlockLayers)->count(), 8);
    // Emits the signal a user's pick of the first entry would send. Setting the index in code
    // would not emit it.
    window.BlockOrder(kBlockLayers)->activated(0);
    // The model counts places from 0 while the window shows them from 1. Moving a block to the
    // front pushes board information from 0 to 1.
    EXPECT_EQ(model.blockOrder[kBlockLayers], 0);
    EXPECT_EQ(model.blockOrder[kBlockBoardInfo], 1);
}

TEST_F(StackupReportPrinterTest, TheConsortiumStackupPrintsARowPerLayer)
{
    const std::string nine =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase9-revc-stackup.xml";
    // The test data is optional, so its absence skips the test and does not fail it.
    if (!std::filesystem::exists(nine))
        GTEST_SKIP() << "the consortium test cases are not in the shared test data";
    // Starts from an empty stack-up, so the 15 layers counted below all come from the file.
    ResetDesignStackup();
    ASSERT_TRUE(ImportIpc2581Stackup(&nine));
    auto data = std::make_unique<CStackupEditorData>();
    // The names are asked for one at a time through the UI port, so four answers have to be
    // waiting before AskReqSetNames runs.
    for (int i = 0; i < 4; ++i)
        HeadlessUiPort().PushStringAnswer(std::string("NOTES") + std::to_string(i));
    ASSERT_TRUE(data->AskReqSetNames());
    data->Load();
    // Rows without a stack-up layer are left out of this count. The printed table is held to the
    // same number.
    int layers = 0;
    for (const auto& row : data->rows)
        layers += row->stackupLayer != nullptr;
    EXPECT_EQ(layers, 15);
    DrillLanes lanes;
    // The drill spans are worked out from the loaded rows, so this has to follow Load.
    BuildDrillSpans(lanes, data->RowPointers());
    CStackupEditorDlg editor(data.get());
    editor.OnInitDialog(600, 400);
    // Stands in for the program's printer behind the editor's print command. The report lives just
    // for the length of the call, so the results the test needs are copied into the members.
    struct CPrintIt final : IStackupReportPrinter {
        void PrintStackupReport(CStackupEditorData& d, const DrillLanes& l) override
        {
            // Uses the current layer table, which SetUp has set to the fixture's design.
            CStackupReport report(d, l, *GetLayerTable());
            report.pdfPath = path;
            printed = report.PrintStackupReport();
            rows = report.TableRowsPrinted();
            names.clear();
            for (const auto& t : report.Printed())
                names.push_back(t.text);
        }
        std::string path;
        bool printed = false;
        int rows = 0;
        std::vector<std::string> names;
    } printer;
    printer.path = Pdf("testcase9.pdf");
    SetStackupReportPrinter(&printer);
    EXPECT_TRUE(editor.OnPrintReport());
    // The port holds the address of a local object, so it is cleared as soon as the command has
    // returned.
    SetStackupReportPrinter(nullptr);
    EXPECT_TRUE(printer.printed);
    EXPECT_EQ(printer.rows, 15);
    // A layer name from the imported file, which shows that the rows carry the file's data and not
    // the fixture's.
    EXPECT_NE(std::find(printer.names.begin(), printer.names.end(), "DIELECTRIC_INDEX_9"), printer.names.end());
    EXPECT_GE(PdfPageCount(printer.path), 1);
}
