/*
 * Groups a layer's paste pads into report rows and works out each row's pitch, width, thickness,
 * figures and markers. BuildLayer comes first: pads with a device become footprint rows, the
 * others are grouped by D-code and by the pitch of their closest pairs. Rows are owned in one
 * place and shared between layers, and a pad's Link points at its row, which is how merging and
 * markers find a row's pads. Footprint rows start without a pitch and get one from
 * ComputePitchAndWidth. The rule check and the figures only read the rows.
 */
#include "stencil/report/PasteReportRows.h"

#include "stencil/StencilShape.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

// Centre distance cut down to a whole unit, so offsets of 1 and 1 give 1. The differences are
// taken in double because two int coordinates far apart would overflow, and a result too large for
// int becomes INT_MAX.
int PadDistance(const ReportPad& a, const ReportPad& b)
{
    const double dx = double(a.X) - double(b.X);
    const double dy = double(a.Y) - double(b.Y);
    const double d = std::sqrt(dx * dx + dy * dy);
    return d >= double(INT_MAX) ? INT_MAX : int(d);
}

// Asks for the width both ways round. -1 from the first call hands over to the second; a zero from
// the second turns a positive first width into 0. Without a width function the answer is -1.
int PairWidth(const ReportPad& a, const ReportPad& b, const PadWidthFn& width)
{
    if (!width)
        return -1;
    const int w1 = width(a, b);
    const int w2 = width(b, a);
    if (w1 == -1)
        return w2;
    if (w2 != 0)
        return w1;
    return std::min(w1, 0);
}

// A list's pads sorted into square cells once, so that a pad's neighbours within a cell's
// width are found in the 3 x 3 cells around it rather than by a scan of the list. The pads
// of a cell lie together, in list order; the cells are found through an open-addressed table.
class PadCells {
public:
    // A cell of at least 1 keeps FloorDiv from dividing by zero.
    PadCells(const std::vector<ReportPad*>& pads, long long cell) : m_cell(std::max(cell, 1LL))
    {
        std::vector<std::pair<Key, std::uint32_t>> keyed(pads.size());
        for (std::size_t i = 0; i < pads.size(); ++i)
            keyed[i] = {KeyOf(*pads[i]), std::uint32_t(i)};
        // Sorting by cell and then by index puts a cell's pads side by side in list order, so a
        // slot needs only a begin and an end.
        std::sort(keyed.begin(), keyed.end());
        std::size_t slots = 16;
        // A power of two lets Probe wrap with a mask, and at least twice as many slots as pads
        // leaves free ones to end a search: 20 pads get 64 slots.
        while (slots < 2 * pads.size())
            slots *= 2;
        m_slots.assign(slots, Slot{});
        m_order.resize(keyed.size());
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            m_order[i] = keyed[i].second;
            // A new cell starts wherever the key differs from the one before; the line after this
            // block moves the cell's end on with each of its pads.
            if (i == 0 || keyed[i].first != keyed[i - 1].first) {
                Slot& slot = Probe(keyed[i].first);
                slot.key = keyed[i].first;
                slot.used = true;
                slot.begin = std::uint32_t(i);
            }
            Probe(keyed[i].first).end = std::uint32_t(i + 1);
        }
    }
    // Calls f(index in the list) for every pad in the cells around p.
    template <class F>
    void ForAround(const ReportPad& p, F&& f) const
    {
        // Two pads no further apart than the cell width on either axis differ by at most one cell
        // there, so the nine cells hold every such pad. p itself is reported too if it is in the
        // list, and callers must filter it out.
        const Key k = KeyOf(p);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const Slot& slot = Probe({k.first + dx, k.second + dy});
                if (slot.used)
                    for (std::uint32_t i = slot.begin; i < slot.end; ++i)
                        f(std::size_t(m_order[i]));
            }
    }

