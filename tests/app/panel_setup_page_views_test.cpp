// The windows of the advanced panel set-up's pages on the offscreen platform: the settings trees
// edit through their cells, refused values leave the cells as they were, the robber bar and
// venting controls follow their pages, and the layer set window's drops move layers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/PanelSetupPageViews.h"
#include "app/PanelSetupWindow.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelImagePages.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelLayerSetDlg.h"
#include "panel/PanelRobberBarPage.h"
#include "panel/PanelSetupDlg.h"
#include "panel/PanelVentThievPage.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/PanelSetupPages.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Works the views of the advanced panel set-up's pages as a user would and checks the panel data
// behind them. The fixture builds a design of three layers and a working panel with one image and
// one layer set, then a CPanelSetupDlg over both. Most tests open a page through that model, make
// its view with MakePanelSetupPageView, find controls by object name and compare Image() or
// Outer() with what the controls show. The layer set tests put their own model and window over the
// same sets. Objects are built from the design upwards and released in the opposite order.
class PanelSetupPageViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The current port is kept before it is replaced, so TearDown can put it back for later
        // tests.
        m_ports.Keep(DesignLayers, SetDesignLayers);
        SetDesignLayers(&LayerTableDesignLayers());
        // Typed lengths are read as inches from here on, at 2540000 units each: "0.5" becomes
        // 1270000.
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().ViewMetric = 0;
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        const int types[] = {LT_TOP, LT_SILK_TOP, LT_BOTTOM};
        const char* names[] = {"Top", "Silk Top", "Bottom"};
        // The layer windows number layers from one, so index 0 is listed as "1 Top" and index 2 as
        // "3 Bottom".
        for (int i = 0; i < 3; ++i) {
            m_design->GetLayer(i)->Type = types[i];
            m_design->GetLayer(i)->SetLyrName(names[i]);
            m_design->GetLayer(i)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
        }
        m_working = std::make_unique<CPanelData>(m_design.get());
        m_working->images = std::make_unique<CPanelImageList>();
        auto image = std::make_unique<CPanelImage>();
        image->FileName = "board.pxd";
        image->Selected = true;
        // With this type the copies cells can be edited, while the justification cells show "N/A".
        image->Layout.Type = LAYOUT_NUM_COPIES;
        m_working->images->push_back(std::move(image));
        m_working->layerSets = std::make_unique<CPanelLyrSetList>();
        CPanelLyrSet& set = m_working->layerSets->Append(std::make_unique<CPanelLyrSet>("Outer"));
        // Top starts inside the set, so the layer set window does not list it among the free
        // layers.
        set.AddLayer(0);
        m_working->layerSets->SetCurrent(&set);
        m_setup = std::make_unique<CPanelSetupDlg>(*m_working, *m_design);
    }
    void TearDown() override
    {
        // The set-up model refers to the working data and the design, and the working data was
        // built on the design, so they go in this order.
        m_setup.reset();
        m_working.reset();
        m_design.reset();
        ResetSession();
        m_ports.Restore();
        HeadlessUiPort().Clear();
    }

    template <class Page>
    Page& Open()
    {
        return pxtest::OpenOnlyPage<Page>(*m_setup);
    }
    static std::vector<std::string> Shown() { return pxtest::TakeShownTexts(); }
    CPanelImage& Image() { return *m_working->images->front(); }
    // Looked up by position, not by what is current, so it still means "Outer" after a test
    // appends another set and selects it.
    CPanelLyrSet& Outer() { return *m_working->layerSets->GetAt(0); }

    pxtest::TempFolder m_folder{"panel-setup-page-views"};
    // Declared before m_design, which is given its address, so it is destroyed after it.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_design;
    std::unique_ptr<CPanelData> m_working;
    std::unique_ptr<CPanelSetupDlg> m_setup;
    pxtest::CKeptPorts m_ports;
};

