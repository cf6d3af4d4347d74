// Query Item: the property rows of an item (area, D-code, V-cut, external-net items), the area
// computed by the worker on a copy and shown at the idle pass, stale results dropped, and the
// picks by step, index and point with their beeps.
#include "ViewFixture.h"
#include "support/Units.h"

#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "core/Transform.h"
#include "layers/LayerSet.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "layers/PassiveLinks.h"
#include "layers/StencilSteps.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/PanelBlock.h"
#include "model/PolyItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/external/ExternalNets.h"
#include "view/Highlights.h"
#include "view/ItemQuery.h"

#include <iterator>

using namespace viewtest;

namespace {


// Runs item queries against layers built in memory and compares the rows left in the properties
// bar, the beeps and the query's target. A test puts items into a layer, queries one by layer and
// slot index with ShowItemInfo or steps with PickQueryItem, then reads the rows back by name. An
// area takes a second stage: a worker computes it, and the row changes only when UpdateItemArea
// runs. The bar, the worker, the highlights and the design settings are reached through global
// accessors, so SetUp connects them and TearDown settles them.
class ItemQueryTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        SetHighlights(&ViewHighlights());
        Define(12, ApShapeRound, 500);
        // Index 0 is shown one-based: this layer appears as "L1:top" in the Layer row.
        m_layer = m_table->GetLayer(0);
        m_layer->Type = LT_TOP;
        m_layer->Visibility = 1;
        m_layer->LyrName = "top";
    }
    void TearDown() override
    {
        // The join waits for a computation still running, and Take then empties out its result, so
        // that the next test's idle pass does not find an area from this one.
        ItemAreaWorker().JoinAll();
        ItemAreaWorker().Take();
        SetHighlights(nullptr);
        ViewTest::TearDown();
    }
    // One corner lies at the origin. A failed ASSERT leaves only this helper, and the calling test
    // runs on.
    void Square(int size)
    {
        TRct<int> r(0, 0, size, size);
        ASSERT_TRUE(m_layer->AddRectangle(r, 12, 0, 0, 0, false));
    }
    static std::string Row(const char* name) { return PropertiesBar().Value(name).value_or("<none>"); }
    // The join comes first so that the result is certain to be there; UpdateItemArea alone would
    // race with the worker.
    static void FinishWorker()
    {
        ItemAreaWorker().JoinAll();
        UpdateItemArea();
    }
    CLayer* m_layer = nullptr;
};

}  // namespace

TEST(ItemQueryTexts, AreaDcodeAndVcutTexts)
{
    // Areas are in square units of 1/2,540,000 inch: 2,540,000 squared is 6.4516e12, which is one
    // square inch or 6.4516 square centimetres. The flag picks the metric text.
    EXPECT_EQ(AreaText(6.4516e12, false), "1 sq.in.");
    EXPECT_EQ(AreaText(6.4516e12, true), "6.4516 sq.cm.");

    CApertureList list(false);
    ASSERT_TRUE(list.SetShape(12, ApShapeRound, 100, 100, 0, 0));
    // The list was given only D12. A number as high as 10010 is reported as a system code, while
    // 55 counts as invalid. The two blanks after D12 are part of the text, and the Dcode row
    // carries them too.
    EXPECT_EQ(DcodeText(10010, &list), "D10010 (System)");
    EXPECT_EQ(DcodeText(55, &list), "D55   (Invalid)");
    EXPECT_EQ(DcodeText(12, &list), "D12  ");

    // The angle is in thousandths of a degree, so 45000 prints as 45. The fourth field is read as
    // hexadecimal: 3e8 is 1000.
    const auto v = ParseVcutText("45000 5 5 3e8 a 0 0 0 0");
    ASSERT_TRUE(v);
    EXPECT_EQ(VcutAngleText(*v), "45 +5.00 -5.00");
    EXPECT_EQ(v->lengths[0], 0x3e8u);
    // What does not read changes nothing.
    for (const char* bad : {"", "x 5 5", "45000 five 5", "45000 5"})
        EXPECT_FALSE(ParseVcutText(bad)) << bad;
}

