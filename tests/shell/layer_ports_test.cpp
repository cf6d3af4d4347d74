// The program's wiring of the model and layer seams: after InstallProgramPorts the items reach
// their layers through the real layer table, and an Escape reaches polyline building.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "shell/Ports.h"
#include "core/Exceptions.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

class LayerPortsTest : public shelltest::PortsDesignTest {
protected:
    LayerPortsTest() : PortsDesignTest("shell") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        m_apertures->SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
    }
};

TEST_F(LayerPortsTest, LayerTableAnswersWhatItemsAsk)
{
    CLayerTable* t = m_table.get();
    CLayer* layer = t->GetLayer(3);
    ASSERT_TRUE(layer->AddFlash(TPt<int>(500, 500), 10, 0, 0, 0, false));
    CDbItem* flash = layer->GetItem(0);
    ASSERT_NE(flash, nullptr);

    // The item finds its layer, slot and aperture list through the table.
    EXPECT_EQ(flash->GetLayer(), layer);
    EXPECT_EQ(flash->GetStoreSlot(), layer->GetSlot(0));
    EXPECT_EQ(flash->GetApertureList(), m_apertures.get());
    EXPECT_EQ(flash->GetAperture(10), m_apertures->GetAperture(10));

    IDesignLayers& design = DesignLayers();
    EXPECT_EQ(design.GetLayerCount(t), t->GetCount());
    EXPECT_EQ(design.GetLayers(t).back(), t->GetWorkLayer());
    EXPECT_EQ(design.GetShadowLayer(layer), layer->GetRedlineLayer());
    EXPECT_FALSE(design.IsLayerEmpty(layer));
    EXPECT_TRUE(design.IsLayerEmpty(t->GetLayer(4)));

    // The layer's add operation: the D-code use is counted as the table counts it.
    CDbFlash another(TPt<int>(5000, 500), 10);
    ASSERT_TRUE(design.AddItemToLayer(layer, another));
    EXPECT_EQ(m_apertures->GetUseCount(10), 2);

    // A pick over the design finds the flash on its layer through the table's grid.
    CDbBrowse browse(t);
    EXPECT_EQ(browse.PickScan(TPt<int>(500, 500), nullptr, false), 1);
    EXPECT_EQ(browse.GetPickedItem(), flash);
    EXPECT_EQ(browse.GetChosenLayer(), 3);
    TPt<int> snapped;
    ASSERT_TRUE(browse.GetSnappedPickPoint(SnapMode::ItemPoints, snapped));
    EXPECT_EQ(snapped, TPt<int>(500, 500));

    // The layer text of the select filter lists the table's layers.
    std::vector<int> wanted;
    ParseLayerTextToList("4", wanted, 0, t);
    EXPECT_EQ(wanted, (std::vector<int>{3}));
}

// The abort check of polyline building is appsvc's own: an Escape seen by the poll, confirmed with
// Yes, ends the joining before anything is joined; No lets it run on.
TEST_F(LayerPortsTest, EscapeReachesPolylineBuilding)
{
    struct Case {
        const char* name;
        int answer;
        bool aborted;
        int itemsAfter;
    };
    const Case cases[] = {
        {"confirmed", IdYes, true, 2},
        {"declined", IdNo, false, 1},
    };
    // The wiring outlives a session reset: later tests of this process need the poll thread.
    struct StarterBack {
        ~StarterBack() { SetAbortThreadStarter(nullptr); }
    } starterBack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayer* l = m_table->GetLayer(c.aborted ? 0 : 1);
        l->AddDraw(TPt<int>(0, 0), TPt<int>(100, 0), 10, 0, 0, 0, false);
        l->AddDraw(TPt<int>(100, 0), TPt<int>(100, 100), 10, 0, 0, 0, false);
        // No polling thread: the test polls once itself.
        SetAbortThreadStarter([](std::function<void()>) { return true; });
        BeginAbortCheck(true);
        PressEscape();
        AbortPollOnce();
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(c.answer);
        bool threw = false;
        try {
            l->BuildPolylines(0, false, nullptr, 0);
        } catch (const CCommandAbortException&) {
            threw = true;
        }
        EndAbortCheck(true);
        EXPECT_EQ(threw, c.aborted);
        EXPECT_EQ(l->CountItems(false, ITEM_LIST_END), c.itemsAfter);
        const auto boxes = HeadlessUiPort().Messages();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, "Abort?");
    }
}

}  // namespace
