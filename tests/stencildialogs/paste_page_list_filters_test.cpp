// The Paste page's list beyond its rows: the Pins cell's count of pins without a shape, the shape
// filters, devices in use under the show modes, filtering again, the single deletions with the
// replacement dialog, the list's pop-up menu and the column menu with its order and widths.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assembly/devices/DeviceDialogs.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/StringTable.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PasteFootPrintList.h"

namespace {

// The replacement dialog as a user answers it: the entry chosen (0 "None"), the box, OK or not.
class ScriptedReplacement final : public IDeviceChoiceWindows {
public:
    // No test here expects the selection dialog, so it answers as cancelled.
    bool ShowSelectDevice(CDeviceSelectDlg&) override { return false; }
    // Showings are counted even when the dialog is then cancelled, so tests can tell a skipped
    // dialog from a refused one. The answers are filled in before OnOK, which is called only for a
    // confirmed dialog.
    bool ShowDeviceReplacement(CDeviceReplacementDlg& dialog) override
    {
        ++shown;
        dialog.selected = choice;
        dialog.shiftOnly = tick;
        if (ok)
            dialog.OnOK();
        return ok;
    }
    int shown = 0;
    int choice = 1;
    bool tick = false;
    bool ok = true;
};

class PastePageListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPasteFootPrintList::ResetSort();
        CPasteFootPrintList::ResetQuestions();
        HeadlessUiPort().Clear();
        // The registered pointer refers to a member of the fixture, so TearDown has to clear it
        // before that member is destroyed.
        SetDeviceChoiceWindows(&m_windows);
    }
    void TearDown() override
    {
        SetDeviceChoiceWindows(nullptr);
        CPasteFootPrintList::ResetSort();
        CPasteFootPrintList::ResetQuestions();
        HeadlessUiPort().Clear();
    }

    // Pins 50000 apart, each on a pad.
    CFootPrint* Add(const std::string& name, int pins, std::vector<std::string> devices = {}, bool used = false,
                    bool pads = true)
    {
        CFootPrint* fp = m_library.NewFootPrint();
        std::vector<CPin> list(static_cast<size_t>(pins));
        for (int i = 0; i < pins; ++i) {
            list[static_cast<size_t>(i)].location = TPt<int>(i * 50000, 0);
            // Aperture -1 stands for a pin without a pad, which the footprints are compared with
            // in the menu test.
            list[static_cast<size_t>(i)].aperture = pads ? 10 : -1;
        }
        fp->SetPins(std::move(list));
        fp->Rename(name);
        m_library.Resort(fp);
        fp->used = used ? 1 : 0;
        for (const std::string& d : devices)
            fp->NewDevice(d);
        return fp;
    }
    CDevice* Device(const std::string& name) const { return m_library.FindDeviceByName(name); }
    std::vector<std::string> Order(const CPasteFootPrintList& list) const
    {
        std::vector<std::string> out;
        for (const PasteListRow& r : list.Rows())
            out.push_back(r.IsDeviceRow() ? r.footprint->name + "/" + r.device->name : r.footprint->name);
        return out;
    }
    // The current row in the same form as Order gives, or "-" when there is none.
    std::string Current(const CPasteFootPrintList& list) const
    {
        if (!list.CurrentFootPrint())
            return "-";
        return list.CurrentDevice() ? list.CurrentFootPrint()->name + "/" + list.CurrentDevice()->name
                                    : list.CurrentFootPrint()->name;
    }
    void UseDevices(CPasteFootPrintList& list)
    {
        // The callback looks into m_used at the moment it is asked, so a test can change the set
        // after handing it over. It captures the fixture, so the list must not outlive it.
        list.SetDeviceUsage([this](const CDevice& d) { return m_used.count(&d) != 0; });
    }
    // The set "SET" with shapes S and T.
    void MakeShapeSet()
    {
        auto set = std::make_unique<CStencilShapeSet>(std::string("SET"));
        for (const char* name : {"S", "T"}) {
            auto shape = std::make_unique<CStencilShape>();
            shape->name = StringId(name);
            set->shapes.push_back(std::move(shape));
        }
        // The set is appended without looking for an earlier "SET", so a test that calls this in a
        // loop has to clear the sets in between.
        m_library.shapeSets.push_back(std::move(set));
    }

    // The ids come from the names alone. Assignments can therefore be made and counted without the
    // set existing in the library, as the Pins test does.
    const STRID m_set = StringId("SET");
    const STRID m_s = StringId("S");
    const STRID m_t = StringId("T");
    CFootPrintLibrary m_library;
    std::set<const CDevice*> m_used;
    ScriptedReplacement m_windows;
};

