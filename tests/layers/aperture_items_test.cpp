// The aperture list counts and renumbers D-codes through the design's own item walk.
#include "LayerFixture.h"

#include "apertures/ApShapes.h"
#include "layers/ApertureItems.h"
#include "model/DbItem.h"

TEST_F(LayerTest, UsesAreCountedAndRenumberedThroughTheDesignItems)
{
    CLayerTable* t = NewTable();
    CDesignApertureItems items(t);
    apsvc::SetCurrentItemSource(&items);
    CApertureList& list = Apertures();
    SetDesignApertureList(&list);
    list.SetAperture(10, new CApRound(1000));
    list.SetAperture(20, new CApRound(2000));
    CLayer* l = t->GetLayer(0);
    for (int d : {10, 10, 20})
        ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false));
    int defined = 0, used = 0;
    list.CountUsage(&defined, &used);
    EXPECT_EQ(list.GetUseCount(10), 2);
    EXPECT_EQ(list.GetUseCount(20), 1);
    EXPECT_EQ(defined, 2);
    EXPECT_EQ(used, 2);
    tagCOMPACTRESULT r;
    ASSERT_TRUE(list.CompactApertureList(r, 1));
    RemapLayerDCodes();
    list.CountUsage();
    EXPECT_EQ(list.GetUseCount(11), 1);
    EXPECT_EQ(list.GetUseCount(10), 2);
    EXPECT_EQ(l->GetItem(2)->GetDCodeValue(), 11);
    SetDesignApertureList(nullptr);
    apsvc::SetCurrentItemSource(nullptr);
}

TEST_F(LayerTest, TheFirstLiveFlashOfADCodeIsFoundInLayerThenItemOrder)
{
    CLayerTable* t = NewTable();
    ASSERT_GE(t->GetCount(), 2);
    Apertures().SetAperture(10, new CApRound(1000));
    Apertures().SetAperture(20, new CApRound(2000));
    CLayer* first = t->GetLayer(0);
    CLayer* second = t->GetLayer(1);
    ASSERT_TRUE(first->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(first->AddFlash(TPt<int>(1, 0), 20, 0, 0, 0, false));
    ASSERT_TRUE(second->AddFlash(TPt<int>(2, 0), 20, 0, 0, 0, false));
    ASSERT_TRUE(second->AddFlash(TPt<int>(3, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(first->DeleteItem(first->GetItem(1), false, false, true));

    CLayer* layer = nullptr;
    CDbItem* found = FindFirstFlashOfDCode(*t, 10, layer);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(layer, first);
    EXPECT_EQ(found->GetDCodeValue(), 10);
    // The deleted flash of the first layer is passed over.
    found = FindFirstFlashOfDCode(*t, 20, layer);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(layer, second);
    EXPECT_EQ(found->GetLocation().x, 2);
    layer = nullptr;
    EXPECT_EQ(FindFirstFlashOfDCode(*t, 30, layer), nullptr);
    EXPECT_EQ(layer, nullptr);
}
