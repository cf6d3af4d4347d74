// The Compare Layers and Layer Compare dialogs' models: default and typed layers, what OK refuses,
// the list's rows, what Run, Close and Cancel keep, and the design-compare mode's layer map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/DesignCompareLayerMap.h"
#include "analysis/LayerCompare.h"
#include "analysis/LayerCompareDialogs.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "platform/UiPort.h"

namespace {

// Adds a second design beside the one AnalysisTest sets up, for the design-compare modes. The
// context is built on a plain pointer to the table, and the table on one to the apertures, so they
// must go in the reverse order: TearDown releases the context and then the table, and the
// apertures follow with the fixture.
class LayerCompareDialogTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        m_otherApertures = std::make_unique<CApertureList>(false);
        m_otherTable = std::make_unique<CLayerTable>(m_otherApertures.get());
        m_otherTable->Reset(0);
        m_otherTable->InitAllLayers(false);
        m_other = std::make_unique<CDesignCompareContext>(m_otherTable.get(), "/work/boards/rev-b.pdx");
    }
    void TearDown() override
    {
        m_other.reset();
        m_otherTable.reset();
        AnalysisTest::TearDown();
    }
    // A layer of the current design with data, its type and name.
    void Data(int n, int type = LT_INNER, const char* name = "")
    {
        Flash(n, 0, 0);
        Layer(n)->SetType(type, false);
        Layer(n)->SetLyrName(name);
    }
    // Gives a layer of the other design data, a type and a name. A failing assertion here leaves
    // only this helper, and the calling test goes on.
    void OtherData(int n, int type = LT_INNER, const char* name = "")
    {
        CLayer* l = m_otherTable->GetLayer(n);
        ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        l->SetType(type, false);
        l->SetLyrName(name);
    }
    // A reference into the design's settings: the dialogs start from these values and OK writes
    // them, so an assignment in a test changes what the next dialog shows.
    static tagLayerCompareType& Settings() { return GetDesignEnv().LayerCompare; }
    // Text of the latest message box, or an empty string when none was shown.
    static std::string LastMessage()
    {
        const auto boxes = HeadlessUiPort().Messages();
        return boxes.empty() ? std::string() : boxes.back().request.text;
    }

    std::unique_ptr<CApertureList> m_otherApertures;
    std::unique_ptr<CLayerTable> m_otherTable;
    std::unique_ptr<CDesignCompareContext> m_other;
};

TEST_F(LayerCompareDialogTest, PairDialogStartsFromTheSettingsAndTheDefaultLayer)
{
    // Layers in active and data count from 0, while the dialog's texts count from 1. In the first
    // row layer 3 is current and has data, so the text is "4". In the second, layer 2 is current
    // but empty, and layer 1, the first with data, gives "2".
    struct Case {
        int active;
        std::vector<int> data;
        const char* source;
    };
    const Case cases[] = {
        {3, {1, 3}, "4"},  // the current layer with data
        {2, {1, 3}, "2"},  // else the first layer with data
        {2, {}, "1"},      // else layer 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The rows share one layer table, so data from the row before must go first, or it would
        // decide the default.
        for (int n = 0; n < 5; ++n)
            Layer(n)->Clear(true);
        for (int n : c.data)
            Data(n);
        GetDesignEnv().ActiveLayer = c.active;
        // With -1 there is no stored layer, and the dialog has to work out its default.
        Settings().Layer1 = -1;
        Settings().Layer2 = -1;
        CCmpLyrsDlg dlg("Compare Layers", nullptr);
        EXPECT_EQ(dlg.sourceText, c.source);
        EXPECT_EQ(dlg.comparisonText, "None");
        EXPECT_EQ(dlg.toleranceText, FormatCoord(Settings().Tolerance));
        EXPECT_EQ(dlg.maxErrorsText, std::to_string(Settings().Value));
    }
    // Stored layers win over the default. Layer 6 has no data and is still shown as "7", so the
    // numbers from the settings are not tested for data when the dialog opens.
    Settings().Layer1 = 6;
    Settings().Layer2 = 2;
    CCmpLyrsDlg dlg("Compare Layers", nullptr);
    EXPECT_EQ(dlg.sourceText, "7");
    EXPECT_EQ(dlg.comparisonText, "3");
}

