// The fabrication report's content and its set-up dialog without a printer: the blocks a working
// copy offers, the stack-up table's cells (Dk and Df on dielectric rows, zero blank or shown),
// its columns sized in "M"s and fitted to a page, the notes' headings and number column, the
// impedance boxes per line, the site's settings and the dialog's orders, options and OK.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "apertures/ApertureList.h"
#include "apertures/ApShapes.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/export/plot/StackupPrintSetup.h"
#include "io/export/plot/StackupReport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "model/UserProp.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Every character as wide as the point size; a line 12/10 of it high.
class CStackupMeasure : public ITextMeasure {
public:
    // Width depends only on the number of characters, so a column of 10 "M"s at 9 points is 90
    // wide before its margins.
    int TextWidth(std::string_view text, int points, bool) const override { return int(text.size()) * points; }
    // Cut to whole pixels: 9 points are 10 high, 7 are 8 and 6 are 7. The table heights below
    // build on these.
    int TextHeight(int points, bool) const override { return points * 12 / 10; }
};

// Sets up a small board as the current design: copper on layers 0 and 2, an insulator on layer 1
// between them and all other layers untyped. The rows and notes of the working copy are added by
// each test through the helpers.
class StackupReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // The headless port is shared between tests; clearing it drops messages and answers left
        // by an earlier one, so a test counts only its own.
        HeadlessUiPort().Clear();
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        // Types from the initialisation are wiped, so no other layer counts as copper or as a
        // drawing unless a test says so.
        for (int i = 0; i < m_design->GetCount(); ++i)
            m_design->GetLayer(i)->Type = LT_UNDEFINED;
        m_design->GetLayer(0)->SetLyrName("TOP");
        m_design->GetLayer(0)->Type = LT_TOP;
        m_design->GetLayer(1)->SetLyrName("CORE");
        m_design->GetLayer(1)->Type = LT_INSULATOR;
        m_design->GetLayer(2)->SetLyrName("BOT");
        m_design->GetLayer(2)->Type = LT_BOTTOM;
    }
    void TearDown() override
    {
        // The current design is unset before it is destroyed, so nothing is left pointing at a
        // dead table.
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // Adds a row for a layer, with a stack-up layer only when asked; rows without one are left out
    // of the printed table. The reference stays valid as more rows are added, because the vector
    // holds pointers and not the rows themselves.
    CSUEStackupData& AddRow(int layer, int function, bool inStackup)
    {
        auto row = std::make_unique<CSUEStackupData>();
        row->layerNumber = layer;
        row->layerName = m_design->GetLayer(layer)->GetName();
        row->layerFunction = function;
        if (inStackup) {
            // The fifth argument numbers the stack-up layers from 1 in the order they are added.
            // The fixture owns them and the row holds only a plain pointer.
            m_stackupLayers.push_back(std::make_unique<pxdb::CStackupLayer>(row->layerName.c_str(), 1400, 0, 0,
                                                                            int(m_stackupLayers.size()) + 1, nullptr));
            row->stackupLayer = m_stackupLayers.back().get();
        }
        m_data.rows.push_back(std::move(row));
        return *m_data.rows.back();
    }
    // The type is written to both the general and the compliance field, so one helper serves every
    // kind of note.
    static std::unique_ptr<CSUENote> Note(int kind, int type, const char* text)
    {
        auto note = std::make_unique<CSUENote>(kind);
        note->generalType = note->complianceType = type;
        note->property.text = StringId(text);
        return note;
    }

    pxtest::TempFolder m_folder{"stackup-report"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_design;
    // Declared before the working copy, so the layers are still there while the rows that point to
    // them are destroyed.
    std::vector<std::unique_ptr<pxdb::CStackupLayer>> m_stackupLayers;
    CStackupEditorData m_data;
};

}  // namespace

