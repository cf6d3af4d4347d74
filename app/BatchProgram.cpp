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

class COffscreenApplication final : public IGuiApplicationHook {
public:
    // Qt's switches of the command line go to Qt; without a platform of its own the job's
    // application is the offscreen one.
    explicit COffscreenApplication(const std::vector<std::string>& qtArguments)
    {
        m_arguments.push_back("pradelix");
        bool platform = false;
        for (const std::string& a : qtArguments)
            platform = platform || a == "-platform" || a == "--platform";
        if (!platform)
            m_arguments.insert(m_arguments.end(), {"-platform", "offscreen"});
        m_arguments.insert(m_arguments.end(), qtArguments.begin(), qtArguments.end());
        for (std::string& a : m_arguments)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        m_argc = static_cast<int>(m_arguments.size());
    }

    bool MakeGuiApplication() override
    {
        if (!m_app) {
            m_app = std::make_unique<QGuiApplication>(m_argc, m_argv.data());
            // Qt takes the locale from the environment; numbers in files never do.
            std::setlocale(LC_NUMERIC, "C");
        }
        return true;
    }

private:
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
    int m_argc = 0;
    std::unique_ptr<QGuiApplication> m_app;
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
