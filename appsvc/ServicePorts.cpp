/*
 * Connects this layer to services implemented elsewhere, without depending on their classes. Each
 * port pairs an interface with a do-nothing class whose answers suit a program with no design,
 * window or shell, and callers reach it through a Set and a getter function. Events go the other
 * way: listeners register in a list, and a notify function calls them in the order they were
 * added. Ports and lists live outside the session.
 */
#include "appsvc/ServicePorts.h"

#include <algorithm>
#include <mutex>

#include "core/Port.h"

namespace {

// Listeners in the order added. Notifying works on a copy, so a listener may remove itself.
template <class T>
class CListenerList {
public:
    // Null and repeated listeners are ignored, so a listener is called once per event and a single
    // Remove undoes any number of Adds. The list holds plain pointers and does not own them; a
    // listener must be removed before it is destroyed.
    void Add(T* listener)
    {
        if (!listener)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::find(m_list.begin(), m_list.end(), listener) == m_list.end())
            m_list.push_back(listener);
    }
    // Removing a listener that is not in the list does nothing.
    void Remove(T* listener)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_list.erase(std::remove(m_list.begin(), m_list.end(), listener), m_list.end());
    }
    // The lock is held only for the copy. The callbacks then run without it, so a listener can add
    // or remove without blocking on the mutex. A listener removed during a round may still be
    // called from that round's copy and must live until the round ends.
    std::vector<T*> Snapshot() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_list;
    }

private:
    // Mutable because Snapshot is const but still has to lock.
    mutable std::mutex m_mutex;
    std::vector<T*> m_list;
};

// The answers agree with each other: no layers, so no layer number is valid and no layer has
// tools. With no unsaved changes reported, there is nothing to ask the user to save.
class CNoDesignTables final : public IDesignTables {
public:
    bool IsValidLayer(int) const override { return false; }
    bool IsNcLayer(int) const override { return false; }
    void ShowActiveLayer(int) override {}
    std::vector<int> LayerTools(int) const override { return {}; }
    bool IsDefinedDcode(int) const override { return false; }
    bool MillTabExists(std::int64_t) const override { return false; }
    bool StencilStepExists(int) const override { return false; }
    int LayerCount() const override { return 0; }
    bool HasNcLayer() const override { return false; }
    bool HasMillTabs() const override { return false; }
    bool HasUnsavedChanges() const override { return false; }
};

class CNoColorTable final : public IColorTable {
public:
    void LoadPalette() override {}
    // No value means an unknown name, which ColorIndexFromName turns into 0.
    std::optional<int> IndexFromName(const std::string&) const override { return std::nullopt; }
    std::string NameFromIndex(int) const override { return {}; }
};

// Reports that no drawing window exists and ignores display requests. Unlike the other do-nothing
// classes it keeps state: text put on its clipboard can be read back, so copy and paste work
// within the process.
class CNoWindowSide final : public IWindowSide {
public:
    void CloseSplash() override {}
    bool DrawingWindowExists() const override { return false; }
    void EraseCrossHair() override {}
    void EraseRubberBands() override {}
    void StopBusyLight() override {}
    void RestoreBusy() override {}
    int DesktopWidth() const override { return 0; }
    std::string ClipboardText() override { return m_clipboard; }
    void SetClipboardText(std::string text) override { m_clipboard = std::move(text); }
    void ShowLogAlert(LOGENTRYTYPE) override {}

private:
    std::string m_clipboard;
};

// Reports no Escape and no waiting messages, so a loop that runs while PeekNext is true ends at
// once. The message argument is left unwritten when false is returned. Focus counts as being in
// the main window.
class CNoUserInput final : public IUserInput {
public:
    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG&) override { return false; }
    bool PeekDrawingWindowKey(tagINPUTMSG&) override { return false; }
    void RemoveDrawingWindowKey() override {}
};

// Has no commands: each lookup gives an empty name, and none is ever active.
class CNoShellCommands final : public IShellCommands {
public:
    std::string CommandName(int) const override { return {}; }
    std::vector<std::string> CommandNames() const override { return {}; }
    bool IsCommandActive() const override { return false; }
    void RefreshNestedCommands() override {}
};

class CNoMacroLibrary final : public IMacroLibrary {
public:
    void LoadMacroFile(const std::string&) override {}
    std::vector<std::string> MacroNames(const char*) const override { return {}; }
};

class CNoCommandSettings final : public ICommandSettings {
public:
    void LoadSections() override {}
    void SaveSections() override {}
    // Leaves the caller's environment record as it is.
    void ReloadCommandSettings(tagDESIGNENV&) override {}
};

class CNoFormatSettings final : public IFormatSettings {
public:
    void ReloadFormatSettings() override {}
};

