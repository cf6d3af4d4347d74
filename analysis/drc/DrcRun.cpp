/*
 * Carries out a pass's design rule checks and appends an error object for each violation to the
 * pass. RunDesignRuleChecks starts inside RunAnalysisFrame, which handles exceptions and final
 * status; RunPass then builds one CDrcContext and hands it the layers in turn, then the drill and
 * silkscreen checks. For a layer the context builds an index sorted by x and two CDrcYBands over
 * it, which propose nearby records; cheap box and edge tests thin these out before real gaps are
 * measured. The marks, keys and reported pairs belong to the current layer, so the layer must be
 * set up before a check runs.
 */
#include "analysis/drc/DrcRun.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/ItemGap.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "fab/silkscreen/SilkClearance.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "nc/DrillData.h"
#include "nc/DrillLookup.h"
#include "netlist/NetlistCheck.h"
#include "netlist/external/ExternalNets.h"
#include "netshared/ContactTests.h"
#include "netshared/EdgeSpacing.h"
#include "netshared/SortedLayerItems.h"
#include "platform/Settings.h"

// Record indices by horizontal band of y, each band in index order, which is x order: a sweep
// takes the records of the bands its window reaches, from the first whose x can reach the window,
// instead of a whole x column (on a square board a column holds about the square root of all
// records). A record taller than a few bands, or one the caller marks (longer along x than any
// start along x bounds), is kept aside: those go into a packed tree of their boxes, so that a
// window meets only the ones whose box it meets (offering each to every window made a board of
// many long slanted traces quadratic). Only records whose box meets the window are answered: the
// caller would pass over the others, and each is answered once, its bands' lists merged.
class CDrcYBands {
public:
    // Build stores the kind in a byte per record and later tests that byte for zero, so kLeaveOut
    // has to stay 0. A record of kind kAlways is kept aside however few bands it touches.
    enum { kLeaveOut = 0, kInBands = 1, kAlways = 2 };
    struct Box {
        int64_t l, b, r, t;
        // Edges count as part of the box: one ending at x = 10 meets one starting at x = 10. The
        // test is symmetric, so it does not matter which of the two is the window.
        bool Meets(const Box& o) const { return l <= o.r && o.l <= r && b <= o.t && o.b <= t; }
    };
    // extent(i, box) gives record i's box and kInBands, kAlways or kLeaveOut (no window takes
    // it). The box must hold the box the caller tests a candidate's against its window with: a
    // record is offered only to windows that meet it. Without the tree (treeAside false) every
    // record is offered to every window its bands reach, and each record kept aside to every
    // window, as before the tree; the tests compare the two.
    template <class Extent>
    void Build(int count, int64_t height, Extent extent, bool treeAside = true)
    {
        // Everything from an earlier Build goes first, because the code below appends to these
        // lists. It also leaves an empty m_first when no record is taken, which Collect reads as
        // nothing to answer.
        m_first.clear();
        m_members.clear();
        m_tall.clear();
        m_tallBoxes.clear();
        m_tallFromX.clear();
        m_widest = 0;
        m_levels.clear();
        m_order.clear();
        m_treeAside = treeAside;
        std::vector<Box> boxes(static_cast<size_t>(std::max(count, 0)), Box{0, 0, 0, 0});
        std::vector<uint8_t> taken(boxes.size(), 0);
        // The limits start crossed. If every record is left out they stay crossed, and the test
        // after the loop returns before a band height is worked out from them.
        int64_t low = INT64_MAX, high = INT64_MIN;
        for (int i = 0; i < count; ++i) {
            Box box{0, 0, 0, 0};
            const int kind = extent(i, box);
            if (kind == kLeaveOut)
                continue;
            // Meets needs l <= r and b <= t, so a box given with its sides the wrong way round is
            // put in order before it is stored.
            if (box.l > box.r)
                std::swap(box.l, box.r);
            if (box.b > box.t)
                std::swap(box.b, box.t);
            boxes[static_cast<size_t>(i)] = box;
            taken[static_cast<size_t>(i)] = static_cast<uint8_t>(kind);
            low = std::min(low, box.b);
            high = std::max(high, box.t);
        }
        if (low > high)
            return;
        m_y0 = low;
        m_height = std::max<int64_t>(height, 1);
        // No more bands than records: the band table stays within the index's size.
        const int64_t most = std::max<int64_t>(count, 1);
        // Bands are made taller when there would be more of them than records. With 10 records
        // from y = 0 to 9999 and a height of 100 there would be 100 bands; the height becomes 9999
        // / 10 + 1 = 1000, which gives 10 bands.
        if ((high - low) / m_height + 1 > most)
            m_height = (high - low) / most + 1;
        m_bandCount = static_cast<int>((high - low) / m_height + 1);
        m_first.assign(static_cast<size_t>(m_bandCount) + 1, 0);
        // Counting sort in two passes. The first counts the members of band b in m_first[b + 1],
        // and the second turns the counts into start offsets and places the records. Counts of 2,
        // 0 and 3 become the offsets 0, 2, 2, 5. Records are placed in index order, so each band's
        // list is ascending, which the binary search and the merging in Collect depend on.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int32_t> fill;
            if (pass == 1) {
                for (int b = 0; b < m_bandCount; ++b)
                    m_first[static_cast<size_t>(b) + 1] += m_first[static_cast<size_t>(b)];
                m_members.resize(static_cast<size_t>(m_first[static_cast<size_t>(m_bandCount)]));
                fill.assign(m_first.begin(), m_first.end() - 1);
            }
            for (int i = 0; i < count; ++i) {
                if (!taken[static_cast<size_t>(i)])
                    continue;
                const Box& box = boxes[static_cast<size_t>(i)];
                const int b1 = Band(box.b), b2 = Band(box.t);
                // A record touching more than kTallBands bands is kept aside instead of being
                // listed in each of them. Touching bands 3 to 10 is a difference of 7 and still
                // goes into the bands; 3 to 11 does not. Both passes must decide alike, or the
                // offsets would no longer fit the members placed.
                const bool aside = b2 - b1 >= kTallBands || taken[static_cast<size_t>(i)] == kAlways;
                // With the tree a record wider than a band goes into it as well: a band's window
                // then starts no further left than the widest of its records.
                const bool wide = !aside && m_treeAside && box.r - box.l > m_height;
                if (aside || wide) {
                    // The lists of records kept aside are filled in the first pass only; the
                    // second would enter each record twice.
                    if (pass == 0) {
                        m_tall.push_back(i);
                        m_tallBoxes.push_back(box);
                        m_tallFromX.push_back(wide ? 1 : 0);
                    }
                    continue;
                }
                // Takes in band members only. Collect starts its search this far left of the
                // window, so one very wide record here would lengthen the scan for every window.
                // That is why wide records go into the tree instead.
                if (pass == 0)
                    m_widest = std::max(m_widest, box.r - box.l);
                for (int b = b1; b <= b2; ++b) {
                    if (pass == 0)
                        ++m_first[static_cast<size_t>(b) + 1];
                    else
                        m_members[static_cast<size_t>(fill[static_cast<size_t>(b)]++)] = i;
                }
            }
        }
        if (m_treeAside)
            BuildTree();
    }
    // In index order, the records whose box (boxOf, the one extent gave) meets the window and for
    // which stop does not hold (stop grows with x): of each band the window's y range reaches
    // those from the first whose x (xOf) is fromX or more, and those kept aside. Without the tree
    // every record of those bands from fromX, and every record kept aside, up to the first for
    // which stop holds.
    template <class XOf, class BoxOf, class Stop>
    void Collect(const Box& window, int64_t fromX, XOf xOf, BoxOf boxOf, Stop stop, std::vector<int32_t>& out) const
    {
        // The records must be numbered by rising x and xOf must give that same x, since each band
        // is searched by halving. The answer replaces what out held. The scratch lists are
        // members, so one object must not run two searches at the same time, although the method
        // is const.
        out.clear();
        m_runs.clear();
        if (m_first.empty() && m_tall.empty())
            return;
        // The window may be given with its sides swapped; the tests below need them in order.
        const Box w{std::min(window.l, window.r), std::min(window.b, window.t), std::max(window.l, window.r),
                    std::max(window.b, window.t)};
        // Notes where the current run ends, but only if something was added since the last one. A
        // band without a match therefore leaves no empty run for the merge.
        auto endRun = [&] {
            if (out.size() != (m_runs.empty() ? 0 : m_runs.back()))
                m_runs.push_back(out.size());
        };
        // A window wholly below the lowest band is passed over here, because Band divides towards
        // zero and would put a y just under m_y0 into band 0. A window wholly above the top band
        // gives b1 > b2, and the loop does not run.
        if (!m_first.empty() && w.t >= m_y0) {
            const int b1 = Band(std::max(w.b, m_y0));
            const int b2 = std::min(Band(w.t), m_bandCount - 1);
            // A record starts at or right of its box's left edge: none that starts further left than
            // the widest one's width from the window meets it.
            const int64_t from = m_treeAside ? std::max(fromX, w.l - m_widest) : fromX;
            for (int b = b1; b <= b2; ++b) {
                const int32_t* to = m_members.data() + m_first[static_cast<size_t>(b) + 1];
                const int32_t* j = std::partition_point(m_members.data() + m_first[static_cast<size_t>(b)], to,
                                                        [&](int32_t k) { return int64_t(xOf(k)) < from; });
                // stop holds for every later record once it holds for one, so the first hit ends
                // the band.
                for (; j != to && !stop(*j); ++j) {
                    if (!m_treeAside) {
                        out.push_back(*j);
                        continue;
                    }
                    const Box box = boxOf(*j);
                    // A record of several bands is answered by the first of them the window reaches.
                    if (box.Meets(w) && (b == b1 || Band(box.b) >= b))
                        out.push_back(*j);
                }
                endRun();
            }
        }
        if (!m_treeAside) {
            // The list is in index order, so the first record for which stop holds ends the walk,
            // as it does in a band.
            for (const int32_t j : m_tall) {
                if (stop(j))
                    break;
                out.push_back(j);
            }
            endRun();
            // On this path a record of several bands is answered by each of them, so duplicates
            // have to be removed. A single run has none and is already in order.
            if (m_runs.size() > 1) {
                std::sort(out.begin(), out.end());
                out.erase(std::unique(out.begin(), out.end()), out.end());
            }
            return;
        }
        if (!m_levels.empty()) {
            // The records kept aside are in index order, so stop grows along them as well.
            const size_t from = out.size();
            // The tree reaches records in no order of x, so stop cannot end this search; it only
            // refuses single records. The sort afterwards restores index order, which the merge
            // needs.
            SearchTree(w, [&](int32_t at) {
                const int32_t j = m_tall[static_cast<size_t>(at)];
                // One the bands would have held is taken from fromX, as they would take it.
                if (m_tallFromX[static_cast<size_t>(at)] && int64_t(xOf(j)) < fromX)
                    return;
                if (!stop(j))
                    out.push_back(j);
            });
            // The tree answers in its own order.
            std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
            endRun();
        }
        // Each run is in index order and no record is in two: merge them pairwise.
        while (m_runs.size() > 1) {
            // Merges neighbouring runs until one is left. Run ends of 3, 5 and 9 first merge [0,
            // 3) with [3, 5) and become 5 and 9; the next round merges [0, 5) with [5, 9). The new
            // ends overwrite the front of m_runs, which works because kept never passes r.
            size_t start = 0, kept = 0;
            for (size_t r = 0; r < m_runs.size(); r += 2) {
                if (r + 1 < m_runs.size()) {
                    std::inplace_merge(out.begin() + static_cast<std::ptrdiff_t>(start),
                                       out.begin() + static_cast<std::ptrdiff_t>(m_runs[r]),
                                       out.begin() + static_cast<std::ptrdiff_t>(m_runs[r + 1]));
                    start = m_runs[r + 1];
                } else {
                    start = m_runs[r];
                }
                m_runs[kept++] = start;
            }
            m_runs.resize(kept);
        }
    }

private:
    // The most bands a record may touch and still be listed in them. Raising it makes the member
    // list longer, lowering it sends more records to the tree.
    static constexpr int kTallBands = 8;
    static constexpr size_t kFanOut = 16;
    // A node covers count neighbours from first on in the level below, so nodes and their children
    // must lie side by side. Whatever reorders a level has to do so before a level above refers to
    // it.
    struct Node {
        Box box;
        int32_t first;  // into the level below, or into m_order for a leaf
        int32_t count;
    };
    // Meaningful for y at or above m_y0 only; Collect raises the window's lower edge before it
    // asks. The cap keeps a window reaching far above the bands within int, and the caller then
    // limits the result to the last band.
    int Band(int64_t y) const { return static_cast<int>(std::min<int64_t>((y - m_y0) / m_height, INT_MAX)); }

    static Box Hull(const Box& a, const Box& b)
    {
        return {std::min(a.l, b.l), std::min(a.b, b.b), std::max(a.r, b.r), std::max(a.t, b.t)};
    }
    // Sort-tile-recursive packing: by the middle of x into vertical slices, each slice by the
    // middle of y, runs of kFanOut a node; the levels above pack the nodes below the same way.
    template <class BoxOf>
    static void Pack(std::vector<int32_t>& items, BoxOf boxOf)
    {
        // The two edges are halved before they are added, so the sum cannot overflow even for very
        // large coordinates. The rounding affects only how well the boxes are grouped, not what is
        // found.
        auto midX = [&](int32_t i) { const Box& b = boxOf(i); return b.l / 2 + b.r / 2; };
        auto midY = [&](int32_t i) { const Box& b = boxOf(i); return b.b / 2 + b.t / 2; };
        std::sort(items.begin(), items.end(), [&](int32_t a, int32_t b) {
            const int64_t xa = midX(a), xb = midX(b);
            // Equal middles are ordered by index, so the same records always give the same tree.
            return xa != xb ? xa < xb : a < b;
        });
        // For 1000 boxes there are 63 leaves and 8 slices; a slice takes 8 leaves of 16, which is
        // 128 boxes, and the last slice takes the remaining 104. The slice size is a whole number
        // of leaves, so a leaf does not straddle two slices.
        const size_t leaves = (items.size() + kFanOut - 1) / kFanOut;
        const size_t slices = static_cast<size_t>(std::ceil(std::sqrt(double(leaves))));
        const size_t perSlice = std::max<size_t>(1, (leaves + slices - 1) / slices) * kFanOut;
        for (size_t s = 0; s < items.size(); s += perSlice) {
            const auto from = items.begin() + static_cast<std::ptrdiff_t>(s);
            const auto to = items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), s + perSlice));
            std::sort(from, to, [&](int32_t a, int32_t b) {
                const int64_t ya = midY(a), yb = midY(b);
                return ya != yb ? ya < yb : a < b;
            });
        }
    }
    // Builds the tree bottom up: the leaves are runs of m_order, and each further level groups the
    // nodes of the one below until a single root is left. With nothing kept aside m_levels stays
    // empty, which Collect tests before it searches.
    void BuildTree()
    {
        if (m_tall.empty())
            return;
        m_order.resize(m_tall.size());
        std::iota(m_order.begin(), m_order.end(), 0);
        Pack(m_order, [&](int32_t at) -> const Box& { return m_tallBoxes[static_cast<size_t>(at)]; });
        std::vector<Node> level;
        for (size_t s = 0; s < m_order.size(); s += kFanOut) {
            const size_t e = std::min(m_order.size(), s + kFanOut);
            Node n{m_tallBoxes[static_cast<size_t>(m_order[s])], static_cast<int32_t>(s), static_cast<int32_t>(e - s)};
            for (size_t k = s + 1; k < e; ++k)
                n.box = Hull(n.box, m_tallBoxes[static_cast<size_t>(m_order[k])]);
            level.push_back(n);
        }
        m_levels.push_back(std::move(level));
        while (m_levels.back().size() > 1) {
            // This reference is good only until the push_back at the end of the loop body, which
            // may move the levels; it is therefore taken anew each time round.
            std::vector<Node>& below = m_levels.back();
            std::vector<int32_t> order(below.size());
            std::iota(order.begin(), order.end(), 0);
            Pack(order, [&](int32_t k) -> const Box& { return below[static_cast<size_t>(k)].box; });
            std::vector<Node> packed(below.size());
            // Nodes can be moved within their level because their child range points down and
            // moves with them, and no level above refers to them yet.
            for (size_t k = 0; k < order.size(); ++k)
                packed[k] = below[static_cast<size_t>(order[k])];
            below.swap(packed);
            std::vector<Node> up;
            for (size_t s = 0; s < below.size(); s += kFanOut) {
                const size_t e = std::min(below.size(), s + kFanOut);
                Node n{below[s].box, static_cast<int32_t>(s), static_cast<int32_t>(e - s)};
                for (size_t k = s + 1; k < e; ++k)
                    n.box = Hull(n.box, below[k].box);
                up.push_back(n);
            }
            m_levels.push_back(std::move(up));
        }
    }
    // hit(position in m_tall) for each record kept aside whose box meets the window.
    template <class Hit>
    void SearchTree(const Box& window, Hit hit) const
    {
        // Walks down from the root with a stack of its own and leaves out every subtree whose hull
        // misses the window. The tree must not be empty, or top would be -1. The callback must not
        // start another search on this object, since the stack is shared.
        m_stack.clear();
        const int top = static_cast<int>(m_levels.size()) - 1;
        m_stack.push_back({top, 0});
        while (!m_stack.empty()) {
            const auto [level, k] = m_stack.back();
            m_stack.pop_back();
            const Node& n = m_levels[static_cast<size_t>(level)][static_cast<size_t>(k)];
            if (!n.box.Meets(window))
                continue;
            for (int32_t c = n.first; c < n.first + n.count; ++c) {
                if (level > 0) {
                    m_stack.push_back({level - 1, c});
                    continue;
                }
                const int32_t at = m_order[static_cast<size_t>(c)];
                // A leaf's box is the hull of up to 16 records, so a window can meet the leaf and
                // still miss the record.
                if (m_tallBoxes[static_cast<size_t>(at)].Meets(window))
                    hit(at);
            }
        }
    }

    // The bottom of band 0, which is the lowest box bottom of all records taken.
    int64_t m_y0 = 0;
    int64_t m_height = 1;
    int m_bandCount = 0;
    bool m_treeAside = true;
    std::vector<int32_t> m_first;  // per band its first member, and the end
    std::vector<int32_t> m_members;
    std::vector<int32_t> m_tall;  // the records kept aside, in index order
    std::vector<Box> m_tallBoxes;  // their boxes, by position in m_tall
    std::vector<uint8_t> m_tallFromX;  // 1: kept aside only for its width (a band would hold it)
    int64_t m_widest = 0;  // the widest box of a band's record
    std::vector<std::vector<Node>> m_levels;  // the tree over them: leaves first, the root last
    std::vector<int32_t> m_order;  // positions in m_tall, leaf by leaf
    // Scratch for SearchTree, kept between calls so that a search need not allocate. It holds
    // pairs of level and node number.
    mutable std::vector<std::pair<int, int32_t>> m_stack;
    mutable std::vector<size_t> m_runs;  // the end of each run of the answer
};

