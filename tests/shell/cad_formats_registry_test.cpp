// The PADS ASCII, GenCAD and IPC-2581 readers and the GenCAD, FATF and IPC-2581 writers of the
// program's registry: found by name with their kind, reading and writing what the formats' own
// runs read and write, and what the registry refuses before a reader or writer runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "io/FormatOptions.h"
#include "io/FormatRegistry.h"
#include "io/fatf/FatfExport.h"
#include "io/fatf/FatfSettings.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/gencad/write/GenCADExporter.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "io/ipc2581/write/Ipc2581Export.h"
#include "io/ipc2581/write/Ipc2581Options.h"
#include "io/pads/PadsImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "macro/MacroShell.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "pxdb/stackup/StackupModel.h"
#include "shell/CadImportCommands.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/MacroShellPort.h"

namespace fs = std::filesystem;

namespace {

// What a design holds: each used layer's name and item count, its name and its external nets.
struct DesignContents {
    std::vector<std::pair<std::string, int>> layers;
    std::string name;
    std::size_t externalNets = 0;
    bool operator==(const DesignContents&) const = default;
};

void PrintTo(const DesignContents& c, std::ostream* out)
{
    *out << "\"" << c.name << "\", " << c.externalNets << " external nets, layers";
    for (const auto& [name, items] : c.layers)
        *out << " \"" << name << "\" " << items;
}

DesignContents Contents(const CLayerTable& design)
{
    DesignContents c;
    for (int i = 0; i < design.GetCount(); ++i)
        if (const CLayer* l = design.GetLayer(i); l && !l->IsUnused())
            c.layers.emplace_back(l->LyrName, l->CountItems(true, ITEM_LIST_END));
    c.name = GetDesignEnv().DesignName;
    c.externalNets = GetExternalNets() ? GetExternalNets()->Nets().size() : 0;
    return c;
}

bool Logged(const std::string& text)
{
    for (const tagBXLOG& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

FileProbe Request(const std::string& path, const CFormatOptions* options = nullptr)
{
    FileProbe request;
    request.path = path;
    request.options = options;
    return request;
}

class CadFormatsRegistryTest : public shelltest::ProgramTest {
protected:
    CadFormatsRegistryTest() : ProgramTest("cadformats") {}
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Each import replaces the design without the save question.
        SetSavePrompt(false);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        ProgramTest::TearDown();
    }
    // A fixture of tests/data in the test's folder.
    std::string Copy(const std::string& fixture, const std::string& name)
    {
        const std::string path = Path(name);
        fs::copy_file(std::string(PRADELIX_TEST_DATA) + "/" + fixture, path, fs::copy_options::overwrite_existing);
        return path;
    }
    CLayerTable& Design() { return *GetLayerTable(); }

    CFixedClock m_clock{CFixedClock::MakeTime(2027, 1, 5, 8, 30, 0)};
};

}  // namespace

TEST_F(CadFormatsRegistryTest, ReadersAndWritersAreFoundByNameWithTheirKind)
{
    const struct {
        const char* name;
        ReadKind kind;
    } readers[] = {
        {"IPC-2581", ReadKind::Design},          {"IPC-2581 Netlist", ReadKind::Netlist},
        {"IPC-2581 Stackup", ReadKind::Stackup}, {"GenCAD", ReadKind::Design},
        {"PADS ASCII", ReadKind::Design},        {"PADS ASCII Netlist", ReadKind::Netlist},
    };
    for (const auto& r : readers) {
        const IFormatReader* reader = FileFormats().FindReader(r.name);
        ASSERT_NE(reader, nullptr) << r.name;
        EXPECT_EQ(reader->Name(), r.name);
        EXPECT_EQ(reader->Kind(), r.kind) << r.name;
    }
    for (const char* name : {"IPC-2581", "GenCAD", "FATF"}) {
        const IFormatWriter* writer = FileFormats().FindWriter(name);
        ASSERT_NE(writer, nullptr) << name;
        EXPECT_EQ(writer->Name(), name);
    }

    // File > Open's chain still takes each file with its design reader alone.
    const std::pair<std::string, const char*> files[] = {
        {Copy("pads/board.asc", "board.asc"), "PADS ASCII"},
        {Copy("gencad/kicad6-ecc83-pp.cad", "ecc83.cad"), "GenCAD"},
        {Copy("ipc2581/kicad8_qfn.xml", "qfn.xml"), "IPC-2581"},
    };
    for (const auto& [path, name] : files) {
        FileProbe probe;
        ASSERT_TRUE(CFormatRegistry::Probe(path, probe));
        const std::vector<IFormatReader*> candidates = FileFormats().Candidates(probe);
        ASSERT_FALSE(candidates.empty()) << path;
        EXPECT_EQ(candidates.front(), FileFormats().FindReader(name));
        for (const IFormatReader* reader : candidates)
            EXPECT_EQ(reader->Kind(), ReadKind::Design) << reader->Name();
    }
}

// Each import command's way, first by the format's own run, then through the registry with the
// options the command gives: the same design comes in, named alike.
TEST_F(CadFormatsRegistryTest, DesignImportsReadWhatTheFormatsOwnRunsRead)
{
    const std::string pads = Copy("pads/board.asc", "board.asc");
    const std::string gencad = Copy("gencad/kicad6-ecc83-pp.cad", "ecc83.cad");
    const std::string ipc = Copy("ipc2581/kicad8_qfn.xml", "qfn.xml");

    ASSERT_TRUE(RunPadsImport(pads, false, {}).opened);
    const DesignContents padsDirect = Contents(Design());
    CPadsImportOptions padsOptions;
    ASSERT_TRUE(FileFormats().Import("PADS ASCII", Request(pads, &padsOptions), Design()));
    EXPECT_TRUE(padsOptions.outcome.opened);
    EXPECT_EQ(Contents(Design()), padsDirect);
    EXPECT_EQ(padsDirect.name, Path("board.prdx"));

    ASSERT_TRUE(RunGenCADImportCommand(gencad, false));
    const DesignContents gencadDirect = Contents(Design());
    const CGenCADImportOptions gencadOptions;
    ASSERT_TRUE(FileFormats().Import("GenCAD", Request(gencad, &gencadOptions), Design()));
    EXPECT_EQ(Contents(Design()), gencadDirect);
    EXPECT_EQ(gencadDirect.name, Path("ecc83.prdx"));
    EXPECT_FALSE(gencadDirect.layers.empty());

    bool opened = false;
    ASSERT_TRUE(ImportIpc2581FromMacro(ipc, "qfn", &opened));
    ASSERT_TRUE(opened);
    const DesignContents ipcDirect = Contents(Design());
    CIpc2581ImportOptions ipcOptions;
    ipcOptions.step = "qfn";
    ASSERT_TRUE(FileFormats().Import("IPC-2581", Request(ipc, &ipcOptions), Design()));
    EXPECT_TRUE(ipcOptions.outcome.opened);
    EXPECT_EQ(Contents(Design()), ipcDirect);
    EXPECT_EQ(ipcDirect.name, Path("qfn.prdx"));
}

// The commands themselves: File > Import > PADS ASCII with its file answer opens the design the
// registry read; a cancelled file dialog reads nothing.
TEST_F(CadFormatsRegistryTest, ImportCommandsReadThroughTheRegistry)
{
    const std::string pads = Copy("pads/board.asc", "board.asc");
    ASSERT_TRUE(RunPadsImport(pads, false, {}).opened);
    const DesignContents direct = Contents(Design());
    const std::string other = Copy("gencad/kicad6-ecc83-pp.cad", "ecc83.cad");
    HeadlessUiPort().PushFileAnswer(other);
    DispatchCommand(1869);
    EXPECT_EQ(GetDesignEnv().DesignName, Path("ecc83.prdx"));
    HeadlessUiPort().PushFileAnswer(pads);
    DispatchCommand(1850);
    EXPECT_EQ(Contents(Design()), direct);

    HeadlessUiPort().PushFileAnswer(std::nullopt);
    DispatchCommand(1869);
    EXPECT_EQ(GetDesignEnv().DesignName, Path("board.prdx"));
}

// The netlist readers put a file's nets into the open design's external nets as their runs do.
TEST_F(CadFormatsRegistryTest, NetlistReadersBringTheFilesNets)
{
    const struct {
        const char* fixture;
        const char* name;
        const char* reader;
        bool (*direct)(const std::string&);
    } cases[] = {
        {"pads/board.asc", "board.asc", "PADS ASCII Netlist", ReadPadsNetlist},
        {"ipc2581/kicad8_qfn.xml", "qfn.xml", "IPC-2581 Netlist", ReadIpc2581Netlist},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        const std::string path = Copy(c.fixture, c.name);
            ASSERT_TRUE(RunPadsImport(Copy("pads/board.asc", "design.asc"), false, {}).opened);
        const DesignContents before = Contents(Design());
        ASSERT_TRUE(c.direct(path));
        const DesignContents direct = Contents(Design());
        ASSERT_GT(direct.externalNets, 0u);
        DeleteExternalNets();
        ASSERT_EQ(Contents(Design()), before);
        ASSERT_TRUE(FileFormats().Import(c.reader, Request(path), Design()));
        EXPECT_EQ(Contents(Design()), direct);
        DeleteExternalNets();
    }
}

TEST_F(CadFormatsRegistryTest, StackupReaderBringsTheFilesBuildUp)
{
    const std::string shared =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase9-revc-stackup.xml";
    if (!fs::exists(shared))
        GTEST_SKIP() << "the consortium test cases are not in the shared test data";
    const std::string stackup = Path("stackup.xml");
    fs::copy_file(shared, stackup);
    ASSERT_TRUE(RunPadsImport(Copy("pads/board.asc", "board.asc"), false, {}).opened);
    const DesignContents before = Contents(Design());
    ASSERT_TRUE(FileFormats().Import("IPC-2581 Stackup", Request(stackup), Design()));
    ASSERT_NE(DesignStackup(), nullptr);
    EXPECT_EQ(DesignStackup()->thickness, 171660);
    EXPECT_EQ(Contents(Design()).layers.size(), before.layers.size() + 15);
    EXPECT_EQ(Design().GetLayer(0)->LyrName, "SOLDERMASK_TOP");
}

// A path that is no regular file is refused before the reader runs, in the words the readers
// refuse such files with; a path where nothing is goes to the reader, which reports it as the
// import always has. Nothing changes either way.
TEST_F(CadFormatsRegistryTest, UnreadablePathsChangeNothing)
{
    ASSERT_TRUE(RunPadsImport(Copy("pads/board.asc", "board.asc"), false, {}).opened);
    const DesignContents before = Contents(Design());
    const pxdb::CStackup* stackup = DesignStackup();

    EXPECT_FALSE(FileFormats().Import("IPC-2581 Stackup", Request("/dev/null"), Design(), OpenRefusal::Reader));
    EXPECT_TRUE(Logged("Can't open /dev/null"));
    EXPECT_FALSE(Logged("Begin Import IPC-2581 Stackup"));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());

