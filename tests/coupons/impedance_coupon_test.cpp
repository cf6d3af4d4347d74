// The impedance coupon and its elements: slots, layout positions, reference resolution, labels,
// drawing counts and the requirement set written and read again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ZCouponFixture.h"
#include "geom/Polygon.h"
#include "model/PolyItem.h"
#include "core/Log.h"
#include "core/TList.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "panel/coupons/ImpedanceElement.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

// Owns the requirement sets gathered in its list and frees them when the block ends. The pointers
// returned beside the list are borrowed: tests compare and read them but must not delete them.
// Copying the struct would free the sets twice.
struct OwnedSets {
    TList<pxdb::CReqSet*> list;
    ~OwnedSets()
    {
        for (pxdb::CReqSet* s : list)
            delete s;
    }
};

}  // namespace

// Check and Validate report on the elements, while Generate draws the fixed parts even when no
// slot is filled. So a coupon that fails its check can still be drawn, and callers must not take
// one result for the other.
TEST_F(ZCouponTest, NewCouponHasEmptySlotsYetDrawsPadsMaskAndBorder)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    EXPECT_EQ(z.name, "Z Coupon 1");
    // Two slots for each signal layer, one per band: 4 layers give 8.
    EXPECT_EQ(z.GetSlotCount(), 8);
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(z.GetElement(s)->IsDummy()) << s;
    std::string message;
    EXPECT_FALSE(z.Check(message));
    EXPECT_EQ(message, "Elements are not defined.");
    EXPECT_FALSE(z.Validate());

    EXPECT_TRUE(z.Generate());
    for (const char* signal : {"L1", "L2", "L3", "L4"})
        EXPECT_EQ(Count(signal, ITEM_FLASH), 48) << signal;
    EXPECT_EQ(Count("TopMask", ITEM_FLASH), 48);
    EXPECT_EQ(Count("BottomMask", ITEM_FLASH), 48);
    EXPECT_EQ(Count("CouponBorder", ITEM_POLY), 1);
    // Drills come from trace elements and not from the pad grid, so an empty coupon has none.
    EXPECT_EQ(Count("ThruDrill", ITEM_DRILL), 0);
    // The pads are round 0.06 in, the openings 0.07 in.
    CDbItem* pad = Named("L1")->GetItem(0);
    CDbItem* opening = Named("TopMask")->GetItem(0);
    ASSERT_TRUE(pad && opening);
    // Sizes are in units of 10 nm, 2,540,000 to the inch: 0.06 in gives 152400 and 0.07 in gives
    // 177800. The table is asked for the same diameter, and its answer must be the aperture the
    // pad was flashed with.
    EXPECT_EQ(pad->GetDCodeValue(), m_design->Apertures().FindOrAddRound(152400, false));
    EXPECT_EQ(opening->GetDCodeValue(), m_design->Apertures().FindOrAddRound(177800, false));
}

// The lookups answer a bad index with nullptr or -1 instead of reaching past the table. Callers
// therefore have to test the result before they use it.
TEST_F(ZCouponTest, SlotIndexesStayInsideTheTable)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    // The counter runs on across tests, so only its growth is compared. Each of the two bad
    // indexes, -1 and 8, must add one logged assumption.
    const long assumesBefore = GetLogAssumeCount();
    EXPECT_EQ(z.GetElement(-1), nullptr);
    EXPECT_EQ(z.GetElement(8), nullptr);
    EXPECT_EQ(GetLogAssumeCount(), assumesBefore + 2);
    EXPECT_EQ(z.GetLayerSlot(0), 0);
    // The slots of a layer follow each other, so signal layer 3 starts at slot 2 * 3 = 6.
    EXPECT_EQ(z.GetLayerSlot(3), 6);
    EXPECT_EQ(z.GetLayerSlot(4), -1);   // TopSilk: no slot
    EXPECT_EQ(z.GetLayerSlot(-1), -1);
    EXPECT_EQ(z.GetLayerSlot(999), -1);
    EXPECT_EQ(z.FindElement(4, 1), nullptr);
    EXPECT_EQ(z.GetPlaneLayerBelow(3, 1), -1);  // the last signal layer
    EXPECT_EQ(z.GetPlaneLayerAbove(0, 1), -1);
    // With 8 slots the last index is 7, so 8 is the first one outside.
    EXPECT_EQ(z.ChangeElementKind(8, kZElementSingleEnded), nullptr);
}

