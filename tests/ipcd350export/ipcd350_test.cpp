// The IPC-D-350 file: coordinate fields, 80-column records, flashes and their subroutines,
// polygon continuation records, the layer list of composites, arcs, and a refused write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/ipcd350/IpcD350Writer.h"
#include "io/export/plot/HpglWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

// Splits at each CR LF and drops the pair. Text after the last pair is not returned: "AB\r\nCD"
// gives only "AB", so an unterminated record shows up as a missing one.
std::vector<std::string> IpcRecords(const std::string& text)
{
    std::vector<std::string> records;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            break;
        records.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return records;
}

// Works on its own copy and strips only the padding at the end, so blank columns inside a record
// still count in a comparison.
std::string Trimmed(std::string record)
{
    while (!record.empty() && record.back() == ' ')
        record.pop_back();
    return record;
}

// Sets up an aperture list with three shapes and a layer table that uses it; tests add items to
// layers, then call Write and look at the records. The table is given a raw pointer to the list.
class IpcD350Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        // Output is in 1/10000 inch, so these sizes are easy to find in the records: kInch / 100
        // is written as D0100 and the square's kInch / 50 as D0200.
        m_apertures->SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
        m_apertures->SetShape(11, ApShapeOblong, kInch / 10, kInch / 20, ApTypeThruHole, -1);
        m_apertures->SetShape(12, ApShapeSquare, kInch / 50, kInch / 50, ApTypeThruHole, -1);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // The table must go before the apertures it points to. m_apertures is declared after
        // m_design, so default destruction would free the list first.
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    std::vector<std::string> Write()
    {
        CStringPlotSink sink;
        CIpcD350Writer writer(sink, "/out/board.350", 0);
        writer.WriteFile(*m_design);
        // Keeps the raw output as well, because the returned records have lost their line ends and
        // a test may need the full length.
        text = sink.Text();
        return IpcRecords(text);
    }
    // Matches the code only at the start of a record and keeps file order. Continuation records
    // start with 000, so they are not returned with the record they belong to.
    std::vector<std::string> RecordsWithCode(const std::vector<std::string>& all, const std::string& code)
    {
        std::vector<std::string> out;
        for (const auto& r : all)
            if (r.rfind(code, 0) == 0)
                out.push_back(r);
        return out;
    }
    std::string Folder() const { return m_folder.Path(); }

    std::unique_ptr<CLayerTable> m_design;
    std::string text;

private:
    pxtest::TempFolder m_folder{"ipcd350"};
    std::unique_ptr<CApertureList> m_apertures;
};

}  // namespace

TEST(IpcD350Fields, Coordinates)
{
    EXPECT_EQ(FormatIpcCoordinate('X', IpcD350Units(0)), "X+00000000");
    // One and a half inches at 10000 per inch is 15000, padded to eight digits. The sign has its
    // own column, so positive and negative fields are equally wide.
    EXPECT_EQ(FormatIpcCoordinate('X', IpcD350Units(kInch * 3 / 2)), "X+00015000");
    EXPECT_EQ(FormatIpcCoordinate('X', IpcD350Units(-kInch / 4)), "X-00002500");
    EXPECT_EQ(FormatIpcCoordinate('Y', IpcD350Units(-kInch / 4)), "Y-00002500");
}

TEST_F(IpcD350Test, EveryRecordIsEightyColumnsAndCrLf)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    const auto records = Write();
    ASSERT_FALSE(records.empty());
    for (const auto& r : records)
        EXPECT_EQ(r.size(), 80u) << r;
    // 80 columns plus CR LF make 82 bytes a record; equality also proves that nothing follows the
    // last line end.
    EXPECT_EQ(text.size(), records.size() * 82);
    EXPECT_EQ(Trimmed(records.back()), "999");
    EXPECT_EQ(records[1].rfind("P  JOB   ", 0), 0u);
    EXPECT_EQ(Trimmed(records[2]), "P  UNITS CUST");
    EXPECT_EQ(Trimmed(records[3]), "P  DIM   A");
    EXPECT_EQ(Trimmed(records[4]), "P  IMAGE COND POS");
    // No composite: no layer list.
    EXPECT_TRUE(RecordsWithCode(records, "P  LAYER").empty());
}

TEST_F(IpcD350Test, FlashesRoundSquareAndSubroutine)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(kInch, kInch / 2), 10, 0, StringId("GND"), 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 12, 0, 0, 0, false));
    const auto records = Write();
    const auto flashes = RecordsWithCode(records, "322");
    ASSERT_EQ(flashes.size(), 3u);
    // Columns from zero: code at 0, D at 3, layer at 8, net name at 11, G at 25, first point at
    // 30.
    EXPECT_EQ(Trimmed(flashes[0]), "322D0100L01SGND          G0   X+00010000Y+00005000");
    // The oblong's D1500 is no size; it is the number under which the 222 record below opens its
    // subroutine.
    EXPECT_EQ(flashes[1].substr(3, 5), "D1500");
    EXPECT_EQ(flashes[1].substr(25, 2), "G4");
    EXPECT_EQ(flashes[2].substr(25, 2), "G1");
    // The oblong's subroutine: start, one line as wide as the smaller side, end.
    const auto starts = RecordsWithCode(records, "222");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].substr(3, 5), "D1500");
    const auto lines = RecordsWithCode(records, "112");
    ASSERT_EQ(lines.size(), 1u);
    // The oblong is 1000 by 500 units: the pen takes the 500, and the ends lie half of 1000 on
    // either side of the origin.
    EXPECT_EQ(Trimmed(lines[0]), "112D0500                 G2   X-00000500Y+00000000X+00000500Y+00000000");
    EXPECT_EQ(RecordsWithCode(records, "299").size(), 1u);
}

