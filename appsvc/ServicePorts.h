// What the application services need from the subsystems above them: one narrow port per
// providing subsystem, and listener lists for notifications that several parties follow.
//
// Ports and listeners are wiring: the program's composition root installs them once at start-up
// (tests install their own fakes the same way and take them out again); a session reset never
// touches them. Set...(nullptr) uninstalls a port. With nothing installed, the accessor hands out
// a built-in object that answers "nothing there, no change".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Log.h"

struct tagDESIGNENV;

// ---- The design's tables (the layer table and the aperture list it holds) ------------------

class IDesignTables {
public:
    virtual ~IDesignTables() = default;
    virtual bool IsValidLayer(int layer) const = 0;
    virtual bool IsNcLayer(int layer) const = 0;
    // A layer that becomes the active one: its negative display goes off and it is made visible.
    virtual void ShowActiveLayer(int layer) = 0;
    // The tool numbers defined in the layer's NC tool table, ascending.
    virtual std::vector<int> LayerTools(int layer) const = 0;
    virtual bool IsDefinedDcode(int dcode) const = 0;
    virtual bool MillTabExists(std::int64_t id) const = 0;
    virtual bool StencilStepExists(int id) const = 0;
    // Layers of the design (the limit in force); 0 without a design table.
    virtual int LayerCount() const = 0;
    virtual bool HasNcLayer() const = 0;
    virtual bool HasMillTabs() const = 0;
    // The layers or the aperture list have unsaved changes.
    virtual bool HasUnsavedChanges() const = 0;
};
void SetDesignTables(IDesignTables* tables);
IDesignTables& DesignTables();

// ---- The colour table and palette ------------------------------------------------------------

class IColorTable {
public:
    virtual ~IColorTable() = default;
    virtual void LoadPalette() = 0;
    // The palette index of a colour name; nothing for a name the table does not know.
    virtual std::optional<int> IndexFromName(const std::string& name) const = 0;
    // The name of a palette index; "" when it has none.
    virtual std::string NameFromIndex(int index) const = 0;
};
void SetColorTable(IColorTable* table);
IColorTable& ColorTable();
// The palette index of a colour name, 0 when unknown or without a colour table.
int ColorIndexFromName(const std::string& name);

// ---- The window side: main frame, drawing window, splash screen ------------------------------

class IWindowSide {
public:
    virtual ~IWindowSide() = default;
    virtual void CloseSplash() = 0;
    virtual bool DrawingWindowExists() const = 0;
    // Erases the cross-hair cursor, and the rubber bands at the last cursor position, of the
    // drawing window (both drawn with XOR).
    virtual void EraseCrossHair() = 0;
    virtual void EraseRubberBands() = 0;
    // The busy light stops while a message box is up; afterwards, while the program is busy,
    // the light and the wait cursor come back.
    virtual void StopBusyLight() = 0;
    virtual void RestoreBusy() = 0;
    // Width of the desktop in pixels; 0 when unknown.
    virtual int DesktopWidth() const = 0;
    // The clipboard's text as the drawing window sees it; "" when it holds none.
    virtual std::string ClipboardText() = 0;
    // Puts plain text on the clipboard; false when the clipboard takes none.
    virtual bool SetClipboardText(const std::string& text)
    {
        (void)text;
        return false;
    }
    // The status bar's log-alert pane takes note of a new log entry of this type.
    virtual void ShowLogAlert(LOGENTRYTYPE type) = 0;
};
void SetWindowSide(IWindowSide* window);
IWindowSide& WindowSide();

// ---- The user's input: Escape key, focus and the input queue ---------------------------------

// A queued window message.
struct tagINPUTMSG {
    int message = 0;
    unsigned long long wParam = 0;
    long long lParam = 0;
};

class IUserInput {
public:
    virtual ~IUserInput() = default;
    // Whether Escape is down now; polled from the abort check's thread, so it must be thread-safe.
    virtual bool EscapeDown() = 0;
    // Whether the focus is in the main window or one of its children.
    virtual bool FocusInMainWindow() = 0;
    // One round of the message pump of long operations; it stops before a cancel message and
    // leaves it queued.
    virtual void PumpOnce() = 0;
    // The next message left in the queue.
    virtual bool PeekNext(tagINPUTMSG& msg) = 0;
    // The oldest keyboard message queued for the drawing window, and its removal.
    virtual bool PeekDrawingWindowKey(tagINPUTMSG& msg) = 0;
    virtual void RemoveDrawingWindowKey() = 0;
    // The modifier keys held now: bit 0 Shift, bit 1 Ctrl, bit 2 Alt. None without a keyboard.
    virtual unsigned ModifierKeys() { return 0; }
    // The keyboard has the Japanese layout.
    virtual bool JapaneseKeyboard() { return false; }
    // What the local message loops need besides the peek: the next message removed and handled
    // (false: it was the quit message), one round of idle processing with its round number (true
    // while more is to do), whether a handled message starts idle processing again, and a wait
    // for the next message up to a tick count of the clock (0: no limit); false when none came,
    // and at once when none can come (no window, an empty scripted queue).
    virtual bool DispatchOne()
    {
        PumpOnce();
        return true;
    }
    virtual bool OnIdle(int /*count*/) { return false; }
    virtual bool IsIdleMessage(const tagINPUTMSG& /*msg*/) { return true; }
    virtual bool WaitForMessage(uint64_t untilTick);
    // A message posted to the drawing window: handled after those queued before it. Without a
    // window nobody gets it.
    virtual void PostDrawingWindowMessage(int /*message*/) {}
};
// Without an installed input there is no window: a pending Escape press (PressEscape, Ctrl-C)
// stands for the key, the focus counts as inside and the queue is empty.
void SetUserInput(IUserInput* input);
IUserInput& UserInput();
bool HasUserInput();

