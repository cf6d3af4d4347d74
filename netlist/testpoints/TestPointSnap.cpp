/*
 * Tries to give each test point of a side a free node on a fixture grid and draws the result into
 * the test layer. SnapTestPointsToGrid runs SnapSide for top and bottom; SnapSide clears old
 * links, builds a fresh tagTEST_SNAP, which indexes the pads and fixes the grid origin, and calls
 * Run. Run places the pads one by one in a table of cells, on a free node or by moving one earlier
 * probe aside, and draws only after the last pad. During placement coordinates are relative to the
 * origin; what is drawn and logged is absolute. Failures travel as exceptions up to
 * SnapTestPointsToGrid.
 */
#include "netlist/testpoints/TestPointSnap.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <new>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/ProbeTable.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "netshared/SortedLayerItems.h"
#include "platform/UiPort.h"

namespace {

// Margin added to the pads' extents, so that the grid has nodes beyond the outermost pads for
// probes to lean to.
constexpr int kSnapHalfInch = 1270000;
constexpr int kSnapIndexStep = 635000;  // 0.25 in
constexpr std::uint32_t kSnapIndexOptions = SLI_NO_DRAWS | SLI_EXTENTS | SLI_USERDATA_VALUE;
// 2^26 is 67108864 cells. The bound is tested before the cell table is allocated, so a tiny grid
// step over a large board ends in the memory error instead of a huge allocation.
constexpr std::size_t kSnapCellLimit = std::size_t(1) << 26;

// Message boxes are held back while a macro runs; the log lines are still written.
bool SnapMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// A length in units of 254 nanometres.
int SnapUnits(long long v) { return static_cast<int>(std::lround(static_cast<double>(v) / 25.4)); }

// The step of a probe path from a toward b, one of divisor parts along its stepping axis.
struct SnapStep {
    long long sx = 0, sy = 0;
    bool alongX = false;
};

// The two axes are tied by a whole-number ratio. From (0,0) to (200,600) in 100 parts the ratio is
// 3 and the step is (2,6). Division truncates, so a distance shorter than divisor on the stepping
// axis gives a zero step on both axes.
SnapStep SnapPathStep(const TPt<int>& a, const TPt<int>& b, int divisor)
{
    SnapStep s;
    // Widened before subtracting, as two int coordinates can lie further apart than an int can
    // hold.
    const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
    if (dx == 0) {
        s.sy = dy / divisor;
    } else if (dy == 0) {
        s.sx = dx / divisor;
        s.alongX = true;
    } else if (const long long slope = dy / dx; slope != 0) {
        s.sx = dx / divisor;
        s.sy = slope * s.sx;
        s.alongX = true;
    } else {
        s.sy = dy / divisor;
        s.sx = (dx / dy) * s.sy;
    }
    return s;
}

// A strict decimal int, advancing p; false without digits or past the int range.
bool SnapReadInt(const char*& p, int& out)
{
    const char* start = p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9') {
        // Only the case without digits puts p back. After an overflow p stays inside the number,
        // and ParseSnapMarker gives up at once.
        p = start;
        return false;
    }
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // One past INT_MAX is let through because the sign is applied later: -2147483648 is valid,
        // while 2147483648 fails the range test below. Leaving the loop here also keeps v from
        // overflowing on a long string of digits.
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// The numbers go into locals first, and at and probe are set only once the whole text has matched,
// so the caller's values survive a failure. "12,-5;3" gives the point (12,-5) and probe 3.
bool ParseSnapMarker(const char* text, TPt<int>& at, int& probe)
{
    if (!text)
        return false;
    const char* p = text;
    int x = 0, y = 0, code = 0;
    if (!SnapReadInt(p, x) || *p++ != ',')
        return false;
    if (!SnapReadInt(p, y) || *p++ != ';')
        return false;
    if (!SnapReadInt(p, code) || *p != '\0')
        return false;
    at = TPt<int>(x, y);
    probe = code;
    return true;
}

std::string FormatSnapMarker(const TPt<int>& at, int probe)
{
    // Three ints of up to 11 characters, two separators and the terminator need 36 bytes, so the
    // text is never cut.
    char text[48];
    std::snprintf(text, sizeof text, "%d,%d;%d", at.x, at.y, probe);
    return text;
}

// ---- Snap data ---------------------------------------------------------------------------------

tagTEST_SNAP::tagTEST_SNAP(CLayer* layer) : m_layer(layer)
{
    m_index = std::make_unique<CSortedLayerItems>(layer, kSnapIndexOptions, kSnapIndexStep);
    // From the records themselves: every pad centre lies inside.
    for (int i = 0; i < m_index->padCount; ++i) {
        const CPadRec& r = m_index->pads[static_cast<std::size_t>(i)];
        // The first pad seeds all four edges, so the result does not depend on what an empty
        // rectangle holds.
        if (i == 0)
            m_extents = TRct<int>{r.x, r.y, r.x, r.y};
        m_extents.x1 = std::min(m_extents.x1, r.x);
        m_extents.y1 = std::min(m_extents.y1, r.y);
        m_extents.x2 = std::max(m_extents.x2, r.x);
        m_extents.y2 = std::max(m_extents.y2, r.y);
    }
    const int grid = CurrentTestPointSettings().GridSize;
    if (grid > 0 && m_index->padCount > 0) {
        // The node at or below the lowest pad, also for negative coordinates.
        auto floorTo = [grid](int v) {
            // Division truncates toward zero, so a negative remainder needs one more step down:
            // with a grid of 100, 250 goes to 200 and -250 to -300. Pads taken relative to this
            // origin are then never negative, which the rounding in BuildCandidates relies on.
            const long long q = v / grid - ((v % grid) < 0 ? 1 : 0);
            return static_cast<int>(q * grid);
        };
        m_origin = TPt<int>(floorTo(m_extents.x1), floorTo(m_extents.y1));
    }
    for (std::int64_t i = 0, n = layer ? layer->GetSlotCount() : 0; i < n; ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        // WriteLinks gives the flag to the marker and not to the deflection line, so a mapped
        // point counts once.
        if (slot && slot->item && !slot->IsDeleted() && slot->item->GetType() == ITEM_DRAW &&
            slot->item->HasFlag(kSnapMarkerFlag))
            ++m_snapped;
    }
}

tagTEST_SNAP::~tagTEST_SNAP()
{
    // The highlight procedure added by Run holds the address of m_unmapped, so it has to go before
    // the list does.
    Highlights().RemoveHighlightProcsOf(&m_unmapped);
    Highlights().ClearHighlights();
}

int tagTEST_SNAP::PadCount() const { return m_index ? m_index->padCount : 0; }

void tagTEST_SNAP::ClearLinks()
{
    if (!m_layer)
        return;
    // Collected first and deleted afterwards, so that the walk over the slots does not run on a
    // store that is changing.
    std::vector<CDbItem*> draws;
    for (std::int64_t i = 0, n = m_layer->GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = m_layer->GetSlot(i);
        if (slot && slot->item && !slot->IsDeleted() && slot->item->GetType() == ITEM_DRAW)
            draws.push_back(slot->item);
    }
    const bool undo = m_layer->IsUndoable();
    for (CDbItem* draw : draws)
        m_layer->DeleteItem(draw, undo, true, true);
    m_snapped = 0;
}

// Sizes the grid and, for each probe code, the search radius and the candidate lists. It divides
// by the grid size, so Run rejects a size of 0 or less before calling it.
void tagTEST_SNAP::PrepareProbeTables()
{
    const tagTESTPOINTSETTINGS& settings = CurrentTestPointSettings();
    m_grid = settings.GridSize;
    m_halfGrid = m_grid / 2;
    // Extents 1000000 wide and a grid of 254000 give (1000000 + 1270000) / 254000 = 8 columns,
    // numbered 0 to 7. The sum is done in long long because an edge near INT_MAX plus the margin
    // would overflow an int.
    m_columns = static_cast<int>((static_cast<long long>(m_extents.x2) + kSnapHalfInch - m_extents.x1) / m_grid);
    m_rows = static_cast<int>((static_cast<long long>(m_extents.y2) + kSnapHalfInch - m_extents.y1) / m_grid);
    // Rings past the grid hold no node that is kept.
    const long long ringLimit = static_cast<long long>(std::max(m_columns, m_rows)) + 1;
    // Entry 0 of m_probes stays empty, so that a probe code can index the array directly.
    for (int code = 1; code <= 12; ++code) {
        tagPROBEENTRY probe;
        GetProbeEntry(code, probe);
        const long long deflection = std::max(0, probe.MaxDeflection);
        // A grid of 100 and a deflection of 120 give (50 + 240) / 100 + 1 = 3 rings. The
        // deflection counts twice because the rings are diamonds: a node off by the full
        // deflection in both x and y is twice that far away when measured along the axes.
        long long rings = (m_halfGrid + 2 * deflection) / m_grid + 1;
        rings = std::min(rings, ringLimit);
        ProbeTables& t = m_probes[code];
        t.rings = static_cast<int>(rings);
        // BuildCandidates lists at most 2*r*r + 2*r - 3 nodes for r rings, 21 for three, so with
        // 24 reserved the lists do not grow during the search.
        const std::size_t size = static_cast<std::size_t>(2 * rings * rings + 2 * rings);
        t.a.reserve(size);
        t.b.reserve(size);
    }
}

// Lists the nodes around a point in widening diamonds, so that the searches meet close nodes
// first. The same list tells PathIsClear which neighbouring nodes to look at, so its extent
// matters for clearance as well as for choice.
void tagTEST_SNAP::BuildCandidates(int x, int y, int rings, std::vector<Node>& out) const
{
    out.clear();
    // Rounds to the nearest node, for coordinates of 0 and up: with a grid of 100, 249 goes to
    // column 2 and 250 to column 3.
    const int cx = x / m_grid + (x % m_grid >= m_halfGrid ? 1 : 0);
    const int cy = y / m_grid + (y % m_grid >= m_halfGrid ? 1 : 0);
    auto add = [&](long long u, long long v) {
        // Nodes off the grid are dropped here. CellAt relies on this, as it indexes the table
        // without a check.
        if (u >= 0 && v >= 0 && u < m_columns && v < m_rows)
            out.push_back(Node{static_cast<int>(u), static_cast<int>(v)});
    };
    add(cx, cy);
    // Pass n adds the four axis nodes n steps away, then the off-axis nodes whose two offsets sum
    // to n + 1. For n = 1 those are the four diagonal neighbours. No node is listed twice.
    for (long long n = 1; n < rings; ++n) {
        add(cx, cy + n);
        add(cx, cy - n);
        add(cx + n, cy);
        add(cx - n, cy);
        for (long long j = 0; j < n; ++j) {
            add(cx + n - j, cy + 1 + j);
            add(cx - n + j, cy + 1 + j);
            add(cx - n + j, cy - 1 - j);
            add(cx + n - j, cy - 1 - j);
        }
    }
}

bool tagTEST_SNAP::Reaches(const Node& n, int x, int y) const
{
    // Node and point are both relative to the origin. Doubles are used because the product of two
    // offsets can pass the int range.
    const double dx = std::fabs(static_cast<double>(x) - static_cast<double>(n.u) * m_grid);
    const double dy = std::fabs(static_cast<double>(y) - static_cast<double>(n.v) * m_grid);
    const double d = m_deflection;
    return dx <= d && dy <= d && dx * dy < m_deflectionSq;
}

// Compares the path from list[k] to the point with the paths of taken nodes in the list. Step j of
// one path is set against step j of the other, which stands for the same height between grid and
// board, so paths that cross at different heights do not count as a collision.
bool tagTEST_SNAP::PathIsClear(const std::vector<Node>& list, std::size_t k, int x, int y)
{
    const int n = m_samples;
    // Positions are converted to SnapUnits because m_clearance is kept in those units; a raw
    // coordinate must not be mixed in.
    const TPt<int> node(SnapUnits(static_cast<long long>(list[k].u) * m_grid),
                        SnapUnits(static_cast<long long>(list[k].v) * m_grid));
    const TPt<int> point(SnapUnits(x), SnapUnits(y));
    const SnapStep step = SnapPathStep(node, point, n);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i == k)
            continue;
        const Cell& other = CellAt(list[i]);
        if (!other.Taken())
            continue;
        const TPt<int> m(SnapUnits(static_cast<long long>(list[i].u) * m_grid),
                         SnapUnits(static_cast<long long>(list[i].v) * m_grid));
        const TPt<int> q(SnapUnits(other.x), SnapUnits(other.y));
        const SnapStep walk = SnapPathStep(m, q, n);
        const bool still = walk.sx == 0 && walk.sy == 0;
        const bool forward = walk.alongX ? q.x >= m.x : q.y >= m.y;
        if (!forward && !(still && m.x == q.x))
            continue;
        long long lastDx = 0, lastDy = 0;
        for (int j = 0; j <= n; ++j) {
            const long long wx = m.x + j * walk.sx, wy = m.y + j * walk.sy;
            // A moving walk ends once it passes the other test point on its stepping axis. A zero
            // step never gets there, so it is excluded from this test.
            if (!still && (walk.alongX ? wx > q.x : wy > q.y))
                break;
            const long long sx = node.x + j * step.sx, sy = node.y + j * step.sy;
            const long long dx = std::llabs(wx - sx), dy = std::llabs(wy - sy);
            // Too close means within the clearance on both axes at the same step, which is a
            // square around the probe and not a circle.
            if (dx <= m_clearance && dy <= m_clearance)
                return false;
            // The signed gap on an axis changes linearly with j, so once its size is above the
            // clearance and growing it cannot shrink again, and the remaining samples can be
            // skipped. At j = 0 there is no earlier gap to compare with.
            if (j > 0 && ((dx > lastDx && dx > m_clearance) || (dy > lastDy && dy > m_clearance)))
                break;
            lastDx = dx;
            lastDy = dy;
        }
    }
    return true;
}

