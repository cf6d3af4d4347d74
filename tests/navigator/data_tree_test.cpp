// The Data tab's tree without the toolkit: its twelve roots and options, the branches' labels and
// counts, lazily loaded nets and external nets with their abort, the tips over the icons, the part
// of a label drawn in the text colour, and the drop rule of layer items.
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisView.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomApEditorLink.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "commands/edit/CustomApPicker.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "appsvc/ServicePorts.h"
#include "layers/AppDesignTables.h"
#include "layers/Layer.h"
#include "layers/LayerSelect.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "layers/NcTools.h"
#include "layers/PartCatalog.h"
#include "layers/SelectToolTable.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/DrillItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PartBlock.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"
#include "appsvc/Env.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "navigator/NavItemTree.h"
#include "navigator/NavigatorWindow.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcImport.h"
#include "netshared/NetList.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ItemQuery.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"

namespace {

// Common ground for the Data tab tests: a layer table over its own aperture list, a tool library
// and the design tables, all installed as the program's current ones. Each test makes its own
// CNavDataTree over m_items as a local, so the tree object is gone before TearDown takes the
// tables away.
class DataTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // The table is installed after its layers have been initialised, so code that asks for the
        // current table finds a complete one.
        SetCurrentLayerTable(m_table.get());
        SetNcTools(&m_tools);
        SetDesignTables(&m_designTables);
    }
    void TearDown() override
    {
        // External nets go first, since some tests build them on the layer table that is destroyed
        // further down.
        DeleteExternalNets();
        SetNcTools(nullptr);
        SetDesignTables(nullptr);
        ResetSession();
        // The global pointer is cleared before the table dies, and the design-layer access that
        // reads through the current table is taken away last.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }

    // Names and types a layer by its index, which starts at 0 while the labels start at 1:
    // Layer(0, ...) shows up as "L1". Type is written directly, so none of the checks of a real
    // type change run.
    CLayer* Layer(int n, const char* name, int type)
    {
        CLayer* layer = m_table->GetLayer(n);
        layer->LyrName = name;
        layer->Type = type;
        return layer;
    }
    void Flash(CLayer* layer, int x, int y, int dcode, bool clear = false, const char* net = nullptr)
    {
        // A clear flash needs both marks: IF_CLEAR on the item and SLOT_CLEAR on its slot. The
        // tests use such a flash among dark ones to get a layer of mixed polarity.
        CDbFlash flash(TPt<int>(x, y), dcode, clear ? IF_CLEAR : 0u);
        if (net)
            flash.SetNet(StringId(net));
        // An ASSERT in a helper leaves just the helper. The failure is recorded, but the calling
        // test goes on.
        ASSERT_TRUE(layer->AddItem(&flash, SLOT_INDEXED | (clear ? SLOT_CLEAR : 0u), false, false));
    }
    void Draw(CLayer* layer, TPt<int> a, TPt<int> b)
    {
        CDbDraw draw(a, b, 10);
        ASSERT_TRUE(layer->AddItem(&draw, 0, false, false));
    }
    std::vector<std::string> Texts(TreeItem parent)
    {
        std::vector<std::string> out;
        for (TreeItem c : m_items.ChildrenOf(parent))
            out.push_back(m_items.TextOf(c));
        return out;
    }
    // Children are found by position, and at() throws when there are too few, so a wrong tree
    // fails here instead of reading past the end.
    TreeItem Child(TreeItem parent, size_t i) { return m_items.ChildrenOf(parent).at(i); }
    // Gives null when the item has no handler or one of another class.
    const CDataEventHandler* H(TreeItem item) { return dynamic_cast<const CDataEventHandler*>(m_items.HandlerOf(item)); }
    // Does what the tree control does on a click on the plus sign: it asks the handler first and
    // expands only when that returns 0. An item without a handler expands freely. The result tells
    // whether the expansion went through.
    bool Expand(CNavDataTree& t, TreeItem root)
    {
        TreeViewRecord record;
        record.action = kTreeExpand;
        record.newItem = root;
        CTreeItemEventHandler* h = m_items.HandlerOf(root);
        const bool go = !h || h->OnItemExpanding(record, m_items) == 0;
        (void)t;
        if (go)
            m_items.SetExpanded(root, true);
        return go;
    }

    pxtest::TempFolder m_folder{"datatree"};
    // The aperture list is declared before the table that uses it, so it is also destroyed after
    // it.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CNavItemTree m_items;
    CNcToolLibrary m_tools;
    CAppDesignTables m_designTables;
};

TEST_F(DataTreeTest, TwelveRootsInTheirOrderAndOneDeletedBringsAllBack)
{
    CNavDataTree t(m_items);
    t.BuildDataTreeRoots();
    const std::vector<std::string> top = {"Layers", "Apertures", "Custom Apertures", "NC Tools", "Nets",
                                          "External Nets", "Composites", "Layer Sets", "Assembly",
                                          "Embedded Passives"};
    // A null parent lists the top level. Ten roots stand there; Parts and Fiducials, the other two
    // of the twelve, lie below Assembly.
    EXPECT_EQ(Texts(nullptr), top);
    TreeItem assembly = t.RootItem(CNavDataTree::kRootAssembly);
    EXPECT_EQ(Texts(assembly), (std::vector<std::string>{"Parts", "Fiducials"}));
    EXPECT_EQ(m_items.ImageOf(t.RootItem(CNavDataTree::kRootLayers)), 47);
    EXPECT_EQ(m_items.ImageOf(t.RootItem(CNavDataTree::kRootFiducials)), 76);
    ASSERT_TRUE(H(assembly));
    EXPECT_EQ(H(assembly)->Kind(), kHandlerAssembly);

    // Another tree user deletes one root; the next loader rebuilds all twelve in order.
    t.partSortField = 2;
    t.LoadLayers();
    // Removed through the item tree, not through the tree object, which therefore learns of it at
    // its next load.
    m_items.RemoveBranch(t.RootItem(CNavDataTree::kRootNets), true);
    t.LoadApertures();
    // Only Apertures carries a count, because its loader is the one that ran. "Layers" had a count
    // from the load above and is back to its bare name, which shows that all roots were made anew.
    EXPECT_EQ(Texts(nullptr), (std::vector<std::string>{"Layers", "Apertures (0/0)", "Custom Apertures",
                                                        "NC Tools", "Nets", "External Nets", "Composites",
                                                        "Layer Sets", "Assembly", "Embedded Passives"}));
    EXPECT_EQ(Texts(t.RootItem(CNavDataTree::kRootAssembly)), (std::vector<std::string>{"Parts", "Fiducials"}));
    EXPECT_EQ(t.partSortField, 0);
}

// The constructor reads the options and the destructor writes them, so each case needs a tree
// object of its own.
TEST_F(DataTreeTest, NavigatorOptionsAreBoundedAndAllSixWrittenOnClosing)
{
    const struct {
        int stored;
        // 0 to 3 are taken as they are. Values on either side of that range, such as 4 and -1, are
        // read as 0.
        int read;
    } cases[] = {{0, 0}, {3, 3}, {4, 0}, {-1, 0}, {1000, 0}};
    for (const auto& c : cases) {
        // Stored anew in every round, because the tree of the round before wrote its own value
        // when it went.
        AppSettings().PutInt("Navigator", "Part Sort Field", c.stored);
        CNavItemTree items;
        CNavDataTree t(items);
        EXPECT_EQ(t.partSortField, c.read) << c.stored;
    }
    AppSettings().PutInt("Navigator", "Group Parts Populate", 1);
    {
        // The block ends the tree's life, and with it the changed option reaches the settings that
        // are checked below.
        CNavItemTree items;
        CNavDataTree t(items);
        EXPECT_TRUE(t.groupPopulated);
        EXPECT_FALSE(t.singleClickApertureHighlight);
        t.singleClickApertureHighlight = true;
    }
    // All six keys must be there after closing, including those the test did not touch.
    const char* keys[] = {"Single Click Aperture Highlight", "Part Sort Field", "Group Parts Top or Bottom",
                          "Group Parts Associated or Unassociated", "Group Parts Populate",
                          "Group Parts Paste Assignment"};
    for (const char* key : keys)
        EXPECT_NE(AppSettings().GetInt("Navigator", key, -5), -5) << key;
    EXPECT_EQ(AppSettings().GetInt("Navigator", "Single Click Aperture Highlight", 0), 1);
    // The last stored value was 1000. It was read as 0, and 0 is what the closing tree wrote back.
    EXPECT_EQ(AppSettings().GetInt("Navigator", "Part Sort Field", -5), 0);
}

TEST_F(DataTreeTest, LayersShowPolarityCountsAndUnusedOnlyOnRequest)
{
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    CLayer* top = Layer(0, "TOP", LT_TOP);
    // The fourth of the twelve flashes is clear, the others are dark, which makes the layer
    // "[Mixed]".
    for (int i = 0; i < 12; ++i)
        Flash(top, i * 100, 0, 10, i == 3);
    CLayer* comp = Layer(1, "PLANE", LT_COMPOSITE);
    // For this composite layer the polarity field decides the word in the label: 1 gives Dark, and
    // 0 gives Clear later in the test.
    comp->Polarity = 1;
    Flash(comp, 0, 0, 10);
    Layer(2, "NAMED", LT_DRAWING);  // named, no data
    CNavDataTree t(m_items);
    TreeItem root = t.LoadLayers();
    const int all = m_table->GetCount();
    // Two layers hold data out of three that are named. NAMED is listed with a count of 0, because
    // a name is enough to be shown.
    EXPECT_EQ(m_items.TextOf(root), "Layers (2/3)");
    ASSERT_EQ(m_items.ChildrenOf(root).size(), 3u);
    EXPECT_EQ(m_items.TextOf(Child(root, 0)), "L1: TOP [Mixed] (12)");
    EXPECT_EQ(m_items.TextOf(Child(root, 1)), "L2: PLANE [Dark] (1)");
    EXPECT_EQ(m_items.TextOf(Child(root, 2)), "L3: NAMED (0)");
    // Below a layer come its name, its type and a third row. The first two are the rows other
    // tests edit, as child 0 and child 1.
    EXPECT_EQ(Texts(Child(root, 0)), (std::vector<std::string>{"TOP", "Top", "UNDEFINED"}));
    EXPECT_EQ(H(Child(root, 0))->NodeKind(), 1);
    EXPECT_EQ(H(Child(Child(root, 0), 1))->NodeKind(), 3);

    comp->Polarity = 0;
    t.showUnusedLayers = true;
    // Labels and rows come from the state at loading time, so the new polarity and the option show
    // after this second load.
    root = t.LoadLayers();
    EXPECT_EQ(m_items.ChildrenOf(root).size(), static_cast<size_t>(all));
    EXPECT_EQ(m_items.TextOf(Child(root, 1)), "L2: PLANE [Clear] (1)");
    // Index 3 is the first layer without name or data. It appears now that unused layers are asked
    // for, with an image of its own.
    EXPECT_EQ(m_items.ImageOf(Child(root, 3)), kDataImageUnusedLayer);
    EXPECT_EQ(m_items.TextOf(Child(root, 3)), "L4: <empty> (0)");
}

TEST_F(DataTreeTest, AperturesCountUsedAndDefinedAndShowTheirRows)
{
    m_apertures->SetShape(10, ApShapeRound, 2540, 2540, ApTypeThruHole, -1);
    m_apertures->SetShape(11, ApShapeRectangle, 5080, 2540, ApTypeSMT, -1);
    m_apertures->SetShape(12, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    // Rotation is kept in thousandths of a degree: 30000 is shown as "30" in the rectangle's angle
    // row.
    m_apertures->GetAperture(11)->SetRotationField(30000);
    CLayer* top = Layer(0, "TOP", LT_TOP);
    Flash(top, 0, 0, 10);
    Flash(top, 0, 0, 10);
    Flash(top, 0, 0, 11);
    // The use counts are set by hand after the flashes, so the numbers in the labels are fixed by
    // the test and not by how adding a flash counts.
    m_apertures->GetAperture(10)->SetUseCount(2);
    m_apertures->GetAperture(11)->SetUseCount(1);
    m_apertures->GetAperture(12)->SetUseCount(0);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadApertures();
    // Used over defined: D10 and D11 are used, D12 is defined but unused, and so it is left out of
    // the list as well.
    EXPECT_EQ(m_items.TextOf(root), "Apertures (2/3)");
    ASSERT_EQ(m_items.ChildrenOf(root).size(), 2u);
    const std::string w = FormatCoord(2540);
    // The size is read back from the aperture, not repeated from the call above, so the check
    // holds for whatever the aperture made of it.
    const CAperture* rectangle = m_apertures->GetAperture(11);
    const std::string size = FormatCoord(rectangle->GetWidth()) + ":" + FormatCoord(rectangle->GetHeight());
    EXPECT_EQ(m_items.TextOf(Child(root, 0)), "D10: " + w + " (2)");
    EXPECT_EQ(m_items.TextOf(Child(root, 1)), "D11: " + size + " (1)");
    // The six rows in order are shape, size, angle, mirror, type and draw mode on clear layers. A
    // round has no angle and no mirror, so those two say "n/a".
    const std::vector<std::string> round = Texts(Child(root, 0));
    ASSERT_EQ(round.size(), 6u);
    EXPECT_EQ(round[1], w);
    EXPECT_EQ(round[2], "n/a");
    EXPECT_EQ(round[3], "n/a");
    EXPECT_EQ(round[5], m_apertures->GetAperture(10)->GetNegDrawMode() == 1 ? "Transparent" : "Scratch");
    const std::vector<std::string> rect = Texts(Child(root, 1));
    EXPECT_EQ(rect[2], "30");
    EXPECT_EQ(rect[3], "N");
    // Greyed whole: the n/a rows, not the same text elsewhere; unused D-codes.
    EXPECT_TRUE(t.IsWhollyGrey(Child(Child(root, 0), 2)));
    EXPECT_FALSE(t.IsWhollyGrey(Child(Child(root, 1), 2)));
    EXPECT_FALSE(t.IsWhollyGrey(Child(root, 0)));
    t.showUnusedApertures = true;
    // With the option on, D12 joins as the third item and is drawn wholly grey because nothing
    // uses it.
    root = t.LoadApertures();
    ASSERT_EQ(m_items.ChildrenOf(root).size(), 3u);
    EXPECT_TRUE(t.IsWhollyGrey(Child(root, 2)));
}

TEST_F(DataTreeTest, ToolTablesCountTablesUsedAndDefinedTools)
{
    // Loading replaces the root's plain name "NC Tools" with "Tool Tables" and the number of
    // tables.
    CNCToolTable* drills = m_table->NewNCToolTable("Drills", 1);
    ASSERT_TRUE(drills);
    drills->AddSimpleTool(1, NC_TOOL_DRILL, 1000, NC_USAGE_PLATED, 0);
    drills->AddSimpleTool(2, NC_TOOL_MILL, 2000, NC_USAGE_NONPLATED, 0)->SetLegend("");
    CNavDataTree t(m_items);
    TreeItem root = t.LoadToolTables();
    EXPECT_EQ(m_items.TextOf(root), "Tool Tables (1)");
    ASSERT_EQ(m_items.ChildrenOf(root).size(), 1u);
    TreeItem table = Child(root, 0);
    // Used over defined tools. No NC data refers to the table, so none of its two tools counts as
    // used.
    EXPECT_EQ(m_items.TextOf(table), "Drills (0/2)");
    ASSERT_EQ(m_items.ChildrenOf(table).size(), 2u);
    EXPECT_EQ(m_items.TextOf(Child(table, 0)), "T1: " + FormatCoord(1000) + " (0)");
    EXPECT_EQ(m_items.ImageOf(Child(table, 1)), kDataImageMillTool);
    EXPECT_EQ(Texts(Child(table, 1)), (std::vector<std::string>{FormatCoord(2000), "Mill", "NonPlated", "?"}));
    // One table again, without its unused tools.
    EXPECT_EQ(t.LoadToolTable("Drills", false), table);
    EXPECT_EQ(m_items.TextOf(table), "Drills (0/2)");
    EXPECT_TRUE(m_items.ChildrenOf(table).empty());
}

TEST_F(DataTreeTest, CompositesAndLayerSetsListTheirMembers)
{
    Layer(0, "A", LT_TOP)->Polarity = 1;
    Layer(1, "B", LT_BOTTOM)->Polarity = 0;
    CLayerSetList* sets = m_table->GetLayerSets();
    ASSERT_TRUE(sets);
    CLayerSet* comp = sets->Create(LSK_COMPOSITE, "C1");
    comp->AddLayer(0);
    comp->AddLayer(1);
    CLayerSet* normal = sets->Create(LSK_NORMAL, "N1");
    normal->AddLayer(1);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadComposites();
    EXPECT_EQ(m_items.TextOf(root), "Composites (1)");
    EXPECT_EQ(Texts(Child(root, 0)), (std::vector<std::string>{"L1: A", "L2: B"}));
    // A member's image follows its layer's polarity, A being dark with 1 and B clear with 0.
    EXPECT_EQ(m_items.ImageOf(Child(Child(root, 0), 0)), kDataImageDarkMember);
    EXPECT_EQ(m_items.ImageOf(Child(Child(root, 0), 1)), kDataImageClearMember);
    root = t.LoadLayerSets();
    EXPECT_EQ(m_items.TextOf(root), "Layer Sets (1)");
    ASSERT_EQ(m_items.ChildrenOf(root).size(), 1u);
    const std::string label = m_items.TextOf(Child(root, 0));
    // rfind with position 0 tests for a prefix. Whatever may follow the name in the label is left
    // open.
    EXPECT_EQ(label.rfind("N1", 0), 0u) << label;
}

TEST_F(DataTreeTest, NetsLoadOnExpandOnceAndAnAbortLeavesTheSummary)
{
    CLayer* top = Layer(0, "TOP", LT_TOP);
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    Flash(top, 0, 0, 10, false, "GND");
    Flash(top, 100, 0, 10, false, "VCC");
    top->NetID = 1;
    CNavDataTree t(m_items);
    // With false the loader puts the count into the root and one placeholder below it. The nets
    // themselves are read when the root is expanded. With true, as other tests call it, they are
    // loaded at once.
    TreeItem root = t.LoadNets(false);
    EXPECT_EQ(m_items.TextOf(root), "Nets (2)");
    EXPECT_EQ(Texts(root), (std::vector<std::string>{kPlaceholderText}));

    // The pending Escape makes the loader ask whether to stop, and the queued Yes confirms it.
    PressEscape();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_FALSE(Expand(t, root));
    // The placeholder is back after the abort, so the branch can still be expanded and a later
    // attempt starts the loading again.
    EXPECT_EQ(Texts(root), (std::vector<std::string>{kPlaceholderText}));
    ASSERT_FALSE(LogEntries().empty());
    EXPECT_EQ(LogEntries().back().text, "Navigator: User aborted loading of Nets.");
    EXPECT_EQ(static_cast<int>(LogEntries().back().type), 1);

    EXPECT_TRUE(Expand(t, root));
    ASSERT_EQ(m_items.ChildrenOf(root).size(), 2u);
    // A net's label ends with a blank after the name, and the comparison includes it.
    EXPECT_EQ(m_items.TextOf(Child(root, 0)), "GND ");
    TreeItem gnd = Child(root, 0);
    EXPECT_EQ(Texts(gnd), (std::vector<std::string>{"Signal", "L1: " + FormatCoord(0) + ", " + FormatCoord(0) + " \"\""}));
    EXPECT_EQ(Texts(Child(gnd, 1)), (std::vector<std::string>{"<blank>"}));
    // Loaded: expanding again does not reload.
    const TreeItem first = Child(root, 0);
    EXPECT_TRUE(Expand(t, root));
    EXPECT_EQ(Child(root, 0), first);
}

TEST_F(DataTreeTest, ExternalNetsNameTheirInternalNets)
{
    CExternalNets* nets = CreateExternalNets();
    // The three nets cover the three forms of label: the same name inside gives the bare name, no
    // internal net gives "<n/a>", and another name is appended, as in "C : N7".
    CExternalNet* a = nets->AppendNet(StringId("A"));
    a->internalNet = StringId("A");
    CExternalNet* b = nets->AppendNet(StringId("B"));
    auto pt = std::make_unique<CExternalNetPt>();
    // A point without a location lies at 0, 0. Its row starts with the side, which is what this
    // value checks.
    pt->side = ExNetTop;
    b->AddPt(std::move(pt));
    CExternalNet* c = nets->AppendNet(StringId("C"));
    c->internalNet = StringId("N7");
    CNavDataTree t(m_items);
    TreeItem root = t.LoadExternalNets(false);
    EXPECT_EQ(m_items.TextOf(root), "External Nets (3)");
    EXPECT_EQ(Texts(root), (std::vector<std::string>{kPlaceholderText}));
    ASSERT_TRUE(Expand(t, root));
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"A", "B : <n/a>", "C : N7"}));
    EXPECT_EQ(Texts(Child(root, 1)), (std::vector<std::string>{"Top: " + FormatCoord(0) + ", " + FormatCoord(0)}));
}

