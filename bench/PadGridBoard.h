// A generated top layer for the analysis runs: a square grid of 0.1 inch pitch centred on the
// origin, of 50 mil round pads (D10) each with an 8 mil trace (D11) 40 mil up, inside the pitch.
// One pass "BENCH" on the layer; the design is the current one while the board lives.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisSetup.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"

struct PadGridBoard {
    static constexpr int kPitch = 254000;  // 0.1 inch

    CApertureList apertures{true};
    CLayerTable table{&apertures};
    CAnalysisSetup setup;

    // Crowded: the pads in pairs 0.052 inch apart (a 2 mil gap) along x. Nets: each pad and its
    // trace on a net of its own.
    PadGridBoard(int64_t pads, bool crowded, bool nets)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApRound(127000));  // 50 mil pads
        apertures.SetAperture(11, new CApRound(20320));  // 8 mil traces
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        CLayer* top = table.GetLayer(0);
        top->Type = LT_TOP;
        const int side = static_cast<int>(std::ceil(std::sqrt(double(pads))));
        const int half = side / 2;
        std::vector<tagRUNITEM> run;
        run.reserve(static_cast<size_t>(pads) * 2);
        for (int64_t i = 0; i < pads; ++i) {
            const int col = static_cast<int>(i % side), row = static_cast<int>(i / side);
            // The index's cells reach 64 inches each way.
            const int x = crowded ? (col / 2 - half / 2) * kPitch + (col % 2) * 132080 : (col - half) * kPitch;
            const int y = (row - half) * kPitch;
            const uint64_t net = nets ? StringId(("N" + std::to_string(i)).c_str()) : 0;
            tagRUNITEM pad;
            pad.type = ITEM_FLASH;
            pad.start = pad.end = TPt<int>(x, y);
            pad.dcode = 10;
            pad.net = net;
            run.push_back(pad);
            tagRUNITEM trace;
            trace.type = ITEM_DRAW;
            trace.start = TPt<int>(x, y);
            trace.end = TPt<int>(x, y + 101600);
            trace.dcode = 11;
            trace.net = net;
            run.push_back(trace);
        }
        top->AddRun(run.data(), run.size());
        setup.AddPass("BENCH");
        setup.currentPass = 0;
        Pass().layers = {0};
        GetDesignEnv().MacroRunning = 1;  // no questions, no boxes
    }
    ~PadGridBoard() { SetCurrentLayerTable(nullptr); }
    PadGridBoard(const PadGridBoard&) = delete;
    PadGridBoard& operator=(const PadGridBoard&) = delete;

    CAnalysisPass& Pass() { return *setup.GetPass(0); }
};
