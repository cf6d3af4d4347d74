// Aperture macro text and the graphic evaluated from it.
#include "PxdbFixture.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

namespace {

using MacroTest = PxdbTest;

TEST_F(MacroTest, ReadsTheMacroText)
{
    // Assignments count as statements but comments do not: VARS has two assignments and one
    // circle, so 3, while C has a comment and a circle, so 1. The percent signs and the AM prefix
    // may be left out. A refused text leaves an empty name and no statements, even where the name
    // itself was readable.
    const struct {
        const char* text;
        bool ok;
        const char* name;
        int statements;
    } cases[] = {
        {"%AMDONUT*1,1,0.1,0,0*1,0,0.05,0,0*%", true, "DONUT", 2},
        {"BOX*21,1,0.2,0.1,0,0,0*", true, "BOX", 1},
        {"VARS*$1=0.1*$2=$1x2*1,1,$2,0,0*", true, "VARS", 3},
        {"C*0 a comment, with commas*1,1,0.1,0,0*", true, "C", 1},
        {"SPACED*\r\n1, 1, 0.1 + 0.05, 0, 0*\r\n", true, "SPACED", 1},
        {"OUT*4,1,3,0,0,0.1,0,0.1,0.1,0,0,0*", true, "OUT", 1},
        {"NEG*1,1,-(0.1-0.2),0,0*", true, "NEG", 1},
        {"", false, "", 0},
        {"*1,1,0.1,0,0*", false, "", 0},
        {"BAD*99,1,0.1*", false, "", 0},
        {"BAD*1,1,0.1+*", false, "", 0},
        {"BAD*1,1,(0.1*", false, "", 0},
        {"BAD*$0=1*", false, "", 0},
        {"BAD*$256=1*", false, "", 0},
        {"BAD*1,1,$999,0,0*", false, "", 0},
        {"BAD*1,1,1e999,0,0*", false, "", 0},
        {"BAD*1,,0.1,0,0*", false, "", 0},
        {"BAD*$1*", false, "", 0},
    };
    for (const auto& c : cases) {
        // A new macro for each row keeps the result of one parse from hiding a failure in the
        // next.
        CApMacro m;
        EXPECT_EQ(m.ParseAM(c.text), c.ok) << c.text;
        EXPECT_STREQ(m.GetMacroName(), c.name) << c.text;
        EXPECT_EQ(m.GetStatementCount(), c.statements) << c.text;
        // The primitive pointer is null exactly when no statement was kept, so it can serve as a
        // test for a usable macro.
        EXPECT_EQ(m.GetPrimitives() != nullptr, c.statements > 0) << c.text;
    }
    CApMacro none;
    EXPECT_FALSE(none.ParseAM(nullptr));
}

TEST_F(MacroTest, DeepOrLongTextIsRefused)
{
    std::string deep = "D*1,1,";
    // The parentheses balance and the expression is plain arithmetic, so the nesting depth alone
    // is what gets this text refused.
    deep += std::string(200, '(') + "1" + std::string(200, ')') + ",0,0*";
    EXPECT_FALSE(CApMacro().ParseAM(deep.c_str()));
    std::string name(300, 'N');
    EXPECT_FALSE(CApMacro().ParseAM((name + "*1,1,0.1,0,0*").c_str()));
    std::string many = "M*";
    // Each statement is valid by itself; it is their number that makes ParseAM fail.
    for (int k = 0; k < 5000; ++k)
        many += "1,1,0.1,0,0*";
    EXPECT_FALSE(CApMacro().ParseAM(many.c_str()));
}

TEST_F(MacroTest, GraphicOfAMacro)
{
    CApMacro box("BOX*21,1,0.2,0.1,0,0,0*");
    CGraphic g(&box);
    ASSERT_EQ(g.GetPrimCount(), 1);
    TRct<int> r;
    ASSERT_TRUE(g.GetBounds(r));
    // One inch is 2540000 units. A box 0.2 by 0.1 inch centred on the origin reaches half its size
    // each way: 0.1 inch is 254000 and 0.05 inch is 127000.
    EXPECT_EQ(r, TRct<int>(-254000, -127000, 254000, 127000));

    // Copies own their points.
    CGraphic copy(g);
    // Angles are in thousandths of a degree, so 90000 is a quarter turn and the box's width and
    // height change places.
    copy.Rotate(90000);
    ASSERT_TRUE(copy.GetBounds(r));
    EXPECT_EQ(r, TRct<int>(-127000, -254000, 127000, 254000));
    // Reading the source again after turning the copy would show any points the two still shared.
    ASSERT_TRUE(g.GetBounds(r));
    EXPECT_EQ(r, TRct<int>(-254000, -127000, 254000, 127000));

    // The centre lies at x = 0.2 inch, or 508000, so the box spans 254000 to 762000. Mirror
    // without an argument negates x, giving -762000 to -254000.
    CApMacro off("OFF*21,1,0.2,0.1,0.2,0,0*");
    CGraphic m(&off);
    m.Mirror();
    ASSERT_TRUE(m.GetBounds(r));
    EXPECT_EQ(r, TRct<int>(-762000, -127000, -254000, 127000));

    // Variables feed later statements.
    CApMacro vars("V*$1=0.1*$2=$1x2*1,1,$2,0,0*");
    CGraphic v(&vars);
    // Assignments draw nothing: three statements give one primitive. Its diameter is $2 = 0.1 x 2
    // = 0.2 inch, which is 508000 units.
    ASSERT_EQ(v.GetPrimCount(), 1);
    EXPECT_EQ(v.GetPrimitives()->width, 508000);

    CGraphic empty;
    EXPECT_EQ(empty.GetPrimCount(), 0);
    EXPECT_FALSE(empty.GetBounds(r));

    // A primitive whose numbers do not fit the units is left out.
    CApMacro huge("H*1,1,1000000,0,0*21,1,0.1,0.1,0,0,0*");
    // A diameter of 1000000 inches would be 2.54e12 units, far past a 32-bit int. Only that circle
    // is dropped; the box after it is still built.
    EXPECT_EQ(CGraphic(&huge).GetPrimCount(), 1);
}

TEST_F(MacroTest, PrimitiveDrawnFromAGraphic)
{
    CApMacro box("BOX*21,1,0.2,0.1,0,0,0*");
    CGraphic g(&box);
    CPrimitive p;
    VARIABLE s = VARIABLE::Int(CPrimitive::PS_GRAPHIC);
    ASSERT_TRUE(p.Do(DoAction::Set, PropId::Shape, s));
    p.SetGraphic(&g);
    p.GetLoc().SetOrigin(1000000, 0);
    TRct<int> e;
    p.GetExtents(e);
    // The extents are the graphic's bounds moved by the primitive's location: 1000000 - 254000 =
    // 746000 and 1000000 + 254000 = 1254000, with y unchanged.
    EXPECT_EQ(e, TRct<int>(746000, -127000, 1254000, 127000));
}

}  // namespace
