// The "Footprint Library" window's model: its modes and pages, the property rows and their edits,
// the information lines, the Select All button, the tools and Escape, deletions, OK's write-back
// into the design and the D-codes left after the close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PreviewFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLoadConflict.h"
#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/dialogs/PinSelection.h"
#include "stencil/dialogs/PreviewDialogs.h"
#include "stencil/dialogs/StepPage.h"
#include "model/PolyItem.h"
#include "stencil/steps/StepMarks.h"
#include "view/ItemQuery.h"

namespace {

// Coordinate text as the information lines show it: no trailing zeros, no bare point.
std::string Trim(std::string t)
{
    // Text without a point goes back as it is, or the loop below would turn "100" into "1".
    if (t.find('.') == std::string::npos)
        return t;
    // The point found above stops this loop at the latest, so back() is not called on an empty
    // string. "0.7500" becomes "0.75"; "2.000" becomes "2." here and "2" after the next step.
    while (t.back() == '0')
        t.pop_back();
    if (t.back() == '.')
        t.pop_back();
    return t;
}

// Each test fills the design's live library through LiveFootPrint and AddPart, opens a window on
// it with Open, and then compares the window's working copy with the live library. The window is
// held in m_window so that a test can end it early and open another on the same design.
class FootPrintWindowTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        ResetPartIdCounter();
        HeadlessUiPort().Clear();
        // Units 0 makes typed coordinates count as inches, at 2540000 internal units to the inch.
        // The insertion point test depends on it.
        GetDesignEnv().Units = 0;
        m_pad = Pad(20000, 10000);
    }
    void TearDown() override
    {
        // The window works on m_table, so it has to go before the base fixture's teardown runs.
        m_window.reset();
        PreviewTest::TearDown();
    }
    CFootPrintLibrary& LiveLibrary() { return GetFootPrintLibrary(*m_table); }
    // A footprint of n pins 0.5 mm apart in the design's library, with one device.
    CFootPrint* LiveFootPrint(const std::string& name, int pins)
    {
        CFootPrint* fp = LiveLibrary().NewFootPrint();
        std::vector<CPin> list;
        for (int i = 0; i < pins; ++i) {
            list.push_back(PinAt(i * 50000, 0, m_pad));
            list.back().mountType = PIN_MOUNT_SURFACE;
            list.back().name = StringId(std::to_string(i + 1));
        }
        fp->SetPins(std::move(list));
        fp->Rename(name);
        LiveLibrary().Resort(fp);
        fp->NewDevice(name + "-D1");
        return fp;
    }
    // The footprint and device are given by their numbers, not by pointers, since the part stores
    // just the numbers. The part is registered as a block and also placed once as an instance.
    CPartBlock* AddPart(const std::string& refDes, int footprint, int device)
    {
        auto part = std::make_unique<CPartBlock>(m_table.get());
        part->Id = TakeNextPartId();
        part->RefDes = refDes;
        part->FootPrintId = static_cast<uint32_t>(footprint);
        part->DeviceId = static_cast<uint32_t>(device);
        // release() ends the unique_ptr's hold, so the block is not freed when this function
        // returns and the pointer handed back stays usable.
        CPartBlock* kept = part.release();
        m_table->RegisterBlock(kept);
        CDbInstance instance(kept);
        m_table->AddInstanceItem(kept, instance);
        return kept;
    }
    // Runs the idle step as well, so the caller gets a window whose first full rebuild is done.
    // The new window is constructed before the assignment destroys an old one; tests that need the
    // old one gone first reset m_window themselves. The returned reference ends with that reset.
    CFootPrintLibraryWindow& Open(int page = kFootPrintPage)
    {
        m_window = std::make_unique<CFootPrintLibraryWindow>(*m_table, page);
        m_window->Open();
        m_window->OnIdle();
        return *m_window;
    }
    // Both kind and label must match, and the first such row wins; -1 means none. A footprint's
    // name row carries the footprint's name as its label, so the label to look for changes with a
    // rename. The index holds only as long as the rows are not rebuilt in another order.
    int RowOf(int kind, const std::string& label)
    {
        const auto& rows = m_window->Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == kind && rows[i].label == label)
                return static_cast<int>(i);
        return -1;
    }
    // Holds the texts of warnings as well as of questions, oldest first, since the port was last
    // cleared. back() is therefore the latest message, and calling it needs at least one.
    std::vector<std::string> Questions() const
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    // The D-code of the 20000 by 10000 pad that LiveFootPrint gives its pins; -1 until SetUp has
    // made it.
    int m_pad = -1;
    std::unique_ptr<CFootPrintLibraryWindow> m_window;
};

TEST_F(FootPrintWindowTest, TheInitialPageChoosesTheModeAndItsPages)
{
    // The page asked for decides the mode, and the mode decides which pages are offered. Both
    // footprint pages give {0, 4} and both stencil pages give {1, 2}, so either page of a pair
    // must lead to the same list and caption.
    struct Case {
        int page;
        bool stencil;
        std::vector<int> pages;
        const char* caption;
    } cases[] = {
        {kFootPrintPage, false, {0, 4}, "Footprint Library"},
        {kSetPinsPage, false, {0, 4}, "Footprint Library"},
        {kPastePage, true, {1, 2}, "Stencil Footprint/Shape Library"},
        {kStepPage, true, {1, 2}, "Stencil Footprint/Shape Library"},
    };
    for (const Case& c : cases) {
        CFootPrintLibraryWindow& w = Open(c.page);
        EXPECT_EQ(w.IsStencilMode(), c.stencil);
        EXPECT_EQ(w.Pages(), c.pages);
        EXPECT_EQ(w.CurrentPage(), c.page);
        EXPECT_EQ(w.Caption(), c.caption);
        m_window.reset();
    }
    // The title comes from a static method and needs no window; the last one is gone by now.
    EXPECT_EQ(CFootPrintLibraryWindow::PageTitle(kSetPinsPage), "Set Pins");
}

TEST_F(FootPrintWindowTest, TheFirstFullRebuildWaitsForTheIdleMoment)
{
    LiveFootPrint("A", 2);
    // The window is built by hand here because the Open helper calls OnIdle itself and would hide
    // the pending state.
    m_window = std::make_unique<CFootPrintLibraryWindow>(*m_table, kFootPrintPage);
    m_window->Open();
    EXPECT_TRUE(m_window->RebuildPending());
    m_window->OnIdle();
    EXPECT_FALSE(m_window->RebuildPending());
    EXPECT_TRUE(m_window->Preview().IsBuilt());
}

TEST_F(FootPrintWindowTest, TheWorkingCopyIsEditedAndTheLiveLibraryOnlyByOk)
{
    CFootPrint* live = LiveFootPrint("R0603", 2);
    CFootPrintLibraryWindow& w = Open();
    ASSERT_NE(w.GetCurrentFootPrint(0), nullptr);
    // The pointers differ, but the copy keeps the footprint's number, which is how other tests
    // find the same footprint on both sides.
    EXPECT_NE(w.GetCurrentFootPrint(0), live) << "a copy";
    ASSERT_EQ(w.ApplyEdit(RowOf(kRowFootPrintName, "R0603"), "R0805"), EditResult::Applied);
    // The applied edit shows in the working copy alone. After OK the library is searched by name
    // instead of through the live pointer, as the write-back may have changed what that pointer
    // refers to.
    EXPECT_EQ(live->name, "R0603");
    ASSERT_TRUE(w.Ok());
    ASSERT_NE(LiveLibrary().FindFootPrintByName("R0805"), nullptr);
    EXPECT_EQ(LiveLibrary().FindFootPrintByName("R0603"), nullptr);
}