// Highlighting an external net sends the view window to the CAD side while the link is on.
TEST_F(DataTreeTest, AnExternalNetHighlightedSendsTheViewWhileTheCrossProbeLinkIsOn)
{
    // A host whose link can be switched during the test and which counts the requests to send the
    // window. It is declared before the tree object and so outlives it.
    struct CHost : IAnalysisTreeHost {
        void RunCommand(int) override {}
        bool IsDesignOpen() override { return true; }
        bool CrossProbeActive() override { return active; }
        void CrossProbeSendWindow() override { ++sent; }
        bool active = false;
        int sent = 0;
    } host;
    Layer(1, "EXTNETS", LT_EXTERNAL_NET);
    // These nets are built on the layer table, which has an External Net layer here.
    InstallExternalNets(std::make_unique<CExternalNets>(m_table.get()));
    GetExternalNets()->AppendNet(StringId("A"));
    CNavDataTree t(m_items);
    t.SetHost(&host);
    TreeItem root = t.LoadExternalNets(false);
    ASSERT_TRUE(Expand(t, root));
    TreeItem a = Child(root, 0);
    EXPECT_EQ(m_items.HandlerOf(a)->OnDblClick({}, m_items), 1);  // highlighted, link off
    EXPECT_EQ(m_items.HandlerOf(a)->OnDblClick({}, m_items), 1);  // off again
    // Highlighting and taking it off with the link down must both leave the count at 0.
    EXPECT_EQ(host.sent, 0);
    host.active = true;
    EXPECT_EQ(m_items.HandlerOf(a)->OnDblClick({}, m_items), 1);
    // The switch is looked up at the time of the double-click, so turning the link on needs no
    // reload.
    EXPECT_EQ(host.sent, 1);
    EXPECT_EQ(m_items.HandlerOf(a)->OnDblClick({}, m_items), 1);  // taking the highlight off sends nothing
    EXPECT_EQ(host.sent, 1);
}

// An IPC-D-356 import shows in the branch's count at once, without a reload of the navigator, and
// so does the end of the nets.
TEST_F(DataTreeTest, ExternalNetsRootCountsWhatWasImported)
{
    Layer(0, "L1", LT_TOP);
    Layer(1, "L2", LT_BOTTOM);
    CAnalysisResults results;
    CNavigatorWnd navigator(results, nullptr);
    navigator.Reload();
    SetNavigatorUpdates(&navigator);
    // Finds the root again on each call, so the label is read from whichever item stands for the
    // root at that moment.
    const auto rootText = [&navigator] {
        return navigator.DataItems().TextOf(navigator.DataTree().RootItem(CNavDataTree::kRootExternalNets));
    };
    EXPECT_EQ(rootText(), "External Nets (0)");
    const std::string path = m_folder.Path() + "/board.ipc";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the import opens it.
    std::ofstream(path, std::ios::binary)
        << "P  UNITS CUST 0\r\n"
        << "327GND              R1    -1          A01X+001000Y+001000X0200Y0200R000 S0\r\n"
        << "327VCC              R1    -2          A01X+003000Y+001000X0200Y0200R000 S0\r\n"
        << "317GND              VIA         D0100PA00X+002000Y+002000X0200Y0000R000 S3\r\n"
        << "999\r\n";
    EXPECT_NE(ImportIPC356(*m_table, path, false), Ipc356Variant::None);
    // Three point records but two different nets, GND and VCC, so the count is 2.
    EXPECT_EQ(rootText(), "External Nets (2)");
    DeleteExternalNets();
    EXPECT_EQ(rootText(), "External Nets (0)");
    // The navigator is a local of this test. The receiver is cleared before it goes, since
    // TearDown deletes the external nets once more.
    SetNavigatorUpdates(nullptr);
}

TEST_F(DataTreeTest, TipsOnlyForItemsWithHandlers)
{
    Layer(0, "TOP", LT_TOP);
    CLayer* top = m_table->GetLayer(0);
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    Flash(top, 0, 0, 10, false, "GND");
    top->NetID = 1;
    CNavDataTree t(m_items);
    TreeItem layers = t.LoadLayers();
    TreeItem nets = t.LoadNets(false);
    EXPECT_EQ(t.InfoTip(layers), std::string("Layers (data/named)"));
    // A layer's tip names its type, not the layer: the layer is called TOP, the type Top.
    EXPECT_EQ(t.InfoTip(Child(layers, 0)), std::string("Top (item count)"));
    EXPECT_EQ(t.InfoTip(Child(Child(layers, 0), 0)), std::string("Layer Name"));
    EXPECT_EQ(t.InfoTip(nets), std::string("Nets (count)"));
    // The result is an optional, and an item without a handler gives none at all.
    EXPECT_FALSE(t.InfoTip(Child(nets, 0)));  // the placeholder
    EXPECT_EQ(t.InfoTip(t.RootItem(CNavDataTree::kRootAssembly)), std::string("Assembly Data"));
    EXPECT_FALSE(t.InfoTip(t.RootItem(CNavDataTree::kRootParts)));  // no handler yet
}

// The count goes from the end first, then the polarity, each with the blank before it. "L1: TOP
// [Mixed] (12)" loses both. "[Other]" is no polarity word, so there just the count goes, and
// "Name(1)" stays whole because no blank stands before the bracket.
TEST_F(DataTreeTest, LabelsLoseTheirCountAndPolarityOnlyAfterABlank)
{
    const struct {
        const char* label;
        const char* shown;
    } cases[] = {
        {"L1: TOP [Mixed] (12)", "L1: TOP"},
        {"L2: PLANE [Dark] (1)", "L2: PLANE"},
        {"D10: 0.01 (3)", "D10: 0.01"},
        {"TOP", "TOP"},
        {"L1: TOP[Mixed]", "L1: TOP[Mixed]"},
        {"Name(1)", "Name(1)"},
        {"L1: TOP [Other] (4)", "L1: TOP [Other]"},
        {"", ""},
        {"(3)", "(3)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNavDataTree::ShortenLabel(c.label), c.shown) << c.label;
}

TEST_F(DataTreeTest, LayerItemsTakeOtherLayersAndCompositesOnlyWhenEmpty)
{
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    Flash(Layer(0, "A", LT_TOP), 0, 0, 10);
    Layer(1, "B", LT_BOTTOM);
    // The composite holds A, but for the drop rule the question is whether the target layer is
    // empty, not which layers the set has.
    m_table->GetLayerSets()->Create(LSK_COMPOSITE, "C1")->AddLayer(0);
    CNavDataTree t(m_items);
    TreeItem layers = t.LoadLayers();
    TreeItem comps = t.LoadComposites();
    TreeItem a = Child(layers, 0), b = Child(layers, 1);
    TreeItem aName = Child(a, 0);
    TreeItem comp = Child(comps, 0);
    auto* ha = m_items.HandlerOf(a);
    auto* hb = m_items.HandlerOf(b);
    EXPECT_FALSE(ha->CanDrop(a, m_items));
    // A row below a layer stands for that layer. A refuses its own name row as it refuses itself,
    // while B takes the same row as if A were dragged.
    EXPECT_FALSE(ha->CanDrop(aName, m_items));
    EXPECT_TRUE(hb->CanDrop(aName, m_items));
    EXPECT_TRUE(hb->CanDrop(a, m_items));
    EXPECT_FALSE(ha->CanDrop(comp, m_items));  // A holds items
    EXPECT_TRUE(hb->CanDrop(comp, m_items));
    EXPECT_FALSE(m_items.HandlerOf(aName)->CanDrop(b, m_items));  // only layer items take drops
    // Here 1 allows the drag. Just the layer item can be dragged; its rows return 0.
    EXPECT_EQ(ha->OnBeginDrag({}, m_items), 1);
    EXPECT_EQ(m_items.HandlerOf(aName)->OnBeginDrag({}, m_items), 0);
}

}  // namespace

namespace {

class DataTreeItemsTest : public DataTreeTest {
protected:
    // Reads one value from the Properties bar by the name of its row. An empty optional means the
    // row is not there, which the tests use to prove that nothing was shown.
    std::optional<std::string> Row(const char* name) { return PropertiesBar().Value(name); }
};

TEST_F(DataTreeItemsTest, ClicksShowTheRowsAndKeyboardSelectionToo)
{
    m_apertures->SetShape(10, ApShapeRound, 2540, 2540, ApTypeThruHole, -1);
    CLayer* top = Layer(0, "TOP", LT_TOP);
    Flash(top, 0, 0, 10);
    top->AddComment("first");
    CNavDataTree t(m_items);
    TreeItem layers = t.LoadLayers();
    TreeItem aps = t.LoadApertures();
    TreeHit hit;
    hit.item = layers;
    m_items.HandlerOf(layers)->OnClick(hit, m_items);
    EXPECT_EQ(PropertiesBar().Title(), "Item Properties(LayerTable)");
    // The first two numbers are the ones from the root's label, layers with data and named layers.
    // The number of all layers in the table follows.
    EXPECT_EQ(Row("Count"), std::string("1/1/") + std::to_string(m_table->GetCount()));

    TreeViewRecord byMouse{kTreeActionByMouse, nullptr, Child(layers, 0)};
    // Emptied first, so that rows left from the click before cannot be taken for new ones.
    PropertiesBar().Clear(false);
    // A selection by mouse shows nothing by itself, because the click that made it calls OnClick.
    // Moving with the keyboard makes no click, so there the change of selection has to fill the
    // rows.
    m_items.HandlerOf(Child(layers, 0))->OnSelChanged(byMouse, m_items);
    EXPECT_FALSE(Row("Name"));
    TreeViewRecord byKey{kTreeActionByKeyboard, nullptr, Child(layers, 0)};
    m_items.HandlerOf(Child(layers, 0))->OnSelChanged(byKey, m_items);
    EXPECT_EQ(Row("Name"), std::string("TOP"));
    EXPECT_EQ(Row("Number"), std::string("1"));
    EXPECT_EQ(Row("Polarity"), std::string("Dark"));
    // Comments are numbered from 0, one row for each.
    EXPECT_EQ(Row("Comment0"), std::string("first"));
    EXPECT_FALSE(Row("Side"));

    hit.item = Child(aps, 0);
    m_items.HandlerOf(hit.item)->OnClick(hit, m_items);
    EXPECT_EQ(Row("D-Code"), std::string("10"));
    EXPECT_EQ(Row("Angle"), std::string("n/a"));
    EXPECT_EQ(Row("Use Count"), std::string("1"));
    hit.item = aps;
    m_items.HandlerOf(aps)->OnClick(hit, m_items);
    EXPECT_EQ(Row("Count"), std::string("1/1/10"));
}

// Items can outlive what they stand for. Their handlers look the object up when used, and with
// nothing found they do nothing instead of using stale data.
TEST_F(DataTreeItemsTest, GoneObjectsShowNothing)
{
    m_apertures->SetShape(11, ApShapeRound, 2540, 2540, ApTypeThruHole, -1);
    CNavDataTree t(m_items);
    t.showUnusedApertures = true;
    TreeItem aps = t.LoadApertures();
    // The item is that of D11, the one aperture defined here, whatever the variable is called.
    TreeItem d10 = Child(aps, 0);
    // Deleted directly in the list, so the tree still holds an item and a handler for the code.
    ASSERT_TRUE(m_apertures->DeleteDCode(11, false));
    ASSERT_FALSE(m_apertures->GetAt(11));
    PropertiesBar().Clear(false);
    TreeHit hit;
    hit.item = d10;
    EXPECT_EQ(m_items.HandlerOf(d10)->OnClick(hit, m_items), 0);
    EXPECT_FALSE(Row("D-Code"));
    EXPECT_FALSE(t.InfoTip(d10));
    // Made by hand for a net id that no external net has. Toggling must report 0.
    CExtNetEventHandler gone(t, 1, 12345);
    EXPECT_EQ(gone.ToggleNetHighlight(), 0);
}

TEST_F(DataTreeItemsTest, NetTypeRelabelsAtOnceAndNodesShowTheirNet)
{
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    CLayer* top = Layer(0, "TOP", LT_TOP);
    Flash(top, 2540, 5080, 10, false, "GND");
    top->NetID = 1;
    CNavDataTree t(m_items);
    TreeItem root = t.LoadNets(true);
    TreeItem gnd = Child(root, 0);
    auto* h = dynamic_cast<CNetEventHandler*>(m_items.HandlerOf(gnd));
    ASSERT_TRUE(h);
    // The last argument true makes it a power net. The row below the net changes at once, with no
    // reload in between.
    EXPECT_EQ(h->SetNetType(m_items, gnd, true), 1);
    EXPECT_EQ(m_items.TextOf(Child(gnd, 0)), "Power");
    TreeHit hit;
    hit.item = gnd;
    h->OnClick(hit, m_items);
    EXPECT_EQ(Row("Is Power"), std::string("Yes"));
    hit.item = root;
    m_items.HandlerOf(root)->OnClick(hit, m_items);
    EXPECT_EQ(Row("Count"), std::string("1"));
    // Child 0 of a net is its type row, so the first pad comes at index 1.
    hit.item = Child(gnd, 1);
    m_items.HandlerOf(hit.item)->OnClick(hit, m_items);
    EXPECT_EQ(PropertiesBar().Title(), "Item Properties(Net Node)");
    EXPECT_EQ(Row("Name"), std::string("GND"));
    // The properties join the coordinates with a colon, while the pad's label in the tree uses a
    // comma.
    EXPECT_EQ(Row("Location"), FormatCoord(2540) + ":" + FormatCoord(5080));
}

// Pins named by their pad's place: the pad at x = 2540 is pin "3".
class PinNamingCatalog : public CNullPartCatalog {
public:
    // Answers by the pad's x alone and leaves the name untouched when it returns false. All other
    // catalog questions get the base class's answers.
    bool GetPinName(const CPartBlock&, const CDbItem& pad, std::string& name) override
    {
        if (pad.GetLocation().x != 2540)
            return false;
        name = "3";
        return true;
    }
};

TEST_F(DataTreeItemsTest, APartsPadUnderItsNetNamesThePartAndPin)
{
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    CLayer* top = Layer(0, "TOP", LT_TOP);
    // Four pads on one net: a pin of part 1, a pad of part 1 that the catalog names no pin for, a
    // pad without a part, and a pad at the pin's x whose part number 7 is not registered.
    struct Pad {
        int x;
        int part;
    } pads[] = {{2540, 1}, {5080, 1}, {7620, -1}, {2540, 7}};
    for (const Pad& p : pads) {
        CDbFlash flash(TPt<int>(p.x, 0), 10, 0u);
        flash.SetNet(StringId("GND"));
        flash.SetPartId(p.part);
        ASSERT_TRUE(top->AddItem(&flash, SLOT_INDEXED, false, false));
    }
    top->NetID = 1;
    auto* part = new CPartBlock(m_table.get());
    part->Id = 1;
    part->RefDes = "U1";
    // The part has to be known to the table before the nets are loaded, since the rows are built
    // during loading.
    m_table->RegisterBlock(part);
    PinNamingCatalog catalog;
    SetPartCatalog(&catalog);
    CNavDataTree t(m_items);
    TreeItem gnd = Child(t.LoadNets(true), 0);
    // its type row, then the four pads: only the part's pad that is a pin gets the row; part 7 is gone
    ASSERT_EQ(m_items.ChildrenOf(gnd).size(), 5u);
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 1; i < 5; ++i)
        rows.push_back(Texts(Child(gnd, i)));
    // Which pad comes first is not under test, so the rows are sorted. The shorter list sorts
    // first, which puts the one with "U1:3" last.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"<blank>"}, {"<blank>"}, {"<blank>"}, {"<blank>", "U1:3"}}));
    for (size_t i = 1; i < 5; ++i)
        if (m_items.ChildrenOf(Child(gnd, i)).size() == 2) {
            TreeItem pin = Child(Child(gnd, i), 1);
            EXPECT_EQ(m_items.ImageOf(pin), kDataImageParts);
            // The pin row is there to be read: without a handler it has no menu, no edit and no
            // tip.
            EXPECT_EQ(m_items.HandlerOf(pin), nullptr);
        }
    // The catalog is a local object, so the global pointer is taken back before it goes.
    SetPartCatalog(nullptr);
    m_table->RemoveBlock(part);
}

TEST_F(DataTreeItemsTest, ExternalNetRowsAndToolTableSubmenu)
{
    CExternalNets* nets = CreateExternalNets();
    CExternalNet* a = nets->AppendNet(StringId("A"));
    auto pt = std::make_unique<CExternalNetPt>();
    pt->uniqueId = 7;
    pt->reference = StringId("U1");
    // This flag is what makes a point count as a test point.
    pt->accessFlag1 = true;
    a->AddPt(std::move(pt));
    CNavDataTree t(m_items);
    TreeItem root = t.LoadExternalNets(true);
    TreeHit hit;
    hit.item = Child(root, 0);
    m_items.HandlerOf(hit.item)->OnClick(hit, m_items);
    EXPECT_EQ(Row("Name"), std::string("A"));
    // The properties say "<Not Assigned>" for a net without an internal net, where the tree's
    // label says "<n/a>".
    EXPECT_EQ(Row("Internal Net Name"), std::string("<Not Assigned>"));
    EXPECT_EQ(Row("Point Count"), std::string("1"));
    EXPECT_EQ(Row("Test Point Count"), std::string("1"));
    hit.item = Child(Child(root, 0), 0);
    m_items.HandlerOf(hit.item)->OnClick(hit, m_items);
    EXPECT_EQ(Row("RefDes"), std::string("U1"));
    EXPECT_EQ(Row("Exposure"), std::string("COVERED"));

    m_table->NewNCToolTable("Drills", 1);
    m_table->NewNCToolTable("Mills", 2);
    std::vector<PopupMenuEntry> menu;
    // Adds a single entry whose submenu lists the tables. Their ids count up from the number
    // passed in, so with 40001 the second table gets 40002.
    AddToolTableSubmenu(menu, 40001);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].text, "Change NC Tool Tables");
    ASSERT_EQ(menu[0].subMenu.size(), 2u);
    EXPECT_EQ(menu[0].subMenu[1].id, 40002);
    EXPECT_EQ(menu[0].subMenu[1].text, "Mills");
}