TEST_F(PastePageListTest, ThePinsCellCountsPinsWithAPadAndNoShapeInTheSet)
{
    CFootPrint* none = Add("NONE", 3);
    CFootPrint* part = Add("PART", 3);
    CFootPrint* full = Add("FULL", 3);
    CFootPrint* fresh = Add("FRESH", 3);
    CFootPrint* multi = Add("MULTI", 3, {"M1", "M2", "M3"});
    SetFootPrintPinShape(*part, 0, m_set, m_s);
    // The last pin gets the "no paste" id, which counts as an assignment, so FULL has no pins left
    // to report.
    for (int pin = 0; pin < 3; ++pin)
        SetFootPrintPinShape(*full, pin, m_set, pin == 2 ? NoPasteShapeId() : m_s);
    fresh->pasteShapes.lists.clear();  // a table never given an assignment
    SetFootPrintPinShape(*multi, 0, m_set, m_s);
    // M1 then has shapes on pins 0 and 1, the first from the footprint's assignment, and one pin
    // is left: "3 (1)". M2 has just the first and shows "3 (2)".
    Device("M1")->pasteShapes.SetShape(1, m_set, m_t);  // an own entry the footprint lacks
    Device("M3")->pasteShapes.lists.clear();  // no table of its own
    (void)none;

    CPasteFootPrintList list(m_library);
    list.SetShapeSet(m_set);
    list.Fill();
    struct Case {
        std::string row;
        std::string pins;
    };
    // The number in brackets is left out when it is zero. An emptied table reads differently by
    // row: the footprint FRESH counts all 3 pins as missing, while the device M3 shows no missing
    // pins.
    const Case cases[] = {
        {"FRESH", "3 (3)"}, {"FULL", "3"},        {"MULTI", "3 (2)"}, {"MULTI/M1", "3 (1)"},
        {"MULTI/M2", "3 (2)"}, {"MULTI/M3", "3"}, {"NONE", "3 (3)"},  {"PART", "3 (2)"},
    };
    const std::vector<std::string> rows = Order(list);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], cases[i].row);
        EXPECT_EQ(list.Cell(i, kPasteColPins), cases[i].pins) << cases[i].row;
    }
    // Another set: nothing assigned there.
    list.SetShapeSet(StringId("OTHER"));
    list.Fill();
    EXPECT_EQ(list.Cell(static_cast<size_t>(list.FindFootPrintRow(full)), kPasteColPins), "3 (3)");

    // Equal pin counts sort by the pins without a shape, then by name.
    list.SetShapeSet(m_set);
    // With the device rows hidden only the five footprints take part in the sort.
    list.SetColumnHidden(kPasteColDevice, true);
    list.Fill();
    list.ClickHeader(kPasteColPins);
    // All have 3 pins, so the pins without a shape decide: FULL 0, MULTI and PART 2, FRESH and
    // NONE 3. Names settle the two ties.
    EXPECT_EQ(Order(list), (std::vector<std::string>{"FULL", "MULTI", "PART", "FRESH", "NONE"}));
}

