// The block output of the Gerber writer: records of flashes, draws, arcs and polygons, formatted
// in the export format (codes, coordinates, zero suppression, modal output, regions, quadrant
// modes and the net and user-data comments).
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "fab/PolyListItems.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/DataCode.h"
#include "io/gerber/GerberOutput.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"

namespace {

constexpr int kFullTurn = 360000;
// "00" to "99", for two digits a step.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
// Digits of a coordinate at most (the format's digits are clamped to it), and the longest block
// before its terminator: a G code, four coordinates with sign and letter, a D code.
constexpr int kMaxCoordinateWidth = 40;
constexpr size_t kMaxBlockChars = 256;

// Decimal digits of n (1 for zero): from its bit length (times log10(2) as 1233 / 4096), less one
// when n lies below the power of ten that estimate reaches.
int DigitCount(unsigned long long n)
{
    static constexpr unsigned long long kTens[] = {1ULL,
                                                   10ULL,
                                                   100ULL,
                                                   1000ULL,
                                                   10000ULL,
                                                   100000ULL,
                                                   1000000ULL,
                                                   10000000ULL,
                                                   100000000ULL,
                                                   1000000000ULL,
                                                   10000000000ULL,
                                                   100000000000ULL,
                                                   1000000000000ULL,
                                                   10000000000000ULL,
                                                   100000000000000ULL,
                                                   1000000000000000ULL,
                                                   10000000000000000ULL,
                                                   100000000000000000ULL,
                                                   1000000000000000000ULL,
                                                   10000000000000000000ULL};
    n |= 1;  // the same count (a power of ten above 1 is even), and zero counts as 1
    const int bits = 64 - __builtin_clzll(n);
    const int t = (bits * 1233) >> 12;
    return t + 1 - (n < kTens[t] ? 1 : 0);
}
static_assert(12 + 4 * (2 + kMaxCoordinateWidth) + 12 <= kMaxBlockChars, "a block fits its buffer");

// A length in database units as the export's units show it ("1.2500 in", "3.175 mm").
std::string DesignLength(double value, bool metric)
{
    char text[64];
    std::snprintf(text, sizeof text, metric ? "%.4f mm" : "%.5f in", metric ? value / 100000.0 : value / 2540000.0);
    return text;
}

bool Leading(const tagFILEFORMAT& f) { return f.zeroSuppression == kZeroLeading; }

// "0000" to "9999" as four characters in one word, the first in the lowest byte.
constexpr std::array<uint32_t, 10000> kFourDigits = [] {
    std::array<uint32_t, 10000> t{};
    for (uint32_t v = 0; v < 10000; ++v)
        t[v] = (0x30u + v / 1000) | (0x30u + v / 100 % 10) << 8 | (0x30u + v / 10 % 10) << 16 | (0x30u + v % 10) << 24;
    return t;
}();

// The eight decimal digits of v (below 10^8, leading zeros included) as characters, the first in
// the lowest byte: its two halves of four digits from the table.
inline uint64_t EightDigits(uint32_t v)
{
    const uint32_t high = v / 10000;
    return kFourDigits[high] | static_cast<uint64_t>(kFourDigits[v - high * 10000]) << 32;
}
static_assert(std::endian::native == std::endian::little, "digits stored lowest byte first");

}  // namespace

void CGerberWriter::ResetBlockState()
{
    m_lastD = -1;
    m_lastNet = 0;
    m_lastX = LLONG_MIN;
    m_lastY = LLONG_MIN;
    m_lastMode = 0;
    m_lastDFunc = 0;
    m_multiQuadrant = false;
    m_regionOpen = false;
    m_fireArcSeen = false;
    m_quadrantUsed = true;
}

char* CGerberWriter::PutCode(char* out, int n) const
{
    // G01 and D01 lose their leading zero with Leading suppression.
    if (n >= 0 && n < 100) {
        if (n >= 10 || !Leading(m_format))
            *out++ = static_cast<char>('0' + n / 10);
        *out++ = static_cast<char>('0' + n % 10);
        return out;
    }
    char buf[16];
    const int len = std::snprintf(buf, sizeof buf, Leading(m_format) ? "%d" : "%02d", n);
    const size_t size = std::min(static_cast<size_t>(std::max(len, 0)), sizeof buf - 1);
    std::memcpy(out, buf, size);
    return out + size;
}

