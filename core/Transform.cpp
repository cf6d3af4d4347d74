/*
 * Applies a placement to points, rectangles, lines and other placements, and converts it to and
 * from text. Integer points take an exact path at quarter turns and go through doubles with
 * rounding at other angles; rectangles, lines and composed origins are built on that point
 * mapping. The order of mirror and rotation comes from one process-wide flag that is read at each
 * mapping, so switching it changes the meaning of existing objects. Composition and inversion work
 * on angle and mirror bits directly, leaving the spare bits of both fields alone.
 */
#include "core/Transform.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/Session.h"

namespace {

std::atomic<bool>& MirrorFirstFlag()
{
    // Created on first use and never deleted, so the flag stays valid for the reset callback that
    // holds its address, even during process exit.
    static std::atomic<bool>* s_flag = [] {
        auto* f = new std::atomic<bool>(false);
        RegisterSessionReset(SessionTier::Core, "core.mirrorFirst", [f] { f->store(false); });
        return f;
    }();
    return *s_flag;
}

// Angle reduced to 0..359999.
int NormAngle(long long a)
{
    // The remainder takes the sign of the dividend: -90000 stays -90000 here and becomes 270000
    // below.
    long long r = a % CTransform::FULL_CIRCLE;
    if (r < 0)
        r += CTransform::FULL_CIRCLE;
    return static_cast<int>(r);
}

// Bit 28 is the sign of the stored angle. 0x1fffffff has it set, so the top three bits are filled
// and the result is -1.
int SignExtend29(std::uint32_t w)
{
    std::uint32_t v = w & CTransform::ANGLE_MASK;
    if (v & 0x10000000u)
        v |= 0xE0000000u;
    return static_cast<int>(v);
}

// Saturates rather than wraps, so a point moved past the int range stops at its edge.
int Clamp(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Rotation of (x, y) about the origin by a (thousandths of a degree), in doubles.
void RotateD(double& x, double& y, int a)
{
    int n = NormAngle(a);
    double rx, ry;
    // Quarter turns swap and negate coordinates instead of using sine and cosine, whose results
    // for these angles are not exact zeros and ones.
    switch (n) {
    case 0:
        return;
    case 90000:
        rx = -y;
        ry = x;
        break;
    case 180000:
        rx = -x;
        ry = -y;
        break;
    case 270000:
        rx = y;
        ry = -x;
        break;
    default: {
        double r = (n / 1000.0) * (std::numbers::pi / 180.0);
        double c = std::cos(r), s = std::sin(r);
        rx = x * c - y * s;
        ry = x * s + y * c;
    }
    }
    x = rx;
    y = ry;
}

// The linear part (rotation and mirrors, in the process-wide order) applied to (x, y).
void Linear(double& x, double& y, int angle, std::uint8_t flags, bool mirrorFirst)
{
    auto mirror = [&] {
        if (flags & CTransform::MIRROR_X)
            x = -x;
        if (flags & CTransform::MIRROR_Y)
            y = -y;
    };
    // The order matters: with 90 degrees and MIRROR_X, (1, 0) becomes (0, 1) when rotated first,
    // but (0, -1) when mirrored first.
    if (mirrorFirst) {
        mirror();
        RotateD(x, y, angle);
    } else {
        RotateD(x, y, angle);
        mirror();
    }
}

// One reflection (not none, not both) reverses the sense of rotation.
bool Reflects(std::uint8_t flags)
{
    std::uint8_t m = flags & (CTransform::MIRROR_X | CTransform::MIRROR_Y);
    return m == CTransform::MIRROR_X || m == CTransform::MIRROR_Y;
}

// Rounds halves away from zero; a value within a millionth of a unit of a half (or a
// whole) counts as exactly that, so sine and cosine noise does not decide the direction.
int RoundCoord(double v)
{
    // Doubling turns halves into whole numbers, so one comparison covers both: 2.4999999999
    // doubles to nearly 5, snaps to 2.5 and rounds to 3.
    double h = std::round(v * 2);
    if (std::fabs(v * 2 - h) < 1e-6)
        v = h / 2;
    return RoundHalfAway(v);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads fields from left to right. A failed read may leave the position advanced, so the caller
// has to give up rather than try another form.
struct Cursor {
    std::string_view s;
    std::size_t i = 0;
    void SkipSpace()
    {
        while (i < s.size() && IsSpace(s[i]))
            ++i;
    }
    bool Comma()
    {
        SkipSpace();
        if (i >= s.size() || s[i] != ',')
            return false;
        ++i;
        return true;
    }
    // Up to 8 hex digits (an optional 0x before them), as a 32-bit word.
    bool Hex(std::uint32_t& out)
    {
        SkipSpace();
        if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X'))
            i += 2;
        std::size_t start = i;
        while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])))
            ++i;
        std::size_t n = i - start;
        // Eight digits fill 32 bits exactly, so the conversion cannot overflow; a bare 0x has no
        // digits and is refused.
        if (n == 0 || n > 8)
            return false;
        auto r = std::from_chars(s.data() + start, s.data() + i, out, 16);
        return r.ec == std::errc();
    }
    bool Dec(int& out)
    {
        SkipSpace();
        std::size_t start = i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        std::size_t digits = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == digits)
            return false;
        const char* b = s.data() + start;
        // from_chars accepts a minus sign but not a plus, so the plus is stepped over. A number
        // too large for int comes back as an error.
        if (*b == '+')
            ++b;
        auto r = std::from_chars(b, s.data() + i, out, 10);
        return r.ec == std::errc() && r.ptr == s.data() + i;
    }
    bool AtEnd()
    {
        SkipSpace();
        return i == s.size();
    }
};

}  // namespace

