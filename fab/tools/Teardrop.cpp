#include "fab/tools/Teardrop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "fab/BoxBuckets.h"
#include "fab/tools/RunHighlights.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "netlist/NetlistCheck.h"
#include "netshared/EdgeSpacing.h"
#include "netshared/SortedLayerItems.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMeet = 50;  // coordinates closer than this meet
constexpr int kWalkStep = 100;
constexpr double kPercentStep = 0.01;
// The percent is lowered in hundredths; what is left below this is none.
constexpr double kPercentFloor = 1e-9;

int Round(double v) { return static_cast<int>(std::lround(v)); }
bool Meet(int64_t a, int64_t b) { return std::llabs(a - b) < kMeet; }

std::string Text(const char* format, auto... args)
{
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// A straight trace piece with its ends ordered (x0 <= x1, y0 <= y1 for equal x).
struct Seg {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int code = 0;
    int64_t net = 0;
    CDbItem* item = nullptr;
    uint32_t flags = 0;  // the T codes already tried
    int owner = -1;  // candidate number of a teardrop line
    void Order()
    {
        if (x1 < x0 || (x1 == x0 && y1 < y0)) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
    }
    CPadRec Rec() const
    {
        CPadRec r;
        r.x = x0;
        r.y = y0;
        r.layer = x1;
        r.tool = y1;
        r.kind = PADREC_SEGMENT;
        r.code = code;
        r.net = static_cast<uint64_t>(net);
        r.item = item;
        return r;
    }
};
bool SegLess(const Seg& a, const Seg& b) { return a.x0 != b.x0 ? a.x0 < b.x0 : a.y0 < b.y0; }

enum Orientation { kVertical, kHorizontal, kDiagonal };
Orientation OrientationOf(const Seg& s)
{
    if (Meet(s.x0, s.x1))
        return kVertical;
    if (Meet(s.y0, s.y1))
        return kHorizontal;
    return kDiagonal;
}

class CLayerTeardrops {
public:
    CLayerTeardrops(CLayer& layer, const tagTEARDROP& s, const tagAPINFO* ap, std::string* report,
                    CAnalysisErrorList* errors)
        : m_layer(layer), m_s(s), m_ap(ap), m_report(report), m_errors(errors)
    {}

    TeardropLayerResult Run(const std::vector<CDbItem*>* items);
    std::intptr_t* progress = nullptr;

private:
    const tagAPINFO& Info(int code) const
    {
        static const tagAPINFO none;
        return code >= 0 && code < kDCodeCount ? m_ap[code] : none;
    }
    int Width(int code) const { return Info(code).width; }
    TeardropPadShape PadShape(const CPadRec& p) const
    {
        const tagAPINFO& a = Info(p.code);
        return {{p.x, p.y}, a.width, a.height, a.shape};
    }
    bool PointInPad(const CPadRec& pad, int x, int y) const;
    bool ConflictsPads(const TeardropCandidate& c) const;
    bool ConflictsSegs(const TeardropCandidate& c, const std::vector<Seg>& segs, const CBoxBuckets& buckets,
                       const std::vector<TeardropCandidate>* owners) const;
    bool LineConflicts(const Seg& line, int w, const std::vector<Seg>& segs, const CBoxBuckets& buckets, int spacing,
                       const std::vector<TeardropCandidate>* owners) const;
    std::vector<TRct<long long>> SegBoxes(const std::vector<Seg>& segs) const;
    // Tip of a pad teardrop; false: none.
    bool Tip(const CPadRec& pad, const Seg& seg, TPt<int> padEnd, TPt<int> other, double percent, int attempt,
             bool& clamped, TPt<int>& tip) const;
    void PadPass();
    void BuildPadTeardrop(int padIndex, const Seg& seg, TPt<int> padEnd, TPt<int> other);
    void Fail(const CPadRec& pad);
    void TeePass();
    // turned: the segments were turned by pi/4 about the point; the teardrop is turned back.
    void BuildTee(Seg& h, Seg& v, bool turned = false, TPt<int> about = {});
    // The T junctions of segment 0 of the work list with the others (their numbers in m_segs).
    void TeesOf(std::vector<Seg>& work, bool turned, TPt<int> about);
    void CheckBetween();
    void AddFill();
    void Commit(TeardropLayerResult& result);
    // Progress over both passes: one step per segment for each pass that runs.
    void Step()
    {
        ++m_step;
        if (progress && m_steps > 0 && (m_step & 255) == 0)
            SetProgressPos(*progress, static_cast<int>(100 * m_step / m_steps));
    }
    long long m_step = 0, m_steps = 0;

    CLayer& m_layer;
    const tagTEARDROP& m_s;
    const tagAPINFO* m_ap;
    std::string* m_report;
    CAnalysisErrorList* m_errors;

    std::vector<CPadRec> m_pads;  // sorted by x
    std::vector<Seg> m_segs;  // sorted by x
    // Their boxes (grown by half the aperture) on a grid: the searches cost the neighbourhood only.
    std::unique_ptr<CBoxBuckets> m_padBuckets, m_segBuckets;
    int m_maxPad = 0;
    std::vector<TeardropCandidate> m_cands;
    // Halves of traces split at a pad they pass through (candidates refer to them by index
    // from m_segs.size() on).
    std::vector<Seg> m_halves;
    std::vector<std::pair<TPt<int>, TPt<int>>> m_candEnds;  // pad end and other end per candidate
    TeardropLayerResult m_result;
};

bool CLayerTeardrops::PointInPad(const CPadRec& pad, int x, int y) const
{
    const tagAPINFO& a = Info(pad.code);
    const int64_t dx = std::llabs(int64_t(x) - pad.x), dy = std::llabs(int64_t(y) - pad.y);
    if (x == pad.x)
        return 2 * dy <= a.height;
    if (y == pad.y)
        return 2 * dx <= a.width;
    if (a.shape == ApShapeRound)
        return 2 * std::llround(std::hypot(double(dx), double(dy))) <= a.width;
    return 2 * dx <= a.width && 2 * dy <= a.height;
}

bool CLayerTeardrops::ConflictsPads(const TeardropCandidate& c) const
{
    const int w = Width(c.dcode);
    for (const TPt<int>& f : {c.first, c.second}) {
        Seg line{c.tip.x, c.tip.y, f.x, f.y, c.dcode, c.net};
        line.Order();
        const CPadRec rec = line.Rec();
        const long long reach = w / 2 + m_s.PadToTrace + 1;
        const TRct<long long> box(line.x0 - reach, std::min(line.y0, line.y1) - reach, line.x1 + reach,
                                  std::max(line.y0, line.y1) + reach);
        for (int k : m_padBuckets->Meeting(box)) {
            const CPadRec& pad = m_pads[static_cast<size_t>(k)];
            if (static_cast<int64_t>(pad.net) == c.net)
                continue;
            if (EdgesCloserThan(rec, pad, m_ap, m_ap, m_s.PadToTrace, kEdgeTouchMode))
                return true;
        }
    }
    return false;
}

std::vector<TRct<long long>> CLayerTeardrops::SegBoxes(const std::vector<Seg>& segs) const
{
    std::vector<TRct<long long>> boxes;
    boxes.reserve(segs.size());
    for (const Seg& g : segs) {
        const long long h = Width(g.code) / 2 + 1;
        boxes.emplace_back(g.x0 - h, std::min(g.y0, g.y1) - h, g.x1 + h, std::max(g.y0, g.y1) + h);
    }
    return boxes;
}

bool CLayerTeardrops::LineConflicts(const Seg& line, int w, const std::vector<Seg>& segs, const CBoxBuckets& buckets,
                                    int spacing, const std::vector<TeardropCandidate>* owners) const
{
    const CPadRec rec = line.Rec();
    const long long reach = w / 2 + spacing + 1;
    const TRct<long long> box(line.x0 - reach, std::min(line.y0, line.y1) - reach, line.x1 + reach,
                              std::max(line.y0, line.y1) + reach);
    for (int k : buckets.Meeting(box)) {
        const Seg& g = segs[static_cast<size_t>(k)];
        if (g.net == line.net)
            continue;
        if (owners && g.owner >= 0 && (*owners)[static_cast<size_t>(g.owner)].adjusted)
            continue;
        if (EdgesCloserThan(rec, g.Rec(), m_ap, m_ap, spacing, kEdgeTouchMode))
            return true;
    }
    return false;
}

bool CLayerTeardrops::ConflictsSegs(const TeardropCandidate& c, const std::vector<Seg>& segs,
                                    const CBoxBuckets& buckets, const std::vector<TeardropCandidate>* owners) const
{
    const int w = Width(c.dcode);
    for (const TPt<int>& f : {c.first, c.second}) {
        Seg line{c.tip.x, c.tip.y, f.x, f.y, c.dcode, c.net};
        line.Order();
        if (LineConflicts(line, w, segs, buckets, m_s.TraceToTrace, owners))
            return true;
    }
    return false;
}

bool CLayerTeardrops::Tip(const CPadRec& pad, const Seg& seg, TPt<int> padEnd, TPt<int> other, double percent,
                          int attempt, bool& clamped, TPt<int>& tip) const
{
    if (attempt > 0 && clamped)
        return false;
    clamped = false;
    const tagAPINFO& a = Info(pad.code);
    const int m = std::min(a.width, a.height);
    int r = Round(m * percent + m * 0.5);
    int ex = 0, ey = 0;
    if (a.shape == ApShapeRectangle || a.shape == ApShapeOblong) {
        if (a.width > a.height)
            ex = (a.width - a.height) / 2;
        else
            ey = (a.height - a.width) / 2;
    }
    const TPt<int> c(pad.x, pad.y);
    const auto dist = [&](int64_t x, int64_t y) { return std::llround(std::hypot(double(x - c.x), double(y - c.y))); };
    if (padEnd != c) {
        // Along the trace from its far end towards the pad, on its longer axis.
        const int64_t dx = int64_t(padEnd.x) - other.x, dy = int64_t(padEnd.y) - other.y;
        const bool alongX = std::llabs(dx) >= std::llabs(dy);
        const int64_t span = alongX ? std::llabs(dx) : std::llabs(dy);
        if (span == 0)
            return false;
        for (int64_t k = 0; k <= span; k += kWalkStep) {
            const double t = double(k) / double(span);
            const int64_t x = alongX ? other.x + (dx > 0 ? k : -k) : std::llround(other.x + dx * t);
            const int64_t y = alongX ? std::llround(other.y + dy * t) : other.y + (dy > 0 ? k : -k);
            if (dist(x, y) <= r) {
                tip = TPt<int>(static_cast<int>(x), static_cast<int>(y));
                return true;
            }
            if (PointInPad(pad, static_cast<int>(x), static_cast<int>(y)))
                return false;
        }
        return false;
    }
    const int64_t dx = int64_t(other.x) - c.x, dy = int64_t(other.y) - c.y;
    if (seg.x0 == seg.x1) {
        int64_t y = dy >= 0 ? int64_t(c.y) + r + ey : int64_t(c.y) - (r + ey);
        const int64_t lo = std::min(seg.y0, seg.y1), hi = std::max(seg.y0, seg.y1);
        if (y < lo || y > hi) {
            y = std::llabs(y - lo) < std::llabs(y - hi) ? lo : hi;
            clamped = true;
        }
        tip = TPt<int>(seg.x0, static_cast<int>(y));
        return true;
    }
    if (seg.y0 == seg.y1) {
        int64_t x = dx >= 0 ? int64_t(c.x) + r + ex : int64_t(c.x) - (r + ex);
        if (x < seg.x0 || x > seg.x1) {
            x = std::llabs(x - seg.x0) < std::llabs(x - seg.x1) ? seg.x0 : seg.x1;
            clamped = true;
        }
        tip = TPt<int>(static_cast<int>(x), seg.y0);
        return true;
    }
    if (std::llabs(dx) == std::llabs(dy)) {
        const int length = Round(std::llabs(dx) * 2 * 0.70710678);
        if (length < r) {
            r = length;
            clamped = true;
        }
        const int d = Round(r * 0.70710678);
        tip = TPt<int>(c.x + (dx > 0 ? d : -d), c.y + (dy > 0 ? d : -d));
        return true;
    }
    const double length = std::hypot(double(dx), double(dy));
    if (std::lround(length) < r) {
        r = static_cast<int>(std::lround(length));
        clamped = true;
    }
    tip = TPt<int>(Round(c.x + r * dx / length), Round(c.y + r * dy / length));
    return true;
}

void CLayerTeardrops::Fail(const CPadRec& pad)
{
    const tagAPINFO& a = Info(pad.code);
    if (m_report)
        *m_report += "Unable to add Teardrop at: " + FormatCoord(pad.x) + "," + FormatCoord(pad.y) + "\n";
    if (m_errors) {
        auto* e = new CGenericError("Teardrop Error", m_layer.GetNumber(), -1);
        e->description = "Teardrop Error";
        TRct<int> box(pad.x - a.width / 2, pad.y - a.height / 2, pad.x + a.width / 2, pad.y + a.height / 2);
        box.Normalize();
        e->SetExtents(box);
        if (pad.item) {
            CAnalysisItemRef ref;
            SetAnalysisItemRefFromItem(ref, pad.item);
            e->items.push_back(ref);
        }
        m_errors->Append(e);
    }
    m_result.failures.push_back({pad.x, pad.y});
    if (pad.item)
        m_result.failedPads.push_back(pad.item);
}

void CLayerTeardrops::BuildPadTeardrop(int padIndex, const Seg& seg, TPt<int> padEnd, TPt<int> other)
{
    const CPadRec& pad = m_pads[static_cast<size_t>(padIndex)];
    const int w = Width(seg.code);
    TeardropCandidate c;
    c.pad = padIndex;
    c.dcode = seg.code;
    c.net = seg.net;
    c.percent = m_s.HostOffsetPercent;
    bool clamped = false;
    for (int attempt = 0; c.percent > kPercentFloor; ++attempt) {
        if (!Tip(pad, seg, padEnd, other, c.percent, attempt, clamped, c.tip) ||
            !TeardropFlanks(PadShape(pad), w, 0, c)) {
            Fail(pad);
            return;
        }
        if (!ConflictsPads(c) && !ConflictsSegs(c, m_segs, *m_segBuckets, nullptr)) {
            c.segment = static_cast<int>(m_candEnds.size());
            m_cands.push_back(c);
            m_candEnds.emplace_back(padEnd, other);
            m_halves.push_back(seg);
            return;
        }
        c.percent -= kPercentStep;
    }
    Fail(pad);
}

void CLayerTeardrops::PadPass()
{
    const size_t count = m_segs.size();
    for (size_t i = 0; i < count; ++i) {
        CheckAbort();
        Step();
        const Seg seg = m_segs[i];
        if (seg.net == 0 || seg.code == 0)
            continue;
        if (seg.item && seg.item->IsPoly() && !seg.item->IsStroked())
            continue;
        const tagAPINFO& a = Info(seg.code);
        const int w = a.width;
        if (a.shape != ApShapeRound || w <= 0)
            continue;
        const CPadRec rec = seg.Rec();
        const long long reach = m_maxPad / 2 + w / 2 + 1;
        const TRct<long long> box(seg.x0 - reach, std::min(seg.y0, seg.y1) - reach, seg.x1 + reach,
                                  std::max(seg.y0, seg.y1) + reach);
        for (int pk : m_padBuckets->Meeting(box)) {
            const size_t p = static_cast<size_t>(pk);
            const CPadRec& pad = m_pads[p];
            const tagAPINFO& pa = Info(pad.code);
            if (pad.code < 0 || pad.code >= static_cast<int>(m_s.Filter.Dcodes.size()) || !m_s.Filter.Dcodes[pad.code])
                continue;
            if (static_cast<int64_t>(pad.net) != seg.net || w >= std::min(pa.width, pa.height))
                continue;
            if (!EdgesCloserThan(rec, pad, m_ap, m_ap, 0, kEdgeTouchMode))
                continue;
            const TPt<int> s0(seg.x0, seg.y0), s1(seg.x1, seg.y1);
            const bool in0 = PointInPad(pad, s0.x, s0.y), in1 = PointInPad(pad, s1.x, s1.y);
            if (in0 && in1)
                continue;
            if (in0 != in1) {
                BuildPadTeardrop(static_cast<int>(p), seg, in0 ? s0 : s1, in0 ? s1 : s0);
                continue;
            }
            // The trace passes through the pad: split at its first point inside.
            const int64_t dx = int64_t(s1.x) - s0.x, dy = int64_t(s1.y) - s0.y;
            const double length = std::hypot(double(dx), double(dy));
            TPt<int> split = s1;
            for (double t = kWalkStep; t < length; t += kWalkStep) {
                const TPt<int> q(Round(s0.x + dx * t / length), Round(s0.y + dy * t / length));
                if (PointInPad(pad, q.x, q.y)) {
                    split = q;
                    break;
                }
            }
            Seg a0 = seg, a1 = seg;
            a0.x1 = split.x, a0.y1 = split.y, a0.item = nullptr;
            a1.x0 = split.x, a1.y0 = split.y, a1.item = nullptr;
            BuildPadTeardrop(static_cast<int>(p), a0, split, s0);
            BuildPadTeardrop(static_cast<int>(p), a1, split, s1);
        }
    }
}

void CLayerTeardrops::BuildTee(Seg& h, Seg& v, bool turned, TPt<int> about)
{
    int code = 0;
    if (Meet(v.x0, h.x0))
        code = 1;
    else if (Meet(v.x0, h.x1))
        code = 2;
    else if (Meet(h.y0, v.y0))
        code = 4;
    else if (Meet(h.y0, v.y1))
        code = 8;
    else
        return;
    Seg& stem = code <= 2 ? h : v;
    const Seg& bar = code <= 2 ? v : h;
    if (stem.flags & static_cast<uint32_t>(code))
        return;
    const int ws = Width(stem.code), wb = Width(bar.code);
    const int ls = code <= 2 ? stem.x1 - stem.x0 : stem.y1 - stem.y0;
    if (ws >= ls)
        return;
    const int a = std::min(ls, Round(wb * 0.5 + ws * m_s.TeeLength));
    const int f = Round(wb * 0.5 + ws * m_s.TeeWidth);
    TeardropCandidate c;
    c.dcode = stem.code;
    c.net = stem.net;
    if (code <= 2) {
        c.tip = TPt<int>(code == 1 ? v.x0 + a : v.x0 - a, h.y0);
        c.first = TPt<int>(v.x0, h.y0 + f);
        c.second = TPt<int>(v.x0, h.y0 - f);
        if (c.first.y > v.y1 || c.second.y < v.y0)
            return;
    } else {
        c.tip = TPt<int>(v.x0, code == 4 ? h.y0 + a : h.y0 - a);
        c.first = TPt<int>(v.x0 + f, h.y0);
        c.second = TPt<int>(v.x0 - f, h.y0);
        if (c.first.x > h.x1 || c.second.x < h.x0)
            return;
    }
    stem.flags |= static_cast<uint32_t>(code);
    if (turned)
        for (TPt<int>* q : {&c.tip, &c.first, &c.second}) {
            TPt<int64_t> r(q->x, q->y);
            RotatePointAbout(r, -kPi / 4, about.x, about.y);
            *q = TPt<int>(static_cast<int>(r.x), static_cast<int>(r.y));
        }
    if (ConflictsPads(c) || ConflictsSegs(c, m_segs, *m_segBuckets, nullptr))
        return;
    m_cands.push_back(c);
    m_candEnds.emplace_back(TPt<int>(), TPt<int>());
    m_halves.push_back(stem);
}

void CLayerTeardrops::TeesOf(std::vector<Seg>& work, bool turned, TPt<int> about)
{
    const Orientation ok = OrientationOf(work[0]);
    for (size_t j = 1; j < work.size(); ++j) {
        Seg& k = work[0];
        Seg& l = work[j];
        const Orientation ol = OrientationOf(l);
        if (ol == kDiagonal || ol == ok)
            continue;
        if (ok == kHorizontal) {
            if ((Meet(l.y0, k.y0) || Meet(l.y1, k.y0)) && k.x0 < l.x0 && l.x1 < k.x1)
                BuildTee(k, l, turned, about);
        } else if ((Meet(l.x0, k.x0) || Meet(l.x1, k.x0)) && k.y0 < l.y0 && l.y1 < k.y1) {
            BuildTee(l, k, turned, about);
        }
    }
    // Junctions of three at each end of k: the first two others meeting that point.
    for (int end = 0; end < 2; ++end) {
        const Seg& k = work[0];
        const int px = end == 0 ? k.x0 : k.x1, py = end == 0 ? k.y0 : k.y1;
        std::vector<size_t> found;
        for (size_t j = 1; j < work.size() && found.size() < 2; ++j) {
            const Seg& l = work[j];
            if (OrientationOf(l) == kDiagonal)
                continue;
            if ((Meet(l.x0, px) && Meet(l.y0, py)) || (Meet(l.x1, px) && Meet(l.y1, py)))
                found.push_back(j);
        }
        if (found.size() < 2)
            continue;
        const size_t trio[3] = {0, found[0], found[1]};
        const Orientation o0 = OrientationOf(work[trio[0]]), o1 = OrientationOf(work[trio[1]]),
                          o2 = OrientationOf(work[trio[2]]);
        if (o0 == o1 && o1 == o2)
            continue;
        // The two of one orientation, then the odd one.
        size_t a = trio[0], b = trio[1], odd = trio[2];
        if (o0 == o2) {
            b = trio[2];
            odd = trio[1];
        } else if (o1 == o2) {
            a = trio[1];
            b = trio[2];
            odd = trio[0];
        }
        const Seg sa = work[a], sb = work[b];
        Seg merged;
        if (Meet(sa.x1, sb.x0) && Meet(sa.y1, sb.y0)) {
            merged = sa;
            merged.x1 = sb.x1, merged.y1 = sb.y1;
        } else if (Meet(sb.x1, sa.x0) && Meet(sb.y1, sa.y0)) {
            merged = sb;
            merged.x1 = sa.x1, merged.y1 = sa.y1;
        } else {
            continue;
        }
        Seg& other = work[odd];
        if (OrientationOf(merged) == kHorizontal)
            BuildTee(merged, other, turned, about);
        else
            BuildTee(other, merged, turned, about);
    }
}

void CLayerTeardrops::TeePass()
{
    const size_t count = m_segs.size();
    const auto at45 = [](const Seg& g) { return std::llabs(std::llabs(int64_t(g.x1) - g.x0) - std::llabs(int64_t(g.y1) - g.y0)) < kMeet; };
    for (size_t i = 0; i < count; ++i) {
        CheckAbort();
        Step();
        const Seg& k = m_segs[i];
        if (k.net == 0 || (k.item && k.item->IsPoly() && k.code == 0))
            continue;
        const bool diagonal = OrientationOf(k) == kDiagonal;
        if (diagonal && !at45(k))
            continue;
        // k first, then the others of its net and another item that come within reach.
        const TRct<long long> box(k.x0 - kMeet, std::min(k.y0, k.y1) - kMeet, k.x1 + kMeet,
                                  std::max(k.y0, k.y1) + kMeet);
        std::vector<Seg> work{k};
        std::vector<size_t> origin{i};
        for (int j : m_segBuckets->Meeting(box)) {
            const Seg& l = m_segs[static_cast<size_t>(j)];
            if (static_cast<size_t>(j) == i || l.net != k.net || l.item == k.item)
                continue;
            if (diagonal != (OrientationOf(l) == kDiagonal) || (diagonal && !at45(l)))
                continue;
            work.push_back(l);
            origin.push_back(static_cast<size_t>(j));
        }
        if (work.size() < 2)
            continue;
        const TPt<int> about(k.x0, k.y0);
        if (diagonal) {
            // Turned by pi/4 about k's start, 45-degree traces lie level or upright.
            for (Seg& g : work) {
                TPt<int64_t> a(g.x0, g.y0), b(g.x1, g.y1);
                RotatePointAbout(a, kPi / 4, about.x, about.y);
                RotatePointAbout(b, kPi / 4, about.x, about.y);
                g.x0 = static_cast<int>(a.x), g.y0 = static_cast<int>(a.y);
                g.x1 = static_cast<int>(b.x), g.y1 = static_cast<int>(b.y);
                g.Order();
            }
        }
        TeesOf(work, diagonal, about);
        for (size_t j = 0; j < work.size(); ++j)
            m_segs[origin[j]].flags |= work[j].flags;
    }
}

void CLayerTeardrops::CheckBetween()
{
    std::vector<Seg> lines;
    for (size_t j = 0; j < m_cands.size(); ++j) {
        const TeardropCandidate& c = m_cands[j];
        for (const TPt<int>& f : {c.first, c.second}) {
            Seg l{c.tip.x, c.tip.y, f.x, f.y, c.dcode, c.net};
            l.owner = static_cast<int>(j);
            l.Order();
            lines.push_back(l);
        }
    }
    std::sort(lines.begin(), lines.end(), SegLess);
    const CBoxBuckets lineBuckets(SegBoxes(lines));
    if (progress)
        *progress = RestartProgress(*progress, Text("Checking layer %ld", long(m_layer.GetNumber() + 1)).c_str());
    for (size_t j = 0; j < m_cands.size(); ++j) {
        CheckAbort();
        if (progress && (j & 255) == 0)
            SetProgressPos(*progress, static_cast<int>(100 * j / m_cands.size()));
        TeardropCandidate& c = m_cands[j];
        bool clamped = false;
        for (int shrink = 0; c.net != kDiscardedNet && ConflictsSegs(c, lines, lineBuckets, &m_cands); ++shrink) {
            if (c.pad < 0) {
                c.net = kDiscardedNet;
                break;
            }
            c.adjusted = 1;
            c.percent -= kPercentStep;
            if (c.percent <= kPercentFloor) {
                c.net = kDiscardedNet;
                break;
            }
            const CPadRec& pad = m_pads[static_cast<size_t>(c.pad)];
            const auto& ends = m_candEnds[static_cast<size_t>(c.segment)];
            if (!Tip(pad, m_halves[static_cast<size_t>(c.segment)], ends.first, ends.second, c.percent, shrink,
                     clamped, c.tip) ||
                !TeardropFlanks(PadShape(pad), Width(c.dcode), 0, c)) {
                Fail(pad);
                c.net = kDiscardedNet;
                break;
            }
        }
    }
}

void CLayerTeardrops::AddFill()
{
    const size_t count = m_cands.size();
    for (size_t j = 0; j < count; ++j) {
        TeardropCandidate c = m_cands[j];
        if (c.pad < 0 || c.net == kDiscardedNet)
            continue;
        const CPadRec& pad = m_pads[static_cast<size_t>(c.pad)];
        const TeardropPadShape shape = PadShape(pad);
        const int m = std::min(shape.xSize, shape.ySize);
        int o = m;
        if (shape.shape == ApShapeRectangle || shape.shape == ApShapeOblong) {
            if (c.tip.x == pad.x)
                o = shape.ySize;
            else if (c.tip.y == pad.y)
                o = shape.xSize;
        }
        const double v = Width(c.dcode) * 0.5;
        double t = std::hypot(double(c.tip.x - pad.x), double(c.tip.y - pad.y));
        double a = 0.95 * std::fabs(v / std::cos(c.alpha));
        while (t - a > o * 0.5 && std::fabs(a + v) > 1e-12 && t > 0) {
            const double t2 = t - (a + v);
            c.tip = TPt<int>(Round(pad.x + (c.tip.x - pad.x) * t2 / t), Round(pad.y + (c.tip.y - pad.y) * t2 / t));
            ++c.fillStep;
            if (!TeardropFlanks(shape, Width(c.dcode), c.fillStep, c))
                break;
            m_cands.push_back(c);
            a = 0.95 * std::fabs(v / std::cos(c.alpha));
            if (std::fabs(a) <= 1e-12)
                break;
            t = t2;
        }
    }
}

void CLayerTeardrops::Commit(TeardropLayerResult& result)
{
    for (const TeardropCandidate& c : m_cands) {
        if (c.net == kDiscardedNet)
            continue;
        const uint64_t net = static_cast<uint64_t>(c.net);
        m_layer.AddDraw(c.first, c.tip, c.dcode, kTeardropMark, net, 0, true);
        m_layer.AddDraw(c.tip, c.second, c.dcode, kTeardropMark, net, 0, true);
        result.lines += 2;
        if (c.fillStep == 0)
            ++result.teardrops;
    }
    if (result.teardrops)
        m_layer.modified = 1;
}

TeardropLayerResult CLayerTeardrops::Run(const std::vector<CDbItem*>* items)
{
    std::unique_ptr<CSortedLayerItems> index =
        items ? std::make_unique<CSortedLayerItems>(items, 0u, 0, 0, 500)
              : std::make_unique<CSortedLayerItems>(&m_layer, 0u, 0, 0, 500);
    // Indexing may define apertures, which drops the summary table taken before.
    if (CApertureList* list = m_layer.GetApertureList())
        m_ap = list->GetInfoTable();
    if (!m_ap)
        return m_result;
    for (int i = 0; i < index->padCount; ++i) {
        const CPadRec& p = index->pads[static_cast<size_t>(i)];
        if (p.kind != PADREC_FLASH && p.kind != (PADREC_FLASH | PADREC_POINT))
            continue;
        m_pads.push_back(p);
        m_maxPad = std::max({m_maxPad, Info(p.code).width, Info(p.code).height});
    }
    for (int i = 0; i < index->drawCount; ++i) {
        const CDrawRec& d = index->draws[static_cast<size_t>(i)];
        const CDrawEndRec& e = index->ends[static_cast<size_t>(d.endIndex)];
        Seg s{d.x, d.y, e.x, e.y, d.code, static_cast<int64_t>(d.net), d.item};
        s.Order();
        m_segs.push_back(s);
    }
    std::sort(m_pads.begin(), m_pads.end(), [](const CPadRec& a, const CPadRec& b) { return a.x < b.x; });
    std::sort(m_segs.begin(), m_segs.end(), SegLess);
    if (m_pads.empty() || m_segs.empty())
        return m_result;
    std::vector<TRct<long long>> padBoxes;
    padBoxes.reserve(m_pads.size());
    for (const CPadRec& p : m_pads) {
        const long long h = std::max(Info(p.code).width, Info(p.code).height) / 2 + 1;
        padBoxes.emplace_back(p.x - h, p.y - h, p.x + h, p.y + h);
    }
    m_padBuckets = std::make_unique<CBoxBuckets>(std::move(padBoxes));
    m_segBuckets = std::make_unique<CBoxBuckets>(SegBoxes(m_segs));
    m_result.indexed = true;
    if (m_report) {
        *m_report += "\n" + std::string(79, '-') + "\n";
        *m_report += Text("%24sLayer %d: %s\n", " ", m_layer.GetNumber() + 1, m_layer.GetName());
        *m_report += std::string(79, '-') + "\n";
    }
    m_steps = static_cast<long long>(m_segs.size()) *
        ((m_s.HostOffsetPercent > 0 ? 1 : 0) + (m_s.TeeLength > 0 && m_s.TeeWidth > 0 ? 1 : 0));
    if (m_s.HostOffsetPercent > 0)
        PadPass();
    if (m_s.TeeLength > 0 && m_s.TeeWidth > 0)
        TeePass();
    m_result.candidates = static_cast<int>(m_cands.size());
    if (!m_cands.empty()) {
        CheckBetween();
        AddFill();
        Commit(m_result);
        if (m_report)
            *m_report += Text("Teardrops added: %d.\n", m_result.teardrops);
    }
    return m_result;
}

bool IsEligible(const CLayerTable& design, const CLayer* layer, const tagTEARDROP& s)
{
    if (!layer || layer == design.GetWorkLayer() || !layer->HasStorage() || layer->IsEmpty(true) ||
        layer->Visibility == 0 || !layer->IsCopperLayer())
        return false;
    return s.Filter.Layers.empty() ||
           std::find(s.Filter.Layers.begin(), s.Filter.Layers.end(), layer->GetNumber()) != s.Filter.Layers.end();
}

std::vector<CDbItem*> ItemsIn(CLayer& layer, const TRct<int>& window, bool withPolygons)
{
    std::vector<CDbItem*> out;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        CDbItem* item = slot->item;
        const int t = item->GetType();
        if (t != ITEM_FLASH && t != ITEM_DRAW && t != ITEM_ARC && !(withPolygons && t == ITEM_POLY))
            continue;
        if (item->HitTestRect(window, true))
            out.push_back(item);
    }
    return out;
}

