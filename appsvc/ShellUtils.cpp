/*
 * Splits, compares and normalises paths, reads and changes display switches and preferences,
 * answers menu state and keeps dialog positions as text in the settings. The view switches live
 * only in the design record that GetDesignEnv hands out. Preferences live in Options(); where the
 * design or environment record holds a copy, the setter writes that copy too, while the getter
 * reads the option. Facts about layers, colours and the clipboard come in through the ports of
 * ServicePorts.h. The path functions rest on two helpers: SplitFilePath, which works on the text
 * alone, and Identify, which asks the disk.
 */
#include "appsvc/ShellUtils.h"

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest path part these functions hand out.
constexpr size_t kMaxPathPart = PATH_MAX - 1;

// Both slashes count, so a path written with backslashes splits in the same way as one written
// with forward slashes.
bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// The program instance and its command line, as the start-up kept them.
struct tagKEPTINSTANCE {
    // Opaque here: it is stored and handed back, never dereferenced or released.
    void* instance = nullptr;
    std::string commandLine;
};

// One session record shared by KeepInstanceHandle and the two readers; until something is kept
// they give null and an empty command line.
tagKEPTINSTANCE& Kept()
{
    static CSessionValue<tagKEPTINSTANCE> kept(SessionTier::AppServices, "app.keptInstance");
    return *kept;
}

bool DesignLoaded() { return GetDesignEnv().DesignLoaded != 0; }

// The record's field behind a switch.
int& SwitchField(EnvSwitch sw)
{
    // Handing out a reference lets GetEnvSwitch and SetEnvSwitch share this one mapping, so
    // reading and writing cannot drift apart.
    tagDESIGNENV& d = GetDesignEnv();
    switch (sw) {
    case EnvSwitch::Arcs360:
        return d.InterpolatedArcs;
    case EnvSwitch::GridSnap:
        return d.Grid.GridSnap;
    case EnvSwitch::OrthoSnap:
        return d.Ortho.OrthoSnap;
    case EnvSwitch::Overlay:
        return d.OverlayMode;
    case EnvSwitch::Sketch:
        return d.SketchMode;
    case EnvSwitch::Composites:
        return d.ViewComposites;
    case EnvSwitch::Grid:
        return d.Grid.GridVisible;
    case EnvSwitch::Selections:
        return d.Selections;
    case EnvSwitch::SteppedAreas:
        return d.ViewSteps;
    case EnvSwitch::Highlights:
        return d.Highlights;
    case EnvSwitch::PartsTop:
        return d.ViewTopParts;
    case EnvSwitch::PartsBottom:
        return d.ViewBottomParts;
    // This case leaves the switch and uses the return at the end, which also gives the function a
    // result for a value without a case. A new switch therefore needs its own case, or it would
    // read and write the virtual panel field.
    case EnvSwitch::VirtualPanel:
        break;
    }
    return d.ViewVirtualPanels;
}

}  // namespace

// ---- Paths and texts ----------------------------------------------------------------------

bool SplitFilePath(std::string_view path, std::string* folder, std::string* name, std::string* extension)
{
    // Works by text only; the path need not exist. "C:\jobs\top.gbr" gives drive "C:", directory
    // "\jobs\" and file "top.gbr", handed out as folder "C:\jobs", name "top" and extension "gbr".
    std::string_view drive;
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    size_t lastSep = std::string_view::npos;
    for (size_t i = 0; i < rest.size(); ++i)
        if (IsPathSeparator(rest[i]))
            lastSep = i;
    std::string_view dir = lastSep == std::string_view::npos ? std::string_view() : rest.substr(0, lastSep + 1);
    std::string_view file = lastSep == std::string_view::npos ? rest : rest.substr(lastSep + 1);
    // The dot is looked for in the file part only, so "/jobs.v2/top" has no extension. The last
    // dot counts: "a.tar.gz" gives "a.tar" and "gz", and ".profile" gives an empty name with
    // extension "profile".
    size_t dot = file.find_last_of('.');
    std::string_view base = dot == std::string_view::npos ? file : file.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : file.substr(dot + 1);
    // The lengths are checked before anything is written, so a false result leaves the caller's
    // strings as they were. The drive counts towards the folder's length because the two are
    // handed out joined.
    if (drive.size() + dir.size() > kMaxPathPart || base.size() > kMaxPathPart || ext.size() > kMaxPathPart)
        return false;

    // From here on the outputs are written one after the other while the pieces still view the
    // caller's path. The path must therefore not be a view of one of the output strings.
    if (folder) {
        // The closing separator is dropped, except when it is the whole directory: "/top.gbr" has
        // folder "/", and an empty folder there would turn the root into a relative path.
        if (dir.size() > 1)
            dir.remove_suffix(1);
        *folder = std::string(drive) + std::string(dir);
    }
    if (name)
        *name = std::string(base);
    if (extension)
        *extension = std::string(ext);
    return true;
}

