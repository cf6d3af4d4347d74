/*
 * Turns a hole chart into editable text fields and a grid of cells, then writes them back to the
 * chart or to the stored defaults. The constructor reloads the chart's tools from its NC layer and
 * FillList copies the chart's columns into the grid, where the column and cell methods edit the
 * copy. Ok validates first and then replaces the chart's settings and columns from the fields and
 * the grid, while SetAsDefault writes settings and leaves the chart alone. The header list, the
 * row tools and the cells are parallel arrays, so each column edit has to touch the headers and
 * every row together. Choosing a drill layer changes the chart at once, before Ok.
 */
#include "docgraphics/HoleChartDialog.h"

#include <algorithm>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "docgraphics/HoleChartText.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCTool.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kDialogSection = "HoleCharts";

bool Metric() { return IsMetricUnits(GetDesignEnv().Units); }
// Text height and width show at most four decimals: a design precision of 5 still gives 4 here.
int TextDecimals() { return std::min(GetDesignEnv().Precision, 4); }

// On text that doesn't parse, out keeps its old value; SetAsDefault relies on this to keep a
// default when a field is unreadable.
bool ToDb(const std::string& text, int& out)
{
    double v = 0;
    if (!ParseNumber(text, v))
        return false;
    out = UserToDbUnits(v, Metric());
    return true;
}

// The limits are those of a 16-bit integer because callers cast the result to int16_t. "40000"
// gives the fallback instead of wrapping to a negative angle.
int ToInt(const std::string& text, int fallback)
{
    long long v = 0;
    return ParseInteger(text, v) && v >= -32768 && v <= 32767 ? static_cast<int>(v) : fallback;
}

double ToReal(const std::string& text, double fallback)
{
    double v = 0;
    return ParseNumber(text, v) ? v : fallback;
}

std::string Real(double v, const char* format)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The limit counts bytes, not displayed characters.
std::string Cut(std::string text, std::size_t n)
{
    if (text.size() > n)
        text.resize(n);
    return text;
}

// The default case also catches the Tool and Symbol types, but AddColumn turns those away before
// it asks for a header.
const char* HeaderOf(int type)
{
    switch (type) {
    case HCC_SIZE:
        return "Size";
    case HCC_FHS:
        return "FHS";
    case HCC_PLUS_TOL:
        return "+ Tol";
    case HCC_MINUS_TOL:
        return "- Tol";
    case HCC_PLATED:
        return "Plated";
    case HCC_QUANTITY:
        return "Qty";
    case HCC_REMARKS:
        return "Remarks";
    default:
        return "User";
    }
}

// Layer numbers come from the user or from -1 markers, so validity is tested before the lookup;
// the callers only have to handle null.
CLayer* Layer(CLayerTable& table, int n) { return table.IsValidLayer(n, false) ? table.GetLayer(n) : nullptr; }

int FirstOfType(CLayerTable& table, int type)
{
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* l = Layer(table, n); l && l->Type == type)
            return n;
    return -1;
}

// Numbers are 0-based inside and 1-based on screen: 0 shows as "1", and -1 shows as "Invalid".
std::string LayerText(int n) { return n >= 0 ? std::to_string(n + 1) : kHoleChartInvalidLayer; }

}  // namespace