namespace {

constexpr int kDrcCommand = 2330;
constexpr int kSweepTolerance = 635000;  // 0.25 inch
constexpr uint32_t kViaFlag = 0x80000000u;
constexpr uint32_t kNoCompareFlag = 0x800;
constexpr uint32_t kNoCoincidentFlag = 0x100000;
constexpr uint64_t kNoItemKey = UINT64_MAX;  // a record's key not taken yet

// The layer's ID fills the upper half and the item's id the lower: ID 3 and item 7 give
// 0x300000007. Items with the same id on two layers therefore stay apart. A null item gives 0, and
// an item without a layer has 0 in the upper half.
uint64_t ItemKey(CDbItem* item)
{
    if (!item)
        return 0;
    const CLayer* layer = item->GetLayer();
    const uint64_t layerId = layer ? layer->ID : 0;
    return (layerId << 32) | item->GetUniqueId();
}

bool IsVia(const CDbItem* item) { return item && (item->GetFlags() & kViaFlag) != 0; }

// Both items must carry the flag. An item with it is still compared with one that has none.
bool BothNoCompare(const CDbItem* a, const CDbItem* b)
{
    return a && b && (a->GetFlags() & kNoCompareFlag) && (b->GetFlags() & kNoCompareFlag);
}

// Nets: a record without a net is compared with everything, items of one named net never.
bool DifferentNets(const CPadRec& a, uint64_t otherNet) { return a.net == 0 || a.net != otherNet; }

using DrcBox = CDrcYBands::Box;

DrcBox PadBox(const CPadRec& p, const tagAPINFO* table, int64_t grow)
{
    // The code is held to the range 0 to kDCodeCount, so the table must have kDCodeCount + 1
    // entries. The context's copy is made that long.
    const tagAPINFO& a = table[std::clamp(p.code, 0, kDCodeCount)];
    return {p.x - a.width / 2 - grow, p.y - a.height / 2 - grow, p.x + a.width / 2 + grow, p.y + a.height / 2 + grow};
}

DrcBox SegmentBox(const CPadRec& s, int64_t grow)
{
    // A segment kept in a CPadRec has its first end in x and y and its second in layer and tool.
    // The fields are reused this way throughout the trace checks, so layer is not a layer number
    // here.
    return {std::min<int64_t>(s.x, s.layer) - grow, std::min<int64_t>(s.y, s.tool) - grow,
            std::max<int64_t>(s.x, s.layer) + grow, std::max<int64_t>(s.y, s.tool) + grow};
}

// A segment's ends grown by its D-code's width along x and height along y: what Trace/Trace
// compares with a window.
DrcBox TraceBox(const CDrawRec& d, const CDrawEndRec& end, const tagAPINFO* table)
{
    // Grown by the whole width and height, not by half, so the box is larger than the drawn trace.
    // Passing this test makes a segment a candidate and nothing more.
    const tagAPINFO& a = table[std::clamp(d.code, 0, kDCodeCount)];
    return {std::min<int64_t>(d.x, end.x) - a.width, std::min<int64_t>(d.y, end.y) - a.height,
            std::max<int64_t>(d.x, end.x) + a.width, std::max<int64_t>(d.y, end.y) + a.height};
}

int CodeWidth(const tagAPINFO* table, int code) { return table[std::clamp(code, 0, kDCodeCount)].width; }
int CodeHeight(const tagAPINFO* table, int code) { return table[std::clamp(code, 0, kDCodeCount)].height; }

// Gives -1 both for a missing table and for a type no layer has; the context keeps that value and
// tests it before a mask or border is used.
int FirstLayerOfType(CLayerTable* table, int type)
{
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (CLayer* l = table->GetLayer(n); l && l->Type == type)
            return n;
    return -1;
}

// The analysis checks the run carries out.
constexpr int kBuiltChecks[] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 45, 46, 47, 48, 49, 50, 53, 54, 55,
                                56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75};

int ChordAngleSetting()
{
    // Zero or a negative setting is replaced by 2000, so the result is above zero.
    const int v = AppSettings().GetInt("Analysis", "Chord Angle", 2000);
    return v > 0 ? v : 2000;
}

// Read by MeasureAnalysisGap, a free function that has no context to ask. The constructor of
// CDrcContext sets it and the destructor puts 2000 back, so gaps measured outside a run use 2000
// and not the last run's setting.
thread_local int drcChordAngle = 2000;

}  // namespace


namespace {

// Extents with the aperture sizes, whatever the extents switch says, while this lives.
struct DrcTrueSizeExtents {
    // The old state is kept in the object, so these scopes can be nested and are undone on an
    // exception as well. It should live just around the GetExtents calls, since the switch is not
    // tied to one item.
    bool was = GetTrueSizeExtents();
    DrcTrueSizeExtents() { SetTrueSizeExtents(true); }
    ~DrcTrueSizeExtents() { SetTrueSizeExtents(was); }
    DrcTrueSizeExtents(const DrcTrueSizeExtents&) = delete;
    DrcTrueSizeExtents& operator=(const DrcTrueSizeExtents&) = delete;
};

}  // namespace

// The items of a layer by their left edge, for the searches around drills and clear items: those
// whose extents meet a box, in layer order (a clear item cuts only what lies under it).
class CDrcItemsByX {
public:
    // Takes a snapshot: boxes and item pointers are read once and not refreshed. It must be thrown
    // away when the layer's items change or another layer becomes current. Slots without a live
    // item are left out.
    explicit CDrcItemsByX(CLayer& layer)
    {
        const DrcTrueSizeExtents trueSize;
        for (int64_t k = 0, c = layer.GetSlotCount(); k < c; ++k) {
            CItemSlot* slot = layer.GetSlot(k);
            if (!slot || !slot->HasLiveItem())
                continue;
            const TRct<int> box = slot->item->GetExtents();
            m_items.push_back({box, slot->item, k});
            // The subtraction is done in 64 bits, as the width of a box across most of the int
            // range would not fit an int.
            m_widest = std::max<int64_t>(m_widest, int64_t(box.x2) - box.x1);
        }
        std::sort(m_items.begin(), m_items.end(), [](const Placed& a, const Placed& b) { return a.box.x1 < b.box.x1; });
    }
    template <class Keep>
    void Collect(int64_t l, int64_t b, int64_t r, int64_t t, std::vector<CDbItem*>& out, Keep keep) const
    {
        // Only left edges are sorted, so an item reaching in from the left has to be allowed for.
        // With a widest item of 300 and l = 1000 the walk starts at left edge 700 and ends once
        // left edges pass r. The box's own edges count as met.
        m_found.clear();
        auto from = std::lower_bound(m_items.begin(), m_items.end(), l - m_widest,
                                     [](const Placed& p, int64_t x) { return p.box.x1 < x; });
        for (auto p = from; p != m_items.end() && p->box.x1 <= r; ++p)
            if (p->box.x2 >= l && p->box.y1 <= t && p->box.y2 >= b && keep(p->item))
                m_found.push_back(&*p);
        // Puts the items back in drawing order, because the callers build polygons from them and a
        // clear item cuts what came before it.
        std::sort(m_found.begin(), m_found.end(), [](const Placed* x, const Placed* y) { return x->slot < y->slot; });
        out.clear();
        for (const Placed* p : m_found)
            out.push_back(p->item);
    }

private:
    struct Placed {
        TRct<int> box;
        CDbItem* item;
        int64_t slot;
    };
    std::vector<Placed> m_items;
    // Scratch of Collect, so one object serves one search at a time.
    mutable std::vector<const Placed*> m_found;
    int64_t m_widest = 0;
};

// DrcChecksBuilt uses this to refuse a pass with a selected check that would otherwise be skipped
// in silence. A new check has to be added to kBuiltChecks as well as to the code that runs it.
bool IsBuiltDrcCheck(int checkType)
{
    return std::find(std::begin(kBuiltChecks), std::end(kBuiltChecks), checkType) != std::end(kBuiltChecks);
}

// ---------------------------------------------------------------------------------------
// reported pairs

size_t CReportedPairList::KeyHash::operator()(const Key& k) const
{
    // Folds in the kind and then the two keys one after the other, so the same two items reported
    // under different kinds normally land in different places. Equal keys give equal hashes, as
    // the container requires.
    uint64_t h = static_cast<uint64_t>(k.kind) * 0x9E3779B97F4A7C15ull;
    h ^= k.low + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= k.high + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
}

uint64_t CReportedPairList::ItemKeyOf(CDbItem* item) { return ItemKey(item); }

void CReportedPairList::Add(int kind, CDbItem* a, CDbItem* b) { Add(kind, ItemKey(a), ItemKey(b)); }

bool CReportedPairList::Contains(int kind, CDbItem* a, CDbItem* b) const
{
    return Contains(kind, ItemKey(a), ItemKey(b));
}

int MeasureAnalysisGap(const CDbItem* a, const CDbItem* b)
{
    // A missing item counts as a gap of 0. Otherwise the distance is held to the int range before
    // it is rounded, because converting a larger double to int would be undefined.
    if (!a || !b)
        return 0;
    CItemGap gap;
    gap.arcStep = drcChordAngle;
    MeasureItemGap(gap, a, b);
    return static_cast<int>(std::lround(std::clamp(gap.distance, double(INT_MIN), double(INT_MAX))));
}

// Gives the copper left between a drill and the edge of the flash around it. INT_MAX means that
// the drill centre is not over the flash, and 0 stands for a flash without an aperture or a Moire.
// A negative ring means that the hole reaches past the edge.
int AnnularRing(const CDbItem& flash, const TPt<int>& drillCentre, int drillSize)
{
    const CAperture* ap = flash.GetAperture(flash.GetDCodeValue());
    if (!ap || ap->GetShapeType() == ApShapeMoire)
        return 0;
    int64_t width = ap->GetWidth(), height = ap->GetHeight();
    // A thermal counts only inside its ring, whose width is taken off on both sides.
    if (const auto* thermal = dynamic_cast<const CApThermal*>(ap)) {
        width -= 2 * int64_t(thermal->GetRingWidth());
        height -= 2 * int64_t(thermal->GetRingWidth());
    }
    const int64_t b = width / 2, a = height / 2;
    const TPt<int> at = flash.GetLocation();
    const int64_t dx = int64_t(drillCentre.x) - at.x, dy = int64_t(drillCentre.y) - at.y;
    // The low edges belong to the flash and the high ones do not: for a width of 100, dx = -50 is
    // inside and dx = 50 is outside.
    if (dx < -b || dx >= b || dy < -a || dy >= a)
        return INT_MAX;
    // For a round flash 100 wide and a drill of 60 set off by (3, 4), inner is 50 - 30 = 20 and
    // the ring is 20 - 5 = 15. Other shapes are taken by axis: 200 by 100 with a drill of 40 set
    // off by (10, 5) gives the smaller of 80 - 10 = 70 and 50 - 5 - 20 = 25.
    const int64_t inner = b - drillSize / 2;
    int64_t ring;
    if (ap->GetShapeType() == ApShapeRound || ap->GetShapeType() == ApShapeSquare)
        ring = inner - std::llround(std::hypot(double(dx), double(dy)));
    else
        ring = std::min(inner - std::llabs(dx), a - std::llabs(dy) - drillSize / 2);
    // Both ends stop one short of the int limits, so a measured ring cannot be mistaken for the
    // INT_MAX that means no overlap.
    return static_cast<int>(std::clamp<int64_t>(ring, INT_MIN + 1, INT_MAX - 1));
}

// ---------------------------------------------------------------------------------------
// context

