// The IPC-D-356A and -356B export: records by group kind, aliases, conductors and adjacency, the
// field limits and the file replaced only when written whole; read back by the program's reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/AsciiText.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "layers/LayerTable.h"
#include "model/PolyItem.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcExport.h"
#include "netlist/ipc356/IpcImport.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"
#include "support/TempFolder.h"

namespace {

class Ipc356ExportTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        Tool(1, 100000);
        m_settings = GetDesignEnv().Netlists[0];
        m_settings.DrillLayer = 3;
        m_settings.Ipc = tagIPCEXPORTSETTINGS{};
        m_settings.Ipc.IncludeAdjacencyInfo = 0;
        m_settings.Ipc.IncludeConductorInfo = 0;
        m_settings.Ipc.IncludeComponentInfo = 0;
        m_settings.OutFile = m_folder.Path() + "/out.ipc";
    }
    void Pad(CLayer* layer, int x, int y, const char* net, int dcode = 11)
    {
        ASSERT_TRUE(layer->AddFlash(TPt<int>(x, y), dcode, 0, net ? StringId(net) : 0, 0, false));
    }
    void Trace(CLayer* layer, int x1, int y1, int x2, int y2, const char* net)
    {
        ASSERT_TRUE(layer->AddDraw(TPt<int>(x1, y1), TPt<int>(x2, y2), 10, 0, StringId(net), 0, false));
    }
    // Runs the export; the file's text, or "<failed>".
    std::string Export(int format)
    {
        m_settings.Ipc.Format = format;
        ReleaseNets(*m_table);
        auto exporter = MakeIpc356Exporter(*m_table, m_settings);
        if (!exporter || !exporter->Run())
            return "<failed>";
        return ReadFile(m_settings.OutFile);
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
        }
        return out;
    }
    static std::vector<std::string> Records(const std::string& text, const std::string& code)
    {
        std::vector<std::string> out;
        for (const std::string& l : Lines(text))
            if (l.compare(0, code.size(), code) == 0)
                out.push_back(l);
        return out;
    }
    // The nets the program's reader makes of the text: name -> points.
    std::map<std::string, std::vector<TPt<int>>> ReadBack(const std::string& text, bool b)
    {
        std::map<std::string, std::vector<TPt<int>>> out;
        Ipc356ReadResult r;
        if (b) {
            CIPC356BImport reader(*m_table, m_settings.OutFile);
            r = reader.ReadText(text);
        } else {
            CIPC356AImport reader(*m_table, m_settings.OutFile);
            r = reader.ReadText(text);
        }
        if (!r.nets)
            return out;
        for (const auto& net : r.nets->Nets())
            for (const auto& pt : net->points)
                out[StringPtr(net->name)].push_back(pt->location);
        return out;
    }

    pxtest::TempFolder m_folder{"ipc356-export"};
    tagNETLIST_SETTINGS m_settings;
};

TEST_F(Ipc356ExportTest, PadsAndThroughHolesReadBackAsTheirNets)
{
    Pad(m_top, 254000, 254000, "GND");
    Pad(m_top, 508000, 254000, "GND");
    Pad(m_top, 762000, 762000, "SIG");
    Pad(m_bottom, 762000, 762000, "SIG");
    Drill(762000, 762000);
    for (int format : {1, 2}) {
        const std::string text = Export(format);
        ASSERT_NE(text, "<failed>") << format;
        EXPECT_EQ(Lines(text).back(), "999");
        auto nets = ReadBack(text, format == 2);
        ASSERT_EQ(nets.size(), 2u) << text;
        EXPECT_EQ(nets["GND"].size(), 2u) << text;
        ASSERT_FALSE(nets["SIG"].empty()) << text;
        EXPECT_EQ(nets["SIG"].front(), TPt<int>(762000, 762000));
    }
    const std::string a = Export(1);
    ASSERT_EQ(Records(a, "017").size(), 1u);
    const std::string via = Records(a, "017")[0];
    EXPECT_EQ(via.substr(20, 3), "VIA");
    EXPECT_EQ(via.substr(32, 6), "D 394P");  // 0.03937 in
    EXPECT_EQ(via.substr(38, 3), "A00");
    EXPECT_EQ(via.substr(41, 16), "X+003000Y+003000");
    EXPECT_EQ(Records(a, "317").size(), 1u);
    EXPECT_EQ(Records(a, "027").size(), 1u);
    EXPECT_EQ(Records(a, "327GND").size(), 2u);
    EXPECT_EQ(Records(a, "327GND")[0].substr(38, 3), "A01");
    EXPECT_EQ(Records(a, "327GND")[0].substr(72, 2), "S0");
    const std::string b = Export(2);
    EXPECT_EQ(Records(b, "427SIG").size(), 1u);
    EXPECT_EQ(Records(b, "013SIG").size(), 1u);
    EXPECT_EQ(Records(b, "027SIG").size(), 1u);
    EXPECT_EQ(Records(b, "P  VER IPC-D-356B").size(), 1u);
    EXPECT_EQ(Records(b, "P  SECONDARY_SIDE_LAYER 02").size(), 1u);
}

