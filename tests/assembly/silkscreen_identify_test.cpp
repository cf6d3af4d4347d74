// The silkscreen designators a run offers: which texts are designators, the order, the groups of
// equal ones reported instead of offered, and the settings of the run's dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PartDesignFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/FlashIndex.h"
#include "model/GerberItems.h"
#include "assembly/identify/SilkscreenIdentify.h"
#include "model/ItemStore.h"
#include "model/TextItem.h"
#include "platform/Settings.h"

namespace {

// The result is the number of leading letters, or 0 when the text as a whole is no designator. U5A
// gives 1 because letters may follow the digits, while C1A2 gives 0 because digits may not come
// again after them. A bare R or a bare 12 lacks one of the two needed parts.
TEST(RefDesPrefixLength, LettersDigitsAndOptionalLettersOnly)
{
    struct Case {
        const char* text;
        int prefix;
    };
    // The last text is split into two literals because a hex escape takes every hex digit that
    // follows, so the 1 would become part of it. The byte 0xb5 does not count as a letter.
    for (const Case& c : {Case{"R12", 1}, Case{"LED3", 3}, Case{"U5A", 1}, Case{"Q1ab", 1}, Case{"12", 0},
                          Case{"R", 0}, Case{"R1-2", 0}, Case{"C1A2", 0}, Case{"", 0}, Case{"R 1", 0}, Case{"\xb5" "1", 0}})
        EXPECT_EQ(RefDesPrefixLength(c.text), c.prefix) << c.text;
}

// Layers 0 to 3 are top copper, top silkscreen, bottom copper and bottom silkscreen, and the tests
// use these indexes directly. Text puts designators on a layer, from which the functions under
// test collect, sort and offer them.
class SilkscreenIdentifyTest : public assemblytest::PartDesignTest {
protected:
    SilkscreenIdentifyTest() : PartDesignTest("silk_identify") {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        TypeLayers({LT_TOP, LT_SILK_TOP, LT_BOTTOM, LT_SILK_BOT});
        // The settings are kept outside the fixture, and some tests save them. Clearing the
        // section before and after keeps the defaults in force for tests that expect them.
        AppSettings().DeleteSection("Silk Screen Part Identification");
    }
    void TearDown() override
    {
        AppSettings().DeleteSection("Silk Screen Part Identification");
        PartDesignTest::TearDown();
    }
    // Returns the item the layer holds last, not the local text, which is gone once the function
    // returns.
    CDbText* Text(int layer, const std::vector<std::string>& lines, const TPt<int>& at)
    {
        CDbText text(10);
        for (const std::string& line : lines)
            text.AddLine(line);
        text.SetLocation(at);
        EXPECT_TRUE(m_layers[layer]->AddItem(&text, SLOT_INDEXED, false, false));
        return static_cast<CDbText*>(m_layers[layer]->GetLastItem());
    }
    static std::vector<std::string> Texts(const std::vector<CSSRefDes>& list)
    {
        std::vector<std::string> out;
        for (const CSSRefDes& r : list)
            out.push_back(r.text);
        return out;
    }
};

// Seven one-line texts and one of two lines go in. R7 and R8 would each pass alone, but their text
// has two lines and is left out as a whole.
TEST_F(SilkscreenIdentifyTest, OnlyOneLineDesignatorsAreCollectedWithTheirPrefixes)
{
    int x = 0;
    for (const char* t : {"R12", "LED3", "U5A", "12", "R", "R1-2", "C1A2"})
        Text(1, {t}, {x += 100000, 0});
    Text(1, {"R7", "R8"}, {x += 100000, 0});
    std::vector<CSSRefDes> list;
    CollectSilkRefDes(*m_layers[1], *m_table, false, list);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"R12", "LED3", "U5A"}));
    std::vector<std::string> prefixes;
    for (const CSSRefDes& r : list)
        prefixes.push_back(r.prefix);
    EXPECT_EQ(prefixes, (std::vector<std::string>{"R", "LED", "U"}));
}

