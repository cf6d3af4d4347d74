// The "Advanced Panelization" set-up headless: its information rows, its preview's home
// rectangle, zoom, drag and scroll, the menu on a copy, the pattern preview's check box across
// tab changes, Cancel giving back everything the set-up touched, and image names resolved
// against the set-up's own folder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignExtents.h"
#include "model/DesignLayers.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelDataDlg.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelPreview.h"
#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"
#include "panel/VTPattern.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/FakeImageDesigns.h"
#include "support/TempFolder.h"

namespace {

// A page that only says its kind and counts its refreshes; the Image page fills its list as the
// real one does, which selects the first shown image.
class KindPage final : public CTabDialog {
public:
    explicit KindPage(int kind) : m_kind(kind) {}
    void UpdatePage() override
    {
        ++refreshes;
        // The owner is tested first because the list is filled through it. The other kinds skip
        // this branch, so their list stays empty.
        if (m_kind == kPageKindImage && Owner())
            Owner()->FillImageList(list);
    }
    CPageList list;
    int GetPageKind() const override { return m_kind; }
    int refreshes = 0;

private:
    int m_kind;
};

// The order of the kinds fixes the tab numbers the tests use: Panel is 0, Image 1, Layout 2,
// Optimize 3, RobberBars 4 and VentThiev 5. Moving an entry would make SelectTab(4) and
// SelectTab(5) open different pages.
std::vector<std::unique_ptr<CTabDialog>> AllKinds()
{
    std::vector<std::unique_ptr<CTabDialog>> pages;
    for (int kind : {kPageKindPanel, kPageKindImage, kPageKindLayout, kPageKindOptimize, kPageKindRobberBars,
                     kPageKindVentThiev})
        pages.push_back(std::make_unique<KindPage>(kind));
    return pages;
}

// Looks at the rows given but not at their children, so a nested row takes one call per level. The
// first match wins. The result points into the vector passed in and is good only while that vector
// lives unchanged; null means no row has the name.
const CPanelInfoRow* Row(const std::vector<CPanelInfoRow>& rows, const std::string& name)
{
    for (const CPanelInfoRow& row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

// Gathers the codes in ascending order, kLastHiddenDCode included, so two snapshots of the same
// list can be compared directly with ==.
std::vector<int> DefinedCodes(const CApertureList& list)
{
    std::vector<int> codes;
    for (int d = 0; d <= kLastHiddenDCode; ++d)
        if (list.IsDefined(d, true))
            codes.push_back(d);
    return codes;
}

// Holds two layer tables with an aperture list each: m_design is the panel being set up, m_image
// stands in for the design of an image file. SetUp leaves the design without blocks; a test adds
// images first and then calls Open, which takes the working copy from the design as it is at that
// moment.
class PanelSetupDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetImageDesigns(&m_images);
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        // Layers 0 and 1 alone are given a type here. The Cancel test relies on layer 4 still
        // being LT_UNDEFINED.
        m_design->GetLayer(0)->Type = LT_TOP;
        m_design->GetLayer(1)->Type = LT_BOTTOM;
        m_apertures.SetShape(10, ApShapeRound, 10000, 10000, ApTypeThruHole, -1);
        m_image = std::make_unique<CLayerTable>(&m_imageApertures);
        m_image->Reset(0);
        m_image->InitAllLayers(false);
        m_image->GetLayer(0)->Type = LT_TOP;
        m_imageApertures.SetShape(10, ApShapeRound, 10000, 10000, ApTypeThruHole, -1);
        // One diagonal draw is the whole content of the image. It runs through the origin from
        // corner to corner, so the image is symmetric about its insertion point and mirroring it
        // leaves its box in place.
        m_image->GetLayer(0)->AddDraw(TPt<int>(-500000, -500000), TPt<int>(500000, 500000), 10, 0, 0, 0, false);
        m_images.table = m_image.get();
    }
    void TearDown() override
    {
        // The dialog goes first because it was built on references to both the working copy and
        // the design. The blocks are deleted while the design's table still exists, and the table
        // itself goes after them.
        m_dialog.reset();
        m_working.reset();
        m_design->DeleteAllBlocks(0);
        m_design.reset();
        m_image.reset();
        ResetSession();
        // The ports were given the address of m_images and of the layer table's adapter. The
        // fixture's members are destroyed after TearDown, so the pointers are cleared here to keep
        // them from dangling into the next test.
        SetImageDesigns(nullptr);
        SetDesignLayers(nullptr);
        HeadlessUiPort().Clear();
    }

    // A one-inch board image at the points; Manual, or laid out by the layout kind given.
    CPanelBlock* AddImage(const std::vector<TPt<int>>& at, const std::string& name, int layoutType = LAYOUT_MANUAL)
    {
        // The block is created with plain new and never deleted here: it is registered with the
        // design, and TearDown empties the design with DeleteAllBlocks.
        auto* block = new CPanelBlock(m_design.get());
        block->GetImage().FileName = name;
        m_design->RegisterBlock(block);
        EXPECT_TRUE(m_images.LoadInto(*block, *m_image));
        CImageLyr l;
        l.number = 0;
        l.type = LT_TOP;
        l.extents = TRct<int>(-500000, -500000, 500000, 500000);
        block->GetImage().LayerMap.Add(l);
        block->SetLayerMapping(0, 0);
        // The type is manual while the points are entered, and the wanted type is set after the
        // loop. Every point is recorded twice, as a manual location of the image and as an
        // instance in the design, so both sides agree on where the copies are.
        block->GetImage().Layout.Type = LAYOUT_MANUAL;
        for (const TPt<int>& p : at) {
            block->GetImage().Layout.AddManualLocation(p, 0, false);
            m_design->AddInstance(block, CTransform(p, 0), p);
        }
        block->GetImage().Layout.Type = layoutType;
        return block;
    }
    // The command's working copy and the set-up over it, opened with a page of every kind.
    CPanelSetupDlg& Open(std::string base = {})
    {
        // LoadFrom needs panel data to read, so a design without any gets a fresh record first.
        // Data that is already there is kept.
        if (!GetPanelData(*m_design))
            SetPanelData(*m_design, std::make_unique<CPanelData>(m_design.get()));
        m_working = std::make_unique<CPanelData>();
        m_working->LoadFrom(*GetPanelData(*m_design), *m_design);
        m_dialog = std::make_unique<CPanelSetupDlg>(*m_working, *m_design, std::move(base));
        m_dialog->OnInitDialog(AllKinds());
        // The preview is built on the first idle, not by OnInitDialog. Without this call the tests
        // would meet an unbuilt preview with its default home rectangle.
        m_dialog->OnIdle();
        return *m_dialog;
    }
    // Needs Open to have run, and does not check the index. It returns the image of the working
    // copy, not the one in the design's block.
    CPanelImage& Image(int i) { return *(*m_working->Images())[static_cast<std::size_t>(i)]; }
    // One image laid out as a row of computed copies, the set-up open over it, its preview built.
    CPanelImage& OpenWithCopies(int copies)
    {
        // The image enters the design with one manual location. The layout is switched to computed
        // copies only after opening, in the working copy, so UpdatePreview has to run before
        // Layout.Locations holds the new copies.
        AddImage({TPt<int>(2540000, 2540000)}, "board.pxd");
        Open();
        CPanelImage& image = Image(0);
        image.Layout.Type = LAYOUT_NUM_COPIES;
        image.Layout.CopiesX = copies;
        image.Layout.CopiesY = 1;
        m_dialog->UpdatePreview();
        return image;
    }

    // Members are destroyed in reverse order of declaration. The aperture lists stand before the
    // layer tables that were given their addresses, and so outlive them even if a test ends early.
    pxtest::TempFolder m_folder{"panel_setup_dlg"};
    CApertureList m_apertures{false};
    CApertureList m_imageApertures{false};
    CFakeImageDesigns m_images;
    std::unique_ptr<CLayerTable> m_design;
    std::unique_ptr<CLayerTable> m_image;
    std::unique_ptr<CPanelData> m_working;
    std::unique_ptr<CPanelSetupDlg> m_dialog;
};

}  // namespace

