// The "Paste Layer Report" window's model over small hand-made paste layers: cell texts, the
// sort with its empty cells, the cell colours from the pitch rules and the ratio limits, the
// missing-rule warning, selection and its markers, the quick conversion's refusals, the RTF
// save (its escaping read back) and the stored settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "stencil/PitchRules.h"
#include "stencil/report/PasteLayerReport.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Makes a square flash centred on x, y. With the default half, one at 50000, 0 covers 45000 to
// 55000 by -5000 to 5000. Device, Pin and PinCount keep their defaults, so a test that wants a
// part's pad sets them itself.
ReportPad ReportFlash(int dcode, int x, int y, int half = 5000)
{
    ReportPad p;
    p.DCode = dcode;
    p.X = x;
    p.Y = y;
    p.Extents = {x - half, y - half, x + half, y + half};
    return p;
}

// The paste width is the middle of the allowed range in integer division: 25000 and 30000 give
// 27500.
CPitchRule ReportRule(int thickness, int pitch, int minWidth, int maxWidth)
{
    CPitchRule r;
    r.Thickness = thickness;
    r.Pitch = pitch;
    r.MinWidth = minWidth;
    r.MaxWidth = maxWidth;
    r.PasteWidth = (minWidth + maxWidth) / 2;
    return r;
}

// Binary mode keeps the line ends as they were written. A file that cannot be opened gives an
// empty string, so the caller's search for a text fails instead of the read.
std::string ReadReportFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A line break at the very end adds no empty last element, which lets a test expect the closing
// brace in lines.back().
std::vector<std::string> RtfLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Braces that are not escaped, opened minus closed; negative at any point counts as unbalanced.
bool BracesBalance(const std::string& rtf)
{
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        // The character after a backslash is skipped with it, so "\{" does not count, while the
        // brace after an escaped backslash, as in "\\{", does.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        // Text such as "}{" would end at depth 0 and look balanced; it is caught here at -1.
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

// A row line back to what it shows: colour words dropped, escapes undone.
std::string Shown(const std::string& line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // For "\cf3 50000\cf0 " the index moves past "\cf" and the digits, and the loop's own step
        // then drops the blank, which leaves "50000". This relies on a delimiter following the
        // digits.
        if (line.compare(i, 3, "\\cf") == 0) {
            i += 3;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
                ++i;
            continue;  // the blank after the word is its delimiter
        }
        out += line[i];
    }
    // The paragraph word is cut off while the text is still escaped. After unescaping, it could
    // not be told from a cell that really ends in those characters.
    if (out.size() >= 4 && out.compare(out.size() - 4, 4, "\\par") == 0)
        out.resize(out.size() - 4);
    return RtfUnescape(out);
}

class PasteLayerReportTest : public ::testing::Test {
protected:
    // Builds a design with two paste layers and one copper layer. The layers point at the
    // fixture's own pad vectors and the callbacks capture the fixture, so a test may change pads,
    // widths or ratios after this and the next report that is opened sees them.
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        Options().folders.appData = m_folder.Path();
        PasteReportSession() = PasteReportState{};
        m_design.Layers.resize(3);
        m_design.Layers[0] = {"TopPaste", false, true, &m_top};
        m_design.Layers[1] = {"BotPaste", false, true, &m_bottom};
        m_design.Layers[2] = {"Copper", false, true, nullptr};
        m_design.TopPaste = 0;
        m_design.BottomPaste = 1;
        m_design.FileName = "board.pcb";
        m_design.Decimals = 3;
        m_design.Aperture = [this](int d) {
            ReportAperture a;
            // D10 to D99 count as defined; the tests use D200 for a flash that must not get a row.
            a.Defined = d >= 10 && d < 100;
            a.Shape = d == 12 ? m_shape : "Rectangle";
            a.Width = 30000;
            a.Height = 60000;
            a.QuickConvertible = true;
            return a;
        };
        m_design.Device = [this](int device) {
            ReportDevice r;
            r.Found = device == 0;
            r.Name = m_deviceName;
            // Footprints with fewer than three pins are reported as two-pin parts, even when the
            // pin list is empty or holds one pin.
            r.PinCount = m_devicePins.size() < 3 ? 2 : int(m_devicePins.size());
            r.Notes = "first\r\nsecond";
            return r;
        };
        // Device 0 is the one device that exists; another index gives a null pin list here and
        // Found false above.
        m_design.FootprintPins = [this](int device) { return device == 0 ? &m_devicePins : nullptr; };
        m_design.FootprintWidth = [this](const PasteReportRow&, int, int) { return m_width; };
        m_design.Width = [this](const ReportPad&, const ReportPad&) { return m_width; };
        m_design.Metrics.AreaRatio = [this](int, int) { return m_area; };
        m_design.Metrics.AspectRatio = [](int, int) { return 2.0; };
        m_design.Metrics.Volume = [](int, int) { return 0.5; };
        m_design.FormatLength = [](int v) { return std::to_string(v); };
        m_design.ParseLength = [](std::string_view t) { return std::atoi(std::string(t).c_str()); };
        HeadlessUiPort().Clear();
    }
    // The report goes first, while the design, the rules and the session it was opened with are
    // still there.
    void TearDown() override
    {
        m_report.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // Opens a report and replaces the one before it, so a reference from an earlier call is dead
    // afterwards. The old report is destroyed after the new one is constructed and before
    // OnInitDialog runs. The clock always gives the same time, so the date line can be compared as
    // text.
    CPasteLayerReportDlg& Open(bool macro = false)
    {
        m_report = std::make_unique<CPasteLayerReportDlg>(m_design, macro, &m_rules);
        m_report->now = [] { return std::string("Mon Jan  4 05:00:00 2027"); };
        m_report->OnInitDialog(1000);
        return *m_report;
    }
    // Gives the first item with this D-code in the present order, or -1. A sort or a refill can
    // change the index, so the tests ask again after each.
    int ItemOf(int dcode) const
    {
        for (std::size_t i = 0; i < m_report->Items().size(); ++i)
            if (m_report->Items()[i].Row->DCode() == dcode)
                return int(i);
        return -1;
    }
    // Counts exact matches among the messages since the last Clear, so one different character in
    // the text gives 0.
    std::size_t Warnings(const std::string& text) const
    {
        std::size_t n = 0;
        for (const auto& m : HeadlessUiPort().Messages())
            n += m.request.text == text;
        return n;
    }

    pxtest::TempFolder m_folder{"pastereport"};
    std::vector<ReportPad> m_top;
    std::vector<ReportPad> m_bottom;
    std::vector<FootprintPin> m_devicePins;
    PasteReportDesign m_design;
    PitchRuleList m_rules;
    // Declared after the design and the rules it is given, so it is also destroyed before them.
    std::unique_ptr<CPasteLayerReportDlg> m_report;
    std::string m_shape = "Rectangle";
    std::string m_deviceName = "U1";
    // Lengths are whole numbers with 2540000 to the inch, as the macro test shows: 0.006 inch
    // becomes 15240. The 12700 in the rules is therefore 0.005 inch.
    int m_width = 27000;
    double m_area = 1.0;
};

}  // namespace

