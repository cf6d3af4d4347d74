// The reference points and custom corner models: the rotation that levels two points, the
// markers on the pads, the checks of OK, and the corner masks stored.
#include <gtest/gtest.h>

#include <cmath>

#include "appsvc/Options.h"
#include "commands/edit/ShapePointDialogs.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class ShapePointDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
    }
    void TearDown() override { ResetSession(); }
    static CPolygon Square(int x, int y, int half)
    {
        CPolygon p;
        p.AddCrn({x - half, y - half});
        p.AddCrn({x + half, y - half});
        p.AddCrn({x + half, y + half});
        p.AddCrn({x - half, y + half});
        p.Close(true);
        return p;
    }
    pxtest::TempFolder m_folder{"shape-point-dialogs"};
};

TEST_F(ShapePointDialogsTest, TheRotationLevelsTheTwoPointsTurningLessThanHalfATurn)
{
    const double r30 = 30.0 * std::acos(-1.0) / 180.0;
    const int c = static_cast<int>(std::lround(1000000 * std::cos(r30))), s = static_cast<int>(std::lround(1000000 * std::sin(r30)));
    struct Case {
        TPt<int> a, b;
        int rotation;
    };
    const Case cases[] = {
        {{0, 0}, {c, s}, 150000},
        {{0, 0}, {c, -s}, 30000},
        {{0, 0}, {0, 1000000}, 90000},
        {{0, 1000000}, {0, 0}, 90000},
        {{0, 0}, {1000000, 0}, 0},
        {{5, 5}, {5, 5}, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.rotation, ReferencePtRotation(k.a, k.b)) << k.b.x << "," << k.b.y;
}

TEST_F(ShapePointDialogsTest, TwoTicksAllowOkAThirdRefusesIt)
{
    // Two pads one inch apart on a level line: 200 by 100 pixels of preview.
    CReferencePtModel m({Square(0, 0, 100000), Square(2540000, 0, 100000)}, TRct<int>(-100000, -100000, 2640000, 100000));
    ASSERT_TRUE(m.Layout(tagPIXELRECT{0, 0, 400, 200}));
    ASSERT_EQ(8u, m.Markers().size());
    EXPECT_EQ("Select two reference points.", m.Instruction());
    EXPECT_FALSE(m.OkEnabled());
    EXPECT_FALSE(m.Accept({1, 2, 3, 4}));
    ASSERT_EQ(1u, HeadlessUiPort().Messages().size());
    EXPECT_EQ("Two reference points must be selected.", HeadlessUiPort().Messages()[0].request.text);
    // A click on the first marker's pixel ticks it.
    ASSERT_TRUE(m.Click(m.Markers()[0].pixel));
    ASSERT_TRUE(m.Toggle(4));
    EXPECT_TRUE(m.OkEnabled());
    EXPECT_EQ("Reference points are horizontal, part will not be rotated.", m.Instruction());
    m.Toggle(5);
    EXPECT_FALSE(m.OkEnabled());
    EXPECT_EQ("Only two reference points may be selected.", m.Instruction());
    HeadlessUiPort().Clear();
    EXPECT_FALSE(m.Accept({1, 2, 3, 4}));
    EXPECT_EQ("Only two reference points must be selected.", HeadlessUiPort().Messages()[0].request.text);
    m.Toggle(5);
    m.Toggle(4);
    m.Toggle(6);  // the second pad's upper right: rising
    EXPECT_NE(0, m.Rotation());
    EXPECT_NE(std::string::npos, m.Instruction().find("counter-clockwise"));
    EXPECT_TRUE(m.Accept({1, 2, 3, 4}));
    EXPECT_EQ("1 2 3 4", ProfileGetString("Settings", kRefPtDialogPosKey));
}

TEST_F(ShapePointDialogsTest, AFootprintWithoutPadsHasNoScaleNoMarkersAndNoOk)
{
    CReferencePtModel m({}, TRct<int>(0, 0, 0, 0));
    EXPECT_FALSE(m.Layout(tagPIXELRECT{0, 0, 400, 200}));
    EXPECT_EQ(0.0, m.Scale());
    EXPECT_TRUE(m.Markers().empty());
    EXPECT_FALSE(m.OkEnabled());
}

TEST_F(ShapePointDialogsTest, ShortEdgesGiveNoMarkers)
{
    // A fine polygon: 40 edges of 1000 units on a circle-like run, at a scale where 20 pixels are
    // much more: only the corners at its two long edges get markers.
    CPolygon p;
    p.AddCrn({0, 0});
    for (int i = 1; i <= 40; ++i)
        p.AddCrn({i * 1000, (i % 2) * 100});
    p.AddCrn({40000, 1000000});
    p.Close(true);
    CReferencePtModel m({p}, TRct<int>(0, 0, 40000, 1000000));
    ASSERT_TRUE(m.Layout(tagPIXELRECT{0, 0, 240, 240}));
    // The long edges are 40 -> 41 and 41 -> 0: markers at 40, 41 and 0 (the start of the edge after).
    EXPECT_EQ(3u, m.Markers().size());
}

TEST_F(ShapePointDialogsTest, CustomCornerMasks)
{
    struct Case {
        int kind;
        uint32_t mask;
        std::vector<int> toggled;
        uint32_t stored;
        const char* what;
    };
    const Case cases[] = {
        {10, 255, {0}, 14, "rectangle without corner 0"},
        {0, 0, {0, 1, 2, 3, 4}, 255, "every corner of a home plate"},
        {7, 255, {}, 255, "a kind without corners (Round)"},
        {13, 255, {1}, 5, "a triangle loses the bits above its corners"},
        {13, 255, {}, 255, "a triangle with all its corners"},
    };
    for (const Case& k : cases) {
        CCustomCornerModel m(k.kind, k.mask);
        m.Open();
        m.Layout(tagPIXELRECT{0, 0, 300, 200}, 15, 15);
        for (int c : k.toggled)
            m.Toggle(c);
        EXPECT_EQ(k.stored, m.Accept({5, 6, 7, 8})) << k.what;
    }
    EXPECT_EQ("5 6 7 8", ProfileGetString("Settings", kCustomCornerDialogPosKey));
    // A click on a corner's box toggles it.
    CCustomCornerModel r(10, 255);
    r.Layout(tagPIXELRECT{0, 0, 300, 200}, 15, 15);
    ASSERT_EQ(4, r.CornerCount());
    EXPECT_EQ(TPt<int>(20, 180), r.Corners()[0]);
    EXPECT_TRUE(r.Click({27, 173}));
    EXPECT_FALSE(r.Checked(0));
    EXPECT_FALSE(r.Click({150, 100}));
}

}  // namespace
