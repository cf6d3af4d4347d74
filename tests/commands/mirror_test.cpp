// Mirror: items flipped about a pivot in either direction, flashes with mirrored apertures, drills
// of shaped tools with mirrored tools, drilled text converted or kept, all in one undo frame.
#include <gtest/gtest.h>

#include <memory>

#include "UndoFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/DefaultRecords.h"
#include "commands/add/Mirror.h"
#include "commands/edit/EditRun.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Each call returns a new object through a raw pointer, so the caller has to own it or hand it on.
// The shape is not its own mirror image in direction 1, which is why flashes that use it need
// another D-code once mirrored.
CAperture* MirrorTestCorner() { return new CApRectangle(100, 50, AP_CORNER_ROUNDED, 1, 10); }

// The mirror settings, the remembered drilled text answer and the NC hooks are reached through
// free functions and outlive a single test. SetUp therefore gives them known values, and a test
// writes just the settings it depends on.
class MirrorTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        // The hook keeps a pointer to a member of the fixture, so TearDown has to clear it before
        // the fixture is destroyed.
        SetNcTools(&m_library);
        // Default values mean pivot 0 (the items' centre), direction 1 and mirrored D-codes on.
        // Without the reset, the Direction or Pivot written by one test would leak into the next.
        MirrorSettings() = tagMIRRORSETTINGS();
        // An answer left as remembered would suppress the drilled text question in a later test.
        MirrorDrilledTextAnswer() = tagCONVERTANSWER();
        Apertures().SetAperture(10, new CApRound(1000));
        Apertures().SetAperture(11, MirrorTestCorner());
    }
    void TearDown() override
    {
        // The base is torn down while the NC hooks are still installed; they are then cleared in
        // the reverse order of SetUp.
        UndoTest::TearDown();
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
    }
    CNcToolLibrary m_library;
    std::vector<CDbItem*> Live(int layer) { return LiveItemsOf(*Layer(layer)); }
    // Clones of the live items, to compare with later.
    std::vector<std::unique_ptr<CDbItem>> Snapshot(int layer)
    {
        std::vector<std::unique_ptr<CDbItem>> out;
        // The clones are owned by the result, so they stay valid for comparison even if mirroring
        // replaces the stored items.
        for (CDbItem* item : Live(layer))
            out.emplace_back(item->Clone());
        return out;
    }
    // A failed ASSERT here leaves only this helper and not the calling test; the caller notices
    // through the expected count of 3. All three items use round D-code 10, so no mirrored
    // aperture comes into play.
    void AddMixed()
    {
        ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(100, 200), 10, 0, 0, 0, false));
        ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(-300, 50), TPt<int>(700, 900), 10, 0, 0, 0, false));
        ASSERT_TRUE(Layer(0)->AddArc(TPt<int>(1000, 0), TPt<int>(0, 0), TPt<int>(0, 1000), false, 10, 0, 0, 0, false));
    }
};

}  // namespace

TEST_F(MirrorTest, TwiceAboutOnePivotGivesEveryItemBack)
{
    for (int direction : {1, 2}) {
        SCOPED_TRACE(direction);
        Layer(0)->Clear(false);
        AddMixed();
        MirrorSettings().Direction = direction;
        // Pivot 1 takes the point passed to MirrorList as the pivot; with 0 that point is ignored.
        MirrorSettings().Pivot = 1;
        const auto before = Snapshot(0);
        ASSERT_EQ(3, MirrorList(*m_table, Live(0), TPt<int>(123, -45), false, false));
        // The live list is fetched again because the first pass may have replaced the items. In
        // direction 1 the flash goes from x 100 to 2*123-100 = 146 and then back to 246-146 = 100;
        // in direction 2 its y goes from 200 to -290 and back.
        ASSERT_EQ(3, MirrorList(*m_table, Live(0), TPt<int>(123, -45), false, false));
        const std::vector<CDbItem*> after = Live(0);
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_TRUE(after[i]->IsEqual(*before[i])) << i;
    }
}

