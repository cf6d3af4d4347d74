// Derived apertures: scaled, sized, grown, undersized, stretched, envelope and flattened copies.

#include <memory>
#include <string>
#include <vector>

#include "ApTestSupport.h"
#include "apertures/CustomAp.h"

namespace {

// A stand-in polygon set for the polygon hooks: a square of a side, about the origin.
struct FakePolys {
    double side;
};

CZandroPolyList* Make(double side) { return reinterpret_cast<CZandroPolyList*>(new FakePolys{side}); }
FakePolys& Of(const CZandroPolyList& p) { return *reinterpret_cast<FakePolys*>(const_cast<CZandroPolyList*>(&p)); }

CGraphic* SquareGraphic(int side) {
    auto* poly = new tagADPOLYGON();
    int h = side / 2;
    poly->n = 4;
    poly->pts = {{-h, -h}, {-h, h}, {h, h}, {h, -h}, {-h, -h}};
    return new CGraphic(static_cast<tagADPRIM*>(poly));
}

class DerivedTest : public ApertureTest {
protected:
    void SetUp() override {
        ApertureTest::SetUp();
        ApPolygonHooks& h = GetApPolygonHooks();
        m_saved = h;
        h.apertureToPolyList = [](CAperture& ap) { return Make(std::max(ap.GetWidth(), ap.GetHeight())); };
        h.exposedPolygons = [](CAperture& ap) { return Make(ap.GetWidth()); };
        h.free = [](CZandroPolyList* p) { delete reinterpret_cast<FakePolys*>(p); };
        h.isEmpty = [](const CZandroPolyList& p) { return Of(p).side <= 0; };
        h.size = [this](const CZandroPolyList& p, double d, int mode) {
            sizes.push_back(d);
            modes.push_back(mode);
            return Make(Of(p).side - 2 * d);
        };
        h.bbox = [](const CZandroPolyList& p) {
            int s = static_cast<int>(Of(p).side / 2);
            return TRct<int>(-s, -s, s, s);
        };
        h.polyListToCustomGraphic = [](const CZandroPolyList& p, CApertureList&) {
            return SquareGraphic(static_cast<int>(Of(p).side));
        };
        h.polyListToCustomAp = [this](const CZandroPolyList& p, CApertureList* list, const std::string& name,
                                      TPt<int>) -> CApCustom* {
            names.push_back(name);
            std::unique_ptr<CGraphic> g(SquareGraphic(static_cast<int>(Of(p).side)));
            int index = list->AddCustomAp(name, *g);
            return index < 0 ? nullptr : new CApCustom(index, ApTypeThruHole, list);
        };
    }
    void TearDown() override {
        GetApPolygonHooks() = m_saved;
        ApertureTest::TearDown();
    }

    std::vector<double> sizes;
    std::vector<int> modes;
    std::vector<std::string> names;
    ApPolygonHooks m_saved;
};

using Ptr = std::unique_ptr<CAperture>;

}  // namespace

TEST_F(DerivedTest, SizedCopiesPickTheSimplestShape) {
    Ptr a(CApRound(100).SizedCopy(10, 10));
    ASSERT_EQ(a->GetShapeType(), ApShapeRound);
    EXPECT_EQ(a->GetWidth(), 110);
    Ptr b(CApRound(100).SizedCopy(10, 20));
    ASSERT_EQ(b->GetShapeType(), ApShapeEllipse);
    EXPECT_EQ(b->GetWidth(), 110);
    EXPECT_EQ(b->GetHeight(), 120);
    Ptr c(CApSquare(100).SizedCopy(0, 10));
    ASSERT_EQ(c->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(c->GetWidth(), 100);
    EXPECT_EQ(c->GetHeight(), 110);
    Ptr d(CApEllipse(100, 90).SizedCopy(0, 10));
    ASSERT_EQ(d->GetShapeType(), ApShapeRound);
    EXPECT_EQ(d->GetWidth(), 100);
    // A quarter turn swaps the amounts.
    Ptr e(CApOblong(100, 50, ApTypeSMT, 90000, false).SizedCopy(10, 0));
    EXPECT_EQ(e->GetWidth(), 100);
    EXPECT_EQ(e->GetHeight(), 60);
    Ptr f(CApOctagon(1000, 1000, 200).SizedCopy(100, 100));
    EXPECT_EQ(static_cast<CApOctagon*>(f.get())->GetInset(), 250);
    Ptr g(CApRectangle(1000, 500, AP_CORNER_ROUNDED, 15, 100).SizedCopy(100, 100));
    EXPECT_EQ(static_cast<CApRectangle*>(g.get())->GetCornerSize(), 120);
    Ptr m(CApMoire(2, 100, 100, 50, 1000).SizedCopy(200, 200));
    EXPECT_EQ(m->GetWidth(), 1200);
    EXPECT_EQ(static_cast<CApMoire*>(m.get())->GetGap(), 120);
}

TEST_F(DerivedTest, SizedCopyOfATurnedSquareIsAScaledCustom) {
    CApSquare s(1000, ApTypeThruHole, 30000, false);
    Ptr c(s.SizedCopy(100, 100));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsCustom());
    std::string name = c->GetName();
    ASSERT_GE(name.size(), 7u);
    EXPECT_EQ(name.substr(name.size() - 7), "_scaled");
    EXPECT_EQ(c->GetRotation(), 0);
}