TEST_F(StackupReportTest, TheBlocksAWorkingCopyOffers)
{
    tagSTACKUPREPORTSCAN scan = ScanStackupReport(m_data, *m_design);
    // Nothing but the board information without rows, notes, charts, parts or items.
    for (int b = 0; b < kStackupReportBlocks; ++b)
        EXPECT_EQ(scan.available[std::size_t(b)], b == kBlockBoardInfo) << b;

    CSUEStackupData& top = AddRow(0, 17, true);
    AddRow(2, 17, false);
    m_data.designerNotes.push_back(Note(0, 3, "Bake first"));
    scan = ScanStackupReport(m_data, *m_design);
    EXPECT_TRUE(scan.available[kBlockStackupTable]);
    // Copper rows alone do not offer the impedance block; the text set below makes the difference.
    EXPECT_FALSE(scan.available[kBlockImpedance]);
    EXPECT_TRUE(scan.available[kBlockDesignerNotes]);
    EXPECT_FALSE(scan.available[kBlockStandardNotes]);
    // A copper row with impedance text offers the impedance block; a dielectric one does not.
    top.impedanceText = "S50";
    EXPECT_TRUE(ScanStackupReport(m_data, *m_design).available[kBlockImpedance]);
    // Only the row's layer changes, to the insulator; the impedance text stays. The block goes
    // away, so the layer's type decides and not the text alone.
    top.layerNumber = 1;
    EXPECT_FALSE(ScanStackupReport(m_data, *m_design).available[kBlockImpedance]);
    // Back to copper, as the count below needs both rows on copper layers.
    top.layerNumber = 0;
    // "Total Layers:" counts the copper rows, with or without a stack-up layer.
    EXPECT_EQ(StackupReportCopperCount(m_data, *m_design), 2);
    // Parts on one side are enough for the parts block.
    auto* part = new CPartBlock(m_design.get());
    part->Id = 1;
    // The only part is on the bottom, so the block can't depend on a part on top.
    part->Top = false;
    m_design->RegisterBlock(part);
    EXPECT_TRUE(ScanStackupReport(m_data, *m_design).available[kBlockParts]);
    // Blanks around the label are dropped and a colon is added after a letter; "Panel #" ends in a
    // sign and gets none.
    EXPECT_EQ(StackupHeaderLine(" Design Name ", "board"), "Design Name: board");
    EXPECT_EQ(StackupHeaderLine("Panel #", "7"), "Panel # 7");
}

TEST_F(StackupReportTest, AHoleChartOnTwoDrawingsIsPrintedOnceFromTheFirst)
{
    // Defines a custom aperture of one circle and puts it on a D-code. It returns the index of the
    // definition, so that a second D-code can share it.
    const auto custom = [this](const char* name, int d) {
        CGraphic g;
        auto* c = new tagADCIRCLE;
        c->diameter = 10000;
        g.Append(c);
        const int def = m_apertures.AddCustomAp(name, g);
        EXPECT_TRUE(m_apertures.SetAperture(d, new CApCustom(def, ApTypeThruHole, &m_apertures, 0)));
        return def;
    };
    const int chart = custom("HoleChart1a", 20);
    // Same shape and aperture type as the chart and flashed on the same layers, so only the name
    // keeps it out of the result.
    custom("Logo", 21);
    // Both drawings get the chart and the logo, so a scan that counted flashes would find more
    // than one chart.
    for (const int n : {5, 6}) {
        m_design->GetLayer(n)->Type = LT_DRAWING;
        ASSERT_TRUE(m_design->GetLayer(n)->AddFlash(TPt<int>(0, 0), 20, 0, 0, 0, false));
        ASSERT_TRUE(m_design->GetLayer(n)->AddFlash(TPt<int>(0, 0), 21, 0, 0, 0, false));
    }
    // A second D-code of the same chart adds nothing.
    ASSERT_TRUE(m_apertures.SetAperture(22, new CApCustom(chart, ApTypeThruHole, &m_apertures, 0)));
    ASSERT_TRUE(m_design->GetLayer(6)->AddFlash(TPt<int>(0, 0), 22, 0, 0, 0, false));
    // Charts are told apart by their definition: D-codes 20 and 22 share one, and the first place
    // found, D-code 20 on layer 5, is the one kept.
    const auto charts = ScanStackupHoleCharts(*m_design);
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0].dcode, 20);
    EXPECT_EQ(charts[0].customIndex, chart);
    EXPECT_EQ(charts[0].layer, 5);
    EXPECT_TRUE(ScanStackupReport(m_data, *m_design).available[kBlockHoleCharts]);
    EXPECT_TRUE(ScanStackupReport(m_data, *m_design).available[kBlockLayers]);
    // Not on a drawing layer: no chart.
    m_design->GetLayer(5)->Type = LT_TOP;
    m_design->GetLayer(6)->Type = LT_TOP;
    EXPECT_TRUE(ScanStackupHoleCharts(*m_design).empty());
}

