// "Part Step Generation" on the offscreen platform: the model's shape sets and sides shown, a box
// handing its change to the model, a new shape set re-deciding the sides, OK and Cancel of the run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <memory>

#include "QtWidgetsApp.h"
#include "app/PartStepWindow.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "stencil/steps/PartStepDialog.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class PartStepWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // As Open leaves it for a design whose top parts have step data for "Fine".
        m_model.entries = {{"Fine", StringId("Fine")}, {"Coarse", StringId("Coarse")}};
        m_model.selected = 0;
        m_model.top = m_model.topEnabled = true;
        m_model.bottom = m_model.bottomEnabled = false;
    }
    void TearDown() override
    {
        m_table.reset();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"partstepwindow"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
    CPartStepDialogModel m_model;
};

TEST_F(PartStepWindowTest, ShowsTheModelAndHandsEveryChangeOver)
{
    CPartStepWindow window(m_model, *m_table, nullptr);
    EXPECT_EQ(window.windowTitle(), "Part Step Generation");
    ASSERT_EQ(window.ShapeSets()->count(), 2);
    EXPECT_EQ(window.ShapeSets()->currentText(), "Fine");
    EXPECT_EQ(window.ShapeSets()->itemData(1).toULongLong(), StringId("Coarse"));
    EXPECT_EQ(window.Top()->text(), "Top");
    EXPECT_TRUE(window.Top()->isEnabled() && window.Top()->isChecked());
    EXPECT_EQ(window.Bottom()->text(), "Bottom");
    EXPECT_FALSE(window.Bottom()->isEnabled() || window.Bottom()->isChecked());
    window.Top()->click();
    EXPECT_FALSE(m_model.top);
    window.Top()->click();
    EXPECT_TRUE(m_model.top);
    // No part of this design has data for "Coarse": both sides go off and are cleared.
    window.ShapeSets()->setCurrentIndex(1);
    EXPECT_EQ(m_model.selected, 1);
    EXPECT_EQ(m_model.ShapeSet(), StringId("Coarse"));
    EXPECT_FALSE(m_model.topEnabled || m_model.top);
    EXPECT_FALSE(window.Top()->isEnabled() || window.Top()->isChecked());
    EXPECT_FALSE(window.Bottom()->isEnabled());
}

TEST_F(PartStepWindowTest, TheRunnerAnswersOkAndCancel)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ok ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(RunPartStepWindow(m_model, *m_table), ok);
    }
}

}  // namespace
