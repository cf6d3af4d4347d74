// "Impedance Assignment" for one copper layer: a row per definition, checked with its stored
// reference planes when the layer carries it, else the nearest copper layers below and above
// proposed; the sort keeps empty texts last; a plane set on the selected rows; OK keeps the
// placement and column widths, which read back bounded.
#include <memory>
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "appsvc/Options.h"
#include "core/StringTable.h"
#include "layers/ImpedanceAssignment.h"
#include "layers/LayerTypes.h"

namespace {

class ImpedanceAssignmentTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        CLayerTable* t = NewTable();
        // The dialog is given only a layer number, so the table that holds the names and types has
        // to be made current first.
        SetCurrentLayerTable(t);
        const std::pair<const char*, int> layers[] = {
            {"TOP", LT_TOP}, {"SILK", LT_SILK_TOP}, {"GND", LT_PLANE_NEG}, {"BOT", LT_BOTTOM}};
        // All types are cleared before four are set, so the only copper layers are 0, 2 and 3.
        // Layer 1 is silk and must be passed over.
        for (int i = 0; i < t->GetCount(); ++i)
            t->GetLayer(i)->Type = LT_UNDEFINED;
        for (int i = 0; i < 4; ++i) {
            t->GetLayer(i)->LyrName = layers[i].first;
            t->GetLayer(i)->Type = layers[i].second;
        }
        for (const char* name : {"Z50", "Z90"}) {
            // The definitions are owned by the fixture through plain pointers and freed in
            // TearDown, so they outlive the dialogs made in a test.
            auto* def = new CSUEImpDef;
            def->SetName(StringId(name));
            def->SetComment(std::string("about ") + name);
            m_defs.push_back(def);
        }
    }
    void TearDown() override
    {
        for (CSUEImpDef* d : m_defs)
            delete d;
        // The current table is unset before the base class tears down, so that no pointer to the
        // test's table stays behind.
        SetCurrentLayerTable(nullptr);
        LayerTest::TearDown();
    }
    std::vector<CSUEImpDef*> m_defs;
};

TEST_F(ImpedanceAssignmentTest, RowsProposeTheNearestCopperLayersUnlessAssigned)
{
    struct Case {
        int layer;
        std::string caption, plane1, plane2;
    };
    // From layer 0 the search skips the silk layer and finds GND. Layer 2 has copper on both sides
    // and fills both planes. Layers 0 and 3 have a neighbour on one side only, and it goes into
    // the first plane with the second left empty. Layer -1 has no name and gets no proposal.
    const Case cases[] = {
        {0, "Impedance Assignment for TOP", "GND", ""},
        {2, "Impedance Assignment for GND", "TOP", "BOT"},
        {3, "Impedance Assignment for BOT", "GND", ""},
        {-1, "Impedance Assignment for <Unknown>", "", ""},
    };
    for (const Case& c : cases) {
        // Fresh stackup data carries no definitions, so every row is unassigned and shows
        // proposals.
        CSUEStackupData row;
        CImpedanceAssignment dialog(c.layer, m_defs, row);
        EXPECT_EQ(dialog.Caption(), c.caption);
        ASSERT_EQ(dialog.Rows().size(), 2u);
        EXPECT_FALSE(dialog.Rows()[0].assigned);
        EXPECT_EQ(dialog.CellText(0, 1), c.plane1) << c.layer;
        EXPECT_EQ(dialog.CellText(0, 2), c.plane2) << c.layer;
        EXPECT_EQ(dialog.CellText(0, 3), "about Z50");
    }
    // A definition the layer carries shows checked with its own planes.
    CSUEStackupData row;
    auto ref = std::make_unique<CSUEImpRef>(StringId("Z90"));
    // Only the first plane is stored. The second must stay empty and the first must read BOT,
    // where an unassigned row for layer 0 would propose GND.
    ref->refLayer1 = 3;
    row.impRefs.push_back(std::move(ref));
    CImpedanceAssignment dialog(0, m_defs, row);
    EXPECT_TRUE(dialog.Rows()[1].assigned);
    EXPECT_EQ(dialog.CellText(1, 1), "BOT");
    EXPECT_EQ(dialog.CellText(1, 2), "");
    EXPECT_NE(dialog.TipText(1).find("\nComment: about Z90"), std::string::npos);
}

