/*
 * Builds the paste layer report: pads are grouped into rows, the rows become text cells with
 * volume and ratio figures, and the list can be sorted, coloured, highlighted in the view and
 * saved as RTF. FillReport is the centre, and changes of layer, limits or thickness come back to
 * it. Layer, thickness, sort and column order live in a session state shared with the macro
 * settings, while the limits belong to the window. Pads hold links to rows owned by m_rows, so
 * links and items must be cleared before the rows are replaced or freed.
 */
#include "stencil/report/PasteLayerReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utility>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/StencilSteps.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

// A column's place in this table is its number: the Col indices, the stored column order and the
// bits of the column mask count by it, so DCode is bit 0 and Footprint Notes bit 14. Reordering
// the table would change what saved settings mean. The titles also form the PrintCol_ setting
// names. Share is the part of the list's width, and the count after it the characters in the RTF
// line.
const std::array<PasteReportColumn, kPasteReportColumnCount> kPasteReportColumns = {{
    {"DCode", 0.04, 5, ReportAlign::Left, ReportSortKind::Natural},
    {"Shape", 0.18, 20, ReportAlign::Left, ReportSortKind::Text},
    {"Thickness", 0.07, 9, ReportAlign::Right, ReportSortKind::Number},
    {"X-Size", 0.07, 9, ReportAlign::Right, ReportSortKind::Number},
    {"Y-Size", 0.07, 9, ReportAlign::Right, ReportSortKind::Number},
    {"Radius", 0.07, 9, ReportAlign::Right, ReportSortKind::None},
    {"Device", 0.14, 15, ReportAlign::Left, ReportSortKind::Natural},
    {"Pins", 0.07, 11, ReportAlign::Left, ReportSortKind::Natural},
    {"Pitch", 0.07, 9, ReportAlign::Right, ReportSortKind::Number},
    {"Volume", 0.07, 10, ReportAlign::Right, ReportSortKind::Number},
    {"Area Ratio", 0.07, 10, ReportAlign::Right, ReportSortKind::Number},
    {"Aspect Ratio", 0.07, 12, ReportAlign::Right, ReportSortKind::Number},
    {"Pass", 0.04, 5, ReportAlign::Left, ReportSortKind::Text},
    {"Qty", 0.04, 5, ReportAlign::Right, ReportSortKind::Integer},
    {"Footprint Notes", 0.04, 5, ReportAlign::Left, ReportSortKind::Text},
}};