void CGerberWriter::SetUpBlockFormat()
{
    BlockFormat& b = m_blockFormat;
    const int n = m_format.decimalDigits;
    constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    b.inch = !m_format.IsMetric();
    b.plain = n >= 0 && n <= 6;
    if (b.plain)
        b.divisor = b.inch ? kPowers[6 - n] : (n <= 5 ? kPowers[5 - n] : 0.1);
    b.width = std::clamp(m_format.integerDigits + m_format.decimalDigits, 0, kMaxCoordinateWidth);
    static_assert(kTerminatorMax <= sizeof b.terminator, "a terminator fits");
    b.terminatorSize = std::min(m_terminator.size(), sizeof b.terminator);
    std::memcpy(b.terminator, m_terminator.data(), b.terminatorSize);
}

[[gnu::always_inline]] inline long long CGerberWriter::OutputUnits(double value) const
{
    const BlockFormat& b = m_blockFormat;
    if (!b.plain)
        return ToOutputUnits(value, m_format.IsMetric(), m_format.decimalDigits);
    // The same divisions as ToOutputUnits, in the same order, so the same roundings.
    return RoundOutputUnits(b.inch ? value / 2.54 / b.divisor : value / b.divisor);
}

[[gnu::always_inline]] inline char* CGerberWriter::PutCoordinate(char* out, long long v) const
{
    // The digits padded with zeros to the format's width ("%0*lld", the sign counted besides),
    // less the suppressed zeros; written straight to out.
    const int width = m_blockFormat.width;
    unsigned long long magnitude = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    int pad = 0;
    switch (m_format.zeroSuppression) {
    case kZeroNone:
        pad = width - DigitCount(magnitude);
        break;
    case kZeroTrailing:
        // Trailing zeros go, but the first character stays: zero is "0". The padding counts the
        // zeros that go.
        if (v == 0)
            break;
        pad = width - DigitCount(magnitude);
        // More digits than the format holds would read back as a smaller value.
        if (pad < 0)
            CoordinateTooWide(v);
        while (magnitude % 10 == 0)
            magnitude /= 10;
        break;
    default:
        break;
    }
    if (v < 0)
        *out++ = '-';
    if (pad <= 0 && magnitude < 100000000) {
        // Up to eight digits in one store; what lies past them is written over by what follows
        // or not used (the sign and the digits stay within the 41 characters).
        // The leading '0' characters are the low bytes that are 0x30; the last digit always stays
        // (bit 56 set): skip = 8 * (8 - digits).
        const uint64_t digits = EightDigits(static_cast<uint32_t>(magnitude));
        const int skip = __builtin_ctzll((digits ^ 0x3030303030303030ULL) | (1ULL << 56)) & ~7;
        const uint64_t shown = digits >> skip;
        std::memcpy(out, &shown, sizeof shown);
        return out + (8 - skip / 8);
    }
    for (; pad > 0; --pad)
        *out++ = '0';
    char* const end = out + DigitCount(magnitude);
    char* p = end;
    // Two digits a step, from the right.
    while (magnitude >= 100) {
        const size_t pair = static_cast<size_t>(magnitude % 100) * 2;
        magnitude /= 100;
        p -= 2;
        p[0] = kDigitPairs[pair];
        p[1] = kDigitPairs[pair + 1];
    }
    if (magnitude >= 10) {
        p[-2] = kDigitPairs[magnitude * 2];
        p[-1] = kDigitPairs[magnitude * 2 + 1];
    } else {
        p[-1] = static_cast<char>('0' + magnitude);
    }
    return end;
}

