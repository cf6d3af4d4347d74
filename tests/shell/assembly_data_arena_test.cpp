// The arena board end to end: its Gerber job opened, its IPC-D-356 netlist imported, parts built
// from the netlist's components, and the KiCad position file read through a converter made in
// the editor and compared with those parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "analysis/AnalysisError.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "assembly/bom/CentroidPart.h"
#include "assembly/bom/PartCompare.h"
#include "assembly/identify/IpcIdentify.h"
#include "io/convert/PartConverterEditor.h"
#include "io/import/bom/CentroidImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcImport.h"
#include "platform/UiPort.h"
#include "platform/archive/Archive.h"
#include "shell/Document.h"

namespace asmarena {

class AssemblyDataArenaTest : public shelltest::ProgramTest {
protected:
    AssemblyDataArenaTest() : shelltest::ProgramTest("asmarena") {}
    void TearDown() override
    {
        InstallExternalNets(nullptr);
        shelltest::ProgramTest::TearDown();
    }
};

CLayer* LayerOfFile(CLayerTable& design, const std::string& ending)
{
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* l = design.GetLayer(i);
        if (l && l->File.size() >= ending.size() &&
            l->File.compare(l->File.size() - ending.size(), ending.size(), ending) == 0)
            return l;
    }
    return nullptr;
}

TEST_F(AssemblyDataArenaTest, PartsFromTheNetlistAgreeWithThePositionFile)
{
    const std::string root = PRADELIX_SHARED_TESTDATA;
    const std::string zip = root + "/gerber/kicad9-g4-arena-top-zip/G4.1_Arena_Top_12-12__Modular_LED_Display_v0.4.3.zip";
    const std::string ipc = root + "/ipc356/kicad9-g4-arena-top/netlist.ipc";
    const std::string csv = root + "/bom-centroid/kicad9-g4-arena-top/positions.csv";
    if (!std::filesystem::exists(zip) || !std::filesystem::exists(ipc) || !std::filesystem::exists(csv))
        GTEST_SKIP() << "the arena board is not in the shared test data";
    SetSavePrompt(false);
    const std::string folder = Path("arena");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(pxarchive::ExtractArchive(zip, pxarchive::ArchiveKind::Zip, pxarchive::TarFilter::None, folder).ok);
    ASSERT_EQ(OpenDocumentFile(folder + "/arena_top_12-12-F_Cu.gtl", *GetLayerTable()), DocumentOpen::Opened);
    ASSERT_EQ(OpenDocumentFile(folder + "/arena_top_12-12-B_Cu.gbl", *GetLayerTable()), DocumentOpen::AddedLayer);
    CLayerTable& design = *GetLayerTable();
    CLayer* top = LayerOfFile(design, "F_Cu.gtl");
    CLayer* bottom = LayerOfFile(design, "B_Cu.gbl");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    for (int i = 0; i < design.GetCount(); ++i)
        if (CLayer* l = design.GetLayer(i); l && l != top && l != bottom && IsCopperType(l->Type))
            l->Type = LT_DRAWING;
    top->Type = LT_TOP;
    bottom->Type = LT_BOTTOM;
    ASSERT_NE(ImportIPC356(design, ipc, false), Ipc356Variant::None);
    ASSERT_NE(GetExternalNets(), nullptr);

    // Construct parts without a passed compare: Yes; the through-hole parts sit on the bottom, as
    // the position file says, and the question is not asked again.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdYes);
    HeadlessUiPort().PushAnswer(7, true);
    const IpcIdentifyResult built = IdentifyPartsFromIPC(design);
    ASSERT_TRUE(built.ran);
    EXPECT_EQ(built.built, built.total) << built.message;
    EXPECT_GE(built.built, 37) << built.message;
    for (const char* name : {"C1", "C24", "J4", "P12"}) {
        const CPartBlock* part = design.FindPartBlockByName(name);
        ASSERT_NE(part, nullptr) << name;
        EXPECT_FALSE(part->Top) << name;
    }

    // The converter made in the editor from the position file itself.
    std::filesystem::create_directories(Path("conv"));
    Options().paths.SetText("Centroid Converters", Path("conv"));
    CPartConverterEditor editor(PartConverterKind::Centroid);
    editor.LoadSampleFile(csv);
    editor.settings.delimiter = 1;
    editor.settings.units = 2;
    editor.settings.initialLines = 1;
    editor.formats[0].columns = {0, 5, 6, 3, 4};
    editor.formats[0].widths.assign(5, 0);
    editor.AssignSideText("bottom", 1);
    editor.ConvertSample();
    ASSERT_EQ(editor.converted.size(), 37u);
    ASSERT_EQ(editor.Save(Path("conv/kicad.acr")), "");
    ASSERT_TRUE(std::filesystem::exists(Path("conv/kicad.acr")));
    std::vector<CCentroidPart> entries;
    std::string why;
    ASSERT_EQ(ConvertCentroidList(csv, "kicad.acr", entries, &why), 37) << why;

    CCentroidCompareModel checks(entries);
    CAnalysisErrorList errors;
    ASSERT_TRUE(RunCentroidComparison(design, checks, entries, errors));
    std::map<int, std::vector<std::string>> byType;
    for (CAnalysisError* e : errors.Errors())
        byType[e->GetType()].push_back(e->GetDescription(0));
    EXPECT_TRUE(byType[159].empty()) << byType[159].front();
    EXPECT_TRUE(byType[157].empty()) << byType[157].front();
    EXPECT_TRUE(byType[156].empty()) << byType[156].front();
}

}  // namespace asmarena
