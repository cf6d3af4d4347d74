/*
 * Pairs of free flashes that fit a two-pin footprint are found here, collected as candidates and
 * turned into part blocks. Phase 1 searches the copper sides for the two-pin footprints and fills
 * the session's candidate set. Phase 2 makes the pairs confirmed by a silkscreen outline and
 * reduces footprints rivalling for one pair to the best, and phase 3 makes the rest, asking where
 * pairs still compete for a pad. The phases must run in that order, since each works on the lists
 * the one before left. Candidates name pads by layer number and store index, so pads are looked up
 * again at each use. Angles are thousandths of a degree.
 */
#include "assembly/identify/TwoPinIdentification.h"

#include <algorithm>
#include <optional>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "analysis/AnalysisView.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/WindowPlacement.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/IdentificationSettings.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/SilkscreenChecks.h"
#include "assembly/identify/TwoPinReview.h"
#include "assembly/parts/FlashIndex.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/Browse.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"

namespace {

// Anchor pads walked between two abort checks in the pair search.
constexpr int kTwoPinAbortEvery = 1000;

// Brings an angle into 0 to 359999. The argument is long long so that a sum or difference of
// angles cannot overflow before it is reduced.
int WrapTwoPinAngle(long long angle)
{
    angle %= 360000;
    // The remainder keeps the sign of the dividend: -90000 stays -90000 after the modulo and
    // becomes 270000 here.
    if (angle < 0)
        angle += 360000;
    return static_cast<int>(angle);
}

// Whatever is not one of the four bottom types counts as top, so a layer of any other type falls
// on the top side too.
bool IsTopSideType(int type)
{
    return type != LT_BOTTOM && type != LT_SILK_BOT && type != LT_MASK_BOT && type != LT_PASTE_BOT;
}

CLayer* LayerByNumber(const CLayerTable& design, int number)
{
    CLayer* l = design.GetLayer(number);
    // The layer returned is accepted only when it carries the number asked for; otherwise the
    // caller gets null, not a neighbour's pads.
    if (l && l->GetNumber() == number)
        return l;
    return nullptr;
}

// The aperture placed for the pin goes before the pin's own one; -1 in both means that the pin has
// no pad, and the result is null. The pin index is not checked here.
const CAperture* PinPad(const CFootPrint& fp, int pin)
{
    const CPin& p = fp.pins[static_cast<size_t>(pin)];
    const int d = p.placedAperture != -1 ? p.placedAperture : p.aperture;
    return d == -1 ? nullptr : fp.GetApertures().GetAt(d);
}

// A candidate holds only the footprint's number, so the footprint is looked up at each use. Null
// covers no library, an unknown number, a deleted footprint and one that no longer has exactly two
// pins, which spares the callers those tests.
CFootPrint* FootprintOf(const CFP2Pins& c, const CLayerTable& design)
{
    CFootPrintLibrary* library = FindFootPrintLibrary(design);
    CFootPrint* fp = library ? library->FindFootPrintById(c.footprint) : nullptr;
    return fp && !fp->deleted && fp->GetPinCount() == 2 ? fp : nullptr;
}

// Pad-size difference of the candidate's pads against the footprint's pins at its rotation.
long long PadSizeMeasure(const CFP2Pins& c, const CFootPrint& fp, const CLayerTable& design)
{
    const CDbFlash* a = ResolvePad(design, c.padA);
    const CDbFlash* b = ResolvePad(design, c.padB);
    if (!a || !b)
        return 0;
    // Modulo a half turn, since turning by 180 degrees leaves width and height as they are. A
    // rotation of 270000 gives 90000 and exchanges the two, 180000 gives 0 and does not.
    const bool quarter = (c.rotation % 180000) >= 45000 && (c.rotation % 180000) < 135000;
    auto size = [&](const CPin& pin) {
        const TRct<int>& e = pin.GetExtents(fp.GetApertures());
        long long w = e.Width(), h = e.Height();
        if (quarter)
            std::swap(w, h);
        return std::make_pair(w, h);
    };
    const TRct<int> ea = FlashBox(*a), eb = FlashBox(*b);
    const auto p0 = size(fp.pins[0]), p1 = size(fp.pins[1]);
    // Pad A is compared with the first pin and pad B with the second, widths and heights summed.
    // Pads of 100 by 50 against pins of 50 by 100 at rotation 90000 give 0; at rotation 0 each pad
    // would add 50 + 50, 200 in all.
    return std::llabs(ea.Width() - p0.first) + std::llabs(eb.Width() - p1.first) + std::llabs(ea.Height() - p0.second) +
        std::llabs(eb.Height() - p1.second);
}

// Two rounds decide which footprint stays on the pair: first the smallest difference between pin
// distance and pad distance, then, among equals, the smallest difference in pad size. The winner's
// footprint, rotation and mirroring are copied into c; its pads, extents and other fields stay.
// When a pad no longer resolves, c is left as it was.
void KeepBestFootprint(CFP2Pins& c, std::vector<CFP2Pins>& gathered, const CLayerTable& design)
{
    const CDbFlash* a = ResolvePad(design, c.padA);
    const CDbFlash* b = ResolvePad(design, c.padB);
    if (!a || !b)
        return;
    const TPt<int> pa = a->GetLocation(), pb = b->GetLocation();
    const double e = std::hypot(static_cast<double>(pa.x) - pb.x, static_cast<double>(pa.y) - pb.y);
    auto mismatch = [&](const CFP2Pins& k) -> long long {
        const CFootPrint* fp = FootprintOf(k, design);
        // The pad distance is cut to whole units before the comparison. A footprint that cannot be
        // found gets the largest value and so loses to any usable one.
        return fp ? std::llabs(fp->MinPinDistance() - static_cast<long long>(e)) : LLONG_MAX;
    };
    // One pass: the tied ones are set aside while the best mismatch stands.
    long long best = mismatch(c);
    std::vector<const CFP2Pins*> tied;
    for (const CFP2Pins& g : gathered) {
        const long long m = mismatch(g);
        // A strict comparison, so the earlier candidate stands on a tie. With mismatches of 40 for
        // c and then 40, 10, 10, the first is set aside as tied, the second replaces c and empties
        // that list, and the third is tied with the new best.
        if (m < best) {
            best = m;
            c.footprint = g.footprint;
            c.rotation = g.rotation;
            c.mirrored = g.mirrored;
            tied.clear();
        } else if (m == best) {
            tied.push_back(&g);
        }
    }
    const CFootPrint* own = FootprintOf(c, design);
    // Without a usable footprint in c there is no size to start the second round from.
    if (!own)
        return;
    long long bestSize = PadSizeMeasure(c, *own, design);
    for (const CFP2Pins* g : tied) {
        const CFootPrint* fp = FootprintOf(*g, design);
        if (!fp)
            continue;
        // The size measure reads only pads and rotation from a candidate, so the probe keeps c's
        // pads and borrows the tied one's rotation. The footprint is passed on its own.
        CFP2Pins probe = c;
        probe.rotation = g->rotation;
        const long long m = PadSizeMeasure(probe, *fp, design);
        if (m < bestSize) {
            bestSize = m;
            c.footprint = g->footprint;
            c.rotation = g->rotation;
            c.mirrored = g->mirrored;
        }
    }
}

// The prompt and a progress bar of one phase, both taken back on every way out.
class CPhaseProgress {
public:
    explicit CPhaseProgress(const char* caption) : m_bar(BeginProgress(caption)) { PushPrompt(caption); }
    ~CPhaseProgress()
    {
        EndProgress(m_bar);
        PopPrompt();
    }
    CPhaseProgress(const CPhaseProgress&) = delete;
    CPhaseProgress& operator=(const CPhaseProgress&) = delete;
    void Set(long long done, long long total)
    {
        // A total of zero is passed over, which avoids a division by zero. The position is a whole
        // percentage capped at 100: 3 of 8 gives 37.
        if (total > 0)
            SetProgressPos(m_bar, static_cast<int>(std::min<long long>(100, 100 * done / total)));
    }

private:
    ProgressHandle m_bar;
};

// Hash for location and D-code. Going through the unsigned 32-bit type keeps a negative coordinate
// from spreading its sign over the upper half. Equal hashes of different tuples cost only time, as
// the set still compares the tuples.
struct TupleHash {
    size_t operator()(const std::tuple<int, int, int>& t) const
    {
        const std::uint64_t a = static_cast<std::uint32_t>(std::get<0>(t));
        const std::uint64_t b = static_cast<std::uint32_t>(std::get<1>(t));
        return std::hash<std::uint64_t>()((a << 32) ^ b ^ (static_cast<std::uint64_t>(std::get<2>(t)) << 17));
    }
};

// One number for a pad, used as its identity and not merely as a hash, so different pads must give
// different values. That holds while the index stays below 2^40 and the layer number fits the 24
// bits above it.
std::uint64_t PadKey(const PadRef& r)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.layer)) << 40) ^
        static_cast<std::uint64_t>(r.index);
}