    const std::string missing = Path("missing.xml");
    EXPECT_FALSE(FileFormats().Import("IPC-2581 Stackup", Request(missing), Design(), OpenRefusal::Reader));
    EXPECT_TRUE(Logged("Importing Stackup from: \"" + missing + "\""));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Import Stackup Failed.\nSee Log for more information.");
    // The registry's own import of it refuses it before the reader runs.
    EXPECT_FALSE(FileFormats().Import("IPC-2581 Stackup", Request(missing), Design()));
    EXPECT_TRUE(Logged("Can't open \"" + missing + "\": no such file or folder."));

    EXPECT_EQ(Contents(Design()), before);
    EXPECT_EQ(DesignStackup(), stackup);
}

// A file the IPC-2581 reader cannot read, through the registry: the open design stays as it was.
TEST_F(CadFormatsRegistryTest, AFailedImportLeavesTheOpenDesign)
{
    ASSERT_TRUE(RunPadsImport(Copy("pads/board.asc", "board.asc"), false, {}).opened);
    const DesignContents before = Contents(Design());
    const std::string broken = File("broken.xml", "<?xml version=\"1.0\"?>\n<IPC-2581 revision=\"C\">\n<Content>");
    CIpc2581ImportOptions options;
    EXPECT_FALSE(FileFormats().Import("IPC-2581", Request(broken, &options), Design()));
    EXPECT_FALSE(options.outcome.opened);
    EXPECT_TRUE(Logged("Import Failed."));
    EXPECT_EQ(Contents(Design()), before);
}

