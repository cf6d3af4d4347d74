// The pitch rule list edited in place and the "Paste Pitch Table" dialog over a working copy:
// cell texts and colours, refusals of typed values, the shared sort, the header actions, and the
// dialog's add, delete, OK with its clean-up questions and Cancel.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "stencil/PitchRules.h"
#include "stencil/report/PitchTable.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Builds a rule from lengths in units of 100,000 to the millimetre, so a pitch of 50,000 is 0.5 mm
// and a thickness of 12,700 is 0.127 mm. The reduction is a percentage. The tests pass -1 for a
// length that is not set.
CPitchRule Rule(int number, int thickness, int pitch, int minWidth, int maxWidth, int paste, double reduction = 20.0)
{
    CPitchRule r;
    r.Number = number;
    r.Thickness = thickness;
    r.Pitch = pitch;
    r.MinWidth = minWidth;
    r.MaxWidth = maxWidth;
    r.PasteWidth = paste;
    r.MaxReduction = reduction;
    return r;
}

class PitchTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        Options().folders.appData = m_folder.Path();
        // The typed texts in these tests depend on the metric setting: a plain "0.65" is read as
        // millimetres and stored as 65,000.
        GetDesignEnv().ViewMetric = 1;
        GetDesignEnv().Units = kUnitMillimetre;
        // Two rules share the thickness 12,700 and the third has 15,240, so a thickness filter has
        // something to hide. Each paste width is the midpoint of its width range, for example
        // (25,000 + 30,000) / 2 = 27,500.
        m_rules = {Rule(1, 12700, 50000, 25000, 30000, 27500), Rule(2, 12700, 65000, 30000, 35000, 32500),
                   Rule(3, 15240, 50000, 24000, 28000, 26000)};
    }
    void TearDown() override { ResetSession(); }
    // Returns the whole rule file, or an empty string when there is none: a stream that did not
    // open hands over no characters. The Cancel test relies on that to show that nothing was
    // written.
    std::string FileText()
    {
        std::ifstream in(GetPitchRuleFilePath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    pxtest::TempFolder m_folder{"pitchtable"};
    PitchRuleList m_rules;
};

}  // namespace

TEST_F(PitchTableTest, CellsShowTheValuesAndRedMarksWhatIsNotARule)
{
    m_rules.push_back(Rule(4, 12700, -1, 30000, 20000, -1, 120.0));
    CPastePitchListCtrl list(&m_rules);
    // Thickness 0 means no filter, so the rules of both thicknesses are listed.
    list.FillRules(0);
    ASSERT_EQ(list.RowCount(), 4);
    EXPECT_EQ(list.CellText(0, 0), "1");
    EXPECT_EQ(list.CellText(0, 2), FormatCoord(50000));
    EXPECT_EQ(list.CellText(0, 6), "20.0%");
    for (int c = 0; c < CPastePitchListCtrl::kColumnCount; ++c)
        EXPECT_FALSE(list.IsCellRed(0, c)) << c;
    // The fourth: no pitch, widths out of order, no paste width, reduction above 100.
    EXPECT_EQ(list.CellText(3, 2), "Invalid");
    EXPECT_EQ(list.CellText(3, 5), "Invalid");
    // Columns run number, thickness, pitch, minimum width, maximum width, paste width, reduction.
    // The number and thickness stay plain, while a minimum of 30,000 over a maximum of 20,000
    // marks both width cells, since either could be the wrong one.
    const std::vector<bool> red = {false, false, true, true, true, true, true};
    for (int c = 0; c < CPastePitchListCtrl::kColumnCount; ++c)
        EXPECT_EQ(list.IsCellRed(3, c), red[std::size_t(c)]) << c;
    // The thickness filter shows the rules of one thickness.
    list.FillRules(15240);
    ASSERT_EQ(list.RowCount(), 1);
    // A row is not an index into the rules: with the filter on, row 0 stands for the rule at index
    // 2. Code that edits a rule from a row has to go through RuleIndex.
    EXPECT_EQ(list.RuleIndex(0), 2);
}

