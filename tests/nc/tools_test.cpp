// NC tools, tool tables, their files and mill tab definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolFiles.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Each test starts from a clean session and resets it afterwards, so a test may change session
// settings such as the NC dialect. The folder is a member: it exists before SetUp runs and is
// destroyed only after TearDown.
class NcToolTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }

    // Writes in binary mode, so the "\n" or "\r\n" of the text reaches the disk unchanged. The
    // stream is a temporary that closes at the end of its statement, so the file is complete
    // before the path is returned.
    std::string WriteFile(const char* name, const std::string& text)
    {
        const std::string path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    pxtest::TempFolder m_folder{"nctools"};
};

// Inch/min to database units per second.
double PerMinute(double inches) { return inches * 2540000.0 / 60.0; }

// Runs a table's FILE-based writer against memory. The writer's own result goes to ok, and the
// text comes back even when the writer fails, so callers check ok separately.
std::string Written(const std::function<bool(std::FILE*)>& write, bool& ok)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    ok = write(f);
    // The stream must be closed before buffer and size are read: open_memstream sets them only on
    // a flush or close. The buffer then belongs to the caller, hence the free below.
    std::fclose(f);
    // Built from the size, not up to the first NUL, so a NUL the writer let through would show in
    // the text.
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Only text closed by "\r\n" counts as a line: "a\r\nb" gives just "a". A writer that ends a line
// with a bare "\n" would therefore change the line counts the tests expect.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Line source in the form the table and tool readers take; it returns false once the lines run
// out. It holds both arguments by reference, so they must outlive it, and at tells afterwards how
// many lines were consumed. Starting with at = 1 skips the line a table writes ahead of its name
// line.
std::function<bool(std::string&)> Feed(std::vector<std::string>& lines, size_t& at)
{
    return [&lines, &at](std::string& out) {
        if (at >= lines.size())
            return false;
        out = lines[at++];
        return true;
    };
}