TEST_F(PanelSetupPageViewsTest, LayoutTreeEditsThroughItsCells)
{
    auto& page = Open<CPanelLayoutPage>();
    std::unique_ptr<QWidget> view(MakePanelSetupPageView(page, nullptr));
    ASSERT_TRUE(view);
    // Found by name first and cast afterwards, so a missing widget and one of the wrong class both
    // end as null.
    auto* tree = dynamic_cast<CSettingsTree*>(view->findChild<QWidget*>("settingsTree"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Item(CPanelLayoutPage::kCopiesX)->text(0), "X (Col)");
    tree->ClickValue(CPanelLayoutPage::kCopiesX);
    ASSERT_TRUE(tree->EditOpen());
    // The count is cut to a whole number, 2, but the cell goes on showing the text as typed.
    tree->TypeAndCommit("2.9");
    EXPECT_EQ(Image().Layout.CopiesX, 2);
    EXPECT_EQ(tree->Item(CPanelLayoutPage::kCopiesX)->text(1), "2.9");
    EXPECT_EQ(tree->Item(CPanelLayoutPage::kHorizontal)->text(1), "N/A");
    // Nothing opens on a justification the layout does not use.
    tree->ClickValue(CPanelLayoutPage::kHorizontal);
    EXPECT_FALSE(tree->EditOpen());
    tree->ClickValue(CPanelLayoutPage::kLeft);
    tree->TypeAndCommit("-1");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Negative values not allowed."});
    // The refused text is gone, and the cell again shows the stored margin in formatted form.
    EXPECT_EQ(tree->Item(CPanelLayoutPage::kLeft)->text(1), QString::fromStdString(FormatCoord(Image().Layout.LeftMargin)));
    // The radio picture chooses the layout type.
    tree->ClickPicture(CPanelLayoutPage::kExact);
    EXPECT_EQ(Image().Layout.Type, LAYOUT_OFFSET);
    EXPECT_TRUE(tree->Item(CPanelLayoutPage::kExact)->isExpanded());
    EXPECT_FALSE(tree->Item(CPanelLayoutPage::kNumCopies)->isExpanded());
    // Escape while typing keeps the old value; Enter or leaving the box applies it, and so does
    // switching away from the page.
    const int top = Image().Layout.TopMargin;
    // Opens the cell's editor and fills in the text without committing it, so each caller can end
    // the edit in its own way. Returns null if no editor opened.
    auto typeInto = [&](const char* text) {
        tree->ClickValue(CPanelLayoutPage::kTop);
        QLineEdit* edit = tree->Editor();
        // An ASSERT cannot be used here: it returns no value, and this lambda returns a pointer.
        EXPECT_NE(edit, nullptr);
        if (edit)
            edit->setText(text);
        return edit;
    };
    QLineEdit* edit = typeInto("3");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the editor, so the test does not depend on which widget has the focus.
    QApplication::sendEvent(edit, &escape);
    EXPECT_FALSE(tree->EditOpen());
    EXPECT_EQ(Image().Layout.TopMargin, top);
    edit = typeInto("3");
    // Qt emits this signal on Enter and when the box loses focus; emitting it by hand covers both.
    emit edit->editingFinished();
    EXPECT_FALSE(tree->EditOpen());
    EXPECT_EQ(Image().Layout.TopMargin, 3 * 2540000);
    // The view must be visible first, because hiding a widget that was never shown sends no hide
    // event and the edit would stay open.
    view->show();
    typeInto("4");
    view->hide();
    EXPECT_FALSE(tree->EditOpen());
    EXPECT_EQ(Image().Layout.TopMargin, 4 * 2540000);
}

TEST_F(PanelSetupPageViewsTest, RobberBarControlsFollowThePage)
{
    auto& page = Open<CPanelRobberBarPage>();
    std::unique_ptr<QWidget> view(MakePanelSetupPageView(page, nullptr));
    ASSERT_TRUE(view);
    auto* data = view->findChild<QLineEdit*>("dataClearance");
    ASSERT_NE(data, nullptr);
    data->setText("-1");
    emit data->editingFinished();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Robber bar clearance is invalid, restored to original value."});
    // The set kept its clearance, and the edit is filled from it again.
    EXPECT_EQ(data->text(), QString::fromStdString(FormatCoord(Outer().rbClearances.data)));
    auto* width = view->findChild<QLineEdit*>("width");
    // Zero is a valid width and is stored, unlike the negative clearance above.
    width->setText("0");
    emit width->editingFinished();
    EXPECT_EQ(Outer().rbWidth, 0);
    auto* top = view->findChild<QCheckBox*>("top");
    ASSERT_NE(top, nullptr);
    // The fixture does not set this value, so the test only asks that a click turns it round.
    const bool before = Outer().top;
    top->click();
    EXPECT_EQ(Outer().top, !before);
    EXPECT_EQ(view->findChild<QComboBox*>("layerSets")->currentText(), "Outer");
}

TEST_F(PanelSetupPageViewsTest, VentingTreeAndButtonsFollowThePattern)
{
    // Set before the view is made, because the save button's state is checked straight after
    // construction.
    Outer().SetPatternType(kPatternDot);
    auto& page = Open<CPanelVentThievPage>();
    std::unique_ptr<QWidget> view(MakePanelSetupPageView(page, nullptr));
    ASSERT_TRUE(view);
    auto* tree = dynamic_cast<CSettingsTree*>(view->findChild<QWidget*>("settingsTree"));
    ASSERT_NE(tree, nullptr);
    auto* save = view->findChild<QPushButton*>("savePattern");
    EXPECT_TRUE(save->isEnabled());
    // Without a pattern there is nothing to save, yet the preview can still be regenerated.
    tree->ClickPicture(CPanelVentThievPage::kNone);
    EXPECT_EQ(Outer().GetPatternType(), kPatternNone);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(view->findChild<QPushButton*>("regenPreview")->isEnabled());
    tree->ClickValue(CPanelVentThievPage::kHatchBorder);
    tree->TypeAndCommit("-1");
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"Border size must be greater than or equal to zero (zero is no border)."});
    tree->ClickValue(CPanelVentThievPage::kDotMeasure);
    ASSERT_TRUE(tree->EditOpen());
    // The first choice in the list is "Edges", which the set stores as measureToEdge being true.
    tree->Choose(0);
    EXPECT_TRUE(Outer().dot.measureToEdge);
    EXPECT_EQ(tree->Item(CPanelVentThievPage::kDotMeasure)->text(1), "Edges");
    // No Plane Neg layer in the set: the box and its edit are off.
    EXPECT_FALSE(view->findChild<QCheckBox*>("negPlaneBox")->isEnabled());
}

