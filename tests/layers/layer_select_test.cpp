// "Select Layers": rows of the filtered layers and the allowed sets, the preset, single-select
// mode, Select All and what OK hands back; without a window the dialog is Cancel.
#include "LayerFixture.h"

#include "layers/LayerSelect.h"
#include "layers/LayerSet.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// Checks the layer-selection model through its rows, its Result and the SelectLayers call that
// shows it in a window. The fixture puts a pad on layers 1, 3 and 5 and makes two sets, so under
// the non-empty filter rows 0 to 2 are those layers and the sets follow from row 3, with their
// member rows below them. The scripted window plays the user: it runs a script on the model and
// returns OK or Cancel. It is registered by pointer, so TearDown takes the pointer out again.
class ScriptedSelectWindow final : public ILayerSelectWindow {
public:
    bool ShowLayerSelect(CLayerSelectModel& dialog) override
    {
        // Calling an empty std::function throws, so a test that needs no clicks may leave the
        // script unset.
        if (script)
            script(dialog);
        return ok;
    }
    std::function<void(CLayerSelectModel&)> script;
    bool ok = true;
};

class LayerSelectTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        table = NewTable();
        for (int n : {1, 3, 5}) {
            CDbFlash pad(TPt<int>(n, 0), 10);
            ASSERT_TRUE(table->GetLayer(n)->AddItem(&pad, SLOT_INDEXED, false, false));
            // Indices count from 0 but shown names from 1: layer 1 is named d2 and its row reads
            // "L2:d2".
            table->GetLayer(n)->SetLyrName(("d" + std::to_string(n + 1)).c_str());
        }
        table->GetLayer(3)->Visibility = 1;
        CLayerSet* set = table->GetLayerSets()->Create(LSK_NORMAL, "pair");
        // Layer 5 goes in before layer 1 so the tests can see that a set keeps the order of
        // adding: member rows and Result give 5, then 1.
        set->AddLayer(5);
        set->AddLayer(1);
        table->GetLayerSets()->Create(LSK_DRILL, "drills")->AddLayer(3);
    }
    void TearDown() override
    {
        SetLayerSelectWindow(nullptr);
        LayerTest::TearDown();
    }
    std::vector<std::string> Names(const CLayerSelectModel& m) const
    {
        std::vector<std::string> out;
        for (const auto& r : m.Rows())
            out.push_back(r.name);
        return out;
    }
    CLayerTable* table = nullptr;
};

constexpr uint32_t kWithData = LFM_NON_EMPTY;
// Bit k - 1 of the mask lets sets of kind k through, so a kind must be at least 1 for the shift to
// be defined.
constexpr uint32_t kNormalSets = 1u << (LSK_NORMAL - 1);

}  // namespace

TEST_F(LayerSelectTest, RowsOfFilteredLayersThenAllowedSets)
{
    const CLayerSelectModel m(*table, {3}, kWithData, kNormalSets, false);
    // The "drills" set is absent because its bit is not in kNormalSets.
    EXPECT_EQ(Names(m), (std::vector<std::string>{"L2:d2", "L4:d4", "L6:d6", "pair", "L6:d6", "L2:d2"}));
    const auto& rows = m.Rows();
    EXPECT_EQ(rows[1].vis, "On");
    EXPECT_EQ(rows[0].vis, "Off");
    EXPECT_EQ(rows[0].data, "Yes");
    EXPECT_EQ(rows[3].type, "Normal");
    EXPECT_EQ(rows[3].icon, 0);
    // The parent is a row index, not a layer number: row 3 is the set "pair".
    EXPECT_EQ(rows[4].parent, 3);
    EXPECT_TRUE(rows[1].checked);
    EXPECT_FALSE(rows[0].checked);
    EXPECT_FALSE(rows[3].checked);  // one of its layers is not preset
    EXPECT_STREQ(m.SelectAllText(), "Select All");

    // With both 1 and 5 preset the whole set is covered, so its row starts checked.
    const CLayerSelectModel all(*table, {1, 5}, kWithData, kNormalSets, false);
    EXPECT_TRUE(all.Rows()[3].checked);
}

TEST_F(LayerSelectTest, SelectAllThenOkGivesEveryShownLayerAndEachSetsLayers)
{
    CLayerSelectModel m(*table, {}, kWithData, kNormalSets | (1u << (LSK_DRILL - 1)), false);
    m.SelectAll();
    EXPECT_STREQ(m.SelectAllText(), "Un-Select All");
    // The layer rows give 1, 3, 5, then "pair" gives 5, 1 and "drills" gives 3. A layer reached
    // twice is listed twice.
    EXPECT_EQ(m.Result(), (std::vector<int>{1, 3, 5, 5, 1, 3}));
    // With everything checked the same call takes all the checks off again.
    m.SelectAll();
    EXPECT_TRUE(m.Result().empty());
    m.ClickCheck(2);
    m.ClickCheck(4);  // a member row takes no part
    EXPECT_EQ(m.Result(), (std::vector<int>{5}));
}

TEST_F(LayerSelectTest, SingleSelectChecksOneRow)
{
    struct Case {
        std::vector<int> preset;
        int checkedRow;
    } cases[] = {
        {{}, 0},   // nothing preset: the first row
        {{0}, 0},  // a preset layer the filter hides: the first row
        {{5}, 2},
    };
    for (const Case& c : cases) {
        const CLayerSelectModel m(*table, c.preset, kWithData, kNormalSets, true);
        EXPECT_FALSE(m.SelectAllEnabled());
        EXPECT_EQ(m.SelectedRow(), c.checkedRow);
        int checked = 0;
        for (const auto& r : m.Rows())
            checked += r.checked ? 1 : 0;
        EXPECT_EQ(checked, 1);
    }
    CLayerSelectModel m(*table, {}, kWithData, kNormalSets, true);
    m.ClickCheck(3);  // the set: its layers
    // Row 0 was checked by default; in single-select mode the click moves the check instead of
    // adding one.
    EXPECT_FALSE(m.Rows()[0].checked);
    EXPECT_EQ(m.Result(), (std::vector<int>{5, 1}));
}

TEST_F(LayerSelectTest, WindowOkFillsTheListCancelAndHeadlessLeaveIt)
{
    std::vector<int> list = {3};
    EXPECT_FALSE(SelectLayers(*table, list, kWithData, kNormalSets, false));  // no window: Cancel
    EXPECT_EQ(list, (std::vector<int>{3}));
    ScriptedSelectWindow window;
    SetLayerSelectWindow(&window);
    window.script = [](CLayerSelectModel& m) { m.ClickCheck(0); };
    window.ok = false;
    EXPECT_FALSE(SelectLayers(*table, list, kWithData, kNormalSets, false));
    EXPECT_EQ(list, (std::vector<int>{3}));
    window.ok = true;
    EXPECT_TRUE(SelectLayers(*table, list, kWithData, kNormalSets, false));
    // The preset 3 had row 1 checked and the script added row 0, which is layer 1. The result
    // follows row order, so 1 comes before 3.
    EXPECT_EQ(list, (std::vector<int>{1, 3}));
}
