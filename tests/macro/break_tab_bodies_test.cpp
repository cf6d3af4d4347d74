// SETUPBREAKTABS builds a mill tab definition line by line; GO stores it in the design's list:
// a new name is appended, a known one takes the values; bad values stop the macro.
#include "MacroFixture.h"

#include "appsvc/Units.h"
#include "nc/tools/MillTab.h"

namespace {

// Runs SETUPBREAKTABS blocks and reads the result back from the layer table's list of mill tabs.
// The block's lines fill one working record, and GO stores its values under the current name. That
// record lives on after GO and after END, so a later definition starts from the values of the one
// before, and only a restart gives a fresh one. Names shows the order and number of stored
// definitions, while Tab gives the values of one.
class BreakTabBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (const auto& t : GetLayerTable()->MillTabs())
            out.push_back(StringPtr(t->GetName()));
        return out;
    }
    static const CMillTab& Tab(const char* name)
    {
        const CMillTab* t = GetLayerTable()->FindMillTab(StringId(name));
        EXPECT_NE(t, nullptr) << name;
        // A missing name is reported as a failure, and the caller still gets a valid reference.
        // The fallback is static because the reference outlives this call.
        static const CMillTab none;
        return t ? *t : none;
    }
    static int Inch(double v) { return ToDbUnits(v, false, kUnitInch); }
};

TEST_F(BreakTabBodiesTest, ANewDefinitionIsAppendedWithItsValues)
{
    Run(Wrap("SETUPBREAKTABS\nNAME \"Stitch\"\nTYPE \"Stitched Break\"\nSIDE \"Right\"\nPERFSIZE 0.02\n"
             "PERFCOUNT 4\nPERFSPACE 0.03\nBORDEROFFSET -0.01\nGO\nEND\n"
             "SETUPBREAKTABS\nNAME \"Crown\"\nTYPE 3\nSIZE 0.1\nSIZEFIXED $$NO\nSIZEVARIABLE $$NO\n"
             "LEGLENGTH 0.05\nLEGANGLE 45.5\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Stitch", "Crown"}));
    const CMillTab& s = Tab("Stitch");
    EXPECT_EQ(s.Type, TAB_STITCHED_BREAK);
    // The name "Right" is stored as the number 1.
    EXPECT_EQ(s.Side, 1);
    EXPECT_EQ(s.PerfSize, Inch(0.02));
    EXPECT_EQ(s.PerfCount, 4);
    EXPECT_EQ(s.PerfSpace, Inch(0.03));
    EXPECT_EQ(s.BorderOffset, Inch(-0.01));
    // A stitched kind with neither switch keeps its calculated size.
    EXPECT_FALSE(s.SizeFixed);
    EXPECT_FALSE(s.SizeVariable);
    EXPECT_EQ(s.Size, s.CalculatedSize(Inch(0.093)));
    // The record goes on from the block before: only NAME, TYPE and the rest changed it.
    const CMillTab& c = Tab("Crown");
    EXPECT_EQ(c.Type, TAB_CROWN_BREAK);
    // Both switches were turned off, yet this kind comes out fixed and keeps the 0.1 given by
    // SIZE; the stitched kind above may have both off.
    EXPECT_TRUE(c.SizeFixed);
    EXPECT_EQ(c.Size, Inch(0.1));
    EXPECT_EQ(c.LegLength, Inch(0.05));
    // Angles are kept in thousandths of a degree: 45.5 becomes 45500.
    EXPECT_EQ(c.LegAngle, 45500);
}

TEST_F(BreakTabBodiesTest, SwitchesAreNormalisedAndAKnownNameTakesTheValues)
{
    // Exactly one switch is on after GO for this kind. Fixed wins when both are on and is also
    // chosen when both are off.
    const struct {
        const char* switches;
        bool fixed, variable;
    } cases[] = {
        {"SIZEFIXED $$YES\nSIZEVARIABLE $$YES\n", true, false},
        {"SIZEFIXED $$NO\nSIZEVARIABLE $$NO\n", true, false},
        {"SIZEFIXED $$NO\nSIZEVARIABLE $$YES\n", false, true},
    };
    // There is no restart between passes, so the second and third find both names already stored.
    // The list staying at two names shows that they were updated and not appended again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        Run(Wrap(std::string("SETUPBREAKTABS\nNAME \"First\"\nTYPE \"Break\"\nSIZE 0.2\nSIZEFIXED $$YES\n"
                             "SIZEVARIABLE $$NO\nGO\nNAME \"Plain\"\nSIZE 0.1\n") +
                 c.switches + "GO\nEND\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Plain"}));
        EXPECT_EQ(Tab("Plain").SizeFixed, c.fixed);
        EXPECT_EQ(Tab("Plain").SizeVariable, c.variable);
        // The record went on to "Plain" with size 0.1 after the first GO, and that must not reach
        // the definition already stored.
        EXPECT_EQ(Tab("First").Size, Inch(0.2));
    }
    Run(Wrap("SETUPBREAKTABS\nNAME \"First\"\nSIZE 0.3\nGO\nEND\n"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Plain"}));
    EXPECT_EQ(Tab("First").Size, Inch(0.3));
}

TEST_F(BreakTabBodiesTest, BadValuesStopTheMacroAndStoreNothing)
{
    // The large numbers pass what an int can hold; 3e6 degrees looks small enough but is 3e9 in
    // thousandths, above 2,147,483,647.
    const char* lines[] = {
        "NAME \"\"\n",         "TYPE \"Bogus\"\n",  "TYPE 7\n",           "SIDE \"Up\"\n",
        "SIZE 1e300\n",        "PERFCOUNT 1e20\n",  "LEGANGLE 3e6\n",     "PERFSIZE \"wide\"\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        Restart();
        UseDesign();
        Run(Wrap(std::string("SETUPBREAKTABS\nNAME \"T\"\n") + line + "GO\nEND\n"));
        EXPECT_NE(LastMacroError(), 0);
        EXPECT_TRUE(Names().empty());
    }
    Restart();
    UseDesign();
    // The session is fresh because a NAME from an earlier block could still be in the record.
    Run(Wrap("SETUPBREAKTABS\nSIZE 0.1\nGO\nEND\n"));
    EXPECT_NE(LastMacroErrorMessage().find("a NAME must come before GO"), std::string::npos) << LastMacroErrorMessage();
    EXPECT_TRUE(Names().empty());
}

}  // namespace
