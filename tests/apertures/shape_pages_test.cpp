// The shape pages of the aperture set-up: what each loads from an aperture, what it builds from
// its fields, the thermal page's end styles and focus, and the modified test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apertures/ApShapePages.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "aplist_fixture.h"
#include "appsvc/Env.h"

namespace {

// Loads apertures into the set-up pages, edits the text fields and checks what BuildAperture makes
// of them. A page converts a foreign shape to its own kind on load, keeps its values as display
// text, and turns them back into list units when it builds. Lengths are in list units, 100000 to
// the millimetre and 2540000 to the inch, while the fields hold millimetres. An empty field takes
// a share of the width, and an oversized radius is cut to what fits. Changes reach an owner that
// either previews or applies them.
constexpr int kMm = 100000;

// Stands in for the dialog: autoApply decides whether a change arrives as a preview, whose
// aperture it then owns, or as an apply, which is only counted.
struct PageOwner final : IApShapePageOwner {
    bool AutoApply() const override { return autoApply; }
    void ApplyPage() override { ++applied; }
    void SetPreview(std::unique_ptr<CAperture> aperture) override { preview = std::move(aperture); }
    bool autoApply = false;
    int applied = 0;
    std::unique_ptr<CAperture> preview;
};

class ShapePagesTest : public ApListTest {
protected:
    void SetUp() override
    {
        ApListTest::SetUp();
        // The pages read and write their fields in the design's units, so a field text of 2 means
        // 200000.
        GetDesignEnv().Units = 3;  // mm
        GetDesignEnv().ViewMetric = 1;
    }
    CApertureList list{false};
};

TEST_F(ShapePagesTest, ARoundInTheThermalPageIsARectangleThermal)
{
    CShpThermalPropPage page(list);
    page.LoadAperture(CApRound(2 * kMm));
    EXPECT_EQ(page.shape, "Rectangle");
    EXPECT_EQ(page.endStyle, "Parallel");  // the substitute's Round is not offered for a rectangle
    EXPECT_TRUE(page.HeightEnabled());
    auto built = page.BuildAperture();
    const auto& t = static_cast<const CApThermal&>(*built);
    EXPECT_EQ(t.GetOuterShape(), ApShapeRectangle);
    EXPECT_EQ(t.GetWidth(), 2 * kMm);
    EXPECT_EQ(t.GetHeight(), 2 * kMm);
    EXPECT_EQ(t.GetRingWidth(), 30000);  // 15 % of the width
    EXPECT_EQ(t.GetType(), ApTypeThermal);
}

TEST_F(ShapePagesTest, ThermalEndStylesRoundCentreAndFocus)
{
    CShpThermalPropPage page(list);
    // The false before the spoke count gives the thermal a round centre inside its square outline;
    // 45000 is the spoke angle in thousandths of a degree.
    page.LoadAperture(CApThermal(2 * kMm, 20000, ApThermalParallel, ApShapeSquare, false, 4, 30000, 45000, 0, 0,
                                 ApTypeThermal, 0, false));
    EXPECT_EQ(page.shape, "Square");
    EXPECT_TRUE(page.roundCenter);
    EXPECT_EQ(page.count, 4);
    EXPECT_EQ(page.angle, "45");
    // One spin step is 15 degrees: 45 / 15 = 3.
    EXPECT_EQ(page.angleSpin, 3);
    EXPECT_EQ(page.EndStyles(), (std::vector<std::string>{"Parallel", "Square"}));
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(static_cast<const CApThermal&>(*page.BuildAperture()).GetInnerShape(), ApShapeRound);
    page.roundCenter = false;
    EXPECT_EQ(static_cast<const CApThermal&>(*page.BuildAperture()).GetInnerShape(), ApShapeSquare);
    EXPECT_TRUE(page.IsModified());

    page.roundCenter = true;
    ASSERT_TRUE(page.RoundCenterEnabled());
    // Square ends and a round centre exclude each other, so choosing these ends clears the box and
    // disables it.
    page.EndStyleChanged("Square");
    EXPECT_FALSE(page.roundCenter);
    EXPECT_FALSE(page.RoundCenterEnabled());

    // An oblong offers parallel ends only, so the chosen Square falls back and the list of one is
    // disabled.
    page.ShapeChanged("Oblong");
    EXPECT_EQ(page.EndStyles(), std::vector<std::string>{"Parallel"});
    EXPECT_EQ(page.endStyle, "Parallel");
    EXPECT_FALSE(page.EndStylesEnabled());

    page.AngleSpinMoved(2);
    EXPECT_EQ(page.angle, "30");
    // An angle between steps still gets a spin position: 100 lands on 6, the 90 degree step.
    page.angle = "100";
    page.AngleEdited();
    EXPECT_EQ(page.angleSpin, 6);
    using F = CShpThermalPropPage;
    EXPECT_EQ(F::FocusAfterEnter(F::kCount), F::kAngle);
    EXPECT_EQ(F::FocusAfterEnter(F::kAngle), F::kSpokeWidth);
    EXPECT_EQ(F::FocusAfterEnter(F::kSpokeWidth), F::kSpokeWidth);

    // Empty air gap, spoke width and height take their shares of the width.
    page.airGap = page.spokeWidth = page.height = "";
    const auto built = page.BuildAperture();
    const auto& t = static_cast<const CApThermal&>(*built);
    // Of the width of 200000, 80 % is 160000 for the height and 15 % is 30000 for the other two.
    EXPECT_EQ(t.GetHeight(), 160000);
    EXPECT_EQ(t.GetRingWidth(), 30000);
    EXPECT_EQ(t.GetSpokeWidth(), 30000);
}

TEST_F(ShapePagesTest, RectangleAndDonutBuilds)
{
    CShpRectPropPage rect(list);
    rect.LoadAperture(CApOblong(3 * kMm, 1 * kMm));
    EXPECT_EQ(rect.style, 0);
    EXPECT_FALSE(rect.CornersEnabled());
    rect.SetStyle(1);
    // A radius of 2 mm is more than the shorter side of 1 mm allows, so it is cut to half that
    // side, 50000.
    rect.radius = "2";
    rect.corners.SetMask(15);
    auto r = rect.BuildAperture();
    const auto& built = static_cast<const CApRectangle&>(*r);
    EXPECT_EQ(built.GetCornerKind(), AP_CORNER_ROUNDED);
    EXPECT_EQ(built.GetCornerSize(), kMm / 2);
    EXPECT_EQ(built.GetCornerMask(), 15u);
    EXPECT_EQ(built.GetType(), ApTypeSMT);

    CShpDonutPropPage donut(list);
    donut.LoadAperture(CApRectangle(4 * kMm, 2 * kMm));
    EXPECT_EQ(donut.shape, "Rectangle");
    EXPECT_STREQ(donut.OuterLabel(), "Width:");
    EXPECT_TRUE(donut.LineWidthEnabled());
    donut.lineWidth.clear();
    auto d = donut.BuildAperture();
    EXPECT_EQ(static_cast<const CApDonut&>(*d).GetRingWidth(), 60000);  // 15 % of the width
    EXPECT_EQ(d->GetHeight(), 2 * kMm);

    donut.LoadAperture(CApRound(2 * kMm));
    EXPECT_EQ(donut.shape, "Round");
    EXPECT_STREQ(donut.InnerLabel(), "Inner:");
    auto ring = donut.BuildAperture();
    // The inner size defaults to 75 % of the outside: 200000 gives 150000.
    EXPECT_EQ(static_cast<const CApDonut&>(*ring).GetInnerSize(), 150000);
}

TEST_F(ShapePagesTest, OtherPagesLoadAndBuild)
{
    struct Case {
        int shape;
        std::unique_ptr<CAperture> loaded;
    };
    Case cases[] = {
        {ApShapeRound, std::make_unique<CApRound>(kMm)},
        {ApShapeSquare, std::make_unique<CApSquare>(kMm)},
        {ApShapeOblong, std::make_unique<CApOblong>(2 * kMm, kMm)},
        {ApShapeOctagon, std::make_unique<CApOctagon>(2 * kMm, 0, 0)},
        {ApShapeHexagon, std::make_unique<CApHexagon>(2 * kMm, kMm, 20000)},
        {ApShapeDiamond, std::make_unique<CApDiamond>(2 * kMm, kMm)},
        {ApShapeEllipse, std::make_unique<CApEllipse>(2 * kMm, kMm)},
        {ApShapeTriangle, std::make_unique<CApTriangle>(2 * kMm, kMm)},
        {ApShapeButterFly, std::make_unique<CApButterFly>(2 * kMm, 0)},
        {ApShapeMoire, std::make_unique<CApMoire>(3, 10000, 20000, 10000, 5 * kMm)},
    };
    for (Case& c : cases) {
        auto page = MakeShapePage(c.shape, list);
        ASSERT_NE(page, nullptr) << c.shape;
        EXPECT_EQ(page->Shape(), c.shape);
        page->LoadAperture(*c.loaded);
        // Loading must not count as an edit, although the values have passed through display text.
        EXPECT_FALSE(page->IsModified()) << c.shape;
        auto built = page->BuildAperture();
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->GetShapeType(), c.shape);
        // The moire's width is its crosshair, 500000, since its rings span only 2 * 3 * (10000 +
        // 20000) = 180000.
        EXPECT_EQ(built->GetWidth(), c.loaded->GetWidth()) << c.shape;
    }
    EXPECT_EQ(MakeShapePage(ApShapeUndef, list), nullptr);

