/*
 * Gathers the live items of the copper layers into one record per net, and rewrites the net
 * reference that the items carry. That reference is the only link between item and net: 0 is no
 * net, 1..n is a label from netlist generation, and a larger value is the string id of a name.
 * Clearing, renumbering and naming change the items, while the records are a snapshot taken by
 * Scan, so a list goes stale until it is scanned again or released. Records point at items without
 * owning them. The layer table holds one list as a cache, which GetNets fills on first use.
 */
#include "netshared/NetList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "core/Quoting.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

// A net's length in database units stops at the largest int: the strokes of a large plane add up
// past it.
void AddNetLength(int32_t& total, double add)
{
    // Adding in double keeps the sum from overflowing before it is compared. With a total of
    // 2000000000 and 500000000 to add, the sum 2500000000 is above 2147483647, so the total stays
    // at 2147483647. The cast drops a fraction.
    const double sum = static_cast<double>(total) + add;
    total = sum >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(sum);
}

// The square of 2540000, the database units in an inch.
constexpr double kSquareDbPerSquareInch = 6451600000000.0;
constexpr size_t kMaxNetNameLength = 4096;

template <class F>
void ForEachLiveItem(const CLayer& layer, F f)
{
    // Slots may be null or hold an item that is no longer live; both are passed over, so callbacks
    // get an item they can use without a check.
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem())
            f(slot->item);
    }
}

bool IsNonEmptyCopper(const CLayer* layer) { return layer && layer->IsCopperLayer() && !layer->IsEmpty(true); }

// Wider than IsNonEmptyCopper: labels are counted on copper, but new numbers and names are written
// to drill and insulator layers too, so that their items stay on the same net as the copper.
bool CarriesNets(const CLayer* layer)
{
    return layer && !layer->IsEmpty(true) &&
        (layer->IsCopperLayer() || layer->IsNCLayer() || layer->Type == LT_INSULATOR);
}

// Gives an empty string for net 0 or an id without text, so callers can compare it or build a
// std::string from it without a null check.
const char* NameOf(uint64_t net)
{
    const char* s = net ? StringPtr(static_cast<STRID>(net)) : nullptr;
    return s ? s : "";
}

// Whether a reference, read as a signed 32-bit number, is above the current label count: a name.
bool IsNameReference(uint64_t net, int n) { return static_cast<int32_t>(static_cast<uint32_t>(net)) > n; }

// The result is a view into the caller's text, and the line is cut right behind the word. From a
// line holding N "GND" P the first call returns N and leaves the blank, the quoted name and P. At
// the end of the line the result is empty.
std::string_view NextWord(std::string_view& line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t')
        ++j;
    std::string_view w = line.substr(i, j - i);
    line.remove_prefix(j);
    return w;
}

// A quoted name with its escapes (through the closing quote), or a bare word.
std::string_view NextQuoted(std::string_view& line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i >= line.size() || line[i] != '"')
        return NextWord(line);
    size_t j = i + 1;
    while (j < line.size() && line[j] != '"') {
        // The character after a backslash is skipped with it, so an escaped quote does not end the
        // name.
        if (line[j] == '\\' && j + 1 < line.size())
            ++j;
        ++j;
    }
    // Without a closing quote the result is empty and the line is not advanced; ReadTypes stops
    // reading on that.
    if (j >= line.size())
        return {};
    std::string_view w = line.substr(i, j + 1 - i);
    line.remove_prefix(j + 1);
    return w;
}

// Shared between COdbxPadSwitch, which sets both, and every scan that runs while a switch is
// alive.
bool g_odbxPadsOn = false;
int g_odbxPadThreshold = 0;

bool CountsAsOdbxPad(const CDbItem& item)
{
    if (!g_odbxPadsOn || item.GetType() != ITEM_POLY || item.IsStroked())
        return false;
    if (g_odbxPadThreshold == 0)
        return true;
    // The sides are subtracted in 64 bits because extents at opposite ends of the int range would
    // overflow. Both limits are inclusive: with a threshold of 635000 a polygon of 635000 by
    // 635000 is a pad, one of 635000 by 635001 is not.
    const TRct<int> r = item.GetExtents();
    return int64_t(r.x2) - r.x1 <= g_odbxPadThreshold && int64_t(r.y2) - r.y1 <= g_odbxPadThreshold;
}

}  // namespace

