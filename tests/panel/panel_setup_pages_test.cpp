// The pages of the advanced panel set-up over a real working copy and its design: typed values
// against their limits and messages, the radio and check items, the layer set window's drops,
// and the optimiser run, with the questions and file choices scripted.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "fab/PolyItemConvert.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelImagePages.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelLayerSetDlg.h"
#include "panel/PanelOptimizePage.h"
#include "panel/PanelRobberBarPage.h"
#include "panel/PanelSetupDlg.h"
#include "panel/PanelSetupWindows.h"
#include "panel/PanelVentThievPage.h"
#include "panel/VTPattern.h"
#include "panel/optimize/PanelOptimizer.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/PanelSetupPages.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Lengths are held as whole database units, 2540000 to the inch, so a typed "0.5" has to arrive as
// 1270000 and "0.1" as 254000.
constexpr int kPgInch = 2540000;
// Indexes into the design's layer table. They must stay in step with the type and name arrays in
// SetUp. The layer set window shows the same layers numbered from one, so index 0 appears as "1
// Top" and index 4 as "5 Drill".
enum : int { kPgTopLayer = 0, kPgSilkLayer = 1, kPgBottomLayer = 2, kPgNegLayer = 3, kPgDrillLayer = 4 };

// The windows the pages open: the layer set window runs the given steps and answers OK.
class CScriptedWindows final : public IPanelSetupWindows {
public:
    // Steps to run on the layer set window in place of a user. Returning false stands for Cancel,
    // and so does leaving the function unset.
    std::function<bool(CPanelLyrSetDlg&)> layerSets;
    // Number of times the set-up window was switched on and off. A run of the optimiser has to
    // raise both by one, and a run refused beforehand has to raise neither.
    int enabled = 0, disabled = 0;
    bool ShowPanelLayerSetSetup(CPanelLyrSetDlg& dialog) override
    {
        // The unset case is tested first because calling an empty std::function throws.
        if (!layerSets || !layerSets(dialog))
            return false;
        // The dialog's edits reach the layer sets only through OnOK, so a false return above
        // leaves the sets as they were.
        dialog.OnOK();
        return true;
    }
    // The conditional picks the counter itself, not a copy of it, so the increment lands on the
    // member.
    void EnableSetupWindow(bool on) override { ++(on ? enabled : disabled); }
};

// Builds, for each test, a design of five typed layers, a working panel with one current layer set
// named "Outer", and the set-up dialog over the two. Tests change the working data directly or
// through an opened page and then compare both sides. A change made directly to the data is not
// seen by an open page until UpdatePage is called.
class SetupPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // This and the next line install process-wide pointers. The windows object is a member of
        // the fixture, so TearDown has to take the pointer back before the fixture is destroyed.
        SetDesignLayers(&LayerTableDesignLayers());
        SetPanelSetupWindows(&m_windows);
        // Typed texts are read in the units set here. The expected numbers in the tests are inch
        // values, so another unit would break nearly every length check.
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().ViewMetric = 0;
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        const int types[] = {LT_TOP, LT_SILK_TOP, LT_BOTTOM, LT_PLANE_NEG, LT_NC};
        const char* names[] = {"Top", "Silk Top", "Bottom", "Plane", "Drill"};
        // Five layers are given a type and a name in the order of the index enum. The table holds
        // more than these: the edge label test turns index 5 into a border layer.
        for (int i = 0; i < 5; ++i) {
            m_design->GetLayer(i)->Type = types[i];
            m_design->GetLayer(i)->SetLyrName(names[i]);
            // One flash is enough to make a layer count as holding data. The drill layer is left
            // without one on purpose, because the layer set window test expects it to vanish when
            // empty layers are hidden.
            if (i != kPgDrillLayer)
                m_design->GetLayer(i)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
        }
        m_working = std::make_unique<CPanelData>(m_design.get());
        m_working->images = std::make_unique<CPanelImageList>();
        m_working->layerSets = std::make_unique<CPanelLyrSetList>();
        // The list takes ownership of the set and hands back a reference, which is why the set can
        // still be filled after the move.
        CPanelLyrSet& outer = m_working->layerSets->Append(std::make_unique<CPanelLyrSet>("Outer"));
        outer.AddLayer(kPgTopLayer);
        outer.AddLayer(kPgBottomLayer);
        // The venting and robber bar pages edit whichever set is current, so without this line
        // their trees and boxes would have nothing to act on.
        m_working->layerSets->SetCurrent(&outer);
        m_setup = std::make_unique<CPanelSetupDlg>(*m_working, *m_design);
        // Counts the requests to redraw the controls view. The callback holds the fixture's
        // address, which stays valid because TearDown destroys the dialog first.
        m_setup->SetControlsView([this] { ++m_refreshes; });
    }
    void TearDown() override
    {
        // The objects go in the reverse order of their making: the dialog was built from the
        // working panel and the design, and the working panel from the design.
        m_setup.reset();
        m_working.reset();
        m_design.reset();
        ResetSession();
        // Only the edge label test installs polygon operations, but they are removed after every
        // test so that no later test depends on which one ran before.
        SetItemPolygons(nullptr);
        SetPanelSetupWindows(nullptr);
        SetDesignLayers(nullptr);
        // Drops scripted answers left unused and boxes not yet looked at, which would otherwise
        // turn up in the next test.
        HeadlessUiPort().Clear();
    }

    // Adds an image to the working list and returns it. The list holds owning pointers, so the
    // reference stays good when more images are added and ends only when the image itself is
    // removed.
    CPanelImage& AddImage(const std::string& name, bool selected)
    {
        auto image = std::make_unique<CPanelImage>();
        image->FileName = name;
        image->Selected = selected;
        image->Layout.Type = LAYOUT_NUM_COPIES;
        m_working->images->push_back(std::move(image));
        // The local pointer is empty after the move, so the image has to be reached through the
        // list.
        return *m_working->images->back();
    }

    // The page opened as the set-up's only page, shown.
    template <class Page>
    Page& Open()
    {
        return pxtest::OpenOnlyPage<Page>(*m_setup);
    }

    // Texts of the boxes shown since the last call.
    static std::vector<std::string> Shown() { return pxtest::TakeShownTexts(); }

    // Finds the set by position, not by name. It needs at least one set in the list, and after the
    // first set is deleted or replaced it returns whatever now stands at index 0.
    CPanelLyrSet& Outer() { return *m_working->layerSets->GetAt(0); }
    const std::string& Folder() const { return m_folder.Path(); }

    pxtest::TempFolder m_folder;
    CScriptedWindows m_windows;
    // Declared before the design, which keeps its address, so that the apertures outlive the layer
    // table even without TearDown.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_design;
    std::unique_ptr<CPanelData> m_working;
    std::unique_ptr<CPanelSetupDlg> m_setup;
    int m_refreshes = 0;
};

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------------------------------
// Layout page

TEST_F(SetupPagesTest, LayoutLengthsRefuseNegativesAndTakeZero)
{
    CPanelImage& image = AddImage("a.pxd", true);
    auto& page = Open<CPanelLayoutPage>();
    // Each tree item is paired with the layout field it must write, so an item wired to its
    // neighbour's field fails under its own name.
    const struct {
        int item;
        int32_t CImageLayout::*field;
    } cases[] = {
        {CPanelLayoutPage::kMinX, &CImageLayout::MinSpaceX},   {CPanelLayoutPage::kMinY, &CImageLayout::MinSpaceY},
        {CPanelLayoutPage::kOffX, &CImageLayout::OffsetX},     {CPanelLayoutPage::kOffY, &CImageLayout::OffsetY},
        {CPanelLayoutPage::kMarginMin, &CImageLayout::MarginMinSpace},
        {CPanelLayoutPage::kTop, &CImageLayout::TopMargin},    {CPanelLayoutPage::kBottom, &CImageLayout::BottomMargin},
        {CPanelLayoutPage::kLeft, &CImageLayout::LeftMargin},  {CPanelLayoutPage::kRight, &CImageLayout::RightMargin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CPanelLayoutPage::TreeItem(c.item).text);
        // The starting value and text are read instead of written into the test, which keeps it
        // independent of the layout defaults.
        const int32_t old = image.Layout.*c.field;
        const std::string oldCell = page.Cell(c.item);
        // A thousandth of an inch below zero is -2540 units, small enough to show that the limit
        // lies at zero itself.
        EXPECT_FALSE(page.CommitText(c.item, "-0.001"));
        EXPECT_EQ(Shown(), Strings{"Negative values not allowed."});
        EXPECT_EQ(image.Layout.*c.field, old);
        // The refused text must not stay in the cell, or the tree would show a length that the
        // image does not have.
        EXPECT_EQ(page.Cell(c.item), oldCell);
        EXPECT_TRUE(page.CommitText(c.item, "0"));
        EXPECT_EQ(image.Layout.*c.field, 0);
        EXPECT_EQ(page.Cell(c.item), FormatCoord(0));
        EXPECT_TRUE(page.CommitText(c.item, "0.5"));
        EXPECT_EQ(image.Layout.*c.field, kPgInch / 2);
        EXPECT_TRUE(Shown().empty());
    }
}

