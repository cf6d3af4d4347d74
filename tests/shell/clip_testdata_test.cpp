// Clip on a real board of the shared test data (skipped when it is absent): each layer of an
// Allegro board clipped Inside a window in its middle keeps nothing wholly inside the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/add/Clip.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "model/ItemStore.h"
#include "fab/ItemPolys.h"
#include <algorithm>
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Clips a window out of the middle of real Gerber layers and checks that no live item is left
// wholly inside it. Each .art file is read into its own layer table, made the current design,
// clipped through ClipCandidates and ClipItems within one undo frame, and then released. The
// fixture replaces the process-wide design layers and undo recorder for the run and puts the
// former ones back, so later tests in the same process find them unchanged.
fs::path ClipDataBoard()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber" / "allegro172-adi-08_057494d";
}

struct tagCLIPBOARD {
    tagCLIPBOARD() : apertures(false), table(&apertures)
    {
        table.Reset(0);
        table.InitAllLayers(false);
    }
    // Must stay declared before table: members are built in order of declaration, and table is
    // given the address of this list.
    CApertureList apertures;
    CLayerTable table;
};

class ClipTestdataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On a skip here GoogleTest still calls TearDown, which sees m_layers still null and
        // leaves the session alone.
        if (!fs::is_directory(ClipDataBoard()))
            GTEST_SKIP() << "no shared testdata";
        // The former objects are remembered before they are replaced; TearDown has nothing else to
        // restore them from.
        m_layers = &DesignLayers();
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_undo = &UndoRecorder();
        SetUndoRecorder(&m_recorder);
        GetDesignEnv().Undo = 1;
        ASSERT_TRUE(SetUndoEnabled(true));
    }
    void TearDown() override
    {
        if (!m_layers)
            return;
        // The current table is let go before the session is reset.
        SetCurrentLayerTable(nullptr);
        ResetSession();
        // The program's recorder (installed once per process) stays for the tests that follow.
        SetUndoRecorder(m_undo);
        SetDesignLayers(m_layers);
    }

    IDesignLayers* m_layers = nullptr;
    IUndoRecorder* m_undo = nullptr;
    pxtest::TempFolder m_folder{"clip-testdata"};
    // Installed as the global recorder while a test runs, so it has to be uninstalled before the
    // fixture is destroyed.
    CUndoRecorder m_recorder;
};

}  // namespace

TEST_F(ClipTestdataTest, EachLayerClippedInsideKeepsNothingWhollyInside)
{
    int layers = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(ClipDataBoard())) {
        if (e.path().extension() != ".art")
            continue;
        SCOPED_TRACE(e.path().filename().string());
        // A fresh board for each file, so layers and apertures of one file cannot mix with those
        // of the next.
        auto board = std::make_unique<tagCLIPBOARD>();
        std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
        ASSERT_TRUE(CFormatRegistry::ReadWith(*gerber, e.path().string(), board->table));
        SetCurrentLayerTable(&board->table);
        GetDesignEnv().DesignLoaded = 1;
        // Starts the undo history anew, so that it holds no frames from the board read before.
        ASSERT_TRUE(ResetUndo());
        CLayer* layer = nullptr;
        for (int i = 0; i < board->table.GetCount(); ++i)
            if (CLayer* l = board->table.GetLayer(i); l && !l->IsEmpty(true)) {
                // If several layers have items the last one is measured and checked, though all of
                // them are made visible.
                layer = l;
                l->Visibility = 1;
            }
        ASSERT_NE(nullptr, layer);
        TRct<int> window;
        // The union has to start from an empty rectangle, or the starting coordinates would count
        // as part of the layer's extents.
        window.SetEmpty();
        for (CDbItem* item : LiveItemsOf(*layer))
            window.Union(item->GetExtents());
        // The middle third of the layer.
        const int w = (window.x2 - window.x1) / 3, h = (window.y2 - window.y1) / 3;
        // A third is taken off every side. With extents of 0 to 900 in x, w is 300 and the window
        // runs from 300 to 600.
        window = TRct<int>(window.x1 + w, window.y1 + h, window.x2 - w, window.y2 - h);
        CSelectFilter filter;
        filter.Reset();
        filter.mode = kSelectWindowXing;
        // The candidates are gathered before the clip and kept, so a leftover item can be looked
        // up in the list afterwards.
        const std::vector<CDbItem*> items = ClipCandidates(board->table, filter, window, true, true);
        ASSERT_FALSE(items.empty());
        {
            // The scope closes the undo frame before the result is examined.
            CUndoFrameScope frame("Clip Window");
            EXPECT_GT(ClipItems(board->table, window, true, true, true, items), 0);
        }
        int inside = 0;
        for (CDbItem* item : LiveItemsOf(*layer))
            if (item->HitTestRect(window, false)) {
                ++inside;
                const TRct<int> x = item->GetExtents();
                const CItemSlot* sl = layer->GetSlot(item->GetStoreIndex());
                // Printed for a leftover item to show how it escaped: "cand 1" means it was among
                // the candidates, "cand 0" that it was not picked or was made by the clip. The
                // state and cells are in hexadecimal, the rest in decimal.
                ADD_FAILURE() << "state " << std::hex << sl->state << " cells " << sl->cells[0] << " " << sl->cells[1] << std::dec << " index " << item->GetStoreIndex() << " of " << layer->GetSlotCount() << " cand " << (std::find(items.begin(), items.end(), item) != items.end()) << " filled " << (item->GetType() == ITEM_POLY && IsFilledItem(*static_cast<CDbPoly*>(item))) << " clear " << item->IsClear() << " type " << item->GetType() << " D" << item->GetDCodeValue() << " ("
                              << x.x1 << ", " << x.y1 << ")-(" << x.x2 << ", " << x.y2 << ") window (" << window.x1
                              << ", " << window.y1 << ")-(" << window.x2 << ", " << window.y2 << ")";
            }
        EXPECT_EQ(0, inside);
        ++layers;
        // The board is freed at the end of this pass, so the global pointer to its table must go
        // first.
        SetCurrentLayerTable(nullptr);
    }
    // Without this a folder holding no .art files would pass with nothing checked.
    EXPECT_GT(layers, 0);
}