TEST_F(DerivedTest, ScaledCopies) {
    Ptr a(CApRound(100).ScaledCopy(2, 3));
    ASSERT_EQ(a->GetShapeType(), ApShapeEllipse);
    EXPECT_EQ(a->GetHeight(), 300);
    Ptr b(CApSquare(100).ScaledCopy(2, 1));
    ASSERT_EQ(b->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(b->GetWidth(), 200);
    Ptr c(CApDonut(100, 50, ApShapeRound).ScaledCopy(2, 2));
    EXPECT_EQ(static_cast<CApDonut*>(c.get())->GetInnerSize(), 100);
    EXPECT_EQ(static_cast<CApDonut*>(c.get())->GetRingWidth(), 50);
    Ptr d(CApOblong(100, 50).ScaledCopy(2, 1));
    EXPECT_TRUE(d->IsCustom());
    Ptr e(CApRectangle(100, 50, AP_CORNER_ROUNDED, 1, 10).ScaledCopy(2, 2));
    EXPECT_TRUE(e->IsCustom());
    CApRectangle r(100, 50, AP_CORNER_ROUNDED, 15, 20);
    r.ScaleUniform(0.5);
    EXPECT_EQ(r.GetCornerSize(), 10);
    r.Scale(-1, 1);
    EXPECT_EQ(r.GetWidth(), 0);
}

TEST_F(DerivedTest, GrownCopies) {
    CApDonut donut(100, 50, ApShapeRound);
    Ptr closed(donut.GrownCopy(60));
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->GetShapeType(), ApShapeRound);
    EXPECT_EQ(closed->GetWidth(), 160);
    Ptr shrunk(donut.GrownCopy(-20));
    ASSERT_EQ(shrunk->GetShapeType(), ApShapeDonut);
    EXPECT_EQ(shrunk->GetWidth(), 80);
    EXPECT_EQ(static_cast<CApDonut*>(shrunk.get())->GetInnerSize(), 70);
    EXPECT_EQ(donut.GrownCopy(-60), nullptr);
    CApDonut sqDonut(100, 50, false, 0, 0, ApTypeThruHole, 0, false);
    Ptr solid(sqDonut.GrownCopy(60));
    EXPECT_EQ(solid->GetShapeType(), ApShapeSquare);

    CApMoire moire(2, 100, 100, 50, 1000);
    Ptr m(moire.GrownCopy(100));
    ASSERT_NE(m, nullptr);
    auto* mm = static_cast<CApMoire*>(m.get());
    EXPECT_EQ(mm->GetRingThickness() + mm->GetGap(), 200);
    EXPECT_EQ(mm->GetCrosshairLength(), 1000);
    EXPECT_EQ(mm->GetRingThickness(), 110);

    Ptr round(CApRound(100).GrownCopy(-100));
    EXPECT_EQ(round, nullptr);
    Ptr oct(CApOctagon(1000, 0, 0).GrownCopy(100));
    EXPECT_TRUE(static_cast<CApOctagon*>(oct.get())->IsRegular());
    EXPECT_EQ(oct->GetWidth(), 1100);
    Ptr th(CApThermal(1000, 600, false, ApShapeRound, ApTypeThermal, 0).GrownCopy(1000));
    ASSERT_NE(th, nullptr);
    EXPECT_EQ(static_cast<CApThermal*>(th.get())->GetRingWidth(), 400);
    Ptr rect(CApRectangle(100, 50, AP_CORNER_ROUNDED, 15, 10).GrownCopy(20));
    EXPECT_EQ(static_cast<CApRectangle*>(rect.get())->GetCornerSize(), 20);
    EXPECT_EQ(rect->GetHeight(), 70);
}

