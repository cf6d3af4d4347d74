// Paste report rows over real paste layers (MinnowBoard, LimeSDR mini panel): every flash of both
// layers is counted exactly once. Skipped when the shared test data is absent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "platform/UiPort.h"
#include "layers/LayerTypes.h"
#include "stencil/report/PasteLayerReport.h"
#include "stencil/report/PasteReportDesign.h"
#include "stencil/report/PasteReportRows.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A saved row line back to its cells: control words and their delimiting blank dropped, escapes
// undone, then cut at the columns' widths.
std::vector<std::string> SavedCells(const std::string& line, const std::vector<int>& columns)
{
    std::string raw = line;
    // The size test keeps size() - 4 from wrapping round on a line shorter than the control word.
    if (raw.size() >= 4 && raw.compare(raw.size() - 4, 4, "\\par") == 0)
        raw.resize(raw.size() - 4);
    std::string shown;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw.compare(i, 3, "\\cf") == 0) {
            // Three characters on are the digits of the colour number, and the loop stops at the
            // blank behind them. The for loop's own increment then steps over that blank, so "\cf2
            // 25" leaves "25".
            i += 3;
            while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9')
                ++i;
            continue;  // i is on the delimiting blank
        }
        shown += raw[i];
    }
    // Column widths count shown characters, and an escape takes more room than the character it
    // stands for, so this must come before the cutting.
    shown = RtfUnescape(shown);
    std::vector<std::string> cells;
    std::size_t p = 0;
    for (int c : columns) {
        const std::size_t w = std::size_t(kPasteReportColumns[std::size_t(c)].RtfWidth);
        // substr throws when the start lies beyond the end, so a line that ends early gives empty
        // cells instead.
        std::string cell = p < shown.size() ? shown.substr(p, w) : std::string();
        // Blanks go from both ends, so the comparison does not depend on how a cell is aligned in
        // its column.
        while (!cell.empty() && cell.front() == ' ')
            cell.erase(cell.begin());
        while (!cell.empty() && cell.back() == ' ')
            cell.pop_back();
        cells.push_back(cell);
        // One character separates neighbouring columns: with widths 5 and 8 the cells start at 0,
        // 6 and 15.
        p += w + 1;
    }
    return cells;
}

fs::path GerberData()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    // An unset or empty variable falls back to the path compiled in through the macro of the same
    // name.
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber";
}

// Both paths are relative to GerberData().
struct PastePair {
    const char* top;
    const char* bottom;
};

const PastePair kBoards[] = {
    {"allegro-minnowboard-max/MinnowMax_spc.art", "allegro-minnowboard-max/MinnowMax_sps.art"},
    {"altium-limesdr-mini-panel/LimeSDR_Mini_1v2_Rounded_panel.GTP",
     "altium-limesdr-mini-panel/LimeSDR_Mini_1v2_Rounded_panel.GBP"},
};

class ReportRowsTestData : public ::testing::TestWithParam<PastePair> {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        SetDefaultLayerCount(kMinDefaultLayers);
        // The layer table is built on a raw pointer to the aperture list, so the list has to exist
        // first and outlive the table.
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // ReadPads registers the fixture's aperture list globally. The registration is cleared
        // here because the list is destroyed with the fixture.
        SetDesignApertureList(nullptr);
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    std::vector<ReportPad> ReadPads(int layer, const fs::path& path)
    {
        // Binary mode keeps line ends as they are in the file, so the reader gets the same bytes
        // on every platform.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        CLayer* l = m_design->GetLayer(layer);
        // The format is copied from the environment's input format, so the flag set on the next
        // line changes this layer's copy and not the shared one.
        auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        format->formatFlags |= kFmtOwnCopy;
        l->importFormat = format;
        l->SetFile(path.string().c_str());
        CMemoryByteSource source(bytes);
        CGerberReader reader;
        reader.Read(source, l, nullptr, false, 0, l->File);
        SetDesignApertureList(m_apertures.get());
        std::vector<ReportPad> pads;
        // A layer without storage gives an empty list, which the first test turns into a failure
        // by asserting that both lists have pads.
        if (!l->HasStorage())
            return pads;
        for (int64_t k = 0; k < l->GetSlotCount(); ++k) {
            CDbItem* it = l->GetItem(static_cast<int>(k));
            // A slot can be empty, and items other than flashes are no pads. Both are left out of
            // the count.
            if (!it || it->GetType() != ITEM_FLASH)
                continue;
            // Device and pin stay at their defaults, so real boards are grouped here by D-code and
            // pitch alone.
            ReportPad p;
            p.DCode = it->GetDCodeValue();
            p.X = it->GetLocation().x;
            p.Y = it->GetLocation().y;
            const TRct<int> e = it->GetExtents();
            p.Extents = {e.x1, e.y1, e.x2, e.y2};
            pads.push_back(p);
        }
        return pads;
    }
    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    // Members are destroyed in reverse order, so with the table declared last it goes before the
    // aperture list it points to, even if TearDown did not run.
    std::unique_ptr<CLayerTable> m_design;
};

}  // namespace

