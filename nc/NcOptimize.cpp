// NC layer optimisation: groups, the location orderings and the new NC order of the layer.
#include "nc/NcOptimize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/UndoRecorder.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// The merge-data mark of an item: its items are ordered before the others of their group.
constexpr std::uint32_t kMergeData = 0x100;

bool IsOrderedKind(int type)
{
    switch (type) {
    case ITEM_DRILL:
    case ITEM_SLOT:
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT:
    case ITEM_MILL_PATH:
    case ITEM_MILL_CIRCLE:
        return true;
    default:
        return false;
    }
}

struct tagSORTREC {
    long long x = 0, y = 0;
    int type = 0;
    int tool = -1;  // -1 for instances
    int size = 0;
    CDbItem* item = nullptr;
};

class COptimizer {
public:
    COptimizer(CLayer& layer, CNCToolTable& table, const tagNC_INFO& settings)
        : m_layer(layer), m_table(table), m_sortType(settings.SortType), m_toolSort(settings.ToolSort),
          m_swath(std::max(0, settings.SwathWidth))
    {}

    void Run(bool initialSort)
    {
        m_layer.NCOrderList().clear();
        if (!initialSort) {
            for (bool merged : {true, false})
                Apply(Collect(merged, nullptr, nullptr, true), -1, false, false);
            return;
        }
        // The groups' numbers of the layer's items and of the instances that hold its items.
        std::set<int> groups;
        for (CDbItem* item : Items())
            groups.insert(item->GetNCGroup());
        for (CDbInstance* instance : Instances(-1))
            groups.insert(instance->GetNCGroup());
        const std::vector<int> tools = ToolsInExportOrder();
        const bool byTool = m_toolSort == 0;
        const auto group = [&](int tool, int number) {
            for (bool merged : {true, false})
                Apply(Collect(merged, &tool, &number, byTool || tool == tools.front()), tool, byTool, true);
        };
        if (byTool) {
            for (int tool : tools)
                for (int number : groups)
                    group(tool, number);
        } else {
            for (int number : groups)
                for (int tool : tools)
                    group(tool, number);
        }
    }

private:
    std::vector<CDbItem*> Items() const
    {
        std::vector<CDbItem*> out;
        for (int64_t k = 0, n = m_layer.GetSlotCount(); k < n; ++k) {
            CItemSlot* slot = m_layer.GetSlot(k);
            if (slot && slot->HasLiveItem() && IsOrderedKind(slot->item->GetType()))
                out.push_back(slot->item);
        }
        return out;
    }