TEST(PasteReportColumns, TableAndFirstWidths)
{
    // The mask 0x7fff used for a full report has one bit for each of these 15 columns.
    ASSERT_EQ(kPasteReportColumns.size(), 15u);
    EXPECT_STREQ(kPasteReportColumns[ColDCode].Title, "DCode");
    EXPECT_STREQ(kPasteReportColumns[ColQty].Title, "Qty");
    EXPECT_STREQ(kPasteReportColumns[ColNotes].Title, "Footprint Notes");
    EXPECT_EQ(kPasteReportColumns[ColShape].RtfWidth, 20);
    EXPECT_EQ(kPasteReportColumns[ColAspectRatio].RtfWidth, 12);
    EXPECT_EQ(kPasteReportColumns[ColQty].Align, ReportAlign::Right);
    EXPECT_EQ(kPasteReportColumns[ColPins].Align, ReportAlign::Left);
}

TEST(PasteReportText, AllPasteQuantityAndNotes)
{
    struct Case {
        int top, bottom;
        const char* text;
    };
    // A side without pads is left out of the text, and with no pads on either side the text is a
    // bare "0".
    for (const Case& c : {Case{3, 0, "Top (3)"}, Case{0, 0, "0"}, Case{0, 2, "Bot (2)"}, Case{3, 2, "Top (3), Bot (2)"}})
        EXPECT_EQ(CPasteLayerReportDlg::AllPasteQuantityText(c.top, c.bottom), c.text) << c.top << " " << c.bottom;
    EXPECT_EQ(CPasteLayerReportDlg::NotesText("one line"), "one line");
    // A note of one line stays as it is; numbers appear once there are more lines, and the line
    // breaks go away.
    EXPECT_EQ(CPasteLayerReportDlg::NotesText("a\r\nb\r\nc"), "(1) a (2) b (3) c");
    EXPECT_EQ(CPasteLayerReportDlg::NotesText(""), "");
}

TEST(PasteReportText, RtfEscapingReadsBack)
{
    struct Case {
        std::string text, escaped;
    };
    // Escaping works byte by byte: the two bytes of a UTF-8 letter become two escapes, next to a
    // single byte that is not valid UTF-8 at all.
    const Case cases[] = {
        {"plain", "plain"},
        {"a\\b", "a\\\\b"},
        {"{x}", "\\{x\\}"},
        {"\xe9t\xc3\xa9", "\\'e9t\\'c3\\'a9"},
        {"\\'e9", "\\\\'e9"},  // a backslash before text that looks like an escape stays text
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RtfEscape(c.text), c.escaped) << c.text;
        EXPECT_EQ(RtfUnescape(RtfEscape(c.text)), c.text) << c.text;
    }
    std::string every;
    // Zero is left out. Bytes from 128 up are negative where char is signed, which would spoil
    // their hex digits if the sign were carried along.
    for (int b = 1; b < 256; ++b)
        every += char(b);
    EXPECT_EQ(RtfUnescape(RtfEscape(every)), every);
}

