// Anti-pads of a GenCAD import's planes: voids around the flashes of other nets inside each marked
// plane, with the plane's clearance or the one asked for once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DesignTableFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/GenCadAntiPads.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"
#include "platform/UiPort.h"

namespace {

// Checks which voids an anti-pad pass cuts into marked planes, both when it is called directly and
// when it runs at the end of a read flagged as a GenCAD import. Each test builds a layer table
// with round or rectangular apertures, lays a plane on a layer, flashes pads over it, and then
// compares the plane's void list. The spacing property on the plane drives the pass: a positive
// value is used as it stands, zero leads to a question to the user, and a plane without the
// property gets no voids. Answers to that question are queued in the headless UI port before the
// pass runs.
class GenCadAntiPadsTest : public DesignTableFixture {
protected:
    GenCadAntiPadsTest() : DesignTableFixture("gencad-antipads") {}

    // A plane of the net over (0, 0)-(100000, 100000); spacing < 0: no mark at all.
    CDbPoly* Plane(CLayer& layer, const char* net, int spacing)
    {
        // The polygon is only a local template handed to the layer, so later checks must go
        // through the pointer fetched back from the layer.
        CDbPoly plane(0, 0, 100000, 100000);
        plane.SetDCode(10);
        plane.SetRaster(true);
        plane.SetNet(StringId(net));
        // Zero still writes the property, which is how the clearance test gets a plane that is
        // marked but has no usable spacing.
        if (spacing >= 0)
            plane.EnsurePropertyList()->SetInteger(StringId("^PlaneSpacing"), spacing);
        EXPECT_TRUE(layer.AddItem(&plane, 0, false, true));
        return dynamic_cast<CDbPoly*>(layer.GetLastItem());
    }
    static std::vector<TPt<int>> Corners(const CPolygon& p)
    {
        std::vector<TPt<int>> out;
        for (int i = 0; i < p.GetCount(); ++i)
            out.push_back(p.GetCrn(i).Loc());
        return out;
    }
    // A null plane and a plane without a void list both count as 0.
    static int Voids(const CDbPoly* p) { return p && p->GetVoids() ? static_cast<int>(p->GetVoids()->size()) : 0; }
};

bool AntiPadLogHas(const std::string& text)
{
    // Matches the whole text and the warning type, so the same words logged at another level do
    // not count.
    for (const auto& e : LogEntries())
        if (e.text == text && e.type == LOG_WARNING)
            return true;
    return false;
}

TEST_F(GenCadAntiPadsTest, FlashesOfOtherNetsInsideThePlaneGetAnAntiPad)
{
    CLayerTable& t = NewTable();
    CApertureList& list = *t.GetApertureList();
    list.SetAperture(10, list.CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    list.SetAperture(11, list.CreateAperture(ApShapeRectangle, 1000, 500, 0, -1));
    CLayer& top = *t.GetLayer(0);
    top.Type = LT_TOP;
    CDbPoly* plane = Plane(top, "GND", 100);
    ASSERT_TRUE(top.AddFlash({50000, 50000}, 11, 0, StringId("SIG"), 0, false));  // rectangle
    ASSERT_TRUE(top.AddFlash({20000, 20000}, 10, 0, StringId("SIG"), 0, false));  // round
    ASSERT_TRUE(top.AddFlash({30000, 30000}, 10, 0, StringId("GND"), 0, false));  // own net
    list.SetAperture(12, list.CreateAperture(ApShapeRound, 4000, 4000, 0, -1));
    // Its centre is on the plane, its extents cross the plane's box.
    ASSERT_TRUE(top.AddFlash({99000, 50000}, 12, 0, StringId("SIG"), 0, false));
    GenCADGenerateAntiPads(t, list);
    // Four flashes, two voids: the GND flash shares the plane's net, and the 4000 wide flash at x
    // = 99000 reaches 101000, past the edge at 100000.
    ASSERT_EQ(Voids(plane), 2);
    const auto& voids = *plane->GetVoids();
    // Voids follow the order of the flashes, so the rectangle is first. Half its size plus the
    // spacing of 100 gives 500 + 100 = 600 in x and 250 + 100 = 350 in y around (50000, 50000);
    // the first corner is repeated to close the outline.
    EXPECT_EQ(Corners(*voids[0]),
              (std::vector<TPt<int>>{{49400, 49650}, {50600, 49650}, {50600, 50350}, {49400, 50350}, {49400, 49650}}));
    const std::vector<TPt<int>> circle = Corners(*voids[1]);
    // A round void is a start point, an arc corner holding the centre, and the start point again.
    // The radius is 500 + 100 = 600, hence x = 20600.
    EXPECT_EQ(circle, (std::vector<TPt<int>>{{20600, 20000}, {20000, 20000}, {20600, 20000}}));
    EXPECT_TRUE(voids[1]->GetCrn(1).IsArc());
    EXPECT_FALSE(voids[1]->GetCrn(1).IsCW());
    // The mark is gone.
    EXPECT_EQ(plane->GetPropertyList()->Find(StringId("^PlaneSpacing")), nullptr);
}

// The closing steps of a GenCAD import's read cut the anti-pads; a design read as it was saved
// keeps its planes as they are.
TEST_F(GenCadAntiPadsTest, AGenCadImportsReadCutsTheAntiPads)
{
    CLayerTable& t = NewTable();
    CApertureList& list = *t.GetApertureList();
    list.SetAperture(10, list.CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    CLayer& top = *t.GetLayer(0);
    top.Type = LT_TOP;
    top.SetLyrName("TOP");
    Plane(top, "GND", 100);
    ASSERT_TRUE(top.AddFlash({20000, 20000}, 10, 0, StringId("SIG"), 0, false));
    const std::string path = m_folder / "import.prdx";
    // Saved with the spacing mark still on the plane and no void cut, so both passes below start
    // from the same file and differ only in the import flag.
    ASSERT_TRUE(SaveDesignFile(NewContext(t), path));
    for (bool gencad : {false, true}) {
        SCOPED_TRACE(gencad);
        CLayerTable& back = NewTable();
        CDesignFileContext& ctx = NewContext(back);
        ctx.gencadImport = gencad;
        ASSERT_EQ(ReadDesignFile(ctx, path), 1);
        ctx.ReleaseLock(false);
        const CDbPoly* plane = nullptr;
        // Takes the first polygon found on any layer that has storage; both loops stop once it is
        // set.
        for (int i = 0; i < back.GetCount() && !plane; ++i)
            if (CLayer* l = back.GetLayer(i); l && l->HasStorage())
                for (int64_t k = 0; k < l->GetSlotCount() && !plane; ++k)
                    plane = dynamic_cast<const CDbPoly*>(l->GetItem(static_cast<int>(k)));
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(Voids(plane), gencad ? 1 : 0);
    }
}

TEST_F(GenCadAntiPadsTest, AMissingClearanceIsAskedForOnce)
{
    struct Case {
        const char* what;
        // An empty optional stands for a cancelled dialog.
        std::optional<std::string> answer;
        // The cases show 2540000 units to the inch: 0.01 inch is 25400 and 0.002 inch is 5080,
        // each added to the flash radius of 500.
        int radius;  // of the anti-pad of a round 1,000 flash
        const char* log;
    };
    const std::vector<Case> cases = {
        {"0.01 inch for both", std::string("0.01"), 500 + 25400,
         "GenCAD \"plane\" clearance not specified. User specifies 0.010000."},
        {"cancel takes 0.002 inch", std::nullopt, 500 + 5080,
         "GenCAD \"plane\" clearance not specified. Defaulting to 0.002 inches."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUiPort().Clear();
        CLayerTable& t = NewTable();
        CApertureList& list = *t.GetApertureList();
        list.SetAperture(10, list.CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
        CLayer& top = *t.GetLayer(0);
        top.Type = LT_TOP;
        CLayer& inner = *t.GetLayer(1);
        inner.Type = LT_INNER;
        CDbPoly* a = Plane(top, "GND", 0);
        CDbPoly* b = Plane(inner, "PWR", 0);
        ASSERT_TRUE(top.AddFlash({40000, 40000}, 10, 0, StringId("SIG"), 0, false));
        ASSERT_TRUE(inner.AddFlash({40000, 40000}, 10, 0, StringId("SIG"), 0, false));
        // One answer is queued although two planes on two layers lack a clearance; the single
        // dialog asserted below shows that it serves both.
        HeadlessUiPort().PushStringAnswer(c.answer);
        GenCADGenerateAntiPads(t, list);
        const auto asked = HeadlessUiPort().StringDialogs();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].prompt, "GenCAD plane clearance not specified.");
        EXPECT_EQ(asked[0].initial, "<Enter plane clearance spacing here>");
        ASSERT_EQ(Voids(a), 1);
        ASSERT_EQ(Voids(b), 1);
        // Corner 0 is the rightmost point of the circle, so its x is the centre plus the radius:
        // 40000 + 25900 = 65900 for the typed answer, 45580 for the default.
        EXPECT_EQ(Corners(*(*a->GetVoids())[0])[0], TPt<int>(40000 + c.radius, 40000));
        EXPECT_EQ(Corners(*(*b->GetVoids())[0])[0], TPt<int>(40000 + c.radius, 40000));
        EXPECT_TRUE(AntiPadLogHas(c.log)) << c.log;
    }
}

// A plane without any mark, or without a net, is left alone.
TEST_F(GenCadAntiPadsTest, UnmarkedPlanesAreLeftAlone)
{
    CLayerTable& t = NewTable();
    CApertureList& list = *t.GetApertureList();
    list.SetAperture(10, list.CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    CLayer& top = *t.GetLayer(0);
    top.Type = LT_TOP;
    // The flash below is of another net and well inside the plane, so the absent mark is what
    // keeps the void count at 0.
    CDbPoly* plain = Plane(top, "GND", -1);
    ASSERT_TRUE(top.AddFlash({40000, 40000}, 10, 0, StringId("SIG"), 0, false));
    GenCADGenerateAntiPads(t, list);
    EXPECT_EQ(Voids(plain), 0);
}

}  // namespace
