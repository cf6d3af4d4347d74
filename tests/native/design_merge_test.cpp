// Merging one design file into another design: items at the offset, D-codes taken over or
// remapped, custom definitions renamed once, NC tools mapped, layers matched by their types, the
// anchor at the incoming centre, files that cannot be read, and the clipboard's design text.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/DesignMerge.h"
#include "io/native/DesignPartialReads.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/ToolMapDialog.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Matches the whole text and the type, and stops at the first hit, so neither order nor repeats
// matter. A line left from an earlier step would also match, which is why tests that run several
// cases reset the session between them.
bool Logged(const std::string& text, int type)
{
    for (const auto& e : LogEntries())
        if (e.text == text && static_cast<int>(e.type) == type)
            return true;
    return false;
}

// Counts the boxes whose text is exactly this one; the comparison adds 0 or 1 per message. Used
// where the number of boxes matters and not just that one came up.
int BoxesWith(const std::string& text)
{
    int n = 0;
    for (const auto& m : HeadlessUiPort().Messages())
        n += m.request.text == text;
    return n;
}

// One design in memory: an aperture list and the layer table built on a raw pointer to it. The
// list must therefore be made first and outlive the table.
struct tagDESIGN {
    tagDESIGN()
    {
        apertures = std::make_unique<CApertureList>(false);
        table = std::make_unique<CLayerTable>(apertures.get());
        table->Reset(0);
        table->InitAllLayers(false);
    }
    // The table goes while its aperture list still exists. Reverse member order would do the same;
    // the explicit reset keeps it so if the fields are ever reordered.
    ~tagDESIGN() { table.reset(); }
    std::unique_ptr<CApertureList> apertures;
    std::unique_ptr<CLayerTable> table;
};

// A disc with a bar through its centre: a shape no intrinsic aperture stands for, already centred.
CGraphic PadShape(int bar)
{
    CGraphic g;
    // The shapes are handed to the graphic as raw pointers and are not deleted here.
    auto* disc = new tagADCIRCLE;
    disc->diameter = 100000;
    g.Append(disc);
    auto* line = new tagADLINE;
    line->width = 20000;
    // The bar runs evenly to both sides of the origin. With 200000 it reaches from -100000 to
    // 100000, past the disc's edge at 50000, so two different bar lengths give two shapes that
    // really differ.
    line->x1 = -bar / 2;
    line->x2 = bar / 2;
    g.Append(line);
    return g;
}

// Gives the live items in slot order, which lets the tests index them by the order they were
// added. Slots without a live item are skipped, and a null layer gives an empty list. The pointers
// still belong to the layer and are good only as long as it holds the items.
std::vector<CDbItem*> Items(CLayer* layer)
{
    std::vector<CDbItem*> out;
    for (int64_t i = 0; layer && i < layer->GetSlotCount(); ++i)
        if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem())
            out.push_back(s->item);
    return out;
}

// Stands for a user who closes the dialog without mapping anything: it refuses each time and
// counts how often it was asked.
class CountingToolMap : public IToolMapDialog {
public:
    bool MapTools(CNCToolTable*, CNCToolTable*) override
    {
        ++asks;
        return false;
    }
    int asks = 0;
};

class DesignMergeTest : public ::testing::Test {
protected:
    // The clean session comes first, and the ports are set on top of it. They are plain pointers
    // to program-wide objects and to this fixture's tool library, so TearDown has to take them out
    // again.
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
        HeadlessUiPort().Clear();
    }
    // Contexts go before designs because each was made on a design's table. The ports are cleared
    // after both, so that they are still in place while tables and items are destroyed. The tool
    // map is cleared for all tests, though a test sets it for itself.
    void TearDown() override
    {
        m_contexts.clear();
        m_designs.clear();
        ResetSession();
        SetToolMapDialog(nullptr);
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetDesignLayers(nullptr);
        HeadlessUiPort().Clear();
    }

    // Designs are held through pointers, so a reference returned earlier stays good when the
    // vector grows for a second design.
    tagDESIGN& NewDesign()
    {
        m_designs.push_back(std::make_unique<tagDESIGN>());
        return *m_designs.back();
    }
    // Makes a new context on each call, even for the same design. It lives until TearDown, so a
    // test can pass the result straight into a call.
    CDesignFileContext& Context(tagDESIGN& d)
    {
        m_contexts.push_back(std::make_unique<CDesignFileContext>(d.table.get()));
        return *m_contexts.back();
    }
    // The design saved as a file of its own.
    std::string Save(tagDESIGN& d, const std::string& name)
    {
        // The refresh comes before the text is made, so that the file is written from layers that
        // are up to date.
        d.table->RefreshAllLayers(true);
        CDesignFileContext ctx(d.table.get());
        const std::string path = m_folder / name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << DesignFileText(ctx);
        return path;
    }
    // Binary mode keeps the line ends exactly as the test wrote them, which matters for the texts
    // with a carriage return. A second call with the same name replaces the file.
    std::string File(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Turns the layer into an NC layer with a table of its own. Tools are numbered from 1 in the
    // order of the sizes: {500, 800} gives T1 of 500 and T2 of 800.
    static CNCToolTable* DrillTable(CLayerTable& t, int layer, std::vector<int> sizes)
    {
        CLayer* nc = t.GetLayer(layer);
        nc->Type = LT_NC;
        CNCToolTable* tools = t.NewNCToolTable("Drills", 0);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            tools->AddSimpleTool(static_cast<int>(i + 1), 0, sizes[i], 0, 0);
        nc->SetNCToolTable(tools);
        return tools;
    }

    pxtest::TempFolder m_folder{"design-merge"};
    CNcToolLibrary m_library;
    // Declared before the contexts, so that even without TearDown the contexts would be destroyed
    // first.
    std::vector<std::unique_ptr<tagDESIGN>> m_designs;
    std::vector<std::unique_ptr<CDesignFileContext>> m_contexts;
};

}  // namespace

