// The windows of the dimension and redline balloon dialogs on the offscreen platform: Add
// Dimension's radios, ordinate check and special-character button, its modify form's OK storing
// the fields into the template, and the balloon's caption and single font; the Dimension
// Options, Dimension Properties and Redline Properties run through the window dialogs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/DimensionWindows.h"
#include "app/ExportNcWindow.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/DimensionDialogs.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "netshared/RedlineProperties.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// The children of a kind in the order the window made them.
template <class W>
QList<W*> Children(QWidget* window)
{
    // Direct children only, so an edit that belongs to another control is not counted. The tests
    // index these lists, so adding or reordering controls in a window shifts their positions.
    return window->findChildren<W*>(QString(), Qt::FindDirectChildrenOnly);
}

// Works only on a window whose button box is its direct child. The click runs the window's own OK
// or Cancel handling before it returns.
void Press(QWidget* window, QDialogButtonBox::StandardButton which)
{
    auto* box = window->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(box, nullptr);
    box->button(which)->click();
}

// Keeps one set of text settings per test; the dialog models are built on it, and the balloon test
// reads the applied values back from it.
class DimensionWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        // Typed lengths are read by the design's units, so both settings are fixed before a test
        // converts one: "0.5" then gives 1270000, which is 2540000 to the unit.
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        // Keeps the dialog's text file inside the test's own folder.
        m_settings.TempFilePath = m_folder / "dimension.txt";
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"dimension-windows"};
    tagTEXT m_settings;
};

}  // namespace

TEST_F(DimensionWindowsTest, TheModelessFormShowsTheTemplateAndItsOrdinateCheck)
{
    CDimension t;
    t.Type = 1;
    t.TextLocation = 2;
    CDimensionTextDlg model(m_settings, t, false);
    // Both opening steps come before the window is built, because the window takes its first state
    // from the model.
    model.Open();
    model.OpenDimension(false);
    CDimensionTextWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Add Dimension");
    // The window is never shown, so isVisible() would be false for each button; isHidden() tells
    // which one was hidden on purpose.
    EXPECT_FALSE(window.ApplyButton().isHidden());
    EXPECT_TRUE(window.OkButton().isHidden());
    // Radio ids follow the stored values: 1339 plus Type gives 1340 for type 1, and 1334 plus
    // TextLocation gives 1336 for location 2.
    EXPECT_EQ(window.TypeGroup().checkedId(), 1340);
    EXPECT_EQ(window.LocationGroup().checkedId(), 1336);
    EXPECT_EQ(window.FontList().currentText().toStdString(), "Stroke-Dimension");
    EXPECT_FALSE(window.FontList().isEnabled());
    // Ordinate on a layer without a base: the check is set and cannot be cleared.
    EXPECT_TRUE(window.OrdinateBaseCheck().isChecked());
    EXPECT_FALSE(window.OrdinateBaseCheck().isEnabled());
    // Type 0 is not ordinate, so the forced check is released. The model follows the click at
    // once, without an OK.
    window.TypeGroup().button(1339)->click();
    EXPECT_EQ(model.Type, 0);
    EXPECT_FALSE(window.OrdinateBaseCheck().isChecked());
    EXPECT_EQ(window.OrdinateBaseCheck().text().toStdString(), "Set Ordinate base point:");
    window.SpecialButton().click();
    // Four plain characters, a backslash, x, 8 and 0, and not the single byte they name. They are
    // the whole text because the field was empty before.
    EXPECT_EQ(window.TextEdit().toPlainText().toStdString(), "\\x80");
}

TEST_F(DimensionWindowsTest, TheModifyFormStoresTheFieldsIntoTheTemplateOnOk)
{
    CDimension t;
    CDimensionTextDlg model(m_settings, t, true);
    model.Open();
    model.OpenDimension(false);
    CDimensionTextWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Modify Dimension");
    EXPECT_FALSE(window.OkButton().isHidden());
    // Setting the radios alone is not expected to change the template; the values are read from t
    // only after OK.
    window.TypeGroup().button(1342)->setChecked(true);
    window.OrientationGroup().button(1331)->setChecked(true);
    window.LocationGroup().button(1334)->setChecked(true);
    window.BaselineSpacing().setText(QStringLiteral("0.5"));
    window.TextEdit().setPlainText(QStringLiteral("L=<>"));
    window.OkButton().click();
    // Same id arithmetic backwards: 1342 less 1339 is type 3, and 1334 is location 0.
    EXPECT_EQ(t.Type, 3u);
    EXPECT_EQ(t.Orientation, 1u);
    EXPECT_EQ(t.TextLocation, 0u);
    // 0.5 times 2540000.
    EXPECT_EQ(t.BaselineOffset, 1270000);
    EXPECT_EQ(t.SetOrdinateBase, 0);  // the modify form asks for no base
}