// Asking for the kind a slot already has must hand back the same object. A new one would lose the
// labels and settings made so far and leave callers with a stale pointer.
TEST_F(ZCouponTest, ChangeElementKindToTheSameKindChangesNothing)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    CZCouponBaseElement* se = z.ChangeElementKind(Slot(1, 1), kZElementSingleEnded);
    ASSERT_EQ(se->GetKind(), kZElementSingleEnded);
    EXPECT_EQ(z.ChangeElementKind(Slot(1, 1), kZElementSingleEnded), se);
    // Any other number empties the slot.
    EXPECT_TRUE(z.ChangeElementKind(Slot(1, 1), 9)->IsDummy());
}

// Positions after the layout: each element's (layer, band, kind) and its expected position.
TEST_F(ZCouponTest, LayoutSharesColumnsBetweenSingleEndedOfBothBands)
{
    // One element to create and the column where it must start. Positions count pad columns, not
    // elements.
    struct Placed {
        int layer, band, kind, position;
    };
    struct Case {
        const char* name;
        std::vector<Placed> elements;
    };
    // A single-ended element takes two columns of its own band, a coupled pair two columns of
    // both. In the first case L1 takes columns 0 and 1 of band 1, L2 starts at 0 again because it
    // is in band 0, and L3 goes on at 2. In the second the pair fills 2 and 3, which moves the
    // last trace to 4.
    const Case cases[] = {
        {"single-ended band 1 L1, band 0 L2, band 1 L3",
         {{0, 1, kZElementSingleEnded, 0}, {1, 0, kZElementSingleEnded, 0}, {2, 1, kZElementSingleEnded, 2}}},
        {"edge-coupled between two single-ended of band 1",
         {{0, 1, kZElementSingleEnded, 0}, {1, 1, kZElementEdgeCoupled, 2}, {2, 1, kZElementSingleEnded, 4}}},
        {"single-ended then one of the other band on the same layer",
         {{1, 1, kZElementSingleEnded, 0}, {1, 0, kZElementSingleEnded, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDesign(4);
        CZCoupon& z = NewCoupon();
        // Keeps the elements in table order, so that made[i] belongs to c.elements[i]. The
        // pointers stay usable while other slots are changed.
        std::vector<CZCouponBaseElement*> made;
        for (const Placed& p : c.elements)
            made.push_back(z.ChangeElementKind(Slot(p.layer, p.band), p.kind));
        // Positions are assigned while the coupon is generated, so they are read only after this
        // call.
        z.Generate();
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(made[i]->GetPosition(), c.elements[i].position) << i;
    }
}

// Band 1 has its single-ended trace with 2 columns and the pair with 2, which makes 4. Band 0 has
// the trace on L3 and the same pair, again 2 + 2 = 4, although the pair's slot lies in band 1.
TEST_F(ZCouponTest, ColumnsCountSingleEndedPerBandAndPairsInBoth)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);
    z.ChangeElementKind(Slot(2, 0), kZElementSingleEnded);
    z.ChangeElementKind(Slot(3, 1), kZElementEdgeCoupled);
    EXPECT_EQ(z.CountColumns(1), 4);
    EXPECT_EQ(z.CountColumns(0), 4);
}

TEST_F(ZCouponTest, SingleEndedOnTopResolvesToMicrostripWithTheLayerBelow)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    // ChangeElementKind also picks the structure and the references, so the element can be checked
    // without a further call. The top layer has no neighbour above, which leaves only the plane on
    // L2.
    CZCouponBaseElement* se = z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);
    EXPECT_EQ(se->GetStructure(), kZMicrostripNoMask);
    EXPECT_EQ(se->GetBottomRefLayer(), 1);
    EXPECT_EQ(se->GetTopRefLayer(), -1);
    EXPECT_TRUE(se->IsComplete());
    // The plane's slot knows its user.
    EXPECT_TRUE(z.GetElement(Slot(1, 1))->IsRefPlaneOf(se));
    EXPECT_STREQ(z.GetElement(Slot(1, 1))->GetKindText(), "Ref Plane");
    // An inner single-ended becomes stripline between both neighbours.
    CZCouponBaseElement* inner = z.ChangeElementKind(Slot(2, 0), kZElementSingleEnded);
    EXPECT_EQ(inner->GetStructure(), kZStripline);
    EXPECT_EQ(inner->GetTopRefLayer(), 1);
    EXPECT_EQ(inner->GetBottomRefLayer(), 3);
}

