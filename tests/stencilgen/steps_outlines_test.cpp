// Step outlines under the program's wiring (undo, polygon engine): weld on the edge, inside and
// outside at their offsets on the right sides, one item per contour, and the three ways of
// choosing areas with their messages and undo captions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "shell/ProgramFixture.h"
#include "stencil/steps/StepOutlines.h"

namespace step_outlines_test {

// Builds filled step polygons on one paste layer, runs the outline functions on them and reads the
// results back from the layer's slots, the headless UI port's messages and the undo list. The
// fixture gives the layer table a single thickness, whose Id ties the areas to the outlines made
// from them. Settings go in by reference: an entry with kind -1 is off, and Count comes back as
// the number of areas handled. SetUp empties the undo list and the messages, so the tests can
// compare both with exact values.
constexpr int kPaste = 1;

class StepOutlinesTest : public shelltest::PortsDesignTest {
protected:
    StepOutlinesTest() : PortsDesignTest("step-outlines") {}
    void SetUp() override
    {
        // The base fixture has to run first, because the following lines already use m_table.
        PortsDesignTest::SetUp();
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().MacroRunning = 0;
        m_table->GetLayer(kPaste)->Type = LT_PASTE_TOP;
        m_table->stepThicknesses = {NewStepThickness(12700)};
        // Recording must be on before the frames can be counted; the list is emptied afterwards so
        // that GetUndoCount() starts at 0.
        ASSERT_TRUE(SetUndoEnabled(true));
        ClearUndo();
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // The dialog hook outlives a test. Left in place it would answer in the next one, and the
        // item command's first call relies on there being no dialog.
        SetStepOutlineDialog(nullptr);
        PortsDesignTest::TearDown();
    }

    int Id() const { return m_table->stepThicknesses[0].Id; }
    CLayer& Paste() { return *m_table->GetLayer(kPaste); }
    // The polygon built here is local, so callers get the item found last on the layer and never
    // the address of poly.
    CDbItem* Area(int x1, int y1, int x2, int y2, bool withVoid = false)
    {
        CDbPoly poly(x1, y1, x2, y2);
        if (withVoid) {
            CPolygon* v = poly.AddVoid();
            // The void is inset by a quarter of each side: an area of 0..400000 gets a void of
            // 100000..300000.
            const int w = (x2 - x1) / 4, h = (y2 - y1) / 4;
            // Five points for four corners, as the ring ends on its first point.
            for (const TPt<int>& p : {TPt<int>(x1 + w, y1 + h), TPt<int>(x2 - w, y1 + h), TPt<int>(x2 - w, y2 - h),
                                      TPt<int>(x1 + w, y2 - h), TPt<int>(x1 + w, y1 + h)})
                v->AddCrn(p);
            v->Close(true);
        }
        // Filled plus a step index makes a step area. The outlines tested below carry the same
        // step index but are not filled.
        poly.SetRaster(true);
        poly.SetStepIndex(Id());
        EXPECT_TRUE(Paste().AddItem(&poly, 0, false, false));
        return Paste().GetLastItem();
    }
    // The live outlines of the layer, in layer order.
    std::vector<CDbPoly*> Outlines()
    {
        std::vector<CDbPoly*> out;
        for (int64_t i = 0; i < Paste().GetSlotCount(); ++i) {
            // A slot can be null or have no live item, for example after a deletion, so both are
            // ruled out before the item is read.
            CItemSlot* slot = Paste().GetSlot(i);
            // The cast is unchecked and rests on IsStepOutline() letting only polygons through. It
            // also keeps out the areas themselves, which share the layer.
            if (slot && slot->HasLiveItem() && IsStepOutline(*slot->item))
                out.push_back(static_cast<CDbPoly*>(slot->item));
        }
        return out;
    }
    // Only the entry of the kind on, at the offset.
    static CStepOutlineSettings Only(int kind, int offset, int size = 25400)
    {
        CStepOutlineSettings s;
        // Only(1, 12700) gives the kinds -1, 1, -1. Size and offset are the same in all three
        // entries, and each Count starts at 0.
        for (int i = 0; i < 3; ++i)
            s.entries[static_cast<std::size_t>(i)] = {i == kind ? i : -1, size, offset, 0};
        return s;
    }
    // The line width is not part of the contour; it comes from the aperture that the item's D code
    // names.
    int Diameter(const CDbPoly& item) { return m_apertures->GetAperture(item.GetDCode())->GetWidth(); }
    // Caption and text are joined, so one comparison checks both as well as the number and order
    // of messages.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.caption + ": " + m.request.text);
        return out;
    }
};