TEST_F(PitchTableTest, TypedValuesAreStoredOrRefusedWithTheOldValueKept)
{
    CPastePitchListCtrl list(&m_rules);
    // Counts the change callback. It must fire for stored values only, so it stays at 0 through
    // the refusals below.
    int notices = 0;
    list.onRuleChanged = [&] { ++notices; };
    list.FillRules(0);
    EXPECT_FALSE(list.BeginEdit(0, 0));  // the rule number is not edited
    struct Case {
        int column;
        const char* typed;
        const char* warning;  // empty: stored
    };
    // Text that is no number gets the same warning as zero or a negative length. A reduction is
    // refused on both sides of the range, below 0 and above 100.
    const Case cases[] = {
        {2, "0", CPastePitchListCtrl::kNotPositive},
        {2, "-0.5", CPastePitchListCtrl::kNotPositive},
        {2, "abc", CPastePitchListCtrl::kNotPositive},
        {6, "150", CPastePitchListCtrl::kBadReduction},
        {6, "-1", CPastePitchListCtrl::kBadReduction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(list.BeginEdit(0, c.column));
        list.editText = c.typed;
        EXPECT_FALSE(list.EndEdit());
        // Taking the shown texts also clears them, so each pass sees just its own warning.
        EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{c.warning});
    }
    EXPECT_EQ(m_rules[0].Pitch, 50000);
    EXPECT_EQ(m_rules[0].MaxReduction, 20.0);
    EXPECT_EQ(notices, 0);

    ASSERT_TRUE(list.BeginEdit(0, 6));
    list.editText = "12.345";
    EXPECT_TRUE(list.EndEdit());
    // The rule keeps the full 12.345; only the cell text is rounded to one decimal.
    EXPECT_EQ(m_rules[0].MaxReduction, 12.345);
    EXPECT_EQ(list.CellText(0, 6), "12.3%");
    // 0.65 mm typed in the pitch cell; the same value again is no change.
    ASSERT_TRUE(list.BeginEdit(0, 2));
    list.editText = "0.65";
    EXPECT_TRUE(list.EndEdit());
    EXPECT_EQ(m_rules[0].Pitch, 65000);
    ASSERT_TRUE(list.BeginEdit(0, 2));
    // With its unit written out this is again 65,000, so EndEdit returns false although nothing
    // was refused. No warning and no notice follow, which means a false result alone does not tell
    // a caller that the value was bad.
    list.editText = "0.65mm";
    EXPECT_FALSE(list.EndEdit());
    // A pitch equal to the thickness is stored like any other value.
    ASSERT_TRUE(list.BeginEdit(0, 2));
    list.editText = FormatCoord(m_rules[0].Thickness);
    EXPECT_TRUE(list.EndEdit());
    EXPECT_EQ(m_rules[0].Pitch, m_rules[0].Thickness);
    // The three stored edits: the reduction, the pitch of 0.65 mm and the pitch equal to the
    // thickness. The repeated value adds none.
    EXPECT_EQ(notices, 3);
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());
    // Escape ends the edit without storing.
    ASSERT_TRUE(list.BeginEdit(1, 3));
    list.editText = "0.1";
    EXPECT_TRUE(list.CancelEdit());
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(m_rules[1].MinWidth, 30000);
    // With no edit open there is nothing to cancel, and the false result says so.
    EXPECT_FALSE(list.CancelEdit());
}

TEST_F(PitchTableTest, AHeaderClickSortsAndAgainReversesForEveryList)
{
    CPastePitchListCtrl list(&m_rules);
    // The second argument selects the rule at index 1. Sorting moves that rule to the last row,
    // and the selection has to move with it.
    list.FillRules(0, 1);
    list.SortBy(3);  // minimum width: 24,000, 25,000, 30,000
    // Rows read back as rule indices: 24,000 belongs to index 2, 25,000 to index 0 and 30,000 to
    // index 1. The sort reorders the rows and leaves the rule list itself alone.
    EXPECT_EQ(std::vector<int>({list.RuleIndex(0), list.RuleIndex(1), list.RuleIndex(2)}), std::vector<int>({2, 0, 1}));
    EXPECT_EQ(list.SelectedRule(), 1);  // the selection follows its rule
    list.SortBy(3);
    EXPECT_EQ(std::vector<int>({list.RuleIndex(0), list.RuleIndex(1), list.RuleIndex(2)}), std::vector<int>({1, 0, 2}));
    EXPECT_FALSE(CPastePitchListCtrl::SortAscending());
    // Another column starts ascending; a second list sorts the same way.
    list.SortBy(6);
    EXPECT_TRUE(CPastePitchListCtrl::SortAscending());
    // The other two rules keep 20%, so an ascending sort on the reduction must put index 1 first.
    // The new list is never told to sort; it takes the column and direction from the state shared
    // by the class.
    m_rules[1].MaxReduction = 5.0;
    CPastePitchListCtrl other(&m_rules);
    other.FillRules(0);
    EXPECT_EQ(other.RuleIndex(0), 1);
    EXPECT_EQ(CPastePitchListCtrl::SortColumn(), 6);
}

