// The cross-probe windows on the offscreen platform against a fake CAD side: "Map CAD to CAM
// Layers" with its trees, drops, buttons, OK and Cancel; the "Cross Probe" page of the
// configuration sheet; the window port's poll timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "app/ConfigurationWindow.h"
#include "app/CrossProbeWindows.h"
#include "appsvc/Env.h"
#include "assembly/parts/CrossProbeLayerMap.h"
#include "assembly/parts/CrossProbeLayerMapDialog.h"
#include "assembly/parts/CrossProbeLink.h"
#include "assembly/parts/CrossProbeSettingsPage.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Clock.h"
#include "shell/ConfigurationSheet.h"
#include "shell/CrossProbeCommands.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing request and an empty one
// look alike. Binary mode leaves line ends untouched, which the exact comparison in the settings
// page test relies on.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Answers "GetLayers" with two classes and "GetFilmRecords" with one film, in the query's wait.
struct FakeCadSide final : ICrossProbeView {
    // Plays the CAD side's whole turn while the query waits: read the request, write the reply,
    // remove the request. A request without "GetLayers" in it gets the film reply, whatever it
    // asked for.
    void Wait(int ms) override
    {
        const std::string request = ReadFile(CrossProbeExchange().RequestPath());
        // The temporary stream is closed at the end of this statement, so the reply is complete on
        // disk before the request disappears.
        std::ofstream(CrossProbeExchange().ReplyPath(), std::ios::binary)
            << (request.find("GetLayers") != std::string::npos
                    ? "(\"TOP\" \"ETCH\") (\"BOTTOM\" \"ETCH\") (\"TOP\" \"PIN\")\n"
                    : "\"TOP_FILM\" \"ETCH/TOP\" \"PIN/TOP\"\n");
        std::remove(CrossProbeExchange().RequestPath().c_str());
        // Time passes only on the fixed clock, so a wait costs the test no real time.
        clock->AdvanceMs(static_cast<uint64_t>(ms));
    }
    // Must be set before the first Wait, which uses it without a null check.
    CFixedClock* clock = nullptr;
};

