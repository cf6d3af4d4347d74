// The "Mill Path Tab Setup" window over its model (the tree, editing in place, the buttons, OK),
// and the "Optimize NC Layer" window with its "Advanced NC Optimization" window, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <set>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "app/ExportNcWindow.h"
#include "app/MillTabWindow.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "fab/Anneal.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "nc/MillTabDialog.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/NcGroupOrder.h"
#include "nc/NcOptimizeDialog.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"

namespace {

// Searches all descendants of the window, not just direct children, and returns the first W whose
// text equals the given one exactly. The match is case-sensitive and includes dots, so "Load
// Tabs..." needs its three. The result is null when nothing matches, so callers check it before
// use. W must be a widget class with a text() method.
template <class W>
W* Titled(QWidget& window, const char* text)
{
    for (W* w : window.findChildren<W*>())
        if (w->text() == text)
            return w;
    return nullptr;
}

// Gives each test its own layer table and tool library, held by the fixture, with one NC layer at
// index 2 and one stitched tab named "Perf". The program-wide ports point at fixture members while
// a test runs, so they have to be put back before those members are destroyed.
class MillTabWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // Both ports are handed to m_ports before they are replaced. The other way round, Restore
        // would put back the test's own values, and the tool port would be left pointing at a
        // destroyed m_library.
        m_ports.Keep(DesignLayers, SetDesignLayers);
        m_ports.Keep(NcTools, SetNcTools);
        SetDesignLayers(&LayerTableDesignLayers());
        SetNcTools(&m_library);
        m_design.Reset(0);
        m_design.InitAllLayers(false);
        for (int i = 0; i < m_design.GetCount(); ++i)
            m_design.GetLayer(i)->Visibility = 1;
        // Layers are counted from 0 in the model and from 1 in the windows, so this one appears as
        // "3" in the layer fields below.
        m_design.GetLayer(2)->Type = LT_NC;
        auto tab = std::make_unique<CMillTab>(TAB_STITCHED_BREAK);
        tab->Name = StringId("Perf");
        // The table takes over the tab here and the local pointer is empty afterwards, so the name
        // has to be set before this line.
        m_design.AddMillTab(std::move(tab));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // Answers left in the queue and recorded messages belong to one test. Clearing them at
        // both ends keeps a leftover answer from being used up by the next test's first question.
        HeadlessUiPort().Clear();
        ResetSession();
        m_ports.Restore();
    }
    // Looks among the children of the first definition alone, by the label in column 0, and gives
    // null for an empty tree or an unknown label. Call it again after a choice that rebuilds the
    // rows, because an item pointer fetched earlier may no longer be valid.
    QTreeWidgetItem* Row(QTreeWidget& tree, const char* label) const
    {
        QTreeWidgetItem* top = tree.topLevelItem(0);
        for (int i = 0; top && i < top->childCount(); ++i)
            if (top->child(i)->text(0) == label)
                return top->child(i);
        return nullptr;
    }

    pxtest::TempFolder m_folder{"milltabwindow"};
    CNcToolLibrary m_library;
    pxtest::CKeptPorts m_ports;
    CApertureList m_apertures{false};
    // Holds a pointer to m_apertures, so it must stay declared after it: members are destroyed in
    // reverse order, and the table goes first.
    CLayerTable m_design{&m_apertures};
};

