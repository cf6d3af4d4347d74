// The NC export commands and the driver around the writers: which layers are written and after
// which questions, the output origin, the NC order walk, the panel's step and repeat and the
// progress of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "NcReaderFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/StatusServices.h"
#include "layers/LayerTypes.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcExportDialog.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

// The UI port is reached through a free function and so is shared by the whole process. Clearing
// it both before and after each test keeps queued answers and recorded boxes from leaking into the
// next one. The helpers work on m_layer, the layer the base fixture reads programs into.
class NcExportTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the port is cleared while the base
        // fixture stands.
        NcReaderTest::SetUp();
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        NcReaderTest::TearDown();
    }
    // Exports m_layer into a string instead of a file and splits it into lines. A failed export is
    // recorded by EXPECT_TRUE but does not stop the test, so callers check the number of lines
    // before they index into them.
    std::vector<std::string> Written(const tagFILEFORMAT& f, const tagNCEXPORTOPTIONS& o = {})
    {
        std::string text;
        EXPECT_TRUE(ExportNCLayerText(f, *m_layer, o, text));
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            // getline removes only the line feed. Dropping the carriage return as well lets the
            // expected lines be written without line ends.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
        }
        return out;
    }
    // The lines from the first tool selection on, without the header.
    static std::vector<std::string> Body(const std::vector<std::string>& lines)
    {
        // The match is on the whole line, so a start line such as "%1000" does not count as the
        // end of a header. Without a "%" line every line is returned.
        auto at = std::find(lines.begin(), lines.end(), "%");
        return at == lines.end() ? lines : std::vector<std::string>(at + 1, lines.end());
    }
    // Read in binary, so the bytes are compared as they lie on disk. A file that cannot be opened
    // gives an empty string, which also differs from "old".
    static std::string Slurp(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // An NC layer of the design with one hit, marked for export under the file name.
    CLayer* MarkedLayer(int number, const std::string& file)
    {
        CLayer* layer = m_design->GetLayer(number);
        CLayer* saved = m_layer;
        // Read fills whatever m_layer points at, so the pointer is turned to the wanted layer for
        // one call and then put back. Leaving it turned would make later reads and Written work on
        // the wrong layer.
        m_layer = layer;
        Read("T1C0.01\nX0Y0\n");
        m_layer = saved;
        layer->Type = LT_NC;
        layer->File = file;
        layer->exportMark = 1;
        // The hit has no place in the NC order yet. A test that does not want the order question
        // also calls OrderAll on the layer.
        return layer;
    }
    // Gives every NC item of the layer its place in the order, in layer order.
    static void OrderAll(CLayer& layer)
    {
        // Places start at 1 and grow only on live items, so slots holding live, dead, live get 1
        // and 2 with no gap.
        int order = 1;
        for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
            if (CItemSlot* s = layer.GetSlot(k); s && s->HasLiveItem())
                s->item->SetNCValue(order++);
    }
    // Makes panel 1 the only panel of the design and marks m_layer as repeated by it; other layers
    // are not touched. The steps are in database units, so kInch is a step of one inch. A second
    // call replaces the values of the first.
    void UsePanel(int rows, int columns, int stepX, int stepY)
    {
        tagDESIGNENV& env = GetDesignEnv();
        env.PanelCount = 1;
        env.Panels[1].Rows = rows;
        env.Panels[1].Columns = columns;
        env.Panels[1].ImageOffsetX = stepX;
        env.Panels[1].InUse = 1;
        env.Panels[1].ImageOffsetY = stepY;
        m_layer->Virtual = 1;
    }
    // Database units in an inch. A millimetre is 2540000 / 25.4 = 100000 units, the figure behind
    // the metric steps and tolerances used in these tests.
    static constexpr int kInch = 2540000;
};