CDrcContext::CDrcContext(CAnalysisSetup& setup)
    : m_setup(setup), m_pass(*setup.GetCurrentPass()), m_table(GetLayerTable())
{
    // The initialisers above dereference the setup's current pass and use the layer table, so both
    // must exist before a context is made; RunDesignRuleChecks tests them first.
    m_chordAngle = ChordAngleSetting();
    drcChordAngle = m_chordAngle;
    m_flags = setup.flags;
    // A copy: the list drops its table whenever an aperture is set, which drawing a highlight does.
    const tagAPINFO* info = m_table->GetApertureList()->GetInfoTable();
    // The entry at index kDCodeCount is copied too, since the clamped look-ups can reach it.
    // m_apertures points into this vector, so the vector must not change size while the context
    // lives.
    m_apertureCopy.assign(info, info + kDCodeCount + 1);
    m_apertures = m_apertureCopy.data();
    // Stored in the setup and not in the context, because RunAnalysisFrame reads it after the
    // context is gone to show the border layer.
    setup.borderLayer = FirstLayerOfType(m_table, LT_BORDER);
    const int ruleChecks[4] = {32, 33, 34, 35};
    // m_limits holds the limits of checks 32, 33, 34 and 35 in that order. Each is 10 units below
    // the rule, so a gap short of the rule by no more than that passes: a rule of 25400, which is
    // 0.01 inch, becomes 25390. A check missing from the pass has rule 0 and so a limit of -10.
    for (int i = 0; i < 4; ++i)
        m_limits[i] = Rule(ruleChecks[i]) - 10;
    m_excludeVias = AppSettings().GetInt("DRC", "PadChecksExcludeVias", 0) != 0;

    // Made only if pads, traces or vias are to be checked against the border and there is a border
    // layer. Otherwise m_border stays null, and the checks test it before they look for a segment.
    if ((Enabled(35) || Enabled(63)) && setup.borderLayer >= 0) {
        m_border =
            std::make_unique<CSortedLayerItems>(m_table->GetLayer(setup.borderLayer), SLI_NO_PADS, kSweepTolerance);
        for (int i = 0; i < m_border->drawCount; ++i) {
            const CDrawRec& d = m_border->draws[static_cast<size_t>(i)];
            CPadRec seg;
            d.ToSegment(m_border->ends[static_cast<size_t>(d.endIndex)], d.endIndex, seg);
            m_borderSegments.push_back(seg);
        }
        // One mark per border segment, set once the segment's item has been reported. The marks
        // last for the whole run and not just for a layer, so the border is copied to the
        // highlight layer once.
        m_borderMarks.assign(m_borderSegments.size(), 0);
    }
    m_topMask = FirstLayerOfType(m_table, LT_MASK_TOP);
    m_bottomMask = FirstLayerOfType(m_table, LT_MASK_BOT);
    bool needsDrills = false;
    // Lists the checks that need drill data. A drill check missing here would find m_drills null
    // when it runs alone, and ForEachLayerDrill would then visit nothing and report success.
    for (int type : {39, 47, 48, 40, 41, 42, 53, 54, 66, 64, 65, 69, 70, 45, 46})
        needsDrills = needsDrills || Enabled(type);
    if (needsDrills) {
        m_drills = std::make_unique<CDrillData>(m_table);
        m_drills->keepExtra = true;
        // Works on a copy of the first netlist settings, so that the pass's own drill layer can be
        // put in without changing the design's.
        tagNETLIST_SETTINGS settings = GetDesignEnv().Netlists[0];
        settings.DrillLayer = m_pass.drillLayer;
        m_drills->Build(&settings);
    }
    SetPromptText("working...");
    m_progress = BeginProgress("");
}

CDrcContext::~CDrcContext()
{
    // Puts back the chord angle for gap measurements made outside a run and drops the polygon
    // caches the table holds. This also happens when an abort leaves the run by an exception.
    drcChordAngle = 2000;
    if (m_table)
        m_table->DiscardPolygonCaches();
    EndProgress(m_progress);
}

void CDrcContext::ShowProgress(const std::string& caption)
{
    // The handle that comes back replaces the old one, so the destructor ends the progress display
    // now in use.
    m_progress = RestartProgress(m_progress, caption.c_str());
}

void CDrcContext::VisitRecord()
{
    // Called once per record in the long loops, which gives the abort check its regular turn. The
    // percentage is capped at 100 because the total is an estimate and more records may be visited
    // than were counted. StartProgress keeps the total at 1 or more, so the division is sound.
    CheckAbort();
    ++m_progressCount;
    SetProgressPos(m_progress, static_cast<int>(std::min<uint64_t>(m_progressCount * 100 / m_progressTotal, 100)));
}

size_t CDrcContext::DrillsReaching(int layerNumber) const
{
    size_t n = 0;
    if (m_drills) {
        CDrillDataIterator it(*m_drills, layerNumber);
        for (tagDRILLDATAENTRY* e = it.Current(); e; e = it.Next())
            n += e->points.size();
    }
    return n;
}

void CDrcContext::StartProgress(int layerNumber)
{
    // Estimates how many records the enabled checks will visit, in three cases: drill layers for a
    // negative number, drills only for a plane or without an index, and otherwise the sum over the
    // pad, trace and drill checks. It reads m_planeMode, m_index and m_layer, so these must be set
    // before the call. A wrong estimate only makes the bar uneven.
    m_progressCount = 0;
    uint64_t total = 0;
    auto any = [this](std::initializer_list<int> types) {
        return std::any_of(types.begin(), types.end(), [this](int t) { return Enabled(t); });
    };
    if (layerNumber < 0) {
        if (any({39, 47, 48}))
            total += DrillsReaching(-1);
        if (m_topMask >= 0)
            total += DrillsReaching(m_topMask) * ((Enabled(53) ? 1 : 0) + (Enabled(69) ? 1 : 0));
        if (m_bottomMask >= 0)
            total += DrillsReaching(m_bottomMask) * ((Enabled(54) ? 1 : 0) + (Enabled(70) ? 1 : 0));
    } else if (m_planeMode || !m_index) {
        for (int t : {40, 41, 42, 64, 65, 66})
            total += Enabled(t) ? DrillsReaching(layerNumber) : 0;
    } else {
        const uint64_t pads = static_cast<uint64_t>(std::max(m_index->padCount, 0));
        const uint64_t draws = static_cast<uint64_t>(std::max(m_index->drawCount, 0));
        const bool top = m_layer->Type == LT_TOP, bottom = m_layer->Type == LT_BOTTOM;
        total += any({32, 35, 36, 45}) ? pads : 0;
        total += any({60, 61, 63, 75}) ? pads : 0;
        total += Enabled(33) ? draws : 0;
        total += Enabled(62) ? draws : 0;
        total += any({34, 35, 37}) ? draws : 0;
        for (int t : {40, 42, 64, 66, 46})
            total += Enabled(t) ? DrillsReaching(layerNumber) : 0;
        total += top && m_topMask >= 0 ? pads * ((any({49, 55}) ? 1 : 0) + (any({67, 73}) ? 1 : 0)) : 0;
        total += bottom && m_bottomMask >= 0 ? pads * ((any({50, 56}) ? 1 : 0) + (any({68, 74}) ? 1 : 0)) : 0;
        total += Enabled(38) ? pads + draws : 0;
    }
    m_progressTotal = std::max<uint64_t>(total, 1);
}

bool CDrcContext::OutsideWindow(const CDbItem* item) const
{
    // False outside window mode and for a null item, so callers can ask without testing either
    // first.
    return (m_flags & CAnalysisSetup::kWindowMode) && item && !item->HitTestRect(m_setup.window, true);
}

bool CDrcContext::Enabled(int checkType) const
{
    // The check must be in the pass, selected and active. Asking for an unknown type is allowed
    // and gives false.
    const CAnalysisCheck* c = m_pass.FindCheck(checkType);
    return c && c->selected && c->IsActive();
}

int CDrcContext::Rule(int checkType) const
{
    // Gives 0 if the pass lacks the check or it is not a CDrcCheck. Callers that take 10 off then
    // get a negative limit.
    const auto* c = dynamic_cast<const CDrcCheck*>(m_pass.FindCheck(checkType));
    return c ? c->spacing : 0;
}

// Asked before an error object is made, so a run stops at the maximum. A check that finds the cap
// reached returns false, and CheckLayer then leaves out the rest of its checks.
bool CDrcContext::BelowCap() { return m_setup.CountErrors() < m_setup.maxErrors; }

bool CDrcContext::BreaksSpacing(int gap, int limit) const
{
    // Without the well-behaved switch touching and overlapping items are not spacing errors: the
    // edge test lets some through (a trace running into a square pad crosses its edges).
    if (!(m_flags & CAnalysisSetup::kWellBehaved) && gap <= 0)
        return false;
    // A gap equal to the limit passes: with a limit of 490 a gap of 489 breaks the rule and 490
    // does not. With the well-behaved switch on, zero and negative gaps reach this test and count
    // as too close to any positive limit.
    return gap < limit;
}

namespace {

// Must stay a power of two, because ClearPairSlot cuts the hash down with a mask.
constexpr size_t kClearPairSlots = size_t(1) << 16;

size_t ClearPairSlot(int kind, const CDbItem* a, const CDbItem* b)
{
    // Hashes the two addresses and the kind to one slot. The order of the items matters, so a pair
    // asked for the other way round is normally looked up elsewhere and measured again.
    const uint64_t first = reinterpret_cast<uintptr_t>(a), second = reinterpret_cast<uintptr_t>(b);
    uint64_t h = (first * 0x9E3779B97F4A7C15ull) ^ (second + 0x632BE59BD9B4E019ull + (first << 6) + (first >> 2));
    h ^= static_cast<uint64_t>(kind) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return static_cast<size_t>(h & (kClearPairSlots - 1));
}

}  // namespace

bool CDrcContext::KnownClear(int kind, const CDbItem* first, const CDbItem* second) const
{
    if (plainSweep || m_clearPairs.empty())
        return false;
    // A slot holds one pair, and a later pair with the same slot replaces it. Comparing the kind
    // and both pointers keeps a collision from passing as a hit; a lost entry costs a repeated
    // measurement and nothing else.
    const ClearPair& c = m_clearPairs[ClearPairSlot(kind, first, second)];
    return c.kind == kind && c.first == first && c.second == second;
}

void CDrcContext::RememberClear(int kind, const CDbItem* first, const CDbItem* second)
{
    if (plainSweep)
        return;
    // The table is allocated when the first clear pair of a layer is found. CheckLayer empties it
    // for each layer, which also drops the item pointers it holds.
    if (m_clearPairs.empty())
        m_clearPairs.resize(kClearPairSlots);
    m_clearPairs[ClearPairSlot(kind, first, second)] = ClearPair{first, second, kind};
}

uint64_t CDrcContext::PadKey(int i)
{
    // Keys are worked out on first use and then kept, since most records are never part of a close
    // pair. kNoItemKey marks one not yet taken.
    uint64_t& k = m_padKeys[static_cast<size_t>(i)];
    if (k == kNoItemKey)
        k = ItemKey(m_index->pads[static_cast<size_t>(i)].item);
    return k;
}

uint64_t CDrcContext::DrawKey(int i)
{
    uint64_t& k = m_drawKeys[static_cast<size_t>(i)];
    if (k == kNoItemKey)
        k = ItemKey(m_index->draws[static_cast<size_t>(i)].item);
    return k;
}

bool CDrcContext::ExcludesVia(const CDbItem* item) const { return m_excludeVias && IsVia(item); }

const CDrcItemsByX& CDrcContext::PlacedItems()
{
    // Built on first use for the layer in m_layer. Whatever changes m_layer has to reset m_placed,
    // or the next search would answer with another layer's items.
    if (!m_placed)
        m_placed = std::make_unique<CDrcItemsByX>(*m_layer);
    return *m_placed;
}

bool CDrcContext::IsLegalShort(const CDbItem* a, const CDbItem* b, uint64_t netA, uint64_t netB) const
{
    // The short is accepted if either item is known for it with these two nets. The usual case, no
    // list of legal shorts, is settled first.
    const CExternalNets* nets = GetExternalNets();
    if (!nets || nets->LegalShorts().empty())
        return false;
    return (a && nets->IsLegalShort(*a, netA, netB)) || (b && nets->IsLegalShort(*b, netA, netB));
}

int CDrcContext::MeasurePairGap(CDbItem* first, CDbItem* second, int limit)
{
    return m_layerHasClears ? MeasureGapWithClears(first, second, limit) : MeasureAnalysisGap(first, second);
}

int CDrcContext::MeasureGapWithClears(CDbItem* first, CDbItem* second, int limit)
{
    if (!first || !second)
        return 0;
    // A is the item drawn later: the clear items after it cut it; those after B cut B.
    CDbItem* a = first->GetStoreIndex() >= second->GetStoreIndex() ? first : second;
    CDbItem* b = a == first ? second : first;
    TRct<int> box;
    {
        const DrcTrueSizeExtents trueSize;
        box = a->GetExtents();
    }
    std::vector<CDbItem*> clears;
    // Looks for clear items within limit of A's box and gets them in layer order. Where there are
    // none, the plain measurement serves and the polygons need not be built.
    PlacedItems().Collect(int64_t(box.x1) - limit, int64_t(box.y1) - limit, int64_t(box.x2) + limit,
                          int64_t(box.y2) + limit, clears, [](const CDbItem* i) { return i->IsClear(); });
    if (clears.empty())
        return MeasureAnalysisGap(a, b);
    std::unique_ptr<CZandroPolyList> x = MakePolyListWithFollowing(*a, clears);
    std::unique_ptr<CZandroPolyList> y = MakePolyListWithFollowing(*b, clears);
    // An item cut away entirely leaves nothing to be too close.
    if (!x || !y || x->IsEmpty() || y->IsEmpty())
        return limit;
    CZandroPt onY, onX;
    const double d = y->DDist(*x, onY, onX);
    // Written as a negated comparison so that a NaN is caught together with a huge distance.
    // Returning limit itself means not too close, as BreaksSpacing asks for less than the limit.
    if (!(d < 1e300))
        return limit;
    return static_cast<int>(std::lround(std::clamp(d, double(INT_MIN + 1), double(INT_MAX))));
}

void CDrcContext::AddError(CAnalysisError* e, CDbItem* a, CDbItem* b)
{
    // The error's extents cover whichever of the two items are given; checks that report a single
    // item pass null for the other. The pointer then goes to the pass's error list and is not
    // deleted here.
    TRct<int> r = TRct<int>::Empty();
    if (a)
        r.Cover(a->GetExtents());
    if (b)
        r.Cover(b->GetExtents());
    e->SetExtents(r);
    m_pass.Errors().Append(e);
}

void CDrcContext::CopyToHighlight(const CDbItem* item, const CPadRec* segment)
{
    // Does nothing without a highlight layer. If a segment is given, just that piece of the trace
    // is drawn and not the whole item; a Gerber item becomes a flash of its own D-code.
    CLayer* hili = m_setup.HighlightLayerRecord();
    if (!hili || !item)
        return;
    if (segment) {
        hili->AddDraw(TPt<int>(segment->x, segment->y), TPt<int>(segment->layer, segment->tool), segment->code, 0, 0, 0,
                      false);
        return;
    }
    if (item->IsGerber()) {
        hili->AddFlash(item->GetLocation(), item->GetDCodeValue(), 0, 0, 0, false);
        return;
    }
    // NC items: a round thru-hole D-code of their size.
    const int d =
        m_table->GetApertureList()->FindOrAddShape(ApShapeRound, item->GetWidth(), 0, ApTypeThruHole, -1, true);
    // No D-code could be found or added for this size, so the item is left out of the highlight;
    // its error is not affected.
    if (d < 0)
        return;
    if (item->GetType() == ITEM_SLOT) {
        const TLine<int> seg = item->GetSegment();
        hili->AddDraw(seg.p1, seg.p2, d, 0, 0, 0, false);
    } else {
        hili->AddFlash(item->GetLocation(), d, 0, 0, 0, false);
    }
}

void CDrcContext::MarkPad(size_t i)
{
    // The mark makes sure a pad is highlighted once however many errors it has. The pair tests
    // also use it as a cheap first question: a pair is looked up among the reported ones only when
    // both sides are marked.
    if (m_padMarks[i])
        return;
    m_padMarks[i] = 1;
    CopyToHighlight(m_index->pads[i].item, nullptr);
}

void CDrcContext::MarkTrace(size_t i)
{
    // As for pads, the mark allows one copy per segment. It must be called before MarkItemTraces
    // for the same item, because that sets this mark too and the segment would then not be copied.
    if (m_drawMarks[i])
        return;
    m_drawMarks[i] = 1;
    const CDrawRec& d = m_index->draws[i];
    CPadRec seg;
    d.ToSegment(m_index->ends[static_cast<size_t>(d.endIndex)], d.endIndex, seg);
    CopyToHighlight(d.item, &seg);
}

