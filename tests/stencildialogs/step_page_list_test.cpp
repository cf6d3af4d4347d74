// The Step page's own list headless: the pin count alone in the Pins cell, the two step filters
// and when they are offered, a sort pair apart from the Paste page's, the settings read and
// written, several rows selected keeping the page busy, selection by number and the preview's
// pop-up menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PreviewFixture.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/footprints/StepArea.h"
#include "layers/LayerTable.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PastePage.h"
#include "stencil/dialogs/StepPage.h"

namespace {

// Drives a headless CStepPage and the list inside it over a small library of three footprints, A,
// B and C, and checks rows, menus, sorting, settings and selection. SetUp gives only A a step
// record. A test then calls Open, and Names and MenuIds read from the page it made, so they need
// Open first. The sort pairs, the settings path and the message list live outside the page, so
// SetUp and TearDown reset them around each test.
class StepListTest : public PreviewTest {
protected:
    // The settings path has to change before a test opens its page, because Open reads the
    // filters, the hidden columns, the sort pair and the shape set from that file.
    void SetUp() override
    {
        PreviewTest::SetUp();
        HeadlessUiPort().Clear();
        CPasteFootPrintList::ResetSort();
        m_oldSettings = SettingsPath();
        // The process id keeps test runs that go on side by side out of each other's file. The
        // remove clears a leftover with the same id, so every key starts unset.
        m_settings = std::filesystem::temp_directory_path() / ("steplist-" + std::to_string(getpid()) + ".ini");
        std::filesystem::remove(m_settings);
        SetSettingsPath(m_settings.string());
        const int pad = Pad(100000, 100000);
        // "A" two pins, "B" three pins with two devices, "C" one pin without a pad.
        m_a = Make("A", {PinAt(0, 0, pad), PinAt(300000, 0, pad)});
        m_b = Make("B", {PinAt(0, 0, pad), PinAt(300000, 0, pad), PinAt(600000, 0, pad)});
        m_b->NewDevice("B1");
        m_b->NewDevice("B2");
        m_c = Make("C", {PinAt(0, 0, -1)});
        auto set = std::make_unique<CStencilShapeSet>("SET");
        auto s = std::make_unique<CStencilShape>();
        s->SetKindDefaults(kShapeRectangle, false, true, true);
        s->name = StringId("S");
        set->shapes.push_back(std::move(s));
        m_library->shapeSets.push_back(std::move(set));
        // Only pin 1 of B has a shape: the Paste list would show "3 (2)".
        SetFootPrintPinShape(*m_b, 0, m_set, StringId("S"));
        // Passing true creates the record when there is none. A now has steps while B and C have
        // none, the mix that both step filters need to be offered.
        FindStepData(m_a->stepData, m_set, true);
    }
    // The page goes first, while the table and library it was built on still exist, and the path
    // is put back before the temporary file is deleted.
    void TearDown() override
    {
        m_page.reset();
        CPasteFootPrintList::ResetSort();
        SetSettingsPath(m_oldSettings);
        std::filesystem::remove(m_settings);
        HeadlessUiPort().Clear();
        PreviewTest::TearDown();
    }
    CFootPrint* Make(const std::string& name, std::vector<CPin> pins)
    {
        CFootPrint* fp = Show(std::move(pins));
        fp->Rename(name);
        return fp;
    }
    // -1 stands for no footprint or no device asked for. Each call replaces m_page, so a reference
    // returned by an earlier call must not be used afterwards.
    CStepPage& Open(int footprint = -1, int device = -1)
    {
        m_page = std::make_unique<CStepPage>(*m_table, *m_library);
        m_page->Open(600, footprint, device);
        return *m_page;
    }
    // A device row also carries its footprint, so the device test comes first; the result is the
    // visible order with B1 and B2 as entries of their own.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        const CPasteFootPrintList& list = m_page->List();
        for (size_t r = 0; r < list.Rows().size(); ++r)
            out.push_back(list.Rows()[r].IsDeviceRow() ? list.Rows()[r].device->name : list.Rows()[r].footprint->name);
        return out;
    }
    // The row serves as the clicked row and as the whole selection. Building the menu is more than
    // a read: it also switches off a step filter that is no longer offered.
    std::vector<int> MenuIds(int row = 0)
    {
        std::vector<int> ids;
        for (const auto& e : m_page->List().ContextMenu(row, {static_cast<size_t>(row)}))
            ids.push_back(e.id);
        return ids;
    }

    const STRID m_set = StringId("SET");
    std::filesystem::path m_settings;
    std::string m_oldSettings;
    CFootPrint* m_a = nullptr;
    CFootPrint* m_b = nullptr;
    CFootPrint* m_c = nullptr;
    std::unique_ptr<CStepPage> m_page;
};