// A trace always ends with some structure, even when no plane can be found for it. Whether it can
// be used is told by IsComplete and not by the structure.
TEST_F(ZCouponTest, SingleEndedWithoutAFreeNeighbourEndsAtMicrostripWithoutReferences)
{
    MakeDesign(3);
    CZCoupon& z = NewCoupon();
    z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);
    z.ChangeElementKind(Slot(2, 1), kZElementSingleEnded);
    // L2's neighbours hold trace elements: no plane for it.
    CZCouponBaseElement* middle = z.ChangeElementKind(Slot(1, 1), kZElementSingleEnded);
    EXPECT_EQ(middle->GetStructure(), kZMicrostripNoMask);
    EXPECT_EQ(middle->GetTopRefLayer(), -1);
    EXPECT_EQ(middle->GetBottomRefLayer(), -1);
    EXPECT_FALSE(middle->IsComplete());
}

// Edge-coupled pairs have one more fallback than single-ended traces: two free neighbours give
// stripline, one gives microstrip, none gives the plane-less structure. The test takes the
// neighbours away one by one.
TEST_F(ZCouponTest, EdgeCoupledFallsBackToMicrostripThenPlaneLess)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    CZCouponBaseElement* ec = z.ChangeElementKind(Slot(2, 1), kZElementEdgeCoupled);
    EXPECT_EQ(ec->GetStructure(), kZStripline);
    z.ChangeElementKind(Slot(1, 1), kZElementSingleEnded);  // takes the layer above
    // The request for stripline follows one for another structure, so it is not a mere repeat of
    // the last value. The references are then chosen anew from the neighbours that are still free.
    ec->SetStructure(kZCoplanarStripline);
    ec->SetStructure(kZStripline);
    EXPECT_EQ(ec->GetStructure(), kZMicrostripNoMask);
    // L2 now holds a trace, so the plane on L4, index 3, is the only one left.
    EXPECT_EQ(ec->GetBottomRefLayer(), 3);
    z.ChangeElementKind(Slot(3, 1), kZElementSingleEnded);  // and the one below
    ec->SetStructure(kZCoplanarStripline);
    ec->SetStructure(kZStripline);
    // With L2 and L4 both taken the pair keeps no reference at all, and both layers must read -1
    // instead of their former values.
    EXPECT_EQ(ec->GetStructure(), kZPlaneLessStripline);
    EXPECT_EQ(ec->GetTopRefLayer(), -1);
    EXPECT_EQ(ec->GetBottomRefLayer(), -1);
}

// A broadside pair puts its second trace on an adjacent signal layer. That layer's slot in the
// same band is then marked as the pair's signal, so the mark has to go when the pair goes.
TEST_F(ZCouponTest, BroadsideOnBottomIsPlaneLessAndInnerPairsTakeAPartner)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    // The cast holds because the kind just asked for is broadside and the slot index is valid.
    auto* bottom = static_cast<CZCouponBroadsideCoupled*>(z.ChangeElementKind(Slot(3, 1), kZElementBroadside));
    EXPECT_EQ(bottom->GetStructure(), kZPlaneLessStripline);
    EXPECT_EQ(bottom->GetPartnerLayer(), 2);  // the free layer above
    EXPECT_TRUE(z.GetElement(Slot(2, 1))->IsRefSignalOf(bottom));
    EXPECT_STREQ(z.GetElement(Slot(2, 1))->GetKindText(), "Ref Signal");
    // Replacing it gives the partner slot free again.
    z.ChangeElementKind(Slot(3, 1), kZElementEmpty);
    EXPECT_FALSE(z.GetElement(Slot(2, 1))->HasRefSignal());

    MakeDesign(6);
    CZCoupon& six = NewCoupon();
    auto* inner = six.ChangeElementKind(Slot(2, 0), kZElementBroadside);
    // The planes enclose the pair and not just its own layer. With traces on layers 2 and 3 they
    // lie on 1 and 4, so the lower reference is two layers away from the element's slot.
    EXPECT_EQ(inner->GetStructure(), kZStripline);
    EXPECT_EQ(inner->GetPartnerLayer(), 3);
    EXPECT_EQ(inner->GetTopRefLayer(), 1);
    EXPECT_EQ(inner->GetBottomRefLayer(), 4);
    EXPECT_TRUE(inner->IsComplete());
}

