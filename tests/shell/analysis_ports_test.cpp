// The analysis under the program's wiring: an error shows itself through the view's window and
// highlight table, and the layer edit's deleted layers leave the netlist results.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "shell/AnalysisViewPort.h"
#include "shell/ViewCommands.h"
#include "view/Highlights.h"
#include "view/LayerDraw.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

// Runs analysis errors and result lists against the program's own view and layer table, drawing
// into a window whose pixels can be read back. SetUp makes the layer table current, shows its
// layers and opens a 64 by 64 window; tests then tie an error to a flash and read what Highlight
// did to the pixels, the highlight table and the view. The view and its hosts are program-wide
// state, so what is installed there comes out before its object dies.
std::unique_ptr<CDrawPort> Recording(int w, int h) { return std::make_unique<CRecordingDrawPort>(w, h, 0); }

class AnalysisPortsTest : public shelltest::PortsDesignTest {
protected:
    AnalysisPortsTest() : PortsDesignTest("analysisports") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        ASSERT_TRUE(m_apertures->SetShape(10, ApShapeRound, 10000, 10000, 0, 0));
        SetCurrentLayerTable(m_table.get());
        for (int n = 0; n < m_table->GetCount(); ++n)
            m_table->GetLayer(n)->Visibility = 1;
        SetViewHost(&m_host);
        m_window = m_host.AddWindow(64, 64);
        SetCurrentView(m_window, false);
        // 64000 units across 64 pixels make 1000 units a pixel, the scale the pixel checks count
        // on: the 10000-unit round of D-code 10, centred at 32000, spans about pixels 27 to 37.
        SetViewWindowRect(TRct<int>(0, 0, 64000, 64000));
        NewScale();
    }
    void TearDown() override
    {
        SetViewHost(nullptr);
        PortsDesignTest::TearDown();
    }
    // Uses the D-code SetUp defined. A failed add is recorded but does not stop the test, and the
    // item returned is then not the flash asked for.
    CDbItem* Flash(int layer, int x, int y)
    {
        EXPECT_TRUE(m_table->GetLayer(layer)->AddFlash(TPt<int>(x, y), 10, 0, 0, 0, false));
        return m_table->GetLayer(layer)->GetLastItem();
    }
    // The cast holds because m_host makes its ports through Recording, which builds this type
    // alone.
    CRecordingDrawPort& Port() { return static_cast<CRecordingDrawPort&>(*m_host.WindowPort(m_window)); }

    CHeadlessViewHost m_host{Recording};
    ViewWindowId m_window = 0;
};

// A zoom to an error or a net is a change of the view like any other: the rubber bands go before
// it and take the new view's pixels after it.
TEST_F(AnalysisPortsTest, AZoomFromTheAnalysisTellsTheCommandHostBeforeAndAfter)
{
    struct Host final : CNullViewCommandHost {
        // The edge is read at the moment of the call: 64000 here shows the old rectangle still in
        // force, 128000 below shows the new one already set.
        void ViewChanging() override { calls.push_back("changing from " + std::to_string(ViewWindow().x2)); }
        void ViewChanged() override { calls.push_back("changed to " + std::to_string(ViewWindow().x2)); }
        std::vector<std::string> calls;
    } commands;
    SetViewCommandHost(&commands);
    struct Restore {
        // Runs before commands is destroyed, being declared after it, so the global host never
        // points at a dead local.
        ~Restore() { SetViewCommandHost(&ProgramViewCommands()); }
    } restore;
    ProgramAnalysisView().SetViewWindow(TRct<int>(0, 0, 128000, 128000));
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"changing from 64000", "changed to 128000"}));
}

TEST_F(AnalysisPortsTest, ErrorInTheViewIsDrawnInTheHighlightColour)
{
    ProgramColors().entries[7] = {std::nullopt, true, MakeRGB(0, 0, 255)};
    m_table->GetLayer(1)->FlashColor = 7;
    CDrcMissingDrillError error;
    CDbItem* flash = Flash(1, 32000, 32000);
    SetAnalysisItemRefFromItem(error.item, flash);
    const uint32_t highlight = ColorFromIndex(AnalysisHighlightColor());
    // With equal colours the checks below could not tell a highlighted flash from a plain one.
    ASSERT_NE(highlight, MakeRGB(0, 0, 255));

    const TRct<int> shown = error.Highlight();
    EXPECT_EQ(shown, flash->GetExtents());
    EXPECT_EQ(CountHighlightProcs(), 1);
    EXPECT_EQ(Port().Pixel(32, 31), highlight);
    EXPECT_EQ(GetViewRect(), TRct<int>(0, 0, 64000, 64000));  // it fills the view: no zoom

    // Every full redraw draws the highlight over the layers.
    PaintView(m_table.get(), Port(), nullptr);
    EXPECT_EQ(Port().Pixel(32, 31), highlight);

    // Taking it off draws the item in its own colour again and frees the slot.
    error.Unhighlight();
    EXPECT_EQ(Port().Pixel(32, 31), MakeRGB(0, 0, 255));
    EXPECT_EQ(CountHighlightProcs(), 0);
    PaintView(m_table.get(), Port(), nullptr);
    EXPECT_EQ(Port().Pixel(32, 31), MakeRGB(0, 0, 255));
}

TEST_F(AnalysisPortsTest, ErrorOutsideTheViewIsZoomedTo)
{
    CDrcMissingDrillError error;
    CDbItem* flash = Flash(1, 5000000, 5000000);
    SetAnalysisItemRefFromItem(error.item, flash);
    const TRct<int> shown = error.Highlight();
    TRct<int> grown = flash->GetExtents();
    // The flash is 10000 units across, so a margin of 254000 on each side gives a view 518000
    // wide.
    grown.Inflate(254000);
    EXPECT_EQ(shown, grown);
    EXPECT_EQ(GetViewRect(), shown);
    const tagVIEWWINDOWS& previous = GetDesignEnv().PreviousView;
    EXPECT_EQ(previous.x1, 0);
    EXPECT_EQ(previous.x2, 64000);
}

TEST_F(AnalysisPortsTest, LayerDeletedInTheLayerEditLeavesTheNetlistResults)
{
    CAnalysisResults& r = AnalysisResults();
    auto* netlist = new CAnalysisErrorList;
    // This property sets the two lists apart: both hold an error with number 1, yet only this list
    // loses its own, so the total goes from 3 to 2.
    netlist->SetProperty(StringId("NetID"), StringId("1"));
    netlist->Append(new CGenericError("one", 1, -1));
    netlist->Append(new CGenericError("two", 2, -1));
    auto* other = new CAnalysisErrorList;
    other->Append(new CGenericError("three", 1, -1));
    AddAnalysisErrorList(r, netlist);
    AddAnalysisErrorList(r, other);

    m_table->BeginLayerEdit();
    m_table->GetLayer(1)->Reset(false);  // the dialog dropped the layer
    m_table->CommitLayerEdit();
    ASSERT_EQ(netlist->GetCount(), 1);
    EXPECT_EQ(static_cast<CGenericError*>(netlist->GetAt(0))->message, "two");
    EXPECT_EQ(other->GetCount(), 1);
    EXPECT_EQ(r.total, 2);
}

}  // namespace