// Modify takes both layers from the chart and leaves -1 for one that no longer resolves. Add falls
// back to the first layer of the fitting type, or -1 when there is none, which keeps OkEnabled
// false.
CHoleChartDialog::CHoleChartDialog(CLayerTable& table, CHoleChart& chart, bool modify)
    : m_table(table), m_chart(chart), m_modify(modify)
{
    CLayer* drill = chart.DrillLayer(table);
    CLayer* drawing = chart.DrawingLayer(table);
    if (modify) {
        m_drillLayer = drill ? drill->GetNumber() : -1;
        m_drawingLayer = drawing ? drawing->GetNumber() : -1;
    } else {
        const int active = GetDesignEnv().ActiveLayer;
        CLayer* current = Layer(table, active);
        m_drawingLayer = current && current->Type == LT_DRAWING ? active : FirstOfType(table, LT_DRAWING);
        m_drillLayer = drill && drill->IsNCLayer() ? drill->GetNumber() : FirstOfType(table, LT_NC);
    }
    drillLayerText = LayerText(m_drillLayer);
    drawingLayerText = LayerText(m_drawingLayer);
    title = chart.title;
    height = FormatLength(chart.textHeight, TextDecimals(), Metric());
    width = FormatLength(chart.textWidth, TextDecimals(), Metric());
    rotation = std::to_string(chart.rotation);
    slant = std::to_string(chart.slant);
    lineSpacing = Real(chart.lineSpacing, "%.2f");
    charSpacing = Real(chart.charSpacing, "%.2f");
    automaticUpdates = !chart.frozen;
    symbolSize = FormatCoord(chart.symbolSize);
    lineWidth = FormatCoord(chart.symbolLineWidth);
    minSize = FormatCoord(chart.minSymbolSize);
    percentage = Real(chart.percentage, "%g");
    proportional = chart.proportional;
    // The tools are loaded before FillList, which reads its rows from the chart and not from the
    // layer. The chart passed in is therefore changed as soon as the dialog is built.
    if (CLayer* l = Layer(table, m_drillLayer))
        chart.LoadTools(*l);
    FillList();
}

bool CHoleChartDialog::OkEnabled() const { return m_drillLayer >= 0 && m_drawingLayer >= 0; }

void CHoleChartDialog::SetDrillLayer(int n)
{
    CLayer* l = Layer(m_table, n);
    if (l && l->IsNCLayer()) {
        m_drillLayer = n;
        m_chart.drillLayerId = l->ID;
        // Clearing the flag makes LoadTools build the default columns again, so columns arranged
        // for the previous drill layer don't carry over.
        m_chart.columnsInitialised = false;
        m_chart.LoadTools(*l);
    } else {
        m_drillLayer = -1;
        m_chart.drillLayerId = 0;
        m_chart.columns.clear();
        m_chart.tools.clear();
    }
    drillLayerText = LayerText(m_drillLayer);
    FillList();
}

// Only the dialog's own number changes here; unlike the drill layer, nothing is written to the
// chart yet.
void CHoleChartDialog::SetDrawingLayer(int n)
{
    CLayer* l = Layer(m_table, n);
    m_drawingLayer = l && l->Type == LT_DRAWING ? n : -1;
    drawingLayerText = LayerText(m_drawingLayer);
}

// Text that doesn't parse stays as typed, so the user can correct it.
void CHoleChartDialog::NormaliseLength(std::string& field, bool text)
{
    int db = 0;
    if (ToDb(field, db))
        field = text ? FormatLength(db, TextDecimals(), Metric()) : FormatCoord(db);
}

int CHoleChartDialog::FindColumnOfType(int type) const
{
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].type == type)
            return static_cast<int>(c);
    return -1;
}

// Rebuilds the whole grid from the chart, so any cell or column edits not yet taken by Ok are
// lost.
void CHoleChartDialog::FillList()
{
    columns.clear();
    rowTools.clear();
    cells.clear();
    columns.push_back({HCC_TOOL, "Tool", HCJ_LEFT});
    // The Symbol column is centred whatever justification the chart stores; ListLayout and Ok
    // force the same.
    for (const tagHCCOLUMN& c : m_chart.columns)
        columns.push_back({c.type, c.label, c.type == HCC_SYMBOL ? HCJ_CENTRE : c.justify});
    const int rows = m_chart.RowCount();
    for (int r = 0; r < rows; ++r) {
        int tool = 0;
        // Columns may hold fewer fields than there are rows, so the tool number comes from the
        // first column that reaches this row. It stays 0 if none does.
        for (const tagHCCOLUMN& c : m_chart.columns)
            if (r < static_cast<int>(c.fields.size())) {
                tool = c.fields[static_cast<std::size_t>(r)].tool;
                break;
            }
        rowTools.push_back(tool);
        std::vector<std::string> row = {"T" + std::to_string(tool)};
        for (const tagHCCOLUMN& c : m_chart.columns)
            row.push_back(r < static_cast<int>(c.fields.size()) ? c.fields[static_cast<std::size_t>(r)].text : "");
        cells.push_back(std::move(row));
    }
}

