// The Paste page's footprint list: rows, cells, header counts, sorting, deletion questions and
// renames on small libraries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "platform/UiPort.h"
#include "stencil/dialogs/PasteFootPrintList.h"

namespace {

// Builds small footprint libraries in memory and checks the rows, header texts, sort orders and
// deletion plans that CPasteFootPrintList derives from them. A test adds footprints through Add,
// sets any filter or hidden column, calls Fill to build the rows and then reads them back, usually
// through Order. The sort and the ticked deletion question are shared by all lists, so the fixture
// resets them on both sides of a test. The last two tests need no library and drive
// PasteListSelection alone with clicks and arrow keys.
class PasteFootPrintListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sort column, direction and the answered questions are static, so a header click or a
        // ticked box in one test would otherwise change the rows or skip a question in the next.
        CPasteFootPrintList::ResetSort();
        CPasteFootPrintList::ResetQuestions();
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        CPasteFootPrintList::ResetSort();
        CPasteFootPrintList::ResetQuestions();
        HeadlessUiPort().Clear();
    }

    // Pins lie 50000 apart in a row, so a footprint with two or more pins has a pitch, while one
    // with a single pin or none has no neighbour to measure to.
    CFootPrint* Add(const std::string& name, int pins, std::vector<std::string> devices)
    {
        CFootPrint* fp = m_library.NewFootPrint();
        std::vector<CPin> list(static_cast<size_t>(pins));
        for (int i = 0; i < pins; ++i)
            list[static_cast<size_t>(i)].location = TPt<int>(i * 50000, 0);
        fp->SetPins(std::move(list));
        fp->Rename(name);
        // Resort comes after Rename, because the name decides the footprint's place and is not
        // known when NewFootPrint creates it.
        m_library.Resort(fp);
        for (const std::string& d : devices)
            fp->NewDevice(d);
        return fp;
    }
    // Each row as "footprint" or "footprint/device".
    std::vector<std::string> Order(const CPasteFootPrintList& list) const
    {
        std::vector<std::string> out;
        for (const PasteListRow& r : list.Rows())
            out.push_back(r.IsDeviceRow() ? r.footprint->name + "/" + r.device->name : r.footprint->name);
        return out;
    }

    CFootPrintLibrary m_library;
};

TEST_F(PasteFootPrintListTest, AnEmptyLibraryGivesAnEmptyListWithZeroCountsAndNoReport)
{
    CPasteFootPrintList list(m_library);
    list.Fill();
    EXPECT_TRUE(list.Rows().empty());
    // The header reads shown/total, and the total is taken from the library rather than from the
    // rows.
    EXPECT_EQ(list.Header(kPasteColFootPrint), "Footprint (0/0)");
    EXPECT_EQ(list.Header(kPasteColDevice), "Device (0/0)");
    EXPECT_FALSE(list.ReportEnabled());
}

