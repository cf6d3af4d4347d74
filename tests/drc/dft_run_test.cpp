// Which test points a side's run probes, and the side code of its outer layer.
#include <gtest/gtest.h>

#include "analysis/drc/DftRun.h"
#include "layers/Layer.h"

namespace {

TEST(DftRun, ProbeableExposuresPerSide)
{
    struct Case {
        int side;
        bool probeable[6];  // exposures 0..5
    } cases[] = {
        {0, {false, true, false, false, false, false}},
        {1, {false, true, false, true, false, false}},
        {3, {false, true, true, false, false, false}},
        {2, {false, false, false, false, false, false}},
        {-1, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases)
        for (int exposure = 0; exposure < 6; ++exposure)
            EXPECT_EQ(IsProbeable(exposure, c.side), c.probeable[exposure]) << c.side << " " << exposure;
}

TEST(DftRun, SideCodeOfTheOuterLayer)
{
    CLayer layer(0, nullptr, 0);
    for (const auto& [side, code] : {std::pair{1, 1}, {2, 3}, {0, 0}, {3, 0}, {-4, 0}}) {
        layer.Side = side;
        EXPECT_EQ(DftRunSideCode(layer), code) << side;
    }
}

}  // namespace
