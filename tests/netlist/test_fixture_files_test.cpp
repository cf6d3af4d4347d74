// The fixture files of snapped test points: the map file's holes per plate, the plate programs,
// the net file, and the refusals that leave the old files as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "NetlistDesignFixture.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/ProbeTable.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/ItemStore.h"
#include "netlist/testpoints/TestFixtureFiles.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "netlist/testpoints/TestPointSnap.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// A tenth of an inch in database units, so 10 * kFxGrid is one inch and appears in the files as
// 010000.
constexpr int kFxGrid = 254000;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<none>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Prepares the top side alone, with test points on layer 5 and one enabled plate, the grid plate.
// Each test adds the guide plates it needs. Settings and probe table are shared by the whole
// program, so copies are taken first and put back afterwards.
class FixtureFilesTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        m_saved = DefaultRecords().TestPoints;
        m_probes = ProbeTable();
        tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
        tp.ResetSides();
        tp.Top.SetTargetLayer(5);
        tp.Bottom.Active = false;
        m_tp = m_table->GetLayer(5);
        GetDesignEnv().MacroRunning = 1;
        HeadlessUiPort().Clear();
        m_dir = m_folder.Path();
        tp.Top.MapFile = File("board_TopMap.rpt");
        tp.NetlistFile = File("board.nl");
        Plate(0, "board_TopGrid.drl", 1.0, 0.25);
        // A 0.0345 inch probe that stands straight: holes of its own diameter.
        tagPROBEENTRY e;
        GetProbeEntry(1, e);
        // 87630 / 2540000 = 0.0345, the diameter seen in the tool lines as T1C.0345.
        e.Diameter = 87630;
        SetProbeEntry(1, e);
    }
    void TearDown() override
    {
        // Snap data is kept outside the fixture and describes this test's points, so it must go
        // before the next test begins.
        DropTestSnapData();
        DefaultRecords().TestPoints = m_saved;
        ProbeTable() = m_probes;
        // Removed here rather than in the test that sets it, so that it also goes when an ASSERT
        // ends that test early.
        AppSettings().DeleteEntry("General", "Map Tp Top");
        NetlistDesignTest::TearDown();
    }
    std::string File(const char* name) const { return m_dir + "/" + name; }
    // Fills and enables one top plate. Distance is the height above the board in inches: 1.0 is
    // level with the grid plate, 0.0 is at the board.
    void Plate(int i, const char* name, double distance, double thickness)
    {
        tag_plate_& p = DefaultRecords().TestPoints.Top.Plates[static_cast<size_t>(i)];
        p.FileName = File(name);
        p.Distance = distance;
        p.Thickness = thickness;
        p.Enabled = true;
    }
    void Point(int x, int y, const char* net)
    {
        // A failing ASSERT leaves this helper but not the test that called it, so the file checks
        // after it would fail as well.
        ASSERT_TRUE(m_tp->AddFlash(TPt<int>(x, y), 11, 0, StringId(net), StringId("0:1"), false));
    }
    // Snaps first, because writing works from the snapped data and its markers. The snap has its
    // own check, so a false result here means that the writing was refused.
    bool Write()
    {
        EXPECT_TRUE(SnapTestPointsToGrid(*m_table));
        return WriteFixtureFiles(*m_table, tagFIXTURENCFORMAT());
    }
    // Formats a position as the files do, in the default format with six digits. For example x =
    // 20 * 254000 + 50000 = 5130000 gives 5130000 / 254 = 20196.85, written 020197.
    static std::string Pair(long long x, long long y)
    {
        const tagFIXTURENCFORMAT f;
        char text[64];
        std::snprintf(text, sizeof text, "%06ld,%06ld", FixtureNcValue(f, x), FixtureNcValue(f, y));
        return text;
    }
    bool LogHasText(const std::string& text) const { return LogHas(text); }

    CLayer* m_tp = nullptr;
    std::string m_dir;
    tagTESTPOINTSETTINGS m_saved;
    CProbeTable m_probes;
};

