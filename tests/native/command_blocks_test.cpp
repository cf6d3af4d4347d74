// The command-settings blocks of the design header: each key lands in its record, the blocks are
// written from the records in their order, bad values change nothing, and a design with every
// block filled goes round byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DesignTableFixture.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "io/native/CommandBlocks.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/DesignHeader.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"

namespace {

// The blocks go in after the $Program block and before $EndHeader, so an argument has to be whole
// blocks, from "$Name" through "$End\n", or the text that follows runs into them.
std::string HeaderWith(const std::string& blocks)
{
    return "$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n" + blocks + "$EndHeader\n";
}

// Matches a part of an entry's text. The log is not cleared here, so look for wording that an
// earlier read could not have produced.
bool CommandLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Returns the piece from the first marker through the last one, both included, or an empty string
// when either is missing. The search for the end starts behind the first marker, so the two cannot
// overlap.
std::string Between(const std::string& text, const std::string& first, const std::string& last)
{
    const std::size_t a = text.find(first);
    if (a == std::string::npos)
        return {};
    const std::size_t b = text.find(last, a + first.size());
    return b == std::string::npos ? std::string() : text.substr(a, b + last.size() - a);
}

// The records under test are global and not part of a table, so values from one read stay in place
// for the next one. A test that compares a second read with the first calls Fresh() between them.
class CommandBlocksTest : public DesignTableFixture {
protected:
    CommandBlocksTest() : DesignTableFixture("command-blocks") {}
    std::string Path(const char* name) const { return m_folder.Path() + "/" + name; }