// With no images the "Images" root is left out altogether instead of being shown empty, while the
// utilization row stays and reads 0.0%.
TEST_F(PanelSetupDlgTest, ADesignWithoutImagesHasNoImagesRootAndNoUtilization)
{
    CPanelSetupDlg& dialog = Open();
    EXPECT_EQ(Row(dialog.InfoRows(), "Images"), nullptr);
    const CPanelInfoRow* panel = Row(dialog.InfoRows(), "Panel Information");
    ASSERT_NE(panel, nullptr);
    const CPanelInfoRow* total = Row(panel->children, "Total Utilization");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->value, "0.0%");
    EXPECT_EQ(dialog.SelectedImageText(), "None");
}

// Two blocks, the first placed twice, give two image rows and a count of 2 on the first. The
// number in "Image 2 Location" starts from 1, so it names the second point.
TEST_F(PanelSetupDlgTest, InformationRowsOfEachShownImage)
{
    AddImage({TPt<int>(2540000, 2540000), TPt<int>(7620000, 2540000)}, "left.pxd");
    AddImage({TPt<int>(2540000, 7620000)}, "right.pxd");
    CPanelSetupDlg& dialog = Open();
    const CPanelInfoRow* images = Row(dialog.InfoRows(), "Images");
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->children.size(), 2u);
    const CPanelInfoRow& left = images->children[0];
    EXPECT_EQ(left.name, "left.pxd");
    ASSERT_NE(Row(left.children, "Count"), nullptr);
    EXPECT_EQ(Row(left.children, "Count")->value, "2");
    const CPanelInfoRow* second = Row(left.children, "Image 2 Location");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->expanded);
    ASSERT_NE(Row(second->children, "Mirrored"), nullptr);
    EXPECT_EQ(Row(second->children, "Mirrored")->value, "No");
    const CPanelInfoRow* edges = Row(left.children, "Panel Edge Spacing");
    ASSERT_NE(edges, nullptr);
    EXPECT_FALSE(edges->expanded);
    ASSERT_EQ(edges->children.size(), 4u);
}

TEST_F(PanelSetupDlgTest, CopyToClipboardSkipsTheRowsOfACollapsedRoot)
{
    AddImage({TPt<int>(2540000, 2540000)}, "board.pxd");
    CPanelSetupDlg& dialog = Open();
    // Collapsing is done before copying because the clipboard text follows what is visible. The
    // root's own line must still be there while the rows under it are gone.
    dialog.SetImagesExpanded(false);
    ASSERT_TRUE(dialog.CopyInfoToClipboard());
    const std::string text = WindowSide().ClipboardText();
    EXPECT_EQ(text.rfind("Panel Information:\r\nSize = ", 0), 0u) << text;
    EXPECT_NE(text.find("Total Utilization = "), std::string::npos);
    EXPECT_NE(text.find("Images:\r\n"), std::string::npos) << "the collapsed root itself is a visible row";
    EXPECT_EQ(text.find("board.pxd"), std::string::npos) << text;
    dialog.SetImagesExpanded(true);
    // Opening the root brings back the image's heading but not what lies in its collapsed location
    // rows, which is why "Angle" must still be absent.
    EXPECT_NE(dialog.InfoClipboardText().find("board.pxd:\r\n"), std::string::npos);
    EXPECT_EQ(dialog.InfoClipboardText().find("Angle = "), std::string::npos) << "locations start collapsed";
}