TEST_F(PastePageListTest, TheShapeFiltersChooseTheFootPrintsAndNameTheShape)
{
    MakeShapeSet();
    // A footprint without pins has nothing that could lack a shape, so EMPTY is not listed by the
    // "without shapes" filter.
    Add("EMPTY", 0);
    Add("NONE", 2);
    SetFootPrintPinShape(*Add("PART", 2), 0, m_set, m_s);
    CFootPrint* full = Add("FULL", 2);
    SetFootPrintPinShape(*full, 0, m_set, m_s);
    // FULL uses S on one pin and "no paste" on the other, so it passes either shape filter and
    // still counts as complete.
    SetFootPrintPinShape(*full, 1, m_set, NoPasteShapeId());
    struct Case {
        const char* what;
        bool withoutShapes;
        STRID filter;
        std::vector<std::string> rows;
        std::string header;
    };
    const Case cases[] = {
        {"no filter", false, 0, {"EMPTY", "FULL", "NONE", "PART"}, "Footprint (4/4)"},
        {"without shapes", true, 0, {"NONE", "PART"}, "Footprint (2/4)"},
        {"using S", false, m_s, {"FULL", "PART"}, "Footprint (2/4) (S)"},
        {"using T", false, m_t, {}, "Footprint (0/4) (T)"},
        {"using no paste", false, NoPasteShapeId(), {"FULL"}, "Footprint (1/4) (" + std::string(StringPtr(NoPasteShapeId())) + ")"},
        {"both", true, m_s, {"PART"}, "Footprint (1/4) (S)"},
    };
    // The two filters narrow each other: S alone passes FULL and PART, and asking for missing
    // shapes as well leaves PART. The header adds the shape's name and keeps the total at 4.
    for (const Case& c : cases) {
        CPasteFootPrintList list(m_library);
        list.SetShapeSet(m_set);
        list.SetWithoutShapes(c.withoutShapes);
        list.SetShapeFilter(c.filter);
        list.Fill();
        EXPECT_EQ(Order(list), c.rows) << c.what;
        EXPECT_EQ(list.Header(kPasteColFootPrint), c.header) << c.what;
    }
}

TEST_F(PastePageListTest, TheShowModesAskWhetherPartsUseTheDevices)
{
    Add("A", 2, {"A1", "A2"}, true);
    Add("B", 2, {"B1", "B2"}, false);
    // A is used and so is A1, but not A2. A2 then shows in neither mode 1 nor mode 2, because mode
    // 2 lists unused footprints with their devices and not unused devices of a used footprint.
    m_used.insert(Device("A1"));
    struct Case {
        int mode;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {0, {"A", "A/A1", "A/A2", "B", "B/B1", "B/B2"}},
        {1, {"A", "A/A1"}},
        {2, {"B", "B/B1", "B/B2"}},
    };
    for (const Case& c : cases) {
        CPasteFootPrintList list(m_library);
        UseDevices(list);
        list.SetShowMode(c.mode);
        // Updating the flags also checks the mode: it keeps 1 or 2 here because the library has
        // both used and unused footprints.
        list.UpdateUsageFlags();
        EXPECT_EQ(list.ShowMode(), c.mode);
        list.Fill();
        EXPECT_EQ(Order(list), c.rows) << c.mode;
        EXPECT_EQ(list.Header(kPasteColDevice), "Device (" + std::to_string(c.rows.size()) + "/4)");
    }
    // Every footprint in use: nothing is unused, the mode returns to 0.
    m_library.FindFootPrintByName("B")->used = 1;
    CPasteFootPrintList list(m_library);
    list.SetShowMode(2);
    list.UpdateUsageFlags();
    EXPECT_TRUE(list.SomeUsed());
    EXPECT_FALSE(list.SomeUnused());
    EXPECT_EQ(list.ShowMode(), 0);
}