// The former state is kept in the object and put back by the destructor, so switches may be nested
// as long as they end in reverse order, as scoped objects do.
COdbxPadSwitch::COdbxPadSwitch(int threshold) : m_wasOn(g_odbxPadsOn), m_oldThreshold(g_odbxPadThreshold)
{
    g_odbxPadsOn = true;
    g_odbxPadThreshold = threshold;
}

COdbxPadSwitch::~COdbxPadSwitch()
{
    g_odbxPadsOn = m_wasOn;
    g_odbxPadThreshold = m_oldThreshold;
}

// --- the net list

void CNetList::Clear()
{
    m_nets.clear();
    m_itemsWithoutNet = false;
}

bool CNetList::Scan(bool sorted)
{
    // The old records go first, so pointers to COneNet from before a scan are dead after it, even
    // if the scan finds nothing.
    Clear();
    if (!m_table)
        return false;
    PushPrompt("scanning Nets...");
    SetBusy(true, false);
    // Finds the record of a reference in one lookup. The records are owned through unique_ptr in
    // the vector, so the pointers here survive its growth.
    std::unordered_map<uint64_t, COneNet*> byNet;
    std::vector<std::unique_ptr<COneNet>> found;
    // Only the address matters: a record whose scratch points here has a placeholder in pads
    // instead of a real pad.
    static int placeholderMark;
    for (int n = 0; n < m_table->GetCount(); ++n) {
        const CLayer* layer = m_table->GetLayer(n);
        if (!IsNonEmptyCopper(layer))
            continue;
        ForEachLiveItem(*layer, [&](CDbItem* item) {
            const uint64_t ref = item->GetNet();
            // Items without a net get no record, only the flag that some exist.
            if (ref == 0) {
                m_itemsWithoutNet = true;
                return;
            }
            // A reference to the map's own entry, null at first sight of a net, so assigning rec
            // below also registers the new record.
            COneNet*& rec = byNet[ref];
            if (!rec) {
                found.push_back(std::make_unique<COneNet>());
                rec = found.back().get();
                rec->net = ref;
            }
            if (std::find(rec->layers.begin(), rec->layers.end(), n) == rec->layers.end())
                rec->layers.push_back(n);
            if (item->GetType() == ITEM_FLASH) {
                // The first flash throws the placeholder out. Items met as draw, draw, flash A,
                // flash B leave pads as: first draw, first draw, A, then A and B.
                if (rec->scratch == &placeholderMark) {
                    rec->pads.clear();
                    rec->scratch = nullptr;
                }
                rec->pads.push_back(item);
            } else if (CountsAsOdbxPad(*item)) {
                rec->pads.push_back(item);
            } else if (rec->pads.empty()) {
                rec->pads.push_back(item);
                rec->scratch = &placeholderMark;
            }
            TRct<int> r = item->GetExtents();
            switch (item->GetType()) {
            case ITEM_FLASH:
                rec->area += item->GetArea() / kSquareDbPerSquareInch;
                // What a flash offers to the net's extents is its centre point, not the outline of
                // its copper.
                r = TRct<int>(item->GetLocation().x, item->GetLocation().y, item->GetLocation().x,
                              item->GetLocation().y);
                break;
            case ITEM_DRAW: {
                rec->area += item->GetArea() / kSquareDbPerSquareInch;
                const TLine<int> s = item->GetSegment();
                // Widened to double before subtracting, so far apart ends cannot overflow. Each
                // stroke is rounded down on its own: from (0, 0) to (1000, 1000) adds 1414.
                AddNetLength(rec->length, std::floor(std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y)));
                break;
            }
            case ITEM_ARC:
                rec->area += item->GetArea() / kSquareDbPerSquareInch;
                AddNetLength(rec->length, static_cast<const CDbArc*>(item)->Length());
                break;
            case ITEM_POLY:
                rec->area += item->GetArea() / kSquareDbPerSquareInch;
                // A polygon adds its whole perimeter to the length of the net.
                AddNetLength(rec->length, std::trunc(static_cast<const CDbPoly*>(item)->Perimeter()));
                break;
            default:
                break;
            }
            if (!r.IsEmpty()) {
                rec->extents.Cover(r);
            }
        });
    }
    // The mark has a meaning during the scan alone; scratch is handed on as null.
    for (auto& rec : found)
        rec->scratch = nullptr;
    // Unsorted, the records stay in the order in which their nets were first met, layer by layer.
    if (sorted)
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return CompareNatural(NameOf(a->net), NameOf(b->net)) < 0; });
    m_nets = std::move(found);
    SetBusy(false, false);
    PopPrompt();
    return !m_nets.empty();
}

