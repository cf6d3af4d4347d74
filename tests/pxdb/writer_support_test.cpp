// What the design writer and the CAD readers share in the database: the property-number table,
// deep copies and drawing elements of graphics.
#include "PxdbFixture.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Props.h"

using namespace pxdb;

namespace {

class WriterSupportTest : public PxdbTest {};

}  // namespace

TEST_F(WriterSupportTest, EachPropertyNumberNamesItsField)
{
    const std::pair<int, PropId> table[] = {
        {65, PropId::Flags},
        {72, PropId::Height},
        {75, PropId::HostFormat},
        {76, PropId::HostSoftware},
        {77, PropId::HostSoftwareVersion},
        {83, PropId::Circle},
        {84, PropId::Closed},
        {85, PropId::Cutout},
        {86, PropId::Clockwise},
        {91, PropId::Positive},
        {105, PropId::Layer},
        {131, PropId::PartHeight},
        {133, PropId::Standoff},
        {135, PropId::Weight},
        {169, PropId::Angle},
        {173, PropId::Shape},
        {202, PropId::Width},
        {204, PropId::Location},
        {242, PropId::Graphic},
    };
    for (const auto& [number, id] : table) {
        ASSERT_TRUE(PropIdOfNumber(number).has_value()) << number;
        EXPECT_EQ(*PropIdOfNumber(number), id) << number;
        EXPECT_EQ(NumberOfPropId(id), number) << number;
    }
    // 173 is a shape code here, never the footprint field PropId 173 is.
    EXPECT_NE(*PropIdOfNumber(173), PropId::PinOneOrientation);
    for (int none : {0, 1, 74, 300, -5})
        EXPECT_FALSE(PropIdOfNumber(none).has_value()) << none;
    EXPECT_EQ(NumberOfPropId(PropId::PinOneOrientation), 0);
}

TEST_F(WriterSupportTest, ThroughTheTableAComponentGivesItsHeightStandoffAndWeight)
{
    CComp comp;
    for (auto [number, value] : {std::pair{131, 160}, std::pair{133, 20}, std::pair{135, 7}}) {
        VARIABLE v = VARIABLE::Int(value);
        ASSERT_TRUE(comp.Do(DoAction::Set, *PropIdOfNumber(number), v)) << number;
    }
    EXPECT_EQ(comp.GetPartHeight(), 160);
    EXPECT_EQ(comp.GetStandoff(), 20);
    EXPECT_EQ(comp.GetWeight(), 7);
    VARIABLE negative = VARIABLE::Int(-1);
    EXPECT_FALSE(comp.Do(DoAction::Set, PropId::Weight, negative));
}

TEST_F(WriterSupportTest, ACopyOfAShapeOwnsCopiesOfItsPolygonsAndCorners)
{
    CPcbDomain d;
    auto* poly = new CPolygon(StringId("p"));
    for (TPt<int> c : {TPt<int>(0, 0), TPt<int>(10, 0), TPt<int>(10, 10)}) {
        auto* k = new CPolyCrn(c, false, false);
        ASSERT_TRUE(d.AddObject(k));
        poly->AddCorner(k);
    }
    ASSERT_TRUE(d.AddObject(poly));
    auto* inner = new CShape(StringId("inner"));
    inner->AddChild(poly);
    ASSERT_TRUE(d.AddObject(inner));
    auto* outer = new CShape(StringId("outer"));
    outer->AddChild(inner);
    outer->GetLoc().SetOrigin(5, 5);
    ASSERT_TRUE(d.AddObject(outer));

    CDbObj* copy = DbCopyObj(d, *outer);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetClass(), DBC_SHAPE);
    auto* shape = static_cast<CShape*>(copy);
    EXPECT_EQ(shape->GetName(), StringId("outer"));
    EXPECT_EQ(shape->GetLoc().GetOrigin(), TPt<int>(5, 5));
    auto* innerCopy = static_cast<CShape*>(*shape->GetFirstChild());
    ASSERT_NE(innerCopy, inner);
    auto* polyCopy = static_cast<CPolygon*>(*innerCopy->GetFirstChild());
    ASSERT_NE(polyCopy, poly);
    EXPECT_TRUE(*polyCopy == *poly);
    // Changing the copy leaves the source as it was.
    (*polyCopy->GetFirstCrn())->SetLoc(TPt<int>(-1, -1));
    EXPECT_EQ((*poly->GetFirstCrn())->GetLoc(), TPt<int>(0, 0));
    EXPECT_TRUE(d.GetObjTable().Contains(polyCopy));
    EXPECT_TRUE(d.GetObjTable().Contains(*polyCopy->GetFirstCrn()));

    CNet net(StringId("n"));
    EXPECT_EQ(DbCopyObj(d, net), nullptr);  // not a drawn object
}

TEST_F(WriterSupportTest, AShapeThatHoldsItselfByWayOfAnotherIsNotCopiedForever)
{
    CPcbDomain d;
    auto* a = new CShape(StringId("a"));
    auto* b = new CShape(StringId("b"));
    a->AddChild(b);
    b->AddChild(a);
    ASSERT_TRUE(d.AddObject(a));
    ASSERT_TRUE(d.AddObject(b));
    EXPECT_EQ(DbCopyObj(d, *a), nullptr);
}

TEST_F(WriterSupportTest, GraphicDrawingElementsAreCopiedAndBounded)
{
    CGraphic g;
    const TPt<int> c[] = {{10, 20}};
    ASSERT_NE(g.AddElement(CGraphic::EK_CIRCLE, false, 3, 8, c, 1), nullptr);
    CGraphic copy(g);
    ASSERT_EQ(copy.GetPrimCount(), 1);
    const tagADPRIM* e = copy.GetPrimitives();
    EXPECT_EQ(e->kind, CGraphic::EK_CIRCLE);
    EXPECT_FALSE(e->exposure);
    EXPECT_EQ(e->flags, 3u);
    EXPECT_EQ(e->width, 8);
    EXPECT_EQ(e->points[0], TPt<int>(10, 20));
    TRct<int> b;
    ASSERT_TRUE(copy.GetBounds(b));
    EXPECT_EQ(b, TRct<int>(6, 16, 14, 24));
    EXPECT_EQ(g.AddElement(CGraphic::EK_POLYGON, true, 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(g.AddElement(CGraphic::EK_LINE, true, 0, 0, c, 1), nullptr);
}

TEST_F(WriterSupportTest, StepRepeatsAndLayersCarryWhatTheWriterReads)
{
    COdbStepRepeat r;
    EXPECT_FALSE(r.flip);
    EXPECT_FALSE(r.written);
    CSingleLayer l;
    l.AddReqSetRefId(StringId("SPEC1"));
    l.AddReqSetRefId(StringId("SPEC2"));
    auto it = l.GetFirstSpecRefId();
    ASSERT_TRUE(it);
    EXPECT_EQ(*it, StringId("SPEC1"));
}
