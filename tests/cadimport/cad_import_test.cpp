// The CAD import frame and the PADS ASCII, GenCAD and ODB++(X) front ends, headless: the temporary
// design with its log, the open through the document's host, the naming, the log transfer, the
// aperture callbacks, the ODB++(X) test and the options dialogs.
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/import/cad/ApertureCallbacks.h"
#include "io/import/cad/CadImportSteps.h"
#include "io/import/cad/EdaImport.h"
#include "io/import/cad/ImportOptions.h"
#include "io/native/DesignFile.h"
#include "io/odb/read/OdbImport.h"
#include "io/odb/read/OdbJobArchive.h"
#include "io/odbx/read/OdbxImport.h"
#include "io/pads/PadsImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/gencad/Ambery.h"
#include "libs/odb/Quenby.h"
#include "libs/pads/Durnet.h"
#include "libs/writer/Kelvane.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/TextItem.h"
#include "native/DesignTableFixture.h"
#include "netlist/external/ExternalNets.h"
#include "odbimport/OdbSteps.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Props.h"

namespace {

// Takes whole board files through the import commands and checks the design that comes out. An
// import writes a temporary native design with its log lines at the end, and opening it goes
// through a registered host, here a small one that reads the file into the fixture's layer table.
// The open chain tests instead ask a format reader to recognise a file and to read it into a
// table. Dialogs are answered by callbacks or by answers queued beforehand. The host, current
// table, external nets, log, profile and clock are shared by the session, so tests set them before
// a call and release them afterwards.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string FixturePath() { return std::string(PRADELIX_TEST_DATA) + "/pads/board.asc"; }

// The document's side, as the program's is: the file read by the native reader into a table.
class CTestHost final : public IImportedDesignHost {
public:
    // Keeps a reference to the table, which must therefore outlive the host.
    explicit CTestHost(CLayerTable& table) : m_table(table) {}
    // Only a reader result of 1 counts as opened. The design name and the counter change after
    // that, so a failed read leaves both as they were.
    bool OpenDesignFile(const std::string& path) override
    {
        CDesignFileContext ctx(&m_table);
        ctx.padsImport = true;
        if (ReadDesignFile(ctx, path) != 1)
            return false;
        GetDesignEnv().DesignName = path;
        ++opens;
        return true;
    }
    // A free path comes back unchanged. Otherwise numbers from 2 upwards go before the extension
    // until a free name is found: with board.prdx taken, the result is board(2).prdx. The path
    // must contain a dot, as the text is split at the last one.
    std::string UniqueDesignPath(const std::string& path) override
    {
        if (!std::filesystem::exists(path))
            return path;
        const std::size_t dot = path.find_last_of('.');
        for (int n = 2;; ++n) {
            const std::string p = path.substr(0, dot) + "(" + std::to_string(n) + ")" + path.substr(dot);
            if (!std::filesystem::exists(p))
                return p;
        }
    }
    // Counts the designs opened successfully, so tests can tell an import that replaced the design
    // from one that did not.
    int opens = 0;

private:
    CLayerTable& m_table;
};

// Gives each test a temporary folder, an empty layer table and a host that opens designs into that
// table.
class CadImport : public DesignTableFixture {
protected:
    CadImport() : DesignTableFixture("edaimport") {}
    void SetUp() override
    {
        // The base class goes first, as the table and the host below are built on what it sets up.
        DesignTableFixture::SetUp();
        m_table = &NewTable();
        m_host = std::make_unique<CTestHost>(*m_table);
        // The import code is given a bare pointer; the fixture stays the owner of the host.
        SetImportedDesignHost(m_host.get());
    }
    void TearDown() override
    {
        // Taken back before the fixture object goes away, or the session would be left with a
        // pointer to a destroyed host.
        SetImportedDesignHost(nullptr);
        DesignTableFixture::TearDown();
    }
    // Tests import a copy because the design is named beside its source: board.asc in the
    // temporary folder becomes board.prdx there, and the test data folder stays as it is.
    std::string CopyFixture(const char* name)
    {
        const std::string path = m_folder / name;
        std::filesystem::copy_file(FixturePath(), path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }

public:
    // The free function that checks ODB++ round trips cannot reach protected members and goes
    // through these three. Note that Table() makes a new table on each call and does not return
    // m_table.
    CLayerTable& Table() { return NewTable(); }
    CDesignFileContext& Context(CLayerTable& table) { return NewContext(table); }
    const pxtest::TempFolder& Folder() const { return m_folder; }

protected:
    // The table the host reads into; the fixture holds the pointer and does not delete it.
    CLayerTable* m_table = nullptr;
    std::unique_ptr<CTestHost> m_host;
};

TEST_F(CadImport, PadsBoardOpensAsTheDesign)
{
    const std::string source = CopyFixture("board.asc");
    CImportPADSASCII importer(source, false);
    // Execute does both halves, writing the temporary design and opening it. Tests that need the
    // file in between call Import and OpenDesign themselves.
    ASSERT_TRUE(importer.Execute());
    EXPECT_EQ(m_host->opens, 1);
    // The temporary design is gone once Execute has opened it.
    EXPECT_FALSE(std::filesystem::exists(importer.TempPath()));
    EXPECT_EQ(GetDesignEnv().DesignName, m_folder / "board.prdx");
    // An imported design counts as changed from the start, as no file of that name has been saved
    // yet.
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    bool top = false, silk = false;
    // A layer position may hold no layer, so the pointer is tested before use.
    for (int i = 0; i < m_table->GetCount(); ++i)
        if (const CLayer* l = m_table->GetLayer(i)) {
            top |= l->LyrName == "Top";
            silk |= l->LyrName == "Silkscreen Top";
        }
    EXPECT_TRUE(top);
    EXPECT_TRUE(silk);
    EXPECT_FALSE(m_table->GetApertureList()->HasNoApertures());
    EXPECT_FALSE(m_table->GetPartBlocks().empty());
    // The reader's summary came in with the design.
    bool summary = false;
    for (const tagBXLOG& e : LogEntries())
        summary |= e.text == "No Errors found.";
    EXPECT_TRUE(summary);
}

// A board pcb-rnd wrote (tests/data/pads/README.md), imported whole: every pad on the copper and
// mask layers of its side and on the inner copper for through-hole pins, nothing on made-up layers,
// every drill hit on the drill layer.
TEST_F(CadImport, PcbRndPadsBoardPutsEveryPadOnItsOwnLayers)
{
    const std::string source = m_folder / "pcbrnd-tiny.asc";
    std::filesystem::copy_file(std::string(PRADELIX_TEST_DATA) + "/pads/pcbrnd-tiny.asc", source,
                               std::filesystem::copy_options::overwrite_existing);
    CImportPADSASCII importer(source, false);
    ASSERT_TRUE(importer.Execute());
    // Pad names by layer, drill hits by layer, and the nets found for each pad name on the outer
    // copper.
    std::map<std::string, std::vector<std::string>> pads;
    std::map<std::string, int> hits;
    std::map<std::string, std::set<uint64_t>> netsOf;
    for (int i = 0; i < m_table->GetCount(); ++i) {
        const CLayer* l = m_table->GetLayer(i);
        // The null test of the layer sits in the loop condition, so a position without a layer
        // runs no pass.
        for (int64_t k = 0; l && k < l->GetSlotCount(); ++k) {
            CItemSlot* slot = l->GetSlot(k);
            // A slot can be empty or hold an item that is no longer live; neither belongs to the
            // board.
            if (!slot || !slot->HasLiveItem())
                continue;
            const CDbItem* item = slot->item;
            // Counted before the filter below, which lets nothing but named flashes through.
            if (item->GetType() == ITEM_DRILL)
                ++hits[l->LyrName];
            if (item->GetType() != ITEM_FLASH || !item->GetUserData())
                continue;
            // The user data of a flash is a string id that names the pad as part and pin, such as
            // "J1:1".
            const std::string name = StringPtr(item->GetUserData());
            // rfind with position 0 tests the beginning of the name, so this leaves out the vias.
            if (name.rfind("VIA", 0) == 0)
                continue;
            pads[l->LyrName].push_back(name);
            // Nets are gathered for the two outer copper layers. A through-hole pad is met on
            // both, and the set stays at one net only if both flashes agree.
            if (l->LyrName == "top_copper" || l->LyrName == "bottom_copper")
                netsOf[name].insert(item->GetNet());
        }
    }
    // The order of the slots is not part of the check. Repeated names are kept, so a pad flashed
    // twice on one layer would fail the comparisons.
    for (auto& [layer, names] : pads)
        std::sort(names.begin(), names.end());
    using V = std::vector<std::string>;
    // J1 goes through the board and is expected on both sides and on the inner copper. R1 is a
    // part of the top and R2 one of the bottom.
    EXPECT_EQ(pads["top_copper"], (V{"J1:1", "J1:2", "R1:1", "R1:2"}));
    EXPECT_EQ(pads["bottom_copper"], (V{"J1:1", "J1:2", "R2:1", "R2:2"}));
    EXPECT_EQ(pads["Intern"], (V{"J1:1", "J1:2"}));
    EXPECT_EQ(pads["top_mask"], (V{"J1:1", "J1:2", "R1:1", "R1:2"}));
    EXPECT_EQ(pads["bottom_mask"], (V{"J1:1", "J1:2", "R2:1", "R2:2"}));
    // The through-hole pins of J1 get no paste on either side.
    EXPECT_EQ(pads["top_paste"], (V{"R1:1", "R1:2"}));
    EXPECT_EQ(pads["bottom_paste"], (V{"R2:1", "R2:2"}));
    // count inserts nothing into the map, so a sum of zero means that no pad was met on a layer of
    // either name.
    EXPECT_EQ(pads.count("Top") + pads.count("Bottom"), 0u);
    // Signal A joins J1.1 and R1.1 on both copper layers.
    ASSERT_EQ(netsOf["J1:1"].size(), 1u);
    // Reading the first net is possible because the set was just found to hold one; zero would
    // leave the pin without a net.
    EXPECT_NE(*netsOf["J1:1"].begin(), 0u);
    EXPECT_EQ(netsOf["R1:1"], netsOf["J1:1"]);
    EXPECT_NE(netsOf["J1:2"], netsOf["J1:1"]);
    // The two pins of J1 (pcb-rnd writes the board's via on no route, so the file places none).
    EXPECT_EQ(hits["Drill"], 2);
    // Together with the line above, this shows that no layer but Drill holds a hit.
    EXPECT_EQ(hits.size(), 1u);
    // The pad check above would miss made-up layers that hold no pads, so the layer names are
    // looked at as well.
    bool top = false, bottom = false;
    for (int i = 0; i < m_table->GetCount(); ++i)
        if (const CLayer* l = m_table->GetLayer(i)) {
            top |= l->LyrName == "Top";
            bottom |= l->LyrName == "Bottom";
        }
    EXPECT_FALSE(top || bottom);
}

// Command 1867's read: the board's nets become the external nets of the current design.
TEST_F(CadImport, PadsNetlistBecomesTheCurrentDesignsExternalNets)
{
    const std::string source = CopyFixture("board.asc");
    // External nets belong to the current design, so the table has to be made current before the
    // nets are read.
    SetCurrentLayerTable(m_table);
    CImportPADSASCII board(source, false);
    ASSERT_TRUE(board.Execute());
    // The second importer runs Import without opening, so the temporary design is still there for
    // ReadNetsFromDesign and the open board is not replaced.
    CImportPADSASCII nets(source, false);
    ASSERT_TRUE(nets.Import());
    EXPECT_TRUE(nets.ReadNetsFromDesign());
    ASSERT_TRUE(GetExternalNets());
    EXPECT_FALSE(GetExternalNets()->Nets().empty());
    EXPECT_EQ(GetExternalNets()->GetTable(), m_table);
    // The nets refer to the table and both outlast the test body, so the nets are deleted before
    // the table stops being current.
    DeleteExternalNets();
    SetCurrentLayerTable(nullptr);
}

TEST_F(CadImport, DesignNamedBesideAnExistingOne)
{
    const std::string source = CopyFixture("board.asc");
    // The stream is a temporary and closes at the end of this statement, so the file exists when
    // the import looks for a free name. What it holds does not matter.
    std::ofstream(m_folder / "board.prdx") << "taken";
    CImportPADSASCII importer(source, false);
    ASSERT_TRUE(importer.Execute());
    EXPECT_EQ(GetDesignEnv().DesignName, m_folder / "board(2).prdx");
}

TEST_F(CadImport, TemporaryDesignEndsWithTheLogOfItsDomain)
{
    const std::string source = CopyFixture("board.asc");
    CImportPADSASCII first(source, false);
    ASSERT_TRUE(first.Import());
    const std::string text = ReadFile(first.TempPath());
    const std::string tail = "$LogData\r\nNo Errors found.\r\n$End\r\n";
    // Asserted first, because the subtraction below would wrap around for a text shorter than the
    // tail.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Position 0 means that the path begins with the session folder.
    EXPECT_EQ(first.TempPath().find(SessionFolder()), 0u);

    // The same import after a session reset, on the fixed clock, writes the same file.
    ResetSession();
    // The reset puts the clock back, so the fixed clock has to be set again or the times in the
    // two files would differ.
    SetClock(&m_clock);
    CImportPADSASCII second(source, false);
    ASSERT_TRUE(second.Import());
    EXPECT_EQ(ReadFile(second.TempPath()), text);
}

// The import's log lines come in with the design, each with its type once: a reader's line that
// begins "Warning: " is a warning without it, the section itself keeps the line.
TEST_F(CadImport, LogLinesOfTheOpenedDesignShowTheirTypeOnce)
{
    const std::string source = CopyFixture("board.asc");
    CImportPADSASCII importer(source, false);
    // Import alone, so that the temporary file can be changed before OpenDesign reads it.
    ASSERT_TRUE(importer.Import());
    std::string text = ReadFile(importer.TempPath());
    const std::string section = "$LogData\r\nNo Errors found.\r\n";
    // Searches from the end, where the log section stands.
    const std::size_t at = text.rfind(section);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, section.size(),
                 "$LogData\r\nWarning: Missing pin feature for U7, pin 1, net CLK, subnet 1.\r\nNo Errors found.\r\n");
    // Written in binary mode to keep the CR LF line ends of the text exactly as they were read.
    std::ofstream(importer.TempPath(), std::ios::binary | std::ios::trunc) << text;
    ASSERT_TRUE(importer.OpenDesign());
    int missing = 0;
    for (const tagBXLOG& e : LogEntries())
        if (e.text.find("Missing pin feature for U7") != std::string::npos) {
            ++missing;
            EXPECT_EQ(e.text, "Missing pin feature for U7, pin 1, net CLK, subnet 1.");
            EXPECT_EQ(e.type, LOG_WARNING);
        }
    EXPECT_EQ(missing, 1);
}

TEST_F(CadImport, FailedParseShowsAndLogsImportFailed)
{
    const std::string source = m_folder / "bad.asc";
    // The first line is no PADS header, which is the error expected in the log below.
    std::ofstream(source) << "not a pads file\n";
    CImportPADSASCII importer(source, false);
    EXPECT_FALSE(importer.Execute());
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_FALSE(boxes.empty());
    // The last box is the final verdict; the reader's own reason is in the log and not in this
    // box.
    EXPECT_EQ(boxes.back().request.text, "Import Failed.");
    const auto log = LogEntries();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().text, "Import Failed.");
    EXPECT_EQ(log.back().type, LOG_WARNING);
    // The reader's own line came to the log as an error.
    bool reason = false;
    for (const tagBXLOG& e : log)
        reason |= e.type == LOG_ERROR && e.text == "Error on line 1: Expecting a header statement (!PADS ...).";
    EXPECT_TRUE(reason);
    // After a failed parse the host must not be asked to open anything, and the design in place
    // stays.
    EXPECT_EQ(m_host->opens, 0);
}