void CGerberWriter::CoordinateTooWide(long long v) const
{
    ThrowUnlessCalling();
    const int n = m_format.decimalDigits;
    char value[64];
    std::snprintf(value, sizeof value, "%.*f %s", std::clamp(n, 0, 6),
                  static_cast<double>(v) / std::pow(10.0, std::clamp(n, 0, 6)), m_format.IsMetric() ? "mm" : "in");
    const std::string text = "Layer \"" + m_layerName + "\": the coordinate " + value + " does not fit the format " +
        std::to_string(m_format.integerDigits) + "." + std::to_string(n) + " with trailing zeros suppressed.";
    throw CCommandAbortException(text.c_str(), "Error", MSGICON_STOP, LOG_ERROR);
}

void CGerberWriter::WidenIntegerDigits(CLayer& layer)
{
    if (m_format.zeroSuppression != kZeroTrailing)
        return;
    const TRct<int> e = layer.GetExtents(true);
    if (e.IsEmpty())
        return;
    // The box's corners placed as the items are bound what is written: absolute coordinates, and
    // in incremental mode the steps between them too.
    long long lo[2] = {LLONG_MAX, LLONG_MAX}, hi[2] = {LLONG_MIN, LLONG_MIN};
    for (const TPt<int>& corner :
         {TPt<int>(e.x1, e.y1), TPt<int>(e.x1, e.y2), TPt<int>(e.x2, e.y1), TPt<int>(e.x2, e.y2)}) {
        const TPt<double> d = PlacedPoint(corner);
        const long long xy[2] = {OutputUnits(d.x), OutputUnits(d.y)};
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], xy[a]);
            hi[a] = std::max(hi[a], xy[a]);
        }
    }
    unsigned long long most = 0;
    for (int a = 0; a < 2; ++a) {
        most = std::max({most, static_cast<unsigned long long>(std::llabs(lo[a])),
                         static_cast<unsigned long long>(std::llabs(hi[a]))});
        if (m_format.mode == kModeIncremental)
            most = std::max(most, static_cast<unsigned long long>(hi[a] - lo[a]));
    }
    const int digits = DigitCount(most);
    if (digits <= m_blockFormat.width)
        return;
    const int widened = digits - m_format.decimalDigits;
    AddLogLine("Layer \"" + layer.LyrName + "\": coordinates up to " + std::to_string(most) + " output units need " +
                   std::to_string(widened) + " integer digits; written with the format " + std::to_string(widened) +
                   "." + std::to_string(m_format.decimalDigits) + ".",
               LOG_WARNING);
    m_format.integerDigits = widened;
    SetUpBlockFormat();
}

TPt<double> CGerberWriter::PlacedPoint(const TPt<int>& p) const
{
    TPt<int> q = p;
    if (m_transform) {
        if (m_hasOffset)
            q = TPt<int>(q.x + m_offset.x, q.y + m_offset.y);
        m_transform->Transform(q);
    } else if (m_hasOffset) {
        q = TPt<int>(q.x + m_offset.x, q.y + m_offset.y);
    }
    return TPt<double>(static_cast<double>(q.x) + m_designOffset.x, static_cast<double>(q.y) + m_designOffset.y);
}

[[gnu::always_inline]] inline void CGerberWriter::PlaceBlockPoint(const TPt<int>& p, long long& x, long long& y)
{
    if (m_transform || m_hasOffset) {
        const TPt<double> d = PlacedPoint(p);
        x = OutputUnits(d.x);
        y = OutputUnits(d.y);
    } else {
        x = OutputUnits(static_cast<double>(p.x) + m_designOffset.x);
        y = OutputUnits(static_cast<double>(p.y) + m_designOffset.y);
    }
    if (m_format.mode == kModeIncremental) {
        const long long ax = x, ay = y;
        x -= m_prevX;
        y -= m_prevY;
        m_prevX = ax;
        m_prevY = ay;
    }
}

void CGerberWriter::PlacePoint(const TPt<int>& p, long long& x, long long& y) { PlaceBlockPoint(p, x, y); }