    CShpSizePropPage oblong(list, ApShapeOblong);
    oblong.LoadAperture(CApRound(0));
    EXPECT_EQ(oblong.BuildAperture()->GetWidth(), 203200);  // 0.08 inch by 0.06 inch
    EXPECT_EQ(oblong.BuildAperture()->GetHeight(), 152400);
    oblong.LoadAperture(CApSquare(2 * kMm));
    // For a square the height becomes 75 % of the width: 150000.
    EXPECT_EQ(oblong.BuildAperture()->GetHeight(), 150000);

    CShpPolygonPropPage octagon(list, ApShapeOctagon);
    octagon.LoadAperture(CApOctagon(2 * kMm, kMm, 30000));
    // Equilateral discards the loaded height and inset; zeros in the constructor below ask for the
    // same regular figure.
    octagon.Equilateral();
    const CApOctagon regular(2 * kMm, 0, 0);
    auto eq = octagon.BuildAperture();
    EXPECT_EQ(eq->GetHeight(), regular.GetHeight());

    CShpMoirePropPage moire(list);
    moire.LoadAperture(CApRound(2 * kMm));
    EXPECT_EQ(moire.count, "2");
    auto m = moire.BuildAperture();
    EXPECT_EQ(static_cast<const CApMoire&>(*m).GetRingThickness(), 10160);  // 0.004 inch
    EXPECT_EQ(static_cast<const CApMoire&>(*m).GetCrosshairLength(), 2 * kMm);
}