TEST_F(ImpedanceAssignmentTest, SortingKeepsEmptyPlanesLastAndPlanesGoToTheSelectedRows)
{
    CSUEStackupData row;
    CImpedanceAssignment dialog(0, m_defs, row);
    // A reference of -1 means no plane and gives an empty text, here in the row of Z50.
    dialog.Rows()[0].ref.refLayer1 = -1;
    for (int direction = 0; direction < 2; ++direction) {
        // Sort column and direction are reached without an object, so all dialogs share them and
        // they outlast each one. The test sets them itself instead of relying on a start value.
        CImpedanceAssignment::SortColumn() = 1;
        CImpedanceAssignment::SortDirection() = direction;
        dialog.Sort();
        // Z50 is last in both directions: reversing the sort turns the filled texts round but does
        // not bring the empty one to the front.
        EXPECT_EQ(dialog.CellText(1, 0), "Z50") << direction;
    }
    // The sort was on column 1, so this click picks a new column and starts it at direction 0. The
    // second click on the same column flips the direction, which puts Z90 first.
    dialog.HeaderClick(0);
    EXPECT_EQ(CImpedanceAssignment::SortColumn(), 0);
    EXPECT_EQ(CImpedanceAssignment::SortDirection(), 0);
    dialog.HeaderClick(0);
    EXPECT_EQ(CImpedanceAssignment::SortDirection(), 1);
    EXPECT_EQ(dialog.CellText(0, 0), "Z90");
    for (auto& r : dialog.Rows())
        r.selected = true;
    // The first argument is the grid column, 2 for the second plane, and the second is the layer's
    // index, 0 for TOP.
    dialog.SetReferenceLayer(2, 0);
    EXPECT_EQ(dialog.CellText(0, 2), "TOP");
    EXPECT_EQ(dialog.CellText(1, 2), "TOP");
}

TEST_F(ImpedanceAssignmentTest, PickListOffersCopperLayersAndSetsEverySelectedRow)
{
    CSUEStackupData row;
    CImpedanceAssignment dialog(3, m_defs, row);
    // The dialog's own layer, 3, is offered too; only the layers that are not copper are left out.
    EXPECT_EQ(dialog.ReferencePlaneChoices(),
              (std::vector<std::pair<int, std::string>>{{0, "TOP"}, {2, "GND"}, {3, "BOT"}}));
    dialog.Rows()[1].selected = true;
    // The answer has to be queued before the click, as the menu is opened and answered inside it.
    HeadlessUiPort().PushMenuAnswer("TOP");
    dialog.OnCellClick(0, 2, 5, 5);
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_EQ(menus.size(), 1u);
    // Row 0's second plane is none: nothing marked.
    for (const auto& e : menus.back().entries)
        EXPECT_FALSE(e.checked) << e.text;
    EXPECT_EQ(dialog.CellText(0, 2), "TOP");
    // The click was on row 0 and only row 1 was marked as selected, yet both take the plane.
    EXPECT_EQ(dialog.CellText(1, 2), "TOP");
    // The first plane holds GND (proposed): marked; cancelled: unchanged.
    dialog.OnCellClick(0, 1, 5, 5);
    // Entry 1 is GND, the second of the three choices. No answer was queued for this click, which
    // counts as a cancel.
    EXPECT_TRUE(HeadlessUiPort().PopupMenus().back().entries[1].checked);
    EXPECT_EQ(dialog.CellText(0, 1), "GND");
    // Columns 0 and 3 pick nothing; the right-click entry below the rows does nothing.
    dialog.OnCellClick(0, 0, 5, 5);
    dialog.OnCellClick(0, 3, 5, 5);
    // Still the two menus from the earlier clicks, so neither of these columns opened one.
    EXPECT_EQ(HeadlessUiPort().PopupMenus().size(), 2u);
    HeadlessUiPort().PushMenuAnswer("Set Reference Layer");
    dialog.OnCellRightClick(-1, 1, 5, 5);
    EXPECT_EQ(HeadlessUiPort().PopupMenus().back().entries.front().text, "Set Reference Layer");
    // Only the context menu was added. A pick list opened from its entry would have made the count
    // four.
    EXPECT_EQ(HeadlessUiPort().PopupMenus().size(), 3u);
}

TEST_F(ImpedanceAssignmentTest, OkKeepsPlacementAndWidthsReadBackBounded)
{
    CSUEStackupData row;
    CImpedanceAssignment dialog(0, m_defs, row);
    int l = 0, t = 0, w = 0, h = 0;
    // Nothing has been saved yet: the placement reports false, and a column width falls back to
    // the default passed in.
    EXPECT_FALSE(CImpedanceAssignment::SavedPlacement(l, t, w, h));
    EXPECT_EQ(CImpedanceAssignment::SavedColumnWidth(0, 77), 77);
    dialog.Ok(5, 6, 300, 200, {10, 20, 30, 40});
    ASSERT_TRUE(CImpedanceAssignment::SavedPlacement(l, t, w, h));
    EXPECT_EQ(w, 300);
    // Columns count from 0, so column 3 is the last of the four widths.
    EXPECT_EQ(CImpedanceAssignment::SavedColumnWidth(3, 77), 40);
    // The profile key counts from 1, so this is the entry for column 0. The number is too large
    // for an int, and the default 77 comes back rather than a clamped width.
    ProfilePutString("Stackup Editor", "Impedance Assignment Col 1 Width", "99999999999999999999");
    EXPECT_EQ(CImpedanceAssignment::SavedColumnWidth(0, 77), 77);
    // The grid has columns 0 to 3, so a stored 9 is out of range and loading leaves the current
    // sort column, 2, as it was.
    ProfilePutString("Stackup Editor", "Assignment Sort Column", "9");
    CImpedanceAssignment::SortColumn() = 2;
    dialog.LoadSort();
    EXPECT_EQ(CImpedanceAssignment::SortColumn(), 2);
}

}  // namespace