void CDrcContext::MarkItemTraces(const CDbItem* item)
{
    // The segments by item, sorted once a layer: an error must not walk every segment.
    const std::less<const CDbItem*> before;
    auto itemOf = [this](int32_t i) -> const CDbItem* { return m_index->draws[static_cast<size_t>(i)].item; };
    // Built at the first error of a layer. Pointers are compared through std::less, which orders
    // unrelated addresses where the plain operator gives no such promise.
    if (m_drawsByItem.empty() && m_index->drawCount > 0) {
        m_drawsByItem.resize(static_cast<size_t>(m_index->drawCount));
        std::iota(m_drawsByItem.begin(), m_drawsByItem.end(), 0);
        std::sort(m_drawsByItem.begin(), m_drawsByItem.end(),
                  [&](int32_t a, int32_t b) { return before(itemOf(a), itemOf(b)); });
    }
    auto from = std::lower_bound(m_drawsByItem.begin(), m_drawsByItem.end(), item,
                                 [&](int32_t i, const CDbItem* v) { return before(itemOf(i), v); });
    // Sets marks without copying anything to the highlight layer. An item counts as reported as a
    // whole, so its other segments take part in the reported-pair look-up as well.
    for (auto i = from; i != m_drawsByItem.end() && itemOf(*i) == item; ++i)
        m_drawMarks[static_cast<size_t>(*i)] = 1;
}

void CDrcContext::BuildBands()
{
    int maxRule = 0;
    for (int type : {32, 33, 34, 60, 61, 62})
        if (Enabled(type))
            maxRule = std::max(maxRule, Rule(type));
    // The band height follows the largest record and rule, so an ordinary window touches only a
    // few bands. With a largest pad of 1000 and a largest rule of 200, reach is 1400 and the
    // height 2800, unless the grid cell is larger.
    const int64_t reach = std::max<int64_t>(m_index->largestPad, m_index->largestDraw) + 2 * int64_t(maxRule);
    const int64_t height = std::max<int64_t>(2 * reach, kGridCellSize);
    m_padBands = std::make_unique<CDrcYBands>();
    m_drawBands = std::make_unique<CDrcYBands>();
    // Only flashed pads take part in the pair tests; a pad's window is its D-code box.
    // Each record's box is the one the pair tests compare with the window: a pad's D-code box, a
    // segment's ends grown by its D-code's width and height.
    m_padBands->Build(
        m_index->padCount, height,
        [this](int i, DrcBox& box) {
            const CPadRec& q = m_index->pads[static_cast<size_t>(i)];
            if (!(q.kind & PADREC_POINT) || q.IsNC())
                return int(CDrcYBands::kLeaveOut);
            box = PadBox(q, m_apertures, 0);
            return int(CDrcYBands::kInBands);
        },
        !plainSweep);
    // The trace bands exist but stay empty if check 34 is off. Only the trace to trace part of
    // CheckTraces searches them, and it is skipped in that case.
    if (!Enabled(34))
        return;
    // A segment's box is its ends grown by its D-code's height.
    m_drawBands->Build(
        m_index->drawCount, height,
        [this](int i, DrcBox& box) {
            const CDrawRec& u = m_index->draws[static_cast<size_t>(i)];
            const CDrawEndRec& end = m_index->ends[static_cast<size_t>(u.endIndex)];
            box = TraceBox(u, end, m_apertures);
            // Longer along x than the step: no start along x bounds it.
            const bool wide = std::llabs(int64_t(end.x) - u.x) > m_index->step;
            // A wide segment goes to the records kept aside, because the fromX that CheckTraces
            // gives allows for just one step between a segment's start and its end.
            return int(wide ? CDrcYBands::kAlways : CDrcYBands::kInBands);
        },
        !plainSweep);
}

bool CDrcContext::CheckLayer(int layerNumber)
{
    m_layer = m_table->GetLayer(layerNumber);
    if (!m_layer)
        return true;
    // Selects how the drill checks read the layer: on a negative plane the items are openings, so
    // DistanceToItems has to turn them into copper first.
    m_planeMode = m_layer->Type == LT_PLANE_NEG;
    if (m_planeMode) {
        StartProgress(layerNumber);
        return CheckPlaneLayer();
    }
    // Of the setup's switches the select-group one is an option of the index here, and the
    // window: the index takes only the items the window search marked.
    uint32_t options = (m_flags & CAnalysisSetup::kIgnoreSelGroup) | SLI_SKIP_CLEAR;
    if (m_flags & CAnalysisSetup::kWindowMode)
        options |= SLI_BROWSE_FILTERED;
    // In window mode the index takes the slots marked by MarkWindowItems, so RunPass must have
    // marked this layer already. Clear items are left out as records; they come back through
    // PlacedItems when a gap is measured.
    m_index = std::make_unique<CSortedLayerItems>(m_layer, options, kSweepTolerance);
    m_layerHasClears = m_layer->HasClearItems();
    m_drawsByItem.clear();
    BuildBands();
    // These four lists run parallel to the index's pads and draws, and have to be sized anew
    // whenever the index is rebuilt.
    m_padMarks.assign(static_cast<size_t>(m_index->padCount), 0);
    m_drawMarks.assign(static_cast<size_t>(m_index->drawCount), 0);
    m_padKeys.assign(static_cast<size_t>(m_index->padCount), kNoItemKey);
    m_drawKeys.assign(static_cast<size_t>(m_index->drawCount), kNoItemKey);
    m_clearPairs.clear();
    StartProgress(layerNumber);
    // The reported pairs are needed only within one group of checks, so the list is emptied
    // between the groups to keep it small.
    pairs.Clear();
    bool ok = true;
    // From here on ok turns false when a check hits the error cap, and every later check is then
    // skipped. The clean-up at the end still runs.
    if (Enabled(32) || Enabled(35) || Enabled(36) || Enabled(45))
        ok = CheckPads();
    pairs.Clear();
    if (ok && (Enabled(60) || Enabled(61) || Enabled(63) || Enabled(75)))
        ok = CheckVias();
    pairs.Clear();
    if (ok && m_layer->Type == LT_TOP)
        ok = CheckSilkAgainstLayer(57, LT_SILK_TOP) && CheckSilkAgainstLayer(71, LT_SILK_TOP);
    if (ok && m_layer->Type == LT_BOTTOM)
        ok = CheckSilkAgainstLayer(58, LT_SILK_BOT) && CheckSilkAgainstLayer(72, LT_SILK_BOT);
    pairs.Clear();
    if (ok && Enabled(33) && m_index->drawCount > 0)
        ok = CheckPadsToTraces(false);
    pairs.Clear();
    if (ok && Enabled(62) && m_index->drawCount > 0)
        ok = CheckPadsToTraces(true);
    pairs.Clear();
    if (ok && (Enabled(34) || Enabled(35) || Enabled(37)))
        ok = CheckTraces();
    pairs.Clear();
    if (ok && Enabled(40))
        ok = CheckDrillAnnulus(40);
    if (ok && Enabled(42))
        ok = CheckDrillToCopper();
    if (ok && Enabled(64))
        ok = CheckDrillAnnulus(64);
    if (ok && Enabled(66))
        ok = CheckViaToDrill();
    // Pads against the solder mask of their side.
    const bool top = m_layer->Type == LT_TOP, bottom = m_layer->Type == LT_BOTTOM;
    if (ok && top && m_topMask >= 0 && (Enabled(49) || Enabled(55)))
        ok = CheckPadsToMask(m_topMask, 49, 55);
    if (ok && bottom && m_bottomMask >= 0 && (Enabled(50) || Enabled(56)))
        ok = CheckPadsToMask(m_bottomMask, 50, 56);
    if (ok && top && m_topMask >= 0 && (Enabled(67) || Enabled(73)))
        ok = CheckPadsToMask(m_topMask, 67, 73);
    if (ok && bottom && m_bottomMask >= 0 && (Enabled(68) || Enabled(74)))
        ok = CheckPadsToMask(m_bottomMask, 68, 74);
    if (ok && Enabled(46))
        ok = CheckIsolatedDrills();
    pairs.Clear();
    // Last: the stub check works on copies of the records in net order.
    if (ok && Enabled(38) && m_index->drawCount > 0)
        ok = CheckStubs();
    // The index, the bands and the placed items all refer to this layer's items, so they are
    // dropped before another layer is taken up.
    m_index.reset();
    m_placed.reset();
    m_padBands.reset();
    m_drawBands.reset();
    m_drawsByItem.clear();
    m_padKeys.clear();
    m_drawKeys.clear();
    m_clearPairs.clear();
    m_layer = nullptr;
    return ok;
}

bool CDrcContext::CheckPlaneLayer()
{
    // A negative plane: its items are the openings; only the drills are checked against it.
    bool ok = true;
    if (ok && Enabled(40))
        ok = CheckDrillAnnulus(40);
    if (ok && Enabled(41))
        ok = CheckDirectToPlane(41);
    if (ok && Enabled(42))
        ok = CheckDrillToCopper();
    if (ok && Enabled(64))
        ok = CheckDrillAnnulus(64);
    if (ok && Enabled(65))
        ok = CheckDirectToPlane(65);
    if (ok && Enabled(66))
        ok = CheckViaToDrill();
    m_placed.reset();
    m_layer = nullptr;
    // Switched off again, so that a later check on another layer does not take its items for
    // openings.
    m_planeMode = false;
    return ok;
}

bool CDrcContext::IsMissingDrill(const CPadRec& p)
{
    // A Moire pad is a target, never a drilled pad; without any drill data every other pad misses
    // its drill.
    const tagAPINFO& ap = m_apertures[std::clamp(p.code, 0, kDCodeCount)];
    if (ap.shape == ApShapeMoire)
        return false;
    if (!m_drills || m_drills->GetCount() == 0)
        return true;
    CDrillDataIterator it(*m_drills, p.item ? p.item->GetLayerNumber() : -1);
    for (tagDRILLDATAENTRY* e = it.Current(); e; e = it.Next()) {
        // An exact match of the position is tried first, as it is cheap and settles the common
        // case of a drill in the middle of its pad.
        CDrillLayerData lookup(m_table, *e);
        if (lookup.FindRecord(TPt<int>(p.x, p.y)))
            return false;
        // Worked out once per drill entry and stored in it; 0 means not yet known.
        if (e->largestSize == 0)
            for (const tagDRILLREC& r : e->points)
                e->largestSize = std::max(e->largestSize, r.size);
        // The points are sorted by x: only those within reach of the pad along x are measured.
        const int64_t sweep = std::max(ap.width, ap.height) / 2 + e->largestSize / 2;
        auto from = std::lower_bound(e->points.begin(), e->points.end(), int64_t(p.x) - sweep,
                                     [](const tagDRILLREC& r, int64_t x) { return r.pt.x < x; });
        for (auto it = from; it != e->points.end() && int64_t(it->pt.x) <= int64_t(p.x) + sweep; ++it) {
            const tagDRILLREC& r = *it;
            const int64_t reach = std::max(ap.width, ap.height) / 2 + r.size / 2;
            if (std::llabs(int64_t(r.pt.x) - p.x) > reach || std::llabs(int64_t(r.pt.y) - p.y) > reach)
                continue;
            // A gap below 1 means that the hole touches or overlaps the pad, so the pad counts as
            // drilled even if the centres differ.
            if (CDbItem* drill = DrillRecordItem(m_table, *e, r); drill && MeasureAnalysisGap(drill, p.item) < 1)
                return false;
        }
    }
    // When drill data exist but no drill was found, a pad whose aperture type is 1 is still not
    // reported.
    return ap.type != 1;
}

bool CDrcContext::CheckPads()
{
    auto padX = [this](int j) { return m_index->pads[static_cast<size_t>(j)].x; };
    auto padBox = [this](int j) { return PadBox(m_index->pads[static_cast<size_t>(j)], m_apertures, 0); };
    const int padCount = m_index->padCount;
    // The bands are searched by pad centre, so the search must start half the largest pad further
    // left than the window for no pad reaching in to be missed.
    const int m = m_index->largestPad / 2;
    const int padLimit = m_limits[0];
    const int minPad = Rule(36) - 10;
    for (int i = 0; i < padCount; ++i) {
        VisitRecord();
        const CPadRec& p = m_index->pads[static_cast<size_t>(i)];
        if (!(p.kind & PADREC_POINT) || p.IsNC())
            continue;
        // Comes before the via exclusion, so a via without a drill is reported even when vias are
        // left out of the other pad checks.
        if (Enabled(45) && IsMissingDrill(p)) {
            if (!BelowCap())
                return false;
            auto* e = new CDrcMissingDrillError;
            SetAnalysisItemRefFromItem(e->item, p.item);
            AddError(e, p.item, nullptr);
            MarkPad(static_cast<size_t>(i));
        }
        if (ExcludesVia(p.item))
            continue;
        if (Enabled(35) && Rule(35) != 0 && m_border) {
            const int s = FindBorderSegmentNear(p, m_limits[3]);
            // ReportBorder answers -1 for the cap, 0 for far enough and 1 for reported, which is
            // why the two cases are tested apart.
            const int reported = s >= 0 ? ReportBorder(p.item, s, Rule(35), 54) : 0;
            if (reported < 0)
                return false;
            if (reported > 0)
                MarkPad(static_cast<size_t>(i));
        }
        const int w = CodeWidth(m_apertures, p.code), h = CodeHeight(m_apertures, p.code);
        // Both sides must be too small. With a minimum of 100 a pad of 50 by 200 passes and one of
        // 50 by 80 is reported, the width being given as the actual size.
        if (Enabled(36) && w < minPad && h < minPad) {
            if (!BelowCap())
                return false;
            auto* e = new CDrcMinPadSizeError;
            e->required = minPad;
            e->actual = w;
            SetAnalysisItemRefFromItem(e->item, p.item);
            SetAnalysisItemRefLayer(e->item2, m_layer->number);
            AddError(e, p.item, nullptr);
            MarkPad(static_cast<size_t>(i));
        }
        if (!Enabled(32))
            continue;
        // From the first pad whose box can reach the window.
        m_padBands->Collect(
            PadBox(p, m_apertures, padLimit), int64_t(p.x) - w / 2 - padLimit - m, padX, padBox,
            [&](int j) { return p.EndsLeftOf(padLimit + w / 2, m_index->pads[static_cast<size_t>(j)], m); },
            m_candidates);
        // A pair turns up twice, once from each pad, and a pad also finds itself. TestPadPair
        // turns down the pad itself and a pair already reported.
        for (const int j : m_candidates) {
            const CPadRec& q = m_index->pads[static_cast<size_t>(j)];
            if (ExcludesVia(q.item))
                continue;
            if (!TestPadPair(i, j, 32, padLimit))
                return false;
        }
    }
    return true;
}

bool CDrcContext::TestPadPair(int a, int b, int kind, int limit)
{
    // The answer is true for every outcome except a reached error cap, so true does not mean that
    // the pair is too close. The tests run from cheap to dear, and only the last one measures the
    // items.
    if (a == b)
        return true;
    const CPadRec& p = m_index->pads[static_cast<size_t>(a)];
    const CPadRec& q = m_index->pads[static_cast<size_t>(b)];
    if (!(q.kind & PADREC_POINT) || q.IsNC() || !DifferentNets(p, q.net) || BothNoCompare(p.item, q.item))
        return true;
    // Just one of the boxes grows by the limit. With a limit of 90, boxes 80 apart go on to the
    // next test and boxes 100 apart are done here.
    if (!PadBox(p, m_apertures, limit).Meets(PadBox(q, m_apertures, 0)))
        return true;
    // The second key is passed as a function, so it can be worked out when it is needed.
    if (m_padMarks[static_cast<size_t>(a)] && m_padMarks[static_cast<size_t>(b)] &&
        Reported(kind, PadKey(a), [&] { return PadKey(b); }))
        return true;
    if (!EdgesCloserThan(p, q, m_apertures, m_apertures, limit, static_cast<int>(m_flags)))
        return true;
    if (IsLegalShort(p.item, q.item, p.net, q.net))
        return true;
    // EdgesCloserThan looks at the two records alone, while this measures the items and allows for
    // clear items that cut them. It has the last word on the pair and gives the value shown in the
    // error.
    const int gap = MeasurePairGap(p.item, q.item, limit);
    if (!BreaksSpacing(gap, limit))
        return true;
    if (!BelowCap())
        return false;
    {
        const uint64_t ka = PadKey(a);
        pairs.Add(kind, ka, PadKey(b));
    }
    CDrcSpacingError* e = nullptr;
    if (kind == 60)
        e = new CDrcViaToViaError;
    else if (kind == 61)
        e = new CDrcViaToPadError;
    else
        e = new CDrcPadToPadError;
    e->required = limit;
    e->actual = gap;
    SetAnalysisItemRefFromItem(e->item, p.item);
    SetAnalysisItemRefFromItem(e->item2, q.item);
    AddError(e, p.item, q.item);
    MarkPad(static_cast<size_t>(a));
    MarkPad(static_cast<size_t>(b));
    return true;
}

