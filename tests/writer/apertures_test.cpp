// Pads reduced to shared apertures and their $ApertureData lines.
#include <cstdlib>
#include <cstring>

#include "libs/writer/Apertures.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "writer/WriterFixture.h"

using namespace kelvane;

namespace {

// Checks how pads become shared apertures and how those print. A CApertureList is filled from
// primitives or directly by shape and size, then numbered, and only then written, because each
// line starts with the D code that numbering gives. The property callback is global state, so the
// test that sets it clears it again before it goes on.
std::unique_ptr<pxdb::CPrimitive> Primitive(int shape, int width, int height, int corners = 0)
{
    auto p = std::make_unique<pxdb::CPrimitive>();
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(shape);
    EXPECT_TRUE(p->Do(pxdb::DoAction::Set, pxdb::PropId::Shape, v));
    v = pxdb::VARIABLE::Int(width);
    EXPECT_TRUE(p->Do(pxdb::DoAction::Set, pxdb::PropId::Width, v));
    v = pxdb::VARIABLE::Int(height);
    EXPECT_TRUE(p->Do(pxdb::DoAction::Set, pxdb::PropId::Height, v));
    v = pxdb::VARIABLE::Int(corners);
    EXPECT_TRUE(p->Do(pxdb::DoAction::Set, pxdb::PropId::RectCornerStyle, v));
    return p;
}

// The strdup copy is malloc memory, so it is released with free, not delete. A simple aperture has
// no object behind it, and the answer for null shows up in its line.
char* NullObjectProperties(pxdb::CDbObj* obj) { return strdup(obj ? "object" : "simple 2710"); }

}  // namespace

TEST_F(WriterTest, EqualPadsShareAnAperture)
{
    kelvane::CApertureList list;
    auto round = Primitive(pxdb::CPrimitive::PS_CIRCLE, 10000, 10000);
    CApertureBase* a = list.ForPrimitive(round.get(), 10000, 10000, 0, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(list.ForPrimitive(round.get(), 10000, 10000, 0, false), a);
    // The last argument is part of what makes an aperture equal, even for a round pad that looks
    // the same either way.
    EXPECT_NE(list.ForPrimitive(round.get(), 10000, 10000, 0, true), a);
    EXPECT_EQ(a->usage, USAGE_THRUHOLE);

    // r2 differs from r1 in corner style alone and gets its own aperture; r3 is another object
    // with r1's values and shares, so values are compared, not pointers.
    auto r1 = Primitive(pxdb::CPrimitive::PS_RECTANGLE, 2000, 1000, 0);
    auto r2 = Primitive(pxdb::CPrimitive::PS_RECTANGLE, 2000, 1000, 1);
    auto r3 = Primitive(pxdb::CPrimitive::PS_RECTANGLE, 2000, 1000, 0);
    CApertureBase* s1 = list.ForPrimitive(r1.get(), 2000, 1000, 0, false);
    EXPECT_NE(list.ForPrimitive(r2.get(), 2000, 1000, 0, false), s1);
    EXPECT_EQ(list.ForPrimitive(r3.get(), 2000, 1000, 0, false), s1);
    EXPECT_EQ(s1->usage, USAGE_SMT);

    auto oblong = Primitive(pxdb::CPrimitive::PS_OVAL, 3000, 1000);
    EXPECT_EQ(list.ForPrimitive(oblong.get(), 3000, 1000, 0, false)->usage, USAGE_SMT);
    auto thermal = Primitive(pxdb::CPrimitive::PS_THERMAL, 3000, 3000);
    EXPECT_EQ(list.ForPrimitive(thermal.get(), 3000, 3000, 0, false)->usage, USAGE_THERMAL);
    auto custom = Primitive(pxdb::CPrimitive::PS_GRAPHIC, 3000, 3000);
    // The count runs on across tests, so it is compared with a reading taken just before.
    const long assumes = GetLogAssumeCount();
    EXPECT_EQ(list.ForPrimitive(custom.get(), 3000, 3000, 0, false), nullptr);
    EXPECT_EQ(GetLogAssumeCount(), assumes + 1);

    // Codes follow list order from 10: six apertures end at 15.
    list.Number();
    EXPECT_EQ(list.Items().front()->dcode, 10);
    EXPECT_EQ(list.Items().back()->dcode, 10 + (int)list.Items().size() - 1);
}

TEST_F(WriterTest, ApertureLinesNameShapeSizeAndRotation)
{
    SetGetApPropertiesCallback(NullObjectProperties);
    CEmitState st;
    st.apertures.FindOrAddSimple(AS_ROUND, 10000, 10000, 0, false);
    // Angles are thousandths of a degree and are folded into one turn: 450000 is written as 90000,
    // 360000 as 0.
    st.apertures.FindOrAddSimple(AS_SQUARE, 1000, 1000, 450000, false);
    st.apertures.FindOrAddSimple(AS_SQUARE, 1000, 1000, 360000, true);
    st.apertures.Number();
    WriteApertureData(st);
    SetGetApPropertiesCallback(nullptr);
    const std::string& t = st.out.Text();
    // Sizes are hex (10000 is 2710, 1000 is 3e8), but the rotation is decimal.
    EXPECT_NE(t.find("\nD10\tRound\t2710\t2710\tThruHole\t0\tN Transparent simple 2710\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\nD11\tSquare\t3e8\t3e8\tThruHole\t90000\tN Transparent "), std::string::npos) << t;
    EXPECT_NE(t.find("\nD12\tSquare\t3e8\t3e8\tThruHole\t0\tY Transparent "), std::string::npos) << t;

    // PADS data has no property text and needs no callback.
    CEmitState pads;
    pads.format = SF_PADS;
    pads.apertures.FindOrAddSimple(AS_ROUND, 10000, 10000, 0, false);
    pads.apertures.Number();
    const long assumes = GetLogAssumeCount();
    WriteApertureData(pads);
    EXPECT_EQ(GetLogAssumeCount(), assumes);
    EXPECT_NE(pads.out.Text().find("\nD10\tRound\t2710\t2710\tThruHole\t0\tN Transparent \n"), std::string::npos);
}

TEST_F(WriterTest, DerivedShapeNames)
{
    EXPECT_EQ(DerivedShapeName("PAD", false, 0), "PAD_MY_R0");
    EXPECT_EQ(DerivedShapeName("PAD", false, 90000), "PAD_MY_R90");
    // The angle is written in degrees without trailing zeros: 45500 gives R45.5.
    EXPECT_EQ(DerivedShapeName("PAD", true, 45500), "PAD_MX_MY_R45.5");
}
