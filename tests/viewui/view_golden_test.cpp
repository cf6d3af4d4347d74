// The whole view painted by the engine onto QImages, compared pixel for pixel with small goldens
// (tests/data/viewui/*.png, 64 x 64). PRADELIX_WRITE_GOLDENS=<folder> writes the pictures there
// instead, to look at them and replace a golden on purpose.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/qt/QtTestApp.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/LayerDraw.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ui/QImageDrawPort.h"

namespace {

constexpr COLORREF kBlack = 0;
constexpr COLORREF kGoldenRed = MakeRGB(255, 0, 0);
constexpr COLORREF kGoldenGreen = MakeRGB(0, 255, 0);
constexpr COLORREF kYellow = MakeRGB(255, 255, 0);
// Positions in the colour table, matching the order of the rgb array in SetUp. Layers hold such an
// index and not the colour itself.
constexpr int kIndexRed = 1, kIndexGreen = 2;

// The host calls this for its windows, so the view paints into a QImage port whose pixels the
// tests can read.
std::unique_ptr<CDrawPort> MakeGoldenImage(int w, int h) { return std::make_unique<CQImageDrawPort>(w, h, 0); }

class ViewGoldenTest : public ::testing::Test {
protected:
    // Order matters: the session is reset first, then the tables are built and made current, and
    // the scale is worked out once the window and its rectangle are known.
    void SetUp() override
    {
        pxtest::EnsureQtApplication();
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        CColorTable& colours = ProgramColors();
        const COLORREF rgb[] = {kBlack, kGoldenRed, kGoldenGreen, MakeRGB(255, 255, 255)};
        for (int i = 0; i < 4; ++i) {
            colours.entries[static_cast<size_t>(i)].defined = true;
            colours.entries[static_cast<size_t>(i)].rgb = rgb[i];
        }
        GetDesignEnv().BkColor = 0;
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().ActiveLayer = 5;  // an empty, hidden layer unless a test picks one
        GetEnvironment().OriginMarkerShown = false;
        SetViewHost(&m_host);
        m_window = m_host.AddWindow(64, 64);
        SetCurrentView(m_window, false);
        // 64000 units on 64 pixels make 1000 units a pixel. Design y runs upwards and pixel rows
        // downwards, so a flash at (5000, 5000) is looked for at pixel (5, 58).
        SetViewWindowRect(TRct<int>(0, 0, 64000, 64000));
        NewScale();
        // In pixels the shapes are a square of 20, a round one of 8 and a square of 4.
        ASSERT_TRUE(m_apertures->SetShape(10, ApShapeSquare, 20000, 20000, 0, 0));
        ASSERT_TRUE(m_apertures->SetShape(11, ApShapeRound, 8000, 8000, 0, 0));
        ASSERT_TRUE(m_apertures->SetShape(12, ApShapeSquare, 4000, 4000, 0, 0));
    }
    // The global pointers to the host and the table are cleared before those objects go. The table
    // is released here, while the aperture list it was built on still exists.
    void TearDown() override
    {
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
        SetDesignLayers(nullptr);
    }
    CLayer* Layer(int n, int colour)
    {
        CLayer* l = m_table->GetLayer(n);
        l->Visibility = 1;
        l->FlashColor = static_cast<uint32_t>(colour);
        l->DrawColor = static_cast<uint32_t>(colour);
        return l;
    }
    // A failed ASSERT_TRUE leaves just this helper: the test is marked as failed but carries on
    // after the call.
    void Flash(int layer, int colour, TPt<int> at, int dcode = 10, uint32_t flags = 0)
    {
        CLayer* l = Layer(layer, colour);
        ASSERT_TRUE(l->AddFlash(at, dcode, flags, 0, 0, false));
        l->GetExtents(true);
    }
    CQImageDrawPort& Port() { return static_cast<CQImageDrawPort&>(*m_host.WindowPort(m_window)); }
    // The port keeps its last picture, so it is cleared to black first. The reference returned is
    // to the port's own image and changes with the next Paint; At reads that image too, so it has
    // to come after Paint.
    const QImage& Paint()
    {
        Port().Fill(0);
        EXPECT_FALSE(PaintView(m_table.get(), Port(), nullptr));
        return Port().Image();
    }
    COLORREF At(int x, int y) { return Port().Pixel(x, y); }
    // The picture against the golden of that name (or written out, see above).
    void ExpectGolden(const QImage& picture, const std::string& name)
    {
        // In this mode nothing is compared with a golden, though the single pixel checks in the
        // tests still run.
        if (const char* out = std::getenv("PRADELIX_WRITE_GOLDENS")) {
            ASSERT_TRUE(picture.save(QString::fromStdString(std::string(out) + "/" + name + ".png"), "PNG"));
            return;
        }
        const std::string path = std::string(PRADELIX_TEST_DATA) + "/viewui/" + name + ".png";
        QImage golden;
        ASSERT_TRUE(golden.load(QString::fromStdString(path), "PNG")) << path;
        // Brings the loaded file to 32 bits a pixel. The comparison below masks with 0xFFFFFF,
        // which leaves the alpha byte out.
        golden = golden.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(golden.size(), picture.size()) << name;
        // All differing pixels are counted, but the place is kept for the first one alone, when
        // the count is still zero.
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < golden.height(); ++y)
            for (int x = 0; x < golden.width(); ++x)
                if ((golden.pixel(x, y) & 0xFFFFFF) != (picture.pixel(x, y) & 0xFFFFFF) && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        EXPECT_EQ(differing, 0) << name << ": first at " << firstX << "," << firstY;
    }