TEST_F(FootPrintWindowTest, RenamingFollowsTheUniqueNameRules)
{
    LiveFootPrint("A", 2);
    CFootPrint* b = LiveFootPrint("B", 2);
    LiveFootPrint("C", 2);
    (void)b;
    CFootPrintLibraryWindow& w = Open();
    // "C" marked deleted in the working copy: its name is free again.
    w.Working().FindFootPrintByName("C")->deleted = 1;
    w.Refresh();
    // The row is looked up after Refresh, since the mark on "C" changes the rows and an earlier
    // index could be stale.
    const int a = RowOf(kRowFootPrintName, "A");
    EXPECT_EQ(w.ApplyEdit(a, "A"), EditResult::Unchanged);
    // A clash with another footprint warns and an empty name just beeps; both leave the old name
    // in the row. Typing the present name again is no clash with itself and counts as Unchanged.
    EXPECT_EQ(w.ApplyEdit(a, "B"), EditResult::Warned);
    EXPECT_EQ(Questions().back(), "Footprint name \"B\" already used, names must be unique");
    EXPECT_EQ(w.Rows()[static_cast<size_t>(a)].value, "A");
    EXPECT_EQ(w.ApplyEdit(a, ""), EditResult::Beep);
    EXPECT_EQ(w.ApplyEdit(a, "C"), EditResult::Applied);
    EXPECT_EQ(w.Rows()[static_cast<size_t>(a)].value, "C");
}

TEST_F(FootPrintWindowTest, TheDisplayColourRowPicksTheDevicesColour)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    const int row = RowOf(kRowDisplayColour, "Display Color");
    ASSERT_GE(row, 0);
    EXPECT_EQ(w.Rows()[static_cast<size_t>(row)].value, "<Click to Set>");
    // The row points at the device in the working copy, so the colour can be set and read back
    // through it directly.
    CDevice* dev = w.Rows()[static_cast<size_t>(row)].device;
    dev->colour = 5;
    HeadlessUiPort().PushColorAnswer(17);
    ASSERT_TRUE(w.PickDeviceColour(row));
    EXPECT_EQ(dev->colour, 17);
    EXPECT_EQ(HeadlessUiPort().ColorPicks().back().current, 5) << "the old colour preselected";
    // An empty answer stands for a cancelled colour dialog: the pick returns false and the colour
    // 17 from the pick before stays.
    HeadlessUiPort().PushColorAnswer(std::nullopt);
    EXPECT_FALSE(w.PickDeviceColour(row));
    EXPECT_EQ(dev->colour, 17);
    EXPECT_FALSE(w.PickDeviceColour(RowOf(kRowTolerance, "Tolerance"))) << "another row";
    // The colour comes from the picker alone, so text typed into this row is refused.
    EXPECT_EQ(w.ApplyEdit(row, "red"), EditResult::Beep);
}

TEST_F(FootPrintWindowTest, PointsNeedACommaWithTextOnBothSides)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    const int row = RowOf(kRowInsertionPoint, "Insertion Point");
    ASSERT_GE(row, 0);
    ASSERT_EQ(w.ApplyEdit(row, "1.5,2"), EditResult::Applied);
    // 1.5 * 2540000 = 3810000 and 2 * 2540000 = 5080000.
    EXPECT_EQ(w.GetCurrentFootPrint(0)->insertionPoint, TPt<int>(3810000, 5080000)) << "inches";
    // In turn: no text before the comma, none after it, no comma at all, and an x that is no
    // number. The point is compared whole after each, so a good y in "x,2" must not be taken over
    // on its own.
    for (const char* bad : {",2", "1.5,", "1.5", "x,2"}) {
        EXPECT_EQ(w.ApplyEdit(row, bad), EditResult::Beep) << bad;
        EXPECT_EQ(w.GetCurrentFootPrint(0)->insertionPoint, TPt<int>(3810000, 5080000)) << bad;
    }
}

TEST_F(FootPrintWindowTest, InfoLinesDescribePitchGapAndPads)
{
    CFootPrint* one = LiveFootPrint("ONE", 1);
    (void)one;
    CFootPrintLibraryWindow& w = Open();
    const std::string line1 = w.InfoLine1();
    // A single pin has no neighbour, so pitch and gap read N/A. rfind with position 0 tests for a
    // prefix, which leaves the area's value open.
    EXPECT_EQ(line1.rfind("Minimum: Pitch: N/A, Gap: N/A, Area: ", 0), 0u) << line1;
    EXPECT_EQ(w.InfoLine2(), "Pin 1: Width: " + Trim(FormatCoord(20000)) + ", Height: " + Trim(FormatCoord(10000)));
    // The window is closed before the live library grows, so that the next one copies the new
    // footprint too.
    m_window.reset();

    const int other = Pad(30000, 30000);
    CFootPrint* fp = LiveFootPrint("THREE", 3);
    // Pin 3 gets a pad unlike the other two, so selecting all pins mixes two pads. Both aperture
    // fields are set together, as they are wherever these tests change a pad.
    fp->pins[2].aperture = fp->pins[2].placedAperture = other;
    CFootPrintLibraryWindow& v = Open();
    v.SelectFootPrintById(fp->number);
    CFootPrint* shown = v.GetCurrentFootPrint(0);
    SelectAllPins(*shown);
    EXPECT_EQ(v.InfoLine2(), "Mulitple pins selected with different pads");
    DeselectAllPins(*shown);
    // Index 1 is shown as "Pin 2", as the text counts from 1. "Selected" appears because the pin
    // was picked; the line for the unpicked single pin above begins with plain "Pin 1".
    shown->pins[1].SetSelected(true);
    EXPECT_EQ(v.InfoLine2().rfind("Selected Pin 2: Width: ", 0), 0u);
}

TEST_F(FootPrintWindowTest, PadsTurnedPastFortyFiveDegreesShowWidthAndHeightExchanged)
{
    // Rotations are in thousandths of a degree. Width and height are exchanged strictly between 45
    // and 135 degrees and again between 225 and 315. The limits themselves are not exchanged:
    // 45000 still shows 40000 as the width, while 45001 shows 10000.
    struct Case {
        int rotation;
        bool exchanged;
    } cases[] = {{45000, false}, {45001, true}, {134999, true}, {135000, false}, {225001, true}, {315000, false}};
    for (const Case& c : cases) {
        // The rotation as stored, past the aperture's own normalising.
        const int pad = m_apertures->AddHidden(CApRectangle(40000, 10000), true);
        m_apertures->GetAt(pad)->SetRotationField(c.rotation);
        // The library keeps the footprints of earlier rounds, so each gets a name of its own and
        // is selected by number instead of trusting which one the window shows first.
        CFootPrint* fp = LiveFootPrint("P" + std::to_string(c.rotation), 1);
        fp->pins[0].aperture = fp->pins[0].placedAperture = pad;
        CFootPrintLibraryWindow& w = Open();
        w.SelectFootPrintById(fp->number);
        const std::string wide = Trim(FormatCoord(40000)), narrow = Trim(FormatCoord(10000));
        const std::string expected = c.exchanged ? "Width: " + narrow + ", Height: " + wide
                                                 : "Width: " + wide + ", Height: " + narrow;
        EXPECT_EQ(w.InfoLine2(), "Pin 1: " + expected) << c.rotation;
        m_window.reset();
    }
}

TEST_F(FootPrintWindowTest, SelectAllReadsDeselectAllOnceMoreThanHalfArePicked)
{
    LiveFootPrint("TEN", 10);
    CFootPrintLibraryWindow& w = Open();
    CFootPrint* fp = w.GetCurrentFootPrint(0);
    // Five of ten is exactly half and still reads "Select All"; the sixth pin tips it over.
    for (int i = 0; i < 5; ++i)
        fp->pins[static_cast<size_t>(i)].SetSelected(true);
    EXPECT_EQ(w.SelectAllState().text, "Select All");
    EXPECT_TRUE(w.SelectAllState().shown);
    fp->pins[5].SetSelected(true);
    EXPECT_EQ(w.SelectAllState().text, "Deselect All");
    // The click does what the text says at that moment: with six picked it clears them all, and
    // with none picked it selects all ten.
    w.ClickSelectAll();
    EXPECT_EQ(fp->CountSelectedPins(), 0);
    w.ClickSelectAll();
    EXPECT_EQ(fp->CountSelectedPins(), 10);
    // The Set Pins page has no such button.
    w.SelectPage(kSetPinsPage);
    EXPECT_FALSE(w.SelectAllState().shown);
}

