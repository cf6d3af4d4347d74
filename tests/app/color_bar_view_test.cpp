// The colour bar's list on the offscreen platform: a click on a check box of one of several
// selected rows switches them all, a swatch click opens the picker, the menu's entries act and
// the column layout goes to "ColorBar Columns" and comes back.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include "QtWidgetsApp.h"
#include "app/ColorBarView.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "shell/ColorBar.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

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
        for (int i = 0; i < 4; ++i) {
            GetLayerTable()->GetLayer(i)->SetLyrName(("L" + std::to_string(i + 1)).c_str());
            GetLayerTable()->GetLayer(i)->Visibility = 1;
        }
    }
    void TearDown() override { ResetSession(); }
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_GE(view.topLevelItemCount(), 4);
    EXPECT_EQ(view.headerItem()->text(0), "Lyr");
    EXPECT_EQ(view.headerItem()->text(3), "Name");
    EXPECT_EQ(view.topLevelItem(2)->text(3), "L3");
    view.topLevelItem(1)->setSelected(true);
    view.topLevelItem(2)->setSelected(true);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.CheckRect(2).center());
    EXPECT_EQ(GetLayerTable()->GetLayer(1)->Visibility, 0);
    EXPECT_EQ(GetLayerTable()->GetLayer(2)->Visibility, 0);
    EXPECT_EQ(GetLayerTable()->GetLayer(3)->Visibility, 1);
    EXPECT_EQ(view.topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(view.topLevelItem(1)->isSelected());  // the click keeps the selection
    // A click on an unselected row: only it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.CheckRect(3).center());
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
    HeadlessUiPort().PushColorAnswer(6);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.SwatchRect(2, 2).center());
    EXPECT_EQ(HeadlessUiPort().ColorPicks().size(), 1u);
    EXPECT_EQ(GetLayerTable()->GetLayer(2)->DrawColor, 6u);

    QMenu* nowhere = view.MakeMenu(-1);
    EXPECT_EQ(Entry(nowhere, "Set Active"), nullptr);
    ASSERT_NE(Entry(nowhere, "All Off"), nullptr);
    Entry(nowhere, "All Off")->trigger();
    EXPECT_EQ(GetLayerTable()->GetLayer(3)->Visibility, 0);
    EXPECT_EQ(view.topLevelItem(3)->checkState(0), Qt::Unchecked);
    delete nowhere;

    QMenu* menu = view.MakeMenu(3);
    ASSERT_NE(Entry(menu, "Set Active"), nullptr);
    EXPECT_TRUE(Entry(menu, "Show Unused")->isChecked());
    Entry(menu, "Set Active")->trigger();
    EXPECT_EQ(GetDesignEnv().ActiveLayer, view.topLevelItem(3)->text(0).toInt() - 1);
    EXPECT_EQ(view.topLevelItem(3)->foreground(0).color(), QColor(255, 0, 0));
    Entry(menu, "Show Unused")->trigger();
    EXPECT_EQ(ProfileGetInt("Settings", "ColorBar ShowUnused", 1), 0);
    EXPECT_LT(view.topLevelItemCount(), GetLayerTable()->GetCount());
    delete menu;
}

TEST_F(ColorBarViewTest, ColumnsGoToTheSettingsAndComeBack)
{
    CColorBarModel model;
    {
        CColorBarView view(model, nullptr);
        view.header()->moveSection(3, 0);
        view.header()->resizeSection(3, 140);
        view.SaveColumns();
    }
    const std::string stored = ProfileGetString("Settings", "ColorBar Columns");
    EXPECT_EQ(stored.substr(stored.size() - 6), "0 140 ");
    CColorBarView again(model, nullptr);
    EXPECT_EQ(again.header()->visualIndex(3), 0);
    EXPECT_EQ(again.header()->sectionSize(3), 140);
    again.SaveColumns();
    EXPECT_EQ(ProfileGetString("Settings", "ColorBar Columns"), stored);
}

}  // namespace
