/*
 * Checks the probe table on its own and then through the settings file. The table holds 13 entries
 * addressed by code, refuses codes outside that range and keeps a running largest deflection as
 * entries are set. Loading the command settings parses the stored probe texts into the session's
 * table, and saving writes them back. The tests on a local table need no fixture, while the load
 * test needs a settings path and a reset session.
 */
#include <gtest/gtest.h>

#include <string>

#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ProbeTable.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"

namespace {

TEST(ProbeTable, ConstructionGivesThirteenDefaultEntries)
{
    CProbeTable table;
    EXPECT_EQ(table.Count(), 13u);
    EXPECT_EQ(table.Capacity(), 13u);
    // The default entries have a deflection of 330200, yet the largest is 0: it follows entries
    // that were set, not the defaults.
    EXPECT_EQ(table.LargestDeflection(), 0);
    tagPROBEENTRY e;
    ASSERT_TRUE(table.GetProbeEntry(0, e));
    EXPECT_EQ(e.Diameter, 58420);
    EXPECT_EQ(e.MaxDeflection, 330200);
    EXPECT_EQ(e.Length, 7620000);
    ASSERT_TRUE(table.GetProbeEntry(12, e));
    EXPECT_EQ(e.Length, 7620000);
}

TEST(ProbeTable, CodesOutsideTheTableAreRefused)
{
    CProbeTable table;
    tagPROBEENTRY e;
    e.Diameter = 1;
    // 13 is the first code past the end, and 1 << 30 is large enough to overflow a 32-bit byte
    // offset. The 7 placed in the output shows that a refused read leaves the caller's record
    // alone.
    for (int code : {13, 14, -1, -13, 1 << 30}) {
        tagPROBEENTRY out;
        out.Diameter = 7;
        EXPECT_FALSE(table.GetProbeEntry(code, out)) << code;
        EXPECT_EQ(out.Diameter, 7) << code;
        EXPECT_FALSE(table.SetProbeEntry(code, e)) << code;
    }
    EXPECT_EQ(table.LargestDeflection(), 0);
}

TEST(ProbeTable, LargestDeflectionOnlyGrows)
{
    CProbeTable table;
    tagPROBEENTRY e;
    e.MaxDeflection = 500000;
    ASSERT_TRUE(table.SetProbeEntry(5, e));
    EXPECT_EQ(table.LargestDeflection(), 500000);
    // Replacing the 500000 entry with 1000 does not lower the largest value, because it is not
    // recomputed from the table.
    e.MaxDeflection = 1000;
    ASSERT_TRUE(table.SetProbeEntry(5, e));
    EXPECT_EQ(table.LargestDeflection(), 500000);
    tagPROBEENTRY back;
    ASSERT_TRUE(table.GetProbeEntry(5, back));
    EXPECT_EQ(back.MaxDeflection, 1000);
    EXPECT_TRUE(back.Defined);
}

class ProbeTableSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsPath(folder.Path() + "/cfg/Pradelix 16.9.ini");
        ResetSession();
    }
    void TearDown() override
    {
        ResetSession();
        SetSettingsPath({});
    }
    pxtest::TempFolder folder{"probe-table"};
};

TEST_F(ProbeTableSettingsTest, LoadStoresPlausibleEntriesAndLogsTheRest)
{
    // A diameter or length of -1 is accepted but -2 is not. A negative deflection, a length of
    // 254000001 and a text with two numbers instead of three are refused too.
    struct Case {
        int code;
        const char* text;
        bool taken;
    } cases[] = {
        {3, "58420 330200 7620000", true},
        {4, "-1 400000 -1", true},
        {5, "-2 1 1", false},
        {6, "1 -5 1", false},
        {7, "1 1 254000001", false},
        {8, "1 2", false},
    };
    for (const Case& c : cases)
        ProfilePutString("Test Probes", "Probe" + std::to_string(c.code), c.text);
    LoadCommandSettings(GetDesignEnv());
    for (const Case& c : cases) {
        tagPROBEENTRY e;
        ASSERT_TRUE(GetProbeEntry(c.code, e));
        EXPECT_EQ(e.Defined, c.taken) << c.text;
        if (!c.taken) {
            // A refused text leaves the default entry in place, still marked as not defined.
            EXPECT_EQ(e.Length, 7620000) << c.text;
        }
    }
    // Of the accepted deflections, 330200 and 400000, the larger counts.
    EXPECT_EQ(ProbeTable().LargestDeflection(), 400000);
    ASSERT_TRUE(SaveCommandSettings(GetDesignEnv()));
    EXPECT_EQ(ProfileGetString("Test Probes", "Probe4"), "-1 400000 -1");
    // Saving leaves a refused text in the file as it was written, instead of replacing it with the
    // default entry.
    EXPECT_EQ(ProfileGetString("Test Probes", "Probe5"), "-2 1 1");
}

}  // namespace