// The kind fixes the number of labels: two for a single-ended trace, four for an edge-coupled
// pair. Surplus parts of the text are dropped and missing ones become empty.
TEST_F(ZCouponTest, LabelsSplitAtCommasIntoTheKindsLabels)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    CZCouponBaseElement* se = z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);
    CZCouponBaseElement* ec = z.ChangeElementKind(Slot(1, 1), kZElementEdgeCoupled);
    EXPECT_EQ(se->GetLabelsText(), "SE 1, SE 2");
    EXPECT_EQ(ec->GetLabelsText(), "EC 1, EC 2, EC 3, EC 4");
    struct Case {
        CZCouponBaseElement* element;
        const char* text;
        std::vector<std::string> labels;
    };
    // An empty part keeps its place: "x ,, y" puts y third and not second. Blanks round a part are
    // cut off. The last row leaves se with empty labels, which the checks after the loop build on.
    const Case cases[] = {
        {se, "A, B, C", {"A", "B"}},
        {ec, "A, B, C", {"A", "B", "C", ""}},
        {ec, "  x ,, y  ", {"x", "", "y", ""}},
        {se, "", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.element->SetLabelsText(c.text);
        // Each expected list needs as many entries as the kind has labels, since it is indexed by
        // the label count.
        for (int i = 0; i < c.element->LabelCount(); ++i)
            EXPECT_EQ(c.element->GetLabel(i), c.labels[static_cast<size_t>(i)]) << i;
    }
    // The return value tells whether the labels changed. Both were already empty after the last
    // case, so setting them empty again gives false.
    EXPECT_FALSE(se->SetLabelsText(""));  // unchanged
    EXPECT_TRUE(se->SetLabelsText("Q"));
}

// Resolution ends for every kind and structure on 1 to 8 signal layers, each layer and band, with
// the neighbours empty or all taken by single-ended elements.
TEST_F(ZCouponTest, ResolveReferencesEndsForEveryKindStructureAndLayerCount)
{
    for (int signals = 1; signals <= 8; ++signals) {
        for (bool crowded : {false, true}) {
            for (int kind : {kZElementSingleEnded, kZElementEdgeCoupled, kZElementBroadside}) {
                for (int layer = 0; layer < signals; ++layer) {
                    // The range is wider than the structures a kind supports. Unsupported numbers
                    // are passed in as well and must still end at a supported one.
                    for (int structure = 0; structure <= 12; ++structure) {
                        SCOPED_TRACE(::testing::Message() << signals << " layers, kind " << kind << ", layer "
                                                          << layer << ", structure " << structure
                                                          << (crowded ? ", crowded" : ""));
                        MakeDesign(signals);
                        CZCoupon& z = NewCoupon();
                        // The neighbours are filled before the element is made, so it finds them
                        // taken from the start. With one signal layer there is nothing to fill and
                        // both runs are alike.
                        if (crowded)
                            for (int other = 0; other < signals; ++other)
                                if (other != layer)
                                    z.ChangeElementKind(Slot(other, 1), kZElementSingleEnded);
                        CZCouponBaseElement* e = z.ChangeElementKind(Slot(layer, 1), kind);
                        ASSERT_NE(e, nullptr);
                        e->SetStructure(structure);
                        // SetStructure is followed by an explicit resolve, so resolving must also
                        // end when it starts from an already settled element.
                        e->ResolveReferences();
                        EXPECT_TRUE(e->IsSupported(e->GetStructure()));
                        // A reference is always a free neighbour registered with its slot.
                        for (int ref : {e->GetTopRefLayer(), e->GetBottomRefLayer()}) {
                            // A reference of -1 means there is none, and nothing is then
                            // registered.
                            if (ref >= 0) {
                                // FindElement takes a layer and a band, not a slot index. The
                                // reference must lie in the element's own band, here 1.
                                EXPECT_TRUE(z.FindElement(ref, 1)->IsRefPlaneOf(e));
                            }
                        }
                    }
                }
            }
        }
    }
}

// The lists are compared with their order, so a change in the order of the offers fails the test
// as well. Each list is a snapshot: it has to be updated after a neighbour changes.
TEST_F(ZCouponTest, AvailableStructuresFollowTheFreeNeighbours)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    CZCouponBaseElement* se = z.ChangeElementKind(Slot(1, 1), kZElementSingleEnded);
    se->UpdateAvailableStructures();
    // L2 lies between two empty slots at this point, which gives the longest list for a
    // single-ended trace.
    EXPECT_EQ(se->GetAvailableStructures(), (std::vector<int>{1, 7, 3, 4, 5, 6, 8, 9, 10, 11}));
    CZCouponBaseElement* top = z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);
    top->UpdateAvailableStructures();
    // The only neighbour of L1 is L2, and that now holds a trace. Only the structures that remain
    // without a free neighbour are offered.
    EXPECT_EQ(top->GetAvailableStructures(), (std::vector<int>{8, 9, 10, 11}));
    CZCouponBaseElement* ec = z.ChangeElementKind(Slot(3, 1), kZElementEdgeCoupled);
    ec->UpdateAvailableStructures();
    // L4 has one neighbour, L3, and its slot is empty. The pair therefore gets more choices than
    // the trace on L1.
    EXPECT_EQ(ec->GetAvailableStructures(), (std::vector<int>{3, 4, 6, 5, 8, 9, 10, 11, 2}));
}