TEST_F(DataTreeItemsTest, ReportedUseChangesReloadBothApertureBranchesOnIdle)
{
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    CNavDataTree t(m_items);
    TreeItem aps = t.LoadApertures();
    t.LoadCustomApertures();
    // D10 is defined but unused at this point, and unused apertures are not listed by default.
    EXPECT_TRUE(m_items.ChildrenOf(aps).empty());
    // Cleared so that the flag tested below can come from nothing but the new flash.
    m_apertures->SetUseCountsChanged(false);
    Flash(Layer(0, "TOP", LT_TOP), 0, 0, 10);
    ASSERT_TRUE(m_apertures->UseCountsChanged());
    // The change was merely noted so far. The idle pass does the reload and takes the flag down,
    // so later passes do not repeat it.
    t.OnIdleUpdate();
    EXPECT_FALSE(m_apertures->UseCountsChanged());
    EXPECT_EQ(m_items.TextOf(aps), "Apertures (1/1)");
    EXPECT_EQ(m_items.ChildrenOf(aps).size(), 1u);
}

}  // namespace

namespace {

// What the navigator's owner runs for the items.
class RecordingHost : public IAnalysisTreeHost {
public:
    void RunCommand(int command) override { commands.push_back(command); }
    bool IsDesignOpen() override { return true; }
    void RunDropCommand(int command) override { drops.push_back(command); }
    std::vector<int> commands, drops;
};

// Adds a round D10 and a rectangle D11, each used by one flash. The round stands for the shapes
// whose angle and mirror cannot be set.
class ApertureItemsTest : public DataTreeTest {
protected:
    void SetUp() override
    {
        DataTreeTest::SetUp();
        m_apertures->SetShape(10, ApShapeRound, 2540, 2540, ApTypeThruHole, -1);
        m_apertures->SetShape(11, ApShapeRectangle, 5080, 2540, ApTypeSMT, -1);
        CLayer* top = Layer(0, "TOP", LT_TOP);
        Flash(top, 0, 0, 10);
        Flash(top, 0, 0, 11);
    }
    CApEventHandler* Ap(TreeItem item) { return dynamic_cast<CApEventHandler*>(m_items.HandlerOf(item)); }
    // The D-code item of a D-code after a fresh load.
    TreeItem DItem(CNavDataTree& t, int d)
    {
        // Loads again before looking, so items a test fetched earlier should not be used after
        // this call. Gives null when the D-code is not listed.
        TreeItem root = t.LoadApertures();
        for (TreeItem c : m_items.ChildrenOf(root))
            if (Ap(c)->DCode() == d)
                return c;
        return nullptr;
    }
};

TEST_F(ApertureItemsTest, AddNewTakesOnlyFreeCodesInRange)
{
    CNavDataTree t(m_items);
    TreeItem root = t.LoadApertures();
    const struct {
        const char* answer;
        bool added;
        // "5" lies below the range and "10000" above it, "10" is taken, "x" is no number, and "25"
        // is free.
        int dcode;
    } cases[] = {{"5", false, 5}, {"10000", false, 10000}, {"10", false, 10}, {"x", false, 0}, {"25", true, 25}};
    for (const auto& c : cases) {
        // Two answers are needed, in this order: the menu entry that adds an aperture, then the
        // text typed into the box.
        HeadlessUiPort().PushMenuAnswer(40003);
        HeadlessUiPort().PushStringAnswer(std::string(c.answer));
        TreeHit hit;
        hit.item = root;
        EXPECT_EQ(Ap(root)->OnContextMenu(hit, m_items), 1);
        // A successful add rebuilds the branch, so the root is asked for again before the next
        // round.
        root = t.RootItem(CNavDataTree::kRootApertures);
        // 0 and 10 are kept out of the lookup: 0 stands for the answer that is no number, and D10
        // exists from the start, so finding it would say nothing.
        EXPECT_EQ(c.added, c.dcode > 0 && c.dcode != 10 && m_apertures->GetAt(c.dcode) != nullptr) << c.answer;
    }
    EXPECT_TRUE(m_apertures->GetAt(25));
    // The refused "10000" did not come in shortened to 1000 either.
    EXPECT_FALSE(m_apertures->GetAt(1000));
    // The new aperture has no use yet, so the branch turns on the display of unused ones.
    // Otherwise it would be missing from the list right after being added.
    EXPECT_TRUE(t.showUnusedApertures);
    EXPECT_EQ(m_items.TextOf(m_items.ChildrenOf(root).back()), "D25: " + FormatCoord(0) + " (0)");
}

// For label edits the beginning returns 0 to allow and 1 to veto, while the end returns 1 when the
// text was taken and 0 when not.
TEST_F(ApertureItemsTest, SizeEditsStoreBothValuesAndShowTheShapesOwn)
{
    CNavDataTree t(m_items);
    TreeItem d10 = DItem(t, 10);
    TreeItem size = Child(d10, 1);
    EXPECT_EQ(Ap(size)->OnBeginLabelEdit({size, std::nullopt}, m_items), 0);
    EXPECT_EQ(Ap(Child(d10, 2))->OnBeginLabelEdit({Child(d10, 2), std::nullopt}, m_items), 1);  // a round's angle
    // No text at all means the edit was cancelled, which counts as not taken.
    EXPECT_EQ(Ap(size)->OnEndLabelEdit({size, std::nullopt}, m_items), 0);
    EXPECT_EQ(Ap(size)->OnEndLabelEdit({size, std::string("nonsense")}, m_items), 0);
    EXPECT_EQ(Ap(size)->OnEndLabelEdit({size, std::string("-1")}, m_items), 0);
    EXPECT_EQ(Ap(size)->OnEndLabelEdit({size, std::string("0.05:0.03")}, m_items), 1);
    const CAperture* ap = m_apertures->GetAt(10);
    // Width and height are given in user units with a colon between them. Both are stored, even
    // though a round's label shows its width alone.
    EXPECT_EQ(ap->GetWidth(), UserToDbUnits(0.05, false));
    EXPECT_EQ(ap->GetHeight(), UserToDbUnits(0.03, false));
    EXPECT_EQ(m_items.TextOf(size), FormatCoord(ap->GetWidth()));
    // Right after the edit the D-code's label is shown without its use count.
    EXPECT_EQ(m_items.TextOf(d10), "D10: " + FormatCoord(ap->GetWidth()));
    EXPECT_TRUE(m_apertures->IsModified());

    TreeItem d11 = DItem(t, 11);
    TreeItem angle = Child(d11, 2);
    EXPECT_EQ(Ap(angle)->OnBeginLabelEdit({angle, std::nullopt}, m_items), 0);
    EXPECT_EQ(Ap(angle)->OnEndLabelEdit({angle, std::string("12.5")}, m_items), 1);
    // 12.5 degrees become 12500 in thousandths of a degree.
    EXPECT_EQ(m_apertures->GetAt(11)->GetRotation(), 12500);
}

TEST_F(ApertureItemsTest, MirrorTypeDrawModeAndShapeMenus)
{
    CNavDataTree t(m_items);
    TreeItem d11 = DItem(t, 11);
    EXPECT_EQ(m_items.TextOf(Child(d11, 3)), "N");
    TreeHit hit;
    // Rows are addressed by position: 3 is the mirror, 4 the type, 5 the draw mode and 0 the
    // shape.
    hit.item = Child(d11, 3);
    HeadlessUiPort().PushMenuAnswer(std::string("Yes"));
    EXPECT_EQ(Ap(hit.item)->OnContextMenu(hit, m_items), 1);
    // A loaded row says "N", but after a choice from the menu the row shows the chosen entry's own
    // text.
    EXPECT_EQ(m_items.TextOf(Child(d11, 3)), "Yes");
    EXPECT_TRUE(m_apertures->GetAt(11)->IsMirrored());
    hit.item = Child(d11, 4);
    HeadlessUiPort().PushMenuAnswer(std::string("Thermal"));
    Ap(hit.item)->OnContextMenu(hit, m_items);
    // Type 2 is set here on purpose, as the change of shape at the end of the test must carry it
    // over.
    EXPECT_EQ(m_apertures->GetAt(11)->GetType(), 2);
    hit.item = Child(d11, 5);
    HeadlessUiPort().PushMenuAnswer(std::string("Scratch"));
    Ap(hit.item)->OnContextMenu(hit, m_items);
    EXPECT_EQ(m_apertures->GetAt(11)->GetNegDrawMode(), 2);
    EXPECT_EQ(m_items.TextOf(Child(d11, 5)), "Scratch");

    // A round's mirror and angle offer no menu.
    TreeItem d10 = DItem(t, 10);
    hit.item = Child(d10, 3);
    // No answer is queued for this one, since no menu is to appear. A queued answer would be left
    // for the next menu.
    EXPECT_EQ(Ap(hit.item)->OnContextMenu(hit, m_items), 0);

    // Shape: a rectangle becomes an oblong, keeping size, type and use count.
    d11 = DItem(t, 11);
    hit.item = Child(d11, 0);
    // The shape entries are chosen by id, which is 40000 plus the number of the shape.
    HeadlessUiPort().PushMenuAnswer(40000 + ApShapeOblong);
    Ap(hit.item)->OnContextMenu(hit, m_items);
    const CAperture* now = m_apertures->GetAt(11);
    // The aperture is asked for again after the change, because the shape belongs to the object in
    // the list and the earlier one need not be the same.
    EXPECT_EQ(now->GetShapeType(), ApShapeOblong);
    EXPECT_EQ(now->GetUseCount(), 1);
    EXPECT_EQ(now->GetType(), 2);
    EXPECT_EQ(m_items.TextOf(Child(d11, 0)), now->GetName());
}

TEST_F(ApertureItemsTest, DoubleClickMakesCurrentAndADragOverTheViewAddsFlashesOffNcLayers)
{
    RecordingHost host;
    CNavDataTree t(m_items);
    t.SetHost(&host);
    TreeItem d11 = DItem(t, 11);
    // Another code is made current first, so that the double-click has something to change.
    GetEnvironment().SetCurrentDcode(10, false);
    EXPECT_EQ(Ap(d11)->OnDblClick({}, m_items), 1);
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 11);
    // The rows below a D-code do not react, and the D-code item alone can be dragged or made
    // current.
    EXPECT_EQ(Ap(Child(d11, 0))->OnDblClick({}, m_items), 0);
    EXPECT_EQ(Ap(d11)->OnBeginDrag({}, m_items), 1);

