// The tool bars' and panes' layout kept in the settings between runs: section "Toolbar-Summary"
// with the number of bars, and one section "Toolbar-Bar<n>" per bar in the order the bars sit in
// their dock areas. Restore Toolbars replaces these sections with the factory layout that ships in
// the application folder's "system/DefaultToolbars.reg" (the same sections, as a settings file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CSettingsFile;

// One bar or pane: its id, whether it is shown, its dock area (1 left, 2 right, 4 top, 8 bottom,
// 0 floating) and whether it starts a new line of its area. A tool bar whose buttons were
// customised also carries its buttons' command identifiers in order (0 a separator), saved as the
// entry "Buttons" of its section; the others keep their default buttons.
struct tagBARSTATE {
    int id = 0;
    bool visible = true;
    int area = 4;
    bool lineBreak = false;
    bool customButtons = false;
    std::vector<int> buttons;
    bool operator==(const tagBARSTATE&) const = default;
};

// More bars than this in a saved layout are not read.
constexpr int kMaxSavedBars = 64;
// A saved button list longer than this is not read (the bar keeps its default buttons).
constexpr int kMaxBarButtons = 256;

// The "Buttons" text of a customised bar: the identifiers joined by commas.
std::string FormatBarButtons(const std::vector<int>& buttons);
// Reads that text; false (and buttons untouched) unless it is a list of at most kMaxBarButtons
// identifiers from 0 to 65535 separated by commas. An empty text is an empty bar.
bool ParseBarButtons(std::string_view text, std::vector<int>& buttons);
// Takes off the customised bars every button whose identifier is not 0 (a separator) and for
// which hasImage is false; returns how many went.
template <class HasImage>
int PurgeStaleButtons(std::vector<tagBARSTATE>& bars, HasImage hasImage)
{
    int removed = 0;
    for (tagBARSTATE& bar : bars) {
        if (!bar.customButtons)
            continue;
        const auto before = bar.buttons.size();
        std::erase_if(bar.buttons, [&](int id) { return id != 0 && !hasImage(id); });
        removed += static_cast<int>(before - bar.buttons.size());
    }
    return removed;
}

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