// The sums are written as single-ended plus pair, so a wrong count shows which element went
// astray.
TEST_F(ZCouponTest, TraceElementsDrawHolesTracesPlanesAndLabels)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);  // L1, plane on L2
    z.ChangeElementKind(Slot(2, 0), kZElementEdgeCoupled);  // L3, planes on L2 and L4
    ASSERT_TRUE(z.Generate());
    // One hole for each trace end: two for the single trace, four for the pair. The labels on
    // TopSilk follow the same count.
    EXPECT_EQ(Count("ThruDrill", ITEM_DRILL), 2 + 4);
    EXPECT_EQ(Count("L1", ITEM_POLY), 1);  // the single-ended trace
    EXPECT_EQ(Count("L3", ITEM_POLY), 2);  // both traces of the pair
    // Each element draws its own rectangle on a shared reference layer: one below the trace on L1,
    // one above the pair on L3.
    EXPECT_EQ(Count("L2", ITEM_POLY), 2);  // two plane rectangles
    EXPECT_EQ(Count("L2", ITEM_DRAW), 2);  // and their ground lines
    EXPECT_EQ(Count("L4", ITEM_POLY), 1);
    EXPECT_EQ(Count("TopSilk", ITEM_TEXT), 2 + 4);
    // The first label stands over pad column 0, its lower end 0.11 in above the centre line (to
    // within the stroke width of 0.005 in the glyph outline is measured with).
    CDbItem* label = Named("TopSilk")->GetItem(0);
    ASSERT_NE(label, nullptr);
    const TRct<int> ext = label->GetExtents();
    // The tolerance of 1 allows for the integer halving of the extents.
    EXPECT_NEAR((ext.x1 + ext.x2) / 2, CZCoupon::PadAt(0, 1).x, 1);
    EXPECT_NEAR(ext.y1, 279400, 12700);
    // Generating again replaces what was drawn.
    ASSERT_TRUE(z.Generate());
    // The counts must equal those of the first run. Without clearing first they would double, the
    // pads on L1 to 96.
    EXPECT_EQ(Count("ThruDrill", ITEM_DRILL), 6);
    EXPECT_EQ(Count("L2", ITEM_POLY), 2);
    EXPECT_EQ(Count("TopSilk", ITEM_TEXT), 6);
    EXPECT_EQ(Count("L1", ITEM_FLASH), 48);
    z.ClearLayers();
    EXPECT_EQ(Count("ThruDrill", ITEM_DRILL), 0);
    EXPECT_EQ(Count("L1", ITEM_FLASH), 0);
}

// Labels and corners are set so that a value lost in reading shows up as a difference in the
// second set. The comparison cannot notice a property that was not written in the first place.
TEST_F(ZCouponTest, SpecWrittenReadAndWrittenAgainIsEqual)
{
    for (int signals : {4, 8}) {
        SCOPED_TRACE(signals);
        MakeDesign(signals);
        CZCoupon& z = NewCoupon(3);
        z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded)->SetLabelsText("P, Q");
        z.ChangeElementKind(Slot(1, 0), kZElementEdgeCoupled)->SetRadiusCorners(true);
        z.ChangeElementKind(Slot(signals - 1, 1), kZElementBroadside);
        z.SetName("Impedance A");
        OwnedSets sets;
        pxdb::CReqSet* first = z.WriteSpec(sets.list);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(CouponTypeOfReqSet(*first), kCouponZ);
        // The caller owns the coupon made from the stored set.
        std::unique_ptr<CCoupon> again(CouponFromStored(m_design.get(), *first));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->name, "Impedance A");
        EXPECT_EQ(again->id, 3);
        pxdb::CReqSet* second = again->WriteSpec(sets.list);
        EXPECT_TRUE(SameReqSet(*first, *second));
        // Identity, then one entry per trace element.
        EXPECT_EQ(first->entries.GetCount(), 4);
    }
}

