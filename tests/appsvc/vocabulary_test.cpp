// The merge difference classes and their colours, the HPGL mnemonics, the interned coupon names;
// the default records of the tools and the fixed coupon geometry.
#include "AppFixture.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Options.h"
#include "appsvc/Vocabulary.h"

namespace {

class VocabularyTest : public AppTest {};

TEST_F(VocabularyTest, MergeRowColours)
{
    // The alternate flag picks between two greys for result 0. A result outside the known ones,
    // such as -1, gets the same colour as 5.
    struct Case {
        int result;
        bool alternate;
        COLORREF color;
    } cases[] = {
        {0, true, MakeRGB(230, 230, 230)},  {0, false, MakeRGB(200, 200, 200)},  {1, false, MakeRGB(0, 255, 255)},
        {2, false, MakeRGB(102, 178, 255)}, {3, false, MakeRGB(255, 0, 255)},    {4, true, MakeRGB(204, 153, 255)},
        {5, false, MakeRGB(255, 102, 102)}, {-1, false, MakeRGB(255, 102, 102)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FplmRowColor(c.result, c.alternate), c.color) << c.result;

    // Only one colour is stored, so loading changes result 2 and leaves result 3 at its default.
    ProfilePutInt("Settings", "FPLM Different Names", static_cast<int>(MakeRGB(1, 2, 3)));
    LoadFplmColors();
    EXPECT_EQ(FplmRowColor(2, false), MakeRGB(1, 2, 3));
    EXPECT_EQ(FplmRowColor(3, false), MakeRGB(255, 0, 255));
    // FplmClasses() gives access to the table itself, so the change is what SaveFplmColors()
    // writes.
    FplmClasses()[6].color = MakeRGB(9, 9, 9);
    ASSERT_TRUE(SaveFplmColors());
    EXPECT_EQ(ProfileGetInt("Settings", "FPLM Error", 0), static_cast<int>(MakeRGB(9, 9, 9)));
    EXPECT_EQ(FplmClasses()[5].label, "Different Shapes & Names");
}

TEST(Vocabulary, MnemonicsAndNames)
{
    ASSERT_EQ(HpglMnemonics().size(), 18u);
    EXPECT_STREQ(HpglMnemonics()[0], "AA");
    EXPECT_STREQ(HpglMnemonics()[17], "RT");
    // The index counts from 0 and the label from 1, so index 3 is "Silk Screen Label 4".
    EXPECT_EQ(std::string(StringPtr(ZCouponLabelNames()[3])), "Silk Screen Label 4");
    EXPECT_EQ(std::string(StringPtr(ViaSpanNames()[2])), "Top Connect to Bottom Connect Layer");
    EXPECT_EQ(std::string(StringPtr(ViaSpanNames()[7])), "Bottom Connect to Bottom Size");
}

TEST_F(VocabularyTest, MaskCheckDefaultsAndTheirSettings)
{
    // A first solder-mask check without stored settings: 0.008 in oversize, 1000 errors at most.
    LoadCommandSettings(GetDesignEnv());
    // 0.008 * 2540000 units to the inch = 20320.
    EXPECT_EQ(DefaultRecords().SolderMask.DesiredOversize, 20320);
    EXPECT_EQ(DefaultRecords().SolderMask.MaximumErrors, 1000);
    EXPECT_TRUE(DefaultRecords().PasteMask.Percent);
    EXPECT_EQ(DefaultRecords().PasteMask.AmountValue, 12700);

    // One usable and one negative value in the same section: the first is taken, while the refused
    // one leaves its field at 5080 without stopping the load.
    ProfilePutInt("Solder Mask", "Maximum Errors", 25);
    ProfilePutInt("Solder Mask", "Trace Spacing", -4);  // refused
    ProfilePutInt("Paste Mask", "Round Corners", 1);
    LoadCommandSettings(GetDesignEnv());
    EXPECT_EQ(DefaultRecords().SolderMask.MaximumErrors, 25);
    EXPECT_EQ(DefaultRecords().SolderMask.TraceSpacing, 5080);
    EXPECT_TRUE(DefaultRecords().PasteMask.RoundCorners);
    EXPECT_EQ(DefaultRecords().PasteMask.MaximumErrors, 1000);  // a section of its own
}

TEST_F(VocabularyTest, CouponTextAndTestPoints)
{
    // A reference to the shared default record, not a copy, so each load and change below builds
    // on the one before.
    tagCOUPONTEXT& z = DefaultRecords().ZCouponText;
    EXPECT_EQ(z.Height, 127000);
    // The setting is a whole number in thousandths, so 1500 is read as 1.5.
    ProfilePutInt("Create Coupon", "Z Coupon Char Spacing", 1500);
    LoadCouponText(z, "Z Coupon");
    EXPECT_DOUBLE_EQ(z.Spacing, 1.5);
    ProfilePutInt("Create Coupon", "Z Coupon Char Height", 0);  // refused: the record stays
    LoadCouponText(z, "Z Coupon");
    EXPECT_EQ(z.Height, 127000);
    z.Width = 1000;
    // The second argument is the start of the setting's name, which lets several coupon kinds
    // share one section. The other kind's width is still missing afterwards, so its default 0
    // comes back.
    ASSERT_TRUE(SaveCouponText(z, "Z Coupon"));
    EXPECT_EQ(ProfileGetInt("Create Coupon", "Z Coupon Char Width", 0), 1000);
    EXPECT_EQ(ProfileGetInt("Create Coupon", "Propagated D Coupon Char Width", 0), 0);

    const tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    EXPECT_EQ(tp.Top.Side, 1);
    EXPECT_EQ(tp.Bottom.Side, 0);
    EXPECT_EQ(tp.Options, 5u);
    EXPECT_EQ(tp.GridSize, 254000);
}

TEST(DefaultRecords, FootprintPinsOutsideTheArrayAreTheDefaultPin)
{
    std::vector<tagFOOTPRINTPINRECORD> pins(2);
    pins[1].Index = 7;
    // One before the array, the first index past its two pins, and one far beyond.
    for (long long index : {-1LL, 2LL, 1000LL}) {
        const tagFOOTPRINTPINRECORD& pin = FootprintPinAt(pins, index);
        // The addresses are compared, because every index out of range gives the one shared
        // default pin and not a copy. Its Index of -1 tells it from a pin of the array.
        EXPECT_EQ(&pin, &DefaultFootprintPin()) << index;
        EXPECT_EQ(pin.Index, -1);
        EXPECT_TRUE(pin.Name.empty());
    }
    EXPECT_EQ(FootprintPinAt(pins, 1).Index, 7);
    // The empty vector is gone after this statement, but the result refers to the default pin and
    // not into the vector.
    EXPECT_EQ(&FootprintPinAt({}, 0), &DefaultFootprintPin());
}

TEST(DefaultRecords, CouponGeometryInDatabaseUnits)
{
    const tagCOUPONGEOMETRY& g = CouponGeometry();
    struct Case {
        const char* name;
        TRct<int> rect;
        TRct<int> expected;
    } cases[] = {
        {"D outline", g.DOutline, {0, 0, 4762500, 1397000}},
        {"PD left", g.PdLeftArea, {0, -539750, 603250, 539750}},
        {"Z outline", g.ZOutline, {-3048000, -698500, 3048000, 698500}},
        {"Z lower band", g.ZLowerBand, {-3022600, -673100, 3022600, -254000}},
        {"Z upper band", g.ZUpperBand, {-3022600, 254000, 3022600, 673100}},
        {"Z lower strip", g.ZLowerStrip, {-2921000, -568325, 2921000, -358775}},
        {"Z upper strip", g.ZUpperStrip, {-2921000, 358775, 2921000, 568325}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rect.x1, c.expected.x1) << c.name;
        EXPECT_EQ(c.rect.y1, c.expected.y1) << c.name;
        EXPECT_EQ(c.rect.x2, c.expected.x2) << c.name;
        EXPECT_EQ(c.rect.y2, c.expected.y2) << c.name;
    }
}

}  // namespace
