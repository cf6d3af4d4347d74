// The view under the program's wiring: an item drawn on its own reaches the view's drawing, and the
// item scans narrow the view's own draw limits.
#include <gtest/gtest.h>

#include <memory>

#include "ProgramFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ViewState.h"
#include "platform/Paths.h"
#include "pxdb/DbPainter.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewHost.h"
#include "view/ViewTabs.h"
#include "view/ViewWindow.h"

namespace {

// Handed to the headless host as its port maker. The first test casts a window's port to
// CRecordingDrawPort with static_cast, so making another type here would turn that cast into
// undefined behaviour.
std::unique_ptr<CDrawPort> ViewRecording(int w, int h) { return std::make_unique<CRecordingDrawPort>(w, h, 0); }

class ViewPortsTest : public shelltest::PortsDesignTest {
protected:
    ViewPortsTest() : PortsDesignTest("viewports") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        SetCurrentLayerTable(m_table.get());
        SetViewHost(&m_host);
        // The host is installed first and the window added next, because SetCurrentView takes the
        // id that AddWindow returns. A window of 64 by 64 pixels over 64000 by 64000 units gives
        // 1000 units to a pixel.
        m_window = m_host.AddWindow(64, 64);
        SetCurrentView(m_window, false);
        SetViewWindowRect(TRct<int>(0, 0, 64000, 64000));
        NewScale();
    }
    void TearDown() override
    {
        // m_host is a fixture member and outlives TearDown only briefly, so the global pointer to
        // it is cleared here or it would dangle.
        SetViewHost(nullptr);
        PortsDesignTest::TearDown();
    }
    CHeadlessViewHost m_host{ViewRecording};
    ViewWindowId m_window = 0;
};

TEST_F(ViewPortsTest, AnItemDrawnOnItsOwnLandsInTheCurrentWindow)
{
    ProgramColors().entries[7] = {std::nullopt, true, MakeRGB(0, 0, 255)};
    ASSERT_TRUE(m_apertures->SetShape(10, ApShapeRound, 10000, 10000, 0, 0));
    CLayer* l = m_table->GetLayer(1);
    l->FlashColor = 7;
    ASSERT_TRUE(l->AddFlash(TPt<int>(32000, 32000), 10, 0, 0, 0, false));
    l->GetLastItem()->Draw(-1, 13, nullptr);
    auto& port = static_cast<CRecordingDrawPort&>(*m_host.WindowPort(m_window));
    // The round flash is 10000 units, about ten pixels, across and centred at 32000, the middle of
    // the window. Column 32, row 31 is well inside the disc whichever way the centre rounds.
    EXPECT_EQ(port.Pixel(32, 31), MakeRGB(0, 0, 255));
}

TEST_F(ViewPortsTest, ItemScansNarrowTheViewsDrawLimits)
{
    IViewState& view = ViewState();
    // Both end points lie outside the 0 to 64000 view, so checking the end points alone would miss
    // this segment; it counts because its middle passes through.
    EXPECT_TRUE(view.SegmentCrossesDrawLimits(TPt<int>(-1000, 32000), TPt<int>(70000, 32000)));
    view.SetDrawLimitsToRect(TRct<int>(0, 0, 100, 100));
    EXPECT_EQ(DrawLimits().x2, 100);
    EXPECT_FALSE(view.SegmentCrossesDrawLimits(TPt<int>(-1000, 32000), TPt<int>(70000, 32000)));
    view.RestoreDrawLimits();
    EXPECT_TRUE(view.SegmentCrossesDrawLimits(TPt<int>(-1000, 32000), TPt<int>(70000, 32000)));
}

TEST_F(ViewPortsTest, BoardDatabaseShapesDrawOnTheViewportsPort)
{
    CRecordingDrawPort port(64, 64, 0);
    CViewport viewport;
    viewport.SetWindowSize(64, 64);
    viewport.SetVisibleRect(TRct<int>(0, 0, 64000, 64000));
    viewport.SetUnitsPerPixel(1000);
    viewport.SetViewportDC(&port);
    pxdb::GetDbPainter().Circle(viewport, {32000, 32000}, 4000, true);
    // The port belongs to this test and not to the host's window, so its call list holds just what
    // the painter drew.
    ASSERT_EQ(port.Calls().size(), 1u);
    EXPECT_EQ(port.Calls()[0].kind, DrawCallKind::Ellipse);
}

}  // namespace

// A design's view tabs go with its file: a save writes them under the design's id (not the main
// tab), and opening the file brings a tab closed since then back with its view.
TEST_F(ViewPortsTest, ViewTabsAreSavedAndLoadedWithTheDesign)
{
    Options().folders.appData = m_folder / "appdata";
    GetEnvironment().SetDesignId(0xbeef);
    GetDesignEnv().DesignLoaded = 1;
    // The saved tab names its layers by ID and not by table index: layer 1 has to come back as
    // 0xA1 in the last check.
    m_table->GetLayer(1)->ID = 0xA1;
    m_table->GetLayer(1)->Visibility = 1;
    RenameViewTab(CreateViewTab(m_window), kMainViewTabName);
    const int top = CreateViewTab(0);
    RenameViewTab(top, "Top");
    FindViewTab(top)->limits = TRct<int>(0, 0, 254000, 127000);
    const std::string path = m_folder / "tabs.prdx";
    {
        CDesignFileContext ctx(m_table.get());
        ASSERT_TRUE(SaveDesignFile(ctx, path));
    }
    EXPECT_TRUE(FileExists(ViewTabFilePath(0xbeef)));
    // With the tab gone from memory after the save, the "Top" found after ReadDesignFile must have
    // been read back from disk.
    DestroyViewTab(top);
    {
        CDesignFileContext ctx(m_table.get());
        ASSERT_EQ(ReadDesignFile(ctx, path), 1);
    }
    EXPECT_EQ(GetEnvironment().DesignID, 0xbeefu);
    std::vector<std::string> names;
    for (const tagTABVIEWINFO& t : ViewTabs())
        names.push_back(t.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Main", "Top"}));
    EXPECT_EQ(ViewTabs().back().limits, TRct<int>(0, 0, 254000, 127000));
    EXPECT_EQ(ViewTabs().back().layerIds, std::vector<std::uint32_t>{0xA1});
}