// The current row is kept if it passes the new filter. If not, the nearest passing footprint
// before it takes over, or the first row when there is none before.
TEST_F(PastePageListTest, FilteringAgainKeepsTheCurrentRowOrTakesTheNearestThatPasses)
{
    Add("A", 2);
    CFootPrint* b = Add("B", 2);
    SetFootPrintPinShape(*b, 0, m_set, m_s);
    SetFootPrintPinShape(*b, 1, m_set, m_s);
    Add("C", 2);
    Add("D", 2, {"D1", "D2", "D3"}, true);
    m_used.insert(Device("D1"));
    m_used.insert(Device("D3"));
    struct Case {
        const char* what;
        std::string footprint;
        std::string device;
        int command;
        std::string after;
    };
    // Command 40000 lists footprints lacking shapes, which drops B alone; 40010 lists those using
    // S, which leaves B alone; 40001 lists the used ones. D2 is not used, so D falls back on D3,
    // its last device that passes.
    const Case cases[] = {
        {"still passes", "C", "", 40000, "C"},
        {"the nearest before", "B", "", 40000, "A"},
        {"none before: the first row", "A", "", 40010, "B"},
        {"the last passing device", "D", "D2", 40001, "D/D3"},
        {"a passing device stays", "D", "D1", 40001, "D/D1"},
    };
    for (const Case& c : cases) {
        // Command 40010 finds its shape through the set in the library, so the set is built before
        // the list runs it and cleared at the end of each case.
        MakeShapeSet();
        CPasteFootPrintList list(m_library);
        UseDevices(list);
        list.SetShapeSet(m_set);
        list.UpdateUsageFlags();
        CFootPrint* fp = m_library.FindFootPrintByName(c.footprint);
        // Passing the footprint and device to Fill makes their row current, the starting point for
        // the command.
        list.Fill(fp, c.device.empty() ? nullptr : Device(c.device));
        EXPECT_TRUE(list.RunMenuCommand(c.command, -1, {})) << c.what;
        EXPECT_EQ(Current(list), c.after) << c.what;
        m_library.shapeSets.clear();
    }
}

TEST_F(PastePageListTest, DeletingOneFootPrintAsksItsOwnQuestionAndShowsTheNextFootPrint)
{
    Add("A", 2);
    CFootPrint* b = Add("B", 2, {"B1", "B2"}, true);
    Add("C", 2);
    CPasteFootPrintList list(m_library);
    list.Fill();
    // The box is not ticked with this "No", so the next deletion asks again.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(list.RunMenuCommand(40006, list.FindFootPrintRow(b), {}));
    EXPECT_FALSE(b->deleted);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Delete footprint \"B\"?");

    HeadlessUiPort().PushAnswer(IdYes, true);
    // On a device row the same command deletes the whole footprint the row belongs to, here B by
    // way of B2.
    EXPECT_TRUE(list.RunMenuCommand(40006, list.FindDeviceRow(Device("B2")), {}));
    EXPECT_TRUE(b->deleted);
    // Deleting a footprint that is in use is remembered by the list; B was added as used.
    EXPECT_TRUE(list.UsedFootPrintsDeleted());
    EXPECT_EQ(Current(list), "C");
    // Ticked: the last footprint goes without a question, the one before becomes current.
    EXPECT_TRUE(list.DeleteFootPrint(*m_library.FindFootPrintByName("C")));
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 2u);
    EXPECT_EQ(Current(list), "A");
}

TEST_F(PastePageListTest, DeletingADeviceAPartUsesTakesAReplacement)
{
    CFootPrint* fp = Add("F", 2, {"D1", "D2", "D3", "D4"}, true);
    CDevice* d1 = Device("D1");
    CDevice* d2 = Device("D2");
    CDevice* d3 = Device("D3");
    CDevice* d4 = Device("D4");
    // D2 and D3 are in use and need a replacement when they go; D1 and D4 are not.
    m_used = {d2, d3};
    CPasteFootPrintList list(m_library);
    UseDevices(list);
    list.Fill();

    // Not used: no dialog, no replacement; the following row becomes current.
    EXPECT_TRUE(list.RunMenuCommand(40007, list.FindDeviceRow(d1), {}));
    EXPECT_EQ(m_windows.shown, 0);
    EXPECT_TRUE(d1->deleted);
    EXPECT_EQ(d1->replacement, -1);
    EXPECT_EQ(Current(list), "F/D2");

    // Cancelled: nothing happens.
    m_windows.ok = false;
    // The dialog is shown and cancelled, which counts as the first showing and leaves D2 in place.
    EXPECT_FALSE(list.DeleteDevice(*d2));
    EXPECT_FALSE(d2->deleted);
    // The dialog's second entry (the first other device, D3) with the box ticked.
    m_windows.ok = true;
    m_windows.tick = true;
    EXPECT_TRUE(list.DeleteDevice(*d2));
    EXPECT_EQ(m_windows.shown, 2);
    // D1 is already deleted and no longer offered, so entry 1 is D3.
    EXPECT_EQ(d2->replacement, d3->number);
    // Ticked: the first other device without the dialog; D2's replacement follows.
    EXPECT_TRUE(list.DeleteDevice(*d3));
    EXPECT_EQ(m_windows.shown, 2);
    EXPECT_EQ(d3->replacement, d4->number);
    EXPECT_EQ(d2->replacement, d4->number);
    // Shift shows the dialog again.
    m_windows.ok = false;
    // D4 has to be in use for the dialog to matter, since an unused device goes without one.
    m_used.insert(d4);
    EXPECT_FALSE(list.DeleteDevice(*d4, true));
    EXPECT_EQ(m_windows.shown, 3);
    (void)fp;
}