// The failed pads of the last run, drawn by the highlight in the settings' slot until the next run.
std::vector<CDbItem*>& FailedPads()
{
    static std::vector<CDbItem*> pads;
    return pads;
}

void ClearFailureHighlight(tagTEARDROP& s)
{
    IHighlights& h = Highlights();
    if (s.HighlightSlot >= 0 && h.IsHighlightProcData(s.HighlightSlot, &FailedPads()))
        h.RemoveHighlightProc(s.HighlightSlot);
    s.HighlightSlot = -1;
    FailedPads().clear();
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool TeardropFlanks(const TeardropPadShape& pad, int w, int s, TeardropCandidate& c)
{
    const int m = std::min(pad.xSize, pad.ySize);
    int ex = 0, ey = 0;
    if (pad.shape == ApShapeRectangle || pad.shape == ApShapeOblong) {
        if (pad.xSize > pad.ySize)
            ex = (pad.xSize - pad.ySize) / 2;
        else
            ey = (pad.ySize - pad.xSize) / 2;
    }
    const double h = m * 0.5 - w * 0.5 - s * w * 0.85;
    const auto angle = [&](double d, double& alpha) {
        // acos is only defined up to 1: a tip on or inside the tangent circle has no flank.
        if (!(d > 0) || std::fabs(h) >= d)
            return false;
        alpha = std::acos(h / d);
        return std::isfinite(alpha);
    };
    const TPt<int>& t = c.tip;
    if (t.x == pad.centre.x && t.y != pad.centre.y) {
        const bool above = t.y > pad.centre.y;
        const TPt<int> cc(pad.centre.x, above ? pad.centre.y + ey : pad.centre.y - ey);
        double alpha = 0;
        if (!angle(std::fabs(double(t.y) - cc.y), alpha))
            return false;
        const double turn = (t.y > cc.y ? 1 : -1) * (kPi / 2 - alpha);
        const double rx = h * std::cos(turn), ry = h * std::sin(turn);
        c.alpha = alpha;
        c.first = TPt<int>(Round(cc.x + rx), Round(cc.y + ry));
        c.second = TPt<int>(2 * pad.centre.x - c.first.x, c.first.y);
        return true;
    }
    if (t.y == pad.centre.y && t.x != pad.centre.x) {
        const bool right = t.x > pad.centre.x;
        const TPt<int> cc(right ? pad.centre.x + ex : pad.centre.x - ex, pad.centre.y);
        double alpha = 0;
        if (!angle(std::fabs(double(t.x) - cc.x), alpha))
            return false;
        const double turn = (t.x > cc.x ? -1 : 1) * (kPi / 2 - alpha);
        const double rx = -h * std::sin(turn), ry = h * std::cos(turn);
        c.alpha = alpha;
        c.first = TPt<int>(Round(cc.x + rx), Round(cc.y + ry));
        c.second = TPt<int>(c.first.x, pad.centre.y - Round(ry));
        return true;
    }
    const double dx = double(t.x) - pad.centre.x, dy = double(t.y) - pad.centre.y;
    const double d = std::hypot(dx, dy);
    double alpha = 0;
    if (!angle(d, alpha))
        return false;
    const int fx = Round(h * std::cos(alpha)), fy = Round(h * std::sin(alpha));
    const double theta = std::atan2(dy, dx);
    const auto turn = [&](double x, double y) {
        return TPt<int>(Round(pad.centre.x + x * std::cos(theta) - y * std::sin(theta)),
                        Round(pad.centre.y + x * std::sin(theta) + y * std::cos(theta)));
    };
    c.alpha = alpha;
    c.first = turn(fx, fy);
    c.second = turn(fx, -fy);
    return true;
}

TeardropLayerResult TeardropLayer(CLayer& layer, const tagTEARDROP& settings, const tagAPINFO* apertures,
                                  std::string* report, CAnalysisErrorList* errors, const std::vector<CDbItem*>* items,
                                  std::intptr_t* progress)
{
    CLayerTeardrops run(layer, settings, apertures, report, errors);
    run.progress = progress;
    return run.Run(items);
}

std::string TeardropReportPath(const tagTEARDROP& s, const std::string& designPath)
{
    if (s.ReportFile.empty())
        return {};
    if (s.ReportConfirmed)
        return s.ReportFile;
    const std::string bare = SafeBareName(NameOf(s.ReportFile));
    if (bare.empty())
        return {};
    const std::string folder = designPath.empty() ? std::string() : FolderOf(designPath);
    return folder.empty() ? bare : JoinPath(folder, bare);
}

std::string TeardropReportHeader(const tagTEARDROP& s, const std::string& designName)
{
    const std::string dashes = std::string(79, '-') + "\n";
    std::string out = dashes;
    out += Text("%24s%s(tm) TearDrop Report\n", " ", "Pradelix");
    const std::time_t now = CurrentTime();
    const char* when = std::ctime(&now);
    out += Text("%16s - %s", designName.c_str(), when ? when : "\n");
    out += dashes;
    out += " Rules:   Pad/Trace: " + FormatCoord(s.PadToTrace) + "\n";
    out += "        Trace/Trace: " + FormatCoord(s.TraceToTrace) + "\n";
    out += Text("   Host Pad Percent: %-5.2lf\n", s.HostOffsetPercent);
    out += Text("\"T\" Length Multiple: %-5.2lf\n", s.TeeLength);
    out += Text(" \"T\" Width Multiple: %-5.2lf\n", s.TeeWidth);
    return out;
}

int RemoveTeardrops(CLayerTable& design, const tagTEARDROP& s, const TRct<int>* window)
{
    int deleted = 0;
    UndoRecorder().BeginUndoFrame();
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!IsEligible(design, layer, s))
            continue;
        std::vector<CDbItem*> items;
        if (window) {
            items = ItemsIn(*layer, *window, false);
            if (items.empty())
                continue;
        } else {
            for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
                if (CItemSlot* slot = layer->GetSlot(i); slot && slot->HasLiveItem())
                    items.push_back(slot->item);
        }
        for (CDbItem* item : items)
            if (item->HasFlag(kTeardropMark) && layer->DeleteItem(item, true, false, false))
                ++deleted;
    }
    UndoRecorder().EndUndoFrame("Teardrop Remove");
    return deleted;
}