// Takes the contour alone, without the drawn width: a weld drawn at 20000 around 200000 by 100000
// still has exactly the area's box.
TRct<int> Box(const CDbPoly* p) { return p->GetOutline()->GetExtents(); }

TEST_F(StepOutlinesTest, WeldAtOffsetZeroFollowsTheEdgeDrawnWithItsSize)
{
    CDbItem* area = Area(0, 0, 200000, 100000);
    // 20000 differs from the default size of Only(), so the diameter check shows that the entry's
    // size is used.
    CStepOutlineSettings s = Only(0, 0, 20000);
    ASSERT_TRUE(CreateStepOutlines(*area, s));
    const std::vector<CDbPoly*> out = Outlines();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0]->IsRaster());
    EXPECT_EQ(out[0]->GetStepIndex(), Id());
    EXPECT_EQ(out[0]->GetStepField(), 0);
    EXPECT_EQ(Diameter(*out[0]), 20000);
    EXPECT_EQ(Box(out[0]), TRct<int>(0, 0, 200000, 100000));
    EXPECT_EQ(s.entries[0].Count, 1);
    // The area itself stays a filled step area.
    EXPECT_TRUE(IsStepArea(*area, m_table->stepThicknesses));
}

TEST_F(StepOutlinesTest, InsideLiesInsideTheEdgeAndOutsideOutsideAtTheirOffset)
{
    // With an offset, the weld (kind 0) lies outside the edge just as kind 2 does; only kind 1
    // goes inwards.
    const struct {
        int kind;
        int offset;
        int grow;  // how far the outline lies beyond the edge
    } cases[] = {{1, 12700, -12700}, {2, 12700, 12700}, {0, 12700, 12700}, {1, 1, -1}, {2, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.offset));
        // Outlines() has collected its pointers before the first deletion, so the loop does not
        // walk the slots while they change. Leftovers would break the count of one below.
        for (CDbPoly* o : Outlines())
            Paste().DeleteItem(o, false, false, true);
        CDbItem* area = Area(0, 0, 200000, 100000);
        CStepOutlineSettings s = Only(c.kind, c.offset);
        ASSERT_TRUE(CreateStepOutlines(*area, s));
        const std::vector<CDbPoly*> out = Outlines();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->GetStepField(), c.kind);
        const TRct<int> b = Box(out[0]);
        // For kind 1 at 12700, grow is -12700, so the box should run from 12700 to 187300 in x and
        // from 12700 to 87300 in y. The 2 units leave room for rounding.
        EXPECT_NEAR(b.x1, -c.grow, 2);
        EXPECT_NEAR(b.y1, -c.grow, 2);
        EXPECT_NEAR(b.x2, 200000 + c.grow, 2);
        EXPECT_NEAR(b.y2, 100000 + c.grow, 2);
        // The area goes too, since the next case puts a new one in the same place.
        Paste().DeleteItem(area, false, false, true);
    }
}

TEST_F(StepOutlinesTest, AnAreaWithAVoidGivesTwoItemsAndCountsOnce)
{
    CDbItem* area = Area(0, 0, 400000, 400000, true);
    CStepOutlineSettings s = Only(1, 12700);
    ASSERT_TRUE(CreateStepOutlines(*area, s));
    const std::vector<CDbPoly*> out = Outlines();
    ASSERT_EQ(out.size(), 2u);
    // Count goes up per area, not per contour, though two items were made.
    EXPECT_EQ(s.entries[1].Count, 1);
    // Inside the outer edge, and the void's contour moved away from the void.
    TRct<int> outer = Box(out[0]), inner = Box(out[1]);
    // No order of the two items is assumed; the wider one is taken as the outer contour.
    if (outer.Width() < inner.Width())
        std::swap(outer, inner);
    EXPECT_NEAR(outer.x1, 12700, 2);
    // Inside the area means away from the void, so the void's contour grows from 100000 to 87300
    // at its left edge.
    EXPECT_NEAR(inner.x1, 100000 - 12700, 2);
}