bool tagTEST_SNAP::FindFreeNode(int x, int y, int rings, std::vector<Node>& table, Node& out)
{
    BuildCandidates(x, y, rings, table);
    for (std::size_t k = 0; k < table.size(); ++k) {
        const Node& node = table[k];
        // The cheap tests come first and the path test last, since it samples whole paths. Outside
        // FindNodeByShifting m_excluded is (-1,-1) and matches nothing, as listed nodes are never
        // negative.
        if ((node.u != m_excluded.u || node.v != m_excluded.v) && !CellAt(node).Taken() && Reaches(node, x, y) && PathIsClear(table, k, x, y)) {
            out = node;
            return true;
        }
    }
    return false;
}

// Called once FindFreeNode has failed for the point: looks for a taken node in reach whose probe
// can move to another free node. A single probe moves per call; chains of moves are not tried. On
// success the node in out is left empty for the caller to fill.
bool tagTEST_SNAP::FindNodeByShifting(int x, int y, int rings, std::vector<Node>& tableB, std::vector<Node>& tableA,
                                      Node& out)
{
    // Two lists are needed, because FindFreeNode rebuilds tableA while this loop still walks
    // tableB.
    BuildCandidates(x, y, rings, tableB);
    for (const Node& node : tableB) {
        if (!Reaches(node, x, y))
            continue;
        Cell& cell = CellAt(node);
        // A free node here already failed its path test: nothing to move away.
        if (!cell.Taken())
            continue;
        // The moving probe's own path goes with it; the node it leaves is not free for it.
        const Cell stored = cell;
        cell = Cell{};
        m_excluded = node;
        Node moved;
        const bool found = FindFreeNode(stored.x, stored.y, rings, tableA, moved);
        // Reset before the result is looked at, so that later searches are not left with an
        // excluded node on either outcome.
        m_excluded = Node{-1, -1};
        if (found) {
            CellAt(moved) = stored;
            out = node;
            return true;
        }
        // This probe found no other place, so its saved copy goes back and the table is as it was
        // before the attempt.
        cell = stored;
    }
    return false;
}

