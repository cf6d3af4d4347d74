// The layer-to-layer registration check: the translation that lays the smaller of a layer's
// flashes and the pass's drill hits best onto the larger, found through a point quad-tree.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <utility>
#include <memory>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffRun.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// A leaf takes this many points freely; the next one makes it split if CanSplit allows.
constexpr size_t kLeafPoints = 16;
// A leaf this deep is not split again: points it cannot separate stay together in it.
constexpr int kMaxTreeDepth = 48;
// In percent of the smaller set's points; below this the layer counts as not registered.
constexpr int kRegisteredCongruence = 95;

// A stored location. The item is null for points that only record an offset already tried, and
// matched keeps one point from serving two partners in the same trial.
struct RegPoint {
    CDbItem* item;
    int x, y;
    bool matched;
};

// The point quad-tree of one run: nodes and points live in the tree's own pools and go with it.
class CRegPtTree {
public:
    // The rectangle is fixed for the tree's life, so it must cover the points to come. The root is
    // split at once and is therefore a branch from the start.
    explicit CRegPtTree(const TRct<int>& r)
    {
        m_nodes.push_back(Node{r, true, 0, {-1, -1, -1, -1}, {}});
        Split(0);
    }
    void AddPoint(CDbItem* item, int x, int y)
    {
        // The point enters the pool even if it lies outside the tree's rectangle, but then no leaf
        // refers to it and no search finds it.
        m_points.push_back(RegPoint{item, x, y, false});
        Insert(0, m_points.size() - 1);
    }
    // True when a point of exactly these coordinates is stored; else it is stored now.
    bool FindOrAddPoint(int x, int y)
    {
        // Equal coordinates follow the same path down as they did on insertion, so looking into
        // this one leaf is enough.
        int n = 0;
        while (!m_nodes[static_cast<size_t>(n)].leaf) {
            const int next = ChildContaining(n, x, y);
            if (next < 0)
                return false;  // outside the tree: nothing to record
            n = next;
        }
        for (size_t p : m_nodes[static_cast<size_t>(n)].points)
            if (m_points[p].x == x && m_points[p].y == y)
                return true;
        AddPoint(nullptr, x, y);
        return false;
    }
    // Marks the first unmatched point within the radius of (x, y) and gives its item (its point
    // when it has none); null when there is none.
    const RegPoint* MatchPoint(int x, int y, int radius, double radiusSquared)
    {
        return Match(0, x, y, radius, radiusSquared);
    }
    // Has to run before each new trial, or points used up by the previous offset would be missing
    // from the next.
    void ClearMatches()
    {
        for (RegPoint& p : m_points)
            p.matched = false;
    }
    // The points of the leaves whose rectangles meet the rectangle.
    int CountInRect(const TRct<int>& r) const { return Count(0, r); }
    const TRct<int>& Rect() const { return m_nodes[0].rect; }

private:
    struct Node {
        TRct<int> rect;
        bool leaf;
        int depth;
        int child[4];  // upper right, upper left, lower right, lower left
        std::vector<size_t> points;
    };

