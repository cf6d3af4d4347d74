/*
 * Lists the other profiles, compares their names by version and copies the chosen one's settings
 * into this program's profile. The import makes the other profile the current one for a while,
 * loads its options into memory, then switches back and saves them here. What must survive from
 * this profile is therefore read before the switch, and without a window the tool bar sections
 * travel through memory. The menu bar helpers find the bar by its title, as its number need not be
 * the same in both profiles.
 */
#include "appsvc/ImportSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/ToolbarLayout.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kToolbarPrefix = "Toolbar";
// A profile announces at most this many tool bars.
constexpr int kMaxBars = 1000;

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // tolower is defined for the range of unsigned char, so the casts keep a negative char out of
    // it.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The position of the last blank when a version follows it, else npos.
std::size_t VersionBlank(std::string_view name)
{
    const std::size_t blank = name.find_last_of(' ');
    if (blank == std::string_view::npos || blank == 0 || blank + 2 >= name.size())
        return std::string_view::npos;
    return std::isdigit(static_cast<unsigned char>(name[blank + 1])) ? blank : std::string_view::npos;
}

// The returned view points into the caller's buffer, so it holds only until that buffer is changed
// or gone. "Toolbar" and "-Summary" give "Toolbar-Summary".
std::string_view BarSection(std::string& buffer, std::string_view prefix, const char* suffix)
{
    buffer = std::string(prefix) + suffix;
    return buffer;
}

}  // namespace

// Walks back from the end, so "X 16.2" gives 16.2. strtod stops at a second point: "X 16.1.2"
// gives 16.1.
double ProfileVersion(std::string_view name)
{
    std::size_t start = name.size();
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(name[start - 1])) || name[start - 1] == '.'))
        --start;
    const std::string text(name.substr(start));
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

int CompareProfileNames(std::string_view a, std::string_view b)
{
    const std::size_t ba = VersionBlank(a), bb = VersionBlank(b);
    if (ba != std::string_view::npos && bb != std::string_view::npos && a.substr(0, ba) == b.substr(0, bb)) {
        const double va = std::strtod(std::string(a.substr(ba + 1)).c_str(), nullptr);
        const double vb = std::strtod(std::string(b.substr(bb + 1)).c_str(), nullptr);
        // "X 16.5" against "X 16.25" gives 0.25 x 100 = 25, so 16.25 sorts first. A difference
        // under 0.01 gives 0, and the stable sort then leaves such names in listed order.
        return static_cast<int>((va - vb) * 100);
    }
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

std::vector<std::string> ImportSettingsCandidates()
{
    const std::string own = SettingsProfile();
    std::vector<std::string> out;
    for (const std::string& name : ListSettingsProfiles()) {
        if (name == kSettingsProfileName || name == own)
            continue;
        if (name.find("Brindlex") == std::string::npos && name.find("Pradelix") == std::string::npos)
            continue;
        const std::string path = SettingsProfilePath(name);
        if (path.empty())
            continue;
        CSettingsFile profile(path);
        if (profile.GetString("Paths", "Application").empty())
            continue;
        out.push_back(name);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const std::string& a, const std::string& b) { return CompareProfileNames(a, b) < 0; });
    return out;
}

bool ReadMenuBarButtons(const CSettingsFile& settings, std::string_view prefix, std::string& buttons)
{
    std::string section;
    // The count comes from the profile, so it is held to 0 to kMaxBars before it drives the loop.
    // With the prefix "Toolbar" and Bars = 2 the sections tried are "Toolbar-Bar0" and
    // "Toolbar-Bar1"; buttons is left alone when neither has the title.
    const int bars = std::clamp(settings.GetInt(BarSection(section, prefix, "-Summary"), "Bars", 0), 0, kMaxBars);
    for (int i = 0; i < bars; ++i) {
        const std::string bar = std::string(prefix) + "-Bar" + std::to_string(i);
        if (settings.GetString(bar, "Title") == "Menu bar") {
            buttons = settings.GetString(bar, "Buttons");
            return true;
        }
    }
    return false;
}

// Replaces the buttons of the first bar with that title and returns the write's own result; no bar
// is added when there is none.
bool WriteMenuBarButtons(CSettingsFile& settings, std::string_view prefix, const std::string& buttons)
{
    std::string section;
    const int bars = std::clamp(settings.GetInt(BarSection(section, prefix, "-Summary"), "Bars", 0), 0, kMaxBars);
    for (int i = 0; i < bars; ++i) {
        const std::string bar = std::string(prefix) + "-Bar" + std::to_string(i);
        if (settings.GetString(bar, "Title") == "Menu bar")
            return settings.PutString(bar, "Buttons", buttons);
    }
    return false;
}

