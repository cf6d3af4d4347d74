// Tool mapping between tables, the layers' items following renumbered tools, the layer tool maps
// of panels with their section, and converted tool lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "NcReaderFixture.h"
#include "appsvc/Options.h"
#include "io/convert/AcrConverterList.h"
#include "io/nc/NcToolMaps.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Paths.h"

namespace {

using ToolMapTest = NcReaderTest;

// Checks how tools of one table get numbers in another, and how those numbers reach items, saved
// sections and imported lists. Small tables of drills, built from number and size pairs, feed the
// mapping functions, which write mappedNumber into the source tools and leave their own numbers in
// place. Merging and renumbering come after that step because they work from mappedNumber. The
// later tests start from text instead: a tool map section written and read back, two layers whose
// tools differ, and tool lists run through converter files.
CNCToolTable TableOf(std::initializer_list<std::pair<int, int>> tools)
{
    CNCToolTable t("t");
    for (const auto& [number, size] : tools)
        t.AddSimpleTool(number, NC_TOOL_DRILL, size, NC_USAGE_BOTH, 0);
    return t;
}

// One source goes through three methods against destination tools 1 to 5. Adding moves tool 3,
// whose number is taken, to 8, one past the highest number of both tables, while the free 7 stays.
// Ignoring keeps both numbers. Matching sends tool 3 to 2, the destination tool of the same size
// 2000; size 9000 has no partner, so 7 stays.
TEST_F(ToolMapTest, MappingMethods)
{
    CNCToolTable destination = TableOf({{1, 1000}, {2, 2000}, {3, 3000}, {4, 4000}, {5, 5000}});
    struct Case {
        const char* name;
        std::function<void(CNCToolTable&)> map;
        int mapped3, mapped7;
    } const cases[] = {
        {"add", [&](CNCToolTable& s) { EXPECT_TRUE(MapByAdd(s, destination)); }, 8, 7},
        {"ignore", [&](CNCToolTable& s) { MapByIgnore(s); }, 3, 7},
        {"match by size", [&](CNCToolTable& s) { MapByMatch(s, destination, nullptr, ToolsEqualForMapping); }, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because a mapping leaves its result in the source's
        // mappedNumber fields.
        CNCToolTable source = TableOf({{3, 2000}, {7, 9000}});
        c.map(source);
        EXPECT_EQ(source.FindTool(3)->mappedNumber, c.mapped3);
        EXPECT_EQ(source.FindTool(7)->mappedNumber, c.mapped7);
    }
}

// Number 999 is taken on both sides, so adding would need 1000. The mapping reports failure
// instead of handing out that number.
TEST_F(ToolMapTest, AddRefusesNumbersPastTheCodeRange)
{
    CNCToolTable destination = TableOf({{999, 1000}});
    CNCToolTable source = TableOf({{999, 1000}});
    EXPECT_FALSE(MapByAdd(source, destination));
}

TEST_F(ToolMapTest, MergeAddsUnderMappedNumbers)
{
    CNCToolTable destination = TableOf({{1, 1000}, {2, 2000}, {3, 3000}, {4, 4000}, {5, 5000}});
    CNCToolTable source = TableOf({{3, 2500}, {7, 9000}});
    ASSERT_TRUE(MapByAdd(source, destination));
    // Needs the mapping done first: source tool 3 arrives as 8 with its size 2500, and the
    // destination's own tool 3 keeps 3000. Tool 7 had no clash and arrives under its own number.
    MergeTools(destination, source);
    ASSERT_NE(destination.FindTool(8), nullptr);
    EXPECT_EQ(destination.FindTool(8)->size, 2500);
    EXPECT_TRUE(destination.FindTool(8)->isNew);
    EXPECT_EQ(destination.FindTool(3)->size, 3000);
    ASSERT_NE(destination.FindTool(7), nullptr);
}

TEST_F(ToolMapTest, SwappedToolsMoveTheirItemsBothWays)
{
    Read("T1C0.01\nX0Y0\nT2C0.02\nX1.0Y0\n");
    CNCToolTable* table = Tools();
    CNCTool* one = table->FindTool(1);
    CNCTool* two = table->FindTool(2);
    // For renumbering, mappedNumber holds the number the items still carry and number holds the
    // new one. A swap is the hard case: changing all items of 1 to 2 and then all items of 2 to 1
    // would leave both hits on tool 1.
    one->mappedNumber = 1, two->mappedNumber = 2;
    one->number = 2, two->number = 1;
    ApplyRenumbering(*table, *m_design);
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]->GetTool(), 2);
    EXPECT_EQ(hits[1]->GetTool(), 1);
}