int CDrcContext::FindBorderSegmentNear(const CPadRec& record, int limit)
{
    // Gives the first border segment closer than the limit, not the nearest one. ReportBorder
    // measures the border item afterwards.
    for (size_t i = 0; i < m_borderSegments.size(); ++i)
        if (EdgesCloserThan(m_borderSegments[i], record, m_apertures, m_apertures, limit, kEdgeTouchMode))
            return static_cast<int>(i);
    return -1;
}

int CDrcContext::FindBorderSegmentNearTrace(const CPadRec& segment, bool skipReported)
{
    for (size_t i = 0; i < m_borderSegments.size(); ++i) {
        // Segments already reported for this trace item are passed over, so that a second border
        // item near the same trace can still be found. The mark is asked first because it is
        // cheaper than the pair look-up.
        if (skipReported && m_borderMarks[i] && pairs.Contains(35, segment.item, m_borderSegments[i].item))
            continue;
        if (EdgesCloserThan(m_borderSegments[i], segment, m_apertures, m_apertures, m_limits[3], kEdgeTouchMode))
            return static_cast<int>(i);
    }
    return -1;
}

int CDrcContext::ReportBorder(CDbItem* item, int borderIndex, int rule, int errorType)
{
    CDbItem* border = m_borderSegments[static_cast<size_t>(borderIndex)].item;
    const int gap = MeasureAnalysisGap(item, border);
    // The finder compared one segment; this measures the whole items. For a rule of 500 a gap of
    // 489 is reported and 490 is not.
    if (gap >= rule - 10)
        return 0;
    if (!BelowCap())
        return -1;
    CDrcSpacingError* e = nullptr;
    if (errorType == 64)
        e = new CDrcViaToBorderError;
    else if (errorType == 55)
        e = new CDrcTraceToBorderError;
    else
        e = new CDrcPadToBorderError;
    e->required = rule - 10;
    e->actual = gap;
    SetAnalysisItemRefFromItem(e->item, item);
    SetAnalysisItemRefFromItem(e->item2, border);
    AddError(e, item, border);
    // The border item's segments count as reported (and are copied once onto the highlight layer).
    for (size_t i = 0; i < m_borderSegments.size(); ++i)
        if (m_borderSegments[i].item == border && !m_borderMarks[i]) {
            m_borderMarks[i] = 1;
            CopyToHighlight(border, &m_borderSegments[i]);
        }
    return 1;
}

bool CDrcContext::CheckVias()
{
    auto padX = [this](int j) { return m_index->pads[static_cast<size_t>(j)].x; };
    auto padBox = [this](int j) { return PadBox(m_index->pads[static_cast<size_t>(j)], m_apertures, 0); };
    const int padCount = m_index->padCount;
    const int m = m_index->largestPad / 2;
    for (int i = 0; i < padCount; ++i) {
        const CPadRec& p = m_index->pads[static_cast<size_t>(i)];
        if (!(p.kind & PADREC_POINT) || p.IsNC() || !IsVia(p.item))
            continue;
        // Comes after the filter, so only vias are counted although StartProgress allowed for all
        // pads; the bar may end early here.
        VisitRecord();
        if (Enabled(63) && Rule(63) != 0 && m_border) {
            // Searches with the full rule, while ReportBorder decides with 10 less. The finder may
            // therefore return a segment that ends up not being reported.
            const int s = FindBorderSegmentNear(p, Rule(63));
            const int reported = s >= 0 ? ReportBorder(p.item, s, Rule(63), 64) : 0;
            if (reported < 0)
                return false;
            if (reported > 0)
                MarkPad(static_cast<size_t>(i));
        }
        const int w = CodeWidth(m_apertures, p.code), h = CodeHeight(m_apertures, p.code);
        const int minVia = Rule(75) - 10;
        if (Enabled(75) && w < minVia && h < minVia) {
            if (!BelowCap())
                return false;
            auto* e = new CDrcViaMinSizeError;
            e->required = minVia;
            e->actual = w;
            SetAnalysisItemRefFromItem(e->item, p.item);
            SetAnalysisItemRefLayer(e->item2, m_layer->number);
            AddError(e, p.item, nullptr);
            MarkPad(static_cast<size_t>(i));
        }
        // Two rounds over the same neighbours, as each kind has a rule, and so a window, of its
        // own.
        for (int kind : {60, 61}) {
            if (!Enabled(kind))
                continue;
            const int limit = Rule(kind) - 10;
            m_padBands->Collect(
                PadBox(p, m_apertures, limit), int64_t(p.x) - w / 2 - limit - m, padX, padBox,
                [&](int j) { return p.EndsLeftOf(limit + w / 2, m_index->pads[static_cast<size_t>(j)], m); },
                m_candidates);
            for (const int j : m_candidates) {
                const CPadRec& q = m_index->pads[static_cast<size_t>(j)];
                // Kind 60 keeps the neighbours that are vias and kind 61 those that are not, so a
                // pair is judged by one of the two rules only.
                if (IsVia(q.item) != (kind == 60))
                    continue;
                if (!TestPadPair(i, j, kind, limit))
                    return false;
            }
        }
    }
    return true;
}

bool CDrcContext::CheckPadsToTraces(bool vias)
{
    auto padX = [this](int j) { return m_index->pads[static_cast<size_t>(j)].x; };
    auto padBox = [this](int j) { return PadBox(m_index->pads[static_cast<size_t>(j)], m_apertures, 0); };
    const int padCount = m_index->padCount;
    if (padCount == 0)
        return true;
    const int kind = vias ? 62 : 33;
    // The full rule sets the window and the edge test; the measured gap is held against 10 less.
    // With a rule of 500 a pad 495 away is still measured, but only a gap below 490 is reported.
    const int r = Rule(kind);
    const int m = m_index->largestPad / 2;
    for (int t = 0; t < m_index->drawCount; ++t) {
        VisitRecord();
        const CDrawRec& d = m_index->draws[static_cast<size_t>(t)];
        CPadRec e;
        d.ToSegment(m_index->ends[static_cast<size_t>(d.endIndex)], d.endIndex, e);
        const int w = CodeWidth(m_apertures, e.code);
        const DrcBox window = SegmentBox(e, int64_t(r) + w / 2);
        m_padBands->Collect(
            window, window.l - m, padX, padBox,
            [&](int j) { return e.EndsLeftOf(r + w / 2, m_index->pads[static_cast<size_t>(j)], m); }, m_candidates);
        for (const int j : m_candidates) {
            const CPadRec& pad = m_index->pads[static_cast<size_t>(j)];
            // With vias set this keeps only vias; without it vias are dropped if the setting
            // excludes them from the pad checks. The two calls from CheckLayer thus use the same
            // loop for checks 33 and 62.
            if (!(pad.kind & PADREC_POINT) || pad.IsNC() || (vias ? !IsVia(pad.item) : ExcludesVia(pad.item)) ||
                !DifferentNets(e, pad.net) || BothNoCompare(pad.item, d.item))
                continue;
            if (!window.Meets(PadBox(pad, m_apertures, 0)))
                continue;
            if (m_padMarks[static_cast<size_t>(j)] && m_drawMarks[static_cast<size_t>(t)] &&
                Reported(kind, PadKey(j), [&] { return DrawKey(t); }))
                continue;
            // A trace item usually has several segments passing the same pad, but the gap is
            // measured between the whole items. Once found clear, the pair need not be measured
            // again for the next segment.
            if (KnownClear(kind, pad.item, d.item))
                continue;
            if (!EdgesCloserThan(e, pad, m_apertures, m_apertures, r, static_cast<int>(m_flags)))
                continue;
            if (IsLegalShort(pad.item, d.item, pad.net, e.net))
                continue;
            const int gap = MeasurePairGap(pad.item, d.item, r - 10);
            if (!BreaksSpacing(gap, r - 10)) {
                RememberClear(kind, pad.item, d.item);
                continue;
            }
            if (!BelowCap())
                return false;
            const uint64_t traceKey = DrawKey(t);
            pairs.Add(kind, traceKey, PadKey(j));
            CDrcSpacingError* err = vias ? static_cast<CDrcSpacingError*>(new CDrcViaToTraceError)
                                         : static_cast<CDrcSpacingError*>(new CDrcPadToTraceError);
            err->required = r - 10;
            err->actual = gap;
            SetAnalysisItemRefFromItem(err->item, pad.item);
            SetAnalysisItemRefFromItem(err->item2, d.item);
            AddError(err, pad.item, d.item);
            MarkPad(static_cast<size_t>(j));
            // The order matters: MarkTrace copies this segment to the highlight layer and
            // MarkItemTraces then marks the rest of the item. If the segment was marked before,
            // both have been done already.
            if (!m_drawMarks[static_cast<size_t>(t)]) {
                MarkTrace(static_cast<size_t>(t));
                MarkItemTraces(d.item);
            }
        }
    }
    return true;
}

bool CDrcContext::CheckTraces()
{
    const int count = m_index->drawCount;
    const int rule = Rule(34);
    // Already 10 below the rule: it is used for the window and the edge test, while the measured
    // gap is compared with rule - 10, which is the same value.
    const int L = m_limits[2];
    const int M = m_index->largestDraw / 2;
    const int minTrace = Rule(37);
    for (int t = 0; t < count; ++t) {
        VisitRecord();
        const CDrawRec& d = m_index->draws[static_cast<size_t>(t)];
        CPadRec e;
        d.ToSegment(m_index->ends[static_cast<size_t>(d.endIndex)], d.endIndex, e);
        const int width = CodeWidth(m_apertures, e.code);
        const bool stroked = d.item && d.item->IsStroked();
        // The width error is made once per item and not per segment; the pair of the item with
        // itself stands for done. For a minimum of 1000 a width of 989 is reported and 990 passes.
        // Items that are not stroked have no trace width to test.
        if (Enabled(37) && stroked && !(m_drawMarks[static_cast<size_t>(t)] && pairs.Contains(37, d.item, d.item)) &&
            width < minTrace - 10) {
            if (!BelowCap())
                return false;
            pairs.Add(37, d.item, d.item);
            auto* err = new CDrcMinTraceSizeError;
            err->required = minTrace;
            err->actual = width;
            SetAnalysisItemRefFromItem(err->item, d.item);
            SetAnalysisItemRefLayer(err->item2, m_layer->number);
            AddError(err, d.item, nullptr);
            MarkTrace(static_cast<size_t>(t));
            MarkItemTraces(d.item);
        }
        if (Enabled(35) && Rule(35) != 0 && m_border) {
            // If the segment is marked, border segments already reported with this item are
            // skipped, so the search goes on to another border item.
            const int s = FindBorderSegmentNearTrace(e, m_drawMarks[static_cast<size_t>(t)] != 0);
            const int reported = s >= 0 ? ReportBorder(d.item, s, Rule(35), 55) : 0;
            if (reported < 0)
                return false;
            if (reported > 0) {
                // One border error per trace item and border item.
                pairs.Add(35, d.item, m_borderSegments[static_cast<size_t>(s)].item);
                MarkTrace(static_cast<size_t>(t));
                MarkItemTraces(d.item);
            }
        }
        if (!Enabled(34))
            continue;
        const int h = width / 2;
        // The two ends grown by the limit and half the trace's own width. The other trace's width
        // is allowed for in its TraceBox.
        const DrcBox window = SegmentBox(e, int64_t(L) + h);
        // A segment in the bands spans at most the step along x and its box grows by its width.
        m_drawBands->Collect(
            window, window.l - 2 * int64_t(M) - m_index->step,
            [this](int j) { return m_index->draws[static_cast<size_t>(j)].x; },
            [this](int j) {
                const CDrawRec& u = m_index->draws[static_cast<size_t>(j)];
                return TraceBox(u, m_index->ends[static_cast<size_t>(u.endIndex)], m_apertures);
            },
            [&](int j) { return int64_t(L) + e.layer + h < int64_t(m_index->draws[static_cast<size_t>(j)].x) - M; },
            m_candidates);
        for (const int j : m_candidates) {
            if (j == t)
                continue;
            const CDrawRec& u = m_index->draws[static_cast<size_t>(j)];
            // Segments of one item are not compared with each other, and neither are segments of
            // one named net; a trace's joints would otherwise all count as errors.
            if (u.item == d.item || !DifferentNets(e, u.net) || BothNoCompare(d.item, u.item))
                continue;
            const CDrawEndRec& uEnd = m_index->ends[static_cast<size_t>(u.endIndex)];
            if (!window.Meets(TraceBox(u, uEnd, m_apertures)))
                continue;
            if (m_drawMarks[static_cast<size_t>(t)] && m_drawMarks[static_cast<size_t>(j)] &&
                Reported(34, DrawKey(t), [&] { return DrawKey(j); }))
                continue;
            // Measured through other segments of the two items and clear: so it would be again.
            if (KnownClear(34, d.item, u.item))
                continue;
            // The edge test works on segments in CPadRec form; building that form is left until
            // the cheaper tests have passed.
            CPadRec ue;
            u.ToSegment(uEnd, u.endIndex, ue);
            if (!EdgesCloserThan(e, ue, m_apertures, m_apertures, L, static_cast<int>(m_flags)))
                continue;
            if (IsLegalShort(d.item, u.item, e.net, u.net))
                continue;
            const int gap = MeasurePairGap(d.item, u.item, rule - 10);
            if (!BreaksSpacing(gap, rule - 10)) {
                RememberClear(34, d.item, u.item);
                continue;
            }
            if (!BelowCap())
                return false;
            const uint64_t ownKey = DrawKey(t);
            // Both items' segments are marked afterwards, so when the pair comes up again, from
            // the other side or through other segments, it is turned down by the reported list.
            pairs.Add(34, ownKey, DrawKey(j));
            auto* err = new CDrcTraceToTraceError;
            err->required = rule - 10;
            err->actual = gap;
            SetAnalysisItemRefFromItem(err->item, d.item);
            SetAnalysisItemRefFromItem(err->item2, u.item);
            AddError(err, d.item, u.item);
            MarkTrace(static_cast<size_t>(t));
            MarkItemTraces(d.item);
            if (!m_drawMarks[static_cast<size_t>(j)]) {
                MarkTrace(static_cast<size_t>(j));
                MarkItemTraces(u.item);
            }
        }
    }
    return true;
}