// The copy owns its records but shares the item pointers with this list. Layers, value, adjacent
// and scratch start at their defaults in it, as does the flag for items without a net.
std::unique_ptr<CNetList> CNetList::Copy() const
{
    auto copy = std::make_unique<CNetList>(m_table);
    for (const auto& rec : m_nets) {
        auto c = std::make_unique<COneNet>();
        c->net = rec->net;
        c->pads = rec->pads;
        c->names = rec->names;
        c->extents = rec->extents;
        c->area = rec->area;
        c->length = rec->length;
        c->power = rec->power;
        copy->m_nets.push_back(std::move(c));
    }
    return copy;
}

// Changes the items alone; the records still show the dropped nets until the next Scan.
void CNetList::DropSinglePointNets()
{
    if (!m_table)
        return;
    SetBusy(true, false);
    struct Entry {
        uint64_t net;
        int layer;
        CDbItem* item;
    };
    std::vector<Entry> items;
    for (int n = 0; n < m_table->GetCount(); ++n) {
        const CLayer* layer = m_table->GetLayer(n);
        if (IsNonEmptyCopper(layer))
            ForEachLiveItem(*layer, [&](CDbItem* item) { items.push_back({item->GetNet(), n, item}); });
    }
    // Items of a net must be neighbours, and ordered by layer within it, for the grouping and the
    // count of layer changes below to work.
    std::sort(items.begin(), items.end(),
              [](const Entry& a, const Entry& b) { return a.net != b.net ? a.net < b.net : a.layer < b.layer; });
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        // Changes plus one is the number of different layers in the group, and it equals the
        // number of items just when no layer holds two. Layers 0 and 2 give 2 items and 1 change,
        // so the net is dropped; layers 0, 0 and 2 give 3 items and 1 change, so it stays. A lone
        // item always matches.
        int layerChanges = 0;
        while (j < items.size() && items[j].net == items[i].net) {
            if (items[j].layer != items[j - 1].layer)
                ++layerChanges;
            ++j;
        }
        // No net stays "no net"; a group whose items all lie on different layers loses its net.
        if (items[i].net != 0 && j - i == size_t(1 + layerChanges))
            for (size_t k = i; k < j; ++k)
                items[k].item->SetNet(0);
        i = j;
    }
    SetBusy(false, false);
}

// Works in three steps: mark the labels in use on copper, number the marked ones in rising order,
// then rewrite the items.
int CNetList::RenumberSequentially(int labelCount)
{
    if (!m_table || labelCount < 0)
        return labelCount;
    std::vector<int32_t> number;
    try {
        // Indexed by label directly; entry 0 is unused. If the memory cannot be had, no item has
        // been touched yet and the old count stays valid.
        number.assign(static_cast<size_t>(labelCount) + 1, 0);
    } catch (const std::bad_alloc&) {
        AddLogLine("Not enough memory to renumber nets sequentially.", LOG_WARNING);
        return labelCount;
    }
    for (int n = 0; n < m_table->GetCount(); ++n) {
        const CLayer* layer = m_table->GetLayer(n);
        if (IsNonEmptyCopper(layer))
            ForEachLiveItem(*layer, [&](CDbItem* item) {
                const uint64_t r = item->GetNet();
                if (r >= 1 && r <= uint64_t(labelCount))
                    number[r] = 1;
            });
    }
    // The marks are replaced by the new numbers in place. With 5 labels of which 2 and 5 are in
    // use, 2 becomes 1, 5 becomes 2, and 2 is returned.
    int next = 0;
    for (int r = 1; r <= labelCount; ++r)
        if (number[r])
            number[r] = ++next;
    for (int n = 0; n < m_table->GetCount(); ++n) {
        const CLayer* layer = m_table->GetLayer(n);
        if (CarriesNets(layer))
            ForEachLiveItem(*layer, [&](CDbItem* item) {
                const uint64_t r = item->GetNet();
                // A label found on a drill or insulator layer but on no copper has number 0 here,
                // so its item loses its net. So does an item whose reference is above the label
                // count.
                if (r != 0)
                    item->SetNet(r <= uint64_t(labelCount) ? uint64_t(number[r]) : 0);
            });
    }
    return next;
}