TEST_F(FootPrintWindowTest, AQueriedFlashFillsTheItemQueryBarAndClosingEmptiesIt)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    w.ToggleTool(kToolQuery);
    // (50000, 0) is the location of pin 2, so the click lands on a flash and the bar gets its
    // rows.
    w.Preview().LeftDown(TPt<int>(50000, 0), CPoint(0, 0), 0);
    EXPECT_FALSE(PropertiesBar().Rows().empty());
    w.ToggleTool(kToolQuery);
    ASSERT_TRUE(w.Cancel(false));
    // The emptied bar is not without rows: one row remains and carries the notice.
    ASSERT_EQ(PropertiesBar().Rows().size(), 1u);
    EXPECT_EQ(PropertiesBar().Rows()[0].value, "No item selected.");
}

TEST_F(FootPrintWindowTest, EscapeWhileMeasuringEndsTheToolAndTheWindowStays)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    w.ToggleTool(kToolQuery);
    EXPECT_EQ(w.ToolMode(), kToolQuery);
    EXPECT_EQ(w.InfoText(), "Query Flash: select flash...\r\n\r\n");
    // Cancel takes true for Escape and false for a plain cancel, and returns whether the window
    // may close. Escape returns false both with a tool active and without one; with a tool it also
    // ends that tool.
    EXPECT_FALSE(w.Cancel(true));
    EXPECT_EQ(w.ToolMode(), 0);
    EXPECT_FALSE(w.Cancel(true)) << "Escape never closes";
    // Measuring with both points set: the window's Escape ends the tool at once.
    w.ToggleTool(kToolMeasure);
    // Two clicks set both measuring points. One Escape must then clear the points along with the
    // tool, with no step in between that drops the points first.
    w.Preview().LeftDown(TPt<int>(0, 0), CPoint(0, 0), 0);
    w.Preview().LeftDown(TPt<int>(1000, 0), CPoint(1, 0), 0);
    EXPECT_FALSE(w.Cancel(true));
    EXPECT_EQ(w.ToolMode(), 0);
    EXPECT_FALSE(w.Preview().HasFirstPoint());
    EXPECT_TRUE(w.Cancel(false));
    // A tool button pressed again ends its mode.
    w.ToggleTool(kToolMeasure);
    w.ToggleTool(kToolMeasure);
    EXPECT_EQ(w.ToolMode(), 0);
}

TEST_F(FootPrintWindowTest, DeletingTheOnlyDeviceOfAnUnusedFootPrintDeletesTheFootPrint)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    ASSERT_TRUE(w.SelectDeviceById(w.Working().FindFootPrintByName("A")->devices[0]->number));
    // The headless port replies from what was pushed beforehand, so the answer has to be queued
    // before the call that asks.
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_TRUE(w.DeleteSelected());
    EXPECT_EQ(Questions().back(), "The selected device is the only device associated with the footprint.\nDelete "
                                  "footprint \"A\"?");
    CFootPrint* fp = nullptr;
    // The search by name passes over footprints marked deleted, so the list is walked instead. It
    // has one entry, which is the one the loop leaves in fp.
    for (const auto& f : w.Working().footprints)
        fp = f.get();
    ASSERT_NE(fp, nullptr);
    EXPECT_TRUE(fp->deleted);
    EXPECT_TRUE(fp->devices[0]->deleted);
    // No: nothing marked.
    m_window.reset();
    // The first window was dropped without OK, so the live library still has "A" and this window
    // starts from an unmarked copy. Here the footprint itself is selected, hence the shorter
    // question.
    CFootPrintLibraryWindow& v = Open();
    v.SelectFootPrintById(LiveLibrary().FindFootPrintByName("A")->number);
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(v.DeleteSelected());
    EXPECT_EQ(Questions().back(), "Delete footprint \"A\"?");
}

TEST_F(FootPrintWindowTest, ADeletedDeviceTakesItsPartsAwayOrHandsThemToItsReplacement)
{
    struct Case {
        int choice;  // the replacement dialog's row: 0 "None", 1 the other device
        bool partKept;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        CFootPrint* fp = LiveFootPrint("F" + std::to_string(c.choice), 2);
        CDevice* d1 = fp->devices[0].get();
        CDevice* d2 = fp->NewDevice("second");
        // The numbers are copied now because OK removes the first device from the live library,
        // and its pointer must not be used after that.
        const int d1Number = d1->number, d2Number = d2->number;
        // One part on each device: U shows what happens to the parts of the deleted device, V that
        // those of the other one are left alone. The names carry the choice because both rounds
        // work on the same design.
        AddPart("U" + std::to_string(c.choice), fp->number, d1Number);
        AddPart("V" + std::to_string(c.choice), fp->number, d2Number);
        CFootPrintLibraryWindow& w = Open();
        ASSERT_TRUE(w.SelectDeviceById(d1Number));
        // The answer is a row in the list of replacements. Row 0 stores -1 as the replacement and
        // U goes with OK; row 1 stores the second device's number and U moves to that device.
        HeadlessUiPort().PushListAnswer(std::vector<int>{c.choice});
        ASSERT_TRUE(w.DeleteSelected());
        // Before OK the deleted device is still found by number in the working copy, with its mark
        // and replacement. OK reads these to decide about the parts.
        const CDevice* marked = w.Working().FindDeviceById(d1Number);
        ASSERT_NE(marked, nullptr);
        EXPECT_EQ(marked->replacement, c.choice == 0 ? -1 : d2Number);
        ASSERT_TRUE(w.Ok());
        m_window.reset();
        CPartBlock* u = m_table->FindPartBlockByName("U" + std::to_string(c.choice));
        EXPECT_EQ(u != nullptr, c.partKept);
        if (u) {
            EXPECT_EQ(static_cast<int>(u->DeviceId), d2Number);
        }
        EXPECT_NE(m_table->FindPartBlockByName("V" + std::to_string(c.choice)), nullptr);
        EXPECT_EQ(LiveLibrary().FindDeviceById(d1Number), nullptr);
    }
}

TEST_F(FootPrintWindowTest, DeletingAUsedFootPrintAsksBeforeOk)
{
    CFootPrint* fp = LiveFootPrint("USED", 2);
    AddPart("U1", fp->number, fp->devices[0]->number);
    CFootPrintLibraryWindow& w = Open();
    // As a load marks it: the window learns of it through the tree change.
    w.Working().FindFootPrintById(fp->number)->deleted = 1;
    w.OnTreeChanged();
    ASSERT_TRUE(w.UsedFootPrintsDeleted());
    // Refusing makes Ok return false with the parts untouched and the window still usable. The
    // next Ok asks again, so it needs an answer of its own.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(w.Ok());
    EXPECT_EQ(Questions().back(), "Used footprints have been deleted, once this dialog is oked this change can NOT "
                                  "be un-done and all existing UNDO information will be lost!");
    EXPECT_NE(m_table->FindPartBlockByName("U1"), nullptr) << "No changes nothing";
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(w.Ok());
    EXPECT_EQ(m_table->FindPartBlockByName("U1"), nullptr);
    EXPECT_EQ(LiveLibrary().FindFootPrintByName("USED"), nullptr);
}