// A footprint with one device shows it in its own row, while one with several gets a row for
// itself and one for each device. ONE therefore takes 1 row and THREE takes 4, which with NONE
// makes 6. Hiding the Device column folds the device rows away and puts their count behind the
// name, as in "THREE (3)".
TEST_F(PasteFootPrintListTest, CellsShowTheSingleDeviceOrTheDeviceCount)
{
    Add("ONE", 2, {"ONE-D"});
    Add("THREE", 1, {"T1", "T2", "T3"});
    Add("NONE", 0, {});
    struct Case {
        bool deviceHidden;
        std::vector<std::string> rows;
        std::vector<std::string> footprintCells;
        std::vector<std::string> deviceCells;
    };
    const Case cases[] = {
        {false,
         {"NONE", "ONE", "THREE", "THREE/T1", "THREE/T2", "THREE/T3"},
         {"NONE", "ONE", "THREE", "THREE", "THREE", "THREE"},
         {"<Footprint>", "ONE-D", "<Footprint>", "T1", "T2", "T3"}},
        {true, {"NONE", "ONE", "THREE"}, {"NONE", "ONE", "THREE (3)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceHidden);
        CPasteFootPrintList list(m_library);
        // Hidden before Fill, since the rows depend on whether the Device column is shown.
        list.SetColumnHidden(kPasteColDevice, c.deviceHidden);
        list.Fill();
        EXPECT_EQ(Order(list), c.rows);
        for (size_t i = 0; i < c.footprintCells.size(); ++i)
            EXPECT_EQ(list.Cell(i, kPasteColFootPrint), c.footprintCells[i]) << i;
        // The expected device cells are empty for the hidden column, so this loop then checks
        // nothing.
        for (size_t i = 0; i < c.deviceCells.size(); ++i)
            EXPECT_EQ(list.Cell(i, kPasteColDevice), c.deviceCells[i]) << i;
        // Both headers give the number of rows as the shown count, device rows included. With
        // devices shown the 6 rows read "Device (6/4)" and "Footprint (6/3)", so the first number
        // can exceed the total.
        EXPECT_EQ(list.Header(kPasteColDevice), "Device (" + std::to_string(c.rows.size()) + "/4)");
        EXPECT_EQ(list.Header(kPasteColFootPrint), "Footprint (" + std::to_string(c.rows.size()) + "/3)");
        EXPECT_TRUE(list.ReportEnabled());
    }
    CPasteFootPrintList list(m_library);
    list.Fill();
    // Row 0 is NONE, because rows start out sorted by name and not in the order of adding.
    EXPECT_EQ(list.Cell(0, kPasteColPitch), "N/A");  // no pins
    EXPECT_EQ(list.Cell(0, kPasteColPins), "0");
    EXPECT_EQ(list.Cell(1, kPasteColPins), "2");
}

TEST_F(PasteFootPrintListTest, TheFootPrintColumnAloneCannotBeHidden)
{
    Add("A", 1, {});
    CPasteFootPrintList list(m_library);
    // A request to hide the Footprint column is ignored, as that column names the row; the same
    // call on Pitch takes effect.
    list.SetColumnHidden(kPasteColFootPrint, true);
    list.SetColumnHidden(kPasteColPitch, true);
    EXPECT_FALSE(list.IsColumnHidden(kPasteColFootPrint));
    EXPECT_TRUE(list.IsColumnHidden(kPasteColPitch));
}

TEST_F(PasteFootPrintListTest, HeaderClicksFollowTheThreeClickRuleAndKeepFootPrintsAboveDevices)
{
    // The names are chosen so that plain text order would fail: R2 has to come before R10, so
    // digits compare as numbers. The devices of R10 are added as Rb, Ra to show that they are
    // sorted as well.
    Add("R10", 3, {"Rb", "Ra"});
    Add("R2", 1, {"Rc", "Rd"});
    Add("C1", 2, {});
    CPasteFootPrintList list(m_library);
    list.Fill();
    EXPECT_EQ(Order(list), (std::vector<std::string>{"C1", "R2", "R2/Rc", "R2/Rd", "R10", "R10/Ra", "R10/Rb"}));

    // The first click on Footprint at a fresh start turns it around, the footprint rows first.
    list.ClickHeader(kPasteColFootPrint);
    EXPECT_TRUE(CPasteFootPrintList::SortDescending());
    EXPECT_EQ(Order(list), (std::vector<std::string>{"R10", "R10/Rb", "R10/Ra", "R2", "R2/Rd", "R2/Rc", "C1"}));

    struct Click {
        bool descending;
        std::vector<std::string> rows;
    };
    // A click on a new column starts ascending even though Footprint was left descending; the
    // second click reverses it and the third turns it back. The pin counts are R2 1, C1 2 and R10
    // 3. Device rows stay below their footprint in both directions, and only their order among
    // themselves turns around.
    const Click pins[] = {
        {false, {"R2", "R2/Rc", "R2/Rd", "C1", "R10", "R10/Ra", "R10/Rb"}},
        {true, {"R10", "R10/Rb", "R10/Ra", "C1", "R2", "R2/Rd", "R2/Rc"}},
        {false, {"R2", "R2/Rc", "R2/Rd", "C1", "R10", "R10/Ra", "R10/Rb"}},
    };
    for (const Click& c : pins) {
        list.ClickHeader(kPasteColPins);
        EXPECT_EQ(CPasteFootPrintList::SortColumn(), kPasteColPins);
        EXPECT_EQ(CPasteFootPrintList::SortDescending(), c.descending);
        EXPECT_EQ(Order(list), c.rows);
    }
    // The sort is shared: a new list of the run sorts the same way.
    CPasteFootPrintList other(m_library);
    other.Fill();
    EXPECT_EQ(Order(other), pins[2].rows);
}

TEST_F(PasteFootPrintListTest, TheDeviceColumnSortsDeviceRowsAsAGroup)
{
    // Sorting by device splits a footprint from its device rows: ascending puts Y and Z first and
    // the footprint rows after them by name. Descending is the exact reverse, so F2 leads and F1/Y
    // comes last.
    Add("F1", 1, {"Z", "Y"});
    Add("F2", 1, {});
    CPasteFootPrintList list(m_library);
    list.Fill();
    list.ClickHeader(kPasteColDevice);
    EXPECT_EQ(Order(list), (std::vector<std::string>{"F1/Y", "F1/Z", "F1", "F2"}));
    list.ClickHeader(kPasteColDevice);
    EXPECT_EQ(Order(list), (std::vector<std::string>{"F2", "F1", "F1/Z", "F1/Y"}));
}

TEST_F(PasteFootPrintListTest, EachMixOfFootPrintsAndDevicesAsksItsOwnQuestion)
{
    // A name appears in the question only when a single item goes. Otherwise the footprint and the
    // device part each turn plural at 2, so 1 and 3 give "footprint and devices".
    struct Case {
        int footprints;
        int devices;
        const char* question;
    };
    const Case cases[] = {
        {0, 1, "Delete device \"D\"?"},
        {0, 2, "Delete selected devices?"},
        {1, 0, "Delete footprint \"F\"?"},
        {2, 0, "Delete selected footprints?"},
        {1, 1, "Delete selected footprint and device?"},
        {1, 3, "Delete selected footprint and devices?"},
        {2, 1, "Delete selected footprints and device?"},
        {2, 2, "Delete selected footprints and devices?"},
    };
    // The names are passed in for each mix, including those whose question leaves them out.
    for (const Case& c : cases)
        EXPECT_EQ(PasteDeletionQuestion(c.footprints, c.devices, "F", "D"), c.question)
            << c.footprints << " " << c.devices;
}

// The plan is reduced before the question is chosen. Selecting every device of a footprint turns
// into deleting the footprint, and a device whose footprint is selected too is dropped from the
// device list.
TEST_F(PasteFootPrintListTest, SelectedRowsBecomeTheDeletionPlan)
{
    Add("A", 1, {"A1", "A2"});
    Add("B", 1, {"B1", "B2", "B3"});
    CPasteFootPrintList list(m_library);
    list.Fill();
    // Rows: A, A/A1, A/A2, B, B/B1, B/B2, B/B3.
    struct Case {
        std::vector<size_t> rows;
        size_t footprints;
        size_t devices;
        const char* question;
    };
    // Rows 1, 4 and 5 are A1, B1 and B2; A2 and B3 are not selected, so three devices remain.
    // Adding rows 2 and 6 completes both footprints, and the plan becomes two footprints with no
    // devices.
    const Case cases[] = {
        {{1, 2}, 1, 0, "Delete footprint \"A\"?"},  // every device of A
        {{1}, 0, 1, "Delete device \"A1\"?"},
        {{0, 1}, 1, 0, "Delete footprint \"A\"?"},  // the device goes with its footprint
        {{1, 4, 5}, 0, 3, "Delete selected devices?"},
        {{0, 4}, 1, 1, "Delete selected footprint and device?"},
        {{1, 2, 4, 5, 6}, 2, 0, "Delete selected footprints?"},
        {{0, 4, 5}, 1, 2, "Delete selected footprint and devices?"},
    };
    for (const Case& c : cases) {
        // PlanDeletion only describes the deletion, so the cases can run one after another on the
        // same list without refilling it.
        const PasteDeletion plan = list.PlanDeletion(c.rows);
        EXPECT_EQ(plan.footprints.size(), c.footprints) << c.question;
        EXPECT_EQ(plan.devices.size(), c.devices) << c.question;
        EXPECT_EQ(plan.question, c.question);
    }
}

// A refused rename returns false, leaves the name alone and puts the message for the user into the
// last argument. The list is not filled here, as renaming works on the records and not on the
// rows.
TEST_F(PasteFootPrintListTest, RenamesToATakenNameKeepTheOldName)
{
    CFootPrint* a = Add("A", 1, {"DA"});
    Add("B", 1, {"DB"});
    CPasteFootPrintList list(m_library);
    std::string conflict;
    EXPECT_FALSE(list.RenameFootPrint(*a, "B", conflict));
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(conflict, "Footprint names must be unique, a footprint with the name \"B\" already exists.");
    EXPECT_FALSE(list.RenameDevice(*a->devices.front(), "DB", conflict));
    EXPECT_EQ(a->devices.front()->name, "DA");
    EXPECT_EQ(conflict, "Device names must be unique, a device with the name \"DB\" already exists.");
    EXPECT_TRUE(list.RenameFootPrint(*a, "C", conflict));
    EXPECT_EQ(a->name, "C");
    // The text still held the device conflict from the call before, so a successful rename has to
    // clear it.
    EXPECT_TRUE(conflict.empty());
    EXPECT_TRUE(list.RenameDevice(*a->devices.front(), "DC", conflict));
    EXPECT_EQ(a->devices.front()->name, "DC");
}

// The modes are 0 for all footprints, 1 for the used ones and 2 for the unused ones. Deleted
// records stay in the library with a flag, so both the rows and the totals have to skip them.
TEST_F(PasteFootPrintListTest, TheShowModeAndDeletedRecordsDecideTheRows)
{
    CFootPrint* used = Add("USED", 1, {"U1", "U2"});
    used->used = 1;
    Add("FREE", 1, {});
    CFootPrint* gone = Add("GONE", 1, {"G1"});
    // A deleted footprint takes its devices out of the totals as well: G1 is not flagged itself
    // but is not counted, which leaves U1 as the one device.
    gone->SetDeleted(true);
    used->devices.back()->deleted = 1;  // U2
    struct Case {
        int mode;
        std::vector<std::string> rows;
    };
    // U1 is USED's only device left, so it gets no row of its own.
    const Case cases[] = {{0, {"FREE", "USED"}}, {1, {"USED"}}, {2, {"FREE"}}};
    for (const Case& c : cases) {
        CPasteFootPrintList list(m_library);
        list.SetShowMode(c.mode);
        list.Fill();
        EXPECT_EQ(Order(list), c.rows) << c.mode;
        // The totals count what is not deleted, whatever the filter.
        EXPECT_EQ(list.Header(kPasteColFootPrint), "Footprint (" + std::to_string(c.rows.size()) + "/2)");
        // The shown number is again the row count, so mode 0 with its two rows reads "Device
        // (2/1)".
        EXPECT_EQ(list.Header(kPasteColDevice), "Device (" + std::to_string(c.rows.size()) + "/1)");
    }
    CPasteFootPrintList list(m_library);
    list.Fill();
    // Row 1 is USED, and with U2 deleted its device cell shows the name of U1 instead of the
    // placeholder for several devices.
    EXPECT_EQ(list.Cell(1, kPasteColDevice), "U1");
}

TEST_F(PasteFootPrintListTest, AFootPrintWithoutPitchSortsAsTheLargest)
{
    Add("WIDE", 2, {});
    Add("SINGLE", 1, {});
    Add("NARROW", 3, {});
    CFootPrintLibrary& lib = m_library;
    // Moving the second pin raises the pitch of WIDE from 50000 to 90000, while NARROW keeps 50000
    // between its three pins.
    lib.FindFootPrintByName("WIDE")->pins[1].location = TPt<int>(90000, 0);
    CPasteFootPrintList list(m_library);
    list.Fill();
    list.ClickHeader(kPasteColPitch);
    // SINGLE has no pitch and still needs a fixed place: it comes after 90000 when ascending and
    // first when descending.
    EXPECT_EQ(Order(list), (std::vector<std::string>{"NARROW", "WIDE", "SINGLE"}));
    EXPECT_EQ(list.Cell(2, kPasteColPitch), "N/A");
    list.ClickHeader(kPasteColPitch);
    EXPECT_EQ(Order(list), (std::vector<std::string>{"SINGLE", "WIDE", "NARROW"}));
}

TEST_F(PasteFootPrintListTest, DeletingAsksOnceUntilTheBoxIsTickedAndKeepsAReplacement)
{
    Add("A", 1, {"A1", "A2", "A3"});
    Add("B", 1, {});
    Add("C", 1, {});
    CPasteFootPrintList list(m_library);
    list.Fill();
    // Rows: A, A/A1, A/A2, A/A3, B, C.
    HeadlessUiPort().PushAnswer(IdNo);
    // A "No" leaves the records alone and returns false, so the six rows stand.
    EXPECT_FALSE(list.DeleteSelected({1}));
    EXPECT_EQ(Order(list).size(), 6u);

    // The second argument ticks the box along with the answer, which silences the later question.
    HeadlessUiPort().PushAnswer(IdYes, true);
    EXPECT_TRUE(list.DeleteSelected({1, 2}));
    const CFootPrint* a = m_library.FindFootPrintByName("A");
    ASSERT_NE(a, nullptr);
    // Deleted devices are only flagged and keep their place in the vector, so index 2 is still A3.
    EXPECT_TRUE(a->devices[0]->deleted && a->devices[1]->deleted);
    // The replacement is the number of a device, not its index. A1 and A2 both get A3, the one
    // device that survives.
    EXPECT_EQ(a->devices[0]->replacement, a->devices[2]->number);
    EXPECT_EQ(a->devices[1]->replacement, a->devices[2]->number);
    // The list has refilled itself: A is down to one device, which moves into its row, so row 1
    // now means B.
    EXPECT_EQ(Order(list), (std::vector<std::string>{"A", "B", "C"}));

    // Ticked: no question now, unless Shift is held.
    const size_t asked = HeadlessUiPort().Messages().size();
    EXPECT_TRUE(list.DeleteSelected({1}));
    EXPECT_EQ(HeadlessUiPort().Messages().size(), asked);
    EXPECT_EQ(Order(list), (std::vector<std::string>{"A", "C"}));
    HeadlessUiPort().PushAnswer(IdNo, true);
    // The last argument stands for Shift and brings the question back although the box is ticked;
    // the "No" then keeps C.
    EXPECT_FALSE(list.DeleteSelected({1}, true));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), asked + 1);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Delete footprint \"C\"?");
    // An empty selection deletes nothing and returns false.
    EXPECT_TRUE(list.DeleteSelected({}) == false);
}

