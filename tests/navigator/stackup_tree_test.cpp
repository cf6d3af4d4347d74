// The Stackup tab's tree: its rows from the design's requirement sets and stack-up, the menus and
// what they change, in-place editing, Copy to Clipboard and the excerpt files' Load and Save. Rows
// name what they show, so a row kept across a change never reaches freed memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "layers/Layer.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/SpecEntryProperties.h"
#include "layers/StackupEditor.h"
#include "layers/Stackup.h"
#include "layers/StackupEditorData.h"
#include "model/DesignLayers.h"
#include "navigator/AnalysisTree.h"
#include "navigator/StackupExcerpt.h"
#include "navigator/NavigatorWindow.h"
#include "navigator/StackupTree.h"
#include "analysis/AnalysisResults.h"
#include "platform/UiPort.h"
#include "pxdb/stackup/StackupModel.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "core/Session.h"

using namespace pxdb;
using Tree = CNavStackupTree;

namespace {

// Tests compare ids from the model with Id("..."), which relies on equal texts having equal ids.
STRID Id(const char* t) { return StringId(t); }

// Stands in for the window side while it lives, so that copied text can be read from the clipboard
// member. The constructor registers it and the destructor registers null, not whatever was there
// before, so two of these must not overlap. The other overrides do nothing or return a neutral
// value.
struct ClipboardSide final : IWindowSide {
    ClipboardSide() { SetWindowSide(this); }
    ~ClipboardSide() override { SetWindowSide(nullptr); }
    void CloseSplash() override {}
    bool DrawingWindowExists() const override { return false; }
    void EraseCrossHair() override {}
    void EraseRubberBands() override {}
    void StopBusyLight() override {}
    void RestoreBusy() override {}
    int DesktopWidth() const override { return 0; }
    std::string ClipboardText() override { return clipboard; }
    bool SetClipboardText(const std::string& text) override
    {
        clipboard = text;
        return true;
    }
    void ShowLogAlert(LOGENTRYTYPE) override {}
    std::string clipboard;
};

// Ticks the rows of the named layers ("L<n>:<name>") and presses OK.
struct LayerPicker final : ILayerSelectWindow {
    // Registered for its own lifetime only, so it must still be in scope when the command that
    // opens the layer dialog runs.
    LayerPicker() { SetLayerSelectWindow(this); }
    ~LayerPicker() override { SetLayerSelectWindow(nullptr); }
    bool ShowLayerSelect(CLayerSelectModel& dialog) override
    {
        // The colon is part of the match, so "SILK" fits "L2:SILK" but not "L2:TOPSILK". Rows that
        // stand for layer sets are passed over, and so are ticked rows, so a row already chosen is
        // not clicked again. With no match the dialog is still confirmed, with nothing newly
        // ticked.
        for (std::size_t i = 0; i < dialog.Rows().size(); ++i)
            for (const std::string& n : names)
                if (!dialog.Rows()[i].isSet && dialog.Rows()[i].name.ends_with(":" + n) && !dialog.Rows()[i].checked)
                    dialog.ClickCheck(static_cast<int>(i));
        return true;
    }
    std::vector<std::string> names;
};

// Gives each test a clean session and a layer table whose first two layers are TOP and SILK. The
// tree and the editor work on global design state, so whatever SetUp puts in place TearDown takes
// out again.
class StackupTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        CLayerTable* table = GetMainLayerTable();
        table->Reset(0);
        table->InitAllLayers(false);
        SetCurrentLayerTable(table);
        // These names are the link to MakeStackup: a stack-up layer named TOP or SILK finds a
        // design layer of that name, and the type set here decides the icon of its row.
        table->GetLayer(0)->LyrName = "TOP";
        table->GetLayer(0)->Type = LT_TOP;
        table->GetLayer(1)->LyrName = "SILK";
        table->GetLayer(1)->Type = LT_SILK_TOP;
    }
    void TearDown() override
    {
        // The stack-up and its sets go first, while the session and the layer table are still in
        // place.
        ResetDesignStackup();
        ResetSession();
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(nullptr);
    }
    // A stack-up "BOARD": group "G1" with the layers TOP, G2 (named like a group) and ODD, and
    // group "G2".
    static void MakeStackup()
    {
        auto* st = new CStackup("BOARD", 100000, 0, 0, kMeasuredMetal, nullptr);
        auto* g1 = new CStackupGroup("G1", 0, 0, 0, nullptr);
        // A CAD layer reference is a plain name. It becomes a row of its own, with TOP as label
        // and no value, ahead of the group's layers.
        g1->cadLayerRefs.AddTail("TOP");
        g1->layers.AddTail(new CStackupLayer("TOP", 3000, 0, 0, 1, nullptr));
        // G2 is also the name of the second group added below, so this layer's name leads to a
        // group rather than to a design layer.
        g1->layers.AddTail(new CStackupLayer("G2", 3000, 0, 0, 2, nullptr));
        g1->layers.AddTail(new CStackupLayer("ODD", 3000, 0, 0, 3, nullptr));
        g1->layers.AddTail(new CStackupLayer("SILK", 1000, 0, 0, 4, nullptr));
        st->groups.AddTail(g1);
        st->groups.AddTail(new CStackupGroup("G2", 0, 0, 0, nullptr));
        SetDesignStackup(st);
    }
    // Appends at the tail, so the index of a set in the list, and of its row under Specs, follows
    // the order of the calls. Add Spec and Load put new sets at the head instead.
    static CReqSet* AddSpec(const char* name)
    {
        auto* s = new CReqSet(Id(name));
        DesignReqSets().AddTail(s);
        return s;
    }
    // Lists the direct children only, as "label=value", or as the bare label when the value is
    // empty.
    static std::vector<std::string> Labels(Tree::Row row)
    {
        std::vector<std::string> out;
        for (auto& c : row->children)
            out.push_back(c->label + (c->value.empty() ? "" : "=" + c->value));
        return out;
    }
    // A menu entry whose command is 0 is a separator and is listed as "-".
    static std::vector<std::string> MenuTexts(const Tree& tree, Tree::Row row)
    {
        std::vector<std::string> out;
        for (const auto& m : tree.MenuFor(row))
            out.push_back(m.command ? m.text : "-");
        return out;
    }
    // Texts are compared as the menu holds them, including any "&". A missing entry marks the test
    // as failed but does not stop it: the caller goes on with 0, the number a separator has.
    static int CommandOf(const Tree& tree, Tree::Row row, const std::string& text)
    {
        for (const auto& m : tree.MenuFor(row))
            if (m.text == text)
                return m.command;
        ADD_FAILURE() << "no menu entry " << text;
        return 0;
    }
    // Gives the first element row with this value, or null. The CAD layer reference TOP does not
    // match, because its name is the label and its value is empty. The name G2 would fit both a
    // layer and a group, so ask here for names that occur once, such as TOP and SILK.
    Tree::Row LayerRow(Tree& tree, const char* name)
    {
        const std::string v = name;
        for (Tree::Row r : tree.AllRows())
            if (r->kind == Tree::kRowElement && r->value == v && r != tree.StackupRoot())
                return r;
        return nullptr;
    }
    pxtest::TempFolder m_folder{"stackuptree"};
};