// Hands the program plain pointers to its own members (clock, fake view, layer table), so TearDown
// has to take them back before the members die.
class CrossProbeWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        SetClock(&m_clock);
        m_cad.clock = &m_clock;
        // Set after the program's ports are installed, so that the fake is the view left in place.
        SetCrossProbeView(&m_cad);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // Index 0 is TOP and index 1 is BOTTOM; the tests below address the CAM tree's top items
        // by these two positions.
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(0)->LyrName = "TOP";
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        m_table->GetLayer(1)->LyrName = "BOTTOM";
        SetCurrentLayerTable(m_table.get());
    }
    void TearDown() override
    {
        // Outside a running event loop, objects given to deleteLater would linger; this deletes
        // them while the table and the clock still exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CrossProbeEnvironmentReset();
        SetCrossProbeView(&ProgramCrossProbeView());
        SetClock(nullptr);
        // The current table is cleared before the table itself is destroyed, so the session is not
        // left pointing at a dead one.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
    }
    // Gives null for a missing parent or child, so a test can check the result before using it.
    static QTreeWidgetItem* Child(QTreeWidget& tree, int top, int child)
    {
        QTreeWidgetItem* item = tree.topLevelItem(top);
        return item ? item->child(child) : nullptr;
    }

    pxtest::TempFolder m_folder{"cross-probe-windows"};
    CFixedClock m_clock{CFixedClock::MakeTime(2027, 1, 1), 1000};
    FakeCadSide m_cad;
    CApertureList m_apertures{false};
    // Built on the address of m_apertures, hence declared after it: members are destroyed in
    // reverse order.
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(CrossProbeWindowsTest, TheMapWindowDropsBothWaysAndOkKeepsTheMap)
{
    CCrossProbeLayerMapDialog model(*m_table);
    CCrossProbeLayerMapWindow window(model, nullptr);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Map CAD to CAM Layers");
    // Fatal, because the lines below use the top items without a null check.
    ASSERT_EQ(window.CadTree().topLevelItemCount(), 2);
    EXPECT_EQ(window.CadTree().topLevelItem(0)->text(0), "ETCH");
    EXPECT_EQ(window.CadTree().topLevelItem(0)->childCount(), 2);
    ASSERT_EQ(window.CamTree().topLevelItemCount(), 2);
    EXPECT_EQ(window.CamTree().topLevelItem(1)->text(0), "BOTTOM");
    // ETCH/BOTTOM onto BOTTOM: mapped there, and grey in the CAD tree.
    window.DropCadOnCam(Child(window.CadTree(), 0, 1), window.CamTree().topLevelItem(1));
    ASSERT_NE(Child(window.CamTree(), 1, 0), nullptr);
    EXPECT_EQ(Child(window.CamTree(), 1, 0)->text(0), "ETCH/BOTTOM");
    EXPECT_EQ(Child(window.CadTree(), 0, 1)->foreground(0).color(), QColor(192, 192, 192));
    // ETCH/TOP is still unmapped; its other colour shows that grey marks the mapped name and not
    // the whole class.
    EXPECT_NE(Child(window.CadTree(), 0, 0)->foreground(0).color(), QColor(192, 192, 192));
    // PIN/TOP dropped on that name goes before it; ETCH/BOTTOM dragged back is unmapped.
    window.DropCadOnCam(Child(window.CadTree(), 1, 0), Child(window.CamTree(), 1, 0));
    // BOTTOM now holds PIN/TOP, then ETCH/BOTTOM, so the drag back below takes child 1.
    EXPECT_EQ(Child(window.CamTree(), 1, 0)->text(0), "PIN/TOP");
    window.DropCamOnCad(Child(window.CamTree(), 1, 1));
    EXPECT_EQ(window.CamTree().topLevelItem(1)->childCount(), 1);
    // "Map to Artwork/Film" maps the film to TOP at once.
    window.Button("Map to Artwork/Film").click();
    EXPECT_EQ(window.CamTree().topLevelItem(0)->childCount(), 2);
    // The film lists ETCH/TOP and PIN/TOP, both now under TOP; PIN/TOP does not stay behind under
    // BOTTOM.
    EXPECT_EQ(window.CamTree().topLevelItem(1)->childCount(), 0);
    window.Button("OK").click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // BOTTOM keeps an entry although nothing is mapped to it any more: two entries, not one.
    ASSERT_EQ(DesignCrossProbeMap().size(), 2u);
    EXPECT_EQ(DesignCrossProbeMap()[0].cadLayers, (std::vector<std::string>{"ETCH/TOP", "PIN/TOP"}));
    EXPECT_TRUE(CCrossProbeLayerMapDialog::StoredPlace().has_value());
}

TEST_F(CrossProbeWindowsTest, CancelWaitsForADragAndPutsTheMapBack)
{
    // Entries are keyed by the layer's ID, not its index. The map is filled before the model is
    // built, so the dialog opens with ETCH/TOP already mapped.
    DesignCrossProbeMap() = {{static_cast<uint32_t>(m_table->GetLayer(0)->ID), false, {"ETCH/TOP"}}};
    const CrossProbeLayerMap before = DesignCrossProbeMap();
    CCrossProbeLayerMapDialog model(*m_table);
    CCrossProbeLayerMapWindow window(model, nullptr);
    window.show();
    window.Button("Clear").click();
    EXPECT_EQ(window.CamTree().topLevelItem(0)->childCount(), 0);
    // While a drag runs, reject() must leave the window open; the same request goes through once
    // the flag is down.
    window.dragging = true;
    window.reject();
    EXPECT_TRUE(window.isVisible());
    window.dragging = false;
    window.Button("Cancel").click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(DesignCrossProbeMap(), before);
}

