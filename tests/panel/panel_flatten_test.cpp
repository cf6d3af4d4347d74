// A small image design flattened into a panel at two instances (one turned and mirrored): the
// items land where the instance's transform puts them, apertures and NC tools are merged and
// pruned, the instances go; promoting and copying one image layer; a panel without free D-codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ImageDesignPort.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/NcItem.h"
#include "model/PanelBlock.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/PanelFlatten.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/FakeImageDesigns.h"
#include "support/TempFolder.h"

namespace {

// Keeps just the action records and drops item records and undo frames, so a test can replay a
// layer mapping change without touching the copied items. Each call pushes onto both vectors, so
// kinds[i] tells what actions[i] is. SetUndoRecording answers true whatever it is given.
struct FlattenRecorder final : IUndoRecorder {
    void BeginUndoFrame() override {}
    void EndUndoFrame(const char*) override {}
    void AddUndoRecord(int, CLayer*, CItemSlot*, std::unique_ptr<tagITEMCOPYRECORD>) override {}
    void AddActionUndoRecord(int kind, std::unique_ptr<IUndoAction> action) override
    {
        kinds.push_back(kind);
        actions.push_back(std::move(action));
    }
    void ResetUndo() override {}
    bool SetUndoRecording(bool) override { return true; }
    std::vector<int> kinds;
    std::vector<std::unique_ptr<IUndoAction>> actions;
};

// Image layers: 0 Top (a bullet flash at (100000, 200000) and a draw), 1 NC (a drill of tool 1
// at (300000, 50000); tool 3 has no hit). Panel layers: 0 Top, 1 NC with tool 1 of another size,
// 2 Drawing.
constexpr int kImageTop = 0, kImageNc = 1;
// Top and NC have the same numbers in the image and in the panel, so those two cannot reveal a
// mix-up of image and panel numbering. Copying image layer 0 onto kPanelDrawing, number 2, is the
// case in which the two numbers differ.
constexpr int kPanelTop = 0, kPanelNc = 1, kPanelDrawing = 2;
const TPt<int> kFlash(100000, 200000);
const TPt<int> kDrill(300000, 50000);

// The session's layer table plays the panel and m_image the design placed on it. Tests flatten or
// copy m_block, collect what landed on the panel with Items, and compare it with Placed, which
// works out the same positions independently from the saved transforms.
class PanelFlattenTest : public ::testing::Test {
protected:
    // The ports receive pointers to fixture members, which is why TearDown has to take each of
    // them out again before the members are destroyed. The asserts in here stop a test whose
    // starting state is already wrong, before its body runs.
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_tools);
        SetUndoRecorder(&m_recorder);
        SetPanelFlatten(&m_flattener);
        SetImageDesigns(&m_images);
        Panel().Reset(0);
        Panel().InitAllLayers(false);
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        Panel().GetLayer(kPanelTop)->Type = LT_TOP;
        Panel().GetLayer(kPanelNc)->Type = LT_NC;
        Panel().GetLayer(kPanelDrawing)->Type = LT_DRAWING;
        CNCToolTable* panelTools = Panel().NewNCToolTable("PanelDrills", 0);
        // This tool and the image's tool 1 share a number but not a size, 90000 against 40000. A
        // merge that matched tools by number alone would give the image's drill the wrong
        // diameter.
        panelTools->AddSimpleTool(1, NC_TOOL_DRILL, 90000, 0, 0);
        Panel().GetLayer(kPanelNc)->SetNCToolTable(panelTools);

