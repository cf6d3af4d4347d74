// The non-part pad search and the names of pad to pad runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "generation_fixture.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "stencil/generation/NonPartPads.h"
#include "stencil/generation/PadToPad.h"

namespace stencilgentest {
namespace {

// Checks the search for flashes that belong to no part, then the names and settings of pad to pad
// runs. Search looks at one layer and puts its findings in a new m_list, so results of an earlier
// call are gone after the next. A flash is left out when it carries a part mark or lies at a pin
// of an associated part that reaches its side. The two reporting calls cover both sides or the
// chosen ones and answer with a sentence.
class NonPartPadTest : public GenerationTest {
protected:
    int Search(CLayer* layer)
    {
        m_list = NewNonPartPadList();
        return FindNonPartPads(*m_table, layer, *m_list);
    }
    std::unique_ptr<CAnalysisErrorList> m_list;
};

TEST_F(NonPartPadTest, AFlashOfAPartIsNeverReported)
{
    CFootPrint* fp = Footprint(0);
    Part(1, fp, 0, 0);
    // The flash is far from both pins, so the mark alone can keep it out of the result.
    CDbItem* marked = FlashAt(m_table->GetTopLayer(), 900000, 0);
    SetItemPartMark(*marked, 5);
    EXPECT_EQ(Search(m_table->GetTopLayer()), 0);
}

TEST_F(NonPartPadTest, AFlashUnderAPinIsClaimedOnlyByAPartOfItsSide)
{
    struct Case {
        bool top;
        bool through;
        int offset;  // of the loose flash from pin 1's pad
        int found;
    };
    // Pin 1 sits at x -10000, so an offset of 2540 puts the loose flash at -7460, which still
    // matches, and 2541 puts it at -7459, which does not. 2540 units are 0.0254 mm.
    const Case cases[] = {
        {true, false, 0, 0},  // under a top pin
        {true, false, 2540, 0},  // at the match distance
        {true, false, 2541, 1},  // just beyond it
        {false, false, 0, 1},  // a bottom SMT part does not claim a Top flash
        {false, true, 0, 0},  // a bottom through-hole part does
        {true, false, 400000, 1},  // far from every part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " through " << c.through << " offset " << c.offset);
        // Each case needs a design without the parts and flashes of the one before. The old design
        // is closed first and a new one opened; the last one is left for the test framework to
        // close.
        TearDown();
        SetUp();
        CFootPrint* fp = Footprint(0, c.through);
        Part(1, fp, 0, 0, c.top);
        // The loose flash belongs to no part; a part's own pads carry its mark.
        FlashAt(m_table->GetTopLayer(), -10000 + c.offset, 0);
        EXPECT_EQ(Search(m_table->GetTopLayer()), c.found);
        EXPECT_EQ(m_list->GetCount(), c.found);
    }
}

TEST_F(NonPartPadTest, AnUnassociatedPartClaimsNothing)
{
    CFootPrint* fp = Footprint(0);
    CPartBlock* part = Part(1, fp, 0, 0);
    // The same layout gives 0 while the part is associated. The count becomes 1 and not 3 because
    // the part's own two pads still carry its mark.
    part->Unassociated = true;
    FlashAt(m_table->GetTopLayer(), -10000, 0);
    EXPECT_EQ(Search(m_table->GetTopLayer()), 1);
    EXPECT_EQ(Search(nullptr), 0) << "no layer: nothing";
}

TEST_F(NonPartPadTest, TheSearchReportsAndReplacesItsEarlierList)
{
    GetDesignEnv().MacroRunning = 1;
    EXPECT_EQ(RunNonPartPadSearch(*m_table), "No non-part pads were found.");
    EXPECT_EQ(FindErrorList(AnalysisResults(), kNonPartPadListName), nullptr);

    // The two flashes share a position but lie on different copper sides, so a count of 2 shows
    // that they are judged layer by layer.
    FlashAt(m_table->GetTopLayer(), 0, 0);
    FlashAt(m_table->GetBottomLayer(), 0, 0);
    EXPECT_EQ(RunNonPartPadSearch(*m_table), "2 non-part pads were found.");
    EXPECT_EQ(RunNonPartPadSearch(*m_table), "2 non-part pads were found.");
    int lists = 0;
    // An entry may be null, so it is tested before its name is read. The comparison adds 0 or 1 to
    // the count.
    for (CAnalysisErrorList* list : AnalysisResults().lists)
        lists += list && list->name == StringId(kNonPartPadListName);
    EXPECT_EQ(lists, 1) << "the earlier list went";
    CAnalysisErrorList* list = FindErrorList(AnalysisResults(), kNonPartPadListName);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetAt(0)->GetType(), 149);
}

TEST_F(NonPartPadTest, TheIdentificationReportSearchesTheSidesAskedFor)
{
    struct Case {
        const char* what;
        bool top;
        bool bottom;
        bool topCopper;  // false: the first Top layer is silkscreen, the paste layer stands in
        const char* text;
    } cases[] = {
        {"both sides", true, true, true, "2 non-part pads were found."},
        {"top only", true, false, true, "1 non-part pads were found."},
        {"bottom only", false, true, true, "1 non-part pads were found."},
        {"neither", false, false, true, "No non-part pads were found."},
        {"top without copper: its paste layer", true, false, false, "1 non-part pads were found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        GetDesignEnv().MacroRunning = 1;
        CFootPrint* fp = Footprint(0);
        Part(1, fp, 0, 0);
        // A pad of the part lies under its pin: never listed; the loose ones far away are.
        FlashAt(m_table->GetTopLayer(), -10000, 0);
        CLayer* topPads = m_table->GetTopLayer();
        if (!c.topCopper) {
            // The type changes after the part's pads are in place, so those stay on layer 0 while
            // the loose flash goes to the paste layer searched in its stead.
            m_table->GetLayer(0)->Type = LT_SILK_TOP;
            topPads = m_table->FindLayerByType(LT_PASTE_TOP);
        }
        FlashAt(topPads, 3000000, 3000000);
        // The bottom flash is there in each case, so a count of 1 for the top alone shows that the
        // other side was left out.
        FlashAt(m_table->GetBottomLayer(), 3000000, 3000000);
        EXPECT_EQ(ReportUnidentifiedPads(*m_table, c.top, c.bottom), c.text);
    }
}

TEST_F(NonPartPadTest, PadToPadRunsTakeTheFirstFreeName)
{
    CAnalysisResults& results = AnalysisResults();
    EXPECT_EQ(NextPadToPadRunName(results), "Pad2Pad");
    auto add = [&](const std::string& name) {
        auto* list = new CAnalysisErrorList;
        list->name = StringId(name.c_str());
        AddAnalysisErrorList(results, list);
    };
    add("Pad2Pad");
    EXPECT_EQ(NextPadToPadRunName(results), "Pad2Pad(2)");
    // Number 3 is taken while 2 is still free, so the answer must come from a search for a gap and
    // not from the highest number in use.
    add("Pad2Pad(3)");
    EXPECT_EQ(NextPadToPadRunName(results), "Pad2Pad(2)") << "the first free number";
    for (int n = 2; n <= 97; ++n)
        if (n != 3)
            add("Pad2Pad(" + std::to_string(n) + ")");
    EXPECT_EQ(NextPadToPadRunName(results), "Pad2Pad(98)");
    // With 2 to 98 taken the answer is 99 whether or not that name is in use, so the last name can
    // be handed out again.
    add("Pad2Pad(98)");
    EXPECT_EQ(NextPadToPadRunName(results), "Pad2Pad(99)");
    add("Pad2Pad(99)");
    EXPECT_EQ(NextPadToPadRunName(results), "Pad2Pad(99)") << "99 without a further test";
}

TEST_F(NonPartPadTest, PadToPadSettingsHaveTheirDefaults)
{
    CPadToPadSettings s;
    s.Load();
    // 10160 units are 0.1016 mm, or 4 mils. The error limit is kept as text, unlike the spacing.
    EXPECT_EQ(s.spacing, 10160);
    EXPECT_EQ(s.layers, "None");
    EXPECT_EQ(s.maxErrors, "100");
    s.spacing = 2540;
    s.layers = "1:2";
    s.maxErrors = "7";
    s.Save();
    // A new object starts without the values set above, so what it shows after Load must have come
    // from the stored settings.
    CPadToPadSettings back;
    back.Load();
    EXPECT_EQ(back.spacing, 2540);
    EXPECT_EQ(back.layers, "1:2");
    EXPECT_EQ(back.maxErrors, "7");
    EXPECT_EQ(ProfileGetInt("Analysis", "P2P Spacing", 0), 2540);
}

}  // namespace
}  // namespace stencilgentest
