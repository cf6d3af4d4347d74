// The footprint window's Paste page: its settings read at opening and written by OK alone ("No
// Shape Only" read, never written), the footprint or device it opens on, the window's current
// footprint and device taken from its list, and a used footprint deleted on it making OK ask.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PreviewFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "stencil/PitchRules.h"
#include "stencil/StencilShapeSet.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/dialogs/PastePage.h"
#include "assembly/footprints/PasteShapes.h"
#include "stencil/dialogs/PastePinInfo.h"
#include "stencil/report/StencilPartReport.h"
#include "assembly/footprints/FootPrintMergeSession.h"

namespace {

// Drives the footprint window without a display, on a library the fixture builds in the design's
// table. Open() makes the window, which works on its own copy of that library, so the tests
// compare three places: the working copy, the design's library and the settings file. Dialogs are
// replaced by answers queued in the headless port beforehand, or by scripted windows and a merge
// function installed through global setters. Those setters, the sort state and the settings path
// outlive a window, so they are put back after use.
class PastePageTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        ResetPartIdCounter();
        HeadlessUiPort().Clear();
        // The sort column and direction are static in the list class, so an earlier test's sort
        // would carry over into the next window without this.
        CPasteFootPrintList::ResetSort();
        CPasteFootPrintList::ResetQuestions();
        m_oldSettings = SettingsPath();
        // The process id in the name keeps test programs running at the same time out of each
        // other's settings.
        m_settings = (std::filesystem::temp_directory_path() / ("pastepage-" + std::to_string(getpid()) + ".ini"));
        // A file left under the same process id would supply settings the test never wrote.
        std::filesystem::remove(m_settings);
        SetSettingsPath(m_settings.string());
        m_pad = Pad(20000, 10000);
    }
    void TearDown() override
    {
        // The window was built on *m_table, so it goes first, while the table and the test's
        // settings path are still in place.
        m_window.reset();
        SetSettingsPath(m_oldSettings);
        std::filesystem::remove(m_settings);
        CPasteFootPrintList::ResetSort();
        CPasteFootPrintList::ResetQuestions();
        HeadlessUiPort().Clear();
        PreviewTest::TearDown();
    }
    CFootPrintLibrary& Live() { return GetFootPrintLibrary(*m_table); }
    // Adds a footprint straight to the design's library, with its pins in a row 50000 apart: three
    // pins lie at x 0, 50000 and 100000. Call it before Open(), because the window's copy doesn't
    // follow later changes to the design.
    CFootPrint* Add(const std::string& name, int pins, std::vector<std::string> devices)
    {
        CFootPrint* fp = Live().NewFootPrint();
        std::vector<CPin> list;
        for (int i = 0; i < pins; ++i)
            list.push_back(PinAt(i * 50000, 0, m_pad));
        fp->SetPins(std::move(list));
        fp->Rename(name);
        // NewFootPrint takes no name, so the record is sorted in again once Rename has given it
        // one.
        Live().Resort(fp);
        for (const std::string& d : devices)
            fp->NewDevice(d);
        return fp;
    }
    // Makes a footprint and device count as used: the part refers to both by number, not by
    // pointer, and gets one instance in the table.
    void AddPart(const std::string& refDes, const CFootPrint& fp, const CDevice& device)
    {
        auto part = std::make_unique<CPartBlock>(m_table.get());
        part->Id = TakeNextPartId();
        part->RefDes = refDes;
        part->FootPrintId = static_cast<uint32_t>(fp.number);
        part->DeviceId = static_cast<uint32_t>(device.number);
        // The unique_ptr lets go of the block before it is registered, so leaving this function
        // doesn't delete it. The raw pointer is still needed for the instance.
        CPartBlock* kept = part.release();
        m_table->RegisterBlock(kept);
        CDbInstance instance(kept);
        m_table->AddInstanceItem(kept, instance);
    }
    // Opens the window as the program would, then runs one idle pass. A number of -1 means no
    // footprint or device is asked for, and both are set before Open() because the page picks its
    // first row from them. The returned reference is valid only until m_window is reset or
    // replaced.
    CFootPrintLibraryWindow& Open(int page, int footprint = -1, int device = -1)
    {
        // The assignment builds the new window before it destroys the old one. Tests that open
        // several windows therefore reset m_window in between, so that two are never alive
        // together.
        m_window = std::make_unique<CFootPrintLibraryWindow>(*m_table, page);
        m_window->SetInitialFootPrint(footprint);
        m_window->SetInitialDevice(device);
        m_window->Open();
        m_window->OnIdle();
        return *m_window;
    }
    // Turns the visible rows into names that can be compared in one go: a footprint row gives "B",
    // a device row below it "B/B2".
    static std::vector<std::string> Order(const CPasteFootPrintList& list)
    {
        std::vector<std::string> out;
        for (const PasteListRow& r : list.Rows())
            out.push_back(r.IsDeviceRow() ? r.footprint->name + "/" + r.device->name : r.footprint->name);
        return out;
    }
    // Footprints A (used through A2) and B (unused), two devices each.
    void MakeLibrary()
    {
        // The pin counts differ, 2 for A and 3 for B, so sorting by pins has one definite order.
        CFootPrint* a = Add("A", 2, {"A1", "A2"});
        Add("B", 3, {"B1", "B2"});
        // The part names A2, not the first device, and nothing refers to B, which makes B the only
        // unused footprint.
        AddPart("U1", *a, *a->FindDeviceByName("A2"));
    }

    std::filesystem::path m_settings;
    std::string m_oldSettings;
    int m_pad = -1;
    std::unique_ptr<CFootPrintLibraryWindow> m_window;
};

