// The common bases: flags and layer, names and properties, placement, the base operations'
// reports, user properties, named lists and instances.
#include "PxdbFixture.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

namespace {

using BaseTest = PxdbTest;

// Setting 0x3fffff first turns on 22 flag bits, so a layer write that spilled over into them would
// show as a changed flag value. The layers sit at the ends of the range and on both sides of 511,
// where the sign of a ten-bit field would flip.
TEST_F(BaseTest, LayerIndexKeepsItsValueAndTheFlags)
{
    // The layer once lived in ten bits, turning 512 into -512; designs hold up to 1023 layers.
    const int layers[] = {-1, 0, 1, 511, 512, 999, 1023};
    for (int layer : layers) {
        CDbObj o;
        VARIABLE f = VARIABLE::Int(0x3fffff);
        ASSERT_TRUE(o.Do(DoAction::Set, PropId::Flags, f));
        o.SetLayer(layer);
        EXPECT_EQ(o.GetLayer(), layer);
        EXPECT_EQ(o.GetFlags(), 0x3fffffu) << layer;
    }
}

// With flags 0x5, bits 0 and 2 are on. AllFlagsSet wants the whole mask present and AnyFlagsSet
// wants some overlap: 0x7 overlaps in 0x5 but lacks 0x2, so it gives false and true. An empty mask
// is the corner case, since nothing is missing from it and nothing overlaps it.
TEST_F(BaseTest, FlagMasks)
{
    CDbObj o;
    VARIABLE f = VARIABLE::Int(0x5);
    ASSERT_TRUE(o.Do(DoAction::Set, PropId::Flags, f));
    struct Case {
        unsigned mask;
        bool all;
        bool any;
    } cases[] = {
        {0, true, false},
        {0x1, true, true},
        {0x5, true, true},
        {0x7, false, true},
        {0x2, false, false},
        {1u << 22, false, false},  // above the flag bits: never set, whatever the layer
        {(1u << 22) | 1u, false, true},
    };
    // Layer -1 has every bit on in two's complement, so it is the value most likely to show
    // through a mask test that reads beyond the flags.
    for (int layer : {-1, 0, 1023}) {
        o.SetLayer(layer);
        for (const Case& c : cases) {
            EXPECT_EQ(o.AllFlagsSet(c.mask), c.all) << std::hex << c.mask << " layer " << layer;
            EXPECT_EQ(o.AnyFlagsSet(c.mask), c.any) << std::hex << c.mask << " layer " << layer;
        }
    }
}

// The refused values are the first ones outside each range: 1 << 22 is one more than 0x3fffff,
// 1024 is one more than 1023, and -2 is one less than -1, which stands as a valid layer.
TEST_F(BaseTest, FlagAndLayerSetsAreBounded)
{
    CDbObj o;
    VARIABLE big = VARIABLE::Int(1 << 22);
    EXPECT_FALSE(o.Do(DoAction::Set, PropId::Flags, big));
    VARIABLE layer = VARIABLE::Int(1024);
    EXPECT_FALSE(o.Do(DoAction::Set, PropId::Layer, layer));
    layer = VARIABLE::Int(-2);
    EXPECT_FALSE(o.Do(DoAction::Set, PropId::Layer, layer));
    layer = VARIABLE::Int(1023);
    EXPECT_TRUE(o.Do(DoAction::Set, PropId::Layer, layer));
    EXPECT_EQ(o.GetLayer(), 1023);
    // Still zero: the refused flag value left nothing behind, and the accepted layer did not reach
    // the flags.
    EXPECT_EQ(o.GetFlags(), 0u);
}

// The box is the origin less one and plus one on each axis, held within int. At x = INT_MAX the
// right side stays at INT_MAX, and at y = INT_MIN the low side stays at INT_MIN, because going one
// further would be signed overflow.
TEST_F(BaseTest, PlaceableExtentsAreOneUnitAroundTheOrigin)
{
    const struct {
        int x, y;
        TRct<int> want;
    } cases[] = {
        {100, 200, TRct<int>(99, 199, 101, 201)},
        {0, 0, TRct<int>(-1, -1, 1, 1)},
        {INT_MAX, INT_MIN, TRct<int>(INT_MAX - 1, INT_MIN, INT_MAX, INT_MIN + 1)},
    };
    for (const auto& c : cases) {
        CPlaceable p;
        p.GetLoc().SetOrigin(c.x, c.y);
        TRct<int> e;
        p.GetExtents(e);
        EXPECT_EQ(e, c.want) << c.x << "," << c.y;
        // In the clamped case the origin lies on the edge of its own box, so a point on the edge
        // has to count as a hit.
        EXPECT_TRUE(p.SelectHitTest(TPt<int>(c.x, c.y)));
    }
}

TEST_F(BaseTest, PolarityBitAloneChanges)
{
    CPlaceable p;
    EXPECT_TRUE(p.IsPositive());
    p.SetPositive(false);
    EXPECT_FALSE(p.IsPositive());
    VARIABLE v;
    // Reads through Do what the setter wrote, so the two ways of reaching the polarity have to
    // agree.
    ASSERT_TRUE(p.Do(DoAction::Get, PropId::Positive, v));
    EXPECT_EQ(v.i, 0);
    p.SetPositive(true);
    EXPECT_TRUE(p.IsPositive());
}

TEST_F(BaseTest, BaseOperationsReportAndAnswerNothing)
{
    CUserProp prop(StringId("Owner"));
    const long before = GetLogErrorCount();
    EXPECT_EQ(prop.GetClass(), DBC_NONE);
    EXPECT_EQ(prop.SizeOf(), 0u);
    VARIABLE v;
    EXPECT_FALSE(prop.Do(DoAction::Get, PropId::Name, v));
    // One error each from GetClass, SizeOf and Do. The count is compared with a reading taken just
    // before, so earlier errors do not matter.
    EXPECT_EQ(GetLogErrorCount(), before + 3);

    // A child the class does not take is reported and dropped.
    CNet net;
    CComp comp;
    const long beforeChild = GetLogErrorCount();
    net.AddChild(&comp);
    EXPECT_EQ(GetLogErrorCount(), beforeChild + 1);
    TList<CDbObj*> children;
    net.GetChildren(children);
    EXPECT_EQ(children.GetCount(), 0);
    EXPECT_FALSE(log.empty());
    EXPECT_NE(log.back().second.find("DbBase.h"), std::string::npos);
}

// Each request fails for a reason of its own, and the same VARIABLE is refilled between them. The
// checks at the end show that the refused sets left neither a corner nor a context in the polygon.
TEST_F(BaseTest, DoRefusesWhatDoesNotFit)
{
    CPolygon poly;
    CNet net;
    VARIABLE v = VARIABLE::Object(&net);
    EXPECT_FALSE(poly.Do(DoAction::Set, PropId::Context, v));  // not a context
    v = VARIABLE::Double(1.5);
    EXPECT_FALSE(poly.Do(DoAction::Set, PropId::MirroredLayer, v));  // wrong carrier
    v = VARIABLE::Str(0x12345678);  // a handle nobody gave
    EXPECT_FALSE(poly.Do(DoAction::Set, PropId::Name, v));
    v = VARIABLE::Int(1);
    EXPECT_FALSE(poly.Do(DoAction::Set, PropId::NetType, v));  // not a polygon property
    EXPECT_FALSE(poly.Do(DoAction::Count, PropId::MirroredLayer, v));  // not a list
    v = VARIABLE::Index(0);
    EXPECT_FALSE(poly.Do(DoAction::Get, PropId::Corners, v));  // past the end
    v = VARIABLE::Object(nullptr);
    EXPECT_FALSE(poly.Do(DoAction::Set, PropId::Corners, v));  // null into a list
    // The carrier is right here, a double for a voltage, so it is the value that gets refused for
    // not being finite.
    v = VARIABLE::Double(std::numeric_limits<double>::infinity());
    CSupply s;
    EXPECT_FALSE(s.Do(DoAction::Set, PropId::Voltage, v));
    EXPECT_EQ(poly.CornerCount(), 0);
    EXPECT_EQ(poly.GetContext(), nullptr);
}

TEST_F(BaseTest, PropertyLists)
{
    CPropertyList list;
    list.DestroyProperties();  // empty: only resets
    EXPECT_EQ(list.GetCount(), 0);

    const long assumes = GetLogAssumeCount();
    list.AddProp(nullptr);  // reported, appended all the same
    EXPECT_EQ(GetLogAssumeCount(), assumes + 1);
    EXPECT_EQ(list.GetCount(), 1);
    auto* a = new CUserProp(StringId("Maker"));
    a->SetValue(StringId("Quessel"));
    list.AddProp(a);
    // The null added above is still the first entry, so the search has to step over it to reach
    // this one.
    EXPECT_EQ(list.FindProp(StringId("Maker")), a);
    EXPECT_EQ(list.FindProp(StringId("Nobody")), nullptr);
    STRID out = 0;
    a->GetValue(out);
    EXPECT_STREQ(StringPtr(out), "Quessel");
    // The list holds a null and a property at this point, and both have to go. The test does not
    // delete the property itself, and its pointer is not used after this call.
    list.DestroyProperties();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.GetFirstProp());
}

