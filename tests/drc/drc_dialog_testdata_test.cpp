// A real board of the shared test data (skipped when it is absent) set up in the "Analysis Setup"
// dialog's model and run as its Run starts it: top and bottom copper and the plated drill file
// typed, the netlist generated, one pass with spacing checks. The Analysis tree then shows the run,
// every group's label counts the leaves under it, and Highlight All on a layer node zooms to the
// union of its errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/AnalysisView.h"
#include "analysis/DrcDialog.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "ionc/NcReaderFixture.h"
#include "layers/LayerTypes.h"
#include "navigator/AnalysisTree.h"
#include "netlist/extract/NetlistGeneration.h"
#include "nc/DrillData.h"
#include "platform/Clock.h"
#include "support/GerberLayerFile.h"
#include "support/SanitizerBuild.h"

namespace fs = std::filesystem;

namespace {

// The board's netlist and spacing run take seconds; at the sanitizers' pace minutes, so only the
// normal suite runs it (the model's own tests run everywhere).
constexpr bool kDialogBoardSanitized = kUnderAddressSanitizer || kUnderThreadSanitizer;

fs::path DialogBoardRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// Stands in for the real view: the window last set is kept and returned by GetViewRect, so a test
// can read back where a command zoomed to.
class ZoomRecordingView : public CNullAnalysisView {
public:
    TRct<int> GetViewRect() override { return window; }
    void SetViewWindow(const TRct<int>& r) override { window = r; }
    TRct<int> window{0, 0, 100, 100};
};

class DrcDialogBoardTest : public NcReaderTest {
protected:
    // The view and the clock are members of this fixture, so the global pointers to them are
    // cleared before the object goes away.
    void TearDown() override
    {
        SetAnalysisView(nullptr);
        SetDrcRun(nullptr);
        SetPassDrillDataSource(nullptr);
        SetClock(nullptr);
        NcReaderTest::TearDown();
    }
    // The errors under a node, its label's first count.
    int Leaves(CNavAnalysisTree& t, AnaNode n, std::vector<CAnalysisError*>* errors)
    {
        if (!t.HasChildren(n)) {
            if (CAnalysisError* e = t.ErrorOf(n)) {
                if (errors)
                    errors->push_back(e);
                return 1;
            }
            return 0;
        }
        EXPECT_TRUE(t.Expand(n)) << t.TextOf(n);
        int count = 0;
        for (AnaNode c : t.ChildrenOf(n))
            count += Leaves(t, c, errors);
        return count;
    }
    // Searches from the right, so a parenthesis inside a name does not disturb the result: "Top
    // (a) (12)" gives 12. Text without a parenthesis gives -1, which no leaf count can equal.
    static int LabelCount(const std::string& text)
    {
        const size_t open = text.rfind('(');
        return open == std::string::npos ? -1 : std::atoi(text.c_str() + open + 1);
    }
    // Checks the groups below n but not n itself, which the caller compares on its own. Leaves
    // runs on a child first and expands it, so the recursion finds its children in place.
    void CheckGroups(CNavAnalysisTree& t, AnaNode n)
    {
        for (AnaNode c : t.ChildrenOf(n)) {
            if (!t.HasChildren(c))
                continue;
            SCOPED_TRACE(t.TextOf(c));
            EXPECT_EQ(Leaves(t, c, nullptr), LabelCount(t.TextOf(c)));
            CheckGroups(t, c);
        }
    }