TEST_F(MillTabWindowTest, TreeShowsTheDefinitionsAndEditsInPlace)
{
    CMillTabDialog model(m_design);
    CMillTabWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Mill Path Tab Setup");
    for (const char* b : {"Add Tab", "Delete Tab", "Load Tabs...", "Save Tabs...", "OK", "Cancel"})
        EXPECT_NE(Titled<QPushButton>(window, b), nullptr) << b;
    QTreeWidget& tree = window.Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Perf");
    // Kept as an image of the stitched kind, to be compared with the icon drawn after the type has
    // changed.
    const QImage stitched = tree.topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
    EXPECT_FALSE(stitched.isNull());
    // The number of rows depends on the kind: seven for a stitched break here, three once the type
    // is a plain break.
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 7);
    QTreeWidgetItem* type = Row(tree, "Type");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->text(1), "Stitched Break");

    // The type list: a choice applies and rebuilds the rows.
    window.ClickValue(type);
    // The editor is a widget placed in the value column. The cast gives null if the click opened
    // nothing or another kind of editor, so the check after it covers both.
    auto* list = qobject_cast<QComboBox*>(tree.itemWidget(type, 1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 5);
    // The type constant doubles as the list index, so the order of the list must follow the values
    // of the constants. Setting the index from code does not raise activated, which Qt keeps for
    // choices made by the user, so the signal is sent by hand.
    list->setCurrentIndex(TAB_BREAK);
    emit list->activated(TAB_BREAK);
    EXPECT_EQ(model.Tabs()[0]->Type, TAB_BREAK);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 3);
    // The kind's icon follows: a plain break has no perforation holes.
    EXPECT_NE(tree.topLevelItem(0)->icon(0).pixmap(16, 16).toImage(), stitched);

    // "<Edit>" on the size opens an edit box; finishing it stores a fixed size.
    QTreeWidgetItem* size = Row(tree, "Size");
    ASSERT_NE(size, nullptr);
    window.ClickValue(size);
    list = qobject_cast<QComboBox*>(tree.itemWidget(size, 1));
    ASSERT_NE(list, nullptr);
    // Entry 1 replaces the list with an edit box in the same cell, which is why the next lookup
    // uses the same item and column but expects a QLineEdit.
    emit list->activated(1);
    auto* edit = qobject_cast<QLineEdit*>(tree.itemWidget(size, 1));
    ASSERT_NE(edit, nullptr);
    edit->setText("0.25");
    // setText does not raise editingFinished; Qt sends it on Enter or when the focus leaves.
    // Without this line the typed size would stay in the box.
    emit edit->editingFinished();
    EXPECT_TRUE(model.Tabs()[0]->SizeFixed);
    // The expected size goes through the program's own conversion from inches, so the check does
    // not depend on how many database units make an inch.
    EXPECT_EQ(model.Tabs()[0]->Size, ToDbUnits(0.25, false, kUnitInch));
    EXPECT_TRUE(Row(tree, "Size")->text(1).startsWith("Fixed: "));
}

TEST_F(MillTabWindowTest, AddDeleteAndOk)
{
    CMillTabDialog model(m_design);
    CMillTabWindow window(model, nullptr);
    // The click below runs its handler before it returns, so the name it asks for must already be
    // in the queue. The same holds for the Yes pushed before the delete.
    HeadlessUiPort().PushStringAnswer(std::string("Second"));
    window.AddButton().click();
    ASSERT_EQ(window.Tree().topLevelItemCount(), 2);
    EXPECT_EQ(window.Tree().topLevelItem(1)->text(0), "Second");
    // Delete works on the current item. With "Perf" in row 0 made current, "Second" is the one
    // left, and it moves up to row 0.
    window.Tree().setCurrentItem(window.Tree().topLevelItem(0));
    HeadlessUiPort().PushAnswer(IdYes);
    window.DeleteButton().click();
    ASSERT_EQ(window.Tree().topLevelItemCount(), 1);
    EXPECT_EQ(window.Tree().topLevelItem(0)->text(0), "Second");
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The design is looked at after OK: it started with "Perf" alone and must now hold "Second"
    // alone, so both the addition and the deletion have reached it.
    ASSERT_EQ(m_design.MillTabs().size(), 1u);
    EXPECT_EQ(m_design.FindMillTab(StringId("Perf")), nullptr);
    EXPECT_NE(m_design.FindMillTab(StringId("Second")), nullptr);
}

