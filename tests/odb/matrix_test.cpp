// The job flow: matrix, steps, step headers and step-repeat, and the domains a read appends.
#include "OdbTestSupport.h"

#include <cctype>

#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbMatrix.h"
#include "platform/Paths.h"
#include "pxdb/PropNumbers.h"

using namespace odbtest;
using quenby::COdbManager;
using quenby::COdbMatrixParser;

namespace {

// Writes small ODB++ jobs as text and checks what the importer makes of them, at two depths. Read
// feeds a matrix text straight to the parser, so a test can look at single layer and step records,
// while ParseODBFile runs a whole import from the files under job and fills a list of domains.
// Tests look for messages in a domain's log when the import yields a domain, and in shown when it
// does not. The last tests use COdbManager alone, for job names and D-codes.
std::string Step(int col, const char* name)
{
    return "STEP {\nCOL=" + std::to_string(col) + "\nNAME=" + name + "\n}\n";
}
// ROW and NAME come before rest, so a ROW passed in rest is a second one. The closing brace
// follows rest directly, so a rest that is not empty must end with a newline.
std::string Layer(int row, const char* name, const char* rest)
{
    return "LAYER {\nROW=" + std::to_string(row) + "\nNAME=" + name + "\n" + rest + "}\n";
}

// Returns -1 both when the domain has no host info and when the property can't be read, so a
// comparison with a real value fails instead of crashing.
int HostFormat(pxdb::CPcbDomain* d)
{
    pxdb::VARIABLE v;
    if (!d->GetHostInfo() || !d->GetHostInfo()->Do(pxdb::DoAction::Get, *pxdb::PropIdOfNumber(75), v))
        return -1;
    return (int)v.i;
}

// Walks the placeable objects and returns the first that is a CPanel, or null when there is none;
// callers assert on that before using it.
pxdb::CPanel* PanelOf(pxdb::CPcbDomain* d)
{
    pxdb::CLinearFilter f(d, pxdb::DBC_PLACEABLE);
    for (f.Rewind(); ++f;)
        if (auto* p = dynamic_cast<pxdb::CPanel*>(f.Get()))
            return p;
    return nullptr;
}

class MatrixTest : public OdbTest {
protected:
    Job job;
    // Reads a matrix text into the parser (messages into the manager).
    struct Read {
        // The manager must be declared before the parser: members are built in declaration order,
        // and the parser is given the manager's address. They are destroyed in reverse, so the
        // parser goes first.
        COdbManager manager;
        COdbMatrixParser parser;
        bool componentFiles = false;
        bool ok;
        Read(const std::string& folder, const std::string& text) : manager(folder, true, true), parser(&manager, true)
        {
            // The buffer is loaded under the path the matrix file would have, and that path
            // appears in the messages. No matrix file needs to exist on disk, but step headers are
            // still looked for below folder.
            parser.LoadBuffer((folder + "/matrix/matrix").c_str(), text);
            ok = parser.ReadMatrix(componentFiles);
        }
    };
};

TEST_F(MatrixTest, NoMatrixFile)
{
    // Nothing has been written to the job, so the import ends before any domain exists and its
    // message can only be found in shown.
    Domains d;
    EXPECT_FALSE(ParseODBFile(d.list, job.Path().c_str(), nullptr, true, true, true));
    EXPECT_EQ(d.list.GetCount(), 0);
    EXPECT_EQ(shown, std::vector<std::string>{"'" + (job / "matrix/matrix") + "'. File not found."});
}

TEST_F(MatrixTest, NoSteps)
{
    job.Write("matrix/matrix", Layer(1, "top", "CONTEXT=BOARD\nTYPE=SIGNAL\n"));
    Domains d;
    EXPECT_TRUE(ParseODBFile(d.list, job.Path().c_str(), nullptr, true, true, true));
    ASSERT_EQ(d.Names(), std::vector<std::string>{"Empty"});
    EXPECT_EQ(LogOf(d.At(0)), std::vector<std::string>{"Warning: Design contains no steps. Nothing to import."});
    EXPECT_EQ(HostFormat(d.At(0)), 4);
}

TEST_F(MatrixTest, LayerRecords)
{
    // The ROW values are deliberately out of order. The parser keeps the records in file order and
    // numbers them from 0, so layer "a" with ROW=3 ends up at index 0 with row 0.
    Read r(job.Path(),
           Layer(3, "a", "TYPE=SIGNAL\nCONTEXT=BOARD\nPOLARITY=POSITIVE\n") +
               Layer(1, "b", "CONTEXT=BOARD\nTYPE=SIGNAL\n") +
               Layer(2, "c", "CONTEXT=BOARD\nTYPE=POWER_GROUND\nPOLARITY=POSITIVE\n") +
               Layer(4, "d", "CONTEXT=BOARD\nTYPE=MIXED\nFOO=1\n") + Layer(5, "e", "FOO=2\nTYPE=MASK\n"));
    ASSERT_TRUE(r.ok);
    const auto& l = r.parser.GetLayers();
    ASSERT_EQ(l.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l[(std::size_t)i]->row, i);
    // TYPE=SIGNAL before CONTEXT=BOARD is a misc layer; after it a signal layer.
    EXPECT_EQ(l[0]->type, 11);
    EXPECT_EQ(l[1]->type, 3);
    EXPECT_FALSE(l[0]->negative);
    // Layer "b" has no POLARITY field and reads as negative; a layer is positive here only where
    // the field says so, as in "a".
    EXPECT_TRUE(l[1]->negative);
    // The board signal layers b, c, d: top, neither, bottom.
    EXPECT_EQ(l[1]->side, 1);
    EXPECT_EQ(l[2]->side, 6);
    EXPECT_EQ(l[3]->side, 2);
    EXPECT_TRUE(r.componentFiles);
    EXPECT_EQ(r.manager.errorCount, 0);
    // Both "d" and "e" carry FOO, yet the message appears once, and it does not raise errorCount.
    EXPECT_EQ(CountOf(shown, "Syntax error. Unrecognized field 'FOO' in matrix layer."), 1);
}

TEST_F(MatrixTest, SingleSignalLayerIsTop)
{
    Read r(job.Path(), Layer(1, "a", "CONTEXT=BOARD\nTYPE=SIGNAL\n"));
    EXPECT_EQ(r.parser.GetLayers()[0]->side, 1);
}

// A mask, paste or silk layer whose name holds side words of both sides takes its side from its
// place: before the first signal layer top, after the last one bottom, between them none. A name
// with one side word keeps the name rule (no side here: the word decides later), wherever it sits.
TEST_F(MatrixTest, NamesOfBothSidesTakeTheSideOfTheirPlace)
{
    // The order of this table matters, as the position gives the row. The first SIGNAL entry,
    // "f_cu", and the last, "b_cu", are the bounds against which the other layers are placed.
    const struct {
        const char* name;
        const char* type;
        int side;
    } rows[] = {
        {"top_bot_paste", "SOLDER_PASTE", 1},
        {"arena_top-b_mask", "SOLDER_MASK", 1},  // its place, not its "b_"
        {"bottom_mask", "SOLDER_MASK", 6},  // one side word, before the copper: the name rule
        {"f_cu", "SIGNAL", 1},
        {"top_b_silk", "SILK_SCREEN", 6},  // between the signal layers
        {"b_cu", "SIGNAL", 2},
        {"arena_top_12-12-b_mask", "SOLDER_MASK", 2},
        {"arena_top_12-12-b_silkscreen", "SILK_SCREEN", 2},
        {"arena_top_12-12-f_silkscreen", "SILK_SCREEN", 6},  // "top" and "f_": one side
        {"top_mask", "SOLDER_MASK", 6},
        {"bottom_stop", "DOCUMENT", 6},  // no side of its own
    };
    std::string matrix;
    int row = 0;
    for (const auto& r : rows)
        matrix += Layer(++row, r.name, (std::string("CONTEXT=BOARD\nTYPE=") + r.type + "\n").c_str());
    // Rows are counted from 1 because ROW=0 is rejected as invalid, as
    // LayerRecordErrorsKeepTheLayer shows.
    Read read(job.Path(), matrix);
    ASSERT_TRUE(read.ok);
    const auto& l = read.parser.GetLayers();
    ASSERT_EQ(l.size(), std::size(rows));
    for (std::size_t i = 0; i < l.size(); ++i)
        EXPECT_EQ(l[i]->side, rows[i].side) << rows[i].name;
}

// With one signal layer it is both the first and the last.
TEST_F(MatrixTest, NamesOfBothSidesAroundTheOnlySignalLayer)
{
    // The mask before "cu" gets side 1 and the one after it side 2, although both names hold words
    // of both sides.
    Read r(job.Path(), Layer(1, "top_b_mask", "CONTEXT=BOARD\nTYPE=SOLDER_MASK\n") +
                           Layer(2, "cu", "CONTEXT=BOARD\nTYPE=SIGNAL\n") +
                           Layer(3, "bot_f_mask", "CONTEXT=BOARD\nTYPE=SOLDER_MASK\n"));
    ASSERT_TRUE(r.ok);
    const auto& l = r.parser.GetLayers();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0]->side, 1);
    EXPECT_EQ(l[2]->side, 2);
    // Without a signal layer the name rule alone is left.
    Read none(job.Path(), Layer(1, "top_b_mask", "CONTEXT=BOARD\nTYPE=SOLDER_MASK\n"));
    EXPECT_EQ(none.parser.GetLayers()[0]->side, 6);
}

