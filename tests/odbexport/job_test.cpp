// The ODB++ job writer: symbol names, layer names, job information, contours, features, nets and
// components, the job folder on disk, and the job read back by the ODB++ reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/StrokeFont.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/Transform.h"
#include "geom/Polygon.h"
#include "io/odb/write/OdbExporter.h"
#include "io/odb/write/OdbSymbolNames.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "model/PanelBlock.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "libs/odb/OdbEda.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbFont.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbPadstacks.h"
#include "libs/odb/Quenby.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "odb/OdbTestSupport.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Design coordinates are integers with 2540000 units to the inch and 2540 to the mil. A literal
// 25400 in these tests is therefore 10 mils, and kInch / 4 comes out in a job file as 0.250000.
constexpr int kInch = 2540000;
constexpr int kMil = 2540;

// Reads in binary mode so that a carriage return in a job file would reach the checks unchanged. A
// file that cannot be opened gives an empty string, which fails a comparison or a search for text
// instead of throwing.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test an empty design whose aperture list holds D-code 10, a round of 10 mils. A test
// names and types layers with Layer(), adds items, calls Export() and then compares the job's text
// files or passes the folder to ReadBack(). The expected records depend on that aperture: a stroke
// with D-code 10 shows up as symbol r10.000.
class OdbJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        m_apertures->SetShape(10, ApShapeRound, 10 * kMil, 10 * kMil, ApTypeThruHole, -1);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // Tests that install NC tables drop the design themselves before they take the tables
        // away; this second reset then finds an empty pointer and does nothing.
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // Renames and retypes a layer that InitAllLayers already made; n counts from 0. The returned
    // pointer belongs to the design and must not be used after m_design is reset.
    CLayer* Layer(int n, const char* name, int type)
    {
        CLayer* layer = m_design->GetLayer(n);
        layer->SetLyrName(name);
        layer->Type = type;
        return layer;
    }
    CODBExportOptions Options(bool eda = false)
    {
        CODBExportOptions o;
        o.jobName = "Board";
        o.eda = eda;
        // A fixed time and user keep the clock and the account out of the job, which
        // TwoExportsAreByteIdentical needs.
        o.saveTime = 1700000000;
        o.saveUser = "cam";
        return o;
    }
    // Calls ExportJob, which throws when the job cannot be written, so a failed export ends the
    // test at once. Tests of the reported outcome call Run() instead, which returns false.
    std::string Export(const CODBExportOptions& options)
    {
        CODBExporter x(options);
        x.ExportJob(*m_design, m_folder.Path());
        return x.JobFolder();
    }

    // Declared before m_design, which holds a raw pointer to it: members are destroyed in reverse
    // order, so the list outlives the design even without TearDown.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
    pxtest::TempFolder m_folder{"odbexport"};
};

// What the ODB++ reader makes of a job: its error count, the feature count of each layer file
// and the count of EDA nets.
struct OdbReadBack {
    // Stays -1 when the matrix cannot be opened or read, so a test that expects 0 errors also
    // fails on a job that was not read at all.
    int errors = -1;
    // Keyed by the layer name as the reader gives it. Looking up a name that was not read yields 0
    // and not an error, so a missing layer shows as a wrong count.
    std::map<std::string, int> features;
    // Stays -1 when no step brought EDA data, which keeps "no EDA" apart from "EDA with 0 nets".
    int nets = -1;
};

// Runs the reader in its own order: the matrix first, since it lists the layers and steps, then
// the font, then the one step asked for. On an early return the result keeps its -1 marks.
OdbReadBack ReadBack(const std::string& job, const char* step)
{
    OdbReadBack out;
    quenby::COdbManager manager(job, true, true);
    quenby::COdbMatrixParser matrix(&manager, true);
    if (!matrix.OpenFile(JoinPath(job, "matrix/matrix").c_str(), true))
        return out;
    // The manager gets its link to the matrix parser before ReadMatrix and ReadSteps run.
    manager.matrix = &matrix;
    bool componentFiles = false;
    // ReadMatrix takes componentFiles by reference, and the same variable goes on to ReadSteps.
    if (!matrix.ReadMatrix(componentFiles))
        return out;
    matrix.ReadStandardFont(job);
    odbtest::Domains d;
    matrix.ReadSteps(d.list, job, false, &componentFiles, StringId(step));
    // Taken after the last reading call, so it covers matrix, font and step together.
    out.errors = manager.errorCount;
    for (const auto& s : matrix.GetSteps()) {
        // A step that the reader did not hand over adds neither features nor nets to the result.
        if (!s->handedOver)
            continue;
        for (const auto& file : s->layerFiles)
            if (file)
                out.features[StringPtr(file->GetLayerName())] = file->GetFeatureCount();
        if (s->eda)
            out.nets = static_cast<int>(s->eda->nets.size());
    }
    return out;
}

}  // namespace

// A moire symbol states non-negative sizes: a target whose rings overlap (a negative gap, from a
// small target) is a user symbol drawn from the aperture; a gap of 0 is still the symbol.
TEST(OdbSymbolNames, MoireWithANegativeSizeIsAUserSymbol)
{
    // The cases stand on both sides of the limit: 0 is the last gap a moire symbol can state, and
    // -1 is the smallest step below it, 1/2540 of a mil.
    const struct {
        int gap;
        bool user;
    } cases[] = {{2 * kMil, false}, {0, false}, {-1, true}};
    for (const auto& c : cases) {
        const CApMoire moire(2, 4 * kMil, c.gap, kMil, 30 * kMil);
        EXPECT_EQ(NeedsOdbUserSymbol(&moire), c.user) << c.gap;
        // rfind with position 0 tests for a prefix: it can match only at the start, so it returns
        // 0 or npos. The same form is used for the other prefix checks below.
        EXPECT_EQ(OdbSymbolName(&moire, 14, 0).rfind(c.user ? "usersymb-14" : "moire4.000x", 0), 0u) << c.gap;
    }
    // The target form of 10 mils: two rings of 4 mils in a radius of 5.
    const CApMoire small(10 * kMil, 0, ApTypeThruHole, 0, false);
    // Two rings of 4 mils need 8 mils of radius and only 5 are there, so the gap has to come out
    // negative.
    EXPECT_LT(small.GetGap(), 0);
    EXPECT_TRUE(NeedsOdbUserSymbol(&small));
}

TEST(OdbSymbolNames, StandardAndUserSymbols)
{
    const CApRound round(25400);
    // Symbol sizes are in mils with three decimals: 25400 / 2540 = 10, hence r10.000.
    EXPECT_EQ(OdbSymbolName(&round, 10, 0), "r10.000");
    // The four corner flags 8, 2, 1 and 4 together are 15, which the name spells as the corner
    // digits 1234. The radius of 5 mils comes before them as xr5.000.
    const CApRectangle rounded(60 * kMil, 40 * kMil, AP_CORNER_ROUNDED, 8 | 2 | 1 | 4, 5 * kMil);
    EXPECT_EQ(OdbSymbolName(&rounded, 11, 0), "rect60.000x40.000xr5.000x1234");
    const CApRectangle plain(60 * kMil, 40 * kMil);
    EXPECT_EQ(OdbSymbolName(&plain, 12, 0), "rect60.000x40.000");
    // A round keeps rotation 0 whatever it is turned by, so it stays the same standard round.
    CApRound turnedRound(25400);
    // Aperture rotations are in thousandths of a degree, so 90000 is a quarter turn.
    turnedRound.SetRotation(90000);
    EXPECT_FALSE(NeedsOdbUserSymbol(&turnedRound));
    EXPECT_EQ(OdbSymbolName(&turnedRound, 13, 100), "r10.000");
    // A turned shape is a user symbol numbered by its D-code plus the offset.
    CApRectangle turned(60 * kMil, 40 * kMil);
    turned.SetRotation(30000);
    // Guards the checks that follow: if the rectangle had dropped its 30 degrees as a round does,
    // they would be testing a plain standard shape.
    ASSERT_EQ(turned.GetRotation(), 30000);
    EXPECT_TRUE(NeedsOdbUserSymbol(&turned));
    EXPECT_EQ(OdbSymbolName(&turned, 13, 100), "usersymb-113");
    EXPECT_EQ(OdbSymbolName(&turned, 13, 0), "usersymb-13");
    // A null aperture still gets a symbol name, and neither the D-code nor the offset enters it.
    EXPECT_EQ(OdbSymbolName(nullptr, 14, 0), "default");
}