TEST_F(FootPrintWindowTest, OnlyChangedFootPrintsGetAModificationTime)
{
    CFootPrint* same = LiveFootPrint("SAME", 2);
    CFootPrint* edited = LiveFootPrint("EDITED", 2);
    // Both start at the known time 1000, so an unchanged footprint must still read exactly 1000
    // and an edited one something later.
    same->modifiedTime = 1000;
    edited->modifiedTime = 1000;
    const int sameNumber = same->number, editedNumber = edited->number;
    CFootPrintLibraryWindow& w = Open();
    CFootPrint* fresh = w.Working().NewFootPrint();
    fresh->Rename("NEW");
    w.Working().Resort(fresh);
    fresh->modifiedTime = 0;
    // The edit touches a device and not the footprint's own fields, yet the footprint has to count
    // as changed.
    w.Working().FindFootPrintById(editedNumber)->devices[0]->value = "10k";
    ASSERT_TRUE(w.Ok());
    EXPECT_EQ(LiveLibrary().FindFootPrintById(sameNumber)->modifiedTime, 1000);
    EXPECT_GT(LiveLibrary().FindFootPrintById(editedNumber)->modifiedTime, 1000);
    ASSERT_NE(LiveLibrary().FindFootPrintByName("NEW"), nullptr);
    EXPECT_EQ(LiveLibrary().FindFootPrintByName("NEW")->modifiedTime, 0) << "new, no changed device";
}

TEST_F(FootPrintWindowTest, ClosingDeletesOnlyTheDCodesNothingCommittedUses)
{
    CFootPrint* fp = LiveFootPrint("A", 2);
    fp->pins[1].aperture = fp->pins[1].placedAperture = -1;  // the preview makes a round for it
    const int highestBefore = m_apertures->GetLastDCode();
    (void)highestBefore;
    // All four pairings of OK or Cancel with and without a new pad. D-codes made for the preview
    // must go in every case; a pad given to a pin stays only in the case where OK commits it.
    struct Case {
        bool ok;
        bool commitNewPad;
    } cases[] = {{false, false}, {true, false}, {true, true}, {false, true}};
    // Raised before each use, giving 33334 and then 33335, so FindOrAddRound has to add a round
    // and cannot hand back one from an earlier round of the loop.
    int size = 33333;
    for (const Case& c : cases) {
        CFootPrintLibraryWindow& w = Open();
        // The list is copied while the window is open, because the check after Close needs the
        // numbers. It must be filled in every round, so pin 2 has to lack a pad of its own each
        // time.
        std::vector<int> made = w.Preview().MadeDCodes();
        ASSERT_FALSE(made.empty());
        int newPad = -1;
        if (c.commitNewPad) {
            // A page gives pin 1 a pad of a new user D-code.
            newPad = m_apertures->FindOrAddRound(++size, true);
            CFootPrint* working = w.Working().FindFootPrintById(fp->number);
            working->pins[0].aperture = working->pins[0].placedAperture = newPad;
        }
        if (c.ok)
            ASSERT_TRUE(w.Ok());
        else
            ASSERT_TRUE(w.Cancel(false));
        // Close does the deleting and returns the D-codes it removed. It runs after Ok or Cancel,
        // when it is settled which pads the live library uses.
        const std::vector<int> deleted = w.Close();
        for (int d : made)
            EXPECT_EQ(m_apertures->GetAt(d), nullptr) << "preview's " << d;
        if (newPad >= 0) {
            EXPECT_EQ(m_apertures->GetAt(newPad) != nullptr, c.ok) << "kept only when OK committed it";
        }
        // No pin of the design's library names a deleted D-code.
        for (const auto& f : LiveLibrary().footprints)
            for (const CPin& pin : f->pins)
                for (int d : deleted)
                    EXPECT_NE(pin.aperture, d);
        m_window.reset();
        if (c.ok && c.commitNewPad) {
            // The committed round is replaced by the shared pad again, so that the next round
            // starts from the same footprint. The footprint is looked up anew because OK has
            // written to the library.
            fp = LiveLibrary().FindFootPrintByName("A");
            fp->pins[0].aperture = fp->pins[0].placedAperture = m_pad;
        }
        fp = LiveLibrary().FindFootPrintByName("A");
    }
}

TEST_F(FootPrintWindowTest, TwoPinRotationTurnsTheSecondPinLevelOrUpright)
{
    CFootPrint* fp = LiveFootPrint("TWO", 2);
    fp->pins[1].location = TPt<int>(0, 50000);  // pin 2 straight above pin 1
    CFootPrintLibraryWindow& w = Open();
    CFootPrint* shown = w.GetCurrentFootPrint(0);
    SelectAllPins(*shown);
    // Pin 2 lies at 90 degrees seen from pin 1. Turning by 270 brings it to 360, which is level,
    // while upright is already reached and needs 0.
    EXPECT_EQ(w.TwoPinRotation(true, nullptr), std::optional<int>(270000));
    EXPECT_EQ(w.TwoPinRotation(false, nullptr), std::optional<int>(0));
    EXPECT_FALSE(w.OnContextCommand(40011, nullptr)) << "a rotation of 0 leaves the footprint";
    EXPECT_EQ(shown->pins[1].location, TPt<int>(0, 50000));
    DeselectAllPins(*shown);
    // Without selected pins there is no pair to turn. The empty result is told apart from a
    // rotation of 0, and the user gets a message.
    EXPECT_EQ(w.TwoPinRotation(true, nullptr), std::nullopt);
    EXPECT_NE(Questions().back().find("oriented horizontally."), std::string::npos);
}

TEST_F(FootPrintWindowTest, PinOrderCodesAndTheirRadios)
{
    SetPinsRadios r;
    // Code 19 decodes to pattern 1 with Bottom, Serpentine and start Right, and encoding the same
    // radios must give 19 again.
    ASSERT_TRUE(SetRadiosFromCode(19, r));
    EXPECT_EQ(r.pattern, 1);
    EXPECT_EQ(r.rowVertical, 1) << "Bottom";
    EXPECT_EQ(r.rowHorizontal, 2) << "Serpentine";
    EXPECT_EQ(r.rowSerpentine, 1) << "start Right";
    EXPECT_EQ(PinOrderCode(r), 19);
    SetPinsRadios six, two;
    // Codes 6 and 2 set the same radios, so 6 cannot read back to itself. That is why the list
    // further down leaves it out.
    ASSERT_TRUE(SetRadiosFromCode(6, six));
    ASSERT_TRUE(SetRadiosFromCode(2, two));
    EXPECT_EQ(six, two);
    SetPinsRadios unknown;
    // The pattern is set to 2 beforehand to show that an unknown code leaves the radios as they
    // were and does not reset them.
    unknown.pattern = 2;
    EXPECT_FALSE(SetRadiosFromCode(99, unknown));
    EXPECT_EQ(unknown.pattern, 2);
    // Every code of the table reads back to itself.
    for (int code : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27}) {
        SetPinsRadios x;
        ASSERT_TRUE(SetRadiosFromCode(code, x)) << code;
        EXPECT_EQ(PinOrderCode(x), code);
    }
}

TEST_F(FootPrintWindowTest, PinOrderTextsNameTheRadios)
{
    EXPECT_EQ(PinOrderCodes().size(), 26u);
    EXPECT_EQ(PinOrderText(19), "Row Major - From: Bottom, Serpentine - Start: Right");
    EXPECT_EQ(PinOrderText(0), "Circular: Clockwise");
    // Both codes stand for the same radios, so they must also read the same. An unknown code such
    // as 99 gives an empty text.
    EXPECT_EQ(PinOrderText(6), PinOrderText(2));
    EXPECT_EQ(PinOrderText(10), "Grid - Alphabetic: Column, Upper Right");
    EXPECT_EQ(PinOrderText(99), "");
}

TEST_F(FootPrintWindowTest, SetPinsButtonsFollowThePinCount)
{
    // Naming works from one pin, the spin needs a second pin to move to, and Apply needs three.
    struct Case {
        int pins;
        bool apply, spin, name;
    } cases[] = {{1, false, false, true}, {2, false, true, true}, {3, true, true, true}};
    for (const Case& c : cases) {
        LiveFootPrint("S" + std::to_string(c.pins), c.pins);
        CFootPrintLibraryWindow& w = Open(kSetPinsPage);
        // The design gains a footprint in each round, so the one with the wanted pin count is
        // selected explicitly.
        w.SelectFootPrintById(LiveLibrary().FindFootPrintByName("S" + std::to_string(c.pins))->number);
        EXPECT_EQ(w.ApplyEnabled(), c.apply) << c.pins;
        EXPECT_EQ(w.SpinEnabled(), c.spin) << c.pins;
        EXPECT_EQ(w.NameEditEnabled(), c.name) << c.pins;
        EXPECT_EQ(w.GetCurrentFootPrint(0)->CountSelectedPins(), 1) << "pin 1 selected";
        m_window.reset();
    }
}