TEST_P(ReportRowsTestData, AllPasteCountsEveryFlashOnce)
{
    const fs::path top = GerberData() / GetParam().top;
    const fs::path bottom = GerberData() / GetParam().bottom;
    if (!fs::exists(top) || !fs::exists(bottom))
        GTEST_SKIP() << top << " or " << bottom << " is absent";
    std::vector<ReportPad> topPads = ReadPads(0, top);
    std::vector<ReportPad> bottomPads = ReadPads(1, bottom);
    ASSERT_FALSE(topPads.empty());
    ASSERT_FALSE(bottomPads.empty());

    PasteReportRows rows(2, 1000);
    // No width function is given, as this test looks at counts, pitches, links and markers but not
    // at widths.
    rows.BuildLayer(0, topPads, 127000, nullptr);
    rows.BuildLayer(1, bottomPads, 127000, nullptr);
    const auto& all = rows.OrderAll(127000);
    // Each layer has its own sum, so a pad counted on the wrong layer cannot be balanced by one
    // missing on the other.
    long long top0 = 0, bottom1 = 0;
    std::set<int> dcodes;
    for (const PasteReportRow* r : all) {
        top0 += r->GetUsage(0);
        bottom1 += r->GetUsage(1);
        dcodes.insert(r->DCode());
        // -1: a lone pad; 0: pads flashed on top of each other.
        EXPECT_TRUE(r->Pitch() >= -1 && r->Pitch() <= 127000) << r->Pitch();
    }
    EXPECT_EQ(top0, static_cast<long long>(topPads.size()));
    EXPECT_EQ(bottom1, static_cast<long long>(bottomPads.size()));
    for (const auto* pads : {&topPads, &bottomPads})
        for (const ReportPad& p : *pads) {
            // This must be an ASSERT because the next line reads through the link.
            ASSERT_NE(p.Link, nullptr);
            EXPECT_EQ(p.Link->DCode(), p.DCode);
        }

    // Markers of every row cover exactly the row's pads.
    std::size_t markers = 0;
    for (const PasteReportRow* r : all) {
        std::vector<ReportBox> m;
        // AddRowMarkers appends to the vector, so after both calls it holds the markers of the row
        // on both layers, to be compared with the usage over all layers.
        AddRowMarkers(*r, topPads, false, m);
        AddRowMarkers(*r, bottomPads, false, m);
        EXPECT_EQ(int(m.size()), r->GetUsage(-1));
        markers += m.size();
    }
    // Together with the check on each row, this shows that no pad is marked for two rows or for
    // none.
    EXPECT_EQ(markers, topPads.size() + bottomPads.size());
}

TEST_P(ReportRowsTestData, ReportWindowCountsAndSavesEveryRow)
{
    const fs::path top = GerberData() / GetParam().top;
    const fs::path bottom = GerberData() / GetParam().bottom;
    if (!fs::exists(top) || !fs::exists(bottom))
        GTEST_SKIP() << top << " or " << bottom << " is absent";
    // Only the sizes are kept, but reading also fills the layers of m_design, from which
    // LoadPasteReportDesign takes its own pads.
    const std::size_t topFlashes = ReadPads(0, top).size();
    const std::size_t bottomFlashes = ReadPads(1, bottom).size();
    // The types must be set before the design is loaded: the top paste layer is expected as
    // Pads[0] and the bottom one as Pads[1].
    m_design->GetLayer(0)->Type = LT_PASTE_TOP;
    m_design->GetLayer(1)->Type = LT_PASTE_BOT;
    PasteReportDesignData data;
    LoadPasteReportDesign(*m_design, data);
    ASSERT_EQ(data.Pads[0].size(), topFlashes);
    ASSERT_EQ(data.Pads[1].size(), bottomFlashes);
    // The report state is shared by the whole process and holds the column order used below, so it
    // is reset to its defaults.
    PasteReportSession() = PasteReportState{};
    PitchRuleList rules;
    CPasteLayerReportDlg report(data.Design, true, &rules);
    report.OnInitDialog(1000);
    EXPECT_EQ(report.LayerText(), "All Paste");
    long long quantity = 0;
    for (const PasteReportItem& item : report.Items())
        quantity += item.Quantity;
    EXPECT_EQ(quantity, static_cast<long long>(topFlashes + bottomFlashes));
    EXPECT_EQ(report.QuantityTotalText(), std::to_string(topFlashes + bottomFlashes));

    // Bit c selects column c, so 0x3fff stands for columns 0 to 13.
    const std::uint32_t saved = 0x3fff;  // every column but the notes
    const std::string rtf = report.BuildReportRtf(saved);
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        // The character behind a backslash is skipped, so an escaped brace in a text does not
        // count as a group.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        // Checking inside the loop catches a brace closed before it is opened: "}{" would also end
        // at depth 0.
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    std::vector<std::string> lines;
    std::istringstream in(rtf);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::vector<int> columns;
    // The columns are gathered in the session's order, not by index, because the saved lines are
    // written in that order and SavedCells cuts them one after another.
    for (int c : PasteReportSession().ColumnOrder)
        if (saved & (1u << c))
            columns.push_back(c);
    // The row lines follow the heading and its empty paragraph, one per item, then "}".
    const std::size_t first = 15;
    // The extra line is the closing brace. The count has to hold before the loop, which indexes
    // lines by item.
    ASSERT_EQ(lines.size(), first + report.Items().size() + 1);
    for (std::size_t i = 0; i < report.Items().size(); ++i) {
        const std::vector<std::string> cells = SavedCells(lines[first + i], columns);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const int c = columns[k];
            // A saved cell is cut to its column's width, so the expected text is shortened in the
            // same way.
            const std::string want =
                report.Items()[i].Cells[std::size_t(c)].substr(0, std::size_t(kPasteReportColumns[std::size_t(c)].RtfWidth));
            ASSERT_EQ(cells[k], want) << "row " << i << " column " << kPasteReportColumns[std::size_t(c)].Title;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, ReportRowsTestData, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<PastePair>& info) {
                             // The index follows the order of kBoards. GoogleTest needs unique
                             // names within a suite, so a third pair would need a name of its own
                             // here.
                             return info.index == 0 ? std::string("MinnowBoard") : std::string("LimeSDRPanel");
                         });