// A count is cut at the first character that cannot belong to a whole number: "2.9" gives 2, and
// "letters" gives no number at all and is refused like "0".
TEST_F(SetupPagesTest, LayoutCountsReadTheLeadingWholeNumber)
{
    CPanelImage& image = AddImage("a.pxd", true);
    auto& page = Open<CPanelLayoutPage>();
    const struct {
        const char* typed;
        bool accepted;
        int copies;
    } cases[] = {{"2.9", true, 2}, {"1", true, 1}, {"0", false, 1}, {"letters", false, 1}, {"-3", false, 1}};
    for (int item : {CPanelLayoutPage::kCopiesX, CPanelLayoutPage::kCopiesY}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // Both counts go back to 1 before each case, and the page is refreshed so that its
            // cell reads "1" too. The refused cases rely on this, since they expect the old value
            // and the old text.
            image.Layout.CopiesX = image.Layout.CopiesY = 1;
            page.UpdatePage();
            EXPECT_EQ(page.CommitText(item, c.typed), c.accepted);
            // Only the count belonging to the edited item is checked, so both directions can share
            // one table.
            const int got = item == CPanelLayoutPage::kCopiesX ? image.Layout.CopiesX : image.Layout.CopiesY;
            EXPECT_EQ(got, c.copies);
            // The cell keeps the typed text, or its old one.
            EXPECT_EQ(page.Cell(item), c.accepted ? c.typed : "1");
            EXPECT_EQ(Shown(), c.accepted ? Strings{} : Strings{"Number must be greater than 0."});
        }
    }
    // The item writes ManualCopies. ManualCount is another field, the one filled when an optimiser
    // result is applied.
    EXPECT_TRUE(page.CommitText(CPanelLayoutPage::kManualCount, "3"));
    EXPECT_EQ(image.Layout.ManualCopies, 3);
    EXPECT_FALSE(page.CommitText(CPanelLayoutPage::kManualCount, "0"));
    EXPECT_EQ(image.Layout.ManualCopies, 3);
}

// Radios 0 to 3 choose one of four layout types, and radio 4 belongs to a separate group for the
// margins. Within a group, one item at a time is chosen.
TEST_F(SetupPagesTest, LayoutRadiosChooseTheTypeAndTheMarginMode)
{
    CPanelImage& image = AddImage("a.pxd", true);
    // Starting from minimum spacing and an edge margin makes every click below a real change. The
    // cases return to minimum spacing last for the same reason.
    image.Layout.Type = LAYOUT_MINIMUM_SPACE;
    image.Layout.MarginEdge = true;
    auto& page = Open<CPanelLayoutPage>();
    EXPECT_TRUE(page.Chosen(CPanelLayoutPage::kMinSpacing));
    EXPECT_TRUE(page.Chosen(CPanelLayoutPage::kMarginEdge));
    const struct {
        int radio;
        int item;
        int type;
    } cases[] = {{1, CPanelLayoutPage::kExact, LAYOUT_OFFSET},
                 {2, CPanelLayoutPage::kNumCopies, LAYOUT_NUM_COPIES},
                 {3, CPanelLayoutPage::kManual, LAYOUT_MANUAL},
                 {0, CPanelLayoutPage::kMinSpacing, LAYOUT_MINIMUM_SPACE}};
    for (const auto& c : cases) {
        page.ClickRadio(c.radio);
        EXPECT_EQ(image.Layout.Type, c.type);
        // All four items are looked at after each click, because the earlier choice must also be
        // cleared and its branch closed.
        for (int other : {CPanelLayoutPage::kMinSpacing, CPanelLayoutPage::kExact, CPanelLayoutPage::kNumCopies,
                          CPanelLayoutPage::kManual}) {
            EXPECT_EQ(page.Chosen(other), other == c.item);
            EXPECT_EQ(page.Expanded(other), other == c.item);
        }
    }
    // Choosing symmetrical margins is stored as MarginEdge being false; the two margin items are
    // two views of that one flag.
    page.ClickRadio(4);
    EXPECT_FALSE(image.Layout.MarginEdge);
    EXPECT_TRUE(page.Chosen(CPanelLayoutPage::kSymmetrical));
    EXPECT_FALSE(page.Chosen(CPanelLayoutPage::kMarginEdge));
}

// Justification is tied to the number of copies in the same direction: with two across there is no
// horizontal choice, and with one down the vertical choice remains.
TEST_F(SetupPagesTest, JustificationIsOfferedOnlyWhereTheLayoutUsesIt)
{
    CPanelImage& image = AddImage("a.pxd", true);
    image.Layout.CopiesX = 2;
    image.Layout.CopiesY = 1;
    auto& page = Open<CPanelLayoutPage>();
    EXPECT_EQ(page.Cell(CPanelLayoutPage::kHorizontal), "N/A");
    // An edit kind of None keeps the cell from opening, so the "N/A" text cannot be edited.
    EXPECT_EQ(page.BeginEdit(CPanelLayoutPage::kHorizontal).kind, CPanelLayoutPage::EditKind::None);
    EXPECT_EQ(page.Cell(CPanelLayoutPage::kVertical), "Center");
    // Going from two copies to one must refresh another row of the tree, not just the one edited.
    EXPECT_TRUE(page.CommitText(CPanelLayoutPage::kCopiesX, "1"));
    EXPECT_EQ(page.Cell(CPanelLayoutPage::kHorizontal), "Center");
    const auto start = page.BeginEdit(CPanelLayoutPage::kHorizontal);
    EXPECT_EQ(start.kind, CPanelLayoutPage::EditKind::Choice);
    EXPECT_EQ(start.choices, (Strings{"Center", "Left", "Right"}));
    // The choice is stored as its index in the list: 2 in Center, Left, Right is Right.
    page.CommitChoice(CPanelLayoutPage::kHorizontal, 2);
    EXPECT_EQ(image.Layout.HorzJustify, 2);
    EXPECT_EQ(page.Cell(CPanelLayoutPage::kHorizontal), "Right");
    EXPECT_EQ(page.BeginEdit(CPanelLayoutPage::kVertical).choices, (Strings{"Center", "Top", "Bottom"}));
}

TEST_F(SetupPagesTest, GlobalRotationOverIndividualRotationsAsksFirst)
{
    const std::string question =
        "Changing the global rotation setting will override\nany individual image rotations!\n\nChange global "
        "rotation setting?";
    CPanelImage& image = AddImage("a.pxd", true);
    // Angles of single images are in thousandths of a degree, so the second image stands at 90
    // degrees while the first is not turned. That difference is what makes the page ask.
    image.Layout.Locations = {tagImageLoc{0, 0, 0}, tagImageLoc{kPgInch, 0, 90000}};
    auto& page = Open<CPanelLayoutPage>();
    HeadlessUiPort().PushAnswer(IdNo);
    // The global rotation is stored as a choice index, unlike the angles: index 1 shows as "90" in
    // the cell.
    page.CommitChoice(CPanelLayoutPage::kRotation, 1);
    EXPECT_EQ(Shown(), Strings{question});
    // After No the cell has to fall back to the old rotation, and the single image keeps its own
    // angle as well.
    EXPECT_EQ(page.Cell(CPanelLayoutPage::kRotation), "0");
    EXPECT_EQ(image.Layout.Rotation, 0);
    EXPECT_EQ(image.Layout.Locations[1].angle, 90000);

    HeadlessUiPort().PushAnswer(IdYes);
    page.CommitChoice(CPanelLayoutPage::kRotation, 1);
    EXPECT_EQ(Shown(), Strings{question});
    EXPECT_EQ(image.Layout.Rotation, 1);
    EXPECT_EQ(page.Cell(CPanelLayoutPage::kRotation), "90");

    // With a common rotation nothing is asked.
    page.CommitChoice(CPanelLayoutPage::kRotation, 2);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(image.Layout.Rotation, 2);
}

TEST_F(SetupPagesTest, WithoutAnImageTheLayoutTreeCollapsesAndIgnoresTyping)
{
    // The page is opened while the image list is still empty, so it has no layout to show or to
    // write to.
    auto& page = Open<CPanelLayoutPage>();
    EXPECT_FALSE(page.Expanded(CPanelLayoutPage::kImageLayout));
    EXPECT_FALSE(page.Expanded(CPanelLayoutPage::kEdgeSpacing));
    EXPECT_EQ(page.Cell(CPanelLayoutPage::kRotation), "");
    // With no image the typed text is turned down before it is judged: even a negative value
    // brings no message.
    EXPECT_FALSE(page.CommitText(CPanelLayoutPage::kTop, "-1"));
    EXPECT_TRUE(Shown().empty());
    AddImage("a.pxd", true);
    // The image went straight into the list, which tells the page nothing, so the page must be
    // asked to look again before its branches open.
    page.UpdatePage();
    EXPECT_TRUE(page.Expanded(CPanelLayoutPage::kImageLayout));
    EXPECT_TRUE(page.Expanded(CPanelLayoutPage::kEdgeSpacing));
}