TEST_F(PastePageTest, OnlyTheStencilModeHasThePastePage)
{
    MakeLibrary();
    struct Case {
        int page;
        bool paste;
    };
    const Case cases[] = {{kFootPrintPage, false}, {kSetPinsPage, false}, {kPastePage, true}, {kStepPage, true}};
    for (const Case& c : cases) {
        CFootPrintLibraryWindow& w = Open(c.page);
        EXPECT_EQ(w.PastePage() != nullptr, c.paste) << c.page;
        m_window.reset();
    }
}

TEST_F(PastePageTest, TheSettingsAreReadAtOpeningAndOkWritesThemButNotTheShapeFilter)
{
    MakeLibrary();
    CSettingsFile& s = AppSettings();
    // All values are stored before the window opens, as the page reads them at that moment.
    s.PutInt(kPastePageSection, "Show", 2);
    s.PutInt(kPastePageSection, "No Shape Only", 1);
    s.PutInt(kPastePageSection, "Sort Column", kPasteColPins);
    s.PutInt(kPastePageSection, "Sort Direction", 1);
    // One flag for each column, 1 meaning hidden. The fourth flag is set, which hides the Created
    // column.
    s.PutString(kPastePageSection, "Paste FP Col Status", "0 0 0 1 0 0 ");
    // The pairs cover the five visible columns. The first numbers give the display order, counted
    // among visible columns, so 3 and 4 become columns 4 and 5 once the hidden column 3 is
    // skipped. The second numbers are widths in plain column order, so 90 belongs to the first
    // column and 70 to the last.
    s.PutString(kPastePageSection, "Paste FP Col Info", "0 90 2 40 1 50 3 60 4 70 ");

    CFootPrintLibraryWindow& w = Open(kPastePage);
    ASSERT_NE(w.PastePage(), nullptr);
    CPasteFootPrintList& list = w.PastePage()->List();
    EXPECT_EQ(list.ShowMode(), 2);
    EXPECT_TRUE(list.WithoutShapes());
    EXPECT_EQ(CPasteFootPrintList::SortColumn(), kPasteColPins);
    EXPECT_TRUE(CPasteFootPrintList::SortDescending());
    EXPECT_TRUE(list.IsColumnHidden(kPasteColCreated));
    EXPECT_EQ(list.DisplayOrder(), (std::vector<int>{0, 2, 1, 4, 5}));
    EXPECT_EQ(list.ColumnWidth(kPasteColFootPrint), 90);
    EXPECT_EQ(list.ColumnWidth(kPasteColPitch), 70);
    // Show mode 2 leaves out A, which U1 uses. The without-shapes filter removes nothing here,
    // since neither footprint has a shape.
    EXPECT_EQ(Order(list), (std::vector<std::string>{"B", "B/B2", "B/B1"}));  // device names descending too

    // Cancel writes nothing.
    list.RunMenuCommand(40002, -1, {});
    ASSERT_TRUE(w.Cancel(false));
    m_window.reset();
    EXPECT_EQ(s.GetInt(kPastePageSection, "Show", -1), 2);

    CFootPrintLibraryWindow& v = Open(kPastePage);
    CPasteFootPrintList& again = v.PastePage()->List();
    again.RunMenuCommand(40000, -1, {});  // the without-shapes filter off
    EXPECT_FALSE(again.WithoutShapes());
    again.RunMenuCommand(40002, -1, {});  // show mode 2 back to 0
    // The column commands are 40000 plus the column's index, and choosing a hidden column shows it
    // again.
    again.RunColumnMenu(40000 + kPasteColCreated);
    // A click on a header other than the current sort column starts ascending, so the stored
    // direction goes from 1 to 0.
    again.ClickHeader(kPasteColFootPrint);
    ASSERT_TRUE(v.Ok());
    EXPECT_EQ(s.GetInt(kPastePageSection, "Show", -1), 0);
    // The filter was switched off on the page, yet the file keeps the 1 stored at the start,
    // because OK leaves this key alone.
    EXPECT_EQ(s.GetInt(kPastePageSection, "No Shape Only", -1), 1);
    EXPECT_EQ(s.GetInt(kPastePageSection, "Sort Column", -1), kPasteColFootPrint);
    EXPECT_EQ(s.GetInt(kPastePageSection, "Sort Direction", -1), 0);
    EXPECT_EQ(s.GetString(kPastePageSection, "Paste FP Col Status", ""), "0 0 0 0 0 0 ");
    // The Created column comes back as the last one displayed, so the order numbers run 0 2 1 4 5
    // 3. Its width of 120 stands in fourth place because widths follow the column index, which
    // moves 60 and 70 one pair along.
    EXPECT_EQ(s.GetString(kPastePageSection, "Paste FP Col Info", ""), "0 90 2 40 1 50 4 120 5 60 3 70 ");
}

