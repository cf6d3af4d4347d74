// The "Convert Drawn Pads" dialog model: the shape it preselects, what each method enables, the
// intrinsic tolerance text, and the checks of OK that keep it open.
#include <gtest/gtest.h>

#include <string>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "fab/drawn/DpConvertDialog.h"
#include "layers/LayerFixture.h"
#include "platform/UiPort.h"

namespace {

// The base state is a 25400 by 12700 pattern of three items, deliberately not square, plus one
// round aperture whose code is known to exist. Tests change s freely, as it is built again for
// each of them.
class DpConvertDialogTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Zero makes the dialog read and show sizes in inches. At 2540000 units to the inch, a
        // typed "0.02" is 50800, the figure the size tests expect.
        GetDesignEnv().ViewMetric = 0;
        s = tagDPC();
        s.PatternWidth = 25400;
        s.PatternHeight = 12700;
        s.PatternCount = 3;
        m_dcode = Apertures().FindOrAddShape(ApShapeRound, 2540, 0, 0, 0, true);
    }
    // Joins caption and text of the newest message so that one comparison covers both. With no
    // message shown it gives an empty string, so a missing box fails the comparison instead of
    // reading past the end.
    std::string LastBox()
    {
        const auto m = HeadlessUiPort().Messages();
        return m.empty() ? "" : m.back().request.caption + ": " + m.back().request.text;
    }
    tagDPC s;
    int m_dcode = -1;
};

TEST_F(DpConvertDialogTest, ShapeFollowsWhetherThePatternIsSquare)
{
    // Equal sides turn a stored rectangle into a square, and unequal sides turn a round or a
    // square into a rectangle. Round with equal sides and oblong with unequal sides stay as
    // stored.
    const struct {
        int stored, width, height, shown;
    } cases[] = {{ApShapeRectangle, 100, 100, ApShapeSquare}, {ApShapeRound, 100, 50, ApShapeRectangle},
                 {ApShapeSquare, 100, 50, ApShapeRectangle}, {ApShapeRound, 100, 100, ApShapeRound},
                 {ApShapeOblong, 100, 50, ApShapeOblong}};
    for (const auto& c : cases) {
        s.ApertureShape = c.stored;
        s.PatternWidth = c.width;
        s.PatternHeight = c.height;
        // The shape is settled while the dialog is constructed, so each case needs a new one after
        // s has changed.
        CDpConvertDialog d(s, Apertures(), 4.0);
        EXPECT_EQ(d.shape, c.shown) << c.stored << " " << c.width << "x" << c.height;
    }
}

TEST_F(DpConvertDialogTest, TextsFromTheSettings)
{
    CDpConvertDialog d(s, Apertures(), 4.0);
    EXPECT_EQ(d.intrinsicText, "4.00%");
    EXPECT_EQ(d.dcodeText, "None");
    EXPECT_NE(d.calculatedText.find(" - from 3 items"), std::string::npos);
    s.SpecifiedDcode = m_dcode;
    // The dialog above was built before the code was set, so a second one is built to show the new
    // text.
    EXPECT_EQ(CDpConvertDialog(s, Apertures(), 4.0).dcodeText, std::to_string(m_dcode));
}

TEST_F(DpConvertDialogTest, EachMethodEnablesItsControls)
{
    CDpConvertDialog d(s, Apertures(), 4.0);
    // The order here is the column order of the table below; the rows there are the methods 0 to
    // 2.
    const int controls[] = {kDpcConvertIntrinsic, kDpcShape, kDpcSize, kDpcDcode, kDpcDcodePick, kDpcEditApertures};
    const bool want[3][6] = {{true, false, false, false, false, false},
                             {false, true, true, false, false, false},
                             {false, false, false, true, true, true}};
    for (int m = 0; m < 3; ++m) {
        d.method = m;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(d.IsEnabled(controls[i]), want[m][i]) << m << " " << controls[i];
    }
    d.method = 0;
    // Method 0 is still chosen, so only the cleared tick can turn the tolerance off.
    d.convertToIntrinsic = false;
    EXPECT_FALSE(d.IsEnabled(kDpcIntrinsicTolerance));
    d.useNets = false;
    EXPECT_FALSE(d.IsEnabled(kDpcIncludeIsolated));
    d.useNets = true;
    EXPECT_TRUE(d.IsEnabled(kDpcIncludeIsolated));
}

