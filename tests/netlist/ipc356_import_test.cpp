// IPC-D-356 import: variants, units, sizes, the records of both readers, the replacement of the
// design's external nets and the files of other CAD systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExternalNetFixture.h"
#include "appsvc/LogList.h"
#include "netlist/external/ExternalNetData.h"
#include "netlist/ipc356/IpcImport.h"
#include "netlist/ipc356/IpcRecords.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

// A record line with its fields at their columns (1-based).
std::string IpcRec(std::map<int, std::string> fields)
{
    // The map hands over its fields by rising column, whatever order the caller wrote them in.
    // {1,"327"}, {4,"A"}, {39,"A01"} gives "327A", padding up to 38 characters, then "A01". A text
    // longer than its field runs on until the next field overwrites it.
    std::string line;
    for (const auto& [column, text] : fields) {
        IpcPadTo(line, static_cast<std::size_t>(column - 1));
        line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    }
    return line;
}

// A feature record: code, net, access layer field (columns 39-41), location and size text.
std::string IpcFeature(const char* code, const std::string& net, const std::string& access, int x, int y,
                       const std::string& size = "", const std::string& refPin = "")
{
    char loc[40];
    // A sign and six digits each: 12500 and 0 give "X+012500Y+000000". These 16 characters fill
    // columns 42 to 57, so the size at column 58 follows directly. A seventh digit would shift
    // what comes after it.
    std::snprintf(loc, sizeof loc, "X%+07dY%+07d", x, y);
    std::map<int, std::string> f{{1, code}, {4, net}, {39, access}, {42, loc}};
    if (!size.empty())
        f[58] = size;
    if (!refPin.empty())
        f[21] = refPin;
    return IpcRec(f);
}

// Compares the whole text of an entry. Tests that know only part of a message go through the log
// entries themselves.
bool IpcLogHas(const std::string& text)
{
    for (const tagBXLOG& e : LogEntries())
        if (e.text == text)
            return true;
    return false;
}