bool CDrcContext::CheckStubs()
{
    // slot says what holds each end: -1 for nothing, a small number for the segment in segs it
    // meets, and larger numbers for pads and polygons. draw keeps the index the segment had before
    // sorting.
    struct StubSeg {
        CPadRec e;
        int draw = 0;
        int slot[2] = {-1, -1};
    };
    const int n = m_index->drawCount;
    // Segments use 0 to n - 1, so these numbers cannot clash: for n = 5, never0 is 6, never1 is 7
    // and polygons count from 8. The two never values differ on purpose, because equal slots mean
    // a segment is still open.
    const int never0 = n + 1, never1 = n + 2;
    int nextPoly = n + 3;
    std::vector<StubSeg> segs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const CDrawRec& d = m_index->draws[static_cast<size_t>(i)];
        StubSeg& s = segs[static_cast<size_t>(i)];
        d.ToSegment(m_index->ends[static_cast<size_t>(d.endIndex)], d.endIndex, s.e);
        s.draw = i;
        // Such segments start with both ends held and so are never reported themselves.
        if (!d.item || !d.item->IsStroked() || (d.item->GetFlags() & kNoCompareFlag)) {
            s.slot[0] = never0;
            s.slot[1] = never1;
        }
    }
    // Segments and pads meet only within one net.
    std::sort(segs.begin(), segs.end(), [](const StubSeg& a, const StubSeg& b) {
        // The order by net lets groupOf find a net's segments by halving. From here on a position
        // in segs is no longer an index into the layer's draws.
        if (a.e.net != b.e.net)
            return a.e.net < b.e.net;
        return a.e.x != b.e.x ? a.e.x < b.e.x : a.e.y < b.e.y;
    });
    // Two ends held by the same segment count as open, since a short piece lying within one wide
    // trace joins nothing further. Slots {3, 3} are open, {3, 4} are not.
    auto open = [](const StubSeg& s) { return s.slot[0] == -1 || s.slot[1] == -1 || s.slot[0] == s.slot[1]; };
    auto groupOf = [&](uint64_t net) {
        auto lo =
            std::lower_bound(segs.begin(), segs.end(), net, [](const StubSeg& s, uint64_t v) { return s.e.net < v; });
        auto hi = std::upper_bound(lo, segs.end(), net, [](uint64_t v, const StubSeg& s) { return v < s.e.net; });
        return std::pair<size_t, size_t>(static_cast<size_t>(lo - segs.begin()),
                                         static_cast<size_t>(hi - segs.begin()));
    };

    // Pads of a net hold the ends of that net's segments that lie on them.
    for (int i = 0; i < m_index->padCount; ++i) {
        VisitRecord();
        const CPadRec& p = m_index->pads[static_cast<size_t>(i)];
        if (!(p.kind & PADREC_POINT) || p.IsNC() || p.net == 0 || !p.item || (p.item->GetFlags() & kNoCompareFlag))
            continue;
        const tagAPINFO& ap = m_apertures[std::clamp(p.code, 0, kDCodeCount)];
        const auto [first, last] = groupOf(p.net);
        for (size_t k = first; k < last; ++k) {
            StubSeg& s = segs[k];
            if (!open(s))
                continue;
            // One test against the whole segment saves the two end tests for pads that are nowhere
            // near it.
            if (!EdgesCloserThan(p, s.e, m_apertures, m_apertures, 0, kEdgeTouchMode))
                continue;
            const int g = CodeWidth(m_apertures, s.e.code);
            // The pad is enlarged by the trace width, half of it on each side, so an end whose
            // rounded tip touches the pad counts as held even if its centre is just outside.
            if (PointInPad(s.e.x, s.e.y, p.x, p.y, ap.width + g, ap.height + g, ap.shape))
                s.slot[0] = never0;
            if (PointInPad(s.e.layer, s.e.tool, p.x, p.y, ap.width + g, ap.height + g, ap.shape))
                s.slot[1] = never1;
        }
    }

    // Segment ends meeting another segment of the net.
    bool candidates = false;
    for (size_t si = 0; si < segs.size(); ++si) {
        VisitRecord();
        StubSeg& s = segs[si];
        if (!open(s))
            continue;
        const auto [first, last] = groupOf(s.e.net);
        const TPt<int> endPoints[2] = {TPt<int>(s.e.x, s.e.y), TPt<int>(s.e.layer, s.e.tool)};
        for (size_t k = first; k < last && open(s); ++k) {
            if (k == si || (segs[k].e.item && (segs[k].e.item->GetFlags() & kNoCompareFlag)))
                continue;
            for (int end = 0; end < 2; ++end) {
                // An end is tried again while it shares its holder with the other end. If segment
                // 3 touches both ends the slots are {3, 3}; should segment 5 then touch the first
                // end they become {5, 3}, and the search is over.
                if (!(s.slot[end] == -1 || s.slot[end] == s.slot[1 - end]))
                    continue;
                // The end is turned into a small flash of the trace's own D-code, so touching is
                // judged with the full width of the trace end.
                CPadRec point;
                point.x = endPoints[end].x;
                point.y = endPoints[end].y;
                point.kind = PADREC_FLASH;
                point.code = s.e.code;
                point.net = s.e.net;
                if (EdgesCloserThan(segs[k].e, point, m_apertures, m_apertures, 0, kEdgeTouchMode))
                    s.slot[end] = static_cast<int>(k);
            }
        }
        // The polygons are looked at only if a segment is still open after the pads and segments,
        // as testing points against them is costly.
        candidates = candidates || open(s);
    }

    // Ends inside a dark filled polygon are connected, unless a smaller clear polygon holds them.
    if (candidates) {
        std::vector<const CDbPoly*> polys;
        bool anyClear = false;
        for (int64_t k = 0, c = m_layer->GetSlotCount(); k < c; ++k) {
            CItemSlot* slot = m_layer->GetSlot(k);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_POLY || slot->item->IsStroked())
                continue;
            polys.push_back(static_cast<const CDbPoly*>(slot->item));
            anyClear = anyClear || slot->item->IsClear();
        }
        // Puts large polygons before small ones, so the smallest one around a point has the last
        // word: an end in a clear polygon within a dark one loses its hold, and a dark island
        // inside that gives it back. The area is worked out in double because the product could
        // overflow an int.
        if (anyClear)
            std::stable_sort(polys.begin(), polys.end(), [](const CDbPoly* a, const CDbPoly* b) {
                const TRct<int> ra = a->GetExtents(), rb = b->GetExtents();
                return double(ra.Width()) * ra.Height() > double(rb.Width()) * rb.Height();
            });
        for (StubSeg& s : segs) {
            const TPt<int> endPoints[2] = {TPt<int>(s.e.x, s.e.y), TPt<int>(s.e.layer, s.e.tool)};
            for (int end = 0; end < 2; ++end) {
                // Without clear polygons, ends already held can be skipped, since nothing can undo
                // a hold.
                if (!anyClear && !(s.slot[end] == -1 || s.slot[end] == s.slot[1 - end]))
                    continue;
                if (s.slot[0] == never0 && s.slot[1] == never1)
                    continue;
                for (const CDbPoly* poly : polys) {
                    if (!poly->GetExtents().Contains(endPoints[end]) || !poly->ContainsPoint(endPoints[end]))
                        continue;
                    if (poly->IsClear()) {
                        // Only a hold given by a polygon, numbered from n + 3, is taken away
                        // again. An end held by a pad or by another segment keeps it.
                        if (s.slot[end] >= n + 3)
                            s.slot[end] = -1;
                    } else if (s.slot[end] == -1) {
                        // Every hold gets a number of its own, so a segment with both ends in one
                        // polygon has different slots and is not taken for open.
                        s.slot[end] = nextPoly++;
                    }
                    if (!anyClear)
                        break;
                }
            }
        }
    }

    for (const StubSeg& s : segs) {
        if (!open(s) || !s.e.item)
            continue;
        // One stub error per item, however many of its segments are open.
        if (pairs.Contains(38, s.e.item, s.e.item))
            continue;
        if (!BelowCap())
            return false;
        auto* e = new CDrcStubError;
        SetAnalysisItemRefFromItem(e->item, s.e.item);
        AddError(e, s.e.item, nullptr);
        // Uses the index from before the sort, as the marks follow the layer's own order.
        MarkTrace(static_cast<size_t>(s.draw));
        pairs.Add(38, s.e.item, s.e.item);
    }
    return true;
}

int CDrcContext::DrillDistanceToItems(const tagDRILLREC& drill, std::vector<CDbItem*>& items, int clearance,
                                      TPt<int>& near, bool& measured)
{
    return DistanceToItems(drill.pt, drill.size, true, nullptr, items, clearance, near, measured);
}

int CDrcContext::DistanceToItems(TPt<int> centre, int size, bool round, const CDbItem* own,
                                 std::vector<CDbItem*>& items, int clearance, TPt<int>& near, bool& measured)
{
    // Three kinds of answer come back: INT_MIN if there was nothing to measure, -clearance if the
    // shape needs no measuring, and otherwise the distance from shape to copper, zero or less when
    // they touch or overlap. near is a real point only if measured is true. The items list itself
    // may be shortened.
    near = TPt<int>(INT_MIN, INT_MIN);
    measured = false;
    if (m_flags & CAnalysisSetup::kIgnoreSelGroup)
        items.erase(std::remove_if(items.begin(), items.end(), [](const CDbItem* i) { return i->IsSelected(); }),
                    items.end());
    if (items.empty())
        return -clearance;
    // A round record well inside a flash needs no polygons: in copper a round or square flash, in a
    // negative plane the opening of a thermal or donut.
    const bool anyClear = std::any_of(items.begin(), items.end(), [](const CDbItem* i) { return i->IsClear(); });
    // For a round flash 1000 wide, a drill of 400 set off by 50 and a clearance of 100, the room
    // left is 500 - 200 - 50 = 250, so -100 is returned at once. The callers report values nearer
    // to zero than that, so it reads as enough. A clearance of 0 or below turns this shortcut off.
    if (clearance > 0 && round && !anyClear) {
        const int h = size / 2;
        for (const CDbItem* s : items) {
            if (s->GetType() != ITEM_FLASH)
                continue;
            // On a plane the flash is an opening and its inner part is what is tested: a thermal
            // less its ring on both sides, or the inner size of a donut.
            const tagAPINFO& ap = m_apertures[std::clamp(s->GetDCodeValue(), 0, kDCodeCount)];
            const TPt<int> c = s->GetLocation();
            const int g = static_cast<int>(std::lround(std::hypot(double(c.x) - centre.x, double(c.y) - centre.y)));
            if (!m_planeMode) {
                if ((ap.shape == ApShapeRound || ap.shape == ApShapeSquare) && ap.width / 2 - h - g >= clearance)
                    return -clearance;
            } else if (ap.shape == ApShapeThermal) {
                const auto* thermal = dynamic_cast<const CApThermal*>(ap.ap);
                const int gap = thermal ? thermal->GetRingWidth() : 0;
                if ((ap.width - 2 * gap) / 2 - h - g >= clearance && (ap.height - 2 * gap) / 2 - h - g >= clearance)
                    return -clearance;
            } else if (ap.shape == ApShapeDonut) {
                const auto* donut = dynamic_cast<const CApDonut*>(ap.ap);
                if (donut && donut->GetInnerSize() / 2 - h - g >= clearance)
                    return -clearance;
            }
        }
    }
    // On a plane the items are holes in the copper, so the copper has to be built as their
    // opposite before distances to it mean the same as on other layers.
    std::unique_ptr<CZandroPolyList> copper = m_planeMode ? PlaneCopper(items) : ItemListToPolyList(items, false);
    CZandroPolyList shape;
    if (round) {
        AddHitCircles({centre}, size, shape);
    } else if (own) {
        AddItemPolys(shape, own, false);
        if (!shape.IsEmpty())
            shape.FlattenBXData();
    }
    // Tells the callers that no distance exists; each decides for itself what that means.
    if (!copper || copper->IsEmpty() || shape.IsEmpty())
        return INT_MIN;
    CZandroPt onCopper, onShape;
    const double d = copper->DDist(shape, onCopper, onShape);
    measured = true;
    near = TPt<int>(onCopper.x, onCopper.y);
    return static_cast<int>(std::lround(std::clamp(d, double(INT_MIN + 1), double(INT_MAX))));
}

std::unique_ptr<CZandroPolyList> CDrcContext::PlaneCopper(const std::vector<CDbItem*>& items)
{
    // The plane's copper around the items: a cover 0.1 inch beyond them, less what the items draw
    // (each with its polarity turned), in their order.
    constexpr int64_t kCoverMargin = 254000;
    TRct<int> box = TRct<int>::Empty();
    {
        const DrcTrueSizeExtents trueSize;
        for (const CDbItem* i : items)
            box.Cover(i->GetExtents());
    }
    // Half of the int range leaves room for the margin and for later arithmetic on the
    // coordinates.
    auto clampCoord = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    CDbPoly cover(clampCoord(int64_t(box.x1) - kCoverMargin), clampCoord(int64_t(box.y1) - kCoverMargin),
                  clampCoord(int64_t(box.x2) + kCoverMargin), clampCoord(int64_t(box.y2) + kCoverMargin));
    cover.SetRaster(true);
    auto list = std::make_unique<CZandroPolyList>();
    AddItemPolys(*list, &cover, false);
    for (CDbItem* item : items) {
        const uint32_t flags = item->GetFlags();
        // The flag is turned on the layer's own item, because the polygon builder reads it from
        // there. It has to be put back even if building throws, or the design would be left with
        // that item's polarity reversed.
        item->SetFlags(flags ^ IF_CLEAR);
        try {
            AddItemPolys(*list, item, false);
        } catch (...) {
            item->SetFlags(flags);
            throw;
        }
        item->SetFlags(flags);
    }
    if (!list->IsEmpty())
        list->FlattenBXData();
    return list;
}

// Calls visit for each drill reaching the current layer that is neither selected, if the selected
// group is ignored, nor outside the window. False means that the error cap was reached; without
// drill data or a layer there is nothing to visit and the answer is true. The placed items passed
// along stay valid for the whole walk.
template <class Visit>
bool CDrcContext::ForEachLayerDrill(Visit&& visit)
{
    if (!m_drills || !m_layer)
        return true;
    const CDrcItemsByX& placed = PlacedItems();
    CDrillDataIterator it(*m_drills, m_layer->number);
    for (tagDRILLDATAENTRY* e = it.Current(); e; e = it.Next()) {
        for (const tagDRILLREC& r : e->points) {
            // Each drill makes at most one error.
            if (!BelowCap())
                return false;
            VisitRecord();
            CDbItem* drill = DrillRecordItem(m_table, *e, r);
            if (!drill || ((m_flags & CAnalysisSetup::kIgnoreSelGroup) && drill->IsSelected()) || OutsideWindow(drill))
                continue;
            visit(r, drill, placed);
        }
    }
    return true;
}

void CDrcContext::ReportDrillError(CDrcError* err, CDbItem* drill)
{
    // Fills in the item and, for the kinds of error that have a place for it, the layer. The
    // highlight is copied without a mark, as drills have none.
    SetAnalysisItemRefFromItem(err->item, drill);
    if (auto* spacing = dynamic_cast<CDrcSpacingError*>(err))
        SetAnalysisItemRefLayer(spacing->item2, m_layer->number);
    else if (auto* isolated = dynamic_cast<CDrcIsolatedDrillError*>(err))
        isolated->drillLayer.SetIndex(m_layer->number);
    AddError(err, drill, nullptr);
    CopyToHighlight(drill, nullptr);
}

bool CDrcContext::CheckDrillAnnulus(int checkType)
{
    // The maker is passed as a function, so an error object comes into being only when a drill is
    // really reported.
    return CheckDrillRing(checkType, true, [checkType] {
        return checkType == 64 ? static_cast<CDrcDrillError*>(new CDrcViaDrillAnnulusError)
                               : static_cast<CDrcDrillError*>(new CDrcDrillAnnulusError);
    });
}