namespace {

// The low byte is red, then green, then blue, as BuildReportRtf takes them apart: 36095 is 0x8CFF,
// so red 255, green 140, blue 0. The order matches the Color indices used for cells.
constexpr ReportColor kDefaultColors[4] = {0x000000, 0xF0B000, 36095, 255};
constexpr const char* kColorKeys[4] = {"Primary Color", "Secondary Color", "Warning Color", "Error Color"};
// Bounds on what the settings may hand back: a line of the saved file stays short.
constexpr std::size_t kMaxSettingText = 64;

std::string Bounded(std::string text)
{
    if (text.size() > kMaxSettingText)
        text.resize(kMaxSettingText);
    return text;
}

std::string Fixed(double value, int decimals)
{
    // With at most 10 decimals an everyday figure fits the buffer; snprintf cuts a longer one
    // instead of overrunning it.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0.*f", std::clamp(decimals, 0, 10), value);
    return buf;
}

std::string DefaultLength(int value) { return FormatCoord(value); }

// Text is read in the unit the view shows, metric or not, at the time of the call.
int DefaultParseLength(std::string_view text) { return UserToDbUnits(LeadingNumber(text), GetDesignEnv().ViewMetric != 0); }

const char kHex[] = "0123456789abcdef";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// Makes text fit for an RTF body: the three characters with a meaning in RTF get a backslash, and
// bytes above 127 become \'xx in lower-case hex, so byte 0xE9 is written as \'e9. The file's
// header names code page 1252, by which a reader turns such bytes back into characters.
std::string RtfEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would be negative, miss
        // the test below and give a bad index into kHex.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (u > 127) {
            out += "\\'";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes RtfEscape. A backslash that starts neither of the two escapes is kept as an ordinary
// character, so damaged input loses nothing.
std::string RtfUnescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[i + 1];
            if (n == '\\' || n == '{' || n == '}') {
                out += n;
                ++i;
                continue;
            }
            // Both hex digits must exist and be valid before they are used: for \'e9 the result is
            // 14 * 16 + 9 = 233, and the loop's own step skips the fourth character.
            if (n == '\'' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
                out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

PasteReportState& PasteReportSession()
{
    static CSessionValue<PasteReportState> v(SessionTier::Domain, "stencilgen.pasteReport");
    return *v;
}

// Takes 1-based column numbers and stores them 0-based. Columns that are not named follow in table
// order, so {3, 1} gives 2, 0, 1, 3, 4 and so on, and an empty list restores the table's order.
// The list is checked in full before the order is touched: a number out of range or named twice
// returns false and changes nothing.
bool SetPasteReportColumnOrder(const std::vector<int>& columns)
{
    if (columns.size() > std::size_t(kPasteReportColumnCount))
        return false;
    std::array<bool, kPasteReportColumnCount> named{};
    for (int c : columns) {
        if (c < 1 || c > kPasteReportColumnCount || named[std::size_t(c - 1)])
            return false;
        named[std::size_t(c - 1)] = true;
    }
    auto& order = PasteReportSession().ColumnOrder;
    std::size_t p = 0;
    for (int c : columns)
        order[p++] = c - 1;
    for (int c = 0; c < kPasteReportColumnCount; ++c)
        if (!named[std::size_t(c)])
            order[p++] = c;
    return true;
}

CPasteLayerReportDlg::CPasteLayerReportDlg(PasteReportDesign& design, bool macro, const PitchRuleList* rules)
    : areaLimitText("0.66"), aspectLimitText("1.50"), m_design(design), m_macro(macro)
{
    // A macro window that is given no settings still checks against the defaults.
    thicknessText = ThicknessToText(PasteReportSession().Thickness);
    // Length functions the design does not bring are filled in here, so the cells can call them
    // without testing.
    if (!m_design.FormatLength)
        m_design.FormatLength = DefaultLength;
    if (!m_design.ParseLength)
        m_design.ParseLength = DefaultParseLength;
    // Rules handed in replace the file altogether. The error_code form of exists answers false on
    // a file system error instead of throwing.
    if (rules) {
        m_rules = *rules;
    } else {
        std::error_code ec;
        const std::string path = GetPitchRuleFilePath();
        if (!path.empty() && std::filesystem::exists(path, ec))
            ReadPitchRules(m_rules, path);
    }
    // An existing m_rows marks the report as open: FillReport and Close do nothing once it is
    // gone.
    m_rows = std::make_unique<PasteReportRows>(int(m_design.Layers.size()), GetPitchTolerance());
}

CPasteLayerReportDlg::~CPasteLayerReportDlg() { ClearLinks(); }

// The pads belong to the design and outlive the rows, so a link left behind would point at a freed
// row.
void CPasteLayerReportDlg::ClearLinks()
{
    for (PasteReportLayer& l : m_design.Layers)
        if (l.Pads)
            for (ReportPad& p : *l.Pads)
                p.Link = nullptr;
}

std::string CPasteLayerReportDlg::LayerText() const
{
    const int layer = PasteReportSession().Layer;
    return layer < 0 ? std::string("All Paste") : std::to_string(layer + 1);
}

// Makes the session's layer fit this design. All Paste (-1) stays when the design has a paste
// layer; otherwise an invalid layer gives way to top paste, bottom paste or the current layer, in
// that order. If the result is not accepted or has no pads, the first layer that qualifies is
// taken, and -1 when none does.
void CPasteLayerReportDlg::SettleLayer()
{
    int& layer = PasteReportSession().Layer;
    const PasteReportDesign& d = m_design;
    if (layer >= 0 || !d.HasPasteLayer()) {
        if (!d.IsValidLayer(layer))
            layer = d.TopPaste >= 0 ? d.TopPaste : d.BottomPaste >= 0 ? d.BottomPaste : d.CurrentLayer;
        const auto accepted = [&](int l) {
            // The validity test comes first because the tests after it index the layer list.
            return d.IsValidLayer(l) && d.Layers[std::size_t(l)].Accepted && d.Layers[std::size_t(l)].Pads &&
                   !d.Layers[std::size_t(l)].Pads->empty();
        };
        if (!accepted(layer)) {
            layer = -1;
            for (int l = 0; l < int(d.Layers.size()); ++l)
                if (accepted(l)) {
                    layer = l;
                    break;
                }
        }
    }
}

// Loads the settings, then fills the report. A macro window skips the stored limits, thickness,
// two-pin choice, layer, place and column order, because ApplyPasteReportMacroSettings and the
// session have set what it needs; sort, colours, maximum pitch and column widths are read either
// way.
void CPasteLayerReportDlg::OnInitDialog(int listClientWidth)
{
    m_initialised = true;
    PasteReportState& s = PasteReportSession();
    // The number indexes the cells and the column table while sorting, so a stored value out of
    // range is pulled back to 0..14.
    s.SortColumn = std::clamp(ProfileGetInt(kSection, "Sort Column", s.SortColumn), 0, kPasteReportColumnCount - 1);
    s.SortDescending = ProfileGetInt(kSection, "Sort Direction", s.SortDescending ? 1 : 0) != 0;
    if (!m_macro) {
        areaLimitText = Bounded(ProfileGetString(kSection, "Area Ratio Limit", "0.66"));
        aspectLimitText = Bounded(ProfileGetString(kSection, "Aspect Ratio Limit", "1.50"));
        s.Thickness = GetReportThickness();
        thicknessText = ThicknessToText(s.Thickness);
        ignoreTwoPinParts = ProfileGetInt(kSection, "Ignore 2 Pin Parts", 0) != 0;
        SettleLayer();
    }
    // The numbers are taken from the text in both modes, which is how limits set by a macro reach
    // the checks. Text that does not start with a number counts as 0.
    m_areaLimit = std::atof(areaLimitText.c_str());
    m_aspectLimit = std::atof(aspectLimitText.c_str());
    m_maxPitch = ProfileGetInt(kSection, "Max Report Pitch", kDefaultMaxReportPitch);
    for (int i = 0; i < 4; ++i)
        m_colors[std::size_t(i)] =
            ReportColor(ProfileGetInt(kSection, kColorKeys[i], int(kDefaultColors[i]))) & 0xFFFFFFu;

    // The fraction is dropped: in a list 950 wide, a share of 0.07 gives 66. These widths are the
    // defaults for the stored ones read below.
    for (int c = 0; c < kPasteReportColumnCount; ++c)
        m_widths[std::size_t(c)] = int(double(listClientWidth) * kPasteReportColumns[std::size_t(c)].Share);
    if (!m_macro) {
        const std::string place = ProfileGetString(kSection, kPlaceKey, "");
        PasteReportPlace p;
        const int n = std::sscanf(place.c_str(), "%d %d %d %d", &p.Left, &p.Top, &p.Width, &p.Height);
        // Left and top are enough for a stored place; width and height then keep the defaults of
        // PasteReportPlace. An empty setting reads no number and leaves m_storedPlace alone.
        if (n > 1)
            m_storedPlace = p;
    }
    // The order must name every column once; a damaged one falls back to the table's.
    std::array<int, kPasteReportColumnCount> order = s.ColumnOrder;
    // "Column 1" holds the number of the column shown first, counted from 0, while "Col Width 1"
    // defaults to the width of the table's first column.
    for (int pos = 0; pos < kPasteReportColumnCount; ++pos) {
        const std::string n = std::to_string(pos + 1);
        if (!m_macro)
            order[std::size_t(pos)] = ProfileGetInt(kSection, "Column " + n, pos);
        const int w = ProfileGetInt(kSection, "Col Width " + n, m_widths[std::size_t(pos)]);
        m_widths[std::size_t(pos)] = std::clamp(w, 0, 100000);
    }
    std::array<bool, kPasteReportColumnCount> seen{};
    bool good = true;
    for (int c : order) {
        if (c < 0 || c >= kPasteReportColumnCount || seen[std::size_t(c)]) {
            good = false;
            break;
        }
        seen[std::size_t(c)] = true;
    }
    // Fifteen entries, all in range and none repeated, must name each column once. A rejected
    // order leaves the session's order as it stands.
    if (good)
        s.ColumnOrder = order;
    // Comes after the limits, maximum pitch and sort are set, since the cells and their order
    // depend on them.
    FillReport();
    if (!m_macro)
        WarnMissingPitchRules();
}

// Brings the typed texts into the values the figures use: thickness into the session, where other
// windows see it, and the limits into this window.
void CPasteLayerReportDlg::ReadControls()
{
    PasteReportState& s = PasteReportSession();
    s.Thickness = TextToThickness(thicknessText);
    m_areaLimit = std::atof(areaLimitText.c_str());
    m_aspectLimit = std::atof(aspectLimitText.c_str());
}

std::string CPasteLayerReportDlg::AreaLimitReportText() const { return Fixed(m_areaLimit, m_design.Decimals); }

std::string CPasteLayerReportDlg::AspectLimitReportText() const { return Fixed(m_aspectLimit, m_design.Decimals); }

// Written from the stored thickness, so the report shows the value in use and not the text as
// typed.
std::string CPasteLayerReportDlg::ThicknessReportText() const { return ThicknessToText(PasteReportSession().Thickness); }

void CPasteLayerReportDlg::OnLimitsChanged()
{
    ReadControls();
    FillReport();
}

void CPasteLayerReportDlg::OnThicknessChanged()
{
    ReadControls();
    FillReport();
    // Pitch rules are looked up by thickness, so a new thickness may have none.
    WarnMissingPitchRules();
}

// The pick list has All Paste at 0 and the layers from 1: pick 3 is layer 2 counted from 0, and
// pick 0 gives -1. An unknown layer or the one already shown leaves the list as it is.
void CPasteLayerReportDlg::PickLayer(int pick)
{
    ReadControls();
    const int layer = pick - 1;
    int& current = PasteReportSession().Layer;
    if (layer == current || layer < -1 || (layer >= 0 && !m_design.IsValidLayer(layer)))
        return;
    Unhighlight();
    current = layer;
    FillReport();
}

int CPasteLayerReportDlg::Thickness(const PasteReportRow& row) const
{
    return RowThickness(row, PasteReportSession().Thickness, m_design.StepThickness);
}

// Decides whether a row's pitch is shown and checked against the rules, so a row with a blank
// pitch gets no rule colour either. A pitch equal to the maximum still counts. With the two-pin
// choice on, footprint rows of devices with fewer than three pins are left out.
bool CPasteLayerReportDlg::PitchApplies(const PasteReportRow& row) const
{
    if (row.Pitch() <= 0 || row.Pitch() > m_maxPitch)
        return false;
    if (ignoreTwoPinParts && row.IsFootprintRow()) {
        const ReportDevice d = m_design.Device ? m_design.Device(row.Device()) : ReportDevice{};
        if (d.PinCount < 3)
            return false;
    }
    return true;
}

// A side without openings is not mentioned: 3 and 0 give "Top (3)", and 0 on both sides gives a
// plain "0".
std::string CPasteLayerReportDlg::AllPasteQuantityText(int top, int bottom)
{
    if (top >= 1 && bottom >= 1)
        return "Top (" + std::to_string(top) + "), Bot (" + std::to_string(bottom) + ")";
    if (top >= 1)
        return "Top (" + std::to_string(top) + ")";
    if (bottom >= 1)
        return "Bot (" + std::to_string(bottom) + ")";
    return "0";
}

// Puts several lines into one cell by numbering them: "a", a line break and "b" become "(1) a (2)
// b". Notes without a line break stay unnumbered.
std::string CPasteLayerReportDlg::NotesText(std::string_view notes)
{
    if (notes.find("\r\n") == std::string_view::npos)
        return std::string(notes);
    std::string out = "(1) ";
    int n = 1;
    std::size_t start = 0;
    for (;;) {
        const std::size_t brk = notes.find("\r\n", start);
        out.append(notes.substr(start, brk == std::string_view::npos ? std::string_view::npos : brk - start));
        if (brk == std::string_view::npos)
            break;
        out += " (" + std::to_string(++n) + ") ";
        // Steps over both characters of the break.
        start = brk + 2;
    }
    return out;
}

// Turns one row into a list item and adds it to the running totals. A row whose D-code has no
// defined aperture or lies outside 10 to 9999 is dropped, so it counts neither in the list nor in
// the totals.
void CPasteLayerReportDlg::AddReportRow(PasteReportRow* row, double& volume, long long& quantity)
{
    const ReportAperture ap = m_design.Aperture ? m_design.Aperture(row->DCode()) : ReportAperture{};
    if (!ap.Defined || row->DCode() < 10 || row->DCode() > 9999)
        return;
    PasteReportItem item;
    item.Row = row;
    auto& c = item.Cells;
    c[ColDCode] = "D" + std::to_string(row->DCode());
    c[ColShape] = ap.Shape;
    const int t = Thickness(*row);
    std::string stepText;
    // The step's own text is shown only when the row lies in a step with a known thickness; an
    // empty text falls back to the general thickness.
    if (row->StepId() >= 0 && m_design.StepThickness && m_design.StepThickness(row->StepId()) >= 0 &&
        m_design.StepThicknessText)
        stepText = m_design.StepThicknessText(row->StepId());
    c[ColThickness] = !stepText.empty() ? stepText : ThicknessToText(PasteReportSession().Thickness);
    c[ColXSize] = m_design.FormatLength(ap.Width);
    c[ColYSize] = m_design.FormatLength(ap.Height);
    // A zero radius leaves the cell empty, and empty cells sort last.
    if (ap.Radius > 0)
        c[ColRadius] = m_design.FormatLength(ap.Radius);
    ReportDevice device;
    if (row->IsFootprintRow() && m_design.Device)
        device = m_design.Device(row->Device());
    if (row->IsFootprintRow()) {
        // A part or footprint that went away keeps its row, named by its number.
        c[ColDevice] = device.Found ? device.Name : "Device " + std::to_string(row->Device());
        c[ColPins] = row->GetPinsText();
    }
    if (PitchApplies(*row))
        c[ColPitch] = m_design.FormatLength(row->Pitch());
    const PasteReportState& s = PasteReportSession();
    std::vector<int> layers;
    if (s.Layer >= 0)
        layers = {s.Layer};
    const RowFigures f = FigureRow(*row, layers, t, m_design.Metrics, m_areaLimit, m_aspectLimit);
    c[ColVolume] = Fixed(f.Volume, m_design.Decimals);
    c[ColAreaRatio] = Fixed(f.AreaRatio, m_design.Decimals);
    c[ColAspectRatio] = Fixed(f.AspectRatio, m_design.Decimals);
    c[ColPass] = f.Passes ? "Yes" : "No";
    // The quantity is kept as a number beside its text, for the totals and for sorting. In All
    // Paste, 3 on top and 2 on the bottom give 5, while the cell reads "Top (3), Bot (2)".
    if (s.Layer >= 0) {
        item.Quantity = row->GetUsage(s.Layer);
        c[ColQty] = std::to_string(item.Quantity);
    } else {
        const int top = m_design.TopPaste >= 0 ? row->GetUsage(m_design.TopPaste) : 0;
        const int bottom = m_design.BottomPaste >= 0 ? row->GetUsage(m_design.BottomPaste) : 0;
        item.Quantity = top + bottom;
        c[ColQty] = AllPasteQuantityText(top, bottom);
    }
    if (row->IsFootprintRow() && device.Found) {
        c[ColNotes] = NotesText(device.Notes);
        // The same notes are kept here line by line and without numbers. A break at the very end
        // adds no empty line, as the loop stops once start reaches the size.
        for (std::size_t start = 0; start < device.Notes.size();) {
            const std::size_t brk = device.Notes.find("\r\n", start);
            item.Notes.push_back(device.Notes.substr(start, brk == std::string::npos ? std::string::npos : brk - start));
            if (brk == std::string::npos)
                break;
            start = brk + 2;
        }
    }
    // The figure for one opening is multiplied by the quantity before any rounding, so the total
    // can differ slightly from a sum of the shown cells.
    volume += double(item.Quantity) * f.Volume;
    quantity += item.Quantity;
    m_items.push_back(std::move(item));
}

// Rebuilds rows, items and totals from the pads. Whatever points at the old rows goes first:
// markers, selection, items and pad links; only then is m_rows replaced. Pitch and width are
// computed before AddReportRow, which reads them. The selection is lost, and onMarkersChanged is
// called last, when the new list is complete.
void CPasteLayerReportDlg::FillReport()
{
    if (!m_rows)
        return;
    PushPrompt("generating report...");
    Unhighlight();
    m_selected = -1;
    m_items.clear();
    ClearLinks();
    m_rows = std::make_unique<PasteReportRows>(int(m_design.Layers.size()), GetPitchTolerance());
    const int layer = PasteReportSession().Layer;
    const auto build = [&](int l) {
        if (m_design.IsValidLayer(l) && m_design.Layers[std::size_t(l)].Pads)
            return &m_rows->BuildLayer(l, *m_design.Layers[std::size_t(l)].Pads, m_maxPitch, m_design.Width);
        // The cast gives both returns the same pointer type, which the lambda needs. Null stands
        // for an invalid layer or one without pads.
        return static_cast<const std::vector<PasteReportRow*>*>(nullptr);
    };
    std::vector<PasteReportRow*> rows;
    if (layer >= 0) {
        if (const auto* list = build(layer))
            rows = *list;
    } else {
        build(m_design.TopPaste);
        // One layer serving as both sides is built once, not twice.
        if (m_design.BottomPaste != m_design.TopPaste)
            build(m_design.BottomPaste);
        rows = m_rows->OrderAll(m_maxPitch);
    }
    for (PasteReportRow* r : rows)
        if (r->IsFootprintRow()) {
            // Without a pin source the row gets null, and without a width source the callback
            // answers -1.
            const std::vector<FootprintPin>* pins = m_design.FootprintPins ? m_design.FootprintPins(r->Device()) : nullptr;
            const auto& width = m_design.FootprintWidth;
            r->ComputePitchAndWidth(pins, [r, &width](int x, int y) { return width ? width(*r, x, y) : -1; });
        }
    double volume = 0;
    long long quantity = 0;
    for (PasteReportRow* r : rows)
        AddReportRow(r, volume, quantity);
    m_volumeText = Fixed(volume, m_design.Decimals);
    m_quantityText = std::to_string(quantity);
    Sort();
    PopPrompt();
    if (onMarkersChanged)
        onMarkersChanged();
}

// Gives -1 for a row that has no item, which happens when AddReportRow dropped it.
int CPasteLayerReportDlg::ItemOfRow(const PasteReportRow* row) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].Row == row)
            return int(i);
    return -1;
}

