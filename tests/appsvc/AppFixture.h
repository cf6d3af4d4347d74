// Fixture of the application-service tests: a fresh session, a headless UI port with no answers
// scripted, and a private settings file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "appsvc/Env.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // Display units of the design: unit code, metric flag, decimals, trailing zeros removed.
    static void Units(int code, int decimals, bool noTrailZeros)
    {
        tagDESIGNENV& env = GetDesignEnv();
        env.Units = code;
        env.ViewMetric = (code >= 2) ? 1 : 0;
        env.Precision = decimals;
        env.NoTrailZeros = noTrailZeros;
    }
    const std::string& Folder() const { return m_folder.Path(); }

    pxtest::TempFolder m_folder{"app"};
    // Temporary files of the code under test go below the test's own folder.
    pxtest::ScopedEnv m_tmp{"TMP", m_folder.Path()};
};
