// The shape record: defaults, modifier resolution and method switching, kind defaults, the
// feasibility checks, the option word and method bits, copying and equality.
#include <gtest/gtest.h>

#include "core/Session.h"
#include "core/StringTable.h"
#include "stencil/StencilShape.h"
#include "support/CleanSession.h"

namespace {

// Shape ids are counted per session, so starting a session for each test is what makes literal ids
// such as 1 and 2 predictable.
class StencilShapeTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder;
};

TEST_F(StencilShapeTest, NewShapeIsUndefinedWithSessionIds)
{
    CStencilShape a;
    CStencilShape b;
    EXPECT_EQ(a.kind, 21);
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(a.apertureDCode, -1);
    EXPECT_EQ(a.corners, 255u);
    for (const auto& m : a.modifiers) {
        EXPECT_EQ(m.method, kModAmount);
        EXPECT_EQ(m.previousMethod, -1);
    }
    ResetSession();
    CStencilShape c;
    EXPECT_EQ(c.id, 1);  // two runs name their definitions alike
    // The error starts at a value that is not 0, to show that ResolveSizes also writes it on
    // success. An undefined shape has nothing to violate and resolves.
    int error = -1;
    EXPECT_TRUE(c.ResolveSizes(30000, 30000, error));
    EXPECT_EQ(error, 0);
}

TEST_F(StencilShapeTest, KindDefaultsShrinkTenPercent)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeRectangle, true, true, true);
    int error = -1;
    // Width comes first, then height: 50000 less ten percent is 45000, and 30000 less ten percent
    // is 27000.
    ASSERT_TRUE(s.ResolveSizes(50000, 30000, error));
    EXPECT_EQ(s.Mod(kModHeight).resolved, 27000);
    EXPECT_EQ(s.Mod(kModWidth).resolved, 45000);
}

TEST_F(StencilShapeTest, PercentToAbsoluteAndBack)
{
    CStencilShape s;
    s.Mod(kModHeight).method = kModPercent;
    s.Mod(kModHeight).previousMethod = kModPercent;
    s.Mod(kModHeight).percent = 20;
    // The last two arguments are the base width and height, and height uses the second. A percent
    // is a signed change, so 20 percent of 100000 gives an amount of 20000 and an absolute size of
    // 120000.
    s.SetModifierMethod(kModHeight, kModAbsolute, 50000, 100000);
    EXPECT_EQ(s.Mod(kModHeight).absolute, 120000);
    EXPECT_EQ(s.Mod(kModHeight).amount, 20000);
    EXPECT_EQ(s.Mod(kModHeight).resolved, 120000);
    // Zeroed so that the 20 below has to be worked out from the absolute size: (120000 - 100000) /
    // 100000.
    s.Mod(kModHeight).percent = 0;
    s.SetModifierMethod(kModHeight, kModPercent, 50000, 100000);
    EXPECT_DOUBLE_EQ(s.Mod(kModHeight).percent, 20.0);
}

TEST_F(StencilShapeTest, UnsetAbsoluteTakesTheBase)
{
    tagSHAPEMODIFIER m;
    m.method = m.previousMethod = kModAbsolute;
    // A value of -1 stands for not yet set. Resolve replaces it with the base and stores it, so
    // the modifier starts out changing nothing.
    m.absolute = -1;
    EXPECT_EQ(m.Resolve(40000, true), 40000);
    EXPECT_EQ(m.absolute, 40000);
    EXPECT_EQ(m.amount, 0);
}

