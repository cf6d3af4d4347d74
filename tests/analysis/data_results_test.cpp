/*
 * Checks how analysis results that hold layer ids, extents, layer sets and hole counts are read
 * from text, written back, described and cut down when a layer is deleted. Text goes in through
 * ReadData and comes out of FormatData(true); GetDescription builds the wording for the user from
 * the layer table and layer sets as they stand at that moment. Results therefore store ids, and a
 * test can remove or invent a layer or set to see how an unresolved id is reported. The last test
 * stands apart and pins the defaults of a new netlist settings record.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "AnalysisFixture.h"
#include "analysis/AnalysisData.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/LayerSet.h"
#include "model/DbItem.h"

namespace {

using DataResultTest = AnalysisTest;

// Pairs hold the id as a signed 32-bit value, so a layer's ID is cast before it can be stored or
// compared.
int32_t Id(CLayer* layer) { return static_cast<int32_t>(layer->ID); }

// DropLayer returns true when nothing is left after the layer's pairs are taken out, which tells
// the owner to delete the result.
TEST_F(DataResultTest, DeletedLayerTakesItsPairsAndAnEmptyResultGoes)
{
    // Layer 0 appears twice, so dropping it must remove both 5000 and 7000 and leave 6000. A
    // removal that stopped at the first match would leave two pairs.
    CAnalysisData gap(2, {{Id(Layer(0)), 5000}, {Id(Layer(1)), 6000}, {Id(Layer(0)), 7000}});
    EXPECT_FALSE(gap.DropLayer(Layer(0)));
    ASSERT_EQ(gap.pairs.size(), 1u);
    EXPECT_EQ(gap.pairs[0].value, 6000);
    EXPECT_TRUE(gap.DropLayer(Layer(1)));
    EXPECT_TRUE(gap.pairs.empty());

    // In an error list the result goes with its entry.
    CAnalysisErrorList list;
    list.Append(new CAnalysisData(2, {{Id(Layer(0)), 5000}}));
    list.Append(new CAnalysisData(2, {{Id(Layer(0)), 5000}, {Id(Layer(1)), 1}}));
    // The first result held layer 0 alone and disappears from the list; the second moves to index
    // 0 with its layer 1 pair.
    RemoveErrorsOnLayer(list, Layer(0));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(static_cast<CAnalysisData*>(list.GetAt(0))->pairs.size(), 1u);
}

TEST_F(DataResultTest, Descriptions)
{
    Layer(0)->SetLyrName("Top");
    Layer(1)->SetLyrName("Inner");
    // The type decides how a value is worded: 2 and 19 print a length, 26 a plain count, and 18
    // takes the value as the id of an item. One pair whose layer or item cannot be found replaces
    // the whole text, so the good first pair beside 0x7ffffff0 leaves no line of its own.
    struct Case {
        int type;
        std::vector<tagINDEXVALUEPAIR> pairs;
        std::string text;
    } cases[] = {
        {2, {}, "No data available to analyze."},
        // Only a negative value means nothing was found; 0 is a measured gap.
        {2, {{Id(Layer(0)), -1}}, "L1:Top - No data found.\n"},
        {2, {{Id(Layer(0)), 0}}, "L1:Top - " + FormatCoord(0) + "\n"},
        {19, {{Id(Layer(0)), INT32_MIN}}, "L1:Top - No data found.\n"},
        {2, {{Id(Layer(0)), 25400}}, "L1:Top - " + FormatCoord(25400) + "\n"},
        {26, {{Id(Layer(0)), 3}, {Id(Layer(1)), 0}}, "L1:Top - 3\nL2:Inner - 0\n"},
        {2, {{Id(Layer(0)), 1}, {0x7ffffff0, 1}}, "Layer not found. (ID=7ffffff0)\n"},
        {18,
         {{Id(Layer(0)), 12345}},
         "Layer/Item not found. (ID=" +
             [] {
                 char b[16];
                 // The message prints both ids in hex, so item 12345 appears as 3039. The layer
                 // exists here; the item lookup is what fails.
                 std::snprintf(b, sizeof b, "%x", static_cast<unsigned>(GetLayerTable()->GetLayer(0)->ID));
                 return std::string(b);
             }() +
             "/3039)\n"},
    };
    for (const Case& c : cases) {
        CAnalysisData d(c.type, c.pairs);
        EXPECT_EQ(d.GetDescription(0), c.text) << c.type;
    }

    // With a real item behind the id, type 18 follows it to the flash's aperture and prints the
    // 5080 diameter.
    m_apertures->SetAperture(10, new CApRound(5080));
    CDbItem* pad = Flash(0, 0, 0, 10);
    CAnalysisData size(18, {{Id(Layer(0)), static_cast<int32_t>(pad->GetUniqueId())}});
    EXPECT_EQ(size.GetDescription(0), "L1:Top - " + FormatCoord(5080) + "\n");
}

TEST_F(DataResultTest, ReportKeysAndCounts)
{
    // The key names the value in the report; the flag separates plain counts from measured
    // lengths.
    struct Case {
        int type;
        const char* key;
        bool count;
    } cases[] = {{16, "MinPad2Trace", false},     {12, "MinPadRing", false},      {7, "ToolCount", true},
                 {20, "MinMaskRing", false},      {23, "MinThermalRing", false},  {21, "LegendOnPTH", true},
                 {22, "LegendOnNPTH", true},      {13, "MinDrill2Drill", false},  {14, "MinNPTH2Copper", false},
                 {27, "CopperSliverCount", true}, {24, "MissingHoleCount", true}, {2, "MinAirGap", false}};
    for (const Case& c : cases) {
        std::unique_ptr<CAnalysisError> e(CreateAnalysisError(c.type));
        // The factory returns the base type, so the cast also proves that these type numbers
        // create data results and not ordinary errors.
        auto* d = dynamic_cast<CAnalysisData*>(e.get());
        ASSERT_NE(d, nullptr) << c.type;
        EXPECT_EQ(d->GetReportKey(), c.key) << c.type;
        EXPECT_EQ(d->IsCountValue(), c.count) << c.type;
        EXPECT_FALSE(d->IsTrueError());
        EXPECT_FALSE(d->CanHighlight());
        // These results have no display form through FormatData; their readable text comes from
        // GetDescription.
        EXPECT_EQ(d->FormatData(false), "Not implemented.");
    }
}

TEST_F(DataResultTest, DataTextsReadAndWrite)
{
    // The third field is what a fresh object writes after reading the text. An empty string there
    // means that nothing was read or that nothing can be written; type 5 has no empty form and
    // falls back to four zeros.
    struct Case {
        int type;
        const char* text;
        std::string back;
    } cases[] = {
        {2, "1a:4f60, 1b:ffffffff", "1a:4f60, 1b:ffffffff"},
        {26, "1a:12,1b:0", "1a:12, 1b:0"},
        {2, "1a:4f60, 1b:5, ", "1a:4f60, 1b:5"},  // two pairs, a comma and a blank
        {26, "1a:-3", "1a:-3"},
        {2, "1a:4f60, junk", ""},  // a piece that does not read changes nothing
        {2, "1a", ""},
        {2, "123456789ab:1", ""},
        {4, "6", "6"},
        {5, "0 0 186a0 30d40", "0, 0, 186a0, 30d40"},  // the older form still reads
        {5, "0, 0, 186a0, 30d40", "0, 0, 186a0, 30d40"},
        {5, "0 0 1", "0, 0, 0, 0"},
        {6, "1a:T1=20, 1a:T2=5, 1b:T3=7", ""},  // no layer has these ids: nothing is written
        {7, "1a:4,1a:T1=4", "1a:4"},  // the size count writes its pairs only
        {6, "1a:T1", ""},
        {6, "1a:T1=5 x", ""},
        {6, "1a:T=5", ""},
        {11, "3 4 2, 5 6 1", "3 4 2, 5 6 1"},
        {11, "3 4", ""},
        {11, "3 4 2 7", ""},
    };
    for (const Case& c : cases) {
        // A new object per case keeps a rejected text from showing the values of the case before
        // it.
        std::unique_ptr<CAnalysisError> e(CreateAnalysisError(c.type));
        e->ReadData(c.text);
        EXPECT_EQ(e->FormatData(true), c.back) << c.type << " " << c.text;
    }
    CDataBoardSize board;
    // The extents are hex: 186a0 is 100000 and 30d40 is 200000, which gives the width and height
    // below.
    board.ReadData("0 0 186a0 30d40");
    EXPECT_EQ(board.GetDescription(0),
              "Size: " + FormatCoord(100000) + " X " + FormatCoord(200000) + "\nExtents: " + FormatCoord(0) + "," +
                  FormatCoord(0) + " - " + FormatCoord(100000) + "," + FormatCoord(200000));
    // Extents from a file can lie further apart than an int holds.
    board.ReadData("80000000 0 7fffffff 1");
    // 80000000 reads as -2147483648 and 7fffffff as 2147483647, so the width is 4294967295 and has
    // to be computed in floating point. The 6 is the length of "Size: ", which limits the
    // comparison to the width.
    EXPECT_EQ(board.GetDescription(0).substr(0, 6 + FormatDbLength(4294967295.0).size()),
              "Size: " + FormatDbLength(4294967295.0));
    EXPECT_NE(board.GetReportValue(0).find("$BoardSize " + FormatDbLength(4294967295.0) + ", " + FormatCoord(1)),
              std::string::npos);
}

TEST_F(DataResultTest, ViaResultsNameTheirLayerSets)
{
    CLayerSetList* sets = m_table->GetLayerSets();
    CLayerSet* span = sets->Create(LSK_DRILL, "Span1");
    // The ids are set by hand so that the list read from the names can be compared with known
    // values.
    span->id = 0x31;
    // Layer 3 is added before layer 0, yet the description says "Layers 1-4": the range runs from
    // lowest to highest, counted from 1, whatever the order of adding.
    for (int n : {3, 0})
        span->AddLayer(n);
    CLayerSet* inner = sets->Create(LSK_DRILL, "Span2");
    inner->id = 0x32;
    for (int n : {1, 2})
        inner->AddLayer(n);

    CDataVias vias(9);
    vias.ReadData("\"Span1\", \"Gone\", \"Span2\"");  // a set that is not there is left out
    EXPECT_EQ(vias.layerSetIds, (std::vector<uint32_t>{0x31, 0x32}));
    EXPECT_EQ(vias.FormatData(true), "\"Span1\", \"Span2\"");
    EXPECT_EQ(vias.GetDescription(0), "Layers 1-4\nLayers 2-3\n");
    // A name without quotes, one with no closing quote and one with trailing text are all refused,
    // and the two sets read earlier stay.
    for (const char* bad : {"Span1", "\"Span1", "\"Span1\" x"}) {
        vias.ReadData(bad);
        EXPECT_EQ(vias.layerSetIds.size(), 2u) << bad;
    }
    // Names are looked up when text is produced, so a set removed after reading drops out of the
    // written form and the description alike.
    sets->Remove(inner);
    EXPECT_EQ(vias.FormatData(true), "\"Span1\"");
    EXPECT_EQ(vias.GetDescription(0), "Layers 1-4\n");

    EXPECT_EQ(CStackedBlindBuriedVias().GetDescription(0), "No data available to analyze.");
}

// The stacked drills' entries name NC layers by their layer ids, as the run stores them; a set's id
// is no layer's.
TEST_F(DataResultTest, StackedDrillsNameTheirLayers)
{
    Layer(0)->SetLyrName("blind");
    Layer(2)->SetLyrName("buried");
    // This set contains layer 0 but has an id no layer uses. An entry that names the set's id must
    // come out as invalid and must not resolve to the set's layers.
    CLayerSet* span = m_table->GetLayerSets()->Create(LSK_DRILL, "Span1");
    span->id = 0x7fff0031;
    span->AddLayer(0);
    CStackedBlindBuriedVias stacked;
    char text[80];
    // An entry is two layer ids in hex followed by the number of drills stacked on them.
    std::snprintf(text, sizeof text, "%x %x 5, %x 7fff0031 1", Layer(0)->ID, Layer(2)->ID, Layer(2)->ID);
    stacked.ReadData(text);
    ASSERT_EQ(stacked.stacked.size(), 2u);
    EXPECT_EQ(stacked.stacked[0].firstLayer, Layer(0)->ID);
    // The unresolved id is written back unchanged, unlike a hole count, which stops writing at a
    // layer that is gone.
    EXPECT_EQ(stacked.FormatData(true), text);
    EXPECT_EQ(stacked.GetDescription(0), "5 stacked drills on layers:\nL1:blind\nL3:buried\n"
                                         "1 stacked drills on layers:\nL3:buried\n<Invalid Layer Id!>\n");
}

TEST_F(DataResultTest, HoleCountsByLayerAndTool)
{
    Layer(0)->SetLyrName("drill");
    const int32_t id = static_cast<int32_t>(Layer(0)->ID);
    CDataHoleCount holes;
    // An entry holds the layer number, the layer id and pairs of tool number and hole count: tool
    // 1 drilled 20 holes, tool 2 drilled 5.
    holes.holes = {{0, id, {{1, 20}, {2, 5}}}};
    EXPECT_EQ(holes.GetDescription(0).substr(0, 8), "L1:drill");
    EXPECT_NE(holes.GetDescription(0).find(" - 20\n"), std::string::npos);
    EXPECT_EQ(holes.GetReportValue(id), "\tTool\t1,\t20\n\tTool\t2,\t5\n");
    // The report is asked for by layer id; an id without an entry gives an empty string.
    EXPECT_EQ(holes.GetReportValue(id + 1), "");
    // The copy is taken before the drops below, so it shows at the end whether it shares entries
    // with its source.
    std::unique_ptr<CAnalysisError> copy(holes.Clone());
    EXPECT_FALSE(holes.DropLayer(Layer(1)));
    EXPECT_TRUE(holes.DropLayer(Layer(0)));
    EXPECT_TRUE(holes.holes.empty());
    EXPECT_EQ(holes.GetDescription(0), "No data available to analyze.");

    CDataHoleCount gone;
    gone.holes = {{0, 0x7fff0000, {{1, 1}}}};
    EXPECT_EQ(gone.GetDescription(0), "Layer not found. (ID=7fff0000)\n");

    ASSERT_EQ(static_cast<CDataHoleCount*>(copy.get())->holes.size(), 1u);  // the copy keeps its own
    EXPECT_EQ(static_cast<CDataHoleCount*>(copy.get())->holes[0].tools.size(), 2u);
}

TEST_F(DataResultTest, HoleCountFileForm)
{
    // The file form is the layer id in hex, the number of tools, then tool:count pairs, repeated
    // for the next layer.
    const unsigned a = Layer(0)->ID, b = Layer(1)->ID;
    char text[128];
    std::snprintf(text, sizeof text, "%x, 2, 1:20, 2:5, %x, 1, 3:7", a, b);
    const std::string both = text;
    std::snprintf(text, sizeof text, "%x, 2, 1:20, 2:5", a);
    const std::string firstOnly = text;
    // The older form repeats the layer id for every tool, so reading has to gather the first two
    // tokens into one entry for layer a.
    std::snprintf(text, sizeof text, "%x:T1=20, %x:T2=5, %x:T3=7", a, a, b);
    const std::string older = text;
    std::snprintf(text, sizeof text, "%x, 9, 1:20, 2:5", a);
    const std::string tooMany = text;
    std::snprintf(text, sizeof text, "%x, 1, 1:20, 7fff0000, 1, 3:7", a);
    const std::string gone = text;
    // The entries field counts what was read, which can exceed what is written: the last case
    // reads two layers but writes only the one that still exists.
    struct Case {
        std::string text;
        std::string back;
        size_t entries;
    } cases[] = {
        {both, both, 2},
        {both + ", ", both, 2},
        {older, both, 2},  // what the program wrote so far
        {tooMany, firstOnly, 1},  // the count from the file, but only the tokens present
        {gone, firstOnly.substr(0, firstOnly.find(',')) + ", 1, 1:20", 2},  // writing stops at a gone layer
    };
    for (const Case& c : cases) {
        CDataHoleCount holes;
        holes.ReadData(c.text.c_str());
        EXPECT_EQ(holes.holes.size(), c.entries) << c.text;
        EXPECT_EQ(holes.FormatData(true), c.back) << c.text;
    }
    CDataHoleCount holes;
    holes.ReadData(both.c_str());
    ASSERT_EQ(holes.holes.size(), 2u);
    EXPECT_EQ(holes.holes[1].value, 1);  // the layer number from its id
    EXPECT_EQ(holes.holes[1].tools, (std::vector<tagINDEXVALUEPAIR>{{3, 7}}));
    // A layer that cannot be found gets number -1 but keeps its id, so the description can still
    // name it.
    holes.ReadData(gone.c_str());
    EXPECT_EQ(holes.holes[1].value, -1);
    EXPECT_EQ(holes.holes[1].layerId, 0x7fff0000);
    // Broken texts change nothing.
    for (const char* bad : {"1a", "1a, x, 1:2", "1a, 1, 1-2", "1a, -1", "zz, 1, 1:2", "1a, 1, 1:2 junk"}) {
        // All these texts go into the same object, so the two entries from the last good read must
        // survive each refusal.
        holes.ReadData(bad);
        EXPECT_EQ(holes.holes.size(), 2u) << bad;
    }
}

TEST_F(DataResultTest, CopiesTakeTheWholeRootAndTheirFields)
{
    // This class adds a second list to the inherited pairs, so a copy has to carry the base
    // fields, the error id and its own list.
    CDataMinPad2Pad source;
    source.pairs = {{1, 2}};
    source.secondPairs = {{3, 4}};
    source.SetId(9);
    std::unique_ptr<CAnalysisError> copy(source.Clone());
    auto* c = dynamic_cast<CDataMinPad2Pad*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->pairs, source.pairs);
    EXPECT_EQ(c->secondPairs, source.secondPairs);
    EXPECT_EQ(c->GetId(), 9);
}

TEST(NetlistSettings, NewRecordDefaults)
{
    tagNETLIST_SETTINGS s;
    EXPECT_TRUE(s.OutFile.empty());
    // Bytes are numbered from 1, so entry 9 of the array is byte 10. Bytes 10, 12, 13, 18, 20 and
    // 21 start at 1, and a number outside 1 to 24 reads as 0.
    const int expected[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0};
    for (int byte = 1; byte <= 24; ++byte)
        EXPECT_EQ(s.Option(byte), expected[byte - 1]) << byte;
    EXPECT_EQ(s.Option(0), 0);
    EXPECT_EQ(s.Option(25), 0);
    // The second argument selects millimetres. One inch is 2540000 units, so 0.010 inch is 25400,
    // while 0.1 mm is 10000.
    EXPECT_EQ(s.Size1, ToDbUnits(0.010, false, 0));
    EXPECT_EQ(s.Size2, ToDbUnits(0.025, false, 0));
    EXPECT_EQ(s.Size3, ToDbUnits(0.1, true, 0));
    EXPECT_EQ(s.Size1, 25400);
    EXPECT_EQ(s.Size2, 63500);
    EXPECT_EQ(s.Size3, 10000);
    EXPECT_EQ(s.Count1, 16);
    EXPECT_EQ(s.Word, 9);
    EXPECT_EQ(s.Mode, 1);
}

}  // namespace
