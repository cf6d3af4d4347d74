// The flash index of an association run: flashes found by window in layer order, part pads left
// out when asked, and what the pin matching reads of a flash.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/parts/FlashIndex.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/UserProp.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class FlashIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
        // Only D-code 10 is defined, a round pad of 1000; the tests rely on that for pad edges and
        // for D-codes without a shape.
        m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
        SetDesignApertureList(m_apertures.get());
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        layer = m_table->GetLayer(0);
    }
    void TearDown() override
    {
        // The table goes first because it was built on a raw pointer to the aperture list. The
        // global pointers are cleared before the fixture's members are destroyed, so none of them
        // outlives its object.
        m_table.reset();
        SetDesignApertureList(nullptr);
        ResetSession();
        SetDesignLayers(nullptr);
    }
    // A part id of -1 means the flash belongs to no part. The assertion ends only this helper, so
    // a test carries on after a failed add.
    void AddFlash(int x, int y, int partId = -1, const char* pinRef = nullptr)
    {
        CDbFlash flash(TPt<int>(x, y), 10);
        flash.SetPartId(partId);
        // The property is written only on request, because its presence decides whether a flash
        // reports a pin reference.
        if (pinRef)
            flash.EnsurePropertyList()->SetText(StringId("PinRef"), pinRef);
        ASSERT_TRUE(layer->AddItem(&flash, 0, false, false));
    }
    // The tests give each flash its own x, so the x values alone show which flashes were found and
    // in what order.
    static std::vector<int> Xs(const std::vector<CDbFlash*>& flashes)
    {
        std::vector<int> xs;
        for (const CDbFlash* f : flashes)
            xs.push_back(f->GetLocation().x);
        return xs;
    }

    pxtest::TempFolder m_folder{"flash_index"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CLayer* layer = nullptr;
};

TEST_F(FlashIndexTest, WindowFindsTheFlashesItMeetsInLayerOrder)
{
    // The flashes are added out of x order, so a result sorted by place would not pass for layer
    // order.
    AddFlash(30000, 0);
    AddFlash(0, 0);
    AddFlash(10000, 0);
    AddFlash(900000, 900000);
    CFlashIndex index(layer);
    EXPECT_EQ(index.Count(), 4);
    // The round 1000 pad reaches 500 from its centre: a window touching its edge finds it.
    EXPECT_EQ(Xs(index.Query(TRct<int>(500, -10, 29500, 10))), (std::vector<int>{30000, 0, 10000}));
    // One unit further in at both ends, the window misses the pads at 0 (reaching to 500) and at
    // 30000 (starting at 29500).
    EXPECT_EQ(Xs(index.Query(TRct<int>(501, -10, 29499, 10))), (std::vector<int>{10000}));
    EXPECT_TRUE(index.Query(TRct<int>(100000, 100000, 200000, 200000)).empty());
}

TEST_F(FlashIndexTest, PadsOfPartsLeftOutWhenAsked)
{
    AddFlash(0, 0, 3);
    AddFlash(2000, 0);
    EXPECT_EQ(CFlashIndex(layer).Count(), 2);
    // The flag leaves out the flash with part id 3, though the window covers both pads.
    CFlashIndex free(layer, true);
    EXPECT_EQ(Xs(free.Query(TRct<int>(-5000, -5000, 5000, 5000))), std::vector<int>{2000});
}

TEST_F(FlashIndexTest, EachDCodeListsItsFlashesInLayerOrder)
{
    // Layer order 10, 20, 10, 20, 10 with a part pad of D-code 10 left out of the free index.
    const std::vector<std::pair<int, int>> flashes{{10, -1}, {20, -1}, {10, 4}, {20, -1}, {10, -1}};
    // The x value encodes the place in the layer: index 2, the part pad, sits at 20000, the value
    // missing from the free index.
    for (size_t i = 0; i < flashes.size(); ++i) {
        CDbFlash flash(TPt<int>(static_cast<int>(i) * 10000, 0), flashes[i].first);
        flash.SetPartId(flashes[i].second);
        ASSERT_TRUE(layer->AddItem(&flash, 0, false, false));
    }
    CFlashIndex all(layer), free(layer, true);
    auto xs = [](const CFlashIndex& index, int dcode) {
        std::vector<int> out;
        // A D-code without flashes has no entry, so it is looked up with find, and 30 gives an
        // empty list.
        const auto it = index.PositionsByDCode().find(dcode);
        if (it != index.PositionsByDCode().end())
            for (int position : it->second)
                out.push_back(index.At(position)->GetLocation().x);
        return out;
    };
    EXPECT_EQ(xs(all, 10), (std::vector<int>{0, 20000, 40000}));
    EXPECT_EQ(xs(all, 20), (std::vector<int>{10000, 30000}));
    EXPECT_EQ(xs(free, 10), (std::vector<int>{0, 40000}));
    EXPECT_EQ(all.PositionsByDCode().size(), 2u);
    EXPECT_TRUE(xs(all, 30).empty());
    EXPECT_TRUE(CFlashIndex(nullptr).PositionsByDCode().empty());
}

TEST_F(FlashIndexTest, ABareFlashAtTheOriginIsFoundBesideOthers)
{
    // D-code 20 is not defined: the flash's box is its point, all zero at the origin.
    for (const TPt<int> at : {TPt<int>(0, 0), TPt<int>(90000, 0)}) {
        CDbFlash flash(at, 20);
        ASSERT_TRUE(layer->AddItem(&flash, 0, false, false));
    }
    CFlashIndex index(layer);
    // A box of all zeros must still count as a place and not as an empty box, or this flash would
    // be lost.
    EXPECT_EQ(Xs(index.Query(TRct<int>(-10, -10, 10, 10))), (std::vector<int>{0}));
    // The right edge of the window lies exactly on the second point; touching is enough.
    EXPECT_EQ(Xs(index.Query(TRct<int>(-10, -10, 90000, 10))), (std::vector<int>{0, 90000}));
}

TEST_F(FlashIndexTest, EmptyLayerAndNoLayer)
{
    EXPECT_TRUE(CFlashIndex(layer).Query(TRct<int>(-1, -1, 1, 1)).empty());
    // An index over no layer can be queried like one over an empty layer, so callers need no test
    // of their own.
    EXPECT_TRUE(CFlashIndex(nullptr).Query(TRct<int>(-1, -1, 1, 1)).empty());
}

TEST_F(FlashIndexTest, DescriptionForMatching)
{
    AddFlash(100, 200);
    CFlashIndex index(layer);
    std::vector<CDbFlash*> found = index.Query(TRct<int>(0, 0, 1000, 1000));
    ASSERT_EQ(found.size(), 1u);
    PinMatchFlash d = DescribeFlash(*found[0]);
    EXPECT_EQ(d.centre, TPt<int>(100, 200));
    // The extents are the centre plus and minus the radius of 500: x from -400 to 600, y from -300
    // to 700.
    EXPECT_EQ(d.extents, TRct<int>(-400, -300, 600, 700));
    EXPECT_GT(d.apertureArea, 0.0);
    EXPECT_FALSE(d.hasPinRef);

    // The text before the colon becomes the designator and the text up to the semicolon the pin
    // name; GND goes into neither.
    AddFlash(5000, 0, -1, "U12:7;GND");
    found = CFlashIndex(layer).Query(TRct<int>(4000, -10, 6000, 10));
    ASSERT_EQ(found.size(), 1u);
    d = DescribeFlash(*found[0]);
    EXPECT_TRUE(d.hasPinRef);
    EXPECT_EQ(d.refDes, "U12");
    EXPECT_EQ(d.pinName, "7");
}

}  // namespace