// The two designs are set up to agree and to clash: D10 is 1000 wide in both, D11 is 5000 coming
// in and 2000 here, and the 800 drill is T1 coming in but T2 here.
TEST_F(DesignMergeTest, ItemsLandAtTheOffsetWithDcodesAndToolsTakenOver)
{
    tagDESIGN& in = NewDesign();
    in.apertures->SetAperture(10, in.apertures->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    in.apertures->SetAperture(11, in.apertures->CreateAperture(ApShapeRound, 5000, 5000, 0, -1));
    in.table->GetLayer(0)->Type = LT_TOP;
    ASSERT_TRUE(in.table->GetLayer(0)->AddFlash({100, 200}, 11, 0, 0, 0, false));
    ASSERT_TRUE(in.table->GetLayer(0)->AddDraw({0, 0}, {300, 0}, 10, 0, 0, 0, false));
    DrillTable(*in.table, 1, {800});
    ASSERT_TRUE(in.table->GetLayer(1)->AddDrill({50, 50}, 1, 1, 0, 0, 0, false));
    const std::string path = Save(in, "incoming.prdx");

    tagDESIGN& cur = NewDesign();
    cur.apertures->SetAperture(10, cur.apertures->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    cur.apertures->SetAperture(11, cur.apertures->CreateAperture(ApShapeRound, 2000, 2000, 0, -1));
    cur.table->GetLayer(0)->Type = LT_TOP;
    // An item of the design's own, so the checks below also show that merged items are added
    // behind it and leave it where it was.
    ASSERT_TRUE(cur.table->GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    CNCToolTable* tools = DrillTable(*cur.table, 1, {500, 800});

    CDesignFileContext& ctx = Context(cur);
    TRct<int> extents;
    ASSERT_TRUE(PrepareMergeDesign(ctx, path, false, extents));
    EXPECT_TRUE(Logged("Merging Design \"" + path + "\".", LOG_INFORMATION));
    ASSERT_TRUE(MergeDesignFile(ctx, path, {1000, 2000}));

    // D10 is equal and keeps its number; D11 differs and moves to the first free D-code.
    EXPECT_TRUE(Logged("Remapping: D11 to dcode D12.", LOG_INFORMATION));
    // D10 and D11 are taken in the current design, so 12 is the first free one. The design's own
    // D11 must keep its width of 2000.
    ASSERT_NE(cur.apertures->GetAt(12), nullptr);
    EXPECT_EQ(cur.apertures->GetWidth(12), 5000);
    EXPECT_EQ(cur.apertures->GetWidth(11), 2000);
    const auto top = Items(cur.table->GetLayer(0));
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0]->GetLocation(), TPt<int>(0, 0));
    // The offset is added to the stored location: 100 + 1000 and 200 + 2000. The flash follows its
    // aperture from D11 to D12.
    EXPECT_EQ(top[1]->GetLocation(), TPt<int>(1100, 2200));
    EXPECT_EQ(top[1]->GetDCodeValue(), 12);
    // The cast relies on the file keeping the order of items, flash first and draw second. Both
    // ends of the draw are moved, so its length of 300 stays.
    EXPECT_EQ(static_cast<CDbDraw*>(top[2])->GetStart(), TPt<int>(1000, 2000));
    EXPECT_EQ(static_cast<CDbDraw*>(top[2])->GetEnd(), TPt<int>(1300, 2000));
    EXPECT_EQ(top[2]->GetDCodeValue(), 10);

    // The incoming T1 equals the design's T2: the drill takes T2 and no tool is added.
    const auto drills = Items(cur.table->GetLayer(1));
    ASSERT_EQ(drills.size(), 1u);
    EXPECT_EQ(drills[0]->GetLocation(), TPt<int>(1050, 2050));
    EXPECT_EQ(drills[0]->GetTool(), 2);
    EXPECT_EQ(tools->GetToolCount(), 2);
    // Layers are counted from 1 in the log, so this is the layer at index 0.
    EXPECT_TRUE(Logged("Merging layer 1...", LOG_INFORMATION));
    EXPECT_TRUE(Logged("Merge Design Successful.", LOG_INFORMATION));
}

TEST_F(DesignMergeTest, ItemsForTheExternalNetLayerAreSaidAndNotMerged)
{
    // The design's External Net layer holds what its external nets draw, and a save writes no more.
    tagDESIGN& in = NewDesign();
    in.apertures->SetAperture(10, in.apertures->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    in.table->GetLayer(0)->Type = LT_TOP;
    ASSERT_TRUE(in.table->GetLayer(0)->AddFlash({100, 200}, 10, 0, 0, 0, false));
    in.table->GetLayer(1)->Type = LT_EXTERNAL_NET;
    std::string text;
    {
        in.table->RefreshAllLayers(true);
        CDesignFileContext writer(in.table.get());
        text = DesignFileText(writer);
    }
    // The record is put in by hand right behind the section's opening line, which is 11 characters
    // long with its line end. L2 names the layer at index 1, the External Net layer in both
    // designs.
    const std::size_t at = text.find("$LayerData\n");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + 11, "L2\nA10\nD1\n64 64\nP S \"Note\" \"x\"\n");
    const std::string path = File("incoming.prdx", text);

    tagDESIGN& cur = NewDesign();
    cur.apertures->SetAperture(10, cur.apertures->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    cur.table->GetLayer(0)->Type = LT_TOP;
    cur.table->GetLayer(1)->Type = LT_EXTERNAL_NET;
    // The layer already holds an item, so that a skipped record has something it could wrongly act
    // on.
    ASSERT_TRUE(cur.table->GetLayer(1)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    CDesignFileContext& ctx = Context(cur);
    ASSERT_TRUE(MergeDesignFile(ctx, path, {0, 0}));
    EXPECT_EQ(Items(cur.table->GetLayer(0)).size(), 1u);
    const auto nets = Items(cur.table->GetLayer(1));
    ASSERT_EQ(nets.size(), 1u);
    // The inserted record ends with a property line. With its item skipped, the property must not
    // fall to the flash that was already on the layer.
    EXPECT_EQ(nets[0]->GetPropertyList(), nullptr);
    bool said = false;
    // Only the start of the line is compared, because the line number in the file follows it.
    for (const auto& e : LogEntries())
        said = said || e.text.find("Items of External Net layer 2 at line ") == 0;
    EXPECT_TRUE(said);
}

// The incoming T1 of 500 has an equal in the design, but T2 of 3000 has none among 500 and 800, so
// the tool map is asked. As the dialog keeps refusing, the merge must stop asking at some point
// and add the tool by itself.
TEST_F(DesignMergeTest, AnIncomingToolWithoutEqualIsAddedAfterABoundedAsk)
{
    tagDESIGN& in = NewDesign();
    DrillTable(*in.table, 0, {500, 3000});
    ASSERT_TRUE(in.table->GetLayer(0)->AddDrill({0, 0}, 2, 1, 0, 0, 0, false));
    const std::string path = Save(in, "tools.prdx");

    tagDESIGN& cur = NewDesign();
    CNCToolTable* tools = DrillTable(*cur.table, 0, {500, 800});
    CountingToolMap dialog;
    SetToolMapDialog(&dialog);
    CDesignFileContext& ctx = Context(cur);
    ASSERT_TRUE(MergeDesignFile(ctx, path, {0, 0}));

    // One box goes with each ask, and both end at the same limit. Without the limit a dialog that
    // is always refused would keep the merge from ending.
    EXPECT_EQ(dialog.asks, CNCToolTable::kMaxMapAsks);
    EXPECT_EQ(BoxesWith("NC Tools must be mapped!"), CNCToolTable::kMaxMapAsks);
    ASSERT_EQ(tools->GetToolCount(), 3);
    // The number 2 is taken by the design's 800 tool, so the incoming T2 becomes T3, and the drill
    // that used it must follow.
    const CNCTool* added = tools->FindTool(3);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->size, 3000);
    EXPECT_TRUE(added->isNew);
    const auto drills = Items(cur.table->GetLayer(0));
    ASSERT_EQ(drills.size(), 1u);
    EXPECT_EQ(drills[0]->GetTool(), 3);
}

// Both designs name a definition PAD, but with bars of 200000 and 300000, so the names clash while
// the shapes differ. The same file is merged twice to show that the second time finds the renamed
// definition and makes no further one.
TEST_F(DesignMergeTest, AClashingCustomDefinitionIsAddedOnceUnderItsMergeName)
{
    tagDESIGN& in = NewDesign();
    in.table->GetLayer(0)->Type = LT_TOP;
    const int def = in.apertures->AddCustomAp("PAD", PadShape(200000));
    // The aperture refers to the definition by the index AddCustomAp gave, which belongs to this
    // aperture list. The other design gets an index of its own.
    ASSERT_TRUE(in.apertures->SetAperture(10, new CApCustom(def, ApTypeThruHole, in.apertures.get(), 0)));
    ASSERT_TRUE(in.table->GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    const std::string path = Save(in, "pads.prdx");

    tagDESIGN& cur = NewDesign();
    cur.table->GetLayer(0)->Type = LT_TOP;
    const int held = cur.apertures->AddCustomAp("PAD", PadShape(300000));
    ASSERT_TRUE(cur.apertures->SetAperture(10, new CApCustom(held, ApTypeThruHole, cur.apertures.get(), 0)));
    ASSERT_TRUE(cur.table->GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    CDesignFileContext& ctx = Context(cur);
    ASSERT_TRUE(MergeDesignFile(ctx, path, {0, 0}));
    // The second copy lands 5000 to the right and must reuse both the definition and the D-code of
    // the first.
    ASSERT_TRUE(MergeDesignFile(ctx, path, {5000, 0}));

    std::vector<std::string> names;
    // The definition list can hold null or freed entries, which have no name to compare.
    for (const CCustomAp* c : cur.apertures->Definitions())
        if (c && !c->IsFree())
            names.push_back(c->name);
    // The extra brackets keep the commas of the braced list from being read as macro arguments. A
    // second rename would show up here as a third name.
    EXPECT_EQ(names, (std::vector<std::string>{"PAD", "PAD-M1"}));
    // Both merged flashes use one new D-code of the renamed shape; no rename link is left.
    const auto items = Items(cur.table->GetLayer(0));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1]->GetDCodeValue(), items[2]->GetDCodeValue());
    EXPECT_NE(items[1]->GetDCodeValue(), 10);
    EXPECT_EQ(cur.apertures->GetCustomAp(items[1]->GetDCodeValue())->name, "PAD-M1");
    // The plain name must still lead to the design's own definition. If it led to PAD-M1, later
    // look-ups in the design would get the merged shape.
    EXPECT_EQ(cur.apertures->FindCustomAp("PAD"), held);
}

TEST_F(DesignMergeTest, LayersAreMatchedByTheirTypes)
{
    // Each row gives the types on both sides, the answer to a question if one is expected, and the
    // outcome. Copper with silk appears twice because there the result depends on the answer; the
    // Drawing and NC rows are refused without asking.
    const struct {
        const char* name;
        int current;  // type of a layer that holds an item; -1 an empty undefined layer
        int incoming;
        int answer;  // to a question, 0 none expected
        bool merged;
        const char* log;
    } cases[] = {
        {"empty layer takes the incoming one", -1, LT_TOP, 0, true, "Merging layer 1..."},
        {"equal types", LT_BOTTOM, LT_BOTTOM, 0, true, "Merging layer 1..."},
        {"drawing never", LT_DRAWING, LT_TOP, 0, false, "Layer 1 - Merging \"Drawing\" layers not implemented."},
        {"drawing incoming", LT_TOP, LT_DRAWING, 0, false, "Layer 1 - Merging \"Drawing\" layers not implemented."},
        {"NC with copper", LT_NC, LT_TOP, 0, false, "Layer 1 - Incompatible layer types."},
        {"copper with silk, yes", LT_TOP, LT_SILK_TOP, IdYes, true, "Merging layer 1..."},
        {"copper with silk, no", LT_TOP, LT_SILK_TOP, IdNo, false, "Layer 1 - Incompatible layer types."},
        {"composite with border, no", LT_COMPOSITE, LT_BORDER, IdNo, false, "Layer 1 - Incompatible layer types."},
        {"silk with border", LT_SILK_TOP, LT_BORDER, 0, true, "Merging layer 1..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several rows expect the same log line, so the log and the boxes must be empty before
        // each one.
        ResetSession();
        HeadlessUiPort().Clear();
        tagDESIGN& cur = NewDesign();
        tagDESIGN& in = NewDesign();
        CLayer* layer = cur.table->GetLayer(0);
        // An item is added just where a type is given. For -1 the layer stays empty and undefined,
        // which is the case where it takes over the incoming layer.
        if (c.current >= 0) {
            layer->Type = c.current;
            ASSERT_TRUE(layer->AddFlash({0, 0}, 10, 0, 0, 0, false));
        }
        CLayer* incoming = in.table->GetLayer(0);
        incoming->Type = c.incoming;
        // The name and the extents are values that can be recognised again, for the check of the
        // layer that is taken over.
        incoming->LyrName = "INCOMING";
        incoming->extents = TRct<int>(1, 2, 3, 4);
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer);
        // The result is the index of the layer to merge into, here 0 as on the incoming side, or
        // -1 when the layer is left out.
        EXPECT_EQ(MapMergeLayer(Context(cur), 0, *in.table), c.merged ? 0 : -1);
        // The type depends on the reason: merged layers and the Drawing refusal are logged as 0,
        // incompatible types as 1. So "NC with copper" is looked for with 1 and "drawing never"
        // with 0.
        EXPECT_TRUE(Logged(c.log, c.merged || c.current == LT_DRAWING || c.incoming == LT_DRAWING ? 0 : 1));
        // Rows without an answer must pass without any box, and rows with one must ask exactly
        // once.
        EXPECT_EQ(HeadlessUiPort().Messages().size(), c.answer ? 1u : 0u);
        if (c.current < 0) {
            EXPECT_EQ(layer->Type, LT_TOP);
            EXPECT_EQ(layer->LyrName, "INCOMING");
            EXPECT_EQ(layer->extents, TRct<int>(1, 2, 3, 4));
        }
    }
}

TEST_F(DesignMergeTest, ATakenOverLayersExtentsComeFromItsItemsNotTheHeader)
{
    tagDESIGN& in = NewDesign();
    in.apertures->SetAperture(10, in.apertures->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    in.table->GetLayer(0)->Type = LT_TOP;
    ASSERT_TRUE(in.table->GetLayer(0)->AddFlash({100, 200}, 10, 0, 0, 0, false));
    std::string text;
    {
        std::ifstream f(Save(in, "incoming.prdx"), std::ios::binary);
        // The empty braces make the end iterator, so the whole file is read unchanged.
        text.assign(std::istreambuf_iterator<char>(f), {});
    }
    // The header claims a box larger than the layer's one flash.
    const std::size_t at = text.find("\tExtents\t", text.find("$Layer\t1"));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, "\tExtents\t-0.002, -0.002, 0.002, 0.002");
    const std::string path = File("claimed.prdx", text);

    tagDESIGN& cur = NewDesign();
    CDesignFileContext& ctx = Context(cur);
    TRct<int> extents;
    ASSERT_TRUE(PrepareMergeDesign(ctx, path, false, extents));
    ASSERT_TRUE(MergeDesignFile(ctx, path, {0, 0}));
    // At 2540000 units to the inch the claimed box would reach 5080 to every side of the origin.
    // The expected box is the flash's location alone, with neither that claim nor the aperture's
    // width of 1000 in it.
    EXPECT_EQ(cur.table->GetLayer(0)->extents, TRct<int>(100, 200, 100, 200));
}

TEST_F(DesignMergeTest, AnIncomingLayerBeyondTheTableGrowsIt)
{
    tagDESIGN& cur = NewDesign();
    tagDESIGN& in = NewDesign();
    const int count = cur.table->GetCount();
    // Makes an incoming layer at index count, one past the last layer of the current table.
    in.table->Grow(count + 1);
    in.table->GetLayer(count)->Type = LT_TOP;
    // The layer keeps its index in the grown table and takes the incoming type.
    EXPECT_EQ(MapMergeLayer(Context(cur), count, *in.table), count);
    EXPECT_GT(cur.table->GetCount(), count);
    EXPECT_EQ(cur.table->GetLayer(count)->Type, LT_TOP);
}

TEST_F(DesignMergeTest, TheCentreAnchorPutsTheIncomingCentreOnThePoint)
{
    tagDESIGN& in = NewDesign();
    in.apertures->SetAperture(10, in.apertures->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    in.table->GetLayer(0)->Type = LT_TOP;
    ASSERT_TRUE(in.table->GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    ASSERT_TRUE(in.table->GetLayer(0)->AddFlash({2540000, 1270000}, 10, 0, 0, 0, false));
    const std::string path = Save(in, "centre.prdx");

    tagDESIGN& cur = NewDesign();
    CDesignFileContext& ctx = Context(cur);
    TRct<int> extents;
    // The choice is set before the preparing read, which leaves the incoming centre in the context
    // for the merge to use.
    SetMergeAnchorCenter(true);
    ASSERT_TRUE(PrepareMergeDesign(ctx, path, false, extents));
    // The text offers the other choice: with the centre chosen it names the origin, and the other
    // way round.
    EXPECT_EQ(GetMergeAnchorText(), std::string("Anchor At Origin"));
    // The layer's extents take the flashes' size: the centre stays the middle of the two.
    EXPECT_EQ(ctx.mergeCenterX, 1270000);
    EXPECT_EQ(ctx.mergeCenterY, 635000);
    ASSERT_TRUE(MergeDesignFile(ctx, path, {10000000, 10000000}));
    const auto items = Items(cur.table->GetLayer(0));
    ASSERT_EQ(items.size(), 2u);
    // The offset is the point less the centre, so the flash from the origin lands at 8730000,
    // 9365000 and the other at 11270000, 10635000, evenly around the point.
    EXPECT_EQ(items[0]->GetLocation(), TPt<int>(10000000 - 1270000, 10000000 - 635000));
    EXPECT_EQ(items[1]->GetLocation(), TPt<int>(10000000 + 1270000, 10000000 + 635000));
    // The choice is program-wide and not part of the context, so it is put back.
    SetMergeAnchorCenter(false);
    EXPECT_EQ(GetMergeAnchorText(), std::string("Anchor At Center"));
}

TEST_F(DesignMergeTest, FilesThatCannotBeReadFailWithTheirLogLines)
{
    tagDESIGN& cur = NewDesign();
    CDesignFileContext& ctx = Context(cur);
    const std::string missing = m_folder / "missing.prdx";
    TRct<int> extents;
    EXPECT_FALSE(PrepareMergeDesign(ctx, missing, false, extents));
    // The two entry points word this line differently: the preparing read puts the path in quotes
    // with a full stop, the merge does not.
    EXPECT_TRUE(Logged("Can't open \"" + missing + "\".", LOG_ERROR));
    EXPECT_TRUE(Logged("Merge Design failed.", LOG_WARNING));

    // Both calls log the same closing warning, so the first one's must be gone before the second
    // is checked.
    ResetSession();
    EXPECT_FALSE(MergeDesignFile(ctx, missing, {0, 0}));
    EXPECT_TRUE(Logged("Can't open " + missing, LOG_ERROR));
    EXPECT_TRUE(Logged("Merge Design failed.", LOG_WARNING));

    // A text with no header at all, a header that stops before its end, and a complete header with
    // a version that is too low. All three must end in the same two log lines.
    const struct {
        const char* name;
        const char* text;
    } broken[] = {
        {"no header", "just text\n"},
        {"header cut", "$Header\n$Program\tPradelix\n\tVersion\t16.9\n"},
        {"before version 16", "$Header\n$Program\tPradelix\n\tVersion\t15.2\n$End\n$EndHeader\n"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        ResetSession();
        EXPECT_FALSE(MergeDesignFile(ctx, File("broken.prdx", b.text), {0, 0}));
        EXPECT_TRUE(Logged("Can't read design file header.", LOG_ERROR));
        EXPECT_TRUE(Logged("Merge Design failed.", LOG_WARNING));
    }
    // None of the refused files may have left an item in the design.
    EXPECT_EQ(cur.table->CountAllItems(), 0);

    // The brace form of the earliest versions: the box, then the header failure.
    ResetSession();
    // The box is counted below, so earlier ones are cleared first.
    HeadlessUiPort().Clear();
    EXPECT_FALSE(MergeDesignFile(ctx, File("early.prdx", "{Program Brindlex}\n$Header\n"), {0, 0}));
    EXPECT_EQ(BoxesWith("Design file created with an earlier version of Pradelix.\nConvert to 16.9 format and try "
                        "again."),
              1);
    EXPECT_TRUE(Logged("Design file created with an earlier version.", LOG_WARNING));
}

// The rows cover both line ends, a producer other than the program itself, and files with no
// version to find, which give 0.0. A version after $EndHeader does not count, and the brace form
// gives 8.0 even though its text says 2.0.
TEST_F(DesignMergeTest, TheHeaderVersionIsReadForTheRefusalOfOldFiles)
{
    tagDESIGN& d = NewDesign();
    CLayerTable& t = *d.table;
    CDesignFileContext& ctx = Context(d);
    const int before = t.versionMajor;
    struct Case {
        const char* what;
        const char* text;
        tagDESIGNVERSION version;
    };
    for (const Case& c : std::vector<Case>{
             {"a design", "$Header\r\n$Program\tPradelix\r\n\tVersion\t16.8\r\n$End\r\n$EndHeader\r\n", {16, 8}},
             {"an importer's file",
              "$Header\n$Program\tBrindlex ODB++/PADS Importer 13.0\n\tVersion\t12.0\n$End\n$EndHeader\n",
              {12, 0}},
             {"no version in the header", "$Header\n$EndHeader\nVersion 1.0\n", {0, 0}},
             {"a Gerber file", "G04 board*\n%FSLAX24Y24*%\nX0Y0D02*\nM02*\n", {0, 0}},
             {"the brace form", "{Program Gerbtool\n  {Version 2.0}\n}\n", {8, 0}},
         }) {
        EXPECT_EQ(ReadDesignVersion(ctx, File("v.prdx", c.text)), c.version) << c.what;
    }
    // A file that cannot be opened gives 0.0, the same as one without a version, so the caller
    // can't tell the two apart by the result.
    EXPECT_EQ(ReadDesignVersion(ctx, m_folder / "absent.prdx"), (tagDESIGNVERSION{0, 0}));
    // Nothing of the design changed, and the document's reader is its own again.
    EXPECT_EQ(t.versionMajor, before);
    EXPECT_EQ(&ctx.GetReader(), &ctx.MainReader());
    // One of the files read names another producer; that name must not stay in the context.
    EXPECT_EQ(ctx.ProducerName(), "Pradelix");
}

TEST_F(DesignMergeTest, OnlyClipboardTextThatIsADesignIsWrittenForPasting)
{
    EXPECT_FALSE(WriteClipboardDesign("").has_value());
    // The header has to be at the very start of the text; finding it further down is not enough.
    EXPECT_FALSE(WriteClipboardDesign("some words\n$Header\n").has_value());
    EXPECT_FALSE(WriteClipboardDesign("$header\n").has_value()) << "the test is case sensitive";
    const auto first = WriteClipboardDesign("$Header\r\n$EndHeader\r\n");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->substr(first->size() - 13), "$$clipboard$$");
    const auto second = WriteClipboardDesign("$Header\r\nsecond\r\n");
    ASSERT_TRUE(second.has_value());
    // The same path is used each time, so a second call replaces the text of the first, and a path
    // kept from before then leads to the new text.
    EXPECT_EQ(*first, *second);
    std::ifstream f(*second, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    // Carriage returns are gone from the written file, and nothing of the first text is left.
    // Reading in binary mode makes a leftover one visible.
    EXPECT_EQ(ss.str(), "$Header\nsecond\n");
}

namespace {

// Counts lines that begin with the given text; looking back from position 0 tests the start of the
// line alone. "L" thus counts L3 and L7 but not "$Layer", which begins with another character.
std::size_t CountLines(const std::string& text, const std::string& start)
{
    std::size_t n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            ++n;
    return n;
}

}  // namespace

TEST_F(DesignMergeTest, TheClipboardTextHoldsTheSelectGroupOnly)
{
    tagDESIGN& d = NewDesign();
    d.apertures->SetAperture(10, d.apertures->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    CLayerTable& t = *d.table;
    // Ten layers with an item each, so that a layer written without a selected item would be
    // noticed.
    for (int n = 0; n < 10; ++n) {
        t.GetLayer(n)->Type = LT_TOP;
        ASSERT_TRUE(t.GetLayer(n)->AddFlash({n * 1000, 0}, 10, 0, 0, 0, false));
    }
    CDesignFileContext& ctx = Context(d);

    // Nothing selected: the header, the tables, and a layer section of its end alone.
    std::string text = DesignClipboardText(ctx, 0x4);
    EXPECT_EQ(text.rfind("$Header\n\tExtents\t0.000, 0.000, 0.000, 0.000\n$EndHeader\n", 0), 0u) << text;
    EXPECT_NE(text.find("$ApertureData\n"), std::string::npos);
    EXPECT_NE(text.find("$StringTable\n"), std::string::npos);
    EXPECT_EQ(text.find("$UserDefinedProperties"), std::string::npos);
    // The distance from the last such section to the end equals the section's own length, so
    // nothing follows it and no item stands in it.
    EXPECT_EQ(text.size() - text.rfind("$LayerData\n$End\n"), std::string("$LayerData\n$End\n").size());

    // Two layers of ten: two layer records, and only their items.
    t.GetLayer(2)->GetLastItem()->SetFlag(0x4);
    t.GetLayer(6)->GetLastItem()->SetFlag(0x4);
    text = DesignClipboardText(ctx, 0x4);
    EXPECT_EQ(CountLines(text, "L"), 2u);
    EXPECT_NE(text.find("\nL3\n"), std::string::npos);
    EXPECT_NE(text.find("\nL7\n"), std::string::npos);
    EXPECT_EQ(CountLines(text, "$Layer\t"), 2u);

    // The select group's extents, in inches.
    CDbPoly box(0, 0, 2540000, 1270000);
    box.SetDCode(10);
    box.SetRaster(true);
    box.SetFlag(0x4);
    // The two flashes leave the group, so the extents can come from the box alone.
    for (int n : {2, 6})
        t.GetLayer(n)->GetLastItem()->ClearFlag(0x4);
    ASSERT_TRUE(t.GetLayer(0)->AddItem(&box, 0, false, true));
    text = DesignClipboardText(ctx, 0x4);
    EXPECT_NE(text.find("\tExtents\t0.000, 0.000, 1.000, 0.500\n"), std::string::npos) << text.substr(0, 200);
}

TEST_F(DesignMergeTest, GeneratedDrillsStayOffTheClipboard)
{
    tagDESIGN& d = NewDesign();
    CLayerTable& t = *d.table;
    CLayer* nc = t.GetLayer(0);
    nc->Type = LT_NC;
    CNCToolTable* tools = t.NewNCToolTable("Drills", 0);
    tools->AddSimpleTool(1, 0, 800, 0, 0);
    nc->SetNCToolTable(tools);
    ASSERT_TRUE(nc->AddDrill({100, 100}, 1, 1, 0, 0, 0, false));
    // Both drills are in the select group and carry one further flag each. With GenAutoDrills on,
    // those further flags must keep them out.
    nc->GetLastItem()->SetFlag(0x4 | 0x100000);
    ASSERT_TRUE(nc->AddDrill({200, 100}, 1, 1, 0, 0, 0, false));
    nc->GetLastItem()->SetFlag(0x4 | 0x200000);
    GetEnvironment().GenAutoDrills = true;
    const std::string text = DesignClipboardText(Context(d), 0x4);
    EXPECT_EQ(CountLines(text, "L1"), 1u);
    // 64 in hexadecimal is 100, the first drill's location in both directions.
    EXPECT_EQ(text.find("\n64 64\n"), std::string::npos);
    // The search starts at the layer section, so the sections before it cannot match by chance.
    // The layer's own record is still there, without items.
    EXPECT_EQ(text.substr(text.rfind("$LayerData\n")).find("D2\n"), std::string::npos) << text;
}

// What Copy puts on the clipboard, pasted at the origin into an empty design, gives the same
// items; a net name with a double quote in it comes through.
TEST_F(DesignMergeTest, CopyThenPasteGivesTheSameItems)
{
    tagDESIGN& from = NewDesign();
    from.apertures->SetAperture(10, from.apertures->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    CLayer* top = from.table->GetLayer(0);
    top->Type = LT_TOP;
    ASSERT_TRUE(top->AddFlash({1000, 2000}, 10, 0, StringId("NET \"A\""), 0, false));
    top->GetLastItem()->SetFlag(0x4);
    ASSERT_TRUE(top->AddDraw({0, 0}, {5000, 0}, 10, 0, StringId("N2"), 0, false));
    top->GetLastItem()->SetFlag(0x4);
    ASSERT_TRUE(top->AddFlash({9000, 9000}, 10, 0, 0, 0, false));  // not selected
    ASSERT_TRUE(CopyDesignToClipboard(Context(from), 0x4));
    const std::string text = WindowSide().ClipboardText();
    ASSERT_EQ(text.rfind("$Header", 0), 0u);

    tagDESIGN& to = NewDesign();
    CDesignFileContext& ctx = Context(to);
    const std::optional<std::string> path = WriteClipboardDesign(text);
    ASSERT_TRUE(path.has_value());
    // With the anchor at the origin and the point 0, 0 nothing is moved, so the locations can be
    // compared directly.
    SetMergeAnchorCenter(false);
    TRct<int> extents;
    // The flag is true here because the file is the one written from the clipboard; the merges of
    // saved files pass false.
    ASSERT_TRUE(PrepareMergeDesign(ctx, *path, true, extents));
    ASSERT_TRUE(MergeDesignFile(ctx, *path, {0, 0}));
    const auto items = Items(to.table->GetLayer(0));
    // The flash at 9000, 9000 was not selected and must stay behind.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetType(), ITEM_FLASH);
    EXPECT_EQ(items[0]->GetLocation(), TPt<int>(1000, 2000));
    EXPECT_STREQ(StringPtr(items[0]->GetNet()), "NET \"A\"");
    EXPECT_EQ(items[1]->GetType(), ITEM_DRAW);
    EXPECT_STREQ(StringPtr(items[1]->GetNet()), "N2");
}

// An incoming mill tab whose name the design holds with other settings comes in as "<name>_1",
// and the merged mill path that uses it names it so; the design's own tab stays as it was.
TEST_F(DesignMergeTest, AnIncomingMillTabOfAHeldNameComesInRenamedWithItsPath)
{
    // Makes tabs of the same name and type that differ just in size, 5080 coming in and 2540 here,
    // which is enough to count as other settings.
    auto breakTab = [](int size) {
        auto tab = std::make_unique<CMillTab>(TAB_BREAK);
        tab->Name = StringId("Break");
        tab->Size = size;
        return tab;
    };
    tagDESIGN& from = NewDesign();
    from.table->AddMillTab(breakTab(5080));
    DrillTable(*from.table, 0, {317500});
    CDbMillPath path(1, 0, 0);
    path.AddLine({0, 0}, {5000000, 0}, false);
    CMillPath* rout = MillPathOf(&path);
    ASSERT_NE(rout, nullptr);
    // The tab is put on the path through its text form: one object writes the line and the path
    // reads it back. The path refers to the tab by name, so a rename has to reach this vertex too.
    ASSERT_TRUE(rout->ReadVertexLine(CMPTab(TPt<int>(5000000, 0), StringId("Break")).WriteText(0, 0)));
    ASSERT_TRUE(from.table->GetLayer(0)->AddItem(&path, 0, false, true));
    const std::string file = Save(from, "tabs.prdx");

    tagDESIGN& to = NewDesign();
    to.table->AddMillTab(breakTab(2540));
    CDesignFileContext& ctx = Context(to);
    TRct<int> extents;
    ASSERT_TRUE(PrepareMergeDesign(ctx, file, false, extents));
    ASSERT_TRUE(MergeDesignFile(ctx, file, {0, 0}));

    ASSERT_EQ(to.table->MillTabs().size(), 2u);
    ASSERT_NE(to.table->FindMillTab(StringId("Break")), nullptr);
    EXPECT_EQ(to.table->FindMillTab(StringId("Break"))->Size, 2540);
    const CMillTab* renamed = to.table->FindMillTab(StringId("Break_1"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->Size, 5080);
    const auto items = Items(to.table->GetLayer(0));
    ASSERT_EQ(items.size(), 1u);
    const CMillPath* merged = MillPathOf(items[0]);
    ASSERT_NE(merged, nullptr);
    // Gathers the names on the tab vertices alone. An old name left on the path would tie it to
    // the design's tab of 2540 instead of its own of 5080.
    std::vector<STRID> names;
    for (int i = 0; i < merged->GetVertexCount(); ++i)
        if (merged->GetVertex(i)->IsTab())
            names.push_back(merged->GetVertex(i)->tabName);
    EXPECT_EQ(names, std::vector<STRID>{StringId("Break_1")});
}