TEST_F(CadImport, LogLinesWithErrorAreErrors)
{
    pxdb::CPcbDomain domain;
    domain.AddLogEntry(StringId("Error on line 3: bad"));
    domain.AddLogEntry(StringId("an error in lower case"));
    // Copies the domain's lines to the log. The type depends on the spelling: "Error" makes an
    // error, while "error" in lower case leaves the line a warning.
    LogDomain(&domain);
    const auto log = LogEntries();
    ASSERT_GE(log.size(), 2u);
    // Counted from the end, as the log may hold lines from before this test's two.
    EXPECT_EQ(log[log.size() - 2].type, LOG_ERROR);
    EXPECT_EQ(log[log.size() - 1].type, LOG_WARNING);
}

// A reader's line that names its own type comes to the log with the type once ("Warning: Warning:
// Missing pin feature ..." was the fault); other lines come as they are.
TEST_F(CadImport, LogLinesThatNameTheirTypeShowItOnce)
{
    // A leading "Error: " or "Warning: " goes away only when it names the type the line gets.
    // "Warning: Error in symbol r12" becomes an error through its word "Error" and so keeps
    // "Warning: ", while "Warnings: 3" has no such prefix at all.
    struct Case {
        const char* line;
        LOGENTRYTYPE type;
        const char* logged;
    } cases[] = {
        {"Warning: Missing pin feature for U7, pin 1, net CLK, subnet 1.", LOG_WARNING,
         "Missing pin feature for U7, pin 1, net CLK, subnet 1."},
        {"Warning: Design contains no steps. Nothing to import.", LOG_WARNING,
         "Design contains no steps. Nothing to import."},
        {"Error: Unknown symbol r12", LOG_ERROR, "Unknown symbol r12"},
        {"Warning: Error in symbol r12", LOG_ERROR, "Warning: Error in symbol r12"},
        {"Warnings: 3", LOG_WARNING, "Warnings: 3"},
        {"Pad feature at 1.000000,2.000000 overrides U1", LOG_WARNING, "Pad feature at 1.000000,2.000000 overrides U1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new domain for each case, so that its first log entry is the line of this case.
        pxdb::CPcbDomain domain;
        domain.AddLogEntry(StringId(c.line));
        LogDomain(&domain);
        const auto log = LogEntries();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().text, c.logged);
        EXPECT_EQ(log.back().type, c.type);
        // The design's log section keeps the reader's own line.
        ASSERT_TRUE(domain.GetFirstLogEntry());
        EXPECT_STREQ(StringPtr(*domain.GetFirstLogEntry()), c.line);
    }
}