TEST_F(MirrorTest, DirectionsFlipAboutTheVerticalOrTheHorizontalLineThroughThePivot)
{
    struct Case {
        int direction;
        TPt<int> expected;
    };
    // Direction 1 changes x and leaves y alone, direction 2 does the opposite. With the pivot at
    // the origin, (100, 200) becomes (-100, 200) or (100, -200).
    for (const Case& c : {Case{1, {-100, 200}}, Case{2, {100, -200}}}) {
        Layer(0)->Clear(false);
        ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(100, 200), 10, 0, 0, 0, false));
        MirrorSettings().Direction = c.direction;
        MirrorSettings().Pivot = 1;
        // The last argument goes with the undo caption: true gives "Mirror Item" here, while the
        // centre pivot test passes false and gets "Mirror Window".
        ASSERT_EQ(1, MirrorList(*m_table, Live(0), TPt<int>(0, 0), false, true));
        EXPECT_EQ(c.expected, Live(0)[0]->GetLocation()) << c.direction;
        EXPECT_EQ("Mirror Item", GetUndoCaption(GetUndoCount() - 1));
    }
}

TEST_F(MirrorTest, CenterPivotFlipsTopToBottomAboutTheItemsCentre)
{
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 1000), 11, 0, 0, 0, false));
    MirrorSettings().Direction = 2;
    MirrorSettings().Pivot = 0;
    MirrorSettings().MirrorDcodes = 0;
    // The far-off point would show up in the result if it were used. The centre lies at y 500,
    // midway between the two locations, so 0 becomes 2*500-0 = 1000 and 1000 becomes 0.
    ASSERT_EQ(2, MirrorList(*m_table, Live(0), TPt<int>(99999, 99999), false, false));
    EXPECT_EQ(TPt<int>(0, 1000), Live(0)[0]->GetLocation());
    EXPECT_EQ(TPt<int>(0, 0), Live(0)[1]->GetLocation());
    // The switch off: the asymmetric aperture stays.
    EXPECT_EQ(11, Live(0)[1]->GetDCodeValue());
    EXPECT_EQ("Mirror Window", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(MirrorTest, RoundFlashesKeepTheirDcodeAsymmetricOnesShareOneMirroredApertureUndoneWithThem)
{
    std::unique_ptr<CAperture> mirrored(MirrorTestCorner());
    // Direction 1 is also the default left by SetUp, so this aperture equals the one the run below
    // looks for.
    mirrored->Mirror(1);
    // 40 is filled before 30, so finding 30 later shows that the lowest number wins and not the
    // first one added.
    Apertures().SetAperture(40, mirrored->Clone());
    Apertures().SetAperture(30, mirrored->Clone());
    // No aperture in the list equals the mirror image of this one, so flashing it forces a new
    // D-code to be added.
    Apertures().SetAperture(12, new CApRectangle(100, 50, AP_CORNER_ROUNDED, 2, 10));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(10, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(20, 0), 11, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(30, 0), 12, 0, 0, 0, false));
    ASSERT_EQ(4, MirrorList(*m_table, Live(0), TPt<int>(0, 0), false, false));
    const std::vector<CDbItem*> items = Live(0);
    EXPECT_EQ(10, items[0]->GetDCodeValue());
    EXPECT_EQ(30, items[1]->GetDCodeValue());  // the lowest equal user D-code
    EXPECT_EQ(30, items[2]->GetDCodeValue());
    const int added = items[3]->GetDCodeValue();
    EXPECT_NE(12, added);
    ASSERT_TRUE(Apertures().IsDefined(added));
    // One undo step has to take back both the flashes and the aperture added for them, since they
    // share a frame.
    UndoLast(false);
    EXPECT_FALSE(Apertures().IsDefined(added));
    EXPECT_EQ(12, Live(0)[3]->GetDCodeValue());
}