// The candidates of one list by their pads, each alive until taken or ruled out: who shares a pad
// with whom is asked of the table, not of the whole list, so that resolving n candidates stays
// near linear.
class CListByPads {
public:
    // The list is held by reference and the table stores positions in it, so it must outlive this
    // object and must not be changed while the object is in use.
    explicit CListByPads(const std::vector<CFP2Pins>& list) : m_list(list), alive(list.size(), true)
    {
        for (size_t i = 0; i < list.size(); ++i) {
            m_byPad[PadKey(list[i].padA)].push_back(i);
            // A candidate naming one pad twice is entered once, otherwise its position would stand
            // twice under the same key.
            if (list[i].padB != list[i].padA)
                m_byPad[PadKey(list[i].padB)].push_back(i);
        }
    }
    // The candidate itself is left out of the count, so the answer does not depend on whether its
    // own flag has been cleared already.
    bool SharesAlive(size_t i) const
    {
        for (const PadRef& r : {m_list[i].padA, m_list[i].padB}) {
            const auto it = m_byPad.find(PadKey(r));
            if (it == m_byPad.end())
                continue;
            for (size_t j : it->second)
                if (j != i && alive[j])
                    return true;
        }
        return false;
    }
    // Rules out every candidate that touches either pad, candidate i included.
    void KillSharing(size_t i)
    {
        for (const PadRef& r : {m_list[i].padA, m_list[i].padB}) {
            const auto it = m_byPad.find(PadKey(r));
            if (it != m_byPad.end())
                for (size_t j : it->second)
                    alive[j] = false;
        }
    }
    // Looking under pad A is enough: a candidate with the same two pads must be entered there, in
    // whichever order it names them.
    std::vector<size_t> SamePadsAlive(size_t i) const
    {
        std::vector<size_t> out;
        const auto it = m_byPad.find(PadKey(m_list[i].padA));
        if (it != m_byPad.end())
            for (size_t j : it->second)
                if (j != i && alive[j] && m_list[j].SamePads(m_list[i]))
                    out.push_back(j);
        return out;
    }

private:
    const std::vector<CFP2Pins>& m_list;
    std::unordered_map<std::uint64_t, std::vector<size_t>> m_byPad;

public:
    // Open to the callers, which clear a candidate's flag when they take it up and, in
    // MakeFromList, set it again when the user takes over.
    std::vector<bool> alive;
};

// The candidates of the list, taken in order, that become parts, a made one ruling out its
// rivals; the decision sees whether another candidate still open shares a pad. 3 empties the set;
// the parts made come back, as -made - 1 after a 3.
template <class Decide>
int MakeFromList(CFP2PinsSet& set, bool topList, CLayerTable& design, CAnalysisErrorList* errors, Decide decide,
                 bool* interrupted = nullptr)
{
    std::vector<CFP2Pins>& list = topList ? set.top : set.bottom;
    // The candidates are moved out, so the set's own list is empty while decisions are made and
    // receives only what is put back on an interruption. The verdicts are 0 make it, 1 pass over,
    // 2 the user takes over, 3 cancel.
    const std::vector<CFP2Pins> work = std::move(list);
    list.clear();
    CListByPads pads(work);
    int made = 0;
    for (size_t i = 0; i < work.size(); ++i) {
        if (!pads.alive[i])
            continue;
        // The flag goes before the decision, so a refused candidate is no rival to later ones. If
        // A and B share a pad and A is refused, B may be left with no open rival, and phase 3 then
        // makes it without a question.
        pads.alive[i] = false;
        const int verdict = decide(work[i], pads.SharesAlive(i));
        if (verdict == 3) {
            ClearTwoPinCandidates(set);
            // The extra 1 keeps a cancel apart from a normal end even when nothing was made: 0
            // parts come back as -1, 2 parts as -3.
            return -made - 1;
        }
        if (verdict == 2) {
            // The user takes over: this candidate and those not yet decided stay for the pick.
            pads.alive[i] = true;
            // Candidates refused earlier or ruled out by a made part have lost their flag and are
            // not put back.
            for (size_t j = i; j < work.size(); ++j)
                if (pads.alive[j])
                    list.push_back(work[j]);
            if (interrupted)
                *interrupted = true;
            return made;
        }
        // Rivals go only once the part really exists. When making it fails, they stay open and get
        // their own turn.
        if (verdict == 0 && MakeTwoPinPart(work[i], design, errors)) {
            pads.KillSharing(i);
            ++made;
        }
    }
    return made;
}

}  // namespace

// A null flash, or one without a layer, gives the default reference, which ResolvePad answers with
// null.
PadRef RefOfFlash(const CDbFlash* flash)
{
    PadRef ref;
    if (!flash || !flash->GetLayer())
        return ref;
    ref.layer = flash->GetLayer()->GetNumber();
    ref.index = flash->GetStoreIndex();
    return ref;
}

