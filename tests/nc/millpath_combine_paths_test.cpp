// Combine Paths: nearest ends joined per layer in one undo frame, a single path tidied, and the
// properties dialog when the paths differ.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NcLayerFixture.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillCombinePaths.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

// Only the outermost frames name undo steps.
class CStepRecorder : public CNullUndoRecorder {
public:
    void BeginUndoFrame() override { ++depth; }
    // A label is kept when the depth returns to zero, so two nested frames closed with "a" and
    // then "b" leave the single step "b". A null label is stored as an empty string.
    void EndUndoFrame(const char* label) override
    {
        if (--depth == 0)
            steps.emplace_back(label ? label : "");
    }
    int depth = 0;
    std::vector<std::string> steps;
};

// Gives layers 2 and 3 separate tool tables with the same tool numbers and sizes. Tests add paths
// with Line, pass the items to CombinePaths and look at the outcome through Paths and the undo
// steps in m_steps.
class CombinePathsTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
        SetUndoRecorder(&m_steps);
        m_table = NewTable();
        for (int n : {2, 3}) {
            m_table->GetLayer(n)->Type = LT_NC;
            CNCToolTable* tools = m_table->NewNCToolTable(n == 2 ? "A" : "B", 0);
            tools->AddSimpleTool(1, 0, 1000, 0, 0);
            tools->AddSimpleTool(2, 0, 2000, 0, 0);
            m_table->GetLayer(n)->SetNCToolTable(tools);
        }
    }
    void TearDown() override
    {
        SetMillRouts(nullptr);
        NcLayerTest::TearDown();
    }
    // Returns the item held by the layer, as the local path ends with the call.
    CDbItem* Line(int layer, TPt<int> a, TPt<int> b, int tool = 1)
    {
        CDbMillPath p(a, b, tool);
        EXPECT_TRUE(m_table->GetLayer(layer)->AddItem(&p, 0, false, false));
        return m_table->GetLayer(layer)->GetLastItem();
    }
    // Reads the layer afresh on each call. Combining replaces or removes items, so pointers taken
    // before it should be fetched again.
    std::vector<CDbMillPath*> Paths(int layer) const
    {
        std::vector<CDbMillPath*> out;
        CLayer* l = m_table->GetLayer(layer);
        l->ResetBrowser(false);
        for (CDbItem* item = nullptr; l->BrowseNextItem(item);)
            if (item->GetType() == ITEM_MILL_PATH)
                out.push_back(static_cast<CDbMillPath*>(item));
        return out;
    }
    CLayerTable* m_table = nullptr;
    CStepRecorder m_steps;
};

}  // namespace

// The gaps are 50 units on the right and 10 on the left, and the second line is drawn from right
// to left, so it has to be turned round to join. All pieces lie on one straight line and merge
// into one segment from -3000 to 5000.
TEST_F(CombinePathsTest, ThreeLinesBecomeOnePathFromTheFarLeftToTheFarRight)
{
    std::vector<CDbItem*> items = {Line(2, {0, 0}, {1000, 0}), Line(2, {5000, 0}, {1050, 0}),
                                   Line(2, {-3000, 0}, {-10, 0})};
    // Drops whatever steps adding the lines recorded, so that the count covers CombinePaths alone.
    m_steps.steps.clear();
    EXPECT_EQ(CombinePaths(items, "Combine Path Window", nullptr), 1);
    EXPECT_TRUE(items.empty());
    ASSERT_EQ(m_steps.steps.size(), 1u);
    EXPECT_EQ(m_steps.steps[0], "Combine Path Window");
    const std::vector<CDbMillPath*> left = Paths(2);
    ASSERT_EQ(left.size(), 1u);
    const CMillPath* path = MillPathOf(left[0]);
    EXPECT_EQ(path->GetStartPoint(), TPt<int>(-3000, 0));
    EXPECT_EQ(path->GetEndPoint(), TPt<int>(5000, 0));
    EXPECT_EQ(path->GetSegmentCount(), 1);
}