TEST_F(CadImport, CommandWithScriptedAnswers)
{
    const std::string source = CopyFixture("board.asc");
    // Queued before the command runs, which takes the answer where a user would pick a file.
    HeadlessUiPort().PushFileAnswer(source);
    int shown = 0;
    // The null path makes the command ask for a file. The callback stands in for the options
    // dialog, and returning true accepts it.
    const CadImportOutcome outcome = ImportPADS(nullptr, [&](CImportEdaDialogModel& d) {
        ++shown;
        EXPECT_EQ(d.Section(), "PADS ASCII");
        EXPECT_EQ(d.Title(), "Import PADS ASCII");
        d.SetAssign(false);
        return true;
    });
    EXPECT_TRUE(outcome.opened);
    EXPECT_EQ(shown, 1);
    // The default of 7 tells a stored 0 from an entry that was not written at all.
    EXPECT_EQ(ProfileGetInt("PADS ASCII", "Assign Nets External", 7), 0);

    // Cancelled file dialog: nothing.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    // An empty answer stands for a cancelled file dialog, and the command ends without opening a
    // design.
    EXPECT_FALSE(ImportPADS(nullptr, nullptr).opened);
}

TEST_F(CadImport, NetlistOnlyFileImportsWithoutParts)
{
    const std::string path =
        std::string(PRADELIX_SHARED_TESTDATA) + "/pads/dxdesigner-parallella-pararf-netlist/parallella-rf.asc";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    CImportPADSASCII importer(path, false);
    // Parts that are not placed do not fail the import; they show up as a warning in the log.
    ASSERT_TRUE(importer.Import());
    // Its 148 nets name pins of parts it does not place, and the log says so.
    bool counted = false;
    // Compares the beginning of the line, as a longer explanation follows the counts.
    for (const tagBXLOG& e : LogEntries())
        counted |= e.text.rfind("PADS ASCII: 148 of 148 nets name no pin of a placed part (", 0) == 0;
    EXPECT_TRUE(counted);
    // The nets are read back and converted to the design's external nets.
    EXPECT_TRUE(importer.ReadNetsFromDesign());
    // Reading the nets back leaves the temporary design in place.
    EXPECT_TRUE(std::filesystem::exists(importer.TempPath()));
}