// Saves a left margin of 2 inches, types 1 over it, and expects the reset to bring 5080000 units
// back into both the image and the cell.
TEST_F(SetupPagesTest, ResetToDefaultsTakesTheSavedLayout)
{
    CPanelImage& image = AddImage("a.pxd", true);
    auto& page = Open<CPanelLayoutPage>();
    ASSERT_TRUE(page.CommitText(CPanelLayoutPage::kLeft, "2"));
    page.SaveAsDefaults();
    ASSERT_TRUE(page.CommitText(CPanelLayoutPage::kLeft, "1"));
    page.ResetToDefaults();
    EXPECT_EQ(image.Layout.LeftMargin, 2 * kPgInch);
    EXPECT_EQ(page.Cell(CPanelLayoutPage::kLeft), FormatCoord(2 * kPgInch));
}

// ---------------------------------------------------------------------------------------
// Image page and the preview's small windows

TEST_F(SetupPagesTest, AnchorBoxOnAnOriginImageChoosesLowerLeft)
{
    CPanelImage& image = AddImage("a.pxd", true);
    image.Anchor = ANCHOR_ORIGIN;
    auto& page = Open<CPanelImagePage>();
    EXPECT_FALSE(page.AnchorChecked);
    // A radio index of -1 stands for none chosen.
    EXPECT_EQ(page.AnchorRadio, -1);
    EXPECT_FALSE(page.AnchorRadiosEnabled);
    page.ClickAnchorBox(true);
    EXPECT_EQ(image.Anchor, ANCHOR_LOWER_LEFT);
    // The origin takes the first anchor value but has no radio, so a radio's index is one less
    // than its anchor value.
    EXPECT_EQ(page.AnchorRadio, ANCHOR_LOWER_LEFT - 1);
    EXPECT_TRUE(page.AnchorRadiosEnabled);
    page.ClickAnchorRadio(ANCHOR_UPPER_RIGHT - 1);
    EXPECT_EQ(image.Anchor, ANCHOR_UPPER_RIGHT);
    // Clearing the box discards the chosen corner; the image goes back to the origin, not to an
    // earlier corner.
    page.ClickAnchorBox(false);
    EXPECT_EQ(image.Anchor, ANCHOR_ORIGIN);
    EXPECT_EQ(page.AnchorRadio, -1);
}

// The choices unlock in steps: an image enables the mapping and the anchor box, an available
// border enables the border choice, and using the border enables the edge choice.
TEST_F(SetupPagesTest, ImagePageEnablesBorderChoicesOnlyWithABorder)
{
    auto& page = Open<CPanelImagePage>();
    EXPECT_FALSE(page.MappingEnabled || page.AnchorBoxEnabled || page.BorderChoiceEnabled || page.EdgeChoiceEnabled);
    CPanelImage& image = AddImage("a.pxd", true);
    page.UpdatePage();
    EXPECT_TRUE(page.MappingEnabled && page.AnchorBoxEnabled);
    EXPECT_FALSE(page.BorderChoiceEnabled);
    // The click is sent although the choice is disabled, to show that the page itself refuses it
    // when the image has no border.
    page.ClickFromBorder();
    EXPECT_FALSE(image.UseBorder);
    image.BorderAvailable = true;
    page.UpdatePage();
    EXPECT_TRUE(page.BorderChoiceEnabled);
    EXPECT_FALSE(page.EdgeChoiceEnabled);
    page.ClickFromBorder();
    EXPECT_TRUE(image.UseBorder);
    EXPECT_TRUE(page.EdgeChoiceEnabled);
    page.ClickEdge();
    EXPECT_TRUE(image.BorderEdge);
    // Going back to the data extents has to lock the edge choice again, since it has a meaning
    // only while the border is in use.
    page.ClickDataExtents();
    EXPECT_FALSE(image.UseBorder);
    EXPECT_FALSE(page.EdgeChoiceEnabled);
}

// The Image and Layout pages share the image list: a line chosen makes its image current, the
// selected one deleted leaves the list, and either way the page shows the list again.
template <class Page>
void ChooseAndDeleteListImages(Page& page, const CPanelImageList& images)
{
    ASSERT_EQ(page.Images.lines, (Strings{"a.pxd", "b.pxd"}));
    EXPECT_EQ(page.Images.selected, 0);
    // Choosing a line changes both sides: the image in the list becomes selected, and the page's
    // own selection follows.
    page.ChooseImage(1, "b.pxd");
    EXPECT_TRUE(images[1]->Selected);
    EXPECT_EQ(page.Images.selected, 1);
    // The selection is set wrong by hand. Only a page that is really shown again puts it back to
    // 1, which is how the next check can tell.
    page.Images.selected = 0;
    page.ChooseImage(-1, "c.pxd");
    EXPECT_EQ(page.Images.selected, 1) << "no line: the page shown again, nothing opened";
    EXPECT_EQ(images.size(), 2u);
    page.DeleteImage();
    // Deleting marks the image as hidden and leaves it in the list, so the same index can still be
    // read here while its line is gone from the page.
    EXPECT_TRUE(images[1]->Hidden);
    EXPECT_EQ(page.Images.lines, Strings{"a.pxd"});
    // A page that belongs to no set-up window has no image list. Both calls have to return quietly
    // instead of reaching through a missing owner.
    Page lone;
    lone.ChooseImage(0, "b.pxd");
    lone.DeleteImage();
    EXPECT_TRUE(lone.Images.lines.empty()) << "no owner";
}

TEST_F(SetupPagesTest, ImageAndLayoutPagesChooseAndDeleteListImages)
{
    // The two page types share no base that the test could use, so each run is wrapped in a
    // function that opens its own page type.
    const std::function<void()> pages[] = {
        [this] { ChooseAndDeleteListImages(Open<CPanelImagePage>(), *m_working->images); },
        [this] { ChooseAndDeleteListImages(Open<CPanelLayoutPage>(), *m_working->images); },
    };
    for (const auto& run : pages) {
        // The dialog goes before the images are cleared, because its page works on that list. A
        // new dialog then starts from the two fresh images, as the first run has left one of them
        // hidden.
        m_setup.reset();
        m_working->images->clear();
        AddImage("a.pxd", true);
        AddImage("b.pxd", false);
        m_setup = std::make_unique<CPanelSetupDlg>(*m_working, *m_design);
        run();
    }
}

// Both small windows take a pointer to a location, show it as text and write it back at OK. Text
// that is no number is written as zero instead of being refused.
TEST_F(SetupPagesTest, LocationAndRotationWindowsConvertWhatIsTyped)
{
    tagImageLoc loc{kPgInch, 2 * kPgInch, 0};
    CPanelImageLocDlg at(&loc);
    EXPECT_EQ(at.XText, FormatCoord(kPgInch));
    at.XText = "0.5";
    // The old y of 2 inches must not survive here: unreadable text ends as 0.
    at.YText = "no number";
    at.OnOK();
    EXPECT_EQ(loc.x, kPgInch / 2);
    EXPECT_EQ(loc.y, 0);

    // Degrees become thousandths and are cut toward zero: 12.3456 gives 12345.6 and is stored as
    // 12345, and the negative gives -12345. A value too large for the field is held at the largest
    // 32-bit number instead of overflowing.
    const struct {
        const char* typed;
        int angle;
    } cases[] = {{"12.3456", 12345}, {"-12.3456", -12345}, {"90", 90000}, {"x", 0}, {"1e20", INT32_MAX}};
    for (const auto& c : cases) {
        // The starting text comes from the angle passed in, not from the location, and has three
        // decimals to match the thousandths that are stored.
        CPanelImageRotDlg rot(&loc, 45.0);
        EXPECT_EQ(rot.Text, "45.000");
        rot.Text = c.typed;
        rot.OnOK();
        EXPECT_EQ(loc.angle, c.angle) << c.typed;
    }
    // A window without a location shows empty text, and its OK must do nothing rather than write
    // through the null pointer.
    CPanelImageLocDlg none(nullptr);
    EXPECT_EQ(none.XText, "");
    none.OnOK();
}

// ---------------------------------------------------------------------------------------
// Optimize page