TEST_F(StackupTreeTest, RootsFollowWhatTheDesignHas)
{
    Tree tree;
    tree.Rebuild();
    EXPECT_TRUE(tree.Roots().empty());
    // One requirement set without a stack-up is enough for a Specs root, and the stack-up root is
    // then null.
    AddSpec("ONLY");
    tree.Rebuild();
    ASSERT_EQ(tree.Roots().size(), 1u);
    EXPECT_EQ(tree.SpecsRoot()->label, "Specs");
    EXPECT_EQ(tree.SpecsRoot()->image, 86);
    EXPECT_EQ(tree.StackupRoot(), nullptr);
    ResetDesignStackup();
    MakeStackup();
    tree.Rebuild();
    ASSERT_EQ(tree.Roots().size(), 2u);
    // With a stack-up present the Specs root is there even when the design has no sets, so its
    // menu can still be reached.
    EXPECT_TRUE(tree.SpecsRoot()->children.empty());
    EXPECT_EQ(tree.StackupRoot()->value, "BOARD");
    EXPECT_TRUE(tree.StackupRoot()->expanded);
    EXPECT_EQ(Labels(tree.StackupRoot()), (std::vector<std::string>{"WhereMeasured=METAL", "Thickness=" + FormatCoord(100000),
                                                                     "TolPlus=" + FormatCoord(0),
                                                                     "TolMinus=" + FormatCoord(0), "Group=G1",
                                                                     "Group=G2"}));
    // The root's own four field rows come before its groups, so index 4 is the first group. Inside
    // G1 the CAD layer reference is at index 3 and the layers follow from 4 in list order.
    Tree::Row g1 = tree.StackupRoot()->children[4].get();
    // The CAD layer name, then the layers: one named like a group, one like a design layer, one
    // like nothing.
    EXPECT_EQ(g1->children[3]->label, "TOP");
    EXPECT_EQ(g1->children[4]->label, "Layer");
    // The icon of a layer row follows the type of the design layer found by name, here LT_TOP as
    // set in SetUp.
    EXPECT_EQ(g1->children[4]->image, 27 + LayerTypeIconIndex(LT_TOP));
    EXPECT_EQ(g1->children[5]->label, "Group");
    EXPECT_EQ(g1->children[5]->image, 3);
    EXPECT_EQ(g1->children[6]->label, "UndefinedLayerOrGroupRef");
    EXPECT_EQ(Labels(g1->children[4].get()).back(), "Sequence=1");
}

TEST_F(StackupTreeTest, PropertyRowsShowTheFieldsThatAreSet)
{
    struct Case {
        double value, tolPlus, tolMinus;
        std::vector<std::string> rows;
    };
    // A field equal to kReqSetUnset has no row, while 0 counts as a value and shows as "Value=0".
    // TolPercent is true in all four cases, yet its row appears only where a tolerance is set: the
    // first two cases lack it, and in the last two a single tolerance, minus or plus, brings it
    // out.
    const Case cases[] = {
        {kReqSetUnset, kReqSetUnset, kReqSetUnset, {"Text=t"}},
        {0, kReqSetUnset, kReqSetUnset, {"Value=0", "Text=t"}},
        {1.5, kReqSetUnset, 0.25, {"Value=1.5", "Text=t", "TolMinus=0.25", "TolPercent=true"}},
        {2, 0.1, kReqSetUnset, {"Value=2", "Text=t", "TolPlus=0.1", "TolPercent=true"}},
    };
    for (const Case& c : cases) {
        // Clears the set of the previous case, so that the first row under Specs belongs to this
        // one.
        ResetDesignStackup();
        CReqSet* s = AddSpec("S");
        CReqSetEntry* e = s->AddEntry(kReqSetDielectric, Id("LOSS_TANGENT"));
        CReqSetProperty p;
        p.value = c.value;
        p.tolPlus = c.tolPlus;
        p.tolMinus = c.tolMinus;
        p.tolPercent = true;
        p.text = Id("t");
        e->AddProperty(p);
        Tree tree;
        tree.Rebuild();
        Tree::Row entry = tree.SpecsRoot()->children[0]->children[0].get();
        EXPECT_EQ(entry->label, "Dielectric");
        EXPECT_EQ(Labels(entry), (std::vector<std::string>{"Type=LOSS_TANGENT", "Property"}));
        EXPECT_EQ(Labels(entry->children[1].get()), c.rows) << c.value;
    }
}

