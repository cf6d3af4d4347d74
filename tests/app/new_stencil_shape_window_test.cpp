// "New Stencil Shape" on the offscreen platform: OK following the name, the method radios and the
// kind combo over the model, and the window reached from Stencil Shapes Setup's New... through the
// program's ports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "QtWidgetsApp.h"
#include "app/NewStencilShapeWindow.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "stencil/NewStencilShapeDialog.h"
#include "stencil/StencilFile.h"
#include "stencil/dialogs/StencilShapesDialog.h"

namespace stencil_shape_windows_test {

// Tests the window for a new stencil shape, first directly over its model and then as opened by
// the shapes dialog. The fixture's file already holds the shapes "Home" and "Bone", which gives
// the name check something to collide with. Edits act on the model's working shape and values at
// once, while the target takes its name and kind when the window is accepted. TearDown removes the
// window ports, as the second test installs its own.
class StencilShapeWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        HeadlessUiPort().Clear();
        for (const auto& [name, kind] : {std::pair{"Home", kShapeHomePlate}, std::pair{"Bone", kShapeDogBone}}) {
            CStencilShape s;
            s.SetKindDefaults(kind, true, true, true);
            s.name = StringId(name);
            m_file.shapes.push_back(s);
        }
    }
    void TearDown() override
    {
        InstallWindowPorts({});
        HeadlessUiPort().Clear();
    }
    CStencilFile m_file;
};

TEST_F(StencilShapeWindowsTest, ANewShapesOkFollowsTheNameAndTheRadiosShowStoredValues)
{
    CStencilShape target;
    target.SetKindDefaults(kShapeRectangle, false, true, true);
    // A stored percentage gives the window something to show: the width row must open with its
    // percent radio on and 80.000 in the field.
    target.Mod(kModWidth).method = kModPercent;
    target.Mod(kModWidth).percent = 80.0;
    CNewStencilShapeDialog model(target, 0, true, m_file);
    CNewStencilShapeWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "New Stencil Shape");
    EXPECT_EQ(window.Name()->text().toStdString(), "StencilShape1");
    EXPECT_TRUE(window.OkButton()->isEnabled());
    window.Name()->clear();
    // QLineEdit's clear does not emit textEdited, so it is sent by hand; the OK button follows
    // that signal.
    emit window.Name()->textEdited(QString());
    EXPECT_FALSE(window.OkButton()->isEnabled());
    window.Name()->setText(QStringLiteral("Home"));
    emit window.Name()->textEdited(QStringLiteral("Home"));
    // OK only needs a name that is not empty. That "Home" is already in use is found later, in
    // accept.
    EXPECT_TRUE(window.OkButton()->isEnabled());

    EXPECT_TRUE(window.SizePercent(1)->isChecked());
    EXPECT_EQ(window.Size(1)->text().toStdString(), "80.000");
    window.SizeAmount(1)->click();
    EXPECT_FALSE(model.values.sizePercent[1]);

    // A Home Plate's length row and label.
    const int homePlate = window.Kind()->findText(QString::fromLatin1(GetStencilShapeKindName(kShapeHomePlate)));
    ASSERT_GE(homePlate, 0);
    window.Kind()->setCurrentIndex(homePlate);
    // The working shape follows the combo box immediately, before OK.
    EXPECT_EQ(model.Working().kind, kShapeHomePlate);
    EXPECT_EQ(window.SizeLabel(2)->text().toStdString(), "Inset/Protrusion Length:");
    // A home plate uses row 2 for its length but has no use for row 3, so only the first is
    // enabled.
    EXPECT_TRUE(window.Size(2)->isEnabled());
    EXPECT_FALSE(window.Size(3)->isEnabled());

    // "Home" is taken: the window stays.
    window.show();
    window.accept();
    EXPECT_TRUE(window.isVisible());
    // One refusal gives exactly one message, and a new name then lets the same window close.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    window.Name()->setText(QStringLiteral("Plate"));
    window.accept();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(target.name, StringId("Plate"));
    EXPECT_EQ(target.kind, kShapeHomePlate);
}

TEST_F(StencilShapeWindowsTest, TheShapesDialogsNewOpensTheWindowThroughTheProgramsPorts)
{
    CWindowPorts ports;
    ports.newStencilShapeDialog = &RunNewStencilShapeWindow;
    // Without this entry in the ports the shapes dialog would have no window to open for New.
    InstallWindowPorts(ports);
    CStencilShapesDialog model(false, false, 0, &m_file, nullptr, nullptr);
    model.Open(nullptr);
    // New blocks while the window is open, so the accept is queued beforehand and runs from the
    // window's event loop. It picks the visible window of the right type among all top-level
    // widgets.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<CNewStencilShapeWindow*>(w); window && window->isVisible())
                window->accept();
    });
    ASSERT_TRUE(model.New());
    // Two shapes from SetUp plus the new one, which is appended last under the proposed name.
    ASSERT_EQ(model.Rows().size(), 3u);
    EXPECT_EQ(model.Rows()[2].name, "StencilShape1");
}

}  // namespace stencil_shape_windows_test