void CGerberWriter::WriteGerberBlock(const tagGERBEROUTREC& rec, bool circular)
{
    const bool exposes = (rec.flags & (kRecFlash | kRecDraw)) != 0;
    const bool region = (rec.flags & kRecRegion) != 0;
    if (m_format.nets && rec.net != m_lastNet && exposes) {
        // "-1" takes the reader back to no net.
        const std::string name = rec.net ? EscapeGerberText(StringPtr(rec.net), m_eob.empty() ? '*' : m_eob[0]) : "-1";
        Emit(m_commentCode + "_N" + name + m_terminator);
        m_lastNet = rec.net;
    }
    if (m_format.userData && rec.userData && exposes) {
        const char* text = StringPtr(rec.userData);
        if (text && *text)
            Emit(m_commentCode + "_U" + EscapeGerberText(text, m_eob.empty() ? '*' : m_eob[0]) + m_terminator);
    }
    if (m_regionOpen && !region) {
        Emit("G37" + m_terminator);
        m_regionOpen = false;
    }
    // A region draws no aperture: one of an undefined D-code is not selected (the file defines
    // nothing for it).
    if (rec.dcode != 0 && rec.dcode != m_lastD &&
        ((region ? IsDefinedAperture(rec.dcode) : exposes) || m_format.dialect == kDialectFire9000)) {
        if (m_regionOpen) {
            Emit("G37" + m_terminator);
            m_regionOpen = false;
        }
        Emit(std::string(m_format.gCommands ? "G54" : "") + "D" + std::to_string(MapDCode(rec.dcode)) + m_terminator);
        m_lastD = rec.dcode;
        m_lastMode = 0;
        m_lastDFunc = 0;
    }
    if (region && !m_regionOpen && (m_format.dialect == kDialectRS274D || m_format.dialect == kDialectRS274X)) {
        Emit("G36" + m_terminator);
        m_regionOpen = true;
    }

    // Codes and coordinates are bounded (kMaxCoordinateWidth digits), so the block and its
    // terminator fit the room taken; the block is formatted where it stays.
    char* const block = m_buffer.Reserve(kMaxBlockChars + sizeof m_blockFormat.terminator);
    char* p = block;
    const int mode = circular ? ((rec.flags & kRecClockwise) ? 2 : 3) : 1;
    if (mode == 1) {
        if (m_format.gCommands && (!m_format.modal || m_lastMode != 1)) {
            *p++ = 'G';
            p = PutCode(p, 1);
        }
    } else if (!m_format.modal || m_lastMode != mode) {
        *p++ = 'G';
        p = PutCode(p, mode == 2 ? 2 : 3);
    }
    m_lastMode = mode;

    const bool modal = m_format.modal != 0;
    bool writeX = true, writeY = true;
    if (m_format.mode == kModeIncremental) {
        writeX = !(modal && rec.x == 0);
        writeY = !(modal && rec.y == 0);
    } else {
        writeX = !(modal && rec.x == m_lastX);
        writeY = !(modal && rec.y == m_lastY);
        if (writeX)
            m_lastX = rec.x;
        if (writeY)
            m_lastY = rec.y;
    }
    if (writeX) {
        *p++ = 'X';
        p = PutCoordinate(p, rec.x);
    }
    if (writeY) {
        *p++ = 'Y';
        p = PutCoordinate(p, rec.y);
    }
    if (circular) {
        if (!(modal && rec.i == 0)) {
            *p++ = 'I';
            p = PutCoordinate(p, rec.i);
        }
        if (!(modal && rec.j == 0)) {
            *p++ = 'J';
            p = PutCoordinate(p, rec.j);
        }
    }
    const int dfunc = (rec.flags & kRecFlash) ? 3 : ((rec.flags & kRecDraw) ? 1 : 2);
    if ((!writeX && !writeY) || !modal || dfunc != m_lastDFunc || m_lastDFunc == 3) {
        *p++ = 'D';
        p = PutCode(p, dfunc);
    }
    m_lastDFunc = dfunc;
    // A block of nothing but its terminator is not written.
    const char first = p > block ? block[0] : m_terminator.c_str()[0];
    if (!m_eob.empty() && first == m_eob[0])
        return;
    if (m_writeFailed)
        DiskFull();
    const BlockFormat& bf = m_blockFormat;
    if (bf.terminatorSize <= 8)
        std::memcpy(p, bf.terminator, 8);
    else
        std::memcpy(p, bf.terminator, bf.terminatorSize);
    p += bf.terminatorSize;
    if (m_format.characterSet != kCharsetAscii)
        TranslateDataCode(block, p - block, kCharsetAscii, m_format.characterSet);
    m_buffer.SetEnd(p);
    // A helper thread keeps its range's text until the calling thread writes it.
    if (m_buffer.Size() >= kFlushSize && m_walkMode == WalkMode::Calling && !Flush())
        DiskFull();
}