TEST_F(StencilShapeTest, ModifierPredicates)
{
    // Only the value selected by the method counts: an absolute of 0 is unset even with amount 7
    // and percent 3 beside it. For percents IsSet takes any nonzero value while IsZero has a
    // tolerance, so 1e-13 is both. A cleared modifier is neither.
    struct Case {
        int method;
        int absolute, amount;
        double percent;
        bool set, zero;
    } cases[] = {
        {kModAbsolute, 5, 0, 0, true, false},  {kModAbsolute, 0, 7, 3, false, true},
        {kModPercent, 0, 0, 1e-13, true, true}, {kModPercent, 0, 0, 2.5, true, false},
        {kModAmount, 0, -3, 0, true, false},    {kModAmount, 9, 0, 9, false, true},
        {kModCleared, 1, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        tagSHAPEMODIFIER m;
        m.method = c.method;
        m.absolute = c.absolute;
        m.amount = c.amount;
        m.percent = c.percent;
        EXPECT_EQ(m.IsSet(), c.set) << c.method;
        EXPECT_EQ(m.IsZero(), c.zero) << c.method;
    }
    tagSHAPEMODIFIER a, b;
    a.Clear();
    b.Clear();
    // Cleared modifiers do not compare equal, not even to each other, so IsEqual cannot be used to
    // find out whether one is cleared.
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_EQ(a.method, -1);
    EXPECT_EQ(a.previousMethod, -1);
}

TEST_F(StencilShapeTest, FeasibilityErrors)
{
    struct Case {
        StencilShapeKind kind;
        int padW, padH;
        double heightPct, insetPct, insetWPct;
        // Error 1 is for the width and 2 for the height, where 20 is too small and 21 passes; 3 is
        // for the inset and 4 for the inset width. On a 10000 pad 99.99 percent is 9999, over the
        // limit, while the pillow's 49.99 percent is 4999 and just fits.
        int error;
    } cases[] = {
        {kShapeRectangle, 50000, 20, 0, 0, 0, 2},
        {kShapeRectangle, 20, 50000, 0, 0, 0, 1},
        {kShapeRectangle, 21, 21, 0, 0, 0, 0},
        // V-notch: inset too long fails before the inset width is looked at
        {kShapeVNotch, 10000, 10000, 0, 99.99, 99.99, 3},
        {kShapeVNotch, 10000, 10000, 0, 50, 99.99, 4},
        {kShapeVNotch, 10000, 10000, 0, 50, 50, 0},
        {kShapeHomePlate, 10000, 10000, 0, 99.9, 0, 3},
        {kShapePillow, 10000, 10000, 0, 49.99, 10, 0},
    };
    for (const auto& c : cases) {
        CStencilShape s;
        // The defaults go in first because they would overwrite the percents set below.
        s.SetKindDefaults(c.kind, true, true, true);
        s.Mod(kModHeight).percent = c.heightPct;
        s.Mod(kModWidth).percent = 0;
        s.Mod(kModInset).percent = c.insetPct;
        s.Mod(kModInsetWidth).percent = c.insetWPct;
        int error = -1;
        EXPECT_EQ(s.ResolveSizes(c.padW, c.padH, error), c.error == 0) << c.kind << " " << c.padW;
        EXPECT_EQ(error, c.error) << c.kind << " " << c.padW;
    }
}

// Each kind's inset limit, one unit either side, in exact database units.
TEST_F(StencilShapeTest, KindInsetLimitsOneUnitEitherSide)
{
    struct Case {
        StencilShapeKind kind;
        int inset, insetW;
        int error;
    } cases[] = {
        // 10,000 square pad: inset under height minus 20
        {kShapeHomePlate, 9980, 0, 3},
        {kShapeHomePlate, 9979, 0, 0},
        {kShapeInvHomePlate, 9980, 0, 3},
        {kShapeInvHomePlate, 9979, 0, 0},
        {kShapeMelf, 9980, 100, 3},
        {kShapeMelf, 9979, 100, 0},
        // inset width under pad width minus 20
        {kShapeMelf, 100, 9980, 4},
        {kShapeMelf, 100, 9979, 0},
        {kShapeSnubnose, 100, 9980, 4},
        {kShapeSnubnose, 100, 9979, 0},
        {kShapeVNotch, 100, 9980, 4},
        {kShapeVNotch, 100, 9979, 0},
        {kShapeCNotch, 9980, 100, 3},
        {kShapeCNotch, 100, 9980, 4},
        {kShapeCNotch, 100, 9979, 0},
        // a waist of 20 is the narrowest
        {kShapeDogBone, 0, 19, 5},
        {kShapeDogBone, 0, 20, 0},
        // pillow: under half of each side
        {kShapePillow, 5000, 100, 3},
        {kShapePillow, 4999, 100, 0},
        {kShapePillow, 100, 5000, 4},
        {kShapePillow, 100, 4999, 0},
    };
    for (const auto& c : cases) {
        CStencilShape s;
        // Defaults in amounts instead of percents, so that the limits are met by whole units and
        // no rounding can shift them.
        s.SetKindDefaults(c.kind, false, true, true);
        // Zero for height and width leaves the opening at the full 10000. For the insets the
        // amount is the length itself: 9980 is not under 10000 - 20 and fails, 9979 is and passes.
        const int amounts[][2] = {{kModHeight, 0}, {kModWidth, 0}, {kModInset, c.inset}, {kModInsetWidth, c.insetW}};
        for (const auto& [mod, amount] : amounts) {
            s.Mod(mod).method = kModAmount;
            s.Mod(mod).previousMethod = kModAmount;
            s.Mod(mod).amount = amount;
        }
        int error = -1;
        EXPECT_EQ(s.ResolveSizes(10000, 10000, error), c.error == 0) << c.kind << " " << c.inset << " " << c.insetW;
        EXPECT_EQ(error, c.error) << c.kind << " " << c.inset << " " << c.insetW;
    }
}

TEST_F(StencilShapeTest, DogBoneWaistAndBulletWidth)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeDogBone, false, true, true);
    s.Mod(kModInsetWidth).amount = 19;
    int error = 0;
    EXPECT_FALSE(s.ResolveSizes(10000, 10000, error));
    EXPECT_EQ(error, 5);
    CStencilShape b;
    b.SetKindDefaults(kShapeBullet, false, true, true);
    ASSERT_TRUE(b.ResolveSizes(90000, 30000, error));
    // The bullet does not take over the pad's full width of 90000 here.
    EXPECT_EQ(b.Mod(kModWidth).resolved, 60000);
}

