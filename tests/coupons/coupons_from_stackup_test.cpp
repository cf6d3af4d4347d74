// Impedance coupons proposed from the stack-up: which coupon and band each structure gets, its
// reference planes, and the layers and sets that give nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZCouponFixture.h"
#include "core/StringTable.h"
#include "panel/coupons/CouponsFromStackup.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "pxdb/stackup/ReqSet.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

// A stack-up of one group whose layers carry impedance sets; the test owns the sets.
class StackupBuilder {
public:
    // One group is enough for these tests, so every layer the builder adds lands in `group`, in
    // the order of first use.
    StackupBuilder() : stackup("Stackup", 0, 0, 0, pxdb::kMeasuredLaminate, "")
    {
        group = new pxdb::CStackupGroup("Group", 0, 0, 0, "");
        stackup.groups.AddTail(group);
    }
    // An impedance set on the named stack-up layer, with the reference planes named.
    pxdb::CReqSet& Add(const char* layerName, const char* transmission, const char* structure,
                       std::vector<const char*> planes = {})
    {
        pxdb::CStackupLayer* layer = FindOrAddLayer(layerName);
        // The name carries the set's index ("Imp 0", "Imp 1", ...), so a test can tell which set
        // an element came from. Each set sits behind its own pointer because the layers keep raw
        // addresses, which must stay valid when the vector grows.
        sets.push_back(std::make_unique<pxdb::CReqSet>(StringId(("Imp " + std::to_string(sets.size())).c_str())));
        pxdb::CReqSet& set = *sets.back();
        // The entry with name 0 holds the impedance itself; the named entries added below qualify
        // it. The cast relies on AddEntry giving an impedance entry for kReqSetImpedance.
        auto* impedance = static_cast<pxdb::CImpedanceReqSetEntry*>(set.AddEntry(pxdb::kReqSetImpedance, 0));
        impedance->transmission = StringId(transmission);
        impedance->structure = StringId(structure);
        pxdb::CReqSetProperty value;
        value.value = 42;
        value.unit = pxdb::kReqSetUnitOhms;
        impedance->AddProperty(value);
        auto* width = static_cast<pxdb::CImpedanceReqSetEntry*>(set.AddEntry(pxdb::kReqSetImpedance, StringId("LINEWIDTH")));
        // Every entry repeats the same transmission and structure, so the line width and the
        // planes match the impedance they belong to.
        width->transmission = impedance->transmission;
        width->structure = impedance->structure;
        pxdb::CReqSetProperty w;
        // 0.125 mm is expected back as 12500, since the coupon's lengths count 100000 to the
        // millimetre.
        w.value = 0.125;
        w.unit = pxdb::kReqSetUnitMM;
        width->AddProperty(w);
        // With no planes named the entry is left out altogether, not added empty.
        if (!planes.empty()) {
            auto* ref =
                static_cast<pxdb::CImpedanceReqSetEntry*>(set.AddEntry(pxdb::kReqSetImpedance, StringId("REF_PLANE_LAYER_ID")));
            ref->transmission = impedance->transmission;
            ref->structure = impedance->structure;
            for (const char* plane : planes) {
                // One property per plane, in the order the caller lists them; a test passes the
                // lower plane first to show that the order does not matter.
                pxdb::CReqSetProperty p;
                p.text = StringId(plane);
                ref->AddProperty(p);
            }
        }
        // The layer gets only the address; `sets` owns the object.
        layer->reqSets.AddTail(&set);
        return set;
    }
    // Repeated calls with one name return the same layer, so several sets can pile up on "L2". A
    // new layer is numbered from 1 by its place in the group.
    pxdb::CStackupLayer* FindOrAddLayer(const char* name)
    {
        for (pxdb::CStackupLayer* l : group->layers)
            if (l->name == StringId(name))
                return l;
        auto* l = new pxdb::CStackupLayer(name, 0, 0, 0, group->layers.GetCount() + 1, "");
        group->layers.AddTail(l);
        return l;
    }

    // Declared before `stackup` and so destroyed after it: the layers' pointers to these sets stay
    // valid for as long as the stack-up exists.
    std::vector<std::unique_ptr<pxdb::CReqSet>> sets;
    pxdb::CStackup stackup;
    pxdb::CStackupGroup* group;
};

}  // namespace