private:
    using Key = std::pair<long long, long long>;
    struct Slot {
        Key key{};
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        bool used = false;
    };
    Key KeyOf(const ReportPad& p) const { return {FloorDiv(p.X), FloorDiv(p.Y)}; }
    // Rounds down for negative values as well. With a cell of 100, -1 and -100 fall in cell -1,
    // -101 in cell -2 and 50 in cell 0; plain division would put -50 and 50 in the same cell.
    long long FloorDiv(long long v) const { return v >= 0 ? v / m_cell : -((-v + m_cell - 1) / m_cell); }
    static std::size_t Hash(const Key& k)
    {
        // splitmix64 of the two coordinates: neighbouring cells spread over the table
        unsigned long long z = (unsigned long long)k.first * 0x9E3779B97F4A7C15ULL + (unsigned long long)k.second;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return std::size_t(z ^ (z >> 31));
    }
    // The slot holding k, else the empty slot where it would go (the table is never full).
    const Slot& Probe(const Key& k) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = Hash(k) & mask;; at = (at + 1) & mask)
            if (!m_slots[at].used || m_slots[at].key == k)
                return m_slots[at];
    }
    // The cast is sound because this overload is called on a non-const object, whose slots may be
    // written.
    Slot& Probe(const Key& k) { return const_cast<Slot&>(static_cast<const PadCells*>(this)->Probe(k)); }

    long long m_cell;
    // Indices into the caller's list, grouped by cell; each used slot covers the half-open range
    // from begin to end.
    std::vector<std::uint32_t> m_order;
    std::vector<Slot> m_slots;
};

}  // namespace

// Two passes: the sweep finds only the smallest distance, then the cells find which pair to
// report, so the answer depends on list order and not on the order of the sort. Pads at x 0, 500
// and 1000 on one line have two pairs at 500, and the result is pads 0 and 1. Fewer than two pads
// give the default pair.
ClosestPair FindClosestPair(const std::vector<ReportPad*>& g)
{
    ClosestPair out;
    if (g.size() < 2)
        return out;
    // The smallest distance by a sweep in x, the window held by y.
    std::vector<std::size_t> byX(g.size());
    for (std::size_t i = 0; i < g.size(); ++i)
        byX[i] = i;
    std::sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) { return g[a]->X < g[b]->X; });
    // Ordered by y, with the index as second key so that pads at the same y stay apart and the
    // right one is erased.
    std::set<std::pair<int, std::size_t>> window;
    int best = INT_MAX;
    std::size_t left = 0;
    for (std::size_t i : byX) {
        // Held in long long, since best starts at INT_MAX and adding one would overflow an int.
        // The reach shrinks as closer pairs turn up.
        const long long reach = (long long)best + 1;
        while (left < byX.size() && (long long)g[i]->X - g[byX[left]]->X > reach) {
            window.erase({g[byX[left]]->Y, byX[left]});
            ++left;
        }
        // Clamped so that the cast to int below keeps its value while the reach is still huge.
        const long long low = std::max<long long>((long long)g[i]->Y - reach, INT_MIN);
        for (auto it = window.lower_bound({int(low), 0}); it != window.end() && (long long)it->first - g[i]->Y <= reach;
             ++it)
            best = std::min(best, PadDistance(*g[i], *g[it->second]));
        window.insert({g[i]->Y, i});
    }
    out.Distance = best;
    if (best == INT_MAX)
        return out;  // every pair that far apart: the first two, as a scan of the pairs gives
    // Of the pairs at that distance the first in list order: the lowest first pad, then second.
    const PadCells cells(g, (long long)best + 1);
    for (std::size_t i = 0; i < g.size(); ++i) {
        std::size_t second = g.size();
        // Cells are visited in no list order, so the lowest matching j is kept instead of the
        // first one seen.
        cells.ForAround(*g[i], [&](std::size_t j) {
            if (j > i && j < second && PadDistance(*g[i], *g[j]) == best)
                second = j;
        });
        if (second < g.size()) {
            out.First = i;
            out.Second = second;
            return out;
        }
    }
    return out;
}

