/*
 * Holds the program's options in one in-memory record and moves them between the settings file,
 * that record and the design environment. LoadOptions fills the option tables section by section,
 * using the values already in them as defaults, then copies them into the environment and loads
 * macro files. Two saves go the other way: SaveConfiguration writes what the configuration covers,
 * SaveEndOfRunOptions the view state, folders and similar run-time values, and both first pull the
 * environment back into the tables. Numbered lists such as macro files, converters and menu items
 * are stored without gaps, because their loaders stop at the first empty entry.
 */
#include "appsvc/Options.h"
#include "appsvc/ConverterEntries.h"

#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <algorithm>
#include <optional>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Texts read from the profile are bounded; a longer one is cut.
constexpr size_t kMaxProfileText = 4096;

// The limit counts bytes, so a cut can fall inside a multi-byte character.
std::string Bounded(std::string s, size_t limit = kMaxProfileText)
{
    if (s.size() > limit)
        s.resize(limit);
    return s;
}

// A single remaining character is kept, so the root folder "/" does not become an empty path.
std::string StripTrailingSeparators(std::string s)
{
    while (s.size() > 1 && (s.back() == '\\' || s.back() == '/'))
        s.pop_back();
    return s;
}

// The pattern must hold exactly one %d; "File %d" with 3 gives "File 3". A result longer than 63
// characters would be cut.
std::string Numbered(const char* pattern, int n)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

using Item = COptionTable::Item;

// Builds a number item. Its isText flag is false, which makes Load and Save go through the integer
// profile functions and leaves the text empty.
Item I(const char* key, int value) { return Item{key, false, value, {}}; }

Item T(const char* key, const char* value) { return Item{key, true, 0, value}; }

}  // namespace

// ---- Profile functions -------------------------------------------------------------------

int ProfileGetInt(std::string_view section, std::string_view key, int defaultValue)
{
    return AppSettings().GetInt(section, key, defaultValue);
}

bool ProfilePutInt(std::string_view section, std::string_view key, int value)
{
    return AppSettings().PutInt(section, key, value);
}

// An empty stored value counts as missing and yields the default, so a caller cannot tell the two
// apart. The default itself is returned without the length limit.
std::string ProfileGetString(std::string_view section, std::string_view key, std::string_view defaultValue)
{
    std::string value = AppSettings().GetString(section, key);
    if (value.empty())
        return std::string(defaultValue);
    return Bounded(std::move(value));
}

// Copies the value into a caller's buffer and ends it with a NUL, cutting what does not fit:
// "black" in a buffer of 4 becomes "bla". A null buffer or a size of 0 is returned untouched, and
// a null default counts as empty text.
char* ProfileGetText(std::string_view section, std::string_view key, const char* defaultValue, char* buffer,
                     size_t bufferSize)
{
    if (!buffer || bufferSize == 0)
        return buffer;
    std::string value = ProfileGetString(section, key, defaultValue ? defaultValue : "");
    size_t n = std::min(value.size(), bufferSize - 1);
    value.copy(buffer, n);
    buffer[n] = '\0';
    return buffer;
}

// A null pointer deletes the entry, and this case reports true without looking at the outcome of
// the deletion. An empty string is not null and is written as a value.
bool ProfilePutString(std::string_view section, std::string_view key, const char* value)
{
    if (!value) {
        AppSettings().DeleteEntry(section, key);
        return true;
    }
    return AppSettings().PutString(section, key, value);
}

bool ProfilePutString(std::string_view section, std::string_view key, std::string_view value)
{
    return AppSettings().PutString(section, key, value);
}

// Reads the number at the start of the text and ignores what follows it, so "2.5 mm" gives 2.5.
// Blank text, text without a number, an out-of-range value, infinity and NaN give the default.
double ProfileGetReal(std::string_view section, std::string_view key, double defaultValue)
{
    std::string text = ProfileGetString(section, key);
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return defaultValue;
    const char* first = text.c_str() + start;
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    if (*first == '+')
        ++first;
    double v = 0;
    // std::from_chars and std::to_chars ignore the C locale, so the decimal separator in the
    // settings is a point whatever language the user runs.
    auto [p, ec] = std::from_chars(first, text.c_str() + text.size(), v);
    if (ec != std::errc() || !std::isfinite(v))
        return defaultValue;
    return v;
}

bool ProfilePutReal(std::string_view section, std::string_view key, double value)
{
    char buf[64];
    // Six decimals are written, so 0.1234567 is stored as 0.123457. A value whose digits do not
    // fit the 64 characters, such as 1e60, makes to_chars fail, and the entry stays unwritten.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (ec != std::errc())
        return false;
    return ProfilePutString(section, key, std::string_view(buf, static_cast<size_t>(p - buf)));
}

const char* YesNoText(bool flag) { return flag ? "Yes" : "No"; }

// Looks at the first letter only: "Yes", "y" and "YES" all count, and empty text is no.
bool IsYes(std::string_view text) { return !text.empty() && (text.front() == 'Y' || text.front() == 'y'); }

// ---- Option tables -----------------------------------------------------------------------

COptionTable::COptionTable(std::string section, std::vector<Item> items)
    : m_section(std::move(section)), m_items(std::move(items))
{}

// Searches the items in order and ignores case in the key. The pointer refers into the item
// vector, so it must not be kept across ResetOptions, which assigns new tables.
COptionTable::Item* COptionTable::Find(std::string_view key)
{
    for (auto& i : m_items)
        if (SameNoCase(i.key, key))
            return &i;
    return nullptr;
}

const COptionTable::Item* COptionTable::Find(std::string_view key) const
{
    for (const auto& i : m_items)
        if (SameNoCase(i.key, key))
            return &i;
    return nullptr;
}

bool COptionTable::Has(std::string_view key) const { return Find(key) != nullptr; }

// An unknown key is logged and gives 0, so a misspelt key shows up in the log and not as a
// failure. Asking a text item for its number also gives 0, without a log entry.
int COptionTable::Int(std::string_view key) const
{
    if (const Item* i = Find(key))
        return i->number;
    TRELIS_LOG_ERROR();
    return 0;
}