TEST_F(LayerCompareDialogTest, PairDialogTakesTypedAndPickedLayers)
{
    Data(1);
    Data(4);
    CCmpLyrsDlg dlg("Compare Layers", nullptr);
    // Typed numbers count from 1: "5" is layer 4, which has data, and "3" is layer 2, which has
    // none. The last row does not fit a 32-bit int and must end in the fallback like plain text,
    // not wrap round to some layer.
    struct Case {
        const char* typed;
        const char* source;
        const char* comparison;
    };
    // A source that is no layer with data falls back to the default; a comparison to "None".
    const Case cases[] = {{"5", "5", "5"}, {"3", "2", "None"}, {"abc", "2", "None"}, {"99999999999", "2", "None"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg.sourceText = c.typed;
        dlg.SourceEdited();
        EXPECT_EQ(dlg.sourceText, c.source);
        dlg.comparisonText = c.typed;
        dlg.ComparisonEdited();
        EXPECT_EQ(dlg.comparisonText, c.comparison);
    }
    // Picks count from 1 like the texts, so 5 means layer 4. In the comparison list 0 is "None".
    dlg.SourcePicked(5);
    EXPECT_EQ(dlg.SourceLayer(), 4);
    dlg.ComparisonPicked(2);
    EXPECT_EQ(dlg.ComparisonLayer(), 1);
    dlg.ComparisonPicked(0);
    EXPECT_EQ(dlg.comparisonText, "None");
    EXPECT_EQ(dlg.SourcePickMask(), 0x2ffffd1u);
}

TEST_F(LayerCompareDialogTest, SpinStaysWithinItsRangeWhileTheEditTakesMore)
{
    CCmpLyrsDlg dlg("Compare Layers", nullptr);
    dlg.maxErrorsText = "5000";
    dlg.MaxErrorsEdited();
    EXPECT_EQ(dlg.MaxErrors(), 5000);
    // The spin stops at its upper end of 1000 while MaxErrors still gives 5000: the text holds the
    // value and the spin only mirrors it. Moving the spin writes the text, and a negative text
    // puts the spin at 0.
    EXPECT_EQ(dlg.SpinPosition(), 1000);
    dlg.SpinMoved(12);
    EXPECT_EQ(dlg.maxErrorsText, "12");
    dlg.maxErrorsText = "-3";
    dlg.MaxErrorsEdited();
    EXPECT_EQ(dlg.SpinPosition(), 0);
}

TEST_F(LayerCompareDialogTest, PairDialogOkRefusesMissingAndEqualLayersAndWritesTheSettings)
{
    Data(0);
    Data(1);
    // Layer 0 is current and has data, so the source starts as "1" with no comparison layer, which
    // leads to the first refusal.
    GetDesignEnv().ActiveLayer = 0;
    CCmpLyrsDlg dlg("Compare Layers", nullptr);
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(LastMessage(), "A comparison layer must be specified!");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Compare Layers");

    // Pick 1 is layer 0, the same as the source.
    dlg.ComparisonPicked(1);
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(LastMessage(), "Please select two different layers to compare!");

    // Picks 1 and 2 reach the settings as layers 0 and 1. The tolerance goes in as text and comes
    // out in database units.
    dlg.ComparisonPicked(2);
    dlg.toleranceText = FormatCoord(2540);
    dlg.maxErrorsText = "7";
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(Settings().Layer1, 0);
    EXPECT_EQ(Settings().Layer2, 1);
    EXPECT_EQ(Settings().Value, 7);
    EXPECT_EQ(Settings().Tolerance, 2540);

    // In design compare the same number names a layer of the other design: allowed.
    OtherData(0);
    CCmpLyrsDlg design("Add Entry", m_other.get());
    design.SourcePicked(1);
    design.ComparisonPicked(1);
    EXPECT_TRUE(design.OnOK());
}

TEST_F(LayerCompareDialogTest, DesignComparePairOffersAllWithData)
{
    Data(0);
    OtherData(2);
    CCmpLyrsDlg dlg("Add Entry", m_other.get());
    EXPECT_EQ(dlg.SourcePickMask(), 0x2ffffd0u);
    // With another design at hand, "0" is a valid source. It is spelled out in the edit and read
    // as layer -1, and the comparison layer is disabled because a single one has no meaning for
    // all layers together.
    dlg.sourceText = "0";
    dlg.SourceEdited();
    EXPECT_EQ(dlg.sourceText, "0 All With Data");
    EXPECT_EQ(dlg.SourceLayer(), -1);
    EXPECT_FALSE(dlg.ComparisonEnabled());
    dlg.SourcePicked(1);
    EXPECT_TRUE(dlg.ComparisonEnabled());
    EXPECT_EQ(dlg.sourceText, "1");
    // The comparison layer is one of the other design's.
    dlg.comparisonText = "1";
    // Layer 0 has data here but not in the other design, so "1" is refused. "3" is layer 2, the
    // only one with data over there.
    dlg.ComparisonEdited();
    EXPECT_EQ(dlg.comparisonText, "None");
    dlg.comparisonText = "3";
    dlg.ComparisonEdited();
    EXPECT_EQ(dlg.ComparisonLayer(), 2);
    dlg.SourcePicked(0);
    EXPECT_EQ(dlg.sourceText, "0 All With Data");
    EXPECT_FALSE(dlg.ComparisonEnabled());
}

TEST_F(LayerCompareDialogTest, ListDialogModesShowTheirTitlesAndControls)
{
    // The pointer chooses the mode: null compares layers within the current design, a context
    // compares with another design. Without a context there is nothing to map to, so MakeMapDialog
    // returns null.
    CCompareMultipleLayersDialog layers(nullptr);
    EXPECT_EQ(layers.Title(), "Layer Compare");
    EXPECT_EQ(layers.LayersLabel(), "Layers to Compare");
    EXPECT_EQ(layers.ColumnTitles(),
              (std::vector<std::string>{"Source Layer", "Comparison Layer", "Tolerance", "Maximum Errors"}));
    EXPECT_TRUE(layers.ShowsOptions());
    EXPECT_FALSE(layers.ShowsMapLayers());
    EXPECT_EQ(layers.MakeMapDialog(), nullptr);

    CCompareMultipleLayersDialog design(m_other.get());
    // The title uses the file name without its folders. The layer map's label also drops the
    // extension.
    EXPECT_EQ(design.Title(), "Design Compare - rev-b.pdx");
    EXPECT_EQ(design.LayersLabel(), "Inter-Design Layers to Compare");
    EXPECT_EQ(design.ColumnTitles(),
              (std::vector<std::string>{"Internal Layer", "External Layer", "Tolerance", "Maximum Errors"}));
    EXPECT_FALSE(design.ShowsOptions());
    EXPECT_TRUE(design.ShowsMapLayers());
}

TEST_F(LayerCompareDialogTest, RowsShowOnlyEntriesNamingLayersOfTheirDesigns)
{
    Data(0, LT_TOP, "top");
    Data(1, LT_INNER, "in1");
    // As the settings hold them: a missing value reads -1.
    ProfilePutInt("Layer Compare", "Entries", 3);
    // Entry keys count from 1, but the layer numbers stored under them count from 0. Entry 1 is
    // complete, entry 2 has no comparison layer and so reads -1, and entry 3 names a source beyond
    // the table. All three are loaded, and only the first becomes a row.
    ProfilePutInt("Layer Compare", "Source Layer1", 0);
    ProfilePutInt("Layer Compare", "Comparison Layer1", 1);
    ProfilePutInt("Layer Compare", "Tolerance1", 2540);
    ProfilePutInt("Layer Compare", "Maximum Errors1", 50);
    ProfilePutInt("Layer Compare", "Source Layer2", 1);
    ProfilePutInt("Layer Compare", "Source Layer3", 100000);
    ProfilePutInt("Layer Compare", "Comparison Layer3", 0);
    CCompareMultipleLayersDialog dlg(nullptr);
    ASSERT_EQ(dlg.Entries().size(), 3u);
    const std::vector<tagCOMPAREROW> rows = dlg.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].texts[0], "1 top");
    EXPECT_EQ(rows[0].texts[1], "2 in1");
    EXPECT_EQ(rows[0].texts[2], FormatCoord(2540));
    EXPECT_EQ(rows[0].texts[3], "50");
    // Rows are the shown ones: deleting row 0 removes that entry, not the first stored one.
    dlg.DeleteRow(0);
    EXPECT_EQ(dlg.Entries().size(), 2u);
    EXPECT_TRUE(dlg.Rows().empty());
    // No row is left, so index 0 names nothing, and the two hidden entries must stay.
    dlg.DeleteRow(0);
    EXPECT_EQ(dlg.Entries().size(), 2u);
}