// Compares two items by the session's sort column, answering -1, 0 or 1. The empty-cell answers
// return before the direction is applied, which is what keeps those cells last.
int CPasteLayerReportDlg::ComparePasteReportRows(const PasteReportItem& a, const PasteReportItem& b) const
{
    const PasteReportState& s = PasteReportSession();
    const int col = s.SortColumn;
    const std::string& ta = a.Cells[std::size_t(col)];
    const std::string& tb = b.Cells[std::size_t(col)];
    // Empty cells go last whichever way the list is sorted.
    if (ta.empty() && tb.empty())
        return 0;
    if (ta.empty())
        return 1;
    if (tb.empty())
        return -1;
    int r = 0;
    switch (kPasteReportColumns[std::size_t(col)].Sort) {
    case ReportSortKind::Natural:
        r = CompareNatural(ta, tb);
        break;
    case ReportSortKind::Text:
        r = ta.compare(tb);
        break;
    case ReportSortKind::None:
        r = 0;
        break;
    case ReportSortKind::Integer:
        // "Top (3), Bot (2)" reads as no number: the row's own quantity sorts.
        r = a.Quantity < b.Quantity ? -1 : a.Quantity > b.Quantity ? 1 : 0;
        break;
    case ReportSortKind::Number: {
        // The shown text is compared, not the exact figure: with two decimals 0.661 and 0.664 both
        // read 0.66 and tie.
        const double va = std::atof(ta.c_str()), vb = std::atof(tb.c_str());
        r = std::fabs(va - vb) <= 1e-12 ? 0 : va < vb ? -1 : 1;
        break;
    }
    }
    // A string compare may return any int; reducing it to -1, 0 or 1 first keeps the negation
    // below from overflowing.
    r = r < 0 ? -1 : r > 0 ? 1 : 0;
    return s.SortDescending ? -r : r;
}