// The result refers to the table's own string, or to a static empty one for an unknown key. Copy
// it when it must outlive a later SetText on the key or a ResetOptions.
const std::string& COptionTable::Text(std::string_view key) const
{
    static const std::string empty;
    if (const Item* i = Find(key))
        return i->text;
    TRELIS_LOG_ERROR();
    return empty;
}

// Sets the number whether or not the item is a text item, but Save writes only the kind the item
// was created with. An unknown key is logged and does not add an item.
void COptionTable::SetInt(std::string_view key, int value)
{
    if (Item* i = Find(key))
        i->number = value;
    else
        TRELIS_LOG_ERROR();
}

void COptionTable::SetText(std::string_view key, std::string value)
{
    if (Item* i = Find(key))
        i->text = Bounded(std::move(value));
    else
        TRELIS_LOG_ERROR();
}

// The current value of each item serves as the default for the read. On a fresh table that is the
// built-in value; on a later load, a key missing from the settings keeps what the program holds
// now. Going back to the built-in values takes ResetOptions first.
void COptionTable::Load()
{
    for (auto& i : m_items) {
        if (i.isText)
            i.text = ProfileGetString(m_section, i.key, i.text);
        else
            i.number = ProfileGetInt(m_section, i.key, i.number);
    }
}

// Loads just the named items, which lets LoadOptions read parts of one section at different steps.
// A key with no item is logged and skipped, and the rest are still loaded.
void COptionTable::Load(const std::vector<std::string>& keys)
{
    for (const auto& k : keys) {
        Item* i = Find(k);
        if (!i) {
            TRELIS_LOG_ERROR();
            continue;
        }
        if (i->isText)
            i->text = ProfileGetString(m_section, i->key, i->text);
        else
            i->number = ProfileGetInt(m_section, i->key, i->number);
    }
}

// Writes the whole section, including items that still hold their built-in value, so after the
// first save those values stand in the settings file.
void COptionTable::Save() const
{
    for (const auto& i : m_items) {
        if (i.isText)
            ProfilePutString(m_section, i.key, std::string_view(i.text));
        else
            ProfilePutInt(m_section, i.key, i.number);
    }
}

// Writes the named items and leaves the other entries of the section in the settings as they are.
// SaveConfiguration and SaveEndOfRunOptions depend on this to share the "Paths" and "General"
// sections.
void COptionTable::Save(const std::vector<std::string>& keys) const
{
    for (const auto& k : keys) {
        const Item* i = Find(k);
        if (!i) {
            TRELIS_LOG_ERROR();
            continue;
        }
        if (i->isText)
            ProfilePutString(m_section, i->key, std::string_view(i->text));
        else
            ProfilePutInt(m_section, i->key, i->number);
    }
}

// ---- The records -------------------------------------------------------------------------

const std::vector<std::string> kRememberedFolderKeys = {
    "Import Gerber",    "Import Aperture List", "Import Tool List", "Import Drill",     "Import Mill",
    "Import HPGL",      "Import DXF",           "Import BARCO",     "Import ODB",       "Import ODBX",
    "Import DCM",       "Import PADS",          "Import GenCAD",    "Import Offspring", "Import Centroid List",
    "Import BOM List",  "Import IPC",           "Import IDF",       "Export Gerber",    "Export Aperture List",
    "Export Tool List", "Export Drill",         "Export Mill",      "Export HPGL",      "Export PS",
    "Export DXF",       "Export BARCO",         "Export ODB",       "Export ODBX",      "Export GenCAD",
    "Export Offspring",
};

// The "General" keys that belong to the view. LoadViewAndTextOptions reads them and
// SaveEndOfRunOptions writes them. "Metric", "Units", "Precision", "NoTrailZeros" and
// "ImportWarnings" also stand in the configuration list, so both saves write those.
const std::vector<std::string> kViewGeneralKeys = {"Metric",    "Grid Snap",    "Ortho Snap",     "Units",
                                                   "Precision", "NoTrailZeros", "ImportWarnings", "Interpolated Arcs"};