TEST_F(CombinePathsTest, TheNearestEndDecidesTheJoin)
{
    CDbMillPath* a = static_cast<CDbMillPath*>(Line(2, {0, 0}, {1000, 0}));
    std::vector<CDbMillPath*> c = {static_cast<CDbMillPath*>(Line(2, {1200, 0}, {3000, 0})),
                                   static_cast<CDbMillPath*>(Line(2, {4000, 0}, {1100, 0})),
                                   static_cast<CDbMillPath*>(Line(2, {-300, 0}, {-5000, 0})),
                                   static_cast<CDbMillPath*>(Line(2, {-5000, 5}, {-200, 0}))};
    // The index is a position in the list passed in, not in c. The relation tells which ends meet:
    // 0 is a's end with the candidate's start, 1 end with end, 2 a's start with the candidate's
    // end, 3 start with start. For {0, 1} the gaps from a's end are 200 and 100, so the second
    // wins; for {2, 3} they are 300 and 200 from a's start.
    const struct {
        std::vector<int> candidates;
        int index, relation;
    } cases[] = {
        {{0}, 0, 0}, {{0, 1}, 1, 1}, {{2}, 0, 3}, {{2, 3}, 1, 2}, {{3, 2}, 0, 2},
    };
    for (const auto& k : cases) {
        std::vector<CDbMillPath*> list;
        for (int i : k.candidates)
            list.push_back(c[static_cast<size_t>(i)]);
        int relation = -1;
        EXPECT_EQ(PickNearestMillPath(a->GetPathStartPoint(), a->GetPathEndPoint(), list, relation), k.index);
        EXPECT_EQ(relation, k.relation);
    }
}

// The layers alternate in the list and share coordinates, yet paths join within their own layer.
// The result counts one path per layer. Layer 2 is straight and merges to one segment, while layer
// 3 turns a corner at (1000, 0) and keeps two.
TEST_F(CombinePathsTest, PathsOnTwoLayersGiveOnePathEachInOneFrame)
{
    std::vector<CDbItem*> items = {Line(2, {0, 0}, {1000, 0}), Line(3, {0, 0}, {1000, 0}),
                                   Line(2, {1000, 0}, {2000, 0}), Line(3, {1000, 0}, {1000, 1000})};
    m_steps.steps.clear();
    EXPECT_EQ(CombinePaths(items, "Combine Path Group", nullptr), 2);
    EXPECT_EQ(m_steps.steps.size(), 1u);
    ASSERT_EQ(Paths(2).size(), 1u);
    ASSERT_EQ(Paths(3).size(), 1u);
    EXPECT_EQ(MillPathOf(Paths(2)[0])->GetSegmentCount(), 1);
    EXPECT_EQ(MillPathOf(Paths(3)[0])->GetSegmentCount(), 2);
}

// Tools 1 and 2 differ, so the properties callback is needed; it opens with the first path's tool.
// Returning false gives 0 and leaves both paths in place.
TEST_F(CombinePathsTest, DifferingPropertiesAskAndCancelLeavesTheLayer)
{
    int asked = 0;
    MillPropertiesAsk cancel = [&asked](CNCMillPathPropertiesDlg& dlg) {
        ++asked;
        EXPECT_EQ(dlg.caption, "Combined Mill Path Properties");
        EXPECT_EQ(dlg.tool, 1);
        return false;
    };
    std::vector<CDbItem*> items = {Line(2, {0, 0}, {1000, 0}), Line(2, {1000, 0}, {2000, 0}, 2)};
    EXPECT_EQ(CombinePaths(items, "Combine Path Window", cancel), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Paths(2).size(), 2u);

    MillPropertiesAsk take = [](CNCMillPathPropertiesDlg& dlg) {
        dlg.tool = 2;
        dlg.plated = false;
        dlg.compensation = 1;
        return true;
    };
    items = {Paths(2)[0], Paths(2)[1]};
    EXPECT_EQ(CombinePaths(items, "Combine Path Window", take), 1);
    ASSERT_EQ(Paths(2).size(), 1u);
    EXPECT_EQ(Paths(2)[0]->GetTool(), 2);
    // Clearing the plated flag in the dialog is stored on the path as plating value 2, not 0.
    EXPECT_EQ(Paths(2)[0]->GetPlating(), 2);
    EXPECT_EQ(Paths(2)[0]->GetCompensation(), 1);
}

// A single path still has its collinear lines merged, and that counts as one changed path. Running
// it again finds nothing to merge and returns 0.
TEST_F(CombinePathsTest, OnePathIsTidiedOrLeftAlone)
{
    CDbMillPath p(1, 0, 0);
    p.AddLine(TPt<int>(0, 0), TPt<int>(1000, 0), false);
    p.AddLine(TPt<int>(1000, 0), TPt<int>(2000, 0), false);
    ASSERT_TRUE(m_table->GetLayer(2)->AddItem(&p, 0, false, false));
    std::vector<CDbItem*> items = {m_table->GetLayer(2)->GetLastItem()};
    EXPECT_EQ(CombinePaths(items, "Combine Path Group", nullptr), 1);
    ASSERT_EQ(Paths(2).size(), 1u);
    EXPECT_EQ(MillPathOf(Paths(2)[0])->GetSegmentCount(), 1);
    // A successful call empties the list, so it is filled again from the layer.
    items = {Paths(2)[0]};
    EXPECT_EQ(CombinePaths(items, "Combine Path Group", nullptr), 0);
    EXPECT_EQ(Paths(2).size(), 1u);
}
