// Fixture of the design-file tests: a clean session with the program's layer, NC and mill wiring,
// a fixed clock, and tables and read contexts that live until the test ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

class DesignTableFixture : public ::testing::Test {
protected:
    explicit DesignTableFixture(const char* folder) : m_folder(folder) {}

    void SetUp() override
    {
        // The session is started before the ports are set, and TearDown resets it while most of
        // them are still in place, then takes them out in reverse order.
        pxtest::StartCleanSession(m_folder);
        SetClock(&m_clock);
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
        SetColorTable(&ProgramColorTablePort());
    }
    void TearDown() override
    {
        // The current table may be one of those destroyed below, so the session has to let go of
        // it first.
        SetCurrentLayerTable(nullptr);
        // Contexts point to tables and tables to aperture lists, so each is destroyed before what
        // it points to.
        m_contexts.clear();
        m_tables.clear();
        m_lists.clear();
        ResetSession();
        SetColorTable(nullptr);
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetDesignLayers(nullptr);
        SetClock(nullptr);
    }

    CLayerTable& NewTable()
    {
        // Each table gets an aperture list of its own. The vectors hold pointers, so references
        // returned earlier stay valid when more tables are added.
        m_lists.push_back(std::make_unique<CApertureList>(false));
        m_tables.push_back(std::make_unique<CLayerTable>(m_lists.back().get()));
        CLayerTable& t = *m_tables.back();
        t.Reset(0);
        t.InitAllLayers(false);
        return t;
    }
    CDesignFileContext& NewContext(CLayerTable& table)
    {
        m_contexts.push_back(std::make_unique<CDesignFileContext>(&table));
        return *m_contexts.back();
    }

    pxtest::TempFolder m_folder;
    CFixedClock m_clock{CFixedClock::MakeTime(2026, 12, 17, 10, 0, 0)};
    CNcToolLibrary m_library;
    // Declared in order of dependence, so that plain destruction, which runs backwards, also
    // removes contexts first and lists last.
    std::vector<std::unique_ptr<CApertureList>> m_lists;
    std::vector<std::unique_ptr<CLayerTable>> m_tables;
    std::vector<std::unique_ptr<CDesignFileContext>> m_contexts;
};