// R1 occurs twice, so both texts go into a single error and R1 is missing from the list. R10 only
// begins with the same characters and stays.
TEST_F(SilkscreenIdentifyTest, EqualDesignatorsAreOneErrorAndNeitherIsOffered)
{
    Text(1, {"R10"}, {0, 0});
    Text(1, {"R1"}, {100000, 0});
    Text(1, {"R2"}, {200000, 0});
    Text(1, {"R1"}, {300000, 0});
    CAnalysisErrorList errors;
    SilkscreenIdSettings settings = SilkscreenIdSettings::Load(*m_table);
    const SilkscreenRunStart run = StartSilkscreenRun(*m_table, settings, false, errors);
    EXPECT_EQ(run.warning, "");
    // Numbers are compared by value: R2 comes before R10, which a comparison by characters would
    // turn round.
    EXPECT_EQ(Texts(run.designators), (std::vector<std::string>{"R2", "R10"}));
    ASSERT_EQ(errors.GetCount(), 1);
    auto* duplicate = dynamic_cast<CPISSDuplicate*>(errors.GetAt(0));
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->GetType(), 140);
    EXPECT_STREQ(StringPtr(duplicate->refDes), "R1");
    EXPECT_EQ(duplicate->texts.size(), 2u);
    EXPECT_TRUE(duplicate->IsValid());
}

// The texts share one location, so the order can come only from the designators themselves.
TEST_F(SilkscreenIdentifyTest, NaturalOrderAndSkippedDesignatorsOfExistingParts)
{
    for (const char* t : {"R10", "C2", "R9", "R1"})
        Text(1, {t}, {0, 0});
    auto part = std::make_unique<CPartBlock>(m_table.get());
    part->Id = TakeNextPartId();
    part->RefDes = "R9";
    Keep(std::move(part));
    std::vector<CSSRefDes> list;
    // With true, a designator that an existing part already carries is left out: R9 goes because
    // of the part kept above.
    CollectSilkRefDes(*m_layers[1], *m_table, true, list);
    SortRefDes(list);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"C2", "R1", "R10"}));
}

TEST_F(SilkscreenIdentifyTest, NoDesignatorOnTheLayersUsedIsAWarning)
{
    Text(3, {"R1"}, {0, 0});
    CAnalysisErrorList errors;
    // The bottom silkscreen is off by default: its designator is not looked at.
    const SilkscreenRunStart run = StartSilkscreenRun(*m_table, SilkscreenIdSettings::Load(*m_table), false, errors);
    EXPECT_EQ(run.warning, "No reference designators on silk screen layer(s)!");
    EXPECT_TRUE(run.designators.empty());
    // The same text is found once the bottom side is switched on, so the warning came from the
    // choice of sides and not from the text.
    SilkscreenIdSettings both = SilkscreenIdSettings::Load(*m_table);
    both.useBottom = true;
    EXPECT_EQ(StartSilkscreenRun(*m_table, both, false, errors).designators.size(), 1u);
}

// Load joins the stored values with what the layer table can offer. The first call sees no stored
// section and gives the defaults, and the second has to return what Save wrote.
TEST_F(SilkscreenIdentifyTest, SettingsDefaultsAndSidesOfferedByTheirLayers)
{
    SilkscreenIdSettings s = SilkscreenIdSettings::Load(*m_table);
    EXPECT_EQ(s.tolerance, 2540);
    EXPECT_TRUE(s.useTop);
    EXPECT_FALSE(s.useBottom);
    EXPECT_FALSE(s.findAdditional);
    s.tolerance = 5080;
    s.useBottom = true;
    s.findAdditional = true;
    s.Save();
    const SilkscreenIdSettings back = SilkscreenIdSettings::Load(*m_table);
    EXPECT_EQ(back.tolerance, 5080);
    EXPECT_TRUE(back.useBottom);
    EXPECT_TRUE(back.findAdditional);
    // Without a bottom silkscreen the bottom side is neither offered nor used.
    m_layers[3]->Type = LT_DRAWING;
    // The stored useBottom is still true from the Save above; the missing layer type overrules it
    // on loading.
    const SilkscreenIdSettings noSilk = SilkscreenIdSettings::Load(*m_table);
    EXPECT_FALSE(noSilk.bottomOffered);
    EXPECT_FALSE(noSilk.useBottom);
    EXPECT_TRUE(noSilk.topOffered);
}

