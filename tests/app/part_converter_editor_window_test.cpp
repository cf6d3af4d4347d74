// The BOM and centroid converter editors' window on the offscreen platform: the settings reach
// the model and the preview, a failed save keeps the window open, and Use Centroid File opens it.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <filesystem>
#include <sstream>
#include <fstream>

#include "QtWidgetsApp.h"
#include "app/BomImportWindows.h"
#include "app/CentroidImportWindows.h"
#include "app/PartConverterEditorWindow.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "io/bom/CentroidImport.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Drives the converter editor in two ways: over a model filled by hand, and through the two import
// windows whose New and Edit buttons open it. The editor works on the caller's model, so a test
// sets the lines, colours and stored settings first, builds the window, then reads the outcome
// from its label and tables or from the model itself. Converter lists, options and dialog places
// live in session-wide state, which is why the fixture starts a clean session on its own folder
// and resets it afterwards.
class PartConverterEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"part-converter-editor-window"};
};

TEST_F(PartConverterEditorWindowTest, SettingsReachThePreview)
{
    CPartConverterEditor model(PartConverterKind::Centroid);
    // One line is comma separated and the other blank separated, so exactly one of them matches
    // under either delimiter. The count stays at 1 through the switch, and only the first preview
    // cell, R1 and then C1, tells which line was read.
    model.lines = {"C1,CAP,P1,90,T,1,2", "R1 RES P2 0 B 3 4"};
    model.colours.assign(2, 0);
    CPartConverterEditorWindow window(model, m_folder.Path(), "", nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Create Centroid File Converter");
    EXPECT_EQ(window.MatchedLabel().text().toStdString(), "Matched centroids:  1");
    EXPECT_EQ(window.Preview().item(0, 0)->text().toStdString(), "R1");
    window.Delimiters().button(1)->click();
    EXPECT_EQ(window.MatchedLabel().text().toStdString(), "Matched centroids:  1");
    EXPECT_EQ(window.Preview().item(0, 0)->text().toStdString(), "C1");
    // C1,CAP,P1,90,T,1,2 splits at its six commas into seven fields.
    EXPECT_EQ(window.Samples().columnCount(), 7);
    // Skipping one header line takes away C1, the only line that matches with commas. R1 is left,
    // and the count falls to 0.
    window.HeaderLines().setValue(1);
    EXPECT_EQ(window.MatchedLabel().text().toStdString(), "Matched centroids:  0");
}

// A fixed-width converter keeps its widths through the rebuilds; a header drag reorders the
// format's columns.
TEST_F(PartConverterEditorWindowTest, FixedWidthsAndColumnOrderFollowTheHeader)
{
    CPartConverterEditor model(PartConverterKind::Bom);
    std::istringstream in("FORMAT_TOP:$refdes{4}$value{6}\n");
    model.ReadConverter(in);
    // Ten characters, which the widths 4 and 6 cut into the designator and the value with their
    // trailing blanks.
    model.lines = {"R1  10K   "};
    model.colours.assign(1, 0);
    CPartConverterEditorWindow window(model, m_folder.Path(), "b.acr", nullptr);
    EXPECT_EQ(window.MatchedLabel().text().toStdString(), "Matched BOM Entries:  1");
    EXPECT_EQ(model.formats[0].widths, (std::vector<int>{4, 6}));
    // A section is 8 pixels wide per character, 6 * 8 = 48. The resize below goes the other way,
    // 24 / 8 = 3, and changes the first width alone.
    EXPECT_EQ(window.Samples().horizontalHeader()->sectionSize(1), 48);
    window.Samples().horizontalHeader()->resizeSection(0, 24);
    EXPECT_EQ(model.formats[0].widths, (std::vector<int>{3, 6}));
    window.Samples().horizontalHeader()->moveSection(1, 0);
    EXPECT_EQ(model.formats[0].columns, (std::vector<int>{4, 0}));
}

TEST_F(PartConverterEditorWindowTest, AFailedSaveIsToldAndTheWindowStays)
{
    CPartConverterEditor model(PartConverterKind::Bom);
    CPartConverterEditorWindow window(model, m_folder.Path(), "", nullptr);
    EXPECT_EQ(window.MatchedLabel().text().toStdString(), "Matched BOM Entries:  0");
    // Drops whatever was shown while the window was built, so that the next take holds the failed
    // save's message and nothing else.
    pxtest::TakeShownTexts();
    // The folder "missing" is not created, so the file cannot be opened for writing.
    const std::string bad = m_folder / "missing/b.acr";
    EXPECT_FALSE(window.SaveTo(bad));
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Could not write converter file '" + bad + "'"});
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_TRUE(window.SavedFileName().empty());
    // The place is stored by a save that succeeds, not by the failed attempt.
    EXPECT_TRUE(AppSettings().GetString("Settings", "BOMConvDialogPos").empty());
    // The geometry must be set before the save, which writes it as x, y, width and height: "30 40
    // 700 500".
    window.setGeometry(30, 40, 700, 500);
    EXPECT_TRUE(window.SaveTo(m_folder / "b.acr"));
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.SavedFileName(), "b.acr");
    EXPECT_EQ(AppSettings().GetString("Settings", "BOMConvDialogPos"), "30 40 700 500");
}

