// The layer index over real layers (skipped when the shared test data is absent): every Gerber
// file of the shared set and the drill files of one board, read and indexed with the default
// options and with both redundant passes; every structural promise of the index holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "ionc/NcReaderFixture.h"
#include "netshared/SortedLayerItems.h"

namespace fs = std::filesystem;

namespace {

fs::path SharedRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// The promises of a complete build: sorted pads, draws from their lower point and sorted,
// draws and end records pointing at each other, grids never past a cell's first record,
// horizontal pieces within the step.
void ExpectIndexSound(const CSortedLayerItems& index)
{
    for (int i = 1; i < index.padCount; ++i) {
        const CPadRec &a = index.pads[i - 1], &b = index.pads[i];
        ASSERT_TRUE(a.x < b.x || (a.x == b.x && a.y <= b.y)) << "pad " << i;
    }
    for (int i = 0; i < index.drawCount; ++i) {
        const CDrawRec& d = index.draws[i];
        ASSERT_TRUE(d.endIndex >= 0 && d.endIndex < index.drawCount);
        const CDrawEndRec& e = index.ends[d.endIndex];
        ASSERT_EQ(e.drawIndex, i);
        ASSERT_TRUE(d.x < e.x || (d.x == e.x && d.y <= e.y)) << "draw " << i;
        if (d.y == e.y) {
            ASSERT_LE(int64_t(e.x) - d.x, index.step) << "draw " << i;
        }
        if (i > 0) {
            const CDrawRec& p = index.draws[i - 1];
            ASSERT_TRUE(p.x < d.x || (p.x == d.x && p.y <= d.y)) << "draw " << i;
        }
    }
    auto grid = [](const std::vector<int32_t>& g, int count, auto xOf) {
        ASSERT_EQ(g.size(), size_t(kGridCellCount));
        std::vector<int32_t> first(kGridCellCount, -1);
        for (int i = count - 1; i >= 0; --i)
            first[CoordToGridCell(xOf(i))] = i;
        for (int c = 0; c < kGridCellCount; ++c)
            if (first[c] >= 0) {
                ASSERT_LE(g[c], first[c]) << "cell " << c;
            }
    };
    grid(index.padGrid, index.padCount, [&](int i) { return index.pads[i].x; });
    grid(index.drawGrid, index.drawCount, [&](int i) { return index.draws[i].x; });
}

class IndexTestdataTest : public NcReaderTest {
protected:
    void IndexBoth(CLayer* layer, const std::string& name)
    {
        for (uint32_t options : {0u, uint32_t(SLI_DROP_REDUNDANT_PADS | SLI_DROP_REDUNDANT_DRAWS)}) {
            SCOPED_TRACE(name + " options " + std::to_string(options));
            try {
                CSortedLayerItems index(layer, options);
                ExpectIndexSound(index);
            } catch (const CCommandAbortException& e) {
                // Data beyond the grid stops the build with its message; nothing else may.
                EXPECT_NE(std::string(e.GetReason()).find("Data exceeds maximum bounds"), std::string::npos)
                    << e.GetReason();
            }
        }
    }
};

TEST_F(IndexTestdataTest, GerberFilesIndexSoundly)
{
    const fs::path root = SharedRoot() / "gerber";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
    int indexed = 0;
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.string());
        FileProbe probe;
        if (!CFormatRegistry::Probe(p.string(), probe))
            continue;
        gerber->Sniff(probe);
        CLayerTable* design = NewTable();
        CLayer* layer = design->GetLayer(0);
        auto fmt = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        fmt->formatFlags |= kFmtOwnCopy;
        layer->importFormat = fmt;
        layer->SetFile(p.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(p.string());
        ASSERT_NE(nullptr, source);
        CGerberReader reader;
        try {
            reader.Read(*source, layer, nullptr, false, 0, p.string());
        } catch (const CCommandAbortException&) {
            continue;
        }
        IndexBoth(layer, p.filename().string());
        ++indexed;
        m_tables.clear();
        HeadlessUiPort().Clear();
    }
    EXPECT_GT(indexed, 0);
}

TEST_F(IndexTestdataTest, DrillFilesIndexSoundly)
{
    const fs::path root = SharedRoot() / "drill" / "kicad8-g4-arena-top";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    int indexed = 0;
    int64_t items = 0;
    for (const auto& e : fs::directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        SCOPED_TRACE(e.path().string());
        CLayer* layer = m_design->GetLayer(indexed);
        std::ifstream in(e.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ImportNCData(text, e.path().filename().string(), *layer, format, false, nullptr, true, false, options);
        items += layer->GetSlotCount();
        IndexBoth(layer, e.path().filename().string());
        CSortedLayerItems hits(layer, SLI_SLOT_HITS | SLI_ROUT_HITS);
        ExpectIndexSound(hits);
        ++indexed;
    }
    EXPECT_GT(items, 0);
}

}  // namespace