namespace {

// Runs in parallel with kProgramFolderNames: the key at an index takes the folder name at the same
// index as its default. "Aperture Converters" at index 2 therefore defaults to "ApConv" under the
// application data folder. Add or move entries in both lists together.
const std::vector<std::string> kProgramFolderKeys = {"Samples",         "Macros",         "Aperture Converters",
                                                     "Tool Converters", "BOM Converters", "Centroid Converters",
                                                     "Char Defs"};
const char* const kProgramFolderNames[] = {"Samples", "Macros",       "ApConv",  "ToolConv",
                                           "BOMConv", "CentroidConv", "CharDefs"};
const std::vector<std::string> kApertureListKeys = {"Aperture Lists", "Custom Apertures", "Aperture List",
                                                    "Custom Aperture List"};

// The "General" keys SaveConfiguration writes. "File MRU Size" and "AbortCheckRate" are read but
// not listed here, so a value the user put in the settings file is not overwritten by this save.
const std::vector<std::string> kConfigurationGeneralKeys = {
    "Undo",         "Flags",           "Max Layers",       "Map Strict",    "Map Tp Top",
    "Chord Angle",  "Border Text",     "Layer Vis Ref",    "Ignore Ext",    "Zoom Limit",
    "Text Editor",  "Line Snap Angle", "Metric",           "Units",         "Precision",
    "NoTrailZeros", "ImportWarnings",  "HotKey Emulation", "UsingLockFiles"};

// The rest of the "General" section, read in step 9 of LoadOptions. The view-related keys are
// missing here because LoadViewAndTextOptions has already loaded them by then.
const std::vector<std::string> kGeneralLoadKeys = {
    "Undo",          "Flags",           "Max Layers",       "Map Strict",     "Map Tp Top",
    "Chord Angle",   "Border Text",     "Layer Vis Ref",    "Ignore Ext",     "Zoom Limit",
    "Text Editor",   "Line Snap Angle", "HotKey Emulation", "UsingLockFiles", "File MRU Size",
    "AbortCheckRate"};

const char* const kMouseButtonKeys[3] = {"LBUTTON", "MBUTTON", "RBUTTON"};
const char* const kMouseButtonDefaults[3] = {"ViewWindow", "ViewZoomIn", "None"};
const char* const kFunctionKeyDefaults[12] = {
    "ViewRedraw",         "ViewFilmbox",    "ViewPrevious", "ViewAll",         "SetupLayers",   "SetupApertures",
    "DocReportApertures", "QueryHighlight", "QueryItem",    "QueryMeasureE2E", "EditSelectAdd", "EditSelectRemove"};

// Every key that the path lists in this file name needs an item here, because SetText and the
// keyed Load and Save log an unknown key and skip it. The function reads global vectors, so
// Options() must not be called first from the static initialisation of another source file, where
// those vectors may not be built yet.
std::vector<Item> PathItems()
{
    std::vector<Item> items = {T("Application", ""), T("AppDataFolder", "")};
    for (const auto& k : kProgramFolderKeys)
        items.push_back(T(k.c_str(), ""));
    items.push_back(T("Last", ""));
    items.push_back(T("Startup", ""));
    items.push_back(I("Track Design", 0));
    items.push_back(T("Aperture Lists", ""));
    items.push_back(T("Custom Apertures", ""));
    items.push_back(T("Aperture List", "default.map"));
    items.push_back(T("Custom Aperture List", "custom.map"));
    for (const auto& k : kRememberedFolderKeys)
        items.push_back(T(k.c_str(), ""));
    return items;
}

// Takes a stored "MacroEdit" as "MacroDeveloper". The match is exact and case counts.
// LoadMenuAndKeys applies it to the user menu and the function keys, so the next SaveConfiguration
// stores the new name.
std::string MacroEditRenamed(std::string command)
{
    if (command == "MacroEdit")
        return "MacroDeveloper";
    return command;
}

// Writes a numbered list from its first number and deletes the entries after it that still
// hold a value, up to the first empty one (at most up to the limit).
void SaveNumberedList(const char* section, const char* pattern, int first, const std::vector<std::string>& values,
                      size_t limit)
{
    CSettingsFile& s = AppSettings();
    // Values past the limit are not written. The loaders read no further than the same limit.
    size_t n = std::min(values.size(), limit);
    for (size_t i = 0; i < n; ++i)
        s.PutString(section, Numbered(pattern, first + static_cast<int>(i)), values[i]);
    // With two values and "File 0" to "File 4" stored, entries 0 and 1 are overwritten and 2 to 4
    // deleted. Left in place, the old entries would follow the new ones without a gap and come
    // back at the next load.
    for (size_t i = n; i < limit; ++i) {
        std::string key = Numbered(pattern, first + static_cast<int>(i));
        if (s.GetString(section, key).empty())
            break;
        s.DeleteEntry(section, key);
    }
}

bool HasMacroExtension(std::string_view name)
{
    return name.find(".mac") != std::string_view::npos || name.find(".MAC") != std::string_view::npos;
}

}  // namespace

// A key missing from the settings keeps the value given here: the built-in value of the record it
// fills (the environment record, the program's grid and film-box defaults, the NC display, the
// cross-probe link, the extension lists), so an empty settings file changes nothing in them.
ProgramOptions::ProgramOptions()
    : paths("Paths", PathItems()),
      extensions("Extensions",
                 {T("Aperture List", "map"), T("Gerber", "gbr"), T("Drill", "drl"), T("Mill-Rout", "drl"),
                  T("Tool", "tl"), T("HPGL", "plt"), T("PostScript", "ps"), T("Design", "prdx"), T("Report", "txt"),
                  T("IPC-D-350", "ipc"), T("IPC-D-356A", "net"), T("IPC-2581", "xml")}),
      display("Display",
              {I("Grid xSize", 635000),
               I("Grid ySize", 635000),
               T("Film Box Color", "yellow"),
               I("Film Box xSize", 45720000),
               I("Film Box ySize", 35560000),
               I("Film Box Show", 0),
               T("Bg Color", "black"),
               T("Redline Color", "yellow"),
               I("Redline Size", 12700),
               I("End Cap", 4),
               I("Minimize Redraws", 0),
               I("Crosshair xSize", 0),
               I("Crosshair ySize", 0),
               I("Show Coordinates", 1),
               I("Origin Marker Show", 1),
               I("NC Dialect", 2),
               I("View Up Path", 1),
               I("Up Path Color", 0),
               I("Drill Use Tool Color", 1),
               I("Drill Crosshair xSize", 20),
               I("Drill Crosshair ySize", 20),
               I("Drill Crosshair Visible", 1),
               I("Mill Use Tool Color", 1),
               I("Mill Plunge Color", 202),
               I("Mill Retract Color", 202),
               I("Mill View Plunge Retract", 1),
               I("Mill Plunge Retract Size 1X", 1),
               I("Mill View Order Numbers", 1),
               I("Mill View Arrows", 1),
               I("Mill View Compensation", 1),
               I("Mill View Tabs", 1),
               T("Highlight Normal", "white"),
               T("Highlight Select", "white"),
               T("Highlight DRC", "white")}),
      general("General",
              {I("Undo", 0),
               I("Flags", 0),
               I("Max Layers", 60),
               I("Map Strict", 0),
               I("Map Tp Top", 0),
               I("Chord Angle", 10),
               T("Border Text", "$DESIGN, $LAYERNAME, $TIME, $DATE, $PROG"),
               I("Layer Vis Ref", 0),
               T("Ignore Ext", ""),
               I("Zoom Limit", 40640),
               T("Text Editor", "xdg-open"),
               I("Line Snap Angle", 45),
               I("Metric", 0),
               I("Units", 0),
               I("Precision", 6),
               I("NoTrailZeros", 0),
               I("ImportWarnings", 0),
               T("HotKey Emulation", "Pradelix"),
               I("UsingLockFiles", 1),
               I("Grid Snap", 0),
               I("Ortho Snap", 0),
               I("Interpolated Arcs", 0),
               I("File MRU Size", 4),
               I("AbortCheckRate", 500)}),
      view("View",
           {I("Composites", 0),
            I("Virtual Panel", 0),
            I("Overlay", 0),
            I("Sketch", 0),
            I("Sketch Stick", 0),
            I("Grid", 0),
            I("Highlights", 0),
            I("Selections", 0),
            I("Selection Filter", 0),
            I("ColorBar Auto Redraw", 1),
            I("Parts Top", 0),
            I("Parts Bot", 0),
            I("Steps", 0),
            I("Stencil Thickness Units", 1),
            I("Stencil Thickness Precision", 2),
            I("Stencil Thickness No Trailing Zeros", 0),
            I("Annotate Step Areas", 1),
            I("Step Corner Radius", 1000000),
            I("Zoom To Net", 1),
            I("Load Default View Tabs", 0)}),
      text("Text",
           {I("Height", 254000), I("Width", 254000), I("Rotate", 0), I("Slant", 0), I("Mirror", 0),
            T("Line Space", "1.0"), T("Char Space", "1.0"), I("Font Type", 0), T("Font Name", "Stroke-Standard")}),
      drc("DRC", {I("PadChecksExcludeVias", 0)}), crossProbe("Cross Probe",
                                                             {I("Enable On Startup", 0), I("Send On Zoom", 1),
                                                              I("Zoom On Probe", 1), I("String CAD Layer Control", 0)}),
      redlining("Redlining", {I("Show Redlining", 1)}),
      copperArea("Copper Area", {T("Layers", ""), I("WindowMode", 0), I("UseDrill", 0)})
{
    // These arrays are not option tables, so they get their built-in values here. LoadOptions
    // later passes each value as the default of its own profile read.
    for (int i = 0; i < 32; ++i)
        userColors[static_cast<size_t>(i)] = 0;
    for (int i = 0; i < 3; ++i)
        mouseButtons[static_cast<size_t>(i)] = kMouseButtonDefaults[i];
    for (int i = 0; i < 12; ++i)
        functionKeys[static_cast<size_t>(i)] = kFunctionKeyDefaults[i];
    // The same 45 degrees as the "Line Snap Angle" item, kept in radians. LoadOptions and
    // SaveConfiguration convert between the two.
    lineSnapRadians = 45.0 * M_PI / 180.0;
}