// Moves the pads of g that have a neighbour at the pitch, give or take h, into group and returns
// the others in list order. With pitch 500 and h 5, distances of 495 to 505 count. A separate
// cluster joins as well: if C is set aside and D lies 500 from it, both enter the group, however
// far they are from its first pair.
std::vector<ReportPad*> GatherAtPitch(std::vector<ReportPad*> g, std::vector<ReportPad*>& group, int pitch, int h)
{
    // Walking the pads in order: one near a pad set aside earlier joins the group with the
    // first such pad; one near a member joins alone; any other is set aside for the next round.
    auto near = [&](const ReportPad* a, const ReportPad* b) {
        const int d = PadDistance(*a, *b);
        return d >= pitch - h && d <= pitch + h;
    };
    enum : std::uint8_t { Unseen, Aside, Member };
    std::vector<std::uint8_t> state(g.size(), Unseen);
    // A copy, because group grows during the walk. These starting pads are no longer in g, so the
    // cells cannot find them and they are checked one by one.
    const std::vector<ReportPad*> seed = group;
    const PadCells cells(g, (long long)pitch + h + 1);
    for (std::size_t t = 0; t < g.size(); ++t) {
        ReportPad* p = g[t];
        std::size_t first = g.size();
        bool nearMember = false;
        // Pads later in the list, and p itself, are still Unseen and so are passed over.
        cells.ForAround(*p, [&](std::size_t a) {
            if (state[a] == Aside && a < first && near(p, g[a]))
                first = a;
            else if (state[a] == Member && !nearMember)
                nearMember = near(p, g[a]);
        });
        if (first < g.size()) {
            state[first] = Member;
            state[t] = Member;
            group.push_back(g[first]);
            group.push_back(p);
        } else if (nearMember || std::any_of(seed.begin(), seed.end(), [&](ReportPad* q) { return near(p, q); })) {
            state[t] = Member;
            group.push_back(p);
        } else {
            state[t] = Aside;
        }
    }
    std::vector<ReportPad*> rest;
    for (std::size_t t = 0; t < g.size(); ++t)
        if (state[t] == Aside)
            rest.push_back(g[t]);
    return rest;
}

// A D-code row. The first pad's step and position are copied, so the row does not need the pad
// afterwards; a null pad leaves step -1 and position 0, 0.
PasteReportRow::PasteReportRow(int dcode, int pitch, int width, const ReportPad* first)
    : m_dcode(dcode), m_stepId(first ? first->StepId : -1), m_pitch(pitch), m_width(width), m_hasFirst(first),
      m_firstX(first ? first->X : 0), m_firstY(first ? first->Y : 0)
{
}

// A footprint row. Pitch and width stay -1 until ComputePitchAndWidth runs, and there is one flag
// for each footprint pin, all clear until MarkPin sets them.
PasteReportRow::PasteReportRow(int dcode, int device, int rotation, int pinCount, const ReportPad* first)
    : m_dcode(dcode), m_device(device), m_rotation(rotation), m_stepId(first ? first->StepId : -1), m_pitch(-1),
      m_width(-1), m_hasFirst(first), m_firstX(first ? first->X : 0), m_firstY(first ? first->Y : 0),
      m_pins(std::size_t(std::max(pinCount, 0)), 0)
{
}

void PasteReportRow::AddUsage(int layer, int count)
{
    for (auto& u : m_usage)
        if (u.first == layer) {
            u.second += count;
            return;
        }
    m_usage.emplace_back(layer, count);
}

// Layer -1 sums the usage over all layers; a layer the row is not used on gives 0.
int PasteReportRow::GetUsage(int layer) const
{
    int sum = 0;
    for (const auto& u : m_usage)
        if (layer == -1 || u.first == layer)
            sum += u.second;
    return sum;
}