TEST_F(MatrixTest, LayerRecordErrorsKeepTheLayer)
{
    // Three records begin, but two layers result. ROW=0 and the repeated ROW and NAME are reported
    // without losing their layers, while the record with no closing brace is not kept.
    Read r(job.Path(), Layer(0, "a", "") + Layer(2, "a", "ROW=3\n") + "LAYER {\nNAME=x\n");
    EXPECT_EQ(r.parser.GetLayers().size(), 2u);
    EXPECT_TRUE(Contains(shown, "ROW field missing or invalid in matrix layer."));
    EXPECT_TRUE(Contains(shown, "ROW field already specified in matrix layer."));
    EXPECT_TRUE(Contains(shown, "Redundant layer record."));
    EXPECT_TRUE(Contains(shown, "Expected end-of-record '}' not found."));
}

// A NAME with blanks (Altium's "DIMENSIONS TOP"/"DIMENSIONS BOTTOM") is the whole name, and the
// stack-up fields of newer matrices are read without a word; a name given twice is reported at
// its NAME line.
TEST_F(MatrixTest, NamesWithBlanksAndNewerFields)
{
    const char* newer = "DIELECTRIC_TYPE=NONE\nDIELECTRIC_NAME=\nFORM=RIGID\nCU_TOP=\nCU_BOTTOM=\nREF=\n";
    // The second name ends in a blank, which is trimmed, while the blank inside each name stays.
    // The empty values, such as CU_TOP=, must pass silently too.
    Read r(job.Path(),
           Layer(1, "DIMENSIONS TOP", (std::string("CONTEXT=MISC\nTYPE=DOCUMENT\n") + newer).c_str()) +
               Layer(2, "DIMENSIONS BOTTOM ", (std::string("CONTEXT=MISC\nTYPE=DOCUMENT\n") + newer).c_str()) +
               Layer(3, "top", (std::string("CONTEXT=BOARD\nTYPE=SIGNAL\n") + newer).c_str()));
    ASSERT_TRUE(r.ok);
    const auto& l = r.parser.GetLayers();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_STREQ(StringPtr(l[0]->name), "DIMENSIONS TOP");
    EXPECT_STREQ(StringPtr(l[1]->name), "DIMENSIONS BOTTOM");
    EXPECT_EQ(l[2]->type, 3);
    EXPECT_EQ(r.manager.errorCount, 0);
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);

    shown.clear();
    Read twice(job.Path(), Layer(1, "DIMENSIONS TOP", "OLD_NAME=x\n") + Layer(2, "DIMENSIONS TOP", "OLD_NAME=y\n"));
    EXPECT_EQ(twice.parser.GetLayers().size(), 2u);
    EXPECT_EQ(twice.manager.errorCount, 1);
    EXPECT_EQ(shown,
              std::vector<std::string>{
                  job /
                  "matrix/matrix: Error on line 8: Redundant layer record. NAME is the name of an earlier "
                  "layer. (near 'DIMENSIONS TOP')"});
}

