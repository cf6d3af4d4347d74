// The aperture list counts and renumbers D-codes through the design's own item walk.
#include "LayerFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/LogList.h"
#include "layers/ApertureItems.h"
#include "model/DbItem.h"

// The aperture list reaches the design's items through the source installed here, and the remap
// needs the design's list; both pointers lead to objects that end with this test, so they are
// cleared at its end.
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
    // Two flashes of D10 and one of D20: the use counts are per flash (2 and 1), while used counts
    // D-codes in use, so it is 2 and not 3.
    for (int d : {10, 10, 20})
        ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false));
    int defined = 0, used = 0;
    list.CountUsage(&defined, &used);
    EXPECT_EQ(list.GetUseCount(10), 2);
    EXPECT_EQ(list.GetUseCount(20), 1);
    EXPECT_EQ(defined, 2);
    EXPECT_EQ(used, 2);
    tagCOMPACTRESULT r;
    // Compacting closes the gap after D10: D20 becomes D11 and D10 keeps its number. The flashes
    // follow through RemapLayerDCodes, after which item 2 reads 11.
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
    // With its D20 flash deleted, the first layer has only D10 left, so a search for D20 must go
    // on to the second layer.
    ASSERT_TRUE(first->DeleteItem(first->GetItem(1), false, false, true));

    CLayer* layer = nullptr;
    // Both layers hold a D10 flash; the one of the lower layer wins.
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

TEST_F(LayerTest, ARecordIsTiedToItsFlashAndOlderFilesLoseTheOldAperture)
{
    struct tagCASE {
        int major;
        bool oldApertureKept;
    };
    // Both runs share the fixture's aperture list, so D40 is set anew in each: the run with major
    // 15 drops it, the one with 16 keeps it.
    for (const tagCASE& c : {tagCASE{15, false}, tagCASE{16, true}}) {
        SCOPED_TRACE(c.major);
        CLayerTable* t = NewTable();
        t->versionMajor = c.major;
        Apertures().SetAperture(40, new CApRound(1000));
        CLayer* l = t->GetLayer(1);
        ASSERT_TRUE(l->AddFlash(TPt<int>(5, 5), 40, 0, 0, 0, false));
        // The ID differs from the layer's index 1, so the check on layerId tells the two apart.
        l->ID = 77;
        int layerId = -1, flashUid = -1;
        EXPECT_EQ(TieRecordToItsFlash(*t, 40, "Mark", layerId, flashUid), l);
        EXPECT_EQ(layerId, 77);
        EXPECT_EQ(flashUid, static_cast<int>(l->GetItem(0)->GetUniqueId()));
        EXPECT_EQ(Apertures().GetAt(40) != nullptr, c.oldApertureKept);

        // No flash carries D41: the result is null, both ids keep their -1, and a warning names
        // the dropped record.
        layerId = flashUid = -1;
        EXPECT_EQ(TieRecordToItsFlash(*t, 41, "Mark", layerId, flashUid), nullptr);
        EXPECT_EQ(layerId, -1);
        EXPECT_EQ(flashUid, -1);
        const std::vector<tagBXLOG> log = LogEntries();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const tagBXLOG& e) {
            return e.type == LOG_WARNING &&
                e.text.find("Mark of D41 dropped: no flash of its D-code.") != std::string::npos;
        }));
    }
}