TEST_F(LayerCompareDialogTest, CloseKeepsEntriesAndOptionsCancelForgets)
{
    Data(0);
    Data(1);
    Settings() = tagLayerCompareType();
    Settings().Layer1 = 0;
    Settings().Layer2 = 1;
    {
        // Each dialog lives in its own block, so it is gone before the next one reads what was
        // kept. Going out of scope without Close or Run is how the tests cancel.
        CCompareMultipleLayersDialog dlg(nullptr);
        dlg.AddFromSettings();
        dlg.SetWindow(true);
        dlg.Close();
    }
    {
        CCompareMultipleLayersDialog dlg(nullptr);
        ASSERT_EQ(dlg.Rows().size(), 1u);
        EXPECT_TRUE(dlg.WindowOption());
        dlg.AddFromSettings();
        // The two options exclude each other: setting one clears the other, in both directions.
        // The window option was on here because the first dialog kept it.
        dlg.SetSelectGroup(true);
        EXPECT_FALSE(dlg.WindowOption());
        dlg.SetWindow(true);
        EXPECT_FALSE(dlg.SelectGroupOption());
        // Cancel: nothing is kept.
    }
    CCompareMultipleLayersDialog dlg(nullptr);
    EXPECT_EQ(dlg.Rows().size(), 1u);
    EXPECT_TRUE(dlg.WindowOption());
    dlg.Empty();
    dlg.SetWindow(false);
    // Run keeps the state as Close does, so the next dialog finds the emptied list and the cleared
    // option.
    dlg.Run();
    CCompareMultipleLayersDialog after(nullptr);
    EXPECT_TRUE(after.Entries().empty());
    EXPECT_FALSE(after.WindowOption());
    // Design-compare mode shows no options, whatever was kept.
    LayerCompareOptions().window = true;
    // The option was just set in the kept ones, so a false answer can only come from the mode.
    EXPECT_FALSE(CCompareMultipleLayersDialog(m_other.get()).WindowOption());
}