CTransform::CTransform(int originX, int originY, int angle, bool mirrorX, bool mirrorY) : m_x(originX), m_y(originY)
{
    // The angle word already holds its default of zero here, so the three top bits that SetAngle
    // preserves start out clear.
    SetAngle(angle);
    m_flags = static_cast<std::uint8_t>((mirrorX ? MIRROR_X : 0) | (mirrorY ? MIRROR_Y : 0));
}

CTransform::CTransform(const TPt<int>& origin, int angle, bool mirrorX, bool mirrorY)
    : CTransform(origin.x, origin.y, angle, mirrorX, mirrorY)
{}

bool CTransform::SetMirrorFirst(bool on) { return MirrorFirstFlag().exchange(on); }

bool CTransform::GetMirrorFirst() { return MirrorFirstFlag().load(); }

int CTransform::GetAngle() const { return SignExtend29(m_angleWord); }

void CTransform::SetAngle(int angle)
{
    // Angles that fit are stored unreduced, so 450000 reads back as 450000. 300000000 does not fit
    // and is stored as 120000.
    if (angle < -0x10000000 || angle > 0x0fffffff)
        angle = NormAngle(angle);
    m_angleWord = (m_angleWord & ~ANGLE_MASK) | (static_cast<std::uint32_t>(angle) & ANGLE_MASK);
}

bool CTransform::IsIdentity() const
{
    if (m_x != 0 || m_y != 0)
        return false;
    int a = NormAngle(GetAngle());
    std::uint8_t m = m_flags & (MIRROR_X | MIRROR_Y);
    // A half turn negates both coordinates and so do both mirrors together; they cancel in either
    // order.
    return (a == 0 && m == 0) || (a == 180000 && m == (MIRROR_X | MIRROR_Y));
}

void CTransform::Transform(TPt<double>& p) const
{
    double x = p.x, y = p.y;
    // The result is not rounded, and the origin is added last because neither rotation nor mirrors
    // apply to it.
    Linear(x, y, GetAngle(), m_flags, GetMirrorFirst());
    p.x = x + m_x;
    p.y = y + m_y;
}

void CTransform::Transform(TPt<int>& p) const
{
    int a = NormAngle(GetAngle());
    if (a % 90000 == 0) {
        // Exact integer path for quarter turns.
        long long x = p.x, y = p.y;
        auto rot = [&] {
            long long rx = x, ry = y;
            switch (a) {
            case 90000:
                rx = -y;
                ry = x;
                break;
            case 180000:
                rx = -x;
                ry = -y;
                break;
            case 270000:
                rx = y;
                ry = -x;
                break;
            default:
                break;
            }
            x = rx;
            y = ry;
        };
        auto mirror = [&] {
            if (m_flags & MIRROR_X)
                x = -x;
            if (m_flags & MIRROR_Y)
                y = -y;
        };
        if (GetMirrorFirst()) {
            mirror();
            rot();
        } else {
            rot();
            mirror();
        }
        p.x = Clamp(x + m_x);
        p.y = Clamp(y + m_y);
        return;
    }
    double x = p.x, y = p.y;
    Linear(x, y, a, m_flags, GetMirrorFirst());
    // The origin is added before rounding because halves go away from zero: 2.5 with origin -10
    // gives -7.5 and then -8, whereas rounding first would give -7.
    p.x = RoundCoord(x + m_x);
    p.y = RoundCoord(y + m_y);
}

void CTransform::Transform(TRct<int>& r) const
{
    if (r.IsEmptyValue())
        return;
    // Corners are gathered in a separate rectangle because r must stay unchanged until the last
    // one is read. Away from quarter turns the box grows, so applying the inverse does not bring
    // back the original rectangle.
    TRct<int> out = TRct<int>::Empty();
    for (int i = 0; i < 4; ++i) {
        TPt<int> c = r.GetCorner(i);
        Transform(c);
        out.Union(c);
    }
    r.Set(out.x1, out.y1, out.x2, out.y2);
}