TEST(PasteReportText, ColumnOrderFromMacro)
{
    // This test has no fixture to reset the session, and the column order lives there, so it
    // starts from the defaults itself.
    PasteReportSession() = PasteReportState{};
    // The list counts columns from 1 and names those that come first; the others follow in their
    // natural order. So 3, 1 becomes the indexes 2, 0, then 1, 3, 4 and on to 14.
    ASSERT_TRUE(SetPasteReportColumnOrder({3, 1}));
    const auto& o = PasteReportSession().ColumnOrder;
    EXPECT_EQ(o[0], 2);
    EXPECT_EQ(o[1], 0);
    EXPECT_EQ(o[2], 1);
    EXPECT_EQ(o[3], 3);
    EXPECT_EQ(o[14], 14);
    const auto before = o;
    // A repeated column, one past 15 and a zero are refused as a whole, and the order set before
    // stays in force.
    EXPECT_FALSE(SetPasteReportColumnOrder({1, 1}));
    EXPECT_FALSE(SetPasteReportColumnOrder({16}));
    EXPECT_FALSE(SetPasteReportColumnOrder({0}));
    EXPECT_EQ(PasteReportSession().ColumnOrder, before);
    // An empty list is accepted and brings back the natural order.
    ASSERT_TRUE(SetPasteReportColumnOrder({}));
    EXPECT_EQ(PasteReportSession().ColumnOrder[0], 0);
}

TEST_F(PasteLayerReportTest, AllPasteCellsAndTotals)
{
    for (int i = 0; i < 3; ++i)
        m_top.push_back(ReportFlash(10, i * 50000, 0));
    // The two bottom D11 flashes are 65000 apart, while the single D11 on top has no neighbour
    // near enough for a pitch, so the same D-code gives two rows.
    m_bottom.push_back(ReportFlash(11, 0, 0));
    m_bottom.push_back(ReportFlash(11, 65000, 0));
    m_top.push_back(ReportFlash(11, 500000, 500000));
    m_top.push_back(ReportFlash(200, 900000, 0));  // not a defined user D-code: no row, no total
    CPasteLayerReportDlg& r = Open(true);
    EXPECT_EQ(r.LayerText(), "All Paste");
    ASSERT_EQ(r.Items().size(), 3u);  // D10, and D11 at two pitches
    const PasteReportItem& d10 = r.Items()[std::size_t(ItemOf(10))];
    EXPECT_EQ(d10.Cells[ColDCode], "D10");
    EXPECT_EQ(d10.Cells[ColQty], "Top (3)");
    EXPECT_EQ(d10.Quantity, 3);
    EXPECT_EQ(d10.Cells[ColPitch], "50000");
    EXPECT_EQ(d10.Cells[ColXSize], "30000");
    EXPECT_EQ(d10.Cells[ColYSize], "60000");
    EXPECT_EQ(d10.Cells[ColRadius], "");
    EXPECT_EQ(d10.Cells[ColDevice], "");
    EXPECT_EQ(d10.Cells[ColVolume], "0.500");
    EXPECT_EQ(d10.Cells[ColPass], "Yes");
    // The three D10 and three D11 flashes make 6, and at a volume of 0.5 each they make 3.000. The
    // D200 flash adds to neither total.
    EXPECT_EQ(r.QuantityTotalText(), "6");
    EXPECT_EQ(r.VolumeTotalText(), "3.000");

    // One layer: plain counts.
    r.PickLayer(2);
    // The pick leads to the bottom paste layer, where the two D11 flashes form one row. With one
    // layer shown, the quantity no longer names a side.
    EXPECT_EQ(r.LayerText(), "2");
    ASSERT_EQ(r.Items().size(), 1u);
    EXPECT_EQ(r.Items()[0].Cells[ColQty], "2");
    EXPECT_EQ(r.QuantityTotalText(), "2");
}

TEST_F(PasteLayerReportTest, PitchShownUpToMaxReportPitch)
{
    // The limit itself is still shown: 127000 is 0.05 inch, and 128000 leaves the cell empty.
    for (int pitch : {127000, 128000}) {
        m_top = {ReportFlash(10, 0, 0), ReportFlash(10, pitch, 0)};
        CPasteLayerReportDlg& r = Open(true);
        ASSERT_EQ(r.Items().size(), 1u);
        EXPECT_EQ(r.Items()[0].Cells[ColPitch], pitch <= 127000 ? std::to_string(pitch) : "") << pitch;
        // The rule list is empty here, so a pitch that is shown has no rule and gets the warning
        // colour. An empty pitch cell has nothing to check and keeps the base colour.
        EXPECT_EQ(r.CellColor(0, ColPitch), pitch <= 127000 ? r.Colors()[ColorWarning] : r.Colors()[ColorBase]);
        // The report is destroyed before the next pass gives m_top new pads, because open reports
        // keep links on the pads.
        m_report.reset();
    }
}