// Joins name and extension again after the split. The dot is put back only for a non-empty
// extension, so "top." comes back as "top". On failure neither output is touched.
bool SplitFileName(std::string_view path, std::string* folder, std::string* fileName)
{
    std::string f, n, e;
    if (!SplitFilePath(path, &f, &n, &e))
        return false;
    if (folder)
        *folder = f;
    if (fileName)
        *fileName = e.empty() ? n : n + "." + e;
    return true;
}

void SplitExtension(std::string_view path, std::string* pathWithoutExtension, std::string* extension)
{
    std::string folder, name, ext;
    // Unlike the other two split functions this one reports no failure: a path with an overlong
    // part comes back whole, with an empty extension.
    if (!SplitFilePath(path, &folder, &name, &ext)) {
        if (pathWithoutExtension)
            *pathWithoutExtension = std::string(path);
        if (extension)
            extension->clear();
        return;
    }
    if (pathWithoutExtension) {
        if (folder.empty()) {
            *pathWithoutExtension = name;
        } else {
            // The split dropped the separator between folder and name, so the path's own last one
            // is used again: "a\b.c" becomes "a\b", not "a/b". A folder that still ends in a
            // separator gets no second one, so "/top.gbr" gives "/top" instead of "//top".
            size_t sep = path.find_last_of("/\\");
            char separator = sep == std::string_view::npos ? '/' : path[sep];
            *pathWithoutExtension = IsPathSeparator(folder.back()) ? folder + name : folder + separator + name;
        }
    }
    if (extension)
        *extension = ext;
}

namespace {

// An existing file's identity, looking the name up without case when needed.
bool Identify(std::string_view path, struct stat& st)
{
    // An empty path stands for the current folder.
    std::string disk = path.empty() ? std::string(".") : ToDiskPath(path);
    if (::stat(disk.c_str(), &st) == 0)
        return true;
    // Only when the exact spelling fails is the name searched without regard to case, from the
    // root for an absolute path and from the current folder otherwise. An exact match therefore
    // wins over one that differs in case.
    std::optional<std::string> found;
    if (!disk.empty() && disk.front() == '/')
        found = FindPathNoCase("/", disk.substr(1));
    else
        found = FindPathNoCase(".", disk);
    return found && ::stat(found->c_str(), &st) == 0;
}

}  // namespace

bool SamePath(std::string_view a, std::string_view b)
{
    // Files that exist are compared by device and inode, so different spellings, symbolic links
    // and hard links to one file all count as the same path.
    struct stat sa {
    }, sb{};
    bool ia = Identify(a, sa);
    bool ib = Identify(b, sb);
    if (ia && ib)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A path that exists cannot be the same as one that does not, so no text comparison is needed.
    if (ia != ib)
        return false;
    // With neither on disk only the normalised text is left to compare, and there case matters.
    return FullPathOf(a.empty() ? std::string_view(".") : a) == FullPathOf(b.empty() ? std::string_view(".") : b);
}

bool SameTextNoCase(std::string_view a, std::string_view b) { return SameNoCase(a, b); }

bool IsAbsolutePath(std::string_view path)
{
    // A colon in second place is enough, so "C:top.gbr" counts as absolute even without a
    // separator after the drive.
    return (!path.empty() && IsPathSeparator(path.front())) || (path.size() >= 2 && path[1] == ':');
}