// User columns may repeat; every other type may appear once.
bool CHoleChartDialog::CanAddColumn(int type) const { return type == HCC_USER || FindColumnOfType(type) < 0; }

bool CHoleChartDialog::AddColumn(int type, int at)
{
    if (!CanAddColumn(type) || type == HCC_TOOL || type == HCC_SYMBOL)
        return false;
    // Position 0 belongs to the Tool column. A position equal to the column count is allowed and
    // appends.
    at = std::clamp(at, 1, static_cast<int>(columns.size()));
    columns.insert(columns.begin() + at, {type, HeaderOf(type), HCJ_LEFT});
    CLayer* drill = Layer(m_table, m_drillLayer);
    for (std::size_t r = 0; r < cells.size(); ++r) {
        std::string text;
        const CNCTool* tool = drill ? drill->GetNCTool(rowTools[r]) : nullptr;
        // A finished size of 0 counts as not set, and the drilled size is shown instead.
        if (tool && type == HCC_FHS)
            text = FormatCoord(tool->finishedSize ? tool->finishedSize : tool->size);
        else if (tool && type == HCC_PLUS_TOL)
            text = FormatCoord(tool->tolPlus);
        else if (tool && type == HCC_MINUS_TOL)
            text = FormatCoord(tool->tolMinus);
        cells[r].insert(cells[r].begin() + at, text);
    }
    return true;
}

// The Symbol column can't be removed, as ChooseSymbol needs it to store its choice.
bool CHoleChartDialog::DeleteColumn(int at)
{
    if (at <= 0 || at >= static_cast<int>(columns.size()) || columns[static_cast<std::size_t>(at)].type == HCC_SYMBOL)
        return false;
    columns.erase(columns.begin() + at);
    for (auto& row : cells)
        row.erase(row.begin() + at);
    return true;
}

void CHoleChartDialog::RenameColumn(int at, const std::string& text)
{
    if (at > 0 && at < static_cast<int>(columns.size()))
        columns[static_cast<std::size_t>(at)].header = Cut(text, kMaxHoleChartCellText);
}

// Bulk filling is limited to the free-text columns. Text may run to 200 bytes here, but Ok cuts
// each cell to kMaxHoleChartCellText when it copies it.
void CHoleChartDialog::SetAll(int at, const std::string& text)
{
    if (at <= 0 || at >= static_cast<int>(columns.size()))
        return;
    const int type = columns[static_cast<std::size_t>(at)].type;
    if (type != HCC_REMARKS && type != HCC_USER)
        return;
    for (auto& row : cells)
        row[static_cast<std::size_t>(at)] = Cut(text, 200);
}

// Works on the displayed numbers, in the user's units, with no database conversion. With precision
// 3, a Size of "0.040" less "0.003" gives "0.037". A Size that doesn't parse counts as 0, so its
// result is the negated amount.
bool CHoleChartDialog::SetFhsToSizeMinus(const std::string& amount)
{
    const int fhs = FindColumnOfType(HCC_FHS), size = FindColumnOfType(HCC_SIZE);
    double minus = 0;
    if (fhs < 0 || size < 0 || !ParseNumber(Cut(amount, 100), minus))
        return false;
    const int decimals = std::clamp(GetDesignEnv().Precision, 0, 9);
    for (auto& row : cells) {
        const double value = ToReal(row[static_cast<std::size_t>(size)], 0.0) - minus;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        row[static_cast<std::size_t>(fhs)] = buf;
    }
    return true;
}

