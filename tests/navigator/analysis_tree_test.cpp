// The Analysis tab's tree: roots, lazy loads, grouping by layer and type with their counts, labels
// kept up to date as errors leave or are ignored, abort of a load, ids that outlive their objects,
// the options and the background menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorTypes.h"
#include "analysis/dff/DffFixes.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "navigator/AnalysisTree.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "view/ItemDraw.h"
#include "view/ItemQuery.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// An error on one layer (or none), with a fix state, a validity and sub-records.
class TreeTestError : public CAnalysisError {
public:
    // A negative layer means the error has none. The defaults give an error still to be fixed and
    // valid, so a test states the state only where it departs from that.
    TreeTestError(int type, int layer, bool fixed = false, bool valid = true)
        : CAnalysisError(type), layer(layer), valid(valid)
    {
        // The same value 2 is what Fix() sets below, so an error built as fixed and one fixed
        // during a test look alike to the tree. State 1 is the one the properties pane shows as
        // "Fixable".
        m_fixState = fixed ? 2 : 1;
    }
    // The copy carries the type, layer, fix state and validity. Records, lit flags, texts, net id
    // and the refusal switches start at their defaults in it, so a test that relies on those must
    // look at the original object.
    CAnalysisError* Clone() const override { return new TreeTestError(m_type, layer, IsFixed(), valid); }
    // Layer 900 still counts as one layer here although the tests' table has no use for it.
    // Telling such an index from a real layer is left to the tree, which files both it and -1
    // under "Non-specific".
    int GetLayerCount() const override { return layer >= 0 ? 1 : 0; }
    int GetLayerIndex(int) override { return layer; }
    bool IsValid() override { return valid; }
    void Unhighlight() override { SetHighlighted(false); }
    // The drawing switch is read at the moment of the call, since bulk commands turn it back on
    // when they end and a later look would miss that it was off. The returned extents are what a
    // highlight command can zoom to.
    TRct<int> Highlight() override
    {
        drawnAtOnce = ImmediateHighlightDrawing();
        SetHighlighted(true);
        return GetExtents();
    }
    // The tree's ignore step depends on this: an error that matches one already ignored is dropped
    // instead of being listed twice.
    bool Matches(CAnalysisError& other) override { return IsSameSpot(other); }
    // There are three ways out: a silent refusal, a refusal for a short that is noted while a Fix
    // All runs, and success. A refusal returns 0 and leaves the fix state alone, so the error
    // stays unfixed and can be tried again once the switch is cleared.
    int Fix() override
    {
        if (refuseFix)
            return 0;
        if (wouldShort) {
            // As the fabrication fixes refuse one that would short two nets.
            if (DffFixAllActive())
                NoteDffFixSkipped();
            return 0;
        }
        SetFixState(2);
        return 1;
    }
    // This count drives the tree: with no records the error is a leaf itself, with two it gets two
    // children that stand for it.
    int GetSubRecordCount() const override { return static_cast<int>(records.size()); }
    std::string GetSubRecordLabel(int i) override { return records[static_cast<size_t>(i)]; }
    // The index goes straight into lit, so a test that fills records must give lit the same
    // length.
    bool IsSubRecordHighlighted(int i) const override { return lit[static_cast<size_t>(i)]; }
    // The empty rectangle means that lighting a record gives a caller no area to zoom to, unlike
    // Highlight(), which returns the error's extents.
    TRct<int> SetSubRecordHighlight(int i, bool on) override
    {
        lit[static_cast<size_t>(i)] = on;
        return TRct<int>::Empty();
    }
    void SetNetId(int id) override { netId = id; }

    int layer;
    bool valid;
    std::vector<std::string> records;
    std::vector<bool> lit;
    // Real ids in the tests are 0 or more, so -1 left in place proves that SetNetId was not
    // called.
    int netId = -1;
    bool refuseFix = false;
    bool wouldShort = false;
    bool drawnAtOnce = false;  // the drawing switch as the last highlight found it
    std::string description;
    std::string itemsText;
    bool trueError = true;
    std::string GetDescription(int) override { return description; }
    std::string GetItemsText() override { return itemsText; }
    bool IsTrueError() const override { return trueError; }
};

// The view the highlights zoom: the window last set.
class RecordingAnalysisView : public CNullAnalysisView {
public:
    // The view hands back the window it was last given, so code that reads the view rectangle
    // after a zoom sees its own result, as with a real view.
    TRct<int> GetViewRect() override { return window; }
    void SetViewWindow(const TRct<int>& r) override
    {
        window = r;
        ++zooms;
    }
    TRct<int> window{0, 0, 100, 100};
    int zooms = 0;
};

