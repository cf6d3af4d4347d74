// Panelize runs: a virtual panel's layers moved to their place in the film box with the undo step
// that switches the panel off and on, the film box runs, the standard panel's origin step and the
// preview's images.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/StatusServices.h"
#include "appsvc/VirtualPanelRule.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "panel/PanelGrid.h"
#include "panel/PanelizeRun.h"
#include "panel/VirtualPanels.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/UndoFrameRecorder.h"

namespace {

constexpr int kRunInch = 2540000;

// A flash of which only so many copies can be had, as when memory runs out.
class CScarceFlash final : public CDbFlash {
public:
    explicit CScarceFlash(const TPt<int>& at) : CDbFlash(at, 10) {}
    CScarceFlash(const CScarceFlash&) = default;
    CScarceFlash(CScarceFlash&&) noexcept = default;
    PX_ITEM_STORAGE(CScarceFlash)
    CDbItem* Clone() const override { return copiesLeft-- > 0 ? new CScarceFlash(*this) : nullptr; }
    static inline int copiesLeft = 0;
};

using RunRecorder = pxtest::CUndoFrameRecorder;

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

// Three quarters of the memory available is the most the copies may take; an unknown amount, or a
// panel of one image, refuses nothing.
TEST_F(PanelizeRunTest, TheCopiesMayTakeThreeQuartersOfTheMemoryAvailable)
{
    constexpr std::int64_t kMiB = 1 << 20, kGiB = kMiB << 10;
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* name;
        std::int64_t imageBytes, images, available;
        bool fits;
    } cases[] = {
        {"exactly three quarters", 3 * kMiB, 1025, 4 * kGiB, true},
        {"a byte past them", 3 * kMiB + 1, 1025, 4 * kGiB, false},
        {"unknown memory", kGiB, 1'000'000, 0, true},
        {"one image copies nothing", kMost, 1, kMiB, true},
        {"past 64 bits", kMost / 2, 1'000'000, 16 * kGiB, false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(PanelizeMemoryFits(c.imageBytes, 80, c.images, c.available, why), c.fits) << c.name;
        EXPECT_EQ(why.empty(), c.fits) << c.name << ": " << why;
    }
    std::string why;
    EXPECT_FALSE(PanelizeMemoryFits(3 * kMiB + 1, 80, 1025, 4 * kGiB, why));
    EXPECT_EQ(why, "Panelize would need about 3.0 GB of memory for 80 items in 1025 images, 4.0 GB is available. "
                   "Nothing was panelized.");
}

// A copy costs its stored form and its bookkeeping; a polygon's corners besides.
TEST_F(PanelizeRunTest, APolygonsCopyCostsItsCornersToo)
{
    const CDbFlash flash(TPt<int>(0, 0), 10);
    const std::int64_t bytes = PanelizeCopyBytes(flash);
    EXPECT_GE(bytes, static_cast<std::int64_t>(flash.SizeOf() + sizeof(CItemSlot)));
    CDbPoly small(0, 0, 100, 100), large(0, 0, 100, 100);
    for (int i = 0; i < 1000; ++i)
        large.AddCorner(TPt<int>(i, 200), false, false);
    EXPECT_EQ(PanelizeCopyBytes(large) - PanelizeCopyBytes(small), 1000 * static_cast<std::int64_t>(sizeof(CPolyCrn)));
}

// 1000 x 1000 images of a polygon of a million corners would take terabytes: refused before any
// copy is made, with the figures, and the design is as it was.
TEST_F(PanelizeRunTest, AStandardPanelThatCannotFitIsRefusedBeforeAnyCopy)
{
    tagDESIGNENV& env = GetDesignEnv();
    tagPANEL& p = env.Panels[0];
    p.Rows = p.Columns = 1000;
    p.ImageOffsetX = p.ImageOffsetY = kRunInch;
    CLayer* layer = Design().GetLayer(0);
    layer->Visibility = 1;
    CDbPoly poly(0, 0, 100, 100);
    for (int i = 0; i < 1'000'000; ++i)
        poly.AddCorner(TPt<int>(i % 100, 50), false, false);
    ASSERT_TRUE(layer->AddItem(&poly, 0, false, true));
    ResetLogList();
    EXPECT_FALSE(PanelizeWindow(Design(), TRct<int>(-10, -10, 110, 110)));
    const std::string shown = Shown();
    EXPECT_EQ(shown.rfind("Panelize would need about ", 0), 0u) << shown;
    EXPECT_NE(shown.find(" GB of memory for 1 item in 1000000 images, "), std::string::npos) << shown;
    EXPECT_EQ(At(0).size(), 1u);
    EXPECT_TRUE(recorder.labels.empty());
    EXPECT_EQ(env.FilmBox.OriginX, 0);
}

// A copy that cannot be had ends the run as out of memory, never as a null item: while the data
// is gathered nothing is made; in the images those made so far stay in the run's undo step.
TEST_F(PanelizeRunTest, ACopyThatCannotBeHadEndsTheRunAsOutOfMemory)
{
    tagPANEL& p = GetDesignEnv().Panels[0];
    p.Rows = 1;
    p.Columns = 4;
    p.ImageOffsetX = kRunInch;
    const struct {
        int copies;
        std::size_t items;  // on the layer afterwards
        bool undoStep;
    } cases[] = {{0, 1, false}, {2, 2, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        // A layer of each case's own; the one before is hidden, so the run leaves it alone.
        if (n > 0)
            Design().GetLayer(n - 1)->Visibility = 0;
        CLayer* layer = Design().GetLayer(n);
        layer->Visibility = 1;
        CScarceFlash flash(TPt<int>(0, 0));
        ASSERT_TRUE(layer->AddItem(&flash, 0, false, true));
        recorder.labels.clear();
        CScarceFlash::copiesLeft = c.copies;
        EXPECT_FALSE(PanelizeWindow(Design(), TRct<int>(-10, -10, 10, 10)));
        EXPECT_EQ(Shown(), "Memory allocation failure.|");
        EXPECT_EQ(At(n).size(), c.items);
        ++n;
        EXPECT_EQ(recorder.depth, 0);
        EXPECT_EQ(recorder.labels.size(), c.undoStep ? 1u : 0u);
        EXPECT_FALSE(IsBusy());
    }
}

}  // namespace
