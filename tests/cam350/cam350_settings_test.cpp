// The CAM350 reader's settings records: design, machine-format, view and panel-editor settings.
#include <gtest/gtest.h>

#include "Cam350Fixture.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "io/gerber/FileFormat.h"
#include "model/DbItem.h"

namespace {

// Feeds small CAM350 texts to the reader and checks where each settings record ends up: the global
// design environment, the Gerber and drill formats for input and output, the extension lists, or
// the reader's own panel settings and extents. Lengths in the file are mostly fifths of a database
// unit, so most expected values are the written ones divided by five. In the machine-format
// records the first value goes to Gerber and the second to drill. Several tests read more than one
// text in a row and rely on settings that a later text does not mention keeping their values.
class Cam350Settings : public Cam350Test {
protected:
    // Returns a reference into the shared formats, so tests can set a start value through it as
    // well as read the result.
    static tagFILEFORMAT& In(int kind) { return EnvFormats().Input(kind); }
    static tagFILEFORMAT& Out(int kind) { return EnvFormats().Output(kind); }
};

TEST_F(Cam350Settings, FilmBoxAndItsOrigin)
{
    // Each case pairs an origin code with the expected origin. Code 3 is the middle with halves
    // rounded down, 1001 / 2 = 500 and 500 / 2 = 250; code 1 and the unlisted 7 both leave the
    // origin at 0, 0.
    struct Case {
        int k;
        int x, y;
    } cases[] = {{2, 0, 500}, {3, 500, 250}, {4, 1001, 500}, {5, 1001, 0}, {1, 0, 0}, {7, 0, 0}};
    for (const Case& c : cases) {
        // a, b, c, d of a box 1001 wide and 500 high, in fifths
        ASSERT_TRUE(Read(Header() + "FILMBOX 0 2500 5005 0\nFILMBOX_ORIGIN " + std::to_string(c.k) + "\n"))
            << c.k;
        const tagFILMBOX& box = GetDesignEnv().FilmBox;
        // The box's 5005 and 2500 fifths give 1001 and 500.
        EXPECT_EQ(box.Width, 1001);
        EXPECT_EQ(box.Height, 500);
        EXPECT_EQ(box.OriginX, c.x) << c.k;
        EXPECT_EQ(box.OriginY, c.y) << c.k;
    }
}

TEST_F(Cam350Settings, UndoCompositeViewAndGrid)
{
    GetDesignEnv().Grid.GridX = 7;
    GetDesignEnv().Grid.GridY = 8;
    // A grid record whose first value is not 0 changes nothing and still takes its five lines.
    ASSERT_TRUE(Read(Header() + "UNDO 1\nCOMPOSITE_VIEW 3\nGRID2 1 500 600 x\na\nb\nc\nd\ne\n"
                                "GRID3 0 1000 2000\r\na\r\nb\r\nc\r\nd\r\ne\r\nLAYER 0\nAPERID 1\n"
                                "LINE 2 0 0 500 0 0\n"));
    const tagDESIGNENV& env = GetDesignEnv();
    EXPECT_EQ(env.Undo, 1);
    EXPECT_EQ(env.ViewComposites, 3);
    EXPECT_EQ(env.Grid.GridX, 1000);  // as read, not fifths
    EXPECT_EQ(env.Grid.GridY, 2000);
    // The line item arrives only if each grid record consumed exactly its five trailing lines; one
    // too many would swallow LAYER, one too few would leave a stray word.
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_FALSE(m_reader->UnknownRecordMet());
}

TEST_F(Cam350Settings, EndOfBlockModalQuadrantAndDecimals)
{
    // The end-of-block values are character codes. 42 puts a star before the line end, while 13 is
    // itself a carriage return and must not be doubled.
    ASSERT_TRUE(Read(Header() + "IMP_EOB 42 42 0\nEXP_EOB 37 13 0\nIMP_XYMODAL 1 0 1\nEXP_XYMODAL 0 5 0\n"
                                "IMP_QUADRANT 1\nMACHINE_DECDIGITS 5 3 9\n"));
    EXPECT_EQ(In(kFormatKindGerber).Terminator(), "*\r\n");
    EXPECT_EQ(In(kFormatKindDrill).Terminator(), "*\r\n");
    EXPECT_EQ(Out(kFormatKindGerber).Terminator(), "%\r\n");
    EXPECT_EQ(Out(kFormatKindDrill).Terminator(), "\r\n");
    EXPECT_EQ(In(kFormatKindGerber).modalCoordinates, 1);
    EXPECT_EQ(In(kFormatKindDrill).modalCoordinates, 0);
    EXPECT_EQ(Out(kFormatKindGerber).modalCoordinates, 0);
    // The drill value was 5: what is not zero is stored as 1.
    EXPECT_EQ(Out(kFormatKindDrill).modalCoordinates, 1);
    // The record's value 1 is stored as 0.
    EXPECT_EQ(In(kFormatKindGerber).quadrant, 0);
    EXPECT_EQ(In(kFormatKindGerber).decimalDigits, 5);
    // One digits record serves both directions, so output follows the same values as input.
    EXPECT_EQ(Out(kFormatKindGerber).decimalDigits, 5);
    EXPECT_EQ(In(kFormatKindDrill).decimalDigits, 3);
    EXPECT_EQ(Out(kFormatKindDrill).decimalDigits, 3);
}

TEST_F(Cam350Settings, FileExtensionsOfKnownKinds)
{
    // Kept as a reference to the environment's lists, so it shows the state after each of the
    // loads below.
    tagEXTENSIONS& ext = GetEnvironment().ExtensionSettings;
    ASSERT_TRUE(Read(Header() + "FEXT GBR gbr\nFEXT DPT nc;drl\nFEXT ROU rou\nFEXT RPT rep\nFEXT HPG hgl\n"
                                "FEXT IPC ip3\nFEXT PCB pcb\nFEXT TAB tab\n"));
    EXPECT_EQ(ext.Lists[kExtGerber], "gbr");
    EXPECT_EQ(ext.Lists[kExtDrill], "nc;drl");
    EXPECT_EQ(ext.Lists[kExtMill], "rou");
    EXPECT_EQ(ext.Lists[kExtReport], "rep");
    EXPECT_EQ(ext.Lists[kExtHpgl], "hgl");
    EXPECT_EQ(ext.Lists[kExtIpc350], "ip3");
    EXPECT_FALSE(m_reader->UnknownRecordMet());
    ASSERT_TRUE(Read(Header() + "FEXT XYZ abc\n"));
    // An unknown kind is reported but does not fail the load, in contrast to an overlong list.
    EXPECT_TRUE(Logged("Unknown Format, Id 2, Buffer: XYZ"));
    // a list longer than its field fails the record
    EXPECT_FALSE(Read(Header() + "FEXT GBR " + std::string(81, 'g') + "\n"));
    // The failed record must leave the list from the first load in place, not a cut or empty one.
    EXPECT_EQ(ext.Lists[kExtGerber], "gbr");
}

TEST_F(Cam350Settings, MachineFormats)
{
    // The third column is filled with varying values, yet the checks below find only the first two
    // in the Gerber and drill formats.
    ASSERT_TRUE(Read(Header() + "MACHINE_TYPE 1 6 9\nMACHINE_INTDIGITS 3 2 0\nMACHINE_ZEROS 0 0 0\n"
                                "MACHINE_UNIT 1 0 0\n"));
    for (tagFILEFORMAT* f : {&In(kFormatKindGerber), &Out(kFormatKindGerber)}) {
        EXPECT_EQ(f->dialect, kDialectRS274X);
        EXPECT_EQ(f->integerDigits, 3);
        EXPECT_EQ(f->zeroSuppression, kZeroLeading);
        EXPECT_EQ(f->metric, 1);
    }
    for (tagFILEFORMAT* f : {&In(kFormatKindDrill), &Out(kFormatKindDrill)}) {
        // The second value of MACHINE_TYPE selects from the drill table: 6 here, while 5 gives
        // kNcExcellon2 and 7 kNcSiebMeyer3000 further down.
        EXPECT_EQ(f->dialect, kNcSiebMeyer1000);
        EXPECT_EQ(f->integerDigits, 2);
        EXPECT_EQ(f->zeroSuppression, kZeroLeading);
        EXPECT_EQ(f->metric, 0);
    }
    // values outside the tables leave the dialects; the modal record leaves the unit
    ASSERT_TRUE(Read(Header() + "MACHINE_TYPE 3 8 0\nMACHINE_MODAL 1 0 0\n"));
    EXPECT_EQ(In(kFormatKindGerber).dialect, kDialectRS274X);
    EXPECT_EQ(Out(kFormatKindDrill).dialect, kNcSiebMeyer1000);
    EXPECT_EQ(In(kFormatKindGerber).modal, 1);
    // A modal value of 0 is stored as 2, so it stays distinct from the 1 that stands for a record
    // value of 1.
    EXPECT_EQ(Out(kFormatKindDrill).modal, 2);
    // The unit was set by the previous load and the modal record must not overwrite it.
    EXPECT_EQ(Out(kFormatKindGerber).metric, 1);
    const std::pair<const char*, int> dialects[] = {{"0 5 0", kDialectRS274D}, {"2 7 0", kDialectFire9000}};
    ASSERT_TRUE(Read(Header() + "MACHINE_TYPE " + dialects[0].first + "\n"));
    EXPECT_EQ(In(kFormatKindGerber).dialect, dialects[0].second);
    EXPECT_EQ(In(kFormatKindDrill).dialect, kNcExcellon2);
    ASSERT_TRUE(Read(Header() + "MACHINE_TYPE " + dialects[1].first + "\n"));
    EXPECT_EQ(Out(kFormatKindGerber).dialect, dialects[1].second);
    EXPECT_EQ(Out(kFormatKindDrill).dialect, kNcSiebMeyer3000);
}

TEST_F(Cam350Settings, DigitsBeyondAFormatAreRefused)
{
    // A known start value makes it visible that the refused 7 leaves the field untouched.
    In(kFormatKindGerber).integerDigits = 2;
    ASSERT_TRUE(Read(Header() + "MACHINE_INTDIGITS 7 3 0\nMACHINE_DECDIGITS -1 4 0\n"));
    EXPECT_EQ(In(kFormatKindGerber).integerDigits, 2);
    // Each value is judged on its own: the drill digits are taken although the Gerber value in the
    // same record was refused.
    EXPECT_EQ(In(kFormatKindDrill).integerDigits, 3);
    EXPECT_EQ(In(kFormatKindDrill).decimalDigits, 4);
    // One message for the 7 and one for the -1.
    EXPECT_EQ(CountLogged("digits do not fit a format"), 2);
}

TEST_F(Cam350Settings, ViewWindowExtentsModesAndSectors)
{
    ASSERT_TRUE(Read(Header() + "WND_CENTER 0 0\nWND_EXT 505 255\nDB_EXT 50 200 150 100\nVIEWMODE 1 2\n"
                                "SECTORIZE 1\nSECT_ANGLE 22.9\n"));
    const tagDESIGNENV& env = GetDesignEnv();
    // An extent of 505 fifths is 101 units, and half of it rounded down is 50 on each side of the
    // centre; 255 gives 51 and then 25.
    EXPECT_EQ(env.ViewWindow.x1, -50);
    EXPECT_EQ(env.ViewWindow.y1, -25);
    EXPECT_EQ(env.ViewWindow.x2, 50);
    EXPECT_EQ(env.ViewWindow.y2, 25);
    // The record's order is left, top, right, bottom, each divided by five, with top the larger y.
    const cam350::CCam350Extents& e = m_reader->DesignExtents();
    EXPECT_EQ(e.left, 10);
    EXPECT_EQ(e.top, 40);
    EXPECT_EQ(e.right, 30);
    EXPECT_EQ(e.bottom, 20);
    // The first mode is stored inverted, 1 giving false and 0 below giving true, while the second
    // is stored as not zero.
    EXPECT_FALSE(env.ViewModes[0]);
    EXPECT_TRUE(env.ViewModes[1]);
    // Inverted as well: SECTORIZE 1 stores 0, and SECTORIZE 0 below stores 1.
    EXPECT_EQ(env.ArcSectorize, 0);
    // The fraction is cut off, not rounded: 22.9 becomes 22.
    EXPECT_EQ(env.SectorAngle, 22);
    ASSERT_TRUE(Read(Header() + "WND_CENTER 500 -500\nWND_EXT 100 100\nVIEWMODE1 0 0 7 8\nLAYER 0\n"
                                "SECTORIZE 0\n"));
    // Centre 500 is 100 units and extent 100 is 20, so the window starts at 100 - 10 = 90; on y it
    // ends at -100 + 10 = -90.
    EXPECT_EQ(env.ViewWindow.x1, 90);
    EXPECT_EQ(env.ViewWindow.y2, -90);
    EXPECT_TRUE(env.ViewModes[0]);
    EXPECT_FALSE(env.ViewModes[1]);
    EXPECT_EQ(env.ArcSectorize, 1);
    EXPECT_FALSE(m_reader->UnknownRecordMet());
}

TEST_F(Cam350Settings, ViewOptionsBlocks)
{
    tagDESIGNENV& env = GetDesignEnv();
    // The film box takes yellow when switched on and the background colour when off, so the
    // background must differ from yellow for the two outcomes to be told apart.
    env.BkColor = ColorIndexFromName("blue");
    ASSERT_NE(env.BkColor, ColorIndexFromName("yellow"));
    // The words may carry a version digit, and a block opened as VIEWOPTIONS2 may close with
    // another number. Extra values on a line are ignored, and an unknown word is only reported.
    ASSERT_TRUE(Read(Header() + "*VIEWOPTIONS2\nVIEWFILMBOX 1 x y\nVIEWREPAINT1 4 z\nVIEWDRILLPATH 1\n"
                                "VIEWTESTPT3 a b\nNOSUCHWORD 1 2\nVIEWDETAIL 1\n*END_VIEWOPTIONS4\n"
                                "LAYER 0\nAPERID 1\nLINE 2 0 0 500 0 0\n"));
    EXPECT_EQ(env.FilmBox.Color, ColorIndexFromName("yellow"));
    EXPECT_EQ(env.Repaint, 4);
    EXPECT_TRUE(Logged("Unknown Format, Id 1, Buffer: NOSUCHWORD"));
    // The line after the block is read normally, so the end word was recognised.
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
    // Drops the report about NOSUCHWORD from the first load, which would otherwise spoil the check
    // that the next load reports nothing.
    ResetLogList();
    // the newest block is passed over whole, unknown words without a report
    ASSERT_TRUE(Read(Header() + "*VIEWOPTIONS\nVIEWFILMBOX 0\n*END_VIEWOPTIONS\n*VIEWOPTIONS5\nVIEWREPAINT 9\n"
                                "NOSUCHWORD *END_VIEWOPTIONS\n*END_VIEWOPTIONS\n*END_VIEWOPTIONS5\n"));
    EXPECT_EQ(env.FilmBox.Color, env.BkColor);
    // Still the 4 from the first load: the 9 inside the skipped block was never applied.
    EXPECT_EQ(env.Repaint, 4);
    EXPECT_FALSE(Logged("Unknown Format"));
    // cut inside a block
    EXPECT_FALSE(Read(Header() + "*VIEWOPTIONS\nVIEWFILMBOX 1\n"));
    EXPECT_TRUE(Logged("Unexpected end of file, unable to load file."));
}

TEST_F(Cam350Settings, PanelEditorSettingsAndParameters)
{
    ASSERT_TRUE(Read(Header() + "*PE_SETTINGS\nPANELDIMENSION 5000 2500\nBORDERSPACING 50 100 25 10\n"
                                "MINIMAGESPACING 10 20\nODDWORD 1 2\n*END_PE_SETTINGS x\n"
                                "*PE_PARAMETERS\nAUTOCALCULATE 1\nUSESPACEBETWEEN 0\nCOMPUTECOPIES 2\n"
                                "IMAGEROTATION 90\nIMAGESPACING 15 -15\nIMAGECOPIES 3 4\nODDWORD 5\n"
                                "*END_PE_PARAMETERS\n"));
    const cam350::CCam350PanelSettings& p = m_reader->PanelSettings();
    EXPECT_EQ(p.dimension, TPt<int>(1000, 500));
    // BORDERSPACING gives the second corner first: 50 and 100 become X2 = 10 and Y2 = 20, then 25
    // and 10 become X1 = 5 and Y1 = 2.
    EXPECT_EQ(p.borderX1, 5);
    EXPECT_EQ(p.borderY1, 2);
    EXPECT_EQ(p.borderX2, 10);
    EXPECT_EQ(p.borderY2, 20);
    EXPECT_EQ(p.minImageSpacing, TPt<int>(2, 4));
    EXPECT_TRUE(p.autoCalculate);
    EXPECT_FALSE(p.useSpaceBetween);
    // The record said 2; what is not zero counts as true.
    EXPECT_TRUE(p.computeCopies);
    EXPECT_EQ(p.imageRotation, 90);
    // Spacing may be negative and keeps its sign through the division by five.
    EXPECT_EQ(p.imageSpacing, TPt<int>(3, -3));
    EXPECT_EQ(p.copiesX, 3);
    EXPECT_EQ(p.copiesY, 4);
    // The id in the message tells which block the word stood in: 38 for the settings, 39 for the
    // parameters.
    EXPECT_TRUE(Logged("Unknown Format, Id 38, Buffer: ODDWORD"));
    EXPECT_TRUE(Logged("Unknown Format, Id 39, Buffer: ODDWORD"));
}

TEST_F(Cam350Settings, ANonNumericValueFailsTheLoad)
{
    // Besides plain letters the list holds harder cases: IMP_EOB lacks its third value, and nan
    // and 1e300 are accepted by common number parsers but cannot become an angle.
    const char* records[] = {"UNDO x",          "FILMBOX 1 2 x 4",      "GRID2 0 1 y",     "IMP_EOB 1 2",
                             "IMP_QUADRANT q",  "MACHINE_TYPE 1 6 z",   "WND_EXT 1 k",     "DB_EXT 1 2 3 w",
                             "SECT_ANGLE nan",  "SECT_ANGLE 1e300",     "VIEWMODE 1 v"};
    for (const char* record : records)
        EXPECT_FALSE(Read(Header() + record + "\nLAYER 0\n")) << record;
}

}  // namespace
