// A chart of a real board's drill file: its rows are those of the drill report beside it, every
// hit gets its symbol, and the design saves and reopens the same.
#include <cstdlib>
#include <filesystem>

#include "HoleChartFixture.h"
#include "docgraphics/HoleChartPicture.h"
#include "io/gerber/FileFormat.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/nc/NcImport.h"

using namespace hctest;
namespace fs = std::filesystem;

namespace {

fs::path SharedDrill(const char* file)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "drill" / file;
}

class HoleChartTestdataTest : public HoleChartTest {};

}  // namespace

TEST_F(HoleChartTestdataTest, TheLimeSdrPanelChartListsTheDrillReportsRoundHoles)
{
    const fs::path path = SharedDrill("altium-limesdr-mini-panel/LimeSDR_Mini_1v2_Rounded_panel-RoundHoles.TXT");
    if (!fs::is_regular_file(path))
        GTEST_SKIP() << "no " << path;
    tagFILEFORMAT& format = EnvFormats().Input(kFormatKindDrill);
    format.metric = 1;
    format.integerDigits = 4;
    format.decimalDigits = 4;
    ASSERT_TRUE(ImportNCFile(path.string(), Drill(), format, true, nullptr, true, false));
    ASSERT_TRUE(Drill().IsNCLayer());
    auto chart = Chart();
    chart->title = "LimeSDR Mini";
    chart->anchor = {-3 * kInch, 0};
    // The rows as the .DRR lists them: T1 3208 PTH, T2 56 PTH, T5 32 NPTH, T6 8 NPTH, T7 16 NPTH.
    std::vector<std::string> rows;
    const auto plated = Column(*chart, HCC_PLATED), qty = Column(*chart, HCC_QUANTITY);
    for (std::size_t r = 0; r < chart->tools.size(); ++r)
        rows.push_back("T" + std::to_string(chart->tools[r].number) + " " + plated[r] + " " + qty[r]);
    EXPECT_EQ(rows, (std::vector<std::string>{"T1 Yes 3208", "T2 Yes 56", "T5 No 32", "T6 No 8", "T7 No 16"}));
    ASSERT_TRUE(BuildHoleChartImage(Table(), *chart, true));
    EXPECT_EQ(PlaceHoleChartSymbols(Table(), *chart, true), 3320);
    LinkHoleChart(chart);
    EXPECT_EQ(Flashes(Drawing()).size(), 3321u) << "the picture and one symbol per hit";

    CDesignFileContext out(&Table());
    const std::string saved = DesignFileText(out);
    DeleteAllHoleCharts();
    Table().Reset(0);
    Table().InitAllLayers(false);
    Table().GetApertureList()->Clear(true);
    while (!Table().ToolTables().empty() && Table().DeleteNCToolTable(Table().ToolTables().front().get())) {}
    CDesignFileContext in(&Table());
    ASSERT_EQ(ReadDesignText(in, saved), 1);
    ASSERT_EQ(HoleChartList().size(), 1u);
    EXPECT_EQ(HoleChartList().front()->title, "LimeSDR Mini");
    EXPECT_EQ(Flashes(Drawing()).size(), 3321u);
    CDesignFileContext again(&Table());
    const std::string reopened = DesignFileText(again);
    // Only the header may differ: its time stamp, the id counter and the customs flag.
    auto body = [](const std::string& t) { return t.substr(std::min(t.find("$EndHeader"), t.size())); };
    EXPECT_TRUE(body(reopened) == body(saved)) << "saved and reopened, the design writes the same";
}