// Resolves "." and ".." in the text alone, so the path need not exist and symbolic links are not
// followed: "/jobs/a/../b/" gives "/jobs/b". The result is empty when the current folder is needed
// but unknown, or when the path gets too long.
std::string FullPathOf(std::string_view path)
{
    std::string disk = ToDiskPath(path);
    std::filesystem::path p(disk);
    if (!p.is_absolute()) {
        std::string cwd = CurrentFolder();
        if (cwd.empty())
            return {};
        p = std::filesystem::path(cwd) / p;
    }
    std::string out = p.lexically_normal().string();
    // Normalising keeps a closing slash, which would make two spellings of one folder differ. The
    // size test preserves the root "/".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    if (out.size() > kMaxPathPart)
        return {};
    return out;
}

int SetEnvironmentText(const char* name, const char* value, bool overwrite)
{
    // A null or empty name, or one containing '=', is ignored with the same result, 0, as a
    // successful call. A null value sets the variable to an empty text rather than removing it.
    if (!name || !*name || std::strchr(name, '='))
        return 0;
    setenv(name, value ? value : "", overwrite ? 1 : 0);
    return 0;
}

int CompareText(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes: where plain char is signed, bytes above 127 would otherwise
        // sort before the ASCII letters.
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // With an equal beginning the shorter text comes first: "ab" against "abc" gives -1.
    return a.size() < b.size() ? -1 : 1;
}

std::string GetWorkingDir() { return CurrentFolder(); }

const char* GetWorkingDir(char* buffer, size_t size)
{
    if (!buffer)
        return nullptr;
    std::string cwd = CurrentFolder();
    if (cwd.empty())
        return nullptr;
    // The terminating zero needs a byte too, so a buffer of 10 takes a folder of at most 9
    // characters. A longer one gives null and leaves the buffer untouched instead of cutting the
    // path short.
    if (size == 0 || cwd.size() >= size)
        return nullptr;
    std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
    return buffer;
}

// The null test must come first, because the path is converted before the folder is changed.
bool SetWorkingDir(const char* path) { return path && SetCurrentFolder(ToDiskPath(path)); }

std::string GetDesignPath() { return GetDesignEnv().DesignName; }

// ---- Environment switches and values ------------------------------------------------------

bool GetEnvSwitch(EnvSwitch sw) { return SwitchField(sw) != 0; }

// Writes only the design record, not the options, so the choice is not kept as a user preference
// here.
void SetEnvSwitch(EnvSwitch sw, bool on) { SwitchField(sw) = on ? 1 : 0; }

void SetBackgroundColor(int paletteIndex)
{
    // A palette entry without a name is kept by its number.
    std::string name = ColorTable().NameFromIndex(paletteIndex);
    // An unnamed entry 7 is stored as "7", which GetBackgroundColor turns back into 7 when the
    // colour table does not know that text as a name.
    Options().display.SetText("Bg Color", name.empty() ? std::to_string(paletteIndex) : name);
    // Only this setting: a whole copy of the options would put back the design's grid and film box.
    GetEnvironment().BgColorSetting = Options().display.Text("Bg Color");
    GetDesignEnv().BkColor = paletteIndex;
}

int GetBackgroundColor()
{
    const std::string& name = Options().display.Text("Bg Color");
    if (auto index = ColorTable().IndexFromName(name))
        return *index;
    // Stays 0 when the text is neither a known colour name nor starts with a number.
    int v = 0;
    std::from_chars(name.data(), name.data() + name.size(), v);
    return v;
}

// The option, the design record and the environment record each hold the angle, so all three must
// be set together; GetChordAngle reads the option.
void SetChordAngle(int angle)
{
    Options().general.SetInt("Chord Angle", angle);
    GetDesignEnv().SegmentArcs.ChordAngle = angle;
    GetEnvironment().ChordAngleSetting = angle;
}

int GetChordAngle() { return Options().general.Int("Chord Angle"); }

void SetCrosshairSize(int x, int y)
{
    Options().display.SetInt("Crosshair xSize", x);
    Options().display.SetInt("Crosshair ySize", y);
    GetDesignEnv().CrossHair.xSize = x;
    GetDesignEnv().CrossHair.ySize = y;
}

void GetCrosshairSize(int& x, int& y)
{
    x = Options().display.Int("Crosshair xSize");
    y = Options().display.Int("Crosshair ySize");
}

void SetMinimizeRedraws(bool on)
{
    Options().display.SetInt("Minimize Redraws", on ? 1 : 0);
    GetDesignEnv().MinimizeRedraws = on ? 1 : 0;
}

bool GetMinimizeRedraws() { return Options().display.Int("Minimize Redraws") != 0; }