// Adds layer by layer: 4 on layer 0 joined by 2 on layer 0 and 1 on layer 3 becomes 6 and 1.
void PasteReportRow::AddUsages(const PasteReportRow& other)
{
    for (const auto& u : other.m_usage)
        AddUsage(u.first, u.second);
}

void PasteReportRow::MarkPin(int pin)
{
    if (m_device >= 0 && pin >= 0 && std::size_t(pin) < m_pins.size())
        m_pins[std::size_t(pin)] = 1;
}

// Writes set flags as pin numbers counted from 1, joining neighbours into runs: 1, 1, 1, 0, 1
// gives "1-3, 5". No set flag gives an empty text.
std::string FormatPinRuns(const std::vector<std::uint8_t>& flags)
{
    std::string text;
    const int n = int(flags.size());
    for (int i = 0; i < n;) {
        if (!flags[std::size_t(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && flags[std::size_t(j + 1)])
            ++j;
        if (!text.empty())
            text += ", ";
        text += std::to_string(i + 1);
        if (j > i)
            text += "-" + std::to_string(j + 1);
        i = j + 1;
    }
    return text;
}

std::string PasteReportRow::GetPinsText() const
{
    return m_device >= 0 ? FormatPinRuns(m_pins) : std::string();
}

// Rotation is left out on purpose of the comparison, so rows that differ only in the parts' angle
// count as the same. The pin flags must match in full, which makes sense only once all pads are
// marked.
bool PasteReportRow::IsSameFootprintRow(const PasteReportRow& other) const
{
    return m_device >= 0 && m_dcode == other.m_dcode && m_device == other.m_device && m_stepId == other.m_stepId &&
           m_pins == other.m_pins;
}

int PasteReportRow::CheckPitchRule(const PitchRuleList& rules, int thickness, int tolerance) const
{
    // A single pad (-1) has no pitch just as a vanished footprint (0) has none.
    if (m_pitch <= 0)
        return RuleNoPitch;
    // The rule is looked up before the width is judged, so a pitch without a rule reports
    // RuleMissing even when the width is unknown. Both width limits are inclusive.
    const CPitchRule* rule = FindPitchRule(rules, thickness, m_pitch, tolerance);
    if (!rule)
        return RuleMissing;
    if (m_width <= 0)
        return RuleNoPitch;
    if (m_width > rule->MaxWidth)
        return RuleTooWide;
    if (m_width < rule->MinWidth)
        return RuleTooNarrow;
    return RuleFits;
}

// Rounds a distance to the nearest multiple of half the tolerance, so that nearly equal distances
// share one pitch. With tolerance 10 the step is 5: 502 becomes 500 and 503 becomes 505. The step
// is at least 1, which leaves the distance unchanged.
int SnapPitch(long long distance, int tolerance)
{
    const long long h = std::max(tolerance / 2, 1);
    const long long steps = std::llround(double(distance) / double(h));
    const long long pitch = h * steps;
    return pitch > INT_MAX ? INT_MAX : int(pitch);
}

PasteReportRows::PasteReportRows(int layerCount, int tolerance)
    : m_tolerance(tolerance), m_layers(std::size_t(std::max(layerCount, 0))),
      m_layerPads(std::size_t(std::max(layerCount, 0)), nullptr)
{
}

const std::vector<PasteReportRow*>& PasteReportRows::LayerRows(int layer) const
{
    static const std::vector<PasteReportRow*> none;
    return layer >= 0 && std::size_t(layer) < m_layers.size() ? m_layers[std::size_t(layer)] : none;
}

// Makes or reuses the rows for one layer's pads and returns them in report order. The address of
// pads is kept, so the list must stay in place while later layers are built. Pads already linked
// are skipped and so are not counted twice. A layer out of range gives the shared empty list.
const std::vector<PasteReportRow*>& PasteReportRows::BuildLayer(int layer, std::vector<ReportPad>& pads, int maxPitch,
                                                                const PadWidthFn& width)
{
    if (layer < 0 || std::size_t(layer) >= m_layers.size())
        return LayerRows(-1);
    m_layerPads[std::size_t(layer)] = &pads;
    auto& list = m_layers[std::size_t(layer)];
    std::vector<ReportPad*> loose;
    for (ReportPad& pad : pads) {
        if (pad.Link)
            continue;
        if (pad.Device < 0) {
            loose.push_back(&pad);
            continue;
        }
        auto matches = [&](const PasteReportRow* r) {
            return r->Device() == pad.Device && r->DCode() == pad.DCode && r->Rotation() == pad.Rotation &&
                   r->StepId() == pad.StepId;
        };
        PasteReportRow* row = nullptr;
        // The layer's own list is tried first, then the rows of all layers, so the same device,
        // D-code, rotation and step share one row across layers.
        if (auto it = std::find_if(list.begin(), list.end(), matches); it != list.end())
            row = *it;
        if (!row) {
            for (const auto& r : m_rows)
                if (matches(r.get())) {
                    row = r.get();
                    break;
                }
            if (!row) {
                m_rows.push_back(std::make_unique<PasteReportRow>(pad.DCode, pad.Device, pad.Rotation, pad.PinCount, &pad));
                m_all.push_back(m_rows.back().get());
                row = m_rows.back().get();
            }
            list.push_back(row);
        }
        row->AddUsage(layer, 1);
        pad.Link = row;
        row->MarkPin(pad.Pin);
    }
    // Only now are this layer's pin flags complete, and merging compares them; ordering comes last
    // because both steps before it change the list.
    MergeFootprintRows(layer);
    BuildDCodeRows(layer, std::move(loose), maxPitch, width);
    Order(list, maxPitch);
    return list;
}

// The lists drop the pointer before the owning entry frees the row. Pads must already be linked
// elsewhere, since their links are not touched here.
void PasteReportRows::Destroy(PasteReportRow* row)
{
    for (auto& l : m_layers)
        l.erase(std::remove(l.begin(), l.end(), row), l.end());
    m_all.erase(std::remove(m_all.begin(), m_all.end(), row), m_all.end());
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [&](const auto& r) { return r.get() == row; }),
                 m_rows.end());
}