TEST_F(SetupPagesTest, UtilizationLimitsSitOnBothSides)
{
    AddImage("a.pxd", true);
    auto& page = Open<CPanelOptimizePage>();
    const std::string minRange = "Minimum utilization must be between 0 and 75 percent!";
    const std::string maxRange = "Maximum utilization must be between 1 and 100 percent!";
    // The rows form one sequence and depend on their order. After minimum 0 and maximum 1, a
    // minimum of 1 is within its own range yet refused for not being below the maximum. Raising
    // the maximum to 50 lets 40 through as minimum, and a maximum of 40 is then refused in turn.
    const struct {
        CPanelOptimizePage::Param item;
        const char* typed;
        const char* message;  // null: accepted
    } cases[] = {
        {CPanelOptimizePage::kMinimum, "75", nullptr},
        {CPanelOptimizePage::kMinimum, "76", "Minimum utilization must be between 0 and 75 percent!"},
        {CPanelOptimizePage::kMinimum, "-1", "Minimum utilization must be between 0 and 75 percent!"},
        {CPanelOptimizePage::kMinimum, "0", nullptr},
        {CPanelOptimizePage::kMaximum, "100", nullptr},
        {CPanelOptimizePage::kMaximum, "101", "Maximum utilization must be between 1 and 100 percent!"},
        {CPanelOptimizePage::kMaximum, "0", "Maximum utilization must be between 1 and 100 percent!"},
        {CPanelOptimizePage::kMaximum, "1", nullptr},
        {CPanelOptimizePage::kMinimum, "1", "Minimum utilization must be less than maximum utilization!"},
        {CPanelOptimizePage::kMaximum, "50", nullptr},
        {CPanelOptimizePage::kMinimum, "50", "Minimum utilization must be less than maximum utilization!"},
        {CPanelOptimizePage::kMinimum, "40", nullptr},
        {CPanelOptimizePage::kMaximum, "40", "Maximum utilization must be greater than minimum utilization!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Taken before the commit, since a refused value must leave exactly this text in the row.
        const std::string before = page.ParamText(c.item);
        EXPECT_EQ(page.CommitParam(c.item, c.typed), c.message == nullptr);
        EXPECT_EQ(Shown(), c.message ? Strings{c.message} : Strings{});
        EXPECT_EQ(page.ParamText(c.item), c.message ? before : std::string(c.typed) + "%");
    }
    // The list shows the value with a percent sign, while the edit box opens with the bare number
    // so that it can be typed over.
    EXPECT_EQ(page.ParamEditText(CPanelOptimizePage::kMinimum), "40");
    (void)minRange, (void)maxRange;
}

TEST_F(SetupPagesTest, OptimizerSpacingsRefuseNegatives)
{
    AddImage("a.pxd", true);
    auto& page = Open<CPanelOptimizePage>();
    // Zero is the lowest value taken by all six lengths, and the same message serves each of them.
    for (auto item : {CPanelOptimizePage::kImageSpacing, CPanelOptimizePage::kSymmetricSpacing,
                      CPanelOptimizePage::kTop, CPanelOptimizePage::kBottom, CPanelOptimizePage::kLeft,
                      CPanelOptimizePage::kRight}) {
        const std::string before = page.ParamText(item);
        EXPECT_FALSE(page.CommitParam(item, "-0.1"));
        EXPECT_EQ(Shown(), Strings{"Parameter must be a positive value!"});
        EXPECT_EQ(page.ParamText(item), before);
        EXPECT_TRUE(page.CommitParam(item, "0"));
        EXPECT_EQ(page.ParamText(item), FormatCoord(0));
    }
    page.ChooseSymmetric(false);
    EXPECT_FALSE(m_working->optParms.symmetric);
}

// The edit text is passed by reference, so a refused ratio is overwritten with the stored one. The
// caller's box therefore shows "2" again after "0", "abc" or "-4".
TEST_F(SetupPagesTest, RatioBelowOneBringsTheOldRatioBack)
{
    CPanelImage& image = AddImage("a.pxd", true);
    image.Ratio = 2;
    auto& page = Open<CPanelOptimizePage>();
    ASSERT_EQ(page.ImageRows().size(), 1u);
    EXPECT_EQ(page.ImageRows()[0].ratio, "2");
    for (const char* typed : {"0", "abc", "-4"}) {
        // A fresh copy for each case, because the commit may change it.
        std::string edit = typed;
        EXPECT_FALSE(page.CommitRatio(0, edit));
        EXPECT_EQ(Shown(), Strings{"Ratio must be 1 or greater!"});
        EXPECT_EQ(edit, "2");
        EXPECT_EQ(image.Ratio, 2);
    }
    std::string edit = "1";
    EXPECT_TRUE(page.CommitRatio(0, edit));
    EXPECT_EQ(image.Ratio, 1);
    // The status menu: dismissed it changes nothing, else the flag follows the choice.
    page.ClickStatus(0, 10, 20);
    // No menu answer has been queued yet, so the menu counts as dismissed and the flag keeps its
    // value.
    EXPECT_FALSE(image.Optimize);
    ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().PopupMenus()[0].Texts(), (Strings{"Optimize", "Static"}));
    // The menu ticks the present state: the image is not set to be optimised, so the entry with id
    // 40001, "Static", is checked.
    EXPECT_TRUE(HeadlessUiPort().PopupMenus()[0].Find(40001)->checked);
    HeadlessUiPort().PushMenuAnswer(40000);
    page.ClickStatus(0, 10, 20);
    EXPECT_TRUE(image.Optimize);
    EXPECT_EQ(page.ImageRows()[0].status, "Optimize");
    // Here the entry is picked by its text instead of its id, which also covers the way back to
    // "Static".
    HeadlessUiPort().PushMenuAnswer("Static");
    page.ClickStatus(0, 10, 20);
    EXPECT_FALSE(image.Optimize);
    EXPECT_EQ(page.ImageRows()[0].status, "Static");
}

TEST_F(SetupPagesTest, OnlyShownImagesStartARun)
{
    const std::string none =
        "No images specified to optimize.\nOne or more image Status fields must be set to Optimize.";
    AddImage("shown.pxd", true);
    // The hidden image is the only one set to Optimize. If hidden images were counted, the run
    // would start and the refusal below would not appear.
    CPanelImage& hidden = AddImage("hidden.pxd", false);
    hidden.Hidden = true;
    hidden.Optimize = true;
    auto& page = Open<CPanelOptimizePage>();
    // The hidden image is neither listed nor counted.
    ASSERT_EQ(page.ImageRows().size(), 1u);
    EXPECT_EQ(page.ImageRows()[0].name, "shown.pxd");
    EXPECT_EQ(page.Optimize(), 0);
    EXPECT_EQ(Shown(), Strings{none});
    // The refusal comes before the set-up window is switched off, so nothing has to be switched on
    // again.
    EXPECT_EQ(m_windows.disabled, 0);
}

TEST_F(SetupPagesTest, ARunAppliesItsFirstResultAtOnce)
{
    // Without design data an image places its extents, here 2 by 3 inches.
    CPanelImage& image = AddImage("a.pxd", true);
    image.Extents = TRct<int>(0, 0, 2 * kPgInch, 3 * kPgInch);
    image.Optimize = true;
    auto& page = Open<CPanelOptimizePage>();
    const int results = page.Optimize();
    // Stops the test here when there are no results, because the first row is read next.
    ASSERT_GT(results, 0);
    EXPECT_TRUE(Shown().empty());
    ASSERT_EQ(page.ResultRows().size(), static_cast<std::size_t>(results));
    const COptSR& first = *page.ResultRows()[0].result;
    // The row's label is the result's own label followed by its image count in brackets.
    EXPECT_EQ(page.ResultRows()[0].label, first.GetLabel() + " (" + std::to_string(first.GetImageCount()) + ")");
    // AddImage gave the image a layout by number of copies, so finding a manual layout shows that
    // the result was written to it without being picked first.
    EXPECT_EQ(image.Layout.Type, LAYOUT_MANUAL);
    EXPECT_EQ(image.Layout.ManualCount, first.GetImageCount());
    // The set-up window is switched off once for the run and on once after it.
    EXPECT_EQ(m_windows.disabled, 1);
    EXPECT_EQ(m_windows.enabled, 1);
    // Another result picked is applied as well.
    if (results > 1) {
        // The last row is used because it is certainly another result than the one applied at
        // first.
        page.ApplyResult(results - 1);
        EXPECT_EQ(image.Layout.ManualCount, page.ResultRows().back().result->GetImageCount());
    }
}

TEST_F(SetupPagesTest, ARunWithoutResultsSaysSo)
{
    // An image larger than the 18 by 24 inch panel fits nowhere.
    CPanelImage& image = AddImage("a.pxd", true);
    // With sides of 30 and 40 inches, even the shorter one exceeds the panel's longer side of 24,
    // so turning the image does not help.
    image.Extents = TRct<int>(0, 0, 30 * kPgInch, 40 * kPgInch);
    image.Optimize = true;
    auto& page = Open<CPanelOptimizePage>();
    EXPECT_EQ(page.Optimize(), 0);
    EXPECT_EQ(Shown(), Strings{"No optimizations created!"});
    // The set-up window must come back after a run that found nothing too, or the user would be
    // left with a disabled window.
    EXPECT_EQ(m_windows.enabled, 1);
    EXPECT_TRUE(page.ResultRows().empty());
}

// ---------------------------------------------------------------------------------------
// Venting && Thieving page

