/*
 * Adds round flashes, called heads here, where a trace joins a pad of the same net, so that the
 * copper widens towards the joint. For each layer RunDavazi builds sorted pad and trace lists,
 * then calls Generate, Check and Commit in that order. Generate starts a head at its largest size
 * and shrinks it clear of pads and traces of other nets, Check shrinks heads against each other,
 * and Commit writes those still large enough. Heads refer to pads and traces by index, so neither
 * list may be reordered once it is built. RunDavaziOnDesign wraps a run with the netlist, the
 * error list and the highlight of failed pads.
 */
#include "fab/tools/Davazi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "fab/tools/RunHighlights.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "netlist/NetlistCheck.h"
#include "netshared/ContactTests.h"
#include "netshared/EdgeSpacing.h"
#include "netshared/SortedLayerItems.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace {

constexpr int kDavaziStep = 100;  // walks along a trace
constexpr int kDavaziHeadReach = 6000;  // extra reach of the head-to-head walk
constexpr int kDavaziSizeStep = 2540;  // aperture search: 0.001 in smaller each time
// Serves twice: passed to the sorted index, and reserved at the end of the trace list for pieces
// that Append adds. The list may still grow past it.
constexpr int kDavaziExtraSegments = 500;
// Commit takes an existing aperture for a head only from this D-code upwards.
constexpr int kFirstHeadDcode = 10;
constexpr double kDavaziMaxFraction = 10.0;  // 1000 % of the pad
constexpr int kDavaziMaxLength = 25400000;  // 10 in

// Rounded to the nearest, halves away from zero, held within the 32-bit range (sizes and places
// made from file values may reach past it).
int DavaziRound(double v)
{
    // Halves leave zero on both sides: 2.5 gives 3 and -2.5 gives -3.
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    // Written as a negated test so that a NaN, for which every comparison is false, also ends here
    // and never reaches the cast.
    if (!(r > double(INT_MIN)))
        return INT_MIN;
    return r < double(INT_MAX) ? static_cast<int>(r) : INT_MAX;
}

// Places are summed in 64 bits and held to the int range here, so a pad near the edge of the range
// cannot wrap to the other side.
int DavaziClamp(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// A positive difference made even upwards, so that a diameter shrinks by whole units each side.
int EvenUp(int64_t d) { return static_cast<int>(std::min<int64_t>((d & 1) ? d + 1 : d, INT_MAX)); }

// One flashed pad, with its aperture's size and shape copied in so that the sweeps need no table
// lookup. A shape of -1 is the value before an aperture is known.
struct DavaziPad {
    int x = 0, y = 0;
    int code = 0;
    uint64_t net = 0;
    CDbItem* item = nullptr;
    int width = 0, height = 0, shape = -1;
};

// One straight trace piece. As the ends are swapped to keep x in order, which end lies at the pad
// is not stored here but as a flag beside the index in the head.
struct DavaziSeg {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x0 <= x1
    int code = 0;
    uint64_t net = 0;
};

}  // namespace

struct CDavaziLayer::Impl {
    CLayer& layer;
    // Held by reference, so the settings must outlive this object.
    const tagDAVAZI& s;
    CApertureList* apertures = nullptr;
    // A copy of the aperture table, indexed by D-code. Commit enlarges it when it adds an
    // aperture.
    std::vector<tagAPINFO> info;
    // Sorted by x in Build and unchanged afterwards; hostPad in a head is an index into it.
    std::vector<DavaziPad> pads;
    // The first originalSegs entries come from the layer and are sorted by x0. Pieces made by
    // Append follow in no order, so a binary search must stop at originalSegs.
    std::vector<DavaziSeg> segs;
    int originalSegs = 0;
    // The three maxima widen the sweeps: a binary search on x finds centres or left ends only, so
    // it must start early enough to include the largest pad, the widest trace and the longest run
    // in x.
    int largestPad = 0;
    int largestWidth = 0;
    int largestExtent = 0;
    std::vector<tagDAVAZIHEAD> heads;

    Impl(CLayer& l, const tagDAVAZI& settings) : layer(l), s(settings) {}

    // A code outside the table gives an empty entry instead of reading past the end, so callers
    // need no check of their own.
    const tagAPINFO& Ap(int code) const
    {
        static const tagAPINFO none;
        return (code >= 0 && code < static_cast<int>(info.size())) ? info[static_cast<size_t>(code)] : none;
    }

    // Fills the pad and trace lists from the layer. With selectedOnly, pads and draws are limited
    // to items carrying flag 8, which MarkWindow sets beforehand.
    void Build(bool selectedOnly)
    {
        apertures = layer.GetApertureList();
        if (apertures) {
            const tagAPINFO* t = apertures->GetInfoTable();
            info.assign(t, t + kDCodeCount + 1);
        }
        const uint32_t options = 0;
        CSortedLayerItems index(&layer, options, 0, 0, kDavaziExtraSegments);
        for (int i = 0; i < index.padCount; ++i) {
            const CPadRec& r = index.pads[static_cast<size_t>(i)];
            // A failed head is reported through its pad's item, so a flash record without one is
            // of no use here.
            if (r.kind != PADREC_FLASH || !r.item)
                continue;
            if (selectedOnly && !(r.item->GetFlags() & 8))
                continue;
            const tagAPINFO& a = Ap(r.code);
            pads.push_back({r.x, r.y, r.code, r.net, r.item, a.width, a.height, a.shape});
            largestPad = std::max({largestPad, a.width, a.height});
        }
        std::stable_sort(pads.begin(), pads.end(), [](const DavaziPad& a, const DavaziPad& b) { return a.x < b.x; });
        for (int i = 0; i < index.drawCount; ++i) {
            const CDrawRec& d = index.draws[static_cast<size_t>(i)];
            // A draw record without an item is kept even under a selection, since there is no flag
            // to ask for.
            if (selectedOnly && d.item && !(d.item->GetFlags() & 8))
                continue;
            const CDrawEndRec& e = index.ends[static_cast<size_t>(d.endIndex)];
            DavaziSeg g{d.x, d.y, e.x, e.y, d.code, d.net};
            // The sweeps rely on x0 being the left end. Both coordinates swap together, so the
            // line itself is unchanged.
            if (g.x0 > g.x1) {
                std::swap(g.x0, g.x1);
                std::swap(g.y0, g.y1);
            }
            segs.push_back(g);
            const tagAPINFO& a = Ap(d.code);
            largestWidth = std::max({largestWidth, a.width, a.height});
            largestExtent = std::max(largestExtent, g.x1 - g.x0);
        }
        std::stable_sort(segs.begin(), segs.end(), [](const DavaziSeg& a, const DavaziSeg& b) { return a.x0 < b.x0; });
        originalSegs = static_cast<int>(segs.size());
        segs.reserve(segs.size() + kDavaziExtraSegments);
    }