TEST_F(FootPrintWindowTest, ColourRowsOnlyForNamedLegendEntries)
{
    FootPrintPreviewLegend legend;
    // Entries 1 and 4 get a name and the others stay unnamed, so two rows come out. Each row keeps
    // its index in the legend as its layer: the first row is layer 1, not 0.
    legend[1] = {"Electrical", 3};
    legend[4] = {"HighLight", 4};
    const std::vector<PreviewColourRow> rows = PreviewColourRows(legend);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].layer, 1);
    EXPECT_EQ(rows[1].name, "HighLight");
}

TEST_F(FootPrintWindowTest, AStoredPositionThatDoesNotParseLeavesTheDefault)
{
    // The text is left, top, width and height: "10 20 300 400" gives right = 10 + 300 = 310 and
    // bottom = 20 + 400 = 420. Too few numbers, a fifth number, letters and a width of 0 are each
    // refused as a whole.
    struct Case {
        const char* text;
        std::optional<CRect> rect;
    } cases[] = {
        {"", std::nullopt},          {"10 20 300 400", CRect(10, 20, 310, 420)}, {"10 20 300", std::nullopt},
        {"a b c d", std::nullopt},   {"10 20 300 400 5", std::nullopt},         {"10 20 0 400", std::nullopt},
    };
    for (const Case& c : cases) {
        AppSettings().PutString("Settings", "FootPrintLibraryDialogPos", c.text);
        const std::optional<CRect> r = CFootPrintLibraryWindow::StoredPosition();
        EXPECT_EQ(r.has_value(), c.rect.has_value()) << c.text;
        if (r && c.rect) {
            EXPECT_EQ(r->left, c.rect->left);
            // The bottom edge is the telling one: it is 420 only if the stored height was added to
            // the top and not taken as an edge.
            EXPECT_EQ(r->bottom, c.rect->bottom);
        }
    }
}

TEST_F(FootPrintWindowTest, TheViewCompositesSwitchIsOnOnlyWhileTheWindowIsOpen)
{
    LiveFootPrint("A", 2);
    GetDesignEnv().ViewComposites = 0;
    // Cancel and OK both have to put the switch back to 0. It is read after Close and once more
    // after the window is destroyed, so the destructor must not turn it on again.
    for (bool ok : {false, true}) {
        CFootPrintLibraryWindow& w = Open();
        EXPECT_EQ(GetDesignEnv().ViewComposites, 1);
        ASSERT_TRUE(ok ? w.Ok() : w.Cancel(false));
        w.Close();
        EXPECT_EQ(GetDesignEnv().ViewComposites, 0) << (ok ? "OK" : "Cancel");
        m_window.reset();
        EXPECT_EQ(GetDesignEnv().ViewComposites, 0);
    }
}

TEST_F(FootPrintWindowTest, OkStoresTheSwitchesAndCancelStoresNothing)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    w.ToggleAnnotate();
    w.ToggleDimension();
    ASSERT_TRUE(w.Cancel(false));
    m_window.reset();
    // The default of -1 tells a value that was not stored from a stored 0.
    EXPECT_EQ(AppSettings().GetInt("Settings", "FPL Annotate", -1), -1);
    CFootPrintLibraryWindow& v = Open();
    v.ToggleAnnotate();
    ASSERT_TRUE(v.Ok());
    // One toggle in the second window stores 1, so the toggle in the cancelled window did not
    // carry over. Dimension was toggled there too, yet is stored as 0.
    EXPECT_EQ(AppSettings().GetInt("Settings", "FPL Annotate", -1), 1);
    EXPECT_EQ(AppSettings().GetInt("Settings", "FPL Dimension", -1), 0);
}

}  // namespace

namespace {

// Adds nothing to its base; it gives the tests of this page a suite name of their own.
class FootPrintPageTest : public FootPrintWindowTest {};

TEST_F(FootPrintPageTest, RotateAngleNeedsANonZeroNumber)
{
    CFootPrint* fp = LiveFootPrint("TWO", 2);
    (void)fp;
    CFootPrintLibraryWindow& w = Open();
    CFootPrint* shown = w.GetCurrentFootPrint(0);
    // Pin 2 is watched because it lies away from the origin, at (50000, 0), so a turn moves it.
    const TPt<int> before = shown->pins[1].location;
    // The number 0, text that is no number and an empty answer are all turned down, and the
    // command then returns false with the pin where it was.
    for (const char* text : {"0", "abc", ""}) {
        HeadlessUiPort().PushStringAnswer(std::string(text));
        EXPECT_FALSE(w.OnContextCommand(40009, nullptr)) << text;
        EXPECT_EQ(shown->pins[1].location, before) << text;
    }
    HeadlessUiPort().PushStringAnswer(std::string("90"));
    EXPECT_TRUE(w.OnContextCommand(40009, nullptr));
    EXPECT_NE(shown->pins[1].location, before);
}

TEST_F(FootPrintPageTest, AddDeviceNeedsAFootPrintAndSelectsTheNewDevice)
{
    CFootPrintLibraryWindow& empty = Open();
    // The design has no footprint yet, so there is nothing a device could belong to, and the
    // window warns.
    EXPECT_FALSE(empty.AddDevice());
    EXPECT_EQ(Questions().back(), "No footprint selected, select a footprint first.");
    m_window.reset();
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    ASSERT_TRUE(w.AddDevice());
    CDevice* added = w.GetCurrentDevice(0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->refDesPrefix, "RD");
    // The device made by LiveFootPrint plus the new one. The new one is also the current device,
    // which is how the test gets hold of it.
    EXPECT_EQ(w.GetCurrentFootPrint(0)->CountDevices(), 2);
}

TEST_F(FootPrintPageTest, AnEarlierReplacementFollowsTheNewOne)
{
    CFootPrint* fp = LiveFootPrint("F", 2);
    CDevice* a = fp->devices[0].get();
    CDevice* b = fp->NewDevice("b");
    CDevice* c = fp->NewDevice("c");
    const int an = a->number, bn = b->number, cn = c->number;
    // Parts on both devices make them used, so that each deletion asks for a replacement.
    AddPart("U1", fp->number, an);
    AddPart("U2", fp->number, bn);
    CFootPrintLibraryWindow& w = Open();
    // a deleted with b as its replacement, then b deleted with c: a now points to c.
    ASSERT_TRUE(w.SelectDeviceById(an));
    HeadlessUiPort().PushListAnswer(std::vector<int>{1});  // None, b, c
    ASSERT_TRUE(w.DeleteSelected());
    ASSERT_EQ(w.Working().FindDeviceById(an)->replacement, bn);
    ASSERT_TRUE(w.SelectDeviceById(bn));
    // The first device is already marked deleted and has dropped out of the list, so row 1 is now
    // c where it was b before.
    HeadlessUiPort().PushListAnswer(std::vector<int>{1});  // None, c
    ASSERT_TRUE(w.DeleteSelected());
    EXPECT_EQ(w.Working().FindDeviceById(bn)->replacement, cn);
    // Without this follow-up the parts of the first device would be handed to b, which is itself
    // being deleted.
    EXPECT_EQ(w.Working().FindDeviceById(an)->replacement, cn);
    // Cancel in the replacement dialog changes nothing.
    ASSERT_TRUE(w.SelectDeviceById(cn));
    // By now c is the last device not marked deleted. The new device gives the dialog something to
    // offer, and U3 makes c a used device so that the dialog comes up at all.
    w.Working().FindFootPrintById(fp->number)->NewDevice("d");
    // The device was added behind the window's back, so the rows are rebuilt and c is selected
    // again.
    w.Refresh();
    ASSERT_TRUE(w.SelectDeviceById(cn));
    AddPart("U3", fp->number, cn);
    HeadlessUiPort().PushListAnswer(std::nullopt);
    EXPECT_FALSE(w.DeleteSelected());
    EXPECT_FALSE(w.Working().FindDeviceById(cn)->deleted);
}

TEST_F(FootPrintPageTest, DeleteUnusedMarksOnlyFootPrintsWithoutParts)
{
    CFootPrint* used = LiveFootPrint("USED", 2);
    LiveFootPrint("FREE", 2);
    AddPart("U1", used->number, used->devices[0]->number);
    CFootPrintLibraryWindow& w = Open();
    w.DeleteUnusedFootPrints();
    // The used one is looked up by number and its mark read; the free one cannot be checked
    // through its name once it is marked.
    EXPECT_FALSE(w.Working().FindFootPrintById(used->number)->deleted);
    EXPECT_EQ(w.Working().FindFootPrintByName("FREE"), nullptr) << "marked deleted: not found by name";
    // The rows have to be rebuilt by the call itself, as the test does not refresh them.
    EXPECT_EQ(w.Rows().front().label, "USED");
}

}  // namespace