// Nets that name no pin of a placed part (a netlist written for layout: parts without their part
// types and decals) connect nothing in the design: the log says how many, and says nothing when
// every net has its pins.
TEST_F(CadImport, PadsNetsWithoutPlacedPinsAreCounted)
{
    // U1 and C1 name types and decals that the file does not define, so neither part is placed and
    // the pins of XTALP and GND lead nowhere: 2 of 2 nets.
    const std::string netlist = m_folder / "netlist.asc";
    std::ofstream(netlist, std::ios::binary) << "!PADS-POWERPCB-V9.4-MILS!\r\n\r\n*PART*\r\nU1 AD9361@BGA144\r\n"
                                                "C1 CAP@C0805\r\n*CONNECTION*\r\n*SIGNAL* XTALP\r\nU1.1 C1.1\r\n"
                                                "*SIGNAL* GND\r\nU1.2 C1.2\r\n\r\n*END*\r\n";
    struct Case {
        std::string path;
        std::vector<std::string> counted;
    } cases[] = {
        {CopyFixture("board.asc"), {}},
        {netlist,
         {"PADS ASCII: 2 of 2 nets name no pin of a placed part (a part is placed only with its part type and "
          "decal in the file)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The log grows from case to case, so the lines from this position on are those of the
        // import below.
        const std::size_t before = LogEntries().size();
        CImportPADSASCII importer(c.path, false);
        ASSERT_TRUE(importer.Import());
        const auto log = LogEntries();
        std::vector<std::string> counted;
        for (std::size_t i = before; i < log.size(); ++i)
            if (log[i].text.rfind("PADS ASCII: ", 0) == 0) {
                counted.push_back(log[i].text);
                EXPECT_EQ(log[i].type, LOG_WARNING);
            }
        // For the board the expected list is empty, so this also checks that no such line is
        // logged when the nets have their pins.
        EXPECT_EQ(counted, c.counted);
    }
}

TEST_F(CadImport, FailuresArePassedOnAndExceptionsCaught)
{
    // The command's result is the import's, and an exception inside the import is reported, not
    // passed to the dispatcher.
    const std::string bad = m_folder / "bad.asc";
    std::ofstream(bad) << "nothing\n";
    // A path given to the command takes the place of the file dialog, so no answer is queued here.
    EXPECT_FALSE(ImportPADS(&bad, nullptr).opened);
    // The thrown exception must turn into a box with its message and a false result.
    EXPECT_FALSE(RunImportGuarded("PADS ASCII import", []() -> bool { throw CMallocException(); }));
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.text, "Memory allocation failure.");
}

TEST_F(CadImport, GenCADImportThatFailsShowsItsBox)
{
    // A pad stack naming a pad the file lacks ends the import.
    const std::string source = m_folder / "board.cad";
    std::ofstream(source) << "$HEADER\nGENCAD 1.4\nUNITS INCH\n$ENDHEADER\n$PADSTACKS\nPADSTACK PS 0\n"
                             "PAD NOPE TOP 0 0\n$ENDPADSTACKS\n";
    EXPECT_FALSE(ImportGenCAD(&source));
    bool box = false;
    // Any box with the text will do, since others may be shown along with it.
    for (const auto& b : HeadlessUiPort().Messages())
        box |= b.request.text == kImportFailedSeeLog;
    EXPECT_TRUE(box);
    bool failed = false;
    for (const tagBXLOG& e : LogEntries())
        failed |= e.text == "Import Failed." && e.type == LOG_WARNING;
    EXPECT_TRUE(failed);
    EXPECT_EQ(m_host->opens, 0);
}

TEST(ApertureCallbacks, ShapeNamesAndProperties)
{
    // Shape numbers run from 0 to 14, and both neighbours of that range give "Undefined".
    EXPECT_STREQ(GetApShapeName(-1), "Undefined");
    EXPECT_STREQ(GetApShapeName(15), "Undefined");
    EXPECT_STREQ(GetApShapeName(14), "Custom");
    EXPECT_STREQ(GetApShapeName(0), "Round");
    // Two char pointers are compared by address here, so the name must be the interned string
    // itself and not an equal copy.
    EXPECT_EQ(GetApShapeName(3), StringPtr(StringId("Oblong")));

    pxdb::CPcbDomain owner;
    // The objects made here are handed to the owner with AddObject, and the test deletes none of
    // them itself.
    auto* shape = new pxdb::CShape(StringId("S"));
    auto* poly = new pxdb::CPolygon;
    for (const TPt<int>& p : {TPt<int>(0, 0), TPt<int>(1000, 0), TPt<int>(1000, 500), TPt<int>(0, 500)}) {
        auto* c = new pxdb::CPolyCrn(p);
        poly->AddCorner(c);
        owner.AddObject(c);
    }
    shape->AddChild(poly);
    owner.AddObject(poly);
    owner.AddObject(shape);
    char* text = GetApProperties(shape);
    // Width and height in hexadecimal without a prefix: 1000 is 3e8 and 500 is 1f4.
    EXPECT_STREQ(text, "3e8 1f4");
    // The text comes from malloc and belongs to the caller. That holds for the empty text given
    // for a null shape too.
    std::free(text);
    char* none = GetApProperties(nullptr);
    EXPECT_STREQ(none, "");
    std::free(none);

    auto* round = new pxdb::CPrimitive(StringId("R"));
    owner.AddObject(round);
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(pxdb::CPrimitive::PS_CIRCLE);
    // Properties of a primitive are set through Do, with the value carried in a VARIABLE; the same
    // variable is used again for the width.
    round->Do(pxdb::DoAction::Set, pxdb::PropId::Shape, v);
    v = pxdb::VARIABLE::Int(25400);
    round->Do(pxdb::DoAction::Set, pxdb::PropId::Width, v);
    char* roundText = GetApProperties(round);
    ASSERT_NE(roundText, nullptr);
    EXPECT_NE(std::string(roundText), "");
    std::free(roundText);

    // The decimal digits name corners: 13 names two and gives 9, which is 8 + 1, and 1234 names
    // four and gives 15. With -1 all four are set as well.
    EXPECT_EQ(CornerMask(13), 9u);
    EXPECT_EQ(CornerMask(1234), 15u);
    EXPECT_EQ(CornerMask(-1), 15u);
}

TEST_F(CadImport, OdbxFilesAreRecognisedEarly)
{
    const std::string early = m_folder / "early.xml", late = m_folder / "late.xml";
    // The tag stands on the fourth line behind blanks and is found; in the other file it stands on
    // the eleventh and is not.
    std::ofstream(early) << "<?xml?>\n<a>\n<b>\n   <ODX>\n";
    std::ofstream(late) << "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n<ODX>\n";
    EXPECT_TRUE(IsODBXFile(early));
    EXPECT_FALSE(IsODBXFile(late));
    // A file that cannot be read is not recognised, and the test raises no error.
    EXPECT_FALSE(IsODBXFile(m_folder / "missing.xml"));
    const std::string sample =
        std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-parasdr-odbx/parasdr_odb++.xml";
    if (std::filesystem::exists(sample)) {
        EXPECT_TRUE(IsODBXFile(sample));
    }
}

TEST_F(CadImport, OdbxWithoutItsReaderFailsWithTheMessage)
{
    // The test holds only where the reader library is absent, so this is asserted before anything
    // else.
    ASSERT_FALSE(VannockAvailable());
    // OdbxImportPath gives a reference to the remembered path, so assigning to it chooses the
    // input.
    OdbxImportPath() = m_folder / "some.xml";
    const CadImportOutcome outcome = ImportODBX([](CImportODBXDialogModel&) { return true; });
    EXPECT_FALSE(outcome.opened);
    bool told = false;
    for (const auto& box : HeadlessUiPort().Messages())
        told |= box.request.text == kVannockMissing;
    EXPECT_TRUE(told);
}

TEST_F(CadImport, OptionsDialogRules)
{
    // The model reads its starting values from the profile, so the entry is written before the
    // model is built.
    ProfilePutInt("PADS ASCII", "Assign Nets External", 1);
    CImportEdaDialogModel pads;
    EXPECT_TRUE(pads.Assign());
    EXPECT_TRUE(pads.Generate());
    // Netlist compare is not built: it stays off until chosen.
    EXPECT_FALSE(pads.Compare());
    pads.SetCompare(true);
    pads.SetAssign(false);
    // Turning the assignment off clears the generate choice and disables it. The compare choice
    // keeps its value and is merely disabled.
    EXPECT_FALSE(pads.Generate());
    EXPECT_TRUE(pads.Compare());
    EXPECT_FALSE(pads.GenerateEnabled());
    EXPECT_FALSE(pads.CompareEnabled());
    EXPECT_STREQ(pads.AssignText(), "Assign Net Data to External Net Layer");
    ProfilePutInt("PADS ASCII", "Run NLC", 1);
    // A new model is needed to see the stored value, as the one above was built before the entry
    // changed.
    EXPECT_TRUE(CImportEdaDialogModel().Compare());

    CImportEdaDialogModel ipc("Import IPC-2581");
    EXPECT_EQ(ipc.Section(), "IPC-2581");
    EXPECT_TRUE(ipc.Assign());
    ipc.SetAssign(false);
    // For IPC-2581 the assignment is fixed on: turning it off has no effect and the control is
    // disabled.
    EXPECT_TRUE(ipc.Assign());
    EXPECT_FALSE(ipc.AssignEnabled());
    EXPECT_STREQ(ipc.AssignText(), "Assign PhyNet Data to External Net Layer");

    CImportODBXDialogModel odbx;
    EXPECT_EQ(odbx.Section(), "ODB++");
    odbx.SetAssign(true);
    EXPECT_TRUE(odbx.AssignEnabled());
    odbx.SetGraphicsOnly(true);
    // Graphics alone bring no nets, so the choice disables the three net options and clears the
    // assignment.
    EXPECT_FALSE(odbx.AssignEnabled());
    EXPECT_FALSE(odbx.GenerateEnabled());
    EXPECT_FALSE(odbx.CompareEnabled());
    EXPECT_FALSE(odbx.Assign());
    odbx.inputFile = "/x/y.xml";
    // Ok is what writes the choices out: the input path to the shared path and the graphics choice
    // to the profile.
    odbx.Ok();
    EXPECT_EQ(OdbxImportPath(), "/x/y.xml");
    EXPECT_EQ(ProfileGetInt("ODB++", "Import Graphics Only", 0), 1);
}

// Joins the log entries into one text, one to a line, for searching and for the messages of failed
// checks.
std::string LogText()
{
    std::string out;
    for (const tagBXLOG& e : LogEntries())
        out += e.text + "\n";
    return out;
}

TEST_F(CadImport, OdbOptionsDialogRules)
{
    // Without the option the older graphics-only entry decides.
    for (const auto& [graphicsOnly, option] : {std::pair{1, 2}, std::pair{0, 1}}) {
        // The older entry is turned into an option number: 1 becomes option 2, graphics only, and
        // 0 becomes option 1, EDA data.
        ProfilePutInt("ODB++", "Import Graphics Only", graphicsOnly);
        CImportODBDialogModel d;
        EXPECT_EQ(d.GetOption(), option) << graphicsOnly;
        EXPECT_EQ(d.Resource(), 525);
        EXPECT_EQ(d.Title(), "Import ODB++");
        EXPECT_EQ(d.Section(), "ODB++");
    }
    CImportODBDialogModel d;
    d.SetOption(CImportODBDialogModel::Cadnet);
    // The CADnet option forces the assignment on and locks it, yet leaves the generate choice
    // open.
    EXPECT_TRUE(d.Assign());
    EXPECT_FALSE(d.AssignEnabled());
    EXPECT_TRUE(d.GenerateEnabled());
    d.SetAssign(false);
    EXPECT_TRUE(d.Assign());
    d.SetGenerate(true);
    d.SetCompare(true);
    // Switching to graphics only clears the three choices at once, and the assignment cannot be
    // turned on again while that option stands.
    d.SetOption(CImportODBDialogModel::GraphicsOnly);
    EXPECT_FALSE(d.Assign());
    EXPECT_FALSE(d.Generate());
    EXPECT_FALSE(d.Compare());
    d.SetAssign(true);
    EXPECT_FALSE(d.Assign());
    d.SetOption(CImportODBDialogModel::EdaData);
    EXPECT_TRUE(d.AssignEnabled());
    d.SetAssign(true);
    EXPECT_TRUE(d.Assign());
    d.Ok();
    // The default of 99 differs from the valid options, so a 1 must have been stored by Ok.
    EXPECT_EQ(ProfileGetInt("ODB++", "Netlist Import Options", 99), 1);
    EXPECT_EQ(ProfileGetInt("ODB++", "Assign Nets External", 0), 1);
    // The stored option wins over the older entry.
    ProfilePutInt("ODB++", "Import Graphics Only", 1);
    // The older entry alone would give option 2, so a 1 shows that the newer entry was read.
    EXPECT_EQ(CImportODBDialogModel().GetOption(), 1);
}

std::string BuddyJob()
{
    return std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
}

TEST_F(CadImport, OdbJobCommandWithScriptedAnswers)
{
    const std::string job = BuddyJob();
    if (!FileExists(job))
        GTEST_SKIP() << "no " << job;
    // The netlist is attached to the current design, which must therefore be set before the
    // command runs.
    SetCurrentLayerTable(m_table);
    HeadlessUiPort().PushFileAnswer(job);
    int shown = 0;
    const CadImportOutcome outcome = ImportODBJob(nullptr, [&](CImportODBDialogModel& d) {
        ++shown;
        d.SetOption(CImportODBDialogModel::Cadnet);
        d.SetGenerate(false);
        return true;
    });
    EXPECT_TRUE(outcome.opened) << LogText();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m_host->opens, 1);
    // The CADnet option reads graphics only; the board step's netlist became the external nets.
    EXPECT_TRUE(m_table->GetPartBlocks().empty());
    // Asserted because the next line dereferences the result.
    ASSERT_TRUE(GetExternalNets());
    EXPECT_EQ(GetExternalNets()->Nets().size(), 1769u);
    EXPECT_NE(LogText().find("Begin Import ODB++"), std::string::npos);
    EXPECT_NE(LogText().find("End Import ODB++"), std::string::npos);
    DeleteExternalNets();

    // A cancelled options dialog reads nothing; so does a cancelled file dialog.
    HeadlessUiPort().PushFileAnswer(job);
    // False from the callback stands for a cancelled options dialog. The file answer is queued all
    // the same, as the file is asked for first.
    EXPECT_FALSE(ImportODBJob(nullptr, [](CImportODBDialogModel&) { return false; }).opened);
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(ImportODBJob(nullptr, nullptr).opened);
    // Still 1 from the first import, so neither cancelled command replaced the design.
    EXPECT_EQ(m_host->opens, 1);
}