// Null when the layer is gone, the slot is empty or its item is no longer live, or the slot holds
// something other than a flash. Callers have to expect this, as candidates may wait in the session
// between search and use.
CDbFlash* ResolvePad(const CLayerTable& design, const PadRef& ref)
{
    if (!ref.IsSet())
        return nullptr;
    const CLayer* layer = LayerByNumber(design, ref.layer);
    const CItemSlot* slot = layer ? layer->GetSlot(ref.index) : nullptr;
    // The type test must come before the cast below, which checks nothing itself.
    if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
        return nullptr;
    return static_cast<CDbFlash*>(slot->item);
}

// The one set the phases share. Footprints with deferred search add to it as well, in
// IdentifyTwoPin.
CFP2PinsSet& TwoPinCandidates()
{
    static CSessionValue<CFP2PinsSet> v(SessionTier::Domain, "assembly.twoPinCandidates");
    return *v;
}

// The top list is used up before the bottom one; an empty result means that both are empty.
std::optional<CFP2Pins> TakeNextCandidate(CFP2PinsSet& set)
{
    for (std::vector<CFP2Pins>* list : {&set.top, &set.bottom}) {
        if (list->empty())
            continue;
        // Copied first, because erasing the front element invalidates a reference to it.
        CFP2Pins first = list->front();
        list->erase(list->begin());
        return first;
    }
    return std::nullopt;
}

void ClearTwoPinCandidates(CFP2PinsSet& set)
{
    set.top.clear();
    set.bottom.clear();
}

TwoPinSwitches& TwoPinRunSwitches()
{
    static CSessionValue<TwoPinSwitches> v(SessionTier::Domain, "assembly.twoPinSwitches");
    return *v;
}

// Left before right, and lower y first where x is equal. Two pads on one location come first in
// both directions, so such a pair is not exchanged.
bool PadComesFirst(const TPt<int>& pad, const TPt<int>& other)
{
    return pad.x < other.x || (pad.x == other.x && pad.y <= other.y);
}

// When the two pins have matching pads, a pair fits both ways round. Ordering the pads by location
// then gives both finds the same pad A and pad B. Either flash may be null; the extents then cover
// just the other one.
CFP2Pins MakeTwoPinCandidate(const CFootPrint& fp, CDbFlash* a, CDbFlash* b, int rotation, bool mirrored)
{
    CFP2Pins c;
    c.footprint = fp.number;
    c.mirrored = mirrored;
    const CDbFlash* sideOf = a ? a : b;
    // The side comes from the first flash present. With SqueegeeView set, or without a layer to
    // ask, the candidate counts as top.
    c.top = GetEnvironment().SqueegeeView || !sideOf || !sideOf->GetLayer() || IsTopSideType(sideOf->GetLayer()->Type);
    bool exchanged = false;
    if (a && b && fp.GetPinCount() == 2) {
        int rot = 0;
        const bool alike = fp.pins[0].MatchesPinAperture(fp.GetApertures(), fp.pins[1], 2540, &rot, false);
        if (alike && !PadComesFirst(a->GetLocation(), b->GetLocation())) {
            std::swap(a, b);
            exchanged = true;
        }
    }
    rotation = WrapTwoPinAngle(rotation);
    // True for an exchanged pair on the top side and for an unexchanged one on the bottom. Only
    // rotations within 45 degrees of the vertical are then turned by a half turn: 90000 becomes
    // 270000 and 280000 becomes 100000, while 0 and 180000 stay. The result remains inside 0 to
    // 359999.
    if (exchanged == c.top) {
        if (rotation >= 45000 && rotation <= 135000)
            rotation += 180000;
        else if (rotation >= 225000 && rotation <= 315000)
            rotation -= 180000;
    }
    c.rotation = rotation;
    c.padA = RefOfFlash(a);
    c.padB = RefOfFlash(b);
    c.extents = TRct<int>::Empty();
    if (a)
        c.extents.Cover(FlashBox(*a));
    if (b)
        c.extents.Cover(FlashBox(*b));
    return c;
}

// An angle of 0 also stands for a pair with a pad that no longer resolves.
int CandidateDirection(const CFP2Pins& c, const CLayerTable& design)
{
    const CDbFlash* a = ResolvePad(design, c.padA);
    const CDbFlash* b = ResolvePad(design, c.padB);
    return a && b ? DirectionAngle(a->GetLocation(), b->GetLocation()) : 0;
}

// Candidates without a footprint come first, then the order runs by pad A's y and x. With the same
// pad A, or two on one location, the larger direction goes first: 90000 before 0.
bool CompareTwoPinCandidates(const CFP2Pins& a, const CFP2Pins& b, const CLayerTable& design)
{
    const bool fa = a.footprint >= 0, fb = b.footprint >= 0;
    if (fa != fb)
        return !fa;
    if (a.padA != b.padA) {
        const CDbFlash* pa = ResolvePad(design, a.padA);
        const CDbFlash* pb = ResolvePad(design, b.padA);
        if (pa && pb) {
            const TPt<int> la = pa->GetLocation(), lb = pb->GetLocation();
            if (la.y != lb.y)
                return la.y < lb.y;
            if (la.x != lb.x)
                return la.x < lb.x;
        }
    }
    return CandidateDirection(a, design) > CandidateDirection(b, design);
}

void AddTwoPinCandidate(CFP2PinsSet& set, const CFP2Pins& c) { set.ListOf(c).push_back(c); }

bool CandidateSharesPad(const std::vector<CFP2Pins>& list, const CFP2Pins& c)
{
    for (const CFP2Pins& o : list)
        if (&o != &c && o.SharesPad(c))
            return true;
    return false;
}

// The footprint is part of the key, so different footprints on one pair survive; choosing among
// them is left to TwoPinPhase2.
void RemoveDuplicateCandidates(CFP2PinsSet& set)
{
    for (std::vector<CFP2Pins>* list : {&set.top, &set.bottom}) {
        // The last index of each pad pair (either order) of one footprint.
        std::map<std::tuple<std::uint64_t, std::uint64_t, int>, size_t> last;
        auto key = [](const CFP2Pins& c) {
            // The smaller key goes first, which makes the pairs (5, 9) and (9, 5) the same entry.
            const std::uint64_t a = PadKey(c.padA), b = PadKey(c.padB);
            return std::make_tuple(std::min(a, b), std::max(a, b), c.footprint);
        };
        // Later positions overwrite earlier ones. For the pairs (5, 9), (7, 8), (9, 5) of one
        // footprint the entry ends at position 2, and the list becomes (7, 8), (9, 5).
        for (size_t i = 0; i < list->size(); ++i)
            last[key((*list)[i])] = i;
        std::vector<CFP2Pins> kept;
        for (size_t i = 0; i < list->size(); ++i)
            if (last[key((*list)[i])] == i)
                kept.push_back((*list)[i]);
        *list = std::move(kept);
    }
}

// The candidate must not be an element of the list: elements are moved while c is still being
// compared. Both callers here pass a copy.
void RemoveConflictingCandidates(CFP2PinsSet& set, const CFP2Pins& c)
{
    std::vector<CFP2Pins>& list = set.ListOf(c);
    list.erase(std::remove_if(list.begin(), list.end(), [&](const CFP2Pins& o) { return o.SharesPad(c); }), list.end());
}