namespace {

class SetPinsPageTest : public FootPrintWindowTest {
protected:
    // Reads the names in the present pin order of the footprint shown, so a reordering appears as
    // a changed sequence.
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_window->GetCurrentFootPrint(0)->GetPinCount(); ++i)
            out.push_back(m_window->GetCurrentFootPrint(0)->GetPinName(i));
        return out;
    }
};

TEST_F(SetPinsPageTest, ReverseAndByNameWorkFromTwoPinsApplyFromThree)
{
    LiveFootPrint("TWO", 2);
    CFootPrintLibraryWindow& w = Open(kSetPinsPage);
    EXPECT_FALSE(w.ApplyPinOrder()) << "two pins";
    // Reversing changes {"1", "2"} to {"2", "1"}, and ordering by name brings the first order
    // back, so the second step proves a real change as well.
    ASSERT_TRUE(w.ReversePins());
    EXPECT_EQ(Names(), (std::vector<std::string>{"2", "1"}));
    ASSERT_TRUE(w.OrderPinsByName());
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "2"}));
    m_window.reset();
    LiveFootPrint("ONE", 1);
    CFootPrintLibraryWindow& v = Open(kSetPinsPage);
    // Two footprints exist by now, so the one with a single pin is selected explicitly.
    v.SelectFootPrintById(LiveLibrary().FindFootPrintByName("ONE")->number);
    EXPECT_FALSE(v.ReversePins()) << "one pin";
}

TEST_F(SetPinsPageTest, PinNamesFromTheSpinAndTheirLimits)
{
    LiveFootPrint("THREE", 3);
    CFootPrintLibraryWindow& w = Open(kSetPinsPage);
    EXPECT_EQ(w.SpinPin(), 1);
    w.SetSpinPin(2);
    EXPECT_EQ(w.PinNameLabel(), "Set Pin 2's Name:");
    // The spin counts from 1 and the pins from 0, so spin value 2 selects and names the pin at
    // index 1.
    EXPECT_EQ(w.GetCurrentFootPrint(0)->FirstSelectedPin(), 1) << "the spin's pin selected";
    ASSERT_TRUE(w.SetPinName(2, "GND"));
    EXPECT_EQ(w.GetCurrentFootPrint(0)->GetPinName(1), "GND");
    EXPECT_FALSE(w.SetPinName(2, "GND")) << "unchanged";
    // 4 and 0 lie just outside the range 1 to 3 on either side. The refusal names the range taken
    // from the pin count.
    EXPECT_FALSE(w.SetPinName(4, "X"));
    EXPECT_EQ(Questions().back(), "Invalid pin number '4', pin number must be in the range 1 to 3.");
    EXPECT_FALSE(w.SetPinName(0, "X"));
}

TEST_F(SetPinsPageTest, AGridChoiceFallsBackToCircularWithoutAGrid)
{
    LiveFootPrint("ROW", 3);
    CFootPrintLibraryWindow& w = Open(kSetPinsPage);
    w.Radios().pattern = 3;
    // The three pins stand in one line and form no grid. Once GridAllowed has answered false the
    // pattern reads 0, and the code then comes from the circular radio alone.
    EXPECT_FALSE(w.GridAllowed());
    EXPECT_EQ(w.Radios().pattern, 0);
    EXPECT_EQ(PinOrderCode(w.Radios()), w.Radios().circular);
}

TEST_F(SetPinsPageTest, OkStoresTheRadiosAsTheirCode)
{
    LiveFootPrint("A", 3);
    CFootPrintLibraryWindow& w = Open(kSetPinsPage);
    // Radios() gives access to the window's own radios, so decoding into it changes what OK will
    // store.
    SetRadiosFromCode(19, w.Radios());
    ASSERT_TRUE(w.Ok());
    EXPECT_EQ(AppSettings().GetInt("Settings", "Pin Order", -1), 19);
    m_window.reset();
    CFootPrintLibraryWindow& v = Open(kSetPinsPage);
    EXPECT_EQ(PinOrderCode(v.Radios()), 19) << "read back at the next opening";
}

}  // namespace

namespace {

// Adds nothing to its base; it names the suite of the deletion tests.
class FootPrintDeletionTest : public FootPrintWindowTest {};

TEST_F(FootPrintDeletionTest, TheNextFootPrintShownAfterADeletion)
{
    for (const char* name : {"A", "B", "C"})
        LiveFootPrint(name, 2);
    // The footprint right after the deleted one is shown if it is not deleted itself; otherwise
    // the search goes backwards past deleted ones. Deleting C with B marked thus shows A. Deleting
    // A with B marked shows none, because the next one is deleted and nothing comes before A, even
    // though C remains.
    struct Case {
        const char* deleted;
        const char* alsoDeleted;  // marked before, or null
        const char* shown;
    } cases[] = {{"B", nullptr, "C"}, {"C", nullptr, "B"}, {"C", "B", "A"}, {"B", "C", "A"}, {"A", "B", nullptr}};
    for (const Case& c : cases) {
        // Each case opens a new window and drops it without OK, so the marks are lost and every
        // case starts with A, B and C.
        CFootPrintLibraryWindow& w = Open();
        if (c.alsoDeleted) {
            w.Working().FindFootPrintByName(c.alsoDeleted)->deleted = 1;
            w.Refresh();
        }
        ASSERT_TRUE(w.SelectFootPrintById(w.Working().FindFootPrintByName(c.deleted)->number));
        HeadlessUiPort().PushAnswer(IdYes);
        ASSERT_TRUE(w.DeleteSelected()) << c.deleted;
        if (!c.shown) {
            EXPECT_EQ(w.GetCurrentFootPrint(0), nullptr) << "the next is deleted, none before";
        } else {
            ASSERT_NE(w.GetCurrentFootPrint(0), nullptr) << c.deleted;
            EXPECT_EQ(w.GetCurrentFootPrint(0)->name, c.shown) << c.deleted;
        }
        m_window.reset();
    }
}

}  // namespace

