// The paste mask settings the program keeps: their start values, section "Paste Mask" written at
// exit with the other command settings and read at start, and the run-only values never stored.
#include <gtest/gtest.h>

#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "mask/MaskFixture.h"

namespace {

using PasteMaskSettingsTest = MaskTest;

TEST_F(PasteMaskSettingsTest, StartValuesBeforeAnythingIsStored)
{
    // Lengths here count 2,540,000 to the inch, so 15240 is 0.006 inch, 7620 is 0.003 and 2540 is
    // 0.001.
    const CPasteMask& s = DefaultRecords().PasteMask;
    EXPECT_TRUE(s.Top);
    EXPECT_TRUE(s.Bottom);
    EXPECT_EQ(s.Undersize, 15240);
    EXPECT_EQ(s.AlignmentTolerance, 2540);
    EXPECT_EQ(s.UndersizePerpindicular, 15240);
    EXPECT_EQ(s.UndersizeParallel, 7620);
    // Layer numbers start at 0, so no drill layer has to be -1.
    EXPECT_EQ(s.ThruDrillLayer, -1);
    EXPECT_EQ(s.MaximumErrors, 1000);
    EXPECT_FALSE(s.RoundCorners);
    EXPECT_TRUE(s.Percent);
    EXPECT_EQ(s.PercentValue, 10);
    EXPECT_EQ(s.AmountValue, 12700);
    // One check for six switches: a failure says that at least one is on, not which.
    EXPECT_FALSE(s.FixErrors || s.DetectFinePitch || s.FinePitchEdgeToEdge || s.IgnoreSmallPads ||
                 s.IgnoreSelectGroup || s.ConvertDrawnMask);
    EXPECT_EQ(s.FinePitchSpacing, 0);
    EXPECT_EQ(s.IgnoreSize, 0);
}

TEST_F(PasteMaskSettingsTest, TheStoredValuesComeBackAndTheRunOnlyOnesDoNot)
{
    // Saving and loading are handed only the design environment, so the changes go into the shared
    // record itself, through a reference.
    CPasteMask& s = DefaultRecords().PasteMask;
    // Every value set from here on differs from its start value; one left equal would pass below
    // even if it were never stored.
    s.MaximumErrors = 7;
    s.RoundCorners = true;
    s.Percent = false;
    s.PercentValue = 25;
    s.AmountValue = 5080;
    s.AlignmentTolerance = 1270;
    s.DetectFinePitch = true;
    s.FinePitchEdgeToEdge = true;
    s.FinePitchSpacing = 50800;
    s.UndersizePerpindicular = 10160;
    s.UndersizeParallel = 5080;
    s.IgnoreSmallPads = true;
    s.IgnoreSize = 25400;
    s.IgnoreSelectGroup = true;
    s.FixErrors = true;
    s.Undersize = 1;
    s.Top = false;
    s.ThruDrillLayer = 4;
    s.ConvertDrawnMask = true;
    ASSERT_TRUE(SaveCommandSettings(GetDesignEnv()));
    // Saving and loading could agree on a changed key and still pass the comparisons below, so the
    // name is checked directly. The fallback 0 makes an unwritten key fail.
    EXPECT_EQ(ProfileGetInt("Paste Mask", "Undersize Perpindicular", 0), 10160);
    // This has to be a copy: s refers to the record that the next line resets.
    const CPasteMask stored = s;
    // Without this reset the values would still be in memory, and the comparisons would pass with
    // nothing read.
    s = CPasteMask{};
    LoadCommandSettings(GetDesignEnv());
    const CPasteMask& back = DefaultRecords().PasteMask;
    EXPECT_EQ(back.MaximumErrors, stored.MaximumErrors);
    EXPECT_EQ(back.RoundCorners, stored.RoundCorners);
    EXPECT_EQ(back.Percent, stored.Percent);
    EXPECT_EQ(back.PercentValue, stored.PercentValue);
    EXPECT_EQ(back.AmountValue, stored.AmountValue);
    EXPECT_EQ(back.AlignmentTolerance, stored.AlignmentTolerance);
    EXPECT_EQ(back.DetectFinePitch, stored.DetectFinePitch);
    EXPECT_EQ(back.FinePitchEdgeToEdge, stored.FinePitchEdgeToEdge);
    EXPECT_EQ(back.FinePitchSpacing, stored.FinePitchSpacing);
    EXPECT_EQ(back.UndersizePerpindicular, stored.UndersizePerpindicular);
    EXPECT_EQ(back.UndersizeParallel, stored.UndersizeParallel);
    EXPECT_EQ(back.IgnoreSmallPads, stored.IgnoreSmallPads);
    EXPECT_EQ(back.IgnoreSize, stored.IgnoreSize);
    EXPECT_EQ(back.IgnoreSelectGroup, stored.IgnoreSelectGroup);
    EXPECT_EQ(back.FixErrors, stored.FixErrors);
    // Kept for the run only.
    EXPECT_EQ(back.Undersize, 15240);
    // The reset gave these values; had loading brought back the saved ones, they would be false, 4
    // and true.
    EXPECT_TRUE(back.Top);
    EXPECT_EQ(back.ThruDrillLayer, -1);
    EXPECT_FALSE(back.ConvertDrawnMask);
}

}  // namespace
