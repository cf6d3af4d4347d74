// Panelize runs: a virtual panel's layers moved to their place in the film box with the undo step
// that switches the panel off and on, the film box runs, the standard panel's origin step and the
// preview's images.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/VirtualPanelRule.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/UndoRecorder.h"
#include "panel/PanelGrid.h"
#include "panel/PanelizeRun.h"
#include "panel/VirtualPanels.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

constexpr int kRunInch = 2540000;

// The frames' labels and the state actions of the runs.
struct RunRecorder final : IUndoRecorder {
    void BeginUndoFrame() override { ++depth; }
    void EndUndoFrame(const char* label) override
    {
        if (--depth == 0)
            labels.emplace_back(label);
    }
    void AddUndoRecord(int, CLayer*, CItemSlot*, std::unique_ptr<tagITEMCOPYRECORD>) override {}
    void AddActionUndoRecord(int kind, std::unique_ptr<IUndoAction> action) override
    {
        kinds.push_back(kind);
        actions.push_back(std::move(action));
    }
    void ResetUndo() override {}
    bool SetUndoRecording(bool) override { return true; }
    int depth = 0;
    std::vector<std::string> labels;
    std::vector<int> kinds;
    std::vector<std::unique_ptr<IUndoAction>> actions;
};

class PanelizeRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        ASSERT_EQ(m_apertures->DefineGerberAperture("ADD10C,0.010", true, true), 10);
        SetUndoRecorder(&recorder);
    }
    void TearDown() override
    {
        SetUndoRecorder(nullptr);
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    std::vector<TPt<int>> At(int layer) const
    {
        std::vector<TPt<int>> out;
        CLayer* l = m_design->GetLayer(layer);
        for (int64_t k = 0; l->HasStorage() && k < l->GetSlotCount(); ++k)
            if (CDbItem* it = l->GetItem(static_cast<int>(k)))
                out.push_back(it->GetLocation());
        return out;
    }
    std::string Shown()
    {
        std::string all;
        for (const auto& m : HeadlessUiPort().Messages())
            all += m.request.text + "|";
        HeadlessUiPort().Clear();
        return all;
    }
    // A virtual panel over layer 0 holding a flash at the origin.
    int VirtualPanel(int columns, int rows, int x, int y)
    {
        const int n = FindOrAddVirtualPanel(*m_design, columns, rows, x, y, true);
        AddLayerToVirtualPanel(*m_design, n, 0);
        m_design->GetLayer(0)->Virtual = n;
        EXPECT_TRUE(m_design->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        return n;
    }
    CLayerTable& Design() { return *m_design; }
    RunRecorder recorder;

private:
    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(PanelizeRunTest, AVirtualPanelizeMovesItsLayersByTheOriginAndSwitchesThePanelOn)
{
    tagDESIGNENV& env = GetDesignEnv();
    const int n = VirtualPanel(3, 2, kRunInch, 2 * kRunInch);
    tagPANEL& p = env.Panels[static_cast<size_t>(n)];
    ASSERT_FALSE(IsVirtualPanelActive(n));
    env.FilmBox.OriginX = kRunInch / 2;
    env.FilmBox.OriginY = kRunInch / 4;
    env.CurrentPanel = n;
    std::vector<TRct<int>> recorded;
    ASSERT_TRUE(PanelizeWindow(Design(), PanelFilmBoxWindow(), [&](const TRct<int>& w) { recorded.push_back(w); }));
    EXPECT_EQ(recorded, std::vector<TRct<int>>{PanelFilmBoxWindow()});
    EXPECT_EQ(At(0), std::vector<TPt<int>>{TPt<int>(kRunInch / 2, kRunInch / 4)});
    EXPECT_EQ(p.SavedOffsetX, kRunInch / 2);
    EXPECT_EQ(p.SavedOffsetY, kRunInch / 4);
    EXPECT_EQ(env.FilmBox.OriginX, kRunInch / 2);  // the design origin stays
    EXPECT_TRUE(IsVirtualPanelActive(n));
    EXPECT_EQ(env.ViewVirtualPanels, 1);
    EXPECT_EQ(recorder.labels, std::vector<std::string>{"Panelize Virtual Origin Change"});
    ASSERT_EQ(recorder.kinds, std::vector<int>{UNDO_ACTION_VIRTUAL_PANEL});
    // Undo switches the panel off and the view's repeats back; redo on again while the record is
    // the one panelized.
    recorder.actions[0]->Undo();
    EXPECT_FALSE(IsVirtualPanelActive(n));
    EXPECT_EQ(env.ViewVirtualPanels, 0);
    recorder.actions[0]->Redo();
    EXPECT_TRUE(IsVirtualPanelActive(n));
    EXPECT_EQ(env.ViewVirtualPanels, 1);
    recorder.actions[0]->Undo();
    ++p.UndoStamp;  // panelized again since
    recorder.actions[0]->Redo();
    EXPECT_FALSE(IsVirtualPanelActive(n));
    // Update Virtual Panel Layers takes the layers back by the stored offset.
    UpdateVirtualPanelLayers(Design());
    EXPECT_EQ(At(0), std::vector<TPt<int>>{TPt<int>(0, 0)});
    EXPECT_EQ(Design().GetLayer(0)->Virtual, n);
}

TEST_F(PanelizeRunTest, AutomaticCopiesCentreAVirtualPanelByMovingItsLayersOnly)
{
    tagDESIGNENV& env = GetDesignEnv();
    const int n = VirtualPanel(1, 1, 0, 0);
    ASSERT_TRUE(Design().GetLayer(1)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));  // not on the panel
    tagPANEL& p = env.Panels[static_cast<size_t>(n)];
    p.Options = 0x1;
    p.ImageSpacingX = p.ImageSpacingY = kRunInch / 10;
    env.FilmBox.Width = 10 * kRunInch + kRunInch / 20;
    env.FilmBox.Height = 12 * kRunInch + kRunInch / 20;
    // What the grid of one flash gives, worked out on a copy.
    tagPANEL expected = p;
    const TRct<int> data = Design().GetLayer(0)->GetExtents(true);
    FitToFilmBox(expected, data, env.FilmBox.Width, env.FilmBox.Height);
    std::vector<TRct<int>> images;
    TPt<int> centre(0, 0);
    ASSERT_TRUE(BuildImageRects(expected, data, env.FilmBox.Width, env.FilmBox.Height, images, centre));
    ASSERT_NE(centre, TPt<int>(0, 0));
    ASSERT_TRUE(PanelizeFilmBox(Design(), n));
    EXPECT_EQ(env.CurrentPanel, 0);  // put back after the run
    EXPECT_EQ(p.Columns, expected.Columns);
    EXPECT_EQ(p.Rows, expected.Rows);
    EXPECT_EQ(p.ImageOffsetX, kRunInch / 10 + data.x2 - data.x1);
    EXPECT_EQ(At(0), std::vector<TPt<int>>{centre});
    EXPECT_EQ(At(1), std::vector<TPt<int>>{TPt<int>(0, 0)});
    EXPECT_EQ(env.FilmBox.OriginX, 0);
    EXPECT_EQ(env.FilmBox.OriginY, 0);
    EXPECT_TRUE(IsVirtualPanelActive(n));
}

TEST_F(PanelizeRunTest, RunsThatCannotPanelizeChangeNothing)
{
    tagDESIGNENV& env = GetDesignEnv();
    const int n = FindOrAddVirtualPanel(Design(), 2, 3, kRunInch, 0, true);
    AddLayerToVirtualPanel(Design(), n, 0);
    Design().GetLayer(0)->Virtual = n;
    const struct {
        const char* name;
        int panel;
        bool filmBox;
        std::string shown;
    } cases[] = {
        {"a panel whose layers are empty", n, true, "No data found in window/filmbox. Nothing to Panelize.|"},
        {"a panel past the count", n + 1, true, ""},
        {"a negative panel", -1, true, ""},
        {"a current panel past the count", n + 1, false, ""},
    };
    for (const auto& c : cases) {
        if (c.filmBox) {
            EXPECT_FALSE(PanelizeFilmBox(Design(), c.panel)) << c.name;
        } else {
            env.CurrentPanel = c.panel;
            EXPECT_FALSE(PanelizeWindow(Design(), PanelFilmBoxWindow())) << c.name;
            env.CurrentPanel = 0;
        }
        EXPECT_EQ(Shown(), c.shown) << c.name;
        EXPECT_FALSE(IsVirtualPanelActive(n)) << c.name;
        EXPECT_EQ(env.ViewVirtualPanels, 0) << c.name;
        EXPECT_TRUE(recorder.labels.empty()) << c.name;
    }
}

TEST_F(PanelizeRunTest, TheStandardPanelsOriginChangeIsOneUndoStep)
{
    tagDESIGNENV& env = GetDesignEnv();
    tagPANEL& p = env.Panels[0];
    p.Options = 0x1;
    env.FilmBox.Width = 4 * kRunInch + kRunInch / 2;
    env.FilmBox.Height = 2 * kRunInch + kRunInch / 2;
    p.ImageSpacingX = p.ImageSpacingY = kRunInch;
    CLayer* layer = Design().GetLayer(0);
    layer->Visibility = 1;
    ASSERT_TRUE(layer->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(PanelizeFilmBox(Design(), 0));
    EXPECT_EQ(recorder.labels, std::vector<std::string>{"Panelize Standard"});
    ASSERT_EQ(recorder.kinds, std::vector<int>{UNDO_ACTION_ORIGIN});
    const TPt<int> centred(env.FilmBox.OriginX, env.FilmBox.OriginY);
    EXPECT_NE(centred, TPt<int>(0, 0));
    recorder.actions[0]->Undo();
    EXPECT_EQ(TPt<int>(env.FilmBox.OriginX, env.FilmBox.OriginY), TPt<int>(0, 0));
    recorder.actions[0]->Redo();
    EXPECT_EQ(TPt<int>(env.FilmBox.OriginX, env.FilmBox.OriginY), centred);
}

TEST_F(PanelizeRunTest, ThePreviewShowsTheImagesAndLeavesTheDesignAsItWas)
{
    tagDESIGNENV& env = GetDesignEnv();
    CLayer* layer = Design().GetLayer(0);
    layer->Visibility = 1;
    tagPANEL p;
    p.Rows = 2;
    p.Columns = 3;
    p.ImageOffsetX = kRunInch;
    p.ImageOffsetY = 2 * kRunInch;
    tagPANELPREVIEW preview;
    EXPECT_FALSE(PreviewPanelImages(Design(), false, 0, p, nullptr, preview));
    EXPECT_EQ(Shown(), "No data found in filmbox.\nNothing to Preview.|");
    ASSERT_TRUE(layer->AddFlash(TPt<int>(kRunInch, kRunInch), 10, 0, 0, 0, false));
    ASSERT_TRUE(PreviewPanelImages(Design(), false, 0, p, nullptr, preview));
    ASSERT_EQ(preview.images.size(), 6u);
    EXPECT_TRUE(preview.vented.empty());
    EXPECT_EQ(preview.images[5], TRct<int>(3 * kRunInch, 3 * kRunInch, 3 * kRunInch, 3 * kRunInch));
    // With venting the widened images come too; automatic copies work on a copy of the record.
    p.Options = 0x3;
    p.VentToImage = 100;
    p.ImageSpacingX = p.ImageSpacingY = kRunInch;
    ASSERT_TRUE(PreviewPanelImages(Design(), false, 0, p, nullptr, preview));
    ASSERT_EQ(preview.vented.size(), preview.images.size());
    EXPECT_EQ(preview.vented[0].x1, preview.images[0].x1 - 100);
    EXPECT_EQ(p.Rows, 2);
    EXPECT_EQ(env.FilmBox.OriginX, 0);
    EXPECT_EQ(At(0).size(), 1u);
    EXPECT_TRUE(recorder.labels.empty());
    // No images asked for: nothing, silently.
    p.Options = 0;
    p.Rows = 0;
    EXPECT_FALSE(PreviewPanelImages(Design(), false, 0, p, nullptr, preview));
    EXPECT_EQ(Shown(), "");
}

}  // namespace
