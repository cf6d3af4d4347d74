/*
 * Checks the state that ResetSession puts back, the path from the log calls to a replaceable sink,
 * and the exceptions that carry a reason, title, icon and log type. Reset handlers run in a fixed
 * order and stay registered across resets until they are unregistered by the id that registration
 * returned. The log counts are part of the session state too, so a reset clears them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CoreTestSupport.h"
#include "core/Exceptions.h"
#include "core/Session.h"

namespace {

class SessionLogTest : public CoreTest {};

TEST_F(SessionLogTest, ResetRunsByTierThenNameWhateverTheRegistrationOrder)
{
    // The handlers hold this local by reference, so each one must be unregistered before the test
    // returns.
    std::string trace;
    int c = RegisterSessionReset(SessionTier::Core, "test.c", [&] { trace += "c"; });
    int b = RegisterSessionReset(SessionTier::Layers, "test.b", [&] { trace += "b"; });
    int a = RegisterSessionReset(SessionTier::Layers, "test.a", [&] { trace += "a"; });
    ResetSession();
    // Registration ran c, b, a. The Layers tier goes before Core, which puts c last, and within
    // Layers the names sort a before b.
    EXPECT_EQ(trace, "abc");
    UnregisterSessionReset(c);
    trace.clear();
    ResetSession();
    EXPECT_EQ(trace, "ab");
    UnregisterSessionReset(a);
    ResetSession();
    // With c and a gone the reset adds only one more "b" to "ab". Once b is gone too, a reset adds
    // nothing.
    EXPECT_EQ(trace, "abb");
    UnregisterSessionReset(b);
    ResetSession();
    EXPECT_EQ(trace, "abb");
}

TEST_F(SessionLogTest, CountersAndFlagsReset)
{
    CSessionCounter uid(SessionTier::Core, "test.uid", 1);
    EXPECT_EQ(uid.Next(), 1);
    EXPECT_EQ(uid.Next(), 2);
    // Raise sets the lowest number that may be handed out next. Next returns the current number
    // and then steps on, so 50 is given out and 51 is waiting; Peek shows it without using it up.
    uid.Raise(50);
    EXPECT_EQ(uid.Next(), 50);
    uid.Raise(10);  // never lowers
    EXPECT_EQ(uid.Peek(), 51);
    CSessionFlag once(SessionTier::Core, "test.once");
    CSessionValue<int> grid(SessionTier::Core, "test.grid", 254000);
    *grid = 5;
    // Only the first call after construction or a reset returns true, which suits work to be done
    // once a session.
    EXPECT_TRUE(once.TestAndSet());
    EXPECT_FALSE(once.TestAndSet());
    ResetSession();
    EXPECT_EQ(uid.Next(), 1);
    EXPECT_TRUE(once.TestAndSet());
    EXPECT_EQ(*grid, 254000);
}

TEST_F(SessionLogTest, LogReachesTheSinkWithItsType)
{
    LogMessage(LOG_QUESTION, "Proceed?");
    LogAssume("dir/File.cpp", 12);
    LogError("File.h", 7);
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].first, LOG_QUESTION);
    EXPECT_EQ(log.entries[0].second, "Proceed?");
    EXPECT_EQ(log.entries[1].first, LOG_ERROR);
    EXPECT_NE(log.entries[1].second.find("File.cpp, line 12"), std::string::npos);
    EXPECT_NE(log.entries[2].second.find("File.h, line 7"), std::string::npos);
    // A failed assumption reaches the sink as LOG_ERROR but is counted apart from the errors, so
    // each count is 1 and not 2. These absolute values need both counters at zero when the test
    // begins.
    EXPECT_EQ(GetLogAssumeCount(), 1);
    EXPECT_EQ(GetLogErrorCount(), 1);
    ResetSession();
    EXPECT_EQ(GetLogAssumeCount(), 0);
    EXPECT_STREQ(LogEntryTypeName(LOG_INFORMATION), "Information");
    EXPECT_STREQ(LogEntryTypeName(LOG_WARNING), "Warning");
    EXPECT_STREQ(LogEntryTypeName(LOG_QUESTION), "Question");
    EXPECT_STREQ(LogEntryTypeName(LOG_ERROR), "Error");
}

TEST_F(SessionLogTest, SinkMayLogFromInsideTheSink)
{
    int depth = 0, calls = 0;
    // This sink refers to locals of the test, so the previous one is kept and put back at the end.
    LogSink prev = SetLogSink([&](LOGENTRYTYPE, const std::string&) {
        ++calls;
        // Only the outermost call logs again; without the depth check the sink would call itself
        // without end. A plain lock held while the sink runs would hang here.
        if (depth++ == 0)
            LogMessage(LOG_INFORMATION, "nested");
    });
    LogMessage(LOG_WARNING, "outer");
    EXPECT_EQ(calls, 2);
    SetLogSink(prev);
}

TEST_F(SessionLogTest, CommandAbortException)
{
    try {
        throw CCommandAbortException();
    } catch (const CCommandAbortException& e) {
        EXPECT_STREQ(e.GetReason(), "User Abort.");
        EXPECT_STREQ(e.GetTitle(), "Warning");
        EXPECT_EQ(e.GetMsgIcon(), 48u);
        EXPECT_EQ(e.GetLogType(), LOG_WARNING);
        EXPECT_TRUE(e.IsUserAbort());
    }
    CCommandAbortException f("Can't write to out.gbr\nDisk Full?", "Error", MSGICON_STOP, LOG_ERROR);
    EXPECT_FALSE(f.IsUserAbort());
    EXPECT_STREQ(f.GetTitle(), "Error");
    EXPECT_EQ(f.GetMsgIcon(), 16u);
    // Whether it is a user abort is read from the reason text, without regard to case. More words
    // may follow, but "User Abor", one letter short, does not match.
    EXPECT_TRUE(CCommandAbortException("USER ABORT by macro").IsUserAbort());
    EXPECT_EQ(CCommandAbortException("x", "Warning", 48, 1).GetLogType(), LOG_WARNING);
    // A raw number is taken for the log type too, and 9 reads back as LOG_ERROR.
    EXPECT_EQ(CCommandAbortException("x", "Warning", 48, 9).GetLogType(), LOG_ERROR);
    EXPECT_FALSE(CCommandAbortException("User Abor").IsUserAbort());
    std::string longText(700, 'x');
    CCommandAbortException g(longText.c_str());
    // A long reason is cut to 519 bytes and still ends in a terminator.
    EXPECT_EQ(std::strlen(g.GetReason()), 519u);
}

TEST_F(SessionLogTest, ZandroAndMacroExceptions)
{
    CZandroException d;
    EXPECT_STREQ(d.GetReason(),
                 "Process failure, command aborted, if error persists contact Quessel Support. Click OK to continue.");
    EXPECT_STREQ(d.GetTitle(), "Zandro");
    EXPECT_EQ(d.GetMsgIcon(), 48u);
    EXPECT_EQ(d.GetLogType(), LOG_WARNING);
    EXPECT_FALSE(d.IsUserAbort());
    CZandroException m("Zandro Memory Corruption - command aborted", 16, 3);
    EXPECT_STREQ(m.GetReason(), "Zandro Memory Corruption - command aborted");
    EXPECT_EQ(m.GetMsgIcon(), 16u);
    EXPECT_EQ(m.GetLogType(), LOG_ERROR);
    // Assignment must replace the default reason d already holds.
    d = m;
    EXPECT_STREQ(d.GetReason(), "Zandro Memory Corruption - command aborted");
    // A multi-byte character at the cut is not split.
    std::string u(518, 'a');
    u += "\xc3\xa9";
    // The text is 518 + 2 = 520 bytes. A cut at 519 would keep half of the two-byte UTF-8
    // character, so the whole character goes and 518 bytes stay.
    CZandroException cut(u.c_str(), 48, LOG_WARNING);
    EXPECT_EQ(std::strlen(cut.GetReason()), 518u);

    try {
        throw CMacroErrorException(CMacroErrorException::ABORT);
    } catch (const CMacroErrorException& e) {
        EXPECT_EQ(e.GetCode(), -2);
        EXPECT_TRUE(e.IsAbort());
        EXPECT_STREQ(e.GetText(), "");
    }
    EXPECT_STREQ(CMacroErrorException(-5, "bad").GetText(), "bad");
    EXPECT_STREQ(CMallocException().GetReason(), "Memory allocation failure.");
}

}  // namespace
