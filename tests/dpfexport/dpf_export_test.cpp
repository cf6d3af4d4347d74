// BARCO DPF files: the records of one layer, clear items on their own D-codes, composite groups in
// one file, contours, aperture suffixes, a file that cannot be written, the export dialog's rows
// and what a written file reads back as through the DPF import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "io/dpf/write/DpfExport.h"
#include "io/export/plot/HpglWriter.h"
#include "io/gerber/GerberWriter.h"
#include "io/dpf/read/DpfImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/PolyItem.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

// Cuts the text at each CR LF and leaves the pair out. A tail without CR LF is dropped, so
// "a\r\nb" gives just "a", and a last record that lost its line end shows up as a missing line.
std::vector<std::string> DpfLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Reads in binary so that CR LF arrives unchanged. A file that can't be opened gives an empty
// string, the same as an empty file, so a comparison with "old" also proves that the file is still
// there.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Database units in one millimetre: 2540000 units are written as 25.4.
constexpr int kMm = 100000;

// Gives each test an aperture list holding one round D10 and an empty design that points at that
// list. The design is declared after the apertures and also released first, so it never outlives
// the list it was given.
class DpfExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        // 100000 * 254 / 1000 = 25400 units, which the writer prints as 0.254. Tests that expect
        // the lowest free D-code count on D10 being taken here.
        m_apertures->SetShape(10, ApShapeRound, kMm * 254 / 1000, kMm * 254 / 1000, ApTypeThruHole, -1);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // The design goes while the session and the aperture list still exist; the list itself
        // lives until the fixture is destroyed.
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    // Writes one layer into a string, so the path given to the writer is just a name and nothing
    // reaches the disk. `text` and `written` are replaced on each call, so a test that writes
    // twice checks the second result alone. The check is an EXPECT because the ASSERT macros can't
    // be used in a function that returns a value.
    std::vector<std::string> Write(int layer)
    {
        CStringPlotSink sink;
        CDpfWriter writer(sink, *m_design, "/out/a.dpf", 0);
        EXPECT_EQ(writer.WriteLayer(layer, true), 1);
        // Taken out here because the writer and its sink end with this function.
        written = writer.Written();
        text = sink.Text();
        return DpfLines(text);
    }
    std::string Folder() const { return m_folder.Path(); }

    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
    std::string text;
    std::vector<int> written;

private:
    pxtest::TempFolder m_folder{"dpfexport"};
};

}  // namespace

