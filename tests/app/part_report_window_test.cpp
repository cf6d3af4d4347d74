// The part report window on the offscreen platform: rows of the model, the type filter, a header
// click sorting, the stored column order, and the centroid export dialog's choices.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "app/PartReportWindow.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/CentroidExport.h"
#include "assembly/parts/PartReport.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "support/KeptPorts.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the part report and the centroid export dialog against a small design built by the
// fixture: one footprint, one device and three parts on a layer table. A report model is filled
// from the table and handed to the window, which filters, sorts and stores the column order when
// accepted. The dialog likewise stores its choices on accept, and both tests confirm this by
// loading the stored values afresh. The layer table, the design layer port and the part id counter
// are global, so setup and teardown take them in opposite order.
class PartReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        ResetPartIdCounter();
        // The port in place is kept before the next line replaces it; Restore in TearDown puts it
        // back for later tests.
        m_kept.Keep(DesignLayers, SetDesignLayers);
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        CFootPrint* fp = GetFootPrintLibrary(*m_table).NewFootPrint();
        fp->name = "SOT23";
        const int device = fp->NewDevice("BC847", "PN-847")->number;
        const struct {
            const char* refDes;
            // The order matters: Q10 is added before Q9, and plain text order would also put it
            // first. The sorted result J1, Q9, Q10 can come only from comparing the numbers as
            // numbers.
            int mount;
        } parts[] = {{"Q10", PART_MOUNT_SMT}, {"Q9", PART_MOUNT_SMT}, {"J1", PART_MOUNT_PRESSFIT}};
        for (const auto& p : parts) {
            auto part = std::make_unique<CPartBlock>(m_table.get());
            part->Id = TakeNextPartId();
            part->RefDes = p.refDes;
            part->FootPrintId = static_cast<uint32_t>(fp->number);
            part->DeviceId = static_cast<uint32_t>(device);
            part->MountType = p.mount;
            // The unique_ptr gives the block up before it is registered. From here on the fixture
            // never deletes it, and the instance below refers to the same block.
            CPartBlock* kept = part.release();
            m_table->RegisterBlock(kept);
            CDbInstance instance(kept);
            m_table->AddInstanceItem(kept, instance);
        }
    }
    void TearDown() override
    {
        // The global pointer does not own the table, so it is cleared before the table is
        // destroyed.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
        m_kept.Restore();
        ResetPartIdCounter();
    }
    pxtest::TempFolder m_folder{"part-report-window"};
    pxtest::CKeptPorts m_kept;
    // Declared before m_table, which points to it, so that it is destroyed after the table.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

}  // namespace

TEST_F(PartReportWindowTest, TheListFiltersSortsAndKeepsItsColumns)
{
    CPartReportModel model(*m_table);
    model.Fill();
    {
        CPartReportWindow window(model, nullptr);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Part Report - Bill of Materials (Read Only)"));
        QTreeWidget& list = window.List();
        ASSERT_EQ(list.topLevelItemCount(), 3);
        EXPECT_EQ(list.headerItem()->text(5), QStringLiteral("# of Pins"));
        // Emitting the header's signal stands in for a mouse click on the first heading.
        list.header()->sectionClicked(0);
        EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("J1"));
        EXPECT_EQ(list.topLevelItem(1)->text(0), QStringLiteral("Q9"));
        EXPECT_EQ(list.topLevelItem(2)->text(0), QStringLiteral("Q10"));
        // J1 is the press-fit part and the only one of the kind "other", so one row of three is
        // left.
        window.TypeBox().setCurrentIndex(kPartKindOther);
        window.Filter();
        ASSERT_EQ(list.topLevelItemCount(), 1);
        EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("J1"));
        EXPECT_FALSE(window.DeviceBox().isEnabled());
        // The user moves "Device" to the front.
        list.header()->moveSection(1, 0);
        // Accepting stores the column order. With logical column 1 moved to the front it begins 1,
        // 0, which the second model reads back.
        window.accept();
    }
    CPartReportModel again(*m_table);
    // Checked before Fill: the model already has the stored order once it is constructed.
    EXPECT_EQ(again.order[0], 1);
    EXPECT_EQ(again.order[1], 0);
    again.Fill();
    CPartReportWindow window(again, nullptr);
    EXPECT_EQ(window.List().header()->logicalIndex(0), 1);
}

TEST_F(PartReportWindowTest, TheCentroidDialogStoresItsChoices)
{
    CentroidExportOptions options = LoadCentroidExportOptions();
    std::vector<std::string> titles;
    for (const PartReportColumn& c : kPartReportColumns)
        titles.push_back(c.title);
    std::string path = "/jobs/board.txt";
    CExportCentroidWindow dialog(options, titles, path, nullptr);
    const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
    // Flips two boxes from their state in a clean session: mirroring goes from off to on, the
    // description column from on to off. Column 0 is left alone as the control.
    for (QCheckBox* box : boxes)
        if (box->text() == QStringLiteral("Description") || box->text() == QStringLiteral("Mirror bottom part locations horizontally"))
            box->setChecked(!box->isChecked());
    dialog.FileBox().setText(QStringLiteral("/jobs/place.txt"));
    dialog.accept();
    // The dialog writes the accepted file name back into the caller's string.
    EXPECT_EQ(path, "/jobs/place.txt");
    const CentroidExportOptions back = LoadCentroidExportOptions();
    EXPECT_TRUE(back.mirror);
    EXPECT_FALSE(back.include[16]);
    EXPECT_TRUE(back.include[0]);
}