    GetEnvironment().SetCurrentDcode(10, false);
    EXPECT_TRUE(Ap(d11)->OnDragOverView(nullptr));
    // Entering the view makes D11 current and sends the flash command by the drop route, leaving
    // the ordinary list empty.
    EXPECT_EQ(host.drops, (std::vector<int>{1310}));
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 11);

    Layer(1, "DRILL", LT_NC);
    // With an NC layer active the drag is refused and no further command goes out, so the count
    // stays at 1.
    GetEnvironment().SetActiveLayer(1, false);
    EXPECT_FALSE(Ap(d11)->OnDragOverView(nullptr));
    EXPECT_EQ(host.drops.size(), 1u);

    TreeHit hit;
    hit.item = d11;
    HeadlessUiPort().PushMenuAnswer(std::string("Spreadsheet..."));
    Ap(d11)->OnContextMenu(hit, m_items);
    EXPECT_EQ(host.commands, (std::vector<int>{32860}));
}

}  // namespace

namespace {

// "Select Layers" answering with layers the test names.
class ChoosingLayerWindow : public ILayerSelectWindow {
public:
    bool ShowLayerSelect(CLayerSelectModel& dialog) override
    {
        for (size_t r = 0; r < dialog.Rows().size(); ++r)
            for (int n : layers)
                if (!dialog.Rows()[r].isSet && dialog.Rows()[r].parent < 0 && dialog.Rows()[r].layer == n)
                    dialog.ClickCheck(static_cast<int>(r));
        return true;
    }
    std::vector<int> layers;
};

// Helpers for the layer branch: the typed handler, the text of the latest message box and a
// layer's type row, which is its second child.
class LayerItemsTest : public DataTreeTest {
protected:
    CLayersEventHandler* Ly(TreeItem item) { return dynamic_cast<CLayersEventHandler*>(m_items.HandlerOf(item)); }
    std::string LastMessage() const
    {
        const auto messages = HeadlessUiPort().Messages();
        // Gives an empty text when no message has been shown, so a missing message fails the
        // comparison instead of crashing.
        return messages.empty() ? std::string() : messages.back().request.text;
    }
    TreeItem TypeRow(TreeItem layerItem) { return Child(layerItem, 1); }
};

TEST_F(LayerItemsTest, RenamingShowsTheShortLabelAtOnceAndIsBounded)
{
    Layer(0, "TOP", LT_TOP);
    CNavDataTree t(m_items);
    TreeItem top = Child(t.LoadLayers(), 0);
    TreeItem name = Child(top, 0);
    EXPECT_EQ(Ly(name)->OnBeginLabelEdit({name, std::nullopt}, m_items), 0);
    // The label of the layer itself is put together from number, name and count, so the name is
    // edited in the row below it.
    EXPECT_EQ(Ly(top)->OnBeginLabelEdit({top, std::nullopt}, m_items), 1);
    EXPECT_EQ(Ly(name)->OnEndLabelEdit({name, std::nullopt}, m_items), 0);
    EXPECT_EQ(Ly(name)->OnEndLabelEdit({name, std::string("SIGNAL")}, m_items), 1);
    // The new label comes without the count, which a reload would add again.
    EXPECT_EQ(m_items.TextOf(top), "L1: SIGNAL");
    EXPECT_EQ(Ly(name)->OnEndLabelEdit({name, std::string(400, 'x')}, m_items), 1);
    // A name of 400 characters is accepted but cut to 258.
    EXPECT_EQ(m_table->GetLayer(0)->LyrName.size(), 258u);
}

// The tool-table chooser's window: the row given, then OK; -2 cancels.
class CScriptedToolTableView final : public ISelectToolTableView {
public:
    bool Run(CSelectToolTableDialog& dialog) override
    {
        // Copies what the dialog offers before choosing, so the test can check caption, rows and
        // preselection after the dialog is gone.
        caption = dialog.Caption();
        rows = dialog.Rows();
        firstRow = dialog.SelectedRow();
        if (answer == -2)
            return false;
        dialog.SelectRow(answer);
        return true;
    }
    int answer = 0;
    std::string caption;
    std::vector<std::string> rows;
    int firstRow = -1;
};

// Goes through the dialog on its own first, then through the type change that depends on it:
// without a table chosen, the layer must keep its old type.
TEST_F(LayerItemsTest, ANewNcLayerTakesTheToolTableChosenAndNoneRefusesTheChange)
{
    // without tool tables the chooser has no row and chooses none
    {
        CSelectToolTableDialog empty(*m_table, "Pick");
        EXPECT_EQ(empty.Caption(), "Pick");
        EXPECT_TRUE(empty.Rows().empty());
        EXPECT_EQ(empty.SelectedRow(), -1);
        EXPECT_EQ(empty.Chosen(), nullptr);
    }
    INcToolTable* drills = m_table->NewToolTableEntry("Drills", 0);
    INcToolTable* routs = m_table->NewToolTableEntry("Routs", 0);
    ASSERT_TRUE(drills && routs);
    CSelectToolTableDialog dialog(*m_table);
    EXPECT_EQ(dialog.Caption(), "Select Tool Table");
    EXPECT_EQ(dialog.Rows(), (std::vector<std::string>{"Drills", "Routs"}));
    // The first row is preselected, so OK without a choice takes the first table.
    EXPECT_EQ(dialog.Chosen(), drills);
    // A row beyond the end leaves nothing chosen, and the pointer is null.
    dialog.SelectRow(5);
    EXPECT_EQ(dialog.Chosen(), nullptr);

    CLayer* cut = Layer(0, "CUT", LT_DRAWING);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadLayers();
    TreeItem row = TypeRow(Child(root, 0));
    // no window: the list dialog asks, and Cancel leaves the layer as it was
    EXPECT_FALSE(Ly(row)->ChangeType(m_items, row, LT_NC));
    EXPECT_EQ(LastMessage(), "NC Tool Table must be specified when creating an NC layer!");
    EXPECT_EQ(cut->Type, LT_DRAWING);
    ASSERT_FALSE(HeadlessUiPort().ListDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().ListDialogs().back().caption, "Select Tool Table");

    CScriptedToolTableView view;
    SetSelectToolTableView(&view);
    // Row 1 is "Routs". Picking the row that is not preselected shows that the choice is what
    // reaches the layer.
    view.answer = 1;
    root = t.LoadLayers();
    row = TypeRow(Child(root, 0));
    EXPECT_TRUE(Ly(row)->ChangeType(m_items, row, LT_NC));
    // The view is a local object, so it is taken out as soon as the change is done.
    SetSelectToolTableView(nullptr);
    EXPECT_EQ(view.rows, (std::vector<std::string>{"Drills", "Routs"}));
    EXPECT_EQ(view.firstRow, 0);
    EXPECT_EQ(cut->Type, LT_NC);
    EXPECT_EQ(cut->GetToolTableEntry(), routs);
}

// Parts whose paste and mask links are kept by layer kind, each change noted.
class LinkedPartsCatalog : public CNullPartCatalog {
public:
    bool AnyPadLinked(const CPartBlock&, int layerKind) override { return linked.count(layerKind) != 0; }
    // The kind passed in is the one the links were kept under, and the note writes the layer by
    // its index, so the first layer is "L0".
    void ClearPadLinks(CPartBlock&, int layerKind, CLayer* layer) override
    {
        linked.erase(layerKind);
        notes.push_back("clear " + std::to_string(layerKind) + " L" + std::to_string(layer ? layer->GetNumber() : -1));
    }
    void LinkPads(CPartBlock&, CLayer* layer) override
    {
        // Reads the layer's type at the moment of the call. The note therefore tells whether the
        // type had already been changed when the pads were linked.
        linked.insert(layer->Type);
        notes.push_back("link L" + std::to_string(layer->GetNumber()) + " as " + std::to_string(layer->Type));
    }
    bool IsNotThruHole(const CPartBlock&) override { return true; }
    std::set<int> linked;
    std::vector<std::string> notes;
};

// Clearing must use the old type and linking the new one. The notes for Paste Top to Mask Top
// prove the order: "clear 9 L0" first, then "link L0 as 7".
TEST_F(LayerItemsTest, AMaskOrPasteTypeChangeMovesOrDeletesThePartsReferences)
{
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    CLayer* paste = Layer(0, "PASTE", LT_PASTE_TOP);
    Flash(paste, 0, 0, 10);
    auto* part = new CPartBlock(m_table.get());
    part->Id = 1;
    part->RefDes = "U1";
    part->Top = false;  // the top side holds no part: no unassociation warning for Top
    m_table->RegisterBlock(part);
    LinkedPartsCatalog catalog;
    // The catalog starts with links for the paste type, so the first change finds parts that refer
    // to the layer.
    catalog.linked = {LT_PASTE_TOP};
    SetPartCatalog(&catalog);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadLayers();
    // Looks the row up on each use, since a change may have rebuilt the items.
    auto change = [&](int type) { return Ly(TypeRow(Child(root, 0)))->ChangeType(m_items, TypeRow(Child(root, 0)), type); };
    // The cases form a chain in which each one starts from the type the one before left. The
    // declined case leaves Paste Top, so the next starts there again. Mask to silk drops the
    // links, and so the last change has nothing to ask about.
    struct Case {
        int from, to;
        int answer;
        const char* warning;
        bool changed;
        std::vector<std::string> notes;
    } cases[] = {
        // declined: nothing changes
        {LT_PASTE_TOP, LT_MASK_TOP, IdCancel, "Paste/Mask data references in parts will be updated.", false, {}},
        {LT_PASTE_TOP, LT_MASK_TOP, IdOk, "Paste/Mask data references in parts will be updated.", true,
         {"clear 9 L0", "link L0 as 7"}},
        {LT_MASK_TOP, LT_SILK_TOP, IdOk, "Paste/Mask data references in parts will be deleted.", true, {"clear 7 L0"}},
        // no part refers to it any more: no question; a paste type links again
        {LT_SILK_TOP, LT_PASTE_BOT, IdOk, nullptr, true, {"link L0 as 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        ASSERT_EQ(paste->Type, c.from);
        catalog.notes.clear();
        const size_t before = HeadlessUiPort().Messages().size();
        // An answer is queued just for the cases that ask. One left over would be taken by the
        // next question.
        if (c.warning)
            HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(change(c.to), c.changed);
        EXPECT_EQ(paste->Type, c.changed ? c.to : c.from);
        if (c.warning) {
            ASSERT_EQ(HeadlessUiPort().Messages().size(), before + 1);
            EXPECT_EQ(LastMessage(), c.warning);
            EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Confirm");
        } else {
            EXPECT_EQ(HeadlessUiPort().Messages().size(), before);
        }
        // A declined change must leave the parts alone as well, so its list of notes is empty.
        EXPECT_EQ(catalog.notes, c.notes);
    }
    SetPartCatalog(nullptr);
    m_table->RemoveBlock(part);
}

TEST_F(LayerItemsTest, TypeChangesMarkTheNetlistAndVScoreTakesOnlyStraightLines)
{
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    CLayer* top = Layer(0, "TOP", LT_TOP);
    Flash(top, 0, 0, 10);
    CLayer* cut = Layer(1, "CUT", LT_DRAWING);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadLayers();

    // Top to Mask Bot: neither type has a low bit, the netlist goes out of date all the same.
    m_table->netsOutOfDate = 0;
    EXPECT_TRUE(Ly(TypeRow(Child(root, 0)))->ChangeType(m_items, TypeRow(Child(root, 0)), LT_MASK_BOT));
    EXPECT_EQ(m_table->netsOutOfDate, 1);
    EXPECT_EQ(top->Type, LT_MASK_BOT);
    EXPECT_EQ(m_items.TextOf(TypeRow(Child(root, 0))), "Mask Bot");
    // A flash layer cannot become NC.
    EXPECT_FALSE(Ly(TypeRow(Child(root, 0)))->ChangeType(m_items, TypeRow(Child(root, 0)), LT_NC));
    EXPECT_EQ(LastMessage(), "Layer types not compatible!");

    // A diagonal line. It cannot become a V-Score, and the layer must keep its type after the
    // refusal.
    Draw(cut, {0, 0}, {1000, 1000});
    root = t.LoadLayers();
    EXPECT_FALSE(Ly(TypeRow(Child(root, 1)))->ChangeType(m_items, TypeRow(Child(root, 1)), LT_VSCORE));
    EXPECT_EQ(LastMessage(), "Unable to convert to V-Score, incompatible data!");
    EXPECT_EQ(cut->Type, LT_DRAWING);

    // Empties the layer, so the rectangle below is the sole item the next conversion has to deal
    // with.
    cut->Clear(false);
    cut->Init(false);
    CDbPoly rect(0, 0, 2000, 1000);
    rect.SetDCode(10);
    ASSERT_TRUE(cut->AddItem(&rect, SLOT_INDEXED, false, false));
    root = t.LoadLayers();
    ASSERT_TRUE(Ly(TypeRow(Child(root, 1)))->ChangeType(m_items, TypeRow(Child(root, 1)), LT_VSCORE));
    EXPECT_EQ(cut->CountItems(false, ITEM_POLY), 0);
    // The rectangle polygon is gone and its four edges have taken its place as lines.
    EXPECT_EQ(cut->CountItems(false, ITEM_DRAW), 4);
    for (int64_t i = 0; i < cut->GetSlotCount(); ++i) {
        const CItemSlot* slot = cut->GetSlot(i);
        // A slot may be missing or hold a deleted item, such as the polygon that was replaced, so
        // those are passed over.
        if (!slot || !slot->HasLiveItem())
            continue;
        // Each new line needs both marks, the flag on the item and the "^VCUT" property.
        EXPECT_TRUE(slot->item->HasFlag(IF_VSCORE));
        ASSERT_TRUE(slot->item->GetPropertyList());
        EXPECT_TRUE(slot->item->GetPropertyList()->Find(StringId("^VCUT")));
    }
    // A V-Score layer holding data takes no other type.
    root = t.LoadLayers();
    EXPECT_FALSE(Ly(TypeRow(Child(root, 1)))->ChangeType(m_items, TypeRow(Child(root, 1)), LT_DRAWING));
    EXPECT_EQ(LastMessage(), "Layer types not compatible!");
}

TEST_F(LayerItemsTest, AnExternalNetLayerStaysWhileNlcErrorsExist)
{
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    CLayer* ext = Layer(0, "EXT", LT_EXTERNAL_NET);
    Flash(ext, 0, 0, 10);
    // Stands in for the result of a netlist comparison. The list's name is what the check on the
    // layer is meant to find.
    auto* list = new CAnalysisErrorList();
    list->name = StringId("NLC");
    CAnalysisError* e = CreateAnalysisError(104);
    e->AssignNewId();
    list->Append(e);
    AnalysisResults().lists.push_back(list);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadLayers();
    TreeItem item = Child(root, 0);
    // The key record names no item and nothing is selected, so there is nothing to delete and the
    // key is not handled.
    EXPECT_EQ(Ly(item)->OnKeyDown({0, nullptr, kTreeKeyDelete}, m_items), 0);  // no caret
    m_items.Select(item);
    // Again no item in the record, but now the selected one is used. Handled means that the key
    // was dealt with, although the deletion itself is refused.
    EXPECT_EQ(Ly(item)->OnKeyDown({0, nullptr, kTreeKeyDelete}, m_items), 1);
    EXPECT_EQ(LastMessage(),
              "External Net layer can't be deleted while NLC Analysis errors exist.\nDelete existing Analysis errors and try "
              "again.");
    EXPECT_EQ(m_items.ChildrenOf(root).size(), 1u);
    EXPECT_FALSE(ext->IsEmpty(true));

    // Without the errors it goes after the question.
    AnalysisResults().lists.clear();
    delete list;
    HeadlessUiPort().PushAnswer(IdYes);
    // This record names the item itself.
    EXPECT_EQ(Ly(item)->OnKeyDown({-1, item, kTreeKeyDelete}, m_items), 1);
    EXPECT_EQ(LastMessage(), "Are you sure?");
    EXPECT_TRUE(m_items.ChildrenOf(root).empty());
    // The item is gone from the branch and the layer's data is gone as well, since a layer without
    // name and data is not listed.
    EXPECT_TRUE(ext->IsEmpty(true));
}

// Three targets are chosen in one run. The copies are numbered in the order of the layers, not by
// layer number.
TEST_F(LayerItemsTest, CopyToNamesTheUnusedLayersByCount)
{
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    Flash(Layer(0, "X", LT_TOP), 0, 0, 10);
    ChoosingLayerWindow window;
    window.layers = {3, 4, 5};
    SetLayerSelectWindow(&window);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadLayers();
    TreeHit hit;
    hit.item = Child(root, 0);
    HeadlessUiPort().PushMenuAnswer(std::string("Copy To..."));
    EXPECT_EQ(Ly(hit.item)->OnContextMenu(hit, m_items), 1);
    SetLayerSelectWindow(nullptr);
    for (int n = 3; n <= 5; ++n) {
        // Layers 3 to 5 get the numbers 1 to 3, so layer 3 is "Copy 1 of X".
        EXPECT_EQ(m_table->GetLayer(n)->LyrName, "Copy " + std::to_string(n - 2) + " of X");
        EXPECT_EQ(m_table->GetLayer(n)->Type, LT_TOP);
        // ITEM_LIST_END in place of a kind counts items of whatever kind.
        EXPECT_EQ(m_table->GetLayer(n)->CountItems(false, ITEM_LIST_END), 1);
    }
}

// Shift held, or nothing held.
class HeldKeys final : public IUserInput {
public:
    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG&) override { return false; }
    bool PeekDrawingWindowKey(tagINPUTMSG&) override { return false; }
    void RemoveDrawingWindowKey() override {}
    unsigned ModifierKeys() override { return keys; }
    unsigned keys = 0;
};

// Adds undo recording and the simulated Shift key to the layer tests. Both objects are members of
// this class, so they are taken out of the globals before the base class tears down.
class LayerDropTest : public LayerItemsTest {
protected:
    void SetUp() override
    {
        LayerItemsTest::SetUp();
        // The recorder has to be in place and undo switched on before ResetUndo can start the
        // stack that the tests count on.
        SetUndoRecorder(&m_recorder);
        SetUserInput(&m_keys);
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        ASSERT_TRUE(ResetUndo());
        m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    }
    void TearDown() override
    {
        SetUserInput(nullptr);
        SetUndoRecorder(nullptr);
        LayerItemsTest::TearDown();
    }
    // Drops layer item from onto layer item to (positions in the branch), Shift held or not.
    void DropLayer(CNavDataTree& t, size_t from, size_t to, bool shift)
    {
        TreeItem root = t.LoadLayers();
        TreeItem dragged = Child(root, from), target = Child(root, to);
        // The key counts as held during the drop alone and is released right after, so the next
        // action of the test runs without it.
        m_keys.keys = shift ? kHotKeyShift : 0;
        // Asks before dropping, as the tree does, so a drop that the rule forbids fails here and
        // not in the drop itself.
        ASSERT_TRUE(m_items.HandlerOf(target)->CanDrop(dragged, m_items));
        m_items.HandlerOf(target)->OnDrop(dragged, m_items);
        m_keys.keys = 0;
    }

    CUndoRecorder m_recorder;
    HeldKeys m_keys;
};

TEST_F(LayerDropTest, WithoutShiftTheLayerMovesAndItsSetFollows)
{
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int n = 0; n < 5; ++n)
        Flash(Layer(n, names[n], LT_TOP), n * 100, 0, 10);
    CLayerSet* set = m_table->GetLayerSets()->Create(LSK_NORMAL, "S");
    set->AddLayer(1);
    set->AddLayer(2);
    CNavDataTree t(m_items);
    // B moves from position 1 to 4, and C, D and E each move up by one.
    DropLayer(t, 1, 4, false);
    std::vector<std::string> order;
    for (int n = 0; n < 5; ++n)
        order.push_back(m_table->GetLayer(n)->LyrName);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "C", "D", "E", "B"}));
    // The set held B and C as layers 1 and 2. It now names 4 and 1: the same layers in the same
    // order at their new places.
    EXPECT_EQ(set->Members(), (std::vector<int>{4, 1}));
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    EXPECT_EQ(m_items.TextOf(Child(t.RootItem(CNavDataTree::kRootLayers), 4)), "L5: B (1)");
}