// Has to run after the items got their new labels and before this list is scanned again: the
// records still hold the old name ids while the items already carry numbers. A net recorded as GND
// whose first item now carries 7 puts the id of GND at index 7.
std::vector<STRID> CNetList::MapOldNames(int n) const
{
    std::vector<STRID> names;
    if (n < 0)
        return names;
    try {
        names.assign(static_cast<size_t>(n) + 1, 0);
    } catch (const std::bad_alloc&) {
        AddLogLine("Not enough memory to preserve existing net names.", LOG_WARNING);
        return {};
    }
    for (const auto& rec : m_nets) {
        if (rec->pads.empty())
            continue;
        const CDbItem* first = rec->pads.front();
        // A net whose first item no longer sits live in a slot passes no name on.
        const CItemSlot* slot = first ? first->GetStoreSlot() : nullptr;
        if (!slot || !slot->HasLiveItem())
            continue;
        // When two old nets now share a number, the later record's name replaces the earlier one.
        const uint64_t r = first->GetNet();
        if (r >= 1 && r <= uint64_t(n))
            names[r] = static_cast<STRID>(rec->net);
    }
    return names;
}

void ApplyOldNames(CLayerTable& table, const std::vector<STRID>& names)
{
    for (int n = 0; n < table.GetCount(); ++n) {
        const CLayer* layer = table.GetLayer(n);
        if (CarriesNets(layer))
            ForEachLiveItem(*layer, [&](CDbItem* item) {
                // Numbers beyond the vector or without an old name are left as they are. An empty
                // vector, as MapOldNames returns on failure, therefore changes nothing.
                const uint64_t r = item->GetNet();
                if (r != 0 && r < names.size() && names[r] != 0)
                    item->SetNet(names[r]);
            });
    }
}

// The new records may be keyed by name or still by number. With names given, a number is first
// turned into the old name; a net that has no counterpart in the old list keeps its power flag.
void CNetList::CopyTypes(const CNetList& old, const std::vector<STRID>* names)
{
    for (auto& rec : m_nets) {
        STRID name = static_cast<STRID>(rec->net);
        if (names && rec->net < names->size() && (*names)[rec->net] != 0)
            name = (*names)[rec->net];
        if (const COneNet* o = old.FindByName(name))
            rec->power = o->power;
    }
}

// A linear search, and null for id 0, which stands for no net.
COneNet* CNetList::FindByName(STRID name) const
{
    if (name == 0)
        return nullptr;
    for (const auto& rec : m_nets)
        if (rec->net == name)
            return rec.get();
    return nullptr;
}

COneNet* CNetList::FindByName(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    return FindByName(StringId(std::string(name).c_str()));
}

std::string CNetList::WriteTypes() const
{
    std::string out;
    for (const auto& rec : m_nets)
        if (rec->power)
            out += "\tN " + QuoteString(NameOf(rec->net)) + " P\n";
    return out;
}

int CNetList::ReadTypes(std::string_view body)
{
    int lines = 0;
    while (!body.empty()) {
        const size_t eol = body.find_first_of("\r\n");
        std::string_view line = body.substr(0, eol);
        // A carriage return followed by a line feed counts as one line end; either alone also ends
        // a line.
        if (eol == std::string_view::npos)
            body = {};
        else
            body.remove_prefix(eol + ((body[eol] == '\r' && eol + 1 < body.size() && body[eol + 1] == '\n') ? 2 : 1));
        std::string_view rest = line;
        const std::string_view word = NextWord(rest);
        if (word.empty())
            continue;
        if (word == "$End" || word.front() != 'N')
            break;
        // Counted before it is parsed, so a line that stops the reading for lack of a name or type
        // is included. Blank lines are not.
        ++lines;
        const std::string_view quoted = NextQuoted(rest);
        const std::string_view type = NextWord(rest);
        // The length is measured with the quotes and escapes still in it.
        if (quoted.empty() || type.empty() || quoted.size() > kMaxNetNameLength)
            break;
        const std::string name = StripQuotes(quoted);
        // A type starting with P sets the flag and any other type clears it, so a line can also
        // take power away from a net.
        if (COneNet* rec = FindByName(std::string_view(name)))
            rec->power = type.front() == 'P' ? 1 : 0;
    }
    return lines;
}

// --- the table's net list

namespace {

void FreeNetList(CNetList* list) { delete list; }

}  // namespace

