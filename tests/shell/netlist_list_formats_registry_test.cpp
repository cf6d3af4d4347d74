// The program's registry reaches the IPC-D-356, Lloyd Doyle AOT, IDF, BOM, centroid, CAM350 and
// Brindlex formats by name and kind; a write or read through it gives what the format's own
// functions give, and the registry's refusals come before the format sees the request.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "io/FormatRegistry.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/NativeFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "netlist/aot/AotExport.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcExport.h"
#include "netlist/ipc356/IpcExportOptions.h"
#include "netlist/ipc356/IpcImport.h"

namespace {

// Returns a file's bytes unchanged; binary mode keeps line ends as they are, so two exports can be
// compared exactly. A file that cannot be opened gives an empty string and no error. The
// round-trip tests use it to show that a write through the registry equals one by the format's own
// function, and must therefore also check that the text is not empty or holds something expected.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives every test the same small design: one net, N1, on the top layer. The trace ends exactly on
// the two pad centres, which lets the IPC-D-356 round trip expect a single net.
class FormatsThroughRegistryTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_table->GetApertureList()->SetAperture(10, new CApRound(10000));
        m_table->GetApertureList()->SetAperture(11, new CApRound(60000));
        // Two pads of one net joined by a trace on the top layer.
        CLayer* top = m_table->GetLayer(0);
        ASSERT_TRUE(top->AddFlash(TPt<int>(1270000, 7620000), 11, 0, StringId("N1"), 0, false));
        ASSERT_TRUE(top->AddFlash(TPt<int>(3810000, 7620000), 11, 0, StringId("N1"), 0, false));
        ASSERT_TRUE(top->AddDraw(TPt<int>(1270000, 7620000), TPt<int>(3810000, 7620000), 10, 0, StringId("N1"), 0,
                                 false));
    }
    // Returns a changed copy, so the design's own settings stay as they are. Two calls differ only
    // in the output file, which makes the files written from them comparable.
    tagNETLIST_SETTINGS IpcSettings(const std::string& file) const
    {
        tagNETLIST_SETTINGS s = GetDesignEnv().Netlists[0];
        s.DrillLayer = -1;
        s.Ipc = tagIPCEXPORTSETTINGS{};
        s.Ipc.IncludeAdjacencyInfo = 0;
        s.Ipc.IncludeConductorInfo = 0;
        s.Ipc.IncludeComponentInfo = 0;
        s.OutFile = m_folder / file;
        return s;
    }
};

struct tagNAMEDREADER {
    const char* name;
    ReadKind kind;
};

TEST_F(FormatsThroughRegistryTest, EveryFormatIsFoundByNameWithItsKind)
{
    const tagNAMEDREADER readers[] = {
        {"IPC-D-356", ReadKind::Netlist}, {"Lloyd Doyle AOT", ReadKind::Netlist}, {"IDF", ReadKind::Layers},
        {"BOM", ReadKind::Parts},         {"Centroid", ReadKind::Parts},          {"CAM350", ReadKind::Design},
    };
    for (const tagNAMEDREADER& r : readers) {
        const IFormatReader* reader = FileFormats().FindReader(r.name);
        ASSERT_NE(reader, nullptr) << r.name;
        EXPECT_EQ(reader->Kind(), r.kind) << r.name;
    }
    for (const char* name : {"IPC-D-356", "Lloyd Doyle AOT", "Brindlex", "Pradelix Design"})
        EXPECT_NE(FileFormats().FindWriter(name), nullptr) << name;
    // CAM350 closes the open chain.
    std::string lastDesignReader;
    // Each design reader overwrites the name before it, so the loop ends with the last one in the
    // registry's order.
    for (const auto& reader : FileFormats().Readers())
        if (reader->Kind() == ReadKind::Design)
            lastDesignReader = std::string(reader->Name());
    EXPECT_EQ(lastDesignReader, "CAM350");
}

