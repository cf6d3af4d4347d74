// The netlist compare run on a small board: its checks through the analysis framework, the
// error list it leaves, the success flag, and applying the external names and pin data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/CommandSettings.h"
#include "layers/LayerTable.h"
#include "netlist/NetFollowUps.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareRun.h"
#include "netlist/external/NlcErrors.h"
#include "netshared/NetList.h"
#include "layers/TestPointItems.h"
#include "model/ItemStore.h"
#include "model/Netlist.h"
#include "platform/Settings.h"
#include "view/NetlistBitmapDraw.h"

namespace {

// The tests address items on Top by index, in the order SetUp adds them: 0 and 1 are the joined
// pads, 2 is their trace, 3 is the lone pad at x 600000. Adding an item ahead of these shifts the
// indexes in the tests.
class NetlistCompareRunTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        m_previous = GetLayerTable();
        SetCurrentLayerTable(m_table);
        SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
        AppSettings().PutInt("Netlist", "DPI", 1000);
        RegisterNetlistCompareCheckRuns();
        SetNetlistCompareSource(&ProgramNetlistCompareSource());
        // The settings are one global record, so a copy is kept here and TearDown writes it back;
        // otherwise options turned on by one test would reach the next.
        m_saved = CommandSettingsRecords().NetlistCompare;
        // The tests rely on these defaults having both the short and the open check on; one test
        // turns Opens off to get a run with shorts alone.
        CommandSettingsRecords().NetlistCompare = tagNLCSETTINGS{};
        CommandSettingsRecords().NetlistCompare.AssignNetNames = false;
        CommandSettingsRecords().NetlistCompare.AssignUserData = false;
        HeadlessUiPort().Clear();
        // Two pads joined by a trace, one pad alone.
        Pad(m_top, 0, 0);
        Pad(m_top, 200000, 0);
        Draw(m_top, 0, 0, 200000, 0);
        Pad(m_top, 600000, 0);
        // With a macro running, the notice about missing external nets goes to the log without a
        // box. The questions of the apply calls still come up as boxes and need a pushed answer.
        GetDesignEnv().MacroRunning = 1;
        // A fatal failure in SetUp makes gtest skip the test body, so no test compares against a
        // board without a netlist. TearDown still runs.
        ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    }
    void TearDown() override
    {
        // The external nets were built on m_table, so they go before the base class tears down.
        DeleteExternalNets();
        for (CAnalysisErrorList* list : AnalysisResults().lists)
            RemoveErrorList(AnalysisResults(), list);
        CommandSettingsRecords().NetlistCompare = m_saved;
        SetNetlistCompareSource(nullptr);
        AppSettings().DeleteEntry("Netlist", "DPI");
        SetNetlistBitmapDraw(nullptr);
        SetCurrentLayerTable(m_previous);
        // The success flag is global and decides whether applying names asks first, so a success
        // must not carry over to the next test.
        GetEnvironment().NetCompareOk = false;
        NetlistDesignTest::TearDown();
    }
    // External nets of (name, x, reference(pin)) points on Top, with their layer.
    void External(const std::vector<std::pair<const char*, int>>& points)
    {
        auto nets = std::make_unique<CExternalNets>(m_table);
        int pin = 1;
        for (const auto& [name, x] : points) {
            auto pt = std::make_unique<CExternalNetPt>();
            pt->location = TPt<int>(x, 0);
            pt->side = ExNetTop;
            pt->padWidth = 20000;
            pt->SetRefPin("U1(" + std::to_string(pin++) + ")");
            nets->AddPt(std::move(pt), StringId(name));
        }
        CLayer* layer = m_table->GetLayer(4);
        layer->Type = LT_EXTERNAL_NET;
        ASSERT_TRUE(BuildExternalNetLayer(*nets, *layer));
        // The layer has to be built first: the move gives the nets away and leaves the local
        // pointer empty.
        InstallExternalNets(std::move(nets));
    }
    // Finds the compare's list by its kind, 7. Null means the run left no list, which is the
    // expected result when there are no errors.
    static CAnalysisErrorList* CompareList()
    {
        for (CAnalysisErrorList* list : AnalysisResults().lists)
            if (list->listKind == 7)
                return list;
        return nullptr;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    CLayerTable* m_previous = nullptr;
    tagNLCSETTINGS m_saved;
};