// A pattern of two drill hits of tool 3 and a drilled line of tool 3.
CCustomAp* HitPattern(const char* name)
{
    // The tests hand the result to SetPattern and do not delete it themselves. The circles go in
    // before the line, which matters to the test that casts the first item to a circle.
    auto* def = new CCustomAp();
    def->name = name;
    auto* g = new CGraphic();
    for (int x : {0, 1000}) {
        auto* c = new tagADCIRCLE();
        c->diameter = 500;
        c->x = x;
        // An item's code is a base for its kind plus the tool number, so this circle is a hit of
        // tool 3. Counting, renumbering and refreshing a pattern all depend on that number.
        c->SetCode(kPatternDrillHit + 3);
        g->Append(c);
    }
    auto* line = new tagADLINE();
    line->width = 500;
    line->x2 = 1000;
    line->SetCode(kPatternDrilledLine + 3);
    g->Append(line);
    g->UpdateSize();
    def->SetGraphic(g);
    return def;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// the tool record

TEST_F(NcToolTest, RatesPrintInWholeDisplayUnits)
{
    // Rates are held in database units per second. With 2540000 units to the inch, 1 in/min is
    // 2540000 / 60 = 42333.33. The metric display unit is 100000 units per second: 42333.33 is
    // 0.42 and prints as "0", 250000 is 2.5 and rounds up to "3". "Default" is kept for a rate of
    // zero, and 1e-13 counts as zero.
    struct Case {
        double rate;
        bool metric;
        const char* text;
    } cases[] = {
        {0, false, "Default"},           {1e-13, true, "Default"},       {42333.333333333336, false, "1"},
        {42333.333333333336, true, "0"}, {PerMinute(150), false, "150"}, {250000, true, "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFeedRate(c.rate, c.metric), c.text) << c.rate;
    // The word for a zero rate is read in lower case too, although it is printed as "Default".
    // Text that parses to NaN must also end as 0, or it would spread through later arithmetic.
    EXPECT_EQ(ParseFeedRate("default", false), 0);
    EXPECT_DOUBLE_EQ(ParseFeedRate("3", true), 300000);
    EXPECT_DOUBLE_EQ(ParseFeedRate("1", false), 42333.333333333336);
    EXPECT_EQ(ParseFeedRate("nan", false), 0);
    // The number needs its leading T, and what follows the digits is ignored. A T without digits
    // gives 0, while a missing T gives -1, so callers can tell the two apart.
    EXPECT_EQ(ParseToolNumber("T12x"), 12);
    EXPECT_EQ(ParseToolNumber("T"), 0);
    EXPECT_EQ(ParseToolNumber("12"), -1);
}

TEST_F(NcToolTest, ValidateGivesTheLowestFailingCode)
{
    CNCToolTable table("V", NC_TOOL_BOTH);
    // 18 means that nothing failed; every other code, 0 included, is a failure, so the result
    // can't be tested as true or false. The neighbouring cases pin the limits: 13999 rpm fails and
    // 14000 passes; a plunge of 9.4 in/min fails and 9.6 passes.
    struct Case {
        const char* name;
        std::function<void(CNCTool&)> set;
        bool siebMeyer;
        int code;
    } cases[] = {
        {"valid", [](CNCTool&) {}, false, 18},
        {"number 0", [](CNCTool& t) { t.number = 0; }, false, 1},
        {"size 0", [](CNCTool& t) { t.size = 0; }, false, 2},
        {"size 0 of a pattern tool", [](CNCTool& t) { t.size = 0, t.isPatternTool = true; }, false, 18},
        {"rpm 13999", [](CNCTool& t) { t.rpm = 13999; }, false, 9},
        {"rpm 14000", [](CNCTool& t) { t.rpm = 14000; }, false, 18},
        {"plunge 9.4 in/min", [](CNCTool& t) { t.plungeRate = PerMinute(9.4); }, false, 6},
        {"plunge 9.6 in/min", [](CNCTool& t) { t.plungeRate = PerMinute(9.6); }, false, 18},
        {"feed 151 in/min", [](CNCTool& t) { t.feedRate = PerMinute(151); }, false, 8},
        {"retract 1001 in/min", [](CNCTool& t) { t.retractRate = PerMinute(1001); }, false, 7},
        {"negative hits", [](CNCTool& t) { t.maxHits = -1; }, false, 11},
        {"link to nothing", [](CNCTool& t) { t.linkTool = 77; }, false, 12},
        {"dwell 10000", [](CNCTool& t) { t.dwell = 10000; }, false, 18},
        {"dwell 10000, Sieb & Meyer", [](CNCTool& t) { t.dwell = 10000; }, true, 16},
        {"T-Type 10, Sieb & Meyer", [](CNCTool& t) { t.tType = 10; }, true, 17},
        {"same export order", [](CNCTool& t) { t.exportOrder = 2; }, false, 13},
        {"same number", [](CNCTool& t) { t.number = 2; }, false, 0},
    };
    // The tool the last two cases collide with. Its export order has to be 2 for "same export
    // order" to be a duplicate, so that is checked before the loop.
    CNCTool* other = table.AddSimpleTool(2, NC_TOOL_DRILL, 1000, NC_USAGE_BOTH, 0);
    ASSERT_EQ(other->exportOrder, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case because the dialect lives in the design environment, not in the table:
        // a dwell of 10000 is valid for Excellon but gives 16 for Sieb & Meyer. A value left by
        // the previous case would change the outcome.
        GetDesignEnv().DisplayNC.Dialect = c.siebMeyer ? kNcSiebMeyer3000 : kNcExcellon2;
        CNCTool* t = table.AddSimpleTool(1, NC_TOOL_DRILL, 1000, NC_USAGE_BOTH, 0);
        c.set(*t);
        int errors = 0;
        EXPECT_EQ(t->Validate(&table, errors), c.code);
        EXPECT_EQ(errors, c.code == 18 ? 0 : 1);
        // ResetFields must bring a failing tool back to 18. The failures of the number (0 and 1)
        // and of the size (2) are left out, as this check covers just the other fields.
        if (c.code != 18 && c.code != 1 && c.code != 2 && c.code != 0) {
            t->ResetFields(table);
            errors = 0;
            EXPECT_EQ(t->Validate(&table, errors), 18);
        }
        // Deleted through the pointer, since some cases have changed the number. With "same
        // number" both tools are number 2, and the one added before the loop has to stay.
        table.DeleteTool(t);
    }
}

// The linked tool must be able to do all that the linking tool does, at exactly the same size. A
// plated drill may link to one for both usages, but a drill for both may not link to a plated one;
// the same holds for a mill tool and the type for both. A size of 1001 against 1000 is already too
// much.
TEST_F(NcToolTest, LinkedToolsMustBeCompatible)
{
    CNCToolTable table("L", NC_TOOL_BOTH);
    struct Case {
        int type, usage, linkedType, linkedUsage, linkedSize;
        bool ok;
    } cases[] = {
        {NC_TOOL_DRILL, NC_USAGE_PLATED, NC_TOOL_DRILL, NC_USAGE_BOTH, 1000, true},
        {NC_TOOL_DRILL, NC_USAGE_PLATED, NC_TOOL_DRILL, NC_USAGE_NONPLATED, 1000, false},
        {NC_TOOL_DRILL, NC_USAGE_BOTH, NC_TOOL_DRILL, NC_USAGE_PLATED, 1000, false},
        {NC_TOOL_DRILL, NC_USAGE_BOTH, NC_TOOL_MILL, NC_USAGE_BOTH, 1000, false},
        {NC_TOOL_MILL, NC_USAGE_BOTH, NC_TOOL_BOTH, NC_USAGE_BOTH, 1000, true},
        {NC_TOOL_MILL, NC_USAGE_BOTH, NC_TOOL_DRILL, NC_USAGE_BOTH, 1000, false},
        {NC_TOOL_BOTH, NC_USAGE_BOTH, NC_TOOL_MILL, NC_USAGE_BOTH, 1000, false},
        {NC_TOOL_DRILL, NC_USAGE_BOTH, NC_TOOL_DRILL, NC_USAGE_BOTH, 1001, false},
    };
    for (const Case& c : cases) {
        // Each case needs numbers 1 and 2 free again, as the link is made by number.
        table.DeleteAllTools();
        CNCTool* t = table.AddSimpleTool(1, c.type, 1000, c.usage, 0);
        table.AddSimpleTool(2, c.linkedType, c.linkedSize, c.linkedUsage, 0);
        t->linkTool = 2;
        int errors = 0;
        EXPECT_EQ(t->Validate(&table, errors), c.ok ? 18 : 12) << c.type << " " << c.usage << " " << c.linkedType;
    }
}

// Matches is one-sided: the tool on the left has to cover the type of the argument. A tool for
// both types matches a mill tool, but the mill tool doesn't match it, whatever the tolerance.
TEST_F(NcToolTest, MatchesMergeAndConflicts)
{
    CNCTool both(1, NC_TOOL_BOTH, NC_USAGE_BOTH, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, "A", 1000, 0, 0, 0);
    CNCTool drill(2, NC_TOOL_DRILL, NC_USAGE_PLATED, 1010, 0, 0, 0, 0, 0, 0, 0, 0, 0, "B", 1000, 0, 0, 0);
    CNCTool mill(3, NC_TOOL_MILL, NC_USAGE_BOTH, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, "C", 1000, 0, 0, 0);
    EXPECT_TRUE(both.Matches(mill, 0));
    // The tolerance is inclusive: the sizes 1000 and 1010 differ by 10, which passes with 10 and
    // fails with 9.
    EXPECT_TRUE(both.Matches(drill, 10));
    EXPECT_FALSE(both.Matches(drill, 9));
    EXPECT_FALSE(drill.Matches(both, 25));
    EXPECT_FALSE(mill.Matches(both, 25));
    EXPECT_TRUE(mill.Matches(mill, 0));

    EXPECT_TRUE(drill.ConflictsWith(mill, false));
    EXPECT_FALSE(both.ConflictsWith(drill, false));
    // Differs from drill in nothing but its speed, so the two checks below show that rpm counts as
    // a conflict only when the second argument is true.
    CNCTool plated = drill;
    plated.rpm = 20000;
    EXPECT_FALSE(drill.ConflictsWith(plated, false));
    EXPECT_TRUE(drill.ConflictsWith(plated, true));

    // Follows one tool through two merges: drill with mill gives the type for both but keeps
    // PLATED, and the second merge widens the usage. The size ends at 1000, which both merged
    // tools have, instead of drill's 1010.
    CNCTool merged = drill;
    merged.MergeFrom(mill, false);
    EXPECT_EQ(merged.type, NC_TOOL_BOTH);
    EXPECT_EQ(merged.usage, NC_USAGE_PLATED);  // a mill tool leaves the usage
    merged.MergeFrom(both, true);
    EXPECT_EQ(merged.usage, NC_USAGE_BOTH);
    EXPECT_EQ(merged.size, 1000);
}

TEST_F(NcToolTest, PatternOperationsRenameAndCount)
{
    // A tool without a pattern accepts the pattern calls: it counts no hits, ignores a rotation
    // and has an empty pattern name.
    CNCTool tool(120, 1000, 0, 0);
    EXPECT_EQ(tool.CountPatternHits(3, 0), 0);
    tool.RotatePattern(90000);  // nothing without a pattern
    EXPECT_EQ(tool.GetPatternName(), "");

    tool.SetPattern(HitPattern("Pair"));
    tool.isPatternTool = true;
    EXPECT_EQ(tool.CountPatternHits(3, 0), 2);
    EXPECT_EQ(tool.CountPatternHits(3, 1), 2);
    EXPECT_EQ(tool.CountPatternHits(3, 2), 0);  // the drilled line adds nothing
    // Scaling by 1 in both directions changes nothing, so the name stays. Each real change adds
    // its own suffix to the existing name, in the order applied; the angle is in thousandths of a
    // degree, so 90000 is a quarter turn. Scaling by 2 and 1 names only X.
    tool.ScalePattern(1, 1);
    EXPECT_EQ(tool.GetPatternName(), "Pair");
    tool.RotatePattern(90000);
    EXPECT_EQ(tool.GetPatternName(), "Pair_Rot90000");
    tool.MirrorPattern(1);
    EXPECT_EQ(tool.GetPatternName(), "Pair_Rot90000_Horz");
    tool.ScalePattern(2, 1);
    EXPECT_EQ(tool.GetPatternName(), "Pair_Rot90000_Horz_ScaledX");

    // Renumbered tables carry the tool numbers inside the pattern along.
    CNCToolTable table("P", NC_TOOL_BOTH);
    CNCTool* hit = table.AddSimpleTool(3, NC_TOOL_DRILL, 700, NC_USAGE_BOTH, 0);
    // Only the number field is changed here, yet RenumberPatternRefs still maps 3 to 4. The
    // table's tool must therefore keep its former number apart from this field.
    hit->number = 4;  // was 3
    tool.RenumberPatternRefs(table);
    EXPECT_EQ(tool.CountPatternHits(3, 0), 0);
    EXPECT_EQ(tool.CountPatternHits(4, 0), 2);
    // Has to follow the renumbering: the hits now refer to tool 4, the only number this table can
    // resolve. The refresh gives them that tool's size of 700.
    tool.RefreshPattern(table);
    // The cast relies on HitPattern having put a circle first.
    EXPECT_EQ(static_cast<tagADCIRCLE*>(tool.pattern->graphic->Head())->diameter, 700);

    // The copy must be equal and yet own a pattern of its own, so that changing one tool's pattern
    // leaves the other's alone.
    CNCTool copy(tool);
    EXPECT_TRUE(copy.IsEqual(tool));
    EXPECT_NE(copy.pattern, tool.pattern);
    EXPECT_GT(copy.GetArea(), 0);
}

TEST_F(NcToolTest, ToolLineAndPatternReadBack)
{
    CNCToolTable table("Patterns", NC_TOOL_DRILL);
    table.AddSimpleTool(3, NC_TOOL_DRILL, 500, NC_USAGE_PLATED, 0);
    CNCTool* pattern = table.AddSimpleTool(120, NC_TOOL_DRILL, 1500, NC_USAGE_BOTH, 0);
    pattern->SetPattern(HitPattern("Pair"));
    pattern->isPatternTool = true;
    bool ok = false;
    std::vector<std::string> lines = Lines(Written([&](std::FILE* f) { return table.Write(f, true); }, ok));
    ASSERT_TRUE(ok);
    // Read expects the name line first, which is the second line written.
    size_t at = 1;
    CNCToolTable back;
    ASSERT_TRUE(back.Read(Feed(lines, at), nullptr));
    EXPECT_TRUE(back.IsEqual(table));
    ASSERT_NE(back.FindTool(120), nullptr);
    EXPECT_TRUE(back.FindTool(120)->isPatternTool);
    EXPECT_EQ(back.FindTool(120)->CountPatternHits(3, 0), 2);

    // Without the pattern tools.
    lines = Lines(Written([&](std::FILE* f) { return table.Write(f, false); }, ok));
    at = 1;
    CNCToolTable plain;
    ASSERT_TRUE(plain.Read(Feed(lines, at), nullptr));
    // With false, Write drops tool 120 and keeps tool 3, so one of the two tools comes back.
    EXPECT_EQ(plain.GetToolCount(), 1);

    // A pattern line that is missing fails the read.
    std::vector<std::string> cut = {"T9 Drill Both 64 0 0 0 0 0 0 0 0 0 1"};
    // The tool line ends in 1, which announces a pattern, but no line follows, so the tool read
    // must fail.
    at = 0;
    CNCTool tool;
    EXPECT_FALSE(tool.Read(Feed(cut, at)));
    // The fields read before the failure stay in the tool. The size was written in hexadecimal: 64
    // comes out as 100. Comparing rfind at position 0 with 0 checks the prefix only.
    EXPECT_EQ(tool.FormatMacroRecord().rfind("0,@nctool=9,1,0,100,", 0), 0u);

    // A pattern name ends at a NUL; a name of nothing else is no pattern line.
    struct Case {
        const char* what;
        // A std::string with an explicit length, because building it from the bare literal would
        // stop at the first NUL. The lengths 8 and 7 include the literal's closing NUL.
        std::string header;
        bool read;
        const char* name;
    } const names[] = {
        {"NUL inside", std::string("P\0q 0 0", 8), true, "P"},
        {"only NULs", std::string("\0\0 0 0", 7), false, ""},
    };
    for (const Case& c : names) {
        std::vector<std::string> in = {"T9 Drill Both 64 0 0 0 0 0 0 0 0 0 1", c.header, "0"};
        at = 0;
        CNCTool t;
        ASSERT_EQ(t.Read(Feed(in, at)), c.read) << c.what;
        if (!c.read)
            continue;
        EXPECT_EQ(t.GetPatternName(), c.name) << c.what;
        // Writes the accepted tool out and reads it once more, to show that the shortened name
        // makes a valid pattern line and that nothing of the part after the NUL is needed.
        CNCToolTable one("One", NC_TOOL_DRILL);
        one.AddCopy(t);
        lines = Lines(Written([&](std::FILE* f) { return one.Write(f, true); }, ok));
        ASSERT_TRUE(ok) << c.what;
        at = 1;
        CNCToolTable again;
        ASSERT_TRUE(again.Read(Feed(lines, at), nullptr)) << c.what;
        EXPECT_TRUE(again.IsEqual(one)) << c.what;
    }
}

// A tool's colour is a colour-table index: named entries are written by name, the palette's
// unnamed copies by their colour; both read back as the same index.
TEST_F(NcToolTest, ToolColoursReadBackAsTheSameEntries)
{
    // The first palette entry has the same colour as the named entry green. A tool with either
    // must keep its own index, which works only because one is written as a number and the other
    // by name.
    ProgramColors().Read("[RGB]\r\n255 0 0 red\r\n0 255 0 green\r\n0 0 0 black\r\n[Colors]\r\n0x00ff00\r\n0xff\r\n",
                         "color.rgb");
    SetColorTable(&ProgramColorTablePort());
    CNCToolTable table("Colours", NC_TOOL_DRILL);
    table.AddSimpleTool(1, NC_TOOL_DRILL, 500, NC_USAGE_PLATED, 0)->color = kPaletteBase;
    table.AddSimpleTool(2, NC_TOOL_DRILL, 600, NC_USAGE_PLATED, 0)->color = kPaletteBase + 1;
    table.AddSimpleTool(3, NC_TOOL_DRILL, 700, NC_USAGE_PLATED, 0)->color = ColorIndexFromName("green");
    bool ok = false;
    const std::string text = Written([&](std::FILE* f) { return table.Write(f, false); }, ok);
    ASSERT_TRUE(ok);
    // The palette's 0x00ff00 is written without its leading zeros.
    EXPECT_NE(text.find("\"0xff00\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"green\""), std::string::npos) << text;
    std::vector<std::string> lines = Lines(text);
    size_t at = 1;
    CNCToolTable back;
    ASSERT_TRUE(back.Read(Feed(lines, at), nullptr));
    for (int number : {1, 2, 3}) {
        ASSERT_NE(back.FindTool(number), nullptr);
        // Compares indexes, not colours: tools 1 and 3 look the same, and a reader that turned
        // tool 1 into the named green would pass a comparison of colours.
        EXPECT_EQ(back.FindTool(number)->color, table.FindTool(number)->color) << number;
    }
    // Undoes the SetColorTable above, so that later code doesn't find the program's colour table
    // still connected.
    SetColorTable(nullptr);
}

// ---------------------------------------------------------------------------------------
// the tool table

TEST_F(NcToolTest, LookupBySizeWithinTheTolerance)
{
    CNCToolTable table("S", NC_TOOL_DRILL);
    table.AddSimpleTool(1, NC_TOOL_DRILL, 10000, NC_USAGE_BOTH, 0);
    table.AddSimpleTool(3, NC_TOOL_DRILL, 20000, NC_USAGE_BOTH, 0);
    // A size 20 away from tool 1 still finds it, while 30 away adds a tool, so the built-in
    // tolerance lies between them. The new tool takes the gap at number 2 instead of following 3.
    EXPECT_EQ(table.GetToolForSize(10020, NC_TOOL_DRILL, NC_USAGE_BOTH)->number, 1);
    CNCTool* added = table.GetToolForSize(10030, NC_TOOL_DRILL, NC_USAGE_PLATED);
    EXPECT_EQ(added->number, 2);
    EXPECT_EQ(added->usage, NC_USAGE_PLATED);
    EXPECT_EQ(added->mark, -1);
    // Relies on tool 2 having been added at 10030: it is 4970 away from 15000, while tools 1 and 3
    // are both 5000 away.
    EXPECT_EQ(table.FindNearestSize(15000)->number, 2);
    EXPECT_EQ(table.FindNearestSize(5000)->number, 1);
    // A plated hole may use tool 3, whose usage covers both. This lookup has no tolerance: 20001
    // finds nothing.
    EXPECT_EQ(table.FindDrillToolOfSize(20000, NC_USAGE_PLATED, false)->number, 3);
    EXPECT_EQ(table.FindDrillToolOfSize(20001, NC_USAGE_PLATED, false), nullptr);
    EXPECT_EQ(table.FindOrAddToolOfSize(30000, NC_TOOL_MILL), 4);
    // Tool 4 was just added as a mill tool. Asking for it as a drill widens it to both types
    // instead of replacing it, so its milling use stays possible.
    table.EnsureTool(4, 1, NC_TOOL_DRILL);
    EXPECT_EQ(table.FindTool(4)->type, NC_TOOL_BOTH);
    CNCTool* t = table.FindOrAddTool(20000, 50, NC_TOOL_DRILL, NC_USAGE_BOTH);
    EXPECT_EQ(t->number, 5);  // tool 3 has no tolerances
    EXPECT_EQ(t->maskSize, 2540);
    // 20010 is 10 away from the 20000 of tool 5, and the second argument is 60 instead of 50, yet
    // the same tool is returned and none is added.
    EXPECT_EQ(table.FindOrAddTool(20010, 60, NC_TOOL_DRILL, NC_USAGE_BOTH), t);
}

TEST_F(NcToolTest, LegendsAndNumbers)
{
    CNCToolTable table("L", NC_TOOL_BOTH);
    for (int n : {1, 27, 101, 100})
        table.AddDefaultTool(n);
    // Legends count in letters, from A through Z to AA at 27; 100 is 3 * 26 + 22, so C and the
    // 22nd letter V. The count starts again at 101, which gets A like tool 1.
    table.AssignDefaultLegends();
    EXPECT_STREQ(table.FindTool(1)->legend, "A");
    EXPECT_STREQ(table.FindTool(27)->legend, "AA");
    EXPECT_STREQ(table.FindTool(101)->legend, "A");
    EXPECT_STREQ(table.FindTool(100)->legend, "CV");

    CNCToolTable free("F", NC_TOOL_BOTH);
    free.AddNamedTool(1, 100, "A");
    free.AddNamedTool(2, 100, "C");
    EXPECT_EQ(free.NextFreeLegend(), "B");
    // Uses up all 100 codes, after which there is no free legend. The result is then an empty
    // text, and a tool can still be added, just without a legend.
    for (int i = 0; i < 100; ++i)
        free.AddNamedTool(10 + i, 100, LegendCode(i).c_str());
    EXPECT_EQ(free.NextFreeLegend(), "");
    EXPECT_STREQ(free.AddDefaultTool(500)->legend, "");

    // Plain tools take the first gap, 2, since only 1, 27, 100 and 101 are in use. Pattern tools
    // look above 100 and get 102. Neither call reserves the number, so AddToolForAperture below
    // receives the same 102.
    EXPECT_EQ(table.GetFreeToolNumber(false), 2);
    EXPECT_EQ(table.GetFreePatternToolNumber(), 102);
    EXPECT_EQ(table.AddToolForAperture(100, 10)->number, 102);
}

TEST_F(NcToolTest, ExportOrder)
{
    CNCToolTable table("E", NC_TOOL_BOTH);
    // An order of 0 means none. Compacting keeps the sequence of the others and puts such tools
    // last: tool 3 with 2 becomes 1, tool 1 with 5 becomes 2, tool 2 with 0 becomes 3.
    const int orders[] = {5, 0, 2};
    for (int i = 0; i < 3; ++i)
        table.AddSimpleTool(i + 1, NC_TOOL_DRILL, 1000 * (3 - i), NC_USAGE_BOTH, 0)->exportOrder = orders[i];
    table.CompactExportOrder();
    EXPECT_EQ(table.GetToolAt(0)->exportOrder, 2);
    EXPECT_EQ(table.GetToolAt(1)->exportOrder, 3);
    EXPECT_EQ(table.GetToolAt(2)->exportOrder, 1);
    EXPECT_EQ(table.FirstToolInExportOrder(NC_TOOL_BOTH), 3);
    EXPECT_EQ(table.NextInExportOrder(table.FindTool(3))->number, 1);
    EXPECT_EQ(table.NextInExportOrder(table.FindTool(2)), nullptr);
    // The sizes are 3000, 2000 and 1000 for tools 1 to 3, so the smallest first is tool 3.
    // NumberDown also starts with 3, which is why the far end is checked as well.
    table.SortExportOrder(CNCToolTable::OrderKey::SizeUp);
    EXPECT_EQ(table.ToolNumberOfExportOrder(1), 3);
    table.SortExportOrder(CNCToolTable::OrderKey::NumberDown);
    EXPECT_EQ(table.ToolNumberOfExportOrder(1), 3);
    EXPECT_EQ(table.ToolNumberOfExportOrder(3), 1);
    // Leaves the numbers 1, 9 and 3. The first call reports a change; the second finds them
    // already in sequence and returns false.
    table.FindTool(2)->number = 9;
    EXPECT_TRUE(table.RenumberSequentially());
    EXPECT_FALSE(table.RenumberSequentially());
}

TEST_F(NcToolTest, TableTypeChangesAndCompensation)
{
    CNCToolTable table("T", NC_TOOL_BOTH);
    CNCTool* mill = table.AddSimpleTool(1, NC_TOOL_MILL, 1000, NC_USAGE_BOTH, 0);
    // Hits mean that the tool is in use as a mill, so the table refuses to become a drill table
    // and keeps its type. Without hits the change goes through and turns the tool itself into a
    // drill.
    mill->hitCount = 3;
    EXPECT_FALSE(table.SetTableType(NC_TOOL_DRILL));
    EXPECT_EQ(table.GetType(), NC_TOOL_BOTH);
    mill->hitCount = 0;
    EXPECT_TRUE(table.SetTableType(NC_TOOL_DRILL));
    EXPECT_EQ(mill->type, NC_TOOL_DRILL);

    EXPECT_EQ(table.GetCompensation(1, -1), 500);  // not in use: the radius
    // There is no tool 2, so no radius to fall back on, and the result is 0.
    EXPECT_EQ(table.GetCompensation(2, -1), 0);
    EXPECT_EQ(FormatCompensationValue(table, 1).find("(Defaulted to Tool's Radius)") != std::string::npos, true);
    // The table has 100 compensation values, with indexes 0 to 99, so 100 is the first invalid
    // one. SetCompensation ignores that index further down.
    EXPECT_EQ(FormatCompensationValue(table, 100), "Invalid Index");
    // The first value set puts compensation in use. The other entries are filled from the tool
    // radii at that moment; otherwise tool 1 would drop from 500 to 0.
    table.SetCompensation(5, 77);
    EXPECT_TRUE(table.IsCompensationInUse());
    EXPECT_EQ(table.GetCompensation(1, -1), 500);  // filled from the tools first
    // A second argument of -1 means the entry of the tool's own number; any other value here picks
    // that entry, so tool 1 reads the 77 of entry 5.
    EXPECT_EQ(table.GetCompensation(1, 5), 77);
    EXPECT_EQ(table.GetCompensation(1, 0), 0);
    table.SetCompensation(100, 5);  // ignored
    // With -1 in every entry the table is back to not in use, where the radius applies again.
    table.SetAllCompensation(-1);
    EXPECT_FALSE(table.IsCompensationInUse());
}

TEST_F(NcToolTest, FirstAutomaticNamesOfARun)
{
    // The numbers hold only if no unnamed table was counted before this point. A number isn't
    // given back when its table is destroyed, and Clear takes a new one instead of keeping 2.
    EXPECT_EQ(CNCToolTable().GetName(), "NCToolTable1");
    CNCToolTable second(nullptr, 0);
    EXPECT_EQ(second.GetName(), "NCToolTable2");
    second.Clear();
    EXPECT_EQ(second.GetName(), "NCToolTable3");
}

// ---------------------------------------------------------------------------------------
// files

TEST_F(NcToolTest, CompensationLinesOnlyWhenInUse)
{
    CNCToolTable table("With blanks in it", NC_TOOL_MILL);
    bool ok = false;
    std::vector<std::string> lines = Lines(Written([&](std::FILE* f) { return table.Write(f); }, ok));
    // An opening line, the name line and the end line: with compensation not in use, none of its
    // values are written.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "\t\t\"With blanks in it\" Mill 0.000000 0.000000 0.000000 0 0 0 N");
    size_t at = 1;
    CNCToolTable back;
    // Set before reading, to show that a file without compensation lines leaves the values alone
    // instead of clearing them.
    back.SetRawCompensation(4, 9);
    ASSERT_TRUE(back.Read(Feed(lines, at), nullptr));
    EXPECT_EQ(back.GetName(), "With blanks in it");
    EXPECT_EQ(back.RawCompensation(4), 9);  // left as it was

    table.SetCompensation(2, -1);
    lines = Lines(Written([&](std::FILE* f) { return table.Write(f); }, ok));
    // The 100 values take ten lines of ten, on top of the three others. They are in hexadecimal,
    // so the -1 of entry 2 is ffffffff; the rest are 0 because this table has no tools to fill
    // them from.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[2], "\t\t0 0 ffffffff 0 0 0 0 0 0 0");
    lines.resize(8);  // a compensation line missing
    at = 1;
    const size_t errors = LogEntryCount();
    EXPECT_FALSE(CNCToolTable().Read(Feed(lines, at), nullptr));
    EXPECT_GT(LogEntryCount(), errors);
}

TEST_F(NcToolTest, ANameWithQuotesReadsBack)
{
    // The last name imitates the remainder of a name line. A reader that ended the name at the
    // first inner quote would find a type and numbers there and accept the wrong name.
    for (const char* name : {"a\"b", "\"quoted\"", "x\" Drill 0 0 0 0 0 0 N"}) {
        CNCToolTable table(name, NC_TOOL_DRILL);
        bool ok = false;
        std::vector<std::string> lines = Lines(Written([&](std::FILE* f) { return table.Write(f); }, ok));
        ASSERT_TRUE(ok);
        size_t at = 1;
        CNCToolTable back;
        ASSERT_TRUE(back.Read(Feed(lines, at), nullptr)) << name;
        EXPECT_EQ(back.GetName(), name);
        EXPECT_TRUE(back.IsEqual(table)) << name;
    }
}

TEST_F(NcToolTest, RatesKeepTheirValueThroughTheText)
{
    CNCToolTable table("Rates", NC_TOOL_DRILL);
    // Rates are written with six decimals where that keeps the value, as in 0.500000, and with
    // more digits where it wouldn't. 1e-9 must appear as 0.000000001: six decimals would make it
    // 0, which stands for the default rate.
    table.defaultPlunge = 0.5;
    table.defaultRetract = 0.0111111111111111;  // more than six decimals
    table.defaultFeed = 1e-9;  // under the sixth decimal
    CNCTool* tool = table.AddSimpleTool(3, NC_TOOL_DRILL, 500, NC_USAGE_PLATED, 0);
    tool->feedRate = 123.4567891;
    bool ok = false;
    std::vector<std::string> lines = Lines(Written([&](std::FILE* f) { return table.Write(f); }, ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(lines[1], "\t\t\"Rates\" Drill 0.500000 0.0111111111111111 0.000000001 0 0 0 N");
    size_t at = 1;
    CNCToolTable back;
    ASSERT_TRUE(back.Read(Feed(lines, at), nullptr));
    EXPECT_TRUE(back.IsEqual(table));
    // Compared exactly, not within a tolerance, since the text must give back the same double.
    EXPECT_EQ(back.defaultRetract, table.defaultRetract);
    ASSERT_NE(back.FindTool(3), nullptr);
    EXPECT_EQ(back.FindTool(3)->feedRate, 123.4567891);
}

TEST_F(NcToolTest, HeaderLinesOldAndNew)
{
    // The old form has four more fields before the rates, and both forms must be told apart. The
    // rpm is decimal but the depth offset is hexadecimal: ffffffff is -1 and 10 is 16. The type
    // word may be in lower case. An empty or unquoted name, missing fields and a NaN rate are
    // refused.
    struct Case {
        const char* line;
        bool ok;
        int type, rpm, depth;
    } cases[] = {
        {"\t\t\"Old\" Drill 1 2 a b 0.5 0.5 0.5 15000 ffffffff 100", true, NC_TOOL_DRILL, 15000, -1},
        {"\t\t\"New\" mill 0 0 0 16000 10 7 N", true, NC_TOOL_MILL, 16000, 16},
        {"\t\t\"\" Drill 0 0 0 0 0 0 N", false, 0, 0, 0},
        {"\t\tNoQuotes Drill 0 0 0 0 0 0 N", false, 0, 0, 0},
        {"\t\t\"Short\" Drill 0 0", false, 0, 0, 0},
        {"\t\t\"NaN\" Drill nan 0 0 0 0 0 N", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {c.line, "\t$END"};
        size_t at = 0;
        CNCToolTable t;
        EXPECT_EQ(t.Read(Feed(lines, at), nullptr), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(t.GetType(), c.type) << c.line;
        EXPECT_EQ(t.defaultRpm, c.rpm) << c.line;
        EXPECT_EQ(t.defaultDepthOffset, c.depth) << c.line;
    }
}

TEST_F(NcToolTest, ToolDefinitionFiles)
{
    CNCToolTable table("Shop", NC_TOOL_DRILL);
    table.AddSimpleTool(4, NC_TOOL_DRILL, 35000, NC_USAGE_NONPLATED, 0);
    const std::string path = m_folder / "shop.nct";
    ASSERT_TRUE(table.WriteToolFile(path, true));
    CNCToolTable back;
    ASSERT_TRUE(back.ReadToolFile(path));
    EXPECT_TRUE(back.IsEqual(table));

    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Changes the version in an otherwise valid file, so the version alone causes the refusal.
    // This takes the first "1.0" in the text to be the version.
    const std::string v11 = WriteFile("v11.nct", std::string(text).replace(text.find("1.0"), 3, "1.1"));
    EXPECT_FALSE(CNCToolTable().ReadToolFile(v11));
    EXPECT_FALSE(CNCToolTable().ReadToolFile(WriteFile("other.nct", "Something else\r\n")));
    EXPECT_FALSE(CNCToolTable().ReadToolFile(m_folder / "missing.nct"));
    // A missing folder makes the write fail; it isn't created.
    EXPECT_FALSE(table.WriteToolFile(m_folder / "no/such/folder/x.nct", true));
}

TEST_F(NcToolTest, TextToolFile)
{
    const std::string path = WriteFile("tools.txt",
                                       "# Format, Version: Tool File\n"
                                       "1 0.0135 77 0\n"
                                       "  %METRIC\n"
                                       "T7 0.5 NPTH 12\n"
                                       "T8 0.5 PTH\n"
                                       "junk\n");
    CNCToolTable table;
    // Sizes are in inches until the %METRIC line and in millimetres after it: 0.0135 * 2540000 =
    // 34290 and 0.5 * 100000 = 50000. The T8 line, which lacks the fourth field, and the junk line
    // add no tool but don't fail the file either. The table is named after the file.
    ASSERT_TRUE(table.ReadToolFile(path));
    EXPECT_EQ(table.GetName(), "tools.txt");
    ASSERT_EQ(table.GetToolCount(), 2);
    const CNCTool* t1 = table.FindTool(1);
    EXPECT_EQ(t1->size, 34290);
    // The rate is taken over as written, without a conversion to units per second.
    EXPECT_EQ(t1->feedRate, 77);
    const CNCTool* t7 = table.FindTool(7);
    EXPECT_EQ(t7->size, 50000);
    EXPECT_EQ(t7->usage, NC_USAGE_NONPLATED);
    EXPECT_EQ(t7->mark, 12);
    EXPECT_STREQ(t7->legend, "");
}

TEST_F(NcToolTest, ConvertedToolLists)
{
    const std::string list = WriteFile("list.map",
                                       "# converted\n"
                                       "D5 PTH 0.0135 a b c d e f 0 0 0 0 0 0 0 D \"V\"\n"
                                       "D3 NPTH 0.02 a b c d e f 10 20 30 15000 0.001 100 0 B \"X\"\n"
                                       "D3 NPTH 0.03 a b c d e f 10 20 30 15000 0.001 100 0 B \"X\"\n"
                                       "D3 NPTH 0.04 a b c d e f 10 20 30 15000 0.001 100 0 B \"X\"\n"
                                       "D9 PTH 30 a b c d e f 0 0 0 0 0 0 0 D \"Z\"\n"
                                       "D4 PTH 0.01 too few fields\n");
    CNCToolTable table;
    table.AddSimpleTool(44, NC_TOOL_DRILL, 1, NC_USAGE_BOTH, 0);  // every tool goes first
    // Removes earlier messages, because the number of boxes is checked after the import.
    HeadlessUiPort().Clear();
    // Tools 5 and 3 count. D9 with a size of 30 and D4 with missing fields are passed over, and
    // the repeated D3 lines add nothing.
    EXPECT_EQ(table.ImportToolList(list, false), 2);
    const CNCTool* t5 = table.FindTool(5);
    ASSERT_NE(t5, nullptr);
    EXPECT_EQ(t5->usage, NC_USAGE_PLATED);
    EXPECT_EQ(t5->type, NC_TOOL_DRILL);
    EXPECT_STREQ(t5->legend, "V");
    EXPECT_EQ(t5->size, 34290);
    const CNCTool* t3 = table.FindTool(3);
    EXPECT_EQ(t3->size, 50800);
    // This import uses the whole factor 42333, not 42333.33, so 10 in/min becomes 423330. The
    // first D3 line wins, so the size is 0.02 * 2540000 = 50800.
    EXPECT_DOUBLE_EQ(t3->plungeRate, 10 * 42333.0);
    EXPECT_EQ(t3->depthOffset, 2540);
    EXPECT_EQ(table.FindTool(44), nullptr);
    const auto boxes = HeadlessUiPort().Messages();
    // One box for the whole import, and it lists tool 3 once although two further lines repeat it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text,
              "The following tools were defined multiple times:\n\n3\n\nThe first definition was used!");

    // Quiet: fewer usable lines than half the full ones gives nothing.
    const std::string bad = WriteFile("bad.map",
                                      "D1 PTH 30 a b c d e f 0 0 0 0 0 0 0 D \"V\"\n"
                                      "D2 PTH 30 a b c d e f 0 0 0 0 0 0 0 D \"V\"\n"
                                      "D4 PTH -1 a b c d e f 0 0 0 0 0 0 0 D \"V\"\n"
                                      "D3 PTH 0.01 a b c d e f 0 0 0 0 0 0 0 D \"V\"\n");
    // One of the four full lines is usable, fewer than half, so the quiet import returns 0. The
    // same file without quiet still gives that one tool.
    EXPECT_EQ(CNCToolTable().ImportToolList(bad, true), 0);
    EXPECT_EQ(CNCToolTable().ImportToolList(bad, false), 1);
    EXPECT_EQ(CNCToolTable().ImportToolList(m_folder / "none.map", true), 0);
}

TEST_F(NcToolTest, LegacyToolSections)
{
    std::vector<std::string> lines = {"T1 0.02 PLATED D10 \"red\"", "junk", "T2 0.03 NONPLATED D0 \"\"",
                                      "T3 nan NONPLATED",           "$End", "after"};
    size_t at = 0;
    CNCToolTable table("DrillTools", NC_TOOL_DRILL);
    ASSERT_TRUE(ReadLegacyToolLines(Feed(lines, at), table));
    // Reading stops at the "$" line whatever the word after it, and leaves "after" for whoever
    // reads on. The junk line and the tool with a NaN size are passed over without failing the
    // section.
    EXPECT_EQ(at, 5u);  // the "$" line is consumed
    ASSERT_EQ(table.GetToolCount(), 2);
    EXPECT_EQ(table.FindTool(1)->usage, NC_USAGE_PLATED);
    EXPECT_EQ(table.FindTool(1)->mark, 10);
    // A tool with a mark, here 10 from D10, gets no legend. Tool 2 has D0 and receives the first
    // automatic one, A.
    EXPECT_STREQ(table.FindTool(1)->legend, "");
    EXPECT_EQ(table.FindTool(2)->usage, NC_USAGE_NONPLATED);
    EXPECT_EQ(table.FindTool(2)->color, 16777215);
    EXPECT_STREQ(table.FindTool(2)->legend, "A");
    EXPECT_FALSE(ReadToolDataFile(m_folder / "none.dat", table));
}

// ---------------------------------------------------------------------------------------
// mill tab definitions

TEST_F(NcToolTest, TabDefaultsAndSizes)
{
    EXPECT_EQ(CMillTab(TAB_BREAK).Size, 236220);
    EXPECT_EQ(CMillTab(TAB_CROWN_BREAK).Size, 236220);
    EXPECT_EQ(CMillTab(TAB_STITCHED_BREAK).Size, 418263);
    CMillTab tab(TAB_STITCHED_BREAK);
    EXPECT_EQ(tab.PerfCount, 3);
    EXPECT_EQ(tab.LegAngle, 90000);
    // A fixed size overrides the calculated one until RecalculateSize clears the flag and computes
    // it again.
    tab.SizeFixed = true;
    tab.Size = 5;
    EXPECT_EQ(tab.EffectiveSize(236220), 5);
    // Takes inches, whereas EffectiveSize takes database units: 0.093 * 2540000 = 236220, the same
    // thickness in both calls.
    tab.RecalculateSize(0.093);
    EXPECT_FALSE(tab.SizeFixed);
    EXPECT_EQ(tab.Size, 418263);
    // A cutter so wide that it passes the holes: no root of a negative number.
    tab.BorderOffset = -10000000;
    EXPECT_GE(tab.CalculatedSize(236220), INT32_MIN);
    const TRct<int> r = CMillTab(TAB_BREAK).Footprint(TPt<int>(0, 0));
    // The footprint is centred on the given point, so it reaches half of 236220 to each side.
    EXPECT_EQ(r.x1, -118110);
    EXPECT_EQ(r.y2, 118110);
}

TEST_F(NcToolTest, TabKindsSidesAndEquality)
{
    // A kind is accepted as a number or by name. Blanks around the name are dropped but its case
    // must match; an unknown number or name gives -1.
    EXPECT_EQ(CMillTab::ParseKind("3"), 3);
    EXPECT_EQ(CMillTab::ParseKind("7"), -1);
    EXPECT_EQ(CMillTab::ParseKind(" Crown Break\t"), 3);
    EXPECT_EQ(CMillTab::ParseKind("crown break"), -1);
    EXPECT_EQ(CMillTab::KindName(9), "");
    EXPECT_EQ(CMillTab::ParseSide("Right"), 1);
    EXPECT_EQ(CMillTab::ParseSide("right"), -1);

    // Equality looks only at what matters for the kind. Perforation values count for the stitched
    // kinds and the leg angle for a crown, while the side makes no difference to a double stitched
    // tab. The name and the fixed flag don't count for a plain break.
    struct Case {
        int kind;
        std::function<void(CMillTab&)> change;
        bool equal;
    } cases[] = {
        {TAB_DOUBLE_STITCHED_BREAK, [](CMillTab& t) { t.Side = 1; }, true},
        {TAB_STITCHED_BREAK, [](CMillTab& t) { t.Side = 1; }, false},
        {TAB_BREAK, [](CMillTab& t) { t.PerfCount = 9; }, true},
        {TAB_CROWN_BREAK, [](CMillTab& t) { t.LegAngle = 1; }, false},
        {TAB_CROWN_BREAK, [](CMillTab& t) { t.PerfCount = 9; }, true},
        {TAB_STITCHED_CROWN_BREAK, [](CMillTab& t) { t.PerfSpace = 1; }, false},
        {TAB_BREAK, [](CMillTab& t) { t.Size = 1; }, false},
        {TAB_BREAK, [](CMillTab& t) { t.Name = StringId("other"), t.SizeFixed = true; }, true},
    };
    for (const Case& c : cases) {
        CMillTab a(c.kind), b(c.kind);
        c.change(b);
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.kind;
    }
    EXPECT_TRUE(CMillTab(TAB_STITCHED_CROWN_BREAK).IsStitched());
    EXPECT_FALSE(CMillTab(TAB_CROWN_BREAK).IsStitched());
}

TEST_F(NcToolTest, TabLinesReadBack)
{
    CMillTab tab(TAB_STITCHED_CROWN_BREAK);
    tab.Name = StringId("Edge tab");
    tab.BorderOffset = -1270;
    tab.LegAngle = -45500;
    tab.Side = 1;
    tab.SizeVariable = true;
    const std::string line = tab.ToLine();
    // The angle is written in degrees, so -45500 thousandths become -45.5. The flags follow: size
    // not fixed, size variable.
    EXPECT_NE(line.find(" -45.5 N Y"), std::string::npos) << line;
    // The border offset is hexadecimal in two's complement: -1270 is fffffb0a. The reader has to
    // bring the sign back.
    EXPECT_NE(line.find(" fffffb0a "), std::string::npos) << line;
    // FromLine starts at the quoted kind, so whatever ToLine puts before it is cut off.
    const std::string rest = line.substr(line.find('"'));
    auto back = CMillTab::FromLine(rest);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsEqual(tab));
    EXPECT_EQ(back->Name, tab.Name);
    EXPECT_EQ(back->LegAngle, -45500);
    EXPECT_EQ(back->BorderOffset, -1270);
    EXPECT_TRUE(back->SizeVariable);

    // Every thousandth of any angle comes back, also past six significant digits.
    for (int angle : {0, 4095, -1, 359999, -451111500, 2147483647, -2147483647 - 1}) {
        CMillTab crown(TAB_CROWN_BREAK);
        crown.Name = StringId("Crown");
        crown.LegAngle = angle;
        const std::string text = crown.ToLine();
        auto again = CMillTab::FromLine(text.substr(text.find('"')));
        ASSERT_NE(again, nullptr) << text;
        // 2147483647 is 2147483.647 degrees, ten digits that the usual six significant ones would
        // cut. Both ends of the int range must survive as well.
        EXPECT_EQ(again->LegAngle, angle) << text;
    }

    // A side word the reader does not know is written as a word of its own, the fields keep their places.
    auto noSide = CMillTab::FromLine("\"Break\" \"A\" Up 1 2 3 4 5 6 7 N Y");
    ASSERT_NE(noSide, nullptr);
    // An unknown side doesn't refuse the line; it is kept as -1. The line written from it must
    // still hold a word in that place, or the following numbers would move up by one field.
    EXPECT_EQ(noSide->Side, -1);
    const std::string noSideLine = noSide->ToLine();
    auto noSideBack = CMillTab::FromLine(noSideLine.substr(noSideLine.find('"')));
    ASSERT_NE(noSideBack, nullptr);
    EXPECT_TRUE(noSideBack->IsEqual(*noSide)) << noSideLine;

    // Kind 9 has no name, so the line written for it can't be read back.
    CMillTab odd(9);
    odd.Name = StringId("Odd");
    const std::string oddLine = odd.ToLine();
    EXPECT_EQ(CMillTab::FromLine(oddLine.substr(oddLine.find('"'))), nullptr);
    // In order: an empty second text, too few fields, an infinite angle, a quote that is never
    // closed and a name of 200 characters. Each gives no tab at all instead of a partly filled
    // one.
    for (const std::string& bad :
         std::vector<std::string>{"\"Break\" \"\" Left 1 1 1 1 1 1 1 N N", "\"Break\" \"A\" Left 1 1",
                                  "\"Break\" \"A\" Left 1 1 1 1 1 1 inf N N", "\"Break\" \"A",
                                  "\"Break\" \"" + std::string(200, 'n') + "\" Left 1 1 1 1 1 1 1 N N"})
        EXPECT_EQ(CMillTab::FromLine(bad), nullptr) << bad;
}

TEST_F(NcToolTest, AMirroredPatternToolIsAddedOnceAndFoundByItsGraphic)
{
    CNCToolTable table("P", NC_TOOL_BOTH);
    CNCTool* plain = table.AddSimpleTool(3, NC_TOOL_DRILL, 700, NC_USAGE_BOTH, 0);
    ASSERT_NE(plain, nullptr);
    // A tool without a pattern is its own mirror image, so no tool is added. An unknown number
    // also comes back as it was.
    EXPECT_EQ(table.GetMirroredTool(3, 1), 3);
    EXPECT_EQ(table.GetMirroredTool(77, 1), 77);  // no such tool

    CNCTool pattern(120, 1000, 0, 0);
    pattern.SetPattern(HitPattern("Pair"));
    pattern.isPatternTool = true;
    ASSERT_NE(table.AddCopy(pattern), nullptr);
    const int count = table.GetToolCount();
    const int mirrored = table.GetMirroredTool(120, 1);
    ASSERT_NE(mirrored, 120);
    EXPECT_EQ(table.GetToolCount(), count + 1);
    ASSERT_NE(table.FindTool(mirrored), nullptr);
    EXPECT_EQ(table.FindTool(mirrored)->GetPatternName(), "Pair_Horz");
    // The second request must find the tool added by the first, or every mirrored use would add
    // another copy to the table.
    EXPECT_EQ(table.GetMirroredTool(120, 1), mirrored);
    EXPECT_EQ(table.GetToolCount(), count + 1);
}