TEST(DpfNumbers, MillimetresWithoutTrailingZeros)
{
    // The cases cover a fraction, zero without a decimal point, and a negative value below one:
    // -150 / 100000 = -0.0015.
    const std::pair<int64_t, const char*> cases[] = {{2540000, "25.4"}, {0, "0"}, {-150, "-0.0015"}, {25400, "0.254"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(DpfNumber(value), text) << value;
}

TEST(DpfArcCentre, AgreesWithTheRoundedEnds)
{
    // Quarter circles of 1 mm about the origin, either way, with centres a few units off: the
    // centre comes back next to the origin, as far from one end as from the other.
    const TPt<int> s(100000, 0), e(0, 100000);
    for (const bool cw : {false, true})
        for (const TPt<int>& given : {TPt<int>(0, 0), TPt<int>(3, -2), TPt<int>(-4, 1)}) {
            // Returning the given centre unchanged would not pass: from (3, -2) the start is about
            // 99997 units away and the end about 100002, a difference of 5 where 2 is allowed.
            const TPt<int> c = AdjustArcCentre(s, e, given, cw);
            EXPECT_LE(std::abs(c.x), 10) << cw << " " << given.x;
            EXPECT_LE(std::abs(c.y), 10) << cw << " " << given.x;
            // The centre lies on whole units, so the two radii can't be made exactly equal; two
            // units are left for that rounding.
            EXPECT_LE(std::fabs(std::hypot(c.x - s.x, c.y - s.y) - std::hypot(c.x - e.x, c.y - e.y)), 2.0);
        }
    // Ends that meet: no circle fits them, the centre stays.
    EXPECT_EQ(AdjustArcCentre(s, s, TPt<int>(7, 9), false), TPt<int>(7, 9));
}

TEST_F(DpfExportTest, OneRoundApertureLayer)
{
    Layer(0)->LyrName = "Top Copper";
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(kMm, 2 * kMm), 10, 0, 0, 0, false));
    // The draw and the arc use the flash's aperture, so D10 is defined once and selected once, and
    // the items follow in the order they were added.
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(kMm, 0), 10, 0, 0, 0, false));
    // The arguments are start, centre, end, while the C record puts the end before the centre:
    // C0,1,0,0 ends at (0, 1) around (0, 0).
    ASSERT_TRUE(Layer(0)->AddArc(TPt<int>(kMm, 0), TPt<int>(0, 0), TPt<int>(0, kMm), false, 10, 0, 0, 0, false));
    const auto lines = Write(0);
    ASSERT_EQ(lines.size(), 10u) << text;
    EXPECT_EQ(lines[0].rfind("; Created By: Pradelix(TM) 16.9 ", 0), 0u);
    // The time of writing changes from run to run, so just its length is checked, against a sample
    // stamp of the same fixed-width form.
    EXPECT_EQ(lines[0].size(), std::string("; Created By: Pradelix(TM) 16.9 Thu Jan  1 00:00:00 1970").size());
    EXPECT_EQ(lines[1], "; Created From: Top Copper");
    EXPECT_EQ(lines[2], "U=MM");
    EXPECT_EQ(lines[3], "; Aperture Definition Subroutines for ");
    EXPECT_EQ(lines[4], "; D10  Round      0.254,0.254");
    EXPECT_EQ(lines[5], "A10=C,0.254");
    EXPECT_EQ(lines[6], "A10");
    EXPECT_EQ(lines[7], "F1,2");
    EXPECT_EQ(lines[8], "M0,0 D1,0");
    // The arc gets its own M record although the draw before it already ended at (1, 0).
    EXPECT_EQ(lines[9], "M1,0 C0,1,0,0");
    // Every line ends with CR LF.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(DpfExportTest, ClearFlashTakesTheLowestFreeDcodeReversed)
{
    m_apertures->SetShape(11, ApShapeRound, kMm, kMm, ApTypeThruHole, -1);
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(kMm, 0), 11, IF_CLEAR, 0, 0, false));
    // The design offset is added to the written coordinates: the flash at 0 becomes F1,0 and the
    // one at 1 mm becomes F2,0. The aperture sizes stay as they are.
    GetDesignEnv().DesignOffset[0] = kMm;
    const auto lines = Write(0);
    // Skips the two header comments, the units and the subroutine heading. D10 is defined in the
    // list but not flashed here, so the first definition is D11.
    const std::vector<std::string> tail(lines.begin() + 4, lines.end());
    // D10 and D11 are defined: the clear twin is D12, the contour D-code D13.
    const std::vector<std::string> expected = {"; D11  Round      1,1", "A11=C,1", "; D12  Round      1,1",
                                               "A12=C,1,REVERSE",      "A11",     "F1,0",
                                               "A12",                  "F2,0"};
    EXPECT_EQ(tail, expected) << text;
}

// The clear twin's D-code is the lowest free one in 10-9999: 10 itself when free; with two left the
// twin takes 9998 and the layer's contour D-code the last, 9999.
TEST_F(DpfExportTest, FreeDcodesRunFromTenToTheLastUserDcode)
{
    // With D10 gone and D11 in use, 10 is the lowest free code.
    ASSERT_TRUE(m_apertures->DeleteDCode(10, true));
    m_apertures->SetShape(11, ApShapeRound, kMm, kMm, ApTypeThruHole, -1);
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 11, IF_CLEAR, 0, 0, false));
    Write(0);
    EXPECT_NE(text.find("\r\nA10=C,1,REVERSE\r\n"), std::string::npos) << text;

    // Stops two short of the last user D-code, so 10 to 9997 are taken. The clear flash stays on
    // D11, which is set again to the same 1 mm round.
    for (int d = 10; d < kLastUserDCode - 1; ++d)
        m_apertures->SetShape(d, ApShapeRound, kMm, kMm, ApTypeThruHole, -1);
    Write(0);
    EXPECT_NE(text.find("\r\nA9998=C,1,REVERSE\r\n"), std::string::npos) << text.substr(text.size() - 200);
}

