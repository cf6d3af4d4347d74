// Fakes of what sits above the application services: each installs itself through the port's
// own Set call and takes itself out again when the test ends.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "appsvc/ServicePorts.h"

namespace apptest {

// Answers come from plain fields that a test fills in. The fields are independent: a number in
// ncLayers counts as an NC layer even when it is not below layers. With nothing filled in, no
// layer is valid and each lookup fails.
struct FakeDesignTables final : IDesignTables {
    FakeDesignTables() { SetDesignTables(this); }
    ~FakeDesignTables() override { SetDesignTables(nullptr); }

    int layers = 0;
    std::set<int> ncLayers;
    std::vector<int> tools;
    std::set<int> dcodes;
    std::set<std::int64_t> millTabs;
    std::set<int> steps;
    bool unsaved = false;
    std::vector<int> shown;  // layers made the active one

    // Layers count from 0, so with layers = 2 the numbers 0 and 1 are valid and 2 is not.
    bool IsValidLayer(int layer) const override { return layer >= 0 && layer < layers; }
    bool IsNcLayer(int layer) const override { return ncLayers.count(layer) != 0; }
    void ShowActiveLayer(int layer) override { shown.push_back(layer); }
    // The layer number is ignored; a test that needs different tools per layer must change the
    // field between calls.
    std::vector<int> LayerTools(int) const override { return tools; }
    bool IsDefinedDcode(int dcode) const override { return dcodes.count(dcode) != 0; }
    bool MillTabExists(std::int64_t id) const override { return millTabs.count(id) != 0; }
    bool StencilStepExists(int id) const override { return steps.count(id) != 0; }
    int LayerCount() const override { return layers; }
    bool HasNcLayer() const override { return !ncLayers.empty(); }
    bool HasMillTabs() const override { return !millTabs.empty(); }
    bool HasUnsavedChanges() const override { return unsaved; }
};

// A name table with exact, case-sensitive lookup, unlike the program's own table, which finds
// "GREEN" for green.
struct FakeColorTable final : IColorTable {
    FakeColorTable() { SetColorTable(this); }
    ~FakeColorTable() override { SetColorTable(nullptr); }

    std::map<std::string, int> names;
    int paletteLoads = 0;

    void LoadPalette() override { ++paletteLoads; }
    // An unknown name gives no value, so the caller can tell it from a real index 0.
    std::optional<int> IndexFromName(const std::string& name) const override
    {
        auto it = names.find(name);
        if (it == names.end())
            return std::nullopt;
        return it->second;
    }
    // Searches by value, in the name order of the map. When two names share an index the
    // alphabetically first wins: with azure and blue both at 3, index 3 gives "azure". An index
    // without a name gives an empty string.
    std::string NameFromIndex(int index) const override
    {
        for (const auto& [name, i] : names)
            if (i == index)
                return name;
        return {};
    }
};

// Records what the window side was asked, in order.
struct FakeWindowSide final : IWindowSide {
    FakeWindowSide() { SetWindowSide(this); }
    ~FakeWindowSide() override { SetWindowSide(nullptr); }

    bool drawingWindow = false;
    int desktopWidth = 0;
    std::string clipboard;
    bool clipboardRefuses = false;  // the clipboard takes no text
    // The five window calls below share this list, so a test can compare their order across
    // methods. Alerts go to a list of their own and their order against these calls is not kept.
    std::vector<std::string> calls;
    std::vector<LOGENTRYTYPE> alerts;

    void CloseSplash() override { calls.push_back("splash"); }
    bool DrawingWindowExists() const override { return drawingWindow; }
    void EraseCrossHair() override { calls.push_back("crosshair"); }
    void EraseRubberBands() override { calls.push_back("rubber"); }
    void StopBusyLight() override { calls.push_back("stop"); }
    void RestoreBusy() override { calls.push_back("restore"); }
    int DesktopWidth() const override { return desktopWidth; }
    std::string ClipboardText() override { return clipboard; }
    // A refusal returns before the assignment, so the former clipboard text stays readable through
    // ClipboardText.
    bool SetClipboardText(const std::string& text) override
    {
        if (clipboardRefuses)
            return false;
        clipboard = text;
        return true;
    }
    void ShowLogAlert(LOGENTRYTYPE type) override { alerts.push_back(type); }
};

struct FakeShellCommands final : IShellCommands {
    FakeShellCommands() { SetShellCommands(this); }
    ~FakeShellCommands() override { SetShellCommands(nullptr); }

    std::map<int, std::string> commands;
    bool active = false;
    std::vector<std::string> calls;