    static bool Contains(const TRct<int>& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }
    // Puts the corners in order, which matters when a rectangle has no width left to halve: for x1
    // = x2 = 5 the middle is 5, and the right half 6..5 becomes 5..6.
    static TRct<int> Ordered(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    {
        if (x0 > x1)
            std::swap(x0, x1);
        if (y0 > y1)
            std::swap(y0, y1);
        return TRct<int>(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1));
    }
    // The first child in array order wins. Where ordered rectangles overlap, insertion and lookup
    // thus still choose the same one.
    int ChildContaining(int n, int x, int y) const
    {
        for (int c : m_nodes[static_cast<size_t>(n)].child)
            if (c >= 0 && Contains(m_nodes[static_cast<size_t>(c)].rect, x, y))
                return c;
        return -1;
    }
    // The leaf becomes a branch over four new leaves (its points are inserted again).
    void Split(int n)
    {
        const TRct<int> r = m_nodes[static_cast<size_t>(n)].rect;
        // The sum is taken in 64 bits because two int coordinates can overflow. The halves share
        // no coordinate: 0..9 has its middle at 4 and splits into 0..4 and 5..9.
        const int64_t mx = (static_cast<int64_t>(r.x1) + r.x2) / 2, my = (static_cast<int64_t>(r.y1) + r.y2) / 2;
        const TRct<int> quads[4] = {Ordered(mx + 1, my + 1, r.x2, r.y2), Ordered(r.x1, my + 1, mx, r.y2),
                                    Ordered(mx + 1, r.y1, r.x2, my), Ordered(r.x1, r.y1, mx, my)};
        const int depth = m_nodes[static_cast<size_t>(n)].depth + 1;
        std::vector<size_t> kept = std::move(m_nodes[static_cast<size_t>(n)].points);
        for (int i = 0; i < 4; ++i) {
            m_nodes.push_back(Node{quads[i], true, depth, {-1, -1, -1, -1}, {}});
            m_nodes[static_cast<size_t>(n)].child[i] = static_cast<int>(m_nodes.size() - 1);
        }
        // The node must be a branch before its points go back in; otherwise Insert would treat it
        // as a leaf and put them where they came from.
        m_nodes[static_cast<size_t>(n)].leaf = false;
        m_nodes[static_cast<size_t>(n)].points.clear();
        for (size_t p : kept)
            Insert(n, p);
    }
    // A full leaf splits unless it cannot separate its points: all at one place, a single point's
    // rectangle, or too deep. Such a leaf takes any number, so insertion always ends.
    bool CanSplit(const Node& leaf, size_t incoming) const
    {
        if (leaf.depth >= kMaxTreeDepth || (leaf.rect.x1 == leaf.rect.x2 && leaf.rect.y1 == leaf.rect.y2))
            return false;
        // Comparing with the incoming point is enough, as one stored point elsewhere proves that
        // two places exist. Seventeen points at one place stay together in one leaf.
        const RegPoint& p = m_points[incoming];
        for (size_t q : leaf.points)
            if (m_points[q].x != p.x || m_points[q].y != p.y)
                return true;
        return false;
    }
    void Insert(int n, size_t p)
    {
        for (;;) {
            Node& node = m_nodes[static_cast<size_t>(n)];
            if (node.leaf) {
                if (node.points.size() < kLeafPoints || !CanSplit(node, p)) {
                    node.points.push_back(p);
                    return;
                }
                Split(n);
                // The node is now a branch, so the next turn goes down into one of its new
                // children.
                continue;
            }
            n = ChildContaining(n, m_points[p].x, m_points[p].y);
            if (n < 0)
                return;  // inside no child: dropped
        }
    }
    // Searches depth first and takes the first free point within reach, not the nearest. The
    // result therefore depends on child and insertion order.
    const RegPoint* Match(int n, int x, int y, int radius, double radiusSquared)
    {
        Node& node = m_nodes[static_cast<size_t>(n)];
        if (node.leaf) {
            for (size_t p : node.points) {
                RegPoint& q = m_points[p];
                if (q.matched)
                    continue;
                // Differences are taken in double so that far apart coordinates cannot overflow.
                // The limit itself counts as a match: with radius 10, an offset of (6, 8) gives
                // 100 and matches.
                const double dx = double(q.x) - x, dy = double(q.y) - y;
                if (dx * dx + dy * dy <= radiusSquared) {
                    q.matched = true;
                    return &q;
                }
            }
            return nullptr;
        }
        for (int c : node.child) {
            const TRct<int>& r = m_nodes[static_cast<size_t>(c)].rect;
            // Each child's rectangle is widened by the radius, since a partner may lie just across
            // a border. More than one child may have to be searched.
            if (int64_t(x) >= int64_t(r.x1) - radius && int64_t(x) <= int64_t(r.x2) + radius &&
                int64_t(y) >= int64_t(r.y1) - radius && int64_t(y) <= int64_t(r.y2) + radius)
                if (const RegPoint* found = Match(c, x, y, radius, radiusSquared))
                    return found;
        }
        return nullptr;
    }
    // Counts whole leaves, including their points outside the rectangle. The sum can be too high
    // but not too low, which is what lets FindBestOffset use it to rule offsets out.
    int Count(int n, const TRct<int>& r) const
    {
        const Node& node = m_nodes[static_cast<size_t>(n)];
        if (node.rect.x2 < r.x1 || node.rect.x1 > r.x2 || node.rect.y2 < r.y1 || node.rect.y1 > r.y2)
            return 0;
        if (node.leaf)
            return static_cast<int>(node.points.size());
        int sum = 0;
        for (int c : node.child)
            sum += Count(c, r);
        return sum;
    }