    static CPadRec PadRecord(const DavaziPad& p)
    {
        CPadRec r;
        r.x = p.x;
        r.y = p.y;
        r.kind = PADREC_FLASH;
        r.code = p.code;
        r.net = p.net;
        return r;
    }
    // The far end travels in two fields with other names: x1 in layer and y1 in tool. They are
    // coordinates here, not a layer or tool number.
    static CPadRec SegRecord(const DavaziSeg& g)
    {
        CPadRec r;
        r.x = g.x0;
        r.y = g.y0;
        r.layer = g.x1;
        r.tool = g.y1;
        r.kind = PADREC_SEGMENT;
        r.code = g.code;
        r.net = g.net;
        return r;
    }

    // A code beyond the end of the filter counts as not selected, so an empty D-code filter
    // selects no pad at all.
    bool Selected(int code) const
    {
        return code >= 0 && code < static_cast<int>(s.Filter.Dcodes.size()) &&
            s.Filter.Dcodes[static_cast<size_t>(code)];
    }

    // Stores a piece with the code and net of `like` and returns its index. Callers pass the flag
    // as false with the pad end first; a swap flips it. For a pad end at x 500 and a far end at x
    // 100 the record runs from 100 to 500 and the flag becomes true.
    int Append(int x0, int y0, int x1, int y1, const DavaziSeg& like, bool& padEndIsEnd)
    {
        // The pad end is given as (x0, y0) unless padEndIsEnd; the record keeps x in order.
        DavaziSeg g{x0, y0, x1, y1, like.code, like.net};
        if (g.x0 > g.x1) {
            std::swap(g.x0, g.x1);
            std::swap(g.y0, g.y1);
            padEndIsEnd = !padEndIsEnd;
        }
        segs.push_back(g);
        return static_cast<int>(segs.size()) - 1;
    }

    // --- placing
    void Place(tagDAVAZIHEAD& h, const DavaziPad& p) const
    {
        // The segment field holds an index plus the flag for the pad end; the mask leaves the
        // index alone.
        const DavaziSeg& g = segs[static_cast<size_t>(h.segment & INT32_MAX)];
        const bool padEndIsEnd = (h.segment & kDavaziPadEndIsEnd) != 0;
        const int fx = padEndIsEnd ? g.x0 : g.x1;
        const int fy = padEndIsEnd ? g.y0 : g.y1;
        // With an offset of 1000 and a size of 600 the centre lies 1300 from the pad centre.
        const int64_t c = int64_t(s.HostOffset) + h.size / 2;
        // An upright trace keeps its own x, so the head stays on the trace even if the pad centre
        // is beside it. The level case below does the same with y.
        if (g.x0 == g.x1) {
            h.x = g.x0;
            h.y = DavaziClamp(fy >= p.y ? p.y + c : p.y - c);
            return;
        }
        if (g.y0 == g.y1) {
            h.x = DavaziClamp(fx < p.x ? p.x - c : p.x + c);
            h.y = g.y0;
            return;
        }
        const int64_t dx = int64_t(fx) - p.x, dy = int64_t(fy) - p.y;
        // An exact diagonal gets the same rounded step in x and y, so the head stays on the 45
        // degree line. Two zero differences also come here, which keeps the division below from
        // meeting a zero length.
        if (std::llabs(dx) == std::llabs(dy)) {
            const int64_t e = DavaziRound(double(c) * 0.70710678);
            h.x = DavaziClamp(p.x + (dx < 0 ? -e : e));
            h.y = DavaziClamp(p.y + (dy < 0 ? -e : e));
            return;
        }
        // For a distance of 1300 and a far end 3000 across and 4000 up, the length is 5000 and the
        // head goes 780 across and 1040 up.
        const double len = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
        h.x = DavaziClamp(int64_t(p.x) + DavaziRound(double(c) * double(dx) / len));
        h.y = DavaziClamp(int64_t(p.y) + DavaziRound(double(c) * double(dy) / len));
    }

    // --- shrinking; each loop ends once the head has no size left
    bool Shrunk(tagDAVAZIHEAD& h, const DavaziPad& host, int64_t by)
    {
        h.size -= EvenUp(by);
        Place(h, host);
        return h.size > 0;
    }