// Fixture with one layer table, one aperture list and one set of results per test. Tests fill
// m_results through Err, Run and List, build a tree over it, and must open nodes from the top
// down, because a branch has just a placeholder child until it is expanded.
class AnalysisTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is reset before anything else, since the tree reads its options from the
        // settings when it is built and looks at the log and the queued answers, all shared
        // between tests.
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        // The table is given a plain pointer to the aperture list, so the list must be made first
        // and live longer. The order of the two members keeps that true on destruction as well.
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        // The tests take labels from layers 1 and 2, so the table has to be filled before a tree
        // is built over it.
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
    }
    void TearDown() override
    {
        ResetSession();
        // The shared pointer is cleared before the table is freed. The other way round, the
        // session would for a moment hold a pointer to a deleted table, and a later test could
        // pick it up if SetUp failed.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }

    // Makes an error with its own id and a box 1000 units square starting at x. The id matters
    // because nodes find their error by it. Errors with the same type, layer and x count as equal
    // when they are ignored, so tests that need distinct spots pass different x values. The caller
    // must put the pointer in a run, a list or the ignored errors, or delete it.
    TreeTestError* Err(int type, int layer, bool fixed = false, bool valid = true, int x = 0)
    {
        auto* e = new TreeTestError(type, layer, fixed, valid);
        e->AssignNewId();
        e->SetExtents(TRct<int>(x, 0, x + 1000, 1000));
        return e;
    }
    // A run "DRC" with one pass "P1" holding the errors.
    CAnalysisErrorRun* Run(const std::vector<CAnalysisError*>& errors, const char* name = "DRC")
    {
        // The run and its pass are handed over as plain pointers, and the returned one is just for
        // looking at. The group below the pass is made by the tree from the error type, which is
        // why a run named "DRC" also shows a group labelled "DRC" for type 32.
        auto* run = new CAnalysisErrorRun();
        run->name = StringId(name);
        auto* pass = new CAnalysisPass(false);
        pass->name = StringId("P1");
        for (CAnalysisError* e : errors)
            pass->Errors().Append(e);
        run->AddPass(pass);
        m_results.runs.push_back(run);
        return run;
    }
    CAnalysisErrorList* List(const char* name, const std::vector<CAnalysisError*>& errors)
    {
        // Lists have no pass or group level: their errors sit directly under the root, so a single
        // Expand reaches them.
        auto* list = new CAnalysisErrorList();
        list->name = StringId(name);
        for (CAnalysisError* e : errors)
            list->Append(e);
        m_results.lists.push_back(list);
        return list;
    }
    // Returns the labels of the direct children in order. Node 0 stands for the tree itself, so
    // Texts(t, 0) gives the roots. For a branch that is not loaded it would return the
    // placeholder's label, so expand first.
    std::vector<std::string> Texts(CNavAnalysisTree& t, AnaNode n)
    {
        std::vector<std::string> out;
        for (AnaNode c : t.ChildrenOf(n))
            out.push_back(t.TextOf(c));
        return out;
    }
    // The bounds-checked at() turns a missing child into a failed test rather than a read past the
    // end. The vector is fetched anew on each call, so an index may name another node after the
    // tree has changed.
    AnaNode Child(CNavAnalysisTree& t, AnaNode n, size_t i) { return t.ChildrenOf(n).at(i); }
    // Opens the root, its pass and its first group.
    AnaNode OpenFirstGroup(CNavAnalysisTree& t, AnaNode run)
    {
        // Each Expand creates the nodes the next one needs, so the order run, pass, group cannot
        // be changed. EXPECT is used because the ASSERT macros return without a value and would
        // not compile in a function that returns a node.
        EXPECT_TRUE(t.Expand(run));
        AnaNode pass = Child(t, run, 0);
        EXPECT_TRUE(t.Expand(pass));
        AnaNode group = Child(t, pass, 0);
        EXPECT_TRUE(t.Expand(group));
        return group;
    }
    // Expected texts are built from the table's own label, so these tests do not depend on how a
    // layer label is worded.
    std::string LayerLabel(int n) { return m_table->GetLayer(n)->GetLabel(); }

    pxtest::TempFolder m_folder{"analysistree"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CAnalysisResults m_results;
};

TEST_F(AnalysisTreeTest, RootsComeIgnoredRunsListsAndEmptyBranchesHaveNoExpander)
{
    // With no results at all a refresh must give an empty tree, not an empty "Ignored Errors"
    // root.
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    EXPECT_TRUE(t.Roots().empty());

    // A run without passes still gets a root, with four zero counts, but nothing to open.
    auto* empty = new CAnalysisErrorRun();
    empty->name = StringId("Empty");
    m_results.runs.push_back(empty);
    // One error is open, one fixed and one invalid. The label counts total, fixed, not fixed and
    // not valid, so this run reads 3/1/1/1: the invalid error is left out of the "not fixed"
    // count.
    Run({Err(32, 1), Err(32, 1, true), Err(32, 1, false, false)});
    auto* noErrors = new CAnalysisPass(false);
    noErrors->name = StringId("P2");
    m_results.runs.back()->AddPass(noErrors);
    List("Net Check", {Err(104, -1)});
    // The ignored error is added last and still comes first in the tree: the order is ignored
    // errors, runs, then lists, whatever the order in which they were made. Ignored errors and
    // lists show a plain count instead of the four numbers.
    m_results.ignored.Append(Err(31, 1));
    t.RefreshAnalysisTree();

    ASSERT_EQ(Texts(t, 0), (std::vector<std::string>{"Ignored Errors (1)", "Empty (0/0/0/0)", "DRC (3/1/1/1)",
                                                     "Net Check (1)"}));
    EXPECT_FALSE(t.HasChildren(t.Roots()[1]));
    // The expander is there although no child has been built, since the tree knows from the
    // results that there is something to load.
    EXPECT_TRUE(t.IsUnloaded(t.Roots()[2]));
    EXPECT_EQ(t.ImageOf(t.Roots()[2]), kAnaImageRoot);
    ASSERT_TRUE(t.Expand(t.Roots()[2]));
    EXPECT_EQ(t.ImageOf(t.Roots()[2]), kAnaImageRootOpen);
    EXPECT_EQ(Texts(t, t.Roots()[2]), (std::vector<std::string>{"P1 (3/1/1/1)", "P2 (0/0/0/0)"}));
    // Opening the run builds its passes and stops there. P1 waits for its own Expand, and P2 has
    // no errors and so no expander.
    EXPECT_TRUE(t.IsUnloaded(Child(t, t.Roots()[2], 0)));
    EXPECT_FALSE(t.HasChildren(Child(t, t.Roots()[2], 1)));
    EXPECT_EQ(t.ImageOf(Child(t, t.Roots()[2], 0)), kAnaImagePass);
}

TEST_F(AnalysisTreeTest, OneLevelMethodsCountThreeErrorsOneFixed)
{
    // All three errors share type and layer, so both one-level methods put them under a single
    // node with the counts 3/1/2/0.
    Run({Err(32, 1), Err(32, 1, true), Err(32, 1)});
    struct Case {
        int method;
        std::string node;
    } cases[] = {{kAnaGroupLayerOnly, LayerLabel(1) + " (3/1/2/0)"}, {kAnaGroupTypeOnly, "Pad to Trace (3/1/2/0)"}};
    for (const Case& c : cases) {
        // A new tree for each case, with the method set before the refresh, so that no state of
        // one case reaches the next.
        CNavAnalysisTree t(m_results);
        t.SetGroupMethod(c.method);
        t.RefreshAnalysisTree();
        AnaNode group = OpenFirstGroup(t, t.Roots()[0]);
        EXPECT_EQ(t.TextOf(group), "DRC (3/1/2/0)");
        EXPECT_EQ(t.ImageOf(group), kAnaImageGroup);
        ASSERT_EQ(Texts(t, group), std::vector<std::string>{c.node}) << c.method;
        AnaNode first = Child(t, group, 0);
        // The errors can be read without another Expand: opening a group loads all the levels
        // below it in one go.
        EXPECT_EQ(Texts(t, first), (std::vector<std::string>{"Pad to Trace", "Pad to Trace", "Pad to Trace"}));
        EXPECT_EQ(t.ImageOf(Child(t, first, 1)), kAnaImageFixed);
        EXPECT_EQ(t.ImageOf(Child(t, first, 0)), kAnaImageValid);
        // State image 1 marks an error that is not highlighted, 2 a highlighted one, and 0 an item
        // that has no such state.
        EXPECT_EQ(t.StateImageOf(Child(t, first, 0)), 1);
    }
}

TEST_F(AnalysisTreeTest, TwoLevelMethodsNestLayersAndTypesAndInvalidLayersShareNonSpecific)
{
    // The four errors cover the layer cases: two on layer 1, one on layer 900, which the table
    // does not know, and one with no layer. The last two fall together under "Non-specific": one
    // is open and one invalid, hence 2/0/1/1, while layer 1 has one open and one fixed, hence
    // 2/1/1/0.
    Run({Err(32, 1), Err(33, 1, true), Err(32, 900), Err(33, -1, false, false)});
    CNavAnalysisTree t(m_results);
    t.SetGroupMethod(kAnaGroupLayerType);
    t.RefreshAnalysisTree();
    AnaNode group = OpenFirstGroup(t, t.Roots()[0]);
    ASSERT_EQ(Texts(t, group), (std::vector<std::string>{LayerLabel(1) + " (2/1/1/0)", "Non-specific (2/0/1/1)"}));
    AnaNode nonSpecific = Child(t, group, 1);
    EXPECT_EQ(t.ImageOf(nonSpecific), kAnaImageNonSpecific);
    // The shared node carries -1 as its object, so code that takes a layer index from a node must
    // be ready for it.
    EXPECT_EQ(t.HandlerOf(nonSpecific)->Object(), -1);
    EXPECT_EQ(Texts(t, nonSpecific), (std::vector<std::string>{"Pad to Trace (1/0/1/0)", "Trace to Trace (1/0/0/1)"}));
    EXPECT_EQ(t.ImageOf(Child(t, nonSpecific, 0)), kAnaImageType);
    // Layer images start at a base value and go on from there, so the test checks the range and
    // not one fixed image.
    EXPECT_EQ(t.ImageOf(Child(t, group, 0)) >= kAnaImageLayerBase, true);

    // A new method throws away what the group held but keeps the group node, so its id can be
    // expanded again. Now type comes first: both type 32 errors are open (2/0/2/0), and of the
    // type 33 errors one is fixed and one invalid (2/1/0/1).
    t.SetGroupMethod(kAnaGroupTypeLayer);
    EXPECT_TRUE(t.IsUnloaded(group));
    ASSERT_TRUE(t.Expand(group));
    ASSERT_EQ(Texts(t, group), (std::vector<std::string>{"Pad to Trace (2/0/2/0)", "Trace to Trace (2/1/0/1)"}));
    EXPECT_EQ(Texts(t, Child(t, group, 0)),
              (std::vector<std::string>{LayerLabel(1) + " (1/0/1/0)", "Non-specific (1/0/1/0)"}));

    // Without grouping the errors hang directly on the group, in the order in which they were
    // added to the pass, so the types alternate.
    t.SetGroupMethod(kAnaGroupNone);
    ASSERT_TRUE(t.Expand(group));
    EXPECT_EQ(Texts(t, group),
              (std::vector<std::string>{"Pad to Trace", "Trace to Trace", "Pad to Trace", "Trace to Trace"}));
}

TEST_F(AnalysisTreeTest, InformationItemsShowTheirImageWithoutStateAndCountNothing)
{
    // Types 2 and 3 are information items. The group's label counts them like errors (2/0/2/0),
    // but the layer and type nodes below show zeros, so the two levels are not expected to add up.
    Run({Err(2, 1), Err(3, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    AnaNode group = OpenFirstGroup(t, t.Roots()[0]);
    EXPECT_EQ(t.TextOf(group), "Information (2/0/2/0)");
    ASSERT_EQ(Texts(t, group), std::vector<std::string>{LayerLabel(1) + " (0/0/0/0)"});
    AnaNode layer = Child(t, group, 0);
    EXPECT_EQ(Texts(t, layer), (std::vector<std::string>{"Min Air Gap (0/0/0/0)", "Min SMD Pitch (0/0/0/0)"}));
    AnaNode item = Child(t, Child(t, layer, 0), 0);
    EXPECT_EQ(t.ImageOf(item), kAnaImageInfo);
    EXPECT_EQ(t.StateImageOf(item), 0);
}

TEST_F(AnalysisTreeTest, ShowFixedOffLeavesAFixedOnlyGroupEmpty)
{
    Run({Err(32, 1, true)});
    CNavAnalysisTree t(m_results);
    // No refresh is called here: the command turns showFixed off and fills the tree itself, so the
    // roots exist right after it.
    t.RunMenuCommand(kAnaCmdShowFixed, 0);
    EXPECT_FALSE(t.showFixed);
    AnaNode run = t.Roots()[0];
    ASSERT_TRUE(t.Expand(run));
    ASSERT_TRUE(t.Expand(Child(t, run, 0)));
    AnaNode group = Child(t, Child(t, run, 0), 0);
    // The group is still listed, since the pass does hold an error. Loading it finds nothing to
    // show, so Expand fails and the expander goes away with the placeholder.
    EXPECT_FALSE(t.Expand(group));
    EXPECT_FALSE(t.HasChildren(group));
}

TEST_F(AnalysisTreeTest, ListsReadTheirNetIdAndShowSubRecords)
{
    // The property text is read with C's number prefixes: "0x10" is 16 as hexadecimal, "010" is 8
    // as octal, "12" is 12, and a text with no digits gives 0.
    struct Case {
        const char* text;
        int id;
    } cases[] = {{"0x10", 16}, {"010", 8}, {"12", 12}, {"abc", 0}};
    for (const Case& c : cases) {
        // Takes out the pointer to the list the previous round deleted before a new tree looks at
        // the results.
        m_results.lists.clear();
        TreeTestError* open = Err(104, -1);
        open->records = {"Open 1", "Open 2"};
        open->lit = {false, true};
        TreeTestError* drc = Err(32, 1);
        CAnalysisErrorList* list = List("Netlist", {open, drc});
        // The property must be set before the list is expanded, since it is the load that hands
        // the net id to the errors. The type 104 error receives it and the type 32 error keeps its
        // -1.
        list->SetProperty(StringId("NetID"), StringId(c.text));
        CNavAnalysisTree t(m_results);
        t.RefreshAnalysisTree();
        AnaNode root = t.Roots()[0];
        ASSERT_TRUE(t.Expand(root));
        EXPECT_EQ(open->netId, c.id) << c.text;
        EXPECT_EQ(drc->netId, -1);
        AnaNode item = Child(t, root, 0);
        EXPECT_TRUE(t.HandlerOf(item)->ErrorFlag());
        EXPECT_EQ(t.HandlerOf(item)->NodeKind(), kAnaNodeListError);
        EXPECT_EQ(Texts(t, item), (std::vector<std::string>{"Open 1", "Open 2"}));
        AnaNode second = Child(t, item, 1);
        // The second record is lit, so its state image is 2. The node remembers its record index,
        // while ErrorOf still gives the error that owns the record.
        EXPECT_EQ(t.ImageOf(second), kAnaImageOpen);
        EXPECT_EQ(t.StateImageOf(second), 2);
        EXPECT_EQ(t.HandlerOf(second)->Index(), 1);
        EXPECT_EQ(t.ErrorOf(second), open);
        // Every record leaf names its error.
        const auto leaves = t.CollectBranchErrors(root);
        // Two record leaves and one plain error make three. The first two carry the same error id,
        // so code that walks a branch must expect one error to turn up more than once.
        ASSERT_EQ(leaves.size(), 3u);
        EXPECT_EQ(leaves[0].errorId, open->GetId());
        EXPECT_EQ(leaves[2].errorId, drc->GetId());
        // The vector holds plain pointers and clearing it frees nothing, so the test deletes the
        // list itself. The clear after the loop then removes the last leftover pointer before the
        // results are destroyed.
        delete list;
    }
    m_results.lists.clear();
}

TEST_F(AnalysisTreeTest, AbortedLoadIsLoggedAndLeavesThePlaceholder)
{
    List("Big", {Err(32, 1), Err(32, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    AnaNode root = t.Roots()[0];
    // The key press and the Yes answer are both queued before the load starts, because Expand runs
    // to its end in one call. The load notices the key, asks whether to stop, and gets the Yes.
    PressEscape();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_FALSE(t.Expand(root));
    EXPECT_FALSE(t.IsExpanded(root));
    EXPECT_TRUE(t.IsUnloaded(root));
    // The one child is the placeholder. Errors already added before the abort are taken out again,
    // so the branch can be loaded later without duplicates.
    ASSERT_EQ(t.ChildrenOf(root).size(), 1u);
    ASSERT_FALSE(LogEntries().empty());
    EXPECT_EQ(LogEntries().back().text, "Navigator: User aborted loading of Analysis Errors.");
    EXPECT_EQ(static_cast<int>(LogEntries().back().type), 1);
    // Expanding again loads anew.
    EXPECT_TRUE(t.Expand(root));
    EXPECT_EQ(t.ChildrenOf(root).size(), 2u);
}

TEST_F(AnalysisTreeTest, DeletesRelabelAndTheLastErrorOfAListRemovesItsRoot)
{
    // Covers two kinds of removal: one error out of three, where labels change, and the last error
    // of a list, where the root itself goes.
    CAnalysisError* a = Err(32, 1);
    CAnalysisError* b = Err(32, 1);
    CAnalysisErrorRun* run = Run({a, b, Err(32, 1)});
    CAnalysisError* only = Err(31, 1);
    CAnalysisErrorList* list = List("Once", {only});
    CNavAnalysisTree t(m_results);
    t.SetGroupMethod(kAnaGroupTypeOnly);
    t.RefreshAnalysisTree();
    AnaNode group = OpenFirstGroup(t, t.Roots()[0]);
    AnaNode type = Child(t, group, 0);
    ASSERT_EQ(t.TextOf(type), "Pad to Trace (3/0/3/0)");

    CAnalysisPass& pass = *run->Passes()[0];
    // The search goes by error id and needs the branch to be loaded, which OpenFirstGroup has
    // done.
    AnaNode item = t.FindErrorItemById(t.Roots()[0], a->GetId());
    ASSERT_NE(item, 0);
    EXPECT_EQ(t.ErrorOf(item), a);
    // Taking an error out of its list does not free it here, so the test deletes it. The tree has
    // not been told yet and still has the node.
    pass.Errors().RemoveError(a, false);
    delete a;
    // The node's error is gone: it resolves to nothing.
    EXPECT_EQ(t.ErrorOf(item), nullptr);
    // Two separate steps: DeleteItem removes the node, and UpdateRunLabels then counts again and
    // rewrites the labels on the way up. The count drops from 3 to 2 on the type, the group, the
    // run and the pass alike.
    t.DeleteItem(item);
    t.UpdateRunLabels(*run, pass);
    EXPECT_EQ(t.TextOf(type), "Pad to Trace (2/0/2/0)");
    EXPECT_EQ(t.TextOf(group), "DRC (2/0/2/0)");
    EXPECT_EQ(t.TextOf(t.Roots()[0]), "DRC (2/0/2/0)");
    EXPECT_EQ(t.TextOf(Child(t, t.Roots()[0], 0)), "P1 (2/0/2/0)");

    list->RemoveError(only, false);
    delete only;
    // The list object still exists in the results, but it has no errors left, so updating its
    // label removes its root.
    t.UpdateErrorListLabel(*list);
    ASSERT_EQ(t.Roots().size(), 1u);
    (void)b;
}

TEST_F(AnalysisTreeTest, IgnoringTheFirstErrorMakesTheIgnoredListTheFirstRoot)
{
    CAnalysisError* e = Err(32, 1);
    CAnalysisError* later = Err(33, 1);
    List("Errors", {e, later});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    // The order is fixed: the error leaves its own list, then moves to the ignored errors, and
    // then both branches are updated. The tree reads its counts from the results, so updating it
    // earlier would show the old numbers.
    m_results.lists[0]->RemoveError(e, true);
    ASSERT_TRUE(IgnoreError(m_results, e));
    // There was no ignored root until now. It is created in front of the list, so the list moves
    // from index 0 to index 1.
    t.UpdateIgnoredErrorsBranch(*e);
    t.UpdateErrorListLabel(*m_results.lists[0]);
    ASSERT_EQ(Texts(t, 0), (std::vector<std::string>{"Ignored Errors (1)", "Errors (1)"}));
    AnaNode ignored = t.Roots()[0];
    // The branch is opened on purpose before the second error is ignored: a loaded branch must get
    // a new node, while an unloaded one would pick the error up at its next load.
    ASSERT_TRUE(t.Expand(ignored));
    // A second error goes in its list's order, into the loaded branch.
    m_results.lists[0]->RemoveError(later, true);
    ASSERT_TRUE(IgnoreError(m_results, later));
    t.UpdateIgnoredErrorsBranch(*later);
    EXPECT_EQ(t.TextOf(ignored), "Ignored Errors (2)");
    EXPECT_EQ(Texts(t, ignored), (std::vector<std::string>{"Pad to Trace", "Trace to Trace"}));
}

TEST_F(AnalysisTreeTest, NewGroupMethodCollapsesGroupsAndListsRunsAndPassesStay)
{
    Run({Err(32, 1)});
    List("Errors", {Err(32, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    AnaNode run = t.Roots()[0];
    AnaNode group = OpenFirstGroup(t, run);
    AnaNode list = t.Roots()[1];
    ASSERT_TRUE(t.Expand(list));
    // Setting the method already in use must not touch the tree; an unchanged revision shows that
    // no branch was collapsed or rebuilt for nothing.
    const uint64_t before = t.Revision();
    t.SetGroupMethod(t.GetGroupMethod());
    EXPECT_EQ(t.Revision(), before);
    t.SetGroupMethod(kAnaGroupNone);
    // Runs and passes do not depend on the method and stay open. Groups and lists do, so they are
    // closed and go back to their placeholder.
    EXPECT_TRUE(t.IsExpanded(run));
    EXPECT_TRUE(t.IsExpanded(Child(t, run, 0)));
    EXPECT_FALSE(t.IsExpanded(group));
    EXPECT_TRUE(t.IsUnloaded(group));
    EXPECT_FALSE(t.IsExpanded(list));
    EXPECT_TRUE(t.IsUnloaded(list));
}

TEST_F(AnalysisTreeTest, GoneObjectsResolveToNothing)
{
    Run({Err(32, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    AnaNode run = t.Roots()[0];
    AnaNode group = OpenFirstGroup(t, run);
    AnaNode item = t.FindErrorItemById(run, m_results.runs[0]->Passes()[0]->Errors().GetAt(0)->GetId());
    ASSERT_NE(t.ErrorOf(item), nullptr);
    // Frees the runs and errors without telling the tree. Nodes keep ids and look the object up
    // each time, so the lookups give null instead of a pointer to freed memory.
    ClearResults(m_results);
    EXPECT_EQ(t.RunOf(run), nullptr);
    EXPECT_EQ(t.PassOf(group), nullptr);
    EXPECT_EQ(t.ErrorOf(item), nullptr);
    // The leaves are collected from the nodes, so the gone error is still reported. A caller has
    // to check that each id still leads to an error.
    EXPECT_EQ(t.CollectBranchErrors(group).size(), 1u);
    EXPECT_FALSE(t.UnhighlightAllAnalysisErrors());
}

TEST_F(AnalysisTreeTest, ErrorPropertiesUseOneSheetForListsAndRuns)
{
    CAnalysisErrorRun* r = Run({Err(32, 1), Err(33, 2)});
    CAnalysisErrorList* l = List("Compare", {Err(54, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    ASSERT_EQ(t.Roots().size(), 2u);
    for (AnaNode root : t.Roots())
        t.ExpandTreeBranch(root);
    // The sheet is made by the first call that shows something, and hiding it before that does
    // nothing.
    EXPECT_EQ(t.PropertySheet(), nullptr);
    t.HidePropertySheet();

    t.ShowErrorProperties(t.FindErrorItemById(t.Roots()[1], l->GetAt(0)->GetId()));
    CAnalysisPropertySheet* sheet = t.PropertySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Title(), "Analysis Properties");
    EXPECT_TRUE(sheet->IsListMode());
    EXPECT_EQ(sheet->ShownError(m_results), l->GetAt(0));

    // Hiding keeps the object, so the pointer stays good and the next ShowErrorProperties brings
    // the same sheet back, switched from list mode to run mode.
    t.HidePropertySheet();
    EXPECT_FALSE(sheet->IsVisible());
    CAnalysisError* second = r->Passes()[0]->Errors().GetAt(1);
    t.ShowErrorProperties(t.FindErrorItemById(t.Roots()[0], second->GetId()));
    EXPECT_EQ(t.PropertySheet(), sheet);
    EXPECT_TRUE(sheet->IsVisible());
    EXPECT_FALSE(sheet->IsListMode());
    EXPECT_EQ(sheet->PageCount(), 3);
    EXPECT_EQ(sheet->ShownPass(m_results), r->Passes()[0]);
    EXPECT_EQ(sheet->ShownError(m_results), second);

    // An item whose error is gone leaves the sheet as it is.
    const uint64_t revision = sheet->Revision();
    // The node is looked up while its error exists, then the results are cleared.
    // ShowErrorProperties finds no error behind the node, and the unchanged revision shows that it
    // left the sheet alone.
    AnaNode item = t.FindErrorItemById(t.Roots()[0], second->GetId());
    ClearResults(m_results);
    t.ShowErrorProperties(item);
    EXPECT_EQ(sheet->Revision(), revision);
}

TEST_F(AnalysisTreeTest, UnhighlightAllAndSingleErrorHighlight)
{
    CAnalysisError* a = Err(32, 1);
    CAnalysisError* b = Err(32, 1);
    // The error is highlighted before the tree loads it, so the first state image must come from
    // the error itself and not from a click.
    a->SetHighlighted(true);
    List("Errors", {a, b});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    ASSERT_TRUE(t.Expand(t.Roots()[0]));
    EXPECT_EQ(t.StateImageOf(Child(t, t.Roots()[0], 0)), 2);
    // Turning the option on clears all highlights first, so the mode starts with none, and the
    // setting is stored at once.
    t.RunMenuCommand(kAnaCmdSingleError, 0);
    EXPECT_TRUE(t.singleErrorHighlight);
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_EQ(t.StateImageOf(Child(t, t.Roots()[0], 0)), 1);
    EXPECT_EQ(AppSettings().GetInt("Navigator", "Single Error Highlight", 0), 1);

    b->SetHighlighted(true);
    t.SetSingleHighlightItem(Child(t, t.Roots()[0], 1));
    // The error passed in is the one to keep. Here it is the remembered one, so b stays
    // highlighted and just the remembered node is dropped.
    t.ClearSingleErrorHighlight(b);
    EXPECT_TRUE(b->IsHighlighted());
    EXPECT_EQ(t.SingleHighlightItem(), 0);
    t.SetSingleHighlightItem(Child(t, t.Roots()[0], 1));
    // This time another error is passed, so b, still the remembered one, loses its highlight.
    t.ClearSingleErrorHighlight(a);
    EXPECT_FALSE(b->IsHighlighted());
}

TEST_F(AnalysisTreeTest, GroupMethodTextsAndOptionsOutliveTheTree)
{
    // The text is a row of flags: the second stands for layer only, the third for type only, the
    // fourth for none. With all of them 0 the method is type, layer; with nothing readable it is
    // layer, type. Any value but 0 counts, even -1 or one too large for an int. In "1, 1, 0, 0"
    // the second flag wins over the first. A blank may come before a number but not before a
    // comma, so "0 ,1" stops after its first 0.
    struct Case {
        const char* text;
        int method;
    } cases[] = {{"0, 0, 1, 0", kAnaGroupTypeOnly}, {"1, 1, 0, 0", kAnaGroupLayerOnly}, {"", kAnaGroupLayerType},
                 {"0, 0, 0, 0", kAnaGroupTypeLayer}, {"0, 0, 0, 1", kAnaGroupNone}, {"junk", kAnaGroupLayerType},
                 {"0", kAnaGroupTypeLayer}, {" 0,1", kAnaGroupLayerOnly}, {"0 ,1", kAnaGroupTypeLayer}, {"0,0,-1", kAnaGroupTypeOnly},
                 {"0, 0, 0, 99999999999999999999", kAnaGroupNone}, {"0; 1", kAnaGroupTypeLayer}};
    for (const Case& c : cases) {
        // Stored before the tree is built, as the constructor is what reads it. The static parser
        // below must agree with it.
        AppSettings().PutString("Navigator", "Group Method", c.text);
        CNavAnalysisTree t(m_results);
        EXPECT_EQ(t.GetGroupMethod(), c.method) << c.text;
        EXPECT_EQ(CNavAnalysisTree::GroupMethodFromText(c.text), c.method) << c.text;
    }
    // A stored text far longer than any the tree writes must do no harm to the constructor. The
    // tree then replaces it with its own short form.
    AppSettings().PutString("Navigator", "Group Method", std::string(500, '1'));
    {
        CNavAnalysisTree t(m_results);
        t.SetGroupMethod(kAnaGroupTypeOnly);
        // A plain member is set here with no call that could store it, so the value must reach the
        // settings when the tree goes out of scope at the closing brace.
        t.singleClickHighlight = true;
    }
    EXPECT_EQ(AppSettings().GetString("Navigator", "Group Method"), "0, 0, 1, 0");
    EXPECT_EQ(AppSettings().GetInt("Navigator", "Single Click", 0), 1);
}

// Stands in for the program around the tree: it records the commands and counts the views sent to
// the cross-probe link. Tests switch open and probing on while the tree is in use, so the tree has
// to ask each time.
class FakeTreeHost : public IAnalysisTreeHost {
public:
    void RunCommand(int command) override { commands.push_back(command); }
    bool IsDesignOpen() override { return open; }
    bool CrossProbeActive() override { return probing; }
    void CrossProbeSendWindow() override { ++sent; }
    bool open = false;
    bool probing = false;
    int sent = 0;
    std::vector<int> commands;
};

TEST_F(AnalysisTreeTest, BackgroundMenuOffersRunOnlyWithADesignAndRunsThroughTheHost)
{
    FakeTreeHost host;
    CNavAnalysisTree t(m_results, &host);
    PopupMenuRequest menu;
    menu.entries = t.BackgroundMenu();
    const std::vector<std::string> closed = {"Show Fixed", "Single Click Highlight", "Single Error Highlight",
                                             "Find Error...", "Delete All...", "Report...", "Group By",
                                             "  Layer, Type", "  Type, Layer", "  Layer Only", "  Type Only",
                                             "  None", "-", "Unhighlight All"};
    EXPECT_EQ(menu.Texts(), closed);
    // On a fresh session fixed errors are shown and the first group method, "Layer, Type", is in
    // use.
    EXPECT_TRUE(menu.Find(kAnaCmdShowFixed)->checked);
    EXPECT_TRUE(menu.Find(kAnaCmdGroupFirst)->checked);
    host.open = true;
    menu.entries = t.BackgroundMenu();
    const std::vector<std::string> open = {"Show Fixed", "Single Click Highlight", "Single Error Highlight",
                                           "Find Error...", "Delete All...", "Report...", "Group By",
                                           "  Layer, Type", "  Type, Layer", "  Layer Only", "  Type Only",
                                           "  None", "-", "Run", "  DRC/MRC...", "  Netlist Compare...",
                                           "  Layer Compare...", "  Find Duplicates...", "  Copper Area...", "-",
                                           "Unhighlight All"};
    EXPECT_EQ(menu.Texts(), open);
    // While the program waits for input the Run entries disappear again, even with a design open.
    // The flag is shared by the whole session, so the test sets it back.
    GetEnvironment().WaitingForInput = true;
    menu.entries = t.BackgroundMenu();
    EXPECT_EQ(menu.Texts(), closed);
    GetEnvironment().WaitingForInput = false;

    // The answer is matched by its text, and the tree passes the chosen entry's command number to
    // the host instead of running it itself. The return value 1 means the click was dealt with.
    HeadlessUiPort().PushMenuAnswer("Layer Compare...");
    EXPECT_EQ(t.OnRClickNowhere(TreeHit{0, 0, kTreeHitNowhere, nullptr}, 0), 1);
    EXPECT_EQ(host.commands, std::vector<int>{2260});
    // A hit on a label is not the background, so no menu is shown and 0 lets the click go on to
    // others.
    EXPECT_EQ(t.OnRClickNowhere(TreeHit{0, 0, kTreeHitOnLabel, nullptr}, 0), 0);
}

TEST_F(AnalysisTreeTest, FindErrorReadsLeadingDigits)
{
    Run({Err(32, 1), Err(32, 1)});
    const int second = m_results.runs[0]->Passes()[0]->Errors().GetAt(1)->GetId();
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    // The typed text is the id followed by letters. Reading stops at the first character that is
    // no digit, so the error is still found.
    HeadlessUiPort().PushStringAnswer(std::to_string(second) + "abc");
    t.RunMenuCommand(kAnaCmdFindError, 0);
    ASSERT_NE(t.Caret(), 0);
    EXPECT_EQ(t.ErrorOf(t.Caret())->GetId(), second);
    std::vector<AnaNode> selected;
    // The found error is selected as well as given the caret, and its branch was loaded by the
    // search, as the test expands nothing.
    EXPECT_EQ(t.CollectSelectedItems(selected, kAnaNodeGroupError), 1);

    HeadlessUiPort().Clear();
    HeadlessUiPort().PushStringAnswer(std::string("none"));
    // A text without leading digits matches no error, so the user gets the message.
    t.RunMenuCommand(kAnaCmdFindError, 0);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Error not found.");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Note");
}

TEST_F(AnalysisTreeTest, TipsAndNameParts)
{
    Run({Err(32, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    EXPECT_EQ(t.InfoTip(t.Roots()[0]), "Run (total/fixed/not fixed/not valid)");
    EXPECT_EQ(t.InfoTip(Child(t, t.Roots()[0], 0)), "");  // the placeholder
    // The count is cut off when a blank stands before its bracket: "Min Air Gap (3/0/3/0)" loses
    // it, "Pad(1)" stays whole. The mark "[Dark]" goes too, but other text in square brackets
    // belongs to the name.
    struct Case {
        const char* label;
        const char* name;
    } cases[] = {{"Min Air Gap (3/0/3/0)", "Min Air Gap"}, {"L1:Top [Dark] (2)", "L1:Top"},
                 {"L1:Top [Other] (2)", "L1:Top [Other]"}, {"Pad(1)", "Pad(1)"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CNavAnalysisTree::NamePart(c.label), c.name) << c.label;
}

// Adds a recording view to the tree fixture, for tests of clicks and commands that highlight and
// zoom.
class AnalysisHandlersTest : public AnalysisTreeTest {
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the view is set and removed while the
        // session and the layer table exist.
        AnalysisTreeTest::SetUp();
        SetAnalysisView(&m_view);
    }
    void TearDown() override
    {
        SetAnalysisView(nullptr);
        AnalysisTreeTest::TearDown();
    }
    RecordingAnalysisView m_view;
};

TEST_F(AnalysisHandlersTest, ClicksToggleOnlyAsTheOptionsSay)
{
    CAnalysisError* e = Err(32, 1);
    List("Errors", {e});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    ASSERT_TRUE(t.Expand(t.Roots()[0]));
    AnaNode item = Child(t, t.Roots()[0], 0);
    // With the options off a click returns 0 and changes nothing, and a double click acts on the
    // label but not on the icon.
    EXPECT_EQ(t.OnClick(item), 0);
    EXPECT_FALSE(e->IsHighlighted());
    EXPECT_EQ(t.OnDblClick(item, kTreeHitOnIcon), 0);
    EXPECT_FALSE(e->IsHighlighted());
    EXPECT_EQ(t.OnDblClick(item, kTreeHitOnLabel), 1);  // no expand or collapse
    EXPECT_TRUE(e->IsHighlighted());
    EXPECT_EQ(t.StateImageOf(item), 2);
    t.singleClickHighlight = true;
    // A click toggles: the double click before it left the error highlighted, so this one turns it
    // off. The return value 1 says the click was used.
    EXPECT_EQ(t.OnClick(item), 1);
    EXPECT_FALSE(e->IsHighlighted());
    EXPECT_EQ(t.StateImageOf(item), 1);
    EXPECT_EQ(t.OnClick(t.Roots()[0]), 0);
}

TEST_F(AnalysisHandlersTest, SingleErrorHighlightKeepsOneErrorHighlighted)
{
    CAnalysisError* a = Err(32, 1);
    CAnalysisError* b = Err(32, 1, false, true, 5000);
    List("Errors", {a, b});
    CNavAnalysisTree t(m_results);
    t.singleErrorHighlight = true;
    t.RefreshAnalysisTree();
    ASSERT_TRUE(t.Expand(t.Roots()[0]));
    AnaNode first = Child(t, t.Roots()[0], 0), second = Child(t, t.Roots()[0], 1);
    t.OnDblClick(first, kTreeHitOnLabel);
    EXPECT_EQ(t.SingleHighlightItem(), first);
    // Highlighting the second error first takes the highlight off the remembered one, including
    // its state image, and then remembers the new node.
    t.OnDblClick(second, kTreeHitOnLabel);
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_EQ(t.StateImageOf(first), 1);
    EXPECT_TRUE(b->IsHighlighted());
    EXPECT_EQ(t.SingleHighlightItem(), second);
}

TEST_F(AnalysisHandlersTest, HighlightOfThreeSelectedZoomsToTheirUnionAndEndsSingleHighlight)
{
    CAnalysisError* before = Err(33, 1, false, true, 90000);
    // The boxes start at 0, 10000 and 20000 and are 1000 wide, so their union ends at 21000. The
    // earlier error at 90000 would stretch that if it were counted by mistake.
    List("Errors", {Err(32, 1, false, true, 0), Err(32, 1, false, true, 10000), Err(32, 1, false, true, 20000)});
    List("Earlier", {before});
    CNavAnalysisTree t(m_results);
    t.singleErrorHighlight = true;
    t.RefreshAnalysisTree();
    ASSERT_TRUE(t.Expand(t.Roots()[1]));
    t.OnDblClick(Child(t, t.Roots()[1], 0), kTreeHitOnLabel);
    ASSERT_TRUE(before->IsHighlighted());
    ASSERT_TRUE(t.Expand(t.Roots()[0]));
    for (AnaNode n : t.ChildrenOf(t.Roots()[0]))
        t.Select(n, true);
    PopupMenuRequest menu;
    menu.entries = t.ItemMenu(Child(t, t.Roots()[0], 1));
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"Highlight", "Print...", "Report...", "Fix", "-", "Ignore Errors"}));
    // Command numbers mean different things on different nodes: 40000 is Highlight on an error but
    // Delete on a run. Check the node kind before reusing one in a test.
    t.RunItemCommand(40000, Child(t, t.Roots()[0], 1));
    EXPECT_EQ(m_view.window, TRct<int>(0, 0, 21000, 1000));
    // Three highlighted errors cannot go with a mode that allows one, so the option is switched
    // off, and the error it had highlighted is cleared.
    EXPECT_FALSE(t.singleErrorHighlight);
    EXPECT_EQ(t.SingleHighlightItem(), 0);
    for (CAnalysisError* e : m_results.lists[0]->Errors())
        EXPECT_TRUE(e->IsHighlighted());
    EXPECT_FALSE(before->IsHighlighted());
    // Highlight on a highlighted error unhighlights every selected one.
    t.RunItemCommand(40000, Child(t, t.Roots()[0], 0));
    for (CAnalysisError* e : m_results.lists[0]->Errors())
        EXPECT_FALSE(e->IsHighlighted());
}

TEST_F(AnalysisHandlersTest, DeletingTheLastErrorOfALayerNodeRemovesItsNodesButNeverThePass)
{
    // The errors differ in both type and layer, so each is the last one in its type node and its
    // layer node.
    CAnalysisError* a = Err(32, 1);
    CAnalysisErrorRun* run = Run({a, Err(33, 2)});
    CNavAnalysisTree t(m_results);
    t.SetGroupMethod(kAnaGroupLayerType);
    t.RefreshAnalysisTree();
    AnaNode group = OpenFirstGroup(t, t.Roots()[0]);
    ASSERT_EQ(t.ChildrenOf(group).size(), 2u);
    const int id = a->GetId();
    AnaNode item = t.FindErrorItemById(group, id);
    // The error's type node and layer node are now empty and go with it. The pass keeps one error
    // and counts the removed one in ignoredErrorCount.
    ASSERT_TRUE(t.DeleteAnalysisErrorItem(item));
    EXPECT_EQ(Texts(t, group), std::vector<std::string>{LayerLabel(2) + " (1/0/1/0)"});
    EXPECT_EQ(t.TextOf(t.Roots()[0]), "DRC (1/0/1/0)");
    EXPECT_EQ(run->Passes()[0]->GetErrorCount(), 1);
    EXPECT_EQ(run->Passes()[0]->ignoredErrorCount, 1);
    AnaNode last = t.FindErrorItemById(group, run->Passes()[0]->Errors().GetAt(0)->GetId());
    ASSERT_TRUE(t.DeleteAnalysisErrorItem(last));
    AnaNode pass = Child(t, t.Roots()[0], 0);
    // With the last error gone the group is removed as well. The pass stays, with four zeros,
    // because it is an object of the run and not just a grouping.
    EXPECT_EQ(t.ChildrenOf(pass).size(), 0u);
    EXPECT_EQ(t.TextOf(pass), "P1 (0/0/0/0)");
}

TEST_F(AnalysisHandlersTest, IgnoringAnEqualOfAnIgnoredErrorDeletesIt)
{
    // Same type, layer and box, so the two match each other although their ids differ.
    CAnalysisError* kept = Err(32, 1);
    CAnalysisError* twin = Err(32, 1);
    List("Errors", {kept, twin, Err(33, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    AnaNode list = t.Roots()[0];
    ASSERT_TRUE(t.Expand(list));
    ASSERT_TRUE(t.IgnoreAnalysisErrorItem(Child(t, list, 0)));
    ASSERT_EQ(Texts(t, 0), (std::vector<std::string>{"Ignored Errors (1)", "Errors (2)"}));
    // The new ignored root has pushed the list to index 1, so it is fetched again.
    list = t.Roots()[1];
    ASSERT_TRUE(t.IgnoreAnalysisErrorItem(Child(t, list, 0)));
    // The twin matches the ignored error, so it leaves its list (2 to 1) without being added to
    // the ignored ones, whose count stays 1.
    EXPECT_EQ(m_results.ignored.GetCount(), 1);
    EXPECT_EQ(Texts(t, 0), (std::vector<std::string>{"Ignored Errors (1)", "Errors (1)"}));
    // The ignored error offers Delete instead.
    ASSERT_TRUE(t.Expand(t.Roots()[0]));
    t.Select(Child(t, t.Roots()[0], 0), true);
    PopupMenuRequest menu;
    menu.entries = t.ItemMenu(Child(t, t.Roots()[0], 0));
    EXPECT_NE(menu.FindText("Delete Error"), nullptr);
    EXPECT_EQ(menu.FindText("Ignore Error"), nullptr);
}

TEST_F(AnalysisHandlersTest, RunsRenameAndDeleteAfterConfirmation)
{
    Run({Err(32, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    AnaNode run = t.Roots()[0];
    EXPECT_TRUE(t.OnBeginLabelEdit(run));
    // No text means the edit was cancelled, so the name stays. With a text, both the run and its
    // label take it as typed, without the counts.
    EXPECT_FALSE(t.OnEndLabelEdit(run, std::nullopt));
    EXPECT_STREQ(m_results.runs[0]->GetName(), "DRC");
    EXPECT_TRUE(t.OnEndLabelEdit(run, std::string("Final")));
    EXPECT_STREQ(m_results.runs[0]->GetName(), "Final");
    EXPECT_EQ(t.TextOf(run), "Final");
    t.RunItemCommand(40005, run);
    // The command cannot open an edit box itself; it leaves a request that is handed out once, so
    // a second call gives 0.
    EXPECT_EQ(t.TakeLabelEditRequest(), run);
    EXPECT_EQ(t.TakeLabelEditRequest(), 0);
    ASSERT_TRUE(t.Expand(run));
    EXPECT_FALSE(t.OnBeginLabelEdit(Child(t, run, 0)));

    // A No must leave the run in place. With Yes both the run and its root are gone, and the tree
    // needs no refresh.
    HeadlessUiPort().PushAnswer(IdNo);
    t.RunItemCommand(40000, run);
    EXPECT_EQ(m_results.runs.size(), 1u);
    HeadlessUiPort().PushAnswer(IdYes);
    t.RunItemCommand(40000, run);
    EXPECT_TRUE(m_results.runs.empty());
    EXPECT_TRUE(t.Roots().empty());
}

TEST_F(AnalysisHandlersTest, GroupMenusLeaveOutWhatInformationCannotDo)
{
    Run({Err(2, 1), Err(32, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    AnaNode run = t.Roots()[0];
    ASSERT_TRUE(t.Expand(run));
    AnaNode pass = Child(t, run, 0);
    ASSERT_TRUE(t.Expand(pass));
    PopupMenuRequest menu;
    menu.entries = t.ItemMenu(Child(t, pass, 0));
    // Information cannot be highlighted, fixed or selected as a group, so its menu is short. The
    // information group comes before the DRC group.
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"Print All", "Report..."}));
    menu.entries = t.ItemMenu(Child(t, pass, 1));
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"Highlight All", "Unhighlight All", "Fix All", "Print All",
                                                      "Report...", "Select All"}));
    // The group has not been expanded by the test: both this command and Select All must reach its
    // errors all the same.
    t.RunItemCommand(40003, Child(t, pass, 1));  // Fix All
    EXPECT_TRUE(m_results.runs[0]->Passes()[0]->Errors().GetAt(1)->IsFixed());
    t.RunItemCommand(40006, Child(t, pass, 1));  // Select All
    std::vector<AnaNode> selected;
    EXPECT_EQ(t.CollectSelectedItems(selected, kAnaNodeGroupError), 1);
}

TEST_F(AnalysisHandlersTest, PropertiesEntriesRetargetTheOneSheet)
{
    CAnalysisErrorRun* r = Run({Err(32, 1)});
    CAnalysisErrorList* l = List("Errors", {Err(54, 1), Err(55, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    const AnaNode run = t.Roots()[0];
    const AnaNode list = t.Roots()[1];
    t.ExpandTreeBranch(run);
    t.ExpandTreeBranch(list);
    const AnaNode pass = Child(t, run, 0);
    const AnaNode listError = t.FindErrorItemById(list, l->GetAt(1)->GetId());
    PopupMenuRequest menu;
    // Each case names a node, the command number of "Properties..." in that node's menu, and the
    // tabs it should give. The numbers differ from one node kind to the next.
    struct Case {
        AnaNode node;
        int command;
        std::vector<std::string> tabs;
    };
    const Case cases[] = {
        {run, 40003, {"Run"}},
        {pass, 40002, {"Run", "Pass"}},
        {list, 40007, {"List"}},
        {listError, 40007, {"List", "Error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The menu depends on how many items are selected, so a selection left from the last case
        // would hide the entry.
        t.ClearTreeSelection();
        t.Select(c.node, true);
        menu.entries = t.ItemMenu(c.node);
        const PopupMenuEntry* entry = menu.FindText("Properties...");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, c.command);
        t.RunItemCommand(c.command, c.node);
        ASSERT_NE(t.PropertySheet(), nullptr);
        std::vector<std::string> tabs;
        for (int i = 0; i < t.PropertySheet()->PageCount(); ++i)
            tabs.push_back(t.PropertySheet()->TabTitle(i));
        EXPECT_EQ(tabs, c.tabs);
        // The last tab is the most specific one, such as Error after List, and it is the one
        // brought to the front.
        EXPECT_EQ(t.PropertySheet()->ActiveIndex(), t.PropertySheet()->PageCount() - 1);
    }
    EXPECT_EQ(t.PropertySheet()->ShownError(m_results), l->GetAt(1));
    EXPECT_EQ(r->Passes().size(), 1u);

    // Two selected errors, or two runs: no properties.
    t.Select(t.FindErrorItemById(list, l->GetAt(0)->GetId()), true);
    menu.entries = t.ItemMenu(listError);
    EXPECT_EQ(menu.FindText("Properties..."), nullptr);
    Run({Err(33, 1)}, "Second");
    t.RefreshAnalysisTree();
    t.Select(t.Roots()[0], true);
    t.Select(t.Roots()[1], true);
    menu.entries = t.ItemMenu(t.Roots()[0]);
    EXPECT_EQ(menu.FindText("Properties..."), nullptr);
}

TEST_F(AnalysisTreeTest, AShownSheetFollowsTheSelection)
{
    CAnalysisErrorRun* r = Run({Err(32, 1)});
    CAnalysisErrorList* l = List("Errors", {Err(54, 1)});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    const AnaNode run = t.Roots()[0];
    t.ExpandTreeBranch(run);
    t.ExpandTreeBranch(t.Roots()[1]);
    const AnaNode pass = Child(t, run, 0);
    // Walks down the first children until it meets a layer node. A node without children ends the
    // walk with 0, which the ASSERT below catches.
    AnaNode layer = pass;
    while (layer && !(t.HandlerOf(layer) && t.HandlerOf(layer)->NodeKind() == kAnaNodeLayer))
        layer = t.ChildrenOf(layer).empty() ? 0 : Child(t, layer, 0);
    ASSERT_NE(layer, 0);
    // No sheet yet: a selection makes none.
    t.RetargetPropertySheet(run);
    EXPECT_EQ(t.PropertySheet(), nullptr);

    t.ShowListProperties(*l, nullptr);
    CAnalysisPropertySheet& sheet = *t.PropertySheet();
    t.RetargetPropertySheet(pass);
    EXPECT_EQ(sheet.ShownPass(m_results), r->Passes()[0]);
    // A pass shows its run and itself, so two pages. A layer node is a mere grouping with no
    // properties of its own, so the sheet drops to one page and forgets the run.
    EXPECT_EQ(sheet.PageCount(), 2);
    t.RetargetPropertySheet(layer);
    EXPECT_EQ(sheet.PageCount(), 1);
    EXPECT_EQ(sheet.ShownRun(m_results), nullptr);
    t.RetargetPropertySheet(t.FindErrorItemById(t.Roots()[1], l->GetAt(0)->GetId()));
    EXPECT_EQ(sheet.ShownError(m_results), l->GetAt(0));
    // A hidden sheet stays as it was.
    t.HidePropertySheet();
    t.RetargetPropertySheet(run);
    // The last thing shown was a list error. Had the hidden sheet followed the run, it would have
    // left list mode.
    EXPECT_TRUE(sheet.IsListMode());
    EXPECT_FALSE(sheet.IsVisible());
}

}  // namespace

TEST_F(AnalysisHandlersTest, FixAllTellsOfFixesLeftUndoneForShortsOrSlivers)
{
    auto* fixable = Err(32, 1);
    auto* shorting = Err(32, 1, false, true, 5000);
    // Same type and layer as the other error, so one Fix All on their group tries both. This one
    // refuses.
    shorting->wouldShort = true;
    Run({fixable, shorting});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    AnaNode run = t.Roots()[0];
    ASSERT_TRUE(t.Expand(run));
    AnaNode pass = Child(t, run, 0);
    ASSERT_TRUE(t.Expand(pass));
    HeadlessUiPort().Clear();
    t.RunItemCommand(40003, Child(t, pass, 0));  // Fix All
    EXPECT_TRUE(fixable->IsFixed());
    EXPECT_FALSE(shorting->IsFixed());
    const char* text = "Fixes which would short two nets together or could create slivers were not done!";
    // One message for the whole command, however many fixes were refused, and the same text goes
    // to the log behind the caption.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "DFF Fix All");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, text);
    ASSERT_FALSE(LogEntries().empty());
    EXPECT_EQ(LogEntries().back().text, std::string("DFF Fix All: ") + text);
    EXPECT_EQ(static_cast<int>(LogEntries().back().type), 1);
    // Both flags end with the command: a later fix tells the user itself.
    EXPECT_FALSE(DffFixAllActive());
    // The false return shows that no note of a refusal is left over that the next Fix All could
    // report by mistake.
    EXPECT_FALSE(EndDffFixAll());
    // Nothing refused: no message.
    shorting->wouldShort = false;
    HeadlessUiPort().Clear();
    // One error is already fixed and the other no longer refuses, so the command ends without a
    // message.
    t.RunItemCommand(40003, Child(t, pass, 0));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_TRUE(shorting->IsFixed());
}

TEST_F(AnalysisHandlersTest, InformationPaneShowsTheSelectedError)
{
    auto* spacing = Err(32, 1);
    spacing->description = "Actual 0.004";
    // The four lines include one with just a blank and one that is empty. Both are skipped, and
    // the rows are still numbered without a gap: Data1, Data2.
    spacing->itemsText = " \nDraw on Top\n\nFlash on Top";
    auto* invalid = Err(32, 1, false, false, 5000);
    auto* info = Err(2, 1, false, true, 9000);
    // An error that is not a true one is shown as information: its description fills the data
    // rows, and its items text must not appear.
    info->trueError = false;
    info->description = "Line one\n \nLine two";
    info->itemsText = "not shown";
    Run({spacing, invalid, info});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    AnaNode run = t.Roots()[0];
    ASSERT_TRUE(t.Expand(run));
    AnaNode pass = Child(t, run, 0);
    ASSERT_TRUE(t.Expand(pass));
    AnaNode infoGroup = Child(t, pass, 0), drcGroup = Child(t, pass, 1);
    ASSERT_TRUE(t.Expand(drcGroup));
    ASSERT_TRUE(t.Expand(infoGroup));
    std::vector<AnaNode> errors;
    // The nodes are collected in the order of the errors, so errors[0] is the spacing error and
    // errors[1] the invalid one.
    for (const CNavAnalysisTree::tagBranchError& b : t.CollectBranchErrors(drcGroup))
        errors.push_back(b.item);
    ASSERT_EQ(errors.size(), 2u);
    const AnaNode infoItem = t.CollectBranchErrors(infoGroup).at(0).item;

    using Rows = std::vector<std::pair<std::string, std::string>>;
    // Copies the pane into pairs of name and value, so that a whole pane can be compared at once,
    // including the order of its rows.
    auto rows = [] {
        Rows out;
        for (const tagPROPERTYROW& r : PropertiesBar().Rows())
            out.emplace_back(r.name, r.value);
        return out;
    };
    const std::string id = std::to_string(spacing->GetId());
    struct Case {
        AnaNode node;
        Rows rows;
    } cases[] = {
        {errors[0],
         {{"Type", "Analysis Error"}, {"Name", "Pad to Trace"}, {"Id", id}, {"Fix State", "Fixable"},
          {"Rule", "No Rules"}, {"Actual", "Actual 0.004"}, {"Data1", "Draw on Top"}, {"Data2", "Flash on Top"}}},
        {errors[1],
         {{"Type", "Analysis Error"}, {"Name", "Pad to Trace"}, {"Id", std::to_string(invalid->GetId())},
          {"Fix State", "Invalid"}, {"Rule", "No Rules"}, {"Actual", ""}}},
        {infoItem,
         {{"Type", "Analysis Information"}, {"Name", ErrorTypeName(2)}, {"Id", std::to_string(info->GetId())},
          {"Data1", "Line one"}, {"Data2", "Line two"}}},
        {drcGroup, {}},
        {pass, {}},
    };
    for (const Case& c : cases) {
        // A leftover row is planted before each selection. Groups and passes fill nothing in, so
        // for them this proves that the pane is emptied.
        PropertiesBar().AddRow("Stale", "row");
        EXPECT_EQ(t.OnSelChanged(c.node, true), 0) << t.TextOf(c.node);
        EXPECT_EQ(rows(), c.rows) << t.TextOf(c.node);
    }
    // Fixing does not refresh the pane; selecting the error again does.
    spacing->Fix();
    t.OnSelChanged(errors[0], true);
    EXPECT_EQ(PropertiesBar().Value("Fix State"), std::optional<std::string>("Fixed"));
}

TEST_F(AnalysisHandlersTest, SingleClickHighlightFollowsKeysButNotTheMouse)
{
    auto* a = Err(32, 1);
    auto* b = Err(32, 1, false, true, 5000);
    List("Errors", {a, b});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    ASSERT_TRUE(t.Expand(t.Roots()[0]));
    const AnaNode first = Child(t, t.Roots()[0], 0);
    t.OnSelChanged(first, false);
    EXPECT_FALSE(a->IsHighlighted());  // option off
    t.singleClickHighlight = true;
    // The second argument says that the mouse made the change. OnClick already toggles for a mouse
    // click, so toggling here too would undo it at once.
    t.OnSelChanged(first, true);  // the click does it
    EXPECT_FALSE(a->IsHighlighted());
    t.OnSelChanged(first, false);
    EXPECT_TRUE(a->IsHighlighted());
    EXPECT_EQ(t.StateImageOf(first), 2);
    // Selecting the same item again with the keys toggles it back off. The pane is filled
    // regardless of the highlight option.
    t.OnSelChanged(first, false);
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_EQ(t.StateImageOf(first), 1);
    EXPECT_EQ(PropertiesBar().Value("Id"), std::optional<std::string>(std::to_string(a->GetId())));
}

TEST_F(AnalysisHandlersTest, BulkHighlightsDrawOnceAtTheEnd)
{
    auto* a = Err(32, 1);
    auto* b = Err(32, 1, false, true, 5000);
    Run({a, b});
    CNavAnalysisTree t(m_results);
    t.RefreshAnalysisTree();
    AnaNode run = t.Roots()[0];
    ASSERT_TRUE(t.Expand(run));
    AnaNode pass = Child(t, run, 0);
    ASSERT_TRUE(t.Expand(pass));
    AnaNode group = Child(t, pass, 0);
    t.RunItemCommand(40001, group);  // Highlight All
    EXPECT_TRUE(a->IsHighlighted());
    // Drawing was off while the command highlighted the errors, so nothing was drawn for each one.
    // It must be on again afterwards, or later single highlights would not appear.
    EXPECT_FALSE(a->drawnAtOnce);
    EXPECT_TRUE(ImmediateHighlightDrawing());
    t.RunItemCommand(40002, group);  // Unhighlight All
    // Index 1 is b, which has just been unhighlighted, so the command that follows highlights it
    // rather than clearing it.
    const AnaNode item = t.CollectBranchErrors(group).at(1).item;
    t.RunItemCommand(40000, item);  // Highlight
    EXPECT_TRUE(b->IsHighlighted());
    EXPECT_FALSE(b->drawnAtOnce);
    EXPECT_TRUE(ImmediateHighlightDrawing());
    // A double click draws at once.
    t.OnDblClick(item, kTreeHitOnLabel);
    // The first double click takes off the highlight left by the command, and this one sets it
    // again. Both are needed, as the switch is recorded in Highlight() alone.
    t.OnDblClick(item, kTreeHitOnLabel);
    EXPECT_TRUE(b->drawnAtOnce);
}

TEST_F(AnalysisHandlersTest, HighlightsSendTheViewToAnActiveCrossProbeLink)
{
    auto* a = Err(32, 1);
    auto* b = Err(32, 1, false, true, 5000);
    Run({a, b});
    FakeTreeHost host;
    CNavAnalysisTree t(m_results, &host);
    t.RefreshAnalysisTree();
    AnaNode run = t.Roots()[0];
    ASSERT_TRUE(t.Expand(run));
    AnaNode pass = Child(t, run, 0);
    ASSERT_TRUE(t.Expand(pass));
    AnaNode group = Child(t, pass, 0);
    t.RunItemCommand(40001, group);
    EXPECT_EQ(host.sent, 0);  // link off
    t.RunItemCommand(40002, group);
    host.probing = true;
    const AnaNode item = t.CollectBranchErrors(group).at(0).item;
    // The sent values are running totals, so the order of the steps matters. A double click sends
    // when it highlights and not when it clears (1, 1), while the menu command sends both times
    // (2, 3). Highlight All sends once for the group (4); Unhighlight All and Fix All send
    // nothing.
    struct Step {
        int command;  // 0: a double click
        AnaNode node;
        int sent;
    } steps[] = {{0, item, 1}, {0, item, 1}, {40000, item, 2}, {40000, item, 3}, {40001, group, 4}, {40002, group, 4},
                 {40003, group, 4}};
    for (const Step& s : steps) {
        if (s.command == 0)
            t.OnDblClick(s.node, kTreeHitOnLabel);
        else
            t.RunItemCommand(s.command, s.node);
        EXPECT_EQ(host.sent, s.sent) << s.command;
    }
}