TEST_F(StackupReportTest, DkAndDfCellsOnDielectricRowsAndZeroBlankOrShown)
{
    CSUEStackupData& core = AddRow(1, 6, true);  // DIELCORE
    CSUEStackupData& top = AddRow(0, 17, true);
    core.dk = 4.2;
    core.df = 0;
    top.dk = 3.9;
    top.df = 0.02;
    tagSTACKUPTABLEOPTIONS options;  // dielectric rows only, zero blank
    EXPECT_EQ(StackupCellText(core, kSutDk, options, *m_design), "4.2");
    // The same zero that prints as "0" further down, once the blank option is off.
    EXPECT_EQ(StackupCellText(core, kSutDf, options, *m_design), "");
    // The row has a Dk of 3.9, but it lies on copper and the default options show the values on
    // dielectric rows only.
    EXPECT_EQ(StackupCellText(top, kSutDk, options, *m_design), "");
    options.blankIfZero = false;
    EXPECT_EQ(StackupCellText(core, kSutDf, options, *m_design), "0");
    options.dfDkAllLayers = true;
    EXPECT_EQ(StackupCellText(top, kSutDk, options, *m_design), "3.9");
    EXPECT_EQ(StackupCellText(top, kSutDf, options, *m_design), "0.02");
    // Unset values stay empty.
    core.dk = pxdb::kReqSetUnset;
    // The blank option is off by now, so an unset value is recognised as such and not treated as a
    // zero.
    EXPECT_EQ(StackupCellText(core, kSutDk, options, *m_design), "");
    // The columns are titled as the stack-up page shows the values.
    EXPECT_STREQ(StackupTableTitle(kSutDk), "Dk");
    EXPECT_STREQ(StackupTableTitle(kSutDf), "Df");
    // Impedance "Yes" on copper rows with impedance text only; a function code 0 shows nothing.
    top.impedanceText = "S50";
    core.impedanceText = "S50";
    EXPECT_EQ(StackupCellText(top, kSutImpedance, options, *m_design), "Yes");
    // Both rows carry the same text; the dielectric one still shows nothing.
    EXPECT_EQ(StackupCellText(core, kSutImpedance, options, *m_design), "");
    core.layerFunction = 0;
    EXPECT_EQ(StackupCellText(core, kSutFunction, options, *m_design), "");
    core.thickness = 0;
    // The thickness stays blank although the blank option is off, so that option does not govern
    // this column.
    EXPECT_EQ(StackupCellText(core, kSutThickness, options, *m_design), "");
}

TEST_F(StackupReportTest, ColumnsInTheirOrderSizedInEmsAndFitted)
{
    CSUEStackupData& core = AddRow(1, 6, true);
    AddRow(0, 17, true);
    AddRow(2, 17, false);  // no stack-up layer: not printed
    core.material = "FR4 High Tg 170 Laminate";
    // The index is the column and the value its place from 0; -1 leaves the column out. Column 7
    // comes first and column 3 second, which is the drill span before the material.
    std::array<int, kStackupTableColumns> order{-1, -1, -1, 1, -1, -1, -1, 0};
    PrintTableLayout layout = StackupTableLayout(order);
    EXPECT_EQ(layout.UsedCount(), 2);
    EXPECT_EQ(layout.Entries[0].Column, kSutDrillSpan);
    EXPECT_EQ(layout.Entries[1].Column, kSutMaterial);
    const auto rows = StackupTableRows(m_data);
    ASSERT_EQ(rows.size(), 2u);
    SizeStackupTable(layout, rows, {}, *m_design);
    EXPECT_EQ(layout.Entries[0].Widest, std::string(10, 'M'));  // "Drill Span" by its title
    // The width is kept as a run of "M"s as long as the longest text, here the 24 characters of
    // the material, which is longer than its title.
    EXPECT_EQ(layout.Entries[1].Widest, std::string(core.material.size(), 'M'));

    // A page 1000 wide: 34 Ms at 9 points are 306 + pads; 2 columns of 10 + 24 Ms fit at 9.
    tagREPORTMETRICS m;
    m.left = 0;
    m.right = 1000;
    m.top = 0;
    m.bottom = 400;
    m.cellMargin = 2;
    const CStackupMeasure measure;
    tagSTACKUPTABLESIZE natural = StackupTableNatural(layout, measure, 9, m);
    EXPECT_EQ(natural.points, 9);
    // A line of 10 at 9 points with the cell margin of 2 above and below. The header here takes
    // two such lines, 28.
    EXPECT_EQ(natural.rowHeight, 10 + 4);
    EXPECT_EQ(natural.headerHeight, 28);
    // The last column ends at the page's right margin, although the table needs little more than
    // 306 of the 1000.
    EXPECT_EQ(layout.Entries[1].Right, 1000);
    // Narrower than 34 Ms at 9 points: the font shrinks.
    m.right = 250;
    // 34 "M"s need 306 at 9 points and still 272 at 8, both over 250 before any margin is added.
    EXPECT_LT(StackupTableNatural(layout, measure, 9, m).points, 9);
}