// The centroid editor's stored place: two numbers are enough, a zero size keeps its own.
TEST_F(PartConverterEditorWindowTest, TheStoredPlaceIsTakenWhenItGivesAPosition)
{
    // A width of 0 means that no stored width is expected; a moved window must then have the width
    // of its size hint.
    struct Case {
        const char* stored;
        bool moved;
        int width;
    };
    const Case cases[] = {{"15", false, 0}, {"15 25", true, 0}, {"15 25 640 480", true, 640}, {"15 25 0 0", true, 0}};
    for (const Case& c : cases) {
        // Stored before the window is built, because the geometry is checked straight after
        // construction, without showing the window.
        AppSettings().PutString("Centroids", "CentroidConverterDlgPos", c.stored);
        CPartConverterEditor model(PartConverterKind::Centroid);
        CPartConverterEditorWindow window(model, m_folder.Path(), "", nullptr);
        EXPECT_EQ(window.geometry().x() == 15 && window.geometry().y() == 25, c.moved) << c.stored;
        if (c.width > 0) {
            EXPECT_EQ(window.geometry().width(), c.width) << c.stored;
        } else if (c.moved) {
            EXPECT_EQ(window.geometry().width(), window.sizeHint().width()) << c.stored;
        }
    }
}

TEST_F(PartConverterEditorWindowTest, UseCentroidFileOpensTheEditorAndSelectsWhatItSaved)
{
    std::filesystem::create_directories(m_folder / "conv");
    Options().paths.SetText("Centroid Converters", m_folder / "conv");
    const std::string list = m_folder / "board.csv";
    std::ofstream(list) << "C1,CAP,P1,90,T,1,2\n";
    // The list is shared state. Emptied here, it can hold made.acr later only because the editor
    // saved it.
    CentroidConverterList().clear();
    CUseCentroidFileModel model;
    CUseCentroidFileWindow window(model, nullptr);
    window.ListBox().setText(QString::fromStdString(list));
    bool shown = false;
    // The hook runs inside the click on New, with the editor open. Its checks would be skipped
    // silently if no editor came up, so the flag is tested after the click.
    window.SetEditorShown([&](CPartConverterEditorWindow& editor) {
        shown = true;
        editor.Delimiters().button(1)->click();
        EXPECT_EQ(editor.MatchedLabel().text().toStdString(), "Matched centroids:  1");
        // Saved into the folder set as the converter path above, where the import window can pick
        // it up by its bare name.
        EXPECT_TRUE(editor.SaveTo(m_folder / "conv/made.acr"));
    });
    window.NewButton().click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(window.ConverterBox().currentText().toStdString(), "made.acr");
    EXPECT_TRUE(IsCentroidConverterEditable("made.acr"));

    // Edit reads the saved converter back.
    shown = false;
    // This hook clicks no delimiter. The match of 1 therefore shows that the comma came back from
    // the saved file.
    window.SetEditorShown([&](CPartConverterEditorWindow& editor) {
        shown = true;
        EXPECT_EQ(editor.windowTitle().toStdString(), "Edit Centroid File Converter");
        EXPECT_EQ(editor.MatchedLabel().text().toStdString(), "Matched centroids:  1");
    });
    window.EditButton().click();
    EXPECT_TRUE(shown);
}

TEST_F(PartConverterEditorWindowTest, ImportBomOpensTheEditorAndSelectsWhatItSaved)
{
    std::filesystem::create_directories(m_folder / "bomconv");
    Options().paths.SetText("BOM Converters", m_folder / "bomconv");
    const std::string list = m_folder / "board.bom";
    std::ofstream(list) << "R1 DEV P1 DESC 10K 5% X\n";
    BomConverterList().clear();
    CImportBomFileModel model;
    CImportBomFileWindow window(model, nullptr);
    window.ListBox().setText(QString::fromStdString(list));
    // No converter is selected yet, so there is nothing to edit; the button comes on once made.acr
    // has been saved and selected.
    EXPECT_FALSE(window.EditButton().isEnabled());
    bool shown = false;
    window.SetEditorShown([&](CPartConverterEditorWindow& editor) {
        shown = true;
        EXPECT_EQ(editor.windowTitle().toStdString(), "Create BOM File Converter");
        // The sample's fields are separated by single blanks and have uneven lengths, so it is
        // read with fixed widths off.
        editor.FixedWidth().setChecked(false);
        EXPECT_EQ(editor.MatchedLabel().text().toStdString(), "Matched BOM Entries:  1");
        EXPECT_TRUE(editor.SaveTo(m_folder / "bomconv/made.acr"));
    });
    window.NewButton().click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(window.ConverterBox().currentText().toStdString(), "made.acr");
    EXPECT_TRUE(window.EditButton().isEnabled());
}

}  // namespace