TEST_F(IpcD350Test, PolygonOfSevenPointsContinues)
{
    TRct<int> rect(0, 0, kInch, kInch);
    ASSERT_TRUE(Layer(0)->AddRectangle(rect, 10, 0, 0, 0, false));
    auto records = Write();
    size_t at = 0;
    // Searches by position because the 000 records that follow matter too, and they can only be
    // tied to their polygon by order.
    while (at < records.size() && records[at].rfind("142", 0) != 0)
        ++at;
    ASSERT_LT(at, records.size());
    // A rectangle's point polygon: five points, one 142 and two 000 records.
    EXPECT_EQ(records[at + 1].substr(0, 3), "000");
    EXPECT_EQ(records[at + 2].substr(0, 3), "000");
    // Five points at two a record leave one for the last: 30 columns before it plus 20 for X and
    // Y.
    EXPECT_EQ(Trimmed(records[at + 2]).size(), 50u);

    CStringPlotSink sink;
    CIpcD350Writer writer(sink, "x", 0);
    // A hand-built record goes straight to the writer without a layer table. Its points are
    // already in output units: 1 is written as 00000001. Seven points split 2, 2, 2 and 1, hence
    // four records, and only the first carries the code and G.
    CIpcD350Writer::Record r;
    r.code = 142;
    r.g = 0;
    r.hasList = true;
    for (int i = 1; i <= 7; ++i)
        r.points.emplace_back(i, -i);
    writer.WriteRecord(r);
    records = IpcRecords(sink.Text());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(Trimmed(records[0]), "142                      G0   X+00000001Y-00000001X+00000002Y-00000002");
    EXPECT_EQ(Trimmed(records[1]), "000                           X+00000003Y-00000003X+00000004Y-00000004");
    EXPECT_EQ(Trimmed(records[3]), "000                           X+00000007Y-00000007");
}

TEST_F(IpcD350Test, LayerListOfComposites)
{
    for (int n = 0; n < 5; ++n)
        ASSERT_TRUE(Layer(n)->AddFlash(TPt<int>(n * kInch, 0), 10, 0, 0, 0, false));
    // Layers sharing a Key fold into one output layer. Members are listed by table index plus one,
    // so 2, 3 and 4 appear as 03 04 05. Layer 5 has no items and takes no number, so layer 6
    // becomes output layer 04 with member 07.
    for (int n : {2, 3, 4}) {
        Layer(n)->SetType(LT_COMPOSITE, false);
        Layer(n)->Key = 2;
    }
    Layer(6)->SetType(LT_COMPOSITE, false);
    Layer(6)->Key = 6;
    ASSERT_TRUE(Layer(6)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    const auto list = RecordsWithCode(Write(), "P  LAYER");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(Trimmed(list[0]), "P  LAYER 01 COMP 01");
    EXPECT_EQ(Trimmed(list[1]), "P  LAYER 02 COMP 02");
    EXPECT_EQ(Trimmed(list[2]), "P  LAYER 03 COMP 03 04 05");
    EXPECT_EQ(Trimmed(list[3]), "P  LAYER 04 COMP 07");
}

TEST_F(IpcD350Test, ArcsTakeTheirPenAndPlainAngles)
{
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 12, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddArc(TPt<int>(kInch, 0), TPt<int>(0, 0), TPt<int>(0, kInch), true, 10, 0, 0, 0, false));
    // Set after the items were added and still effective, since the offset is applied while
    // writing: the draw's end at 10000 comes out as 20000 and its start at 0 as 10000.
    GetDesignEnv().DesignOffset[0] = kInch;
    const auto records = Write();
    const auto lines = RecordsWithCode(records, "112");
    ASSERT_EQ(lines.size(), 1u);
    // A draw's first point is its end; the origin offset moves every feature.
    EXPECT_EQ(Trimmed(lines[0]), "112D0200L01              G1   X+00020000Y+00000000X+00010000Y+00000000");
    size_t at = 0;
    while (at < records.size() && records[at].rfind("122", 0) != 0)
        ++at;
    ASSERT_LT(at + 1, records.size());
    // Clockwise from 0 to 90 degrees: a sweep of 270, the direction -10, both as given.
    EXPECT_EQ(Trimmed(records[at]), "122D0100L01              G0   X+00010000Y+00000000X+00000000Y+02700000");
    EXPECT_EQ(Trimmed(records[at + 1]), "000                           X+00010000Y-00000010");
}

TEST_F(IpcD350Test, FailedOpenKeepsNothingHalfWritten)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    const std::string path = (fs::path(Folder()) / "board.350").string();
    // Old content must be replaced: three leftover bytes would break the multiple of 82 checked
    // below.
    std::ofstream(path) << "old";
    EXPECT_TRUE(WriteIpcD350File(*m_design, path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str().size() % 82, 0u);
    // The parent folder does not exist, so the open fails; the call returns false and also posts a
    // message, of which only the beginning is compared.
    EXPECT_FALSE(WriteIpcD350File(*m_design, (fs::path(Folder()) / "missing" / "x.350").string()));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text.rfind("Can't open ", 0), 0u);
}
