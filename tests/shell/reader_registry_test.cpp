// The program's file formats as the composition root registers them: a Gerber file opens
// through the open chain onto the design's first free layer, and a layer writes as one; a drill
// program opens as an NC layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "gerber/GerberTestdata.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "io/FormatRegistry.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class ReaderRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"readers"};
};

TEST_F(ReaderRegistryTest, GerberOpensThroughTheOpenChain)
{
    ASSERT_NE(nullptr, FileFormats().FindReader("gerber"));
    const std::string path = m_folder / "top.gbr";
    std::ofstream(path, std::ios::binary) << "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X10000Y0D03*M02*";
    CApertureList apertures(false);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    const OpenResult r = FileFormats().OpenWithFirstMatch(path, design);
    ASSERT_TRUE(r) << r.message;
    CLayer* l = design.GetLayer(0);
    EXPECT_EQ(path, l->File);
    // Through the batch import: the layer is named after the file without its extension.
    EXPECT_EQ("top", l->LyrName);
    ASSERT_EQ(1, l->GetSlotCount());
    EXPECT_EQ(TPt<int>(2540000, 0), l->GetItem(0)->GetLocation());
}

TEST_F(ReaderRegistryTest, DesignFilesSaveAndOpenThroughTheRegistry)
{
    ASSERT_NE(nullptr, FileFormats().FindReader("Pradelix Design"));
    const std::string path = m_folder / "board.prdx";
    SetDefaultLayerCount(kMinDefaultLayers);
    CApertureList apertures(false);
    apertures.SetAperture(10, apertures.CreateAperture(0, 1000, 1000, 0, -1));
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    ASSERT_TRUE(design.GetLayer(2)->AddFlash({1000, 2000}, 10, 0, 0, 0, false));
    ASSERT_TRUE(FileFormats().Export("Pradelix Design", design, WriteRequest{path, {}}));

    CApertureList other(false);
    CLayerTable opened(&other);
    opened.Reset(0);
    opened.InitAllLayers(false);
    const OpenResult r = FileFormats().OpenWithFirstMatch(path, opened);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(r.reader->Name(), "Pradelix Design");
    ASSERT_EQ(1, opened.GetLayer(2)->GetSlotCount());
    EXPECT_EQ(TPt<int>(1000, 2000), opened.GetLayer(2)->GetItem(0)->GetLocation());
    EXPECT_TRUE(other.IsShapeDefined(10));
}

// A brace-form design of the earliest versions goes to the design reader, which converts it and
// reads the layer files it names.
TEST_F(ReaderRegistryTest, BraceDesignsOpenAsDesigns)
{
    std::ofstream(m_folder / "top.gbr", std::ios::binary) << "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X10000Y0D03*M02*";
    const std::string path = m_folder / "board.des";
    std::ofstream(path, std::ios::binary) << "{Program Gerbtool\n  {Version 2.0}\n}\n{Layer 1 {File top.gbr}}\n";
    SetDefaultLayerCount(kMinDefaultLayers);
    CApertureList apertures(true);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    HeadlessUiPort().PushAnswer(6);
    const OpenResult r = FileFormats().OpenWithFirstMatch(path, design);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(r.reader->Name(), "Pradelix Design");
    ASSERT_EQ(1, design.GetLayer(0)->GetSlotCount());
    EXPECT_EQ(TPt<int>(2540000, 0), design.GetLayer(0)->GetItem(0)->GetLocation());
    SetCurrentLayerTable(nullptr);
}

