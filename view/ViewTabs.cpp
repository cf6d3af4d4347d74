/*
 * Keeps one record of view settings per tab and moves them between the live view, the records and
 * an INI text file. Capturing copies the design, part and layer display settings into a record,
 * and restoring writes them back without redrawing. Loading asks the installed tab frame for a
 * tab, which makes a record from the current view, and then lays the file's keys over it; a key
 * that is absent thus leaves either the captured value or a fixed default. Saving captures the
 * current window first and writes the named tabs other than main and log. The records live in the
 * view session, and layers are held in them by ID.
 */
#include "view/ViewTabs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "appsvc/CommandSettings.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/AsciiText.h"
#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "view/DisplaySettings.h"
#include "view/ViewSession.h"
#include "view/ViewWindow.h"

namespace {

// Stands in when no frame is installed, so that tabs can be loaded and saved without windows.
// CreateTab ignores the name, which FillTab sets afterwards.
class CNullViewTabFrame : public IViewTabFrame {
public:
    int CreateTab(const std::string&) override { return CreateViewTab(0); }
    // Only the records it made have no window.
    void RemoveExtraTabs() override
    {
        // The ids are gathered first because DestroyViewTab erases from the vector being walked.
        std::vector<int> ids;
        for (const tagTABVIEWINFO& t : ViewTabs())
            if (!t.window)
                ids.push_back(t.id);
        for (int id : ids)
            DestroyViewTab(id);
    }
};

// constinit has the port set up at compile time, before any dynamic initialisation could use it.
constinit TPort<IViewTabFrame, CNullViewTabFrame> framePort;

// Database units per millimetre: 25.4 mm is 2540000 units, and an int reaches about 21474 mm.
constexpr double kDbPerMm = 100000.0;
constexpr const char* kSectionPrefix = "ViewTab-";
// The index is that of the part elements and of partDisplay, so the order must match both. A name
// joined with a suffix forms the file key, such as "TopPad Display"; changing one makes saved
// values unreadable.
constexpr const char* kPartNames[kPartDisplayEntries] = {"TopPad",
                                                         "BotPad",
                                                         "THDPad",
                                                         "RefDes",
                                                         "Pin1",
                                                         "Centroid",
                                                         "InsertionPt",
                                                         "Outline",
                                                         "PinNum",
                                                         "AssemblyOutline",
                                                         "AssemblyMarkers",
                                                         "SilkScreenOutline",
                                                         "SilkScreenMarkers"};
// The file keys of the part-display fields (field 1 is not kept in files).
constexpr const char* kPartSuffix[6] = {" Display",          nullptr, " Source", " Custom Color", " Custom Paste Color",
                                        " Custom Mask Color"};
// In the order of the cases in PartFlagField.
constexpr const char* kPartFlagNames[kPartFlags] = {"ShowNoPopulateParts", "SolidFillNoPopulatePartOutlines",
                                                    "ShowPinsOutline", "ShowUnassociatedPins"};

std::vector<tagTABVIEWINFO>& Tabs() { return ViewSession().tabs; }

CLayerTable* TabsTableOr(CLayerTable* table) { return table ? table : GetLayerTable(); }

bool TabsDesignLoaded() { return GetDesignEnv().DesignLoaded != 0; }

// Gives capture and restore one shared mapping from flag index to setting. An index past 2 gives
// the last field, so callers stay below kPartFlags.
int* PartFlagField(tagPARTSETTINGS& p, int i)
{
    switch (i) {
    case 0:
        return &p.ShowNoPopulateParts;
    case 1:
        return &p.SolidFillNonPopulateOutlines;
    case 2:
        return &p.ShowPinsOutline;
    default:
        return &p.ShowUnassociatedPins;
    }
}

std::string Trim(std::string_view s)
{
    size_t a = 0, b = s.size();
    // isspace is undefined for negative values, hence the cast for bytes above 127.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return std::string(s.substr(a, b - a));
}

// A decimal integer of the whole text; nothing for anything else.
bool ReadInt(const std::string* text, int& out)
{
    if (!text)
        return false;
    const std::string t = Trim(*text);
    if (t.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    // errno catches what does not fit a long; the int bounds matter where long is wider than int.
    // Text after the digits, as in "12a", fails, and out keeps its value on failure.
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

std::string FormatG(double v)
{
    char buf[64];
    // Six significant digits are written: 123.4567 becomes 123.457, so reloaded limits may differ
    // slightly from the saved ones.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void AddUnique(std::vector<int>& list, int n)
{
    if (std::find(list.begin(), list.end(), n) == list.end())
        list.push_back(n);
}

}  // namespace

IViewTabFrame::~IViewTabFrame() = default;

// Works on the records alone. The main and log tabs are refused, and names compare without regard
// to case.
bool IViewTabFrame::RemoveTab(const std::string& name)
{
    if (SameNoCase(name, kMainViewTabName) || SameNoCase(name, kLogViewTabName))
        return false;
    for (const tagTABVIEWINFO& t : ViewTabs())
        if (SameNoCase(t.name, name)) {
            // Erasing invalidates the loop's iterators, so the function must return at once.
            DestroyViewTab(t.id);
            return true;
        }
    return false;
}

// This base version switches nothing; it tells whether a tab of that name could be selected.
bool IViewTabFrame::SelectTab(const std::string& name)
{
    if (SameNoCase(name, kMainViewTabName) || SameNoCase(name, kLogViewTabName))
        return true;
    for (const tagTABVIEWINFO& t : ViewTabs())
        if (SameNoCase(t.name, name))
            return true;
    return false;
}

void IViewTabFrame::SelectTabAt(int) {}

void SetViewTabFrame(IViewTabFrame* frame) { framePort.Install(frame); }

IViewTabFrame& ViewTabFrame() { return framePort.Get(); }

const std::vector<tagTABVIEWINFO>& ViewTabs() { return Tabs(); }

// The pointer goes into the session's vector and is good until a tab is created or destroyed.
tagTABVIEWINFO* FindViewTab(int id)
{
    for (tagTABVIEWINFO& t : Tabs())
        if (t.id == id)
            return &t;
    return nullptr;
}

tagTABVIEWINFO* FindViewTabByWindow(ViewWindowId window)
{
    // Records without a window hold a null id, so a null argument would otherwise find one of
    // them.
    if (!window)
        return nullptr;
    for (tagTABVIEWINFO& t : Tabs())
        if (t.window == window)
            return &t;
    return nullptr;
}

// The new record starts as a copy of the current view and has no name yet; FormatViewTabFile
// leaves it out until it gets one.
int CreateViewTab(ViewWindowId window)
{
    const TRct<int>& w = ViewWindow();
    // A zero x2 or y2 counts as a window not set yet, and the film box serves so that the record
    // gets usable limits.
    if (w.x2 == 0 || w.y2 == 0)
        SetViewToFilmBox();
    tagTABVIEWINFO r;
    // The counter only goes up here, so destroying a tab does not free its id for the next one.
    r.id = ViewSession().nextTabId++;
    r.window = window;
    CaptureViewTabRecord(r);
    Tabs().push_back(std::move(r));
    return Tabs().back().id;
}

// The result tells whether no tabs are left, not whether the id was found; an unknown id changes
// nothing.
bool DestroyViewTab(int id)
{
    auto& tabs = Tabs();
    tabs.erase(std::remove_if(tabs.begin(), tabs.end(), [id](const tagTABVIEWINFO& t) { return t.id == id; }),
               tabs.end());
    return tabs.empty();
}

void SetViewTabWindow(int id, ViewWindowId window)
{
    if (tagTABVIEWINFO* t = FindViewTab(id))
        t->window = window;
}

void RenameViewTab(int id, const std::string& name)
{
    if (tagTABVIEWINFO* t = FindViewTab(id))
        t->name = name.substr(0, kViewTabNameMax);
}

void CaptureViewTab(ViewWindowId window)
{
    if (tagTABVIEWINFO* t = FindViewTabByWindow(window))
        CaptureViewTabRecord(*t);
}

void RestoreViewTab(ViewWindowId window)
{
    if (const tagTABVIEWINFO* t = FindViewTabByWindow(window))
        RestoreViewTabRecord(*t);
}

// Overwrites the view settings of the record but leaves its id, name and window alone. It changes
// nothing in the live view.
void CaptureViewTabRecord(tagTABVIEWINFO& r)
{
    const tagDESIGNENV& d = GetDesignEnv();
    const CEnvironment& env = GetEnvironment();
    r.limits = NormalizedRect(ViewWindow());
    r.bgColor = d.BkColor;
    r.sketch = d.SketchMode;
    r.sketchStick = d.SketchStick != 0;
    r.overlay = d.OverlayMode;
    r.redlining = Options().redlining.Int("Show Redlining");
    r.backside = env.BacksideView;
    r.composites = d.ViewComposites != 0;
    r.virtualPanel = d.ViewVirtualPanels != 0;
    r.gridVisible = d.Grid.GridVisible != 0;
    r.partsTop = d.ViewTopParts != 0;
    r.partsBottom = d.ViewBottomParts != 0;
    tagPARTSETTINGS& p = CommandSettingsRecords().Parts;
    for (int i = 0; i < kPartDisplayEntries; ++i) {
        const tagPARTELEMENT& e = p.Elements[static_cast<size_t>(i)];
        // Slot 1 is filled with 0 to keep the positions in step with kPartSuffix, whose entry 1 is
        // null; restoring skips it as well.
        r.partDisplay[static_cast<size_t>(i)] = {e.Display, 0, e.Source, e.CustomColor, e.PasteColor, e.MaskColor};
    }
    for (int i = 0; i < kPartFlags; ++i)
        r.partFlags[static_cast<size_t>(i)] = *PartFlagField(p, i) != 0;
    r.nc = d.DisplayNC;
    r.crossHairX = d.CrossHair.xSize;
    r.crossHairY = d.CrossHair.ySize;
    // The list is cleared even without a design, so an old record does not keep layers from an
    // earlier capture. The work layer is left out.
    r.layerIds.clear();
    if (CLayerTable* table = TabsDesignLoaded() ? GetLayerTable() : nullptr) {
        for (int n = 0; n < table->GetCount(); ++n)
            if (CLayer* l = table->GetLayer(n); l && l != table->GetWorkLayer() && l->Visibility)
                r.layerIds.push_back(l->ID);
    }
}

// Writes the record into the live settings and leaves the redraw to the caller. What is not
// captured beforehand is lost.
void RestoreViewTabRecord(const tagTABVIEWINFO& r)
{
    tagDESIGNENV& d = GetDesignEnv();
    CEnvironment& env = GetEnvironment();
    SetViewWindowRect(r.limits);
    d.BkColor = r.bgColor;
    d.SketchMode = r.sketch;
    d.SketchStick = r.sketchStick ? 1 : 0;
    d.OverlayMode = r.overlay;
    Options().redlining.SetInt("Show Redlining", r.redlining);
    env.BacksideView = r.backside;
    d.ViewComposites = r.composites;
    d.ViewVirtualPanels = r.virtualPanel;
    d.Grid.GridVisible = r.gridVisible;
    d.ViewTopParts = r.partsTop;
    d.ViewBottomParts = r.partsBottom;
    tagPARTSETTINGS& p = CommandSettingsRecords().Parts;
    for (int i = 0; i < kPartDisplayEntries; ++i) {
        tagPARTELEMENT& e = p.Elements[static_cast<size_t>(i)];
        const auto& v = r.partDisplay[static_cast<size_t>(i)];
        e.Display = v[0];
        e.Source = v[2];
        e.CustomColor = v[3];
        e.PasteColor = v[4];
        e.MaskColor = v[5];
    }
    for (int i = 0; i < kPartFlags; ++i)
        *PartFlagField(p, i) = r.partFlags[static_cast<size_t>(i)] ? 1 : 0;
    d.DisplayNC = r.nc;
    d.CrossHair.xSize = r.crossHairX;
    d.CrossHair.ySize = r.crossHairY;
    // A window may switch views before any design table exists.
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    // All layers go off first, so one that is not in the record ends up hidden. IDs that the table
    // no longer knows are passed over below.
    for (int n = 0; n < table->GetCount(); ++n)
        if (CLayer* l = table->GetLayer(n))
            l->Visibility = 0;
    for (std::uint32_t id : r.layerIds)
        if (CLayer* l = table->FindLayerById(id))
            l->Visibility = 1;
}

// The name must match exactly, including case; without a match the view stays as it is.
void RestoreMainViewTab(const std::string& mainTabName)
{
    for (const tagTABVIEWINFO& t : Tabs())
        if (t.name == mainTabName) {
            RestoreViewTabRecord(t);
            return;
        }
}

namespace {

// Captures the current view first, so that settings the caller does not give have sensible values,
// and then replaces layers and limits. Layer numbers are turned into IDs, without invalid or
// repeated ones.
void FillTab(int id, const std::string& name, const std::vector<int>& numbers, const double limitsMm[4])
{
    tagTABVIEWINFO* t = FindViewTab(id);
    if (!t)
        return;
    t->name = name.substr(0, kViewTabNameMax);
    CaptureViewTabRecord(*t);
    CLayerTable* table = GetLayerTable();
    t->layerIds.clear();
    for (int n : numbers)
        if (table->IsValidLayer(n, false))
            if (CLayer* l = table->GetLayer(n);
                l && std::find(t->layerIds.begin(), t->layerIds.end(), l->ID) == t->layerIds.end())
                t->layerIds.push_back(l->ID);
    // A null pointer or four zeros mean that no limits were given, and the captured window stays.
    if (limitsMm && (limitsMm[0] != 0 || limitsMm[1] != 0 || limitsMm[2] != 0 || limitsMm[3] != 0)) {
        // Rounded, since a decimal such as 0.29 has no exact double and truncation could lose a
        // unit. The corners may come in either order.
        TRct<int> r(static_cast<int>(std::lround(limitsMm[0] * kDbPerMm)),
                    static_cast<int>(std::lround(limitsMm[1] * kDbPerMm)),
                    static_cast<int>(std::lround(limitsMm[2] * kDbPerMm)),
                    static_cast<int>(std::lround(limitsMm[3] * kDbPerMm)));
        t->limits = NormalizedRect(r);
    }
}

}  // namespace

void FillNewViewTab(int id, const std::string& name, const std::string& layerText, const double limitsMm[4])
{
    std::vector<int> numbers;
    ParseLayerTextToList(layerText, numbers, 0, GetLayerTable());
    FillTab(id, name, numbers, limitsMm);
}

// ---- INI text ------------------------------------------------------------------------------

const std::string* tagINISECTION::Find(std::string_view key) const
{
    // Null means the key is missing, which differs from an empty value: an empty "LayerIds" means
    // no layers, a missing one leaves "Layers" in force.
    for (const tagINIKEY& k : keys)
        if (SameNoCase(k.key, key))
            return &k.value;
    return nullptr;
}

// Reads what it can and counts the rest in dropped. Repeated sections are merged, and the last
// value of a repeated key wins.
std::vector<tagINISECTION> ParseIniText(std::string_view text, int* dropped)
{
    std::vector<tagINISECTION> out;
    int lost = 0;
    // The cut counts as one lost line. ReadWholeFile already keeps to the same limit, so this
    // serves callers with text of their own.
    if (text.size() > kViewTabFileMax) {
        text = text.substr(0, kViewTabFileMax);
        ++lost;
    }
    tagINISECTION* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        if (raw.size() > kViewTabLineMax) {
            ++lost;
            continue;
        }
        const std::string line = Trim(raw);
        // Blank lines and comments are skipped without being counted as lost.
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // The line starts with a bracket, so close is at least 1 and close - 1 is the length
            // of the name. The extra 16 leave room for the 8 characters of "ViewTab-" before a
            // name of full length.
            if (close == std::string::npos || close - 1 > kViewTabNameMax + 16) {
                ++lost;
                // With no current section, the keys that follow a bad header are dropped instead
                // of landing in the section before it.
                current = nullptr;
                continue;
            }
            const std::string name = Trim(std::string_view(line).substr(1, close - 1));
            current = nullptr;
            for (tagINISECTION& s : out)
                if (SameNoCase(s.name, name))
                    current = &s;
            if (!current) {
                if (out.size() >= kViewTabSectionsMax) {
                    // current stays null here too, so the keys of a refused section are counted as
                    // well: a header with three keys makes four lost lines.
                    ++lost;
                    continue;
                }
                out.push_back({name, {}});
                // push_back may move the sections, so the pointer is taken again after it; no
                // older pointer is in use at this point.
                current = &out.back();
            }
            continue;
        }
        // The split is at the first equals sign, so "a=b=c" gives the key "a" and the value "b=c".
        // A line starting with the sign has no key and is dropped.
        const size_t eq = line.find('=');
        if (!current || eq == std::string::npos || eq == 0) {
            ++lost;
            continue;
        }
        std::string key = Trim(std::string_view(line).substr(0, eq));
        std::string value = Trim(std::string_view(line).substr(eq + 1));
        bool replaced = false;
        for (tagINIKEY& k : current->keys)
            if (SameNoCase(k.key, key)) {
                k.value = value;
                replaced = true;
            }
        if (!replaced)
            current->keys.push_back({std::move(key), std::move(value)});
    }
    if (dropped)
        *dropped = lost;
    return out;
}

// The blank line after a section is for the reader; ParseIniText skips it.
std::string FormatIniText(const std::vector<tagINISECTION>& sections)
{
    std::string out;
    for (const tagINISECTION& s : sections) {
        out += "[" + s.name + "]\n";
        for (const tagINIKEY& k : s.keys)
            out += k.key + "=" + k.value + "\n";
        out += "\n";
    }
    return out;
}

// Needs exactly four numbers separated by white space; "0 0 100 50" passes and a fifth number
// fails. On failure mm may already hold the first values, so the caller must discard it.
bool ParseViewTabLimits(const std::string& text, double mm[4])
{
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(p, &end);
        // strtod also accepts "inf" and "nan", which isfinite turns away.
        if (end == p || errno == ERANGE || !std::isfinite(v))
            return false;
        const double db = v * kDbPerMm;
        // Checked in database units so that the later rounding to int cannot overflow: 21474 mm
        // passes and 21475 mm does not.
        if (db < -2147483647.0 || db > 2147483647.0)
            return false;
        mm[i] = v;
        p = end;
    }
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return *p == '\0';
}