TEST(OdbSymbolNames, CornerDigits)
{
    // The flag bits do not follow the digits' order: 8 is corner 1, 2 is corner 2, 1 is corner 3
    // and 4 is corner 4. Digits are written in rising order, so 8 | 4 gives "14". Bit 16 is no
    // corner and adds nothing.
    const std::pair<unsigned, const char*> cases[] = {{0, ""}, {8, "1"}, {2, "2"}, {1, "3"}, {4, "4"},
                                                      {8 | 4, "14"}, {15, "1234"}, {16, ""}};
    for (const auto& [flags, digits] : cases)
        EXPECT_EQ(OdbCornerList(flags), digits) << flags;
}

TEST(OdbNames, LayerNamesAreBareSafeNames)
{
    // The layer name becomes a folder name. Letters go to lower case, blanks and both slashes
    // become underscores, and control characters are dropped. A name with nothing usable, such as
    // "..", "." or "<unnamed>", falls back to l and the layer number counted from 1: index 4 gives
    // l5.
    const std::pair<const char*, const char*> cases[] = {
        {"Top Cu", "top_cu"}, {"../x", ".._x"}, {"..", "l5"}, {"a/b\\c", "a_b_c"}, {"\x01tab\x7f", "tab"},
        {"<unnamed>", "l5"},  {"", "l5"},       {".", "l5"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(OdbBaseLayerName(in, 4), out) << in;
    // Checks the rule itself beside the exact spellings: whatever the input, the result must be
    // one bare path component. That includes ".._x", which still starts with two dots but no
    // longer climbs a folder.
    for (const auto& [in, out] : cases)
        EXPECT_TRUE(IsSafeBareName(OdbBaseLayerName(in, 4))) << in;
}

TEST(OdbNames, JobNameAndFolder)
{
    const std::string reserved = OdbReservedChars("");
    EXPECT_EQ(reserved.size(), 30u);
    EXPECT_TRUE(HasOdbReservedChars("my board#2", reserved));
    // Each reserved character becomes one underscore, so the length stays the same: the blank and
    // the # of "my board#2" give "my_board_2".
    EXPECT_EQ(CleanOdbJobName("my board#2", reserved), "my_board_2");
    EXPECT_FALSE(HasOdbReservedChars("board-2", reserved));
    // The argument is four characters, a backslash and a t between a and b. The escape is turned
    // into a real tab, which leaves three.
    EXPECT_EQ(OdbReservedChars("a\\tb"), "a\tb");
    // Only the job-name component is lower-cased.
    EXPECT_EQ(OdbJobFolder("/home/Cam/Jobs", "My_Board"), "/home/Cam/Jobs/my_board");
    // A path in the job name is cut down to its last component, so "../Up" ends inside /x and not
    // beside it.
    EXPECT_EQ(OdbJobFolder("/x", "../Up"), "/x/up");
}

TEST(OdbInfo, VersionAndCreationDate)
{
    // A lone major number gets minor 3, so "8" is 8.3. If either part is unusable the whole text
    // is given up for 7.3: letters, a number too large for an int, or a negative major as in
    // "-1.2", whose valid minor 2 is not kept.
    const struct {
        const char* text;
        int major, minor;
    } versions[] = {{"8", 8, 3}, {"7.0", 7, 0}, {"8.1", 8, 1}, {"", 7, 3}, {"x.y", 7, 3}, {"99999999999", 7, 3},
                    {"-1.2", 7, 3}};
    for (const auto& v : versions) {
        // Starting from 0 shows that both outputs are set on the fallback path as well, since no
        // case expects a major of 0.
        int major = 0, minor = 0;
        ParseOdbVersion(v.text, major, minor);
        EXPECT_EQ(major, v.major) << v.text;
        EXPECT_EQ(minor, v.minor) << v.text;
    }
    EXPECT_EQ(OdbCreationDate("?"), "<not saved>");
    // This line and the next two break one field each: a day with a letter behind it, an unknown
    // month and an hour of 25. A date with one bad field is refused whole and not written in part.
    EXPECT_EQ(OdbCreationDate("Mon Feb 30x 10:00:00 2020"), "<not saved>");
    EXPECT_EQ(OdbCreationDate("Mon Foo 03 10:00:00 2020"), "<not saved>");
    EXPECT_EQ(OdbCreationDate("Mon Jan 03 25:00:00 2020"), "<not saved>");
    EXPECT_EQ(OdbCreationDate(std::string(1000, 'x')), "<not saved>");
    // The month is matched without regard to case, and the result is year, month and day, a dot,
    // then the time, with zeros kept: 09:05:07 becomes 090507.
    EXPECT_EQ(OdbCreationDate("Fri JAN 03 09:05:07 2020"), "20200103.090507");
}

TEST(OdbContour, CounterClockwiseSquareIsWrittenClockwiseFromItsLastCorner)
{
    CPolygon square;
    square.AddCrn(TPt<int>(0, 0));
    square.AddCrn(TPt<int>(kInch, 0));
    square.AddCrn(TPt<int>(kInch, 0));  // a repeated point is written once
    square.AddCrn(TPt<int>(kInch, kInch));
    square.AddCrn(TPt<int>(0, kInch));
    // The expected text depends on the start direction, so the test stops here if the corners were
    // not counter-clockwise as meant.
    ASSERT_FALSE(square.IsClockwise());
    // The outer contour has to run clockwise, so the corners are walked backwards from the last
    // one: (0,1), (1,1), (1,0), (0,0). A final OS returns to (0,1), because a contour must end
    // where it began.
    EXPECT_EQ(CODBExporter::Surface(square, {}, "P"),
              "S P 0\n"
              "OB 0.000000 1.000000 I\n"
              "OS 1.000000 1.000000\n"
              "OS 1.000000 0.000000\n"
              "OS 0.000000 0.000000\n"
              "OS 0.000000 1.000000\n"
              "OE\nSE\n");
}

TEST(OdbContour, ArcCornersTurnWithTheDirection)
{
    CPolygon half;  // a half circle about (1, 0), counter-clockwise, closed by its diameter
    half.AddCrn(TPt<int>(0, 0));
    // A corner added with true is the centre of an arc between its two neighbours and not a point
    // on the outline; the last argument false makes that arc counter-clockwise.
    half.AddCrn(TPt<int>(kInch, 0), true, false);
    half.AddCrn(TPt<int>(2 * kInch, 0));
    // Written as it stands, the arc goes from (0,0) to (2,0) about (1,0) with N for
    // counter-clockwise, and the straight OS back to (0,0) is the diameter.
    EXPECT_EQ(CODBExporter::Contour(half, false, false),
              "OB 0.000000 0.000000 I\nOC 2.000000 0.000000 1.000000 0.000000 N\nOS 0.000000 0.000000\nOE\n");
    // Walked backwards as a hole, the contour starts at (2,0), the arc's two ends change places,
    // and its flag must change to Y. If the ends were swapped and the flag kept, the other half of
    // the circle would be described.
    EXPECT_EQ(CODBExporter::Contour(half, true, true),
              "OB 2.000000 0.000000 H\nOC 0.000000 0.000000 1.000000 0.000000 Y\nOS 2.000000 0.000000\nOE\n");
}

TEST(OdbContour, TwoHalfCirclesAreOneFullArc)
{
    // A reader fits a half arc's centre to its rounded ends; a full arc has one end.
    CPolygon disc;  // two half circles about (1, 0), counter-clockwise
    // Holds two outline points, (0,0) and (2,0), each followed by the same centre; the second arc
    // closes the outline without a repeated start.
    disc.AddCrn(TPt<int>(0, 0));
    disc.AddCrn(TPt<int>(kInch, 0), true, false);
    disc.AddCrn(TPt<int>(2 * kInch, 0));
    disc.AddCrn(TPt<int>(kInch, 0), true, false);
    EXPECT_EQ(CODBExporter::Contour(disc, false, false),
              "OB 0.000000 0.000000 I\nOC 0.000000 0.000000 1.000000 0.000000 N\nOE\n");
    // Reversed, the walk begins at the other outline point, so the full arc starts and ends at
    // (2,0) and not at (0,0).
    EXPECT_EQ(CODBExporter::Contour(disc, true, true),
              "OB 2.000000 0.000000 H\nOC 2.000000 0.000000 1.000000 0.000000 Y\nOE\n");
    // Closed by its start again, the same.
    disc.AddCrn(TPt<int>(0, 0));
    // The repeated start must not add an OS record of zero length after the full arc.
    EXPECT_EQ(CODBExporter::Contour(disc, false, false),
              "OB 0.000000 0.000000 I\nOC 0.000000 0.000000 1.000000 0.000000 N\nOE\n");
    // Two half arcs about different centres stay two.
    CPolygon lens;
    lens.AddCrn(TPt<int>(0, 0));
    lens.AddCrn(TPt<int>(kInch, 0), true, false);
    lens.AddCrn(TPt<int>(2 * kInch, 0));
    lens.AddCrn(TPt<int>(kInch, kInch), true, false);
    // An end point at (2,0) exists only while the first half arc is written on its own; a merged
    // arc would start and end at (0,0).
    EXPECT_NE(CODBExporter::Contour(lens, false, false).find("OC 2.000000 0.000000"), std::string::npos);
}

TEST(OdbNets, SortIsATotalOrderAndGroupsPlacesWithinTheTolerance)
{
    // Chains of points 2000 apart: "equal within 2540" is not transitive; the sort must still
    // be a valid order and give each place one group.
    std::vector<CDbFlash> flashes;
    // The fixed seed gives the same points in every run. There are 40 x 3 = 120 possible places
    // for 400 flashes, so many entries share a place and the sort has to deal with ties.
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i)
        flashes.emplace_back(TPt<int>(static_cast<int>(random() % 40) * 2000, static_cast<int>(random() % 3) * 2000),
                             10);
    std::vector<CODBNetEntry> entries;
    for (auto& f : flashes) {
        CODBNetEntry e;
        // The entries point into flashes, which is why this loop starts only after that vector has
        // its full size: growing it could move the items and leave the pointers dangling.
        e.item = &f;
        e.kind = 0;
        entries.push_back(e);
    }
    SortOdbNetEntries(entries);
    ASSERT_EQ(entries.size(), flashes.size());
    // Sorting the result again changes nothing.
    std::vector<CODBNetEntry> again = entries;
    // A comparison that is not a proper order, or ties settled by chance, would show up here as
    // entries that move in the second pass.
    SortOdbNetEntries(again);
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].item, again[i].item);
    // A net of two keeps its order.
    std::vector<CODBNetEntry> two = {entries[5], entries[1]};
    SortOdbNetEntries(two);
    EXPECT_EQ(two[0].item, entries[5].item);
}