TEST_F(StackupTreeTest, MenusDependOnTheRow)
{
    MakeStackup();
    CReqSet* s = AddSpec("S");
    s->AddEntry(kReqSetImpedance, 0);
    Tree tree;
    tree.Rebuild();
    EXPECT_EQ(MenuTexts(tree, tree.StackupRoot()),
              (std::vector<std::string>{"&Expand", "&Add Spec Ref", "Add &MatDes", "&Copy to Clipboard", "-",
                                        "Setup Stackup...", "Create Coupons..."}));
    EXPECT_EQ(MenuTexts(tree, tree.SpecsRoot()),
              (std::vector<std::string>{"&Add Spec", "&Expand", "&Load", "&Save", "-", "Setup Stackup...",
                                        "Create Coupons..."}));
    // Create Coupons... goes through the navigator's owner: disabled without one; the editor opens.
    EXPECT_FALSE(tree.MenuFor(tree.SpecsRoot()).back().enabled);
    const auto specsMenu = tree.MenuFor(tree.SpecsRoot());
    // The entry before the last is "Setup Stackup...", which is enabled without a host, unlike the
    // last one.
    EXPECT_TRUE(specsMenu[specsMenu.size() - 2].enabled);
    // Records the commands passed on to it, which shows what the tree hands to its owner rather
    // than carrying out itself.
    struct CommandHost final : IAnalysisTreeHost {
        void RunCommand(int command) override { commands.push_back(command); }
        bool IsDesignOpen() override { return true; }
        std::vector<int> commands;
    } host;
    tree.SetHost(&host);
    EXPECT_TRUE(tree.MenuFor(tree.SpecsRoot()).back().enabled);
    EXPECT_TRUE(tree.MenuFor(tree.StackupRoot()).back().enabled);
    tree.RunCommand(tree.SpecsRoot(), Tree::kCmdCreateCoupons);
    // The literal fixes the value of kCmdCreateCoupons that the host receives, so renumbering the
    // command has to be done on both sides.
    EXPECT_EQ(host.commands, (std::vector<int>{2549}));
    // The host is declared after the tree and so is destroyed before it; detaching it keeps the
    // tree from holding a pointer to an object that is gone.
    tree.SetHost(nullptr);
    Tree::Row specRow = tree.SpecsRoot()->children[0].get();
    EXPECT_EQ(MenuTexts(tree, specRow).size(), 14u);
    Tree::Row entry = specRow->children[0].get();
    EXPECT_EQ(MenuTexts(tree, entry),
              (std::vector<std::string>{"&Expand", "&Delete", "&Add Spec Property", "Add &Comment"}));
    // The first three rows of an impedance entry are its type, transmission and structure. Their
    // menus offer the values to choose from instead of actions.
    EXPECT_EQ(MenuTexts(tree, entry->children[0].get()),
              (std::vector<std::string>{"IMPEDANCE", "LINEWIDTH", "SPACING", "REF_PLANE_LAYER_ID",
                                        "COPLANAR_GROUND_SPACING", "OTHER"}));
    EXPECT_EQ(MenuTexts(tree, entry->children[1].get()),
              (std::vector<std::string>{"SINGLE_ENDED", "EDGE_COUPLED", "BROADSIDE_COUPLED", "OTHER"}));
    EXPECT_EQ(MenuTexts(tree, entry->children[2].get()).size(), 12u);
    // The element's own rows have none; a layer row has its own.
    EXPECT_TRUE(tree.MenuFor(tree.StackupRoot()->children[1].get()).empty());
    EXPECT_EQ(MenuTexts(tree, LayerRow(tree, "TOP")),
              (std::vector<std::string>{"Add &Spec Ref", "Add &Comment", "Add &MatDes"}));
}

