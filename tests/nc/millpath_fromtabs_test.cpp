// Second-pass cuts over tab gaps: one gap cut, the layer walk and the layers the command proposes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NcLayerFixture.h"
#include "appsvc/Env.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillFromTabs.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

// Serves both as the size of tool 1 in the table and as the size passed to AddTab, so the tabs are
// placed for the cutter that the paths use.
constexpr int kGapTool = 317500;

// Layer 2 is the NC source with a rout tool table; the tests choose their own destination layer.
class MillFromTabsTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
        SetUndoRecorder(&undo);
        m_table = NewTable();
        // Must be in the design before TabbedSquare runs, because the tabs refer to it by name.
        m_table->AddMillTab(NamedTab("Break", TAB_BREAK));
        m_source = m_table->GetLayer(2);
        m_source->Type = LT_NC;
        m_tools = m_table->NewNCToolTable("Rout", 0);
        ASSERT_NE(m_tools, nullptr);
        m_tools->AddSimpleTool(1, 0, kGapTool, 0, 0);
        m_source->SetNCToolTable(m_tools);
    }
    void TearDown() override
    {
        // The rout port is global, so it is taken away before the base fixture ends.
        SetMillRouts(nullptr);
        NcLayerTest::TearDown();
    }
    // A closed square of side s at (x, 0) with a tab in the middle of its bottom and top edges.
    CDbMillPath* TabbedSquare(int x, int s, int side)
    {
        CDbMillPath p(1, side, 0);
        const TPt<int> c[] = {{x, 0}, {x + s, 0}, {x + s, s}, {x, s}, {x, 0}};
        for (int i = 1; i < 5; ++i)
            p.AddLine(c[i - 1], c[i], false);
        EXPECT_TRUE(m_source->AddItem(&p, 0, false, false));
        // The local path was only the argument to AddItem; the tabs have to go into the item that
        // the layer now holds.
        auto* stored = static_cast<CDbMillPath*>(m_source->GetLastItem());
        CMillPath* path = MillPathOf(stored);
        // Gives the path the design in which the tab name "Break" is found, so it comes before
        // AddTab.
        path->SetDesign(m_table);
        EXPECT_TRUE(path->AddTab(TPt<int>(x + s / 2, 0), StringId("Break"), kGapTool));
        EXPECT_TRUE(path->AddTab(TPt<int>(x + s / 2, s), StringId("Break"), kGapTool));
        // The tabs were put straight into the path without the item knowing, so an offset path
        // built earlier would lack them and is dropped.
        stored->DiscardOffsetPath(true);
        return stored;
    }
    // Collects the mill paths in the layer's browse order, by which the tests pair each new path
    // with its source.
    std::vector<CDbMillPath*> Paths(CLayer* layer) const
    {
        std::vector<CDbMillPath*> out;
        // Starts the walk again from the beginning; the layer keeps the browse position between
        // calls.
        layer->ResetBrowser(false);
        for (CDbItem* item = nullptr; layer->BrowseNextItem(item);)
            if (item->GetType() == ITEM_MILL_PATH)
                out.push_back(static_cast<CDbMillPath*>(item));
        return out;
    }
    CLayerTable* m_table = nullptr;
    CLayer* m_source = nullptr;
    CNCToolTable* m_tools = nullptr;
};

struct GapVtx {
    int kind;
    TPt<int> pt;
};

// Builds a path that is already split into sections, as after tab expansion. One centre serves all
// the arcs, and they run counter-clockwise.
CMillPath Sections(const std::vector<GapVtx>& vs, const TPt<int>& centre)
{
    CMillPath p;
    // The path takes over the new vertex.
    for (const GapVtx& v : vs)
        p.AddTail(NewVertexOfKind(v.kind, v.pt, centre, false));
    return p;
}

}  // namespace

