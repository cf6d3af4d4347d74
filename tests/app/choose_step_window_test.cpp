// "Choose Step" on the offscreen platform: the steps listed with the first selected, OK, a double
// click, a cleared selection and Cancel over both forms of the model, and the window reached
// through the program's ports.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "QtWidgetsApp.h"
#include "app/ChooseStepWindow.h"
#include "io/import/cad/StepChooser.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"

namespace {

const std::vector<std::string> kSteps{"pcb", "coupon", "array [panel]"};

class ChooseStepWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        InstallWindowPorts({});
        HeadlessUiPort().Clear();
    }
};

void DoubleClickRow(CChooseStepWindow& window, int row)
{
    QListWidget& list = window.List();
    // The list lays its items out late; the click needs their places now.
    list.doItemsLayout();
    const QRect box = list.visualItemRect(list.item(row));
    // A double click's first press selects; the test library's double click sends only the second.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

}  // namespace

TEST_F(ChooseStepWindowTest, TheStepsAreListedWithTheFirstSelected)
{
    CChooseStep model(kSteps, "pcb");
    CChooseStepWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Choose Step");
    QListWidget& list = window.List();
    ASSERT_EQ(list.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.item(i)->text().toStdString(), kSteps[(std::size_t)i]);
    EXPECT_EQ(list.viewMode(), QListView::ListMode);
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(list.item(0)->isSelected());
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(window.Ok().text().toStdString(), "OK");
    EXPECT_TRUE(window.Ok().isDefault());
    EXPECT_EQ(window.Cancel().text().toStdString(), "Cancel");

    // OK at once gives the first text.
    window.Ok().click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.GetChosenText(), "pcb");
}

TEST_F(ChooseStepWindowTest, ADoubleClickIsOk)
{
    CChooseStep model(kSteps, "pcb");
    CChooseStepWindow window(model, nullptr);
    window.show();
    DoubleClickRow(window, 2);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(model.IsOK());
    // The panel's text comes back as listed; the reader removes the mark.
    EXPECT_EQ(model.GetChosenText(), "array [panel]");
    EXPECT_EQ(model.GetStepName(), "array");
}

TEST_F(ChooseStepWindowTest, OkWithoutASelection)
{
    {
        SCOPED_TRACE("preset form: the preset");
        CChooseStep model(kSteps, "pcb");
        CChooseStepWindow window(model, nullptr);
        window.List().item(1)->setSelected(true);
        window.List().clearSelection();
        EXPECT_EQ(model.GetSelection(), -1);
        window.Ok().click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(model.GetChosenText(), "pcb");
    }
    {
        SCOPED_TRACE("ODB++ form: the dialog stays open");
        CChooseStep model(kSteps);
        CChooseStepWindow window(model, nullptr);
        window.show();
        window.List().clearSelection();
        window.Ok().click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(model.IsClosed());
        // Choosing an entry then closes it with that step's name.
        window.List().item(1)->setSelected(true);
        window.Ok().click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(model.GetStepName(), "coupon");
    }
}

TEST_F(ChooseStepWindowTest, CancelAndEscapeChooseNothing)
{
    CChooseStep model(kSteps, "pcb");
    CChooseStepWindow window(model, nullptr);
    window.List().item(2)->setSelected(true);
    window.Cancel().click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_TRUE(model.IsClosed());
    EXPECT_FALSE(model.IsOK());
    EXPECT_EQ(model.GetChosenText(), "");

    CChooseStep escaped(kSteps);
    CChooseStepWindow other(escaped, nullptr);
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(other.result(), QDialog::Rejected);
    EXPECT_FALSE(escaped.IsOK());
}

TEST_F(ChooseStepWindowTest, TheImportsReachTheWindowThroughThePorts)
{
    CQtStepChoiceWindow windows(nullptr);
    CWindowPorts ports;
    ports.stepChoice = &windows;
    InstallWindowPorts(ports);
    pxtest::WhenModal([](QWidget* w) {
        auto* window = dynamic_cast<CChooseStepWindow*>(w);
        ASSERT_NE(window, nullptr);
        DoubleClickRow(*window, 2);
    });
    std::string chosen = "pcb";
    EXPECT_TRUE(ChooseIpc2581Step(kSteps, chosen));
    EXPECT_EQ(chosen, "array [panel]");
    pxtest::WhenModal([](QWidget* w) { static_cast<CChooseStepWindow*>(w)->Ok().click(); });
    EXPECT_EQ(CChooseStep::Run(kSteps), 0);
    // The port's own list dialog was not asked.
    EXPECT_TRUE(HeadlessUiPort().ListDialogs().empty());

    // Without the window the headless port answers: Cancel when nothing is scripted.
    InstallWindowPorts({});
    EXPECT_FALSE(ChooseIpc2581Step(kSteps, chosen));
    EXPECT_EQ(HeadlessUiPort().ListDialogs().size(), 1u);
}
