#include "libs/polygon/ZandroEdgeIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "libs/polygon/ZandroNode.h"
#include "libs/polygon/ZandroThreads.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Cells no smaller than this: a piece grown by the margin then covers at most 2 x 2 of them.
constexpr double kMinCell = 4.0 * CZandroEdgeIndex::kMargin;
// An edge's pieces: about this many per edge on its own level. Arcs get more: the boxes of
// concentric arcs overlap, and only small cells keep the rings apart.
constexpr double kPiecesPerLine = 4.0;
constexpr double kPiecesPerArc = 16.0;
constexpr std::uint64_t kEmptyKey = ~0ull;
// A line that would join a cell holding this many links goes into the box hierarchy instead: a
// cell's chain is read by every query that passes it, so on crowded cells the reads grow with the
// square of the edges.
constexpr std::uint32_t kCrowdedCell = 48;
// Boxes are a little wider than their lines, and each merge a little wider than its parts, so
// rounding never leaves a line outside its boxes.
constexpr double kBoxSlack = 2.0;
constexpr double kBoxMergeSlack = 0.5;

double EdgeSize(const CZandroEdge& e)
{
    const CZandroRect& b = e.BBox();
    return std::max((double)b.maxX - b.minX, (double)b.maxY - b.minY);
}
}  // namespace

CZandroEdgeIndex::CZandroEdgeIndex(const CZandroRect& box) : m_dX0(box.minX), m_dY0(box.minY)
{
    // Cells of the same sizes whatever the box (the finest kMinCell, each level twice the one
    // below), so an edge costs what it costs on a small board on a large one too: fitted to the
    // box, an edge's cells would be up to twice as fine on one board as on another.
    const double side = std::max({(double)box.maxX - box.minX, (double)box.maxY - box.minY, 1.0});
    int top = 0;
    while (top < 62 && kMinCell * std::ldexp(1.0, top) < side)
        ++top;
    m_nLevels = std::min(top, kMaxLevel) + 1;
    for (int l = 0; l <= kMaxLevel; ++l) {
        m_dSize[l] = kMinCell * std::ldexp(1.0, top - l);
        m_dInv[l] = 1.0 / m_dSize[l];  // exact: the sizes are powers of two
        m_nCells[l] = 1LL << l;
    }
    m_CellKeys.assign(1024, kEmptyKey);
    m_CellHeads.assign(1024, kNil);
    m_CellLinks.assign(1024, 0);
}

std::uint32_t CZandroEdgeIndex::IdOf(const CZandroEdge* e) const
{
    // Copies of an edge carry its number; only the listed edge itself matches its entry.
    const std::uint32_t id = e ? e->m_nIndexId : kNil;
    if (id < m_Entries.size() && m_Entries[id].edge == e)
        return id;
    return kNil;
}

int CZandroEdgeIndex::LevelFor(const CZandroEdge& e) const
{
    const double d = EdgeSize(e);
    if (!(d > 0.0))
        return m_nLevels - 1;
    // The finest level whose cells are at least d / kPiecesPerEdge.
    const double ratio = m_dSize[0] * (e.IsArc() ? kPiecesPerArc : kPiecesPerLine) / d;
    if (!(ratio >= 2.0))
        return 0;
    const int l = (int)std::floor(std::log2(ratio));
    return std::clamp(l, 0, m_nLevels - 1);
}

