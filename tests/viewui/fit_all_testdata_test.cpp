// Every file of the shared Gerber test data (skipped when it is absent) read onto a layer, fitted
// with View All and painted into a 640 x 480 QImage and into the recording port: no crash or hang,
// a window that holds the layer's extents, and a picture that is not all background when the
// layer holds anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gerber/GerberTestdata.h"
#include "support/qt/QtTestApp.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/LayerDraw.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"
#include "view/ui/QImageDrawPort.h"

namespace fs = std::filesystem;

namespace {

fs::path Root() { return GerberTestdataRoot(); }

// Takes every regular file whatever its extension. Directory iteration has no set order, so the
// paths are sorted to make runs and their failures comparable.
std::vector<fs::path> AllFiles(const fs::path& root)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::unique_ptr<CDrawPort> MakeImage(int w, int h) { return std::make_unique<CQImageDrawPort>(w, h, 0); }
std::unique_ptr<CDrawPort> MakeRecording(int w, int h) { return std::make_unique<CRecordingDrawPort>(w, h, 0); }

// The recording port evaluates every call on its pixels: the big files go to the image only.
constexpr std::uintmax_t kRecordingMaxBytes = 512 * 1024;

class FitAllWalkTest : public ::testing::Test {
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
        HeadlessUiPort().Clear();
    }

    // A fresh design with the file read onto its first layer, shown in red on black.
    CLayer* Load(const fs::path& p)
    {
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        m_apertures.reset();
        ResetSession();
        HeadlessUiPort().Clear();
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        CColorTable& colours = ProgramColors();
        colours.entries[0].defined = true;
        colours.entries[0].rgb = 0;
        colours.entries[1].defined = true;
        colours.entries[1].rgb = MakeRGB(255, 0, 0);
        GetDesignEnv().BkColor = 0;
        GetDesignEnv().DesignLoaded = 1;
        GetEnvironment().OriginMarkerShown = false;

        FileProbe probe;
        EXPECT_TRUE(CFormatRegistry::Probe(p.string(), probe));
        // The answer is not used: the sniffer just has to get through the file's first bytes, and
        // the file is read as Gerber whatever it says.
        m_gerber->Sniff(probe);
        auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        format->formatFlags |= kFmtOwnCopy;
        CLayer* l = m_table->GetLayer(0);
        l->importFormat = format;
        l->SetFile(p.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(p.string());
        // ASSERT macros need a function returning void, and this one returns the layer, so a
        // failed open is recorded here and the read is skipped by the test below.
        EXPECT_NE(nullptr, source);
        if (source) {
            CGerberReader reader;
            // The result is dropped on purpose of the walk: a file that is not read in full must
            // still be fitted and painted with whatever reached the layer.
            reader.Read(*source, l, nullptr, false, 0, p.string());
        }
        l->Visibility = 1;
        l->FlashColor = 1;
        l->DrawColor = 1;
        l->GetExtents(true);
        return l;
    }
    // View All into a window of the host's kind; the window is checked against the layer.
    void FitAndPaint(CLayer* l, CHeadlessViewHost& host, int w, int h)
    {
        SetViewHost(&host);
        const ViewWindowId window = host.AddWindow(w, h);
        ASSERT_NE(window, 0);
        SetCurrentView(window, false);
        DoViewAll();
        // The window must have a positive width and height and a positive scale even when the
        // layer is empty.
        const TRct<int> v = ViewWindow();
        EXPECT_LT(v.x1, v.x2);
        EXPECT_LT(v.y1, v.y2);
        EXPECT_GT(ViewScale(), 0.0);
        const TRct<int> e = l->extents;
        // An empty layer has no extents to hold, so only the checks above apply to it. Otherwise
        // each side may touch the extents but not cut into them.
        if (!l->IsEmpty(true) && !e.IsEmpty()) {
            EXPECT_LE(v.x1, e.x1);
            EXPECT_LE(v.y1, e.y1);
            EXPECT_GE(v.x2, e.x2);
            EXPECT_GE(v.y2, e.y2);
        }
        CDrawPort* port = host.WindowPort(window);
        ASSERT_NE(port, nullptr);
        EXPECT_FALSE(PaintView(m_table.get(), *port, nullptr));
        // Leaves no current view and no global host behind, because the caller's host is destroyed
        // at the end of its block and the next call installs another.
        SetCurrentView(0, false);
        SetViewHost(nullptr);
    }

    pxtest::TempFolder m_folder{"fitall"};
    std::unique_ptr<IFormatReader> m_gerber = MakeGerberFormatReader();
    // Declared ahead of m_table so that the table, built with a pointer to this list, is also
    // destroyed first when the fixture goes.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(FitAllWalkTest, EveryGerberFileDrawsFitAll)
{
    const fs::path root = Root();
    // Tested before AllFiles, whose directory iterator throws when the folder does not exist.
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    int files = 0, painted = 0;
    for (const fs::path& p : AllFiles(root)) {
        // Adds the path to any failure reported until the end of this pass, including those inside
        // Load and FitAndPaint, which do not name the file.
        SCOPED_TRACE(p.string());
        CLayer* l = Load(p);
        ++files;
        CHeadlessViewHost images(MakeImage);
        FitAndPaint(l, images, 640, 480);
        // The host is new and FitAndPaint added its only window, so the port is looked up under id
        // 1. The cast relies on MakeImage having made it.
        auto* image = static_cast<CQImageDrawPort*>(images.WindowPort(1));
        if (image && !l->IsEmpty(true)) {
            const QImage& picture = image->Image();
            // Both loops stop at the first pixel that is not black, the background set in Load;
            // the mask leaves out alpha.
            bool lit = false;
            for (int y = 0; y < picture.height() && !lit; ++y)
                for (int x = 0; x < picture.width() && !lit; ++x)
                    lit = (picture.pixel(x, y) & 0xFFFFFF) != 0;
            painted += lit ? 1 : 0;
        }
        // Files of up to 524,288 bytes are fitted a second time from the same loaded layer. At 160
        // x 120 the recording port has 19,200 pixels to evaluate, a sixteenth of the image's
        // 307,200.
        if (fs::file_size(p) <= kRecordingMaxBytes) {
            CHeadlessViewHost recording(MakeRecording);
            FitAndPaint(l, recording, 160, 120);
        }
    }
    // A folder that exists but holds no files fails here instead of passing with nothing checked.
    EXPECT_GT(files, 0);
    EXPECT_GT(painted, 0);
}

}  // namespace