// ServiceWiring: set once by the composition root (or a test), never reset with the session. Atomic: the
// abort check polls the user input from its thread.
constinit TPort<IDesignTables, CNoDesignTables> designTablesPort;
// constinit makes the compiler reject a port that needs run-time initialization, so a port is
// already usable from the constructors of static objects in other source files.
constinit TPort<IColorTable, CNoColorTable> colorTablePort;
constinit TPort<IWindowSide, CNoWindowSide> windowSidePort;
constinit TPort<IUserInput, CNoUserInput> userInputPort;
constinit TPort<IShellCommands, CNoShellCommands> shellCommandsPort;
constinit TPort<IMacroLibrary, CNoMacroLibrary> macroLibraryPort;
constinit TPort<ICommandSettings, CNoCommandSettings> commandSettingsPort;
constinit TPort<IFormatSettings, CNoFormatSettings> formatSettingsPort;

// The listener lists: set at start-up, never part of a session reset.
struct tagSERVICEWIRING {
    CListenerList<IColorBarListener> colorBar;
    CListenerList<ILayerBarListener> layerBar;
    CListenerList<INewDesignListener> newDesign;
    CListenerList<IOptionStoreListener> optionStore;
};

tagSERVICEWIRING& ServiceWiring()
{
    // Created on the first call, so listeners can register during static initialization; the
    // language guarantees that concurrent first calls create just one.
    static tagSERVICEWIRING* w = new tagSERVICEWIRING;  // reached from exit paths: never destroyed
    return *w;
}

}  // namespace

void SetDesignTables(IDesignTables* tables) { designTablesPort.Install(tables); }
IDesignTables& DesignTables() { return designTablesPort.Get(); }

void SetColorTable(IColorTable* table) { colorTablePort.Install(table); }
IColorTable& ColorTable() { return colorTablePort.Get(); }
// An unknown name gives 0, the same as a name whose index is 0. Call IndexFromName where the two
// must be told apart.
int ColorIndexFromName(const std::string& name) { return ColorTable().IndexFromName(name).value_or(0); }

void SetWindowSide(IWindowSide* window) { windowSidePort.Install(window); }
IWindowSide& WindowSide() { return windowSidePort.Get(); }

void SetUserInput(IUserInput* input) { userInputPort.Install(input); }
IUserInput& UserInput() { return userInputPort.Get(); }
// Tells whether a real input source was installed; the answers of UserInput alone cannot show
// that.
bool HasUserInput() { return userInputPort.IsInstalled(); }

void SetShellCommands(IShellCommands* shell) { shellCommandsPort.Install(shell); }
IShellCommands& ShellCommands() { return shellCommandsPort.Get(); }

void SetMacroLibrary(IMacroLibrary* macros) { macroLibraryPort.Install(macros); }
IMacroLibrary& MacroLibrary() { return macroLibraryPort.Get(); }

void SetCommandSettings(ICommandSettings* settings) { commandSettingsPort.Install(settings); }
ICommandSettings& CommandSettings() { return commandSettingsPort.Get(); }

void SetFormatSettings(IFormatSettings* settings) { formatSettingsPort.Install(settings); }
IFormatSettings& FormatSettings() { return formatSettingsPort.Get(); }

void AddColorBarListener(IColorBarListener* listener) { ServiceWiring().colorBar.Add(listener); }
void RemoveColorBarListener(IColorBarListener* listener) { ServiceWiring().colorBar.Remove(listener); }
void ColorBarChanged(bool fullRebuild)
{
    // Iterates over a copy, so a listener added by a callback is first called at the next change.
    for (auto* l : ServiceWiring().colorBar.Snapshot())
        l->UpdateColorBar(fullRebuild);
}

void AddLayerBarListener(ILayerBarListener* listener) { ServiceWiring().layerBar.Add(listener); }
void RemoveLayerBarListener(ILayerBarListener* listener) { ServiceWiring().layerBar.Remove(listener); }
void LayerBarChanged()
{
    for (auto* l : ServiceWiring().layerBar.Snapshot())
        l->RefreshLayerBar();
}

void AddNewDesignListener(INewDesignListener* listener) { ServiceWiring().newDesign.Add(listener); }
void RemoveNewDesignListener(INewDesignListener* listener) { ServiceWiring().newDesign.Remove(listener); }
void NewDesignDataReset()
{
    // Nothing is caught here: if a listener throws, the ones after it are not told.
    for (auto* l : ServiceWiring().newDesign.Snapshot())
        l->DesignDataReset();
}

void AddOptionStoreListener(IOptionStoreListener* listener) { ServiceWiring().optionStore.Add(listener); }
void RemoveOptionStoreListener(IOptionStoreListener* listener) { ServiceWiring().optionStore.Remove(listener); }
void OptionFoldersLoaded()
{
    for (auto* l : ServiceWiring().optionStore.Snapshot())
        l->FoldersLoaded();
}
void OptionsSavingEndOfRun()
{
    // Listeners run one after another in the caller's thread, so all of them have finished when
    // this function returns.
    for (auto* l : ServiceWiring().optionStore.Snapshot())
        l->SavingEndOfRun();
}