TEST_F(StackupTreeTest, ValueMenusChangeTheModel)
{
    MakeStackup();
    CReqSet* s = AddSpec("S");
    // The cast relies on AddEntry making the class that belongs to the kind passed in; the same
    // holds for the general entry below.
    auto* imp = static_cast<CImpedanceReqSetEntry*>(s->AddEntry(kReqSetImpedance, 0));
    auto* gen = static_cast<CGeneralReqSetEntry*>(s->AddEntry(kReqSetGeneral, Id("MATERIAL")));
    gen->SetColorName("RED");
    Tree tree;
    tree.Rebuild();
    Tree::Row e0 = tree.SpecsRoot()->children[0]->children[0].get();
    // Choosing a value leaves the entry's row in place: e0 is used again for the second command
    // and for reading the new value afterwards.
    tree.RunCommand(e0->children[0].get(), CommandOf(tree, e0->children[0].get(), "SPACING"));
    tree.RunCommand(e0->children[2].get(), CommandOf(tree, e0->children[2].get(), "MICROSTRIP_NO_MASK"));
    EXPECT_EQ(imp->type, Id("SPACING"));
    EXPECT_EQ(imp->structure, Id("MICROSTRIP_NO_MASK"));
    EXPECT_EQ(e0->children[0]->value, "SPACING");
    // The second entry of the set is the general one, and its colour row comes after its Type row.
    Tree::Row colour = tree.SpecsRoot()->children[0]->children[1]->children[1].get();
    ASSERT_EQ(colour->label, "ColorTerm");
    EXPECT_EQ(colour->value, "RED");
    tree.RunCommand(colour, CommandOf(tree, colour, "PURPLE"));
    // A named colour is kept as the negated id of its name. If PURPLE had the id 57, the field
    // would hold -57.
    EXPECT_EQ(gen->color, -static_cast<int>(Id("PURPLE")));
    Tree::Row where = tree.StackupRoot()->children[0].get();
    tree.RunCommand(where, CommandOf(tree, where, "OTHER"));
    // The field holds a number, not the text: OTHER from the menu is stored as 4.
    EXPECT_EQ(DesignStackup()->whereMeasured, 4u);
}

TEST_F(StackupTreeTest, SpecRefsAddedTwiceByMenuOnceByLayer)
{
    MakeStackup();
    AddSpec("A");
    CReqSet* b = AddSpec("B");
    Tree tree;
    tree.Rebuild();
    // The offset from kCmdSpecRefBase is the set's index in the design's list: A is 0, B is 1. The
    // layer's row is looked up again for the second command rather than kept from the first.
    tree.RunCommand(LayerRow(tree, "TOP"), Tree::kCmdSpecRefBase + 1);
    tree.RunCommand(LayerRow(tree, "TOP"), Tree::kCmdSpecRefBase + 1);
    CStackupLayer* top = DesignStackup()->FirstGroup()->layers.GetHead()->value;
    EXPECT_EQ(top->reqSets.GetCount(), 2);
    int refs = 0;
    for (auto& c : LayerRow(tree, "TOP")->children)
        refs += c->label == "SpecRef" && c->value == "B";
    // The menu does not look for a reference that is already there: two commands leave two
    // references in the model and two rows.
    EXPECT_EQ(refs, 2);

    // Assign to Layer (the silk layer passes the dialog's filter) adds no second reference.
    LayerPicker picker;
    picker.names = {"SILK"};
    // SILK is the last layer MakeStackup puts into G1, hence the tail.
    CStackupLayer* silk = DesignStackup()->FirstGroup()->layers.GetTail()->value;
    Tree::Row specB = tree.SpecsRoot()->children[1].get();
    ASSERT_EQ(specB->value, "B");
    tree.RunCommand(specB, Tree::kCmdAssignToLayer);
    // The same assignment a second time, with the row fetched anew, is what would show a doubled
    // reference.
    tree.RunCommand(tree.SpecsRoot()->children[1].get(), Tree::kCmdAssignToLayer);
    EXPECT_EQ(silk->reqSets.GetCount(), 1);
    EXPECT_TRUE(silk->References(b));
    int silkRefs = 0;
    for (auto& c : LayerRow(tree, "SILK")->children)
        silkRefs += c->label == "SpecRef";
    EXPECT_EQ(silkRefs, 1);

    // Goto Spec selects the set's row; deleting the set drops every reference and row.
    Tree::Row ref = tree.FindRow("SpecRef", nullptr, LayerRow(tree, "SILK"));
    ASSERT_NE(ref, nullptr);
    tree.RunCommand(ref, Tree::kCmdGotoSpec);
    EXPECT_EQ(tree.Selected()->value, "B");
    EXPECT_EQ(tree.Selected()->label, "Spec");
    // Deletes the set through its own row, so b is stale afterwards. The layers live on, and their
    // reference lists are read again to see that they were emptied.
    tree.RunCommand(tree.Selected(), Tree::kCmdDelete);
    EXPECT_TRUE(top->reqSets.IsEmpty());
    EXPECT_TRUE(silk->reqSets.IsEmpty());
    EXPECT_EQ(tree.FindRow("SpecRef"), nullptr);
    EXPECT_EQ(tree.SpecsRoot()->children.size(), 1u);
}

TEST_F(StackupTreeTest, RowsKeptAcrossAChangeFindNothingGone)
{
    CReqSet* s = AddSpec("S");
    s->AddEntry(kReqSetGeneral, Id("OTHER"))->AddProperty();
    Tree tree;
    tree.Rebuild();
    Tree::Row property = tree.SpecsRoot()->children[0]->children[0]->children[1].get();
    ASSERT_EQ(property->label, "Property");
    // The set goes behind the tree's back: its rows name a set no longer there.
    DeleteReqSet(s);
    // The tree has not been rebuilt, so the row itself still exists although its set is gone. The
    // commands have to look the set up, find nothing and do nothing, both for a row deep inside
    // the set and for the set's own row.
    EXPECT_NO_FATAL_FAILURE(tree.RunCommand(property, Tree::kCmdDelete));
    EXPECT_NO_FATAL_FAILURE(tree.EndEdit(tree.SpecsRoot()->children[0].get(), "X"));
    // An edit that ends on a vanished set must not create a new one under the typed name.
    EXPECT_TRUE(DesignReqSets().IsEmpty());
}

