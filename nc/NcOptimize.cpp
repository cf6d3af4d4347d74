// NC layer optimisation: groups, the location orderings and the new NC order of the layer.
#include "nc/NcOptimize.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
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
#include "fab/Anneal.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/UndoRecorder.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// These kinds carry their sequence number on the item itself; instances lie on the work layer and
// get order entries in Apply instead.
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

// The work layer's instances whose blocks hold NC items of the tool (-1 any) for the layer.
std::vector<CDbInstance*> OptimizeInstances(const CLayer& layer, int tool)
{
    std::vector<CDbInstance*> out;
    CLayerTable* owner = layer.GetOwner();
    CLayer* work = owner ? owner->GetWorkLayer() : nullptr;
    if (!work || work == &layer)
        return out;
    for (int64_t k = 0, n = work->GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = work->GetSlot(k);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_INSTANCE)
            continue;
        auto* instance = static_cast<CDbInstance*>(slot->item);
        const CBlock* block = instance->GetInstanceBlock();
        if (block && block->HasNCItem(layer.GetNumber(), 0, -1, tool))
            out.push_back(instance);
    }
    return out;
}

std::vector<CDbItem*> OptimizeItems(const CLayer& layer)
{
    std::vector<CDbItem*> out;
    for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (slot && slot->HasLiveItem() && IsOrderedKind(slot->item->GetType()))
            out.push_back(slot->item);
    }
    return out;
}

tagSORTREC RecordOf(CDbItem* item)
{
    tagSORTREC r;
    r.item = item;
    r.type = item->GetType();
    if (r.type == ITEM_INSTANCE) {
        const TPt<int> p = static_cast<CDbInstance*>(item)->GetTransform().GetOrigin();
        r.x = p.x;
        r.y = p.y;
        return r;
    }
    const TPt<int> p = item->GetLocation();
    r.x = p.x;
    r.y = p.y;
    r.tool = item->GetTool();
    r.size = item->IsNC() ? static_cast<const CDbNC*>(item)->GetToolSize() : 0;
    return r;
}

// One optimisation of one layer: Run collects the items group by group, Order arranges the records
// of a group, and Apply writes them back with numbers from the running m_sequence. The order in
// which Run visits the groups is therefore their order in the result.
class COptimizerRun {
public:
    // A negative swath becomes 0, since SortInColumns needs a band that is not negative to move
    // forward; with 0 only records of equal coordinate share a column.
    COptimizerRun(CLayer& layer, CNCToolTable& table, const tagNC_INFO& settings)
        : m_layer(layer), m_table(table), m_sortType(settings.SortType), m_toolSort(settings.ToolSort),
          m_swath(std::max(0, settings.SwathWidth)), m_anneal(settings.Anneal)
    {}