// Joins footprint rows that IsSameFootprintRow finds equal. The earlier row survives with its own
// rotation and first pad and takes over the other's usage.
void PasteReportRows::MergeFootprintRows(int layer)
{
    auto& list = m_layers[std::size_t(layer)];
    std::vector<PasteReportRow*> taken;
    std::vector<PasteReportRow*> gone;
    for (PasteReportRow* row : list) {
        PasteReportRow* same = nullptr;
        if (row->IsFootprintRow())
            for (PasteReportRow* t : taken)
                if (t->IsSameFootprintRow(*row)) {
                    same = t;
                    break;
                }
        if (!same) {
            taken.push_back(row);
            continue;
        }
        same->AddUsages(*row);
        // Rows are shared, so pads on any layer built so far may point at the row about to go; a
        // link left behind would dangle.
        for (auto* pads : m_layerPads)
            if (pads)
                for (ReportPad& p : *pads)
                    if (p.Link == row)
                        p.Link = same;
        gone.push_back(row);
    }
    // Rows are freed only after the loop, as Destroy erases from this same list.
    list = taken;
    for (PasteReportRow* row : gone)
        Destroy(row);
}

// Takes one D-code at a time and peels off groups: the closest pair sets the pitch, GatherAtPitch
// collects the pads that share it, and what is left goes round again. Each round removes at least
// one pad, so the loop ends. A pad left alone forms a group with pitch and width -1.
void PasteReportRows::BuildDCodeRows(int layer, std::vector<ReportPad*> loose, int maxPitch, const PadWidthFn& width)
{
    auto& list = m_layers[std::size_t(layer)];
    const int h = std::max(m_tolerance / 2, 1);
    while (!loose.empty()) {
        const int dcode = loose.front()->DCode;
        std::vector<ReportPad*> g;
        std::vector<ReportPad*> rest;
        for (ReportPad* p : loose)
            (p->DCode == dcode ? g : rest).push_back(p);
        loose = std::move(rest);
        while (!g.empty()) {
            std::vector<ReportPad*> group;
            int pitch = -1;
            int w = -1;
            if (g.size() == 1) {
                group = g;
                g.clear();
            } else {
                const ClosestPair cp = FindClosestPair(g);
                const int best = cp.Distance;
                w = PairWidth(*g[cp.First], *g[cp.Second], width);
                group = {g[cp.First], g[cp.Second]};
                // Second is the higher index, so it goes first; erasing First before it would
                // shift it by one.
                g.erase(g.begin() + std::ptrdiff_t(cp.Second));
                g.erase(g.begin() + std::ptrdiff_t(cp.First));
                pitch = SnapPitch(best, m_tolerance);
                // The closest pair is already too far apart, so no remaining pair can do better
                // and all the pads left share one group without a pitch.
                if (pitch > maxPitch) {
                    group.insert(group.end(), g.begin(), g.end());
                    g.clear();
                    pitch = -1;
                } else {
                    g = GatherAtPitch(std::move(g), group, pitch, h);
                }
            }
            const ReportPad* first = group.front();
            PasteReportRow* row = nullptr;
            // A row from any layer is reused when its pitch is within h: with h 5, a group at 500
            // joins a row at 495 to 505. The group's first pad supplies the step.
            for (const auto& r : m_rows)
                if (!r->IsFootprintRow() && r->DCode() == dcode && std::abs(r->Pitch() - pitch) <= h &&
                    r->StepId() == first->StepId) {
                    row = r.get();
                    break;
                }
            if (!row) {
                m_rows.push_back(std::make_unique<PasteReportRow>(dcode, pitch, w, first));
                m_all.push_back(m_rows.back().get());
                row = m_rows.back().get();
            }
            // An earlier group of this layer may have used the same row, which must be listed only
            // once.
            if (std::find(list.begin(), list.end(), row) == list.end())
                list.push_back(row);
            row->AddUsage(layer, int(group.size()));
            for (ReportPad* p : group)
                p->Link = row;
        }
    }
}

