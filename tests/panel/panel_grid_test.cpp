// The panel grid: automatic copies, the images and their centring, the vent pattern kept away
// from the images and the layers of the virtual panels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/UndoRecorder.h"
#include "appsvc/Units.h"
#include "panel/PanelGrid.h"
#include "panel/PanelReport.h"
#include "panel/PanelizeRun.h"
#include "panel/VirtualPanels.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/UndoFrameRecorder.h"

namespace {

// Checks the panel grid's functions against coordinates worked out by hand in database units, kIn
// of them to the inch. The fixture gives each test a fresh session, aperture list and layer table,
// with D-code 10 ready for flashes. Parameters travel in a tagPANEL, either a local one or an
// entry of the design environment's Panels, and the functions write results back into it or onto
// layers. Results are then read through Items, and refusals through Shown, which empties the
// headless port's message list as it reads.
constexpr int kIn = 2540000;

using GridUndoLabels = pxtest::CUndoFrameRecorder;

class PanelGridTest : public ::testing::Test {
protected:
    // The aperture list has to exist before the layer table, whose constructor takes its pointer.
    // D-code 10 is defined last, and a different number coming back stops the test here, since the
    // flashes below depend on it.
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        ASSERT_EQ(m_apertures->DefineGerberAperture("ADD10C,0.010", true, true), 10);
    }
    // The layer table goes first, while the session and the aperture list it was given still
    // exist. Clearing the port keeps one test's messages out of the next test's Shown.
    void TearDown() override
    {
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // Collects a layer's items in slot order. A layer without storage gives an empty list, and
    // empty slots are passed over, so an index in the result need not be the slot number.
    std::vector<CDbItem*> Items(int n) const
    {
        std::vector<CDbItem*> out;
        CLayer* l = m_design->GetLayer(n);
        if (!l->HasStorage())
            return out;
        for (int64_t k = 0; k < l->GetSlotCount(); ++k)
            if (CDbItem* it = l->GetItem(static_cast<int>(k)))
                out.push_back(it);
        return out;
    }
    // Joins the messages since the last call, with a bar after each one, so a test sees both their
    // number and their order. Reading also clears them, so a second call in a row returns an empty
    // string.
    std::string Shown()
    {
        std::string all;
        for (const auto& m : HeadlessUiPort().Messages())
            all += m.request.text + "|";
        HeadlessUiPort().Clear();
        return all;
    }
    CLayerTable& Design() { return *m_design; }

private:
    pxtest::TempFolder m_folder;
    // Members are destroyed in reverse order, so the table below goes before this list even if
    // TearDown has not released it.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(PanelGridTest, AutomaticCopiesFillAndCentreInTheFilmBox)
{
    tagPANEL p;
    p.Options = 0x1;
    p.ImageSpacingX = p.ImageSpacingY = kIn / 10;
    p.FilmBoxSpacingX = p.FilmBoxSpacingY = kIn / 2;
    const TRct<int> data(0, 0, kIn, kIn);
    // Writes the step and the counts into p, which BuildImageRects reads next. The step is 1 inch
    // of image plus the 0.1 gap. Across, 10 less two margins of 0.5 leaves 9 inches: 8 columns
    // need 8 x 1.1 - 0.1 = 8.7, while 9 would need 9.8. Down, 11 inches hold 10 rows (10.9) but
    // not 11 (12.0).
    FitToFilmBox(p, data, 10 * kIn, 12 * kIn);
    EXPECT_EQ(p.ImageOffsetX, 11 * kIn / 10);
    EXPECT_EQ(p.ImageOffsetY, 11 * kIn / 10);
    EXPECT_EQ(p.Columns, 8);
    EXPECT_EQ(p.Rows, 10);
    std::vector<TRct<int>> images;
    TPt<int> origin(0, 0);
    ASSERT_TRUE(BuildImageRects(p, data, 10 * kIn, 12 * kIn, images, origin));
    ASSERT_EQ(images.size(), 80u);
    // Images run along a row first: index 1 is the next column, and index 8, after eight columns,
    // starts the second row.
    EXPECT_EQ(images[1], TRct<int>(11 * kIn / 10, 0, 21 * kIn / 10, kIn));
    EXPECT_EQ(images[8], TRct<int>(0, 11 * kIn / 10, kIn, 21 * kIn / 10));
    // The grid spans 8.7 x 10.9 inch: centred, 0.65 and 0.55 inch from the box's sides.
    EXPECT_EQ(origin, TPt<int>(65 * kIn / 100, 55 * kIn / 100));
}

TEST_F(PanelGridTest, ImageCountsAreBounded)
{
    // A million images pass and 1001000 do not. The last case guards the multiplication: INT32_MAX
    // squared, wrapped to 32 bits, is 1 and would look like a single image.
    const struct {
        int rows, columns;
        bool built;
    } cases[] = {
        {2, 3, true}, {0, 3, false}, {3, -1, false}, {1000, 1000, true}, {1001, 1000, false}, {INT32_MAX, INT32_MAX, false},
    };
    for (const auto& c : cases) {
        tagPANEL p;
        p.Rows = c.rows;
        p.Columns = c.columns;
        p.ImageOffsetX = p.ImageOffsetY = 10;
        std::vector<TRct<int>> images;
        // Starting from a value other than zero makes any write visible. With Options at its
        // default the origin must stay as it was, whether the grid is built or refused.
        TPt<int> origin(7, 7);
        EXPECT_EQ(BuildImageRects(p, TRct<int>(0, 0, 5, 5), kIn, kIn, images, origin), c.built) << c.rows;
        EXPECT_EQ(images.size(), c.built ? static_cast<size_t>(1LL * c.rows * c.columns) : 0u) << c.rows;
        EXPECT_EQ(origin, TPt<int>(7, 7));
        // A refusal must come with a message and a success with none. The call also empties the
        // list for the next case.
        EXPECT_EQ(Shown().empty(), c.built) << c.rows;
    }
}

TEST_F(PanelGridTest, AVentReachingIntoAnImageIsSkippedOneTouchingItIsPlaced)
{
    // The last two arguments reach out to both sides of the point. At x = 110 the vent starts at
    // 100, right on the image's edge, and is allowed; at 109 it starts at 99 and overlaps. Above
    // the image, -10 + 10 = 0 touches and -9 + 10 = 1 overlaps.
    const std::vector<TRct<int>> images = {TRct<int>(0, 0, 100, 100)};
    EXPECT_TRUE(IsOutsideImages(images, 110, 50, 10, 10));
    EXPECT_FALSE(IsOutsideImages(images, 109, 50, 10, 10));
    EXPECT_TRUE(IsOutsideImages(images, 50, -10, 10, 10));
    EXPECT_FALSE(IsOutsideImages(images, 50, -9, 10, 10));
    EXPECT_TRUE(IsOutsideImages({}, 50, 50, 10, 10));
}

TEST_F(PanelGridTest, VentsFillTheFilmBoxAroundTheImages)
{
    tagPANEL p;
    p.VentSpacingX = p.VentSpacingY = kIn;
    p.VentDcode = 10;
    p.VentLayer = 1;
    // Three columns and two rows of points; the image covers the middle one of the first row.
    const int half = 12700;
    const std::vector<TRct<int>> images = {TRct<int>(kIn, 0, kIn + 100, 100)};
    GridUndoLabels undo;
    // The recorder is a local object, so the pointer is taken back right after the call, before an
    // ASSERT can leave the test and destroy it.
    SetUndoRecorder(&undo);
    EXPECT_EQ(VentPanel(Design(), p, images, false, TPt<int>(0, 0), 3 * kIn, 2 * kIn), 5);
    SetUndoRecorder(nullptr);
    // One frame holds every flash.
    EXPECT_EQ(undo.labels, std::vector<std::string>{"Vent Panel"});
    EXPECT_EQ(undo.records, 5);
    std::vector<CDbItem*> items = Items(1);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->GetLocation(), TPt<int>(half, half));
    // The second item is already in the third column, because the point at kIn + half was skipped.
    EXPECT_EQ(items[1]->GetLocation(), TPt<int>(2 * kIn + half, half));
    EXPECT_EQ(items[0]->GetFlags() & 0x100u, 0u);
    // A virtual panel's vents are drawn once: merge data.
    EXPECT_EQ(VentPanel(Design(), p, {}, true, TPt<int>(0, 0), kIn, kIn), 1);
    EXPECT_EQ(Items(1).back()->GetFlags() & 0x100u, 0x100u);
}

TEST_F(PanelGridTest, VentPatternsThatNeverEndAreRefused)
{
    const std::string zero =
        "Vent spacing not valid.\nSpacing of zero in either axis will result in an infinite number of flashes.|";
    // Each case spoils one setting or pair, so its message can come from one check alone. In the
    // last, a pitch of 1 over 10 inches means 25400000 points per axis, far beyond the limit and,
    // once multiplied, beyond 32 bits.
    const struct {
        const char* name;
        int pitchX, pitchY, layer, dcode;
        std::string message;
    } cases[] = {
        {"zero pitch", 0, kIn, 1, 10, zero},
        {"negative pitch", kIn, -5, 1, 10, zero},
        {"no layer", kIn, kIn, -1, 10, "Vent layer specified is not valid.\nPlease choose another.|"},
        {"undefined D-code", kIn, kIn, 1, 12, "Vent dcode specified is not valid.\nPlease choose another.|"},
        {"a pitch of one unit", 1, 1, 1, 10,
         "The vent pattern would place more than 10000000 flashes. Vent spacing not valid.|"},
    };
    for (const auto& c : cases) {
        tagPANEL p;
        p.VentSpacingX = c.pitchX;
        p.VentSpacingY = c.pitchY;
        p.VentLayer = c.layer;
        p.VentDcode = c.dcode;
        EXPECT_EQ(VentPanel(Design(), p, {}, false, TPt<int>(0, 0), 10 * kIn, 10 * kIn), -1) << c.name;
        EXPECT_EQ(Shown(), c.message) << c.name;
        // The refusal has to come before the first flash, or a partly vented layer would remain.
        EXPECT_TRUE(Items(1).empty()) << c.name;
    }
}

TEST_F(PanelGridTest, UpdateVirtualPanelLayersMovesTheLayersBack)
{
    const int n = FindOrAddVirtualPanel(Design(), 2, 3, kIn, 2 * kIn, true);
    AddLayerToVirtualPanel(Design(), n, 0);
    tagPANEL& p = GetDesignEnv().Panels[static_cast<size_t>(n)];
    p.SavedOffsetX = 10;
    p.SavedOffsetY = 20;
    ASSERT_TRUE(Design().GetLayer(0)->AddFlash(TPt<int>(100, 100), 10, 0, 0, 0, false));
    ASSERT_TRUE(Design().GetLayer(2)->AddFlash(TPt<int>(100, 100), 10, 0, 0, 0, false));
    Design().GetLayer(0)->Virtual = n;
    // The mark alone is enough for the layer to be moved once. Since the panel's set does not hold
    // it, its mark is then reset to 0.
    Design().GetLayer(2)->Virtual = n;  // not in the panel's set
    Design().GetLayer(3)->Virtual = 0;
    UpdateVirtualPanelLayers(Design());
    // The saved offsets are subtracted: 100 - 10 = 90 and 100 - 20 = 80. The second call below
    // takes them off again, giving 80 and 60, so calling twice is not the same as calling once.
    EXPECT_EQ(Items(0).at(0)->GetLocation(), TPt<int>(90, 80));
    EXPECT_EQ(Items(2).at(0)->GetLocation(), TPt<int>(90, 80));
    EXPECT_EQ(Design().GetLayer(0)->Virtual, n);
    EXPECT_EQ(Design().GetLayer(2)->Virtual, 0);
    // The offsets stay; a layer no longer on the panel is not moved again.
    UpdateVirtualPanelLayers(Design());
    EXPECT_EQ(Items(0).at(0)->GetLocation(), TPt<int>(80, 60));
    EXPECT_EQ(Items(2).at(0)->GetLocation(), TPt<int>(90, 80));
}

}  // namespace