TEST_F(OdbJobTest, OneDrawLayer)
{
    CLayer* top = Layer(0, "Top Cu", LT_TOP);
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    const fs::path job = Export(Options());
    EXPECT_EQ(job.filename(), "board");
    const std::string features = ReadFile(job / "steps/board/layers/top_cu/features");
    // The draw was added from (0,0) to (1,0), but the record states its end point first. The
    // numbers after the points are symbol 0, polarity P and a closing 0.
    EXPECT_EQ(features, "$0 r10.000\nL 1.000000 0.000000 0.000000 0.000000 0 P 0\n");
    const std::string matrix = ReadFile(job / "matrix/matrix");
    EXPECT_NE(matrix.find("STEP {\n    COL=1\n    NAME=board\n}"), std::string::npos);
    EXPECT_NE(matrix.find("    ROW=1\n    CONTEXT=BOARD\n    TYPE=SIGNAL\n    NAME=top_cu\n"), std::string::npos);
    // ReadFile keeps carriage returns, so this proves that the matrix has bare line feeds on every
    // platform.
    EXPECT_EQ(matrix.find('\r'), std::string::npos);
    const std::string info = ReadFile(job / "misc/Info");
    // JOB_NAME keeps the capital of the option, while the folder and the step are named board.
    EXPECT_NE(info.find("JOB_NAME=Board\nODB_VERSION_MAJOR=7\nODB_VERSION_MINOR=0\n"), std::string::npos);
    EXPECT_NE(info.find("CREATION_DATE=<not saved>\n"), std::string::npos);
    EXPECT_NE(info.find("SAVE_USER=cam\n"), std::string::npos);
    // Graphics only: no eda folder, no components rows.
    EXPECT_FALSE(fs::exists(job / "steps/board/eda"));
    EXPECT_EQ(matrix.find("COMP_+_TOP"), std::string::npos);
    // No staging folder stays beside the job.
    for (const auto& e : fs::directory_iterator(m_folder.Path()))
        EXPECT_EQ(e.path().filename().string().rfind(".odbjob-", 0), std::string::npos) << e.path();
}

