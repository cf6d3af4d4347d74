// Fixture of the step data tests: a clean session with a current design in a real layer table.
// Layer 0 Top copper, 1 Paste Top, 2 Paste Bot, 3 Bottom copper; every other layer draws.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "layers/AppDesignTables.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

class StepsTest : public ::testing::Test {
protected:
    static constexpr int kTop = 0, kPasteTop = 1, kPasteBot = 2, kBottom = 3;

    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // The program's ports, installed once per process before the first test, come back at the
        // end.
        m_kept.Keep(&DesignLayers, &SetDesignLayers);
        m_kept.Keep(&DesignTables, &SetDesignTables);
        SetDesignLayers(&LayerTableDesignLayers());
        SetDesignTables(&m_designTables);
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().MacroRunning = 0;
        for (int i = 0; i < m_table->GetCount(); ++i)
            Layer(i)->Type = LT_DRAWING;
        Layer(kTop)->Type = LT_TOP;
        Layer(kPasteTop)->Type = LT_PASTE_TOP;
        Layer(kPasteBot)->Type = LT_PASTE_BOT;
        Layer(kBottom)->Type = LT_BOTTOM;
    }
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        m_kept.Restore();
    }

    CLayer* Layer(int n) { return m_table->GetLayer(n); }
    int Round(int diameter) { return m_apertures->FindOrAddShape(ApShapeRound, diameter, 0, 0, 0, true); }
    CDbItem* Flash(int layer, int x, int y)
    {
        EXPECT_TRUE(Layer(layer)->AddFlash(TPt<int>(x, y), Round(10000), 0, 0, 0, false));
        return Layer(layer)->GetLastItem();
    }
    // A filled rectangle naming the thickness identifier (a step area when a record has it).
    CDbItem* Area(int layer, int x1, int y1, int x2, int y2, int id)
    {
        CDbPoly poly(x1, y1, x2, y2);
        poly.SetRaster(true);
        poly.SetStepIndex(id);
        EXPECT_TRUE(Layer(layer)->AddItem(&poly, 0, false, false));
        return Layer(layer)->GetLastItem();
    }
    CItemSlot* SlotOf(int layer, const CDbItem* item)
    {
        for (int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i)
            if (Layer(layer)->GetSlot(i)->item == item)
                return Layer(layer)->GetSlot(i);
        return nullptr;
    }
    std::vector<CST_Data>& Steps() { return m_table->stepThicknesses; }

    CAppDesignTables m_designTables;
    pxtest::CKeptPorts m_kept;
    pxtest::TempFolder m_folder{"steps"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};