    // Checks with EXPECT and not ASSERT, because ASSERT needs a function that returns void. The
    // table therefore comes back after a failed read too. The records are not reset here: the
    // blocks are read over whatever they already hold.
    CLayerTable& Read(const std::string& blocks)
    {
        CLayerTable& t = NewTable();
        EXPECT_EQ(ReadDesignText(NewContext(t), HeaderWith(blocks)), 1);
        return t;
    }
    tagDESIGNENV& Design() { return GetEnvironment().Design(); }
    // The records as a new run has them.
    void Fresh()
    {
        // Replaces the whole design record, so panels, plots, drill and mill settings return to
        // their constructed values together. The environment's own Flags are outside that record
        // and stay as they are.
        GetEnvironment().Design() = tagDESIGNENV();
        DefaultRecords().TestPoints = tagTESTPOINTSETTINGS();
        MirrorSettings() = tagMIRRORSETTINGS();
    }
};

TEST_F(CommandBlocksTest, KeysLandInTheirRecords)
{
    struct Case {
        const char* what;
        const char* blocks;
        std::function<void(CLayerTable&)> check;
    };
    // Lengths in these blocks are inches, stored at 2540000 units to the inch. The mill cases fix
    // the numbers behind the words: Manual is 2, Interactive is 1, and automatic is 0.
    const std::vector<Case> cases = {
        {"panel lines fill panels in order, whatever their first field",
         "$Panelize\n\tPanel 0 1 2 3 0.1 0.2 0 0 0 0 0 0 0 0 10 1 0 0\n"
         "\tPanel 5 0 4 4 0 0 0 0 0 0 1 0 0 0 10 2 0 0\n\tPanel 9 0 6 6 0 0 0 0 0 0 0 0 0 0 10 3 0 0\n$End\n",
         [](CLayerTable&) {
             // The lines carry the numbers 0, 5 and 9 but fill panels 0, 1 and 2. Panels 5 and 9
             // must still have their starting single row, which would become 4 and 6 if the number
             // were used as an index.
             const auto& p = GetEnvironment().Design().Panels;
             EXPECT_EQ(p[0].Rows, 2);
             EXPECT_EQ(p[0].Options, 0x1u);
             // The fifth value of the line, 0.1 inch, gives 0.1 * 2540000 = 254000.
             EXPECT_EQ(p[0].ImageOffsetX, 254000);
             EXPECT_EQ(p[1].Rows, 4);
             EXPECT_EQ(p[1].Options, 0x2u);
             EXPECT_EQ(p[1].VentLayer, 1);
             EXPECT_EQ(p[2].Rows, 6);
             EXPECT_EQ(p[5].Rows, 1);
             EXPECT_EQ(p[9].Rows, 1);
         }},
        {"drill sequences are bounded", "$Drill\n\tNextFirstDrillSequence\t1200\n\tNextLastDrillSequence\t12\n$End\n",
         [](CLayerTable&) {
             // Neither number is stored as written: 1200 comes out as 998 and 12 as 1000.
             EXPECT_EQ(GetEnvironment().Design().NcInfo.NextFirstSequence, 998);
             EXPECT_EQ(GetEnvironment().Design().NcInfo.NextLastSequence, 1000);
         }},
        {"a large HPGL medium sets its bit and clears the mode",
         "$ExportHPGL\n\tMode\t\tFilled\n\tMediaSize\t11, 17\n$End\n",
         [](CLayerTable&) {
             // The comparison takes in the whole mask, so a bit left over from "Mode Filled" would
             // show. The height is the second number of the pair, 17 inches.
             EXPECT_EQ(GetEnvironment().Design().Plots[kPlotHpgl].Options, 0x4u);
             EXPECT_EQ(GetEnvironment().Design().Plots[kPlotHpgl].MediaHeight, 17 * 2540000);
         }},
        {"grey scale after sketch reads filled with grey scale",
         "$Plot\n\t$PostScript\n\t\tMode\tSketch\n\t\tGreyScale\tYes\n\t$End\n$End\n",
         [](CLayerTable&) { EXPECT_EQ(GetEnvironment().Design().Plots[kPlotPostScript].Options, 0x11u); }},
        {"test sides fill top, bottom, then top again",
         "$TestPoints\n\t$TestSideInfo\n\t\tTPLayer\t3\n\t$End\n\t$TestSideInfo\n\t\tTPLayer\t4\n\t$End\n"
         "\t$TestSideInfo\n\t\tTPLayer\t5\n\t\t$PlateInfo\n\t\t\tDist\t0.5\n\t\t$End\n\t$End\n$End\n",
         [](CLayerTable&) {
             // The file counts layers from 1 and the record from 0. The blocks give 3 to the top,
             // 4 to the bottom and 5 to the top again, so the top ends with 4 and the bottom with
             // 3.
             const tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
             EXPECT_EQ(tp.Top.GetTargetLayer(), 4);
             EXPECT_EQ(tp.Bottom.GetTargetLayer(), 3);
             // The plate stands inside the third block, so it has to land on the top side with the
             // layer it came with, and the bottom side must stay without one.
             ASSERT_EQ(tp.Top.Plates.size(), 1u);
             EXPECT_DOUBLE_EQ(tp.Top.Plates[0].Distance, 0.5);
             EXPECT_TRUE(tp.Bottom.Plates.empty());
         }},
        {"mill mode manual, then auto yes", "$Mill\n\tMode\t\tManual\n$End\n",
         [](CLayerTable&) { EXPECT_EQ(GetEnvironment().Design().Milling.Mode, 2); }},
        {"a later Auto Yes makes the mode automatic", "$Mill\n\tMode\t\tManual\n\tAuto\tYes\n$End\n",
         [](CLayerTable&) { EXPECT_EQ(GetEnvironment().Design().Milling.Mode, 0); }},
        {"Auto No changes nothing", "$Mill\n\tMode\t\tInteractive\n\tAuto\tNo\n$End\n",
         [](CLayerTable&) { EXPECT_EQ(GetEnvironment().Design().Milling.Mode, 1); }},
        {"an unknown stagger direction leaves the side's bits",
         "$TestPoints\n\t$TestSideInfo\n\t\tStaggerDir\tR-D\n\t\tStaggerDir\tUp\n\t$End\n$End\n",
         [](CLayerTable&) { EXPECT_EQ(DefaultRecords().TestPoints.Top.Options & 0x6u, kTestSideStaggerRD); }},
        {"rotate, mirror and D-code scale",
         "$Rotate\n\tDegrees\t45\n\tPivot\tInteractive\n$End\n$Mirror\n\tDirection\tVert\n\tPivot\tI\n$End\n"
         "$DcodeScale\n\tFixed\tYes\n\tScale\t0.5, 0.25\n$End\n",
         [](CLayerTable&) {
             // The pivot is accepted as the full word in $Rotate and as the letter "I" in $Mirror,
             // and both store 1. The scales are lengths: 0.5 inch is 1270000 units and 0.25 inch
             // is 635000.
             EXPECT_DOUBLE_EQ(GetEnvironment().Design().Rotate.Degrees, 45.0);
             EXPECT_EQ(GetEnvironment().Design().Rotate.Pivot, 1);
             EXPECT_EQ(MirrorSettings().Direction, 2);
             EXPECT_EQ(MirrorSettings().Pivot, 1);
             EXPECT_EQ(GetEnvironment().Design().DcodeScale.ScaleX, 1270000);
             EXPECT_EQ(GetEnvironment().Design().DcodeScale.ScaleY, 635000);
         }},
        {"unparsable values change nothing",
         "$Rotate\n\tPivot\tCenter\n$End\n$DcodeScale\n\tScale\tbig\n$End\n"
         "$Spread\n\tTabSize\t1\n$End\n$Drill\n\tPreDrillX\t5\n$End\n",
         [](CLayerTable&) {
             // These are the starting values. "big" is no number, TabSize wants a pair and gets
             // one value, and PreDrillX must not be taken for PreDrill just because it begins with
             // the same letters.
             EXPECT_EQ(GetEnvironment().Design().DcodeScale.ScaleX, 254000);
             EXPECT_EQ(GetEnvironment().Design().LayerSpread.TabX, 0);
             EXPECT_DOUBLE_EQ(GetEnvironment().Design().NcInfo.PreDrill, 0.25);
         }},
        {"an unknown key changes nothing and the keys after it are read",
         "$Drill\n\tNoSuchKey\t5\n\tPreDrill\t0.5\n$End\n$Rotate\n\tSpin\tFast\n$End\n",
         [](CLayerTable&) {
             // PreDrill follows the unknown key in the same block, so a reader that gave up on the
             // block at NoSuchKey would leave 0.25 here.
             EXPECT_DOUBLE_EQ(GetEnvironment().Design().NcInfo.PreDrill, 0.5);
             EXPECT_DOUBLE_EQ(GetEnvironment().Design().Rotate.Degrees, tagROTATE().Degrees);
         }},
        {"a layer set number outside 1..99 changes nothing",
         "$Panelize\n\tPanel 0 0 1 1 0 0 0 0 0 0 0 0 0 0 10 1 0 0\n\tLayerSet 100 Far 1 1,2\n"
         "\tLayerSet 0 Near 1 1\n$End\n",
         [](CLayerTable& t) {
             // One Panel line leaves PanelCount at 0, and neither of the two refused LayerSet
             // lines may move it.
             EXPECT_EQ(GetEnvironment().Design().PanelCount, 0);
             const CLayerSetList* sets = t.GetLayerSets();
             // An ASSERT in a lambda leaves the lambda alone: the loop goes on with the next case.
             ASSERT_NE(sets, nullptr);
             EXPECT_EQ(sets->FindByName("Far"), nullptr);
             EXPECT_EQ(sets->FindByName("Near"), nullptr);
         }},
    };
    for (const Case& c : cases) {
        // Has to run before the read, since a value left by the case before could make a "changes
        // nothing" check fail or hide a key that was not read.
        Fresh();
        CLayerTable& t = Read(c.blocks);
        SCOPED_TRACE(c.what);
        c.check(t);
    }
}

TEST_F(CommandBlocksTest, FileNamesKeepTheirCaseUnderTheLowerCaseFlag)
{
    // The flag is set before the read because the names are stored during it. One name from $Drill
    // and one from a plot block are checked, as they go to different records.
    GetEnvironment().Flags |= kFlagLowerCaseFileNames;
    Read("$Drill\n\tOutFile\tBoard.DRL\n$End\n$ExportHPGL\n\tOutFile\tPlot.PLT\n$End\n");
    EXPECT_EQ(Design().NcInfo.OutFile, "Board.DRL");
    EXPECT_EQ(Design().Plots[kPlotHpgl].OutFile, "Plot.PLT");
}

TEST_F(CommandBlocksTest, PensAndSpreadsOutsideTheTableChangeNothing)
{
    // The text has to name layers at the very edge of the table, so the count is taken from a
    // spare table first. The ASSERT after the read makes sure that the table read into has the
    // same count.
    const int count = NewTable().GetCount();
    // Layer numbers in the file start at 1. With 16 layers, "Layer 16" is the last good line and
    // fills Pens[15], while 17 and 0 both lie outside.
    const std::string last = std::to_string(count), past = std::to_string(count + 1);
    CLayerTable& t = Read("$ExportHPGL\n\t$Pens\n\t\tLayer 0\t7\t7\n\t\tLayer " + last + "\t3\t9\n\t\tLayer " + past +
                          "\t5\t5\n\t$End\n\t$SpreadOffset\n\t\tLayer " + past +
                          " 1, 2, 3, 4\n\t\tLayer 0 1, 2, 3, 4\n\t$End\n$End\n");
    ASSERT_EQ(t.GetCount(), count);
    const tagPLOT& hpgl = Design().Plots[kPlotHpgl];
    // Guards the index count - 1 used below. The list may be longer than the table, so its exact
    // length is not asked.
    ASSERT_GE(hpgl.Pens.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(hpgl.Pens[static_cast<std::size_t>(count - 1)].Pen, 3);
    EXPECT_EQ(hpgl.Pens[static_cast<std::size_t>(count - 1)].Speed, 9);
    // If the list does reach past the table, the slot behind the last layer must not have received
    // pen 5. If it ends at the table, the 0 stands in and the check passes.
    EXPECT_EQ(hpgl.Pens.size() > static_cast<std::size_t>(count) ? hpgl.Pens[static_cast<std::size_t>(count)].Pen : 0,
              0);
    // Pen 7 came with layer 0, which must not be clamped to the first layer or wrapped to another
    // one. The last layer is left out because its pen is already known to be 3.
    for (std::size_t n = 0; n + 1 < static_cast<std::size_t>(count) && n < hpgl.Pens.size(); ++n)
        EXPECT_NE(hpgl.Pens[n].Pen, 7);
    // Both SpreadOffset lines name a layer outside the table, so no entry may be marked as used.
    for (const tagPLOTSPREAD& s : hpgl.Spreads)
        EXPECT_EQ(s.Used, 0);
}

TEST_F(CommandBlocksTest, PanelLinesPastTheLastPanelAreIgnored)
{
    std::string blocks = "$Panelize\n";
    // Line n asks for n + 1 rows, so a panel's row count tells which line filled it. The first
    // line gives panel 0 one row, the second gives panel 1 two rows, and so on.
    for (int n = 0; n < 130; ++n)
        blocks += "\tPanel " + std::to_string(n) + " 0 " + std::to_string(n + 1) + " 1 0 0 0 0 0 0 0 0 0 0 10 1 0 0\n";
    Read(blocks + "$End\n");
    // The last panel must still show the line that belongs to it. Had the lines behind it been
    // clamped to the last slot, its row count would be higher, up to 130.
    EXPECT_EQ(Design().Panels[kMaxPanels - 1].Rows, kMaxPanels);
}

TEST_F(CommandBlocksTest, PanelsAreNumberedAsTheyReadBack)
{
    // A Panel line cut short fills no panel but moves the reader on: the panel after it is the
    // second, and is written as the first, which it is when read again.
    CLayerTable& t = Read("$Panelize\n\tPanel 0 0 1 1 0 0 0 0 0 0 0 0 0 0 10 1 0 0\n\tPanel 5 1 2 3 0.1\n"
                          "\tPanel 5 0 4 4 0 0 0 0 0 0 0 0 0 0 10 1 0 0\n\tLayerSet 2 Images 1 1\n$End\n");
    // The panel and its layer set have to be renumbered together. The 4 by 4 panel stands on the
    // third Panel line and its set is number 2; with the gap closed they are written as Panel 1
    // and LayerSet 1. If one of them kept its old number, the next read would no longer bring them
    // together.
    const std::string first = DesignFileText(NewContext(t));
    EXPECT_NE(first.find("\tPanel 1 0 4 4 "), std::string::npos);
    EXPECT_NE(first.find("\tLayerSet 1 Images"), std::string::npos);
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
    // Once the gap is closed the numbering must hold: writing what was just read gives the same
    // text again.
    EXPECT_EQ(DesignFileText(NewContext(back)), first);
}

TEST_F(CommandBlocksTest, LongValuesAreCutWithALogLine)
{
    const std::string longName(400, 'x');
    Read("$Drill\n\tOutFile\t" + longName + "\n$End\n$Extensions\n\tGerber\t" + longName + "\n$End\n");
    // The 400 characters are cut to the limit and the front part is kept; the value is not
    // refused. File names and extension lists have separate limits, and an extension list holds
    // one character less than its size constant.
    EXPECT_EQ(Design().NcInfo.OutFile.size(), kCommandFileNameMax);
    EXPECT_EQ(Design().Extensions.Lists[kExtGerber].size(), kExtensionListSize - 1);
    // The number in the message is the file name limit, so this text and kCommandFileNameMax have
    // to change together.
    EXPECT_TRUE(CommandLogHas("Header key OutFile: value longer than 259 characters cut."));
}

TEST_F(CommandBlocksTest, TheBlocksAreWrittenFromTheRecords)
{
    CLayerTable& t = NewTable();
    Design().Rotate.Degrees = 45;
    Design().Rotate.Pivot = 1;
    CDesignFileContext& ctx = NewContext(t);
    // Names that were never set are made from the design's own name up to its first dot:
    // "board.v2.prdx" gives "board.mp", not "board.v2.mp". Nothing is read from this path, as the
    // text is built in memory.
    ctx.path = "/somewhere/board.v2.prdx";
    DefaultRecords().TestPoints.ResetSides();
    const std::string text = DesignFileText(ctx);
    EXPECT_NE(text.find("$Rotate\n\tDegrees\t45.00\n\tPivot\t\tInteractive\n$End\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tMapFile\tboard.mp\n"), std::string::npos);
    // Every block, in its order, also for a design whose file had none.
    std::size_t at = 0;
    // Each search starts where the block before was found, so a block that is present but too
    // early counts as missing. The line break in the pattern keeps a longer name with the same
    // beginning from matching.
    for (const char* block :
         {"$LayerSets\n", "$ExportHPGL\n", "$ExportPostScript\n", "$ImportHPGL\n", "$ApReport\n", "$Rotate\n",
          "$Mirror\n", "$DcodeScale\n", "$Panelize\n", "$Spread\n", "$Davazi\n", "$Teardrop\n", "$TestPoints\n",
          "$Drill\n", "$Mill\n", "$FixSS\n", "$PadRemoval\n", "$Highlights\n"}) {
        const std::size_t next = text.find(block, at);
        ASSERT_NE(next, std::string::npos) << block;
        at = next;
    }
    // Seven plates a side, the first enabled.
    const std::string top = Between(text, "\t$TestSideInfo\n", "\n\t$End\n");
    // The end marker used for the cut has a single tab, while a plate's own $End is indented
    // deeper. The piece therefore runs to the end of the whole side and not to the end of its
    // first plate.
    std::size_t plates = 0;
    for (std::size_t p = top.find("$PlateInfo"); p != std::string::npos; p = top.find("$PlateInfo", p + 1))
        ++plates;
    EXPECT_EQ(plates, 7u);
}

TEST_F(CommandBlocksTest, TextValuesAreQuotedAndReadBack)
{
    CLayerTable& t = NewTable();
    // The values are picked to clash with the header's own syntax: quotes inside a name, a leading
    // "#", a lone "-", braces and line breaks. Written bare, they could be taken for something
    // other than text.
    Design().NcInfo.OutFile = "out \"final\".drl";
    Design().ApReport.ReportFile = "# not a comment";
    DefaultRecords().TestPoints.NetlistFile = "-";
    DefaultRecords().TestPoints.ResetSides();
    // Set again after ResetSides(), so the value being tested does not depend on what the reset
    // does to the name.
    DefaultRecords().TestPoints.NetlistFile = "-";
    DefaultRecords().TestPoints.Top.MapFile = "map {1}.mp";
    auto tab = std::make_unique<CMillTab>(TAB_BREAK);
    tab->Name = StringId("two\r\nlines");
    t.AddMillTab(std::move(tab));
    Design().Davazi.ReportFile = "rep\nort.txt";
    const std::string text = DesignFileText(NewContext(t));
    // A line break in a value never breaks its record.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // A raw line break would put the second half of the name at the start of a line of its own,
    // where it would be read as a key. The tab's name still has to come back whole, so the break
    // is encoded and not dropped.
    EXPECT_EQ(text.find("\nlines"), std::string::npos);
    EXPECT_EQ(text.find("\nort.txt"), std::string::npos);
    // Without this the old values would still be in the records, and the checks below would pass
    // even if nothing had been read.
    Fresh();
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
    EXPECT_EQ(Design().NcInfo.OutFile, "out \"final\".drl");
    EXPECT_EQ(Design().ApReport.ReportFile, "# not a comment");
    EXPECT_EQ(DefaultRecords().TestPoints.NetlistFile, "-");
    EXPECT_EQ(DefaultRecords().TestPoints.Top.MapFile, "map {1}.mp");
    ASSERT_EQ(back.MillTabs().size(), 1u);
    EXPECT_STREQ(StringPtr(back.MillTabs()[0]->GetName()), "two\r\nlines");
    // A file name takes a line break as a blank.
    EXPECT_EQ(Design().Davazi.ReportFile, "rep ort.txt");
    // Older files wrote names bare: they still read.
    Fresh();
    Read("$Drill\n\tOutFile\tplain.drl\n$End\n");
    EXPECT_EQ(Design().NcInfo.OutFile, "plain.drl");
}

TEST_F(CommandBlocksTest, EveryBlockFilledGoesRoundByteForByte)
{
    CLayerTable& t = NewTable();
    tagDESIGNENV& d = Design();
    d.Plots[kPlotHpgl].OutFile = "plot.plt";
    d.Plots[kPlotHpgl].Options = 0x21;
    d.Plots[kPlotHpgl].Border = 5;
    d.Plots[kPlotHpgl].Scale = 1.5;
    t.GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false);
    // Sizes the plot's lists by layer. It has to come before Pens[0] and Spreads[1] are set, which
    // index into them directly.
    d.ResizePlotLayerTables(kPlotHpgl, t.GetCount(), 0);
    d.Plots[kPlotHpgl].Pens[0] = {3, 4};
    d.Plots[kPlotHpgl].Spreads[1] = {0.5, 0.25, 1.0, 2.0, 1};
    d.Plots[kPlotPostScript].Options = 0x11;
    d.Plots[kPlotPostScript].Border = 1;
    d.HpglIn.PenSizes[2] = 25400;
    d.HpglIn.SmallPlotSize = 1;
    d.ApReport.ReportFile = "ap.rep";
    d.ApReport.Layer = 2;
    d.Rotate = tagROTATE();
    d.Rotate.Degrees = 12.5;
    MirrorSettings().Direction = 2;
    d.DcodeScale.Fixed = 1;
    // Here PanelCount is the number of the last panel and not how many there are: with 1, both
    // panel 0 and panel 1 are filled.
    d.PanelCount = 1;
    d.Panels[0].Rows = 3;
    d.Panels[1].Rows = 2;
    d.Panels[1].InUse = 1;
    CLayerSet* set = t.GetLayerSets()->Create(LSK_PANEL, "Images");
    set->AddLayer(0);
    // This is the set's place in the list, 0 for the first one made. The file numbers the set by
    // the panel that uses it, so it is written as "LayerSet 1 Images" for panel 1.
    d.Panels[1].LayerSet = 0;
    d.LayerSpread.Rows = 4;
    d.LayerSpread.Options = 0x3;
    // Written counted from 1, with neighbours joined to a run: 0, 1, 2 and 5 become "1:3, 6".
    d.Davazi.Filter.Layers = {0, 1, 2, 5};
    // The list holds one flag for a D-code and must have its full length before single codes are
    // switched on. Codes 10, 11 and 12 are written as the run "10:12".
    d.Davazi.Filter.Dcodes.assign(kToolFilterDcodes, false);
    d.Davazi.Filter.Dcodes[10] = d.Davazi.Filter.Dcodes[11] = d.Davazi.Filter.Dcodes[12] = true;
    d.Davazi.ReportFile = "davazi.rep";
    d.Teardrop.TeeLength = 1.25;
    d.Teardrop.DeleteExisting = 1;
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    // Gives the sides their plates, so it has to stand before Plates[3] is used below.
    tp.ResetSides();
    tp.FlyingProbe = true;
    tp.NetlistFile = "nets.ipc";
    // Added out of order on purpose: the file lists the probes by D-code, 10 before 12. A second
    // probe for a code already in the map does not replace the first.
    tp.AddProbe(12, 3);
    tp.AddProbe(10, 1);
    tp.AddProbe(12, 9);  // kept: 3
    tp.Bottom.Plates[3].FileName = "fixture plate.fx";
    tp.Bottom.Plates[3].Distance = 0.125;
    d.NcInfo.OutFile = "drill.drl";
    d.NcInfo.PreDrill = 0.5;
    d.Milling.Mode = 2;
    d.Milling.PlungeLength = 12700;
    d.SilkscreenFix.PadLayer = 1;
    d.PadRemoval.Window = 1;
    auto tab = std::make_unique<CMillTab>(TAB_STITCHED_BREAK);
    tab->Name = StringId("Tab \"A\"");
    tab->Size = 2540;
    t.AddMillTab(std::move(tab));

    CDesignFileContext& ctx = NewContext(t);
    ASSERT_TRUE(SaveDesignFile(ctx, Path("full.prdx")));
    // Opened as binary so that no line end is translated, which a byte for byte comparison would
    // miss.
    std::ifstream in(Path("full.prdx"), std::ios::binary);
    std::stringstream first;
    first << in.rdbuf();
    EXPECT_NE(first.str().find("\tDcodeProbeMap\t10:1\n\tDcodeProbeMap\t12:3\n"), std::string::npos);
    EXPECT_NE(first.str().find("\tFromLayer\t\t1:3, 6\n"), std::string::npos);
    EXPECT_NE(first.str().find("\tDCode\t\t10:12\n"), std::string::npos);
    EXPECT_NE(first.str().find("\tLayerSet 1 Images\n"), std::string::npos);

    // The records must be empty of the first design, or the second file would repeat them whether
    // or not the read worked.
    Fresh();
    CLayerTable& back = NewTable();
    CDesignFileContext& again = NewContext(back);
    ASSERT_EQ(ReadDesignFile(again, Path("full.prdx")), 1);
    ASSERT_EQ(back.MillTabs().size(), 1u);
    const CMillTab* read = back.MillTabs()[0]->Self();
    EXPECT_STREQ(StringPtr(read->Name), "Tab \"A\"");
    EXPECT_EQ(read->Type, TAB_STITCHED_BREAK);
    EXPECT_EQ(read->Size, 2540);
    EXPECT_EQ(DefaultRecords().TestPoints.ProbeMap.at(12), 3);
    ASSERT_TRUE(SaveDesignFile(again, Path("again.prdx")));
    again.ReleaseLock(false);
    std::ifstream in2(Path("again.prdx"), std::ios::binary);
    std::stringstream second;
    second << in2.rdbuf();
    // Blanks the Created line, which may differ between two saves, and keeps its line break so
    // that the rest stays in step. The text must contain that line: erase() throws when the
    // position is past the end.
    auto dropCreated = [](std::string text) {
        const std::size_t at = text.find("\tCreated\t");
        return text.erase(at, text.find('\n', at) - at);
    };
    EXPECT_EQ(dropCreated(second.str()), dropCreated(first.str()));
}

// A mill tab made in a session and the mill path that uses it are saved and come back together.
TEST_F(CommandBlocksTest, ANewMillTabAndThePathUsingItReopen)
{
    CLayerTable& t = NewTable();
    auto tab = std::make_unique<CMillTab>(TAB_BREAK);
    tab->Name = StringId("New");
    tab->Size = 3810;
    t.AddMillTab(std::move(tab));
    CLayer* mill = t.GetLayer(0);
    // The path goes on a layer of type LT_NC with a tool table of its own, so both are in place
    // before AddItem. The tool's 317500 units are 0.125 inch.
    mill->Type = LT_NC;
    CNCToolTable* tools = t.NewNCToolTable("Mill", 0);
    tools->AddSimpleTool(1, 0, 317500, 0, 0);
    mill->SetNCToolTable(tools);
    CDbMillPath path(1, 0, 0);
    path.AddLine({0, 0}, {5000000, 0}, false);
    ASSERT_NE(MillPathOf(&path), nullptr);
    // The tab is turned into its text form and handed to the path's own line reader, so the vertex
    // is made from the written form. It sits at the end of the line, x = 5000000, and refers to
    // the mill tab by name.
    ASSERT_TRUE(MillPathOf(&path)->ReadVertexLine(CMPTab(TPt<int>(5000000, 0), StringId("New")).WriteText(0, 0)));
    ASSERT_TRUE(mill->AddItem(&path, 0, false, true));
    const std::string text = DesignFileText(NewContext(t));

    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
    ASSERT_EQ(back.MillTabs().size(), 1u);
    const CMillTab* read = back.FindMillTab(StringId("New"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Size, 3810);
    // A missing item turns into a null path here, so one ASSERT covers both an empty layer and an
    // item that is no mill path.
    const CDbItem* item = back.GetLayer(0)->GetLastItem();
    const CMillPath* again = item ? MillPathOf(item) : nullptr;
    ASSERT_NE(again, nullptr);
    // Counts the tab vertices, since a tab could get lost or be doubled on the way. Equal names
    // have equal string ids, so comparing the ids is enough.
    int tabs = 0;
    for (int i = 0; i < again->GetVertexCount(); ++i)
        if (again->GetVertex(i)->IsTab()) {
            ++tabs;
            EXPECT_EQ(again->GetVertex(i)->tabName, StringId("New"));
        }
    EXPECT_EQ(tabs, 1);
}

// A mill tab made in a session, and the rout records of a Paths block, reach a merge or block
// load through the reduced handler too.
TEST_F(CommandBlocksTest, TheReducedHandlerReadsTabsAndPaths)
{
    CLayerTable& target = NewTable();
    CDesignFileContext& ctx = NewContext(target);
    tagHEADERSTATE state;
    // The values are those of a MillTab line without its key. The size is hexadecimal: 9ec is
    // 2540.
    std::string tab = "\"Break\" \"T1\" Left 9ec 0 0 0 0 0 0 N N";
    EXPECT_EQ(ApplyBlockDesignKey(ctx, state, kKeyMillTab, tab, 1, target), 1);
    ASSERT_EQ(target.MillTabs().size(), 1u);
    // The same line with an empty type name. It must add no tab, so the count stays at 1.
    std::string empty = "\"\" \"T2\" Left 0 0 0 0 0 0 0 N N";
    ApplyBlockDesignKey(ctx, state, kKeyMillTab, empty, 2, target);
    EXPECT_EQ(target.MillTabs().size(), 1u);
    // A single rout record is collected in the context. The Paths key that follows starts a new
    // set and empties the collection, so records of an earlier block cannot mix with those of the
    // next.
    std::string path = " 2 0 1 3 0 0.5";
    ApplyBlockDesignKey(ctx, state, kKeyMillPath, path, 3, target);
    EXPECT_EQ(ctx.routRecords.GetCount(), 1);
    std::string none;
    ApplyBlockDesignKey(ctx, state, kKeyMillPaths, none, 4, target);
    EXPECT_EQ(ctx.routRecords.GetCount(), 0);
}

}  // namespace

namespace {

// Fixture file names from a design file are bare names: the writer puts them in the design's
// folder, never where another folder in the file points.
TEST_F(CommandBlocksTest, FixtureNamesReadBare)
{
    // Covers a relative path, an absolute one and one with backslashes, which are doubled in the
    // file as well as in this literal. What stays is the part behind the last separator, with its
    // case kept.
    Read("$TestPoints\n\tNetFile\t../../nets/board.nl\n\t$TestSideInfo\n\t\tMapFile\t/etc/top.mp\n"
         "\t\t$PlateInfo\n\t\t\tFxFile\t..\\\\up\\\\Grid.DRL\n\t\t$End\n\t\t$PlateInfo\n\t\t\tFxFile\t..\n\t\t$End\n"
         "\t$End\n$End\n");
    const tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    EXPECT_EQ(tp.NetlistFile, "board.nl");
    EXPECT_EQ(tp.Top.MapFile, "top.mp");
    ASSERT_GE(tp.Top.Plates.size(), 2u);
    EXPECT_EQ(tp.Top.Plates[0].FileName, "Grid.DRL");
    // ".." has no separator but names a folder, so it is dropped altogether and leaves an empty
    // name.
    EXPECT_EQ(tp.Top.Plates[1].FileName, "");
}

}  // namespace

// A teardrop report path read from a design file comes back as written but not as the user's own:
// a run writes its bare name in the design's folder until the dialog confirms it.
TEST_F(CommandBlocksTest, TeardropReportPathFromAFileIsNotConfirmed)
{
    CLayerTable& t = NewTable();
    // The flag is set along with the path, so the check at the end shows that being confirmed does
    // not travel through the file.
    GetDesignEnv().Teardrop.ReportFile = "/elsewhere/Reports/Tear.Rep";
    GetDesignEnv().Teardrop.ReportConfirmed = true;
    const std::string text = DesignFileText(NewContext(t));
    EXPECT_NE(text.find("\tRepFile\t\t/elsewhere/Reports/Tear.Rep\n"), std::string::npos);
    // Clears the path as well, so what the last checks find was put there by the read.
    Fresh();
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
    EXPECT_EQ(GetDesignEnv().Teardrop.ReportFile, "/elsewhere/Reports/Tear.Rep");
    EXPECT_FALSE(GetDesignEnv().Teardrop.ReportConfirmed);
}