TEST_F(StackupReportTest, FittedTablesFillTheSpaceOrAsk)
{
    for (int i = 0; i < 3; ++i)
        AddRow(i, 17, true);
    // A single column, so the width never forces a smaller font and only the height decides.
    std::array<int, kStackupTableColumns> order{0, -1, -1, -1, -1, -1, -1, -1};
    tagREPORTMETRICS m;
    m.right = 1000;
    m.top = 0;
    m.bottom = 200;
    m.cellMargin = 2;
    const CStackupMeasure measure;
    struct Case {
        int space;
        StackupFit answer;
    };
    // Four lines of 10 + 4 at 9 points: 56; at 6 points 7 + 4: 44.
    const Case cases[] = {{56, StackupFit::Fits}, {100, StackupFit::Fits}, {50, StackupFit::Fits},
                          {43, StackupFit::NewPage}, {200, StackupFit::Fits}};
    for (const Case& c : cases) {
        // A new layout for each case, so that nothing a fit leaves in it reaches the next one.
        PrintTableLayout layout = StackupTableLayout(order);
        tagSTACKUPTABLESIZE size;
        EXPECT_EQ(FitStackupTable(layout, measure, 9, m, 3, c.space, size), c.answer) << c.space;
    }
    // Taller than a page even at 6 points.
    PrintTableLayout layout = StackupTableLayout(order);
    tagSTACKUPTABLESIZE size;
    // 30 rows and a header at 6 points are 31 x 11 = 341, more than the page height of 200, so a
    // new page would not help.
    EXPECT_EQ(FitStackupTable(layout, measure, 9, m, 30, 100, size), StackupFit::MultiplePages);
    // The spare height shared out: 101 for four lines of 14 is 25 each, the header one more.
    ASSERT_EQ(FitStackupTable(layout, measure, 9, m, 3, 101, size), StackupFit::Fits);
    // Works on the size the fit has just filled in. The spare 101 - 56 = 45 gives 11 to each of
    // the four lines, and the remaining 1 goes to the header: 3 x 25 + 26 = 101.
    StretchStackupTable(layout, measure, m, 3, 101, size);
    EXPECT_EQ(size.rowHeight, 14 + 45 / 4);
    EXPECT_EQ(size.headerHeight, size.rowHeight + 45 % 4);
    EXPECT_EQ(3 * size.rowHeight + size.headerHeight, 101);
}

TEST_F(StackupReportTest, DrillSpanBarsForTheLanesThatCoverARow)
{
    CSUEStackupData& row = AddRow(0, 17, true);
    // The helper numbered this layer 1; at 2 it lies inside the span 1 to 3 but outside 3 to 4.
    row.stackupLayer->sequence = 2;
    DrillLanes lanes;
    EXPECT_TRUE(DrillSpanBars(lanes, row, 0, 100, 20).empty());  // no spans: an empty cell
    // A span is a pair of first and last sequence numbers. Only lanes that hold one count in the
    // width: two of them here.
    lanes[0] = {{1, 3}};
    lanes[1] = {{3, 4}};
    // Two lanes: u = 100 / 8 = 12, a = min(10, 12) = 10; lane 0 covers the row.
    const auto bars = DrillSpanBars(lanes, row, 0, 100, 20);
    ASSERT_EQ(bars.size(), 1u);
    // One bar, 10 wide, for lane 0; lane 1 takes up room but draws nothing in this row.
    EXPECT_EQ(bars[0], std::make_pair(20, 30));
}

TEST_F(StackupReportTest, NoteHeadingsAndTheNumberColumn)
{
    // The number column is measured with a text of nines, one digit longer than the count: 9 notes
    // give two digits, 10 give three.
    EXPECT_EQ(NoteNumberTemplate(1), "99");
    EXPECT_EQ(NoteNumberTemplate(9), "99");
    EXPECT_EQ(NoteNumberTemplate(10), "999");
    EXPECT_EQ(NoteNumberTemplate(99), "999");
    EXPECT_EQ(NoteNumberTemplate(100), "9999");
    std::vector<std::unique_ptr<CSUENote>> notes;
    notes.push_back(Note(1, 0, "a"));
    notes.push_back(Note(1, 0, "b"));
    // All notes have the same type, so the heading names it and the notes need no type of their
    // own.
    tagSTACKUPNOTESBLOCK block = StackupNotesHeading(1, notes);
    EXPECT_EQ(block.heading, "Standard Notes - ELECTRICAL:");
    EXPECT_FALSE(block.typed);
    notes.push_back(Note(1, 3, "c"));
    // With a second type the heading can't name one any more; the block is marked as typed
    // instead.
    block = StackupNotesHeading(1, notes);
    EXPECT_EQ(block.heading, "Standard Notes:");
    EXPECT_TRUE(block.typed);
    // The widest among the types in use: 11 characters against the 10 of ELECTRICAL.
    EXPECT_EQ(WidestNoteType(notes), "INSTRUCTION");
    // The addition goes before the colon, not after it.
    EXPECT_EQ(ContinuedHeading(block.heading), "Standard Notes (Continued):");
    std::vector<std::unique_ptr<CSUENote>> compliance;
    compliance.push_back(Note(2, 0, "lead free"));
    EXPECT_EQ(StackupNotesHeading(2, compliance).heading, "Compliance Notes - ROHS:");
    // The kind passed in picks the heading, not the kind stored in the notes. For designer notes
    // no type is named, even when all notes share one.
    EXPECT_EQ(StackupNotesHeading(0, compliance).heading, "Designer Notes:");
}

