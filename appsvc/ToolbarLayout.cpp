#include "appsvc/ToolbarLayout.h"

#include <charconv>
#include <string_view>

#include "appsvc/Messages.h"
#include "core/Port.h"
#include "appsvc/Options.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

// Without a window there are no bars on a screen to save, place or rebuild.
class CNoFrameToolbars final : public IFrameToolbars {
public:
    void SaveBarState(CSettingsFile&) override {}
    void LoadBarState(const CSettingsFile&) override {}
    bool PurgeStaleToolbarButtons() override { return true; }
    void ReloadMenu() override {}
};

// Wiring: installed by the composition root while the window exists.
constinit TPort<IFrameToolbars, CNoFrameToolbars> framePort;

constexpr const char* kSummary = "Toolbar-Summary";
constexpr const char* kProgram = "Pradelix";

bool IsToolbarSection(std::string_view name) { return name.rfind("Toolbar", 0) == 0; }

std::string ToolbarSection(int n) { return "Toolbar-Bar" + std::to_string(n); }

bool KnownArea(int area) { return area == 0 || area == 1 || area == 2 || area == 4 || area == 8; }

std::string Replace(std::string text, const std::string& value)
{
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

}  // namespace

void DeleteToolbarKeys(CSettingsFile& settings)
{
    // Names first, deletions after, so the walk is not disturbed.
    std::vector<std::string> doomed;
    for (const std::string& name : settings.SectionNames())
        if (IsToolbarSection(name))
            doomed.push_back(name);
    CSettingsBatch batch(settings);
    for (const std::string& name : doomed)
        settings.DeleteSection(name);
}

bool SaveBarState(CSettingsFile& settings, const std::vector<tagBARSTATE>& bars)
{
    CSettingsBatch batch(settings);
    DeleteToolbarKeys(settings);
    bool ok = settings.PutInt(kSummary, "Bars", static_cast<int>(bars.size()));
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const std::string section = ToolbarSection(static_cast<int>(i));
        ok = settings.PutInt(section, "BarID", bars[i].id) && ok;
        ok = settings.PutInt(section, "Visible", bars[i].visible ? 1 : 0) && ok;
        ok = settings.PutInt(section, "Area", bars[i].area) && ok;
        ok = settings.PutInt(section, "Break", bars[i].lineBreak ? 1 : 0) && ok;
        if (bars[i].customButtons)
            ok = settings.PutString(section, "Buttons", FormatBarButtons(bars[i].buttons)) && ok;
    }
    return ok;
}

std::vector<tagBARSTATE> LoadBarState(const CSettingsFile& settings)
{
    std::vector<tagBARSTATE> bars;
    const int count = settings.GetInt(kSummary, "Bars", 0);
    for (int i = 0; i < count && i < kMaxSavedBars; ++i) {
        const std::string section = ToolbarSection(i);
        tagBARSTATE b;
        b.id = settings.GetInt(section, "BarID", 0);
        b.area = settings.GetInt(section, "Area", -1);
        if (b.id <= 0 || !KnownArea(b.area))
            continue;
        b.visible = settings.GetInt(section, "Visible", 1) != 0;
        b.lineBreak = settings.GetInt(section, "Break", 0) != 0;
        // A list that cannot be read leaves the bar with its default buttons.
        if (settings.HasEntry(section, "Buttons"))
            b.customButtons = ParseBarButtons(settings.GetString(section, "Buttons"), b.buttons);
        bars.push_back(b);
    }
    return bars;
}

std::string FormatBarButtons(const std::vector<int>& buttons)
{
    std::string text;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(buttons[i]);
    }
    return text;
}

bool ParseBarButtons(std::string_view text, std::vector<int>& buttons)
{
    std::vector<int> read;
    if (text.empty()) {
        buttons.clear();
        return true;
    }
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (true) {
        int id = 0;
        const auto [next, ec] = std::from_chars(at, end, id);
        if (ec != std::errc() || id < 0 || id > 65535 || static_cast<int>(read.size()) >= kMaxBarButtons)
            return false;
        read.push_back(id);
        if (next == end)
            break;
        if (*next != ',')
            return false;
        at = next + 1;
    }
    buttons = std::move(read);
    return true;
}

std::string FactoryToolbarsPath(const std::string& applicationFolder)
{
    std::string path = applicationFolder;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + "system/DefaultToolbars.reg";
}

bool RestoreFactoryToolbars()
{
    CSettingsFile& settings = AppSettings();
    // The saved layout goes first: whatever happens next, the next start has the built-in one.
    DeleteToolbarKeys(settings);
    const std::string path = FactoryToolbarsPath(Options().folders.application);
    if (!FileExists(path)) {
        ReportError(Replace("Can't open \"DefaultToolbars.reg\".\nRestart %s to reset Toolbars to internal defaults.",
                            kProgram),
                    -3);
        return false;
    }
    // Copied in this process: the factory file is a settings file of the same sections.
    CSettingsFile factory(path);
    {
        CSettingsBatch batch(settings);
        for (const std::string& section : factory.SectionNames()) {
            if (!IsToolbarSection(section))
                continue;
            for (const std::string& entry : factory.EntryNames(section))
                settings.PutString(section, entry, factory.GetString(section, entry));
        }
    }
    if (!settings.HasSection(kSummary)) {
        ReportError(Replace("Can't load \"DefaultToolbars.reg\".\nRestart %s to reset Toolbars to internal defaults.",
                            kProgram),
                    -3);
        return false;
    }
    ShowMessage(
        64, "Note",
        Replace("You must restart %s to complete the restoring\nof your Toolbars to factory defaults.", kProgram));
    return true;
}

void SetFrameToolbars(IFrameToolbars* frame) { framePort.Install(frame); }
bool HasFrameToolbars() { return framePort.IsInstalled(); }
IFrameToolbars& FrameToolbars() { return framePort.Get(); }
