/*
 * Decides whether a flash's aperture can be the pad of a footprint pin, and at which turns. Corner
 * treatments are reduced to four-bit masks that can be turned and mirrored; these, the symmetry
 * step and the normalised rotation feed NextPadRotation, which proposes one angle per call. The
 * CPin tests then compare pad and flash, by sizes for plain standard pads and by outlines for
 * custom or mirrored ones. Two pieces of state outlive a call: the divisor of the round-pad walk,
 * reset by a first call, and the table of remembered shape results, present while a CShapeMatchRun
 * lives.
 */
#include "assembly/footprints/PadApertures.h"

#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/IdentificationSettings.h"
#include "core/Session.h"
#include "fab/PolyMeasures.h"
#include "model/DbItem.h"

namespace {

constexpr int kPadFullTurn = 360000;
// Two pads whose sizes or corner sizes differ by at most this are the same pad.
constexpr int kPadSlack = 20;

// Brings an angle into 0 to 359999. The remainder keeps the sign of its operand, so -90000 needs
// the full turn added to give 270000. The wide parameter lets callers add and subtract int angles
// without overflow.
int ReduceTurn(long long a)
{
    long long r = a % kPadFullTurn;
    return static_cast<int>(r < 0 ? r + kPadFullTurn : r);
}

// Mask bits 0 to 3 stand for lower left, upper left, lower right and upper right.
struct CornerInfo {
    int kind = 0;
    std::uint32_t mask = 0;
    int size = 0;
    bool reported = false;
};

CornerInfo ReadCorners(const CAperture& ap)
{
    CornerInfo c;
    c.reported = ap.GetCorners(c.kind, c.mask, c.size);
    // Clears whatever a failed call may have written, so that tests looking at kind, mask and size
    // alone see an untreated pad.
    if (!c.reported)
        c = CornerInfo{};
    return c;
}

// Treated for the angle test: rounded or chamfered with a mask and a size.
bool TreatedForAngle(const CornerInfo& c)
{
    // Any size but zero counts here, while HasCornerTreatment wants more than 20: a corner of size
    // 10 is treated for the angle test and plain for the other.
    return (c.kind == AP_CORNER_ROUNDED || c.kind == AP_CORNER_CHAMFERED) && c.mask != 0 && c.size != 0;
}

int CountCornerBits(std::uint32_t mask)
{
    int n = 0;
    for (int i = 0; i < 4; ++i)
        n += (mask >> i) & 1u;
    return n;
}

// Two treated corners side by side (masks 3, 5, 10, 12) against across (6, 9).
bool AdjacentCornerPair(std::uint32_t mask) { return (mask & 15u) != 6u && (mask & 15u) != 9u; }

// The step of the treated corners: every corner 90000 on a square, 180000 otherwise; two
// opposite corners 180000; anything else repeats only after a full turn.
int CornerStep(std::uint32_t mask, bool square)
{
    mask &= 15u;
    if (mask == 15u)
        return square ? 90000 : 180000;
    // A half turn swaps bits 1 and 2 as well as 0 and 3, so 6 and 9 map onto themselves; a quarter
    // turn makes 6 into 9, which is why even a square does not get 90000.
    if (mask == 6u || mask == 9u)
        return 180000;
    return kPadFullTurn;
}

int CountParameter(const CAperture& ap)
{
    if (ap.GetShapeType() == ApShapeThermal)
        return static_cast<const CApThermal&>(ap).GetSpokeCount();
    return 0;
}

bool IsRegularOctagon(const CAperture& ap)
{
    return ap.GetShapeType() == ApShapeOctagon && static_cast<const CApOctagon&>(ap).IsRegular();
}

int CustomDefinition(const CAperture& ap)
{
    return ap.GetShapeType() == ApShapeCustom ? static_cast<const CApCustom&>(ap).GetDefinitionIndex() : -1;
}

// The aperture's outline against the other's, within the tolerance.
bool OutlinesMatch(const CAperture& a, const CAperture& b, int tolerance)
{
    CAperture& x = const_cast<CAperture&>(a);
    CAperture& y = const_cast<CAperture&>(b);
    return IsEquivalentWithin(x.GetOutline(), y.GetOutline(), tolerance);
}

// The turn g, in quarter turns, under which the other's outline lies on the first's; false when
// none does.
bool OutlineMatchAngle(const CAperture& a, const CAperture& b, int tolerance, int& angle)
{
    // Quarter turns are tried upwards from 0 and the first fit wins, so a result of 0 means the
    // outlines agree unturned. On failure angle is left untouched.
    for (int g = 0; g < kPadFullTurn; g += 90000) {
        // The turn is put on a clone so that the caller's aperture keeps its rotation.
        std::unique_ptr<CAperture> turned(b.Clone());
        if (!turned)
            return false;
        turned->SetRotation(ReduceTurn(static_cast<long long>(b.GetRotation()) + g));
        if (OutlinesMatch(a, *turned, tolerance)) {
            angle = g;
            return true;
        }
    }
    return false;
}

bool WithinSlack(int a, int b, int slack) { return std::abs(static_cast<long long>(a) - b) <= slack; }

// The round-pad divisor of the rotation walk: one walk at a time, started again by each first call.
int& RoundDivisor()
{
    static CSessionValue<int> v(SessionTier::Domain, "assembly.roundPadDivisor", 1);
    return *v;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// corners

bool HasCornerTreatment(const CAperture& ap)
{
    const CornerInfo c = ReadCorners(ap);
    return c.reported && c.kind > 1 && c.mask != 0 && c.size > kPadSlack;
}

bool IsPartlyCornerTreated(const CAperture& ap)
{
    const CornerInfo c = ReadCorners(ap);
    return (c.kind == AP_CORNER_ROUNDED || c.kind == AP_CORNER_CHAMFERED) && c.size != 0 && (c.mask & 15u) != 0 &&
           (c.mask & 15u) != 15u;
}

bool HasNoPartialCornerTreatment(const CAperture& ap)
{
    const CornerInfo c = ReadCorners(ap);
    return !(c.reported && c.size != 0 && c.kind > 1 && (c.mask & 15u) != 0 && (c.mask & 15u) != 15u);
}

bool GetRectangleCorners(const CAperture& ap, int& kind, std::uint32_t& mask, int& size)
{
    if (ap.GetShapeType() != ApShapeRectangle)
        return false;
    // The three outputs are written on success alone, so a caller's starting values survive a
    // false result.
    const CornerInfo c = ReadCorners(ap);
    if (!c.reported || c.kind == AP_CORNER_PLAIN || c.size == 0 || c.mask == 0)
        return false;
    kind = c.kind;
    mask = c.mask;
    size = c.size;
    return true;
}

bool CornersMatch(const CAperture& a, const CAperture& b)
{
    // Corners of size 20 or less count as untreated, so a pad with size 15 matches one with plain
    // corners.
    const bool ta = HasCornerTreatment(a), tb = HasCornerTreatment(b);
    if (!ta && !tb)
        return true;
    if (ta != tb)
        return false;
    const CornerInfo ca = ReadCorners(a), cb = ReadCorners(b);
    return ca.kind == cb.kind && ca.mask == cb.mask && WithinSlack(ca.size, cb.size, kPadSlack);
}

std::uint32_t RotateCornerFlags(std::uint32_t flags, int angle)
{
    // The angle is rounded to a quarter: 45000 still leaves the mask alone, 45001 turns it once
    // and 135000 turns it twice. At 90000 mask 1, the lower left corner, becomes 4, the lower
    // right. Bits above the fourth are lost in a turn but kept without one, so callers comparing
    // masks cut them to four bits first.
    const int a = ReduceTurn(angle);
    const auto bit = [&](int i) { return (flags >> i) & 1u; };
    if (a >= 45001 && a <= 134999)
        return bit(1) | (bit(3) << 1) | (bit(0) << 2) | (bit(2) << 3);
    if (a >= 135000 && a <= 224999)
        return bit(3) | (bit(2) << 1) | (bit(1) << 2) | (bit(0) << 3);
    if (a >= 225000 && a <= 314999)
        return bit(2) | (bit(0) << 1) | (bit(3) << 2) | (bit(1) << 3);
    return flags;
}

std::uint32_t MirrorCornerFlags(std::uint32_t flags)
{
    // Left and right corners change places: lower left with lower right, upper left with upper right.
    const auto bit = [&](int i) { return (flags >> i) & 1u; };
    // Mask 1 becomes 4 and mask 6 becomes 9; applying it twice gives the first mask back.
    return bit(2) | (bit(3) << 1) | (bit(0) << 2) | (bit(1) << 3) | (flags & ~15u);
}

bool CornersAgreeAt(const CAperture& pin, const CAperture& flash, int angle)
{
    const CornerInfo p = ReadCorners(pin), f = ReadCorners(flash);
    const bool tp = TreatedForAngle(p), tf = TreatedForAngle(f);
    // Without treated corners on either pad the angle has nothing to decide; with them on one pad
    // alone no angle can help.
    if (!tp && !tf)
        return true;
    if (tp != tf)
        return false;
    const bool mp = pin.IsMirrored(), mf = flash.IsMirrored();
    if (mp == mf)
        return (f.mask & 15u) == RotateCornerFlags(p.mask & 15u, angle);
    // Turning and mirroring cannot change places. For pin mask 1 at 90000, a mirrored flash must
    // have mask 1 (turned to 4, then mirrored back to 1), while a mirrored pin needs flash mask 8
    // (mirrored to 4, then turned to 8).
    if (mf)
        return MirrorCornerFlags(f.mask & 15u) == RotateCornerFlags(p.mask & 15u, angle);
    return (f.mask & 15u) == RotateCornerFlags(MirrorCornerFlags(p.mask & 15u), angle);
}

// ---------------------------------------------------------------------------------------
// symmetry and rotations

int GetSymmetryStep(const CAperture& ap)
{
    const bool square = ap.GetWidth() == ap.GetHeight();
    switch (ap.GetShapeType()) {
    case ApShapeRound:
        // A round pad fits at any turn, so this is just a step size. NextPadRotation uses it when
        // the flash is not round, which gives eight angles; two round pads take the halving walk
        // instead.
        return 45000;
    case ApShapeSquare:
        return 90000;
    case ApShapeRectangle:
        // Treated corners can break the symmetry of the bare rectangle, so they decide before its
        // sides do: a square with one treated corner repeats after a full turn, not after 90000.
        if (HasCornerTreatment(ap))
            return CornerStep(ReadCorners(ap).mask, square);
        return square ? 90000 : 180000;
    case ApShapeOblong:
    case ApShapeHexagon:
    case ApShapeButterFly:
        return 180000;
    case ApShapeOctagon:
        return IsRegularOctagon(ap) ? 90000 : 180000;
    case ApShapeThermal:
    case ApShapeDonut:
        if (HasCornerTreatment(ap))
            return CornerStep(ReadCorners(ap).mask, square);
        if (ap.GetShapeType() == ApShapeDonut)
            return square ? 90000 : 180000;
        return CountParameter(ap) < 2 ? 90000 : 180000;
    case ApShapeDiamond:
    case ApShapeEllipse:
    case ApShapeCustom:
        return square ? 90000 : 180000;
    default:
        return kPadFullTurn;
    }
}

int GetNormalisedRotation(const CAperture& ap)
{
    const int r = ap.GetRotation();
    if (!ap.IsMirrored())
        return r;
    // Mirroring reverses the sense of the turn and adds half a turn: 30000 becomes 150000 and
    // 300000 becomes 240000. A rotation from 0 to 359999 stays in that range.
    return r <= 180000 ? 180000 - r : kPadFullTurn - (r - 180000);
}

bool NextPadRotation(const CAperture& pin, const CAperture& flash, int& angle, bool first)
{
    if (pin.GetShapeType() != ApShapeRound || flash.GetShapeType() != ApShapeRound) {
        // A quarter turn is the start when the pin's width is nearer the flash's height than its
        // width. For a 600 x 200 pin and a 200 x 600 flash the differences are 0 and 400, so q is
        // 90000; a tie, as on a square flash, gives 0.
        int q = std::abs(static_cast<long long>(pin.GetWidth()) - flash.GetHeight()) <
                        std::abs(static_cast<long long>(pin.GetWidth()) - flash.GetWidth())
                    ? 90000
                    : 0;
        // Sizes cannot tell a pad from itself turned by half, but partly treated corners can. If
        // neither of the two turns brings the corners together there is no rotation to offer, even
        // on the first call.
        if (IsPartlyCornerTreated(pin) && !CornersAgreeAt(pin, flash, q)) {
            q = (q + 180000) % kPadFullTurn;
            if (!CornersAgreeAt(pin, flash, q))
                return false;
        }
        // Worked out afresh at each call, because it is both the first angle and the mark at which
        // the walk ends. The caller must therefore hand back the angle it was given. With h at 0
        // and a step of 90000 the walk gives 0, 90000, 180000 and 270000, then returns false.
        const int h = ReduceTurn(static_cast<long long>(q) + GetNormalisedRotation(flash) - GetNormalisedRotation(pin));
        if (first) {
            angle = h;
            return true;
        }
        angle = ReduceTurn(static_cast<long long>(angle) + GetSymmetryStep(pin));
        return angle != h;
    }
    int& n = RoundDivisor();
    if (first) {
        n = 1;
        angle = 0;
        return true;
    }
    // Moving on by two steps skips the angles of coarser passes. The walk runs 0; 180000; 90000,
    // 270000; 45000, 135000, 225000, 315000; and so on, without repeating an angle.
    const long long next = static_cast<long long>(angle) + 2LL * (kPadFullTurn / n);
    if (next < kPadFullTurn) {
        angle = static_cast<int>(next);
        return true;
    }
    // Every angle of this step is done: halve it, unless it would fall below the smallest one.
    if (n > kPadFullTurn / 2)
        return false;
    n *= 2;
    // The check before the doubling keeps n at or below 360000, so the step is at least 1 even
    // with a setting of 0. With the default 2000 the last pass has n at 128 and a step of 2812;
    // 256 would give 1406 and ends the walk.
    const int step = kPadFullTurn / n;
    if (step < GetMinRoundApAngleIncrement())
        return false;
    angle = step;
    return true;
}

bool PointsMatch(const TPt<int>& a, const TPt<int>& b, bool swapped)
{
    const int bx = swapped ? b.y : b.x, by = swapped ? b.x : b.y;
    return WithinSlack(a.x, bx, kPadSlack) && WithinSlack(a.y, by, kPadSlack);
}

// ---------------------------------------------------------------------------------------
// pin against flash

namespace {

// The pin's pad as placed; the unplaced pad while the placed one is not known.
const CAperture* PinPad(const CPin& pin, const CApertureList& apertures)
{
    // Null when neither index is set, which callers have to test before using the pad. The
    // aperture still belongs to the list.
    const int d = pin.placedAperture != -1 ? pin.placedAperture : pin.aperture;
    return d == -1 ? nullptr : apertures.GetAt(d);
}

bool IsStandardPad(const CAperture& ap) { return !ap.IsCustom() && !ap.IsMirrored(); }

// Width against width and height against height, or crossed at a quarter turn, each strictly
// within the tolerance.
bool SizesAgreeAt(const CAperture& pin, const CAperture& flash, int angle, int tolerance)
{
    // The turn between the two pads' own axes, since width and height are compared along those
    // axes. With both rotations 0 and an angle of 90000, a 600 x 200 pin is held against a 200 x
    // 600 flash crossed, as 600 with 600 and 200 with 200.
    const int d = ReduceTurn(static_cast<long long>(angle) + pin.GetRotation() - flash.GetRotation());
    if (!CornersAgreeAt(pin, flash, d))
        return false;
    const bool crossed = (d >= 45001 && d <= 134999) || (d >= 225001 && d <= 314999);
    const int fw = crossed ? flash.GetHeight() : flash.GetWidth();
    const int fh = crossed ? flash.GetWidth() : flash.GetHeight();
    // The comparison is strict, so a tolerance of 0 accepts nothing, not even equal sizes.
    return std::abs(static_cast<long long>(pin.GetWidth()) - fw) < tolerance &&
           std::abs(static_cast<long long>(pin.GetHeight()) - fh) < tolerance;
}

// The apertures by address, checked against their shape (with the mirror), size and turn so that
// an aperture changed in place is not answered from an old result.
using ShapeMatchKey = std::tuple<const CAperture*, const CAperture*, int, int, int, int, int, int, int, int, int, int>;
// Points to the results of the innermost living CShapeMatchRun, which owns them; null outside a
// run, when each test is computed.
std::map<ShapeMatchKey, bool>* g_shapeMatches = nullptr;

ShapeMatchKey MakeShapeMatchKey(const CAperture& pin, const CAperture& flash, int angle, int tolerance)
{
    // Shape and mirror share one number, twice the shape plus one if mirrored, so different pairs
    // cannot collide. The key is ordered: pin and flash exchanged make a separate entry.
    return {&pin,
            &flash,
            angle,
            tolerance,
            static_cast<int>(pin.GetShapeType()) * 2 + (pin.IsMirrored() ? 1 : 0),
            pin.GetWidth(),
            pin.GetHeight(),
            pin.GetRotation(),
            static_cast<int>(flash.GetShapeType()) * 2 + (flash.IsMirrored() ? 1 : 0),
            flash.GetWidth(),
            flash.GetHeight(),
            flash.GetRotation()};
}

// The answer of test for the pair, from the run's results when a run is open.
template <class Test>
bool RememberedShapeMatch(const CAperture& pin, const CAperture& flash, int angle, int tolerance, Test test)
{
    if (!g_shapeMatches)
        return test();
    const ShapeMatchKey key = MakeShapeMatchKey(pin, flash, angle, tolerance);
    if (auto it = g_shapeMatches->find(key); it != g_shapeMatches->end())
        return it->second;
    // Refusals are remembered as well as matches, so a pair that failed is not compared again at
    // the same angle and tolerance.
    const bool matches = test();
    g_shapeMatches->emplace(key, matches);
    return matches;
}

// Outside any turn: the loose test, whatever the turn between the two pads.
constexpr int kOutlinesAnyTurn = std::numeric_limits<int>::min();

// The other's outline lies on the first's at some turn: a quarter turn of its own (definitions
// drawn in other orientations) or one of those from the first's turn (the same pad turned by any
// angle, as a pad of a part placed off the quarter turns).
bool OutlinesMatchAnyTurn(const CAperture& a, const CAperture& b, int tolerance)
{
    int g = 0;
    if (OutlineMatchAngle(a, b, tolerance, g))
        return true;
    // If the rotations differ by whole quarters, a second walk would repeat the four positions
    // just tried. With a at 30000 and b at 0 it is needed, and tries 30000, 120000, 210000 and
    // 300000.
    if (ReduceTurn(static_cast<long long>(a.GetRotation()) - b.GetRotation()) % 90000 == 0)
        return false;
    std::unique_ptr<CAperture> turned(b.Clone());
    if (!turned)
        return false;
    turned->SetRotation(a.GetRotation());
    return OutlineMatchAngle(a, *turned, tolerance, g);
}

// The true shape test: the flash turned back by the angle lies on the pin's pad. A mirrored
// aperture is turned before it is mirrored, so its outline turns against its rotation.
bool TrueShapeMatches(const CAperture& pin, const CAperture& flash, int angle, int tolerance)
{
    return RememberedShapeMatch(pin, flash, angle, tolerance, [&] {
        std::unique_ptr<CAperture> turned(flash.Clone());
        if (!turned)
            return false;
        // For a flash at 100000 and an angle of 30000 the clone is set to 70000, or to 130000 when
        // mirrored.
        const long long back = flash.IsMirrored() ? angle : -static_cast<long long>(angle);
        turned->SetRotation(ReduceTurn(static_cast<long long>(flash.GetRotation()) + back));
        // Boxes within the tolerance each way; then what one covers and the other not must go
        // when shrunk by half of it (shrinking by all of it took pads twice the tolerance apart).
        const TRct<int> a = const_cast<CAperture&>(pin).GetOutlineExtents(), b = turned->GetOutlineExtents();
        // Comparing the boxes first spares the polygon comparison for pads of clearly different
        // size.
        if (std::llabs(static_cast<long long>(a.Width()) - b.Width()) > tolerance ||
            std::llabs(static_cast<long long>(a.Height()) - b.Height()) > tolerance)
            return false;
        return OutlinesMatch(pin, *turned, tolerance / 2);
    });
}

}  // namespace

int CPin::GetApertureShape(const CApertureList& apertures) const
{
    // Looks at the unplaced aperture, whereas the match tests take the placed one through PinPad
    // when it is known. The result is -1 without an aperture.
    const CAperture* ap = aperture == -1 ? nullptr : apertures.GetAt(aperture);
    return ap ? static_cast<int>(ap->GetShapeType()) : -1;
}

bool CPin::HasRectangularPad(const CApertureList& apertures) const
{
    const int s = GetApertureShape(apertures);
    return s == ApShapeSquare || s == ApShapeRectangle || s == ApShapeOblong;
}

bool CPin::HasSizedAperture(const CApertureList& apertures) const
{
    CAperture* ap = aperture == -1 ? nullptr : apertures.GetAt(aperture);
    if (!ap)
        return false;
    const TRct<int> e = ap->GetOutlineExtents();
    // One side over 10 is enough, so a thin line still counts as sized.
    return e.Width() > 10 || e.Height() > 10;
}

bool CPin::ApertureMatches(const CApertureList& apertures, const CAperture& flash, int tolerance) const
{
    const CAperture* p = PinPad(*this, apertures);
    if (!p)
        return false;
    if (p->IsCustom() || flash.IsCustom()) {
        // A custom pad against a standard one is refused unless the setting allows it; two custom
        // pads are compared in either case.
        if (!GetCheckCustomsVsIntrinsics() && !(p->IsCustom() && flash.IsCustom()))
            return false;
        // The special angle keeps these any-turn answers apart from those TrueShapeMatches stores
        // for real angles in the same table. A custom pad goes first, so the other aperture is the
        // one cloned and turned.
        return RememberedShapeMatch(*p, flash, kOutlinesAnyTurn, tolerance, [&] {
            return p->IsCustom() ? OutlinesMatchAnyTurn(*p, flash, tolerance) : OutlinesMatchAnyTurn(flash, *p, tolerance);
        });
    }
    int pk = 0, fk = 0, ps = 0, fs = 0;
    std::uint32_t pm = 0, fm = 0;
    if (GetRectangleCorners(*p, pk, pm, ps)) {
        if (!GetRectangleCorners(flash, fk, fm, fs) || pk != fk || !WithinSlack(ps, fs, tolerance))
            return false;
        // No angle is known here, so masks may differ as long as a turn or mirror could bring them
        // together. Masks 3 and 5 pass, being two neighbouring corners each; 3 and 6 fail, as 6 is
        // a diagonal pair.
        if (pm != fm) {
            if (CountCornerBits(pm) != CountCornerBits(fm))
                return false;
            if (CountCornerBits(pm) == 2 && AdjacentCornerPair(pm) != AdjacentCornerPair(fm))
                return false;
        }
    } else if (GetRectangleCorners(flash, fk, fm, fs)) {
        return false;
    }
    // The family test is one-sided: a round, square, rectangular, oblong or bullet pin pad may go
    // on with a flash of another shape, while other pin pads need the same shape.
    const int ps2 = p->GetShapeType(), fs2 = flash.GetShapeType();
    const bool family = fs2 == ps2 || ps2 == ApShapeRound || ps2 == ApShapeSquare || ps2 == ApShapeRectangle ||
                        ps2 == ApShapeOblong || ps2 == ApShapeBullet;
    if (!family)
        return false;
    // One length per pad is compared, without regard to direction; MatchesFlashAperture adds the
    // test of both sides at the angle.
    return WithinSlack(const_cast<CAperture*>(p)->GetMaxSpan(), const_cast<CAperture&>(flash).GetMaxSpan(), tolerance);
}

bool CPin::CanMatchFlashAperture(const CApertureList& apertures, const CAperture& flash, int angle,
                                 int tolerance) const
{
    const CAperture* p = PinPad(*this, apertures);
    if (!p)
        return false;
    const int ps = p->GetShapeType(), fs = flash.GetShapeType();
    // Different standard shapes are refused without an outline comparison, except that squares and
    // rectangles may stand for each other.
    if (p->IsCustom() || flash.IsCustom() || (IsSquareOrRect(ps) && IsSquareOrRect(fs)) || ps == fs)
        return TrueShapeMatches(*p, flash, angle, tolerance);
    return false;
}

bool CPin::MatchesFlashAperture(const CApertureList& apertures, const CAperture& flash, int angle,
                                int tolerance) const
{
    const CAperture* p = PinPad(*this, apertures);
    if (!p)
        return false;
    // Two unmirrored standard pads are settled by their numbers, which avoids cloning and
    // comparing polygons. The angle enters through SizesAgreeAt, as ApertureMatches ignores it.
    if (IsStandardPad(*p) && IsStandardPad(flash))
        return ApertureMatches(apertures, flash, tolerance) && SizesAgreeAt(*p, flash, angle, tolerance);
    return TrueShapeMatches(*p, flash, angle, tolerance);
}

bool CPin::MatchAperture(const CApertureList& apertures, const CAperture* other, int tolerance, int* rotation,
                         bool exact) const
{
    const CAperture* p = PinPad(*this, apertures);
    if (!p || !other || p->GetShapeType() != other->GetShapeType())
        return false;
    int rot = 0;
    bool ok = false;
    if (p->IsCustom()) {
        const int pd = CustomDefinition(*p), od = CustomDefinition(*other);
        // A shared definition saves the outline comparison. An exact match with unequal rotations
        // still goes on to it, because a symmetrical outline may coincide unturned.
        if (pd != -1 && pd == od && (!exact || p->GetRotation() == other->GetRotation())) {
            rot = exact ? 0 : ReduceTurn(static_cast<long long>(p->GetRotation()) - other->GetRotation());
            ok = true;
        } else {
            int g = 0;
            ok = OutlineMatchAngle(*p, *other, tolerance, g) && (!exact || g == 0);
            rot = ReduceTurn(-static_cast<long long>(g));
        }
    } else if (CornersMatch(*p, *other)) {
        // Standard pads are compared with the fixed slack of 20; the tolerance argument serves the
        // outlines of custom pads.
        TPt<int> s1, s2;
        int r1 = 0, r2 = 0;
        p->GetCanonicalSize(s1, r1);
        other->GetCanonicalSize(s2, r2);
        if (exact) {
            ok = r1 == r2 && WithinSlack(s1.x, s2.x, kPadSlack) && WithinSlack(s1.y, s2.y, kPadSlack);
            rot = 0;
        } else if (WithinSlack(s1.x, s2.x, kPadSlack) && WithinSlack(s1.y, s2.y, kPadSlack)) {
            ok = true;
            rot = ReduceTurn(static_cast<long long>(r1) - r2);
        } else if (WithinSlack(s1.x, s2.y, kPadSlack) && WithinSlack(s1.y, s2.x, kPadSlack)) {
            ok = true;
            // The sides agree crosswise, so a quarter turn is added: 600 x 200 against 200 x 600,
            // both at turn 0, gives 90000.
            rot = ReduceTurn(static_cast<long long>(r1) - r2 + 90000);
        }
    }
    // The caller may pass null for the rotation, and its value is unchanged when there is no
    // match.
    if (ok && rotation)
        *rotation = rot;
    return ok;
}

bool CPin::MatchesPinAperture(const CApertureList& apertures, const CPin& other, int tolerance, int* rotation,
                              bool exact) const
{
    // If the other pin has no pad a null goes in, which MatchAperture answers with false.
    return MatchAperture(apertures, PinPad(other, apertures), tolerance, rotation, exact);
}

TPt<int> GetFlashSizeAt(const CDbItem& flash, int angle)
{
    const int d = flash.GetDCodeValue();
    CApertureList* list = flash.GetApertureList();
    CAperture* ap = d >= 0 && list ? list->GetAt(d) : nullptr;
    if (!ap)
        return TPt<int>(0, 0);
    if (ap->GetRotation() == 0 && ReduceTurn(angle) == 0)
        return TPt<int>(ap->GetWidth(), ap->GetHeight());
    std::unique_ptr<CAperture> turned(ap->Clone());
    if (!turned)
        return TPt<int>(0, 0);
    turned->SetRotation(ReduceTurn(static_cast<long long>(ap->GetRotation()) + angle));
    // The box can exceed the pad's own sides: a 100 x 100 square turned by 45000 measures about
    // 141 each way.
    const TRct<int> box = turned->GetOutlineExtents();
    return TPt<int>(box.Width(), box.Height());
}

CShapeMatchRun::CShapeMatchRun() : m_previous(g_shapeMatches), m_results(new std::map<ShapeMatchKey, bool>)
{
    // The enclosing run's table was saved in m_previous beforehand, so runs can nest; an inner one
    // starts empty.
    g_shapeMatches = static_cast<std::map<ShapeMatchKey, bool>*>(m_results);
}

CShapeMatchRun::~CShapeMatchRun()
{
    // The cast back to the real type is needed for the map's destructor to run. Nested runs must
    // end in the reverse order of their start, as scoped objects do, or the pointer restored next
    // would name a deleted table.
    delete static_cast<std::map<ShapeMatchKey, bool>*>(m_results);
    g_shapeMatches = static_cast<std::map<ShapeMatchKey, bool>*>(m_previous);
}
