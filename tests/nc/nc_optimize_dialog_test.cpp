// The "Optimize NC Layer" dialog: the layer shown and checked, the remembered grouping radio,
// the enabled controls, the annealing set-up and the stored settings; the run over all shown
// NC layers.
#include <gtest/gtest.h>

#include "NcLayerFixture.h"
#include "appsvc/Env.h"
#include "fab/Anneal.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "nc/NcOptimize.h"
#include "nc/NcOptimizeDialog.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Drives COptimizeDialog as a plain object, with no window, over a table whose layers SetUp makes
// visible, and then runs OptimizeNCLayers over such a table. Tests turn layers into NC layers with
// MakeNc, set fields through the dialog's setters and read the outcome from the tagNC_INFO that
// OnOK fills, from the "Drill" settings and from the messages kept by the headless UI port. That
// message list is shared, so it is cleared before a check that depends on which message came last.
class NcOptimizeDialogTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_table = NewTable();
        for (int i = 0; i < m_table->GetCount(); ++i)
            m_table->GetLayer(i)->Visibility = 1;
        HeadlessUiPort().Clear();
    }
    void MakeNc(int index)
    {
        m_table->GetLayer(index)->Type = LT_NC;
        // A fatal failure here leaves only MakeNc; the calling test runs on.
        ASSERT_NE(m_table->GetLayer(index)->GetNCToolTable(), nullptr);
    }
    std::string LastBox() const
    {
        // With no message the result is an empty string, so a missing box shows up as a text
        // mismatch and back() is never called on an empty list.
        const auto m = HeadlessUiPort().Messages();
        return m.empty() ? std::string() : m.back().request.text;
    }
    CLayerTable* m_table = nullptr;
};