TEST_F(Ipc356ExportTest, FormatZeroWritesTheFileOfFormatOne)
{
    Pad(m_top, 0, 0, "A");
    Pad(m_top, 100000, 0, "B");
    const std::string zero = Export(0);
    ASSERT_NE(zero, "<failed>");
    EXPECT_EQ(zero, Export(1));
    EXPECT_EQ(Records(zero, "P  VER IPC-D-356A").size(), 1u);
    EXPECT_EQ(Records(zero, "P  UNITS CUST 0").size(), 1u);
    m_settings.Ipc.Metric = 1;
    EXPECT_EQ(Records(Export(1), "P  UNITS CUST 1").size(), 1u);
    m_settings.Ipc.Radians = 1;
    EXPECT_EQ(Records(Export(1), "P  UNITS SI").size(), 1u);
    EXPECT_EQ(Export(3), "<failed>");
}

TEST_F(Ipc356ExportTest, LongNamesGetAliasesPassingOverTakenNames)
{
    struct Case {
        bool taken;
        const char* alias;
    } cases[] = {{false, "NNAMEFFFFF"}, {true, "NNAMEFFFFE"}};
    for (const Case& c : cases) {
        m_top->Clear(false);
        Pad(m_top, 0, 0, "FIFTEEN_CHARS_X");
        Pad(m_top, 100000, 0, "FOURTEEN_CHARS");
        if (c.taken)
            Pad(m_top, 200000, 0, "NNAMEFFFFF");
        const std::string text = Export(1);
        ASSERT_NE(text, "<failed>");
        const std::string alias = std::string("P  ") + c.alias;
        ASSERT_EQ(Records(text, alias).size(), 1u) << text;
        EXPECT_EQ(Records(text, alias)[0].substr(14), "FIFTEEN_CHARS_X");
        EXPECT_EQ(Records(text, std::string("327") + c.alias).size(), 1u);
        EXPECT_EQ(Records(text, "327FOURTEEN_CHARS").size(), 1u);
        // The reader gives the net its full name back.
        EXPECT_EQ(ReadBack(text, false).count("FIFTEEN_CHARS_X"), 1u);
    }
}

