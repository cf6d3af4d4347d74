#include <new>
#include <stdexcept>

#include "AppFixture.h"
#include "appsvc/LogList.h"
#include "appsvc/StandardCatch.h"
#include "core/Exceptions.h"

namespace {

class StandardCatchTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ResetLogList();
    }
    static std::vector<HeadlessMessageRecord> Boxes() { return HeadlessUiPort().Messages(); }
    // Exactly one message box and one log line, both with the text.
    static void ExpectShownAndLogged(const std::string& caption, const std::string& text, MsgIcon icon,
                                     LOGENTRYTYPE type)
    {
        auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.caption, caption);
        EXPECT_EQ(boxes[0].request.text, text);
        EXPECT_EQ(boxes[0].request.icon, icon);
        auto log = LogEntries();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].type, type);
        EXPECT_EQ(log[0].text, text);
    }
};

template <class E>
bool Throwing(const char* name, E e)
{
    return RunWithStandardCatch(name, [&] { throw e; });
}

TEST_F(StandardCatchTest, WorkWithoutExceptionReportsNothing)
{
    int ran = 0;
    EXPECT_TRUE(RunWithStandardCatch("Compare Layers", [&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(LogEntryCount(), 0u);
}

TEST_F(StandardCatchTest, OutOfMemoryGivesErrorBoxAndEntry)
{
    for (int kind = 0; kind < 2; ++kind) {
        HeadlessUiPort().Clear();
        ResetLogList();
        bool ok = kind == 0 ? Throwing("Fill", CMallocException()) : Throwing("Fill", std::bad_alloc());
        EXPECT_FALSE(ok);
        ExpectShownAndLogged("Error", "Memory allocation failure.", MsgIcon::Error, LOG_ERROR);
    }
}

TEST_F(StandardCatchTest, UserAbortIsQuiet)
{
    for (const char* text : {"User Abort.", "user abort by Esc", "USER ABORT"}) {
        EXPECT_FALSE(Throwing("Compare Layers", CCommandAbortException(text)));
        EXPECT_TRUE(Boxes().empty()) << text;
        EXPECT_EQ(LogEntryCount(), 0u) << text;
    }
}

TEST_F(StandardCatchTest, AbortWithAFailureMessageShowsAndLogsIt)
{
    EXPECT_FALSE(Throwing("Copper Area",
                          CCommandAbortException("No layers selected.", "Note", MSGICON_INFORMATION, LOG_INFORMATION)));
    ExpectShownAndLogged("Note", "No layers selected.", MsgIcon::Information, LOG_INFORMATION);
}

TEST_F(StandardCatchTest, AbortWithEmptyTextShowsTheBoxButLogsNothing)
{
    EXPECT_FALSE(Throwing("Panelize", CCommandAbortException("")));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(LogEntryCount(), 0u);
}

TEST_F(StandardCatchTest, PolygonLibraryFailureLogsAndShows)
{
    EXPECT_FALSE(Throwing("Layer to Polygons", CZandroException()));
    ExpectShownAndLogged("Zandro", CZandroException::FIXED_REASON, MsgIcon::Warning, LOG_WARNING);
}

TEST_F(StandardCatchTest, AnythingElseIsAnUnknownFailureOfTheOperation)
{
    EXPECT_FALSE(Throwing("Compare Layers", std::runtime_error("boom")));
    EXPECT_FALSE(Throwing("Compare Layers", 42));
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.request.caption, "Error");
        EXPECT_EQ(b.request.text, "Unknown exception failure during Compare Layers.");
        EXPECT_EQ(b.request.icon, MsgIcon::Error);
    }
    auto log = LogEntries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].type, LOG_ERROR);
    EXPECT_EQ(log[0].text, "Unknown exception failure during Compare Layers.");
}

TEST_F(StandardCatchTest, MacroErrorStopsTheMacroInsteadOfBeingSwallowed)
{
    EXPECT_THROW(Throwing("Compare Layers", CMacroErrorException(CMacroErrorException::ABORT)), CMacroErrorException);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(LogEntryCount(), 0u);
}

TEST_F(StandardCatchTest, ReportFromACatchBlock)
{
    try {
        throw CZandroException("Sliver test failed.", MSGICON_STOP, LOG_ERROR);
    } catch (...) {
        ReportOperationException("Sliver Check");
    }
    auto log = LogEntries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].type, LOG_ERROR);
    EXPECT_EQ(Boxes()[0].request.icon, MsgIcon::Error);
}

}  // namespace