class StackupCouponTest : public ZCouponTest {
protected:
    // `at` throws when the coupon was not created, so a wrong count ends the test instead of
    // reading past the end. The cast holds because the builder under test proposes Z coupons.
    CZCoupon& Z(size_t i) { return static_cast<CZCoupon&>(*m_coupons.at(i)); }
    // Returns the number of sets that got an element. The builder is new on each call but
    // m_coupons is not, so a second Run in one test goes on filling the coupons of the first.
    int Run(StackupBuilder& b)
    {
        CImpedanceCouponBuilder builder(*m_design, m_coupons);
        return builder.CreateImpedanceCoupons(&b.stackup);
    }
};

// L2 is layer index 1 and has one slot in each band. The first set takes Slot(1, 1), the second
// Slot(1, 0), and the third finds both taken and starts "Z Coupon 2" in band 1 again.
TEST_F(StackupCouponTest, TwoSingleEndedShareACouponAndAThirdOpensTheNext)
{
    MakeDesign(4);
    StackupBuilder b;
    b.Add("L2", "SINGLE_ENDED", "MICROSTRIP_EMBEDDED");
    b.Add("L2", "SINGLE_ENDED", "MICROSTRIP_EMBEDDED");
    b.Add("L2", "SINGLE_ENDED", "MICROSTRIP_EMBEDDED");
    EXPECT_EQ(Run(b), 3);
    ASSERT_EQ(m_coupons.size(), 2u);
    EXPECT_EQ(Z(0).name, "Z Coupon 1");
    EXPECT_EQ(Z(1).name, "Z Coupon 2");
    EXPECT_EQ(Z(0).GetElement(Slot(1, 1))->GetKind(), kZElementSingleEnded);
    EXPECT_EQ(Z(0).GetElement(Slot(1, 0))->GetKind(), kZElementSingleEnded);
    EXPECT_EQ(Z(1).GetElement(Slot(1, 1))->GetKind(), kZElementSingleEnded);
    const CZCouponBaseElement* e = Z(0).GetElement(Slot(1, 1));
    EXPECT_EQ(e->GetStructure(), kZMicrostripEmbedded);
    EXPECT_EQ(e->GetImpedanceValue().value, 42);
    EXPECT_EQ(e->GetLineWidth(), 12500);
    EXPECT_EQ(e->GetSetFrom(), b.sets[0]->name);
}