    // Deques keep references valid when elements are added at the end. The RegPoint pointers that
    // Match hands out depend on this.
    std::deque<Node> m_nodes;
    std::deque<RegPoint> m_points;
};

// Bounds the item locations only, not their sizes. The first point starts the rectangle, so the
// empty value does not enter the minimum and maximum.
TRct<int> PointsExtents(const std::vector<CDbItem*>& items)
{
    TRct<int> r = TRct<int>::Empty();
    bool first = true;
    for (const CDbItem* item : items) {
        const TPt<int> p = item->GetLocation();
        if (first) {
            r = TRct<int>(p.x, p.y, p.x, p.y);
            first = false;
        } else {
            r = TRct<int>(std::min(r.x1, p.x), std::min(r.y1, p.y), std::max(r.x2, p.x), std::max(r.y2, p.y));
        }
    }
    return r;
}

// Collects in slot order, which later decides between equally good pairs. The pointers still
// belong to the layer.
std::vector<CDbItem*> ItemsOfType(CLayer& layer, int type)
{
    std::vector<CDbItem*> out;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* slot = layer.GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetType() == type)
            out.push_back(slot->item);
    return out;
}

}  // namespace

// The search of one run: the two point sets and the tree over the larger.
class CRegPtMatcher {
public:
    CRegPtMatcher(CLayer& reference, CLayer& checked)
    {
        std::vector<CDbItem*> drills = ItemsOfType(reference, ITEM_DRILL);
        std::vector<CDbItem*> flashes = ItemsOfType(checked, ITEM_FLASH);
        // Equal counts make the drills the larger set. The flag records which layer each set came
        // from, so that results can be turned back into reference and checked.
        m_bigIsReference = !(drills.size() < flashes.size());
        m_big = m_bigIsReference ? std::move(drills) : std::move(flashes);
        m_small = m_bigIsReference ? std::move(flashes) : std::move(drills);
        if (!m_big.empty()) {
            m_tree = std::make_unique<CRegPtTree>(PointsExtents(m_big));
            for (CDbItem* item : m_big) {
                const TPt<int> p = item->GetLocation();
                m_tree->AddPoint(item, p.x, p.y);
            }
        }
    }

    int Congruence(int dx, int dy, int tolerance)
    {
        // This also covers the missing tree: the larger set is empty only if the smaller one is,
        // so past this line the tree exists.
        if (m_small.empty())
            return 100;
        m_tree->ClearMatches();
        // Gives up early on poor offsets: with 50 points the limit is 6, and the seventh miss
        // returns 0 instead of the true share.
        const size_t limit = m_small.size() / 10 + 1;
        size_t hits = 0, misses = 0;
        const double radiusSquared = static_cast<double>(tolerance) * tolerance;
        for (const CDbItem* item : m_small) {
            const TPt<int> p = item->GetLocation();
            if (m_tree->MatchPoint(static_cast<int>(int64_t(p.x) + dx), static_cast<int>(int64_t(p.y) + dy), tolerance,
                                   radiusSquared) != nullptr)
                ++hits;
            else if (++misses > limit)
                return 0;
        }
        // The percentage is cut off, not rounded: 199 of 200 gives 99, so 100 is reached only when
        // every point has a partner.
        return static_cast<int>(static_cast<double>(hits) / static_cast<double>(m_small.size()) * 100.0);
    }