    void Run(bool initialSort)
    {
        // Apply only adds order entries for instances, so those of an earlier run have to go
        // first.
        m_layer.NCOrderList().clear();
        if (!initialSort) {
            const std::string caption = "Optimizing " + m_layer.GetLabel() + " by location...";
            // Items with kSideMark set are numbered before those without it. A false from Apply,
            // an annealing that did not complete, ends the passes.
            for (bool merged : {true, false}) {
                std::vector<CDbItem*> items;
                COptimizer::CollectNCItemsBySide(m_layer, items, merged);
                if (!Apply(Records(items), -1, false, false, caption))
                    break;
            }
            return;
        }
        // The groups' numbers of the layer's items and of the instances that hold its items.
        const std::vector<int> groups = COptimizer::CollectNCOrderNumbers(m_layer, INT_MIN, INT_MAX);
        const std::vector<int> tools = ToolsInExportOrder();
        // With tools {2, 1} and groups {0, 5} a run by tool visits 2/0, 2/5, 1/0, 1/5; a run by
        // order visits 2/0, 1/0, 2/5, 1/5.
        const bool byTool = m_toolSort == 0;
        const auto group = [&](int tool, int number) {
            char caption[96];
            if (byTool)
                std::snprintf(caption, sizeof caption, "Optimizing by Tool %d and then by Order %d...", tool, number);
            else
                std::snprintf(caption, sizeof caption, "Optimizing by Order %d and then by Tool %d...", number, tool);
            for (bool merged : {true, false}) {
                // The items are collected anew for every pass, because Apply has replaced those of
                // earlier passes by clones and old pointers no longer hold.
                std::vector<CDbItem*> items;
                COptimizer::CollectNCItemsByToolAndOrder(m_layer, items, tool, number, byTool, merged, false);
                if (!Apply(Records(items), tool, byTool, true, caption))
                    break;
            }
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
    static std::vector<tagSORTREC> Records(const std::vector<CDbItem*>& items)
    {
        std::vector<tagSORTREC> out;
        out.reserve(items.size());
        for (CDbItem* item : items)
            out.push_back(RecordOf(item));
        return out;
    }

    // The table's tools by their export order, then the tools of items that the table lacks (so
    // that every item gets its place).
    std::vector<int> ToolsInExportOrder() const
    {
        std::vector<const CNCTool*> listed;
        for (int i = 0; i < m_table.GetToolCount(); ++i)
            listed.push_back(m_table.GetToolAt(i));
        // Equal export orders fall back to the number: tools 3 (order 1), 1 (order 2) and 2 (order
        // 1) give 2, 3, 1.
        std::stable_sort(listed.begin(), listed.end(), [](const CNCTool* a, const CNCTool* b) {
            return a->exportOrder != b->exportOrder ? a->exportOrder < b->exportOrder : a->number < b->number;
        });
        std::vector<int> tools;
        for (const CNCTool* t : listed)
            tools.push_back(t->number);
        std::set<int> missing;
        for (CDbItem* item : OptimizeItems(m_layer))
            if (std::find(tools.begin(), tools.end(), item->GetTool()) == tools.end())
                missing.insert(item->GetTool());
        tools.insert(tools.end(), missing.begin(), missing.end());
        // With an empty table and no items, -1 stands for any tool, so a run by tool still reaches
        // the instances.
        if (tools.empty())
            tools.push_back(-1);
        return tools;
    }

    // False when the annealing did not complete: the records stay where they are.
    bool Apply(std::vector<tagSORTREC> records, int tool, bool byTool, bool grouped, const std::string& caption)
    {
        if (records.empty())
            return true;
        // The records are ordered before any item is touched, so a false leaves this group's items
        // unchanged.
        if (!Order(records, grouped, caption))
            return false;
        for (const tagSORTREC& r : records) {
            if (r.type == ITEM_INSTANCE) {
                // An instance stays where it is and gets an order entry instead, with the tool
                // when tools come first, because the same instance can then appear under several
                // tools.
                m_layer.AddNCOrder(*r.item, m_sequence++, byTool ? tool : -1);
                continue;
            }
            // The item moves to the end of the layer with its number, so the layer lists the
            // items in their order.
            std::unique_ptr<CDbItem> copy(r.item->Clone());
            copy->SetNCValue(m_sequence++);
            // The clone is taken before the delete. A refused delete or add ends the whole run;
            // OptimizeNCLayer catches the exception and reports it as a memory failure.
            if (!m_layer.DeleteItem(r.item, true, true, true) || !m_layer.AddItem(copy.get(), SLOT_INDEXED, true, true))
                throw std::bad_alloc();
        }
        return true;
    }

    bool Order(std::vector<tagSORTREC>& records, bool grouped, const std::string& caption)
    {
        switch (m_sortType) {
        case kNcSortX:
            Columns(records, grouped, false, true);
            break;
        case kNcSortY:
            Columns(records, grouped, true, true);
            break;
        case kNcSortWander:
            Wander(records, grouped);
            break;
        case kNcSortAdvanced:
            Wander(records, grouped);
            return Anneal(records, caption);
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
        return true;
    }

    // The nearest-neighbour order improved by annealing, with the group's caption.
    bool Anneal(std::vector<tagSORTREC>& records, const std::string& caption)
    {
        for (std::size_t i = 0; i < records.size(); ++i)
            records[i].visit = static_cast<std::int64_t>(i);
        if (records.size() <= 3)
            return true;
        std::vector<tagNCOPTENTRY> entries;
        entries.reserve(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            tagNCOPTENTRY e;
            e.x = static_cast<int>(records[i].x);
            e.y = static_cast<int>(records[i].y);
            e.type = records[i].type;
            e.order = static_cast<std::int64_t>(i);
            e.layer = m_layer.GetNumber();
            e.tool = records[i].tool;
            // The entry points into records, so that vector must not change until the sorted copy
            // below is built from the pointers.
            e.item = &records[i];
            entries.push_back(e);
        }
        if (!AnnealPathOrder(entries, m_anneal, caption.c_str()))
            return false;
        std::vector<tagSORTREC> sorted;
        sorted.reserve(records.size());
        for (const tagNCOPTENTRY& e : entries)
            sorted.push_back(*static_cast<const tagSORTREC*>(e.item));
        records = std::move(sorted);
        return true;
    }

    // Columns across the first axis (X for columns, Y for rows) within each segment of one tool
    // (or its size for rows by order number) and kind, then the serpentine.
    void Columns(std::vector<tagSORTREC>& records, bool grouped, bool rows, bool serpentine)
    {
        // Ungrouped, the key is (0, 0) for all records and the whole list is one segment. In a
        // group it is the tool, or the size for rows when ToolSort is 1, followed by the kind.
        const auto key = [&](const tagSORTREC& r) {
            const long long first = !grouped ? 0 : rows && m_toolSort == 1 ? r.size : r.tool;
            return std::pair<long long, int>(first, grouped ? r.type : 0);
        };
        std::stable_sort(records.begin(), records.end(),
                         [&](const tagSORTREC& a, const tagSORTREC& b) { return key(a) < key(b); });
        for (std::size_t s = 0; s < records.size();) {
            std::size_t e = s;
            while (e < records.size() && key(records[e]) == key(records[s]))
                ++e;
            COptimizer::SortInColumns(records, s, e, rows ? 1 : 0, m_swath);
            s = e;
        }
        // The axis must be the one used for the sort, as the reversal recognises a column by its
        // ascending other coordinate.
        if (serpentine)
            COptimizer::ReverseAlternateRuns(records, rows ? 1 : 0, !grouped);
    }

    // Nearest neighbour: from the first unvisited record (by x, then y) to the nearest unvisited
    // one, in a group only among records of the same tool. Of records equally near, one before the
    // record in that order wins over one after it, and the closer in the order wins on each side.
    void Wander(std::vector<tagSORTREC>& records, bool grouped)
    {
        // From here on a record's index is its identity: the links, the tree and the tie rule
        // refer to it, so records stays as it is until the walk ends.
        std::stable_sort(records.begin(), records.end(), [&](const tagSORTREC& a, const tagSORTREC& b) {
            if (grouped && m_toolSort == 1 && a.size != b.size)
                return a.size < b.size;
            if (grouped && a.tool != b.tool)
                return a.tool < b.tool;
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        const std::size_t n = records.size();
        // The unvisited records stay linked in array order: a walk that ends starts again at the
        // first of them.
        std::vector<std::size_t> prev(n), next(n);
        // n serves as the null link: three records give prev {3, 0, 1} and next {1, 2, 3}.
        for (std::size_t i = 0; i < n; ++i) {
            prev[i] = i == 0 ? n : i - 1;
            next[i] = i + 1;
        }
        std::size_t head = n == 0 ? n : 0;
        const auto unlink = [&](std::size_t i) {
            if (prev[i] != n)
                next[prev[i]] = next[i];
            else
                head = next[i];
            if (next[i] != n)
                prev[next[i]] = prev[i];
        };
        std::vector<std::size_t> order;
        order.reserve(n);
        const ProgressHandle bar = BeginProgress("Optimize NC Layer");
        struct tagEND {
            ProgressHandle bar;
            ~tagEND() { EndProgress(bar); }
        } end{bar};
        CWanderIndex index(records);
        while (head != n) {
            // A walk covers its group (the run of the tool) or, ungrouped, every record.
            std::size_t last = n;
            if (grouped) {
                // Head is the first unvisited record and earlier walks emptied their whole ranges,
                // so the records from head to the change of tool are all unvisited.
                last = head;
                while (last < n && records[last].tool == records[head].tool)
                    ++last;
            }
            index.Build(head, last);
            std::size_t at = head;
            for (;;) {
                // The record has to leave the tree before the search, or Nearest would return it
                // as its own neighbour at distance 0.
                unlink(at);
                index.Remove(at);
                order.push_back(at);
                CheckAbort();
                SetProgressPos(bar, static_cast<int>(100 * order.size() / n));
                const std::size_t near = index.Nearest(at);
                if (near == n)
                    break;
                at = near;
            }
        }
        std::vector<tagSORTREC> sorted;
        sorted.reserve(n);
        for (std::size_t i : order)
            sorted.push_back(records[i]);
        records = std::move(sorted);
    }

    // A k-d tree over a range of the records with removal: the nearest-record search in about
    // log n steps, where a walk along the x order visits a strip of about the square root of n.
    class CWanderIndex {
    public:
        explicit CWanderIndex(const std::vector<tagSORTREC>& r) : m_r(r), m_alive(r.size(), 0), m_leafOf(r.size(), 0) {}

        // The tree is rebuilt for one range and holds indices into all records. Marks of the
        // former range need no reset, as its walk removed every record in it.
        void Build(std::size_t first, std::size_t last)
        {
            m_nodes.clear();
            m_perm.clear();
            for (std::size_t i = first; i < last; ++i) {
                m_perm.push_back(i);
                m_alive[i] = 1;
            }
            if (!m_perm.empty())
                Make(0, m_perm.size(), kNone);
        }

        void Remove(std::size_t i)
        {
            // A second removal would lower the counts again, so records already dead, or outside
            // the built range, are ignored.
            if (!m_alive[i])
                return;
            m_alive[i] = 0;
            // The counts are lowered from the leaf up to the root, so Search can skip a subtree
            // with nothing alive by one test.
            for (std::size_t k = m_leafOf[i]; k != kNone; k = m_nodes[k].parent)
                --m_nodes[k].alive;
        }

        // The nearest alive record to at; the record count when none is left.
        std::size_t Nearest(std::size_t at)
        {
            m_at = at;
            m_best = m_r.size();
            m_bestDistance = 0;
            if (!m_nodes.empty())
                Search(0);
            return m_best;
        }

    private:
        static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        static constexpr std::size_t kLeaf = 8;

        struct tagNODE {
            std::size_t begin = 0, end = 0;  // of m_perm
            std::size_t left = kNone, right = kNone, parent = kNone;
            // The box is fixed at Build and does not shrink with removals; it may be too large
            // then, but still contains the records alive, which is enough for its distance to be a
            // lower bound.
            long long minX = 0, maxX = 0, minY = 0, maxY = 0;
            std::size_t alive = 0;
        };

        std::size_t Make(std::size_t begin, std::size_t end, std::size_t parent)
        {
            // The slot is taken before the recursion to fix the node's index, while the values are
            // built in a local: the recursion appends to m_nodes and can move its storage, so no
            // reference into it may be held across the calls.
            const std::size_t k = m_nodes.size();
            m_nodes.push_back({});
            tagNODE node;
            node.begin = begin, node.end = end, node.parent = parent, node.alive = end - begin;
            node.minX = node.maxX = m_r[m_perm[begin]].x;
            node.minY = node.maxY = m_r[m_perm[begin]].y;
            for (std::size_t p = begin; p < end; ++p) {
                const tagSORTREC& r = m_r[m_perm[p]];
                node.minX = std::min(node.minX, r.x), node.maxX = std::max(node.maxX, r.x);
                node.minY = std::min(node.minY, r.y), node.maxY = std::max(node.maxY, r.y);
            }
            // A leaf keeps left at kNone, by which Search recognises it. Twenty records split into
            // 10 and 10, then into four leaves of 5.
            if (end - begin <= kLeaf) {
                for (std::size_t p = begin; p < end; ++p)
                    m_leafOf[m_perm[p]] = k;
                m_nodes[k] = node;
                return k;
            }
            const bool byX = node.maxX - node.minX >= node.maxY - node.minY;
            const std::size_t mid = begin + (end - begin) / 2;
            // nth_element only divides the range at its median and does not sort it. The cut is by
            // position, so both halves are non-empty and the recursion ends even when all
            // coordinates are equal.
            std::nth_element(m_perm.begin() + static_cast<std::ptrdiff_t>(begin),
                             m_perm.begin() + static_cast<std::ptrdiff_t>(mid),
                             m_perm.begin() + static_cast<std::ptrdiff_t>(end), [&](std::size_t a, std::size_t b) {
                                 return byX ? m_r[a].x < m_r[b].x : m_r[a].y < m_r[b].y;
                             });
            m_nodes[k] = node;
            const std::size_t left = Make(begin, mid, k);
            const std::size_t right = Make(mid, end, k);
            m_nodes[k].left = left;
            m_nodes[k].right = right;
            return k;
        }

        // Squared distances as the walk along the x order computed them, so that ties fall alike.
        double BoxDistance(const tagNODE& node) const
        {
            // The distance is 0 inside the box and otherwise reaches to its nearest edge or
            // corner: from (7, 9) to the box 10..20 by 0..5 it is 3 * 3 + 4 * 4 = 25.
            const tagSORTREC& a = m_r[m_at];
            const double dx = a.x < node.minX ? double(node.minX - a.x) : a.x > node.maxX ? double(a.x - node.maxX) : 0.0;
            const double dy = a.y < node.minY ? double(node.minY - a.y) : a.y > node.maxY ? double(a.y - node.maxY) : 0.0;
            return dx * dx + dy * dy;
        }

        // Whether i beats the best so far: nearer, or as near and before at (the closer the
        // better), or as near, after at and closer to it.
        void Consider(std::size_t i)
        {
            const tagSORTREC& a = m_r[m_at];
            const double dx = double(m_r[i].x - a.x), dy = double(m_r[i].y - a.y);
            const double d = dx * dx + dy * dy;
            const std::size_t none = m_r.size();
            if (m_best != none && d > m_bestDistance)
                return;
            // With at = 5 and the equally near records 2, 4 and 7, 4 wins: it beats 7 as it lies
            // before at, and 2 as it is closer. The outcome does not depend on the order of the
            // calls, which the tree decides.
            if (m_best != none && d == m_bestDistance) {
                const bool before = i < m_at, bestBefore = m_best < m_at;
                if (before != bestBefore ? !before : (before ? i < m_best : i > m_best))
                    return;
            }
            m_best = i;
            m_bestDistance = d;
        }

        void Search(std::size_t k)
        {
            const tagNODE& node = m_nodes[k];
            // A box exactly as far as the best is still searched, since it may hold a record that
            // wins the tie; only a farther one is skipped.
            if (node.alive == 0 || (m_best != m_r.size() && BoxDistance(node) > m_bestDistance))
                return;
            if (node.left == kNone) {
                for (std::size_t p = node.begin; p < node.end; ++p)
                    if (m_alive[m_perm[p]])
                        Consider(m_perm[p]);
                return;
            }
            const double l = BoxDistance(m_nodes[node.left]), r = BoxDistance(m_nodes[node.right]);
            const std::size_t first = l <= r ? node.left : node.right;
            const std::size_t second = l <= r ? node.right : node.left;
            Search(first);
            Search(second);
        }

        const std::vector<tagSORTREC>& m_r;
        std::vector<char> m_alive;
        std::vector<std::size_t> m_leafOf;
        std::vector<std::size_t> m_perm;
        std::vector<tagNODE> m_nodes;
        std::size_t m_at = 0;
        std::size_t m_best = 0;
        double m_bestDistance = 0;
    };

    CLayer& m_layer;
    CNCToolTable& m_table;
    int m_sortType;
    int m_toolSort;
    long long m_swath;
    tagANNEALPARAMS m_anneal;
    // The next number, shared by items and instances and not reset between groups, so no number is
    // given twice in a run.
    int m_sequence = 0;
};

}  // namespace

std::vector<int> COptimizer::CollectNCOrderNumbers(const CLayer& layer, int lowest, int highest)
{
    // The set drops duplicates and sorts: groups 5, 0, 5 give {0, 5}. Both bounds are inclusive.
    std::set<int> marked;
    const auto mark = [&](int number) {
        if (number >= lowest && number <= highest)
            marked.insert(number);
    };
    for (CDbItem* item : OptimizeItems(layer))
        mark(item->GetNCGroup());
    for (CDbInstance* instance : OptimizeInstances(layer, -1))
        mark(instance->GetNCGroup());
    return {marked.begin(), marked.end()};
}

bool COptimizer::CollectNCItemsBySide(const CLayer& layer, std::vector<CDbItem*>& list, bool side)
{
    const std::size_t before = list.size();
    for (CDbItem* item : OptimizeItems(layer))
        if (item->HasFlag(kSideMark) == side)
            list.push_back(item);
    for (CDbInstance* instance : OptimizeInstances(layer, -1))
        if (instance->HasFlag(kSideMark) == side)
            list.push_back(instance);
    return list.size() > before;
}

bool COptimizer::MatchesToolAndOrder(const CLayer& layer, const CDbItem& item, int tool, int order, bool side)
{
    if (item.HasFlag(kSideMark) != side || item.GetNCGroup() != order)
        return false;
    // For an instance the block answers, and -1 means any tool there; for an item the tool has to
    // be equal, so -1 is no wildcard.
    if (item.GetType() == ITEM_INSTANCE) {
        const CBlock* block = static_cast<const CDbInstance&>(item).GetInstanceBlock();
        return block && block->HasNCItem(layer.GetNumber(), 0, -1, tool);
    }
    return item.IsNC() && item.GetTool() == tool;
}

bool COptimizer::CollectNCItemsByToolAndOrder(const CLayer& layer, std::vector<CDbItem*>& list, int tool, int order,
                                              bool includeInstances, bool side, bool millOnly)
{
    const std::size_t before = list.size();
    for (CDbItem* item : OptimizeItems(layer)) {
        const int type = item->GetType();
        if (millOnly && type != ITEM_MILL_PATH && type != ITEM_MILL_CIRCLE)
            continue;
        if (MatchesToolAndOrder(layer, *item, tool, order, side))
            list.push_back(item);
    }
    const CNCToolTable* table = const_cast<CLayer&>(layer).GetNCToolTable();
    // When instances are not asked for by tool, they are listed only with the first tool of the
    // table and matched with any tool, so that one pass over the tools meets an instance once
    // rather than once per tool.
    const bool firstTool = table && table->GetToolCount() > 0 && table->GetToolAt(0)->number == tool;
    if (includeInstances || firstTool)
        for (CDbInstance* instance : OptimizeInstances(layer, -1))
            if (MatchesToolAndOrder(layer, *instance, includeInstances ? tool : -1, order, side))
                list.push_back(instance);
    return list.size() > before;
}

long long COptimizer::CompareByXThenY(const tagSORTREC& a, const tagSORTREC& b, long long band)
{
    // With a band of 10, (0, 50) against (8, 20) differs by 8 in x, which is within the band, so y
    // decides and the result is 30. Such a comparison is not transitive (0 is level with 8 and 8
    // with 16, but not 0 with 16), so it is no valid predicate for std::sort.
    const long long dx = a.x - b.x;
    return dx > band || dx < -band ? dx : a.y - b.y;
}

long long COptimizer::CompareByYThenX(const tagSORTREC& a, const tagSORTREC& b, long long band)
{
    const long long dy = a.y - b.y;
    return dy > band || dy < -band ? dy : a.x - b.x;
}

void COptimizer::SortInColumns(std::vector<tagSORTREC>& records, std::size_t first, std::size_t last, int axis,
                               long long band)
{
    last = std::min(last, records.size());
    if (first >= last)
        return;
    const auto across = [axis](const tagSORTREC& r) { return axis == 1 ? r.y : r.x; };
    const auto along = [axis](const tagSORTREC& r) { return axis == 1 ? r.x : r.y; };
    const auto begin = records.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = records.begin() + static_cast<std::ptrdiff_t>(last);
    std::stable_sort(begin, end, [&](const tagSORTREC& a, const tagSORTREC& b) { return across(a) < across(b); });
    // A column's key is its start: transitive where the band comparison is not.
    for (auto c = begin; c != end;) {
        // The column is measured from its first record c, not from the previous one: with a band
        // of 10, the coordinates 0, 6, 12, 15 give {0, 6} and {12, 15}. With a band of 0 or more c
        // itself fits, so d moves on; a negative band would not advance.
        auto d = c;
        while (d != end && across(*d) - across(*c) <= band)
            ++d;
        std::stable_sort(c, d, [&](const tagSORTREC& a, const tagSORTREC& b) { return along(a) < along(b); });
        c = d;
    }
}

void COptimizer::ReverseRecordRange(std::vector<tagSORTREC>& records, long long first, long long last)
{
    // last is inclusive here, unlike in SortInColumns, hence the + 1 below. An empty or outlying
    // range is ignored.
    if (first < 0 || last < first || last >= static_cast<long long>(records.size()))
        return;
    std::reverse(records.begin() + first, records.begin() + last + 1);
}

void COptimizer::ReverseAlternateRuns(std::vector<tagSORTREC>& records, int axis, bool ignoreTool)
{
    const long long n = static_cast<long long>(records.size());
    const auto across = [&](long long i) { return axis == 0 ? records[i].x : records[i].y; };
    const auto along = [&](long long i) { return axis == 0 ? records[i].y : records[i].x; };
    const auto sameGroup = [&](long long i, long long j) {
        return records[i].type == records[j].type && (ignoreTool || records[i].tool == records[j].tool);
    };
    const bool axial = axis == 0 || axis == 1;
    long long run = -1;
    for (long long i = 0; i < n; ++i) {
        // The last record of a group closes a pending run, and the next group starts without one.
        // The test for n - 1 comes first, as sameGroup would read past the end.
        if (i == n - 1 || !sameGroup(i, i + 1)) {
            if (run >= 0)
                ReverseRecordRange(records, run, axial && across(run) != across(i) ? i - 1 : i);
            run = -1;
            continue;
        }
        if (!axial)
            continue;
        // A drop in the along coordinate marks the start of a new column. The first drop opens a
        // run there and the next one reverses it, so alternate columns are turned: 1 2 3, 1 2 3, 1
        // 2 becomes 1 2 3, 3 2 1, 1 2.
        if (along(i + 1) < along(i)) {
            if (run < 0)
                run = i + 1;
            else {
                ReverseRecordRange(records, run, i);
                run = -1;
            }
        } else if (run >= 0 && across(run) != across(i)) {
            // A new column that starts no lower than the run ended shows no drop; the changed
            // across coordinate ends the run then. A run of one record needs no reversal.
            if (i - run >= 2)
                ReverseRecordRange(records, run, i - 1);
            run = -1;
        }
    }
}

bool OptimizeNCLayer(CLayer& layer, const tagNC_INFO& settings)
{
    CNCToolTable* table = layer.GetNCToolTable();
    if (!table || !layer.HasStorage())
        return false;
    // What the run changes comes back however it ends: the automatic drills of mill paths, the
    // undo frame, the abort check, the busy state and the prompt.
    struct tagSCOPE {
        // A member initialiser runs before the constructor's body, so this saves the setting
        // before the body turns it off.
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
            // The frame is closed after a failure too, so the groups written up to then form one
            // undo step.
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
        // scope lives outside the try, so a failure is reported while the frame and the busy state
        // are still open; they end when the function returns.
        COptimizerRun(layer, *table, settings).Run(settings.InitialSort != 0);
    } catch (...) {
        ReportNcOperationException("optimization");
        return false;
    }
    layer.toolTableChanged = 0;
    return true;
}

int OptimizeNCLayers(CLayerTable& design, const tagNC_INFO& settings)
{
    int shown = 0;
    for (int i = 0; i < design.GetCount(); ++i) {
        if (settings.Layer != -1 && i != settings.Layer)
            continue;
        CLayer* layer = design.GetLayer(i);
        // Layer -1 takes the visible NC layers; a layer named by its index is optimised even when
        // hidden, but not counted. A layer that fails does not stop the loop.
        if (!layer || layer->Type != LT_NC || (settings.Layer == -1 && layer->Visibility == 0))
            continue;
        if (OptimizeNCLayer(*layer, settings) && layer->Visibility != 0)
            ++shown;
    }
    return shown;
}

void ReportNcOperationException(const char* during)
{
    const std::string name = during ? during : "";
    try {
        // The bare throw raises the exception being handled again so that the handlers below can
        // sort it by type; outside a catch block it would end the program.
        throw;
    } catch (const CCommandAbortException& e) {
        // An abort by the user brings no box, but its reason, if it has one, still goes to the
        // log.
        if (!e.IsUserAbort())
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
        if (e.GetReason()[0] != '\0')
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler must come before the general
        // one.
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const std::exception& e) {
        AddLogLine("Unknown exception failure during " + name + ": " + e.what(), LOG_ERROR);
        ShowMessage(16, "Error", "Unknown exception failure during " + name + ".");
    }
}