TEST_F(MirrorTest, DrilledTextSkippedIsMirroredAsItIsConvertedBecomesHits)
{
    ASSERT_TRUE(Layer(4)->SetType(LT_NC, false));
    ASSERT_TRUE(Layer(4)->AddDrilledText(TPt<int>(10, 20), "T1", false, 1, 0, 0, 0, 0, false));
    MirrorSettings().Pivot = 1;
    // Skip, remembered with the box ticked: no question while Shift is up.
    MirrorDrilledTextAnswer() = tagCONVERTANSWER{false, true};
    // The text is left unconverted but still mirrored, so it counts as one item and moves from x
    // 10 to -10.
    ASSERT_EQ(1, MirrorList(*m_table, Live(4), TPt<int>(0, 0), false, false));
    ASSERT_EQ(1, Layer(4)->CountItems(false, ITEM_DRILLED_TEXT));
    EXPECT_EQ(TPt<int>(-10, 20), Live(4)[0]->GetLocation());
    MirrorDrilledTextAnswer() = tagCONVERTANSWER{true, true};
    ASSERT_EQ(1, MirrorList(*m_table, Live(4), TPt<int>(0, 0), false, false));
    EXPECT_EQ(0, Layer(4)->CountItems(false, ITEM_DRILLED_TEXT));
    EXPECT_GT(Layer(4)->CountItems(false, ITEM_DRILL), 0);
    // Neither run may have asked, as both answers were marked as remembered.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MirrorTest, ADrillOfAnAsymmetricPatternTakesTheHorzToolAndTheNextDrillFindsIt)
{
    CLayer* nc = Layer(1);
    ASSERT_TRUE(nc->SetType(LT_NC, false));
    CNCToolTable* tools = nc->GetNCToolTable();
    ASSERT_NE(nullptr, tools);
    const int number = tools->GetFreeToolNumber(true);
    CNCTool* tool = tools->AddSimpleTool(number, NC_TOOL_BOTH, 500, NC_USAGE_BOTH, 0);
    ASSERT_NE(nullptr, tool);
    auto* def = new CCustomAp();
    def->name = "Pair";
    auto* g = new CGraphic();
    // Circles at x 0 and 1000 make the pattern lopsided about its origin: mirrored they lie at 0
    // and -1000, so the original tool cannot serve.
    for (int x : {0, 1000}) {
        auto* c = new tagADCIRCLE();
        c->diameter = 500;
        c->x = x;
        c->SetCode(kPatternDrillHit + 3);
        g->Append(c);
    }
    g->UpdateSize();
    def->SetGraphic(g);
    tool->SetPattern(def);
    tool->isPatternTool = true;
    // Two drills with the same tool: the second has to reuse the mirrored tool added for the
    // first, not add another.
    for (int x : {0, 5000})
        ASSERT_TRUE(nc->AddDrill(TPt<int>(x, 0), number, 0, 0, 0, 0, false));
    MirrorSettings().Pivot = 1;
    ASSERT_EQ(2, MirrorList(*m_table, Live(1), TPt<int>(0, 0), false, false));
    const std::vector<CDbItem*> drills = Live(1);
    const int mirrored = drills[0]->GetTool();
    ASSERT_NE(number, mirrored);
    EXPECT_EQ(mirrored, drills[1]->GetTool());
    // The new pattern's name is the old one plus a suffix for the direction, which is still the
    // default 1 here.
    EXPECT_EQ("Pair_Horz", tools->FindTool(mirrored)->GetPatternName());
    EXPECT_EQ(TPt<int>(-5000, 0), drills[1]->GetLocation());
    // The added tool goes with the undo and comes back with the redo.
    UndoLast(false);
    EXPECT_EQ(nullptr, tools->FindTool(mirrored));
    EXPECT_EQ(number, Live(1)[0]->GetTool());
    RedoNext(false);
    ASSERT_NE(nullptr, tools->FindTool(mirrored));
    EXPECT_EQ("Pair_Horz", tools->FindTool(mirrored)->GetPatternName());
}

TEST_F(MirrorTest, TheEmptySelectGroupSaysSoAndTheDialogStoresItsChoices)
{
    EXPECT_EQ(0, MirrorSelectGroup(*m_table, TPt<int>(0, 0)));
    EXPECT_EQ((std::vector<std::string>{"Note: No select group!"}), Boxes());
    CMirrorDialog dlg;
    dlg.Open();
    EXPECT_EQ(0, dlg.pivot);
    EXPECT_EQ(1, dlg.direction);
    EXPECT_TRUE(dlg.mirrorDcodes);
    // Each value is the opposite of its default, so the checks after Accept can pass only if the
    // dialog wrote it back to the settings.
    dlg.pivot = 1;
    dlg.direction = 2;
    dlg.mirrorDcodes = false;
    dlg.Accept();
    EXPECT_EQ(1, MirrorSettings().Pivot);
    EXPECT_EQ(2, MirrorSettings().Direction);
    EXPECT_EQ(0, MirrorSettings().MirrorDcodes);
}