TEST_F(ToolMapTest, LayerToolMapSectionReadsBack)
{
    const CNCLayerToolMap map({{1, 4}, {2, 7}});
    // FirstOf looks a pair up by its second number and SecondOf by its first. A number without a
    // pair comes back unchanged, as 9 does here and 3 does with an empty map.
    EXPECT_EQ(map.FirstOf(7), 2);
    EXPECT_EQ(map.SecondOf(1), 4);
    EXPECT_EQ(map.SecondOf(9), 9);
    EXPECT_EQ(CNCLayerToolMap().FirstOf(3), 3);

    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    // The layer index counts from zero but the section counts from one, so index 2 is written as
    // ImageLayerNumber 3 and must read back as 2.
    ASSERT_TRUE(map.Write(f, 2));
    // The stream has to be closed before buffer and size are used, as open_memstream only brings
    // them up to date on a flush or close. The buffer then belongs to the caller, hence the free
    // after the copy.
    std::fclose(f);
    const std::string text(buffer, size);
    std::free(buffer);
    EXPECT_EQ(text, "\t\t$NCToolMap\n\t\t\tImageLayerNumber\t3\n\t\t\tMap\t1\t4\n\t\t\tMap\t2\t7\n\t\t$End\n");

    struct Case {
        const char* name;
        // The body starts after the $NCToolMap line, because Read expects its caller to have
        // consumed that line already.
        std::string body;
        bool ok;
    } const cases[] = {
        {"whole", text.substr(text.find('\n') + 1), true},
        {"cut before the end", "\t\t\tImageLayerNumber\t3\n\t\t\tMap\t1\t4\n", false},
        {"bad cell", "\t\t\tImageLayerNumber\t3\n\t\t\tMap\t1\n\t\t$End\n", false},
        {"no layer line", "\t\t\tMap\t1\t4\n\t\t$End\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.body);
        CNCLayerToolMap read;
        int index = -1;
        // Read pulls its lines through the callback, which gives false at the end of the text.
        // That is how the cut section ends in a failure rather than a wait for $End.
        EXPECT_EQ(read.Read([&](std::string& line) { return static_cast<bool>(std::getline(in, line)); }, index), c.ok);
        if (c.ok) {
            EXPECT_EQ(index, 2);
            EXPECT_EQ(read.Cells(), map.Cells());
        }
    }
}

TEST_F(ToolMapTest, UnconfirmedMappingAsksABoundedNumberOfTimes)
{
    Read("T1C0.01\nX0Y0\n");
    CLayer* panel = m_design->GetLayer(1);
    // Both layers now have a tool 1, but of sizes 0.01 and 0.05, so equal numbers don't mean equal
    // tools and the map has to ask.
    ImportNCData("T1C0.05\nX0Y0\n", "panel.drl", *panel, format, true, nullptr, true, false, options);
    ASSERT_FALSE(Tools()->SameTools(*panel->GetNCToolTable()));
    const CNCLayerToolMap map(*m_layer, *panel, "");
    EXPECT_FALSE(map.Confirmed());
    int asked = 0;
    // Counts just the boxes with this wording, so other messages from the imports don't disturb
    // the comparison with the limit.
    for (const auto& m : HeadlessUiPort().Messages())
        asked += m.request.text.find("must be specified!") != std::string::npos;
    EXPECT_EQ(asked, CNCLayerToolMap::kMaxAsks);
}

TEST_F(ToolMapTest, ConvertedListWithoutItsConverterAddsNothing)
{
    CNCToolTable table("t");
    // A converter name that can't be found and one that leads out of its folder end alike: zero
    // tools reported and nothing added to the table.
    EXPECT_EQ(ImportConvertedToolList(table, m_folder / "tools.txt", "no-such-converter.acr", true, true), 0);
    EXPECT_EQ(ImportConvertedToolList(table, m_folder / "tools.txt", "../escape.acr", true, true), 0);
    EXPECT_EQ(table.GetToolCount(), 0);
}

TEST_F(ToolMapTest, ConverterWorkFilesNeverTakeOverFilesThatAreThere)
{
    // A file, and a link to a file elsewhere, planted under the work files' names stay as they are.
    const std::string log = SessionTempPath("$AcrTmp$.log");
    const std::string map = SessionTempPath("$AcrTmp$.map");
    ASSERT_FALSE(log.empty());
    const std::string target = m_folder / "target.txt";
    std::ofstream(target) << "kept";
    std::ofstream(log) << "planted";
    // Opening the link for writing would overwrite target.txt, so the target's text is checked as
    // well as the link itself.
    std::filesystem::create_symlink(target, map);
    CNCToolTable table("t");
    EXPECT_EQ(ImportConvertedToolList(table, m_folder / "tools.txt", "no-such-converter.acr", true, true), 0);
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(slurp(log), "planted");
    EXPECT_EQ(slurp(target), "kept");
    EXPECT_TRUE(std::filesystem::is_symlink(map));
    // Its own work files are gone again.
    EXPECT_FALSE(FileExists(SessionTempPath("$AcrTmp$-1.log")));
    EXPECT_FALSE(FileExists(SessionTempPath("$AcrTmp$-1.map")));
    // The import leaves the planted files alone, so the test has to remove them.
    std::filesystem::remove(log);
    std::filesystem::remove(map);
}

TEST_F(ToolMapTest, WizardTakesTheConverterGivingTheMostTools)
{
    const std::string folder = m_folder / "converters";
    std::filesystem::create_directories(folder);
    Options().paths.SetText("Aperture Converters", folder);
    struct Converter {
        const char* file;
        const char* text;
    } const converters[] = {
        // One line of the list matches: one tool.
        {"few.acr", "DEFAULT_UNITS $$MM\nFORMAT_PTH X$dcode $xsize $feed $tooltype $legend\n"},
        {"most.acr", "DEFAULT_UNITS $$MM\nFORMAT_PTH T$dcode $xsize $feed $tooltype $legend\n"},
        {"none.acr", "DEFAULT_UNITS $$MM\nFORMAT_PTH Q$dcode $xsize\n"},
    };
    // A reference to the shared list, so the entries must be cleared before this test fills it and
    // again at its end.
    auto& list = ApConverterList();
    list.clear();
    for (const Converter& c : converters) {
        std::ofstream(folder + "/" + c.file) << c.text;
        list.push_back({c.file, c.file, 0});
    }
    // A program is never run, whatever it would give.
    list.push_back({"program", "convert.exe", 0});
    // The T pattern fits two lines, the X pattern one and the Q pattern none. As few.acr stands
    // first in the list, picking the first converter that gives something would fail here.
    const std::string input = m_folder / "tools.txt";
    std::ofstream(input) << "T3 0.8 120 Drill ab\nT4 1.0 100 Drill cd\nX5 0.5 100 Drill ef\n";

    CNCToolTable table("t");
    EXPECT_EQ(ImportToolListByBestConverter(table, input, true), "most.acr");
    // Just the winner's tools may remain: a tool 5 left over from trying few.acr would make the
    // count 3.
    EXPECT_EQ(table.GetToolCount(), 2);
    ASSERT_NE(table.FindTool(3), nullptr);
    // 0.8 mm is stored as 80000, at 100000 database units to the millimetre.
    EXPECT_EQ(table.FindTool(3)->size, 80000);
    EXPECT_NE(table.FindTool(4), nullptr);

    // Nothing converts: no converter, the table as it was.
    std::ofstream(input) << "nothing here\n";
    EXPECT_EQ(ImportToolListByBestConverter(table, input, true), "");
    EXPECT_EQ(table.GetToolCount(), 2);
    list.clear();
}

}  // namespace
