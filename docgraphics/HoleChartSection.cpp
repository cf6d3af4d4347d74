/*
 * Writes the listed hole charts as text, reads such text back into new charts and checks the
 * result against the layers. ReadHoleChartSection splits the body into lines, picks one of two
 * readers by looking for a $HoleChart line and hands the lines to a CSectionReader. The block form
 * fills in charts and links them, so ValidateHoleCharts has to run afterwards to find the picture
 * and drill layer and to remake the drawing. The one-line form does that work while it reads.
 * Block lengths are written in inches and converted back, while the Data1 and Data2 records hold
 * mostly hexadecimal numbers.
 */
#include "docgraphics/HoleChartSection.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Quoting.h"
#include "docgraphics/DocText.h"
#include "docgraphics/HoleChart.h"
#include "docgraphics/HoleChartPicture.h"
#include "docgraphics/HoleChartText.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

constexpr int kMaxCharts = 10000;

std::string_view TrimText(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    return t;
}

// "%g" keeps six significant digits, so a length that needs more comes back slightly rounded after
// a write and a read.
std::string Inches(int db)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", FromDbUnits(db, false, kUnitInch));
    return buf;
}

std::string RealG(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// from_chars takes no leading plus sign, so one is removed first. Text after the number is ignored
// ("12 mm" gives 12), and out keeps its value when false is returned.
bool ReadReal(std::string_view text, double& out)
{
    text = TrimText(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    return !text.empty() && std::from_chars(text.data(), text.data() + text.size(), out).ec == std::errc();
}

// Works as ReadReal does, for whole decimal numbers. A number too large for int counts as
// unreadable and leaves out alone.
bool ReadInt(std::string_view text, int& out)
{
    text = TrimText(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    return !text.empty() && std::from_chars(text.data(), text.data() + text.size(), out).ec == std::errc();
}

int InchesToDb(double inches) { return ToDbUnits(inches, false, kUnitInch); }

// A value other than right or centre is written as "Left", which matches the reader, where an
// unknown word also becomes left.
const char* JustifyName(int j) { return j == HCJ_RIGHT ? "Right" : j == HCJ_CENTRE ? "Center" : "Left"; }

std::string Bounded(std::string text)
{
    if (text.size() > kMaxHoleChartText)
        text.resize(kMaxHoleChartText);
    return text;
}

// Holds what both readers share: the layer table, and the file name and line offset for log
// messages. The file name is a view, so its text must outlive the reader.
class CSectionReader {
public:
    CSectionReader(CLayerTable& table, std::string_view file, int firstLine)
        : m_table(table), m_file(file), m_firstLine(firstLine)
    {}

    void Skip(int line, const std::string& why)
    {
        AddLogLine("HoleChart: " + std::string(m_file) + " line " + std::to_string(m_firstLine + line) + ": " + why +
                       "; skipped.",
                   LOG_WARNING);
    }

    // One pass over the lines, driven by three pointers to the current chart, column and cell. A
    // key is applied through these pointers and not by the kind of the innermost block, so Size
    // works on the chart with or without $SymbolDimensions around it.
    int ReadCurrent(const std::vector<std::string_view>& lines)
    {
        int read = 0;
        std::shared_ptr<CHoleChart> chart;
        // Points into chart->columns, and cell points into column->fields. Growing either vector
        // can move its elements, so the pointers are taken anew after each emplace_back and must
        // not be kept across one.
        tagHCCOLUMN* column = nullptr;
        tagHCFIELD* cell = nullptr;
        // What the open block is: 1 chart, 2 dimensions, 3 column, 4 row.
        std::vector<int> open;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string_view t = TrimText(lines[n]);
            if (t.empty() || t.front() == '#')
                continue;
            // The key ends at the first blank or tab and the value is the trimmed rest. A line
            // with a key alone gets an empty value.
            const std::size_t cut = t.find_first_of(" \t");
            const std::string_view key = t.substr(0, cut);
            const std::string_view value =
                cut == std::string_view::npos ? std::string_view() : TrimText(t.substr(cut + 1));
            const int line = static_cast<int>(n);
            // Closes the innermost open block and clears the pointers that belonged to it: a row
            // drops the cell, a column drops column and cell, a chart drops all three. Kinds 2 and
            // 0 own no pointer. A surplus $End is ignored.
            if (SameNoCase(key, "$End")) {
                if (!open.empty()) {
                    if (open.back() == 4)
                        cell = nullptr;
                    else if (open.back() == 3)
                        column = nullptr, cell = nullptr;
                    else if (open.back() == 1)
                        chart.reset(), column = nullptr, cell = nullptr;
                    open.pop_back();
                }
            } else if (SameNoCase(key, "$HoleChart")) {
                // Pushed before the limit is checked, so that the $End of a refused chart still
                // finds its own entry. The same holds for refused columns and rows.
                open.push_back(1);
                if (read >= kMaxCharts) {
                    Skip(line, "more than " + std::to_string(kMaxCharts) + " charts");
                    // With no current chart, the lines of the refused block are logged and skipped
                    // one by one.
                    chart.reset();
                    continue;
                }
                chart = std::make_shared<CHoleChart>();
                // The chart must end up with just the columns that the text lists, so it starts
                // with none.
                chart->columns.clear();
                // A block without its Data1 line (or with id 0) still gets an id of its own.
                chart->id = GetEnvironment().NextUniqueId(false);
                // Linked before its lines are read, so an incomplete chart is in the list too and
                // counts as read. ValidateHoleCharts sorts such charts out later.
                LinkHoleChart(chart);
                ++read;
                column = nullptr;
                cell = nullptr;
            } else if (SameNoCase(key, "$SymbolDimensions")) {
                // The entry exists so that this block's $End does not close the chart. The keys
                // inside are handled below like other chart keys.
                open.push_back(2);
            } else if (SameNoCase(key, "$Column")) {
                open.push_back(3);
                // The old cell belongs to the previous column, and the emplace_back below may move
                // the columns.
                cell = nullptr;
                if (!chart) {
                    Skip(line, "a column outside a chart");
                    column = nullptr;
                } else if (static_cast<int>(chart->columns.size()) >= kMaxHoleChartColumns) {
                    Skip(line, "more than " + std::to_string(kMaxHoleChartColumns) + " columns");
                    // Without a current column, the rows and settings of the refused column are
                    // refused as well instead of landing in the column before it.
                    column = nullptr;
                } else {
                    chart->columns.emplace_back();
                    column = &chart->columns.back();
                }
            } else if (SameNoCase(key, "$Row")) {
                open.push_back(4);
                if (!column) {
                    Skip(line, "a row outside a column");
                    cell = nullptr;
                } else if (static_cast<int>(column->fields.size()) >= kMaxHoleChartRows) {
                    Skip(line, "more than " + std::to_string(kMaxHoleChartRows) + " rows");
                    cell = nullptr;
                } else {
                    column->fields.emplace_back();
                    cell = &column->fields.back();
                }
            } else if (!key.empty() && key.front() == '$') {
                // An unknown block is entered as kind 0 so that its $End is matched and the
                // enclosing block stays open. Lines inside it are still compared with the known
                // keys.
                open.push_back(0);
            } else if (!chart) {
                Skip(line, "\"" + std::string(key.substr(0, 40)) + "\" outside a chart");
            } else if (SameNoCase(key, "Data1")) {
                // The record is filled with the chart's present values first, because the parser
                // stops at the first bad or missing field and leaves the rest alone. "Data1 1f 3
                // a" sets id 31, drill layer id 3 and D-code 10, and keeps font width, anchor and
                // title.
                tagHCDATA1 d;
                d.id = chart->id;
                d.drillLayer = static_cast<std::int32_t>(chart->drillLayerId);
                d.imageDCode = chart->imageDCode;
                d.fontWidth = chart->measuredFontWidth;
                d.x = chart->anchor.x;
                d.y = chart->anchor.y;
                d.title = chart->title;
                ParseHoleChartData1(value, d);
                // Id 0 is replaced by a fresh one, so a chart never keeps 0 from the file.
                chart->id = d.id ? d.id : GetEnvironment().NextUniqueId(false);
                chart->drillLayerId = static_cast<std::uint32_t>(d.drillLayer);
                chart->imageDCode = d.imageDCode;
                chart->measuredFontWidth = d.fontWidth;
                chart->anchor = {d.x, d.y};
                if (d.fields >= 7)
                    chart->title = d.title;
            } else if (SameNoCase(key, "Data2")) {
                ParseHoleChartData2(value, *chart);
            } else if (SameNoCase(key, "Frozen")) {
                chart->frozen = IsYes(value);
            } else if (SameNoCase(key, "Size") || SameNoCase(key, "LineWidth") || SameNoCase(key, "MinSize")) {
                // All three keys hold inches. The number is read before a target is picked, so a
                // bad one leaves the chart's setting as it was.
                double v = 0;
                if (!ReadReal(value, v)) {
                    Skip(line, "no number for " + std::string(key));
                    continue;
                }
                (SameNoCase(key, "Size")            ? chart->symbolSize
                     : SameNoCase(key, "LineWidth") ? chart->symbolLineWidth
                                                    : chart->minSymbolSize) = InchesToDb(v);
            } else if (SameNoCase(key, "Proportional")) {
                chart->proportional = IsYes(value);
            } else if (SameNoCase(key, "Percentage")) {
                double v = 0;
                if (ReadReal(value, v))
                    chart->percentage = v;
                else
                    Skip(line, "no number for Percentage");
            } else if (SameNoCase(key, "Type") || SameNoCase(key, "Label") || SameNoCase(key, "Justify") ||
                       SameNoCase(key, "Width")) {
                // These keys need an open column. One that follows the column's $End, or stands in
                // a refused column, is logged and dropped.
                if (!column) {
                    Skip(line, std::string(key) + " without its column");
                    continue;
                }
                if (SameNoCase(key, "Type")) {
                    int v = 0;
                    if (ReadInt(value, v))
                        column->type = v;
                    else
                        Skip(line, "no number for Type");
                } else if (SameNoCase(key, "Label")) {
                    column->label = Bounded(ExtractQuoted(value));
                } else if (SameNoCase(key, "Justify")) {
                    const std::string j = ExtractQuoted(value);
                    // Case does not matter here, and any word but Right and Center gives left.
                    column->justify = SameNoCase(j, "Right") ? HCJ_RIGHT
                        : SameNoCase(j, "Center")            ? HCJ_CENTRE
                                                             : HCJ_LEFT;
                } else {
                    double v = 0;
                    if (ReadReal(value, v))
                        column->width = InchesToDb(v);
                    else
                        Skip(line, "no number for Width");
                }
            } else if (SameNoCase(key, "ToolNumber") || SameNoCase(key, "Text")) {
                if (!cell) {
                    Skip(line, std::string(key) + " without its row");
                    continue;
                }
                if (SameNoCase(key, "ToolNumber")) {
                    int v = 0;
                    if (ReadInt(value, v))
                        cell->tool = v;
                    else
                        Skip(line, "no number for ToolNumber");
                } else {
                    cell->text = Bounded(ExtractQuoted(value));
                }
            } else {
                Skip(line, "unknown key \"" + std::string(key.substr(0, 40)) + "\"");
            }
        }
        return read;
    }

    int ReadOld(const std::vector<std::string_view>& lines)
    {
        int read = 0;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string_view t = TrimText(lines[n]);
            // These lines are passed over when a first line is sought, including any of nine
            // characters or fewer. The second line is not filtered, so a blank line right after a
            // first line is taken as its partner.
            if (t.empty() || t.front() == '#' || t.front() == '$' || t.size() <= 9)
                continue;
            const std::string_view second = n + 1 < lines.size() ? TrimText(lines[n + 1]) : std::string_view();
            // Steps over the second line before the limit is checked, so that the partner of a
            // refused chart is not mistaken for a first line.
            ++n;
            if (read >= kMaxCharts) {
                Skip(static_cast<int>(n), "more than " + std::to_string(kMaxCharts) + " charts");
                continue;
            }
            read += ReadOldChart(t, second);
        }
        return read;
    }

private:
    // Gives null for a number outside the table and for a layer that is not an NC layer, so the
    // search below may ask for neighbours without checking their range.
    CLayer* NcLayer(int n) const
    {
        CLayer* l = m_table.IsValidLayer(n, false) ? m_table.GetLayer(n) : nullptr;
        return l && l->IsNCLayer() ? l : nullptr;
    }

    // Finds an NC layer close to the stored number. It tries the number itself, one below, one
    // above, then all lower numbers downwards and at last the higher ones upwards. With stored 5
    // and NC layers 2 and 8 it asks for 5, 4, 6, 3 and 2, and takes 2. Any layer but the stored
    // one is logged as a substitute.
    CLayer* SubstituteDrillLayer(int stored, const std::string& title)
    {
        if (CLayer* l = NcLayer(stored))
            return l;
        CLayer* found = NcLayer(stored - 1);
        if (!found)
            found = NcLayer(stored + 1);
        // A stored number past the end starts at the last layer: 500 in a table of 10 starts at 9.
        for (int n = std::min(stored - 2, m_table.GetCount() - 1); !found && n >= 0; --n)
            found = NcLayer(n);
        // A stored -1, the value of an unreadable line, has tried layer 0 above and goes on here
        // from 1, so the whole table is covered.
        for (int n = std::max(stored + 2, 0); !found && n < m_table.GetCount(); ++n)
            found = NcLayer(n);
        // Titles can be up to kMaxHoleChartText bytes long, so the formats below cut them to 1000
        // to leave room for the rest of the message. Layer numbers are shown counted from 1.
        char text[1200];
        if (found) {
            std::snprintf(
                text, sizeof text,
                "HoleChart: \"%.1000s\" corrupt - drill layer %i not found. Substituting existing drill layer %i.",
                title.c_str(), stored + 1, found->GetNumber() + 1);
            AddLogLine(text, LOG_WARNING);
            return found;
        }
        // No NC layer exists at all, so a free layer is turned into one. Null is returned when
        // there is no free layer, and the caller then gives up the chart.
        CLayer* fresh = m_table.GetFreeLayer(true);
        if (!fresh)
            return nullptr;
        fresh->SetType(LT_NC, false);
        fresh->SetLyrName("holechart_drill_layer");
        std::snprintf(text, sizeof text,
                      "HoleChart: \"%.1000s\" corrupt - drill layer %i not found. Creating new drill layer %i.",
                      title.c_str(), stored + 1, fresh->GetNumber() + 1);
        AddLogLine(text, LOG_WARNING);
        return fresh;
    }

    // Reads one chart and remakes its drawing at once. The chart is linked last, so a return of 0,
    // for want of a drill layer or a picture, leaves the list unchanged.
    int ReadOldChart(std::string_view first, std::string_view second)
    {
        auto chart = std::make_shared<CHoleChart>();
        tagHCDATA1 d;
        d.imageDCode = chart->imageDCode;
        d.fontWidth = chart->measuredFontWidth;
        ParseOldHoleChartLine(first, d);
        chart->id = GetEnvironment().NextUniqueId(false);
        // Set before the drill layer is looked up, because the log messages there name the chart
        // by its title.
        chart->title = d.fields >= 7 ? d.title : "";
        chart->imageDCode = d.imageDCode;
        chart->measuredFontWidth = d.fontWidth;
        chart->anchor = {d.x, d.y};
        CLayer* drill = SubstituteDrillLayer(d.drillLayer, chart->title);
        if (!drill)
            return 0;
        // The chart refers to its layer by ID and not by number, so the ID is settled before it is
        // copied. An ID below 100 is replaced by a unique one.
        if (drill->ID < 100)
            drill->ID = GetEnvironment().NextUniqueId(false);
        chart->drillLayerId = drill->ID;
        ParseHoleChartData2(second, *chart);
        CLayer* pictureLayer = nullptr;
        CDbItem* picture = FindHoleChartPicture(m_table, chart->imageDCode, &pictureLayer);
        if (!picture)
            return 0;
        // The picture's id and layer are noted before the aperture is deleted and the image
        // rebuilt.
        chart->imageUid = picture->GetUniqueId();
        chart->drawingLayerId = pictureLayer->ID;
        if (CApertureList* list = m_table.GetApertureList(); list && list->GetAt(chart->imageDCode))
            DeleteDocAperture(*list, chart->imageDCode);
        BuildHoleChartImage(m_table, *chart, true);
        // The old symbol flashes are removed before the new ones are placed. In the other order
        // the delete could reach the new ones as well.
        DeleteDrillSymbolFlashes(m_table, *pictureLayer);
        PlaceHoleChartSymbols(m_table, *chart, true);
        LinkHoleChart(chart);
        return 1;
    }

public:
    // Returns the first undeleted flash with this D-code, going through the drawing layers in
    // table order. layerOut is written just when a flash is found, so callers start it at null.
    static CDbItem* FindHoleChartPicture(CLayerTable& table, int dcode, CLayer** layerOut)
    {
        for (int n = 0; n < table.GetCount(); ++n) {
            CLayer* layer = table.GetLayer(n);
            if (!layer || layer->Type != LT_DRAWING || layer->GetSlotCount() == 0)
                continue;
            for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
                CItemSlot* slot = layer->GetSlot(i);
                // Deleted items keep their slot, so a slot index may lead to nothing usable.
                CDbItem* item = slot && !slot->IsDeleted() ? slot->item : nullptr;
                if (item && item->GetType() == ITEM_FLASH && item->GetDCodeValue() == dcode) {
                    *layerOut = layer;
                    return item;
                }
            }
        }
        return nullptr;
    }

private:
    CLayerTable& m_table;
    std::string_view m_file;
    int m_firstLine;
};