TEST_F(DimensionWindowsTest, TheBalloonDialogHasItsCaptionAndOneFont)
{
    CRedlineBalloonTextDlg model(m_settings);
    model.Open();
    model.OpenBalloon();
    CRedlineBalloonWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Add Redlining Balloon");
    EXPECT_EQ(window.FontList().count(), 1);
    EXPECT_EQ(window.FontList().currentText().toStdString(), "Stroke-Standard");
    EXPECT_FALSE(window.FontList().isEnabled());
    // A zero size is not stored as zero: after Apply, height and width both read 254000, a tenth
    // of a unit.
    window.Field(230).setText(QStringLiteral("0"));
    window.Field(240).setText(QStringLiteral("0"));
    window.TextEdit().setPlainText(QStringLiteral("Look"));
    // Store moves the fields into the model, and Apply moves the model into the settings. Without
    // Store, Apply would not see what was typed here.
    window.Store();
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(m_settings.Height, 254000);
    EXPECT_EQ(m_settings.Width, 254000);
    EXPECT_EQ(m_settings.Mirror, 0);
}

TEST_F(DimensionWindowsTest, TheOptionsWindowStoresItsFieldsAndRefusesALengthThatDoesNotRead)
{
    CDimension t;
    // Both flags start opposite to what the window will set, so an unchanged value cannot pass for
    // a stored one.
    t.BoxText = 0;
    t.ArrowsInside = 1;
    CDimensionOptionsDialog model(t);
    CQtWindowDialogs dialogs(nullptr);
    std::string title;
    // Registered before the dialog is shown, because ShowDimensionOptions blocks until the window
    // closes. The captured locals outlive that call.
    pxtest::WhenModal([&](QWidget* w) {
        title = w->windowTitle().toStdString();
        const QList<QComboBox*> arrows = Children<QComboBox>(w);
        const QList<QLineEdit*> edits = Children<QLineEdit>(w);
        const QList<QCheckBox*> checks = Children<QCheckBox>(w);
        ASSERT_EQ(arrows.size(), 2);
        ASSERT_EQ(edits.size(), 6);
        ASSERT_EQ(checks.size(), 2);
        EXPECT_EQ(checks[0]->text().toStdString(), "Arrows Inside Extension Lines");
        EXPECT_TRUE(checks[0]->isChecked());
        arrows[0]->setCurrentIndex(1);
        checks[0]->setChecked(false);
        checks[1]->setChecked(true);
        edits[0]->setText(QStringLiteral("0.01"));
        Press(w, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(dialogs.ShowDimensionOptions(model));
    EXPECT_EQ(title, "Dimension Options");
    // The expected width comes from the same text run through a second model's Ok, so the test
    // needs no number in internal units.
    CDimension reference;
    CDimensionOptionsDialog expected(reference);
    expected.ExtensionLineWidth = "0.01";
    std::string error;
    ASSERT_TRUE(expected.Ok(error));
    EXPECT_EQ(t.ExtLineWidth, reference.ExtLineWidth);
    // The arrow style is the list index itself: entry 1 is stored as 1.
    EXPECT_EQ(t.First.Arrow, 1u);
    EXPECT_EQ(t.ArrowsInside, 0);
    EXPECT_EQ(t.BoxText, 1);

    // A gap that is not a length: the warning names it, the window stays and nothing is stored.
    const int gap = t.ExtLineGap;
    CDimensionOptionsDialog again(t);
    std::string warning;
    pxtest::WhenModal([&](QWidget* w) {
        Children<QLineEdit>(w)[1]->setText(QStringLiteral("wide"));
        // The warning opens inside the OK click below and blocks it, so its callback has to be
        // registered before that click.
        pxtest::WhenModal([&warning, w](QWidget* box) {
            if (auto* message = dynamic_cast<QMessageBox*>(box)) {
                warning = message->text().toStdString();
                message->accept();
            }
            // The refused window is still open behind the warning; Cancel closes it, otherwise the
            // outer call would never return. It also runs when the inner box is not a message box.
            Press(w, QDialogButtonBox::Cancel);
        });
        Press(w, QDialogButtonBox::Ok);
    });
    EXPECT_FALSE(dialogs.ShowDimensionOptions(again));
    EXPECT_EQ(warning, "Extension Line Gap: \"wide\" is not a length.");
    EXPECT_EQ(t.ExtLineGap, gap);
}

TEST_F(DimensionWindowsTest, ThePropertiesWindowHandsBackItsDigitsAndSuffixes)
{
    // Serves both runs below: OK changes it, and the cancelled run must leave it as it was.
    CDimPropDialog model;
    model.Digits = 3;
    model.Imperial = "in";
    CQtWindowDialogs dialogs(nullptr);
    std::string title;
    pxtest::WhenModal([&](QWidget* w) {
        title = w->windowTitle().toStdString();
        const QList<QComboBox*> digits = Children<QComboBox>(w);
        const QList<QLineEdit*> edits = Children<QLineEdit>(w);
        ASSERT_EQ(digits.size(), 1);
        ASSERT_EQ(edits.size(), 2);
        // Seven entries for 0 to 6 digits, with the index equal to the digit count: 3 shows as
        // index 3, and index 5 comes back as 5.
        EXPECT_EQ(digits[0]->count(), 7);
        EXPECT_EQ(digits[0]->currentIndex(), 3);
        EXPECT_EQ(edits[0]->text().toStdString(), "in");
        EXPECT_EQ(edits[1]->maxLength(), 79);
        digits[0]->setCurrentIndex(5);
        edits[1]->setText(QStringLiteral("mm"));
        Press(w, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(dialogs.ShowDimensionProperties(model));
    EXPECT_EQ(title, "Dimension Properties");
    EXPECT_EQ(model.Digits, 5);
    // The imperial suffix was not edited and returns as given, so OK does not mix up the two
    // suffix fields.
    EXPECT_EQ(model.Imperial, "in");
    EXPECT_EQ(model.Metric, "mm");

    pxtest::WhenModal([](QWidget* w) {
        Children<QLineEdit>(w)[0]->setText(QStringLiteral("inch"));
        Press(w, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(dialogs.ShowDimensionProperties(model));
    // "inch" was typed but cancelled, so the edits reach the model only through OK.
    EXPECT_EQ(model.Imperial, "in");
}

TEST_F(DimensionWindowsTest, TheRedlinePropertiesWindowHandsBackItsFields)
{
    // Declared before the table, which keeps its address and must be destroyed first.
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    CRedlinePropertiesDialog model(table, 0);
    // Four different values in and four others out, so two swapped fields would be noticed in
    // either direction.
    model.DCode = "12";
    model.LineSize = "0.005";
    model.LayerColor = 3;
    model.DefaultColor = 4;
    CQtWindowDialogs dialogs(nullptr);
    std::string title;
    pxtest::WhenModal([&](QWidget* w) {
        title = w->windowTitle().toStdString();
        const QList<QLineEdit*> edits = Children<QLineEdit>(w);
        ASSERT_EQ(edits.size(), 4);
        // D-code, line size, layer colour, default colour.
        EXPECT_EQ(edits[0]->text().toStdString(), "12");
        EXPECT_EQ(edits[1]->text().toStdString(), "0.005");
        EXPECT_EQ(edits[2]->text().toStdString(), "3");
        EXPECT_EQ(edits[3]->text().toStdString(), "4");
        edits[0]->setText(QStringLiteral("20"));
        edits[1]->setText(QStringLiteral("0.01"));
        edits[2]->setText(QStringLiteral("7"));
        edits[3]->setText(QStringLiteral("8"));
        Press(w, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(dialogs.ShowRedlineProperties(model));
    EXPECT_EQ(title, "Redline Properties");
    EXPECT_EQ(model.DCode, "20");
    EXPECT_EQ(model.LineSize, "0.01");
    // The colours are typed as text and come back as numbers, while the D-code and line size above
    // stay text.
    EXPECT_EQ(model.LayerColor, 7);
    EXPECT_EQ(model.DefaultColor, 8);
}
