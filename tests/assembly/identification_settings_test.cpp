// The identification settings of "Part Identification": three read once for the session, the
// others at every call; and the device colour rule.
#include <gtest/gtest.h>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "assembly/footprints/DeviceColor.h"
#include "assembly/footprints/IdentificationSettings.h"
#include "core/ScreenTypes.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Compares the identification settings and the choice of a device's colour with what the profile
// and the colour table hold. Each test starts a clean session over its own folder, writes keys
// under this section and calls the getters, where the order of writing and first reading matters
// for values kept through the session. The colour tests use the same start, then fill the palette,
// the table entries and the background colour themselves, so the expected colours do not depend on
// program defaults.
constexpr const char* kIdSection = "Part Identification";

class IdentificationSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"idset"};
};

TEST_F(IdentificationSettingsTest, DefaultsWithoutKeys)
{
    EXPECT_EQ(GetMinRoundApAngleIncrement(), 2000);
    EXPECT_EQ(GetCheckCustomsVsIntrinsics(), 0);
    EXPECT_EQ(GetFPNameSuffixPrefix(), "");
    EXPECT_FALSE(IsFPNameSuffixAlphabetic());
    EXPECT_FALSE(IsBGADoubleLetterRows());
}

// A value read once stays for the session; a reset reads it again.
TEST_F(IdentificationSettingsTest, ValuesReadOnceAreSessionValues)
{
    ASSERT_TRUE(ProfilePutInt(kIdSection, "FP Id Min Round Ap Angle Increment", 5000));
    ASSERT_TRUE(ProfilePutInt(kIdSection, "Check Customs Vs Intrinsics", 1));
    // This first read fixes the value. It has to come after the keys above are written and before
    // they are changed, or the test would show nothing.
    EXPECT_EQ(GetMinRoundApAngleIncrement(), 5000);
    EXPECT_EQ(GetCheckCustomsVsIntrinsics(), 1);
    ProfilePutInt(kIdSection, "FP Id Min Round Ap Angle Increment", 1000);
    ProfilePutInt(kIdSection, "Check Customs Vs Intrinsics", 0);
    EXPECT_EQ(GetMinRoundApAngleIncrement(), 5000) << "a change takes effect at the next start";
    EXPECT_EQ(GetCheckCustomsVsIntrinsics(), 1);
    // The reset drops the kept values but not the profile, so the 1000 and 0 written before it are
    // what the next calls read.
    ResetSession();
    EXPECT_EQ(GetMinRoundApAngleIncrement(), 1000);
    EXPECT_EQ(GetCheckCustomsVsIntrinsics(), 0);
}

TEST_F(IdentificationSettingsTest, NamingValuesAreReadAtEveryCall)
{
    // Asked once before the key exists: if the answer were kept, the check for "V" below would
    // still get the empty text.
    EXPECT_EQ(GetFPNameSuffixPrefix(), "");
    ASSERT_TRUE(ProfilePutString(kIdSection, "FP Name Suffix Prefix", "V"));
    ASSERT_TRUE(ProfilePutInt(kIdSection, "FP Name Suffix Alphabetic", 1));
    ASSERT_TRUE(ProfilePutInt(kIdSection, "BGA Pins AA, BB, ...", 1));
    EXPECT_EQ(GetFPNameSuffixPrefix(), "V");
    EXPECT_TRUE(IsFPNameSuffixAlphabetic());
    EXPECT_TRUE(IsBGADoubleLetterRows());
    ProfilePutInt(kIdSection, "FP Name Suffix Alphabetic", 0);
    EXPECT_FALSE(IsFPNameSuffixAlphabetic());
}

// ---------------------------------------------------------------------------------------
// device colours

class DeviceColourTest : public IdentificationSettingsTest {
protected:
    void SetUp() override
    {
        // The base must come first: it starts the session afresh, and colours set before that
        // could be lost.
        IdentificationSettingsTest::SetUp();
        // Every slot black until a test says otherwise; entries from 100 on are the test's.
        for (int& slot : Colours().palette)
            slot = kBlack;
        Define(kBlack, 0, 0, 0);
        GetDesignEnv().BkColor = kBlack;
    }
    static CColorTable& Colours() { return ProgramColors(); }
    // An entry needs its defined mark as well as its colour. The index is not checked, so it must
    // lie within the table.
    static void Define(int index, unsigned r, unsigned g, unsigned b)
    {
        Colours().entries[static_cast<size_t>(index)].defined = true;
        Colours().entries[static_cast<size_t>(index)].rgb = MakeRGB(r, g, b);
    }
    static constexpr int kBlack = 0;
};