TEST_F(CadImport, OdbMacroEntryAndEdaNetlistCommand)
{
    const std::string job = BuddyJob();
    if (!FileExists(job))
        GTEST_SKIP() << "no " << job;
    SetCurrentLayerTable(m_table);
    // The macro entry shows no dialogs and must refuse an empty path by its result.
    EXPECT_FALSE(ImportODBJobForMacro("", "", false, false, false, false));
    ASSERT_TRUE(ImportODBJobForMacro(job, "stp", true, false, false, true)) << LogText();
    ASSERT_TRUE(GetExternalNets());
    EXPECT_EQ(GetExternalNets()->Nets().size(), 1769u);
    // Deleted here, so that the nets checked further down can only come from the second command.
    DeleteExternalNets();
    // The EDA nets alone: external nets, the design not replaced.
    const int opens = m_host->opens;
    HeadlessUiPort().PushFileAnswer(job);
    EXPECT_TRUE(ImportODBEdaNetlist()) << LogText();
    EXPECT_EQ(m_host->opens, opens);
    // The EDA data's nets became the current design's external nets, as many as the CADnet netlist.
    ASSERT_TRUE(GetExternalNets()) << LogText();
    EXPECT_EQ(GetExternalNets()->Nets().size(), 1769u);
    // This command removes its temporary design itself, since no design is opened from it.
    EXPECT_FALSE(std::filesystem::exists(ImportTempPath(CImportODB::kTempName)));
    DeleteExternalNets();
}