TEST_F(ItemQueryTest, APolygonsAreaIsCalculatingUntilTheIdlePassShowsTheWorkersValue)
{
    Square(kInch);
    ShowItemInfo(0, 0, std::nullopt, true);
    EXPECT_EQ(Row("Type"), "Polyline (Closed)");
    // The worker may already have finished here, but no idle pass has run, so the placeholder is
    // certain.
    EXPECT_EQ(Row("Area"), "<calculating...>");
    EXPECT_EQ(Row("Layer"), "L1:top");
    EXPECT_EQ(Row("SeqNo"), "0");
    EXPECT_EQ(Row("Dcode"), "D12  ");
    EXPECT_EQ(Row("Polarity"), "Dark");
    EXPECT_EQ(Row("Net"), "None");
    FinishWorker();
    EXPECT_EQ(Row("Area"), "1 sq.in.");
    // Units 3 gives square centimetres. The same item is queried again, since the rows already
    // shown belong to the earlier query.
    GetDesignEnv().Units = 3;
    ShowItemInfo(0, 0, std::nullopt, true);
    FinishWorker();
    EXPECT_EQ(Row("Area"), "6.4516 sq.cm.");
}

TEST_F(ItemQueryTest, AnEarlierQuerysResultIsDroppedAndTheItemIsReadFromACopy)
{
    Square(kInch);
    Square(2 * kInch);
    ShowItemInfo(0, 0, std::nullopt, true);
    // The item changes while its worker may still run: the worker reads its own copy.
    m_layer->GetItem(0)->Offset({5, 5});
    // This query replaces the first, whose result may still be on its way. The squares differ in
    // size so that the two can be told apart: "1 sq.in." here would mean that the old result was
    // taken, while the 2-inch square gives 4.
    ShowItemInfo(0, 1, std::nullopt, true);
    FinishWorker();
    EXPECT_EQ(QueryTargetIndex(), 1);
    EXPECT_EQ(Row("Area"), "4 sq.in.");
    // A later idle pass has nothing more to show.
    UpdateItemArea();
    EXPECT_EQ(Row("Area"), "4 sq.in.");
    // Shown without computing the area, the row waits.
    ShowItemInfo(0, 0, std::nullopt, false);
    // No area was asked for, so even a join and an idle pass leave the placeholder, and the 4
    // sq.in. of the query before must not land in this row.
    FinishWorker();
    EXPECT_EQ(Row("Area"), "<calculating...>");
}

// The two failures differ: a step past the end keeps the target and its highlight, whereas going
// to an index without an item drops the target and leaves a single message row.
TEST_F(ItemQueryTest, NextOnTheLastItemBeepsAndGoToADeletedIndexFindsNothing)
{
    ASSERT_TRUE(m_layer->AddFlash({0, 0}, 12, 0, 0, 0, false));
    ASSERT_TRUE(m_layer->AddFlash({1000, 0}, 12, 0, 0, 0, false));
    CurrentSelectFilter().SetLayers({-1});
    SetQueryItemRunning(true);
    // The third argument is the index to go to, or for Next and Previous the index to step from;
    // the fourth is the layer.
    ASSERT_TRUE(PickQueryItem(QueryPick::GoTo, {}, 0, 0, nullptr));
    ASSERT_TRUE(PickQueryItem(QueryPick::Next, {}, 0, 0, nullptr));
    EXPECT_EQ(QueryTargetIndex(), 1);
    const int slot = QueryHighlightSlot();
    ASSERT_GE(slot, 0);
    // Beeps are counted from here, so the +1 and +2 below also show that the successful Previous
    // and the deletion between them stay silent.
    const int beeps = m_host.beeps;
    EXPECT_FALSE(PickQueryItem(QueryPick::Next, {}, 1, 0, nullptr));
    EXPECT_EQ(m_host.beeps, beeps + 1);
    EXPECT_EQ(QueryTargetIndex(), 1);
    EXPECT_EQ(QueryHighlightSlot(), slot);
    ASSERT_TRUE(PickQueryItem(QueryPick::Previous, {}, 1, 0, nullptr));
    EXPECT_EQ(QueryTargetIndex(), 0);

    ASSERT_TRUE(m_layer->DeleteItem(m_layer->GetItem(1), false, false, true));
    EXPECT_FALSE(PickQueryItem(QueryPick::GoTo, {}, 1, 0, nullptr));
    EXPECT_EQ(m_host.beeps, beeps + 2);
    // The whole list is compared, so that no row of the item shown before can remain beside the
    // message.
    EXPECT_EQ(PropertiesBar().Rows(), (std::vector<tagPROPERTYROW>{{"Type", "No item found."}}));
    EXPECT_EQ(QueryTargetLayer(), -1);
    SetQueryItemRunning(false);
    ClearItemQuery();
    EXPECT_EQ(QueryHighlightSlot(), -1);
}