TEST_F(LayerCompareDialogTest, EditTakesTheRowsEntryThroughTheSettings)
{
    Data(0);
    Data(1);
    Data(2);
    CCompareMultipleLayersDialog dlg(nullptr);
    dlg.Entries() = {{0, 1, 100, 5}, {1, 2, 200, 6}};
    // There are two rows, so row 5 gives no dialog.
    EXPECT_EQ(dlg.MakeEditDialog(5), nullptr);
    // The settings carry the entry both ways. The pair dialog opens with entry 1, whose layers 1
    // and 2 read "2" and "3"; its OK writes the settings, and EditFromSettings copies them back
    // into the row. Calling that without a successful OK would store whatever the settings hold.
    std::unique_ptr<CCmpLyrsDlg> pair = dlg.MakeEditDialog(1);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->Title(), "Edit Entry");
    EXPECT_EQ(pair->sourceText, "2");
    EXPECT_EQ(pair->comparisonText, "3");
    pair->ComparisonPicked(1);
    pair->maxErrorsText = "9";
    ASSERT_TRUE(pair->OnOK());
    dlg.EditFromSettings(1);
    // Pick 1 became layer 0. The tolerance passed through its text in the dialog, so the expected
    // value is the one the dialog reads from it.
    EXPECT_EQ(dlg.Entries()[1], (CLayerComparisonEntry{1, 0, pair->ToleranceDb(), 9}));
    EXPECT_EQ(dlg.Entries()[0], (CLayerComparisonEntry{0, 1, 100, 5}));
    EXPECT_EQ(dlg.MakeAddDialog()->Title(), "Add Entry");
}

