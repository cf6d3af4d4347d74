// The analysis section read through the design header: layer lists by number and by type, runs,
// error lists and ignored errors, the older DRC block, a whole design going round, rule files
// and analysis data pasted from the clipboard.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DesignTableFixture.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSection.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/RuleFile.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "io/native/AnalysisFiles.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

// The log holds exactly the line, as a warning.
bool LoggedWarning(const std::string& text)
{
    // Entries are compared as a whole, so a longer line containing the text does not count, nor
    // does the same text logged with another type.
    for (const tagBXLOG& e : LogEntries())
        if (e.text == text && e.type == LOG_WARNING)
            return true;
    return false;
}

// Each test starts with one fresh layer table, made the current one, and a reset analysis setup.
// Setup and results are reached through global accessors, so what a test reads or pastes shows up
// there and not in a return value.
class AnalysisSectionTest : public DesignTableFixture {
protected:
    AnalysisSectionTest() : DesignTableFixture("analysis-section") {}
    void SetUp() override
    {
        DesignTableFixture::SetUp();
        HeadlessUiPort().Clear();
        m_design = &NewTable();
        SetCurrentLayerTable(m_design);
        // A reset setup is not empty: it has one pass, which the tests below use as GetPass(0)
        // without adding it.
        AnalysisSetup().Reset();
    }
    std::string Path(const char* name) const { return m_folder.Path() + "/" + name; }
    // Named, so that the design file keeps the layers.
    void Types(std::initializer_list<int> types)
    {
        int n = 0;
        // Fills layers from number 0 upwards and leaves those past the list as they were, so a
        // second call in the same test should not have a shorter list.
        for (int t : types) {
            m_design->GetLayer(n)->Type = t;
            m_design->GetLayer(n)->LyrName = "L" + std::to_string(n);
            ++n;
        }
    }
    // A setup section with one pass whose Layers line is given.
    static std::string PassWithLayers(const std::string& layers)
    {
        return "$Analysis\n\t$Setup\n\t\t$Pass\n\t\t\tName\t\t\"P\"\n\t\t\tLayers\t\t" + layers +
            "\n\t\t$End\n\t$End\n$End\n";
    }
    static void Write(const std::string& path, const std::string& text)
    {
        // Binary mode keeps line ends as written. The stream is a temporary that closes at the end
        // of the statement, so the file is complete when a reader opens it next.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    CLayerTable* m_design = nullptr;
};

TEST_F(AnalysisSectionTest, LayersByNumberAndByType)
{
    struct Case {
        std::vector<int> types;
        const char* layers;
        // Numbers in the file count from 1, the stored ones from 0. The result follows the order
        // of the line, not of the layers, as {2, 1} shows. A space ends the list, so "1, $LTINNER"
        // gives layer 0 alone. The silkscreen layer is left out even when named by number,
        // $LTPLANE takes planes of both polarities, and 9999 adds nothing.
        std::vector<int> expected;
    } cases[] = {
        {{LT_INNER, LT_INNER, LT_INNER}, "$LTINNER", {0, 1, 2}},
        {{LT_TOP, LT_BOTTOM}, "$LTINNER", {}},
        {{LT_TOP, LT_INNER, LT_INNER, LT_BOTTOM}, "1,$LTINNER,$LTBOTTOM", {0, 1, 2, 3}},
        {{LT_TOP, LT_INNER}, "1, $LTINNER", {0}},
        {{LT_TOP, LT_SILK_TOP, LT_PASSIVE_SUB}, "1,2,3", {0, 2}},
        {{LT_PLANE_POS, LT_TOP, LT_PLANE_NEG}, "$LTPLANE", {0, 2}},
        {{LT_PLANE_POS, LT_TOP, LT_PLANE_NEG}, "$LTPLANENEG,$LTTOP,9999,$ltinner", {2, 1}},
    };
    for (const Case& c : cases) {
        // Clears more layers than the longest case uses, so that no type is left over from the
        // case before.
        for (int n = 0; n < 8; ++n)
            m_design->GetLayer(n)->Type = LT_UNDEFINED;
        int n = 0;
        for (int t : c.types)
            m_design->GetLayer(n++)->Type = t;
        ReadAnalysisText(PassWithLayers(c.layers), *m_design);
        // The count stays at one in every round, so reading a setup section replaces the passes
        // and does not add to them.
        ASSERT_EQ(AnalysisSetup().GetPassCount(), 1) << c.layers;
        EXPECT_EQ(AnalysisSetup().GetPass(0)->layers, c.expected) << c.layers;
    }
}

TEST_F(AnalysisSectionTest, SetupAndRunKeys)
{
    const std::string text = "$Analysis\n\t$Setup\n\t\tHiliLayer\t\t0\n\t\tMaxErrors\t\t-4\n\t\tWindowMode\tyes\n"
                             "\t\t$Pass\n\t\t\tName\t\t\"Outer\"\n\t\t\tIgnoredErrorCnt\t\t3\n\t\t$End\n\t$End\n"
                             "\tNextErrorId\t0\n"
                             "\t$Run\n\t\tIgnoredErrorCnt\t\t7\n\t\tHiliLayer\t\t2\n"
                             "\t\t$Pass\n\t\t\tCheck \"Foo\"\tbad\n\t\t\tCheck \"Pad/Pad\"\t4f60\n\t\t$End\n\t$End\n"
                             "\t$ErrorList\n\t\tName\t\t\"ignored errors\"\n"
                             "\t\tError \"Generic\"\t5, 0, 0, 0, 0, 0, 10, 10\n\t$End\n$End\n";
    // A value other than the one in the text, so that ignoring the 0 there can be told from
    // storing it.
    SetStoredNextErrorId(20);
    ReadAnalysisText(text, *m_design);
    const CAnalysisSetup& setup = AnalysisSetup();
    // Layer numbers are stored one lower than written: 0 becomes -1, no layer, and the 2 in the
    // run becomes 1.
    EXPECT_EQ(setup.highlightLayer, -1);
    EXPECT_EQ(setup.maxErrors, 100);  // a negative count is ignored
    EXPECT_NE(setup.flags & CAnalysisSetup::kWindowMode, 0u);
    EXPECT_EQ(GetStoredNextErrorId(), 20);  // outside 1..2^31-1: ignored
    ASSERT_EQ(setup.GetPassCount(), 1);
    EXPECT_STREQ(setup.GetPass(0)->GetName(), "Outer");
    ASSERT_EQ(AnalysisResults().runs.size(), 1u);
    const CAnalysisErrorRun& run = *AnalysisResults().runs[0];
    // The same key also stands inside a pass of the setup with the value 3; only the one directly
    // in the run sets the run's count.
    EXPECT_EQ(run.ignoredErrorCount, 7);
    EXPECT_EQ(run.highlightLayer, 1);
    ASSERT_EQ(run.Passes().size(), 1u);
    // The unknown check is dropped with a warning and reading goes on, so the pass keeps the one
    // after it.
    ASSERT_EQ(run.Passes()[0]->Checks().size(), 1u);
    EXPECT_EQ(run.Passes()[0]->Checks()[0]->checkType, 32);
    EXPECT_TRUE(LoggedWarning("Unrecognized analysis check name \"Foo\" found and ignored."));
    // The list name matches "Ignored Errors" without regard to case, so its error goes to the
    // ignored errors, is marked as such, and no ordinary list is made.
    EXPECT_TRUE(AnalysisResults().lists.empty());
    ASSERT_EQ(AnalysisResults().ignored.GetCount(), 1);
    EXPECT_TRUE(AnalysisResults().ignored.GetAt(0)->IsIgnored());
    EXPECT_EQ(AnalysisResults().ignored.GetAt(0)->GetId(), 5);
}

TEST_F(AnalysisSectionTest, SetupWithoutPassesGetsTheDefaultPass)
{
    ReadAnalysisText("$Analysis\n\t$Setup\n\t\tMaxErrors\t\t5\n\t$End\n$End\n", *m_design);
    // A setup section without a $Pass still ends up with a pass to run, and the keys it does have
    // are kept.
    ASSERT_EQ(AnalysisSetup().GetPassCount(), 1);
    EXPECT_STREQ(AnalysisSetup().GetCurrentPass()->GetName(), "DEFAULT");
    EXPECT_EQ(AnalysisSetup().maxErrors, 5);
}

TEST_F(AnalysisSectionTest, OlderDrcBlock)
{
    const std::string text = "$DRC\n\tRepFile\tx.rep\n\tPass\tDEFAULT\n\tPad2Pad\t0.008\n\tPlane/Drill\t0.01\n$End\n";
    ReadAnalysisText(text, *m_design);
    const CAnalysisSetup& setup = AnalysisSetup();
    ASSERT_EQ(setup.GetPassCount(), 1);
    const CAnalysisPass& pass = *setup.GetPass(0);
    EXPECT_STREQ(pass.GetName(), "DEFAULT");
    const auto* padPad = dynamic_cast<const CDrcCheck*>(pass.FindCheck(32));
    ASSERT_NE(padPad, nullptr);
    EXPECT_TRUE(padPad->selected);
    // 0.008 times 2,540,000 gives 20320, the value that the newer section writes in hexadecimal as
    // 4f60.
    EXPECT_EQ(padPad->spacing, 20320);
    int selected = 0;
    for (const CAnalysisCheck* c : pass.Checks())
        selected += c->selected;
    // Only Pad2Pad turns a check on. The Plane/Drill line selects nothing, and checks that the
    // block does not mention stay off.
    EXPECT_EQ(selected, 1);
}

TEST_F(AnalysisSectionTest, AnOlderDrcBlockIsSavedAsTheAnalysisSection)
{
    const std::string text = "$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n"
                             "$DRC\n\tRepFile\tx.rep\n\tPad2Pad\t0.008\n\tMaxErrors\t50\n$End\n$EndHeader\n";
    ASSERT_EQ(ReadDesignText(NewContext(*m_design), text), 1);
    // Written through a fresh context, so the text comes from the table and the global setup, not
    // from anything the reading context kept.
    const std::string written = DesignFileText(NewContext(*m_design));
    EXPECT_EQ(written.find("$DRC"), std::string::npos) << written;
    EXPECT_NE(written.find("$Analysis\n\t$Setup\n"), std::string::npos) << written;
    // The older block has no Pass line, yet its spacing is saved inside a pass, which gets the
    // name DEFAULT.
    EXPECT_NE(written.find("\t\tMaxErrors\t\t50\n\t\t$Pass\n\t\t\tName\t\t\"DEFAULT\"\n"), std::string::npos);
    EXPECT_NE(written.find("\t\t\tCheck \"Pad/Pad\"\t4f60\n"), std::string::npos);
}

TEST_F(AnalysisSectionTest, DesignGoesRoundWithRunsListsAndIgnoredErrors)
{
    Types({LT_TOP, LT_INNER, LT_BOTTOM});
    CAnalysisSetup& setup = AnalysisSetup();
    setup.GetPass(0)->layers = {0, 2};
    setup.AddPass("SECOND");
    // A run of two passes with errors, one of them with corner lines.
    auto* run = new CAnalysisErrorRun();
    run->name = StringId("First run");
    run->startTime = 1000;
    run->stopTime = 2000;
    for (const char* passName : {"A", "B"}) {
        auto* pass = new CAnalysisPass(false);
        pass->name = StringId(passName);
        pass->layers = {0};
        auto* check = CreateAnalysisCheck(32, true);
        check->selected = 1;
        pass->AppendCheck(check);
        auto* generic = new CGenericError;
        generic->SetId(passName[0] == 'A' ? 1 : 2);
        pass->Errors().Append(generic);
        run->AddPass(pass);
    }
    auto* sliver = dynamic_cast<CDFFPolygonError*>(CreateAnalysisError(80));
    auto poly = std::make_unique<CDbPoly>();
    poly->AppendCorner(CPolyCrn(0, 0, false, false));
    poly->AppendCorner(CPolyCrn(100, 0, false, false));
    poly->AppendCorner(CPolyCrn(100, 100, true, false));
    sliver->SetPolygon(std::move(poly));
    sliver->SetId(3);
    // Becomes the second error of pass B, after the generic one, and is looked up there by
    // position once the file has been read.
    run->Passes()[1]->Errors().Append(sliver);
    AnalysisResults().runs.push_back(run);
    auto* list = new CAnalysisErrorList;
    list->name = StringId("Nets");
    list->SetProperty(StringId("NetID"), StringId("7"));
    auto* listed = new CGenericError;
    listed->SetId(4);
    list->Append(listed);
    AnalysisResults().lists.push_back(list);
    auto* ignored = new CGenericError;
    ignored->SetId(5);
    AnalysisResults().ignored.name = StringId("Ignored Errors");
    AnalysisResults().ignored.Append(ignored);
    SetStoredNextErrorId(11);

    ASSERT_TRUE(SaveDesignFile(NewContext(*m_design), Path("a.prdx")));
    const std::string saved = ReadAll(Path("a.prdx"));
    // Checked on the saved text before anything is wiped, so that a value missing later points to
    // the reading and not to the writing.
    ASSERT_NE(saved.find("\tNextErrorId\t11\n"), std::string::npos) << saved;
    ASSERT_NE(saved.find("EndCrn"), std::string::npos);

    // Results, setup and next id are all put back first; otherwise the checks below would pass on
    // what is still in memory.
    ResetResults(AnalysisResults());
    setup.Reset();
    SetStoredNextErrorId(1);
    // Moves the time on by a minute, so that a time taken from the clock during the second save
    // would show up in the comparison.
    m_clock.AdvanceMs(60'000);
    CDesignFileContext& ctx = NewContext(*m_design);
    ASSERT_EQ(ReadDesignFile(ctx, Path("a.prdx")), 1);
    EXPECT_EQ(GetStoredNextErrorId(), 11);
    EXPECT_EQ(setup.GetPassCount(), 2);
    ASSERT_EQ(AnalysisResults().runs.size(), 1u);
    ASSERT_EQ(AnalysisResults().runs[0]->Passes().size(), 2u);
    const auto* readSliver =
        dynamic_cast<const CDFFPolygonError*>(AnalysisResults().runs[0]->Passes()[1]->Errors().GetAt(1));
    ASSERT_NE(readSliver, nullptr);
    EXPECT_NE(readSliver->GetPolygon(), nullptr);
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    EXPECT_STREQ(StringPtr(AnalysisResults().lists[0]->GetProperty(StringId("NetID"))), "7");
    EXPECT_EQ(AnalysisResults().ignored.GetCount(), 1);

    ASSERT_TRUE(SaveDesignFile(ctx, Path("b.prdx")));
    auto dropCreated = [](std::string text) {
        // Removes the text of the Created line but leaves its line end. The line has to be there:
        // if find returned npos, erase would throw.
        const std::size_t at = text.find("\tCreated\t");
        return text.erase(at, text.find('\n', at) - at);
    };
    // Apart from that line the second file must equal the first byte for byte, which also covers
    // the fields not checked one by one above.
    EXPECT_EQ(dropCreated(ReadAll(Path("b.prdx"))), dropCreated(saved));
}

TEST_F(AnalysisSectionTest, DynamicRuleFileFitsADesignWithMoreInnerLayers)
{
    Types({LT_TOP, LT_INNER, LT_INNER, LT_BOTTOM});
    CAnalysisSetup& setup = AnalysisSetup();
    setup.highlightLayer = 3;
    setup.GetPass(0)->layers = {0, 1, 2, 3};
    // With the last argument true the layers are written as types, not numbers. Both inner layers
    // become a single $LTINNER, which is what lets the file fit a design with another number of
    // them.
    ASSERT_TRUE(WriteRuleFile(setup, m_design, Path("d.rul"), true));
    EXPECT_NE(ReadAll(Path("d.rul")).find("\t\t\tLayers\t\t$LTTOP,$LTINNER,$LTBOTTOM\n"), std::string::npos);

    Types({LT_TOP, LT_INNER, LT_INNER, LT_INNER, LT_INNER, LT_BOTTOM});
    setup.Reset();
    ASSERT_TRUE(LoadAnalysisSettingsFile(*m_design, Path("d.rul")));
    ASSERT_EQ(setup.GetPassCount(), 1);
    // $LTINNER now matches layers 1 to 4, so the pass covers all six layers although it was
    // written with four.
    EXPECT_EQ(setup.GetPass(0)->layers, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The highlight layer goes by number, not type: 3 was the bottom layer when written and is an
    // inner one here.
    EXPECT_EQ(setup.highlightLayer, 3);
}

TEST_F(AnalysisSectionTest, SettingsFileAppliesEveryBlockAndNeedsOne)
{
    Write(Path("both.rul"),
          "junk line\n$Analysis\n\t$Setup\n\t\tMaxErrors\t\t7\n\t\t$Pass\n\t\t\tName\t\t\"X\"\n"
          "\t\t\t$Unknown\n\t\t\t\tName\t\"no\"\n\t\t\t$End\n\t\t\tEnabled\tNo\n\t\t$End\n\t$End\n$End\n"
          "$DRC\n\tPass\tOLD\n\tWindowMode\tYes\n$End\n");
    ASSERT_TRUE(LoadAnalysisSettingsFile(*m_design, Path("both.rul")));
    const CAnalysisSetup& setup = AnalysisSetup();
    // The later DRC block resets the setup again: its pass and switch are what is left.
    ASSERT_EQ(setup.GetPassCount(), 1);
    // A reference to the global setup, so it shows the state after each load, the second file
    // below included.
    EXPECT_STREQ(setup.GetPass(0)->GetName(), "OLD");
    EXPECT_NE(setup.flags & CAnalysisSetup::kWindowMode, 0u);

    // The unknown block inside the pass does not close it.
    Write(Path("one.rul"),
          "$Analysis\n\t$Setup\n\t\t$Pass\n\t\t\tName\t\t\"X\"\n"
          "\t\t\t$Unknown\n\t\t\t\tName\t\"no\"\n\t\t\t$End\n\t\t\tEnabled\tNo\n\t\t$End\n\t$End\n$End\n");
    ASSERT_TRUE(LoadAnalysisSettingsFile(*m_design, Path("one.rul")));
    ASSERT_EQ(setup.GetPassCount(), 1);
    // If the inner $End had closed the pass, the Enabled line after it would not have reached it
    // and enabled would not be 0.
    EXPECT_STREQ(setup.GetPass(0)->GetName(), "X");
    EXPECT_EQ(setup.GetPass(0)->enabled, 0);

    Write(Path("none.rul"), "$Setup\n\tMaxErrors\t3\n$End\n");
    // A $Setup block counts only inside $Analysis; at the top level it is not one of the blocks
    // looked for, and a file without any is refused, as is one that does not exist.
    EXPECT_FALSE(LoadAnalysisSettingsFile(*m_design, Path("none.rul")));
    EXPECT_FALSE(LoadAnalysisSettingsFile(*m_design, Path("missing.rul")));
}

TEST_F(AnalysisSectionTest, LoadRuleFileMakesTheFirstPassCurrent)
{
    CAnalysisSetup& setup = AnalysisSetup();
    setup.AddPass("TWO");
    ASSERT_TRUE(WriteRuleFile(setup, m_design, Path("two.rul"), false));
    // The answer is queued before the call, because the file question is answered from this queue
    // and no dialog is shown.
    HeadlessUiPort().PushFileAnswer(Path("two.rul"));
    ASSERT_TRUE(LoadAnalysisRuleFile(*m_design));
    EXPECT_EQ(setup.GetPassCount(), 2);
    EXPECT_EQ(setup.currentPass, 0);
    // An empty answer stands for a cancelled question: nothing is loaded and the result is false.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(LoadAnalysisRuleFile(*m_design));
}

TEST_F(AnalysisSectionTest, PastedListsJoinTheResults)
{
    // These lists live on the stack, so the two found in the results afterwards were built from
    // the clipboard text. List A has no errors and must still arrive.
    CAnalysisErrorList a, b;
    a.name = StringId("A");
    b.name = StringId("B");
    auto* e = new CGenericError;
    e->SetId(2);
    b.Append(e);
    ASSERT_TRUE(CopyErrorListsToClipboard({&a, &b}));
    ASSERT_TRUE(PasteAnalysisFromClipboard(*m_design));
    ASSERT_EQ(AnalysisResults().lists.size(), 2u);
    EXPECT_STREQ(AnalysisResults().lists[0]->GetName(), "A");
    EXPECT_EQ(AnalysisResults().lists[1]->GetCount(), 1);

    // Carriage returns go; a lower-case keyword is refused.
    ASSERT_TRUE(WindowSide().SetClipboardText("$Analysis\r\n\t$ErrorList\r\n\t\tName\t\t\"C\"\r\n\t$End\r\n$End\r\n"));
    ASSERT_TRUE(PasteAnalysisFromClipboard(*m_design));
    // Pasting adds to what is there, so the count goes from 2 to 3 and the new list comes last.
    ASSERT_EQ(AnalysisResults().lists.size(), 3u);
    EXPECT_STREQ(AnalysisResults().lists[2]->GetName(), "C");
    ASSERT_TRUE(WindowSide().SetClipboardText("$analysis\n\t$ErrorList\n\t\tName\t\t\"D\"\n\t$End\n$End\n"));
    EXPECT_FALSE(PasteAnalysisFromClipboard(*m_design));
    // The refused paste leaves the earlier results as they were.
    EXPECT_EQ(AnalysisResults().lists.size(), 3u);
}


TEST_F(AnalysisSectionTest, ACornerAfterEndCrnGoesOnWithTheOutline)
{
    // Older files wrote "EndCrn" at every corner equal to the last one: an outline that passes its
    // end corner twice is read whole.
    const std::string text = "$Analysis\n\t$ErrorList\n\t\tName\t\t\"L\"\n"
                             "\t\tError \"Copper Sliver\"\t3, 1, 0, 0, 0, 64, 64, 100\n"
                             "\t\tBegCrn\t0 0 N N\n\t\tCrn\t64 0 N N\n\t\tCrn\t64 20 N N\n"
                             "\t\tEndCrn\t0 0 N N\n\t\tCrn\t0 64 N N\n\t\tCrn\t20 64 N N\n"
                             "\t\tEndCrn\t0 0 N N\n"
                             "\t\tError \"Copper Sliver\"\t4, 1, 0, 0, 0, 64, 64, 100\n"
                             "\t\tCrn\t5 5 N N\n"
                             "\t\tError \"Copper Sliver\"\t5, 1, 0, 0, 0, 64, 64, 100\n"
                             "\t\tBegCrn\t0 0 N N\n\t\tCrn\t10 0 N N\n\t\tEndCrn\t0 0 N N\n\t\tCrn\t0 10 N N\n"
                             "\t$End\n$End\n";
    ReadAnalysisText(text, *m_design);
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    const CAnalysisErrorList& list = *AnalysisResults().lists[0];
    ASSERT_EQ(list.GetCount(), 3);
    const auto* first = dynamic_cast<const CDFFPolygonError*>(list.GetAt(0));
    ASSERT_NE(first, nullptr);
    const auto* poly = dynamic_cast<const CDbPoly*>(first->GetPolygon());
    ASSERT_NE(poly, nullptr);
    ASSERT_NE(poly->GetOutline(), nullptr);
    // All seven corner lines count, the first EndCrn and the two corners after it among them: 1 +
    // 2 + 1 + 2 + 1.
    EXPECT_EQ(poly->GetOutline()->GetCount(), 7);
    // A corner line of the next error starts nothing of its own without "BegCrn".
    const auto* second = dynamic_cast<const CDFFPolygonError*>(list.GetAt(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPolygon(), nullptr);
    // Looked at again because the stray corner of the second error must not have been added to the
    // outline before it either.
    EXPECT_EQ(poly->GetOutline()->GetCount(), 7);
    // An outline that goes on to the section's end keeps every corner.
    const auto* third = dynamic_cast<const CDFFPolygonError*>(list.GetAt(2));
    ASSERT_NE(third, nullptr);
    const auto* open = dynamic_cast<const CDbPoly*>(third->GetPolygon());
    ASSERT_NE(open, nullptr);
    // BegCrn, Crn, EndCrn and one more Crn: the corner after EndCrn is kept although no second
    // EndCrn follows before the list closes.
    EXPECT_EQ(open->GetOutline()->GetCount(), 4);
}

}  // namespace