void tagTEST_SNAP::WriteLinks()
{
    const bool undo = m_layer->IsUndoable();
    for (int u = 0; u < m_columns; ++u)
        for (int v = 0; v < m_rows; ++v) {
            const Cell& cell = CellAt(Node{u, v});
            if (!cell.Taken())
                continue;
            // Columns, rows and the stored test point turn back into absolute coordinates here,
            // since the draws and the marker text belong to the layer and not to the grid.
            const TPt<int> g(m_origin.x + u * m_grid, m_origin.y + v * m_grid);
            const TPt<int> t(cell.x + m_origin.x, cell.y + m_origin.y);
            const std::string text = FormatSnapMarker(t, cell.probe);
            m_layer->AddDraw(g, g, m_markerDcode, kSnapMarkerFlag, 0, StringId(text), undo);
            m_layer->AddDraw(g, t, m_lineDcode, 0, 0, 0, undo);
            ++m_snapped;
        }
}

void tagTEST_SNAP::Run()
{
    // The destructor closes the undo frame when an exception leaves Run as well. The frame opens
    // before ClearLinks, so the removal of old links and the drawing of new ones share it.
    struct UndoFrame {
        UndoFrame() { UndoRecorder().BeginUndoFrame(); }
        ~UndoFrame() { UndoRecorder().EndUndoFrame("Test Points Plates"); }
    } frame;
    ClearLinks();
    tagDESIGNENV& env = GetDesignEnv();
    env.Highlights = 1;
    CApertureList* apertures = m_layer->GetApertureList();
    if (!apertures)
        throw CCommandAbortException("Test Point layer(s) not previously generated.");
    m_markerDcode = apertures->FindOrAddShape(ApShapeRound, kSnapMarkerAperture, 0, 0, 0, true);
    m_lineDcode = apertures->FindOrAddShape(ApShapeRound, kSnapLineAperture, 0, 0, 0, true);
    const int pads = m_index->padCount;
    const tagTESTPOINTSETTINGS& settings = CurrentTestPointSettings();
    // Tested only when there are pads, because only then is the grid size used as a divisor.
    if (pads > 0 && settings.GridSize <= 0)
        throw CCommandAbortException("The test point grid size must be greater than 0.");
    // The index records are shifted in place, so Run is meant for one call per object: a second
    // call would subtract the origin again. SnapSide makes a new object for each run.
    for (int i = 0; i < pads; ++i) {
        m_index->pads[static_cast<std::size_t>(i)].x -= m_origin.x;
        m_index->pads[static_cast<std::size_t>(i)].y -= m_origin.y;
    }
    // The procedure points at the list, so it is taken off before the list is emptied.
    Highlights().RemoveHighlightProcsOf(&m_unmapped);
    m_unmapped.clear();
    if (pads > 0) {
        try {
            PrepareProbeTables();
            // The max with 0 keeps a negative count from turning into a huge size_t.
            const std::size_t cells = static_cast<std::size_t>(std::max(m_columns, 0)) *
                                      static_cast<std::size_t>(std::max(m_rows, 0));
            if (cells > kSnapCellLimit)
                throw CMallocException();
            m_cells.assign(cells, Cell{});
        } catch (const std::bad_alloc&) {
            // Turned into the exception type that SnapTestPointsToGrid catches and reports.
            throw CMallocException();
        }
        for (int i = 0; i < pads; ++i) {
            const CPadRec& rec = m_index->pads[static_cast<std::size_t>(i)];
            const STRID ud = rec.item ? rec.item->GetUserData() : 0;
            const char* text = ud ? StringPtr(ud) : nullptr;
            // The probe code is the number after the colon: "17:3" gives 3. sscanf does not count
            // the skipped first number, so a result of 1 means the code was read. Missing or
            // unreadable text leaves 0, which the range test below rejects.
            int code = 0;
            if (!text) {
                LogAssume("Testpnts", 0);
            } else if (std::sscanf(text, "%*d:%d", &code) != 1) {
                code = 0;
            }
            const TPt<int> at(rec.x + m_origin.x, rec.y + m_origin.y);
            if (code < 1 || code > 12) {
                char line[160];
                std::snprintf(line, sizeof line, "Test point at %s, %s has no probe code 1-12: not mapped.",
                              FormatCoord(at.x).c_str(), FormatCoord(at.y).c_str());
                AddLogLine(line, LOG_WARNING);
                if (rec.item)
                    m_unmapped.push_back(CDbSelectedItem{0, rec.item->GetStoreSlot()});
                continue;
            }
            tagPROBEENTRY probe;
            GetProbeEntry(code, probe);
            // The search functions read the deflection and the clearance from members, so these
            // have to be set for the current point before the search starts.
            m_deflection = std::max(0, probe.MaxDeflection);
            m_deflectionSq = static_cast<double>(m_deflection) * m_deflection;
            // The probe's diameter plus a fixed 0.005 in, in the units of PathIsClear: a diameter
            // of 25400 gives (25400 + 12700) / 25.4 = 1500.
            m_clearance = static_cast<int>(std::lround((static_cast<double>(probe.Diameter) + 12700.0) / 25.4));
            ProbeTables& tables = m_probes[code];
            // Points are placed in index order, so earlier ones take their nodes first. The
            // shifting search runs only when no free node qualifies.
            Node node;
            if (FindFreeNode(rec.x, rec.y, tables.rings, tables.a, node) ||
                FindNodeByShifting(rec.x, rec.y, tables.rings, tables.b, tables.a, node)) {
                Cell& cell = CellAt(node);
                cell.x = rec.x;
                cell.y = rec.y;
                cell.probe = code;
                cell.taken = true;
            } else if (rec.item) {
                m_unmapped.push_back(CDbSelectedItem{0, rec.item->GetStoreSlot()});
            }
        }
        WriteLinks();
    }
    // The probe tables and cells serve the run alone. The unmapped list, the summary and the
    // snapped count stay available to callers.
    for (ProbeTables& t : m_probes)
        t = ProbeTables{};
    m_cells.clear();
    m_cells.shrink_to_fit();
    if (!env.Highlights)
        Highlights().ToggleHighlights();
    // Without pads the total counts as 1, which keeps the percentage below from dividing by zero.
    // With 40 pads and 1 unmapped it is 100 * 39 / 40 = 97.5.
    const long shown = pads > 0 ? pads : 1;
    const long unmapped = static_cast<long>(m_unmapped.size());
    char summary[160];
    std::snprintf(summary, sizeof summary, "mapped: %ld, unmapped: %ld  (%%%3.1lf)\n", shown, unmapped,
                  100.0 * static_cast<double>(shown - unmapped) / static_cast<double>(shown));
    m_summary = summary;
    if (!SnapMacroRunning())
        ShowMessage(MsgOk | MsgIconInformation, "Test Points", m_summary);
    if (!m_unmapped.empty()) {
        IHighlights& marks = Highlights();
        m_highlightSlot = marks.AddHighlightProc(marks.StandardProc(HighlightKind::ItemList), &m_unmapped,
                                                 &DrcHighlightColor());
    }
}

