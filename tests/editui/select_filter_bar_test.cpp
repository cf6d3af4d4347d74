// The docking select filter bar on the offscreen platform: the six groups with the model's rows,
// a click on a leaf that changes the filter applies it, All On / All Off on a group, and the
// D-code item's picker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTreeWidget>

#include "editui/OffscreenApplication.h"
#include "commands/edit/ui/SelectFilterBar.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

namespace {

// Layers 0 and 3 get a flash each, so the non-empty layer rule lists these two. The filter, the
// model and the count of applies are members because the callbacks given to the bar use them
// through this.
class SelectFilterBarTest : public LayerTest {
protected:
    void SetUp() override
    {
        EnsureOffscreenApplication();
        // An override replaces the base version, so LayerTest's part has to be called by hand, and
        // before the first use of its helpers.
        LayerTest::SetUp();
        m_table = NewTable();
        m_filter.owner = m_table;
        for (int n : {0, 3}) {
            m_table->GetLayer(n)->LyrName = "L" + std::to_string(n);
            ASSERT_TRUE(m_table->GetLayer(n)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        }
        // The model is given a pointer to the filter and changes it in place, which is why the
        // tests read their results from m_filter. Setup fixes the modes and kinds on offer before
        // Refresh takes in the table.
        m_model.Setup(&m_filter, "Delete Item", kSelectItem | kSelectWindow | kSelectLayer,
                      CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW}), LFM_NON_EMPTY);
        m_model.Refresh(m_table, false, 0);
    }
    // Collects the first-column texts of a group's rows in order. A null group gives an empty
    // list, so a missing group fails the comparison instead of being dereferenced.
    static QStringList Texts(QTreeWidgetItem* group)
    {
        QStringList texts;
        for (int i = 0; group && i < group->childCount(); ++i)
            texts << group->child(i)->text(0);
        return texts;
    }
    CLayerTable* m_table = nullptr;
    CSelectFilter m_filter;
    CSelectFilterBarModel m_model;
    int m_applied = 0;
};

}  // namespace

TEST_F(SelectFilterBarTest, ShowsTheGroupsAndAppliesAClickThatChangesTheFilter)
{
    CSelectFilterBarView bar(m_model, [this] {
        ++m_applied;
        m_model.Read();
    });
    QTreeWidget* tree = bar.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 6);
    EXPECT_EQ(Texts(bar.Group("Mode")), (QStringList{"Item", "Window", "Layer"}));
    EXPECT_EQ(Texts(bar.Group("Types")).size(), 2);
    // A layer row shows the number counted from one before the name, so index 3 appears as 4 L3.
    EXPECT_EQ(Texts(bar.Group("Layers")), (QStringList{"1 L0", "4 L3"}));
    EXPECT_EQ(Texts(bar.Group("D-Codes")), QStringList{"All"});
    EXPECT_EQ(Texts(bar.Group("Polarity")), (QStringList{"Dark", "Clear"}));
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_TRUE(bar.Group("Mode")->isExpanded());

    // Modes exclude each other: a click on Window ticks it and takes the tick from Item.
    bar.Click(bar.Group("Mode")->child(1));
    EXPECT_EQ(m_applied, 1);
    EXPECT_EQ(m_filter.mode, kSelectWindow);
    EXPECT_EQ(bar.Group("Mode")->child(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(bar.Group("Mode")->child(0)->checkState(0), Qt::Unchecked);

    // The row position is not the layer number. Child 1 is the row of layer 3, so the click clears
    // layers[3].
    bar.Click(bar.Group("Layers")->child(1));
    EXPECT_EQ(m_applied, 2);
    EXPECT_EQ(m_filter.layers[3], 0);
    // A group item itself changes nothing.
    bar.Click(bar.Group("Types"));
    EXPECT_EQ(m_applied, 2);
}

TEST_F(SelectFilterBarTest, RightClickOffersAllOnAndAllOffOnTypesLayersAndPolarity)
{
    CSelectFilterBarView bar(m_model, [this] {
        ++m_applied;
        m_model.Read();
    });
    EXPECT_EQ(bar.MenuFor(bar.Group("Mode")), nullptr);
    // The menu belongs to the group item alone. A row gets none, even in Layers, whose group does
    // offer one further down.
    EXPECT_EQ(bar.MenuFor(bar.Group("Layers")->child(0)), nullptr);
    QMenu* menu = bar.MenuFor(bar.Group("Types"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "All On");
    EXPECT_EQ(menu->actions()[1]->text(), "All Off");
    // All Off applies once for the group as a whole: two kinds are cleared, but the count goes up
    // by 1 only.
    menu->actions()[1]->trigger();
    EXPECT_EQ(m_applied, 1);
    EXPECT_EQ(m_filter.kinds[ITEM_FLASH], 0);
    EXPECT_EQ(m_filter.kinds[ITEM_DRAW], 0);
    EXPECT_EQ(bar.Group("Types")->child(0)->checkState(0), Qt::Unchecked);

    menu = bar.MenuFor(bar.Group("Polarity"));
    ASSERT_NE(menu, nullptr);
    menu->actions()[1]->trigger();
    EXPECT_EQ(m_filter.darkWanted, 0);
    EXPECT_EQ(m_filter.clearWanted, 0);
    ASSERT_NE(bar.MenuFor(bar.Group("Layers")), nullptr);
}

TEST_F(SelectFilterBarTest, TheDcodeItemOpensThePickerAndAnEditedTextApplies)
{
    CSelectFilterBarView bar(m_model, [this] {
        ++m_applied;
        m_model.Read();
    });
    std::vector<std::string> asked;
    std::optional<std::string> answer = std::nullopt;
    // The picker receives the kind of code and the current text, and an empty optional means it
    // was cancelled. It captures answer by reference, so assigning a new value below changes what
    // the next call returns.
    bar.SetPicker([&](bool tools, const std::string& text) {
        asked.push_back((tools ? "T " : "D ") + text);
        return answer;
    });
    // Cancelled picker: nothing applies.
    bar.Click(bar.Group("D-Codes")->child(0));
    EXPECT_EQ(asked, std::vector<std::string>{"D All"});
    EXPECT_EQ(m_applied, 0);
    answer = "10,11";
    // A right click on the group opens it as well.
    EXPECT_EQ(bar.MenuFor(bar.Group("D-Codes")), nullptr);
    EXPECT_EQ(m_applied, 1);
    EXPECT_EQ(Texts(bar.Group("D-Codes")), QStringList{"10,11"});

    // The typed text is stored in upper case, so t3 arrives in the filter as T3.
    bar.EditText(bar.Group("Tools")->child(0), "t3");
    EXPECT_EQ(m_applied, 2);
    EXPECT_EQ(m_filter.toolText, "T3");
    // An empty edit changes nothing.
    bar.EditText(bar.Group("Tools")->child(0), "");
    EXPECT_EQ(m_applied, 2);
}

TEST_F(SelectFilterBarTest, ADisabledModelDisablesTheTreeAndEmptiedGroupsShowNoRows)
{
    // No callback is passed because nothing is clicked in this test.
    CSelectFilterBarView bar(m_model, nullptr);
    m_model.Idle(false);
    // Show brings the tree in line with the idle model. The group items stay and only their rows
    // go, so Group still finds them.
    bar.Show();
    EXPECT_FALSE(bar.Tree()->isEnabled());
    EXPECT_EQ(bar.Group("Mode")->childCount(), 0);
    EXPECT_EQ(bar.Group("Polarity")->childCount(), 0);
}
