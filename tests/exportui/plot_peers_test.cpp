// Our HP-GL and PostScript plots of a real board layer read by the peers that draw them (hp2xx
// and Ghostscript, skipped when either or the shared test data is absent) against our own picture
// of the layer: each picture is cut to its ink and brought to one size, and the share of pixels
// whose inked state differs must stay below the tolerance.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/HpglWriter.h"
#include "io/export/plot/PsPlot.h"
#include "io/export/ui/BitmapExport.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/qt/QtTestApp.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ui/QImageDrawPort.h"

namespace fs = std::filesystem;

namespace {

// The shares of differing pixels allowed, and how far the inked box's sides may differ. The
// peers draw strokes with their own pen shapes and round the plot units their own way; the pen
// plot also outlines the copper areas that the picture fills. Measured on this layer at 100 dpi:
// 5.4 % (Ghostscript) and 9.8 % (hp2xx).
constexpr double kPsTolerance = 0.08;
constexpr double kHpglTolerance = 0.15;
constexpr double kPeerSizeTolerance = 0.02;
constexpr int kPeerDpi = 100;
constexpr int kPeerSide = 400;

bool PeerOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= rest.size();) {
        size_t end = rest.find(':', at);
        if (end == std::string::npos)
            end = rest.size();
        const fs::path candidate = fs::path(rest.substr(at, end - at)) / name;
        std::error_code ec;
        if (!candidate.empty() && fs::is_regular_file(candidate, ec))
            return true;
        at = end + 1;
    }
    return false;
}

std::unique_ptr<CDrawPort> MakePeerImage(int w, int h) { return std::make_unique<CQImageDrawPort>(w, h, 0); }

bool IsInk(uchar grey, bool inkIsDark) { return inkIsDark ? grey < 128 : grey >= 128; }

// The box of the inked pixels (dark on a light picture, light on a dark one).
QRect InkBox(const QImage& grey, bool inkIsDark)
{
    int x1 = grey.width(), y1 = grey.height(), x2 = -1, y2 = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (IsInk(row[x], inkIsDark)) {
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
            }
    }
    return x2 < x1 ? QRect() : QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// The inked pixels white on black, cut to their box and brought to one size.
QImage InkMask(const QImage& picture, bool inkIsDark)
{
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const QRect box = InkBox(grey, inkIsDark);
    if (box.isNull())
        return QImage();
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = IsInk(row[x], inkIsDark) ? 255 : 0;
    }
    return grey.copy(box).scaled(kPeerSide, kPeerSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

double DifferingShare(const QImage& a, const QImage& b)
{
    long long differ = 0;
    for (int y = 0; y < kPeerSide; ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        for (int x = 0; x < kPeerSide; ++x)
            differ += (ra[x] >= 128) != (rb[x] >= 128) ? 1 : 0;
    }
    return static_cast<double>(differ) / (static_cast<double>(kPeerSide) * kPeerSide);
}

class PlotPeersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
        const fs::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
        m_source = root / "gerber" / "allegro-minnowboard-max" / "MinnowMax_lyr1_GAF.art";
        if (!fs::is_regular_file(m_source))
            GTEST_SKIP() << "no shared testdata";
        pxtest::EnsureQtApplication();
        pxtest::StartCleanSession(m_folder);
        // No files of the user's own: the plots take what the program ships.
        SetApplicationDataFolder(m_folder.Path());
        SetDesignLayers(&LayerTableDesignLayers());
        SetDefaultLayerCount(kMinDefaultLayers);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        CColorTable& colours = ProgramColors();
        colours.entries[0].defined = true;
        colours.entries[0].rgb = 0;
        colours.entries[1].defined = true;
        colours.entries[1].rgb = 0xFFFFFF;
        GetDesignEnv().BkColor = 0;
        GetDesignEnv().DesignLoaded = 1;
        GetEnvironment().OriginMarkerShown = false;
        SetViewHost(&m_host);
        SetCurrentView(m_host.AddWindow(64, 64), false);
        CLayer* layer = m_table->GetLayer(0);
        layer->Visibility = 1;
        layer->FlashColor = layer->DrawColor = 1;
        layer->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
        layer->SetFile(m_source.string().c_str());
        std::unique_ptr<CFileByteSource> bytes = CFileByteSource::Open(m_source.string());
        ASSERT_TRUE(bytes);
        CGerberReader reader;
        ASSERT_EQ(reader.Read(*bytes, layer, nullptr, false, 0, m_source.string()), 1);
        m_extents = layer->GetExtents(true);
        ASSERT_FALSE(m_extents.IsEmpty());
    }
    void TearDown() override
    {
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetApplicationDataFolder("");
        ResetSession();
    }
    std::string Out(const char* name) const { return (fs::path(m_folder.Path()) / name).string(); }
    QImage Ours()
    {
        const double inches = (static_cast<double>(m_extents.x2) - m_extents.x1) / 2540000.0;
        const double tall = (static_cast<double>(m_extents.y2) - m_extents.y1) / 2540000.0;
        return RenderDesignWindow(*m_table, m_extents, static_cast<int>(inches * kPeerDpi) + 1,
                                  static_cast<int>(tall * kPeerDpi) + 1, 0);
    }
    static QImage ReadPeer(const std::string& path)
    {
        QImageReader::setAllocationLimit(0);
        return QImage(QString::fromStdString(path));
    }

    fs::path m_source;
    pxtest::TempFolder m_folder{"plotpeers"};
    CApertureList m_apertures{true};
    std::unique_ptr<CLayerTable> m_table;
    CHeadlessViewHost m_host{MakePeerImage};
    TRct<int> m_extents;
};

}  // namespace

