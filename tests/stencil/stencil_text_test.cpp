// The words of a shape: error texts, descriptions, and the one-line aperture text both ways.
#include <gtest/gtest.h>

#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilText.h"
#include "support/CleanSession.h"

namespace {

// Each test starts from a clean session in its own temporary folder, with m_list installed as the
// design's aperture list. Code that asks for the design's list therefore works on the same list
// the tests read.
class StencilTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_list);
    }
    void TearDown() override
    {
        // Unhooked while m_list still exists: the members are destroyed after TearDown, and the
        // global would otherwise be left pointing at a dead list.
        SetDesignApertureList(nullptr);
        ResetSession();
    }
    pxtest::TempFolder m_folder;
    CApertureList m_list{false};
};

TEST_F(StencilTextTest, ErrorTexts)
{
    CStencilShape s;
    s.name = GetStringTable().Id("Pad");
    s.kind = kShapeHomePlate;
    // Sentence and short name are looked up apart from each other: code 20 has a name but an empty
    // sentence, 22 and -1 have an empty sentence and the name Unknown. The sentence of code 18
    // leaves out the shape's name.
    struct Case {
        int code;
        const char* text;
        const char* name;
    } cases[] = {
        {0, "Shape \"Pad\" no error.", "None"},
        {2, "Shape \"Pad\" has a height of less than 0.", "Height"},
        {3, "Shape \"Pad\" protrusion length is too great.", "Inset Length"},
        {4, "Shape \"Pad\" protrusion width is too great.", "Inset Width"},
        {17, "Shape \"Pad\" dot size too small, unable to construct array aperture.", "Dot Size Too Small"},
        {18, "Unable to conform to custom.", "Conform to Original"},
        {19, "Shape \"Pad\" unable to construct pillow aperture.", "Pillow Arc Edge"},
        {20, "", "Dot Size Invalid"},
        {22, "", "Unknown"},
        {-1, "", "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.GetErrorText(c.code, nullptr), c.text) << c.code;
        EXPECT_STREQ(GetShapeErrorName(c.code), c.name) << c.code;
    }
    std::unique_ptr<CAperture> thermal(m_list.CreateAperture(ApShapeThermal, 40000, 30000, ApTypeThermal, 0));
    // The modifier gets a value so that the message of code 7 has something to list; modifiers
    // left at zero do not appear in it.
    s.Mod(kModCornerRadius).percent = 5;
    s.Mod(kModCornerRadius).method = kModPercent;
    EXPECT_EQ(s.GetErrorText(7, thermal.get()),
              "Shape \"Pad\", only window pane is permitted for Thermal apertures.\n\nThe following modifier(s) must be "
              "set to 0: \n\tCorner Radius");
    // Code 8 accepts a null aperture and writes <Unknown> in its place.
    EXPECT_EQ(s.GetErrorText(8, nullptr), "Shape \"Pad\" unable to define shape for aperture: <Unknown>.");
}

TEST_F(StencilTextTest, Descriptions)
{
    CStencilShape dog;
    dog.SetKindDefaults(kShapeDogBone, true, true, true);
    // An absolute waist is written as a coordinate through FormatCoord, while the height and width
    // before it stay percentages.
    dog.Mod(kModInsetWidth).method = kModAbsolute;
    dog.Mod(kModInsetWidth).absolute = 25400;
    const std::string d = dog.GetDescription();
    EXPECT_EQ(d.rfind("-10.000% height, -10.000% width, waist ", 0), 0u) << d;
    EXPECT_EQ(d, "-10.000% height, -10.000% width, waist " + FormatCoord(25400));
    CStencilShape rect;
    rect.SetKindDefaults(kShapeRectangle, true, true, true);
    rect.chamferCorners = true;
    // The chamfer flag alone adds no words. It shows up below, once the corner radius is 12.5
    // percent.
    EXPECT_EQ(rect.GetDescription(), "-10.000% height, -10.000% width");
    rect.Mod(kModCornerRadius).percent = 12.5;
    EXPECT_EQ(rect.GetDescription(), "-10.000% height, -10.000% width, 12.500% corner radii, with chamfered corners");
    CStencilShape arr;
    arr.SetKindDefaults(kShapeArray, true, true, true);
    arr.columns = 3;
    // Only the columns are set here; the 4 rows are what the shape holds after SetKindDefaults.
    EXPECT_EQ(arr.GetDescription(), "-10.000% height, -10.000% width, columns 3, rows 4");
}

TEST_F(StencilTextTest, AreaCheckSwitch)
{
    CStencilShape s;
    s.areaUsePercentSizes = false;
    s.areaMin = 1270000;
    s.areaMax = 2540000;
    s.SetAreaCheckByPercent(true);
    // Both limits scale by the same factor: 1270000 / 500 and 2540000 / 1000 are both 2540.
    EXPECT_EQ(s.areaMinPercent, 500);
    EXPECT_EQ(s.areaMaxPercent, 1000);
    s.SetAreaCheckByPercent(false);
    // Back again, 500 times 2540 gives the minimum the test began with.
    EXPECT_DOUBLE_EQ(s.areaMin, 1270000.0);
}

TEST_F(StencilTextTest, EveryShapeRoundTrips)
{
    CStencilShape hp;
    hp.SetKindDefaults(kShapeHomePlate, true, true, true);
    int error = 0;
    ASSERT_TRUE(hp.ResolveSizes(40000, 60000, error));
    // The home plate becomes a custom aperture, so that a shape outside the fixed list below makes
    // the round trip too. Its D code is then found in m_list.
    const int customD = hp.MakeDCodeForKind(nullptr, 0, 0, false, error);
    ASSERT_GT(customD, 0);
    std::vector<std::unique_ptr<CAperture>> aps;
    for (int shape : {ApShapeRound, ApShapeSquare, ApShapeRectangle, ApShapeOblong, ApShapeOctagon, ApShapeThermal,
                      ApShapeDonut, ApShapeDiamond, ApShapeHexagon, ApShapeButterFly, ApShapeTriangle, ApShapeBullet,
                      ApShapeMoire, ApShapeEllipse})
        aps.emplace_back(m_list.CreateAperture(shape, 50000, 30000, ApTypeSMT, 0));
    // A clone, because the vector deletes what it holds and the loop changes rotation, mirror and
    // draw mode; the list's own aperture must stay untouched.
    aps.emplace_back(m_list.GetAperture(customD)->Clone());
    int i = 0;
    for (auto& ap : aps) {
        ASSERT_NE(ap, nullptr) << i;
        // The three settings vary at different rates so that they meet in different mixtures:
        // aperture 3 gets 45000, mirrored and scratch, aperture 4 gets 60000, not mirrored and
        // transparent.
        ap->SetRotationField(15000 * i);
        ap->SetMirror(i % 2 == 1);
        ap->SetNegDrawMode(i % 3 == 0 ? AP_DRAW_SCRATCH : AP_DRAW_TRANSPARENT);
        const std::string text = ApertureToText(*ap);
        std::unique_ptr<CAperture> back(ApertureFromText(text, nullptr, &m_list));
        ASSERT_NE(back, nullptr) << text;
        EXPECT_EQ(back->GetShapeType(), ap->GetShapeType()) << text;
        EXPECT_TRUE(back->IsEqual(*ap)) << text;
        // Rotation, mirror and draw mode are compared one by one, so the test does not depend on
        // whether IsEqual looks at them.
        EXPECT_EQ(back->GetRotationField(), ap->GetRotationField()) << text;
        EXPECT_EQ(back->IsMirrored(), ap->IsMirrored()) << text;
        EXPECT_EQ(back->GetNegDrawMode(), ap->GetNegDrawMode()) << text;
        ++i;
    }
}

TEST_F(StencilTextTest, ParsingOldAndBadLines)
{
    tagAPTEXT t;
    // A line without the leading ApFormat1 has no mirror or draw mode field; the parser fills in
    // false and 2.
    ASSERT_TRUE(ParseApertureText("Round\tc350\tc350\tSMT\t0\tD50", m_list, t));
    EXPECT_FALSE(t.mirror);
    EXPECT_EQ(t.drawMode, 2);
    // Sizes are written in hexadecimal: c350 is 50000.
    EXPECT_EQ(t.width, 0xc350);
    EXPECT_EQ(t.padType, 1);
    EXPECT_EQ(t.sizeText, "D50");
    // The accepted rows show that the pad type is matched without regard to case, and that an
    // unknown type word such as Bogus gives type 0 instead of refusing the line.
    struct Case {
        const char* line;
        bool ok;
        int padType;
    } cases[] = {
        {"ApFormat1\tRound\t10\t10\tsmt\t0\tN\tScratch\tx", true, 1},
        {"ApFormat1\tRound\t10\t10\tBogus\t0\tN\tScratch\tx", true, 0},
        {"ApFormat1\tRound\t10\t10\tThermal\t0\tN\tScratch\tD1", true, 2},
        {"ApFormat1\tRound\t10\t10\tThermal\t0\tN\tScratch\t", false, 0},  // trimmed: no separator left
        {"ApFormat1\tRound\t10\t10\tSMT\t0\tN", false, 0},
        {"ApFormat1\tRound\tzz\t10\tSMT\t0\tN\tScratch\t", false, 0},
        {"ApFormat1\tRound\t1ffffffff\t10\tSMT\t0\tN\tScratch\t", false, 0},
        {"ApFormat1\tNoSuchShape\t10\t10\tSMT\t0\tN\tScratch\t", false, 0},
        {"ApFormat1\tRound\t\t10\tSMT\t0\tN\tScratch\t", false, 0},
        {"", false, 0},
        {"ApFormat1", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseApertureText(c.line, m_list, t), c.ok) << c.line;
        if (c.ok) {
            // The pad type counts for accepted lines only; the 0 in the refused rows is never
            // compared.
            EXPECT_EQ(t.padType, c.padType) << c.line;
        }
    }
    EXPECT_EQ(ApertureFromText("ApFormat1\tNoSuchCustom_1\t10\t10\tSMT\t0\tN\tScratch\t", nullptr, &m_list), nullptr);
}

}  // namespace