// The slot table is sized by the design and not by the stored set. Elements whose layer does not
// exist here are dropped and reported in the log, so no slot index from the larger design may be
// used.
TEST_F(ZCouponTest, StoredSpecForOtherLayersKeepsTheSlotTableInsideTheDesign)
{
    MakeDesign(8);
    CZCoupon& wide = NewCoupon();
    wide.ChangeElementKind(Slot(2, 1), kZElementSingleEnded);
    wide.ChangeElementKind(Slot(6, 0), kZElementSingleEnded);  // L7: not in the smaller design
    OwnedSets sets;
    pxdb::CReqSet* stored = wide.WriteSpec(sets.list);
    // Only the stored set, which belongs to sets, is carried over to the next design. The coupon
    // wide is not used past this point.
    m_coupons.clear();

    MakeDesign(4);
    // The log holds earlier output too. Its length is noted so that the search covers only what
    // reading the set adds.
    const int logBefore = static_cast<int>(FormatLogFile().size());
    CZCoupon narrow(m_design.get(), *stored);
    EXPECT_EQ(narrow.GetSlotCount(), 8);
    EXPECT_EQ(narrow.GetElement(Slot(2, 1))->GetKind(), kZElementSingleEnded);
    int traces = 0;
    for (int s = 0; s < narrow.GetSlotCount(); ++s)
        traces += narrow.GetElement(s)->IsDummy() ? 0 : 1;
    // L3 finds its slot, L7 does not.
    EXPECT_EQ(traces, 1);
    const std::string log = FormatLogFile().substr(static_cast<size_t>(logBefore));
    EXPECT_NE(log.find("stored for 8 signal layers, the design has 4"), std::string::npos) << log;
    EXPECT_NE(log.find("1 element(s) left out"), std::string::npos) << log;
}

TEST_F(ZCouponTest, UsesLayerCountsElementLayersAndTheFixedOnes)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);
    EXPECT_TRUE(z.UsesLayer(0));
    EXPECT_TRUE(z.UsesLayer(1));   // its reference
    EXPECT_TRUE(z.UsesLayer(2));   // empty slots count with their own layer
    EXPECT_TRUE(z.UsesLayer(m_design->thruDrillLayer));
    EXPECT_TRUE(z.UsesLayer(m_design->borderLayer));
    // A missing reference is held as -1, so -1 must not count as a layer that the element uses.
    EXPECT_FALSE(z.UsesLayer(-1));
    EXPECT_EQ(z.CountLayerUses(1, false), 3);  // both empty slots and the user of its plane
}

namespace {

// The members with defaults come last, so a table row may leave them out. A row with a partner but
// no top reference has to give nullptr for the latter.
struct StoredElement {
    const char* kind;       // entry name as stored
    const char* layer;      // "Signal Layer"
    const char* structure;  // "Structure"
    bool top;
    double lineWidth;       // mm
    const char* topRef = nullptr;
    const char* partner = nullptr;  // "Referenced Signal Layer"
};

// Builds a stored coupon by hand, so that it can hold values WriteSpec might not produce. The list
// takes ownership of the set and the returned pointer is borrowed.
pxdb::CReqSet* StoredCoupon(TList<pxdb::CReqSet*>& list, const std::vector<StoredElement>& elements)
{
    auto* set = new pxdb::CReqSet(StringId("Stored"));
    list.AddTail(set);
    pxdb::CReqSetEntry* head = set->AddEntry(pxdb::kReqSetGeneral, StringId("Z Coupon"));
    AddNumberProperty(*head, 5, "Coupon Id");
    // An entry of an unknown kind, and below an unknown property in each element, must be passed
    // over without harm to the rest.
    set->AddEntry(pxdb::kReqSetGeneral, StringId("SOMETHING_ELSE"));
    for (const StoredElement& e : elements) {
        pxdb::CReqSetEntry* entry = set->AddEntry(pxdb::kReqSetGeneral, StringId(e.kind));
        pxdb::CReqSetProperty layer;
        layer.name = StringId("Signal Layer");
        layer.layerOrGroupRef = StringId(e.layer);
        entry->AddProperty(layer);
        // Null leaves the property out altogether, which is not the same as an empty layer name.
        if (e.topRef) {
            pxdb::CReqSetProperty ref;
            ref.name = StringId("Top Ref Layer");
            ref.layerOrGroupRef = StringId(e.topRef);
            entry->AddProperty(ref);
        }
        if (e.partner) {
            pxdb::CReqSetProperty partner;
            partner.name = StringId("Referenced Signal Layer");
            partner.layerOrGroupRef = StringId(e.partner);
            entry->AddProperty(partner);
        }
        AddTextProperty(*entry, e.structure, "Structure");
        AddYesNoProperty(*entry, e.top, "Top Element");
        // The width is filled in directly, so that NaN and huge numbers reach the reader
        // unaltered.
        pxdb::CReqSetProperty width;
        width.name = StringId("Line Width");
        width.value = e.lineWidth;
        width.unit = pxdb::kReqSetUnitMM;
        entry->AddProperty(width);
        AddTextProperty(*entry, "x", "Unknown Property");
    }
    return set;
}

}  // namespace