// The dialog shows layer numbers from 1 and works with indexes from 0, so index 5 reads "6". No
// drill layer is "None" in the text and -1 as an index, and -1 is also the last of the choices.
TEST_F(SilkscreenIdentifyTest, DialogOpensWithTheSettingsAndTheCurrentNcLayer)
{
    m_table->GetLayer(5)->Type = LT_NC;
    CPartIdUseSilkScreenDlg dialog(*m_table);
    dialog.Open();
    EXPECT_EQ(dialog.toleranceText, FormatCoord(2540));
    EXPECT_EQ(dialog.drillLayerText, "6");
    EXPECT_EQ(dialog.DrillLayer(), 5);
    EXPECT_TRUE(dialog.TopEnabled());
    EXPECT_TRUE(dialog.BottomEnabled());
    EXPECT_TRUE(dialog.useTop);
    EXPECT_FALSE(dialog.useBottom);
    EXPECT_EQ(dialog.DrillChoices(), (std::vector<int>{5, -1}));
    dialog.PickDrillLayer(-1);
    EXPECT_EQ(dialog.drillLayerText, "None");
    EXPECT_EQ(dialog.DrillLayer(), -1);
    // A layer number that is no NC layer is no drill layer.
    dialog.drillLayerText = "1";
    // "1" means index 0, the top copper layer, which exists but is not of type LT_NC.
    EXPECT_EQ(dialog.DrillLayer(), -1);
    m_table->GetLayer(5)->Type = LT_DRAWING;
    CPartIdUseSilkScreenDlg none(*m_table);
    none.Open();
    EXPECT_EQ(none.drillLayerText, "None");
}

// Ok returns a message when it refuses and nullopt when it accepts. Text that is no number is
// refused with the same message as a negative value.
TEST_F(SilkscreenIdentifyTest, DialogOkWritesTheSettingsAndRefusesANegativeTolerance)
{
    m_table->GetLayer(5)->Type = LT_NC;
    CPartIdUseSilkScreenDlg dialog(*m_table);
    dialog.Open();
    for (const char* bad : {"-1", "abc", ""}) {
        dialog.toleranceText = bad;
        EXPECT_EQ(dialog.Ok(), std::optional<std::string>("Tolerance must be a positive value!")) << bad;
    }
    // A refused Ok must store nothing, so loading still gives the default.
    EXPECT_EQ(SilkscreenIdSettings::Load(*m_table).tolerance, 2540);
    // Zero is the lowest tolerance accepted.
    dialog.toleranceText = "0";
    EXPECT_EQ(dialog.Ok(), std::nullopt);
    EXPECT_EQ(dialog.Settings().tolerance, 0);
    dialog.toleranceText = FormatCoord(5080);
    dialog.useBottom = true;
    dialog.findAdditional = true;
    ASSERT_EQ(dialog.Ok(), std::nullopt);
    // Nothing in this test picks a drill layer; the 5 comes from the text that Open filled in.
    EXPECT_EQ(dialog.Settings().drillLayer, 5);
    const SilkscreenIdSettings back = SilkscreenIdSettings::Load(*m_table);
    EXPECT_EQ(back.tolerance, 5080);
    EXPECT_TRUE(back.useBottom);
    EXPECT_TRUE(back.findAdditional);
    // A side without its layers is not used whatever the box says.
    m_layers[3]->Type = LT_DRAWING;
    CPartIdUseSilkScreenDlg noBottom(*m_table);
    noBottom.Open();
    EXPECT_FALSE(noBottom.BottomEnabled());
    // Set after Open, so Ok itself has to look at the layers again and can't rely on the box
    // having been cleared earlier.
    noBottom.useBottom = true;
    ASSERT_EQ(noBottom.Ok(), std::nullopt);
    EXPECT_FALSE(noBottom.Settings().useBottom);
}