// An alias line only for a net that a record carries, before the records: read back, an alias
// that no record uses renames the net of its bare number ("FFFFF" of "NNAMEFFFFF").
TEST_F(Ipc356ExportTest, AliasesOnlyForNetsThatRecordsCarry)
{
    struct Case {
        const char* what;
        bool trace;  // the long name's net is a trace, else the bottom pad of a hole without a top pad
        int conductors;
        bool alias;
    } const cases[] = {
        {"a trace without conductor data", true, 0, false},
        {"a trace with conductor data", true, 1, true},
        {"a bottom pad of a hole that the records leave out", false, 0, false},
    };
    Drill(0, 0);
    Drill(2000000, 0);
    for (const Case& c : cases) {
        for (int format : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + (format == 2 ? ", 356B" : ", 356A"));
            m_top->Clear(false);
            m_bottom->Clear(false);
            Pad(m_top, 500000, 0, "FFFFF");
            Pad(m_top, 0, 0, "SIG");
            Pad(m_bottom, 0, 0, "SIG");
            if (c.trace)
                Trace(m_top, 1000000, 0, 1500000, 0, "A_NET_NAME_LONGER_THAN_14");
            else
                Pad(m_bottom, 2000000, 0, "A_NET_NAME_LONGER_THAN_14");
            m_settings.Ipc.IncludeConductorInfo = c.conductors;
            const std::string text = Export(format);
            ASSERT_NE(text, "<failed>");
            const std::vector<std::string> lines = Lines(text);
            const auto alias = std::find_if(lines.begin(), lines.end(),
                                            [](const std::string& l) { return l.rfind("P  NNAMEFFFFF", 0) == 0; });
            EXPECT_EQ(alias != lines.end(), c.alias) << text;
            if (alias != lines.end()) {
                const auto record = std::find_if(lines.begin(), lines.end(),
                                                 [](const std::string& l) { return !l.empty() && IsAsciiDigit(l[0]); });
                EXPECT_LT(alias, record) << text;
                EXPECT_EQ(Records(text, "378NNAMEFFFFF").size(), 1u) << text;
            }
            const auto nets = ReadBack(text, format == 2);
            EXPECT_EQ(nets.count("FFFFF"), 1u) << text;
            EXPECT_EQ(nets.count("A_NET_NAME_LONGER_THAN_14"), 0u) << text;
        }
    }
}

TEST_F(Ipc356ExportTest, UnconnectedPadsAsNcOrLeftOut)
{
    Pad(m_top, 0, 0, nullptr);
    Pad(m_top, 100000, 0, "A");
    m_settings.Ipc.IncludeIsolatedPads = 1;
    EXPECT_EQ(Records(Export(1), "327N/C").size(), 1u);
    EXPECT_EQ(Records(Export(2), "327N/C").size(), 1u);
    m_settings.Ipc.IncludeIsolatedPads = 0;
    EXPECT_TRUE(Records(Export(1), "327N/C").empty());
    EXPECT_EQ(Records(Export(1), "327A").size(), 1u);
}

TEST_F(Ipc356ExportTest, ThroughHoleWithOnlyATopPadKeepsItsRecords)
{
    // A top pad over a drill, nothing on the bottom, in a design that has a bottom layer.
    Pad(m_top, 254000, 254000, "SIG");
    Pad(m_bottom, 900000, 900000, "OTHER");
    Drill(254000, 254000);
    const std::string text = Export(1);
    ASSERT_EQ(Records(text, "317SIG").size(), 1u) << text;
    EXPECT_EQ(Records(text, "317SIG")[0].substr(38, 3), "A01");
    EXPECT_EQ(Records(text, "017SIG").size(), 1u);
    EXPECT_EQ(ReadBack(text, false)["SIG"].size(), 1u);
}

// A pad beside a hole, within the hole's match tolerance, came first in the order and took the
// hole: the pads on its centre lost their through records and the pad, bottom only, its own.
TEST_F(Ipc356ExportTest, AHoleStaysWithThePadsOnItsCentre)
{
    Drill(254000, 254000);
    for (const char* beside : {"SIG", "A"}) {
        SCOPED_TRACE(beside);
        m_top->Clear(false);
        m_bottom->Clear(false);
        Pad(m_top, 254000, 254000, "SIG");
        Pad(m_bottom, 254000, 254000, "SIG");
        Pad(m_bottom, 254000 - 5080, 254000, beside);
        for (int format : {1, 2}) {
            const std::string text = Export(format);
            ASSERT_NE(text, "<failed>");
            if (format == 1) {
                EXPECT_EQ(Records(text, "317SIG").size(), 1u) << text;
                EXPECT_EQ(Records(text, "017SIG").size(), 1u) << text;
            } else {
                EXPECT_EQ(Records(text, "013SIG").size(), 1u) << text;
            }
            const auto nets = ReadBack(text, format == 2);
            const auto sig = nets.find("SIG");
            ASSERT_NE(sig, nets.end()) << text;
            const auto other = nets.find(beside);
            ASSERT_NE(other, nets.end()) << text;
            EXPECT_NE(std::find(other->second.begin(), other->second.end(), TPt<int>(254000 - 5080, 254000)),
                      other->second.end())
                << text;
            EXPECT_NE(std::find(sig->second.begin(), sig->second.end(), TPt<int>(254000, 254000)), sig->second.end())
                << text;
        }
    }
}