// ---- The sides ---------------------------------------------------------------------------------

namespace {
// Never destroyed at exit: the snap data's destructor talks to the view's highlights, which may
// be gone by then. A session reset drops the data.
std::unique_ptr<tagTEST_SNAP>* SnapSlots()
{
    // Element 0 is the top side, element 1 the bottom.
    static auto* slots = new std::unique_ptr<tagTEST_SNAP>[2];
    return slots;
}
}  // namespace

// The session reset is registered on first use, which comes before any snap data can be stored.
// The slot itself is returned, so that SnapSide can replace what it holds.
std::unique_ptr<tagTEST_SNAP>& TestSnapData(bool bottom)
{
    static const int reset = RegisterSessionReset(SessionTier::Domain, "netlist.testSnap", [] { DropTestSnapData(); });
    (void)reset;
    return SnapSlots()[bottom ? 1 : 0];
}

void DropTestSnapData()
{
    SnapSlots()[0].reset();
    SnapSlots()[1].reset();
}

// The slot keeps ownership, and the object ends with the next run or drop, so callers must not
// hold on to the pointer.
tagTEST_SNAP* CurrentTestSnap(const CLayerTable& table, const TestSideSettings& side)
{
    // A Side value of 0 selects the bottom slot.
    std::unique_ptr<tagTEST_SNAP>& slot = TestSnapData(side.Side == 0);
    const int n = side.GetTargetLayer();
    CLayer* layer = table.IsValidLayer(n, false) ? table.GetLayer(n) : nullptr;
    if (slot && (!layer || slot->GetLayer() != layer))
        slot.reset();
    return slot.get();
}

