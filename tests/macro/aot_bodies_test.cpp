// The EXPORTAOT block and IMPORTAOT: the block's lines set the export state, GO exports with it
// (a window from its two points when by window is on), and the import reads the files back.
#include "MacroFixture.h"

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "netlist/aot/AotExport.h"
#include "platform/Paths.h"

namespace {

// Exports a small two-pad design with the EXPORTAOT block, reads the file back with IMPORTAOT and
// judges the result by the export state, the files on disk and the items on the layers the import
// filled. The state and the layer table are global, so SetUp rebuilds both before a test runs a
// macro. Lengths in the macros are inches, while the state and the artwork hold 2540000 units to
// the inch. Layers count from 1 in the macro and from 0 in the state.
class AotBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        CLayerTable& t = *GetLayerTable();
        t.GetApertureList()->SetAperture(10, new CApRound(10000));
        t.GetApertureList()->SetAperture(11, new CApRound(60000));
        CLayer* top = t.GetLayer(0);
        top->Type = LT_TOP;
        // Two pads joined by a trace, 1 inch apart.
        ASSERT_TRUE(top->AddFlash(TPt<int>(1270000, 7620000), 11, 0, 0, 0, false));
        ASSERT_TRUE(top->AddFlash(TPt<int>(3810000, 7620000), 11, 0, 0, 0, false));
        ASSERT_TRUE(top->AddDraw(TPt<int>(1270000, 7620000), TPt<int>(3810000, 7620000), 10, 0, 0, 0, false));
        AotState() = tagAOTSTATE{};
        // Stale entries are planted in both lists, so a block that added to them instead of
        // starting afresh would fail the list checks.
        AotState().exportLayers = {5};
        AotState().drillLayers = {6};
    }
    std::string Folder() const { return m_folder.Path() + "/Out"; }
    // Counts the filled slots whatever kind of item they hold, so the result equals the number of
    // flashes as long as those layers hold nothing else. The tests start at 1 because layer 0
    // holds the source artwork with its trace.
    static int FlashesOnLayersFrom(int first)
    {
        int count = 0;
        CLayerTable& t = *GetLayerTable();
        for (int n = first; n < t.GetCount(); ++n)
            if (CLayer* layer = t.GetLayer(n))
                for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
                    count += layer->GetItem(static_cast<int>(i)) ? 1 : 0;
        return count;
    }
};

}  // namespace