void CTransform::Transform(TRct<double>& r) const
{
    if (r.IsEmptyValue())
        return;
    TRct<double> out = TRct<double>::Empty();
    for (int i = 0; i < 4; ++i) {
        TPt<double> c = r.GetCorner(i);
        Transform(c);
        out.Union(c);
    }
    r.Set(out.x1, out.y1, out.x2, out.y2);
}

void CTransform::Transform(TLine<int>& l) const
{
    Transform(l.p1);
    Transform(l.p2);
}

void CTransform::Transform(CTransform& t) const
{
    // Linear parts: rotation R(a), mirror M (diagonal, so mirrors combine by exclusive or).
    // Rotate-then-mirror: M1 R1 M2 R2 = (M1 M2) R(s2*a1 + a2).
    // Mirror-then-rotate: R1 M1 R2 M2 = R(a1 + s1*a2) (M1 M2).
    // s = -1 when the mirror is a single reflection.
    int a1 = GetAngle(), a2 = t.GetAngle();
    // Angles and mirrors of both sides are taken before t is written, so t may be this same
    // object.
    std::uint8_t m1 = m_flags & (MIRROR_X | MIRROR_Y);
    std::uint8_t m2 = t.m_flags & (MIRROR_X | MIRROR_Y);
    long long angle;
    if (GetMirrorFirst())
        angle = (long long)a1 + (Reflects(m1) ? -(long long)a2 : (long long)a2);
    else
        angle = (Reflects(m2) ? -(long long)a1 : (long long)a1) + a2;
    TPt<int> origin = t.GetOrigin();
    // The origin of t is an ordinary point to this transform, so it is rounded to whole units
    // unless the angle is a quarter turn.
    Transform(origin);
    t.m_x = origin.x;
    t.m_y = origin.y;
    t.SetAngle(NormAngle(angle));
    t.m_flags = static_cast<std::uint8_t>((t.m_flags & ~(MIRROR_X | MIRROR_Y)) | (m1 ^ m2));
}

CTransform CTransform::Inverse() const
{
    // The inverse of the linear part keeps the mirror and the angle for a single
    // reflection and negates the angle otherwise, in either order.
    std::uint8_t m = m_flags & (MIRROR_X | MIRROR_Y);
    int a = NormAngle(GetAngle());
    CTransform inv;
    // Copying the whole word and flag byte carries the spare bits over; SetAngle then replaces
    // only the angle.
    inv.m_angleWord = m_angleWord;
    inv.m_flags = m_flags;
    inv.SetAngle(Reflects(m) ? a : NormAngle(-(long long)a));
    TPt<int> neg(Clamp(-(long long)m_x), Clamp(-(long long)m_y));
    // The origin of inv is still zero, so this applies just its linear part to the negated origin.
    // For origin (10, 0) and 90 degrees, (-10, 0) turned by 270 degrees gives (0, 10). Setting the
    // origin earlier would add it in twice.
    inv.Transform(neg);
    inv.m_x = neg.x;
    inv.m_y = neg.y;
    return inv;
}

std::string CTransform::ToText() const
{
    char buf[96];
    // Negative values print as their 32-bit pattern: an angle of -90000 gives fffea070. The
    // longest result is 34 characters, well within the buffer.
    std::snprintf(buf, sizeof buf, "%x, %x, %x, %d, %d", static_cast<unsigned>(m_x), static_cast<unsigned>(m_y),
                  static_cast<unsigned>(GetAngle()), (m_flags & MIRROR_X) ? 1 : 0, (m_flags & MIRROR_Y) ? 1 : 0);
    return buf;
}

bool CTransform::FromText(std::string_view text)
{
    Cursor c{text};
    std::uint32_t x = 0, y = 0, a = 0;
    int mx = 0, my = 0;
    // Fields are read into locals and the members are written only after the whole text has
    // matched, so a refusal changes nothing.
    if (!c.Hex(x) || !c.Comma() || !c.Hex(y) || !c.Comma() || !c.Hex(a) || !c.Comma() || !c.Dec(mx) || !c.Comma() ||
        !c.Dec(my) || !c.AtEnd())
        return false;
    m_x = static_cast<std::int32_t>(x);
    m_y = static_cast<std::int32_t>(y);
    // The mask drops the sign-extension digits that ToText wrote: fffea070 is stored as 1ffea070
    // and reads back as -90000.
    m_angleWord = (m_angleWord & ~ANGLE_MASK) | (a & ANGLE_MASK);
    m_flags = static_cast<std::uint8_t>((m_flags & ~(MIRROR_X | MIRROR_Y)) | (mx ? MIRROR_X : 0) | (my ? MIRROR_Y : 0));
    return true;
}