TEST_F(PastePageTest, ThePageOpensOnThePartsDeviceOrFootPrint)
{
    MakeLibrary();
    CFootPrint* b = Live().FindFootPrintByName("B");
    CDevice* b2 = b->FindDeviceByName("B2");
    struct Case {
        const char* what;
        int footprint;
        int device;
        std::string shown;
    };
    // The device decides when both are given: B2 belongs to B, so B opens although A was asked
    // for. A device number that isn't found falls back to the footprint, and with nothing given
    // the first row is current.
    const Case cases[] = {
        {"nothing given", -1, -1, "A"},
        {"a footprint", b->number, -1, "B"},
        {"a device wins", Live().FindFootPrintByName("A")->number, b2->number, "B/B2"},
        {"an unknown device", b->number, 99999, "B"},
    };
    for (const Case& c : cases) {
        CFootPrintLibraryWindow& w = Open(kPastePage, c.footprint, c.device);
        CFootPrint* fp = w.GetCurrentFootPrint(0);
        CDevice* dev = w.GetCurrentDevice(0);
        ASSERT_NE(fp, nullptr) << c.what;
        EXPECT_EQ(dev ? fp->name + "/" + dev->name : fp->name, c.shown) << c.what;
        // The working copy's records, not the design's.
        EXPECT_EQ(fp, w.PastePage()->List().CurrentFootPrint());
        // The names match but the objects differ, which shows that the page hands out records of
        // the window's copy.
        EXPECT_NE(fp, Live().FindFootPrintByName(fp->name));
        m_window.reset();
    }
}

TEST_F(PastePageTest, AUsedFootPrintDeletedOnThePageMakesOkAsk)
{
    MakeLibrary();
    CFootPrintLibraryWindow& w = Open(kPastePage);
    CPasteFootPrintList& list = w.PastePage()->List();
    // Answers are used in the order they are queued: this one confirms the deletion, and the No
    // below goes to the question OK asks.
    HeadlessUiPort().PushAnswer(IdYes);
    // The row is looked up with the working copy's A. The design's A is a different object and
    // wouldn't be the one listed.
    ASSERT_TRUE(list.RunMenuCommand(40006, list.FindFootPrintRow(w.Working().FindFootPrintByName("A")), {}));
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(w.Ok());
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 2u);
    // The first message belongs to the deletion, so the question from OK is the second one.
    EXPECT_NE(messages[1].request.text.find("Used footprints have been deleted"), std::string::npos);
    EXPECT_FALSE(Live().FindFootPrintByName("A") == nullptr) << "nothing reached the design";
}