TEST_F(MillTabWindowTest, OptimizeWindowsShowTheirModels)
{
    tagNC_INFO settings;
    settings.Layer = 2;
    COptimizeDialog model(m_design, settings);
    CQtWindowDialogs dialogs(nullptr);
    // Set inside the innermost callback and checked at the end. Without it the test could pass
    // although the annealing window never came up.
    bool checked = false;
    // ShowOptimizeNC does not return until its window closes, so everything done to the window has
    // to be arranged beforehand. Capturing locals by reference works because they outlive that
    // call.
    pxtest::WhenModal([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Optimize NC Layer");
        auto* layer = w->findChild<QLineEdit*>();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->text(), "3");
        QRadioButton* advanced = Titled<QRadioButton>(*w, "Advanced");
        ASSERT_NE(advanced, nullptr);
        QPushButton* setup = Titled<QPushButton>(*w, "Advanced Sort Setup...");
        ASSERT_NE(setup, nullptr);
        advanced->setChecked(true);
        // The model follows the radio button at once, without OK, and the same change switches the
        // setup button on.
        EXPECT_EQ(model.SortType(), COptimizeDialog::kNcSortAdvancedValue);
        EXPECT_TRUE(setup->isEnabled());
        // The annealing window: the slider moves the level; Cancel leaves the dialog.
        pxtest::WhenModal([&](QWidget* anneal) {
            EXPECT_EQ(anneal->windowTitle(), Annealdlg::kCaption);
            auto* slider = anneal->findChild<QSlider*>();
            ASSERT_NE(slider, nullptr);
            slider->setValue(60);
            checked = true;
            static_cast<QDialog*>(anneal)->reject();
            // Closing the annealing window leaves the optimize window still up. This further
            // callback rejects it, which lets ShowOptimizeNC return, with false.
            pxtest::WhenModal([](QWidget* again) { static_cast<QDialog*>(again)->reject(); });
        });
        setup->click();
    });
    EXPECT_FALSE(dialogs.ShowOptimizeNC(model));
    EXPECT_TRUE(checked);
}

TEST_F(MillTabWindowTest, OptimizeWindowOkStoresTheSettings)
{
    tagNC_INFO settings;
    settings.Layer = 2;
    COptimizeDialog model(m_design, settings);
    CQtWindowDialogs dialogs(nullptr);
    pxtest::WhenModal([&](QWidget* w) {
        QRadioButton* wander = Titled<QRadioButton>(*w, "Wander");
        ASSERT_NE(wander, nullptr);
        wander->setChecked(true);
        static_cast<QDialog*>(w)->accept();
    });
    EXPECT_TRUE(dialogs.ShowOptimizeNC(model));
    // The choice is read from the model after the window has gone: "Wander" is sort type 2.
    EXPECT_EQ(model.SortType(), 2);
}

