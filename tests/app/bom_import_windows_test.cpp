// The Import BOM windows on the offscreen platform: the file window refuses an empty list and
// takes the chosen converter; the results window hands its checks to the model however it closes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "QtWidgetsApp.h"
#include "app/BomImportWindows.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/bom/BomImport.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Tests the two windows of the BOM import without an event loop, calling accept() and reject()
// directly. The file window must refuse to close without a list, then store the list and converter
// in the design environment. The results window must pass its check marks to the model and the
// settings even when it is rejected.
class BomImportWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"bom-import-windows"};
};

}  // namespace

TEST_F(BomImportWindowsTest, TheFileWindowWantsAListAndAConverter)
{
    // The converters are set before the model and window are made, so the box has both to offer.
    BomConverterList() = {{"commas 1.0", "commas.acr", -1}, {"fixed 2.0", "fixed.acr", -1}};
    CImportBomFileModel model;
    CImportBomFileWindow window(model, nullptr);
    // Empties the record of shown texts, so that the comparison below sees just the message from
    // accept().
    pxtest::TakeShownTexts();
    window.accept();
    // Rejected is also the starting value of a dialog's result, so it is the message that proves
    // the refusal.
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Please specify a BOM list."});
    window.ListBox().setText(QStringLiteral("/jobs/customer.bom"));
    window.ConverterBox().setCurrentIndex(1);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(GetDesignEnv().Bom.Text1, "/jobs/customer.bom");
    // Index 1 picks the second converter: its name goes to the environment, while the model gives
    // its file.
    EXPECT_EQ(GetDesignEnv().Bom.Text2, "fixed 2.0");
    EXPECT_EQ(model.ConverterFile(), "fixed.acr");
}

TEST_F(BomImportWindowsTest, TheResultsWindowKeepsItsChecksHoweverItCloses)
{
    // The counts 2 and 1 each produce a line of the text, the second in its singular form; the 0
    // produces none.
    CImportBomResultsModel model(2, 1, 0);
    CImportBomResultsWindow window(model, nullptr);
    EXPECT_EQ(window.Text().toPlainText(),
              QStringLiteral("Corresponding parts for 2 BOM Parts were not found.\nOne existing populated part was not in the BOM."));
    EXPECT_TRUE(window.ReportBox().isEnabled());
    window.MarkBox().setChecked(false);
    window.reject();  // the title bar's close
    EXPECT_FALSE(model.Mark());
    EXPECT_TRUE(model.Report());
    // The default asked for is 1, so reading 0 proves that the cleared mark was really written.
    EXPECT_EQ(AppSettings().GetInt("BOM", "Set Unpopulated", 1), 0);
}