TEST_F(OdbJobTest, LayerNamesCollideOnlyOnce)
{
    // "Top Cu" and "top cu" both reduce to top_cu. Two layers cannot share one folder, so the
    // later one gets a 2 at its end.
    Layer(0, "Top Cu", LT_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    Layer(1, "top cu", LT_INNER)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    // With EDA data the job has component layers of its own, and their names are taken before
    // those of the design, so this drawing layer has to become comp_+_top2.
    Layer(2, "comp_+_top", LT_DRAWING)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    // This layer is not renamed, which brings in the numbered fallback: index 4 is written as l5.
    m_design->GetLayer(4)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    m_design->GetLayer(4)->Type = LT_DRAWING;
    const fs::path job = Export(Options(true));
    for (const char* name : {"top_cu", "top_cu2", "comp_+_top2", "l5", "comp_+_top", "comp_+_bot"})
        EXPECT_TRUE(fs::exists(job / "steps/board/layers" / name / "features")) << name;
    const std::string matrix = ReadFile(job / "matrix/matrix");
    // The components row comes first, and the matrix spells its name in capitals while the folder
    // on disk is in lower case.
    EXPECT_NE(matrix.find("ROW=1\n    CONTEXT=BOARD\n    TYPE=COMPONENT\n    NAME=COMP_+_TOP"), std::string::npos);
    EXPECT_NE(matrix.find("NAME=comp_+_top2"), std::string::npos);
    EXPECT_TRUE(fs::exists(job / "steps/board/eda/data"));
}

TEST_F(OdbJobTest, LoneBottomMaskGetsBotAndTheDesignStaysAsItWas)
{
    Layer(0, "Top Cu", LT_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    // The name says nothing about a side, and there is no top mask to tell it from. The export
    // puts "bot" before the extension to give maskbot.gbr; the silk layers name their side already
    // and stay as they are.
    Layer(1, "mask.gbr", LT_MASK_BOT)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    Layer(2, "silk bottom.gbr", LT_SILK_BOT)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    Layer(3, "silk top.gbr", LT_SILK_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    const fs::path job = Export(Options());
    EXPECT_TRUE(fs::exists(job / "steps/board/layers/maskbot.gbr/features"));
    const std::string matrix = ReadFile(job / "matrix/matrix");
    // The top silk layer comes before the bottom one.
    EXPECT_LT(matrix.find("NAME=silk_top.gbr"), matrix.find("NAME=silk_bottom.gbr"));
    // The added "bot" and the new order belong to the job alone. The design is looked at after the
    // export because a change left in it would be kept with the user's data.
    EXPECT_STREQ(m_design->GetLayer(1)->GetName(), "mask.gbr");
    EXPECT_EQ(m_design->GetLayer(2)->Type, LT_SILK_BOT);
    EXPECT_STREQ(m_design->GetLayer(2)->GetName(), "silk bottom.gbr");
}

TEST_F(OdbJobTest, BottomCopperBeforeTopIsWrittenAfterIt)
{
    Layer(0, "B_Cu", LT_BOTTOM)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    Layer(1, "F_Cu", LT_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    const fs::path job = Export(Options());
    const std::string matrix = ReadFile(job / "matrix/matrix");
    // Rows follow the board from top to bottom, so the top copper at index 1 is written ahead of
    // the bottom copper at index 0.
    EXPECT_LT(matrix.find("NAME=f_cu"), matrix.find("NAME=b_cu")) << matrix;
    EXPECT_EQ(m_design->GetLayer(0)->Type, LT_BOTTOM);
}

// A lone bottom paste layer that stands among the top layers (its top one empty, so not typed,
// as a Gerber job gives it) is written after the bottom copper; its name holds both sides' words
// ("arena_top" and "b_"), so the reader takes the bottom side from that place. The design keeps
// its order.
TEST_F(OdbJobTest, LoneBottomLayerBeforeTheBottomCopperIsWrittenAfterIt)
{
    Layer(0, "arena_top-F_Cu", LT_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    Layer(1, "arena_top-B_Paste", LT_PASTE_BOT)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    Layer(2, "arena_top-F_Silkscreen", LT_SILK_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    Layer(3, "arena_top-B_Cu", LT_BOTTOM)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    Layer(4, "arena_top-B_Mask", LT_MASK_BOT)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    const fs::path job = Export(Options());
    const std::string matrix = ReadFile(job / "matrix/matrix");
    // The paste is second in the design but fourth here: it moves behind b_cu and stays ahead of
    // b_mask, which follows it in the design too. The other four keep their order among
    // themselves.
    const std::vector<std::string> rows = {"NAME=arena_top-f_cu", "NAME=arena_top-f_silkscreen", "NAME=arena_top-b_cu",
                                           "NAME=arena_top-b_paste", "NAME=arena_top-b_mask"};
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        EXPECT_LT(matrix.find(rows[i]), matrix.find(rows[i + 1])) << rows[i] << "\n" << matrix;
    EXPECT_EQ(m_design->GetLayer(1)->Type, LT_PASTE_BOT);
    // Read back, the paste is the bottom one.
    quenby::COdbManager manager(job.string(), true, true);
    quenby::COdbMatrixParser parser(&manager, true);
    ASSERT_TRUE(parser.OpenFile((job / "matrix/matrix").string().c_str(), true));
    bool componentFiles = false;
    ASSERT_TRUE(parser.ReadMatrix(componentFiles));
    int side = 0;
    for (const auto& l : parser.GetLayers())
        if (std::string(StringPtr(l->name)) == "arena_top-b_paste")
            side = l->side;
    EXPECT_EQ(side, quenby::SIDE_BOTTOM);
}

TEST_F(OdbJobTest, TwoLineTextLinesStepDownByTheHeight)
{
    const struct {
        // Text rotation is in whole degrees here, unlike that of apertures, and a quarter turn is
        // written as 1 in the T record. The lines are 0.1 inch high, so at 0 degrees they stand at
        // y -0.1 and -0.2; at 90 degrees the same steps go along x, to 0.1 and 0.2.
        int rotation;
        const char* first;
        const char* second;
    } cases[] = {
        {0, "T 0.000000 -0.100000 standard P 0 ", "T 0.000000 -0.200000 standard P 0 "},
        {90, "T 0.100000 0.000000 standard P 1 ", "T 0.200000 0.000000 standard P 1 "},
    };
    for (const auto& c : cases) {
        CLayer* top = Layer(0, "Top", LT_TOP);
        // Both cases use the same layer and the same job folder, so the text of the case before
        // has to go first.
        top->Clear(false);
        CDbText text(10);
        text.SetLocation(TPt<int>(0, 0));
        text.SetHeight(kInch / 10);
        text.SetTextWidth(kInch / 20);
        text.SetRotation(c.rotation);
        text.AddLine("AB");
        text.AddLine("C'D");
        ASSERT_TRUE(top->AddItem(&text, 0, false, false));
        const fs::path job = Export(Options());
        const std::string features = ReadFile(job / "steps/board/layers/top/features");
        // A single quote delimits the text in a T record. The one in C'D would end it early, so it
        // is written as a blank.
        const std::string second = std::string(c.second) + "0.050000 0.100000 1 'C D' 1\n";
        EXPECT_NE(features.find(std::string(c.first) + "0.050000 0.100000 1 'AB' 1\n"), std::string::npos) << features;
        EXPECT_NE(features.find(second), std::string::npos) << features;
    }
}

TEST_F(OdbJobTest, SurfacesArcsAndDrills)
{
    CLayer* top = Layer(0, "Top", LT_TOP);
    CDbPoly poly(0, 0, kInch, kInch);
    poly.SetDCode(10);
    // The raster flag makes the polygon a filled area, written as an S record; an outline without
    // it is a stroke of its aperture, as in the swept-area test below.
    poly.SetRaster(true);
    CPolygon* hole = poly.AddVoid();
    hole->AddCrn(TPt<int>(kInch / 4, kInch / 4));
    hole->AddCrn(TPt<int>(kInch / 4, kInch / 2));
    hole->AddCrn(TPt<int>(kInch / 2, kInch / 2));
    hole->AddCrn(TPt<int>(kInch / 2, kInch / 4));
    ASSERT_TRUE(top->AddItem(&poly, 0, false, false));
    ASSERT_TRUE(top->AddArc(TPt<int>(0, 0), TPt<int>(kInch, 0), TPt<int>(2 * kInch, 0), true, 10, 0, 0, 0, false));
    const fs::path job = Export(Options());
    const std::string features = ReadFile(job / "steps/board/layers/top/features");
    EXPECT_NE(features.find("S P 0\nOB "), std::string::npos) << features;
    // An H contour can come only from the void, which shows that it was written as a hole of the
    // surface and not left out.
    EXPECT_NE(features.find(" H\n"), std::string::npos) << features;
    EXPECT_NE(features.find("OE\nSE\n"), std::string::npos) << features;
    // An A record gives start, end and then centre, while AddArc takes the centre in the middle.
    // The closing Y is the clockwise flag passed as true.
    EXPECT_NE(features.find("A 0.000000 0.000000 2.000000 0.000000 1.000000 0.000000 0 P 0 Y\n"), std::string::npos)
        << features;
}

TEST_F(OdbJobTest, UserSymbolsOfCustomAndRotatedApertures)
{
    // A dark circle with a clear square inside: one surface with a hole.
    tagADCIRCLE* circle = new tagADCIRCLE;
    circle->diameter = 100 * kMil;
    tagADPOLYGON* square = new tagADPOLYGON;
    square->exposure = 0;
    // The count is of the corners, while the list has five points because it closes with the first
    // one again.
    square->n = 4;
    square->pts = {{-20 * kMil, -20 * kMil}, {20 * kMil, -20 * kMil}, {20 * kMil, 20 * kMil}, {-20 * kMil, 20 * kMil},
                   {-20 * kMil, -20 * kMil}};
    // The order of the list matters: a clear primitive cuts only what was drawn before it, so the
    // square has to follow the circle.
    circle->next = square;
    const CGraphic graphic(circle);
    ASSERT_TRUE(m_apertures->SetAperture(20, new CApCustom(&graphic, "ring", 0, m_apertures.get())));
    Layer(0, "Top", LT_TOP)->AddFlash(TPt<int>(0, 0), 20, 0, 0, 0, false);
    // Writing symbols goes through the aperture list; the flag is kept so that the last check can
    // tell whether an export marked the list as changed.
    const bool modified = m_apertures->IsModified();
    const fs::path job = Export(Options());
    const std::string features = ReadFile(job / "steps/board/layers/top/features");
    EXPECT_NE(features.find("$0 usersymb-20\n"), std::string::npos) << features;
    const std::string symbol = ReadFile(job / "symbols/usersymb-20/features");
    EXPECT_NE(symbol.find("S P 0\n"), std::string::npos) << symbol;
    EXPECT_NE(symbol.find(" H\n"), std::string::npos) << symbol;
    // The second search starts just past the first hit, so npos means exactly one surface. Circle
    // and square must not come out as two.
    EXPECT_EQ(symbol.find("S P 0\n", symbol.find("S P 0\n") + 1), std::string::npos) << symbol;
    EXPECT_EQ(m_apertures->IsModified(), modified);
}

// A line or arc record names only a standard symbol: a stroke of a user symbol is its swept area,
// which the reader builds like any surface (it drops a line of a user symbol).
TEST_F(OdbJobTest, StrokesOfAUserSymbolAreWrittenAsTheirSweptArea)
{
    // A plain circle would also fit a standard round, but as a custom aperture it becomes a user
    // symbol, which is what sends its strokes down the surface path.
    tagADCIRCLE* dot = new tagADCIRCLE;
    dot->diameter = 20 * kMil;
    const CGraphic graphic(dot);
    ASSERT_TRUE(m_apertures->SetAperture(20, new CApCustom(&graphic, "dot", 0, m_apertures.get())));
    const STRID gnd = StringId("GND");
    CLayer* top = Layer(0, "Top", LT_TOP);
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 20, 0, gnd, 0, false));
    ASSERT_TRUE(top->AddArc(TPt<int>(0, kInch), TPt<int>(kInch / 2, kInch), TPt<int>(kInch, kInch), true, 20, 0, gnd, 0,
                            false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 2 * kInch), TPt<int>(kInch, 2 * kInch), 20, IF_CLEAR, 0, 0, false));
    // Three corners with no raster flag: the outline is stroked with aperture 20 along its path
    // and not filled.
    CDbPoly path;
    path.GetOutline()->AddCrn(TPt<int>(0, 3 * kInch));
    path.GetOutline()->AddCrn(TPt<int>(kInch, 3 * kInch));
    path.GetOutline()->AddCrn(TPt<int>(kInch, 4 * kInch));
    path.SetDCode(20);
    ASSERT_TRUE(top->AddItem(&path, 0, false, false));
    // A stroke of a standard symbol stays a line.
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 5 * kInch), TPt<int>(kInch, 5 * kInch), 10, 0, gnd, 0, false));

    const std::string job = Export(Options(true));
    const std::string features = ReadFile(fs::path(job) / "steps/board/layers/top/features");
    std::istringstream lines(features);
    std::map<std::string, int> records;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, polarity;
        words >> kind >> polarity;
        // S records are counted by polarity, so the key is "S P" or "S N"; the other records are
        // counted by their first word.
        ++records[kind == "S" ? kind + " " + polarity : kind];
    }
    // The draw, the arc and the path dark, the clear draw clear, the standard stroke a line.
    EXPECT_EQ(records["S P"], 3) << features;
    EXPECT_EQ(records["S N"], 1) << features;
    // Each surface needs its own end record: three dark and one clear make four.
    EXPECT_EQ(records["SE"], 4) << features;
    EXPECT_EQ(records["A"], 0) << features;
    EXPECT_EQ(records["L"], 1) << features;
    EXPECT_NE(features.find("L 1.000000 5.000000 0.000000 5.000000 1 P 0\n"), std::string::npos) << features;
    // The net names the draw's surface (feature 0) and the arc's (feature 1) as traces.
    const std::string eda = ReadFile(fs::path(job) / "steps/board/eda/data");
    // FID gives the kind of layer, the layer's index and the feature's index in that layer's file.
    // These numbers must match the order of the features file, so a surface has to count as one
    // feature, just as a line does.
    EXPECT_NE(eda.find("SNT TRC\nFID C 0 0\nSNT TRC\nFID C 0 1\n"), std::string::npos) << eda;

    OdbReadBack r = ReadBack(job, "board");
    EXPECT_EQ(r.errors, 0);
    // Four surfaces and one line. A reader that dropped the strokes would come out lower.
    EXPECT_EQ(r.features["top"], 5);
    // The counter runs on through the whole process, so only the difference across the import
    // means anything. The import must log no new assumption about the job.
    const long assumed = GetLogAssumeCount();
    odbtest::Domains d;
    EXPECT_TRUE(ParseODBFile(d.list, job.c_str(), "board", false, true, true));
    EXPECT_EQ(GetLogAssumeCount(), assumed);
}

