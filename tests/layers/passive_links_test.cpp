// The links of an embedded-passive resistor element with its two termination bars, kept in item
// flags and properties on a real layer table.
#include "LayerFixture.h"
#include "apertures/Aperture.h"
#include "layers/PassiveLinks.h"
#include "model/GerberItems.h"

namespace {

class PassiveLinksTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        table = NewTable();
        copper = table->GetLayer(0);
        passive = table->GetLayer(3);
        passive->SetType(LT_PASSIVE_SUB, false);
        passive->SetPassiveCondLayerFrom(*copper);
        ASSERT_TRUE(copper->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));  // an unrelated item first
        ASSERT_TRUE(copper->AddFlash(TPt<int>(-100, 0), 10, 0, 0, 0, false));
        bar1 = copper->GetLastItem();
        ASSERT_TRUE(copper->AddFlash(TPt<int>(100, 0), 10, 0, 0, 0, false));
        bar2 = copper->GetLastItem();
        ASSERT_TRUE(passive->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
        resistor = passive->GetLastItem();
    }
    int32_t Int(const CDbItem* item, const char* name)
    {
        const CPropertyList* props = item->GetPropertyList();
        const CUserProp* p = props ? props->Find(StringId(name)) : nullptr;
        return p ? p->GetInteger() : -999;
    }
    bool Has(const CDbItem* item, const char* name)
    {
        const CPropertyList* props = item->GetPropertyList();
        return props && props->Find(StringId(name));
    }

    CLayerTable* table = nullptr;
    CLayer* copper = nullptr;
    CLayer* passive = nullptr;
    CDbItem* bar1 = nullptr;
    CDbItem* bar2 = nullptr;
    CDbItem* resistor = nullptr;
};

TEST_F(PassiveLinksTest, LinkingMarksBothSides)
{
    ASSERT_TRUE(LinkResistor(resistor, bar1, bar2, "R7"));
    for (CDbItem* item : {bar1, bar2, resistor})
        EXPECT_TRUE(item->GetFlags() & IF_EMBEDDED_PASSIVE);
    EXPECT_EQ(Int(bar1, "EPPassiveLyrId"), static_cast<int32_t>(passive->ID));
    EXPECT_EQ(Int(bar2, "EPResistorUId"), static_cast<int32_t>(resistor->GetUniqueId()));
    EXPECT_EQ(Int(resistor, "EPTBar1UId"), static_cast<int32_t>(bar1->GetUniqueId()));
    EXPECT_EQ(Int(resistor, "EPTBar2Idx"), bar2->GetStoreIndex());
    EXPECT_STREQ(StringPtr(resistor->GetPropertyList()->Find(StringId("EPRefDes"))->GetString()), "R7");
    EXPECT_EQ(GetResistorOfBar(bar1), resistor);
    EXPECT_EQ(GetBar(resistor, "EPTBar2UId", "EPTBar2Idx"), bar2);
    EXPECT_TRUE(PassiveLinksExist(bar1));
    EXPECT_TRUE(PassiveLinksExist(resistor));

    // Linking again with no designator keeps the one it has.
    ASSERT_TRUE(LinkResistor(resistor, bar1, bar2, ""));
    EXPECT_STREQ(StringPtr(resistor->GetPropertyList()->Find(StringId("EPRefDes"))->GetString()), "R7");
}

TEST_F(PassiveLinksTest, NothingLinksAcrossTheWrongLayers)
{
    ASSERT_TRUE(table->GetLayer(1)->AddFlash(TPt<int>(5, 5), 10, 0, 0, 0, false));
    CDbItem* stranger = table->GetLayer(1)->GetLastItem();
    EXPECT_FALSE(LinkResistor(resistor, bar1, stranger, "R1"));
    // The element must lie on a passive layer.
    EXPECT_FALSE(LinkResistor(bar1, bar2, bar1, "R1"));
    for (CDbItem* item : {bar1, bar2, resistor, stranger})
        EXPECT_FALSE(item->GetFlags() & IF_EMBEDDED_PASSIVE);
    EXPECT_FALSE(PassiveLinksExist(bar1));
}

