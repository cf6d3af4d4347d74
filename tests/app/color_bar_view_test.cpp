// The colour bar's list on the offscreen platform: a click on a check box of one of several
// selected rows switches them all, a swatch click opens the picker, the menu's entries act and
// the column layout goes to "ColorBar Columns" and comes back.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include <fstream>
#include <string>

#include "QtWidgetsApp.h"
#include "app/ColorBarView.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"
#include "shell/ColorBar.h"
#include "shell/CommandState.h"
#include "shell/Document.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the list from both ends: mouse clicks and menu entries must change the layers, and
// changes to the layers or the whole document must reach the rows. The model builds rows from the
// layer table, and the view draws the model, so Rebuild() comes before a view whose rows are read.
// Later changes reach the view at IdleRefresh(). The layers, the environment and the profile
// settings are shared by the whole session, which is why the fixture starts and resets it around
// each test.
class ColorBarViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().ColorBarAutoRedraw = 0;
        // Four layers get known names and are made visible, so a test can tell a layer it switched
        // off from one that was off already. Index 2 is named "L3".
        for (int i = 0; i < 4; ++i) {
            GetLayerTable()->GetLayer(i)->SetLyrName(("L" + std::to_string(i + 1)).c_str());
            GetLayerTable()->GetLayer(i)->Visibility = 1;
        }
    }
    void TearDown() override { ResetSession(); }
    // Compares the whole text exactly, so an entry with a mnemonic ampersand or a trailing mark
    // would not be found. The null result for a missing entry is itself used by the tests.
    static QAction* Entry(QMenu* menu, const char* text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == QString::fromLatin1(text))
                return a;
        return nullptr;
    }
    pxtest::TempFolder m_folder{"color-bar-view"};
};