TEST_F(DerivedTest, UndersizedCopies) {
    PasteRoundingOptions pct{true, true, 20, 0};
    Ptr a(CApSquare(100).UndersizedCopy(10, &pct));
    ASSERT_EQ(a->GetShapeType(), ApShapeRectangle);
    auto* r = static_cast<CApRectangle*>(a.get());
    EXPECT_EQ(r->GetWidth(), 90);
    EXPECT_EQ(r->GetHeight(), 90);
    EXPECT_EQ(r->GetCornerKind(), AP_CORNER_ROUNDED);
    EXPECT_EQ(r->GetCornerMask(), 15u);
    EXPECT_EQ(r->GetCornerSize(), 18);
    EXPECT_EQ(r->GetType(), ApTypeSMT);

    Ptr b(CApOblong(100, 50).UndersizedCopyXY(90000, 20, 10, nullptr));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetWidth(), 90);
    EXPECT_EQ(b->GetHeight(), 30);

    Ptr c(CApRectangle(100, 50, AP_CORNER_CHAMFERED, 15, 20).UndersizedCopy(10, nullptr));
    EXPECT_EQ(static_cast<CApRectangle*>(c.get())->GetCornerSize(), 16);
    EXPECT_EQ(CApRound(100).UndersizedCopy(100, &pct), nullptr);
    Ptr t(CApThermal(1000, 600, false, ApShapeRound, ApTypeThermal, 0).UndersizedCopy(100, nullptr));
    EXPECT_EQ(static_cast<CApThermal*>(t.get())->GetSpokeWidth(), 340);
    Ptr sq(CApSquare(100).UndersizedCopyXY(0, 20, 10, nullptr));
    ASSERT_EQ(sq->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(sq->GetWidth(), 80);
    EXPECT_EQ(sq->GetHeight(), 90);
}

TEST_F(DerivedTest, UndersizingByPolygonsNamesTheResult) {
    Ptr o(CApOctagon(1000, 0, 0).UndersizedCopy(100, nullptr));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsCustom());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "OctagonUnder100");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_DOUBLE_EQ(sizes[0], 50);
    EXPECT_EQ(modes[0], 3);

    PasteRoundingOptions fixed{true, false, 0, 40};
    Ptr xy(CApBullet(1000, 800).UndersizedCopyXY(0, 100, 50, &fixed));
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(names.back(), "BulletUnder10050");
}

TEST_F(DerivedTest, CustomCopiesWorkOnTheOutline) {
    int index = m_list->AddCustomAp("blob", *std::unique_ptr<CGraphic>(SquareGraphic(1000)));
    ASSERT_GE(index, 0);
    CApCustom c(index, ApTypeThruHole, m_list);
    EXPECT_EQ(c.GrownCopy(-c.GetWidth()), nullptr);

    PasteRoundingOptions fixed{true, false, 0, 50};
    Ptr u(c.UndersizedCopy(100, &fixed));
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_DOUBLE_EQ(sizes[0], 75);
    EXPECT_DOUBLE_EQ(sizes[1], -25);
    EXPECT_EQ(names.back(), "blob_Under100");

    Ptr g(c.GrownCopy(20));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(names.back(), "blob_Sized20");
    EXPECT_EQ(c.EnvelopeCopy(-1), nullptr);
    EXPECT_EQ(c.UndersizedCopy(-1, nullptr), nullptr);

    Ptr flat(CApThermal(2000, 1200, false, ApShapeRound, ApTypeThermal, 0).FlattenToCustom());
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->GetName(), "Thermal_flattened");
    EXPECT_EQ(flat->GetType(), ApTypeThermal);
}

