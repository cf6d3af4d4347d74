// The Part Centroid Information window on the offscreen platform: the part in hand and the
// progress, the side list offered only for a part without a side, the silkscreen box following
// the layer switch, and a negative tolerance refused with the old value shown again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

#include "QtWidgetsApp.h"
#include "app/CentroidDataWindow.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "assembly/identify/CentroidDataDialog.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

class CentroidDataWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
    }
    void TearDown() override
    {
        m_table.reset();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"centroid-data-window"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(CentroidDataWindowTest, ShowsThePartAndSteersTheModel)
{
    CPartCentroidDataModel model(*m_table, 2);
    CCentroidPart part;
    part.refDes = "R7";
    part.rotation = 270000;
    model.ShowCentroid(&part, 1);
    CCentroidDataWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Part Centroid Information"));
    EXPECT_EQ(window.Progress().text(), QStringLiteral("Processing centroid 1 of 2 centroids."));
    EXPECT_EQ(window.RefDes().text(), QStringLiteral("R7"));
    // Listed without a side: the list is offered, and Bottom gives the part that side.
    EXPECT_TRUE(window.Side().isEnabled());
    window.Side().setCurrentIndex(1);
    emit window.Side().activated(1);
    EXPECT_EQ(part.side, CENTROID_SIDE_BOTTOM);

    window.SwitchLayers().setChecked(false);
    EXPECT_FALSE(window.SilkOnTop().isEnabled());
    EXPECT_FALSE(window.SilkOnTop().isChecked());
    EXPECT_TRUE(model.silkOnTop);
    window.SwitchLayers().setChecked(true);
    EXPECT_TRUE(window.SilkOnTop().isChecked());
    window.Detect().setChecked(false);
    EXPECT_FALSE(model.detectAdditional);

    pxtest::TakeShownTexts();
    window.Tolerance().setText(QStringLiteral("-1"));
    emit window.Tolerance().editingFinished();
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Tolerance must be a positive value!"}));
    EXPECT_EQ(model.tolerance, 2540);
    EXPECT_EQ(window.Tolerance().text().toStdString(), FormatCoord(2540));
    CentroidSideOfPartsWithout() = true;
}

}  // namespace