void CZandroEdgeIndex::Pieces(const CZandroEdge& e, int level, double grow, std::vector<Piece>& out) const
{
    out.clear();
    const double cell = m_dSize[level];
    const CZandroRect& b = e.BBox();
    auto whole = [&] {
        out.clear();
        out.push_back({b.minX - grow - 2.0, b.minY - grow - 2.0, b.maxX + grow + 2.0, b.maxY + grow + 2.0});
    };
    if (!e.GetStart() || !e.GetEnd()) {
        whole();
        return;
    }
    const CZandroDPt s = e.GetStart()->GetPt(), t = e.GetEnd()->GetPt();
    auto add = [&](const CZandroDPt& p, const CZandroDPt& q, double g) {
        out.push_back({std::min(p.x, q.x) - g, std::min(p.y, q.y) - g, std::max(p.x, q.x) + g, std::max(p.y, q.y) + g});
    };
    if (!e.IsArc()) {
        const double len = s.DDist(t);
        if (!std::isfinite(len)) {
            whole();
            return;
        }
        const int n = (int)std::min(4096.0, std::max(1.0, std::ceil(len / cell)));
        CZandroDPt p = s;
        for (int i = 1; i <= n; ++i) {
            const CZandroDPt q = i == n ? t : CZandroDPt(s.x + (t.x - s.x) * i / n, s.y + (t.y - s.y) * i / n);
            add(p, q, grow + 1.0);
            p = q;
        }
        return;
    }
    const CZandroDPt c = e.GetCenterPt();
    const double r = e.GetRadius();
    const double chord = s.DDist(t);
    if (!std::isfinite(r) || !(r > 0.0) || !std::isfinite(c.x) || !std::isfinite(c.y) ||
        (e.GetStart() != e.GetEnd() && !(chord >= 4.0))) {
        whole();
        return;
    }
    const double as = std::atan2(s.y - c.y, s.x - c.x), at = std::atan2(t.y - c.y, t.x - c.x);
    double sweep = 2.0 * kPi;
    if (e.GetStart() != e.GetEnd()) {
        sweep = e.IsCW() ? as - at : at - as;
        while (sweep <= 0.0)
            sweep += 2.0 * kPi;
    }
    const double signedSweep = e.IsCW() ? -sweep : sweep;
    const double off = std::max(std::fabs(s.DDist(c) - r), std::fabs(t.DDist(c) - r));
    const int n = (int)std::min(4096.0, std::max({1.0, std::ceil(r * sweep / cell), std::ceil(sweep / (kPi / 4.0))}));
    const double step = sweep / n;
    const double sag = r * (1.0 - std::cos(step / 2.0));
    const double g = grow + sag + off + 2.0;
    CZandroDPt p = s;
    double ux0 = s.x, uy0 = s.y, ux1 = s.x, uy1 = s.y;
    for (int i = 1; i <= n; ++i) {
        const double a = as + signedSweep * i / n;
        const CZandroDPt q = i == n ? t : CZandroDPt(c.x + r * std::cos(a), c.y + r * std::sin(a));
        add(p, q, g);
        ux0 = std::min(ux0, q.x), uy0 = std::min(uy0, q.y), ux1 = std::max(ux1, q.x), uy1 = std::max(uy1, q.y);
        p = q;
    }
    // The pieces must cover the edge's own box; where they do not, the arc is read otherwise
    // than here and the whole box stands in for it.
    const double slack = sag + off + 3.0;
    if (ux0 - slack > b.minX || uy0 - slack > b.minY || ux1 + slack < b.maxX || uy1 + slack < b.maxY)
        whole();
}

void CZandroEdgeIndex::CellRange(const Piece& p, int level, long long& cx0, long long& cy0, long long& cx1,
                                 long long& cy1) const
{
    const double inv = m_dInv[level];
    const double last = (double)(m_nCells[level] - 1);
    auto at = [&](double v, double origin) {
        return (long long)std::clamp(std::floor((v - origin) * inv), 0.0, last);
    };
    cx0 = at(p.x0, m_dX0);
    cy0 = at(p.y0, m_dY0);
    cx1 = at(p.x1, m_dX0);
    cy1 = at(p.y1, m_dY0);
}