TEST_F(DpfExportTest, CompositeGroupGoesIntoOneFile)
{
    // Three composite layers with the same key form one group. Polarity 0 makes the middle one
    // clear, and each has a flash at its own place.
    for (int n : {3, 4, 5}) {
        Layer(n)->SetType(LT_COMPOSITE, false);
        Layer(n)->Key = 0;
        Layer(n)->Polarity = n == 4 ? 0 : 1;
        Layer(n)->exportMark = 1;
        ASSERT_TRUE(Layer(n)->AddFlash(TPt<int>(n * kMm, 0), 10, 0, 0, 0, false));
    }
    // Asking for the group's first layer writes all three.
    const auto lines = Write(3);
    int headers = 0, subroutines = 0;
    std::vector<std::string> polarities;
    for (const auto& l : lines) {
        headers += l.rfind("; Created By:", 0) == 0;
        subroutines += l.rfind("; Aperture Definition Subroutines", 0) == 0;
        if (l.rfind("; Layer polarity: ", 0) == 0)
            polarities.push_back(l.substr(18));
    }
    EXPECT_EQ(headers, 1);
    // The file header is written once, but each sublayer brings its own aperture definitions,
    // which lets D10 be dark in one and reversed in the next.
    EXPECT_EQ(subroutines, 3);
    EXPECT_EQ(polarities, (std::vector<std::string>{"Dark", "Clear", "Dark"}));
    // The clear sublayer's dark flash is defined reversed under the layer's own D-code.
    EXPECT_NE(text.find("A10=C,0.254,REVERSE"), std::string::npos);
    // The writer remembers the sublayers it wrote; the design's marks are the caller's.
    EXPECT_EQ(written, (std::vector<int>{3, 4, 5}));
}

TEST_F(DpfExportTest, FilledPolygonWithVoidIsOneContour)
{
    // A filled 4 mm square with a triangular void. It needs no aperture, and because D10 is taken
    // the layer's contour D-code is D11.
    auto poly = std::make_unique<CDbPoly>(0, 0, 4 * kMm, 4 * kMm);
    CPolygon* hole = poly->AddVoid();
    for (const TPt<int>& p : {TPt<int>(kMm, kMm), TPt<int>(kMm, 2 * kMm), TPt<int>(2 * kMm, 2 * kMm)})
        hole->AddCrn(p);
    hole->Close(true);
    poly->SetRaster(true);
    ASSERT_TRUE(Layer(0)->AddItem(poly.get(), 0, false, false));  // the layer keeps a copy
    TRct<int> r(10 * kMm, 0, 11 * kMm, kMm);
    ASSERT_TRUE(Layer(0)->AddRectangle(r, -1, 0, 0, 0, false));
    // The rectangle is the second item added, hence index 1; it is turned clear after it has been
    // placed.
    Layer(0)->GetItem(1)->SetFlags(IF_CLEAR);
    const auto lines = Write(0);
    std::vector<std::string> contours;
    for (const auto& l : lines)
        if (l.find("=CONTOUR") != std::string::npos)
            contours.push_back(l);
    // Both contours share the layer's contour D-code; the clear one is reversed.
    EXPECT_EQ(contours, (std::vector<std::string>{"A11=CONTOUR", "A11=CONTOUR,REVERSE"})) << text;
    // The line end in the search string keeps it from matching the reversed contour's line.
    const size_t at = text.find("A11=CONTOUR\r\n");
    ASSERT_NE(at, std::string::npos);
    // "A11=CONTOUR" and its CR LF take 13 characters, so a match at 13 means that the outline
    // starts directly after the definition.
    EXPECT_EQ(text.substr(at, 70).find("M0,0\r\nD"), 13u);
    // The void is a further M and D chain. Since there are just two CONTOUR lines in all, it
    // belongs to the square's contour and has none of its own.
    EXPECT_NE(text.find("M1,1\r\nD1,2\r\nD2,2"), std::string::npos);
}

TEST_F(DpfExportTest, ApertureSuffixes)
{
    m_apertures->SetShape(20, ApShapeSquare, kMm, kMm, ApTypeThruHole, -1);
    m_apertures->GetAt(20)->SetMirror(true);
    // Rotation is held in thousandths of a degree, so 90000 is written as R=90, after the mirror
    // option.
    m_apertures->GetAt(20)->SetRotationField(90000);
    m_apertures->SetShape(21, ApShapeOblong, 2 * kMm, kMm, ApTypeThruHole, -1);
    m_apertures->SetShape(22, ApShapeRectangle, 2 * kMm, kMm, ApTypeThruHole, -1);
    m_apertures->SetShape(23, ApShapeOctagon, kMm, kMm, ApTypeThruHole, -1);
    for (int d : {20, 21, 22, 23})
        ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false));
    Write(0);
    EXPECT_NE(text.find("\r\nA20=S,1,M=Y,R=90\r\n"), std::string::npos) << text;
    // An oblong is written as a box whose corner radius is half the shorter side: 1 / 2 = 0.5.
    EXPECT_NE(text.find("\r\nA21=BO,2,1,R=0.5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nA22=R,2,1\r\n"), std::string::npos) << text;
    // The octagon is written as a block that holds a contour, unlike the square and the rectangle,
    // which have codes of their own.
    EXPECT_NE(text.find("\r\nA23=BLOCK,(\r\na1=contour M"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n)\r\n"), std::string::npos) << text;
}