TEST_F(PitchTableTest, HeaderRightClicksResetPasteWidthsAndSetReductionsOfTheShownRules)
{
    CPastePitchListCtrl list(&m_rules);
    int notices = 0;
    list.onRuleChanged = [&] { ++notices; };
    // A width of 1 is plainly not a default, so a reset shows. One marked rule is in the filtered
    // thickness and the other is not.
    m_rules[0].PasteWidth = 1;
    m_rules[2].PasteWidth = 1;
    list.FillRules(12700);
    // Answers are queued before the click that asks for them, since the question is answered
    // inside HeaderRightClick.
    HeadlessUiPort().PushAnswer(IdNo);
    list.HeaderRightClick(5);
    EXPECT_EQ(m_rules[0].PasteWidth, 1);
    HeadlessUiPort().PushAnswer(IdYes);
    list.HeaderRightClick(5);
    // Back to 27,500, which is the midpoint of this rule's 25,000 to 30,000.
    EXPECT_EQ(m_rules[0].PasteWidth, 27500);
    EXPECT_EQ(m_rules[2].PasteWidth, 1);  // another thickness, not shown
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Reset paste width to default.", "Reset paste width to default."}));

    // The prompt has the same upper limit as the cell: 101 is refused with the same warning and
    // changes no rule.
    HeadlessUiPort().PushStringAnswer(std::string("101"));
    list.HeaderRightClick(6);
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{CPastePitchListCtrl::kBadReduction});
    // A trailing percent sign is accepted. The value goes to both rules of 12,700, while the
    // hidden third keeps its 20%.
    HeadlessUiPort().PushStringAnswer(std::string("15%"));
    list.HeaderRightClick(6);
    EXPECT_EQ(m_rules[0].MaxReduction, 15.0);
    EXPECT_EQ(m_rules[1].MaxReduction, 15.0);
    EXPECT_EQ(m_rules[2].MaxReduction, 20.0);
    const auto prompts = HeadlessUiPort().StringDialogs();
    ASSERT_FALSE(prompts.empty());
    // This prompt was opened while the shown rules still had 20%. It offers two decimals where the
    // cell shows one.
    EXPECT_EQ(prompts.back().initial, "20.00%");
    EXPECT_EQ(prompts.back().maxLength, 15u);
    list.HeaderRightClick(2);  // other columns do nothing
    // One notice for each action that changed something, not one for each rule: the 15% altered
    // two rules and counts once. The No answer, the refused 101 and the click on column 2 add
    // nothing.
    EXPECT_EQ(notices, 2);
}

TEST_F(PitchTableTest, OkAsksBeforeDroppingInvalidAndDuplicateRulesAndWritesTheFile)
{
    // The width range differs from rule 1 (26,000 to 29,000 against 25,000 to 30,000), yet the
    // pair still counts as a duplicate. Thickness, pitch, paste width and reduction are the same.
    m_rules.push_back(Rule(4, 12700, 50000, 26000, 29000, 27500));  // a duplicate of rule 1
    const PitchRuleList before = m_rules;
    CPastePitchTableDlg dlg(m_rules, 12700);
    dlg.OnInitDialog(1000);
    // The prompt asks for the new rule's thickness; 0.127 mm is 12,700, the filtered one, so the
    // added rule appears in the list and can be selected.
    HeadlessUiPort().PushStringAnswer(std::string("0.127"));
    dlg.OnAddRule();
    ASSERT_EQ(dlg.WorkingCopy().size(), 5u);
    CPastePitchListCtrl& list = dlg.List();
    const int added = list.SelectedRow();
    ASSERT_GE(added, 0);
    // The new rule goes to the end of the working copy, at index 4, with its pitch and widths
    // unset. It is therefore an invalid rule until someone types them.
    EXPECT_EQ(list.RuleIndex(added), 4);
    for (int c = 2; c <= 5; ++c) {
        EXPECT_EQ(list.CellText(added, c), "Invalid");
        EXPECT_TRUE(list.IsCellRed(added, c));
    }
    const PitchTablePlace place{10, 20, 600, 300};
    // Cancel at the first question keeps the dialog and the owner's list.
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(dlg.OnOK(place));
    EXPECT_EQ(pxtest::TakeShownTexts(),
              std::vector<std::string>{"There is 1 invalid rule in the table, the invalid rule will be deleted."});
    // The invalid rules are asked about first and the duplicates second, so answers must be queued
    // in that order. Cancel at either question makes OnOK return false.
    HeadlessUiPort().PushAnswer(IdOk);
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(dlg.OnOK(place));
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"There is 1 invalid rule in the table, the invalid rule will be deleted.",
                                        "There is a duplicate rule in the table, the duplicate rule will be deleted."}));
    // Accepting the first question alone must not reach the owner's list; it is replaced only once
    // both are accepted.
    ASSERT_EQ(m_rules.size(), before.size());
    HeadlessUiPort().PushAnswer(IdOk);
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_TRUE(dlg.OnOK(place));
    ASSERT_EQ(m_rules.size(), 3u);  // the empty rule and the later duplicate gone, the first kept
    // 25,000 identifies rule 1; had the later duplicate been kept instead, this would be 26,000.
    EXPECT_EQ(m_rules[0].MinWidth, 25000);
    EXPECT_NE(FileText().find("Units:"), std::string::npos);
    EXPECT_EQ(ProfileGetString("Paste Layer Report", "Pitch Table Dlg Pos"), "10 20 600 300");
    // Column widths are saved under one key per column. Column 4 has a fifth of the 1,000 given to
    // OnInitDialog.
    EXPECT_EQ(ProfileGetInt("Paste Layer Report", "Pitch Table Col Width 4", 0), 200);
    pxtest::TakeShownTexts();
}