    // The work layer's instances whose blocks hold NC items of the tool (-1 any) for the layer.
    std::vector<CDbInstance*> Instances(int tool) const
    {
        std::vector<CDbInstance*> out;
        CLayerTable* owner = m_layer.GetOwner();
        CLayer* work = owner ? owner->GetWorkLayer() : nullptr;
        if (!work || work == &m_layer)
            return out;
        for (int64_t k = 0, n = work->GetSlotCount(); k < n; ++k) {
            CItemSlot* slot = work->GetSlot(k);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_INSTANCE)
                continue;
            auto* instance = static_cast<CDbInstance*>(slot->item);
            const CBlock* block = instance->GetInstanceBlock();
            if (block && block->HasNCItem(m_layer.GetNumber(), 0, -1, tool))
                out.push_back(instance);
        }
        return out;
    }

    // The table's tools by their export order, then the tools of items that the table lacks (so
    // that every item gets its place).
    std::vector<int> ToolsInExportOrder() const
    {
        std::vector<const CNCTool*> listed;
        for (int i = 0; i < m_table.GetToolCount(); ++i)
            listed.push_back(m_table.GetToolAt(i));
        std::stable_sort(listed.begin(), listed.end(), [](const CNCTool* a, const CNCTool* b) {
            return a->exportOrder != b->exportOrder ? a->exportOrder < b->exportOrder : a->number < b->number;
        });
        std::vector<int> tools;
        for (const CNCTool* t : listed)
            tools.push_back(t->number);
        std::set<int> missing;
        for (CDbItem* item : Items())
            if (std::find(tools.begin(), tools.end(), item->GetTool()) == tools.end())
                missing.insert(item->GetTool());
        tools.insert(tools.end(), missing.begin(), missing.end());
        if (tools.empty())
            tools.push_back(-1);
        return tools;
    }

    // The records of one pass: the items (of the tool and group when given) whose merge-data mark
    // matches, and, when asked, the instances alike.
    std::vector<tagSORTREC> Collect(bool merged, const int* tool, const int* group, bool withInstances) const
    {
        std::vector<tagSORTREC> out;
        for (CDbItem* item : Items()) {
            if (item->HasFlag(kMergeData) != merged || (group && item->GetNCGroup() != *group) ||
                (tool && item->GetTool() != *tool))
                continue;
            const TPt<int> p = item->GetLocation();
            const int size = item->IsNC() ? static_cast<const CDbNC*>(item)->GetToolSize() : 0;
            out.push_back({p.x, p.y, item->GetType(), item->GetTool(), size, item});
        }
        if (!withInstances)
            return out;
        const int blockTool = tool && m_toolSort == 0 ? *tool : -1;
        for (CDbInstance* instance : Instances(blockTool)) {
            if (instance->HasFlag(kMergeData) != merged || (group && instance->GetNCGroup() != *group))
                continue;
            const TPt<int> p = instance->GetTransform().GetOrigin();
            out.push_back({p.x, p.y, ITEM_INSTANCE, -1, 0, instance});
        }
        return out;
    }

    void Apply(std::vector<tagSORTREC> records, int tool, bool byTool, bool grouped)
    {
        if (records.empty())
            return;
        Order(records, grouped);
        for (const tagSORTREC& r : records) {
            if (r.type == ITEM_INSTANCE) {
                m_layer.AddNCOrder(*r.item, m_sequence++, byTool ? tool : -1);
                continue;
            }
            // The item moves to the end of the layer with its number, so the layer lists the
            // items in their order.
            std::unique_ptr<CDbItem> copy(r.item->Clone());
            copy->SetNCValue(m_sequence++);
            if (!m_layer.DeleteItem(r.item, true, true, true) || !m_layer.AddItem(copy.get(), SLOT_INDEXED, true, true))
                throw std::bad_alloc();
        }
    }

    void Order(std::vector<tagSORTREC>& records, bool grouped)
    {
        switch (m_sortType) {
        case kNcSortX:
            Columns(records, grouped, false, true);
            break;
        case kNcSortY:
            Columns(records, grouped, true, true);
            break;
        case kNcSortWander:
        case kNcSortAdvanced:
            Wander(records, grouped);
            break;
        case kNcSortNone:
            if (grouped)
                std::stable_sort(records.begin(), records.end(),
                                 [](const tagSORTREC& a, const tagSORTREC& b) { return a.size < b.size; });
            else
                Columns(records, false, false, false);
            break;
        default:
            break;  // the order of collection
        }
    }

    // Columns across the first axis (X for columns, Y for rows): records whose first coordinate
    // lies within the swath width of a column's first record belong to that column, ordered
    // along the other axis; with the serpentine every other column of a run of one kind and
    // tool goes back down.
    void Columns(std::vector<tagSORTREC>& records, bool grouped, bool rows, bool serpentine)
    {
        const auto across = [rows](const tagSORTREC& r) { return rows ? r.y : r.x; };
        const auto along = [rows](const tagSORTREC& r) { return rows ? r.x : r.y; };
        // The segment key: tool (or its size for rows by order number), then kind.
        const auto key = [&](const tagSORTREC& r) {
            const long long first = !grouped ? 0 : rows && m_toolSort == 1 ? r.size : r.tool;
            return std::pair<long long, int>(first, grouped ? r.type : 0);
        };
        std::stable_sort(records.begin(), records.end(), [&](const tagSORTREC& a, const tagSORTREC& b) {
            if (key(a) != key(b))
                return key(a) < key(b);
            return across(a) < across(b);
        });
        for (std::size_t s = 0; s < records.size();) {
            std::size_t e = s;
            while (e < records.size() && key(records[e]) == key(records[s]))
                ++e;
            bool down = false;
            for (std::size_t c = s; c < e;) {
                std::size_t d = c;
                while (d < e && across(records[d]) - across(records[c]) <= m_swath)
                    ++d;
                std::stable_sort(records.begin() + static_cast<std::ptrdiff_t>(c),
                                 records.begin() + static_cast<std::ptrdiff_t>(d),
                                 [&](const tagSORTREC& a, const tagSORTREC& b) { return along(a) < along(b); });
                if (serpentine && down)
                    std::reverse(records.begin() + static_cast<std::ptrdiff_t>(c),
                                 records.begin() + static_cast<std::ptrdiff_t>(d));
                down = !down;
                c = d;
            }
            s = e;
        }
    }

    // Nearest neighbour: from the first unvisited record (by x, then y) to the nearest unvisited
    // one, in a group only among records of the same tool; the search runs out from the record's
    // x while the x distance stays below the best distance found.
    void Wander(std::vector<tagSORTREC>& records, bool grouped)
    {
        std::stable_sort(records.begin(), records.end(), [&](const tagSORTREC& a, const tagSORTREC& b) {
            if (grouped && m_toolSort == 1 && a.size != b.size)
                return a.size < b.size;
            if (grouped && a.tool != b.tool)
                return a.tool < b.tool;
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        const std::size_t n = records.size();
        std::vector<char> visited(n, 0);
        std::vector<std::size_t> order;
        order.reserve(n);
        const ProgressHandle bar = BeginProgress("Optimize NC Layer");
        struct tagEND {
            ProgressHandle bar;
            ~tagEND() { EndProgress(bar); }
        } end{bar};
        std::size_t first = 0;
        while (order.size() < n) {
            while (visited[first])
                ++first;
            std::size_t at = first;
            for (;;) {
                visited[at] = 1;
                order.push_back(at);
                CheckAbort();
                SetProgressPos(bar, static_cast<int>(100 * order.size() / n));
                const std::size_t next = Nearest(records, visited, at, grouped);
                if (next == n)
                    break;
                at = next;
            }
        }
        std::vector<tagSORTREC> sorted;
        sorted.reserve(n);
        for (std::size_t i : order)
            sorted.push_back(records[i]);
        records = std::move(sorted);
    }

    static std::size_t Nearest(const std::vector<tagSORTREC>& r, const std::vector<char>& visited, std::size_t at,
                               bool grouped)
    {
        const std::size_t n = r.size();
        std::size_t best = n;
        double bestDistance = 0;
        const auto consider = [&](std::size_t i) {
            if (visited[i] || (grouped && r[i].tool != r[at].tool))
                return true;
            const double dx = double(r[i].x - r[at].x), dy = double(r[i].y - r[at].y);
            if (best != n && std::fabs(dx) > bestDistance)
                return false;  // the array is in x order: nothing further can be nearer
            const double d = std::hypot(dx, dy);
            if (best == n || d < bestDistance)
                best = i, bestDistance = d;
            return true;
        };
        for (std::size_t i = at; i-- > 0;)
            if (!consider(i))
                break;
        for (std::size_t i = at + 1; i < n; ++i)
            if (!consider(i))
                break;
        return best;
    }

    CLayer& m_layer;
    CNCToolTable& m_table;
    int m_sortType;
    int m_toolSort;
    long long m_swath;
    int m_sequence = 0;
};

}  // namespace