TEST_F(PanelSetupDlgTest, HomeRectangleOfAnEmptyAndOfABuiltPreview)
{
    // The steps of Open are repeated here without its OnIdle, so that the state before the first
    // idle can be seen.
    if (!GetPanelData(*m_design))
        SetPanelData(*m_design, std::make_unique<CPanelData>(m_design.get()));
    m_working = std::make_unique<CPanelData>();
    m_working->LoadFrom(*GetPanelData(*m_design), *m_design);
    m_dialog = std::make_unique<CPanelSetupDlg>(*m_working, *m_design);
    m_dialog->OnInitDialog(AllKinds());
    // Until the first idle nothing is built: the one-inch square.
    m_dialog->Preview().Rebuild(false);
    EXPECT_EQ(m_dialog->Preview().Home(), TRct<int>(0, 0, kPreviewEmptyHome, kPreviewEmptyHome));

    m_working->sizeX = 10000000;
    m_working->sizeY = 5000000;
    m_working->createBorder = true;
    m_dialog->OnIdle();
    const CPanelPreview& preview = m_dialog->Preview();
    TRct<int> u = preview.DrawLayer()->GetExtents(false);
    const TRct<int> marks = preview.MarksLayer()->GetExtents(false);
    // The expected home is the union of the drawn layer and the marks, grown on all four sides by
    // 5% of the shorter side. A union of 10000000 by 5000000 would grow by 250000 each way, not by
    // 500000 in x.
    u = TRct<int>(std::min(u.x1, marks.x1), std::min(u.y1, marks.y1), std::max(u.x2, marks.x2), std::max(u.y2, marks.y2));
    const int grow = static_cast<int>(std::llround(0.05 * std::min(u.Width(), u.Height())));
    EXPECT_EQ(preview.Home(), TRct<int>(u.x1 - grow, u.y1 - grow, u.x2 + grow, u.y2 + grow));
    EXPECT_EQ(preview.View(), preview.Home());
}

TEST_F(PanelSetupDlgTest, ZoomingInStopsAtTheZoomLimit)
{
    CPanelSetupDlg& dialog = Open();
    CPanelPreview& preview = dialog.Preview();
    const int limit = ZoomLimitDbUnits();
    int steps = 0;
    // The count of 1000 is there to end the loop if zooming in were never refused; the assertion
    // after it then fails the test instead of letting it hang.
    while (preview.ZoomInAt(50, 50, 100, 100) && steps < 1000)
        ++steps;
    ASSERT_LT(steps, 1000);
    EXPECT_GT(steps, 0);
    const TRct<int> last = preview.View();
    EXPECT_GE(last.Width(), limit);
    EXPECT_GE(last.Height(), limit);
    // One step is taken to cut a tenth of the longer side off each edge, so a square view 1000
    // wide would become 800. The view reached must still be within the limit, and the next one
    // must fall below it.
    const int f = std::max(last.Width(), last.Height()) / 10;
    EXPECT_LT(last.Width() - 2 * f, limit) << "one more step would pass the limit";
    EXPECT_FALSE(preview.ZoomInAt(50, 50, 100, 100));
    EXPECT_EQ(preview.View(), last);
    // Zooming out has no limit and Home gives the whole preview back.
    EXPECT_TRUE(preview.ZoomOutAt(50, 50, 100, 100));
    EXPECT_GT(preview.View().Width(), last.Width());
    preview.GoHome();
    EXPECT_EQ(preview.View(), preview.Home());
}

TEST_F(PanelSetupDlgTest, ARubberBandZoomsOnlyAfterTheDragTime)
{
    CPanelSetupDlg& dialog = Open();
    CPanelPreview& preview = dialog.Preview();
    const TRct<int> home = preview.View();
    // The band is dragged from upper left to lower right, so its y values come in falling order.
    // The view expected from it has its corners sorted: (1000000, 1000000) to (3000000, 2000000).
    const TPt<int> a(1000000, 2000000), b(3000000, 1000000);
    struct Case {
        int ms;
        TPt<int> to;
        bool zooms;
    };
    // The three cases sit on the edges of the rule: 499 ms is too short, 500 ms is just enough,
    // and a band without any size is refused even after 500 ms.
    for (const Case& c : {Case{499, b, false}, Case{500, a, false}, Case{500, b, true}}) {
        // An accepted band changes the view, so it is put back to the home rectangle before each
        // case.
        preview.SetView(home);
        EXPECT_EQ(preview.ZoomToBand(a, c.to, c.ms), c.zooms) << c.ms;
        EXPECT_EQ(preview.View(), c.zooms ? TRct<int>(1000000, 1000000, 3000000, 2000000) : home) << c.ms;
    }
}

TEST_F(PanelSetupDlgTest, PanAndScrollKeepTheViewInsideTheHomeRectangle)
{
    CPanelSetupDlg& dialog = Open();
    CPanelPreview& preview = dialog.Preview();
    const TRct<int> home = preview.Home();
    EXPECT_EQ(preview.ScrollBar(true).min, preview.ScrollBar(true).max) << "a whole view hides the bars";
    const TRct<int> half(home.x1, home.y1, home.x1 + home.Width() / 2, home.y1 + home.Height() / 2);
    preview.SetView(half);
    // The bar works in design coordinates: its range is the home rectangle, its page the width of
    // the view and its position the view's left edge.
    const tagPreviewScrollBar bar = preview.ScrollBar(true);
    EXPECT_EQ(bar.min, home.x1);
    EXPECT_EQ(bar.max, home.x2);
    EXPECT_EQ(bar.page, half.Width());
    EXPECT_EQ(bar.pos, half.x1);
    // Far beyond the right edge: the view stops on it, its size kept.
    preview.PanTo(TPt<int>(home.x2 + 100000000, home.y1));
    EXPECT_EQ(preview.View().x2, home.x2);
    EXPECT_EQ(preview.View().y1, home.y1);
    EXPECT_EQ(preview.View().Width(), half.Width());
    preview.Scroll(true, kScrollToStart);
    EXPECT_EQ(preview.View().x1, home.x1);
    // Two lines back follow one line ahead. The first returns the view to the left edge, and the
    // second would carry it past and has to be stopped.
    const int line = half.Width() / 20;
    preview.Scroll(true, kScrollLineAhead);
    EXPECT_EQ(preview.View().x1, home.x1 + line);
    preview.Scroll(true, kScrollLineBack);
    preview.Scroll(true, kScrollLineBack);
    EXPECT_EQ(preview.View().x1, home.x1) << "the left edge stays on the home rectangle";
    // The vertical bar counts from the top.
    preview.Scroll(false, kScrollThumb, home.y1);
    // A thumb at the low end of the range, home.y1, means the top of the preview, so it is the
    // view's upper edge that must meet home.y2.
    EXPECT_EQ(preview.View().y2, home.y2);
}