TEST_F(AotBodiesTest, TheBlockSetsTheStateAndGoExportsWhatImportReadsBack)
{
    ASSERT_TRUE(MakeFolders(Folder()));
    // $exported takes $$STATUS right after END, before IMPORTAOT runs, so it tells of the export
    // alone.
    Run(Wrap("SETGLOBAL $exported = -1\nEXPORTAOT\nDESTINATIONDIRECTORY \"" + Folder() +
             "\"\nEXPORTLAYER 1, \"Top.AOT\"\nDRILLLAYER 0\nADVANCED $$YES\nTOOLINGHOLEX 0.5\nTOOLINGHOLEY 0.25\n"
             "TRACKWIDTH 0.01\nTRACKSPACING 0.02\nCHECKSUM $$NO\nBYWINDOW $$NO\nMACHINESERIES 6000\n"
             "MACHINESERIES 7000\nCAMERARESOLUTION 12.5\nGO\nEND\nSET $exported = $$STATUS\nIMPORTAOT \"" +
             Folder() + "/Top.AOT\"\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagAOTSTATE& s = AotState();
    // The block emptied the lists the test left; the folder keeps its case.
    EXPECT_EQ(s.exportLayers, std::vector<int>{0});
    EXPECT_TRUE(s.drillLayers.empty());
    EXPECT_EQ(s.folder, Folder());
    // The flag is stored the other way round: ADVANCED $$YES gives basic 0.
    EXPECT_EQ(s.settings.basic, 0);
    EXPECT_EQ(s.settings.toolHoleX, 1270000);
    EXPECT_EQ(s.settings.toolHoleY, 635000);
    EXPECT_EQ(s.settings.trackWidth, 25400);
    EXPECT_EQ(s.settings.trackSpacing, 50800);
    EXPECT_EQ(s.settings.checkSum, 0);
    // 6000 is kept as 6, and the 7000 line after it neither changes that nor raises an error.
    EXPECT_EQ(s.settings.series, 6);
    // The resolution is kept in hundredths: 12.5 becomes 1250.
    EXPECT_EQ(s.settings.camera, 1250);
    EXPECT_EQ(GetLayerTable()->GetLayer(0)->GetAOTFileName(), std::string("Top.AOT"));
    EXPECT_TRUE(FileExists(Folder() + "/Top.AOT"));
    EXPECT_EQ(Number("exported"), 1);
    // One flash per termination on the layer the import took.
    EXPECT_EQ(FlashesOnLayersFrom(1), 2);
}

TEST_F(AotBodiesTest, ByWindowGoExportsWhatLiesInItsTwoPoints)
{
    ASSERT_TRUE(MakeFolders(Folder()));
    // The window runs from (0.3, 2.8) to (0.7, 3.2) inches. The pad at (0.5, 3) lies inside and
    // the one at (1.5, 3) outside, hence one flash after the import.
    Run(Wrap("EXPORTAOT\nDESTINATIONDIRECTORY \"" + Folder() +
             "\"\nEXPORTLAYER 1, \"w.aot\"\nBYWINDOW $$YES\nGO 0.3, 2.8, 0.7, 3.2\nEND\nIMPORTAOT \"" + Folder() +
             "/w.aot\"\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(FlashesOnLayersFrom(1), 1);

    // By window without its two points stops the macro.
    Run(Wrap("EXPORTAOT\nEXPORTLAYER 1\nBYWINDOW $$YES\nGO\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

TEST_F(AotBodiesTest, BadLinesStopTheMacro)
{
    struct Case {
        const char* body;
        int error;
    };
    const Case cases[] = {
        {"IMPORTAOT\n", kMacroSyntax},
        {"IMPORTAOT \"/nonexistent/x.aot\"\n", kMacroDataError},
        {"EXPORTAOT\nEXPORTLAYER 500\nEND\n", kMacroSyntax},
        {"EXPORTAOT\nDRILLLAYER 1\nEND\n", kMacroSyntax},
        {"EXPORTAOT\nCAMERARESOLUTION 0\nEND\n", kMacroSyntax},
    };
    for (const Case& c : cases) {
        Run(Wrap(c.body));
        EXPECT_EQ(LastMacroError(), c.error) << c.body;
    }
    // A failed camera line keeps the setting.
    EXPECT_EQ(AotState().settings.camera, 1000);
}

TEST_F(AotBodiesTest, TheRecordedBlockReplaysTheExportSettings)
{
    tagAOTSTATE& s = AotState();
    s.folder = Folder();
    s.exportLayers = {0};
    s.drillLayers = {};
    s.settings.basic = 1;
    s.settings.toolHoleX = 1270000;
    s.settings.toolHoleY = 0;
    s.settings.checkSum = 1;
    s.settings.series = 4;
    s.settings.camera = 1250;
    s.settings.trackWidth = 25400;
    s.settings.trackSpacing = 50800;
    s.settings.byWindow = 0;
    // The quote inside the name has to be escaped by the recorder and restored by the replay, or
    // the recorded EXPORTLAYER line would end its string too early.
    GetLayerTable()->GetLayer(0)->SetAOTFileName("t\"op.aot");
    SetMacroRecording(true);
    RecordMacroCommand(0xB07C);
    EndMacroRecordCommand();
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    EXPECT_NE(recorded.find("ExportLayer\t\t1, \"t\\\"op.aot\"\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("MachineSeries\t4000\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("CameraResolution\t12.500000\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO\n"), std::string::npos) << recorded;

    const tagAOTSTATE before = AotState();
    // State and file name are wiped after the snapshot, so whatever matches it below must have
    // come from the recorded text.
    AotState() = tagAOTSTATE{};
    GetLayerTable()->GetLayer(0)->SetAOTFileName("");
    ASSERT_TRUE(MakeFolders(Folder()));
    Run(Wrap(recorded));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
    const tagAOTSTATE& after = AotState();
    EXPECT_EQ(after.folder, before.folder);
    EXPECT_EQ(after.exportLayers, before.exportLayers);
    EXPECT_EQ(after.settings.basic, 1);
    EXPECT_EQ(after.settings.toolHoleX, 1270000);
    EXPECT_EQ(after.settings.checkSum, 1);
    EXPECT_EQ(after.settings.series, 4);
    EXPECT_EQ(after.settings.camera, 1250);
    EXPECT_EQ(after.settings.trackWidth, 25400);
    EXPECT_EQ(after.settings.trackSpacing, 50800);
    EXPECT_EQ(GetLayerTable()->GetLayer(0)->GetAOTFileName(), std::string("t\"op.aot"));
    // The recorded block ends in GO, so the replay writes a real file, and its folder has to be
    // there first.
    EXPECT_TRUE(FileExists(Folder() + "/t\"op.aot"));
}
