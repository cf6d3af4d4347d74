// The paste layer report printed: the table's columns measured over the rows (long shape names as
// "Rectangle" wherever the column stands), a cancelled printer set-up only logged, and the report
// printed to a PDF file without a display.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "app/PastePrintWindow.h"
#include "app/PasteReportPrinter.h"
#include "core/StringTable.h"
#include "io/export/plot/PastePrintSetup.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "stencil/PitchRules.h"
#include "stencil/report/PasteLayerReport.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Prints the paste layer report without a display and checks what went onto the page. A test fills
// a model from a two-pad design by calling OnInitDialog, since no window does it here, then hands
// the model to a printer. Setting pdfPath sends the pages to a file, and the setup hook plays the
// printer dialog. Afterwards the printer tells what it did through its printed texts, column
// layout, cell colours and note numbers, while failures are looked for in the log and among the
// headless port's messages.
ReportPad PrintPad(int dcode, int x)
{
    ReportPad p;
    p.DCode = dcode;
    p.X = x;
    p.Extents = {x - 5000, -5000, x + 5000, 5000};
    return p;
}

// Matches a whole printed text, so "Units: Inches" is not found inside a longer one.
// PrintedStarting is for texts whose end varies, such as dates and totals.
bool PrintedHas(const CPasteReportPrinter& printer, const std::string& text)
{
    const auto& p = printer.Printed();
    return std::find(p.begin(), p.end(), text) != p.end();
}

bool PrintedStarting(const CPasteReportPrinter& printer, const std::string& start)
{
    for (const std::string& t : printer.Printed())
        if (t.rfind(start, 0) == 0)
            return true;
    return false;
}

// Looks for the text anywhere inside an entry, so whatever the log puts around the message does
// not matter.
bool LogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// The aperture lambda holds the fixture's this pointer and reads m_shape when it is called, so a
// test can change the shape or the pads after SetUp, as long as it does so before it builds its
// model.
class PasteReportPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        Options().folders.appData = m_folder.Path();
        PasteReportSession() = PasteReportState{};
        HeadlessUiPort().Clear();
        m_pads = {PrintPad(10, 0), PrintPad(11, 100000)};
        m_design.Layers = {{"TopPaste", false, true, &m_pads}};
        m_design.TopPaste = 0;
        m_design.Aperture = [this](int d) {
            ReportAperture a;
            a.Defined = true;
            // D10 alone takes the shape under test; D11 stays "Round", which is shorter than the
            // shapes tried.
            a.Shape = d == 10 ? m_shape : "Round";
            a.Width = 30000;
            a.Height = 30000;
            return a;
        };
        m_design.Metrics.AreaRatio = [](int, int) { return 1.0; };
        m_design.Metrics.AspectRatio = [](int, int) { return 2.0; };
        m_design.Metrics.Volume = [](int, int) { return 0.5; };
        m_design.FormatLength = [](int v) { return std::to_string(v); };
        m_design.ParseLength = [](std::string_view t) { return std::atoi(std::string(t).c_str()); };
    }
    void TearDown() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
    }
    pxtest::TempFolder m_folder{"paste-report-print"};
    std::vector<ReportPad> m_pads;
    PasteReportDesign m_design;
    PitchRuleList m_rules;
    std::string m_shape = "Round";
};

}  // namespace

TEST_F(PasteReportPrinterTest, ShapeColumnsLongerThanNineAreMeasuredAsRectangle)
{
    struct Case {
        std::string shape;
        std::string widest;
    };
    // Nine letters is the limit: "Rectangle" has nine and is measured as it is, "Rectangles" has
    // ten and is measured as "Rectangle", and "Oblong" with six keeps its own width.
    const Case cases[] = {{"Rectangle", "Rectangle"}, {"Rectangles", "Rectangle"}, {"RoundedRectangle", "Rectangle"},
                          {"Oblong", "Oblong"}};
    for (const Case& c : cases) {
        // Set before the model is built, because the rows take their shape names from the aperture
        // when the model fills them.
        m_shape = c.shape;
        CPasteLayerReportDlg model(m_design, true, &m_rules);
        model.OnInitDialog(1000);
        // Shape printed third, DCode first; everything else left out.
        std::vector<int> positions(kPasteReportColumnCount, -1);
        // The vector is indexed by column and holds the column's place on paper; -1 leaves the
        // column out.
        positions[ColDCode] = 0;
        positions[ColPins] = 1;
        positions[ColShape] = 2;
        PrintTableLayout layout = PastePrintTableLayout(positions);
        EXPECT_EQ(layout.UsedCount(), 3);
        MeasurePastePrintTable(layout, model);
        // Entries follow the printed order, so the third entry is the shape column whatever its
        // own number is.
        EXPECT_EQ(layout.Entries[2].Column, ColShape);
        EXPECT_EQ(layout.Entries[2].Widest, c.widest) << c.shape;
        EXPECT_EQ(layout.Entries[1].Widest, "Pins");  // fixed
        // The heading is wider than the D-codes below it, so the heading sets the width.
        EXPECT_EQ(layout.Entries[0].Widest, "DCode");
    }
}