// Puts footprint rows and rows without a usable pitch first, then the pitched rows with equal
// D-codes brought together at the first one's place. D-codes 10, 11, 10 come out as 10, 10, 11,
// and both rows of D-code 10 are marked as having several pitches.
void PasteReportRows::Order(std::vector<PasteReportRow*>& list, int maxPitch) const
{
    std::vector<PasteReportRow*> out;
    std::vector<PasteReportRow*> rest;
    for (PasteReportRow* r : list) {
        if (r->IsFootprintRow() || r->Pitch() <= 0 || r->Pitch() > maxPitch) {
            r->SetSeveralPitches(false);
            out.push_back(r);
        } else {
            rest.push_back(r);
        }
    }
    while (!rest.empty()) {
        PasteReportRow* head = rest.front();
        rest.erase(rest.begin());
        out.push_back(head);
        bool several = false;
        for (auto it = rest.begin(); it != rest.end();) {
            if ((*it)->DCode() == head->DCode()) {
                (*it)->SetSeveralPitches(true);
                out.push_back(*it);
                it = rest.erase(it);
                several = true;
            } else {
                ++it;
            }
        }
        if (several)
            head->SetSeveralPitches(true);
    }
    list = std::move(out);
}

const std::vector<PasteReportRow*>& PasteReportRows::OrderAll(int maxPitch)
{
    Order(m_all, maxPitch);
    return m_all;
}

