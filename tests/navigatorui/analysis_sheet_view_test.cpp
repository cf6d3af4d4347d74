// The Analysis Properties window offscreen: its pages show what the sheet names and follow it to
// the next object.
#include <gtest/gtest.h>

#include "NavigatorUiApp.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "navigator/ui/AnalysisSheetView.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// A record with fixed texts. The one flag picks the number given to the base class (80 or 15) and
// whether there are item lines.
class SheetViewError : public CAnalysisError {
public:
    SheetViewError(bool trueError, std::string description)
        : CAnalysisError(trueError ? 80 : 15), m_true(trueError), m_description(std::move(description))
    {
        // Set for both kinds of record, so a hidden fix state on the information record comes from
        // its kind and not from a missing value.
        m_fixState = 1;
    }
    // The copy goes through the constructor, which sets the fix state again; nothing else of the
    // base class is carried over.
    CAnalysisError* Clone() const override { return new SheetViewError(m_true, m_description); }
    bool IsTrueError() const override { return m_true; }
    std::string GetDescription(int) override { return m_description; }
    // The text splits at its line breaks into " ", "first item" and "second item", so the blank
    // first line becomes a row of its own.
    std::string GetItemsText() override { return m_true ? " \nfirst item\nsecond item" : ""; }
    // Given for both kinds too, so the rule field cannot be hidden just because its text is empty.
    std::string GetRuleText() const override { return "Rule text"; }

private:
    bool m_true;
    std::string m_description;
};

class AnalysisSheetViewTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // The list and the run are registered with m_results below, and the fixture deletes
        // neither; m_list and m_run are only for reaching them in the tests.
        m_list = new CAnalysisErrorList();
        m_list->name = StringId("Layer Compare: 1 vs. 2");
        m_list->Append(new SheetViewError(true, "Location:  1.00000,  2.00000"));
        m_list->Append(new SheetViewError(false, "Layer Count: 4"));
        AddAnalysisErrorList(m_results, m_list);
        // The run gets no name, which is why its page later reads "<unnamed>".
        m_run = new CAnalysisErrorRun();
        m_run->maxErrors = 100;
        m_run->stopTime = 1;
        // With false the pass starts without checks, so its tree is empty. It becomes Passes()[0],
        // and the pass with checks added after it becomes Passes()[1].
        auto* pass = new CAnalysisPass(false);
        pass->name = StringId("DEFAULT");
        pass->ignoredErrorCount = 3;
        m_run->AddPass(pass);
        m_run->AddPass(new CAnalysisPass());  // every check
        AddRunRecord(m_results, m_run);
    }
    void TearDown() override { ResetSession(); }
    QString Value(CAnalysisSheetView& v, AnalysisSheetPage page, int field)
    {
        return v.FieldValue(page, field)->text();
    }
    bool Shown(CAnalysisSheetView& v, AnalysisSheetPage page, int field)
    {
        // isHidden tells whether the field itself was hidden. isVisible would also be false for a
        // field on a tab that is not in front, or in a window not yet shown. The label and the
        // value must agree.
        return !v.FieldValue(page, field)->isHidden() && !v.FieldLabel(page, field)->isHidden();
    }

    pxtest::TempFolder m_folder{"sheetview"};
    CAnalysisResults m_results;
    CAnalysisErrorList* m_list = nullptr;
    CAnalysisErrorRun* m_run = nullptr;
};

TEST_F(AnalysisSheetViewTest, ListAndErrorPagesShowTheirObjects)
{
    CAnalysisError* e = m_list->GetAt(0);
    CAnalysisPropertySheet sheet("Analysis Properties", *m_list, e);
    CAnalysisSheetView view(sheet, m_results, nullptr);
    // The sheet holds what to show and the widgets take it over in Sync, so each change of the
    // sheet is followed by a Sync before any value is read.
    view.Sync();
    ASSERT_EQ(view.Tabs().count(), 2);
    EXPECT_EQ(Value(view, kSheetPageRun, CRunPropertyPage::kName), "Layer Compare: 1 vs. 2");
    // Both records count here, the true error and the information record.
    EXPECT_EQ(Value(view, kSheetPageRun, CRunPropertyPage::kErrors), "2");
    // The sheet was opened on a list without a run, so the fields that belong to a run are hidden.
    EXPECT_FALSE(Shown(view, kSheetPageRun, CRunPropertyPage::kMaxErrors));
    EXPECT_FALSE(Shown(view, kSheetPageRun, CRunPropertyPage::kHighlightLayer));
    EXPECT_EQ(Value(view, kSheetPageError, CErrorPropertyPage::kId), QString::number(e->GetId()));
    EXPECT_EQ(Value(view, kSheetPageError, CErrorPropertyPage::kFixState), "Fixable");
    EXPECT_EQ(Value(view, kSheetPageError, CErrorPropertyPage::kRule), "Rule text");
    EXPECT_TRUE(Shown(view, kSheetPageError, CErrorPropertyPage::kRule));
    QTreeWidget* lines = view.ErrorLines();
    EXPECT_EQ(lines->headerItem()->text(0), "Description");
    // One row for the description and three from the items text, the blank one included: 1 + 3 =
    // 4.
    ASSERT_EQ(lines->topLevelItemCount(), 4);
    EXPECT_EQ(lines->topLevelItem(0)->text(0), "Location:  1.00000,  2.00000");
    EXPECT_EQ(lines->topLevelItem(1)->text(0), " ");
    EXPECT_EQ(lines->topLevelItem(3)->text(0), "second item");
    // The column must be at least as wide as the longest line, or the coordinates would be cut
    // off.
    EXPECT_GE(lines->columnWidth(0), lines->fontMetrics().horizontalAdvance("Location:  1.00000,  2.00000"));

    // The information record next: no rule or fix state, the tab reads "Information".
    sheet.ShowList(*m_list, m_list->GetAt(1));
    // The same view is used again, so this also shows that rows and fields of the previous record
    // do not linger.
    view.Sync();
    EXPECT_EQ(view.Tabs().tabText(1), "Information");
    EXPECT_FALSE(Shown(view, kSheetPageError, CErrorPropertyPage::kRule));
    EXPECT_FALSE(Shown(view, kSheetPageError, CErrorPropertyPage::kFixState));
    // This record's items text is empty and adds no row, not even a blank one, so only the
    // description is left.
    ASSERT_EQ(view.ErrorLines()->topLevelItemCount(), 1);
    EXPECT_EQ(view.ErrorLines()->topLevelItem(0)->text(0), "Layer Count: 4");
}