TEST_F(MillTabWindowTest, OrderItemsWindowShowsTheLabelsAndOkStoresTheSettings)
{
    tagNC_INFO settings;
    settings.OrderLayer = 0;  // no NC layer: the first NC layer is shown
    settings.OrderStartingMethod = COrderItemsDialog::kGroupNumber;
    settings.OrderStartingSequence = 12;
    COrderItemsDialog model(m_design, settings);
    CQtWindowDialogs dialogs(nullptr);
    bool checked = false;
    pxtest::WhenModal([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Set NC Group Order");
        auto* layer = w->findChild<QLineEdit*>(QStringLiteral("layer"));
        ASSERT_NE(layer, nullptr);
        // The settings ask for index 0, which is not an NC layer, so the window falls back to
        // index 2 and shows it as 3.
        EXPECT_EQ(layer->text(), "3");
        QRadioButton* last = Titled<QRadioButton>(*w, "Make Initial Selection Last");
        QCheckBox* merge = Titled<QCheckBox>(*w, "Mark Items as Merge Data");
        ASSERT_NE(last, nullptr);
        ASSERT_NE(merge, nullptr);
        last->setChecked(true);
        merge->setChecked(true);
        // An empty layer: "(%d)" of the extreme integers moved by one.
        bool labels = false;
        // The label is found by its text, taken from the model, so the test checks that the window
        // shows what the model computes without repeating the numbers.
        for (QLabel* l : w->findChildren<QLabel*>())
            labels = labels || l->text() == QString::fromStdString(model.LastLabel());
        EXPECT_TRUE(labels);
        checked = true;
        static_cast<QDialog*>(w)->accept();
    });
    EXPECT_TRUE(dialogs.ShowOrderNcItems(model, settings));
    EXPECT_TRUE(checked);
    // OK writes back the layer that was shown, not the one asked for: the 0 set above has become
    // 2. The starting method has likewise changed from the group number to the selection-last
    // choice.
    EXPECT_EQ(settings.OrderLayer, 2);
    EXPECT_EQ(settings.OrderStartingMethod, COrderItemsDialog::kSelectionLast);
    EXPECT_EQ(settings.OrderMergeData, 1);

    // OK on a layer that is no NC layer keeps the window open with the warning.
    pxtest::WhenModal([&](QWidget* w) {
        // Typed "1" means index 0. OK is refused, so the window is still visible after accept, and
        // the reject that follows is needed to end the modal call.
        w->findChild<QLineEdit*>(QStringLiteral("layer"))->setText("1");
        static_cast<QDialog*>(w)->accept();
        EXPECT_TRUE(w->isVisible());
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_FALSE(dialogs.ShowOrderNcItems(model, settings));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Order layer must have a layer type of \"NC\".");
}

TEST_F(MillTabWindowTest, ThePreviewDrawsTheSelectedDefinition)
{
    // These two ports are replaced for this test alone, yet they go into the same m_ports, so the
    // shared TearDown restores them too.
    m_ports.Keep(MillRouts, SetMillRouts);
    m_ports.Keep(NcItems, SetNcItems);
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    // A colour table of distinct colours, the background (index 1) black.
    for (int i = 0; i < kColorCount; ++i) {
        ProgramColors().entries[static_cast<size_t>(i)].defined = true;
        // Index 1 is 0, index 0 is 0x101010 and index 2 is 0x101010 + 0x020406 = 0x121416.
        // Distinct values let a drawn line be told from the background by its pixels.
        ProgramColors().entries[static_cast<size_t>(i)].rgb = i == 1 ? 0 : 0x101010u + static_cast<unsigned>(i) * 0x010203u;
    }
    CMillTabDialog model(m_design);
    CMillTabWindow window(model, nullptr);
    // Counts the distinct pixel values of the preview. It fetches the pixmap again on each call,
    // so it reports what is drawn at that moment.
    const auto colours = [&] {
        const QImage image = window.Preview().pixmap().toImage();
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                seen.insert(image.pixel(x, y));
        return seen.size();
    };
    // Nothing selected: the background and its frame.
    EXPECT_EQ(window.Preview().width(), 110);
    EXPECT_LE(colours(), 2u);
    QTreeWidgetItem* type = Row(window.Tree(), "Type");
    ASSERT_NE(type, nullptr);
    // Selecting a property row is enough to select the definition it belongs to, hence tab 0 in
    // the model.
    window.Tree().setCurrentItem(type);
    EXPECT_EQ(model.SelectedTab(), 0);
    // The sample rout runs across the middle, cut by the tab's gap in the centre.
    const QImage image = window.Preview().pixmap().toImage();
    // The picture is 110 pixels wide, so x = 55 is its middle. The point at y = 20 lies well above
    // the rout and gives the background colour; x = 10 and x = 100 lie ten pixels in from the left
    // and right edges, on the rout.
    const QRgb background = image.pixel(55, 20);
    EXPECT_NE(image.pixel(10, 55), background);
    EXPECT_NE(image.pixel(100, 55), background);
    EXPECT_EQ(image.pixel(55, 55), background);
}

}  // namespace