TEST_F(StackupReportTest, ImpedanceBoxesAndReferencePlanes)
{
    // Boxes per line: the page over the box width, 1 to 3, fewer while the gaps do not fit.
    struct Case {
        int page, box, gap, boxes;
    };
    // For 300 wide, 3 x 300 + 2 x 50 is exactly 1000. For 320 three boxes would need 1060, so two
    // remain. At 475 two boxes and a gap just fit, at 480 they need 1010. 100 would allow ten but
    // is held at 3, and 2000 would give none but is held at 1.
    const Case cases[] = {{1000, 300, 50, 3}, {1000, 320, 50, 2}, {1000, 100, 50, 3}, {1000, 501, 50, 1},
                          {1000, 480, 50, 1}, {1000, 475, 50, 2}, {1000, 2000, 50, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ImpedanceBoxesPerLine(c.page, c.box, c.gap), c.boxes) << c.box;
    // The two gaps are taken off first: (1000 - 100) / 3 = 300 for each box, and the last one ends
    // at the page's edge.
    const auto spans = ImpedanceBoxSpans(0, 1000, 3, 50);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0], std::make_pair(0, 300));
    EXPECT_EQ(spans[1], std::make_pair(350, 650));
    EXPECT_EQ(spans[2].second, 1000);

    CSUEImpRef ref;
    EXPECT_EQ(ImpedanceRefPlaneText(ref, *m_design), "");
    ref.refLayer2 = 2;
    // Layer numbers are stored from 0 and printed from 1, with the layer's name. An unset first
    // plane leaves no comma behind.
    EXPECT_EQ(ImpedanceRefPlaneText(ref, *m_design), "L3:BOT");
    // 0 is a real layer here, the top one, so an unset plane can't be stored as 0.
    ref.refLayer1 = 0;
    EXPECT_EQ(ImpedanceRefPlaneText(ref, *m_design), "L1:TOP, L3:BOT");
    CSUEImpDef def;
    def.transmission = 1;
    EXPECT_EQ(ImpedanceBoxLines(&def, "").size(), 6u);  // no reference planes: one line less
    // The plane's text adds a seventh line at the end; the order of the others is fixed, with the
    // pair spacing at index 4.
    const auto lines = ImpedanceBoxLines(&def, "L1:TOP");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].second, "SINGLE_ENDED");
    EXPECT_EQ(lines[4].first, "Differential Pair Spacing:");
    EXPECT_EQ(lines[6], std::make_pair(std::string("Reference Plane:"), std::string("L1:TOP")));
}

