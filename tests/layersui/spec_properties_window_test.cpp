// The "Spec Properties" window offscreen: the property's texts in its fields, OK writing the
// edited texts back and keeping the placement the next window opens at, Cancel keeping both.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/ui/SpecPropertiesWindow.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Edits a property record through short-lived windows and reads the record back once each has
// closed. Every block builds a new model over the same `p` and a window over that model, so what
// survives a block is what closing wrote. The saved placement lives outside both objects, so the
// check that nothing is saved yet has to run before the accepted window.
struct LayersUiApp {
    LayersUiApp()
    {
        // Static because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "layersui_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            // Qt picks its platform plugin while the application is constructed, so the variable
            // has to be set first.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
    }
};

class SpecPropertiesWindowTest : public LayersUiApp, public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"specpropertieswindow"};
};

TEST_F(SpecPropertiesWindowTest, OkWritesTheFieldsBackAndCancelKeepsThem)
{
    pxdb::CReqSetProperty p;
    p.text = StringId("old");
    p.unit = pxdb::kReqSetUnitInch;
    {
        CSpecEntryProperties model(p);
        CSpecPropertiesWindow window(model);
        EXPECT_EQ(window.windowTitle(), "Spec Properties");
        EXPECT_EQ(window.Edit(CSpecEntryProperties::kText)->text(), "old");
        EXPECT_EQ(window.Edit(CSpecEntryProperties::kUnits)->text(), "INCH");
        ASSERT_NE(window.Combo(CSpecEntryProperties::kUnits), nullptr);
        EXPECT_EQ(window.Combo(CSpecEntryProperties::kUnits)->count(), 19);
        EXPECT_EQ(window.Combo(CSpecEntryProperties::kTolPercent)->count(), 2);
        window.Edit(CSpecEntryProperties::kText)->setText("cancelled");
        window.reject();
    }
    EXPECT_EQ(p.text, StringId("old"));
    int l = 0, t = 0, w = 0, h = 0;
    EXPECT_FALSE(CSpecEntryProperties::SavedPlacement(l, t, w, h));
    {
        CSpecEntryProperties model(p);
        CSpecPropertiesWindow window(model);
        // The extra 120 makes the saved width differ from the one a window opens with by itself;
        // without it the last check would pass even if no placement were restored.
        window.resize(window.width() + 120, window.height());
        window.Edit(CSpecEntryProperties::kText)->setText("new");
        window.Edit(CSpecEntryProperties::kValue)->setText("0");
        // Units typed in lower case are understood too, although the field shows them in capitals.
        window.Edit(CSpecEntryProperties::kUnits)->setText("mm");
        window.accept();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    EXPECT_EQ(p.text, StringId("new"));
    EXPECT_EQ(p.value, 0);
    EXPECT_EQ(p.unit, pxdb::kReqSetUnitMM);
    ASSERT_TRUE(CSpecEntryProperties::SavedPlacement(l, t, w, h));
    CSpecEntryProperties model(p);
    CSpecPropertiesWindow again(model);
    EXPECT_EQ(again.width(), w);
}

}  // namespace
