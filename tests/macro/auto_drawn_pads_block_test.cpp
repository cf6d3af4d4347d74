// The AUTODRAWNPADS block: its lines set the design's automatic drawn-pad settings, the recorder
// writes them (conversion list checked first) so that they read back the same, and bad values
// stop the macro.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"

namespace {

// Runs macro text through the AUTODRAWNPADS block and looks at the design's AutoDrawToFlash
// record, then goes the other way and has the recorder turn that record into text. Layers are
// numbered from 1 in the text and from 0 in the record, and lengths are inches in the text and
// 2,540,000 units to the inch in the record. The tests put the record back to its defaults before
// a run, so a value found afterwards comes from the lines that ran.
class AutoDrawnPadsBlockTest : public MacroTest {
protected:
    // One flash is enough to make layer n count as holding data, which the recorder's rebuilt
    // conversion list depends on.
    void Fill(int n)
    {
        CLayerTable* table = GetLayerTable();
        const int pad = table->GetApertureList()->FindOrAddShape(ApShapeRound, 2540, 0, 0, -1, true);
        table->GetLayer(n)->AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
    }
};

TEST_F(AutoDrawnPadsBlockTest, LinesSetTheSettings)
{
    UseDesign();
    GetDesignEnv().AutoDrawToFlash = tagAUTODPC();
    Run(Wrap("AUTODRAWNPADS\nCONTROLLAYER 2\nPASTEEXPANSION 0.003\nCONVERSIONLAYERS\nLAYER 1\nLAYER 3\n"
             "ENDCONVERSIONLAYERS\nMAXSIZEX 0.1\nMAXSIZEY 0.2\nTOLERANCE 0.001\nREPLACEROTATED 0\nWINDOW 0\n"
             "USECUSTOM 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagAUTODPC& s = GetDesignEnv().AutoDrawToFlash;
    EXPECT_EQ(s.ControlLayer, 1);
    // 0.003 inch times 2,540,000 is 7620.
    EXPECT_EQ(s.PasteExpansion, 7620);
    EXPECT_EQ(s.Layers, (std::vector<int>{0, 2}));
    EXPECT_EQ(s.MaxSizeX, 254000);
    EXPECT_EQ(s.MaxSizeY, 508000);
    EXPECT_EQ(s.Tolerance, 2540);
    EXPECT_FALSE(s.ReplaceRotated);
    EXPECT_FALSE(s.Window);
    EXPECT_TRUE(s.UseCustom);
}

TEST_F(AutoDrawnPadsBlockTest, BadValuesStop)
{
    for (const char* line : {"CONTROLLAYER 0", "TOLERANCE -1", "MAXSIZEX -0.1"}) {
        SCOPED_TRACE(line);
        Restart();
        UseDesign();
        GetDesignEnv().AutoDrawToFlash = tagAUTODPC();
        Run(Wrap(std::string("AUTODRAWNPADS\n") + line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        // 1270 (0.0005 inch) and -1 are the record's defaults, so a refused line has left both
        // fields alone.
        EXPECT_EQ(GetDesignEnv().AutoDrawToFlash.Tolerance, 1270);
        EXPECT_EQ(GetDesignEnv().AutoDrawToFlash.ControlLayer, -1);
    }
}

TEST_F(AutoDrawnPadsBlockTest, RecordedLinesReadBack)
{
    UseDesign();
    Fill(0);
    Fill(1);
    // A reference to the live record: the recorder reads it and the macro run below fills it
    // again.
    tagAUTODPC& s = GetDesignEnv().AutoDrawToFlash;
    s = tagAUTODPC();
    s.ControlLayer = 1;
    s.Layers = {0, 7};  // layer 8 is empty: the list is rebuilt before it is written
    s.Tolerance = 2540;
    s.UseCustom = true;
    SetMacroRecording(true);
    RecordMacroCommand(0xB060);
    EndMacroRecordCommand();
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    for (const char* line : {"ControlLayer\t2\n", "ConversionLayers\n", "Layer\t1\n", "Layer\t2\n",
                             "EndConversionLayers\n", "Tolerance\t0.001\n", "UseCustom\t$$YES\n",
                             "Window\t\t$$NO\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << "\n" << recorded;
    EXPECT_EQ(recorded.find("Layer\t8"), std::string::npos) << recorded;
    // Copied by value after recording, so Layers is the rebuilt list {0, 1} and no longer {0, 7}.
    const tagAUTODPC before = s;
    // Without this reset the comparisons would hold even if the recorded text set nothing.
    s = tagAUTODPC();
    Run(Wrap(recorded));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
    EXPECT_EQ(s.ControlLayer, before.ControlLayer);
    EXPECT_EQ(s.Layers, before.Layers);
    EXPECT_EQ(s.Tolerance, before.Tolerance);
    EXPECT_EQ(s.PasteExpansion, before.PasteExpansion);
    EXPECT_EQ(s.MaxSizeX, before.MaxSizeX);
    EXPECT_EQ(s.UseCustom, before.UseCustom);
    EXPECT_EQ(s.ReplaceRotated, before.ReplaceRotated);
}

}  // namespace