namespace {

TEST_F(PanelGridTest, TheParameterReportHasASectionPerPanel)
{
    tagDESIGNENV& env = GetDesignEnv();
    tagPANEL& s = env.Panels[0];
    s.Columns = 3;
    s.Rows = 2;
    s.ImageOffsetX = kIn;
    s.ImageOffsetY = 2 * kIn;
    const std::string dashes(79, '-');
    const std::string head = dashes + "\n  Pradelix(tm) Panelize/Vent Parameters\n    d.px - Sat Jan  2 10:00:00 2027\n";
    // The date is passed in as text, which lets the whole report be compared exactly.
    const std::string standard = PanelParametersText(Design(), 0, "d.px", "Sat Jan  2 10:00:00 2027");
    EXPECT_EQ(standard, head + dashes + "\n  Standard Panel:\n  Tab X: " + FormatCoord(kIn) + "   Copies X:  3\n      Y: " +
                  FormatCoord(2 * kIn) + "          Y:  2\n" + dashes + "\n");
    const int n = FindOrAddVirtualPanel(Design(), 2, 3, kIn, 0, true);
    tagPANEL& v = env.Panels[static_cast<size_t>(n)];
    v.Options = 0x2;
    // Layers are stored counting from 0 but printed counting from 1, so 4 appears as 5 in the
    // report.
    v.VentLayer = 4;
    v.VentDcode = 10;
    const std::string text = PanelParametersText(Design(), n, "d.px", "now");
    EXPECT_NE(text.find("  Virtual Panel - SR-1:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Layer:  5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("D-Code: 10\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Standard Panel"), std::string::npos) << text;
    EXPECT_FALSE(WritePanelParameters(Design(), 0, "d.px", "/nonexistent-folder/r.txt"));
    EXPECT_EQ(Shown(), "Can't open /nonexistent-folder/r.txt|");
}

}  // namespace

namespace {

TEST_F(PanelGridTest, StandardPanelizeCopiesTheDataToEveryOtherImage)
{
    tagDESIGNENV& env = GetDesignEnv();
    tagPANEL& p = env.Panels[0];
    p.Rows = 2;
    p.Columns = 3;
    p.ImageOffsetX = kIn;
    p.ImageOffsetY = 2 * kIn;
    CLayer* layer = Design().GetLayer(0);
    layer->Visibility = 1;
    // Nothing in the window.
    EXPECT_FALSE(PanelizeStandardWindow(Design(), TRct<int>(0, 0, 100, 100)));
    EXPECT_EQ(Shown(), "No data found in window/filmbox. Nothing to Panelize.|");
    ASSERT_TRUE(layer->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // The corners are given in reverse, larger values first, and the flash at the origin must
    // still be found inside.
    ASSERT_TRUE(PanelizeStandardWindow(Design(), TRct<int>(100000, 100000, -100000, -100000)));
    std::vector<TPt<int>> at;
    for (CDbItem* item : Items(0))
        at.push_back(item->GetLocation());
    // Two rows of three make six places, but the data already fills the first, so five copies are
    // added and none lands on top of the original.
    EXPECT_EQ(at, (std::vector<TPt<int>>{{0, 0}, {kIn, 0}, {2 * kIn, 0}, {0, 2 * kIn}, {kIn, 2 * kIn}, {2 * kIn, 2 * kIn}}));
    EXPECT_EQ(env.FilmBox.OriginX, 0);
    EXPECT_EQ(env.FilmBox.OriginY, 0);
    // No images: refused.
    p.Options = 0;
    p.Rows = -1;
    // This window does hold the flash at the origin, so the refusal comes from the image count and
    // not from an empty window. The layer must keep its six items.
    EXPECT_FALSE(PanelizeStandardWindow(Design(), TRct<int>(-10, -10, 10, 10)));
    EXPECT_EQ(Shown(), "Number of images evaluates to zero. Panel Parameters invalid.|");
    EXPECT_EQ(Items(0).size(), 6u);
}

}  // namespace
