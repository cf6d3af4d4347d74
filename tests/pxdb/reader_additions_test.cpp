// What the CAD readers added: the property-number table, generated names, deep copies, the
// macro arc direction, mirroring across either axis, step-repeat records owned by their header.
#include "PxdbFixture.h"
#include "core/Log.h"
#include "core/LogRange.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

namespace {

using ReaderAdditionsTest = PxdbTest;

TEST_F(ReaderAdditionsTest, PropertyNumbers)
{
    EXPECT_EQ(PropIdOfNumber(75), PropId::HostFormat);
    EXPECT_EQ(PropIdOfNumber(202), PropId::Width);
    EXPECT_EQ(PropIdOfNumber(72), PropId::Height);
    EXPECT_EQ(PropIdOfNumber(36), PropId::DCode);
    EXPECT_EQ(PropIdOfNumber(192), PropId::ToolNumber);
    EXPECT_EQ(PropIdOfNumber(-1), std::nullopt);
    EXPECT_EQ(PropIdOfNumber(1), std::nullopt);
    // Two numbers name the angle: the first is its number.
    EXPECT_EQ(PropIdOfNumber(169), PropId::Angle);
    // The table is not one to one: 169 and 181 both lead to the angle, but the way back can give
    // only one number, the lower.
    EXPECT_EQ(PropIdOfNumber(181), PropId::Angle);
    EXPECT_EQ(NumberOfPropId(PropId::Angle), 169);
    EXPECT_EQ(NumberOfPropId(PropId::HostFormat), 75);
    EXPECT_EQ(NumberOfPropId(PropId::Flags), 65);
    // Every number answers the identifier that answers it back (or an earlier number of it).
    for (int n = 0; n < 400; ++n)
        if (auto id = PropIdOfNumber(n)) {
            // For n = 181 the identifier is the angle, whose number is 169, so equality would be
            // too strict. The second check catches an identifier whose number is missing: 0 would
            // lead to no identifier at all.
            EXPECT_LE(NumberOfPropId(*id), n);
            EXPECT_EQ(PropIdOfNumber(NumberOfPropId(*id)), id);
        }
}

TEST_F(ReaderAdditionsTest, GeneratedNamesArePerDomain)
{
    CPcbDomain a, b;
    EXPECT_STREQ(StringPtr(a.GenerateName("Line")), "Line_1");
    EXPECT_STREQ(StringPtr(a.GenerateName("Line")), "Line_2");
    // One counter serves all prefixes of a domain, so the first Fill after two Lines gets 3.
    // Another domain starts again at 1.
    EXPECT_STREQ(StringPtr(a.GenerateName("Fill")), "Fill_3");
    EXPECT_STREQ(StringPtr(b.GenerateName("Line")), "Line_1");
}

TEST_F(ReaderAdditionsTest, DeepCopies)
{
    CPolygon poly(StringId("p"));
    CPolyCrn c1(TPt<int>(1, 2)), c2(TPt<int>(3, 4), true, true);
    poly.AddCorner(&c1);
    poly.AddCorner(&c2);
    auto* copy = static_cast<CPolygon*>(DbCopyObj(&poly));
    ASSERT_NE(copy, nullptr);
    // Equality compares the contents of the corners, not their addresses; the next check shows
    // that the corners are separate objects.
    EXPECT_TRUE(*copy == poly);
    EXPECT_NE(copy->GetCrn(0), &c1);
    // Moving a corner of the copy must leave the original where it was.
    copy->GetCrn(0)->Offset(TPt<int>(10, 10));
    EXPECT_EQ(c1.GetLoc(), TPt<int>(1, 2));

    CShape shape(StringId("s"));
    CPrimitive prim(StringId("r"));
    shape.AddChild(&prim);
    // The shape only points at this polygon. The test still owns it and frees it at the end.
    shape.AddChild(copy);
    auto* sc = static_cast<CShape*>(DbCopyObj(&shape));
    ASSERT_EQ(sc->GetChildList().GetCount(), 2);
    auto it = sc->GetChildList().begin();
    // Children are cloned as well, and they keep their order: the primitive first, then the
    // polygon.
    EXPECT_NE(*it, &prim);
    EXPECT_EQ((*it)->GetClass(), DBC_PRIMITIVE);
    EXPECT_EQ((*++it)->GetClass(), DBC_POLYGON);
    // Shapes and polygons do not delete their children, which may be stack objects as above. The
    // cloned tree is therefore freed by hand from the bottom up, corners before the polygon whose
    // list is needed to reach them.
    for (CDbObj* o : sc->GetChildList()) {
        if (o->GetClass() == DBC_POLYGON)
            for (auto c = static_cast<CPolygon*>(o)->GetFirstCrn(); c; ++c)
                delete *c;
        delete o;
    }
    delete sc;
    for (auto c = copy->GetFirstCrn(); c; ++c)
        delete *c;
    delete copy;

    const long before = GetLogErrorCount();
    CHostInfo info;
    // A class without a deep copy gives null and one logged error, so callers have to check the
    // result.
    EXPECT_EQ(DbCopyObj(&info), nullptr);
    EXPECT_EQ(GetLogErrorCount(), before + 1);
}

TEST_F(ReaderAdditionsTest, MacroArcDirectionIsASessionValue)
{
    EXPECT_FALSE(CApMacro::IsArcCW());
    // The direction is static and shared by all macros. ResetSession puts it back to false, which
    // also keeps it from reaching later tests.
    CApMacro::SetArcCW(true);
    EXPECT_TRUE(CApMacro::IsArcCW());
    ResetSession();
    EXPECT_FALSE(CApMacro::IsArcCW());
}

TEST_F(ReaderAdditionsTest, MirrorAcrossEitherAxis)
{
    // The centre at (0.2, 0.1) inch puts the box at x 254000 to 762000 and y 127000 to 381000.
    // With both centre coordinates off zero, a flip across either axis shows in the bounds.
    CApMacro off("OFF*21,1,0.2,0.1,0.2,0.1,0*");
    TRct<int> r;
    CGraphic y(&off);
    // 1 negates x and leaves y alone; 2, used below, negates y and leaves x alone.
    y.Mirror(1);
    ASSERT_TRUE(y.GetBounds(r));
    EXPECT_EQ(r, TRct<int>(-762000, 127000, -254000, 381000));
    CGraphic x(&off);
    x.Mirror(2);
    ASSERT_TRUE(x.GetBounds(r));
    EXPECT_EQ(r, TRct<int>(254000, -381000, 762000, -127000));
    const long before = GetLogErrorCount();
    // Any other axis value logs one error and leaves the points untouched, so the bounds stay
    // those of the flip before.
    x.Mirror(3);
    EXPECT_EQ(GetLogErrorCount(), before + 1);
    ASSERT_TRUE(x.GetBounds(r));
    EXPECT_EQ(r, TRct<int>(254000, -381000, 762000, -127000));
}

TEST_F(ReaderAdditionsTest, StepRepeatsOwnedByTheirHeader)
{
    CPanel panel(StringId("panel"));
    // The record comes from the heap because the header takes ownership of it in AddRepeat; the
    // test must not delete it.
    auto* sr = new COdbStepRepeat;
    sr->name = StringId("pcb");
    sr->flip = true;
    panel.GetOdbStepHdr().AddRepeat(sr);
    // A copy of the panel shares the records; the last one frees them.
    CPanel copy(panel);
    ASSERT_EQ(copy.GetOdbStepHdr().repeats.GetCount(), 1);
    EXPECT_TRUE((*copy.GetOdbStepHdr().repeats.GetFirst())->flip);
    // Never set above, so this is the record's default.
    EXPECT_FALSE((*copy.GetOdbStepHdr().repeats.GetFirst())->written);
}

TEST_F(ReaderAdditionsTest, LogRangeCountsWithTheInvalidCalls)
{
    const long before = GetLogErrorCount();
    // A range report raises the same counter as other logged errors, so code that watches the
    // error count sees it too.
    LogRange(__FILE__, __LINE__);
    EXPECT_EQ(GetLogErrorCount(), before + 1);
}

}  // namespace
