// The import wizard's window on the offscreen platform: the buttons walk the pages as the model
// says, page 2 shows the rows and their checks, page 3's drags go through the model's rules, and
// Finish leaves the load order of page 4's list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/import/batch/ImportSniffing.h"
#include "io/import/wizard/ImportWizard.h"
#include "io/import/wizard/ui/ImportWizardView.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Creates the process's one QApplication on the first call. Later calls find the instance and do
// nothing. It is never deleted, so it outlives every test and every widget.
void EnsureWizardApplication()
{
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so all three
    // are static; plain locals would dangle once this function returns.
    static int argc = 1;
    static char name[] = "importwizardui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // Qt picks its platform plugin while QApplication is being constructed, so the variable
        // has to be set before that line. Set later, it would have no effect and a machine without
        // a display would fail.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// Listed first among the fixture's bases, so its constructor runs before those of the fixture's
// members and before a test body can make a widget.
struct WizardAppGuard {
    WizardAppGuard() { EnsureWizardApplication(); }
};

const char* const kExtendedLayer = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\nX0Y0D02*\nX1000000Y1000000D01*\nM02*\n";

class ImportWizardViewTest : public WizardAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_design.Reset(0);
        m_design.InitAllLayers(false);
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"import-wizard-view"};
    CApertureList m_apertures{false};
    // Takes the address of m_apertures, which must stay declared above it: members are built in
    // this order and destroyed in reverse.
    CLayerTable m_design{&m_apertures};
    tagIMPORTWIZARDVIEWS m_views;
};