// m_selected is an index and would name another item after sorting, so the selection is carried
// over by its row. The stable sort keeps ties in their earlier order: sorting by DCode and then by
// Shape leaves the D-codes in order within each shape.
void CPasteLayerReportDlg::Sort()
{
    const PasteReportRow* selected = m_selected >= 0 ? m_items[std::size_t(m_selected)].Row : nullptr;
    std::stable_sort(m_items.begin(), m_items.end(), [this](const PasteReportItem& a, const PasteReportItem& b) {
        return ComparePasteReportRows(a, b) < 0;
    });
    m_selected = selected ? ItemOfRow(selected) : -1;
}

// A second click on the same column turns the direction round; another column starts ascending.
void CPasteLayerReportDlg::OnColumnClick(int column)
{
    if (column < 0 || column >= kPasteReportColumnCount)
        return;
    PasteReportState& s = PasteReportSession();
    if (column == s.SortColumn) {
        s.SortDescending = !s.SortDescending;
    } else {
        s.SortColumn = column;
        s.SortDescending = false;
    }
    Sort();
}

// The sort is written to the settings here and not by StoreWindowState, so closing the window
// alone does not change the stored default.
void CPasteLayerReportDlg::SetDefaultSortOrder() const
{
    ProfilePutInt(kSection, "Sort Column", PasteReportSession().SortColumn);
    ProfilePutInt(kSection, "Sort Direction", PasteReportSession().SortDescending ? 1 : 0);
}