// The origin is added to each point before it is written. With an origin of 1 and 2 inches, the
// hit at 1.0, 0.5 lands on 2.0, 2.5, which 2.4 digits with leading zeros dropped write as
// X20000Y25000. In incremental mode the same hit is the difference to the point before it,
// X10000Y5000, so the origin shows only in the first line.
TEST_F(NcExportTest, OutputOriginMovesEveryPointAbsoluteAndIncremental)
{
    // The origin is in database units; hits are the exact two lines expected after the tool
    // selection.
    struct Case {
        const char* name;
        int mode;
        TPt<int> origin;
        std::vector<std::string> hits;
    } const cases[] = {
        {"absolute, no origin", kModeAbsolute, {0, 0}, {"X0Y0", "X10000Y5000"}},
        {"absolute, origin", kModeAbsolute, {kInch, 2 * kInch}, {"X10000Y20000", "X20000Y25000"}},
        // The first difference is the first absolute point; the sum is always the position.
        {"incremental, origin", kModeIncremental, {kInch, 2 * kInch}, {"X10000Y20000", "X10000Y5000"}},
    };
    // Read once for all cases: only the settings and the copied format change between them, so the
    // same two items are written each time.
    Read("T1C0.01\nX0Y0\nX1.0Y0.5\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The origin is a shared export setting and not part of the file format, so each case has
        // to set it, the one without an origin included.
        NcExportSettings().outputOrigin = c.origin;
        tagFILEFORMAT out = format;
        out.mode = c.mode;
        const auto body = Body(Written(out));
        // The range taken below ends at begin() + 3 and would run past a shorter body.
        ASSERT_GE(body.size(), 3u);
        EXPECT_EQ(body[0], "T01");
        EXPECT_EQ(std::vector<std::string>(body.begin() + 1, body.begin() + 3), c.hits);
    }
}

// Items with a place come first, by rising place, and an item at -1 comes after them. Places 3, 1,
// -1, 2 on slots 0 to 3 therefore give the walk 1, 3, 0, 2. The same sequence is then looked for
// in the written text.
TEST_F(NcExportTest, OrderWalkTakesOrderedItemsFirst)
{
    Read("T1C0.01\nX0Y0\nX0.1Y0\nX0.2Y0\nX0.3Y0\n");
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 4u);
    // Orders against layer order: slot 0 third, slot 1 first, slot 2 unordered, slot 3 second.
    const int orders[] = {3, 1, -1, 2};
    for (std::size_t i = 0; i < hits.size(); ++i)
        hits[i]->SetNCValue(orders[i]);
    std::vector<CDbItem*> walked;
    for (const tagNCWALKENTRY& e : NcExportOrder(*m_layer))
        walked.push_back(e.item);
    EXPECT_EQ(walked, (std::vector<CDbItem*>{hits[1], hits[3], hits[0], hits[2]}));
    // One item without a place is enough to make the whole order out of date.
    EXPECT_TRUE(NcOrderOutOfDate(*m_layer));
    // Place 4 puts the hit where the walk already had it, at the end, so the text below must still
    // run 0.1, 0.3, 0, 0.2.
    hits[2]->SetNCValue(4);
    EXPECT_FALSE(NcOrderOutOfDate(*m_layer));

    const auto body = Body(Written(format));
    const std::vector<std::string> expected = {"T01", "X1000Y0", "X3000Y0", "X0Y0", "X2000Y0", "M30"};
    EXPECT_EQ(body, expected);
}