TEST_F(DpfExportTest, NoFreeDcodeStopsTheFile)
{
    // Together with D10 from the set-up this takes each user D-code. The dark flash needs no new
    // code itself, yet the export must still stop, because a contour D-code is wanted for the
    // layer as well.
    for (int d = 11; d <= kLastUserDCode; ++d)
        m_apertures->SetShape(d, ApShapeRound, kMm, kMm, ApTypeThruHole, -1);
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    const fs::path out = fs::path(Folder()) / "full.dpf";
    { std::ofstream(out) << "old"; }
    EXPECT_EQ(ExportDpfLayer(*m_design, out.string(), 0), 0);
    // The refusal has to come before the target is touched, so the old contents survive.
    EXPECT_EQ(ReadAll(out), "old");
    bool logged = false;
    for (const tagBXLOG& e : LogEntries())
        logged = logged || (e.type == LOG_ERROR && e.text.find("No free D-code") != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(DpfExportTest, RunWritesTheFilesAndKeepsOldOnesWhenRefused)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Layer(0)->exportMark = 1;
    // A name with folder parts stays in the export folder.
    EXPECT_TRUE(ExportDpfFiles(*m_design, {{0, "../sub/top.dpf"}}, Folder()));
    EXPECT_TRUE(fs::exists(fs::path(Folder()) / "top.dpf"));
    // A successful export clears the layer's mark, which is why it is set again before the second
    // run.
    EXPECT_EQ(Layer(0)->exportMark, 0);

    const fs::path locked = fs::path(Folder()) / "locked";
    fs::create_directory(locked);
    { std::ofstream(locked / "top.dpf") << "old"; }
    // The folder loses its write permission but the old file keeps its own. Opening that file in
    // place would still succeed, so the refusal comes from creating a new file in the folder.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    Layer(0)->exportMark = 1;
    // Agrees to the overwrite, so that the folder and not the answer is what stops the export.
    HeadlessUiPort().PushAnswer(YesToAllYes);
    const bool written = ExportDpfFiles(*m_design, {{0, "top.dpf"}}, locked.string());
    // Given back before the checks, because entries of a folder without write permission can't be
    // removed afterwards.
    fs::permissions(locked, fs::perms::owner_all);
    // Root is not held by permission bits, so for that user the write may succeed and nothing is
    // checked.
    if (::geteuid() != 0) {
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadAll(locked / "top.dpf"), "old");
    }
}