TEST_F(ColorBarViewTest, ACheckClickOnASelectedRowSwitchesTheSelection)
{
    CColorBarModel model;
    model.Rebuild();
    CColorBarView view(model, nullptr);
    view.resize(300, 400);
    view.show();
    // The clicks below use rectangles taken from the laid-out rows, so the view must be on screen
    // with its final size first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_GE(view.topLevelItemCount(), 4);
    EXPECT_EQ(view.headerItem()->text(0), "Lyr");
    EXPECT_EQ(view.headerItem()->text(3), "Name");
    EXPECT_EQ(view.topLevelItem(2)->text(3), "L3");
    view.topLevelItem(1)->setSelected(true);
    view.topLevelItem(2)->setSelected(true);
    // Rows 1 and 2 are selected and only row 2's box is clicked, yet both layers go from 1 to 0.
    // Row 3 is outside the selection and stays at 1.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.CheckRect(2).center());
    EXPECT_EQ(GetLayerTable()->GetLayer(1)->Visibility, 0);
    EXPECT_EQ(GetLayerTable()->GetLayer(2)->Visibility, 0);
    EXPECT_EQ(GetLayerTable()->GetLayer(3)->Visibility, 1);
    EXPECT_EQ(view.topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(view.topLevelItem(1)->isSelected());  // the click keeps the selection
    // A click on an unselected row: only it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.CheckRect(3).center());
    // Row 3 was not selected, so the click switches it alone; layer 1 stays at 0 instead of being
    // switched back on with it.
    EXPECT_EQ(GetLayerTable()->GetLayer(3)->Visibility, 0);
    EXPECT_EQ(GetLayerTable()->GetLayer(1)->Visibility, 0);
}

TEST_F(ColorBarViewTest, ASwatchClickOpensThePickerAndTheMenuActs)
{
    CColorBarModel model;
    model.Rebuild();
    CColorBarView view(model, nullptr);
    view.resize(300, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The answer is queued before the click, because the picker asks the headless port while the
    // click is still being handled.
    HeadlessUiPort().PushColorAnswer(6);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.SwatchRect(2, 2).center());
    EXPECT_EQ(HeadlessUiPort().ColorPicks().size(), 1u);
    EXPECT_EQ(GetLayerTable()->GetLayer(2)->DrawColor, 6u);

    // Row -1 stands for a click beside the rows. There is no layer to make active, so that entry
    // is left out, while entries for the whole list remain.
    QMenu* nowhere = view.MakeMenu(-1);
    EXPECT_EQ(Entry(nowhere, "Set Active"), nullptr);
    ASSERT_NE(Entry(nowhere, "All Off"), nullptr);
    Entry(nowhere, "All Off")->trigger();
    EXPECT_EQ(GetLayerTable()->GetLayer(3)->Visibility, 0);
    EXPECT_EQ(view.topLevelItem(3)->checkState(0), Qt::Unchecked);
    // The test deletes each menu it asked for, after the last use of its entries.
    delete nowhere;

    QMenu* menu = view.MakeMenu(3);
    ASSERT_NE(Entry(menu, "Set Active"), nullptr);
    EXPECT_TRUE(Entry(menu, "Show Unused")->isChecked());
    Entry(menu, "Set Active")->trigger();
    // The expected layer is worked out from the number in the row, less one, because the row's
    // position need not equal the layer's index once rows can be hidden.
    EXPECT_EQ(GetDesignEnv().ActiveLayer, view.topLevelItem(3)->text(0).toInt() - 1);
    EXPECT_EQ(view.topLevelItem(3)->foreground(0).color(), QColor(255, 0, 0));
    Entry(menu, "Show Unused")->trigger();
    EXPECT_EQ(ProfileGetInt("Settings", "ColorBar ShowUnused", 1), 0);
    // With unused layers hidden, the list must hold fewer rows than the table has layers. Only the
    // view shrinks; the table keeps its count.
    EXPECT_LT(view.topLevelItemCount(), GetLayerTable()->GetCount());
    delete menu;
}

TEST_F(ColorBarViewTest, ColumnsGoToTheSettingsAndComeBack)
{
    CColorBarModel model;
    {
        // The first view ends with this block, so the second can learn the layout only from the
        // stored setting.
        CColorBarView view(model, nullptr);
        // moveSection takes visual positions and resizeSection takes the logical column. Both are
        // 3 for the name column here, since nothing has been moved yet; after the move its logical
        // index is still 3 but its visual place is 0.
        view.header()->moveSection(3, 0);
        view.header()->resizeSection(3, 140);
        view.SaveColumns();
    }
    const std::string stored = ProfileGetString("Settings", "ColorBar Columns");
    // The last six characters belong to the last column, the name: its visual position 0, then its
    // width 140, each followed by a blank.
    EXPECT_EQ(stored.substr(stored.size() - 6), "0 140 ");
    CColorBarView again(model, nullptr);
    EXPECT_EQ(again.header()->visualIndex(3), 0);
    EXPECT_EQ(again.header()->sectionSize(3), 140);
    // Saving the restored layout must give the same text again, so repeated sessions do not make
    // the columns drift.
    again.SaveColumns();
    EXPECT_EQ(ProfileGetString("Settings", "ColorBar Columns"), stored);
}

// The rows a bar made now would show, cell by cell, against what the view shows.
void ExpectShowsTheDesign(const CColorBarView& view)
{
    // A second model built from the current layer table is the reference, so the check needs no
    // list of expected rows. A failed count ends only this helper; the calling test goes on.
    CColorBarModel fresh;
    fresh.Rebuild();
    ASSERT_EQ(view.topLevelItemCount(), static_cast<int>(fresh.Rows().size()));
    for (int i = 0; i < view.topLevelItemCount(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const tagCOLORBARROW& want = fresh.Rows()[static_cast<size_t>(i)];
        const QTreeWidgetItem* item = view.topLevelItem(i);
        EXPECT_EQ(item->text(0).toStdString(), want.number);
        EXPECT_EQ(item->text(3).toStdString(), want.label);
        EXPECT_EQ(item->checkState(0), want.checked ? Qt::Checked : Qt::Unchecked);
        // The row's colour holds red in the lowest byte, then green, then blue, so 0x0000FF
        // unpacks to 255, 0, 0, which is red.
        EXPECT_EQ(item->foreground(0).color(),
                  QColor(want.textColor & 0xFF, (want.textColor >> 8) & 0xFF, (want.textColor >> 16) & 0xFF));
        // The icon and swatch colours are compared in the view's own model, since they are not
        // cell texts. The cast is there only to call Model() on a const view; nothing is changed.
        const tagCOLORBARROW& shown = const_cast<CColorBarView&>(view).Model().Rows()[static_cast<size_t>(i)];
        EXPECT_EQ(shown.icon, want.icon);
        EXPECT_EQ(shown.flashColor, want.flashColor);
        EXPECT_EQ(shown.drawColor, want.drawColor);
    }
}

// Two designs of two layers each, alike in which layers have items but not in names, types,
// colours or visibility: only a bar rebuilt for the replacing design shows its rows.
TEST_F(ColorBarViewTest, AReplacedDesignIsShownAfresh)
{
    const std::string gerber = m_folder / "pads.gbr";
    // One round pad of 0.01 inch flashed at the origin. The second file flashes a 0.02 inch pad at
    // X10000, which is 1 inch with four decimals.
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nM02*\n";
    const std::string gerber2 = m_folder / "more.gbr";
    std::ofstream(gerber2) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0200*%\nD10*\nX10000Y0D03*\nM02*\n";
    struct Look {
        const char* names[2];
        int types[2];
        unsigned colors[2];
        int visible[2];
    };
    const Look looks[2] = {{{"TOP", "BOTTOM"}, {LT_TOP, LT_BOTTOM}, {1, 2}, {1, 1}},
                           {{"SILK", "MASK"}, {LT_SILK_TOP, LT_MASK_TOP}, {5, 6}, {1, 0}}};
    std::string designs[2];
    for (int d = 0; d < 2; ++d) {
        // Closing first makes each round start empty: the first file then opens a document and the
        // second is added to it as another layer.
        ASSERT_TRUE(CloseDocument(*GetLayerTable()));
        ASSERT_EQ(OpenDocumentFile(gerber, *GetLayerTable()), DocumentOpen::Opened);
        ASSERT_EQ(OpenDocumentFile(gerber2, *GetLayerTable()), DocumentOpen::AddedLayer);
        for (int i = 0; i < 2; ++i) {
            CLayer* layer = GetLayerTable()->GetLayer(i);
            layer->SetLyrName(looks[d].names[i]);
            layer->Type = looks[d].types[i];
            layer->FlashColor = layer->DrawColor = looks[d].colors[i];
            layer->Visibility = looks[d].visible[i];
        }
        designs[d] = m_folder / ("design" + std::to_string(d) + ".prdx");
        ASSERT_EQ(SaveDesignAs(*GetLayerTable(), designs[d]), DocumentSave::Saved);
    }
    ASSERT_TRUE(CloseDocument(*GetLayerTable()));
    ASSERT_EQ(OpenDocumentFile(designs[0], *GetLayerTable()), DocumentOpen::Opened);
    CColorBarModel model;
    model.Rebuild();
    CColorBarView view(model, nullptr);
    view.IdleRefresh();
    ASSERT_EQ(view.topLevelItem(0)->text(3), "TOP");
    // The second layer active: its row is the red one.
    GetDesignEnv().ActiveLayer = 1;
    // ActiveLayer is written directly, so the bar has to be told of the change before
    // IdleRefresh() can pick it up.
    ColorBarChanged(false);
    view.IdleRefresh();
    {
        SCOPED_TRACE("File > Open");
        ClearDesignChanged();
        // Unlike the loop above, nothing is closed first: the second design takes the place of the
        // one on show. Both use the same two layers, so a check of which layers have items would
        // see no difference.
        ASSERT_EQ(OpenDocumentFile(designs[1], *GetLayerTable()), DocumentOpen::Opened);
        view.IdleRefresh();
        EXPECT_EQ(view.topLevelItem(0)->text(3), "SILK");
        ExpectShowsTheDesign(view);
    }
    // The second layer is made active again so that File > New has something to reset; with layer
    // 0 active the check below would prove nothing.
    GetDesignEnv().ActiveLayer = 1;
    ColorBarChanged(false);
    view.IdleRefresh();
    {
        SCOPED_TRACE("File > New");
        ClearDesignChanged();
        ASSERT_TRUE(NewDocument(*GetLayerTable()));
        view.IdleRefresh();
        ExpectShowsTheDesign(view);
        // As at start-up: the first layer is the active one and the only one shown, not the
        // layer that was active in the design before.
        EXPECT_EQ(GetDesignEnv().ActiveLayer, 0);
        ASSERT_GE(view.topLevelItemCount(), 2);
        EXPECT_EQ(view.topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(view.topLevelItem(1)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(view.topLevelItem(0)->foreground(0).color(), QColor(255, 0, 0));
    }
}

}  // namespace
