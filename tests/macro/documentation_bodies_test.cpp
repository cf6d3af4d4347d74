// ADDDIMENSION, ISDIMENSIONORDINATEBASESET and ADDHOLECHART through a shell that records what the
// blocks hand it: the settings' bounds, the drawing layer the dimension GO takes, the hole chart's
// modes, record and result variables.
#include <optional>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "core/StringTable.h"
#include "layers/AppDesignTables.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"

namespace {

// Macro source goes through Wrap and Run, the interpreter calls back into the test's shell, and
// the assertions then read the last macro error, the live settings in GetDesignEnv(), what the
// shell stored, and macro variables through Number. Settings and shell fields outlast a Run within
// a test, so the order of the runs matters. Macro lines count layers from 1 while GetLayer and the
// chart record count from 0, and lengths in inches arrive multiplied by kDocInch.
constexpr int kDocInch = 2540000;

// Stands in for the application: ordinateBase, panel and place are answers a test sets beforehand,
// the other fields record calls. AddHoleChart adds one entry to charts, modes and points together.
class CDocumentationShell : public CQuietMacroShell {
public:
    void SetDimensionDigits(int d) override { digits = d; }
    void SetDimensionUnitText(bool metric, const std::string& text) override { (metric ? mm : inch) = text; }
    bool OrdinateBaseSet() override { return ordinateBase; }
    bool IsPanelDesign() override { return panel; }
    // Notes the text font at the moment of the call, which is how the tests see a font swapped in
    // for the command. A later start overwrites fontAtStart, so it tells of the last one.
    bool StartInteractiveCommand(int command) override
    {
        started.push_back(command);
        fontAtStart = GetDesignEnv().Text.FontName;
        return false;
    }
    // The call is recorded before place is looked at, so a refused chart still shows up in charts.
    // nullopt stands for a chart that was not placed.
    std::optional<tagMACHOLECHARTPLACED> AddHoleChart(const tagMACHOLECHART& record, int mode,
                                                      const TPt<int>& at) override
    {
        charts.push_back(record);
        modes.push_back(mode);
        points.push_back(at);
        if (!place)
            return std::nullopt;
        tagMACHOLECHARTPLACED p;
        p.width = kDocInch;
        p.height = kDocInch / 2;
        // A negative layer means the shell chooses, here index 7; a given one is echoed, so 5
        // stays 5.
        p.drawingLayer = record.drawingLayer < 0 ? 7 : record.drawingLayer;
        return p;
    }
    int digits = -1;
    std::string inch, mm;
    bool ordinateBase = false;
    bool panel = false;
    bool place = true;
    std::vector<int> started;
    STRID fontAtStart = 0;
    std::vector<tagMACHOLECHART> charts;
    std::vector<int> modes;
    std::vector<TPt<int>> points;
};

using DocumentationTest = MacroShellTest<CDocumentationShell>;

// Looks for the text as a substring, so the message may carry more around it. EXPECT rather than
// ASSERT lets the caller's remaining cases run after a mismatch.
void ExpectDocStop(const std::string& text, int code = kMacroSyntax)
{
    EXPECT_EQ(LastMacroError(), code);
    EXPECT_NE(LastMacroErrorMessage().find(text), std::string::npos) << LastMacroErrorMessage();
}

TEST_F(DocumentationTest, DimensionSettingsAreBoundedOnBothSides)
{
    struct Case {
        const char* line;
        const char* text;  // null: taken
    };
    // Order matters: within a keyword the accepted values follow the refused ones, and the last
    // accepted one is what the checks after the loop read. DECIMALDIGITS takes 6 and then 0, so 0
    // remains.
    const Case cases[] = {
        {"DECIMALDIGITS 7", "AddDimension: Decimal digits must be 0 - 6"},
        {"DECIMALDIGITS -1", "AddDimension: Decimal digits must be 0 - 6"},
        {"DECIMALDIGITS 6", nullptr},
        {"DECIMALDIGITS 0", nullptr},
        {"ARROW1TYPE 15", "AddDimension: Arrow 1 type must be 0 - 14"},
        {"ARROW2TYPE -1", "AddDimension: Arrow 2 type must be 0 - 14"},
        {"ARROW2TYPE 14", nullptr},
        {"LOCATION 3", "AddDimension: Text location must be 0 (Left/Over), 1 (Middle), or 2 (Right/Under)"},
        {"LOCATION 2", nullptr},
        {"TYPE 4", "AddDimension: Type must be 0 - 3"},
        {"TYPE 3.9", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Wrap(std::string("ADDDIMENSION\n") + c.line + "\nEND\n"));
        if (c.text)
            ExpectDocStop(c.text);
        else
            EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    }
    EXPECT_EQ(shell.digits, 0);
    const CDimension& t = GetDesignEnv().Dimension;
    EXPECT_EQ(t.Second.Arrow, 14u);
    EXPECT_EQ(t.TextLocation, 2u);
    // Cut toward zero.
    EXPECT_EQ(t.Type, 3u);
}

TEST_F(DocumentationTest, DimensionTemplateTakesTheBlocksValues)
{
    Run(Wrap("ADDDIMENSION\nORIENTATION 5\nARROWSINSIDE $$NO\nBOXAROUNDTEXT $$YES\nEXTENSIONLINEWIDTH 0.01\n"
             "DIMESIONLINEWIDTH 0.02\nTEXTLINEWIDTH 0.003\nBASELINETEXTSPACING 0.5\nARROW1TYPE 4\n"
             "IMPERIALUNITSSTRING \"in\"\nMETRICUNITSSTRING \"mm.\"\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const CDimension& t = GetDesignEnv().Dimension;
    // Not every number is kept as given: 5 is stored as 1.
    EXPECT_EQ(t.Orientation, 1u);
    EXPECT_EQ(t.ArrowsInside, 0u);
    EXPECT_EQ(t.BoxText, 1u);
    // Widths are inches in the macro and integer database units in the settings: 0.01 * 2540000 =
    // 25400, and 0.003 gives 7620 below.
    EXPECT_EQ(t.ExtLineWidth, 25400);
    EXPECT_EQ(t.DimLineWidth, 50800);
    EXPECT_EQ(t.TextLineWidth, 7620);
    EXPECT_EQ(t.BaselineOffset, kDocInch / 2);
    EXPECT_EQ(t.First.Arrow, 4u);
    EXPECT_EQ(shell.inch, "in");
    EXPECT_EQ(shell.mm, "mm.");
    // The limit is exclusive: exactly 80 characters are already refused.
    Run(Wrap("ADDDIMENSION\nMETRICUNITSSTRING \"" + std::string(80, 'm') + "\"\nEND\n"));
    ExpectDocStop("AddDimension: Units string must be shorter than 80 characters");
}

TEST_F(DocumentationTest, TheOrdinateBaseFlag)
{
    // The opener forces the base point while none exists.
    GetDesignEnv().Dimension.SetOrdinateBase = 0;
    // Two different things are read here: the empty block turns the setting on, while
    // ISDIMENSIONORDINATEBASESET reports the shell's answer, still false, hence 1 and 0.
    Run(Wrap("ADDDIMENSION\nEND\nISDIMENSIONORDINATEBASESET\nSETGLOBAL $s = $$STATUS\n"));
    EXPECT_EQ(GetDesignEnv().Dimension.SetOrdinateBase, 1);
    EXPECT_EQ(Number("s"), 0);
    Run(Wrap("ADDDIMENSION\nTYPE 1\nSETORDINATEBASEPOINT $$NO\nEND\n"));
    ExpectDocStop("AddDimension: SETORDINATEBASE is being turned off but it has not been set, it must be set before "
               "ordinate dimensioning may be done.)");
    // Once the shell reports a base point the same lines are accepted, the setting stays 0 and
    // $$STATUS becomes 1.
    shell.ordinateBase = true;
    GetDesignEnv().Dimension.SetOrdinateBase = 0;
    Run(Wrap("ADDDIMENSION\nTYPE 1\nSETORDINATEBASEPOINT $$NO\nEND\nISDIMENSIONORDINATEBASESET\n"
             "SETGLOBAL $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GetDesignEnv().Dimension.SetOrdinateBase, 0);
    EXPECT_EQ(Number("s"), 1);
}

TEST_F(DocumentationTest, TheDrawingLayerOfTheDimensionGo)
{
    // The active layer changes through the program's design tables.
    CAppDesignTables tables;
    SetDesignTables(&tables);
    // Local guard whose destructor takes the tables out again, also when an ASSERT returns early.
    // It is declared after tables and so destroyed first; the global pointer is cleared while the
    // object still exists.
    struct Uninstall {
        ~Uninstall() { SetDesignTables(nullptr); }
    } uninstall;
    CLayerTable& design = *GetLayerTable();
    design.GetApertureList()->SetAperture(10, new CApRound(50800));
    // Two copper layers: index 0 becomes the active one, index 1 gets a flash so that it is not
    // empty. The macro below calls the second one layer 2.
    design.GetLayer(0)->Type = LT_TOP;
    design.GetLayer(1)->Type = LT_TOP;
    ASSERT_TRUE(design.GetLayer(1)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    GetEnvironment().SetActiveLayer(0, false);
    // Not given while the active layer is copper.
    Run(Wrap("ADDDIMENSION\nGO 1, 1, 2, 1, 1.5, 1.5\nEND\n"));
    ExpectDocStop("AddDimension: If the drawing layer is not specified then the active layer must be the drawing layer.");
    EXPECT_TRUE(shell.started.empty());
    // 0: a free layer becomes the drawing layer and stays active after GO.
    CLayer* free = design.GetFreeLayer(false);
    ASSERT_NE(free, nullptr);
    const int freeNumber = free->GetNumber();
    Run(Wrap("ADDDIMENSION\nDIMENSIONLAYER 0\nFORMATSTRING \"<> TYP\"\nGO 1, 1, 2, 1, 1.5, 1.5\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(design.GetLayer(freeNumber)->Type, LT_DRAWING);
    EXPECT_EQ(GetDesignEnv().ActiveLayer, freeNumber);
    EXPECT_EQ(shell.started, (std::vector<int>{1015}));
    EXPECT_EQ(GetDesignEnv().Dimension.Text, "<> TYP");
    EXPECT_TRUE(GetDesignEnv().Dimension.HasText);
    // The command ran with the dimension font; the font of before is back afterwards.
    EXPECT_EQ(shell.fontAtStart, GetEnvironment().DimensionFontId());
    // A layer number: one with data that is no drawing layer is refused, one beyond the table too.
    Run(Wrap("ADDDIMENSION\nDIMENSIONLAYER 2\nGO 1, 1\nEND\n"));
    ExpectDocStop("AddDimension: The specified layer, 2, is not a drawing layer and is not empty so it cannot be changed "
               "to a drawing.");
    Run(Wrap("ADDDIMENSION\nDIMENSIONLAYER 5000\nGO 1, 1\nEND\n"));
    ExpectDocStop("AddDimension: The specified drawing layer, 5000, is not a valid layer number.");
}

TEST_F(DocumentationTest, TheTextFontOfBeforeComesBackAfterEachGo)
{
    GetLayerTable()->GetLayer(3)->Type = LT_DRAWING;
    const STRID other = StringId("Stroke-Other");
    GetDesignEnv().Text.FontName = other;
    // Inside the block the dimension font is the text font; each GO runs the command with it.
    Run(Wrap("ADDDIMENSION\nDIMENSIONLAYER 4\nGO 1, 1\nGO 2, 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.started, (std::vector<int>{1015, 1015}));
    // fontAtStart holds the value of the second GO, so the dimension font was put in again after
    // the first one had restored the old font.
    EXPECT_EQ(shell.fontAtStart, GetEnvironment().DimensionFontId());
    EXPECT_EQ(GetDesignEnv().Text.FontName, other);
    // The block's own restore between the two GO lines is no font change of the user's.
    for (const std::string& line : LogTexts())
        EXPECT_EQ(line.find("font is permitted for dimensioning"), std::string::npos) << line;
}

TEST_F(DocumentationTest, HoleChartModesAgainstTheKindOfDesign)
{
    CLayerTable& design = *GetLayerTable();
    design.GetLayer(2)->Type = LT_NC;
    struct Case {
        bool panel;
        int mode;
        const char* text;  // null: GO runs
        int added;
    };
    // Modes 0 and 1 go with ordinary designs, 2 and 3 with panels. Mode 3 on an ordinary design
    // stops with the text that names mode 2.
    const Case cases[] = {
        {false, 0, nullptr, 1},
        {false, 1, nullptr, 1},
        {false, 2, "AddHoleChart:mode = 2 is only applicable to panel designs.", 0},
        {false, 3, "AddHoleChart:mode = 2 is only applicable to panel designs.", 0},
        {true, 0, "AddHoleChart:mode = 0 or 1 is only applicable to non-panel designs.", 0},
        {true, 1, "AddHoleChart:mode = 0 or 1 is only applicable to non-panel designs.", 0},
        {true, 2, nullptr, 1},
        // Mode 3 adds nothing.
        {true, 3, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.panel) + "/" + std::to_string(c.mode));
        shell.panel = c.panel;
        // Cleared for each case so its size can be compared with added; points is left to
        // accumulate for the check after the loop.
        shell.modes.clear();
        // The -1 shows whether $$STATUS was really copied: a GO that runs must replace it with 0
        // or 1.
        Run(Wrap("SETGLOBAL $s = -1\nADDHOLECHART\nNCLAYER 3\nMODE " + std::to_string(c.mode) +
                 "\nGO 1, 2\nEND\nSET $s = $$STATUS\n"));
        if (c.text) {
            ExpectDocStop(c.text);
        } else {
            ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
            EXPECT_EQ(Number("s"), c.added);
        }
        // Mode 3 on a panel ends without error but does not call AddHoleChart, so both the status
        // and the count are 0.
        EXPECT_EQ(static_cast<int>(shell.modes.size()), c.added);
    }
    ASSERT_FALSE(shell.points.empty());
    // GO 1, 2 is in inches: x = 2540000, y = 5080000.
    EXPECT_EQ(shell.points.back(), TPt<int>(kDocInch, 2 * kDocInch));
}

TEST_F(DocumentationTest, HoleChartRecordAndResults)
{
    CLayerTable& design = *GetLayerTable();
    design.GetLayer(2)->Type = LT_NC;
    // $w, $h and $layer are variables because GO writes results back into them. $layer works both
    // ways: its -1 goes into the record, and the number of the layer used comes back in it.
    Run(Wrap("SETGLOBAL $w = 0\nSETGLOBAL $h = 0\nSETGLOBAL $layer = -1\nADDHOLECHART\nNCLAYER 3\n"
             "DRAWINGLAYER $layer\nTITLE \"Drill\"\nTEXTHEIGHT 0.1\nTEXTWIDTH 0.08\nTEXTROTATION 90.9\n"
             "TEXTSLANT -12.7\nTEXTLINESPACING 1.5\nTEXTCHARSPACING 0.9\nSYMBOLPROPORTIONAL $$YES\n"
             "SYMBOLSIZE 0.05\nSYMBOLLINEWIDTH 0.005\nSYMBOLMINSIZE 0.02\nSYMBOLPERCENTAGE 60\n"
             "MODIFYPLATEDTOOLSIZEBY 0.002\nSIZEX $w\nSIZEY $h\nJUSTIFICATION 4\nGO 1, 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.charts.size(), 1u);
    const tagMACHOLECHART& r = shell.charts[0];
    EXPECT_EQ(r.ncLayer, 2);
    // -1 passes through unchanged, while a real number is lowered by one, as with NCLAYER 3 and
    // index 2.
    EXPECT_EQ(r.drawingLayer, -1);
    EXPECT_EQ(r.title, "Drill");
    EXPECT_EQ(r.textHeight, 254000);
    EXPECT_EQ(r.textWidth, 203200);
    // Whole degrees, cut toward zero: 90.9 gives 90 and -12.7 gives -12, not -13.
    EXPECT_EQ(r.rotation, 90);
    EXPECT_EQ(r.slant, -12);
    EXPECT_DOUBLE_EQ(r.lineSpacing, 1.5);
    EXPECT_DOUBLE_EQ(r.charSpacing, 0.9);
    EXPECT_TRUE(r.symbolProportional);
    EXPECT_EQ(r.symbolSize, 127000);
    EXPECT_EQ(r.symbolLineWidth, 12700);
    EXPECT_EQ(r.symbolMinSize, 50800);
    EXPECT_DOUBLE_EQ(r.symbolPercentage, 60);
    EXPECT_EQ(r.platedSizeChange, 5080);
    EXPECT_EQ(r.justification, 4);
    // The shell answered 2540000 by 1270000 units, turned back into inches for the variables.
    EXPECT_DOUBLE_EQ(Number("w"), 1.0);
    EXPECT_DOUBLE_EQ(Number("h"), 0.5);
    // The shell's index 7, plus one.
    EXPECT_EQ(Number("layer"), 8);
    // A second block without DRAWINGLAYER uses the layer of the first; justification comes back to 0.
    Run(Wrap("ADDHOLECHART\nNCLAYER 3\nDRAWINGLAYER 6\nEND\nADDHOLECHART\nNCLAYER 3\nGO 0, 0\nEND\n"));
    ASSERT_EQ(shell.charts.size(), 2u);
    EXPECT_EQ(shell.charts[1].drawingLayer, 5);
    EXPECT_EQ(shell.charts[1].justification, 0);
    // A chart that is not placed leaves $$STATUS 0.
    shell.place = false;
    Run(Wrap("SETGLOBAL $s = -1\nADDHOLECHART\nNCLAYER 3\nGO 0, 0\nEND\nSET $s = $$STATUS\n"));
    EXPECT_EQ(Number("s"), 0);
}

TEST_F(DocumentationTest, HoleChartLinesStopWithTheirTexts)
{
    GetLayerTable()->GetLayer(2)->Type = LT_NC;
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"NCLAYER 1", "Layer 1 is not a valid NC layer."},
        {"NCLAYER 0", "Layer 0 is not a valid NC layer."},
        {"JUSTIFICATION -1", "Justification must be a value between 0 and 4."},
        {"JUSTIFICATION 5", "Justification must be a value between 0 and 4."},
        {"MODE 4", "Mode must be a value between 0 and 3."},
        {"MODE -1", "Mode must be a value between 0 and 3."},
        {"SIZEX 2", "SizeX argument must be a numeric variable."},
        {"SIZEY \"y\"", "SizeY argument must be a numeric variable."},
        {"DRAWINGLAYER 1000", "Invalid layer specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Wrap(std::string("ADDHOLECHART\n") + c.line + "\nEND\n"));
        ExpectDocStop(c.text);
    }
    // Edge values that are allowed. MODE 3 passes here although panel is false: the design's kind
    // is checked at GO, and this block has none.
    Run(Wrap("ADDHOLECHART\nJUSTIFICATION 0\nMODE 3\nNCLAYER 3\nEND\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
}

}  // namespace
