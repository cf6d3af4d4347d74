// The shape-set dialogs' models: the import's name conflict and the Delete/Rename dialog over a
// copy of the sets (marks, pending names, refused renames, sorting, OK and Cancel).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appsvc/Options.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "platform/UiPort.h"
#include "stencil/ShapeSetDialogs.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilShapeSet.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace shape_set_dialogs_test {

// Drives the two dialog models without a window, calling their methods as a user's actions would
// and reading back rows, labels, button texts and recorded messages. A name conflict goes from
// AskShapeSetConflict to the installed window function, or straight to the remembered choice when
// there is none, and ImportStencilFile acts on the answer. The Delete/Rename dialog copies the
// caller's sets when it is made, and only Ok carries deletions and pending names back, after which
// ApplyShapeSetRenames makes the names final. The fixture clears session, messages and window
// function around each test, since these are shared by all of them.
class ShapeSetDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // The window function is installed globally, so it is taken out here; otherwise a later
        // test that expects no window could be answered by it.
        SetShapeSetConflictWindow(nullptr);
        ResetSession();
    }
    static std::vector<std::string> Texts()
    {
        // Gives the message texts in the order they were shown, so tests can compare the whole
        // sequence at once.
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    // Sets "A" (shapes a1 Round, a2 Square, a3 DogBone), "B" (b1) and "C" (none).
    static StencilShapeSets Sets()
    {
        // The result owns its sets and each set owns its shapes, so a test can change or drop them
        // freely. Row numbers in the tests follow the order of this table.
        StencilShapeSets sets;
        const std::vector<std::pair<std::string, std::vector<std::pair<std::string, StencilShapeKind>>>> table = {
            {"A", {{"a1", kShapeRound}, {"a2", kShapeSquare}, {"a3", kShapeDogBone}}},
            {"B", {{"b1", kShapeRound}}},
            {"C", {}}};
        for (const auto& [name, shapes] : table) {
            auto set = std::make_unique<CStencilShapeSet>(name);
            for (const auto& [shapeName, kind] : shapes) {
                auto s = std::make_unique<CStencilShape>();
                s->SetKindDefaults(kind, true, true, true);
                // A shape's name is held as a string table id while a set's name is text, which is
                // why later checks compare shapes with StringId.
                s->name = StringId(shapeName);
                set->shapes.push_back(std::move(s));
            }
            sets.push_back(std::move(set));
        }
        return sets;
    }
    pxtest::TempFolder m_folder{"shape-set-dialogs"};
};

// ---- the name conflict