// Every fixture file opens with the reader it opened with before the CAM350 reader came last in
// the chain: the native reader is sure of a CAM350 database first, and the CAM350 reader is never
// the first candidate.
TEST_F(FormatsThroughRegistryTest, TheOpenChainTakesTheSameReaderForEveryFixture)
{
    int files = 0, cam350 = 0;
    // Folders are probed as well as files. Entries that cannot be probed, or that no reader wants,
    // are passed over.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PRADELIX_TEST_DATA)) {
        if (!entry.is_regular_file() && !entry.is_directory())
            continue;
        FileProbe probe;
        if (!CFormatRegistry::Probe(entry.path().string(), probe))
            continue;
        ++files;
        const std::vector<IFormatReader*> candidates = FileFormats().Candidates(probe);
        if (candidates.empty())
            continue;
        EXPECT_NE(candidates.front()->Name(), "CAM350") << entry.path();
        // The CAM350 reader is asked directly, because its place in the chain would hide which
        // fixtures it accepts. For those the native reader has to come first.
        if (FileFormats().FindReader("CAM350")->Sniff(probe) != SniffResult::No) {
            ++cam350;
            EXPECT_EQ(candidates.front()->Name(), "Pradelix Design") << entry.path();
        }
    }
    // Without these minimums a missing or emptied fixture folder would pass, since the loop would
    // check nothing.
    EXPECT_GT(files, 10);
    EXPECT_GE(cam350, 2);
}

TEST_F(FormatsThroughRegistryTest, Cam350ReaderOpensTheDatabaseAsTheOpenChainDoes)
{
    const std::string path = PRADELIX_TEST_DATA "/cam350/board.cam";
    // Each table gets its own aperture list, so the two imports cannot mix. The lists are declared
    // before the tables that point to them and are therefore destroyed after them.
    CApertureList chainApertures(false), ownApertures(false);
    CLayerTable chain(&chainApertures), own(&ownApertures);
    for (CLayerTable* t : {&chain, &own}) {
        t->Reset(0);
        t->InitAllLayers(false);
    }
    // One table is filled by letting the chain pick the reader, the other by asking for CAM350 by
    // name. Layer count, layer types and item counts must then agree.
    ASSERT_TRUE(FileFormats().OpenWithFirstMatch(path, chain));
    FileProbe request;
    request.path = path;
    ASSERT_TRUE(FileFormats().Import("CAM350", request, own));
    EXPECT_TRUE(DocumentDesignContext(own).cameFromCam350);
    ASSERT_EQ(own.GetCount(), chain.GetCount());
    for (int n = 0; n < chain.GetCount(); ++n) {
        EXPECT_EQ(own.GetLayer(n)->Type, chain.GetLayer(n)->Type) << n;
        EXPECT_EQ(own.GetLayer(n)->CountItems(false, ITEM_LIST_END), chain.GetLayer(n)->CountItems(false, ITEM_LIST_END))
            << n;
    }
    // The two local tables end with this test, so the fixture's table is made the current one
    // again before they go.
    SetCurrentLayerTable(m_table.get());
}

TEST_F(FormatsThroughRegistryTest, Ipc356WriterWritesWhatTheExporterWritesAndReadsBack)
{
    tagNETLIST_SETTINGS direct = IpcSettings("direct.ipc");
    auto exporter = MakeIpc356Exporter(*m_table, direct);
    ASSERT_TRUE(exporter && exporter->Run());
    tagNETLIST_SETTINGS chosen = IpcSettings("chosen.ipc");
    // The settings name chosen.ipc, but the request names registry.ipc, and that is the file read
    // back: the request's path decides. The request holds only a pointer to the options, so they
    // must live until the export is done.
    const CIpc356ExportOptions options(chosen);
    WriteRequest request;
    request.path = m_folder / "registry.ipc";
    request.options = &options;
    ASSERT_TRUE(FileFormats().Export("IPC-D-356", *m_table, request));
    const std::string written = ReadAll(request.path);
    EXPECT_EQ(written, ReadAll(direct.OutFile));
    EXPECT_NE(written.find("999"), std::string::npos);

    // These options also carry results: the import fills in the outcome and the variant it found.
    CIpc356ImportOptions read;
    FileProbe in;
    in.path = request.path;
    in.options = &read;
    ASSERT_TRUE(FileFormats().Import("IPC-D-356", in, *m_table));
    EXPECT_TRUE(read.outcome.replaced);
    EXPECT_EQ(read.variant, Ipc356Variant::A);
    ASSERT_NE(GetExternalNets(), nullptr);
    EXPECT_EQ(static_cast<int>(GetExternalNets()->Nets().size()), read.outcome.nets);
    EXPECT_EQ(read.outcome.nets, 1);
}