TEST_F(FixtureFilesTest, PlatesHoldTheirHolesAndTheNetFileItsNets)
{
    Plate(1, "board_TopGuide1.drl", 1.0, 0.1);  // at the grid plate's height
    Plate(2, "board_TopGuide2.drl", 0.5, 0.1);
    Plate(3, "board_TopGuide3.drl", 0.0, 0.1);  // at the board
    Point(10 * kFxGrid, 10 * kFxGrid, "N1");
    // Lies 50000 units to the right of grid node 20, so its probe has to lean.
    Point(20 * kFxGrid + 50000, 10 * kFxGrid, "N1");
    ASSERT_TRUE(Write());

    const std::string node2 = Pair(20 * kFxGrid, 10 * kFxGrid), point2 = Pair(20 * kFxGrid + 50000, 10 * kFxGrid);
    const std::string node1 = Pair(10 * kFxGrid, 10 * kFxGrid);
    // A map line holds the probe code and then one position per plate, from the grid plate to the
    // board. The second probe's offset grows with the way down: 0 at both plates of height 1.0,
    // 25000 at 0.5 and the full 50000 at 0.0.
    EXPECT_EQ(ReadFile(File("board_TopMap.rpt")), "1  " + node1 + "  " + node1 + "  " + node1 + "  " + node1 +
                                                      "  \n1  " + node2 + "  " + node2 + "  " +
                                                      Pair(20 * kFxGrid + 25000, 10 * kFxGrid) + "  " + point2 + "  \n");
    const std::string grid = ReadFile(File("board_TopGrid.drl"));
    // The first 27 characters take in the header and the start of the tool line, up to the part
    // that depends on the diameter.
    EXPECT_EQ(grid.substr(0, 27), "M48\nINCH,TZ\nICI,OFF\n%\nT1C.0");
    EXPECT_EQ(grid.substr(grid.size() - 4), "M30\n");
    // Both probes stand straight above the guide plate at the grid plate's height: one tool.
    EXPECT_NE(grid.find("T1C.0345X010000Y010000\n"), std::string::npos) << grid;
    // The Y value is the same as in the hole before, so it is left out and X stands alone.
    EXPECT_NE(grid.find("\nX020000\n"), std::string::npos) << grid;
    const std::string board = ReadFile(File("board_TopGuide3.drl"));
    // At the board the hole is at the test point itself, not at its node.
    EXPECT_NE(board.find("\nX020197\n"), std::string::npos) << board;
    // The net file takes its positions from the last plate, and both points share one NET heading.
    EXPECT_EQ(ReadFile(File("board.nl")), "NET N1\n " + node1 + " " + point2);
}

TEST_F(FixtureFilesTest, HolesOfOneToolAndOneColumnWriteLess)
{
    Plate(1, "g1.drl", 0.5, 0.0);
    // Both points have x = 10 * kFxGrid, so the second hole needs neither a tool nor an X: just
    // Y012000.
    Point(10 * kFxGrid, 10 * kFxGrid, "A");
    Point(10 * kFxGrid, 12 * kFxGrid, "B");
    ASSERT_TRUE(Write());
    const std::string grid = ReadFile(File("board_TopGrid.drl"));
    EXPECT_EQ(grid, "M48\nINCH,TZ\nICI,OFF\n%\nT1C.0345X010000Y010000\nY012000\nM30\n");
    // A new net begins a new NET block on its own line, and the file ends without a line break.
    EXPECT_EQ(ReadFile(File("board.nl")), "NET A\n " + Pair(10 * kFxGrid, 10 * kFxGrid) + "\nNET B\n " + Pair(10 * kFxGrid, 12 * kFxGrid));
}

TEST_F(FixtureFilesTest, LongNetsContinueOnFurtherLines)
{
    Plate(1, "g1.drl", 0.5, 0.0);
    // Seven points are one more than a line holds: six pairs follow on the first line and the
    // seventh goes to the next.
    for (int i = 0; i < 7; ++i)
        Point((10 + 2 * i) * kFxGrid, 10 * kFxGrid, "N");
    ASSERT_TRUE(Write());
    std::string expected = "NET N\n";
    for (int i = 0; i < 7; ++i)
        expected += (i == 6 ? "\n " : " ") + Pair((10 + 2 * i) * kFxGrid, 10 * kFxGrid);
    EXPECT_EQ(ReadFile(File("board.nl")), expected);
}

