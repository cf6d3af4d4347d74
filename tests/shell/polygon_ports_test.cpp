// The polygon operations as the program wires them: the board outline of several items, the edge
// to edge distance of items and the custom apertures that undersizing makes all go through the
// real polygon library.
#include <gtest/gtest.h>

#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "shell/Ports.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "geom/Polygon.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Builds a design of its own on the program's real ports. The session is started clean before the
// ports are installed, and the layer table is made current only once its layers exist.
class PolygonPortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
    }
    void TearDown() override
    {
        // The global pointer is cleared before the table is destroyed, so that nothing can reach a
        // dead table through it.
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ResetSession();
    }

    pxtest::TempFolder m_folder{"polyports"};
    // Declared before m_design, which is built on its address: members are destroyed in reverse
    // order, so the list outlives the table.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_design;
};

}  // namespace

TEST_F(PolygonPortsTest, BoardOutlineOfSeveralItems)
{
    CLayer* border = m_design->GetLayer(0);
    border->Type = LT_BORDER;
    const int pen = m_apertures.FindOrAddShape(ApShapeRound, 100, 0, 0, 0, true);
    ASSERT_TRUE(border->AddDraw(TPt<int>(0, 0), TPt<int>(10000, 0), pen, 0, 0, 0, false));
    ASSERT_TRUE(border->AddDraw(TPt<int>(10000, 0), TPt<int>(10000, 5000), pen, 0, 0, 0, false));
    // The caller owns the returned polygon, so it goes straight into a unique_ptr.
    std::unique_ptr<CPolygon> outline(GetBoardOutline(m_design.get(), false));
    ASSERT_NE(outline, nullptr);
    const TRct<int> box = outline->GetExtents();
    // The pen is 100 across, so the outline lies 50 outside the centre lines: x from -50 to 10050
    // and y up to 5050. The tolerance of 2 leaves room for rounding the pen's curves.
    EXPECT_NEAR(box.x1, -50, 2);
    EXPECT_NEAR(box.x2, 10050, 2);
    EXPECT_NEAR(box.y2, 5050, 2);
}

TEST_F(PolygonPortsTest, ItemDistancesGoThroughThePolygons)
{
    CLayer* l = m_design->GetLayer(0);
    const int pad = m_apertures.FindOrAddShape(ApShapeRound, 20000, 0, 0, 0, true);
    // The bar is 100000 wide and centred on x = 90000, so its left edge is at 90000 - 50000. The
    // round pad's radius is 10000, which leaves a gap of 30000.
    const int bar = m_apertures.FindOrAddShape(ApShapeRectangle, 100000, 40000, 0, 0, true);
    ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false));
    CDbItem* a = l->GetLastItem();
    ASSERT_TRUE(l->AddFlash(TPt<int>(90000, 0), bar, 0, 0, 0, false));
    CDbItem* b = l->GetLastItem();
    // The pad's edge at 10000, the bar's at 40000.
    EXPECT_NEAR(a->DistanceTo(b), 30000, 2);
    EXPECT_TRUE(static_cast<CDbFlash*>(a)->Touches(a));
}

TEST_F(PolygonPortsTest, UndersizingMakesACustomApertureOfPolygons)
{
    CApRound round(100000);
    std::unique_ptr<CAperture> smaller(round.UndersizeByPolygons(10000, nullptr));
    ASSERT_NE(smaller, nullptr);
    EXPECT_TRUE(smaller->IsCustom());
    const TRct<int> box = smaller->GetOutlineExtents();
    EXPECT_LT(box.x2 - box.x1, 100000);
    // The bounds are loose on purpose: a width of 90000, with 10000 taken off once, and one of
    // 80000, with it taken off each side, both pass.
    EXPECT_GT(box.x2 - box.x1, 70000);
}