// Both ways of reporting are checked: the log line is expected in either round, the box only
// without a macro. The box text breaks the line between the two sentences where the log has a
// space.
TEST_F(NetlistCompareRunTest, WithoutExternalNetsNothingRuns)
{
    for (const bool macro : {true, false}) {
        SCOPED_TRACE(macro);
        HeadlessUiPort().Clear();
        GetDesignEnv().MacroRunning = macro ? 1 : 0;
        EXPECT_FALSE(RunNetlistCompare());
        EXPECT_TRUE(LogHas("No External Net data; cannot perform netlist compare. Import IPC-D-356(A) data first."));
        const std::vector<std::string> boxes = BoxTexts();
        if (macro)
            EXPECT_TRUE(boxes.empty());
        else
            EXPECT_EQ(boxes, std::vector<std::string>{
                                 "No External Net data; cannot perform netlist compare.\nImport IPC-D-356(A) data first."});
    }
    EXPECT_EQ(CompareList(), nullptr);
}

// The external points agree with the copper: X on both joined pads, Y on the lone one. The return
// value says that the compare ran, NetCompareOk whether it counts as successful, and the second
// run shows the two apart.
TEST_F(NetlistCompareRunTest, ACleanCompareSucceedsOnlyWithShortsAndOpensChecked)
{
    External({{"X", 0}, {"X", 200000}, {"Y", 600000}});
    EXPECT_TRUE(RunNetlistCompare());
    EXPECT_TRUE(GetEnvironment().NetCompareOk);
    EXPECT_TRUE(LogHas("No errors found."));
    EXPECT_EQ(CompareList(), nullptr);

    // Only the short check: nothing found, still not a successful compare.
    CommandSettingsRecords().NetlistCompare.Opens = false;
    EXPECT_TRUE(RunNetlistCompare());
    // The first run left the flag true, so this also shows that a later run takes it back.
    EXPECT_FALSE(GetEnvironment().NetCompareOk);
    // The answer has to be queued before the call, because the box takes it while the call runs.
    // With No, the call returns false and the nets keep their names.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(ApplyExternalNetNames(true));
    EXPECT_EQ(BoxTexts().back(), "Netlist compare was not successful\nApply net names anyway?.");
    HeadlessUiPort().PushAnswer(IdNo);
    // The argument changes the wording of the question: false adds that the compare may not have
    // been run at all.
    EXPECT_FALSE(ApplyExternalNetNames(false));
    EXPECT_EQ(BoxTexts().back(), "Netlist compare has not been run or was not successful\nApply net names anyway?.");
    EXPECT_NE(NetOf(m_top, 0), "X");
}

TEST_F(NetlistCompareRunTest, AppliedNamesAndPinDataFollowTheMatchedNets)
{
    External({{"X", 0}, {"X", 200000}, {"Y", 600000}});
    // With both options on, the run applies names and pin data by itself, so no apply call
    // follows.
    CommandSettingsRecords().NetlistCompare.AssignNetNames = true;
    CommandSettingsRecords().NetlistCompare.AssignUserData = true;
    ASSERT_TRUE(RunNetlistCompare());
    EXPECT_EQ(NetOf(m_top, 0), "X");
    EXPECT_EQ(NetOf(m_top, 1), "X");
    // No external point names the trace; it gets X through the internal net it shares with the two
    // pads.
    EXPECT_EQ(NetOf(m_top, 2), "X");
    EXPECT_EQ(NetOf(m_top, 3), "Y");
    EXPECT_EQ(StringPtr(m_top->GetItem(0)->GetUserData()), std::string("U1(1)"));
    EXPECT_EQ(StringPtr(m_top->GetItem(3)->GetUserData()), std::string("U1(3)"));
    // Items and net list each hold net names, so the list is checked for the new names too, when
    // the table has one.
    if (CNetList* list = FindNets(*m_table)) {
        std::vector<std::string> names;
        for (const auto& n : list->Nets())
            names.push_back(StringPtr(static_cast<STRID>(n->net)));
        EXPECT_EQ(names, (std::vector<std::string>{"X", "Y"}));
    }
}