// In the line case the first section lifts at (1000, 0) and the next plunges at (2000, 0), so the
// cut joins those two points. The second section has no plunge after it and gives nothing, hence
// one cut from two segments.
TEST_F(MillFromTabsTest, AGapCutRunsFromTheLiftToTheNextPlungeAndNotPastTheLastSection)
{
    const struct {
        const char* name;
        std::vector<GapVtx> vs;
        int cuts;
        bool arc;
        TPt<int> start, end;
    } cases[] = {
        {"line gap",
         {{MP_SEG_PLG, {0, 0}}, {MP_EXT, {1000, 0}}, {MP_SEG_PLG, {2000, 0}}, {MP_EXT, {3000, 0}}},
         1,
         false,
         {1000, 0},
         {2000, 0}},
        {"arc gap keeps centre and direction",
         {{MP_ARC_PLG, {1000, 0}}, {MP_EXT, {0, 1000}}, {MP_ARC_PLG, {-1000, 0}}, {MP_EXT, {0, -1000}}},
         1,
         true,
         {0, 1000},
         {-1000, 0}},
        {"no lift: no cut", {{MP_SEG_PLG, {0, 0}}, {MP_SEG, {1000, 0}}, {MP_EXT, {2000, 0}}}, 0, false, {}, {}},
    };
    for (const auto& c : cases) {
        const CMillPath sections = Sections(c.vs, TPt<int>(0, 0));
        CDbMillPath cut(1, 0, 0);
        int it = 0, n = 0;
        CMPVtx *a = nullptr, *b = nullptr;
        // Each segment is offered in turn, and the position is passed along so that the function
        // can find what follows the segment. It reports true only when it has added a cut.
        for (bool ok = sections.GetFirstSegment(it, a, b); ok; ok = sections.GetNextSegment(it, a, b))
            n += AddTabGapCut(cut, sections, *a, *b, it) ? 1 : 0;
        EXPECT_EQ(n, c.cuts) << c.name;
        const CMillPath* made = MillPathOf(&cut);
        if (c.cuts == 0) {
            // An item that got no cut may have no path at all or an empty one; either is accepted.
            EXPECT_TRUE(!made || made->IsEmpty()) << c.name;
            continue;
        }
        ASSERT_NE(made, nullptr);
        ASSERT_GE(made->GetVertexCount(), 2) << c.name;
        EXPECT_EQ(made->GetStartPoint(), c.start) << c.name;
        EXPECT_EQ(made->GetEndPoint(), c.end) << c.name;
        EXPECT_EQ(made->GetFirstVertex()->IsArc(), c.arc) << c.name;
        if (c.arc) {
            // The cut over an arc gap must follow the same circle: a quarter turn
            // counter-clockwise from (0, 1000) to (-1000, 0).
            EXPECT_EQ(made->GetFirstVertex()->GetCentre(), TPt<int>(0, 0));
            EXPECT_FALSE(made->GetFirstVertex()->IsClockwise());
        }
    }
}

