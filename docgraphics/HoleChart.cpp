/*
 * Keeps the design's hole charts and works out their contents: which tools have hits on a drill
 * layer, the text of the cells, and the symbol aperture for a hit. LoadTools counts hits into tool
 * rows, then builds or refreshes the columns; GetHitSymbol later finds the row of a hit and makes
 * its symbol on first need. Charts refer to layers and pictures by id and look them up at each
 * use. The chart list, default column layout and symbol library are session values, the last two
 * filled on first use.
 */
#include "docgraphics/HoleChart.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "core/Quoting.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TRct.h"
#include "docgraphics/DocText.h"
#include "docgraphics/HoleChartPicture.h"
#include "docgraphics/HoleChartText.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/UserProp.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kSection = "HoleCharts";

bool IsCountedHitKind(int type)
{
    return type == ITEM_DRILL || type == ITEM_SLOT || type == ITEM_DRILLED_CIRCLE || type == ITEM_DRILLED_TEXT;
}

// Gives the text a cell starts with. A symbol cell takes the tool's legend, or else the tool
// number limited to the last library index: with 10 symbols T15 gives "9", and with an empty
// library the result is "0". Types not listed, such as remarks, start empty.
std::string NewCellText(int type, const tagHCTOOLINFO& info)
{
    const CNCTool* tool = info.tool;
    switch (type) {
    case HCC_SYMBOL: {
        if (tool && tool->legend[0])
            return tool->GetLegendText();
        const int symbols = HoleChartSymbolCount();
        return std::to_string(std::min(info.number, std::max(symbols - 1, 0)));
    }
    case HCC_SIZE:
        return FormatCoord(tool ? tool->size : 0);
    case HCC_PLATED:
        return info.plated > 0 ? "Yes" : "No";
    case HCC_QUANTITY:
        return std::to_string(info.hits);
    case HCC_FHS:
        return FormatCoord(tool ? (tool->finishedSize ? tool->finishedSize : tool->size) : 0);
    case HCC_PLUS_TOL:
        return FormatCoord(tool ? tool->tolPlus : 0);
    case HCC_MINUS_TOL:
        return FormatCoord(tool ? tool->tolMinus : 0);
    default:
        return {};
    }
}

// The word "plated" in any case, or any text starting with Y or y, means plated. Everything else,
// including an empty cell, means not plated.
bool CellIsPlated(std::string_view text)
{
    if (text.size() == 6) {
        std::string lower(text);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "plated")
            return true;
    }
    return !text.empty() && (text[0] == 'Y' || text[0] == 'y');
}

// The library of symbol definitions, read once per session.
struct tagSYMBOLLIBRARY {
    bool read = false;
    std::shared_ptr<CApertureList> list;
    int count = 0;
    std::string path;
};

tagSYMBOLLIBRARY& SymbolLibrary()
{
    static CSessionValue<tagSYMBOLLIBRARY> v(SessionTier::Domain, "docgraphics.holeChartSymbols");
    return *v;
}

void WarnLibrary(const std::string& text)
{
    AddLogLine(text, LOG_WARNING);
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

const tagSYMBOLLIBRARY& LoadedLibrary()
{
    tagSYMBOLLIBRARY& lib = SymbolLibrary();
    if (lib.read)
        return lib;
    // Set before the file is opened, so a missing or empty library is reported once and not at
    // each request. The list is created here too, because HoleChartSymbolLibrary dereferences it
    // even after a failed read.
    lib.read = true;
    lib.list = std::make_shared<CApertureList>(false);
    std::string path = JoinPath(ApplicationDataFolder(), kHoleChartSymbolFile);
    std::optional<CApTextFile> file = CApTextFile::Open(path);
    // The copy in the data folder wins over the one in the application folder. When neither opens,
    // path still names the data folder's file, and the warning shows that one.
    if (!file) {
        const std::string shipped = JoinPath(ApplicationFolder(), kHoleChartSymbolFile);
        file = CApTextFile::Open(shipped);
        if (file)
            path = shipped;
    }
    lib.path = path;
    if (!file) {
        WarnLibrary("Can't open " + path);
        return lib;
    }
    ReadCustomApertures(*file, *lib.list);
    lib.count = 0;
    for (int k = 0; k < lib.list->GetCustomApCount(); ++k)
        if (const CCustomAp* def = lib.list->GetCustomApAt(k); def && def->graphic)
            ++lib.count;
    if (lib.count == 0)
        WarnLibrary("Failed to load contents of \"" + path + "\"");
    return lib;
}

}  // namespace