// The rows both layer set pages have: the clearance edits, the defaults buttons and the
// "Layer Set:" drop list reach the page and show its answer.
TEST_F(PanelSetupPageViewsTest, LayerSetPagesShareTheirEditsDefaultsAndSetList)
{
    // Becomes entry 1 of the drop list. The list owns the set by pointer, so the reference stays
    // good.
    CPanelLyrSet& inner = m_working->layerSets->Append(std::make_unique<CPanelLyrSet>("Inner"));
    // Both pages go through the same steps. The member pointer picks which clearances of the set a
    // page edits, and entry is the settings key its defaults are saved under.
    const struct {
        bool robberBars;
        const char* entry;
        tagPATTERNCLEARANCES CPanelLyrSet::*clearances;
    } cases[] = {
        {true, "RB DataClearance", &CPanelLyrSet::rbClearances},
        {false, "VT Data Clearance", &CPanelLyrSet::clearances},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The pass before ends with Inner current and its clearance changed, so both are set again
        // for each page.
        m_working->layerSets->SetCurrent(&Outer());
        (inner.*c.clearances).data = 1000;
        // The two page types differ, so each branch is cast to the shared base to give the
        // conditional one type.
        CTabDialog& page = c.robberBars ? static_cast<CTabDialog&>(Open<CPanelRobberBarPage>())
                                        : static_cast<CTabDialog&>(Open<CPanelVentThievPage>());
        std::unique_ptr<QWidget> view(MakePanelSetupPageView(page, nullptr));
        ASSERT_TRUE(view);
        auto* data = view->findChild<QLineEdit*>("dataClearance");
        auto* sets = view->findChild<QComboBox*>("layerSets");
        ASSERT_TRUE(data && sets);
        data->setText("0.5");
        emit data->editingFinished();
        EXPECT_EQ((Outer().*c.clearances).data, 1270000);
        EXPECT_EQ(data->text(), QString::fromStdString(FormatCoord(1270000)));
        view->findChild<QPushButton*>("saveDefaults")->click();
        // The fallback is 0, so an entry that was never written fails the check.
        EXPECT_EQ(AppSettings().GetInt("Advanced Panel", c.entry, 0), 1270000);
        // Qt emits activated only for a choice by the user, so setCurrentIndex would not reach the
        // page this way.
        emit sets->activated(1);
        EXPECT_EQ(m_working->layerSets->GetCurrent(), &inner);
        EXPECT_EQ(data->text(), QString::fromStdString(FormatCoord(1000)));
        view->findChild<QPushButton*>("loadDefaults")->click();
        // Inner held 1000 and now takes the value saved from Outer, so defaults carry over from
        // one set to another.
        EXPECT_EQ((inner.*c.clearances).data, 1270000);
        EXPECT_EQ(data->text(), QString::fromStdString(FormatCoord(1270000)));
        // No layer set window here: it counts as cancelled and the page stays as it was.
        view->findChild<QPushButton*>("defineSets")->click();
        EXPECT_EQ(m_working->layerSets->GetCurrent(), &inner);
        EXPECT_EQ(sets->currentText(), "Inner");
        EXPECT_TRUE(Shown().empty());
    }
}

