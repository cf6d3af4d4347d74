// "Import Step Area" on the offscreen platform: the model's source layer and parts shown, a
// picked layer listing again, and OK refused on an unsuitable layer with the window kept open.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

#include "QtWidgetsApp.h"
#include "app/ImportStepWindow.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "stencil/dialogs/ImportStep.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class ImportStepWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        for (int i = 0; i < m_table->GetCount(); ++i)
            m_table->GetLayer(i)->Type = LT_DRAWING;
        m_table->GetLayer(0)->Type = LT_PASTE_TOP;
        m_table->GetLayer(1)->Type = LT_SILK_TOP;
        m_fp = GetFootPrintLibrary(*m_table).NewFootPrint();
        m_fp->Rename("FP");
        auto* part = new CPartBlock(m_table.get());
        part->Id = 1;
        part->FootPrintId = static_cast<uint32_t>(m_fp->number);
        part->RefDes = "U1";
        m_table->RegisterBlock(part);
        m_part = part;
        // The part's box is unknown without pads: its polygons are looked for in an empty box,
        // so that layer 1 lists it only when its geometry knows the part.
        CPolygon outline;
        for (const TPt<int>& c : {TPt<int>(0, 0), TPt<int>(1000, 0), TPt<int>(1000, 1000), TPt<int>(0, 1000)})
            outline.AddCrn(c);
        outline.Close(true);
        CDbPoly poly(outline);
        poly.SetRaster(true);
        m_table->GetLayer(1)->AddItem(&poly, 0, false, false);
    }
    void TearDown() override
    {
        m_table.reset();
        HeadlessUiPort().Clear();
        ResetSession();
    }

    pxtest::TempFolder m_folder{"importstepwindow"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
    CFootPrint* m_fp = nullptr;
    CPartBlock* m_part = nullptr;
};

TEST_F(ImportStepWindowTest, TheWindowShowsTheModelAndRefusesAnUnsuitableLayer)
{
    CImportStepDlg model(*m_table, *m_fp, nullptr);
    model.SetUp();
    CImportStepWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Import Step Area");
    EXPECT_TRUE(window.SourceLayer().isReadOnly());
    EXPECT_EQ(window.SourceLayer().text().toStdString(), "2") << "the lowest layer that holds items";
    ASSERT_EQ(window.RefDes().count(), 1);
    EXPECT_EQ(window.RefDes().itemText(0).toStdString(), "<None>");
    EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << "the set-up says nothing";
    EXPECT_EQ(window.LayerButton().arrowType(), Qt::DownArrow);

    // A picked layer lists again and says when no part has polygons there.
    window.TakeLayer(2);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "No polygons on layer 2 for any instance of footprint FP");
    HeadlessUiPort().Clear();
    window.TakeLayer(1);
    EXPECT_EQ(window.SourceLayer().text().toStdString(), "1");
    EXPECT_EQ(window.RefDes().count(), 0);
    window.show();
    window.accept();
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Invalid source layer, dialog can not be OKed.");
    EXPECT_TRUE(window.isVisible());
    EXPECT_NE(window.result(), QDialog::Accepted);
    window.TakeLayer(2);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.ChosenInstance(), nullptr) << "<None> imports nothing";
}

}  // namespace
