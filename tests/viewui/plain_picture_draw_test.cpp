// A layer drawn onto a picture that holds only the background goes onto it straight instead of
// through a surface of the picture's size: the pixels must be those the surface gives. Each layer
// is drawn onto a plain picture and onto one that holds the same pixels but is not known to be
// plain (so it takes the surface), under the display settings that change the route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/qt/QtTestApp.h"
#include "gerber/GerberTestdata.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/DisplaySettings.h"
#include "view/ItemDraw.h"
#include "view/LayerDraw.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"
#include "view/ui/QImageDrawPort.h"

namespace fs = std::filesystem;

namespace {

// Every aperture kind flashed, draws and an arc, a region with a clear region and a clear flash on
// it, and a region cut in to a hole.
constexpr const char* kLayerText = R"(%FSLAX24Y24*%
%MOIN*%
%ADD10C,0.050*%
%ADD11R,0.080X0.040*%
%ADD12O,0.060X0.030*%
%ADD13P,0.070X6*%
%ADD14C,0.010*%
%AMTHERM*1,1,0.08,0,0*1,0,0.04,0,0*%
%ADD15THERM*%
D10*
X1000Y1000D03*
D11*
X3000Y1000D03*
D12*
X5000Y1000D03*
D13*
X7000Y1000D03*
D15*
X9000Y1000D03*
D14*
X1000Y3000D02*
X9000Y3500D01*
G75*
G03X9000Y6500I0J1500D01*
G01*
G36*
X1000Y4000D02*
X6000Y4000D01*
X6000Y8000D01*
X1000Y8000D01*
X1000Y4000D01*
G37*
%LPC*%
G36*
X2000Y5000D02*
X4000Y5000D01*
X3000Y7000D01*
X2000Y5000D01*
G37*
D10*
X5000Y6000D03*
%LPD*%
G36*
X7000Y4000D02*
X9500Y4000D01*
X9500Y8000D01*
X7000Y8000D01*
X7000Y4000D01*
X7500Y5000D01*
X7500Y7000D01*
X9000Y7000D01*
X9000Y5000D01*
X7500Y5000D01*
X7000Y4000D01*
G37*
M02*
)";

std::unique_ptr<CDrawPort> MakePlainImage(int w, int h) { return std::make_unique<CQImageDrawPort>(w, h, 0); }

struct tagSETTINGS {
    const char* name;
    int overlay, composites, negative;
    bool compositeSet;  // both layers one composite set
};
constexpr tagSETTINGS kSettings[] = {
    {"plain", 0, 0, 0, false},
    {"overlay", 1, 0, 0, false},
    {"composites", 0, 1, 0, false},
    {"overlay and composites", 1, 1, 0, false},
    {"active layer negative", 0, 0, 1, false},
    {"negative with composites", 0, 1, 1, false},
    {"a composite set", 0, 1, 0, true},
    {"a composite set, overlay", 1, 1, 0, true},
    {"a negative composite set", 0, 1, 1, true},
};

class PlainPictureDrawTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::EnsureQtApplication(); }
    void TearDown() override
    {
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        m_apertures.reset();
        ResetSession();
        SetDesignLayers(nullptr);
    }

    // A fresh design with the text read onto layer 0 (red) and layer 1 (green, moved a little).
    void Load(IByteSource& first, IByteSource& second, const std::string& name)
    {
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        m_apertures.reset();
        ResetSession();
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        CColorTable& colours = ProgramColors();
        const COLORREF rgb[] = {0, MakeRGB(255, 0, 0), MakeRGB(0, 255, 0), MakeRGB(40, 60, 200)};
        for (int i = 0; i < 4; ++i) {
            colours.entries[static_cast<size_t>(i)].defined = true;
            colours.entries[static_cast<size_t>(i)].rgb = rgb[i];
        }
        GetDesignEnv().BkColor = 0;
        GetDesignEnv().DesignLoaded = 1;
        GetEnvironment().OriginMarkerShown = false;
        IByteSource* sources[] = {&first, &second};
        for (int n = 0; n < 2; ++n) {
            auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
            format->formatFlags |= kFmtOwnCopy;
            CLayer* l = m_table->GetLayer(n);
            l->importFormat = format;
            l->SetFile(name.c_str());
            CGerberReader reader;
            reader.Read(*sources[n], l, nullptr, false, 0, name);
            l->Visibility = 1;
            l->FlashColor = static_cast<uint32_t>(n + 1);
            l->DrawColor = static_cast<uint32_t>(n + 1);
            if (n == 1)
                l->FlashColor = 3;
            l->GetExtents(true);
            m_types[n] = l->Type;
            m_keys[n] = l->Key;
        }
    }

    // The table drawn as the view paints it, onto a picture filled with the background that is
    // plain or, with the same pixels, not known to be.
    QImage Draw(bool plain, const tagSETTINGS& s)
    {
        tagDESIGNENV& env = GetDesignEnv();
        env.OverlayMode = s.overlay;
        env.ViewComposites = s.composites;
        env.ActiveLayer = 1;
        m_table->GetLayer(1)->viewNegative = s.negative;
        m_table->GetLayer(1)->Polarity = 1;
        for (int n = 0; n < 2; ++n) {
            CLayer* l = m_table->GetLayer(n);
            l->Type = s.compositeSet ? LT_COMPOSITE : m_types[n];
            l->Key = s.compositeSet ? 7 : m_keys[n];
        }
        CHeadlessViewHost host(MakePlainImage);
        SetViewHost(&host);
        const ViewWindowId window = host.AddWindow(240, 180);
        SetCurrentView(window, false);
        DoViewAll();
        auto& port = static_cast<CQImageDrawPort&>(*host.WindowPort(window));
        int fill = BackgroundColorIndex(UseDisplayDriverFix());
        if (s.negative)
            fill = static_cast<int>(m_table->GetLayer(1)->FlashColor);
        port.Fill(ColorFromIndex(fill));
        if (!plain)
            port.SetPixel(CPoint(0, 0), port.Pixel(0, 0));
        ResetPenCache();
        EXPECT_FALSE(RedrawLayerTable(m_table.get(), &port, nullptr, nullptr));
        QImage picture = port.Image().copy();
        SetCurrentView(0, false);
        SetViewHost(nullptr);
        return picture;
    }

    void ExpectSameBothWays(const std::string& name)
    {
        for (const tagSETTINGS& s : kSettings) {
            const QImage straight = Draw(true, s), throughSurface = Draw(false, s);
            EXPECT_TRUE(straight == throughSurface) << name << ", " << s.name;
            bool lit = false;
            for (int y = 0; y < straight.height() && !lit; ++y)
                for (int x = 0; x < straight.width() && !lit; ++x)
                    lit = straight.pixel(x, y) != straight.pixel(0, 0);
            EXPECT_TRUE(lit) << name << ", " << s.name << ": nothing drawn";
        }
    }

    pxtest::TempFolder m_folder{"plainpicture"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    int m_types[2] = {0, 0}, m_keys[2] = {0, 0};
};

}  // namespace

TEST_F(PlainPictureDrawTest, ALayerDrawnStraightHasThePixelsOfTheSurface)
{
    CMemoryByteSource first(kLayerText), second(kLayerText);
    Load(first, second, "layer.gbr");
    ExpectSameBothWays("layer.gbr");
}

TEST_F(PlainPictureDrawTest, RealLayersDrawnStraightHaveThePixelsOfTheSurface)
{
    const fs::path root = GerberTestdataRoot();
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    std::vector<fs::path> files{root / "allegro172-adi-08_057494d" / "l2_gnd.art",
                                root / "fusion360-pmw3360" / "copper_top.gbr",
                                root / "gerbv-examples" / "polarity" / "6_vbat.gbr"};
    // The format documentation's whole example files (not the sets cut by section).
    for (const auto& set : fs::directory_iterator(root)) {
        const std::string name = set.path().filename().string();
        if (set.is_directory() && IsFormatExampleSet(name) && name.ends_with("-examples"))
            for (const auto& e : fs::directory_iterator(set.path()))
                files.push_back(e.path());
    }
    std::sort(files.begin() + 3, files.end());
    for (const fs::path& p : files) {
        std::unique_ptr<CFileByteSource> first = CFileByteSource::Open(p.string()),
                                         second = CFileByteSource::Open(p.string());
        ASSERT_TRUE(first && second) << p;
        Load(*first, *second, p.string());
        ExpectSameBothWays(p.filename().string());
    }
}
