// The writer's frame, header, string table and tool tables, read back with the native reader.
#include <csignal>
#include <string>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/Log.h"
#include "io/native/DesignFile.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Bom.h"
#include "writer/WriterFixture.h"

using namespace kelvane;

// Checks the writer by comparing its text and by reading that text back. The whole-file tests
// build a pxdb::CPcbDomain, pass it to EmitBXD with a path from the fixture, load the result with
// ReadWholeFile and look for exact records; several then give the same text to ReadDesignText,
// which must answer 1. The smaller tests call single helpers, or fill a CEmitState and inspect its
// out buffer. Some tests replace process-wide state (the log sink, the bill callback, the file
// size limit) and put it back before they end. The bill test and its callbacks share the g_bom
// globals.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// The complete output for a domain with nothing in it, compared byte for byte, so a changed tab,
// blank or section order in the writer shows up here. The Created line and the DesignID hold only
// under the clock values set by the test that uses it.
const char* const kEmptyDesign =
    "$Header\n"
    "$Program\tBrindlex(tm) ODB++/PADS Importer 13.0\n"
    "\tVersion\t12.0\n"
    "\tCreated\tThu Dec 17 10:00:00 2026\n"
    "\tSourceFormat\tN/A\n"
    "$End\n"
    "$Environment\n"
    "\tSketchMode\tNo\n\tOverlayMode\tNo\n\tShowErrors\tNo\n\tViewComposites\tYes\n\tOrthoSnap\tNo\n"
    "\tSnapAngle\t45.0000\n\tActiveLayer\t1\n\tCurrentDcode\t10\n"
    "\tNetID\t\t0x0\n"
    "\tFlags\t\t0x0\n"
    "\tDesignID\t\t0x1000\n"
    "\tUniqID\t\t0x3710\n"
    "$End\n"
    "$Netlist\n"
    "\tDrillLayer\t-1\n"
    "$End\n"
    "$LayerSets\n$End\n"
    "$DrillLayerSets\n$End\n"
    "$Drill\n\tOutFile\tundefDrill.out\n\tRepFile\tundefDrill.rep\n\tLayer\t\t-1\n\tPreDrill\t0.250\n"
    "\tWindowMode\tNo\n$End\n"
    "$Mill\n\tTool\t0\n\tConvArcs\tYes\n\tCompensate\tNo\n\tSkipSlots\tYes\n\tMode\t\tAuto\n\tPlungeLength\t0.1000\n"
    "\tPlungeAngle\t0\n\tOverShoot\t0.0000\n\tDblPath\tNo\n\tPlunge\tred\n\tRetract\tred\n$End\n"
    "$EndHeader\n"
    "$NCToolTables\n"
    "\t$NCToolTable\n\t\t\"DrillTools\" Drill 0.000000 0.000000 0.000000 0 0 0 N\n\t$End\n"
    "\t$NCToolTable\n\t\t\"MillTools\" Both 0.000000 0.000000 0.000000 0 0 0 N\n\t$End\n"
    "$End\n"
    "$CustomApertureData\n$End\n"
    "$ApertureData\n9999\n# Dcode  Shape  Width  Height  Type  Rotation  Mirror  NegDrawMode Properties\n#\n$End\n"
    "$StringTable\n0\n$End\n"
    "$Blocks\n$End\n"
    "$LayerData\n$End\n"
    "$Dimensions\n0\n$End\n"
    "$Redlining\n$End\n"
    "$ConstructionLines\n0\n$End\n"
    "$NoteBalloons\n0\n$End\n";

}  // namespace