// Two holes closer than their match tolerance: the pads of the second took the first, already
// written, passed their own, and a pad beside them took it instead.
TEST_F(Ipc356ExportTest, HolesCloserThanTheirToleranceKeepTheirPads)
{
    const int first = 254000, second = 254000 + 7620, beside = 254000 + 15240;
    Drill(first, 254000);
    Drill(second, 254000);
    for (int x : {first, second}) {
        Pad(m_top, x, 254000, "SIG");
        Pad(m_bottom, x, 254000, "SIG");
    }
    Pad(m_bottom, beside, 254000, "SIG");
    m_settings.Ipc.PadstackTolerance = 0;  // each place a pad stack of its own
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        const std::string text = Export(format);
        ASSERT_NE(text, "<failed>");
        EXPECT_EQ(Records(text, format == 1 ? "017SIG" : "013SIG").size(), 2u) << text;
        const auto nets = ReadBack(text, format == 2);
        const auto sig = nets.find("SIG");
        ASSERT_NE(sig, nets.end()) << text;
        for (int x : {first, second, beside})
            EXPECT_NE(std::find(sig->second.begin(), sig->second.end(), TPt<int>(x, 254000)), sig->second.end())
                << x << "\n"
                << text;
    }
}

TEST_F(Ipc356ExportTest, CoordinatesBeyondTheFieldStopTheExportAndKeepTheOldFile)
{
    std::ofstream(m_settings.OutFile, std::ios::binary) << "old";
    Pad(m_top, 0, 0, "A");
    struct Case {
        int x;
        bool metric;
        bool ok;
    } cases[] = {
        {253997460, false, true},  // 99.9999 in
        {254000000, false, false},  // 100 in
        {99999900, true, true},  // 999.999 mm
        {100000000, true, false},
    };
    for (const Case& c : cases) {
        // the same limit along either axis
        for (const TPt<int> at : {TPt<int>(c.x, 0), TPt<int>(0, c.x)}) {
            m_top->Clear(false);
            Pad(m_top, 0, 0, "A");
            Pad(m_top, at.x, at.y, "A");
            m_settings.Ipc.Metric = c.metric ? 1 : 0;
            ResetLogList();
            const std::string text = Export(1);
            if (c.ok) {
                EXPECT_NE(text, "<failed>") << at.x << " " << at.y;
                std::ofstream(m_settings.OutFile, std::ios::binary) << "old";
            } else {
                EXPECT_EQ(text, "<failed>") << at.x << " " << at.y;
                EXPECT_EQ(ReadFile(m_settings.OutFile), "old");
                EXPECT_TRUE(LogHas(IpcCoordinateOverflowText(at))) << at.x << " " << at.y;
            }
        }
    }
}

TEST_F(Ipc356ExportTest, AdjacencyDistanceZeroBecomesTheDefault)
{
    m_settings.Ipc.MaximumAdjacencyDistance = 0;
    auto exporter = MakeIpc356Exporter(*m_table, m_settings);
    EXPECT_EQ(m_settings.Ipc.MaximumAdjacencyDistance, 63500);
    m_settings.Ipc.MaximumAdjacencyDistance = 1;
    exporter = MakeIpc356Exporter(*m_table, m_settings);
    EXPECT_EQ(m_settings.Ipc.MaximumAdjacencyDistance, 1);
}