// The text holds one word for each of the six columns, where 1 means hidden. Missing, empty or
// unreadable words leave a column shown, and words past the sixth are ignored: "0,,1" hides just
// the third column. The output is normalised with spaces, so reading it back has to give the same
// text.
TEST_F(PasteFootPrintListTest, TheColumnStatusTextReadsBackTheSame)
{
    struct Case {
        const char* text;
        const char* after;
    };
    const Case cases[] = {
        {"", "0 0 0 0 0 0 "},
        {"0 1 0 1 0 1 ", "0 1 0 1 0 1 "},
        {"1,1,1,1,1,1", "0 1 1 1 1 1 "},  // the Footprint column stays
        {"0,,1", "0 0 1 0 0 0 "},  // an empty word keeps the default
        {"0 x 1", "0 0 1 0 0 0 "},
        {"0 0 0 0 0 1 1 1", "0 0 0 0 0 1 "},
    };
    for (const Case& c : cases) {
        CPasteFootPrintList list(m_library);
        list.ReadColumnStatus(c.text);
        EXPECT_EQ(list.ColumnStatusText(), c.after) << c.text;
        CPasteFootPrintList again(m_library);
        again.ReadColumnStatus(list.ColumnStatusText());
        EXPECT_EQ(again.ColumnStatusText(), c.after) << c.text;
    }
}

