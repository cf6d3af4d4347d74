/*
 * Tests the analysis setup and the run that it controls. Prepare adds a pass with selected checks
 * and Register puts a small run for a check type into the global registry; RunAnalysis or one of
 * the group runners then calls these, and m_ran keeps which check ran on which layer and in what
 * order. RunAnalysis moves the errors it gathers into a run record in AnalysisResults() and
 * reports through the log and message boxes, which the tests read back. The registry, the clock,
 * the drill data source and the headless interface are shared between tests, so they are reset
 * around each test of the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisData.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// The registered runs hold a pointer to the fixture, so TearDown takes them out before it is
// destroyed.
class SetupTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        SetClock(&m_clock);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A type registered twice in one test stands here twice; clearing it again changes
        // nothing. Results functions are cleared by the same list, so a test that registers one
        // must also call Register for that type.
        for (int type : m_registered) {
            RegisterCheckRun(type, nullptr);
            RegisterCheckResults(type, nullptr);
        }
        // The sources are locals of the tests, so the pointer must not be carried into the next
        // test.
        SetPassDrillDataSource(nullptr);
        SetClock(nullptr);
        AnalysisTest::TearDown();
    }

    // Runs of the check type that log where they ran and add one error of the type per run.
    void Register(int checkType, int errorType, int failOnLayer = -99)
    {
        // Remembered so that TearDown can undo the registration.
        m_registered.push_back(checkType);
        RegisterCheckRun(checkType, [this, checkType, errorType, failOnLayer](CAnalysisCheck&, CAnalysisPass& p,
                                                                             int layer) {
            // One number holds both the check and the layer: check 79 on layer 1 gives 7901.
            // Checks of the whole design get layer -1, so check 5 gives 499 and check 104 gives
            // 10399.
            m_ran.push_back(checkType * 100 + layer);
            // A failing call has already been logged, so it still shows in m_ran. The default of
            // -99 equals neither a layer index nor the -1 for the whole design, so by default no
            // call fails.
            if (layer == failOnLayer)
                return 0;
            // An error type of 0 means that the run only logs its call.
            if (errorType) {
                CAnalysisError* e = CreateAnalysisError(errorType);
                // Each call puts its error 1000000 further along, so errors of one type do not
                // match each other by spot. The call was logged first, so the first error lies at
                // 1000000 and not at 0.
                const int at = static_cast<int>(m_ran.size()) * 1000000;
                e->SetExtents(TRct<int>(at, 0, at + 1000, 1000));
                p.Errors().Append(e);
            }
            return 1;
        });
    }
    std::vector<std::string> LogTexts()
    {
        std::vector<std::string> out;
        for (const tagBXLOG& e : LogEntries())
            out.push_back(e.text);
        return out;
    }
    bool Logged(const std::string& text, LOGENTRYTYPE type)
    {
        // Text and type must both agree in full, at whatever place in the log.
        for (const tagBXLOG& e : LogEntries())
            if (e.text == text && e.type == type)
                return true;
        return false;
    }
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> out;
        // Caption and text are joined with a bar, so that one comparison covers both.
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            out.push_back(m.request.caption + "|" + m.request.text);
        return out;
    }
    // A setup with one pass named "P" in which the checks are selected.
    void Prepare(CAnalysisSetup& setup, std::vector<int> checks, std::vector<int> layers)
    {
        setup.AddPass("P");
        // The new pass is the last one, so calling Prepare again adds a second pass and leaves the
        // first alone.
        CAnalysisPass* pass = setup.GetPass(setup.GetPassCount() - 1);
        // Replaces whatever layers the new pass started with.
        pass->layers = std::move(layers);
        for (int type : checks)
            pass->FindCheck(type)->selected = 1;
    }

    CFixedClock m_clock{1700000000, 0};
    std::vector<int> m_registered;
    std::vector<int> m_ran;
};

TEST_F(SetupTest, ResetGivesOneDefaultPassAndTheBorderLayer)
{
    // Of the two border layers the one with the lower index is taken.
    Layer(3)->Type = LT_BORDER;
    Layer(5)->Type = LT_BORDER;
    CAnalysisSetup setup;
    EXPECT_EQ(setup.Groups(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(setup.currentPass, -1);
    setup.AddPass("old");
    setup.AddPass("older");
    setup.flags = 1;
    setup.maxErrors = 7;
    setup.highlightLayer = 2;
    setup.Reset();
    ASSERT_EQ(setup.GetPassCount(), 1);
    EXPECT_STREQ(setup.GetCurrentPass()->GetName(), "DEFAULT");
    EXPECT_EQ(setup.currentPass, 0);
    EXPECT_EQ(setup.flags, CAnalysisSetup::kIgnoreSelGroup);
    EXPECT_EQ(setup.highlightLayer, -1);
    EXPECT_EQ(setup.borderLayer, 3);
    EXPECT_EQ(setup.maxErrors, 100);
    // A highlight layer of -1 means none, so there is no record.
    EXPECT_EQ(setup.HighlightLayerRecord(), nullptr);
    // Nothing saved ("Mode" absent): the settings change nothing.
    setup.maxErrors = 5;
    setup.LoadSettings();
    EXPECT_EQ(setup.maxErrors, 5);
}

TEST_F(SetupTest, SettingsKeepTheSwitchesAndTheCurrentPassChecks)
{
    CAnalysisSetup setup;
    setup.Reset();
    setup.flags = CAnalysisSetup::kWindowMode | CAnalysisSetup::kWellBehaved;
    setup.highlightLayer = 6;
    setup.maxErrors = 250;
    CAnalysisPass* pass = setup.GetCurrentPass();
    pass->drillLayer = 4;
    pass->FindCheck(32)->selected = 1;
    pass->FindCheck(32)->SetValueText("13d8", true);
    pass->FindCheck(33)->selected = 1;
    pass->FindCheck(33)->applicable = 0;  // selected, not active: saved as off
    pass->FindCheck(78)->SetValueText("9ec, 30", true);
    setup.SaveSettings();

    CSettingsFile& s = AppSettings();
    // The switches are stored as one number: window mode and well-behaved together give 3.
    EXPECT_EQ(s.GetInt("Analysis", "Mode", 0), 3);
    EXPECT_EQ(s.GetString("Analysis", "Pad/Pad"), "1 13d8");
    EXPECT_EQ(s.GetString("Analysis", "Pad/Trace").substr(0, 2), "0 ");
    // The value of an unselected check is saved too, behind a 0, so it is still there when the
    // check is selected again.
    EXPECT_EQ(s.GetString("Analysis", "Acid Traps"), "0 " + pass->FindCheck(78)->GetValueText(true));

    // An entry too long to be a setting, and one naming no check, are passed over.
    s.PutString("Analysis", "Trace/Trace", "1 " + std::string(300, 'a'));
    s.PutString("Analysis", "No Such Check", "1 10");

    CAnalysisSetup loaded;
    // Reset sets the defaults and then applies the saved settings itself, so the test needs no
    // call to LoadSettings.
    loaded.Reset();
    EXPECT_EQ(loaded.flags, 3u);
    EXPECT_EQ(loaded.highlightLayer, 6);
    EXPECT_EQ(loaded.maxErrors, 250);
    CAnalysisPass* lp = loaded.GetCurrentPass();
    EXPECT_EQ(lp->drillLayer, 4);
    EXPECT_TRUE(lp->FindCheck(32)->selected);
    EXPECT_EQ(lp->FindCheck(32)->GetValueText(true), "13d8");
    // Only the selection is stored, not that the check was unavailable, so it comes back as plain
    // unselected.
    EXPECT_FALSE(lp->FindCheck(33)->selected);
    EXPECT_FALSE(lp->FindCheck(34)->selected);
    EXPECT_EQ(lp->FindCheck(78)->GetValueText(true), pass->FindCheck(78)->GetValueText(true));
    EXPECT_TRUE(Logged("Analysis setting \"Trace/Trace\" is too long and was ignored.", LOG_WARNING));
}

TEST_F(SetupTest, DescriptionBuildsThePasses)
{
    DrcSetupDescription d;
    d.name = "Stencil";
    d.flags = CAnalysisSetup::kWindowMode;
    d.maxErrors = 12;
    d.currentPass = 0;
    // The two numbers of a check are its value and a second value: check 42 gets spacing 6000 and
    // non-plated spacing 7000. Check 33 is described with false and stays unselected.
    d.passes.push_back({"outer", 5, {0, 3}, {{32, true, 5000, 0}, {42, true, 6000, 7000}, {33, false, 9, 0}}});
    d.passes.push_back({"inner", -1, {1}, {{78, true, 2540, 0}, {111, true, 100, 0}}});
    CAnalysisSetup setup;
    setup.highlightLayer = 3;
    setup.SetFromDescription(d);
    EXPECT_STREQ(setup.GetName(), "Stencil");
    EXPECT_EQ(setup.flags, CAnalysisSetup::kWindowMode);
    EXPECT_EQ(setup.maxErrors, 12);
    // The highlight layer set beforehand is dropped, because the description has no such entry and
    // the old state is not kept.
    EXPECT_EQ(setup.highlightLayer, -1);
    ASSERT_EQ(setup.GetPassCount(), 2);
    EXPECT_EQ(setup.currentPass, 0);
    CAnalysisPass* outer = setup.GetPass(0);
    EXPECT_STREQ(outer->GetName(), "outer");
    EXPECT_EQ(outer->drillLayer, 5);
    EXPECT_EQ(outer->layers, (std::vector<int>{0, 3}));
    EXPECT_TRUE(outer->FindCheck(32)->selected);
    EXPECT_EQ(static_cast<CDrcCheck*>(outer->FindCheck(32))->spacing, 5000);
    auto* drill = dynamic_cast<CDrcDrillToCopperCheck*>(outer->FindCheck(42));
    ASSERT_NE(drill, nullptr);
    EXPECT_TRUE(drill->selected);
    EXPECT_EQ(drill->spacing, 6000);
    EXPECT_EQ(drill->nonPlatedSpacing, 7000);
    EXPECT_FALSE(outer->FindCheck(33)->selected);
    CAnalysisPass* inner = setup.GetPass(1);
    // The one value of a description goes to the field that suits the class of the check: spacing,
    // size or value.
    EXPECT_EQ(static_cast<CDFFCheck*>(inner->FindCheck(78))->size, 2540);
    EXPECT_EQ(static_cast<CEPCheck*>(inner->FindCheck(111))->value, 100);

    // An index that names no pass leaves the last one current.
    d.currentPass = 9;
    setup.SetFromDescription(d);
    // The index is 1 and not 3, which also shows that a second description replaces the passes
    // instead of adding to them.
    EXPECT_EQ(setup.currentPass, 1);
}

TEST_F(SetupTest, HighlightLayerIsEmptiedOnlyWhenUndefined)
{
    Flash(2, 0, 0);
    Flash(4, 0, 0);
    // The two layers hold the same flash and differ in type only, so the type alone decides which
    // one is emptied.
    Layer(2)->Type = LT_UNDEFINED;
    Layer(4)->Type = LT_DRAWING;
    CAnalysisSetup setup;
    setup.highlightLayer = 2;
    setup.PrepareHighlightLayer();
    EXPECT_EQ(setup.HighlightLayerRecord(), Layer(2));
    EXPECT_TRUE(Layer(2)->IsEmpty(false));
    EXPECT_TRUE(Layer(2)->AddFlash(TPt<int>(5, 5), 10, 0, 0, 0, false));  // the store is there again

    setup.highlightLayer = 4;
    setup.PrepareHighlightLayer();
    // A layer with a real type is refused as highlight layer and keeps its items, so data of the
    // design is not wiped.
    EXPECT_EQ(setup.HighlightLayerRecord(), nullptr);
    EXPECT_FALSE(Layer(4)->IsEmpty(false));
    // An index past the layer table ends the same way, with no record.
    setup.highlightLayer = 999;
    setup.PrepareHighlightLayer();
    EXPECT_EQ(setup.HighlightLayerRecord(), nullptr);
}

TEST_F(SetupTest, SavedPassesComeBackOnCancel)
{
    CAnalysisSetup setup;
    setup.AddPass("A");
    setup.AddPass("B");
    setup.GetPass(0)->FindCheck(32)->selected = 1;
    setup.GetPass(0)->layers = {1, 2};
    // Given to the pass before saving, to show that errors are not part of what is saved.
    setup.GetPass(0)->Errors().Append(CreateAnalysisError(31));
    setup.SavePasses();
    ASSERT_TRUE(setup.HasSavedPasses());

    setup.GetPass(0)->FindCheck(32)->selected = 0;
    // After these edits the passes are A, C and D with index 2 current. Restoring leaves two
    // passes, so the index is drawn back to 1.
    setup.RemovePass(1);
    setup.AddPass("C");
    setup.AddPass("D");
    setup.RestorePasses();
    EXPECT_FALSE(setup.HasSavedPasses());
    ASSERT_EQ(setup.GetPassCount(), 2);
    EXPECT_STREQ(setup.GetPass(0)->GetName(), "A");
    EXPECT_STREQ(setup.GetPass(1)->GetName(), "B");
    EXPECT_TRUE(setup.GetPass(0)->FindCheck(32)->selected);
    EXPECT_EQ(setup.GetPass(0)->layers, (std::vector<int>{1, 2}));
    EXPECT_EQ(setup.GetPass(0)->GetErrorCount(), 0);  // the copy holds no errors
    EXPECT_EQ(setup.currentPass, 1);  // it lay past the end

    // Without saved passes nothing changes; discarding keeps the edited passes.
    setup.RestorePasses();
    EXPECT_EQ(setup.GetPassCount(), 2);
    setup.SavePasses();
    // Discarding gives up the saved copy only: A, B and the new E remain.
    setup.AddPass("E");
    setup.DiscardSavedPasses();
    EXPECT_EQ(setup.GetPassCount(), 3);
}

TEST_F(SetupTest, PassFindsChecksAndErrors)
{
    CAnalysisPass pass;
    EXPECT_EQ(pass.FindCheckByName("Pad/Pad"), pass.FindCheck(32));
    EXPECT_EQ(pass.FindCheckByName("pad/pad"), nullptr);
    EXPECT_EQ(pass.FindCheckByName(nullptr), nullptr);
    EXPECT_FALSE(pass.IsCheckActive(32));
    pass.FindCheck(32)->selected = 1;
    EXPECT_TRUE(pass.IsCheckActive(32));
    // A check is active only while it is both selected and applicable; taking away one of the two
    // is enough.
    pass.SetCheckApplicable(32, false);
    EXPECT_FALSE(pass.IsCheckActive(32));
    pass.FindCheck(33)->applicable = 0;
    // This also brings back check 32, whose selection was kept while it was not applicable.
    pass.MakeAllApplicable();
    EXPECT_TRUE(pass.IsCheckActive(32));
    EXPECT_TRUE(pass.FindCheck(33)->applicable);
    EXPECT_FALSE(pass.IsCheckActive(43));  // retired: no such check

    pass.Errors().Append(CreateAnalysisError(80));
    pass.Errors().Append(CreateAnalysisError(31));
    pass.Errors().Append(CreateAnalysisError(80));
    EXPECT_EQ(pass.CountErrorsOfType(80), 2);
    // Starts with a null entry to show that the vector is refilled and not appended to.
    std::vector<CAnalysisError*> found{nullptr};
    pass.GetErrorsOfType(found, 80);
    EXPECT_EQ(found, (std::vector<CAnalysisError*>{pass.Errors().GetAt(0), pass.Errors().GetAt(2)}));

    EXPECT_EQ(CheckTypeName(90), "Layer Registration");
    // The name of a retired check can still be looked up, although a pass no longer has the check.
    EXPECT_EQ(CheckTypeName(43), "Pad/Drill");
    EXPECT_EQ(CheckTypeName(31), "");
    // One check can give several error types, and the result lists them all.
    EXPECT_EQ(ErrorTypesOfCheck(35), (std::vector<int>{54, 55}));
    EXPECT_TRUE(ErrorTypesOfCheck(2).empty());
}

class CountingDrillData : public CPassDrillData {};
class CountingSource : public IPassDrillDataSource {
public:
    std::unique_ptr<CPassDrillData> BuildDrillData(CLayerTable&, int drillLayer) override
    {
        // Each build adds an entry, so the length of the list is the number of builds.
        layers.push_back(drillLayer);
        return std::make_unique<CountingDrillData>();
    }
    std::vector<int> layers;
};

TEST_F(SetupTest, DrillDataIsBuiltOnceForThePassDrillLayer)
{
    CAnalysisPass pass;
    pass.drillLayer = 6;
    // This null answer is not remembered: once a source is set, the same pass gets its data.
    EXPECT_EQ(pass.GetDrillData(), nullptr);  // nobody builds it
    // The index alone is not enough, the layer must also have the NC type.
    EXPECT_FALSE(pass.HasDrillLayer());
    Layer(6)->Type = LT_NC;
    EXPECT_TRUE(pass.HasDrillLayer());

    CountingSource source;
    SetPassDrillDataSource(&source);
    CPassDrillData* data = pass.GetDrillData();
    ASSERT_NE(data, nullptr);
    // The second call returns the object made by the first one, and the source saw a single
    // request.
    EXPECT_EQ(pass.GetDrillData(), data);
    EXPECT_EQ(source.layers, (std::vector<int>{6}));
}

TEST_F(SetupTest, RunWithoutEnabledPassesRecordsAnEmptyRun)
{
    CAnalysisSetup setup;
    Prepare(setup, {79}, {1});
    setup.GetPass(0)->enabled = 0;
    RunAnalysis(setup, TRct<int>(0, 0, 10, 10));
    EXPECT_TRUE(Logged("No Analysis errors found.", LOG_INFORMATION));
    // A disabled pass is still logged with 0 errors, though the run record below does not contain
    // it.
    EXPECT_TRUE(Logged("Pass P: 0 errors.", LOG_INFORMATION));
    // The fixed clock stands still, so the begin and end lines can be worked out here with the
    // same time.
    EXPECT_TRUE(Logged("Begin Analysis - (" + FormatCurrentTime("%H:%M:%S") + ")", LOG_INFORMATION));
    EXPECT_TRUE(Logged("End Analysis - (" + FormatCurrentTime("%H:%M:%S") + ")", LOG_INFORMATION));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Analysis|No errors found."}));
    ASSERT_EQ(AnalysisResults().runs.size(), 1u);
    EXPECT_TRUE(AnalysisResults().runs[0]->Passes().empty());
    EXPECT_EQ(setup.window, TRct<int>(0, 0, 10, 10));
    EXPECT_EQ(setup.startTime, 1700000000);
}

TEST_F(SetupTest, RunMovesTheErrorsIntoARunRecord)
{
    Layer(1)->Type = LT_TOP;
    Flash(1, 0, 0);
    // Check types and error types are separate numberings: check 79 gives errors of type 80 here.
    Register(79, 80);
    CAnalysisSetup setup;
    Prepare(setup, {79}, {1});
    Prepare(setup, {}, {1});  // a pass with nothing selected
    RunAnalysis(setup, TRct<int>());
    EXPECT_TRUE(Logged("Pass P: 1 errors.", LOG_WARNING));
    EXPECT_TRUE(Logged("Pass P: 0 errors.", LOG_INFORMATION));
    EXPECT_TRUE(Logged("Total errors: 1.", LOG_WARNING));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Analysis|1 errors found.\n\nUse Navigator to View/Fix errors."}));
    ASSERT_EQ(AnalysisResults().runs.size(), 1u);
    const CAnalysisErrorRun* run = AnalysisResults().runs[0];
    // A pass in which nothing is selected still goes into the record, because it is enabled.
    ASSERT_EQ(run->Passes().size(), 2u);
    EXPECT_EQ(run->errorCount, 1);
    EXPECT_EQ(run->Passes()[0]->Errors().GetAt(0)->GetId(), 1);
    EXPECT_EQ(setup.GetPass(0)->GetErrorCount(), 0);  // the passes are emptied
    EXPECT_EQ(setup.currentPass, 1);
    EXPECT_EQ(m_ran, (std::vector<int>{7901}));
}

TEST_F(SetupTest, MaximumErrorsEndTheRunWithARecord)
{
    Layer(1)->Type = LT_TOP;
    Flash(1, 0, 0);
    Register(79, 80);
    GetDesignEnv().MacroRunning = 1;  // no boxes
    CAnalysisSetup setup;
    Prepare(setup, {79}, {1});
    Prepare(setup, {79}, {1});
    setup.maxErrors = 0;
    RunAnalysis(setup, TRct<int>());
    // Set back before the second run, which is expected to show a box.
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(m_ran, (std::vector<int>{}));  // the limit is reached before the first layer
    EXPECT_TRUE(Logged("No Analysis errors found.", LOG_INFORMATION));
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(AnalysisResults().runs.size(), 1u);
    // Reaching the limit ends the run inside the pass, so not even its own result line is written.
    for (const std::string& line : LogTexts())
        EXPECT_EQ(line.rfind("Pass ", 0), std::string::npos) << line;  // left at the first pass

    // With a limit of one the first error reaches it.
    setup.maxErrors = 1;
    RunAnalysis(setup, TRct<int>());
    EXPECT_TRUE(Logged("Total errors: 1. (Max errors reached)", LOG_WARNING));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Analysis|Specifed maximum errors of 1 reached.\n\nUse Navigator to View/Fix errors."}));
    EXPECT_EQ(AnalysisResults().runs.size(), 2u);
    // The first run called nothing and the second stopped after one error, so the check in the
    // second pass was not reached either.
    EXPECT_EQ(m_ran, (std::vector<int>{7901}));
}

TEST_F(SetupTest, InformationIsNotCountedAsErrors)
{
    Layer(1)->Type = LT_TOP;
    Layer(2)->Type = LT_NC;
    Flash(1, 0, 0);
    Flash(2, 0, 0);
    Register(13, 12);  // Min Pad/Drill, per layer
    Register(79, 80);
    CAnalysisSetup setup;
    Prepare(setup, {13, 79}, {1});
    Prepare(setup, {13}, {1});
    RunAnalysis(setup, TRct<int>());
    // Both passes measure the listed copper layer and the NC layer.
    EXPECT_EQ(m_ran, (std::vector<int>{1301, 1302, 7901, 1301, 1302}));
    EXPECT_TRUE(Logged("Pass P: 1 errors.", LOG_WARNING));
    EXPECT_TRUE(Logged("Pass P: 0 errors.", LOG_INFORMATION));
    // The information counts for both passes: 2 layers in each of them, 2 * 2 = 4, beside the
    // single error of check 79.
    EXPECT_TRUE(Logged("Total errors/info: 1/4.", LOG_WARNING));

    // Without errors the information is pointed out.
    HeadlessUiPort().Clear();
    // With the only check that gives errors switched off, just information is left, and the box
    // has a different text for that.
    setup.GetPass(0)->FindCheck(79)->selected = 0;
    RunAnalysis(setup, TRct<int>());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Analysis|Analysis Complete.\n\nUse Navigator to View information."}));
}

TEST_F(SetupTest, IgnoredMatchesAreCountedPerPass)
{
    Layer(1)->Type = LT_TOP;
    Flash(1, 0, 0);
    Register(79, 80);
    Register(80, 81);
    CAnalysisSetup setup;
    Prepare(setup, {79, 80}, {1});
    // The error the first check makes is ignored already.
    CAnalysisError* ignored = CreateAnalysisError(80);
    // This is the spot Register uses for the first call, and check 79 runs first. Check 80 then
    // makes an error of another type at 2000000, which stays as the one counted error.
    ignored->SetExtents(TRct<int>(1000000, 0, 1001000, 1000));
    ASSERT_TRUE(IgnoreError(AnalysisResults(), ignored));
    RunAnalysis(setup, TRct<int>());
    EXPECT_TRUE(Logged("Pass P: 1 errors, 1 ignored errors.", LOG_WARNING));
    EXPECT_TRUE(Logged("Total errors/ignored: 1/1.", LOG_WARNING));
    // The ignored error itself keeps count of the match, beside the counts in the pass and the
    // run.
    EXPECT_EQ(ignored->GetMatchCount(), 1);
    EXPECT_EQ(AnalysisResults().runs[0]->ignoredErrorCount, 1);
}

TEST_F(SetupTest, ACheckWithoutItsAnalysisFailsTheRun)
{
    Layer(1)->Type = LT_TOP;
    Layer(2)->Type = LT_UNDEFINED;
    Flash(1, 0, 0);
    Flash(2, 0, 0);
    Register(79, 80);
    CAnalysisSetup setup;
    setup.highlightLayer = 2;
    Prepare(setup, {79, 80}, {1});  // no run of "Resist Slivers"
    RunAnalysis(setup, TRct<int>());
    EXPECT_TRUE(Logged("Pass P: the check \"Resist Slivers\" is not available in this version.", LOG_ERROR));
    EXPECT_TRUE(AnalysisResults().runs.empty());
    // Check 79 has a run and still was not called: whether the checks are available is settled
    // before the first one starts, so a failing run leaves no half-filled record.
    EXPECT_TRUE(m_ran.empty());
    EXPECT_TRUE(Boxes().empty());
    // The highlight layer was prepared before the run gave up.
    EXPECT_EQ(setup.HighlightLayerRecord(), Layer(2));

    // The design-rule group has no runner in this version: reported, never faked.
    CAnalysisSetup drc;
    Prepare(drc, {32}, {1});
    RunAnalysis(drc, TRct<int>());
    EXPECT_TRUE(Logged("Pass P: the DRC checks are not available in this version.", LOG_ERROR));
    EXPECT_TRUE(AnalysisResults().runs.empty());
}

TEST_F(SetupTest, NetlistChecksWithoutAnExternalNetlistHaveNothingToCompare)
{
    CAnalysisSetup setup;
    Prepare(setup, {104, 105}, {1});
    // Set to true first, so that the next lines prove it is cleared and was not merely false from
    // the start.
    GetEnvironment().NetCompareOk = true;
    // Nothing to compare counts as success, so the run goes on and leaves a record.
    EXPECT_TRUE(RunNetlistChecks(setup));
    EXPECT_FALSE(GetEnvironment().NetCompareOk);
    RunAnalysis(setup, TRct<int>());
    EXPECT_TRUE(Logged("Pass P: 0 errors.", LOG_INFORMATION));
    EXPECT_EQ(AnalysisResults().runs.size(), 1u);

    // With one the comparison is not available yet: reported, and the run fails.
    Layer(7)->Type = LT_EXTERNAL_NET;
    EXPECT_FALSE(RunNetlistChecks(setup));
    EXPECT_TRUE(Logged("Pass P: the NLC checks are not available in this version.", LOG_ERROR));
}

// The netlist library's preparation as a test stands it in: it answers as told and counts.
class CFakeCompareSource final : public INetlistCompareSource {
public:
    bool PrepareNetlistCompare(CAnalysisSetup&) override
    {
        ++calls;
        return answer;
    }
    // What PrepareNetlistCompare answers; the test sets it anew for each case.
    bool answer = true;
    int calls = 0;
};

TEST_F(SetupTest, NetlistChecksRunAfterThePreparationAndSetTheCompareFlag)
{
    Layer(7)->Type = LT_EXTERNAL_NET;
    CFakeCompareSource source;
    // The address of a local object, so it is withdrawn at the end of the test.
    SetNetlistCompareSource(&source);
    Register(104, 0);
    Register(105, 0);
    Register(106, 80);
    Register(107, 80);
    // The compare flag comes out true only where both 104 and 105 ran; 104 alone or a refused
    // preparation leaves it false. In the last case 104 and 105 give no errors and 106 gives the
    // first, which reaches the limit of 1, so 107 is not called.
    const struct {
        std::vector<int> checks;
        bool prepared;
        bool result;
        bool compareOk;
        std::vector<int> ran;
    } cases[] = {
        {{104, 105}, true, true, true, {10399, 10499}},
        {{104}, true, true, false, {10399}},
        {{104, 105}, false, false, false, {}},
        // The limit stops the checks after the one that reached it.
        {{104, 105, 106, 107}, true, true, true, {10399, 10499, 10599}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checks.size());
        m_ran.clear();
        CAnalysisSetup setup;
        setup.maxErrors = 1;
        Prepare(setup, c.checks, {});
        source.answer = c.prepared;
        // Starts from the opposite of the expected value, so a runner that leaves the flag alone
        // would fail the case.
        GetEnvironment().NetCompareOk = !c.compareOk;
        EXPECT_EQ(RunNetlistChecks(setup), c.result);
        EXPECT_EQ(GetEnvironment().NetCompareOk, c.compareOk);
        EXPECT_EQ(m_ran, c.ran);
    }
    SetNetlistCompareSource(nullptr);
    GetEnvironment().NetCompareOk = false;
}

TEST_F(SetupTest, FabricationChecksTakeTheirLayers)
{
    Layer(0)->Type = LT_TOP;
    Layer(1)->Type = LT_INNER;
    Layer(2)->Type = LT_BOTTOM;
    Layer(3)->Type = LT_MASK_TOP;
    Layer(4)->Type = LT_MASK_BOT;
    Layer(5)->Type = LT_TOP;  // listed, but empty
    for (int n : {0, 1, 2, 3, 4})
        Flash(n, 0, 0);
    for (int type : {81, 82, 83, 84, 90, 79})
        Register(type, 0);
    CAnalysisSetup setup;
    // The mask layers 3 and 4 are not listed in the pass; the runner finds them by type. The
    // checks are named out of order here, yet they run in the order in which the pass holds them.
    Prepare(setup, {81, 82, 83, 84, 90, 79}, {0, 1, 2, 5});
    EXPECT_TRUE(RunDffChecks(setup));
    // Layer order, checks in pass order (79 copper slivers, 83/84 solder bridges, 90 registration);
    // registration of a side again on its mask; then the mask slivers on the mask layers.
    EXPECT_EQ(m_ran, (std::vector<int>{7900, 8300, 9000, 9003, 7901, 9001, 7902, 8402, 9002, 9004, 8103, 8204}));
}

TEST_F(SetupTest, EmbeddedPassiveChecksRunOnPassiveLayers)
{
    Layer(1)->Type = LT_PASSIVE_SUB;
    Layer(2)->Type = LT_TOP;
    Layer(3)->Type = LT_PASSIVE_ADD;
    for (int n : {1, 2, 3})
        Flash(n, 0, 0);
    Register(111, 111);
    Register(112, 0);
    CAnalysisSetup setup;
    Prepare(setup, {111, 112}, {1, 2, 3});
    setup.maxErrors = 2;
    EXPECT_TRUE(RunEmbeddedPassiveChecks(setup));
    // The limit is tested before each check.
    EXPECT_EQ(m_ran, (std::vector<int>{11101, 11201, 11103}));
}

TEST_F(SetupTest, DataChecksFinishOnlyWhenEveryLayerWent)
{
    Layer(1)->Type = LT_TOP;
    Layer(2)->Type = LT_INNER;
    Layer(3)->Type = LT_INNER;  // not listed
    for (int n : {1, 2, 3})
        Flash(n, 0, 0);
    Register(5, 4);  // Conductive Layer Count: the whole design
    Register(13, 0, 1);  // Min Pad/Drill fails on layer 1
    Register(14, 0);
    int finished = 0;
    // Finishing is counted and needs the workspace to exist still; a null one would make this
    // answer false and the run fail.
    RegisterCheckResults(14, [&](CAnalysisCheck&, CAnalysisPass& p) {
        ++finished;
        return p.dataWorkspace != nullptr;
    });
    CAnalysisSetup setup;
    Prepare(setup, {5, 13, 14}, {1, 2});
    Layer(6)->Type = LT_NC;
    setup.GetPass(0)->drillLayer = 6;
    CountingSource source;
    SetPassDrillDataSource(&source);
    EXPECT_FALSE(RunDataChecks(setup));
    EXPECT_EQ(source.layers, (std::vector<int>{6}));  // built for the pass's drill layer
    // The failed layer's other checks are skipped, later layers still visited; no finish.
    EXPECT_EQ(m_ran, (std::vector<int>{499, 1301, 1302, 1402}));
    EXPECT_EQ(finished, 0);

    // Registering again replaces the earlier run, so check 13 now succeeds on layer 1.
    Register(13, 0);
    m_ran.clear();
    EXPECT_TRUE(RunDataChecks(setup));
    EXPECT_EQ(m_ran, (std::vector<int>{499, 1301, 1401, 1302, 1402}));
    EXPECT_EQ(finished, 1);
    // The workspace lives only as long as the data checks run, so nothing may hold on to it
    // afterwards.
    EXPECT_EQ(setup.GetPass(0)->dataWorkspace, nullptr);
}

TEST_F(SetupTest, NewDesignStartsWithEmptyResultsAndAResetSetup)
{
    Layer(4)->Type = LT_BORDER;
    auto* list = new CAnalysisErrorList;
    list->Append(CreateAnalysisError(31));
    AddAnalysisErrorList(AnalysisResults(), list);
    // These calls change the setup shared by the whole program, since that is the one the listener
    // resets.
    AnalysisSetup().AddPass("one");
    AnalysisSetup().AddPass("two");
    AnalysisSetup().maxErrors = 3;
    AnalysisNewDesignListener().DesignDataReset();
    EXPECT_TRUE(AnalysisResults().lists.empty());
    EXPECT_EQ(AnalysisResults().total, 0);
    // The id counter starts over together with the results.
    EXPECT_EQ(NewErrorId(), 1);
    ASSERT_EQ(AnalysisSetup().GetPassCount(), 1);
    EXPECT_STREQ(AnalysisSetup().GetCurrentPass()->GetName(), "DEFAULT");
    EXPECT_EQ(AnalysisSetup().maxErrors, 100);
    EXPECT_EQ(AnalysisSetup().borderLayer, 4);

    // A session reset leaves the setup empty.
    ResetSession();
    // Unlike a new design, a session reset does not add the DEFAULT pass.
    EXPECT_EQ(AnalysisSetup().GetPassCount(), 0);
    EXPECT_EQ(AnalysisSetup().currentPass, -1);
}

TEST(DataWorkspace, KeepsTheSmallestAndLargestValuePerLayer)
{
    CDataWorkspace w(3);
    EXPECT_EQ(w.GetCount(), 3);
    // Valid layers are 0 to 2, and the number of slots is likewise one past the last valid slot;
    // beyond either bound the answer is null.
    EXPECT_EQ(w.GetRecord(3), nullptr);
    EXPECT_EQ(w.GetMeasure(0, kDataMeasureSlots), nullptr);
    tagDATAMEASURE* m = w.GetMeasure(1, 20);
    ASSERT_NE(m, nullptr);
    // An unused slot has its smallest and largest value the wrong way round, so the first measured
    // value replaces both without a special case.
    EXPECT_EQ(m->min, INT32_MAX);
    EXPECT_EQ(m->max, INT32_MIN);
    CAnalysisItemRef a{1, 7, 0, 11}, b{1, 7, 1, 12};
    // The values 500, 300 and 900 leave 300 and 900 behind. The item follows the smallest value: b
    // came with 300, and the later 900 from a raises the maximum without replacing it.
    w.Measure(1, 20, 500, a);
    w.Measure(1, 20, 300, b);
    w.Measure(1, 20, 900, a);
    // A layer out of range is passed over without a failure and leaves the other records as they
    // were.
    w.Measure(9, 0, 1, a);  // no such layer
    EXPECT_EQ(m->min, 300);
    EXPECT_EQ(m->max, 900);
    EXPECT_TRUE(m->item.SameItem(b));
    EXPECT_EQ(w.GetRecord(1)->mark, -1);
    EXPECT_EQ(w.GetRecord(1)->layer, nullptr);
}

}  // namespace