TEST_F(OdbJobTest, OldJobFilesStayAndAFailedExportLeavesTheOldJobWhole)
{
    Layer(0, "Top", LT_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    const fs::path job = fs::path(m_folder.Path()) / "board";
    fs::create_directories(job / "user");
    std::ofstream(job / "user/notes.txt") << "keep";
    // The export needs a folder at this path, and a plain file in its place makes it fail on any
    // platform and under any account.
    std::ofstream(job / "matrix") << "a file where a folder goes";
    CODBExporter x(Options());
    EXPECT_THROW(x.ExportJob(*m_design, m_folder.Path()), CCommandAbortException);
    // Both files of the old job are compared by content, so a failure that had emptied or replaced
    // one of them would be seen.
    EXPECT_EQ(ReadFile(job / "matrix"), "a file where a folder goes");
    EXPECT_EQ(ReadFile(job / "user/notes.txt"), "keep");
    // With the obstacle gone the same export must succeed over the old folder. Files that the
    // exporter does not write, such as the notes, survive a good run too.
    fs::remove(job / "matrix");
    Export(Options());
    EXPECT_EQ(ReadFile(job / "user/notes.txt"), "keep");
    EXPECT_TRUE(fs::exists(job / "matrix/matrix"));
}

TEST_F(OdbJobTest, TargetThatCannotBeCreated)
{
    // A folder can never be made below a plain file, which gives a sure failure that does not
    // depend on access rights.
    const fs::path file = fs::path(m_folder.Path()) / "plain";
    std::ofstream(file) << "x";
    CODBExporter x(Options());
    // Run() turns the failure into a false and a message box, where ExportJob would let the
    // exception through.
    EXPECT_FALSE(x.Run(*m_design, (file / "sub").string()));
    bool logged = false;
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        logged = logged || m.request.text.find("Could not create directory '") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(OdbJobTest, TwoExportsAreByteIdentical)
{
    Layer(0, "Top", LT_TOP)->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, kInch), 10, 0, 0, 0, false);
    const fs::path job = Export(Options(true));
    std::vector<std::string> first;
    for (const auto& e : fs::recursive_directory_iterator(job))
        if (e.is_regular_file())
            first.push_back(e.path().string() + "\n" + ReadFile(e.path()));
    // Directory iteration has no set order, so both lists are sorted before they are compared.
    std::sort(first.begin(), first.end());
    // The second export goes over the first job, so this also shows that nothing is added or piled
    // up when a job is written again.
    Export(Options(true));
    std::vector<std::string> second;
    for (const auto& e : fs::recursive_directory_iterator(job))
        if (e.is_regular_file())
            second.push_back(e.path().string() + "\n" + ReadFile(e.path()));
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
}

TEST_F(OdbJobTest, ReadsBackWithTheSameLayersNetsAndFeatures)
{
    const STRID gnd = StringId("GND");
    Layer(0, "Top Cu", LT_TOP)->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, gnd, 0, false);
    m_design->GetLayer(0)->AddFlash(TPt<int>(kInch, 0), 10, 0, gnd, 0, false);
    Layer(1, "Bottom Cu", LT_BOTTOM)->AddFlash(TPt<int>(kInch, kInch), 10, 0, StringId("VCC"), 0, false);
    const std::string job = Export(Options(true));
    OdbReadBack r = ReadBack(job, "board");
    EXPECT_EQ(r.errors, 0);
    // The draw and the flash are two features. They share GND, so with VCC on the bottom layer the
    // job has two nets and not three.
    EXPECT_EQ(r.features["top_cu"], 2);
    EXPECT_EQ(r.features["bottom_cu"], 1);
    EXPECT_EQ(r.nets, 2);
}

