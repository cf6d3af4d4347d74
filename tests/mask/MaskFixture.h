// Fixture of the mask tests: a clean session with an open design in a real layer table (its own
// aperture list) that is the current design, undo on through the undo stack's own recorder and
// the fixes' undo frames, so a fix can be taken back from its error. Layer 0 is Top, layer 1
// Bottom, layer 2 an NC drill layer; every other layer is of another type unless a test makes it
// an empty Other layer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "nc/tools/NCTool.h"
#include "layers/NcTools.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

constexpr int kMil = 2540;  // database units per thousandth of an inch
constexpr int kMaskInch = 2540000;

class MaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetNcTools(&m_ncTools);
        SetNcItems(&ProgramNcItemKinds());
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&m_recorder);
        SetAnalysisFixUndo(&AnalysisFixUndo());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().MacroRunning = 0;
        ASSERT_TRUE(ResetUndo());
        TypeLayers();
    }
    // A new empty design in place of the old (for the cases of a table).
    void NewDesign()
    {
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        // Apertures within the list's tolerance compare equal: each design has its own list.
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        TypeLayers();
    }
    void TypeLayers()
    {
        for (int i = 0; i < m_table->GetCount(); ++i)
            Layer(i)->Type = LT_DRAWING;
        Layer(0)->Type = LT_TOP;
        Layer(1)->Type = LT_BOTTOM;
        Layer(2)->Type = LT_NC;
    }
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetAnalysisFixUndo(nullptr);
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
        SetNcTools(nullptr);
        SetNcItems(nullptr);
    }

    CLayer* Layer(int n) { return m_table->GetLayer(n); }
    CApertureList& Apertures() { return *m_apertures; }
    int Round(int diameter) { return Apertures().FindOrAddShape(ApShapeRound, diameter, 0, 0, 0, true); }
    int Square(int side) { return Apertures().FindOrAddShape(ApShapeSquare, side, 0, 0, 0, true); }
    int Rect(int w, int h) { return Apertures().FindOrAddShape(ApShapeRectangle, w, h, 0, 0, true); }
    CDbFlash* Flash(int layer, int x, int y, int dcode)
    {
        EXPECT_TRUE(Layer(layer)->AddFlash(TPt<int>(x, y), dcode, 0, 0, 0, false));
        return static_cast<CDbFlash*>(Layer(layer)->GetLastItem());
    }
    CDbFlash* NetFlash(int layer, int x, int y, int dcode, uint64_t net)
    {
        EXPECT_TRUE(Layer(layer)->AddFlash(TPt<int>(x, y), dcode, 0, net, 0, false));
        return static_cast<CDbFlash*>(Layer(layer)->GetLastItem());
    }
    CDbItem* Draw(int layer, TPt<int> a, TPt<int> b, int dcode, uint64_t net = 0)
    {
        EXPECT_TRUE(Layer(layer)->AddDraw(a, b, dcode, 0, net, 0, false));
        return Layer(layer)->GetLastItem();
    }
    // A drill hit of tool 1 (that size) on the NC layer 2; plating 0 non-plated, 1 plated.
    CDbItem* Drill(int x, int y, int size, int plating)
    {
        CNCTool* tool = Layer(2)->GetNCTool(1);
        EXPECT_NE(tool, nullptr);
        if (tool)
            tool->size = size;
        EXPECT_TRUE(Layer(2)->AddDrill(TPt<int>(x, y), 1, plating, 0, 0, 0, false));
        return Layer(2)->GetLastItem();
    }
    int LiveItems(int layer)
    {
        int n = 0;
        for (int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i)
            n += Layer(layer)->GetSlot(i)->HasLiveItem() ? 1 : 0;
        return n;
    }
    std::vector<CDbItem*> Items(int layer)
    {
        std::vector<CDbItem*> items;
        for (int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i)
            if (Layer(layer)->GetSlot(i)->HasLiveItem())
                items.push_back(Layer(layer)->GetSlot(i)->item);
        return items;
    }
    // The texts of the message boxes shown so far.
    static std::vector<std::string> Boxes() { return pxtest::ShownBoxes(); }

    CNcToolLibrary m_ncTools;
    CUndoRecorder m_recorder;
    pxtest::TempFolder m_folder{"mask"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};