void SnapSide(const CLayerTable& table, TestSideSettings& side, std::unique_ptr<tagTEST_SNAP>& slot)
{
    if (!side.Active)
        return;
    const int n = side.GetTargetLayer();
    CLayer* layer = table.IsValidLayer(n, false) ? table.GetLayer(n) : nullptr;
    if (!layer || layer->IsEmpty(true))
        throw CCommandAbortException("Test Point layer(s) not previously generated.", "Warning", MSGICON_EXCLAMATION,
                                     LOG_WARNING);
    if (slot) {
        // Data of another layer (a design since replaced) holds nothing to clear here.
        if (slot->GetLayer() == layer)
            slot->ClearLinks();
        // The old object goes before the new one is built, because its destructor clears the
        // highlights; with a plain assignment it would run after the new constructor.
        slot.reset();
    }
    slot = std::make_unique<tagTEST_SNAP>(layer);
    CurrentTestPointSettings().Layer = n;
    // If Run throws, the slot keeps the new object.
    slot->Run();
}

// The sides are not undone together: when the bottom side throws, links already drawn for the top
// stay, although the result is false.
bool SnapTestPointsToGrid(CLayerTable& table)
{
    AddLogLine("Snapping Test Point layer(s) to grid.", LOG_INFORMATION);
    tagTESTPOINTSETTINGS& settings = CurrentTestPointSettings();
    try {
        SnapSide(table, settings.Top, TestSnapData(false));
        SnapSide(table, settings.Bottom, TestSnapData(true));
        AddLogLine("Snap succsessful.", LOG_INFORMATION);
        return true;
    } catch (const CMallocException& e) {
        AddLogLine(e.GetReason(), LOG_ERROR);
        if (!SnapMacroRunning())
            ReportError(e.GetReason(), -2);
    } catch (const CCommandAbortException& e) {
        // An abort with an empty reason shows no box and logs just the closing failure line.
        if (*e.GetReason()) {
            AddLogLine(e.GetReason(), e.GetLogType());
            if (!SnapMacroRunning())
                ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
        }
    }
    AddLogLine("Snap failed.", LOG_WARNING);
    return false;
}
