// What the run, pass and error pages of the properties sheet show for the object they are given.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisPropertyPages.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorTypes.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "layers/Layer.h"

namespace {

// An error whose texts and fix answers the test sets.
class PageError : public CAnalysisError {
public:
    // trueError separates a real error from an information record; the pages choose labels and
    // hide fields by it.
    PageError(int type, bool trueError) : CAnalysisError(type), m_true(trueError) {}
    // Carries over the type and the kind only; texts, validity and fix state go back to their
    // defaults.
    CAnalysisError* Clone() const override { return new PageError(m_type, m_true); }
    bool IsTrueError() const override { return m_true; }
    std::string GetDescription(int) override { return description; }
    std::string GetItemsText() override { return items; }
    std::string GetRuleText() const override { return "Min: 0.005"; }
    bool IsValid() override { return valid; }
    void Fixed() { m_fixState = 2; }

    std::string description = "Actual spacing: 0.004";
    std::string items;
    bool valid = true;

private:
    bool m_true;
};

class PropertyPagesTest : public AnalysisTest {};

TEST_F(PropertyPagesTest, RunPageShowsTheRunAndItsSwitches)
{
    CAnalysisErrorRun run;
    run.startTime = 0;
    run.stopTime = 3600;
    run.errorCount = 7;
    run.ignoredErrorCount = 2;
    run.maxErrors = 100;
    // Only the window flag is set, so the group switch must read "No" while window mode reads
    // "Yes".
    run.flags = CAnalysisSetup::kWindowMode;
    run.highlightLayer = 4;
    CRunPropertyPage page;
    page.SetRun(run);
    EXPECT_FALSE(page.IsList());
    // The run has not been named yet, so the page shows a placeholder instead of an empty field.
    EXPECT_EQ(page.Get(CRunPropertyPage::kName).value, "<unnamed>");
    EXPECT_EQ(page.Get(CRunPropertyPage::kStarted).value, AnalysisTimeText(0));
    EXPECT_EQ(page.Get(CRunPropertyPage::kFinished).value, AnalysisTimeText(3600));
    // 24 characters is a ctime text without its line break. A break left at the end would make it
    // 25.
    EXPECT_EQ(page.Get(CRunPropertyPage::kStarted).value.size(), 24u);
    EXPECT_EQ(page.Get(CRunPropertyPage::kErrors).label, "Errors:");
    EXPECT_EQ(page.Get(CRunPropertyPage::kErrors).value, "7");
    EXPECT_EQ(page.Get(CRunPropertyPage::kIgnored).value, "2");
    EXPECT_EQ(page.Get(CRunPropertyPage::kMaxErrors).value, "100");
    EXPECT_EQ(page.Get(CRunPropertyPage::kWindowMode).value, "Yes");
    EXPECT_EQ(page.Get(CRunPropertyPage::kIgnoreSelGroup).value, "No");
    // Layers are counted from 0 inside and from 1 on the page, so 4 is shown as 5.
    EXPECT_EQ(page.Get(CRunPropertyPage::kHighlightLayer).value, "5");
    // kFieldCount serves as the end of the field numbers, so a field added before it is checked
    // here too.
    for (int f = 0; f < CRunPropertyPage::kFieldCount; ++f)
        EXPECT_TRUE(page.Get(static_cast<CRunPropertyPage::Field>(f)).shown) << f;

    // The flags are assigned, not combined, so window mode is switched off by the same line.
    run.flags = CAnalysisSetup::kIgnoreSelGroup;
    run.name = StringId("Final");
    page.SetRun(run);
    EXPECT_EQ(page.Get(CRunPropertyPage::kName).value, "Final");
    EXPECT_EQ(page.Get(CRunPropertyPage::kWindowMode).value, "No");
    EXPECT_EQ(page.Get(CRunPropertyPage::kIgnoreSelGroup).value, "Yes");
}

TEST_F(PropertyPagesTest, ListPageHidesTheRunFieldsAndCountsTheIgnoredList)
{
    struct Case {
        const char* name;
        bool information;
        const char* errorsLabel;
        const char* ignored;
    };
    // The list named "ignored errors", in either case of letters, shows its own error count of 3
    // as the ignored number. The other lists show the stored ignoredErrorCount of 1.
    const Case cases[] = {
        {"Layer Compare: 1 vs. 2", false, "Errors:", "1"},
        {"ignored errors", false, "Errors:", "3"},
        {"Ignored Errors", false, "Errors:", "3"},
        {"Data Information", true, "Information Records:", "1"},
    };
    CRunPropertyPage page;
    CAnalysisErrorRun run;
    // A run is shown first, so the page has run values that SetList must really clear and hide.
    page.SetRun(run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisErrorList list;
        list.name = StringId(c.name);
        list.ignoredErrorCount = 1;
        // For the information case the three entries are not true errors, which goes with the
        // "Information Records:" label.
        for (int i = 0; i < 3; ++i)
            list.Append(new PageError(80, !c.information));
        page.SetList(list);
        EXPECT_TRUE(page.IsList());
        EXPECT_EQ(page.Get(CRunPropertyPage::kName).value, c.name);
        EXPECT_EQ(page.Get(CRunPropertyPage::kErrors).label, c.errorsLabel);
        EXPECT_EQ(page.Get(CRunPropertyPage::kErrors).value, "3");
        EXPECT_EQ(page.Get(CRunPropertyPage::kIgnored).value, c.ignored);
        // Walks the run-only fields by number. This relies on them standing together in the enum,
        // from kMaxErrors to kHighlightLayer.
        for (int f = CRunPropertyPage::kMaxErrors; f <= CRunPropertyPage::kHighlightLayer; ++f) {
            EXPECT_FALSE(page.Get(static_cast<CRunPropertyPage::Field>(f)).shown);
            EXPECT_EQ(page.Get(static_cast<CRunPropertyPage::Field>(f)).value, "");
        }
    }
    // A run after the list shows the run fields again.
    page.SetRun(run);
    EXPECT_TRUE(page.Get(CRunPropertyPage::kMaxErrors).shown);
    // The last list left the label at "Information Records:", so SetRun has to write it anew.
    EXPECT_EQ(page.Get(CRunPropertyPage::kErrors).label, "Errors:");
}

TEST_F(PropertyPagesTest, PassPageListsTheChecksByGroupInTheSetupsOrder)
{
    // Layer 2 gets the drill type so that a pass naming it as drill layer has something valid to
    // show.
    Layer(2)->SetType(LT_NC, false);
    CAnalysisSetup& setup = AnalysisSetup();
    setup.AddPass("Outer");
    CAnalysisPass& pass = *setup.GetCurrentPass();
    pass.name = StringId("Outer");
    pass.layers = {0, 1, 2};
    pass.ignoredErrorCount = 4;

    CPassPropertyPage page;
    struct Case {
        int drill;
        const char* text;
    };
    // Layer 2 is a drill layer and shows as "3", counted from 1. Layer 1 exists but is not of the
    // drill type, and -1 names no layer, so both read "None".
    for (const Case& c : {Case{2, "3"}, Case{1, "None"}, Case{-1, "None"}}) {
        pass.drillLayer = c.drill;
        page.SetPass(pass, setup);
        EXPECT_EQ(page.Get(CPassPropertyPage::kDrillLayer).value, c.text) << c.drill;
    }
    EXPECT_EQ(page.Get(CPassPropertyPage::kName).value, "Outer");
    // The neighbouring layers 0, 1 and 2 are joined into one range, again counted from 1.
    EXPECT_EQ(page.Get(CPassPropertyPage::kLayers).value, "1:3");
    EXPECT_EQ(page.Get(CPassPropertyPage::kIgnored).value, "4");

    // Every check of the pass under its group's row, the groups in the setup's order.
    std::vector<std::string> expected;
    // The expected rows are built from the setup and the pass themselves, so the test does not
    // depend on which checks a new pass starts with. Inside a group the checks keep the order they
    // have in the pass.
    for (int group : setup.Groups()) {
        bool header = false;
        for (const CAnalysisCheck* check : pass.Checks()) {
            if (CheckTypeGroup(check->GetCheckType()) != group)
                continue;
            // The heading is added only when the first check of the group turns up, so a group
            // without checks gets no row at all.
            if (!header)
                expected.push_back(std::string("+") + AnalysisGroupName(group));
            header = true;
            expected.push_back(std::string(check->GetName()) + "|" + check->GetValueText(false) + "|" +
                               pass.CheckLayerText(*check));
        }
    }
    // Page rows are turned into the same "+group" and "type|properties|layers" strings, so order
    // and content are compared in one step.
    std::vector<std::string> shown;
    for (const tagPASSCHECKROW& row : page.Rows())
        shown.push_back(row.group ? "+" + row.type : row.type + "|" + row.properties + "|" + row.layers);
    // Two empty lists would compare equal, so the test first makes sure there are rows.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(page.Rows().front().group);

    // A pass with no checks has no rows.
    CAnalysisPass bare(false);
    // The page still holds the rows of the previous pass, so this also shows that SetPass replaces
    // them instead of adding to them.
    page.SetPass(bare, setup);
    EXPECT_TRUE(page.Rows().empty());
}

TEST_F(PropertyPagesTest, ErrorPageShowsFixStateRuleAndLines)
{
    struct Case {
        int fix;  // 0 none, 1 fixable, 2 fixed
        bool valid;
        const char* state;
    };
    // The order of the decisions shows in the invalid cases: a fixed error reads "Fixed" even when
    // it is no longer valid, while a fixable one that is not valid reads "Invalid".
    const Case cases[] = {
        {2, false, "Fixed"}, {1, true, "Fixable"}, {0, true, "Unfixable"}, {1, false, "Invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        PageError e(80, true);
        e.SetId(12);
        e.valid = c.valid;
        e.SetFixState(c.fix);
        CErrorPropertyPage page;
        page.SetError(&e);
        EXPECT_EQ(page.Get(CErrorPropertyPage::kName).value, ErrorTypeName(80));
        EXPECT_EQ(page.Get(CErrorPropertyPage::kId).value, "12");
        EXPECT_EQ(page.Get(CErrorPropertyPage::kFixState).value, c.state);
        EXPECT_EQ(page.Get(CErrorPropertyPage::kRule).value, "Min: 0.005");
        // The rule stays visible in every fix state, since the error is a true one.
        EXPECT_TRUE(page.Get(CErrorPropertyPage::kRule).shown);
    }
}

TEST_F(PropertyPagesTest, ErrorPageCutsDescriptionAndItemsIntoRows)
{
    struct Case {
        const char* description;
        const char* items;
        std::vector<std::string> rows;
    };
    // The items start on a row of their own after the description. Empty lines inside the
    // description are kept, a trailing line break gives one empty last row, and empty items add no
    // row.
    const Case cases[] = {
        {"Actual spacing: 0.004", " \nPad 1\n \nPad 2", {"Actual spacing: 0.004", " ", "Pad 1", " ", "Pad 2"}},
        {"Two\n\nlines", "", {"Two", "", "lines"}},
        {"Ends\n", "", {"Ends", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        PageError e(80, true);
        e.description = c.description;
        e.items = c.items;
        CErrorPropertyPage page;
        page.SetError(&e);
        EXPECT_EQ(page.Lines(), c.rows);
    }
}

TEST_F(PropertyPagesTest, SpacingErrorShowsItsDescriptionABlankRowAndItsItems)
{
    CDbItem* a = Flash(1, 0, 0);
    CDbItem* b = Flash(1, 1000, 0);
    // Uses a real error class instead of PageError, so the texts come from the two flashed items
    // and the spacing values.
    CDrcPadToPadError e;
    e.required = 2000;
    e.actual = 1000;
    SetAnalysisItemRefFromItem(e.item, a);
    SetAnalysisItemRefFromItem(e.item2, b);
    CErrorPropertyPage page;
    page.SetError(&e);
    const std::vector<std::string>& rows = page.Lines();
    // Stops here if rows are missing, because the next lines index into the vector.
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0], e.GetDescription(0));
    // The separating row holds one space and is not an empty string, which the count at the end
    // relies on.
    EXPECT_EQ(rows[1], " ");
    // Each item's own lines follow, one row each.
    int itemLayerRows = 0;
    // Both flashes lie on layer 1, printed as "L2:", so one such row per item makes two.
    for (const std::string& row : rows)
        itemLayerRows += row.rfind("L2:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(itemLayerRows, 2) << testing::PrintToString(rows);
    // No row may be truly empty: a doubled or trailing line break in the texts would show up here.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), std::string()), 0);
}

TEST_F(PropertyPagesTest, InformationRecordShowsNeitherRuleNorFixState)
{
    PageError e(15, false);
    // The record is given a fix state on purpose, so the field is hidden because of the record's
    // kind and not because there is nothing to show.
    e.SetFixState(2);
    CErrorPropertyPage page;
    page.SetError(&e);
    EXPECT_FALSE(page.Get(CErrorPropertyPage::kRule).shown);
    EXPECT_FALSE(page.Get(CErrorPropertyPage::kFixState).shown);
    // A hidden field must be blank as well, so reading its value gives no leftover text.
    EXPECT_EQ(page.Get(CErrorPropertyPage::kRule).value, "");
    EXPECT_EQ(page.Get(CErrorPropertyPage::kFixState).value, "");
}

TEST_F(PropertyPagesTest, MissingErrorIsReportedAndFillsNothing)
{
    PageError e(80, true);
    e.SetId(3);
    CErrorPropertyPage page;
    // Fills the page with a valid error first, so that the null call has contents it could
    // disturb.
    page.SetError(&e);
    // The log count is compared with its value just before the call, so entries logged earlier do
    // not matter.
    const long before = GetLogAssumeCount();
    page.SetError(nullptr);
    EXPECT_EQ(GetLogAssumeCount(), before + 1);
    // The null error is logged and the page is left as it was, still showing id 3.
    EXPECT_EQ(page.Get(CErrorPropertyPage::kId).value, "3");
}

}  // namespace