// The segments of a 356A or 356B conductor path (vertices joined; "*" starts a new polyline).
std::vector<std::pair<TPt<int>, TPt<int>>> PathSegments(const std::vector<std::string>& lines, std::size_t start)
{
    std::string path;
    for (std::size_t i = 0; i < lines.size(); ++i)
        path += i == 0 ? lines[i].substr(start) : " " + lines[i].substr(4);
    std::vector<std::pair<TPt<int>, TPt<int>>> out;
    TPt<int> cur;
    bool have = false;
    std::size_t i = 0;
    auto number = [&](std::size_t& k) {
        const std::size_t from = k;
        ++k;
        while (k < path.size() && std::isdigit(static_cast<unsigned char>(path[k])))
            ++k;
        return std::stoi(path.substr(from, k - from));
    };
    while (i < path.size()) {
        if (path[i] == ' ') {
            ++i;
            continue;
        }
        bool jump = false;
        if (path[i] == '*') {
            jump = true;
            ++i;
        }
        TPt<int> p = cur;
        bool any = false;
        while (i < path.size() && (path[i] == 'X' || path[i] == 'Y')) {
            const char axis = path[i++];
            const int v = number(i);
            (axis == 'X' ? p.x : p.y) = v;
            any = true;
        }
        if (!any) {
            ++i;
            continue;
        }
        if (have && !jump)
            out.push_back({cur, p});
        cur = p;
        have = true;
    }
    return out;
}

TEST_F(Ipc356ExportTest, EveryConductorEdgeOnceAndSeparatePolylinesJoinedByAStar)
{
    m_settings.Ipc.IncludeConductorInfo = 1;
    // A star of four arms, a closed square touching it and a separate line, all of one net.
    const std::vector<std::pair<TPt<int>, TPt<int>>> drawn = {
        {{0, 0}, {254000, 0}},         {{0, 0}, {-254000, 0}},       {{0, 0}, {0, 254000}},
        {{0, 0}, {0, -254000}},        {{254000, 0}, {254000, 254000}}, {{254000, 254000}, {0, 254000}},
        {{2540000, 0}, {2794000, 0}},
    };
    for (const auto& d : drawn)
        Trace(m_top, d.first.x, d.first.y, d.second.x, d.second.y, "N1");
    Trace(m_top, 5080000, 0, 5080000, 0, "N1");  // zero length: no edge
    const std::string text = Export(1);
    const auto records = Records(text, "378");
    ASSERT_EQ(records.size(), 1u) << text;
    std::vector<std::string> lines = {records[0]};
    std::string joined = records[0];
    for (const std::string& l : Records(text, "078")) {
        lines.push_back(l);
        joined += l;
    }
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '*'), 1) << text;
    for (const std::string& l : lines)
        EXPECT_LE(l.size(), 79u);
    const auto segs = PathSegments(lines, 27);
    std::multiset<std::pair<std::pair<int, int>, std::pair<int, int>>> got, want;
    auto key = [](TPt<int> a, TPt<int> b) {
        if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y))
            std::swap(a, b);
        return std::make_pair(std::make_pair(a.x, a.y), std::make_pair(b.x, b.y));
    };
    for (const auto& s : segs)
        got.insert(key(s.first, s.second));
    for (const auto& d : drawn)
        want.insert(key(TPt<int>(static_cast<int>(IpcFileUnits(d.first.x, false)),
                                 static_cast<int>(IpcFileUnits(d.first.y, false))),
                        TPt<int>(static_cast<int>(IpcFileUnits(d.second.x, false)),
                                 static_cast<int>(IpcFileUnits(d.second.y, false)))));
    EXPECT_EQ(got, want);
}

TEST_F(Ipc356ExportTest, FullCircleAsTwoHalfArcs)
{
    m_settings.Ipc.IncludeConductorInfo = 1;
    ASSERT_TRUE(m_top->AddArc(TPt<int>(254000, 0), TPt<int>(0, 0), TPt<int>(254000, 0), false, 10, 0,
                              StringId("RING"), 0, false));
    const std::string a = Export(1);
    std::vector<std::string> lines = {Records(a, "378RING").at(0)};
    for (const std::string& l : Records(a, "078"))
        lines.push_back(l);
    // 36 chords of 10 degrees, back at the start.
    const auto segs = PathSegments(lines, 27);
    ASSERT_EQ(segs.size(), 36u) << a;
    EXPECT_EQ(segs.front().first, TPt<int>(1000, 0));
    EXPECT_EQ(segs.back().second, TPt<int>(1000, 0));
    EXPECT_EQ(segs[17].second, TPt<int>(-1000, 0));
    const std::string b = Export(2);
    const auto rec = Records(b, "378RING");
    ASSERT_EQ(rec.size(), 1u) << b;
    // Two arcs, each written as its mid point and its end.
    EXPECT_EQ(rec[0].substr(29), "X+001000Y+000000 AX+000000Y+001000 X-001000Y+000000 AX+000000Y-001000 X+001000Y+000000");
}