TEST_F(PasteReportPrinterTest, ACancelledSetupIsLoggedWithoutABox)
{
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    CPasteReportPrinter printer(model);
    // Returning false stands for a user who cancels the printer dialog.
    printer.setup = [](QWidget*) { return false; };
    EXPECT_FALSE(printer.Print(nullptr, nullptr));
    EXPECT_TRUE(LogHas("Report cancelled"));
    // Cancelling is the user's own choice, so it goes to the log and no box interrupts.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(PasteReportPrinterTest, PrintsToAPdfFileWithoutADisplay)
{
    m_shape = "RoundedRectangle";
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    CPasteReportPrinter printer(model);
    printer.pdfPath = m_folder.Path() + "/paste.pdf";
    printer.line1 = "Design Name: board";
    ASSERT_TRUE(printer.Print(nullptr, nullptr));
    std::ifstream in(printer.pdfPath, std::ios::binary);
    // Filled with null characters, so a missing or empty file fails the comparison instead of
    // matching by chance.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    // With no column positions given, the printer takes all columns in their own order.
    EXPECT_EQ(printer.Layout().UsedCount(), kPasteReportColumnCount);
    EXPECT_EQ(printer.Layout().Entries[ColShape].Widest, "Rectangle");
    EXPECT_GT(printer.Layout().Points, 0);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(PasteReportPrinterTest, HeaderLinesNameTheUnitsTheTimeAndTheLayer)
{
    PasteReportSession().Layer = 0;
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    CPasteReportPrinter printer(model);
    printer.pdfPath = m_folder.Path() + "/header.pdf";
    // The label's outer spaces are trimmed and a colon and one space are put before the value.
    printer.line1 = PasteHeaderLine(" Design Name ", "board");
    ASSERT_TRUE(printer.Print(nullptr, nullptr));
    EXPECT_TRUE(PrintedHas(printer, "Design Name: board"));
    EXPECT_TRUE(PrintedHas(printer, "Pradelix 16.9"));
    EXPECT_TRUE(PrintedHas(printer, std::string("Units: ") + "Inches"));
    EXPECT_TRUE(PrintedHas(printer, "Thickness: " + model.thicknessText + " (Mils)"));
    // The session's layer 0 is printed as L1, counted from 1.
    EXPECT_TRUE(PrintedHas(printer, "Layer: L1"));
    EXPECT_TRUE(PrintedStarting(printer, "Area Ratio Limit: "));
    EXPECT_TRUE(PrintedStarting(printer, "Total Quantity: "));
    // The time as "%I:%M:%S %p": two digits each and AM or PM.
    const auto& p = printer.Printed();
    const auto units = std::find(p.begin(), p.end(), "Units: Inches");
    // Stops the test if the units line is missing, because the next statement reads the element
    // after it.
    ASSERT_NE(units, p.end());
    // The time is the text printed straight after the units.
    const std::string time = *(units + 1);
    // Eight characters of time, a space and two letters: in "03:07:45 PM" the first colon is at
    // index 2 and the "PM" starts at index 9.
    ASSERT_EQ(time.size(), 11u) << time;
    EXPECT_EQ(time[2], ':');
    EXPECT_TRUE(time.substr(9) == "AM" || time.substr(9) == "PM") << time;
}

TEST_F(PasteReportPrinterTest, FootprintNotesAreNumberedInTheOrderFirstMet)
{
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    CPasteReportPrinter printer(model);
    PasteReportItem first, second, none;
    first.Notes = {"Keep out", "Step up"};
    second.Notes = {"Step up", "No clean"};
    // Asking for the numbers also registers the notes, so the order of these calls matters: "Keep
    // out" becomes 1 and "Step up" 2. The second item then reuses 2 and adds "No clean" as 3.
    EXPECT_EQ(printer.NoteNumbers(first), "(1) (2)");
    EXPECT_EQ(printer.NoteNumbers(second), "(2) (3)");
    // An item without notes gets an empty cell and uses up no number.
    EXPECT_EQ(printer.NoteNumbers(none), "");
    EXPECT_EQ(printer.Notes(), (std::vector<std::string>{"Keep out", "Step up", "No clean"}));
}

TEST_F(PasteReportPrinterTest, FailingCellsPrintInTheErrorColourAndTheRestInTheRowColour)
{
    // Area ratio 0.5 under the limit 0.66: area ratio and pass fail.
    m_design.Metrics.AreaRatio = [](int, int) { return 0.5; };
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    ASSERT_EQ(model.Items().size(), 2u);
    CPasteReportPrinter printer(model);
    printer.pdfPath = m_folder.Path() + "/colours.pdf";
    std::vector<int> positions(kPasteReportColumnCount, -1);
    // Three columns are enough: one that cannot fail here and two that do.
    positions[ColDCode] = 0;
    positions[ColAreaRatio] = 1;
    positions[ColPass] = 2;
    printer.columnPositions = positions;
    ASSERT_TRUE(printer.Print(nullptr, nullptr));
    const auto& colours = printer.CellColours();
    // One list of colours for each printed row, with one colour for each printed column in printed
    // order.
    ASSERT_EQ(colours.size(), 2u);
    const auto& c = model.Colors();
    for (const auto& row : colours) {
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row[0], c[ColorBase]);
        EXPECT_EQ(row[1], c[ColorError]);
        EXPECT_EQ(row[2], c[ColorError]);
    }
    // A row of several pitches is drawn in the secondary colour.
    model.Items()[0].Row->SetSeveralPitches(true);
    ASSERT_TRUE(printer.Print(nullptr, nullptr));
    // The row colour changes just where nothing failed: the D-code cell turns secondary while the
    // failing ratio keeps the error colour, and the second row is untouched.
    EXPECT_EQ(printer.CellColours()[0][0], c[ColorSecondary]);
    EXPECT_EQ(printer.CellColours()[0][1], c[ColorError]);
    EXPECT_EQ(printer.CellColours()[1][0], c[ColorBase]);
}

TEST_F(PasteReportPrinterTest, MacroSettingsSetTheBlocksAndPrintWithoutBoxes)
{
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    PasteReportMacroSettings s;
    s.LayersFirst = true;
    s.Line1Label = "Board";
    s.Line1Text = "b7";
    // All columns are left out first, so the quantity alone is printed and the layout below counts
    // one column.
    s.ColumnPositions.fill(-1);
    s.ColumnPositions[ColQty] = 0;
    CPasteReportPrinter printer(model);
    printer.TakeMacroSettings(s);
    // Layers first and no layers: the header only.
    EXPECT_EQ(printer.blockOrder, (std::vector<int>{1, -1}));
    EXPECT_EQ(printer.line1, "Board: b7");
    s.PrintLayers = {0};
    printer.TakeMacroSettings(s);
    // The first number is the table's place and the second the layers' place, with -1 for a block
    // left out. So {1, 0} prints the layers and then the table, and {0, 1} the other way round.
    EXPECT_EQ(printer.blockOrder, (std::vector<int>{1, 0}));
    s.LayersFirst = false;
    printer.TakeMacroSettings(s);
    EXPECT_EQ(printer.blockOrder, (std::vector<int>{0, 1}));
    s.PrintLayers.clear();
    // Taking the settings again replaces the order completely; the layers' old place does not
    // linger once their list is empty.
    printer.TakeMacroSettings(s);
    EXPECT_EQ(printer.blockOrder, (std::vector<int>{0, -1}));

    printer.pdfPath = m_folder.Path() + "/macro.pdf";
    ASSERT_TRUE(PrintWithMacroSettings(printer, s, nullptr));
    EXPECT_EQ(printer.Layout().UsedCount(), 1);
    // The column positions came from the macro settings, as none were set on the printer here.
    EXPECT_EQ(printer.Layout().Entries[0].Column, ColQty);
    CPasteReportPrinter cancelled(model);
    cancelled.setup = [](QWidget*) { return false; };
    EXPECT_FALSE(PrintWithMacroSettings(cancelled, s, nullptr));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(PasteReportPrinterTest, AnEmptyPasteToPasteListPrintsTheTitleDateAndUnitsOnly)
{
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    CAnalysisErrorList list;
    // The appendix is chosen by the list's name, as the second print below shows by renaming the
    // same list.
    list.name = StringId("Paste To Paste");
    list.startTime = 1000000000;
    CPasteReportPrinter printer(model);
    printer.pdfPath = m_folder.Path() + "/appendix.pdf";
    // The printer is given the address of the list, so the rename below is seen by the next print
    // without setting it again.
    printer.pasteToPaste = &list;
    ASSERT_TRUE(printer.Print(nullptr, nullptr));
    EXPECT_TRUE(PrintedHas(printer, "Paste to Paste Error List"));
    EXPECT_TRUE(PrintedStarting(printer, "Date: "));
    EXPECT_TRUE(PrintedHas(printer, "Units: Inches"));
    EXPECT_FALSE(PrintedStarting(printer, "Error Id:"));
    // Another list's name: no appendix.
    list.name = StringId("Paste To Mask");
    ASSERT_TRUE(printer.Print(nullptr, nullptr));
    // The printed texts are those of the latest print; the title from the first one is gone.
    EXPECT_FALSE(PrintedHas(printer, "Paste to Paste Error List"));
}

TEST_F(PasteReportPrinterTest, TheSetupWindowMovesLayersFirstWhenTheTableIsUnchecked)
{
    CPasteLayerReportPrintDlg model({}, nullptr);
    model.OnInitDialog({"Arial"});
    CPastePrintWindow window(model);
    EXPECT_EQ(window.windowTitle(), "Print Paste Layer Report Setup");
    // Places are shown from 1, so the second block starts in place 2.
    EXPECT_EQ(window.BlockOrder(1)->currentText(), "2");
    EXPECT_EQ(window.ColumnBox(14)->text(), "Footprint Notes");
    EXPECT_EQ(window.ColumnOrder(3)->count(), 15);
    // Unticks the table. Its column boxes grey out, and the layers block moves up to place 1, the
    // one place left to offer.
    window.BlockBox(0)->click();
    EXPECT_FALSE(model.blockChecked[0]);
    EXPECT_FALSE(window.ColumnBox(0)->isEnabled());
    EXPECT_EQ(window.BlockOrder(1)->currentText(), "1");
    EXPECT_EQ(window.BlockOrder(1)->count(), 1);
    window.BlockBox(0)->click();
    // A block that is ticked again goes to the end and does not get its old place back.
    EXPECT_EQ(window.BlockOrder(0)->currentText(), "2");
    // Unticks columns 4 to 14, so four remain and the place lists shrink from fifteen entries to
    // four.
    for (int c = 4; c < kPastePrintColumnCount; ++c)
        window.ColumnBox(c)->click();
    EXPECT_EQ(window.ColumnOrder(0)->count(), 4);
    // Moving the fourth column to the first place pushes the others down one: the model stores
    // place 0 for it, and the first column now shows 2.
    window.ColumnOrder(3)->activated(0);
    EXPECT_EQ(model.columnOrder[3], 0);
    EXPECT_EQ(window.ColumnOrder(0)->currentText(), "2");
    EXPECT_FALSE(window.AppendBox()->isEnabled());
    window.OptionalLeftEdit()->setText("Rev B");
    window.accept();
    EXPECT_EQ(window.result(), int(QDialog::Accepted));
    // OK also writes the settings to the profile, so the next set-up can start from them.
    EXPECT_EQ(ProfileGetString(kPastePrintSection, "OptionalTextLeft"), "Rev B");
}

TEST_F(PasteReportPrinterTest, AnUnknownFailureIsLoggedAndShownUnlessAMacroRuns)
{
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    for (bool macro : {true, false}) {
        // The count below is for this pass alone, so boxes from the pass before are dropped.
        HeadlessUiPort().Clear();
        CPasteReportPrinter printer(model);
        printer.macro = macro;
        // An int is not a std::exception, so nothing but a catch-all handler can turn this into a
        // failed print.
        printer.setup = [](QWidget*) -> bool { throw 42; };
        EXPECT_FALSE(printer.Print(nullptr, nullptr));
        EXPECT_TRUE(LogHas("Unknown exception failure while printint report."));
        // A running macro must not stop at a message box, so there the failure goes to the log
        // alone.
        EXPECT_EQ(HeadlessUiPort().Messages().size(), macro ? 0u : 1u);
    }
}

TEST_F(PasteReportPrinterTest, FootprintNotesAreListedBelowTheTable)
{
    // Two pads of one device's footprint: a part row whose footprint carries two notes.
    m_pads = {PrintPad(10, 0), PrintPad(10, 100000)};
    // Makes the two pads pins 0 and 1 of device 0, which lets the model treat them as one part.
    for (int i = 0; i < 2; ++i) {
        m_pads[std::size_t(i)].Device = 0;
        m_pads[std::size_t(i)].Pin = i;
        m_pads[std::size_t(i)].PinCount = 2;
    }
    // The footprint's pins lie at the same x positions as the pads, 0 and 100,000.
    const std::vector<FootprintPin> pins{{0, 0, 5000, 5000}, {100000, 0, 5000, 5000}};
    m_design.Device = [](int) {
        ReportDevice d;
        d.Found = true;
        d.Name = "R0603";
        d.PinCount = 2;
        // A line break separates two notes, so this one text becomes "Keep out" and "Step up".
        d.Notes = "Keep out\r\nStep up";
        return d;
    };
    // Hands out the address of the local list, which therefore has to outlive the model and the
    // printer.
    m_design.FootprintPins = [&pins](int) { return &pins; };
    m_design.FootprintWidth = [](const PasteReportRow&, int, int) { return 30000; };
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    // Both pads fall into a single row for the part, and the notes belong to that row.
    ASSERT_EQ(model.Items().size(), 1u);
    EXPECT_EQ(model.Items()[0].Notes, (std::vector<std::string>{"Keep out", "Step up"}));
    CPasteReportPrinter printer(model);
    printer.pdfPath = m_folder.Path() + "/notes.pdf";
    ASSERT_TRUE(printer.Print(nullptr, nullptr));
    EXPECT_TRUE(PrintedHas(printer, "(1) (2)"));  // the notes cell
    EXPECT_TRUE(PrintedHas(printer, "Footprint Notes:"));
    EXPECT_TRUE(PrintedHas(printer, "(1) Keep out"));
    EXPECT_TRUE(PrintedHas(printer, "(2) Step up"));
    // A second print numbers afresh.
    ASSERT_TRUE(printer.Print(nullptr, nullptr));
    // Still two notes: numbering that carried on from the first print would have kept adding to
    // the list.
    EXPECT_EQ(printer.Notes().size(), 2u);
}

TEST_F(PasteReportPrinterTest, TheAppendixListsThePasteToPasteErrorsOfTwoItems)
{
    CPasteLayerReportDlg model(m_design, true, &m_rules);
    model.OnInitDialog(1000);
    CAnalysisErrorList list;
    list.name = StringId("Paste To Paste");
    auto* both = new CPasteToPasteError;  // two items (gone from the design: no pin lines)
    both->item1.layerId = 1;
    both->item1.itemId = 11;
    both->item2.layerId = 1;
    both->item2.itemId = 12;
    // 10,160 units required and 5,080 found, that is 0.004 and 0.002 inch.
    both->required = 10160;
    both->actual = 5080;
    both->SetId(7);
    auto* one = new CPasteToPasteError;  // one item only: left out
    one->item1.layerId = 1;
    one->item1.itemId = 13;
    one->SetId(8);
    auto* mask = new CPasteToMaskError;  // another check's error: left out
    // Given the same two items as the listed error, so its class is the one reason left for
    // leaving it out.
    mask->item1 = both->item1;
    mask->item2 = both->item2;
    mask->SetId(9);
    // The element type is spelled out because the three pointers have two different types, from
    // which a plain braced list could not deduce one.
    for (CAnalysisError* e : std::initializer_list<CAnalysisError*>{both, one, mask})
        list.Append(e);
    CPasteReportPrinter printer(model);
    printer.pdfPath = m_folder.Path() + "/appendix-errors.pdf";
    printer.pasteToPaste = &list;
    ASSERT_TRUE(printer.Print(nullptr, nullptr));
    EXPECT_TRUE(PrintedHas(printer, "Error Id: 7"));
    EXPECT_TRUE(PrintedHas(printer, "Rule: " + both->GetRuleText()));
    EXPECT_TRUE(PrintedStarting(printer, "Spacing: "));
    EXPECT_FALSE(PrintedHas(printer, "Error Id: 8"));
    EXPECT_FALSE(PrintedHas(printer, "Error Id: 9"));
    // The item ids match nothing in the design, so the error is listed without lines for its pins.
    EXPECT_FALSE(PrintedStarting(printer, "Pin "));
}
