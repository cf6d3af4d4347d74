#include "app/BatchProgram.h"

#include <QGuiApplication>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "app/AnalysisReportPrinter.h"
#include "app/ViewPrint.h"
#include "io/export/ui/GuiApplication.h"
#include "shell/Dispatcher.h"
#include "shell/ProgramRun.h"
#include "shell/ShellOperations.h"

namespace {

// The job's application object with the command line it was made with (Qt keeps references to
// both for the object's life).
struct tagJOBAPPLICATION {
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    int argc = 0;
    std::unique_ptr<QGuiApplication> app;
};

// The job's application once the job has ended: held, never destroyed, until the process exits
// (reachable, so no leak checker reports it).
constinit tagJOBAPPLICATION* applicationLeftToExit = nullptr;

class COffscreenApplication final : public IGuiApplicationHook {
public:
    // Qt's switches of the command line go to Qt; without a platform of its own the job's
    // application is the offscreen one.
    explicit COffscreenApplication(const std::vector<std::string>& qtArguments)
        : m_job(std::make_unique<tagJOBAPPLICATION>())
    {
        std::vector<std::string>& arguments = m_job->arguments;
        arguments.push_back("pradelix");
        bool platform = false;
        for (const std::string& a : qtArguments)
            platform = platform || a == "-platform" || a == "--platform";
        if (!platform)
            arguments.insert(arguments.end(), {"-platform", "offscreen"});
        arguments.insert(arguments.end(), qtArguments.begin(), qtArguments.end());
        for (std::string& a : arguments)
            m_job->argv.push_back(a.data());
        m_job->argv.push_back(nullptr);
        m_job->argc = static_cast<int>(arguments.size());
    }
    // The process ends after the job, its files written and closed. Qt's teardown of the
    // offscreen platform would load the font configuration only to release it (3 ms; most jobs
    // draw no text), so a made application is left to the exit, as the design is.
    ~COffscreenApplication() override
    {
        if (m_job->app && !applicationLeftToExit)
            applicationLeftToExit = m_job.release();
    }
    COffscreenApplication(const COffscreenApplication&) = delete;
    COffscreenApplication& operator=(const COffscreenApplication&) = delete;

    bool MakeGuiApplication() override
    {
        if (!m_job->app) {
            m_job->app = std::make_unique<QGuiApplication>(m_job->argc, m_job->argv.data());
            // Qt takes the locale from the environment; numbers in files never do.
            std::setlocale(LC_NUMERIC, "C");
        }
        return true;
    }

private:
    std::unique_ptr<tagJOBAPPLICATION> m_job;
};

constexpr int kBatchViewPrint = 1911;
constexpr int kBatchFilePrint = 1910;

// Without a window the print commands print into the PDF file of a run without a display, on the
// offscreen application made at first need.
void RegisterBatchPrintCommands()
{
    RegisterCommandOperation(kBatchViewPrint, [](int) {
        if (EnsureGuiApplication())
            RunViewPrint(nullptr);
    });
    RegisterCommandOperation(kBatchFilePrint, [](int) { DispatchCommand(kBatchViewPrint); });
}

}  // namespace

int RunBatchProgram(const tagCOMMANDLINE& line)
{
    // Lives until the job has ended; the hook is gone before the application object.
    COffscreenApplication application(line.qtArguments);
    SetGuiApplicationHook(&application);
    RegisterBatchPrintCommands();
    // Analysis errors print into the PDF file of a run without a display.
    SetAnalysisPrinter(&ProgramAnalysisPrinter());
    const int code = RunProgram(line);
    SetAnalysisPrinter(nullptr);
    SetGuiApplicationHook(nullptr);
    return code;
}