TEST_F(StackupTreeTest, InPlaceEditsReachTheModel)
{
    MakeStackup();
    CReqSet* s = AddSpec("S");
    CReqSetEntry* e = s->AddEntry(kReqSetGeneral, Id("OTHER"));
    CReqSetProperty p;
    p.text = Id("old");
    // Set so that a TolPlus row exists under Specs; the check on CanEdit below needs one.
    p.tolPlus = 1;
    e->AddProperty(p);
    Tree tree;
    tree.Rebuild();
    // Add Spec: "NewSpec" at the head, its row asked to be edited; the typed name renames it.
    tree.RunCommand(tree.SpecsRoot(), Tree::kCmdAddSpec);
    // The tree does not open an editor itself: it leaves the row to be edited as a request, which
    // the caller takes here, and gets the typed text back through EndEdit.
    Tree::Row edit = tree.TakeEditRequest();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->value, "NewSpec");
    tree.EndEdit(edit, "Renamed");
    EXPECT_EQ(DesignReqSets().GetHead()->value->name, Id("Renamed"));

    // Rows are found again by label after the rename instead of being kept from before it.
    Tree::Row text = tree.FindRow("Text");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(tree.CanEdit(text));
    // The search is limited to the Specs branch because the stack-up has TolPlus rows of its own.
    EXPECT_FALSE(tree.CanEdit(tree.FindRow("TolPlus", nullptr, tree.SpecsRoot())));
    // A type is chosen from the row's menu, not typed.
    EXPECT_FALSE(tree.CanEdit(tree.FindRow("Type")));
    tree.EndEdit(text, "new");
    EXPECT_EQ(e->properties.GetHead()->value->text, Id("new"));

    // Add Comment on an entry: the comment is the edit's.
    Tree::Row entry = tree.FindRow("General");
    tree.RunCommand(entry, Tree::kCmdAddComment);
    Tree::Row comment = tree.TakeEditRequest();
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->value, "Enter Comment Here");
    // The prompt text stands only in the row. The model's comment stays 0 until the edit ends, so
    // no prompt is stored as a comment before that.
    EXPECT_EQ(e->comment, 0u);
    tree.EndEdit(comment, "why");
    EXPECT_EQ(e->comment, Id("why"));

    Tree::Row layer = LayerRow(tree, "TOP");
    // The typed text is turned into a number for this field: "7" is stored as 7.
    tree.EndEdit(tree.FindRow("Sequence", nullptr, layer), "7");
    EXPECT_EQ(DesignStackup()->FirstGroup()->layers.GetHead()->value->sequence, 7);
    tree.RunCommand(layer, Tree::kCmdAddMatDes);
    Tree::Row matDes = tree.TakeEditRequest();
    ASSERT_NE(matDes, nullptr);
    // Unlike the comment of an entry, the prompt goes into the layer's matDes at once, and the
    // typed text replaces it.
    EXPECT_EQ(DesignStackup()->FirstGroup()->layers.GetHead()->value->matDes, "Enter MatDes Here");
    tree.EndEdit(matDes, "FR4");
    EXPECT_EQ(DesignStackup()->FirstGroup()->layers.GetHead()->value->matDes, "FR4");
}

TEST_F(StackupTreeTest, CopyToClipboardTakesEveryStackupRow)
{
    MakeStackup();
    AddSpec("S");
    Tree tree;
    tree.Rebuild();
    // Closes the root first, to show that the copy does not depend on which rows are open.
    tree.StackupRoot()->expanded = false;
    ClipboardSide side;
    tree.RunCommand(tree.StackupRoot(), Tree::kCmdCopyToClipboard);
    std::string expected;
    int rows = 0;
    // AllRows covers both roots, so each row is followed up to its top parent and those under
    // Specs are left out. A row gives "label = value", or "label:" when it has no value, and ends
    // in \r\n without indentation.
    for (Tree::Row r : tree.AllRows()) {
        Tree::Row top = r;
        while (top->parent)
            top = top->parent;
        if (top != tree.StackupRoot())
            continue;
        ++rows;
        expected += r->label + (r->value.empty() ? ":" : " = " + r->value) + "\r\n";
    }
    // Guards against a comparison of two nearly empty texts.
    EXPECT_GT(rows, 20);
    EXPECT_EQ(side.clipboard, expected);
    // 17 characters are the 15 of "Stackup = BOARD" and the line end.
    EXPECT_EQ(side.clipboard.substr(0, 17), "Stackup = BOARD\r\n");
    // The CAD layer reference is the row without a value, so it has the colon form.
    EXPECT_NE(side.clipboard.find("\r\nTOP:\r\n"), std::string::npos);
    EXPECT_TRUE(LayerRow(tree, "TOP")->expanded);
}