TEST_F(WriterTest, AnEmptyDomainIsTheWholeFrameAndOpensAsAnImport)
{
    // The fixed clock makes the text repeatable: the time gives the Created line, and 4096 is
    // 0x1000, the value on the DesignID line.
    m_clock.Set(CFixedClock::MakeTime(2026, 12, 17, 10, 0, 0), 4096);
    pxdb::CPcbDomain domain;
    const std::string path = Path("empty.prdx");
    ASSERT_TRUE(EmitBXD(&domain, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    EXPECT_EQ(text, kEmptyDesign);

    // As the import front ends hand it on: their log section and the closing line behind it.
    CLayerTable& back = NewTable();
    CDesignFileContext& ctx = NewContext(back);
    ASSERT_EQ(ReadDesignText(ctx, text + "$LogData\n$End\n"), 1);
    EXPECT_TRUE(ctx.IsImported());
}

TEST_F(WriterTest, LayersComeBackWithTheirNamesAndTheirNumbers)
{
    pxdb::CPcbDomain domain;
    AddLayer(domain, "Top copper", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    pxdb::CSingleLayer* gone = AddLayer(domain, "Empty notes", pxdb::LU_DOCUMENT, pxdb::SURF_NONE);
    // The property goes on a layer that has no content, which makes the writer leave that layer
    // out.
    AddProp(domain, *gone, "^DeleteOnEmpty", "");
    AddLayer(domain, "Odd \"name\" #1", pxdb::LU_SILKSCREEN, pxdb::SURF_NONE);
    const std::string path = Path("layers.prdx");
    ASSERT_TRUE(EmitBXD(&domain, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("$Layer\t1\n\tLyrName\tTop copper\n"), std::string::npos) << text;
    // Layer 2 is dropped, but its number is not given to the next layer: the third one is still
    // written as 3, so the numbers may have gaps.
    EXPECT_EQ(text.find("$Layer\t2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("$Layer\t3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tType\t\tTop\n\tFunction\t\t14\n\tSide\t\t1\n"), std::string::npos) << text;

    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
    bool top = false, odd = false;
    // The loop searches the first eight slots by name and skips null ones, so the test does not
    // depend on the slot the reader picks for a layer.
    for (int i = 0; i < 8; ++i)
        if (CLayer* l = back.GetLayer(i)) {
            top = top || l->LyrName == "Top copper";
            odd = odd || l->LyrName == "Odd \"name\" #1";
        }
    EXPECT_TRUE(top);
    EXPECT_TRUE(odd);
}

// With no side given, the writer has to choose one: three masks in a row become Top, Bot, Top.
TEST_F(WriterTest, SideLessMaskLayersAlternateFromTop)
{
    pxdb::CPcbDomain domain;
    for (int i = 0; i < 3; ++i)
        AddLayer(domain, "Solder resist", pxdb::LU_SOLDERMASK, pxdb::SURF_NONE);
    const std::string path = Path("masks.prdx");
    ASSERT_TRUE(EmitBXD(&domain, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    const std::size_t a = text.find("\tType\t\tMask Top\n");
    // Each search starts at the previous hit, which proves the order. If one search finds nothing,
    // its npos makes the later ones fail too, so the check of all three still holds.
    const std::size_t b = text.find("\tType\t\tMask Bot\n", a);
    const std::size_t c = text.find("\tType\t\tMask Top\n", b);
    EXPECT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos) << text;
    // The type is kept on the layer for the later sections.
    const pxdb::CUserProp* type = FindUserProp(domain.GetLayer(2), "LAYER_TYPE");
    // Layer 2 is the second mask, hence "Mask Bot". The property is found on the source domain, so
    // EmitBXD changes the domain it is given.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(Str(type->GetValue()), "Mask Bot");
}

TEST_F(WriterTest, NumbersFollowNoLocale)
{
    // Four significant digits, not four decimals: 1.23456 becomes 1.235. Trailing zeros are
    // dropped.
    EXPECT_EQ(FloatText4(1.23456), "1.235");
    EXPECT_EQ(FloatText4(0), "0");
    EXPECT_EQ(FloatText4(-0.5), "-0.5");
    // Negative values are written as 32-bit two's complement: 2^32 - 30000 is ffff8ad0. Positive
    // ones get no leading zeros.
    EXPECT_EQ(HexText32(-30000), "ffff8ad0");
    EXPECT_EQ(HexText32(30000), "7530");
}

TEST_F(WriterTest, SideAndFileNameRules)
{
    // Expected side: 1 is top, 2 is bottom, 0 is undecided. The rows fix the corner cases: a name
    // with both words counts as top, "ROBOT" counts as bottom because of its ending, and
    // "Notebook" has no side.
    const struct {
        const char* name;
        int side;
    } sides[] = {{"bottom", 2}, {"SMT_TOP", 1},         {"SSB", 2},      {"", 0}, {"Notebook", 0},
                 {"ROBOT", 2},  {"Bottom Top Silk", 1}, {"SECONDARY", 2}};
    for (const auto& s : sides)
        EXPECT_EQ(GetImpliedSide(s.name), s.side) << s.name;
    EXPECT_EQ(GetImpliedSide(nullptr), 0);

    // Each illegal character becomes one underscore and runs are not merged, so ">:" gives two.
    // Blanks and dots stay.
    std::string name = "a/b<c>:d";
    FixIllegalFileNameChars(name);
    EXPECT_EQ(name, "a_b_c__d");
    name = "x y.z|*?\\\"";
    FixIllegalFileNameChars(name);
    EXPECT_EQ(name, "x y.z_____");

    // The two flags carry the state from call to call, which is why equal arguments give true,
    // false, true. After the reset, a first argument of 2 answers false and the undecided call
    // behind it gets top.
    bool top = false, bottom = false;
    EXPECT_TRUE(TreatAsTop(0, 0, top, bottom));
    EXPECT_FALSE(TreatAsTop(0, 0, top, bottom));
    EXPECT_TRUE(TreatAsTop(0, 0, top, bottom));
    top = bottom = false;
    EXPECT_FALSE(TreatAsTop(2, 0, top, bottom));
    EXPECT_TRUE(TreatAsTop(0, 0, top, bottom));

    // The whole type name decides, not a word in it: "Top" is electrical, "Mask Top" and "Paste
    // Top" are not. An empty name is not electrical.
    const struct {
        const char* type;
        bool electrical;
    } types[] = {{"Top", true},       {"Bottom", true},     {"Both", true},   {"Border", false},   {"Drill", true},
                 {"Drawing", false},  {"Inner", true},      {"Mill", true},   {"Mask Top", false}, {"Plane Pos", true},
                 {"Plane Neg", true}, {"Paste Top", false}, {"Other", false}, {"", false}};
    for (const auto& t : types)
        EXPECT_EQ(IsElectricalTypeName(t.type), t.electrical) << t.type;
}

TEST_F(WriterTest, StringTableIsSortedQuotedAndLookedUp)
{
    CEmitState st;
    st.names.Append("U1:1");
    st.names.Append("GND");
    WriteStringTable(st);
    EXPECT_EQ(st.out.Text(), "$StringTable\n2\n\"GND\"\n\"U1:1\"\n$End\n");
    // Lookups follow the write and give the 1-based position in the sorted table: GND was added
    // second but is number 1. An unknown name gives -1.
    EXPECT_EQ(st.names.IndexOf("GND"), 1);
    EXPECT_EQ(st.names.IndexOf("U1:1"), 2);
    EXPECT_EQ(st.names.IndexOf("VCC"), -1);

    // Register drops a repeated name, so four calls leave three entries. The order is by character
    // code, which puts "Z" before "a". Quotes get a backslash and a line end becomes \x0a, so each
    // entry stays on one line.
    CEmitState other;
    other.names.Register("a");
    other.names.Register("Z");
    other.names.Register("a");
    other.names.Register("say \"hi\"\nnow");
    WriteStringTable(other);
    EXPECT_EQ(other.out.Text(), "$StringTable\n3\n\"Z\"\n\"a\"\n\"say \\\"hi\\\"\\x0anow\"\n$End\n");

    CEmitState empty;
    WriteStringTable(empty);
    EXPECT_EQ(empty.names.IndexOf("GND"), -1);
}

TEST_F(WriterTest, NamesWithQuotesAndLineEndsComeBackEqual)
{
    pxdb::CPcbDomain domain;
    // The property sits on the domain itself. In its P record the apostrophe is escaped as well as
    // the quotes and the line end.
    AddProp(domain, domain, "Design \"note\"", "two\nlines, it's");
    AddLayer(domain, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    const std::string path = Path("quoted.prdx");
    ASSERT_TRUE(EmitBXD(&domain, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("P S \"Design \\\"note\\\"\" \"two\\x0alines, it\\'s\"\n"), std::string::npos) << text;
    CLayerTable& back = NewTable();
    EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
}

TEST_F(WriterTest, ToolRecordsAndTables)
{
    // Tool letters run in blocks of 26: 1 is A, 27 is AA, 53 is A1. The next block starts with A2
    // at 79, so 99, twenty further on, is U2. From 100 the letter is only a question mark.
    EXPECT_NE(ToolRecord(27, false, true, 100, 0, 0, 0).find("\"green\" \"AA\""), std::string::npos);
    EXPECT_NE(ToolRecord(13, false, true, 100, 0, 0, 0).find("\"blue\""), std::string::npos);
    EXPECT_NE(ToolRecord(100, false, true, 100, 0, 0, 0).find("\"?\""), std::string::npos);
    EXPECT_NE(ToolRecord(53, false, true, 100, 0, 0, 0).find("\"A1\""), std::string::npos);
    EXPECT_NE(ToolRecord(99, false, true, 100, 0, 0, 0).find("\"U2\""), std::string::npos);
    // The sizes are hexadecimal: 30000 is 7530, 25000 is 61a8, 5000 is 1388. The finished size
    // follows the closing quote of the letter with no blank between; the expected text keeps that
    // exactly.
    EXPECT_EQ(ToolRecord(1, false, false, 30000, 25000, 5000, 0),
              "\t\tT1 Drill  NonPlated 7530 0.000000 0.000000 0.000000 0 0 0 0 0 7530 0 -1 -1 0 -1 \"green\" "
              "\"A\"61a8 1388 0\n");

    pxdb::CPcbDomain domain;
    for (int n = 1; n <= 4; ++n)
        AddTool(domain, n, false, 1000 * n);
    CEmitState st;
    st.domain = &domain;
    // Mill sizes have no tool number of their own. They continue after the last drill tool, here
    // 4, so 20000 (4e20) becomes T5 and 50000 (c350) becomes T6.
    st.millSizes = {20000, 50000};
    WriteToolTables(st);
    const std::string& t = st.out.Text();
    const std::size_t mill = t.find("\"MillTools\"");
    ASSERT_NE(mill, std::string::npos);
    // The drill tools are repeated in the mill table; searching from its title skips their entries
    // in the drill table.
    EXPECT_NE(t.find("\t\tT4 Drill  Plated fa0", mill), std::string::npos) << t;
    EXPECT_NE(t.find("\t\tT5 Both  Plated 4e20 ", mill), std::string::npos) << t;
    EXPECT_NE(t.find("\t\tT6 Both  Plated c350 ", mill), std::string::npos) << t;
    // The first T5 in the whole text is the one in the mill table, so the drill table has none.
    EXPECT_EQ(t.find("T5", 0), t.find("T5", mill));
}

TEST_F(WriterTest, ToolTablesKeepEachToolsTolerancesInTheirPlaces)
{
    pxdb::CPcbDomain domain;
    // The last three values differ, so two fields written in swapped places would change the
    // expected tail.
    AddTool(domain, 1, false, 30000, 25000, 5000, 1000);
    AddTool(domain, 2, true, 40000, 38000, 0, 2000);
    CEmitState st;
    st.domain = &domain;
    WriteToolTables(st);
    const std::string& t = st.out.Text();
    // Finished size, then the maximum and the minimum tolerance, in both tables.
    for (const char* tail : {"\"A\"61a8 1388 3e8\n", "\"B\"9470 0 7d0\n"}) {
        const std::size_t first = t.find(tail);
        ASSERT_NE(first, std::string::npos) << tail << "\n" << t;
        // Searching from one past the first hit demands a second record, one for each table.
        EXPECT_NE(t.find(tail, first + 1), std::string::npos) << tail << "\n" << t;
    }
}

TEST_F(WriterTest, AFileThatCannotBeOpenedIsReportedAndKeepsNothing)
{
    pxdb::CPcbDomain domain;
    std::string logged;
    // The sink refers to the local string, so the old sink must be back before the test returns.
    // That is why the call in between uses EXPECT, which does not leave the function.
    LogSink old = SetLogSink([&](LOGENTRYTYPE, const std::string& text) { logged += text + "\n"; });
    EXPECT_FALSE(EmitBXD(&domain, Path("no/such/folder/x.prdx").c_str(), nullptr));
    SetLogSink(old);
    EXPECT_NE(logged.find("Failed to open output file."), std::string::npos) << logged;
    // A null domain or a null path is refused with false.
    EXPECT_FALSE(EmitBXD(nullptr, Path("x.prdx").c_str(), nullptr));
    EXPECT_FALSE(EmitBXD(&domain, nullptr, nullptr));
}

TEST_F(WriterTest, ARewriteReplacesTheOldFileWhole)
{
    const std::string path = Path("again.prdx");
    {
        std::ofstream old(path);
        old << "old content that is longer than nothing\n";
    }
    pxdb::CPcbDomain domain;
    ASSERT_TRUE(EmitBXD(&domain, path.c_str(), nullptr));
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the file begins with the header.
    EXPECT_EQ(ReadWholeFile(path).rfind("$Header\n", 0), 0u);
}

TEST_F(WriterTest, AWriteThatFailsPartWayReturnsFalseAndKeepsTheOldFile)
{
    const std::string path = Path("full.prdx");
    const std::string old = "$Header\nthe old design\n";
    {
        std::ofstream out(path);
        out << old;
    }
    pxdb::CPcbDomain domain;
    // The output must grow past the 8192 bytes allowed below, or no write would fail. The names
    // alone give about 4100 bytes; the other lines of each layer have to bring the rest.
    for (int i = 0; i < 100; ++i)
        AddLayer(domain, "A layer with a long name to fill the file", pxdb::LU_SIGNAL, pxdb::SURF_INTERNAL);
    // A file size limit stands for a full disk: writes past it fail.
    struct rlimit was {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    struct rlimit small = was;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 8192;
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit returns an
    // error instead, so this must come before the limit is set.
    void (*oldSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string logged;
    LogSink oldSink = SetLogSink([&](LOGENTRYTYPE, const std::string& text) { logged += text + "\n"; });
    // The result is kept and checked later, so that sink, limit and signal handler are restored
    // first, whatever the outcome. The checks then run without the limit.
    const bool ok = EmitBXD(&domain, path.c_str(), nullptr);
    SetLogSink(oldSink);
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_NE(logged.find("Failed to write output file"), std::string::npos) << logged;
}

TEST_F(WriterTest, PhysicalNetsOfIpc2581AreWrittenOnceThenDropped)
{
    pxdb::CPcbDomain domain;
    auto* host = new pxdb::CHostInfo;
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(6);
    // Format 6 is what makes the header say IPC-2581 in its SourceFormat line.
    ASSERT_TRUE(host->Do(pxdb::DoAction::Set, pxdb::PropId::HostFormat, v));
    pxdb::CPhyNetGroup group;
    group.name = StringId("Group \"A\"");
    group.optimised = true;
    pxdb::CPhyNet net;
    net.name = StringId("GND");
    pxdb::CPhyNetPoint p;
    // Negative and positive coordinates show the number format: -100 is written as ffffff9c and
    // 255 as ff.
    p.x = -100;
    p.y = 255;
    p.layerRef = StringId("TOP");
    p.exposure = 1;
    // The only flag set on the point, and so the only Y in its P record.
    p.via = true;
    net.points.push_back(p);
    group.nets.push_back(net);
    host->AddPhyNetGroup(group);
    domain.SetHostInfo(host);
    const std::string path = Path("phy.prdx");
    ASSERT_TRUE(EmitBXD(&domain, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("\tSourceFormat\tIPC-2581\n"), std::string::npos);
    EXPECT_NE(text.find("$NoteBalloons\n0\n$End\n$PhyNetData \"Group \\\"A\\\"\" Y\nN \"GND\"\n"
                        "P ffffff9c ff Rectangle 0 0 \"TOP\" \" \" \" \" \" \" 1 N Y N N 0 0 0\n$End\n"),
              std::string::npos)
        << text;
    // Writing empties the groups in the host info, so a second write of the same domain would have
    // no physical nets left.
    EXPECT_TRUE(host->GetPhyNetGroups().empty());
    CLayerTable& back = NewTable();
    CDesignFileContext& ctx = NewContext(back);
    ASSERT_EQ(ReadDesignText(ctx, text + "$LogData\n$End\n"), 1);
    // The section is kept as it came until the program reads physical nets.
    EXPECT_NE(DesignFileText(ctx).find("$PhyNetData \"Group \\\"A\\\"\" Y\nN \"GND\"\n"), std::string::npos)
        << DesignFileText(ctx);
    // The groups are already gone here, and the second call passes null; both calls only have to
    // return.
    DestroyPhyNetData(&domain);
    DestroyPhyNetData(nullptr);
}

namespace {

// The callback's parameters have no room for a test's own data, so these globals connect the two:
// the test sets g_bomTarget before the write, and the callback fills in the others.
std::string g_bomPath;
std::string g_bomTarget;
bool g_bomTargetExisted = false;
std::string g_bomTargetText;

// Notes where it was called and what the target held then, and appends a section.
bool RecordingBomCallback(const char* path, pxdb::CBom* bom, bool append)
{
    g_bomPath = path;
    g_bomTargetExisted = std::ifstream(g_bomTarget).good();
    g_bomTargetText = ReadWholeFile(g_bomTarget);
    // Answers false unless the writer asked for appending and passed a bill, so a successful write
    // proves both. The temporary stream closes at the end of this statement, so the section is in
    // the file before the writer goes on.
    return append && bom && static_cast<bool>(std::ofstream(path, std::ios::app) << "$EmbeddedXML\n<x/>\n$End\n");
}

bool FailingBomCallback(const char*, pxdb::CBom*, bool) { return false; }

}  // namespace

// The bill goes into the design file before it takes the target's place: the callback writes a
// scratch file beside it, which is gone afterwards; a failing callback fails the write and the old
// file stays.
TEST_F(WriterTest, TheBillIsWrittenIntoTheFileBeforeItReplacesTheTarget)
{
    pxdb::CPcbDomain domain;
    domain.AddBom(new pxdb::CBom(StringId("b")));
    g_bomTarget = Path("bom.prdx");
    {
        std::ofstream(g_bomTarget, std::ios::binary) << "old\n";
    }
    SetWriteBomDataCallback(RecordingBomCallback);
    ASSERT_TRUE(EmitBXD(&domain, g_bomTarget.c_str(), nullptr));
    const std::string text = ReadWholeFile(g_bomTarget);
    // The bill's section is the last one, directly behind the note balloons.
    EXPECT_TRUE(text.ends_with("$NoteBalloons\n0\n$End\n$EmbeddedXML\n<x/>\n$End\n")) << text;
    EXPECT_NE(g_bomPath, g_bomTarget);
    EXPECT_EQ(g_bomPath.substr(0, g_bomPath.rfind('/')), g_bomTarget.substr(0, g_bomTarget.rfind('/')));
    EXPECT_FALSE(std::ifstream(g_bomPath).good()) << g_bomPath;
    // The target was still the old file while the bill was written.
    EXPECT_TRUE(g_bomTargetExisted);
    EXPECT_EQ(g_bomTargetText, "old\n");

    SetWriteBomDataCallback(FailingBomCallback);
    EXPECT_FALSE(EmitBXD(&domain, g_bomTarget.c_str(), nullptr));
    // The text of the first, successful write now plays the old file, and the failed write must
    // leave it as it was.
    EXPECT_EQ(ReadWholeFile(g_bomTarget), text);
    SetWriteBomDataCallback(nullptr);

    // No callback, no bill.
    ASSERT_TRUE(EmitBXD(&domain, g_bomTarget.c_str(), nullptr));
    // The domain still holds its bill; without a callback the write succeeds and leaves the
    // section out.
    EXPECT_EQ(ReadWholeFile(g_bomTarget).find("$EmbeddedXML"), std::string::npos);
}