// The IDs are hexadecimal without a prefix. From "1a,,1A,xyz" comes the single ID 1a and a skipped
// count of 1, as empty items and repeats are not counted.
std::vector<std::uint32_t> ParseLayerIds(const std::string& text, int* skipped)
{
    std::vector<std::uint32_t> ids;
    int bad = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = Trim(std::string_view(text).substr(pos, comma - pos));
        pos = comma + 1;
        if (item.empty())
            continue;
        // Eight hexadecimal digits are the most that fit 32 bits, so strtoul needs no range check
        // here.
        bool ok = item.size() <= 8;
        for (char c : item)
            ok = ok && std::isxdigit(static_cast<unsigned char>(c));
        if (!ok) {
            ++bad;
            continue;
        }
        const auto id = static_cast<std::uint32_t>(std::strtoul(item.c_str(), nullptr, 16));
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    if (skipped)
        *skipped = bad;
    return ids;
}

// ---- Loading and saving ----------------------------------------------------------------------

namespace {

// A file over the limit is cut and still counts as read; a read error gives false, with whatever
// came before it left in text.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::FILE* f = OpenRegularFile(path);
    if (!f)
        return false;
    text.clear();
    char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (text.size() + n > kViewTabFileMax) {
            text.append(buf, kViewTabFileMax - text.size());
            AddLogLine("View tab file \"" + path + "\" is larger than it may be: the rest is ignored.", 1);
            break;
        }
        text.append(buf, n);
    }
    // fread gives 0 both at the end and on an error; ferror tells them apart.
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    return ok;
}

