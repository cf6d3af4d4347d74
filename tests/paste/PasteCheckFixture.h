// Fixture of the paste check tests: a clean session with a design in a real layer table (its own
// aperture list) that is the current design. Layer 0 Paste Top, 1 Mask Top, 2 NC, 3 Paste Bot,
// 4 Mask Bot; every other layer is a drawing layer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/millpath/MillRouts.h"
#include "nc/NcItemKinds.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

class PasteCheckTest : public ::testing::Test {
protected:
    static constexpr int kPasteTop = 0, kMaskTop = 1, kDrills = 2, kPasteBot = 3, kMaskBot = 4;

    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetNcTools(&m_ncTools);
        SetNcItems(&ProgramNcItemKinds());
        SetMillRouts(&ProgramMillRouts());
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().MacroRunning = 0;
        for (int i = 0; i < m_table->GetCount(); ++i)
            Layer(i)->Type = LT_DRAWING;
        Layer(kPasteTop)->Type = LT_PASTE_TOP;
        Layer(kMaskTop)->Type = LT_MASK_TOP;
        Layer(kDrills)->Type = LT_NC;
        Layer(kPasteBot)->Type = LT_PASTE_BOT;
        Layer(kMaskBot)->Type = LT_MASK_BOT;
    }
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
        SetNcTools(nullptr);
        SetMillRouts(nullptr);
        SetNcItems(nullptr);
    }

    CLayer* Layer(int n) { return m_table->GetLayer(n); }
    int Round(int diameter) { return m_apertures->FindOrAddShape(ApShapeRound, diameter, 0, 0, 0, true); }
    int Rect(int w, int h) { return m_apertures->FindOrAddShape(ApShapeRectangle, w, h, 0, 0, true); }
    CDbFlash* Flash(int layer, int x, int y, int dcode)
    {
        EXPECT_TRUE(Layer(layer)->AddFlash(TPt<int>(x, y), dcode, 0, 0, 0, false));
        return static_cast<CDbFlash*>(Layer(layer)->GetLastItem());
    }
    // A plated drill hit of tool 1 (that size) on the NC layer.
    CDbItem* Drill(int x, int y, int size)
    {
        CNCTool* tool = Layer(kDrills)->GetNCTool(1);
        EXPECT_NE(tool, nullptr);
        if (tool)
            tool->size = size;
        EXPECT_TRUE(Layer(kDrills)->AddDrill(TPt<int>(x, y), 1, 1, 0, 0, 0, false));
        return Layer(kDrills)->GetLastItem();
    }
    // Deletes every item of the layer.
    void Empty(int layer)
    {
        for (int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i)
            if (Layer(layer)->GetSlot(i)->HasLiveItem())
                Layer(layer)->DeleteItem(Layer(layer)->GetSlot(i)->item, false, false, true);
    }
    CAnalysisErrorList* Results(const char* name) { return FindErrorList(AnalysisResults(), name); }
    // The texts of the message boxes shown so far.
    static std::vector<std::string> Boxes() { return pxtest::ShownBoxes(); }

    CNcToolLibrary m_ncTools;
    pxtest::TempFolder m_folder{"paste"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};