TEST_F(PasteLayerReportTest, FootprintRowsAndTheTwoPinIgnore)
{
    // The footprint's pins are 50000 apart, like the flashes below, and two pins make it a part
    // that the ignore option applies to.
    m_devicePins = {{0, 0, 5000, 5000}, {50000, 0, 5000, 5000}};
    for (int pin = 0; pin < 2; ++pin) {
        ReportPad p = ReportFlash(10, pin * 50000, 0);
        p.Device = 0;
        p.Pin = pin;
        p.PinCount = 2;
        m_top.push_back(p);
    }
    ReportPad lost = ReportFlash(11, 900000, 0);  // its part went away
    // Device 7 is not found in the design. The flash still gets its row, but without a pitch or
    // notes, and the rule check answers that there is no pitch.
    lost.Device = 7;
    lost.Pin = 0;
    lost.PinCount = 1;
    m_top.push_back(lost);
    m_rules = {ReportRule(12700, 50000, 25000, 30000)};
    CPasteLayerReportDlg& r = Open(true);
    ASSERT_EQ(r.Items().size(), 2u);
    const PasteReportItem& fp = r.Items()[std::size_t(ItemOf(10))];
    EXPECT_EQ(fp.Cells[ColDevice], "U1");
    EXPECT_EQ(fp.Cells[ColPins], "1-2");
    EXPECT_EQ(fp.Cells[ColPitch], "50000");
    EXPECT_EQ(fp.Cells[ColNotes], "(1) first (2) second");
    const PasteReportItem& gone = r.Items()[std::size_t(ItemOf(11))];
    EXPECT_EQ(gone.Row->CheckPitchRule(r.Rules(), 12700, 1000), RuleNoPitch);
    EXPECT_EQ(gone.Cells[ColPitch], "");
    EXPECT_EQ(gone.Cells[ColNotes], "");

    r.ignoreTwoPinParts = true;
    // The option takes effect through this call. The item is then looked up again, not read
    // through fp, since the cells may have been rebuilt.
    r.OnLimitsChanged();
    EXPECT_EQ(r.Items()[std::size_t(ItemOf(10))].Cells[ColPitch], "");
}

TEST_F(PasteLayerReportTest, CellColoursFromRulesAndLimits)
{
    struct Case {
        int thickness;  // of the only rule
        int width;
        int pitch, xSize, ySize;  // colour indexes
    };
    // Widths 30000 (X) and 60000 (Y): a too wide 35000 lies nearer X, a too narrow 20000 too.
    const Case cases[] = {
        {12700, 27000, ColorBase, ColorBase, ColorBase},
        {15240, 27000, ColorWarning, ColorBase, ColorBase},  // no rule at the report thickness
        {12700, 35000, ColorError, ColorError, ColorBase},
        {12700, 20000, ColorWarning, ColorWarning, ColorBase},
        {12700, 45000, ColorError, ColorBase, ColorError},  // as far from both: Y
    };
    // The rule allows 25000 to 30000, so 27000 fits. The report thickness is 12700; with the rule
    // at 15240 the same width earns a warning on Pitch alone. For 45000 the distance to both sizes
    // is 15000, and the tie goes to Y.
    for (const Case& c : cases) {
        m_top = {ReportFlash(10, 0, 0), ReportFlash(10, 50000, 0)};
        m_rules = {ReportRule(c.thickness, 50000, 25000, 30000)};
        m_width = c.width;
        CPasteLayerReportDlg& r = Open(true);
        ASSERT_EQ(r.Items().size(), 1u);
        const auto colors = r.GetRowCellColors(r.Items()[0]);
        EXPECT_EQ(colors[ColPitch], c.pitch) << c.thickness << " " << c.width;
        EXPECT_EQ(colors[ColXSize], c.xSize) << c.thickness << " " << c.width;
        EXPECT_EQ(colors[ColYSize], c.ySize) << c.thickness << " " << c.width;
        m_report.reset();
    }

    // The area ratio on both sides of its limit.
    m_top = {ReportFlash(10, 0, 0)};
    // The limit is inclusive: 0.66 passes and 0.65 does not. The aspect ratio stays at 2.0, above
    // its limit of 1.5, so the area ratio alone decides Pass.
    for (double area : {0.65, 0.66}) {
        m_area = area;
        CPasteLayerReportDlg& r = Open(true);
        const auto colors = r.GetRowCellColors(r.Items()[0]);
        const int want = area < 0.66 ? ColorError : ColorBase;
        EXPECT_EQ(colors[ColAreaRatio], want) << area;
        EXPECT_EQ(colors[ColPass], want) << area;
        EXPECT_EQ(r.Items()[0].Cells[ColPass], area < 0.66 ? "No" : "Yes");
        m_report.reset();
    }
}