    // The best congruence (-1: no offset evaluated) and its pair; aborted set on a user abort.
    int FindBestOffset(int tolerance, int referenceLayer, int checkedLayer, CDbItem*& reference, CDbItem*& checked,
                       bool& aborted)
    {
        reference = checked = nullptr;
        aborted = false;
        // With either set empty the result is 100 and both items stay null, which
        // CheckLayerRegistration passes over without an error.
        if (m_big.empty() || m_small.empty() || !m_tree)
            return 100;
        char text[64];
        std::snprintf(text, sizeof text, "%d to %d:", checkedLayer + 1, referenceLayer + 1);
        SetPrompt("Layer Registration:", text);
        SetBusy(true, false);
        const TRct<int> s = PointsExtents(m_small);
        const TRct<int> b = m_tree->Rect();
        // The span of both sets together bounds every possible difference. For x ranges 0..100 and
        // 50..300 it is 300, and the differences run from -50 to 300, inside the -300..300 of the
        // tree of tried offsets.
        const int64_t w = int64_t(std::max(s.x2, b.x2)) - std::min(s.x1, b.x1);
        const int64_t h = int64_t(std::max(s.y2, b.y2)) - std::min(s.y1, b.y1);
        const auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        CRegPtTree tried(TRct<int>(clampInt(-w), clampInt(-h), clampInt(w), clampInt(h)));
        // Cut off to a whole number: 25 points need at least 22 candidates near the shifted set.
        const int minCount = static_cast<int>(static_cast<double>(m_small.size()) * 0.9);
        const ProgressHandle progress = BeginProgress("working...");
        int best = -1;
        size_t bestSmall = 0, bestBig = 0;
        for (size_t i = 0; i < m_small.size() && best < 100; ++i) {
            if (CheckAbort(false)) {
                // The progress display and busy state were started above and must be ended on this
                // way out too.
                EndProgress(progress);
                SetBusy(false, false);
                aborted = true;
                return 0;
            }
            const TPt<int> a = m_small[i]->GetLocation();
            for (size_t j = 0; j < m_big.size() && best < 100; ++j) {
                const TPt<int> c = m_big[j]->GetLocation();
                const int64_t dx = int64_t(c.x) - a.x, dy = int64_t(c.y) - a.y;
                const TRct<int> shifted(clampInt(s.x1 + dx - tolerance), clampInt(s.y1 + dy - tolerance),
                                        clampInt(s.x2 + dx + tolerance), clampInt(s.y2 + dy + tolerance));
                // This cheap count comes before the full comparison, and skipped offsets are not
                // recorded as tried. If each one is skipped, best stays -1.
                if (m_tree->CountInRect(shifted) < minCount)
                    continue;
                // Regular pad patterns produce the same difference from many pairs; each exact
                // offset is evaluated once.
                if (tried.FindOrAddPoint(static_cast<int>(dx), static_cast<int>(dy)))
                    continue;
                const int r = Congruence(static_cast<int>(dx), static_cast<int>(dy), tolerance);
                // Only a strictly better result replaces the pair, so the earliest pair wins a
                // tie. Reaching 100 ends both loops.
                if (r > best) {
                    best = r;
                    bestSmall = i;
                    bestBig = j;
                }
            }
            SetProgressPos(progress, static_cast<int>(100 * i / m_small.size()));
        }
        EndProgress(progress);
        SetBusy(false, false);
        if (best >= 0) {
            const TPt<int> a = m_small[bestSmall]->GetLocation(), c = m_big[bestBig]->GetLocation();
            CDbItem* big = m_big[bestBig];
            CDbItem* small = m_small[bestSmall];
            CommonestPair(static_cast<int>(int64_t(c.x) - a.x), static_cast<int>(int64_t(c.y) - a.y), tolerance, small,
                          big);
            // Translates from the larger and smaller sets back to the layers the caller asked
            // about.
            reference = m_bigIsReference ? big : small;
            checked = m_bigIsReference ? small : big;
        }
        return best;
    }

