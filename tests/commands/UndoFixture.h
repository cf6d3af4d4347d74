// Fixture of the undo tests: a clean session with an open design in a real layer table (its
// own aperture list), undo switched on, and the undo stack's own recorder installed, so the
// layers' item operations record into the real stack.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&m_recorder);
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        ASSERT_TRUE(ResetUndo());
    }
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }

    CLayer* Layer(int n) { return m_table->GetLayer(n); }
    CApertureList& Apertures() { return *m_apertures; }

    // The texts of the message boxes shown so far.
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            texts.push_back(m.request.caption + ": " + m.request.text);
        return texts;
    }
    static std::vector<std::string> LogTexts()
    {
        std::vector<std::string> texts;
        for (const tagBXLOG& e : LogEntries())
            texts.push_back(e.text);
        return texts;
    }

    CUndoRecorder m_recorder;
    pxtest::TempFolder m_folder{"undo"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};