// The set-by-pitch window as a user closes it: a rule added, OK.
struct ScriptedSetByPitch final : IPasteSetByPitchWindow {
    // Notes what it was handed before changing anything, then adds one rule and one shape and
    // returns true as OK does. Tests read the notes to see what the page passed in.
    bool Run(PitchRuleList& rules, CFootPrintLibrary& library, STRID shapeSet) override
    {
        ++runs;
        // Counted before the push_back below, so it is the number of rules the page brought along.
        seenRules = rules.size();
        seenSet = shapeSet;
        seenLibrary = &library;
        CPitchRule rule;
        rule.Thickness = 12700;
        rule.Pitch = 50000;
        rule.MinWidth = 20000;
        rule.MaxWidth = 30000;
        rule.PasteWidth = 18000;
        rules.push_back(rule);
        // The window adds a shape to the library's set, as assigning by pitch does.
        if (CStencilShapeSet* set = FindShapeSet(library.shapeSets, shapeSet)) {
            auto shape = std::make_unique<CStencilShape>();
            // runs has already been raised, so the first call names its shape "Pitch_1" and a
            // second call doesn't repeat the name.
            shape->name = StringId("Pitch_" + std::to_string(runs));
            shape->SetKindDefaults(kShapeRectangle, true, true, true);
            set->shapes.push_back(std::move(shape));
        }
        return true;
    }
    int runs = 0;
    size_t seenRules = 0;
    STRID seenSet = 0;
    CFootPrintLibrary* seenLibrary = nullptr;
};

TEST_F(PastePageTest, SetByPitchReadsThePitchRulesFirstAndOkWritesThem)
{
    const std::string oldAppData = Options().folders.appData;
    const std::filesystem::path appData = m_settings.parent_path() / ("pastepage-app-" + std::to_string(getpid()));
    std::filesystem::create_directories(appData);
    // The folder is redirected before the rules are written, so that the test uses a pitch rule
    // file of its own. It is a global option and is restored at the end.
    Options().folders.appData = appData.string();
    {
        PitchRuleList stored(1);
        stored[0].Thickness = 10000;
        stored[0].Pitch = 40000;
        stored[0].MinWidth = 10000;
        stored[0].MaxWidth = 20000;
        stored[0].PasteWidth = 9000;
        ASSERT_TRUE(WritePitchRules(stored));
    }
    MakeLibrary();
    ScriptedSetByPitch window;
    SetPasteSetByPitchWindow(&window);

    // Without a shape set the button does nothing.
    CFootPrintLibraryWindow& w = Open(kPastePage);
    EXPECT_FALSE(w.PastePage()->SetByPitchEnabled());
    EXPECT_FALSE(w.PastePage()->SetByPitch());
    EXPECT_EQ(window.runs, 0);
    m_window.reset();

    // The set goes into the design's library while no window is open. The next window copies it
    // and can then enable the button.
    Live().shapeSets.push_back(std::make_unique<CStencilShapeSet>(std::string("SET")));
    CFootPrintLibraryWindow& v = Open(kPastePage);
    CPastePage& page = *v.PastePage();
    ASSERT_TRUE(page.SetByPitchEnabled());
    EXPECT_TRUE(page.SetByPitch());
    EXPECT_EQ(window.runs, 1);
    EXPECT_EQ(window.seenRules, 1u) << "read from the file first";
    EXPECT_EQ(window.seenSet, StringId("SET"));
    EXPECT_EQ(window.seenLibrary, &v.Working());
    ASSERT_NE(page.Panel().WorkingSet(), nullptr);
    // The scripted window changed the library's set, not the panel's, so finding the shape here
    // proves the panel was refreshed afterwards.
    EXPECT_NE(page.Panel().WorkingSet()->FindShape(StringId("Pitch_1")), nullptr) << "the page takes the window's set";
    EXPECT_TRUE(page.SetByPitch());
    EXPECT_EQ(window.seenRules, 2u) << "read once: the page keeps its own list";
    ASSERT_TRUE(v.Ok());
    PitchRuleList written;
    ASSERT_TRUE(ReadPitchRules(written));
    // One rule from the file plus one from each of the two runs makes three.
    EXPECT_EQ(written.size(), 3u);

    // The scripted window is a local object, so the global pointer to it must be cleared before
    // the test returns.
    SetPasteSetByPitchWindow(nullptr);
    Options().folders.appData = oldAppData;
    std::filesystem::remove_all(appData);
}

