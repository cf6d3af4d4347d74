// Drill holes merged into a layer's polygon list: holes of the drill entries that span the layer
// cut the pad, the others leave it alone.
#include "NcLayerFixture.h"

#include <climits>
#include <cmath>
#include <memory>
#include <numbers>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "layers/LayerSet.h"
#include "libs/polygon/ZandroPoly.h"
#include "nc/DrillData.h"
#include "nc/DrillHoles.h"
#include "nc/NcItemKinds.h"
#include "platform/UiPort.h"

namespace {

// Two drill layers give two holes with different reach: the one at the origin passes through all
// layers, and the one at x = 2000 exists only on inner layers 1 and 2. Layer 0 therefore sees one
// hole and layer 1 sees both.
class DrillHolesTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        // Drills are added further down, so the program's real NC item kinds are installed before
        // the table is made.
        SetNcItems(&ProgramNcItemKinds());
        m_table = NewTable();
        // Layer 3 drills through; layer 4 drills only the inner layers 1 and 2.
        for (int n : {3, 4}) {
            CLayer* nc = m_table->GetLayer(n);
            nc->Type = LT_NC;
            // No table is assigned here: the code relies on the layer having one already.
            // Diameters 1000 and 300 give hole radii of 500 and 150.
            nc->GetNCToolTable()->AddSimpleTool(1, NC_TOOL_DRILL, 1000, NC_USAGE_BOTH, 0);
            nc->GetNCToolTable()->AddSimpleTool(2, NC_TOOL_DRILL, 300, NC_USAGE_BOTH, 0);
        }
        for (int n : {1, 2}) {
            m_table->GetLayer(n)->Type = LT_INNER;
            ASSERT_TRUE(m_table->GetLayer(n)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        }
        // This set ties drill layer 4 to layers 1 and 2; its holes do not count for a layer
        // outside the set, such as 0.
        auto* blind = static_cast<CDrillLayerSet*>(m_table->GetLayerSets()->Create(LSK_DRILL, "inner"));
        blind->drillLayer = 4;
        blind->AddLayer(1);
        blind->AddLayer(2);
        ASSERT_TRUE(m_table->GetLayer(3)->AddDrill(TPt<int>(0, 0), 1, 0, 0, 0, 0, false));
        // At x = 2000 the small hole begins at 1850, well past the large one's edge at 500, so the
        // two cut areas simply add up.
        ASSERT_TRUE(m_table->GetLayer(4)->AddDrill(TPt<int>(2000, 0), 2, 0, 0, 0, 0, false));
    }

    // A pad of 4000 by 2000 over both holes.
    static std::unique_ptr<CZandroPolyList> Pad()
    {
        auto list = std::make_unique<CZandroPolyList>();
        list->Add(new CZandroPoly(CZandroRect(-1000, -1000, 3000, 1000)));
        return list;
    }
    // Sums the voids over all polygons, since a hole inside copper shows up as a void of the
    // polygon around it.
    static int Voids(const CZandroPolyList& list)
    {
        int n = 0;
        for (auto* p = list.GetFirst(); p; p = list.GetNext(p))
            n += p->Obj()->NumVoids();
        return n;
    }

    CLayerTable* m_table = nullptr;
};

