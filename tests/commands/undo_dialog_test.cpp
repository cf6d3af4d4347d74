// The Undo and Redo dialogs: their entries, the selection as a run from the top, Select All, OK
// and Cancel through the UI port.
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "commands/edit/UndoDialog.h"

namespace {

// Four frames of one record each are put on the undo stack, with handlers that do nothing, so the
// tests see only how frames are listed, counted and moved between undo and redo. The dialog is
// first driven directly through its entries and selection, then through RunUndoDialog with answers
// queued in the headless UI port. The flag passed to either one picks the side: false for undo,
// true for redo.
constexpr int kNote = 41;
void Nothing(UndoData&) {}

class UndoDialogTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(RegisterUndoKind(kNote, tagUNDOKIND{"note", Nothing, Nothing, nullptr}));
        // The third frame has no caption on purpose: the dialogs then list it by its number, as
        // "<frame 3>".
        for (const char* caption : {"First", "Second", "", "Fourth"}) {
            BeginUndoFrame();
            AddUndoRecord(kNote, nullptr);
            EndUndoFrame(caption);
        }
    }
};

TEST_F(UndoDialogTest, EntriesListTheFramesInTheirOrder)
{
    // This moves Fourth to the redo side, so the undo list starts at the third frame, newest
    // first.
    UndoLast(false);
    CUndoDialog undo(false);
    EXPECT_EQ(undo.Caption(), "Undo");
    EXPECT_EQ(undo.OkText(), "&Undo");
    EXPECT_EQ(undo.Entries(), (std::vector<std::string>{"<frame 3>", "Second", "First"}));
    EXPECT_EQ(undo.Status(), "0 items selected");

    UndoLast(false);
    CUndoDialog redo(true);
    EXPECT_EQ(redo.Caption(), "Redo");
    EXPECT_EQ(redo.OkText(), "Redo");
    // The step undone last comes first, as it is the next one to redo.
    EXPECT_EQ(redo.Entries(), (std::vector<std::string>{"<frame 3>", "Fourth"}));
}

TEST_F(UndoDialogTest, TheSelectionIsARunFromTheTop)
{
    struct Case {
        std::vector<int> picked;
        std::vector<int> selected;
        const char* status;
    };
    // The lowest picked row sets the length of the run: {1, 3} fills in rows 0 and 2. Row 9 is
    // beyond the four entries and selects nothing.
    const Case cases[] = {
        {{2}, {0, 1, 2}, "3 items selected"},
        {{0}, {0}, "1 items selected"},
        {{1, 3}, {0, 1, 2, 3}, "4 items selected"},
        {{}, {}, "0 items selected"},
        {{9}, {}, "0 items selected"},
    };
    CUndoDialog dialog(false);
    for (const Case& c : cases) {
        dialog.SelectionChanged(c.picked);
        EXPECT_EQ(dialog.Selection(), c.selected);
        EXPECT_EQ(dialog.Status(), c.status);
    }
    dialog.SelectAll();
    EXPECT_EQ(dialog.Selection(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(UndoDialogTest, OkUndoesOrRedoesTheSelectedSteps)
{
    // Through the UI port: the user picks the second entry and presses OK.
    HeadlessUiPort().PushListAnswer(std::vector<int>{1});
    EXPECT_TRUE(RunUndoDialog(false));
    // Picking row 1 takes row 0 with it, so two of the four frames are undone.
    EXPECT_EQ(GetUndoCount(), 2);
    const std::vector<ListDialogRequest> shown = HeadlessUiPort().ListDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Undo");
    EXPECT_EQ(shown[0].selectAllText, "&Select All");
    EXPECT_TRUE(shown[0].multiple);

    // Cancel changes nothing; OK with nothing selected only refreshes.
    EXPECT_FALSE(RunUndoDialog(true));
    // An empty answer still counts as OK and returns true, unlike the call above, which had no
    // answer queued and returned false.
    HeadlessUiPort().PushListAnswer(std::vector<int>{});
    EXPECT_TRUE(RunUndoDialog(true));
    EXPECT_EQ(GetUndoCount(), 2);

    HeadlessUiPort().PushListAnswer(std::vector<int>{1});
    EXPECT_TRUE(RunUndoDialog(true));
    EXPECT_EQ(GetUndoCount(), 4);
    EXPECT_EQ(GetRedoCount(), 0);
}

}  // namespace
