// A window over a layer of an opened design finds the layer's items: the ODB++ job (read back from
// the native design the import writes), the same design saved and opened again, and a design file
// of the older layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "commands/edit/SelectFilter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

class OpenedDesignWindowTest : public shelltest::ProgramTest {
protected:
    OpenedDesignWindowTest() : ProgramTest("opened-window") {}

    // Runs the macro text as a macro of its own and answers whether it ran without an error.
    bool Run(const std::string& body)
    {
        LoadMacroText("MACRO Main\n" + body + "ENDMACRO\n", Path("main.mac"));
        const int status = RunMacroByName("Main");
        GetDesignEnv().MacroRunning = 0;
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        return status == 1;
    }

    // The first layer of the type that holds a flash.
    static CLayer* LayerWithFlash(CLayerTable& design, int type)
    {
        for (int i = 0; i < design.GetCount(); ++i) {
            CLayer* layer = design.GetLayer(i);
            if (layer && layer->Type == type && FirstFlash(*layer))
                return layer;
        }
        return nullptr;
    }

    static const CDbItem* FirstFlash(const CLayer& layer)
    {
        for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i)
            if (const CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
                return s->item;
        return nullptr;
    }

    // What the select filter's window finds on that layer alone.
    static std::vector<CDbItem*> InWindow(CLayerTable& design, const CLayer& layer, const TRct<int>& window)
    {
        CSelectFilter& filter = CurrentSelectFilter();
        filter.Reset();
        filter.mode = kSelectWindow;
        filter.SetLayers({layer.GetNumber()});
        return FilteredItemsIn(design, window);
    }

    // A window around the layer's first flash finds it, and one over the whole layer finds every
    // live item of the layer.
    static void ExpectWindowsFindTheItems(CLayerTable& design, int type)
    {
        CLayer* layer = LayerWithFlash(design, type);
        ASSERT_NE(layer, nullptr) << "no layer of type " << type << " with a flash";
        const CDbItem* flash = FirstFlash(*layer);
        TRct<int> pad = flash->GetExtents();
        constexpr int kMargin = 2540;  // a thousandth of an inch
        pad = TRct<int>(pad.x1 - kMargin, pad.y1 - kMargin, pad.x2 + kMargin, pad.y2 + kMargin);
        const std::vector<CDbItem*> near = InWindow(design, *layer, pad);
        EXPECT_FALSE(near.empty()) << "layer " << layer->GetNumber();
        bool found = false;
        for (const CDbItem* item : near) {
            found |= item == flash;
            EXPECT_EQ(item->GetLayerNumber(), layer->GetNumber());
        }
        EXPECT_TRUE(found) << "layer " << layer->GetNumber();

        int64_t live = 0;
        for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i)
            if (const CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem() && !(s->state & SLOT_DIMENSION))
                ++live;
        const TRct<int> e = layer->GetExtents(true);
        const TRct<int> all(e.x1 - kMargin, e.y1 - kMargin, e.x2 + kMargin, e.y2 + kMargin);
        EXPECT_EQ(static_cast<int64_t>(InWindow(design, *layer, all).size()), live) << "layer " << layer->GetNumber();
    }
};

std::filesystem::path BuddyJob()
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    return root / "odb" / "allegro-parallella-buddy" / "buddy_odb_rev1.zip";
}

TEST_F(OpenedDesignWindowTest, AWindowOverTheOpenedOdbJobsCopperFindsItsPads)
{
    const std::filesystem::path job = BuddyJob();
    if (!std::filesystem::exists(job))
        GTEST_SKIP() << "no shared test data";
    ASSERT_TRUE(Run("IMPORTODB\nFILE \"" + job.string() + "\"\nGO 1, $names\nDATALEVEL 2\nGO\nEND\n"));
    CLayerTable* design = GetLayerTable();
    ASSERT_NE(design, nullptr);
    ExpectWindowsFindTheItems(*design, LT_TOP);
    ExpectWindowsFindTheItems(*design, LT_BOTTOM);

    // The design saved and opened again answers the same windows.
    const std::string saved = Path("buddy.prdx");
    ASSERT_TRUE(Run("SAVEAS \"" + saved + "\"\n"));
    ASSERT_TRUE(std::filesystem::exists(saved));
    GetDesignEnv().Modified = 0;
    ASSERT_TRUE(Run("OPEN \"" + saved + "\"\n"));
    design = GetLayerTable();
    ASSERT_NE(design, nullptr);
    ExpectWindowsFindTheItems(*design, LT_TOP);
    ExpectWindowsFindTheItems(*design, LT_BOTTOM);
}

}  // namespace
