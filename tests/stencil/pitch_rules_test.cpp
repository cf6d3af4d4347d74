// Pitch rules: validity, lookup, duplicates, paste widths and the rule file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "stencil/PitchRules.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Checks the pitch rule functions on hand-built lists and on rule text, with lengths held as whole
// numbers at 100000 to the millimetre, so 12700 is 0.127 mm or 0.005 inch. List tests build their
// rules with Rule, where a paste width of -1 means unset, and call the functions directly. Text
// tests go through Parse or format a list and parse it back, while the file test writes and reads
// in a temporary folder. The fixture gives each test a clean session and resets it afterwards,
// because options and the pitch tolerance are kept per session.
CPitchRule Rule(int thickness, int pitch, int minWidth, int maxWidth, int paste = -1)
{
    CPitchRule r;
    r.Thickness = thickness;
    r.Pitch = pitch;
    r.MinWidth = minWidth;
    r.MaxWidth = maxWidth;
    r.PasteWidth = paste;
    return r;
}

}  // namespace

class PitchRulesTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    // Parses into a new list, so numbering starts at 1, and drops the parser's own result: tests
    // judge a text only by the rules it yields.
    PitchRuleList Parse(const std::string& text)
    {
        PitchRuleList list;
        ParsePitchRules(list, text);
        return list;
    }
    // As a member, the folder exists before SetUp uses it and outlives the session reset in
    // TearDown.
    pxtest::TempFolder m_folder{"pitch"};
};

TEST_F(PitchRulesTest, LengthsTakeOnlyPositiveValuesAndReductionsOnly0To100)
{
    PitchRuleList list;
    // r refers to an element of the list, so the second add below comes after its last use, as
    // growing a list may move its elements.
    CPitchRule& r = AddNewPitchRule(list);
    EXPECT_EQ(r.Number, 1);
    EXPECT_EQ(r.Thickness, -1);
    EXPECT_EQ(r.MaxReduction, 20.0);
    EXPECT_TRUE(SetRuleLength(r, PitchRuleField::Pitch, 1));
    // A refused value must leave the earlier one in place: Pitch is still 1 after 0 and -5.
    EXPECT_FALSE(SetRuleLength(r, PitchRuleField::Pitch, 0));
    EXPECT_FALSE(SetRuleLength(r, PitchRuleField::Pitch, -5));
    EXPECT_EQ(r.Pitch, 1);
    // Both ends of the range are included, and the setter and the separate check must agree on
    // each value.
    struct Case {
        double percent;
        bool taken;
    } cases[] = {{-0.01, false}, {0.0, true}, {100.0, true}, {100.01, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(SetRuleReduction(r, c.percent), c.taken);
        EXPECT_EQ(IsValidReduction(c.percent), c.taken);
    }
    EXPECT_EQ(AddNewPitchRule(list).Number, 2);
}

TEST_F(PitchRulesTest, ValidityNeedsFourLengthsAndPutsTheWidthsInOrder)
{
    // IsValid also changes the rule: a minimum of 30000 and a maximum of 20000 are exchanged by
    // the call, so the widths are read only after it.
    CPitchRule swapped = Rule(12700, 50000, 30000, 20000);
    EXPECT_TRUE(swapped.IsValid());
    EXPECT_EQ(swapped.MinWidth, 20000);
    EXPECT_EQ(swapped.MaxWidth, 30000);
    CPitchRule noPaste = Rule(12700, 50000, 1, 2);
    EXPECT_TRUE(noPaste.IsValid());
    CPitchRule noPitch = Rule(12700, -1, 1, 2);
    EXPECT_FALSE(noPitch.IsValid());
}

TEST_F(PitchRulesTest, FindTakesAnExactPitchElseTheNearestAndTheEarlierOnATie)
{
    // For pitch 600 at thickness 12700, the rules at 500 and 700 are 100 away and the one at 650
    // is 50 away. The exact 600 belongs to thickness 15240, which a tolerance of 0 shuts out.
    const PitchRuleList list = {Rule(12700, 500, 1, 2), Rule(12700, 700, 1, 2), Rule(12700, 650, 1, 2),
                                Rule(15240, 600, 1, 2)};
    EXPECT_EQ(FindPitchRule(list, 12700, 600, 0), &list[2]);  // 650 is nearest
    const PitchRuleList tie = {Rule(12700, 500, 1, 2), Rule(12700, 700, 1, 2)};
    EXPECT_EQ(FindPitchRule(tie, 12700, 600, 0), &tie[0]);
    EXPECT_EQ(FindPitchRule(list, 15240, 600, 0), &list[3]);
    // The tolerance is on the thickness only, on both sides of it.
    EXPECT_EQ(FindPitchRule(list, 13700, 500, 1000), &list[0]);
    // The gap to 12700 is 1001, one more than the tolerance, and 15240 is further still, so no
    // rule is left.
    EXPECT_EQ(FindPitchRule(list, 13701, 500, 1000), nullptr);
    EXPECT_EQ(FindPitchRule(list, 11700, 500, 1000), &list[0]);
    EXPECT_EQ(FindPitchRule({}, 12700, 0, 0), nullptr);
}

TEST_F(PitchRulesTest, DuplicatesCountPerLaterEqualRuleAndTheFirstIsKept)
{
    // Thickness and pitch alone make rules equal; the widths differ here. The first rule has two
    // equal ones after it and the second has one, hence 2 + 1 = 3, although removal takes out only
    // two duplicates and the one invalid rule.
    PitchRuleList list = {Rule(12700, 500, 1, 2, 7), Rule(12700, 500, 3, 4, 8), Rule(12700, 500, 5, 6, 9),
                          Rule(12700, 600, 1, 2), Rule(12700, -1, 1, 2)};
    EXPECT_EQ(CountDuplicatePitchRules(list), 3);
    EXPECT_EQ(CountInvalidPitchRules(list), 1);
    RemoveInvalidAndDuplicateRules(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].PasteWidth, 7);
    EXPECT_EQ(list[1].Pitch, 600);
}