bool OptimizeNCLayer(CLayer& layer, const tagNC_INFO& settings)
{
    CNCToolTable* table = layer.GetNCToolTable();
    if (!table || !layer.HasStorage())
        return false;
    // What the run changes comes back however it ends: the automatic drills of mill paths, the
    // undo frame, the abort check, the busy state and the prompt.
    struct tagSCOPE {
        bool autoDrills = GetEnvironment().GenAutoDrills;
        tagSCOPE()
        {
            SetPrompt("Optimize NC Layer", "working...");
            SetBusy(true, true);
            GetEnvironment().GenAutoDrills = false;
            BeginAbortCheck(true);
            UndoRecorder().BeginUndoFrame();
        }
        ~tagSCOPE()
        {
            UndoRecorder().EndUndoFrame("Optimize NC Layer");
            EndAbortCheck();
            GetEnvironment().GenAutoDrills = autoDrills;
            SetBusy(false, false);
            SetPrompt(nullptr, nullptr);
        }
        tagSCOPE(const tagSCOPE&) = delete;
        tagSCOPE& operator=(const tagSCOPE&) = delete;
    } scope;
    try {
        COptimizer(layer, *table, settings).Run(settings.InitialSort != 0);
    } catch (...) {
        ReportNcOperationException("optimization");
        return false;
    }
    layer.toolTableChanged = 0;
    return true;
}

void ReportNcOperationException(const char* during)
{
    const std::string name = during ? during : "";
    try {
        throw;
    } catch (const CCommandAbortException& e) {
        if (!e.IsUserAbort())
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
        if (e.GetReason()[0] != '\0')
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const std::exception& e) {
        AddLogLine("Unknown exception failure during " + name + ": " + e.what(), LOG_ERROR);
        ShowMessage(16, "Error", "Unknown exception failure during " + name + ".");
    }
}
