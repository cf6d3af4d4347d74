// Fixture of the analysis tests: a clean session with a small design in a real layer table (its
// own aperture list) that is the current design, so references resolve against it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

class AnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
    }
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }

    CLayer* Layer(int n) { return m_table->GetLayer(n); }
    // Adds a flash at (x, y) on layer n and returns it.
    CDbItem* Flash(int n, int x, int y, int dcode = 10)
    {
        EXPECT_TRUE(Layer(n)->AddFlash(TPt<int>(x, y), dcode, 0, 0, 0, false));
        return Layer(n)->GetLastItem();
    }

    pxtest::TempFolder m_folder{"analysis"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};
