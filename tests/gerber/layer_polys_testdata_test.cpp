// Real layers through the whole-layer polygon builder (skipped when the shared test data is absent):
// boards with clear-polarity planes and the format documentation's examples (regions, cut-ins,
// holes) convert band by band and item by item alike.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ItemPolygons.h"

namespace fs = std::filesystem;

namespace {

fs::path Root() { return GerberTestdataRoot(); }

// Until the polygon library is faster, the large pours stay out of the unit tests; of the larger
// files only the copper layers with clear-polarity planes come in (each converts in about a second
// band by band; the text-heavy silk and assembly layers take several).
constexpr std::uintmax_t kMaxBytes = 64 * 1024;
const char* const kLargerLayers[] = {"orcad-pcbeditor-g4-arena/LAYER_1.art", "orcad-pcbeditor-g4-arena/TOP.art",
                                     "orcad-pcbeditor-g4-arena/BOTTOM.art"};

class LayerPolysTestdata : public GerberReaderTest {};

}  // namespace

TEST_F(LayerPolysTestdata, BandRouteAndItemByItemAgree)
{
    const fs::path root = Root();
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    std::vector<fs::path> files;
    // Boards with clear-polarity planes, and the format documentation's examples (regions, cut-ins,
    // holes).
    std::vector<std::string> sets = {"gerbv-examples/Mentor-BoardStation", "allegro172-adi-08_057494d",
                                     "orcad-pcbeditor-g4-arena"};
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_directory() && IsFormatExampleSet(e.path().filename().string()))
            sets.push_back(e.path().filename().string());
    for (const std::string& set : sets) {
        if (!fs::is_directory(root / set))
            continue;
        for (const auto& e : fs::recursive_directory_iterator(root / set)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && e.file_size() <= kMaxBytes && ext != ".txt" && ext != ".log" && ext != ".1" &&
                ext != ".md")
                files.push_back(e.path());
        }
    }
    for (const char* larger : kLargerLayers)
        if (fs::is_regular_file(root / larger))
            files.push_back(root / larger);
    std::sort(files.begin(), files.end());
    int compared = 0;
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.string());
        TearDown();
        SetUp();
        SetItemPolygons(&ProgramItemPolygons());
        CGerberReader r;
        CLayer* l = Layer();
        l->importFormat = format;
        l->SetFile(p.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(p.string());
        ASSERT_NE(nullptr, source);
        r.Read(*source, l, nullptr, false, 0, p.string());
        if (!l->HasStorage() || l->GetSlotCount() == 0)
            continue;
        auto single = MakePolyList(*l, PolyListMode{}, false, 0);
        auto banded = MakePolyList(*l, PolyListMode{}, true, 0);
        ASSERT_TRUE(single && banded);
        const double area = std::fabs(single->Area());
        EXPECT_NEAR(std::fabs(banded->Area()), area, 1e-6 * area + 1e4);
        if (!single->IsEmpty() && !banded->IsEmpty()) {
            std::unique_ptr<CZandroPolyList> x(single->XOR(banded.get(), 6));
            EXPECT_LE(x ? std::fabs(x->Area()) : 0.0, 1e-6 * area + 1e4);
        }
        ++compared;
    }
    SetItemPolygons(nullptr);
    EXPECT_GT(compared, 0);
}