// Adds a two-pin footprint, R0805, with one device, and pads on the top copper that fit it. A test
// flashes pairs of pads, sets designators beside them and runs the search, whose callback plays
// the user's answer: 0 for yes, 1 for no, 2 for skip and 3 for cancel.
class SilkscreenInstanceTest : public SilkscreenIdentifyTest {
protected:
    // Used for the footprint's pins as well as the flashes, so the pads on the board match the
    // footprint.
    static constexpr int kPad = 11;
    void SetUp() override
    {
        SilkscreenIdentifyTest::SetUp();
        ASSERT_TRUE(m_apertures.SetShape(kPad, ApShapeRectangle, 40000, 60000, ApTypeSMT, 0));
        m_fp = AddFootprint("R0805", {{-50000, 0}, {50000, 0}}, {kPad});
        m_device = m_fp->NewDevice("Res", "", "R");
    }
    // The pads lie 50000 to either side of the given point, as the footprint's pins do: {0,
    // 200000} gives (-50000, 200000) and (50000, 200000), an unrotated instance.
    void Pair(const TPt<int>& at)
    {
        Flash(0, {at.x - 50000, at.y}, kPad);
        Flash(0, {at.x + 50000, at.y}, kPad);
    }
    CSSRefDes Designator(const char* text, const TPt<int>& at) { return MakeSilkRefDes(*Text(1, {text}, at)); }
    CFootPrint* m_fp = nullptr;
    CDevice* m_device = nullptr;
};

// The farther pair is flashed first, so the order offered can't come from the order of the
// flashes. The text at y = 60000 is 60000 from the pair at 0 and 140000 from the one at 200000.
TEST_F(SilkscreenInstanceTest, FindsAreOfferedNearestTheTextFirstAndYesMakesTheNamedPart)
{
    Pair({0, 200000});
    Pair({0, 0});
    const CSSRefDes r3 = Designator("R3", {0, 60000});
    std::vector<int> asked;
    SilkInstanceSearch search{*m_table, 2540, nullptr,
                              [&](const CSSRefDes& r, const std::vector<CDbFlash*>& pads, CDevice*& device, int& rotation) {
                                  EXPECT_EQ(r.text, "R3");
                                  EXPECT_EQ(device, m_device);
                                  EXPECT_EQ(pads.size(), 2u);
                                  asked.push_back(pads.front()->GetLocation().y);
                                  rotation = 0;
                                  // The size already includes this question, so the first two
                                  // finds get no and the third gets yes.
                                  return asked.size() < 3 ? 1 : 0;
                              }};
    // 0 means that a part was made.
    EXPECT_EQ(FindInstanceNearRefDes(search, *m_device, r3), 0);
    // Both pads of the nearer pair anchor pin 1 before the farther pair is offered.
    EXPECT_EQ(asked, (std::vector<int>{0, 0, 200000}));
    const CPartBlock* part = m_table->FindPartBlockByName("R3");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->FootPrintId, static_cast<uint32_t>(m_fp->number));
}

// Answers 2 and 3 come back unchanged as the result, while 1 means that no find was accepted, here
// because no pads lie near the text. None of these may leave a part behind.
TEST_F(SilkscreenInstanceTest, SkipCancelAndNothingNearAreTheirOwnResults)
{
    Pair({0, 0});
    const CSSRefDes near = Designator("R3", {0, 60000});
    const CSSRefDes far = Designator("R4", {3000000, 3000000});
    for (const int answer : {2, 3}) {
        SilkInstanceSearch search{*m_table, 2540, nullptr,
                                  [&](const CSSRefDes&, const std::vector<CDbFlash*>&, CDevice*&, int&) { return answer; }};
        EXPECT_EQ(FindInstanceNearRefDes(search, *m_device, near), answer);
    }
    SilkInstanceSearch search{*m_table, 2540, nullptr, nullptr};
    EXPECT_EQ(FindInstanceNearRefDes(search, *m_device, far), 1);
    EXPECT_TRUE(m_table->GetPartBlocks().empty());
}

