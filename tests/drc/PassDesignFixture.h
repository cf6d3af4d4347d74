// A small design for the runs of one analysis pass: the program's NC ports, the round apertures
// D10 (1,000) and D11 (200), a layer table with item storage as the current table, and pass "P".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "analysis/AnalysisSetup.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

// Builds a headless design for each test by pointing the session's global hooks at objects the
// fixture owns, and unhooks them again afterwards. SetUp creates the aperture list, then the layer
// table that takes a pointer to it, then the pass; the helpers work on that table and pass, so
// they are valid only between SetUp and TearDown. A derived fixture that overrides these calls the
// base SetUp first and the base TearDown last.
class PassDesignTest : public ::testing::Test {
protected:
    explicit PassDesignTest(const char* folder) : m_folder(folder) {}

    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetNcTools(&m_tools);
        SetNcItems(&ProgramNcItemKinds());
        SetMillRouts(&ProgramMillRouts());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetAperture(10, new CApRound(1000));
        m_apertures->SetAperture(11, new CApRound(200));
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        HeadlessUiPort().Clear();
        m_setup.AddPass("P");
        m_setup.currentPass = 0;
    }
    void TearDown() override
    {
        ResetSession();
        // The global pointer is cleared before the table is destroyed, so it never points at a
        // freed table.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetMillRouts(nullptr);
        SetNcItems(nullptr);
        SetNcTools(nullptr);
        SetDesignLayers(nullptr);
    }

    CAnalysisPass& Pass() { return *m_setup.GetPass(0); }
    CLayer* Layer(int n) { return m_table->GetLayer(n); }
    // A null net gives net id 0, meaning no net. A failed ASSERT_TRUE leaves only this helper; the
    // calling test goes on.
    void Flash(int layer, int x, int y, int dcode = 10, const char* net = nullptr)
    {
        ASSERT_TRUE(Layer(layer)->AddFlash(TPt<int>(x, y), dcode, 0, net ? StringId(net) : 0, 0, false));
    }
    // The default aperture makes a trace 200 wide: drawn at y 3,000 over a default pad at y 0, it
    // leaves 3,000 - 500 - 100 = 2,400.
    void Draw(int layer, int x1, int y1, int x2, int y2, int dcode = 11, const char* net = nullptr)
    {
        ASSERT_TRUE(
            Layer(layer)->AddDraw(TPt<int>(x1, y1), TPt<int>(x2, y2), dcode, 0, net ? StringId(net) : 0, 0, false));
    }
    // Layer n an NC layer with drills 1 (1,000) and 2 (600) in its tool table.
    CLayer* NcLayer(int n)
    {
        CLayer* nc = Layer(n);
        nc->Type = LT_NC;
        // Only the first element spells out std::pair; the list's type is deduced from it, and the
        // bare braces convert to it.
        for (auto [number, size] : {std::pair{1, 1000}, {2, 600}})
            nc->GetNCToolTable()->AddSimpleTool(number, NC_TOOL_DRILL, size, NC_USAGE_BOTH, 0);
        return nc;
    }

    pxtest::TempFolder m_folder;
    CNcToolLibrary m_tools;
    // Declared before m_table so that it is destroyed after the table, which was given its raw
    // pointer.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CAnalysisSetup m_setup;
};
