// The fiducial report window on the offscreen platform: the rows and caption of the model, the
// type filter and a heading click sorting names by value.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "app/FiducialReportWindow.h"
#include "appsvc/Env.h"
#include "assembly/parts/FiducialReport.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "support/KeptPorts.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the report dialog against a top layer with three flashes: board fiducials FID10 and FID2,
// and a part fiducial for U1. The model gathers the rows on Refresh, the window shows them in a
// tree, and the test works the heading and the type box and reads the tree and caption back. Two
// global pointers lead to the fixture's table or its layers while a test runs, so the order of
// TearDown matters.
class FiducialReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // Keep must come before the setter on the next line, because Restore puts back the value
        // that was current here.
        m_kept.Keep(DesignLayers, SetDesignLayers);
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        CLayer* top = m_table->GetLayer(0);
        top->Type = LT_TOP;
        // FID10 is added before FID2, and plain text order also puts it first, so FID2 on top
        // after the sort proves that the number is compared as a value.
        for (const char* name : {"FID10", "FID2"}) {
            ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
            static_cast<CDbFlash*>(top->GetSlot(top->GetSlotCount() - 1)->item)->SetBoardFiducial(name);
        }
        ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        static_cast<CDbFlash*>(top->GetSlot(top->GetSlotCount() - 1)->item)->SetPartFiducial("U1");
        GetDesignEnv().DesignName = "/boards/f.pxd";
    }
    void TearDown() override
    {
        // The current table is cleared before the table is freed, so the session reset cannot
        // follow a dangling pointer.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
        m_kept.Restore();
    }
    pxtest::TempFolder m_folder{"fiducial-report-window"};
    pxtest::CKeptPorts m_kept;
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

}  // namespace

TEST_F(FiducialReportWindowTest, TheListFiltersAndSorts)
{
    CFiducialReportModel model(*m_table);
    ASSERT_TRUE(model.Refresh());
    CFiducialReportWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fiducials on Top and Bottom: /boards/f.pxd"));
    QTreeWidget& list = window.List();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Ref Des/Name"));
    // Calling sectionClicked emits the header's own signal, which stands for a click without
    // needing mouse coordinates.
    list.header()->sectionClicked(0);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("FID2"));
    EXPECT_EQ(list.topLevelItem(1)->text(0), QStringLiteral("FID10"));
    // Index 2 selects part fiducials, which cuts three rows to U1. Filter is called directly, so
    // the check does not rest on which signal of the box the window listens to.
    window.TypeBox().setCurrentIndex(2);
    window.Filter();
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("U1"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Part Fiducials on Top and Bottom: /boards/f.pxd"));
}