TEST_F(LayerCompareDialogTest, AllWithDataReplacesTheEntriesByEveryLayerWithData)
{
    Data(0);
    Data(3);
    OtherData(0);
    OtherData(3);
    CCompareMultipleLayersDialog dlg(m_other.get());
    // This entry must be gone at the end: adding all layers replaces the list and does not append
    // to it.
    dlg.Entries() = {{1, 1, 0, 0}};
    std::unique_ptr<CCmpLyrsDlg> pair = dlg.MakeAddDialog();
    pair->sourceText = "0";
    pair->SourceEdited();
    pair->maxErrorsText = "20";
    // No comparison layer is needed: every layer is paired with its namesake.
    ASSERT_EQ(pair->ComparisonLayer(), -1);
    ASSERT_TRUE(pair->OnOK());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // Has to follow OnOK, which puts the choice of all layers, the tolerance and the 20 errors
    // into the settings. Layers 0 and 3 have data in both designs, so they give the pairs 0-0 and
    // 3-3.
    dlg.AddFromSettings();
    const int tol = Settings().Tolerance;
    EXPECT_EQ(dlg.Entries(), (CLayerComparisonEntries{{0, 0, tol, 20}, {3, 3, tol, 20}}));
    EXPECT_EQ(dlg.Rows().size(), 2u);
}

TEST_F(LayerCompareDialogTest, CompareWithoutItsCoreSaysItIsNotAvailable)
{
    // The log may already hold lines, so only those added after this count are looked at.
    const size_t before = LogEntryCount();
    GetDesignEnv().MacroRunning = 1;
    RunLayerCompareEntries({{0, 1, 0, 10}}, false, false, nullptr);
    // Put back before the checks, because a failing ASSERT would leave the test with the flag
    // still set.
    GetDesignEnv().MacroRunning = 0;
    std::vector<std::string> lines;
    for (size_t i = before; i < LogEntryCount(); ++i)
        lines.push_back(LogEntries()[i].text);
    ASSERT_EQ(lines.size(), 3u);
    // Only the beginning is compared; what follows the bracket is left open.
    EXPECT_EQ(lines[0].rfind("Begin Layer Compare - (", 0), 0u);
    EXPECT_EQ(lines[1], "Layer Compare is not available in this version.");
    EXPECT_EQ(lines[2].rfind("End Layer Compare - (", 0), 0u);
    EXPECT_FALSE(RunDesignCompare(nullptr, nullptr));
}

// ---------------------------------------------------------------------------------------------
// the layer map

class LayerMapTest : public LayerCompareDialogTest {
protected:
    static std::vector<std::string> ListTexts(const CDesignCompareLayerMapDialog& d)
    {
        std::vector<std::string> out;
        for (const tagMAPLAYERITEM& i : d.List())
            out.push_back(i.text);
        return out;
    }
    // Each root's text and its child's ("-" without).
    static std::vector<std::string> Pairs(const CDesignCompareLayerMapDialog& d)
    {
        std::vector<std::string> out;
        for (const tagMAPLAYERROOT& r : d.Roots())
            out.push_back(r.item.text + " > " + (r.children.empty() ? "-" : r.children.front().text));
        return out;
    }
};

TEST_F(LayerMapTest, OpensWithTheEntriesMappedAndTheRestListed)
{
    Data(0, LT_TOP, "top");
    Data(2, LT_INNER, "in");
    OtherData(0, LT_TOP, "TOP");
    OtherData(1, LT_INNER, "in");
    OtherData(4, LT_BOTTOM, "bot");
    // Numbers count from 0. Source 2 takes its first entry, external layer 1, which reads "3 in >
    // 2 in". Source 0 names external layer 3, which has no data, so it stays without a partner.
    // External layers 1 and 0 are both named by entries and therefore not listed, which leaves
    // layer 4, "5 bot".
    CLayerComparisonEntries entries = {{2, 1, 5, 5}, {2, 0, 5, 5}, {0, 3, 5, 5}};
    CDesignCompareLayerMapDialog map(*m_other, entries);
    EXPECT_EQ(map.ExternalLabel(), "External Layers (rev-b)");
    // The first entry of a source counts; an entry's empty external layer maps nothing.
    EXPECT_EQ(Pairs(map), (std::vector<std::string>{"1 top > -", "3 in > 2 in"}));
    // Comparison layers of any entry are not listed.
    EXPECT_EQ(ListTexts(map), (std::vector<std::string>{"5 bot"}));
    // A root that has a child opens expanded.
    EXPECT_TRUE(map.Roots()[1].expanded);
}