// Returns the file's bytes as they are, or "" when it can't be opened. One test also reads whole
// netlists with it to find their variant.
std::string ReadIpcErrors(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test writes its records to a file, runs the real import on the design and then looks at the
// design's external nets, the log or the error file.
class Ipc356ImportTest : public ExternalNetTest {
protected:
    std::string WriteFile(const std::string& text, const char* name = "job.ipc")
    {
        const std::string path = m_folder / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the import opens it. The default name is reused, so a later import
        // overwrites the earlier file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Imports the lines as a macro would (no closing messages).
    CExternalNets* Import(const std::vector<std::string>& lines, bool interactive = false)
    {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r\n";
        ImportIPC356(*m_design, WriteFile(text), interactive);
        // These are the nets the design holds now. When the import was refused they are the old
        // ones, so a non-null result does not prove that the lines were read.
        return GetExternalNets();
    }
    // Looks the net up afresh on each call and gives null when the design has no external nets.
    // Since an import may replace the nets, a test asks again after each one.
    CExternalNet* Net(const char* name) const
    {
        return GetExternalNets() ? GetExternalNets()->FindNet(StringId(name)) : nullptr;
    }
    std::string ErrorFile() const { return JoinPath(SessionFolder(), kIpcImportErrorFile); }
};

// No import here, just the text. In the first case the VER line gives B although a 317 record
// follows. A 327 record settles nothing, so the 433 after it gives B, while a 317 gives A before
// the 433 is reached. Text without a decisive line, empty text included, gives A.
TEST_F(Ipc356ImportTest, VariantByTheFirstDecisiveLine)
{
    struct Case {
        const char* text;
        Ipc356Variant v;
    } cases[] = {
        {"C  x\nP  VER IPC-D-356B\n317A\n", Ipc356Variant::B},
        {"P  VER IPC-D-356A\n413A\n", Ipc356Variant::A},
        {"C  nothing\n999\n", Ipc356Variant::A},
        {"327GND\n433X\n", Ipc356Variant::B},
        {"317GND\n433X\n", Ipc356Variant::A},
        {"", Ipc356Variant::A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectIpc356Variant(c.text), c.v) << c.text;
}

TEST_F(Ipc356ImportTest, MetricUnitsAndThenAFileWithoutUnitsInInches)
{
    // With CUST 1 one file unit is 0.001 mm, or 100 internal units, so 12500 becomes 1250000. The
    // second file names no units: had the metric setting survived, it would give the same number
    // instead of 12500 * 254 = 3175000.
    Import({"P  UNITS CUST 1", IpcFeature("327", "A", "A01", 12500, 0)});
    ASSERT_NE(Net("A"), nullptr);
    EXPECT_EQ(Net("A")->points[0]->location.x, 1250000);
    // Each import starts in 0.0001 inch.
    Import({IpcFeature("327", "A", "A01", 12500, 0)});
    EXPECT_EQ(Net("A")->points[0]->location.x, 12500 * 254);
}

// pcb-rnd writes a negative coordinate after its plus sign.
TEST_F(Ipc356ImportTest, APlusBeforeAMinusIsANegativeCoordinate)
{
    // The field "+-01350" is still seven characters wide, so the columns after it stay in place.
    // It reads as -1350, times 100 is -135000. The second record has the plain form "-001720",
    // which must keep working.
    Import({"P  UNITS CUST 1", "327GND              R101  -1          A01X+-01350Y+-00300X1300Y1900R000 S3",
            "317GND              J1    -1    D0762PA00X+000600Y-001720X1524Y1524R000 S3"});
    ASSERT_NE(Net("GND"), nullptr);
    ASSERT_EQ(Net("GND")->points.size(), 2u);
    EXPECT_EQ(Net("GND")->points[0]->location, TPt<int>(-135000, -30000));
    EXPECT_EQ(Net("GND")->points[1]->location, TPt<int>(60000, -172000));
}

TEST_F(Ipc356ImportTest, SizeFieldsRotationAndTheDefaultWidth)
{
    // 0100 by 0050 in units of 0.0001 inch is 25400 by 12700. R090 is taken up by swapping the
    // two, so the width is 12700 and the rotation left over is 0. R180 leaves such a pad unchanged
    // and also ends as 0. Without a size field the width is 63500, or 0.025 inch.
    Import({IpcFeature("327", "A", "A01", 0, 0, "X0100Y0050R090"), IpcFeature("327", "B", "A01", 0, 0),
            IpcFeature("327", "C", "A01", 0, 0, "X0100Y0050R180")});
    const CExternalNetPt& a = *Net("A")->points[0];
    EXPECT_EQ(a.padWidth, 12700);
    EXPECT_EQ(a.padHeight, 25400);
    EXPECT_EQ(a.padRotation, 0);
    EXPECT_EQ(a.side, ExNetTop);
    EXPECT_EQ(Net("B")->points[0]->padWidth, 63500);
    EXPECT_EQ(Net("C")->points[0]->padRotation, 0);
}

// The design has six copper layers and the second file's highest access layer is 4, which raises
// the question.
TEST_F(Ipc356ImportTest, LayerCountQuestionAndNoKeepsTheOldNets)
{
    MakeDesign(6);
    Import({IpcFeature("327", "OLD", "A01", 0, 0)});
    ASSERT_NE(Net("OLD"), nullptr);
    // Answers wait in a queue. That none is pending afterwards shows that the question was really
    // asked and took this one.
    HeadlessUiPort().PushAnswer(IdNo);
    Import({IpcFeature("327", "NEW", "A04", 0, 0)});
    EXPECT_NE(Net("OLD"), nullptr);
    EXPECT_EQ(Net("NEW"), nullptr);
    EXPECT_EQ(HeadlessUiPort().PendingAnswers(), 0u);
    EXPECT_TRUE(IpcLogHas("User Abort - Electrical layer mapping does not match."));
    ASSERT_NE(ExNetLayer(), nullptr);
    // The single item is that of the old net: refusing must leave the layer alone as well as the
    // nets.
    EXPECT_EQ(CountItems(ExNetLayer()), 1);

    // Yes reads the file.
    HeadlessUiPort().PushAnswer(IdYes);
    Import({IpcFeature("327", "NEW", "A04", 0, 0)});
    EXPECT_NE(Net("NEW"), nullptr);
    EXPECT_EQ(Net("OLD"), nullptr);
}

TEST_F(Ipc356ImportTest, NoQuestionForTwoLayersOrAMatchingCount)
{
    // No answer is queued, and the number of messages must not grow: a highest access layer of 2
    // asks nothing even though the design has four copper layers, and 4 matches them.
    const std::size_t before = HeadlessUiPort().Messages().size();
    Import({IpcFeature("327", "A", "A02", 0, 0)});
    Import({IpcFeature("327", "A", "A04", 0, 0)});  // four copper layers
    EXPECT_EQ(HeadlessUiPort().Messages().size(), before);
    // Access layer 4 is the Bottom layer.
    EXPECT_EQ(Net("A")->points[0]->side, ExNetBottom);
}

TEST_F(Ipc356ImportTest, HighestAccessBeyondTheDesignMapsToBottomAndTheRestThrough)
{
    MakeDesign(2);
    HeadlessUiPort().PushAnswer(IdYes);
    // The highest access layer of the file, 4, is taken as the Bottom although the design has two
    // layers. Layer 3 then has no counterpart, and its point counts as going through.
    Import({IpcFeature("327", "A", "A04", 0, 0), IpcFeature("327", "B", "A03", 0, 0)});
    EXPECT_EQ(Net("A")->points[0]->side, ExNetBottom);
    EXPECT_EQ(Net("B")->points[0]->side, ExNetThrough);
}

// Import Gerber takes the files in the order of their names, so the Bottom layer (lyr10) may come
// before the Top one (lyr1): access layer 1 is still the Top layer, the highest one the Bottom
// layer and the ones between the inner layers in their order.
TEST_F(Ipc356ImportTest, AccessLayersLandOnTheirSidesWhateverTheLayerOrder)
{
    // Each letter is the type of the layer at that index. For "BTII" the Bottom is layer 0 and the
    // Top layer 1, so access layers 1 to 4 must land on layers 1, 2, 3 and 0.
    for (const std::string order : {"TIIB", "BTII", "IITB", "BIIT", "ITBI", "TB", "BT"}) {
        SCOPED_TRACE(order);
        const int copper = static_cast<int>(order.size());
        MakeDesign(copper);
        CLayer* top = nullptr;
        CLayer* bottom = nullptr;
        // The expected layers by access number. The loop gathers just the inner ones in index
        // order; Top and Bottom may turn up at any index, so they are put at the ends after it.
        std::vector<CLayer*> stack;
        for (int i = 0; i < copper; ++i) {
            CLayer* l = Layer(i);
            l->Type = order[static_cast<std::size_t>(i)] == 'T'   ? LT_TOP
                      : order[static_cast<std::size_t>(i)] == 'B' ? LT_BOTTOM
                                                                  : LT_INNER;
            if (l->Type == LT_TOP)
                top = l;
            else if (l->Type == LT_BOTTOM)
                bottom = l;
            else
                stack.push_back(l);
        }
        stack.insert(stack.begin(), top);
        stack.push_back(bottom);
        std::vector<std::string> lines;
        // One net per access layer, each with a single pad at its own place, so every net tells
        // where its access layer went. The highest number equals the copper count, so no question
        // comes up.
        for (int k = 1; k <= copper; ++k) {
            char access[16];
            std::snprintf(access, sizeof access, "A%02d", k);
            lines.push_back(IpcFeature("327", "L" + std::to_string(k), access, 100 * k, 0));
        }
        Import(lines);
        for (int k = 1; k <= copper; ++k) {
            const CExternalNet* net = Net(("L" + std::to_string(k)).c_str());
            ASSERT_NE(net, nullptr) << k;
            ASSERT_EQ(net->points.size(), 1u) << k;
            // Access layers count from 1, the vector from 0.
            const CLayer* want = stack[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(net->points[0]->layerId, want->ID) << "access layer " << k;
            EXPECT_EQ(net->points[0]->side, want == top      ? ExNetTop
                                            : want == bottom ? ExNetBottom
                                                             : ExNetInner)
                << "access layer " << k;
        }
    }
}

TEST_F(Ipc356ImportTest, UnusedComponentPinIsDroppedWithAnErrorAndTheCount)
{
    // The text at column 21 holds the part in its first columns and the pin after the dash, and
    // the error file gives them as "U1:7". The GND record after it shows that dropping one record
    // does not stop the reading.
    Import({IpcFeature("317", "N/C", "A00", 0, 0, "", "U1    -7"), IpcFeature("317", "GND", "A00", 100, 0, "X0010")},
           true);
    EXPECT_EQ(Net("N/C"), nullptr);
    EXPECT_NE(Net("GND"), nullptr);
    EXPECT_TRUE(IpcLogHas("Invalid record - 1 unused component pin records were ignored"));
    EXPECT_NE(ReadIpcErrors(ErrorFile()).find("Invalid record ignored - unused component pin U1:7"), std::string::npos);
}

// Not-connected pads as CAD systems write them: with a size, on an access layer, with or without
// a pin. None may tie the others into a net "N/C".
TEST_F(Ipc356ImportTest, NotConnectedRecordsOfEveryFormBelongToNoNet)
{
    struct Case {
        const char* writer;
        std::string line;
        bool pin;  // written as an unused component pin, else as a not-connected record
    };
    const Case cases[] = {
        {"KiCad, plated pin", "317N/C              U1    -1    D0315PA00X+024376Y+025931X0945Y0630R270S0", true},
        {"KiCad, pad on the bottom", "327N/C              U3    -5          A02X+062165Y-044724X0394Y0394R180S2", true},
        {"KiCad, pad without a number", "317N/C              U1          D1220PA00X+058772Y-043004X1772Y0000R000S0",
         false},
        {"pcb-rnd, pin", "317N/C              J1    -1    D0762PA00X+000185Y+001720X1524Y1524R000 S3", true},
        {"pcb-rnd, pad", "327N/C              R101  -2          A01X+003910Y+005250X0512Y0748R000 S3", true},
        {"Allegro, hole without a part", "317N/C                    -     D1250UA00X+078500Y+031000X1250Y         S3",
         false},
        {"Allegro, pad without a part", "327N/C                    -           A01X+075500Y-002000X0400Y         S1",
         false},
        {"lower case", "327n/c              R1    -1          A01X+000100Y+000100X0400Y         S1", true},
        {"a via", IpcRec({{1, "307N/C"}, {21, "VIA"}, {39, "A01"}, {42, "X+001000Y+002000"}, {75, "L01L04"}}), false},
        {"a conductor", IpcRec({{1, "378N/C"}, {19, "L01"}, {23, "0010"}}) + " X+000000Y+000000 X+001000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        ResetLogList();
        Import({"P  UNITS CUST 0", IpcFeature("317", "GND", "A00", 0, 0, "X0600"), c.line,
                IpcFeature("327", "GND", "A01", 100, 0, "X0400"), c.line, "999"},
               true);
        ASSERT_NE(GetExternalNets(), nullptr);
        EXPECT_EQ(NetNames(*GetExternalNets()), std::vector<std::string>{"GND"});
        EXPECT_EQ(Net("GND")->points.size(), 2u);
        EXPECT_EQ(CountItems(ExNetLayer()), 2);
        const std::string errors = ReadIpcErrors(ErrorFile());
        if (c.pin)
            EXPECT_TRUE(IpcLogHas("Invalid record - 2 unused component pin records were ignored"));
        else
            EXPECT_TRUE(IpcLogHas("2 not-connected records were ignored"));
        EXPECT_NE(errors.find("\tLine 5: " + c.line), std::string::npos) << errors;
        // Leaving out such a record is reported under its own count and is not an import error.
        EXPECT_FALSE(IpcLogHas("2 IPC-D-356 import errors"));
    }
    // The error file is now that of the last case, the conductor, which is why the wording for a
    // record without a pin is expected.
    EXPECT_NE(ReadIpcErrors(ErrorFile()).find("Not-connected record ignored - it belongs to no net"), std::string::npos);
}

// What follows a dropped record refers to it, not to the point before it.
// The pads of not-connected records stay as the netlist's pads of no net, each on its side (a
// via's on each layer of its range), and the design file keeps them.
TEST_F(Ipc356ImportTest, NotConnectedRecordsKeepTheirPads)
{
    Import({"P  UNITS CUST 0", IpcFeature("317", "N/C", "A00", 100, 0, "X0600", "U1    -1"),
            IpcFeature("327", "N/C", "A01", 200, 0, "X0400"), IpcFeature("327", "N/C", "A04", 300, 0, "X0400", "R1    -2"),
            IpcRec({{1, "307N/C"}, {21, "VIA"}, {39, "A01"}, {42, "X+000400Y+000000"}, {75, "L01L04"}}),
            IpcFeature("327", "GND", "A01", 500, 0, "X0400"), "999"});
    CExternalNets* nets = GetExternalNets();
    ASSERT_NE(nets, nullptr);
    EXPECT_EQ(NetNames(*nets), (std::vector<std::string>{"GND"}));
    // Builds an expected pad from file units: x = 100 becomes 25400. A through pad belongs to no
    // single layer and has layer id 0.
    const auto pad = [](int x, int side, const CLayer* layer) {
        tagEXNETFREEPAD p;
        p.location = TPt<int>(x * 254, 0);
        p.side = side;
        p.layerId = layer ? layer->ID : 0;
        return p;
    };
    // The first three records give one pad each. The via spans L01 to L04 and gives four, one on
    // each copper layer, so there are seven. The vectors are compared as a whole, so the order of
    // the records counts too.
    const std::vector<tagEXNETFREEPAD> want = {
        pad(100, ExNetThrough, nullptr), pad(200, ExNetTop, Layer(0)),   pad(300, ExNetBottom, Layer(3)),
        pad(400, ExNetTop, Layer(0)),    pad(400, ExNetInner, Layer(1)), pad(400, ExNetInner, Layer(2)),
        pad(400, ExNetBottom, Layer(3))};
    EXPECT_TRUE(nets->notConnectedPads == want) << nets->notConnectedPads.size();
    const std::string body = WriteExternalNetData(*nets, true);
    CExternalNets back(m_design);
    back.ownsLayer = false;
    // The reader fetches its lines one by one through the callback. The written body does not
    // bring the "$End" line, so it is added here.
    std::istringstream in(body + "$End\n");
    ASSERT_TRUE(ReadExternalNetData(back, [&](std::string& l) { return static_cast<bool>(std::getline(in, l)); }));
    EXPECT_TRUE(back.notConnectedPads == want);
    // A record that does not read is refused, not half taken.
    for (const char* bad : {"NoNet 10 20 4 0", "NoNet 10 20 1", "NoNet 10 zz 1 0"}) {
        CExternalNets refused(m_design);
        refused.ownsLayer = false;
        std::istringstream text(std::string("0 0 0 0 0 -1\n") + bad + "\n$End\n");
        EXPECT_FALSE(
            ReadExternalNetData(refused, [&](std::string& l) { return static_cast<bool>(std::getline(text, l)); }))
            << bad;
    }
}

TEST_F(Ipc356ImportTest, RecordsAfterADroppedNotConnectedPadFindNoPoint)
{
    // Both records refer to the pad before them, which is the dropped N/C pad. Applied to the last
    // point still kept, the 017 record would narrow GND from 600 to 10 file units and the 099
    // record would give GND an access point.
    const std::string narrower = IpcFeature("017", "N/C", "A00", 0, 0, "X0010");
    const std::string access = IpcRec({{1, "099"}, {22, "P"}, {39, "S01"}, {42, "X+003000Y+004000"}});
    Import({IpcFeature("317", "GND", "A00", 0, 0, "X0600"), IpcFeature("317", "N/C", "A00", 100, 0, "", "U1    -7"),
            narrower, access});
    ASSERT_NE(Net("GND"), nullptr);
    EXPECT_EQ(Net("GND")->points[0]->padWidth, 600 * 254);
    EXPECT_FALSE(Net("GND")->points[0]->accessPresent);
}

// 356B: pads, holes and planes of "N/C", and a plane's void that goes with its plane.
TEST_F(Ipc356ImportTest, NotConnectedRecordsOf356BBelongToNoNet)
{
    // Four records count as not connected: the 327, the 333, the 013 and the 410 plane. The 010
    // line continues that plane and the 020 line is its void, so they go with it and are not
    // counted apart.
    Import({"P  VER IPC-D-356B", IpcRec({{1, "327N/C"}, {39, "L01"}, {42, "X+001000Y+002000"}}),
            IpcRec({{1, "333N/C"}, {39, "L04"}, {42, "X+001000Y+002000"}}),
            IpcRec({{1, "013N/C"}, {33, "L01L04"}, {42, "X+000000Y+000000"}}),
            "410N/C           L01 X+000000Y+000000 X+010000 Y+010000", "010 X+000000Y+010000",
            "020 X+002000Y+002000 X+003000 Y+003000", IpcRec({{1, "327SIG"}, {39, "L01"}, {42, "X+005000Y+002000"}}),
            "999"},
           true);
    ASSERT_NE(GetExternalNets(), nullptr);
    EXPECT_EQ(NetNames(*GetExternalNets()), std::vector<std::string>{"SIG"});
    EXPECT_TRUE(IpcLogHas("4 not-connected records were ignored"));
    // The void's plane was left out on purpose, so the void must not be reported as one without a
    // plane.
    EXPECT_EQ(ReadIpcErrors(ErrorFile()).find("Polygon void found with no containing polygon."), std::string::npos);
}

// A macro shows no box, but the log says what was left out.
TEST_F(Ipc356ImportTest, MacroImportLogsTheRecordsItLeftOut)
{
    const std::size_t boxes = HeadlessUiPort().Messages().size();
    // One record for each outcome: a net that is kept, an unused pin, a pad without a pin and a
    // blank name. The blank name is the one counted as an import error.
    Import({IpcFeature("327", "GND", "A01", 0, 0), IpcFeature("327", "N/C", "A01", 100, 0, "", "R1    -2"),
            IpcFeature("327", "N/C", "A01", 200, 0), IpcFeature("327", "", "A01", 300, 0)});
    EXPECT_EQ(HeadlessUiPort().Messages().size(), boxes);
    EXPECT_TRUE(IpcLogHas("Invalid record - 1 unused component pin records were ignored"));
    EXPECT_TRUE(IpcLogHas("1 not-connected records were ignored"));
    EXPECT_TRUE(IpcLogHas("1 IPC-D-356 import errors"));
}

// A macro's import that brings no net says why in the log, and tells its caller.
TEST_F(Ipc356ImportTest, AMacroImportOfNothingSaysWhy)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int copper;
        std::string log;
    };
    // In the first case no answer is queued, so the headless port answers by itself. The second
    // message contains the path of the file, so only its end is looked for.
    const Case cases[] = {
        {"the layer question takes its headless No", {IpcFeature("327", "A", "A06", 0, 0)}, 0,
         "User Abort - Electrical layer mapping does not match."},
        {"only not-connected pads", {IpcFeature("327", "N/C", "A01", 0, 0)}, 2, "\" holds no net."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeDesign(c.copper);
        ResetLogList();
        std::string text;
        for (const std::string& l : c.lines)
            text += l + "\r\n";
        Ipc356ImportOutcome outcome;
        ImportIPC356(*m_design, WriteFile(text), false, &outcome);
        // Either the nets were not replaced or there are none: both tell the caller that the
        // import brought nothing.
        EXPECT_FALSE(outcome.replaced && outcome.nets > 0);
        bool logged = false;
        for (const tagBXLOG& e : LogEntries())
            logged = logged || e.text.find(c.log) != std::string::npos;
        EXPECT_TRUE(logged) << c.log;
    }
    ResetLogList();
    Ipc356ImportOutcome outcome;
    // Set to true beforehand, so the check below shows that a file that can't be opened resets the
    // outcome and does not just leave it untouched.
    outcome.replaced = true;
    ImportIPC356(*m_design, m_folder / "none.ipc", false, &outcome);
    EXPECT_FALSE(outcome.replaced);
    EXPECT_TRUE(IpcLogHas("Can't open " + (m_folder / "none.ipc")));
    // The same outcome goes into an import that succeeds, which must set it again and count one
    // net.
    MakeDesign(2);
    ImportIPC356(*m_design, WriteFile(IpcFeature("327", "A", "A01", 0, 0) + "\r\n"), false, &outcome);
    EXPECT_TRUE(outcome.replaced);
    EXPECT_EQ(outcome.nets, 1);
}

TEST_F(Ipc356ImportTest, BlankNetNameIsNamedByItsLine)
{
    std::vector<std::string> lines(11, "C  filler");
    lines.push_back(IpcFeature("327", "", "A01", 0, 0));
    Import(lines, true);
    EXPECT_NE(Net("$BLANK@LINE12$"), nullptr);
    const std::string errors = ReadIpcErrors(ErrorFile());
    EXPECT_NE(errors.find("Blank net name converted to $BLANK@LINE12$.\n\tLine 12: 327"), std::string::npos) << errors;
    EXPECT_TRUE(IpcLogHas("1 IPC-D-356 import errors"));
    EXPECT_TRUE(IpcLogHas("The import errors are listed in " + ErrorFile() + "."));
}

TEST_F(Ipc356ImportTest, BlindViaPadsNarrowItsPoints)
{
    MakeDesign(6);
    std::string via = IpcFeature("307", "V", "A02", 0, 0);
    // The finished via record goes in as the field at column 1, so the layer range can be added at
    // column 75.
    via = IpcRec({{1, via}, {75, "L02L05"}});
    HeadlessUiPort().PushAnswer(IdYes);
    // The range L02L05 makes four points. The 027 record on layer 2 sets the width 10 * 254 =
    // 2540, which also holds for layers 3 and 4, as they have no record of their own; the one on
    // layer 5 sets 5080 there. Z on access layer 6 gives the file as many layers as the design.
    Import({via, IpcFeature("027", "V", "A02", 0, 0, "X0010"), IpcFeature("027", "V", "A05", 0, 0, "X0020"),
            IpcFeature("327", "Z", "A06", 0, 0)});
    ASSERT_NE(Net("V"), nullptr);
    const auto& pts = Net("V")->points;
    ASSERT_EQ(pts.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pts[static_cast<std::size_t>(i)]->padWidth, 2540) << i;
    EXPECT_EQ(pts[3]->padWidth, 5080);
    EXPECT_EQ(pts[0]->layerIndex, 2);
    EXPECT_EQ(pts[3]->layerIndex, 5);
}

TEST_F(Ipc356ImportTest, ViaWithoutLayerRangeIsAnError)
{
    // Nothing stands at column 75, so there is no way to tell which layers the via joins. It makes
    // no net at all rather than a net with a guessed range.
    Import({IpcFeature("307", "V", "A02", 0, 0)}, true);
    EXPECT_EQ(Net("V"), nullptr);
    EXPECT_NE(ReadIpcErrors(ErrorFile()).find("Blind/Buried via invalid layer range:"), std::string::npos);
}

TEST_F(Ipc356ImportTest, HoleRecordsOf356BSpanTheirLayers)
{
    // The same range L01L04 gives different points by the first digit: the 013 record gives layers
    // 2 and 3, without both ends, and the 413 record gives 1 to 3, without the last.
    Import({"P  VER IPC-D-356B", IpcRec({{1, "013H1"}, {33, "L01L04"}, {42, "X+000000Y+000000"}}),
            IpcRec({{1, "413H2"}, {33, "L01L04"}, {42, "X+000000Y+000000"}})});
    std::vector<int> h1, h2;
    ASSERT_NE(Net("H1"), nullptr);
    ASSERT_NE(Net("H2"), nullptr);
    for (const auto& p : Net("H1")->points)
        h1.push_back(p->layerIndex);
    for (const auto& p : Net("H2")->points)
        h2.push_back(p->layerIndex);
    EXPECT_EQ(h1, (std::vector<int>{2, 3}));
    EXPECT_EQ(h2, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(Net("H1")->points[0]->accessFlag1);
}

TEST_F(Ipc356ImportTest, TestPointRecordsMarkedEGiveAccessIn356BOnly)
{
    const std::string pad = IpcRec({{1, "327N1"}, {39, "L01"}, {42, "X+001000Y+002000"}});
    // An access record stands on its own line and goes to the pad before it. Side T02 is read as
    // 3, and 3000 and 4000 file units become 762000 and 1016000.
    const std::string access = IpcRec({{1, "099"}, {22, "E"}, {39, "T02"}, {42, "X+003000Y+004000"}});
    Import({"P  VER IPC-D-356B", pad, access});
    ASSERT_NE(Net("N1"), nullptr);
    ASSERT_EQ(Net("N1")->points.size(), 1u);
    const CExternalNetPt& p = *Net("N1")->points[0];
    EXPECT_TRUE(p.accessPresent);
    EXPECT_EQ(p.accessSide, 3);
    EXPECT_EQ(p.accessLocation, TPt<int>(762000, 1016000));
    // The 356A reader takes only "P".
    Import({IpcFeature("327", "N1", "A01", 1000, 2000), access});
    ASSERT_NE(Net("N1"), nullptr);
    EXPECT_FALSE(Net("N1")->points[0]->accessPresent);
}

TEST_F(Ipc356ImportTest, ColumnThirtyTwoMarksMidPointsInBothLayouts)
{
    struct Case {
        std::vector<std::string> lines;
        bool mid;
    };
    // Padding to 32 characters makes sure that index 31, which is column 32, exists. A longer line
    // keeps its other fields, so a marked record differs from its plain partner in this one
    // character.
    const auto marked = [](std::string line) {
        IpcPadTo(line, 32);
        line[31] = 'M';
        return line;
    };
    // The range L01L01 keeps the via on one layer, so it makes a single point to check.
    const std::string via = IpcRec({{1, "307N1"}, {21, "VIA"}, {39, "A01"}, {42, "X+001000Y+002000"}, {75, "L01L01"}});
    const Case cases[] = {
        {{marked(IpcFeature("317", "N1", "A00", 1000, 2000, "X0100"))}, true},
        {{IpcFeature("317", "N1", "A00", 1000, 2000, "X0100")}, false},
        {{marked(IpcFeature("327", "N1", "A01", 1000, 2000))}, true},
        {{IpcFeature("327", "N1", "A01", 1000, 2000)}, false},
        {{marked(via)}, true},
        {{via}, false},
        {{"P  VER IPC-D-356B", marked(IpcRec({{1, "327N1"}, {39, "L01"}, {42, "X+001000Y+002000"}}))}, true},
        {{"P  VER IPC-D-356B", IpcRec({{1, "327N1"}, {39, "L01"}, {42, "X+001000Y+002000"}})}, false},
    };
    for (const Case& c : cases) {
        Import(c.lines);
        ASSERT_NE(Net("N1"), nullptr) << c.lines.back();
        ASSERT_FALSE(Net("N1")->points.empty()) << c.lines.back();
        EXPECT_EQ(Net("N1")->points[0]->accessFlag2, c.mid) << c.lines.back();
    }
}

// The mask code gives the point's exposure; without one it keeps the default (4, covered).
TEST_F(Ipc356ImportTest, MaskCodesGiveTheExposure)
{
    // Keeps what stands before the column and puts the code there, dropping the rest of the line.
    // With column 73 the first 72 characters stay and "S1" fills columns 73 and 74.
    const auto coded = [](std::string line, int column, const char* code) {
        IpcPadTo(line, static_cast<std::size_t>(column - 1));
        return line.substr(0, static_cast<std::size_t>(column - 1)) + code;
    };
    const std::string top = IpcFeature("327", "N1", "A01", 1000, 2000, "X0100Y0050R090");
    const std::string through = IpcFeature("317", "N1", "A00", 1000, 2000, "X0100");
    // Built with its code in place: `coded` would cut off the layer range at column 75, and a via
    // without one is refused.
    const std::string via = IpcRec({{1, "307N1"}, {39, "A01"}, {42, "X+001000Y+002000"}, {58, "X0100"}, {73, "S2"},
                                    {75, "L01L01"}});
    struct Case {
        std::vector<std::string> lines;
        int exposure;
    };
    // The exposure is the digit plus one, so S0 to S3 give 1 to 4. "S9" and "X0" are no valid
    // codes and leave the default 4. In 356B the record code decides: 327 and 427 give 1, 333 and
    // 033 give 4.
    const Case cases[] = {
        {{coded(top, 73, "S0")}, 1},
        {{coded(top, 73, "S1")}, 2},
        {{coded(top, 73, "S2")}, 3},
        {{coded(through, 73, "S3")}, 4},
        // one column early, right after the rotation
        {{coded(IpcFeature("317", "N1", "A00", 1000, 2000, "X0236Y0000R000"), 72, "S0")}, 1},
        {{via}, 3},
        {{top}, 4},
        {{coded(top, 73, "S9")}, 4},
        {{coded(top, 73, "X0")}, 4},
        {{"P  VER IPC-D-356B", IpcRec({{1, "327N1"}, {39, "L01"}, {42, "X+001000Y+002000"}})}, 1},
        {{"P  VER IPC-D-356B", IpcRec({{1, "427N1"}, {39, "L01"}, {42, "X+001000Y+002000"}})}, 1},
        {{"P  VER IPC-D-356B", IpcRec({{1, "333N1"}, {39, "L01"}, {42, "X+001000Y+002000"}})}, 4},
        {{"P  VER IPC-D-356B", IpcRec({{1, "033N1"}, {39, "L02"}, {42, "X+001000Y+002000"}})}, 4},
    };
    for (const Case& c : cases) {
        Import(c.lines);
        ASSERT_NE(Net("N1"), nullptr) << c.lines.back();
        ASSERT_FALSE(Net("N1")->points.empty()) << c.lines.back();
        EXPECT_EQ(Net("N1")->points[0]->GetExposure(), c.exposure) << c.lines.back();
    }
    // The code does not disturb the size read before it.
    Import({coded(top, 73, "S1")});
    EXPECT_EQ(Net("N1")->points[0]->padWidth, 12700);
    EXPECT_EQ(Net("N1")->points[0]->padHeight, 25400);
}

TEST_F(Ipc356ImportTest, ConductorPathWithMoveAndMissingCoordinates)
{
    // The width 0010 gives 2540. A coordinate left out keeps its last value: "X+001000" goes on
    // from (0,0) to (1000,0). In the second line "*" moves to (2000,2000) without drawing, and
    // "Y+003000" then draws up to (2000,3000). So there are two segments, not three.
    const std::string conductor = IpcRec({{1, "378C"}, {19, "L01"}, {23, "0010"}}) + " X+000000Y+000000 X+001000";
    const std::string more = "078 *X+002000Y+002000 Y+003000";
    // A conductor may go on over further records, so it is complete only when something else
    // follows. The second pass ends the file right after the 078 line: the end of the text must
    // finish the conductor as well.
    for (bool last : {false, true}) {
        std::vector<std::string> lines{conductor, more};
        if (!last)
            lines.push_back("999");
        Import(lines);
        ASSERT_NE(Net("C"), nullptr) << last;
        const auto& segs = Net("C")->segments;
        ASSERT_EQ(segs.size(), 2u) << last;
        EXPECT_EQ(segs[0]->start, TPt<int>(0, 0));
        EXPECT_EQ(segs[0]->end, TPt<int>(254000, 0));
        EXPECT_EQ(segs[1]->start, TPt<int>(508000, 508000));
        EXPECT_EQ(segs[1]->end, TPt<int>(508000, 762000));
        EXPECT_EQ(segs[0]->width, 2540);
        EXPECT_EQ(segs[0]->layerId, Layer(0)->ID);
    }
}

TEST_F(Ipc356ImportTest, LegalShortComments)
{
    // The net names are split at the colon. The second comment names a single net, which can't be
    // short to another, so just the first makes a legal short.
    Import({"C  PIN    X+001000Y+002000   A:B", "C  PIN    X+001000Y+002000   A", IpcFeature("327", "A", "A01", 0, 0)});
    ASSERT_EQ(GetExternalNets()->LegalShorts().size(), 1u);
    const CLegalNetShort& s = *GetExternalNets()->LegalShorts()[0];
    EXPECT_EQ(s.location, TPt<int>(254000, 508000));
    ASSERT_EQ(s.nets.size(), 2u);
    EXPECT_EQ(Name(s.nets[1]), "B");
}

TEST_F(Ipc356ImportTest, AliasesNameTheNetsAndTheirLayerItems)
{
    // The pad record carries the alias. The full name must reach the net and also the item drawn
    // for it on the layer, since the two are checked apart.
    Import({"P  NNAMEFFFFF VERY_LONG_NET_NAME_HERE", IpcFeature("327", "NNAMEFFFFF", "A01", 0, 0)});
    ASSERT_NE(Net("VERY_LONG_NET_NAME_HERE"), nullptr);
    EXPECT_EQ(Net("NNAMEFFFFF"), nullptr);
    ASSERT_NE(ExNetLayer(), nullptr);
    EXPECT_EQ(ExNetLayer()->GetItem(0)->GetNet(), StringId("VERY_LONG_NET_NAME_HERE"));
}

TEST_F(Ipc356ImportTest, AnAliasOfANetAlsoNamedInFullGivesOneNet)
{
    // One pad uses the full name and the other its alias. Both must end in one net holding both
    // points, not in two nets of the same name.
    Import({"P  NNAMEFFFFF LONG_NET_NAME", IpcFeature("327", "LONG_NET_NAME", "A01", 0, 0),
            IpcFeature("327", "NNAMEFFFFF", "A01", 100, 0)});
    ASSERT_EQ(GetExternalNets()->Nets().size(), 1u);
    EXPECT_EQ(Net("LONG_NET_NAME")->points.size(), 2u);
}

TEST_F(Ipc356ImportTest, MacroImportReplacesTheNetsAndShowsNoClosingMessage)
{
    // The first import is interactive, and the messages are counted after it, so its own closing
    // message does not disturb the check of the macro import.
    Import({IpcFeature("327", "FIRST", "A01", 0, 0)}, true);
    const std::size_t boxes = HeadlessUiPort().Messages().size();
    Import({IpcFeature("327", "SECOND", "A01", 0, 0)}, false);
    EXPECT_EQ(HeadlessUiPort().Messages().size(), boxes);
    EXPECT_EQ(Net("FIRST"), nullptr);
    EXPECT_NE(Net("SECOND"), nullptr);
    // One item, not two: the layer's items of the first netlist went with its nets.
    EXPECT_EQ(CountItems(ExNetLayer()), 1);
    // An interactive one ends with its note.
    Import({IpcFeature("327", "THIRD", "A01", 0, 0)}, true);
    // The message gives the layer's number plus one.
    EXPECT_TRUE(IpcLogHas("IPC import complete, External Net layer " + std::to_string(ExNetLayer()->GetNumber() + 1) +
                          " created"));
}

TEST_F(Ipc356ImportTest, MissingFileWarnsOnlyWhenInteractive)
{
    const std::size_t boxes = HeadlessUiPort().Messages().size();
    // The result None tells a missing file from a file that was read, even though a macro gets no
    // message.
    EXPECT_EQ(ImportIPC356(*m_design, m_folder / "none.ipc", false), Ipc356Variant::None);
    EXPECT_EQ(HeadlessUiPort().Messages().size(), boxes);
    ImportIPC356(*m_design, m_folder / "none.ipc", true);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), boxes + 1);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Can't open " + (m_folder / "none.ipc"));
}

TEST_F(Ipc356ImportTest, PlaneOutlinesOf356B)
{
    // Coordinates left out keep their last value, as in a conductor. No later corner repeats the
    // first one, yet the outline must come out closed. The piece starting with "A" has to leave an
    // arc in it, and the 020 record becomes a void of this plane.
    Import({"P  VER IPC-D-356B", "410GND           L01 X+000000Y+000000 X+010000 Y+010000 AX+005000Y+015000 X+000000",
            "020 X+002000Y+002000 X+003000 Y+003000", "999"});
    ASSERT_NE(Net("GND"), nullptr);
    ASSERT_EQ(Net("GND")->polygons.size(), 1u);
    const CExternalNetPoly& p = *Net("GND")->polygons[0];
    EXPECT_EQ(p.layerId, Layer(0)->ID);
    EXPECT_TRUE(p.outline.IsClosed());
    ASSERT_EQ(p.voids.size(), 1u);
    // 2000 file units are 508000 internal units.
    EXPECT_EQ(p.voids[0].GetCrn(0).Loc(), TPt<int>(2000 * 2540 / 10, 2000 * 2540 / 10));
    bool arc = false;
    for (const CPolyCrn& c : p.outline.GetCrns())
        arc = arc || c.IsArc();
    EXPECT_TRUE(arc);
}

TEST_F(Ipc356ImportTest, RecordFieldsAsWritten)
{
    // 100076 / 254 is 394, written with a blank in front, while zero is written as four digits. A
    // name of 14 characters still fits columns 4 to 17, and one of 15 needs an alias. Aliases
    // count down in hexadecimal from FFFFF.
    EXPECT_EQ(IpcDrillField(100076, false), "D 394P");
    EXPECT_EQ(IpcDrillField(0, false), "D0000P");
    EXPECT_EQ(IpcSignedCoordinate(-1250000, true), "-012500");
    EXPECT_EQ(IpcSignedCoordinate(0, true), "+000000");
    EXPECT_FALSE(IpcNeedsAlias("ABCDEFGHIJKLMN"));
    EXPECT_TRUE(IpcNeedsAlias("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(IpcAliasName(0), "NNAMEFFFFF");
    EXPECT_EQ(IpcAliasName(1), "NNAMEFFFFE");
    EXPECT_EQ(IpcApertureRotation(90000), "R090");
    EXPECT_EQ(IpcApertureRotation(0), "    ");
    // Angles come in thousandths of a degree. In radians they are written in hundredths: 90
    // degrees is 1.5708, so R157, and 45 degrees is 0.7854, so R079. A full turn is no rotation
    // and gives nothing.
    EXPECT_EQ(IpcMaskRotation(90000, true), "R157");
    EXPECT_EQ(IpcMaskRotation(45000, true), "R079");
    EXPECT_EQ(IpcMaskRotation(90000, false), "R090");
    EXPECT_EQ(IpcMaskRotation(360000, false), "");
    EXPECT_EQ(IpcSizeField(2540 * 10, false), "0100");
    // And read back.
    Ipc356Units metric;
    ReadIpcUnits356A("P  UNITS CUST 1", metric);
    // The text is "X-012500Y+000003", so columns 2 to 8 and 10 to 16 cover the sign and digits of
    // each value. 300 survives the way there and back because it is a whole multiple of 100, the
    // metric file unit.
    const std::string loc = IpcLocationField(TPt<int>(-1250000, 300), true);
    EXPECT_EQ(IpcLengthField(loc, 2, 8, metric), -1250000);
    EXPECT_EQ(IpcLengthField(loc, 10, 16, metric), 300);
    Ipc356Units b;
    // The numbers behind the units are negative powers of ten: 3 gives 0.001 and 2 gives 0.01.
    ReadIpcUnits356B("P  UNITS MM  3 RAD 2", b);
    EXPECT_TRUE(b.metric);
    EXPECT_TRUE(b.radians);
    EXPECT_DOUBLE_EQ(b.lengthScale, 0.001);
    EXPECT_NEAR(b.angleScale, 0.01, 1e-12);
}

// ---- files of CAD systems

fs::path SharedIpc()
{
    // A variable that is set but empty counts as not set; the path given at build time is used
    // then.
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "ipc356";
}

// The layer D-codes are given again when a loaded design's layer is built: a body read back has
// none yet.
std::string WithoutDCodes(const std::string& body)
{
    std::istringstream in(body);
    std::string out, line;
    while (std::getline(in, line)) {
        if (line.rfind("P1 ", 0) == 0 || line.rfind("P1A ", 0) == 0 || line.rfind("S1 ", 0) == 0) {
            std::size_t at = 0;
            // Steps to the fifth blank, behind which the sixth field begins: "P1 a b c d 12 e"
            // becomes "P1 a b c d -1 e". A line with fewer fields, or with nothing after the
            // sixth, stays as it is.
            for (int blanks = 0; blanks < 5 && at != std::string::npos; ++blanks)
                at = line.find(' ', at + 1);
            const std::size_t end = at == std::string::npos ? at : line.find(' ', at + 1);
            if (at != std::string::npos && end != std::string::npos)
                line = line.substr(0, at + 1) + "-1" + line.substr(end);
        }
        out += line + "\n";
    }
    return out;
}

// The order of a folder's entries is not defined, so the result is certain only for a folder with
// one .ipc file. Without any it is empty, which the callers check.
std::string FirstIpcFile(const fs::path& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".ipc")
            return e.path().string();
    return {};
}

TEST_F(Ipc356ImportTest, CadSystemFilesImportAndSaveAndReloadEqual)
{
    if (!fs::is_directory(SharedIpc()))
        GTEST_SKIP() << "no shared test data";
    // One design of ten copper layers serves all files. Those with another number of layers raise
    // the question, hence the queued Yes.
    MakeDesign(10);
    for (const char* set : {"allegro-minnowboard-max", "allegro172-adi-08_057494d", "eagle71-gerbonara",
                            "kicad-g4-arena-ni-6layer", "kicad9-g4-arena-top"}) {
        const std::string path = FirstIpcFile(SharedIpc() / set);
        ASSERT_FALSE(path.empty()) << set;
        // A file whose layers match asks nothing and leaves the answer for the next one.
        if (HeadlessUiPort().PendingAnswers() == 0)
            HeadlessUiPort().PushAnswer(IdYes);
        ImportIPC356(*m_design, path, false);
        CExternalNets* nets = GetExternalNets();
        ASSERT_NE(nets, nullptr) << set;
        EXPECT_FALSE(nets->Nets().empty()) << set;
        const std::string body = WriteExternalNetData(*nets, true);
        CExternalNets back(m_design);
        back.ownsLayer = false;
        std::istringstream in(body + "$End\n");
        ASSERT_TRUE(ReadExternalNetData(back, [&](std::string& l) { return static_cast<bool>(std::getline(in, l)); }))
            << set;
        // The nets read back carry -1 for their D-codes, so the same is done to the first body
        // before the two are compared. The comparison is a plain bool, so a failure prints the
        // set's name and not two whole bodies.
        EXPECT_TRUE(WriteExternalNetData(back, true) == WithoutDCodes(body)) << set;
        if (std::string(set) == "eagle71-gerbonara") {
            // The file uses an alias for this name, so the net must be found under the full one
            // and not under "NNAME1".
            EXPECT_NE(Net("A_REALLY_LONG_NET_NAME"), nullptr);
            EXPECT_EQ(Net("NNAME1"), nullptr);
        }
        if (std::string(set) == "allegro-minnowboard-max") {
            // 27 not-connected 317 records and 389 327 records, each a pad.
            EXPECT_EQ(nets->notConnectedPads.size(), 416u);
            EXPECT_NE(Net("MPCIE_CLKREQ3_B"), nullptr);
            EXPECT_EQ(Net("m0000"), nullptr);
            // Looks through every item of the layer: the full name must occur on at least one and
            // the alias on none, as an item left with the alias would no longer belong to its net.
            bool onLayer = false, aliasOnLayer = false;
            CLayer* layer = ExNetLayer();
            ASSERT_NE(layer, nullptr);
            layer->ResetBrowser(true);
            while (CDbItem* item = layer->BrowseNext()) {
                onLayer = onLayer || item->GetNet() == StringId("MPCIE_CLKREQ3_B");
                aliasOnLayer = aliasOnLayer || item->GetNet() == StringId("m0000");
            }
            EXPECT_TRUE(onLayer);
            EXPECT_FALSE(aliasOnLayer);
        }
    }
}

// The nets a file names in its pad records, counted apart from the reader: "N/C" is no net, a
// blank name a net of its own line, an alias the net of its full name.
std::size_t IpcNamedNetCount(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::map<std::string, std::string> full;
    std::vector<std::string> names;
    std::string line;
    std::size_t blanks = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string code = line.substr(0, 3);
        if (line.rfind("P  NNAME", 0) == 0) {
            const std::string alias = IpcTrimmed(IpcColumns(line, 4, 13));
            const std::string name = IpcTrimmed(IpcColumns(line, 15, 72));
            full[alias] = name;
            // A record may name the net without the "NNAME" in front, so the rest of the alias
            // leads to the full name too: both "NNAME1" and "1" do. The alias has at least these
            // five characters, as the line was picked by them.
            full[alias.substr(5)] = name;
        } else if (code == "317" || code == "327" || code == "307") {
            const std::string net = IpcTrimmed(IpcColumns(line, 4, 17));
            if (net.empty())
                ++blanks;
            else if (net != "N/C")
                names.push_back(net);
        }
    }
    // Names are resolved after the whole file was read, so an alias line may also stand behind the
    // records that use it. The set then joins a net's alias and its full name into one.
    std::set<std::string> nets;
    for (const std::string& n : names)
        nets.insert(full.count(n) ? full[n] : n);
    return nets.size() + blanks;
}

TEST_F(Ipc356ImportTest, CadSystemFilesGiveTheNetsTheyNameAndNoNotConnectedNet)
{
    if (!fs::is_directory(SharedIpc()))
        GTEST_SKIP() << "no shared test data";
    MakeDesign(10);
    // Takes in whatever sets the folder holds, so a new one is tested without a change here.
    // Folders without an .ipc file are passed over.
    for (const auto& set : fs::directory_iterator(SharedIpc())) {
        const std::string path = FirstIpcFile(set.path());
        if (path.empty())
            continue;
        SCOPED_TRACE(path);
        if (HeadlessUiPort().PendingAnswers() == 0)
            HeadlessUiPort().PushAnswer(IdYes);
        ImportIPC356(*m_design, path, false);
        const CExternalNets* nets = GetExternalNets();
        ASSERT_NE(nets, nullptr);
        // The expected number comes from a separate, much simpler reading of the file, so a
        // mistake in the import's own handling of names does not cancel out.
        EXPECT_EQ(nets->Nets().size(), IpcNamedNetCount(path));
        for (const auto& net : nets->Nets())
            EXPECT_FALSE(IsIpcNotConnected(Name(net->name)));
    }
}

// Every pad record of the CAD systems' files gives its point the exposure of its mask code, the
// files without codes leave the default.
TEST_F(Ipc356ImportTest, CadSystemFilesGiveEachPointTheExposureOfItsMaskCode)
{
    if (!fs::is_directory(SharedIpc()))
        GTEST_SKIP() << "no shared test data";
    MakeDesign(10);
    for (const auto& set : fs::directory_iterator(SharedIpc())) {
        const std::string path = FirstIpcFile(set.path());
        // ReadIpcErrors simply returns a file's text, here the netlist itself. Other variants are
        // passed over, as the columns read below are those of 356A.
        if (path.empty() || DetectIpc356Variant(ReadIpcErrors(path)) != Ipc356Variant::A)
            continue;
        SCOPED_TRACE(path);
        // Number of pad records by exposure. Points are not matched one by one; the import must
        // give the same number for each exposure.
        std::map<int, std::size_t> expected;
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string code = line.substr(0, 3);
            // Records of no net give no point, so they may not count here either.
            if ((code != "317" && code != "327") || IsIpcNotConnected(IpcTrimmed(IpcColumns(line, 4, 17))))
                continue;
            // "S" and the digit at columns 73-74, or one column early.
            int exposure = 4;
            // Indices 72 and 71 are columns 73 and 72, and the usual place goes first. "S2" gives
            // 3, and a line too short for either place keeps 4.
            for (const std::size_t at : {72u, 71u})
                if (line.size() > at + 1 && line[at] == 'S' && line[at + 1] >= '0' && line[at + 1] <= '3') {
                    exposure = line[at + 1] - '0' + 1;
                    break;
                }
            ++expected[exposure];
        }
        if (HeadlessUiPort().PendingAnswers() == 0)
            HeadlessUiPort().PushAnswer(IdYes);
        ImportIPC356(*m_design, path, false);
        const CExternalNets* nets = GetExternalNets();
        ASSERT_NE(nets, nullptr);
        std::map<int, std::size_t> got;
        for (const auto& net : nets->Nets())
            for (const auto& p : net->points)
                ++got[p->GetExposure()];
        EXPECT_EQ(got, expected);
        if (set.path().filename() == "allegro-minnowboard-max") {
            // It holds every code: open, top covered, bottom covered, both.
            EXPECT_EQ(got.size(), 4u);
            // Exposure 2 stands for the code S1.
            EXPECT_EQ(got[2], 1933u);
        }
    }
}

// A netlist cut short (a copy that stopped: no 999) replaces the nets with what it holds, but the
// log says where it ends and the outcome says it was cut (a batch run ends with its own code); a
// whole one, also without its last line end, says nothing.
TEST_F(Ipc356ImportTest, ANetlistCutShortSaysWhereItEnds)
{
    const std::string second = IpcFeature("327", "B", "A01", 100, 0) + "\r\n";
    const std::string whole = IpcFeature("327", "A", "A01", 0, 0) + "\r\n" + second + "999\r\n";
    struct Case {
        std::string what;
        std::string text;
        bool cut;
    };
    std::vector<Case> cases = {
        {"whole", whole, false},
        {"without its last line end", whole.substr(0, whole.size() - 2), false},
        {"without its end record", whole.substr(0, whole.size() - 5), true},
        {"inside a record", whole.substr(0, whole.find(second) + 30), true},
    };
    const fs::path real = SharedIpc() / "eagle71-gerbonara/ipc-d-356.ipc";
    // Filled by the case "a real netlist" and used by the cut one after it, so these two must stay
    // in this order.
    std::size_t wholeNets = 0;
    // Without the shared data the test still runs with its own four texts.
    if (fs::is_regular_file(real)) {
        std::ifstream in(real, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        cases.push_back({"a real netlist", text, false});
        cases.push_back({"a real netlist cut at 50 %", text.substr(0, text.size() / 2), true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeDesign(2);
        ResetLogList();
        Ipc356ImportOutcome outcome;
        const std::string path = WriteFile(c.text);
        ImportIPC356(*m_design, path, false, &outcome);
        EXPECT_TRUE(outcome.replaced);
        EXPECT_GT(outcome.nets, 0);
        EXPECT_EQ(outcome.cutShort, c.cut);
        if (c.what == "a real netlist") {
            wholeNets = static_cast<std::size_t>(outcome.nets);
        } else if (c.what == "a real netlist cut at 50 %") {
            EXPECT_LT(static_cast<std::size_t>(outcome.nets), wholeNets);
        }
        // Counts line ends, plus one for a last line without its own. "Without its end record" has
        // two line ends and gives 2; "inside a record" has one and an unfinished line, also 2. The
        // text must not be empty, as its last character is read.
        const auto lines = std::count(c.text.begin(), c.text.end(), '\n') + (c.text.back() != '\n' ? 1 : 0);
        const std::string said = "\"" + path + "\" ends at line " + std::to_string(lines) +
            " without its end record (999): the rest of the netlist is missing.";
        EXPECT_EQ(IpcLogHas(said), c.cut) << said;
        // The exact message holds a line number, so its absence alone would not show that a whole
        // file says nothing. This looks for the wording with any number.
        bool anyCut = false;
        for (const tagBXLOG& e : LogEntries())
            anyCut = anyCut || e.text.find("without its end record") != std::string::npos;
        EXPECT_EQ(anyCut, c.cut);
    }
}

}  // namespace