    // An unknown command number gives an empty name, not a failure.
    std::string CommandName(int command) const override
    {
        auto it = commands.find(command);
        return it == commands.end() ? std::string() : it->second;
    }
    // The names come out in ascending command number, because the map is sorted by its key and not
    // by the order of insertion.
    std::vector<std::string> CommandNames() const override
    {
        std::vector<std::string> out;
        for (const auto& [number, name] : commands)
            out.push_back(name);
        return out;
    }
    bool IsCommandActive() const override { return active; }
    void RefreshNestedCommands() override { calls.push_back("nested"); }
};

struct FakeMacroLibrary final : IMacroLibrary {
    FakeMacroLibrary() { SetMacroLibrary(this); }
    ~FakeMacroLibrary() override { SetMacroLibrary(nullptr); }

    std::vector<std::string> loaded;
    // Optional hook that answers MacroNames; it gets the file pointer exactly as the caller passed
    // it.
    std::function<std::vector<std::string>(const char*)> names;

    void LoadMacroFile(const std::string& path) override { loaded.push_back(path); }
    std::vector<std::string> MacroNames(const char* file) const override
    {
        // The test for an unset hook is needed because calling an empty std::function throws
        // std::bad_function_call.
        return names ? names(file) : std::vector<std::string>();
    }
};

// The command settings and the format settings, recorded in one list to see their order.
struct FakeCommandSettings final : ICommandSettings, IFormatSettings {
    // One object serves two ports, so it must be registered with both and taken out of both;
    // otherwise one port would keep a pointer to a destroyed fake.
    FakeCommandSettings()
    {
        SetCommandSettings(this);
        SetFormatSettings(this);
    }
    ~FakeCommandSettings() override
    {
        SetCommandSettings(nullptr);
        SetFormatSettings(nullptr);
    }

    std::vector<std::string> calls;

    void LoadSections() override { calls.push_back("load"); }
    void SaveSections() override { calls.push_back("save"); }
    void ReloadFormatSettings() override { calls.push_back("formats"); }
    // The design environment passed in is left untouched; just the call is noted.
    void ReloadCommandSettings(tagDESIGNENV&) override { calls.push_back("commands"); }
};

// A window queue: messages for the drawing window and the next message, the Escape key's state
// and the focus. Thread-safe enough for the Escape poll (an atomic flag).
struct FakeUserInput final : IUserInput {
    FakeUserInput() { SetUserInput(this); }
    ~FakeUserInput() override { SetUserInput(nullptr); }

    // May stay unset, in which case EscapeDown reports the key as up. When a polling thread runs,
    // the function is called from that thread, so what it touches must stand concurrent access.
    std::function<bool()> escape;  // polled from the abort thread
    bool focused = true;
    // Raised by both PumpOnce and DispatchOne. PumpOnce takes nothing from the queue, so a test
    // that sees the queue shrink knows that DispatchOne or RemoveDrawingWindowKey ran.
    int pumps = 0;
    std::deque<tagINPUTMSG> messages;

    bool EscapeDown() override { return escape && escape(); }
    bool FocusInMainWindow() override { return focused; }
    void PumpOnce() override { ++pumps; }
    // Copies the front message without removing it. On an empty queue it returns false and leaves
    // m as it was.
    bool PeekNext(tagINPUTMSG& m) override
    {
        if (messages.empty())
            return false;
        m = messages.front();
        return true;
    }
    // Returns true and counts a pump even on an empty queue, so a caller's loop has to end on
    // PeekNext and not on this result.
    bool DispatchOne() override
    {
        ++pumps;
        if (!messages.empty())
            messages.pop_front();
        return true;
    }
    // The fake makes no difference between windows: the front message of the single queue counts
    // as one for the drawing window, whatever its kind.
    bool PeekDrawingWindowKey(tagINPUTMSG& m) override { return PeekNext(m); }
    void RemoveDrawingWindowKey() override
    {
        if (!messages.empty())
            messages.pop_front();
    }
};

// Counts the notifications of the listener lists it joins.
struct CountingListener final : IColorBarListener, ILayerBarListener, INewDesignListener, IOptionStoreListener {
    // Joins four separate listener lists. The destructor must leave the same four, or a later
    // notification would reach a destroyed object.
    CountingListener()
    {
        AddColorBarListener(this);
        AddLayerBarListener(this);
        AddNewDesignListener(this);
        AddOptionStoreListener(this);
    }
    ~CountingListener() override
    {
        RemoveColorBarListener(this);
        RemoveLayerBarListener(this);
        RemoveNewDesignListener(this);
        RemoveOptionStoreListener(this);
    }
    // All four interfaces write to one list, so the order of notifications across them can be
    // checked too.
    std::vector<std::string> events;

    void UpdateColorBar(bool full) override { events.push_back(full ? "colorbar full" : "colorbar"); }
    void RefreshLayerBar() override { events.push_back("layerbar"); }
    void DesignDataReset() override { events.push_back("newdesign"); }
    void FoldersLoaded() override { events.push_back("folders"); }
    void SavingEndOfRun() override { events.push_back("endofrun"); }
    // Compares whole strings: Count("colorbar") leaves out the "colorbar full" entries.
    int Count(const std::string& event) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
};

}  // namespace apptest
