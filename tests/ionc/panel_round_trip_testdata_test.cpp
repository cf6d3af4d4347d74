// A real board's plated holes stepped 2 x 3 at the board's size plus 0.1 inch, copied and as a
// virtual panel, written as Excellon and read back (the repeat blocks flattened): every hit at
// each of the six images, and the two programs read back alike. Skipped without the shared data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "NcReaderFixture.h"
#include "appsvc/Env.h"
#include "appsvc/VirtualPanelRule.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/Sniffer.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcPatterns.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/PanelizeRun.h"
#include "panel/VirtualPanels.h"

namespace fs = std::filesystem;

namespace {

fs::path PanelDataRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

std::vector<TPt<int>> Hits(CLayer& layer)
{
    std::vector<TPt<int>> out;
    for (int64_t k = 0; layer.HasStorage() && k < layer.GetSlotCount(); ++k)
        if (CItemSlot* s = layer.GetSlot(k); s && s->item && !s->IsDeleted() && s->item->GetType() == ITEM_DRILL)
            out.push_back(s->item->GetLocation());
    std::sort(out.begin(), out.end(), [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return out;
}

std::string HitDifference(const std::vector<TPt<int>>& a, const std::vector<TPt<int>>& b, int tolerance)
{
    if (a.size() != b.size())
        return std::to_string(a.size()) + " hits against " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x - b[i].x) > tolerance || std::abs(a[i].y - b[i].y) > tolerance)
            return "hit " + std::to_string(i) + " at " + std::to_string(a[i].x) + "," + std::to_string(a[i].y) +
                " against " + std::to_string(b[i].x) + "," + std::to_string(b[i].y);
    return "";
}

// The hits of the pattern tools the reader made of the repeat blocks, each replaced by the
// pattern's own hits: the step and repeat flattened.
void FlattenPatternHits(CLayer& layer)
{
    CNCToolTable* table = layer.GetNCToolTable();
    ASSERT_NE(table, nullptr);
    std::vector<std::pair<int, TPt<int>>> hits;
    for (int64_t k = 0, n = layer.GetSlotCount(); layer.HasStorage() && k < n; ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (!slot || !slot->item || slot->IsDeleted() || slot->item->GetType() != ITEM_DRILL)
            continue;
        const CNCTool* tool = table->FindTool(slot->item->GetTool());
        if (!tool || !tool->isPatternTool)
            continue;
        hits.emplace_back(tool->number, slot->item->GetLocation());
        layer.DeleteItem(slot->item, false, false, true);
    }
    for (const auto& [tool, at] : hits)
        ASSERT_TRUE(AddPatternItems(layer, *table, tool, at, 1));
}

class NcPanelRoundTripTest : public NcReaderTest {};

TEST_F(NcPanelRoundTripTest, ABoardPanelizedStandardAndVirtualWritesEveryHit)
{
    const fs::path copper = PanelDataRoot() / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
    const fs::path drill = PanelDataRoot() / "drill" / "kicad8-g4-arena-top" / "arena_top_12-12-PTH.drl";
    if (!fs::exists(copper) || !fs::exists(drill))
        GTEST_SKIP() << "no shared testdata";
    std::ifstream in(drill, std::ios::binary);
    std::ostringstream program;
    program << in.rdbuf();
    std::vector<TPt<int>> readBack[2];
    // Written as inch 2.4: one unit is 254 database units, and every hit comes back within half of
    // it; two read-backs within one unit of each other.
    tagFILEFORMAT out;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "standard" : "virtual");
        TearDown();
        SetUp();
        // The board's size is that of its top copper.
        CLayer* top = m_design->GetLayer(1);
        auto gerberFormat = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        top->importFormat = gerberFormat;
        top->SetFile(copper.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(copper.string());
        ASSERT_TRUE(source);
        CGerberReader reader;
        ASSERT_EQ(reader.Read(*source, top, nullptr, false, 0, copper.string()), 1);
        const TRct<int> board = top->GetExtents(true);
        const int stepX = board.x2 - board.x1 + 254000, stepY = board.y2 - board.y1 + 254000;
        top->Clear(false);
        top->Init(false);

        std::unique_ptr<tagFILEFORMAT> sniffed = SniffFileFormat(drill.string(), kFormatKindDrill, false, nullptr);
        if (sniffed && sniffed->kind == kFormatKindDrill)
            format = *sniffed;
        format.dialect = kNcExcellon2;
        Read(program.str());
        m_layer->Visibility = 1;
        const std::vector<TPt<int>> once = Hits(*m_layer);
        ASSERT_GT(once.size(), 10u);
        std::vector<TPt<int>> expected;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                for (const TPt<int>& p : once)
                    expected.emplace_back(p.x + j * stepX, p.y + i * stepY);
        std::sort(expected.begin(), expected.end(),
                  [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });

        tagDESIGNENV& env = GetDesignEnv();
        if (pass == 0) {
            tagPANEL& p = env.Panels[0];
            p.Columns = 2;
            p.Rows = 3;
            p.ImageOffsetX = stepX;
            p.ImageOffsetY = stepY;
            env.CurrentPanel = 0;
            ASSERT_TRUE(PanelizeWindow(*m_design, board));
            ASSERT_EQ(Hits(*m_layer).size(), expected.size());
        } else {
            const int n = FindOrAddVirtualPanel(*m_design, 2, 3, stepX, stepY, true);
            ASSERT_GT(n, 0);
            AddLayerToVirtualPanel(*m_design, n, m_layer->GetNumber());
            m_layer->Virtual = n;
            env.CurrentPanel = n;
            ASSERT_TRUE(PanelizeFilmBox(*m_design, n));
            ASSERT_TRUE(IsVirtualPanelActive(n));
            ASSERT_EQ(Hits(*m_layer).size(), once.size());
            // The panel moved the layer into its film box; the images step from where it lies now.
            const std::vector<TPt<int>> moved = Hits(*m_layer);
            const int dx = moved.front().x - once.front().x, dy = moved.front().y - once.front().y;
            for (TPt<int>& p : expected)
                p = TPt<int>(p.x + dx, p.y + dy);
        }
        out = format;
        out.dialect = kNcExcellon2;
        out.metric = 0;
        out.zeroSuppression = kZeroNone;
        out.mode = kModeAbsolute;
        out.integerDigits = 2;
        out.decimalDigits = 4;
        out.characterSet = kCharsetAscii;
        std::string text;
        ASSERT_TRUE(ExportNCLayerText(out, *m_layer, tagNCEXPORTOPTIONS{}, text));
        if (pass == 1) {
            EXPECT_NE(text.find("M25"), std::string::npos) << text.substr(0, 600);
        }
        CLayer* again = m_design->GetLayer(2);
        again->Clear(false);
        again->Init(false);
        tagFILEFORMAT back = out;
        ImportNCData(text, "again.drl", *again, back, true, nullptr, true, false, options);
        FlattenPatternHits(*again);
        readBack[pass] = Hits(*again);
        EXPECT_EQ("", HitDifference(expected, readBack[pass], 127));
        if (pass == 1) {
            // The virtual panel's origin was moved; compare the images where the standard panel
            // left them.
            const int dx = readBack[1].front().x - readBack[0].front().x, dy = readBack[1].front().y - readBack[0].front().y;
            for (TPt<int>& p : readBack[1])
                p = TPt<int>(p.x - dx, p.y - dy);
        }
    }
    EXPECT_EQ("", HitDifference(readBack[0], readBack[1], 254));
}

}  // namespace
