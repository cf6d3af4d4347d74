#include "app/BatchProgram.h"

#include <QGuiApplication>
#include <clocale>
#include <memory>

#include "io/export/ui/GuiApplication.h"
#include "shell/ProgramRun.h"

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

}  // namespace

int RunBatchProgram(const tagCOMMANDLINE& line)
{
    // Lives until the job has ended; the hook is gone before the application object.
    COffscreenApplication application;
    SetGuiApplicationHook(&application);
    const int code = RunProgram(line);
    SetGuiApplicationHook(nullptr);
    return code;
}