TEST_F(LayerMapTest, DropOnAMappedLayerReturnsTheOldOneInNumberOrder)
{
    Data(0);
    for (int n : {0, 2, 5, 7})
        OtherData(n);
    CLayerComparisonEntries entries;
    CDesignCompareLayerMapDialog map(*m_other, entries);
    ASSERT_EQ(ListTexts(map).size(), 4u);
    // The arguments are a position in the list and a root, not layer numbers. The list holds
    // layers 0, 2, 5 and 7, so position 2 is layer 5. A mapped layer leaves the list, which shifts
    // the positions behind it.
    ASSERT_TRUE(map.DropOnRoot(2, 0));  // layer 6
    EXPECT_EQ(map.SelectedRoot(), 0);
    ASSERT_TRUE(map.DropOnRoot(0, 0));  // layer 1 replaces it
    // Layer 5 came back between 2 and 7, at its place by number and not at the end.
    EXPECT_EQ(ListTexts(map), (std::vector<std::string>{"3 <unnamed>", "6 <unnamed>", "8 <unnamed>"}));
    EXPECT_EQ(map.Roots()[0].children.front().layer, 0);
    // The list has three layers and there is one root, so position 3 and root 1 are both just out
    // of range; such a drop is refused.
    EXPECT_FALSE(map.DropOnRoot(3, 0));
    EXPECT_FALSE(map.DropOnRoot(0, 1));
    ASSERT_TRUE(map.DropBack(0));
    EXPECT_EQ(ListTexts(map).front(), "1 <unnamed>");
    // The child went back with the call before, so there is nothing left to return.
    EXPECT_FALSE(map.DropBack(0));
}

TEST_F(LayerMapTest, AutoMapPairsByTypeOrderAndName)
{
    Data(0, LT_TOP, "top");
    Data(1, LT_INNER, "a");
    Data(2, LT_INNER, "b");
    Data(3, LT_INNER, "signal");
    Data(4, LT_UNDEFINED, "notes");
    Data(5, LT_UNDEFINED, "other");
    OtherData(0, LT_INNER, "x");       // first external inner: first internal inner
    OtherData(1, LT_INNER, "y");       // second: second
    OtherData(2, LT_INNER, "SIGNAL");  // a same name wins at any place
    OtherData(3, LT_SILK_TOP, "silk");  // no internal layer of its type: stays
    OtherData(4, LT_UNDEFINED, "Notes");  // "Other" layers only by name
    OtherData(5, LT_UNDEFINED, "misc");
    CLayerComparisonEntries entries;
    CDesignCompareLayerMapDialog map(*m_other, entries);
    map.AutoMap();
    // Names match regardless of case, as "notes" and "Notes" show. "1 top" stays alone because the
    // other design has no top layer, and "other" and "misc" are not paired although they are the
    // last two of their type.
    EXPECT_EQ(Pairs(map), (std::vector<std::string>{"1 top > -", "2 a > 1 x", "3 b > 2 y", "4 signal > 3 SIGNAL",
                                                    "5 notes > 5 Notes", "6 other > -"}));
    EXPECT_EQ(ListTexts(map), (std::vector<std::string>{"4 silk", "6 misc"}));

    map.Clear();
    // All six external layers are back, the mapped ones included.
    EXPECT_EQ(ListTexts(map).size(), 6u);
    for (const tagMAPLAYERROOT& r : map.Roots())
        EXPECT_TRUE(r.children.empty());
}

TEST_F(LayerMapTest, OkGivesEveryPairTheCompareSettingsCancelLeavesTheEntries)
{
    Data(0);
    Data(1);
    OtherData(0);
    OtherData(1);
    Settings().Tolerance = 777;
    Settings().Value = 33;
    CLayerComparisonEntries entries = {{0, 0, 1, 1}};
    {
        CDesignCompareLayerMapDialog map(*m_other, entries);
        // Layer 0 is mapped by the entry and not listed, so position 0 is external layer 1.
        ASSERT_TRUE(map.DropOnRoot(0, 1));
        // Cancel: the dialog goes without OK.
    }
    EXPECT_EQ(entries, (CLayerComparisonEntries{{0, 0, 1, 1}}));
    CDesignCompareLayerMapDialog map(*m_other, entries);
    ASSERT_TRUE(map.DropOnRoot(0, 1));
    map.OnOK();
    // OK rebuilds the entries from the map with the current settings, so the pair that was there
    // before loses its own tolerance and error count of 1 as well.
    EXPECT_EQ(entries, (CLayerComparisonEntries{{0, 0, 777, 33}, {1, 1, 777, 33}}));
}

}  // namespace