    // Against one straight piece of width t: true when the head was reduced (and is placed again).
    bool ShrinkOnce(tagDAVAZIHEAD& h, const DavaziPad& host, CEdgeSeg e, int t, int spacing)
    {
        // The distance wanted between the head centre and the middle line of the piece: half the
        // trace, half the head and the spacing.
        const int64_t need = int64_t(t) / 2 + h.size / 2 + spacing;
        e.Order();
        if (!e.IsAxisAligned()) {
            const int64_t minY = std::min(e.y1, e.y2), maxY = std::max(e.y1, e.y2);
            // Cheap rejections for a slanted piece that lies wholly to one side, before the
            // costlier rotation.
            if (e.x2 < h.x && h.x - e.x2 >= need)
                return false;
            if (maxY < h.y && h.y - maxY >= need)
                return false;
            if (minY > h.y && minY - h.y >= need)
                return false;
            // The piece is turned about the head centre, which keeps their distance, so the level
            // case below can measure a slanted piece too.
            RotateSegmentFlat(e, h.x, h.y);
            if (!e.IsHorizontal()) {
                std::fputs("davazi: internal error: rotate failed!\n", stderr);
                return false;
            }
        }
        // `across` is the distance at right angles and `pos` the head's place along the piece.
        // Beside the piece the shortfall is need less across; past an end the distance to that end
        // counts. With need 600, across 300 and the head 400 past the end, the distance is 500 and
        // the reduction 100.
        auto along = [&](int64_t across, int64_t pos, int64_t lo, int64_t hi) -> int64_t {
            // The reduction wanted; 0 when none.
            if (across >= need)
                return 0;
            if (pos >= lo && pos <= hi)
                return need - across;
            const int64_t ta = pos < lo ? lo - pos : pos - hi;
            const int64_t dist = DavaziRound(std::sqrt(double(across) * double(across) + double(ta) * double(ta)));
            if (ta >= need || dist >= need)
                return 0;
            return need - dist;
        };
        int64_t by = 0;
        if (e.IsVertical())
            by = along(std::llabs(int64_t(h.x) - e.x1), h.y, std::min(e.y1, e.y2), std::max(e.y1, e.y2));
        else
            by = along(std::llabs(int64_t(h.y) - e.y1), h.x, e.x1, e.x2);
        if (by <= 0)
            return false;
        Shrunk(h, host, by);
        return true;
    }

    // Ends because every reduction is at least 1 and is rounded up to at least 2, so the size
    // either clears the piece or runs out.
    void ShrinkAgainstPiece(tagDAVAZIHEAD& h, const DavaziPad& host, const CEdgeSeg& e, int t, int spacing)
    {
        while (h.size > 0 && ShrinkOnce(h, host, e, t, spacing)) {}
    }

