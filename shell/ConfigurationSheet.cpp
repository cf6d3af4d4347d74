#include "shell/ConfigurationSheet.h"

#include <array>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdConfigure = 2070;
constexpr int kCmdConfigureUnits = 2090;
constexpr int kActionChangeGrid = 3;
constexpr int kActionUnits = 4;

constexpr std::array<int, CConfigurationSheet::kPageCount> kPageHelp{3699, 3700, 3701, 3702, 3703, 3705, 3704,
                                                                     373,  822,  22,   0,    0,    0};

// Kept between openings of the Configure command.
int& LastPage()
{
    static CSessionValue<int> page(SessionTier::Shell, "shell.lastConfigurationPage", 0);
    return *page;
}

int ValidPage(int page) { return page >= 0 && page < CConfigurationSheet::kPageCount ? page : 0; }

}  // namespace

CConfigurationSheet::CConfigurationSheet(int startPage) : page(ValidPage(startPage)), units(GetDesignEnv()) {}

void CConfigurationSheet::Apply() { units.Apply(GetDesignEnv()); }

int ConfigurationHelpContext(int page) { return kPageHelp[static_cast<size_t>(ValidPage(page))]; }

int LastConfigurationPage() { return LastPage(); }

bool OpenConfiguration(int page)
{
    CConfigurationSheet sheet(page);
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowConfiguration(sheet))
        return false;
    sheet.Apply();
    SaveConfiguration();
    return true;
}

bool ShowGridDialog()
{
    CGridModel grid(GetDesignEnv());
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowGrid(grid))
        return false;
    grid.Apply(GetDesignEnv());
    return true;
}

void RegisterConfigurationCommands()
{
    RegisterCommandOperation(kCmdConfigure, [](int) {
        CConfigurationSheet sheet(LastPage());
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowConfiguration(sheet))
            return;
        sheet.Apply();
        LastPage() = sheet.page;
        SaveConfiguration();
        AutoRedraw();
    });
    RegisterCommandOperation(kCmdConfigureUnits, [](int) { OpenConfiguration(CConfigurationSheet::kUnitsPage); });
    RegisterHotKeyOperation(kActionChangeGrid, [] { return ShowGridDialog() ? 1 : 0; });
    RegisterHotKeyOperation(kActionUnits, [] { return OpenConfiguration(CConfigurationSheet::kUnitsPage) ? 1 : 0; });
}
