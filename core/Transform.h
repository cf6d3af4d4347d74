#pragma once
// Placement transform: origin, angle (thousandths of a degree, 29-bit signed, in a packed
// word whose top 3 bits are kept as they are) and two mirror flags (bit 0 mirrors x,
// bit 1 mirrors y). A point p becomes origin + mirror(rotate(p)), or, with the
// process-wide mirror-first switch on, origin + rotate(mirror(p)). Multiples of 90
// degrees are exact; other angles round halves away from zero.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/TLine.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "core/TrelisApi.h"

class TRELIS_API CTransform {
public:
    static constexpr std::uint32_t ANGLE_MASK = 0x1fffffffu;  // low 29 bits
    static constexpr std::uint8_t MIRROR_X = 0x01;  // x -> -x
    static constexpr std::uint8_t MIRROR_Y = 0x02;  // y -> -y
    static constexpr int FULL_CIRCLE = 360000;

    // Identity.
    CTransform() = default;
    CTransform(int originX, int originY, int angle = 0, bool mirrorX = false, bool mirrorY = false);
    CTransform(const TPt<int>& origin, int angle, bool mirrorX = false, bool mirrorY = false);
    CTransform(const CTransform&) = default;
    CTransform& operator=(const CTransform&) = default;

    // A pure move by (dx, dy).
    static CTransform Translation(int dx, int dy) { return CTransform(dx, dy); }

    // The process-wide switch: mirroring before rotation. Returns the previous setting.
    // A session reset turns it off.
    static bool SetMirrorFirst(bool on);
    static bool GetMirrorFirst();

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    TPt<int> GetOrigin() const { return TPt<int>(m_x, m_y); }
    void SetOrigin(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    void SetOrigin(const TPt<int>& p) { SetOrigin(p.x, p.y); }
    // The angle: the low 29 bits of the packed word, sign-extended.
    int GetAngle() const;
    // Sets the low 29 bits (the top 3 stay); an angle outside the 29-bit range is first
    // reduced modulo a full circle.
    void SetAngle(int angle);
    std::uint32_t GetAngleWord() const { return m_angleWord; }
    void SetAngleWord(std::uint32_t w) { m_angleWord = w; }
    std::uint8_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint8_t f) { m_flags = f; }
    bool GetMirrorX() const { return (m_flags & MIRROR_X) != 0; }
    bool GetMirrorY() const { return (m_flags & MIRROR_Y) != 0; }
    void SetMirrorX(bool on) { m_flags = on ? (m_flags | MIRROR_X) : (m_flags & ~MIRROR_X); }
    void SetMirrorY(bool on) { m_flags = on ? (m_flags | MIRROR_Y) : (m_flags & ~MIRROR_Y); }
    // Any mirror flag set.
    bool IsMirrored() const { return (m_flags & (MIRROR_X | MIRROR_Y)) != 0; }
    // Maps every point to itself.
    bool IsIdentity() const;

    // Field-wise equality (the packed word and flag byte included).
    bool operator==(const CTransform& o) const
    {
        return m_x == o.m_x && m_y == o.m_y && m_angleWord == o.m_angleWord && m_flags == o.m_flags;
    }
    bool operator!=(const CTransform& o) const { return !(*this == o); }

    // In place.
    void Transform(TPt<int>& p) const;
    void Transform(TPt<double>& p) const;
    // The bounding rectangle of the four transformed corners; the empty value stays empty.
    void Transform(TRct<int>& r) const;
    void Transform(TRct<double>& r) const;
    // Both end points; the leading field stays.
    void Transform(TLine<int>& l) const;
    // Composes: t becomes "t, then this" (a point through the result goes through t first).
    // The top bits of t's packed word and the other bits of its flag byte stay.
    void Transform(CTransform& t) const;

    TPt<int> Apply(const TPt<int>& p) const
    {
        TPt<int> q = p;
        Transform(q);
        return q;
    }
    // The transform that undoes this one.
    CTransform Inverse() const;

    // "%x, %x, %x, %d, %d": origin x, origin y, angle (low 29 bits sign-extended), mirror
    // bit 0, mirror bit 1.
    std::string ToText() const;
    // Reads the text form. On success the angle's low 29 bits replace those of the packed
    // word, each mirror bit becomes 1 for any non-zero value, the other flag bits stay.
    // Malformed text (missing or extra fields, bad digits, values out of range) is refused
    // and leaves the transform unchanged.
    bool FromText(std::string_view text);

private:
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::uint32_t m_angleWord = 0;
    std::uint8_t m_flags = 0;
};