namespace {

// The record is built on first use, and the session reset is registered in the same initialiser,
// so that happens once. The lambda may call ResetOptions because it runs later, when p is set.
ProgramOptions*& OptionsPointer()
{
    static ProgramOptions* p = [] {
        auto* o = new ProgramOptions;  // used from exit paths: never destroyed
        RegisterSessionReset(SessionTier::AppServices, "app.options", [] { ResetOptions(); });
        return o;
    }();
    return p;
}

}  // namespace

ProgramOptions& Options() { return *OptionsPointer(); }

// Assigns fresh values into the existing object and does not replace the pointer, so references
// obtained from Options() stay valid. The settings file is not touched.
void ResetOptions() { *OptionsPointer() = ProgramOptions(); }

// Looks in the user's data folder first and the installed folder second, so a user's copy of a
// file hides the shipped one. Either folder falls back to the platform's answer while its option
// is still empty, which lets this work before LoadOptions. Empty text means the file is in
// neither.
std::string FindProgramDataFile(std::string_view name)
{
    std::string userFolder = Options().paths.Text("AppDataFolder");
    if (userFolder.empty())
        userFolder = ApplicationDataFolder();
    std::string shipped = Options().paths.Text("Application");
    if (shipped.empty())
        shipped = ApplicationFolder();
    for (const std::string& folder : {userFolder, shipped}) {
        if (folder.empty())
            continue;
        std::string path = JoinPath(ToDiskPath(folder), name);
        if (FileExists(path))
            return path;
    }
    return {};
}

// ---- Load ----------------------------------------------------------------------------------

