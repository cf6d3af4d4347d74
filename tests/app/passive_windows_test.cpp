// The embedded-passive windows on the offscreen platform: Query > Embedded Passive's window,
// opened through the dispatcher and the program's window ports, steps, finds and closes; the
// report window lists, sorts and names the design.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "DesignWindowFixture.h"
#include "QtWidgetsApp.h"
#include "analysis/passives/PassiveQuery.h"
#include "analysis/passives/PassiveReport.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "app/ExportNcWindow.h"
#include "app/MainMenu.h"
#include "app/PassiveQueryWindow.h"
#include "app/PassiveReportWindow.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/DesignLayers.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"

namespace {

// Runs the two embedded-passive windows on a design with three linked resistors. The query window
// is opened by dispatching its command, so the menu state, the window ports and the life of the
// command are covered along with the buttons. The report window is built directly on a filled
// model and is checked for its rows, its sorting and its layer field. Message boxes and file
// dialogs go to the headless port, whose records the tests read. The command, the ports and the
// current table are global and have to be released in order.
constexpr int kCmdQueryPassive = 2195;

// Resistors "R1" at x = 0 and "R2" at x = 100,000 on layer 4, their bars on layer 1.
void AddResistors(CLayerTable& table)
{
    // GetLayer counts from 0 while the windows count from 1: index 0 is layer 1, and index 3 below
    // is shown as "4: RES".
    CLayer* copper = table.GetLayer(0);
    copper->Type = LT_TOP;
    CLayer* passive = table.GetLayer(3);
    passive->SetType(LT_PASSIVE_SUB, false);
    passive->LyrName = "RES";
    passive->SetPassiveCondLayerFrom(*copper);
    passive->SetPassiveMatConst(100.0);
    copper->Visibility = passive->Visibility = 1;
    int x = 0;
    // R2 lands at x = 0, R10 at 100,000 and R1 at 200,000. This is neither number order nor text
    // order, so stepping in design order and sorting by name give different results.
    for (const char* name : {"R2", "R10", "R1"}) {
        // The bars are 1000 wide and centred 1500 to either side. For x = 0 the left one spans
        // -2000 to -1000 and overlaps the end of the resistor, which starts at -1500.
        ASSERT_TRUE(copper->AddFlash({x - 1500, 0}, 21, 0, 0, 0, false));
        // Fetched at once, because the next flash on this layer becomes the last item.
        CDbItem* bar1 = copper->GetLastItem();
        ASSERT_TRUE(copper->AddFlash({x + 1500, 0}, 21, 0, 0, 0, false));
        CDbItem* bar2 = copper->GetLastItem();
        ASSERT_TRUE(passive->AddFlash({x, 0}, 20, 0, 0, 0, false));
        ASSERT_TRUE(LinkResistor(passive->GetLastItem(), bar1, bar2, name));
        x += 100000;
    }
}

// Sets up a design and the program's ports so that the query command can be dispatched as in the
// running program. The window ports point to m_dialogs, a member, and must be uninstalled before
// the fixture goes away.
class PassiveQueryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        m_apertures = std::make_unique<CApertureList>(false);
        // Shape 20 is the resistor body and 21 its end bars; AddResistors refers to them by these
        // numbers.
        m_apertures->SetShape(20, ApShapeRectangle, 3000, 1000, 0, -1);
        m_apertures->SetShape(21, ApShapeRectangle, 1000, 2000, 0, -1);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().DesignLoaded = 1;
        AddResistors(*m_table);
        m_ports.commandDialogs = &m_dialogs;
        InstallWindowPorts(m_ports);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // The command ends first, while the table and the ports it may use still exist.
        if (IsCommandActive())
            EndActiveCommand();
        // No event loop is running that would carry out deferred deletions, so they are forced
        // here, before the table is destroyed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallWindowPorts({});
        HeadlessUiPort().Clear();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
    }
    // Finds the window among the application's top-level widgets. Hidden ones are passed over, so
    // a window that is closed but not yet deleted counts as gone and the result is null.
    static CPassiveQueryView* OpenWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* view = dynamic_cast<CPassiveQueryView*>(w); view && view->isVisible())
                return view;
        return nullptr;
    }

    pxtest::TempFolder m_folder{"passive-query-window"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CQtWindowDialogs m_dialogs{nullptr};
    CWindowPorts m_ports;
};