TEST_F(SetupPagesTest, PatternFieldsFollowTheirRules)
{
    using P = CPanelVentThievPage;
    auto& page = Open<P>();
    const std::string size = "Size must be greater than zero.", spacing = "Spacing must be greater than zero.",
                      negative = "Negative values not allowed.";
    const std::string border = "Border size must be greater than or equal to zero (zero is no border).";
    // The smallest length above 0 is one database unit.
    const std::string oneUnit = "0.0000004";
    const struct {
        int item;
        const char* refused;
        std::string message;
        std::string accepted;
    } cases[] = {
        {P::kDotSize, "0", size, oneUnit},
        {P::kDotColumns, "0", spacing, oneUnit},
        {P::kDotRows, "0", spacing, oneUnit},
        {P::kDotRow1, "-0.1", negative, "0"},
        {P::kDotRow2, "-0.1", negative, "0"},
        {P::kLine1Size, "0", size, oneUnit},
        {P::kLine2Spacing, "0", size, oneUnit},
        {P::kLine3Angle, "-1", negative, "0"},
        {P::kHatchBorder, "-1", border, "0"},
        {P::kStarSpokes, "0", "Count must be greater than zero.", "1"},
        {P::kStarWidth, "0", "Width must be greater than zero.", oneUnit},
        {P::kStarAngle, "-0.5", negative, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(P::TreeItem(c.item).text);
        // An item that did not open as a text cell would make the rest of its case meaningless, so
        // the test stops there.
        ASSERT_EQ(page.BeginEdit(c.item).kind, P::EditKind::Text);
        const std::string before = page.Cell(c.item);
        // The mark is set again for every case because the accepted value of the case before has
        // cleared it. A refused text must leave it set, as the pattern has not changed.
        Outer().previewCurrent = true;
        EXPECT_FALSE(page.CommitText(c.item, c.refused));
        EXPECT_EQ(Shown(), Strings{c.message});
        EXPECT_EQ(page.Cell(c.item), before);
        EXPECT_TRUE(Outer().previewCurrent);
        EXPECT_TRUE(page.CommitText(c.item, c.accepted));
        EXPECT_TRUE(Shown().empty());
    }
    EXPECT_EQ(Outer().hatched.border, 0);
    // One unit, the smallest size above zero, is kept and not rounded away to nothing.
    EXPECT_EQ(Outer().dot.size, 1);
    EXPECT_EQ(Outer().starBurst.number, 1);
    // The cell keeps the whole typed text while the pattern takes only the leading number, 12.
    EXPECT_TRUE(page.CommitText(P::kStarSpokes, "12 spokes"));
    EXPECT_EQ(page.Cell(P::kStarSpokes), "12 spokes");
    EXPECT_EQ(Outer().starBurst.number, 12);
    // A real change makes the drawn preview out of date, and the button to draw it again is
    // offered.
    EXPECT_FALSE(Outer().previewCurrent);
    EXPECT_TRUE(page.RegenEnabled);
}

TEST_F(SetupPagesTest, UncheckingStaggerZeroesBothOffsets)
{
    Outer().dot.row1Offset = 0;
    // One offset other than zero is enough to show the dots as staggered, even with the first row
    // at 0.
    Outer().dot.row2Offset = 254000;
    Outer().previewCurrent = true;
    auto& page = Open<CPanelVentThievPage>();
    // Set a second time, with the button cleared as well, so that the checks further down can be
    // explained only by the click and not by the opening of the page.
    Outer().previewCurrent = true;
    page.RegenEnabled = false;
    EXPECT_TRUE(page.Checked(CPanelVentThievPage::kDotStagger));
    page.ClickState(CPanelVentThievPage::kDotStagger);
    EXPECT_FALSE(page.Checked(CPanelVentThievPage::kDotStagger));
    EXPECT_EQ(Outer().dot.row1Offset, 0);
    EXPECT_EQ(Outer().dot.row2Offset, 0);
    EXPECT_EQ(page.Cell(CPanelVentThievPage::kDotRow2), FormatCoord(0));
    EXPECT_FALSE(Outer().previewCurrent);
    EXPECT_TRUE(page.RegenEnabled);
    // "Regen Preview" draws the out-of-date preview and goes off until the next change.
    page.RegenPreview();
    EXPECT_FALSE(page.RegenEnabled);
    // Checking the box again does not bring the earlier offset of 254000 back. The stagger counts
    // as on while both offsets are still zero, until something is typed.
    page.ClickState(CPanelVentThievPage::kDotStagger);
    EXPECT_TRUE(page.Checked(CPanelVentThievPage::kDotStagger));
    EXPECT_EQ(Outer().dot.row2Offset, 0);
}

// Five items act as one radio group over the pattern type, whereas each hatch line is an
// independent switch.
TEST_F(SetupPagesTest, KindsAndLinesFollowTheirStatePictures)
{
    using P = CPanelVentThievPage;
    Outer().SetPatternType(kPatternDot);
    auto& page = Open<P>();
    EXPECT_TRUE(page.SaveEnabled);
    // No pattern and the solid one have nothing to save in a file and no branch to open, so saving
    // is offered for the other three. The dot comes last because the set starts as dots, which
    // makes every click a change.
    const struct {
        int item;
        int kind;
        bool save;
    } cases[] = {{P::kNone, kPatternNone, false},
                 {P::kSolid, kPatternSolid, false},
                 {P::kHatch, kPatternHatched, true},
                 {P::kStarBurst, kPatternStarBurst, true},
                 {P::kDot, kPatternDot, true}};
    for (const auto& c : cases) {
        page.ClickState(c.item);
        EXPECT_EQ(Outer().GetPatternType(), c.kind);
        EXPECT_EQ(page.SaveEnabled, c.save);
        for (int kind : {P::kDot, P::kHatch, P::kStarBurst, P::kSolid, P::kNone}) {
            EXPECT_EQ(page.Checked(kind), kind == c.item);
            EXPECT_EQ(page.Expanded(kind), kind == c.item && kind != P::kSolid && kind != P::kNone);
        }
    }
    page.ClickState(P::kLine2);
    EXPECT_FALSE(Outer().hatched.lines[1].enabled);
    EXPECT_FALSE(page.Expanded(P::kLine2));
    page.ClickState(P::kLine2);
    EXPECT_TRUE(Outer().hatched.lines[1].enabled);
}

TEST_F(SetupPagesTest, LeavingTheDotsForAStarBurstHidesThePatternPreview)
{
    Outer().SetPatternType(kPatternDot);
    auto& page = Open<CPanelVentThievPage>();
    // The offer of a pattern preview is made when the page is shown, so the page has to be told
    // that it is.
    page.OnShowPage(true);
    EXPECT_TRUE(m_setup->PatternPreviewOffered());
    m_setup->ClickPatternPreview(true);
    ASSERT_TRUE(m_setup->InPatternPreview());
    // Taking the offer away is not enough while the preview is open; the set-up window also has to
    // leave it.
    page.ClickState(CPanelVentThievPage::kStarBurst);
    EXPECT_FALSE(m_setup->PatternPreviewOffered());
    EXPECT_FALSE(m_setup->InPatternPreview());
}

TEST_F(SetupPagesTest, ChoiceListsSetShapeMeasureAndPolarity)
{
    using P = CPanelVentThievPage;
    auto& page = Open<P>();
    const auto shape = page.BeginEdit(P::kDotShape);
    ASSERT_EQ(shape.kind, P::EditKind::Choice);
    // Only the first three shapes are compared, so the list may hold more after them. It must hold
    // at least three for this range to be valid.
    EXPECT_EQ((Strings{shape.choices.begin(), shape.choices.begin() + 3}), (Strings{"Round", "Square", "Diamond"}));
    page.CommitChoice(P::kDotShape, 1);
    EXPECT_EQ(Outer().dot.shape, 1);
    EXPECT_EQ(page.Cell(P::kDotShape), "Square");
    EXPECT_EQ(page.BeginEdit(P::kDotMeasure).choices, (Strings{"Edges", "Centers"}));
    // The list reads Edges, Centers, so index 0 turns the edge flag on.
    page.CommitChoice(P::kDotMeasure, 0);
    EXPECT_TRUE(Outer().dot.measureToEdge);
    // The cell asks about inverting while the set stores the opposite, positive: index 1, "Yes",
    // makes it false. Reading the cell back has to turn the flag round again.
    page.CommitChoice(P::kHatchInvert, 1);
    EXPECT_FALSE(Outer().hatched.positive);
    EXPECT_EQ(page.Cell(P::kHatchInvert), "Yes");
    EXPECT_EQ(page.BeginEdit(P::kHatchInvert).selected, 1);
}

TEST_F(SetupPagesTest, AStarBurstFileLoadsIntoTheStarBurst)
{
    // The set starts as dots, so the change of kind can only come from the file.
    Outer().SetPatternType(kPatternDot);
    CVTPatternStarBurst star;
    star.number = 7;
    const std::string path = Folder() + "/star.pat";
    ASSERT_TRUE(star.SaveFile(path));
    auto& page = Open<CPanelVentThievPage>();
    HeadlessUiPort().PushFileAnswer(path);
    EXPECT_TRUE(page.LoadPattern());
    EXPECT_EQ(Outer().GetPatternType(), kPatternStarBurst);
    EXPECT_EQ(Outer().starBurst.number, 7);
    EXPECT_EQ(page.Cell(CPanelVentThievPage::kStarSpokes), "7");
    EXPECT_TRUE(page.Checked(CPanelVentThievPage::kStarBurst));
    // A file no kind reads changes nothing, silently.
    const std::string junk = Folder() + "/junk.pat";
    ASSERT_TRUE(AppSettings().PutInt("x", "y", 1));  // any file write works in the folder
    {
        FILE* f = std::fopen(junk.c_str(), "w");
        // The file has to exist before it is offered, since a missing file would also fail to load
        // and prove nothing about its content.
        ASSERT_NE(f, nullptr);
        std::fputs("not a pattern\n", f);
        // Closing writes the buffered text out, so the page reads the finished file.
        std::fclose(f);
    }
    // Drops anything still queued or recorded, so that the junk file is the next answer and the
    // check for silence starts from an empty list.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushFileAnswer(junk);
    EXPECT_FALSE(page.LoadPattern());
    EXPECT_EQ(Outer().GetPatternType(), kPatternStarBurst);
    EXPECT_TRUE(Shown().empty());
}

// The clearance around negative planes is stored below zero but typed and shown above it. Typing
// 0.1 stores -254000, and the box reads as 254000 would.
TEST_F(SetupPagesTest, NegativePlaneClearanceIsKeptNegated)
{
    auto& page = Open<CPanelVentThievPage>();
    // The starting set has the top and bottom layers and no negative plane, so the control is off
    // and its box stays blank.
    EXPECT_FALSE(page.NegPlaneEnabled);
    EXPECT_FALSE(page.NegPlaneChecked);
    EXPECT_EQ(page.Edits[CPanelVentThievPage::kNegPlane], "");
    Outer().AddLayer(kPgNegLayer);
    page.UpdatePage();
    EXPECT_TRUE(page.NegPlaneEnabled);
    page.Edits[CPanelVentThievPage::kNegPlane] = "0.1";
    EXPECT_TRUE(page.CommitEdit(CPanelVentThievPage::kNegPlane));
    EXPECT_EQ(Outer().negPlaneClearance, -254000);
    EXPECT_EQ(page.Edits[CPanelVentThievPage::kNegPlane], FormatCoord(254000));
    // Refreshing reads the stored negative value again and must not let the sign through to the
    // box.
    page.UpdatePage();
    EXPECT_EQ(page.Edits[CPanelVentThievPage::kNegPlane], FormatCoord(254000));
    page.ClickNegPlane(true);
    EXPECT_TRUE(Outer().genNegPlaneClearance);
}

TEST_F(SetupPagesTest, TheEdgeLabelNamesTheBorderWhenThePanelUsesIt)
{
    // The board outline is built by the polygon operations, as the program installs them.
    SetItemPolygons(&ProgramItemPolygons());
    auto& page = Open<CPanelVentThievPage>();
    // The flag alone does not change the label: while the design has no outline the page still
    // speaks of the panel edge.
    m_working->useBorder = true;
    page.OnShowPage(true);
    EXPECT_EQ(page.EdgeLabel, "Panel edge:");
    // A closed outline on the Border layer.
    CLayer* border = m_design->GetLayer(5);
    border->Type = LT_BORDER;
    const int d = m_apertures.FindOrAddRound(2540, true);
    // The last point repeats the first, so the four draws made from neighbouring pairs close a
    // rectangle of 10 by 8 inches.
    const TPt<int> c[5] = {{0, 0}, {10 * kPgInch, 0}, {10 * kPgInch, 8 * kPgInch}, {0, 8 * kPgInch}, {0, 0}};
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(border->AddDraw(c[k], c[k + 1], d, 0, 0, 0, false));
    page.OnShowPage(true);
    EXPECT_EQ(page.EdgeLabel, "Panel border:");
    // The outline stays in the design this time, which shows that the label needs both the flag
    // and the outline.
    m_working->useBorder = false;
    page.OnShowPage(true);
    EXPECT_EQ(page.EdgeLabel, "Panel edge:");
}

TEST_F(SetupPagesTest, VentClearancesRefuseNegativesWithTheirOwnWords)
{
    using P = CPanelVentThievPage;
    auto& page = Open<P>();
    for (auto edit : {P::kEdgeClearance, P::kDataClearance, P::kNcClearance, P::kVScoreClearance}) {
        const std::string before = page.Edits[edit];
        page.Edits[edit] = "-0.1";
        EXPECT_FALSE(page.CommitEdit(edit));
        // The expected words are asked from the page by edit, so each box is held to the message
        // meant for it.
        EXPECT_EQ(Shown(), Strings{P::RefusalText(edit)});
        EXPECT_EQ(page.Edits[edit], before);
        page.Edits[edit] = "0";
        EXPECT_TRUE(page.CommitEdit(edit));
    }
    EXPECT_EQ(Outer().edgeClearance, 0);
    EXPECT_EQ(Outer().clearances.vscore, 0);
}

TEST_F(SetupPagesTest, VentDefaultsGoThroughTheSettings)
{
    using P = CPanelVentThievPage;
    // Without a negative plane layer in the set, the clearance box would be disabled and blank,
    // and there would be nothing to save from it.
    Outer().AddLayer(kPgNegLayer);
    auto& page = Open<P>();
    // The boxes are filled without a commit. Saving has to read the texts as they stand: 0.3 inch
    // becomes 762000.
    page.Edits[P::kEdgeClearance] = "0.3";
    page.Edits[P::kNegPlane] = "0.1";
    page.NegPlaneChecked = true;
    page.SaveDefaults();
    EXPECT_EQ(AppSettings().GetInt(P::kSection, "VT Edge Clearance", 0), 762000);
    // The entry holds the clearance as the set keeps it, so that a new set reads it back alike.
    EXPECT_EQ(AppSettings().GetInt(P::kSection, "VT Negative Plane Clearance", 0), -254000);
    EXPECT_EQ(AppSettings().GetInt(P::kSection, "VT Generate Negative Plane Clearance", 0), 1);
    // A set made from now on starts with the saved value, because its constructor reads the same
    // entry.
    EXPECT_EQ(CPanelLyrSet("New").negPlaneClearance, -254000);
    page.LoadDefaults();
    EXPECT_EQ(Outer().edgeClearance, 762000);
    EXPECT_EQ(Outer().negPlaneClearance, -254000);
    EXPECT_TRUE(Outer().genNegPlaneClearance);
    EXPECT_EQ(page.Edits[P::kNegPlane], FormatCoord(254000));
}

TEST_F(SetupPagesTest, WithoutALayerSetTheVentPageShowsTheDefaults)
{
    // The current set is cleared before the sets are deleted, so that it does not go on naming a
    // set that is gone.
    m_working->layerSets->ClearCurrent();
    m_working->layerSets->DeleteAll();
    auto& page = Open<CPanelVentThievPage>();
    EXPECT_FALSE(page.TreeEnabled);
    EXPECT_FALSE(page.LoadEnabled);
    // With no set to read from, the box shows a default of 508000 units, which is 0.2 inch; the
    // data clearance below is 0.3 inch.
    EXPECT_EQ(page.Edits[CPanelVentThievPage::kEdgeClearance], FormatCoord(508000));
    EXPECT_EQ(page.Edits[CPanelVentThievPage::kDataClearance], FormatCoord(762000));
    EXPECT_EQ(page.Edits[CPanelVentThievPage::kNegPlane], FormatCoord(-762000));
    page.Edits[CPanelVentThievPage::kEdgeClearance] = "-1";
    EXPECT_FALSE(page.CommitEdit(CPanelVentThievPage::kEdgeClearance));
    // As there is no set to write to, the commit fails without a word, even for a value that would
    // otherwise bring a message.
    EXPECT_TRUE(Shown().empty());
}

// ---------------------------------------------------------------------------------------
// Robber Bars page

TEST_F(SetupPagesTest, RobberBarLengthsRefuseNegativesAndTakeZero)
{
    using P = CPanelRobberBarPage;
    auto& page = Open<P>();
    // Two of the lengths are fields of the set itself and three sit in its robber bar clearances.
    // In each row exactly one of the two member pointers is filled in.
    const struct {
        P::Edit edit;
        const char* message;
        int CPanelLyrSet::*plain;
        int tagPATTERNCLEARANCES::*clearance;
    } cases[] = {
        {P::kWidth, "Robber bar width is invalid, restored to original value.", &CPanelLyrSet::rbWidth, nullptr},
        {P::kClearance, "Robber bar clearance is invalid, restored to original value.", &CPanelLyrSet::rbClearance,
         nullptr},
        {P::kDataClearance, "Robber bar clearance is invalid, restored to original value.", nullptr,
         &tagPATTERNCLEARANCES::data},
        {P::kNcClearance, "Robber bar NC clearance is invalid, restored to original value.", nullptr,
         &tagPATTERNCLEARANCES::nc},
        {P::kVScoreClearance, "Robber bar V-Score clearance is invalid, restored to original value.", nullptr,
         &tagPATTERNCLEARANCES::vscore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Reads the field through whichever member pointer the row has, and does so at each call,
        // so the same expression gives the value before and after.
        auto field = [&]() -> int { return c.plain ? Outer().*c.plain : Outer().rbClearances.*c.clearance; };
        const int before = field();
        page.Edits[c.edit] = "-1";
        EXPECT_FALSE(page.CommitEdit(c.edit));
        EXPECT_EQ(Shown(), Strings{c.message});
        // The box is rewritten from the stored length, so the refused "-1" does not remain
        // visible.
        EXPECT_EQ(page.Edits[c.edit], FormatCoord(before));
        EXPECT_EQ(field(), before);
        page.Edits[c.edit] = "0";
        EXPECT_TRUE(page.CommitEdit(c.edit));
        EXPECT_EQ(field(), 0);
    }
}

TEST_F(SetupPagesTest, RobberBarEdgesGoThroughTheSettingsAsBits)
{
    using P = CPanelRobberBarPage;
    auto& page = Open<P>();
    // The first box has no bit in the saved number. The last two edges alone give 4 + 8 = 12, and
    // all four edges give 1 + 2 + 4 + 8 = 15.
    page.Boxes = {false, false, false, true, true};
    page.SaveDefaults();
    EXPECT_EQ(AppSettings().GetInt(P::kSection, P::kEdgesEntry, 0), 12);
    page.Boxes = {false, true, true, true, true};
    page.SaveDefaults();
    EXPECT_EQ(AppSettings().GetInt(P::kSection, P::kEdgesEntry, 0), 15);

    // 5 is 1 + 4, so two edges are switched on, left and top, and the boxes of the other two are
    // cleared.
    AppSettings().PutInt(P::kSection, P::kEdgesEntry, 5);
    AppSettings().PutInt(P::kSection, "RB Width", 254000);
    page.LoadDefaults();
    EXPECT_TRUE(page.Boxes[P::kLeft]);
    EXPECT_FALSE(page.Boxes[P::kRight]);
    EXPECT_TRUE(page.Boxes[P::kTop]);
    EXPECT_FALSE(page.Boxes[P::kBottom]);
    // The set keeps its own edges until a box is clicked; the lengths it takes at once.
    EXPECT_TRUE(Outer().right && Outer().bottom);
    EXPECT_EQ(Outer().rbWidth, 254000);
    EXPECT_EQ(page.Edits[P::kWidth], FormatCoord(254000));
}

TEST_F(SetupPagesTest, RobberBarBoxesRedrawEveryClick)
{
    using P = CPanelRobberBarPage;
    auto& page = Open<P>();
    // Lets the idle work left over from opening the page run first, so that the count taken below
    // starts clean.
    m_setup->OnIdle();
    const bool before = Outer().top;
    const int start = m_refreshes;
    page.ClickBox(P::kTop, !before);
    page.ClickBox(P::kTop, before);
    EXPECT_EQ(Outer().top, before);
    // The second click undoes the first, so comparing the state before and after would find
    // nothing to redraw. Each click must ask for it all the same; more than two requests are
    // allowed.
    EXPECT_GE(m_refreshes - start, 2);
    page.ClickBox(P::kAddBar, true);
    EXPECT_TRUE(Outer().robberBar);
}

TEST_F(SetupPagesTest, RobberBarPageFollowsTheChosenLayerSet)
{
    using P = CPanelRobberBarPage;
    CPanelLyrSet& inner = m_working->layerSets->Append(std::make_unique<CPanelLyrSet>("Inner"));
    // A width unlike the one in the first set, so that the box shows which of the two sets it was
    // filled from.
    inner.rbWidth = 1000;
    auto& page = Open<P>();
    EXPECT_EQ(page.LayerSets.lines, (Strings{"Outer", "Inner"}));
    EXPECT_EQ(page.LayerSets.selected, 0);
    page.SelectLayerSetRow(1);
    EXPECT_EQ(m_working->layerSets->GetCurrent(), &inner);
    EXPECT_EQ(page.Edits[P::kWidth], FormatCoord(1000));
}

// Either layer set page chooses and defines its sets through the same two steps.
TEST_F(SetupPagesTest, ChoosingAPageLayerSetTellsWhetherTheCurrentSetChanged)
{
    CPanelLyrSet& inner = m_working->layerSets->Append(std::make_unique<CPanelLyrSet>("Inner"));
    auto& page = Open<CPanelRobberBarPage>();
    ASSERT_EQ(page.LayerSets.lines, (Strings{"Outer", "Inner"}));
    // The rows run in order, and each starts from the set that the one before left current. Row 2
    // is one past the two lines, and -1 stands for no line.
    const struct {
        int row;
        std::optional<bool> changed;
        const CPanelLyrSet* current;
    } cases[] = {
        {-1, std::nullopt, &Outer()}, {2, std::nullopt, &Outer()}, {0, false, &Outer()},
        {1, true, &inner},            {1, false, &inner},          {0, true, &Outer()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const int before = page.LayerSets.selected;
        EXPECT_EQ(ChoosePageLayerSet(page, page.LayerSets, c.row), c.changed);
        EXPECT_EQ(m_working->layerSets->GetCurrent(), c.current);
        // A row that cannot be chosen must leave the selection in the list alone as well.
        EXPECT_EQ(page.LayerSets.selected, c.changed.has_value() ? c.row : before);
    }
    CPanelRobberBarPage lone;
    // The list is given a line so that row 0 is valid, which leaves the missing owner as the only
    // reason for the empty answer.
    lone.LayerSets.lines = {"Inner"};
    EXPECT_EQ(ChoosePageLayerSet(lone, lone.LayerSets, 0), std::nullopt) << "no owner";
    EXPECT_EQ(m_working->layerSets->GetCurrent(), &Outer());
}

TEST_F(SetupPagesTest, DefiningPageLayerSetsTellsWhetherTheCurrentSetIsAnother)
{
    m_working->layerSets->Append(std::make_unique<CPanelLyrSet>("Inner"));
    auto& page = Open<CPanelRobberBarPage>();
    EXPECT_EQ(DefinePageLayerSets(page), std::nullopt) << "cancelled";
    m_windows.layerSets = [](CPanelLyrSetDlg&) { return true; };
    // An empty optional is not equal to false, so this check tells a window closed with OK but
    // without change from a cancelled one.
    EXPECT_EQ(DefinePageLayerSets(page), false);
    // Deletes the first set, which is the current one, so another set has to take its place and
    // the answer is true.
    m_windows.layerSets = [](CPanelLyrSetDlg& dialog) {
        dialog.Select(CPanelLyrSetDlg::tagTreePos{0, -1});
        return dialog.DeleteLayerSet();
    };
    EXPECT_EQ(DefinePageLayerSets(page), true);
    ASSERT_EQ(m_working->layerSets->GetCount(), 1);
    // Taking the whole list away checks that one is made for the window to work on. No other set
    // becomes current by that, hence false.
    m_working->layerSets.reset();
    m_windows.layerSets = [](CPanelLyrSetDlg&) { return true; };
    EXPECT_EQ(DefinePageLayerSets(page), false);
    EXPECT_NE(m_working->layerSets, nullptr) << "a list made for the window";
    CPanelRobberBarPage lone;
    EXPECT_EQ(DefinePageLayerSets(lone), std::nullopt) << "no owner";
}

// ---------------------------------------------------------------------------------------
// Panel Layer Set Setup

class LayerSetDialogTest : public SetupPagesTest {
protected:
    // Opens the window at its first use, so a test can still change the sets beforehand. After
    // m_dialog is reset the next call opens a new window from the sets as they then are, which is
    // how the tests play Cancel and reopening.
    CPanelLyrSetDlg& Dialog()
    {
        if (!m_dialog) {
            m_dialog = std::make_unique<CPanelLyrSetDlg>(*m_working->layerSets, *m_design);
            m_dialog->OnInitDialog();
        }
        return *m_dialog;
    }
    // Looks a layer up by its text at every call, because rows come and go with each drop and an
    // index kept from earlier may point at another layer. Returns -1 when the layer is not listed.
    int Row(const std::string& text)
    {
        const auto& rows = Dialog().Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].text == text)
                return static_cast<int>(i);
        return -1;
    }
    // Texts of the layers under one set, in tree order. The index is not checked, so the set must
    // exist.
    Strings Layers(int root)
    {
        Strings out;
        for (const auto& line : Dialog().Roots()[static_cast<std::size_t>(root)].layers)
            out.push_back(line.text);
        return out;
    }
    std::unique_ptr<CPanelLyrSetDlg> m_dialog;
};

TEST_F(LayerSetDialogTest, CopperLeavesTheListAndOtherTypesStay)
{
    // Empties the first set so that its copper layers are free and listed again when the window
    // opens.
    m_working->layerSets->GetAt(0)->ClearLayers();
    HeadlessUiPort().PushStringAnswer("Second");
    ASSERT_TRUE(Dialog().NewLayerSet());
    ASSERT_GE(Row("1 Top"), 0);
    EXPECT_TRUE(Dialog().DropRowOnTree(Row("1 Top"), CPanelLyrSetDlg::tagTreePos{0, -1}));
    // A copper layer can belong to one set only, so it is no longer on offer once it has been
    // dropped.
    EXPECT_EQ(Row("1 Top"), -1);
    EXPECT_TRUE(Dialog().DropRowOnTree(Row("2 Silk Top"), CPanelLyrSetDlg::tagTreePos{0, -1}));
    EXPECT_GE(Row("2 Silk Top"), 0);
    // The silk layer is already in the first set and is still accepted by the second.
    EXPECT_TRUE(Dialog().DropRowOnTree(Row("2 Silk Top"), CPanelLyrSetDlg::tagTreePos{1, -1}));
    EXPECT_EQ(Layers(0), (Strings{"1 Top", "2 Silk Top"}));
    EXPECT_EQ(Layers(1), (Strings{"2 Silk Top"}));
    Dialog().OnOK();
    ASSERT_EQ(m_working->layerSets->GetCount(), 2);
    EXPECT_EQ(m_working->layerSets->GetAt(0)->Layers(), (std::vector<int>{kPgTopLayer, kPgSilkLayer}));
    EXPECT_EQ(m_working->layerSets->GetAt(1)->Layers(), (std::vector<int>{kPgSilkLayer}));
}

TEST_F(LayerSetDialogTest, DropsInsertBeforeALayerAppendOnANameAndMissElsewhere)
{
    ASSERT_EQ(Layers(0), (Strings{"1 Top", "3 Bottom"}));
    // Dropping on layer 1 of the set puts the new layer in its place and moves the rest down: Top,
    // Bottom becomes Top, Plane, Bottom.
    EXPECT_TRUE(Dialog().DropRowOnTree(Row("4 Plane"), CPanelLyrSetDlg::tagTreePos{0, 1}));
    EXPECT_EQ(Layers(0), (Strings{"1 Top", "4 Plane", "3 Bottom"}));
    EXPECT_EQ(Dialog().Selected(), (CPanelLyrSetDlg::tagTreePos{0, 1}));
    // An empty position means the drop hit nothing in the tree, and it is refused without changing
    // a set.
    EXPECT_FALSE(Dialog().DropRowOnTree(Row("2 Silk Top"), std::nullopt));
    EXPECT_TRUE(Dialog().DropRowOnTree(Row("2 Silk Top"), CPanelLyrSetDlg::tagTreePos{0, -1}));
    EXPECT_EQ(Layers(0).back(), "2 Silk Top");
    // A set's name does not drag; its layer moves to the front.
    EXPECT_FALSE(Dialog().CanDragTreeItem({0, -1}));
    // Bottom at position 2 is dropped on position 0 and goes in front of Top.
    EXPECT_TRUE(Dialog().DropTreeItemOnTree({0, 2}, CPanelLyrSetDlg::tagTreePos{0, 0}));
    EXPECT_EQ(Layers(0), (Strings{"3 Bottom", "1 Top", "4 Plane", "2 Silk Top"}));
    // Moving down, the target is counted before the layer is taken out: position 3 is Silk Top,
    // and Bottom ends up right in front of it, at position 2.
    EXPECT_TRUE(Dialog().DropTreeItemOnTree({0, 0}, CPanelLyrSetDlg::tagTreePos{0, 3}));
    EXPECT_EQ(Layers(0), (Strings{"1 Top", "4 Plane", "3 Bottom", "2 Silk Top"}));
    // Back on the list, the layer leaves its set.
    EXPECT_TRUE(Dialog().DropTreeItemOnList({0, 0}));
    EXPECT_GE(Row("1 Top"), 0);
    Dialog().OnOK();
    // The tree stood at Plane, Bottom, Silk Top, yet the set holds 1, 2, 3. The order of layers in
    // the tree is not kept at OK; the set lists them by index.
    EXPECT_EQ(Outer().Layers(), (std::vector<int>{kPgSilkLayer, kPgBottomLayer, kPgNegLayer}));
}

TEST_F(LayerSetDialogTest, DeletingASetWaitsForOk)
{
    Outer().robberBar = true;
    // With a layer selected, and not the name of its set, there is no set to delete and the call
    // is refused.
    Dialog().Select(CPanelLyrSetDlg::tagTreePos{0, 0});
    EXPECT_FALSE(Dialog().DeleteLayerSet());
    Dialog().Select(CPanelLyrSetDlg::tagTreePos{0, -1});
    EXPECT_TRUE(Dialog().DeleteLayerSet());
    EXPECT_TRUE(Dialog().Roots().empty());
    // The copper of the deleted set is free again, so it returns to the list at once, before any
    // OK.
    EXPECT_GE(Row("1 Top"), 0);
    // Cancel: the dialog goes without OnOK.
    m_dialog.reset();
    ASSERT_EQ(m_working->layerSets->GetCount(), 1);
    EXPECT_TRUE(Outer().robberBar);
    // The new window is built from the unchanged sets, so the set deleted and then abandoned is
    // there to be deleted again.
    Dialog().Select(CPanelLyrSetDlg::tagTreePos{0, -1});
    Dialog().DeleteLayerSet();
    Dialog().OnOK();
    EXPECT_EQ(m_working->layerSets->GetCount(), 0);
}

TEST_F(LayerSetDialogTest, ANewSetNamedLikeAnOldOneTakesItsSettings)
{
    Outer().rbWidth = 4321;
    Dialog().Select(CPanelLyrSetDlg::tagTreePos{0, -1});
    Dialog().DeleteLayerSet();
    // Blanks are taken out of the name, inside it as well as around it, leaving "outer". That
    // still matches the old "Outer", because case does not count in the comparison.
    HeadlessUiPort().PushStringAnswer(" ou ter ");
    ASSERT_TRUE(Dialog().NewLayerSet());
    EXPECT_EQ(Dialog().Roots()[0].name, "outer");
    // A second set with a matching name gets no share: the settings of the old set go to the first
    // one that claims them.
    HeadlessUiPort().PushStringAnswer("OUTER");
    ASSERT_TRUE(Dialog().NewLayerSet());
    Dialog().OnOK();
    ASSERT_EQ(m_working->layerSets->GetCount(), 2);
    EXPECT_EQ(m_working->layerSets->GetAt(0)->rbWidth, 4321);
    EXPECT_NE(m_working->layerSets->GetAt(1)->rbWidth, 4321);
    // Only the settings are carried over. The layers of the deleted set are not, and the new set
    // stays empty until layers are dropped on it.
    EXPECT_TRUE(m_working->layerSets->GetAt(0)->Layers().empty());
}

TEST_F(LayerSetDialogTest, ABlankNameIsRefused)
{
    for (const char* typed : {"", "  ", "\t"}) {
        HeadlessUiPort().PushStringAnswer(typed);
        EXPECT_FALSE(Dialog().NewLayerSet()) << '"' << typed << '"';
        EXPECT_EQ(Shown(), Strings{CPanelLyrSetDlg::kEmptyNameMessage});
    }
    EXPECT_EQ(Dialog().Roots().size(), 1u);
    // No answer at all means the question was cancelled, which ends quietly, whereas an empty
    // answer brings the message.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_FALSE(Dialog().NewLayerSet());
    EXPECT_TRUE(Shown().empty());
    // Every set written reads back.
    Dialog().OnOK();
    std::string text;
    // Writes the sets to text and reads them into an empty list, where the same number must
    // arrive.
    m_working->layerSets->Write(text, m_design.get());
    CPanelLyrSetList back;
    EXPECT_TRUE(back.Read(text, &m_apertures));
    EXPECT_EQ(back.GetCount(), m_working->layerSets->GetCount());
}

TEST_F(LayerSetDialogTest, EmptyLayersHideAndTheChoiceIsKeptOnlyAtOk)
{
    EXPECT_TRUE(Dialog().ShowEmptyLayers());
    EXPECT_GE(Row("5 Drill"), 0);
    Dialog().SetShowEmptyLayers(false);
    // Drill is the one prepared layer without a flash, so it is the one that disappears, while
    // Silk Top stays.
    EXPECT_EQ(Row("5 Drill"), -1);
    EXPECT_GE(Row("2 Silk Top"), 0);
    // The window goes without OK, so the changed choice is lost and the next window shows empty
    // layers again.
    m_dialog.reset();
    EXPECT_TRUE(Dialog().ShowEmptyLayers());
    Dialog().SetShowEmptyLayers(false);
    Dialog().OnOK();
    m_dialog.reset();
    // After OK the choice outlives the window and is found by the next one.
    EXPECT_FALSE(Dialog().ShowEmptyLayers());
}

TEST_F(SetupPagesTest, DefineLayerSetsFromThePagesRunsTheWindow)
{
    CPanelLyrSet& inner = m_working->layerSets->Append(std::make_unique<CPanelLyrSet>("Inner"));
    (void)inner;
    auto& page = Open<CPanelVentThievPage>();
    Outer().previewCurrent = true;
    // Deletes the first set, "Outer", which the page is showing at that moment, so the page has to
    // refill its list and move to another set.
    m_windows.layerSets = [](CPanelLyrSetDlg& dialog) {
        dialog.Select(CPanelLyrSetDlg::tagTreePos{0, -1});
        return dialog.DeleteLayerSet();
    };
    page.DefineLayerSets();
    ASSERT_EQ(m_working->layerSets->GetCount(), 1);
    EXPECT_EQ(page.LayerSets.lines, Strings{"Inner"});
    // With the current set gone the first becomes current.
    EXPECT_EQ(m_working->layerSets->GetCurrent(), m_working->layerSets->GetAt(0));
    // With no steps set the window answers Cancel, and the remaining set must survive that.
    m_windows.layerSets = nullptr;
    page.DefineLayerSets();
    EXPECT_EQ(m_working->layerSets->GetCount(), 1);
}

}  // namespace