    // Sweeps the pads from left to right and shrinks the head until each pad of another net is at
    // least PadToPad away. The head's own pad is passed over because it has the same net.
    void ShrinkAgainstPads(tagDAVAZIHEAD& h, const DavaziPad& host)
    {
        const int a = s.PadToPad;
        const int64_t from = int64_t(host.x) - h.size / 2 - largestPad / 2;
        auto it = std::partition_point(pads.begin(), pads.end(), [&](const DavaziPad& p) { return p.x < from; });
        for (; it != pads.end() && h.size > 0; ++it) {
            const DavaziPad& p = *it;
            // Pads are sorted by x, so once even the largest pad could not reach the head, the
            // later ones cannot either. The test uses the head's present size and place, so it
            // tightens as the head shrinks.
            if (int64_t(h.size) / 2 + largestPad / 2 + h.x + a < p.x)
                break;
            if (p.net == h.net)
                continue;
            for (;;) {
                CheckAbort();
                if (h.size <= 0)
                    break;
                const int64_t dx = std::llabs(int64_t(p.x) - h.x), dy = std::llabs(int64_t(p.y) - h.y);
                // Centres in line on one axis need only the pad's half size along the other: its
                // height when x agrees, its width when y agrees.
                if (dx == 0 || dy == 0) {
                    const int64_t need = int64_t(dx == 0 ? p.height : p.width) / 2 + h.size / 2 + a;
                    const int64_t have = dx == 0 ? dy : dx;
                    if (have >= need || !Shrunk(h, host, need - have))
                        break;
                    continue;
                }
                // For these shapes the distance to a centre is not enough, so each outline edge is
                // measured as a piece of zero width. One pass over the edges will do, as a later
                // reduction keeps the head inside its earlier outline.
                if (p.shape == 1 || p.shape == 2 || p.shape == 7 || p.shape == 14) {
                    TPt<int> starts[8], ends[8];
                    const int n = PadOutlineEdges(p.shape, PadRecord(p), p.width, p.height, starts, ends);
                    for (int k = 0; k < n; ++k)
                        ShrinkAgainstPiece(h, host, CEdgeSeg{starts[k].x, starts[k].y, ends[k].x, ends[k].y}, 0, a);
                    break;
                }
                // Other shapes are tested as a box first and then by centre distance against the
                // width. With a pad of 1000, a head of 800 and a spacing of 200, nx is 1100; a pad
                // 600 across and 800 up is 1000 away, so the head loses 100 and is measured again.
                const int64_t nx = int64_t(p.width) / 2 + h.size / 2 + a;
                const int64_t ny = int64_t(p.height) / 2 + h.size / 2 + a;
                if (dx >= nx || dy >= ny)
                    break;
                const int64_t dist = DavaziRound(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
                if (dist >= nx || !Shrunk(h, host, nx - dist))
                    break;
            }
        }
    }

    // The same sweep over the layer's own traces with PadToTrace as the spacing. Traces are sorted
    // by left end, so the start also goes back by the longest run in x: a long trace may begin far
    // to the left and still pass the head.
    void ShrinkAgainstTraces(tagDAVAZIHEAD& h, const DavaziPad& host)
    {
        const int b = s.PadToTrace;
        const int64_t from = int64_t(host.x) - h.size / 2 - largestExtent - largestWidth / 2;
        // Only the sorted part is searched. The iterators stay valid because nothing is appended
        // while a head is being shrunk.
        auto first = segs.begin(), last = segs.begin() + originalSegs;
        auto it = std::partition_point(first, last, [&](const DavaziSeg& g) { return g.x0 < from; });
        for (; it != last && h.size > 0; ++it) {
            const DavaziSeg& g = *it;
            if (int64_t(h.size) / 2 + largestWidth / 2 + h.x + b < g.x0)
                break;
            if (g.net == h.net)
                continue;
            CheckAbort();
            const tagAPINFO& a = Ap(g.code);
            // A round aperture sweeps an even band, so the middle line with the trace width
            // describes it. Other shapes give a stroke whose outline is measured edge by edge,
            // with zero width as the edges already include the size.
            if (a.shape == ApShapeRound) {
                ShrinkAgainstPiece(h, host, CEdgeSeg{g.x0, g.y0, g.x1, g.y1}, a.width, b);
                continue;
            }
            CPadRec start = SegRecord(g);
            TPt<int> end(g.x1, g.y1);
            TPt<int> starts[8], ends[8];
            const int n = StrokeOutlineEdges(start, end, a.width, a.height, starts, ends, false);
            for (int k = 0; k < n; ++k)
                ShrinkAgainstPiece(h, host, CEdgeSeg{starts[k].x, starts[k].y, ends[k].x, ends[k].y}, 0, b);
        }
    }

    // Creates one head for a pad and the trace leaving it, shrinks it against pads and then
    // traces, and stores it even if nothing is left; Commit decides what becomes of it.
    void MakeHead(int padIndex, int segIndex, bool padEndIsEnd)
    {
        const DavaziPad& p = pads[static_cast<size_t>(padIndex)];
        // A copy, since Append below may move the list.
        DavaziSeg g = segs[static_cast<size_t>(segIndex)];
        int px = padEndIsEnd ? g.x1 : g.x0, py = padEndIsEnd ? g.y1 : g.y0;
        int fx = padEndIsEnd ? g.x0 : g.x1, fy = padEndIsEnd ? g.y0 : g.y1;
        const bool endAtCentre = (g.x0 == p.x && g.y0 == p.y) || (g.x1 == p.x && g.y1 == p.y);
        // A trace that misses the pad centre is replaced, for placing only, by a piece from the
        // centre to the point FindEntryPoint gives, so the head is set off from the centre in that
        // direction.
        if (!endAtCentre) {
            int ex = fx, ey = fy;
            FindEntryPoint(false, ex, ey, px, py, fx, fy, p.x, p.y, p.width, p.height, p.shape);
            bool endFlag = false;
            segIndex = Append(p.x, p.y, ex, ey, g, endFlag);
            padEndIsEnd = endFlag;
        }
        tagDAVAZIHEAD h;
        h.segment = segIndex | (padEndIsEnd ? kDavaziPadEndIsEnd : 0);
        h.hostPad = padIndex;
        h.net = p.net;
        // MaxPercent is a fraction: 0.8 on a pad of 1000 by 1500 starts the head at 800, as the
        // smaller side counts. Later steps can only reduce this.
        h.size = DavaziRound(std::trunc(s.MaxPercent * std::min(p.width, p.height) + 0.5));
        Place(h, p);
        ShrinkAgainstPads(h, p);
        ShrinkAgainstTraces(h, p);
        heads.push_back(h);
    }

    // Finds the pads that one trace joins and decides, from where its ends lie, whether a pad gets
    // no head, one or two.
    void Segment(int i)
    {
        // A copy, as MakeHead and Append add to the list and may move it. The pad list is not
        // changed, so `it` and `p` stay valid through the loop.
        const DavaziSeg g = segs[static_cast<size_t>(i)];
        const tagAPINFO& t = Ap(g.code);
        const int w = t.width / 2;
        const int tMax = std::max(t.width, t.height);
        const int64_t from = int64_t(g.x0) - w - largestPad / 2;
        auto it = std::partition_point(pads.begin(), pads.end(), [&](const DavaziPad& p) { return p.x < from; });
        const CPadRec segRec = SegRecord(g);
        for (; it != pads.end(); ++it) {
            const DavaziPad& p = *it;
            if (int64_t(p.x) - largestPad / 2 > int64_t(g.x1) + w)
                break;
            CheckAbort();
            if (!Selected(p.code) || p.code == g.code || p.net != g.net)
                continue;
            // The largest head possible must be wider than the trace, or it would add no copper. A
            // pad of 600 by 800 at 1.2 allows 720, so a trace 720 wide is passed over.
            if (!(tMax < DavaziRound(std::min(p.width, p.height) * s.MaxPercent)))
                continue;
            const CPadRec padRec = PadRecord(p);
            if (!EdgesCloserThan(padRec, segRec, info.data(), info.data(), 0, kEdgeTouchMode))
                continue;
            const int padIndex = static_cast<int>(it - pads.begin());
            // The pad less the trace width holds the points where a trace end is covered by the
            // pad; the pad plus the trace width holds those where it touches. For a round pad of
            // 1000 and a trace of 200 these are 800 and 1200 across, so an end 450 from the centre
            // is in the grown pad only.
            const int sw = p.width - t.width, sh = p.height - t.height;
            const int gw = p.width + t.width, gh = p.height + t.height;
            auto inShrunk = [&](int x, int y) { return PointInPad(x, y, p.x, p.y, sw, sh, p.shape); };
            auto inGrown = [&](int x, int y) { return PointInPad(x, y, p.x, p.y, gw, gh, p.shape); };
            // A trace wider than the pad gives a negative shrunk size, so no end can count as
            // covered.
            const bool s0 = sw >= 0 && sh >= 0 && inShrunk(g.x0, g.y0);
            const bool s1 = sw >= 0 && sh >= 0 && inShrunk(g.x1, g.y1);
            // Both ends are covered, so no part of the trace leaves the pad and no head is wanted.
            if (s0 && s1)
                continue;
            const bool g0 = inGrown(g.x0, g.y0), g1 = inGrown(g.x1, g.y1);
            // Just one end is at the pad, so the trace leaves towards the other. g1 tells MakeHead
            // that the second end is the one at the pad.
            if (g0 != g1) {
                MakeHead(padIndex, i, g1);
                continue;
            }
            // A short trace may have both ends near the pad; the covered one is then taken as the
            // pad end.
            if (g0 && g1 && (s0 || s1)) {
                MakeHead(padIndex, i, s1);
                continue;
            }
            // The trace crosses the pad: a head on each side, each half from where the trace
            // enters the grown pad coming from its end. (One split point would put the second
            // half's exit, and so its head, on the first half's side.)
            int ax = g.x1, ay = g.y1, bx = g.x0, by = g.y0;
            FindEntryPoint(true, ax, ay, g.x0, g.y0, g.x1, g.y1, p.x, p.y, gw, gh, p.shape);
            FindEntryPoint(true, bx, by, g.x1, g.y1, g.x0, g.y0, p.x, p.y, gw, gh, p.shape);
            // No piece is made when the entry point is the trace's own end, as it would have no
            // length. The point must also lie in the grown pad to count as an entry.
            if (!(ax == g.x0 && ay == g.y0) && inGrown(ax, ay)) {
                bool endFlag = false;
                const int a = Append(ax, ay, g.x0, g.y0, g, endFlag);
                MakeHead(padIndex, a, endFlag);
            }
            if (!(bx == g.x1 && by == g.y1) && inGrown(bx, by)) {
                bool endFlag = false;
                const int b = Append(bx, by, g.x1, g.y1, g, endFlag);
                MakeHead(padIndex, b, endFlag);
            }
        }
    }

    // Shrinks head j against heads of other nets. Only this head changes, so of two in conflict
    // the one reached first gives way, and the other is later compared with its reduced size.
    void ShrinkBetweenHeads(size_t j, const std::vector<int>& xs)
    {
        tagDAVAZIHEAD& h = heads[j];
        const DavaziPad& host = pads[static_cast<size_t>(h.hostPad)];
        const int a = s.PadToPad;
        const int64_t from = int64_t(h.x) - h.size / 2 - largestPad / 2;
        // Searches the x values taken before the pass: heads move as they shrink, so the list
        // itself may no longer be in strict order.
        size_t k = static_cast<size_t>(std::partition_point(xs.begin(), xs.end(), [&](int x) { return x < from; }) -
                                       xs.begin());
        for (; k < heads.size() && h.size > 0; ++k) {
            // A head already shrunk may have moved from its sorted place, so the walk goes
            // kDavaziHeadReach further before it stops.
            const tagDAVAZIHEAD& o = heads[k];
            if (int64_t(h.size) / 2 + largestPad / 2 + h.x + kDavaziHeadReach + a < o.x)
                break;
            if (k == j || o.net == h.net)
                continue;
            for (;;) {
                const int64_t need = int64_t(o.size) / 2 + h.size / 2 + a;
                const int64_t dx = std::llabs(int64_t(o.x) - h.x), dy = std::llabs(int64_t(o.y) - h.y);
                int64_t by = 0;
                if (dx == 0)
                    by = dy >= need ? 0 : need - dy;
                else if (dy == 0)
                    by = dx >= need ? 0 : need - dx;
                else if (dx < need && dy < need) {
                    const int64_t dist = DavaziRound(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
                    by = dist < need ? need - dist : 0;
                }
                if (by <= 0 || !Shrunk(h, host, by))
                    break;
            }
        }
    }
};

CDavaziLayer::CDavaziLayer(CLayer& layer, const tagDAVAZI& settings, bool selectedOnly)
    : m_impl(new Impl(layer, settings)), m_heads(m_impl->heads)
{
    try {
        m_impl->Build(selectedOnly);
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so the parts must be
        // released here.
        delete m_impl;
        throw;
    }
    m_impl->heads.reserve(m_impl->pads.size() + m_impl->pads.size() / 2 + 1);
}

CDavaziLayer::~CDavaziLayer() { delete m_impl; }

namespace {

// The bar at 100 x done / count, set only when the percentage changes.
void DavaziProgress(ProgressHandle progress, size_t done, size_t count, int& shown)
{
    if (progress == kNoProgressBar || count == 0)
        return;
    const int percent = static_cast<int>(100 * done / count);
    if (percent != shown) {
        shown = percent;
        SetProgressPos(progress, percent);
    }
}

}  // namespace

void CDavaziLayer::Generate(ProgressHandle progress)
{
    // The count is fixed before the loop because Segment appends pieces; those belong to heads
    // already made and must not be treated as traces of their own.
    const int count = m_impl->originalSegs;
    int shown = -1;
    for (int i = 0; i < count; ++i) {
        DavaziProgress(progress, static_cast<size_t>(i), static_cast<size_t>(count), shown);
        // Traces with net 0 get no head, so without a netlist the run would produce nothing.
        if (m_impl->segs[static_cast<size_t>(i)].net != 0)
            m_impl->Segment(i);
    }
}

void CDavaziLayer::Check(ProgressHandle progress)
{
    auto& heads = m_impl->heads;
    // Reordering heads is harmless to their links, since these are indexes into the pad and trace
    // lists and not into this one.
    std::stable_sort(heads.begin(), heads.end(),
                     [](const tagDAVAZIHEAD& a, const tagDAVAZIHEAD& b) { return a.x < b.x; });
    std::vector<int> xs;
    xs.reserve(heads.size());
    for (const tagDAVAZIHEAD& h : heads)
        xs.push_back(h.x);
    int shown = -1;
    for (size_t j = 0; j < heads.size(); ++j) {
        CheckAbort();
        DavaziProgress(progress, j, heads.size(), shown);
        m_impl->ShrinkBetweenHeads(j, xs);
    }
}

// Turns each head into a flash on the destination, choosing an aperture or adding one. A head
// below the minimum is written to the report and its pad returned as failed; failedPads and
// failedBoxes run in step.
tagDAVAZICOMMIT CDavaziLayer::Commit(CLayer& destination)
{
    tagDAVAZICOMMIT out;
    Impl& m = *m_impl;
    CApertureList* list = m.apertures;
    char line[512];
    for (const tagDAVAZIHEAD& h : m.heads) {
        const DavaziPad& p = m.pads[static_cast<size_t>(h.hostPad)];
        const int size = std::max(h.size, 0);
        // MinPercent is a fraction of the pad's smaller side, like MaxPercent: 0.5 on a pad of
        // 1000 asks for at least 500.
        const int minimum = DavaziRound(std::min(p.width, p.height) * m.s.MinPercent);
        if (size < minimum) {
            std::snprintf(line, sizeof line, "Size error %s/%s(act/min) at: %s,%s\n", FormatCoord(size).c_str(),
                          FormatCoord(minimum).c_str(), FormatCoord(p.x).c_str(), FormatCoord(p.y).c_str());
            out.report += line;
            out.failedPads.push_back(p.item);
            // The right and top sides use the width less its half, so an odd size keeps its full
            // extent: 5 gives 2 to the left and 3 to the right.
            out.failedBoxes.push_back(TRct<int>(p.x - p.width / 2, p.y - p.height / 2, p.x + p.width - p.width / 2,
                                                p.y + p.height - p.height / 2));
            ++out.failures;
            continue;
        }
        int d = size;
        int code = -1;
        // Prefers an existing round aperture, a little smaller if need be but never below the
        // minimum. For a size of 26000 and a minimum of 20000 it tries 26000, 23460 and 20920.
        // Widths must match exactly, so one between two steps is not found.
        while (list && code < 0 && d >= minimum && d > 0) {
            for (CApListIter it(*list); !it.AtEnd(); it.Next()) {
                const CAperture* ap = it.GetAperture();
                if (it.GetDCode() >= kFirstHeadDcode && ap && ap->GetShapeType() == ApShapeRound &&
                    ap->GetWidth() == d) {
                    code = it.GetDCode();
                    break;
                }
            }
            if (code < 0)
                d -= kDavaziSizeStep;
        }
        const DavaziSeg& g = m.segs[static_cast<size_t>(h.segment & INT32_MAX)];
        const tagAPINFO& t = m.Ap(g.code);
        const int headSize = code >= 0 ? d : size;
        // A head that does not stand out beyond its trace is dropped without counting as added or
        // failed. This also removes a head of size 0 when the minimum is 0.
        if (!(std::max(t.width, t.height) < headSize))
            continue;
        if (code < 0) {
            // A new aperture takes the head's full size, not the last size tried. A negative code
            // means the list gave no room, which ends the whole run.
            code = list ? list->NewAperture(ApShapeRound, size, size, 0, -1) : -1;
            if (code < 0) {
                out.report += "No more room in aperture list, aborting...";
                throw CCommandAbortException("No more room in aperture list, aborting...", "Warning",
                                             MSGICON_EXCLAMATION, LOG_WARNING);
            }
            // The aperture joins the undo frame opened by RunDavazi, so undoing the command covers
            // it as well as the flashes.
            if (const CAperture* added = list->GetAt(code))
                UndoRecorder().AddApertureUndoRecord(code, *added);
            // Keeps the new code within the copied table. This may move the table, so `t` must not
            // be used from here on.
            m.info.resize(std::max<size_t>(m.info.size(), static_cast<size_t>(code) + 1));
            std::snprintf(line, sizeof line, "Can't find aperture for %s flash - adding D%d\n",
                          FormatCoord(size).c_str(), code);
            out.report += line;
            ++out.newApertures;
        }
        if (!destination.AddFlash(TPt<int>(h.x, h.y), code, 0, h.net, 0, true))
            throw CMallocException();
        ++out.added;
    }
    return out;
}

// A confirmed path is used as stored. Otherwise only the bare name is kept and put in the design
// folder, so a path that came with a design cannot direct the report elsewhere. An empty result
// means there is no usable name, and RunDavazi then stops.
std::string DavaziReportPath(const std::string& stored, bool confirmed, const std::string& designFolder)
{
    if (stored.empty())
        return {};
    if (confirmed)
        return stored;
    const std::string bare = SafeBareName(stored);
    if (bare.empty())
        return {};
    if (designFolder.empty())
        return bare;
    return designFolder.back() == '/' ? designFolder + bare : designFolder + "/" + bare;
}

namespace {

std::string DavaziDashLine() { return std::string(79, '-') + "\n"; }

std::string DavaziHeader(const tagDAVAZI& s)
{
    char buf[512];
    std::string out = DavaziDashLine();
    std::snprintf(buf, sizeof buf, "%24s%s(tm) DAVAZI Report\n", " ", "Pradelix");
    out += buf;
    const std::time_t now = std::time(nullptr);
    char when[64] = "";
    // localtime may return null; the date then stays empty.
    if (const std::tm* tm = std::localtime(&now))
        std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", tm);
    std::snprintf(buf, sizeof buf, "%16s - %s", GetDesignEnv().DesignName.c_str(), when);
    out += buf;
    out += DavaziDashLine();
    std::snprintf(buf, sizeof buf, " Units: %s\n", GetUnitsLabel());
    out += buf;
    out += DavaziDashLine();
    std::snprintf(buf, sizeof buf, " Rules:     Pad/Pad: %s\n", FormatCoord(s.PadToPad).c_str());
    out += buf;
    std::snprintf(buf, sizeof buf, "          Pad/Trace: %s\n", FormatCoord(s.PadToTrace).c_str());
    out += buf;
    std::snprintf(buf, sizeof buf, "        Min Percent: %-5.2lf\n", s.MinPercent);
    out += buf;
    std::snprintf(buf, sizeof buf, "        Max Percent: %-5.2lf\n", s.MaxPercent);
    out += buf;
    std::snprintf(buf, sizeof buf, "        Host Offset: %s\n", FormatCoord(s.HostOffset).c_str());
    out += buf;
    return out;
}

// A file that does not exist counts as success with `exists` false and `out` untouched, so
// appending to a new report works. False is left for a file that is there but cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out, bool& exists)
{
    exists = FileExists(path);
    if (!exists)
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Marks the items inside or crossing the window (item flag 8) and answers how many.
int MarkWindow(CLayer& layer, const TRct<int>& window, bool set)
{
    int marked = 0;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (!slot || !slot->HasLiveItem())
            continue;
        CDbItem* item = slot->item;
        const int type = item->GetType();
        if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY)
            continue;
        // The window matters only when setting. Clearing visits every flash, draw, arc and
        // polyline, so an empty rectangle will do, and the count is then of all of these.
        if (set && !window.Intersect(item->GetExtents()))
            continue;
        const uint32_t flags = item->GetFlags();
        item->SetFlags(set ? (flags | 8u) : (flags & ~8u));
        ++marked;
    }
    return marked;
}

}  // namespace

// Returns the text for the first setting out of range, or an empty string if all are in range.
// Each helper answers true for a problem and fills the shared buffer, and the chain stops there,
// so a later test cannot overwrite the message.
std::string DavaziSettingsProblem(const tagDAVAZI& s)
{
    char buf[200];
    auto percent = [&](const char* label, double v, bool positive) {
        // The finite test turns away NaN and infinity before they can reach the size arithmetic.
        // MaxPercent must also be above 0, while MinPercent may be 0.
        if (std::isfinite(v) && v >= 0 && v <= kDavaziMaxFraction && (!positive || v > 0))
            return false;
        std::snprintf(buf, sizeof buf, "Davazi: %s %g is out of range (0 to %g).", label, v * 100,
                      kDavaziMaxFraction * 100);
        return true;
    };
    auto length = [&](const char* label, int v, bool signedValue) {
        // Spacings must not be negative; the offset may be, which sets the head back over the pad,
        // but is held to the same length either way.
        if ((signedValue || v >= 0) && v <= kDavaziMaxLength && v >= -kDavaziMaxLength)
            return false;
        std::snprintf(buf, sizeof buf, "Davazi: %s %s is out of range.", label, FormatCoord(v).c_str());
        return true;
    };
    if (percent("Max Percent", s.MaxPercent, true) || percent("Min Percent", s.MinPercent, false) ||
        length("Pad/Pad spacing", s.PadToPad, false) || length("Pad/Trace spacing", s.PadToTrace, false) ||
        length("Offset", s.HostOffset, true))
        return buf;
    return {};
}

tagDAVAZIRESULT RunDavazi(CLayerTable& table, const tagDAVAZI& settings, const tagDAVAZIRUN& how)
{
    tagDAVAZIRESULT result;
    // Settings come from design files and macros too: sizes and places must stay in range.
    if (const std::string problem = DavaziSettingsProblem(settings); !problem.empty()) {
        ReportError(problem, -3);
        return result;
    }
    result.reportPath = DavaziReportPath(settings.ReportFile, how.reportConfirmed, how.designFolder);
    std::string old;
    bool existed = false;
    CAtomicFile file;
    // With Append the old text is read before the file is opened for writing, as the report is
    // later written as a whole: old text first, then the new.
    if (result.reportPath.empty() || (settings.Append && !ReadWholeFile(result.reportPath, old, existed)) ||
        !file.Open(result.reportPath)) {
        char message[400];
        std::snprintf(message, sizeof message, "Can't open %s", result.reportPath.c_str());
        ReportError(message, -3);
        return result;
    }
    // From here on the caller receives an error list, even an empty one; the returns above leave
    // none.
    result.ran = true;
    std::string report = settings.Append ? old : std::string();

    SetPromptText("working...");
    ProgressHandle progress = BeginProgress("");
    SetBusy(true, false);
    BeginAbortCheck(true);
    auto errors = std::make_unique<CAnalysisErrorList>();
    errors->name = StringId("Davazi Errors");
    errors->startTime = std::time(nullptr);
    // One frame spans all layers, so a single undo takes back the whole run. It is closed after
    // the handlers, whichever way the loop ends.
    UndoRecorder().BeginUndoFrame();
    bool headerWritten = false;
    try {
        for (int n = 0; n < table.GetCount(); ++n) {
            CLayer* layer = table.GetLayer(n);
            if (!layer || !layer->HasStorage() || layer->IsEmpty(true) || layer->Visibility == 0 ||
                !layer->IsCopperLayer())
                continue;
            if (!settings.Filter.Layers.empty() &&
                std::find(settings.Filter.Layers.begin(), settings.Filter.Layers.end(), n) ==
                    settings.Filter.Layers.end())
                continue;
            // Counted before the window is looked at, so an eligible layer with nothing in the
            // window does not cause the message about no eligible layers.
            ++result.eligibleLayers;
            // Clears the marks when the layer's turn ends, whether by `continue`, normally or by
            // an exception. It is declared before `work` and so is destroyed after it.
            struct Unmark {
                CLayer* layer = nullptr;
                ~Unmark()
                {
                    if (layer)
                        MarkWindow(*layer, TRct<int>(), false);
                }
            } unmark;
            if (how.window) {
                if (MarkWindow(*layer, *how.window, true) == 0)
                    continue;
                unmark.layer = layer;
            }
            CDavaziLayer work(*layer, settings, how.window != nullptr);
            char buf[160];
            std::snprintf(buf, sizeof buf, "Processing layer %ld", static_cast<long>(n + 1));
            SetPromptText(buf);
            progress = RestartProgress(progress, buf);
            work.Generate(progress);
            if (work.Heads().empty())
                continue;
            std::snprintf(buf, sizeof buf, "Checking layer %ld", static_cast<long>(n + 1));
            SetPromptText(buf);
            progress = RestartProgress(progress, buf);
            work.Check(progress);
            result.heads += static_cast<int>(work.Heads().size());
            if (!headerWritten) {
                report += DavaziHeader(settings);
                headerWritten = true;
            }
            std::snprintf(buf, sizeof buf, "%24sLayer %d: %s\n", " ", n + 1, layer->GetName() ? layer->GetName() : "");
            report += "\n" + DavaziDashLine() + buf + DavaziDashLine();
            // A destination index that names no usable layer means each layer receives its own
            // heads.
            const bool validDest = settings.DestLayer >= 0 && settings.DestLayer < table.GetCount() &&
                table.GetLayer(settings.DestLayer) && table.GetLayer(settings.DestLayer)->HasStorage();
            CLayer& dest = validDest ? *table.GetLayer(settings.DestLayer) : *layer;
            tagDAVAZICOMMIT done = work.Commit(dest);
            report += done.report;
            result.added += done.added;
            result.failures += done.failures;
            for (size_t k = 0; k < done.failedPads.size(); ++k) {
                auto* e = new CGenericError("Davazi Error", settings.DestLayer, -1);
                e->description = "Davazi Error";
                e->SetExtents(done.failedBoxes[k]);
                errors->Append(e);
                result.failedPads.push_back(done.failedPads[k]);
            }
        }
        if (result.eligibleLayers == 0 && !how.macroRunning)
            ReportError("No layers eligible for Davazi!\nCheck for correct layer types of TOP, BOTTOM or INNER.", -3);
    } catch (const CCommandAbortException& e) {
        result.aborted = true;
        const std::string reason = e.GetReason() ? e.GetReason() : "";
        if (!reason.empty()) {
            LogMessage(LOG_WARNING, reason);
            std::string head = reason.substr(0, 10);
            for (char& c : head)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // A stop asked for by the user is logged but needs no message box. Only the first ten
            // letters are compared, in lower case, so any text may follow.
            if (head != "user abort")
                ShowMessage(e.GetMsgIcon(), e.GetTitle() ? e.GetTitle() : "Warning", reason);
        }
    } catch (const CMallocException&) {
        result.aborted = true;
        ReportError("Memory allocation failure.", -2);
        LogMessage(LOG_ERROR, "Memory allocation failure.");
    } catch (...) {
        result.aborted = true;
        LogMessage(LOG_ERROR, "Unknown exception failure during Davazi analysis.");
        ShowMessage(MSGICON_STOP, "Error", "Unknown exception failure during Davazi analysis.");
    }
    UndoRecorder().EndUndoFrame("Davazi");
    EndAbortCheck();
    SetBusy(false, false);
    // An aborted overwrite leaves the old report as it was; appending notes the abort.
    if (result.aborted && !settings.Append) {
        // Discarding drops the new text. In append mode an aborted run still writes what it has
        // gathered, with the abort noted below.
        file.Discard();
    } else {
        if (result.aborted)
            report += "User Aborted!\n\n";
        if (!file.Write(report) || !file.Commit())
            LogMessage(LOG_WARNING, "Davazi report not written: " + file.Error());
    }
    errors->stopTime = std::time(nullptr);
    // Ownership passes to the caller through a plain pointer; RunDavaziOnDesign hands it on to the
    // analysis results.
    result.errors = errors.release();
    EndProgress(progress);
    // A macro sees -1 for an aborted run and otherwise the number of heads that were too small, so
    // 0 means none failed.
    result.macroStatus = result.aborted ? -1 : result.failures;
    if (!how.macroRunning && !result.errors->IsEmpty()) {
        char message[200];
        std::snprintf(message, sizeof message, "%d errors found.\n\nUse Navigator to View errors.",
                      result.errors->GetCount());
        ShowMessage(MSGICON_INFORMATION, "Davazi Errors", message);
    }
    return result;
}

namespace {

// The failed host pads of the last run, drawn highlighted until the next run.
CDbSelectedList& DavaziFailedPads()
{
    static CSessionValue<CDbSelectedList> items(SessionTier::Domain, "fabtools.davaziFailedPads");
    return *items;
}

std::string DavaziDesignFolder()
{
    const std::string& design = GetDesignEnv().DesignName;
    if (!design.empty())
        return std::filesystem::path(design).parent_path().string();
    // The error code form does not throw. If it fails the folder is empty, and DavaziReportPath
    // then uses the bare name alone.
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

}  // namespace

int RunDavaziOnDesign(CLayerTable& table, const TRct<int>* window)
{
    constexpr int kCmdDavaziRun = 2600;
    SetPrompt("Davazi", nullptr);
    tagDESIGNENV& env = GetDesignEnv();
    const bool macro = env.MacroRunning != 0;
    // Heads are made only for traces with a net, and clearances compare nets, so the netlist must
    // be in place first. Without it the command ends with 0 and leaves the earlier highlight
    // alone.
    if (!EnsureNetlist(table, kCmdDavaziRun, true, macro ? 1 : -1, false)) {
        SetPrompt(nullptr, nullptr);
        return 0;
    }
    tagDAVAZI& settings = env.Davazi;
    IHighlights& highlights = Highlights();
    // Only while the slot is still this list's: another highlight may hold a freed slot's number.
    if (settings.HighlightSlot >= 0 && highlights.IsHighlightProcData(settings.HighlightSlot, &DavaziFailedPads()))
        highlights.RemoveHighlightProc(settings.HighlightSlot);
    settings.HighlightSlot = -1;
    // Emptied only after the highlight that draws from this list has been removed.
    DavaziFailedPads().clear();
    SwitchHighlightDisplayOn();

    tagDAVAZIRUN how;
    how.window = window;
    how.macroRunning = macro;
    // A path counts as confirmed only while it is not empty and still equals the one recorded as
    // confirmed; changing the stored path withdraws that.
    how.reportConfirmed = !settings.ReportFile.empty() && settings.ReportFile == settings.ConfirmedReport;
    how.designFolder = DavaziDesignFolder();
    const tagDAVAZIRESULT r = RunDavazi(table, settings, how);
    if (r.errors) {
        AddAnalysisErrorList(AnalysisResults(), r.errors);
        MarkAnalysisResultsChanged();
    }
    // Pads are kept by their layer slot, not as item pointers. A pad with two failed heads appears
    // twice.
    for (CDbItem* item : r.failedPads)
        if (CLayer* layer = item ? item->GetLayer() : nullptr)
            DavaziFailedPads().push_back(CDbSelectedItem{0, layer->GetSlot(item->GetStoreIndex())});
    // An aborted run highlights nothing, though its errors have already been added above.
    if (!r.aborted && !DavaziFailedPads().empty())
        settings.HighlightSlot = highlights.AddHighlightProc(highlights.StandardProc(HighlightKind::ItemList),
                                                             &DavaziFailedPads(), &QueryHighlightColor());
    SetPrompt(nullptr, nullptr);
    return r.ran ? r.macroStatus : 0;
}