TEST_F(ShapeSetDialogsTest, ARenameNeedsANewNameThatDiffersInMoreThanCase)
{
    // In a clean session the dialog opens on Replace with the proposed name filled in. The name
    // field and the merge modes are each usable only under their own action.
    CShapeSetConflictDialog d("Stencil Shape Set Name Conflict", "Fine", "Fine1");
    EXPECT_EQ(d.newName, "Fine1");
    EXPECT_EQ(d.action, CShapeSetConflictDialog::ReplaceSet);
    EXPECT_FALSE(d.NewNameEnabled());
    EXPECT_FALSE(d.MergeModesEnabled());
    d.action = CShapeSetConflictDialog::RenameSet;
    EXPECT_TRUE(d.NewNameEnabled());
    struct Case {
        const char* name;
        bool ok;
        const char* warning;
    };
    // The new name is compared with "Fine" without regard to case, so "fINE" is refused just like
    // the same spelling, while "Fine2" passes with no message.
    const Case cases[] = {
        {"", false, "New shape set name must be specified."},
        {"fINE", false, "New shape set name must be different from origianl shape set name."},
        {"Fine", false, "New shape set name must be different from origianl shape set name."},
        {"Fine2", true, nullptr},
    };
    for (const Case& c : cases) {
        // Messages pile up in the port, so it is emptied to leave only the current case's warning
        // for Texts.
        HeadlessUiPort().Clear();
        d.newName = c.name;
        EXPECT_EQ(d.Ok(), c.ok) << c.name;
        EXPECT_EQ(Texts(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << c.name;
    }
    // Replace and Merge take any name.
    d.newName.clear();
    d.action = CShapeSetConflictDialog::MergeSets;
    EXPECT_TRUE(d.MergeModesEnabled());
    EXPECT_TRUE(d.Ok());
    // Answer reads the fields when it is called, so a mode chosen after Ok still reaches the
    // result.
    d.mergeMode = 2;
    const tagSHAPESETCONFLICT a = d.Answer();
    EXPECT_EQ(a.action, tagSHAPESETCONFLICT::Merge);
    EXPECT_EQ(a.mergeMode, 2);
}

TEST_F(ShapeSetDialogsTest, TheDialogStartsFromTheRunsRememberedChoices)
{
    // The call returns a reference to the shared choice, which has to be set before the dialog is
    // made because the constructor copies it.
    RememberedShapeSetConflict().action = tagSHAPESETCONFLICT::Merge;
    RememberedShapeSetConflict().mergeMode = 1;
    CShapeSetConflictDialog d("c", "A", "A1");
    EXPECT_EQ(d.action, CShapeSetConflictDialog::MergeSets);
    EXPECT_EQ(d.mergeMode, 1);
}

TEST_F(ShapeSetDialogsTest, AnImportAsksTheInstalledWindowAndKeepsItsChoice)
{
    // Static, so the lambda can use both without a capture and they stay alive for as long as the
    // window function is installed.
    static std::string asked;
    static bool answerOk = true;
    SetShapeSetConflictWindow([](CShapeSetConflictDialog& d) {
        asked = d.caption + ": " + d.originalName + " -> " + d.newName;
        d.action = CShapeSetConflictDialog::RenameSet;
        d.newName = "Renamed";
        // False stands for Cancel. The && then skips Ok altogether.
        return answerOk && d.Ok();
    });
    tagSHAPESETCONFLICT answer;
    ASSERT_TRUE(AskShapeSetConflict("Fine", "Fine1", answer));
    EXPECT_EQ(asked, "Stencil Shape Set Name Conflict: Fine -> Fine1");
    EXPECT_EQ(answer.action, tagSHAPESETCONFLICT::Rename);
    EXPECT_EQ(answer.newName, "Renamed");

    // Through the import of a stencil information file named like an existing set.
    CStencilFile info;
    CStencilShape pad;
    pad.SetKindDefaults(kShapeSquare, true, true, true);
    pad.name = StringId("Pad");
    info.shapes.push_back(pad);
    // The set's name comes from the file name, so "Fine.ini" collides with the set "Fine" below
    // and makes the import ask.
    const std::string path = m_folder / "Fine.ini";
    ASSERT_TRUE(info.Save(path));
    StencilShapeSets sets;
    sets.push_back(std::make_unique<CStencilShapeSet>("Fine"));
    ASSERT_NE(ImportStencilFile(sets, path), nullptr);
    ASSERT_EQ(sets.size(), 2u);
    // A rename keeps the existing set in first place and appends the imported one under the new
    // name.
    EXPECT_EQ(sets[1]->name, "Renamed");
    EXPECT_EQ(RememberedShapeSetConflict().action, tagSHAPESETCONFLICT::Rename);

    // Cancel: nothing added.
    answerOk = false;
    EXPECT_EQ(ImportStencilFile(sets, path), nullptr);
    EXPECT_EQ(sets.size(), 2u);
    // The static would keep false into a repeated run of this test in the same process.
    answerOk = true;
}

TEST_F(ShapeSetDialogsTest, WithoutAWindowTheRememberedChoiceAnswers)
{
    // Without a window the call still succeeds and shows nothing: the action is the clean
    // session's Replace and the name is the one proposed.
    tagSHAPESETCONFLICT answer;
    ASSERT_TRUE(AskShapeSetConflict("Fine", "Fine1", answer));
    EXPECT_EQ(answer.action, tagSHAPESETCONFLICT::Replace);
    EXPECT_EQ(answer.newName, "Fine1");
    EXPECT_TRUE(Texts().empty());
}

// ---- Delete/Rename

TEST_F(ShapeSetDialogsTest, TheDialogOpensOnTheMarkedSetOrTheFirst)
{
    StencilShapeSets sets = Sets();
    {
        CStencilShapeSetupDialog d(sets);
        // Current points into the dialog's own copy, never into the caller's list.
        EXPECT_EQ(d.Current(), d.Copy()[0].get());
        ASSERT_EQ(d.SetRows().size(), 3u);
        EXPECT_EQ(d.SetRows()[0].texts[0], "A");
        EXPECT_EQ(d.SetRows()[0].texts[1], "3");
        EXPECT_EQ(d.SetRows()[0].texts[2], "No");
        EXPECT_EQ(d.ShapesLabel(), "A Shapes");
        ASSERT_EQ(d.ShapeRows().size(), 3u);
        EXPECT_EQ(d.ShapeRows()[2].texts[1], GetStencilShapeKindName(kShapeDogBone));
        EXPECT_FALSE(d.ShapeButtonEnabled());
        EXPECT_EQ(d.SetButtonText(), "Delete Selected");
    }
    // The marks are set before the next dialog is made because it copies the sets in its
    // constructor. B then becomes the current row, and its third text turns from No to Yes.
    sets[1]->mark2 = 1;
    sets[1]->usedMark = 1;
    CStencilShapeSetupDialog d(sets);
    EXPECT_EQ(d.CurrentSetRow(), 1);
    EXPECT_EQ(d.SetRows()[1].texts[2], "Yes");
    EXPECT_EQ(d.ShapesLabel(), "B Shapes");
    StencilShapeSets none;
    CStencilShapeSetupDialog empty(none);
    EXPECT_EQ(empty.Current(), nullptr);
    EXPECT_EQ(empty.ShapesLabel(), "Shapes");
    EXPECT_FALSE(empty.SetButtonEnabled());
    // With nothing to act on, both calls must only warn and must not follow the null current set.
    empty.ToggleSetDeletion();
    empty.ToggleShapeDeletion();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A shape set must be selected.", "At least one shape must be selected."}));
}

TEST_F(ShapeSetDialogsTest, TheShapeButtonUndeletesWhenMostOfTheSelectionIsMarked)
{
    StencilShapeSets sets = Sets();
    CStencilShapeSetupDialog d(sets);
    // SelectShapes replaces the previous selection. Neither shape is marked yet, so the button
    // marks both.
    d.SelectShapes({0, 1});
    ASSERT_EQ(d.ShapeButtonText(), "Delete Selected");
    d.ToggleShapeDeletion();
    EXPECT_TRUE(d.ShapeRows()[0].deleted);
    EXPECT_TRUE(d.ShapeRows()[1].deleted);
    // Three selected, two marked: more than half.
    d.SelectShapes({0, 1, 2});
    EXPECT_EQ(d.ShapeButtonText(), "Undelete Selected");
    // Two selected, one marked: not more than half.
    d.SelectShapes({1, 2});
    EXPECT_EQ(d.ShapeButtonText(), "Delete Selected");
    // Both selected shapes are marked, so this time the same call takes the marks off.
    d.SelectShapes({0, 1});
    d.ToggleShapeDeletion();
    EXPECT_FALSE(d.ShapeRows()[0].deleted);
    // The set's button reads its own mark.
    d.ToggleSetDeletion();
    EXPECT_EQ(d.SetButtonText(), "Undelete Selected");
    // Marking a set does not remove its row; it stays listed with the flag until Ok, so the next
    // toggle can undo it.
    EXPECT_TRUE(d.SetRows()[0].deleted);
    d.ToggleSetDeletion();
    EXPECT_EQ(d.SetButtonText(), "Delete Selected");
}

TEST_F(ShapeSetDialogsTest, RenamesAreRefusedOnOriginalAndPendingNames)
{
    StencilShapeSets sets = Sets();
    CStencilShapeSetupDialog d(sets);
    // a2 takes a new name; a1 may not take a2's original name, even now, nor a2's new one.
    ASSERT_TRUE(d.RenameShape(1, "z2"));
    EXPECT_EQ(d.ShapeRows()[1].texts[0], "z2");
    EXPECT_FALSE(d.RenameShape(0, "a2"));
    EXPECT_FALSE(d.RenameShape(0, "z2"));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A shape can not be renamed to an original shape name.",
                                                 "A shape can not be renamed to a new shape name."}));
    // A refused rename leaves the shown name as it was.
    EXPECT_EQ(d.ShapeRows()[0].texts[0], "a1");
    // Back to its own original name: always accepted.
    EXPECT_TRUE(d.RenameShape(1, "a2"));
    EXPECT_EQ(d.ShapeRows()[1].texts[0], "a2");

    HeadlessUiPort().Clear();
    ASSERT_TRUE(d.RenameSet(1, "D"));
    // B is shown as D by now, yet its original name stays taken, and D is refused as a pending
    // name.
    EXPECT_FALSE(d.RenameSet(0, "B"));
    EXPECT_FALSE(d.RenameSet(0, "D"));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A shape set can not be renamed to an original shape set name.",
                                                 "A shape set can not be renamed to an new shape set name."}));
    EXPECT_TRUE(d.RenameSet(1, "B"));
    EXPECT_EQ(d.SetRows()[1].texts[0], "B");
    // Nothing reached the caller's list.
    EXPECT_EQ(sets[1]->pendingName, 0u);
}

