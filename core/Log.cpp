#include "core/Log.h"
#include "core/LogRange.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/Session.h"

namespace {

struct LogState {
    std::mutex sinkLock;  // guards the sink pointer
    std::recursive_mutex callLock;  // serialises calls into the sink
    std::shared_ptr<LogSink> sink;
    std::atomic<long> assumeCount{0};
    std::atomic<long> errorCount{0};
};

LogState& State()
{
    // Never destroyed: objects with static duration may still log while the process ends.
    static LogState* s = [] {
        auto* st = new LogState;
        RegisterSessionReset(SessionTier::Core, "core.logCounts", [st] {
            st->assumeCount = 0;
            st->errorCount = 0;
        });
        return st;
    }();
    return *s;
}

void WriteStderr(LOGENTRYTYPE type, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", LogEntryTypeName(type), text.c_str());
    std::fflush(stderr);
}

const char* BaseName(const char* file)
{
    if (!file)
        return "?";
    const char* s = std::strrchr(file, '/');
    return s ? s + 1 : file;
}

}  // namespace

const char* LogEntryTypeName(LOGENTRYTYPE type)
{
    switch (type) {
    case LOG_INFORMATION:
        return "Information";
    case LOG_WARNING:
        return "Warning";
    case LOG_QUESTION:
        return "Question";
    case LOG_ERROR:
        return "Error";
    }
    return "Unknown";
}

LogSink SetLogSink(LogSink sink)
{
    LogState& st = State();
    std::shared_ptr<LogSink> next = sink ? std::make_shared<LogSink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> g(st.sinkLock);
    std::shared_ptr<LogSink> prev = std::move(st.sink);
    st.sink = std::move(next);
    return prev ? *prev : LogSink();
}

void LogMessage(LOGENTRYTYPE type, std::string_view text)
{
    LogState& st = State();
    std::shared_ptr<LogSink> sink;
    {
        std::lock_guard<std::mutex> g(st.sinkLock);
        sink = st.sink;
    }
    std::string line(text);
    std::lock_guard<std::recursive_mutex> g(st.callLock);
    if (sink)
        (*sink)(type, line);
    else
        WriteStderr(type, line);
}

namespace {

// "<what> <file>, line <n>." as an error line, the file without its folder.
void LogSourcePlace(const char* what, const char* file, int line)
{
    std::string text = what;
    text += BaseName(file);
    text += ", line ";
    text += std::to_string(line);
    text += ".";
    LogMessage(LOG_ERROR, text);
}

}  // namespace

void LogAssume(const char* file, int line)
{
    State().assumeCount++;
    LogSourcePlace("Internal check failed in ", file, line);
}

void LogError(const char* file, int line)
{
    State().errorCount++;
    LogSourcePlace("Invalid call in ", file, line);
}

void LogRange(const char* file, int line)
{
    State().errorCount++;
    LogSourcePlace("Value out of range in ", file, line);
}

long GetLogAssumeCount() { return State().assumeCount.load(); }
long GetLogErrorCount() { return State().errorCount.load(); }