bool GetUndo() { return Options().general.Int("Undo") != 0; }

void SetLineSnapAngle(double degrees)
{
    // Callers speak in degrees, while the option and the design record both hold radians.
    Options().lineSnapRadians = degrees * M_PI / 180.0;
    GetDesignEnv().Ortho.SnapAngle = Options().lineSnapRadians;
}

int GetLineSnapAngle()
{
    // The fraction is cut off towards zero, so 22.5 reads as 22 and -22.5 as -22. The small push
    // away from zero keeps a 45 that comes back as 44.99999999999999 from being reported as 44.
    double degrees = Options().lineSnapRadians * 180.0 / M_PI;
    // Radians back to degrees can land a hair below the whole number it came from.
    return static_cast<int>(std::trunc(degrees + (degrees >= 0 ? 1e-9 : -1e-9)));
}

void SetZoomLimitAndEndCap(double zoomLimit, int endCap)
{
    // A length in the design's units (inches for a new design).
    int db = UserToDbUnits(zoomLimit, GetDesignEnv().ViewMetric != 0);
    Options().general.SetInt("Zoom Limit", db);
    Options().display.SetInt("End Cap", endCap);
}

void GetZoomLimitAndEndCap(double& zoomLimit, int& endCap)
{
    int db = Options().general.Int("Zoom Limit");
    // The option holds database units and is converted by the design's present unit setting, so
    // switching between metric and inch changes the number returned here but not the stored limit.
    zoomLimit = DbToUserUnits(db, GetDesignEnv().ViewMetric != 0);
    endCap = Options().display.Int("End Cap");
}

// Accepts "31", "0x1F" and "037" for the same word. Text after the number is ignored, and on false
// no setting has changed.
bool SetOptionWordText(std::string_view text)
{
    // C "%i": optional blanks and sign, then 0x/0X hexadecimal, 0 octal or decimal.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The hexadecimal prefix is tested before the octal one because both begin with 0. It has to
    // be removed, since from_chars does not accept it; a lone "0" is too short for either case and
    // is read as decimal.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() >= 2 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    unsigned long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    // Parsing into 64 bits lets a number beyond 32 bits be refused here instead of being cut to
    // its low bits.
    if (ec != std::errc() || p == text.data() || v > 0xFFFFFFFFull)
        return false;
    auto word = static_cast<unsigned>(v);
    // Negation wraps in unsigned arithmetic: "-1" becomes 0xFFFFFFFF and "-0x10" becomes
    // 0xFFFFFFF0.
    if (negative)
        word = 0u - word;
    // The word is held in three places that must agree. The "Flags" setting is a signed int, so
    // 0xFFFFFFFF is stored there as -1.
    Options().optionWord = word;
    Options().general.SetInt("Flags", static_cast<int>(word));
    GetEnvironment().FlagsSetting = word;
    return true;
}

std::string GetOptionWordText()
{
    char buf[32];
    // Gives "0x1f" for 31, but plain "0" for zero, which gets no prefix. SetOptionWordText reads
    // both forms back.
    std::snprintf(buf, sizeof buf, "%#x", Options().optionWord);
    return buf;
}

void KeepInstanceHandle(void* instance, std::string_view commandLine)
{
    // The prompt line's idle text is its own (kIdlePromptText): there is nothing to load.
    Kept().instance = instance;
    Kept().commandLine = std::string(commandLine);
}

void* KeptInstanceHandle() { return Kept().instance; }

const std::string& KeptCommandLine() { return Kept().commandLine; }

// ---- Layer limit for the next start -------------------------------------------------------

void SetMaxLayersNextStart(int count, bool note)
{
    // The limit in force comes from the design table; without one the count is 0 and the saved
    // limit stands in.
    int current = DesignTables().LayerCount();
    if (current <= 0)
        current = LoadMaxLayers();
    // The note only informs: the new count is stored whether or not it appears. The count is
    // compared as the caller gave it, before clamping.
    if (count != current && note)
        UiPort().ShowMessage(MsgOk | MsgIconInformation, "Note",
                             "Max layers will not be changed until you restart Pradelix.");
    Options().maxLayersNextStart = std::clamp(count, kMinMaxLayers, kMaxMaxLayers);
}