TEST_F(ImportWizardViewTest, TheButtonsWalkThePagesAndFinishKeepsTheOrder)
{
    const fs::path job = fs::path(m_folder.Path()) / "job";
    fs::create_directories(job);
    // Written in the order b, a, so the a.gbr expected in row 0 does not just repeat the order of
    // creation.
    for (const char* name : {"b.gbr", "a.gbr"})
        std::ofstream(job / name, std::ios::binary) << kExtendedLayer;
    CImportWizardSheet sheet(m_design, m_views);
    sheet.Start();
    CImportWizardView view(sheet, nullptr);
    view.show();
    EXPECT_EQ(view.Page(), 0);
    EXPECT_FALSE(view.BackButton().isEnabled());
    EXPECT_TRUE(view.NextButton().isEnabled());
    EXPECT_TRUE(view.ConvertersButton().isEnabled());
    view.Folder().setEditText(QString::fromStdString(job.string()));
    view.NextButton().click();
    ASSERT_EQ(view.Page(), 1);
    ASSERT_EQ(view.Files().topLevelItemCount(), 2);
    EXPECT_EQ(view.Files().topLevelItem(0)->text(0), QStringLiteral("a.gbr"));
    EXPECT_EQ(view.Files().topLevelItem(0)->text(1), QStringLiteral("Gerber"));
    EXPECT_EQ(view.Files().topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(view.SelectAll().text(), QStringLiteral("Unselect All Importable"));
    // A check clicked goes through the model.
    view.Files().topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(sheet.page2.rows[1].checked);
    view.Files().topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(sheet.page2.rows[1].checked);
    // A click on a "File Type" cell opens the menu; its choice is the row's new type.
    HeadlessUiPort().PushMenuAnswer(std::string("HPGL"));
    // The answer must be queued by now, because the signal runs its slots at once and the menu
    // asks for it during this emit. Column 1 is the type cell.
    emit view.Files().itemClicked(view.Files().topLevelItem(0), 1);
    EXPECT_EQ(view.Files().topLevelItem(0)->text(1), QStringLiteral("HPGL"));
    HeadlessUiPort().PushMenuAnswer(std::string("Gerber"));
    emit view.Files().itemClicked(view.Files().topLevelItem(0), 1);
    EXPECT_EQ(view.Files().topLevelItem(0)->text(1), QStringLiteral("Gerber"));
    view.NextButton().click();
    // Pages count from 0. Index 2, where files are assigned to lists, is passed over for these two
    // files, which define their aperture themselves.
    ASSERT_EQ(view.Page(), 3);
    // isVisible is true only while the window around the button is shown too, so this check
    // depends on view.show() above.
    EXPECT_TRUE(view.FinishButton().isVisible());
    ASSERT_EQ(view.Order().count(), 2);
    view.BackButton().click();
    // Back passes over the same page, going from 3 to 1.
    EXPECT_EQ(view.Page(), 1);
    view.NextButton().click();
    ASSERT_EQ(view.Page(), 3);
    // The second name dragged before the first.
    QListWidgetItem* moved = view.Order().takeItem(1);
    // takeItem hands the item to the caller and insertItem gives it back to the list, so nothing
    // is left to delete here.
    view.Order().insertItem(0, moved);
    view.FinishButton().click();
    EXPECT_TRUE(sheet.finished);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    // The records stay where they are and only loadOrder changes: the second record, now on top,
    // gets 0 and the first gets 1.
    EXPECT_EQ(sheet.map->records[1].loadOrder, 0);
    EXPECT_EQ(sheet.map->records[0].loadOrder, 1);
    EXPECT_EQ(sheet.position[2], view.width());
    EXPECT_EQ(sheet.page2Columns.size(), 5u);
}

TEST_F(ImportWizardViewTest, Page3DragsFollowTheModel)
{
    CImportWizardSheet sheet(m_design, m_views);
    sheet.Start();
    sheet.map = std::make_unique<ImportFileMap>();
    // The position in this table becomes the record's index, which the checks below use: 0 is the
    // aperture list, 2 the Gerber file.
    const std::tuple<const char*, int, int> files[] = {
        {"a.apr", kImportApertureList, -2}, {"d.drl", kImportNc, 1}, {"g.pho", kImportGerber, 101}, {"t.tl", kImportToolList, 0}};
    for (const auto& [name, type, dialect] : files) {
        ImportFileRecord r;
        r.name = name;
        r.format.kind = type;
        r.format.dialect = dialect;
        r.selected = true;
        sheet.map->Add(r);
    }
    // Comes after the map is filled, because page 3 is made from its records.
    sheet.Activate(2);
    CImportWizardView view(sheet, nullptr);
    view.resize(700, 400);
    view.show();
    // Drops are aimed at global positions, so the window must be on screen and laid out before
    // item rectangles are measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.Page(), 2);
    CWizardMapTree& tree = view.ListTree();
    CWizardMapList& list = view.Unassigned();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("a.apr"));
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(list.count(), 0);
    // visualItemRect is in viewport coordinates, so the point is mapped through the viewport;
    // mapping through the view itself would be off by its frame and header.
    auto at = [](QAbstractItemView& v, const QRect& r) { return v.viewport()->mapToGlobal(r.center()); };
    // The Gerber file dragged back onto the list.
    ASSERT_TRUE(tree.BeginItemDrag(tree.topLevelItem(0)->child(0)));
    const QPoint listPoint = list.viewport()->mapToGlobal(QPoint(20, 20));
    tree.DragMove(listPoint);
    tree.DragRelease(listPoint);
    // Anything the drop leaves queued runs only when events are processed, so the counts are read
    // after this.
    QApplication::processEvents();
    ASSERT_EQ(list.count(), 1);
    // -1 stands for no list. After the accepted drop below the same field holds 0, the index of
    // a.apr's record.
    EXPECT_EQ(sheet.map->records[2].assignedList, -1);
    // Onto the tool list: refused; onto the aperture list: taken.
    EXPECT_EQ(list.item(0)->data(Qt::UserRole + 2).toString(), QStringLiteral("Gerber"));
    ASSERT_TRUE(list.BeginRowDrag(0));
    const QPoint toolRoot = at(tree, tree.visualItemRect(tree.topLevelItem(1)));
    list.DragMove(toolRoot);
    // Asked between DragMove and DragRelease, since the answer belongs to the position last moved
    // to.
    EXPECT_FALSE(list.DropAllowed());
    list.DragRelease(toolRoot);
    QApplication::processEvents();
    EXPECT_EQ(list.count(), 1);
    // With the Gerber file still unassigned the page cannot be left: Next returns false and the
    // reason goes to the UI port as a message.
    EXPECT_FALSE(sheet.Next());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Not all Gerber files have been assigned an aperture list.");
    ASSERT_TRUE(list.BeginRowDrag(0));
    const QPoint apRoot = at(tree, tree.visualItemRect(tree.topLevelItem(0)));
    list.DragMove(apRoot);
    EXPECT_TRUE(list.DropAllowed());
    list.DragRelease(apRoot);
    QApplication::processEvents();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(sheet.map->records[2].assignedList, 0);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 1);
}

}  // namespace