TEST_F(Ipc356ExportTest, RasterPolygonsArePlaneOutlinesIn356B)
{
    m_settings.Ipc.IncludeConductorInfo = 1;
    m_settings.Ipc.IncludeRasterPolygons = 1;
    auto outline = std::make_unique<CPolygon>();
    for (TPt<int> p : {TPt<int>(0, 0), TPt<int>(254000, 0), TPt<int>(254000, 254000), TPt<int>(0, 254000),
                       TPt<int>(0, 0)})
        outline->AddCrn(CPolyCrn(p, false, false));
    auto poly = std::make_unique<CDbPoly>(std::move(outline));
    poly->SetRaster(true);
    poly->SetNet(StringId("PLANE"));
    ASSERT_TRUE(m_top->AddItem(poly.get(), 0, false, true));
    const std::string b = Export(2);
    EXPECT_EQ(Records(b, "410PLANE").size(), 1u) << b;
    EXPECT_TRUE(Records(b, "378PLANE").empty());
}

// A raster polygon item on the top layer: the rectangle, its net (none for null).
void AddPlane(CLayer* layer, const TRct<int>& r, const char* net)
{
    auto outline = std::make_unique<CPolygon>();
    for (TPt<int> p : {TPt<int>(r.x1, r.y1), TPt<int>(r.x2, r.y1), TPt<int>(r.x2, r.y2), TPt<int>(r.x1, r.y2),
                       TPt<int>(r.x1, r.y1)})
        outline->AddCrn(CPolyCrn(p, false, false));
    auto poly = std::make_unique<CDbPoly>(std::move(outline));
    poly->SetRaster(true);
    if (net)
        poly->SetNet(StringId(net));
    ASSERT_TRUE(layer->AddItem(poly.get(), 0, false, true));
}

TEST_F(Ipc356ExportTest, RasterPolygonsIn356AAreSizedInwardAndVectorFilled)
{
    m_settings.Ipc.IncludeConductorInfo = 1;
    m_settings.Ipc.VectorFillSize = 25400;
    AddPlane(m_top, TRct<int>(0, 0, 254000, 254000), "PLANE");
    // Two planes too small for the fill size: one warning, no record.
    AddPlane(m_top, TRct<int>(1000000, 0, 1040000, 40000), "TINY");
    AddPlane(m_top, TRct<int>(2000000, 0, 2040000, 40000), "TINY");
    m_settings.Ipc.IncludeRasterPolygons = 0;
    EXPECT_TRUE(Records(Export(1), "378PLANE").empty());
    m_settings.Ipc.IncludeRasterPolygons = 1;
    HeadlessUiPort().Clear();
    const std::string a = Export(1);
    ASSERT_EQ(Records(a, "378PLANE").size(), 1u) << a;
    EXPECT_TRUE(Records(a, "378TINY").empty()) << a;
    int warnings = 0;
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        if (m.request.text.find("was \ntoo small to be filled with the fill size.\nNote, this message will not repeat "
                                "for other polygons.") != std::string::npos) {
            ++warnings;
            EXPECT_EQ(m.request.text.substr(0, 13), "A polygon at ") << m.request.text;
            EXPECT_EQ(m.request.caption, "Warning");
        }
    EXPECT_EQ(warnings, 1);
    // The record names the round aperture twice the fill size across, added to the D-codes.
    const int fill = Apertures().FindOrAddShape(ApShapeRound, 50800, 50800, ApTypeThruHole, -1, false);
    ASSERT_GT(fill, 0);
    EXPECT_EQ(Records(a, "378PLANE")[0].substr(22, 5), Apertures().GetAperture(fill)->GetIpcSizeCode(false));
    // Read back: every segment inside the plane sized in by the fill size, the fill rows among them.
    CIPC356AImport reader(*m_table, m_settings.OutFile);
    const Ipc356ReadResult r = reader.ReadText(a);
    ASSERT_TRUE(r.nets);
    const CExternalNet* plane = nullptr;
    for (const auto& net : r.nets->Nets())
        if (std::string(StringPtr(net->name)) == "PLANE")
            plane = net.get();
    ASSERT_NE(plane, nullptr);
    const TRct<int> inner(25400, 25400, 228600, 228600);
    int rows = 0;
    for (const auto& seg : plane->segments) {
        EXPECT_TRUE(inner.Contains(seg->start) && inner.Contains(seg->end))
            << seg->start.x << "," << seg->start.y << " " << seg->end.x << "," << seg->end.y;
        rows += seg->start.y == seg->end.y && seg->start.y > 25400 && seg->start.y < 228600;
    }
    EXPECT_GE(rows, 5);
    EXPECT_GE(plane->segments.size(), 4u + static_cast<std::size_t>(rows));
}