TEST_F(StepOutlinesTest, ANonStepItemOrAShrinkThatLeavesNothingMakesNoOutline)
{
    // Filled, but without a step index, so it is no step area.
    CDbPoly plain(0, 0, 1000, 1000);
    plain.SetRaster(true);
    ASSERT_TRUE(Paste().AddItem(&plain, 0, false, false));
    CStepOutlineSettings s = Only(0, 0);
    EXPECT_FALSE(CreateStepOutlines(*Paste().GetLastItem(), s));

    // Weld grows and is made; inside shrinks a 20000 area by 12700 to nothing: the run stops there.
    CDbItem* small = Area(10000, 10000, 30000, 30000);
    // The default settings have several kinds on. Shrinking by 12700 on both sides takes 25400,
    // more than the 20000 the area has.
    CStepOutlineSettings all;
    EXPECT_FALSE(CreateStepOutlines(*small, all));
    EXPECT_EQ(all.entries[0].Count, 1);
    EXPECT_EQ(all.entries[1].Count, 0);
    // Kind 2 would have fitted, but it comes after the failure and is not tried.
    EXPECT_EQ(all.entries[2].Count, 0);
    // The weld made before the stop stays on the layer although the call returned false.
    EXPECT_EQ(Outlines().size(), 1u);
}

TEST_F(StepOutlinesTest, PickingAnItemThatIsNoStepAreaWarnsAndChangesNothing)
{
    CDbPoly plain(0, 0, 1000, 1000);
    plain.SetRaster(true);
    ASSERT_TRUE(Paste().AddItem(&plain, 0, false, false));
    CStepOutlineSettings s = Only(0, 0);
    EXPECT_FALSE(CreateStepOutlinesForPick(*Paste().GetLastItem(), s));
    EXPECT_EQ(Shown(), std::vector<std::string>{"Warning: Selected item is not a step area."});
    EXPECT_TRUE(Outlines().empty());
    // A refused pick must not leave an empty frame in the undo list.
    EXPECT_EQ(GetUndoCount(), 0);

    ASSERT_TRUE(CreateStepOutlinesForPick(*Area(0, 0, 100000, 100000), s));
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Create Step Outlines - Item");
    // One undo takes the outline away again, so the whole pick lies in a single frame.
    UndoLast(false);
    EXPECT_TRUE(Outlines().empty());
}

TEST_F(StepOutlinesTest, TheLayerPassWithoutStepAreasSaysSoAndOtherwiseMakesOneFrame)
{
    CStepOutlineSettings s = Only(0, 0);
    EXPECT_EQ(CreateStepOutlinesOnPasteLayers(*m_table, s), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Note: No step areas found."});
    EXPECT_EQ(GetUndoCount(), 0);

    Area(0, 0, 100000, 100000);
    Area(300000, 0, 400000, 100000);
    // The result counts step areas, here one for each of the two squares.
    EXPECT_EQ(CreateStepOutlinesOnPasteLayers(*m_table, s), 2);
    EXPECT_EQ(Outlines().size(), 2u);
    // Count sums over all areas of the pass, and the earlier pass that found none added nothing to
    // it.
    EXPECT_EQ(s.entries[0].Count, 2);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Create Step Outlines - Layer");
}

TEST_F(StepOutlinesTest, AWindowHandlesOnlyItsStepAreasInOneFrame)
{
    CDbPoly plain(0, 0, 1000, 1000);
    plain.SetRaster(true);
    ASSERT_TRUE(Paste().AddItem(&plain, 0, false, false));
    CDbItem* other = Paste().GetLastItem();
    CStepOutlineSettings s = Only(0, 0);
    // A window without step areas returns 0, and no frame is opened.
    EXPECT_EQ(CreateStepOutlinesForWindow({other}, s), 0);
    EXPECT_EQ(GetUndoCount(), 0);
    CDbItem* a = Area(0, 0, 100000, 100000);
    CDbItem* b = Area(300000, 0, 400000, 100000);
    // The plain item is passed over without spoiling the run: three items go in and two are
    // handled.
    EXPECT_EQ(CreateStepOutlinesForWindow({other, a, b}, s), 2);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Create Step Outlines - Window");
}

TEST_F(StepOutlinesTest, TheItemCommandRunsOnlyAfterOk)
{
    CDbItem* area = Area(0, 0, 100000, 100000);
    EXPECT_FALSE(CreateItemStepOutlines(*area));  // no dialog: Cancel
    EXPECT_TRUE(Outlines().empty());
    // The hook stands for the user: it edits the settings in place, and returning true means OK.
    SetStepOutlineDialog([](CStepOutlineSettings& s) {
        s.entries[1].Kind = -1;
        s.entries[2].Kind = -1;
        s.entries[0] = {0, 25400, 0, 7};
        return true;
    });
    EXPECT_TRUE(CreateItemStepOutlines(*area));
    EXPECT_EQ(Outlines().size(), 1u);
    ASSERT_EQ(GetUndoCount(), 1);
    // This command's caption differs from the one CreateStepOutlinesForPick() gives its frame.
    EXPECT_EQ(GetUndoCaption(0), "CreateStepOutlines");
}

}  // namespace step_outlines_test