TEST_F(FixtureFilesTest, RefusalsWriteNothingAndKeepTheOldFiles)
{
    Point(10 * kFxGrid, 10 * kFxGrid, "N1");
    {
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the writing starts.
        std::ofstream(File("board_TopMap.rpt")) << "old";
    }
    // Only the grid plate: no guide plate leads the probes.
    EXPECT_FALSE(Write());
    EXPECT_TRUE(LogHasText("No guide plate is enabled: enable one or more guide plates to write test plate files."));
    EXPECT_EQ(ReadFile(File("board_TopMap.rpt")), "old");

    // A marker gone since the snap.
    Plate(1, "g1.drl", 0.5, 0.0);
    ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
    // Deletes the first live marker only. The snapped data then names a marker that the layer no
    // longer has.
    for (int64_t i = 0; i < m_tp->GetSlotCount(); ++i) {
        CItemSlot* slot = m_tp->GetSlot(i);
        if (slot && slot->item && !slot->IsDeleted() && slot->item->HasFlag(kSnapMarkerFlag)) {
            m_tp->DeleteItem(slot->item, false, true, true);
            break;
        }
    }
    // Called directly, because Write() would snap again and restore the missing marker.
    EXPECT_FALSE(WriteFixtureFiles(*m_table, tagFIXTURENCFORMAT()));
    // The log keeps the message on one line.
    EXPECT_TRUE(LogHasText("The test point layer being written does not match snapped test point data."
                           "Please snap test points again before saving test point files."));
    EXPECT_EQ(ReadFile(File("board_TopMap.rpt")), "old");
    // The grid program did not exist before, and a refusal must not leave a new one behind.
    EXPECT_EQ(ReadFile(File("board_TopGrid.drl")), "<none>");

    // A plate that cannot be made.
    DefaultRecords().TestPoints.Top.Plates[1].FileName = File("missing/g1.drl");
    EXPECT_FALSE(Write());
    EXPECT_TRUE(LogHasText("Can't open " + File("missing/g1.drl")));
    EXPECT_EQ(ReadFile(File("board_TopMap.rpt")), "old");
}

// A marker naming a probe code outside 1-12 is snapped data that no longer fits: nothing is written.
TEST_F(FixtureFilesTest, MarkersOfProbeCodesOutsideTheTableAreRefused)
{
    // One point gives one marker, so the search below, which keeps the last match, finds the right
    // one.
    Point(10 * kFxGrid, 10 * kFxGrid, "N1");
    Plate(1, "g1.drl", 0.5, 0.0);
    for (const auto& [code, ok] : {std::pair{12, true}, std::pair{13, false}, std::pair{0, false}}) {
        // Written anew in each round, because the accepted code 12 replaces the file before the
        // refused codes are tried.
        std::ofstream(File("board_TopMap.rpt")) << "old";
        // Snapping again gives each round a marker with fresh data, without the code the previous
        // round put in.
        ASSERT_TRUE(SnapTestPointsToGrid(*m_table));
        CDbItem* marker = nullptr;
        for (int64_t i = 0; i < m_tp->GetSlotCount(); ++i) {
            CItemSlot* slot = m_tp->GetSlot(i);
            if (slot && slot->item && !slot->IsDeleted() && slot->item->HasFlag(kSnapMarkerFlag))
                marker = slot->item;
        }
        ASSERT_NE(marker, nullptr);
        TPt<int> at;
        int probe = 0;
        ASSERT_TRUE(ParseSnapMarker(StringPtr(marker->GetUserData()), at, probe));
        // The position read from the marker is written back unchanged, so the probe code is the
        // sole difference the writer can object to.
        marker->SetUserData(StringId(FormatSnapMarker(at, code).c_str()));
        EXPECT_EQ(WriteFixtureFiles(*m_table, tagFIXTURENCFORMAT()), ok) << code;
        // One comparison serves both outcomes: the old text must be gone when the code is accepted
        // and still there when it is refused.
        EXPECT_EQ(ReadFile(File("board_TopMap.rpt")) == "old", !ok) << code;
    }
}

TEST_F(FixtureFilesTest, MapTopLeavesOffNodePointsOut)
{
    AppSettings().PutInt("General", "Map Tp Top", 1);
    Plate(1, "g1.drl", 0.5, 0.0);
    Point(10 * kFxGrid, 10 * kFxGrid, "N1");
    // 5130000 / 2540000 = 2.019685 inches, the position named in the log; with this setting the
    // point is dropped from the net file, but the writing still succeeds.
    Point(20 * kFxGrid + 50000, 10 * kFxGrid, "N1");
    ASSERT_TRUE(Write());
    // The on-node point is written at its hole on the last plate (its node again).
    EXPECT_EQ(ReadFile(File("board.nl")), "NET N1\n " + Pair(10 * kFxGrid, 10 * kFxGrid));
    EXPECT_TRUE(LogHasText("Test point at 2.019685, 1.000000 is on no grid node: left out of the net file."));
}

