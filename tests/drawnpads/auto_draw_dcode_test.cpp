// The single-draw rules of the automatic conversion: the rectangle a square pen paints, the
// oblong a round pen paints unless another stroke of the pen touches it.
#include <gtest/gtest.h>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "fab/drawn/AutoDrawDcode.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"

namespace {

class AutoDrawDcodeTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
    }
    CDbItem* Draw(TPt<int> a, TPt<int> b, int dcode)
    {
        m_layer->AddDraw(a, b, dcode, 0, 0, 0, false);
        return m_layer->GetLastItem();
    }
    const CAperture* Ap(int d) { return Apertures().GetAt(d); }
    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

TEST_F(AutoDrawDcodeTest, SquarePenGivesTheRectangleItPaints)
{
    const int pen = Apertures().FindOrAddShape(ApShapeSquare, 20, 0, 0, -1, true);
    const struct {
        TPt<int> a, b;
        int w, h;  // 0: -1 expected
    } cases[] = {{{0, 0}, {100, 0}, 120, 20}, {{0, 0}, {0, 100}, 20, 120}, {{0, 0}, {70, 70}, 0, 0}};
    for (const auto& c : cases) {
        const int d = AutoDrawRectangleDcode(Apertures(), *Draw(c.a, c.b, pen));
        if (c.w == 0) {
            EXPECT_EQ(d, -1);
            continue;
        }
        ASSERT_GE(d, 0);
        EXPECT_EQ(Ap(d)->GetShapeType(), ApShapeRectangle);
        EXPECT_EQ(Ap(d)->GetWidth(), c.w);
        EXPECT_EQ(Ap(d)->GetHeight(), c.h);
        EXPECT_EQ(Ap(d)->GetType(), ApTypeSMT);
    }
    // found again, not added twice
    EXPECT_EQ(AutoDrawRectangleDcode(Apertures(), *Draw({500, 0}, {600, 0}, pen)),
              AutoDrawRectangleDcode(Apertures(), *Draw({0, 500}, {100, 500}, pen)));
    // a draw of no length keeps its D-code; a round pen is not this rule's
    EXPECT_EQ(AutoDrawRectangleDcode(Apertures(), *Draw({9, 9}, {9, 9}, pen)), pen);
    const int round = Apertures().FindOrAddShape(ApShapeRound, 20, 0, 0, -1, true);
    EXPECT_EQ(AutoDrawRectangleDcode(Apertures(), *Draw({0, 0}, {100, 0}, round)), -1);
}

TEST_F(AutoDrawDcodeTest, RoundPenGivesAnOblongUnlessTouched)
{
    const int round = Apertures().FindOrAddShape(ApShapeRound, 20, 0, 0, -1, true);
    CDbItem* lone = Draw({0, 0}, {100, 0}, round);
    const int d = AutoDrawOblongDcode(Apertures(), *m_layer, *lone, 5);
    ASSERT_GE(d, 0);
    EXPECT_EQ(Ap(d)->GetShapeType(), ApShapeOblong);
    EXPECT_EQ(Ap(d)->GetWidth(), 120);
    EXPECT_EQ(Ap(d)->GetHeight(), 20);
    // 21 apart: a gap of 1, not touching; 20 apart: edge to edge
    CDbItem* near = Draw({0, 1000}, {100, 1000}, round);
    m_layer->AddFlash(TPt<int>(50, 1021), round, 0, 0, 0, false);
    EXPECT_GE(AutoDrawOblongDcode(Apertures(), *m_layer, *near, 5), 0);
    m_layer->AddFlash(TPt<int>(50, 980), round, 0, 0, 0, false);
    EXPECT_EQ(AutoDrawOblongDcode(Apertures(), *m_layer, *near, 5), -1);
    EXPECT_EQ(AutoDrawOblongDcode(Apertures(), *m_layer, *Draw({0, 5000}, {50, 5050}, round), 5), -1);
}

}  // namespace