    // A fixed time keeps a run's time stamp independent of the day the test is run.
    CFixedClock m_clock{CFixedClock::MakeTime(2027, 1, 2, 12, 0, 0), 0};
    ZoomRecordingView m_view;
};

TEST_F(DrcDialogBoardTest, MinnowboardRunFromTheDialogShowsInTheAnalysisTree)
{
    const fs::path gerbers = DialogBoardRoot() / "gerber" / "allegro-minnowboard-max";
    const fs::path drill = DialogBoardRoot() / "drill" / "allegro-minnowboard-max" / "MinnowMax_RevA1_NCDRILL.drl";
    if (!fs::is_regular_file(gerbers / "MinnowMax_lyr1_GAF.art") || !fs::is_regular_file(drill))
        GTEST_SKIP() << "no shared test data";
    if (kDialogBoardSanitized)
        GTEST_SKIP() << "too slow under the sanitizers";
    SetClock(&m_clock);
    // The run and the drill data source are installed before the dialog and the analysis need
    // them.
    SetDrcRun(&ProgramDrcRun());
    SetPassDrillDataSource(&NcPassDrillDataSource());
    SetAnalysisView(&m_view);
    auto apertures = std::make_unique<CApertureList>(true);
    auto table = std::make_unique<CLayerTable>(apertures.get());
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table.get());
    CLayer* top = table->GetLayer(0);
    top->Type = LT_TOP;
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(gerbers / "MinnowMax_lyr1_GAF.art", top));
    CLayer* bottom = table->GetLayer(1);
    bottom->Type = LT_BOTTOM;
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(gerbers / "MinnowMax_lyr10_GAF.art", bottom));
    CLayer* nc = table->GetLayer(5);
    nc->Type = LT_NC;
    {
        std::ifstream in(drill, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            ImportNCData(text, drill.filename().string(), *nc, format, true, nullptr, true, false, options);
        } catch (const CCommandAbortException&) {}
    }
    // The first netlist has to name the drill layer before generation, so that the holes can join
    // top and bottom copper. It is the same index 5 that the dialog picks later.
    GetDesignEnv().Netlists[0].DrillLayer = 5;
    ASSERT_TRUE(RunNetlistGeneration(*table, 2540));

    // Set before the dialog reads any text: "0.0050" is then 0.005 inch, or 12700 units at 2540
    // per 0.001 inch.
    GetDesignEnv().Units = kUnitInch;
    CAnalysisSetup& setup = AnalysisSetup();
    // The setup is shared by the whole program, so it is reset first; pass 0 is there afterwards
    // without an AddPass.
    setup.Reset();
    {
        CDrcDialogModel dialog(setup, table.get(), false);
        // Checking all layers takes just the two copper layers into the pass; the drill layer is
        // chosen separately.
        dialog.CheckAllLayers(true);
        EXPECT_EQ(setup.GetPass(0)->layers, (std::vector<int>{0, 1}));
        dialog.PickDrillLayer(5);
        // The dialog shows layer numbers from 1, so index 5 reads as "6".
        EXPECT_EQ(dialog.drillText, "6");
        dialog.runName = "Minnow";
        dialog.maxErrorsText = "5000";
        for (int type : {32, 33}) {
            const auto& rows = dialog.TreeRows();
            for (size_t i = 0; i < rows.size(); ++i)
                if (!rows[i].isGroup && rows[i].checkType == type) {
                    // The click is meant to switch the check on, so the row must start unchecked.
                    // Rows are found by check type because their position depends on the tree.
                    ASSERT_EQ(rows[i].mark, kDrcMarkUnchecked) << type;
                    dialog.ClickMark(static_cast<int>(i));
                    ASSERT_TRUE(dialog.OpenEditor(static_cast<int>(i)));
                    dialog.editorText = "Spacing: 0.0050";
                    dialog.CloseEditor(false);
                }
        }
        GetDesignEnv().MacroRunning = 1;  // the netlist question is not asked
        // Run ends the dialog with a verdict and does not start the analysis itself. The choices
        // stay in setup, so RunAnalysis can use them after the dialog model is gone.
        ASSERT_EQ(dialog.Run(), CDrcDialogModel::End::Run);
    }
    RunAnalysis(setup, TRct<int>(0, 0, 0, 0));
    GetDesignEnv().MacroRunning = 0;
    CAnalysisResults& results = AnalysisResults();
    ASSERT_EQ(results.runs.size(), 1u);
    // This count from the run is the reference for the tree: the root's label and the number of
    // leaves must both equal it.
    const int errors = results.runs[0]->errorCount;
    ASSERT_GT(errors, 0);

    CNavAnalysisTree t(results);
    t.RefreshAnalysisTree();
    ASSERT_EQ(t.Roots().size(), 1u);
    AnaNode run = t.Roots()[0];
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(t.TextOf(run).rfind("Minnow (", 0), 0u) << t.TextOf(run);
    EXPECT_EQ(LabelCount(t.TextOf(run)), errors);
    // Besides counting, this expands the whole tree, on which CheckGroups and the fixed child
    // positions below rely.
    EXPECT_EQ(Leaves(t, run, nullptr), errors);
    CheckGroups(t, run);

    // Layer, Type: under the pass's design-rule group a node per layer, then per type.
    AnaNode pass = t.ChildrenOf(run).at(0);
    AnaNode group = t.ChildrenOf(pass).at(0);
    ASSERT_EQ(t.TextOf(group).rfind("DRC (", 0), 0u) << t.TextOf(group);
    const std::vector<AnaNode> layers = t.ChildrenOf(group);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(t.TextOf(layers[0]).rfind(top->GetLabel() + " (", 0), 0u) << t.TextOf(layers[0]);
    for (AnaNode layer : layers) {
        SCOPED_TRACE(t.TextOf(layer));
        std::vector<CAnalysisError*> under;
        Leaves(t, layer, &under);
        ASSERT_FALSE(under.empty());
        // What highlighting each error shows, united.
        TRct<int> united = TRct<int>::Empty();
        for (CAnalysisError* e : under) {
            // Each error is highlighted alone to learn its rectangle and released at once, so that
            // IsHighlighted further down can be true just through the command on the layer node.
            united.Union(e->Highlight());
            e->Unhighlight();
        }
        // Puts the window back to its starting value; otherwise the second layer would begin with
        // the zoom left by the first.
        m_view.window = TRct<int>(0, 0, 100, 100);
        t.RunItemCommand(40001, layer);
        EXPECT_EQ(m_view.window, united);
        for (CAnalysisError* e : under) {
            EXPECT_TRUE(e->IsHighlighted());
            // Each error's own extents must fit in the shown area, so no error of the layer is
            // left outside the window.
            EXPECT_TRUE(united.Contains(e->GetExtents()));
        }
        t.RunItemCommand(40002, layer);
    }
    // The table is local, so the global pointer to it is dropped before the scope ends.
    SetCurrentLayerTable(nullptr);
}

}  // namespace
