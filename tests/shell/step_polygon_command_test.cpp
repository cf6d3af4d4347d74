// Add Step Area Polygon (2251) driven by typed points and keys: straight, arc and tangent steps,
// rectangles with their corner radius, Undo, closing by End, C or Escape, and merging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "commands/edit/Undo.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/StepPolygonCommand.h"
#include "shell/WindowDialogs.h"

namespace {

struct NoDialogs : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
};

constexpr int kPaste = 2;

class StepPolygonTest : public shelltest::CommandTest<NoDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        L(kPaste).Type = LT_PASTE_TOP;
        L(kPaste).Visibility = 1;
        GetDesignEnv().ActiveLayer = kPaste;
        GetDesignEnv().StepCornerRadius = 0;
        m_table->stepThicknesses = {NewStepThickness(12700), NewStepThickness(15240)};
        GetDesignEnv().CurrentStencilStep = m_table->stepThicknesses[0].Id;
    }
    void Start()
    {
        ASSERT_TRUE(RunCommandOperation(kCmdStepAreaPolygon, 0));
        ASSERT_TRUE(IsCommandActive());
    }
    void Press(int key) { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, key, 0, 0, 0, 1}); }
    void Release(int key) { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyUp, key, 0, 0, 0, 1}); }
    std::vector<CDbPoly*> Areas()
    {
        std::vector<CDbPoly*> out;
        for (CDbItem* item : Live(kPaste))
            if (IsStepArea(*item, m_table->stepThicknesses))
                out.push_back(static_cast<CDbPoly*>(item));
        return out;
    }
    static int Arcs(const CDbPoly* area)
    {
        int n = 0;
        for (const CPolyCrn& k : area->GetOutline()->GetCrns())
            n += k.IsArc() ? 1 : 0;
        return n;
    }
};

TEST_F(StepPolygonTest, ThreePointsAndEndMakeOneStepArea)
{
    Start();
    Type(0, 0);
    Type(100000, 0);
    Type(100000, 100000);
    EXPECT_EQ(StepPolygonCornerCount(), 3);
    EXPECT_NE(std::string(StepPolygonPromptText()).find("[End] to close"), std::string::npos);
    Release(kKeyStepPolyEnd);
    const std::vector<CDbPoly*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->GetStepIndex(), m_table->stepThicknesses[0].Id);
    EXPECT_EQ(StepPolygonCornerCount(), 0);
    EXPECT_TRUE(IsCommandActive());  // drawing goes on with the next polygon
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Step Area Polygons");
    Press(27);  // Escape with no point: the command ends
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(StepPolygonTest, EndingOnTheFirstPointClosesByItselfAndCAndEscapeClose)
{
    Start();
    for (auto [x, y] : {std::pair{0, 0}, {50000, 0}, {50000, 50000}, {0, 0}})
        Type(x, y);
    EXPECT_EQ(Areas().size(), 1u);
    for (int closer : {int(kKeyStepPolyClose), 27}) {
        SCOPED_TRACE(closer);
        const std::size_t before = Areas().size();
        const int x = 200000 * static_cast<int>(before);
        Type(x, 0);
        Type(x + 50000, 0);
        Type(x + 50000, 50000);
        Press(closer);
        EXPECT_EQ(Areas().size(), before + 1);
        EXPECT_TRUE(IsCommandActive());
    }
}

TEST_F(StepPolygonTest, UndoAfterTheSecondCornerEmptiesTheList)
{
    Start();
    Type(0, 0);
    Type(100000, 0);
    EXPECT_EQ(StepPolygonCornerCount(), 2);
    Press(kKeyStepPolyUndo);
    EXPECT_EQ(StepPolygonCornerCount(), 0);
    EXPECT_EQ(std::string(StepPolygonPromptText()), "Draw - enter first point..., (A)rc On, (R)ect");
}

TEST_F(StepPolygonTest, AnArcThroughAPointOnTheCurve)
{
    Start();
    Type(0, 0);
    Press(kKeyStepPolyArc);
    Type(100000, 0);  // the arc's end
    EXPECT_EQ(std::string(StepPolygonPromptText()), "Draw - enter point on curve..., (A)rc Off");
    Type(50000, -50000);  // on the curve
    Press(kKeyStepPolyArc);
    Type(50000, 80000);
    Release(kKeyStepPolyEnd);
    ASSERT_EQ(Areas().size(), 1u);
    EXPECT_GE(Arcs(Areas()[0]), 1);
}