TEST_F(DrillHolesTest, HolesSpanningTheLayerCutThePad)
{
    tagNETLIST_SETTINGS settings;
    // Layer 3 supplies the through entry and the layer set supplies the second, so Build() returns
    // 2.
    settings.DrillLayer = 3;
    CDrillData data(m_table);
    data.optionB = true;
    ASSERT_EQ(data.Build(&settings), 2);

    CZandroRect box;
    // For layer 0 only the through hole counts: (1000 + 1)/2 is 500 in integer arithmetic, on each
    // side of the origin.
    ASSERT_TRUE(GetDrillDataBox(0, data, box));
    EXPECT_EQ(box, CZandroRect(-500, -500, 500, 500));
    ASSERT_TRUE(GetDrillDataBox(1, data, box));
    EXPECT_EQ(box, CZandroRect(-500, -500, 2150, 500));  // radius (300 + 1)/2

    struct Case {
        int layer;
        int voids;
        double cut;
    } cases[] = {
        {0, 1, std::numbers::pi * 500 * 500},
        {1, 2, std::numbers::pi * (500 * 500 + 150 * 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        auto list = Pad();
        AddDrillHoles(c.layer, data, *list);
        ASSERT_EQ(list->NumPolys(), 1);
        EXPECT_EQ(Voids(*list), c.voids);
        // The pad's area is 4000 by 2000, or 8e6. Half a percent of the cut is allowed as error,
        // about 3927 for layer 0, because the holes are not exact circles.
        EXPECT_NEAR(list->Area(), 8e6 - c.cut, 0.005 * c.cut);
        // The edge tree exists only while the polygons are being combined, and none may remain on
        // the list afterwards.
        EXPECT_EQ(list->GetEdgeTree(), nullptr);
        EXPECT_EQ(list->BBox(), CZandroRect(-1000, -1000, 3000, 1000));
    }

    // Tool holes only cut: without copper they leave nothing.
    CZandroPolyList empty;
    AddDrillHoles(1, data, empty);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetEdgeTree(), nullptr);
}

TEST_F(DrillHolesTest, ListWithoutSpanningHoleIsUnchanged)
{
    tagNETLIST_SETTINGS settings;
    settings.DrillLayer = -1;  // only the inner entry
    CDrillData data(m_table);
    data.optionB = true;
    ASSERT_EQ(data.Build(&settings), 1);

    // Filled with recognisable values to show that a false return leaves the caller's box
    // untouched.
    CZandroRect box(1, 2, 3, 4);
    EXPECT_FALSE(GetDrillDataBox(0, data, box));
    EXPECT_EQ(box, CZandroRect(1, 2, 3, 4));

    auto list = Pad();
    // Comparing the pointer is stricter than comparing the shape: with no hole to cut, the list
    // must keep the very same polygon and not an equal copy.
    const CZandroPoly* before = list->GetFirstPoly();
    AddDrillHoles(0, data, *list);
    ASSERT_EQ(list->NumPolys(), 1);
    EXPECT_EQ(list->GetFirstPoly(), before);
    EXPECT_EQ(Voids(*list), 0);
    EXPECT_DOUBLE_EQ(list->Area(), 8e6);

    // Build() is never called on this one, so it has no entries at all.
    CDrillData none(m_table);
    auto other = Pad();
    const CZandroPoly* alone = other->GetFirstPoly();
    AddDrillHoles(0, none, *other);
    EXPECT_EQ(other->GetFirstPoly(), alone);
    EXPECT_EQ(Voids(*other), 0);
}

TEST_F(DrillHolesTest, HoleWithoutToolAddsADisc)
{
    // Synthesized holes carry no tool: their circles run counter-clockwise and unite.
    m_table->GetLayer(0)->Type = LT_TOP;
    // This flash on the top layer is the source of the one synthesized hole.
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(10000, 0), 10, 0, 0, 0, false));
    CDrillData data(m_table);
    data.SynthesizeFromTop();
    ASSERT_EQ(data.GetCount(), 1);
    const int size = data.GetEntry(0)->points.at(0).size;
    // The same rounding as for drilled holes.
    const int r = (size + 1) / 2;
    // The pad ends at x = 3000 and the hole's centre is at 10000, which leaves 7000 between them.
    // A larger radius would merge the two and spoil the count of 2.
    ASSERT_LT(r, 7000);  // the disc stays clear of the pad

    auto list = Pad();
    AddDrillHoles(0, data, *list);
    EXPECT_EQ(list->NumPolys(), 2);
    EXPECT_EQ(Voids(*list), 0);
    EXPECT_NEAR(list->Area(), 8e6 + std::numbers::pi * r * r, 0.005 * std::numbers::pi * r * r);
    // The vertical extent is the disc's alone, so this also requires r to be at least 1000, the
    // pad's half height.
    EXPECT_EQ(list->BBox(), CZandroRect(-1000, -r, 10000 + r, r));
}

TEST_F(DrillHolesTest, HoleOfTheLargestSize)
{
    // A hole of the largest size, over the pad or far off, is cut without overflow.
    tagNETLIST_SETTINGS settings;
    settings.DrillLayer = 3;
    CDrillData data(m_table);
    data.optionB = true;
    ASSERT_EQ(data.Build(&settings), 2);
    // A reference into the built data, so changing the size and position here alters what
    // AddDrillHoles() reads.
    tagDRILLREC& hole = data.GetEntry(0)->points.at(0);
    // For this size, size + 1 no longer fits in an int, so the radius of 1073741824 needs wider
    // arithmetic.
    hole.size = INT_MAX;
    struct Case {
        TPt<int> at;
        int polys;
    } cases[] = {{TPt<int>(0, 0), 0}, {TPt<int>(INT_MAX - 5, INT_MIN + 5), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.polys);
        hole.pt = c.at;
        auto list = Pad();
        AddDrillHoles(0, data, *list);
        EXPECT_EQ(list->NumPolys(), c.polys);
        EXPECT_NEAR(list->Area(), c.polys * 8e6, 1.0);
        EXPECT_EQ(list->GetEdgeTree(), nullptr);
    }
}

TEST_F(DrillHolesTest, ConfirmedAbortLeavesNoGraph)
{
    tagNETLIST_SETTINGS settings;
    settings.DrillLayer = 3;
    CDrillData data(m_table);
    data.optionB = true;
    ASSERT_EQ(data.Build(&settings), 2);

    // No polling thread: the test polls once itself.
    SetAbortThreadStarter([](std::function<void()>) { return true; });
    BeginAbortCheck(true);
    // The key press alone is not enough: the poll that follows has to notice it, standing in for
    // the thread that was not started.
    PressEscape();
    AbortPollOnce();
    HeadlessUiPort().Clear();
    // Yes is queued in advance, because the question comes up in the middle of AddDrillHoles().
    HeadlessUiPort().PushAnswer(IdYes);
    auto list = Pad();
    EXPECT_THROW(AddDrillHoles(0, data, *list), CCommandAbortException);
    // Reached because the macro catches the exception; the abort check and the thread starter are
    // reset here so that later tests do not inherit them.
    EndAbortCheck(true);
    SetAbortThreadStarter(nullptr);
    // The exception breaks off the work midway, and neither the edge tree nor the node tree may
    // stay behind on the list.
    EXPECT_EQ(list->GetEdgeTree(), nullptr);
    EXPECT_EQ(list->GetNodeTree(), nullptr);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Abort?");
}

}  // namespace