// The search window is the text's box, grown on each side by its larger dimension plus the
// tolerance of 2540. One pad on either side of the upper edge pins that limit down.
TEST_F(SilkscreenInstanceTest, OnePinInstancesAreLookedForWithinTheTextsOwnSize)
{
    CFootPrint* one = AddFootprint("TP", {{0, 0}}, {kPad});
    CDevice* point = one->NewDevice("TestPoint", "", "TP");
    const CSSRefDes tp = Designator("TP1", {0, 0});
    TRct<int> text = tp.item->GetExtents();
    // Extents with x1 above x2 mean an empty box. The zero box put in its place fits only because
    // this text stands at the origin.
    if (text.x1 > text.x2)
        text = TRct<int>(0, 0, 0, 0);  // no strokes here: the text stands at its location
    const int grow = std::max(text.Width(), text.Height()) + 2540;
    // A pad whose whole box (30,000 each side of its centre in y) lies just outside the window,
    // then one whose centre lies just inside.
    Flash(0, {text.GetCenter().x, text.y2 + grow + 30000 + 10}, kPad);
    SilkInstanceSearch search{*m_table, 2540, nullptr, nullptr};
    EXPECT_EQ(FindInstanceNearRefDes(search, *point, tp), 1);
    // The centre is now 10 inside the edge, at y = 2530 for a zero box, and that is enough
    // although half of the pad reaches beyond.
    Flash(0, {text.GetCenter().x, text.y2 + grow - 10}, kPad);
    // No callback is given, so the find is accepted without a question and the part is made.
    EXPECT_EQ(FindInstanceNearRefDes(search, *point, tp), 0);
    ASSERT_NE(m_table->FindPartBlockByName("TP1"), nullptr);
}

// C1 stands at the same place as R4 but has another prefix, so it is not tried. R4 and R5 each
// have a pair 60000 below them and R6 has none, which gives 2 found of 3 tried.
TEST_F(SilkscreenInstanceTest, AdditionalSearchTakesFoundDesignatorsOutAndCancelEmptiesTheList)
{
    Pair({0, 0});
    Pair({0, 1000000});
    std::vector<CSSRefDes> pending{Designator("C1", {0, 60000}), Designator("R4", {0, 60000}),
                                   Designator("R5", {0, 1060000}), Designator("R6", {5000000, 0})};
    SilkInstanceSearch search{*m_table, 2540, nullptr, nullptr};
    const SilkInstanceCount count = FindAdditionalSilkInstances(search, *m_device, "R", pending);
    EXPECT_EQ(count.found, 2);
    EXPECT_EQ(count.tried, 3);
    // Designators that were found leave the list; the untried C1 and the unsuccessful R6 stay for
    // later.
    EXPECT_EQ(Texts(pending), (std::vector<std::string>{"C1", "R6"}));
    EXPECT_EQ(SilkInstancesText(count, "R"), "Found 2 of 3 additional instances of \"Rxxx\".");
    // Puts a pair near R6, since without a find the callback would not be asked and could not
    // cancel.
    Pair({5000000, -60000});
    SilkInstanceSearch cancel{*m_table, 2540, nullptr,
                              [](const CSSRefDes&, const std::vector<CDbFlash*>&, CDevice*&, int&) { return 3; }};
    const SilkInstanceCount cancelled = FindAdditionalSilkInstances(cancel, *m_device, "R", pending);
    EXPECT_TRUE(cancelled.cancelled);
    // Cancel clears the whole list, even C1, whose prefix was not being searched for.
    EXPECT_TRUE(pending.empty());
}

}  // namespace