TEST_F(DpConvertDialogTest, IntrinsicToleranceAtLeastAHundredthOfAPercent)
{
    CDpConvertDialog d(s, Apertures(), 4.0);
    // The limit itself is accepted, and the text comes back with the percent sign added.
    d.intrinsicText = "0.01";
    EXPECT_TRUE(d.LeaveIntrinsicTolerance());
    EXPECT_EQ(d.intrinsicText, "0.01%");
    d.intrinsicText = "0.0099";
    EXPECT_FALSE(d.LeaveIntrinsicTolerance());
    EXPECT_EQ(LastBox(), "Warning: Custom to intrinsic tolerance must be at least 0.01%.");
    // The refused text is replaced by the last accepted one, so the edit never stays on 0.0099.
    EXPECT_EQ(d.intrinsicText, "0.01%");
    d.method = 0;
    d.convertToIntrinsic = false;
    // Starts at 0 so that the 1 expected below can only have been written by Ok through the
    // pointer.
    int intrinsic = 0;
    EXPECT_TRUE(d.Ok(s, Apertures(), &intrinsic));
    EXPECT_EQ(intrinsic, 1);
    EXPECT_EQ(s.CustomsOnly, 1);
    EXPECT_EQ(s.Method, 0);
}

TEST_F(DpConvertDialogTest, OkRefusesBadInputAndKeepsTheSettings)
{
    // Ok receives s itself, so a copy is needed to tell whether a refused call has written to it.
    const tagDPC before = s;
    CDpConvertDialog d(s, Apertures(), 4.0);
    d.method = 1;
    d.shape = -1;
    EXPECT_FALSE(d.Ok(s, Apertures(), nullptr));
    EXPECT_EQ(LastBox(), "Warning: Bad shape.");
    // Each input is mended before the next is spoiled. With the shape still at -1, Ok would stop
    // there and the size would not be reached.
    d.shape = ApShapeRectangle;
    d.sizeText = "0 : 0.01";
    EXPECT_FALSE(d.Ok(s, Apertures(), nullptr));
    EXPECT_EQ(LastBox(), "Warning: Bad dcode size.");
    // The code is looked at under method 2, where the bad size left from the step before no longer
    // matters.
    d.method = 2;
    d.dcodeText = "999";
    EXPECT_FALSE(d.Ok(s, Apertures(), nullptr));
    EXPECT_EQ(LastBox(), "Warning: Bad dcode specified.");
    EXPECT_EQ(s.Method, before.Method);
    EXPECT_EQ(s.SpecifiedDcode, before.SpecifiedDcode);
}

TEST_F(DpConvertDialogTest, OkStoresTheStandardShape)
{
    CDpConvertDialog d(s, Apertures(), 4.0);
    d.method = 1;
    // Equal sides make a rectangle a square on storing. A round pad takes its first number for
    // both sides: "0.02 : 0.01" gives 50800 by 50800, and the 0.01 is dropped.
    const struct {
        int shape;
        const char* size;
        int storedShape, x, y;
    } cases[] = {{ApShapeRectangle, "0.02 : 0.01", ApShapeRectangle, 50800, 25400},
                 {ApShapeRectangle, "0.01 : 0.01", ApShapeSquare, 25400, 25400},
                 {ApShapeRound, "0.02 : 0.01", ApShapeRound, 50800, 50800}};
    for (const auto& c : cases) {
        d.shape = c.shape;
        d.sizeText = c.size;
        d.toleranceText = "0.001";
        d.useNets = true;
        ASSERT_TRUE(d.Ok(s, Apertures(), nullptr)) << c.size;
        EXPECT_EQ(s.ApertureShape, c.storedShape) << c.size;
        EXPECT_EQ(s.NewPadSizeX, c.x) << c.size;
        EXPECT_EQ(s.NewPadSizeY, c.y) << c.size;
        EXPECT_EQ(s.Tolerance, 2540);
        EXPECT_EQ(s.UseNets, 1);
    }
}

}  // namespace
