// The BOM and centroid comparison windows on the offscreen platform: the boxes offered as the
// entries allow, Run takes the ticks, Cancel leaves the model's checks as they were.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "QtWidgetsApp.h"
#include "app/PartCompareWindows.h"
#include "assembly/bom/PartCompare.h"

namespace {

TEST(PartCompareWindows, BoxesFollowTheModelAndRunTakesThem)
{
    pxtest::EnsureQtWidgetsApplication();
    // No entry has a tolerance: the box is offered off and disabled.
    CBomCompareModel model({{"R1", "R10K", "PN-1", "resistor", "10K", ""}});
    CPartChecksWindow window("BOM Comparison", "Checks", {"Part Number", "Device Name", "Description", "Value", "Tolerance"},
                             model.enabled, model.checked, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("BOM Comparison"));
    EXPECT_EQ(window.Box(CBomCompareModel::kTolerance).text(), QStringLiteral("Tolerance"));
    EXPECT_FALSE(window.Box(CBomCompareModel::kTolerance).isEnabled());
    EXPECT_FALSE(window.Box(CBomCompareModel::kTolerance).isChecked());
    EXPECT_TRUE(window.Box(CBomCompareModel::kValue).isChecked());
    window.Box(CBomCompareModel::kDescription).setChecked(false);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(model.On(CBomCompareModel::kDescription));
    EXPECT_TRUE(model.On(CBomCompareModel::kValue));
    EXPECT_FALSE(model.On(CBomCompareModel::kTolerance));
}

TEST(PartCompareWindows, CancelLeavesTheChecks)
{
    pxtest::EnsureQtWidgetsApplication();
    CCentroidPart entry;
    entry.refDes = "U1";
    CCentroidCompareModel model({entry});
    CPartChecksWindow window("Centroid Comparison", "Check the following values",
                             {"Part Number", "Device Name", "Location", "Side", "Pins"}, model.enabled, model.checked,
                             nullptr);
    // Only Location is offered for an entry without texts, side or pins.
    for (int c = 0; c < CCentroidCompareModel::kChecks; ++c)
        EXPECT_EQ(window.Box(c).isEnabled(), c == CCentroidCompareModel::kLocation) << c;
    window.Box(CCentroidCompareModel::kLocation).setChecked(false);
    window.reject();
    EXPECT_TRUE(model.On(CCentroidCompareModel::kLocation));
}

}  // namespace