template <class Make>
bool CDrcContext::CheckDrillRing(int checkType, bool annulus, Make make)
{
    const int rule = Rule(checkType);
    // Used for the search and the comparison, while the error shows the full rule as required.
    const int d = rule - 10;
    const bool viasOnly = checkType == 64 || checkType == 69 || checkType == 70;
    std::vector<CDbItem*> items;
    return ForEachLayerDrill([&](const tagDRILLREC& r, CDbItem* drill, const CDrcItemsByX& placed) {
        // An unplated hole needs no ring of copper. The mask checks pass annulus as false and so
        // take in unplated drills too.
        if (annulus && r.nonPlated)
            return;
        if (viasOnly ? !IsVia(drill) : ExcludesVia(drill))
            return;
        const int64_t reach = int64_t(r.size) / 2 + std::max(d, 0);
        const int64_t l = int64_t(r.pt.x) - reach, rr = int64_t(r.pt.x) + reach;
        const int64_t b = int64_t(r.pt.y) - reach, t = int64_t(r.pt.y) + reach;
        // Check 64 measures against vias only. Check 40 leaves out via flashes when vias are
        // excluded. The mask checks use everything found on the mask layer.
        placed.Collect(l, b, rr, t, items, [&](const CDbItem* i) {
            if (checkType == 64)
                return IsVia(i);
            return checkType != 40 || !ExcludesVia(i) || i->GetType() != ITEM_FLASH;
        });
        if (items.empty())
            return;
        TPt<int> near;
        bool measured = false;
        // A result of 1 or more means that the hole lies clear of all copper, which is not a
        // matter of ring width, and INT_MIN that nothing could be measured; neither is reported
        // here.
        const int m = DrillDistanceToItems(r, items, d, near, measured);
        if (m == INT_MIN || m >= 1)
            return;
        int actual = 0;
        if (m == 0) {
            if (d <= 0)
                return;
        } else {
            // Take a rule of 100, so d = 90, and a drill of radius 50 with m = -40. If the nearest
            // copper edge is 90 from the centre the hole is inside with a ring of 40, which is
            // below 90 and reported as 40. If the edge is 30 from the centre it runs through the
            // hole, and the negative m itself is shown.
            const double toCentre = std::hypot(double(near.x) - r.pt.x, double(near.y) - r.pt.y);
            if (measured && toCentre < drill->GetWidth() / 2.0)
                actual = m;  // the copper edge crosses the drill
            else if (-m < d)
                actual = -m;
            else
                return;
        }
        CDrcDrillError* err = make();
        err->required = rule;
        err->actual = actual;
        ReportDrillError(err, drill);
    });
}

bool CDrcContext::CheckDirectToPlane(int checkType)
{
    const auto* check = dynamic_cast<const CDrcDirectToPlaneCheck*>(m_pass.FindCheck(checkType));
    std::vector<CDbItem*> items;
    return ForEachLayerDrill([&](const tagDRILLREC& r, CDbItem* drill, const CDrcItemsByX& placed) {
        if (checkType == 41) {
            if (ExcludesVia(drill))
                return;
            // The check has a switch each for plated and unplated drills; without a check of the
            // expected type both kinds are tested.
            if (check && (r.nonPlated ? !check->nonPlated : !check->plated))
                return;
        } else if (!IsVia(drill)) {
            return;
        }
        const int64_t h = r.size / 2;
        placed.Collect(int64_t(r.pt.x) - h, int64_t(r.pt.y) - h, int64_t(r.pt.x) + h, int64_t(r.pt.y) + h, items,
                       [](const CDbItem*) { return true; });
        // Items on a negative plane are openings, so a drill that meets none of them stands in
        // solid copper.
        bool direct = items.empty();  // in solid plane copper
        if (!direct) {
            if (checkType == 41 && m_excludeVias)
                items.erase(std::remove_if(items.begin(), items.end(),
                                           [](const CDbItem* i) { return IsVia(i) && i->GetType() == ITEM_FLASH; }),
                            items.end());
            // Only via flashes lay around the drill, and these are left out of this check, so
            // nothing is said about it.
            if (items.empty())
                return;
            TPt<int> near;
            bool measured = false;
            // The clearance of -1 keeps the shortcut for round flashes out of play, so the copper
            // is really measured. If dropping the selected items empties the list the result is 1,
            // which is not a direct contact.
            const int m = DrillDistanceToItems(r, items, -1, near, measured);
            // Direct contact needs overlap and a copper edge nearer to the centre than the drill's
            // radius, meaning that the edge runs through the hole.
            direct = m < 0 && measured && m != INT_MIN &&
                std::hypot(double(near.x) - r.pt.x, double(near.y) - r.pt.y) < drill->GetWidth() / 2.0;
        }
        if (!direct)
            return;
        CDrcDrillError* err = checkType == 65 ? static_cast<CDrcDrillError*>(new CDrcViaDirectToPlaneError)
                                              : static_cast<CDrcDrillError*>(new CDrcPlaneDirectError);
        ReportDrillError(err, drill);
    });
}

bool CDrcContext::CheckViaToDrill()
{
    const auto* check = dynamic_cast<const CDrcViaToDrillCheck*>(m_pass.FindCheck(66));
    if (!check)
        return true;
    std::vector<CDbItem*> vias;
    // A drill can be close to several vias, so the cap tested once per drill is not enough. The
    // visitor cannot stop the walk, so this flag makes the remaining calls return at once.
    bool capped = false;
    const bool ok = ForEachLayerDrill([&](const tagDRILLREC& r, CDbItem* drill, const CDrcItemsByX& placed) {
        if (capped)
            return;
        const int e = r.size;
        // The spacing is used as given, without the 10 units taken off elsewhere, and depends on
        // whether the drill is plated.
        const int f = r.nonPlated ? check->nonPlatedSpacing : check->spacing;
        const int64_t reach = int64_t(e) / 2 + std::max(f, 0);
        placed.Collect(int64_t(r.pt.x) - reach, int64_t(r.pt.y) - reach, int64_t(r.pt.x) + reach,
                       int64_t(r.pt.y) + reach, vias,
                       [](const CDbItem* i) { return i->GetType() == ITEM_FLASH && IsVia(i); });
        for (CDbItem* v : vias) {
            // Two items without a net count as one net.
            if (v->GetNet() == drill->GetNet() || (m_planeMode && !v->IsClear()))
                continue;
            const TPt<int> c = v->GetLocation();
            // For round and square vias the distance is taken from edge to edge: centres 500
            // apart, a via 300 wide and a drill of 200 leave 500 - 150 - 100 = 250, which a
            // spacing of 300 reports. For other shapes the distance between the centres is used as
            // it is.
            int l = static_cast<int>(std::lround(std::hypot(double(c.x) - r.pt.x, double(c.y) - r.pt.y)));
            const tagAPINFO& ap = m_apertures[std::clamp(v->GetDCodeValue(), 0, kDCodeCount)];
            if (ap.shape == ApShapeRound || ap.shape == ApShapeSquare)
                l -= ap.width / 2 + e / 2;
            if (std::abs(l) >= f)
                continue;
            if (!BelowCap()) {
                capped = true;
                return;
            }
            auto* err = new CDrcViaToDrillError;
            err->required = f;
            err->actual = l;
            SetAnalysisItemRefFromItem(err->item, drill);
            SetAnalysisItemRefFromItem(err->item2, v);
            // Tells the error that item2 holds a real item here; for the other drill errors it
            // holds a layer.
            err->secondIsItem = 1;
            AddError(err, drill, v);
            CopyToHighlight(drill, nullptr);
        }
    });
    return ok && !capped;
}

bool CDrcContext::CheckPadsToMask(int maskLayer, int padCheck, int missingCheck)
{
    CLayer* mask = m_table->GetLayer(maskLayer);
    if (!mask)
        return true;
    const bool viaMode = padCheck == 67 || padCheck == 68;
    const int c = Rule(padCheck) - 10;
    const bool padOn = Enabled(padCheck), missingOn = Enabled(missingCheck);
    // The mask's items are indexed here and not through PlacedItems, since m_layer is still the
    // copper layer whose pads are being walked.
    const CDrcItemsByX maskItems(*mask);
    std::vector<CDbItem*> items;
    for (int i = 0; i < m_index->padCount; ++i) {
        const CPadRec& p = m_index->pads[static_cast<size_t>(i)];
        if (!(p.kind & PADREC_POINT) || p.IsNC() || !p.item)
            continue;
        // A pad makes at most one error in this check, either a missing opening or a bad margin,
        // so one test of the cap per pad is enough.
        if (!BelowCap())
            return false;
        VisitRecord();
        if (viaMode ? !IsVia(p.item) : ExcludesVia(p.item))
            continue;
        TRct<int> box;
        {
            const DrcTrueSizeExtents trueSize;
            box = p.item->GetExtents();
        }
        const int64_t grow = std::max(c, 0);
        maskItems.Collect(int64_t(box.x1) - grow, int64_t(box.y1) - grow, int64_t(box.x2) + grow,
                          int64_t(box.y2) + grow, items, [](const CDbItem*) { return true; });
        TRct<int> openings = TRct<int>::Empty();
        {
            const DrcTrueSizeExtents trueSize;
            for (const CDbItem* m : items)
                openings.Cover(m->GetExtents());
        }
        // Stands for no opening at all: with nothing found near the pad the value stays above zero
        // and leads to the missing mask error.
        int e = 1;
        if (!items.empty()) {
            const tagAPINFO& ap = m_apertures[std::clamp(p.code, 0, kDCodeCount)];
            TPt<int> near;
            bool measured = false;
            // Only a round pad is measured as a circle of its width; every other shape goes in
            // with its own polygons.
            e = DistanceToItems(TPt<int>(p.x, p.y), p.item->GetWidth(), ap.shape == ApShapeRound, p.item, items, c,
                                near, measured);
            if (e == INT_MIN)
                continue;
        }
        if (e > 0) {
            // No opening reaches the pad.
            if (missingOn)
                ReportMissingMask(missingCheck, i);
            continue;
        }
        if (!padOn)
            continue;
        // With c = 100 a pad lying 40 inside a larger opening gives e = -40 and is reported as 40,
        // and one lying 120 inside passes. A pad larger than the openings keeps its negative
        // value, which shows that the mask covers part of it.
        int actual = 0;
        if (e == 0) {
            if (c <= 0)
                continue;
        } else if (double(box.Width()) * box.Height() > double(openings.Width()) * openings.Height()) {
            actual = e;  // the pad is larger than the openings around it
        } else if (-e < c) {
            actual = -e;
        } else {
            continue;
        }
        CDrcPadToMaskError* err = nullptr;
        switch (padCheck) {
        case 49:
            err = new CDrcPadToMaskTopError;
            break;
        case 50:
            err = new CDrcPadToMaskBotError;
            break;
        case 67:
            err = new CDrcViaToMaskTopError;
            break;
        default:
            err = new CDrcViaToMaskBotError;
            break;
        }
        err->required = Rule(padCheck);
        err->actual = actual;
        SetAnalysisItemRefFromItem(err->item, p.item);
        SetAnalysisItemRefLayer(err->item2, maskLayer);
        AddError(err, p.item, nullptr);
        MarkPad(static_cast<size_t>(i));
    }
    return true;
}

void CDrcContext::ReportMissingMask(int checkType, int padIndex)
{
    // The cap is not asked here, because CheckPadsToMask has tested it for this pad already.
    const CPadRec& p = m_index->pads[static_cast<size_t>(padIndex)];
    CDrcError* err = nullptr;
    switch (checkType) {
    case 55:
        err = new CDrcMissingMaskTopError;
        break;
    case 56:
        err = new CDrcMissingMaskBotError;
        break;
    case 73:
        err = new CDrcViaMissingMaskTopError;
        break;
    default:
        err = new CDrcViaMissingMaskBotError;
        break;
    }
    SetAnalysisItemRefFromItem(err->item, p.item);
    AddError(err, p.item, nullptr);
    MarkPad(static_cast<size_t>(padIndex));
}

bool CDrcContext::CheckDrillToMask(int maskLayer, int checkType)
{
    // The mask takes the place of the current layer, so that the drill walk and the search for
    // placed items work on it. The placed items are dropped before and after, as they would
    // otherwise belong to the wrong layer.
    m_layer = m_table->GetLayer(maskLayer);
    m_planeMode = false;
    m_placed.reset();
    bool ok = true;
    if (m_layer)
        ok = CheckDrillRing(checkType, false, [checkType]() -> CDrcDrillError* {
            switch (checkType) {
            case 53:
                return new CDrcDrillToMaskTopError;
            case 54:
                return new CDrcDrillToMaskBotError;
            case 69:
                return new CDrcViaDrillToMaskTopError;
            default:
                return new CDrcViaDrillToMaskBotError;
            }
        });
    m_placed.reset();
    m_layer = nullptr;
    return ok;
}

bool CDrcContext::CheckDrillToCopper()
{
    const auto* check = dynamic_cast<const CDrcDrillToCopperCheck*>(m_pass.FindCheck(42));
    if (!check)
        return true;
    std::vector<CDbItem*> items;
    return ForEachLayerDrill([&](const tagDRILLREC& r, CDbItem* drill, const CDrcItemsByX& placed) {
        // Not reduced by 10: the rule is the clearance itself.
        const int d = r.nonPlated ? check->nonPlatedSpacing : check->spacing;
        const int64_t reach = int64_t(r.size) / 2 + std::max(d, 0);
        // The drill's own copper (its net; for a non-plated drill without a net every dark item
        // without one) is no violation.
        const bool dropOwnNet = drill->GetNet() != 0 || r.nonPlated;
        placed.Collect(int64_t(r.pt.x) - reach, int64_t(r.pt.y) - reach, int64_t(r.pt.x) + reach,
                       int64_t(r.pt.y) + reach, items, [&](const CDbItem* i) {
                           if (dropOwnNet && !i->IsClear() && i->GetNet() == drill->GetNet())
                               return false;
                           // Via flashes are dropped if vias are excluded; via items of other
                           // types stay.
                           return !(ExcludesVia(i) && i->GetType() == ITEM_FLASH);
                       });
        if (items.empty())
            return;
        TPt<int> near;
        bool measured = false;
        int gap = DrillDistanceToItems(r, items, 0, near, measured);
        if (gap == INT_MIN)
            gap = d;
        // Lets go only of gaps at or beyond the clearance. With d = 300 a gap of 120 goes on and
        // is reported, 300 returns here, and zero or less goes on as a drill touching the copper.
        if (!(gap > 0 && gap < d) && gap > 0)
            return;
        if (gap <= 0 && m_planeMode)
            return;  // inside an anti-pad of a negative plane
        auto* err = new CDrcDrillToCopperError;
        err->required = d;
        // For a drill inside foreign copper this shows how deep it lies, as a positive number.
        err->actual = std::abs(gap);
        ReportDrillError(err, drill);
    });
}

bool CDrcContext::CheckIsolatedDrills()
{
    std::vector<CDbItem*> items;
    return ForEachLayerDrill([&](const tagDRILLREC& r, CDbItem* drill, const CDrcItemsByX& placed) {
        if (r.nonPlated)
            return;
        const int64_t h = r.size / 2;
        // The boxes only choose which items to measure. An item whose box reaches the hole but
        // whose copper does not leaves the drill isolated.
        placed.Collect(int64_t(r.pt.x) - h, int64_t(r.pt.y) - h, int64_t(r.pt.x) + h, int64_t(r.pt.y) + h, items,
                       [](const CDbItem*) { return true; });
        if (!items.empty()) {
            TPt<int> near;
            bool measured = false;
            const int m = DrillDistanceToItems(r, items, 0, near, measured);
            if (m <= 0)  // touching or inside copper (nothing measured counts as reached)
                return;
        }
        ReportDrillError(new CDrcIsolatedDrillError, drill);
    });
}

bool CDrcContext::CheckDrillLayers()
{
    // No layer is current here, and the index is dropped so that nothing of the last layer is used
    // by mistake.
    m_layer = nullptr;
    m_index.reset();
    StartProgress(-1);
    if (!m_drills)
        return false;
    bool ran = false;
    bool ok = true;
    if ((Enabled(39) || Enabled(47) || Enabled(48)) && BelowCap()) {
        ok = CheckDrillToDrill();
        ran = true;
    }
    const std::pair<int, int> maskChecks[] = {{53, m_topMask}, {54, m_bottomMask}, {69, m_topMask}, {70, m_bottomMask}};
    // Once a check has stopped at the cap, ok keeps the following ones from starting. The result
    // says whether any check ran, not whether all went through; RunPass counts it as one more
    // eligible layer.
    for (const auto& [check, mask] : maskChecks) {
        if (!ok || !Enabled(check) || mask < 0 || !BelowCap())
            continue;
        ok = CheckDrillToMask(mask, check);
        ran = true;
    }
    return ran;
}

