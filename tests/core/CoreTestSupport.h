#pragma once
// Fixture helpers of the core tests: a clean session and a captured log.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/Session.h"

class LogCapture {
public:
    LogCapture()
    {
        m_prev = SetLogSink([this](LOGENTRYTYPE t, const std::string& s) { entries.emplace_back(t, s); });
    }
    ~LogCapture() { SetLogSink(m_prev); }
    std::vector<std::pair<LOGENTRYTYPE, std::string>> entries;

private:
    LogSink m_prev;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSession(); }
    void TearDown() override { ResetSession(); }
    LogCapture log;
};