TEST_F(StackupTreeTest, LoadAsksOnANameClashAndRemembersTheAnswer)
{
    CReqSet* a = AddSpec("A");
    a->AddEntry(kReqSetGeneral, Id("OTHER"));
    AddSpec("B")->AddEntry(kReqSetTool, Id("LASER"));
    const std::string path = m_folder / "excerpt.xml";
    {
        // The vector lives only in this block, so its pointers are gone before the reset deletes
        // the sets. Nothing below may use a again.
        std::vector<CReqSet*> specs{a, DesignReqSets().GetTail()->value};
        ASSERT_TRUE(WriteSpecExcerpt(path, specs, nullptr));
    }
    ResetDesignStackup();
    // The design now has a B without entries while the file has A and B, so the first load meets
    // exactly one clash.
    AddSpec("B");
    Tree tree;
    tree.Rebuild();
    CHeadlessUiPort& ui = HeadlessUiPort();
    // Overwrite, check box ticked: the next clash asks no more and overwrites.
    ui.PushFileAnswer(path);
    ui.PushAnswer(6, true);
    tree.RunCommand(tree.SpecsRoot(), Tree::kCmdLoad);
    const auto boxes = ui.Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.caption, "Warning");
    EXPECT_EQ(boxes.back().request.text, "Name conflict: \"B\"");
    EXPECT_EQ(boxes.back().request.customButtons, (std::vector<std::string>{"Overwrite", "Skip"}));
    EXPECT_TRUE(boxes.back().request.showCheckBox);
    // The remembered choice is read through static functions, so it belongs to no single tree and
    // lasts from one load to the next.
    EXPECT_FALSE(Tree::AskNameConflict());
    EXPECT_TRUE(Tree::OverwriteOnConflict());
    // A was new and went to the head; B was replaced, not added, so there are two sets and not
    // three.
    ASSERT_EQ(DesignReqSets().GetCount(), 2);
    EXPECT_EQ(DesignReqSets().GetHead()->value->name, Id("A"));
    EXPECT_EQ(tree.SpecsRoot()->children[0]->value, "A");
    EXPECT_EQ(tree.SpecsRoot()->children[1]->value, "B");
    const std::size_t asked = ui.Messages().size();
    ui.PushFileAnswer(path);
    tree.RunCommand(tree.SpecsRoot(), Tree::kCmdLoad);
    // Both names clash in this second load, yet no further box appears and the count of sets stays
    // at two.
    EXPECT_EQ(ui.Messages().size(), asked);
    EXPECT_EQ(DesignReqSets().GetCount(), 2);
    // Shift asks again, the check shown ticked.
    ui.PushFileAnswer(path);
    ui.PushAnswer(7, false);
    tree.RunCommand(tree.SpecsRoot(), Tree::kCmdLoad, true);
    // The index is the number of boxes before this load, so it picks the first new one. Its check
    // box starts ticked because the earlier answer was being remembered.
    EXPECT_TRUE(ui.Messages()[asked].request.checkState);
    // Leaving the box unticked turns asking back on, and 7, for Skip, clears the overwrite choice.
    EXPECT_TRUE(Tree::AskNameConflict());
    EXPECT_FALSE(Tree::OverwriteOnConflict());
}

TEST_F(StackupTreeTest, SaveWritesAllSetsOrOne)
{
    AddSpec("A")->AddEntry(kReqSetGeneral, Id("OTHER"));
    AddSpec("B")->AddEntry(kReqSetGeneral, Id("OTHER"));
    Tree tree;
    tree.Rebuild();
    CHeadlessUiPort& ui = HeadlessUiPort();
    const std::string one = m_folder / "one.xml";
    ui.PushFileAnswer(one);
    // Save on a set's row writes that set alone and offers its name as the file name; on the Specs
    // root it writes them all.
    tree.RunCommand(tree.SpecsRoot()->children[1].get(), Tree::kCmdSave);
    ASSERT_FALSE(ui.FileDialogs().empty());
    EXPECT_EQ(ui.FileDialogs().back().title, "Save IPC-2581 Excerpt File");
    EXPECT_EQ(ui.FileDialogs().back().fileName, "B");
    // A folder that does not exist: the warning says why.
    const std::size_t boxes = ui.Messages().size();
    ui.PushFileAnswer(m_folder / "no/such/folder.xml");
    tree.RunCommand(tree.SpecsRoot(), Tree::kCmdSave);
    // Exactly one more box than before: the failed save is reported once.
    ASSERT_EQ(ui.Messages().size(), boxes + 1);
    EXPECT_EQ(ui.Messages().back().request.caption, "Warning");
    EXPECT_EQ(ui.Messages().back().request.text, "Could not open file");
    ResetDesignStackup();
    std::vector<std::string> added;
    ASSERT_TRUE(LoadSpecExcerpt(one, nullptr, &added));
    // Loading into an empty design shows what the file held: B without A.
    EXPECT_EQ(added, (std::vector<std::string>{"B"}));
}

}  // namespace

namespace {

std::string ConsortiumCase(const char* name)
{
    return std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/" + name;
}

TEST_F(StackupTreeTest, RealFilesShowTheirStackupAndSets)
{
    const std::string three = ConsortiumCase("testcase3-revc-full.xml");
    if (!std::filesystem::exists(three))
        GTEST_SKIP() << "the consortium test cases are not in the shared test data";
    ResetDesignStackup();
    ASSERT_TRUE(ImportIpc2581Stackup(&three));
    Tree tree;
    tree.Rebuild();
    ASSERT_NE(tree.StackupRoot(), nullptr);
    EXPECT_EQ(tree.StackupRoot()->value, "PRIMARY");
    EXPECT_EQ(tree.StackupRoot()->children[0]->label, "WhereMeasured");
    EXPECT_EQ(tree.StackupRoot()->children[0]->value, "METAL");
    EXPECT_EQ(tree.SpecsRoot()->children.size(), 11u);
    ClipboardSide side;
    tree.RunCommand(tree.StackupRoot(), Tree::kCmdCopyToClipboard);
    // "Stackup = PRIMARY" is itself 17 characters long, so here the line end is not part of the
    // comparison.
    EXPECT_EQ(side.clipboard.substr(0, 17), "Stackup = PRIMARY");

    // The rigid-flex case opens, and every row's menu and copy run, without fault.
    const std::string eleven = ConsortiumCase("testcase11-rdgflx-revc-full.xml");
    // Returns instead of skipping, because the checks on the first file have already been made and
    // should count.
    if (!std::filesystem::exists(eleven))
        return;
    ResetDesignStackup();
    ASSERT_TRUE(ImportIpc2581Stackup(&eleven));
    tree.Rebuild();
    // The menus are built and dropped; the point is that building one works for each row of a
    // large real design.
    for (Tree::Row r : tree.AllRows())
        (void)tree.MenuFor(r);
    EXPECT_FALSE(tree.ClipboardText(tree.Roots().back().get()).empty());
}

}  // namespace