TEST(FixtureText, ToolDiametersAndTilt)
{
    // The text has three significant digits rather than three decimals: 0.0345 keeps four places
    // while 0.12345 becomes .123. The zero before the point is dropped, but a size of zero stays
    // "0".
    struct Case {
        double size;
        const char* text;
    } cases[] = {{0.0345, ".0345"}, {0.05, ".05"}, {10.0, "10"}, {1.5, "1.5"}, {0.0, "0"}, {0.12345, ".123"}};
    for (const Case& c : cases)
        EXPECT_EQ(FixtureToolDiameter(c.size), c.text) << c.size;
    EXPECT_EQ(ProbeTilt(0.0, 1.0).cosine, 1.0);
    // Two plates at one height leave no distance to lean over, so the tilt is 0 and not a right
    // angle.
    EXPECT_EQ(ProbeTilt(1.0, 0.0).angle, 0.0);
    EXPECT_NEAR(ProbeTilt(1.0, 1.0).angle, M_PI / 4, 1e-12);
    EXPECT_NEAR(ProbeTilt(1.0, 1.0).tangent, 1.0, 1e-12);
}

TEST(FixtureText, MapLinesParseBounded)
{
    // Trailing blanks are accepted, but the refused lines show the bounds: no pair at all, a pair
    // without its comma, a probe that is no number, eight pairs, a number too large to hold, and a
    // line made too long by blanks alone.
    struct Case {
        std::string line;
        bool ok;
        int probe;
        size_t pairs;
    } cases[] = {
        {"3  010000,-00020  010100,010200  ", true, 3, 2},
        {"1  1,2", true, 1, 1},
        {"1", false, 0, 0},
        {"1  1,2  3", false, 0, 0},
        {"1  1;2", false, 0, 0},
        {"x  1,2", false, 0, 0},
        {"1  1,2  1,2  1,2  1,2  1,2  1,2  1,2  1,2", false, 0, 0},
        {"1  99999999999999999999,1", false, 0, 0},
        {"1  1,2" + std::string(300, ' '), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        tagFIXTUREMAPLINE out;
        EXPECT_EQ(ParseFixtureMapLine(c.line, out), c.ok);
        // After a refusal the output is not looked at, so callers should not rely on what it
        // holds.
        if (c.ok) {
            EXPECT_EQ(out.probe, c.probe);
            EXPECT_EQ(out.pairs.size(), c.pairs);
        }
    }
    tagFIXTUREMAPLINE out;
    ASSERT_TRUE(ParseFixtureMapLine("3  010000,-00020", out));
    // Leading zeros do not make a number octal, and the sign may stand before them: -00020 reads
    // as -20.
    EXPECT_EQ(out.pairs[0], TPt<long>(10000, -20));
    const tagFIXTURENCFORMAT inch;
    EXPECT_EQ(FixtureNcValue(inch, 254000), 1000);
    EXPECT_EQ(FixtureDbValue(inch, 1000), 254000);
    tagFIXTURENCFORMAT mm;
    mm.metric = true;
    mm.decimalDigits = 3;
    // 254000 units are 2.54 mm, which with three decimals is 2540. In inches with the default
    // digits the same length is 1000 steps of 254 units.
    EXPECT_EQ(FixtureNcValue(mm, 254000), 2540);
    EXPECT_EQ(FixtureDbValue(mm, 2540), 254000);
}

}  // namespace

namespace {

TEST_F(FixtureFilesTest, Ipc356ANetFileComesFromTheExport)
{
    DefaultRecords().TestPoints.Ipc356A = true;
    Plate(1, "g1.drl", 0.5, 0.0);
    // Puts copper under the test point at the same place on the top layer.
    Pad(m_top, 10 * kFxGrid, 10 * kFxGrid);
    Point(10 * kFxGrid, 10 * kFxGrid, "N1");
    EXPECT_TRUE(Write());
    const std::string net = ReadFile(File("board.nl"));
    // With position 0 rfind tests the very beginning, so this says that the file does not open
    // with the plain format's NET line.
    EXPECT_EQ(net.rfind("NET ", 0), std::string::npos) << net;
    // 999 is the end-of-job record of IPC-D-356.
    EXPECT_NE(net.find("999"), std::string::npos) << net;
}

}  // namespace
