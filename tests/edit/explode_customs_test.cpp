// Custom apertures exploded into the items their primitives stand for: slot groups, plain lines,
// a picked flash in one undo step, and every custom flash of the filter's layers and D-codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "commands/edit/ExpandCustoms.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "commands/edit/CustomExplode.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemKinds.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "commands/edit/UndoItems.h"

namespace {

// Builds small designs in memory and checks what breaking up a custom aperture leaves on the
// layers: draws, flashes, polygons or slots. The fixture installs the program's ports and the undo
// recorder, makes layer 0 the top and gives layer 1 an NC table holding tool 3. Two tests pass
// primitives straight to AddGraphic; the other three put customs on D-codes, flash them and run
// the edit commands. Results are read back from the layer slots, mostly as counts per item type,
// next to checks of the undo stack and of the select filter that the commands share.
constexpr int kTool = 3;

// Nothing here deletes the primitive; callers append it to a CGraphic. The code marks its role: 0
// is a plain line, ADM_ROUND_ENDS gives it round ends, and ADM_SLOT plus a tool number ties it to
// that tool.
tagADPRIM* Line(int w, int x1, int y1, int x2, int y2, uint32_t code = 0)
{
    auto* l = new tagADLINE;
    l->width = w;
    l->x1 = x1;
    l->y1 = y1;
    l->x2 = x2;
    l->y2 = y2;
    l->SetCode(code);
    return l;
}

tagADPRIM* Circle(int d, int x, int y, uint32_t code = 0)
{
    auto* c = new tagADCIRCLE;
    c->diameter = d;
    c->x = x;
    c->y = y;
    c->SetCode(code);
    return c;
}

class ExplodeCustomsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
        SetUndoRecorder(&m_recorder);
        Design().Reset(0);
        Design().InitAllLayers(false);
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        // Starts from an empty undo stack, since the tests compare the step count with exactly 1.
        ASSERT_TRUE(ResetUndo());
        Design().GetLayer(0)->Type = LT_TOP;
        CLayer* nc = Design().GetLayer(1);
        nc->Type = LT_NC;
        CNCToolTable* tools = Design().NewNCToolTable("Drills", 0);
        ASSERT_NE(tools, nullptr);
        // The tool's 30000 differs from the 10000 line width used in the slot group, so a result
        // shows which of the two sizes it was made from.
        tools->AddSimpleTool(kTool, 0, 30000, 0, 0);
        nc->SetNCToolTable(tools);
    }
    // The session is reset while the ports still stand. They are then cleared before m_recorder
    // and m_library, which two of them point at, are destroyed with the fixture.
    void TearDown() override
    {
        ResetSession();
        SetUndoRecorder(nullptr);
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetDesignLayers(nullptr);
    }
    static CLayerTable& Design() { return *GetLayerTable(); }
    static CApertureList& List() { return *Design().GetApertureList(); }
    // A custom of the primitives at the D-code.
    static void Custom(int d, std::vector<tagADPRIM*> prims, int rotation = 0)
    {
        CGraphic g;
        for (tagADPRIM* p : prims)
            g.Append(p);
        // The definition must exist first, because the aperture refers to it by the index returned
        // here. A failed ASSERT leaves just this helper, and the calling test runs on.
        const int def = List().AddCustomAp("C" + std::to_string(d), g);
        ASSERT_GE(def, 0);
        ASSERT_TRUE(List().SetAperture(d, new CApCustom(def, ApTypeThruHole, &List(), rotation)));
    }
    // Lists the live items in slot order, skipping empty slots. The pointers belong to the layer,
    // so tests call this again after an explode or an undo instead of keeping the list.
    static std::vector<CDbItem*> Items(int layer)
    {
        std::vector<CDbItem*> out;
        CLayer* l = Design().GetLayer(layer);
        for (std::int64_t i = 0; i < l->GetSlotCount(); ++i)
            if (CItemSlot* s = l->GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    // Compared as a whole map, so an item of an unexpected type fails a test just as a wrong count
    // does.
    static std::map<int, int> Kinds(int layer)
    {
        std::map<int, int> out;
        for (CDbItem* item : Items(layer))
            ++out[item->GetType()];
        return out;
    }

    pxtest::TempFolder m_folder{"explode-customs"};
    CNcToolLibrary m_library;
    CUndoRecorder m_recorder;
};

TEST_F(ExplodeCustomsTest, ASlotGroupBecomesASlotOrADrawOfItsTool)
{
    auto* tool = new tagADTOOL;
    tool->number = kTool;
    tool->size = 30000;
    // The group is a tool, a line coded for that tool and a cap at either end of the line. The
    // four primitives must yield one item, with no flashes left over from the caps.
    const std::vector<tagADPRIM*> group = {tool, Line(10000, 0, 0, 50000, 0, ADM_SLOT + kTool),
                                           Circle(10000, 0, 0, ADM_GROUP_CAP), Circle(10000, 50000, 0, ADM_GROUP_CAP)};
    CGraphic slot;
    for (tagADPRIM* p : group)
        slot.Append(p);
    CLayer& nc = *Design().GetLayer(1);
    ASSERT_TRUE(AddGraphic(nc, {1000, 2000}, slot.Head(), 0, false, false));
    EXPECT_EQ(Kinds(1), (std::map<int, int>{{ITEM_SLOT, 1}}));
    EXPECT_EQ(Items(1)[0]->GetTool(), kTool);
    CLayer& top = *Design().GetLayer(0);
    // The same primitives go in a second time, now on a layer without tools, so the slot has to
    // turn into a draw.
    ASSERT_TRUE(AddGraphic(top, {1000, 2000}, slot.Head(), 0, false, false));
    ASSERT_EQ(Kinds(0), (std::map<int, int>{{ITEM_DRAW, 1}}));
    // The test defines no aperture itself, so the draw's D-code is looked up rather than assumed.
    // Its width must be the tool's 30000, not the line's 10000.
    const CAperture* round = List().GetAt(Items(0)[0]->GetDCodeValue());
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->GetShapeType(), ApShapeRound);
    EXPECT_EQ(round->GetWidth(), 30000);
}