TEST_F(DpfExportTest, DialogRows)
{
    Layer(0)->LyrName = "top.gbr";
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Layer(1)->LyrName = "inner";
    Layer(1)->SetFile("/somewhere/else/top.gbr");
    ASSERT_TRUE(Layer(1)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Layer(2)->LyrName = "empty";
    for (int n : {3, 4, 5}) {
        Layer(n)->SetType(LT_COMPOSITE, false);
        Layer(n)->Key = 0;
        Layer(n)->LyrName = "comp";
    }
    ASSERT_TRUE(Layer(3)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Layer(6)->SetType(LT_NC, false);
    ASSERT_TRUE(Layer(6)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Layer(7)->LyrName = "top.gb";
    ASSERT_TRUE(Layer(7)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));

    CExportDpfDialog dialog(*m_design);
    dialog.Open();
    EXPECT_EQ(dialog.Folder(), CurrentFolder());
    const auto& rows = dialog.Rows();
    // Layer 2 has no items and layer 6 is an NC layer, so neither gets a row. The composite group
    // is one row, although just its first sublayer has an item.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].file, "top.gbr.dpf");
    // The name comes from the layer's file, not from its name "inner". Row 3 arrives at the same
    // file name, and the dialog lets both stand.
    EXPECT_EQ(rows[1].file, "top.dpf");
    EXPECT_EQ(rows[2].name, "<Composite-1>");
    // Layer numbers are shown counting from 1, so layers 3, 4 and 5 read "4, 5, 6".
    EXPECT_EQ(rows[2].Numbers(), "4, 5, 6");
    EXPECT_EQ(rows[2].file, "comp.dpf");
    EXPECT_EQ(rows[3].file, "top.dpf");

    // Cancel leaves the marks as they were.
    Layer(7)->exportMark = 1;
    EXPECT_FALSE(FileExportBarcoDpf(*m_design, [](CExportDpfDialog&) { return false; }, false));
    EXPECT_EQ(Layer(7)->exportMark, 1);

    dialog.SetChecked(0, false);
    dialog.SetChecked(3, false);
    // A comma list is dealt out over the sublayers in order, and the last name serves those left
    // over: layer 3 gets a.dpf, layers 4 and 5 get b.dpf.
    dialog.SetFileName(2, "a.dpf, b.dpf");
    dialog.OnOK();
    std::vector<std::pair<int, std::string>> list;
    for (const auto& e : dialog.ExportList())
        list.emplace_back(e.layer, e.file);
    EXPECT_EQ(list, (std::vector<std::pair<int, std::string>>{{1, "top.dpf"}, {3, "a.dpf"}, {4, "b.dpf"}, {5, "b.dpf"}}));
    EXPECT_EQ(Layer(0)->exportMark, 0);
    // Accepting the dialog also removes marks: layer 7 was marked above, and its unchecked row
    // sets it back to 0.
    EXPECT_EQ(Layer(7)->exportMark, 0);
    EXPECT_EQ(Layer(4)->exportMark, 1);
    // With some rows still checked the toggle unchecks them all, and the text it returns names
    // what the next press would do.
    EXPECT_EQ(dialog.ToggleAll(), "Select All");
    for (const auto& r : dialog.Rows())
        EXPECT_FALSE(r.checked);
    dialog.OnOK();
    EXPECT_TRUE(dialog.ExportList().empty());
}

// Every layer of a real board written as DPF and read back by the DPF import: the same items in
// the same places with the same apertures, and the same flattened image.
TEST_F(DpfExportTest, RealBoardReadsBack)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root =
        fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber" / "allegro-minnowboard-max";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no test data";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(root))
        if (e.path().extension() == ".art")
            files.push_back(e.path());
    // The directory is listed in no fixed order; sorting makes failures come in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    SetDesignLayers(&LayerTableDesignLayers());
    SetItemPolygons(&ProgramItemPolygons());
    int compared = 0;
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.filename().string());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        CLayer* source = Layer(0);
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(p, source));
        CStringPlotSink sink;
        CDpfWriter writer(sink, *m_design, "x.dpf", 0);
        ASSERT_EQ(writer.WriteLayer(0, true), 1);
        // Source and copy lie in the same table and share its aperture list. The import may choose
        // other D-codes, so shapes and sizes are compared, not codes.
        CLayer* back = Layer(1);
        DpfSettings settings;
        CDpfImport run(*m_design, *back, settings);
        ASSERT_TRUE(run.Read(sink.Text(), false));
        CApertureList* list = m_design->GetApertureList();
        struct Seen {
            int type;
            TPt<int> at;
            bool clear;
            int shape, w, h;
        };
        const auto collect = [&](CLayer* l) {
            std::vector<Seen> out;
            for (int64_t k = 0; l->HasStorage() && k < l->GetSlotCount(); ++k)
                if (CDbItem* item = LiveLayerItem(*l, k)) {
                    const int type = item->GetType();
                    // Other items, such as polygons, are left to the comparison of the flattened
                    // images below.
                    if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC)
                        continue;
                    CAperture* ap = list ? list->GetAt(item->GetDCodeValue()) : nullptr;
                    // A flash is placed by its location, a draw or arc by its start point. The
                    // shape -2 stands for an item whose aperture isn't in the list.
                    out.push_back({type, type == ITEM_FLASH ? item->GetLocation() : item->GetSegment().p1,
                                   item->IsClear(), ap ? ap->GetShapeType() : -2, ap ? ap->GetWidth() : 0,
                                   ap ? ap->GetHeight() : 0});
                }
            return out;
        };
        const std::vector<Seen> a = collect(source), b = collect(back);
        ASSERT_EQ(a.size(), b.size());
        int mismatched = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            // Items are paired by index, so the file must keep their order. One unit of difference
            // is allowed for rounding, and the aperture is compared for flashes alone.
            const bool same = a[i].type == b[i].type && std::abs(a[i].at.x - b[i].at.x) <= 1 &&
                std::abs(a[i].at.y - b[i].at.y) <= 1 && a[i].clear == b[i].clear &&
                (a[i].type != ITEM_FLASH ||
                 (a[i].shape == b[i].shape && std::abs(a[i].w - b[i].w) <= 1 && std::abs(a[i].h - b[i].h) <= 1));
            // The count goes up just for items that differ, and the details stop after five, so
            // one systematic error doesn't flood the output.
            if (!same && mismatched++ < 5)
                ADD_FAILURE() << "item " << i << " type " << a[i].type << " shape " << a[i].shape << "/" << b[i].shape
                              << " size " << a[i].w << "x" << a[i].h << " / " << b[i].w << "x" << b[i].h << " at "
                              << a[i].at.x << "," << a[i].at.y << " / " << b[i].at.x << "," << b[i].at.y;
        }
        std::unique_ptr<CZandroPolyList> before = MakePolyList(*source, PolyListMode{}, true, 0);
        std::unique_ptr<CZandroPolyList> after = MakePolyList(*back, PolyListMode{}, true, 0);
        ASSERT_TRUE(before && after);
        // The XOR keeps what is covered in one image but not in the other, so its area measures
        // the whole difference, including arc ends and draw widths that the item comparison leaves
        // out.
        std::unique_ptr<CZandroPolyList> x(before->XOR(after.get(), 3));
        // Rounding shifts edges slightly, so the allowance grows with their length: a perimeter of
        // 1000 allows an area of 2540.
        const double allowed = before->Perimeter(true) * 2.54;
        EXPECT_LE(x ? std::fabs(x->Area()) : 0.0, allowed);
        ++compared;
    }
    SetItemPolygons(nullptr);
    SetDesignLayers(nullptr);
    // Without the count, a folder with no matching files would pass with nothing compared.
    EXPECT_EQ(compared, 14);
}