TEST_F(ItemQueryTest, ExternalNetItemsShowNoAreaPolarityOrNet)
{
    CLayer* ext = m_table->GetLayer(3);
    ext->Type = LT_EXTERNAL_NET;
    ASSERT_TRUE(ext->AddFlash({0, 0}, 12, 0, 7, 0, false));
    ShowItemInfo(3, 0, std::nullopt, true);
    EXPECT_EQ(Row("Type"), "External Net Point");
    for (const char* none : {"Area", "Polarity", "Net", "Dcode"})
        EXPECT_EQ(Row(none), "<none>") << none;
    // The query did ask for the area, but this type has none to compute, so no worker may be
    // running afterwards.
    EXPECT_FALSE(ItemAreaWorker().Busy());
}

// The first point leaves the optional fields at their defaults and the second fills them in, so
// the table checks rows both when they appear and when they are left out.
TEST_F(ItemQueryTest, ExternalNetPointsShowTheirPadNetSideAndAttributes)
{
    CLayer* inner = m_table->GetLayer(1);
    inner->Type = LT_INNER;
    CLayer* ext = m_table->GetLayer(3);
    ext->Type = LT_EXTERNAL_NET;
    auto owned = std::make_unique<CExternalNets>(m_table.get());
    // The reference is taken before the pointer is moved away, because nets are still added after
    // the list is installed.
    CExternalNets& nets = *owned;
    InstallExternalNets(std::move(owned));
    auto round = std::make_unique<CExternalNetPt>();
    round->location = {1000, 1000};
    round->side = ExNetTop;
    round->padWidth = 25400;
    round->accessFlag1 = true;
    CExternalNet* gnd = nets.AppendNet(StringId("GND"));
    gnd->internalNet = StringId("GND_INT");
    gnd->AddPt(std::move(round));
    auto rect = std::make_unique<CExternalNetPt>();
    rect->location = {5000, 5000};
    rect->side = ExNetInner;
    // The point holds the layer's ID, but the row shows its one-based position: index 1 reads
    // "Inner: 2".
    rect->layerId = inner->ID;
    // 25,400 by 12,700 units are 0.01 by 0.005 inch, shown as Size X and Size Y; the round pad has
    // one Size row instead. The rotation is in thousandths of a degree.
    rect->padWidth = 25400;
    rect->padHeight = 12700;
    rect->padRotation = 45000;
    rect->accessFlag1 = false;
    rect->accessFlag2 = true;
    rect->physicalNet = true;
    rect->numberA = 2;
    rect->flagA = true;
    rect->textC = StringId("probe here");
    rect->numberB = 2540;
    CExternalNet* sig = nets.AppendNet(StringId("SIG"));
    // A split net shows "<Multiple>" as its internal name, although internalNet is not set here.
    sig->split = true;
    sig->AddPt(std::move(rect));
    // The layer is built once both nets have their points. Its slots follow the order of the nets:
    // GND's point is slot 0 and SIG's is slot 1.
    ASSERT_TRUE(BuildExternalNetLayer(nets, *ext));
    ASSERT_EQ(ext->GetSlotCount(), 2);

    struct Case {
        const char* name;
        const char* first;
        const char* second;
    } cases[] = {
        {"Shape", "Round", "Rectangle"},
        {"Size", "0.010000", "<none>"},
        {"Size X", "<none>", "0.010000"},
        {"Size Y", "<none>", "0.005000"},
        {"Rotation", "<none>", "45"},
        {"External Net Name", "GND", "SIG"},
        {"Internal Net Name", "GND_INT", "<Multiple>"},
        {"External Net Side", "Top", "Inner: 2"},
        {"Mid Point", "No", "Yes"},
        {"Testable", "Yes", "No"},
        {"Exposure", "<none>", "COVERED_PRIMARY"},
        {"Via", "<none>", "Yes"},
        {"Fiducial", "<none>", "No"},
        {"Comment", "<none>", "probe here"},
        {"Stagger Radius", "<none>", "0.001000"},
        {"Area", "<none>", "<none>"},
    };
    ShowItemInfo(3, 0, std::nullopt, true);
    for (const Case& c : cases)
        EXPECT_EQ(Row(c.name), c.first) << c.name;
    ShowItemInfo(3, 1, std::nullopt, true);
    for (const Case& c : cases)
        EXPECT_EQ(Row(c.name), c.second) << c.name;

    // A point whose net has gone: only the name row says so.
    sig->points[0]->netName = StringId("GONE");
    // The layer is not built again, so the change can show only because the query looks up the
    // point and its net anew. The internal name comes from the net and goes with it; the side
    // belongs to the point and stays.
    ShowItemInfo(3, 1, std::nullopt, true);
    EXPECT_EQ(Row("External Net Name"), "<Unknown>");
    EXPECT_EQ(Row("Internal Net Name"), "<none>");
    EXPECT_EQ(Row("External Net Side"), "Inner: 2");
    // The list was constructed with m_table, so it is uninstalled before the fixture is torn down.
    InstallExternalNets(nullptr);
}