TEST_F(PassiveLinksTest, AStaleIndexHintIsRewritten)
{
    ASSERT_TRUE(LinkResistor(resistor, bar1, bar2, "R1"));
    resistor->EnsurePropertyList()->SetInteger(StringId("EPTBar1Idx"), 0);  // the unrelated flash
    EXPECT_EQ(GetBar(resistor, "EPTBar1UId", "EPTBar1Idx"), bar1);
    EXPECT_EQ(Int(resistor, "EPTBar1Idx"), bar1->GetStoreIndex());
    // A deleted bar is gone.
    copper->DeleteItem(bar2, false, true, true);
    EXPECT_EQ(GetBar(resistor, "EPTBar2UId", "EPTBar2Idx"), nullptr);
    EXPECT_FALSE(PassiveLinksExist(resistor));
}

TEST_F(PassiveLinksTest, UnlinkingFromABarOrTheElement)
{
    ASSERT_TRUE(LinkResistor(resistor, bar1, bar2, "R1"));
    // From a bar: the element keeps its designator and flag, loses its bars.
    UnlinkPassive(bar1);
    for (CDbItem* bar : {bar1, bar2}) {
        EXPECT_FALSE(bar->GetFlags() & IF_EMBEDDED_PASSIVE);
        EXPECT_FALSE(Has(bar, "EPResistorUId"));
    }
    EXPECT_TRUE(resistor->GetFlags() & IF_EMBEDDED_PASSIVE);
    EXPECT_FALSE(Has(resistor, "EPTBar1UId"));
    EXPECT_TRUE(Has(resistor, "EPRefDes"));

    // The item form on the element clears it completely.
    ASSERT_TRUE(LinkResistor(resistor, bar1, bar2, ""));
    UnlinkPassiveItem(resistor);
    EXPECT_FALSE(resistor->GetFlags() & IF_EMBEDDED_PASSIVE);
    EXPECT_FALSE(Has(resistor, "EPRefDes"));
    EXPECT_FALSE(bar2->GetFlags() & IF_EMBEDDED_PASSIVE);

    // A bar whose element is gone clears its own link.
    ASSERT_TRUE(LinkResistor(resistor, bar1, bar2, ""));
    passive->DeleteItem(resistor, false, true, true);
    UnlinkPassive(bar2);
    EXPECT_FALSE(bar2->GetFlags() & IF_EMBEDDED_PASSIVE);
    EXPECT_TRUE(bar1->GetFlags() & IF_EMBEDDED_PASSIVE);
}

// The resistance of a linked element: length / width x the passive layer's sheet value. Bars
// and rectangular elements at quarter turns on one horizontal or vertical line are measured from
// their sizes, anything else through the element's polygons.
class ResistanceTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        Apertures().SetShape(20, ApShapeRectangle, 40000, 20000, 0, -1);  // bar, 0.4 mm along x
        Apertures().SetShape(21, ApShapeRectangle, 200000, 60000, 0, -1);  // element, horizontal
        Apertures().SetShape(22, ApShapeRectangle, 60000, 200000, 0, -1);  // element, vertical
        Apertures().SetShape(23, ApShapeRectangle, 40000, 20000, 0, -1);  // bar turned a quarter
        Apertures().GetAt(23)->SetRotation(90000);
        Apertures().SetShape(24, ApShapeRound, 100000, 100000, 0, -1);  // round element
        Apertures().SetShape(25, ApShapeRectangle, 200000, 60000, 0, -1);  // element turned 30 degrees
        Apertures().GetAt(25)->SetRotation(30000);
        Apertures().SetShape(26, ApShapeRound, 40000, 40000, 0, -1);  // round bar
        table = NewTable();
        copper = table->GetLayer(0);
        passive = table->GetLayer(3);
    }
    // The element and its bars placed and linked on a fresh passive layer of the given type.
    double Resistance(int type, int elementD, TPt<int> element, int barD, TPt<int> b1, TPt<int> b2)
    {
        passive->SetType(type, false);
        passive->SetPassiveCondLayerFrom(*copper);
        passive->SetPassiveMatConst(100.0);
        EXPECT_TRUE(copper->AddFlash(b1, barD, 0, 0, 0, false));
        bar1 = copper->GetLastItem();
        EXPECT_TRUE(copper->AddFlash(b2, barD, 0, 0, 0, false));
        bar2 = copper->GetLastItem();
        EXPECT_TRUE(passive->AddFlash(element, elementD, 0, 0, 0, false));
        resistor = passive->GetLastItem();
        EXPECT_TRUE(LinkResistor(resistor, bar1, bar2, "R1"));
        resistor = passive->GetLastItem();
        return GetResistance(resistor);
    }

    CLayerTable* table = nullptr;
    CLayer* copper = nullptr;
    CLayer* passive = nullptr;
    CDbItem* bar1 = nullptr;
    CDbItem* bar2 = nullptr;
    CDbItem* resistor = nullptr;
};