// Each writer through the registry writes the bytes the format's own export writes.
TEST_F(CadFormatsRegistryTest, WritersWriteWhatTheFormatsOwnExportsWrite)
{
    SetClock(&m_clock);
    ASSERT_TRUE(RunPadsImport(Copy("pads/board.asc", "board.asc"), false, {}).opened);
    const CLayerTable& design = Design();

    ASSERT_TRUE(ExportGenCADFile(design, Path("direct.cad")));
    WriteRequest gencad;
    gencad.path = Path("registry.cad");
    ASSERT_TRUE(FileFormats().Export("GenCAD", design, gencad));
    EXPECT_EQ(Read(gencad.path), Read(Path("direct.cad")));
    EXPECT_FALSE(Read(gencad.path).empty());

    tagFATFOPTIONS fatf = LoadFatfOptions();
    fatf.fileName = Path("direct.fatf");
    ASSERT_TRUE(ExportFatfFile(design, fatf));
    const TFormatOptions<tagFATFOPTIONS> fatfOptions(fatf);
    WriteRequest fatfRequest;
    fatfRequest.path = Path("registry.fatf");
    fatfRequest.options = &fatfOptions;
    ASSERT_TRUE(FileFormats().Export("FATF", design, fatfRequest));
    EXPECT_EQ(Read(fatfRequest.path), Read(fatf.fileName));

    uint8_t sections[kIpc2581SectionCount] = {};
    ASSERT_TRUE(RunIpc2581Export(Path("direct.xml").c_str(), true, "Revision B1", "ASSEMBLY", 2, sections, "board"));
    const CIpc2581Options ipc = CIpc2581Options::Make(true, "Revision B1", "ASSEMBLY", 2, sections, "board");
    const TFormatOptions<CIpc2581Options> ipcOptions(ipc);
    WriteRequest ipcRequest;
    ipcRequest.path = Path("registry.xml");
    ipcRequest.options = &ipcOptions;
    ASSERT_TRUE(FileFormats().Export("IPC-2581", design, ipcRequest));
    EXPECT_EQ(Read(ipcRequest.path), Read(Path("direct.xml")));
    EXPECT_NE(Read(ipcRequest.path).find("mode=\"ASSEMBLY\""), std::string::npos);
}

// EXPORTIPC2581's GO without a file writes nothing and says nothing more than before; with one it
// writes the block's choices.
TEST_F(CadFormatsRegistryTest, TheExportBlockGoesThroughTheWriter)
{
    SetClock(&m_clock);
    ASSERT_TRUE(RunGenCADImportCommand(Copy("gencad/kicad6-ecc83-pp.cad", "ecc83.cad"), false));
    CProgramMacroShell shell;
    tagIPC2581MACROEXPORT block;
    block.formatVersion = "Revision B";
    block.functionMode = "FULL";
    EXPECT_FALSE(shell.ExportIpc2581(block));
    EXPECT_FALSE(Logged("Cannot export"));

    block.file = Path("block.xml");
    ASSERT_TRUE(shell.ExportIpc2581(block));
    ASSERT_TRUE(RunIpc2581Export(Path("direct.xml").c_str(), block.metric, "Revision B", "FULL", 0,
                                 block.sections.data(), ""));
    EXPECT_EQ(Read(block.file), Read(Path("direct.xml")));
}