TEST_F(PasteLayerReportTest, SortKeepsEmptyCellsLastAndQtyByQuantity)
{
    m_top = {ReportFlash(10, 0, 0), ReportFlash(10, 50000, 0), ReportFlash(10, 100000, 0),  // pitch 50000, 3 pads
             ReportFlash(11, 0, 900000),  // one pad: no pitch
             ReportFlash(12, 500000, 500000), ReportFlash(12, 565000, 500000)};
    m_bottom = {ReportFlash(12, 0, 0)};
    // Ten D13 flashes 80000 apart give the largest pitch in the report and the largest quantity.
    for (int i = 0; i < 10; ++i)
        m_bottom.push_back(ReportFlash(13, i * 80000, 300000));
    CPasteLayerReportDlg& r = Open(true);
    // No empty Pitch cell comes before a filled one, either way.
    const auto emptiesLast = [&] {
        bool seenEmpty = false;
        for (const PasteReportItem& it : r.Items()) {
            if (seenEmpty && !it.Cells[ColPitch].empty())
                return false;
            seenEmpty = seenEmpty || it.Cells[ColPitch].empty();
        }
        // Returning seenEmpty makes the check fail when no pitch cell is empty, so it cannot pass
        // without having tested anything.
        return seenEmpty;
    };
    // The first click on a column sorts upwards and a second click on the same one turns the order
    // round. The filled cells turn round, 50000 first and then 80000, but the empty ones stay at
    // the end.
    r.OnColumnClick(ColPitch);
    EXPECT_TRUE(emptiesLast());
    EXPECT_EQ(r.Items()[0].Cells[ColPitch], "50000");
    r.OnColumnClick(ColPitch);
    EXPECT_TRUE(PasteReportSession().SortDescending);
    EXPECT_TRUE(emptiesLast());
    EXPECT_EQ(r.Items()[0].Cells[ColPitch], "80000");

    // "Top (3)", "Top (1)", "Top (2), Bot (1)", "Bot (10)": by the quantities 1, 3, 3, 10.
    r.OnColumnClick(ColQty);
    // A click on another column sorts upwards again, although Pitch was left downwards.
    std::vector<int> quantities;
    for (const PasteReportItem& it : r.Items())
        quantities.push_back(it.Quantity);
    EXPECT_TRUE(std::is_sorted(quantities.begin(), quantities.end()));
    // Sorted as text, "Bot (10)" would come before each cell that starts with "Top"; sorted by
    // quantity it comes last.
    EXPECT_EQ(r.Items().back().Cells[ColQty], "Bot (10)");
}

TEST_F(PasteLayerReportTest, MissingRuleWarnsOnceNeverInMacro)
{
    m_top = {ReportFlash(10, 0, 0), ReportFlash(10, 50000, 0)};
    // The one rule is for 15240 while the report opens at 12700, so the warning is already given
    // on opening.
    m_rules = {ReportRule(15240, 50000, 25000, 30000)};
    CPasteLayerReportDlg& r = Open(false);
    const std::string text = "Pitch rules are not defined for a stencil thickness of " + r.thicknessText + ".";
    EXPECT_EQ(Warnings(text), 1u);
    // Changing the limits refreshes the report without repeating the warning; a thickness change
    // checks again and warns a second time.
    r.OnLimitsChanged();
    EXPECT_EQ(Warnings(text), 1u);
    r.OnThicknessChanged();
    EXPECT_EQ(Warnings(text), 2u);

    // Messages are cleared here so that the two reports below, one with a matching rule and one in
    // macro mode without rules, can be held to no message at all.
    HeadlessUiPort().Clear();
    m_report.reset();
    m_rules = {ReportRule(12700, 50000, 25000, 30000)};
    Open(false);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());

    m_report.reset();
    m_rules.clear();
    Open(true);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(PasteLayerReportTest, SelectionMarksZoomsAndShowsHiddenLayer)
{
    m_top = {ReportFlash(10, 0, 0), ReportFlash(10, 50000, 0)};
    m_bottom = {ReportFlash(11, 1000000, 1000000, 2000)};
    // The layer is hidden before the report opens; selecting its row has to turn it on in the
    // design itself, not just in the report.
    m_design.Layers[1].Hidden = true;
    CPasteLayerReportDlg& r = Open(true);
    const int one = ItemOf(11);
    ASSERT_GE(one, 0);
    r.SelectRow(one);
    ASSERT_EQ(r.Markers().size(), 1u);
    const ReportBox m = r.Markers()[0];
    // A marker reaches 1000 beyond the pad on each side. With a half size of 2000 the left edge is
    // 997000 and the top edge 1003000.
    EXPECT_EQ(m.Left, 1000000 - 2000 - 1000);
    EXPECT_EQ(m.Top, 1000000 + 2000 + 1000);
    EXPECT_TRUE(r.LayerShown());
    EXPECT_FALSE(m_design.Layers[1].Hidden);
    // The zoom adds 254000, a tenth of an inch, around the marker: 743000 to 1257000 across.
    EXPECT_EQ(r.ZoomWindow().Left, m.Left - 254000);
    EXPECT_EQ(r.ZoomWindow().Right, m.Right + 254000);

    // A click on a top pad in the view selects its row without zooming; the old markers go.
    EXPECT_TRUE(r.SelectFlashRow(&m_top[1]));
    EXPECT_EQ(r.SelectedItem(), ItemOf(10));
    // A click on one pad marks both pads of its row.
    EXPECT_EQ(r.Markers().size(), 2u);
    EXPECT_TRUE(r.ZoomWindow().Empty());
    EXPECT_FALSE(r.SelectFlashRow(&m_top[0]));  // already the selected row
    // This pad has a D-code that the report lists, but it is a local copy that belongs to no row.
    // The row is found through the pad itself, not through its D-code.
    ReportPad stray = ReportFlash(10, 7, 7);
    EXPECT_FALSE(r.SelectFlashRow(&stray));

    // A row that fills the view is highlighted where it is.
    r.view = {-10000, -10000, 60000, 10000};
    // The D11 pad lies far outside this view, so the selection sets a zoom window, which then
    // becomes the view.
    r.SelectRow(one);
    r.view = r.ZoomWindow();
    r.SelectRow(ItemOf(10));
    // The view was around the D11 pad, so going back to the D10 row has to zoom again.
    EXPECT_FALSE(r.ZoomWindow().Empty());
    r.SelectRow(one);
    // The view now equals the marker box, given as left, bottom, right, top. The selected row
    // fills it, so no zoom is asked for.
    r.view = {m.Left, m.Bottom, m.Right, m.Top};
    r.SelectRow(one);
    EXPECT_TRUE(r.ZoomWindow().Empty());

    // Closing also clears the links on the pads. The pads belong to the design and outlive the
    // report, so a link left behind would point at a row that is gone.
    r.Close({});
    EXPECT_TRUE(r.IsClosed());
    EXPECT_TRUE(r.Items().empty());
    for (const ReportPad& p : m_top)
        EXPECT_EQ(p.Link, nullptr);
}

