// Fixture of the board database tests: a clean session and a captured log, so the reports a
// test provokes can be counted and stay off the terminal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/Session.h"

class PxdbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        m_prev = SetLogSink([this](LOGENTRYTYPE t, const std::string& s) { log.emplace_back(t, s); });
    }
    void TearDown() override
    {
        SetLogSink(m_prev);
        ResetSession();
    }

    std::vector<std::pair<LOGENTRYTYPE, std::string>> log;

private:
    LogSink m_prev;
};