int GetMaxLayersNextStart()
{
    // A count already chosen for the next start wins, so a dialog opened again shows that choice
    // and not the limit still in force.
    if (Options().maxLayersNextStart)
        return *Options().maxLayersNextStart;
    int current = DesignTables().LayerCount();
    return current > 0 ? current : LoadMaxLayers();
}

// ---- Menu state readers -------------------------------------------------------------------

bool MenuSwitchOf(int commandId, EnvSwitch& out)
{
    // Maps a menu command number to its switch. For another number the result is false and out is
    // left unset, so callers must test the result before using it.
    switch (commandId) {
    case 32773:
        out = EnvSwitch::Arcs360;
        return true;
    case 32784:
        out = EnvSwitch::GridSnap;
        return true;
    case 32777:
        out = EnvSwitch::OrthoSnap;
        return true;
    case 32772:
        out = EnvSwitch::Overlay;
        return true;
    case 32783:
        out = EnvSwitch::Sketch;
        return true;
    case 32776:
        out = EnvSwitch::Composites;
        return true;
    case 32774:
        out = EnvSwitch::Grid;
        return true;
    case 32830:
        out = EnvSwitch::Selections;
        return true;
    case 33333:
        out = EnvSwitch::SteppedAreas;
        return true;
    case 32829:
        out = EnvSwitch::Highlights;
        return true;
    case 33254:
        out = EnvSwitch::PartsTop;
        return true;
    case 33335:
        out = EnvSwitch::PartsBottom;
        return true;
    case 32828:
        out = EnvSwitch::VirtualPanel;
        return true;
    default:
        return false;
    }
}

// Answers 1 for on and 0 for off; 2 means there is no state to show, as for an unknown command or
// without a loaded design.
int MenuSwitchState(int commandId, int argument)
{
    EnvSwitch sw;
    if (!MenuSwitchOf(commandId, sw))
        return 2;
    // For the two parts commands the argument, 1 for top and 2 for bottom, overrides the side the
    // command number stands for. Other values keep that side.
    if (sw == EnvSwitch::PartsTop || sw == EnvSwitch::PartsBottom) {
        if (argument == 1)
            sw = EnvSwitch::PartsTop;
        else if (argument == 2)
            sw = EnvSwitch::PartsBottom;
    }
    // This reader can change the design record, and it does so before asking whether a design is
    // loaded. If the switch was on with no panels, the first call turns it off and answers 0; the
    // next call finds it off and answers 2.
    if (sw == EnvSwitch::VirtualPanel && GetDesignEnv().PanelCount == 0) {
        // No virtual panels defined: the view switch goes off.
        bool wasOn = GetEnvSwitch(sw);
        SetEnvSwitch(sw, false);
        return wasOn ? 0 : 2;
    }
    if (!DesignLoaded())
        return 2;
    return GetEnvSwitch(sw) ? 1 : 0;
}

// The design table is asked only while a design is loaded; otherwise the answer is false whatever
// the table holds. The next three readers follow the same rule.
bool ModifiedPaneState() { return DesignLoaded() && DesignTables().HasUnsavedChanges(); }

int DesignLayerCount() { return DesignLoaded() ? DesignTables().LayerCount() : 0; }

bool HasNCLayer() { return DesignLoaded() && DesignTables().HasNcLayer(); }

bool HasMillTabs() { return DesignLoaded() && DesignTables().HasMillTabs(); }

// Searching backwards from position 0 tests the beginning only, so a "$Header" further into the
// text does not count, nor does an empty clipboard.
bool ClipboardHasDesign() { return WindowSide().ClipboardText().rfind("$Header", 0) == 0; }

// ---- Dialog positions ---------------------------------------------------------------------