// Gives an index into m_colors for each cell, where 0 means no colour of its own. Both the list
// and the RTF file take their colours from here.
std::array<int, kPasteReportColumnCount> CPasteLayerReportDlg::GetRowCellColors(const PasteReportItem& item) const
{
    std::array<int, kPasteReportColumnCount> colors{};
    if (!item.Row)
        return colors;
    const PasteReportRow& row = *item.Row;
    const int t = Thickness(row);
    if (PitchApplies(row)) {
        // No rule or a width below the rule is a warning, a width above it an error; the pitch
        // cell takes that colour.
        const int status = row.CheckPitchRule(m_rules, t, GetPitchTolerance());
        if (status == RuleMissing || status == RuleTooNarrow)
            colors[ColPitch] = ColorWarning;
        else if (status == RuleTooWide)
            colors[ColPitch] = ColorError;
        if (status == RuleTooWide || status == RuleTooNarrow) {
            // The size nearer the measured width is the one at fault; Y on a tie.
            const long long w = row.Width();
            // The sizes are read back from the cells' text. With a measured width of 1000, an
            // X-Size of 990 and a Y-Size of 3000, X is only 10 away and takes the pitch cell's
            // colour.
            const long long x = m_design.ParseLength(item.Cells[ColXSize]);
            const long long y = m_design.ParseLength(item.Cells[ColYSize]);
            colors[std::llabs(x - w) < std::llabs(y - w) ? ColXSize : ColYSize] = colors[ColPitch];
        }
    }
    // The limits are compared with unrounded ratios: 0.658 reads 0.66 at two decimals but still
    // fails a limit of 0.66.
    const RowFigures f = FigureRow(row, {}, t, m_design.Metrics, m_areaLimit, m_aspectLimit);
    const bool areaFails = f.AreaRatio < m_areaLimit;
    const bool aspectFails = f.AspectRatio < m_aspectLimit;
    if (areaFails)
        colors[ColAreaRatio] = ColorError;
    if (aspectFails)
        colors[ColAspectRatio] = ColorError;
    if (areaFails || aspectFails)
        colors[ColPass] = ColorError;
    return colors;
}

// A cell's own colour comes first; the others take the secondary colour when the row has several
// pitches. An item or column out of range gives 0.
ReportColor CPasteLayerReportDlg::CellColor(int item, int column) const
{
    if (item < 0 || item >= int(m_items.size()) || column < 0 || column >= kPasteReportColumnCount ||
        !m_items[std::size_t(item)].Row)
        return 0;
    const PasteReportItem& it = m_items[std::size_t(item)];
    const int index = GetRowCellColors(it)[std::size_t(column)];
    if (index != ColorBase)
        return m_colors[std::size_t(index)];
    return it.Row->SeveralPitches() ? m_colors[ColorSecondary] : m_colors[ColorBase];
}