void CHoleChartDialog::Justify(int at, int justify)
{
    if (at > 0 && at < static_cast<int>(columns.size()) && columns[static_cast<std::size_t>(at)].type != HCC_SYMBOL)
        columns[static_cast<std::size_t>(at)].justify =
            std::clamp(justify, static_cast<int>(HCJ_LEFT), static_cast<int>(HCJ_CENTRE));
}

void CHoleChartDialog::ChooseSymbol(int row, int choice)
{
    const int at = FindColumnOfType(HCC_SYMBOL);
    if (at < 0 || row < 0 || row >= static_cast<int>(cells.size()) || choice < 0)
        return;
    const int symbols = HoleChartSymbolCount();
    // With 10 library symbols, choice 4 stores "4" and choice 12 stores "C". Choices past the
    // alphabet stay at "Z".
    std::string text = choice < symbols ? std::to_string(choice)
                                        : std::string(1, static_cast<char>('A' + std::min(choice - symbols, 25)));
    cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(at)] = text;
}

HoleChartLayout CHoleChartDialog::ListLayout() const
{
    HoleChartLayout layout;
    for (const tagHCLISTCOLUMN& c : columns)
        if (c.type != HCC_TOOL)
            layout.push_back(
                {c.type, Cut(c.header, kMaxHoleChartCellText), c.type == HCC_SYMBOL ? HCJ_CENTRE : c.justify});
    return layout;
}

// Both checks come before the first write, so a warning leaves the chart as it was when Ok was
// called.
std::string CHoleChartDialog::Ok()
{
    auto warn = [](const char* text) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
        return std::string(text);
    };
    if (cells.empty())
        return warn(kHoleChartEmpty);
    int line = 0;
    if (!ToDb(lineWidth, line) || line < kMinHoleChartLineWidth)
        return warn(kHoleChartLineWidthTooSmall);
    // In Add mode the constructor may have picked the layers itself, so their ids reach the chart
    // here.
    if (!m_modify) {
        CLayer* drill = Layer(m_table, m_drillLayer);
        CLayer* drawing = Layer(m_table, m_drawingLayer);
        m_chart.drillLayerId = drill ? drill->ID : 0;
        m_chart.drawingLayerId = drawing ? drawing->ID : 0;
    }
    m_chart.title = Cut(title, kMaxHoleChartText);
    int v = 0;
    // A size that is unreadable, zero or negative keeps the chart's present value; the other
    // lengths below follow the same rule.
    if (ToDb(height, v) && v > 0)
        m_chart.textHeight = v;
    if (ToDb(width, v) && v > 0)
        m_chart.textWidth = v;
    m_chart.rotation = static_cast<std::int16_t>(ToInt(rotation, m_chart.rotation));
    m_chart.slant = static_cast<std::int16_t>(ToInt(slant, m_chart.slant));
    m_chart.mirror = 0;
    m_chart.lineSpacing = ToReal(lineSpacing, m_chart.lineSpacing);
    m_chart.charSpacing = ToReal(charSpacing, m_chart.charSpacing);
    // The font is not a dialog field: it comes from the design's current text settings. Font type
    // 2 is kept, and any other becomes 1.
    const tagTEXT& current = GetDesignEnv().Text;
    m_chart.fontKind = current.FontType == 2 ? 2 : 1;
    m_chart.fontName = current.FontName ? StringPtr(current.FontName) : "Stroke-Standard";
    m_chart.frozen = !automaticUpdates;
    if (ToDb(symbolSize, v) && v > 0)
        m_chart.symbolSize = v;
    m_chart.symbolLineWidth = line;
    if (ToDb(minSize, v) && v > 0)
        m_chart.minSymbolSize = v;
    m_chart.percentage = ToReal(percentage, m_chart.percentage);
    m_chart.proportional = proportional;
    // The list's columns in their order, the Tool column (wherever it was dragged) left out.
    m_chart.columns.clear();
    for (std::size_t list = 0; list < columns.size(); ++list) {
        const tagHCLISTCOLUMN& from = columns[list];
        if (from.type == HCC_TOOL)
            continue;
        tagHCCOLUMN column;
        column.type = from.type;
        column.justify = from.type == HCC_SYMBOL ? HCJ_CENTRE : from.justify;
        column.label = Cut(from.header, kMaxHoleChartCellText);
        // Each field gets its row's tool number, by which UpdateRows can carry texts over to
        // rebuilt rows. The -1 marks the symbol aperture as not made yet.
        for (std::size_t r = 0; r < cells.size(); ++r)
            column.fields.push_back(
                {rowTools[r], Cut(list < cells[r].size() ? cells[r][list] : std::string(), kMaxHoleChartCellText), -1});
        m_chart.columns.push_back(std::move(column));
    }
    // Marks the columns as set, so the next LoadTools keeps this arrangement instead of building
    // the default one.
    m_chart.columnsInitialised = true;
    return "";
}