TEST_F(ShapeSetDialogsTest, SortingByNameStartsDescendingAndKeepsEmptyTextsLast)
{
    StencilShapeSets sets = Sets();
    CStencilShapeSetupDialog d(sets);
    // The rows open in ascending name order, so the first sort on that column reverses them to C,
    // B, A and the second brings them back.
    d.SortSets(0);
    EXPECT_EQ(d.SetRows()[0].texts[0], "C");
    EXPECT_EQ(d.SetRows()[2].texts[0], "A");
    d.SortSets(0);
    EXPECT_EQ(d.SetRows()[0].texts[0], "A");
    // Another column: ascending; counts compare naturally (0 < 1 < 3).
    d.SortSets(1);
    EXPECT_EQ(d.SetRows()[0].texts[0], "C");
    EXPECT_EQ(d.SetRows()[2].texts[0], "A");
    // A row found by its key whatever the order.
    d.SelectSet(0);
    EXPECT_EQ(d.ShapesLabel(), "C Shapes");
    // The shape selection follows its shapes.
    d.SelectSet(2);
    // Row 0 is a1. Sorting the names downwards gives a3, a2, a1, so the selected row number must
    // become 2.
    d.SelectShapes({0});
    d.SortShapes(0);
    EXPECT_EQ(d.ShapeRows()[0].texts[0], "a3");
    EXPECT_EQ(d.SelectedShapes(), std::set<int>{2});
}

