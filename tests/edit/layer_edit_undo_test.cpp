// Cutting a layer to another layer's area, combining equal D-codes and consolidating vectors on a
// mixed layer are each one undo step that brings the items back as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "fab/LayerClip.h"
#include "fab/VectorConsolidate.h"
#include "layers/CombineDCodes.h"
#include "model/GerberItems.h"
#include "apertures/ApShapes.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs three layer edits against the real undo stack and checks that one undo restores the items.
// The fixture installs the layer port and the recorder, and turns undo on for an empty design.
// Each test fills layer 0, runs its command, expects one captioned step, then undoes it and reads
// the slots again. Items are added with a last argument of false and leave no step of their own,
// which the count of 1 relies on.
class LayerEditUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&m_recorder);
        GetLayerTable()->Reset(0);
        GetLayerTable()->InitAllLayers(false);
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        ASSERT_TRUE(ResetUndo());
    }
    // The recorder is a member, so its pointer is withdrawn here before the fixture destroys it.
    void TearDown() override
    {
        ResetSession();
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
    static CLayer* Layer(int n) { return GetLayerTable()->GetLayer(n); }
    // The outline gets POLY_RASTER to make it a filled area. The polygon is a local that ends with
    // this call, so later checks must read the layer's item.
    static void Box(int layer, int x1, int y1, int x2, int y2)
    {
        CDbPoly filled(x1, y1, x2, y2);
        filled.GetOutline()->SetFlagBits(POLY_RASTER, true);
        ASSERT_TRUE(Layer(layer)->AddItem(&filled, 0, false, false));
    }
    // Counts live items rather than slots, because a slot can remain after its item is gone.
    static int Live(int layer)
    {
        int n = 0;
        for (std::int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i)
            n += Layer(layer)->GetSlot(i)->HasLiveItem();
        return n;
    }

    pxtest::TempFolder m_folder{"layer-edit-undo"};
    CUndoRecorder m_recorder;
};

}  // namespace

// The clip area starts at x = 1000000. The first box reaches x = 2000000 and is cut, while the
// second ends at 500000, lies outside and goes, so 2 items become 1.
TEST_F(LayerEditUndoTest, UndoBringsBackTheClipLayerInOneStep)
{
    Box(0, 0, 0, 2000000, 1000000);
    Box(0, 0, 2000000, 500000, 2500000);
    Box(1, 1000000, 0, 3000000, 3000000);
    ASSERT_TRUE(ClipLayerToLayer(*Layer(0), *Layer(1), 0, true, false, 0));
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Macro ClipToLayer");
    EXPECT_EQ(Live(0), 1);
    UndoLast(false);
    EXPECT_EQ(Live(0), 2);
    // Two live items could still include a cut one, so the extents are checked too. The first live
    // item must span x from 0 to 2000000 again; a piece cut to the clip area could not start at 0.
    TRct<int> first = TRct<int>::Empty();
    for (std::int64_t i = 0; i < Layer(0)->GetSlotCount(); ++i)
        if (Layer(0)->GetSlot(i)->HasLiveItem() && first.IsEmptyValue())
            first = Layer(0)->GetSlot(i)->item->GetExtents();
    EXPECT_EQ(first.x1, 0);
    EXPECT_EQ(first.x2, 2000000);
}

TEST_F(LayerEditUndoTest, UndoGivesTheCombinedItemsTheirDCodesBack)
{
    CApertureList& list = *GetLayerTable()->GetApertureList();
    // Both D-codes hold the same round aperture. The flash sits on the higher one, so combining
    // has to move it from 11 to 10.
    list.SetAperture(10, new CApRound(25400));
    list.SetAperture(11, new CApRound(25400));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    ASSERT_EQ(CombineDCodes(*GetLayerTable(), 0), 1);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "CombineDCodes");
    // Searches the slots on every call, so it holds no item pointer across the undo. The result is
    // -1 when nothing is live, which matches neither expected D-code.
    const auto dcode = [&] {
        for (std::int64_t i = 0; i < Layer(0)->GetSlotCount(); ++i)
            if (Layer(0)->GetSlot(i)->HasLiveItem())
                return static_cast<const CDbGerber*>(Layer(0)->GetSlot(i)->item)->GetDCode();
        return -1;
    };
    EXPECT_EQ(dcode(), 10);
    UndoLast(false);
    EXPECT_EQ(dcode(), 11);
    EXPECT_EQ(Live(0), 1);
}

TEST_F(LayerEditUndoTest, UndoOfAConsolidationOnAMixedLayerBringsBackTheDrawingOrder)
{
    CApertureList& list = *GetLayerTable()->GetApertureList();
    list.SetAperture(10, new CApRound(2540));
    CLayer& l = *Layer(0);
    // dark, clear, clear, dark, dark: each run of two joins.
    const struct {
        TPt<int> a, b;
        uint32_t flags;
    } draws[] = {{{0, 0}, {1000, 1000}, 0},
                 {{0, 0}, {1000, 0}, IF_CLEAR},
                 {{1000, 0}, {1000, 1000}, IF_CLEAR},
                 {{0, 500}, {1000, 500}, 0},
                 {{1000, 500}, {1000, 2000}, 0}};
    for (const auto& d : draws)
        ASSERT_TRUE(l.AddDraw(d.a, d.b, 10, d.flags, 0, 0, false));
    // Writes the layer as text in slot order: P or D for polygon or draw, then - for clear or +
    // for dark. Clear items erase what was drawn before them, so a changed order would change the
    // image.
    const auto order = [&] {
        std::string out;
        for (std::int64_t i = 0; i < l.GetSlotCount(); ++i)
            if (CItemSlot* s = l.GetSlot(i); s->HasLiveItem())
                out += std::string(s->item->GetType() == ITEM_POLY ? "P" : "D") + (s->item->IsClear() ? "-" : "+");
        return out;
    };
    ConsolidateVectoredItems(*GetLayerTable(), {0}, 1, true);
    // The first dark draw has no dark neighbour and stays a draw. The two clear ones join into P-,
    // the last two dark ones into P+, and no run reaches across a change of polarity.
    EXPECT_EQ(order(), "D+P-P+");
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Reduce Vector Count");
    UndoLast(false);
    EXPECT_EQ(order(), "D+D-D-D+D+");
    // The text cannot tell draws of equal polarity apart, so start points are compared as well. k
    // counts live items, not slots, and thus stays in step with the table.
    std::int64_t k = 0;
    for (std::int64_t i = 0; i < l.GetSlotCount(); ++i)
        if (CItemSlot* s = l.GetSlot(i); s->HasLiveItem()) {
            // Stops before draws is read past its five entries.
            ASSERT_LT(k, 5);
            EXPECT_EQ(s->item->GetSegment().p1, draws[k].a) << k;
            ++k;
        }
}