CNetList* FindNets(const CLayerTable& table) { return table.netList.get(); }

const CNetList& CachedNets(const CLayerTable& table)
{
    if (const CNetList* nets = FindNets(table))
        return *nets;
    // The list is the table's cache of its nets, not part of the design.
    return GetNets(const_cast<CLayerTable&>(table));
}

// Once a list exists it is returned as it is, without a scan. Code that changes the nets of items
// must call Scan or ReleaseNets before it relies on the list.
CNetList& GetNets(CLayerTable& table)
{
    if (!table.netList) {
        // Held by the table before the scan, as a scan may look its table's list up.
        table.netList = std::unique_ptr<CNetList, CNetListRelease>(new CNetList(&table), CNetListRelease{FreeNetList});
        try {
            table.netList->Scan(true);
        } catch (...) {
            // A list left behind by a failed scan would be taken for the finished cache at the
            // next call.
            table.netList.reset();
            throw;
        }
    }
    return *table.netList;
}

// References and record pointers obtained from GetNets are dead after this.
void ReleaseNets(CLayerTable& table) { table.netList.reset(); }

void ClearNetlist(CLayerTable& table, bool includeExternalNetLayer)
{
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || (layer->Type == LT_EXTERNAL_NET && !includeExternalNetLayer))
            continue;
        if (!layer->IsEmpty(true))
            ForEachLiveItem(*layer, [](CDbItem* item) { item->SetNet(0); });
        // The stamp is checked on empty layers too, and a layer counts as modified just when it
        // had one.
        if (layer->NetID != 0) {
            layer->NetID = 0;
            layer->modified = 1;
        }
    }
    // The list is emptied, not released: references to it stay valid, and GetNets returns it empty
    // without scanning.
    if (CNetList* list = FindNets(table))
        list->Clear();
    table.netId = 0;
    table.netsOutOfDate = 0;
    table.netlistFlag = 0;
    GetDesignEnv().NetID = 0;
    GetEnvironment().NetCompareOk = false;
}

bool NameNets(CNetList& list, int stamp, int n, bool preserveNames)
{
    CLayerTable* table = list.GetTable();
    if (!table)
        return false;
    std::unordered_set<std::string> kept;
    if (preserveNames) {
        // The scan must come before any label is replaced, while names and labels can still be
        // told apart by their size against n.
        list.Scan(false);
        for (const auto& rec : list.Nets())
            if (IsNameReference(rec->net, n))
                kept.insert(NameOf(rec->net));
    }
    // One string id per label, filled at the first item that carries it, so items with the same
    // label end in the same net across layers.
    std::vector<STRID> names(static_cast<size_t>(std::max(n, 0)) + 1, 0);
    for (int k = 0; k < table->GetCount(); ++k) {
        const CLayer* layer = table->GetLayer(k);
        // Layers with another stamp were not labelled in this run, so their references are left
        // alone.
        if (!CarriesNets(layer) || layer->NetID != stamp)
            continue;
        ForEachLiveItem(*layer, [&](CDbItem* item) {
            const uint64_t r = item->GetNet();
            if (r < 1 || r > uint64_t(n))
                return;
            if (names[r] == 0) {
                std::string text = std::to_string(r);
                if (preserveNames) {
                    const std::string base = text;
                    // With 12 and 12N1 both kept, label 12 becomes 12N2. The loop ends because the
                    // set of kept names is finite.
                    for (int c = 1; kept.count(text); ++c)
                        text = base + "N" + std::to_string(c);
                }
                names[r] = StringId(text.c_str());
            }
            item->SetNet(names[r]);
        });
    }
    // The items now carry name ids, so the records made from the labels have to be rebuilt.
    return list.Scan(true);
}

void ToolsNetlistClear(CLayerTable& table)
{
    // A running macro is not asked and clears at once.
    if (!GetDesignEnv().MacroRunning &&
        ShowMessage(MsgYesNo | MsgIconWarning, "Warning", "Clearing of Netlist is not undoable.\nContinue anyway?") !=
            IdYes)
        return;
    PromptMessage("Netlist");
    ShowPrompt("Clearing...");
    SetBusy(true, false);
    ClearNetlist(table, true);
    SetBusy(false, false);
    ClearPrompt();
    AddLogLine("Netlist has been manually cleared.", LOG_INFORMATION);
    UpdateNavigatorNets();
}