// Shift selects a range from an end of the old selection, not from the last click. With {1, 5},
// row 3 gives 1 to 3, counted from the first selected row. With {1, 3}, row 5 lies past the end
// and gives 3 to 5, counted from the last. A plain click on the one selected row starts a rename
// in columns 0 and 1, but in column 1 only if the row has a device.
TEST(PasteListSelectionTest, ClicksFollowTheListsOwnRules)
{
    struct Case {
        const char* what;
        std::vector<size_t> before;
        size_t row;
        int column;
        bool ctrl;
        bool shift;
        bool hasDevice;
        PasteClick result;
        std::vector<size_t> after;
    };
    const Case cases[] = {
        {"plain", {1, 3}, 2, 2, false, false, false, PasteClick::Selected, {2}},
        {"ctrl adds", {1}, 3, 2, true, false, false, PasteClick::Selected, {1, 3}},
        {"ctrl removes", {1, 3}, 3, 2, true, false, false, PasteClick::Selected, {1}},
        {"ctrl keeps the only row", {1}, 1, 2, true, false, false, PasteClick::Selected, {1}},
        {"shift inside", {1, 5}, 3, 0, false, true, false, PasteClick::Selected, {1, 2, 3}},
        {"shift past the end", {1, 3}, 5, 0, false, true, false, PasteClick::Selected, {3, 4, 5}},
        {"shift before", {3, 5}, 1, 0, false, true, false, PasteClick::Selected, {1, 2, 3}},
        {"shift on the first", {3, 5}, 3, 0, false, true, false, PasteClick::Selected, {3}},
        {"shift alone", {}, 4, 0, false, true, false, PasteClick::Selected, {4}},
        {"rename footprint", {2}, 2, 0, false, false, false, PasteClick::RenameFootPrint, {2}},
        {"rename device", {2}, 2, 1, false, false, true, PasteClick::RenameDevice, {2}},
        {"no device to rename", {2}, 2, 1, false, false, false, PasteClick::Nothing, {2}},
        {"other cell", {2}, 2, 3, false, false, true, PasteClick::Nothing, {2}},
        {"outside", {2}, 9, 0, false, false, false, PasteClick::Nothing, {2}},
    };
    for (const Case& c : cases) {
        PasteListSelection selection;
        // Rows 0 to 5 exist, which puts row 9 of the last case outside.
        selection.Resize(6);
        // Ctrl clicks build up the selection row by row, since a plain click would replace what
        // was there.
        for (size_t r : c.before)
            selection.Click(r, 2, true, false, false);
        EXPECT_EQ(selection.Click(c.row, c.column, c.ctrl, c.shift, c.hasDevice), c.result) << c.what;
        EXPECT_EQ(selection.SelectedRows(), c.after) << c.what;
    }
}

// Without a selection, Down takes the first row and Up the last. Otherwise the move starts from
// the selection's lower or upper end, so {1, 2} goes to 3 or 0, and Ctrl keeps the old rows. At
// the list's edge the selection stays, as {3} does with Down in a list of four.
TEST(PasteListSelectionTest, ArrowKeysMoveFromTheSelectionsEnds)
{
    struct Case {
        std::vector<size_t> before;
        bool down;
        bool ctrl;
        std::vector<size_t> after;
    };
    const Case cases[] = {
        {{}, true, false, {0}},          {{}, false, false, {3}},       {{1, 2}, true, false, {3}},
        {{1, 2}, false, false, {0}},     {{1, 2}, true, true, {1, 2, 3}}, {{3}, true, false, {3}},
        {{0}, false, false, {0}},
    };
    for (const Case& c : cases) {
        PasteListSelection selection;
        selection.Resize(4);
        for (size_t r : c.before)
            selection.Click(r, 2, true, false, false);
        selection.Key(c.down, c.ctrl);
        EXPECT_EQ(selection.SelectedRows(), c.after);
    }
}

}  // namespace