namespace {

// The Footprint page's Load... and Save... and the preview pop-up's colour, data-layer and notes
// entries.
class FootPrintPageFilesTest : public FootPrintWindowTest, public IFootPrintLoadConflictWindow,
                               public IPreviewDialogsView {
protected:
    void SetUp() override
    {
        FootPrintWindowTest::SetUp();
        // The process id and the test's name make the folder its own, so tests running side by
        // side do not touch each other's files.
        m_dir = std::filesystem::temp_directory_path() /
                ("fpwindow-files-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // The fixture itself plays the conflict window and the preview dialogs. The window under
        // test reaches it through these registrations and gets its answers from the m_ fields
        // below.
        SetFootPrintLoadConflictWindow(this);
        SetPreviewDialogsView(this);
    }
    void TearDown() override
    {
        // Both registrations point at this fixture, so they are withdrawn before it is destroyed.
        SetFootPrintLoadConflictWindow(nullptr);
        SetPreviewDialogsView(nullptr);
        std::filesystem::remove_all(m_dir);
        FootPrintWindowTest::TearDown();
    }
    std::string PathOf(const char* name) const { return (m_dir / name).string(); }
    // A library file of its own holding one footprint of n pins.
    std::string LibraryFile(const char* file, const std::string& name, int pins)
    {
        // A separate library object is filled and written, so the design's own library stays as
        // the test set it up. It takes the same table, because the pins name m_pad from there.
        CFootPrintLibrary other(m_table.get());
        CFootPrint* fp = other.NewFootPrint();
        std::vector<CPin> list;
        for (int i = 0; i < pins; ++i)
            list.push_back(PinAt(i * 40000, 0, m_pad));
        fp->SetPins(std::move(list));
        fp->Rename(name);
        other.Resort(fp);
        fp->NewDevice(name + "-D1");
        const std::string path = PathOf(file);
        std::string error;
        // The file is what the tests load, so a failed write is reported here with its own error
        // and not later as a puzzling load failure.
        EXPECT_TRUE(WriteFootPrintLibraryFile(other, path, &error)) << error;
        return path;
    }
    // Footprints marked deleted stay in the working list until OK; withDeleted chooses whether to
    // see them.
    std::vector<std::string> WorkingNames(bool withDeleted)
    {
        std::vector<std::string> out;
        for (const auto& fp : m_window->Working().footprints)
            if (withDeleted || !fp->deleted)
                out.push_back(fp->name);
        return out;
    }
    // The call is counted before the cancel test, so a cancelled question counts as shown.
    // Returning false stands for Cancel, and the model is then left without a choice.
    bool ShowLoadConflict(CFootPrintLoadConflictModel& model) override
    {
        ++m_conflictShown;
        if (!m_conflictOk)
            return false;
        if (m_merge)
            model.ChooseMerge();
        else
            model.ChooseDelete();
        return true;
    }
    // The colour is picked even when the dialog is about to be cancelled, which lets a test prove
    // that a cancelled edit is dropped.
    bool RunColours(CPreviewColourDialog& dialog) override
    {
        if (m_pickColour >= 0)
            dialog.PickColour(0, m_pickColour);
        return m_dialogOk;
    }
    // The text is set in any case, but the dialog's own Ok, which takes the text over, runs only
    // if m_dialogOk is set.
    bool RunNotes(CFootPrintNotesDialog& dialog) override
    {
        dialog.text = m_notes;
        return m_dialogOk && dialog.Ok();
    }

    std::filesystem::path m_dir;
    int m_conflictShown = 0;
    bool m_conflictOk = true;
    bool m_merge = true;
    // -1 makes RunColours leave the dialog's colours alone.
    int m_pickColour = -1;
    bool m_dialogOk = true;
    std::string m_notes;
};

TEST_F(FootPrintPageFilesTest, LoadMergesIntoTheWorkingCopyOnly)
{
    LiveFootPrint("A", 2);
    const std::string path = LibraryFile("c.fpl", "C", 3);
    CFootPrintLibraryWindow& w = Open();
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(w.LoadLibrary());
    EXPECT_EQ(m_conflictShown, 1);
    EXPECT_EQ(WorkingNames(false), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(LiveLibrary().GetCount(), 1);  // the design's library waits for OK
    EXPECT_NE(RowOf(kRowFootPrintName, "C"), -1);
    // The working copy must come out of a load collapsed and with its pins numbered from 0 in list
    // order, for the old footprint as well as the loaded one.
    for (const auto& fp : w.Working().footprints) {
        EXPECT_EQ(fp->expanded, 0);
        for (size_t i = 0; i < fp->pins.size(); ++i)
            EXPECT_EQ(fp->pins[i].orderIndex, static_cast<int32_t>(i));
    }
    // Merging marks nothing deleted, so OK has no reason to ask about used footprints.
    EXPECT_FALSE(w.UsedFootPrintsDeleted());
}

TEST_F(FootPrintPageFilesTest, AnEmptyWorkingCopyLoadsWithoutTheConflictQuestion)
{
    const std::string path = LibraryFile("c.fpl", "C", 3);
    CFootPrintLibraryWindow& w = Open();
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(w.LoadLibrary());
    // With no footprint in the working copy there is nothing to conflict with, so the load goes
    // straight through.
    EXPECT_EQ(m_conflictShown, 0);
    EXPECT_EQ(WorkingNames(false), (std::vector<std::string>{"C"}));
}

TEST_F(FootPrintPageFilesTest, ReplacingMarksTheOldFootPrintsDeletedAndAUsedOneMakesOkAsk)
{
    CFootPrint* a = LiveFootPrint("A", 2);
    AddPart("U1", a->number, a->devices.front()->number);
    const std::string path = LibraryFile("c.fpl", "C", 3);
    // Makes ShowLoadConflict choose deletion instead of merging.
    m_merge = false;
    CFootPrintLibraryWindow& w = Open();
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(w.LoadLibrary());
    // "A" is still in the list and merely marked; the next line shows it gone from the unmarked
    // ones.
    EXPECT_EQ(WorkingNames(true), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(WorkingNames(false), (std::vector<std::string>{"C"}));
    EXPECT_TRUE(w.UsedFootPrintsDeleted());
    EXPECT_EQ(m_table->GetPartBlocks().size(), 1u);  // parts go only with OK
}

TEST_F(FootPrintPageFilesTest, ACancelledOrRefusedLoadLeavesThePageAsItWas)
{
    LiveFootPrint("A", 2);
    const std::string garbage = PathOf("garbage.fpl");
    {
        // The inner scope closes the stream, so the text is on disk before the load reads the
        // file.
        std::ofstream out(garbage);
        out << "this is no library\n";
    }
    const std::string good = LibraryFile("c.fpl", "C", 3);
    CFootPrintLibraryWindow& w = Open();
    const std::vector<FootPrintRow> rowsBefore = w.Rows();
    // A file that cannot be read warns, while the two cancelled steps stay silent. In all four the
    // load returns false and the working copy and the rows stay the same.
    struct Case {
        const char* what;
        std::optional<std::string> file;
        bool conflictOk;
        bool warns;
    } cases[] = {
        {"file dialog cancelled", std::nullopt, true, false},
        {"not a library", garbage, true, true},
        {"missing file", PathOf("missing.fpl"), true, true},
        {"conflict question cancelled", good, false, false},
    };
    for (const Case& c : cases) {
        // Clearing first makes the check for messages count this case alone.
        HeadlessUiPort().Clear();
        m_conflictOk = c.conflictOk;
        HeadlessUiPort().PushFileAnswer(c.file);
        EXPECT_FALSE(w.LoadLibrary()) << c.what;
        EXPECT_EQ(WorkingNames(true), (std::vector<std::string>{"A"})) << c.what;
        EXPECT_EQ(w.Rows().size(), rowsBefore.size()) << c.what;
        EXPECT_EQ(!Questions().empty(), c.warns) << c.what;
    }
}

TEST_F(FootPrintPageFilesTest, SaveWritesTheWorkingCopyThatReadsBackTheSame)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    ASSERT_EQ(w.ApplyEdit(RowOf(kRowFootPrintName, "A"), "A2"), EditResult::Applied);
    const std::string path = PathOf("saved.fpl");
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(w.SaveLibrary());
    // Reading the file into a fresh library shows that the unsaved rename was written, though the
    // live library still says "A".
    CFootPrintLibrary back(m_table.get());
    std::string error;
    ASSERT_TRUE(ReadFootPrintLibraryFile(back, path, &error)) << error;
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.footprints.front()->name, "A2");
    // The file is the working copy as written, whole (the header's time aside).
    auto withoutTime = [](std::string text) {
        // Cuts from "Created" up to the end of its line and keeps the line break. The expected
        // text is written after the file, so the two times may differ.
        const size_t at = text.find("Created\t");
        if (at != std::string::npos)
            text.erase(at, text.find('\n', at) - at);
        return text;
    };
    std::string expected;
    WriteFootPrintLibrary(w.Working(), expected, true);
    // Binary mode keeps the line ends as they are on disk, so the comparison covers them too.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this line from being read as the declaration of a function.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(withoutTime(file), withoutTime(expected));
}

// Only a save that wrote its file tells the program (which records it) the path.
TEST_F(FootPrintPageFilesTest, OnlyAWrittenSaveIsTold)
{
    // Records each path it is told about; the other two calls of the interface are not of interest
    // here and do nothing.
    struct Told final : IFootPrintWindowDesign {
        void RebuildPartsAndNets() override {}
        void RedrawDesign() override {}
        void LibrarySaved(const std::string& path) override { paths.push_back(path); }
        std::vector<std::string> paths;
    } told;
    IFootPrintWindowDesign* before = FootPrintWindowDesign();
    SetFootPrintWindowDesign(&told);
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    const std::string path = PathOf("told.fpl");
    // In turn a cancelled dialog, a folder that does not exist, and a good path. Just the last may
    // reach LibrarySaved.
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(), std::optional<std::string>(PathOf("no-such-folder/x.fpl")),
          std::optional<std::string>(path)}) {
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushFileAnswer(answer);
        w.SaveLibrary();
    }
    // The registered pointer leads to a local object, so the earlier one is put back before this
    // function ends.
    SetFootPrintWindowDesign(before);
    EXPECT_EQ(told.paths, std::vector<std::string>{path});
}