bool CDrcContext::CheckSilkAgainstLayer(int checkType, int silkType)
{
    const auto* check = dynamic_cast<const CDrcSilkCheck*>(m_pass.FindCheck(checkType));
    // A silkscreen check is made either against copper or against the mask. This method takes the
    // first kind and CheckSilkscreenLayer the second, so each check runs in one of the two places.
    if (!check || !Enabled(checkType) || check->againstMask)
        return true;
    CLayer* silk = m_table->GetLayer(FirstLayerOfType(m_table, silkType));
    if (!silk)
        return true;
    tagSILKCLEARANCE how;
    how.apertures = m_apertures;
    how.excludeVias = m_excludeVias;
    if (m_flags & CAnalysisSetup::kWindowMode)
        how.window = &m_setup.window;
    // Uses the index built for the current copper layer, so it can be called from within
    // CheckLayer only.
    return CheckSilkscreenClearance(*silk, *m_index, how, *check, m_setup);
}

bool CDrcContext::CheckSilkscreenLayer(int checkType, bool top)
{
    const auto* check = dynamic_cast<const CDrcSilkCheck*>(m_pass.FindCheck(checkType));
    if (!check || !Enabled(checkType) || !check->againstMask)
        return true;
    CLayer* mask = m_table->GetLayer(top ? m_topMask : m_bottomMask);
    const int silkNumber = FirstLayerOfType(m_table, top ? LT_SILK_TOP : LT_SILK_BOT);
    CLayer* silk = m_table->GetLayer(silkNumber);
    if (!mask || !silk)
        return true;
    // The mask needs an index of its own, as no layer is current at this point. Draws are left out
    // because only pads are used.
    CSortedLayerItems pads(mask, (m_flags & CAnalysisSetup::kIgnoreSelGroup) | SLI_NO_DRAWS, kSweepTolerance);
    if (pads.padCount <= 0)
        return true;
    ShowProgress("Processing SilkScreen layer " + std::to_string(silkNumber + 1));
    tagSILKCLEARANCE how;
    how.apertures = m_apertures;
    how.excludeVias = m_excludeVias;
    how.progress = m_progress;
    if (m_flags & CAnalysisSetup::kWindowMode)
        how.window = &m_setup.window;
    return CheckSilkscreenClearance(*silk, pads, how, *check, m_setup);
}

bool CDrcContext::CheckDrillToDrill()
{
    const int a = Rule(39);
    pairs.Clear();
    const bool stacked = AppSettings().GetInt("Analysis", "Exclude Inter-layer Stacked Drills", 0) != 0;
    if (stacked)
        AddLogLine("\"Analysis\\Exclude Inter-layer Stacked Drills\" registry setting enabled.", LOG_INFORMATION);
    auto spansAny = [this](const tagDRILLDATAENTRY& e) {
        // A through drill concerns every layer; any other counts only if it spans at least one
        // layer of the pass.
        if (e.through)
            return true;
        CDrillLayerData lookup(m_table, const_cast<tagDRILLDATAENTRY&>(e));
        return std::any_of(m_pass.layers.begin(), m_pass.layers.end(), [&](int n) { return lookup.SpansLayer(n); });
    };
    const int entries = m_drills->GetCount();
    for (int si = 0; si < entries; ++si) {
        tagDRILLDATAENTRY& s = *m_drills->GetEntry(si);
        if (!spansAny(s))
            continue;
        for (const tagDRILLREC& p : s.points) {
            VisitRecord();
            CDbItem* pi = DrillRecordItem(m_table, s, p);
            if (!pi || OutsideWindow(pi))
                continue;
            // Starts at si, so two different entries are compared once. Within one entry both
            // orders still come up, and the reported pairs keep the second from being reported
            // again.
            for (int fi = si; fi < entries; ++fi) {
                tagDRILLDATAENTRY& f = *m_drills->GetEntry(fi);
                if (!f.through && !spansAny(f))
                    continue;
                if (f.largestSize == 0)
                    for (const tagDRILLREC& r : f.points)
                        f.largestSize = std::max(f.largestSize, r.size);
                // Points are sorted by x: the candidates lie within the reach along x.
                const int64_t sweep = int64_t(p.size) / 2 + f.largestSize / 2 + std::max(a - 10, 0);
                auto from = std::lower_bound(f.points.begin(), f.points.end(), int64_t(p.pt.x) - sweep,
                                             [](const tagDRILLREC& r, int64_t x) { return r.pt.x < x; });
                for (auto it = from; it != f.points.end() && int64_t(it->pt.x) <= int64_t(p.pt.x) + sweep; ++it) {
                    const tagDRILLREC& q = *it;
                    if (&q == &p)
                        continue;
                    const int64_t reach = int64_t(p.size) / 2 + q.size / 2 + std::max(a - 10, 0);
                    if (std::llabs(int64_t(q.pt.x) - p.pt.x) > reach || std::llabs(int64_t(q.pt.y) - p.pt.y) > reach)
                        continue;
                    CDbItem* qi = DrillRecordItem(m_table, f, q);
                    if (!qi || qi == pi || OutsideWindow(qi))
                        continue;
                    // One error per pair of drills is enough, whichever of the three kinds it was.
                    if (pairs.Contains(39, pi, qi) || pairs.Contains(47, pi, qi) || pairs.Contains(48, pi, qi))
                        continue;
                    const bool samePlace = q.pt == p.pt;
                    CAnalysisError* err = nullptr;
                    // Two drills in the same place count as redundant if the sizes are equal and
                    // as coincident if not. An item with the flag set is never reported this way;
                    // the pair falls through to the spacing check instead.
                    if ((Enabled(47) || Enabled(48)) && samePlace && !(pi->GetFlags() & kNoCoincidentFlag) &&
                        !(qi->GetFlags() & kNoCoincidentFlag)) {
                        if (!BelowCap())
                            return false;
                        const bool same = p.size == q.size;
                        pairs.Add(same ? 48 : 47, pi, qi);
                        auto* pair = same ? new CDrcRedundantDrillError : new CDrcCoincidentDrillError;
                        SetAnalysisItemRefFromItem(pair->item, pi);
                        SetAnalysisItemRefFromItem(pair->item2, qi);
                        err = pair;
                    } else if (Enabled(39)) {
                        const double centre = std::hypot(double(q.pt.x) - p.pt.x, double(q.pt.y) - p.pt.y);
                        // Centres 500 apart with sizes 300 and 200 leave 250 between the holes.
                        // Overlapping holes are given as 0, not as a negative number.
                        const int gap = std::max(0, static_cast<int>(std::lround(centre - p.size / 2 - q.size / 2)));
                        if (gap >= a - 10)
                            continue;
                        if (!BelowCap())
                            return false;
                        if (stacked && si != fi && f.layer != s.layer && samePlace)
                            continue;
                        pairs.Add(39, pi, qi);
                        auto* dd = new CDrcDrillToDrillError;
                        dd->required = a - 10;
                        dd->actual = gap;
                        SetAnalysisItemRefFromItem(dd->item, pi);
                        SetAnalysisItemRefFromItem(dd->item2, qi);
                        err = dd;
                    }
                    if (err) {
                        AddError(err, pi, qi);
                        CopyToHighlight(pi, nullptr);
                        CopyToHighlight(qi, nullptr);
                    }
                }
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// the run

namespace {

// A selected DRC check this run does not carry out is named, and the group fails: no run record
// may claim a result it never had.
bool DrcChecksBuilt(CAnalysisPass& pass)
{
    // Goes through all checks before it answers, so every check that cannot be run is named in the
    // log and not just the first.
    bool ok = true;
    for (const CAnalysisCheck* c : pass.Checks()) {
        if (CheckTypeGroup(c->checkType) != AGT_DRC || !c->selected || !c->IsActive() || IsBuiltDrcCheck(c->checkType))
            continue;
        AddLogLine(std::string("Pass ") + pass.GetName() + ": the check \"" + c->GetName() +
                       "\" is not available in this version.",
                   LOG_ERROR);
        ok = false;
    }
    return ok;
}

bool PassLists(const CAnalysisPass& pass, int n)
{
    return std::find(pass.layers.begin(), pass.layers.end(), n) != pass.layers.end();
}

// Marks (slot mark) the flashes, draws, arcs, polygons and texts of the layer inside or crossing
// the window and clears the mark of every other item; the number marked.
int MarkWindowItems(CLayer& layer, const TRct<int>& window)
{
    int found = 0;
    for (int64_t k = 0, c = layer.GetSlotCount(); k < c; ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (!slot)
            continue;
        // The mark is cleared even in slots without a live item, so nothing from an earlier search
        // is left behind for the index to pick up.
        slot->state &= ~static_cast<uint32_t>(SLOT_MARK);
        if (!slot->HasLiveItem())
            continue;
        const int t = slot->item->GetType();
        if (t != ITEM_FLASH && t != ITEM_DRAW && t != ITEM_ARC && t != ITEM_POLY && t != ITEM_TEXT)
            continue;
        if (slot->item->HitTestRect(window, true)) {
            slot->state |= SLOT_MARK;
            ++found;
        }
    }
    return found;
}

void ClearWindowMarks(CLayer& layer)
{
    for (int64_t k = 0, c = layer.GetSlotCount(); k < c; ++k)
        if (CItemSlot* slot = layer.GetSlot(k))
            slot->state &= ~static_cast<uint32_t>(SLOT_MARK);
}

bool RunPass(CAnalysisSetup& setup, CAnalysisPass& pass, CLayerTable& table)
{
    // One context serves the whole pass: the aperture copy, the border segments and the drill data
    // are read once. Its destructor ends the progress display when this method is left, by an
    // exception too.
    CDrcContext context(setup);
    const bool windowMode = (setup.flags & CAnalysisSetup::kWindowMode) != 0;
    int eligible = 0;
    for (int n = 0; n < table.GetCount(); ++n) {
        if (setup.CountErrors() >= setup.maxErrors)
            break;
        CLayer* layer = table.GetLayer(n);
        if (!layer || !PassLists(pass, n))
            continue;
        // A negative plane without openings is solid copper, not an empty layer: its drills are
        // checked against it all the same.
        const bool plane = layer->Type == LT_PLANE_NEG;
        if (layer->IsEmpty(true) && !plane)
            continue;
        ++eligible;
        // On a negative plane the drills are what is checked: they are kept to the window.
        const bool search = windowMode && !plane;
        // Clears the marks however this turn of the loop ends: by continue, normally or by an
        // exception. Marks left behind would be visible to later users of the slots.
        struct MarksCleared {
            CLayer* layer;
            ~MarksCleared()
            {
                if (layer)
                    ClearWindowMarks(*layer);
            }
        } cleared{search ? layer : nullptr};
        // A layer with nothing in the window has been counted as eligible already, so an empty
        // window does not bring up the message about missing layers.
        if (search && MarkWindowItems(*layer, setup.window) == 0)
            continue;
        context.ShowProgress("Processing layer " + std::to_string(n + 1));
        // The result is not needed: false means that the cap was reached, and the loop tests that
        // itself before the next layer.
        context.CheckLayer(n);
        if (layer->IsNCLayer() && context.MillPathsSelected() && setup.CountErrors() < setup.maxErrors)
            context.CheckMillPaths(n);
    }
    if (setup.CountErrors() < setup.maxErrors) {
        context.ShowProgress("Processing Drill layers");
        if (context.CheckDrillLayers())
            ++eligible;
        context.ShowProgress("Silkscreen layers");
        const std::pair<int, bool> silkChecks[] = {{57, true}, {58, false}, {71, true}, {72, false}};
        for (const auto& [check, top] : silkChecks)
            if (setup.CountErrors() < setup.maxErrors && !context.CheckSilkscreenLayer(check, top))
                break;
    }
    // Shown only outside a macro. The pass still counts as carried out, since this method returns
    // true in any case.
    if (eligible == 0 && !GetDesignEnv().MacroRunning)
        ReportError("No layers eligible for DRC!\nCheck for correct layer types of TOP, BOTTOM, INNER, etc.", -3);
    return true;
}

class CProgramDrcRun final : public IDrcRun {
public:
    bool RunDrc(CAnalysisSetup& setup) override { return RunDesignRuleChecks(setup); }
};

}  // namespace

// The cache is on for as long as the object lives, so an exception during the run cannot leave it
// on. In RunDesignRuleChecks it is made before the context and therefore outlives it.
CAnalysisPolyCacheScope::CAnalysisPolyCacheScope() { SetAnalysisCache(true); }
CAnalysisPolyCacheScope::~CAnalysisPolyCacheScope() { SetAnalysisCache(false); }

bool RunAnalysisFrame(CAnalysisSetup& setup, CAnalysisPass& pass, CLayerTable& table, const char* kind,
                      const std::function<bool()>& body)
{
    // The result of the body stands unless an exception ends it. Every kind caught here is
    // reported and turned into a result, apart from a macro error, which is passed on.
    bool ok = true;
    try {
        ok = body();
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ok = false;
    } catch (const CZandroException& e) {
        ReportZandroException(e);
        // A polygon library failure is reported, but the run still counts as done, so the errors
        // found up to then stay in use.
        ok = true;
    } catch (const CCommandAbortException& e) {
        if (e.GetReason()[0]) {
            // Compares the first ten characters without regard to case. An abort asked for by the
            // user is logged without a message box; any other reason is shown as well, and an
            // empty one does neither.
            if (strncasecmp(e.GetReason(), "User Abort", 10) != 0)
                ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
            AddLogLine(e.GetReason(), e.GetLogType());
        }
        ok = false;
    } catch (const CMacroErrorException&) {
        // An abort (or a macro's own error) inside a macro ends the macro, which reports it.
        EndAbortCheck();
        SetPromptText("");
        throw;
    } catch (...) {
        const std::string text = std::string("Unknown exception failure during ") + kind + " Analysis.";
        AddLogLine(text.c_str(), LOG_ERROR);
        ShowMessage(MSGICON_STOP, "Error", text.c_str());
        ok = false;
    }
    EndAbortCheck();
    const int total = setup.CountErrors();
    // The views are changed only when there are errors to show. The highlight layer is switched on
    // while its type is still undefined, and the border and drill layers are shown with it.
    if (total != 0) {
        if (CLayer* hili = setup.HighlightLayerRecord(); hili && hili->Type == LT_UNDEFINED)
            hili->SetVisible(0, false);
        if (CLayer* border = setup.borderLayer >= 0 ? table.GetLayer(setup.borderLayer) : nullptr;
            border && border->Type == LT_BORDER)
            border->SetVisible(1, false);
        if (CLayer* drills = pass.HasDrillLayer() ? table.GetLayer(pass.drillLayer) : nullptr)
            drills->SetVisible(1, false);
        ColorBarChanged(false);
        GetDesignEnv().Modified = 1;
    }
    SetPromptText("");
    ShellCommands().ClearCurrentCommand();
    // A macro that started the run reads the number of errors from its status.
    MacroLibrary().SetStatus(total);
    // The well-behaved switch holds for one run; a caller who wants it again must set it before
    // the next one.
    setup.flags &= ~static_cast<uint32_t>(CAnalysisSetup::kWellBehaved);
    return ok;
}

bool RunDesignRuleChecks(CAnalysisSetup& setup)
{
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayerTable* table = GetLayerTable();
    // These are the things CDrcContext uses without testing, so they are made sure of before it is
    // built. A pass with a check that cannot be run ends here before anything has been changed.
    if (!pass || !table || !table->GetApertureList() || !DrcChecksBuilt(*pass))
        return false;
    ClearAbort();
    // RunAnalysisFrame ends the abort check again on each of its ways out, so nothing that might
    // throw should be put between this line and that call.
    BeginAbortCheck(true);
    return RunAnalysisFrame(setup, *pass, *table, "DRC", [&] {
        // An invalid netlist gives a warning and the run goes on with the nets the items have.
        if (!EnsureNetlist(*table, kDrcCommand, true, -1, false))
            AddLogLine("DRC:Netlist not valid.", LOG_WARNING);
        const CAnalysisPolyCacheScope cache;
        return RunPass(setup, *pass, *table);
    });
}

IDrcRun& ProgramDrcRun()
{
    // Made on the first call and kept for the life of the program, so callers may hold on to the
    // reference.
    static CProgramDrcRun run;
    return run;
}