TEST_F(PastePageListTest, TheLastDeviceLeftGivesItsShapesToTheFootPrint)
{
    CFootPrint* fp = Add("F", 2, {"D1", "D2"});
    SetFootPrintPinShape(*fp, 0, m_set, m_s);
    // The shape T belongs to D2 alone; the next line makes sure that the footprint does not have
    // it yet.
    Device("D2")->pasteShapes.SetShape(1, m_set, m_t);
    ASSERT_EQ(LookupPinShape(fp->pasteShapes, 1, m_set), 0u);
    CPasteFootPrintList list(m_library);
    list.Fill();
    EXPECT_TRUE(list.DeleteDevice(*Device("D1")));
    // Once D1 is gone D2 has no row of its own, so its shape on pin 1 must be found in the
    // footprint, whose row now stands for both.
    EXPECT_EQ(LookupPinShape(fp->pasteShapes, 1, m_set), m_t);
    EXPECT_EQ(Order(list), (std::vector<std::string>{"F"}));
    EXPECT_EQ(list.Cell(0, kPasteColDevice), "D2");
}

// The first ten entries depend on the library and come with any click. What follows depends on the
// clicked row and the selection: 40007 needs a device row, 40004 needs the Device column, 40005
// replaces 40006 when the clicked row is part of a multiple selection, and 40008 needs two
// selected rows.
TEST_F(PastePageListTest, ThePopUpMenuOffersWhatTheRowAndTheLibraryAllow)
{
    MakeShapeSet();
    CFootPrint* a = Add("A", 2, {"A1", "A2"}, true);
    SetFootPrintPinShape(*a, 0, m_set, m_s);
    SetFootPrintPinShape(*a, 1, m_set, m_s);
    Add("B", 2, {}, false);
    using Ids = std::vector<int>;
    struct Case {
        const char* what;
        int row;
        std::vector<size_t> selected;
        bool hideDevices;
        Ids ids;
    };
    // Rows: A, A/A1, A/A2, B. B has no shapes; A is used, B not.
    const Case cases[] = {
        {"outside the rows", -1, {}, false, {40000, 0, -1, 40009, 40010, 40011, 0, 40001, 40002, 40003}},
        {"a footprint row", 0, {0}, false, {40000, 0, -1, 40009, 40010, 40011, 0, 40001, 40002, 40003, 0, 40006, 40004}},
        {"a device row", 1, {1}, false,
         {40000, 0, -1, 40009, 40010, 40011, 0, 40001, 40002, 40003, 0, 40006, 40007, 40004}},
        {"devices hidden", 0, {0}, true, {40000, 0, -1, 40009, 40010, 40011, 0, 40001, 40002, 40003, 0, 40006}},
        {"two selected", 0, {0, 3}, false,
         {40000, 0, -1, 40009, 40010, 40011, 0, 40001, 40002, 40003, 0, 40005, 0, 40008}},
        {"clicked outside the selection", 1, {0, 3}, false,
         {40000, 0, -1, 40009, 40010, 40011, 0, 40001, 40002, 40003, 0, 40006, 40007, 40004, 0, 40008}},
    };
    for (const Case& c : cases) {
        CPasteFootPrintList list(m_library);
        list.SetShapeSet(m_set);
        list.SetColumnHidden(kPasteColDevice, c.hideDevices);
        // The flags have to be current before the menu is asked for, because 40001 to 40003 depend
        // on footprints being used and unused.
        list.UpdateUsageFlags();
        list.Fill();
        Ids ids;
        for (const auto& e : list.ContextMenu(c.row, c.selected))
            ids.push_back(e.id);
        EXPECT_EQ(ids, c.ids) << c.what;
    }
    // The texts and checks follow the filters.
    CPasteFootPrintList list(m_library);
    list.SetShapeSet(m_set);
    list.UpdateUsageFlags();
    list.Fill();
    // 40009 stands for any shape, and the set's shapes follow it in order, so 40010 is S and 40011
    // is T.
    EXPECT_TRUE(list.RunMenuCommand(40010, -1, {}));
    EXPECT_EQ(Order(list), (std::vector<std::string>{"A", "A/A1", "A/A2"}));
    const auto menu = list.ContextMenu(-1, {});
    ASSERT_GE(menu.size(), 6u);
    // The entry with id -1 heads the shape list; it names the chosen shape and is checked while a
    // shape filter is on.
    EXPECT_EQ(menu[2].text, "List footprints using shape <S>");
    EXPECT_TRUE(menu[2].checked);
    EXPECT_FALSE(menu[3].checked);  // Any
    EXPECT_TRUE(menu[4].checked);   // S
    EXPECT_EQ(menu[4].depth, 1);
    // Without shapes clears the shape filter; nothing then lacks a shape but the filter stays
    // offered while it is on.
    EXPECT_TRUE(list.RunMenuCommand(40000, -1, {}));
    EXPECT_EQ(list.ShapeFilter(), 0u);
    EXPECT_EQ(Order(list), (std::vector<std::string>{"B"}));
    SetFootPrintPinShape(*m_library.FindFootPrintByName("B"), 0, m_set, m_t);
    SetFootPrintPinShape(*m_library.FindFootPrintByName("B"), 1, m_set, m_t);
    const auto again = list.ContextMenu(-1, {});
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].id, 40000);
    EXPECT_TRUE(again[0].checked);
}