TEST_F(Ipc356ExportTest, PlaneOutlinesIn356BMergedPerLayerTakeTheNetOfAPlaneInside)
{
    m_settings.Ipc.IncludeConductorInfo = 1;
    m_settings.Ipc.IncludeRasterPolygons = 1;
    // Two overlapping planes, the net on the second only; a third apart without a net.
    AddPlane(m_top, TRct<int>(0, 0, 254000, 254000), nullptr);
    AddPlane(m_top, TRct<int>(127000, 0, 381000, 254000), "PLANE");
    AddPlane(m_top, TRct<int>(1000000, 0, 1254000, 254000), nullptr);
    const std::string b = Export(2);
    ASSERT_EQ(Records(b, "410").size(), 1u) << b;
    EXPECT_EQ(Records(b, "410PLANE").size(), 1u) << b;
    EXPECT_TRUE(Records(b, "378").empty()) << b;
    CIPC356BImport reader(*m_table, m_settings.OutFile);
    const Ipc356ReadResult r = reader.ReadText(b);
    ASSERT_TRUE(r.nets);
    std::vector<const CExternalNetPoly*> polys;
    for (const auto& net : r.nets->Nets())
        for (const auto& p : net->polygons)
            polys.push_back(p.get());
    ASSERT_EQ(polys.size(), 1u) << b;
    const TRct<int> ext = polys[0]->GetExtents();
    EXPECT_EQ(ext.x1, 0);
    EXPECT_EQ(ext.y1, 0);
    EXPECT_EQ(ext.x2, 381000);
    EXPECT_EQ(ext.y2, 254000);
    // Each corner once: the four of the merged rectangle and the way back to the first.
    EXPECT_LE(polys[0]->outline.GetCount(), 6) << b;
}

// A donut pad is probed in the middle of its ring; its hole is still found at its centre.
TEST_F(Ipc356ExportTest, DonutPadsWrittenAtTheirProbeOffset)
{
    Apertures().SetAperture(13, new CApDonut(101600, 50800, ApShapeRound));
    Pad(m_top, 254000, 254000, "RING", 13);
    Pad(m_top, 1016000, 254000, "VIA", 13);
    Pad(m_bottom, 1016000, 254000, "VIA", 13);
    Drill(1016000, 254000);
    for (int format : {1, 2}) {
        const std::string text = Export(format);
        auto nets = ReadBack(text, format == 2);
        ASSERT_EQ(nets["RING"].size(), 1u) << text;
        EXPECT_EQ(nets["RING"][0], TPt<int>(254000 + 38100, 254000)) << text;
        ASSERT_FALSE(nets["VIA"].empty()) << text;
    }
    const std::string a = Export(1);
    ASSERT_EQ(Records(a, "317VIA").size(), 1u) << a;
    ASSERT_EQ(Records(a, "017VIA").size(), 1u) << a;
    EXPECT_EQ(Records(a, "017VIA")[0].substr(41, 16), "X+004000Y+001000") << "the hole at the drill";
    EXPECT_EQ(Records(Export(2), "013VIA").size(), 1u);
}