TEST_F(PanelSetupDlgTest, MenuOnAComputedCopyMakesTheLayoutManual)
{
    CPanelImage& image = OpenWithCopies(2);
    CPanelSetupDlg& dialog = *m_dialog;
    ASSERT_TRUE(image.Selected);
    ASSERT_EQ(image.Layout.Type, LAYOUT_NUM_COPIES);
    ASSERT_EQ(image.Layout.Locations.size(), 2u);
    const tagImageLoc first = image.Layout.Locations[0];
    const TPt<int> at(first.x, first.y);
    const TRct<int> box = image.GetLocationExtents(0);
    // The middle of the first copy's box serves as the click point throughout. It still hits after
    // the mirroring because the image is symmetric about its location.
    const TPt<int> inside((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2);
    ASSERT_TRUE(dialog.Preview().FindTarget(inside).has_value());
    EXPECT_FALSE(dialog.Preview().FindTarget(TPt<int>(-100000000, -100000000)).has_value());
    (void)at;

    // A computed copy has no entry of its own to change, so the command first turns the computed
    // locations into manual ones. Both copies are carried over, and the mirror flag is then set on
    // the one that was clicked.
    ASSERT_TRUE(dialog.Preview().RunMenu(inside, kPreviewMirrored));
    EXPECT_EQ(image.Layout.Type, LAYOUT_MANUAL);
    ASSERT_EQ(image.Layout.ManualLocations.size(), 2u);
    EXPECT_TRUE(image.Layout.ManualLocations[0].mirror);
    const std::optional<tagPreviewTarget> target = dialog.Preview().FindTarget(inside);
    ASSERT_TRUE(target.has_value());
    EXPECT_TRUE(target->manual);
    EXPECT_TRUE(CPanelPreview::MirroredChecked(*target));

    ASSERT_TRUE(dialog.Preview().RunMenu(inside, kPreviewDelete));
    EXPECT_EQ(image.Layout.ManualLocations.size(), 1u);
    // Locations is what the layout yields and ManualLocations what was edited. They agree here
    // without a call to UpdatePreview, so RunMenu itself has brought the preview up to date.
    EXPECT_EQ(image.Layout.Locations.size(), 1u) << "the preview was rebuilt";
}

TEST_F(PanelSetupDlgTest, DeleteOnAComputedCopyLeavesOneLocationFewer)
{
    CPanelImage& image = OpenWithCopies(3);
    CPanelSetupDlg& dialog = *m_dialog;
    ASSERT_EQ(image.Layout.Locations.size(), 3u);
    // The middle one of three copies is clicked. The layout becomes manual with all three
    // locations and loses one, which leaves two instead of going back to a computed row.
    const TRct<int> box = image.GetLocationExtents(1);
    ASSERT_TRUE(dialog.Preview().RunMenu(TPt<int>((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2), kPreviewDelete));
    EXPECT_EQ(image.Layout.Type, LAYOUT_MANUAL);
    EXPECT_EQ(image.Layout.ManualLocations.size(), 2u);
}

TEST_F(PanelSetupDlgTest, MoveAndRotateGoThroughTheirEditorsAndCancelChangesNothing)
{
    AddImage({TPt<int>(2540000, 2540000)}, "board.pxd");
    CPanelSetupDlg& dialog = Open();
    CPanelImage& image = Image(0);
    const TPt<int> inside(2540000, 2540000);
    const std::vector<tagImageLoc> before = image.Layout.ManualLocations;
    // The editor's return value decides: false means cancelled, so RunMenu reports false and the
    // locations must equal the saved ones.
    EXPECT_FALSE(dialog.Preview().RunMenu(inside, kPreviewMove, [](tagImageLoc&) { return false; }));
    EXPECT_EQ(image.Layout.ManualLocations, before);
    ASSERT_TRUE(dialog.Preview().RunMenu(inside, kPreviewMove, [](tagImageLoc& loc) {
        loc.x += 100000;
        return true;
    }));
    EXPECT_EQ(image.Layout.ManualLocations[0].x, 2640000);
    double started = -1;
    // The click follows the image to its new place, 2540000 + 100000 = 2640000. The empty braces
    // stand for the move editor, which this command does not need. Angles are stored in
    // thousandths of a degree, so 90000 comes back as a last rotation of 90.0.
    ASSERT_TRUE(dialog.Preview().RunMenu(TPt<int>(2640000, 2540000), kPreviewRotate,
                                         {}, [&](tagImageLoc& loc, double start) {
                                             started = start;
                                             loc.angle = 90000;
                                             return true;
                                         }));
    EXPECT_EQ(started, 0.0);
    EXPECT_EQ(dialog.Preview().LastRotation(), 90.0);
}

TEST_F(PanelSetupDlgTest, LeavingTheVentingPageEndsThePatternPreview)
{
    CPanelSetupDlg& dialog = Open();
    // Tab 5 is the VentThiev page by the order in AllKinds; the kind is checked as well, so a
    // changed order fails here and not further down.
    ASSERT_TRUE(dialog.SelectTab(5));
    ASSERT_EQ(dialog.GetCurrentPage()->GetPageKind(), kPageKindVentThiev);
    dialog.ShowPatternPreviewCheck(true);
    dialog.ClickPatternPreview(true);
    EXPECT_TRUE(dialog.InPatternPreview());
    EXPECT_FALSE(dialog.SelectTab(5)) << "already selected";
    ASSERT_TRUE(dialog.SelectTab(4));
    // Changing the tab must clear three things together: the mode itself, the offer of the check
    // box and its check mark. A mark left behind would no longer match the mode when the page is
    // shown again.
    EXPECT_FALSE(dialog.InPatternPreview());
    EXPECT_FALSE(dialog.PatternPreviewOffered());
    EXPECT_FALSE(dialog.PatternPreviewChecked());
    // The cast holds because Open fills the dialog from AllKinds, where every page is a KindPage.
    EXPECT_GT(static_cast<KindPage*>(dialog.GetPage(4))->refreshes, 0) << "a page is refreshed when shown";
}

TEST_F(PanelSetupDlgTest, CancelGivesBackTypesAperturesOutlinesAndAnchors)
{
    CPanelBlock* block = AddImage({TPt<int>(2540000, 2540000)}, "board.pxd");
    AddImage({TPt<int>(7620000, 2540000)}, "second.pxd");
    const TPt<int> offset = block->GetOutlineOffset();
    // The offset and the codes are saved before Open, since opening the set-up already adds
    // D-codes for its marks. A later snapshot would count those as belonging to the design.
    const std::vector<int> codes = DefinedCodes(m_apertures);
    CPanelSetupDlg& dialog = Open();
    EXPECT_NE(DefinedCodes(m_apertures), codes) << "the preview's marks and numbers have their D-codes";
    // What a layer mapping and the Image page do meanwhile.
    m_design->GetLayer(0)->SetType(LT_SILK_TOP, false);
    m_design->GetLayer(4)->SetType(LT_DRAWING, false);
    // The anchor is set in the working copy, yet ApplyAnchor moves the outline offset of the
    // design's own block. Throwing the working copy away would therefore not undo it, and Cancel
    // has to restore it.
    Image(0).Anchor = ANCHOR_LOWER_LEFT;
    Image(0).ApplyAnchor();
    ASSERT_NE(block->GetOutlineOffset(), offset);
    dialog.OnCancel();
    EXPECT_EQ(m_design->GetLayer(0)->Type, LT_TOP);
    EXPECT_EQ(m_design->GetLayer(4)->Type, LT_UNDEFINED);
    EXPECT_EQ(block->GetOutlineOffset(), offset);
    EXPECT_EQ(DefinedCodes(m_apertures), codes);
}

TEST_F(PanelSetupDlgTest, RelativeImageNamesResolveAgainstTheBaseFolderOnly)
{
    // The working folder is compared before and after, so that the name must be resolved by
    // joining it to the base folder and not by changing directory.
    const std::string cwd = GetWorkingDir();
    CPanelSetupDlg& dialog = Open("/data/boards");
    CPageList list;
    list.lines = {"board.pxd"};
    // OpenImageFile takes the name from the selected line, so the selection has to be set along
    // with the lines.
    list.selected = 0;
    dialog.OpenImageFile(list);
    ASSERT_FALSE(m_images.loaded.empty());
    EXPECT_EQ(m_images.loaded.back(), "/data/boards/board.pxd");
    EXPECT_EQ(GetWorkingDir(), cwd);
    ASSERT_NE(dialog.GetSelectedImage(), nullptr);
    EXPECT_EQ(dialog.SelectedImageText().rfind("board.pxd (", 0), 0u) << dialog.SelectedImageText();
    // An absolute name stays as typed.
    list.lines.push_back("/elsewhere/other.pxd");
    list.selected = 1;
    dialog.OpenImageFile(list);
    EXPECT_EQ(m_images.loaded.back(), "/elsewhere/other.pxd");
    CPageList shown;
    dialog.FillImageList(shown);
    EXPECT_EQ(shown.lines.size(), 2u);
    // The image opened last is the selected one, here the second. Removing it leaves one line, and
    // the selection falls back to index 0.
    EXPECT_EQ(shown.selected, 1);
    dialog.RemoveSelectedImage(shown);
    EXPECT_EQ(shown.lines.size(), 1u);
    EXPECT_EQ(shown.selected, 0) << "the first shown image is selected again";
}

TEST_F(PanelSetupDlgTest, LayerSetComboMakesTheFirstSetCurrent)
{
    CPanelSetupDlg& dialog = Open();
    CPageList combo;
    EXPECT_TRUE(dialog.FillLayerSetCombo(combo)) << "no sets";
    m_working->layerSets->AppendNew().SetName("Top");
    m_working->layerSets->AppendNew().SetName("Bottom");
    // Cleared explicitly so that the next call starts without a current set, whatever appending
    // the two sets did.
    m_working->layerSets->ClearCurrent();
    EXPECT_TRUE(dialog.FillLayerSetCombo(combo));
    EXPECT_EQ(combo.lines, (std::vector<std::string>{"Top", "Bottom"}));
    EXPECT_EQ(combo.selected, 0);
    // The result tells whether filling the combo found no current set: true with no sets or with
    // none chosen, false once the first has been made current.
    EXPECT_FALSE(dialog.FillLayerSetCombo(combo)) << "a current set now";
    combo.selected = 1;
    EXPECT_TRUE(dialog.SelectLayerSet(combo));
    EXPECT_EQ(m_working->layerSets->GetCurrent()->GetName(), "Bottom");
    // Choosing the set that is already current reports false. An index of -1 reports false too,
    // but it does clear the current set, as the last check shows.
    EXPECT_FALSE(dialog.SelectLayerSet(combo));
    combo.selected = -1;
    EXPECT_FALSE(dialog.SelectLayerSet(combo));
    EXPECT_EQ(m_working->layerSets->GetCurrent(), nullptr);
}

TEST_F(PanelSetupDlgTest, StoredPlacesAndColumnsReadBack)
{
    ProfilePutString("Settings", "AdvPanelDialogPos", "10 20 800 600");
    const auto rect = CPanelSetupDlg::StoredRect();
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(*rect, (std::array<int, 4>{10, 20, 800, 600}));
    struct Case {
        const char* text;
        std::optional<std::array<int, 2>> widths;
    };
    // An empty entry gives no widths at all, while a damaged one still gives two numbers: "120,x"
    // reads as 120 and 0, and "-5 7abc" as -5 and 7. The trailing space in "120 80 " is the form
    // StoreInfoColumns writes.
    for (const Case& c : {Case{"", std::nullopt}, Case{"120 80 ", std::array<int, 2>{120, 80}},
                          Case{"120,x", std::array<int, 2>{120, 0}}, Case{"-5 7abc", std::array<int, 2>{-5, 7}}}) {
        ProfilePutString("Settings", "AdvPanelInfo Columns", c.text);
        EXPECT_EQ(CPanelSetupDlg::StoredInfoColumns(), c.widths) << c.text;
    }
    CPanelSetupDlg::StoreInfoColumns({150, 90});
    EXPECT_EQ(ProfileGetString("Settings", "AdvPanelInfo Columns"), "150 90 ");
}

// ---- the Panel page

namespace {

// The field number is used as an index twice, into the page's texts and into the test's own list
// of stored values.
struct PanelFieldCase {
    int field;
    const char* typed;
    int stored;          // what the working copy holds afterwards
    const char* warning;  // "" for none
};

}  // namespace

TEST_F(PanelSetupDlgTest, PanelPageFieldsFollowTheirRules)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = kUnitInch;
    env.ViewMetric = 0;
    env.Precision = 3;
    m_working = std::make_unique<CPanelData>(m_design.get());
    const int oldX = m_working->sizeX, oldY = m_working->sizeY;
    // With inches and three decimals one inch is 2540000 units, so 7.5in gives 19050000. Sizes
    // below zero are refused and restored, zero is taken, and the offsets may be negative. Text
    // that is not a number counts as 0 without a warning.
    const PanelFieldCase cases[] = {
        {kPanelSizeX, "-5", oldX, "Panel size X is invalid, restored to original value."},
        {kPanelSizeY, "-0.001", oldY, "Panel size Y is invalid, restored to original value."},
        {kPanelSizeX, "0", 0, ""},
        {kPanelSizeX, "12.3456", 31358840, ""},  // 12.346 inches, as the field shows it
        {kPanelSizeY, "letters", 0, ""},
        {kPanelSizeY, "7.5in", 19050000, ""},
        {kToolingX, "-1.5", -3810000, ""},
        {kToolingY, "0.25", 635000, ""},
        {kEdgeX, "-0.001", -2540, ""},
        {kEdgeY, "x", 0, ""},
    };
    for (const PanelFieldCase& c : cases) {
        // The sizes are put back before every case, so a refused entry has the original value to
        // return to and not the one left by the case before.
        m_working->sizeX = oldX;
        m_working->sizeY = oldY;
        CPanelSetupDlg dialog(*m_working, *m_design);
        std::vector<std::unique_ptr<CTabDialog>> pages;
        pages.push_back(std::make_unique<CPanelDataDlg>());
        dialog.OnInitDialog(std::move(pages));
        auto& page = static_cast<CPanelDataDlg&>(*dialog.GetPage(0));
        // The messages are cleared after the dialog is opened, so those counted below come from
        // LeaveField alone.
        HeadlessUiPort().Clear();
        page.texts[static_cast<std::size_t>(c.field)] = c.typed;
        page.LeaveField(c.field);
        // The entries must stand in the order of the field codes, from kPanelSizeX to kEdgeY,
        // because c.field picks one of them.
        const int* values[] = {&m_working->sizeX,          &m_working->sizeY,          &m_working->toolingOffset.x,
                               &m_working->toolingOffset.y, &m_working->borderOffset.x, &m_working->borderOffset.y};
        EXPECT_EQ(*values[c.field], c.stored) << c.typed;
        EXPECT_EQ(page.texts[static_cast<std::size_t>(c.field)], FormatCoord(c.stored)) << c.typed;
        const auto shown = HeadlessUiPort().Messages();
        if (*c.warning) {
            ASSERT_EQ(shown.size(), 1u) << c.typed;
            EXPECT_EQ(shown[0].request.text, c.warning);
            EXPECT_EQ(shown[0].request.caption, "Warning");
        } else {
            EXPECT_TRUE(shown.empty()) << c.typed;
        }
    }
}

// The length rule of the pages: refused below zero with the current value shown again, else
// the value as read while the text shows it rounded to the design's precision.
TEST_F(PanelSetupDlgTest, PageLengthsAreTakenAsReadAndShownRounded)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = kUnitInch;
    env.ViewMetric = 0;
    env.Precision = 3;
    // The value shown again when an entry is refused. For "12.3456" the value taken is 12.3456 *
    // 2540000 = 31357824, while the text becomes 12.346 inches, which is 31358840. The Panel
    // page's size field differs: it stores the rounded number.
    const int current = 1000;
    const struct {
        const char* typed;
        std::optional<int> taken;
        int shown;
    } cases[] = {
        {"-0.001", std::nullopt, current},
        {"0", 0, 0},
        {"0.001", 2540, 2540},
        {"12.3456", 31357824, 31358840},
        {"letters", 0, 0},
    };
    for (const auto& c : cases) {
        // TakeLength rewrites the string it is given, so it works on a copy. CheckLength gets a
        // fresh copy of the typed text and must agree with it on both the verdict and the new
        // text.
        std::string text = c.typed;
        EXPECT_EQ(TakeLength(text, current), c.taken) << c.typed;
        EXPECT_EQ(text, FormatCoord(c.shown)) << c.typed;
        std::string checked = c.typed;
        EXPECT_EQ(CheckLength(checked, current), c.taken.has_value()) << c.typed;
        EXPECT_EQ(checked, text) << c.typed;
    }
}

