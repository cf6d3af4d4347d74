// The two dialogs of "Import DXF" on the offscreen platform: the smoothing settings and the
// block to D-code map.
#include <gtest/gtest.h>

#include <fstream>

#include <QLineEdit>
#include <QListWidget>

#include "QtWidgetsApp.h"
#include "app/DxfImportSubWindows.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "io/dxf/read/DxfSmoothPolyDialog.h"
#include "io/dxf/read/MapDxfBlocksDialog.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Both models work on the one settings record of the fixture, so what a dialog stores is read
// straight from it after OK.
class DxfImportSubWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is constructed.
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"dxf-sub-windows"};
    tagDXFIMPORT m_settings;
};

}  // namespace

TEST_F(DxfImportSubWindowsTest, SmoothingOkStoresTheEditsOnlyWhenTheyPass)
{
    CDXFSmoothPolyDlg model(m_settings);
    CDxfSmoothPolyWindow window(model, m_settings, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Advanced Poly Smoothing Settings");
    EXPECT_EQ(window.Edit(CDXFSmoothPolyDlg::ArcSegments).text().toStdString(), "4");
    // 30 does not pass the check, so this OK leaves FilletMinAngle at 0.6. The same window then
    // takes 5.
    window.Edit(CDXFSmoothPolyDlg::FilletMin).setText(QStringLiteral("30"));
    window.Accept();
    EXPECT_EQ(m_settings.FilletMinAngle, 0.6);
    window.Edit(CDXFSmoothPolyDlg::FilletMin).setText(QStringLiteral("5"));
    window.Edit(CDXFSmoothPolyDlg::JoinTolerance).setText(QStringLiteral("0.001"));
    window.Accept();
    EXPECT_EQ(m_settings.FilletMinAngle, 5);
    // The join tolerance is typed in the user's units but kept in database units: in an inch view
    // 0.001 becomes 2540.
    EXPECT_EQ(m_settings.JoinTolerance, UserToDbUnits(0.001, GetDesignEnv().ViewMetric != 0));
}

TEST_F(DxfImportSubWindowsTest, BlocksAreMappedByClickingABlockThenACode)
{
    CApertureList apertures(false);
    ASSERT_TRUE(apertures.SetAperture(10, new CApRound(254000, ApTypeThruHole)));
    ASSERT_TRUE(apertures.SetAperture(11, new CApRound(508000, ApTypeThruHole)));
    const std::string path = m_folder.Path() + "/blocks.dxf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Open reads it. It holds two empty blocks, PAD and VIA.
    std::ofstream(path) << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nPAD\n70\n0\n10\n0\n20\n0\n0\nENDBLK\n"
                           "0\nBLOCK\n2\nVIA\n70\n0\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n";
    CMapDXFBlocksDialog model(m_settings, &apertures);
    model.inputPath = path;
    ASSERT_TRUE(model.Open());
    CMapDxfBlocksWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Map DXF Blocks");
    ASSERT_EQ(window.Blocks().count(), 2);
    ASSERT_EQ(window.Dcodes().count(), 2);
    // With PAD as the current block this gives it row 1, code 11. The next two lines give VIA row
    // 0, code 10.
    window.Dcodes().setCurrentRow(1);
    window.Blocks().setCurrentRow(1);
    window.Dcodes().setCurrentRow(0);
    window.Blocks().setCurrentRow(0);
    // Going back to PAD moves the code list to the row PAD was mapped to, without changing the
    // map.
    EXPECT_EQ(window.Dcodes().currentRow(), 1);
    // The mapping reaches the settings through Ok, so the map is read after it.
    model.Ok();
    EXPECT_EQ(m_settings.BlockMap.FirstTarget("PAD"), 11);
    EXPECT_EQ(m_settings.BlockMap.FirstTarget("VIA"), 10);
}