TEST_F(ItemQueryTest, AResistorFlashShowsItsOhms)
{
    ASSERT_TRUE(m_apertures->SetShape(20, ApShapeRectangle, 40000, 20000, 0, -1));
    ASSERT_TRUE(m_apertures->SetShape(21, ApShapeRectangle, 200000, 60000, 0, -1));
    CLayer* passive = m_table->GetLayer(4);
    passive->SetType(LT_PASSIVE_SUB, false);
    // The bars must lie on the layer named here. They are centred 100,000 units left and right of
    // the origin, and the resistor, 200,000 long, reaches from one centre to the other.
    passive->SetPassiveCondLayerFrom(*m_layer);
    passive->SetPassiveMatConst(100.0);
    ASSERT_TRUE(m_layer->AddFlash({-100000, 0}, 20, 0, 0, 0, false));
    CDbItem* bar1 = m_layer->GetLastItem();
    ASSERT_TRUE(m_layer->AddFlash({100000, 0}, 20, 0, 0, 0, false));
    CDbItem* bar2 = m_layer->GetLastItem();
    ASSERT_TRUE(passive->AddFlash({0, 0}, 21, 0, 0, 0, false));
    ASSERT_TRUE(LinkResistor(passive->GetLastItem(), bar1, bar2, "R1"));
    ShowItemInfo(4, passive->GetLastItem()->GetStoreIndex(), std::nullopt, false);
    EXPECT_EQ(Row("Embedded Passive"), "R1");
    // Ten times the material constant of 100.
    EXPECT_EQ(Row("Ohms"), "1000.00");
    // A bar gone: the resistance cannot be measured.
    ASSERT_TRUE(m_layer->DeleteItem(m_layer->GetItem(bar2->GetStoreIndex()), false, true, true));
    ShowItemInfo(4, passive->GetLastItem()->GetStoreIndex(), std::nullopt, false);
    EXPECT_EQ(Row("Ohms"), "Uncomputable");
}

