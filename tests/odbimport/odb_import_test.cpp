// The open chain's ODB++ reader: a real job archive read into the design, nothing left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "core/Session.h"
#include "io/ReadLosses.h"
#include "io/import/cad/ApertureCallbacks.h"
#include "io/odb/read/CadnetNetlist.h"
#include "io/odb/read/OdbImport.h"
#include "io/odb/read/OdbJobArchive.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/odb/Quenby.h"
#include "libs/writer/Kelvane.h"
#include "model/DbItem.h"
#include "native/DesignTableFixture.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "pxdb/Domain.h"
#include "support/TempFolder.h"

namespace {

// Runs the ODB++ import through several entry points: the open chain's format reader, the job
// parser with the design writer, the CADnet import into external nets, and CImportODB with its
// temporary design file. The input is either a shared archive, whose absence skips the test, or a
// small job folder written on the spot. The tests touch state that outlives a single call, such as
// the session folder, the clock and the external nets, so they compare entry counts, put the clock
// back and delete the nets they loaded.
class OdbImport : public DesignTableFixture {
protected:
    OdbImport() : DesignTableFixture("odbimport") {}
};

// Counts files and folders at every depth below the session folder. Tests take the number before
// and after an import; an equal count means that nothing unpacked was left behind.
int CountSessionEntries()
{
    int n = 0;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: the loop just ends,
    // with 0 if the folder could not be opened at all.
    for (auto it = std::filesystem::recursive_directory_iterator(SessionFolder(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

TEST_F(OdbImport, OpenChainReadsAJobArchive)
{
    const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    if (!FileExists(path))
        GTEST_SKIP() << "no " << path;
    std::unique_ptr<IFormatReader> reader = MakeOdbFormatReader();
    FileProbe probe;
    probe.path = path;
    EXPECT_EQ(reader->Sniff(probe), SniffResult::Sure);
    FileProbe other;
    // This file is never created, so the reader has to turn down a path with nothing behind it.
    other.path = m_folder / "none.txt";
    EXPECT_EQ(reader->Sniff(other), SniffResult::No);
    // Taken after the sniffing, so the comparison at the end covers the read alone.
    const int before = CountSessionEntries();
    CLayerTable& table = NewTable();
    ASSERT_TRUE(reader->Read(probe, table));
    EXPECT_EQ(table.GetPartBlocks().size(), 231u);
    // The unpacked job and the temporary design are gone.
    EXPECT_EQ(CountSessionEntries(), before);
}

// The design written from a job, its lines with the writing time left out.
std::string WrittenDesign(const std::string& job, const std::string& path)
{
    // The design's identifiers come from the clock: both writes start at one tick.
    CFixedClock clock(CFixedClock::MakeTime(2026, 5, 4, 12, 34, 56), 4096);
    // The clock is a local object and SetClock gets its address, so it must be taken out again
    // before this function returns. That is why a failed parse or write falls through to the end
    // instead of returning early.
    SetClock(&clock);
    TList<pxdb::CPcbDomain*> domains;
    std::string out;
    if (ParseODBFile(domains, job.c_str(), nullptr, false, true, true) && domains.GetCount() >= 1) {
        pxdb::CPcbDomain* d = *domains.GetFirst();
        d->PostLoadFixup();
        SetApertureCallbacks();
        if (EmitBXD(d, path.c_str(), nullptr)) {
            std::ifstream in(path, std::ios::binary);
            // A line with "Created" in it is dropped whole; the others are joined again with a
            // newline each, so two results can be compared as plain strings.
            for (std::string line; std::getline(in, line);)
                if (line.find("Created") == std::string::npos)
                    out += line + "\n";
        }
    }
    // The list holds bare pointers and the caller of the parser deletes the domains, also when the
    // parse or the write failed.
    for (auto it = domains.GetFirst(); it; ++it)
        delete *it;
    // Has to come before the return, while the fixed clock still exists. On failure the text
    // returned is empty.
    SetClock(nullptr);
    return out;
}

TEST_F(OdbImport, TwoImportsAfterAResetWriteTheSameDesign)
{
    const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    if (!FileExists(path))
        GTEST_SKIP() << "no " << path;
    // Both writes start from a reset session, so whatever the first import left in it cannot
    // change the second design.
    ResetSession();
    const std::string first = WrittenDesign(path, m_folder / "first.prdx");
    // Without this check two failed writes would compare as equal, both being empty.
    ASSERT_FALSE(first.empty());
    ResetSession();
    const std::string second = WrittenDesign(path, m_folder / "second.prdx");
    // Finds the first differing character for the message only. The message then starts at the
    // beginning of that line; if the difference is in the first line, rfind gives npos and adding
    // 1 wraps it to 0.
    std::size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    EXPECT_TRUE(first == second) << "first difference: " << first.substr(first.rfind('\n', at) + 1, 160) << " / "
                                 << second.substr(second.rfind('\n', at) + 1, 160);
}

TEST_F(OdbImport, EveryCadnetNetIsADesignNet)
{
    const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    if (!FileExists(path))
        GTEST_SKIP() << "no " << path;
    // The job is unpacked once and the folder is used twice, for the netlist and for the parser,
    // so both read the same files.
    std::string unpacked;
    const std::string job = ResolveODBJobFolder(path, &unpacked);
    ASSERT_FALSE(job.empty());
    CadnetNetlist cadnet;
    std::string error;
    ASSERT_TRUE(ReadCadnetNetlist(CadnetNetlistPath(job, "stp"), cadnet, error)) << error;
    TList<pxdb::CPcbDomain*> domains;
    ASSERT_TRUE(ParseODBFile(domains, job.c_str(), nullptr, false, true, true));
    // Holds copies of the names, which stay valid after the domains are deleted.
    std::set<std::string> nets;
    pxdb::CLinearFilter f(*domains.GetFirst(), pxdb::DBC_NET);
    // Rewind puts the filter before its first item and ++f steps onto the next one, giving false
    // at the end, so the first net is not skipped.
    for (f.Rewind(); ++f;)
        nets.insert(StringPtr(f.Get()->GetName()));
    for (auto it = domains.GetFirst(); it; ++it)
        delete *it;
    // The design has 1770 names against 1769 nets in the netlist, so the match is checked one way:
    // each CADnet net must be in the design, while the design may have one that CADnet does not
    // list.
    EXPECT_EQ(nets.size(), 1770u);
    EXPECT_EQ(cadnet.nets.size(), 1769u);
    for (const CadnetNet& n : cadnet.nets)
        EXPECT_EQ(nets.count(n.name), 1u) << n.name;
    // Deletes the folder made for unpacking and not the job folder, which can lie deeper inside
    // it.
    EXPECT_TRUE(DeleteDirectory(unpacked.c_str(), true));
}

TEST_F(OdbImport, CadnetNetsBecomeTheDesignsExternalNets)
{
    const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    if (!FileExists(path))
        GTEST_SKIP() << "no " << path;
    CLayerTable& table = NewTable();
    // GetExternalNets takes no table, so the new table is made the current one before the import.
    SetCurrentLayerTable(&table);
    const int before = CountSessionEntries();
    // Takes the archive itself; the import unpacks it on its own, which is why the session entries
    // are counted around it.
    ASSERT_TRUE(ImportODBCadnetNetlist(table, path, "stp"));
    const CExternalNets* nets = GetExternalNets();
    ASSERT_TRUE(nets);
    // The same totals as the netlist reader gives for this job in cadnet_test.cpp, so no net or
    // point is lost on the way into the design.
    EXPECT_EQ(nets->Nets().size(), 1769u);
    EXPECT_EQ(nets->CountPoints(), 6574);
    const CLayer* layer = table.FindLayerByType(LT_EXTERNAL_NET);
    ASSERT_TRUE(layer);
    EXPECT_EQ(std::string(layer->GetName()), "External Nets");
    // What the import unpacked is gone again.
    EXPECT_EQ(CountSessionEntries(), before);
    // The nets are reached through a function without a table, not through the fixture, so the
    // test drops them itself.
    DeleteExternalNets();
}

// A small job folder whose one step holds the given CADnet netlist.
std::string CadnetJob(const std::filesystem::path& root, const std::string& netlist)
{
    // The matrix names the step PCB while its folder is pcb, so these jobs also need the step to
    // be found regardless of case. Each stream is a temporary that closes at the end of its
    // statement, so the files are complete when the path is returned.
    std::filesystem::create_directories(root / "matrix");
    std::ofstream(root / "matrix" / "matrix") << "STEP {\n COL=1\n NAME=PCB\n}\n";
    std::filesystem::create_directories(root / "steps" / "pcb" / "netlists" / "cadnet");
    std::ofstream(root / "steps" / "pcb" / "netlists" / "cadnet" / "netlist") << netlist;
    return root.string();
}

TEST_F(OdbImport, ABadCadnetRecordKeepsTheNetsHeld)
{
    CLayerTable& table = NewTable();
    SetCurrentLayerTable(&table);
    // Three records, but the last belongs to net 0 ($NONE$) and is left out: two nets with one
    // point each remain.
    const std::string good = CadnetJob(m_folder.Path() + "/good",
                                       "H optimize N\nUNITS=MM\n$0 $NONE$\n$1 GND\n$2 VCC\n"
                                       "1 0.1 1.0 1.0 T\n2 0 2.0 2.0 B 0.02 0.03\n0 0.1 3 3 T\n");
    ASSERT_TRUE(ImportODBCadnetNetlist(table, good, "pcb"));
    ASSERT_TRUE(GetExternalNets());
    ASSERT_EQ(GetExternalNets()->Nets().size(), 2u);
    EXPECT_EQ(GetExternalNets()->CountPoints(), 2);
    // A plain pointer into the nets held now; it is good only until they are replaced or deleted.
    const CExternalNetPt* vcc = GetExternalNets()->FindNet(StringId("VCC"))->points.front().get();
    EXPECT_EQ(vcc->side, ExNetBottom);
    // In a metric file 0.02 * 100000 = 2000.
    EXPECT_EQ(vcc->padWidth, 2000);  // 0.02 mm
    // Kept to compare addresses: after the failed import the very same object must still be held,
    // not an equal copy.
    const CExternalNets* held = GetExternalNets();
    // The bad record comes after the header: the nets read so far must not replace the held ones.
    const std::string bad = CadnetJob(m_folder.Path() + "/bad", "H optimize N\n$1 SIG\n1 0.001 1 1 T\n7 0.001 2 2 T\n");
    // Net 7 has no "$" line. The record before it is good, so the read fails with SIG already
    // holding a point.
    EXPECT_FALSE(ImportODBCadnetNetlist(table, bad, "pcb"));
    EXPECT_EQ(GetExternalNets(), held);
    ASSERT_EQ(GetExternalNets()->Nets().size(), 2u);
    EXPECT_TRUE(GetExternalNets()->FindNet(StringId("GND")));
    // Without a step the job's only one is read.
    EXPECT_EQ(GetCadnetNetlistPath(good, ""), good + "/steps/pcb/netlists/cadnet/netlist");
    DeleteExternalNets();
}

}  // namespace

// A standard symbol inside a user symbol reaches the opened design as the program's aperture
// drawn into the user symbol's custom aperture.
TEST_F(OdbImport, StandardSymbolsInsideUserSymbolsAreDrawn)
{
    // The job is as small as it can be: one step, one signal layer, one pad. The pad uses the user
    // symbol "mine", whose own features are a single standard donut, so the donut reaches the
    // design through the user symbol alone.
    pxtest::TempFolder job("odb-user-symbol");
    const auto write = [&](const std::string& rel, const std::string& text) {
        const std::filesystem::path p = std::filesystem::path(job.Path()) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    };
    write("matrix/matrix", "STEP {\nCOL=1\nNAME=pcb\n}\nLAYER {\nROW=1\nCONTEXT=BOARD\nTYPE=SIGNAL\nNAME=top\n"
                           "POLARITY=POSITIVE\n}\n");
    write("steps/pcb/layers/top/features", "UNITS=INCH\n$0 mine\nP 0 0 0 P 0 0\n");
    write("symbols/mine/features", "UNITS=INCH\n$0 donut_r50x30\nP 0 0 0 P 0 0\n");
    std::unique_ptr<IFormatReader> reader = MakeOdbFormatReader();
    FileProbe probe;
    // The reader is given the job folder directly; no archive is involved.
    probe.path = job.Path();
    CLayerTable& table = NewTable();
    ASSERT_TRUE(reader->Read(probe, table));
    // The donut, 50 mils across, drawn as polygons in the one custom aperture.
    int customs = 0;
    CApertureList& list = *table.GetApertureList();
    // The import chooses the D code, so the whole user range is searched instead of expecting the
    // aperture at a fixed number.
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
        if (list.GetShape(d) != ApShapeCustom)
            continue;
        ++customs;
        CCustomAp* custom = list.GetCustomAp(d);
        // These two stop the test before the pointers are used below.
        ASSERT_NE(custom, nullptr);
        ASSERT_NE(custom->graphic, nullptr);
        EXPECT_GT(custom->graphic->GetCount(), 0);
        // 0.05 inch * 2540000 = 127000. The tolerance of 2540 is one mil, so widths from 124460 to
        // 129540 pass.
        EXPECT_NEAR(list.GetWidth(d), 127000, 2540);
    }
    // Also catches the case of no custom aperture at all, where the checks in the loop would never
    // have run.
    EXPECT_EQ(customs, 1);
}

namespace {

// The type a design layer's record gives: the "Type" line after its name.
std::string LayerTypeIn(const std::string& design, const std::string& name)
{
    // The newline after the name makes it match in full: "drill" does not find a layer whose name
    // merely starts that way.
    const std::size_t at = design.find("\tLyrName\t" + name + "\n");
    // An unknown layer carries npos on to the check below, which returns an empty string.
    const std::size_t type = at == std::string::npos ? at : design.find("\tType\t\t", at);
    if (type == std::string::npos)
        return "";
    // 7 is the length of the tag just found: a tab, the four letters of Type and two tabs. From
    // "Type", two tabs and "Drill" the result is "Drill".
    const std::size_t from = type + 7;
    return design.substr(from, design.find('\n', from) - from);
}

// A job read whole is a plain success; one whose pin had to be moved onto its pads 0.3 mm away is
// read with losses (a batch run ends saying so) and the count closes the design's log. Either way a
// drill layer with a slot stays a drill layer and a rout layer is a mill layer.
TEST_F(OdbImport, MovedPinsAreReadWithLossesAndLayersKeepTheirTypes)
{
    // The component's pin stays at x = 0 and only the pad moves. 0.011811024 inch * 25.4 is 0.3
    // mm, or 30000 in the design's units.
    const struct {
        const char* padX;
        bool lost;
    } cases[] = {{"0", false}, {"0.011811024", true}};  // whole first: the mark stays for the session
    for (const auto& c : cases) {
        SCOPED_TRACE(c.padX);
        pxtest::TempFolder job("odb-losses");
        const auto write = [&](const std::string& rel, const std::string& text) {
            const std::filesystem::path p = std::filesystem::path(job.Path()) / rel;
            std::filesystem::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary) << text;
        };
        const auto layer = [](int row, const char* name, const char* type) {
            return "LAYER {\nROW=" + std::to_string(row) + "\nCONTEXT=BOARD\nTYPE=" + type + "\nNAME=" + name +
                "\nPOLARITY=POSITIVE\n}\n";
        };
        write("matrix/matrix",
              "STEP {\nCOL=1\nNAME=pcb\n}\n" + layer(1, "comp_+_top", "COMPONENT") + layer(2, "top", "SIGNAL") +
                  layer(3, "drill", "DRILL") + layer(4, "rout", "ROUT"));
        write("steps/pcb/layers/top/features", std::string("$0 r20\nP ") + c.padX + " 0 0 P 0 0\n");
        const char* tools = "UNITS=INCH\nTOOLS {\nNUM=1\nTYPE=PLATED\nDRILL_SIZE=10\n}\n";
        // One hit at (1, 1) and one slot from (2, 1) to (2, 1.1), which are the two items counted
        // on the drill layer at the end.
        const char* cuts = "$0 r10\nP 1 1 0 P 1 0\nL 2 1 2 1.1 0 P 1\n";
        // Both layers get the same tools and cuts, so the different types checked at the end
        // cannot come from their contents.
        for (const char* nc : {"drill", "rout"}) {
            write(std::string("steps/pcb/layers/") + nc + "/tools", tools);
            write(std::string("steps/pcb/layers/") + nc + "/features", cuts);
        }
        write("steps/pcb/layers/comp_+_top/components", "CMP 0 0 0 0 N U1 PN\nTOP 0 0 0 0 N 0 0 1\n");
        // The net ties pin 0 of the component to feature 0 of the top layer by index, not by
        // position. The link therefore holds in both cases, even where pin and pad lie apart.
        write("steps/pcb/eda/data",
              "HDR\nLYR top\nNET A\nSNT TOP T 0 0\nFID C 0 0\nPKG P 0.1 -1 -1 1 1\nPIN 1 S 0 0\n");
        CImportODB importer(job.Path(), std::string("pcb"), false, false);
        ASSERT_TRUE(importer.Import());
        EXPECT_EQ(AnyFileReadWithLosses(), c.lost);
        // The temporary design is read as text first, for the checks on its log and layer records,
        // and then opened as a design; both need the file, so it is removed only after that.
        std::ifstream in(importer.TempPath(), std::ios::binary);
        const std::string design((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The design opens with the drill layer's hit and slot.
        CLayerTable& table = NewTable();
        CDesignFileContext& ctx = NewContext(table);
        ctx.odbImport = true;
        ASSERT_EQ(ReadDesignFile(ctx, importer.TempPath()), 1);
        // The context lets go of its lock before the file is removed.
        ctx.ReleaseLock(false);
        std::remove(importer.TempPath().c_str());
        const CLayer* drill = nullptr;
        for (int n = 0; n < table.GetCount(); ++n)
            if (std::string(table.GetLayer(n)->GetName()) == "drill")
                drill = table.GetLayer(n);
        // The layer is looked up by name, so a design without it has to stop here before the
        // pointer is used.
        ASSERT_NE(drill, nullptr);
        EXPECT_EQ(drill->CountItems(true, ITEM_LIST_END), 2);
        // Both sides are truth values: the log line must be there when the pad was shifted and
        // absent when it was not. The count is 1 since the job has a single pin.
        EXPECT_EQ(design.find("Read with losses: 1 item of the job left out or moved") != std::string::npos, c.lost);
        EXPECT_EQ(LayerTypeIn(design, "drill"), "Drill");
        EXPECT_EQ(LayerTypeIn(design, "rout"), "Mill");
    }
}

}  // namespace