// The hits are written once between M25 and M01, and each M02 with coordinates repeats them at a
// distance from the previous repetition, not from the start. For two by two the positions are 0,0
// then 1,0 then 0,0.5 then 1,0.5 inches, so going to the second row takes one step back in X and
// one up in Y: X-10000Y5000. The bare M02 and M08 close the repeat.
TEST_F(NcExportTest, ExcellonPanelRepeatAroundTheItems)
{
    Read("T1C0.01\nX0Y0\nX0.1Y0\n");
    // Steps are in database units. The Y step of the second case has no effect, as there is only
    // one row to place.
    struct Case {
        const char* name;
        int rows, columns, stepX, stepY;
        std::vector<std::string> body;
    } const cases[] = {
        {"two by two",
         2,
         2,
         kInch,
         kInch / 2,
         {"M25", "T01", "X0Y0", "X1000Y0", "M01", "M02X10000", "M02X-10000Y5000", "M02X10000", "M02", "M08", "M30"}},
        // One row of three columns with no X step is no step and repeat.
        {"one row, no X step", 1, 3, 0, kInch, {"T01", "X0Y0", "X1000Y0", "M30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsePanel(c.rows, c.columns, c.stepX, c.stepY);
        EXPECT_EQ(Body(Written(format)), c.body);
    }
}

// 100000 by 100000 is 10,000,000,000 positions, which does not even fit in 32 bits, against a
// limit of 10000. The export has to refuse before it touches the output.
TEST_F(NcExportTest, PanelOfTooManyPositionsStopsTheExport)
{
    Read("T1C0.01\nX0Y0\n");
    UsePanel(100000, 100000, kInch, kInch);
    m_layer->File = "big.drl";
    // The old contents make any start of writing visible. The temporary stream closes at the end
    // of the statement, so the bytes are on disk before the export runs.
    std::ofstream(m_folder / "big.drl") << "old";
    tagNCEXPORTOPTIONS o;
    o.folder = m_folder.Path();
    EXPECT_FALSE(ExportNCLayer(format, *m_layer, o));
    EXPECT_EQ(Slurp(m_folder / "big.drl"), "old");
    // The refusal is logged once, with both counts, and not once for each item or row.
    EXPECT_EQ(LogCount("Step and repeat of 100000 rows and 100000 columns has more than 10000 positions"), 1);
}

// The second hit carries the flag, so it is left out of the repeated part and written a single
// time after M08, at its own place of 0.1 inch. The tool is still selected and T01 is not written
// again.
TEST_F(NcExportTest, FlaggedItemIsWrittenOutsideThePanelRepeat)
{
    Read("T1C0.01\nX0Y0\nX0.1Y0\n");
    UsePanel(1, 2, kInch, 0);
    // at() throws when the read gave fewer hits, which ends the test with a failure instead of an
    // access past the end.
    ItemsOfType(ITEM_DRILL).at(1)->SetFlag(kNcOutsideRepeat);
    // The end of a repeat leaves the motion undefined: the drill mode comes again.
    const std::vector<std::string> expected = {"M25", "T01", "X0Y0", "M01",     "M02X10000",
                                               "M02", "M08", "G05",  "X1000Y0", "M30"};
    EXPECT_EQ(Body(Written(format)), expected);
}

// The repeat is closed before the tool changes and opened again after it. Tool 1 drills both
// positions, then tool 2 does, so a panel needs one change for each tool run and not one for each
// position.
TEST_F(NcExportTest, EachToolRunIsAPanelRepeatOfItsOwn)
{
    Read("T1C0.01\nX0Y0\nT2C0.02\nX0.1Y0\n");
    UsePanel(1, 2, kInch, 0);
    const auto body = Body(Written(format));
    const std::vector<std::string> expected = {"M25", "T01", "X0Y0",    "M01", "M02X10000", "M02", "M08", "M25",
                                               "T02", "G05", "X1000Y0", "M01", "M02X10000", "M02", "M08", "M30"};
    EXPECT_EQ(body, expected);
}

// This dialect names each position from the origin, the unrepeated one at 0,0 included, while the
// M02 form gives steps between neighbours. With two decimals in millimetres, steps of 100000 and
// 200000 units are 1 mm and 2 mm, written 00100 and 00200.
TEST_F(NcExportTest, SiebMeyerPanelRepeatListsEveryPosition)
{
    format.dialect = kNcSiebMeyer1000;
    format.metric = 1;
    // One step of a coordinate is a hundredth of a millimetre, so X100 in the program is 1.00 mm
    // and comes out again as X00100.
    options.siebMeyerScale = 0.01;
    Read("T1\nX100Y100\nX200Y100\n");
    UsePanel(2, 2, 100000, 200000);
    const auto lines = Written(format);
    // The tool and the M31 stand on the line of the first hit, not on lines of their own.
    EXPECT_EQ(lines.at(1), "X00100Y00100T1M31");
    EXPECT_EQ(lines[2], "X00200Y00100");
    // Each repetition starts with a line end of its own, so an empty line comes first.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[3], "");
    // The end of the program, M30, follows the last position on the same line, which is why the
    // fourth entry carries both codes.
    const std::vector<std::string> repeats(lines.begin() + 4, lines.begin() + 8);
    const std::vector<std::string> expected = {"X00000Y00000M50", "X00100Y00000M50", "X00000Y00200M50",
                                               "X00100Y00200M50M30"};
    EXPECT_EQ(repeats, expected);
}

// A question is asked for each file that already exists. "No" passes over that one layer, the run
// goes on and still returns true. "Yes to all" is one answer that covers the second file too.
// "Cancel" ends the run, returns false and leaves both files as they were.
TEST_F(NcExportTest, ReplaceQuestionDecidesWhatIsWritten)
{
    struct Case {
        const char* name;
        std::vector<int> answers;
        bool result;
        // One entry for each file, in layer order: whether its old contents are gone afterwards.
        std::vector<bool> replaced;  // a.drl, b.drl
    } const cases[] = {
        {"yes, yes", {YesToAllYes, YesToAllYes}, true, {true, true}},
        {"no, yes", {YesToAllNo, YesToAllYes}, true, {false, true}},
        {"yes to all", {YesToAllAll}, true, {true, true}},
        {"cancel", {YesToAllCancel}, false, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // boxes[0] below has to be the first question of this case, so the boxes of the case
        // before are dropped.
        HeadlessUiPort().Clear();
        m_design->GetLayer(1)->Clear(false);
        m_design->GetLayer(1)->Init(false);
        m_design->GetLayer(2)->Clear(false);
        m_design->GetLayer(2)->Init(false);
        CLayer* a = MarkedLayer(1, "a.drl");
        CLayer* b = MarkedLayer(2, "b.drl");
        // With every item in order the order question does not come up, and the queued answers go
        // to the replace questions alone.
        OrderAll(*a);
        OrderAll(*b);
        for (const char* name : {"a.drl", "b.drl"})
            std::ofstream(m_folder / name) << "old";
        for (int answer : c.answers)
            HeadlessUiPort().PushAnswer(answer);
        tagNCEXPORTOPTIONS o;
        o.folder = m_folder.Path();
        EXPECT_EQ(ExportNCLayers(*m_design, format, o), c.result);
        EXPECT_EQ(Slurp(m_folder / "a.drl") != "old", c.replaced[0]);
        EXPECT_EQ(Slurp(m_folder / "b.drl") != "old", c.replaced[1]);
        // No answer may be left over, which shows that the run asked at least as often as the case
        // has answers.
        EXPECT_EQ(HeadlessUiPort().PendingAnswers(), 0u);
        const auto boxes = HeadlessUiPort().Messages();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].request.text, "Replace existing \"" + (m_folder / "a.drl") + "\"?");
    }
}

// Four layers, each of the last three lacking one condition: layer 2 is not marked, layer 3 is not
// of type NC, layer 4 has no items. They are passed over without a message and the run still
// succeeds.
TEST_F(NcExportTest, OnlyMarkedNonEmptyNcLayersAreWritten)
{
    CLayer* a = MarkedLayer(1, "a.drl");
    CLayer* b = MarkedLayer(2, "b.drl");
    CLayer* c = MarkedLayer(3, "c.drl");
    OrderAll(*a);
    OrderAll(*b);
    OrderAll(*c);
    b->exportMark = 0;
    c->Type = LT_TOP;
    CLayer* empty = m_design->GetLayer(4);
    empty->Type = LT_NC;
    empty->File = "d.drl";
    empty->exportMark = 1;
    tagNCEXPORTOPTIONS o;
    o.folder = m_folder.Path();
    EXPECT_TRUE(ExportNCLayers(*m_design, format, o));
    EXPECT_TRUE(fs::exists(m_folder / "a.drl"));
    for (const char* name : {"b.drl", "c.drl", "d.drl"})
        EXPECT_FALSE(fs::exists(m_folder / name)) << name;
    // The items are in order and no output file exists beforehand, so neither of the two questions
    // has a cause.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // The run leaves no progress bar, busy state or prompt behind.
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_FALSE(IsBusy());
}

// MarkedLayer without OrderAll leaves the hit without a place, which brings up the question. "No"
// skips the layer but is no failure: the export still returns true.
TEST_F(NcExportTest, UnorderedLayerAsksBeforeItIsWritten)
{
    // The macro case queues a "no" on purpose. The file is written all the same, so the answer
    // cannot have been used.
    struct Case {
        const char* name;
        int answer;
        bool macro;
        bool written;
        std::size_t boxes;
    } const cases[] = {
        {"yes", IdYes, false, true, 1},
        {"no skips the layer", IdNo, false, false, 1},
        {"a macro is never asked", IdNo, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUiPort().Clear();
        // A file left from the case before would bring up the replace question and would also hide
        // a layer that was skipped.
        fs::remove(m_folder / "a.drl");
        m_design->GetLayer(1)->Clear(false);
        m_design->GetLayer(1)->Init(false);
        MarkedLayer(1, "a.drl");
        GetDesignEnv().MacroRunning = c.macro ? 1 : 0;
        HeadlessUiPort().PushAnswer(c.answer);
        tagNCEXPORTOPTIONS o;
        o.folder = m_folder.Path();
        EXPECT_TRUE(ExportNCLayers(*m_design, format, o));
        // The flag belongs to the shared design environment. Left set, it would silence the
        // question in later cases.
        GetDesignEnv().MacroRunning = 0;
        EXPECT_EQ(fs::exists(m_folder / "a.drl"), c.written);
        const auto boxes = HeadlessUiPort().Messages();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].request.caption, "Confirm");
            // The layer at index 1 is called "Layer 2" in the text: users see layer numbers
            // counted from 1.
            EXPECT_EQ(boxes[0].request.text,
                      "Changes have been made which may affect export order.\nNC Optimization should be run to make "
                      "changes effective.\n\nProceed with Layer 2 export?");
        }
    }
}