namespace {
// A cell's first slot: the top bits of the key's product, which every bit of the key moves (the
// middle bits ignore the column, so a row's cells would crowd one slot in 256).
std::size_t CellSlot(std::uint64_t key, std::size_t mask)
{
    const int bits = std::bit_width(mask);
    return bits == 0 ? 0 : (std::size_t)((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}
}  // namespace

std::size_t CZandroEdgeIndex::FindCell(std::uint64_t key) const
{
    const std::size_t mask = m_CellKeys.size() - 1;
    for (std::size_t i = CellSlot(key, mask);; i = (i + 1) & mask) {
        if (m_CellKeys[i] == key)
            return i;
        if (m_CellKeys[i] == kEmptyKey)
            return kNoSlot;
    }
}

std::size_t CZandroEdgeIndex::CellHead(std::uint64_t key)
{
    if ((m_nCellCount + 1) * 2 > m_CellKeys.size())
        GrowCells();
    const std::size_t mask = m_CellKeys.size() - 1;
    for (std::size_t i = CellSlot(key, mask);; i = (i + 1) & mask) {
        if (m_CellKeys[i] == key)
            return i;
        if (m_CellKeys[i] == kEmptyKey) {
            m_CellKeys[i] = key;
            ++m_nCellCount;
            return i;
        }
    }
}

void CZandroEdgeIndex::GrowCells()
{
    std::vector<std::uint64_t> keys(m_CellKeys.size() * 2, kEmptyKey);
    std::vector<std::uint32_t> heads(keys.size(), kNil), links(keys.size(), 0);
    const std::size_t mask = keys.size() - 1;
    for (std::size_t j = 0; j < m_CellKeys.size(); ++j) {
        if (m_CellKeys[j] == kEmptyKey)
            continue;
        std::size_t i = CellSlot(m_CellKeys[j], mask);
        while (keys[i] != kEmptyKey)
            i = (i + 1) & mask;
        keys[i] = m_CellKeys[j];
        heads[i] = m_CellHeads[j];
        links[i] = m_CellLinks[j];
    }
    m_CellKeys.swap(keys);
    m_CellHeads.swap(heads);
    m_CellLinks.swap(links);
}

bool CZandroEdgeIndex::Crowded() const
{
    for (std::uint64_t key : m_Keys)
        if (const std::size_t i = FindCell(key); i != kNoSlot && m_CellLinks[i] >= kCrowdedCell)
            return true;
    return false;
}

void CZandroEdgeIndex::List(std::uint32_t id)
{
    Entry& en = m_Entries[id];
    const int level = LevelFor(*en.edge);
    Pieces(*en.edge, level, kMargin, m_Scratch);
    m_Keys.clear();
    for (const Piece& p : m_Scratch) {
        long long x0, y0, x1, y1;
        CellRange(p, level, x0, y0, x1, y1);
        for (long long x = x0; x <= x1; ++x)
            for (long long y = y0; y <= y1; ++y)
                m_Keys.push_back(CellKey(level, x, y));
    }
    std::sort(m_Keys.begin(), m_Keys.end());
    m_Keys.erase(std::unique(m_Keys.begin(), m_Keys.end()), m_Keys.end());
    if (!en.edge->IsArc() && en.edge->GetStart() && en.edge->GetEnd() && Crowded()) {
        BoxList(id);
        return;
    }
    for (std::uint64_t key : m_Keys) {
        std::uint32_t link = m_nFreeLink;
        if (link != kNil) {
            m_nFreeLink = m_Links[link].next;
        } else {
            link = (std::uint32_t)m_Links.size();
            m_Links.push_back({});
        }
        const std::size_t slot = CellHead(key);
        m_Links[link] = {id, en.gen, m_CellHeads[slot]};
        m_CellHeads[slot] = link;
        ++m_CellLinks[slot];
    }
    en.links = (std::uint32_t)m_Keys.size();
    m_nLiveLinks += en.links;
    m_nUsedLinks += en.links;
    en.level = level;
    en.levelPos = (std::uint32_t)m_Level[level].size();
    m_Level[level].push_back(id);
}

void CZandroEdgeIndex::Unlist(std::uint32_t id)
{
    Entry& en = m_Entries[id];
    if (en.inBoxes) {
        en.inBoxes = false;
        ++en.gen;  // its leaf is stale from now on
        --m_nBoxLive;
        if (++m_nBoxDead > std::max<std::size_t>(m_nBoxLive, 4096))
            BoxRebuild();
        return;
    }
    if (en.level < 0)
        return;
    std::vector<std::uint32_t>& lv = m_Level[en.level];
    const std::uint32_t moved = lv.back();
    lv[en.levelPos] = moved;
    m_Entries[moved].levelPos = en.levelPos;
    lv.pop_back();
    en.level = -1;
    ++en.gen;  // the cells' links to it are stale from now on
    m_nLiveLinks -= en.links;
    en.links = 0;
    if (m_nUsedLinks - m_nLiveLinks > std::max<std::size_t>(m_nLiveLinks, 1u << 16))
        Compact();
}

void CZandroEdgeIndex::Compact()
{
    for (std::size_t j = 0; j < m_CellKeys.size(); ++j) {
        if (m_CellKeys[j] == kEmptyKey)
            continue;
        std::uint32_t* at = &m_CellHeads[j];
        while (*at != kNil) {
            Link& l = m_Links[*at];
            if (m_Entries[l.id].gen != l.gen) {
                const std::uint32_t dead = *at;
                *at = l.next;
                m_Links[dead].next = m_nFreeLink;
                m_nFreeLink = dead;
                --m_nUsedLinks;
                --m_CellLinks[j];
            } else {
                at = &l.next;
            }
        }
    }
}

namespace {
// The corners of a box in plane coordinates.
template <class Box>
void BoxCorners(const Box& b, double* x, double* y)
{
    const double a[2] = {b.a0, b.a1}, c[2] = {b.b0, b.b1};
    for (int i = 0; i < 4; ++i) {
        x[i] = a[i >> 1] * b.ux - c[i & 1] * b.uy;
        y[i] = a[i >> 1] * b.uy + c[i & 1] * b.ux;
    }
}
}  // namespace

void CZandroEdgeIndex::BoxList(std::uint32_t id)
{
    Entry& en = m_Entries[id];
    const CZandroDPt s = en.edge->GetStart()->GetPt(), t = en.edge->GetEnd()->GetPt();
    const double dx = t.x - s.x, dy = t.y - s.y, len = std::hypot(dx, dy);
    double ux = 1.0, uy = 0.0;
    if (len > 0.0 && std::isfinite(len))
        ux = dx / len, uy = dy / len;
    const double as = s.x * ux + s.y * uy, at = t.x * ux + t.y * uy;
    const double bs = s.y * ux - s.x * uy, bt = t.y * ux - t.x * uy;
    BoxNode leaf{};
    leaf.box = {ux,
                uy,
                std::min(as, at) - kBoxSlack,
                std::max(as, at) + kBoxSlack,
                std::min(bs, bt) - kBoxSlack,
                std::max(bs, bt) + kBoxSlack};
    leaf.left = leaf.right = kNil;
    leaf.id = id;
    leaf.gen = en.gen;
    leaf.size = 1;
    en.inBoxes = true;
    en.level = -1;
    en.links = 0;
    ++m_nBoxLive;
    BoxAddLeaf(leaf);
}

void CZandroEdgeIndex::BoxAddLeaf(const BoxNode& leaf)
{
    m_BoxRoots.push_back((std::uint32_t)m_Boxes.size());
    m_Boxes.push_back(leaf);
    // Two trees of one size become one, so the forest holds a tree per bit of the leaf count and
    // every tree covers a run of listing order.
    while (m_BoxRoots.size() >= 2) {
        const std::uint32_t r = m_BoxRoots.back(), l = m_BoxRoots[m_BoxRoots.size() - 2];
        if (m_Boxes[l].size != m_Boxes[r].size)
            break;
        double x[8], y[8];
        BoxCorners(m_Boxes[l].box, x, y);
        BoxCorners(m_Boxes[r].box, x + 4, y + 4);
        // Of the parts' axes and the plane's, the one giving the smallest box.
        const double axes[3][2] = {{m_Boxes[l].box.ux, m_Boxes[l].box.uy},
                                   {m_Boxes[r].box.ux, m_Boxes[r].box.uy},
                                   {1.0, 0.0}};
        OBox best{};
        double bestArea = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double ux = axes[k][0], uy = axes[k][1];
            OBox b{ux, uy, HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
            for (int i = 0; i < 8; ++i) {
                const double a = x[i] * ux + y[i] * uy, c = y[i] * ux - x[i] * uy;
                b.a0 = std::min(b.a0, a), b.a1 = std::max(b.a1, a);
                b.b0 = std::min(b.b0, c), b.b1 = std::max(b.b1, c);
            }
            const double area = (b.a1 - b.a0) * (b.b1 - b.b0);
            if (k == 0 || area < bestArea)
                best = b, bestArea = area;
        }
        best.a0 -= kBoxMergeSlack, best.b0 -= kBoxMergeSlack;
        best.a1 += kBoxMergeSlack, best.b1 += kBoxMergeSlack;
        BoxNode node{};
        node.box = best;
        node.left = l;
        node.right = r;
        node.id = kNil;
        node.size = m_Boxes[l].size + m_Boxes[r].size;
        m_BoxRoots.pop_back();
        m_BoxRoots.back() = (std::uint32_t)m_Boxes.size();
        m_Boxes.push_back(node);
    }
}

void CZandroEdgeIndex::BoxRebuild()
{
    // The live leaves in listing order, made into trees again.
    std::vector<BoxNode> leaves;
    leaves.reserve(m_nBoxLive);
    for (std::uint32_t root : m_BoxRoots) {
        m_BoxStack.assign(1, root);
        while (!m_BoxStack.empty()) {
            const BoxNode& n = m_Boxes[m_BoxStack.back()];
            m_BoxStack.pop_back();
            if (n.left == kNil) {
                if (m_Entries[n.id].gen == n.gen)
                    leaves.push_back(n);
                continue;
            }
            m_BoxStack.push_back(n.right);
            m_BoxStack.push_back(n.left);
        }
    }
    m_Boxes.clear();
    m_BoxRoots.clear();
    m_nBoxDead = 0;
    for (const BoxNode& leaf : leaves)
        BoxAddLeaf(leaf);
}

template <class Take>
void CZandroEdgeIndex::BoxQuery(const CZandroEdge& e, Take&& take)
{
    if (m_BoxRoots.empty())
        return;
    // The asking edge as a line, or as its box; a box the two are separated from, on one of the
    // box's axes or across the line (on the plane's axes for a box), after growing it by the
    // margin, holds no line near it.
    double qx[4], qy[4];
    int nq = 4;
    double nx = 1.0, ny = 0.0;  // the extra axis; the plane's two for a box
    bool line = false;
    if (!e.IsArc() && e.GetStart() && e.GetEnd()) {
        const CZandroDPt s = e.GetStart()->GetPt(), t = e.GetEnd()->GetPt();
        const double len = s.DDist(t);
        if (len > 0.0 && std::isfinite(len)) {
            qx[0] = s.x, qy[0] = s.y, qx[1] = t.x, qy[1] = t.y;
            nq = 2;
            nx = (s.y - t.y) / len, ny = (t.x - s.x) / len;
            line = true;
        }
    }
    if (!line) {
        const CZandroRect& b = e.BBox();
        const double x0 = (double)b.minX - 2.0, y0 = (double)b.minY - 2.0, x1 = (double)b.maxX + 2.0,
                     y1 = (double)b.maxY + 2.0;
        qx[0] = x0, qy[0] = y0, qx[1] = x1, qy[1] = y0, qx[2] = x0, qy[2] = y1, qx[3] = x1, qy[3] = y1;
    }
    double lineAt = 0.0;  // the line across its normal
    if (line)
        lineAt = qx[0] * nx + qy[0] * ny;
    double qx0 = qx[0], qx1 = qx[0], qy0 = qy[0], qy1 = qy[0];
    for (int i = 1; i < nq; ++i)
        qx0 = std::min(qx0, qx[i]), qx1 = std::max(qx1, qx[i]), qy0 = std::min(qy0, qy[i]), qy1 = std::max(qy1, qy[i]);
    const double m = kMargin + kBoxSlack;
    auto meets = [&](const OBox& b) {
        const double a0 = b.a0 - m, a1 = b.a1 + m, b0 = b.b0 - m, b1 = b.b1 + m;
        double lo = HUGE_VAL, hi = -HUGE_VAL, clo = HUGE_VAL, chi = -HUGE_VAL;
        for (int i = 0; i < nq; ++i) {
            const double a = qx[i] * b.ux + qy[i] * b.uy, c = qy[i] * b.ux - qx[i] * b.uy;
            lo = std::min(lo, a), hi = std::max(hi, a), clo = std::min(clo, c), chi = std::max(chi, c);
        }
        if (hi < a0 || lo > a1 || chi < b0 || clo > b1)
            return false;
        const OBox grown{b.ux, b.uy, a0, a1, b0, b1};
        double x[4], y[4];
        BoxCorners(grown, x, y);
        if (line) {
            double plo = HUGE_VAL, phi = -HUGE_VAL;
            for (int i = 0; i < 4; ++i) {
                const double p = x[i] * nx + y[i] * ny;
                plo = std::min(plo, p), phi = std::max(phi, p);
            }
            return plo <= lineAt && lineAt <= phi;
        }
        const double bx0 = std::min({x[0], x[1], x[2], x[3]}), bx1 = std::max({x[0], x[1], x[2], x[3]});
        const double by0 = std::min({y[0], y[1], y[2], y[3]}), by1 = std::max({y[0], y[1], y[2], y[3]});
        return !(bx1 < qx0 || bx0 > qx1 || by1 < qy0 || by0 > qy1);
    };
    m_BoxStack.assign(m_BoxRoots.begin(), m_BoxRoots.end());
    while (!m_BoxStack.empty()) {
        const BoxNode& n = m_Boxes[m_BoxStack.back()];
        m_BoxStack.pop_back();
        if (!meets(n.box))
            continue;
        if (n.left == kNil) {
            if (m_Entries[n.id].gen == n.gen)
                take(n.id);
            continue;
        }
        m_BoxStack.push_back(n.right);
        m_BoxStack.push_back(n.left);
    }
}

void CZandroEdgeIndex::Insert(CZandroEdge* e, CZandroEdgeTree* node, LN* ln)
{
    if (!e)
        return;
    std::uint32_t id = IdOf(e);
    if (id != kNil) {
        Entry& en = m_Entries[id];
        en.node = node;
        en.ln = ln;
        en.seq = ++m_nSeq;
        return;
    }
    if (!m_Free.empty()) {
        id = m_Free.back();
        m_Free.pop_back();
    } else {
        id = (std::uint32_t)m_Entries.size();
        m_Entries.push_back({});
    }
    Entry& en = m_Entries[id];
    en.edge = e;
    en.node = node;
    en.ln = ln;
    en.seq = ++m_nSeq;
    en.fuzzy = e->FuzzyBBox();
    e->m_nIndexId = id;
    ++m_nLive;
    List(id);
}

void CZandroEdgeIndex::Erase(const CZandroEdge* e)
{
    const std::uint32_t id = IdOf(e);
    if (id == kNil)
        return;
    Unlist(id);
    Entry& en = m_Entries[id];
    en.edge->m_nIndexId = kNil;
    en.edge = nullptr;
    en.node = nullptr;
    en.ln = nullptr;
    m_Free.push_back(id);
    --m_nLive;
}

void CZandroEdgeIndex::Refresh(CZandroEdge* e)
{
    const std::uint32_t id = IdOf(e);
    if (id == kNil)
        return;
    Unlist(id);
    m_Entries[id].fuzzy = e->FuzzyBBox();
    List(id);
}

void CZandroEdgeIndex::Rebind(CZandroEdge* from, CZandroEdge* to)
{
    const std::uint32_t id = IdOf(from);
    if (id == kNil || !to || IdOf(to) != kNil)
        return;
    from->m_nIndexId = kNil;
    m_Entries[id].edge = to;
    to->m_nIndexId = id;
    Refresh(to);
}

const CZandroEdgeIndex::Entry* CZandroEdgeIndex::Find(const CZandroEdge* e) const
{
    const std::uint32_t id = IdOf(e);
    return id == kNil ? nullptr : &m_Entries[id];
}

void CZandroEdgeIndex::Query(const CZandroEdge& e, std::vector<const Entry*>& out)
{
    out.clear();
    if (++m_nStamp == 0) {
        for (Entry& en : m_Entries)
            en.stamp = 0;
        m_nStamp = 1;
    }
    auto take = [&](std::uint32_t id) {
        Entry& en = m_Entries[id];
        if (en.stamp == m_nStamp)
            return;
        en.stamp = m_nStamp;
        out.push_back(&en);
    };
    const double size = EdgeSize(e);
    // A long edge against few listed ones: reading them all is cheaper than its cells. The
    // others are walked cell by cell, all from the edge's pieces on the finest of them.
    int finest = -1;
    for (int l = 0; l < m_nLevels; ++l) {
        const std::vector<std::uint32_t>& lv = m_Level[l];
        if (lv.empty())
            continue;
        if (4.0 * (2.0 * size / m_dSize[l] + 1.0) >= (double)lv.size()) {
            for (std::uint32_t id : lv)
                take(id);
            continue;
        }
        finest = l;
    }
    BoxQuery(e, take);
    if (finest < 0)
        return;
    Pieces(e, finest, 0.0, m_Scratch);
    Piece all = m_Scratch.front();
    for (const Piece& p : m_Scratch)
        all = {std::min(all.x0, p.x0), std::min(all.y0, p.y0), std::max(all.x1, p.x1), std::max(all.y1, p.y1)};
    for (int l = 0; l <= finest; ++l) {
        const std::vector<std::uint32_t>& lv = m_Level[l];
        if (lv.empty() || 4.0 * (2.0 * size / m_dSize[l] + 1.0) >= (double)lv.size())
            continue;
        m_Keys.clear();
        // On a level whose cells are large beside the edge, the few cells of all its pieces
        // together hold every cell of each piece: read them at once, each once.
        long long x0, y0, x1, y1;
        CellRange(all, l, x0, y0, x1, y1);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) <= std::max<long long>(4, (long long)m_Scratch.size())) {
            for (long long x = x0; x <= x1; ++x)
                for (long long y = y0; y <= y1; ++y)
                    m_Keys.push_back(CellKey(l, x, y));
        } else {
            for (const Piece& p : m_Scratch) {
                CellRange(p, l, x0, y0, x1, y1);
                for (long long x = x0; x <= x1; ++x)
                    for (long long y = y0; y <= y1; ++y)
                        m_Keys.push_back(CellKey(l, x, y));
            }
            if (m_Scratch.size() > 1) {
                std::sort(m_Keys.begin(), m_Keys.end());
                m_Keys.erase(std::unique(m_Keys.begin(), m_Keys.end()), m_Keys.end());
            }
        }
        for (std::uint64_t key : m_Keys) {
            const std::size_t slot = FindCell(key);
            if (slot == kNoSlot)
                continue;
            std::uint32_t* at = &m_CellHeads[slot];
            while (*at != kNil) {
                Link& link = m_Links[*at];
                if (m_Entries[link.id].gen != link.gen) {
                    const std::uint32_t dead = *at;
                    *at = link.next;
                    m_Links[dead].next = m_nFreeLink;
                    m_nFreeLink = dead;
                    --m_nUsedLinks;
                    --m_CellLinks[slot];
                    continue;
                }
                take(link.id);
                at = &link.next;
            }
        }
    }
}

CZandroNoEdgeIndex::CZandroNoEdgeIndex() { ++ZandroThisThread().noEdgeIndex; }
CZandroNoEdgeIndex::~CZandroNoEdgeIndex() { --ZandroThisThread().noEdgeIndex; }
bool CZandroNoEdgeIndex::Active() { return ZandroThisThread().noEdgeIndex > 0; }