TEST_F(PastePageTest, ThePageShowsTheFootPrintsShapeAndTheInfoBoxItsPaste)
{
    CFootPrint* a = Add("A", 3, {"A1"});
    CFootPrint* b = Add("B", 2, {"B1"});
    // The two pins differ only in mount type, which is what decides the selection for a footprint
    // without shapes.
    b->pins[0].mountType = PIN_MOUNT_SURFACE;
    b->pins[1].mountType = PIN_MOUNT_THROUGH;
    auto set = std::make_unique<CStencilShapeSet>("SET");
    auto shape = std::make_unique<CStencilShape>();
    shape->name = StringId("S");
    shape->SetKindDefaults(kShapeRectangle, true, true, true);
    set->shapes.push_back(std::move(shape));
    Live().shapeSets.push_back(std::move(set));
    // Only pins 0 and 2 get the shape. Pin 1 stays bare to show that the page selects by shape and
    // doesn't simply select every pin.
    SetFootPrintPinShape(*a, 0, StringId("SET"), StringId("S"));
    SetFootPrintPinShape(*a, 2, StringId("SET"), StringId("S"));

    CFootPrintLibraryWindow& w = Open(kPastePage, a->number);
    CPastePage& page = *w.PastePage();
    CFootPrint* shown = w.GetCurrentFootPrint(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name, "A");
    // The pins carrying a shape are selected and the panel shows that shape.
    EXPECT_TRUE(shown->pins[0].IsSelected());
    EXPECT_FALSE(shown->pins[1].IsSelected());
    EXPECT_TRUE(shown->pins[2].IsSelected());
    // Two pins are selected but both carry the shape S, so the panel has one shape to show.
    EXPECT_EQ(page.Panel().Shown(), PasteShown::One);
    EXPECT_EQ(page.Panel().Controls().rows[0].label, "Increase/Decrease Height:");
    EXPECT_EQ(w.GetCurrentShapeSetName(0), StringId("SET"));
    w.OnIdle();
    const std::string info = w.InfoText();
    EXPECT_NE(info.find("Paste: Width: "), std::string::npos) << info;
    EXPECT_NE(info.find(": Volume: "), std::string::npos) << info;

    // Without shapes only the surface-mount pins are selected; the panel is empty.
    ASSERT_TRUE(page.SelectFootPrintById(b->number));
    // The pointer is fetched again because it still refers to A after the page has moved to B.
    shown = w.GetCurrentFootPrint(0);
    EXPECT_TRUE(shown->pins[0].IsSelected());
    EXPECT_FALSE(shown->pins[1].IsSelected());
    EXPECT_EQ(page.Panel().Shown(), PasteShown::None);
    EXPECT_TRUE(w.InfoLine4().empty());
}

TEST_F(PastePageTest, ThePopUpSetsJustificationOffsetAndPinLocation)
{
    GetDesignEnv().Units = 0;
    CFootPrint* a = Add("A", 3, {"A1"});
    CFootPrintLibraryWindow& w = Open(kPastePage, a->number);
    CFootPrint* fp = w.GetCurrentFootPrint(0);
    ASSERT_NE(fp, nullptr);
    // Opening the page selects pins by itself, so the selection is cleared before the test makes
    // its own.
    for (CPin& pin : fp->pins)
        pin.SetSelected(false);
    fp->pins[0].SetSelected(true);
    fp->pins[2].SetSelected(true);
    // In these units 1 stands for 2540000 internal units, so the typed "0.1,0.2" becomes the
    // offset 254000, 508000.
    HeadlessUiPort().PushStringAnswer(std::string("0.1,0.2"));
    // Without a clicked pin the command works on the selected pins. The justification is the
    // command number less 40014, so 40017 gives 3 and 40023 below gives 9.
    EXPECT_TRUE(w.OnContextCommand(40017, nullptr));
    for (int i : {0, 2}) {
        EXPECT_EQ(fp->pins[static_cast<size_t>(i)].pasteJustification, 3);
        EXPECT_EQ(fp->pins[static_cast<size_t>(i)].pasteOffset, TPt<int>(254000, 508000));
    }
    EXPECT_EQ(fp->pins[1].pasteJustification, 0);
    // Cancel keeps the clicked pin's offset; the clicked pin alone changes.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    // Pin 2 is selected as well but keeps its 3, so a clicked pin takes the place of the selection
    // instead of joining it.
    EXPECT_TRUE(w.OnContextCommand(40023, &fp->pins[0]));
    EXPECT_EQ(fp->pins[0].pasteJustification, 9);
    EXPECT_EQ(fp->pins[0].pasteOffset, TPt<int>(254000, 508000));
    EXPECT_EQ(fp->pins[2].pasteJustification, 3);
    EXPECT_TRUE(w.OnContextCommand(40026, nullptr));
    EXPECT_EQ(fp->pins[0].side, 2);
    EXPECT_EQ(fp->pins[2].side, 2);
    EXPECT_NE(fp->pins[1].side, 2);
}