TEST_F(AnalysisSheetViewTest, RunAndPassPagesShowTheRunFieldsAndTheChecks)
{
    CAnalysisPass* pass = m_run->Passes()[0];
    CAnalysisPropertySheet sheet("Analysis Properties", *m_list, nullptr);
    CAnalysisSheetView view(sheet, m_results, nullptr);
    view.Sync();
    // Hidden while the sheet shows a list; the same field must appear once a run is shown, so the
    // page has to switch in both directions.
    EXPECT_FALSE(Shown(view, kSheetPageRun, CRunPropertyPage::kWindowMode));

    sheet.ShowRun(*m_run, pass, nullptr);
    view.Sync();
    EXPECT_EQ(view.Tabs().tabText(0), "Run");
    // Naming a pass brings its page to the front, although the run's page is the first tab.
    EXPECT_EQ(view.Tabs().currentWidget(), view.Page(kSheetPagePass));
    EXPECT_EQ(Value(view, kSheetPageRun, CRunPropertyPage::kName), "<unnamed>");
    EXPECT_TRUE(Shown(view, kSheetPageRun, CRunPropertyPage::kWindowMode));
    EXPECT_EQ(Value(view, kSheetPageRun, CRunPropertyPage::kMaxErrors), "100");
    // SetUp leaves the window mode, the highlight layer and the pass's drill layer alone, so "No",
    // "0" and "None" are how the pages write untouched values.
    EXPECT_EQ(Value(view, kSheetPageRun, CRunPropertyPage::kWindowMode), "No");
    EXPECT_EQ(Value(view, kSheetPageRun, CRunPropertyPage::kHighlightLayer), "0");
    EXPECT_EQ(Value(view, kSheetPagePass, CPassPropertyPage::kName), "DEFAULT");
    EXPECT_EQ(Value(view, kSheetPagePass, CPassPropertyPage::kDrillLayer), "None");
    EXPECT_EQ(Value(view, kSheetPagePass, CPassPropertyPage::kIgnored), "3");
    // The tree widget is kept across the later Syncs and only its rows change, so this pointer is
    // used again below.
    QTreeWidget* tree = view.PassTree();
    ASSERT_EQ(tree->columnCount(), 3);
    EXPECT_EQ(tree->headerItem()->text(0), "Analysis Type");
    EXPECT_EQ(tree->headerItem()->text(1), "Properties");
    EXPECT_EQ(tree->headerItem()->text(2), "Layer(s)");
    EXPECT_EQ(tree->topLevelItemCount(), 0);  // a run's pass without checks

    // A pass with checks: group rows, expanded, with the checks under them.
    sheet.ShowRun(*m_run, m_run->Passes()[1], nullptr);
    view.Sync();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* group = tree->topLevelItem(0);
    EXPECT_TRUE(group->isExpanded());
    ASSERT_GT(group->childCount(), 0);
    // A second page model, filled from the same pass, supplies the expected texts, so the test
    // does not depend on the wording of the checks. Its rows are flat: Rows()[0] is the first
    // group and Rows()[1] the first check under it.
    CPassPropertyPage model;
    model.SetPass(*m_run->Passes()[1], AnalysisSetup());
    EXPECT_EQ(group->text(0).toStdString(), model.Rows()[0].type);
    EXPECT_EQ(group->child(0)->text(1).toStdString(), model.Rows()[1].properties);
    // Back to the pass without checks, so that the window is closed while showing exactly what it
    // is asked for again afterwards.
    sheet.ShowRun(*m_run, pass, nullptr);
    view.Sync();

    // Closed and shown again with the same objects: the same pages and values.
    view.close();
    // The arguments equal those before the close. A view that only compared objects would see no
    // change and stay closed, so Sync must also bring the window back.
    sheet.ShowRun(*m_run, pass, nullptr);
    view.Sync();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(Value(view, kSheetPagePass, CPassPropertyPage::kName), "DEFAULT");
}

}  // namespace