TEST_F(StepListTest, ThePinsCellShowsThePinCountAlone)
{
    CStepPage& p = Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "B1", "B2", "C"}));
    // Row 1 is B. Two of its three pins lack a paste shape, yet the step list shows a plain 3; the
    // header's 5/3 agrees with five rows for three footprints.
    EXPECT_EQ(p.List().Cell(1, kPasteColPins), "3");
    EXPECT_EQ(p.List().Header(kPasteColFootPrint), "Footprint (5/3)");
    // The Paste page's list of the same library counts the pins without a shape.
    CPasteFootPrintList paste(*m_library);
    // The set is chosen before Fill, since the number in brackets is counted against it: three
    // pins less the one with shape S leaves 2.
    paste.SetShapeSet(m_set);
    paste.Fill();
    EXPECT_EQ(paste.Cell(static_cast<size_t>(paste.FindFootPrintRow(m_b)), kPasteColPins), "3 (2)");
}

TEST_F(StepListTest, TheStepFiltersListFootPrintsWithoutAndWithSteps)
{
    CStepPage& p = Open();
    EXPECT_EQ(MenuIds().front(), 40000);
    EXPECT_EQ(MenuIds()[1], 40009);
    // A device's record counts for its footprint.
    FindStepData(m_b->devices.front()->stepData, m_set, true);
    struct Case {
        int command;
        bool without, with;
        std::vector<std::string> names;
    };
    // The cases run in order on one page, each starting from the state the last one left. 40000
    // turns the first filter on, 40009 then turns that off and its own on, and a second 40009
    // turns its own off, which brings back all five rows.
    const Case cases[] = {
        {40000, true, false, {"C"}},
        {40009, false, true, {"A", "B", "B1", "B2"}},
        {40009, false, false, {"A", "B", "B1", "B2", "C"}},
        {40009, false, true, {"A", "B", "B1", "B2"}},
        {40000, true, false, {"C"}},
        {40000, false, false, {"A", "B", "B1", "B2", "C"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(p.List().RunMenuCommand(c.command, 0, {0}));
        EXPECT_EQ(p.List().WithoutSteps(), c.without) << c.command;
        EXPECT_EQ(p.List().WithSteps(), c.with) << c.command;
        EXPECT_EQ(Names(), c.names) << c.command;
    }
    // The entries show their state.
    p.List().RunMenuCommand(40009, 0, {0});
    // Both filters were off after the last case, so the single 40009 above leaves only the second
    // entry checked.
    const auto menu = p.List().ContextMenu(0, {0});
    EXPECT_EQ(menu[0].text, "Only list footprints without steps");
    EXPECT_FALSE(menu[0].checked);
    EXPECT_EQ(menu[1].text, "Only list footprints with steps");
    EXPECT_TRUE(menu[1].checked);
}

TEST_F(StepListTest, TheFiltersAreOfferedOnlyWhileSomeButNotAllFootPrintsHaveSteps)
{
    CStepPage& p = Open();
    p.List().RunMenuCommand(40009, 0, {0});
    ASSERT_TRUE(p.List().WithSteps());
    // Every footprint with steps: not offered, and the filter goes off with the menu.
    FindStepData(m_b->stepData, m_set, true);
    FindStepData(m_c->stepData, m_set, true);
    // This call does the work checked below: with records on all three footprints the menu drops
    // both entries and clears the filter set earlier.
    std::vector<int> ids = MenuIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 40000), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 40009), 0);
    EXPECT_FALSE(p.List().WithSteps());
    // None with steps: not offered either.
    for (CFootPrint* fp : {m_a, m_b, m_c})
        RemoveStepData(fp->stepData, m_set);
    // Set directly, because with no records left the menu has no entry that could turn this filter
    // on.
    p.List().SetWithoutSteps(true);
    ids = MenuIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 40000), 0);
    EXPECT_FALSE(p.List().WithoutSteps());
    // A deleted footprint without steps still counts in the library's list.
    FindStepData(m_a->stepData, m_set, true);
    FindStepData(m_b->stepData, m_set, true);
    m_c->SetDeleted(true);
    ids = MenuIds();
    EXPECT_EQ(ids.front(), 40000);
    // The Paste page's shape entries never show here.
    for (const auto& e : p.List().ContextMenu(0, {0}))
        EXPECT_EQ(e.text.find("shape"), std::string::npos) << e.text;
}