        m_image = std::make_unique<CLayerTable>(&m_imageApertures);
        m_image->Reset(0);
        m_image->InitAllLayers(false);
        m_image->GetLayer(kImageTop)->Type = LT_TOP;
        m_image->GetLayer(kImageNc)->Type = LT_NC;
        CNCToolTable* imageTools = m_image->NewNCToolTable("ImageDrills", 0);
        imageTools->AddSimpleTool(1, NC_TOOL_DRILL, 40000, 0, 0);
        imageTools->AddSimpleTool(3, NC_TOOL_DRILL, 70000, 0, 0);
        m_image->GetLayer(kImageNc)->SetNCToolTable(imageTools);
        // The bullet is twice as wide as it is high, so a quarter turn yields a different
        // aperture. The round D11 looks the same at every angle and needs no turned copy.
        ASSERT_TRUE(m_imageApertures.SetShape(10, ApShapeBullet, 20000, 10000, ApTypeThruHole, -1));
        ASSERT_TRUE(m_imageApertures.SetShape(11, ApShapeRound, 5000, 5000, ApTypeThruHole, -1));
        CLayer* top = m_image->GetLayer(kImageTop);
        ASSERT_TRUE(top->AddFlash(kFlash, 10, 0, 0, 0, false));
        ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(400000, 0), 11, 0, 0, 0, false));
        ASSERT_TRUE(m_image->GetLayer(kImageNc)->AddDrill(kDrill, 1, 1, 0, 0, 0, false));
        // The panel's own D11 is another round: the image's moves.
        ASSERT_TRUE(Panel().GetApertureList()->SetShape(11, ApShapeRound, 7000, 7000, ApTypeThruHole, -1));

        m_block = new CPanelBlock(&Panel());
        m_block->GetImage().FileName = "board.pxd";
        Panel().RegisterBlock(m_block);
        ASSERT_TRUE(m_images.LoadInto(*m_block, *m_image));
        for (int n : {kImageTop, kImageNc}) {
            CImageLyr l;
            l.number = n;
            l.type = m_image->GetLayer(n)->Type;
            l.extents = TRct<int>(-50000, -100000, 450000, 250000);
            m_block->GetImage().LayerMap.Add(l);
        }
        m_block->SetLayerMapping(kPanelTop, kImageTop);
        m_block->SetLayerMapping(kPanelNc, kImageNc);
        // Anchoring at the lower left brings the corner (-50000, -100000) of the extents to the
        // origin, which gives the offset (50000, 100000) asserted next. Every expected position in
        // these tests includes that shift.
        m_block->SetAnchorOffset(ANCHOR_LOWER_LEFT);
        ASSERT_EQ(m_block->GetOutlineOffset(), TPt<int>(50000, 100000));
        m_plain = Panel().AddInstance(m_block, CTransform(TPt<int>(1000000, 0), 0), TPt<int>(1000000, 0));
        m_turned = Panel().AddInstance(m_block, CTransform(TPt<int>(0, 2000000), 90000, true), TPt<int>(0, 2000000));
        ASSERT_NE(m_plain, nullptr);
        ASSERT_NE(m_turned, nullptr);
        // The transforms are saved now because flattening removes the instances, while Placed
        // needs them afterwards to work out the expected positions.
        m_transforms = {m_plain->GetTransform(), m_turned->GetTransform()};
    }
    void TearDown() override
    {
        // The panel's block refers to the image design, so the blocks go before the table they
        // were loaded from. The ports are cleared last, which leaves them installed while the
        // session is being reset.
        Panel().DeleteAllBlocks(0);
        m_image.reset();
        ResetSession();
        SetPanelFlatten(nullptr);
        SetUndoRecorder(nullptr);
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetDesignLayers(nullptr);
        SetImageDesigns(nullptr);
        HeadlessUiPort().Clear();
    }
    static CLayerTable& Panel() { return *GetLayerTable(); }
    // Walks the slots and keeps live items of exactly the given type, so anything a flatten has
    // added and taken back does not count. The result follows slot order and holds plain pointers
    // into the table.
    static std::vector<CDbItem*> Items(CLayerTable& t, int layer, int type)
    {
        std::vector<CDbItem*> out;
        CLayer* l = t.GetLayer(layer);
        for (int64_t i = 0; i < l->GetSlotCount(); ++i)
            if (CItemSlot* s = l->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == type)
                out.push_back(s->item);
        return out;
    }
    // Sorted by x and then by y, so that a comparison does not depend on the order in which the
    // instances were flattened.
    static std::vector<TPt<int>> Locations(const std::vector<CDbItem*>& items)
    {
        std::vector<TPt<int>> out;
        for (const CDbItem* item : items)
            out.push_back(item->GetLocation());
        std::sort(out.begin(), out.end(), [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return out;
    }
    // Where each instance puts an image point: anchor offset, then the instance's transform (as
    // the view draws it), sorted like Locations.
    std::vector<TPt<int>> Placed(const TPt<int>& p) const
    {
        std::vector<TPt<int>> out;
        // The offset is added before the transform, so it is turned and mirrored along with the
        // point. For kDrill, (300000, 50000) becomes (350000, 150000), which the plain copy puts
        // at (1350000, 150000) and the turned one at (150000, 2350000).
        for (const CTransform& t : m_transforms)
            out.push_back(t.Apply(p + m_block->GetOutlineOffset()));
        std::sort(out.begin(), out.end(), [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return out;
    }
    // An instance counts as live while its slot still points back at it and is not marked deleted.
    // The pointer is read after a flatten, so the check relies on the removed instance still being
    // there in memory.
    static bool Live(const CDbInstance* instance)
    {
        const CItemSlot* slot = instance->GetStoreSlot();
        return slot && slot->item == instance && !slot->IsDeleted();
    }
    // Joins all message texts into one string, so a test can search for a phrase without knowing
    // how many messages came before it.
    std::string Shown()
    {
        std::string all;
        for (const auto& m : HeadlessUiPort().Messages())
            all += m.request.text + "|";
        return all;
    }

    // The image design holds a panel block of its own: a round flash at the origin of an inner
    // design, placed once at (7000, 9000) onto the image's Top layer.
    CDbInstance* AddNestedImage()
    {
        // The apertures are created before the table that is given a raw pointer to them. The
        // members are declared in the same order, so at destruction the table goes first. Checks
        // in this method use EXPECT because gtest's ASSERT macros return without a value and do
        // not compile in a function that returns one.
        m_innerApertures = std::make_unique<CApertureList>(true);
        m_inner = std::make_unique<CLayerTable>(m_innerApertures.get());
        m_inner->Reset(0);
        m_inner->InitAllLayers(false);
        m_inner->GetLayer(0)->Type = LT_TOP;
        EXPECT_TRUE(m_innerApertures->SetShape(10, ApShapeRound, 3000, 3000, ApTypeThruHole, -1));
        EXPECT_TRUE(m_inner->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        auto* nested = new CPanelBlock(m_image.get());
        nested->GetImage().FileName = "inner.pxd";
        m_image->RegisterBlock(nested);
        EXPECT_TRUE(m_images.LoadInto(*nested, *m_inner));
        CImageLyr l;
        l.number = 0;
        l.type = LT_TOP;
        nested->GetImage().LayerMap.Add(l);
        nested->SetLayerMapping(kImageTop, 0);
        // The inner flash sits at its own origin and the nested block gets no anchor offset here,
        // so on the image it is expected at exactly (7000, 9000). That is the point WithNested
        // feeds to Placed.
        CDbInstance* placed = m_image->AddInstance(nested, CTransform(TPt<int>(7000, 9000), 0), TPt<int>(7000, 9000));
        EXPECT_NE(placed, nullptr);
        return placed;
    }
    // The image's own flash and the nested one, at both instances.
    std::vector<TPt<int>> WithNested() const
    {
        std::vector<TPt<int>> expected = Placed(kFlash);
        for (const TPt<int>& p : Placed(TPt<int>(7000, 9000)))
            expected.push_back(p);
        // Each half is already sorted, but joined they are not: the x values run 300000, 1150000,
        // 109000, 1057000. Without a second sort the list would not match the order that Locations
        // delivers.
        std::sort(expected.begin(), expected.end(),
                  [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return expected;
    }

    pxtest::TempFolder m_folder{"panel-flatten"};
    std::unique_ptr<CApertureList> m_innerApertures;
    std::unique_ptr<CLayerTable> m_inner;
    CNcToolLibrary m_tools;
    FlattenRecorder m_recorder;
    CPanelFlattener m_flattener;
    CFakeImageDesigns m_images;
    // Declared ahead of m_image, which keeps a pointer to it, so this list is destroyed after the
    // table.
    CApertureList m_imageApertures{true};
    std::unique_ptr<CLayerTable> m_image;
    CPanelBlock* m_block = nullptr;
    CDbInstance* m_plain = nullptr;
    CDbInstance* m_turned = nullptr;
    std::vector<CTransform> m_transforms;
};

}  // namespace

// Runs the whole flatten through the layer table and then checks its parts in turn: positions,
// removal of the instances, the merged apertures and the merged drill tools.
TEST_F(PanelFlattenTest, ItemsLandWhereTheInstancesDrawThem)
{
    // The transforms by hand: the plain copy moves by the offset and its location; the other is
    // turned a quarter, mirrored in X, then moved.
    EXPECT_EQ(m_transforms[0].Apply(TPt<int>(150000, 300000)), TPt<int>(1150000, 300000));
    // With the anchor offset included, kFlash is (150000, 300000). The turn and the mirroring
    // together swap the coordinates to (300000, 150000), and the move by (0, 2000000) ends at
    // (300000, 2150000). These fixed numbers check CTransform itself, so Placed can be built on
    // it.
    EXPECT_EQ(m_transforms[1].Apply(TPt<int>(150000, 300000)), TPt<int>(300000, 2150000));

    // Flatten Panel: the layer table updates its panel images through the installed flatten.
    ASSERT_TRUE(Panel().UpdatePanelImages(&Panel()));
    const std::vector<CDbItem*> flashes = Items(Panel(), kPanelTop, ITEM_FLASH);
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(Locations(flashes), Placed(kFlash));
    // A draw reports its start point as its location, so the draw from (0, 0) is expected where
    // that point lands: (1050000, 100000) and (100000, 2050000).
    EXPECT_EQ(Locations(Items(Panel(), kPanelTop, ITEM_DRAW)), Placed(TPt<int>(0, 0)));
    EXPECT_EQ(Locations(Items(Panel(), kPanelNc, ITEM_DRILL)), Placed(kDrill));
    EXPECT_TRUE(Items(Panel(), kPanelDrawing, ITEM_FLASH).empty());
    EXPECT_FALSE(Live(m_plain));
    EXPECT_FALSE(Live(m_turned));

    // The bullet keeps D10 for the plain copy and takes a turned copy for the other one.
    const CApertureList& list = *Panel().GetApertureList();
    std::vector<int> rotations;
    for (CDbItem* f : flashes) {
        // The D-code is looked up in the panel's list, since a flattened item must no longer
        // depend on the image's numbering. A use count of 1 for each bullet shows that the two
        // flashes do not share an aperture.
        const int d = static_cast<CDbGerber*>(f)->GetDCode();
        ASSERT_TRUE(list.IsDefined(d));
        EXPECT_EQ(list.GetAt(d)->GetShapeType(), ApShapeBullet);
        rotations.push_back(list.GetAt(d)->GetRotation());
        EXPECT_EQ(list.GetAt(d)->GetUseCount(), 1);
    }
    std::sort(rotations.begin(), rotations.end());
    EXPECT_EQ(rotations, (std::vector<int>{0, 90000}));
    // The image's round D11 differs from the panel's: both draws went to one new D-code.
    for (CDbItem* d : Items(Panel(), kPanelTop, ITEM_DRAW)) {
        // Keeping number 11 would widen these draws from 5000 to the 7000 of the panel's own D11,
        // which must itself stay unchanged.
        const int dcode = static_cast<CDbGerber*>(d)->GetDCode();
        EXPECT_NE(dcode, 11);
        EXPECT_EQ(list.GetAt(dcode)->GetWidth(), 5000);
    }
    EXPECT_EQ(list.GetAt(11)->GetWidth(), 7000);

    // Tool 1 of the image is not the panel's tool 1: it came in as a new tool; tool 3 had no hit
    // and was pruned again.
    CNCToolTable* tools = Panel().GetLayer(kPanelNc)->GetNCToolTable();
    for (CDbItem* drill : Items(Panel(), kPanelNc, ITEM_DRILL)) {
        // Looking the tool up by the number the drill now carries proves that the item was
        // renumbered together with the table. The hit count of 2 comes from one drill at each of
        // two instances.
        const CNCTool* t = tools->FindTool(drill->GetTool());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->size, 40000);
        EXPECT_TRUE(t->isNew);
        EXPECT_EQ(t->hitCount, 2);
    }
    // The two tools are the panel's own tool 1 and the new one of size 40000. The panel's tool has
    // no hits either, yet it stays: pruning takes away unused tools that the flatten brought in,
    // not those the panel already had.
    EXPECT_EQ(tools->GetToolCount(), 2);
    EXPECT_EQ(tools->FindToolBySize(70000), nullptr);
    EXPECT_EQ(tools->FindTool(1)->size, 90000);
}

TEST_F(PanelFlattenTest, ToolsOfEqualSizeAreShared)
{
    // Changing the panel's tool from 90000 to 40000 makes it equal to the image's tool 1. The
    // image's drills can then use it, and no second tool of that size appears.
    Panel().GetLayer(kPanelNc)->GetNCToolTable()->FindTool(1)->size = 40000;
    ASSERT_TRUE(FlattenPanelBlock(*m_block, &Panel()));
    CNCToolTable* tools = Panel().GetLayer(kPanelNc)->GetNCToolTable();
    EXPECT_EQ(tools->GetToolCount(), 1);
    for (CDbItem* drill : Items(Panel(), kPanelNc, ITEM_DRILL))
        EXPECT_EQ(drill->GetTool(), 1);
    // The image's tool records which panel tool it was mapped to, and that number can still be
    // read after the flatten.
    EXPECT_EQ(m_image->GetLayer(kImageNc)->GetNCToolTable()->FindTool(1)->mappedNumber, 1);
}

TEST_F(PanelFlattenTest, PromoteCopiesOneLayerAndUnmapsIt)
{
    // Promoting differs from flattening in that one layer moves over while the instances stay. The
    // layer has to be unmapped as well, otherwise its items would show twice, once as copies and
    // once through the instances.
    ASSERT_TRUE(PromoteLayer(*m_block, Panel(), kPanelTop, false));
    EXPECT_EQ(Locations(Items(Panel(), kPanelTop, ITEM_FLASH)), Placed(kFlash));
    EXPECT_TRUE(Items(Panel(), kPanelNc, ITEM_DRILL).empty());
    EXPECT_TRUE(Live(m_plain));
    EXPECT_TRUE(Live(m_turned));
    // Held by reference, so the checks further down see the mapping change with each undo and
    // redo.
    const CImageLyrMap& map = m_block->GetImage().LayerMap;
    EXPECT_EQ(GetImageLayerNumber(map, &Panel(), kPanelTop), -1);
    EXPECT_EQ(GetImageLayerNumber(map, &Panel(), kPanelNc), kImageNc);
    // A panel layer without an image layer: nothing to do.
    EXPECT_TRUE(PromoteLayer(*m_block, Panel(), kPanelDrawing, false));

    // The undo step maps the layer back; redo unmaps it again.
    ASSERT_EQ(m_recorder.kinds, (std::vector<int>{UNDO_ACTION_LAYER_MAPPING}));
    m_recorder.actions[0]->Undo();
    EXPECT_EQ(GetImageLayerNumber(map, &Panel(), kPanelTop), kImageTop);
    m_recorder.actions[0]->Redo();
    EXPECT_EQ(GetImageLayerNumber(map, &Panel(), kPanelTop), -1);
}

TEST_F(PanelFlattenTest, CopyImageLayerKeepsTheMapping)
{
    // The target is a panel layer that no image layer is mapped to. Unlike promoting, copying
    // leaves Top mapped and therefore has no mapping step to record for undo.
    ASSERT_TRUE(CopyImageLayer(*m_block, Panel(), kPanelDrawing, kImageTop));
    EXPECT_EQ(Locations(Items(Panel(), kPanelDrawing, ITEM_FLASH)), Placed(kFlash));
    EXPECT_EQ(GetImageLayerNumber(m_block->GetImage().LayerMap, &Panel(), kPanelTop), kImageTop);
    EXPECT_TRUE(m_recorder.kinds.empty());
    // The image has no layer 500. This request is refused, whereas promoting a panel layer that
    // merely has no mapping counts as success.
    EXPECT_FALSE(CopyImageLayer(*m_block, Panel(), kPanelDrawing, 500));
}

TEST_F(PanelFlattenTest, APanelWithoutFreeDCodesIsLeftAsItWas)
{
    // The plain copy finds its apertures among the panel's; the turned one needs a turned
    // bullet, and no user D-code is free for it.
    CApertureList& list = *Panel().GetApertureList();
    ASSERT_TRUE(list.SetShape(10, ApShapeBullet, 20000, 10000, ApTypeThruHole, -1));
    // D12 equals the image's round D11 under another number, so the draws find a match although
    // the panel's own D11 is 7000 wide.
    ASSERT_TRUE(list.SetShape(12, ApShapeRound, 5000, 5000, ApTypeThruHole, -1));
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
        if (!list.IsDefined(d)) {
            // Squares match neither the bullet nor the round, and adding d to the size makes each
            // one different: D20, for example, measures 1020. That uses up the remaining numbers
            // without offering the turned bullet a match.
            ASSERT_TRUE(list.SetShape(d, ApShapeSquare, 1000 + d, 1000 + d, ApTypeThruHole, -1));
        }
    }
    // Counted after the list has been filled, so the comparison below shows whether the failed
    // flatten left any aperture behind.
    const int customs = list.GetCustomApCount();
    GetDesignEnv().MacroRunning = 0;
    EXPECT_FALSE(FlattenPanelBlock(*m_block, &Panel()));
    EXPECT_NE(Shown().find("No free D-code is left in the panel for the apertures of image \"board.pxd\""),
              std::string::npos);
    // Nothing may remain of the plain copy, although its apertures could all be matched. The
    // failure applies to the whole block: no items, no new tool, and both instances still in
    // place.
    EXPECT_TRUE(Items(Panel(), kPanelTop, ITEM_FLASH).empty());
    EXPECT_TRUE(Items(Panel(), kPanelNc, ITEM_DRILL).empty());
    EXPECT_TRUE(Live(m_plain));
    EXPECT_TRUE(Live(m_turned));
    EXPECT_EQ(list.GetCustomApCount(), customs);
    EXPECT_EQ(Panel().GetLayer(kPanelNc)->GetNCToolTable()->GetToolCount(), 1);
    // Promoting meets the same shortage of D-codes. The layer must stay mapped in that case,
    // because unmapping it without its copied items would make it vanish from the panel.
    EXPECT_FALSE(PromoteLayer(*m_block, Panel(), kPanelTop, false));
    EXPECT_NE(GetImageLayerNumber(m_block->GetImage().LayerMap, &Panel(), kPanelTop), -1);
}

// Both designs have a tab called Break, but of size 5080 in the image and 2540 in the panel. The
// image's tab has to come in under a free name, and the copied paths must use that name while the
// panel's own path keeps its old one.
TEST_F(PanelFlattenTest, CopiedMillPathsNameTheTabsTheirsWereMergedInto)
{
    auto tab = [](const char* name, int size) {
        auto t = std::make_unique<CMillTab>(TAB_BREAK);
        t->Name = StringId(name);
        t->Size = size;
        return t;
    };
    auto path = [](CLayer* layer, const char* tabName) {
        // A tab at the corner of an L-shaped rout.
        CDbMillPath p(1, 0, 0);
        p.AddLine({0, 0}, {500000, 0}, false);
        CMillPath* rout = MillPathOf(&p);
        ASSERT_NE(rout, nullptr);
        // The tab is written to text and read back into the rout, which places it between the two
        // legs, at the corner (500000, 0). An ASSERT in this lambda leaves just the lambda, so
        // later checks in the test still run.
        ASSERT_TRUE(rout->ReadVertexLine(CMPTab(TPt<int>(500000, 0), StringId(tabName)).WriteText(0, 0)));
        p.AddLine({500000, 0}, {500000, 300000}, false);
        ASSERT_TRUE(layer->AddItem(&p, 0, false, true));
    };
    auto tabsOf = [](CDbItem* item) {
        std::vector<std::string> names;
        const CMillPath* rout = MillPathOf(item);
        for (int i = 0; rout && i < rout->GetVertexCount(); ++i)
            if (rout->GetVertex(i)->IsTab())
                names.emplace_back(StringPtr(rout->GetVertex(i)->tabName));
        return names;
    };
    m_image->AddMillTab(tab("Break", 5080));
    path(m_image->GetLayer(kImageNc), "Break");
    Panel().AddMillTab(tab("Break", 2540));
    Panel().AddMillTab(tab("Spare", 1000));
    path(Panel().GetLayer(kPanelNc), "Break");
    // Remembered before the flatten, because afterwards the panel's own path can be told from the
    // two copies by its pointer alone.
    CDbItem* own = Items(Panel(), kPanelNc, ITEM_MILL_PATH).at(0);

    ASSERT_TRUE(FlattenPanelBlock(*m_block, &Panel()));
    std::vector<std::string> tabs;
    for (const auto& t : Panel().MillTabs())
        tabs.emplace_back(StringPtr(t->GetName()));
    EXPECT_EQ(tabs, (std::vector<std::string>{"Break", "Spare", "Break_1"}));
    EXPECT_EQ(Panel().FindMillTab(StringId("Break_1"))->Size, 5080);
    const std::vector<CDbItem*> paths = Items(Panel(), kPanelNc, ITEM_MILL_PATH);
    ASSERT_EQ(paths.size(), 3u);
    for (CDbItem* p : paths)
        EXPECT_EQ(tabsOf(p), (std::vector<std::string>{p == own ? "Break" : "Break_1"}));
    // The new name is noted on the image's tab while the items are copied. It must be cleared
    // again, or a later flatten would start from a stale name.
    EXPECT_EQ(m_image->MillTabs()[0]->GetMergeName(), 0u);
}

TEST_F(PanelFlattenTest, CopiedMillPathsTakeTheirTabGapsAlong)
{
    auto var = std::make_unique<CMillTab>(TAB_BREAK);
    var->Name = StringId("Var");
    // With a variable size, the gap is given by the two points stored on the tab itself. Both
    // points must be transformed along with the tab's location, or the copy would show its gap at
    // the image's coordinates.
    var->SizeVariable = true;
    m_image->AddMillTab(std::move(var));
    const TPt<int> at(250000, 0), gapStart(150000, 0), gapEnd(350000, 0);
    CDbMillPath p(1, 0, 0);
    p.AddLine({0, 0}, {500000, 0}, false);
    p.AddLine({500000, 0}, {500000, 300000}, false);
    CMillPath* rout = MillPathOf(&p);
    ASSERT_NE(rout, nullptr);
    auto* tab = new CMPTab(at, StringId("Var"));
    tab->tabStart = gapStart;
    tab->tabEnd = gapEnd;
    // Index 1 puts the tab right after the rout's first vertex, on the leg from (0, 0) to (500000,
    // 0), with its gap reaching 100000 to either side.
    rout->InsertAt(1, tab);
    ASSERT_TRUE(m_image->GetLayer(kImageNc)->AddItem(&p, 0, false, true));

    ASSERT_TRUE(FlattenPanelBlock(*m_block, &Panel()));
    auto text = [](const TPt<int>& a, const TPt<int>& b, const TPt<int>& c) {
        auto one = [](const TPt<int>& q) { return std::to_string(q.x) + "," + std::to_string(q.y); };
        return one(a) + " " + one(b) + ">" + one(c);
    };
    std::vector<std::string> got, want;
    for (CDbItem* item : Items(Panel(), kPanelNc, ITEM_MILL_PATH)) {
        const CMillPath* copy = MillPathOf(item);
        for (int i = 0; copy && i < copy->GetVertexCount(); ++i)
            if (const auto* t = dynamic_cast<const CMPTab*>(copy->GetVertex(i)))
                got.push_back(text(t->pt, t->tabStart, t->tabEnd));
    }
    const TPt<int> o = m_block->GetOutlineOffset();
    for (const CTransform& t : m_transforms) {
        // A mirrored copy runs backwards: its gap starts at the other end.
        const TPt<int> first = t.IsMirrored() ? gapEnd : gapStart, last = t.IsMirrored() ? gapStart : gapEnd;
        // The plain copy gives 1300000,100000 1200000,100000>1400000,100000. In the turned one the
        // tab lands at (100000, 2300000), and because the ends are exchanged its gap runs from
        // (100000, 2400000) to (100000, 2200000).
        want.push_back(text(t.Apply(at + o), t.Apply(first + o), t.Apply(last + o)));
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST_F(PanelFlattenTest, NestedPanelBlocksAreFlattenedIntoTheImageFirst)
{
    CDbInstance* placed = AddNestedImage();
    ASSERT_TRUE(FlattenPanelBlock(*m_block, &Panel()));
    // The nested flash has become an item of the image itself, next to the image's own one. From
    // there both reach the panel through the ordinary copy, without special treatment for nested
    // blocks.
    EXPECT_EQ(Items(*m_image, kImageTop, ITEM_FLASH).size(), 2u);
    EXPECT_FALSE(Live(placed));
    EXPECT_EQ(Locations(Items(Panel(), kPanelTop, ITEM_FLASH)), WithNested());
    m_image->DeleteAllBlocks(0);
}

TEST_F(PanelFlattenTest, CopyingThroughNestedBlocksReadsTheImageAgain)
{
    // A second table for the fake to hand out on the next load. It is local to the test and gone
    // before TearDown runs, which is why the panel's blocks are deleted at the end of this body.
    CLayerTable fresh(&m_imageApertures);
    fresh.Reset(0);
    fresh.InitAllLayers(false);
    m_images.table = &fresh;
    AddNestedImage();
    // Building the nested image goes through the fake as well. Clearing the list leaves just the
    // loads that CopyImageLayer causes.
    m_images.loaded.clear();
    ASSERT_TRUE(CopyImageLayer(*m_block, Panel(), kPanelDrawing, kImageTop));
    EXPECT_EQ(Locations(Items(Panel(), kPanelDrawing, ITEM_FLASH)), WithNested());
    // Copying must not change the image, yet the nested block was flattened into it on the way.
    // Reading board.pxd once more replaces the altered design, so the block now points at the
    // fresh table.
    EXPECT_EQ(m_images.loaded, (std::vector<std::string>{"board.pxd"}));
    EXPECT_EQ(m_block->GetImageDesign(), &fresh);
    // Promoting reads it again only when asked; this image holds no panel block.
    m_images.loaded.clear();
    ASSERT_TRUE(PromoteLayer(*m_block, Panel(), kPanelTop, true));
    EXPECT_TRUE(m_images.loaded.empty());
    // The block's design is the fresh table here: the block goes before it.
    Panel().DeleteAllBlocks(0);
    m_image->DeleteAllBlocks(0);
}

TEST_F(PanelFlattenTest, HiddenDCodesTakeThePanelsEqualAperture)
{
    // Both lists give their first hidden D-code to a different aperture.
    const int imageHidden = m_imageApertures.AddHiddenShape(ApShapeRound, 1234, 1234, ApTypeThruHole, -1, false);
    const int panelHidden = Panel().GetApertureList()->AddHiddenShape(ApShapeSquare, 999, 999, ApTypeThruHole, -1, false);
    ASSERT_GE(imageHidden, kFirstHiddenDCode);
    ASSERT_EQ(imageHidden, panelHidden);
    ASSERT_TRUE(m_image->GetLayer(kImageTop)->AddFlash(TPt<int>(0, 300000), imageHidden, 0, 0, 0, false));
    ASSERT_TRUE(FlattenPanelBlock(*m_block, &Panel()));
    const CApertureList& list = *Panel().GetApertureList();
    int hidden = 0;
    for (CDbItem* f : Items(Panel(), kPanelTop, ITEM_FLASH)) {
        const int d = static_cast<CDbGerber*>(f)->GetDCode();
        if (d < kFirstHiddenDCode)
            continue;
        ++hidden;
        EXPECT_NE(d, panelHidden);
        EXPECT_EQ(list.GetAt(d)->GetShapeType(), ApShapeRound);
        EXPECT_EQ(list.GetAt(d)->GetWidth(), 1234);
    }
    // One hidden flash per instance. The count also guards the loop above, which would pass
    // without checking anything if no flash had a hidden D-code.
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(list.GetAt(panelHidden)->GetShapeType(), ApShapeSquare);
}