TEST_F(StepPolygonTest, ATangentArcContinuesTheLastSegment)
{
    Start();
    Type(0, 0);
    Type(100000, 0);
    Press(kKeyStepPolyTangent);
    Press(kKeyStepPolyArc);
    Type(100000, 100000);  // a half turn up from the straight run
    Press(kKeyStepPolyArc);
    Press(kKeyStepPolyTangent);
    Type(0, 100000);
    Release(kKeyStepPolyEnd);
    ASSERT_EQ(Areas().size(), 1u);
    EXPECT_EQ(Arcs(Areas()[0]), 1);
}

TEST_F(StepPolygonTest, RectanglesWithTheirCornerRadius)
{
    Start();
    Press(kKeyStepPolyRect);
    Type(0, 0);
    Type(300000, 200000);
    ASSERT_EQ(Areas().size(), 1u);
    EXPECT_EQ(Areas()[0]->GetOutline()->GetCount(), 5);  // radius 0: sharp
    EXPECT_EQ(Arcs(Areas()[0]), 0);

    // 200 wide with a radius of 150: 100 is offered and taken.
    GetDesignEnv().StepCornerRadius = 150;
    HeadlessUiPort().PushStringAnswer(FormatCoord(100));
    Type(1000000, 0);
    Type(1000200, 600);
    const auto asked = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initial, FormatCoord(100));
    EXPECT_NE(asked[0].prompt.find("the maximum corner radius that may be used is " + FormatCoord(100)),
              std::string::npos);
    ASSERT_EQ(Areas().size(), 2u);
    // The short sides are half circles: quarter arcs that meet may come back joined.
    EXPECT_GE(Arcs(Areas()[1]), 2);
    const TRct<int> r = Areas()[1]->GetExtents();
    EXPECT_NEAR(r.x2 - r.x1, 200, 10);  // arc extents are measured a little wide
    EXPECT_NEAR(r.y2 - r.y1, 600, 10);
    EXPECT_FALSE(Areas()[1]->ContainsPoint(TPt<int>(1000005, 5)));  // the corner is cut away
}

TEST_F(StepPolygonTest, ARectangleWithEqualXIsRefused)
{
    Start();
    Press(kKeyStepPolyRect);
    Type(0, 0);
    Type(0, 100000);
    EXPECT_TRUE(Areas().empty());
    EXPECT_EQ(Texts().back(), "Warning: Unable to create rectangle from the given points.");
}

TEST_F(StepPolygonTest, ATouchingAreaOfTheSameThicknessMerges)
{
    CDbPoly old(100000, 0, 200000, 100000);
    old.SetRaster(true);
    old.SetStepIndex(m_table->stepThicknesses[0].Id);
    ASSERT_TRUE(L(kPaste).AddItem(&old, 0, false, false));
    Start();
    Press(kKeyStepPolyRect);
    Type(0, 0);
    Type(100000, 100000);
    const std::vector<CDbPoly*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    const TRct<int> r = areas[0]->GetExtents();
    EXPECT_EQ(r.x1, 0);
    EXPECT_EQ(r.x2, 200000);
}

TEST_F(StepPolygonTest, AnOtherThicknessAreaTouchedIsAskedAboutWithItsOwnStoredAnswer)
{
    CDbPoly old(100000, 0, 200000, 100000);
    old.SetRaster(true);
    old.SetStepIndex(m_table->stepThicknesses[1].Id);
    ASSERT_TRUE(L(kPaste).AddItem(&old, 0, false, false));
    Start();
    Press(kKeyStepPolyRect);
    HeadlessUiPort().PushAnswer(7);  // Delete
    Type(0, 0);
    Type(100000, 100000);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.caption, "Add Step Area");
    const std::vector<CDbPoly*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->GetStepIndex(), m_table->stepThicknesses[0].Id);
    EXPECT_EQ(ProfileGetInt("Step Area Add", "Other Step Areas", 0), 2);
    EXPECT_EQ(ProfileGetInt("Step Area Thickness", "Other Step Areas", 0), 0);  // the selection's stays
}

}  // namespace
