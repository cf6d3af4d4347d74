#include "app/BatchProgram.h"

#include <QGuiApplication>
#include <clocale>
#include <memory>

#include "app/AnalysisReportPrinter.h"
#include "app/ViewPrint.h"
#include "io/export/ui/GuiApplication.h"
#include "shell/Dispatcher.h"
#include "shell/ProgramRun.h"
#include "shell/ShellOperations.h"

namespace {

class COffscreenApplication final : public IGuiApplicationHook {
public:
    bool MakeGuiApplication() override
    {
        if (!m_app) {
            m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
            // Qt takes the locale from the environment; numbers in files never do.
            std::setlocale(LC_NUMERIC, "C");
        }
        return true;
    }

private:
    char m_name[9] = "pradelix";
    char m_option[10] = "-platform";
    char m_platform[10] = "offscreen";
    char* m_argv[4] = {m_name, m_option, m_platform, nullptr};
    int m_argc = 3;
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
    COffscreenApplication application;
    SetGuiApplicationHook(&application);
    RegisterBatchPrintCommands();
    // Analysis errors print into the PDF file of a run without a display.
    SetAnalysisPrinter(&ProgramAnalysisPrinter());
    const int code = RunProgram(line);
    SetAnalysisPrinter(nullptr);
    SetGuiApplicationHook(nullptr);
    return code;
}
