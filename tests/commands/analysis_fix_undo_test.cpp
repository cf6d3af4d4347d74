#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "apertures/ApShapes.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

class AnalysisFixUndoTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        SetAnalysisFixUndo(&AnalysisFixUndo());
    }
    void TearDown() override
    {
        SetAnalysisFixUndo(nullptr);
        UndoTest::TearDown();
    }
    CDbItem* Flash(int x)
    {
        EXPECT_TRUE(Layer(1)->AddFlash(TPt<int>(x, 0), 10, 0, 0, 0, false));
        return Layer(1)->GetLastItem();
    }
};

TEST_F(AnalysisFixUndoTest, AFixIsTakenBackAloneFromItsOwnStack)
{
    CItemSlot* kept = Flash(0)->GetStoreSlot();
    auto e = std::make_unique<CDupItemError>(Flash(1000));
    const int before = GetUndoCount();
    ASSERT_EQ(e->Fix(), 2);
    EXPECT_EQ(ResolveItemReference(e->item), nullptr);
    EXPECT_EQ(GetUndoCount(), before);  // the main history did not see it
    EXPECT_EQ(&CurrentUndoStack(), &MainUndoStack());

    // A later change on the main stack stays when the fix is taken back.
    ASSERT_TRUE(Layer(1)->DeleteItem(kept->item, true, false, false));
    const int after = GetUndoCount();
    EXPECT_EQ(e->Unfix(), 1);
    ASSERT_NE(ResolveItemReference(e->item), nullptr);
    EXPECT_TRUE(kept->IsDeleted());
    EXPECT_EQ(GetUndoCount(), after);
    EXPECT_EQ(&CurrentUndoStack(), &MainUndoStack());

    // Fixed again, then the error goes: its stack goes with it and the main stack stays current.
    ASSERT_EQ(e->Fix(), 2);
    e.reset();
    EXPECT_EQ(&CurrentUndoStack(), &MainUndoStack());
    EXPECT_EQ(GetUndoCount(), after);
}

TEST_F(AnalysisFixUndoTest, UnfixWithUndoSwitchedOffUndoesNothing)
{
    CDupItemError e(Flash(1000));
    ASSERT_EQ(e.Fix(), 2);
    GetDesignEnv().Undo = 0;
    HeadlessUiPort().Clear();
    EXPECT_EQ(e.Unfix(), 1);
    EXPECT_FALSE(e.HasFixUndo());
    EXPECT_EQ(ResolveItemReference(e.item), nullptr);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning: UNDO is currently disabled.\nUse the Options/Configure command to enable."}));
}

}  // namespace

namespace {

// Two drills at one place: the smaller goes (state 2); taking the fix back brings it back (state 1).
TEST_F(AnalysisFixUndoTest, CoincidentDrillFixDeletesTheSmallerDrill)
{
    Apertures().SetAperture(20, new CApRound(600));
    Apertures().SetAperture(21, new CApRound(1000));
    ASSERT_TRUE(Layer(1)->AddFlash(TPt<int>(0, 0), 21, 0, 0, 0, false));
    CDbItem* large = Layer(1)->GetLastItem();
    ASSERT_TRUE(Layer(1)->AddFlash(TPt<int>(0, 0), 20, 0, 0, 0, false));
    CDbItem* small = Layer(1)->GetLastItem();
    CDrcCoincidentDrillError e;
    SetAnalysisItemRefFromItem(e.item, large);
    SetAnalysisItemRefFromItem(e.item2, small);
    EXPECT_EQ(e.GetFixState(), 1);
    ASSERT_EQ(e.Fix(), 2);
    EXPECT_EQ(ResolveItemReference(e.item2), nullptr);
    EXPECT_EQ(ResolveItemReference(e.item), large);
    EXPECT_EQ(e.Unfix(), 1);
    EXPECT_NE(ResolveItemReference(e.item2), nullptr);
    EXPECT_TRUE(e.IsValid());

    // Redundant drills of one size: the second goes.
    CDrcRedundantDrillError same;
    SetAnalysisItemRefFromItem(same.item, small);
    SetAnalysisItemRefFromItem(same.item2, large);
    ASSERT_EQ(same.Fix(), 2);
    EXPECT_EQ(ResolveItemReference(same.item2), nullptr);
    EXPECT_NE(ResolveItemReference(same.item), nullptr);

    // Once a drill is gone the other error cannot be fixed and keeps its state.
    CDrcCoincidentDrillError stale;
    SetAnalysisItemRefFromItem(stale.item, small);
    stale.item2 = same.item2;
    EXPECT_EQ(stale.Fix(), 1);
}

}  // namespace