TEST(StackupSiteSettingsTest, TheSectionKeysAndBounds)
{
    // The wanted section stands between two others that use the same kind of keys, its name has
    // blanks around it and its lines end in CR LF. The lines without an equals sign, without a
    // key, without a value, with an unknown key or of 2000 characters must not stop the reading of
    // the rest.
    std::istringstream in(
        "[Other]\r\nReport Title = wrong\r\n"
        "  [Stackup Report]  \r\n"
        "Report Title = \"Site Report\"\r\n"
        "Layer Print Order = 0\r\n"
        "Parts Print Order = 2\r\n"
        "Hole Charts Print Order = x\r\n"
        "Stackup Table Drill Span Column Order = 9\r\n"
        "Stackup Table Layer Column Order = 8\r\n"
        "Option Print Layer in Color = false\r\n"
        "Option Fit To Page = True\r\n"
        "no equals sign\r\n"
        "= value without key\r\n"
        "Option Font Size =\r\n"
        "Unknown Key = 1\r\n" +
        std::string(2000, 'x') + "=1\r\n"
        "[Next]\r\nOption Print Background = T\r\n");
    const tagSTACKUPSITESETTINGS s = ReadStackupSiteSettings(in);
    EXPECT_TRUE(s.present);
    // The quotes are removed, and the title from the section before is not taken.
    EXPECT_EQ(s.title.value_or(""), "Site Report");
    // A key that is not in the file stays without a value, so the dialog can tell it from one that
    // was set.
    EXPECT_FALSE(s.label1.has_value());
    // Places in the file count from 1 and are stored from 0: 2 becomes 1, and 0 becomes -1, not
    // printed. Text that is no number, as for the hole charts, also gives -1.
    EXPECT_EQ(s.blockOrder[kBlockLayers], -1);
    EXPECT_EQ(s.blockOrder[kBlockParts], 1);
    EXPECT_EQ(s.blockOrder[kBlockHoleCharts], -1);
    EXPECT_EQ(s.columnOrder[kSutDrillSpan], -1);  // past the eight columns
    EXPECT_EQ(s.columnOrder[kSutLayer], 7);
    // Compared with an optional, because a plain false would not show whether the key was read or
    // missing.
    EXPECT_EQ(s.printInColor, std::optional<bool>(false));
    EXPECT_EQ(s.fitToPage, std::optional<bool>(true));
    EXPECT_FALSE(s.fontSize.has_value());
    EXPECT_FALSE(s.printBackground.has_value());  // another section
    std::istringstream none("[Stackup]\r\nReport Title = x\r\n");
    // A section name that merely begins the same way does not count, even with a known key in it.
    EXPECT_FALSE(ReadStackupSiteSettings(none).present);
}

TEST_F(StackupReportTest, TheDialogsDefaultOrderClosesUpUnavailableBlocks)
{
    std::array<bool, kStackupReportBlocks> available{};
    available.fill(true);
    available[kBlockStandardNotes] = available[kBlockHoleCharts] = false;
    CStackupPrintDlg dialog(available, m_design.get());
    dialog.OnInitDialog({"Arial", "@Vertical", "DejaVu Sans"});
    // Names that start with "@" are not offered.
    EXPECT_EQ(dialog.fontNames, (std::vector<std::string>{"Arial", "DejaVu Sans"}));
    EXPECT_EQ(dialog.title, "Fabrication Report");
    EXPECT_EQ(dialog.label1, "Design Name");
    EXPECT_EQ(dialog.pointsText, "9");
    // The index is the block and the value its place. The two unavailable blocks hold -1, and the
    // other seven run from 0 to 6 without a hole.
    const std::array<int, kStackupReportBlocks> expected{0, 1, -1, 2, 3, 4, 5, -1, 6};
    EXPECT_EQ(dialog.blockOrder, expected);
    EXPECT_FALSE(dialog.blockEnabled[kBlockStandardNotes]);
    EXPECT_EQ(dialog.BlockOrderChoices().size(), 7u);
    // Moving the entry at position 5 to position 2 shifts those at 2, 3, 4 to 3, 4, 5.
    // Designer Notes from position 3 to 1 (0-based): Board Information and Impedance move down.
    dialog.OnBlockOrderChange(kBlockDesignerNotes, 1);
    // Block 4 goes from place 3 to 1, so blocks 1 and 3 move from 1 and 2 to 2 and 3. Places
    // outside that range stay as they were.
    const std::array<int, kStackupReportBlocks> moved{0, 2, -1, 3, 1, 4, 5, -1, 6};
    EXPECT_EQ(dialog.blockOrder, moved);
    // Clearing an entry moves the later ones up; checking it again puts it last.
    dialog.OnBlockClicked(kBlockBoardInfo, false);
    // Block 1 was in place 2: blocks 3, 5, 6 and 8 behind it move up by one, while block 4 in
    // place 1 stays.
    const std::array<int, kStackupReportBlocks> cleared{0, -1, -1, 2, 1, 3, 4, -1, 5};
    EXPECT_EQ(dialog.blockOrder, cleared);
    dialog.OnBlockClicked(kBlockBoardInfo, true);
    // Last of the seven, not the place it had before it was cleared.
    EXPECT_EQ(dialog.blockOrder[kBlockBoardInfo], 6);
    // An unavailable block cannot be checked.
    dialog.OnBlockClicked(kBlockHoleCharts, true);
    EXPECT_EQ(dialog.blockOrder[kBlockHoleCharts], -1);
    // The opposite view of the order: the index is the place and the value the block.
    EXPECT_EQ(dialog.BlockPositions()[0], kBlockStackupTable);
}