TEST_F(PanelSetupDlgTest, PanelPageOriginAndBorderChoices)
{
    m_working = std::make_unique<CPanelData>(m_design.get());
    m_working->createBorder = true;
    CPanelSetupDlg dialog(*m_working, *m_design);
    std::vector<std::unique_ptr<CTabDialog>> pages;
    pages.push_back(std::make_unique<CPanelDataDlg>());
    dialog.OnInitDialog(std::move(pages));
    auto& page = static_cast<CPanelDataDlg&>(*dialog.GetPage(0));
    // Without a Border layer outline: Use is off and disabled, Create follows the record.
    EXPECT_FALSE(page.useEnabled);
    // The box and the record are tested apart: ClickUseBorder(true) below must leave useBorder off
    // in the working copy even when it is called directly, past the disabled control.
    EXPECT_FALSE(page.useChecked);
    EXPECT_TRUE(page.createEnabled);
    EXPECT_TRUE(page.createChecked);
    page.ClickUseBorder(true);
    EXPECT_FALSE(m_working->useBorder) << "nothing to use";
    page.ClickCreateBorder(false);
    EXPECT_FALSE(m_working->createBorder);
    page.ClickCreateBorder(true);
    EXPECT_TRUE(m_working->createBorder);
    for (int code : {kPanelCenter, kPanelUpperLeft, kPanelUpperRight, kPanelLowerRight, kPanelLowerLeft}) {
        page.ClickOrigin(code);
        EXPECT_EQ(m_working->origin, code);
    }
    // The loop above ends on kPanelLowerLeft, so that is the value an unknown code has to leave in
    // place.
    page.ClickOrigin(7);
    EXPECT_EQ(m_working->origin, kPanelLowerLeft) << "no such button";
    // The centre origin puts the panel's middle on the edge offset.
    m_working->borderOffset = TPt<int>(1000, 2000);
    page.ClickOrigin(kPanelCenter);
    const TRct<int> rect = m_working->GetPanelRect();
    EXPECT_EQ((rect.x1 + rect.x2) / 2, 1000);
    EXPECT_EQ((rect.y1 + rect.y2) / 2, 2000);
}