TEST_F(FormatsThroughRegistryTest, AotWriterWritesWhatTheExportWritesAndTheReaderTakesItBack)
{
    tagAOTSTATE state;
    state.exportLayers = {0};
    state.folder = m_folder / "direct";
    ASSERT_TRUE(std::filesystem::create_directories(state.folder));
    // The layer's own file name is used by both exports, so each folder receives a top.aot.
    m_table->GetLayer(0)->SetAOTFileName("top.aot");
    ASSERT_EQ(ExportAOTLayers(*m_table, state, state.folder, std::nullopt), 1);
    const CAotExportOptions options(state);
    WriteRequest request;
    request.path = m_folder / "registry";
    request.options = &options;
    ASSERT_TRUE(std::filesystem::create_directories(request.path));
    ASSERT_TRUE(FileFormats().Export("Lloyd Doyle AOT", *m_table, request));
    // The count of written layers comes back through the options object, even though it is const
    // here.
    EXPECT_EQ(options.written, 1);
    const std::string written = ReadAll(request.path + "/top.aot");
    // Two missing files would both read as empty and compare equal, so this check has to come
    // first.
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, ReadAll(state.folder + "/top.aot"));

    const int layers = m_table->GetCount();
    // Counts the layers without content, each adding 1. If the table keeps its size and 5 layers
    // were free, 4 must be free after the import.
    int freeBefore = 0;
    for (int n = 0; n < layers; ++n)
        freeBefore += m_table->GetLayer(n)->IsEmpty(true);
    FileProbe in;
    in.path = request.path + "/top.aot";
    ASSERT_TRUE(FileFormats().Import("Lloyd Doyle AOT", in, *m_table));
    int freeAfter = 0;
    for (int n = 0; n < m_table->GetCount(); ++n)
        freeAfter += m_table->GetLayer(n)->IsEmpty(true);
    // One free layer took the file's terminations.
    EXPECT_EQ(freeAfter + (m_table->GetCount() - layers), freeBefore - 1);
}

TEST_F(FormatsThroughRegistryTest, TheRegistryRefusesBeforeTheFormatSeesTheRequest)
{
    // An unreadable path is refused for every reader found by name.
    for (const char* name : {"IPC-D-356", "Lloyd Doyle AOT", "IDF", "BOM", "Centroid", "CAM350"}) {
        // Only the path is set, without options, so the refusal cannot depend on anything the
        // format itself needs.
        FileProbe request;
        request.path = m_folder / "missing.file";
        EXPECT_FALSE(FileFormats().Import(name, request, *m_table)) << name;
        EXPECT_TRUE(LogHas("Can't open \"" + request.path + "\": no such file or folder.")) << name;
    }
    // An export without a path, or of a layer the design lacks, writes nothing.
    for (const char* name : {"IPC-D-356", "Lloyd Doyle AOT", "Brindlex"}) {
        // The first export fails for lack of a path. The second has one but asks for a layer 5
        // past the layer count, and must be refused before a file is created.
        WriteRequest request;
        EXPECT_FALSE(FileFormats().Export(name, *m_table, request)) << name;
        EXPECT_TRUE(LogHas("Cannot export \"" + std::string(name) + "\": no file name given.")) << name;
        request.path = m_folder / "out.file";
        request.layers = {m_table->GetCount() + 5};
        EXPECT_FALSE(FileFormats().Export(name, *m_table, request)) << name;
        EXPECT_FALSE(std::filesystem::exists(request.path)) << name;
    }
}

TEST_F(FormatsThroughRegistryTest, BrindlexWriterWritesTheExportCopy)
{
    DocumentDesignContext(*m_table);
    WriteRequest request;
    request.path = m_folder / "copy.bxd";
    HeadlessUiPort().PushAnswer(6);  // Yes to the loss of data
    ASSERT_TRUE(FileFormats().Export("Brindlex", *m_table, request));
    EXPECT_NE(ReadAll(request.path).find(" [Brindlex Export]\n"), std::string::npos);
    // Writing an export copy must not leave the design marked for saving as Brindlex.
    EXPECT_FALSE(DocumentDesignContext(*m_table).brindlexSave);
}

}  // namespace
