// ODB++ and ODB++(X) as the composition root registers them: each reader and writer found by its
// name with its kind, a job written through the registry as the exporter writes it with the design
// left as it was, a job and its netlists read through the registry as the commands read them, and
// the refusals the registry adds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/LogList.h"
#include "io/FormatRegistry.h"
#include "io/import/cad/ImportOptions.h"
#include "io/odb/read/OdbImport.h"
#include "io/odb/write/OdbExportRun.h"
#include "io/odb/write/OdbExporter.h"
#include "io/odbx/read/OdbxImport.h"
#include "io/odbx/write/OdbxExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "netlist/external/ExternalNets.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCmdImportOdbx = 1849;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file of a folder by its path inside it, with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[fs::relative(e.path(), folder).string()] = ReadFile(e.path());
    return files;
}

class OdbFormatsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_table->GetLayer(0)->SetLyrName("top");
        m_table->GetLayer(1)->SetLyrName("drill");
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash({254000, 254000}, 10, 0, 0, 0, false));
        ASSERT_TRUE(m_table->GetLayer(0)->AddDraw({0, 0}, {508000, 0}, 11, 0, 0, 0, false));
        HeadlessUiPort().Clear();
    }
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const auto& e : LogEntries())
            n += e.text.find(text) != std::string::npos;
        return n;
    }
    // A job of one step "pcb" with a pad on its top layer and a CADnet netlist of one net.
    std::string WriteJob() const
    {
        const fs::path job = m_folder / "job";
        auto write = [&](const std::string& rel, const std::string& text) {
            fs::create_directories((job / rel).parent_path());
            std::ofstream(job / rel, std::ios::binary) << text;
        };
        write("matrix/matrix", "STEP {\nCOL=1\nNAME=pcb\n}\n"
                               "LAYER {\nROW=1\nCONTEXT=BOARD\nTYPE=SIGNAL\nNAME=top\nPOLARITY=POSITIVE\n}\n");
        write("steps/pcb/stephdr", "UNITS=INCH\n");
        write("steps/pcb/layers/top/features", "UNITS=INCH\n$0 r20\nP 0.1 0.2 0 P 0 0\n");
        write("steps/pcb/netlists/cadnet/netlist", "H optimize N staggered N\n$0 $NONE$\n$1 GND\n1 0.01 1 2 T\n");
        return job.string();
    }
};

TEST_F(OdbFormatsTest, ReadersAndWritersAreFoundByNameWithTheirKinds)
{
    const struct {
        const char* name;
        ReadKind kind;
    } readers[] = {
        {"ODB++", ReadKind::Design},
        {"ODB++ EDA Netlist", ReadKind::Netlist},
        {"ODB++ CADnet Netlist", ReadKind::Netlist},
        {"ODB++(X)", ReadKind::Design},
        {"ODB++(X) Netlist", ReadKind::Netlist},
    };
    for (const auto& r : readers) {
        const IFormatReader* reader = FileFormats().FindReader(r.name);
        ASSERT_NE(reader, nullptr) << r.name;
        EXPECT_EQ(reader->Name(), r.name);
        EXPECT_EQ(reader->Kind(), r.kind) << r.name;
    }
    for (const char* name : {"ODB++", "ODB++(X)"}) {
        const IFormatWriter* writer = FileFormats().FindWriter(name);
        ASSERT_NE(writer, nullptr) << name;
        EXPECT_EQ(writer->Name(), name);
    }
}