const HoleChartLayout& BuiltInHoleChartLayout()
{
    static const HoleChartLayout layout = {
        {HCC_SYMBOL, "Symbol", HCJ_CENTRE}, {HCC_SIZE, "Size", HCJ_LEFT},       {HCC_FHS, "FHS", HCJ_LEFT},
        {HCC_PLUS_TOL, "+Tol", HCJ_LEFT},   {HCC_MINUS_TOL, "-Tol", HCJ_LEFT},  {HCC_PLATED, "Plated", HCJ_LEFT},
        {HCC_QUANTITY, "Qty", HCJ_RIGHT},   {HCC_REMARKS, "Remarks", HCJ_LEFT},
    };
    return layout;
}

HoleChartLayout& DefaultHoleChartLayout()
{
    static CSessionValue<HoleChartLayout> v(SessionTier::Domain, "docgraphics.holeChartLayout");
    // Settings are read from "Col 0" upwards until one is missing or can't be parsed: with Col 0,
    // 1 and 3 present, Col 3 is ignored. If none is usable the built-in columns serve. Callers get
    // a reference, so a change lasts for the session.
    if (v->empty()) {
        for (int n = 0; n < kMaxHoleChartColumns; ++n) {
            const std::string value = ProfileGetString(kSection, "Col " + std::to_string(n));
            if (value.empty())
                break;
            tagHCLAYOUT entry;
            if (!ParseHoleChartColumnSetting(value, entry))
                break;
            v->push_back(entry);
        }
        if (v->empty())
            *v = BuiltInHoleChartLayout();
    }
    return *v;
}

const CApertureList& HoleChartSymbolLibrary() { return *LoadedLibrary().list; }
int HoleChartSymbolCount() { return LoadedLibrary().count; }
std::string HoleChartSymbolPath() { return LoadedLibrary().path; }

CHoleChart::CHoleChart()
{
    DefaultHoleChartLayout();
    LoadHoleChartDefaults(*this, GetMainLayerTable());
}

CHoleChart::~CHoleChart() = default;

// Rebuilds the tool rows from the live NC hits on the drill layer. A tool gets one row for plated
// hits and then one for non-plated: T3 with 5 plated and 2 non-plated hits gives rows of 5 and 2.
// The rows hold plain pointers to the tool table's tools, so they are valid only as long as those
// are.
void CHoleChart::CollectTools(CLayer& drill)
{
    tools.clear();
    CNCToolTable* table = drill.GetNCToolTable();
    // Without a tool table highest is -1, so counts is empty and every hit falls into skipped;
    // table is therefore not null wherever a tool is looked up.
    const int highest = table ? table->GetMaxToolNumber() : -1;
    struct tagCOUNT {
        CNCTool* tool = nullptr;
        int plated = 0;
        int nonPlated = 0;
    };
    std::vector<tagCOUNT> counts(static_cast<std::size_t>(std::max(highest + 1, 0)));
    long skipped = 0;
    for (int64_t i = 0; i < drill.GetSlotCount(); ++i) {
        CItemSlot* slot = drill.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->IsDeleted())
            continue;
        CDbItem* item = slot->item;
        if (!item || !IsCountedHitKind(item->GetType()) || !item->IsNC())
            continue;
        const int t = item->GetTool();
        if (t < 0 || t > highest) {
            ++skipped;
            continue;
        }
        tagCOUNT& c = counts[static_cast<std::size_t>(t)];
        c.tool = table->GetTool(t);
        // Plating 2 is non-plated; any other value counts as plated, as in GetHitSymbol.
        if (static_cast<const CDbNC*>(item)->GetPlating() == 2)
            ++c.nonPlated;
        else
            ++c.plated;
    }
    if (skipped)
        AddLogLine("HoleChart: " + std::to_string(skipped) + " hit(s) of tools above T" + std::to_string(highest) +
                       " on layer " + drill.GetLabel() + " not counted.",
                   LOG_WARNING);
    for (int t = 1; t <= highest; ++t) {
        const tagCOUNT& c = counts[static_cast<std::size_t>(t)];
        if (!c.tool)
            continue;
        if (c.plated > 0)
            tools.push_back({c.tool, t, c.plated, c.plated, 0});
        if (c.nonPlated > 0)
            tools.push_back({c.tool, t, c.nonPlated, 0, c.nonPlated});
    }
}