// Starts from a fresh chart, which already carries the stored defaults, so a length that doesn't
// parse keeps its earlier default.
void CHoleChartDialog::SetAsDefault()
{
    CHoleChart values;
    values.title = title;
    ToDb(height, values.textHeight);
    ToDb(width, values.textWidth);
    values.rotation = static_cast<std::int16_t>(ToInt(rotation, 0));
    values.slant = static_cast<std::int16_t>(ToInt(slant, 0));
    values.lineSpacing = ToReal(lineSpacing, 1.0);
    values.charSpacing = ToReal(charSpacing, 1.0);
    values.fontKind = 1;
    const tagTEXT& current = GetDesignEnv().Text;
    values.fontName = current.FontName ? StringPtr(current.FontName) : "";
    ToDb(symbolSize, values.symbolSize);
    ToDb(lineWidth, values.symbolLineWidth);
    ToDb(minSize, values.minSymbolSize);
    values.percentage = ToReal(percentage, 75);
    values.proportional = proportional;
    char data1[64];
    // The layer number is 0-based hex, with 0 standing in for no layer, and the next value is 1
    // when updates are off. Layer 10 with automatic updates gives "0 a 0 0 0 0 ", followed by the
    // encoded title.
    std::snprintf(data1, sizeof data1, "0 %x %x 0 0 0 ", static_cast<unsigned>(std::max(m_drillLayer, 0)),
                  automaticUpdates ? 0u : 1u);
    ProfilePutString(kDialogSection, "Data1", std::string(data1) + HoleChartHexEncode(title));
    ProfilePutString(kDialogSection, "Data2",
                     FormatHoleChartData2(values, !GetEnvironment().GetStrokeFontNames().empty()));
    ProfilePutString(kDialogSection, "SymbolDimensions", FormatHoleChartSymbolSetting(values));
    HoleChartLayout& layout = DefaultHoleChartLayout();
    layout.clear();
    // The scan stops at the first empty key, so entries must be numbered from 0 without gaps, as
    // the loop below writes them.
    for (int n = 0; n < kMaxHoleChartColumns * 4; ++n) {
        const std::string key = "Col " + std::to_string(n);
        if (ProfileGetString(kDialogSection, key).empty())
            break;
        ProfilePutString(kDialogSection, key, nullptr);
    }
    int n = 0;
    // The session's layout is filled along with the settings, so charts made later in this session
    // use the new columns too.
    for (const tagHCLAYOUT& entry : ListLayout()) {
        ProfilePutString(kDialogSection, "Col " + std::to_string(n++), FormatHoleChartColumnSetting(entry));
        layout.push_back(entry);
    }
}
