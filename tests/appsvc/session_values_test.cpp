// The application services' run-long values: each is a session value that a reset puts back to
// its default; the wiring (ports, listeners, the viewer starter and the exit handler) stays.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "FakePorts.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"

namespace {

class SessionValuesTest : public AppTest {
protected:
    void TearDown() override
    {
        SetFatalExitHandler(nullptr);
        SetViewerStarter(nullptr);
        AppTest::TearDown();
    }
};

struct SessionCase {
    const char* what;
    std::function<void()> change;
    std::function<bool()> atDefault;
};

TEST_F(SessionValuesTest, EveryValueReturnsToItsDefault)
{
    int instance = 0;
    const SessionCase cases[] = {
        {"environment record", [] { GetDesignEnv().CurrentDcode = 42; },
         [] { return GetDesignEnv().CurrentDcode == 0; }},
        {"environment switches", [] { GetEnvironment().PickBoxSize = 3; },
         [] { return GetEnvironment().PickBoxSize == 10; }},
        {"options", [] { Options().general.SetInt("Undo", 1); }, [] { return Options().general.Int("Undo") == 0; }},
        {"prompt line", [] { SetPrompt("Add", "Pick a point"); }, [] { return GetPromptLine() == kIdlePromptText; }},
        {"prompt ring",
         [] {
             SetPrompt(nullptr, "saved");
             PushPrompt("other");
         },
         [] {
             // An empty ring gives back the empty text.
             SetPrompt(nullptr, "now");
             PopPrompt();
             return GetPrompt().empty();
         }},
        {"log list", [] { AddLogLine("entry", LOG_WARNING); }, [] { return LogEntryCount() == 0; }},
        {"abort poll rate",
         [] {
             AppSettings().PutInt("General", "AbortCheckRate", 300);
             AbortPollRate();
             AppSettings().PutInt("General", "AbortCheckRate", 700);
         },
         [] { return AbortPollRate() == 700; }},
        {"pending Escape", [] { PressEscape(); }, [] { return !IsAbortKeyPending(); }},
        {"user break switch", [] { SetUserBreakDisabled(true); },
         [] {
             PressEscape();
             return CheckUserBreak(false, false);
         }},
        {"kept instance", [&] { KeepInstanceHandle(&instance, "px"); }, [] { return KeptInstanceHandle() == nullptr; }},
    };
    for (const SessionCase& c : cases) {
        c.change();
        ResetSession();
        EXPECT_TRUE(c.atDefault()) << c.what;
        ResetSession();
    }
    const std::vector<std::string> names = SessionValueNames();
    for (const char* name : {"app.environment", "app.options", "app.promptLine", "app.messages", "app.logList",
                             "app.abortCheck", "app.keptInstance"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(SessionValuesTest, WiringOutlivesAReset)
{
    apptest::FakeDesignTables tables;
    tables.layers = 8;
    apptest::FakeWindowSide window;
    apptest::FakeShellCommands shell;
    shell.commands[7] = "ViewAll";
    apptest::CountingListener listener;
    const char* fatal = nullptr;
    SetFatalExitHandler([&](const char* text) { fatal = text; });
    std::vector<std::string> started;
    SetViewerStarter([&](const std::vector<std::string>& argv) {
        started = argv;
        return 0;
    });

    ResetSession();

    EXPECT_EQ(GetEnvironment().SetActiveLayer(6, true), 0);
    EXPECT_EQ(GetDesignEnv().ActiveLayer, 6);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"colorbar", "layerbar"}));
    EXPECT_EQ(GetEnvironment().GetCommandName(7), "ViewAll");
    AddLogLine("seen", LOG_ERROR);
    EXPECT_EQ(window.alerts, std::vector<LOGENTRYTYPE>{LOG_ERROR});
    ReportError("gone", -1);
    EXPECT_STREQ(fatal, "Severe error...");
    ViewTextFile(nullptr, "r.txt", false);
    EXPECT_EQ(started.size(), 2u);
}

}  // namespace