TEST_F(PitchTableTest, ThePluralQuestionsCountTheRules)
{
    // Three equal rules are three duplicate pairs, as the rule list counts them.
    PitchRuleList rules = {Rule(1, 12700, -1, -1, -1, -1), Rule(2, 12700, -1, -1, -1, -1),
                           Rule(3, 12700, 50000, 25000, 30000, 27500), Rule(4, 12700, 50000, 25000, 30000, 27500),
                           Rule(5, 12700, 50000, 25000, 30000, 27500)};
    // The three pairs are 3-4, 3-5 and 4-5. Rules 1 and 2 are equal to each other as well, but
    // they count only as invalid, otherwise the second question would speak of 4.
    CPastePitchTableDlg dlg(rules, 0);
    dlg.OnInitDialog(1000);
    HeadlessUiPort().PushAnswer(IdOk);
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(dlg.OnOK({}));
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"There are 2 invalid rules in the table, invalid rules will be deleted.",
                                        "There are 3 duplicate rules in the table, duplicate rules will be deleted."}));
}

TEST_F(PitchTableTest, EditsDeletionsAndCancelLeaveTheOwnersList)
{
    const PitchRuleList before = m_rules;
    CPastePitchTableDlg dlg(m_rules, 0);
    dlg.OnInitDialog(700);
    // The first column gets a tenth of the 700 passed in.
    EXPECT_EQ(dlg.List().ColumnWidths()[0], 70);
    dlg.OnDeleteRule();
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{CPastePitchTableDlg::kNoRuleSelected});
    dlg.List().Select(0);
    dlg.OnDeleteRule();
    // The deletion reaches the working copy only, and no row is left selected, so a second Delete
    // cannot take a neighbouring rule by accident.
    EXPECT_EQ(dlg.WorkingCopy().size(), 2u);
    EXPECT_EQ(dlg.List().SelectedRow(), -1);
    // Enter stores the cell and keeps the dialog; Escape during an edit closes only the edit.
    ASSERT_TRUE(dlg.List().BeginEdit(0, 3));
    dlg.List().editText = "0.31";
    // OnOK with an edit open just ends that edit. It returns false and asks nothing, so the caller
    // must not close the dialog.
    EXPECT_FALSE(dlg.OnOK({}));
    EXPECT_EQ(dlg.WorkingCopy()[0].MinWidth, 31000);
    ASSERT_TRUE(dlg.List().BeginEdit(0, 3));
    // The first call ends the edit and returns false; the second finds no edit and lets the dialog
    // close.
    EXPECT_FALSE(dlg.OnCancel());
    EXPECT_TRUE(dlg.OnCancel());
    ASSERT_EQ(m_rules.size(), before.size());
    // The owner's rule still has its old minimum width, as 31,000 was stored in the working copy
    // alone.
    EXPECT_EQ(m_rules[1].MinWidth, 30000);
    EXPECT_EQ(FileText(), "");
    // Without a parent the new-rule prompt starts at 12,700 (0.127 mm).
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    dlg.OnAddRule();
    EXPECT_EQ(dlg.WorkingCopy().size(), 2u);
    EXPECT_FALSE(HeadlessUiPort().StringDialogs().empty());
}

TEST(PitchTablePlace, MoreThanOneNumberReads)
{
    // A stored place needs at least two numbers. With "12 34" the second is the top and the width
    // that was not given is 0.
    EXPECT_FALSE(ParsePitchTablePlace("").has_value());
    EXPECT_FALSE(ParsePitchTablePlace("12").has_value());
    const auto two = ParsePitchTablePlace("12 34");
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->Top, 34);
    EXPECT_EQ(two->Width, 0);
    const auto all = ParsePitchTablePlace("1 2 3 4");
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(FormatPitchTablePlace(*all), "1 2 3 4");
}
