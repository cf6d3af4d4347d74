// A generated top paste layer of round pads on a 50 mil grid under square step areas on a grid
// of cells, each half its cell's width and height (a quarter of the board), of two thicknesses:
// the board of the step marks and stepped export benchmarks.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"

namespace benchboard {

inline constexpr int kPitch = 127000;  // 50 mil

struct SteppedBoard {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    SteppedBoard(int64_t flashes, int areas)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApRound(63500));
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        CLayer* paste = table.GetLayer(0);
        paste->Type = LT_PASTE_TOP;
        const int side = static_cast<int>(std::ceil(std::sqrt(double(flashes))));
        std::vector<tagRUNITEM> run;
        run.reserve(static_cast<size_t>(flashes));
        for (int64_t c = 0; c < flashes; ++c) {
            tagRUNITEM pad;
            pad.type = ITEM_FLASH;
            pad.start = pad.end = TPt<int>(static_cast<int>(c % side) * kPitch, static_cast<int>(c / side) * kPitch);
            pad.dcode = 10;
            run.push_back(pad);
        }
        paste->AddRun(run.data(), run.size());
        // Areas on a grid of cells, each half its cell's width and height; two thicknesses.
        table.stepThicknesses = {NewStepThickness(12700), NewStepThickness(15240)};
        const int cellsPerSide = static_cast<int>(std::ceil(std::sqrt(double(areas))));
        const int64_t width = int64_t(side) * kPitch;
        const int cell = static_cast<int>(width / cellsPerSide);
        for (int a = 0; a < areas; ++a) {
            const int x = (a % cellsPerSide) * cell + cell / 4, y = (a / cellsPerSide) * cell + cell / 4;
            CDbPoly poly(x, y, x + cell / 2, y + cell / 2);
            poly.SetRaster(true);
            poly.SetStepIndex(table.stepThicknesses[static_cast<size_t>(a % 2)].Id);
            paste->AddItem(&poly, 0, false, false);
        }
        paste->GetExtents(true);
    }
    ~SteppedBoard()
    {
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(nullptr);
    }
};

}  // namespace benchboard
