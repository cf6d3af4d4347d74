// Fixture of the view tests: a fresh session, a design of its own (the real layer table and an
// aperture list of its own) made current, a few colours, and a headless host whose windows are
// recording ports of 64 x 64 pixels; window 1 is current and shows (0, 0)-(64,000, 64,000), one
// pixel per 1,000 database units.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ItemDraw.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"

namespace viewtest {

constexpr COLORREF kBlack = 0;
constexpr COLORREF kRed = MakeRGB(255, 0, 0);
constexpr COLORREF kGreen = MakeRGB(0, 255, 0);
constexpr COLORREF kYellow = MakeRGB(255, 255, 0);
constexpr COLORREF kWhite = MakeRGB(255, 255, 255);
constexpr COLORREF kBlue = MakeRGB(0, 0, 255);
// Colour indexes the tests define.
constexpr int kIndexBlack = 0, kIndexRed = 1, kIndexGreen = 2, kIndexWhite = 3, kIndexBlue = 4;

inline std::unique_ptr<CDrawPort> MakeRecording(int w, int h) { return std::make_unique<CRecordingDrawPort>(w, h, 0); }

}  // namespace viewtest

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        CColorTable& colours = ProgramColors();
        const COLORREF rgb[] = {viewtest::kBlack, viewtest::kRed, viewtest::kGreen, viewtest::kWhite, viewtest::kBlue};
        for (int i = 0; i < 5; ++i) {
            colours.entries[static_cast<size_t>(i)].defined = true;
            colours.entries[static_cast<size_t>(i)].rgb = rgb[i];
        }
        GetDesignEnv().BkColor = viewtest::kIndexBlack;
        GetDesignEnv().DesignLoaded = 1;
        GetEnvironment().OriginMarkerShown = false;
        SetViewHost(&m_host);
        m_window = m_host.AddWindow(64, 64);
        SetCurrentView(m_window, false);
        Show(TRct<int>(0, 0, 64000, 64000));
    }
    void TearDown() override
    {
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
        SetDesignLayers(nullptr);
    }
    void Show(const TRct<int>& r)
    {
        SetViewWindowRect(r);
        NewScale();
    }
    CRecordingDrawPort& Port() { return static_cast<CRecordingDrawPort&>(*m_host.WindowPort(m_window)); }
    // A layer made visible with its flash and draw colour.
    CLayer* Layer(int n, int colour)
    {
        CLayer* l = m_table->GetLayer(n);
        l->Visibility = 1;
        l->FlashColor = static_cast<uint32_t>(colour);
        l->DrawColor = static_cast<uint32_t>(colour);
        return l;
    }
    // D-code d as a standard shape.
    void Define(int d, int shape, int w, int h = 0)
    {
        ASSERT_TRUE(m_apertures->SetShape(d, shape, w, h ? h : w, 0, 0));
    }

    pxtest::TempFolder m_folder{"view"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CHeadlessViewHost m_host{viewtest::MakeRecording};
    ViewWindowId m_window = 0;
};
