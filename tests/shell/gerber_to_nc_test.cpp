// Gerber to NC through the program's wiring: the items convert through the NC library's item
// port into a new tool table of the design.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Log.h"
#include "io/gerber/GerberToNC.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"

namespace {

class GerberToNcPortsTest : public shelltest::ProgramPortsTest {
protected:
    GerberToNcPortsTest() : ProgramPortsTest("gerber2nc") {}
};

TEST_F(GerberToNcPortsTest, ItemsBecomeNcItemsOfANewTable)
{
    SetDefaultLayerCount(kMinDefaultLayers);
    CApertureList apertures(true);
    apertures.SetShape(10, ApShapeRound, 25400, 25400, ApTypeThruHole, -1);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    CLayer* top = design.GetLayer(0);
    top->SetType(LT_TOP, false);
    ASSERT_TRUE(top->AddFlash(TPt<int>(2540000, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 2540000), 10, 0, 0, 0, false));

    ASSERT_TRUE(ConvertGerberToNC(design, 0, 1, kNewToolTableChoice));
    CLayer* nc = design.GetLayer(1);
    EXPECT_EQ(LT_NC, nc->Type);
    ASSERT_NE(nullptr, nc->GetToolTableEntry());
    EXPECT_EQ(0u, nc->GetToolTableEntry()->GetName().rfind("GerberToNC", 0)) << nc->GetToolTableEntry()->GetName();
    int converted = 0;
    for (int64_t k = 0; k < nc->GetSlotCount(); ++k)
        if (CDbItem* item = nc->GetItem(static_cast<int>(k)))
            converted += item->IsNC() ? 1 : 0;
    EXPECT_EQ(2, converted);
    bool logged = false;
    for (const tagBXLOG& e : LogEntries())
        logged = logged || e.text == "Converted 2 gerber items to NC";
    EXPECT_TRUE(logged);
    // The source keeps its items.
    EXPECT_EQ(2, top->CountItems(false, ITEM_FLASH));
}

// A macro may name any layer: a number beyond the table is refused with its warning before any
// layer is looked up, and nothing changes.
TEST_F(GerberToNcPortsTest, LayerNumbersBeyondTheTableAreRefusedWithAWarning)
{
    SetDefaultLayerCount(kMinDefaultLayers);
    CApertureList apertures(true);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    design.GetLayer(0)->SetType(LT_TOP, false);
    const struct {
        int source, target;
        const char* warning;
    } cases[] = {{0, 999, "Invalid target layer number."}, {-1, 1, "Invalid source layer number."},
                 {999, 1, "Invalid source layer number."}};
    for (const auto& c : cases) {
        const size_t before = HeadlessUiPort().Messages().size();
        EXPECT_FALSE(ConvertGerberToNC(design, c.source, c.target, kNewToolTableChoice));
        ASSERT_EQ(before + 1, HeadlessUiPort().Messages().size());
        EXPECT_EQ(c.warning, HeadlessUiPort().Messages().back().request.text);
    }
    EXPECT_EQ(0, GetLogAssumeCount());
    EXPECT_NE(LT_NC, design.GetLayer(1)->Type);
}

}  // namespace
