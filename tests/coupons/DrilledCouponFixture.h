// A coupon design laid out like a small board: n signal layers (Top, Inner ..., Bottom; the
// inner ones at the given numbers Plane Pos), then TopMask, BottomMask, the thru-hole drill layer
// and the coupon border, with the same layers on a board table of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/CouponDesign.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace pxtest {

inline constexpr int kMil = 2540;  // 0.001 in

class DrilledCouponTest : public ::testing::Test {
protected:
    void SetUp() override { StartCleanSession(folder); }

    // Lays out both tables; returns the coupon design.
    CCouponDesign& Make(int signals, std::set<int> planes = {})
    {
        // A table goes before the apertures and tools its layers point to.
        coupon.reset();
        board.reset();
        boardToolTable.reset();
        coupon = std::make_unique<CCouponDesign>();
        boardApertures = std::make_unique<CApertureList>(true);
        board = std::make_unique<CLayerTable>(boardApertures.get());
        boardToolTable = std::make_unique<CNCToolTable>("Board Drills");
        boardTools = boardToolTable.get();
        Lay(coupon->Layers(), signals, planes, &coupon->Tools());
        Lay(*board, signals, planes, boardTools);
        coupon->board = board.get();
        coupon->thruDrillLayer = signals + 2;
        coupon->borderLayer = signals + 3;
        return *coupon;
    }

    CLayer* Layer(int n) const { return coupon->Layers().GetLayer(n); }
    CLayer* BoardLayer(int n) const { return board->GetLayer(n); }

    TempFolder folder;
    std::unique_ptr<CCouponDesign> coupon;
    std::unique_ptr<CApertureList> boardApertures;
    std::unique_ptr<CNCToolTable> boardToolTable;
    std::unique_ptr<CLayerTable> board;
    CNCToolTable* boardTools = nullptr;

private:
    static void Lay(CLayerTable& t, int signals, const std::set<int>& planes, INcToolTable* tools)
    {
        t.Reset(0);
        t.InitAllLayers(false);
        auto set = [&t](int n, int type, const std::string& name) {
            CLayer* l = t.GetLayer(n);
            ASSERT_NE(l, nullptr);
            l->SetType(type, false);
            l->SetLyrName(name.c_str());
        };
        for (int n = 0; n < signals; ++n) {
            const int type = n == 0 ? LT_TOP : n == signals - 1 ? LT_BOTTOM : planes.count(n) ? LT_PLANE_POS : LT_INNER;
            set(n, type, "L" + std::to_string(n + 1));
        }
        set(signals, LT_MASK_TOP, "TopMask");
        set(signals + 1, LT_MASK_BOT, "BottomMask");
        set(signals + 2, LT_NC, "ThruDrill");
        t.GetLayer(signals + 2)->SetNCToolTable(tools);
        set(signals + 3, LT_BORDER, "CouponBorder");
    }
};


}  // namespace pxtest
