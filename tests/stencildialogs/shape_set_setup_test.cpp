// "Stencil Shape Delete/Rename" headless: the rows with their used marks, the deletion buttons and
// their texts, renames refused onto another original or new name, and the Paste page's
// "Delete/Rename..." carrying the new names and deletions into the footprint's assignments.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/StringTable.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PasteShapePanel.h"
#include "stencil/dialogs/PasteShapeSets.h"
#include "stencil/dialogs/ShapeSetSetup.h"

namespace {

// Drives the shape delete/rename dialog from scripts and checks both its working copy and the
// library it was opened on. The fixture builds two shape sets and a footprint whose pins are
// assigned shapes from them. The first test talks to the dialog directly and never accepts it. The
// second goes through the paste panel, which opens the dialog in the scripted window; a script
// returning true leads to Ok, and false stands for Cancel. Set and shape edits work on row
// numbers, and shape edits apply to the selected set, so the scripts select a set first.
class ScriptedSetupWindow : public IPasteShapeSetupWindow {
public:
    bool Run(CStencilShapeSetupDlg& dialog) override
    {
        // The empty check has to come first, since calling an empty std::function throws. Without
        // a script the window behaves as cancelled.
        if (!script || !script(dialog))
            return false;
        dialog.Ok();
        return true;
    }
    std::function<bool(CStencilShapeSetupDlg&)> script;
};

// Pin 0 is assigned A in set ONE and C in set TWO, while pin 1 has only B in ONE. This lets a test
// follow a rename on one pin and a deletion on the other.
class ShapeSetSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUiPort().Clear();
        ResetShapeQuestions();
        SetPasteShapeSetupWindow(&m_window);
        MakeSet("ONE", {"A", "B"});
        MakeSet("TWO", {"C"});
        m_fp = m_library.NewFootPrint();
        std::vector<CPin> pins(2);
        for (int i = 0; i < 2; ++i) {
            pins[static_cast<size_t>(i)].location = TPt<int>(i * 50000, 0);
            pins[static_cast<size_t>(i)].aperture = 10;
        }
        m_fp->SetPins(std::move(pins));
        m_fp->Rename("FP");
        SetFootPrintPinShape(*m_fp, 0, StringId("ONE"), StringId("A"));
        SetFootPrintPinShape(*m_fp, 1, StringId("ONE"), StringId("B"));
        SetFootPrintPinShape(*m_fp, 0, StringId("TWO"), StringId("C"));
    }
    // The window is a member of the fixture, so the global pointer to it is cleared before the
    // member goes away. Questions and messages are reset on both sides of a test to keep answers
    // from leaking into the next.
    void TearDown() override
    {
        SetPasteShapeSetupWindow(nullptr);
        ResetShapeQuestions();
        HeadlessUiPort().Clear();
    }
    // Sets are appended, so the order of the calls fixes the row numbers the tests use: ONE is 0
    // and TWO is 1. The library owns the set, and the set owns its shapes.
    void MakeSet(const std::string& name, std::vector<std::string> shapes)
    {
        auto set = std::make_unique<CStencilShapeSet>(name);
        for (const std::string& s : shapes) {
            auto shape = std::make_unique<CStencilShape>();
            shape->name = StringId(s);
            shape->SetKindDefaults(kShapeRectangle, true, true, true);
            set->shapes.push_back(std::move(shape));
        }
        m_library.shapeSets.push_back(std::move(set));
    }
    // Returns the message texts since the last Clear in order, so comparing the whole vector also
    // proves that no extra message appeared.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    CFootPrintLibrary m_library;
    CFootPrint* m_fp = nullptr;
    ScriptedSetupWindow m_window;
};