namespace {

void LoadFolders(ProgramOptions& o)
{
    ProgramFolders& f = o.folders;
    std::string app = ApplicationFolder();
    // The folder records hold disk paths without a trailing separator, and the same text goes into
    // the paths table, where FindProgramDataFile looks it up.
    f.application = StripTrailingSeparators(ToDiskPath(ProfileGetString("Paths", "Application", app)));
    f.appData =
        StripTrailingSeparators(ToDiskPath(ProfileGetString("Paths", "AppDataFolder", ApplicationDataFolder())));
    o.paths.SetText("Application", f.application);
    o.paths.SetText("AppDataFolder", f.appData);

    // The site folder stays empty unless both the folder the variable names and its "Pradelix"
    // subfolder exist. LoadViewAndTextOptions and LoadSiteMacros test for empty to skip their site
    // parts. The two levels are checked apart so that the log names the one that is missing.
    f.site.clear();
    std::string site = SiteVariable();
    if (!site.empty()) {
        std::string diskSite = StripTrailingSeparators(ToDiskPath(site));
        std::string sub = JoinPath(diskSite, "Pradelix");
        if (!FolderExists(diskSite))
            AddPendingLogLine("VARNO_SITE: \"" + diskSite + "\" is not accessible.", LOG_WARNING);
        else if (!FolderExists(sub))
            AddPendingLogLine("VARNO_SITE: \"" + sub + "\" is not accessible.", LOG_WARNING);
        else
            f.site = sub;
    }

    f.program = JoinPath(f.application, "Program");
    f.system = JoinPath(f.application, "System");

    // The defaults are built from f.appData, so this has to follow the reading of that folder. A
    // folder set in the settings replaces its default as a whole.
    for (size_t i = 0; i < kProgramFolderKeys.size(); ++i) {
        std::string def = JoinPath(f.appData, kProgramFolderNames[i]);
        o.paths.SetText(kProgramFolderKeys[i], ToDiskPath(ProfileGetString("Paths", kProgramFolderKeys[i], def)));
    }
    ExportApplicationFolder(f.application);
}

// "Import ODBX" without an entry of its own takes the folder of "Import ODB". This works because
// "Import ODB" comes earlier in the key list and is already loaded when its turn comes.
void LoadRememberedFolders(ProgramOptions& o)
{
    for (const auto& key : kRememberedFolderKeys) {
        std::string def = key == "Import ODBX" ? o.paths.Text("Import ODB") : o.paths.Text(key);
        o.paths.SetText(key, ProfileGetString("Paths", key, def));
    }
    o.paths.Load({"Last", "Startup", "Track Design"});
}

// Reads "File 0", "File 1" and so on, and the first empty number ends the list. With "File 0" and
// "File 2" present, just "File 0" is loaded. The files themselves are loaded later, in
// LoadOptions.
void LoadMacroFileList(ProgramOptions& o)
{
    o.macroFiles.clear();
    for (size_t i = 0; i < kMaxMacroFiles; ++i) {
        std::string v = ProfileGetString("Macro Files", Numbered("File %d", static_cast<int>(i)));
        if (v.empty())
            break;
        o.macroFiles.push_back(std::move(v));
    }
}

bool ParseApConverter(const std::string& text, ApConverterEntry& out) { return ParseApConverterEntry(text, out); }

// An empty entry ends the list, while one that does not parse is logged and passed over, so the
// entries behind it still load. The next SaveConfiguration renumbers the list without the rejected
// ones.
void LoadApConverters(ProgramOptions& o)
{
    o.apConverters.clear();
    for (size_t i = 0; i < kMaxApConverters; ++i) {
        std::string key = Numbered("File %d", static_cast<int>(i));
        std::string v = ProfileGetString("Ap Converter", key);
        if (v.empty())
            break;
        ApConverterEntry e;
        if (ParseApConverter(v, e))
            o.apConverters.push_back(std::move(e));
        else
            AddPendingLogLine("Ap Converter: \"" + key + "\" is not a converter entry: " + v, LOG_WARNING);
    }
}

// Splits at the first comma and takes one word after it as the command: "Zoom In, ViewZoomIn now"
// gives the name "Zoom In" and the command "ViewZoomIn". A missing or leading comma, or nothing
// but blanks after it, is refused. Both parts are cut to their limits, and out is not touched on
// failure.
bool ParseUserMenuItem(const std::string& text, UserMenuEntry& out)
{
    size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0)
        return false;
    size_t start = text.find_first_not_of(" \t", comma + 1);
    if (start == std::string::npos)
        return false;
    size_t end = text.find_first_of(" \t", start);
    std::string command = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    out.name = text.substr(0, std::min(comma, kMaxUserMenuName));
    out.command = command.substr(0, kMaxUserMenuCommand);
    return true;
}

void LoadMenuAndKeys(ProgramOptions& o)
{
    o.userMenu.clear();
    for (size_t i = 0; i < kMaxUserMenu; ++i) {
        std::string key = Numbered("Item %d", static_cast<int>(i));
        std::string v = ProfileGetString("User Menu", key);
        if (v.empty())
            break;
        UserMenuEntry e;
        if (ParseUserMenuItem(v, e)) {
            e.command = MacroEditRenamed(e.command);
            o.userMenu.push_back(std::move(e));
        } else {
            AddPendingLogLine("User Menu: \"" + key + "\" is not a menu entry: " + v, LOG_WARNING);
        }
    }
    // The value already in the record is the default, so a button without an entry keeps its
    // command. The same holds for the function keys below, where index 0 is stored as "F1".
    for (int i = 0; i < 3; ++i) {
        auto& b = o.mouseButtons[static_cast<size_t>(i)];
        b = Bounded(ProfileGetString("Mouse Buttons", kMouseButtonKeys[i], b), kMaxKeyCommand);
    }
    for (int i = 0; i < 12; ++i) {
        auto& k = o.functionKeys[static_cast<size_t>(i)];
        k = MacroEditRenamed(Bounded(ProfileGetString("Function Keys", Numbered("F%d", i + 1), k), kMaxKeyCommand));
    }
}

void LoadViewAndTextOptions(ProgramOptions& o)
{
    // An older "Parts" key gives both part switches their default.
    int parts = ProfileGetInt("View", "Parts", 0);
    // This must come before o.view.Load(), which uses the values set here as defaults. An entry of
    // its own for "Parts Top" or "Parts Bot" then still wins over "Parts".
    if (AppSettings().HasEntry("View", "Parts")) {
        o.view.SetInt("Parts Top", parts);
        o.view.SetInt("Parts Bot", parts);
    }
    o.view.Load();
    o.general.Load(kViewGeneralKeys);
    o.text.Load();
    o.drc.Load();
    o.padChecksExcludeVias = o.drc.Int("PadChecksExcludeVias") != 0;

    // The site file is read after the user's DRC settings so that its values override them. A key
    // missing from site.ini changes nothing; a key that is present counts as true for "TRUE" in
    // any case and as false for any other text.
    if (!o.folders.site.empty()) {
        std::string ini = JoinPath(o.folders.site, "site.ini");
        if (FileExists(ini)) {
            CSettingsFile site(ini);
            auto isTrue = [](const std::optional<std::string>& v) { return v && SameNoCase(*v, "TRUE"); };
            if (auto v = site.Find("Analysis", "Pad Checks Exclude Vias")) {
                o.padChecksExcludeVias = isTrue(v);
                // The table is changed along with the flag so the two agree. SaveEndOfRunOptions
                // saves this table, so the site's value also ends up in the user's settings.
                o.drc.SetInt("PadChecksExcludeVias", o.padChecksExcludeVias ? 1 : 0);
            }
            if (auto v = site.Find("Analysis", "Dynamic DRC Rules Any Plane"))
                o.dynamicDrcRulesAnyPlane = isTrue(v);
        }
    }
}