TeardropRunResult RunTeardrops(CLayerTable& design, tagTEARDROP& s, const TRct<int>* window)
{
    TeardropRunResult result;
    const bool macro = GetDesignEnv().MacroRunning != 0;
    CApertureList* apertures = design.GetApertureList();
    if (!apertures)
        return result;
    if (s.DeleteExisting) {
        RemoveTeardrops(design, s, window);
        result.ran = true;
        return result;
    }
    SetPrompt("Teardrops", " ");
    if (!EnsureNetlist(design, kCmdTeardrops, true, macro ? 1 : -1, false)) {
        SetPrompt(nullptr, nullptr);
        return result;
    }
    // The report goes to a temporary file beside the target: an aborted or failed run leaves
    // the old report as it was, an appended one gets the old text first.
    const std::string path = TeardropReportPath(s, GetDesignEnv().DesignName);
    CAtomicFile file;
    std::string report;
    if (!path.empty()) {
        const std::string old = s.Append && FileExists(path) ? ReadWhole(path) : std::string();
        if (!file.Open(path)) {
            ReportError(Text("Can't open %s", path.c_str()), -3);
            SetPrompt(nullptr, nullptr);
            return result;
        }
        report = old;
        result.reportPath = path;
    }
    result.ran = true;
    ClearFailureHighlight(s);
    SwitchHighlightDisplayOn();
    SetPromptText("working...");
    SetBusy(true, false);
    BeginAbortCheck(true);
    report += TeardropReportHeader(s, GetDesignEnv().DesignName);
    ProgressHandle progress = BeginProgress("");
    auto errors = std::make_unique<CAnalysisErrorList>();
    errors->name = StringId("Teardrop Errors");
    errors->startTime = CurrentTime();
    std::vector<CDbItem*> failedPads;
    UndoRecorder().BeginUndoFrame();
    try {
        for (int n = 0; n < design.GetCount(); ++n) {
            CLayer* layer = design.GetLayer(n);
            if (!IsEligible(design, layer, s))
                continue;
            ++result.eligibleLayers;
            std::vector<CDbItem*> items;
            if (window && (s.Window & 0x1)) {
                items = ItemsIn(*layer, *window, true);
                if (items.empty())
                    continue;
            }
            progress = RestartProgress(progress, Text("Processing layer %ld", long(n + 1)).c_str());
            // Fetched per layer: a change of the aperture list (a netlist run may make one) drops the table.
            const tagAPINFO* table = apertures->GetInfoTable();
            const TeardropLayerResult r =
                TeardropLayer(*layer, s, table, &report, errors.get(), items.empty() ? nullptr : &items, &progress);
            result.teardrops += r.teardrops;
            result.failures += static_cast<int>(r.failures.size());
            failedPads.insert(failedPads.end(), r.failedPads.begin(), r.failedPads.end());
            if (r.failures.empty())
                report += "No errors encountered.\n";
        }
    } catch (const CCommandAbortException& e) {
        const std::string reason = e.GetReason() ? e.GetReason() : "";
        if (!reason.empty())
            AddLogLine(reason, e.GetLogType());
        if (!reason.empty() && !e.IsUserAbort())
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle() ? e.GetTitle() : "", reason);
        result.aborted = true;
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        result.aborted = true;
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        result.aborted = true;
    } catch (const std::exception&) {
        const char* text = "Unknown exception failure during Teardrop analysis.";
        AddLogLine(text, LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", text);
        result.aborted = true;
    }
    if (result.eligibleLayers == 0 && !macro && !result.aborted)
        ReportError("No layers eligible for Teardrops!\nCheck for correct layer types of TOP, BOTTOM or INNER.", -3);
    UndoRecorder().EndUndoFrame("Teardrop");
    EndAbortCheck();
    SetBusy(false, false);
    if (!path.empty()) {
        if (result.aborted && !s.Append) {
            file.Discard();
        } else {
            if (result.aborted)
                report += "User Aborted!\n\n";
            if (!file.Write(report) || !file.Commit())
                ReportError(Text("Can't open %s", path.c_str()), -3);
        }
    }
    const int found = errors->GetCount();
    errors->stopTime = CurrentTime();
    AddAnalysisErrorList(AnalysisResults(), errors.release());
    EndProgress(progress);
    if (!result.aborted && found > 0 && !macro)
        ShowMessage(MsgOk | MsgIconInformation, "Teardrop Errors",
                    Text("%d errors found.\n\nUse Navigator to View errors.", found));
    SetPromptText("redrawing...");
    result.macroStatus = result.aborted ? -1 : result.failures;
    if (!result.aborted && result.failures > 0) {
        FailedPads() = failedPads;
        IHighlights& h = Highlights();
        s.HighlightSlot = h.AddHighlightProc(h.StandardProc(HighlightKind::ItemPtrList), &FailedPads(),
                                             &DrcHighlightColor());
    }
    SetPrompt(nullptr, nullptr);
    return result;
}