// X and Y lie on the two joined pads, so one internal net has two external names and neither is
// applied. Z matches the lone pad alone and is applied.
TEST_F(NetlistCompareRunTest, AShortIsListedAndItsNetKeepsItsNameEverywhere)
{
    External({{"X", 0}, {"Y", 200000}, {"Z", 600000}});
    const std::string shortedNet = NetOf(m_top, 0);
    // A pad of no external net keeps its user data.
    m_top->GetItem(0)->SetUserData(StringId("kept"));
    ASSERT_TRUE(RunNetlistCompare());
    EXPECT_FALSE(GetEnvironment().NetCompareOk);
    EXPECT_TRUE(LogHas("Total errors: 1."));
    CAnalysisErrorList* list = CompareList();
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetName(), "Netlist Compare");
    // The list records the id of the netlist it was made from, as hexadecimal text with a 0x
    // prefix.
    char netId[32];
    std::snprintf(netId, sizeof netId, "0x%x", m_table->netId);
    EXPECT_STREQ(StringPtr(list->GetProperty(StringId("NetID"))), netId);
    ASSERT_EQ(list->GetCount(), 1);
    auto* shorted = dynamic_cast<CNLCShortError*>(list->GetAt(0));
    ASSERT_NE(shorted, nullptr);
    EXPECT_EQ(StringPtr(shorted->internalNet.name), shortedNet);
    EXPECT_EQ(CollectErrorNets(), std::vector<STRID>{StringId(shortedNet)});

    HeadlessUiPort().PushAnswer(IdYes);  // apply although not successful
    ASSERT_TRUE(ApplyExternalNetNames(true));
    EXPECT_EQ(NetOf(m_top, 0), shortedNet);
    EXPECT_EQ(NetOf(m_top, 3), "Z");
    if (CNetList* nets = FindNets(*m_table)) {
        EXPECT_NE(nets->FindByName(StringId(shortedNet)), nullptr);
    }
    // Each apply call asks its own question, so the answer used up above does not serve here.
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_TRUE(ApplyExternalNetData(true));
    EXPECT_STREQ(StringPtr(m_top->GetItem(0)->GetUserData()), "kept");
    EXPECT_STREQ(StringPtr(m_top->GetItem(3)->GetUserData()), "U1(3)");
}

TEST_F(NetlistCompareRunTest, AddTestPointsCreatesThemFromTheExternalNets)
{
    External({{"X", 0}, {"X", 200000}, {"Y", 600000}});
    tagNLCSETTINGS& s = CommandSettingsRecords().NetlistCompare;
    s.AddTestPoints = true;
    // Layers 5 and 6 are apart from layer 4, which External fills, so the count below sees none of
    // its items.
    s.TopLayer = 5;
    s.BottomLayer = 6;
    s.Use099 = false;
    // The provider is global, so it is set for this test and taken back at the end.
    SetNetlist(&ExternalNetsProvider());
    EXPECT_TRUE(RunNetlistCompare());
    int points = 0;
    // A slot can be missing or hold no item, so both are tested before the item is looked at.
    for (int64_t i = 0; i < m_table->GetLayer(5)->GetSlotCount(); ++i)
        if (const CItemSlot* slot = m_table->GetLayer(5)->GetSlot(i); slot && slot->item)
            points += IsTestPoint(slot->item) ? 1 : 0;
    EXPECT_EQ(points, 3);
    EXPECT_FALSE(LogHas("Test points from external nets are not available in this version."));
    SetNetlist(nullptr);
}

}  // namespace