// Names become folders of the job: one that leaves it is a parse error and reads nothing.
TEST_F(MatrixTest, NamesThatLeaveTheJob)
{
    for (const char* bad : {"..", "../x", "a/b", "a\\b", "\"a\tb\""}) {
        // Without clearing, the message left by an earlier name would satisfy the check for the
        // next one.
        shown.clear();
        Read r(job.Path(), Step(1, bad) + Layer(1, bad, ""));
        EXPECT_TRUE(Contains(shown, "Name is not usable as a file name.")) << bad;
        // The step and layer records themselves stay in their lists; only the name is left at 0,
        // the id of no string.
        EXPECT_EQ(r.parser.GetSteps()[0]->name, 0u) << bad;
        EXPECT_EQ(r.parser.GetLayers()[0]->name, 0u) << bad;
    }
}

TEST_F(MatrixTest, StepHeaderAndRepeats)
{
    // UNITS applies from its line onwards. X_DATUM=1 comes before it and is read in inches, giving
    // 2540000, while X_ORIGIN=1 comes after it and is read in millimetres, giving 100000. Moving
    // the UNITS line would change the expected values.
    job.Write("steps/panel/stephdr",
              "X_DATUM=1\nY_DATUM=0.5\nUNITS=MM\nX_ORIGIN=1\nTOP_ACTIVE=2\nSTEP-REPEAT {\n"
              "NAME=pcb\nX=1\nY=2\nDX=10\nDY=20\nNX=2\nNY=3\nANGLE=90\nFLIP=yes\nMIRROR=NO\n}\n"
              "ONLINE_DRC_NAME=x\nBOGUS=1\n");
    Read r(job.Path(), Step(1, "panel"));
    const auto& h = *r.parser.GetSteps()[0]->header;
    EXPECT_EQ(h.xDatum, 2540000);
    EXPECT_EQ(h.yDatum, 1270000);
    EXPECT_EQ(h.xOrigin, 100000);
    EXPECT_EQ(h.topActive, 200000);
    ASSERT_EQ(h.repeats.size(), 1u);
    const auto& sr = *h.repeats[0];
    EXPECT_EQ(sr.x, 100000);
    EXPECT_EQ(sr.dy, 2000000);
    EXPECT_EQ(sr.nx, 2);
    EXPECT_EQ(sr.ny, 3);
    // Angles are held in thousandths of a degree, so 90 becomes 90000.
    EXPECT_EQ(sr.angle, 90000);
    EXPECT_TRUE(sr.flip);
    EXPECT_FALSE(sr.mirror);
    // Warnings count nothing; the first step's header is read before its domain takes messages.
    EXPECT_EQ(r.manager.errorCount, 0);
    EXPECT_TRUE(Contains(shown, "Syntax error. Unrecognized field in STEPHDR."));
    // The part in brackets marks a step that has step-repeats; it is not the step's name again. In
    // ChooserAndHeadlessCancel the step "pcb", which has none, is listed without it.
    EXPECT_EQ(r.parser.ChooserEntries(), std::vector<std::string>{"panel [panel]"});
}