// Loads the macro files of the site's "macros" folder. Each load is noted as a pending log line,
// since the user did not ask for these files.
void LoadSiteMacros(const ProgramOptions& o)
{
    if (o.folders.site.empty())
        return;
    std::string macros = JoinPath(o.folders.site, "macros");
    if (!FolderExists(macros))
        return;
    for (const auto& name : ListFiles(macros)) {
        if (!HasMacroExtension(name))
            continue;
        std::string path = JoinPath(macros, name);
        MacroLibrary().LoadMacroFile(path);
        AddPendingLogLine("Auto loaded macro file \"" + path + "\".", LOG_INFORMATION);
    }
}

}  // namespace

// Reads the settings directly and not the option table, so it does not depend on LoadOptions
// having run. The clamp catches a hand-edited value out of range; SaveConfiguration applies the
// same limits when writing.
int LoadMaxLayers() { return std::clamp(ProfileGetInt("General", "Max Layers", 60), kMinMaxLayers, kMaxMaxLayers); }

// Brings the record up to date with the settings. A load that is not full leaves out the program
// folders, the palette, the start-up macro list and the aperture converters, and so keeps what the
// record holds for them. The macro files in that kept list are still loaded again in step 15. The
// steps build on each other, so their order matters.
void LoadOptions(bool fullLoad)
{
    ProgramOptions& o = Options();

    // 1-2. Program folders.
    if (fullLoad)
        LoadFolders(o);
    else if (o.folders.application.empty())
        o.folders.application = ApplicationFolder();

    // 3. Remembered folders and "Track Design".
    LoadRememberedFolders(o);

    // 4. Colour palette.
    if (fullLoad)
        ColorTable().LoadPalette();

    // 5. Aperture-list folders and extensions.
    o.paths.Load(kApertureListKeys);
    o.extensions.Load();
    OptionFoldersLoaded();

    // 6. Display.
    o.display.Load();

    // 7. Start-up macro files.
    if (fullLoad)
        LoadMacroFileList(o);

    // 8. View, view-related general keys, text, DRC, site overrides.
    LoadViewAndTextOptions(o);

    // 9. General.
    o.general.Load(kGeneralLoadKeys);
    // The steps from here on use the "General" values just read, so they have to stay behind that
    // load. The table keeps the angle in degrees and the record in radians: 45 becomes about
    // 0.785.
    o.lineSnapRadians = o.general.Int("Line Snap Angle") * M_PI / 180.0;
    SelectHotKeyScheme(ProgramHotKeys(), o.general.Text("HotKey Emulation").c_str());
    LoadContextMenuSettings(ProgramHotKeys());
    ShellCommands().RefreshNestedCommands();
    if (o.general.Int("UsingLockFiles") == 0)
        AddPendingLogLine("Not using lock files.", LOG_INFORMATION);

    // 10. Copper area.
    o.copperArea.Load();
    // The table's own limit is the general profile length, so the tighter limit for layers is
    // applied here after loading.
    o.copperArea.SetText("Layers", Bounded(o.copperArea.Text("Layers"), kMaxCopperAreaLayers));

    // 11. Aperture converters.
    if (fullLoad)
        LoadApConverters(o);

    // 12. User menu, mouse buttons, function keys.
    LoadMenuAndKeys(o);

    // 13. Option word; display copies into the environment.
    o.optionWord = static_cast<unsigned>(o.general.Int("Flags"));
    // Has to follow the loading of the display and general tables, whose values go into the
    // environment here. Called earlier, it would copy built-in or outdated values. Both saves make
    // the opposite copy before they write.
    CopyOptionsToEnvironment(o);

    // 14-15. Macro files of the site and of the start-up list.
    LoadSiteMacros(o);
    for (const auto& f : o.macroFiles)
        MacroLibrary().LoadMacroFile(f);

    // 16. The sections of this store among the per-command ones, then the others.
    o.redlining.Load();
    o.crossProbe.Load();
    // The cross-probe switches live in the environment record; the settings hold them between runs.
    {
        tagCROSSPROBE& link = GetDesignEnv().CrossProbe;
        link.EnableOnStartup = o.crossProbe.Int("Enable On Startup") != 0;
        link.SendOnZoom = o.crossProbe.Int("Send On Zoom") != 0;
        link.ZoomOnProbe = o.crossProbe.Int("Zoom On Probe") != 0;
        link.CadLayerControl = o.crossProbe.Int("String CAD Layer Control") != 0;
    }
    o.ncToolSizeTol = ProfileGetInt("Settings", "NCToolSizeTol", 25);
    // Entries run from "Choice0" to "Choice31", and a missing one keeps the colour already in the
    // record.
    for (int i = 0; i < 32; ++i) {
        auto& c = o.userColors[static_cast<size_t>(i)];
        c = ProfileGetInt("Colors", Numbered("Choice%d", i), c);
    }
    CommandSettings().LoadSections();
}

// ---- Save ----------------------------------------------------------------------------------