// The steps run on one list, so each starts from the mode the step before left behind. From mode
// 2, command 40001 goes back to 0 and not over to 1; it takes a second press to reach the used
// ones. Command 40003 deletes B, and with nothing unused left the mode has to return to 0.
TEST_F(PastePageListTest, TheShowCommandsToggleAndDeletingUnusedReturnsToAll)
{
    Add("A", 2, {}, true);
    Add("B", 2, {}, false);
    CPasteFootPrintList list(m_library);
    list.UpdateUsageFlags();
    list.Fill();
    struct Step {
        int command;
        int mode;
        std::vector<std::string> rows;
    };
    const Step steps[] = {
        {40001, 1, {"A"}}, {40001, 0, {"A", "B"}}, {40002, 2, {"B"}}, {40001, 0, {"A", "B"}},
        {40002, 2, {"B"}}, {40002, 0, {"A", "B"}}, {40002, 2, {"B"}}, {40003, 0, {"A"}},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(list.RunMenuCommand(s.command, -1, {}));
        EXPECT_EQ(list.ShowMode(), s.mode) << s.command;
        EXPECT_EQ(Order(list), s.rows) << s.command;
    }
    EXPECT_FALSE(list.SomeUnused());
}

TEST_F(PastePageListTest, AddDeviceAndCompareFromTheMenu)
{
    // Footprints without pins compare as the same land pattern.
    CFootPrint* a = Add("A", 0);
    Add("B", 0);
    CFootPrint* c = Add("C", 3, {}, false, false);
    CPasteFootPrintList list(m_library);
    list.Fill();
    // The new device becomes current. As A's one device it shares the footprint's row.
    EXPECT_TRUE(list.RunMenuCommand(40004, list.FindFootPrintRow(a), {}));
    ASSERT_EQ(a->CountDevices(), 1);
    EXPECT_EQ(a->devices[0]->refDesPrefix, "RD");
    EXPECT_EQ(list.CurrentDevice(), a->devices[0].get());

    // The row numbers are looked up after the device was added, since that command can change the
    // rows.
    const size_t rowA = static_cast<size_t>(list.FindFootPrintRow(a));
    const size_t rowB = static_cast<size_t>(list.FindFootPrintRow(m_library.FindFootPrintByName("B")));
    list.RunMenuCommand(40008, -1, {rowA, rowB});
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    // The result comes as a message, with the footprints named in the order of the rows passed in.
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Comparison of A vs B");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "They are the same");
    list.RunMenuCommand(40008, -1, {rowA, static_cast<size_t>(list.FindFootPrintRow(c))});
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 2u);
    EXPECT_EQ(HeadlessUiPort().Messages()[1].request.caption, "Comparison of A vs C");
    EXPECT_EQ(HeadlessUiPort().Messages()[1].request.text, "Number of pins does not match: 0 vs 3");
}