TEST_F(ItemQueryTest, ArcsCirclesTextsAndToolsShowTheirOwnRows)
{
    // A quarter arc of radius 10,000 clockwise from (10,000, 0) to (0, -10,000) about the origin.
    ASSERT_TRUE(m_layer->AddArc({10000, 0}, {0, 0}, {0, -10000}, true, 12, 0, 0, 0, false));
    TRct<int> square(0, 0, 25400, 25400);
    ASSERT_TRUE(m_layer->AddRectangle(square, 12, 0, 0, 0, false));
    CLayer* nc = m_table->GetLayer(2);
    nc->Type = LT_NC;
    // 12,700 is the radius, so the Diameter row shows 25,400 units, which is 0.01 inch.
    ASSERT_TRUE(nc->AddDrilledCircle({0, 0}, 12700, 1, 0, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrilledText({100, 200}, "AB", true, 1, 0, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill({0, 0}, 1, 0, 0, 0, 0, false));
    // The circle is item 0, the text item 1 and the drill item 2. A plating of 2 is shown as "No".
    dynamic_cast<CDbNC*>(nc->GetItem(2))->SetPlating(2);

    // Lengths are in inches. The quarter arc measures 10,000 times pi/2, about 15,708 units, and
    // divided by 2,540,000 that is 0.006184. The square's four sides add up to 101,600 units, or
    // 0.04.
    struct Case {
        int layer, index;
        const char* row;
        const char* value;
    } cases[] = {
        {0, 0, "Type", "Arc(CW)"},
        {0, 0, "Center", "0.000000:0.000000"},
        {0, 0, "Sweep", "90.000 Degrees"},
        {0, 0, "Length", "0.006184"},
        {0, 1, "Type", "Polyline (Closed)"},
        {0, 1, "Length", "0.040000"},
        {0, 1, "Voids", "<none>"},
        {2, 0, "Type", "Drilled Circle"},
        {2, 0, "Center", "0.000000:0.000000"},
        {2, 0, "Diameter", "0.010000"},
        {2, 1, "Text", "AB"},
        {2, 1, "Orientation", "Vertical"},
        {2, 2, "Tool", "1"},
        {2, 2, "Plated", "No"},
    };
    for (const Case& c : cases) {
        ShowItemInfo(c.layer, c.index, std::nullopt, false);
        EXPECT_EQ(Row(c.row), c.value) << c.layer << ":" << c.index << " " << c.row;
    }
    ShowItemInfo(2, 2, std::nullopt, false);
    // Only the row's presence is checked, not its value.
    EXPECT_NE(Row("Tool Size"), "<none>");
}

TEST_F(ItemQueryTest, PolygonsCountTheirPointsWithoutArcCentresAndARasterItsVoids)
{
    CPolygon outline;
    for (const TPt<int>& p : {TPt<int>(0, 0), TPt<int>(10000, 0)})
        outline.AddCrn(p);
    // Five corners are entered in all, but this one is not a point of the outline, so the row
    // shows 4.
    outline.AddCrn(TPt<int>(10000, 5000), true, false);  // the centre of a half turn
    for (const TPt<int>& p : {TPt<int>(10000, 10000), TPt<int>(0, 10000)})
        outline.AddCrn(p);
    outline.Close(true);
    CDbPoly poly(outline);
    poly.SetDCode(12);
    ASSERT_TRUE(m_layer->AddItem(&poly, 0, false, false));
    ShowItemInfo(0, 0, std::nullopt, false);
    EXPECT_EQ(Row("Num Pts"), "4");

    CDbPoly raster(0, 0, 20000, 20000);
    // The void lies wholly inside the square. Marked as a raster below, the polygon changes its
    // type text and loses the Length row that an outline has.
    raster.AddVoid(std::make_unique<CPolygon>(*CBasePoly(5000, 5000, 8000, 8000).GetOutline()));
    raster.SetRaster(true);
    raster.SetDCode(12);
    ASSERT_TRUE(m_layer->AddItem(&raster, 0, false, false));
    ShowItemInfo(0, 1, std::nullopt, false);
    EXPECT_EQ(Row("Type"), "Polygon (Raster)");
    EXPECT_EQ(Row("Voids"), "1");
    EXPECT_EQ(Row("Length"), "<none>");
}

TEST_F(ItemQueryTest, AVcutDrawShowsItsAngleWebAndOffset)
{
    ASSERT_TRUE(m_layer->AddDraw({0, 0}, {10000, 0}, 12, 0, 0, 0, false));
    CDbItem* draw = m_layer->GetItem(0);
    draw->SetFlag(IF_VSCORE);
    // The flag marks the draw as a V-cut, and the angles come from this property's text, in the
    // format that ParseVcutText reads.
    draw->EnsurePropertyList()->SetText(StringId("^VCUT"), "45000 5 5 0 0 0 0 0 0");
    ShowItemInfo(0, 0, std::nullopt, false);
    EXPECT_EQ(Row("Type"), "Draw (V-Cut)");
    EXPECT_EQ(Row("Angle"), "45 +5.00 -5.00");
    EXPECT_NE(Row("Web"), "<none>");
    // The hidden property is no row of its own.
    EXPECT_EQ(Row("^VCUT"), "<none>");
}

TEST_F(ItemQueryTest, AToolsFinishedHoleAndPatternComeFromTheLayersToolTable)
{
    // The destructor clears the global pointer before the library member itself is destroyed, and
    // does so even when an ASSERT leaves the test early.
    struct NcToolsInstalled {
        CNcToolLibrary library;
        NcToolsInstalled() { SetNcTools(&library); }
        ~NcToolsInstalled() { SetNcTools(nullptr); }
    } ncTools;
    CLayer* nc = m_table->GetLayer(2);
    nc->Type = LT_NC;
    CNCToolTable* tools = m_table->NewNCToolTable("Drill", 0);
    CNCTool* plain = tools->AddSimpleTool(1, 0, 25400, 0, 0);
    // 20,320 units are 0.008 inch, below the drilled 0.01. Tool 2 gets no finished size, and its
    // FHS row falls back to the drilled size. The tolerances of 254 and 508 units show as 0.0001
    // and 0.0002.
    plain->finishedSize = 20320;
    plain->tolPlus = 254;
    plain->tolMinus = 508;
    tools->AddSimpleTool(2, 0, 25400, 0, 0)->pattern = new CCustomAp();
    ASSERT_TRUE(nc->SetNCToolTable(tools));
    ASSERT_TRUE(nc->AddDrill({0, 0}, 1, 0, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill({0, 0}, 2, 0, 0, 0, 0, false));

    struct Case {
        int index;
        const char* row;
        const char* value;
    } cases[] = {
        {0, "Type", "Drill"},        {0, "FHS", "0.008000"},       {0, "TolPlus", "0.000100"},
        {0, "TolMinus", "0.000200"}, {1, "Type", "Drill Pattern"}, {1, "FHS", "0.010000"},
    };
    for (const Case& c : cases) {
        ShowItemInfo(2, c.index, std::nullopt, false);
        EXPECT_EQ(Row(c.row), c.value) << c.index << " " << c.row;
    }
}

// The row needs several things at once: a layer tied to a panel, a panel in use with more than one
// copy and a step, and a layer set that exists. The cases break one of them at a time.
TEST_F(ItemQueryTest, AnItemOfARepeatedLayerNamesItsPanelsLayerSet)
{
    Square(25400);
    Square(12700);
    // An item with this flag is not repeated with the panel, and the row says "<Merged>" instead
    // of naming the set.
    m_layer->GetItem(1)->SetFlag(0x100);
    CLayerSetList* sets = m_table->GetLayerSets();
    ASSERT_NE(sets, nullptr);
    sets->Create(LSK_NORMAL, "Other");
    // Created second, so its index is 1, the value in panel.LayerSet; 2 is the first index past
    // the list.
    sets->Create(LSK_PANEL, "Panel A");
    tagDESIGNENV& env = GetDesignEnv();
    env.PanelCount = 1;
    tagPANEL& panel = env.Panels[1];
    panel.Rows = 2;
    panel.Columns = 3;
    panel.ImageOffsetX = 100000;
    panel.InUse = 1;
    panel.LayerSet = 1;
    m_layer->Virtual = 1;
    ShowItemInfo(0, 0, std::nullopt, false);
    EXPECT_EQ(Row("Panel"), "Panel A");
    ShowItemInfo(0, 1, std::nullopt, false);
    EXPECT_EQ(Row("Panel"), "<Merged>");
    // No row without a repeat (one copy, or no step) or without the named set.
    const struct {
        const char* name;
        void (*change)(tagPANEL&);
    } without[] = {
        {"one copy", [](tagPANEL& p) { p.Rows = p.Columns = 1; }},
        {"no step", [](tagPANEL& p) { p.ImageOffsetX = p.ImageOffsetY = 0; }},
        {"not panelized", [](tagPANEL& p) { p.InUse = 0; }},
        {"no set", [](tagPANEL& p) { p.LayerSet = -1; }},
        {"a set past the list", [](tagPANEL& p) { p.LayerSet = 2; }},
    };
    for (const auto& c : without) {
        // The working panel is put back after each case, so that just one condition fails at a
        // time.
        const tagPANEL kept = panel;
        c.change(panel);
        ShowItemInfo(0, 0, std::nullopt, false);
        EXPECT_EQ(Row("Panel"), "<none>") << c.name;
        panel = kept;
    }
    m_layer->Virtual = 0;
    ShowItemInfo(0, 0, std::nullopt, false);
    EXPECT_EQ(Row("Panel"), "<none>");
}

TEST_F(ItemQueryTest, StepAreasShowTheirThicknessAndStepOutlinesTheirKind)
{
    CST_Data record;
    record.Id = 4;
    // 15,240 units are 6 mils at 2,540 units each; with these unit and precision settings the row
    // reads "6.00".
    record.Thickness = 15240;
    m_table->stepThicknesses.push_back(record);
    GetDesignEnv().StencilThicknessUnits = 1;
    GetDesignEnv().StencilThicknessPrecision = 2;
    // A filled polygon is a step area and an unfilled one a step outline. The id is matched with
    // the record's Id, not its position: the record with Id 4 is the first in the list. Kinds 0 to
    // 2 have names, and 7 still gets a row.
    struct Case {
        bool filled;
        int id, kind;
        const char* thickness;
        const char* outline;
    } cases[] = {
        {true, 4, -1, "6.00", "<none>"},      {true, 5, -1, "<none>", "<none>"},  // no such record: no step area
        {false, 4, 0, "<none>", "Weld"},      {false, 4, 1, "<none>", "Inside"},  {false, 4, 2, "<none>", "Outside"},
        {false, 4, 7, "<none>", "<Unknown>"}, {false, 4, -1, "<none>", "<none>"},  // no kind: no outline
        {false, -1, 1, "<none>", "<none>"},  // no thickness: no outline
    };
    const int count = static_cast<int>(std::size(cases));
    // All squares are added before the first query, so case i is the item in slot i.
    for (int i = 0; i < count; ++i)
        Square(25400);
    for (int i = 0; i < count; ++i) {
        const Case& c = cases[i];
        auto* poly = dynamic_cast<CDbPoly*>(m_layer->GetItem(i));
        ASSERT_NE(poly, nullptr);
        poly->SetRaster(c.filled);
        poly->SetStepIndex(c.id);
        poly->SetStepField(c.kind);
        ShowItemInfo(0, i, std::nullopt, false);
        EXPECT_EQ(Row("Step Thickness"), c.thickness) << i;
        EXPECT_EQ(Row("Step Outline"), c.outline) << i;
    }
}

TEST_F(ItemQueryTest, ADrillShowsItsExportOrderPeckingMessagesAndStops)
{
    CLayer* nc = m_table->GetLayer(2);
    nc->Type = LT_NC;
    nc->Visibility = 1;
    ASSERT_TRUE(nc->AddDrill({0, 0}, 1, -1, 0, 0, 0, false));
    auto* drill = dynamic_cast<CDbNC*>(nc->GetItem(0));
    ASSERT_NE(drill, nullptr);
    SetPecked(*drill, true);
    SetOperatorMessage(*drill, true, "Check");
    drill->stopBefore = drill->stopAfter = 1;
    ShowItemInfo(2, 0, std::nullopt, false);
    EXPECT_EQ(Row("Type"), "Drill");
    // The group and order are read back from the stored drill, so the test does not depend on the
    // numbers it was given when added.
    EXPECT_EQ(Row("NC Group"), std::to_string(drill->GetNCGroup()));
    EXPECT_EQ(Row("Export Order"), std::to_string(drill->GetNCValue()));
    EXPECT_EQ(Row("Pecked"), "Yes");
    EXPECT_EQ(Row("Operator Message"), "Before: Check");
    EXPECT_EQ(Row("Optional Stop"), "Before & After");
    EXPECT_EQ(Row("Pinless Rout"), "<none>");

    drill->SetNCGroup(3);
    // This flag adds the "(Merge Data)" suffix to the group number.
    drill->SetFlag(IF_NC_MERGE);
    drill->stopBefore = 0;
    ShowItemInfo(2, 0, std::nullopt, false);
    EXPECT_EQ(Row("NC Group"), "3 (Merge Data)");
    EXPECT_EQ(Row("Optional Stop"), "After");
}

TEST_F(ItemQueryTest, FlashesShowTheirFiducialMarkPadAttributesAndViaFlag)
{
    ASSERT_TRUE(m_layer->AddFlash({0, 0}, 12, 0, 0, 0, false));
    auto* flash = dynamic_cast<CDbFlash*>(m_layer->GetItem(0));
    ASSERT_NE(flash, nullptr);
    ShowItemInfo(0, 0, std::nullopt, false);
    EXPECT_EQ(Row("Via"), "No");
    // A native design's flash without attributes has no IPC-2581 rows.
    EXPECT_EQ(Row("Pad Usage (2581)"), "<none>");

    flash->SetBoardFiducial("F1");
    // This one attribute value feeds the three IPC-2581 rows below, while the Via row follows
    // IF_HIGH.
    flash->SetAttributes(15 | 0x200);
    flash->SetFlag(IF_HIGH);
    ShowItemInfo(0, 0, std::nullopt, false);
    EXPECT_EQ(Row("Board Fiducial"), "F1");
    EXPECT_EQ(Row("Pad Usage (2581)"), "TestPoint");
    EXPECT_EQ(Row("Plate (2581)"), "No");
    EXPECT_EQ(Row("TestPoint (2581)"), "Yes");
    EXPECT_EQ(Row("Via"), "Yes");

    // A part that the design does not know shows its number.
    flash->ClearFiducial();
    flash->SetPartId(4);
    // On a flash that no resistor link names, the flag alone gives "Termination Bar"; a linked
    // resistor shows its own name in the same row.
    flash->SetFlag(IF_EMBEDDED_PASSIVE);
    ShowItemInfo(0, 0, std::nullopt, false);
    EXPECT_EQ(Row("Part Id"), "4");
    EXPECT_EQ(Row("Board Fiducial"), "<none>");
    EXPECT_EQ(Row("Embedded Passive"), "Termination Bar");
}

TEST_F(ItemQueryTest, APanelImageShowsWhereItLiesAndItsImagesSettings)
{
    auto* block = new CPanelBlock(m_table.get());
    block->GetImage().FileName = "board.pxd";
    block->GetImage().Layout.Type = LAYOUT_NUM_COPIES;
    // 2 by 3 copies make the 6 in the Copies row. The angle below is in thousandths of a degree
    // and is shown with three decimals.
    block->GetImage().Layout.CopiesX = 2;
    block->GetImage().Layout.CopiesY = 3;
    CTransform t;
    t.SetAngle(90000);
    CDbInstance* instance = m_table->AddInstance(block, t, TPt<int>(0, 0));
    ASSERT_NE(instance, nullptr);
    // The layer and slot are asked of the instance, since the table decides where to put it.
    ShowItemInfo(instance->GetLayerNumber(), instance->GetStoreIndex(), std::nullopt, false);
    EXPECT_EQ(Row("Type"), "Panel Image");
    EXPECT_EQ(Row("Rotation"), "90.000");
    EXPECT_EQ(Row("Mirrored"), "No");
    EXPECT_EQ(Row("FilePath"), "board.pxd");
    EXPECT_EQ(Row("Copies"), "6");
    EXPECT_EQ(Row("Flipped"), "No");
    EXPECT_EQ(Row("SubPanel"), "No");
    EXPECT_EQ(Row("Parts"), "0");
    EXPECT_EQ(Row("Dcode"), "<none>");
}