TEST_F(ShapeSetDialogsTest, OkDeletesTheMarkedAndHandsBackThePendingNamesCancelLeavesAll)
{
    StencilShapeSets sets = Sets();
    {
        // This dialog goes away without Ok, which is what Cancel amounts to, so its mark and its
        // new name are lost with the copy.
        CStencilShapeSetupDialog cancelled(sets);
        cancelled.ToggleSetDeletion();
        cancelled.RenameSet(1, "X");
    }
    EXPECT_EQ(sets.size(), 3u);
    CStencilShapeSetupDialog d(sets);
    d.SelectShapes({0});
    d.ToggleShapeDeletion();
    ASSERT_TRUE(d.RenameShape(1, "z2"));
    // ToggleSetDeletion acts on the current set, so C is selected first; the renames take a row
    // number instead and need no selection.
    d.SelectSet(2);
    d.ToggleSetDeletion();
    ASSERT_TRUE(d.RenameSet(1, "D"));
    d.Ok(10, 20, 300, 400);
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_EQ(sets[0]->shapes.size(), 2u);
    // Ok only hands the names over as pending; this call makes them the real ones. With a1
    // deleted, the former a2 is now shape 0 and carries the name z2.
    ApplyShapeSetRenames(sets);
    EXPECT_EQ(sets[0]->shapes[0]->name, StringId("z2"));
    EXPECT_EQ(sets[1]->name, "D");
    EXPECT_EQ(ProfileGetString("Shape Setup Dialog", "ShapeSetupDlgPos"), "10 20 300 400");
    int l = 0, t = 0, w = 0, h = 0;
    ASSERT_TRUE(CStencilShapeSetupDialog::StoredPlace(l, t, w, h));
    EXPECT_EQ(w, 300);
    // The place is stored as left, top, width and height, so a text with a single number is
    // refused.
    ProfilePutString("Shape Setup Dialog", "ShapeSetupDlgPos", std::string_view("15"));
    EXPECT_FALSE(CStencilShapeSetupDialog::StoredPlace(l, t, w, h));
}

}  // namespace shape_set_dialogs_test