TEST_F(StepListTest, ItsSortPairIsApartFromThePastePagesAndSortsPinsByCount)
{
    CStepPage& p = Open();
    // The first click moves the sort to the Pins column ascending and the second reverses it. B
    // with 3 pins then leads A with 2 and C with 1, and the device rows turn round too but stay
    // under B.
    p.List().ClickHeader(kPasteColPins);
    p.List().ClickHeader(kPasteColPins);
    EXPECT_EQ(CPasteFootPrintList::SortColumn(PasteListKind::Step), kPasteColPins);
    EXPECT_TRUE(CPasteFootPrintList::SortDescending(PasteListKind::Step));
    EXPECT_EQ(CPasteFootPrintList::SortColumn(), kPasteColFootPrint);
    EXPECT_FALSE(CPasteFootPrintList::SortDescending());
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "B2", "B1", "A", "C"}));
    CPasteFootPrintList paste(*m_library);
    // The Paste list already sorts by footprint, so one click is enough to make it descending; the
    // Step pair must not move with it.
    paste.ClickHeader(kPasteColFootPrint);
    EXPECT_TRUE(CPasteFootPrintList::SortDescending());
    EXPECT_EQ(CPasteFootPrintList::SortColumn(PasteListKind::Step), kPasteColPins);
}

TEST_F(StepListTest, SetUpReadsTheSettingsAndOkWritesThem)
{
    CSettingsFile& s = AppSettings();
    // These keys are written before Open, which reads them once while setting up the page.
    s.PutInt(kPastePageSection, "No Step Only", 1);
    s.PutInt(kPastePageSection, "Sort Column", kPasteColPins);
    s.PutInt(kPastePageSection, "Sort Direction", 1);
    s.PutString(kPastePageSection, "Paste FP Col Status", "0 1 0 0 0 0");
    CStepPage& p = Open();
    EXPECT_TRUE(p.List().WithoutSteps());
    EXPECT_TRUE(p.List().IsColumnHidden(kPasteColDevice));
    EXPECT_EQ(CPasteFootPrintList::SortColumn(PasteListKind::Step), kPasteColPins);
    // A is filtered out because it has steps, and B's devices have no rows because the second
    // status digit hides the Device column. B comes before C as direction 1 sorts pins descending,
    // and its cell gives the two devices as "B (2)".
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(p.List().Cell(0, kPasteColFootPrint), "B (2)");
    p.List().RunMenuCommand(40009, 0, {0});
    // Pins is already the sort column, so this click only turns the direction from descending to
    // ascending, and Ok stores 0.
    p.List().ClickHeader(kPasteColPins);
    ASSERT_TRUE(p.Ok());
    // The default of -1 tells a key that was never written from one written as 0.
    EXPECT_EQ(s.GetInt(kPastePageSection, "No Step Only", -1), 0);
    EXPECT_EQ(s.GetInt(kPastePageSection, "Step Only", -1), 1);
    EXPECT_EQ(s.GetInt(kPastePageSection, "Sort Column", -1), kPasteColPins);
    EXPECT_EQ(s.GetInt(kPastePageSection, "Sort Direction", -1), 0);
    // The column texts are the Paste page's to write.
    EXPECT_EQ(s.GetString(kPastePageSection, "Paste FP Col Status", ""), "0 1 0 0 0 0");
}

TEST_F(StepListTest, TheShapeSetOfTheSettingsIsShownAfterEveryFill)
{
    m_library->shapeSets.push_back(std::make_unique<CStencilShapeSet>("OTHER"));
    const STRID other = StringId("OTHER");
    FindStepData(m_c->stepData, other, true);
    AppSettings().PutString("Settings", "Stencil Shape Set:", "OTHER");
    CStepPage& p = Open(m_c->number);
    EXPECT_EQ(p.PageRecord().shapeSet, other);
    EXPECT_EQ(p.List().ShapeSet(), other);
    p.List().RunMenuCommand(40009, 0, {0});
    // Only C has a record for OTHER. A's record belongs to SET, so the filter leaves A out while
    // OTHER is shown.
    EXPECT_EQ(Names(), (std::vector<std::string>{"C"}));
    p.SelectShapeSet(0);
    EXPECT_EQ(p.PageRecord().shapeSet, m_set);
    EXPECT_EQ(p.List().ShapeSet(), m_set);
    // The choice made by hand lasts only until the next fill, which takes the set named in the
    // settings again.
    p.FillList(m_c);
    EXPECT_EQ(p.PageRecord().shapeSet, other);
    // A footprint without a record for the set returns the box to its first entry.
    p.List().RunMenuCommand(40009, 0, {0});
    // The filter had to go off first, since A has no row under it and a hidden footprint cannot be
    // selected.
    ASSERT_TRUE(p.SelectFootPrintById(m_a->number));
    EXPECT_EQ(p.PageRecord().shapeSet, m_set);
    // No set in the library has this name, so the fill falls back to the first entry, SET.
    AppSettings().PutString("Settings", "Stencil Shape Set:", "GONE");
    p.FillList(m_c);
    EXPECT_EQ(p.PageRecord().shapeSet, m_set);
}