// The Image and Layout pages show the same image list; a line chosen there makes its image current.
TEST_F(PanelSetupPageViewsTest, ImageAndLayoutListsChooseTheirImage)
{
    auto second = std::make_unique<CPanelImage>();
    second->FileName = "panel.pxd";
    second->Layout.Type = LAYOUT_NUM_COPIES;
    m_working->images->push_back(std::move(second));
    CPanelImage& first = Image();
    CPanelImage& other = *m_working->images->back();
    for (const bool imagePage : {true, false}) {
        SCOPED_TRACE(imagePage ? "Image" : "Layout");
        // The pass before left the second image selected, so the first is made current again
        // before the view is built.
        first.Selected = true;
        other.Selected = false;
        CTabDialog& page = imagePage ? static_cast<CTabDialog&>(Open<CPanelImagePage>())
                                     : static_cast<CTabDialog&>(Open<CPanelLayoutPage>());
        std::unique_ptr<QWidget> view(MakePanelSetupPageView(page, nullptr));
        ASSERT_TRUE(view);
        auto* list = view->findChild<QListWidget*>("images");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), "panel.pxd");
        EXPECT_EQ(list->currentRow(), 0);
        // Changing the current row is enough to tell the page, and the selection moves: the old
        // image must lose its mark as the new one gains it.
        list->setCurrentRow(1);
        EXPECT_TRUE(other.Selected);
        EXPECT_FALSE(first.Selected);
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_TRUE(Shown().empty());
    }
}