TEST_F(BaseTest, NamedListCopiesShareTheObjects)
{
    CDbObj a, b;
    CNamedDbList list(StringId("Fiducials"));
    list.AddChild(&a);
    list.AddChild(&b);
    CNamedDbList copy(list);
    ASSERT_EQ(copy.GetObjectCount(), 2);
    EXPECT_EQ(*copy.GetFirstObject(), &a);
    // Both objects live on the stack, so DeleteAll may only drop the entries. Deleting the objects
    // would free memory that did not come from new, and would leave the first list with dangling
    // pointers.
    copy.DeleteAll();
    EXPECT_EQ(copy.GetObjectCount(), 0);
    EXPECT_EQ(list.GetObjectCount(), 2);
    EXPECT_EQ(list.GetList()->GetTail()->value, &b);
}

TEST_F(BaseTest, InstancesPlaceTheirObject)
{
    CPrimitive pad;
    VARIABLE w = VARIABLE::Int(10);
    ASSERT_TRUE(pad.Do(DoAction::Set, PropId::Width, w));
    CInstance inst(StringId("U1-1"), &pad);
    inst.GetLoc().SetOrigin(1000, 2000);
    EXPECT_TRUE(inst.IsInstance());
    EXPECT_EQ(inst.GetObjectClass(), DBC_PRIMITIVE);
    TRct<int> e;
    inst.GetExtents(e);
    // Width 10 reaches 5 to each side of the instance's place, so x runs from 995 to 1005. Only
    // the width was set, yet the box is as tall as it is wide.
    EXPECT_EQ(e, TRct<int>(995, 1995, 1005, 2005));

    CInstance empty;
    const long assumes = GetLogAssumeCount();
    EXPECT_EQ(empty.GetObjectClass(), DBC_NONE);
    EXPECT_EQ(GetLogAssumeCount(), assumes + 1);
}

TEST_F(BaseTest, InstanceCyclesEnd)
{
    // A shape holding an instance of itself: bad data, but extents must still come back.
    CShape shape;
    CInstance inst(0, &shape);
    shape.AddChild(&inst);
    TRct<int> e;
    // The walk goes from the instance to the shape and back to the same instance. Without a stop
    // it would run out of stack, so returning at all is the larger part of this check.
    inst.GetExtents(e);
    EXPECT_FALSE(e.IsEmpty());
}

TEST_F(BaseTest, SetFieldGoesThroughDo)
{
    CPackagePin pin;
    EXPECT_TRUE(pin.SetField(PropId::PinOne, true));  // property 149
    // Pins the number itself, so that inserting a property ahead of this one in the enumeration is
    // noticed.
    EXPECT_EQ((int)PropId::PinOne, 149);
    EXPECT_TRUE(pin.IsPinOne());
    EXPECT_TRUE(pin.AllFlagsSet(1));
    pin.SetPinOne(false);
    EXPECT_FALSE(pin.IsPinOne());
    CDbObj plain;
    // A plain object has no such property, and SetField hands Do's refusal back to the caller.
    EXPECT_FALSE(plain.SetField(PropId::PinOne, true));
}

}  // namespace
