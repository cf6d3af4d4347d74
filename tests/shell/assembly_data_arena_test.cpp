// The arena board end to end: its Gerber job opened with its plated drill file, its IPC-D-356
// netlist imported and compared with the artwork, parts built from the netlist's components, and
// the KiCad position file read through a converter made in the editor and compared with those
// parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "assembly/bom/CentroidPart.h"
#include "assembly/bom/PartCompare.h"
#include "assembly/identify/IpcIdentify.h"
#include "io/convert/PartConverterEditor.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcImport.h"
#include "io/bom/CentroidImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareDialog.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/ipc356/IpcImport.h"
#include "platform/UiPort.h"
#include "platform/archive/Archive.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/NetlistCompareCommand.h"
#include "shell/WindowDialogs.h"
#include "support/ShownTexts.h"

namespace asmarena {

// "External Netlist Comparison" answered Run with the five checks and nothing applied afterwards.
struct CompareRun final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowNetlistCompare(CNetlistCompareDialog& dialog) override
    {
        ++shown;
        dialog.shorts = dialog.opens = dialog.noCopper = dialog.noExternalNets = dialog.padSizes = true;
        dialog.assignNetNames = dialog.assignUserData = dialog.addTestPoints = false;
        return dialog.Run();
    }
    int shown = 0;
};

class AssemblyDataArenaTest : public shelltest::ProgramTest {
protected:
    AssemblyDataArenaTest() : shelltest::ProgramTest("asmarena") {}
    void SetUp() override
    {
        shelltest::ProgramTest::SetUp();
        m_savedCompare = CommandSettingsRecords().NetlistCompare;
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        CommandSettingsRecords().NetlistCompare = m_savedCompare;
        GetDesignEnv().MacroRunning = 0;
        InstallExternalNets(nullptr);
        shelltest::ProgramTest::TearDown();
    }
    tagNLCSETTINGS m_savedCompare;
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
    // The plated holes join the two sides into the nets the netlist names.
    CLayer* nc = nullptr;
    for (int i = 0; i < design.GetCount() && !nc; ++i)
        if (CLayer* l = design.GetLayer(i); l && l != top && l != bottom && l->IsEmpty(true))
            nc = l;
    ASSERT_NE(nc, nullptr);
    nc->Type = LT_NC;
    {
        std::ifstream in(folder + "/arena_top_12-12-PTH.drl", std::ios::binary);
        const std::string drill((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(drill.empty());
        tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
        format.dialect = kNcExcellon2;
        format.integerDigits = 3;
        format.decimalDigits = 3;
        format.metric = 1;
        ASSERT_TRUE(ImportNCData(drill, "arena_top_12-12-PTH.drl", *nc, format, true, nullptr, true, false));
    }
    GetDesignEnv().Netlists[0].DrillLayer = nc->GetNumber();
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunNetlistGeneration(design, 2540));
    GetDesignEnv().MacroRunning = 0;
    ASSERT_NE(ImportIPC356(design, ipc, false), Ipc356Variant::None);
    ASSERT_NE(GetExternalNets(), nullptr);

    // Analysis > Netlist Compare..., its window answered Run: the copper has every net of the
    // netlist, no open and no short, so the compare passes (pad sizes may differ: the netlist
    // gives its pads rounded).
    CompareRun window;
    SetWindowDialogs(&window);
    HeadlessUiPort().Clear();
    DispatchCommand(kCmdAnalysisNetCompare);
    SetWindowDialogs(nullptr);
    EXPECT_EQ(window.shown, 1);
    const CAnalysisErrorList* compared = nullptr;
    for (const CAnalysisErrorList* l : AnalysisResults().lists)
        if (l->listKind == 7)
            compared = l;
    ASSERT_NE(compared, nullptr);
    // Every difference left is a pad-size one (type 108): no open (104), short (105), point on no
    // copper (106) or pad of no external net (107).
    std::map<int, int> compareErrors;
    for (CAnalysisError* e : compared->Errors())
        ++compareErrors[e->GetType()];
    EXPECT_EQ(compareErrors, (std::map<int, int>{{108, compared->GetCount()}}));
    EXPECT_TRUE(GetEnvironment().NetCompareOk);

    // With the compare passed nothing asks whether to go on; the through-hole parts sit on the
    // bottom, as the position file says, and the side question is not asked again.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(7, true);
    const IpcIdentifyResult built = IdentifyPartsFromIPC(design);
    for (const auto& shown : HeadlessUiPort().Messages())
        EXPECT_EQ(shown.request.text.find("Netlist compare has not been run"), std::string::npos);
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
