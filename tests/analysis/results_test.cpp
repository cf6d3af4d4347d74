/*
 * Drives the results store by hand: errors are made directly, put into the ignored list, into
 * named lists or into run records, and then matched, counted, labelled and removed. These tests
 * share one store, reached through AnalysisResults(), and one error id counter, so expected ids
 * and totals follow from the order of calls inside a test. Run records are built either by hand or
 * by AddRun, which copies a setup with its enabled passes. The remaining tests pin down the tables
 * that map check and error types to groups, and the set of checks a new pass is filled with.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "layers/LayerTypes.h"
#include "platform/Clock.h"

namespace {

// Runs with a fixed clock so that start times can be compared exactly. SetClock gets the address
// of a member, so TearDown withdraws it before the fixture is destroyed.
class ResultsTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        SetClock(&m_clock);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        AnalysisTest::TearDown();
    }
    // A pad-to-pad error over a box (it matches by spot and by its two items).
    static CAnalysisError* Spot(int type, int x, int y, int size = 1000)
    {
        // The caller owns the new error until a list takes it. Spot(80, 2540, 2540) covers 2540 to
        // 3540 on both axes.
        CAnalysisError* e = CreateAnalysisError(type);
        e->SetExtents(TRct<int>(x, y, x + size, y + size));
        return e;
    }
    std::vector<int> IgnoredTypes()
    {
        // Types are read in list order, so a comparison with the result tests the order as well as
        // the content.
        std::vector<int> types;
        for (CAnalysisError* e : AnalysisResults().ignored.Errors())
            types.push_back(e->GetType());
        return types;
    }

    CFixedClock m_clock{1700000000, 0};
};

TEST_F(ResultsTest, IgnoredErrorsStayGroupedByType)
{
    CAnalysisResults& r = AnalysisResults();
    EXPECT_STREQ(r.ignored.GetName(), "Ignored Errors");
    CAnalysisError* a = Spot(80, 0, 0);
    CAnalysisError* b = Spot(15, 0, 0);
    CAnalysisError* c = Spot(80, 900000, 0);
    EXPECT_TRUE(IgnoreError(r, a));
    EXPECT_TRUE(IgnoreError(r, b));
    EXPECT_TRUE(IgnoreError(r, c));
    // The errors went in as 80, 15, 80. The list places them by type instead of appending: 15
    // comes first and the second 80 joins the first one.
    EXPECT_EQ(IgnoredTypes(), (std::vector<int>{15, 80, 80}));
    EXPECT_TRUE(a->IsIgnored());
    EXPECT_EQ(r.ignored.startTime, 1700000000);
    EXPECT_EQ(r.total, 0);  // the ignored list is never counted

    // An equal error is not taken.
    std::unique_ptr<CAnalysisError> same(Spot(80, 2540, 2540));
    // The box 2540..3540 does not even touch the ignored one at 0..1000, yet the two count as
    // equal, so matching by spot has a tolerance. A refused error stays with the caller, hence the
    // unique_ptr.
    EXPECT_FALSE(IgnoreError(r, same.get()));
    EXPECT_EQ(r.ignored.GetCount(), 3);
    EXPECT_FALSE(IgnoreError(r, nullptr));

    // Removing the ignored list empties it but keeps it.
    RemoveErrorList(r, &r.ignored);
    EXPECT_TRUE(r.ignored.IsEmpty());
    EXPECT_STREQ(r.ignored.GetName(), "Ignored Errors");
}

TEST_F(ResultsTest, NewErrorsMatchingIgnoredOnesGo)
{
    CAnalysisResults& r = AnalysisResults();
    CAnalysisError* i1 = Spot(80, 0, 0);
    CAnalysisError* i2 = Spot(80, 500000, 0);
    IgnoreError(r, i1);
    IgnoreError(r, i2);

    CAnalysisPass pass;
    // Both new errors lie slightly off their ignored partners, by 100 on each axis and by 2000 in
    // y, and still match. Each hits a different partner, so both match counts end at 1.
    pass.Errors().Append(Spot(80, 100, 100));
    pass.Errors().Append(Spot(80, 500000, 2000));
    EXPECT_EQ(RemoveIgnoredMatches(r, pass), 2);
    EXPECT_EQ(pass.GetErrorCount(), 0);
    EXPECT_EQ(pass.ignoredErrorCount, 2);
    EXPECT_EQ(i1->GetMatchCount(), 1);
    EXPECT_EQ(i2->GetMatchCount(), 1);

    // A class that takes no part in ignoring is never removed.
    CAnalysisErrorList list;
    list.Append(Spot(80, 0, 0));
    auto* data = CreateAnalysisError(15);
    data->SetExtents(TRct<int>(0, 0, 1000, 1000));
    list.Append(data);
    // This ignored error has the same type and box as data, but type 15 is not compared, so only
    // the error of type 80 leaves the list.
    IgnoreError(r, Spot(15, 0, 0));
    EXPECT_EQ(RemoveIgnoredMatches(r, list), 1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0), data);
    // Match counts add up over calls: one from the pass and one from the list. They go back to 0
    // only through ResetIgnoredMatchCounts.
    EXPECT_EQ(i1->GetMatchCount(), 2);

    CAnalysisErrorList rematched, unmatched;
    // i1 stands at two matches and i2 at one, and a single error comes out, so one match alone is
    // not enough to count as rematched. The error of type 15 has no match and is the one found as
    // unmatched.
    CopyRematchedIgnoredErrors(r, 80, rematched);
    CopyUnmatchedIgnoredErrors(r, 15, unmatched);
    EXPECT_EQ(rematched.GetCount(), 1);
    EXPECT_EQ(unmatched.GetCount(), 1);
    ResetIgnoredMatchCounts(r);
    EXPECT_EQ(i1->GetMatchCount(), 0);
}

TEST_F(ResultsTest, ListsAreNumberedCountedAndRemoved)
{
    CAnalysisResults& r = AnalysisResults();
    auto* list = new CAnalysisErrorList;
    list->name = StringId("Compare");
    list->Append(Spot(54, 0, 0));
    list->Append(Spot(55, 0, 0));
    // The store takes over the heap list, which the test does not delete. Errors get their ids
    // here, in list order.
    AddAnalysisErrorList(r, list);
    EXPECT_EQ(list->GetAt(0)->GetId(), 1);
    EXPECT_EQ(list->GetAt(1)->GetId(), 2);
    EXPECT_EQ(r.total, 2);
    // The copy is numbered anew, 3 and 4, instead of keeping ids 1 and 2, so ids stay distinct in
    // the store.
    AddCopyOfErrorList(r, *list);
    EXPECT_EQ(r.total, 4);
    EXPECT_EQ(r.lists[1]->GetAt(0)->GetId(), 3);
    EXPECT_EQ(FindErrorList(r, "Compare"), list);
    // Names are compared with case.
    EXPECT_EQ(FindErrorList(r, "compare"), nullptr);
    EXPECT_TRUE(HasErrorsOfGroup(r, AGT_DRC));
    EXPECT_FALSE(HasErrorsOfGroup(r, AGT_DFF));
    RemoveErrorList(r, list);
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(r.lists.size(), 1u);

    ResetResults(r);
    EXPECT_EQ(r.total, 0);
    EXPECT_TRUE(r.lists.empty());
    // A reset also restarts the id counter, so the first id handed out afterwards is 1 again.
    EXPECT_EQ(NewErrorId(), 1);
}

TEST_F(ResultsTest, RunWithoutNameIsLabelledWithItsStartTime)
{
    auto* run = new CAnalysisErrorRun;
    run->startTime = 1700000000;
    run->stopTime = 1700000100;
    auto* pass = new CAnalysisPass;
    pass->name = StringId("DEFAULT");
    // Three open errors: their items still exist.
    for (int i = 0; i < 3; ++i) {
        auto* e = new CDrcPadToPadError;
        // Each error refers to its own pair of flashes on layers 1 and 2, so deleting one flash
        // later affects one error only.
        SetAnalysisItemRefFromItem(e->item, Flash(1, i * 10000, 0));
        SetAnalysisItemRefFromItem(e->item2, Flash(2, i * 10000, 0));
        pass->Errors().Append(e);
    }
    run->AddPass(pass);
    CAnalysisResults& r = AnalysisResults();
    AddRunRecord(r, run);
    EXPECT_EQ(r.total, 3);
    EXPECT_EQ(run->errorCount, 3);

    char expected[64];
    const std::time_t t = 1700000000;
    std::tm local{};
    localtime_r(&t, &local);
    // The expected text is built in local time, so the test holds in any time zone. %e pads the
    // day with a blank, which keeps the length fixed: 3+1+3+1+2+1+8+1+4 = 24.
    std::strftime(expected, sizeof expected, "%a %b %e %H:%M:%S %Y", &local);
    // In the bracket the first number is the total and the third the errors still open.
    EXPECT_EQ(RunLabel(*run), std::string(expected) + " (3/0/3/0)");
    EXPECT_EQ(std::string(expected).size(), 24u);
    EXPECT_EQ(PassLabel(*pass), "DEFAULT (3/0/3/0)");
    EXPECT_EQ(GroupLabel(*pass, AGT_DRC), "DRC (3/0/3/0)");
    EXPECT_EQ(GroupLabel(*pass, AGT_DFF), "DFF (0/0/0/0)");

    // One fixed, one stale.
    pass->Errors().GetAt(0)->SetFixState(2);
    // Item 1 on layer 1 belongs to the second error, whose reference now leads nowhere. With the
    // first error marked as fixed, only the third is open, which gives 3/1/1/1. The labels follow
    // at once because they are worked out from the errors when asked for.
    Layer(1)->DeleteItem(Layer(1)->GetItem(1), false, false, true);
    EXPECT_EQ(PassLabel(*pass), "DEFAULT (3/1/1/1)");
    run->name = StringId("Nightly");
    EXPECT_EQ(RunLabel(*run), "Nightly (3/1/1/1)");

    CAnalysisError* e = pass->Errors().GetAt(2);
    // RemoveError only detaches the error, so the caller deletes it. With true as second argument
    // the removal is counted as ignored in both the pass and the run.
    EXPECT_TRUE(run->RemoveError(e, true));
    delete e;
    EXPECT_EQ(pass->ignoredErrorCount, 1);
    EXPECT_EQ(run->ignoredErrorCount, 1);
    // RemoveError is given no results store, so the total is recounted before it is read.
    RecountTotal(r);
    EXPECT_EQ(r.total, 2);
    RemoveRun(r, run);
    EXPECT_EQ(r.total, 0);
}

TEST_F(ResultsTest, RunRecordIsASnapshotOfTheSetup)
{
    CAnalysisSetup setup;
    setup.name = StringId("Nightly");
    setup.flags = CAnalysisSetup::kWellBehaved | CAnalysisSetup::kIgnoreSelGroup;
    setup.highlightLayer = 4;
    setup.borderLayer = 2;
    setup.maxErrors = 50;
    setup.startTime = 1700000000;
    setup.stopTime = 1700000100;
    EXPECT_EQ(setup.AddPass("first"), 0);
    EXPECT_EQ(setup.AddPass("off"), 1);
    EXPECT_EQ(setup.AddPass("last"), 2);
    // Adding a pass makes it the current one.
    EXPECT_EQ(setup.currentPass, 2);
    CAnalysisPass* first = setup.GetPass(0);
    first->layers = {0, 1};
    first->drillLayer = 5;
    first->ignoredErrorCount = 2;
    first->FindCheck(32)->selected = 1;  // selected and active
    first->FindCheck(33)->selected = 1;
    first->FindCheck(33)->applicable = 0;  // selected, not active
    for (int i = 0; i < 2; ++i) {
        auto* e = new CDrcPadToPadError;
        SetAnalysisItemRefFromItem(e->item, Flash(1, i * 10000, 0));
        first->Errors().Append(e);
    }
    setup.GetPass(1)->enabled = 0;
    setup.GetPass(1)->Errors().Append(new CDrcPadToPadError);
    setup.GetPass(2)->Errors().Append(new CDrcStubError);
    // The setup counts the disabled pass too: 2 + 1 + 1 = 4. The run record leaves that pass out
    // and holds 3.
    EXPECT_EQ(setup.CountErrors(), 4);
    EXPECT_EQ(first->CountActiveChecks(AGT_DRC), 1);

    // This call uses up id 1, so the three copied errors get 2, 3 and 4, in pass order.
    NewErrorId();  // ids go on from the counter
    CAnalysisResults& r = AnalysisResults();
    CAnalysisErrorRun* run = AddRun(r, setup);
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_EQ(r.runs[0], run);
    EXPECT_STREQ(run->GetName(), "Nightly");
    EXPECT_EQ(run->flags, setup.flags);
    EXPECT_EQ(run->highlightLayer, 4);
    EXPECT_EQ(run->borderLayer, 2);
    EXPECT_EQ(run->maxErrors, 50);
    EXPECT_EQ(run->startTime, 1700000000);
    EXPECT_EQ(run->stopTime, 1700000100);
    ASSERT_EQ(run->Passes().size(), 2u);  // the disabled pass is left out
    const CAnalysisPass* copied = run->Passes()[0];
    EXPECT_STREQ(copied->GetName(), "first");
    EXPECT_EQ(copied->layers, (std::vector<int>{0, 1}));
    EXPECT_EQ(copied->drillLayer, 5);
    ASSERT_EQ(copied->Checks().size(), 1u);  // only the selected, active check
    EXPECT_EQ(copied->Checks()[0]->checkType, 32);
    EXPECT_EQ(run->ignoredErrorCount, 2);
    EXPECT_EQ(run->errorCount, 3);
    EXPECT_EQ(r.total, 3);
    std::vector<int> ids;
    for (const CAnalysisPass* p : run->Passes())
        for (const CAnalysisError* e : p->Errors().Errors())
            ids.push_back(e->GetId());
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(first->Errors().GetAt(0)->GetId(), 0);  // the setup's errors are not numbered
    // The record holds its own copies of the errors. That is why clearing the setup below leaves
    // the run with its 3 errors.
    EXPECT_NE(copied->Errors().GetAt(0), first->Errors().GetAt(0));

    setup.ClearErrors();
    EXPECT_EQ(setup.errorTotal, 0);
    EXPECT_EQ(run->SumOfPassErrors(), 3);
    // The removed pass was the current one, so the index moves back to the last pass left.
    setup.RemovePass(2);
    EXPECT_EQ(setup.currentPass, 1);
    EXPECT_EQ(setup.GetPass(5), nullptr);
    EXPECT_EQ(setup.GetPass(-1), nullptr);
}

// An error of one type on one layer, whose class has no rule text of its own.
class CLayerError : public CAnalysisError {
public:
    CLayerError(int type, int layer) : CAnalysisError(type), m_layer(layer) {}
    // Carries over the type and the layer only. The layer must survive copying, since the rule of
    // an error in a run is chosen by it.
    CAnalysisError* Clone() const override { return new CLayerError(m_type, m_layer); }
    // The argument is ignored: the same layer is answered for whichever item is asked about.
    int GetLayerIndex(int) override { return m_layer; }

private:
    int m_layer;
};

TEST_F(ResultsTest, ErrorTakesTheRuleOfTheCheckThatFoundIt)
{
    Layer(3)->Type = LT_MASK_TOP;
    Layer(4)->Type = LT_MASK_BOT;
    CAnalysisSetup setup;
    setup.AddPass("DEFAULT");
    CAnalysisPass* pass = setup.GetPass(0);
    for (int type : {32, 81, 82}) {
        pass->FindCheck(type)->selected = 1;
        // The twins 81 and 82 get different values, so that their rule texts differ and a mix-up
        // between them would show.
        pass->FindCheck(type)->SetValueText(type == 81 ? "9ec" : "13d8", true);
    }
    pass->Errors().Append(new CDrcPadToPadError);
    pass->Errors().Append(new CLayerError(82, 3));
    // All three layer errors have type 82. On the top mask layer the rule comes from check 81, on
    // the bottom one from check 82.
    pass->Errors().Append(new CLayerError(82, 4));
    pass->Errors().Append(new CLayerError(82, 1));  // on no mask layer: neither twin
    CAnalysisErrorRun* run = AddRun(AnalysisResults(), setup);
    const auto& errors = run->Passes()[0]->Errors();
    EXPECT_EQ(errors.GetAt(0)->GetRuleText(), pass->FindCheck(32)->GetRuleText());
    EXPECT_EQ(errors.GetAt(1)->GetRuleText(), pass->FindCheck(81)->GetRuleText());
    EXPECT_EQ(errors.GetAt(2)->GetRuleText(), pass->FindCheck(82)->GetRuleText());
    EXPECT_NE(pass->FindCheck(81)->GetRuleText(), pass->FindCheck(82)->GetRuleText());
    EXPECT_EQ(errors.GetAt(3)->GetRuleText(), "No Rules");
    EXPECT_EQ(pass->Errors().GetAt(0)->GetRuleText(), "No Rules");  // the setup's error is in no run
}

TEST_F(ResultsTest, SetupWithoutEnabledPassesMakesAnEmptyRecord)
{
    CAnalysisSetup setup;
    EXPECT_EQ(setup.GetCurrentPass(), nullptr);
    setup.AddPass("DEFAULT");
    setup.GetPass(0)->enabled = 0;
    CAnalysisErrorRun* run = AddRun(AnalysisResults(), setup);
    EXPECT_TRUE(run->Passes().empty());
    EXPECT_EQ(run->errorCount, 0);
    EXPECT_EQ(AnalysisResults().total, 0);
}

TEST_F(ResultsTest, CheckTypeGroups)
{
    // The pairs sit near both ends of each group. Numbers in no group, such as 30 and 121, give
    // -1.
    struct Case {
        int type, group;
    } cases[] = {{3, 0},  {29, 0},  {30, -1}, {32, 1},  {75, 1},  {78, 2},  {90, 2},
                 {95, 3}, {101, 3}, {104, 4}, {108, 4}, {111, 5}, {118, 5}, {121, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckTypeGroup(c.type), c.group) << c.type;
}

TEST_F(ResultsTest, DeletedLayerDropsErrorsOnlyFromNetlistLists)
{
    CAnalysisResults& r = AnalysisResults();
    auto makeList = [](bool netlist) {
        auto* list = new CAnalysisErrorList;
        // The NetID property is the only difference between the two lists, and it decides whether
        // OnLayerDeleted touches their errors.
        if (netlist)
            list->SetProperty(StringId("NetID"), StringId("1"));
        list->Append(new CGenericError("one", 1, -1));
        list->Append(new CGenericError("two", 2, -1));
        return list;
    };
    CAnalysisErrorList* withNets = makeList(true);
    CAnalysisErrorList* without = makeList(false);
    AddAnalysisErrorList(r, withNets);
    AddAnalysisErrorList(r, without);
    EXPECT_EQ(r.total, 4);
    OnLayerDeleted(r, Layer(1));
    EXPECT_EQ(withNets->GetCount(), 1);
    EXPECT_EQ(without->GetCount(), 2);
    // OnLayerDeleted brings the total up to date itself: 4 - 1 = 3, without a call to
    // RecountTotal.
    EXPECT_EQ(r.total, 3);
}

TEST_F(ResultsTest, ReportGroups)
{
    // Here numbers outside groups 0 to 6, including 0 itself, land in group 7 instead of giving -1
    // as CheckTypeGroup does.
    struct Case {
        int type, group;
    } cases[] = {{2, 0},   {28, 0},  {31, 1},  {76, 1},  {79, 2},  {95, 3},  {104, 4},
                 {119, 5}, {134, 6}, {163, 6}, {122, 7}, {166, 7}, {170, 7}, {0, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(ReportGroupOfType(c.type), c.group) << c.type;
}

TEST_F(ResultsTest, NewPassHoldsOneHundredChecksInRegistryOrder)
{
    CAnalysisPass pass;
    ASSERT_EQ(pass.Checks().size(), 100u);
    EXPECT_EQ(pass.Checks().front()->checkType, 3);
    EXPECT_EQ(pass.Checks().back()->checkType, 118);
    EXPECT_EQ(pass.FindCheck(43), nullptr);  // retired
    CAnalysisPass copy(pass);
    EXPECT_EQ(copy.Checks().size(), 100u);
    // Copying a pass makes new checks, so editing the copy leaves the source as it was.
    EXPECT_NE(copy.Checks().front(), pass.Checks().front());

    // A check runs through the run its family registered.
    CAnalysisCheck* data = pass.FindCheck(3);
    EXPECT_EQ(data->Run(pass, 0), 0);
    EXPECT_EQ(pass.FindCheck(32)->Run(pass, 0), 1);  // the design-rule runner reads these
    // The result 7 is 0 errors + layer 2 + 5, which proves that the pass and the layer reach the
    // registered run.
    RegisterCheckRun(3, [](CAnalysisCheck&, CAnalysisPass& p, int layer) { return p.GetErrorCount() + layer + 5; });
    EXPECT_EQ(data->Run(pass, 2), 7);
    // The registry outlives the pass, so the run is taken out again. Without one, this check
    // answers 0.
    RegisterCheckRun(3, nullptr);
    EXPECT_EQ(data->Run(pass, 0), 0);
}

}  // namespace