TEST_F(PassiveQueryWindowTest, TheWindowStepsFindsAndClosesTheCommand)
{
    // Its menu items, in Query and in Tools > Embedded Passives, and the report's, are on.
    EXPECT_TRUE(MenuCommandAvailable(33200)) << "Embedded Passive...";
    EXPECT_TRUE(MenuCommandAvailable(33197)) << "Embedded Passives... / Report...";
    ASSERT_EQ(DispatchCommand(kCmdQueryPassive), 1);
    CPassiveQueryView* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle().toStdString(), "Query Embedded Passive");
    const struct {
        QPushButton* button;
        const char* text;
    } buttons[] = {{window->FindButton(), "Fin&d"},      {window->FirstButton(), "&First"},
                   {window->NextButton(), "&Next"},      {window->PreviousButton(), "&Previous"},
                   {window->LastButton(), "&Last"},      {window->ClearButton(), "Cl&ear Highlights"},
                   {window->CloseButton(), "&Close"}};
    for (const auto& b : buttons)
        EXPECT_EQ(b.button->text().toStdString(), b.text);
    EXPECT_EQ(window->ZoomBox()->text().toStdString(), "Zoom to Embedded Passive");
    EXPECT_FALSE(window->ZoomBox()->isChecked());

    // Next without a current one: the first; Last, then Next round to the first again.
    window->NextButton()->click();
    EXPECT_EQ(window->SearchEdit()->text().toStdString(), "R2");
    // The resistor is 3000 long and 1000 wide, three squares at 100 ohms each. The first 14
    // characters are just the resistance; the rest of the line is not compared.
    EXPECT_EQ(window->InfoLabel()->text().left(14).toStdString(), "Ohms: 300.00, ");
    window->LastButton()->click();
    EXPECT_EQ(window->SearchEdit()->text().toStdString(), "R1");
    window->NextButton()->click();
    EXPECT_EQ(window->SearchEdit()->text().toStdString(), "R2");
    EXPECT_TRUE(QueryPassiveShown());

    // A typed designator and Enter; one that differs in case is not found.
    window->SearchEdit()->setText(QStringLiteral("R10"));
    QTest::keyClick(window->SearchEdit(), Qt::Key_Return);
    // R10 was the second resistor placed, which puts it at x = 100,000.
    EXPECT_EQ(EPQueryDialog()->Current()->GetLocation().x, 100000);
    // Counted beforehand, so the checks below measure only the boxes added by the failed searches.
    const size_t boxes = HeadlessUiPort().Messages().size();
    window->SearchEdit()->setText(QStringLiteral("r10"));
    window->FindButton()->click();
    ASSERT_EQ(HeadlessUiPort().Messages().size(), boxes + 1);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Embedded Passive: \"r10\" not found.");
    // Enter searches once.
    QTest::keyClick(window->SearchEdit(), Qt::Key_Return);
    // "r10" is still in the field, so one search adds exactly one box. If Enter also pressed a
    // default button, there would be a third.
    EXPECT_EQ(HeadlessUiPort().Messages().size(), boxes + 2);

    // The zoom box sets the run's choice only when clicked.
    window->ZoomBox()->click();
    EXPECT_TRUE(QueryPassiveZoom());
    window->ClearButton()->click();
    EXPECT_FALSE(QueryPassiveShown());

    // Escape leaves it open; Close ends the command and keeps the place.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(IsCommandActive());
    // The move must come before Close, since the reopened window is expected at this place.
    window->move(80, 70);
    window->CloseButton()->click();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(EPQueryDialog(), nullptr);
    EXPECT_EQ(OpenWindow(), nullptr);
    ASSERT_EQ(DispatchCommand(kCmdQueryPassive), 1);
    // The command made a new window, so the pointer is fetched again and the old one is not used
    // any more.
    window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pos(), QPoint(80, 70));
    // The zoom choice outlives the command: the new window starts with the box checked.
    EXPECT_TRUE(window->ZoomBox()->isChecked());
    EndActiveCommand();
    EXPECT_EQ(OpenWindow(), nullptr);
}

// Adds the resistors to the design made by the base fixture. The base setup has to run first
// because it provides the apertures and the table; in teardown the base also goes first, and the
// layer port is restored last.
class PassiveReportWindowTest : public DesignWindowTest {
protected:
    PassiveReportWindowTest() : DesignWindowTest("passive-report-window") {}
    void SetUp() override
    {
        DesignWindowTest::SetUp();
        // Items find their layers through the design's layer port.
        m_ports.Keep(DesignLayers, SetDesignLayers);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures->SetShape(20, ApShapeRectangle, 3000, 1000, 0, -1);
        m_apertures->SetShape(21, ApShapeRectangle, 1000, 2000, 0, -1);
        AddResistors(*m_table);
    }
    void TearDown() override
    {
        DesignWindowTest::TearDown();
        m_ports.Restore();
    }
    // Reads one column from top to bottom as displayed, so the result follows the current sorting
    // and filter.
    static std::vector<std::string> Column(QTreeWidget& list, int column)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            out.push_back(list.topLevelItem(i)->text(column).toStdString());
        return out;
    }
    pxtest::CKeptPorts m_ports;
};

TEST_F(PassiveReportWindowTest, TheListShowsTheRowsAndSortsOnAHeadingClick)
{
    CEPReportDialog model(m_table.get());
    model.Fill();
    CPassiveReportWindow window(model, m_table.get(), nullptr);
    window.show();
    // Only the fixed 26 characters are compared, since the rest of the title depends on the
    // design.
    EXPECT_EQ(window.windowTitle().left(26).toStdString(), "Embedded Passive Report - ");
    QTreeWidget& list = window.List();
    ASSERT_EQ(list.columnCount(), 5);
    EXPECT_EQ(list.headerItem()->text(0).toStdString(), "Reference Designator");
    EXPECT_EQ(list.headerItem()->text(4).toStdString(), "Resistance");
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"R2", "R10", "R1"}));
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"4: RES", "4: RES", "4: RES"}));
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0));
    EXPECT_EQ(window.LayerBox().text().toStdString(), "All");

    // The first click sorts upwards with numbers compared by value, so R2 comes before R10. The
    // second click reverses the list.
    list.header()->sectionClicked(0);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"R1", "R2", "R10"}));
    list.header()->sectionClicked(0);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"R10", "R2", "R1"}));

    // A layer typed into the field and Enter list that layer's alone; no button is pressed.
    window.LayerBox().setFocus();
    // Layer 1 holds just the copper bars, so the list becomes empty.
    window.LayerBox().setText(QStringLiteral("1"));
    QTest::keyClick(&window.LayerBox(), Qt::Key_Return);
    EXPECT_TRUE(Column(list, 0).empty());
    // Enter in the field must not set off a button as well: the window stays open and no file
    // dialog was asked for.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(HeadlessUiPort().FileDialogs().empty());
    window.LayerBox().setText(QStringLiteral("4"));
    window.Generate();
    EXPECT_EQ(Column(list, 0).size(), 3u);
}

}  // namespace
