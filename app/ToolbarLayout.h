// The tool bars' and panes' layout kept in the settings between runs: section "Toolbar-Summary"
// with the number of bars, and one section "Toolbar-Bar<n>" per bar in the order the bars sit in
// their dock areas. Restore Toolbars replaces these sections with the factory layout that ships in
// the application folder's "system/DefaultToolbars.reg" (the same sections, as a settings file).
#pragma once

#include <string>
#include <vector>

class CSettingsFile;

// One bar or pane: its id, whether it is shown, its dock area (1 left, 2 right, 4 top, 8 bottom,
// 0 floating) and whether it starts a new line of its area.
struct tagBARSTATE {
    int id = 0;
    bool visible = true;
    int area = 4;
    bool lineBreak = false;
    bool operator==(const tagBARSTATE&) const = default;
};

// More bars than this in a saved layout are not read.
constexpr int kMaxSavedBars = 64;

// Deletes every section whose name begins with exactly "Toolbar" (case counts).
void DeleteToolbarKeys(CSettingsFile& settings);
// Writes the layout (after deleting the old one).
bool SaveBarState(CSettingsFile& settings, const std::vector<tagBARSTATE>& bars);
// The saved layout; empty when none is saved. Entries that cannot be read are left out.
std::vector<tagBARSTATE> LoadBarState(const CSettingsFile& settings);

// The factory layout file: the application folder followed by "system/DefaultToolbars.reg".
std::string FactoryToolbarsPath(const std::string& applicationFolder);
// Restore Toolbars: deletes the saved layout, copies the factory file's "Toolbar" sections into
// the program's settings and tells the user to restart; a missing or unreadable file is reported.
// True when the factory layout was copied.
bool RestoreFactoryToolbars();

// The program window's tool bars as they are on the screen, for Import Settings. The window
// installs it (through the composition root); without one the saved layout is all there is.
class IFrameToolbars {
public:
    virtual ~IFrameToolbars() = default;
    // Writes the bars' layout as it stands now over the saved one.
    virtual void SaveBarState(CSettingsFile& settings) = 0;
    // Puts the bars at once where a saved layout says; no saved layout changes nothing.
    virtual void LoadBarState(const CSettingsFile& settings) = 0;
    // Takes buttons whose command has no button image off the bars; false when the bars'
    // layout cannot be taken.
    virtual bool PurgeStaleToolbarButtons() = 0;
    // Builds the menu bar again.
    virtual void ReloadMenu() = 0;
};
// Null uninstalls.
void SetFrameToolbars(IFrameToolbars* frame);
bool HasFrameToolbars();
IFrameToolbars& FrameToolbars();