TEST_F(PanelSetupDlgTest, APageWithoutOwnerDoesNothing)
{
    CPanelDataDlg page;
    page.OnInitDialog();
    EXPECT_FALSE(page.createEnabled);
    EXPECT_FALSE(page.useEnabled);
    // The same text brings up a warning when the page belongs to a set-up. Without an owner there
    // is no record to check or restore, so no message may appear.
    page.texts[kPanelSizeX] = "-5";
    page.LeaveField(kPanelSizeX);
    page.ClickOrigin(kPanelCenter);
    page.Redraw();
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(PanelSetupDlgTest, AScrollLineIsATwentiethOfTheViewAndAtLeastOneUnit)
{
    CPanelSetupDlg& dialog = Open();
    CPanelPreview& preview = dialog.Preview();
    const TRct<int> home = preview.Home();
    struct Case {
        int width;
        int line;
    };
    // Below 20 units the view moves by its whole width; from 20 by a twentieth, at least 1.
    for (const Case& c : {Case{19, 19}, Case{20, 1}, Case{39, 1}, Case{40, 2}, Case{400000, 20000}}) {
        // The view starts on the home rectangle's left edge to leave room ahead; nearer the right
        // edge the move would be cut short by the clamping. The whole-number division shows in the
        // cases: 39 / 20 is 1, 40 / 20 is 2, and 19 / 20 would be 0.
        preview.SetView(TRct<int>(home.x1, home.y1, home.x1 + c.width, home.y1 + 100));
        preview.Scroll(true, kScrollLineAhead);
        EXPECT_EQ(preview.View().x1, home.x1 + c.line) << c.width;
        EXPECT_EQ(preview.View().Width(), c.width) << "the size stays";
    }
}

TEST_F(PanelSetupDlgTest, AHomeSmallerThanTheZoomLimitIsWidenedToIt)
{
    const int limit = ZoomLimitDbUnits();
    struct Case {
        int side;  // of the panel
        bool widened;
    };
    for (const Case& c : {Case{limit / 4, true}, Case{limit * 4, false}}) {
        // The dialog below is local to the loop body, so the one from the previous case is gone
        // before its working copy is replaced here.
        m_working = std::make_unique<CPanelData>(m_design.get());
        m_working->sizeX = m_working->sizeY = c.side;
        m_working->createBorder = true;
        CPanelSetupDlg dialog(*m_working, *m_design);
        dialog.OnInitDialog(AllKinds());
        dialog.OnIdle();
        const TRct<int> home = dialog.Preview().Home();
        if (c.widened) {
            EXPECT_EQ(home.Width(), limit) << c.side;
            EXPECT_EQ(home.Height(), limit) << c.side;
        } else {
            EXPECT_GT(home.Width(), limit) << c.side;
        }
    }
}

TEST_F(PanelSetupDlgTest, TheOriginMarksScaleWithThePanel)
{
    CPanelSetupDlg& dialog = Open();
    const TRct<int> rect = m_working->GetPanelRect();
    // The marks take their size from the longer side of the panel. A side of 6000000 gives a =
    // 100000 and e of about 141420, the half diagonal of a square whose half side is a.
    const int a = std::max(rect.Width(), rect.Height()) / 60;
    const int e = static_cast<int>(a * 1.4142);
    CLayer* marks = dialog.Preview().MarksLayer();
    std::vector<std::pair<TPt<int>, TPt<int>>> draws;
    for (int64_t i = 0; i < marks->GetSlotCount(); ++i)
        if (CItemSlot* s = marks->GetSlot(i); s && s->HasLiveItem() && s->GetType() == ITEM_DRAW) {
            const TRct<int> r = s->item->GetExtents();
            draws.push_back({TPt<int>(r.x1, r.y1), TPt<int>(r.x2, r.y2)});
        }
    ASSERT_EQ(draws.size(), 12u) << "six draws for each origin, no images";
    // The design origin's square and the tooling origin's diamond (the tooling offset is 0).
    const TRct<int> square = marks->GetExtents(false);
    // The extents include the thickness of the draws, so the width may exceed 2 * e by one mark
    // size, with two more units for rounding.
    EXPECT_GE(square.Width(), 2 * e);
    EXPECT_LE(square.Width(), 2 * e + kPreviewMarkSize + 2);
    EXPECT_GE(2 * e, 2 * a);
}

namespace {

// Counts the live items that have the flag, or those that lack it when flagged is false; the two
// counts together cover all live items. A null layer gives 0.
int CountFlagged(CLayer* layer, uint32_t flag, bool flagged)
{
    int n = 0;
    for (int64_t i = 0; layer && i < layer->GetSlotCount(); ++i)
        if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem() && ((s->item->GetFlags() & flag) != 0) == flagged)
            ++n;
    return n;
}

}  // namespace