TEST_F(StencilShapeTest, RoundCopiesHeightIntoWidth)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeRound, true, true, true);
    // Three different values are planted, so that a field Normalize forgets to copy from the
    // height stands out.
    s.Mod(kModWidth).percent = 33;
    s.Mod(kModWidth).absolute = 77;
    s.Mod(kModWidth).amount = 5;
    s.Normalize();
    EXPECT_EQ(s.Mod(kModWidth).percent, s.Mod(kModHeight).percent);
    EXPECT_EQ(s.Mod(kModWidth).absolute, s.Mod(kModHeight).absolute);
    EXPECT_EQ(s.Mod(kModWidth).amount, s.Mod(kModHeight).amount);
}

TEST_F(StencilShapeTest, PaneAngleAndAreaLimits)
{
    CStencilShape s;
    s.SetKindDefaults(kShapeRectangle, true, true, true);
    s.windowPane = true;
    s.paneAngle = -45000;
    s.areaMinPercent = 40;
    s.areaMaxPercent = 100;
    int error = 0;
    ASSERT_TRUE(s.ResolveSizes(1000, 2000, error));
    // The negative angle is brought into the positive range while resolving.
    EXPECT_EQ(s.paneAngle, 45000);
    // The percentages refer to the pad and not to the shrunken opening: 1000 * 2000 = 2000000, of
    // which 40 percent is 800000.
    EXPECT_DOUBLE_EQ(s.areaMin, 800000.0);
    EXPECT_DOUBLE_EQ(s.areaMax, 2000000.0);
}

TEST_F(StencilShapeTest, OptionWordRoundTripAndGarbageHighBits)
{
    CStencilShape s;
    s.chamferCorners = true;
    s.diagonal = true;
    s.justifyByPercent = true;
    s.further2 = false;
    // The upper half is filled beforehand to show that bits already in the word do not disturb the
    // flags packed into it.
    s.options = 0xFFFF'FFFF'0000'0000ull;
    s.PackOptions();
    // Only the word is handed over, so the flags checked below can have come from nowhere else.
    CStencilShape t;
    t.options = s.options;
    t.UnpackOptions();
    EXPECT_TRUE(t.chamferCorners);
    EXPECT_TRUE(t.diagonal);
    EXPECT_TRUE(t.justifyByPercent);
    EXPECT_FALSE(t.further2);
    EXPECT_TRUE(t.IsSameGeometry(s) || !s.Mod(kModCornerRadius).IsSet());

    CStencilShape g;
    g.options = 0xCDCD0000u | 0x0003u | 0x10000u;
    g.UnpackOptions();
    // The upper half of this word is discarded and just the two low bits remain, which set the two
    // flags expected to be true below.
    EXPECT_EQ(g.options, 0x0003u);
    EXPECT_TRUE(g.useAreaPercentage);
    EXPECT_TRUE(g.chamferCorners);
    EXPECT_FALSE(g.justifyByPercent);
    EXPECT_FALSE(g.cNotchAuto);
}

TEST_F(StencilShapeTest, MethodBits)
{
    CStencilShape s;
    s.Mod(0).method = kModPercent;
    s.Mod(1).method = kModAbsolute;
    s.Mod(2).method = kModAmount;
    const std::uint32_t bits = s.GetMethodBits();
    // Percent sets bit 1 + i and absolute bit 8 + i for modifier i, while amount sets none. Here
    // that is 2 for modifier 0 and 0x200 for modifier 1, together 0x202.
    EXPECT_EQ(bits, (2u << 0) | (0x100u << 1));
    CStencilShape t;
    t.SetMethodsFromBits(bits);
    EXPECT_EQ(t.Mod(0).method, kModPercent);
    EXPECT_EQ(t.Mod(1).method, kModAbsolute);
    EXPECT_EQ(t.Mod(2).method, kModAmount);
    // Bit 0 belongs to no single modifier: alone it makes all of them percent. A word of 0 makes
    // all of them amounts.
    t.SetMethodsFromBits(1);
    for (const auto& m : t.modifiers) EXPECT_EQ(m.method, kModPercent);
    t.SetMethodsFromBits(0);
    for (const auto& m : t.modifiers) EXPECT_EQ(m.method, kModAmount);
}

