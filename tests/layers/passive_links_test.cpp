// The links of an embedded-passive resistor element with its two termination bars, kept in item
// flags and properties on a real layer table.
#include "LayerFixture.h"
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

}  // namespace