TEST_F(PasteLayerReportTest, QuickConvertEnablingAndRefusals)
{
    m_top = {ReportFlash(10, 0, 0), ReportFlash(10, 50000, 0)};
    // One pin for device 0 gives the D11 flash below a footprint to belong to; its row is then a
    // part's row, which quick conversion does not take.
    m_devicePins = {{0, 0, 5000, 5000}};
    ReportPad part = ReportFlash(11, 900000, 0);
    part.Device = 0;
    part.Pin = 0;
    part.PinCount = 1;
    m_top.push_back(part);
    CPasteLayerReportDlg& r = Open(true);
    EXPECT_FALSE(r.QuickConvertEnabled());
    // The null converter shows that the refusal comes before a conversion would be called.
    r.OnQuickConvert(nullptr);
    EXPECT_EQ(Warnings(CPasteLayerReportDlg::kNoSelection), 1u);

    r.SelectRow(ItemOf(11));
    EXPECT_FALSE(r.QuickConvertEnabled());  // a part's row
    r.SelectRow(ItemOf(10));
    EXPECT_TRUE(r.QuickConvertEnabled());
    int converted = 0;
    // The converter is called once for the row, with the layer and the index of its first pad,
    // although the row has two pads.
    r.OnQuickConvert([&](int layer, std::size_t index, const ReportPad& pad) {
        ++converted;
        EXPECT_EQ(layer, 0);
        EXPECT_EQ(index, 0u);
        EXPECT_EQ(pad.DCode, 10);
        // The rows are gone while the layers change.
        EXPECT_TRUE(r.Items().empty());
        EXPECT_EQ(m_top[0].Link, nullptr);
        // The changed D-code stands for the result of a conversion. It shows up as a D12 row after
        // the refill, while the other D10 flash keeps a row for the steps below.
        m_top[0].DCode = 12;  // the converted pad
        return CPasteLayerReportDlg::QuickConversion{true, true, 0};
    });
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(r.SelectedItem(), -1);  // refilled
    EXPECT_GE(ItemOf(12), 0);

    // The row's pads went away under it.
    r.SelectRow(ItemOf(10));
    for (ReportPad& p : m_top)
        p.Link = nullptr;
    // The row is still selected, but no pad links to it any more. Conversion is therefore off, and
    // the refusal has a different text from the one for no selection.
    EXPECT_FALSE(r.QuickConvertEnabled());
    r.OnQuickConvert(nullptr);
    EXPECT_EQ(Warnings(CPasteLayerReportDlg::kNoQuickConversion), 1u);
}