// A missing or unreadable value leaves the field alone, so whatever the caller put there
// beforehand is the default.
void ReadIntKey(const tagINISECTION& s, const char* key, int& field)
{
    int v;
    if (ReadInt(s.Find(key), v))
        field = v;
}

void ReadBoolKey(const tagINISECTION& s, const char* key, bool& field)
{
    int v;
    if (ReadInt(s.Find(key), v))
        field = v != 0;
}

}  // namespace

// Adds to the tabs that exist and returns how many it made. A missing file gives 0 without a log
// line, while an unreadable one is logged.
int LoadViewTabFile(const std::string& path, CLayerTable* table)
{
    table = TabsTableOr(table);
    if (!FileExists(path))
        return 0;
    std::string text;
    if (!ReadWholeFile(path, text)) {
        AddLogLine("View tab file \"" + path + "\" could not be read.", 1);
        return 0;
    }
    // Looks for the name anywhere in the path. In such a file a tab without limits gets them from
    // its layers, as the file is not tied to one design.
    const bool defaults = path.find("defaults.ini") != std::string::npos;
    AddLogLine("Auto loaded view tab file: \"" + path + "\"", 0);
    int dropped = 0;
    const std::vector<tagINISECTION> sections = ParseIniText(text, &dropped);
    if (dropped)
        AddLogLine("View tab file \"" + path + "\": " + std::to_string(dropped) + " lines not read.", 1);
    int made = 0;
    const std::string prefix = kSectionPrefix;
    for (const tagINISECTION& s : sections) {
        // The prefix must match in case; other sections are ignored without a message.
        if (s.name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string name = s.name.substr(prefix.size());
        // Layers: the range text, replaced by the ids when present, plus the types named.
        std::vector<int> numbers;
        const std::string* layersText = s.Find("Layers");
        ParseLayerTextToList(layersText && !layersText->empty() ? *layersText : std::string("None"), numbers, 0, table);
        if (const std::string* idsText = s.Find("LayerIds")) {
            int skipped = 0;
            const std::vector<std::uint32_t> ids = ParseLayerIds(*idsText, &skipped);
            if (skipped)
                AddLogLine("View tab \"" + name + "\": " + std::to_string(skipped) + " layer ids not read.", 1);
            // Once the key is present, even with an empty value, the numbers from "Layers" no
            // longer count.
            numbers.clear();
            for (std::uint32_t id : ids) {
                const int n = table->LayerNumberFromId(id);
                // An ID that is not in this table, such as that of a deleted layer, is passed over
                // without a message.
                if (n >= 0 && table->IsValidLayer(n, false))
                    AddUnique(numbers, n);
            }
        }
        if (const std::string* types = s.Find("Layer Types Visible")) {
            size_t pos = 0;
            while (pos <= types->size()) {
                size_t comma = types->find(',', pos);
                if (comma == std::string::npos)
                    comma = types->size();
                const std::string typeName = Trim(std::string_view(*types).substr(pos, comma - pos));
                pos = comma + 1;
                // The types add to the layers already chosen and do not replace them. The check
                // for an empty name keeps a stray comma from matching a type whose name is empty.
                for (int t = LT_TOP; t <= LT_EXTERNAL_NET; ++t)
                    if (!typeName.empty() && SameNoCase(typeName, LayerTypeName(t)))
                        for (int n = 0; n < table->GetCount(); ++n)
                            if (CLayer* l = table->GetLayer(n); l && l != table->GetWorkLayer() && l->Type == t)
                                AddUnique(numbers, n);
            }
        }
        std::sort(numbers.begin(), numbers.end());
        // Limits.
        double mm[4] = {0, 0, 0, 0};
        if (const std::string* limits = s.Find("Limits")) {
            if (!ParseViewTabLimits(*limits, mm)) {
                AddLogLine("View tab \"" + name + "\": the limits \"" + limits->substr(0, 80) + "\" are not read.", 1);
                // Parsing may have filled part of the array; four zeros make FillTab keep the
                // current window.
                std::fill(mm, mm + 4, 0.0);
            }
        } else if (defaults) {
            TRct<int> u = TRct<int>::Empty();
            bool any = false;
            for (int n : numbers)
                if (CLayer* l = table->IsValidLayer(n, false) ? table->GetLayer(n) : nullptr;
                    l && !l->extents.IsEmpty()) {
                    // The first extents are copied rather than united with the empty rectangle, so
                    // the result does not rest on how Union treats an empty one.
                    if (!any)
                        u = l->extents;
                    else
                        u.Union(l->extents);
                    any = true;
                }
            if (any) {
                // A twentieth is added on all sides: extents from 0 to 2000000 units, 20 mm,
                // become -1 to 21 mm. The subtraction is done in double because the width may not
                // fit an int.
                const double gx = (static_cast<double>(u.x2) - u.x1) / 20.0,
                             gy = (static_cast<double>(u.y2) - u.y1) / 20.0;
                mm[0] = (u.x1 - gx) / kDbPerMm;
                mm[1] = (u.y1 - gy) / kDbPerMm;
                mm[2] = (u.x2 + gx) / kDbPerMm;
                mm[3] = (u.y2 + gy) / kDbPerMm;
            }
        }
        const int id = ViewTabFrame().CreateTab(name);
        // A frame may fail to make the tab; the section is then skipped and not counted.
        if (!FindViewTab(id))
            continue;
        FillTab(id, name, numbers, mm);
        // The reference holds for the rest of this pass, since no tab is created before the next
        // section.
        tagTABVIEWINFO& r = *FindViewTab(id);
        ReadIntKey(s, "BgColor", r.bgColor);
        // An index outside 0 to 1023 falls back to the design's current background.
        if (r.bgColor < 0 || r.bgColor >= 1024)
            r.bgColor = GetDesignEnv().BkColor;
        ReadIntKey(s, "Overlay", r.overlay);
        ReadIntKey(s, "Sketch", r.sketch);
        ReadIntKey(s, "Redlining", r.redlining);
        // These switches are off unless the file turns them on, whereas Overlay, Sketch, Redlining
        // and the part display entries keep the value captured from the current view.
        r.backside = r.composites = r.virtualPanel = r.sketchStick = r.gridVisible = r.partsTop = r.partsBottom = false;
        ReadBoolKey(s, "Backside", r.backside);
        ReadBoolKey(s, "Composites", r.composites);
        ReadBoolKey(s, "Virtual Panel", r.virtualPanel);
        ReadBoolKey(s, "Sketch Stick", r.sketchStick);
        ReadBoolKey(s, "Grid Vis", r.gridVisible);
        ReadBoolKey(s, "Parts Top", r.partsTop);
        ReadBoolKey(s, "Parts Bot", r.partsBottom);
        for (int i = 0; i < kPartDisplayEntries; ++i)
            for (int f = 0; f < 6; ++f)
                if (kPartSuffix[f])
                    ReadIntKey(s, (std::string(kPartNames[i]) + kPartSuffix[f]).c_str(),
                               r.partDisplay[static_cast<size_t>(i)][static_cast<size_t>(f)]);
        for (int i = 0; i < kPartFlags; ++i) {
            r.partFlags[static_cast<size_t>(i)] = false;
            ReadBoolKey(s, kPartFlagNames[i], r.partFlags[static_cast<size_t>(i)]);
        }
        ++made;
    }
    return made;
}

namespace {

// Before the options name a folder (a run that never loaded them) the platform's one serves, so a
// file never lands in whatever folder happens to be current.
std::string AppDataViewTabFolder()
{
    const std::string& appData = Options().folders.appData;
    return JoinPath(appData.empty() ? ApplicationDataFolder() : appData, "view tabs");
}

}  // namespace

// The file is named by the design id in lower-case hexadecimal without leading zeros: id 255 gives
// "ff.ini".
std::string ViewTabFilePath(std::uint32_t designId)
{
    char name[32];
    std::snprintf(name, sizeof name, "%x.ini", designId);
    return JoinPath(AppDataViewTabFolder(), name);
}

// The design's own file comes first, and once it exists the defaults are not tried, even if it
// yields no tabs.
int AutoLoadViewTabs(std::uint32_t designId, CLayerTable* table)
{
    const std::string own = ViewTabFilePath(designId);
    if (FileExists(own))
        return LoadViewTabFile(own, table);
    if (!GetEnvironment().LoadDefaultViewTabs)
        return 0;
    return LoadDefaultViewTabs(table);
}

// One file is read, not both: the site's defaults when they exist, else those in the application
// data folder.
int LoadDefaultViewTabs(CLayerTable* table)
{
    if (!Options().folders.site.empty()) {
        const std::string site = JoinPath(JoinPath(Options().folders.site, "view tabs"), "defaults.ini");
        if (FileExists(site))
            return LoadViewTabFile(site, table);
    }
    return LoadViewTabFile(JoinPath(AppDataViewTabFolder(), "defaults.ini"), table);
}

// Builds the text that LoadViewTabFile reads, so keys and units must stay the same in both.
// Unnamed tabs and the two given names, compared exactly, are left out.
std::string FormatViewTabFile(const std::string& mainTabName, const std::string& logTabName, CLayerTable* table)
{
    table = TabsTableOr(table);
    std::vector<tagINISECTION> sections;
    for (const tagTABVIEWINFO& r : Tabs()) {
        if (r.name.empty() || r.name == mainTabName || r.name == logTabName)
            continue;
        tagINISECTION s;
        s.name = kSectionPrefix + r.name;
        const TRct<int> l = NormalizedRect(r.limits);
        s.keys.push_back({"Limits",
                          FormatG(l.x1 / kDbPerMm) + " " + FormatG(l.y1 / kDbPerMm) + " " + FormatG(l.x2 / kDbPerMm) +
                              " " + FormatG(l.y2 / kDbPerMm)});
        std::string ids;
        // IDs of layers that have since left the table are not written.
        for (std::uint32_t id : r.layerIds)
            if (table->LayerIdExists(id)) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%x", id);
                if (!ids.empty())
                    ids += ",";
                ids += buf;
            }
        // Written even when empty, so that a tab without layers loads again without layers.
        s.keys.push_back({"LayerIds", ids});
        // Switches go out as 1 or 0, which ReadBoolKey takes back as nonzero or zero.
        auto put = [&](const std::string& key, int v) { s.keys.push_back({key, std::to_string(v)}); };
        put("BgColor", r.bgColor);
        put("Overlay", r.overlay);
        put("Sketch", r.sketch);
        put("Redlining", r.redlining);
        put("Backside", r.backside);
        put("Composites", r.composites);
        put("Virtual Panel", r.virtualPanel);
        put("Sketch Stick", r.sketchStick);
        put("Grid Vis", r.gridVisible);
        put("Parts Top", r.partsTop);
        put("Parts Bot", r.partsBottom);
        for (int i = 0; i < kPartDisplayEntries; ++i)
            for (int f = 0; f < 6; ++f)
                if (kPartSuffix[f])
                    put(std::string(kPartNames[i]) + kPartSuffix[f],
                        r.partDisplay[static_cast<size_t>(i)][static_cast<size_t>(f)]);
        for (int i = 0; i < kPartFlags; ++i)
            put(kPartFlagNames[i], r.partFlags[static_cast<size_t>(i)]);
        sections.push_back(std::move(s));
    }
    return FormatIniText(sections);
}

bool SaveViewTabFile(std::uint32_t designId, const std::string& mainTabName, const std::string& logTabName,
                     CLayerTable* table)
{
    // Changes made since the last capture are still in the live settings alone, so the current
    // window's tab is captured before the records are formatted.
    if (ViewWindowId w = CurrentViewWindow())
        CaptureViewTab(w);
    const std::string path = ViewTabFilePath(designId);
    // The folder may not exist before the first save. If it cannot be made, that shows as the
    // failed write below, which is logged.
    MakeFolders(FolderOf(path));
    std::string error;
    if (!WriteFileAtomically(path, FormatViewTabFile(mainTabName, logTabName, table), &error)) {
        AddLogLine("View tab file \"" + path + "\" could not be written: " + error, 3);
        return false;
    }
    return true;
}