TEST_F(CrossProbeWindowsTest, TheSettingsPageShowsTheSwitchesAndTheExchangeFolder)
{
    // One switch on and one off, set before the sheet is built, so the page has to show the stored
    // values rather than one fixed state.
    GetDesignEnv().CrossProbe.EnableOnStartup = true;
    GetDesignEnv().CrossProbe.SendOnZoom = false;
    CConfigurationSheet sheet(CConfigurationSheet::kCrossProbePage);
    CConfigurationWindow window(sheet, nullptr);
    CCrossProbePageView& page = window.CrossProbePage();
    EXPECT_EQ(window.Tabs().currentWidget(), &page);
    EXPECT_TRUE(page.Check(3136).isChecked());
    EXPECT_FALSE(page.Check(3137).isChecked());
    EXPECT_TRUE(page.Check(3138).isChecked());
    EXPECT_FALSE(page.Check(3145).isChecked());
    EXPECT_EQ(page.Folder().text().toStdString(), CrossProbeExchange().Folder());
    EXPECT_FALSE(page.Folder().text().isEmpty());
    // OK: the switches into the environment and the options to the CAD side, the link off.
    page.Check(3137).setChecked(true);
    page.Check(3145).setChecked(true);
    // Store takes the ticks out of the widgets first; Apply then carries them into the
    // environment.
    page.Store();
    sheet.Apply();
    EXPECT_TRUE(GetDesignEnv().CrossProbe.SendOnZoom);
    EXPECT_TRUE(GetDesignEnv().CrossProbe.CadLayerControl);
    // CadLayerControl travels under the name "StrictLayerControl". The request is still on disk
    // because nothing ran the fake's Wait, which would have removed it.
    EXPECT_EQ(ReadFile(CrossProbeExchange().RequestPath()),
              "\"!\" \"SendOnZoom\" \"Yes\"\n\"!\" \"StrictLayerControl\" \"Yes\"\n");
}

TEST_F(CrossProbeWindowsTest, TheWindowPortRunsThePollTimer)
{
    CQtCrossProbeWindow port(nullptr, false);
    EXPECT_LE(port.Timer().interval(), 500);
    port.StartPollTimer();
    EXPECT_TRUE(port.Timer().isActive());
    port.StopPollTimer();
    EXPECT_FALSE(port.Timer().isActive());
    // Nobody to ask: the dialog counts as cancelled.
    EXPECT_FALSE(port.RunLayerMapDialog(*m_table));
    // Someone to ask: the modal dialog over the design's map; its OK keeps the map.
    CQtCrossProbeWindow asking(nullptr, true);
    // Queued before the blocking call below, so it runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<CCrossProbeLayerMapWindow*>(w); dialog && dialog->isVisible()) {
                dialog->DropCadOnCam(dialog->CadTree().topLevelItem(0)->child(0), dialog->CamTree().topLevelItem(0));
                dialog->Button("OK").click();
            }
    });
    EXPECT_TRUE(asking.RunLayerMapDialog(*m_table));
    ASSERT_FALSE(DesignCrossProbeMap().empty());
    EXPECT_EQ(DesignCrossProbeMap()[0].cadLayers, (std::vector<std::string>{"ETCH/TOP"}));
}

TEST_F(CrossProbeWindowsTest, MapLayersOnThePageOpensTheDialog)
{
    struct Counting final : ICrossProbeWindow {
        bool RunLayerMapDialog(CLayerTable&) override
        {
            ++opened;
            return true;
        }
        int opened = 0;
    } window;
    SetCrossProbeWindow(&window);
    CCfgCrossProbePage model;
    CCrossProbePageView page(model, nullptr);
    page.MapLayers().click();
    EXPECT_EQ(window.opened, 1);
    // The port points at a local object and TearDown does not reset it, so this line must be
    // reached: keep the check above non-fatal.
    SetCrossProbeWindow(nullptr);
}

}  // namespace