// ---- The shell: named commands and the interactive-command state --------------------------------

class IShellCommands {
public:
    virtual ~IShellCommands() = default;
    // The name of a command number in the named-command table; "" when it has none.
    virtual std::string CommandName(int command) const = 0;
    // Every named command, in table order.
    virtual std::vector<std::string> CommandNames() const = 0;
    // An interactive command is in progress.
    virtual bool IsCommandActive() const = 0;
    virtual void RefreshNestedCommands() = 0;
    // No command number is current any more (a run that ends leaves none behind).
    virtual void ClearCurrentCommand() {}
};
void SetShellCommands(IShellCommands* shell);
IShellCommands& ShellCommands();

// ---- The macro language -----------------------------------------------------------------------

class IMacroLibrary {
public:
    virtual ~IMacroLibrary() = default;
    virtual void LoadMacroFile(const std::string& path) = 0;
    // Names of the loaded macros (of one macro file when given), in load order.
    virtual std::vector<std::string> MacroNames(const char* macroFile) const = 0;
    // Runs a loaded macro; false when none of that name is loaded.
    virtual bool RunMacro(const std::string&) { return false; }
    // The status variable that a macro reads after a command ($STATUS).
    virtual void SetStatus(double) {}
};
void SetMacroLibrary(IMacroLibrary* macros);
IMacroLibrary& MacroLibrary();

// ---- The per-command settings sections ---------------------------------------------------------

class ICommandSettings {
public:
    virtual ~ICommandSettings() = default;
    // The per-command sections of the settings file, loaded with the options and saved at the end
    // of the run.
    virtual void LoadSections() = 0;
    virtual void SaveSections() = 0;
    // A new design's record takes the user's NC, draw-to-flash, netlist-compare and mill settings.
    virtual void ReloadCommandSettings(tagDESIGNENV& design) = 0;
};
void SetCommandSettings(ICommandSettings* settings);
ICommandSettings& CommandSettings();

// ---- The file format descriptors (owned by the Gerber code) -----------------------------------

class IFormatSettings {
public:
    virtual ~IFormatSettings() = default;
    // A new design starts: the input and output formats of file kinds 0 and 1 take the user's
    // saved format settings again.
    virtual void ReloadFormatSettings() = 0;
};
void SetFormatSettings(IFormatSettings* settings);
IFormatSettings& FormatSettings();

// ---- Listener lists ------------------------------------------------------------------------
// A listener is added once and stays until removed; adding it twice keeps one entry. Listeners
// are told in the order they were added.

// The layer colour bar.
class IColorBarListener {
public:
    virtual ~IColorBarListener() = default;
    virtual void UpdateColorBar(bool fullRebuild) = 0;
};
void AddColorBarListener(IColorBarListener* listener);
void RemoveColorBarListener(IColorBarListener* listener);
// The active layer, a layer's visibility or colours changed.
void ColorBarChanged(bool fullRebuild);

// The layer bar (active layer, current D-code, tool, mill tab or stencil step).
class ILayerBarListener {
public:
    virtual ~ILayerBarListener() = default;
    virtual void RefreshLayerBar() = 0;
};
void AddLayerBarListener(ILayerBarListener* listener);
void RemoveLayerBarListener(ILayerBarListener* listener);
void LayerBarChanged();

// A new design starts: layer sets, analysis, assembly results, part data and the netlist id of
// the old one go.
class INewDesignListener {
public:
    virtual ~INewDesignListener() = default;
    virtual void DesignDataReset() = 0;
};
void AddNewDesignListener(INewDesignListener* listener);
void RemoveNewDesignListener(INewDesignListener* listener);
void NewDesignDataReset();

// The option store: the load has read the aperture-list folders and extensions (the settings'
// paths page shows them again); the end-of-run save begins (the colour bar and the view tabs
// write their own state first).
class IOptionStoreListener {
public:
    virtual ~IOptionStoreListener() = default;
    virtual void FoldersLoaded() = 0;
    virtual void SavingEndOfRun() = 0;
};
void AddOptionStoreListener(IOptionStoreListener* listener);
void RemoveOptionStoreListener(IOptionStoreListener* listener);
void OptionFoldersLoaded();
void OptionsSavingEndOfRun();
