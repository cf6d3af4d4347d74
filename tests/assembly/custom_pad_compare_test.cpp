// Custom pads compared pin by pin: one definition and the turn between them, else their outlines.
#include <gtest/gtest.h>

#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/CustomPadCompare.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class CustomPadCompareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        CApRectangle shape(100000, 50000);
        m_bar = m_list.AddCustomAp("bar", *shape.GetGraphic());
        // The same shape under a definition of its own.
        m_twin = m_list.AddCustomAp("twin", *shape.GetGraphic());
        ASSERT_GE(m_bar, 0);
        ASSERT_GE(m_twin, 0);
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"custompads"};
    CApertureList m_list{false};
    int m_bar = -1, m_twin = -1;
};

TEST_F(CustomPadCompareTest, OtherDefinitionsNeverMatch)
{
    CApCustom a(m_bar, ApTypeSMT, &m_list);
    CApCustom b(m_twin, ApTypeSMT, &m_list);
    CApRectangle plain(100000, 50000);
    std::string message;
    EXPECT_FALSE(CompareCustomPads(a, b, 0, 2, message, 100, 360000));
    EXPECT_EQ(message, "Pin 3 custom shapes do not match");
    message.clear();
    EXPECT_FALSE(CompareCustomPads(a, plain, 0, 0, message, 100, 360000));
    EXPECT_EQ(message, "Pin 1 custom shapes do not match");
}

TEST_F(CustomPadCompareTest, RotationsThatDifferByTheTurnMatchWithinTheAngleTolerance)
{
    CApCustom flat(m_bar, ApTypeSMT, &m_list, 0);
    CApCustom upright(m_bar, ApTypeSMT, &m_list, 90000);
    CApCustom nearly(m_bar, ApTypeSMT, &m_list, 1000);
    const struct {
        CApCustom* b;
        int turn, angleTolerance;
        bool match;
    } cases[] = {
        {&upright, 90000, 0, true},
        // One degree apart: within a tolerance of 1,000, else the outlines differ.
        {&nearly, 0, 1000, true},
        {&nearly, 0, 999, false},
        // Not turned: a flat bar is no upright one.
        {&upright, 0, 0, false},
        // Turned the other way the rotations are 180 degrees apart, but the turned outline is the
        // same bar.
        {&upright, -90000, 0, true},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(CompareCustomPads(flat, *c.b, c.turn, 4, message, 100, c.angleTolerance), c.match)
            << c.turn << " " << c.angleTolerance;
        EXPECT_EQ(message, c.match ? "" : "Pin 5 custom apertures do not match") << c.turn;
    }
}

}  // namespace