// The run writes under macroFileName into the folder of macroOptions, and the layer's own File
// stays as it was. A wrong layer type, a negative index and an index past the last layer each
// return false.
TEST_F(NcExportTest, MacroPathUsesItsOwnNameAndOptions)
{
    CLayer* a = MarkedLayer(1, "board.drl");
    OrderAll(*a);
    a->exportMark = 0;  // the macro path does not ask for the mark
    NcExportSettings().macroFileName = "macro.drl";
    NcExportSettings().macroOptions.folder = m_folder.Path();
    NcExportSettings().macroOptions.parkCommand = true;
    // The call takes no format. The one used is the environment's output format for drill files.
    EnvFormats().Output(kFormatKindDrill) = format;
    EXPECT_TRUE(ExportNCLayerFromMacro(*m_design, 1));
    EXPECT_EQ(a->File, "board.drl");
    EXPECT_NE(Slurp(m_folder / "macro.drl").find("M30"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_folder / "board.drl"));
    // Not an NC layer, or no layer at all.
    m_design->GetLayer(2)->Type = LT_TOP;
    EXPECT_FALSE(ExportNCLayerFromMacro(*m_design, 2));
    EXPECT_FALSE(ExportNCLayerFromMacro(*m_design, -1));
    EXPECT_FALSE(ExportNCLayerFromMacro(*m_design, 100000));
}