void ClearDialogPositions()
{
    // Entries of the "Settings" section. They must match the names under which the dialogs save
    // their positions, letter for letter; a dialog missing from both tables keeps its position.
    static const char* const kSettingsEntries[] = {"AbsCoordPos",
                                                   "AddDimensionDialogPos",
                                                   "AddNoteBalloonDialogPos",
                                                   "AddRedlineDialogPos",
                                                   "AddRedlineBalloonDialogPos",
                                                   "AddTextDialogPos",
                                                   "AdvPanelDialogPos",
                                                   "ApReportDialogPos",
                                                   "ApSetupDialogPos",
                                                   "BarCodeDialogPos",
                                                   "BOMConvDialogPos",
                                                   "CreateBorderDialogPos",
                                                   "CreateCouponDialogPos",
                                                   "CrossProbeLayerMapDialogPos",
                                                   "CustomCornerDialogPos",
                                                   "DrawnPadConvertPos",
                                                   "DrcDialogPos",
                                                   "EditItemPos",
                                                   "EditPolylineCornerDialogPos",
                                                   "EditPolylineSlotDialogPos",
                                                   "ExportDpfDialogPos",
                                                   "ExportGerberDialogPos",
                                                   "ExportSteppedStencilDialogPos",
                                                   "ExportNCDialogPos",
                                                   "FootPrintLibraryDialogPos",
                                                   "FootPrintPinAssignmentDialogPos",
                                                   "GetXYDialogPos",
                                                   "ImportWizardDialogPos",
                                                   "LayerSetupDialogPos",
                                                   "LloydDoyleAOTDialogPos",
                                                   "MacroDeveloperPos",
                                                   "NCToolSetupDialogPos",
                                                   "PanelReportDialogPos",
                                                   "PanelLayreMappingDlgPos",
                                                   "PromoteImageDataDlgPos",
                                                   "QueryEPPos",
                                                   "QueryExtentsDialogPos",
                                                   "QueryItemPos",
                                                   "QueryNetPos",
                                                   "QueryPartPos",
                                                   "QueryUDPos",
                                                   "RefPtDialogPos",
                                                   "SelectFilterPos",
                                                   "SelectionPickPos",
                                                   "SpecEntryPropertyDialogPos",
                                                   "StackupEditorDialogPos",
                                                   "StackupEditorImpedanceAssignmentDialogPos",
                                                   "StackupEditorNotesManagerDialogPos",
                                                   "ThicknessDialogPos",
                                                   "PanelLayreMappingDialogPos",
                                                   "VCutExtendDialogPos",
                                                   "VCutPropertiesDialogPos",
                                                   "VCutTrimDialogPos",
                                                   "WindowPos"};
    // Positions kept in sections of their own, as pairs of section and entry.
    static const char* const kOtherEntries[][2] = {{"Part BOM Section", "PartBOMPos"},
                                                   {"Part Identification-Stencils", "PackDefSelDlgPos"},
                                                   {"Paste Layer Report", "PasteLyrRptDlgPos"},
                                                   {"Shape Setup Dialog", "ShapeSetupDlgPos"}};
    {
        // The inner block ends the batch before the log line reports the positions as cleared. An
        // entry that reads back empty holds no number, so ReadDialogPosition returns false for it.
        CSettingsBatch batch(AppSettings());
        for (const char* entry : kSettingsEntries)
            ProfilePutString("Settings", entry, std::string_view());
        for (const auto& e : kOtherEntries)
            ProfilePutString(e[0], e[1], std::string_view());
    }
    AddLogLine("Cleared Saved Dialog Positions", LOG_INFORMATION);
}

// Reads two whole numbers separated by blanks, such as "120 -35". With a missing, malformed or too
// large number the result is false and x and y keep the caller's values, so defaults can be set
// beforehand.
bool ReadDialogPosition(std::string_view section, std::string_view entry, int& x, int& y)
{
    std::string text = ProfileGetString(section, entry);
    const char* p = text.c_str();
    const char* end = p + text.size();
    auto readInt = [&](int& out) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        // from_chars takes a minus sign but not a plus sign, so a plus is skipped by hand.
        if (p < end && *p == '+')
            ++p;
        auto [q, ec] = std::from_chars(p, end, out);
        if (ec != std::errc())
            return false;
        // Moves on to the end of this number, where the next call continues. A comma there, as in
        // "120,35", makes the second read fail, because only blanks are skipped.
        p = q;
        return true;
    };
    int a = 0, b = 0;
    if (!readInt(a) || !readInt(b))
        return false;
    // Assigned only after both reads have succeeded, so a half-readable entry never changes x
    // alone.
    x = a;
    y = b;
    return true;
}

void WriteDialogPosition(std::string_view section, std::string_view entry, int x, int y)
{
    // The single blank is the separator ReadDialogPosition expects; negative positions, such as on
    // a screen left of the main one, survive the round trip.
    ProfilePutString(section, entry, std::to_string(x) + " " + std::to_string(y));
}