// Tells whether another pad lies on the straight line between the two centres, which would make
// the pair span something else. Round flashes do not count as blocking.
bool IsPathBlocked(const CFlashIndex& index, const CDbFlash& a, const CDbFlash& b)
{
    const TPt<int> p = a.GetLocation(), q = b.GetLocation();
    const int quarter = DirectionAngle(p, q) % 90000;
    TRct<int> window;
    // Within 10 degrees of an axis the box between the centres would be thin or flat, so the whole
    // pad boxes are searched instead. A direction of 95000 leaves 5000 and counts as such; 45000
    // uses the box spanned by the centres.
    if (quarter <= 10000 || quarter >= 80000) {
        window = FlashBox(a);
        window.Cover(FlashBox(b));
    } else {
        window = TRct<int>(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
    }
    const std::vector<CDbFlash*> found = index.Query(window);
    // Two finds are accounted for by the pads themselves, so the closer test can be skipped.
    if (found.size() <= 2)
        return false;
    for (CDbFlash* f : found) {
        // A flash stacked on either pad is that pad again, not one in between.
        if (f == &a || f == &b || f->GetLocation() == p || f->GetLocation() == q)
            continue;
        const CAperture* ap = FlashAperture(*f);
        if (!ap || ap->GetShapeType() == ApShapeRound)
            continue;
        if (SegmentMeetsBox(p, q, FlashBox(*f)))
            return true;
    }
    return false;
}

// Tests the pair in one order only, a for the first pin and b for the second; the other order
// takes a call of its own. The angle is written only when the result is true.
bool MatchesPadPair(const CFootPrint& fp, const CFlashIndex& index, CDbFlash& a, CDbFlash& b, long long pinDistance,
                    int pinAngle, int tolerance, int& angle)
{
    if (fp.GetPinCount() != 2 || &a == &b)
        return false;
    if (std::llabs(TruncatedDistance(a.GetLocation(), b.GetLocation()) - pinDistance) > tolerance)
        return false;
    // The footprint's rotation is the pair's direction less the pins' own: pins lying at 0 and
    // pads at 90000 give 90000. The pad shapes are compared at that rotation.
    const int rot = NormalizeAngle(DirectionAngle(a.GetLocation(), b.GetLocation()) - pinAngle);
    const CAperture* apA = FlashAperture(a);
    const CAperture* apB = FlashAperture(b);
    const CApertureList& pins = fp.GetApertures();
    if (!apA || !apB || !fp.pins[0].CanMatchFlashAperture(pins, *apA, rot, tolerance) ||
        !fp.pins[1].CanMatchFlashAperture(pins, *apB, rot, tolerance))
        return false;
    // Left to the end because it queries the index, while the tests above look only at the two
    // flashes.
    if (IsPathBlocked(index, a, b))
        return false;
    angle = rot;
    return true;
}

namespace {

// The first test of a flash for a pin, before any pair gives an angle. With "Check Customs Vs
// Intrinsics" set, a pad drawn as a custom shape (a rounded rectangle written turned by 30
// degrees, say), which has no turn of its own to compare at, is left to the shape test at the
// pair's angle. Without it customs keep the plain test: nearly square pads written turned by 45
// degrees fit pairs across two parts as well as their own.
bool MayBePinPad(const CFootPrint& fp, int pin, const CAperture& flash, int tolerance)
{
    const CAperture* pad = PinPad(fp, pin);
    // Passing here merely postpones the decision: MatchesPadPair still compares the shapes at the
    // pair's angle.
    if (pad && (pad->IsCustom() || flash.IsCustom()) && GetCheckCustomsVsIntrinsics() != 0)
        return true;
    return fp.pins[static_cast<size_t>(pin)].ApertureMatches(fp.GetApertures(), flash, tolerance);
}

}  // namespace

// Adds the pairs found on the index's layer to the set and returns how many were added. The
// footprint is used as it stands, so the caller mirrors it beforehand for the bottom side; the
// candidates record that state.
int CollectTwoPinCandidatesOnLayer(CFootPrint& fp, const CFlashIndex& index, int tolerance, CFP2PinsSet& set,
                                   bool silkCheck)
{
    CLayer* layer = index.GetLayer();
    if (fp.GetPinCount() != 2 || !layer || tolerance < 0)
        return 0;
    if (!PinPad(fp, 0) || !PinPad(fp, 1)) {
        AddLogLine("Part Identification: footprint " + fp.name + " has a pin without a pad; it was not searched.",
                   LOG_WARNING);
        return 0;
    }
    const TPt<int> p0 = fp.GetPinLocation(0), p1 = fp.GetPinLocation(1);
    const long long distance = TruncatedDistance(p0, p1);
    const int pinAngle = DirectionAngle(p0, p1);
    const bool mirrored = fp.mirrored != 0;
    std::vector<CFP2Pins> local;
    // Only the D-codes whose aperture can be a pin's pad are looked at, through the index's lists:
    // a footprint searched again later in a run costs its own pads, not the whole layer.
    const CApertureList* apertures = layer->GetOwner() ? layer->GetOwner()->GetApertureList() : nullptr;
    std::vector<int> firstPads;  // index positions, ascending at the end (layer order)
    // A flash on the very spot of an earlier one with the same D-code adds no pad of its own; it is
    // passed over (with a log line), so that stacks of coincident flashes cost no pair tests.
    std::unordered_set<CDbFlash*> stacked;
    for (const auto& [dcode, positions] : index.PositionsByDCode()) {
        const CAperture* ap = apertures ? apertures->GetAperture(dcode) : nullptr;
        if (!ap)
            continue;
        const bool first = MayBePinPad(fp, 0, *ap, tolerance);
        // A D-code that fits only the second pin is walked as well. It gives no anchors, but its
        // stacked flashes have to be known before pairs are formed.
        if (!first && !MayBePinPad(fp, 1, *ap, tolerance))
            continue;
        std::unordered_set<std::tuple<int, int, int>, TupleHash> seen;
        for (int position : positions) {
            CDbFlash* f = index.At(position);
            // Flashes already in a part are passed over before their location is noted, so a free
            // flash lying on one of them is not taken for stacked.
            if (f->GetPartId() >= 0)
                continue;
            const TPt<int> at = f->GetLocation();
            if (!seen.insert(std::make_tuple(at.x, at.y, dcode)).second)
                stacked.insert(f);
            else if (first)
                firstPads.push_back(position);
        }
    }
    // Positions were gathered D-code by D-code; sorting restores layer order, which decides the
    // order of the candidates and which of two duplicate finds is the last.
    std::sort(firstPads.begin(), firstPads.end());
    if (!stacked.empty())
        AddLogLine("Part Identification: " + std::to_string(stacked.size()) + " flashes of " + layer->GetLabel() +
                       " lie on an earlier flash of the same D-code; footprint " + fp.name + " did not pair them.",
                   LOG_WARNING);
    const long long reach = distance + tolerance;
    // The cap keeps the window's corners inside int for coordinates up to three quarters of the
    // int range. With a pin distance of 40000 and a tolerance of 2540 the window reaches 42540 to
    // each side.
    const int r = static_cast<int>(std::min<long long>(reach, INT32_MAX / 4));
    int64_t walked = 0;
    for (int position : firstPads) {
        if (walked++ % kTwoPinAbortEvery == 0)
            CheckAbort(true);
        CDbFlash* a = index.At(position);
        if (a->GetPartId() >= 0)
            continue;
        const TPt<int> at = a->GetLocation();
        // The square window also takes in pads at its corners that are too far away;
        // MatchesPadPair drops them by the real distance.
        for (CDbFlash* b : index.Query(TRct<int>(at.x - r, at.y - r, at.x + r, at.y + r))) {
            if (b == a || b->GetPartId() >= 0 || stacked.count(b))
                continue;
            const CAperture* apB = FlashAperture(*b);
            if (!apB || !MayBePinPad(fp, 1, *apB, tolerance))
                continue;
            int angle = 0;
            if (MatchesPadPair(fp, index, *a, *b, distance, pinAngle, tolerance, angle))
                local.push_back(MakeTwoPinCandidate(fp, a, b, angle, mirrored));
        }
    }
    // Of pairs found twice (both ways round) the last one stays.
    CFP2PinsSet scratch;
    for (const CFP2Pins& c : local)
        AddTwoPinCandidate(scratch, c);
    // Duplicates are removed in a set of its own, so candidates that other footprints or the other
    // side have put into the caller's set are not touched. The silk filter below then sees each
    // pair once.
    RemoveDuplicateCandidates(scratch);
    if (silkCheck)
        FilterTwoPinCandidatesBySilk(scratch, *layer->GetOwner(), tolerance);
    int added = 0;
    for (std::vector<CFP2Pins>* list : {&scratch.top, &scratch.bottom})
        for (const CFP2Pins& c : *list) {
            AddTwoPinCandidate(set, c);
            ++added;
        }
    return added;
}

// Everything is checked again here, because a candidate may have waited since it was found. False
// when the footprint or a pad is gone or a pad has joined a part meanwhile, so of two candidates
// sharing a pad the second cannot be made.
bool MakeTwoPinPart(const CFP2Pins& c, CLayerTable& design, CAnalysisErrorList* errors)
{
    CFootPrint* fp = FootprintOf(c, design);
    CDbFlash* a = ResolvePad(design, c.padA);
    CDbFlash* b = ResolvePad(design, c.padB);
    if (!fp || !a || !b || a->GetPartId() >= 0 || b->GetPartId() >= 0)
        return false;
    // The first device of the footprint is used; a footprint without devices passes null.
    CDevice* device = fp->devices.empty() ? nullptr : fp->devices.front().get();
    int rotation = c.rotation;
    if (c.mirrored)
        rotation = NormalizeAngle(MirrorAngle(NormalizeAngle(rotation - 180000)));
    // The part is placed from the footprint as the library holds it.
    const bool wasMirrored = fp->mirrored != 0;
    if (wasMirrored)
        fp->MirrorPins(false);
    const std::vector<CDbItem*> pads{a, b};
    // The footprint's mirroring is restored below whether or not the part could be made, as the
    // caller may be in the middle of a search with it. Pad A goes first, for the first pin.
    const bool made = design.CreatePartBlock(fp, device, pads, rotation, std::string(), errors) != nullptr;
    if (wasMirrored)
        fp->MirrorPins(true);
    return made;
}

// No question and no look at rivals: the first candidate of a list that can be made takes its
// pads, and those sharing them drop out. The decision never cancels, so the two counts can be
// added directly.
int ResolveTwoPinCandidates(CFP2PinsSet& set, CLayerTable& design, CAnalysisErrorList* errors)
{
    auto always = [](const CFP2Pins&, bool) { return 0; };
    return MakeFromList(set, true, design, errors, always) + MakeFromList(set, false, design, errors, always);
}

// Makes just the candidates that share no pad with another and leaves the rest in their order. One
// that stands alone but cannot be made stays in the list too.
int MakeUnambiguousTwoPinParts(CFP2PinsSet& set, CLayerTable& design, CAnalysisErrorList* errors)
{
    int made = 0;
    for (std::vector<CFP2Pins>* list : {&set.top, &set.bottom}) {
        // Ambiguity is judged on the list as it stands before any is made.
        const CListByPads pads(*list);
        // Judged for the whole list first. Were it asked during the loop, the answers could depend
        // on what had already been done to earlier candidates.
        std::vector<bool> lone(list->size());
        for (size_t i = 0; i < list->size(); ++i)
            lone[i] = !pads.SharesAlive(i);
        std::vector<CFP2Pins> kept;
        for (size_t i = 0; i < list->size(); ++i) {
            if (lone[i] && MakeTwoPinPart((*list)[i], design, errors))
                ++made;
            else
                kept.push_back((*list)[i]);
        }
        *list = std::move(kept);
    }
    return made;
}

// Returns the number of parts made from silk-confirmed candidates. What it leaves in the set has
// one candidate for each pad pair; pairs that overlap in a single pad remain for phase 3.
int TwoPinPhase2(CFP2PinsSet& set, CLayerTable& design, CAnalysisErrorList* errors)
{
    if (set.Empty())
        return 0;
    int made = 0;
    for (std::vector<CFP2Pins>* list : {&set.top, &set.bottom}) {
        std::vector<CFP2Pins> confirmed, rest;
        for (const CFP2Pins& c : *list)
            (c.silkOutline ? confirmed : rest).push_back(c);
        std::unordered_set<std::uint64_t> taken;
        // Where two confirmed candidates share a pad, the first wins, since MakeTwoPinPart refuses
        // a pad already in a part. Confirmed candidates do not return to the list, made or not.
        for (const CFP2Pins& c : confirmed)
            if (MakeTwoPinPart(c, design, errors)) {
                taken.insert(PadKey(c.padA));
                taken.insert(PadKey(c.padB));
                ++made;
            }
        // The rivals of the parts made go.
        list->clear();
        for (const CFP2Pins& c : rest)
            if (!taken.count(PadKey(c.padA)) && !taken.count(PadKey(c.padB)))
                list->push_back(c);
    }
    CPhaseProgress progress("Processing 2 pin Footprints (phase 2 of 3)");
    // Counted after the confirmed ones have gone, so the bar measures only the reduction below.
    const long long total = static_cast<long long>(set.top.size() + set.bottom.size());
    long long done = 0;
    for (std::vector<CFP2Pins>* list : {&set.top, &set.bottom}) {
        std::vector<CFP2Pins> result;
        CListByPads pads(*list);
        for (size_t i = 0; i < list->size(); ++i) {
            progress.Set(++done, total);
            if (!pads.alive[i])
                continue;
            pads.alive[i] = false;
            CFP2Pins c = (*list)[i];
            std::vector<CFP2Pins> gathered;
            // Three footprints fitting the same two pads become one entry: the others are
            // gathered, marked as used and compared once. The entry keeps the place of the first.
            for (size_t j : pads.SamePadsAlive(i)) {
                gathered.push_back((*list)[j]);
                pads.alive[j] = false;
            }
            if (!gathered.empty())
                KeepBestFootprint(c, gathered, design);
            result.push_back(c);
        }
        *list = std::move(result);
    }
    return made;
}

namespace {

// The pair asked about, highlighted in the review's colour while the question is open: the view
// goes to it unless it fills 40 % of the view already (then only the highlight is drawn, or the
// view redrawn when the side shown changed); the highlight goes and the view is redrawn after.
class CPadPairHighlight {
public:
    // The address of m_pads is handed to the view, so this object has to stay where it is while
    // the highlight is shown; copying is ruled out for that reason.
    CPadPairHighlight(const CLayerTable& design, const CFP2Pins& candidate, bool sideChanged)
    {
        for (const PadRef& ref : {candidate.padA, candidate.padB}) {
            const CDbFlash* pad = ResolvePad(design, ref);
            CLayer* layer = pad ? pad->GetLayer() : nullptr;
            if (CItemSlot* slot = layer ? layer->GetSlot(ref.index) : nullptr)
                m_pads.push_back(CDbSelectedItem{0, slot});
        }
        m_colour = ProgramColors().IndexFromName("DarkSlateGray");
        if (!m_pads.empty())
            m_slot = AnalysisView().AddHighlightProc(&m_pads, &m_colour);
        const TRct<int> view = AnalysisView().GetViewRect();
        const TRct<int>& e = candidate.extents;
        const double viewArea = static_cast<double>(view.Width()) * view.Height();
        const bool fills = viewArea > 0 && static_cast<double>(e.Width()) * e.Height() >= 0.4 * viewArea;
        if (!e.IsEmpty() && !fills) {
            TRct<int> around = e;
            // The margin is ten times the shorter side: a pair 100 by 50 gets 500 around it.
            around.Inflate(10 * std::min(e.Width(), e.Height()));
            AnalysisView().SetViewWindow(around);
        } else if (sideChanged) {
            AnalysisView().AutoRedraw();
        } else if (m_slot >= 0) {
            AnalysisView().CallHighlightProc(m_slot, -2, 1, 13);
        }
    }
    ~CPadPairHighlight()
    {
        // Removed only if the slot still holds this object's list, so that another highlight now
        // using the slot is left alone.
        if (m_slot >= 0 && AnalysisView().IsHighlightProcData(m_slot, &m_pads))
            AnalysisView().RemoveHighlightProc(m_slot);
        AnalysisView().AutoRedraw();
    }
    CPadPairHighlight(const CPadPairHighlight&) = delete;
    CPadPairHighlight& operator=(const CPadPairHighlight&) = delete;

private:
    CDbSelectedList m_pads;
    int m_colour = 0;
    int m_slot = -1;
};

}  // namespace

// Returns the verdicts of MakeFromList: 0 make the part, 1 do not, 2 the user takes over, 3
// cancel.
int AskIsPart(const CFP2Pins& candidate, bool interactive)
{
    MessageRequest request;
    request.caption = "Ambiguous Part Orientation";
    request.text = "Are the selected pins a part instance?";
    request.buttons = MsgButtons::Custom;
    request.icon = MsgIcon::Question;
    request.customButtons = interactive ? std::vector<std::string>{"Yes", "No", "Interactive", "Cancel"}
                                        : std::vector<std::string>{"Yes", "No", "Cancel"};
    // The second button, No, so a question nobody can answer makes no part.
    request.defaultAnswer = 7;
    // The box opens where it was last closed.
    tagPLACEMENT placed;
    if (ReadWindowPlacement("Part Identification", "TwoPinQuestion", placed))
        request.placement = CRect(placed.left, placed.top, placed.right, placed.bottom);
    const MessageReply reply = ShowMessage(request);
    // A reply without a usable size would overwrite the remembered place with an empty one.
    if (reply.placement.Width() > 0 && reply.placement.Height() > 0) {
        placed.left = reply.placement.left;
        placed.top = reply.placement.top;
        placed.right = reply.placement.right;
        placed.bottom = reply.placement.bottom;
        WriteWindowPlacement("Part Identification", "TwoPinQuestion", placed);
    }
    const int answer = reply.answer;
    // Custom buttons answer 6, 7, 2, 4 by slot.
    if (answer == 6)
        return 0;
    // The third button is Interactive when four are shown and Cancel when three are, so answer 2
    // has to be read by what was offered.
    if (interactive) {
        if (answer == 2)
            return 2;
        if (answer == 4)
            return 3;
    } else if (answer == 2) {
        return 3;
    }
    // No, and closing the box without a button: no part is made on an answer nobody gave.
    return 1;
}

// Goes through the top list and then the bottom one, returning the number of parts made even after
// a cancel. When the user takes over, the undecided candidates are still in the set and
// wentInteractive is true.
int TwoPinPhase3(CFP2PinsSet& set, CLayerTable& design, CAnalysisErrorList* errors, const TwoPinQuestion& ask,
                 bool offerInteractive, bool* wentInteractive)
{
    if (wentInteractive)
        *wentInteractive = false;
    if (set.Empty())
        return 0;
    CPhaseProgress progress("Processing 2 pin Footprints (phase 3 of 3)");
    const long long total = static_cast<long long>(set.top.size() + set.bottom.size());
    long long done = 0;
    auto decide = [&](const CFP2Pins& c, bool shared) {
        progress.Set(++done, total);
        // A question is asked only while another open candidate shares a pad and no silkscreen
        // outline confirms this one. Everything else is made straight away.
        const bool ambiguous = !c.silkOutline && shared;
        if (!ambiguous)
            return 0;
        // The side of pad A is the one shown while the user decides, the pair highlighted.
        const CDbFlash* a = ResolvePad(design, c.padA);
        const bool sideChanged = ShowBoardSide(design, !a || !a->GetLayer() || a->GetLayer()->Type == LT_TOP);
        // Lives until the answer has been turned into a verdict; its end takes the highlight off
        // and redraws the view.
        const CPadPairHighlight highlight(design, c, sideChanged);
        const int answer = ask ? ask(c, offerInteractive) : AskIsPart(c, offerInteractive);
        // Interactive is an answer only where it was offered.
        return answer == 2 && !offerInteractive ? 1 : answer;
    };
    bool interrupted = false;
    int made = 0;
    const int top = MakeFromList(set, true, design, errors, decide, &interrupted);
    // Undoes the coding of MakeFromList: -3 means cancelled after 2 parts. The bottom list is then
    // not visited, as the cancel has emptied it.
    if (top < 0) {
        made = -top - 1;
    } else if (interrupted) {
        // The bottom list stays as it is, to be picked from together with what is left of the top
        // one.
        made = top;
    } else {
        const int bottom = MakeFromList(set, false, design, errors, decide, &interrupted);
        made = top + (bottom < 0 ? -bottom - 1 : bottom);
    }
    if (wentInteractive)
        *wentInteractive = interrupted;
    return made;
}

// Candidates linked through shared pads, directly or by way of others, get one number, starting at
// 1 in list order with the top side first. Pads 1-2, 2-3 and 7-8 on one side give the groups 1, 1
// and 2. The lists must not change meanwhile, as pointers into them are held.
int NumberTwoPinGroups(CFP2PinsSet& set)
{
    std::vector<CFP2Pins*> all;
    for (CFP2Pins& c : set.top)
        all.push_back(&c);
    for (CFP2Pins& c : set.bottom)
        all.push_back(&c);
    std::vector<size_t> parent(all.size());
    std::iota(parent.begin(), parent.end(), size_t{0});
    auto find = [&](size_t i) {
        // Each step also points the entry at its grandparent, which keeps the chains short for
        // later lookups.
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            if (all[i]->top == all[j]->top && all[i]->SharesPad(*all[j]))
                parent[find(j)] = find(i);
    std::vector<int> number(all.size(), 0);
    int groups = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const size_t root = find(i);
        // 0 marks a root without a number yet; the first member met in list order gives it the
        // next one.
        if (number[root] == 0)
            number[root] = ++groups;
        all[i]->group = number[root];
    }
    return groups;
}

// Steps to the neighbouring group number that still has candidates, wrapping at both ends. An
// empty set gives n back.
int NextTwoPinGroup(const CFP2PinsSet& set, int n, bool forward)
{
    int lo = INT32_MAX, hi = INT32_MIN;
    bool present = false;
    for (const std::vector<CFP2Pins>* list : {&set.top, &set.bottom})
        for (const CFP2Pins& c : *list) {
            lo = std::min(lo, c.group);
            hi = std::max(hi, c.group);
        }
    if (lo > hi)
        return n;
    // A number outside the present range starts at the lowest going forward and at the highest
    // going back. With groups 1, 3 and 4, forward from 4 gives 5, which the next line wraps to 1.
    const int next = n < lo || n > hi ? (forward ? lo : hi) : lo == hi ? lo : forward ? n + 1 : n - 1;
    const int wrapped = next > hi ? lo : next < lo ? hi : next;
    for (const std::vector<CFP2Pins>* list : {&set.top, &set.bottom})
        for (const CFP2Pins& c : *list)
            present = present || c.group == wrapped;
    // Numbers whose candidates are gone are stepped over: forward from 1 finds no group 2 and goes
    // on to 3. This ends, because the lowest and highest numbers are taken from existing
    // candidates.
    return present ? wrapped : NextTwoPinGroup(set, wrapped, forward);
}

TRct<int> CandidateOutline(const CFP2Pins& c)
{
    TRct<int> r = c.extents;
    r.Inflate(2540);
    return r;
}

// Takes the candidate under the point, makes it a part and removes its rivals. Top is tried first
// and bottom only when nothing was taken there; a side with none of its four layer types visible
// is left out.
bool PickTwoPinCandidate(CFP2PinsSet& set, const TPt<int>& point, CLayerTable& design, CAnalysisErrorList* errors,
                         const TwoPinChooser& choose)
{
    if (set.Empty())
        return false;
    auto sideVisible = [&](const int(&types)[4]) {
        for (int t : types) {
            const CLayer* l = design.FindLayerByType(t);
            if (l && l->Visibility != 0)
                return true;
        }
        return false;
    };
    static const int kTopTypes[4] = {LT_TOP, LT_SILK_TOP, LT_MASK_TOP, LT_PASTE_TOP};
    static const int kBottomTypes[4] = {LT_BOTTOM, LT_SILK_BOT, LT_MASK_BOT, LT_PASTE_BOT};
    bool taken = false;
    for (int side = 0; side < 2 && !taken; ++side) {
        if (!sideVisible(side == 0 ? kTopTypes : kBottomTypes))
            continue;
        std::vector<CFP2Pins>& list = side == 0 ? set.top : set.bottom;
        std::vector<const CFP2Pins*> hits;
        for (const CFP2Pins& c : list)
            if (c.extents.Contains(point))
                hits.push_back(&c);
        if (hits.empty())
            continue;
        // A single hit needs no choice. With several and no chooser the index is -1, and nothing
        // is taken on this side.
        int chosen = 0;
        if (hits.size() > 1)
            chosen = choose ? choose(hits) : -1;
        if (chosen < 0 || chosen >= static_cast<int>(hits.size()))
            continue;
        // Copied before the erase, because the hits point into the list and are no longer valid
        // after it.
        const CFP2Pins c = *hits[static_cast<size_t>(chosen)];
        list.erase(list.begin() + (hits[static_cast<size_t>(chosen)] - list.data()));
        MakeTwoPinPart(c, design, errors);
        RemoveConflictingCandidates(set, c);
        taken = true;
    }
    // The count lives in the set and so runs on from call to call. A choice called off counts as a
    // miss as well; the third one shows the hint and starts the count again.
    if (!taken && ++set.misses >= 3) {
        ShowMessage(48, "Warning", "Click within the highlighted outline of a candidate part.");
        set.misses = 0;
    }
    return taken;
}

// Searches one footprint on one layer, either without questions or asking for each pair, and
// returns the parts made.
int IdentifyTwoPin(CFootPrint& fp, const CFlashIndex& index, CLayerTable& design, int tolerance,
                   CAnalysisErrorList* errors, bool doNotPrompt, const TwoPinPartQuestion& ask)
{
    if (fp.GetPinCount() != 2)
        return 0;
    CFP2PinsSet& set = TwoPinCandidates();
    if (doNotPrompt || !ask) {
        CFP2PinsSet own;
        CollectTwoPinCandidatesOnLayer(fp, index, tolerance, own, false);
        // A deferred footprint makes nothing here. Its candidates join the shared set to be
        // resolved later against those of other footprints, hence the 0.
        if (fp.deferTwoPin) {
            for (std::vector<CFP2Pins>* list : {&own.top, &own.bottom})
                for (const CFP2Pins& c : *list)
                    AddTwoPinCandidate(set, c);
            return 0;
        }
        return ResolveTwoPinCandidates(own, design, errors);
    }
    // With a prompt: each pair in turn, a made part taking its pads out of later pairs.
    CFP2PinsSet own;
    CollectTwoPinCandidatesOnLayer(fp, index, tolerance, own, TwoPinRunSwitches().silkCheck);
    int made = 0;
    for (std::vector<CFP2Pins>* list : {&own.top, &own.bottom})
        while (!list->empty()) {
            // Taken out before the question, so the candidate is gone whatever the answer and the
            // loop is sure to end.
            CFP2Pins c = list->front();
            list->erase(list->begin());
            CDbFlash* a = ResolvePad(design, c.padA);
            CDbFlash* b = ResolvePad(design, c.padB);
            if (!a || !b || a->GetPartId() >= 0 || b->GetPartId() >= 0)
                continue;
            std::string refDes;
            const int answer = ask(a, b, c.rotation, refDes);
            if (answer == 3) {
                // The cancel reaches the caller through this flag, as the return value carries
                // only the count. Parts already made stay.
                fp.stopSearch = 1;
                return made;
            }
            if (answer != 0)
                continue;
            if (MakeTwoPinPart(c, design, errors)) {
                RemoveConflictingCandidates(own, c);
                ++made;
            }
        }
    return made;
}

// Moves the two-pin footprints out of the work list, collects their candidates on the given sides
// and runs phase 2, whose count it returns. Phase 3 is left to the caller. Either index may be
// null.
int IdentifyTwoPinFootprintsPhase1(std::vector<CFootPrint*>& work, const CFlashIndex* top, const CFlashIndex* bottom,
                                   CLayerTable& design, int tolerance, CAnalysisErrorList* errors, bool& cancelled)
{
    std::vector<CFootPrint*> twoPin;
    for (CFootPrint* fp : work)
        if (fp->GetPinCount() == 2)
            twoPin.push_back(fp);
    work.erase(std::remove_if(work.begin(), work.end(), [](CFootPrint* fp) { return fp->GetPinCount() == 2; }),
               work.end());
    CFP2PinsSet& set = TwoPinCandidates();
    const bool silk = TwoPinRunSwitches().silkCheck;
    if (silk)
        SetPromptText("Initializing for silk check...");
    {
        CPhaseProgress progress("Processing 2 pin Footprints (phase 1 of 3)");
        long long begun = 0;
        for (CFootPrint* fp : twoPin) {
            progress.Set(begun++, static_cast<long long>(twoPin.size()));
            fp->stopSearch = 0;
            const int old = fp->tolerance;
            if (old != tolerance) {
                fp->tolerance = tolerance;
                // The symmetry angle is reset whenever the tolerance changes, here and when the
                // old one returns, so that a value found under one tolerance is not used under the
                // other.
                fp->symmetryAngle = -1;
            }
            if (top)
                CollectTwoPinCandidatesOnLayer(*fp, *top, tolerance, set, silk);
            if (bottom && !fp->stopSearch) {
                // Bottom pads are matched against the mirrored footprint unless SqueegeeView is
                // set. The mirroring is undone right after the search, before the next footprint
                // or an early return.
                const bool mirror = !GetEnvironment().SqueegeeView;
                if (mirror)
                    fp->MirrorPins(true);
                CollectTwoPinCandidatesOnLayer(*fp, *bottom, tolerance, set, silk);
                if (mirror)
                    fp->MirrorPins(false);
            }
            if (old != tolerance) {
                fp->tolerance = old;
                fp->symmetryAngle = -1;
            }
            // Tested after tolerance and mirroring are back in place. Emptying the work list
            // leaves the caller no further footprint to search.
            if (fp->stopSearch) {
                work.clear();
                cancelled = true;
                return 0;
            }
        }
    }
    return set.Empty() ? 0 : TwoPinPhase2(set, design, errors);
}

// Footprint numbers, not pointers, so one deleted before the list is processed is simply not
// found.
std::vector<int>& DeferredOnePinFootprints()
{
    static CSessionValue<std::vector<int>> v(SessionTier::Domain, "assembly.deferredOnePinFootprints");
    return *v;
}

int ProcessDeferredOnePinFootprints(CLayerTable& design, CAnalysisErrorList* errors)
{
    // Taken over and cleared first, so the list is used up even when no library is there to search
    // with.
    std::vector<int> numbers = std::move(DeferredOnePinFootprints());
    DeferredOnePinFootprints().clear();
    CFootPrintLibrary* library = FindFootPrintLibrary(design);
    if (!library || numbers.empty())
        return 0;
    int made = 0;
    for (CLayer* layer : {design.FindLayerByType(LT_TOP), design.FindLayerByType(LT_BOTTOM)}) {
        if (!layer)
            continue;
        CFlashIndex index(layer, true);
        // Earlier numbers are searched first and so have the first claim on a pad. The footprints'
        // own tolerances apply, not one given for the run.
        for (int n : numbers) {
            CFootPrint* fp = library->FindFootPrintById(n);
            if (!fp || fp->deleted || fp->GetPinCount() != 1)
                continue;
            FootprintSearch search{design, index, fp->tolerance, errors, TwoPinRunSwitches().doNotPrompt, nullptr};
            made += IdentifyOnLayer(*fp, search);
        }
    }
    return made;
}

// The searches pass over flashes with a part number of 0 or more, so a pad naming a part that no
// longer exists would stay out of reach. Top and bottom copper are walked and such pads set back
// to -1; the number freed is returned.
int ReleaseStalePartPads(CLayerTable& design)
{
    int freed = 0;
    for (CLayer* layer : {design.FindLayerByType(LT_TOP), design.FindLayerByType(LT_BOTTOM)}) {
        if (!layer)
            continue;
        const int64_t count = layer->GetSlotCount();
        for (int64_t i = 0; i < count; ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
                continue;
            auto* flash = static_cast<CDbFlash*>(slot->item);
            if (flash->GetPartId() >= 0 && !design.FindPartBlock(flash->GetPartId())) {
                flash->SetPartId(-1);
                ++freed;
            }
        }
    }
    if (freed > 0)
        AddLogLine("Part Identification: " + std::to_string(freed) +
                       " pads named a part the design no longer holds; they are free again.",
                   LOG_INFORMATION);
    return freed;
}

// Returns 1 when the parts are to be associated, 2 to go on, and 3 to cancel. With no such parts
// it gives 2 without asking.
int AskUnassociatedParts(CLayerTable& design)
{
    // The numbers are gathered before anything is deleted, since deleting while walking the
    // design's part list would change it underfoot.
    std::vector<int32_t> ids;
    for (CPartBlock* part : design.GetPartBlocks())
        if (part && part->Unassociated)
            ids.push_back(part->Id);
    if (ids.empty())
        return 2;
    MessageRequest request;
    request.caption = "Unassociated Part Processing";
    request.text = "There are " + std::to_string(ids.size()) + " unassociated parts, what should be done with them?";
    request.buttons = MsgButtons::Custom;
    request.icon = MsgIcon::Question;
    request.customButtons = {"Associate", "Delete", "Ignore", "Cancel"};
    // Nobody to answer (no window, nothing scripted): the parts are left as they are.
    request.defaultAnswer = 2;
    switch (ShowMessage(request).answer) {
    case 6:
        return 1;
    case 7:
        for (int32_t id : ids)
            design.DeletePartBlockById(id);
        AddLogLine("Part Identification: " + std::to_string(ids.size()) + " unassociated parts deleted.",
                   LOG_INFORMATION);
        return 2;
    case 2:
        return 2;
    // Cancel ends here, and so does any reply that is none of the other three buttons.
    default:
        return 3;
    }
}

// Sorts each side by CompareTwoPinCandidates. The sort is stable, so candidates it ranks equal
// keep the order in which they were found.
void SortCandidateLists(CFP2PinsSet& set, const CLayerTable& design)
{
    for (std::vector<CFP2Pins>* list : {&set.top, &set.bottom})
        if (list->size() >= 2)
            std::stable_sort(list->begin(), list->end(), [&](const CFP2Pins& a, const CFP2Pins& b) {
                return CompareTwoPinCandidates(a, b, design);
            });
}