void SaveConfiguration()
{
    ProgramOptions& o = Options();
    // The batch lives to the end of the function and so spans every write below, including those
    // inside the helper functions.
    CSettingsBatch batch(AppSettings());
    // Comes before any table is written, so that changes made in the environment while the program
    // ran are what gets saved. NC page settings, for example, are edited there.
    CopyEnvironmentToOptions(o);

    o.paths.Save({"Startup"});
    o.paths.Save(kApertureListKeys);
    o.extensions.Save();
    o.display.Save();
    SaveNumberedList("Macro Files", "File %d", 0, o.macroFiles, kMaxMacroFiles);

    // While the program runs, optionWord, lineSnapRadians and the layer limit for the next start
    // hold the current values, and the table items may be behind. They are brought up to date
    // here, before o.general.Save.
    o.general.SetInt("Flags", static_cast<int>(o.optionWord));
    // The cast drops the fraction, so half a degree is added away from zero to round. Without it,
    // 45 degrees coming back from radians as 44.999999 would be stored as 44; with it, 45.499999
    // is cut to 45.
    o.general.SetInt("Line Snap Angle",
                     static_cast<int>(o.lineSnapRadians * 180.0 / M_PI + (o.lineSnapRadians >= 0 ? 0.5 : -0.5)));
    o.general.SetInt("Max Layers", std::clamp(GetMaxLayersNextStart(), kMinMaxLayers, kMaxMaxLayers));
    std::string scheme = GetHotKeySchemeName(ProgramHotKeys());
    // Without a scheme name the table keeps the one it had, so the stored choice is not wiped.
    if (!scheme.empty())
        o.general.SetText("HotKey Emulation", scheme);
    o.general.Save(kConfigurationGeneralKeys);

    // Each converter becomes one line of text that ParseApConverterEntry can read back. Separators
    // inside the fields are escaped by FormatApConverterEntry.
    std::vector<std::string> converters;
    for (const auto& c : o.apConverters)
        converters.push_back(FormatApConverterEntry(c));
    SaveNumberedList("Ap Converter", "File %d", 0, converters, kMaxApConverters);

    // Stored as "name,command", for example "Zoom In,ViewZoomIn", the form ParseUserMenuItem
    // splits at its first comma.
    std::vector<std::string> menu;
    for (const auto& m : o.userMenu)
        menu.push_back(m.name + "," + m.command);
    SaveNumberedList("User Menu", "Item %d", 0, menu, kMaxUserMenu);

    for (int i = 0; i < 3; ++i)
        ProfilePutString("Mouse Buttons", kMouseButtonKeys[i],
                         std::string_view(o.mouseButtons[static_cast<size_t>(i)]));
    for (int i = 0; i < 12; ++i)
        ProfilePutString("Function Keys", Numbered("F%d", i + 1),
                         std::string_view(o.functionKeys[static_cast<size_t>(i)]));
}

// Saves what changes through use and not through the configuration: view switches, remembered
// folders, colours, text, DRC, redlining and cross-probe options. Configuration changes made
// without SaveConfiguration are mostly left out, but the "General" keys shared by both lists are
// written here too.
void SaveEndOfRunOptions()
{
    ProgramOptions& o = Options();
    CSettingsBatch batch(AppSettings());
    // Called ahead of the copy and the writes, so any option it changes in the record is still
    // saved by this run.
    OptionsSavingEndOfRun();
    CopyEnvironmentToOptions(o);

    o.view.Save();
    o.general.Save(kViewGeneralKeys);
    // Must be set before the paths are saved below, as "Last" is one of the keys written there.
    o.paths.SetText("Last", CurrentFolder());
    o.paths.Save(kRememberedFolderKeys);
    o.paths.Save({"Last", "Track Design"});
    o.redlining.Save();
    {
        // The reverse of the copy in LoadOptions. The environment record holds the live switches,
        // so the table has to take them over before it is saved; otherwise the values from
        // start-up would be written back.
        const tagCROSSPROBE& link = GetDesignEnv().CrossProbe;
        o.crossProbe.SetInt("Enable On Startup", link.EnableOnStartup ? 1 : 0);
        o.crossProbe.SetInt("Send On Zoom", link.SendOnZoom ? 1 : 0);
        o.crossProbe.SetInt("Zoom On Probe", link.ZoomOnProbe ? 1 : 0);
        o.crossProbe.SetInt("String CAD Layer Control", link.CadLayerControl ? 1 : 0);
    }
    o.crossProbe.Save();
    for (int i = 0; i < 32; ++i)
        ProfilePutInt("Colors", Numbered("Choice%d", i), o.userColors[static_cast<size_t>(i)]);
    CommandSettings().SaveSections();
    o.text.Save();
    o.drc.Save();
}

// ---- Gerber import folder history -----------------------------------------------------------

std::string GetGerberImportFolder(int n)
{
    // Folders are numbered from 1, the most recent, to 8. Any other number gives empty text
    // without reading the settings.
    if (n < 1 || n > 8)
        return {};
    return ProfileGetString("Import Gerber MRU", Numbered("Folder %d", n));
}

// Puts a folder at the top of the history of eight. A folder already listed, in whatever case,
// moves up and is not listed twice; a new one pushes the eighth out. An empty name is ignored.
void AddGerberImportFolder(std::string_view folder)
{
    if (folder.empty())
        return;
    // Index 0 stays unused so that the index equals the folder number. All entries are read before
    // the first write, so the shifting below works from the old values.
    std::string entries[9];
    int found = 0;
    for (int i = 1; i <= 8; ++i) {
        entries[i] = GetGerberImportFolder(i);
        if (!found && !entries[i].empty() && SameNoCase(entries[i], folder))
            found = i;
    }
    CSettingsBatch batch(AppSettings());
    // Entries above the found one (or 1-7 for a new folder) move down by one; empty ones stay.
    int last = found ? found - 1 : 7;
    // If the folder was number 3, last is 2: entry 2 goes to 3, entry 1 to 2, and the folder
    // becomes number 1, with 4 to 8 untouched. If it was number 1 the loop does not run, and the
    // entry is just rewritten in the new spelling.
    for (int i = last; i >= 1; --i)
        if (!entries[i].empty())
            ProfilePutString("Import Gerber MRU", Numbered("Folder %d", i + 1), std::string_view(entries[i]));
    ProfilePutString("Import Gerber MRU", "Folder 1", folder);
}

// ---- Start-up macro files ------------------------------------------------------------------