TEST_F(OdbJobTest, ComponentsAndPackages)
{
    // A setting for the whole process that points at the layer table code; it is set back to null
    // at the end so that the next test starts without it.
    SetDesignLayers(&LayerTableDesignLayers());
    Layer(0, "Top", LT_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_design);
    auto fp = std::make_unique<CFootPrint>(&library);
    fp->name = "R0805";
    std::vector<CPin> pins(2);
    pins[0].name = StringId("1");
    // The pins lie 5080 units, or 2 mils, either side of the centre. The distance of 10160 units
    // is the pitch of 0.004000 inch expected in the PKG record.
    pins[0].location = TPt<int>(-5080, 0);
    pins[1].name = StringId("2");
    pins[1].location = TPt<int>(5080, 0);
    pins[1].aperture = 12;
    m_apertures->SetShape(12, ApShapeOblong, 20 * kMil, 10 * kMil, ApTypeSMT, -1);
    fp->SetPins(std::move(pins));
    // The library takes over the footprint and fp is empty afterwards, so the number is read
    // through the returned pointer.
    const int number = library.AddFootPrint(std::move(fp))->number;
    // A package of one pin: no pitch.
    auto single = std::make_unique<CFootPrint>(&library);
    single->name = "TP1";
    std::vector<CPin> one(1);
    one[0].name = StringId("1");
    single->SetPins(std::move(one));
    const int singleNumber = library.AddFootPrint(std::move(single))->number;
    // A top part's rotation 90 turns to 270, -90 to 90; so does a bottom part's, which the design
    // turns and then mirrors; an unpopulated part ends with the attribute 0.
    const struct {
        // Angles are in thousandths of a degree as a part file states them. ODB++ turns clockwise
        // where the design turns counter-clockwise, so 90000 becomes 360 - 90 = 270.
        const char* angle;
        const char* populate;
        bool top;
        const char* record;
    } parts[] = {{"90000", "yes", true, "CMP 0 0.019685 0.019685 270.000000 N R1 R0805 ;\n"},
                 {"-90000", "yes", true, "CMP 0 0.019685 0.019685 90.000000 N R2 R0805 ;\n"},
                 {"0", "no", true, "CMP 0 0.019685 0.019685 0.000000 N R3 R0805 ;0\n"},
                 {"90000", "yes", false, "CMP 0 0.019685 0.019685 270.000000 N R4 R0805 ;\n"},
                 {"-90000", "yes", false, "CMP 0 0.019685 0.019685 90.000000 N R5 R0805 ;\n"},
                 {"0", "yes", true, "CMP 1 0.019685 0.019685 0.000000 N R6 TP1 ;\n"}};
    // The ids run from 1 in the order of the table and also make the names R1 to R6; id 6 is the
    // one that gets the one-pin footprint.
    int id = 1;
    for (const auto& p : parts) {
        auto* part = new CPartBlock(m_design.get());
        // These are the lines of a part block as a design file holds them. The location is
        // hexadecimal: C350 is 50000 units, and 50000 / 2540000 is the 0.019685 inch of the
        // records above.
        std::vector<std::string> lines = {"Id " + std::to_string(id),
                                          "FootPrintId " + std::to_string(id == 6 ? singleNumber : number),
                                          "RefDes R" + std::to_string(id), "Location C350 C350",
                                          "Unassociated N", std::string("Angle ") + p.angle,
                                          std::string("Top ") + (p.top ? "Y" : "N"),
                                          std::string("Populate ") + p.populate, "$End"};
        ++id;
        std::size_t next = 0;
        // Read pulls one line per call until the function returns false. The lambda refers to
        // lines and next by reference, so both must live until Read returns.
        ASSERT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        m_design->RegisterBlock(part);
    }
    // R6 holds three pin records on its one-pin footprint.
    for (CPartBlock* part : m_design->GetPartBlocks())
        if (part->RefDes == "R6")
            part->SetPins(std::vector<tagPARTPIN>(3));
    const fs::path job = Export(Options(true));
    bool beyond = false;
    for (const auto& e : LogEntries())
        beyond = beyond || e.text == "Part R6: 2 pin(s) beyond its footprint's 1 not written.";
    // Three pin records on a footprint of one pin leave two over. They are logged and left out,
    // because a component pin has to refer to a pin of its package.
    EXPECT_TRUE(beyond);
    const std::string components = ReadFile(job / "steps/board/layers/comp_+_top/components");
    const std::string bottom = ReadFile(job / "steps/board/layers/comp_+_bot/components");
    for (const auto& p : parts)
        EXPECT_NE((p.top ? components : bottom).find(p.record), std::string::npos) << (p.top ? components : bottom);
    // The attribute table has to open the file: the ;0 at the end of R3's record refers to entry
    // 0, .no_pop.
    EXPECT_EQ(components.rfind("@0 .no_pop\n", 0), 0u);
    EXPECT_NE(components.find("TOP 0 "), std::string::npos) << components;
    // One TOP record per package pin: two for the two-pin package, one for the one-pin one.
    auto topRecords = [&](const std::string& refdes) {
        // The blanks on both sides keep the search to the whole name. The hit lies behind the
        // record's own CMP, so the next "CMP " found belongs to the following component, and npos
        // means this is the last one.
        const std::size_t at = components.find(" " + refdes + " ");
        const std::size_t next = components.find("CMP ", at);
        const std::string records = components.substr(at, next == std::string::npos ? std::string::npos : next - at);
        int n = 0;
        // The leading line feed counts TOP only at the start of a line.
        for (std::size_t k = records.find("\nTOP "); k != std::string::npos; k = records.find("\nTOP ", k + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(topRecords("R1"), 2) << components;
    EXPECT_EQ(topRecords("R6"), 1) << components;
    const std::string eda = ReadFile(job / "steps/board/eda/data");
    EXPECT_EQ(eda.rfind("HDR\nLYR top\n", 0), 0u) << eda;
    // The number after the package name is the pitch: 4 mils between the two pins, and 0 for the
    // single pin, which has no neighbour.
    EXPECT_NE(eda.find("PKG R0805 0.004000 "), std::string::npos) << eda;
    EXPECT_NE(eda.find("PKG TP1 0.000000 "), std::string::npos) << eda;
    EXPECT_NE(eda.find("PIN 1 "), std::string::npos) << eda;
    // A pin without a pad: a round of 0.01 inch; an oblong pad: its outline.
    EXPECT_NE(eda.find("CR -0.002000 0.000000 0.005000\n"), std::string::npos) << eda;
    // CT and an OB contour are how the pin with the oblong aperture 12 shows up, while pin 1 has
    // no aperture and gets the CR record.
    EXPECT_NE(eda.find("CT\nOB "), std::string::npos) << eda;
    // Without net names: no NET records.
    EXPECT_EQ(eda.find("NET "), std::string::npos) << eda;
    SetDesignLayers(nullptr);
}

// A reader places a package pin by the component's rotation and mirror flag; wherever the design
// places that footprint pin, the reader's place is the same, however the design holds the turn
// and the mirrors (an x mirror in the placement before or after the turn, a y mirror, the
// design's implicit bottom mirror).
TEST_F(OdbJobTest, ComponentRecordsPlacePackagePinsWhereTheDesignPlacesThem)
{
    // Both pins lie off the axes with unequal x and y, so a wrong turn or a missed mirror moves
    // them. A pin on an axis could hide one.
    const TPt<int> pins[] = {{3 * 2540, 1 * 2540}, {-7 * 2540, 2 * 2540}};
    const struct {
        bool top;
        int angle;
        bool mirrorX, mirrorY, mirrorFirst, implicit;
    } cases[] = {
        {true, 0, false, false, false, false},     {true, 90000, false, false, false, false},
        {true, 33300, false, false, false, false}, {true, 45000, true, false, false, false},
        {false, 0, true, false, false, false},     {false, 82601, true, false, false, false},
        {false, 277399, true, false, false, false}, {false, 82601, true, false, true, false},
        {false, 30000, false, false, false, false}, {false, 30000, false, false, false, true},
        {false, 30000, false, true, false, false},  {false, 120000, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " angle " << c.angle << " mirror " << c.mirrorX
                                        << c.mirrorY << " first " << c.mirrorFirst << " implicit " << c.implicit);
        // The mirror order is static state shared by all transforms. The old value is kept and put
        // back at the end of each pass, so it reaches neither the next case nor another test.
        const bool wasFirst = CTransform::SetMirrorFirst(c.mirrorFirst);
        m_design->implicitMirrorBottom = c.implicit;
        CPartBlock part(m_design.get());
        part.Top = c.top;
        part.Location = TPt<int>(2540000, 1270000);
        // Built after the mirror order and the implicit mirror are set, so that the whole case is
        // in force before anything is placed.
        part.Placement = CTransform(part.Location, c.angle, c.mirrorX, c.mirrorY);
        const OdbPlacement placed = OdbComponentPlacement(part);
        // The record needs an angle from 0 up to but not including 360, so a result such as -90 or
        // 360 fails here even where it would place the pins correctly.
        EXPECT_GE(placed.rotation, 0.0);
        EXPECT_LT(placed.rotation, 360.0);
        quenby::COdbComp comp;
        comp.loc = part.Location;
        // The reader holds rotation as unsigned thousandths of a degree. Rounding, and not cutting
        // off, keeps 82.601 from turning into 82600 through the floating-point product.
        comp.rotation = static_cast<unsigned>(std::lround(placed.rotation * 1000.0));
        comp.mirror = placed.mirror;
        for (const TPt<int>& pin : pins) {
            // The reader mirrors a bottom package in x before placing it.
            const TPt<int> package = c.top ? pin : TPt<int>(-pin.x, pin.y);
            const TPt<int> read = quenby::ComponentToBoard(package, comp, c.top);
            const TPt<int> design = PlaceFootprintPoint(part, pin);
            // Both ways round to whole units after their own turn, so they may differ slightly; 2
            // units are less than a thousandth of a mil.
            EXPECT_LE(std::abs(read.x - design.x), 2) << pin.x << "," << pin.y;
            EXPECT_LE(std::abs(read.y - design.y), 2) << pin.x << "," << pin.y;
        }
        CTransform::SetMirrorFirst(wasFirst);
        m_design->implicitMirrorBottom = false;
    }
}

TEST_F(OdbJobTest, ShippedFontReadsBackWithTheStrokeFontsStrokes)
{
    // Taking the parent three times goes from this source file through odbexport and tests to the
    // folder that holds resources.
    const fs::path resources = fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
    tagSTROKEFONT strokes;
    ASSERT_EQ(ReadStrokeFont(ReadFile(resources / "Stroke-Standard.fnt"), "Stroke-Standard.fnt", strokes), 0);
    int expected = 0;
    // Codes 33 to 126 are the visible ASCII characters, 94 of them, which is the character count
    // expected below. The blank is left out.
    for (int code = 33; code < 127; ++code)
        expected += strokes.Chars[static_cast<std::size_t>(code)].Count;

    Layer(0, "Top", LT_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    CODBExportOptions options = Options();
    // The export gets the shipped font by this path and puts it into the job, where
    // ReadStandardFont looks for it.
    options.fontFile = (resources / "ODBFont.dat").string();
    const std::string job = Export(options);
    quenby::COdbManager manager(job, true, true);
    quenby::COdbMatrixParser matrix(&manager, true);
    ASSERT_TRUE(matrix.ReadStandardFont(job));
    ASSERT_NE(matrix.GetFont(), nullptr);
    EXPECT_EQ(matrix.GetFont()->GetCharacterCount(), 94);
    // Comparing the stroke total with the stroke font catches a character that is present but has
    // lost some of its lines.
    EXPECT_EQ(matrix.GetFont()->GetStrokeCount(), expected);
    EXPECT_EQ(manager.errorCount, 0);
}

TEST(OdbStepRepeat, AnglesTurnClockwiseWithinAFullTurn)
{
    // The result is the negative rotation brought into 0 to 359 and cut to whole degrees. 450000
    // is -450 + 720 = 270; 1 is 359.999, cut to 359; 359999 is 0.001, cut to 0.
    const std::pair<int, int> cases[] = {{0, 0}, {90000, 270}, {-90000, 90}, {180000, 180}, {359999, 0},
                                         {360000, 0}, {450000, 270}, {1, 359}};
    for (const auto& [rotation, angle] : cases)
        EXPECT_EQ(OdbStepRepeatAngle(rotation), angle) << rotation;
}

TEST_F(OdbJobTest, EscapeDuringALayerLogsUserAbortWithoutABoxAndKeepsTheOldJob)
{
    Layer(0, "Top", LT_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    const fs::path job = fs::path(m_folder.Path()) / "board";
    fs::create_directories(job / "matrix");
    std::ofstream(job / "matrix/matrix") << "old";
    // Escape pressed and confirmed while the check of an outer operation runs.
    BeginAbortCheck(true);
    // The abort is already marked when the export starts, so its own abort check must notice the
    // outer mark and not clear it.
    MarkAborted(true);
    CODBExporter x(Options());
    EXPECT_FALSE(x.Run(*m_design, m_folder.Path()));
    // The abort state is shared by the process; left marked, it would stop the operations of later
    // tests.
    ClearAbort();
    EndAbortCheck(true);
    // The old matrix has to survive, since the abort comes before the finished job takes the place
    // of the old one.
    EXPECT_EQ(ReadFile(job / "matrix/matrix"), "old");
    // The last box is looked at only if there is one: back() on an empty list is undefined. The
    // abort belongs in the log and not in a box.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty() ||
                HeadlessUiPort().Messages().back().request.text.find("User Abort") == std::string::npos);
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || e.text == "User Abort.";
    EXPECT_TRUE(logged);
    // An aborted run has to clear away its staging folder too, not just a run that succeeds.
    for (const auto& e : fs::directory_iterator(m_folder.Path()))
        EXPECT_EQ(e.path().filename().string().rfind(".odbjob-", 0), std::string::npos) << e.path();
}

TEST_F(OdbJobTest, NetNamesThatBecomeOneWordStayTwoNets)
{
    CLayer* top = Layer(0, "Top", LT_TOP);
    // A net name must be one word, so "N 1" becomes N_1 and meets the real N_1, which then gets
    // _2. The plus sign is kept, so "+5V" and "_5V" never meet.
    const char* const names[] = {"N 1", "N_1", "+5V", "_5V"};
    int x = 0;
    for (const char* name : names)
        top->AddFlash(TPt<int>(x += kInch, 0), 10, 0, StringId(name), 0, false);
    const std::string job = Export(Options(true));
    const std::string eda = ReadFile(fs::path(job) / "steps/board/eda/data");
    for (const char* record : {"NET N_1\n", "NET N_1_2\n", "NET +5V\n", "NET _5V\n"})
        EXPECT_NE(eda.find(record), std::string::npos) << record << eda;
    OdbReadBack r = ReadBack(job, "board");
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(r.nets, 4);
}

TEST_F(OdbJobTest, MillPathIsWrittenAsItsCut)
{
    CNcToolLibrary library;
    // The process keeps a pointer to this local library, so it must be taken back before the
    // function ends.
    SetNcTools(&library);
    SetNcItems(&ProgramNcItemKinds());
    SetMillRouts(&ProgramMillRouts());
    SetDesignLayers(&LayerTableDesignLayers());
    CLayer* rout = Layer(1, "Rout", LT_NC);
    CNCToolTable* tools = m_design->NewNCToolTable("Rout", 0);
    ASSERT_NE(tools, nullptr);
    // Tool 3 is kInch / 50 = 50800 units across, which is 20 mils. Tool symbols carry six
    // decimals, hence r20.000000 against r10.000 for an aperture.
    tools->AddSimpleTool(3, 0, kInch / 50, 0, 0);
    rout->SetNCToolTable(tools);
    CDbMillPath path(TPt<int>(0, 0), TPt<int>(kInch, 0), 3);
    // The arc begins where the straight piece ends and goes from (1,0) about (1,0.5) to (1,1). The
    // centre is the middle argument, and the record closes with N for counter-clockwise.
    path.AddArc(TPt<int>(kInch, 0), TPt<int>(kInch, kInch / 2), TPt<int>(kInch, kInch), false, false);
    ASSERT_TRUE(rout->AddItem(&path, 0, false, false));
    const fs::path job = Export(Options());
    const std::string features = ReadFile(job / "steps/board/layers/rout/features");
    EXPECT_NE(features.find("$0 r20.000000\n"), std::string::npos) << features;
    // The cut keeps the tool's direction from start to end, whereas a plain draw is written end
    // point first.
    EXPECT_NE(features.find("L 0.000000 0.000000 1.000000 0.000000 0 P 0\n"), std::string::npos) << features;
    EXPECT_NE(features.find("A 1.000000 0.000000 1.000000 1.000000 1.000000 0.500000 0 P 0 N\n"), std::string::npos)
        << features;
    // The design goes while the NC tables are still in place, since its rout layer and tool table
    // were made with them; only then are they set back to null.
    m_design.reset();
    SetDesignLayers(nullptr);
    SetMillRouts(nullptr);
    SetNcItems(nullptr);
    SetNcTools(nullptr);
}

namespace {

// Every drill's tool drills a pattern about the hit: two circles, a line and an arc.
struct PatternToolItems final : CNullNcItems {
    PatternToolItems()
    {
        auto* a = new tagADCIRCLE;
        a->diameter = 10 * kMil;
        a->x = 100 * kMil;
        auto* b = new tagADCIRCLE;
        b->diameter = 20 * kMil;
        b->y = 100 * kMil;
        auto* l = new tagADLINE;
        l->width = 10 * kMil;
        l->x2 = 50 * kMil;
        auto* arc = new tagADARC;
        arc->width = 30 * kMil;
        arc->sx = 200 * kMil;
        arc->ex = 300 * kMil;
        arc->cx = 250 * kMil;
        // Minus 180 degrees is a clockwise half turn from x 200 to x 300 mils about 250, which the
        // A record shows as Y.
        arc->sweep = -180000;
        // The order of the chain becomes the order of the records: both circles, then the line,
        // then the arc.
        a->next = b;
        b->next = l;
        l->next = arc;
        pattern.SetPrimitives(a, true);
    }
    // Answers with the same pattern for whatever item is asked about, the drill's own tool number
    // included. The pointer leads into this object, so it must live until the export is done.
    const CGraphic* ToolPattern(const CDbItem&) override { return &pattern; }
    CGraphic pattern;
};

}  // namespace

// A drill of a pattern tool is each primitive at the hit with its own size as a tool symbol (the
// drill's own size nowhere), and its net names every record.
TEST_F(OdbJobTest, DrillOfAPatternToolDrillsEachPrimitive)
{
    PatternToolItems pattern;
    SetNcItems(&pattern);
    CLayer* nc = Layer(1, "Drill", LT_NC);
    CDbDrill drill(TPt<int>(kInch, kInch), 1);
    drill.SetNet(StringId("H1"));
    ASSERT_TRUE(nc->AddItem(&drill, 0, false, false));
    const std::string job = Export(Options(true));
    const std::string features = ReadFile(fs::path(job) / "steps/board/layers/drill/features");
    // Four primitives need only three symbols: the line is 10 mils wide like the first circle and
    // shares $0.
    EXPECT_NE(features.find("$0 r10.000000\n$1 r20.000000\n$2 r30.000000\n"), std::string::npos) << features;
    // Each primitive is moved to the hit at (1,1): the circle at x 100 mils lands at 1.1, and the
    // line runs from the hit itself to 1.05.
    EXPECT_NE(features.find("P 1.100000 1.000000 0 P 0 0\n"
                            "P 1.000000 1.100000 1 P 0 0\n"
                            "L 1.000000 1.000000 1.050000 1.000000 0 P 0\n"
                            "A 1.200000 1.000000 1.300000 1.000000 1.250000 1.000000 2 P 0 Y\n"),
              std::string::npos)
        << features;
    const std::string eda = ReadFile(fs::path(job) / "steps/board/eda/data");
    // One drill has become four features, so its net must list indices 0 to 3. A single FID would
    // leave three of them without a net.
    EXPECT_NE(eda.find("SNT VIA\nFID H 0 0\nFID H 0 1\nFID H 0 2\nFID H 0 3\n"), std::string::npos) << eda;
    OdbReadBack r = ReadBack(job, "board");
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(r.features["drill"], 4);
    EXPECT_EQ(r.nets, 1);
    m_design.reset();
    SetNcItems(nullptr);
}

TEST_F(OdbJobTest, VScoreLayerCarriesItsAttributes)
{
    CLayer* score = Layer(0, "Score", LT_VSCORE);
    // This draw has the V-score flag and the next one has not; the records of both are expected to
    // end in the same attribute.
    ASSERT_TRUE(score->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, IF_VSCORE, 0, 0, false));
    // The layer keeps every draw a V-cut.
    ASSERT_TRUE(score->AddDraw(TPt<int>(0, kInch), TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
    const fs::path job = Export(Options());
    // The ;0=0 at the end of a line means attribute 0 with value 0 from the tables above: .vcut
    // set to YES.
    EXPECT_EQ(ReadFile(job / "steps/board/layers/score/features"),
              "$0 r10.000\n@0 .vcut\n&0 YES\n"
              "L 1.000000 0.000000 0.000000 0.000000 0 P 0;0=0\n"
              "L 1.000000 1.000000 0.000000 1.000000 0 P 0;0=0\n");
    EXPECT_NE(ReadFile(job / "matrix/matrix").find("TYPE=ROUT\n    NAME=score\n"), std::string::npos);
}

TEST_F(OdbJobTest, MillCircleIsEntryTwoHalvesAndExit)
{
    CNcToolLibrary library;
    SetNcTools(&library);
    SetNcItems(&ProgramNcItemKinds());
    SetMillRouts(&ProgramMillRouts());
    SetDesignLayers(&LayerTableDesignLayers());
    CLayer* rout = Layer(1, "Rout", LT_NC);
    CNCToolTable* tools = m_design->NewNCToolTable("Rout", 0);
    ASSERT_NE(tools, nullptr);
    tools->AddSimpleTool(3, 0, kInch / 50, 0, 0);
    rout->SetNCToolTable(tools);
    const struct {
        // The side of the cut decides the number of records: a circle milled inside gives four,
        // one milled outside three.
        bool inside;
        int records;
    } cases[] = {{true, 4}, {false, 3}};
    for (const auto& c : cases) {
        rout->Clear(false);
        CDbMillCirc circle(TPt<int>(kInch, kInch), kInch / 4, false, c.inside, 3);
        ASSERT_TRUE(rout->AddItem(&circle, 0, false, false));
        const fs::path job = Export(Options());
        const std::string features = ReadFile(job / "steps/board/layers/rout/features");
        int records = 0;
        // Looks at the character behind each line feed. The first line of the file is skipped by
        // this, but it holds a symbol and no record, and the size check covers the line feed that
        // ends the file.
        for (std::size_t at = features.find('\n'); at != std::string::npos; at = features.find('\n', at + 1))
            if (at + 1 < features.size() && (features[at + 1] == 'A' || features[at + 1] == 'L'))
                ++records;
        EXPECT_EQ(records, c.records) << features;
        OdbReadBack r = ReadBack(job, "board");
        EXPECT_EQ(r.errors, 0);
        // The reader must count as many features as the text has records, so no piece of the cut
        // is lost on the way back.
        EXPECT_EQ(r.features["rout"], c.records);
    }
    m_design.reset();
    SetDesignLayers(nullptr);
    SetMillRouts(nullptr);
    SetNcItems(nullptr);
    SetNcTools(nullptr);
}

TEST_F(OdbJobTest, AJobNameWithALineBreakStaysOneRecord)
{
    Layer(0, "Top", LT_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    CODBExportOptions options = Options();
    // Info and the matrix hold one entry per line, so a raw line break would cut the name and turn
    // "b" into a line of its own. It becomes an underscore in the folder, in Info and in the step
    // name alike.
    options.jobName = "a\nb";
    const fs::path job = Export(options);
    EXPECT_EQ(job.filename(), "a_b");
    EXPECT_NE(ReadFile(job / "misc/Info").find("JOB_NAME=a_b\n"), std::string::npos);
    EXPECT_NE(ReadFile(job / "matrix/matrix").find("    NAME=a_b\n"), std::string::npos);
}

TEST_F(OdbJobTest, PanelInstancesWithoutAnImageDesignRepeatNoStep)
{
    SetDesignLayers(&LayerTableDesignLayers());
    Layer(0, "Top", LT_TOP)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    auto* block = new CPanelBlock(m_design.get());
    // The image has a file name but no design is loaded for it, so there is no step that the
    // instance could repeat.
    block->GetImage().FileName = "board.prdx";
    m_design->RegisterBlock(block);
    ASSERT_NE(m_design->AddInstance(block, CTransform(TPt<int>(0, 0), 90000, false), TPt<int>(0, 0)), nullptr);
    const fs::path job = Export(Options(true));
    // The whole file is compared: the two datum lines and no repeat block, although the panel does
    // hold an instance.
    EXPECT_EQ(ReadFile(job / "steps/board/stephdr"), "X_DATUM=0\nY_DATUM=0\n");
    // The panel's own step has no EDA data; its components layers are there.
    EXPECT_FALSE(fs::exists(job / "steps/board/eda/data"));
    EXPECT_TRUE(fs::exists(job / "steps/board/layers/comp_+_top/components"));
    OdbReadBack r = ReadBack(job, "board");
    EXPECT_EQ(r.errors, 0);
    // The design holds the panel block and its instance, so it is dropped before the layer
    // functions are taken away.
    m_design.reset();
    SetDesignLayers(nullptr);
}