// One job to check: the archive, the step to choose, and the number of part blocks expected after
// the design is reopened. A null step queues no answer.
struct OdbRoundTripJob {
    const char* archive;
    const char* step;  // the chooser's answer, for a job of several steps
    std::size_t parts;
};

// Each job opens, saves, reopens with the same layers and items and saves again equal but for the
// creation time.
void CheckOdbRoundTrips(CadImport& t, std::initializer_list<OdbRoundTripJob> jobs)
{
    // Drops the lines that contain "Created", as two saves of the same design may differ in their
    // time.
    auto withoutCreated = [](const std::string& text) {
        std::string out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find("Created") == std::string::npos)
                out += line + "\n";
        return out;
    };
    for (const OdbRoundTripJob& j : jobs) {
        SCOPED_TRACE(j.archive);
        const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/" + j.archive;
        if (!FileExists(path))
            GTEST_SKIP() << "no " << path;
        if (j.step) {
            // The chooser is answered by position, so the step's name is first turned into its
            // place in the list, and a step that is not found stops the check.
            const int entry = OdbStepEntry(path, j.step);
            ASSERT_GE(entry, 0);
            // Has to be queued before Read, which is where the chooser asks.
            HeadlessUiPort().PushListAnswer(std::vector<int>{entry});
        }
        std::unique_ptr<IFormatReader> reader = MakeOdbFormatReader();
        FileProbe probe;
        probe.path = path;
        // The probe has a path but no head, so the reader has to recognise the job from the file
        // itself.
        ASSERT_EQ(reader->Sniff(probe), SniffResult::Sure);
        CLayerTable& design = t.Table();
        ASSERT_TRUE(reader->Read(probe, design)) << LogText();
        const std::string a = t.Folder() / "a.prdx", b = t.Folder() / "b.prdx";
        ASSERT_TRUE(SaveDesignFile(t.Context(design), a));
        CLayerTable& back = t.Table();
        CDesignFileContext& ctx = t.Context(back);
        ASSERT_EQ(ReadDesignFile(ctx, a), 1);
        ctx.ReleaseLock(false);
        // Asserted, because the loop below walks both tables with one index.
        ASSERT_EQ(back.GetCount(), design.GetCount());
        for (int n = 0; n < design.GetCount(); ++n) {
            const CLayer* l = design.GetLayer(n);
            const CLayer* r = back.GetLayer(n);
            ASSERT_TRUE(l && r);
            EXPECT_STREQ(r->GetName(), l->GetName()) << n;
            EXPECT_EQ(r->CountItems(true, ITEM_LIST_END), l->CountItems(true, ITEM_LIST_END)) << l->GetName();
        }
        EXPECT_EQ(back.GetPartBlocks().size(), j.parts);
        ASSERT_TRUE(SaveDesignFile(t.Context(back), b));
        // Compared as a plain condition, so a difference is reported without printing both files
        // in full.
        EXPECT_TRUE(withoutCreated(ReadFile(a)) == withoutCreated(ReadFile(b)));
    }
}