struct ScriptedReportWindow final : IStencilPartReportWindow {
    // Stands in for the report's window, remembering the dialog and counting how often it is
    // shown.
    bool ShowStencilPartReport(CStencilPartReportDlg& dialog, bool modal) override
    {
        shown = &dialog;
        wasModal = modal;
        ++shows;
        return true;
    }
    void CloseStencilPartReport(CStencilPartReportDlg& dialog) override
    {
        // Only closing the dialog that was shown counts, so a close for any other object would
        // leave the count at 0.
        if (&dialog == shown)
            ++closes;
    }
    CStencilPartReportDlg* shown = nullptr;
    // Starts as true, so the test's check for a modeless window fails unless the page really
    // passed false.
    bool wasModal = true;
    int shows = 0, closes = 0;
};

TEST_F(PastePageTest, ReportOpensModelessFollowsItsSelectionAndClosesWithTheWindow)
{
    MakeLibrary();
    ScriptedReportWindow window;
    SetStencilPartReportWindow(&window);
    CFootPrintLibraryWindow& w = Open(kPastePage);
    CPastePage& page = *w.PastePage();
    ASSERT_TRUE(page.ReportEnabled());
    int shownHere = 0;
    page.reportShown = [&shownHere] { ++shownHere; };
    w.OpenPartReport();
    ASSERT_NE(page.Report(), nullptr);
    EXPECT_EQ(window.shown, page.Report());
    EXPECT_FALSE(window.wasModal);
    w.OpenPartReport();
    EXPECT_EQ(window.shows, 2) << "shown again, not made again";
    // The report's row shows its footprint and device on the page.
    const CFootPrint* b = w.Working().FindFootPrintByName("B");
    ASSERT_NE(b, nullptr);
    // Calls the report's own hook, as picking a row would. B and its last device differ from the
    // page's first row, so the move can be seen.
    page.Report()->showInLibrary(b->number, b->devices.back()->number);
    EXPECT_EQ(shownHere, 1);
    EXPECT_EQ(page.List().CurrentFootPrint(), b);
    // The link is also read the other way: the report asks the page what is current and gets the
    // footprint just shown.
    EXPECT_EQ(page.Report()->libraryCurrent().first, b->number);
    ASSERT_TRUE(w.Ok());
    EXPECT_EQ(window.closes, 1) << "OK closes the report before the page goes";
    SetStencilPartReportWindow(nullptr);
}

// The merge window: footprint "M" of a loaded library added, or Cancel.
bool g_mergeAnswer = false;
// The runner is a plain function without state of its own, so g_mergeAnswer tells it whether to
// act as OK or Cancel. "M" is added before the local library goes out of scope at the return.
bool AddLoadedFootPrint(CFootPrintMergeSession& session)
{
    if (!g_mergeAnswer)
        return false;
    CFootPrintLibrary loaded;
    CFootPrint* fp = loaded.NewFootPrint();
    fp->Rename("M");
    loaded.Resort(fp);
    session.Import(loaded);
    session.AddAllMissingFootPrints();
    return true;
}

TEST_F(PastePageTest, MergeFootPrintLibraryWorksOnTheWindowsCopy)
{
    MakeLibrary();
    // The runner is global, so it is set back to nullptr at the end of the test.
    SetFootPrintWindowMergeRunner(&AddLoadedFootPrint);
    CFootPrintLibraryWindow& w = Open(kPastePage);
    g_mergeAnswer = false;
    EXPECT_FALSE(w.MergeLibrary());
    EXPECT_EQ(w.Working().FindFootPrintByName("M"), nullptr);
    g_mergeAnswer = true;
    EXPECT_TRUE(w.MergeLibrary());
    EXPECT_NE(w.Working().FindFootPrintByName("M"), nullptr);
    EXPECT_EQ(Live().FindFootPrintByName("M"), nullptr) << "the design's library waits for OK";
    bool listed = false;
    // The rows are searched as well as the library, since the page's list has to be rebuilt after
    // a merge before it can show "M".
    for (const PasteListRow& r : w.PastePage()->List().Rows())
        listed = listed || r.footprint->name == "M";
    EXPECT_TRUE(listed);
    SetFootPrintWindowMergeRunner(nullptr);
}

}  // namespace
