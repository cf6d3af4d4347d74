/*
 * Checks how CTransform moves points, rectangles and lines, how transforms combine and invert, and
 * how they are written as text and read back. Angles are in thousandths of a degree, and a point
 * is rotated and mirrored before the origin is added. Whether mirroring comes before rotation is a
 * static switch shared by all transforms and read when a point is applied, so a test that changes
 * it affects later calls until it is set back or the session is reset.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/Transform.h"

namespace {

class TransformTest : public CoreTest {};

using P = TPt<int>;

TEST_F(TransformTest, RotateThenMirrorByDefault)
{
    CTransform t(100, 200, 90000, true, false);
    EXPECT_FALSE(CTransform::GetMirrorFirst());
    EXPECT_EQ(t.Apply(P(10, 0)), P(100, 210));  // (10,0) -> (0,10) -> (0,10)
    // The setter returns the former setting, so this expects false and the next call, which
    // switches back, expects true.
    EXPECT_FALSE(CTransform::SetMirrorFirst(true));
    EXPECT_EQ(t.Apply(P(10, 0)), P(100, 190));  // (10,0) -> (-10,0) -> (0,-10)
    EXPECT_TRUE(CTransform::SetMirrorFirst(false));
    // Switched on first so that the session reset has something to undo.
    CTransform::SetMirrorFirst(true);
    ResetSession();  // the switch belongs to the session
    EXPECT_FALSE(CTransform::GetMirrorFirst());
}

TEST_F(TransformTest, QuarterTurnsAreExactAndOthersRoundHalfAway)
{
    struct Case {
        CTransform t;
        P in, out;
    };
    // A quarter turn takes (x, y) to (-y, x). 450000 is a whole turn and a quarter, so (7, -3)
    // goes to (3, 7); 270000 and -90000 are the same turn and both give (-3, -7).
    const Case cases[] = {
        {CTransform(), P(7, -3), P(7, -3)},
        {CTransform(0, 0, 180000), P(7, -3), P(-7, 3)},
        {CTransform(0, 0, 270000), P(7, -3), P(-3, -7)},
        {CTransform(0, 0, -90000), P(7, -3), P(-3, -7)},
        {CTransform(0, 0, 450000), P(7, -3), P(3, 7)},
        {CTransform(5, 5, 0, false, true), P(7, -3), P(12, 8)},
        {CTransform(0, 0, 0, true, true), P(7, -3), P(-7, 3)},
        {CTransform(0, 0, 45000), P(1, 0), P(1, 1)},  // 0.7071 rounds to 1
        {CTransform(0, 0, 60000), P(1, 0), P(1, 1)},  // 0.5 rounds away from zero
        {CTransform(0, 0, 120000), P(1, 0), P(-1, 1)},  // -0.5 rounds away from zero
        {CTransform(0, 0, 30000), P(1000000, 0), P(866025, 500000)},
        {CTransform(INT_MAX, 0, 0), P(10, 0), P(INT_MAX, 0)},  // saturates, no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.t.Apply(c.in), c.out) << c.t.ToText();
}

TEST_F(TransformTest, RectAndLine)
{
    CTransform t(10, 0, 90000);
    TRct<int> r(0, 0, 4, 2);
    t.Transform(r);
    // The corners (0,0) and (4,2) land on (10,0) and (8,4), so the result has to be put back in
    // minimum-maximum order.
    EXPECT_EQ(r, TRct<int>(8, 0, 10, 4));
    TRct<int> e = TRct<int>::Empty();
    t.Transform(e);
    // The empty value must stay recognisable; turning and shifting its coordinates like ordinary
    // corners would lose it.
    EXPECT_TRUE(e.IsEmptyValue());
    TLine<int> l(P(1, 0), P(2, 0), 17);
    t.Transform(l);
    // Only the end points move; the third value, 17, comes through unchanged.
    EXPECT_EQ(l, TLine<int>(P(10, 1), P(10, 2), 17));
}

// A point through the composed transform lands where it lands through both in turn.
TEST_F(TransformTest, CompositionMatchesSequence)
{
    const P pts[] = {P(0, 0), P(13, -7), P(-1000, 250)};
    for (bool mirrorFirst : {false, true}) {
        CTransform::SetMirrorFirst(mirrorFirst);
        // Only quarter turns are used, because they are exact. At other angles the sequence rounds
        // twice and the composed transform once, so the results could differ by a unit.
        for (int a1 = 0; a1 < 360000; a1 += 90000)
            for (int a2 = 0; a2 < 360000; a2 += 90000)
                for (int m1 = 0; m1 < 4; ++m1)
                    for (int m2 = 0; m2 < 4; ++m2) {
                        // Bit 0 of m1 and m2 mirrors x and bit 1 mirrors y, so 0 to 3 covers each
                        // combination.
                        CTransform outer(5, -9, a1, m1 & 1, m1 & 2);
                        CTransform inner(-3, 11, a2, m2 & 1, m2 & 2);
                        CTransform both(inner);
                        // Changes its argument in place: both starts as inner and becomes inner
                        // followed by outer.
                        outer.Transform(both);
                        for (P p : pts) {
                            P seq = outer.Apply(inner.Apply(p));
                            ASSERT_EQ(both.Apply(p), seq)
                                << mirrorFirst << " " << a1 << " " << a2 << " " << m1 << " " << m2;
                        }
                        CTransform inv = both.Inverse();
                        for (P p : pts)
                            ASSERT_EQ(inv.Apply(both.Apply(p)), p);
                    }
    }
    CTransform::SetMirrorFirst(false);
}

TEST_F(TransformTest, TextFormRoundTrip)
{
    CTransform t(-100, 255, -90000, true, false);
    // The fields are origin x, origin y, angle, mirror x and mirror y in hexadecimal, negatives as
    // 32-bit two's complement: -100 is ffffff9c.
    EXPECT_EQ(t.ToText(), "ffffff9c, ff, fffea070, 1, 0");
    CTransform back;
    ASSERT_TRUE(back.FromText(t.ToText()));
    EXPECT_EQ(back.GetAngle(), -90000);
    EXPECT_EQ(back.GetOrigin(), P(-100, 255));
    EXPECT_TRUE(back.GetMirrorX());
    EXPECT_FALSE(back.GetMirrorY());
    EXPECT_EQ(back, t);

    // Any non-zero mirror value sets the bit; other flag bits and the top 3 angle bits stay.
    CTransform keep;
    keep.SetFlags(0x80);
    keep.SetAngleWord(0xE0000000u);
    ASSERT_TRUE(keep.FromText("1,2,  3 , 7, -1"));
    // 0x80 was there before, and the non-zero 7 and -1 add the mirror bits 1 and 2, giving 0x83.
    EXPECT_EQ(keep.GetFlags(), 0x83);
    EXPECT_EQ(keep.GetAngleWord(), 0xE0000003u);
    EXPECT_EQ(keep.GetAngle(), 3);
    // 29-bit sign extension of the low bits.
    ASSERT_TRUE(keep.FromText("0, 0, 1fffffff, 0, 0"));
    EXPECT_EQ(keep.GetAngle(), -1);
}

TEST_F(TransformTest, MalformedTextIsRefused)
{
    const char* bad[] = {
        "",
        "1, 2, 3, 0",  // too few
        "1, 2, 3, 0, 0, 9",  // too many
        "1; 2; 3; 0; 0",
        "g, 2, 3, 0, 0",
        "123456789, 2, 3, 0, 0",  // more than 32 bits
        "1, 2, 3, x, 0",
        "1, 2, 3, 0, 99999999999",
        "1, 2, 3, 0, 0 junk",
        "-1, 2, 3, 0, 0",
    };
    for (const char* s : bad) {
        CTransform t(4, 5, 6, true, true);
        CTransform before = t;
        EXPECT_FALSE(t.FromText(s)) << s;
        // A refused text must change nothing, even when its first fields are good, as in "1, 2, 3,
        // x, 0"; storing fields while parsing would break this.
        EXPECT_EQ(t, before) << s;
    }
}

TEST_F(TransformTest, AngleWordKeepsTopBits)
{
    CTransform t;
    t.SetAngleWord(0xA0000000u);
    t.SetAngle(-1);
    // The top three bits of 0xA0000000 stay, and -1 fills the low 29 bits with 0x1FFFFFFF, which
    // together make 0xBFFFFFFF.
    EXPECT_EQ(t.GetAngleWord(), 0xBFFFFFFFu);
    EXPECT_EQ(t.GetAngle(), -1);
    t.SetAngle(400000000);  // outside 29 bits: reduced by whole turns
    // 29 signed bits reach only 268435455. Taking off 1111 whole turns leaves 40000, the same
    // direction at 40 degrees.
    EXPECT_EQ(t.GetAngle(), 400000000 % 360000);
    // Mirroring both axes equals a half turn, so the two cancel: (x, y) goes to (-x, -y) and back.
    EXPECT_TRUE(CTransform(0, 0, 180000, true, true).IsIdentity());
    EXPECT_FALSE(CTransform(0, 0, 180000).IsIdentity());
}

}  // namespace
