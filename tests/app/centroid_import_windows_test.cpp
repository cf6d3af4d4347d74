// The Use Centroid File window on the offscreen platform: it opens on the last choices, Edit
// follows the selection, New and Edit tell what is missing, and OK takes no converter too.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/CentroidImportWindows.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/bom/CentroidImport.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Drives the window through its own widgets and then reads the model and the design environment to
// see what reached them. The fixture starts a clean session on a temporary folder before each test
// and resets it afterwards, because the converter list and the environment are shared state. The
// list and the last choice must be set before the model and window are built, as the window shows
// them from its first moment.
class CentroidImportWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"centroid-import-windows"};
};

}  // namespace

TEST_F(CentroidImportWindowsTest, TheWindowTellsWhatIsMissingAndTakesTheChoice)
{
    // The remembered name "commas 2.0" is the second entry, so the box opens at index 1. The
    // editable callback accepts only paths ending in /spaced.acr, so Edit is off there and comes
    // on at index 0.
    CentroidConverterList() = {{"spaced 1.0", "spaced.acr", -1}, {"commas 2.0", "commas.acr", -1}};
    GetDesignEnv().Centroid.Text2 = "commas 2.0";
    CUseCentroidFileModel model;
    model.editable = [](const std::string& path) { return path.ends_with("/spaced.acr"); };
    CUseCentroidFileWindow window(model, nullptr);
    EXPECT_EQ(window.ConverterBox().currentIndex(), 1);
    EXPECT_FALSE(window.EditButton().isEnabled());
    window.ConverterBox().setCurrentIndex(0);
    EXPECT_EQ(model.selected, 0);
    EXPECT_TRUE(window.EditButton().isEnabled());

    // The result is dropped on purpose: taking empties the store, so the next take holds only the
    // message New causes.
    pxtest::TakeShownTexts();
    window.NewButton().click();
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Please specify a centroid list."});
    window.ConverterBox().setCurrentIndex(-1);
    // A disabled button ignores click(), so Edit is enabled by hand to reach its message with no
    // converter selected.
    window.EditButton().setEnabled(true);
    window.EditButton().click();
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Please specify a centroid converter."});

    window.ListBox().setText(QStringLiteral("/jobs/board.asc"));
    // The box is still at -1 here, so the remembered "commas 2.0" is replaced by an empty name.
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(GetDesignEnv().Centroid.Text1, "/jobs/board.asc");
    EXPECT_EQ(GetDesignEnv().Centroid.Text2, "");
}