// Each column gets one field per tool in the order of tools, so a row index means the same tool in
// all columns; FindSymbolDCode depends on that. A null layout takes the session's default, and -1
// marks a symbol not made yet.
void CHoleChart::BuildColumns(const HoleChartLayout* layout)
{
    columns.clear();
    for (const tagHCLAYOUT& entry : layout ? *layout : DefaultHoleChartLayout()) {
        tagHCCOLUMN column;
        column.type = entry.type;
        column.justify = entry.justify;
        column.label = entry.label;
        for (const tagHCTOOLINFO& info : tools)
            column.fields.push_back({info.number, NewCellText(entry.type, info), -1});
        columns.push_back(std::move(column));
    }
}

void CHoleChart::UpdateRows()
{
    const std::vector<tagHCCOLUMN> old = columns;
    const HoleChartLayout layout = Layout();
    BuildColumns(&layout);
    std::vector<bool> taken(columns.size(), false);
    for (const tagHCCOLUMN& was : old) {
        // Sizes, plating, counts and tolerances follow from the tools, so their old text is
        // dropped in favour of the new.
        if (was.type == HCC_SIZE || was.type == HCC_PLATED || was.type == HCC_QUANTITY || was.type == HCC_FHS ||
            was.type == HCC_PLUS_TOL || was.type == HCC_MINUS_TOL)
            continue;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            tagHCCOLUMN& now = columns[c];
            if (now.type != was.type || (was.type == HCC_USER && now.label != was.label))
                continue;
            for (tagHCFIELD& field : now.fields)
                for (const tagHCFIELD& before : was.fields)
                    if (before.tool == field.tool) {
                        // Text is matched by tool number. The symbolDCode isn't carried over, so
                        // symbols are made again on demand.
                        field.text = before.text;
                        break;
                    }
            break;
        }
    }
}

// The first load builds the columns from the default layout and later loads refresh them. A frozen
// chart keeps its cells as they are, though its tools are still recounted.
void CHoleChart::LoadTools(CLayer& drill)
{
    ClearSizes();
    CollectTools(drill);
    if (!columnsInitialised) {
        BuildColumns(nullptr);
        columnsInitialised = true;
    } else if (!frozen) {
        UpdateRows();
    }
}

int CHoleChart::RowCount() const
{
    for (const tagHCCOLUMN& c : columns)
        if (!c.fields.empty())
            return static_cast<int>(c.fields.size());
    return 0;
}

int CHoleChart::FindColumn(int type) const
{
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].type == type)
            return static_cast<int>(c);
    return -1;
}

HoleChartLayout CHoleChart::Layout() const
{
    HoleChartLayout layout;
    for (const tagHCCOLUMN& c : columns)
        layout.push_back({c.type, c.label, c.justify});
    return layout;
}

int CHoleChart::SymbolWidth(CLayerTable& table, int tool) const
{
    if (!proportional)
        return symbolSize;
    CLayer* drill = DrillLayer(table);
    const CNCTool* t = drill ? drill->GetNCTool(tool) : nullptr;
    const int size = t ? t->size : 0;
    // With a percentage of 150 and a minimum of 500, a tool size of 400 gives 600, while 200 gives
    // 300 and is raised to 500. A missing tool counts as size 0 and gets the minimum.
    const int w = static_cast<int>(std::lround(size * percentage / 100.0));
    return std::max(w, minSymbolSize);
}