TEST_F(MatrixTest, PanelReadsEachRepeatedStepOnce)
{
    job.Write("matrix/matrix", Step(1, "panel") + Step(2, "pcb") + Step(3, "coupon") + Step(4, "other"));
    const std::string sr = "STEP-REPEAT {\nNAME=%s\nX=0\nY=0\nDX=1\nDY=1\nNX=1\nNY=1\nANGLE=0\nFLIP=NO\nMIRROR=NO\n}\n";
    auto block = [&](const char* n) {
        std::string s = sr;
        s.replace(s.find("%s"), 2, n);
        return s;
    };
    // "PCB" differs from "pcb" only in case and must not produce a second domain, and "nosuch" is
    // not in the matrix, so it produces none. The step "other" is in the matrix but nothing
    // repeats it, so it is not read.
    job.Write("steps/panel/stephdr", block("pcb") + block("coupon") + block("PCB") + block("nosuch"));
    // A cycle ends: coupon repeats the panel.
    job.Write("steps/coupon/stephdr", block("panel"));
    Domains d;
    EXPECT_TRUE(ParseODBFile(d.list, job.Path().c_str(), "panel", true, true, true));
    EXPECT_EQ(d.Names(), (std::vector<std::string>{"panel", "pcb", "coupon"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(HostFormat(d.At(i)), 4);
        ASSERT_NE(PanelOf(d.At(i)), nullptr);
    }
    pxdb::COdbStepHdr& hdr = PanelOf(d.At(0))->GetOdbStepHdr();
    // The header keeps all four records, including the duplicate and the unknown name; only the
    // reading of steps leaves those out.
    ASSERT_EQ(hdr.repeats.GetCount(), 4);
    EXPECT_STREQ(StringPtr((*hdr.repeats.GetFirst())->name), "pcb");
    EXPECT_EQ(PanelOf(d.At(1))->GetOdbStepHdr().repeats.GetCount(), 0);
    // Layers-only: no warning about the missing EDA data.
    EXPECT_FALSE(Contains(LogOf(d.At(1)), "EDA folder"));
}

TEST_F(MatrixTest, MissingEdaDataIsAWarning)
{
    job.Write("matrix/matrix", Step(1, "pcb"));
    Domains d;
    // The fourth argument is false here, so the EDA data is wanted, and its absence is logged
    // without failing the import. With a single step no chooser is needed, even though no step
    // name is given.
    EXPECT_TRUE(ParseODBFile(d.list, job.Path().c_str(), nullptr, false, true, true));
    EXPECT_TRUE(Contains(LogOf(d.At(0)), "Step \"pcb\": EDA folder and/or data file not found. No netlist to import."));
    EXPECT_TRUE(Contains(LogOf(d.At(0)), "'. File not found."));  // the profile, a warning
}

TEST_F(MatrixTest, ChooserAndHeadlessCancel)
{
    job.Write("matrix/matrix", Step(1, "pcb") + Step(2, "panel"));
    job.Write("steps/panel/stephdr", "STEP-REPEAT {\nNAME=pcb\n}\n");
    {
        Domains d;
        // With two steps, no name given and no chooser set, there is nobody to ask: the import
        // returns false and adds no domain.
        EXPECT_FALSE(ParseODBFile(d.list, job.Path().c_str(), nullptr, true, true, true));
        EXPECT_EQ(d.list.GetCount(), 0);
    }
    std::vector<std::string> seen;
    SetOdbStepChooser([&](const std::vector<std::string>& e) -> std::optional<int> {
        seen = e;
        // Index 1 picks "panel", whose step-repeat then brings in "pcb". That is why the domains
        // come out in the opposite order to the matrix.
        return 1;
    });
    Domains d;
    EXPECT_TRUE(ParseODBFile(d.list, job.Path().c_str(), nullptr, true, true, true));
    EXPECT_EQ(seen, (std::vector<std::string>{"pcb", "panel [panel]"}));
    EXPECT_EQ(d.Names(), (std::vector<std::string>{"panel", "pcb"}));

    TList<STRID> names;
    names.AddTail(StringId("a"));
    SetOdbStepChooser([](const std::vector<std::string>&) -> std::optional<int> { return std::nullopt; });
    // The chooser is asked even when the list has a single name, so its empty answer counts as a
    // cancel and gives 0.
    EXPECT_EQ(ChooseStep(names), 0u);
    SetOdbStepChooser([](const std::vector<std::string>&) -> std::optional<int> { return 0; });
    EXPECT_EQ(ChooseStep(names), StringId("a"));
}

TEST_F(MatrixTest, OneErrorFailsTheParseButKeepsTheDomains)
{
    job.Write("matrix/matrix", Step(1, "pcb") + Layer(1, "top", "") + Layer(2, "top", ""));
    Domains d;
    // A false result does not mean an empty list: two layers named "top" are an error, yet the
    // domain for "pcb" is there and holds the message in its log.
    EXPECT_FALSE(ParseODBFile(d.list, job.Path().c_str(), nullptr, true, true, true));
    EXPECT_EQ(d.Names(), std::vector<std::string>{"pcb"});
    EXPECT_TRUE(Contains(LogOf(d.At(0)), "Redundant layer record."));
}

TEST_F(MatrixTest, DrillLayerWithoutToolsFile)
{
    job.Write("matrix/matrix", Step(1, "pcb") + Layer(1, "drill", "CONTEXT=BOARD\nTYPE=DRILL\n"));
    job.Write("steps/pcb/layers/drill/features", "$0 r10\nP 0 0 0 P 0 0\n");
    // The manager and parser are driven by hand because the test inspects the parser's layerFiles
    // afterwards. The order is fixed: open the matrix, read it, then read the steps it lists.
    COdbManager m(job.Path(), true, true);
    COdbMatrixParser p(&m, true);
    ASSERT_TRUE(p.OpenFile((job / "matrix/matrix").c_str(), true));
    bool comp = false;
    ASSERT_TRUE(p.ReadMatrix(comp));
    Domains d;
    EXPECT_TRUE(p.ReadSteps(d.list, job.Path(), true, &comp, 0));
    const auto& files = p.GetSteps()[0]->layerFiles;
    ASSERT_GE(files.size(), 1u);
    ASSERT_NE(files[0], nullptr);
    EXPECT_EQ(files[0]->GetFeatureCount(), 1);
    ASSERT_NE(files[0]->GetDrillTools(), nullptr);
    // The pad's size became the layer's one tool.
    EXPECT_EQ(files[0]->GetDrillTools()->GetTools().size(), 1u);
    // The pad is written with tool number 0 and there is no tools file, so it must be pointed at
    // tool 1, the one made from its r10 symbol.
    EXPECT_EQ(files[0]->GetFeature(0)->dcode, 1u);
}

TEST_F(MatrixTest, StepList)
{
    job.Write("matrix/matrix", Step(1, "pcb") + Step(2, "panel"));
    TList<STRID> steps;
    steps.AddTail(StringId("before"));
    // The result is the length of the whole list, not the number of steps added: one entry already
    // there plus two steps gives 3. A job without a matrix gives 0, even though the list still
    // holds entries.
    EXPECT_EQ(GetODBStepList(job.Path().c_str(), steps), 3);
    EXPECT_EQ(GetODBStepList((job / "none").c_str(), steps), 0);
}

TEST_F(MatrixTest, JobName)
{
    // The name is the last part of the path in upper case, whether the separators are backslashes
    // or slashes, or there are none.
    EXPECT_STREQ(StringPtr(COdbManager("C:\\jobs\\board1", true, true).GetJobName()), "BOARD1");
    EXPECT_STREQ(StringPtr(COdbManager("/jobs/board1", true, true).GetJobName()), "BOARD1");
    EXPECT_STREQ(StringPtr(COdbManager("board1", true, true).GetJobName()), "BOARD1");
}

TEST_F(MatrixTest, JobNameOfAnUnpackedArchive)
{
    const std::string unpack = MakeOdbTempFolder();
    ASSERT_FALSE(unpack.empty());
    std::string own = NameOf(unpack);
    // GetJobName returns upper case, so the expected name is converted the same way. The cast to
    // unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : own)
        c = (char)std::toupper((unsigned char)c);
    // A folder not noted as holding an archive is named after itself.
    EXPECT_EQ(StringPtr(COdbManager(unpack, true, true).GetJobName()), own);
    NoteOdbArchive(unpack, "/data/2340080a_p2.tgz");
    // The job at the top takes the archive's name; a job folder inside keeps its own.
    EXPECT_STREQ(StringPtr(COdbManager(unpack, true, true).GetJobName()), "2340080A_P2");
    EXPECT_STREQ(StringPtr(COdbManager(unpack + "/inner", true, true).GetJobName()), "INNER");
    EXPECT_TRUE(DeleteDirectory(unpack.c_str(), true));
    // Deleting the folder also drops the note about its archive, so the same path goes back to its
    // own name.
    EXPECT_EQ(StringPtr(COdbManager(unpack, true, true).GetJobName()), own);
}

TEST_F(MatrixTest, DCodesOfRegisteredSymbols)
{
    COdbManager m(job.Path(), true, true);
    pxdb::CAperture a(StringId("a")), b(StringId("b")), c(StringId("c"));
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(50);
    // An aperture that already has a D-code keeps it, and it does not move the numbering: "a" gets
    // 10, "b" stays at 50 and "c" gets 11, not 51.
    b.Do(pxdb::DoAction::Set, pxdb::PropId::DCode, v);
    m.AddAperture(&a);
    m.AddAperture(&b);
    m.AddAperture(&c);
    EXPECT_EQ(a.GetDCode(), 10);
    EXPECT_EQ(b.GetDCode(), 50);
    EXPECT_EQ(c.GetDCode(), 11);
    EXPECT_EQ(m.FindAperture(StringId("b")), &b);
}

}  // namespace