TEST_F(DpfExportTest, ThermalsAndDonuts)
{
    // Round thermal: outer, inner, gap, spokes, start angle, shape code.
    m_apertures->SetAperture(30, new CApThermal(2 * kMm, kMm / 4, ApThermalRound, ApShapeRound, false, 4, kMm / 5,
                                                45000, 0, 0, ApTypeThruHole, 0, false));
    // Square with a round hole cannot be a DPF thermal: a block.
    m_apertures->SetAperture(31, new CApThermal(2 * kMm, kMm / 4, ApThermalSquare, ApShapeSquare, false, 4, kMm / 5,
                                                0, 0, 0, ApTypeThruHole, 0, false));
    m_apertures->SetAperture(32, new CApDonut(2 * kMm, kMm, ApShapeRound));
    for (int d : {30, 31, 32})
        ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false));
    Write(0);
    EXPECT_NE(text.find("\r\nA30=THERMAL,2,1.5,0.2,4,45,RR\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nA31=BLOCK,(\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nA32=D,2,1\r\n"), std::string::npos) << text;
}

TEST_F(DpfExportTest, NoAndCancelInTheSaveDialogWriteNothing)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    const fs::path out = fs::path(Folder()) / "top.dpf";
    { std::ofstream(out) << "old"; }
    Layer(0)->exportMark = 1;
    // Answers are queued before the call: the first declines the overwrite, and the empty file
    // answer then cancels the dialog that asks for another name.
    HeadlessUiPort().PushAnswer(YesToAllNo);
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(ExportDpfFiles(*m_design, {{0, "top.dpf"}}, Folder()));
    EXPECT_EQ(ReadAll(out), "old");
    // No, then another name: that file is written, the old one kept.
    HeadlessUiPort().PushAnswer(YesToAllNo);
    HeadlessUiPort().PushFileAnswer((fs::path(Folder()) / "other.dpf").string());
    EXPECT_TRUE(ExportDpfFiles(*m_design, {{0, "top.dpf"}}, Folder()));
    EXPECT_EQ(ReadAll(out), "old");
    EXPECT_EQ(ReadAll(fs::path(Folder()) / "other.dpf").rfind("; Created By: Pradelix(TM) 16.9 ", 0), 0u);
}