// Accepts "\n", "\r" and "\r\n" as line ends: "a\r\nb" gives two lines. Empty lines are kept so
// that an index still matches the line number in the file. The results are views into body, which
// must stay alive.
std::vector<std::string_view> SplitLines(std::string_view body)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= body.size(); ++i)
        if (i == body.size() || body[i] == '\n' || body[i] == '\r') {
            // The end of the body adds a line just when text is left over, so "a\n" gives one line
            // and not two.
            if (i < body.size() || i > start)
                lines.push_back(body.substr(start, i - start));
            if (i + 1 < body.size() && body[i] == '\r' && body[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    return lines;
}

}  // namespace

// The indentation is for human readers; ReadCurrent trims it. Each column carries its own rows, so
// a chart's cells are stored column by column. An empty list gives an empty string.
std::string WriteHoleChartSection()
{
    std::string out;
    for (const auto& chart : HoleChartList()) {
        const CHoleChart& c = *chart;
        out += "\t$HoleChart\n";
        out += "\t\tData1 " + FormatHoleChartData1(c) + "\n";
        out += "\t\tData2 " + FormatHoleChartData2(c, !GetEnvironment().GetStrokeFontNames().empty()) + "\n";
        out += std::string("\t\tFrozen ") + YesNoText(c.frozen) + "\n";
        out += "\t\t$SymbolDimensions\n";
        out += "\t\t\tSize\t" + Inches(c.symbolSize) + "\n";
        out += "\t\t\tLineWidth\t" + Inches(c.symbolLineWidth) + "\n";
        out += std::string("\t\t\tProportional\t") + YesNoText(c.proportional) + "\n";
        out += "\t\t\tPercentage\t" + RealG(c.percentage) + "\n";
        out += "\t\t\tMinSize\t" + Inches(c.minSymbolSize) + "\n";
        out += "\t\t$End\n";
        for (const tagHCCOLUMN& column : c.columns) {
            out += "\t\t$Column\n";
            out += "\t\t\tType\t" + std::to_string(column.type) + "\n";
            out += "\t\t\tLabel\t" + QuoteString(column.label) + "\n";
            out += std::string("\t\t\tJustify\t") + JustifyName(column.justify) + "\n";
            out += "\t\t\tWidth\t" + Inches(column.width) + "\n";
            for (const tagHCFIELD& field : column.fields) {
                out += "\t\t\t$Row\n";
                out += "\t\t\t\tToolNumber\t" + std::to_string(field.tool) + "\n";
                out += "\t\t\t\tText\t" + QuoteString(field.text) + "\n";
                out += "\t\t\t$End\n";
            }
            out += "\t\t$End\n";
        }
        out += "\t$End\n";
    }
    return out;
}

int ReadHoleChartSection(CLayerTable& table, std::string_view body, std::string_view file, int firstLine)
{
    const std::vector<std::string_view> lines = SplitLines(body);
    bool current = false;
    // One $HoleChart line anywhere makes the whole body the block form. The complete first word is
    // compared, so a longer word that begins the same way does not count.
    for (std::string_view l : lines)
        current = current || SameNoCase(TrimText(l).substr(0, TrimText(l).find_first_of(" \t")), "$HoleChart");
    CSectionReader reader(table, file, firstLine);
    return current ? reader.ReadCurrent(lines) : reader.ReadOld(lines);
}

// Keeps a chart if its picture, its drill layer and at least one row in the first column are
// there, and remakes its drawing. Other charts are logged and removed together with what they have
// on the drawing layer.
void ValidateHoleCharts(CLayerTable& table)
{
    // Walks a copy, because UnlinkHoleChart below changes the list itself.
    const auto charts = HoleChartList();
    for (const auto& chart : charts) {
        CHoleChart& c = *chart;
        c.columnsInitialised = true;
        c.imageUid = 0;
        CLayer* pictureLayer = nullptr;
        CDbItem* picture =
            c.imageDCode > 0 ? CSectionReader::FindHoleChartPicture(table, c.imageDCode, &pictureLayer) : nullptr;
        // The symbol column is centred whatever the file said, as ParseHoleChartColumnSetting does
        // for the stored layout.
        if (const int s = c.FindColumn(HCC_SYMBOL); s >= 0)
            c.columns[static_cast<std::size_t>(s)].justify = HCJ_CENTRE;
        CLayer* drill = c.DrillLayer(table);
        const bool rows = !c.columns.empty() && !c.columns.front().fields.empty();
        if (picture && drill && rows) {
            c.drawingLayerId = pictureLayer->ID;
            c.imageUid = picture->GetUniqueId();
            // The read aperture goes first, so that the remade picture takes its D-code again.
            if (CApertureList* list = table.GetApertureList(); list && list->GetAt(c.imageDCode))
                DeleteDocAperture(*list, c.imageDCode);
            BuildHoleChartImage(table, c, true);
            // Here the symbols are relinked to the chart, while ReadOldChart deletes and places
            // them anew.
            RelinkHoleChartSymbols(table, c, *pictureLayer);
            continue;
        }
        // Names the first missing part, so a chart without picture and drill layer is logged for
        // the picture alone.
        const char* reason = !picture ? "Chart image aperture" : !drill ? "Drill layer" : "Chart row data";
        char text[1200];
        std::snprintf(text, sizeof text, "HoleChart: Deleting \"%.1000s\" - Missing %s", c.title.c_str(), reason);
        AddLogLine(text, LOG_WARNING);
        if (picture) {
            // Set before the symbols are deleted, since DeleteHoleChartSymbols receives no layer
            // but just the table and the chart.
            c.drawingLayerId = pictureLayer->ID;
            pictureLayer->DeleteItem(picture, false, true, true);
            DeleteHoleChartSymbols(table, c);
        }
        UnlinkHoleChart(&c);
    }
}
