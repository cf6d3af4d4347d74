// A part of the view painted again (a box closed over it, a band of a first paint) has the pixels
// the whole picture has there: the KiCad copper pour with its round void, and small layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/qt/QtTestApp.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "gerber/GerberTestdata.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ItemDraw.h"
#include "view/LayerDraw.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"
#include "view/ui/QImageDrawPort.h"

namespace fs = std::filesystem;

namespace {

// A region with a void cut in from its edge and one with a void of its own, beside a flash.
constexpr const char* kVoidsText = R"(%FSLAX24Y24*%
%MOIN*%
%ADD10C,0.050*%
G36*
X0Y0D02*
X10000Y0D01*
X10000Y10000D01*
X0Y10000D01*
X0Y5000D01*
X3000Y5000D01*
X5000Y7000D01*
X7000Y5000D01*
X5000Y3000D01*
X3000Y5000D01*
X0Y5000D01*
X0Y0D01*
G37*
D10*
X12000Y5000D03*
M02*
)";

// The host calls this for the window it adds, so the cast of that window's port to CQImageDrawPort
// in ExpectAreasAsTheWhole holds only while this makes that type.
std::unique_ptr<CDrawPort> MakeAreaRepaintImage(int w, int h) { return std::make_unique<CQImageDrawPort>(w, h, 0); }

class AreaRepaintTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::EnsureQtApplication(); }
    // The global host and table pointers are cleared before the objects behind them go, and the
    // table goes before the aperture list, because it was built with a raw pointer to that list.
    void TearDown() override
    {
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        m_apertures.reset();
        ResetSession();
        SetDesignLayers(nullptr);
    }

    void Load(IByteSource& source, const std::string& name)
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        CColorTable& colours = ProgramColors();
        // Index 0 is the black background, 1 the yellow that DrawColor selects and 2 the green
        // that FlashColor selects, so both kinds of item differ from the background and count as
        // lit.
        const COLORREF rgb[] = {0, MakeRGB(255, 255, 0), MakeRGB(0, 255, 0)};
        for (int i = 0; i < 3; ++i) {
            colours.entries[static_cast<size_t>(i)].defined = true;
            colours.entries[static_cast<size_t>(i)].rgb = rgb[i];
        }
        GetDesignEnv().BkColor = 0;
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().ActiveLayer = 0;
        GetEnvironment().OriginMarkerShown = false;
        // The layer gets a format object of its own, built from the environment's Gerber format,
        // so the flag set on it leaves the environment's format as it was.
        auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        format->formatFlags |= kFmtOwnCopy;
        CLayer* l = m_table->GetLayer(0);
        l->importFormat = format;
        l->SetFile(name.c_str());
        CGerberReader reader;
        ASSERT_EQ(reader.Read(source, l, nullptr, false, 0, name), 1);
        l->Visibility = 1;
        l->FlashColor = 2;
        l->DrawColor = 1;
        l->GetExtents(true);
    }

    // The whole picture, then each area painted again over a picture filled with another colour:
    // inside the area its pixels must be those of the whole picture.
    void ExpectAreasAsTheWhole(const std::vector<CRect>& areas, const std::string& name)
    {
        CHeadlessViewHost host(MakeAreaRepaintImage);
        SetViewHost(&host);
        const ViewWindowId window = host.AddWindow(400, 300);
        SetCurrentView(window, false);
        DoViewAll();
        auto& port = static_cast<CQImageDrawPort&>(*host.WindowPort(window));
        // Done before each paint, so that no paint starts with what the one before left in the
        // cache.
        ResetPenCache();
        EXPECT_FALSE(PaintView(m_table.get(), port, nullptr));
        // The port's image is filled and painted over for each area below, so the reference
        // picture needs pixels of its own.
        const QImage whole = port.Image().copy();
        // The mask drops the alpha byte, so opaque black counts as unlit. Without a minimum, two
        // blank pictures would agree everywhere and the area checks would pass with nothing drawn;
        // 1000 is under one percent of the 120,000 pixels.
        long long lit = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                lit += (whole.pixel(x, y) & 0xFFFFFFu) != 0;
        EXPECT_GT(lit, 1000) << name << ": nothing drawn";
        for (const CRect& area : areas) {
            // This blue is none of the three colours in the table, so a pixel inside the area that
            // the repaint fails to touch, background included, differs from the whole picture.
            port.Fill(MakeRGB(40, 60, 200));
            ResetPenCache();
            EXPECT_FALSE(PaintView(m_table.get(), port, &area));
            const QImage& part = port.Image();
            long long wrong = 0;
            // The area is clamped to the picture, and its right and bottom edges are exclusive:
            // (0, 140)-(400, 150) compares rows 140 to 149, which is 4000 pixels. Pixels outside
            // the area still hold the fill and are not looked at.
            for (int y = std::max(0, area.top); y < std::min(whole.height(), area.bottom); ++y)
                for (int x = std::max(0, area.left); x < std::min(whole.width(), area.right); ++x)
                    wrong += part.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(wrong, 0) << name << ": area " << area.left << "," << area.top << " - " << area.right << ","
                                << area.bottom;
        }
        // The host is a local object, so the view and the global pointer to it are dropped before
        // it goes out of scope.
        SetCurrentView(0, false);
        SetViewHost(nullptr);
    }

    pxtest::TempFolder m_folder{"arearepaint"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};

// Boxes over the middle, across an edge, in a corner and a thin band.
const std::vector<CRect> kAreas = {CRect(100, 60, 300, 160), CRect(0, 0, 400, 150),   CRect(150, 100, 260, 260),
                                   CRect(0, 200, 120, 300),  CRect(0, 140, 400, 150), CRect(190, 0, 200, 300)};

}  // namespace

TEST_F(AreaRepaintTest, AnAreaPaintedAgainHasThePixelsOfTheWholePicture)
{
    // Coordinates are inches with four decimals, so X10000 is 1 inch. The contour of the one inch
    // square runs in from the left edge at Y 0.5, goes round a diamond reaching from 0.3 to 0.7
    // and returns along the same line; the flash is centred at X 1.2.
    CMemoryByteSource source(kVoidsText);
    Load(source, "voids.gbr");
    ExpectAreasAsTheWhole(kAreas, "voids.gbr");
}

TEST_F(AreaRepaintTest, TheKiCadPoursVoidPaintedAgainIsAsInTheWholePicture)
{
    const fs::path file = GerberTestdataRoot() / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
    if (!fs::is_regular_file(file))
        GTEST_SKIP() << "no shared test data at " << file;
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(file.string());
    ASSERT_TRUE(source);
    Load(*source, file.string());
    ExpectAreasAsTheWhole(kAreas, file.filename().string());
}