TEST_F(CadImport, OdbJobOpensSavesAndReopensEqual)
{
    CheckOdbRoundTrips(*this, {{"odb/allegro-parallella-buddy/buddy_odb_rev1.zip", nullptr, 231}});
}

// Their symbols' graphics name drawing contexts of the job manager, which is gone when the design is
// written: the writer read freed contexts unless each domain has copies of its own.
TEST_F(CadImport, MoreOdbJobsOpenSaveAndReopenEqual)
{
    // The second job has several steps, of which EDIT is chosen; it carries no part blocks, so 0
    // is expected.
    CheckOdbRoundTrips(*this,
                       {{"odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", nullptr, 468},
                        {"odb/cam-export-jaseg-fab3000/2340080a_p2.tgz", "EDIT", 0}});
}

// The component layer's designators: each at its own part (not at twice its place), 35 mil high.
TEST_F(CadImport, OdbDesignatorsSitOnTheirParts)
{
    const std::string path = BuddyJob();
    if (!FileExists(path))
        GTEST_SKIP() << "no " << path;
    std::unique_ptr<IFormatReader> reader = MakeOdbFormatReader();
    FileProbe probe;
    probe.path = path;
    CLayerTable& design = Table();
    ASSERT_TRUE(reader->Read(probe, design)) << LogText();
    // Parts by designator, to find the one a text belongs to.
    std::map<std::string, const CPartBlock*> parts;
    for (const CPartBlock* p : design.GetPartBlocks())
        parts[p->GetRefDes()] = p;
    CLayer* top = nullptr;
    // The layer name is compared without regard to case.
    for (int n = 0; n < design.GetCount(); ++n)
        if (strcasecmp(design.GetLayer(n)->GetName(), "comp_+_top") == 0)
            top = design.GetLayer(n);
    ASSERT_NE(top, nullptr);
    int checked = 0;
    // The layer itself keeps the place of the browse, so it is reset before the first BrowseNext.
    top->ResetBrowser(false);
    for (CDbItem* item = top->BrowseNext(); item; item = top->BrowseNext()) {
        auto* text = dynamic_cast<CDbText*>(item);
        if (!text || text->GetLines().empty())
            continue;
        // Only texts whose first line is the designator of a part are checked; other texts on the
        // layer are passed over.
        const auto part = parts.find(text->GetLines()[0]);
        if (part == parts.end())
            continue;
        // 35 mil at 2540 units to the mil are 88900.
        EXPECT_EQ(text->GetHeight(), 88900) << part->first;
        // The text's left end lies half its length left of the part's middle; within an inch.
        const TPt<int> at = text->GetLocation(), of = part->second->Location;
        // One inch is 2540000 units. The subtraction is done in long long, as the difference of
        // two int coordinates could overflow.
        EXPECT_LT(std::abs((long long)at.x - of.x), 2540000LL) << part->first;
        EXPECT_LT(std::abs((long long)at.y - of.y), 2540000LL) << part->first;
        ++checked;
    }
    // Guards against a pass in which few or no texts matched a part.
    EXPECT_GT(checked, 50);
}

