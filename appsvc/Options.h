#pragma once
// Program options: the profile functions every subsystem uses, the option records the start-up
// load fills (folders, file extensions, display, general, view, text and other tables, the
// start-up macro files, the aperture-converter list, the user menu, mouse buttons and function
// keys), the two save sets, the Gerber import folder history and the macro-folder choices.
//
// The options live in the settings file (platform/Settings.h), one section per table. Values
// marked "current" in a table default to what the record holds when the load runs: the
// built-in initial value, or what the owning subsystem put there.

#include "core/Log.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- Profile functions -------------------------------------------------------------------

int ProfileGetInt(std::string_view section, std::string_view key, int defaultValue);
bool ProfilePutInt(std::string_view section, std::string_view key, int value);
// The stored text, or the default when the stored text is empty, copied into the buffer and
// cut to its size (always terminated); returns the buffer.
char* ProfileGetText(std::string_view section, std::string_view key, const char* defaultValue, char* buffer,
                     size_t bufferSize);
// The same as a string.
std::string ProfileGetString(std::string_view section, std::string_view key, std::string_view defaultValue = {});
// A null value deletes the key.
bool ProfilePutString(std::string_view section, std::string_view key, const char* value);
bool ProfilePutString(std::string_view section, std::string_view key, std::string_view value);
// Reals stored as text ("%f"), read with the "C" conversion; the default when unreadable.
double ProfileGetReal(std::string_view section, std::string_view key, double defaultValue);
bool ProfilePutReal(std::string_view section, std::string_view key, double value);

// "Yes" / "No"; any text beginning with Y or y is yes.
const char* YesNoText(bool flag);
bool IsYes(std::string_view text);

// ---- Option records ----------------------------------------------------------------------

// One section of integer and text keys with their current values.
class COptionTable {
public:
    struct Item {
        std::string key;
        bool isText = false;
        int number = 0;
        std::string text;
    };

    COptionTable() = default;
    COptionTable(std::string section, std::vector<Item> items);

    const std::string& Section() const { return m_section; }
    const std::vector<Item>& Items() const { return m_items; }
    bool Has(std::string_view key) const;

    // An unknown key is reported (LogError) and reads as 0 / "".
    int Int(std::string_view key) const;
    const std::string& Text(std::string_view key) const;
    void SetInt(std::string_view key, int value);
    void SetText(std::string_view key, std::string value);

    // Reads the keys (all, or the named ones) from the profile, each defaulting to its current value.
    void Load();
    void Load(const std::vector<std::string>& keys);
    // Writes the keys (all, or the named ones).
    void Save() const;
    void Save(const std::vector<std::string>& keys) const;

private:
    Item* Find(std::string_view key);
    const Item* Find(std::string_view key) const;

    std::string m_section;
    std::vector<Item> m_items;
};

struct ApConverterEntry {
    std::string name;
    std::string file;
    int number = 0;
};

struct UserMenuEntry {
    std::string name;  // menu text, at most 31 characters
    std::string command;  // macro or named command, at most 47 characters
};

struct MacroFileChoice {
    std::string path;
    bool ticked = false;
};

struct ProgramFolders {
    std::string application;  // files the program ships
    std::string appData;  // plain-text settings files
    std::string site;  // VARNO_SITE/Pradelix, or empty
    std::string program;  // application/Program
    std::string system;  // application/System
};

inline constexpr size_t kMaxMacroFiles = 512;
inline constexpr size_t kMaxApConverters = 180;
inline constexpr size_t kMaxUserMenu = 64;
inline constexpr size_t kMaxUserMenuName = 31;
inline constexpr size_t kMaxUserMenuCommand = 47;
inline constexpr size_t kMaxKeyCommand = 32;
inline constexpr size_t kMaxCopperAreaLayers = 511;
inline constexpr int kMinMaxLayers = 32;
inline constexpr int kMaxMaxLayers = 999;

// Option-word bits of this part of the program.
inline constexpr unsigned kOptionNoExtentsWarning = 0x20000;
inline constexpr unsigned kOptionLowerCasePaths = 0x40000;

struct ProgramOptions {
    ProgramOptions();

    ProgramFolders folders;
    // "Paths": program folders, "Last", "Startup", "Track Design", aperture-list folders and
    // the remembered import and export folders.
    COptionTable paths;
    COptionTable extensions;  // "Extensions"
    COptionTable display;  // "Display"
    COptionTable general;  // "General"
    COptionTable view;  // "View"
    COptionTable text;  // "Text"
    COptionTable drc;  // "DRC"
    COptionTable crossProbe;  // "Cross Probe"
    COptionTable redlining;  // "Redlining"
    COptionTable copperArea;  // "Copper Area"
    std::array<int, 32> userColors{};  // "Colors", palette entries 992-1023

    std::vector<std::string> macroFiles;  // start-up macro files
    std::vector<ApConverterEntry> apConverters;
    std::vector<UserMenuEntry> userMenu;
    std::array<std::string, 3> mouseButtons;  // LBUTTON, MBUTTON, RBUTTON
    std::array<std::string, 12> functionKeys;  // F1-F12

    unsigned optionWord = 0;  // current option word ("Flags")
    double lineSnapRadians = 0.0;  // "Line Snap Angle" in radians
    bool padChecksExcludeVias = false;
    bool dynamicDrcRulesAnyPlane = false;
    int ncToolSizeTol = 25;  // "Settings", "NCToolSizeTol", database units
    std::optional<int> maxLayersNextStart;
};

// The path of a data file the program reads by name ("ps.ini", "color.rgb"): the user's own copy
// in the application-data folder first, then the one the program ships. "" when neither exists.
std::string FindProgramDataFile(std::string_view name);

// The process-wide option records (reset to their built-in values by a session reset).
ProgramOptions& Options();
void ResetOptions();

// What the option store needs from the subsystems that own the values it loads and saves (the
// colour table, the shell's hot-key schemes and nested commands, the macro library, the
// per-command settings sections, and the listeners of the store) are the ports and listener lists
// of appsvc/ServicePorts.h; the environment record is filled and read back directly.

// ---- Load and save -------------------------------------------------------------------------

void LoadOptions(bool fullLoad);
// "Max Layers" of section "General" (default 60), clamped to 32..999.
int LoadMaxLayers();
void SaveConfiguration();
void SaveEndOfRunOptions();

// Keys of the tables, as the load and the two save sets use them.
extern const std::vector<std::string> kRememberedFolderKeys;  // "Import Gerber" ... "Export Offspring"
extern const std::vector<std::string> kViewGeneralKeys;  // view-related "General" keys

// ---- Gerber import folder history ("Import Gerber MRU", "Folder 1" .. "Folder 8") ----------

void AddGerberImportFolder(std::string_view folder);
// Entry n (1-8), "" when empty or out of range.
std::string GetGerberImportFolder(int n);

// ---- Start-up macro files ------------------------------------------------------------------

// The current start-up macro files (ticked), then the macro files of the macros folder not yet
// in the list (unticked), sorted without case. Status 0; 1 when an entry could not be read (it
// is dropped); 2 when the macros folder is not a readable folder. Returns the macros folder.
std::string BuildMacroFileChoices(std::vector<MacroFileChoice>& choices, int& status);
// Keeps the ticked entries as the start-up macro file list.
void SetMacroFileList(const std::vector<MacroFileChoice>& choices);
void FreeMacroFileList();