// The export writes what the exporter writes, and the design's layers keep the marks they had: the
// job's own choice of layers is the writer's.
TEST_F(OdbFormatsTest, OdbJobThroughTheRegistryIsTheExportersJobAndLeavesTheLayersAlone)
{
    std::vector<int> marks;
    for (int n = 0; n < m_table->GetCount(); ++n) {
        m_table->GetLayer(n)->exportMark = n % 2;
        marks.push_back(n % 2);
    }
    CODBExportOptions options = OdbExportSettings("Board");
    options.eda = true;
    options.saveTime = 1700000000;
    const TFormatOptions<CODBExportOptions> chosen(options);
    WriteRequest request;
    request.path = m_folder / "registry";
    request.options = &chosen;
    const CLayerTable& design = *m_table;
    ASSERT_TRUE(FileFormats().Export("ODB++", design, request));
    CODBExporter exporter(options);
    ASSERT_TRUE(exporter.Run(design, m_folder / "direct"));

    const auto written = FilesOf(fs::path(m_folder / "registry") / "board");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written, FilesOf(fs::path(m_folder / "direct") / "board"));
    EXPECT_TRUE(written.count("matrix/matrix"));
    for (int n = 0; n < m_table->GetCount(); ++n)
        EXPECT_EQ(m_table->GetLayer(n)->exportMark, marks[static_cast<size_t>(n)]) << n;
    EXPECT_EQ(Count("Begin Export ODB++ Job \"" + (fs::path(m_folder / "registry") / "board").string() + "\""), 1);
    EXPECT_EQ(Count("End Export ODB++"), 1);
}

TEST_F(OdbFormatsTest, WritersRefuseWhatIsNoTarget)
{
    const struct {
        const char* writer;
        std::string path;
        std::vector<int> layers;
        std::string said;
    } cases[] = {
        {"ODB++", "", {}, "Cannot export \"ODB++\": no file name given."},
        {"ODB++(X)", "", {}, "Cannot export \"ODB++(X)\": no file name given."},
        {"ODB++", m_folder / "out", {m_table->GetCount() + 5}, "no layer " + std::to_string(m_table->GetCount() + 6)},
    };
    for (const auto& c : cases) {
        WriteRequest request;
        request.path = c.path;
        request.layers = c.layers;
        EXPECT_FALSE(FileFormats().Export(c.writer, *m_table, request)) << c.said;
        EXPECT_TRUE(LogHas(c.said)) << c.said;
    }
    EXPECT_FALSE(fs::exists(m_folder / "out"));
    EXPECT_TRUE(Boxes().empty());
}

// The command's file and the registry's are the same document but for the header's clock.
TEST_F(OdbFormatsTest, OdbxFileThroughTheRegistryIsTheExportersFile)
{
    GetDesignEnv().DesignName = m_folder / "board.prdx";
    const std::string target = m_folder / "registry.xml";
    ASSERT_TRUE(FileFormats().Export("ODB++(X)", *m_table, WriteRequest{target, {}}));
    const std::string direct = m_folder / "direct.xml";
    CODBXExporter exporter(*m_table);
    exporter.SetTitle(GetDesignEnv().DesignName);
    exporter.Run(direct, OdbxDesignHasNets(*m_table), false);
    const std::regex clock(" DATE=\"[0-9]*\" TIME=\"[0-9:]*\"");
    const std::string written = std::regex_replace(ReadFile(target), clock, "");
    EXPECT_NE(written.find("TITLE=\"" + GetDesignEnv().DesignName + "\""), std::string::npos);
    EXPECT_EQ(written, std::regex_replace(ReadFile(direct), clock, ""));
    EXPECT_FALSE(HeadlessUiPort().Busy());
}