TEST_F(NcOptimizeDialogTest, TheLayerShownAndTheChecksOfOK)
{
    tagNC_INFO settings;
    settings.Layer = 1;  // not NC
    {
        COptimizeDialog d(*m_table, settings);
        EXPECT_EQ(d.LayerText(), "All");  // no NC layer at all
        tagNC_INFO out;
        EXPECT_FALSE(d.OnOK(out));
        EXPECT_EQ(LastBox(), "No layer of type \"NC\" is visible.");
    }
    MakeNc(3);
    COptimizeDialog d(*m_table, settings);
    // The text counts layers from one while tagNC_INFO::Layer counts from zero, so index 3 reads
    // "4". The index 1 in the settings is passed over because that layer is not NC.
    EXPECT_EQ(d.LayerText(), "4");  // the first NC layer
    struct Case {
        const char* text;
        const char* message;  // null: accepted
        int layer;
    };
    // "2" names an existing layer of another type and "999" no layer at all, hence the two
    // messages. "0" is accepted as another way to write "All"; both give -1.
    const Case cases[] = {
        {"2", "Optimize layer must have a layer type of \"NC\".", 0},
        {"999", "Optimize layer is not valid.", 0},
        {"x", "Optimize layer is not valid.", 0},
        {"4", nullptr, 3},
        {"All", nullptr, -1},
        {"0", nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HeadlessUiPort().Clear();
        d.SetLayerText(c.text);
        tagNC_INFO out;
        // 77 is no expected result, so finding it again after a refusal proves that OnOK left the
        // caller's record alone.
        out.Layer = 77;
        EXPECT_EQ(d.OnOK(out), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(LastBox(), c.message);
            EXPECT_EQ(out.Layer, 77);
        } else {
            EXPECT_EQ(out.Layer, c.layer);
            // The fallback 55 matches no case, so a setting that was never written cannot pass for
            // a stored -1.
            EXPECT_EQ(AppSettings().GetInt("Drill", "Optimize Layer", 55), c.layer);
        }
    }
    // All with the NC layer hidden.
    m_table->GetLayer(3)->Visibility = 0;
    d.SetLayerText("All");
    tagNC_INFO out;
    EXPECT_FALSE(d.OnOK(out));
    EXPECT_EQ(LastBox(), "No layer of type \"NC\" is visible.");
}

TEST_F(NcOptimizeDialogTest, TheGroupingRadioIsRememberedAndControlsFollowTheSort)
{
    MakeNc(3);
    tagNC_INFO settings;
    settings.Layer = 3;
    settings.ToolSort = 0;
    COptimizeDialog d(*m_table, settings);
    d.SetToolSort(1);
    d.SetInitialSort(false);
    EXPECT_EQ(d.ToolSort(), -1);
    EXPECT_FALSE(d.IsEnabled(COptimizeDialog::kGroupOrder));
    // A choice made while the group is disabled is dropped. If it were taken, the radio would come
    // back as 0 below instead of 1.
    d.SetToolSort(0);  // disabled
    d.SetInitialSort(true);
    EXPECT_EQ(d.ToolSort(), 1);
    // The remembered value outlives the dialog.
    d.SetInitialSort(false);
    // This copy still has ToolSort 0, so the 1 seen once sorting is switched on can come only from
    // the remembered value, not from the record.
    tagNC_INFO unsorted = settings;
    unsorted.InitialSort = 0;
    COptimizeDialog again(*m_table, unsorted);
    EXPECT_EQ(again.ToolSort(), -1);
    again.SetInitialSort(true);
    EXPECT_EQ(again.ToolSort(), 1);

    struct Case {
        int sort;
        bool swath, advanced;
    };
    // One dialog steps through the four sort types, so each step also checks that the controls of
    // the previous type are switched back. Initial sort is still off here, which does not hold
    // these two controls back.
    for (const Case& c : {Case{0, true, false}, Case{1, true, false}, Case{2, false, false}, Case{3, false, true}}) {
        d.SetSortType(c.sort);
        EXPECT_EQ(d.IsEnabled(COptimizeDialog::kSwath), c.swath) << c.sort;
        EXPECT_EQ(d.IsEnabled(COptimizeDialog::kAdvancedSetup), c.advanced) << c.sort;
    }
}

TEST_F(NcOptimizeDialogTest, OKStoresTheSettingsAndTheAdvancedSetup)
{
    MakeNc(3);
    tagNC_INFO settings;
    settings.Layer = 3;
    COptimizeDialog d(*m_table, settings);
    d.SetSortType(3);
    d.SetToolSort(1);
    // At 2540000 units to the inch, 0.25 becomes the 635000 expected below.
    d.SetSwathWidth(0.25);  // inches
    Annealdlg anneal = d.AdvancedSetup();
    anneal.SetLevel(60);
    // The level set on the separate Annealdlg reaches this dialog, and through OnOK the record and
    // the settings, by way of this call.
    EXPECT_TRUE(d.AcceptAdvancedSetup(anneal));
    tagNC_INFO out;
    ASSERT_TRUE(d.OnOK(out));
    EXPECT_EQ(out.SortType, 3);
    EXPECT_EQ(out.ToolSort, 1);
    EXPECT_EQ(out.SwathWidth, 635000);
    EXPECT_EQ(out.OptimizationLevel, 60);
    EXPECT_EQ(out.Anneal.LevelDuration, 2400);
    EXPECT_EQ(AppSettings().GetInt("Drill", "Optimize Sort Type", -1), 3);
    EXPECT_EQ(AppSettings().GetInt("Drill", "Optimization Level", -1), 60);
    EXPECT_EQ(AppSettings().GetInt("Drill", "Optimize Swath Width", -1), 635000);
}

TEST_F(NcOptimizeDialogTest, AllOptimisesEveryShownNcLayer)
{
    MakeNc(2);
    MakeNc(3);
    MakeNc(4);
    m_table->GetLayer(4)->Visibility = 0;
    for (int i : {2, 3, 4}) {
        CLayer* l = m_table->GetLayer(i);
        l->GetNCToolTable()->AddSimpleTool(1, 1, 1000, 0, 0);
        for (int x : {20, 0, 10}) {
            CDbDrill hit(TPt<int>(x, 0), 1, 999);
            ASSERT_TRUE(l->AddItem(&hit, SLOT_INDEXED, false, false));
        }
        // The flag is raised by hand because an optimised layer has it reset to 0; it then tells
        // which layers the run has worked on.
        l->toolTableChanged = 1;
    }
    tagNC_INFO settings;
    settings.Layer = -1;
    EXPECT_EQ(OptimizeNCLayers(*m_table, settings), 2);
    EXPECT_EQ(m_table->GetLayer(2)->toolTableChanged, 0);
    EXPECT_EQ(m_table->GetLayer(3)->toolTableChanged, 0);
    EXPECT_EQ(m_table->GetLayer(4)->toolTableChanged, 1);
    // A layer named by its index is optimised even when hidden, unlike under -1. The result counts
    // shown layers, so 0 does not mean that nothing was done.
    settings.Layer = 4;
    EXPECT_EQ(OptimizeNCLayers(*m_table, settings), 0);  // optimised, but not shown
    EXPECT_EQ(m_table->GetLayer(4)->toolTableChanged, 0);
}

}  // namespace