TEST_F(PasteLayerReportTest, RtfHeadingColoursAndEscapedCells)
{
    m_top = {ReportFlash(12, 0, 0), ReportFlash(12, 50000, 0), ReportFlash(10, 0, 500000)};
    // The shape name holds each kind of character that needs an escape: both braces, a backslash
    // and a byte above 127.
    m_shape = "Cus{tom}\\\xe9";
    m_rules = {ReportRule(12700, 50000, 25000, 30000)};
    m_width = 35000;  // too wide: error colour on Pitch and X-Size
    CPasteLayerReportDlg& r = Open(true);
    // DCode and Qty come first, by their numbers counted from 1. The row search at the end relies
    // on DCode leading each line.
    ASSERT_TRUE(SetPasteReportColumnOrder({1, 14}));
    // The mask has its bits at the column's own index, whatever place the column order gives it.
    const std::string two = r.BuildReportRtf((1u << ColDCode) | (1u << ColQty));
    const std::vector<std::string> lines = RtfLines(two);
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033");
    EXPECT_EQ(lines[2], "{\\colortbl \\red0\\green0\\blue0;\\red0\\green176\\blue240;\\red255\\green140\\blue0;"
                        "\\red255\\green0\\blue0;}");
    EXPECT_EQ(lines[3], "{\\*\\generator Pradelix(tm) 16.9;}");
    EXPECT_EQ(lines[5], "Paste Layer Report \\par");
    EXPECT_EQ(lines[6], "Design: board.pcb, Layers: All Paste \\par");
    EXPECT_EQ(lines[7], "Date:  Mon Jan  4 05:00:00 2027 \\par");
    EXPECT_EQ(lines[9], "Area Ratio Limit: 0.660\tAspect Ratio Limit: 1.500\tThickness: " + r.thicknessText + "\\par");
    // Three flashes at 0.5 each make 1.500.
    EXPECT_EQ(lines[11], "Totals:\tVolume: 1.500\tQuantity: 3\\par");
    EXPECT_EQ(lines[13], "\\ul DCode\\ulnone    \\ul Qty\\ulnone\\par");
    EXPECT_EQ(lines.back(), "}");
    EXPECT_TRUE(BracesBalance(two));

    const std::string all = r.BuildReportRtf(0x7fff);
    EXPECT_TRUE(BracesBalance(all));
    EXPECT_NE(all.find("Cus\\{tom\\}\\\\\\'e9"), std::string::npos);
    // Number 3 is the fourth entry of the colour table above, the red one, since entries count
    // from 0. The width 35000 is over the rule's 30000, so Pitch gets it.
    EXPECT_NE(all.find("\\cf3 50000\\cf0"), std::string::npos);
    // Every row line shows its cells again once the colour words and escapes are taken out.
    const std::vector<std::string> rows = RtfLines(all);
    int found = 0;
    for (const PasteReportItem& item : r.Items()) {
        // The shape column is 20 characters wide in the report, so a longer name could be found
        // only by its first 20.
        std::string shape = item.Cells[ColShape].substr(0, 20);
        for (const std::string& l : rows)
            if (Shown(l).find(shape) != std::string::npos &&
                Shown(l).rfind(item.Cells[ColDCode] + " ", 0) == 0)
                ++found;
    }
    EXPECT_EQ(found, 2);
}

TEST_F(PasteLayerReportTest, MacroSaveWritesMaskedColumnsWithoutBoxes)
{
    m_top = {ReportFlash(10, 0, 0)};
    CPasteLayerReportDlg& r = Open(true);
    PasteReportMacroSettings s;
    s.Layer = 0;
    // At 2540000 units to the inch, 0.006 becomes the 15240 expected below.
    s.ThicknessInches = 0.006;
    s.ColumnMask = (1u << ColDCode) | (1u << ColNotes);
    s.FileName = m_folder.Path() + "/macro.rtf";
    r.ApplyPasteReportMacroSettings(s);
    EXPECT_EQ(PasteReportSession().Thickness, 15240);
    EXPECT_EQ(r.areaLimitText, "0.660");
    r.FillReport();
    ASSERT_TRUE(r.SaveReportFile(s));
    const std::string text = ReadReportFile(s.FileName);
    // For a single layer the heading says "Layer:" with the number and name, in place of "Layers:
    // All Paste".
    EXPECT_NE(text.find("Design: board.pcb, Layer: L1:TopPaste \\par"), std::string::npos);
    // The title "Footprint Notes" is cut to five characters here, to fit its column.
    EXPECT_NE(text.find("\\ul DCode\\ulnone  \\ul Footp\\ulnone"), std::string::npos) << text;
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());

    // An empty name, a folder that does not exist and a layer index past the three layers each
    // make the save fail. In macro mode the return value is the sole sign; no message appears.
    s.FileName.clear();
    EXPECT_FALSE(r.SaveReportFile(s));
    s.FileName = m_folder.Path() + "/no/such/folder/x.rtf";
    EXPECT_FALSE(r.SaveReportFile(s));
    PasteReportSession().Layer = 9;
    s.FileName = m_folder.Path() + "/other.rtf";
    EXPECT_FALSE(r.SaveReportFile(s));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

// The limits and the thickness typed in the window, in whatever form, and the same values given
// by a macro's settings make the same report, byte for byte.
TEST_F(PasteLayerReportTest, TypedAndMacroLimitsGiveTheSameReport)
{
    m_top = {ReportFlash(10, 0, 0), ReportFlash(12, 50000, 0)};
    m_bottom = {ReportFlash(10, 0, 0)};
    PasteReportMacroSettings s;
    // Layer -1 covers all paste layers, which is also what a window opened on a fresh session
    // shows, so the headings can agree.
    s.Layer = -1;
    s.ThicknessInches = 0.006;
    s.AreaRatioLimit = 0.66;
    s.AspectRatioLimit = 1.5;
    CPasteLayerReportDlg& macro = Open(true);
    macro.ApplyPasteReportMacroSettings(s);
    macro.OnLimitsChanged();
    // The text and the thickness are copied, because the next Open destroys this report.
    const std::string fromMacro = macro.BuildReportRtf(0x7fff);
    const std::string thickness = macro.thicknessText;
    EXPECT_NE(fromMacro.find("Area Ratio Limit: 0.660\tAspect Ratio Limit: 1.500\tThickness: " + thickness + "\\par"),
              std::string::npos)
        << fromMacro;

    const struct {
        const char* area;
        const char* aspect;
        std::string thickness;
    } typed[] = {{"0.66", "1.50", thickness}, {".66", "1.5", "0" + thickness}, {"0.6600", " 1.500", " " + thickness}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.area);
        // Without this reset the window would start with the thickness and limits the macro left
        // in the session, and could match without reading the typed texts.
        PasteReportSession() = PasteReportState{};
        CPasteLayerReportDlg& window = Open(false);
        window.areaLimitText = t.area;
        window.aspectLimitText = t.aspect;
        window.thicknessText = t.thickness;
        window.OnThicknessChanged();
        // The date line agrees as well, since Open gives each report the same clock.
        EXPECT_EQ(window.BuildReportRtf(0x7fff), fromMacro);
        // The controls keep what was typed.
        EXPECT_EQ(window.areaLimitText, t.area);
    }
    // A limit finer than the report's decimals shows rounded to them, up or down.
    for (const char* area : {"0.6594", "0.6606"}) {
        CPasteLayerReportDlg& window = Open(false);
        window.areaLimitText = area;
        window.OnLimitsChanged();
        const std::string text = window.BuildReportRtf(0x7fff);
        // The fourth character tells the two cases apart: '5' in 0.6594, which rounds down to
        // 0.659, and '6' in 0.6606, which rounds up to 0.661.
        EXPECT_NE(text.find(std::string("Area Ratio Limit: ") + (area[3] == '5' ? "0.659" : "0.661")), std::string::npos)
            << text;
    }
}