namespace {

constexpr int kMarkerMargin = 1000;
constexpr int kZoomMargin = 254000;

// Adds in long long and clamps, so a box near the edge of the int range stops there instead of
// wrapping round.
int Grow(int v, int by)
{
    const long long r = static_cast<long long>(v) + by;
    return r > INT_MAX ? INT_MAX : r < INT_MIN ? INT_MIN : int(r);
}

ReportBox Grown(const ReportBox& b, int by)
{
    return {Grow(b.Left, -by), Grow(b.Bottom, -by), Grow(b.Right, by), Grow(b.Top, by)};
}

}  // namespace

// Appends a grown box for each pad linked to the row and keeps the markers already there, so it
// can be called layer by layer. True means that pads were marked on a hidden layer, not merely
// that markers were added.
bool AddRowMarkers(const PasteReportRow& row, const std::vector<ReportPad>& layerPads, bool layerHidden,
                   std::vector<ReportBox>& markers)
{
    bool added = false;
    for (const ReportPad& p : layerPads) {
        if (p.Link != &row)
            continue;
        // A pad without extents is marked as a point at its location, which the margin then turns
        // into a visible box.
        const ReportBox e = p.Extents.Empty() ? ReportBox{p.X, p.Y, p.X, p.Y} : p.Extents;
        markers.push_back(Grown(e, kMarkerMargin));
        added = true;
    }
    return added && layerHidden;
}

ReportBox MarkerExtents(const std::vector<ReportBox>& markers)
{
    ReportBox r;
    for (const ReportBox& m : markers) {
        if (r.Empty()) {
            r = m;
            continue;
        }
        r.Left = std::min(r.Left, m.Left);
        r.Bottom = std::min(r.Bottom, m.Bottom);
        r.Right = std::max(r.Right, m.Right);
        r.Top = std::max(r.Top, m.Top);
    }
    return r;
}

ReportBox RowZoomWindow(const std::vector<ReportBox>& markers)
{
    const ReportBox r = MarkerExtents(markers);
    // An empty extent is returned as it is, since growing it would make a window around nothing.
    return r.Empty() ? r : Grown(r, kZoomMargin);
}

// Picks the used pin with the nearest neighbour, then measures the pitch from it along x or y
// only. Pins at x 0, 500 and 1000 with a second row 3000 above give 500 along x against 3000 along
// y, so the result is pitch 500 in direction (100000, 0). A tie goes to y. A used pin with no
// other pin beside it gives the default result.
FootprintPitch FindFootprintPitch(const std::vector<FootprintPin>& pins, const std::vector<std::uint8_t>& used)
{
    FootprintPitch out;
    const std::size_t n = std::min(pins.size(), used.size());
    std::size_t best = n;
    double bestD = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!used[i])
            continue;
        double nearest = -1;
        // Neighbours need not be used themselves, so the whole pin list is searched here, not just
        // the flagged pins.
        for (std::size_t j = 0; j < pins.size(); ++j) {
            if (j == i)
                continue;
            const double dx = double(pins[i].X) - pins[j].X;
            const double dy = double(pins[i].Y) - pins[j].Y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (nearest < 0 || d < nearest)
                nearest = d;
        }
        if (nearest >= 0 && (best == n || nearest < bestD)) {
            best = i;
            bestD = nearest;
        }
    }
    if (best == n)
        return out;
    const FootprintPin& p = pins[best];
    long long px = INT_MAX;
    long long py = INT_MAX;
    for (std::size_t j = 0; j < pins.size(); ++j) {
        if (j == best)
            continue;
        const FootprintPin& q = pins[j];
        const long long dx = std::llabs(static_cast<long long>(q.X) - p.X);
        const long long dy = std::llabs(static_cast<long long>(q.Y) - p.Y);
        // Two pins are in one row when their y offset is within both half heights; pins at the
        // same x are left out, as they would give a pitch of 0.
        if (dy <= p.HalfH && dy <= q.HalfH && dx > 0)
            px = std::min(px, dx);
        if (dx <= p.HalfW && dx <= q.HalfW && dy > 0)
            py = std::min(py, dy);
    }
    if (px < py)
        out = {int(px), 100000, 0};
    else
        out = {int(py), 0, 100000};
    return out;
}

