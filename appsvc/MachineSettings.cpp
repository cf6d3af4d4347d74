#include "appsvc/MachineSettings.h"

#include <cstdlib>
#include <string_view>

#include "appsvc/LogList.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kVersionSection = "16.9";

}  // namespace

std::string MachineSettingsPath()
{
    std::string_view dirs;
    if (const char* env = std::getenv("XDG_CONFIG_DIRS"); env && *env)
        dirs = env;
    std::string first(dirs.substr(0, dirs.find(':')));
    // Only an absolute folder counts, as the base-directory rules say.
    if (first.empty() || first.front() != '/')
        first = "/etc/xdg";
    return first + "/" + kSettingsMakerKey + "/" + kSettingsProfileName + ".ini";
}

bool CopyMachineSettings()
{
    CSettingsFile& user = AppSettings();
    if (user.HasSection(kVersionSection))
        return false;
    const std::string path = MachineSettingsPath();
    if (!FileExists(path))
        return false;
    CSettingsFile machine(path);
    const std::vector<std::string> sections = machine.SectionNames();
    if (sections.empty())
        return false;
    {
        CSettingsBatch batch(user);
        for (const std::string& section : sections)
            for (const std::string& entry : machine.EntryNames(section))
                if (std::optional<std::string> value = machine.Find(section, entry))
                    user.PutString(section, entry, *value);
        user.PutString(kVersionSection, "Machine Settings", path);
    }
    AddLogLine("Settings copied from \"" + path + "\".", LOG_INFORMATION);
    return true;
}