void CPasteLayerReportDlg::WarnMissingPitchRules()
{
    // The message box is kept out of macro runs, both for a macro window and for one opened while
    // a macro runs.
    if (m_macro || GetDesignEnv().MacroRunning)
        return;
    if (FindPitchRule(m_rules, PasteReportSession().Thickness, 0, 0))
        return;
    char text[256];
    std::snprintf(text, sizeof text, kNoRuleWarning, thicknessText.c_str());
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

// Clears the markers only; m_selected stays, so a caller that drops the rows must reset it as
// well.
void CPasteLayerReportDlg::Unhighlight()
{
    m_markers.clear();
}

// Selects an item and marks its pads on the report's layer, or on every layer with pads in All
// Paste. The zoom is optional, and m_zoom stays empty unless this call moves the view.
void CPasteLayerReportDlg::SelectRow(int item, bool zoom)
{
    if (item < 0 || item >= int(m_items.size()))
        return;
    Unhighlight();
    m_selected = item;
    m_zoom = ReportBox{};
    const PasteReportRow& row = *m_items[std::size_t(item)].Row;
    const int layer = PasteReportSession().Layer;
    bool shown = false;
    for (int l = 0; l < int(m_design.Layers.size()); ++l) {
        if (layer >= 0 && l != layer)
            continue;
        PasteReportLayer& pl = m_design.Layers[std::size_t(l)];
        if (!pl.Pads)
            continue;
        if (AddRowMarkers(row, *pl.Pads, pl.Hidden, m_markers)) {
            // The layer is switched on so that the new markers can be seen; m_layerShown passes
            // this on.
            pl.Hidden = false;
            shown = true;
        }
    }
    m_layerShown = shown;
    const ReportBox r = MarkerExtents(m_markers);
    // A row that already fills much of the view is drawn where it is.
    bool fills = false;
    if (!view.Empty() && !r.Empty()) {
        // The areas are computed as doubles, since products of database units can exceed an int.
        // In a view of 100 by 100, markers spanning 80 by 60 cover 0.48 and count as filling it;
        // 60 by 60 covers 0.36 and does not.
        const double va = double(view.Right - view.Left) * double(view.Top - view.Bottom);
        const double ra = double(r.Right - r.Left) * double(r.Top - r.Bottom);
        fills = va > 0 && ra >= 0.4 * va;
    }
    // A row that fills the view is still zoomed to when its layer has just been switched on.
    if (zoom && !r.Empty() && (!fills || shown)) {
        m_zoom = RowZoomWindow(m_markers);
        view = m_zoom;
    }
    if (onMarkersChanged)
        onMarkersChanged();
}

// Goes from a pad to its item through the link set while the rows were built. A pad without a
// link, one whose row was dropped and one whose row is already selected give false, and nothing
// changes.
bool CPasteLayerReportDlg::SelectFlashRow(const ReportPad* flash)
{
    if (!flash || !flash->Link)
        return false;
    const int item = ItemOfRow(flash->Link);
    if (item < 0 || item == m_selected)
        return false;
    SelectRow(item, false);
    return true;
}

// Wants a selected row that is not a footprint row, has at least one linked pad on some layer, and
// whose aperture is defined and convertible.
bool CPasteLayerReportDlg::QuickConvertEnabled() const
{
    if (m_selected < 0)
        return false;
    const PasteReportRow& row = *m_items[std::size_t(m_selected)].Row;
    if (row.IsFootprintRow())
        return false;
    bool hasPad = false;
    for (const PasteReportLayer& l : m_design.Layers)
        if (l.Pads)
            for (const ReportPad& p : *l.Pads)
                hasPad = hasPad || p.Link == &row;
    if (!hasPad)
        return false;
    const ReportAperture ap = m_design.Aperture ? m_design.Aperture(row.DCode()) : ReportAperture{};
    return ap.Defined && ap.QuickConvertible;
}

// Converts the first pad of the selected row through the caller's function, then rebuilds the
// report. Without a selection or a pad it shows a message and leaves the report alone.
void CPasteLayerReportDlg::OnQuickConvert(const QuickConvertFn& convert)
{
    if (m_selected < 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", kNoSelection);
        return;
    }
    const PasteReportRow* row = m_items[std::size_t(m_selected)].Row;
    const int reportLayer = PasteReportSession().Layer;
    // The first pad of the row: on the report's layer, or on whichever paste layer has one.
    int layer = -1;
    std::size_t index = 0;
    // The layer < 0 test ends the outer loop after the inner break, so layer and index belong to
    // the first match.
    for (int l = 0; l < int(m_design.Layers.size()) && layer < 0; ++l) {
        if (reportLayer >= 0 && l != reportLayer)
            continue;
        if (const auto* pads = m_design.Layers[std::size_t(l)].Pads)
            for (std::size_t k = 0; k < pads->size(); ++k)
                if ((*pads)[k].Link == row) {
                    layer = l;
                    index = k;
                    break;
                }
    }
    if (layer < 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", kNoQuickConversion);
        return;
    }
    const ReportPad pad = (*m_design.Layers[std::size_t(layer)].Pads)[index];
    // The conversion changes the layers under the report: nothing of the old rows may be kept.
    Unhighlight();
    m_selected = -1;
    m_items.clear();
    ClearLinks();
    // An empty set of rows, not null, because FillReport returns at once when there is none.
    m_rows = std::make_unique<PasteReportRows>(int(m_design.Layers.size()), GetPitchTolerance());
    if (convert)
        convert(layer, index, pad);
    FillReport();
    PromptMessage("select flash...");
}

// Lays out one line of the report in the user's column order, with the columns whose bit is set.
// Null colors marks the heading line, which is underlined. A right-aligned column of width 10
// holding "0.25" gets six spaces in front; longer text is cut to the width, and one space
// separates the columns.
std::string CPasteLayerReportDlg::RtfLine(const std::array<std::string, kPasteReportColumnCount>& cells,
                                          std::uint32_t columns, const std::array<int, kPasteReportColumnCount>* colors,
                                          int rowColor) const
{
    // The visible text keeps its columns: widths count the characters shown, the escapes add
    // only to the file.
    std::string line;
    for (int c : PasteReportSession().ColumnOrder) {
        if (!(columns & (1u << c)))
            continue;
        const PasteReportColumn& col = kPasteReportColumns[std::size_t(c)];
        const std::string& text = cells[std::size_t(c)];
        const std::size_t shown = std::min(text.size(), std::size_t(col.RtfWidth));
        const std::size_t pad = std::size_t(col.RtfWidth) - shown;
        if (col.Align == ReportAlign::Right)
            line.append(pad, ' ');
        std::string control;
        if (!colors) {
            control = "\\ul";
        } else {
            const int index = (*colors)[std::size_t(c)];
            // The cell's colour wins over the row's; with neither, no control word is written.
            if (index != 0)
                control = "\\cf" + std::to_string(index);
            else if (rowColor >= 0)
                control = "\\cf" + std::to_string(rowColor);
        }
        // The space ends the control word and is not printed by a reader, so it does not shift the
        // columns.
        if (!control.empty())
            line += control + ' ';
        // Cutting comes before escaping; the other way round could split an escape such as \'e9.
        line += RtfEscape(std::string_view(text).substr(0, shown));
        if (!colors)
            line += "\\ulnone ";
        else if (!control.empty())
            line += "\\cf0 ";
        if (col.Align == ReportAlign::Left)
            line.append(pad, ' ');
        line += ' ';
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string CPasteLayerReportDlg::BuildReportRtf(std::uint32_t columns) const
{
    std::string out;
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\n";
    out += "{\\fonttbl{\\f0\\fnil\\fcharset0 Lucida Sans Typewriter;}}\n";
    out += "{\\colortbl ";
    // The entries are written in the order of m_colors with none in front, so \cf0 is the primary
    // colour and a cell's colour index serves directly as the \cf number.
    for (ReportColor c : m_colors)
        out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
               std::to_string((c >> 16) & 0xFF) + ";";
    out += "}\n";
    out += "{\\*\\generator Pradelix(tm) 16.9;}\n";
    out += "\\viewkind4\\uc1\\landscape\\paperh12240\\paperw15840\\margl740\\margr740\\margt740\\margb740\\pard"
           "\\sl276\\slmult1\\lang9\\f0\\fs18\n";
    out += std::string(kTitle) + " \\par\n";
    const int layer = PasteReportSession().Layer;
    std::string layerText = "Layers: All Paste";
    if (m_design.IsValidLayer(layer))
        layerText = "Layer: L" + std::to_string(layer + 1) + ":" + m_design.Layers[std::size_t(layer)].Name;
    out += "Design: " + RtfEscape(m_design.FileName) + ", " + RtfEscape(layerText) + " \\par\n";
    std::string date;
    if (now) {
        date = now();
    } else {
        // ctime ends its text with a line break, which is removed below, and may return null,
        // which leaves the date empty.
        const std::time_t t = std::time(nullptr);
        char buf[64] = {};
        if (const char* s = std::ctime(&t))
            std::snprintf(buf, sizeof buf, "%s", s);
        date = buf;
        if (!date.empty() && date.back() == '\n')
            date.pop_back();
    }
    out += "Date:  " + RtfEscape(date) + " \\par\n";
    out += "Units: " + RtfEscape(m_design.UnitsName) + " \\par\\par\n";
    out += RtfEscape("Area Ratio Limit: " + AreaLimitReportText() + "\tAspect Ratio Limit: " + AspectLimitReportText() +
                     "\tThickness: " + ThicknessReportText()) +
           "\\par\n\\par\n";
    out += RtfEscape("Totals:\tVolume: " + m_volumeText + "\tQuantity: " + m_quantityText) + "\\par\n\\par\n";
    std::array<std::string, kPasteReportColumnCount> titles;
    for (int c = 0; c < kPasteReportColumnCount; ++c)
        titles[std::size_t(c)] = kPasteReportColumns[std::size_t(c)].Title;
    out += RtfLine(titles, columns, nullptr, -1) + "\\par\n\\par\n";
    // The items are written in the list's present order, so the file is sorted like the window.
    for (const PasteReportItem& item : m_items) {
        if (!item.Row)
            continue;
        const auto colors = GetRowCellColors(item);
        out += RtfLine(item.Cells, columns, &colors, item.Row->SeveralPitches() ? ColorSecondary : -1) + "\\par\n";
    }
    out += "}\n";
    return out;
}

// Asks for the columns and the file, then writes the report. The ticks are stored as soon as the
// column choice is accepted, even if no file is chosen afterwards. False means cancelled or not
// written.
bool CPasteLayerReportDlg::OnSave(const ChooseColumnsFn& choose, const ChooseFileFn& file)
{
    // "Footprint Notes" is never offered here.
    std::vector<bool> ticks(kPasteReportColumnCount - 1);
    for (int c = 0; c < kPasteReportColumnCount - 1; ++c)
        ticks[std::size_t(c)] =
            ProfileGetInt(kSection, std::string("PrintCol_") + kPasteReportColumns[std::size_t(c)].Title, 1) != 0;
    if (!choose || !choose(ticks))
        return false;
    std::uint32_t mask = 0;
    for (int c = 0; c < kPasteReportColumnCount - 1; ++c) {
        ProfilePutInt(kSection, std::string("PrintCol_") + kPasteReportColumns[std::size_t(c)].Title,
                      ticks[std::size_t(c)] ? 1 : 0);
        if (ticks[std::size_t(c)])
            mask |= 1u << c;
    }
    // The suggested name is the design's without folder and last extension: "board.gbr" gives
    // "board.rtf".
    std::string name = std::filesystem::path(m_design.FileName).stem().string();
    const std::string path = file ? file(name + ".rtf") : std::string();
    if (path.empty())
        return false;
    std::string error;
    if (!WriteFileAtomically(path, BuildReportRtf(mask), &error)) {
        // The log gets the reason; the message box only says that it failed.
        AddLogLine("Can't open report file. " + error, 1);
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open report file.");
        return false;
    }
    if (onSaved)
        onSaved(path, mask);
    PromptMessage("select flash...");
    return true;
}

// Must run before OnInitDialog, which turns the limit texts into the numbers used for checking.
// The thickness is rounded to whole database units and held between 0 and one inch: 0.005 inch
// gives 12700.
void CPasteLayerReportDlg::ApplyPasteReportMacroSettings(const PasteReportMacroSettings& settings)
{
    PasteReportState& s = PasteReportSession();
    s.Layer = settings.Layer;
    areaLimitText = Fixed(settings.AreaRatioLimit, m_design.Decimals);
    aspectLimitText = Fixed(settings.AspectRatioLimit, m_design.Decimals);
    // 2,540,000 database units to the inch.
    s.Thickness = int(std::clamp(std::llround(settings.ThicknessInches * 2540000.0), 0LL, 2540000LL));
    thicknessText = ThicknessToText(s.Thickness);
    ignoreTwoPinParts = settings.IgnoreTwoPinParts;
}

// Sets the macro's values back to the stored settings or their defaults. It also resets the
// session's column order to the table's, so an order set earlier in the session is gone. The mask
// 0x7fff has the bits of all 15 columns set.
void PasteReportMacroSettings::Reset()
{
    constexpr const char* section = CPasteLayerReportDlg::kSection;
    FileName.clear();
    Layer = -1;
    ColumnMask = 0x7fff;
    ThicknessInches = GetReportThickness() / 2540000.0;
    AreaRatioLimit = std::atof(ProfileGetString(section, "Area Ratio Limit", "0.66").c_str());
    AspectRatioLimit = std::atof(ProfileGetString(section, "Aspect Ratio Limit", "1.50").c_str());
    IgnoreTwoPinParts = ProfileGetInt(section, "Ignore 2 Pin Parts", 0) != 0;
    auto& order = PasteReportSession().ColumnOrder;
    for (int c = 0; c < kPasteReportColumnCount; ++c)
        order[std::size_t(c)] = ColumnPositions[std::size_t(c)] = c;
    // The stored file name counts only while embedding is enabled; otherwise there is no logo.
    LogoFile = ProfileGetInt(section, "Embed File Enabled", 0) != 0 ? ProfileGetString(section, "Embed File") : "";
    Title = ProfileGetString(section, "Report Title", "Paste Layer Report");
    Line1Label = ProfileGetString(section, "Field1Lbl", "Design Name");
    Line2Label = ProfileGetString(section, "Field2Lbl", "Design File");
    Line1Text.clear();
    Line2Text.clear();
    OptionalLeft.clear();
    OptionalRight.clear();
    PrintLayers.clear();
    PrintInColor = ProfileGetInt(section, "Print in Color", 1) != 0;
    PrintBackground = ProfileGetInt(section, "Print Background", 1) != 0;
    AddBorder = ProfileGetInt(section, "Print Lyrs Add Border", 1) != 0;
    FontName = ProfileGetString(section, "Font Name", "Arial");
    FontPoints = ProfileGetInt(section, "Font Points", 9);
}

PasteReportMacroSettings& PasteReportMacro()
{
    static CSessionValue<PasteReportMacroSettings> v(SessionTier::Domain, "stencilgen.pasteReportMacro");
    return *v;
}

// Writes the report for a macro without any message box; a failed write goes to the log. The layer
// must be valid, or -1 with a paste layer in the design, and a file name is required.
bool CPasteLayerReportDlg::SaveReportFile(const PasteReportMacroSettings& settings)
{
    const int layer = PasteReportSession().Layer;
    if (!m_design.IsValidLayer(layer) && !(layer == -1 && m_design.HasPasteLayer()))
        return false;
    if (settings.FileName.empty())
        return false;
    std::string error;
    // The mask drops bits beyond the 15 columns.
    if (!WriteFileAtomically(settings.FileName, BuildReportRtf(settings.ColumnMask & 0x7fffu), &error)) {
        AddLogLine("Can't open report file. " + error, 1);
        return false;
    }
    return true;
}

// Saves the window's place, columns, limits, thickness and two-pin choice for the next
// OnInitDialog. The limits are saved as typed. Setting m_stored keeps Close from writing them a
// second time.
void CPasteLayerReportDlg::StoreWindowState(const PasteReportPlace& place,
                                            const std::array<int, kPasteReportColumnCount>& widths)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", place.Left, place.Top, place.Width, place.Height);
    ProfilePutString(kSection, kPlaceKey, text);
    const PasteReportState& s = PasteReportSession();
    m_widths = widths;
    for (int pos = 0; pos < kPasteReportColumnCount; ++pos) {
        const std::string n = std::to_string(pos + 1);
        ProfilePutInt(kSection, "Column " + n, s.ColumnOrder[std::size_t(pos)]);
        ProfilePutInt(kSection, "Col Width " + n, widths[std::size_t(pos)]);
    }
    SetReportThickness(s.Thickness);
    ProfilePutString(kSection, "Area Ratio Limit", areaLimitText);
    ProfilePutString(kSection, "Aspect Ratio Limit", aspectLimitText);
    ProfilePutInt(kSection, "Ignore 2 Pin Parts", ignoreTwoPinParts ? 1 : 0);
    m_stored = true;
}

// Stores the settings unless that was done before, then releases the rows. A second call finds no
// m_rows and does nothing.
void CPasteLayerReportDlg::Close(const std::optional<PasteReportPlace>& place)
{
    if (!m_rows)
        return;
    Unhighlight();
    if (!m_stored) {
        // StoreWindowState writes some place in any case, so without a given one the old text is
        // read first and put back afterwards.
        const std::string keep = ProfileGetString(kSection, kPlaceKey, "");
        StoreWindowState(place.value_or(PasteReportPlace{}), m_widths);
        if (!place)
            ProfilePutString(kSection, kPlaceKey, keep);
    }
    m_selected = -1;
    // Items and links point into the rows and go before m_rows is freed.
    m_items.clear();
    ClearLinks();
    m_rows.reset();
    if (onMarkersChanged)
        onMarkersChanged();
}
