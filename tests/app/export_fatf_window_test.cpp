// The "Export FATF" window on the offscreen platform: the options shown, "Use Solder Mask"
// greyed out without both mask layers, and OK refusing a thickness the file cannot hold.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/ExportFatfWindow.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/fatf/FatfExportDialog.h"
#include "io/fatf/FatfSettings.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/KeptPorts.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Builds a small design with a top layer, a top mask and a drill layer. There is no bottom mask,
// which is what rules out the solder mask option.
class ExportFatfWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The current port has to be kept before it is replaced on the next line, so that TearDown
        // can put it back.
        m_kept.Keep(DesignLayers, SetDesignLayers);
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_MASK_TOP;
        m_table->GetLayer(2)->Type = LT_NC;
    }
    void TearDown() override
    {
        // The table goes before the session is reset and the kept port restored.
        m_table.reset();
        ResetSession();
        m_kept.Restore();
        HeadlessUiPort().Clear();
    }

    pxtest::TempFolder m_folder{"export-fatf-window"};
    pxtest::CKeptPorts m_kept;
    // Declared before the table, which holds a pointer to it: members are destroyed in reverse
    // order, so the apertures outlive the table.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

}  // namespace

TEST_F(ExportFatfWindowTest, ShowsTheOptionsAndRefusesAThicknessBeyondTheFile)
{
    tagFATFOPTIONS stored;
    stored.fileName = m_folder.Path() + "/board.fatf";
    stored.units = 2;
    // Asks for the option that this design cannot offer, so the window falls back to option 2.
    stored.testPoints = 1;
    CExportFatfDialog model(*m_table, stored);
    CExportFatfWindow window(model, nullptr);
    EXPECT_EQ(window.OutputFile().text().toStdString(), stored.fileName);
    EXPECT_EQ(window.Thickness().text(), QStringLiteral("125"));
    // Layers are numbered from 1 on screen and from 0 in the options, so index 2 appears as "3".
    EXPECT_EQ(window.DrillLayer().text(), QStringLiteral("3"));
    EXPECT_TRUE(window.Units(2).isChecked());
    EXPECT_FALSE(window.TestPoints(1).isEnabled()) << "no Mask Bot layer";
    EXPECT_TRUE(window.TestPoints(2).isChecked());

    // One step beyond the limit: at 2540 units each, 845467 makes 2147486180, over the 32-bit
    // maximum of 2147483647, while 845466 makes 2147483640 and still fits.
    window.Thickness().setText(QStringLiteral("845467"));
    window.Accept();
    EXPECT_EQ(window.result(), QDialog::Rejected) << "stays open";
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_NE(HeadlessUiPort().Messages().back().request.text.find("Board Thickness"), std::string::npos);

    window.Thickness().setText(QStringLiteral("62.5"));
    window.Accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // 62.5 times 2540 is 158750, found both in the model and in the stored options.
    EXPECT_EQ(model.Options().thickness, 158750);
    EXPECT_EQ(model.Options().drillLayer, 2);
    EXPECT_EQ(LoadFatfOptions().thickness, 158750);
}
