// Fixture of the coupon tests: a board of 4 or 8 copper layers with an NC layer, the coupon
// design prepared from it, and reading written Gerber and NC files back onto spare layers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/StrokeFont.h"
#include "ionc/NcReaderFixture.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"

namespace coupontest {

constexpr int kInch = 2540000;
constexpr int Mil(double mils) { return static_cast<int>(mils * 2540 + (mils >= 0 ? 0.5 : -0.5)); }

// Answers the signal layer count question with a fixed count, or cancels.
class CFixedCount final : public ISignalLayerCountQuestion {
public:
    explicit CFixedCount(int n, bool cancel = false) : m_n(n), m_cancel(cancel) {}
    bool Ask(CSignalLayerCountDlg& dlg) override
    {
        ++asked;
        return !m_cancel && dlg.SetCount(m_n);
    }
    int asked = 0;

private:
    int m_n;
    bool m_cancel;
};

class CouponTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        NcReaderTest::SetUp();
        // The program loads its stroke fonts at start-up; the messages of invalid coupons use them.
        if (LoadsFonts())
            LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
        board = NewTable();
        SetCurrentLayerTable(board);
    }
    void TearDown() override
    {
        coupon.reset();
        SetCurrentLayerTable(nullptr);
        NcReaderTest::TearDown();
    }

    virtual bool LoadsFonts() const { return true; }

    // Copper layers 0 .. copper-1 (Top, Inner ..., Bottom), then an NC layer "Drill" with its own
    // tool table; the rest unused.
    void MakeBoard(int copper)
    {
        for (int i = 0; i < copper; ++i) {
            CLayer& l = *board->GetLayer(i);
            l.Type = i == 0 ? LT_TOP : i == copper - 1 ? LT_BOTTOM : LT_INNER;
            l.LyrName = "L" + std::to_string(i + 1);
        }
        if (copper > 0) {
            CLayer& nc = *board->GetLayer(copper);
            nc.Type = LT_NC;
            nc.LyrName = "Drill";
            boardTools = std::make_unique<CNCToolTable>("Board Tools");
            nc.SetNCToolTable(boardTools.get());
            boardDrillLayer = copper;
        }
    }
    // The coupon design prepared from the board (the question answered with 8 when asked).
    void Prepare(int answer = 8)
    {
        coupon = std::make_unique<CCouponDesign>();
        CFixedCount count(answer);
        ASSERT_TRUE(PrepareCouponDesign(*coupon, *board, -1, &count));
    }
    CLayerTable& Layers() { return coupon->Layers(); }
    CLayer& CouponLayer(int n) { return *coupon->Layers().GetLayer(n); }
    int FindNamed(const CLayerTable& t, const std::string& name) const
    {
        for (int i = 0; i < t.GetCount(); ++i)
            if (t.GetLayer(i)->LyrName == name)
                return i;
        return -1;
    }
    static std::vector<CDbItem*> LiveItems(const CLayer& layer)
    {
        std::vector<CDbItem*> out;
        if (!layer.HasStorage())
            return out;
        for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
            if (CItemSlot* s = layer.GetSlot(k); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    static int CountOfType(const CLayer& layer, int type)
    {
        int n = 0;
        for (CDbItem* it : LiveItems(layer))
            n += it->GetType() == type ? 1 : 0;
        return n;
    }
    // What a layer draws, as the files carry it: flashes, stroked segments (a polyline's edges
    // are written as draws), filled regions, drill hits.
    struct SElements {
        int flashes = 0, segments = 0, regions = 0, drills = 0;
        bool operator==(const SElements&) const = default;
    };
    static SElements Elements(const CLayer& layer)
    {
        SElements e;
        for (CDbItem* it : LiveItems(layer))
            switch (it->GetType()) {
            case ITEM_FLASH: ++e.flashes; break;
            case ITEM_DRAW:
            case ITEM_ARC: ++e.segments; break;
            case ITEM_DRILL: ++e.drills; break;
            case ITEM_POLY:
                if (it->IsRasterPoly())
                    ++e.regions;
                else if (const CPolygon* p = GetBasePoly(it)->GetOutline())
                    e.segments += std::max(0, p->GetCount() - 1);
                break;
            default: break;
            }
        return e;
    }
    // A written file read back onto an unused layer of a fresh table; the layer.
    CLayer* ReadBack(const std::filesystem::path& p, bool nc)
    {
        CLayerTable* t = NewTable();
        CLayer* layer = t->GetLayer(0);
        if (nc) {
            layer->Type = LT_NC;
            tagFILEFORMAT f = EnvFormats().Output(kFormatKindDrill);
            EXPECT_TRUE(ImportNCFile(p.string(), *layer, f, true, nullptr, true, false)) << p;
        } else {
            EXPECT_TRUE(pxtest::LoadGerberLayerFile(p, layer)) << p;
        }
        return layer;
    }
    static bool Logged(std::string_view text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    CLayerTable* board = nullptr;
    int boardDrillLayer = -1;
    std::unique_ptr<CNCToolTable> boardTools;
    std::unique_ptr<CCouponDesign> coupon;
    pxtest::TempFolder out{"coupons"};
};

}  // namespace coupontest