bool ImportOtherVersionSettings()
{
    const std::vector<std::string> candidates = ImportSettingsCandidates();
    if (candidates.empty()) {
        ShowMessage(MsgOk | MsgIconWarning, "Import Settings",
                             "No other version installed from which to import settings!");
        return false;
    }
    ListDialogRequest list;
    list.caption = "Import Settings";
    list.status = "Import settings from";
    list.entries = candidates;
    const std::optional<std::vector<int>> chosen = UiPort().ListDialog(list);
    // A cancelled dialog, an empty choice and an index outside the list all leave before any
    // setting has been changed.
    if (!chosen || chosen->empty() || chosen->front() < 0 ||
        static_cast<std::size_t>(chosen->front()) >= candidates.size())
        return false;
    const std::string profile = candidates[static_cast<std::size_t>(chosen->front())];
    if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm",
                             "Are you sure you wish to overwrite your settings with those from '" + profile + "'?") !=
        IdYes)
        return false;
    AddLogLine("Importing application settings from: " + profile, LOG_INFORMATION);

    bool toolbars = true;
    // A name without a trailing version counts as 0 and so loses its tool bars too; the other
    // settings are still imported.
    if (ProfileVersion(profile) < 16) {
        const char* text = "Toolbar settings prior to version 16 are not compatible \nand will not be imported";
        ShowMessage(MsgOk | MsgIconInformation, "Import Settings", text);
        AddLogLine(text, LOG_INFORMATION);
        toolbars = false;
    }

    // With the window up its tool bars are the live state: saved here first, then placed where
    // the other version had them, and that layout saved here. Without it the other version's
    // saved layout is copied.
    const bool live = HasFrameToolbars();
    const std::string ownPath = SettingsPath();
    // Saving the live bars first makes the menu bar buttons read below the current ones, not those
    // of an earlier save.
    if (toolbars && live)
        FrameToolbars().SaveBarState(AppSettings());
    std::string menuButtons;
    const bool hasMenuBar = toolbars && ReadMenuBarButtons(AppSettings(), kToolbarPrefix, menuButtons);

    // The other profile's options become the program's.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> bars;
    // From here to SetSettingsPath, AppSettings() is the other version's profile. A write added in
    // between would land there.
    SetSettingsProfile(profile);
    LoadOptions(false);
    SetMaxLayersNextStart(LoadMaxLayers(), false);
    if (toolbars && live)
        FrameToolbars().LoadBarState(AppSettings());
    else if (toolbars)
        for (const std::string& section : AppSettings().SectionNames()) {
            if (!StartsWithNoCase(section, kToolbarPrefix))
                continue;
            // Held in memory, because the sections can be written only after AppSettings() is this
            // profile again.
            std::vector<std::pair<std::string, std::string>> entries;
            for (const std::string& entry : AppSettings().EntryNames(section))
                entries.emplace_back(entry, AppSettings().GetString(section, entry));
            bars.emplace_back(section, std::move(entries));
        }

    SetSettingsPath(ownPath);
    {
        CSettingsBatch batch(AppSettings());
        if (toolbars && live) {
            FrameToolbars().SaveBarState(AppSettings());
        } else if (toolbars) {
            // This profile's tool bar sections go first, so that no entry the other profile lacks
            // stays behind among the copied ones.
            for (const std::string& section : AppSettings().SectionNames())
                if (StartsWithNoCase(section, kToolbarPrefix))
                    AppSettings().DeleteSection(section);
            for (const auto& [section, entries] : bars)
                for (const auto& [entry, value] : entries)
                    AppSettings().PutString(section, entry, value);
        }
        // Must come after the tool bar save or copy above, which would otherwise overwrite the
        // kept buttons with the other version's.
        if (hasMenuBar)
            WriteMenuBarButtons(AppSettings(), kToolbarPrefix, menuButtons);
        // The options loaded from the other profile are in memory now and are written into this
        // one.
        SaveConfiguration();
        SaveContextMenuSettings(ProgramHotKeys());
    }
    // The window's bars were last loaded from the other profile; loading the saved state again
    // brings the kept menu buttons into the window.
    if (toolbars && live) {
        FrameToolbars().LoadBarState(AppSettings());
        FrameToolbars().PurgeStaleToolbarButtons();
        FrameToolbars().ReloadMenu();
    }
    ShowMessage(MsgOk | MsgIconInformation, "Note",
                         "Some settings may not be available until\nafter an application restart.");
    return true;
}