TEST_F(StepListTest, SeveralRowsKeepThePageBusyWithTheirPinsSelected)
{
    CStepPage& p = Open();
    // The pins are cleared first so that the counts below come from SelectionChanged alone.
    for (CFootPrint* fp : {m_a, m_b})
        for (CPin& pin : fp->pins)
            pin.SetSelected(false);
    // Rows 0 and 2 are A and B1. The last of them becomes current, so B is the current footprint
    // with B1 as its device, and the device row selects all three pins of B.
    p.SelectionChanged({0, 2});
    EXPECT_TRUE(p.IsBusy());
    EXPECT_EQ(p.CurrentFootPrint(), m_b);
    EXPECT_EQ(p.CurrentDevice(), m_b->devices.front().get());
    EXPECT_EQ(m_a->CountSelectedPins(), 2);
    EXPECT_EQ(m_b->CountSelectedPins(), 3);
    EXPECT_EQ(m_c->CountSelectedPins(), 0);
    p.SelectionChanged({4});
    EXPECT_FALSE(p.IsBusy());
    EXPECT_EQ(p.CurrentFootPrint(), m_c);
    EXPECT_EQ(p.CurrentDevice(), nullptr);
    p.SelectionChanged({});
    EXPECT_EQ(p.CurrentFootPrint(), nullptr);
    EXPECT_FALSE(p.ControlsEnabled() && p.ApplyEnabled());
}

TEST_F(StepListTest, SelectionByNumberFollowsTheDeviceColumn)
{
    CStepPage& p = Open(m_b->number);
    EXPECT_EQ(p.CurrentFootPrint(), m_b);
    CDevice* b2 = m_b->devices[1].get();
    ASSERT_TRUE(p.SelectDeviceById(b2->number));
    EXPECT_EQ(p.CurrentDevice(), b2);
    EXPECT_EQ(p.List().CurrentDevice(), b2);
    // This hides the Device column. B2 then has no row, and selecting it by number still succeeds
    // but lands on its footprint B with no current device.
    p.List().RunColumnMenu(40000 + kPasteColDevice);
    ASSERT_TRUE(p.SelectDeviceById(b2->number));
    EXPECT_EQ(p.CurrentDevice(), nullptr);
    EXPECT_EQ(p.CurrentFootPrint(), m_b);
    EXPECT_FALSE(p.SelectFootPrintById(987654));
    ASSERT_TRUE(p.SelectFootPrintById(m_c->number));
    EXPECT_EQ(p.CurrentFootPrint(), m_c);
    // A footprint the filter hides is not selected.
    p.List().RunMenuCommand(40009, 0, {0});
    EXPECT_FALSE(p.SelectFootPrintById(m_c->number));
}

TEST_F(StepListTest, SetUpShowsTheGivenDeviceElseTheFirstRow)
{
    CStepPage& p = Open(-1, m_b->devices[1]->number);
    EXPECT_EQ(p.CurrentDevice(), m_b->devices[1].get());
    // This destroys the page p refers to, so the checks below go through m_page.
    Open();
    EXPECT_EQ(m_page->CurrentFootPrint(), m_a);
    EXPECT_EQ(m_page->CurrentDevice(), nullptr);
}

TEST_F(StepListTest, ThePreviewMenuOffersSetColorsWithACurrentFootPrint)
{
    CStepPage& p = Open();
    const auto menu = p.ContextMenu();
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].first, 40030);
    EXPECT_EQ(menu[0].second, "Set Colors...");
    p.SelectionChanged({});
    EXPECT_TRUE(p.ContextMenu().empty());
    EXPECT_EQ(CStepPage::Title(), "Step");
}

TEST_F(StepListTest, OkWhileARenameRunsOnlyEndsIt)
{
    m_table->stepThicknesses.clear();
    CStepPage& p = Open();
    p.SetRenaming(true);
    EXPECT_FALSE(p.Ok());
    // Still -1, so the refused Ok wrote no settings; the one after the rename writes 0.
    EXPECT_EQ(AppSettings().GetInt(kPastePageSection, "Step Only", -1), -1);
    p.SetRenaming(false);
    EXPECT_TRUE(p.Ok());
    EXPECT_EQ(AppSettings().GetInt(kPastePageSection, "Step Only", -1), 0);
}

}  // namespace