// A stored set read, written, read and written again gives the same set, whatever order and
// values the first one had.
TEST_F(ZCouponTest, StoredSetsReadBackStably)
{
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::vector<StoredElement> elements;
        int traces;  // elements that find a slot
    };
    // The cases bend one rule each: kind names also match in lower case, an unknown structure or
    // width does not cost the element its slot, a layer without slots does, and two entries for
    // one slot leave one element.
    const Case cases[] = {
        {"entries against slot order",
         {{"SINGLE_ENDED", "L2", "STRIPLINE", true, 0.1}, {"single_ended", "L1", "MICROSTRIP_EMBEDDED", true, 0.1}},
         2},
        {"unknown structure, odd widths",
         {{"EDGE_COUPLED", "L3", "NO_SUCH", false, nan}, {"BROADSIDE_COUPLED", "L2", "", false, 1e300}},
         2},
        {"a reference far away and a non-signal layer",
         {{"SINGLE_ENDED", "L1", "MICROSTRIP_EMBEDDED", true, 0.2, "L4"},
          {"SINGLE_ENDED", "TopSilk", "STRIPLINE", true, 0.2}},
         1},
        {"a broadside partner that is not adjacent",
         {{"BROADSIDE_COUPLED", "L4", "PLANE_LESS_STRIPLINE", true, 0.2, nullptr, "L1"}},
         1},
        {"two for one slot", {{"SINGLE_ENDED", "L2", "STRIPLINE", true, 0.2}, {"EDGE_COUPLED", "L2", "STRIPLINE", true, 0.3}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDesign(4);
        OwnedSets sets;
        pxdb::CReqSet* stored = StoredCoupon(sets.list, c.elements);
        CZCoupon first(m_design.get(), *stored);
        EXPECT_EQ(first.id, 5);
        int traces = 0;
        for (int s = 0; s < first.GetSlotCount(); ++s)
            traces += first.GetElement(s)->IsDummy() ? 0 : 1;
        EXPECT_EQ(traces, c.traces);
        // The first set is not compared with the stored one, because reading may correct its
        // values. What counts is that a corrected set no longer changes on the next round.
        pxdb::CReqSet* once = first.WriteSpec(sets.list);
        CZCoupon second(m_design.get(), *once);
        pxdb::CReqSet* twice = second.WriteSpec(sets.list);
        EXPECT_TRUE(SameReqSet(*once, *twice));
        EXPECT_TRUE(first.Generate());
        // A pair's second layer is always its neighbour.
        for (int s = 0; s < first.GetSlotCount(); ++s) {
            if (const int partner = first.GetElement(s)->GetPartnerLayer(); partner >= 0) {
                // Layers are compared by their place among the signal layers. The row that stores
                // L1 as partner of L4, three places apart, must therefore come out with another
                // partner or none.
                EXPECT_EQ(std::abs(first.GetSignalIndex(partner) -
                                   first.GetSignalIndex(first.GetElement(s)->GetSignalLayer())),
                          1);
            }
        }
    }
}

// Where a single-ended trace's loop ends: over its start pad on the band's upper edge at position
// 0; round the band's left end, along the lower edge and 0.05 in left of the pad further on.
TEST_F(ZCouponTest, SingleEndedLoopEndsByItsPosition)
{
    struct Case {
        int position;
        int endX, endY;
    };
    // The second end lies 127000 units left of its pad, which is 0.05 in at 2,540,000 units to the
    // inch.
    const Case cases[] = {
        {0, CZCoupon::PadAt(0, 1).x, 568325},             // 0.22375 in
        {2, CZCoupon::PadAt(2, 1).x - 127000, 358775},    // 0.14125 in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        MakeDesign(4);
        CZCoupon& z = NewCoupon();
        // At position 2 a pair on L1 takes columns 0 and 1 first and the trace is on L2.
        if (c.position)
            z.ChangeElementKind(Slot(0, 1), kZElementEdgeCoupled);
        CZCouponBaseElement* se = z.ChangeElementKind(Slot(c.position ? 1 : 0, 1), kZElementSingleEnded);
        ASSERT_TRUE(z.Generate());
        // The search below starts from the pad at this position, so a wrong layout has to stop the
        // test here.
        ASSERT_EQ(se->GetPosition(), c.position);
        const CDbItem* trace = nullptr;
        CLayer* l1 = Named(c.position ? "L2" : "L1");
        // Item slots may be empty, hence the null check on each. The trace is told from other
        // polygons on the layer by its first corner, which lies on its start pad.
        for (int64_t k = 0; k < l1->GetSlotCount(); ++k)
            if (CDbItem* item = l1->GetItem(static_cast<int>(k)); item && item->GetType() == ITEM_POLY) {
                const CPolygon* outline = static_cast<CDbPoly*>(item)->GetOutline();
                if (outline && outline->GetCrn(0).Loc() == CZCoupon::PadAt(c.position, 1))
                    trace = item;
            }
        ASSERT_NE(trace, nullptr);
        const CPolygon& outline = *static_cast<const CDbPoly*>(trace)->GetOutline();
        // The loop is an open line, so its last corner is its true end and does not lead back to
        // the start.
        EXPECT_FALSE(outline.IsClosed());
        EXPECT_EQ(outline.GetCrn(outline.GetCount() - 1).Loc(), TPt<int>(c.endX, c.endY));
    }
}

// A reference is held twice, as a layer in the element and as a user in the plane's slot. Both
// sides must change together, or the slot would still count as a plane for a trace that no longer
// uses it.
TEST_F(ZCouponTest, RemovingAReferenceByNameUnregistersIt)
{
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    CZCouponBaseElement* se = z.ChangeElementKind(Slot(1, 1), kZElementSingleEnded);
    ASSERT_EQ(se->GetTopRefLayer(), 0);
    ASSERT_TRUE(z.GetElement(Slot(0, 1))->IsRefPlaneOf(se));
    EXPECT_TRUE(se->SetTopRefLayerByName("<Remove>"));
    EXPECT_EQ(se->GetTopRefLayer(), -1);
    EXPECT_FALSE(z.GetElement(Slot(0, 1))->HasRefPlaneUsers());
    // An unknown name is refused, while "<Remove>" is accepted as a command.
    EXPECT_FALSE(se->SetTopRefLayerByName("No Such Layer"));
    EXPECT_TRUE(se->SetTopRefLayerByName("L1"));
    EXPECT_TRUE(z.GetElement(Slot(0, 1))->IsRefPlaneOf(se));
}

TEST_F(ZCouponTest, BroadsideNeedsAFreeNeighbourAndShowFlagsFollowTheLayer)
{
    MakeDesign(3);
    CZCoupon& z = NewCoupon();
    EXPECT_TRUE(z.CanUseKind(Slot(1, 1), kZElementBroadside));
    z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);
    z.ChangeElementKind(Slot(2, 1), kZElementSingleEnded);
    // Both neighbours of L2 hold traces now; the other band is still free.
    EXPECT_FALSE(z.CanUseKind(Slot(1, 1), kZElementBroadside));
    EXPECT_TRUE(z.CanUseKind(Slot(1, 0), kZElementBroadside));
    EXPECT_TRUE(z.CanUseKind(Slot(1, 1), kZElementEdgeCoupled));
    EXPECT_FALSE(z.CanUseKind(-1, kZElementSingleEnded));

    CZCouponBaseElement* upper = z.GetElement(Slot(0, 1));
    CZCouponBaseElement* lower = z.ChangeElementKind(Slot(0, 0), kZElementSingleEnded);
    // Showing is a matter of the layer: setting the flag on one band's element also sets it for
    // the other band's, but not for those on L3.
    upper->SetShowFlag(true);
    EXPECT_TRUE(lower->GetShowFlag());
    EXPECT_FALSE(z.GetElement(Slot(2, 1))->GetShowFlag());
    // With true only shown elements count. Both traces on L1 are shown, and none of the elements
    // that use L3 is.
    EXPECT_EQ(z.CountLayerUses(0, true), 2);
    EXPECT_EQ(z.CountLayerUses(0, false), 2);
    EXPECT_EQ(z.CountLayerUses(2, true), 0);
}