TEST_F(PasteLayerReportTest, SaveOffersFourteenColumnsAndRemembersThem)
{
    m_top = {ReportFlash(10, 0, 0)};
    CPasteLayerReportDlg& r = Open(true);
    std::size_t offered = 0;
    std::string suggested;
    const std::string path = m_folder.Path() + "/saved.rtf";
    // The column chooser runs first and the file dialog second, with a name made from the design's
    // file name and the ending rtf.
    EXPECT_TRUE(r.OnSave(
        [&](std::vector<bool>& ticks) {
            offered = ticks.size();
            // Starting at 1 leaves the first tick, DCode, as it was offered, so the saved heading
            // holds that column alone.
            for (std::size_t i = 1; i < ticks.size(); ++i)
                ticks[i] = false;
            return true;
        },
        [&](const std::string& name) {
            suggested = name;
            return path;
        }));
    EXPECT_EQ(offered, 14u);
    EXPECT_EQ(suggested, "board.rtf");
    // The default passed in is the opposite of the expected value in both lines, so an entry that
    // was never stored fails the check.
    EXPECT_EQ(ProfileGetInt("Paste Layer Report", "PrintCol_Shape", 1), 0);
    EXPECT_EQ(ProfileGetInt("Paste Layer Report", "PrintCol_DCode", 0), 1);
    EXPECT_NE(ReadReportFile(path).find("\\ul DCode\\ulnone\\par"), std::string::npos);

    // Cancelled in the chooser or the file dialog: nothing written.
    const std::string other = m_folder.Path() + "/not.rtf";
    EXPECT_FALSE(r.OnSave([](std::vector<bool>&) { return false; }, [&](const std::string&) { return other; }));
    // An empty path from the file dialog counts as a cancel.
    EXPECT_FALSE(r.OnSave([](std::vector<bool>&) { return true; }, [](const std::string&) { return std::string(); }));
    EXPECT_FALSE(std::ifstream(other).good());
}

TEST_F(PasteLayerReportTest, WindowStateStoredAndReadBack)
{
    m_top = {ReportFlash(10, 0, 0)};
    CPasteLayerReportDlg& r = Open(false);
    // The session starts clean, so there is no place to restore and the widths are the built-in
    // ones.
    EXPECT_FALSE(r.StoredPlace().has_value());
    EXPECT_EQ(r.ColumnWidths()[ColDCode], 40);
    EXPECT_EQ(r.ColumnWidths()[ColShape], 180);
    // Column 14 counted from 1 is index 13, which is the value expected when the order is read
    // back.
    ASSERT_TRUE(SetPasteReportColumnOrder({14}));
    std::array<int, kPasteReportColumnCount> widths{};
    widths.fill(33);
    // The limit is stored as typed, "0.70", and not in the three decimals the report shows.
    r.areaLimitText = "0.70";
    r.StoreWindowState({10, 20, 0, 400}, widths);
    EXPECT_EQ(ProfileGetString("Paste Layer Report", "PasteLyrRptDlgPos"), "10 20 0 400");
    EXPECT_EQ(ProfileGetString("Paste Layer Report", "Area Ratio Limit"), "0.70");
    m_report.reset();

    // The order in the session is put back to its default, so the 13 found below must have come
    // from the stored settings.
    PasteReportSession().ColumnOrder = PasteReportState{}.ColumnOrder;
    CPasteLayerReportDlg& again = Open(false);
    ASSERT_TRUE(again.StoredPlace().has_value());
    EXPECT_EQ(again.StoredPlace()->Width, 0);  // keeps its present size
    EXPECT_EQ(again.StoredPlace()->Top, 20);
    EXPECT_EQ(again.ColumnWidths()[ColShape], 33);
    EXPECT_EQ(PasteReportSession().ColumnOrder[0], 13);
    EXPECT_EQ(again.areaLimitText, "0.70");
}