TEST_F(StackupCouponTest, OnePlaneIsTopReferenceAboveAndBottomReferenceBelow)
{
    struct Case {
        const char* name;
        const char* signal;
        const char* plane;
        // -2 is used because -1 already means "no plane" in these tests.
        int top, bottom;  // expected reference layers, -2: not checked
    };
    const Case cases[] = {
        {"plane above", "L3", "L2", 1, -2},
        {"plane below", "L2", "L3", -2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDesign(4);
        StackupBuilder b;
        b.Add(c.signal, "SINGLE_ENDED", "MICROSTRIP_EMBEDDED", {c.plane});
        ASSERT_EQ(Run(b), 1);
        // Turns the layer name into a zero-based index: "L3" gives '3' - '1' = 2. It works for
        // one-digit names only.
        const CZCouponBaseElement* e = Z(0).FindElement(c.signal[1] - '1', 1);
        ASSERT_NE(e, nullptr);
        if (c.top != -2) {
            EXPECT_EQ(e->GetTopRefLayer(), c.top);
        }
        if (c.bottom != -2) {
            EXPECT_EQ(e->GetBottomRefLayer(), c.bottom);
        }
    }
}

// The planes are named bottom first (L3, L1), yet L1 (index 0) must come out as top and L3 (index
// 2) as bottom.
TEST_F(StackupCouponTest, TwoPlanesGiveAStriplineBetweenThem)
{
    MakeDesign(4);
    StackupBuilder b;
    b.Add("L2", "EDGE_COUPLED", "STRIPLINE", {"L3", "L1"});
    ASSERT_EQ(Run(b), 1);
    const CZCouponBaseElement* e = Z(0).FindElement(1, 1);
    EXPECT_EQ(e->GetKind(), kZElementEdgeCoupled);
    EXPECT_EQ(e->GetTopRefLayer(), 0);
    EXPECT_EQ(e->GetBottomRefLayer(), 2);
}

TEST_F(StackupCouponTest, LayersAndSetsThatGiveNothing)
{
    MakeDesign(4);
    StackupBuilder b;
    b.Add("TopSilk", "SINGLE_ENDED", "STRIPLINE");   // not a signal layer
    b.Add("Nowhere", "SINGLE_ENDED", "STRIPLINE");   // no such layer
    // Built by hand because Add always writes an impedance entry, and this set must have none.
    b.sets.push_back(std::make_unique<pxdb::CReqSet>(StringId("Plain")));
    b.sets.back()->AddEntry(pxdb::kReqSetGeneral, StringId("OTHER"));
    b.FindOrAddLayer("L2")->reqSets.AddTail(b.sets.back().get());  // no impedance entry
    // Besides the zero count, no empty coupon may be left behind.
    EXPECT_EQ(Run(b), 0);
    EXPECT_TRUE(m_coupons.empty());
    CImpedanceCouponBuilder builder(*m_design, m_coupons);
    EXPECT_EQ(builder.CreateImpedanceCoupons(nullptr), 0);
}

// The first run gives each of twelve layers its band-1 slot. The second adds two more sets on L5
// (index 4), whose band-1 slot is now taken.
TEST_F(StackupCouponTest, AFullUpperBandSendsSingleEndedToTheLowerBandOrTheNextCoupon)
{
    MakeDesign(12);
    StackupBuilder b;
    for (int layer = 1; layer <= 12; ++layer)
        b.Add(("L" + std::to_string(layer)).c_str(), "SINGLE_ENDED", "MICROSTRIP_EMBEDDED");
    EXPECT_EQ(Run(b), 12);
    // Each takes its layer's band-1 slot while band 1 has room.
    ASSERT_EQ(m_coupons.size(), 1u);
    // Twelve single-ended elements make 24 columns, two for each.
    EXPECT_EQ(Z(0).CountColumns(1), 24);
    StackupBuilder more;
    more.Add("L5", "SINGLE_ENDED", "MICROSTRIP_EMBEDDED");
    more.Add("L5", "SINGLE_ENDED", "MICROSTRIP_EMBEDDED");
    EXPECT_EQ(Run(more), 2);
    // The first extra set drops to L5's band-0 slot in the same coupon; the second finds both L5
    // slots taken and opens coupon 2, in band 1.
    EXPECT_EQ(Z(0).GetElement(Slot(4, 0))->GetKind(), kZElementSingleEnded);
    ASSERT_EQ(m_coupons.size(), 2u);
    EXPECT_EQ(Z(1).GetElement(Slot(4, 1))->GetKind(), kZElementSingleEnded);
}

TEST_F(StackupCouponTest, FreeSlotSearchStaysInsideTheSlotTable)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    // Takes L1's band-1 slot, the one obstacle that the cases below run into.
    z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);
    // The signal layers are 0 to 3, so 4 is the first index after them.
    const int silk = 4;  // a layer without a slot
    struct Case {
        const char* name;
        int signal, plane1, plane2;
        bool band1, band0;
        int expected;
    };
    // Band 1 is tried before band 0, and a plane needs its own slot free in the same band. With
    // signal 1 and plane 0, L2's band-1 slot is free but L1's is not, so the answer is Slot(1, 0).
    // -1 means that no slot fits.
    const Case cases[] = {
        {"free band 1", 2, -1, -1, true, true, Slot(2, 1)},
        {"band 1 not allowed", 2, -1, -1, false, true, Slot(2, 0)},
        {"nothing allowed", 2, -1, -1, false, false, -1},
        {"signal layer without a slot", silk, -1, -1, true, true, -1},
        {"invalid signal layer", 99, -1, -1, true, true, -1},
        // A plane without a slot must not be shifted onto slot 0 (L1 band 1, taken).
        {"plane without a slot, lower band", 2, silk, -1, false, true, Slot(2, 0)},
        {"plane slot taken in band 1", 1, 0, -1, true, true, Slot(1, 0)},
        {"own slot taken", 0, -1, -1, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CImpedanceCouponBuilder::FindFreeElementSlot(z, c.signal, c.plane1, c.plane2, c.band1, c.band0),
                  c.expected);
    }
}

TEST_F(StackupCouponTest, ReferencePlanesOrderedByLayerNumber)
{
    struct Case {
        // `planes` is the number of planes given; an unused plane is -1.
        int signal, plane1, plane2, planes;
        int want1, want2;
    };
    const Case cases[] = {
        {3, 5, 1, 2, 1, 5},
        {3, 1, 5, 2, 1, 5},
        {3, 5, -1, 1, -1, 5},  // below the signal layer: bottom
        {3, 1, -1, 1, 1, -1},  // above: top
        {3, -1, -1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // The planes are rewritten in place, so the call works on copies. Afterwards the first is
        // the top reference and the second the bottom one: for signal 3, a lone plane 5 moves to
        // second place and leaves -1 in the first.
        int p1 = c.plane1, p2 = c.plane2;
        CImpedanceCouponBuilder::OrderReferencePlanes(c.signal, p1, p2, c.planes);
        EXPECT_EQ(p1, c.want1);
        EXPECT_EQ(p2, c.want2);
    }
}