// Needs the row's pin flags, so it belongs after the pads have been marked. Pitch and width are
// first set to 0, the value CheckPitchRule takes as no pitch, and stay so when there is no device,
// first pad or pin to measure from.
void PasteReportRow::ComputePitchAndWidth(const std::vector<FootprintPin>* pins, const WidthTowardsFn& width)
{
    m_pitch = 0;
    m_width = 0;
    if (m_device < 0 || m_pins.empty() || !m_hasFirst || !pins || pins->empty())
        return;
    const FootprintPitch fp = FindFootprintPitch(*pins, m_pins);
    if (fp.DirX == 0 && fp.DirY == 0)
        return;
    m_pitch = fp.Pitch;
    // Quarter turns are exact; other angles round to the nearest unit.
    const double a = double(m_rotation) / 1000.0 * 3.14159265358979323846 / 180.0;
    int dx = fp.DirX, dy = fp.DirY;
    if (m_rotation % 90000 == 0) {
        // Each step turns (x, y) into (-y, x). A rotation of -90000 gives three steps, taking
        // (100000, 0) to (0, -100000).
        for (int q = ((m_rotation / 90000) % 4 + 4) % 4; q > 0; --q) {
            const int t = dx;
            dx = -dy;
            dy = t;
        }
    } else {
        // The long direction vector keeps the angle through rounding: 30 degrees turns (100000, 0)
        // into (86603, 50000).
        dx = int(std::lround(fp.DirX * std::cos(a) - fp.DirY * std::sin(a)));
        dy = int(std::lround(fp.DirX * std::sin(a) + fp.DirY * std::cos(a)));
    }
    m_width = width ? width(m_firstX + dx, m_firstY + dy) : -1;
}

// A step's own thickness wins, and 0 counts as one; a row without a step, or a step without a
// known thickness, uses the report's.
int RowThickness(const PasteReportRow& row, int reportThickness, const std::function<int(int stepId)>& stepThickness)
{
    if (row.StepId() >= 0 && stepThickness) {
        const int t = stepThickness(row.StepId());
        if (t >= 0)
            return t;
    }
    return reportThickness;
}

PasteMetrics PasteMetrics::FromApertures()
{
    PasteMetrics m;
    m.AreaRatio = [](int d, int t) { return GetPasteAreaRatio(d, t); };
    m.AspectRatio = [](int d, int t) { return GetPasteAspectRatio(d, t); };
    m.Volume = [](int d, int t) { return GetPasteVolume(d, t); };
    return m;
}

// Volume is for a single pad, while Quantity adds up the listed layers. A metric that is not set
// leaves its figure at the default, and both limits are inclusive.
RowFigures FigureRow(const PasteReportRow& row, const std::vector<int>& layers, int thickness, const PasteMetrics& metrics,
                     double areaLimit, double aspectLimit)
{
    RowFigures f;
    f.Thickness = thickness;
    if (metrics.AreaRatio)
        f.AreaRatio = metrics.AreaRatio(row.DCode(), thickness);
    if (metrics.AspectRatio)
        f.AspectRatio = metrics.AspectRatio(row.DCode(), thickness);
    if (metrics.Volume)
        f.Volume = metrics.Volume(row.DCode(), thickness);
    for (int layer : layers)
        f.Quantity += row.GetUsage(layer);
    f.Passes = f.AreaRatio >= areaLimit && f.AspectRatio >= aspectLimit;
    return f;
}

// Weights each row's volume by its quantity: 10 pads of 2.5 and 4 pads of 5 give 14 pads and a
// volume of 45.
ReportTotals SumRows(const std::vector<RowFigures>& rows)
{
    ReportTotals t;
    for (const RowFigures& f : rows) {
        t.Quantity += f.Quantity;
        t.Volume += double(f.Quantity) * f.Volume;
    }
    return t;
}