TEST_F(PlotPeersTest, HpglDrawnByHp2xxMatchesOurPicture)
{
    if (!PeerOnPath("hp2xx"))
        GTEST_SKIP() << "hp2xx is not installed";
    tagPLOT& settings = GetDesignEnv().Plots[kPlotHpgl];
    settings.ResetHpgl();
    GetDesignEnv().ResizePlotLayerTables(kPlotHpgl, m_table->GetCount(), 0);
    settings.Options = (settings.Options & ~kPlotModeMask) | kPlotFill;
    settings.OutFile = Out("layer1.plt");
    ASSERT_TRUE(HpglPlot(*m_table, settings));
    // hp2xx keeps file names in fixed buffers: short names in its own folder.
    ProcessOptions inFolder;
    inFolder.workingFolder = m_folder.Path();
    const ProcessResult r = RunProcess(
        {"hp2xx", "-q", "-t", "-m", "png", "-d", std::to_string(kPeerDpi), "-p", "3", "-f", "hp2xx.png", "layer1.plt"},
        inFolder);
    ASSERT_TRUE(r.exited && r.exitCode == 0) << r.error;
    const QImage drawn = ReadPeer(Out("hp2xx.png")).convertToFormat(QImage::Format_Grayscale8);
    const QImage own = Ours().convertToFormat(QImage::Format_Grayscale8);
    const QRect theirBox = InkBox(drawn, true), ourBox = InkBox(own, false);
    ASSERT_FALSE(theirBox.isNull());
    ASSERT_FALSE(ourBox.isNull());
    // A pen plot outlines the copper areas that the picture fills: the sizes must agree, the
    // pixels only roughly.
    EXPECT_NEAR(theirBox.width(), ourBox.width(), ourBox.width() * kPeerSizeTolerance);
    EXPECT_NEAR(theirBox.height(), ourBox.height(), ourBox.height() * kPeerSizeTolerance);
    const double share = DifferingShare(InkMask(drawn, true), InkMask(own, false));
    RecordProperty("differing", std::to_string(share));
    EXPECT_LT(share, kHpglTolerance);
}

TEST_F(PlotPeersTest, PostScriptDrawnByGhostscriptMatchesOurPicture)
{
    if (!PeerOnPath("gs"))
        GTEST_SKIP() << "Ghostscript is not installed";
    tagPLOT& settings = GetDesignEnv().Plots[kPlotPostScript];
    settings.ResetPostScript();
    settings.Options |= 1u;  // filled
    settings.Scale = 0;  // fitted to the page
    settings.OutFile = Out("layer1.ps");
    ASSERT_TRUE(PlotPostScript(*m_table, settings))
        << (HeadlessUiPort().Messages().empty() ? std::string() : HeadlessUiPort().Messages().back().request.text);

    const std::string png = Out("layer1-gs.png");
    // The page at the resolution that gives the layer our picture's pixels.
    const int dpi = static_cast<int>(std::lround(kPeerDpi / settings.Scale));
    const ProcessResult r = RunProcess({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray",
                                        "-r" + std::to_string(dpi), "-sOutputFile=" + png, settings.OutFile});
    ASSERT_TRUE(r.exited && r.exitCode == 0) << r.error;
    const QImage theirs = InkMask(ReadPeer(png), true), ours = InkMask(Ours(), false);
    ASSERT_FALSE(theirs.isNull());
    ASSERT_FALSE(ours.isNull());
    const double share = DifferingShare(theirs, ours);
    RecordProperty("differing", std::to_string(share));
    EXPECT_LT(share, kPsTolerance);
}
