// Packages, footprints, devices, components, nets and test records.
#include "PxdbFixture.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

namespace {

using PartsTest = PxdbTest;

TEST_F(PartsTest, PinWordFields)
{
    // The low byte is the pin type and the seven bits above it are the exit, both signed. 0x7F05
    // splits into 0x05 = 5 and 0x7F = -1; 0x3F80 into 0x80 = -128 and 0x3F = 63; in 0x4000 the
    // exit is 0x40 = -64.
    const struct {
        std::uint32_t word;
        int type, exit;
    } cases[] = {
        {0x7F05, 5, -1},  {0x00FF, -1, 0},     {0x3F80, -128, 63},
        {0x4000, 0, -64}, {0xFFFF8000u, 0, 0},  // bits above the exit are no part of it
    };
    for (const auto& c : cases) {
        CPackagePin pin(0, c.word);
        EXPECT_EQ(pin.GetPinType(), c.type) << std::hex << c.word;
        EXPECT_EQ(pin.GetPinExit(), c.exit) << std::hex << c.word;
        CPackagePin copy(pin);
        EXPECT_EQ(copy.GetPinType(), c.type);
        EXPECT_EQ(copy.GetPinExit(), c.exit);
    }
}

TEST_F(PartsTest, PinOneIsFlagBitZero)
{
    CPackagePin pin;
    // The layer is set before the flag and read after it, so a flag write that disturbed the layer
    // number would show.
    pin.SetLayer(600);
    pin.SetPinOne(true);
    EXPECT_TRUE(pin.IsPinOne());
    EXPECT_TRUE(pin.AllFlagsSet(1));
    EXPECT_EQ(pin.GetLayer(), 600);
    CPackagePin copy(pin);
    EXPECT_TRUE(copy.IsPinOne());
}

TEST_F(PartsTest, ComponentCopiesShareTheirParts)
{
    CDevice device;
    CFootprint footprint;
    CText label;
    CComp comp(StringId("U1"));
    VARIABLE v = VARIABLE::Object(&device);
    ASSERT_TRUE(comp.Do(DoAction::Set, PropId::Device, v));
    v = VARIABLE::Object(&footprint);
    ASSERT_TRUE(comp.Do(DoAction::Set, PropId::Footprint, v));
    // The property checks the class of the object it is handed. The refused Set keeps the earlier
    // footprint, which the copy below still reports.
    v = VARIABLE::Object(&label);
    EXPECT_FALSE(comp.Do(DoAction::Set, PropId::Footprint, v));  // not a footprint
    comp.AddChild(&label);
    CComp copy(comp);
    EXPECT_EQ(copy.GetDevice(), &device);
    EXPECT_EQ(copy.GetFootprint(), &footprint);
    EXPECT_EQ(*copy.GetFirstAttachment(), &label);
    TList<CDbObj*> children;
    copy.GetChildren(children);
    // Only the attached label is a child. The device and the footprint are references held through
    // properties and are not listed.
    EXPECT_EQ(children.GetCount(), 1);
}

TEST_F(PartsTest, PackagesAndFootprintPins)
{
    CPackage pkg;
    VARIABLE x = VARIABLE::Int(150);
    VARIABLE y = VARIABLE::Int(-50);
    // The centroid is one point reached through two properties, so setting y must not reset the x
    // set before it.
    ASSERT_TRUE(pkg.Do(DoAction::Set, PropId::CentroidX, x));
    ASSERT_TRUE(pkg.Do(DoAction::Set, PropId::CentroidY, y));
    EXPECT_EQ(pkg.GetCentroid(), TPt<int>(150, -50));
    CPackagePin p1, p2;
    CPackageBody body;
    // AddChild sorts children by class into separate lists, so the body comes first in its own
    // list although a pin was added before it.
    pkg.AddChild(&p1);
    pkg.AddChild(&body);
    pkg.AddChild(&p2);
    EXPECT_EQ(*pkg.GetFirstPin(), &p1);
    EXPECT_EQ(*pkg.GetFirstBody(), &body);

    CFootprintPin fp;
    fp.SetOrg(TPt<int>(7, 8));
    EXPECT_EQ(fp.GetOrg(), TPt<int>(7, 8));
    fp.SetMountType(CFootprintPin::PM_SMT);
    EXPECT_EQ(fp.GetMountType(), CFootprintPin::PM_SMT);

    CFootprint f;
    CPackageMarking m;
    m.usage = 3;
    m.location = TPt<int>(1, 2);
    f.AddSilkMarking(m);
    VARIABLE count;
    ASSERT_TRUE(f.Do(DoAction::Count, PropId::SilkMarkings, count));
    EXPECT_EQ(count.i, 1);
    // The variable works both ways: it carries the index in and brings the record back in rec. The
    // cast below has to match the record type of the property asked for.
    VARIABLE at = VARIABLE::Index(0);
    ASSERT_TRUE(f.Do(DoAction::Get, PropId::SilkMarkings, at));
    EXPECT_EQ(static_cast<CPackageMarking*>(at.rec)->location, TPt<int>(1, 2));
}

TEST_F(PartsTest, NetPadsReachTheirPadStack)
{
    CPadStack p(StringId("P")), q(StringId("Q"));
    CFootprintPin pin;
    VARIABLE v = VARIABLE::Object(&p);
    ASSERT_TRUE(pin.Do(DoAction::Set, PropId::PadStack, v));

    // The usage decides what PinOrPadStack accepts, so it is fixed at construction, before the
    // property is set.
    CNetPad pinPad(0, CNetPad::NPU_COMPONENT_PIN);
    v = VARIABLE::Object(&q);
    EXPECT_FALSE(pinPad.Do(DoAction::Set, PropId::PinOrPadStack, v));  // a pin pad points at a pin
    v = VARIABLE::Object(&pin);
    ASSERT_TRUE(pinPad.Do(DoAction::Set, PropId::PinOrPadStack, v));
    // The net pad holds no pad stack of its own here; the answer comes through the pin, which was
    // given p above.
    EXPECT_EQ(pinPad.GetPadStack(), &p);
    EXPECT_EQ(pinPad.GetPin(), &pin);

    // With the default usage the same property takes a pad stack directly, and GetPadStack returns
    // it without going through a pin.
    CNetPad via;  // usage 1
    v = VARIABLE::Object(&q);
    ASSERT_TRUE(via.Do(DoAction::Set, PropId::PinOrPadStack, v));
    EXPECT_EQ(via.GetPadStack(), &q);
    // Asking a pad that is no component pin for its component gives null and logs one assume. The
    // count is compared with its earlier value, so assumes logged before do not matter.
    const long assumes = GetLogAssumeCount();
    EXPECT_EQ(via.GetComp(), nullptr);
    EXPECT_EQ(GetLogAssumeCount(), assumes + 1);
}

TEST_F(PartsTest, NetsKeepTheirThreeLists)
{
    CNet net(StringId("GND"));
    CNetPad pad;
    CPolygon poly;
    CReferenceNet ref;
    net.AddChild(&pad);
    net.AddChild(&poly);
    net.AddChild(&ref);
    // The copied net points at the same pad, polygon and reference net, so these have to outlive
    // both nets.
    CNet copy(net);
    EXPECT_EQ(*copy.GetFirstNetPad(), &pad);
    EXPECT_EQ(*copy.GetFirstPoly(), &poly);
    EXPECT_EQ(*copy.GetFirstAttachment(), &ref);
    TList<CDbObj*> children;
    net.GetChildren(children);
    // GetChildren gathers all three lists into one.
    EXPECT_EQ(children.GetCount(), 3);

    CTestPin tp;
    CComp comp;
    tp.AddChild(&comp);
    tp.AddChild(&pad);
    int n = 0;
    // Components and net pads, though of different classes, are walked as placeables in a single
    // list, and the iterator turns false at its end.
    for (TIter<CPlaceable*> it = tp.GetFirstLoc(); it; it.Next())
        ++n;
    EXPECT_EQ(n, 2);
}

}  // namespace
