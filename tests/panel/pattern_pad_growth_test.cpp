// The marked tooling and fiducial pads of Top and Bottom, widened by the pad growth, as data of a
// pattern on an inner layer: which targets see them, which flashes count, the round they become,
// and a solid fill on an inner plane that leaves the marked pad's place open.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "panel/PatternPadGrowth.h"
#include "panel/VTPattern.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Builds a small design with Top, Bottom and inner layers and checks the pads that
// GrownToolingPads hands back for a target layer, then their effect on a real fill. The fixture
// flashes the same rectangle twice on Top and marks only the first, so each test can compare a
// marked pad with a plain one. The function returns a layer of its own holding the widened pads,
// or null when the target sees none. The last test goes through GenerateVentThieving instead and
// probes points of the fill.
constexpr int kPadTop = 0, kPadBottom = 1, kPadInner = 2;
// There are 100000 units to a millimetre, so the pads lie 10 mm apart and an opening around one
// cannot reach the other.
const TPt<int> kMarked(500000, 500000), kPlain(1500000, 500000);

class PatternPadGrowthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // The design layers are a global hook, set before the table is filled and taken away again
        // in TearDown.
        SetDesignLayers(&LayerTableDesignLayers());
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        // The layer's type, not its number, decides whether it gives pads or receives them.
        m_design->GetLayer(kPadTop)->Type = LT_TOP;
        m_design->GetLayer(kPadBottom)->Type = LT_BOTTOM;
        m_design->GetLayer(kPadInner)->Type = LT_INNER;
        // A 0.2 x 0.1 mm rectangle pad: its round takes the larger side.
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRectangle, 20000, 10000, ApTypeThruHole, -1));
        ASSERT_TRUE(m_design->GetLayer(kPadTop)->AddFlash(kMarked, 10, 0, 0, 0, false));
        ASSERT_TRUE(m_design->GetLayer(kPadTop)->AddFlash(kPlain, 10, 0, 0, 0, false));
        // Index 0 is the flash at kMarked because it was added first; swapping the two AddFlash
        // calls would mark the other pad.
        Flash(kPadTop, 0)->SetMark(CDbFlash::kMarkPanelTooling);
    }
    void TearDown() override
    {
        // The table points to m_apertures and is therefore released first, before the session is
        // reset and the hook is cleared.
        m_design.reset();
        ResetSession();
        SetDesignLayers(nullptr);
        HeadlessUiPort().Clear();
    }
    CDbFlash* Flash(int layer, int index) const
    {
        // The cast is unchecked, so the index must name a flash.
        return static_cast<CDbFlash*>(m_design->GetLayer(layer)->GetItem(index));
    }
    // Skips slots without a live item. The pointers are borrowed and hold only as long as the
    // layer does.
    static std::vector<const CDbItem*> Live(CLayer& layer)
    {
        std::vector<const CDbItem*> out;
        for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
            if (const CItemSlot* s = layer.GetSlot(k); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }

    pxtest::TempFolder m_folder{"pad_growth"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(PatternPadGrowthTest, OnlyInnerTargetsSeeTheMarkedPads)
{
    struct Case {
        int type;
        bool pads;
    };
    // A marked pad is on Top in every case, so a null result can only come from the target's type.
    const Case cases[] = {{LT_INNER, true},   {LT_PLANE_NEG, true}, {LT_PLANE_POS, true}, {LT_TOP, false},
                          {LT_BOTTOM, false}, {LT_DRAWING, false},  {LT_UNDEFINED, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        m_design->GetLayer(kPadInner)->Type = c.type;
        EXPECT_EQ(GrownToolingPads(*m_design->GetLayer(kPadInner), 0) != nullptr, c.pads);
    }
}

TEST_F(PatternPadGrowthTest, EachMarkedPadBecomesARoundOfItsLargerSidePlusTheGrowth)
{
    // This flash lies exactly where Top has its plain pad. Two results therefore mean one from
    // each layer; a third would show that the unmarked pad was counted.
    ASSERT_TRUE(m_design->GetLayer(kPadBottom)->AddFlash(kPlain, 10, 0, 0, 0, false));
    Flash(kPadBottom, 0)->SetMark(CDbFlash::kMarkPanelTooling);
    for (int growth : {0, 5000}) {
        SCOPED_TRACE(growth);
        std::unique_ptr<CLayer> pads = GrownToolingPads(*m_design->GetLayer(kPadInner), growth);
        ASSERT_NE(pads, nullptr);
        const std::vector<const CDbItem*> items = Live(*pads);
        ASSERT_EQ(items.size(), 2u) << "the marked pads of Top and Bottom, not the plain one";
        // Top's pads come before Bottom's in the result.
        EXPECT_EQ(items[0]->GetLocation(), kMarked);
        EXPECT_EQ(items[1]->GetLocation(), kPlain);
        for (const CDbItem* item : items) {
            const CAperture* ap = m_apertures.GetAperture(static_cast<const CDbFlash*>(item)->GetDCode());
            ASSERT_NE(ap, nullptr);
            EXPECT_EQ(ap->GetShapeType(), ApShapeRound);
            // The growth is added to the diameter once, not on each side: the 20000 x 10000 pad
            // gives 20000 without growth and 25000 with 5000.
            EXPECT_EQ(ap->GetWidth(), 20000 + growth);
        }
    }
    Flash(kPadTop, 0)->SetMark(0);
    Flash(kPadBottom, 0)->SetMark(0);
    // With no marks left the result is null, not an empty layer, so callers have to test for it.
    EXPECT_EQ(GrownToolingPads(*m_design->GetLayer(kPadInner), 0), nullptr) << "no marked pad";
}

TEST_F(PatternPadGrowthTest, ASolidFillOfAnInnerLayerLeavesTheMarkedPadOpen)
{
    CPanelLyrSet set;
    set.AddLayer(kPadInner);
    set.SetPatternType(kPatternSolid);
    // With no clearance at the edge or around the data, the opening is just the pad's round, which
    // the probes below rely on.
    set.edgeClearance = 0;
    set.clearances = tagPATTERNCLEARANCES{};
    const std::unique_ptr<CPolygon> outline = RectToPolygon(TRct<int>(0, 0, 2000000, 1000000));
    set.GenerateVentThieving(outline.get(), *m_design);
    // The inner layer was empty before, so whatever is live on it now belongs to the fill.
    const std::vector<const CDbItem*> fill = Live(*m_design->GetLayer(kPadInner));
    ASSERT_FALSE(fill.empty());
    // A point counts as covered when at least one polygon contains it, as the fill may consist of
    // several.
    auto covered = [&](const TPt<int>& p) {
        for (const CDbItem* item : fill)
            if (item->GetType() == ITEM_POLY && static_cast<const CDbPoly*>(item)->ContainsPoint(p))
                return true;
        return false;
    };
    EXPECT_FALSE(covered(kMarked)) << "the marked pad";
    // The round is 20000 wide, so its radius is 10000: a probe at 9000 falls in the opening and
    // one at 11000 in the fill.
    EXPECT_FALSE(covered(TPt<int>(kMarked.x + 9000, kMarked.y))) << "inside its 0.2 mm round";
    EXPECT_TRUE(covered(TPt<int>(kMarked.x + 11000, kMarked.y))) << "outside it";
    EXPECT_TRUE(covered(kPlain)) << "an unmarked Top pad is no data of the inner layer";
}

}  // namespace