TEST_F(StackupReportTest, MovingTheFifthEntryToSecondPlace)
{
    // Position 5 to position 2 (1-based): the entries at 2, 3 and 4 go to 3, 4 and 5.
    std::array<bool, kStackupReportBlocks> available{};
    available.fill(true);
    CStackupPrintDlg dialog(available, m_design.get());
    dialog.OnInitDialog({});
    // Both arguments count from 0: block 4, which the default order has in place 4, goes to place
    // 1. Blocks 5 to 8 behind it do not move.
    dialog.OnBlockOrderChange(4, 1);
    const std::array<int, kStackupReportBlocks> expected{0, 2, 3, 4, 1, 5, 6, 7, 8};
    EXPECT_EQ(dialog.blockOrder, expected);
}

TEST_F(StackupReportTest, ClearingTheStackupTableClearsTheColumnsAndCheckingReloadsThem)
{
    std::array<bool, kStackupReportBlocks> available{};
    available.fill(true);
    // The stored settings have to be in place before OnInitDialog, which reads them. The keys
    // count the columns from 1, so "Col 3" is index 2 in the dialog, and -1 leaves it unchecked.
    ProfilePutInt(kStackupReportSection, "Order SUT Col 3", -1);
    ProfilePutInt(kStackupReportSection, "Order SUT Col 4", 2);
    ProfilePutInt(kStackupReportSection, "Stackup Fit to Page", 0);
    CStackupPrintDlg dialog(available, m_design.get());
    dialog.OnInitDialog({});
    EXPECT_FALSE(dialog.columnChecked[2]);
    EXPECT_FALSE(dialog.fitToPage);
    dialog.OnBlockClicked(kBlockStackupTable, false);
    for (int c = 0; c < kStackupTableColumns; ++c) {
        EXPECT_FALSE(dialog.columnChecked[std::size_t(c)]);
        EXPECT_FALSE(dialog.columnEnabled[std::size_t(c)]);
        EXPECT_EQ(dialog.columnOrder[std::size_t(c)], -1);
    }
    EXPECT_FALSE(dialog.tableOptionsEnabled);
    // The option's box is cleared along with the table and comes back when the table is checked
    // again.
    EXPECT_FALSE(dialog.blankIfZero);
    dialog.OnBlockClicked(kBlockStackupTable, true);
    EXPECT_TRUE(dialog.columnChecked[0]);
    // Checking the table loads the stored columns again and not a default set: column 3 stays off
    // and column 4 is back in place 2.
    EXPECT_FALSE(dialog.columnChecked[2]);
    EXPECT_EQ(dialog.columnOrder[3], 2);
    EXPECT_TRUE(dialog.blankIfZero);
    EXPECT_FALSE(dialog.fitToPage);
    // Dk and Df both cleared: their options are off.
    dialog.OnColumnClicked(kSutDk, false);
    // One of the two columns is still printed, so the options they share stay on.
    EXPECT_TRUE(dialog.dfDkOptionsEnabled);
    dialog.OnColumnClicked(kSutDf, false);
    EXPECT_FALSE(dialog.dfDkOptionsEnabled);
}

TEST_F(StackupReportTest, NoLayersAsksAtOkAndOkStoresTheSettingsAndLineTexts)
{
    std::array<bool, kStackupReportBlocks> available{};
    available.fill(true);
    CStackupPrintDlg dialog(available, m_design.get());
    dialog.OnInitDialog({"Arial"});
    ASSERT_TRUE(dialog.blockChecked[kBlockLayers]);
    dialog.layersText = "None";
    // The answer is queued first, because the headless port gives it as soon as OnOK asks. Cancel
    // makes OnOK return false.
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(dialog.OnOK());
    // An ASSERT, as the next line reads the first message and would go out of range without one.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, CStackupPrintDlg::kNoLayersQuestion);
    HeadlessUiPort().PushAnswer(IdOk);
    dialog.text1 = "Panel 7";
    dialog.title = "My Report";
    // Cleared just before the accepted OK, so the 1 found later can only come from storing the
    // line text.
    GetDesignEnv().Modified = 0;
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(ProfileGetString(kStackupReportSection, "Report Title"), "My Report");
    // The default of -5 is no possible place, so a key that was never written would show up. The
    // ninth block is in place 8, counted from 0.
    EXPECT_EQ(ProfileGetInt(kStackupReportSection, "Order Block 9", -5), 8);
    // The line texts are kept with the design, unlike the title and the order, which go to the
    // profile.
    const CPropertyList* props = GetDesignPropertyList();
    ASSERT_NE(props, nullptr);
    const CUserProp* p = props->Find(StringId("^SUP_Field1Txt"));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(StringPtr(p->GetString()), "Panel 7");
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    // The next dialog takes the stored text; storing it unchanged leaves the design unmodified.
    CStackupPrintDlg again(available, m_design.get());
    again.OnInitDialog({"Arial"});
    EXPECT_EQ(again.text1, "Panel 7");
    // With a layer named, OnOK does not ask, so no answer is queued here.
    again.layersText = "1";
    GetDesignEnv().Modified = 0;
    EXPECT_TRUE(again.OnOK());
    // The flag stays 0 because the text equals the stored one; writing it regardless would mark
    // the design as changed on every print.
    EXPECT_EQ(GetDesignEnv().Modified, 0);
}

