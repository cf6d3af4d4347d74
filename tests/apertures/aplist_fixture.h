/*
 * Starts and ends each list test with a reset session, user interface and log, so nothing logged
 * by one test is found by the next. The static helpers then read the log as it stands at the time
 * of the call.
 */
#pragma once
// Shared set-up of the aperture list tests: a clean session, the shipped intrinsic macros,
// a headless user interface, an empty log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "core/Session.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

class ApListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        SetApplicationDataFolder(PRADELIX_RESOURCE_DIR);
        HeadlessUiPort().Clear();
        ResetLogList();
    }
    void TearDown() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
        ResetLogList();
    }
    static std::vector<std::string> LogTexts()
    {
        std::vector<std::string> out;
        for (const auto& e : LogEntries())
            out.push_back(e.text);
        return out;
    }
    // Compares the whole message text; LoggedContaining accepts a part of it, for messages with
    // variable content.
    static bool Logged(const std::string& text)
    {
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }
    static bool LoggedContaining(const std::string& part)
    {
        for (const auto& e : LogEntries())
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};