TEST_F(PitchRulesTest, PasteWidthsAndReductionsByThicknessOrAll)
{
    // The paste width becomes the middle of the two widths in whole units, so (100 + 201) / 2
    // gives 150. A thickness of 0 selects all rules.
    PitchRuleList list = {Rule(12700, 500, 100, 201), Rule(15240, 500, 300, 400)};
    ResetPasteWidths(list, 12700);
    EXPECT_EQ(list[0].PasteWidth, 150);
    EXPECT_EQ(list[1].PasteWidth, -1);
    ResetPasteWidths(list, 0);
    EXPECT_EQ(list[1].PasteWidth, 350);
    SetMaxReductions(list, 15240, 35.0);
    EXPECT_EQ(list[0].MaxReduction, 20.0);
    EXPECT_EQ(list[1].MaxReduction, 35.0);
    SetMaxReductions(list, 0, 101.0);  // refused
    EXPECT_EQ(list[1].MaxReduction, 35.0);
}

TEST_F(PitchRulesTest, TheFileStartsWithItsTitleAndMillimetresAndReadsBack)
{
    const PitchRuleList list = {Rule(12700, 50000, 25000, 30000, 27500), Rule(15240, 40000, 1, 123456789, -1)};
    const std::string text = FormatPitchRules(list);
    // rfind from position 0 can match only at the very start, so a result of 0 proves that the
    // text begins with these lines.
    EXPECT_EQ(text.rfind("* Pradelix Stencils Pitch Table: Version 2.0\nUnits: MM\n"
                         "* Thickness,Pitch,Min Ap Width, Max Ap Width, Paste Width, Maximum Reduction\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("0.127000000,0.500000000,0.250000000,0.300000000,0.275000000,20.00\n"), std::string::npos)
        << text;
    const PitchRuleList back = Parse(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].PasteWidth, 27500);
    EXPECT_EQ(back[1].MaxWidth, 123456789);
    EXPECT_EQ(back[1].PasteWidth, -1);  // unset is written as minus one unit
    EXPECT_EQ(back[1].Number, 2);
}

TEST_F(PitchRulesTest, UnitsLinesAndShortRules)
{
    // Each text describes the same thickness: 0.005 inch, 0.127 mm, 5 mils or 127 microns. The
    // unit name is matched by case, so "mm" leaves inches in force.
    struct Case {
        const char* name;
        std::string text;
        int thickness;
    } cases[] = {
        {"no units line: inches", "0.005,0.02,0.01,0.012\n", 12700},
        {"lower case mm: inches", "Units: mm\n0.005,0.02,0.01,0.012\n", 12700},
        {"MM", "Units: MM\n0.127,0.5,0.25,0.3\n", 12700},
        {"Mils", "Units: Mils\n5,20,10,12\n", 12700},
        {"Microns", "Units: Microns\n127,500,250,300\n", 12700},
        {"the unit holds for later lines", "Units: MM\n* c\n\n0.127,0.5,0.25,0.3\n", 12700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PitchRuleList list = Parse(c.text);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Thickness, c.thickness);
        EXPECT_EQ(list[0].PasteWidth, (list[0].MinWidth + list[0].MaxWidth) / 2);
        EXPECT_EQ(list[0].MaxReduction, 20.0);
    }
    // The empty fifth field does not shift the sixth, which is read as the reduction, and anything
    // after it is passed over.
    const PitchRuleList swapped = Parse("Units: MM\n0.127,0.5,0.3,0.25,,12.5,ignored\n");
    ASSERT_EQ(swapped.size(), 1u);
    EXPECT_EQ(swapped[0].MinWidth, 25000);
    EXPECT_EQ(swapped[0].MaxWidth, 30000);
    EXPECT_EQ(swapped[0].MaxReduction, 12.5);
}

TEST_F(PitchRulesTest, EmptyLinesAndRulesWithoutNumbersAreNotRules)
{
    // Of the three faulty or blank kinds of line, none uses up a number: the last line gives the
    // only rule, and it is number 1.
    const PitchRuleList list = Parse("Units: MM\n\n   \nabc,0.5,0.25,0.3\n0.127,0.5,0.25\n0.127,0.5,0.25,0.3\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Number, 1);
}

TEST_F(PitchRulesTest, TheFileInTheApplicationDataFolderAndItsWarnings)
{
    Options().folders.appData = m_folder.Path();
    EXPECT_EQ(GetPitchRuleFilePath(), m_folder / "PitchRuleTable.csv");
    PitchRuleList list = {Rule(12700, 50000, 25000, 30000)};
    ASSERT_TRUE(WritePitchRules(list));
    // The list already holds a rule so that the read shows it appends instead of replacing.
    PitchRuleList read = {Rule(1, 2, 3, 4)};
    ASSERT_TRUE(ReadPitchRules(read));
    ASSERT_EQ(read.size(), 2u);  // appended, then numbered
    EXPECT_EQ(read[1].Number, 2);
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());

    // The default file's content is kept to show that a failed write to another path leaves it
    // alone.
    const std::string before = [&] {
        std::ifstream in(GetPitchRuleFilePath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    EXPECT_FALSE(WritePitchRules(list, m_folder / "missing/PitchRuleTable.csv"));
    EXPECT_FALSE(ReadPitchRules(read, m_folder / "missing/PitchRuleTable.csv"));
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"Unable to open Pitch Rule file.", "Unable to open Pitch Rule file."}));
    std::ifstream in(GetPitchRuleFilePath());
    std::stringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), before);
}

TEST_F(PitchRulesTest, ThePitchToleranceIsReadOncePerSession)
{
    EXPECT_EQ(GetPitchTolerance(), 1000);
    // The stored value changes at once, but the session goes on with the 1000 it has read;
    // ResetSession drops that and keeps the stored 2000.
    ProfilePutInt("Paste Layer Report", "Pitch Tolerance", 2000);
    EXPECT_EQ(GetPitchTolerance(), 1000);
    ResetSession();
    EXPECT_EQ(GetPitchTolerance(), 2000);
}

TEST_F(PitchRulesTest, AReductionFarOutOfRangeIsWrittenWholeAndReadsBack)
{
    PitchRuleList list = {Rule(12700, 50000, 25000, 30000, 27500)};
    // Assigned directly because SetRuleReduction would refuse it. In the two-decimal form used for
    // 20.00 the value takes 301 digits before the point, and reading applies no upper limit of
    // 100.
    list[0].MaxReduction = 1e300;
    const std::string text = FormatPitchRules(list);
    const PitchRuleList back = Parse(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].MaxReduction, 1e300);
    EXPECT_EQ(FormatPitchRules(back), text);
}