TEST_F(ShapeSetSetupTest, RowsButtonsAndRenamesOfTheCopy)
{
    // Taking B away from pin 1 leaves it without a user. The marks must be computed before the
    // dialog is built, as its rows show them.
    SetFootPrintPinShape(*m_fp, 1, StringId("ONE"), 0);
    MarkUsedShapeSets(m_library);
    CStencilShapeSetupDlg dialog(m_library.shapeSets, StringId("TWO"));
    EXPECT_EQ(dialog.CurrentSet(), 1);
    EXPECT_EQ(dialog.ShapesLabel(), "TWO Shapes");
    dialog.SelectSet(0);
    const auto shapes = dialog.ShapeRows();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_TRUE(shapes[0].used);
    EXPECT_FALSE(shapes[1].used);
    EXPECT_EQ(shapes[0].kind, "Rectangle");
    EXPECT_EQ(dialog.SetRows()[0].count, 2);

    EXPECT_EQ(dialog.SetButtonText(), "Delete Selected");
    dialog.ToggleSetDeletion();
    EXPECT_EQ(dialog.SetButtonText(), "Undelete Selected");
    dialog.ToggleSetDeletion();
    EXPECT_EQ(dialog.ShapeButtonText({0, 1}), "Delete Selected");
    dialog.ToggleShapeDeletion({1});
    // One of two marked is not more than half: the button still deletes.
    EXPECT_EQ(dialog.ShapeButtonText({0, 1}), "Delete Selected");
    // With row 1 alone, one of one is marked, which is more than half, so the text flips.
    EXPECT_EQ(dialog.ShapeButtonText({1}), "Undelete Selected");
    dialog.ToggleShapeDeletion({});
    EXPECT_EQ(Texts(), std::vector<std::string>{"At least one shape must be selected."});

    struct Case {
        bool set;
        int row;
        std::string name;
        bool taken;
        const char* message;
    };
    // The cases build on one another and must keep their order. Set 0 takes NEW, so set 1 is
    // refused it; shape 1 takes Z, so shape 0 is refused it. An unchanged name returns false
    // without a message, so false alone doesn't mean a refusal.
    const Case cases[] = {
        {true, 0, "TWO", false, "A shape set can not be renamed to an original shape set name."},
        {true, 0, "NEW", true, nullptr},
        {true, 1, "NEW", false, "A shape set can not be renamed to an new shape set name."},
        {true, 0, "ONE", true, nullptr},  // back to its own name
        {false, 0, "B", false, "A shape can not be renamed to an original shape name."},
        {false, 1, "Z", true, nullptr},
        {false, 0, "Z", false, "A shape can not be renamed to a new shape name."},
        {false, 0, "A", false, nullptr},  // unchanged
    };
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        EXPECT_EQ(c.set ? dialog.RenameSet(c.row, c.name) : dialog.RenameShape(c.row, c.name), c.taken) << c.name;
        EXPECT_EQ(Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.name;
    }
    // Nothing reaches the library before OK.
    EXPECT_EQ(m_library.shapeSets[0]->shapes[1]->deleteMark, 0);
}

TEST_F(ShapeSetSetupTest, DeleteRenameCarriesNamesAndDeletionsIntoTheAssignments)
{
    CPasteShapePanel panel(m_library);
    panel.SetWorkingSet(StringId("ONE"));
    panel.SetCurrent(m_fp, nullptr);
    // The shape edits come while set 0 is selected; after SelectSet(1) the deletion toggle hits
    // TWO instead.
    m_window.script = [](CStencilShapeSetupDlg& d) {
        d.SelectSet(0);
        d.RenameSet(0, "FIRST");
        d.RenameShape(0, "A2");
        d.ToggleShapeDeletion({1});
        d.SelectSet(1);
        d.ToggleSetDeletion();
        return true;
    };
    ASSERT_TRUE(panel.DeleteRename());
    ASSERT_EQ(m_library.shapeSets.size(), 1u);
    EXPECT_EQ(m_library.shapeSets[0]->name, "FIRST");
    ASSERT_EQ(m_library.shapeSets[0]->shapes.size(), 1u);
    EXPECT_EQ(m_library.shapeSets[0]->shapes[0]->name, StringId("A2"));
    // Pin 0 is found under the new set and shape names. Pin 1 used the deleted B and now yields 0,
    // as does pin 0 in the deleted TWO.
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 0, StringId("FIRST")), StringId("A2"));
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 1, StringId("FIRST")), 0u);
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 0, StringId("TWO")), 0u);
    // The panel was working on ONE, and its working set follows the rename.
    EXPECT_EQ(panel.WorkingSetName(), StringId("FIRST"));

    // Cancel changes nothing; deleting every set leaves no working set.
    m_window.script = [](CStencilShapeSetupDlg&) { return false; };
    EXPECT_FALSE(panel.DeleteRename());
    // No SelectSet is needed here: FIRST is the only set left, so the toggle marks it and OK
    // empties the library.
    m_window.script = [](CStencilShapeSetupDlg& d) {
        d.ToggleSetDeletion();
        return true;
    };
    ASSERT_TRUE(panel.DeleteRename());
    EXPECT_TRUE(m_library.shapeSets.empty());
    EXPECT_EQ(panel.WorkingSet(), nullptr);
    EXPECT_EQ(panel.EditShape().kind, kShapeUndefined);
}

}  // namespace
