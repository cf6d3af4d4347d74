// The Teardrops dialog: loading the settings, the ranges its OK checks (each bound on both sides),
// what OK stores, and the D-code range text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "fab/tools/TeardropDialog.h"
#include "layers/LayerFixture.h"
#include "platform/UiPort.h"

namespace {

class TeardropDialogTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        settings.Reset();
        // With metric view off, the dialog texts in these tests are inches: the default spacing of
        // 15240 units shows as 0.006.
        GetDesignEnv().ViewMetric = 0;
    }
    CLayerTable* m_table = nullptr;
    tagTEARDROP settings;
};

}  // namespace

TEST_F(TeardropDialogTest, OpenShowsTheSettingsAndDeleteStartsUnchecked)
{
    // Delete is switched on in the settings to prove that the dialog does not take it over, while
    // Window, set in the same way, does arrive. Checking delete then disables the value fields.
    settings.DeleteExisting = 1;
    settings.Window = 1;
    CTearDropDialog d(settings, *m_table);
    d.Open();
    EXPECT_EQ(d.percent, "15");
    EXPECT_EQ(d.lengthMultiple, "0.5");
    EXPECT_EQ(d.padToTrace, "0.006");
    EXPECT_EQ(d.dcodes, "All");
    EXPECT_EQ(d.layers, "All");
    EXPECT_TRUE(d.window);
    EXPECT_FALSE(d.deleteExisting);
    EXPECT_TRUE(d.ValuesEnabled());
    d.deleteExisting = true;
    EXPECT_FALSE(d.ValuesEnabled());
}

TEST_F(TeardropDialogTest, OkChecksEachRangeOnBothSidesOfItsBounds)
{
    struct Case {
        // A pointer to a member names the text field a case fills in, so one loop can serve all
        // the fields.
        std::string CTearDropDialog::*field;
        const char* value;
        bool ok;
    };
    const Case cases[] = {
        {&CTearDropDialog::percent, "200", true},          {&CTearDropDialog::percent, "200.01", false},
        {&CTearDropDialog::percent, "0", true},            {&CTearDropDialog::percent, "-0.01", false},
        {&CTearDropDialog::lengthMultiple, "10", true},    {&CTearDropDialog::lengthMultiple, "10.01", false},
        {&CTearDropDialog::widthMultiple, "0", true},      {&CTearDropDialog::widthMultiple, "-1", false},
        {&CTearDropDialog::padToTrace, "0", true},         {&CTearDropDialog::padToTrace, "-0.001", false},
        {&CTearDropDialog::traceToTrace, "100000000", true}, {&CTearDropDialog::traceToTrace, "100000001", false},
        {&CTearDropDialog::percent, "abc", false},
        {&CTearDropDialog::reportFile, nullptr, true},  // 260 characters
        {&CTearDropDialog::dcodes, nullptr, false},  // 261 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "long text");
        // Every case gets its own settings and dialog, so a refused or stored value cannot reach
        // the next case. The other fields keep their defaults, which leaves the field under test
        // as the one cause of a refusal.
        tagTEARDROP s;
        s.Reset();
        CTearDropDialog d(s, *m_table);
        d.Open();
        // A null value stands for a long text of ones, with 260 characters when it is to be
        // accepted and 261 when not. This puts the length limit between the two.
        d.*c.field = c.value ? std::string(c.value) : std::string(c.ok ? 260 : 261, '1');
        HeadlessUiPort().Clear();
        EXPECT_EQ(d.Accept(), c.ok);
        // A refusal must come with a message and an accepted value with none. The messages are
        // cleared just before Accept, so those of earlier cases do not count.
        EXPECT_EQ(HeadlessUiPort().Messages().empty(), c.ok);
    }
}

TEST_F(TeardropDialogTest, OkStoresPercentAsFractionSpacingsInDatabaseUnitsAndConfirmsTheReport)
{
    // Append and ReportConfirmed start at the opposite of what is expected after OK, so the test
    // sees that Accept really changes them.
    settings.Append = 1;
    settings.ReportConfirmed = false;
    CTearDropDialog d(settings, *m_table);
    d.Open();
    d.percent = "25";
    d.padToTrace = "0.01";
    d.traceToTrace = "0.008";
    d.dcodes = "10:12, 15";
    d.layers = "1";
    d.reportFile = "/tmp/Td.Rep";
    d.deleteExisting = true;
    ASSERT_TRUE(d.Accept());
    EXPECT_DOUBLE_EQ(settings.HostOffsetPercent, 0.25);
    // At 2540000 units to the inch, 0.01 becomes 25400 and 0.008 becomes 20320. The typed layer 1
    // is stored as index 0.
    EXPECT_EQ(settings.PadToTrace, 25400);
    EXPECT_EQ(settings.TraceToTrace, 20320);
    EXPECT_EQ(settings.Append, 0);
    EXPECT_EQ(settings.DeleteExisting, 1);
    EXPECT_TRUE(settings.ReportConfirmed);
    EXPECT_EQ(settings.ReportFile, "/tmp/Td.Rep");
    EXPECT_EQ(settings.Filter.Layers, std::vector<int>{0});
    EXPECT_TRUE(settings.Filter.Dcodes[10] && settings.Filter.Dcodes[12] && settings.Filter.Dcodes[15]);
    // The flags just outside the typed parts, 9, 13 and 16, must stay off, which catches a range
    // that runs one too far.
    EXPECT_FALSE(settings.Filter.Dcodes[13] || settings.Filter.Dcodes[9] || settings.Filter.Dcodes[16]);
}

TEST(TeardropDcodeText, RangeTextReadsBackTheSameFlags)
{
    for (const char* text : {"All", "None", "10", "10:12, 15", "0, 29999"}) {
        SCOPED_TRACE(text);
        std::vector<bool> flags;
        TeardropDcodesFromText(text, flags);
        EXPECT_EQ(TeardropDcodeText(flags), text);
    }
    std::vector<bool> flags;
    // Reversed bounds are put in order, and the code 99999 sets no flag that shows in the text.
    // The highest code read back above is 29999.
    TeardropDcodesFromText("12:10, 99999", flags);
    EXPECT_EQ(TeardropDcodeText(flags), "10:12");
}

TEST_F(TeardropDialogTest, LayerPickerTakesTheTypedLayersAndWritesItsChoiceBack)
{
    CTearDropDialog d(settings, *m_table);
    d.Open();
    // Typed layers count from 1 and picked layers from 0, so "2:3" gives indexes 1 and 2. An empty
    // choice is written back as "All", not as an empty text.
    d.layers = "2:3";
    EXPECT_EQ(d.LayerSelection(), (std::vector<int>{1, 2}));
    d.LayersPicked({0, 2});
    EXPECT_EQ(d.layers, "1, 3");
    d.LayersPicked({});
    EXPECT_EQ(d.layers, "All");
}