TEST_F(FootPrintPageFilesTest, ACancelledOrFailedSaveWritesNothing)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(w.SaveLibrary());
    EXPECT_TRUE(Questions().empty());
    // The folder is not created, which makes the write fail. A cancelled dialog stays silent, a
    // failed write gives exactly one message.
    const std::string blocked = PathOf("no-such-folder/saved.fpl");
    HeadlessUiPort().PushFileAnswer(blocked);
    EXPECT_FALSE(w.SaveLibrary());
    EXPECT_FALSE(std::filesystem::exists(blocked));
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_NE(Questions()[0].find("Unable to save footprint library"), std::string::npos);
}

TEST_F(FootPrintPageFilesTest, SetColorsHandsTheEditedColoursToThePreviewOnlyAfterOk)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    // The first row of the Footprint page is the electrical layer (1).
    const int before = w.Preview().Colour(1);
    // Whatever the colour is now, the other one is picked, so a change can be seen.
    const int other = before == viewtest::kIndexBlue ? viewtest::kIndexRed : viewtest::kIndexBlue;
    m_pickColour = other;
    m_dialogOk = false;
    EXPECT_FALSE(w.OnContextCommand(40030, nullptr));
    EXPECT_EQ(w.Preview().Colour(1), before);
    m_dialogOk = true;
    EXPECT_TRUE(w.OnContextCommand(40030, nullptr));
    EXPECT_EQ(w.Preview().Colour(1), other);
    // With no view registered there is nobody to show the dialog, and the command returns false.
    SetPreviewDialogsView(nullptr);
    EXPECT_FALSE(w.OnContextCommand(40030, nullptr));
}

TEST_F(FootPrintPageFilesTest, DataSelectionLayersFollowTheAnswer)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    // The order matters: Cancel comes second, after Electric, and must keep that choice. The later
    // two rows then change it to paste alone and to both.
    struct Case {
        int button;  // 0-3 of the box
        bool electrical, paste;
    } cases[] = {{1, true, false}, {3, true, false}, {2, false, true}, {0, true, true}};
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        // The value a custom button answers with is taken from a request with the same four
        // buttons, so the test works from button positions and not from fixed answer numbers.
        MessageRequest probe;
        probe.buttons = MsgButtons::Custom;
        probe.customButtons = {"Electric/Paste", "Electric", "Paste", "Cancel"};
        HeadlessUiPort().PushAnswer(probe.Answers()[static_cast<size_t>(c.button)]);
        // The command returns false for every button, so the choice is read from the preview.
        EXPECT_FALSE(w.OnContextCommand(40031, nullptr));
        EXPECT_EQ(w.Preview().PicksElectrical(), c.electrical) << c.button;
        EXPECT_EQ(w.Preview().PicksPaste(), c.paste) << c.button;
        ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Set Data Selection Layers");
    }
}

TEST_F(FootPrintPageFilesTest, EditNotesChangesTheFootPrintOnlyAfterOk)
{
    LiveFootPrint("A", 2);
    CFootPrintLibraryWindow& w = Open();
    CFootPrint* fp = w.GetCurrentFootPrint(0);
    m_notes = "one\r\ntwo";
    m_dialogOk = false;
    EXPECT_FALSE(w.OnContextCommand(40036, nullptr));
    // A new notes dialog starts with the footprint's stored notes, so its text serves to read them
    // back, line breaks included.
    EXPECT_EQ(CFootPrintNotesDialog(*fp).text, "");
    m_dialogOk = true;
    EXPECT_TRUE(w.OnContextCommand(40036, nullptr));
    EXPECT_EQ(CFootPrintNotesDialog(*fp).text, "one\r\ntwo");
}

}  // namespace

TEST_F(FootPrintWindowTest, TheStepPageFollowsTheWindowAndItsThicknessTableWaitsForOk)
{
    CFootPrint* live = LiveFootPrint("R0603", 2);
    auto set = std::make_unique<CStencilShapeSet>("SET");
    LiveLibrary().shapeSets.push_back(std::move(set));
    m_table->stepThicknesses.clear();
    // Stands in for the step table dialog: it adds one thickness and returns true, as if the user
    // had confirmed.
    SetStepTableDialog([](std::vector<CST_Data>& table) {
        table.push_back(NewStepThickness(38100));
        return true;
    });
    // Cancel runs first, while the design's table is still empty. After an OK the table would hold
    // one entry, and the count of 0 expected for Cancel could not hold.
    for (const bool ok : {false, true}) {
        CFootPrintLibraryWindow& w = Open(kPastePage);
        ASSERT_NE(w.StepPage(), nullptr);
        w.SelectPage(kStepPage);
        CFootPrint* shown = w.GetCurrentFootPrint(0);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->number, live->number);
        // The page and the window must share one footprint object of the working copy, or steps
        // made on the page would miss the footprint shown.
        EXPECT_EQ(w.StepPage()->CurrentFootPrint(), shown);
        EXPECT_TRUE(w.StepPage()->ControlsEnabled());
        // Select All only while steps are made per selected pin.
        EXPECT_FALSE(w.SelectAllState().shown);
        w.StepPage()->CheckOption(kStepOptPads, true);
        // Drawing the area in the preview leaves the record's polygons whole.
        w.Preview().Rebuild(true);
        ASSERT_TRUE(w.StepPage()->Apply());
        // Repeated rebuilds must not use up or shorten the record's polygons; the loop below
        // checks that each still has an outline of at least four points.
        for (int i = 0; i < 3; ++i)
            w.Preview().Rebuild(true);
        const CStepData* made = w.StepPage()->GetStepRecord(false);
        ASSERT_NE(made, nullptr);
        ASSERT_FALSE(made->polygons.empty());
        for (const auto& poly : made->polygons) {
            ASSERT_NE(poly->GetOutline(), nullptr);
            EXPECT_GE(poly->GetOutline()->GetCount(), 4);
        }
        w.StepPage()->CheckPinSteps(true);
        EXPECT_TRUE(w.SelectAllState().shown);
        // The new thickness goes into the window's own table at this point, and the design's table
        // gets it with OK.
        ASSERT_TRUE(w.StepPage()->RunStepTable());
        if (ok)
            ASSERT_TRUE(w.Ok());
        else
            ASSERT_TRUE(w.Cancel(false));
        w.Close();
        EXPECT_EQ(m_table->stepThicknesses.size(), ok ? 1u : 0u) << ok;
        m_window.reset();
    }
    // The dialog is a global setting, so it is taken out again for the tests that follow.
    SetStepTableDialog(nullptr);
    m_table->stepThicknesses.clear();
}