// With the options the commands give, the job is opened as the design; the open chain's read of
// the same job brings the same items.
TEST_F(OdbFormatsTest, OdbJobThroughTheRegistryIsReadAsTheOpenChainReadsIt)
{
    const std::string job = WriteJob();
    // The design open before is not saved.
    HeadlessUiPort().PushAnswer(IdNo);
    const COdbImportOptions options =
        COdbImportOptions::FromDataLevel(CImportODBDialogModel::GraphicsOnly, false, std::string());
    FileProbe request;
    request.path = job;
    request.options = &options;
    ASSERT_TRUE(FileFormats().Import("ODB++", request, *m_table));
    EXPECT_TRUE(options.outcome.opened);
    EXPECT_FALSE(options.outcome.generatedNetlist);
    EXPECT_EQ(Count("Begin Import ODB++"), 1);
    EXPECT_EQ(Count("End Import ODB++"), 1);
    const CLayer* top = m_table->GetLayer(0);
    ASSERT_EQ(std::string(top->GetName()), "top");
    ASSERT_EQ(top->GetSlotCount(), 1);
    const TPt<int> at = top->GetItem(0)->GetLocation();

    CApertureList apertures(false);
    CLayerTable opened(&apertures);
    opened.Reset(0);
    opened.InitAllLayers(false);
    ASSERT_TRUE(FileFormats().OpenWithFirstMatch(job, opened));
    ASSERT_EQ(opened.GetLayer(0)->GetSlotCount(), 1);
    EXPECT_EQ(opened.GetLayer(0)->GetItem(0)->GetLocation(), at);
    EXPECT_EQ(at, TPt<int>(254000, 508000));
}

TEST_F(OdbFormatsTest, CadnetNetlistThroughTheRegistryBecomesTheExternalNets)
{
    const std::string job = WriteJob();
    FileProbe request;
    request.path = job;
    ASSERT_TRUE(FileFormats().Import("ODB++ CADnet Netlist", request, *m_table));
    ASSERT_NE(GetExternalNets(), nullptr);
    EXPECT_EQ(GetExternalNets()->Nets().size(), 1u);
    EXPECT_NE(m_table->FindLayerByType(LT_EXTERNAL_NET), nullptr);
    DeleteExternalNets();
}

// A job without EDA data says so once, in a box and the log; the design stays.
TEST_F(OdbFormatsTest, EdaNetlistOfAJobWithoutEdaDataIsSaidOnce)
{
    const std::string job = WriteJob();
    FileProbe request;
    request.path = job;
    EXPECT_FALSE(FileFormats().Import("ODB++ EDA Netlist", request, *m_table));
    const std::string said = "EDA folder and/or data file not found. No netlist to import.";
    EXPECT_TRUE(LogHas(said));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, said);
    EXPECT_EQ(GetExternalNets(), nullptr);
    EXPECT_EQ(m_table->GetLayer(0)->GetSlotCount(), 2);
}

TEST_F(OdbFormatsTest, ReadersRefuseAPathThatIsNotThere)
{
    const std::string missing = m_folder / "missing.tgz";
    for (const char* reader : {"ODB++", "ODB++ EDA Netlist", "ODB++ CADnet Netlist", "ODB++(X) Netlist"}) {
        const COdbImportOptions options;
        FileProbe request;
        request.path = missing;
        request.options = std::string(reader) == "ODB++" ? &options : nullptr;
        const std::string said = "Can't open \"" + missing + "\": no such file or folder.";
        const int before = Count(said);
        EXPECT_FALSE(FileFormats().Import(reader, request, *m_table)) << reader;
        EXPECT_EQ(Count(said), before + 1) << reader;
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_table->GetLayer(0)->GetSlotCount(), 2);
}

// Without the outside reader Import > ODB++(X) says it is not installed, also for a file that is
// not there; the netlist reader says the same of a file it is given.
TEST_F(OdbFormatsTest, OdbxWithoutItsReaderSaysSo)
{
    ASSERT_FALSE(VannockAvailable());
    OdbxImportPath() = m_folder / "missing.xml";
    DispatchCommand(kCmdImportOdbx);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, kVannockMissing);
    EXPECT_EQ(Count("Begin Import ODB++(X)"), 1);
    EXPECT_EQ(Count(kVannockMissing), 1);

    HeadlessUiPort().Clear();
    FileProbe request;
    request.path = m_folder / "board.xml";
    std::ofstream(request.path) << "<ODX>\n";
    EXPECT_FALSE(FileFormats().Import("ODB++(X) Netlist", request, *m_table));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, kVannockMissing);
    EXPECT_EQ(m_table->GetLayer(0)->GetSlotCount(), 2);
}

}  // namespace