TEST_F(Ipc356ExportTest, AdjacentNetsListedUnderTheEarlierNet)
{
    m_settings.Ipc.IncludeAdjacencyInfo = 1;
    Trace(m_top, 0, 0, 254000, 0, "A");
    Trace(m_top, 0, 20000, 254000, 20000, "B");
    Trace(m_top, 0, 2540000, 254000, 2540000, "C");
    const std::string text = Export(1);
    const auto adj = Records(text, "379");
    ASSERT_EQ(adj.size(), 1u) << text;
    EXPECT_EQ(adj[0], "379A B");
}

}  // namespace

namespace {

TEST_F(Ipc356ExportTest, SolderMaskCoverageGivesCodesAndOpenings)
{
    m_settings.Ipc.IncludeSoldermaskInfo = 1;
    CLayer* mask = m_table->GetLayer(5);
    mask->Type = LT_MASK_TOP;
    Apertures().SetAperture(13, new CApRound(100000));
    Apertures().SetAperture(14, new CApRound(30000));
    // A pad inside a larger opening, one without an opening, one under a smaller opening.
    Pad(m_top, 0, 0, "OPEN");
    Pad(m_top, 1000000, 0, "COVERED");
    Pad(m_top, 2000000, 0, "PART");
    ASSERT_TRUE(mask->AddFlash(TPt<int>(0, 0), 13, 0, 0, 0, false));
    ASSERT_TRUE(mask->AddFlash(TPt<int>(2000000, 0), 14, 0, 0, 0, false));
    const std::string a = Export(1);
    ASSERT_EQ(Records(a, "327OPEN").size(), 1u) << a;
    EXPECT_EQ(Records(a, "327OPEN")[0].substr(72, 2), "S0");
    EXPECT_EQ(Records(a, "327COVERED")[0].substr(72, 2), "S1");
    EXPECT_EQ(Records(a, "327PART")[0].substr(72, 2), "S0");
    const auto openings = Records(a, "088");
    ASSERT_EQ(openings.size(), 1u) << a;
    EXPECT_EQ(openings[0].substr(38), "A01X+007874Y+000000X0118");
    const std::string b = Export(2);
    EXPECT_EQ(Records(b, "327OPEN").size(), 1u) << b;
    EXPECT_EQ(Records(b, "333COVERED").size(), 1u);
    EXPECT_EQ(Records(b, "333PART").size(), 1u);
    ASSERT_EQ(Records(b, "327PART").size(), 1u);
    EXPECT_EQ(Records(b, "327PART")[0].substr(38), "L01X+007874Y+000000C0118");
    // Without the option every pad is exposed.
    m_settings.Ipc.IncludeSoldermaskInfo = 0;
    EXPECT_EQ(Records(Export(1), "327COVERED")[0].substr(72, 2), "S0");
}

}  // namespace

namespace {

TEST_F(Ipc356ExportTest, MarkedFlashesAreWrittenAsMidPoints)
{
    Pad(m_top, 0, 0, "A");
    Pad(m_top, 254000, 0, "B");
    m_top->GetItem(0)->SetFlag(IF_MID_POINT);
    const struct {
        int format;
        int identify;
        const char* marked;  // column 32 of the marked pad's record
        const char* other;
    } cases[] = {{1, 1, "M", " "}, {2, 1, "M", "E"}, {1, 0, " ", " "}, {2, 0, " ", " "}};
    for (const auto& c : cases) {
        m_settings.Ipc.IdentifyMidPoints = c.identify;
        const std::string text = Export(c.format);
        const std::string code = "327";
        const auto a = Records(text, code + "A"), b = Records(text, code + "B");
        ASSERT_EQ(a.size(), 1u) << text;
        ASSERT_EQ(b.size(), 1u) << text;
        EXPECT_EQ(a[0].substr(31, 1), c.marked) << c.format << c.identify << "\n" << text;
        EXPECT_EQ(b[0].substr(31, 1), c.other) << c.format << c.identify << "\n" << text;
    }
}

}  // namespace