TEST_F(DeviceColourTest, UsableColoursStandApartNeitherTooDarkNorTooLight)
{
    struct Case {
        unsigned r, g, b;
        bool usable;
    };
    // The brightest component decides. It must be at least 20, so 19, 19, 19 fails and 20, 10, 10
    // passes, and at most 235, so one component of 236 is enough to fail.
    const Case cases[] = {
        {10, 10, 240, false}, {10, 10, 200, true},  {10, 10, 10, false},  {19, 19, 19, false},
        {20, 10, 10, true},   {10, 10, 20, true},   {235, 235, 235, true}, {236, 100, 100, false},
        {100, 236, 100, false},
    };
    int index = 100;
    for (const Case& c : cases) {
        Define(index, c.r, c.g, c.b);
        EXPECT_EQ(IsUsableDeviceColor(index), c.usable) << c.r << "," << c.g << "," << c.b;
        ++index;
    }
    EXPECT_FALSE(IsUsableDeviceColor(0));
    // The same 10, 10, 200 passed in the table above, so here only its being the background rules
    // it out.
    Define(200, 10, 10, 200);
    GetDesignEnv().BkColor = 200;
    EXPECT_FALSE(IsUsableDeviceColor(200)) << "the background colour";
}

// The first usable slot from the seed on, wrapping past slot 31; none: the seed's own slot.
TEST_F(DeviceColourTest, ADevicesColourIsTheFirstUsablePaletteColourFromItsSeed)
{
    CColorTable& colours = Colours();
    const int white = 100, green = 101, darkGreen = 102, darkRed = 103, dim = 104;
    Define(white, 255, 255, 255);
    Define(green, 0, 255, 0);
    Define(darkGreen, 0, 128, 0);
    Define(darkRed, 128, 0, 0);
    Define(dim, 10, 10, 10);

    // A different dark colour in every slot.
    for (int i = 0; i < kPaletteSlots; ++i) {
        // i % 20 keeps red at 19 or less, just below the limit. The entry numbers 110 to 141
        // differ from slot to slot, so the number returned tells which slot was chosen.
        Define(110 + i, static_cast<unsigned>(i % 20), 0, 0);
        colours.palette[static_cast<size_t>(i)] = 110 + i;
    }
    // A seed is taken modulo the 32 slots: 33 starts at slot 1, 31 at slot 31.
    EXPECT_EQ(DeviceColorFromSeed(33), 111) << "every slot too dark: the colour of slot 1";
    EXPECT_EQ(DeviceColorFromSeed(31), 141);

    colours.palette[0] = darkRed;
    colours.palette[1] = darkGreen;
    EXPECT_EQ(DeviceColorFromSeed(33), darkGreen) << "seed 33 starts at slot 1";
    EXPECT_EQ(DeviceColorFromSeed(32), darkRed);

    colours.palette[0] = dim;
    colours.palette[1] = dim;
    colours.palette[5] = white;  // too light
    colours.palette[6] = green;  // too light as well: a component above 235
    colours.palette[7] = darkGreen;
    colours.palette[9] = darkRed;
    // From slot 1 the search passes the dim slot, the dark ones at 2 to 4, white at 5 and green at
    // 6, and stops at 7. Seed 8 finds slot 9 after one step.
    EXPECT_EQ(DeviceColorFromSeed(33), darkGreen);
    EXPECT_EQ(DeviceColorFromSeed(8), darkRed);
    // Slot 9 now holds the background colour. From there on every slot up to 31 is too dark, and
    // so are 0 to 4 after the wrap, 5 and 6 are too light, and 7 is reached last.
    GetDesignEnv().BkColor = darkRed;
    EXPECT_EQ(DeviceColorFromSeed(8), darkGreen) << "wrapping past slot 31";
}

}  // namespace