TEST_F(ExplodeCustomsTest, APlainLineBecomesAFourCornerPolygonAndCappedOnesDraws)
{
    // Square ends need a polygon, while round ends can be drawn with a round aperture. Circles
    // count as round ends when their diameter equals the line width: 10000 on 10000 gives one
    // draw, but 8000 on 10000 leaves a polygon and two flashes.
    const struct {
        const char* name;
        std::vector<tagADPRIM*> prims;
        std::map<int, int> kinds;
    } cases[] = {
        {"plain", {Line(10000, 0, 0, 50000, 0)}, {{ITEM_POLY, 1}}},
        {"round ends", {Line(10000, 0, 0, 50000, 0, ADM_ROUND_ENDS)}, {{ITEM_DRAW, 1}}},
        {"capped", {Line(10000, 0, 0, 50000, 0), Circle(10000, 0, 0), Circle(10000, 50000, 0)}, {{ITEM_DRAW, 1}}},
        {"caps of another size", {Line(10000, 0, 0, 50000, 0), Circle(8000, 0, 0), Circle(8000, 50000, 0)},
         {{ITEM_POLY, 1}, {ITEM_FLASH, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayer& top = *Design().GetLayer(0);
        // Empties the layer so that the counts of one case do not include items of the case
        // before.
        top.Clear(true);
        top.Init(false);
        CGraphic g;
        for (tagADPRIM* p : c.prims)
            g.Append(p);
        // The rotation of 90000 is a quarter turn, so the 50000 by 10000 line must come out 10000
        // wide and 50000 high.
        ASSERT_TRUE(AddGraphic(top, {0, 0}, g.Head(), 90000, false, false));
        EXPECT_EQ(Kinds(0), c.kinds);
        for (CDbItem* item : Items(0))
            if (auto* poly = dynamic_cast<CDbPoly*>(item)) {
                // Four corners closed by the first again, turned a quarter.
                ASSERT_EQ(poly->GetOutline()->GetCount(), 5);
                EXPECT_EQ(poly->GetOutline()->GetExtents().Width(), 10000);
                EXPECT_EQ(poly->GetOutline()->GetExtents().Height(), 50000);
            }
    }
}

TEST_F(ExplodeCustomsTest, APickedFlashExplodesInOneUndoStep)
{
    Custom(10, {Line(10000, 0, 0, 50000, 0, ADM_ROUND_ENDS), Circle(20000, 0, 0)});
    CLayer& top = *Design().GetLayer(0);
    ASSERT_TRUE(top.AddFlash({100000, 0}, 10, 0, 0, 0, false));
    // Clears the stack after the flash is placed, so the single step found below is the explode.
    ASSERT_TRUE(ResetUndo());
    ASSERT_TRUE(ExplodeCustomItem(top, *Items(0)[0]));
    EXPECT_EQ(Kinds(0), (std::map<int, int>{{ITEM_DRAW, 1}, {ITEM_FLASH, 1}}));
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Explode Custom");
    UndoLast(false);
    ASSERT_EQ(Kinds(0), (std::map<int, int>{{ITEM_FLASH, 1}}));
    // The type alone would not prove the undo, because the exploded circle is a flash too. D-code
    // 10 shows that the original item is back.
    EXPECT_EQ(Items(0)[0]->GetDCodeValue(), 10);

    // A flash of a standard aperture is refused and nothing changes.
    List().SetAperture(11, new CApRound(10000));
    ASSERT_TRUE(top.AddFlash({0, 0}, 11, 0, 0, 0, false));
    // Index 1 is the standard flash just added; the restored custom flash still comes first in
    // slot order.
    EXPECT_FALSE(ExplodeCustomItem(top, *Items(0)[1]));
    EXPECT_EQ(Items(0).size(), 2u);
}

TEST_F(ExplodeCustomsTest, ExpandCustomsTakesTheFilterAndSkipsNcLayers)
{
    Custom(10, {Circle(20000, 0, 0), Circle(20000, 40000, 0)});
    Custom(12, {Circle(20000, 0, 0)});
    CLayer& top = *Design().GetLayer(0);
    CLayer& bottom = *Design().GetLayer(2);
    bottom.Type = LT_BOTTOM;
    for (CLayer* l : {&top, &bottom}) {
        ASSERT_TRUE(l->AddFlash({0, 0}, 10, 0, 0, 0, false));
        ASSERT_TRUE(l->AddFlash({0, 90000}, 12, 0, 0, 0, false));
    }
    // A pattern tool's hit on the NC layer stays, though the filter names the layer.
    CNCToolTable* tools = Design().GetLayer(1)->GetNCToolTable();
    ASSERT_TRUE(Design().GetLayer(1)->AddDrill({0, 0}, kTool, -1, 0, 0, 0, false));
    // Gives the drill's tool a custom graphic, so the hit has something that could be expanded.
    // The pointer refers to a definition in the aperture list and is taken off again after the
    // run.
    tools->FindTool(kTool)->pattern = List().GetCustomAp(12);
    ASSERT_TRUE(ResetUndo());
    CSelectFilter& filter = CurrentSelectFilter();
    // The filter outlives a single command, so earlier choices are dropped before layers 0 and 1
    // and D-code 10 are set.
    filter.Reset();
    filter.SetLayers({0, 1});
    filter.SetDCodes({10});
    HeadlessUiPort().Clear();
    EXPECT_EQ(ExpandCustoms(Design()), 1);
    tools->FindTool(kTool)->pattern = nullptr;
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "1 custom apertures expanded.");
    // The D10 flash became its two circles and the D12 flash stayed, which makes 2 + 1 = 3. Layer
    // 2 holds the same flashes but is not in the filter, so it keeps its 2.
    EXPECT_EQ(Kinds(0), (std::map<int, int>{{ITEM_FLASH, 3}}));
    EXPECT_EQ(Kinds(1), (std::map<int, int>{{ITEM_DRILL, 1}}));
    EXPECT_EQ(Kinds(2), (std::map<int, int>{{ITEM_FLASH, 2}}));
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Expand Customs");
    UndoLast(false);
    EXPECT_EQ(Kinds(0), (std::map<int, int>{{ITEM_FLASH, 2}}));
}

TEST_F(ExplodeCustomsTest, TheDialogWritesItsLayerAndDCodeTextsIntoTheFilter)
{
    Custom(10, {Circle(20000, 0, 0), Circle(20000, 40000, 0)});
    Custom(12, {Circle(20000, 0, 0)});
    CLayer& top = *Design().GetLayer(0);
    CLayer& bottom = *Design().GetLayer(2);
    bottom.Type = LT_BOTTOM;
    for (CLayer* l : {&top, &bottom}) {
        ASSERT_TRUE(l->AddFlash({0, 0}, 10, 0, 0, 0, false));
        ASSERT_TRUE(l->AddFlash({0, 90000}, 12, 0, 0, 0, false));
    }
    CSelectFilter& filter = CurrentSelectFilter();
    filter.Reset();
    filter.SetDCodes({12});
    // Built after the D-codes are set, because the dialog takes its texts from the filter when
    // constructed.
    CExplodeCustomsDlg dialog(Design());
    EXPECT_EQ(dialog.dcodeText, filter.GetDCodeText());
    EXPECT_FALSE(dialog.layerText.empty());
    // Layer numbers in the text count from 1, so "1,3" selects indexes 0 and 2 and leaves the NC
    // layer at index 1 out.
    dialog.layerText = "1,3";
    dialog.dcodeText = "10";
    dialog.Ok();
    ASSERT_GE(filter.layers.size(), 3u);
    EXPECT_EQ(filter.layers[0], 1);
    EXPECT_EQ(filter.layers[1], 0);
    EXPECT_EQ(filter.layers[2], 1);
    EXPECT_EQ(filter.dcodes[10], 1);
    // The new text replaces the old choice instead of adding to it, so 12 is switched off.
    EXPECT_EQ(filter.dcodes[12], 0);
    ASSERT_TRUE(ResetUndo());
    // One D10 flash on each of the two chosen layers gives 2.
    EXPECT_EQ(ExpandCustoms(Design()), 2);
    EXPECT_EQ(Kinds(0), (std::map<int, int>{{ITEM_FLASH, 3}}));
}

}  // namespace