std::string BuildMacroFileChoices(std::vector<MacroFileChoice>& choices, int& status)
{
    // Offers the start-up files, ticked, together with the other macro files of the macro folder,
    // unticked. The status is 0 when all went well, 1 when an entry was dropped as unreadable, and
    // 2 when the folder could not be listed. The folder is returned in each case, and the record
    // is not changed.
    ProgramOptions& o = Options();
    status = 0;
    choices.clear();
    for (const auto& f : o.macroFiles)
        choices.push_back(MacroFileChoice{f, true});

    std::string folder = ToDiskPath(o.paths.Text("Macros"));
    // Listing a folder needs read permission and reaching the files in it needs execute
    // permission, so both are asked for. On failure the start-up files are still offered, since
    // they may lie elsewhere.
    if (!FolderExists(folder) || ::access(folder.c_str(), R_OK | X_OK) != 0) {
        status = 2;
    } else {
        for (const auto& name : ListFiles(folder)) {
            if (!HasMacroExtension(name))
                continue;
            std::string path = JoinPath(folder, name);
            // A file already present from the start-up list is not added again, which would show
            // it both ticked and unticked. Case is ignored, as the stored name may be spelt
            // differently.
            bool known = std::any_of(choices.begin(), choices.end(),
                                     [&](const MacroFileChoice& c) { return SameNoCase(c.path, path); });
            if (!known)
                choices.push_back(MacroFileChoice{path, false});
        }
    }
    // Stored names may differ in case from the files on disk; files that cannot be read are dropped.
    for (auto& c : choices) {
        // The disk spelling is used for the checks alone; the choice keeps its path as stored.
        std::string disk = ToDiskPath(c.path);
        if (!FileExists(disk))
            if (auto found = FindFileNoCase(FolderOf(disk), NameOf(disk)))
                disk = *found;
        if (::access(disk.c_str(), R_OK) != 0 || !FileExists(disk)) {
            // An empty path marks the entry for the erase after the loop, which avoids removing
            // elements while iterating. A status of 2 is kept, so the folder problem takes
            // precedence over a dropped file.
            c.path.clear();
            if (status == 0)
                status = 1;
        }
    }
    choices.erase(
        std::remove_if(choices.begin(), choices.end(), [](const MacroFileChoice& c) { return c.path.empty(); }),
        choices.end());
    // Sorts by path without regard to case. Paths that differ in case alone compare equal, and the
    // stable sort leaves them in the order they were found, with start-up files first.
    std::stable_sort(choices.begin(), choices.end(), [](const MacroFileChoice& a, const MacroFileChoice& b) {
        return std::lexicographical_compare(a.path.begin(), a.path.end(), b.path.begin(), b.path.end(),
                                            [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
    });
    return folder;
}

// Takes the ticked choices back as the start-up list, in the order given, and ignores those past
// the limit. The old list is discarded first. This changes the record only: SaveConfiguration
// stores the list, and no macro file is loaded or unloaded here.
void SetMacroFileList(const std::vector<MacroFileChoice>& choices)
{
    ProgramOptions& o = Options();
    o.macroFiles.clear();
    for (const auto& c : choices)
        if (c.ticked && !c.path.empty() && o.macroFiles.size() < kMaxMacroFiles)
            o.macroFiles.push_back(c.path);
}

// Empties the list in memory. A SaveConfiguration after this finds no values and deletes the
// stored "File" entries as well.
void FreeMacroFileList() { Options().macroFiles.clear(); }

namespace {

// A backslash or comma of a field is written after a backslash; any other backslash stays as it
// stands, so entries written before the escaping read as they did.
void AppendEscapedField(std::string& out, std::string_view field)
{
    // "A,B" is written as "A\,B", so the comma inside a field is not taken for the separator.
    for (char ch : field) {
        if (ch == '\\' || ch == ',')
            out += '\\';
        out += ch;
    }
}

// The field up to the next comma that no backslash escapes; at is moved past that comma.
std::optional<std::string> NextEscapedField(std::string_view text, std::size_t& at)
{
    std::string field;
    while (at < text.size()) {
        const char ch = text[at];
        if (ch == ',') {
            ++at;
            return field;
        }
        // A backslash escapes only another backslash or a comma. In "C:\maps" it is followed by
        // "m" and is kept as an ordinary character, and so is one at the very end of the text.
        if (ch == '\\' && at + 1 < text.size() && (text[at + 1] == '\\' || text[at + 1] == ',')) {
            field += text[at + 1];
            at += 2;
            continue;
        }
        field += ch;
        ++at;
    }
    // Text that ends before a comma is no field, so an entry with too few parts is refused. The
    // number at the end of an entry has no comma after it and is read without this function.
    return std::nullopt;
}

}  // namespace

// Writes name, file and number with commas between: "A,B", "conv.mac" and 2 give
// "A\,B,conv.mac,2". The fields are cut before they are escaped, so the cut cannot split an escape
// pair, and the parser, which measures the unescaped fields, accepts the length.
std::string FormatApConverterEntry(const ApConverterEntry& entry)
{
    std::string out;
    AppendEscapedField(out, entry.name.substr(0, kMaxApConverterText));
    out += ',';
    AppendEscapedField(out, entry.file.substr(0, kMaxApConverterText));
    out += ',';
    out += std::to_string(entry.number);
    return out;
}

// Reads one entry back and sets out only when all three parts are good. The length limit follows
// from the escaping: a field can at most double, so two need 4 * kMaxApConverterText, and 16 more
// hold the two commas and a number of up to 11 characters, with some room for blanks.
bool ParseApConverterEntry(std::string_view text, ApConverterEntry& out)
{
    // No CR or LF inside a record; a longer text than two bounded fields and a number is none.
    if (text.find_first_of("\r\n") != std::string_view::npos ||
        text.size() > 4 * kMaxApConverterText + 16)
        return false;
    std::size_t at = 0;
    std::optional<std::string> name = NextEscapedField(text, at);
    if (!name || name->empty() || name->size() > kMaxApConverterText)
        return false;
    std::optional<std::string> file = NextEscapedField(text, at);
    if (!file || file->empty() || file->size() > kMaxApConverterText)
        return false;
    // What is left after the second comma is the number. Blanks and a plus sign are removed first
    // because std::from_chars accepts neither. Text after the digits is ignored, while a missing
    // number or one too large for int refuses the entry.
    std::string_view num = text.substr(at);
    while (!num.empty() && std::isspace(static_cast<unsigned char>(num.front())))
        num.remove_prefix(1);
    if (!num.empty() && num.front() == '+')
        num.remove_prefix(1);
    int n = 0;
    auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), n);
    if (ec != std::errc() || p == num.data())
        return false;
    out.name = std::move(*name);
    out.file = std::move(*file);
    out.number = n;
    return true;
}