    pxtest::TempFolder m_folder{"viewui"};
    // Declared before the table, so it is destroyed after it.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CHeadlessViewHost m_host{MakeGoldenImage};
    ViewWindowId m_window = 0;
};

}  // namespace

TEST_F(ViewGoldenTest, OverlayMixesTheLayersElseTheLaterCovers)
{
    struct Case {
        int overlay;
        const char* golden;
        COLORREF overlap;
    } cases[] = {{1, "overlay-on", kYellow}, {0, "overlay-off", kGoldenGreen}};
    // The red square covers x 15 to 35 and the green one 30 to 50. Pixel 32 lies in both, 18 in
    // the red one alone. Overlay mode combines red and green to yellow; without it layer 2 covers
    // layer 1.
    Flash(1, kIndexRed, TPt<int>(25000, 32000));
    Flash(2, kIndexGreen, TPt<int>(40000, 32000));
    for (const Case& c : cases) {
        GetDesignEnv().OverlayMode = c.overlay;
        ExpectGolden(Paint(), c.golden);
        EXPECT_EQ(At(32, 31), c.overlap) << c.golden;
        EXPECT_EQ(At(18, 31), kGoldenRed) << c.golden;
        EXPECT_EQ(At(2, 2), kBlack) << c.golden;
    }
}

TEST_F(ViewGoldenTest, AClearFlashCutsToBlackWithComposites)
{
    struct Case {
        int composites;
        const char* golden;
        COLORREF centre;
    } cases[] = {{1, "clear-composites-on", kBlack}, {0, "clear-composites-off", kGoldenRed}};
    Flash(1, kIndexRed, TPt<int>(32000, 32000));
    // The clear flash, 8 pixels across, lies in the middle of the red square on the same layer, so
    // the centre pixel tells whether it cut.
    ASSERT_TRUE(m_table->GetLayer(1)->AddFlash(TPt<int>(32000, 32000), 11, IF_CLEAR, 0, 0, false));
    for (const Case& c : cases) {
        GetDesignEnv().ViewComposites = c.composites;
        ExpectGolden(Paint(), c.golden);
        EXPECT_EQ(At(32, 31), c.centre) << c.golden;
    }
}

TEST_F(ViewGoldenTest, TheActiveLayerComesLastOrFirstWhenNegative)
{
    struct Case {
        int negative;
        const char* golden;
        COLORREF corner, overlap;
    } cases[] = {{0, "active-last", kBlack, kGoldenRed}, {1, "active-negative-first", kGoldenRed, kGoldenGreen}};
    // Red covers x 22 to 42 and green 30 to 50, so 35 lies in both. Active and painted last, red
    // wins there; negative and painted first, it fills the ground, corner included, and green
    // covers it.
    Flash(1, kIndexRed, TPt<int>(32000, 32000));
    Flash(2, kIndexGreen, TPt<int>(40000, 32000));
    GetDesignEnv().ActiveLayer = 1;
    for (const Case& c : cases) {
        m_table->GetLayer(1)->viewNegative = c.negative;
        ExpectGolden(Paint(), c.golden);
        EXPECT_EQ(At(5, 5), c.corner) << c.golden;
        EXPECT_EQ(At(35, 31), c.overlap) << c.golden;
    }
}

TEST_F(ViewGoldenTest, AVirtualPanelDrawsSixCopiesAndFlaggedItemsOnce)
{
    CLayer* l = Layer(1, kIndexRed);
    ASSERT_TRUE(l->AddFlash(TPt<int>(5000, 5000), 12, 0, 0, 0, false));
    // Same shape and column as the flash above, but flagged 0x100, which keeps the panel from
    // repeating it.
    ASSERT_TRUE(l->AddFlash(TPt<int>(5000, 12000), 12, 0x100, 0, 0, false));
    l->GetExtents(true);
    l->Virtual = 1;
    // Panel numbers count from 1 here: layer 1 names panel 1 in Virtual, and its data is in
    // Panels[1].
    GetDesignEnv().PanelCount = 1;
    tagPANEL& p = GetDesignEnv().Panels[1];
    p.Rows = 2;
    p.Columns = 3;
    p.ImageOffsetX = 20000;
    p.InUse = 1;
    p.ImageOffsetY = 30000;
    GetDesignEnv().ViewVirtualPanels = 1;
    ExpectGolden(Paint(), "virtual-panel-3x2");
    int copies = 0, flagged = 0;
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col) {
            // Copies lie 20 pixels apart across and 30 up: x is 5, 25 and 45, and the pixel rows
            // are 63 - 5 = 58 and 58 - 30 = 28. The flagged flash is looked for at rows 51 and 21
            // in the same columns.
            copies += At(5 + 20 * col, 63 - 5 - 30 * r) == kGoldenRed;
            flagged += At(5 + 20 * col, 63 - 12 - 30 * r) == kGoldenRed;
        }
    EXPECT_EQ(copies, 6);
    EXPECT_EQ(flagged, 1);
}