TEST_F(CadImport, OpenChainReadsPadsFiles)
{
    const std::string source = CopyFixture("board.asc");
    std::unique_ptr<IFormatReader> reader = MakePadsFormatReader();
    FileProbe probe;
    probe.path = source;
    // Sniff judges by the head alone, and must accept blank lines and blanks before the PADS
    // header.
    probe.head = "\r\n  !PADS-POWERPCB-V9.4-MILS\r\n";
    EXPECT_EQ(reader->Sniff(probe), SniffResult::Sure);
    FileProbe other;
    other.head = "G04 gerber*\n";
    EXPECT_EQ(reader->Sniff(other), SniffResult::No);
    // The reader fills the table it is given; no host and no design name are checked here.
    EXPECT_TRUE(reader->Read(probe, *m_table));
    EXPECT_FALSE(m_table->GetPartBlocks().empty());
}

TEST_F(CadImport, OpenChainReadsGenCADFiles)
{
    std::unique_ptr<IFormatReader> reader = MakeGenCADFormatReader();
    FileProbe probe;
    probe.head = "\r\n$HEADER\r\nGENCAD 1.4\r\n";
    EXPECT_EQ(reader->Sniff(probe), SniffResult::Sure);
    // Each head lacks something: the GENCAD line, the $HEADER line, or both in the expected
    // spelling. "$Header" in mixed case is not accepted.
    for (const char* head : {"$HEADER\nUNITS INCH\n", "GENCAD 1.4\n", "$Header\n$Program\tx\n"}) {
        FileProbe other;
        other.head = head;
        EXPECT_EQ(reader->Sniff(other), SniffResult::No) << head;
    }
    const std::string source = m_folder / "board.cad";
    // A small but complete board: one signal and one track width, joined by a route with a single
    // line.
    std::ofstream(source) << "$HEADER\nGENCAD 1.4\nUNITS INCH\n$ENDHEADER\n$SIGNALS\nSIGNAL N1\n$ENDSIGNALS\n"
                             "$TRACKS\nTRACK T 0.01\n$ENDTRACKS\n$ROUTES\nROUTE N1\nTRACK T\nLAYER TOP\n"
                             "LINE 0 0 1 0\n$ENDROUTES\n";
    probe.path = source;
    EXPECT_TRUE(reader->Read(probe, *m_table)) << LogText();
}

// The KiCad files of the shared test data (skipped where the folder is absent) open through the
// open chain, save as a design and open again to the same design.
TEST_F(CadImport, KiCadGenCADFilesOpenSaveAndReopenEqual)
{
    const std::string folder = std::string(PRADELIX_SHARED_TESTDATA) + "/gencad/kicad-via-kibot-tests";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no " << folder;
    // The save time differs, and so may the ids the native reader gives layers that came
    // without one.
    auto withoutCreated = [](const std::string& text) {
        std::string out;
        std::istringstream in(text);
        // Besides the creation time this drops the lines that start with a tab, ID and a tab,
        // which hold the layer ids.
        for (std::string line; std::getline(in, line);)
            if (line.find("Created") == std::string::npos && line.rfind("\tID\t", 0) != 0)
                out += line + "\n";
        return out;
    };
    for (const char* name : {"gencad-kicad5_1_7.cad", "gencad-kicad8_0_0.cad", "gencad-kicad9_0_1.cad"}) {
        SCOPED_TRACE(name);
        const std::string source = m_folder / name;
        std::filesystem::copy_file(folder + "/" + name, source, std::filesystem::copy_options::overwrite_existing);
        std::unique_ptr<IFormatReader> reader = MakeGenCADFormatReader();
        FileProbe probe;
        probe.path = source;
        // Sniff gets the first 512 bytes of the file; substr shortens that by itself for a smaller
        // file.
        probe.head = ReadFile(source).substr(0, 512);
        ASSERT_EQ(reader->Sniff(probe), SniffResult::Sure);
        CLayerTable& design = NewTable();
        ASSERT_TRUE(reader->Read(probe, design)) << LogText();
        const std::string a = m_folder / "a.prdx", b = m_folder / "b.prdx";
        ASSERT_TRUE(SaveDesignFile(NewContext(design), a));
        CLayerTable& back = NewTable();
        CDesignFileContext& ctx = NewContext(back);
        // Reading back into a second table makes the later save depend on what the file holds and
        // not on the imported table.
        ASSERT_EQ(ReadDesignFile(ctx, a), 1);
        ctx.ReleaseLock(false);
        ASSERT_TRUE(SaveDesignFile(NewContext(back), b));
        EXPECT_EQ(withoutCreated(ReadFile(a)), withoutCreated(ReadFile(b)));
    }
}

TEST_F(CadImport, GenCADImportsAfterASessionResetWriteTheSameFile)
{
    const std::string folder = std::string(PRADELIX_SHARED_TESTDATA) + "/gencad/kicad-via-kibot-tests";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no " << folder;
    const std::string source = folder + "/gencad-kicad9_0_1.cad";
    std::vector<std::string> written;
    for (int i = 0; i < 2; ++i) {
        // The same clock for both (after the reset, which puts the clock back): the writer takes
        // the design's id and its time from it.
        ResetSession();
        // Must follow the reset, which would otherwise put the clock back. A new clock with the
        // same start serves each pass.
        CFixedClock clock(CFixedClock::MakeTime(2026, 12, 17, 10, 0, 0));
        SetClock(&clock);
        TList<pxdb::CPcbDomain*> domains;
        ASSERT_TRUE(ParseGenCADFile(domains, source.c_str(), true));
        pxdb::CPcbDomain* domain = *domains.GetFirst();
        // The fixup belongs between parsing and writing, so the writer is given the finished
        // domain.
        domain->PostLoadFixup();
        const std::string temp = m_folder / "import.prdx";
        ASSERT_TRUE(EmitBXD(domain, temp.c_str(), &domains));
        // The list holds plain pointers and the test owns the domains. They are deleted after the
        // write, which still needs them.
        for (auto it = domains.GetFirst(); it; ++it)
            delete *it;
        written.push_back(ReadFile(temp));
        // The clock above ends with this pass, so the fixture's clock is put back before the
        // session could be left pointing at a destroyed one.
        SetClock(&m_clock);
    }
    // Two empty files would compare equal, so the first one is checked for content.
    EXPECT_FALSE(written[0].empty());
    EXPECT_EQ(written[0], written[1]);
}

}  // namespace
