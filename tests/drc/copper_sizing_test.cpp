// Copper layers of the shared test data (skipped when it is absent) merged into polygons and sized
// out by 50 um and in by 25 um, as the clearance and mask checks size them: each result is valid
// by itself and agrees with the offset by swept regions within the polygon library's tolerances.
// The suite sizes a few layers; PRADELIX_SIZING_ALL_COPPER=1 sizes every copper layer found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/GerberLayerFile.h"
#include "apertures/ApertureList.h"
#include "fab/LayerPolys.h"
#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "ionc/NcReaderFixture.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "polygon/ResultChecks.h"

namespace fs = std::filesystem;

namespace {

fs::path SizingSharedRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// A few copper layers of several CAD tools, small enough for the suite.
constexpr const char* kSizedCopper[] = {
    "upverter-sportiduino/design_export.gtl",
    "altium-usbvil/pic18f14k50.gtl",
    "eagle-particle-core/core.GTL",
    "allegro172-adi-08_057494d/l1_primary.art",
    "kicad7-x2-pygerber/simple_2layer-F_Cu.gbr",
};

// Names copper layers go by in the test data.
bool LooksLikeCopper(const fs::path& p)
{
    std::string name = p.filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return ext == ".gtl" || ext == ".gbl" || name.find("_cu.") != std::string::npos ||
           name.find(".cu.") != std::string::npos || name.find("-cu.") != std::string::npos;
}

class CopperSizingTest : public NcReaderTest {
protected:
    bool LoadGerber(const fs::path& p, CLayer* layer) { return pxtest::LoadGerberLayerFile(p, layer); }

    // The layer's polygons sized by each distance, by offset curves and by swept regions.
    void SizeLayer(const fs::path& file)
    {
        SCOPED_TRACE(file.string());
        auto apertures = std::make_unique<CApertureList>(true);
        auto table = std::make_unique<CLayerTable>(apertures.get());
        table->Reset(0);
        table->InitAllLayers(false);
        m_design = table.get();
        SetCurrentLayerTable(m_design);
        CLayer* top = m_design->GetLayer(0);
        top->Type = LT_TOP;
        ASSERT_TRUE(LoadGerber(file, top));
        std::unique_ptr<CZandroPolyList> copper = MakePolyList(*top, PolyListMode{}, true, 0);
        if (copper && !copper->IsEmpty()) {
            for (const int d : {-5000, 2500}) {
                SCOPED_TRACE("sized by " + std::to_string(d));
                std::unique_ptr<CZandroPolyList> sized(copper->Size(d, 8));
                std::unique_ptr<CZandroPolyList> regions;
                {
                    CZandroGraphOffset swept;
                    regions.reset(copper->Size(d, 8));
                }
                // No fault beyond those the offset by swept regions has (the union leaves contours
                // touching at a vertex where the layer's do).
                if (sized && regions) {
                    EXPECT_EQ(polychecks::FaultsBeyond(polychecks::ListFaults(*sized), polychecks::ListFaults(*regions)),
                              "");
                }
                polychecks::ExpectEqualWithinTolerance(sized.get(), regions.get(), 1e-5, 8);
                std::printf("%s by %d: %d polygons, %d voids, sized %d polygons, %d voids\n",
                            file.filename().string().c_str(), d, copper->NumPolys(), polychecks::VoidCount(*copper),
                            sized ? sized->NumPolys() : 0, sized ? polychecks::VoidCount(*sized) : 0);
            }
        }
        SetCurrentLayerTable(nullptr);
        table.reset();
        HeadlessUiPort().Clear();
    }
};

}  // namespace

TEST_F(CopperSizingTest, CopperLayersSizedAsBySweptRegions)
{
    const fs::path root = SizingSharedRoot() / "gerber";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    std::vector<fs::path> files;
    const char* all = std::getenv("PRADELIX_SIZING_ALL_COPPER");
    if (all && *all && *all != '0') {
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && LooksLikeCopper(e.path()))
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
    } else {
        for (const char* f : kSizedCopper)
            if (fs::is_regular_file(root / f))
                files.push_back(root / f);
    }
    if (files.empty())
        GTEST_SKIP() << "none of the copper layers is in the shared test data";
    for (const fs::path& f : files)
        SizeLayer(f);
}