// Follows one window through drops, a cancel and an OK. The drops change only the model, and the
// panel's own set is not written until accept().
TEST_F(PanelSetupPageViewsTest, LayerSetWindowDropsMoveLayers)
{
    CPanelLyrSetDlg model(*m_working->layerSets, *m_design);
    model.OnInitDialog();
    CPanelLayerSetWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Panel Layer Set Setup");
    ASSERT_EQ(window.Sets().topLevelItemCount(), 1);
    QTreeWidgetItem* outer = window.Sets().topLevelItem(0);
    EXPECT_EQ(outer->text(0), "Outer");
    ASSERT_EQ(outer->childCount(), 1);
    // Rows are looked up by text each time, since they shift as layers leave and rejoin the list.
    // Returns -1 when the layer is not listed.
    auto rowOf = [&](const QString& text) {
        for (int i = 0; i < window.Layers().topLevelItemCount(); ++i)
            if (window.Layers().topLevelItem(i)->text(0) == text)
                return i;
        return -1;
    };
    EXPECT_EQ(rowOf("1 Top"), -1);
    const int bottom = rowOf("3 Bottom");
    ASSERT_GE(bottom, 0);
    EXPECT_EQ(window.Layers().topLevelItem(bottom)->text(1), "Bottom");
    // On empty tree space nothing happens; on the set's name the layer goes last.
    window.DropRowOnTree(bottom, nullptr);
    EXPECT_EQ(window.Sets().topLevelItem(0)->childCount(), 1);
    // The set's item is fetched again for each drop, so the test holds even if the tree is rebuilt
    // in between.
    window.DropRowOnTree(bottom, window.Sets().topLevelItem(0));
    EXPECT_EQ(window.Sets().topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(rowOf("3 Bottom"), -1);
    // The first child is Top, the layer the set began with; dropping it on the list takes it out
    // of the set.
    window.DropLayerOnList(window.Sets().topLevelItem(0)->child(0));
    EXPECT_GE(rowOf("1 Top"), 0);
    window.reject();
    // After the cancel the panel's set still holds only Top, although the model has Bottom in it
    // and Top out.
    EXPECT_EQ(Outer().Layers(), std::vector<int>{0});
    window.DropRowOnTree(rowOf("2 Silk Top"), window.Sets().topLevelItem(0));
    window.accept();
    // The model kept its state through reject(), so Bottom (2) from before it and Silk Top (1)
    // from after it are both stored. They come out in ascending order, though Bottom was dropped
    // first.
    EXPECT_EQ(Outer().Layers(), (std::vector<int>{1, 2}));
}

TEST_F(PanelSetupPageViewsTest, ALayerDroppedOnASetNameByTheMouseJoinsIt)
{
    CPanelLyrSetDlg model(*m_working->layerSets, *m_design);
    model.OnInitDialog();
    CPanelLayerSetWindow window(model, nullptr);
    // The window is shown so that the tree is laid out and the item has a real rectangle to aim
    // at.
    window.show();
    QTreeWidget& sets = window.Sets();
    QTreeWidgetItem* outer = sets.topLevelItem(0);
    const QPoint at = sets.visualItemRect(outer).center();
    int bottom = -1;
    for (int i = 0; i < window.Layers().topLevelItemCount(); ++i)
        if (window.Layers().topLevelItem(i)->text(0) == "3 Bottom")
            bottom = i;
    ASSERT_GE(bottom, 0);
    // Plays the end of a drag: an enter event, then the drop, both sent to the viewport, where
    // Qt's item views take them. sendEvent returns after delivery, so the local mime data lives
    // long enough.
    auto drop = [&](const QByteArray& what, const QPoint& where) {
        QMimeData mime;
        mime.setData("application/x-pradelix-panel-layer-set-item", what);
        QDragEnterEvent enter(where, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sets.viewport(), &enter);
        QDropEvent event(QPointF(where), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sets.viewport(), &event);
    };
    // Below the last item there is no target.
    drop("row:" + QByteArray::number(bottom), QPoint(at.x(), sets.viewport()->height() - 2));
    EXPECT_EQ(sets.topLevelItem(0)->childCount(), 1);
    drop("row:" + QByteArray::number(bottom), at);
    // An ASSERT, because the next line reads the second child and would go through a null pointer
    // without it.
    ASSERT_EQ(sets.topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(sets.topLevelItem(0)->child(1)->text(0), "3 Bottom");
    window.reject();
}

TEST_F(PanelSetupPageViewsTest, ImagePageAnchorBoxChoosesLowerLeft)
{
    auto& page = Open<CPanelImagePage>();
    std::unique_ptr<QWidget> view(MakePanelSetupPageView(page, nullptr));
    ASSERT_TRUE(view);
    auto* anchor = view->findChild<QCheckBox*>("anchor");
    ASSERT_NE(anchor, nullptr);
    // The corner button is off until the anchor box is ticked.
    EXPECT_FALSE(view->findChild<QWidget*>("anchor1")->isEnabled());
    anchor->click();
    // Ticking the box does not leave the anchor open: it chooses the lower left at once, and the
    // matching button shows it.
    EXPECT_EQ(Image().Anchor, ANCHOR_LOWER_LEFT);
    auto* lowerLeft = view->findChild<QAbstractButton*>("anchor1");
    EXPECT_TRUE(lowerLeft->isChecked());
    EXPECT_TRUE(lowerLeft->isEnabled());
}

TEST_F(PanelSetupPageViewsTest, TheSetupWindowShowsEveryPage)
{
    // Run before the window is built, which then shows the pages of this model.
    m_setup->OnInitDialog();
    CPanelSetupWindow window(*m_setup, nullptr);
    ASSERT_EQ(window.Tabs().count(), 6);
    // Qt reads a single ampersand in a tab's text as a shortcut mark, so a visible one is written
    // twice.
    const char* texts[] = {"Panel", "Image", "Layout", "Optimize", "Robber Bars", "Venting && Thieving"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window.Tabs().tabText(i), texts[i]);
    // One control from each of three pages shows that the tabs hold the views their texts promise,
    // and not just the right titles.
    EXPECT_NE(window.Tabs().widget(1)->findChild<QCheckBox*>("anchor"), nullptr);
    EXPECT_NE(window.Tabs().widget(4)->findChild<QLineEdit*>("width"), nullptr);
    EXPECT_NE(window.Tabs().widget(5)->findChild<QPushButton*>("regenPreview"), nullptr);
    // The venting page's dots offer the pattern preview while it is shown; another tab takes it
    // back.
    Outer().SetPatternType(kPatternDot);
    // Moving to the tab is what makes the offer, so the dot pattern has to be set before it.
    window.Tabs().setCurrentIndex(5);
    EXPECT_TRUE(m_setup->PatternPreviewOffered());
    window.Tabs().setCurrentIndex(4);
    EXPECT_FALSE(m_setup->PatternPreviewOffered());
    window.reject();
}

}  // namespace
