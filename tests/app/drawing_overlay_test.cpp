// The drawing widget's overlay: the cross-hair is XOR-ed onto a layer of its own, shown combined
// with the picture, and survives the picture being made again.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"
#include "view/ui/DrawingWidget.h"

namespace {

// Pixels where the two pictures differ.
int Differences(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

class DrawingOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_widget = std::make_unique<CDrawingWidget>();
        m_widget->resize(200, 150);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_ports.Keep(DesignLayers, SetDesignLayers);
        SetDesignLayers(&LayerTableDesignLayers());
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().CrossHair.xSize = 0;  // lines across the whole window
        SetViewHost(&m_host);
        m_host.AddWidget(m_widget.get());
        m_widget->SetPaintHandler([](CDrawingWidget&, CDrawPort& port, const CRect*) {
            static_cast<CQImageDrawPort&>(port).Fill(MakeRGB(0, 0, 128));
        });
        SetCurrentView(m_widget->Id(), false);
        CalcLimits();
        NewScale();
        m_widget->RepaintPicture(nullptr);
    }
    void TearDown() override
    {
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_ports.Restore();
        m_widget.reset();
        m_table.reset();
        ResetSession();
    }
    void Move(int x, int y)
    {
        tagVIEWINPUT move;
        move.message = kViewMouseMove;
        move.x = x;
        move.y = y;
        DrawingWndProc(move);
    }

    pxtest::CKeptPorts m_ports;
    pxtest::TempFolder m_folder{"app"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
    CQtViewHost m_host;
    std::unique_ptr<CDrawingWidget> m_widget;
};

}  // namespace

TEST_F(DrawingOverlayTest, TheCrossHairIsShownOverThePictureWithoutChangingIt)
{
    const QImage picture = m_widget->Port().Image().copy();
    Move(50, 40);
    ASSERT_TRUE(GetDesignEnv().CrossHair.Drawn);
    EXPECT_EQ(Differences(m_widget->Port().Image(), picture), 0) << "the picture keeps no cross-hair";
    const QImage shown = m_widget->ShownImage();
    EXPECT_GT(Differences(shown, picture), 0);
    // The horizontal line runs along row 40 as the picture XOR its colour.
    EXPECT_NE(shown.pixel(120, 40) & 0xFFFFFF, picture.pixel(120, 40) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(120, 60) & 0xFFFFFF, picture.pixel(120, 60) & 0xFFFFFF);

    // The picture made again keeps the cross-hair where it is; the next move takes it along.
    RedrawView(false);
    EXPECT_TRUE(GetDesignEnv().CrossHair.Drawn);
    EXPECT_EQ(Differences(m_widget->ShownImage(), shown), 0);
    Move(90, 70);
    const QImage moved = m_widget->ShownImage();
    EXPECT_EQ(moved.pixel(120, 40) & 0xFFFFFF, picture.pixel(120, 40) & 0xFFFFFF) << "no trace of the old line";
    EXPECT_NE(moved.pixel(120, 70) & 0xFFFFFF, picture.pixel(120, 70) & 0xFFFFFF);

    // Erased, nothing is left over the picture.
    EraseCrossHair();
    EXPECT_EQ(Differences(m_widget->ShownImage(), picture), 0);
}

TEST_F(DrawingOverlayTest, ANewSizeClearsTheOverlayAndSaysSo)
{
    int cleared = 0;
    // As the main frame does: the cross-hair is no longer drawn.
    m_widget->SetOverlayClearedListener([&cleared](CDrawingWidget&) {
        ++cleared;
        GetDesignEnv().CrossHair.Drawn = false;
    });
    Move(50, 40);
    m_widget->resize(260, 180);
    // The next feedback drawn at the new size finds the overlay cleared.
    Move(60, 50);
    EXPECT_EQ(cleared, 1);
    EraseCrossHair();
    EXPECT_EQ(m_widget->Overlay().Width(), m_widget->Port().Width());
    EXPECT_EQ(Differences(m_widget->ShownImage(), m_widget->Port().Image()), 0);
}
