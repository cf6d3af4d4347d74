// Each drawing view keeps its own display state in a view-tab record: the view window, the
// background, the display modes, the visible layers (by unique id) and the part and NC display.
// The environment holds the state of the current view; switching views captures it into the old
// view's record and restores it from the new one. The tabs of a design are kept in a text file
// named after its id ("view tabs/<id in hex>.ini"), or taken from "defaults.ini" for a new design.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "core/TRct.h"
#include "view/ViewHost.h"

class CLayerTable;

constexpr int kPartDisplayEntries = 13;
constexpr int kPartFlags = 4;

struct tagTABVIEWINFO {
    int id = 0;  // the record's own number (the view that owns it)
    ViewWindowId window = 0;
    std::string name;
    std::vector<std::uint32_t> layerIds;
    TRct<int> limits{0, 0, 0, 0};
    int bgColor = 0;
    int sketch = 0;
    bool sketchStick = false;
    int overlay = 0;
    int redlining = 0;
    bool backside = false;
    bool composites = false;
    bool virtualPanel = false;
    bool gridVisible = false;
    bool partsTop = false;
    bool partsBottom = false;
    // display, (not in files), source, custom colour, custom paste colour, custom mask colour
    std::array<std::array<int, 6>, kPartDisplayEntries> partDisplay{};
    std::array<bool, kPartFlags> partFlags{};
    DisplayNCTag nc;
    int crossHairX = 0, crossHairY = 0;
};

// The frame's two fixed tabs: their records are never written to a view-tab file.
inline constexpr const char* kLogViewTabName = "Log";
inline constexpr const char* kMainViewTabName = "Main";

// The main frame's side of the tabs: it makes a view (and its tab) for a loaded record and closes
// the extra ones when a design closes. Without one installed a record without a window is made, so
// a loaded file still saves whole, and closing the design drops those records.
class IViewTabFrame {
public:
    virtual ~IViewTabFrame();
    // A new view with that tab name; returns its record id (0: none made).
    virtual int CreateTab(const std::string& name) = 0;
    // Every tab after the log and the main drawing goes, with its view and record.
    virtual void RemoveExtraTabs() = 0;
    // A tab after the log and the main drawing found by its name (case ignored) goes, with its view
    // and record; false when there is none. By default the record of that name goes.
    virtual bool RemoveTab(const std::string& name);
    // The tab of that name (the fixed ones too, case ignored) becomes the current one; false when
    // there is none. By default nothing is shown, so only whether it exists is answered.
    virtual bool SelectTab(const std::string& name);
    // The tab at that position (0 and 1 the fixed ones) becomes the current one.
    virtual void SelectTabAt(int position);
};
void SetViewTabFrame(IViewTabFrame* frame);
IViewTabFrame& ViewTabFrame();

// Records, in creation order.
const std::vector<tagTABVIEWINFO>& ViewTabs();
tagTABVIEWINFO* FindViewTab(int id);
tagTABVIEWINFO* FindViewTabByWindow(ViewWindowId window);
// A new record captured from the environment (a view window of zero x2 or y2 first becomes the film
// box); its id.
int CreateViewTab(ViewWindowId window = 0);
// Removes it; true when the list became empty.
bool DestroyViewTab(int id);
void SetViewTabWindow(int id, ViewWindowId window);
void RenameViewTab(int id, const std::string& name);
// Environment -> record and back, for the record of a window (nothing without one).
void CaptureViewTab(ViewWindowId window);
void RestoreViewTab(ViewWindowId window);
void CaptureViewTabRecord(tagTABVIEWINFO& r);
void RestoreViewTabRecord(const tagTABVIEWINFO& r);
// The environment from the record named like the main drawing tab.
void RestoreMainViewTab(const std::string& mainTabName);
// Name, captured state, layers from the range text, limits from millimetres (all zero: kept).
void FillNewViewTab(int id, const std::string& name, const std::string& layerText, const double limitsMm[4]);

// ---- The view-tab file ------------------------------------------------------------------------

// Upper bounds of what a view-tab file may hold; more is cut and logged.
constexpr std::size_t kViewTabFileMax = 4u << 20;
constexpr std::size_t kViewTabLineMax = 8192;
constexpr std::size_t kViewTabSectionsMax = 1000;
constexpr std::size_t kViewTabNameMax = 255;

struct tagINIKEY {
    std::string key, value;
};
struct tagINISECTION {
    std::string name;
    std::vector<tagINIKEY> keys;
    const std::string* Find(std::string_view key) const;
};
// Reads the text of an INI file: "[section]" lines, "key=value" lines (blanks around both
// trimmed), ';' comments. Sections and keys past the bounds are dropped; the count of dropped
// lines is returned through dropped.
std::vector<tagINISECTION> ParseIniText(std::string_view text, int* dropped = nullptr);
std::string FormatIniText(const std::vector<tagINISECTION>& sections);

// The "Limits" value: four finite numbers (millimetres) whose database values fit 32 bits; false
// for anything else.
bool ParseViewTabLimits(const std::string& text, double mm[4]);
// The "LayerIds" value: comma-separated hexadecimal ids; bad entries are skipped (counted).
std::vector<std::uint32_t> ParseLayerIds(const std::string& text, int* skipped = nullptr);

// The view tabs of a file as records (not yet made into views): what LoadViewTabFile turns into tabs.
struct tagVIEWTABFILE {
    std::vector<tagTABVIEWINFO> tabs;
    std::vector<std::string> layerTexts;  // the range text of each tab's layers
    std::vector<bool> haveLimits;
};
// Reads the file (nothing when it does not exist or cannot be read) and makes one tab per
// "ViewTab-" section; returns how many.
int LoadViewTabFile(const std::string& path, CLayerTable* table = nullptr);
// The design's file, else (with "Load Default View Tabs") the defaults.
int AutoLoadViewTabs(std::uint32_t designId, CLayerTable* table = nullptr);
// "view tabs/defaults.ini" of the site folder when that file exists, else the application data
// folder's (nothing when neither exists); the setting is the caller's to check.
int LoadDefaultViewTabs(CLayerTable* table = nullptr);
std::string ViewTabFilePath(std::uint32_t designId);
// Writes every named tab but the main drawing tab and the log tab, replacing the whole file
// through a temporary file; false (the old file kept) when it cannot be written.
bool SaveViewTabFile(std::uint32_t designId, const std::string& mainTabName, const std::string& logTabName,
                     CLayerTable* table = nullptr);
// The file's text for the tabs (what SaveViewTabFile writes).
std::string FormatViewTabFile(const std::string& mainTabName, const std::string& logTabName, CLayerTable* table);