// Every file of the shared Gerber folder opened as the program opens it (with what the open does
// to the design, region merges among it) is written: the writer refuses none. A KiCad pour whose
// cut through its middle void opened none was refused ("could not be written as regions").
TEST_F(ReaderRegistryTest, SharedGerberFolderOpenedAsTheProgramOpensIsWrittenWithNoFileRefused)
{
    const std::filesystem::path root = GerberTestdataRoot();
    if (!std::filesystem::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    SetDefaultLayerCount(kMinDefaultLayers);
    int written = 0;
    std::string refused;
    for (const std::filesystem::path& p : files) {
        ResetSession();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        CApertureList apertures(true);
        CLayerTable design(&apertures);
        design.Reset(0);
        design.InitAllLayers(false);
        SetCurrentLayerTable(&design);
        const OpenResult r = FileFormats().OpenWithFirstMatch(p.string(), design);
        CLayer* layer = design.GetLayer(0);
        if (r && r.reader == FileFormats().FindReader("gerber") && layer && !layer->IsEmpty(true)) {
            tagFILEFORMAT out = EnvFormats().Output(kFormatKindGerber);
            out.dialect = kDialectRS274X;
            if (layer->importFormat) {
                out.metric = layer->importFormat->metric;
                out.integerDigits = std::clamp(layer->importFormat->integerDigits, 1, 6);
                out.decimalDigits = std::clamp(layer->importFormat->decimalDigits, 0, 6);
            }
            out.zeroSuppression = kZeroLeading;
            CGerberWriter writer(out);
            if (writer.WriteGerberLayer(design, 0, m_folder / "written.gbr"))
                ++written;
            else
                refused += "\n  " + p.lexically_relative(root).string();
        }
        SetCurrentLayerTable(nullptr);
    }
    EXPECT_GT(written, 0);
    EXPECT_TRUE(refused.empty()) << "refused:" << refused;
}

TEST_F(ReaderRegistryTest, GerberLayersWriteThroughTheRegistryAndOpenAgain)
{
    ASSERT_NE(nullptr, FileFormats().FindWriter("Gerber"));
    const std::string path = m_folder / "out.gbr";
    SetDefaultLayerCount(kMinDefaultLayers);
    CApertureList apertures(false);
    apertures.SetAperture(10, apertures.CreateAperture(0, 25400, 25400, 0, -1));
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    ASSERT_TRUE(design.GetLayer(1)->AddFlash({2540000, 1270000}, 10, 0, 0, 0, false));
    // A Gerber file holds one layer.
    EXPECT_FALSE(FileFormats().Export("Gerber", design, WriteRequest{path, {0, 1}}));
    ASSERT_TRUE(FileFormats().Export("Gerber", design, WriteRequest{path, {1}}));

    // A list with the intrinsic macros, as the program's own.
    CApertureList other(true);
    CLayerTable opened(&other);
    opened.Reset(0);
    opened.InitAllLayers(false);
    const OpenResult r = FileFormats().OpenWithFirstMatch(path, opened);
    ASSERT_TRUE(r) << r.message;
    ASSERT_EQ(1, opened.GetLayer(0)->GetSlotCount());
    const CDbItem* flash = opened.GetLayer(0)->GetItem(0);
    EXPECT_EQ(TPt<int>(2540000, 1270000), flash->GetLocation());
    CApertureList* read = opened.GetLayer(0)->GetApertureList();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0, read->GetShape(flash->GetDCodeValue()));
    EXPECT_EQ(25400, read->GetWidth(flash->GetDCodeValue()));
}

TEST_F(ReaderRegistryTest, DrillProgramOpensAsAnNcLayerWithItsTools)
{
    ASSERT_NE(nullptr, FileFormats().FindReader("NC Drill"));
    const std::string path = m_folder / "board.drl";
    std::ofstream(path, std::ios::binary) << "M48\nINCH,LZ\nT1C0.0320\n%\nT1\nX010000Y020000\nM30\n";
    CApertureList apertures(false);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    const OpenResult r = FileFormats().OpenWithFirstMatch(path, design);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(r.reader->Name(), "NC Drill");
    CLayer* l = design.GetLayer(0);
    EXPECT_TRUE(l->IsNCLayer());
    ASSERT_NE(nullptr, l->GetNCToolTable());
    EXPECT_EQ(81280, l->GetNCToolSize(1));
    ASSERT_EQ(1, l->GetSlotCount());
    EXPECT_EQ(TPt<int>(2540000, 5080000), l->GetItem(0)->GetLocation());
}

// A PADS board whose text also has D and X/Y words with '*' goes to the PADS reader, which is sure
// of its banner, not to the Gerber reader that only guesses from such words.
TEST_F(ReaderRegistryTest, ACadBannerGoesBeforeAGerberGuess)
{
    const std::string path = m_folder / "board.asc";
    std::ofstream(path, std::ios::binary)
        << "!PADS-POWERPCB-V9.4-MILS!\n\n*PART*\nU1 D1X2\n\n*SIGNAL* GND\nU1.1 U1.2\n*END*\n";
    FileProbe probe;
    ASSERT_TRUE(CFormatRegistry::Probe(path, probe));
    const std::vector<IFormatReader*> candidates = FileFormats().Candidates(probe);
    ASSERT_GE(candidates.size(), 2u);
    EXPECT_EQ(candidates.front(), FileFormats().FindReader("PADS ASCII"));
    EXPECT_EQ(candidates[1], FileFormats().FindReader("gerber"));
}

}  // namespace
