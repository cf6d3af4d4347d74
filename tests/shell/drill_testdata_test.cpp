// The drill reader over the shared test data (skipped when it is absent): every drill program is
// read into a design holding its set's Gerber layers, as a user opens a job, and its holes lie
// within the board box those layers span. With PRADELIX_DRILL_HITS naming a folder, each file's
// hits are written there in inches, for a comparison with another reader (bench/drill-gerbv.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramNcPorts.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/gerber/GerberReader.h"
#include "io/nc/NcFormats.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPerInch = 2'540'000.0;

fs::path DrillRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

std::vector<fs::path> DrillFiles(const fs::path& folder)
{
    std::vector<fs::path> out;
    if (!fs::is_directory(folder))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

struct tagDRILLDESIGN {
    tagDRILLDESIGN() : apertures(true), table(&apertures)
    {
        table.Reset(0);
        table.InitAllLayers(false);
    }
    CApertureList apertures;
    CLayerTable table;
};

std::vector<TPt<int>> Hits(const CLayer& layer)
{
    std::vector<TPt<int>> out;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_DRILL)
            out.push_back(s->item->GetLocation());
    return out;
}

class DrillTestdataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(DrillRoot() / "drill"))
            GTEST_SKIP() << "no shared testdata";
        pxtest::StartCleanSession(m_folder);
        m_ports.Install();
    }
    void TearDown() override
    {
        ResetSession();
        m_ports.Restore();
    }

    pxtest::TempFolder m_folder{"drill-testdata"};
    CProgramNcPorts m_ports;
};

TEST_F(DrillTestdataTest, HolesLieOnTheirBoards)
{
    // Folders of unrelated sample files, not one board.
    const std::vector<std::string> collections{"gerbv-unit-inputs", "misc-edge-cases-gerbonara",
                                               "tracespace-drill-fixtures"};
    // DrillFiles whose holes are known to lie off the box, and why.
    const std::vector<std::pair<std::string, std::string>> offBoard{
        // Nothing stated; no reading of their digits puts them on the set's Gerber layers, which
        // have another origin or (TRHoles: the TRTop/TRBot layers) are not in the set.
        {"TRHoles.drl", "layers not in the set"},
        {"drl01.drl", "another origin"},
    };
    const char* dump = std::getenv("PRADELIX_DRILL_HITS");
    std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
    std::unique_ptr<IFormatReader> drill = MakeNcFormatReader();
    int read = 0, boxed = 0;
    bool unoSeen = false;
    for (const fs::path& p : DrillFiles(DrillRoot() / "drill")) {
        FileProbe probe;
        if (!CFormatRegistry::Probe(p.string(), probe) || drill->Sniff(probe) == SniffResult::No)
            continue;
        SCOPED_TRACE(p.string());
        const fs::path relative = fs::relative(p.parent_path(), DrillRoot() / "drill");
        const std::string set = relative.begin()->string();
        tagDRILLDESIGN design;
        // The board box: what the set's Gerber layers span.
        TRct<int> board = TRct<int>::Empty();
        if (std::find(collections.begin(), collections.end(), set) == collections.end())
            for (const fs::path& g : DrillFiles(DrillRoot() / "gerber" / relative)) {
                FileProbe gp;
                if (fs::file_size(g) > 4'000'000 || !CFormatRegistry::Probe(g.string(), gp) ||
                    gerber->Sniff(gp) != SniffResult::Sure || !CFormatRegistry::ReadWith(*gerber, gp, design.table))
                    continue;
                for (int i = 0; i < design.table.GetCount(); ++i)
                    if (const CLayer* l = design.table.GetLayer(i);
                        l && !l->IsEmpty(true) && l->Type != LT_NC && !l->extents.IsEmptyValue())
                        board.Union(l->extents);
            }
        HeadlessUiPort().Clear();
        if (!CFormatRegistry::ReadWith(*drill, probe, design.table))
            continue;
        ++read;
        const CLayer* layer = nullptr;
        for (int i = 0; i < design.table.GetCount() && !layer; ++i)
            if (const CLayer* l = design.table.GetLayer(i); l && l->Type == LT_NC && l->File == p.string())
                layer = l;
        ASSERT_NE(layer, nullptr);
        const std::vector<TPt<int>> hits = Hits(*layer);
        if (p.filename() == "arduino-uno.drd") {
            EXPECT_EQ(hits.size(), 169u);
            unoSeen = true;
        }
        if (dump && *dump) {
            std::string name = fs::relative(p, DrillRoot() / "drill").string();
            std::replace(name.begin(), name.end(), '/', '~');
            std::ofstream out(fs::path(dump) / (name + ".hits"));
            for (const TPt<int>& h : hits)
                out << h.x / kPerInch << ' ' << h.y / kPerInch << '\n';
        }
        const bool listed = std::any_of(offBoard.begin(), offBoard.end(),
                                        [&](const auto& e) { return e.first == p.filename().string(); });
        if (board.IsEmptyValue() || board.IsEmpty() || hits.empty() || listed)
            continue;
        ++boxed;
        // A tenth of an inch around the centre lines of the board's layers.
        TRct<int> around = board;
        around.Inflate(254'000, 254'000);
        int outside = 0;
        TPt<int> first;
        for (const TPt<int>& h : hits)
            if (!around.Contains(h) && outside++ == 0)
                first = h;
        EXPECT_EQ(outside, 0) << hits.size() << " hits, the first outside at " << first.x / kPerInch << ", "
                              << first.y / kPerInch << " in; board " << board.x1 / kPerInch << ", "
                              << board.y1 / kPerInch << " to " << board.x2 / kPerInch << ", " << board.y2 / kPerInch;
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(boxed, 0);
    EXPECT_TRUE(unoSeen);
}

}  // namespace