// The hits are read as 1,0 then 0,1 then 1,1 then 0,0. Sort type 0 orders them into columns before
// writing, while type 4 keeps the read order and gives no places, so the layer still counts as out
// of date afterwards.
TEST_F(NcExportTest, MacroPathOrdersTheLayerFirstUnlessAskedNot)
{
    // The hits are modal: a coordinate equal to the one before is left out. In the first case 0,0
    // to 0,1 changes only Y and gives Y01, then 1,1 gives X01 and 1,0 gives Y0.
    struct Case {
        const char* name;
        int sortType;
        std::vector<std::string> hits;
    } const cases[] = {
        // Columns along X, up and down: (0,0) (0,1) then (1,1) (1,0).
        {"along X", 0, {"X0Y0", "Y01", "X01", "Y0"}},
        {"none: as read", 4, {"X01Y0", "X0Y01", "X01", "X0Y0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayer* layer = m_design->GetLayer(1);
        layer->Clear(false);
        layer->Init(false);
        // The program has to go into layer 1, so m_layer points there for the read and goes back
        // to layer 0 afterwards.
        m_layer = layer;
        Read("T1C0.01\nX1.0Y0\nX0Y1.0\nX1.0Y1.0\nX0Y0\n");
        m_layer = m_design->GetLayer(0);
        layer->Type = LT_NC;
        // No macro file name is set in this test, and the output goes under the layer's File. The
        // second case writes over the file of the first.
        layer->File = "ordered.drl";
        GetDesignEnv().NcInfo.SortType = static_cast<std::int16_t>(c.sortType);
        GetDesignEnv().NcInfo.SwathWidth = 0;
        NcExportSettings().macroOptions.folder = m_folder.Path();
        tagFILEFORMAT out = format;
        // With trailing zeros dropped, 1.0 inch in 2.4 digits is 010000 and is written as 01.
        out.zeroSuppression = kZeroTrailing;
        out.modal = 1;
        EnvFormats().Output(kFormatKindDrill) = out;
        // Type 4 leaves the layer unordered; as a macro the run does not stop to ask about it.
        GetDesignEnv().MacroRunning = 1;
        EXPECT_TRUE(ExportNCLayerFromMacro(*m_design, 1));
        GetDesignEnv().MacroRunning = 0;
        std::vector<std::string> hits;
        std::istringstream in(Slurp(m_folder / "ordered.drl"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A modal line may start with Y, so both letters count as a hit; header, tool and end
            // lines fall away.
            if (!line.empty() && (line[0] == 'X' || line[0] == 'Y'))
                hits.push_back(line);
        }
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(NcOrderOutOfDate(*layer), c.sortType == 4);
    }
}

// The defaults are read first, from a profile without saved options. The values saved afterwards
// differ from them, so a load that fell back to a default would be noticed.
TEST_F(NcExportTest, OptionsKeepTheirKeysAndDefaults)
{
    const tagNCEXPORTOPTIONS defaults = LoadNCExportOptions();
    EXPECT_TRUE(defaults.drillData);
    EXPECT_TRUE(defaults.millData);
    EXPECT_TRUE(defaults.stepAndRepeat);
    EXPECT_FALSE(defaults.segmentArcs);
    EXPECT_FALSE(defaults.renumberTools);
    EXPECT_EQ(defaults.startNumber, 1);
    EXPECT_TRUE(defaults.exportUnusedTools);
    EXPECT_FALSE(defaults.exportCompensationTable);

    tagNCEXPORTOPTIONS o = defaults;
    o.millData = false;
    o.segmentArcs = true;
    o.parkCommand = true;
    o.renumberTools = true;
    o.startNumber = 7;
    SaveNCExportOptions(o);
    // The key names are checked as text because options stored by an earlier run are found only
    // under the same names. The fallback of 0 cannot pass for either stored value.
    EXPECT_EQ(ProfileGetInt("NC Export", "Start Number", 0), 7);
    EXPECT_EQ(ProfileGetInt("NC Export", "SM Park Command", 0), 1);
    const tagNCEXPORTOPTIONS again = LoadNCExportOptions();
    EXPECT_FALSE(again.millData);
    EXPECT_TRUE(again.segmentArcs);
    EXPECT_TRUE(again.parkCommand);
    EXPECT_EQ(again.startNumber, 7);
}

TEST_F(NcExportTest, FormatSummary)
{
    struct Case {
        int dialect, m, n, mode, metric, zeros;
        const char* text;
    } const cases[] = {
        {kNcExcellon, 2, 4, kModeAbsolute, 0, kZeroLeading, "Excellon,2.4,Abs,Inch,Leading"},
        {kNcSiebMeyer3000, 3, 3, kModeIncremental, 1, kZeroNone, "Sieb & Meyer 3000/5000,3.3,Incr,Metric,None"},
        {kNcTakeuchi, 2, 3, kModeAbsolute, 1, kZeroTrailing, "Takeuchi,2.3,Abs,Metric,Trailing"},
    };
    for (const Case& c : cases) {
        tagFILEFORMAT f = format;
        f.dialect = c.dialect, f.integerDigits = c.m, f.decimalDigits = c.n, f.mode = c.mode, f.metric = c.metric;
        f.zeroSuppression = c.zeros;
        EXPECT_EQ(NcFormatSummary(&f), c.text);
    }
    EXPECT_EQ(NcFormatSummary(nullptr), "???");
}

// Drives the dialog through its methods, without a window, from the filled list to the marks that
// OnOK leaves on the layers.
TEST_F(NcExportTest, DialogListsTheNcLayersWithTheirFileNames)
{
    CLayer* drills = MarkedLayer(1, "");
    drills->LyrName = "TOP.DR";
    CLayer* routs = m_design->GetLayer(2);
    m_layer = routs;
    // The cut between M15 and M16 makes this layer mill data, so the mill and drill switches treat
    // it differently from the others.
    Read("T1C0.01\nG00X0Y0\nM15\nG01X1Y0\nM16\n");
    m_layer = m_design->GetLayer(0);
    routs->Type = LT_NC;
    routs->File.clear();
    routs->LyrName = "TOP.DRL";
    CLayer* unnamed = MarkedLayer(3, "");
    unnamed->LyrName.clear();
    CLayer* filed = MarkedLayer(4, "/some/where/board.txt");

    tagNCEXPORTOPTIONS o;
    CExportNCDlg dialog(*m_design, o, format);
    dialog.Open();
    // A layer without a File gets a name built from its layer name, and without that one from its
    // number counted from 1, so index 3 is Layer4. A stored path shows only its last part. The two
    // names beginning with TOP come out different, so neither file would overwrite the other.
    struct Row {
        const char* file;
        int layer;
    } const expected[] = {{"TOP.drl", 1}, {"TOP.DRL.drl", 2}, {"Layer4.drl", 3}, {"board.txt", 4}};
    ASSERT_EQ(dialog.Rows().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(dialog.Rows()[i].file, expected[i].file);
        EXPECT_EQ(dialog.Rows()[i].layer, expected[i].layer);
        EXPECT_TRUE(dialog.Rows()[i].checked);
    }
    EXPECT_EQ(dialog.Folder(), CurrentFolder());
    EXPECT_EQ(dialog.Summary(), "Excellon 2,2.4,Abs,Inch,Leading");

    // Drills only: the rout layer leaves the list, the others keep their checks.
    dialog.SetChecked(3, false);
    dialog.SetDrillData(true);
    dialog.SetMillData(false);
    ASSERT_EQ(dialog.Rows().size(), 3u);
    EXPECT_FALSE(dialog.Rows()[2].checked);
    // Turning off drills as well brings mills back.
    dialog.SetDrillData(false);
    EXPECT_TRUE(dialog.Options().millData);
    EXPECT_FALSE(dialog.Options().drillData);
    EXPECT_TRUE(dialog.SegmentArcsEnabled());
    ASSERT_EQ(dialog.Rows().size(), 1u);
    EXPECT_EQ(dialog.Rows()[0].layer, 2);
    dialog.SetDrillData(true);
    // The returned text is the caption for the next press. With some rows checked the first call
    // clears them all and offers "Select All"; the second checks them all.
    EXPECT_EQ(dialog.ToggleAll(), "Select All");
    EXPECT_TRUE(std::none_of(dialog.Rows().begin(), dialog.Rows().end(), [](const auto& r) { return r.checked; }));
    EXPECT_EQ(dialog.ToggleAll(), "Unselect All");

    // OK marks exactly the checked rows with their names.
    dialog.SetChecked(0, false);
    dialog.SetFileName(1, "routs.rou");
    // The mark is set beforehand, so the check further down shows that OK also clears the mark of
    // an unchecked row instead of only setting marks.
    filed->exportMark = 1;
    dialog.SetChecked(3, false);
    dialog.OnOK();
    EXPECT_EQ(drills->exportMark, 0);
    EXPECT_EQ(routs->exportMark, 1);
    EXPECT_EQ(routs->File, "routs.rou");
    EXPECT_EQ(unnamed->exportMark, 1);
    // The name the dialog proposed is stored in the layer, although nobody typed it.
    EXPECT_EQ(unnamed->File, "Layer4.drl");
    EXPECT_EQ(filed->exportMark, 0);

    tagFILEFORMAT sm = format;
    sm.dialect = kNcSiebMeyer1000;
    // The options that only apply to the other dialects depend on the format each dialog was
    // given, so the first dialog keeps them enabled.
    CExportNCDlg smDialog(*m_design, o, sm);
    EXPECT_FALSE(smDialog.ExcellonOptionsEnabled());
    EXPECT_TRUE(dialog.ExcellonOptionsEnabled());
}

// The callback stands for the user: it receives the dialog, changes it, and returns true for OK or
// false for Cancel.
TEST_F(NcExportTest, CommandWritesTheCheckedLayersIntoTheChosenFolder)
{
    CLayer* a = MarkedLayer(1, "a.drl");
    CLayer* b = MarkedLayer(2, "b.drl");
    OrderAll(*a);
    OrderAll(*b);
    // FileExportNC is not given a format either and uses the environment's drill output format.
    EnvFormats().Output(kFormatKindDrill) = format;
    // Cancel writes nothing and keeps the options.
    EXPECT_FALSE(FileExportNC(*m_design, [](CExportNCDlg&) { return false; }));
    // The fallback 0 comes back, so the cancelled run stored nothing under this key.
    EXPECT_EQ(ProfileGetInt("NC Export", "Start Number", 0), 0);

    const std::string folder = m_folder.Path();
    EXPECT_TRUE(FileExportNC(*m_design, [&](CExportNCDlg& dialog) {
        dialog.SetFolder(folder);
        dialog.SetChecked(1, false);
        // A value other than the default of 1, so that finding 3 in the profile shows the options
        // were saved on OK.
        dialog.Options().startNumber = 3;
        return true;
    }));
    EXPECT_TRUE(fs::exists(m_folder / "a.drl"));
    EXPECT_FALSE(fs::exists(m_folder / "b.drl"));
    EXPECT_EQ(ProfileGetInt("NC Export", "Start Number", 0), 3);
    // The folder is remembered for the next export of the run.
    CExportNCDlg next(*m_design, LoadNCExportOptions(), format);
    next.Open();
    EXPECT_EQ(next.Folder(), folder);
}

}  // namespace
