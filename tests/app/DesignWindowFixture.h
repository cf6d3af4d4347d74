// The window tests over a design of their own: the widgets application, a clean session in inch
// units at four decimals, and a layer table with its fixed layers as the current design.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

class DesignWindowTest : public ::testing::Test {
protected:
    explicit DesignWindowTest(const char* folder) : m_folder(folder) {}
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().Precision = 4;
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
    }
    void TearDown() override
    {
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
    }
    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};
