// The "Board Size" dialog of the Gerber formats: the maximum and its tenth, what a field that lost
// the focus takes, and what it refuses.
#include "AppFixture.h"
#include "appsvc/BoardSizeDialog.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "support/Units.h"

namespace {

class BoardSizeTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().ViewMetric = 0;
    }
};

TEST_F(BoardSizeTest, TheFieldsShowTheMaximumAndItsTenth)
{
    CBoardSizeModel model(25 * kInch);
    EXPECT_EQ(FormatCoord(25 * kInch), model.maximum);
    EXPECT_EQ(FormatCoord(25 * kInch / 10), model.minimum);
    EXPECT_EQ(25 * kInch, model.Ok());
}

TEST_F(BoardSizeTest, ALeftFieldSetsTheMaximumOrGivesItsTextBack)
{
    struct Case {
        const char* field;  // "max" or "min"
        const char* typed;
        int maximum;  // afterwards, from 25 inches
    };
    const Case cases[] = {
        {"max", "30", 30 * kInch},
        {"min", "4", 40 * kInch},
        {"min", "0.5", 5 * kInch},
        // Refused: a tenth under one unit, zero, negative, not a number, beyond any board.
        {"max", "0.000003", 25 * kInch},
        {"max", "0", 25 * kInch},
        {"min", "-2", 25 * kInch},
        {"max", "wide", 25 * kInch},
        {"min", "", 25 * kInch},
        {"max", "1e300", 25 * kInch},
        {"min", "500", 25 * kInch},
    };
    for (const Case& c : cases) {
        CBoardSizeModel model(25 * kInch);
        if (std::string(c.field) == "max") {
            model.maximum = c.typed;
            model.LeaveMaximum();
        } else {
            model.minimum = c.typed;
            model.LeaveMinimum();
        }
        EXPECT_EQ(c.maximum, model.Ok()) << c.field << " " << c.typed;
        EXPECT_EQ(FormatCoord(c.maximum), model.maximum) << c.typed;
        EXPECT_EQ(FormatCoord(c.maximum / 10), model.minimum) << c.typed;
    }
}

TEST_F(BoardSizeTest, MetricFieldsAreMillimetres)
{
    GetDesignEnv().Units = kUnitMillimetre;
    GetDesignEnv().ViewMetric = 1;
    CBoardSizeModel model(25 * kInch);
    model.maximum = "500";
    model.LeaveMaximum();
    EXPECT_EQ(500 * 100000, model.Ok());
}

}  // namespace
