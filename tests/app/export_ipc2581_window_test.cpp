// The "Export IPC-2581" window on the offscreen platform: the stored options shown, a new format
// version refilling the modes and sections, and OK storing the checked sections.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/ExportIpc2581Window.h"
#include "core/Session.h"
#include "io/ipc2581/write/Export2581Dialog.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Starts each test without stored export options, so the window opens with the defaults checked
// first.
class ExportIpc2581WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
    }

    pxtest::TempFolder m_folder{"export-ipc2581-window"};
};

}  // namespace

TEST_F(ExportIpc2581WindowTest, ShowsTheOptionsAndFollowsTheVersion)
{
    CExport2581Dlg model;
    CExportIpc2581Window window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Export IPC-2581");
    EXPECT_EQ(window.FormatVersion().currentText().toStdString(), "Revision B");
    EXPECT_EQ(window.FormatVersion().count(), 4);
    EXPECT_TRUE(window.Inches().isChecked());
    EXPECT_EQ(window.Mode().currentText().toStdString(), "USERDEF/1");
    // The mode shown at the start has no sections to choose from, so the list is empty.
    EXPECT_EQ(window.Sections().count(), 0);

    // A new version refills the mode list, here with names that have no level after a slash, and
    // the section list follows the mode.
    window.FormatVersion().setCurrentText(QStringLiteral("Revision B1"));
    EXPECT_EQ(window.Mode().currentText().toStdString(), "USERDEF");
    EXPECT_EQ(window.Sections().count(), 19);
    window.Mode().setCurrentText(QStringLiteral("STENCIL"));
    // Stops here if the count is wrong, as the next lines use the first item, which would be null
    // in an empty list.
    ASSERT_EQ(window.Sections().count(), 6);
    EXPECT_EQ(window.Sections().item(0)->text().toStdString(), "ComponentPackages");

    window.Sections().item(0)->setCheckState(Qt::Unchecked);
    window.Millimeters().setChecked(true);
    window.Comment().setText(QStringLiteral("paste"));
    window.Accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(AppSettings().GetInt(kIpc2581Section, "Metric", 0), 1);
    EXPECT_EQ(AppSettings().GetString(kIpc2581Section, "FunctionMode", ""), "STENCIL");
    EXPECT_EQ(AppSettings().GetString(kIpc2581Section, "FunctionComment", ""), "paste");
    // Sections are stored under a key that contains the mode's name.
    const std::string stored = AppSettings().GetString(kIpc2581Section, "STENCIL Optional Sections", "");
    // Two characters for each of 19 sections make 38, although this mode lists only 6. A section's
    // place is twice its number, so unticking one changes its own pair to "00".
    ASSERT_EQ(stored.size(), 38u);
    EXPECT_EQ(stored.substr(2 * SECTION_COMPONENT_PACKAGES, 2), "00");
    EXPECT_EQ(stored.substr(2 * SECTION_SOLDER_PASTE_LAYERS, 2), "01");  // required by the mode
}