TEST_F(StackupReportTest, TheDefaultLayerListAndTheBorderCaption)
{
    m_design->GetLayer(3)->SetLyrName("Drawing A");
    m_design->GetLayer(3)->Type = LT_DRAWING;
    m_design->GetLayer(4)->SetLyrName("Drawing B");
    m_design->GetLayer(4)->Type = LT_DRAWING;
    m_apertures.SetShape(10, 1, 10000, 10000, 0, 0);
    std::array<bool, kStackupReportBlocks> available{};
    available.fill(true);
    {
        // In a block of its own, since the default list is made when the dialog is initialised:
        // the flashes below need a new dialog to be seen.
        CStackupPrintDlg dialog(available, m_design.get());
        dialog.OnInitDialog({});
        EXPECT_EQ(dialog.layersText, "None");  // empty drawings are not offered
    }
    ASSERT_TRUE(m_design->GetLayer(3)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(m_design->GetLayer(4)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    CStackupPrintDlg dialog(available, m_design.get());
    dialog.OnInitDialog({});
    // Layers 3 and 4 as the user counts them, from 1, written as a range.
    EXPECT_EQ(dialog.layersText, "4:5");
    EXPECT_EQ(dialog.BorderCaption(), "Add border layer data to printed layers");
    dialog.layersText = "4";
    // The typed text takes effect when the field loses the focus; then one layer is left and the
    // caption turns to the singular.
    dialog.OnLayersKillFocus();
    EXPECT_EQ(dialog.BorderCaption(), "Add border layer data to printed layer");
    dialog.OnBlockClicked(kBlockLayers, false);
    EXPECT_EQ(dialog.layersText, "");
    // -1 stands for no choice at all, neither colour nor black and white, while the layers block
    // is off.
    EXPECT_EQ(dialog.printIn, -1);
    EXPECT_FALSE(dialog.layerOptionsEnabled);
}

TEST_F(StackupReportTest, TheSiteFileSetsTheDialogOnce)
{
    const std::string site = m_folder.Path() + "/site";
    std::filesystem::create_directories(site);
    Options().folders.site = site;
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the dialog reads it.
    std::ofstream(site + "/site.ini") << "[Stackup Report]\r\nLayer Print Order = 0\r\nParts Print Order = 1\r\n"
                                         "Stackup Table Print Order = 2\r\nOption Print Layer in Color = no\r\n"
                                         "Exclude Print Layers Substring = Drawing\r\n";
    std::array<bool, kStackupReportBlocks> available{};
    available.fill(true);
    ProfilePutInt(kStackupReportSection, "Print in Color", 0);
    CStackupPrintDlg dialog(available, m_design.get());
    dialog.OnInitDialog({});
    // The layers block out of the order; the others without a site position are not printed
    // though still checked.
    EXPECT_EQ(dialog.blockOrder[kBlockLayers], -1);
    // Places in the site file count from 1: the parts' 1 becomes 0 and the table's 2 becomes 1.
    EXPECT_EQ(dialog.blockOrder[kBlockParts], 0);
    EXPECT_EQ(dialog.blockOrder[kBlockStackupTable], 1);
    EXPECT_TRUE(dialog.blockChecked[kBlockBoardInfo]);
    EXPECT_EQ(dialog.blockOrder[kBlockBoardInfo], -1);
    EXPECT_EQ(dialog.printIn, 1);  // "no": Black && White
    EXPECT_EQ(dialog.title, "Fabrication Report");  // the site names no title
    // Read once per run: a changed file counts from the next run.
    std::ofstream(site + "/site.ini") << "[Stackup Report]\r\nLayer Print Order = 1\r\n";
    CStackupPrintDlg second(available, m_design.get());
    second.OnInitDialog({});
    EXPECT_EQ(second.blockOrder[kBlockLayers], -1);
}