TEST_F(PanelSetupDlgTest, ThePatternShowsOnTheVentingPageAndTheBarsOnEveryPage)
{
    AddImage({TPt<int>(2540000, 2540000)}, "board.pxd");
    CPanelSetupDlg& dialog = Open();
    CPanelLyrSet& set = m_working->layerSets->AppendNew();
    set.SetName("Top");
    set.AddLayer(0);
    set.SetPatternType(kPatternDot);
    set.dot.size = 127000;
    set.dot.columnSpacing = set.dot.rowSpacing = 1270000;
    set.robberBar = true;
    set.rbWidth = 635000;
    set.rbClearance = 0;
    // AppendNew returns the set inside the working copy, so the edits above go straight into it.
    // The bars are drawn for the current set, which is why it is made current before the preview
    // is updated.
    m_working->layerSets->SetCurrent(&set);
    dialog.UpdatePreview();
    CPanelPreview& preview = dialog.Preview();
    EXPECT_EQ(preview.DrawLayer(), preview.ImagesLayer()) << "the Panel page draws on the images layer";
    const int bars = CountFlagged(preview.DrawLayer(), kPanelGeneratedFlag, true);
    EXPECT_GT(bars, 0) << "robber bars on every page";
    // The count of items not generated by the panel is kept as a reference. The venting page draws
    // on another layer and must show the same number there, so nothing of the images is lost or
    // doubled.
    const int plain = CountFlagged(preview.DrawLayer(), kPanelGeneratedFlag, false);

    ASSERT_TRUE(dialog.SelectTab(5));
    dialog.UpdatePreview();
    EXPECT_EQ(preview.DrawLayer(), set.GetPreviewLayer()) << "the venting page draws on the set's own layer";
    EXPECT_EQ(CountFlagged(preview.DrawLayer(), kPanelGeneratedFlag, false), plain);
    // The bars are still among the flagged items on this page, so the count has to exceed theirs
    // clearly before it shows that dots were added.
    EXPECT_GT(CountFlagged(preview.DrawLayer(), kPanelGeneratedFlag, true), bars + 10) << "the dots come in";
    const TRct<int> panel = m_working->GetPanelRect();
    for (int64_t i = 0; i < preview.DrawLayer()->GetSlotCount(); ++i)
        if (CItemSlot* s = preview.DrawLayer()->GetSlot(i); s && s->HasLiveItem()) {
            const TRct<int> r = s->item->GetExtents();
            // Every live item has to lie within the panel, apart from an overhang of one mark size
            // on each side.
            EXPECT_TRUE(r.x1 >= panel.x1 - kPreviewMarkSize && r.x2 <= panel.x2 + kPreviewMarkSize &&
                        r.y1 >= panel.y1 - kPreviewMarkSize && r.y2 <= panel.y2 + kPreviewMarkSize);
        }

    // The pattern preview: the set's sample alone, shown with a twentieth of margin.
    dialog.ShowPatternPreviewCheck(true);
    dialog.ClickPatternPreview(true);
    ASSERT_NE(preview.PatternLayer(), nullptr);
    ASSERT_FALSE(preview.PatternLayer()->IsEmpty(true));
    // The margin is taken from each side's own length, so a sample that is not square gets
    // different margins in x and y, unlike the home rectangle with its single amount.
    const TRct<int> sample = preview.PatternLayer()->GetExtents(false);
    EXPECT_EQ(preview.PatternWindow(), TRct<int>(sample.x1 - sample.Width() / 20, sample.y1 - sample.Height() / 20,
                                                 sample.x2 + sample.Width() / 20, sample.y2 + sample.Height() / 20));
    // Without a current set the bars and the pattern go.
    dialog.ClickPatternPreview(false);
    m_working->layerSets->ClearCurrent();
    dialog.UpdatePreview();
    EXPECT_EQ(CountFlagged(preview.DrawLayer(), kPanelGeneratedFlag, true), 0);
}