    // Of the pairs matched at the offset, the first whose own difference is the commonest one: the
    // fix then moves by what most pads are off by, not by one pair's rounding.
    void CommonestPair(int dx, int dy, int tolerance, CDbItem*& small, CDbItem*& big)
    {
        // The last trial left its marks on the tree; without clearing them, points would be
        // missing here.
        m_tree->ClearMatches();
        const double radiusSquared = static_cast<double>(tolerance) * tolerance;
        std::map<std::pair<int64_t, int64_t>, int> counts;
        std::vector<std::pair<CDbItem*, const RegPoint*>> pairs;
        for (CDbItem* item : m_small) {
            const TPt<int> p = item->GetLocation();
            const RegPoint* q = m_tree->MatchPoint(static_cast<int>(int64_t(p.x) + dx),
                                                   static_cast<int>(int64_t(p.y) + dy), tolerance, radiusSquared);
            // Nothing is counted for a point without a partner. If none has one, the pair passed
            // in by the caller stays unchanged.
            if (!q || !q->item)
                continue;
            pairs.emplace_back(item, q);
            // Counts each pair's own difference, not the offset tried. With x differences of 100,
            // 102 and 102, the first pair that is off by 102 is chosen.
            ++counts[{int64_t(q->x) - p.x, int64_t(q->y) - p.y}];
        }
        int most = 0;
        for (const auto& [item, q] : pairs) {
            const TPt<int> p = item->GetLocation();
            const int n = counts[{int64_t(q->x) - p.x, int64_t(q->y) - p.y}];
            if (n > most) {
                most = n;
                small = item;
                big = q->item;
            }
        }
    }

    // Gives an error something on the checked layer to refer to when no pair was found; null if
    // that layer has no flashes.
    CDbItem* FirstChecked() const
    {
        const std::vector<CDbItem*>& set = m_bigIsReference ? m_small : m_big;
        return set.empty() ? nullptr : set.front();
    }

private:
    std::vector<CDbItem*> m_big, m_small;
    std::unique_ptr<CRegPtTree> m_tree;
    bool m_bigIsReference = true;
};

// Returns false only when the user aborts. Missing layers, or a drill layer that is the checked
// layer itself, count as nothing to check.
bool CheckLayerRegistration(CAnalysisSetup& setup, int layerNumber, int tolerance, bool& aborted)
{
    aborted = false;
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayerTable* table = GetLayerTable();
    CLayer* checked = table ? table->GetLayer(layerNumber) : nullptr;
    CLayer* reference = pass && table && pass->drillLayer >= 0 ? table->GetLayer(pass->drillLayer) : nullptr;
    // Without the pass's drill layer there is nothing to register against.
    if (!pass || !checked || !reference || checked == reference)
        return true;
    CAnalysisError* error = nullptr;
    {
        CRegPtMatcher matcher(*reference, *checked);
        CDbItem *r = nullptr, *k = nullptr;
        const int c = matcher.FindBestOffset(tolerance, pass->drillLayer, layerNumber, r, k, aborted);
        if (aborted)
            return false;
        if (r && k) {
            const TPt<int> d = r->GetLocation() - k->GetLocation();
            const int64_t manhattan = std::llabs(int64_t(d.x)) + std::llabs(int64_t(d.y));
            // Two cases are reported: too few matching points, or a good match that lies too far
            // off. With tolerance 50, an offset of (30, 30) is 60 by the sum of its parts and is
            // reported, with 1 as the last argument.
            if (c < kRegisteredCongruence || manhattan > tolerance)
                error = new CDFFLyr2LyrRegError(k, pass->drillLayer, r, tolerance, c,
                                                c >= kRegisteredCongruence ? 1 : 0);
        } else if (c < kRegisteredCongruence) {
            // Reached with -1 when no offset was worth evaluating. The 100 for an empty set does
            // not pass this test.
            error = new CDFFLyr2LyrRegError(matcher.FirstChecked(), pass->drillLayer, nullptr, tolerance, c, 0);
        }
    }
    if (error)
        pass->Errors().Append(error);
    return true;
}

bool RunRegistrationCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber)
{
    const auto* reg = dynamic_cast<const CDFFLyr2LyrRegCheck*>(&check);
    if (!reg)
        return false;
    // The abort flag ends here, so the caller sees an abort only as false, the same result as for
    // a check of another type.
    bool aborted = false;
    return CheckLayerRegistration(setup, layerNumber, reg->tolerance, aborted);
}
