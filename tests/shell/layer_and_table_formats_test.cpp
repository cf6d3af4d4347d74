// The program's registry reaches the Gerber and NC readers of one file onto a layer, the NC,
// aperture-list and IPC-D-350 writers and the aperture-list reader by name with their kinds, and
// a read or write through it gives what the format's own functions give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "apertures/ApListFile.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/convert/ApListImport.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/GerberReader.h"
#include "io/ipcd350/IpcD350Writer.h"
#include "io/nc/NcFormats.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr const char* kGerber = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X10000Y0D03*X20000Y5000D03*M02*";

class LayerAndTableFormatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
    }
    void TearDown() override
    {
        SetCurrentLayerTable(nullptr);
        ResetSession();
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    pxtest::TempFolder m_folder{"layerformats"};
    CApertureList m_apertures{true};
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(LayerAndTableFormatsTest, EachFormatIsFoundByNameWithItsKind)
{
    const struct {
        const char* name;
        ReadKind kind;
    } readers[] = {{"Gerber Layer", ReadKind::Layers}, {"NC Layer", ReadKind::Layers},
                   {"Aperture List", ReadKind::Tables}};
    for (const auto& r : readers) {
        const IFormatReader* reader = FileFormats().FindReader(r.name);
        ASSERT_NE(reader, nullptr) << r.name;
        EXPECT_EQ(reader->Kind(), r.kind) << r.name;
    }
    for (const char* name : {"Gerber", "NC (Drill/Mill)", "Aperture List", "IPC-D-350"})
        EXPECT_NE(FileFormats().FindWriter(name), nullptr) << name;
    // The open chain's "Gerber" stays the design reader it was; the layer reader is not in it.
    ASSERT_NE(FileFormats().FindReader("Gerber"), nullptr);
    EXPECT_EQ(FileFormats().FindReader("Gerber")->Kind(), ReadKind::Design);
    FileProbe probe;
    ASSERT_TRUE(CFormatRegistry::Probe(Write("top.gbr", kGerber), probe));
    for (const IFormatReader* candidate : FileFormats().Candidates(probe))
        EXPECT_NE(candidate->Name(), "Gerber Layer");
}

// The layer reader takes the layer the request names and gives its caller the reader's result;
// the same file read with the reader itself gives the same items.
TEST_F(LayerAndTableFormatsTest, GerberLayerReadsOntoTheRequestedLayerAsTheReaderDoes)
{
    const std::string path = Write("top.gbr", kGerber);
    CGerberLayerReadOptions options;
    FileProbe request;
    request.path = path;
    request.layer = 3;
    request.options = &options;
    ASSERT_TRUE(FileFormats().Import("Gerber Layer", request, *m_design));
    EXPECT_EQ(options.result, 1);
    EXPECT_TRUE(options.sawEndCode);
    const CLayer& read = *m_design->GetLayer(3);
    ASSERT_EQ(read.GetSlotCount(), 2);

    CApertureList apertures(true);
    CLayerTable direct(&apertures);
    direct.Reset(0);
    direct.InitAllLayers(false);
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    ASSERT_TRUE(source);
    CGerberReader reader;
    ASSERT_EQ(reader.Read(*source, direct.GetLayer(3), nullptr, false, 0, path), 1);
    ASSERT_EQ(direct.GetLayer(3)->GetSlotCount(), 2);
    for (int64_t k = 0; k < 2; ++k)
        EXPECT_EQ(read.GetItem(k)->GetLocation(), direct.GetLayer(3)->GetItem(k)->GetLocation());
}

// A cut file is a failed read: the registry empties the free layer again, unless the caller said
// it cleans up itself (the batch import), which then sees the reader's result.
TEST_F(LayerAndTableFormatsTest, CutGerberFileIsRolledBackUnlessTheCallerCleansUp)
{
    const std::string path = Write("cut.gbr", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X10000Y0D03*");
    for (const bool callerCleansUp : {false, true}) {
        SCOPED_TRACE(callerCleansUp);
        m_design->GetLayer(2)->Clear(false);
        CGerberLayerReadOptions options;
        options.callerCleansUp = callerCleansUp;
        FileProbe request;
        request.path = path;
        request.layer = 2;
        request.options = &options;
        EXPECT_EQ(FileFormats().Import("Gerber Layer", request, *m_design), callerCleansUp);
        EXPECT_FALSE(options.sawEndCode);
        EXPECT_EQ(m_design->GetLayer(2)->IsEmpty(true), !callerCleansUp);
    }
}

TEST_F(LayerAndTableFormatsTest, ReadsRefuseWhatIsNoRegularFile)
{
    const std::string fifo = m_folder / "pipe.gbr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* name : {"Gerber Layer", "NC Layer", "Aperture List"}) {
        SCOPED_TRACE(name);
        FileProbe request;
        request.path = fifo;
        request.layer = 1;
        EXPECT_FALSE(FileFormats().Import(name, request, *m_design));
        // The commands' own probe refuses it too, rather than handing it to the format.
        EXPECT_FALSE(FileFormats().Import(name, request, *m_design, OpenRefusal::Reader));
    }
    EXPECT_TRUE(m_design->GetLayer(1)->IsEmpty(true));
}

TEST_F(LayerAndTableFormatsTest, ApertureListWritesAndReadsAsItsFunctionsDo)
{
    m_apertures.SetAperture(10, m_apertures.CreateAperture(0, 25400, 25400, 0, -1));
    m_apertures.SetAperture(12, m_apertures.CreateAperture(1, 50800, 25400, 0, -1));
    const std::string viaRegistry = m_folder / "registry.apr";
    const std::string direct = m_folder / "direct.apr";
    ASSERT_TRUE(FileFormats().Export("Aperture List", *m_design, WriteRequest{viaRegistry, {}}));
    ASSERT_TRUE(WriteApertureListFile(direct, m_apertures));
    // But for the clock in the header.
    auto body = [](const std::string& text) { return text.substr(text.find("\n#\r\n#    Shape")); };
    EXPECT_EQ(body(Slurp(viaRegistry)), body(Slurp(direct)));

    CApertureList apertures(true);
    CLayerTable other(&apertures);
    other.Reset(0);
    CApListReadOptions options(kApListOwnFormat);
    FileProbe request;
    request.path = viaRegistry;
    request.options = &options;
    ASSERT_TRUE(FileFormats().Import("Aperture List", request, other));
    EXPECT_EQ(options.count, 2);
    EXPECT_EQ(apertures.GetWidth(12), 50800);
}

TEST_F(LayerAndTableFormatsTest, IpcD350WritesTheBytesOfItsFunction)
{
    m_apertures.SetAperture(10, m_apertures.CreateAperture(0, 25400, 25400, 0, -1));
    ASSERT_TRUE(m_design->GetLayer(0)->AddFlash({254000, 508000}, 10, 0, 0, 0, false));
    const std::string viaRegistry = m_folder / "registry.ipc";
    const std::string direct = m_folder / "direct.ipc";
    ASSERT_TRUE(FileFormats().Export("IPC-D-350", *m_design, WriteRequest{viaRegistry, {}}));
    ASSERT_TRUE(WriteIpcD350File(*m_design, direct));
    const std::string a = Slurp(viaRegistry);
    ASSERT_NE(a.find("X+"), std::string::npos) << a;
    // The header's clock may have moved on by a second between the two.
    const std::regex clock("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]{2} [0-9:]{8} [0-9]{4}");
    EXPECT_EQ(std::regex_replace(a, clock, "-"), std::regex_replace(Slurp(direct), clock, "-"));
    // An export names a fixed layer of the design or none.
    EXPECT_FALSE(FileFormats().Export("IPC-D-350", *m_design, WriteRequest{viaRegistry, {999}}));
}

}  // namespace