TEST_F(StencilShapeTest, CopyAssignAndEquality)
{
    CStencilShape a;
    a.SetKindDefaults(kShapeHomePlate, true, true, true);
    a.name = GetStringTable().Id("Pad");
    a.deleteMark = 1;
    a.usedMark = 1;
    a.mark1 = 7;
    a.spare = 9;
    a.areaMatchName = "x";
    // Copy construction makes a new shape: it takes its own id and drops the delete mark, spare
    // and areaMatchName, but keeps the used mark.
    CStencilShape b(a);
    EXPECT_NE(b.id, a.id);
    EXPECT_EQ(b.deleteMark, 0);
    EXPECT_EQ(b.usedMark, 1);
    EXPECT_EQ(b.spare, 0);
    EXPECT_TRUE(b.areaMatchName.empty());
    EXPECT_TRUE(b.IsSameShapeAndName(a));
    EXPECT_FALSE(b.IsIdentical(a));
    CStencilShape c;
    // Assignment makes the target the same shape: id and spare come along and only mark1 is
    // cleared. That is why c is identical to a and b is not.
    c = a;
    EXPECT_EQ(c.id, a.id);
    EXPECT_EQ(c.mark1, 0);
    EXPECT_EQ(c.spare, 9);
    EXPECT_TRUE(c.IsIdentical(a));
    c.name = GetStringTable().Id("Other");
    // The comparisons differ in strictness: geometry ignores the name, IsSameShapeAndName includes
    // it, and IsIdentical also tells a copy from its source.
    EXPECT_TRUE(c.IsSameGeometry(a));
    EXPECT_FALSE(c.IsSameShapeAndName(a));
    c.Mod(kModInset).percent = 34;
    EXPECT_FALSE(c.IsSameGeometry(a));
}

TEST_F(StencilShapeTest, KindTextsAndPrefix)
{
    CStencilShape s;
    s.kind = kShapeHomePlate;
    s.id = 12;
    // The kind's prefix is a format with a place for the number, which is filled with the shape's
    // id.
    EXPECT_EQ(s.GetNamePrefix(), "ShapeHP12_");
    EXPECT_STREQ(GetStencilShapeKindName(19), "Pillow");
    // Numbers outside the known kinds give a fallback text and not null, so the result can be
    // printed directly.
    EXPECT_STREQ(GetStencilShapeKindName(22), "Unknown Stencil Shape");
    EXPECT_STREQ(GetStencilShapeKindPrefix(-1), "ShapeUnknown%d_");
    // Two kinds share a prefix, so the kind cannot be recovered from a generated name.
    EXPECT_STREQ(GetStencilShapeKindPrefix(3), GetStencilShapeKindPrefix(11));
    for (int k : {5, 6, 7, 15, 16, 20}) EXPECT_TRUE(IsNonDirectionalKind(k));
    for (int k : {0, 8, 19, 21}) EXPECT_FALSE(IsNonDirectionalKind(k));
    EXPECT_EQ(GetUndefinedKind(), 21);
}

TEST_F(StencilShapeTest, MajorityChoice)
{
    CStencilShape s;
    s.kind = kShapeRectangle;
    s.Mod(0).method = kModPercent;
    s.Mod(1).method = kModPercent;
    // The two percents win, and the choice is then applied to all modifiers, including those that
    // had another method.
    EXPECT_TRUE(s.ChooseMethodsByMajority());
    for (const auto& m : s.modifiers) EXPECT_EQ(m.method, kModPercent);
    CStencilShape v;
    v.kind = kShapeVNotch;
    v.Mod(0).method = kModPercent;
    v.Mod(1).method = kModPercent;
    // The same two percents do not decide for a V-notch but do for a round, so the outcome depends
    // on the kind as well as on the methods.
    EXPECT_FALSE(v.ChooseMethodsByMajority());
    v.kind = kShapeRound;
    EXPECT_TRUE(v.ChooseMethodsByMajority());
    v.kind = kShapeFixedArray;
    EXPECT_FALSE(v.ChooseMethodsByMajority());
}

TEST_F(StencilShapeTest, InnerRadiusAndKeepsOriginal)
{
    CStencilShape m;
    m.kind = kShapeMelf;
    m.corners = 0;
    m.SetInnerRadius(true);
    // The inner radius has no field of its own; it is kept as the bits 8 and 16 of corners. Code
    // that rewrites corners therefore changes it too.
    EXPECT_EQ(m.corners, 0x18u);
    EXPECT_TRUE(m.GetInnerRadius());
    CStencilShape o;
    o.SetKindDefaults(kShapeOriginal, false, true, true);
    EXPECT_TRUE(o.KeepsOriginal());
    // A window pane alters the opening, so the shape no longer counts as the unchanged original
    // even though its kind is the same.
    o.windowPane = true;
    EXPECT_FALSE(o.KeepsOriginal());
}

}  // namespace