namespace {

// Types a comment into the dialog and presses OK, or cancels.
struct CommentTyper final : ISpecPropertiesWindow {
    CommentTyper() { SetSpecPropertiesWindow(this); }
    ~CommentTyper() override { SetSpecPropertiesWindow(nullptr); }
    bool ShowSpecProperties(CSpecEntryProperties& dialog) override
    {
        // Cancel leaves the dialog untouched, so the caller must not change or add a property.
        if (!ok)
            return false;
        // The text has to be in the field before Ok is called, since Ok takes the fields over as
        // they are then.
        dialog.Text(CSpecEntryProperties::kComment) = "typed";
        dialog.Ok(0, 0, 100, 100);
        return true;
    }
    bool ok = true;
};

TEST_F(StackupTreeTest, PropertiesAreEditedAndAddedThroughTheDialog)
{
    CReqSet* s = AddSpec("S");
    CReqSetEntry* e = s->AddEntry(kReqSetGeneral, Id("OTHER"));
    e->AddProperty();
    Tree tree;
    tree.Rebuild();
    CommentTyper typer;
    Tree::Row property = tree.FindRow("Property");
    ASSERT_NE(property, nullptr);
    tree.RunCommand(property, Tree::kCmdEditProperty);
    EXPECT_EQ(e->properties.GetHead()->value->comment, Id("typed"));
    // Both rows are looked up again, so this sees the tree as it is after the edit and not a row
    // from before it.
    EXPECT_NE(tree.FindRow("Comment", nullptr, tree.FindRow("Property")), nullptr);
    // Cancel adds nothing; OK appends the new property with its rows.
    typer.ok = false;
    tree.RunCommand(tree.FindRow("General"), Tree::kCmdAddSpecProperty);
    // Still the property from the start of the test: a cancelled dialog must not leave an empty
    // one behind.
    EXPECT_EQ(e->properties.GetCount(), 1);
    typer.ok = true;
    tree.RunCommand(tree.FindRow("General"), Tree::kCmdAddSpecProperty);
    ASSERT_EQ(e->properties.GetCount(), 2);
    EXPECT_EQ(e->properties.GetTail()->value->comment, Id("typed"));
    EXPECT_EQ(tree.Selected()->label, "Property");
}

}  // namespace