bool CGerberWriter::IsArcDrawable(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool clockwise)
{
    const bool metric = m_format.IsMetric();
    const int n = m_format.decimalDigits;
    auto out = [&](const TPt<int>& p) {
        return TPt<long long>(ToOutputUnits(p.x, metric, n), ToOutputUnits(p.y, metric, n));
    };
    const TPt<long long> s = out(start), e = out(end), c = out(centre);
    if (s != e)
        return true;
    bool drawable = false;
    if (c != s) {
        if (start == end)
            drawable = true;
        else
            drawable = kFullTurn - std::abs(ArcSweepAngle(start, centre, end, clockwise)) < 181;
    }
    if (!drawable && !m_format.degenerateArcWarned) {
        if (m_walkMode == WalkMode::Helper)
            throw HelperCannot{};
        if (m_walkMode == WalkMode::Calling) {
            const char* text =
                "Degenerate Arc(s) exported as Draw(s). Verify precision of m.n setting is appropriate.";
            AddLogLine(text, LOG_WARNING);
            ShowMessage(48, "Warning", text);
        }
        m_format.degenerateArcWarned = true;
    }
    return drawable;
}

TPt<long long> CGerberWriter::RegionArcOffsets(const TPt<int>& start, const TPt<int>& centre,
                                               const TPt<int>& end) const
{
    // A region's arc is read back with its centre moved onto the bisector of its ends as written:
    // the centre on the output grid nearest the arc's own can land some units away along that
    // line. Of the grid centres around it the one whose refit comes back nearest is written.
    const bool metric = m_format.IsMetric();
    const int n = m_format.decimalDigits;
    const TPt<double> s = PlacedPoint(start), c = PlacedPoint(centre), e = PlacedPoint(end);
    const long long sx = ToOutputUnits(s.x, metric, n), sy = ToOutputUnits(s.y, metric, n);
    const long long ex = ToOutputUnits(e.x, metric, n), ey = ToOutputUnits(e.y, metric, n);
    const long long i0 = ToOutputUnits(c.x, metric, n) - sx, j0 = ToOutputUnits(c.y, metric, n) - sy;
    auto back = [metric, n](long long q) { return OutputUnitsToDb(q, metric, n); };
    const TPt<int> s2(back(sx), back(sy)), e2(back(ex), back(ey));
    auto clampInt = [](long long v) {
        return static_cast<int>(std::clamp(v, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
    };
    // How far the centre the reader refits lies from the arc's own, for offsets (i, j).
    auto error = [&](long long i, long long j) {
        const TPt<int> read(clampInt(static_cast<long long>(s2.x) + back(i)),
                            clampInt(static_cast<long long>(s2.y) + back(j)));
        const TPt<int> refit = RecentreArc(s2, read, e2);
        const double dx = refit.x - c.x, dy = refit.y - c.y;
        return dx * dx + dy * dy;
    };
    // The plain grid centre first: it stays on a tie.
    TPt<long long> best(i0, j0);
    double bestError = error(i0, j0);
    constexpr int kReach = 2;
    for (int dj = -kReach; dj <= kReach; ++dj)
        for (int di = -kReach; di <= kReach; ++di) {
            if (bestError == 0)
                return best;
            const double err = error(i0 + di, j0 + dj);
            if (err < bestError) {
                bestError = err;
                best = TPt<long long>(i0 + di, j0 + dj);
            }
        }
    return best;
}

void CGerberWriter::WriteFlashRecord(const CDbItem& flash)
{
    const bool fireQuiet = m_format.dialect == kDialectFire9000 && !m_format.HasFlag(kFmtFire9000Quadrants);
    if (!fireQuiet && MultiQuadrant()) {
        Emit("G74" + m_terminator);
        SetMultiQuadrant(false);
    }
    tagGERBEROUTREC rec;
    rec.flags = kRecLinear | kRecFlash;
    rec.dcode = flash.GetDCodeValue();
    rec.net = flash.GetNet();
    rec.userData = flash.GetUserData();
    PlaceBlockPoint(flash.GetLocation(), rec.x, rec.y);
    WriteGerberBlock(rec, false);
}

void CGerberWriter::WriteDrawOrArcRecord(const CDbItem& item, int prevKind, const TPt<int>& prevEnd)
{
    const TLine<int> seg = item.GetSegment();
    const TPt<int> start = seg.p1, end = seg.p2;
    bool arc = item.GetType() == ITEM_ARC;
    const CBaseArc* ba = arc ? GetBaseArc(&item) : nullptr;
    if (arc && (!ba || !IsArcDrawable(start, ba->GetCentre(), end, ba->IsClockwise())))
        arc = false;
    const bool fireQuiet = m_format.dialect == kDialectFire9000 && !m_format.HasFlag(kFmtFire9000Quadrants);
    const bool needMove = !((prevKind == ITEM_DRAW || prevKind == ITEM_ARC) && prevEnd == start);
    tagGERBEROUTREC move;
    move.flags = kRecLinear;
    move.dcode = item.GetDCodeValue();
    move.net = item.GetNet();
    move.userData = item.GetUserData();
    if (!arc && !fireQuiet && MultiQuadrant()) {
        Emit("G74" + m_terminator);
        SetMultiQuadrant(false);
    }
    if (needMove) {
        PlaceBlockPoint(start, move.x, move.y);
        WriteGerberBlock(move, false);
    }
    tagGERBEROUTREC rec = move;
    rec.flags = kRecDraw | (arc ? 0u : kRecLinear);
    if (arc) {
        if (ba->IsClockwise())
            rec.flags |= kRecClockwise;
        TPt<int> c = ba->GetCentre(), s = start;
        if (m_transform) {
            m_transform->Transform(c);
            m_transform->Transform(s);
        }
        rec.i = ToOutputUnits(static_cast<double>(c.x) - s.x, m_format.IsMetric(), m_format.decimalDigits);
        rec.j = ToOutputUnits(static_cast<double>(c.y) - s.y, m_format.IsMetric(), m_format.decimalDigits);
        if (fireQuiet) {
            if (!m_fireArcSeen) {
                Emit("G75" + m_terminator);
                m_fireArcSeen = true;
                SetMultiQuadrant(true);
            }
        } else if (!MultiQuadrant()) {
            Emit("G75" + m_terminator);
            SetMultiQuadrant(true);
        }
    }
    PlaceBlockPoint(end, rec.x, rec.y);
    WriteGerberBlock(rec, arc);
}

void CGerberWriter::WriteGerberPolygon(const CDbPoly& poly)
{
    const bool filled = poly.IsRaster();
    tagGERBEROUTREC base;
    base.dcode = poly.GetDCodeValue();
    base.net = poly.GetNet();
    base.userData = poly.GetUserData();
    if (filled && poly.GetVoidCount() > 0) {
        // A region's contour holds no voids: the polygon is cut, on the output grid, into pieces
        // whose contours run around the voids. The polygon operations run on the calling thread.
        ThrowUnlessCalling();
        ItemList pieces;
        const bool cut = ExposePolyVoids(poly, pieces, m_format.IsMetric(), m_format.decimalDigits);
        bool whole = cut;
        for (const auto& piece : pieces)
            if (!piece || piece->GetType() != ITEM_POLY || static_cast<const CDbPoly&>(*piece).GetVoidCount() > 0)
                whole = false;
        if (!whole) {
            const TRct<int> e = poly.GetExtents();
            const std::string text = "A filled polygon with " + std::to_string(poly.GetVoidCount()) + " voids at " +
                DesignLength(e.x1, m_format.IsMetric()) + ", " + DesignLength(e.y1, m_format.IsMetric()) +
                " could not be written as regions.";
            throw CCommandAbortException(text.c_str(), "Error", MSGICON_STOP, LOG_ERROR);
        }
        for (const auto& piece : pieces)
            if (const CPolygon* outline = static_cast<const CDbPoly&>(*piece).GetOutline())
                WriteContour(*outline, base, true);
        return;
    }
    if (!filled && WriteSweptOutline(poly))
        return;
    if (const CPolygon* outline = poly.GetOutline())
        WriteContour(*outline, base, filled);
    // An outline drawn with its aperture draws its voids' outlines too.
    if (!filled && poly.GetVoids())
        for (const auto& v : *poly.GetVoids())
            if (v)
                WriteContour(*v, base, false);
}

void CGerberWriter::WriteContour(const CPolygon& outline, const tagGERBEROUTREC& base, bool filled)
{
    if (outline.GetCount() == 0)
        return;
    const bool fireQuiet = m_format.dialect == kDialectFire9000 && !m_format.HasFlag(kFmtFire9000Quadrants);
    const uint32_t regionBit = filled ? kRecRegion : 0u;
    const int count = outline.GetCount();
    TPt<int> prev = outline.GetCrn(0).Loc();
    for (int k = 0; k < count; ++k) {
        const CPolyCrn& crn = outline.GetCrn(k);
        tagGERBEROUTREC rec = base;
        if (k == 0) {
            rec.flags = kRecLinear | regionBit;
            PlaceBlockPoint(crn.Loc(), rec.x, rec.y);
            WriteGerberBlock(rec, false);
            prev = crn.Loc();
            continue;
        }
        if (crn.IsArc()) {
            if (k + 1 >= count) {
                // An arc corner with no end: nothing to draw to.
                ThrowUnlessCalling();
                LogAssume(__FILE__, __LINE__);
                break;
            }
            const TPt<int> end = outline.GetCrn(k + 1).Loc();
            const bool cw = crn.IsCW();
            ++k;
            if (IsArcDrawable(prev, crn.Loc(), end, cw)) {
                rec.flags = kRecDraw | regionBit | (cw ? kRecClockwise : 0u);
                const TPt<long long> ij = RegionArcOffsets(prev, crn.Loc(), end);
                rec.i = ij.x;
                rec.j = ij.y;
                if (fireQuiet) {
                    if (!m_fireArcSeen) {
                        Emit("G75" + m_terminator);
                        m_fireArcSeen = true;
                        SetMultiQuadrant(true);
                    }
                } else if (!MultiQuadrant()) {
                    Emit("G75" + m_terminator);
                    SetMultiQuadrant(true);
                }
                PlaceBlockPoint(end, rec.x, rec.y);
                WriteGerberBlock(rec, true);
            } else {
                rec.flags = kRecDraw | kRecLinear | regionBit;
                PlaceBlockPoint(end, rec.x, rec.y);
                WriteGerberBlock(rec, false);
            }
            prev = end;
            continue;
        }
        rec.flags = kRecDraw | kRecLinear | regionBit;
        PlaceBlockPoint(crn.Loc(), rec.x, rec.y);
        WriteGerberBlock(rec, false);
        prev = crn.Loc();
    }
    if (m_regionOpen) {
        Emit("G37" + m_terminator);
        m_regionOpen = false;
    }
}

void CGerberWriter::CloseRegionAndQuadrant()
{
    if (m_regionOpen) {
        Emit("G37" + m_terminator);
        m_regionOpen = false;
    }
    if (MultiQuadrant()) {
        Emit("G74" + m_terminator);
        SetMultiQuadrant(false);
    }
}