TEST_F(DerivedTest, StretchedAndEnvelopeCopies) {
    Ptr a(CApSquare(100, ApTypeSMT, 0, false).StretchedCopy(10, true));
    ASSERT_EQ(a->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(a->GetWidth(), 120);
    EXPECT_EQ(a->GetHeight(), 100);
    Ptr b(CApRectangle(100, 50).StretchedCopy(10, false));
    EXPECT_EQ(b->GetHeight(), 70);
    EXPECT_EQ(CApRound(100).StretchedCopy(10, true), nullptr);

    Ptr m(CApMoire(2, 10, 20, 5, 200, ApTypeSMT).EnvelopeCopy(10));
    ASSERT_EQ(m->GetShapeType(), ApShapeRound);
    EXPECT_EQ(m->GetWidth(), 210);
    EXPECT_EQ(m->GetType(), ApTypeThruHole);
    Ptr f(CApButterFly(100, 0).EnvelopeCopy(10));
    EXPECT_EQ(f->GetShapeType(), ApShapeRound);
    Ptr d(CApDonut(100, 50, ApShapeHexagon).EnvelopeCopy(10));
    EXPECT_EQ(d->GetShapeType(), ApShapeHexagon);
    Ptr t(CApThermal(100, 10, ApThermalParallel, ApShapeOctagon, false, 4, 10, 0, 0, 0, ApTypeThermal, 0, false)
              .EnvelopeCopy(10));
    EXPECT_EQ(t->GetShapeType(), ApShapeRound);
    Ptr e(CApEllipse(100, 50, ApTypeSMT).EnvelopeCopy(10));
    EXPECT_EQ(e->GetHeight(), 60);
    EXPECT_EQ(e->GetType(), ApTypeSMT);
}

TEST_F(DerivedTest, SizeDifferences) {
    CApRectangle a(100, 50);
    CApRectangle b(120, 60), c(120, 40), d(80, 40);
    EXPECT_EQ(a.SizeDifference(b), 10);
    EXPECT_EQ(a.SizeDifference(c), 0);
    EXPECT_EQ(a.SizeDifference(d), -10);
    CApRound r(100), s(130);
    EXPECT_EQ(r.SizeDifference(s), 30);
    CApUndef u(254000);
    EXPECT_EQ(u.SizeDifference(a), 50);
    CApOctagon o1(100, 0, 0), o2(150, 0, 0);
    EXPECT_EQ(o1.SizeDifference(o2), 50);
}

TEST_F(DerivedTest, PolygonDrawingFlattensGraphicsWithClearParts) {
    CApDonut donut(100000, 50000, ApShapeRound);
    ASSERT_NE(donut.GetGraphic(), nullptr);
    EXPECT_TRUE(donut.HasClearPrimitive());
    donut.FreeGraphic();
    donut.SetFlag(AP_FLAG_POLYDRAW);
    CGraphic* g = donut.GetGraphic();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetCount(), 1);
    EXPECT_EQ(g->Head()->type, ADP_POLYGON);
    EXPECT_FALSE(donut.HasClearPrimitive());

    CApSquare solid(1000);
    solid.SetFlag(AP_FLAG_POLYDRAW);
    EXPECT_EQ(solid.GetGraphic()->Head()->type, ADP_LINE);
    solid.FreeGraphic();
    EXPECT_EQ(solid.GetGraphic(true, true)->Head()->type, ADP_POLYGON);
}

TEST_F(DerivedTest, MeasuresThroughTheOutline) {
    ApPolygonHooks& h = GetApPolygonHooks();
    h.findMinCircle = [](const CZandroPolyList& p) { return static_cast<int>(Of(p).side / 2); };
    h.area = [](const CZandroPolyList& p) { return Of(p).side * Of(p).side; };
    EXPECT_EQ(CApOctagon(1000, 0, 0).GetMaxSpan(), 1000);
    EXPECT_EQ(CApThermal(100, 60, false, ApShapeRound, ApTypeThermal, 0).GetArea(), 10000.0);
    CApRound r(100);
    TRct<int> box = r.GetOutlineExtents();
    EXPECT_EQ(box, TRct<int>(-50, -50, 50, 50));
    CApThermal t(100, 60, false, ApShapeRound, ApTypeThermal, 0);
    h.sizedApertureOutline = [](CAperture& ap, double amount) { return Make(ap.GetWidth() + amount); };
    CZandroPolyList* s1 = t.GetSizedOutline(10);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(t.GetSizedOutline(10), s1);
    EXPECT_DOUBLE_EQ(Of(*t.GetSizedOutline(20)).side, 120);
}