// Picks the row by tool and plating, then returns the D-code cached in that row's symbol cell.
// While the cell holds -1 each call tries to make the symbol, and live matters only then.
int CHoleChart::FindSymbolDCode(CLayerTable& table, int tool, bool plated, bool live)
{
    const int symbolColumn = FindColumn(HCC_SYMBOL);
    if (symbolColumn < 0) {
        TRELIS_LOG_ASSUME();
        return -1;
    }
    const int platedColumn = FindColumn(HCC_PLATED);
    int row = -1;
    // The text of the plated column decides, so an edited cell changes which hits the row serves.
    if (platedColumn >= 0) {
        const auto& fields = columns[static_cast<std::size_t>(platedColumn)].fields;
        for (std::size_t r = 0; r < fields.size(); ++r)
            if (fields[r].tool == tool && CellIsPlated(fields[r].text) == plated) {
                row = static_cast<int>(r);
                break;
            }
    } else if (plated == platedOnlyDefault && !columns.empty()) {
        // Without a plated column rows can't be told apart by plating, so just hits of the
        // platedOnlyDefault kind get a symbol. The first column serves as well as any other, since
        // rows line up.
        const auto& fields = columns.front().fields;
        for (std::size_t r = 0; r < fields.size(); ++r)
            if (fields[r].tool == tool) {
                row = static_cast<int>(r);
                break;
            }
    }
    auto& symbols = columns[static_cast<std::size_t>(symbolColumn)].fields;
    if (row < 0 || row >= static_cast<int>(symbols.size()))
        return -1;
    tagHCFIELD& cell = symbols[static_cast<std::size_t>(row)];
    if (cell.symbolDCode == -1)
        cell.symbolDCode = MakeRowSymbol(table, *this, cell, live);
    return cell.symbolDCode;
}

int CHoleChart::GetHitSymbol(CLayerTable& table, const CDbItem& hit, bool live)
{
    // GetPlating is asked only of NC items, because the cast would be invalid for others; those
    // count as plated.
    const bool plated = !hit.IsNC() || static_cast<const CDbNC&>(hit).GetPlating() != 2;
    return FindSymbolDCode(table, hit.GetTool(), plated, live);
}

// Forgets the cached symbols so that the next lookup makes them anew; the apertures themselves
// aren't deleted here.
void CHoleChart::ResetSymbolDCodes()
{
    const int c = FindColumn(HCC_SYMBOL);
    if (c < 0)
        return;
    for (tagHCFIELD& f : columns[static_cast<std::size_t>(c)].fields)
        f.symbolDCode = -1;
}

CLayer* CHoleChart::DrillLayer(CLayerTable& table) const
{
    return drillLayerId ? table.FindLayerById(drillLayerId) : nullptr;
}

CLayer* CHoleChart::ImageLayer(CLayerTable& table) const
{
    CLayer* layer = drawingLayerId ? table.FindLayerById(drawingLayerId) : nullptr;
    if (layer && imageUid && layer->FindItemByUID(static_cast<int>(imageUid)) >= 0)
        return layer;
    return nullptr;
}

CLayer* CHoleChart::DrawingLayer(CLayerTable& table) const
{
    return drawingLayerId ? table.FindLayerById(drawingLayerId) : nullptr;
}

CDbItem* CHoleChart::ImageItem(CLayerTable& table) const
{
    CLayer* layer = DrawingLayer(table);
    if (!layer || !imageUid)
        return nullptr;
    const int index = layer->FindItemByUID(static_cast<int>(imageUid));
    CItemSlot* slot = index >= 0 ? layer->GetSlot(index) : nullptr;
    return slot && !slot->IsDeleted() ? slot->item : nullptr;
}

tagTEXT CHoleChart::TextSettings() const
{
    tagTEXT t;
    t.Height = textHeight;
    t.Width = textWidth;
    t.Rotate = rotation;
    t.Slant = slant;
    t.Mirror = mirror;
    t.LSpace = lineSpacing;
    t.CSpace = charSpacing;
    t.FontType = fontKind == 2 ? 2 : 1;
    t.FontName = fontName.empty() ? 0 : StringId(fontName.c_str());
    return t;
}