TEST_F(ResistanceTest, LengthOverWidthTimesTheSheetValue)
{
    struct Case {
        const char* name;
        int type, elementD;
        TPt<int> element;
        int barD;
        TPt<int> b1, b2;
        double resistance;
    } cases[] = {
        // Width: each bar half (0.1 mm) lies inside the element (0.3 mm to each edge): 0.2 mm;
        // length 2 mm.
        {"aligned, centred", LT_PASSIVE_SUB, 21, {0, 0}, 20, {-100000, 0}, {100000, 0}, 200.0 / 20 * 100},
        // The bar line 0.25 mm off the centre: 0.1 mm on one side, 0.05 mm left on the other.
        {"aligned, off centre", LT_PASSIVE_SUB, 21, {0, 0}, 20, {-100000, 25000}, {100000, 25000}, 200.0 / 15 * 100},
        {"aligned, vertical", LT_PASSIVE_SUB, 22, {0, 0}, 23, {0, 100000}, {0, -100000}, 200.0 / 20 * 100},
        // Added material: the bar centres' distance less a bar's size along the line.
        {"aligned, added", LT_PASSIVE_ADD, 21, {0, 0}, 20, {-100000, 0}, {100000, 0}, (200.0 - 40) / 20 * 100},
        // The bars' line outside the element: no width.
        {"aligned, bars beside the element", LT_PASSIVE_SUB, 21, {0, 0}, 20, {-100000, 50000}, {100000, 50000}, -1},
        // Through the polygons: the round element clipped to the 0.2 mm band between the bars is
        // 0.2 mm wide; its extent along the bar line is its diameter.
        {"round element", LT_PASSIVE_SUB, 24, {0, 0}, 20, {-100000, 0}, {100000, 0}, 100.0 / 20 * 100},
        // A turned element (the band cuts a parallelogram of it); along the bar line it reaches
        // until its long sides: 0.3 mm / sin 30 each way, 1.2 mm.
        {"turned element", LT_PASSIVE_SUB, 25, {0, 0}, 20, {-100000, 0}, {100000, 0}, 120.0 / 20 * 100},
        // Round bars are not bars.
        {"round bars", LT_PASSIVE_SUB, 21, {0, 0}, 26, {-100000, 0}, {100000, 0}, -1},
    };
    for (const Case& c : cases) {
        copper->Clear(false);
        copper->Init(false);
        passive->Clear(false);
        passive->Init(false);
        const double r = Resistance(c.type, c.elementD, c.element, c.barD, c.b1, c.b2);
        if (c.resistance < 0)
            EXPECT_EQ(r, -1.0) << c.name;
        else
            EXPECT_NEAR(r, c.resistance, c.resistance * 0.01) << c.name;
    }
}

TEST_F(ResistanceTest, UnlinkedAndBrokenElements)
{
    EXPECT_NEAR(Resistance(LT_PASSIVE_SUB, 21, {0, 0}, 20, {-100000, 0}, {100000, 0}), 1000.0, 1e-9);
    // A bar gone: no resistance.
    ASSERT_TRUE(copper->DeleteItem(bar2, false, true, true));
    EXPECT_EQ(GetResistance(resistor), -1.0);
    // Not an element: a bar, an unflagged flash.
    EXPECT_EQ(GetResistance(bar1), 0.0);
    ASSERT_TRUE(passive->AddFlash(TPt<int>(0, 0), 21, 0, 0, 0, false));
    EXPECT_EQ(GetResistance(passive->GetLastItem()), 0.0);
}

}  // namespace
