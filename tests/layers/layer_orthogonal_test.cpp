// Whether a layer may become V-Score: every item a straight horizontal or vertical line.
#include <memory>

#include "LayerFixture.h"
#include "apertures/Aperture.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

namespace {

// Checks CLayer::IsOrthogonal, and the point test SharesAxis, on one layer of a fresh table. SetUp
// gives D-code 10 a shape first, because the items the tests add refer to it, and Add asserts that
// the layer took the item. Items that should pass pile up on the layer, while an item that should
// fail is added to a layer just cleared, so a false answer can come only from that item.
class LayerOrthogonalTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        Apertures().SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
        layer = NewTable()->GetLayer(0);
    }
    void Add(CDbItem& item) { ASSERT_TRUE(layer->AddItem(&item, 0, false, false)); }
    CLayer* layer = nullptr;
};

TEST_F(LayerOrthogonalTest, AxisSharingPoints)
{
    EXPECT_TRUE(SharesAxis({0, 5}, {0, 9}));
    EXPECT_TRUE(SharesAxis({3, 5}, {8, 5}));
    // Equal points share both axes, so a step of no length counts as straight.
    EXPECT_TRUE(SharesAxis({3, 5}, {3, 5}));
    EXPECT_FALSE(SharesAxis({0, 0}, {1, 1}));
}

TEST_F(LayerOrthogonalTest, StraightDrawsAndRectanglesPassDiagonalsArcsFlashesAndVoidsFail)
{
    // A layer without items passes: nothing on it breaks the rule.
    EXPECT_TRUE(layer->IsOrthogonal());
    CDbDraw across({0, 0}, {1000, 0}, 10), up({0, 0}, {0, 1000}, 10);
    Add(across);
    Add(up);
    EXPECT_TRUE(layer->IsOrthogonal());
    CDbPoly rect(0, 0, 2000, 1000);
    rect.SetDCode(10);
    Add(rect);
    EXPECT_TRUE(layer->IsOrthogonal());

    const auto fails = [this](CDbItem& item) {
        layer->Clear(false);
        Add(item);
        EXPECT_FALSE(layer->IsOrthogonal());
    };
    CDbDraw diagonal({0, 0}, {1000, 1000}, 10);
    fails(diagonal);
    // A flash draws no line at all, yet its presence is enough to rule the layer out.
    CDbFlash flash(TPt<int>(0, 0), 10);
    fails(flash);
    CDbArc arc({1000, 0}, {0, 0}, {0, 1000}, false, 10);
    fails(arc);
    CDbPoly slanted;
    slanted.AddCorner({0, 0}, false, false);
    slanted.AddCorner({1000, 0}, false, false);
    slanted.AddCorner({500, 800}, false, false);
    slanted.AddCorner({0, 0}, false, false);
    slanted.SetDCode(10);
    fails(slanted);
    CDbPoly rounded;
    rounded.AddCorner({0, 0}, false, false);
    rounded.AddCorner({1000, 0}, false, false);
    rounded.AddCorner({1000, 500}, true, false);
    rounded.AddCorner({1000, 1000}, false, false);
    rounded.AddCorner({0, 0}, false, false);
    rounded.SetDCode(10);
    fails(rounded);
    // The outline alone is a rectangle like the one that passed above, so it is the void that
    // makes this polygon fail.
    CDbPoly holed(0, 0, 2000, 2000);
    CPolygon* hole = holed.AddVoid();
    for (TPt<int> p : {TPt<int>(500, 500), TPt<int>(1000, 500), TPt<int>(1000, 1000), TPt<int>(500, 500)})
        hole->AddCrn(p);
    holed.SetDCode(10);
    fails(holed);
}

}  // namespace