namespace {

// The editor as the person uses it: the page opened, a script on it, OK or Cancel.
struct ScriptedStackupEditor final : IStackupEditorWindow {
    // Takes the place of the editor window for its own lifetime, so SetupStackup has to be called
    // while it is in scope.
    ScriptedStackupEditor() { SetStackupEditorWindow(this); }
    ~ScriptedStackupEditor() override { SetStackupEditorWindow(nullptr); }
    bool ShowStackupEditor(CStackupEditorDlg& dialog) override
    {
        // The page has to be set up before the script sees it, as this is where the rows and the
        // editor data it works on come from. OnOK runs only if the script returns true; false
        // means Cancel. A script must be assigned beforehand, since calling an empty std::function
        // throws.
        dialog.OnInitDialog(1000, 400);
        const bool ok = script(dialog);
        return ok && dialog.OnOK(0, 0, 800, 500);
    }
    bool ShowSetValue(CStackupEditorSetValueDlg&) override { return false; }
    std::function<bool(CStackupEditorDlg&)> script;
};

// Gives the first row of that layer name, or null. The row belongs to the dialog, so the pointer
// is for use within the script.
const CSUEStackupData* RowNamed(CStackupEditorDlg& dialog, const char* name)
{
    for (const CSUEStackupData* r : dialog.GetStackupRows())
        if (r->layerName == name)
            return r;
    return nullptr;
}

// "none" for a missing row lets the comparison fail with a readable text instead of following a
// null pointer.
std::string DkDf(const CSUEStackupData* r) { return r ? r->DkText() + "/" + r->DfText() : "none"; }

TEST_F(StackupTreeTest, OkInTheEditorRebuildsTheNavigatorsStackupTree)
{
    MakeStackup();
    CAnalysisResults results;
    CNavigatorWnd navigator(results, nullptr);
    // Makes this navigator the one that is told of design changes. It is a local object, so it has
    // to be taken out again before the test ends.
    SetNavigatorUpdates(&navigator);
    navigator.StackupTree().Rebuild();
    const auto specs = [&navigator] {
        std::vector<std::string> out;
        for (const auto& c : navigator.StackupTree().SpecsRoot()->children)
            out.push_back(c->value.empty() ? c->label : c->value);
        return out;
    };
    // The lambda above follows SpecsRoot without a test, so the root must exist first; it does
    // here because there is a stack-up, even without sets.
    ASSERT_NE(navigator.StackupTree().SpecsRoot(), nullptr);
    EXPECT_TRUE(specs().empty());
    const uint64_t before = navigator.Revision();
    // The editor's questions for a text are answered from this queue in order. DESIGNER is the
    // name looked for at the end.
    for (const char* name : {"STANDARD", "DESIGNER", "COMPLIANCE", "BOARDINFO"})
        HeadlessUiPort().PushStringAnswer(std::string(name));
    ScriptedStackupEditor editor;
    editor.script = [](CStackupEditorDlg& dialog) {
        auto note = std::make_unique<CSUENote>(0);
        note->generalType = 3;
        note->SetText("Drill after plating");
        // The note is handed over to the dialog's own data, and the OK after the script carries it
        // into the design as part of a requirement set.
        dialog.EditorData().designerNotes.push_back(std::move(note));
        return true;
    };
    SetupStackup();
    SetNavigatorUpdates(nullptr);
    EXPECT_GT(navigator.Revision(), before);
    // The test makes no Rebuild call after the editor closed, so a DESIGNER row can only come from
    // the update the editor's OK set off.
    const std::vector<std::string> now = specs();
    EXPECT_NE(std::find(now.begin(), now.end(), "DESIGNER"), now.end()) << now.size();
}

TEST_F(StackupTreeTest, RealStackupOpensInTheEditorAndAMaterialReachesTheDesign)
{
    const std::string nine = ConsortiumCase("testcase9-revc-stackup.xml");
    if (!std::filesystem::exists(nine))
        GTEST_SKIP() << "the consortium test cases are not in the shared test data";
    ResetDesignStackup();
    ASSERT_TRUE(ImportIpc2581Stackup(&nine));
    // Four set names are queued in advance, one for each question that may come up when the editor
    // is confirmed.
    for (int i = 0; i < 4; ++i)
        HeadlessUiPort().PushStringAnswer(std::string("NOTES") + std::to_string(i));
    ScriptedStackupEditor editor;
    editor.script = [](CStackupEditorDlg& dialog) {
        // The file's 15 layers; the fixture's own silkscreen layer joins them as a row too.
        int fromFile = 0;
        // A row made from the file has a stack-up layer behind it; the row for the fixture's
        // silkscreen has none and is not counted.
        for (const CSUEStackupData* r : dialog.GetStackupRows())
            fromFile += r->stackupLayer != nullptr;
        EXPECT_EQ(fromFile, 15);
        const CSUEStackupData* top = RowNamed(dialog, "TOP");
        const CSUEStackupData* diel = RowNamed(dialog, "DIELECTRIC_INDEX_9");
        const CSUEStackupData* mask = RowNamed(dialog, "SOLDERMASK_TOP");
        // Testing the pointer first turns a missing row into a failed check rather than a crash.
        EXPECT_TRUE(top && top->thickness == 3560 && top->material == "1OZ_COPPER") << (top ? top->material : "");
        EXPECT_EQ(DkDf(top), "4.5/0");
        EXPECT_TRUE(diel && diel->thickness == 25400 && diel->material == "FR-4");
        EXPECT_EQ(DkDf(diel), "4.5/0.035");
        EXPECT_TRUE(mask && mask->thickness == 1500 && mask->material == "POLYIMIDE");
        EXPECT_EQ(mask ? mask->DkText() : "", "4.3");
        EXPECT_EQ(dialog.EditorData().boardInfo.thickness.Value(), 171660);
        // The rows are handed out as const, but they are the dialog's own data. Changing one here
        // acts like the person's edit, and returning true lets OK store it in the design.
        const_cast<CSUEStackupData*>(top)->material = "FR-4";
        return true;
    };
    SetupStackup();
    // Opens the editor a second time on the design as it was left: TOP has the new material, the
    // untouched rows still have their values. Returning false closes it without another change.
    editor.script = [](CStackupEditorDlg& dialog) {
        EXPECT_EQ(RowNamed(dialog, "TOP")->material, "FR-4");
        EXPECT_EQ(DkDf(RowNamed(dialog, "DIELECTRIC_INDEX_9")), "4.5/0.035");
        EXPECT_EQ(RowNamed(dialog, "SOLDERMASK_TOP")->material, "POLYIMIDE");
        return false;
    };
    SetupStackup();

    const std::string three = ConsortiumCase("testcase3-revc-full.xml");
    if (!std::filesystem::exists(three))
        return;
    ResetDesignStackup();
    ASSERT_TRUE(ImportIpc2581Stackup(&three));
    editor.script = [](CStackupEditorDlg& dialog) {
        const CSUEStackupData* top = RowNamed(dialog, "TOP");
        const CSUEStackupData* diel = RowNamed(dialog, "DIELECTRIC_INDEX_2");
        EXPECT_TRUE(top && top->thickness == 2540 && top->material == "COPPER");
        EXPECT_EQ(top ? top->DkText() : "", "1");
        EXPECT_TRUE(diel && diel->thickness == 20320 && diel->material == "FR-4");
        EXPECT_EQ(DkDf(diel), "4.5/0.035");
        // Only the values shown are of interest, so the editor is cancelled and the design stays
        // as imported.
        return false;
    };
    SetupStackup();
}

}  // namespace