TEST_F(ShapePagesTest, AChangeIsPreviewedOrApplied)
{
    CShpRoundPropPage page(list);
    EXPECT_TRUE(page.messageShown);
    page.LoadAperture(CApRound(kMm));
    EXPECT_FALSE(page.messageShown);
    page.diameter = "2";
    EXPECT_TRUE(page.IsModified());
    page.diameter = "1";
    EXPECT_TRUE(page.IsModified());  // set for good until the next load
    PageOwner owner;
    page.ValueChanged(owner);
    ASSERT_NE(owner.preview, nullptr);
    EXPECT_EQ(owner.preview->GetWidth(), kMm);
    owner.autoApply = true;
    page.ValueChanged(owner);
    // One apply after two changes shows that the first one, made without autoApply, only
    // previewed.
    EXPECT_EQ(owner.applied, 1);
    page.ShowListMessage("Select D-Code to begin editing.");
    EXPECT_TRUE(page.messageShown);

    CShpCustomPropPage custom(list);  // no definitions: nothing to build
    EXPECT_TRUE(custom.Names().empty());
    custom.LoadAperture(CApRound(kMm));
    // BuildAperture can return null, so its result has to be tested before use.
    EXPECT_EQ(custom.BuildAperture(), nullptr);
}

}  // namespace