void LoadHoleChartDefaults(CHoleChart& chart, CLayerTable* table)
{
    const std::string data1 = ProfileGetString(kSection, "Data1");
    if (!data1.empty()) {
        tagHCDATA1 d;
        ParseHoleChartData1(data1, d);
        // The setting holds a layer number while the chart stores an id, so the number is resolved
        // through the table. No table, no such layer or a layer that isn't NC leaves the chart
        // without a drill layer.
        CLayer* layer = table && d.fields >= 2 ? table->GetLayer(static_cast<int>(d.drillLayer)) : nullptr;
        chart.drillLayerId = layer && layer->IsNCLayer() ? layer->ID : 0;
        // A setting with fewer fields leaves the frozen switch and title as they were. Among the
        // defaults, the imageDCode position carries the frozen switch.
        if (d.fields >= 3)
            chart.frozen = d.imageDCode != 0;
        if (d.fields >= 7)
            chart.title = d.title;
    }
    if (const std::string data2 = ProfileGetString(kSection, "Data2"); !data2.empty())
        ParseHoleChartData2(data2, chart);
    if (const std::string dims = ProfileGetString(kSection, "SymbolDimensions"); !dims.empty())
        ParseHoleChartSymbolSetting(dims, chart);
}

std::vector<std::shared_ptr<CHoleChart>>& HoleChartList()
{
    static CSessionValue<std::vector<std::shared_ptr<CHoleChart>>> v(SessionTier::Domain, "docgraphics.holeCharts");
    return *v;
}

void LinkHoleChart(std::shared_ptr<CHoleChart> chart)
{
    auto& list = HoleChartList();
    // New charts go to the front, and the searches below replace a result only for a smaller
    // distance, so on a tie the chart linked last wins.
    list.insert(list.begin(), std::move(chart));
}

bool UnlinkHoleChart(const CHoleChart* chart)
{
    auto& list = HoleChartList();
    auto it = std::find_if(list.begin(), list.end(), [chart](const auto& c) { return c.get() == chart; });
    if (it == list.end())
        return false;
    // This drops the list's reference; the chart is destroyed here unless another owner holds it,
    // so callers must not rely on the pointer afterwards.
    list.erase(it);
    return true;
}

void DeleteAllHoleCharts() { HoleChartList().clear(); }

CHoleChart* FindNearestHoleChart(const TPt<int>& point)
{
    CHoleChart* best = nullptr;
    long long bestDistance = LLONG_MAX;
    for (const auto& c : HoleChartList()) {
        const long long d = PointDistanceTruncWide(c->anchor, point);
        if (d < bestDistance) {
            bestDistance = d;
            best = c.get();
        }
    }
    return best;
}

// Among charts whose picture box contains the point, the one whose picture location is nearest
// wins. Charts without a picture are passed over.
CHoleChart* FindHoleChartAt(CLayerTable& table, const TPt<int>& point, bool visibleOnly)
{
    CHoleChart* best = nullptr;
    long long bestDistance = LLONG_MAX;
    for (const auto& c : HoleChartList()) {
        CDbItem* image = c->ImageItem(table);
        CLayer* layer = c->DrawingLayer(table);
        if (!image || (visibleOnly && (!layer || !layer->Visibility)))
            continue;
        const TRct<int> e = DocItemExtents(*image);
        if (!e.Contains(point))
            continue;
        const long long d = PointDistanceTruncWide(image->GetLocation(), point);
        if (d < bestDistance) {
            bestDistance = d;
            best = c.get();
        }
    }
    return best;
}

CHoleChart* FindHoleChartByImage(const CDbItem& item)
{
    // Only an item that already has an id can be a picture; asking must not give it one.
    const CPropertyList* props = item.GetPropertyList();
    const CUserProp* p = props ? props->Find(UidPropName()) : nullptr;
    if (!p || !p->HasValue())
        return nullptr;
    const uint32_t uid = static_cast<uint32_t>(p->GetInteger());
    for (const auto& c : HoleChartList())
        if (c->imageUid && c->imageUid == uid)
            return c.get();
    return nullptr;
}

bool IsLayerUsedByHoleChart(CLayerTable& table, std::uint32_t layerId)
{
    // The drill layer is compared by its stored id, while the drawing layer must still be found in
    // the table.
    for (const auto& c : HoleChartList()) {
        if (c->drillLayerId == layerId)
            return true;
        if (CLayer* drawing = c->DrawingLayer(table); drawing && drawing->ID == layerId)
            return true;
    }
    return false;
}