TEST_F(PastePageListTest, TheColumnMenuKeepsTheOrderAndTheInfoTextReadsBack)
{
    CFootPrintLibrary library;
    CPasteFootPrintList list(library);
    // The default widths are shares of the client width; for 1001 the six add up to 1000.
    list.SetClientWidth(1001);
    const int widths[] = {200, 200, 100, 200, 200, 100};
    for (int kind = 0; kind < kPasteColumnCount; ++kind)
        EXPECT_EQ(list.ColumnWidth(kind), widths[kind]) << kind;

    // The command id is 40000 plus the column's kind, and running it switches the column off or on
    // again.
    list.RunColumnMenu(40000 + kPasteColPins);
    EXPECT_EQ(list.DisplayOrder(), (std::vector<int>{0, 1, 3, 4, 5}));
    // Entry 1 is Pins although its kind is 2.
    EXPECT_FALSE(list.ColumnMenu()[1].checked);
    list.RunColumnMenu(40000 + kPasteColPins);
    // A column that returns is placed last, not where it was before.
    EXPECT_EQ(list.DisplayOrder(), (std::vector<int>{0, 1, 3, 4, 5, 2}));
    // The two numbers of a pair belong to different columns. The first numbers, read in turn, are
    // the display order 0 1 3 4 5 2; the second are the widths in the columns' own order. So "3
    // 100" says that column 3 is displayed third and that Pins, the third column, is 100 wide.
    EXPECT_EQ(list.ColumnInfoText(), "0 200 1 200 3 100 4 200 5 200 2 100 ");
    list.RunColumnMenu(40000 + kPasteColDevice);
    EXPECT_EQ(list.ColumnStatusText(), "0 1 0 0 0 0 ");
    // Columns now: Footprint, Pins, Created, Modified, Pitch (indexes 0-4).
    EXPECT_EQ(list.ColumnInfoText(), "0 200 2 100 3 200 4 200 1 100 ");

    struct Case {
        const char* text;
        std::vector<int> order;
        int pinsWidth;
    };
    // Pins is now the second column, so its width is the second number of the second pair, as 55
    // in "0 10,1 55". The first text's places 0 2 3 4 1 are indexes among the shown columns and
    // give the kinds 0 3 4 5 2. Without a second pair the width stays at 100.
    const Case cases[] = {
        {"0 200 2 100 3 200 4 200 1 100 ", {0, 3, 4, 5, 2}, 100},
        {"", {0, 2, 3, 4, 5}, 100},
        {"0 10,1 55", {0, 2, 3, 4, 5}, 55},
        {"x 5 9 66", {0, 2, 3, 4, 5}, 66},  // unreadable and out-of-range places keep their own
        {"0 1 0 1", {0, 2, 3, 4, 5}, 1},    // not an order: the natural one stays
    };
    for (const Case& c : cases) {
        CPasteFootPrintList again(library);
        again.SetClientWidth(1001);
        // The status has to be read first, because the places in the info text count the shown
        // columns only, and without it Device would still be among them.
        again.ReadColumnStatus(list.ColumnStatusText());
        again.ReadColumnInfo(c.text);
        EXPECT_EQ(again.DisplayOrder(), c.order) << c.text;
        EXPECT_EQ(again.ColumnWidth(kPasteColPins), c.pinsWidth) << c.text;
    }
}

}  // namespace