// The squares stand at 0, 2s and 4s and have compensation 0, 1 and 2, so a path can be told by its
// position and its side. Two tabs on each of three squares make six cuts.
TEST_F(MillFromTabsTest, ThreePathsWithTwoTabsGiveThreeCutPathsAndSixCutsInOneStep)
{
    const int s = 5000000;
    TabbedSquare(0, s, 0);
    TabbedSquare(2 * s, s, 1);
    TabbedSquare(4 * s, s, 2);
    CLayer* dest = m_table->GetLayer(5);
    ASSERT_FALSE(dest->IsNCLayer());
    // Forgets whatever the setup recorded, so the count below covers the command alone.
    undo.frames.clear();

    EXPECT_EQ(CreateMillPathsFromTabs(*m_source, *dest), 6);
    ASSERT_EQ(undo.frames.size(), 1u);
    EXPECT_EQ(undo.frames[0], "Create Mill Paths from Tabs");
    EXPECT_TRUE(dest->IsNCLayer());
    // The destination shares the source's table, the same object and not a copy, so tool 1 means
    // the same cutter on both layers.
    EXPECT_EQ(dest->GetNCToolTable(), m_tools);

    const std::vector<CDbMillPath*> made = Paths(dest);
    ASSERT_EQ(made.size(), 3u);
    const std::vector<CDbMillPath*> sources = Paths(m_source);
    ASSERT_EQ(sources.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The source paths keep their own sides, and each new path takes over that of its source.
        EXPECT_EQ(sources[i]->GetCompensation(), i);
        EXPECT_EQ(made[i]->GetCompensation(), i);
        EXPECT_EQ(made[i]->GetTool(), 1);
        const CMillPath* cut = MillPathOf(made[i]);
        ASSERT_NE(cut, nullptr);
        // Two segments with two plunges: the cuts of one square share an item but are separate
        // strokes.
        EXPECT_EQ(cut->GetSegmentCount(), 2);
        EXPECT_EQ(cut->GetPlungeCount(), 2);
        // Each cut spans one tab gap on the uncompensated edge.
        int it = 0;
        CMPVtx *a = nullptr, *b = nullptr;
        for (bool ok = cut->GetFirstSegment(it, a, b); ok; ok = cut->GetNextSegment(it, a, b)) {
            EXPECT_EQ(a->pt.y, b->pt.y);
            // Exactly 0 or s even for the squares with compensation 1 or 2; cuts taken from the
            // offset path would lie beside the edge.
            EXPECT_TRUE(a->pt.y == 0 || a->pt.y == s);
            // The middle of the square's bottom and top edges, where the tabs stand: for i = 1 it
            // is 2s + s / 2 = 12500000. A cut has to begin on one side of it and end on the other.
            const int mid = 2 * i * s + s / 2;
            EXPECT_LT(std::min(a->pt.x, b->pt.x), mid);
            EXPECT_GT(std::max(a->pt.x, b->pt.x), mid);
        }
    }
}

// With nothing to cut, the destination must stay untouched: it is not turned into an NC layer and
// gets no empty paths.
TEST_F(MillFromTabsTest, PathsWithoutTabsMakeNothing)
{
    CDbMillPath p(1, 0, 0);
    p.AddLine(TPt<int>(0, 0), TPt<int>(100000, 0), false);
    ASSERT_TRUE(m_source->AddItem(&p, 0, false, false));
    CLayer* dest = m_table->GetLayer(5);
    EXPECT_EQ(CreateMillPathsFromTabs(*m_source, *dest), 0);
    EXPECT_FALSE(dest->IsNCLayer());
    EXPECT_TRUE(Paths(dest).empty());
}

// The proposals are made in the constructor, so the dialog is read without being shown.
TEST_F(MillFromTabsTest, TheDialogProposesAnNcSourceAndAnEmptyNcDestination)
{
    TabbedSquare(0, 5000000, 0);
    // The active layer is not an NC layer here, so the source has to be found by looking for one.
    GetDesignEnv().ActiveLayer = 0;
    {
        CCreateMillPathsFromTabsDlg dlg(*m_table);
        EXPECT_EQ(dlg.source, 2);
        // No empty NC layer: a free layer.
        EXPECT_GE(dlg.destination, 0);
        EXPECT_NE(dlg.destination, 2);
    }
    m_table->GetLayer(4)->Type = LT_NC;
    m_table->GetLayer(4)->Visibility = 0;
    GetDesignEnv().ActiveLayer = 4;
    {
        // A hidden active layer is passed over.
        CCreateMillPathsFromTabsDlg dlg(*m_table);
        EXPECT_EQ(dlg.source, 2);
        EXPECT_EQ(dlg.destination, 4);
    }
    // Once visible, the active NC layer is proposed as the source, even though it is empty and
    // layer 2 has the tabbed path.
    m_table->GetLayer(4)->Visibility = 1;
    CCreateMillPathsFromTabsDlg dlg(*m_table);
    EXPECT_EQ(dlg.source, 4);
}