TEST_F(LayerDropTest, WithShiftTheItemsAreCopiedInOneFrameThatUndoTakesAway)
{
    CLayer* x = Layer(0, "X", LT_BOTTOM);
    Flash(x, 0, 0, 10);
    Flash(x, 500, 0, 10);
    CNavDataTree t(m_items);
    // The target is an unused layer, which has an item to drop on just because of this option.
    t.showUnusedLayers = true;
    const int frames = GetUndoCount();
    DropLayer(t, 0, 3, true);
    CLayer* copy = m_table->GetLayer(3);
    EXPECT_EQ(copy->LyrName, "Copy of X");
    EXPECT_EQ(copy->Type, LT_BOTTOM);
    EXPECT_EQ(copy->CountItems(false, ITEM_LIST_END), 2);
    EXPECT_EQ(x->CountItems(false, ITEM_LIST_END), 2);
    // Name, type and two items changed, yet a single frame was added.
    ASSERT_EQ(GetUndoCount(), frames + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Copy Layer");
    UndoLast(false);
    EXPECT_EQ(copy->CountItems(false, ITEM_LIST_END), 0);
    // Undo empties the target but must leave the source as it was, since Shift copies and does not
    // move.
    EXPECT_EQ(x->CountItems(false, ITEM_LIST_END), 2);
}

TEST_F(LayerDropTest, PassiveFlashesTakeTheMarkInOneFrameAndMoveBetweenGroups)
{
    CLayer* sub = Layer(2, "RES", LT_PASSIVE_SUB);
    Flash(sub, 2540, 0, 10);
    Flash(sub, 5080, 0, 10);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadEmbeddedPassives();
    // Below the layer's entry, children 2, 3 and 4 are the valid, the invalid and the plain group.
    TreeItem entry = Child(root, 0);
    auto ep = [&](TreeItem item) { return dynamic_cast<CEPEventHandler*>(m_items.HandlerOf(item)); };
    TreeItem plain = Child(entry, 4);
    ASSERT_EQ(m_items.ChildrenOf(plain).size(), 2u);

    // One flash: marked in its own frame; without links it moves to the invalid ones.
    TreeItem first = Child(plain, 0);
    const int frames = GetUndoCount();
    CDbItem* flash = ep(first)->MarkAsEmbeddedPassive();
    ASSERT_TRUE(flash);
    EXPECT_TRUE(flash->HasFlag(IF_EMBEDDED_PASSIVE));
    ASSERT_EQ(GetUndoCount(), frames + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Mark As Embedded Passive");
    // Marking changes the flash, and this call then moves its item to the group that now fits.
    t.UpdateEmbeddedPassive(*sub, *flash);
    EXPECT_EQ(Texts(Child(entry, 3)), (std::vector<std::string>{"???"}));
    EXPECT_EQ(Texts(Child(Child(entry, 3), 0)), (std::vector<std::string>{FormatCoord(2540) + ":" + FormatCoord(0)}));
    EXPECT_EQ(Texts(plain), (std::vector<std::string>{FormatCoord(5080) + ":" + FormatCoord(0)}));
    // the same update again changes nothing
    t.UpdateEmbeddedPassive(*sub, *flash);
    EXPECT_EQ(m_items.ChildrenOf(Child(entry, 3)).size(), 1u);
    EXPECT_EQ(m_items.ChildrenOf(plain).size(), 1u);

    // The rest of the layer in one frame; with every flash marked a second run changes no item.
    EXPECT_EQ(ep(entry)->MarkAllAsEmbeddedPassive(), 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Mark All As Embedded Passive");
    EXPECT_EQ(sub->CountItems(false, ITEM_LIST_END), 2);
    const int afterAll = GetUndoCount();
    EXPECT_EQ(ep(entry)->MarkAllAsEmbeddedPassive(), 0);
    EXPECT_EQ(GetUndoCount(), afterAll);  // an empty frame is not kept
    // Takes back the frame of the whole layer and not the single mark made before it, so one of
    // the two flashes stays marked.
    UndoLast(false);
    int marked = 0;
    for (int64_t i = 0; i < sub->GetSlotCount(); ++i)
        if (CItemSlot* slot = sub->GetSlot(i); slot && slot->HasLiveItem())
            marked += slot->item->HasFlag(IF_EMBEDDED_PASSIVE) ? 1 : 0;
    EXPECT_EQ(marked, 1);

    // Zoom: the flash with 0.05 inch around it; a flash that is gone does nothing.
    TreeItem invalidFlash = Child(Child(entry, 3), 0);
    ASSERT_TRUE(ep(invalidFlash)->ZoomToItem());
    const TRct<int> box = ep(invalidFlash)->GetFlash()->GetExtents();
    const TRct<int> window = ViewStateRecord().window;
    // 0.05 inch is 127000 database units. The window may be larger than asked for, so the edges
    // are checked as limits and the centre exactly.
    EXPECT_LE(window.x1, box.x1 - 127000);
    EXPECT_GE(window.x2, box.x2 + 127000);
    EXPECT_LE(window.y1, box.y1 - 127000);
    EXPECT_GE(window.y2, box.y2 + 127000);
    EXPECT_EQ((window.x1 + window.x2) / 2, 2540);
    EXPECT_EQ((window.y1 + window.y2) / 2, 0);
    // The item stays in the tree although its flash is deleted. The handler has to notice this and
    // return false or null without touching the flash.
    sub->DeleteItem(ep(invalidFlash)->GetFlash(), false, true, true);
    EXPECT_FALSE(ep(invalidFlash)->ZoomToItem());
    EXPECT_EQ(ep(invalidFlash)->MarkAsEmbeddedPassive(), nullptr);
}

// Two copies made from one choice share a frame, so one undo empties both targets.
TEST_F(LayerDropTest, UndoingCopyToTakesTheCopiesAway)
{
    Flash(Layer(0, "X", LT_TOP), 0, 0, 10);
    ChoosingLayerWindow window;
    window.layers = {3, 4};
    SetLayerSelectWindow(&window);
    CNavDataTree t(m_items);
    TreeHit hit;
    hit.item = Child(t.LoadLayers(), 0);
    HeadlessUiPort().PushMenuAnswer(std::string("Copy To..."));
    EXPECT_EQ(Ly(hit.item)->OnContextMenu(hit, m_items), 1);
    SetLayerSelectWindow(nullptr);
    EXPECT_EQ(m_table->GetLayer(3)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Copy Layer(s)");
    UndoLast(false);
    EXPECT_EQ(m_table->GetLayer(3)->CountItems(false, ITEM_LIST_END), 0);
    EXPECT_EQ(m_table->GetLayer(4)->CountItems(false, ITEM_LIST_END), 0);
}

TEST_F(LayerDropTest, RefusedCopiesAndCompositeDrops)
{
    // Flashes onto an NC layer holding data: refused, nothing recorded.
    Flash(Layer(0, "TOP", LT_TOP), 0, 0, 10);
    // The NC layer needs an item of its own here, as the refusal depends on what it holds.
    CLayer* nc = Layer(1, "NC", LT_NC);
    CDbDraw mark({0, 0}, {100, 0}, 10);
    ASSERT_TRUE(nc->AddItem(&mark, 0, false, false));
    CNavDataTree t(m_items);
    t.showUnusedLayers = true;
    const int frames = GetUndoCount();
    DropLayer(t, 0, 1, true);
    EXPECT_EQ(LastMessage(), "Layer types not compatible!");
    EXPECT_EQ(nc->CountItems(false, ITEM_LIST_END), 1);
    // The check comes before anything is recorded, so the refused copy leaves no empty frame
    // behind.
    EXPECT_EQ(GetUndoCount(), frames);
    EXPECT_EQ(m_table->GetLayer(0)->LyrName, "TOP");  // no move either

    // A composite set dropped on an empty layer becomes its polygons there.
    CLayerSet* comp = m_table->GetLayerSets()->Create(LSK_COMPOSITE, "C1");
    CLayer* dark = Layer(2, "DARK", LT_COMPOSITE);
    Flash(dark, 0, 0, 10);
    // The member layer points back to its set through Key, next to being listed in the set itself.
    dark->Key = static_cast<int>(comp->id);
    dark->Polarity = 1;
    comp->AddLayer(2);
    // All layers are listed, so index 3 is the fourth layer, which has neither name nor data.
    TreeItem target = Child(t.LoadLayers(), 3);
    TreeItem set = Child(t.LoadComposites(), 0);
    ASSERT_TRUE(m_items.HandlerOf(target)->CanDrop(set, m_items));
    m_items.HandlerOf(target)->OnDrop(set, m_items);
    EXPECT_GT(m_table->GetLayer(3)->CountItems(false, ITEM_POLY), 0);
}

// A drawing made of one circle. A custom aperture built from it is as wide as the circle:
// Disc(300) gives a width of 300.
CGraphic Disc(int diameter)
{
    auto* c = new tagADCIRCLE;
    c->diameter = diameter;
    return CGraphic(c);
}

// The picker's window: each run selects the rows given for it, in the order given, and ends
// with OK; without rows left it cancels.
class CScriptedCustomApPicker final : public ICustomApPickerView {
public:
    bool Run(COpenCustomApDialog& dialog) override
    {
        if (answers.empty())
            return false;
        // Takes the front entry and removes it, so each run of the dialog uses up one list of
        // rows.
        const std::vector<int> rows = answers.front();
        answers.erase(answers.begin());
        // Clears whatever the dialog preselected, so that the rows given by the test are the whole
        // selection.
        for (size_t r = 0; r < dialog.Rows().size(); ++r)
            dialog.SetSelected(static_cast<int>(r), false);
        for (int r : rows)
            dialog.SetSelected(r, true);
        // The dialog's title tells saving from loading, which the test checks after each run.
        verbs.push_back(dialog.Title());
        return dialog.Ok();
    }
    std::vector<std::vector<int>> answers;
    std::vector<std::string> verbs;
};

// Adds the scripted picker, plus lookups by name. Items have to be looked up again after each
// action that rebuilds the branch, so the tests ask for them by name each time.
class CustomApItemsTest : public LayerItemsTest {
protected:
    void SetUp() override
    {
        LayerItemsTest::SetUp();
        SetCustomApPickerView(&m_picker);
    }
    void TearDown() override
    {
        SetCustomApPickerView(nullptr);
        LayerItemsTest::TearDown();
    }
    CScriptedCustomApPicker m_picker;
    // The definition item of that name (null when the branch lists none).
    TreeItem Definition(CNavDataTree& t, const std::string& name)
    {
        for (TreeItem c : m_items.ChildrenOf(t.RootItem(CNavDataTree::kRootCustomApertures)))
            if (m_items.TextOf(c).rfind(name + " (", 0) == 0)
                return c;
        return nullptr;
    }
    CCustomApEventHandler* Ca(TreeItem item) { return dynamic_cast<CCustomApEventHandler*>(m_items.HandlerOf(item)); }
    std::vector<std::string> DefinitionNames(const CApertureList& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCustomApCount(); ++i)
            if (const CCustomAp* d = list.GetCustomApAt(i); d && !d->IsFree())
                out.push_back(d->name);
        return out;
    }
};

TEST_F(CustomApItemsTest, RenamesRefuseBlanksLeadingDigitsAndTakenNames)
{
    m_apertures->AddCustomAp("PAD", Disc(100), -1);
    m_apertures->AddCustomAp("RING", Disc(200), -1);
    CNavDataTree t(m_items);
    // Neither definition is used by an aperture, so without this option the branch would list none
    // of them.
    t.showUnusedCustomAps = true;
    t.LoadCustomApertures();
    TreeItem pad = Definition(t, "PAD");
    ASSERT_TRUE(pad);
    EXPECT_EQ(Ca(pad)->OnBeginLabelEdit({pad, std::nullopt}, m_items), 0);
    struct Case {
        const char* text;
        int result;
        const char* message;
    } cases[] = {
        {"A B", 0, "Spaces not allowed in name."},
        {"9PAD", 0, "Numbers not allowed as first character in name."},
        {"RING", 0, "Custom aperture name \"RING\" already in use."},
        {"pad", 1, nullptr},
        {"", 1, nullptr},
    };
    for (const Case& c : cases) {
        const size_t before = HeadlessUiPort().Messages().size();
        EXPECT_EQ(Ca(pad)->OnEndLabelEdit({pad, std::string(c.text)}, m_items), c.result) << c.text;
        if (c.message)
            EXPECT_EQ(LastMessage(), c.message);
        else
            EXPECT_EQ(HeadlessUiPort().Messages().size(), before) << c.text;
        // Checked after every case: neither a refusal nor an edit that changes nothing may touch
        // the stored names.
        EXPECT_EQ(DefinitionNames(*m_apertures), (std::vector<std::string>{"PAD", "RING"})) << c.text;
    }
    EXPECT_EQ(Ca(pad)->OnEndLabelEdit({pad, std::string("PAD2")}, m_items), 1);
    EXPECT_EQ(DefinitionNames(*m_apertures), (std::vector<std::string>{"PAD2", "RING"}));
}

TEST_F(CustomApItemsTest, CopiesNeedAFreeNameAndUsedDefinitionsStay)
{
    const int pad = m_apertures->AddCustomAp("PAD", Disc(100), -1);
    // D20 makes PAD a used definition, so it is listed without the option for unused ones and
    // cannot be deleted.
    m_apertures->SetShape(20, ApShapeCustom, 0, 0, ApTypeThruHole, pad);
    CNavDataTree t(m_items);
    t.LoadCustomApertures();
    TreeItem item = Definition(t, "PAD");
    ASSERT_TRUE(item);
    // Takes the new name and the definition to copy from, and returns the new definition's index.
    EXPECT_GE(Ca(item)->AddDefinition("Copy_of_PAD", pad), 0);
    const CCustomAp* copy = m_apertures->GetCustomApAt(m_apertures->FindCustomAp("Copy_of_PAD"));
    ASSERT_TRUE(copy && copy->graphic);
    // Compares the drawings by content, so the copy has to have the same shape and not merely some
    // shape.
    EXPECT_EQ(*copy->graphic, *m_apertures->GetCustomApAt(pad)->graphic);
    // The copy is unused, so the option is switched on to make it visible at once.
    EXPECT_TRUE(t.showUnusedCustomAps);
    // The branch was rebuilt: the second copy comes from the new item.
    item = Definition(t, "PAD");
    TreeHit hit;
    hit.item = item;
    // The menu suggests the same name, "Copy_of_PAD", and now finds it taken.
    HeadlessUiPort().PushMenuAnswer(std::string("Copy"));
    EXPECT_EQ(Ca(item)->OnContextMenu(hit, m_items), 1);
    EXPECT_EQ(LastMessage(), "Custom aperture name \"Copy_of_PAD\" already in use.");
    EXPECT_EQ(DefinitionNames(*m_apertures), (std::vector<std::string>{"PAD", "Copy_of_PAD"}));

    // PAD is used by D20: refused; the copy is not.
    item = Definition(t, "PAD");
    EXPECT_FALSE(Ca(item)->Delete());
    EXPECT_NE(LastMessage().find("\" is being used by one or more apertures."), std::string::npos);
    EXPECT_GE(m_apertures->FindCustomAp("PAD"), 0);
    // No aperture uses the copy, so it goes, and the root's count falls back to 1/1.
    EXPECT_TRUE(Ca(Definition(t, "Copy_of_PAD"))->Delete());
    EXPECT_EQ(DefinitionNames(*m_apertures), (std::vector<std::string>{"PAD"}));
    EXPECT_EQ(m_items.TextOf(t.RootItem(CNavDataTree::kRootCustomApertures)), "Custom Apertures (1/1)");
}

TEST_F(CustomApItemsTest, ScaleAsksAgainBelowZeroAndTheAperturesFollow)
{
    const int pad = m_apertures->AddCustomAp("PAD", Disc(100), -1);
    m_apertures->SetShape(20, ApShapeCustom, 0, 0, ApTypeThruHole, pad);
    CNavDataTree t(m_items);
    t.LoadCustomApertures();
    const int width = m_apertures->GetCustomApAt(pad)->GetWidth();
    ASSERT_GT(width, 0);
    // Declined at the question: nothing changes.
    HeadlessUiPort().PushStringAnswer(std::string("-1"));
    // The "-1" brings a warning and the question again, so a second text is needed. The No then
    // answers whether to scale at all.
    HeadlessUiPort().PushStringAnswer(std::string("3"));
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(Ca(Definition(t, "PAD"))->Scale());
    // The last message is the question that was declined, and the warning stands just before it.
    EXPECT_EQ(HeadlessUiPort().Messages().at(HeadlessUiPort().Messages().size() - 2).request.text, "Scale too small!");
    EXPECT_EQ(m_apertures->GetCustomApAt(pad)->GetWidth(), width);
    HeadlessUiPort().PushStringAnswer(std::string("2"));
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(Ca(Definition(t, "PAD"))->Scale());
    EXPECT_EQ(m_apertures->GetCustomApAt(pad)->GetWidth(), 2 * width);
    // D20 takes its size from the definition, so its width has to double along with it.
    EXPECT_EQ(m_apertures->GetAt(20)->GetWidth(), 2 * width);
}

TEST_F(CustomApItemsTest, LibrariesKeepBothNamesAndAFailedSaveLeavesTheOldFile)
{
    m_apertures->AddCustomAp("PAD", Disc(100), -1);
    m_apertures->AddCustomAp("RING", Disc(200), -1);
    CNavDataTree t(m_items);
    t.showUnusedCustomAps = true;
    TreeItem root = t.LoadCustomApertures();
    const std::string path = m_folder.Path() + "/lib.pxlb";
    HeadlessUiPort().PushFileAnswer(path);
    // The rows are selected in reverse order, and both definitions go into the file.
    m_picker.answers.push_back({1, 0});
    // -1 names no single definition, so the picker asks which ones to save.
    ASSERT_TRUE(Ca(root)->SaveToLibrary(-1));
    EXPECT_EQ(m_picker.verbs.back(), "Select Custom Apertures to Save");
    std::string text;
    {
        auto file = CApTextFile::Open(path);
        ASSERT_TRUE(file);
        std::string line;
        while (file->ReadLine(line))
            text += line + "\n";
    }
    EXPECT_EQ(text.rfind("$CustomApertureData\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 5), "$End\n");

    // A design that holds one of the names: that one comes in renamed.
    CApertureList* mine = m_table->GetApertureList();
    // Deletes from the end, so that a deletion cannot change the indexes still to be visited.
    for (int i = mine->GetCustomApCount() - 1; i >= 0; --i)
        mine->DeleteCustomAp(i);
    mine->AddCustomAp("PAD", Disc(300), -1);
    root = t.LoadCustomApertures();
    HeadlessUiPort().PushFileAnswer(path);
    m_picker.answers.push_back({0, 1});
    EXPECT_EQ(Ca(root)->LoadFromLibrary(), 2);
    EXPECT_EQ(m_picker.verbs.back(), "Select Custom Apertures to Load");
    // The design's own PAD stays and the one from the library comes in as "PADN1". RING was free
    // and keeps its name.
    EXPECT_EQ(DefinitionNames(*mine), (std::vector<std::string>{"PAD", "PADN1", "RING"}));
    EXPECT_EQ(mine->GetCustomApAt(mine->FindCustomAp("PAD"))->GetWidth(), 300);

    // A library that cannot be written: a warning, and the old file stays whole.
    const std::string blocked = m_folder.Path() + "/missing/lib.pxlb";
    HeadlessUiPort().PushFileAnswer(blocked);
    m_picker.answers.push_back({0});
    EXPECT_FALSE(Ca(root)->SaveToLibrary(-1));
    EXPECT_EQ(LastMessage().rfind("Can't open " + blocked, 0), 0u);

    // A design file is replaced only after a Yes.
    const std::string design = m_folder.Path() + "/job.prdx";
    {
        // A few header lines are enough for the file to be recognised as a design.
        std::FILE* f = std::fopen(design.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("$Header\n$Program Pradelix\n$Environment\n", f);
        std::fclose(f);
    }
    HeadlessUiPort().PushFileAnswer(design);
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(Ca(root)->SaveToLibrary(-1));
    EXPECT_NE(LastMessage().find("is a Pradelix design file."), std::string::npos);
    auto kept = CApTextFile::Open(design);
    ASSERT_TRUE(kept);
    std::string first;
    ASSERT_TRUE(kept->ReadLine(first));
    // The first line is still the one written above, so the declined save did not touch the file.
    EXPECT_EQ(first, "$Header");
}


constexpr const char* kNoForlane =
    "Could not start \"Forlane\" application.\n\nThis application must reside in the Programs sub folder.";

// Edits go through the item's own link; no editor program lies beside the tests, so after the
// start's warning the stand-in editor is started on that link as the start would.
class CustomApEditTest : public CustomApItemsTest {
protected:
    // Hands over what the real start would: the socket and the token in the environment and the
    // exchange file as argument. The link is told the process only if the start succeeded.
    pid_t StartFakeEditor(CDDEInterface& link)
    {
        ProcessOptions options;
        // The program is given by its path, so the search path is not consulted.
        options.searchPath = false;
        options.environment = {std::string(kEditorSocketVariable) + "=" + link.SocketPath(),
                               std::string(kEditorTokenVariable) + "=" + link.Token()};
        pid_t pid = StartProcess({PRADELIX_FAKE_EDITOR, link.ExchangePath()}, options);
        if (pid > 0)
            link.SetEditorProcess(pid);
        return pid;
    }
    // Idle passes until the condition holds (false after about ten seconds).
    template <class F>
    bool IdleUntil(CNavDataTree& t, F done)
    {
        for (int i = 0; i < 2000; ++i) {
            // The conversation makes progress in the idle pass, so waiting alone would not help.
            // The pass comes before the check, so a change it causes is seen in the same round.
            t.OnIdleUpdate();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool Offers(CCustomApEventHandler* h, const char* text)
    {
        for (const PopupMenuEntry& e : h->Menu())
            if (e.text == text)
                return true;
        return false;
    }
};

TEST_F(CustomApEditTest, TheEditorsSaveComesBackOnTheIdlePassAndEndsTheConversation)
{
    const int pad = m_apertures->AddCustomAp("PAD", Disc(100000), -1);
    // Lets the test see whether an aperture follows when its definition is changed from outside.
    m_apertures->SetShape(20, ApShapeCustom, 0, 0, ApTypeThruHole, pad);
    CNavDataTree t(m_items);
    t.LoadApertures();
    t.LoadCustomApertures();
    TreeItem item = Definition(t, "PAD");
    ASSERT_TRUE(item);
    ASSERT_TRUE(Offers(Ca(item), "Edit..."));
    TreeHit hit;
    hit.item = item;
    HeadlessUiPort().PushMenuAnswer(std::string("Edit..."));
    EXPECT_EQ(Ca(item)->OnContextMenu(hit, m_items), 1);
    EXPECT_EQ(LastMessage(), kNoForlane);
    CDDEInterface* link = Ca(item)->EditorLink();
    // The failed start of the program leaves the link open and waiting, which is what allows the
    // test to connect its own editor.
    ASSERT_TRUE(link && link->IsStarted());
    EXPECT_EQ(t.EditingHandler(), Ca(item));
    EXPECT_EQ(link->DefinitionIndex(), pad);
    // Copied now, because the link is destroyed when the editing ends and its paths are needed to
    // check the cleaning up.
    const std::string exchange = link->ExchangePath();
    const std::string socket = link->SocketPath();
    ASSERT_TRUE(FileExists(exchange));

    // a 2 mm square under another name: the shape and size come back, the name stays
    pxtest::ScopedEnv text("FAKE_FORLANE_TEXT", "$CustomApertureData\nOTHER 30d40 30d40 1 0\n1\n14 1 30d40 0 0 0\n$End\n");
    pxtest::ScopedEnv poke("FAKE_FORLANE_POKE", "AOK");
    ASSERT_GT(StartFakeEditor(*link), 0);
    // Editing ends when no handler holds the link any more, and that happens once the saved shape
    // has been taken in.
    ASSERT_TRUE(IdleUntil(t, [&] { return t.EditingHandler() == nullptr; }));
    const CCustomAp* def = m_apertures->GetCustomApAt(pad);
    ASSERT_TRUE(def && def->graphic);
    EXPECT_EQ(def->name, "PAD");
    EXPECT_EQ(def->GetWidth(), 200000);
    // D20 has to take the new size along with the definition it shows.
    EXPECT_EQ(m_apertures->GetAt(20)->GetWidth(), 200000);
    EXPECT_EQ(m_apertures->FindCustomAp("OTHER"), -1);
    EXPECT_FALSE(FileExists(exchange));
    EXPECT_FALSE(std::filesystem::exists(socket));
    // both branches were rebuilt, and the new item offers Edit again
    item = Definition(t, "PAD");
    ASSERT_TRUE(item);
    // The rebuilt item has a new handler without a link, so a further edit can begin.
    EXPECT_EQ(Ca(item)->EditorLink(), nullptr);
    EXPECT_TRUE(Offers(Ca(item), "Edit..."));
}

TEST_F(CustomApEditTest, NoEditWhileConnectedAndAReloadOrTheEditorsLeavingEndsIt)
{
    const int pad = m_apertures->AddCustomAp("PAD", Disc(100000), -1);
    m_apertures->AddCustomAp("RING", Disc(200000), -1);
    CNavDataTree t(m_items);
    t.showUnusedCustomAps = true;
    t.LoadCustomApertures();
    {
        // Makes the editor stay connected. The variable is gone at the end of the block, so the
        // next editor leaves by itself.
        pxtest::ScopedEnv hold("FAKE_FORLANE_HOLD", "1");
        // Edit reports false because the program could not be started, but the link it opened is
        // there.
        EXPECT_FALSE(Ca(Definition(t, "PAD"))->Edit());
        CDDEInterface* link = Ca(Definition(t, "PAD"))->EditorLink();
        ASSERT_TRUE(link);
        const std::string socket = link->SocketPath();
        ASSERT_GT(StartFakeEditor(*link), 0);
        ASSERT_TRUE(IdleUntil(t, [&] { return t.EditorConnected(); }));
        // One connection blocks editing on all definitions, not just on the one being edited.
        EXPECT_FALSE(Offers(Ca(Definition(t, "PAD")), "Edit..."));
        EXPECT_FALSE(Offers(Ca(Definition(t, "RING")), "Edit..."));
        // The refusal is also in Edit itself and not merely in the menu.
        EXPECT_FALSE(Ca(Definition(t, "RING"))->Edit());
        // the branch reloads: the handler goes and takes the conversation with it
        t.LoadCustomApertures();
        EXPECT_EQ(t.EditingHandler(), nullptr);
        EXPECT_FALSE(t.EditorConnected());
        // The socket file goes with the link, so it shows that the conversation really ended.
        EXPECT_FALSE(std::filesystem::exists(socket));
        EXPECT_TRUE(Offers(Ca(Definition(t, "RING")), "Edit..."));
    }
    // an editor that leaves without saving: the link ends on the next idle pass, nothing changes
    EXPECT_FALSE(Ca(Definition(t, "RING"))->Edit());
    CDDEInterface* link = Ca(Definition(t, "RING"))->EditorLink();
    ASSERT_TRUE(link);
    ASSERT_GT(StartFakeEditor(*link), 0);
    ASSERT_TRUE(IdleUntil(t, [&] { return t.EditingHandler() == nullptr; }));
    // Both widths are as they were, since no shape came back from either editor.
    EXPECT_EQ(m_apertures->GetCustomApAt(m_apertures->FindCustomAp("RING"))->GetWidth(), 200000);
    EXPECT_EQ(m_apertures->GetCustomApAt(pad)->GetWidth(), 100000);

    // a second Edit elsewhere while one waits for its editor replaces the first link
    ASSERT_FALSE(Ca(Definition(t, "PAD"))->Edit());
    const std::string first = Ca(Definition(t, "PAD"))->EditorLink()->SocketPath();
    // No editor has connected to the first link yet, so this call may replace it. Had one been
    // connected, Edit would have been refused as above.
    ASSERT_FALSE(Ca(Definition(t, "RING"))->Edit());
    EXPECT_EQ(Ca(Definition(t, "PAD"))->EditorLink(), nullptr);
    EXPECT_EQ(t.EditingHandler(), Ca(Definition(t, "RING")));
    EXPECT_FALSE(std::filesystem::exists(first));
}

TEST_F(CustomApEditTest, TheTreeObjectGoingEndsTheLinkItsItemsHold)
{
    m_apertures->AddCustomAp("PAD", Disc(100000), -1);
    std::string socket;
    {
        CNavDataTree t(m_items);
        t.showUnusedCustomAps = true;
        t.LoadCustomApertures();
        EXPECT_FALSE(Ca(Definition(t, "PAD"))->Edit());
        ASSERT_TRUE(Ca(Definition(t, "PAD"))->EditorLink());
        // Kept outside the block, because the link is gone by the time the file is checked.
        socket = Ca(Definition(t, "PAD"))->EditorLink()->SocketPath();
        ASSERT_TRUE(std::filesystem::exists(socket));
    }
    // the items are still in the tree control; their handler no longer holds a link
    EXPECT_FALSE(std::filesystem::exists(socket));
    // The items are removed here, while the fixture is still complete, since the tree object they
    // were made for no longer exists.
    m_items.DeleteAll();
}

}  // namespace

namespace {

// Counts two kinds of update and nothing else, so a test can tell that a request reached the
// receiver.
class CountingUpdates : public INavigatorUpdates {
public:
    void UpdateNets() override { ++nets; }
    void UpdateAnalysis() override { ++analysis; }
    int nets = 0, analysis = 0;
};

TEST(NavigatorUpdatesSwitch, OffHoldsEveryUpdateUntilTheOutermostScopeEnds)
{
    CountingUpdates counting;
    SetNavigatorUpdates(&counting);
    {
        CNavigatorUpdatesOff off;
        {
            CNavigatorUpdatesOff inner;
            UpdateNavigatorNets();
        }
        // The inner scope has ended but the outer one still holds the updates off, so the scopes
        // are nested and not a plain switch.
        EXPECT_FALSE(NavigatorUpdatesOn());
        UpdateNavigatorAnalysis();
    }
    EXPECT_TRUE(NavigatorUpdatesOn());
    // The requests made while updates were off are dropped and not made up for when they come on
    // again. The count is still 0 after both scopes.
    EXPECT_EQ(counting.nets, 0);
    EXPECT_EQ(counting.analysis, 0);
    UpdateNavigatorPartsAndNets();
    // The request for parts and nets reaches the nets once. Updates of parts are not counted here.
    EXPECT_EQ(counting.nets, 1);
    SetNavigatorUpdates(nullptr);
}

}  // namespace

namespace {

TEST_F(DataTreeTest, EmbeddedPassiveLayersSortTheirFlashes)
{
    m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
    CLayer* sub = Layer(2, "RES", LT_PASSIVE_SUB);
    Flash(sub, 2540, 0, 10);
    // Has the mark and a designator but no links, so it lands in the invalid group under its name
    // "R1", while the unmarked flash is listed by its position.
    CDbFlash marked(TPt<int>(0, 0), 10, IF_EMBEDDED_PASSIVE);
    marked.EnsurePropertyList()->SetText(StringId("EPRefDes"), "R1");
    ASSERT_TRUE(sub->AddItem(&marked, SLOT_INDEXED, false, false));
    Layer(3, "OTHER", LT_TOP);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadEmbeddedPassives();
    // The entry list skips OTHER, which is no passive layer.
    ASSERT_EQ(Texts(root), (std::vector<std::string>{"L3: RES"}));
    TreeItem entry = Child(root, 0);
    EXPECT_EQ(Texts(entry), (std::vector<std::string>{"Conductive Layer: None", "0.000", "Valid Embedded Passives",
                                                      "Invalid Embedded Passives", "Non-Embedded Passive Flashes"}));
    EXPECT_TRUE(m_items.ChildrenOf(Child(entry, 2)).empty());
    EXPECT_EQ(Texts(Child(entry, 3)), (std::vector<std::string>{"R1"}));
    EXPECT_EQ(Texts(Child(entry, 4)), (std::vector<std::string>{FormatCoord(2540) + ":" + FormatCoord(0)}));
    EXPECT_EQ(t.InfoTip(entry), std::string("Embedded Passives"));

    // The layer stops being passive: its entry goes.
    sub->Type = LT_DRAWING;
    t.UpdateEmbeddedPassiveLayer(*sub);
    EXPECT_TRUE(m_items.ChildrenOf(root).empty());
}

}  // namespace

namespace {

class RecordingHostForNets : public IAnalysisTreeHost {
public:
    void RunCommand(int command) override { commands.push_back(command); }
    bool IsDesignOpen() override { return true; }
    std::vector<int> commands;
};

// One flash on net GND, on a layer that takes part in the nets. Loading with true then gives GND
// as the first net, with its type row and one pad.
class NetItemsTest : public DataTreeTest {
protected:
    void SetUp() override
    {
        DataTreeTest::SetUp();
        m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
        CLayer* top = Layer(0, "TOP", LT_TOP);
        Flash(top, 0, 0, 10, false, "GND");
        top->NetID = 1;
    }
    CNetEventHandler* Nh(TreeItem item) { return dynamic_cast<CNetEventHandler*>(m_items.HandlerOf(item)); }
};

TEST_F(NetItemsTest, RenamesRefuseTheReservedNameAndFollowTheNewName)
{
    CNavDataTree t(m_items);
    TreeItem root = t.LoadNets(true);
    TreeItem gnd = Child(root, 0);
    EXPECT_EQ(Nh(gnd)->OnBeginLabelEdit({gnd, std::nullopt}, m_items), 0);
    // The reserved name is refused with and without quotation marks around it.
    for (const char* reserved : {"<None>", "\"<None>\""}) {
        EXPECT_EQ(Nh(gnd)->OnEndLabelEdit({gnd, std::string(reserved)}, m_items), 0);
        EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Use of reserved name \"<None>\" not allowed.");
    }
    EXPECT_EQ(Nh(gnd)->OnEndLabelEdit({gnd, std::string()}, m_items), 0);
    EXPECT_EQ(Nh(gnd)->OnEndLabelEdit({gnd, std::string("EARTH")}, m_items), 1);
    EXPECT_EQ(m_items.TextOf(gnd), "EARTH ");
    EXPECT_EQ(Nh(gnd)->Net(), StringId("EARTH"));
    // The handlers of the rows below the net follow the new name too. With the old one they would
    // look for a net that no longer exists.
    EXPECT_EQ(Nh(Child(gnd, 0))->Net(), StringId("EARTH"));
    // The rename reaches the flash itself, not just the tree.
    EXPECT_EQ(m_table->GetLayer(0)->GetSlot(0)->item->GetNet(), StringId("EARTH"));

    // A node's user data: "<blank>" keeps what it was.
    TreeItem node = Child(gnd, 1);
    TreeItem data = Child(node, 0);
    // "<blank>" is what the row shows when there is no data, so leaving it as it is must not store
    // that word.
    EXPECT_EQ(Nh(data)->OnEndLabelEdit({data, std::string("<blank>")}, m_items), 0);
    EXPECT_EQ(Nh(data)->OnEndLabelEdit({data, std::string("TP1")}, m_items), 1);
    // The pad's own label repeats the user data in quotation marks and is updated with the row.
    EXPECT_EQ(m_items.TextOf(node), "L1: " + FormatCoord(0) + ", " + FormatCoord(0) + " \"TP1\"");
}

TEST_F(NetItemsTest, TypeRowsToggleAndTheRootSendsTheNetlistCommands)
{
    RecordingHostForNets host;
    CNavDataTree t(m_items);
    t.SetHost(&host);
    TreeItem root = t.LoadNets(true);
    TreeItem gnd = Child(root, 0);
    TreeItem type = Child(gnd, 0);
    // A double-click switches the net between Signal and Power, though the handler still returns
    // 0.
    EXPECT_EQ(Nh(type)->OnDblClick({0, 0, kTreeHitOnLabel, type}, m_items), 0);
    EXPECT_EQ(m_items.TextOf(type), "Power");
    TreeHit hit;
    hit.item = root;
    for (const char* entry : {"Generate...", "Clear Existing Netlist...", "Apply External Net Names", "Set Net Types..."}) {
        HeadlessUiPort().PushMenuAnswer(std::string(entry));
        EXPECT_EQ(Nh(root)->OnContextMenu(hit, m_items), 1);
    }
    // Each entry sends one command, and the list is in the order the entries were chosen.
    EXPECT_EQ(host.commands, (std::vector<int>{2540, 2555, 2565, 2567}));
}

}  // namespace

namespace {

// Highlights that hand out slots and count the draws.
class SlotHighlights : public CNullHighlights {
public:
    int AddHighlightProc(HighlightProc, void* data, int*) override
    {
        // Slots count from 1, so the first data registered is at index 0 and belongs to slot 1.
        layers.push_back(data);
        return static_cast<int>(layers.size());
    }
    // Counts the removal but keeps the data in the list. The size of layers is therefore the
    // number of registrations made so far, not of those still active.
    void RemoveHighlightProc(int) override { ++removed; }
    bool IsHighlightProcData(int slot, const void* data) override
    {
        // Slot 0 matches nothing, so a caller that has no slot yet is told so.
        return slot > 0 && slot <= static_cast<int>(layers.size()) && layers[static_cast<size_t>(slot - 1)] == data;
    }
    void CallHighlightProc(int, int, int, int) override { ++draws; }
    void ToggleHighlights() override { GetDesignEnv().Highlights = GetDesignEnv().Highlights ? 0 : 1; }
    std::vector<void*> layers;
    int removed = 0, draws = 0;
};

TEST_F(DataTreeTest, TestPointsHighlightOnceAndTheSecondRequestOnlyTellsSo)
{
    SlotHighlights highlights;
    SetHighlights(&highlights);
    CExternalNets* nets = CreateExternalNets();
    CExternalNet* a = nets->AppendNet(StringId("A"));
    // Two points that differ in the test-point flag. One flash on the highlight layer then proves
    // that the other point was left out.
    for (bool testable : {true, false}) {
        auto pt = std::make_unique<CExternalNetPt>();
        pt->padShape = ApShapeRound;
        pt->padWidth = 2540;
        pt->accessFlag1 = testable;
        a->AddPt(std::move(pt));
    }
    {
        CNavDataTree t(m_items);
        TreeItem root = t.LoadExternalNets(true);
        TreeHit hit;
        hit.item = Child(root, 0);
        auto* h = dynamic_cast<CExtNetEventHandler*>(m_items.HandlerOf(hit.item));
        ASSERT_TRUE(h);
        HeadlessUiPort().PushMenuAnswer(std::string("Highlight Test Points"));
        EXPECT_EQ(h->OnContextMenu(hit, m_items), 1);
        ASSERT_EQ(highlights.layers.size(), 1u);
        EXPECT_EQ(static_cast<CLayer*>(highlights.layers[0])->CountItems(false, ITEM_FLASH), 1);
        EXPECT_EQ(highlights.draws, 1);
        const size_t before = HeadlessUiPort().Messages().size();
        // The same highlight is still registered, so this request adds no second one and draws
        // nothing; it shows the message.
        h->HighlightTestPoints();
        ASSERT_EQ(HeadlessUiPort().Messages().size(), before + 1);
        EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
                  "Test Points already highlighted. Use hotkey 'H' to toggle highlight display on/off or Ctrl+H to "
                  "remove highlights.");
        EXPECT_EQ(highlights.layers.size(), 1u);
        // The items and then the tree object go while the counting highlights are still installed,
        // so giving back the slot is counted.
        m_items.DeleteAll();
    }
    EXPECT_EQ(highlights.removed, 1);
    SetHighlights(nullptr);
}

// The view's window and what was repainted.
class PointView : public CNullAnalysisView {
public:
    TRct<int> GetViewRect() override { return window; }
    TPt<int> GetClientSize() override { return TPt<int>(1000, 1000); }
    void SetViewWindow(const TRct<int>& r) override
    {
        window = r;
        ++zooms;
    }
    void InvalidateRect(const TRct<int>& r) override { repainted.push_back(r); }
    TRct<int> window{0, 0, 100, 100};
    int zooms = 0;
    std::vector<TRct<int>> repainted;
};

TEST_F(DataTreeTest, APointRowTogglesThePointsHighlightAndShowsItsSide)
{
    SlotHighlights highlights;
    SetHighlights(&highlights);
    PointView view;
    SetAnalysisView(&view);
    CLayer* top = Layer(0, "TOP", LT_TOP);
    CLayer* bottom = Layer(1, "BOT", LT_BOTTOM);
    CLayer* ex = Layer(2, "EXNET", LT_EXTERNAL_NET);
    ASSERT_TRUE(m_apertures->SetShape(10, ApShapeRound, 50800, 0, ApTypeThruHole, -1));
    // The pad lies on the External Net layer at the place of the first two points. The third point
    // has no pad under it.
    ASSERT_TRUE(ex->AddFlash(TPt<int>(1000000, 2000000), 10, 0, 0, 0, false));
    // Both sides start hidden, so the test can see which layers a highlight brings into view.
    top->SetVisible(0, false);
    bottom->SetVisible(0, false);
    InstallExternalNets(std::make_unique<CExternalNets>(m_table.get()));
    CExternalNet* a = GetExternalNets()->AppendNet(StringId("A"));
    // Two points share one place and differ in side, which makes sure that the rows keep them
    // apart by more than their position.
    struct Spot {
        int side;
        TPt<int> at;
    } spots[] = {{ExNetTop, {1000000, 2000000}}, {ExNetThrough, {1000000, 2000000}}, {ExNetBottom, {5000000, 5000000}}};
    for (const Spot& sp : spots) {
        auto pt = std::make_unique<CExternalNetPt>();
        pt->side = sp.side;
        pt->location = sp.at;
        pt->padWidth = 100000;
        pt->padHeight = 40000;
        // 90 degrees in thousandths, so a pad of 100000 by 40000 covers 40000 across and 100000
        // up.
        pt->padRotation = 90000;
        a->AddPt(std::move(pt));
    }
    CNavDataTree t(m_items);
    TreeItem root = t.LoadExternalNets(true);
    TreeItem net = Child(root, 0);
    ASSERT_EQ(m_items.ChildrenOf(net).size(), 3u);  // ordered by side: through, top, bottom
    auto row = [&](size_t i) { return dynamic_cast<CExtNetEventHandler*>(m_items.HandlerOf(Child(net, i))); };
    // The points keep the order in which they were added, and the rows are sorted by side. So the
    // through point is index 1 in the net but row 0 in the tree.
    CExternalNetPt* through = a->points[1].get();
    CExternalNetPt* onTop = a->points[0].get();
    ASSERT_EQ(row(0)->Point(), through);
    ASSERT_EQ(row(1)->Point(), onTop);
    EXPECT_NE(through->uniqueId, onTop->uniqueId);

    // The top point: its hidden layer is shown, the pad at the point highlighted, the view zoomed
    // to the turned pad with a quarter inch around it.
    TreeHit hit;
    hit.item = Child(net, 1);
    EXPECT_EQ(row(1)->OnDblClick(hit, m_items), 1);
    EXPECT_TRUE(onTop->IsHighlighted());
    EXPECT_NE(top->Visibility, 0);
    EXPECT_EQ(bottom->Visibility, 0);
    ASSERT_EQ(highlights.layers.size(), 1u);
    // For a point the registered data is a list of selected items, unlike the test points of a
    // net, which register a layer.
    const auto* items = static_cast<const CDbSelectedList*>(highlights.layers[0]);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].GetItem()->GetLayer(), ex);
    // Half the turned pad is 20000 by 50000 and a quarter inch is 635000, so x runs from 345000 to
    // 1655000 and y from 1315000 to 2685000.
    EXPECT_EQ(view.window, TRct<int>(1000000 - 20000 - 635000, 2000000 - 50000 - 635000, 1000000 + 20000 + 635000,
                                     2000000 + 50000 + 635000));
    // Showing a highlight also switches the design's highlight display on, otherwise it could not
    // be seen.
    EXPECT_EQ(GetDesignEnv().Highlights, 1);
    bool checked = false;
    for (const PopupMenuEntry& e : row(1)->Menu())
        checked = checked || (e.text == "Highlight" && e.checked);
    EXPECT_TRUE(checked);

    // Again: off, and the pad's surroundings are repainted.
    EXPECT_EQ(row(1)->OnDblClick(hit, m_items), 1);
    EXPECT_FALSE(onTop->IsHighlighted());
    EXPECT_EQ(highlights.removed, 1);
    ASSERT_EQ(view.repainted.size(), 1u);
    // The repainted margin is 254000, a tenth of an inch, so x runs from 726000 to 1274000 and y
    // from 1696000 to 2304000.
    EXPECT_EQ(view.repainted[0], TRct<int>(1000000 - 20000 - 254000, 2000000 - 50000 - 254000, 1000000 + 20000 + 254000,
                                           2000000 + 50000 + 254000));

    // A through point shows Top only when neither side is shown; with Top shown now, no layer
    // changes, and a pad that fills the view is drawn where it is.
    view.window = onTop->GetPadRect();
    const int zooms = view.zooms;
    hit.item = Child(net, 0);
    HeadlessUiPort().PushMenuAnswer(std::string("Highlight"));
    EXPECT_EQ(row(0)->OnContextMenu(hit, m_items), 1);
    EXPECT_TRUE(through->IsHighlighted());
    EXPECT_EQ(bottom->Visibility, 0);
    EXPECT_EQ(view.zooms, zooms);
    // This is the first direct draw: the highlight before it became visible through the zoom.
    EXPECT_EQ(highlights.draws, 1);

    // A point with no pad under it on the External Net layer registers nothing.
    hit.item = Child(net, 2);
    EXPECT_EQ(row(2)->OnDblClick(hit, m_items), 1);
    EXPECT_TRUE(a->points[2]->IsHighlighted());
    EXPECT_NE(bottom->Visibility, 0);
    // The second entry came from the through point. The point is marked and its side is shown, but
    // with no pad to draw nothing new was registered.
    EXPECT_EQ(highlights.layers.size(), 2u);

    // The point going takes its highlight with it; the row then does nothing.
    const int removed = highlights.removed;
    // Index 1 is the through point, which is highlighted at this moment. Destroying the point
    // gives up its slot.
    a->points.erase(a->points.begin() + 1);
    EXPECT_EQ(highlights.removed, removed + 1);
    EXPECT_EQ(row(0)->ToggleNodeHighlight(), 0);
    EXPECT_TRUE(row(0)->Menu().empty());
    // The items go before the view and the highlights are uninstalled, so handlers that still
    // reach for them find them in place.
    m_items.DeleteAll();
    SetAnalysisView(nullptr);
    SetHighlights(nullptr);
}

}  // namespace

namespace {

class ToolItemsTest : public DataTreeTest {
protected:
    CNCToolTableEventHandler* Th(TreeItem item) { return dynamic_cast<CNCToolTableEventHandler*>(m_items.HandlerOf(item)); }
};

// Two rules are tested together: a tool has to fit the kind its table was made for, and it has to
// go on serving the data that already uses it.
TEST_F(ToolItemsTest, ToolTypesFollowTheTableAndTheDataThatUsesThem)
{
    SetNcItems(&ProgramNcItemKinds());
    CNCToolTable* drills = m_table->NewNCToolTable("Drills", NC_TOOL_DRILL);
    drills->AddSimpleTool(1, NC_TOOL_DRILL, 1000, NC_USAGE_PLATED, 0);
    CNCToolTable* both = m_table->NewNCToolTable("Both", NC_TOOL_BOTH);
    both->AddSimpleTool(1, NC_TOOL_BOTH, 1000, NC_USAGE_PLATED, 0);
    CLayer* nc = Layer(0, "NC", LT_NC);
    nc->SetNCToolTable(both);
    // A mill path on the layer that uses the table "Both" makes its tool 1 a used mill tool. The
    // drill on the second layer does the same for "Drills".
    CDbMillPath mill(TPt<int>(0, 0), TPt<int>(1000, 0), 1);
    ASSERT_TRUE(nc->AddItem(&mill, SLOT_INDEXED, false, false));
    CLayer* nc2 = Layer(1, "NC2", LT_NC);
    nc2->SetNCToolTable(drills);
    CDbDrill drill(TPt<int>(0, 0), 1);
    ASSERT_TRUE(nc2->AddItem(&drill, SLOT_INDEXED, false, false));
    CNavDataTree t(m_items);
    TreeItem root = t.LoadToolTables();
    ASSERT_EQ(m_items.ChildrenOf(root).size(), 2u);
    TreeItem drillTool = Child(Child(root, 0), 0);
    TreeItem bothTool = Child(Child(root, 1), 0);
    // The second row of a tool is its type.
    TreeItem drillType = Child(drillTool, 1), bothType = Child(bothTool, 1);

    const struct {
        TreeItem row;
        int type;
        const char* refusal;
    } cases[] = {
        {drillType, NC_TOOL_MILL, "Type choosen is incompatible with Tool Table type."},
        {drillType, NC_TOOL_BOTH, "Type choosen is incompatible with Tool Table type."},
        {bothType, NC_TOOL_DRILL, "Tool is already used in Mill data."},
        {bothType, NC_TOOL_BOTH, nullptr},
        {bothType, NC_TOOL_MILL, nullptr},
    };
    for (const auto& c : cases) {
        const bool ok = Th(c.row)->SetToolType(m_items, c.row, c.type);
        EXPECT_EQ(ok, c.refusal == nullptr) << c.type;
        if (c.refusal) {
            EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, c.refusal);
        }
    }
    // The last accepted case decides the final state, and the tool's image follows its type.
    EXPECT_EQ(m_items.TextOf(bothType), "Mill");
    EXPECT_EQ(m_items.ImageOf(bothTool), kDataImageMillTool);
    SetNcItems(nullptr);
}

TEST_F(ToolItemsTest, TablesRenameUniquelyAndTakeNewToolsInRange)
{
    m_table->NewNCToolTable("A", NC_TOOL_BOTH);
    m_table->NewNCToolTable("B", NC_TOOL_BOTH);
    CNavDataTree t(m_items);
    TreeItem root = t.LoadToolTables();
    TreeItem b = Child(root, 1);
    EXPECT_EQ(Th(b)->OnBeginLabelEdit({b, std::nullopt}, m_items), 0);
    // The name is taken, so the table gets a free name made from it. The result is 0 because the
    // typed text is not what the label shows in the end.
    EXPECT_EQ(Th(b)->OnEndLabelEdit({b, std::string("A")}, m_items), 0);
    // Read from the table, since the exact form of the free name is not laid down here beyond
    // being neither A nor B.
    const std::string renamed = m_table->ToolTables()[1]->GetName();
    EXPECT_NE(renamed, "A");
    EXPECT_NE(renamed, "B");
    EXPECT_EQ(m_items.TextOf(Child(root, 1)), renamed + " (0/0)");

    TreeItem a = Child(root, 0);
    TreeHit hit;
    hit.item = a;
    // 0 and 1000 lie just outside the range and 12345 far above it. 7 is the one number that comes
    // in.
    for (const char* answer : {"0", "1000", "12345", "7"}) {
        HeadlessUiPort().PushMenuAnswer(std::string("Add New Tool..."));
        HeadlessUiPort().PushStringAnswer(std::string(answer));
        Th(a)->OnContextMenu(hit, m_items);
        // Adding a tool can rebuild the table's item, so it is fetched again for the next round.
        a = Child(root, 0);
        hit.item = a;
    }
    EXPECT_EQ(m_table->ToolTables()[0]->ToolNumbers(), (std::vector<int>{7}));
    EXPECT_EQ(m_items.TextOf(Child(a, 0)).rfind("T7: ", 0), 0u);
}

}  // namespace

namespace {

// Counts the beeps, which are the only sign of a drop that was refused without a message.
class BeepingViewHost : public CNullViewHost {
public:
    void Beep() override { ++beeps; }
    int beeps = 0;
};

class SetItemsTest : public DataTreeTest {
protected:
    // Finds a layer's item through the layer number its handler holds, because the position in the
    // branch shifts when unused layers are left out.
    TreeItem LayerItem(CNavDataTree& t, int n)
    {
        for (TreeItem c : m_items.ChildrenOf(t.RootItem(CNavDataTree::kRootLayers)))
            if (dynamic_cast<CLayersEventHandler*>(m_items.HandlerOf(c))->Layer() == n)
                return c;
        return nullptr;
    }
};

TEST_F(SetItemsTest, CompositesTakeLayersOnceAndRemovedMembersLoseTheCompositeType)
{
    Layer(0, "A", LT_TOP);
    Layer(1, "B", LT_BOTTOM);
    CLayerSetList* sets = m_table->GetLayerSets();
    CLayerSet* c1 = sets->Create(LSK_COMPOSITE, "C1");
    CLayerSet* c2 = sets->Create(LSK_COMPOSITE, "C2");
    c1->id = 1;  // the design's composite numbers
    c2->id = 2;
    CNavDataTree t(m_items);
    t.LoadLayers();
    TreeItem comps = t.LoadComposites();
    TreeItem a = LayerItem(t, 0);
    auto* h1 = m_items.HandlerOf(Child(comps, 0));
    ASSERT_TRUE(h1->CanDrop(a, m_items));
    // A composite is a set of layers and cannot hold another composite.
    EXPECT_FALSE(h1->CanDrop(Child(comps, 1), m_items));  // only layers
    h1->OnDrop(a, m_items);
    // Joining changes the layer itself: it takes the composite type, and its Key now holds the
    // set's id.
    EXPECT_EQ(m_table->GetLayer(0)->Type, LT_COMPOSITE);
    EXPECT_EQ(m_table->GetLayer(0)->Key, static_cast<int>(c1->id));
    comps = t.RootItem(CNavDataTree::kRootComposites);
    EXPECT_EQ(Texts(Child(comps, 0)), (std::vector<std::string>{"L1: A"}));

    // Already in a composite: another one only beeps.
    BeepingViewHost view;
    SetViewHost(&view);
    ASSERT_EQ(m_items.ChildrenOf(comps).size(), 2u);
    auto* h2 = m_items.HandlerOf(Child(comps, 1));
    ASSERT_TRUE(LayerItem(t, 0));
    // The drop is allowed as far as the rule for dragging goes. That the layer already belongs to
    // a composite is found out on dropping.
    EXPECT_TRUE(h2->CanDrop(LayerItem(t, 0), m_items));
    h2->OnDrop(LayerItem(t, 0), m_items);
    EXPECT_EQ(view.beeps, 1);
    SetViewHost(nullptr);
    // The refused layer must not have been added to the second set either.
    EXPECT_TRUE(c2->members.empty());

    comps = t.RootItem(CNavDataTree::kRootComposites);
    TreeItem member = Child(Child(comps, 0), 0);
    EXPECT_EQ(m_items.HandlerOf(member)->OnKeyDown({-1, member, kTreeKeyDelete}, m_items), 1);
    // The layer does not get back its type from before, which was Top. It ends up undefined and
    // with no set in Key.
    EXPECT_EQ(m_table->GetLayer(0)->Type, LT_UNDEFINED);
    EXPECT_EQ(m_table->GetLayer(0)->Key, -1);
    EXPECT_TRUE(c1->members.empty());
}

TEST_F(SetItemsTest, ConvertToLayerFlattensTheCompositeOntoTheFirstEmptyLayer)
{
    const int pad = m_apertures->FindOrAddShape(ApShapeSquare, 200000, 0, 0, 0, true);
    const int hole = m_apertures->FindOrAddShape(ApShapeRound, 50000, 0, 0, 0, true);
    // Fills the first layer, so that the first empty one is the second, which is where the result
    // has to go.
    Flash(Layer(0, "A", LT_TOP), 900000, 0, pad);
    CLayerSetList* sets = m_table->GetLayerSets();
    CLayerSet* empty = sets->Create(LSK_COMPOSITE, "C1");
    CLayerSet* full = sets->Create(LSK_COMPOSITE, "C2");
    empty->id = 0;
    full->id = 1;
    // The two members overlap: a dark square of 200000 with a clear hole of 50000 in its middle,
    // so there is something to be flattened.
    for (int n : {2, 3}) {
        CLayer* l = Layer(n, n == 2 ? "dark" : "clear", LT_COMPOSITE);
        l->Key = 1;
        l->Polarity = n == 2 ? 1 : 0;
        full->members.push_back(n);
    }
    Flash(m_table->GetLayer(2), 0, 0, pad);
    Flash(m_table->GetLayer(3), 0, 0, hole);
    CNavDataTree t(m_items);
    t.LoadLayers();
    TreeItem comps = t.LoadComposites();
    auto texts = [&](TreeItem item) {
        std::vector<std::string> out;
        for (const PopupMenuEntry& e : dynamic_cast<CCompEventHandler*>(m_items.HandlerOf(item))->Menu())
            out.push_back(e.text);
        return out;
    };
    // Without a member layer there is nothing to convert.
    EXPECT_EQ(texts(Child(comps, 0)), (std::vector<std::string>{"Remove"}));
    TreeItem composite = Child(comps, 1);
    ASSERT_EQ(texts(composite), (std::vector<std::string>{"Visible", "Remove", "Convert to Layer"}));

    HeadlessUiPort().PushMenuAnswer(std::string("Convert to Layer"));
    TreeHit hit;
    hit.item = composite;
    EXPECT_EQ(m_items.HandlerOf(composite)->OnContextMenu(hit, m_items), 1);
    EXPECT_FALSE(m_table->GetLayer(1)->IsEmpty(true));
    bool logged = false;
    for (const tagBXLOG& e : LogEntries())
        logged = logged || e.text == "Composite To Layer (Minimal) from composite 2, result on layer 2.";
    EXPECT_TRUE(logged);
    // The members stay as they were.
    EXPECT_FALSE(m_table->GetLayer(2)->IsEmpty(true));
    EXPECT_FALSE(m_table->GetLayer(3)->IsEmpty(true));
}

TEST_F(SetItemsTest, LayerSetsLoseBlanksInTheirNamesAndTheStackupSetTakesNoDrop)
{
    Layer(0, "A", LT_TOP);
    CLayerSetList* sets = m_table->GetLayerSets();
    sets->Create(LSK_NORMAL, "S1");
    sets->Create(LSK_MCM, "LTCC");
    CNavDataTree t(m_items);
    t.LoadLayers();
    TreeItem root = t.LoadLayerSets();
    ASSERT_EQ(m_items.ChildrenOf(root).size(), 2u);
    TreeItem s1 = Child(root, 0), ltcc = Child(root, 1);
    auto* h = dynamic_cast<CLayerSetEventHandler*>(m_items.HandlerOf(s1));
    EXPECT_EQ(h->OnEndLabelEdit({s1, std::string("a b")}, m_items), 1);
    // The blank is taken out and the rest accepted, unlike custom aperture names, where a blank is
    // refused.
    EXPECT_EQ(m_items.TextOf(s1), "ab");
    EXPECT_TRUE(sets->FindByNameText("ab"));
    // The order of this kind of set is not to be changed by dragging, so it refuses a layer that
    // the normal set takes.
    EXPECT_FALSE(m_items.HandlerOf(ltcc)->CanDrop(LayerItem(t, 0), m_items));
    ASSERT_TRUE(h->CanDrop(LayerItem(t, 0), m_items));
    h->OnDrop(LayerItem(t, 0), m_items);
    EXPECT_EQ(sets->FindByNameText("ab")->members, (std::vector<int>{0}));
}

}  // namespace

namespace {

TEST_F(DataTreeTest, LegalNetShortsComeFirstWithTheirLocationAndNets)
{
    CExternalNets* nets = CreateExternalNets();
    nets->AppendNet(StringId("A"));
    auto legal = std::make_unique<CLegalNetShort>();
    legal->location = TPt<int>(2540, 0);
    // Only A is an external net here. B is listed below the location all the same, because the
    // names come from the short itself.
    legal->nets = {StringId("A"), StringId("B")};
    nets->LegalShorts().push_back(std::move(legal));
    CNavDataTree t(m_items);
    TreeItem root = t.LoadExternalNets(true);
    ASSERT_EQ(m_items.ChildrenOf(root).size(), 2u);
    // The shorts come before the nets, so A moves to the second place.
    TreeItem shorts = Child(root, 0);
    EXPECT_EQ(m_items.TextOf(shorts), "NET_SHORT Properties");
    TreeItem spot = Child(shorts, 0);
    EXPECT_EQ(m_items.TextOf(spot), FormatCoord(2540) + ", " + FormatCoord(0));
    EXPECT_EQ(Texts(spot), (std::vector<std::string>{"A", "B"}));
    TreeHit hit;
    hit.item = spot;
    m_items.HandlerOf(spot)->OnClick(hit, m_items);
    EXPECT_EQ(PropertiesBar().Title(), "Item Properties(Legal Net Short)");
    std::vector<std::string> rows;
    // Both nets use the same row name, so the rows are compared as a whole list. A lookup by name
    // could not show that both are there.
    for (const tagPROPERTYROW& row : PropertiesBar().Rows())
        rows.push_back(row.name + "=" + row.value);
    EXPECT_EQ(rows, (std::vector<std::string>{"Location=" + FormatCoord(2540) + ", " + FormatCoord(0), "Net Name=A",
                                              "Net Name=B"}));
}

}  // namespace
